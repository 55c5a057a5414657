/*
 * Gives the empty routines C linkage, so C and C++ callers link to the same unmangled symbols.
 */
#ifndef QV_GAME_STUBS_H
#define QV_GAME_STUBS_H
/* Console-only routines of the game that do nothing in this system. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The explicit void lets a C compiler reject stray arguments, which empty parentheses in older C
   would let through. */
void stub0f000840(void);
void stub0f000850(void);
void stub0f000860(void);
void stub0f000870(void);
void stub0f0008e0(void);
void stub0f0008f0(void);
void stub0f000900(void);
void stub0f000910(void);
void stub0f00b180(void);
void stub0f00b200(void);
void stub0f013540(void);
void stub0f015260(void);
void stub0f015270(void);
void stub0f0153f0(void);
void stub0f015400(void);
void stub0f015410(void);
void stub0f102230(void);
void stub0f175f50(void);
void stub0f175f78(void);
void stub0f176058(void);
void stub0f176074(void);
void stub0f175f58(s32 arg0, u8 *addr, u32 numwords);
/* From here on the stubs yield an s32, so even an empty body must return a value: using a missing
   one is undefined. */
s32 stub0f11eff0(s32 arg0);
s32 stub0f176000(s32 arg0);
s32 stub0f176008(s32 arg0, s32 arg1, s32 arg2, s32 arg3);
s32 stub0f17601c(s32 arg0, s32 arg1, s32 arg2, s32 arg3);
s32 stub0f176030(s32 arg0, s32 arg1, s32 arg2, s32 arg3);
s32 stub0f176044(s32 arg0, s32 arg1, s32 arg2, s32 arg3);
s32 stub0f176060(s32 arg0, s32 arg1, s32 arg2, s32 arg3);
s32 stub0f175f68(s32 arg0, s32 arg1);

#ifdef __cplusplus
}
#endif

#endif
