/*
 * Line hits on model display lists: the commands of a model part are
 * walked, every vertex load is pre-tested by its bounds, and each triangle
 * of the examined loads is tested against the segment, keeping the nearest
 * hit. Only vertex loads, triangles, set-image, matrix loads and the end
 * are read; everything else is stepped over and jumps are not followed.
 *
 * The lists come from model files, so reads stay inside the model's
 * arrays: vertex loads outside the vertex array and matrix indexes beyond
 * the definition's matrices are skipped, as are triangles on slots no load
 * has filled and character loads before any matrix. The vertex slot table
 * is shared scratch: not re-entrant, main thread only.
 */
#include <string.h>

#include "game/bg.h"
#include "game/tex.h"
#include "gbi.h"
#include "lib/collision.h"
#include "lib/model.h"

#define BGHIT_MAX_COMMANDS 4096
#define BGHIT_FMAX 3.4028235e38f

coord var800a6470[16];

namespace {

struct HitWalk {
	const coord *start, *end, *dir;
	const Vtx *vertices;
	s32 numvertices;
	const Mtxf *matrices; // character parts only
	s32 nummatrices;
	const Mtxf *matrix;   // the selected one
	bool chr;
	const Vtx *slotsrc[16];
	bool slotset[16];
	s32 lowslot, highslot; // characters: the range of all loads so far
	bool examine;
	const Gfx *settimg;
	f32 nearest;
	bool hit;
	hitthing *out;
};

bool bothBeyond(f32 a, f32 b, f32 lo, f32 hi)
{
	return (a < lo && b < lo) || (a > hi && b > hi);
}

/* Whether the segment can meet the box: end points first, then the ray. */
bool segmentMayMeet(const HitWalk &w, const coord &mn, const coord &mx, const s32 order[3])
{
	for (s32 k = 0; k < 3; k++) {
		const s32 a = order[k];

		if (bothBeyond(w.start->f[a], w.end->f[a], mn.f[a], mx.f[a])) {
			return false;
		}
	}

	return bgTestLineIntersectsBbox(w.start, w.dir, &mn, &mx) != 0;
}

void slotBounds(const HitWalk &w, s32 first, s32 last, coord *mn, coord *mx)
{
	for (s32 a = 0; a < 3; a++) {
		mn->f[a] = BGHIT_FMAX;
		mx->f[a] = -BGHIT_FMAX;
	}

	for (s32 i = first; i < last; i++) {
		if (!w.slotset[i]) {
			continue;
		}

		for (s32 a = 0; a < 3; a++) {
			mn->f[a] = var800a6470[i].f[a] < mn->f[a] ? var800a6470[i].f[a] : mn->f[a];
			mx->f[a] = var800a6470[i].f[a] > mx->f[a] ? var800a6470[i].f[a] : mx->f[a];
		}
	}
}

/* The texture number of the data a set-image command points at, -1 when not in the shared pool. */
s16 textureNumberOf(const Gfx *settimg)
{
	if (!settimg || (settimg->words.w1 & 1)) {
		return -1;
	}

	const u8 *data = (const u8 *)settimg->words.w1;
	s32 guard = 0;

	for (const tex *t = g_TexSharedPool.end; t && guard < 4096; t = t->next, guard++) {
		if (t->data == data) {
			return (s16)t->texturenum;
		}
	}

	return -1;
}

/* Index of the first vertex a load names in the array, or -1 when the load leaves it. */
s32 loadIndex(const HitWalk &w, uintptr_t addr, s32 count)
{
	const uintptr_t base = (uintptr_t)w.vertices;
	const uintptr_t bytes = (uintptr_t)w.numvertices * sizeof(Vtx);
	uintptr_t off;

	if (!w.vertices || w.numvertices <= 0) {
		return -1;
	}

	if (w.chr || (addr & 1)) {
		off = addr & 0xfffffe;
	} else if (addr >= base && addr - base < bytes) {
		off = addr - base;
	} else {
		return -1;
	}

	if (off % sizeof(Vtx) != 0 || off / sizeof(Vtx) + (uintptr_t)count > (uintptr_t)w.numvertices) {
		return -1;
	}

	return (s32)(off / sizeof(Vtx));
}

void vertexLoad(HitWalk &w, const Gfx *cmd)
{
	const s32 count = (s32)((cmd->words.w0 >> 20) & 0xf) + 1;
	const s32 first = (s32)((cmd->words.w0 >> 16) & 0xf);
	const s32 index = loadIndex(w, cmd->words.w1, count);
	const s32 n = first + count > 16 ? 16 - first : count;

	w.examine = false;

	if (index < 0 || (w.chr && !w.matrix)) {
		return;
	}

	for (s32 i = 0; i < n; i++) {
		const Vtx *v = &w.vertices[index + i];
		coord p = {{{(f32)v->x, (f32)v->y, (f32)v->z}}};

		if (w.chr) {
			const Mtxf *m = w.matrix;
			const coord q = p;

			for (s32 a = 0; a < 3; a++) {
				p.f[a] = q.x * m->m[0][a] + q.y * m->m[1][a] + q.z * m->m[2][a] + m->m[3][a];
			}
		}

		var800a6470[first + i] = p;
		w.slotsrc[first + i] = v;
		w.slotset[first + i] = true;
	}

	coord mn, mx;
	static const s32 xyz[3] = {0, 1, 2};

	if (w.chr) {
		w.lowslot = first < w.lowslot ? first : w.lowslot;
		w.highslot = first + n > w.highslot ? first + n : w.highslot;
		slotBounds(w, w.lowslot, w.highslot, &mn, &mx);
	} else {
		slotBounds(w, first, first + n, &mn, &mx);
	}

	w.examine = segmentMayMeet(w, mn, mx, xyz);
}

void testTriangle(HitWalk &w, const Gfx *cmd, const s32 s[3], s16 trinum)
{
	for (s32 k = 0; k < 3; k++) {
		if (s[k] < 0 || s[k] >= 16 || !w.slotset[s[k]]) {
			return; // a slot no load has filled
		}
	}

	const coord *p0 = &var800a6470[s[0]], *p1 = &var800a6470[s[1]], *p2 = &var800a6470[s[2]];
	coord mn, mx;

	for (s32 a = 0; a < 3; a++) {
		const f32 lo = p0->f[a] < p1->f[a] ? p0->f[a] : p1->f[a];
		const f32 hi = p0->f[a] > p1->f[a] ? p0->f[a] : p1->f[a];
		mn.f[a] = lo < p2->f[a] ? lo : p2->f[a];
		mx.f[a] = hi > p2->f[a] ? hi : p2->f[a];
	}

	static const s32 xzy[3] = {0, 2, 1};

	if (!segmentMayMeet(w, mn, mx, xzy)) {
		return;
	}

	coord hit, normal;

	if (!func0002f560(p0, p1, p2, NULL, w.start, w.end, w.dir, &hit, &normal)) {
		return;
	}

	const f32 dx = hit.x - w.start->x, dy = hit.y - w.start->y, dz = hit.z - w.start->z;
	const f32 sq = dx * dx + dy * dy + dz * dz;

	if (sq >= w.nearest) {
		return; // equal distances keep the earlier hit
	}

	w.nearest = sq;
	w.hit = true;
	hitthing *h = w.out;
	h->pos = hit;
	h->unk0c = normal;
	h->unk18 = w.slotsrc[s[0]];
	h->unk1c = w.slotsrc[s[1]];
	h->unk20 = w.slotsrc[s[2]];
	h->tricmd = cmd;
	h->unk28 = trinum;
	h->texturenum = w.chr ? -1 : textureNumberOf(w.settimg);
}

void walkList(HitWalk &w, const Gfx *gdl)
{
	w.settimg = NULL;

	for (s32 i = 0; gdl && i < BGHIT_MAX_COMMANDS;) {
		const Gfx *cmd = gdl + i;
		const u32 op = (u32)((cmd->words.w0 >> 24) & 0xff);

		// A branch ends the list as the end command does; jumps are not followed.
		if (gbiEndsList((u32)cmd->words.w0)) {
			return;
		}

		if (op == GBI_SETTIMG) {
			w.settimg = cmd;
		} else if (op == GBI_MTX && w.chr) {
			const s32 index = (s32)((cmd->words.w1 >> 6) & 0x3ffff);
			w.matrix = index < w.nummatrices && w.matrices ? &w.matrices[index] : NULL;
		} else if (op == GBI_VTX) {
			vertexLoad(w, cmd);
		} else if (op == GBI_TRI1 && w.examine) {
			const s32 s[3] = {(s32)((cmd->words.w1 >> 16) & 0xff) / 10, (s32)((cmd->words.w1 >> 8) & 0xff) / 10,
					(s32)(cmd->words.w1 & 0xff) / 10};
			testTriangle(w, cmd, s, 0);
		} else if (op == GBI_TRI4 && w.examine) {
			for (s32 t = 0; t < 4; t++) {
				const s32 s[3] = {(s32)((cmd->words.w1 >> (8 * t)) & 0xf), (s32)((cmd->words.w1 >> (8 * t + 4)) & 0xf),
						(s32)((cmd->words.w0 >> (4 * t)) & 0xf)};

				if (s[0] == 0 && s[1] == 0 && s[2] == 0) {
					break;
				}

				testTriangle(w, cmd, s, (s16)(t == 3 ? 1 : t + 1));
			}
		}

		i += (s32)gbiCommandSpan(op);
	}
}

HitWalk makeWalk(const coord *start, const coord *end, const coord *dir, const Vtx *vertices, s32 numvertices,
		hitthing *out)
{
	HitWalk w = {};
	w.start = start;
	w.end = end;
	w.dir = dir;
	w.vertices = vertices;
	w.numvertices = numvertices;
	w.lowslot = 16;
	w.highslot = 0;
	w.nearest = BGHIT_FMAX;
	w.out = out;
	return w;
}

} // namespace

s32 bgTestHitOnObj(const coord *start, const coord *end, const coord *dir, const Gfx *gdl, const Gfx *gdl2,
		const Vtx *vertices, s32 numvertices, hitthing *hitthing)
{
	HitWalk w = makeWalk(start, end, dir, vertices, numvertices, hitthing);
	walkList(w, gdl);

	if (gdl2) {
		walkList(w, gdl2);
	}

	return w.hit;
}

s32 bgTestHitOnChr(const model *model, const coord *start, const coord *end, const coord *dir, const Gfx *gdl,
		const Gfx *gdl2, const Vtx *vertices, s32 numvertices, f32 *sqdistptr, hitthing *hitthing)
{
	HitWalk w = makeWalk(start, end, dir, vertices, numvertices, hitthing);
	w.chr = true;
	w.matrices = model ? model->matrices : NULL;
	w.nummatrices = model && model->definition ? model->definition->nummatrices : 0;
	w.nearest = *sqdistptr;
	walkList(w, gdl);

	if (gdl2) {
		walkList(w, gdl2);
	}

	if (w.hit) {
		*sqdistptr = w.nearest;
	}

	return w.hit;
}
