/*
 * Auto-aim: once per frame, after the props are sorted and before the
 * hands attack, choose the enemy the local player's crosshair is drawn
 * towards and hand its screen position to the movement code, which bends
 * the aim. The pass also keeps the Vazadiro's target (the enemy nearest the
 * view direction, through walls), the two-handed stance when an armed enemy
 * is close, and the VOZ150's follow-lock on the first of its tracked props.
 *
 * Candidates are scored from 1 (their screen span holds the view's middle)
 * down to 0 at the edge of the capture width; -1 and -2 reject them. The
 * walk goes nearest first and a score of 1 ends it. Screen positions are in
 * the view's pixels; camera space looks along -z. Main thread only.
 */
#include "game/autoaim.h"

#include <math.h>

#include "game/bmove_input.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/lv.h"
#include "game/player.h"
#include "game/weapontypes.h"
#include "lib/collision.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "autoaim_local.h"

// Compared below with the whole type value of the right hand's function, so a melee function is
// excluded from the on-screen search.
#define AUTOAIM_FUNCTYPE_MELEE 3
#define AUTOAIM_RACE_EYESPY    3
#define AUTOAIM_GANGSTA_RANGE  200.0f

namespace {

struct View {
	f32 left, top, width, height;
};

View view(void)
{
	return {camGetScreenLeft(), camGetScreenTop(), camGetScreenWidth(), camGetScreenHeight()};
}

f32 clampf(f32 v, f32 lo, f32 hi)
{
	return v < lo ? lo : v > hi ? hi : v;
}

// Looks at hand 0 alone; a weapon without a current function counts as not melee.
bool rightHandIsMelee(player *pl)
{
	weaponfunc *func = gsetGetWeaponFunction(&pl->hands[0].gset);
	return func && func->type == AUTOAIM_FUNCTYPE_MELEE;
}

/* The screen point a tracked prop is followed at; false when it does not qualify. */
bool followPoint(const trackedprop *t, f32 *x, f32 *y)
{
	prop *p = t->prop;

	// Both edges negative on one axis disqualify the prop. A single negative edge is accepted,
	// since the box may hang over the edge of the view.
	if (!p || (t->x1 < 0 && t->x2 < 0) || (t->y1 < 0 && t->y2 < 0)) {
		return false;
	}

	const View v = view();
	bool eyespy = false;

	if (p->type == PROPTYPE_OBJ || p->type == PROPTYPE_WEAPON || p->type == PROPTYPE_DOOR) {
		*x = (t->x1 + t->x2) * 0.5f;
		*y = (t->y1 + t->y2) * 0.5f;

		model *m = p->obj ? p->obj->model : NULL;
		// The middle of the box is the fallback. When the object was drawn and its root lies in
		// front of the camera (z below 0), the projected root position replaces it.
		if ((p->flags & PROPFLAG_ONSCREEN) && m && m->matrices) {
			const Mtxf *root = modelGetRootMtx(m);

			if (root && root->m[3][2] < 0) {
				const coord pos = {{{root->m[3][0], root->m[3][1], root->m[3][2]}}};
				f32 screen[2];
				cam0f0b4d04(&pos, screen);
				*x = screen[0];
				*y = screen[1];
			}
		}
	} else if (p->chr) {
		// A character is followed a third of the way from y1 to y2: with 60 and 120 the point is
		// (2 * 60 + 120) / 3 = 80. An eyespy has no such upper body and uses the middle, 90.
		eyespy = p->chr->race == AUTOAIM_RACE_EYESPY;
		*x = (t->x1 + t->x2) * 0.5f;
		*y = eyespy ? (t->y1 + t->y2) * 0.5f : (2.0f * t->y1 + t->y2) / 3.0f;
	} else {
		return false;
	}

	*x = clampf(*x, v.left + 0.125f * v.width, v.left + 0.875f * v.width);
	*y = clampf(*y, v.top + 0.125f * v.height, v.top + 0.875f * v.height);

	if (eyespy) {
		return eyespyIsDeployed(chrToEyespy(p->chr));
	}

	// The clamp above may have pushed the point off the box, and then the prop is refused. In a
	// view from 0 to 320 x is kept within 40 to 280, so a box from 0 to 30 has its point moved to
	// 40 and fails.
	return *x >= t->x1 && *x <= t->x2 && *y >= t->y1 && *y <= t->y2;
}

// Any one sign of a weapon is enough: a prop in either hand, the chrflags bit or a gunprop.
bool isArmed(chrdata *chr)
{
	return chrGetHeldProp(chr, 0) || chrGetHeldProp(chr, 1) || (chr->chrflags & 0x20000) || chr->gunprop;
}

} // namespace

extern "C" {

// Projects the centre and the four extents, rejects what misses the window or is hidden, then
// scores the horizontal distance to the middle of the view. screenaim is written only after the
// rejections, and its x only with horizontal capture, so the caller must fill it beforehand.
f32 func0f06438c(prop *prop, coord *aimpos, f32 *xrange, f32 *yrange, f32 *screenaim, s32 throughobjects,
		s32 cangangsta, s32 fullscreen)
{
	player *pl = g_Vars.currentplayer;
	const View v = view();
	f32 wx1, wx2, wy1, wy2;

	if (fullscreen || (pl && gsetGetWeaponFunction(&pl->hands[0].gset) && bgun0f0a27c8())) {
		wx1 = v.left, wx2 = v.left + v.width;
		wy1 = v.top, wy2 = v.top + v.height;
	} else {
		// The normal window is the middle half of the width and 65% of the height: for a 320 by
		// 220 view at 0,0 that is x 80 to 240 and y 38.5 to 181.5.
		wx1 = v.left + 0.25f * v.width, wx2 = v.left + 0.75f * v.width;
		wy1 = v.top + 0.175f * v.height, wy2 = v.top + 0.825f * v.height;
	}

	// Refuses points behind the eye or closer than 2.5 units before anything is projected.
	if (aimpos->z > -2.5f) {
		return -1;
	}

	f32 aim[2], left[2], right[2], top[2], bottom[2];
	coord p = *aimpos;
	cam0f0b4d04(&p, aim);
	p = {{{xrange[0], aimpos->y, aimpos->z}}};
	cam0f0b4d04(&p, left);
	p = {{{xrange[1], aimpos->y, aimpos->z}}};
	cam0f0b4d04(&p, right);
	// Screen y grows downwards, so the larger camera-space y gives the top edge.
	p = {{{aimpos->x, yrange[1], aimpos->z}}};
	cam0f0b4d04(&p, top);
	p = {{{aimpos->x, yrange[0], aimpos->z}}};
	cam0f0b4d04(&p, bottom);

	const f32 x1 = floorf(left[0]), x2 = ceilf(right[0]);

	if (bottom[1] < wy1 || top[1] > wy2) {
		return -2;
	}

	const f32 middle = v.left + v.width * 0.5f;
	const bool horizontal = bmoveIsAutoAimXEnabledForCurrentWeapon() || cangangsta;
	f32 w = 0;

	if (horizontal) {
		if (x1 > wx2 || x2 < wx1) {
			return -2;
		}

		w = 1.5f * (x2 - x1);

		if (!g_Vars.normmplayerisrunning) {
			w *= g_AutoAimScale;
		}

		// With a span of 100 to 140, w is 60 before scaling. The centre 120 is 40 from a middle of
		// 160, so it passes, and the score below is 1 - (160 - 140) / 60, about 0.67.
		if (fabsf((x1 + x2) * 0.5f - middle) > w || aim[0] < wx1 || aim[0] > wx2) {
			return -2;
		}
	} else {
		f32 crossx, crossy;
		bgunGetCrossPos(&crossx, &crossy);

		// Without horizontal capture the crosshair itself must already be within the target's
		// span.
		if (crossx < x1 || crossx > x2) {
			return -2;
		}

		// Without horizontal capture the span alone sets the width (left open by the rules).
		w = 1.5f * (x2 - x1);
	}

	if (pl && pl->prop) {
		u32 types = CDBIT_OBJECTS | CDBIT_DOORS | CDBIT_SPECIALOBJECTS | CDBIT_BACKGROUND;

		if (throughobjects) {
			types &= ~(u32)CDBIT_OBJECTS;
		}

		// The player's own perimeter is switched off around the sight test, which starts inside
		// it. The result is stored first so that the perimeter is back on before either way out.
		playerSetPerimEnabled(pl->prop, 0);
		const s32 clear = cdTestLos03(&pl->prop->pos, pl->prop->rooms, &prop->pos, types, GEOFLAG_BLOCKSHOTS);
		playerSetPerimEnabled(pl->prop, 1);

		if (!clear) {
			return -2;
		}
	}

	screenaim[1] = clampf(aim[1], wy1, wy2);

	if (horizontal) {
		screenaim[0] = clampf(aim[0], wx1, wx2);
	}

	if (x1 <= middle && middle <= x2) {
		return 1;
	}

	// Keeps a span of zero pixels from dividing by zero below.
	if (w <= 0) {
		return 0;
	}

	return x2 < middle ? 1 - (middle - x2) / w : 1 - (x1 - middle) / w;
}

// Picks the character or other player with the smallest angle to the view direction. There is no
// sight test and distance does not count; team mates and dead players are passed over.
void vazadiroChooseTarget(void)
{
	player *pl = g_Vars.currentplayer;

	if (!pl) {
		return;
	}

	// Cleared before the weapon is checked, so changing to another weapon drops the old target.
	pl->autoerasertarget = NULL;
	pl->autoeraserdist = -1;

	if (bgunGetWeaponNum(0) != WEAPON_VAZADIRO) {
		return;
	}

	chrdata *self = pl->prop ? pl->prop->chr : NULL;
	const coord &eye = pl->varek2.unk10, &look = pl->varek2.unk1c;
	f32 best = 0;

	for (s32 i = chrsGetNumSlots() - 1; i >= 0; i--) {
		chrdata *chr = &g_ChrSlots[i];
		prop *p = chr->prop;

		// A slot counts as in use only if its prop points back to it.
		if (!p || p->chr != chr) {
			continue;
		}

		if (p->type == PROPTYPE_CHR) {
			if (!(p->flags & PROPFLAG_ENABLED)) {
				continue;
			}
		} else if (p->type != PROPTYPE_PLAYER || p == pl->prop) {
			continue;
		}

		if ((chr->chrflags & 0x1000) || (self && chrCompareTeams(chr, self, 1))) {
			continue;
		}

		if (chr->actiontype == 4 || chr->actiontype == 5 || chr->actiontype == 30
				|| chr->actiontype == 31 || (chr->hidden & 0x20000000)) {
			continue;
		}

		if (p->type == PROPTYPE_PLAYER) {
			const s32 num = playermgrGetPlayerNumByProp(p);

			if (num >= 0 && g_Vars.players[num] && g_Vars.players[num]->isdead) {
				continue;
			}
		}

		// The vector runs from the target to the eye, so a target straight ahead gives a cosine of
		// -1. With best starting at 0, anything beside or behind the player is never chosen.
		const coord d = {{{eye.x - p->pos.x, eye.y - p->pos.y, eye.z - p->pos.z}}};
		const f32 len = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);

		// Skips a target at the eye itself, which has no direction and would divide by zero.
		if (!(len > 0)) {
			continue;
		}

		const f32 c = (d.x * look.x + d.y * look.y + d.z * look.z) / len;

		if (c < best) {
			best = c;
			pl->autoerasertarget = p;
			pl->autoeraserdist = len;
		}
	}
}

void autoaimTick(void)
{
	player *pl = g_Vars.currentplayer;

	if (!pl) {
		return;
	}

	const s32 weaponnum = bgunGetWeaponNum(0);
	const s32 cangangsta = weaponHasFlag(weaponnum, 0x80000) != 0;
	const bool melee = rightHandIsMelee(pl);
	const View v = view();

	// The firing range is asked first; the normal choice runs only if it made none.
	if (!frChooseVazadiroTarget()) {
		vazadiroChooseTarget();
	}

	prop *target = NULL;
	f32 aimx = 0, aimy = 0;
	bool followlock = false;

	if (weaponnum == WEAPON_VOZ150 && pl->hands[0].gset.weaponfunc == 1) {
		followlock = true;

		for (const trackedprop &t : pl->trackedprops) {
			// followPoint can write aimx and aimy even when it fails, so a set target is the sign
			// that they hold a usable point.
			if (followPoint(&t, &aimx, &aimy)) {
				target = t.prop;
				break;
			}
		}
	} else if ((bmoveIsAutoAimYEnabledForCurrentWeapon() || bmoveIsAutoAimXEnabledForCurrentWeapon() || cangangsta)
			&& !melee) {
		const s32 total = g_Vars.onscreenprops && g_Vars.endonscreenprops
			? (s32)(g_Vars.endonscreenprops - g_Vars.onscreenprops) : 0;
		chrdata *self = pl->prop ? pl->prop->chr : NULL;
		// Both reject values, -1 and -2, fail the strict comparison with this start. On equal
		// scores the earlier, nearer prop stays.
		f32 best = -1;

		for (s32 i = total - 1; i >= 0; i--) {
			prop *p = g_Vars.onscreenprops[i];

			if (!p || !p->chr || !(p->type == PROPTYPE_CHR || (p->type == PROPTYPE_PLAYER && p != pl->prop))) {
				continue;
			}

			if ((self && chrCompareTeams(p->chr, self, 1)) || !isArmed(p->chr)) {
				continue;
			}

			coord aimpos;
			f32 xrange[2], yrange[2];

			if (!chrCalculateAutoAim(p, &aimpos, xrange, yrange)) {
				continue;
			}

			// Starts from the current aim because the scoring leaves x alone without horizontal
			// capture. In that case X auto-aim is off too, and x is not passed on below.
			f32 screen[2] = {aimx, aimy};
			const f32 score = func0f06438c(p, &aimpos, xrange, yrange, screen, 0, cangangsta, 0);

			if (score > best) {
				best = score;
				target = p;
				aimx = screen[0];
				aimy = screen[1];

				if (score >= 1) {
					break;
				}
			}
		}
	}

	// With no target both axes are released and the stance is dropped, so nothing lingers from an
	// earlier frame.
	if (!target) {
		bmoveUpdateAutoAimYProp(NULL, 0);
		bmoveUpdateAutoAimXProp(NULL, 0);
		pl->gunctrl.gangsta = 0;
		return;
	}

	if (followlock || bmoveIsAutoAimYEnabledForCurrentWeapon()) {
		// Turns view pixels into -1 at the top to 1 at the bottom: in a view of height 220 at 0, y
		// 55 gives -0.5.
		bmoveUpdateAutoAimYProp(target, (aimy - v.top) / (v.height * 0.5f) - 1);
	}

	if (followlock || bmoveIsAutoAimXEnabledForCurrentWeapon()) {
		bmoveUpdateAutoAimXProp(target, (aimx - v.left) / (v.width * 0.5f) - 1);
	}

	const coord &eye = pl->varek2.unk10;
	const coord d = {{{target->pos.x - eye.x, target->pos.y - eye.y, target->pos.z - eye.z}}};
	// Compares squares, so 200 units is tested as 40000 and no root is needed.
	pl->gunctrl.gangsta = cangangsta && d.x * d.x + d.y * d.y + d.z * d.z <= AUTOAIM_GANGSTA_RANGE * AUTOAIM_GANGSTA_RANGE;
}

// Gives the aim position and extents of an object that was drawn and is in front of the camera. On
// failure it returns 0 with the outputs untouched.
s32 func0f0899dc(prop *prop, coord *aimpos, f32 *xrange, f32 *yrange)
{
	model *m = prop && prop->obj ? prop->obj->model : NULL;

	if (!(prop && (prop->flags & PROPFLAG_ONSCREEN)) || !m || !m->matrices) {
		return 0;
	}

	const Mtxf *root = modelGetRootMtx(m);

	if (!root || !(root->m[3][2] < 0)) {
		return 0;
	}

	aimpos->x = root->m[3][0];
	aimpos->y = root->m[3][1];
	aimpos->z = root->m[3][2];
	// The weak function is null in programs that do not link it; the ranges then keep what the
	// caller put there.
	if (func0f067d88) {
		func0f067d88(m, &xrange[1], &xrange[0], &yrange[1], &yrange[0]);
	}
	return 1;
}

} // extern "C"
