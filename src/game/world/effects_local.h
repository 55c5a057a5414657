#ifndef QV_GAME_EFFECTS_LOCAL_H
#define QV_GAME_EFFECTS_LOCAL_H
/*
 * What the world effects and prop sounds share inside their library.
 */
#include "types.h"

/* Truncation toward zero that saturates at the s32 range and takes NaN as 0: positions, distances and
 * colours here can come from outside data, and a float outside the range has no integer. */
inline s32 effectTrunc(f32 v)
{
	if (!(v == v)) {
		return 0;
	}
	if (v >= 2147483520.0f) {
		return 0x7fffffff;
	}
	if (v <= -2147483648.0f) {
		return (s32)0x80000000u;
	}
	return (s32)v;
}

/* A vertex coordinate: truncated and held to 16 bits. */
inline s16 effectVtxCoord(f32 v)
{
	const s32 i = effectTrunc(v);
	return (s16)(i > 32767 ? 32767 : i < -32768 ? -32768 : i);
}

#endif
