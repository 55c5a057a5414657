/*
 * Small motion helpers: the random tilt and offset given to dropped
 * objects, the gravity step of falling things, repeated affine products and
 * the square-root-of-tangent weighting. Random values come from rngRandom
 * and are drawn in a fixed order (x, then y, then z), since networked peers
 * keep the generator in step.
 */
#include <math.h>

#include "game/game_096360.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/trig.h"

#define RANDOM_FRACTION 2.3283064e-10f /* 2^-32 */
#define GRAVITY_PER_TICK 0.2777778f

static f32 s_randomAngle(void)
{
	return (f32)rngRandom() * RANDOM_FRACTION * 6.282185f * 0.0078125f - 0.024539785f;
}

extern "C" void mtxLoadRandomRotation(Mtxf *mtx)
{
	coord angles;
	angles.x = s_randomAngle();
	angles.y = s_randomAngle();
	angles.z = s_randomAngle();
	mtx4LoadRotation(&angles, mtx);
}

extern "C" void func0f0964b4(coord *coord, Mtxf *mtx)
{
	coord->x = (f32)rngRandom() * RANDOM_FRACTION * 1.6666666f * 4.0f - 3.3333333f;
	coord->y = (f32)rngRandom() * RANDOM_FRACTION * 1.6666666f * 4.0f;
	coord->z = (f32)rngRandom() * RANDOM_FRACTION * 1.6666666f * 4.0f - 3.3333333f;
	mtxLoadRandomRotation(mtx);
}

extern "C" void func0f0965e4(f32 *pos, f32 *vel, f32 step)
{
	f32 newvel = *vel - step * GRAVITY_PER_TICK;
	*pos = *pos + (*vel + newvel) * step * 0.5f;
	*vel = newvel;
}

extern "C" void func0f096628(f32 pos[3], f32 vel[3], f32 step)
{
	pos[0] += vel[0] * step;
	func0f0965e4(&pos[1], &vel[1], step);
	pos[2] += vel[2] * step;
}

extern "C" void func0f096698(Mtxf *target, const Mtxf *step, s32 count)
{
	for (s32 i = 0; i < count; i++) {
		mtx00015be0(step, target);
	}
}

extern "C" f32 func0f096700(f32 value)
{
	return sqrtf(sinf(value) / cosf(value) + 1.0f);
}
