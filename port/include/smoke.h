#ifndef QV_SMOKE_H
#define QV_SMOKE_H
/* The smoke test harness: scripted input, waits, checks and exit codes. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

s32 smokeHarnessIsActive(void);

#ifdef __cplusplus
}
#endif

#endif
