#ifndef QV_SMOKE_H
#define QV_SMOKE_H
/* The smoke test harness: scripted input, waits, checks and exit codes. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

s32 smokeHarnessIsActive(void);
void smokeHarnessInit(void);
void smokeHarnessTick(void);
/* Ends the run with the exit code and the reason on the result line. */
void smokeHarnessExit(s32 code, const char *reason);

#ifdef __cplusplus
}
#endif

#endif
