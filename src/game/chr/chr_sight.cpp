/*
 * Sight lines of characters: from the eyes to another character, to the
 * target, to a position or a prop, and from a gun or eye point to an attack
 * entity.
 *
 * The eye sits 20 below the top of the character (height + ground − 20) at
 * the prop's x and z. The viewer's own perimeter (and the seen character's)
 * is switched off around each query so neither body blocks its own line.
 *
 * Collision types: 0x133 with geometry flag 8 for the eye (objects, doors,
 * path blockers and background; objects flagged see-through pass); the attack
 * entity tests take every prop with filter 0x800, plus 0x80 for a gun and 0x200
 * for a rocket launcher (0x83f, 0x8bf, 0xa3f), with geometry flag 16.
 *
 * The see-the-target check runs its cheap steps first (range, blind arc,
 * fog, the reaction draw) and the line test last, so most failed checks
 * never reach the collision code.
 */
#include <math.h>
#include <string.h>

#include "chraction_local.h"
#include "game/bgun_place.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/env.h"
#include "game/guntypes.h"
#include "game/prop.h"
#include "game/weaponobj.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"

/* Part of the simulants' library, which a program without simulants lacks. */
extern "C" s32 botIsTargetInvisible(chrdata *botchr, chrdata *otherchr) __attribute__((weak));
/* The swarm test's visibility mode (1 always seen, 2 never); a program without the swarm test lacks it. */
extern "C" u32 swarmTestGetVisMode(void) __attribute__((weak));

namespace {

constexpr u32 EYE_TYPES = 0x133;
constexpr u16 EYE_GEO = GEOFLAG_BLOCKSIGHT;
constexpr u16 ENTITY_GEO = GEOFLAG_BLOCKSHOTS;
constexpr u32 AIM_TYPES = 0x33;
constexpr u32 NEARLY_TYPES = 0x20;

constexpr f32 PI_F = 3.1415927f;
constexpr f32 BLIND_FROM = 1.9195565f;    /* 110 degrees either side of the facing */
constexpr f32 BLIND_TO = 4.3626285f;
constexpr f32 AHEAD_FROM = 0.7852731f;    /* 45 degrees */
constexpr f32 AHEAD_TO = 5.496912f;
constexpr f32 REACT_PER_UNIT = 0.001875f; /* one reaction step per 533.3 units */
constexpr f32 REACT_PER_RADIAN = 3.8203268f; /* one more multiple per 15 degrees beyond 45 */

/* The eye of a character that a search keeps over its sight tests (chrSightKeepEye), with where the character
 * stood when it was kept: the eye serves only while it stands there. known: 0 until the first test works it out;
 * 1 its rooms are fixed; 2 it lies in no room the portals lead to, so each test picks its floor room again among
 * floorrooms (the rooms by their boxes). */
struct KeptEye {
	chrdata *chr;
	coord at;
	f32 height, ground;
	RoomNum atrooms[8];
	s32 known;
	coord pos;
	RoomNum rooms[8];
	RoomNum floorrooms[21];
};

KeptEye s_Kept;

bool s_keptFor(const chrdata *chr)
{
	const prop *p = chr->prop;
	return s_Kept.chr == chr && p->pos.x == s_Kept.at.x && p->pos.y == s_Kept.at.y && p->pos.z == s_Kept.at.z
			&& chr->height == s_Kept.height && chr->ground == s_Kept.ground
			&& memcmp(p->rooms, s_Kept.atrooms, sizeof(s_Kept.atrooms)) == 0;
}

/* The eye point and the rooms it lies in, traced from the prop's own. A kept eye gives the same: what fixes its
 * rooms sees no prop (the portal trace; where it finds none, the rooms by their boxes, or in none the character's
 * own), so it holds for every test from the same place; only the floor room among the boxes' rooms sees the props'
 * shapes as the test has them (its target's switched off), and that step is taken again for each test. */
void s_eye(chrdata *chr, coord *eye, RoomNum *rooms)
{
	if (!s_Kept.chr || !s_keptFor(chr)) {
		*eye = chr->prop->pos;
		eye->y = chr->height + chr->ground - 20.0f;
		func0f065e74(&chr->prop->pos, chr->prop->rooms, eye, rooms);
		return;
	}
	if (!s_Kept.known) {
		s_Kept.pos = chr->prop->pos;
		s_Kept.pos.y = chr->height + chr->ground - 20.0f;
		func0f065d1c(&chr->prop->pos, chr->prop->rooms, &s_Kept.pos, s_Kept.rooms, nullptr, 0);
		s_Kept.known = 1;
		if (s_Kept.rooms[0] == -1) {
			if (roomsFindByBox(&s_Kept.pos, s_Kept.floorrooms)) {
				s_Kept.known = 2;
			} else {
				roomsCopy(chr->prop->rooms, s_Kept.rooms);
			}
		}
	}
	*eye = s_Kept.pos;
	if (s_Kept.known == 2) {
		roomsPickFloor(&s_Kept.pos, s_Kept.floorrooms, rooms);
	} else {
		roomsCopy(s_Kept.rooms, rooms);
	}
}

/* The types of an attack entity test by the gun the character holds, right hand first. */
u32 s_entityTypes(chrdata *chr)
{
	prop *gun = chrGetHeldProp(chr, 0);
	if (!gun) {
		gun = chrGetHeldProp(chr, 1);
	}
	if (!gun || gun->type != PROPTYPE_WEAPON || !gun->obj) {
		return 0x83f;
	}
	const s32 weaponnum = ((weaponobj *)gun->obj)->gunsettings.weaponnum;
	if (weaponnum == WEAPON_ROCKETLAUNCHER || weaponnum == WEAPON_SLAYER || weaponnum == WEAPON_ROCKETLAUNCHER_34) {
		return 0xa3f;
	}
	return 0x8bf;
}

} // namespace

extern "C" {

void chrSightKeepEye(chrdata *chr)
{
	s_Kept = KeptEye();
	if (!chr || !chr->prop) {
		return;
	}
	s_Kept.chr = chr;
	s_Kept.at = chr->prop->pos;
	s_Kept.height = chr->height;
	s_Kept.ground = chr->ground;
	memcpy(s_Kept.atrooms, chr->prop->rooms, sizeof(s_Kept.atrooms));
}

void chrSightForgetEye(void)
{
	s_Kept.chr = nullptr;
	s_Kept.known = 0;
}

s32 chrHasLosToChr(chrdata *chr, chrdata *target, RoomNum *room)
{
	if (!chr || !target || target->cutscene_protect) {
		if (room) {
			*room = -1;
		}
		return 0;
	}
	// The swarm test's characters see by the scenario's mode, not by the world.
	if ((chr->hidden & CHRH_PERIMLOCKED) && swarmTestGetVisMode) {
		const u32 mode = swarmTestGetVisMode();
		if (mode == 1) {
			if (room && chr->prop) {
				*room = chr->prop->rooms[0];
			}
			return 1;
		}
		if (mode == 2) {
			if (room) {
				*room = -1;
			}
			return 0;
		}
	}
	if (room) {
		*room = -1;
	}
	if (!chr->prop || !target->prop) {
		return 0;
	}
	if (botIsTargetInvisible && botIsTargetInvisible(chr, target)) {
		return 0;
	}
	coord eye;
	RoomNum eyerooms[8];
	s_eye(chr, &eye, eyerooms);
	RoomNum endrooms[8] = {-1};
	chrSetPerimEnabled(chr, 0);
	chrSetPerimEnabled(target, 0);
	const s32 clear = cdTestLos07(&eye, eyerooms, &target->prop->pos, target->prop->rooms, endrooms, EYE_TYPES, EYE_GEO);
	chrSetPerimEnabled(chr, 1);
	chrSetPerimEnabled(target, 1);
	if (room) {
		*room = endrooms[0];
	}
	return clear ? 1 : 0;
}

s32 chrHasLosToTarget(chrdata *chr)
{
	prop *target = chrGetTargetProp(chr);
	// A target prop that is an object holds no character (its union holds the object).
	if (!target || (target->type != PROPTYPE_CHR && target->type != PROPTYPE_PLAYER) || !target->chr
			|| !chrHasLosToChr(chr, target->chr, nullptr)) {
		return 0;
	}
	chrRecordLastVisibleTargetTime(chr);
	return 1;
}

s32 chrHasLosToPos(chrdata *chr, coord *pos, RoomNum *rooms)
{
	if (!chr || !chr->prop) {
		return 0;
	}
	coord eye;
	RoomNum eyerooms[8];
	s_eye(chr, &eye, eyerooms);
	chrSetPerimEnabled(chr, 0);
	const s32 clear = cdTestLos05(&eye, eyerooms, pos, rooms, EYE_TYPES, EYE_GEO);
	chrSetPerimEnabled(chr, 1);
	return clear ? 1 : 0;
}

s32 chrHasLosToPosWasteful(chrdata *chr, coord *pos, RoomNum *rooms)
{
	return chrHasLosToPos(chr, pos, rooms);
}

s32 chrHasLosToProp(chrdata *chr, prop *prop)
{
	if (!prop) {
		return 0;
	}
	propSetPerimEnabled(prop, 0);
	const s32 clear = chrHasLosToPos(chr, &prop->pos, prop->rooms);
	propSetPerimEnabled(prop, 1);
	return clear;
}

s32 chrHasLosToEntity(chrdata *chr, coord *chrpos, RoomNum *chrrooms, s32 allowextraheight, u32 attackflags,
	s32 entityid)
{
	if (attackflags & 0x2) {
		return 1;
	}
	const u32 types = s_entityTypes(chr);
	coord pos;
	RoomNum rooms[8];
	chrGetAttackEntityPos(chr, attackflags, entityid, &pos, rooms);
	s32 result = 0;
	chrSetPerimEnabled(chr, 0);
	if (attackflags & 0x200) {
		prop *target = chrGetTargetProp(chr);
		if (target && !(target->type == PROPTYPE_PLAYER && !g_Vars.varekvisible)) {
			propSetPerimEnabled(target, 0);
			coord start = *chrpos;
			RoomNum startrooms[8];
			roomsCopy(chrrooms, startrooms);
			if (allowextraheight && (chr->chrflags & 0x20)) {
				start.y += 70.0f;
				func0f065e74(chrpos, chrrooms, &start, startrooms);
			}
			if (cdTestLos05(&start, startrooms, &pos, rooms, types, ENTITY_GEO)) {
				chrRecordLastVisibleTargetTime(chr);
				result = 1;
			}
			propSetPerimEnabled(target, 1);
		}
	} else if (attackflags & 0x4) {
		chrdata *other = chrFindById(chr, entityid);
		if (!other || !other->prop) {
			other = chr;
		}
		chrSetPerimEnabled(other, 0);
		result = cdTestLos05(chrpos, chrrooms, &pos, rooms, types, ENTITY_GEO) ? 1 : 0;
		chrSetPerimEnabled(other, 1);
	} else if (attackflags & 0x8) {
		result = cdTestLos05(chrpos, chrrooms, &pos, rooms, types, ENTITY_GEO) ? 1 : 0;
	}
	chrSetPerimEnabled(chr, 1);
	return result;
}

// [SECTION] seeing the target

s32 chrCheckCanSeeTarget(chrdata *chr)
{
	prop *target = chrGetTargetProp(chr);
	if (!chr->prop || !target) {
		return 0;
	}
	const f32 dx = target->pos.x - chr->prop->pos.x;
	const f32 dy = target->pos.y - chr->prop->pos.y;
	const f32 dz = target->pos.z - chr->prop->pos.z;
	const f32 d2 = dx * dx + dy * dy + dz * dz;
	const f32 facing = chrGetInverseTheta(chr);
	const f32 bearing = atan2f(dx, dz);
	f32 a = bearing - facing;
	if (facing > bearing) {
		a += CHR_TURN;
	}
	if (!(chr->visionrange * chr->visionrange * 10000.0f > d2 || d2 < 40000.0f)) {
		return 0;
	}
	if (a >= BLIND_FROM && a <= BLIND_TO) {
		return 0;
	}
	if (d2 >= envGetSquaredFogMax()) {
		return 0;
	}
	s32 n = (s32)(sqrtf(d2) * REACT_PER_UNIT);
	if (a > AHEAD_FROM && a < AHEAD_TO) {
		const f32 near = a > PI_F ? CHR_TURN - a : a;
		n *= (s32)((near - AHEAD_FROM) * REACT_PER_RADIAN) + 1;
	}
	const u32 e = (u32)chrGetPercentageOfSlowness(chr, n);
	if (rngRandom() % (e + 1) != 0) {
		return 0;
	}
	if (!chrHasLosToTarget(chr)) {
		return 0;
	}
	chrRecordLastSeeTargetTime(chr);
	return 1;
}

s32 chrIsTargetAimingAtMe(chrdata *chr)
{
	prop *target = chrGetTargetProp(chr);
	if (!chr || !chr->prop || !target) {
		return 0;
	}
	if (target->type == PROPTYPE_CHR) {
		return chrHasLosToTarget(chr) && chrIsInTargetsFovX(chr, 20) ? 1 : 0;
	}
	if (target->type != PROPTYPE_PLAYER || !g_Vars.varekvisible || !g_Vars.currentplayer || !chr->model) {
		return 0;
	}
	if (!cdTestLos05(&target->pos, target->rooms, &chr->prop->pos, chr->prop->rooms, AIM_TYPES, EYE_GEO)) {
		return 0;
	}
	coord eye, dir, root;
	bgun0f0a0c08(&eye, &dir);
	modelGetRootPosition(chr->model, &root);
	mtx4TransformVecInPlace(camGetWorldToScreenMtxf(), &root);
	root.x -= eye.x;
	root.y -= eye.y;
	root.z -= eye.z;
	const f32 p = root.x * dir.x + root.y * dir.y + root.z * dir.z;
	if (p <= 0) {
		return 0;
	}
	const f32 r = 0.8f * modelGetEffectiveScale(chr->model);
	const f32 root2 = root.x * root.x + root.y * root.y + root.z * root.z;
	const f32 dir2 = dir.x * dir.x + dir.y * dir.y + dir.z * dir.z;
	return p * p >= (root2 - r * r) * dir2 ? 1 : 0;
}

s32 chrIsTargetNearlyInSight(chrdata *chr, s32 distance)
{
	prop *target = chrGetTargetProp(chr);
	if (!chr->prop || !target) {
		return 0;
	}
	return cdIsNearlyInSight(&chr->prop->pos, chr->prop->rooms, &target->pos, (f32)distance, NEARLY_TYPES) ? 1 : 0;
}

s32 chrIsNearlyInTargetsSight(chrdata *chr, s32 distance)
{
	prop *target = chrGetTargetProp(chr);
	if (!chr->prop || !target) {
		return 0;
	}
	return cdIsNearlyInSight(&target->pos, target->rooms, &chr->prop->pos, (f32)distance, NEARLY_TYPES) ? 1 : 0;
}

s32 chrIsPropPresetBlockingSightToTarget(chrdata *chr)
{
	prop *target = chrGetTargetProp(chr);
	if (chr->proppreset1 < 0 || !chr->prop || !target) {
		return 0;
	}
	chrSetPerimEnabled(chr, 0);
	propSetPerimEnabled(target, 0);
	s32 result = 0;
	if (!cdTestLos04(&chr->prop->pos, chr->prop->rooms, &target->pos, AIM_TYPES)) {
		prop *obstacle = cdGetObstacleProp();
		result = obstacle && obstacle->type == PROPTYPE_OBJ && obstacle - g_Vars.props == chr->proppreset1;
	}
	chrSetPerimEnabled(chr, 1);
	propSetPerimEnabled(target, 1);
	return result;
}

s32 chrHasLosToAttackTarget(chrdata *chr, coord *pos, RoomNum *rooms, s32 allowextraheight)
{
	if (chr->actiontype == ACT_ATTACK) {
		return chrHasLosToEntity(chr, pos, rooms, allowextraheight, chr->act_attack.flags, chr->act_attack.entityid);
	}
	return chrHasLosToEntity(chr, pos, rooms, allowextraheight, 0x200, 0);
}

} // extern "C"
