#ifndef QV_GAME_TRUNC32_H
#define QV_GAME_TRUNC32_H
/*
 * Float to signed 32-bit truncation with the hardware's answer for values
 * out of range and NaN (-2147483648), without the undefined cast.
 */
#include "types.h"

static inline s32 trunc32(f32 value)
{
	if (value > -2147483648.0f && value < 2147483648.0f) {
		return (s32)value;
	}
	return (s32)0x80000000u;
}

#endif
