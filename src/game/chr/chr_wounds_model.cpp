/*
 * Wounds painted into a character's model: bruises darken the vertices
 * nearest a hit, and an explosion tears a dead body apart.
 *
 * A display-list node draws its opaque and translucent lists with three
 * segments bound, as the model renderer binds them: 4 the node's current
 * vertices, 5 the model file's base and 6 the node's current colour table.
 * The walkers read the lists the same way, command by command: a matrix
 * load (segment 3, one 64-byte matrix per index) names the matrix node whose
 * model-relative position places the vertices that follow, a colour load
 * selects a run of the node's colour table and a vertex load brings in
 * vertices of the node's table. Models come from mods, so a vertex load
 * outside the node's vertex count and a colour entry outside its colour
 * count are passed over, lists are read only inside the model's block, and
 * every walk is bounded.
 *
 * The definition's tables are shared by every character of the body: before
 * a node is changed it gets private copies from the vertex store, which
 * modelFreeVertices gives back when the character goes.
 *
 * Index:
 *   [SECTION] walks and lists
 *   [SECTION] bruises
 *   [SECTION] disfigurement
 */
#include <math.h>
#include <string.h>

#include "game/chr.h"
#include "game/vtxstore.h"
#include "gbi.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "modasset_compiler.h"
#include "system.h"

namespace {

// [SECTION] walks and lists

constexpr s32 WOUND_MAXSTEPS = MODEL_MAX_NODES;
/* Commands read of a list with no block around it (a generated or per-instance list). */
constexpr u32 WOUND_MAXCOMMANDS = 1u << 16;
/* The renderer's vertex slots: a load past them is cut at the last. */
constexpr u32 WOUND_VTXSLOTS = 128;

modelnode *s_step(modelnode *node, modelnode *end, bool skipchildren)
{
	if (!skipchildren && node->child) {
		return node->child;
	}
	while (node) {
		if (node == end) {
			return nullptr;
		}
		if (node->next) {
			return node->next;
		}
		node = node->parent;
	}
	return nullptr;
}

void s_applyRelations(model *m, modelnode *node)
{
	switch (node->type & 0xff) {
	case MODELNODETYPE_DISTANCE:
		modelApplyDistanceRelations(m, node);
		break;
	case MODELNODETYPE_TOGGLE:
		modelApplyToggleRelations(m, node);
		break;
	case MODELNODETYPE_HEADSPOT:
		modelApplyHeadRelations(m, node);
		break;
	default:
		break;
	}
}

/* The colour table the definition shares: right after the node's vertices, on an 8-byte boundary. */
u32 *s_sharedColours(const modelrodata_dl *ro)
{
	if (!ro->vertices) {
		return nullptr;
	}
	const uintptr_t end = (uintptr_t)ro->vertices + (uintptr_t)(ro->numvertices > 0 ? ro->numvertices : 0) * sizeof(Vtx);
	return (u32 *)((end + 7) & ~(uintptr_t)7);
}

modelrwdata_dl *s_rw(model *m, modelnode *node)
{
	if ((node->type & 0xff) != MODELNODETYPE_DL || !node->rodata) {
		return nullptr;
	}
	return (modelrwdata_dl *)modelGetNodeRwData(m, node);
}

/* A list as the renderer calls it, and how many commands of it may be read; null for none. */
const Gfx *s_list(model *m, const modelrodata_dl *ro, const Gfx *stored, u32 *maxcmds)
{
	*maxcmds = WOUND_MAXCOMMANDS;
	if (((uintptr_t)stored & ~(uintptr_t)1) == 0) {
		return nullptr;
	}
	if (modAssetCompilerModeldefIsGenerated(m->definition)) {
		return stored;
	}
	const bool shared = stored == ro->opagdl || stored == ro->xlugdl;
	if (!shared) {
		// A per-instance list of its own is a real address.
		return stored;
	}
	const Gfx *gdl = (const Gfx *)((const u8 *)ro->colours + ((uintptr_t)stored & 0xfffffe));
	const size_t bytes = modelDefBlockBytesFrom(m->definition, gdl);
	if (bytes < sizeof(Gfx)) {
		return nullptr;
	}
	*maxcmds = (u32)(bytes / sizeof(Gfx) < WOUND_MAXCOMMANDS ? bytes / sizeof(Gfx) : WOUND_MAXCOMMANDS);
	return gdl;
}

bool s_segment(uintptr_t w1, u32 seg, u32 *off)
{
	if (!(w1 & 1) || ((w1 >> 24) & 0xf) != seg) {
		return false;
	}
	*off = (u32)(w1 & 0xfffffe);
	return true;
}

/*
 * Reads the node's opaque then translucent list and calls fn(vertex index, m, colour index) for every vertex
 * loaded: m the model-relative position of the last matrix load's node (null before one), the colour index
 * the entry of the node's colour table the vertex is drawn with (-1 when it is not one of the node's).
 */
template <typename Fn> void s_eachLoadedVertex(model *m, modelnode *node, modelrwdata_dl *rw, Fn fn)
{
	const modelrodata_dl *ro = &node->rodata->dl;
	const Gfx *lists[2] = {rw->gdl, ro->xlugdl};
	if (!rw->gdl || !rw->vertices || ro->numvertices <= 0) {
		return;
	}
	for (const Gfx *stored : lists) {
		u32 maxcmds;
		const Gfx *gdl = s_list(m, ro, stored, &maxcmds);
		if (!gdl) {
			continue;
		}
		coord mpos = {0, 0, 0};
		bool matrix = false;
		s32 colfirst = -1;
		u32 colcount = 0;
		for (u32 i = 0; i < maxcmds;) {
			const u32 w0 = (u32)gdl[i].words.w0;
			const uintptr_t w1 = gdl[i].words.w1;
			const u32 op = w0 >> 24;
			u32 off;
			if (op == GBI_MTX) {
				matrix = false;
				modelnode *mtxnode = s_segment(w1, 3, &off) ? modelFindNodeByMtxIndex(m, (s32)(off / 64)) : nullptr;
				if (mtxnode) {
					modelNodeGetModelRelativePosition(m, mtxnode, &mpos);
					matrix = true;
				}
			} else if (op == GBI_COL) {
				colfirst = -1;
				colcount = (w0 >> 2) & 0x3fff;
				if (s_segment(w1, 6, &off) && colcount > 0) {
					colfirst = (s32)(off / 4);
				}
			} else if (op == GBI_VTX && s_segment(w1, 4, &off)) {
				const u32 first = (w0 >> 16) & 0xf;
				u32 count = (w0 & 0xffff) / sizeof(Vtx);
				if (count > WOUND_VTXSLOTS - first) {
					count = WOUND_VTXSLOTS - first;
				}
				const u64 start = off / sizeof(Vtx);
				if (off % sizeof(Vtx) == 0 && start + count <= (u64)ro->numvertices) {
					for (u32 k = 0; k < count; k++) {
						const s32 index = (s32)start + (s32)k;
						s32 colour = -1;
						if (colfirst >= 0) {
							u32 entry = (u32)rw->vertices[index].colour >> 2;
							entry = entry < colcount - 1 ? entry : colcount - 1;
							const u64 at = (u64)colfirst + entry;
							colour = at < ro->numcolours ? (s32)at : -1;
						}
						fn(index, matrix ? &mpos : nullptr, colour);
					}
				}
			}
			if (gbiEndsList(w0)) {
				break;
			}
			i += gbiCommandSpan(op);
		}
	}
}

/* The node's colour table made its own; false when the store has no room. */
bool s_privateColours(modelnode *node, modelrwdata_dl *rw)
{
	const modelrodata_dl *ro = &node->rodata->dl;
	u32 *shared = s_sharedColours(ro);
	if (rw->colours && rw->colours != shared) {
		return true;
	}
	if (!shared || ro->numcolours == 0) {
		return false;
	}
	u32 *colours = (u32 *)vtxstoreAllocate(ro->numcolours, VTXSTORETYPE_CHRCOL, nullptr, 0);
	if (!colours) {
		return false;
	}
	memcpy(colours, shared, sizeof(u32) * ro->numcolours);
	rw->colours = colours;
	return true;
}

struct Target {
	s64 best = -1; // squared distance of the nearest vertex so far, -1 none
	s32 pos[3] = {0, 0, 0};
	modelnode *node = nullptr;
};

s32 s_trunc(f32 v)
{
	// Out-of-range and NaN positions (a mod's nodes may hold any float) would be undefined behaviour.
	if (v != v) {
		return 0;
	}
	return v > 2.0e9f ? 2000000000 : v < -2.0e9f ? -2000000000 : (s32)v;
}

/* Step 2: the vertex under the hit, searched in the subtree of node without entering other boxes. */
Target s_findBruiseTarget(model *m, modelnode *start, const coord &r)
{
	Target t;
	s32 steps = 0;
	for (modelnode *node = start; node && steps < WOUND_MAXSTEPS; steps++) {
		s_applyRelations(m, node);
		const u32 kind = node->type & 0xff;
		if (modelrwdata_dl *rw = s_rw(m, node)) {
			s_eachLoadedVertex(m, node, rw, [&](s32 index, const coord *mp, s32) {
				if (!mp) {
					return;
				}
				const Vtx &v = rw->vertices[index];
				const s64 dx = (s64)s_trunc(r.x + mp->x) - v.x;
				const s64 dy = (s64)s_trunc(r.y + mp->y) - v.y;
				const s64 dz = (s64)s_trunc(r.z + mp->z) - v.z;
				const s64 d2 = dx * dx + dy * dy + dz * dz;
				if (t.best < 0 || d2 < t.best) {
					t.best = d2;
					t.pos[0] = v.x + s_trunc(mp->x);
					t.pos[1] = v.y + s_trunc(mp->y);
					t.pos[2] = v.z + s_trunc(mp->z);
					t.node = node;
				}
			});
		}
		const bool closed = node != start && (kind == MODELNODETYPE_BBOX || kind == MODELNODETYPE_11);
		node = s_step(node, start, closed);
	}
	return t;
}

bool s_boxAllowed(modelnode *box)
{
	if (g_Vars.hitboundscount == 0) {
		return true;
	}
	const s32 n = g_Vars.hitboundscount < 20 ? g_Vars.hitboundscount : 20;
	for (s32 i = 0; i < n; i++) {
		if (g_Vars.hitnodes[i] == box) {
			return true;
		}
	}
	return false;
}

/* Step 3: every drawn copy of the target vertex gets the shade as its colour's fourth byte. */
void s_paintBruise(model *m, const Target &t, u8 shade, bool filtered)
{
	bool allowed = true;
	s32 steps = 0;
	for (modelnode *node = m->definition->rootnode; node && steps < WOUND_MAXSTEPS;
			node = s_step(node, nullptr, false), steps++) {
		s_applyRelations(m, node);
		if (filtered && (node->type & 0xff) == MODELNODETYPE_BBOX) {
			allowed = s_boxAllowed(node);
		}
		modelrwdata_dl *rw = allowed ? s_rw(m, node) : nullptr;
		if (!rw) {
			continue;
		}
		bool refused = false;
		s_eachLoadedVertex(m, node, rw, [&](s32 index, const coord *mp, s32 colour) {
			if (refused || colour < 0) {
				return;
			}
			const Vtx &v = rw->vertices[index];
			const coord zero = {0, 0, 0};
			const coord &o = mp ? *mp : zero;
			if (v.x + s_trunc(o.x) != t.pos[0] || v.y + s_trunc(o.y) != t.pos[1] || v.z + s_trunc(o.z) != t.pos[2]) {
				return;
			}
			if (!s_privateColours(node, rw)) {
				refused = true;
				return;
			}
			((u8 *)&rw->colours[colour])[3] = shade;
		});
	}
}

void s_bruise(model *m, modelnode *node, coord *pos, bool filtered)
{
	const u8 shade = (u8)(rngRandom() % 50 + 20);
	if (!isfinite(pos->x) || !isfinite(pos->y) || !isfinite(pos->z)) {
		// No point to bruise near; the draw is kept so that the sequence does not depend on it.
		return;
	}
	coord nodepos = {0, 0, 0};
	if (modelnode *mtxnode = modelNodeFindMtxNode(node)) {
		modelNodeGetModelRelativePosition(m, mtxnode, &nodepos);
	}
	const coord r = {pos->x - nodepos.x, pos->y - nodepos.y, pos->z - nodepos.z};
	const Target t = s_findBruiseTarget(m, node, r);
	if (t.node) {
		s_paintBruise(m, t, shade, filtered);
	}
}

// [SECTION] disfigurement

s16 s_toward0(s16 c)
{
	if (c > 0) {
		return (s16)(c - (s32)(random2() % 20));
	}
	if (c < 0) {
		return (s16)(c + (s32)(random2() % 20));
	}
	return c;
}

/* One node torn: private vertices pulled toward the origin by position-seeded draws, colours dimmed. */
void s_tearNode(model *m, modelnode *node, modelrwdata_dl *rw, u32 salt)
{
	const modelrodata_dl *ro = &node->rodata->dl;
	Vtx *vertices = (Vtx *)vtxstoreAllocate(ro->numvertices, VTXSTORETYPE_CHRVTX, nullptr, 0);
	if (!vertices) {
		return;
	}
	memcpy(vertices, ro->vertices, sizeof(Vtx) * ro->numvertices);
	if (!s_privateColours(node, rw)) {
		// Untouched vertices would mark the node torn for good.
		vtxstoreFree(VTXSTORETYPE_CHRVTX, vertices);
		return;
	}
	rw->vertices = vertices;
	s_eachLoadedVertex(m, node, rw, [&](s32 index, const coord *mp, s32) {
		// From the shared vertex, so a vertex loaded twice is torn the same, not twice.
		const Vtx &src = ro->vertices[index];
		const coord zero = {0, 0, 0};
		const coord &o = mp ? *mp : zero;
		rng2SetSeed((u64)(u32)(salt + (u32)(src.x + src.y + src.z) + (u32)s_trunc(o.x) + (u32)s_trunc(o.y)
				+ (u32)s_trunc(o.z)));
		Vtx &v = vertices[index];
		v.x = s_toward0(src.x);
		v.y = s_toward0(src.y);
		v.z = s_toward0(src.z);
	});
	for (u32 i = 0; i < ro->numcolours; i++) {
		u8 *c = (u8 *)&rw->colours[i];
		c[0] = (u8)(c[0] * 5 >> 4);
		c[1] = (u8)(c[1] * 5 >> 4);
		c[2] = (u8)(c[2] * 5 >> 4);
	}
}

} // namespace

extern "C" {

// [SECTION] bruises

void chrBruise(model *model, s32 hitpart, modelnode *node, coord *pos)
{
	(void)hitpart;
	if (!model || !model->definition || !node || !pos) {
		sysLogPrintf(LOG_WARNING, "CHRCRASH: chrBruise skipped — model=%p def=%p node=%p arg3=%p", (void *)model,
			model ? (void *)model->definition : nullptr, (void *)node, (void *)pos);
		return;
	}
	s_bruise(model, node, pos, true);
}

/* The thrown weapons' bruise: every node may be painted. It takes the null checks of chrBruise, silently. */
void chr0f0260c4(model *model, s32 hitpart, modelnode *node, coord *pos)
{
	(void)hitpart;
	if (!model || !model->definition || !node || !pos) {
		return;
	}
	s_bruise(model, node, pos, false);
}

void chrDisfigure(chrdata *chr, coord *explosionpos)
{
	(void)explosionpos;
	if (!chr || !chr->model || !chr->model->definition || g_Vars.mplayerisrunning || !chrIsDead(chr)) {
		return;
	}
	model *m = chr->model;
	const u32 salt = rngRandom();
	s32 steps = 0;
	for (modelnode *node = m->definition->rootnode; node && steps < WOUND_MAXSTEPS;
			node = s_step(node, nullptr, false), steps++) {
		s_applyRelations(m, node);
		modelrwdata_dl *rw = s_rw(m, node);
		const modelrodata_dl *ro = rw ? &node->rodata->dl : nullptr;
		if (rw && rw->gdl && ro->vertices && ro->numvertices > 0 && rw->vertices == ro->vertices) {
			s_tearNode(m, node, rw, salt);
		}
	}
}

} // extern "C"
