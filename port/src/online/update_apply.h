#ifndef QV_UPDATE_APPLY_H
#define QV_UPDATE_APPLY_H
/*
 * The apply at start (update_apply.cpp). updaterApplyPending and
 * updaterCleanupOld are declared in bootsvc.h for start-up; this adds the
 * form with the executable's path and arguments given, for tests.
 */
#include "types.h"

/* updaterApplyPending for the program at exePath started with argv (null-
 * ended; argv[0] first): 0 nothing waiting, 1 applied but the new program
 * could not be started, -1 the apply failed (the old program runs on); on
 * success it does not return. */
s32 updaterApplyPendingAt(const char *exePath, char *const *argv);

#endif
