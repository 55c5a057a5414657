/*
 * The stage background's tables: activation of the stage's scenario source,
 * the room table from its room-tagged collision mesh, the adopted portal
 * table with its plane metrics, orientation and room portal lists; and the
 * room queries built on them (containment, rooms by position, rooms a box
 * enters, the portal between two positions).
 *
 * The portal table comes from outside data, so it is checked before it is
 * used: it is adopted only within 65,535 bytes with every record and vertex
 * block inside it, and a portal whose rooms lie outside the room table or
 * whose vertices leave the block is dropped with a warning. Everything
 * after the build may then index rooms by a portal's room numbers.
 *
 * Index:
 *   [SECTION] activation and stop
 *   [SECTION] room tables
 *   [SECTION] portal tables
 *   [SECTION] stage values
 *   [SECTION] room queries
 */
#include "game/bg.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "game/bgsvc.h"
#include "game/portal.h"
#include "game/roomlight.h"
#include "game/stagetable.h"
#include "game/tex.h"
#include "lib/memp.h"
#include "lib/mesh.h"
#include "lib/mtx.h"
#include "lib/portal.h"
#include "lib/vars.h"
#include "scenario_source_runtime.h"
#include "system.h"

#define BG_FMAX 3.4028235e38f

room *g_Rooms;
bgroom *g_BgRooms;
bgportal *g_BgPortals;
portalmetric *g_PortalMetrics;
s16 *g_RoomPortals;
portalcamcacheitem *g_PortalCameraCache;
drawslotpointer *g_BgDrawSlotsByRoom;
u8 *g_MpRoomVisibility;
s32 g_BgNumPortalCameraCacheItems;
f32 var8007fcb4;
s32 g_StageIndex;
s32 g_BgUsingScenarioSource;
colmesh *g_BgScenarioSourceMesh;
char g_BgScenarioSourceId[64];
void *g_BgLightsFileData;

static s32 s_BgNumPortals;

static void *bgAllocZeroed(u32 size)
{
	size = (size + 15) & ~15u;
	void *p = mempAlloc(size ? size : 16, MEMPOOL_STAGE);
	if (p) {
		memset(p, 0, size ? size : 16);
	}
	return p;
}

static const char *bgScenarioIdOrUnknown(void)
{
	return g_BgScenarioSourceId[0] ? g_BgScenarioSourceId : "?";
}

// [SECTION] activation and stop

static void bgClearScenarioSourceState(void)
{
	g_BgUsingScenarioSource = 0;
	g_BgScenarioSourceMesh = NULL;
	g_BgScenarioSourceId[0] = '\0';
}

s32 bgGetStageIndex(s32 stagenum)
{
	// The first matching row, as the stage table's own look-ups take it.
	for (s32 i = 0; g_Stages && i < g_NumStages; i++) {
		if (g_Stages[i].id == stagenum) {
			return i;
		}
	}

	return -1;
}

s32 bgTryActivateScenarioSourceBackground(const catalog_stage_result_t *stage, s32 prefer_mp)
{
	bgClearScenarioSourceState();
	scenarioSceneRendererDeactivate();

	const asset_entry *entry = scenarioSourceFindEntryForStage(stage, prefer_mp);

	if (!entry || !entry->id[0]) {
		return 0;
	}

	if (!catalogLoadTypedAsset(ASSET_SCENARIO, entry->id)) {
		return 0;
	}

	colmesh *mesh = catalogGetLoadedColmesh(entry->id);

	if (!mesh || mesh->numtris <= 0) {
		return 0;
	}

	const char *scene = entry->ext.scenario.scene_file;

	if (!scene[0]) {
		sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: background renderer cannot activate '%s': missing scene.glb source",
				entry->id);
		return 0;
	}

	if (!scenarioSceneRendererActivate(entry->id, scene)) {
		return 0;
	}

	g_BgUsingScenarioSource = 1;
	g_BgScenarioSourceMesh = mesh;
	snprintf(g_BgScenarioSourceId, sizeof(g_BgScenarioSourceId), "%s", entry->id);

	const char *stageid = stage && stage->entry && stage->entry->id[0] ? stage->entry->id : "?";
	sysLogPrintf(LOG_NOTE, "SCENARIO.SOURCE: background renderer using native scene source '%s' for stage '%s' source=%s tris=%d",
			entry->id, stageid, scene, mesh->numtris);
	return 1;
}

void bgReset(s32 stagenum)
{
	var8007fc0c = 8;
	g_BgUnloadDelay240 = 120;
	g_BgUnloadDelay240_2 = 120;

	g_StageIndex = bgGetStageIndex(stagenum);
	sysLogPrintf(LOG_NOTE, "LOAD: bgGetStageIndex(0x%02x) returned %d (array has %d entries)", stagenum, g_StageIndex,
			g_NumStages);

	if (g_StageIndex < 0) {
		g_StageIndex = 0;
	}

	catalog_stage_result_t stage = {};
	catalogGetStageResultByIndex(g_StageIndex, &stage);
	sysLogPrintf(LOG_NOTE, "LOAD: stage[%d] id=0x%02x bgfile=%d tiles=%d pads=%d setup=%d mpsetup=%d", g_StageIndex,
			stage.stagenum, stage.bgfileid, stage.tilefileid, stage.padsfileid, stage.setupfileid,
			stage.mpsetupfileid);

	const s32 mp = (s32)g_Vars.normmplayerisrunning;
	scenarioSourceValidateBackgroundGeometryForStage(&stage, mp);

	if (!bgTryActivateScenarioSourceBackground(&stage, mp)) {
		scenarioSourceFatalRuntimeFallbackForStage(&stage, mp, "background geometry", stage.bgfileid,
				"background source renderer activation failed");
	}
}

void bgStop(void)
{
	bgUnloadAllRooms();
	bgClearScenarioSourceState();
	scenarioSceneRendererDeactivate();
	mtx00016748(1.0f);
}

// [SECTION] room tables

static f32 bgStageUnk18(void)
{
	return g_Stages && g_StageIndex >= 0 && g_StageIndex < g_NumStages ? g_Stages[g_StageIndex].unk18 : 1.0f;
}

/* Every table for the given mesh, with the portal table of the stage record when given. */
static void bgBuildRoomTables(const colmesh *mesh)
{
	s32 count = 0;

	for (s32 i = 0; i < mesh->numtris; i++) {
		if (mesh->tris[i].roomnum > count) {
			count = mesh->tris[i].roomnum;
		}
	}

	count++;

	if (count <= 1) {
		count = 2;
	}

	g_Vars.roomcount = count;
	g_Rooms = (room *)bgAllocZeroed(sizeof(room) * count);
	g_BgDrawSlotsByRoom = (drawslotpointer *)bgAllocZeroed(sizeof(drawslotpointer) * count);
	g_BgRooms = (bgroom *)bgAllocZeroed(sizeof(bgroom) * (count + 1));
	u8 *seen = (u8 *)bgAllocZeroed(count);

	g_BgLightsFileData = NULL;
	g_BgPortals = NULL;
	g_PortalMetrics = NULL;
	g_RoomPortals = NULL;
	g_PortalCameraCache = NULL;
	g_BgNumPortalCameraCacheItems = 0;
	s_BgNumPortals = 0;
	g_Vars.roomportalrecursionlimit = 0;
	g_MpRoomVisibility = NULL;

	if (!g_Rooms || !g_BgDrawSlotsByRoom || !g_BgRooms || !seen) {
		sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: room table allocation failed rooms=%d", count);
		g_Rooms = NULL;
		g_BgRooms = NULL;
		g_BgDrawSlotsByRoom = NULL;
		g_Vars.roomcount = 0;
		return;
	}

	for (s32 i = 0; i < count; i++) {
		room *r = &g_Rooms[i];
		g_BgDrawSlotsByRoom[i].updatedframe = 0xffff;
		g_BgDrawSlotsByRoom[i].slotnum = 0;
		r->unk07 = 1;
		r->loaded240 = 1;
		r->lightindex = 0xffff;
		r->roommtxindex = -1;

		for (s32 a = 0; a < 3; a++) {
			r->bbmin[a] = BG_FMAX;
			r->bbmax[a] = -BG_FMAX;
		}

		g_BgRooms[i].br_light_min = 255;
		g_BgRooms[i].br_light_max = 255;
	}

	for (s32 i = 0; i < mesh->numtris; i++) {
		const meshtri *t = &mesh->tris[i];

		if (t->roomnum < 1 || t->roomnum >= count) {
			continue;
		}

		room *r = &g_Rooms[t->roomnum];
		seen[t->roomnum] = 1;

		for (const coord *v : {&t->v0, &t->v1, &t->v2}) {
			for (s32 a = 0; a < 3; a++) {
				r->bbmin[a] = fminf(r->bbmin[a], v->f[a]);
				r->bbmax[a] = fmaxf(r->bbmax[a], v->f[a]);
			}
		}
	}

	for (s32 i = 0; i < count; i++) {
		room *r = &g_Rooms[i];

		if (!seen[i]) {
			for (s32 a = 0; a < 3; a++) {
				r->bbmin[a] = 0.0f;
				r->bbmax[a] = 0.0f;
			}
		}

		f32 sq = 0.0f;

		for (s32 a = 0; a < 3; a++) {
			r->centre.f[a] = (r->bbmin[a] + r->bbmax[a]) * 0.5f;
			const f32 d = r->bbmin[a] - r->bbmax[a];
			sq += d * d;
		}

		r->radius = 0.5f * sqrtf(sq);
	}

	if (g_Vars.mplayerisrunning) {
		g_MpRoomVisibility = (u8 *)bgAllocZeroed(count);
	}

	const f32 scale = bgStageUnk18();

	for (s32 i = 0; i < 8; i++) {
		g_Vars.playerstats[i].scale_bg2gfx = scale;
	}

	mtx00016748(1.0f);
}

/* Lighting and the other per-stage resets that follow the build. */
static void bgFinishBuild(void)
{
	roomsReset();
	dyntexReset();
	var8007fc10 = 200;
	wallhitReset();
	func0f002a98();
}

void bgBuildScenarioSourceTables(s32 stagenum)
{
	(void)stagenum;
	const colmesh *mesh = g_BgScenarioSourceMesh;

	if (!mesh || mesh->numtris <= 0) {
		return;
	}

	bgBuildRoomTables(mesh);

	if (!g_Rooms) {
		return;
	}

	catalog_stage_result_t stage = {};
	catalogGetStageResultByIndex(g_StageIndex, &stage);
	bgBuildScenarioSourcePortalTables(&stage);
	bgFinishBuild();

	sysLogPrintf(LOG_NOTE, "SCENARIO.SOURCE: skipped legacy dynamic-light precompute '%s' rooms=%d portals=%d source=scene.glb",
			bgScenarioIdOrUnknown(), g_Vars.roomcount, s_BgNumPortals);
	sysLogPrintf(LOG_NOTE, "SCENARIO.SOURCE: built native background room tables '%s' rooms=%d tris=%d source=scene.glb",
			bgScenarioIdOrUnknown(), g_Vars.roomcount, mesh->numtris);
}

void bgBuildTables(s32 stagenum)
{
	bgBuildScenarioSourceTables(stagenum);
}

// [SECTION] portal tables

s32 bgGetNumPortals(void)
{
	return s_BgNumPortals;
}

portalvertices *bgGetPortalVertices(s32 portalnum)
{
	if (!g_BgPortals || portalnum < 0 || portalnum >= s_BgNumPortals) {
		return NULL;
	}

	return (portalvertices *)((u8 *)g_BgPortals + g_BgPortals[portalnum].verticesoffset);
}

/*
 * Checks the block and compacts its records to the portals that are usable:
 * the record array (with its end record) and each vertex block inside size
 * bytes, vertex blocks 4-byte aligned and after the records, rooms inside the
 * table. Returns the number of portals kept.
 */
static s32 bgCheckPortalTable(u8 *block, u32 size, s32 count)
{
	if (size > BG_MAX_PORTAL_TABLE) {
		sysLogPrintf(LOG_WARNING, "BG.PORTALS: portal table of %u bytes exceeds %d bytes, not adopted", size,
				BG_MAX_PORTAL_TABLE);
		return -1;
	}

	if (count <= 0 || (u64)(count + 1) * sizeof(bgportal) > size) {
		sysLogPrintf(LOG_WARNING, "BG.PORTALS: portal table of %u bytes cannot hold %d portals, not adopted", size,
				count);
		return -1;
	}

	bgportal *recs = (bgportal *)block;
	const u32 recsend = (u32)(count + 1) * sizeof(bgportal);
	s32 kept = 0;

	for (s32 i = 0; i < count; i++) {
		bgportal p = recs[i];
		const u32 off = p.verticesoffset;
		const char *why = NULL;

		if (off == 0) {
			why = "ends the table early";
		} else if (off < recsend || (off & 3) || off + 4 > size) {
			why = "has its vertex block outside the table";
		} else if (off + 4 + 12u * block[off] > size) {
			why = "has vertices outside the table";
		} else if (p.roomnum1 < 0 || p.roomnum1 >= g_Vars.roomcount || p.roomnum2 < 0
				|| p.roomnum2 >= g_Vars.roomcount) {
			why = "names a room outside the room table";
		}

		if (why) {
			sysLogPrintf(LOG_WARNING, "BG.PORTALS: dropping portal %d (rooms %d and %d): it %s of %d rooms", i,
					p.roomnum1, p.roomnum2, why, g_Vars.roomcount);
			continue;
		}

		recs[kept++] = p;
	}

	memset(&recs[kept], 0, sizeof(bgportal));
	return kept;
}

static void bgCalculatePortalMetric(s32 portalnum)
{
	const portalvertices *pv = bgGetPortalVertices(portalnum);
	portalmetric *m = &g_PortalMetrics[portalnum];
	f32 nx = 0.0f, ny = 0.0f, nz = 0.0f;
	const s32 n = pv->count;

	for (s32 i = 0; i < n; i++) {
		const coord *a = &pv->vertices[i];
		const coord *b = &pv->vertices[(i + 1) % n];
		nx += (a->y - b->y) * (a->z + b->z);
		ny += (a->z - b->z) * (a->x + b->x);
		nz += (a->x - b->x) * (a->y + b->y);
	}

	f32 len = sqrtf(nx * nx + ny * ny + nz * nz);

	if (len == 0.0f) {
		len = -1.0f;
	}

	m->normal.x = -nx / len;
	m->normal.y = -ny / len;
	m->normal.z = -nz / len;
	m->min = BG_FMAX;
	m->max = -BG_FMAX;

	for (s32 i = 0; i < n; i++) {
		const coord *v = &pv->vertices[i];
		const f32 d = m->normal.x * v->x + m->normal.y * v->y + m->normal.z * v->z;
		m->min = fminf(m->min, d);
		m->max = fmaxf(m->max, d);
	}

	if (n == 0) {
		m->min = 0.0f;
		m->max = 0.0f;
	}
}

static void bgAdoptNoPortals(void *block, u32 size, s32 count)
{
	if (block && size >= sizeof(bgportal)) {
		memset(block, 0, sizeof(bgportal));
		g_BgPortals = (bgportal *)block;
	} else {
		g_BgPortals = (bgportal *)bgAllocZeroed(16);
	}

	s_BgNumPortals = 0;
	g_BgNumPortalCameraCacheItems = 0;
	g_RoomPortals = (s16 *)bgAllocZeroed(16);
	g_PortalMetrics = (portalmetric *)bgAllocZeroed(16);
	g_PortalCameraCache = (portalcamcacheitem *)bgAllocZeroed(16);
	portal0f0b65a8(0);
	sysLogPrintf(LOG_NOTE, "SCENARIO.SOURCE: built native portal tables '%s' portals=%d room_refs=0 source=portals.json",
			bgScenarioIdOrUnknown(), count > 0 ? count : 0);
}

void bgAdoptPortalTableSized(void *block, u32 size, s32 count)
{
	const s32 given = count;

	if (block && count > 0) {
		count = bgCheckPortalTable((u8 *)block, size, count);
	}

	if (!block || count <= 0) {
		bgAdoptNoPortals(count < 0 ? NULL : block, size, given);
		return;
	}

	g_BgPortals = (bgportal *)block;
	s_BgNumPortals = count;
	g_BgNumPortalCameraCacheItems = count;
	g_PortalCameraCache = (portalcamcacheitem *)bgAllocZeroed(sizeof(portalcamcacheitem) * count);
	g_PortalMetrics = (portalmetric *)bgAllocZeroed(sizeof(portalmetric) * count);

	s32 refs = 0;

	for (s32 i = 0; i < count; i++) {
		refs += 2; // both rooms were checked to lie in the table
	}

	g_RoomPortals = (s16 *)bgAllocZeroed(sizeof(s16) * (refs ? refs : 8));

	if (!g_PortalCameraCache || !g_PortalMetrics || !g_RoomPortals) {
		sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: portal table allocation failed portals=%d", count);
		bgAdoptNoPortals(NULL, 0, 0);
		return;
	}

	s32 next = 0;

	for (s32 r = 0; r < g_Vars.roomcount; r++) {
		room *rm = &g_Rooms[r];
		rm->roomportallistoffset = (s16)next;
		s32 n = 0;

		for (s32 j = 0; j < count && n < 127; j++) {
			if (g_BgPortals[j].roomnum1 == r || g_BgPortals[j].roomnum2 == r) {
				g_RoomPortals[next++] = (s16)j;
				n++;
			}
		}

		rm->numportals = (s8)n;

		if (n > g_Vars.roomportalrecursionlimit) {
			g_Vars.roomportalrecursionlimit = n;
		}
	}

	for (s32 j = 0; j < count; j++) {
		bgCalculatePortalMetric(j);
	}

	portal0f0b65a8(count);

	for (s32 j = 0; j < count; j++) {
		bgInitPortal(j);
	}

	sysLogPrintf(LOG_NOTE, "SCENARIO.SOURCE: built native portal tables '%s' portals=%d room_refs=%d source=portals.json",
			bgScenarioIdOrUnknown(), count, refs);
}

/* The bytes the loader's layout takes: records, end record, then one vertex block per portal in turn. */
static u32 bgLoaderTableSize(const u8 *block, s32 count)
{
	u64 size = 8ull * ((u64)count + 1);

	for (s32 i = 0; i < count && size <= BG_MAX_PORTAL_TABLE; i++) {
		size += 4 + 12ull * block[size];
	}

	return size > BG_MAX_PORTAL_TABLE ? BG_MAX_PORTAL_TABLE + 1 : (u32)size;
}

void bgAdoptPortalTable(void *block, s32 count)
{
	// The loader's table always holds at least its end record.
	const u32 size = !block ? 0 : count > 0 ? bgLoaderTableSize((const u8 *)block, count) : (u32)sizeof(bgportal);
	bgAdoptPortalTableSized(block, size, count);
}

void bgBuildScenarioSourcePortalTables(const catalog_stage_result_t *stage)
{
	s32 count = 0;
	void *block = scenarioSourceLoadPortalsForStage(stage, (s32)g_Vars.normmplayerisrunning, &count);
	bgAdoptPortalTable(block, count);
}

void bgPortalSwapRooms(s32 portal)
{
	const s16 tmp = g_BgPortals[portal].roomnum1;
	g_BgPortals[portal].roomnum1 = g_BgPortals[portal].roomnum2;
	g_BgPortals[portal].roomnum2 = tmp;
}

static f32 bgDot(const coord *a, const coord *b)
{
	return a->x * b->x + a->y * b->y + a->z * b->z;
}

void bgInitPortal(s32 portalnum)
{
	const portalmetric *m = &g_PortalMetrics[portalnum];
	const f32 d1 = bgDot(&m->normal, &g_Rooms[g_BgPortals[portalnum].roomnum1].centre);
	const f32 d2 = bgDot(&m->normal, &g_Rooms[g_BgPortals[portalnum].roomnum2].centre);

	if (d1 > m->max && d2 < m->max) {
		bgPortalSwapRooms(portalnum);
	}
}

f32 bgCalculatePortalSurfaceArea(s32 portalnum)
{
	const portalvertices *pv = bgGetPortalVertices(portalnum);
	f32 area = 0.0f;

	for (s32 i = 2; pv && i < pv->count; i++) {
		const coord *v0 = &pv->vertices[0];
		const coord *a = &pv->vertices[i - 1];
		const coord *b = &pv->vertices[i];
		const f32 ux = a->x - v0->x, uy = a->y - v0->y, uz = a->z - v0->z;
		const f32 vx = b->x - a->x, vy = b->y - a->y, vz = b->z - a->z;
		const f32 cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
		area += 0.5f * sqrtf(cx * cx + cy * cy + cz * cz);
	}

	return area;
}

/* The box of a portal's vertices. Compared in line, and inlined into the entered-rooms walk (a moving character
 * asks it for every portal of its rooms every tick): a NaN coordinate is passed over as fminf and fmaxf pass it
 * over, and the bounds never become NaN. */
static inline void bgPortalVerticesBbox(const portalvertices *pv, coord *bbmin, coord *bbmax)
{
	for (s32 a = 0; a < 3; a++) {
		bbmin->f[a] = BG_FMAX;
		bbmax->f[a] = -BG_FMAX;
	}

	for (s32 i = 0; pv && i < pv->count; i++) {
		for (s32 a = 0; a < 3; a++) {
			const f32 v = pv->vertices[i].f[a];
			bbmin->f[a] = v < bbmin->f[a] ? v : bbmin->f[a];
			bbmax->f[a] = v > bbmax->f[a] ? v : bbmax->f[a];
		}
	}
}

/* bgIsBboxOverlapping on the box of the portal's vertices (as bgPortalVerticesBbox makes it), an axis at a time and
 * the upright one last: most portals of a room miss the box on a level axis, and the other axes of those are not gone
 * through. */
static inline bool bgPortalOverlapsBbox(const portalvertices *pv, const coord *bbmin, const coord *bbmax)
{
	static const s32 axes[3] = {0, 2, 1};

	for (const s32 a : axes) {
		f32 lo = BG_FMAX, hi = -BG_FMAX;

		for (s32 i = 0; pv && i < pv->count; i++) {
			const f32 v = pv->vertices[i].f[a];
			lo = v < lo ? v : lo;
			hi = v > hi ? v : hi;
		}

		if (bbmin->f[a] > hi || lo > bbmax->f[a]) {
			return false;
		}
	}

	return true;
}

void bgCalculatePortalBbox(s32 portalnum, coord *bbmin, coord *bbmax)
{
	bgPortalVerticesBbox(bgGetPortalVertices(portalnum), bbmin, bbmax);
}

s32 bgIsBboxOverlapping(const coord *portalbbmin, const coord *portalbbmax, const coord *propbbmin,
		const coord *propbbmax)
{
	for (s32 a = 0; a < 3; a++) {
		if (propbbmin->f[a] > portalbbmax->f[a] || portalbbmin->f[a] > propbbmax->f[a]) {
			return 0;
		}
	}

	return 1;
}

void bgSetPortalOpenState(s32 portal, s32 open)
{
	if (!g_BgPortals || portal < 0 || portal >= s_BgNumPortals) {
		return;
	}

	if (open) {
		g_BgPortals[portal].flags &= ~PORTALFLAG_CLOSED;
	} else {
		g_BgPortals[portal].flags |= PORTALFLAG_CLOSED;
	}
}

// [SECTION] stage values

f32 bgGetStageTranslationThing(void)
{
	if (!g_Stages || g_StageIndex < 0 || g_StageIndex >= g_NumStages) {
		return 1.0f;
	}

	return g_Stages[g_StageIndex].unk1c / g_Stages[g_StageIndex].unk14;
}

f32 bgGetScaleBg2Gfx(void)
{
	return g_Vars.currentplayerstats ? g_Vars.currentplayerstats->scale_bg2gfx : 1.0f;
}

void bgSetScaleBg2Gfx(f32 scale)
{
	const f32 value = scale * bgStageUnk18();

	if (g_Vars.currentplayerstats) {
		g_Vars.currentplayerstats->scale_bg2gfx = value;
	}

	mtx00016748(value);
}

void bgGetRoomBrightnessRange(s32 roomnum, u8 *min, u8 *max)
{
	*min = g_BgRooms[roomnum].br_light_min;
	*max = g_BgRooms[roomnum].br_light_max;
}

// [SECTION] room queries

/*
 * Slab test of the half-line start + t * dir, t >= 0, against the box,
 * without division: crossings are compared by cross-multiplication once
 * every direction component has been made non-negative.
 */
s32 bgTestLineIntersectsBbox(const coord *start, const coord *dir, const coord *min, const coord *max)
{
	f32 nears[3], fars[3], dirs[3];

	for (s32 a = 0; a < 3; a++) {
		f32 n = min->f[a] - start->f[a];
		f32 f = max->f[a] - start->f[a];
		f32 d = dir->f[a];

		if (d < 0.0f) {
			d = -d;
			n = -n;
			f = -f;
		}

		if (n < 0.0f && f < 0.0f) {
			return 0;
		}

		if (n > f) {
			const f32 t = n;
			n = f;
			f = t;
		}

		nears[a] = n;
		fars[a] = f;
		dirs[a] = d;
	}

	// Entry and exit as fractions num / den (den >= 0), the entry starting at 0.
	f32 entnum = 0.0f, entden = 1.0f;
	f32 exnum = 1.0f, exden = 0.0f; // infinity

	for (s32 a = 0; a < 3; a++) {
		const f32 d = dirs[a];

		if (d == 0.0f) {
			// Parallel: inside the slab or never.
			if (nears[a] > 0.0f || fars[a] < 0.0f) {
				return 0;
			}
			continue;
		}

		// This axis's entry n/d and exit f/d against the running ones.
		if (nears[a] * exden > exnum * d && exden != 0.0f) {
			return 0;
		}

		if (entnum * d > fars[a] * entden) {
			return 0;
		}

		if (nears[a] * entden > entnum * d) {
			entnum = nears[a];
			entden = d;
		}

		if (exden == 0.0f || fars[a] * exden < exnum * d) {
			exnum = fars[a];
			exden = d;
		}
	}

	return 1;
}

s32 bgTestLineIntersectsIntBbox(const coord *start, const coord *dir, const s32 *bbmin, const s32 *bbmax)
{
	const coord min = {{{(f32)bbmin[0], (f32)bbmin[1], (f32)bbmin[2]}}};
	const coord max = {{{(f32)bbmax[0], (f32)bbmax[1], (f32)bbmax[2]}}};
	return bgTestLineIntersectsBbox(start, dir, &min, &max);
}

s32 bgRoomContainsCoord(const coord *pos, s32 roomnum)
{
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
	if (g_Rooms && roomnum > 0 && roomnum < g_Vars.roomcount) {
		g_Rooms[roomnum].loaded240 = 1;
	}
}

void bgFindRoomVtxBatches(s32 roomnum)
{
	// Rooms have no display lists of their own: nothing to build.
	(void)roomnum;
}

Vtx *bgFindVerticesForGdl(s32 roomnum, Gfx *gdl)
{
	if (!g_Rooms || roomnum <= 0 || roomnum >= g_Vars.roomcount) {
		return NULL;
	}

	const room *r = &g_Rooms[roomnum];
	const uintptr_t at = (uintptr_t)gdl;
	const uintptr_t base = (uintptr_t)r->gfxdata;

	return r->gfxdata && at >= base && at - base < r->gfxdatalen ? (Vtx *)r->gfxdata : NULL;
}

s32 bgTestHitInRoom(const coord *frompos, const coord *topos, s32 roomnum, hitthing *hitthing)
{
	// Rooms carry no hit-test batches of their own, so the stage's collision world answers: its nearest triangle
	// on the segment, counted for this room when the room's bounds hold the hit (a unit of slack for the faces).
	// Without this every shot, thrown object and blood spray passed through the walls.
	if (!frompos || !topos || !hitthing || !g_Rooms || roomnum < 0 || roomnum >= g_Vars.roomcount) {
		return 0;
	}

	// A segment that starts on a surface and leaves it does not cross it: the cast starts a hundredth of a unit
	// along the segment (a pad on the floor looks up at the ceiling, not at the floor under it).
	const coord d = {{{topos->x - frompos->x, topos->y - frompos->y, topos->z - frompos->z}}};
	const f32 len = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);

	if (!(len > 0.02f)) {
		return 0;
	}

	const f32 skip = 0.01f / len;
	const coord start = {{{frompos->x + d.x * skip, frompos->y + d.y * skip, frompos->z + d.z * skip}}};

	// Callers test one segment against each room of a list in turn; the world's answer is the same for all of
	// them, so the last cast is kept for the same segment in the same world (the key the world's ray index uses).
	static struct {
		coord from, to;
		const meshtri *tris;
		s32 numtris;
		f32 rest;
		coord normal;
		bool valid;
	} s_last;

	if (!(s_last.valid && s_last.tris == g_WorldMesh.tris && s_last.numtris == g_WorldMesh.numtris
				&& g_WorldMesh.ready && memcmp(&s_last.from, frompos, sizeof(coord)) == 0
				&& memcmp(&s_last.to, topos, sizeof(coord)) == 0)) {
		s_last.normal = {};
		s_last.rest = meshRayCastWorld(&start, topos, NULL, &s_last.normal);
		s_last.from = *frompos;
		s_last.to = *topos;
		s_last.tris = g_WorldMesh.tris;
		s_last.numtris = g_WorldMesh.numtris;
		s_last.valid = g_WorldMesh.ready != 0;
	}

	coord normal = s_last.normal;
	const f32 rest = s_last.rest;

	if (!(rest >= 0.0f && rest < 1.0f)) {
		return 0;
	}

	const f32 frac = skip + rest * (1.0f - skip);
	const coord pos = {{{frompos->x + d.x * frac, frompos->y + d.y * frac, frompos->z + d.z * frac}}};
	const room *r = &g_Rooms[roomnum];

	for (s32 a = 0; a < 3; a++) {
		if (pos.f[a] < r->bbmin[a] - 1.0f || pos.f[a] > r->bbmax[a] + 1.0f) {
			return 0;
		}
	}

	// The face the segment meets looks back at its start.
	if (bgDot(&normal, &d) > 0.0f) {
		normal.x = -normal.x;
		normal.y = -normal.y;
		normal.z = -normal.z;
	}

	memset(hitthing, 0, sizeof(*hitthing));
	hitthing->pos = pos;
	hitthing->unk0c = normal;
	hitthing->texturenum = -1;
	return 1;
}

s32 bgTestPosInRoom(const coord *pos, RoomNum roomnum)
{
	if (!g_Rooms || roomnum < 0 || roomnum >= g_Vars.roomcount) {
		return 0;
	}

	const room *r = &g_Rooms[roomnum];

	for (s32 i = 0; i < r->numportals; i++) {
		const s32 p = g_RoomPortals[r->roomportallistoffset + i];
		const portalmetric *m = &g_PortalMetrics[p];
		const f32 d = bgDot(pos, &m->normal);

		if ((d < m->min && roomnum != g_BgPortals[p].roomnum1) || (d > m->max && roomnum != g_BgPortals[p].roomnum2)) {
			return 0;
		}
	}

	return 1;
}

static void bgFindRoomsByPosPass(const coord *pos, RoomNum *inrooms, s32 *nin, RoomNum *aboverooms, s32 *nabove,
		s32 max, s32 withportals)
{
	for (s32 i = 1; i < g_Vars.roomcount; i++) {
		const room *r = &g_Rooms[i];

		if ((r->numportals > 0) != (withportals != 0)) {
			continue;
		}

		if (pos->x < r->bbmin[0] || pos->x > r->bbmax[0] || pos->z < r->bbmin[2] || pos->z > r->bbmax[2]
				|| pos->y < r->bbmin[1]) {
			continue;
		}

		if (pos->y <= r->bbmax[1]) {
			if (*nin < max) {
				inrooms[(*nin)++] = (RoomNum)i;
			}
		} else if (*nabove < max) {
			aboverooms[(*nabove)++] = (RoomNum)i;
		}
	}
}

void bgFindRoomsByPos(const coord *posarg, RoomNum *inrooms, RoomNum *aboverooms, s32 max, RoomNum *bestroom)
{
	s32 nin = 0, nabove = 0;

	if (g_Rooms) {
		bgFindRoomsByPosPass(posarg, inrooms, &nin, aboverooms, &nabove, max, 1);

		if (nin == 0 && nabove == 0) {
			bgFindRoomsByPosPass(posarg, inrooms, &nin, aboverooms, &nabove, max, 0);
		}
	}

	inrooms[nin] = -1;
	aboverooms[nabove] = -1;

	if (!bestroom) {
		return;
	}

	*bestroom = -1;

	if (nin > 0 || nabove > 0 || !g_Rooms) {
		return;
	}

	f32 best = 0.0f;

	for (s32 i = 1; i < g_Vars.roomcount; i++) {
		const room *r = &g_Rooms[i];
		f32 dist = 0.0f;

		for (s32 a = 0; a < 3; a++) {
			if (posarg->f[a] < r->bbmin[a]) {
				dist += r->bbmin[a] - posarg->f[a];
			} else if (posarg->f[a] > r->bbmax[a]) {
				dist += posarg->f[a] - r->bbmax[a];
			}
		}

		if (dist > 0.0f && (*bestroom < 0 || dist < best)) {
			best = dist;
			*bestroom = (RoomNum)i;
		}
	}
}

void bgFindEnteredRooms(const coord *bbmin, const coord *bbmax, RoomNum *rooms, s32 maxlen, s32 arg4)
{
	if (!rooms || maxlen <= 0 || !g_Rooms || !g_BgPortals || !g_RoomPortals) {
		return;
	}

	s32 len = 0;

	while (len < maxlen && rooms[len] != -1) {
		len++;
	}

	if (len == maxlen && rooms[len] != -1) {
		sysLogPrintf(LOG_WARNING, "BG.ROOMS: entered room list missing terminator maxlen=%d first=%d", maxlen, rooms[0]);
		rooms[maxlen] = -1;
	}

	if (len >= maxlen) {
		// Already full: nothing may be appended.
		rooms[maxlen] = -1;
		return;
	}

	for (s32 i = 0; i < len; i++) {
		const s32 roomnum = rooms[i];

		if (roomnum < 0 || roomnum >= g_Vars.roomcount) {
			sysLogPrintf(LOG_WARNING, "BG.ROOMS: skipping invalid entered room=%d roomcount=%d", roomnum,
					g_Vars.roomcount);
			continue;
		}

		const room *r = &g_Rooms[roomnum];

		for (s32 k = 0; k < r->numportals; k++) {
			const s32 p = g_RoomPortals[r->roomportallistoffset + k];

			if (p < 0 || p >= s_BgNumPortals) {
				sysLogPrintf(LOG_WARNING, "BG.ROOMS: skipping invalid portal=%d room=%d portals=%d", p, roomnum,
						s_BgNumPortals);
				continue;
			}

			const bgportal *bp = &g_BgPortals[p];

			if (arg4 && (bp->flags & PORTALFLAG_CLOSED) && !(bp->flags & PORTALFLAG_SEETHROUGH)) {
				continue;
			}

			if (!bgPortalOverlapsBbox((const portalvertices *)((u8 *)g_BgPortals + bp->verticesoffset), bbmin, bbmax)) {
				continue;
			}

			const s32 other = bp->roomnum1 == roomnum ? bp->roomnum2 : bp->roomnum1;

			if (other < 0 || other >= g_Vars.roomcount) {
				sysLogPrintf(LOG_WARNING, "BG.ROOMS: skipping invalid portal room=%d via portal=%d from room=%d", other,
						p, roomnum);
				continue;
			}

			s32 listed = 0;

			for (s32 j = 0; j < len; j++) {
				listed |= rooms[j] == other;
			}

			if (!listed) {
				rooms[len++] = (RoomNum)other;

				if (len >= maxlen) {
					rooms[len] = -1;
					return;
				}
			}
		}
	}

	rooms[len] = -1;
}

s32 bgFindPortalBetweenPositions(const coord *pos1, const coord *pos2)
{
	s32 best = -1;
	f32 bestval = 0.0f;

	for (s32 i = 0; i < s_BgNumPortals; i++) {
		if (portalCalculateIntersection(i, pos1, pos2)) {
			const f32 v = fabsf(var8007fcb4);

			if (best < 0 || v < bestval) {
				best = i;
				bestval = v;
			}
		}
	}

	return best;
}
