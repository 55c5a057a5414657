/*
 * Portal geometry and the room tracer.
 *
 * A portal is a convex polygon joining two rooms; its metric gives the plane
 * normal and the range [min, max] of normal . p over its vertices. roomnum1
 * lies on the low side (normal . p < min), roomnum2 on the other.
 *
 * portal00018148 finds the rooms a straight line passes: starting from the
 * rooms of its start point it crosses, front by front, every portal whose
 * polygon the segment passes in the direction leading out of the room being
 * looked at. The crossing cache holds per portal the stamp of the trace that
 * computed it and that trace's result; crossing a portal sets the result to
 * 0, so each portal is crossed at most once per trace and the trace ends.
 * Stamps run 0 to 254; when the stamp would reach 255 every entry is made
 * stale (255) and the stamp restarts at 0. The cache grows with the stage's
 * portal count (never below 456 entries).
 *
 * Room lists are -1-terminated; fronts and the touched list hold at most 15
 * rooms.
 */
#include "lib/portal.h"

#include <string.h>

#include "game/bg.h"
#include "lib/vars.h"
#include "system.h"

u8 var8005ef20 = 254;

static u8 s_CacheBase[PORTAL_CACHE_MIN][2];
static u8 (*var8009a4e0)[2] = s_CacheBase;
static s32 s_CacheCapacity = PORTAL_CACHE_MIN;

/* Grows the crossing cache to the stage's portal count; new entries start
 * stale. On failure the cache keeps its size and the portals beyond it are
 * never crossed. */
static void portalCacheEnsure(s32 numportals)
{
	if (numportals <= s_CacheCapacity) {
		return;
	}

	u8 (*cache)[2] = (u8 (*)[2])sysMemAlloc((u32)numportals * 2);

	if (!cache) {
		static s32 s_warned;

		if (!s_warned) {
			s_warned = 1;
			sysLogPrintf(LOG_ERROR, "PORTAL: no memory for a crossing cache of %d portals", numportals);
		}
		return;
	}

	memcpy(cache, var8009a4e0, (size_t)s_CacheCapacity * 2);
	memset(cache + s_CacheCapacity, PORTAL_STAMP_STALE, (size_t)(numportals - s_CacheCapacity) * 2);

	if (var8009a4e0 != s_CacheBase) {
		sysMemFree(var8009a4e0);
	}

	var8009a4e0 = cache;
	s_CacheCapacity = numportals;
}

const u8 *portalGetCacheEntry(s32 portalnum)
{
	if (portalnum < 0 || portalnum >= s_CacheCapacity) {
		return NULL;
	}

	return var8009a4e0[portalnum];
}

static const u8 *portalGetVertices(s32 portalnum, s32 *count)
{
	const u8 *block = (const u8 *)g_BgPortals + g_BgPortals[portalnum].verticesoffset;
	*count = block[0];
	return block + 4;
}

static void portalReadVertex(const u8 *vertices, s32 i, coord *out)
{
	memcpy(out->f, vertices + 12 * i, 12);
}

void portalGetAvgVertexPos(s32 portalnum, coord *avg)
{
	s32 count;
	const u8 *vertices = portalGetVertices(portalnum, &count);

	avg->x = avg->y = avg->z = 0.0f;

	if (count == 0) {
		return;
	}

	for (s32 i = 0; i < count; i++) {
		coord v;
		portalReadVertex(vertices, i, &v);
		avg->x += v.x;
		avg->y += v.y;
		avg->z += v.z;
	}

	f32 mult = 1.0f / count;
	avg->x *= mult;
	avg->y *= mult;
	avg->z *= mult;
}

void portal00017dc4(RoomNum *rooms, RoomNum roomnum)
{
	s32 i;

	for (i = 0; rooms[i] != -1; i++) {
		if (rooms[i] == roomnum) {
			return;
		}
	}

	if (i < 15) {
		rooms[i] = roomnum;
		rooms[i + 1] = -1;
	}
}

s32 portalCalculateIntersection(s32 portalnum, const coord *pos1, const coord *pos2)
{
	const portalmetric *metric = &g_PortalMetrics[portalnum];
	const coord *n = &metric->normal;
	f32 d1 = n->x * pos1->x + n->y * pos1->y + n->z * pos1->z;
	f32 d2 = n->x * pos2->x + n->y * pos2->y + n->z * pos2->z;

	var8007fcb4 = (d1 + d2) * 0.5f;

	if (d1 >= metric->min) {
		if (d1 > metric->max && d2 > metric->max) {
			return 0;
		}
	} else if (d2 < metric->min) {
		return 0;
	}

	coord dir = {{{pos2->x - pos1->x, pos2->y - pos1->y, pos2->z - pos1->z}}};
	s32 count;
	const u8 *vertices = portalGetVertices(portalnum, &count);
	s32 firstside = 0;
	coord cur = {};
	coord next = {};

	if (count > 0) {
		portalReadVertex(vertices, 0, &cur);
	}

	for (s32 i = 0; i < count; i++) {
		portalReadVertex(vertices, i + 1 < count ? i + 1 : 0, &next);

		f32 ex = next.x - cur.x;
		f32 ey = next.y - cur.y;
		f32 ez = next.z - cur.z;
		f32 nx = ey * dir.z - ez * dir.y;
		f32 ny = ez * dir.x - ex * dir.z;
		f32 nz = ex * dir.y - ey * dir.x;

		if (nx == 0.0f && ny == 0.0f && nz == 0.0f) {
			return 0;
		}

		f32 edgeside = cur.x * nx + cur.y * ny + cur.z * nz;
		f32 posside = pos1->x * nx + pos1->y * ny + pos1->z * nz;
		s32 side = edgeside > posside ? 1 : 2;

		if (firstside == 0) {
			firstside = side;
		} else if (side != firstside) {
			return 0;
		}

		cur = next;
	}

	return d1 < metric->min ? 1 : 2;
}

void portal00018148(const coord *pos1, const coord *pos2, const RoomNum *rooms1, RoomNum *rooms2,
		RoomNum *rooms3, s32 max)
{
	RoomNum front[16];
	RoomNum nextfront[16];
	RoomNum touched[16];
	s32 i;

	for (i = 0; i < 7 && rooms1[i] != -1; i++) {
		front[i] = rooms1[i];
		touched[i] = rooms1[i];
	}

	front[i] = -1;
	touched[i] = -1;

	portalCacheEnsure(g_BgNumPortalCameraCacheItems);

	s32 numportals = g_BgNumPortalCameraCacheItems < s_CacheCapacity ? g_BgNumPortalCameraCacheItems : s_CacheCapacity;

	var8005ef20++;

	if (var8005ef20 >= PORTAL_STAMP_STALE) {
		// The whole cache, not only this stage's portals: entries beyond
		// them may carry stamps of an earlier stage with more portals.
		for (s32 p = 0; p < s_CacheCapacity; p++) {
			var8009a4e0[p][0] = PORTAL_STAMP_STALE;
		}

		var8005ef20 = 0;
	}

	u8 stamp = var8005ef20;

	while (true) {
		nextfront[0] = -1;

		for (i = 0; i < 16 && front[i] != -1; i++) {
			RoomNum roomnum = front[i];

			if (!g_Rooms || roomnum < 0 || roomnum >= g_Vars.roomcount) {
				continue;
			}

			const room *r = &g_Rooms[roomnum];

			for (s32 j = 0; j < r->numportals; j++) {
				s32 portalnum = g_RoomPortals[r->roomportallistoffset + j];

				if (portalnum < 0 || portalnum >= numportals) {
					continue;
				}

				u8 *entry = var8009a4e0[portalnum];

				if (entry[0] != stamp) {
					entry[0] = stamp;
					entry[1] = (u8)portalCalculateIntersection(portalnum, pos1, pos2);
				}

				const bgportal *portal = &g_BgPortals[portalnum];

				if (entry[1] == 1 && roomnum == portal->roomnum1) {
					portal00017dc4(nextfront, portal->roomnum2);
					portal00017dc4(touched, portal->roomnum2);
					entry[1] = 0;
				}

				if (entry[1] == 2 && roomnum == portal->roomnum2) {
					portal00017dc4(nextfront, portal->roomnum1);
					portal00017dc4(touched, portal->roomnum1);
					entry[1] = 0;
				}
			}
		}

		if (nextfront[0] == -1) {
			break;
		}

		for (i = 0; i < 16 && nextfront[i] != -1; i++) {
			front[i] = nextfront[i];
		}

		front[i < 16 ? i : 15] = -1;
	}

	for (i = 0; i < 7 && front[i] != -1; i++) {
		rooms2[i] = front[i];
	}

	rooms2[i] = -1;

	if (rooms3) {
		for (i = 0; i < max && touched[i] != -1; i++) {
			rooms3[i] = touched[i];
		}

		rooms3[i] = -1;
	}
}
