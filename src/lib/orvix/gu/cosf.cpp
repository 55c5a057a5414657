/*
 * The game's cosine: the sine a quarter turn on. The offset is 1.5707963,
 * the single-precision value just below pi/2, as the game always used.
 */
#include <math.h>

#include "lib/trig.h"

extern "C" f32 cosf(f32 radians) noexcept
{
	return sinf(radians + 1.5707963f);
}
