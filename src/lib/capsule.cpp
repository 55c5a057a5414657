/*
 * Capsule sweeps and vertical probes.
 *
 * A sweep moves an upright capsule (radius, bottom and top offsets around
 * its position) along `move` in two stages:
 *   1. sixteen samples start + move * i / 16, each a volume test against
 *      the room geometry and props of the rooms at the sample; the first
 *      blocked sample ends the sweep at the last clear fraction (i - 1) / 16;
 *   2. fifteen rays (three heights: top, middle, bottom; five horizontal
 *      offsets: centre and four at 0.85 of the radius) along the whole move
 *      against the triangle-mesh world and the props' meshes; a mesh hit
 *      nearer than the first stage's answer replaces it.
 * The moving prop's own perimeter is off during the volume tests and always
 * back on before a call returns.
 *
 * Floor under a capsule: the room collision's ground, a prop found between
 * the ground and the feet by halving the gap twelve times with volume
 * tests, and the highest mesh floor under the capsule's five ray points
 * within 20 units above the feet. Ceiling: the same upwards within a window
 * of 2000 units above the head.
 *
 * Each search keeps whether it found anything; MESH_NOFLOOR and
 * CAPSULE_NOCEILING are only the answers for "nothing found", never heights
 * to compare with.
 *
 * Index:
 *   [SECTION] Helpers
 *   [SECTION] Rays
 *   [SECTION] Sweep
 *   [SECTION] Vertical probes
 *   [SECTION] Floor and ceiling
 */
#include "lib/capsule.h"

#include <math.h>

#include "game/chr.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/collision.h"
#include "lib/vars.h"

/* Half-height of the window the prop and mesh searches look through. */
#define CAPSULE_SEARCH_RANGE 2000.0f
#define CAPSULE_SEARCH_STEPS 12

// [SECTION] Helpers

void capsuleNormalFromMove(const coord *move, coord *normal)
{
	const f32 lensq = vec3Dot(move, move);

	if (lensq > 0.001f) {
		const f32 len = sqrtf(lensq);
		normal->x = -move->x / len;
		normal->y = -move->y / len;
		normal->z = -move->z / len;
	} else {
		normal->x = -move->x;
		normal->y = -move->y;
		normal->z = -move->z;
	}
}

void capsuleOrientNormalAgainstMove(coord *normal, const coord *move)
{
	if (!normal || !move) {
		return;
	}

	if (vec3Dot(normal, move) > 0.0f) {
		normal->x = -normal->x;
		normal->y = -normal->y;
		normal->z = -normal->z;
	}
}

void capsuleSetSelfPerim(prop *selfprop, s32 enable)
{
	if (selfprop) {
		propSetPerimEnabled(selfprop, enable);
	}
}

prop *capsuleCurrentPlayerProp(void)
{
	return g_Vars.currentplayer ? g_Vars.currentplayer->prop : NULL;
}

/* Floor, ceiling or wall by the y of a normal turned against the ray. */
static s32 capsuleClassifyNormal(f32 normaly)
{
	if (normaly >= 0.35f) {
		return CAPSULE_HIT_FLOOR;
	}

	if (normaly <= -0.35f) {
		return CAPSULE_HIT_CEILING;
	}

	return CAPSULE_HIT_WALL;
}

/* A bounded copy of a room list (at most 7 rooms and the terminator). */
static void capsuleCopyRooms(const RoomNum *src, RoomNum *dst)
{
	s32 i = 0;

	for (; src && i < 7 && src[i] != -1; i++) {
		dst[i] = src[i];
	}

	dst[i] = -1;
}

void capsuleFindRoomsForPos(prop *selfprop, const coord *start, const RoomNum *startrooms, const coord *pos,
		RoomNum *outrooms)
{
	RoomNum from[8];

	capsuleCopyRooms(startrooms, from);
	roomsCopy(from, outrooms);
	func0f065e74(start, from, pos, outrooms);

	if (!selfprop) {
		return;
	}

	if (selfprop->type == PROPTYPE_PLAYER && selfprop == capsuleCurrentPlayerProp()) {
		bmoveFindEnteredRoomsByPos(g_Vars.currentplayer, pos, outrooms);
	} else if (selfprop->type == PROPTYPE_CHR && selfprop->chr) {
		chr0f021fa8(selfprop->chr, pos, outrooms);
	}
}

s32 capsuleClassifyStage1Hit(const capsulecast *cast, prop *obstacle, u32 geoflags)
{
	const f32 my = cast->move.y;

	if (my > 0.1f && (geoflags & (GEOFLAG_FLOOR | GEOFLAG_CEILING))) {
		return CAPSULE_HIT_CEILING;
	}

	if (my < -0.1f && (geoflags & (GEOFLAG_FLOOR | GEOFLAG_CEILING))) {
		return CAPSULE_HIT_FLOOR;
	}

	if (geoflags & GEOFLAG_WALL) {
		return CAPSULE_HIT_WALL;
	}

	if (obstacle) {
		return CAPSULE_HIT_PROP;
	}

	if (my > 0.1f) {
		return CAPSULE_HIT_CEILING;
	}

	if (my < -0.1f) {
		return CAPSULE_HIT_FLOOR;
	}

	return CAPSULE_HIT_WALL;
}

void capsuleApplyMeshHit(capsulecast *cast, f32 frac, const coord *normal, s32 hittype, prop *hitprop)
{
	cast->hitfrac = frac;
	cast->hitpos.x = cast->start.x + cast->move.x * frac;
	cast->hitpos.y = cast->start.y + cast->move.y * frac;
	cast->hitpos.z = cast->start.z + cast->move.z * frac;
	cast->hitnormal = *normal;
	cast->hitprop = hitprop;
	cast->hitgeoflags = 0;
	cast->hittype = hitprop ? CAPSULE_HIT_PROP : hittype;
	cast->hitfromrendered = 1;
}

// [SECTION] Rays

f32 capsuleStage2RayCast(const coord *from, const coord *to, const RoomNum *rooms, coord *out_normal)
{
	if (!from || !to || !rooms || !out_normal) {
		return 1.0f;
	}

	coord d;
	vec3Sub(to, from, &d);

	if (vec3Dot(&d, &d) < 0.001f) {
		return 1.0f;
	}

	return meshRayCastWorld(from, to, rooms, out_normal);
}

f32 capsuleMeshRayCast(const coord *from, const coord *to, const RoomNum *rooms, prop *selfprop, coord *out_normal,
		prop **out_prop)
{
	coord normal = {};
	coord propnormal;
	prop *hitprop = NULL;
	prop *propfound = NULL;

	f32 best = capsuleStage2RayCast(from, to, rooms, &normal);

	if (meshRayCastDynamicProps(from, to, rooms, selfprop, &best, &propnormal, &propfound)) {
		normal = propnormal;
		hitprop = propfound;
	}

	if (best < 1.0f) {
		coord dir;
		vec3Sub(to, from, &dir);
		capsuleOrientNormalAgainstMove(&normal, &dir);

		if (out_normal) {
			*out_normal = normal;
		}
	}

	if (out_prop) {
		*out_prop = hitprop;
	}

	return best;
}

f32 capsuleMeshSweepSamples(capsulecast *cast, u32 hitmask, coord *out_normal, s32 *out_type, prop **out_prop)
{
	const f32 heights[3] = {
		cast->ymax_offset,
		(cast->ymax_offset + cast->ymin_offset) * 0.5f,
		cast->ymin_offset,
	};
	const f32 skin = cast->radius > 1.0f ? cast->radius * 0.85f : cast->radius;
	const f32 offsets[5][2] = {{0, 0}, {skin, 0}, {-skin, 0}, {0, skin}, {0, -skin}};

	f32 best = 1.0f;
	coord bestnormal = {};
	s32 besttype = CAPSULE_HIT_NONE;
	prop *bestprop = NULL;

	for (s32 h = 0; h < 3; h++) {
		for (s32 o = 0; o < 5; o++) {
			coord from, to;
			from.x = cast->start.x + offsets[o][0];
			from.y = cast->start.y + heights[h];
			from.z = cast->start.z + offsets[o][1];
			to.x = from.x + cast->move.x;
			to.y = from.y + cast->move.y;
			to.z = from.z + cast->move.z;

			RoomNum rooms[8];
			capsuleFindRoomsForPos(cast->selfprop, &cast->start, cast->rooms, &to, rooms);

			coord normal;
			prop *hitprop;
			const f32 frac = capsuleMeshRayCast(&from, &to, rooms, cast->selfprop, &normal, &hitprop);

			if (!(frac < best)) {
				continue;
			}

			capsuleOrientNormalAgainstMove(&normal, &cast->move);
			const s32 type = capsuleClassifyNormal(normal.y);

			if (!(hitmask & (1u << type))) {
				continue;
			}

			best = frac;
			bestnormal = normal;
			bestprop = hitprop;
			besttype = hitprop ? CAPSULE_HIT_PROP : type;
		}
	}

	if (best < 1.0f) {
		if (out_normal) {
			*out_normal = bestnormal;
		}

		if (out_type) {
			*out_type = besttype;
		}

		if (out_prop) {
			*out_prop = bestprop;
		}
	}

	return best;
}

// [SECTION] Sweep

/*
 * The volume test of one sample. Answers as cdTestVolume does and records
 * the obstacle the same way, and also gives the flags of the room geometry
 * that blocked (0 when a prop blocked): the shared result's geo getters
 * describe an earlier query, not this test.
 */
static s32 capsuleTestSample(const capsulecast *cast, const coord *pos, const RoomNum *rooms, prop **obstacle,
		u16 *geoflags)
{
	collision collisions[2];

	cdCollectGeoForCyl(pos, cast->radius, rooms, cast->cdtypes, GEOFLAG_WALL, 1, cast->ymax_offset,
			cast->ymin_offset, collisions, 1);

	if (!collisions[0].geo) {
		return 1;
	}

	const geo *g = collisions[0].geo;

	cdSetObstacleProp(collisions[0].prop);
	*obstacle = collisions[0].prop;

	if (collisions[0].prop) {
		*geoflags = 0;
	} else if (g->type == GEOTYPE_BLOCK) {
		*geoflags = GEOFLAGS_BLOCKMASK;
	} else {
		*geoflags = g->flags;
	}

	return 0;
}

f32 capsuleSweep(capsulecast *cast)
{
	cast->hittype = CAPSULE_HIT_NONE;
	cast->hitfrac = 1.0f;
	cast->hitprop = NULL;
	cast->hitgeoflags = 0;
	cast->hitfromrendered = 0;

	if (vec3Dot(&cast->move, &cast->move) < 0.001f) {
		return 1.0f;
	}

	capsuleSetSelfPerim(cast->selfprop, 0);

	for (s32 i = 1; i <= 16; i++) {
		const f32 f = (f32)i / 16.0f;
		coord sample;
		sample.x = cast->start.x + cast->move.x * f;
		sample.y = cast->start.y + cast->move.y * f;
		sample.z = cast->start.z + cast->move.z * f;

		RoomNum rooms[8];
		capsuleFindRoomsForPos(cast->selfprop, &cast->start, cast->rooms, &sample, rooms);

		prop *obstacle = NULL;
		u16 geoflags = 0;

		if (capsuleTestSample(cast, &sample, rooms, &obstacle, &geoflags)) {
			continue;
		}

		coord meshnormal;
		s32 meshtype = CAPSULE_HIT_NONE;
		prop *meshprop = NULL;
		const f32 meshfrac = capsuleMeshSweepSamples(cast, CAPSULE_HITMASK_ALL, &meshnormal, &meshtype, &meshprop);
		const f32 clearfrac = (f32)(i - 1) / 16.0f;

		cast->hitfrac = clearfrac;
		cast->hitpos = sample;
		cast->hitprop = obstacle;
		cast->hitgeoflags = geoflags;
		cast->hittype = capsuleClassifyStage1Hit(cast, obstacle, geoflags);
		capsuleNormalFromMove(&cast->move, &cast->hitnormal);

		if (meshfrac < clearfrac) {
			capsuleApplyMeshHit(cast, meshfrac, &meshnormal, meshtype, meshprop);
		}

		capsuleSetSelfPerim(cast->selfprop, 1);
		return cast->hitfrac;
	}

	capsuleSetSelfPerim(cast->selfprop, 1);

	coord meshnormal;
	s32 meshtype = CAPSULE_HIT_NONE;
	prop *meshprop = NULL;
	const f32 meshfrac = capsuleMeshSweepSamples(cast, CAPSULE_HITMASK_ALL, &meshnormal, &meshtype, &meshprop);

	if (meshfrac < 1.0f) {
		capsuleApplyMeshHit(cast, meshfrac, &meshnormal, meshtype, meshprop);
		return meshfrac;
	}

	return 1.0f;
}

// [SECTION] Vertical probes

/* The nearest accepted hit of the five vertical rays: 1 with its height. */
static s32 capsuleMeshVerticalHit(prop *selfprop, const coord *pos, f32 radius, f32 yoff, const RoomNum *rooms,
		f32 distance, f32 direction, u32 hitmask, f32 *out_y, coord *out_normal)
{
	if (!pos || !rooms || !(distance > 0.0f)) {
		return 0;
	}

	const f32 skin = radius > 1.0f ? radius * 0.85f : radius;
	const f32 offsets[5][2] = {{0, 0}, {skin, 0}, {-skin, 0}, {0, skin}, {0, -skin}};
	const f32 lift = direction < 0.0f ? 2.0f : -2.0f;
	const coord vertical = {{{0.0f, direction, 0.0f}}};

	f32 best = 1.0f;
	s32 found = 0;

	for (s32 o = 0; o < 5; o++) {
		coord from, to;
		from.x = pos->x + offsets[o][0];
		from.y = pos->y + yoff + lift;
		from.z = pos->z + offsets[o][1];
		to.x = from.x;
		to.y = from.y + distance * direction;
		to.z = from.z;

		coord normal;
		const f32 frac = capsuleMeshRayCast(&from, &to, rooms, selfprop, &normal, NULL);

		if (!(frac < best)) {
			continue;
		}

		capsuleOrientNormalAgainstMove(&normal, &vertical);

		if (!(hitmask & (1u << capsuleClassifyNormal(normal.y)))) {
			continue;
		}

		best = frac;
		found = 1;
		*out_y = from.y + distance * direction * frac;

		if (out_normal) {
			*out_normal = normal;
		}
	}

	return found;
}

f32 capsuleFindMeshVertical(prop *selfprop, const coord *pos, f32 radius, f32 yoff, const RoomNum *rooms,
		f32 distance, f32 direction, u32 hitmask, coord *out_normal)
{
	f32 y;

	if (capsuleMeshVerticalHit(selfprop, pos, radius, yoff, rooms, distance, direction, hitmask, &y, out_normal)) {
		return y;
	}

	return MESH_NOFLOOR;
}

f32 capsuleFindRenderedFloor(prop *selfprop, const coord *pos, f32 radius, f32 ymin_off, const RoomNum *rooms,
		f32 maxdepth, coord *out_normal)
{
	return capsuleFindMeshVertical(selfprop, pos, radius, ymin_off, rooms, maxdepth, -1.0f, CAPSULE_HITMASK_FLOOR,
			out_normal);
}

f32 capsuleFindRenderedCeiling(prop *selfprop, const coord *pos, f32 radius, f32 ymax_off, const RoomNum *rooms,
		f32 maxheight, coord *out_normal)
{
	return capsuleFindMeshVertical(selfprop, pos, radius, ymax_off, rooms, maxheight, 1.0f,
			CAPSULE_HITMASK_CEILING_WALL, out_normal);
}

// [SECTION] Floor and ceiling

/* Whether the capsule is clear with its reference height moved so that
 * pos.y + off equals y. */
static s32 capsuleTestWithEdgeAt(prop *selfprop, const coord *pos, const RoomNum *rooms, f32 radius, f32 ymin_off,
		f32 ymax_off, u32 cdtypes, f32 off, f32 y)
{
	coord at = *pos;
	at.y = y - off;

	RoomNum atrooms[8];
	capsuleFindRoomsForPos(selfprop, pos, rooms, &at, atrooms);
	return cdTestVolume(&at, radius, atrooms, cdtypes, 1, ymax_off, ymin_off);
}

f32 capsuleFindFloorForProp(prop *selfprop, const coord *pos, f32 radius, f32 ymin_off, f32 ymax_off,
		const RoomNum *rooms, u32 cdtypes, prop **out_prop, u16 *out_flags)
{
	if (out_prop) {
		*out_prop = NULL;
	}

	if (out_flags) {
		*out_flags = 0;
	}

	if (!pos) {
		return MESH_NOFLOOR;
	}

	RoomNum roomlist[8];
	capsuleCopyRooms(rooms, roomlist);

	u16 floorflags = 0;
	const f32 g = cdFindGroundInfoAtCyl(pos, radius, roomlist, NULL, NULL, &floorflags, NULL, NULL, NULL);
	const s32 gfound = g != CD_NOFLOOR;

	if (out_flags) {
		*out_flags = floorflags;
	}

	const f32 feet = pos->y + ymin_off;
	s32 pfound = 0;
	f32 p = 0.0f;

	// A prop under the feet: between the ground (blocked) and the feet
	// (clear). Without a ground there is no gap to search.
	if (gfound && feet > g + 2.0f) {
		capsuleSetSelfPerim(selfprop, 0);

		if (!capsuleTestWithEdgeAt(selfprop, pos, roomlist, radius, ymin_off, ymax_off, cdtypes, ymin_off,
					(g + feet) * 0.5f)) {
			f32 blocked = g;
			f32 clear = feet;

			for (s32 i = 0; i < CAPSULE_SEARCH_STEPS; i++) {
				const f32 mid = (blocked + clear) * 0.5f;

				if (capsuleTestWithEdgeAt(selfprop, pos, roomlist, radius, ymin_off, ymax_off, cdtypes, ymin_off,
							mid)) {
					clear = mid;
				} else {
					blocked = mid;
				}
			}

			p = clear;
			pfound = 1;

			if (out_prop) {
				*out_prop = cdGetObstacleProp();
			}
		}

		capsuleSetSelfPerim(selfprop, 1);
	}

	f32 r;
	const s32 rfound = capsuleMeshVerticalHit(selfprop, pos, radius, ymin_off, roomlist, CAPSULE_SEARCH_RANGE, -1.0f,
			CAPSULE_HITMASK_FLOOR, &r, NULL);

	if (rfound && (!pfound || r > p + 1.0f) && (!gfound || r > g + 1.0f) && r <= feet + 20.0f) {
		return r;
	}

	if (pfound && p > g + 1.0f) {
		return p;
	}

	return gfound ? g : MESH_NOFLOOR;
}

f32 capsuleFindCeilingForProp(prop *selfprop, const coord *pos, f32 radius, f32 ymin_off, f32 ymax_off,
		const RoomNum *rooms, u32 cdtypes, prop **out_prop)
{
	if (out_prop) {
		*out_prop = NULL;
	}

	if (!pos) {
		return CAPSULE_NOCEILING;
	}

	RoomNum roomlist[8];
	capsuleCopyRooms(rooms, roomlist);

	f32 c0 = CAPSULE_NOCEILING;
	cdFindCeilingRoomYColourFlagsAtPos(pos, roomlist, &c0, NULL, NULL);

	const f32 head = pos->y + ymax_off;
	const f32 top = head + CAPSULE_SEARCH_RANGE < c0 ? head + CAPSULE_SEARCH_RANGE : c0;
	f32 c = CAPSULE_NOCEILING;

	if (top > head + 5.0f) {
		capsuleSetSelfPerim(selfprop, 0);

		if (!capsuleTestWithEdgeAt(selfprop, pos, roomlist, radius, ymin_off, ymax_off, cdtypes, ymax_off,
					head + 10.0f)) {
			c = head;

			if (out_prop) {
				*out_prop = cdGetObstacleProp();
			}
		} else {
			f32 clear = head;
			f32 blocked = top;
			s32 anyblocked = 0;

			for (s32 i = 0; i < CAPSULE_SEARCH_STEPS; i++) {
				const f32 mid = (clear + blocked) * 0.5f;

				if (capsuleTestWithEdgeAt(selfprop, pos, roomlist, radius, ymin_off, ymax_off, cdtypes, ymax_off,
							mid)) {
					clear = mid;
				} else {
					blocked = mid;
					anyblocked = 1;
				}
			}

			if (blocked < c0 - 1.0f) {
				c = blocked;

				// The obstacle is this search's only when a test was blocked.
				if (out_prop && anyblocked) {
					*out_prop = cdGetObstacleProp();
				}
			}
		}

		capsuleSetSelfPerim(selfprop, 1);
	}

	if (c0 < c) {
		c = c0;
	}

	f32 r;

	if (capsuleMeshVerticalHit(selfprop, pos, radius, ymax_off, roomlist, CAPSULE_SEARCH_RANGE, 1.0f,
				CAPSULE_HITMASK_CEILING_WALL, &r, NULL)
			&& r < c - 1.0f) {
		c = r;
	}

	return c;
}
