/*
 * The game's ceiling through a signed 32-bit conversion; see floor.cpp for
 * the range.
 */
#include <math.h>

#include "lib/trig.h"
#include "trunc32.h"

extern "C" f32 ceilf(f32 value) noexcept
{
	s32 t = trunc32(value);
	f32 tf = (f32)t;
	if (value <= 0.0f) {
		return tf;
	}
	return value != tf ? tf + 1.0f : tf;
}

extern "C" s32 ceiltoint(f32 value)
{
	s32 t = trunc32(value);
	if (value <= 0.0f) {
		return t;
	}
	return value != (f32)t ? (s32)((u32)t + 1u) : t;
}
