/*
 * Wall hits: the decals that shots, explosions and blood leave on the stage.
 *
 * Each hit is a quad of four vertices stored either relative to a background
 * room's origin (a background hit, objprop null) or in the local space of one
 * node of an object's model (a prop hit). Records live in one per-stage pool
 * built by wallhitReset: every slot is on exactly one of the free and active
 * lists (globalnext), and an in-use hit is also on its owner's opaque or
 * translucent list (localnext).
 *
 * Counters: free + settled (in use, not fading) + used (in use, fading) is
 * always the pool size. g_WallhitCountsPerRoom[0] counts settled prop hits,
 * entry r >= 1 the settled background hits of room r; a hit leaves its count
 * when it starts fading, and leaves the active list only when freed.
 *
 * Space is kept by fading: a creation over a room's limit fades the oldest
 * hit of that room first (blood first when blood exceeds the stage's ratio),
 * and the tick fades the oldest hit of the fullest unseen room once a frame
 * while spare slots are critical and once every 8 frames below the goal.
 *
 * Random draws (scale, rotation, alpha, colours, the paintball test, blood
 * retirement) keep their order: networked peers and replays depend on it.
 *
 * Index:
 *   [SECTION] tables and state
 *   [SECTION] reset
 *   [SECTION] creation
 *   [SECTION] tick
 *   [SECTION] fading, freeing and removal
 *   [SECTION] drawing
 *   [SECTION] recolouring and blood
 */
#include "game/wallhit.h"

#include <math.h>
#include <string.h>

#include "game/bg.h"
#include "game/bmove_input.h"
#include "game/chr.h"
#include "game/gamefile_svc.h"
#include "game/gfx.h"
#include "game/player.h"
#include "game/room.h"
#include "game/roomlight.h"
#include "game/setup.h"
#include "game/tex.h"
#include "lib/memp.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"

// [SECTION] tables and state

extern "C" {

// Width and height are half extents, because the corners lie one width and one height either side
// of the base point. wallhitCreate scales them by 0.6 to 0.7, so a 10 gives a quad 12 to 14 units
// across. The third number is the type that selects the colour rule.
const wallhittex g_WallhitTexes[WALLHIT_NUM_TEXTURES] = {
	{10, 10, 1}, {6, 6, 1}, {8, 8, 0}, {6, 6, 1}, {8, 8, 1}, {12, 12, 1}, {6, 6, 1}, {100, 100, 2},
	{24, 24, 4}, {20, 20, 3}, {20, 20, 3}, {20, 20, 3}, {20, 20, 3}, {6, 6, 1}, {8, 8, 1}, {12, 12, 1},
	{4, 4, 1}, {6, 6, 1},
};

wallhit *g_Wallhits;
wallhit *g_FreeWallhits;
wallhit *g_ActiveWallhits;
u16 *g_WallhitCountsPerRoom;
s32 g_WallhitsMax;
s32 g_WallhitsNumFree;
s32 g_WallhitsNumSettled;
s32 g_WallhitsNumUsed;
s32 g_MinPropWallhits;
s32 g_MaxPropWallhits;
s32 g_MinBgWallhitsPerRoom;
s32 g_MaxBgWallhitsPerRoom;
s32 g_WallhitsCriticalSpareLimit;
s32 g_WallhitsGoalSpareLimit;
f32 g_WallhitTargetBloodRatio;
u8 g_WallhitBloodColour[4] = {64, 10, 10, 0};
// Zoom factor from the last tick, and below it its reciprocal, by which wallhit0f140750 scales
// distances.
f32 var8007f748 = 1.0f;
f32 var8007f74c = 1.0f;

} // extern "C"

// Counts ticks spent between the critical and the goal limit. It is not cleared when the spare
// count leaves that band.
static s32 s_PacingCounter;
// The lowest record index taken from the free list since the records were made: none below it was ever in use,
// so the tick's walk starts there (a stage's first hits take the last records).
static s32 s_LowestTaken = 0x7fffffff;
static s32 s_RoomCount; /* rooms the counts array covers */
static s32 s_Warnings;

#define WALLHIT_MAX_WARNINGS 8

// Reports a refused creation, at most eight times between resets, so that a repeated bad request
// cannot flood the log.
static void s_warn(const char *what, s32 value)
{
	if (s_Warnings < WALLHIT_MAX_WARNINGS) {
		s_Warnings++;
		sysLogPrintf(LOG_WARNING, "WALLHIT: %s (%d), no wall hit made", what, value);
	}
}

// A texture number beyond the table yields 0xff, which equals no real type.
static inline u8 s_type(const wallhit *hit)
{
	return hit->texturenum < WALLHIT_NUM_TEXTURES ? g_WallhitTexes[hit->texturenum].type : 0xff;
}

// Must be asked while objprop is still set: once wallhitFree clears it, a prop hit would be
// counted against its room.
static inline s32 s_countKey(const wallhit *hit)
{
	return hit->objprop ? 0 : hit->roomnum;
}

static inline bool s_keyValid(s32 key)
{
	return key >= 0 && key < s_RoomCount;
}

// [SECTION] reset

extern "C" void wallhitReset(void)
{
	struct limits {
		s32 max, minprop, maxprop, minbg, maxbg, critical, goal;
		f32 ratio;
	};
	static const limits coop = {200, 25, 100, 4, 40, 20, 30, 0.4f};
	static const limits solo = {360, 50, 120, 10, 60, 25, 40, 0.5f};
	static const limits multi = {80, 10, 40, 1, 25, 5, 15, 0.3f};

	const s32 numplayers = playerGetCount();
	// The coop row needs a coop or anti player and exactly two players. Three or more players use
	// multi whatever the mode, and a count of zero falls to solo.
	const limits &l = (g_Vars.coopplayernum >= 0 || g_Vars.antiplayernum >= 0) && numplayers == 2 ? coop
			: numplayers <= 1 ? solo : multi;

	g_WallhitsMax = l.max;
	g_MinPropWallhits = l.minprop;
	g_MaxPropWallhits = l.maxprop;
	g_MinBgWallhitsPerRoom = l.minbg;
	g_MaxBgWallhitsPerRoom = l.maxbg;
	g_WallhitsCriticalSpareLimit = l.critical;
	g_WallhitsGoalSpareLimit = l.goal;
	g_WallhitTargetBloodRatio = l.ratio;

	// Cleared before the early returns below, so that a stage without a pool leaves no pointers
	// from the previous one and the entry points that test g_WallhitsMax and g_Wallhits do
	// nothing.
	g_WallhitsNumFree = g_WallhitsNumSettled = g_WallhitsNumUsed = 0;
	g_WallhitCountsPerRoom = nullptr;
	g_Wallhits = nullptr;
	g_FreeWallhits = g_ActiveWallhits = nullptr;
	s_PacingCounter = 0;
	s_LowestTaken = 0x7fffffff;
	s_RoomCount = 0;
	s_Warnings = 0;

	if (g_Vars.stagenum >= 90 && g_Vars.stagenum <= 92) {
		g_WallhitsMax = 0;
	}

	const s32 roomcount = g_Vars.roomcount > 0 ? g_Vars.roomcount : 0;
	if (g_WallhitsMax == 0 || roomcount == 0) {
		g_WallhitsMax = 0;
		return;
	}

	// Both sizes are rounded up to 16 so that the records start on a 16-byte step within the one
	// block: 101 rooms need 202 bytes and take 208.
	const u32 countbytes = ((u32)roomcount * 2 + 15) & ~15u;
	const u32 recbytes = ((u32)g_WallhitsMax * (u32)sizeof(wallhit) + 15) & ~15u;
	u8 *block = (u8 *)mempAlloc(countbytes + recbytes, MEMPOOL_STAGE);
	if (!block) {
		// mempAlloc has said why; the stage runs without wall hits.
		g_WallhitsMax = 0;
		return;
	}

	g_WallhitCountsPerRoom = (u16 *)block;
	memset(g_WallhitCountsPerRoom, 0, countbytes);
	g_Wallhits = (wallhit *)(block + countbytes);
	memset(g_Wallhits, 0, recbytes);
	s_RoomCount = roomcount;

	// Each record is pushed at the head, so the last one is handed out first: in solo, 359, then
	// 358 and so on down.
	for (s32 i = 0; i < g_WallhitsMax; i++) {
		wallhit *hit = &g_Wallhits[i];
		// Marks a record that was never used; wallhitsRecolour passes over room numbers below 1.
		hit->roomnum = -1;
		hit->globalnext = g_FreeWallhits;
		g_FreeWallhits = hit;
	}

	g_WallhitsNumFree = g_WallhitsMax;
}

// [SECTION] creation

static inline bool s_finite(const coord *c)
{
	return isfinite(c->x) && isfinite(c->y) && isfinite(c->z);
}

// Rounds halves away from zero (2.5 gives 3, -2.5 gives -3) after limiting to 8000 either way,
// which keeps the cast within an s16. The input must be finite, as a NaN passes both comparisons.
static s16 s_clampRound(f32 v)
{
	if (v > 8000.0f) {
		v = 8000.0f;
	} else if (v < -8000.0f) {
		v = -8000.0f;
	}
	return (s16)(v >= 0.0f ? v + 0.5f : v - 0.5f);
}

static f32 s_len(const coord *c)
{
	return sqrtf(c->x * c->x + c->y * c->y + c->z * c->z);
}

/* Parents come from setup data: the walk stops after maxprops steps like every walk up a parent chain. */
static prop *s_topmost(prop *p)
{
	for (s32 steps = 0; p && p->parent && steps < g_Vars.maxprops; steps++) {
		p = p->parent;
	}
	return p;
}

/* A prop hit's object, or null when the prop carries no object with model matrices. */
static defaultobj *s_hitObj(prop *objprop, s32 mtxindex)
{
	if (objprop->type != PROPTYPE_OBJ && objprop->type != PROPTYPE_DOOR && objprop->type != PROPTYPE_WEAPON) {
		return nullptr;
	}
	defaultobj *obj = objprop->obj;
	if (!obj || !obj->model || !obj->model->matrices || !obj->model->definition) {
		return nullptr;
	}
	// The renderer indexes the matrices with the stored value and does not test it again, so the
	// range is settled here.
	if (mtxindex < 0 || mtxindex >= obj->model->definition->nummatrices) {
		return nullptr;
	}
	return obj;
}

// The short form: equal alphas leave the alpha to the colour type, timermax 0 shows the decal at
// full size at once, and rotdeg 0 holds only for the textures that keep the caller's angle.
extern "C" void wallhitCreate(coord *relpos, coord *normal, coord *viewpos, s16 *edge1, s16 *edge2, s16 texnum,
		RoomNum room, prop *objprop, s8 mtxindex, s8 flag, chrdata *chr, s32 xlu)
{
	// This draw comes before any test, so the random sequence advances even when no hit can be
	// made. Texture 7, size 100, comes out between 60 and 70.
	const f32 s = 0.6f + 0.1f * (f32)rngRandom() * (1.0f / 4294967296.0f);
	f32 w = 0.0f, h = 0.0f;
	if (texnum >= 0 && texnum < WALLHIT_NUM_TEXTURES) {
		w = s * g_WallhitTexes[texnum].width;
		h = s * g_WallhitTexes[texnum].height;
	}
	wallhitCreateWith20Args(relpos, normal, viewpos, edge1, edge2, texnum, room, objprop, nullptr, mtxindex, flag,
			chr, w, h, 255, 255, 0, 0, 0, xlu);
}

// Every refusal comes before the counters and lists are touched. From the point where the slot is
// taken there is no early return, so a hit is either fully built and linked or not made at all.
extern "C" void wallhitCreateWith20Args(coord *relpos, coord *normal, coord *viewpos, s16 *edge1, s16 *edge2,
		s16 texnum, RoomNum room, prop *objprop, prop *chrprop, s8 mtxindex, s8 flag, chrdata *chr, f32 width,
		f32 height, u8 minalpha, u8 maxalpha, s32 rotdeg, u32 timermax, u32 timerspeed, s32 xlu)
{
	(void)edge1;
	(void)edge2;

	if (g_WallhitsMax == 0 || !g_Wallhits) {
		return;
	}

	// Outside data reaches here through stage packages and the network: refuse what would index past a table.
	if (!relpos || !normal) {
		s_warn("position or normal missing", texnum);
		return;
	}
	if (texnum < 0 || texnum >= WALLHIT_NUM_TEXTURES) {
		s_warn("texture outside 0-17", texnum);
		return;
	}
	// Prop hits need a valid room too: it indexes the counts below and is stored in the record.
	if (room < 0 || room >= s_RoomCount) {
		s_warn("room outside the room table", room);
		return;
	}
	if (!s_finite(relpos) || !s_finite(normal) || (viewpos && !s_finite(viewpos)) || !isfinite(width)
			|| !isfinite(height)) {
		s_warn("coordinates not finite", texnum);
		return;
	}
	defaultobj *obj = nullptr;
	if (objprop) {
		obj = s_hitObj(objprop, mtxindex);
		if (!obj) {
			s_warn("prop without model matrix", mtxindex);
			return;
		}
	}

	// 1: the unit normal; a degenerate one stands for (0, 0, 1).
	coord n = *normal;
	// The test is on the squared length, so normals shorter than about 0.003 count as degenerate
	// and are never divided by their length.
	if (n.x * n.x + n.y * n.y + n.z * n.z < 1e-5f) {
		n = {{{0.0f, 0.0f, 1.0f}}};
	} else {
		const f32 len = s_len(&n);
		n.x /= len;
		n.y /= len;
		n.z /= len;
	}

	// 2: paintball turns every non-blood decal into a blot.
	const s32 paint = chrIsUsingPaintball(chr);
	// A scorch mark keeps the size it was given; other decals become 15 by 15. The timer of 10
	// makes the blot grow into place.
	if (paint && g_WallhitTexes[texnum].type != WALLHIT_TYPE_BLOOD) {
		if (texnum != WALLHIT_TEX_SCORCH) {
			width = height = 15.0f;
		}
		texnum = WALLHIT_TEX_PAINT;
		timermax = 10;
	}
	if (paint) {
		// In paintball the caller's angle is dropped even for blood. Otherwise textures 6, 9 to 15
		// and 17 keep it, and the rest get 0 to 359 degrees.
		rotdeg = (s32)(rngRandom() % 360);
	} else if (!(texnum == 6 || (texnum >= 9 && texnum <= 15) || texnum == 17)) {
		rotdeg = (s32)(rngRandom() % 360);
	}
	const u8 colourtype = paint ? 4 : g_WallhitTexes[texnum].type;

	// 3, 4: a slot and room under the limits.
	if (!g_FreeWallhits) {
		// Fading a hit does not return its slot until the tick has run its timer down, so a full
		// pool cannot be helped by the removals below.
		return;
	}
	const s32 key = objprop ? 0 : room;
	const s32 limit = objprop ? g_MaxPropWallhits : g_MaxBgWallhitsPerRoom;
	// With 120 settled prop hits in solo, one is set to fade, the count drops to 119 and the new
	// hit brings it back to 120.
	if (g_WallhitCountsPerRoom[key] >= limit && !wallhitRemoveOneInRoom(key)) {
		return;
	}
	if (g_WallhitCountsPerRoom[room] > g_MaxBgWallhitsPerRoom && !wallhitRemoveOneInRoom(room)) {
		return;
	}
	g_WallhitCountsPerRoom[key]++;
	g_WallhitsNumFree--;
	g_WallhitsNumSettled++;

	// 5: onto the active list and the owner's list.
	wallhit *hit = g_FreeWallhits;
	g_FreeWallhits = hit->globalnext;
	// Freed records go back to the head of the free list, so the index taken can rise again; only
	// a new minimum is kept.
	if (hit - g_Wallhits < s_LowestTaken) {
		s_LowestTaken = (s32)(hit - g_Wallhits);
	}
	hit->globalnext = g_ActiveWallhits;
	g_ActiveWallhits = hit;
	// wallhitFree picks the owner's list by this bit, so it must not change while the hit is
	// linked.
	hit->xlu = xlu & 1;
	if (objprop) {
		wallhit **head = hit->xlu ? &objprop->xluwallhits : &objprop->opawallhits;
		hit->localnext = *head;
		*head = hit;
	} else {
		void **head = hit->xlu ? &g_Rooms[room].xluwallhits : &g_Rooms[room].opawallhits;
		hit->localnext = (wallhit *)*head;
		*head = hit;
	}

	// 6: in-plane axes.
	const f32 eps = 1e-5f;
	coord u, v;
	// For a vertical normal the general formula would divide by m = 0, so fixed axes are used. The
	// next two cases also pick fixed axes for normals along z and x.
	if (fabsf(n.x) < eps && fabsf(n.z) < eps) {
		u = {{{-1.0f, 0.0f, 0.0f}}};
		v = {{{0.0f, 0.0f, n.y >= 0.0f ? -1.0f : 1.0f}}};
	} else if (fabsf(n.x) < eps && fabsf(n.y) < eps) {
		u = {{{n.z >= 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f}}};
		v = {{{0.0f, -1.0f, 0.0f}}};
	} else if (fabsf(n.y) < eps && fabsf(n.z) < eps) {
		u = {{{0.0f, n.x >= 0.0f ? -1.0f : 1.0f, 0.0f}}};
		v = {{{0.0f, 0.0f, 1.0f}}};
	} else {
		// u is horizontal and v runs down the slope; both are unit vectors at right angles to n.
		// For n = (0.6, 0, 0.8), m is 1, u is (0.8, 0, -0.6) and v is (0, -1, 0).
		const f32 m = sqrtf(n.x * n.x + n.z * n.z);
		u = {{{n.z / m, 0.0f, -n.x / m}}};
		v = {{{n.y * n.x / m, -m, n.y * n.z / m}}};
	}

	// 7: rotation in the plane.
	if (rotdeg != 0) {
		const f32 t = (f32)rotdeg * 0.017453292f;
		const f32 c = cosf(t), sn = sinf(t);
		// Both new axes come from the old pair, so neither may be assigned until both are
		// computed. At 90 degrees u becomes v and v becomes -u.
		const coord u2 = {{{u.x * c + v.x * sn, u.y * c + v.y * sn, u.z * c + v.z * sn}}};
		const coord v2 = {{{v.x * c - u.x * sn, v.y * c - u.y * sn, v.z * c - u.z * sn}}};
		u = u2;
		v = v2;
	}

	// 8: base point; prop hits keep their world size on scaled models.
	coord base;
	if (objprop) {
		const Mtxf *mtx = &obj->model->matrices[mtxindex];
		// Negating one axis reverses the order of the corners and so the side the quad faces.
		if (obj->type == OBJTYPE_DOOR && (((doorobj *)obj)->doorflags & 0x0008)) {
			v.x = -v.x;
			v.y = -v.y;
			v.z = -v.z;
		}
		coord ru = u, rv = v;
		mtx4RotateVecInPlace(mtx, &ru);
		mtx4RotateVecInPlace(mtx, &rv);
		// These are the lengths the unit axes have after the matrix. If it doubles them, a width
		// of 10 is stored as 5 and drawn as 10. A zero length leaves the size as it is.
		const f32 lu = s_len(&ru), lv = s_len(&rv);
		if (lu > 0.0f) {
			width /= lu;
		}
		if (lv > 0.0f) {
			height /= lv;
		}
		// Tells that the object has hits in this layer; wallhitRenderPropHits clears the bit once
		// a pass finds none to draw.
		obj->hidden2 |= hit->xlu ? 0x02 : 0x01;
		base = *relpos;
	} else {
		if (viewpos) {
			// Signed distance of the viewer from the decal's plane. With n = (0, 0, 1), a hit at z
			// 0 and a viewer at z -5 it is -5, so the quad is turned to face the viewer.
			const f32 d = (viewpos->x - relpos->x) * n.x + (viewpos->y - relpos->y) * n.y
					+ (viewpos->z - relpos->z) * n.z;
			if (d < 0.0f) {
				v.x = -v.x;
				v.y = -v.y;
				v.z = -v.z;
			}
		}
		const coord *rp = roomGetPosPtr(room);
		// The corners are clamped to 8000 units, so they are kept relative to the room, while
		// hit->relpos keeps the world position for the detail choice.
		base = {{{relpos->x - rp->x, relpos->y - rp->y, relpos->z - rp->z}}};
	}

	// 9: the record.
	hit->relpos = *relpos;
	hit->mtxindex = (u8)mtxindex;
	hit->unk6f_01 = flag & 1;
	hit->roomnum = room;
	hit->inuse = 1;
	hit->fading = 0;
	hit->texturenum = (u8)texnum;
	hit->chrprop = chrprop;
	hit->objprop = objprop;
	hit->vertices2 = nullptr;
	// A value above zero makes the tick grow the decal while timercur climbs from 0; zero means no
	// timer is running.
	hit->timermax = (u8)timermax;
	hit->timercur = 0;
	hit->expanding = 1;
	timerspeed &= 15;
	// Speeds below 8 would run the timers backwards.
	hit->timerspeed = (u8)(timerspeed < 8 ? 8 : timerspeed);
	hit->createdframe = (u32)g_Vars.lvframenum & 0x0fffffff;
	// Background hits are not drawn until the tick has seen them and set this.
	hit->unk6f_05 = 0;

	// 10: corners and texture coordinates.
	const coord a = {{{width * u.x, width * u.y, width * u.z}}};
	const coord b = {{{height * v.x, height * v.y, height * v.z}}};
	// The corners go round the quad: with u along x, v along y and both sizes 6 they are (6,6),
	// (6,-6), (-6,-6), (-6,6). The table st follows the same order.
	const f32 sign[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
	const textureconfig *tc = g_TexWallhitConfigs ? &g_TexWallhitConfigs[texnum] : nullptr;
	// Texture coordinates count 32 steps per texel, so a texture 16 wide gives 512.
	const s16 tw = (s16)(tc ? tc->width * 32 : 0);
	const s16 th = (s16)(tc ? tc->height * 32 : 0);
	const s16 st[4][2] = {{0, th}, {0, 0}, {tw, 0}, {tw, th}};
	for (s32 i = 0; i < 4; i++) {
		Vtx *vx = &hit->vertices[i];
		vx->x = s_clampRound(base.x + sign[i][0] * a.x + sign[i][1] * b.x);
		vx->y = s_clampRound(base.y + sign[i][0] * a.y + sign[i][1] * b.y);
		vx->z = s_clampRound(base.z + sign[i][0] * a.z + sign[i][1] * b.z);
		vx->flags = 0;
		// Byte offset into the four colours of four bytes each that s_drawHit loads just before
		// the vertices.
		vx->colour = (u8)(i * 4);
		vx->s = st[i][0];
		vx->t = st[i][1];
	}

	// 11-13: colours.
	const s32 brroom = objprop ? s_topmost(objprop)->rooms[0] : room;
	const f32 br = (f32)roomGetFinalBrightnessForPlayer(brroom) / 255.0f;
	u8 a0 = 0;
	// One draw is shared by all four corners; 100 and 200 give 100 to 199. Equal bounds must skip
	// this, as the remainder would be taken by zero, and a0 = 0 then means that each type picks
	// its own alpha.
	if (minalpha != maxalpha) {
		a0 = (u8)(minalpha + rngRandom() % (u32)(u8)(maxalpha - minalpha));
	}
	for (s32 i = 0; i < 4; i++) {
		u8 r = 0, g = 0, bl = 0, al = a0 ? a0 : 255;
		switch (colourtype) {
		// Dark grey from 0 to 69 with alpha 206 to 255. A chosen a0 skips the alpha draw, so the
		// number of random draws depends on it.
		case 0:
			r = g = bl = (u8)(rngRandom() % 70);
			if (!a0) {
				al = (u8)(255 - rngRandom() % 50);
			}
			break;
		case 1:
			r = g = bl = (u8)(255 - rngRandom() % 40);
			break;
		case 2:
			r = g = bl = (u8)(rngRandom() % 50);
			if (!a0) {
				al = (u8)(255 - rngRandom() % 80);
			}
			break;
		// Uses whatever colour was set last, so wallhitChooseBloodColour has to run before the
		// blood is created.
		case 3:
			r = g_WallhitBloodColour[0];
			g = g_WallhitBloodColour[1];
			bl = g_WallhitBloodColour[2];
			break;
		case 4:
			r = (rngRandom() & 1) ? 255 : 0;
			g = (rngRandom() & 1) ? 255 : 0;
			bl = (rngRandom() & 1) ? 255 : 0;
			break;
		default:
			break;
		}
		hit->basecolours[i] = {r, g, bl, al};
		// A timed hit starts invisible and the tick raises its alpha from basecolours; an untimed
		// one shows at once.
		hit->finalcolours[i] = {(u8)(r * br), (u8)(g * br), (u8)(bl * br), (u8)(timermax > 0 ? 0 : al)};
	}

	// Where a decal lies, for whoever checks it on the screen: a background hit's corners in world units (its
	// vertices are relative to the room), a prop hit's in the model's.
	const coord at = objprop ? coord{{{0.0f, 0.0f, 0.0f}}} : *roomGetPosPtr(room);
	const Vtx *c = hit->vertices;
	sysLogPrintf(LOG_VERBOSE,
			"WALLHIT: made %s %d texture %d at (%.1f,%.1f,%.1f) corners (%.0f,%.0f,%.0f) (%.0f,%.0f,%.0f) "
			"(%.0f,%.0f,%.0f) (%.0f,%.0f,%.0f)",
			objprop ? "on model matrix" : "in room", objprop ? mtxindex : room, texnum, relpos->x, relpos->y, relpos->z,
			at.x + c[0].x, at.y + c[0].y, at.z + c[0].z, at.x + c[1].x, at.y + c[1].y, at.z + c[1].z,
			at.x + c[2].x, at.y + c[2].y, at.z + c[2].z, at.x + c[3].x, at.y + c[3].y, at.z + c[3].z);
}

// The option belongs to a player, so the current player is switched for the lookup and put back
// afterwards. A shooter who is not a player, or none at all, borrows the setting of a random
// player.
extern "C" s32 chrIsUsingPaintball(chrdata *chr)
{
	const s32 prev = g_Vars.currentplayernum;
	const s32 numplayers = playerGetCount();

	if (chr && chr->prop && chr->prop->type == PROPTYPE_PLAYER) {
		setCurrentPlayerNum(playermgrGetPlayerNumByProp(chr->prop));
	} else if (numplayers > 0) {
		setCurrentPlayerNum((s32)(rngRandom() % (u32)numplayers));
	} else {
		return 0;
	}

	const s32 result = optionsGetPaintball(g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0);
	setCurrentPlayerNum(prev);
	return result;
}

// [SECTION] tick

extern "C" void wallhitsTick(void)
{
	if (g_WallhitsMax == 0 || !g_Wallhits) {
		return;
	}

	// Timer units for this tick: an lvupdate240 of 4 gives 1.5, which rounds to 2 at normal speed.
	const f32 step = ((f32)g_Vars.lvupdate240 + 2.0f) * 0.25f;

	const f32 fov = currentPlayerGetGunZoomFov();
	f32 factor = 1.0f;
	if (fov != 0.0f && fov != 60.0f) {
		const f32 zoomfovy = g_Vars.currentplayer ? g_Vars.currentplayer->zoominfovy : 60.0f;
		// The same as 1 + (60 - zoomfovy) / fov. With both at 30 it is 2, so distances count half
		// and zoomed decals keep finer detail.
		factor = 60.0f / fov - zoomfovy / fov + 1.0f;
	}
	var8007f748 = factor;
	var8007f74c = 1.0f / factor;

	// Fading hits count as spare because their slots are on the way back; otherwise a shortage
	// would go on fading hits until the first timers ran out. In solo the critical case starts
	// above 335 settled hits.
	const s32 spare = g_WallhitsNumUsed + g_WallhitsNumFree;
	if (spare < g_WallhitsCriticalSpareLimit) {
		wallhitRemoveOne();
	} else if (spare < g_WallhitsGoalSpareLimit) {
		if (++s_PacingCounter >= 8) {
			s_PacingCounter = 0;
			wallhitRemoveOne();
		}
	}

	for (s32 i = s_LowestTaken > 0 ? s_LowestTaken : 0; i < g_WallhitsMax; i++) {
		wallhit *hit = &g_Wallhits[i];
		if (!hit->inuse) {
			continue;
		}

		// Speed 8 is the full rate; higher values are slower, 0.075 of the step for each point
		// above 8. Speed 15 at step 1.5 gives 0.79, which rounds to 1.
		const f32 f = hit->timerspeed == 8 ? step : (f32)(hit->timerspeed - 8) * 0.125f * 0.6f * step;

		if (hit->timermax != 0) {
			const s32 amount = (s32)(f + 0.5f);
			if (hit->expanding) {
				// Growth ends on the tick after the timer has passed its maximum. With timermax 10
				// and 2 per tick it reaches 12 on the sixth tick and settles on the seventh.
				if (hit->timermax < hit->timercur) {
					hit->timermax = 0;
					hit->timercur = 0;
				}
				hit->timercur = (u8)(hit->timercur + amount);
			} else if (amount < hit->timercur) {
				hit->timercur = (u8)(hit->timercur - amount);
			} else {
				// Clears timermax and inuse, so the animation below is skipped for this record and
				// its alpha stays 0.
				wallhitFree(hit);
			}

			if (hit->timermax != 0) {
				f32 frac = (f32)hit->timercur / (f32)hit->timermax;
				if (frac > 1.0f) {
					frac = 1.0f;
				}
				f32 alphafactor;
				if (hit->expanding) {
					// Size follows a quarter sine from 0.2 to 1, quick at first: halfway through
					// the time it is already 0.77. The corners are scaled about their average, so
					// the decal does not drift.
					const f32 k = 0.2f + 0.8f * sinf(frac * 1.5707964f);
					// If no vertices are to be had, vertices2 becomes null and the decal is drawn
					// at full size for this frame.
					Vtx *copy = gfxAllocateVertices(4);
					if (copy) {
						f32 c[3] = {0, 0, 0};
						for (s32 j = 0; j < 4; j++) {
							c[0] += hit->vertices[j].x;
							c[1] += hit->vertices[j].y;
							c[2] += hit->vertices[j].z;
						}
						for (s32 j = 0; j < 3; j++) {
							c[j] *= 0.25f;
						}
						for (s32 j = 0; j < 4; j++) {
							copy[j] = hit->vertices[j];
							copy[j].x = (s16)((hit->vertices[j].x - c[0]) * k + c[0]);
							copy[j].y = (s16)((hit->vertices[j].y - c[1]) * k + c[1]);
							copy[j].z = (s16)((hit->vertices[j].z - c[2]) * k + c[2]);
						}
					}
					hit->vertices2 = copy;
					// Full alpha is reached at half the growing time.
					alphafactor = 2.0f * frac < 1.0f ? 2.0f * frac : 1.0f;
				} else {
					// A copy is valid only in the frame that made it.
					hit->vertices2 = nullptr;
					alphafactor = frac;
				}
				for (s32 j = 0; j < 4; j++) {
					const f32 alpha = (f32)hit->basecolours[j].a * alphafactor;
					hit->finalcolours[j].a = (u8)(alpha > 255.0f ? 255 : (s32)alpha);
				}
			}

			if (hit->timermax == 0) {
				hit->vertices2 = nullptr;
				// wallhitFree has zeroed the alphas of a hit freed above, and they must not be
				// restored.
				if (hit->inuse) {
					for (s32 j = 0; j < 4; j++) {
						hit->finalcolours[j].a = hit->basecolours[j].a;
					}
				}
			}
		}

		hit->unk6f_05 = 1;
	}
}

// [SECTION] fading, freeing and removal

extern "C" void wallhitFade(wallhit *hit, u32 duration)
{
	// Fading twice would take the hit out of the counters twice.
	if (!hit || hit->fading || !hit->inuse) {
		return;
	}

	const s32 key = s_countKey(hit);
	if (s_keyValid(key) && g_WallhitCountsPerRoom[key] > 0) {
		g_WallhitCountsPerRoom[key]--;
	}
	// A hit still growing keeps its own timer and ignores duration: at 4 of 10 it fades from 40
	// percent, with no jump in its timer.
	if (hit->timermax == 0) {
		hit->timermax = (u8)duration;
		hit->timercur = (u8)duration;
	}
	hit->fading = 1;
	hit->expanding = 0;
	g_WallhitsNumSettled--;
	g_WallhitsNumUsed++;
}

// Follows the address of each link, so the head needs no special case. A hit that is not on the
// list changes nothing.
static void s_unlink(wallhit **head, wallhit *hit, bool global)
{
	for (wallhit **link = head; *link; link = global ? &(*link)->globalnext : &(*link)->localnext) {
		if (*link == hit) {
			*link = global ? hit->globalnext : hit->localnext;
			return;
		}
	}
}

extern "C" void wallhitFree(wallhit *hit)
{
	if (!hit || !hit->inuse) {
		return;
	}
	// A hit is faded before it is freed; one that is not leaves its count and the settled ones first.
	if (!hit->fading) {
		// Moves the hit from the settled to the fading total, so that the decrement of
		// g_WallhitsNumUsed below balances.
		wallhitFade(hit, 1);
	}

	hit->timermax = 0;
	hit->timercur = 0;
	hit->inuse = 0;

	s_unlink(&g_ActiveWallhits, hit, true);
	// Overwrites the active link, so the unlinking above has to come first.
	hit->globalnext = g_FreeWallhits;
	g_FreeWallhits = hit;

	if (hit->objprop) {
		// Writes through the owner, so the prop must still exist and objprop may be cleared only
		// afterwards.
		s_unlink(hit->xlu ? &hit->objprop->xluwallhits : &hit->objprop->opawallhits, hit, false);
	} else if (s_keyValid(hit->roomnum)) {
		room *rm = &g_Rooms[hit->roomnum];
		s_unlink((wallhit **)(hit->xlu ? &rm->xluwallhits : &rm->opawallhits), hit, false);
	}
	hit->localnext = nullptr;
	hit->objprop = nullptr;
	hit->vertices2 = nullptr;

	g_WallhitsNumUsed--;
	g_WallhitsNumFree++;

	for (s32 i = 0; i < 4; i++) {
		hit->basecolours[i].a = 0;
		hit->finalcolours[i].a = 0;
	}
}

// Empties one layer: opaque for 0, translucent otherwise. The hits point back at the prop, so both
// layers have to be emptied before the prop goes away.
extern "C" void wallhitsFreeByProp(prop *prop, s8 layer)
{
	if (!prop) {
		return;
	}
	wallhit **head = layer ? &prop->xluwallhits : &prop->opawallhits;
	while (*head) {
		wallhit *hit = *head;
		wallhitFade(hit, 1);
		wallhitFree(hit);
		if (*head == hit) {
			// Not ours to free (never in use): drop it from the list so the loop ends.
			*head = hit->localnext;
		}
	}
}

// Sets one hit to fade and returns 1, or 0 when there is none. Room -1 means the whole pool and 0
// the prop hits. Hits already fading are passed over, so repeated calls take different ones.
extern "C" s32 wallhitRemoveOneInRoom(s32 room)
{
	if (g_WallhitsMax == 0 || !g_Wallhits) {
		return 0;
	}
	if (room != -1 && (!s_keyValid(room) || g_WallhitCountsPerRoom[room] == 0)) {
		return 0;
	}

	s32 numblood = 0, numother = 0;
	wallhit *oldestother = nullptr, *oldestdrip = nullptr, *oldestblood = nullptr;

	for (s32 i = 0; i < g_WallhitsMax; i++) {
		wallhit *hit = &g_Wallhits[i];
		if (!hit->inuse || hit->fading) {
			continue;
		}
		const bool candidate = room == -1 || (room == 0 ? hit->objprop != nullptr : hit->roomnum == room);
		if (!candidate) {
			continue;
		}
		if (s_type(hit) == WALLHIT_TYPE_BLOOD) {
			numblood++;
			wallhit **oldest = hit->texturenum == WALLHIT_TEX_DRIP ? &oldestdrip : &oldestblood;
			// Strictly less, so of two hits made in the same frame the one in the lower slot goes.
			if (!*oldest || hit->createdframe < (*oldest)->createdframe) {
				*oldest = hit;
			}
		} else {
			numother++;
			if (!oldestother || hit->createdframe < oldestother->createdframe) {
				oldestother = hit;
			}
		}
	}

	const f32 ratio = numblood + numother > 0 ? (f32)numblood / (f32)(numblood + numother) : 0.0f;
	wallhit *victim;
	// In solo, 7 blood and 3 other hits give 0.7, above 0.5, so a drip goes first, then other
	// blood; 5 and 5 give 0.5 and the oldest other hit goes. With blood alone the ratio is 1,
	// above every stage's target, so a null victim means there was no candidate.
	if (ratio > g_WallhitTargetBloodRatio && numblood > 0) {
		victim = oldestdrip ? oldestdrip : oldestblood;
	} else {
		victim = oldestother;
	}
	if (!victim) {
		return 0;
	}
	wallhitFade(victim, 30);
	return 1;
}

extern "C" void wallhitRemoveOne(void)
{
	if (g_WallhitsMax == 0 || !g_Wallhits) {
		return;
	}

	// The passes widen the choice: first rooms neither on screen nor on standby, then those merely
	// not on screen, then all rooms and the prop hits in entry 0.
	for (s32 pass = 1; pass <= 3; pass++) {
		s32 best = -1;
		for (s32 j = 0; j < s_RoomCount; j++) {
			if (j == 0 && pass != 3) {
				continue;
			}
			if (j != 0) {
				const u16 flags = g_Rooms[j].flags;
				if (pass == 1 && (flags & (ROOMFLAG_ONSCREEN | ROOMFLAG_STANDBY))) {
					continue;
				}
				if (pass == 2 && (flags & ROOMFLAG_ONSCREEN)) {
					continue;
				}
			}
			if (best < 0 || g_WallhitCountsPerRoom[j] > g_WallhitCountsPerRoom[best]) {
				best = j;
			}
		}
		if (best >= 0) {
			// A room keeps its minimum: in solo, 10 settled hits are left alone and 11 lose one.
			const s32 min = best == 0 ? g_MinPropWallhits : g_MinBgWallhitsPerRoom;
			if (g_WallhitCountsPerRoom[best] > min && wallhitRemoveOneInRoom(best)) {
				return;
			}
		}
	}

	// With every fullest entry at its minimum, the minimums are ignored and the pool as a whole
	// gives up a hit.
	wallhitRemoveOneInRoom(-1);
}

// [SECTION] drawing

static inline Gfx *s_emit(Gfx *gdl, uintptr_t w0, uintptr_t w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

// The shift goes into the second byte and the length into the lowest: (17, 2) gives 0xBA001102.
#define WALLHIT_OTHERMODE_H(shift, len) (0xBA000000u | ((shift) << 8) | (len))

static Gfx *s_prologue(Gfx *gdl, bool opaque)
{
	gdl = s_emit(gdl, 0xB6000000u, 0x3000);
	if (opaque) {
		gdl = s_emit(gdl, 0xB7000000u, 0x2000);
	}
	gdl = s_emit(gdl, WALLHIT_OTHERMODE_H(17, 2), 0);
	gdl = s_emit(gdl, WALLHIT_OTHERMODE_H(6, 2), 0x80);
	gdl = s_emit(gdl, WALLHIT_OTHERMODE_H(12, 2), 0x2000);
	return gdl;
}

// Changes the field at shift 6 from the prologue's 0x80 to 0x40; the fields at shifts 17 and 12
// stay as the prologue set them.
static Gfx *s_epilogue(Gfx *gdl)
{
	gdl = s_emit(gdl, 0xB6000000u, 0x3000);
	return s_emit(gdl, WALLHIT_OTHERMODE_H(6, 2), 0x40);
}

// Takes the largest of the three axis distances, not the true length. Offsets of 150, 40 and 90
// give 150 and so 64; at a zoom factor of 2 that counts as 75 and gives 128.
extern "C" s32 wallhit0f140750(coord *pos)
{
	f32 cx = 0, cy = 0, cz = 0;
	if (g_Vars.currentplayer && g_Vars.currentplayer->projectionmtx) {
		const Mtxf *m = g_Vars.currentplayer->projectionmtx;
		cx = m->m[3][0];
		cy = m->m[3][1];
		cz = m->m[3][2];
	}
	f32 d = fabsf(pos->x - cx);
	d = fmaxf(d, fabsf(pos->y - cy));
	d = fmaxf(d, fabsf(pos->z - cz));
	d *= var8007f74c;

	return d > 1600 ? 4 : d > 400 ? 8 : d > 300 ? 16 : d > 200 ? 32 : d > 100 ? 64 : 128;
}

/* The per-hit commands; prevtex and prevdetail batch the texture selects. */
static Gfx *s_drawHit(Gfx *gdl, wallhit *hit, bool xlulist, const coord *pos, s32 *prevtex, s32 *prevdetail)
{
	coord p = *pos;
	const s32 detail = xlulist || hit->xlu ? 1 : wallhit0f140750(&p);
	hit->unk6b = (u8)detail;

	// Callers start both values at -1, so the first hit always selects its texture. Neighbours on
	// the list with the same texture and detail share one select.
	if (hit->texturenum != *prevtex || detail != *prevdetail) {
		textureconfig *tc = g_TexWallhitConfigs && hit->texturenum < WALLHIT_NUM_TEXTURES
				? &g_TexWallhitConfigs[hit->texturenum] : nullptr;
		texSelect(&gdl, tc, 2, detail, 2, 1, nullptr);
		*prevtex = hit->texturenum;
		*prevdetail = detail;
	}

	u32 *colours = gfxAllocateColours(4);
	if (colours) {
		memcpy(colours, hit->finalcolours, sizeof(hit->finalcolours));
	}
	gdl = s_emit(gdl, 0x070C0010u, (uintptr_t)colours);
	// While the decal grows, the scaled copy is drawn; otherwise the stored corners are.
	gdl = s_emit(gdl, 0x04300030u, (uintptr_t)(hit->vertices2 ? hit->vertices2 : hit->vertices));
	return s_emit(gdl, 0xB1000032u, 0x00002010u);
}

static Gfx *s_renderBgList(s32 roomnum, Gfx *gdl, bool xlu)
{
	if (roomnum < 0 || roomnum >= s_RoomCount || !g_Rooms) {
		return gdl;
	}
	wallhit *head = (wallhit *)(xlu ? g_Rooms[roomnum].xluwallhits : g_Rooms[roomnum].opawallhits);
	// An empty list emits no commands, not even the mode changes.
	if (!head) {
		return gdl;
	}

	gdl = s_prologue(gdl, !xlu);
	gdl = roomApplyMtx(gdl, roomnum);

	s32 prevtex = -1, prevdetail = -1;
	for (wallhit *hit = head; hit; hit = hit->localnext) {
		if (hit->inuse && hit->unk6f_05) {
			gdl = s_drawHit(gdl, hit, xlu, &hit->relpos, &prevtex, &prevdetail);
		}
	}

	return s_epilogue(gdl);
}

extern "C" Gfx *wallhitRenderOpaBgHits(s32 roomnum, Gfx *gdl)
{
	return s_renderBgList(roomnum, gdl, false);
}

extern "C" Gfx *wallhitRenderXluBgHits(s32 roomnum, Gfx *gdl)
{
	return s_renderBgList(roomnum, gdl, true);
}

extern "C" Gfx *wallhitRenderBgHits(s32 roomnum, Gfx *gdl)
{
	gdl = wallhitRenderOpaBgHits(roomnum, gdl);
	return wallhitRenderXluBgHits(roomnum, gdl);
}

extern "C" Gfx *wallhitRenderPropHits(Gfx *gdl, prop *prop, s32 xlu)
{
	// Returning here leaves the hidden2 bits alone, so the hits are still known when the vision
	// mode ends.
	if (!prop || (g_Vars.currentplayer && g_Vars.currentplayer->visionmode == 1)) {
		return gdl;
	}

	wallhit *head = xlu ? prop->xluwallhits : prop->opawallhits;
	defaultobj *obj = prop->type == PROPTYPE_OBJ || prop->type == PROPTYPE_DOOR || prop->type == PROPTYPE_WEAPON
			? prop->obj : nullptr;
	bool drew = false;

	if (head && obj && obj->model && obj->model->matrices) {
		gdl = s_prologue(gdl, !xlu);
		s32 prevtex = -1, prevdetail = -1, prevmtx = -1;
		for (wallhit *hit = head; hit; hit = hit->localnext) {
			if (!hit->inuse) {
				continue;
			}
			// The list is in order of creation, not of matrix, so a matrix is loaded whenever the
			// index differs from the hit before.
			if (hit->mtxindex != prevmtx) {
				gdl = s_emit(gdl, 0x01020040u, (uintptr_t)&obj->model->matrices[hit->mtxindex]);
				prevmtx = hit->mtxindex;
			}
			// Serves only the detail choice: the offset is added without the model's rotation,
			// while the vertices themselves go through the matrix.
			const coord pos = {{{prop->pos.x + hit->relpos.x, prop->pos.y + hit->relpos.y,
					prop->pos.z + hit->relpos.z}}};
			gdl = s_drawHit(gdl, hit, xlu != 0, &pos, &prevtex, &prevdetail);
			drew = true;
		}
		gdl = s_epilogue(gdl);
	}

	if (!drew && obj) {
		obj->hidden2 &= ~(xlu ? 0x02 : 0x01);
	}
	return gdl;
}

extern "C" Gfx *wallhit0f141814(Gfx *gdl)
{
	return gdl;
}

// [SECTION] recolouring and blood

extern "C" void wallhitsRecolour(void)
{
	if (g_WallhitsMax == 0 || !g_Wallhits || !g_Rooms) {
		return;
	}

	for (s32 i = 0; i < g_WallhitsMax; i++) {
		wallhit *hit = &g_Wallhits[i];
		if (hit->roomnum < 1) {
			continue;
		}
		const room *lit = nullptr;
		if (hit->objprop) {
			const prop *top = s_topmost(hit->objprop);
			// The list of rooms ends at -1 or after eight entries; the first one with the flag
			// supplies the light.
			for (s32 k = 0; k < 8 && top->rooms[k] != -1; k++) {
				const s32 r = top->rooms[k];
				if (s_keyValid(r) && (g_Rooms[r].flags & 0x1000)) {
					lit = &g_Rooms[r];
					break;
				}
			}
		} else if (s_keyValid(hit->roomnum) && (g_Rooms[hit->roomnum].flags & 0x1000)) {
			lit = &g_Rooms[hit->roomnum];
		}
		if (!lit) {
			continue;
		}
		for (s32 j = 0; j < 4; j++) {
			// Computed from basecolours each time, so repeated calls do not darken the hit
			// further. Alpha is left out because the tick drives it.
			hit->finalcolours[j].r = (u8)(hit->basecolours[j].r * lit->highlightfrac_r);
			hit->finalcolours[j].g = (u8)(hit->basecolours[j].g * lit->highlightfrac_g);
			hit->finalcolours[j].b = (u8)(hit->basecolours[j].b * lit->highlightfrac_b);
		}
	}
}

extern "C" void wallhitChooseBloodColour(prop *prop)
{
	if (prop && (prop->type == PROPTYPE_CHR || prop->type == PROPTYPE_PLAYER) && prop->chr) {
		chrGetBloodColour(prop->chr->bodynum, g_WallhitBloodColour, nullptr);
		return;
	}
	g_WallhitBloodColour[0] = 64;
	g_WallhitBloodColour[1] = 10;
	g_WallhitBloodColour[2] = 10;
}

extern "C" void wallhitFadeSplatsForRemovedChr(prop *chrprop)
{
	if (g_WallhitsMax == 0 || !g_Wallhits || !chrprop) {
		return;
	}

	for (s32 i = 0; i < g_WallhitsMax; i++) {
		wallhit *hit = &g_Wallhits[i];
		if (!hit->inuse || hit->chrprop != chrprop || hit->roomnum < 1 || s_type(hit) != WALLHIT_TYPE_BLOOD) {
			continue;
		}
		// The draw is made only for blood that is not a drip, so changing the order of these tests
		// would shift the random sequence.
		if (hit->texturenum == WALLHIT_TEX_DRIP || rngRandom() % 100 < 35) {
			wallhitFade(hit, 120);
		} else {
			// Splats that stay count as new from here on, so removal by age takes older ones
			// first.
			hit->createdframe = (u32)g_Vars.lvframenum & 0x0fffffff;
		}
	}
}

extern "C" void wallhitRemoveOldestWoundedSplatByChr(prop *chrprop)
{
	if (g_WallhitsMax == 0 || !g_Wallhits || !chrprop) {
		return;
	}

	wallhit *oldest = nullptr;
	for (s32 i = 0; i < g_WallhitsMax; i++) {
		wallhit *hit = &g_Wallhits[i];
		// Only settled drips of this character count, so each call starts the fade of another one,
		// oldest first.
		if (hit->inuse && !hit->fading && hit->chrprop == chrprop && hit->roomnum >= 1
				&& hit->texturenum == WALLHIT_TEX_DRIP && (!oldest || hit->createdframe < oldest->createdframe)) {
			oldest = hit;
		}
	}
	if (oldest) {
		wallhitFade(oldest, 120);
	}
}
