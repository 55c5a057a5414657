/*
 * Room residency and portal visibility. Every frame and player the
 * background walks from the camera's room through the portals, narrowing a
 * screen box at each, and gives every room it sees a draw slot with the box
 * it is seen through and its distance in portal steps; rooms beyond the
 * visible ones go on standby, rooms beyond closed doors become load
 * candidates. Residency counters age while a room is out of view and the
 * room is released after 120 frames; a per-frame budget limits how many
 * rooms become resident.
 *
 * Portal room numbers were checked when the table was adopted; the camera
 * room is not, so a camera room outside 1 to roomcount - 1 makes the frame
 * test every room against the view, as a stage without portals does.
 *
 * Index:
 *   [SECTION] residency
 *   [SECTION] boxes and projection
 *   [SECTION] traversal
 *   [SECTION] standby and candidates
 *   [SECTION] queries
 */
#include <math.h>
#include <string.h>

#include "game/bg.h"
#include "game/bgsvc.h"
#include "game/portal.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "game/stagetable.h"
#include "lib/mema.h"
#include "lib/vars.h"
#include "lib/vi.h"

// bgTickRooms caps the age at this value and releases a room when its age equals
// g_BgUnloadDelay240_2. Keep the two equal: with a larger second value the capped age would never
// match and no room would be released.
u16 g_BgUnloadDelay240 = 120;
u16 g_BgUnloadDelay240_2 = 120;
// Ticks of generous loading left in tick mode 1. While it counts down from 8 the room budget is
// 200 per tick, then 4; leaving the mode rearms it.
s16 var8007fc0c = 8;
// Rooms that may still become resident this tick. bgTick refills it and bgSetRoomOnscreen takes
// from it, even below zero once it is spent.
s16 var8007fc10 = 200;
s32 g_BgLoadCandidateTimer240;
s32 g_BgNumRoomLoadCandidates;
s32 g_CamRoom;
// Starts one step before the wrap, so the first bgTickCounter call clears the portal cache and
// sets the count to 1.
u16 g_BgFrameCount = 0xfffe;
drawslot g_BgDrawSlots[BG_NUM_DRAWSLOTS];
drawslot *g_BgSpecialDrawSlot = &g_BgDrawSlots[BG_SPECIAL_DRAWSLOT];
s32 g_BgNumDrawSlots;
// Keeps counting after the slots run out, while g_BgNumDrawSlots stops at 59 in bgSetRoomOnscreen.
s32 g_BgNumAttemptedDrawSlots;
s32 g_BgMostAttemptedDrawSlots;
s16 g_BgMinDrawOrder = 0x7fff;
s16 g_BgMaxDrawOrder;
bgsnake g_BgSnake;
RoomNum g_BgForceOnscreenRooms[350];
s32 g_BgNumForceOnscreenRooms;

/* The camera's culling planes (behind, left, right, top, bottom): unit normal and distance. */
typedef struct bgplane {
	// A point lies outside when its dot product with the normal is greater than dist, so the
	// normals point out of the view.
	coord normal;
	f32 dist;
} bgplane;

static player *bgCurrentPlayer(void)
{
	return g_Vars.currentplayer;
}

static s32 bgRoomInTable(s32 roomnum)
{
	return g_Rooms && roomnum >= 0 && roomnum < g_Vars.roomcount;
}

// [SECTION] residency

void bgUnloadRoom(s32 roomnum)
{
	if (bgRoomInTable(roomnum)) {
		g_Rooms[roomnum].loaded240 = 0;
	}
}

void bgUnloadAllRooms(void)
{
	for (s32 i = 1; g_Rooms && i < g_Vars.roomcount; i++) {
		if (g_Rooms[i].loaded240) {
			bgUnloadRoom(i);
		}
	}
}

// Returns the age counter itself rather than a plain flag: 0 when not resident or outside the
// table, otherwise a nonzero age.
s32 bgRoomIsLoaded(s32 room)
{
	return bgRoomInTable(room) ? g_Rooms[room].loaded240 : 0;
}

void bgGarbageCollectRooms(s32 bytesneeded, s32 desparate)
{
	// Rooms hold no memory.
	(void)bytesneeded;
	(void)desparate;
}

// Ages resident rooms, then releases expired ones. An unseen room goes 1, 2, 3 and so on, so an
// age of 1 reaches 120 on the 119th tick. bgTick calls this before bgTickPortals, so the on-screen
// flags read here come from an earlier visibility pass.
void bgTickRooms(void)
{
	for (s32 i = 1; g_Rooms && i < g_Vars.roomcount; i++) {
		room *r = &g_Rooms[i];

		if (r->loaded240) {
			r->loaded240++;

			if (r->loaded240 >= (s32)g_BgUnloadDelay240) {
				r->loaded240 = (s16)g_BgUnloadDelay240;
			}

			// Must follow the increment: a visible room ends the tick at exactly 1, whatever its
			// age was, even at the cap.
			if (r->flags & ROOMFLAG_ONSCREEN) {
				r->loaded240 = 1;
			}
		}
	}

	// At most two rooms go per call, each followed by a defragmentation. Others that have expired
	// stay at the cap and are picked up by a later call unless they come into view first.
	s32 released = 0;

	for (s32 i = 1; g_Rooms && i < g_Vars.roomcount && released < 2; i++) {
		if (g_Rooms[i].loaded240 == (s32)g_BgUnloadDelay240_2) {
			bgUnloadRoom(i);
			memaDefrag();
			released++;
		}
	}
}

void bgTick(void)
{
	g_BgNumForceOnscreenRooms = 0;
	// The count must advance before bgTickPortals, because slots, portal sides and portal boxes
	// count as current only when their stamp equals it.
	bgTickCounter();

	// Ages advance with the first player only, so several players do not make rooms expire faster.
	if (g_Vars.currentplayerindex == 0) {
		bgTickRooms();
	}

	if (g_Vars.tickmode == 1) {
		if (var8007fc0c > 0) {
			var8007fc0c--;
			var8007fc10 = 200;
		} else {
			var8007fc10 = 4;
		}
	} else {
		var8007fc0c = 8;
		var8007fc10 = 200;
	}

	player *p = bgCurrentPlayer();

	if (p && p->visionmode == 1) {
		var8007fc10 = 100;
	}

	g_CamRoom = p ? p->cam_room : 0;
	bgTickPortals();
}

/* The camera's culling planes in camera space (behind, left, right, top, bottom), through the
 * camera, with 45-degree sides until the camera's own planes exist. */
static const bgplane s_CamPlanes[5] = {
	{{{0.0f, 0.0f, 1.0f}}, 0.0f},
	{{{-0.70710677f, 0.0f, 0.70710677f}}, 0.0f},
	{{{0.70710677f, 0.0f, 0.70710677f}}, 0.0f},
	{{{0.0f, 0.70710677f, 0.70710677f}}, 0.0f},
	{{{0.0f, -0.70710677f, 0.70710677f}}, 0.0f},
};

// Loads at most one candidate marked by bgChooseRoomsToLoad, the one with the lowest weighted
// distance, then waits 64 timer units. With lvupdate240 at 4, the timer runs out on the 16th
// following call.
void bgLoadCandidateStep(void)
{
	if (g_Vars.currentplayerindex == 0) {
		g_BgLoadCandidateTimer240 -= g_Vars.lvupdate240;

		if (g_BgLoadCandidateTimer240 < 0) {
			g_BgLoadCandidateTimer240 = 0;
		}
	}

	// A budget of exactly 4 means the small budget is in force and no visible room has drawn on it
	// this tick, so candidates do not compete with rooms already in view.
	if (g_BgLoadCandidateTimer240 != 0 || var8007fc10 != 4 || g_Vars.tickmode != 1 || g_BgNumRoomLoadCandidates <= 0
			|| !g_Rooms) {
		return;
	}

	const player *p = bgCurrentPlayer();
	coord pos = {{0, 0, 0}};

	if (p && p->prop) {
		pos = p->prop->pos;
	}

	// Cost multipliers in the order of s_CamPlanes. They apply to squared distance and accumulate:
	// a room behind and to the left costs 3 * 1.5 = 4.5 times as much.
	static const f32 factors[5] = {3.0f, 1.5f, 1.5f, 2.0f, 2.0f};
	s32 best = -1;
	f32 bestcost = 0.0f;

	for (s32 i = 1; i < g_Vars.roomcount; i++) {
		const room *r = &g_Rooms[i];

		if (r->loaded240 || !(r->flags & ROOMFLAG_LOADCANDIDATE)) {
			continue;
		}

		const f32 dx = pos.x - r->centre.x, dy = pos.y - r->centre.y, dz = pos.z - r->centre.z;
		f32 cost = dx * dx + dy * dy + dz * dz;

		coord c;
		bgCameraTransform(&r->centre, &c);

		for (s32 k = 0; k < 5; k++) {
			const bgplane *pl = &s_CamPlanes[k];
			const f32 d = pl->normal.x * c.x + pl->normal.y * c.y + pl->normal.z * c.z;

			// True only when the room's whole bounding sphere is outside the plane. For the first
			// plane d is the camera-space z, so a centre at z 50 with radius 30 counts as behind,
			// and one with radius 60 does not.
			if (d > pl->dist + r->radius) {
				cost *= factors[k];
			}
		}

		// The strict comparison keeps the lower room number when costs are equal.
		if (best < 0 || cost < bestcost) {
			best = i;
			bestcost = cost;
		}
	}

	if (best > 0) {
		bgLoadRoom(best);
		g_BgLoadCandidateTimer240 = 64;
	}
}

// [SECTION] boxes and projection

void bgTickCounter(void)
{
	g_BgFrameCount++;

	// 0xffff is skipped and so is 0, which leaves 0 free as the stamp for a cache entry that is
	// out of date.
	if (g_BgFrameCount == 0xffff) {
		g_BgFrameCount = 1;
		bgClearPortalCameraCache();
	}
}

void bgClearPortalCameraCache(void)
{
	for (s32 i = 0; g_PortalCameraCache && i < g_BgNumPortalCameraCacheItems; i++) {
		g_PortalCameraCache[i].bboxisvalid = -1;
		g_PortalCameraCache[i].updatedframe1 = 0;
		g_PortalCameraCache[i].updatedframe2 = 0;
	}
}

static f32 bgClampf(f32 v, f32 lo, f32 hi)
{
	return v < lo ? lo : v > hi ? hi : v;
}

// Clips the player's viewport to the screen. With a 320 wide screen, a left edge of 300 and a view
// width of 100, the right edge becomes 320 instead of 400.
void bgCalculateScreenProperties(void)
{
	player *p = bgCurrentPlayer();

	if (!p) {
		return;
	}

	const f32 w = viGetWidth();
	const f32 h = viGetHeight();
	const f32 left = viGetViewLeft();
	const f32 top = viGetViewTop();
	p->screenxminf = bgClampf(left, 0.0f, w);
	p->screenyminf = bgClampf(top, 0.0f, h);
	p->screenxmaxf = bgClampf(left + viGetViewWidth(), 0.0f, w);
	p->screenymaxf = bgClampf(top + viGetViewHeight(), 0.0f, h);
}

static void bgViewBox(screenbox *box)
{
	const player *p = bgCurrentPlayer();
	box->xmin = p ? (s16)p->screenxminf : 0;
	box->ymin = p ? (s16)p->screenyminf : 0;
	box->xmax = p ? (s16)p->screenxmaxf : 0;
	box->ymax = p ? (s16)p->screenymaxf : 0;
}

void bgCopyBox(screenbox *dst, const screenbox *src)
{
	*dst = *src;
}

// Grows a in place to the smallest box holding both, so a gap between them is covered too.
screenbox *bgExpandBox(screenbox *a, const screenbox *b)
{
	a->xmin = a->xmin < b->xmin ? a->xmin : b->xmin;
	a->ymin = a->ymin < b->ymin ? a->ymin : b->ymin;
	a->xmax = a->xmax > b->xmax ? a->xmax : b->xmax;
	a->ymax = a->ymax > b->ymax ? a->ymax : b->ymax;
	return a;
}

// Shrinks a in place and returns 0 when nothing with an area is left; boxes that merely touch
// count as empty. For x ranges 10..20 and 30..40, xmin becomes 30 and xmax 20, then xmin is pulled
// back to 20.
s32 bgGetBoxIntersection(screenbox *a, const screenbox *b)
{
	a->xmin = a->xmin > b->xmin ? a->xmin : b->xmin;
	a->ymin = a->ymin > b->ymin ? a->ymin : b->ymin;
	a->xmax = a->xmax < b->xmax ? a->xmax : b->xmax;
	a->ymax = a->ymax < b->ymax ? a->ymax : b->ymax;

	if (a->xmin < a->xmax && a->ymin < a->ymax) {
		return 1;
	}

	if (a->xmin >= a->xmax) {
		a->xmin = a->xmax;
	} else {
		a->ymin = a->ymax;
	}

	return 0;
}

// Puts the screen position in x and y but leaves the camera-space depth in z, negative ahead of
// the camera. Returns 0 for points behind it, whose x and y are still written but mirrored.
s32 bg3dPosTo2dPos(const coord *cornerpos, coord *screenpos)
{
	coord cam;
	bgCameraTransform(cornerpos, &cam);
	f32 xy[2];
	cam0f0b4d68(&cam, xy);
	screenpos->x = xy[0];
	screenpos->y = xy[1];
	screenpos->z = cam.z;
	return cam.z <= 0.0f;
}

static s16 bgBoxEdge(f32 v)
{
	// Clamped before the cast because a float outside the s16 range has no defined conversion:
	// 50000 becomes 32000.
	v = bgClampf(v, -32000.0f, 32000.0f);
	return (s16)v; // truncates toward zero
}

// Fills the box around the portal's projected outline and returns how many points were in front of
// the camera; 0 means it cannot be seen through. The portal number is not checked here.
s32 bgGetPortalScreenBbox(s32 portalnum, screenbox *box)
{
	portalcamcacheitem *c = &g_PortalCameraCache[portalnum];

	// The count advances with every bgTick, so a cached box is not reused by a later tick with
	// another camera.
	if (c->updatedframe2 == g_BgFrameCount) {
		box->xmin = c->xmin;
		box->ymin = c->ymin;
		box->xmax = c->xmax;
		box->ymax = c->ymax;
		return c->bboxisvalid;
	}

	portalthing2 things[PORTAL_CONVERT_MAX_THINGS];
	s32 first = 0;
	const s32 n = portalConvertCoordinates(portalnum, &first, things);

	f32 xmin = 3.4028235e38f, ymin = 3.4028235e38f, xmax = -3.4028235e38f, ymax = -3.4028235e38f;
	s32 count = 0;

	for (s32 i = first; i < first + n; i++) {
		// Points behind the camera would project mirrored and spoil the box, so they are left out.
		if (things[i].coord.z <= 0.0f) {
			f32 xy[2];
			cam0f0b4d68(&things[i].coord, xy);
			xmin = fminf(xmin, xy[0]);
			xmax = fmaxf(xmax, xy[0]);
			ymin = fminf(ymin, xy[1]);
			ymax = fmaxf(ymax, xy[1]);
			count++;
		}
	}

	screenbox out = {0, 0, 0, 0};

	if (count > 0) {
		// fminf and fmaxf ignore NaN, so the limits stay crossed if no projection gave a number on
		// an axis. The whole view is then used, which hides nothing.
		if (xmin > xmax || ymin > ymax) {
			bgViewBox(&out);
		} else {
			// Half a pixel of padding before truncation: an x range of 10.2 to 20.7 becomes 9 to
			// 21.
			out.xmin = bgBoxEdge(xmin - 0.5f);
			out.ymin = bgBoxEdge(ymin - 0.5f);
			out.xmax = bgBoxEdge(xmax + 0.5f);
			out.ymax = bgBoxEdge(ymax + 0.5f);
		}
	}

	c->xmin = out.xmin;
	c->ymin = out.ymin;
	c->xmax = out.xmax;
	c->ymax = out.ymax;
	c->bboxisvalid = (s16)count;
	c->updatedframe2 = g_BgFrameCount;
	*box = out;
	return count;
}

// Rejects a room only when all eight corners fail the same test, so a large room that surrounds
// the view is kept. Some rooms just outside may pass as well.
s32 bgRoomIntersectsScreenBox(s32 roomnum, const screenbox *screen)
{
	const room *r = &g_Rooms[roomnum];
	s32 behind = 0, far = 0, left = 0, right = 0, low = 0, high = 0;

	for (s32 i = 0; i < 8; i++) {
		// The bits of i choose minimum or maximum per axis: i = 5 gives maximum x, minimum y,
		// maximum z.
		const coord corner = {{(i & 1) ? r->bbmax[0] : r->bbmin[0], (i & 2) ? r->bbmax[1] : r->bbmin[1],
				(i & 4) ? r->bbmax[2] : r->bbmin[2]}};
		coord s;

		if (bg3dPosTo2dPos(&corner, &s)) {
			if (-s.z >= g_BgSnake.zfar) {
				far++;
			}

			if (s.x < screen->xmin) {
				left++;
			} else if (s.x > screen->xmax) {
				right++;
			}

			if (s.y < screen->ymin) {
				low++;
			} else if (s.y > screen->ymax) {
				high++;
			}
		} else {
			// Behind the camera the projection is mirrored.
			behind++;
			// These tests are independent, unlike the ones above: with a screen from 0 to 320, a
			// mirrored x of 100 counts for both left and right, so such a corner cannot prevent a
			// rejection by either side.
			left += s.x > screen->xmin;
			right += s.x < screen->xmax;
			low += s.y > screen->ymin;
			high += s.y < screen->ymax;
		}
	}

	return !(behind == 8 || far == 8 || left == 8 || right == 8 || low == 8 || high == 8);
}

// [SECTION] traversal

void bgUnpausePropsInRoom(u32 roomnum, s32 tintedglassonly)
{
	const RoomNum rooms[2] = {(RoomNum)roomnum, -1};
	s16 propnums[256];

	roomGetProps(rooms, propnums, 256);

	// The loop ends at the negative number that closes the list.
	for (s32 i = 0; propnums[i] >= 0; i++) {
		prop *p = &g_Vars.props[propnums[i]];

		if (p->active) {
			continue;
		}

		if (tintedglassonly && !(p->type == PROPTYPE_OBJ && p->obj && p->obj->type == OBJTYPE_TINTEDGLASS)) {
			continue;
		}

		propUnpause(p);
	}
}

// The first sighting in a tick claims a slot, wakes the room's props and may make the room
// resident. Later sightings widen the slot's box and raise its draw order: seen at 2 and again at
// 3, the room is drawn at 3.
void bgSetRoomOnscreen(s32 roomnum, s32 draworder, const screenbox *box)
{
	room *r = &g_Rooms[roomnum];
	drawslotpointer *ptr = &g_BgDrawSlotsByRoom[roomnum];
	r->flags |= ROOMFLAG_ONSCREEN;

	if (ptr->updatedframe == g_BgFrameCount) {
		drawslot *slot = &g_BgDrawSlots[ptr->slotnum];

		if (draworder > slot->draworder) {
			slot->draworder = (u8)draworder;

			if (draworder > g_BgMaxDrawOrder) {
				g_BgMaxDrawOrder = (s16)draworder;
			}
		}

		bgExpandBox(&slot->box, box);
		return;
	}

	// The first 59 rooms get slots 0 to 58. Further ones overwrite each other in slot 59, which
	// lies past g_BgNumDrawSlots and is therefore not drawn.
	const s32 index = g_BgNumDrawSlots < 59 ? g_BgNumDrawSlots : 59;
	drawslot *slot = &g_BgDrawSlots[index];
	slot->roomnum = (RoomNum)roomnum;
	slot->draworder = (u8)draworder;
	slot->box = *box;

	if (draworder < g_BgMinDrawOrder) {
		g_BgMinDrawOrder = (s16)draworder;
	}

	if (draworder > g_BgMaxDrawOrder) {
		g_BgMaxDrawOrder = (s16)draworder;
	}

	ptr->updatedframe = g_BgFrameCount;
	ptr->slotnum = (s16)index;
	g_BgNumAttemptedDrawSlots++;

	if (g_BgNumAttemptedDrawSlots <= 59) {
		g_BgNumDrawSlots = g_BgNumAttemptedDrawSlots;
	}

	bgUnpausePropsInRoom((u32)roomnum, 0);

	// With a budget of 4, four missing rooms load and the fifth takes the budget to -1. Any change
	// from 4 also holds back bgLoadCandidateStep.
	if (!r->loaded240) {
		if (var8007fc10 > 0) {
			var8007fc10--;
			bgLoadRoom(roomnum);
		} else {
			var8007fc10--;
		}
	}
}

// Queues a room to be looked through, or widens an entry already waiting for it. The queue is a
// ring from tailindex up to, but not including, headindex.
void bgAddToSnake(RoomNum fromroomnum, RoomNum roomnum, s16 depth, const screenbox *box)
{
	room *r = &g_Rooms[roomnum];

	// The start room enters at depth 1 and is not counted. The counter stops at 255 so that it
	// cannot wrap to 0 and get past the limit.
	if (depth > 1) {
		if (r->portalrecursioncount != 255) {
			r->portalrecursioncount++;
		}

		if (r->portalrecursioncount > g_Vars.roomportalrecursionlimit) {
			return;
		}
	}

	// Merging saves walking the room twice. The waiting entry keeps its own depth and needs a free
	// place among its five origins; without one the search goes on and a new entry is made.
	if (r->snakecount > 0 && r->unk07) {
		for (s32 i = g_BgSnake.tailindex; i != g_BgSnake.headindex; i = (i + 1) % BG_SNAKE_SIZE) {
			bgsnakeitem *item = &g_BgSnake.items[i];

			if (item->roomnum != roomnum) {
				continue;
			}

			for (s32 k = 0; k < 5; k++) {
				if (item->fromroomnums[k] == -1) {
					item->fromroomnums[k] = fromroomnum;
					bgExpandBox(&item->box, box);
					return;
				}
			}
		}
	}

	bgsnakeitem *item = &g_BgSnake.items[g_BgSnake.headindex];
	item->roomnum = roomnum;
	item->fromroomnums[0] = fromroomnum;

	for (s32 k = 1; k < 5; k++) {
		item->fromroomnums[k] = -1;
	}

	item->depth = (u8)depth;
	item->roomportallistoffset = r->roomportallistoffset;
	item->numportals = (u8)r->numportals;
	item->box = *box;
	r->snakecount++;
	g_BgSnake.headindex = (s16)((g_BgSnake.headindex + 1) % BG_SNAKE_SIZE);

	// Equal indexes mean an empty ring to bgTryConsumeSnake, so one place must stay free. The head
	// and the room's count are both taken back here.
	if (g_BgSnake.headindex == g_BgSnake.tailindex) {
		// The ring is full: the new entry is discarded.
		g_BgSnake.headindex = (s16)((g_BgSnake.headindex + BG_SNAKE_SIZE - 1) % BG_SNAKE_SIZE);
		r->snakecount--;
	}
}

/* The camera's side of the portal, computed once per frame. */
static s32 bgPortalSide(s32 portalnum)
{
	portalcamcacheitem *c = &g_PortalCameraCache[portalnum];

	if (c->updatedframe1 != g_BgFrameCount) {
		const player *p = bgCurrentPlayer();
		const portalmetric *m = &g_PortalMetrics[portalnum];
		const f32 d = p ? m->normal.x * p->cam_pos.x + m->normal.y * p->cam_pos.y + m->normal.z * p->cam_pos.z : 0.0f;
		// 1 is below the portal's range along its normal, 0 above it and 2 inside it. For a range
		// of 10 to 12, a camera at 11 gives 2, which neither direction in bgConsumeSnakeItem
		// skips.
		c->side = d < m->min ? 1 : d > m->max ? 0 : 2;
		c->updatedframe1 = g_BgFrameCount;
	}

	return c->side;
}

// The target is drawn at the entry's depth but queued one deeper. From the camera room at order 0,
// its neighbours get order 1 and the rooms beyond them order 2.
static void bgFlushVisit(const bgsnakeitem *item, s32 target, const screenbox *box)
{
	bgSetRoomOnscreen(target, item->depth, box);
	bgAddToSnake(item->roomnum, (RoomNum)target, (s16)(item->depth + 1), box);
}

// Looks out of one queued room through its portals. Neighbouring list entries that lead to the
// same room are merged into one visit, so a portal list leading to A, A, B gives one visit to A
// and one to B.
void bgConsumeSnakeItem(bgsnakeitem *entry)
{
	const bgsnakeitem item = *entry; // the ring may overwrite the slot while it is processed
	room *r = &g_Rooms[item.roomnum];

	if (r->snakecount > 0) {
		r->snakecount--;
	}

	g_BgSnake.count++;

	s32 target = -1;
	screenbox merged = {0, 0, 0, 0};
	s32 merges = 0;

	for (s32 i = 0; i < item.numportals; i++) {
		const s32 p = g_RoomPortals[item.roomportallistoffset + i];
		const bgportal *bp = &g_BgPortals[p];
		const s32 side = bgPortalSide(p);
		s32 other;

		if (bp->roomnum1 == item.roomnum) {
			other = bp->roomnum2;

			// A portal is passed only from the camera's side: leaving roomnum1 needs side 1 or 2,
			// leaving roomnum2 needs 0 or 2. This keeps the walk from turning back towards the
			// camera.
			if (side == 0) {
				continue;
			}
		} else {
			other = bp->roomnum1;

			if (side == 1) {
				continue;
			}
		}

		if (other != target) {
			if (merges > 0) {
				bgFlushVisit(&item, target, &merged);
				merges = 0;
			}

			target = other;
		}

		if ((bp->flags & PORTALFLAG_CLOSED) && !(bp->flags & PORTALFLAG_SEETHROUGH)) {
			continue;
		}

		s32 from = 0;

		// Does not return to a room this view came from; merged entries can have up to five such
		// origins.
		for (s32 k = 0; k < 5; k++) {
			from |= item.fromroomnums[k] == other;
		}

		if (from) {
			continue;
		}

		screenbox box;

		// These portals pass the view on without narrowing it, and their outline is not projected.
		if (bp->flags & PORTALFLAG_SKIPBBOX) {
			box = item.box;
		} else if (!bgGetPortalScreenBbox(p, &box)) {
			continue;
		}

		// Each step can only shrink the view, and an empty remainder ends this path.
		if (!bgGetBoxIntersection(&box, &item.box)) {
			continue;
		}

		if (merges == 0) {
			merged = box;
		} else {
			bgExpandBox(&merged, &box);
		}

		merges++;
	}

	// The loop flushes a group only when the target changes, so the last group is still pending
	// here.
	if (merges > 0) {
		bgFlushVisit(&item, target, &merged);
	}
}

s32 bgTryConsumeSnake(void)
{
	if (g_BgSnake.tailindex == g_BgSnake.headindex) {
		return 0;
	}

	const s32 index = g_BgSnake.tailindex;
	// The tail moves on first, so that bgAddToSnake cannot merge a new visit into the entry being
	// processed.
	g_BgSnake.tailindex = (s16)((g_BgSnake.tailindex + 1) % BG_SNAKE_SIZE);
	bgConsumeSnakeItem(&g_BgSnake.items[index]);
	return 1;
}

static void bgResetSlots(const screenbox *view)
{
	// The peak is taken from the previous pass, so it has to be read before the counters are
	// cleared.
	if (g_BgNumAttemptedDrawSlots > g_BgMostAttemptedDrawSlots) {
		g_BgMostAttemptedDrawSlots = g_BgNumAttemptedDrawSlots;
	}

	g_BgNumDrawSlots = 0;
	g_BgNumAttemptedDrawSlots = 0;
	g_BgMinDrawOrder = 0x7fff;
	g_BgMaxDrawOrder = 0;
	// bgGetRoomDrawSlot hands this slot out for rooms without their own: no room number, last in
	// order, and the full view as its box.
	g_BgSpecialDrawSlot->roomnum = -1;
	g_BgSpecialDrawSlot->draworder = 255;
	g_BgSpecialDrawSlot->box = *view;
}

/* Rooms that stages of the built-in table never show without portals (stage-table index, room). */
static s32 bgRoomHiddenWithoutPortals(s32 roomnum)
{
	static const s16 hidden[][2] = {{27, 15}, {33, 15}, {5, 15}, {22, 2}, {28, 1}, {14, 1}, {32, 113}};

	for (const auto &h : hidden) {
		if (h[0] == g_StageIndex && h[1] == roomnum) {
			return 1;
		}
	}

	return 0;
}

void bgTickPortals(void)
{
	if (!g_Rooms) {
		return;
	}

	bgCalculateScreenProperties();
	screenbox view;
	bgViewBox(&view);

	zrange zr;
	viGetZRange(&zr);
	g_BgSnake.znear = zr.near;
	// Brings the far distance to the scale of room coordinates, which bgRoomIntersectsScreenBox
	// compares it with: 10000 at a scale of 0.5 becomes 20000. A missing or zero scale counts as
	// 1, avoiding a division by zero.
	const f32 scale = g_Vars.currentplayerstats && g_Vars.currentplayerstats->scale_bg2gfx != 0.0f
		? g_Vars.currentplayerstats->scale_bg2gfx
		: 1.0f;
	g_BgSnake.zfar = zr.far / scale;

	for (s32 i = 0; i < g_Vars.roomcount; i++) {
		// Clears the bits in 0x2d (0x01, 0x04, 0x08 and 0x20) and keeps the others.
		g_Rooms[i].flags &= 0xffd2;
		g_Rooms[i].portalrecursioncount = 0;
		g_Rooms[i].snakecount = 0;
		g_Rooms[i].unk07 = 1;
	}

	const player *p = bgCurrentPlayer();

	if (p && p->visionmode == 1) {
		bgTickPortalsXray();
		return;
	}

	bgResetSlots(&view);
	g_BgSnake.count = g_BgSnake.headindex = g_BgSnake.tailindex = 0;

	if (bgGetNumPortals() > 0 && g_CamRoom >= 1 && g_CamRoom < g_Vars.roomcount) {
		bgSetRoomOnscreen(g_CamRoom, 0, &view);
		g_BgSnake.count = g_BgSnake.headindex = g_BgSnake.tailindex = 0;
		bgAddToSnake((RoomNum)g_CamRoom, (RoomNum)g_CamRoom, 1, &view);

		// Empty boxes and the recursion limit in bgAddToSnake stop the walk where rooms form a
		// loop.
		while (bgTryConsumeSnake()) {
		}
	} else {
		for (s32 i = 1; i < g_Vars.roomcount; i++) {
			if (bgRoomIntersectsScreenBox(i, &view) && !bgRoomHiddenWithoutPortals(i)) {
				bgSetRoomOnscreen(i, 0, &view);
			}
		}
	}

	bgChooseRoomsToLoad();
}

// Selects rooms by a cube around a point ahead of the camera instead of through portals. It needs
// a current player, which bgTickPortals checks before calling.
void bgTickPortalsXray(void)
{
	player *p = bgCurrentPlayer();
	bgCalculateScreenProperties();
	screenbox view;
	bgViewBox(&view);

	// The eraser point: on the view axis 500 units ahead (the gun's zoom is not built yet).
	p->eraserdepth = -500.0f;
	coord ahead;
	coord look = p->cam_look;
	const f32 len = sqrtf(look.x * look.x + look.y * look.y + look.z * look.z);
	// A zero look vector leaves the point at the camera instead of dividing by zero.
	const f32 k = len > 0.0f ? 500.0f / len : 0.0f;
	ahead.x = p->cam_pos.x + look.x * k;
	ahead.y = p->cam_pos.y + look.y * k;
	ahead.z = p->cam_pos.z + look.z * k;
	p->eraserpos = ahead;

	const stagetableentry *st = g_Stages && g_StageIndex >= 0 && g_StageIndex < g_NumStages ? &g_Stages[g_StageIndex]
		: NULL;
	p->eraserpropdist = st ? st->eraserpropdist : 0;
	p->eraserbgdist = st ? st->unk30 + st->eraserpropdist : 0;
	const f32 d = (f32)p->eraserbgdist;

	bgResetSlots(&view);

	for (s32 i = 1; i < g_Vars.roomcount && g_BgNumDrawSlots < 60; i++) {
		room *r = &g_Rooms[i];
		s32 overlap = 1;

		for (s32 a = 0; a < 3; a++) {
			// The ranges must overlap on all three axes, and touching is enough: a point at 100
			// with d 50 covers 50 to 150 and still meets a room that starts at 150.
			overlap &= ahead.f[a] - d <= r->bbmax[a] && ahead.f[a] + d >= r->bbmin[a];
		}

		if (!overlap) {
			continue;
		}

		r->flags |= ROOMFLAG_ONSCREEN;
		drawslot *slot = &g_BgDrawSlots[g_BgNumDrawSlots];
		slot->roomnum = (RoomNum)i;
		bgUnpausePropsInRoom((u32)i, 0);
		const f32 dx = ahead.x - r->centre.x, dy = ahead.y - r->centre.y, dz = ahead.z - r->centre.z;
		// The order is the distance to the room's centre in whole hundreds of units: 1250 gives
		// 12.
		slot->draworder = (u8)(s32)(sqrtf(dx * dx + dy * dy + dz * dz) / 100.0f);

		if (slot->draworder < g_BgMinDrawOrder) {
			g_BgMinDrawOrder = slot->draworder;
		}

		if (slot->draworder > g_BgMaxDrawOrder) {
			g_BgMaxDrawOrder = slot->draworder;
		}

		slot->box = view;
		g_BgDrawSlotsByRoom[i].updatedframe = g_BgFrameCount;
		g_BgDrawSlotsByRoom[i].slotnum = (s16)g_BgNumDrawSlots;
		g_BgNumDrawSlots++;
		g_BgNumAttemptedDrawSlots++;

		// Flags the camera's room as visible even when the cube misses it; this alone gives it no
		// slot.
		if (bgRoomInTable(p->cam_room)) {
			g_Rooms[p->cam_room].flags |= ROOMFLAG_ONSCREEN;
		}
	}

	bgChooseRoomsToLoad();
}

// [SECTION] standby and candidates

static void bgMarkCandidate(s32 roomnum)
{
	if (!g_Rooms[roomnum].loaded240) {
		g_Rooms[roomnum].flags |= ROOMFLAG_LOADCANDIDATE;
		// Counts marks, not rooms: one reached through two portals counts twice.
		// bgLoadCandidateStep only asks whether the count is above zero.
		g_BgNumRoomLoadCandidates++;
	}
}

void bgChooseRoomsToLoad(void)
{
	g_BgNumRoomLoadCandidates = 0;
	const s32 numportals = bgGetNumPortals();

	for (s32 i = 0; i < numportals; i++) {
		const bgportal *bp = &g_BgPortals[i];

		if (bp->flags & PORTALFLAG_NOSTANDBY) {
			continue;
		}

		const s32 on1 = (g_Rooms[bp->roomnum1].flags & ROOMFLAG_ONSCREEN) != 0;
		const s32 on2 = (g_Rooms[bp->roomnum2].flags & ROOMFLAG_ONSCREEN) != 0;

		// Standby is for the far side of a portal with exactly one visible room; with both or
		// neither visible there is nothing to prepare.
		if (on1 == on2) {
			continue;
		}

		const s32 s = on1 ? bp->roomnum2 : bp->roomnum1;
		g_Rooms[s].flags |= ROOMFLAG_STANDBY;
		bgMarkCandidate(s);
		bgUnpausePropsInRoom((u32)s, 1);

		// Behind a closed door the rooms one step further are marked too, so they can load before
		// it opens.
		if ((bp->flags & PORTALFLAG_CLOSED) && !(bp->flags & PORTALFLAG_SEETHROUGH)) {
			const room *sr = &g_Rooms[s];

			for (s32 k = 0; k < sr->numportals; k++) {
				const bgportal *q = &g_BgPortals[g_RoomPortals[sr->roomportallistoffset + k]];
				bgMarkCandidate(q->roomnum1 == s ? q->roomnum2 : q->roomnum1);
			}
		}
	}

	if (g_Vars.mplayerisrunning && g_MpRoomVisibility) {
		// One byte per room holds four players: on-screen bits in the low half, standby bits in
		// the high half. Player 2 uses 0x04 and 0x40. Only this player's two bits change, so the
		// others' results survive.
		const u32 n = (u32)g_Vars.currentplayernum & 3;

		for (s32 i = 0; i < g_Vars.roomcount; i++) {
			u8 *v = &g_MpRoomVisibility[i];
			*v = (u8)((g_Rooms[i].flags & ROOMFLAG_ONSCREEN) ? *v | (1u << n) : *v & ~(1u << n));
			*v = (u8)((g_Rooms[i].flags & ROOMFLAG_STANDBY) ? *v | (0x10u << n) : *v & ~(0x10u << n));
		}
	}
}

// [SECTION] queries

static s32 bgMpQueries(void)
{
	return g_Vars.mplayerisrunning && g_MpRoomVisibility;
}

s32 bgRoomIsOnscreen(s32 room)
{
	if (!bgRoomInTable(room)) {
		return 0;
	}

	// With several players this is true if any of them sees the room; the flags hold just the
	// latest visibility pass.
	return bgMpQueries() ? (g_MpRoomVisibility[room] & 0xf) != 0 : (g_Rooms[room].flags & ROOMFLAG_ONSCREEN) != 0;
}

s32 bgRoomIsStandby(s32 room)
{
	if (!bgRoomInTable(room)) {
		return 0;
	}

	// Above 15 means at least one of the four standby bits is set.
	return bgMpQueries() ? g_MpRoomVisibility[room] > 15 : (g_Rooms[room].flags & ROOMFLAG_STANDBY) != 0;
}

s32 bgRoomIsOnPlayerScreen(s32 room, u32 playernum)
{
	if (!bgRoomInTable(room)) {
		return 0;
	}

	// For a byte of 0x12, player 1 gets 1 and player 0 gets 0. Without the shared table the player
	// number has no effect.
	return bgMpQueries() ? (g_MpRoomVisibility[room] >> (playernum & 3)) & 1
						 : (g_Rooms[room].flags & ROOMFLAG_ONSCREEN) != 0;
}

s32 bgRoomIsOnPlayerStandby(s32 room, u32 playernum)
{
	if (!bgRoomInTable(room)) {
		return 0;
	}

	return bgMpQueries() ? (g_MpRoomVisibility[room] >> (4 + (playernum & 3))) & 1
						 : (g_Rooms[room].flags & ROOMFLAG_STANDBY) != 0;
}

// Lists each adjoining room once, closed portals included, and ends the list with -1. The caller's
// array needs room for len + 1 entries, since a full list still gets its terminator.
s32 bgRoomGetNeighbours(s32 roomnum, RoomNum *dstrooms, s32 len)
{
	s32 count = 0;

	if (bgRoomInTable(roomnum) && g_RoomPortals) {
		const room *r = &g_Rooms[roomnum];

		for (s32 i = 0; i < r->numportals; i++) {
			const bgportal *bp = &g_BgPortals[g_RoomPortals[r->roomportallistoffset + i]];
			const RoomNum other = bp->roomnum1 == roomnum ? bp->roomnum2 : bp->roomnum1;
			s32 listed = 0;

			for (s32 k = 0; k < count; k++) {
				listed |= dstrooms[k] == other;
			}

			if (!listed) {
				dstrooms[count++] = other;

				if (count >= len) {
					dstrooms[len] = -1;
					return len;
				}
			}
		}
	}

	dstrooms[count] = -1;
	return count;
}

// Portal state is ignored, so rooms joined by a closed door are neighbours as well.
s32 bgRoomsAreNeighbours(s32 roomnum1, s32 roomnum2)
{
	if (!bgRoomInTable(roomnum1) || !g_RoomPortals) {
		return 0;
	}

	const room *r = &g_Rooms[roomnum1];

	for (s32 i = 0; i < r->numportals; i++) {
		const bgportal *bp = &g_BgPortals[g_RoomPortals[r->roomportallistoffset + i]];

		if (bp->roomnum1 == roomnum2 || bp->roomnum2 == roomnum2) {
			return 1;
		}
	}

	return 0;
}

// Copies at most len rooms and then writes -1, so the array must hold len + 1 entries.
s32 bgGetForceOnscreenRooms(RoomNum *rooms, s32 len)
{
	s32 n = 0;

	while (n < len && n < g_BgNumForceOnscreenRooms) {
		rooms[n] = g_BgForceOnscreenRooms[n];
		n++;
	}

	rooms[n] = -1;
	return n;
}

// A slot from an earlier tick fails the stamp test and gives the special slot, so the result is
// not null. bgSortDrawSlots moves slots and updates these numbers, so look the slot up again after
// sorting.
drawslot *bgGetRoomDrawSlot(s32 roomnum)
{
	if (bgRoomInTable(roomnum) && g_BgDrawSlotsByRoom && g_BgDrawSlotsByRoom[roomnum].updatedframe == g_BgFrameCount) {
		return &g_BgDrawSlots[g_BgDrawSlotsByRoom[roomnum].slotnum];
	}

	return g_BgSpecialDrawSlot;
}
