#ifndef QV_LIB_RMON_H
#define QV_LIB_RMON_H
/*
 * The console's remote monitor, which is never present: rmonPrintf logs its
 * text as a note prefixed "rmonPrintf: ". Thread-safe (formats on the stack).
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

void rmonPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
s32 rmonIsDisabled(void);
s32 rmonProut(char *dst, const char *src, size_t count);
s32 rmon0002fa10(void);
void rmonproc(void *arg);
void rmon0002fa18(void);
void rmon0002fa20(void);
void rmon0002fa28(void);
void rmon0002fa30(void);
void rmon0002fa38(void);
void rmon0002fa40(void);

#ifdef __cplusplus
}
#endif

#endif
