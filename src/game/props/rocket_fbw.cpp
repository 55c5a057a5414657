/*
 * The fly-by-wire rocket of simulants (WEAPON_SKROCKET), flown by
 * projectileTick instead of the flight step.
 *
 * While its owner steers it, it heads for `nextsteppos`: the next pad of a
 * route of at most six (`waypads`, `numwaypads`, `step`), re-planned
 * towards the owner's target at the route's end, or the target itself when
 * the owner sees it from the rocket. Yaw (`unk018`) and pitch (`unk014`)
 * turn towards that point by a fraction per 240th, the forward speed
 * (`unk010`) grows every 60th, the precise step moves it, and it trails
 * smoke. It detonates (`timer240` = 0; the weapon tick does the rest) when
 * it hits anything, climbs above its altitude limit, comes near an opponent
 * of its owner, finds no route, or its owner has had no target for too
 * long. Once the owner dies or stops steering it, it flies straight on.
 *
 * The route planning and the simulants' visibility rule live in the
 * simulants' library, which not every program links: weak references.
 * Without them no route is found and every character counts as visible.
 */
#include "projectile_local.h"

#include <math.h>

#include "game/bot.h"
#include "game/chr.h"
#include "game/chrai.h"
#include "game/mplayer.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/smoke.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"

extern "C" {
s32 botactFindRocketRoute(chrdata *chr, coord *frompos, coord *topos, RoomNum *fromrooms, RoomNum *torooms,
	projectile *projectile) __attribute__((weak));
void botactGetRocketNextStepPos(u16 padnum, coord *pos) __attribute__((weak));
s32 botIsTargetInvisible(chrdata *botchr, chrdata *otherchr) __attribute__((weak));
}

namespace {

constexpr f32 kTurn = 6.282185f;
constexpr s32 kRouteLen = 6;
constexpr f32 kNextStepRange = 100.0f;
constexpr f32 kLostSpeed = 0.1f;
constexpr s16 kSmokeType = 8;
constexpr u32 kSightTypes = 0x133;
constexpr u16 kSightFlags = 8;

/* The settings come from weapon graphs, which mods supply: a non-finite or non-positive one takes the default. */
f32 s_setting(f32 v, f32 fallback)
{
	return isfinite(v) && v > 0.0f ? v : fallback;
}

s32 s_setting(s32 v, s32 fallback)
{
	return v > 0 ? v : fallback;
}

/* A simulant's target prop; target -1 is none (the solo rule that stands a player in for it does not apply). */
prop *s_targetOf(chrdata *chr)
{
	return chr->target == -1 ? nullptr : chrGetTargetProp(chr);
}

/* Yaw and pitch towards the route point; at it, on to the next pad, or a new route at the route's end. */
void s_steer(weaponobj *rocket, projectile *p, chrdata *owner, prop *target, f32 turnrate)
{
	defaultobj *obj = &rocket->base;
	prop *rp = obj->prop;
	const coord d = {{{p->nextsteppos.x - rp->pos.x, p->nextsteppos.y - rp->pos.y, p->nextsteppos.z - rp->pos.z}}};
	if (d.x * d.x + d.y * d.y + d.z * d.z < kNextStepRange * kNextStepRange) {
		// The route holds six pads; the step never runs past them (nor wraps round).
		if (p->step < kRouteLen) {
			p->step++;
		}
		if (p->step < p->numwaypads && p->step < kRouteLen) {
			if (botactGetRocketNextStepPos) {
				botactGetRocketNextStepPos((u16)p->waypads[p->step], &p->nextsteppos);
			}
		} else if (!target || !botactFindRocketRoute
			|| !botactFindRocketRoute(owner, &rp->pos, &target->pos, rp->rooms, target->rooms, p)) {
			rocket->timer240 = 0;
		}
	}

	const f32 yaw = atan2f(d.x, d.z);
	const f32 pitch = atan2f(d.y, sqrtf(d.x * d.x + d.z * d.z));
	for (s32 i = 0; i < g_Vars.lvupdate240; i++) {
		p->unk018 = modelTweenRotAxis(p->unk018, yaw, turnrate);
		p->unk014 = modelTweenRotAxis(p->unk014, pitch, turnrate);
	}

	Mtxf y, x, m;
	mtx4LoadYRotation(p->unk018, &y);
	mtx4LoadXRotation(kTurn - p->unk014, &x);
	mtx4MultMtx4(&y, &x, &m);
	mtx00015f4c(obj->model ? obj->model->scale : 1.0f, &m);
	mtx4ToMtx3(&m, obj->realrot);
}

/* Opponents of the owner near the rocket detonate it; the owner's target in sight from it is flown at straight
 * (checked on the owner's turn of the match's frames). */
void s_watchOpponents(weaponobj *rocket, projectile *p, chrdata *owner, prop *target, f32 proxradius)
{
	prop *rp = rocket->base.prop;
	const s32 n = g_MpNumChrs < 0 ? 0 : g_MpNumChrs > MP_MAX_PARTICIPANTS ? MP_MAX_PARTICIPANTS : g_MpNumChrs;
	const bool ownersturn = n > 0 && mpPlayerGetIndex(owner) == g_Vars.lvframenum % n;
	for (s32 i = 0; i < n; i++) {
		chrdata *chr = g_MpAllChrPtrs[i];
		if (!chr || chr == owner || !chr->prop || chrIsDead(chr) || !chrCompareTeams(owner, chr, 2)
			|| (botIsTargetInvisible && botIsTargetInvisible(nullptr, chr))) {
			continue;
		}
		const coord &at = chr->prop->pos;
		const f32 dx = at.x - rp->pos.x, dy = at.y - rp->pos.y, dz = at.z - rp->pos.z;
		if (dx * dx + dy * dy + dz * dz < proxradius * proxradius) {
			rocket->timer240 = 0;
			return;
		}
		if (chr->prop == target && ownersturn
			&& cdTestLos05(&rp->pos, rp->rooms, &chr->prop->pos, chr->prop->rooms, kSightTypes, kSightFlags)) {
			p->nextsteppos = at;
			p->numwaypads = 0;
		}
	}
}

} // namespace

extern "C" s32 rocketTickFbw(weaponobj *rocket)
{
	defaultobj *obj = &rocket->base;
	prop *rp = obj->prop;
	projectile *p = (obj->hidden & OBJHFLAG_PROJECTILE) ? obj->projectile : nullptr;
	if (!rp || !p) {
		return 0;
	}
	const f32 turnrate = s_setting(p->flyturnrate, 0.01875f);
	const f32 accel = s_setting(p->flyaccel, 0.0018f);
	const f32 proxradius = s_setting(p->flyproxradius, 250.0f);
	const f32 maxaltitude = s_setting(p->flymaxaltitude, 10000.0f);
	const s32 losttimeout = s_setting(p->flylosttimeout240, 1920);
	const s32 smokeinterval = s_setting(p->flysmokeinterval240, 24);

	chrdata *owner = p->ownerprop && p->ownerprop->type == PROPTYPE_CHR ? p->ownerprop->chr : nullptr;
	// A target number that names no prop counts as no target.
	prop *target = owner ? s_targetOf(owner) : nullptr;

	if (owner) {
		s_steer(rocket, p, owner, target, turnrate);
	}

	const f32 cp = cosf(p->unk014);
	const coord dir = {{{sinf(p->unk018) * cp, sinf(p->unk014), cosf(p->unk018) * cp}}};
	coord to = rp->pos;
	for (s32 i = 0; i < g_Vars.lvupdate60; i++) {
		p->unk010 += accel;
		const f32 step = owner && !target ? kLostSpeed : p->unk010;
		to.x += dir.x * step;
		to.y += dir.y * step;
		to.z += dir.z * step;
	}

	coord hitpos, hitnormal;
	projectileOwnerPerim(p, 0);
	const s32 result = func0f06cd00(obj, &to, &hitpos, &hitnormal);
	projectileOwnerPerim(p, 1);
	if (result) {
		projectileMoveProp(rp, &to);
		func0f069c70(obj, 1, 1);
	} else {
		rocket->timer240 = 0;
	}

	if (p->smoketimer240 <= 0) {
		p->smoketimer240 = smokeinterval;
		smokeCreateSimple(&rp->pos, rp->rooms, kSmokeType);
	} else {
		p->smoketimer240 -= g_Vars.lvupdate240;
	}

	if (rp->pos.y > maxaltitude) {
		rocket->timer240 = 0;
	}

	if (!owner) {
		p->losttimer240 = 0;
		return result;
	}

	if (rocket->timer240 != 0) {
		s_watchOpponents(rocket, p, owner, target, proxradius);
	}

	if (!target) {
		p->numwaypads = 0;
		p->losttimer240 += g_Vars.lvupdate240;
		if (p->losttimer240 > losttimeout) {
			rocket->timer240 = 0;
		}
	} else {
		p->losttimer240 = 0;
	}

	if (chrIsDead(owner) || (owner->aibot && !owner->aibot->skrocket)) {
		p->ownerprop = nullptr;
	}
	return result;
}
