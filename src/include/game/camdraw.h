#ifndef QV_GAME_CAMDRAW_H
#define QV_GAME_CAMDRAW_H
/*
 * Captured heads: faces taken with a handheld camera cartridge. None can
 * come into being here (the adapter is never found and the head store is
 * never filled); the state the callers read stays: the four capture-request
 * flags, the head library's counters and the answers about stored heads.
 */
#include "game/savebuffer.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

void vheadInit(void);
void vheadInit2(void);
void vheadReset(void);
/* Raise / lower the capture request of all four controllers. */
void func0f14a52c(void);
void func0f14a560(void);
/* The capture request of controller `device`. */
s32 func0f14aea0(s8 device);
void func0f14aed0(s8 device);
/* Number of captured heads in the library. */
s32 vheadGetCount(void);
/* The base head that captured head `index` is worn on; base head 0 for an index no head has. */
s32 func0f14a9f8(s32 index);
/* The file guid of captured head `index`; a zero guid for an index no head has. */
void vhGetGuid(s32 index, fileguid *guid);
/* The first 128 body bytes of file `fileid` as a thumbnail; random bytes for a free slot. 1 or 0. */
s32 func0f15015c(s8 device, s32 fileid, u8 *dst);

#ifdef __cplusplus
}
#endif

#endif
