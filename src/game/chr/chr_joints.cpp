/*
 * Joints bent on top of the animation: the model code calls
 * chrHandleJointPositioned with each joint's matrix (screen space) while it
 * computes the matrices of g_CurModelChr, and the callback may rewrite it.
 *
 * Only joints the skeleton's table names are bent. On the human and Zozevo
 * skeletons the shoulders and the back follow the aim, the neck the drugged
 * head sway and a hit's flinch; with cheat 7 a human's head and arms grow.
 * On the robot's skeleton joints 1 and 2 are its gun mounts, turned by
 * gunroty and gunrotx. Models of any other skeleton stay as animated.
 *
 * Every bend is a rotation about the joint's own position in world space:
 * the matrix is taken to world space (the camera's projection matrix), its
 * translation set aside, rotated, given back its translation and returned
 * to screen space (the world-to-screen matrix).
 *
 * Index:
 *   [SECTION] flinch
 *   [SECTION] joints
 */
#include <math.h>

#include "chr_local.h"
#include "game/body.h"
#include "game/bot.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/modeldef.h"
#include "game/player.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"

extern "C" {
extern struct skeleton *g_SkelZozevo __attribute__((weak));
}

namespace {

constexpr f32 TURN = CHR_TURN;
constexpr f32 QUARTER = 1.5705463f;
constexpr f32 DEG = CHR_TURN / 360;
constexpr s32 CHEAT_BIGHEADS = 7;
constexpr s32 TICKMODE_CUTSCENE_ = 6;
constexpr f32 BACK_UP = 1.0470308f;
constexpr f32 BACK_DOWN = 0.8725257f;

enum Joint { NONE, NECK, WAIST, LSHOULDER, RSHOULDER };

Joint s_jointOf(const skeleton *skel, s32 joint)
{
	s32 base;
	if (skel && skel == g_SkelChr) {
		base = 0;
	} else if (skel && &g_SkelZozevo && skel == g_SkelZozevo) {
		base = 1;
	} else {
		return NONE;
	}
	switch (joint - base) {
	case 0: return NECK;
	case 1: return WAIST;
	case 2: return LSHOULDER;
	case 3: return RSHOULDER;
	default: return NONE;
	}
}

/* M <- M taken to world space with its translation set aside; the translation is returned. */
coord s_toWorld(Mtxf *mtx)
{
	if (Mtxf *p = camGetProjectionMtxF()) {
		mtx00015be0(p, mtx);
	}
	const coord t = {mtx->m[3][0], mtx->m[3][1], mtx->m[3][2]};
	mtx->m[3][0] = mtx->m[3][1] = mtx->m[3][2] = 0;
	return t;
}

void s_toScreen(Mtxf *mtx, const coord &t)
{
	mtx->m[3][0] = t.x;
	mtx->m[3][1] = t.y;
	mtx->m[3][2] = t.z;
	if (Mtxf *w = camGetWorldToScreenMtxf()) {
		mtx00015be0(w, mtx);
	}
}

void s_rotate(void (*load)(f32, Mtxf *), f32 angle, Mtxf *mtx)
{
	Mtxf r;
	load(angle, &r);
	mtx00015be0(&r, mtx);
}

void s_robotMount(chrdata *chr, s32 mount, Mtxf *mtx)
{
	f32 x = chr->gunrotx[mount];
	f32 y = chr->gunroty[mount];
	x = x < 0 ? x + TURN : x;
	y = y < 0 ? y + TURN : y;
	const f32 t = chrGetInverseTheta(chr);
	const coord pos = s_toWorld(mtx);
	f32 a = TURN - t + 1.5707964f;
	a = a >= TURN ? a - TURN : a;
	f32 b = y + t;
	b = b >= TURN ? b - TURN : b;
	s_rotate(mtx4LoadYRotation, a, mtx);
	s_rotate(mtx4LoadXRotation, x, mtx);
	s_rotate(mtx4LoadYRotation, b, mtx);
	s_toScreen(mtx, pos);
}

/* The turn a body's owner adds to its back: a simulant's or a player's. */
f32 s_angleOffset(chrdata *chr)
{
	if (chr->aibot) {
		return chr->aibot->angleoffset;
	}
	const player *p = chr->prop ? chrPlayerOfProp(chr->prop) : nullptr;
	return p ? p->angleoffset : 0;
}

} // namespace

extern "C" {

// [SECTION] flinch

f32 chrGetFlinchAmount(chrdata *chr)
{
	const f32 c = chr->flinchcnt;
	if (chr->hidden2 & 0x1000) {
		return c <= 3 ? sinf(c * QUARTER * 0.25f) : 1 - sinf((c - 4) * 0.060405627f);
	}
	return c <= 9 ? sinf(c * QUARTER / 10) : 1 - sinf((c - 10) * 0.07852732f);
}

// [SECTION] joints

void chrHandleJointPositioned(s32 joint, Mtxf *mtx)
{
	chrdata *chr = g_CurModelChr;
	if (!chr || !mtx || !chr->model || !chr->model->definition) {
		return;
	}
	const skeleton *skel = chr->model->definition->skel;
	if (skel && skel == g_SkelRobot) {
		if (joint == 1 || joint == 2) {
			s_robotMount(chr, joint - 1, mtx);
		}
		return;
	}
	const Joint kind = s_jointOf(skel, joint);
	if (kind == NONE) {
		return;
	}

	f32 scale = 1;
	if (chr->race == RACE_HUMAN && cheatIsActive(CHEAT_BIGHEADS)) {
		scale = kind == NECK ? 4 : kind == WAIST ? 1 : 2.5f;
	}

	const bool limited = (chr->hidden2 & 0x0004) != 0;
	f32 x = 0, y = 0, z = 0;
	switch (kind) {
	case RSHOULDER:
		x = chr->aimuprshoulder;
		break;
	case LSHOULDER:
		x = chr->aimuplshoulder;
		break;
	case WAIST:
		x = chr->aimupback;
		if (limited) {
			x = x > BACK_UP ? x - BACK_UP : x < -BACK_DOWN ? x + BACK_DOWN : 0;
		}
		y = chr->aimsideback + s_angleOffset(chr);
		break;
	case NECK:
		if (limited) {
			x = chr->aimupback < -BACK_DOWN ? -BACK_DOWN : chr->aimupback > BACK_UP ? BACK_UP : chr->aimupback;
		} else {
			x = chr->model->anim && chr->model->anim->flip ? chr->aimuplshoulder : chr->aimuprshoulder;
		}
		if (chr->blurdrugamount > 1000 && g_Vars.tickmode != TICKMODE_CUTSCENE_ && chr->actiontype != ACT_DIE
				&& chr->actiontype != ACT_DEAD) {
			z = chr->drugheadsway / 360 * TURN;
			x -= (28 - fabsf(chr->drugheadsway)) / 250 * TURN;
		}
		break;
	case NONE:
		break;
	}

	if (chr->flinchcnt >= 0 && (chr->race == RACE_HUMAN || chr->race == RACE_ZOZEVO)) {
		const f32 f = chrGetFlinchAmount(chr);
		const s32 d = (chr->hidden2 >> 13) & 7;
		if (!(chr->hidden2 & 0x1000)) {
			const f32 a = f * 0.2617577f;
			if (kind == LSHOULDER || kind == RSHOULDER) {
				x -= a;
				y += d <= 2 ? -a : d <= 5 ? a : 0;
			} else if (kind == WAIST) {
				x += a;
				y += d <= 2 ? a : d <= 5 ? -a : 0;
				if (d == 2 || d == 5 || d == 7) {
					z += f * 0.17450514f;
				} else if (d == 1 || d == 4 || d == 6) {
					z -= f * 0.17450514f;
				}
			}
		} else if (kind == NECK) {
			const bool zozevo = chr->race == RACE_ZOZEVO;
			const f32 m = (d & 1) ? (zozevo ? 25 : 60) : (zozevo ? 37.5f : 85);
			const f32 a = m * DEG * f;
			if (d >= 5) {
				z -= a;
			} else if (d >= 1 && d <= 3) {
				z += a;
			}
			if (d == 7 || d <= 1) {
				x += a;
			} else if (d >= 3 && d <= 5) {
				x -= a;
			}
		}
	}

	if (x == 0 && y == 0 && z == 0 && scale == 1) {
		return;
	}
	const f32 g = chrGetAimAngle(chr);
	const f32 xx = x < 0 ? -x : TURN - x;
	y = y < 0 ? y + TURN : y;

	const coord pos = s_toWorld(mtx);
	if (xx != 0 || z != 0) {
		const f32 ry = y - g;
		s_rotate(mtx4LoadYRotation, ry < 0 ? ry + TURN : ry, mtx);
		if (xx != 0) {
			s_rotate(mtx4LoadXRotation, xx, mtx);
		}
		if (z != 0) {
			s_rotate(mtx4LoadZRotation, z, mtx);
		}
		s_rotate(mtx4LoadYRotation, g, mtx);
	} else {
		s_rotate(mtx4LoadYRotation, y, mtx);
	}
	if (scale != 1) {
		mtx00015f04(scale, mtx);
	}
	s_toScreen(mtx, pos);
}

} // extern "C"
