/*
 * The stage background's room and portal tables, least form: the collision
 * queries and the mesh world read them, the stage world will build them at
 * stage load. Until then whoever loads a stage (the tests) fills them, room
 * graphics included.
 */
#include "game/bg.h"

#include "lib/vars.h"
#include "standin.h"

room *g_Rooms;
bgroom *g_BgRooms;
bgportal *g_BgPortals;
portalmetric *g_PortalMetrics;
s16 *g_RoomPortals;
s32 g_BgNumPortalCameraCacheItems;
f32 var8007fcb4;

/*
 * Slab test of the half-line start + t * dir, t >= 0, against the box. Only a
 * cheap pre-test before the exact line-against-tile test, so touching counts.
 */
s32 bgTestLineIntersectsBbox(const coord *start, const coord *dir, const coord *min, const coord *max)
{
	f32 tmin = 0.0f;
	f32 tmax = 3.4028235e38f;

	for (s32 i = 0; i < 3; i++) {
		f32 s = start->f[i];
		f32 d = dir->f[i];

		if (d == 0.0f) {
			if (s < min->f[i] || s > max->f[i]) {
				return 0;
			}
			continue;
		}

		f32 t1 = (min->f[i] - s) / d;
		f32 t2 = (max->f[i] - s) / d;

		if (t1 > t2) {
			f32 tmp = t1;
			t1 = t2;
			t2 = tmp;
		}

		if (t1 > tmin) {
			tmin = t1;
		}

		if (t2 < tmax) {
			tmax = t2;
		}

		if (tmin > tmax) {
			return 0;
		}
	}

	return 1;
}

s32 bgRoomContainsCoord(const coord *pos, s32 roomnum)
{
	STANDIN();

	if (!g_Rooms || roomnum < 0 || roomnum >= g_Vars.roomcount) {
		return 0;
	}

	const room *r = &g_Rooms[roomnum];

	return pos->x >= r->bbmin[0] && pos->x <= r->bbmax[0]
		&& pos->y >= r->bbmin[1] && pos->y <= r->bbmax[1]
		&& pos->z >= r->bbmin[2] && pos->z <= r->bbmax[2];
}

void bgLoadRoom(s32 roomnum)
{
	STANDIN();

	if (!g_Rooms || roomnum <= 0 || roomnum >= g_Vars.roomcount) {
		return;
	}

	// The graphics are whatever the stage's loader (for now, the tests) put
	// in gfxdata; loading only marks them.
	if (g_Rooms[roomnum].gfxdata) {
		g_Rooms[roomnum].loaded240 = 1;
	}
}

void bgFindRoomVtxBatches(s32 roomnum)
{
	STANDIN();
}

Vtx *bgFindVerticesForGdl(s32 roomnum, Gfx *gdl)
{
	STANDIN();

	if (!g_Rooms || roomnum <= 0 || roomnum >= g_Vars.roomcount) {
		return NULL;
	}

	const room *r = &g_Rooms[roomnum];
	const uintptr_t at = (uintptr_t)gdl;
	const uintptr_t base = (uintptr_t)r->gfxdata;

	return r->gfxdata && at >= base && at - base < r->gfxdatalen ? r->standinvertices : NULL;
}
