/*
 * Shot directions. A shot leaves camera space through the crosshair,
 * pushed off it by the function's spread: narrower for an accurate single
 * shot or a squat, wider when dual wielding, scaled to the field of view
 * (120 degrees is the reference). The random factor is the product of two
 * draws, (r1 - 0.5) r2, so shots cluster at the centre; without dorandom
 * nothing is drawn.
 */
#include "game/bgun_shot.h"

#include <math.h>

#include "game/bgun.h"
#include "game/bmove.h"
#include "game/camera.h"
#include "game/player.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"

namespace {

player *s_player()
{
	return g_Vars.currentplayer;
}

f32 s_frac()
{
	return (f32)rngRandom() * (1.0f / 4294967296.0f);
}

f32 s_factor()
{
	const f32 r1 = s_frac();
	const f32 r2 = s_frac();
	return (r1 - 0.5f) * r2;
}

f32 s_shootSpread(weaponfunc *func)
{
	if (!func || ((u32)func->type & 0xff) != 1) {
		return 0.0f;
	}
	const f32 spread = ((weaponfunc_shoot *)func)->spread;
	return isfinite(spread) ? spread : 0.0f;
}

/* The spread scaled to the reference field of view. */
f32 s_fovScaled(f32 spread)
{
	const f32 fov = viGetFovY();
	return fov > 0.0f && isfinite(fov) ? spread * 120.0f / fov : spread;
}

} // namespace

extern "C" {

void bgunCalculatePlayerShotSpread(coord *origin, coord *dir, s32 handnum, s32 dorandom)
{
	player *p = s_player();
	hand *h = &p->hands[handnum & 1];
	f32 spread = s_shootSpread(currentPlayerGetWeaponFunction((u32)handnum));
	if (weaponHasAimFlag(h->gset.weaponnum, 4) && h->burstbullets == 1) {
		spread *= 0.25f;
	}
	if (bmoveGetCrouchPos() == 0) {
		spread *= 0.5f;
	}
	if (p->hands[1].inuse) {
		spread *= 1.5f;
	}
	spread = s_fovScaled(spread);

	f32 point[2] = {p->crosspos[0], p->crosspos[1]};
	if (dorandom) {
		const f32 height = (f32)viGetHeight();
		const f32 aspect = camGetPerspAspect();
		const f32 fx = s_factor();
		if (height > 0.0f && aspect > 0.0f) {
			point[0] += fx * spread * camGetScreenWidth() / (height * aspect);
		}
		const f32 fy = s_factor();
		if (height > 0.0f) {
			point[1] += fy * spread * camGetScreenHeight() / height;
		}
	}
	origin->x = origin->y = origin->z = 0.0f;
	cam0f0b4c3c(point, dir, 1.0f);
	// Before the first camera of a stage there is no view to aim through: straight ahead.
	if (!isfinite(dir->x) || !isfinite(dir->y) || !isfinite(dir->z)) {
		*dir = {{{0.0f, 0.0f, -1.0f}}};
	}
}

void bgunCalculateBotShotSpread(coord *dir, s32 weaponnum, s32 funcnum, s32 burst, s32 crouchpos, s32 dual)
{
	weaponfunc *func = weaponFindById(weaponnum) ? weaponGetFunctionById((u32)weaponnum, (u32)funcnum) : nullptr;
	f32 spread = s_shootSpread(func);
	if (burst && weaponHasAimFlag(weaponnum, 4)) {
		spread *= 0.25f;
	}
	if (crouchpos == 0) {
		spread *= 0.5f;
	}
	if (dual) {
		spread *= 1.5f;
	}
	spread = s_fovScaled(spread);

	player *p = s_player();
	coord off;
	off.x = s_factor() * spread * (p ? p->c_scalex : 1.0f);
	off.y = s_factor() * spread * (p ? p->c_scaley : 1.0f);
	off.z = -1.0f;
	const f32 len = sqrtf(off.x * off.x + off.y * off.y + off.z * off.z);
	if (!(len > 0.0f) || !isfinite(len)) {
		return;
	}
	off.x /= len;
	off.y /= len;
	off.z /= len;
	Mtxf look;
	mtx00016b58(&look, 0, 0, 0, dir->x, dir->y, dir->z, 0, -1, 0);
	mtx4RotateVec(&look, &off, dir);
}

void bgunSetLastShootInfo(coord *pos, coord *dir, s32 handnum)
{
	hand *h = &s_player()->hands[handnum & 1];
	h->lastdirvalid = 1;
	h->lastshootdir = *dir;
	h->lastshootpos = *pos;
}

s32 bgunGetShotsToTake(s32 handnum)
{
	return s_player()->hands[handnum & 1].shotstotake;
}

} // extern "C"
