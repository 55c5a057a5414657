/*
 * The game's floor through a signed 32-bit conversion: exact while |value|
 * is below 2^31. Larger magnitudes and NaN give the conversion's
 * out-of-range value, -2147483648, as the console's conversion did; the
 * conversion is written out so no out-of-range cast is ever executed.
 */
#include <math.h>

#include "lib/trig.h"
#include "trunc32.h"

extern "C" f32 floorf(f32 value) noexcept
{
	s32 t = trunc32(value);
	f32 tf = (f32)t;
	if (value >= 0.0f) {
		return tf;
	}
	return value != tf ? tf - 1.0f : tf;
}

extern "C" s32 floortoint(f32 value)
{
	s32 t = trunc32(value);
	if (value >= 0.0f) {
		return t;
	}
	// Wrapping: outside 2^31 the result is not defined, but never a trap.
	return value != (f32)t ? (s32)((u32)t - 1u) : t;
}
