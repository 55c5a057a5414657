/* Two-component vector helpers. */
#include "game/game_097aa0.h"

// Multiplies or interpolates pairs, finishing both components before storing, so dst may be an
// input; scale is not clamped.
extern "C" void func0f097b40(const f32 a[2], const f32 b[2], f32 dst[2])
{
	f32 x = a[0] * b[0];
	f32 y = a[1] * b[1];
	dst[0] = x;
	dst[1] = y;
}

extern "C" void func0f097b64(const f32 a[2], const f32 b[2], f32 scale, f32 dst[2])
{
	f32 x = a[0] + (b[0] - a[0]) * scale;
	f32 y = a[1] + (b[1] - a[1]) * scale;
	dst[0] = x;
	dst[1] = y;
}
