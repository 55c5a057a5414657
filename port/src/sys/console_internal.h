#ifndef QV_CONSOLE_INTERNAL_H
#define QV_CONSOLE_INTERNAL_H
/*
 * Between the console's ring (console.cpp, core library) and its drawing
 * (console_render.cpp, which needs the engine and the HUD text), and the
 * accessors the tests read.
 */
#include "console.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Copies the shown rows, newest first, into rows and returns how many are
 * shown; with none shown the expiry timer is reset to 0. */
s32 conCopyShownRows(char rows[CON_VISROWS][CON_COLS + 1]);
/* Once the expiry time is reached, one shown row (the oldest) expires and
 * the next one gets another 3 seconds. */
void conAgeShownRows(void);

/* Seconds since start-up; null restores the system clock. */
void conSetTimeSource(f32 (*now)(void));

/* Tests. */
s32 conGetPrintRow(void);
s32 conGetPrintCol(void);
s32 conGetMsgRows(void);
f32 conGetMsgTimer(void);
/* Row r of the ring, and entry i of the newest-first row list (null when unset). */
const char *conGetRow(s32 r);
const char *conGetVisRow(s32 i);

#ifdef __cplusplus
}
#endif

#endif
