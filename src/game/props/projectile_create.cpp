/*
 * Gunfire from props without hands: the chopper's gun and rockets, the
 * robot's arm guns, the camera drone's darts.
 *
 * A shot is hit-scan: a ray 65536 units long from the muzzle, the shooter's
 * own perimeter switched off so it cannot stop its own shot. The target
 * itself is not hit by the ray (players are not among the types tested):
 * a prop with a fire slot builds up a hit chance over its shots, and only
 * a shot that brings the chance to 1 lands on the target; a nearer wall or
 * prop takes the shot otherwise. The chopper's rocket launcher fires a real
 * rocket object instead, and only at a target that is far enough away.
 *
 * A fire slot keeps, between shots: the frame before which no new fire
 * sound starts (unk08), the accuracy and damage factors (unk0c, unk10), the
 * accumulated hit chance (unk14), and whether this shot draws its tracer
 * (unk01, set by the caller). Main thread only; nothing runs while paused.
 */
#include <math.h>

#include "game/bgun.h"
#include "game/bgun_shot.h"
#include "game/chr.h"
#include "game/guntypes.h"
#include "game/gunfx.h"
#include "game/hover.h"
#include "game/lv.h"
#include "game/modelhit.h"
#include "game/projectile.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/propsnd.h"
#include "game/sparks.h"
#include "game/weaponobj.h"
#include "lib/collision.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "machines_local.h"

extern "C" {
/* The launch is the player guns' library's; a program without it fires no rockets from props. */
void bgun0f09ebcc(defaultobj *obj, coord *pos, RoomNum *rooms, Mtxf *mtx, coord *velocity, Mtxf *spin, prop *owner,
	coord *beampos) __attribute__((weak));
}

namespace {

constexpr f32 TURN = 6.2831855f;
constexpr f32 SHOT_REACH = 65536.0f;
constexpr u32 SHOT_CDTYPES = 59; /* everything but players */
constexpr u16 SHOT_GEOFLAGS = 16;
constexpr f32 TARGET_RADIUS = 30.0f;
constexpr f32 TARGET_DROP = 20.0f;
constexpr f32 NO_TARGET_DIST2 = 536870912.0f; /* 2^29 */
constexpr f32 ROCKET_MIN_DIST2 = 160000.0f;    /* 400 units */
constexpr s32 ROCKET_MODEL = 287;
constexpr f32 ROCKET_SPEED = 0.27777776f;
constexpr s32 PSTYPE_CHOPPERGUN = 7;
constexpr s32 HITPART_NONE = 200;
constexpr s16 TRANQ_BLUR = 5000;
constexpr s32 TRANQ_BEAM_WEAPON = 2;
constexpr s32 SPARKS_HIT = 0;

/* The prop's character, for a character or player only (the record pointer is shared with objects'). */
chrdata *s_chrOf(prop *p)
{
	return p && (p->type == PROPTYPE_CHR || p->type == PROPTYPE_PLAYER) ? p->chr : nullptr;
}

f32 s_dist2(const coord &a, const coord &b)
{
	const f32 x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
	return x * x + y * y + z * z;
}

s32 s_psCreate(prop *at, s32 sound, s32 type)
{
	return psCreate(nullptr, at, sound, -1, -1, 0, 0, type, nullptr, -1.0f, nullptr, -1, -1.0f, -1.0f, -1.0f);
}

/* The gun's sound, at most one per slot's interval: the slot's earlier one stops. */
void s_fireSound(prop *fromprop, fireslotthing *slot, u8 weaponnum)
{
	if (!slot || slot->unk08 >= g_Vars.lvframe60) {
		return;
	}
	const bool chopper = weaponnum == WEAPON_CHOPPERGUN;
	psStopSound(fromprop, chopper ? PSTYPE_CHOPPERGUN : PSTYPE_ANY, 0xffff);
	if (chopper) {
		s_psCreate(fromprop, 0x810e, PSTYPE_CHOPPERGUN);
		slot->unk08 = g_Vars.lvframe60 + 4;
	} else if (weaponnum == WEAPON_WATCHLASER) {
		s_psCreate(fromprop, 0x8043, 0);
		slot->unk08 = g_Vars.lvframe60 + 8;
	} else {
		s_psCreate(fromprop, 0x8045, 0);
		slot->unk08 = g_Vars.lvframe60 + 2;
	}
}

/* The chopper's rocket: a powered rocket object along dir, gaining dir's share of speed every tick. */
void s_fireRocket(prop *fromprop, coord *pos, const coord &dir)
{
	chopperobj *chopper = chopperFromHovercar(fromprop->obj);
	if (!chopper || !bgun0f09ebcc) {
		return;
	}
	weaponobj *rocket = weaponCreateProjectileFromWeaponNum(ROCKET_MODEL, WEAPON_ROCKET, nullptr);
	if (!rocket || !rocket->base.prop) {
		return;
	}
	Mtxf rot, spin;
	const coord angles = {{{TURN - chopper->rotx, chopper->roty, 0}}};
	mtx4LoadRotation(&angles, &rot);
	mtx4LoadIdentity(&spin);
	const f32 k = ROCKET_SPEED * g_Vars.lvupdate60f;
	coord speed = {{{dir.x * k, dir.y * k, dir.z * k}}};
	bgun0f09ebcc(&rocket->base, pos, fromprop->rooms, &rot, &speed, &spin, fromprop, pos);
	projectile *p = objGetProjectile(&rocket->base);
	if (!p) {
		return;
	}
	rocket->timer240 = -1;
	p->flags |= PROJECTILEFLAG_POWERED;
	p->unk010 = dir.x * ROCKET_SPEED;
	p->unk014 = dir.y * ROCKET_SPEED;
	p->unk018 = dir.z * ROCKET_SPEED;
	s_psCreate(rocket->base.prop, 0x8053, 0);
}

/* The slot's hit chance grows by this shot's share; true when the target is hit now. */
bool s_targetHit(fireslotthing *slot, f32 dist2)
{
	f32 chance = 0.16f * g_Vars.lvupdate60freal * slot->unk0c;
	const f32 dist = sqrtf(dist2);
	if (dist > 200.0f) {
		chance *= 200.0f / dist;
	}
	slot->unk14 += chance;
	return slot->unk14 >= 1.0f;
}

void s_hitChr(prop *fromprop, prop *hit, gset *gs, coord *end, coord *dir, f32 damage)
{
	chrdata *chr = hit->chr;
	if (gs->weaponnum != WEAPON_CHOPPERGUN) {
		bgunPlayPropHitSound(gs, hit, -1);
	}
	modelnode *node = nullptr;
	model *hitmodel = nullptr;
	s32 hitpart = HITPART_NONE, side = -1;
	chrCalculateShieldHit(chr, end, dir, &node, &hitpart, &hitmodel, &side);
	chrEmitSparks(chr, hit, hitpart, end, dir, s_chrOf(fromprop));
	if (gs->weaponnum == WEAPON_TRANQUILIZER) {
		chr->blurdrugamount = TRANQ_BLUR;
	}
	func0f0341dc(chr, damage, dir, gs, fromprop, hitpart, hit, node, hitmodel, side, nullptr);
}

void s_hitObj(prop *hit, gset *gs, coord *end, coord *dir, f32 damage)
{
	if (gs->weaponnum != WEAPON_CHOPPERGUN) {
		bgunPlayPropHitSound(gs, hit, -1);
	}
	sparksCreate(hit->rooms[0], hit, end, dir, nullptr, SPARKS_HIT);
	objTakeGunfire(hit->obj, damage, end, gs->weaponnum, -1);
	if (hit->type == PROPTYPE_WEAPON) {
		weaponobj *w = (weaponobj *)hit->obj;
		// A dragon set as a proximity mine goes off when shot.
		if (w->gunsettings.weaponnum == WEAPON_DRAGON && w->gunsettings.weaponfunc == 1) {
			w->timer240 = 0;
		}
	}
}

void s_hitBg(prop *fromprop, gset *gs, const coord &start, coord *end, coord *dir)
{
	RoomNum rooms[8] = {-1};
	func0f065e74(&start, fromprop->rooms, end, rooms);
	if (gs->weaponnum != WEAPON_CHOPPERGUN) {
		bgunPlayBgHitSound(gs, end, -1, rooms);
	}
	sparksCreate(rooms[0], nullptr, end, dir, nullptr, SPARKS_HIT);
}

} // namespace

extern "C" {

void projectileCreate(prop *fromprop, fireslotthing *fireslot, coord *pos, coord *dir, u8 weaponnum,
	prop *targetprop)
{
	if (!fromprop || !pos || !dir || lvIsPaused()) {
		return;
	}
	coord start = *pos;
	beam tranqbeam = {};
	beam *trail = fireslot && fireslot->unk01 ? fireslot->beam : nullptr;
	if (weaponnum == WEAPON_TRANQUILIZER) {
		start.y -= 40.0f;
		trail = &tranqbeam;
	}
	s_fireSound(fromprop, fireslot, weaponnum);

	const coord ahead = {{{pos->x + 15.0f * dir->x, pos->y + 15.0f * dir->y, pos->z + 15.0f * dir->z}}};
	const f32 targetdist2 = targetprop ? s_dist2(ahead, targetprop->pos) : NO_TARGET_DIST2;

	if (weaponnum == WEAPON_ROCKETLAUNCHER) {
		if (fromprop->type == PROPTYPE_OBJ && fromprop->obj && targetdist2 > ROCKET_MIN_DIST2) {
			s_fireRocket(fromprop, pos, *dir);
		}
		return;
	}

	gset gs = {};
	gs.weaponnum = weaponnum;
	const f32 damage = gsetGetDamage(&gs);
	coord end = {{{start.x + SHOT_REACH * dir->x, start.y + SHOT_REACH * dir->y, start.z + SHOT_REACH * dir->z}}};
	prop *obstacle = nullptr;
	propSetPerimEnabled(fromprop, 0);
	const bool blocked = !cdExamLos08(&start, fromprop->rooms, &end, SHOT_CDTYPES, SHOT_GEOFLAGS);
	propSetPerimEnabled(fromprop, 1);
	if (blocked) {
		cdGetPos(&end, __LINE__, __FILE__);
		obstacle = cdGetObstacleProp();
	}

	bool targethit = false;
	if (fireslot && targetprop && targetdist2 < s_dist2(ahead, end)) {
		const coord centre = {{{targetprop->pos.x, targetprop->pos.y - TARGET_DROP, targetprop->pos.z}}};
		if (func0f06b39c(&start, dir, &centre, TARGET_RADIUS) && s_targetHit(fireslot, targetdist2)) {
			targethit = true;
			end = targetprop->pos;
			const bool up = (rngRandom() & 1) != 0;
			const f32 offset = 2.0f + (f32)(rngRandom() % 10);
			end.y += up ? offset : -offset;
			bgunPlayPropHitSound(&gs, targetprop, -1);
			if (chrdata *victim = s_chrOf(targetprop)) {
				chrDamageByImpact(victim, damage * fireslot->unk10, dir, &gs, nullptr, HITPART_NONE);
			}
			fireslot->unk14 = 0;
		}
	}

	if (!targethit && blocked) {
		const bool ischr = s_chrOf(obstacle) != nullptr;
		const bool isobj = obstacle && obstacle->obj
			&& (obstacle->type == PROPTYPE_OBJ || obstacle->type == PROPTYPE_WEAPON || obstacle->type == PROPTYPE_DOOR);
		if (ischr) {
			s_hitChr(fromprop, obstacle, &gs, &end, dir, damage);
		} else if (isobj) {
			s_hitObj(obstacle, &gs, &end, dir, damage);
		} else if (!obstacle) {
			s_hitBg(fromprop, &gs, start, &end, dir);
		}
	}

	if (trail) {
		beamCreate(trail, trail == &tranqbeam ? TRANQ_BEAM_WEAPON : weaponnum, &start, &end);
	}
}

} // extern "C"
