/*
 * The spawn-point generator and the editor's AI utilities. The generator
 * picks spread-out points on the current stage's waypoints (at least 500
 * units apart in the horizontal plane) and turns each to face away from the
 * walls found by four short cylinder probes. Its random numbers come from
 * the editor's own generator (forgeRand), drawn in a fixed order, so the
 * game's main generator sees no extra draws.
 */
#include <math.h>
#include <string.h>

#include "forge_internal.h"
#include "game/pad.h"
#include "lib/collision.h"
#include "lib/libsvc.h"
#include "system.h"

#define NAVSPAWN_MAX 24
#define NAVSPAWN_ATTEMPTS 100

extern "C" {

// [SECTION] spawn points

static f32 s_facing(const coord *pos, s32 room)
{
	static const s32 dirs[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
	RoomNum rooms[2] = {(RoomNum)room, -1};
	s32 sumx = 0, sumz = 0, blocked = 0;
	for (const auto &d : dirs) {
		coord to = {pos->x + 200.0f * (f32)d[0], pos->y, pos->z + 200.0f * (f32)d[1]};
		if (cdExamCylMove01(pos, &to, 30.0f, rooms, CDTYPE_BG, 0, 0.0f, 0.0f) == 0) {
			sumx += d[0];
			sumz += d[1];
			blocked++;
		}
	}
	if (blocked > 0) {
		return atan2f((f32)-sumx, (f32)-sumz);
	}
	return (f32)forgeRand() / 32767.0f * 6.282185f;
}

s32 navspawnGeneratePoints(s32 max_count, coord *out_pos, f32 *out_yaw)
{
	const waypoint *wps = g_StageSetup.waypoints;
	if (!wps || max_count <= 0 || !out_pos || !out_yaw) {
		return 0;
	}
	s32 nwp = 0;
	while (wps[nwp].padnum >= 0) {
		nwp++;
	}
	if (nwp == 0) {
		return 0;
	}
	s32 n = max_count < NAVSPAWN_MAX ? max_count : NAVSPAWN_MAX;
	s32 rooms[NAVSPAWN_MAX];
	for (s32 k = 0; k < n; k++) {
		s32 placed = 0;
		for (s32 attempt = 0; attempt < NAVSPAWN_ATTEMPTS && !placed; attempt++) {
			pad p;
			padUnpack(wps[forgeRand() % nwp].padnum, 0xC2, &p);
			if (p.room < 0) {
				continue;
			}
			s32 near = 0;
			for (s32 j = 0; j < k; j++) {
				f32 dx = p.pos.x - out_pos[j].x, dz = p.pos.z - out_pos[j].z;
				if (dx * dx + dz * dz < 250000.0f) {
					near = 1;
					break;
				}
			}
			if (near) {
				continue;
			}
			out_pos[k] = p.pos;
			rooms[k] = p.room;
			placed = 1;
		}
		if (!placed) {
			if (k > 0) {
				return k;
			}
			pad p;
			padUnpack(wps[forgeRand() % nwp].padnum, 0x42, &p);
			if (p.room < 0) {
				return 0;
			}
			out_pos[0] = p.pos;
			out_yaw[0] = (f32)forgeRand() / 32767.0f * 6.282185f;
			return 1;
		}
		out_yaw[k] = s_facing(&out_pos[k], rooms[k]);
	}
	return n;
}

// [SECTION] AI utilities

s32 forgeAiCount(void)
{
	s32 n = 0;
	for (s32 i = 0; i < FORGE_MAX_OBJECTS; i++) {
		const forge_object *o = forgeObjectGet(i);
		n += (o->in_use && o->category == FORGE_CAT_AI) ? 1 : 0;
	}
	return n;
}

s32 forgeAiPatrolPointCount(void)
{
	s32 n = 0;
	for (s32 i = 0; i < FORGE_MAX_OBJECTS; i++) {
		const forge_object *o = forgeObjectGet(i);
		n += (o->in_use && o->category == FORGE_CAT_SPAWN_POINT && strcmp(o->catalog_id, "base:spawn_bot_patrol") == 0)
			? 1
			: 0;
	}
	return n;
}

s32 forgeAiWalkPatrolChain(u32 head_uid, u32 *out_uids, s32 max_out)
{
	if (head_uid == 0 || max_out <= 0 || !out_uids || !forgeObjectFindByUid(head_uid)) {
		return 0;
	}
	out_uids[0] = head_uid;
	return 1;
}

s32 forgeAiGenerateNavmesh(void)
{
	sysLogPrintf(LOG_NOTE, "GRID.AI: navmesh pass -- %d AI, %d patrol points (base-stage reuse)", forgeAiCount(),
		forgeAiPatrolPointCount());
	return 1;
}

s32 forgeAiWriteNavmesh(const char *mod_dir)
{
	(void)mod_dir;
	return 0;
}

} // extern "C"
