#ifndef QV_GAME_TIMING_H
#define QV_GAME_TIMING_H
/*
 * Frame timing: once per frame the console clock's advance is turned into
 * whole 60ths and 240ths (remainders carried) and published in g_Vars.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define FRAMETIME_COUNTS_PER_60TH  781250
#define FRAMETIME_COUNTS_PER_240TH 195312

void frametimeInit(void);
void frametimeCalculate(void);
void frametimeApply(s32 diffframe60, s32 diffframe240, s32 frametime);
void func0f16cf8c(s32 arg0);
void func0f16cf94(void);

#ifdef __cplusplus
}
#endif

#endif
