/*
 * The game's arccosine and arcsine in radians, through the fixed-point
 * lookups acosx and asinx. The argument is clamped to [-1, 1] and scaled by
 * 32767; the angle unit is pi/65536 but the result is divided by 65535, as
 * the game always did, so acosf(1) is 0.0027804 and asinf(0) is slightly
 * negative. Every caller in the program gets these values.
 */
#include <math.h>

#include "lib/trig.h"

static s16 s_toFixed(f32 value)
{
	if (value >= 1.0f) {
		return 0x7fff;
	}
	if (value <= -1.0f) {
		return -32767;
	}
	if (value != value) {
		return 0;
	}
	return (s16)(s32)(value * 32767.0f);
}

extern "C" f32 acosf(f32 value) noexcept
{
	return (f32)(u16)acosx(s_toFixed(value)) * 3.1415927f / 65535.0f;
}

extern "C" f32 asinf(f32 value) noexcept
{
	return (f32)(s16)asinx(s_toFixed(value)) * 3.1415927f / 65535.0f;
}
