#ifndef QV_MODARCHIVE_INTERNAL_H
#define QV_MODARCHIVE_INTERNAL_H
/* Shared between the ZIP reader, the writer and the one-shot modes. */
#include "types.h"

/* Sets the calling thread's last error (read by modArchiveLastError). */
void modArchiveSetLastError(s32 code);

#endif
