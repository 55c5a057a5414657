/*
 * The game's floor through a signed 32-bit conversion: exact while |value|
 * is below 2^31. Larger magnitudes and NaN give the conversion's
 * out-of-range value, -2147483648, as the console's conversion did; the
 * conversion is written out so no out-of-range cast is ever executed.
 *
 * On a processor with SSE4.1 the floor is one rounding instruction, whose
 * latency is a third of the two conversions': the cases where it differs
 * from the conversion (zero, whose sign the conversion drops, and the
 * out-of-range values) are tested first, on branches the caller's values
 * predict, so the rounding alone lies on the result's path. A call made
 * before the start-up code has identified the processor takes the
 * conversion, with the same result.
 */
#include <math.h>

#include "lib/trig.h"
#include "trunc32.h"

#if defined(__x86_64__) || defined(__i386__)
/* Under this target the builtin is the rounding instruction itself (GCC and
 * Clang, at every optimisation level), never a call back into floorf. */
__attribute__((target("sse4.1"))) static f32 s_floorRound(f32 value)
{
	return __builtin_floorf(value);
}
#endif

extern "C" f32 floorf(f32 value) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
	if (__builtin_cpu_supports("sse4.1")) {
		if (value == 0.0f) {
			return 0.0f;
		}
		if (!(fabsf(value) < 2147483648.0f)) {
			return -2147483648.0f;
		}
		return s_floorRound(value);
	}
#endif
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
