/*
 * The game's two-argument arctangent. It takes (x, z) and returns the angle
 * of the direction in [0, 2 pi), measured from the +z axis towards the +x
 * axis (x = r sin a, z = r cos a). Called with the C library's order (y, x)
 * it gives the standard result brought into [0, 2 pi). The angle comes from
 * the game's acosf, so it carries that function's small errors.
 */
#include <math.h>

#include "lib/trig.h"

extern "C" f32 atan2f(f32 x, f32 z) noexcept
{
	if (x == 0.0f) {
		return z >= 0.0f ? 0.0f : 3.1415927f;
	}
	if (z == 0.0f) {
		return x > 0.0f ? 1.5707964f : 4.712389f;
	}

	f32 d = sqrtf(x * x + z * z);

	if (x > z) {
		f32 a = acosf(z / d);
		return x < 0.0f ? 6.2831855f - a : a;
	}

	f32 a = 1.5707964f - acosf(x / d);
	if (z < 0.0f) {
		return 3.1415927f - a;
	}
	if (a < 0.0f) {
		return a + 6.2831855f;
	}
	return a;
}
