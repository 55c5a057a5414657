/*
 * Explosions. Each live explosion is a prop in one of the stage's slots.
 * At creation it measures its final size once and keeps one box per room
 * it may reach: its own room and, through each portal the final box
 * touches, the room behind (and one room further when the next portal
 * lines up). Damage then only reaches props listed in those rooms, so an
 * explosion does not hurt through walls. Explosions draw nothing.
 *
 * Index:
 *   [SECTION] types
 *   [SECTION] sizes and boxes
 *   [SECTION] creation
 *   [SECTION] tick and damage
 *   [SECTION] per player, shake, reset
 */
#include "game/explosion.h"

#include <math.h>
#include <string.h>

#include "game/bg.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/lv.h"
#include "game/chrmgr.h"
#include "game/guntypes.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "lib/memp.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "system.h"
#include "explosion_local.h"

namespace {

enum : u16 {
	SFX_NONE = 0,
	SFX_8099 = 0x8099,
	SFX_EXPLOSION_809A = 0x809a,
	SFX_809C = 0x809c,
	SFX_809E = 0x809e,
	SFX_809F = 0x809f,
	SFX_80A0 = 0x80a0,
	SFX_80A4 = 0x80a4,
	SFX_80A5 = 0x80a5,
};

constexpr s32 EXPTYPE_PUFF = 1;
constexpr s32 EXPTYPE_RISING = 14;
constexpr s32 EXPTYPE_NOSHAKE = 16;
constexpr s32 EXPTYPE_HARMLESSFLAG = 22;
constexpr s32 EXPTYPE_EVERYWHERE = 25;
constexpr s32 MAX_DAMAGE_PROPS = 256;

f32 s_randomFrac()
{
	return (f32)rngRandom() * (1.0f / 4294967296.0f);
}

const explosiontype &s_type(const explosion *exp)
{
	return g_ExplosionTypes[exp->type];
}

} // namespace

extern "C" {

// [SECTION] types

const explosiontype g_ExplosionTypes[EXPLOSION_NUM_TYPES] = {
	// rangeh rangev changeh changev inner blast damager duration flare smoke sound damage
	{0.1f, 0.1f, 0, 0, 0.1f, 0, 0, 1, 1, 0, SFX_NONE, 0},
	{1, 1, 0, 0, 1, 0, 0, 30, 1, 7, SFX_NONE, 0},
	{20, 20, 0, 0, 30, 50, 50, 40, 3, 2, SFX_8099, 0.125f},
	{50, 50, 0, 0, 50, 100, 100, 45, 4, 2, SFX_EXPLOSION_809A, 0.5f},
	{60, 80, 2, 0.6f, 100, 130, 240, 60, 5, 1, SFX_809E, 1},
	{60, 120, 2, 0.6f, 150, 160, 280, 60, 5, 1, SFX_809E, 2},
	{20, 20, 0, 0, 22, 40, 40, 60, 3, 2, SFX_8099, 0.5f},
	{35, 40, 0, 0, 35, 70, 70, 60, 4, 2, SFX_EXPLOSION_809A, 1},
	{50, 80, 2, 0.6f, 50, 100, 160, 60, 5, 1, SFX_809E, 2},
	{60, 120, 2, 0.6f, 50, 130, 180, 60, 5, 1, SFX_809E, 2},
	{40, 40, 0.8f, 0.5f, 70, 80, 160, 80, 5, 4, SFX_80A0, 1},
	{50, 50, 1.2f, 0.8f, 100, 100, 200, 90, 4, 4, SFX_809E, 2},
	{70, 60, 2, 1.2f, 150, 140, 280, 90, 5, 5, SFX_809E, 4},
	{80, 60, 4, 1.4f, 200, 200, 400, 90, 5, 6, SFX_809F, 4},
	{50, 50, 0, 0, 120, 150, 300, 150, 4, 4, SFX_809F, 4},
	{1, 1, 0, 0, 1, 0, 0, 1, 1, 7, SFX_809C, 0},
	{1, 1, 0, 0, 1, 0, 0, 1, 1, 7, SFX_809C, 0},
	{80, 60, 10, 5, 1500, 2200, 3600, 500, 2, 0, SFX_80A5, 4},
	{80, 60, 3, 1, 300, 450, 640, 60, 2, 0, SFX_809F, 4},
	{90, 75, 2.5f, 0.87f, 250, 375, 600, 180, 5, 6, SFX_809F, 4},
	{160, 120, 6, 2, 600, 450, 640, 60, 2, 0, SFX_809F, 4},
	{40, 30, 2, 0.7f, 100, 140, 270, 45, 5, 4, SFX_809F, 3.5f},
	{20, 20, 0, 0, 30, 100, 200, 40, 3, 2, SFX_8099, 0.25f},
	{100, 80, 4, 1.4f, 210, 220, 500, 90, 5, 6, SFX_809F, 4},
	{80, 60, 4, 1.4f, 500, 200, 400, 90, 5, 6, SFX_809F, 4},
	{640, 480, 32, 11.2f, 1600, 1000, 1000, 180, 5, 0, SFX_80A4, 4},
};

explosion *g_Explosions;
/* Solo handicaps lower it; character damage by explosions is scaled by it. */
f32 g_ExplosionDamageTxScale = 1.0f;
s32 g_MaxExplosions;
s32 g_ExplosionShakeTotalTimer;

// [SECTION] sizes and boxes

f32 explosionGetHorizontalRangeAtFrame(explosion *exp, s32 frame)
{
	const explosiontype &t = s_type(exp);
	if (exp->type == EXPTYPE_RISING && frame > 32) {
		const f32 h = 3.0f * frame + 40.0f;
		return h < 300.0f ? h : 300.0f;
	}
	return t.rangeh + frame * t.changerateh;
}

f32 explosionGetVerticalRangeAtFrame(explosion *exp, s32 frame)
{
	const explosiontype &t = s_type(exp);
	if (exp->type == EXPTYPE_RISING && frame > 32) {
		return 20.0f;
	}
	return t.rangev + frame * t.changeratev;
}

void explosionGetBboxAtFrame(coord *lower, coord *upper, s32 frame, prop *prop)
{
	explosion *exp = prop->explosion;
	const f32 inner = 1.5f * s_type(exp).innersize;
	const f32 h = explosionGetHorizontalRangeAtFrame(exp, frame) * 0.5f + inner;
	const f32 v = explosionGetVerticalRangeAtFrame(exp, frame) * 0.5f + inner;
	lower->x = prop->pos.x - h;
	lower->y = prop->pos.y - v;
	lower->z = prop->pos.z - h;
	upper->x = prop->pos.x + h;
	upper->y = prop->pos.y + v;
	upper->z = prop->pos.z + h;
}

} // extern "C"

namespace {

f32 &s_axis(coord &c, s32 a)
{
	return a == 0 ? c.x : a == 1 ? c.y : c.z;
}

bool s_roomValid(s32 room)
{
	return room >= 0 && room < g_Vars.roomcount && g_Rooms;
}

bool s_portalValid(s32 portal)
{
	return portal >= 0 && portal < bgGetNumPortals() && g_BgPortals && g_PortalMetrics;
}

void s_roomBox(s32 room, coord *min, coord *max)
{
	min->x = g_Rooms[room].bbmin[0];
	min->y = g_Rooms[room].bbmin[1];
	min->z = g_Rooms[room].bbmin[2];
	max->x = g_Rooms[room].bbmax[0];
	max->y = g_Rooms[room].bbmax[1];
	max->z = g_Rooms[room].bbmax[2];
}

s32 s_otherSide(s32 portal, s32 room)
{
	const bgportal &p = g_BgPortals[portal];
	return p.roomnum1 == room ? p.roomnum2 : p.roomnum1;
}

/* The portal's main axis: the largest component of its normal, x before y before z on ties. */
s32 s_portalAxis(s32 portal)
{
	const coord &n = g_PortalMetrics[portal].normal;
	const f32 ax = fabsf(n.x), ay = fabsf(n.y), az = fabsf(n.z);
	if (ax >= ay && ax >= az) {
		return 0;
	}
	return ay >= az ? 1 : 2;
}

/* One box per room the explosion can reach: its own room's box, then one
 * through each portal of that room the final box touches. */
void s_buildBoxes(explosion *exp, prop *p)
{
	exp->numbb = 0;
	if (exp->type == EXPTYPE_EVERYWHERE) {
		return;
	}
	const s32 room = p->rooms[0];
	if (!s_roomValid(room)) {
		return;
	}
	coord fmin, fmax;
	explosionGetBboxAtFrame(&fmin, &fmax, s_type(exp).duration, p);

	explosionbb &first = exp->bbs[0];
	s_roomBox(room, &first.bbmin, &first.bbmax);
	first.room = (s16)room;
	first.room2 = -1;
	exp->numbb = 1;

	coord rmin = first.bbmin, rmax = first.bbmax;
	const struct room &r = g_Rooms[room];
	for (s32 i = 0; i < r.numportals && exp->numbb < EXPLOSION_MAX_BBS; i++) {
		const s32 portal = g_RoomPortals[r.roomportallistoffset + i];
		if (!s_portalValid(portal)) {
			continue;
		}
		coord bmin, bmax;
		bgCalculatePortalBbox(portal, &bmin, &bmax);
		if (!bgIsBboxOverlapping(&bmin, &bmax, &fmin, &fmax)) {
			continue;
		}
		const s32 other = s_otherSide(portal, room);
		if (!s_roomValid(other)) {
			continue;
		}
		const s32 a = s_portalAxis(portal);
		const s32 b1 = (a + 1) % 3, b2 = (a + 2) % 3;
		const f32 e1 = s_axis(bmax, b1) - s_axis(bmin, b1);
		const f32 e2 = s_axis(bmax, b2) - s_axis(bmin, b2);
		const f32 thick = e1 < e2 ? e1 : e2;
		coord omin, omax;
		s_roomBox(other, &omin, &omax);
		f32 &lo = s_axis(bmin, a);
		f32 &hi = s_axis(bmax, a);
		lo -= thick;
		hi += thick;
		lo = fmaxf(lo, s_axis(rmin, a));
		hi = fminf(hi, s_axis(rmax, a));
		lo = fminf(lo, s_axis(omin, a));
		hi = fmaxf(hi, s_axis(omax, a));

		// A portal of the room behind that frames this opening leads one room further.
		s32 room2 = -1;
		const struct room &o = g_Rooms[other];
		for (s32 j = 0; j < o.numportals; j++) {
			const s32 next = g_RoomPortals[o.roomportallistoffset + j];
			if (next == portal || !s_portalValid(next)) {
				continue;
			}
			coord nmin, nmax;
			bgCalculatePortalBbox(next, &nmin, &nmax);
			if (s_axis(nmin, b1) <= s_axis(bmin, b1) + 10 && s_axis(nmax, b1) >= s_axis(bmax, b1) - 10 &&
					s_axis(nmin, b2) <= s_axis(bmin, b2) + 10 && s_axis(nmax, b2) >= s_axis(bmax, b2) - 10) {
				const s32 beyond = s_otherSide(next, other);
				if (s_roomValid(beyond)) {
					coord ymin, ymax;
					s_roomBox(beyond, &ymin, &ymax);
					lo = fminf(lo, s_axis(ymin, a));
					hi = fmaxf(hi, s_axis(ymax, a));
					room2 = beyond;
				}
				break;
			}
		}
		explosionbb &bb = exp->bbs[exp->numbb++];
		bb.bbmin = bmin;
		bb.bbmax = bmax;
		bb.room = (s16)other;
		bb.room2 = (s16)room2;
	}
}

} // namespace

extern "C" {

// [SECTION] creation

void explosionAlertChrs(f32 *radius, coord *noisepos)
{
	prop *target = g_Vars.currentplayer ? g_Vars.currentplayer->prop : nullptr;
	if (!g_ChrSlots || !target) {
		return;
	}
	for (s32 i = 0; i < g_NumChrSlots; i++) {
		chrdata *chr = &g_ChrSlots[i];
		if (!chr->model || !chr->prop || chr->prop->type != PROPTYPE_CHR || !(chr->prop->flags & PROPFLAG_ENABLED)) {
			continue;
		}
		if (chrGetTargetProp(chr) != target) {
			continue;
		}
		const f32 dx = chr->prop->pos.x - noisepos->x, dy = chr->prop->pos.y - noisepos->y,
		          dz = chr->prop->pos.z - noisepos->z;
		const f32 d = sqrtf(dx * dx + dy * dy + dz * dz);
		if (d == 0 || 10.0f * *radius * chr->hearingscale / d > 1.0f) {
			chrRecordLastHearTargetTime(chr);
		}
	}
}

s32 explosionCreate(prop *sourceprop, coord *exppos, RoomNum *exprooms, s16 type, s32 playernum, s32 makescorch,
	coord *scorchpos, RoomNum scorchroom, coord *scorchnormal)
{
	(void)makescorch, (void)scorchpos, (void)scorchroom, (void)scorchnormal;
	if (type == 0 || !exprooms || exprooms[0] == -1 || !exppos) {
		return 0;
	}
	// Types and rooms come from scripts, graphs and mods; the type table and
	// the room's portal list are indexed with them.
	if (type < 0 || type >= EXPLOSION_NUM_TYPES || !s_roomValid(exprooms[0])) {
		sysLogPrintf(LOG_WARNING, "EXPLOSION: refused type=%d room=%d (roomcount=%d)", type, exprooms[0],
			g_Vars.roomcount);
		return 0;
	}
	const explosiontype &t = g_ExplosionTypes[type];

	if (type == EXPTYPE_PUFF && g_Vars.currentplayer) {
		const coord &cam = g_Vars.currentplayer->cam_pos;
		const f32 dx = exppos->x - cam.x, dy = exppos->y - cam.y, dz = exppos->z - cam.z;
		const f32 lod = camGetLodScaleZ();
		if ((dx * dx + dy * dy + dz * dz) * lod * lod > 160000.0f) {
			// Far away a puff is only smoke, every other time.
			if ((rngRandom() & 1) == 0) {
				smokeCreateSimple(sourceprop ? &sourceprop->pos : exppos, sourceprop ? sourceprop->rooms : exprooms,
					t.smoketype);
			}
			return 1;
		}
	}

	explosion *exp = nullptr;
	for (s32 i = 0; i < g_MaxExplosions && g_Explosions; i++) {
		if (!g_Explosions[i].prop) {
			exp = &g_Explosions[i];
			break;
		}
	}
	if (!exp) {
		// Full: the oldest puff gives way, anything else is refused.
		explosion *oldest = nullptr;
		for (s32 i = 0; i < g_MaxExplosions && g_Explosions; i++) {
			explosion *e = &g_Explosions[i];
			if (e->type == EXPTYPE_PUFF && (!oldest || e->age > oldest->age)) {
				oldest = e;
			}
		}
		if (!oldest) {
			return 0;
		}
		propExecuteTickOperation(oldest->prop, TICKOP_FREE);
		oldest->prop = nullptr;
		exp = oldest;
	}

	prop *p = propAllocate();
	if (type != EXPTYPE_PUFF && type != EXPTYPE_NOSHAKE) {
		g_ExplosionShakeTotalTimer = 12;
	}
	if (!p) {
		return 1;
	}
	p->type = PROPTYPE_EXPLOSION;
	p->explosion = exp;
	p->pos = *exppos;
	s32 n = 0;
	for (; n < 7 && exprooms[n] != -1; n++) {
		p->rooms[n] = exprooms[n];
	}
	p->rooms[n] = -1;
	propActivateThisFrame(p);
	propEnable(p);

	exp->type = (s8)type;
	exp->prop = p;
	exp->source = sourceprop;
	exp->age = 0;
	exp->owner = (s8)playernum;
	if (type != EXPTYPE_PUFF && type != EXPTYPE_HARMLESSFLAG) {
		propSetDangerous(p);
	}
	s_buildBoxes(exp, p);

	if (g_Vars.mplayerisrunning) {
		smokeClearSomeTypes();
	}
	f32 radius = t.rangeh;
	explosionAlertChrs(&radius, exppos);
	return 1;
}

s32 explosionCreateSimple(prop *prop, coord *pos, RoomNum *rooms, s16 type, s32 playernum)
{
	return explosionCreate(prop, pos, rooms, type, playernum, 0, nullptr, -1, nullptr);
}

s32 explosionCreateComplex(prop *prop, coord *pos, RoomNum *rooms, s16 type, s32 playernum)
{
	return explosionCreate(prop, pos, rooms, type, playernum, 0, nullptr, -1, nullptr);
}

// [SECTION] tick and damage

s32 explosionOverlapsProp(explosion *exp, prop *prop, coord *minpos, coord *maxpos)
{
	if (exp->type == EXPTYPE_EVERYWHERE) {
		return 1;
	}
	for (s32 i = 0; i < exp->numbb; i++) {
		const explosionbb &bb = exp->bbs[i];
		const RoomNum rooms[] = {bb.room, bb.room2, -1};
		if (!arrayIntersects(prop->rooms, rooms)) {
			continue;
		}
		if (bb.bbmin.x <= maxpos->x && bb.bbmax.x >= minpos->x && bb.bbmin.y <= maxpos->y &&
				bb.bbmax.y >= minpos->y && bb.bbmin.z <= maxpos->z && bb.bbmax.z >= minpos->z) {
			return 1;
		}
	}
	return 0;
}

} // extern "C"

namespace {

/* The prop credited with the explosion's damage to characters. */
prop *s_attacker(const explosion *exp)
{
	if (g_Vars.normmplayerisrunning) {
		chrdata *chr = mpGetChrFromPlayerIndex(exp->owner);
		return chr ? chr->prop : nullptr;
	}
	if (exp->owner == g_Vars.varekplayernum) {
		return g_Vars.varek ? g_Vars.varek->prop : nullptr;
	}
	if (exp->owner == g_Vars.coopplayernum) {
		return g_Vars.coop ? g_Vars.coop->prop : nullptr;
	}
	if (g_Vars.antiplayernum >= 0) {
		chrdata *chr = mpGetChrFromPlayerIndex(exp->owner);
		return chr ? chr->prop : nullptr;
	}
	return nullptr;
}

/* The horizontal unit direction from the explosion to a position; zero straight above or below. */
coord s_push(const coord &from, const coord &to)
{
	coord d = {to.x - from.x, 0, to.z - from.z};
	const f32 len = sqrtf(d.x * d.x + d.z * d.z);
	if (len > 0) {
		d.x /= len;
		d.z /= len;
	} else {
		d.x = d.z = 0;
	}
	return d;
}

void s_damageObject(explosion *exp, prop *obj, f32 frac, bool age0, prop *expprop)
{
	defaultobj *o = obj->obj;
	coord min, max;
	if (setup0f092304(o, &min, &max) && !explosionOverlapsProp(exp, obj, &min, &max)) {
		return;
	}
	if (o->type == OBJTYPE_WEAPON && ((weaponobj *)o)->gunsettings.weaponnum == WEAPON_SKROCKET) {
		((weaponobj *)o)->timer240 = 0;
	}
	const f32 damage = (frac * 0.7f + 0.3f) * s_type(exp).damage;
	if (g_Vars.antiplayernum >= 0 && exp->owner != g_Vars.varekplayernum && mpGetChrFromPlayerIndex(exp->owner) &&
			(o->flags2 & 0x1)) {
		return;
	}
	const bool shielded = (o->hidden & 0x1000) || (o->flags2 & 0x200400);
	if (age0) {
		objUpdateLinkedScenery(o, obj);
		if (!shielded) {
			func0f085050(obj, damage * (1.0f + s_randomFrac() * 0.5f), &obj->pos, WEAPON_REMOTEMINE, exp->owner);
		}
		if (!(o->hidden & (0x4000000 | 0x8000000)) && (o->flags3 & 0x1)) {
			coord dir = s_push(expprop->pos, obj->pos);
			if ((dir.x != 0 || dir.z != 0) && objApplyMomentum) {
				coord speed = {dir.x * 4.0f * damage, 0, dir.z * 4.0f * damage};
				objApplyMomentum(o, &speed, 0, 1, 1);
			}
		}
	} else if (objIsHealthy(o) && !shielded) {
		func0f085050(obj, damage * 0.05f * g_Vars.lvupdate60freal * (1.0f + s_randomFrac() * 0.5f), &obj->pos,
			WEAPON_REMOTEMINE, exp->owner);
	}
}

void s_damageChr(explosion *exp, prop *target, f32 frac, bool age0, prop *expprop)
{
	f32 radius = 0, ymax = 0, ymin = 0;
	propGetBbox(target, &radius, &ymax, &ymin);
	radius -= 20;
	if (radius < 0) {
		radius = 0;
	}
	coord min = {target->pos.x - radius, ymin, target->pos.z - radius};
	coord max = {target->pos.x + radius, ymax, target->pos.z + radius};
	if (!explosionOverlapsProp(exp, target, &min, &max)) {
		return;
	}
	f32 damage = frac * frac * s_type(exp).damage * 8.0f;
	coord push = {0, 0, 0};
	if (age0) {
		push = s_push(expprop->pos, target->pos);
	} else {
		damage *= 0.05f * g_Vars.lvupdate60freal;
	}
	if (!target->chr) {
		return;
	}
	chrDamageByExplosion(target->chr, damage, &push, s_attacker(exp), &expprop->pos);
	if (target->type == PROPTYPE_CHR && !age0) {
		chrDisfigure(target->chr, &expprop->pos);
	}
}

} // namespace

extern "C" {

void explosionInflictDamage(prop *expprop)
{
	explosion *exp = expprop->explosion;
	const explosiontype &t = s_type(exp);
	if (g_Vars.lvupdate60 < 1 || t.damage <= 0) {
		return;
	}
	f32 r = t.damageradius;
	if (exp->age > 0) {
		r = t.blastradius + exp->age * (t.damageradius - t.blastradius) / t.duration;
		if (r > t.damageradius) {
			r = t.damageradius;
		}
	}
	if (exp->age > (s32)(t.duration + 7 * t.flarespeed) || r <= 0) {
		return;
	}
	const bool age0 = exp->age == 0;
	s16 propnums[MAX_DAMAGE_PROPS];
	roomGetProps(expprop->rooms, propnums, MAX_DAMAGE_PROPS);
	for (s32 i = 0; propnums[i] != -1; i++) {
		if (propnums[i] < 0 || propnums[i] >= g_Vars.maxprops) {
			continue;
		}
		prop *p = &g_Vars.props[propnums[i]];
		if (p == exp->source || p == expprop || p->timetoregen != 0) {
			continue;
		}
		const f32 dx = fabsf(p->pos.x - expprop->pos.x), dy = fabsf(p->pos.y - expprop->pos.y),
		          dz = fabsf(p->pos.z - expprop->pos.z);
		if (dx > r || dy > r || dz > r) {
			continue;
		}
		f32 frac = 1.0f - dx / r;
		frac = fminf(frac, 1.0f - dy / r);
		frac = fminf(frac, 1.0f - dz / r);
		if ((p->type == PROPTYPE_OBJ || p->type == PROPTYPE_DOOR || p->type == PROPTYPE_WEAPON) && p->obj) {
			s_damageObject(exp, p, frac, age0, expprop);
		} else if (p->type == PROPTYPE_CHR || p->type == PROPTYPE_PLAYER) {
			s_damageChr(exp, p, frac, age0, expprop);
		}
	}
}

s32 explosionTick(prop *prop)
{
	explosion *exp = prop->explosion;
	if (!exp) {
		return TICKOP_FREE;
	}
	s32 n = g_Vars.lvupdate60;
	if (n <= 0) {
		return TICKOP_NONE;
	}
	if (n > 15) {
		n = 15;
	}
	const explosiontype &t = s_type(exp);
	if (exp->type == EXPTYPE_RISING && exp->age > 7 && exp->age < t.duration && exp->age < 32) {
		prop->pos.y += 10.0f * n;
	}

	coord lower, upper;
	explosionGetBboxAtFrame(&lower, &upper, exp->age, prop);
	bgFindEnteredRooms(&lower, &upper, prop->rooms, 7, 0);

	explosionInflictDamage(prop);

	if (exp->age == 0 && t.sound != SFX_NONE) {
		psCreate(nullptr, nullptr, t.sound, -1, -1, 0, 0, 0, &prop->pos, -1.0f, prop->rooms, -1, -1.0f, -1.0f, -1.0f);
	}

	for (s32 i = 0; i < n; i++) {
		exp->age++;
		const s32 smokeAt = exp->type == EXPTYPE_RISING ? 15 : t.duration - 20;
		if (exp->age == smokeAt && (exp->type != EXPTYPE_PUFF || (rngRandom() & 1) == 0)) {
			struct prop *at = exp->source ? exp->source : prop;
			smokeCreateSimple(&at->pos, at->rooms, t.smoketype);
		}
	}

	if (exp->age >= t.duration + (s32)(16 * t.flarespeed)) {
		if (exp->type != EXPTYPE_PUFF) {
			propUnsetDangerous(prop);
		}
		exp->prop = nullptr;
		return TICKOP_FREE;
	}
	return TICKOP_NONE;
}

// [SECTION] per player, shake, reset

s32 explosionTickPlayer(prop *prop)
{
	const Mtxf *m = camGetWorldToScreenMtxf();
	if (m) {
		const f32 w = prop->pos.x * m->m[0][2] + prop->pos.y * m->m[1][2] + prop->pos.z * m->m[2][2] + m->m[3][2];
		prop->z = w > -100.0f ? -w * 0.5f : -w - 100.0f;
	}
	prop->flags |= PROPFLAG_ONSCREENTHISFRAME | PROPFLAG_ONSCREEN;
	return TICKOP_NONE;
}

Gfx *explosionRender(prop *prop, Gfx *gdl, s32 xlupass)
{
	(void)prop;
	(void)xlupass;
	return gdl;
}

void explosionsUpdateShake(coord *pos, coord *dir, coord *out)
{
	if (g_ExplosionShakeTotalTimer == 0) {
		viShake(0);
		return;
	}
	f32 intensity = 0;
	for (s32 i = 0; i < g_MaxExplosions && g_Explosions; i++) {
		const explosion &e = g_Explosions[i];
		if (!e.prop) {
			continue;
		}
		const f32 dx = e.prop->pos.x - pos->x, dy = e.prop->pos.y - pos->y, dz = e.prop->pos.z - pos->z;
		f32 d = sqrtf(dx * dx + dy * dy + dz * dz);
		if (d == 0) {
			d = 0.0001f;
		}
		intensity += g_ExplosionTypes[e.type].innersize / d * 15.0f;
	}
	g_ExplosionShakeTotalTimer--;
	f32 k;
	if (g_ExplosionShakeTotalTimer & 0x2) {
		out->y = intensity;
		k = -intensity;
	} else {
		out->y = -intensity;
		k = intensity;
	}
	out->x = (dir->x * 0.6967067f - dir->z * 0.7173561f) * k;
	out->z = (dir->x * 0.7173561f + dir->z * 0.6967067f) * k;
	viShake(g_ExplosionShakeTotalTimer * k);
}

void explosionsReset(void)
{
	g_ExplosionShakeTotalTimer = 0;
	g_ExplosionDamageTxScale = 1.0f;
	const s32 stage = g_Vars.stagenum;
	g_MaxExplosions = (stage == 0x5a || stage == 0x5b || stage == 0x5c) ? 0 : EXPLOSION_MAX_SLOTS;
	g_Explosions = g_MaxExplosions
		? (explosion *)mempAlloc((u32)((sizeof(explosion) * g_MaxExplosions + 0xf) & ~0xf), MEMPOOL_STAGE)
		: nullptr;
	if (!g_Explosions) {
		g_MaxExplosions = 0;
		return;
	}
	memset(g_Explosions, 0, sizeof(explosion) * g_MaxExplosions);
}

void explosionsForgetSource(prop *source)
{
	// A freed prop is soon handed out again as another: its explosion's smoke would go up at that one's place.
	for (s32 i = 0; g_Explosions && i < g_MaxExplosions; i++) {
		if (g_Explosions[i].prop && g_Explosions[i].source == source) {
			g_Explosions[i].source = nullptr;
		}
	}
}

void explosionsStop(void)
{
	g_ExplosionShakeTotalTimer = 0;
	viShake(0);
	if (!g_Explosions) {
		return;
	}
	for (s32 i = 0; i < g_MaxExplosions; i++) {
		explosion &e = g_Explosions[i];
		if (e.prop) {
			propDelist(e.prop);
			propDisable(e.prop);
			propFree(e.prop);
			e.prop = nullptr;
		}
	}
}

} // extern "C"
