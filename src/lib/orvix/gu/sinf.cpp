/*
 * The game's single-precision sine. It replaces the C library's sinf for the
 * whole program (see lib/trig.h), so the constants and the order of every
 * operation are fixed: results must be the same at every call site.
 *
 * The argument's exponent and top mantissa bit (bits 22-30 of its pattern)
 * pick one of four ranges: tiny arguments are their own sine, arguments
 * below 1.5 go straight into the polynomial, larger ones are reduced by
 * multiples of pi first, and 2^28 and beyond (with infinities and NaN) give 0.
 */
#include <math.h>
#include <string.h>

#include "lib/trig.h"

static f32 s_sinPoly(f32 r)
{
	f32 s = r * r;
	return r + r * s * (((s * 2.6057805e-6f - 1.9809602e-4f) * s + 8.3330665e-3f) * s - 0.1666666f);
}

extern "C" f32 sinf(f32 radians) noexcept
{
	u32 bits;
	memcpy(&bits, &radians, sizeof(bits));
	u32 t = (bits >> 22) & 0x1ff;

	if (t <= 229) {
		return radians;
	}
	if (t <= 254) {
		return s_sinPoly(radians);
	}
	if (t <= 309) {
		f32 a = radians * 0.31830987f;
		s32 n = a > 0.0f ? (s32)(a + 0.5f) : (s32)(a - 0.5f);
		f32 r = radians - (f32)n * 3.1415927f - (f32)n * 3.1786509e-8f;
		f32 result = s_sinPoly(r);
		return (n & 1) ? -result : result;
	}
	return 0.0f;
}
