/* Linear and Catmull-Rom interpolation of positions. */
#include "game/game_096b20.h"

// Blends positions one axis at a time; fractions outside 0..1 extrapolate, as neither function
// clamps them.
extern "C" void func0f096b20(const coord *from, const coord *to, f32 standfrac, coord *vel)
{
	for (s32 i = 0; i < 3; i++) {
		vel->f[i] = from->f[i] + (to->f[i] - from->f[i]) * standfrac;
	}
}

extern "C" void func0f096b70(const coord *p0, const coord *p1, const coord *p2, const coord *p3, f32 t, coord *out)
{
	f32 t2 = t * t;
	f32 t3 = t2 * t;
	// The weights add up to 1: t = 0 gives p1, t = 1 gives p2, and t = 0.5 weighs the points
	// -0.0625, 0.5625, 0.5625, -0.0625.
	f32 w0 = t2 - (t + t3) / 2.0f;
	f32 w1 = 1.5f * t3 - 2.5f * t2 + 1.0f;
	f32 w2 = 2.0f * t2 - 1.5f * t3 + 0.5f * t;
	f32 w3 = (t3 - t2) / 2.0f;
	coord a = *p0, b = *p1, c = *p2, d = *p3;
	for (s32 i = 0; i < 3; i++) {
		out->f[i] = a.f[i] * w0 + b.f[i] * w1 + c.f[i] * w2 + d.f[i] * w3;
	}
}
