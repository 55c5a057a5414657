/*
 * Object collision geometry, extents and placement.
 *
 * Every object carries one packed geometry list (allocated once by objInit,
 * never resized): an optional perimeter (a 76-byte block or a 24-byte
 * cylinder) first, then the part-101 floor tile and the part-102 wall tile
 * when the model has those footprints, then the top-face tile. The
 * collision queries walk it exactly like a room's list, so every entry is
 * written in place, without gaps, whenever the object moves (func0f069c70).
 * geocount counts every entry present, the perimeter included.
 *
 * Model data comes from files a mod may supply: the bounding-box search is
 * bounded (500 parts, 10,000 steps) and a footprint with more than four
 * vertices counts as absent, so nothing here reads past a record.
 *
 * Index: extents, bounding box and footprints, camera-space extents, outlines, perimeter and
 * tiles, collision range, volume tests, moving and placing.
 */
#include "game/propobj.h"

#include <math.h>
#include <string.h>

#include "game/bg.h"
#include "game/pad.h"
#include "game/setup.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "propobj_local.h"
#include "system.h"

extern "C" {

// [SECTION] extents

f32 objGetLocalXMin(modelrodata_bbox *bbox) { return bbox ? bbox->xmin : 0.0f; }
f32 objGetLocalXMax(modelrodata_bbox *bbox) { return bbox ? bbox->xmax : 0.0f; }
f32 objGetLocalYMin(modelrodata_bbox *bbox) { return bbox ? bbox->ymin : 0.0f; }
f32 objGetLocalYMax(modelrodata_bbox *bbox) { return bbox ? bbox->ymax : 0.0f; }
f32 objGetLocalZMin(modelrodata_bbox *bbox) { return bbox ? bbox->zmin : 0.0f; }
f32 objGetLocalZMax(modelrodata_bbox *bbox) { return bbox ? bbox->zmax : 0.0f; }

// Smallest value of a*x + b*y + c*z over the box, found without visiting its eight corners: each
// axis takes whichever end gives the smaller product. With a = -2, xmin = -1 and xmax = 3, the x
// term is -2 * 3 = -6, not 2. Translation is not included, so callers add their own origin. A null
// box gives 0.
f32 objGetRotatedLocalMin(modelrodata_bbox *bbox, f32 a, f32 b, f32 c)
{
	if (!bbox) {
		return 0.0f;
	}
	f32 v = a >= 0.0f ? a * bbox->xmin : a * bbox->xmax;
	v += b >= 0.0f ? b * bbox->ymin : b * bbox->ymax;
	v += c >= 0.0f ? c * bbox->zmin : c * bbox->zmax;
	return v;
}

// Mirror of objGetRotatedLocalMin: with a = -2 and the same -1 to 3 range it picks xmin and gives
// 2. The sign tests have to stay opposite to those above, or the two results swap.
f32 objGetRotatedLocalMax(modelrodata_bbox *bbox, f32 a, f32 b, f32 c)
{
	if (!bbox) {
		return 0.0f;
	}
	f32 v = a <= 0.0f ? a * bbox->xmin : a * bbox->xmax;
	v += b <= 0.0f ? b * bbox->ymin : b * bbox->ymax;
	v += c <= 0.0f ? c * bbox->zmin : c * bbox->zmax;
	return v;
}

// The three factors are one column of the matrix, because vectors are multiplied as rows here:
// m[i][0] is what local axis i adds to the output x. The Y and Z variants differ only in the
// column index.
f32 objGetRotatedLocalXMinByMtx4(modelrodata_bbox *b, Mtxf *m) { return objGetRotatedLocalMin(b, m->m[0][0], m->m[1][0], m->m[2][0]); }
f32 objGetRotatedLocalXMaxByMtx4(modelrodata_bbox *b, Mtxf *m) { return objGetRotatedLocalMax(b, m->m[0][0], m->m[1][0], m->m[2][0]); }
f32 objGetRotatedLocalYMinByMtx4(modelrodata_bbox *b, Mtxf *m) { return objGetRotatedLocalMin(b, m->m[0][1], m->m[1][1], m->m[2][1]); }
f32 objGetRotatedLocalYMaxByMtx4(modelrodata_bbox *b, Mtxf *m) { return objGetRotatedLocalMax(b, m->m[0][1], m->m[1][1], m->m[2][1]); }
f32 objGetRotatedLocalZMinByMtx4(modelrodata_bbox *b, Mtxf *m) { return objGetRotatedLocalMin(b, m->m[0][2], m->m[1][2], m->m[2][2]); }
f32 objGetRotatedLocalZMaxByMtx4(modelrodata_bbox *b, Mtxf *m) { return objGetRotatedLocalMax(b, m->m[0][2], m->m[1][2], m->m[2][2]); }
f32 objGetRotatedLocalXMinByMtx3(modelrodata_bbox *b, f32 m[3][3]) { return objGetRotatedLocalMin(b, m[0][0], m[1][0], m[2][0]); }
f32 objGetRotatedLocalXMaxByMtx3(modelrodata_bbox *b, f32 m[3][3]) { return objGetRotatedLocalMax(b, m[0][0], m[1][0], m[2][0]); }
f32 objGetRotatedLocalYMinByMtx3(modelrodata_bbox *b, f32 m[3][3]) { return objGetRotatedLocalMin(b, m[0][1], m[1][1], m[2][1]); }
f32 objGetRotatedLocalYMaxByMtx3(modelrodata_bbox *b, f32 m[3][3]) { return objGetRotatedLocalMax(b, m[0][1], m[1][1], m[2][1]); }
f32 objGetRotatedLocalZMinByMtx3(modelrodata_bbox *b, f32 m[3][3]) { return objGetRotatedLocalMin(b, m[0][2], m[1][2], m[2][2]); }
f32 objGetRotatedLocalZMaxByMtx3(modelrodata_bbox *b, f32 m[3][3]) { return objGetRotatedLocalMax(b, m[0][2], m[1][2], m[2][2]); }

// [SECTION] bounding box and footprints

#define OBJ_BBOX_MAXPARTS 500
// Counts visited nodes, not parts, so a tree whose links form a loop still ends the search.
#define OBJ_BBOX_MAXSTEPS 10000

/* Pre-order: the child first, else the next sibling, else the next sibling of the nearest ancestor
 * that has one. Null at the end of the tree. */
static modelnode *s_nextNode(modelnode *node)
{
	if (node->child) {
		return node->child;
	}
	// The climb starts at the node itself, so a leaf first tries its own sibling. After the last
	// node the parent chain runs out and the loop falls through to null.
	while (node) {
		if (node->next) {
			return node->next;
		}
		node = node->parent;
	}
	return nullptr;
}

static bool s_defIsSearchable(const modeldef *def)
{
	// The scale test is written as "greater than zero" so that a NaN scale is refused along with
	// zero and negative ones.
	return def && def->rootnode && def->numparts <= OBJ_BBOX_MAXPARTS && def->scale > 0.0f;
}

// Searches the tree with its links as they stand and returns the first box in pre-order.
// modelFindBboxNode is the variant for a live model, which applies node relations on the way.
modelnode *modeldefFindBboxNode(modeldef *def)
{
	if (!s_defIsSearchable(def)) {
		return nullptr;
	}
	s32 steps = 0;
	for (modelnode *node = def->rootnode; node; node = s_nextNode(node)) {
		if (++steps > OBJ_BBOX_MAXSTEPS) {
			sysLogPrintf(LOG_WARNING,
				"modeldefFindBboxNode: walker exceeded 10000 steps (modeldef=%p rootnode=%p numparts=%d) -- suspect tree",
				(void *)def, (void *)def->rootnode, def->numparts);
			return nullptr;
		}
		// Only the low byte holds the node type; the mask drops any higher bits before the
		// comparison.
		if ((node->type & 0xff) == MODELNODETYPE_BBOX) {
			return node;
		}
	}
	return nullptr;
}

modelrodata_bbox *modeldefFindBboxRodata(modeldef *def)
{
	// The result points into the definition's own data, not at a copy, so it is shared by every
	// user of that definition.
	modelnode *node = modeldefFindBboxNode(def);
	return node && node->rodata ? &node->rodata->bbox : nullptr;
}

modelnode *modelFindBboxNode(model *model)
{
	modeldef *def = model ? model->definition : nullptr;
	if (!s_defIsSearchable(def)) {
		return nullptr;
	}
	s32 steps = 0;
	for (modelnode *node = def->rootnode; node; node = s_nextNode(node)) {
		if (++steps > OBJ_BBOX_MAXSTEPS) {
			sysLogPrintf(LOG_WARNING,
				"modelFindBboxNode: walker exceeded 10000 steps (model=%p def=%p root=%p numparts=%d) -- suspect tree",
				(void *)model, (void *)def, (void *)def->rootnode, def->numparts);
			return nullptr;
		}
		// The relation calls run before s_nextNode reads this node's child, so any change they
		// make to the links decides where this same walk goes next. For that reason this function,
		// unlike the definition-only search, can alter state while it looks.
		switch (node->type & 0xff) {
		case MODELNODETYPE_BBOX:
			return node;
		case MODELNODETYPE_DISTANCE:
			modelApplyDistanceRelations(model, node);
			break;
		case MODELNODETYPE_TOGGLE:
			modelApplyToggleRelations(model, node);
			break;
		case MODELNODETYPE_HEADSPOT:
			modelApplyHeadRelations(model, node);
			break;
		default:
			break;
		}
	}
	return nullptr;
}

modelrodata_bbox *modelFindBboxRodata(model *model)
{
	modelnode *node = modelFindBboxNode(model);
	return node && node->rodata ? &node->rodata->bbox : nullptr;
}

modelnode *objFindBboxNode(defaultobj *obj)
{
	return obj ? modelFindBboxNode(obj->model) : nullptr;
}

modelrodata_bbox *objFindBboxRodata(defaultobj *obj)
{
	return obj ? modelFindBboxRodata(obj->model) : nullptr;
}

modelrodata_type19 *modelGetType19PartRodata(modeldef *def, s32 partnum)
{
	modelnode *node = modelGetPart(def, partnum);
	// A part number can exist in a model yet belong to another node type, whose data has a
	// different layout. The type is therefore checked before the data is read as a footprint.
	if (!node || (node->type & 0xff) != MODELNODETYPE_19 || !node->rodata) {
		return nullptr;
	}
	modelrodata_type19 *fp = &node->rodata->type19;
	if (fp->numvertices < 0 || fp->numvertices > 4) {
		sysLogPrintf(LOG_WARNING, "PROP: footprint part %d has %d vertices -- ignored", partnum, fp->numvertices);
		return nullptr;
	}
	return fp;
}

s32 objModelMatrixIndexIsValid(model *model, s32 index)
{
	// The order matters: the pointers are tested before nummatrices is read, and the valid range
	// is 0 to nummatrices - 1.
	return model && model->definition && model->matrices && index >= 0 && index < model->definition->nummatrices;
}

// [SECTION] camera-space extents

} // extern "C"

/* Calls fn(node's box, its matrix) for every bounding-box node of the model that has a matrix. */
template <typename Fn> static void s_eachBboxInCameraSpace(model *model, Fn fn)
{
	modeldef *def = model ? model->definition : nullptr;
	if (!s_defIsSearchable(def) || !model->matrices) {
		return;
	}
	s32 steps = 0;
	// Reaching the step limit ends the walk quietly here, without a log line, and the boxes
	// already handed to fn still count. No relations are applied, so the links are followed as
	// they were last left.
	for (modelnode *node = def->rootnode; node && ++steps <= OBJ_BBOX_MAXSTEPS; node = s_nextNode(node)) {
		if ((node->type & 0xff) == MODELNODETYPE_BBOX && node->rodata) {
			// A node without a matrix has no position to measure, so it is skipped and the walk
			// goes on.
			if (Mtxf *mtx = modelFindNodeMtx(model, node, 0)) {
				fn(&node->rodata->bbox, mtx);
			}
		}
	}
}

extern "C" {

void objEachBboxNode(model *model, void (*fn)(modelrodata_bbox *box, Mtxf *mtx, void *ctx), void *ctx)
{
	// The lambda captures by reference, which is valid because the walk finishes before this
	// function returns. ctx is passed through untouched.
	s_eachBboxInCameraSpace(model, [&](modelrodata_bbox *box, Mtxf *mtx) { fn(box, mtx, ctx); });
}

// Depth range of the boxes that overlap a rectangle in x and y. Returns 0 and leaves max and min
// unwritten when none does, so the caller must test the result before using them.
s32 func0f0679ac(model *model, f32 *max, f32 *min, f32 centre[2], f32 halfsize[2])
{
	bool any = false;
	s_eachBboxInCameraSpace(model, [&](modelrodata_bbox *box, Mtxf *mtx) {
		const f32 xlo = mtx->m[3][0] + objGetRotatedLocalXMinByMtx4(box, mtx);
		const f32 xhi = mtx->m[3][0] + objGetRotatedLocalXMaxByMtx4(box, mtx);
		const f32 ylo = mtx->m[3][1] + objGetRotatedLocalYMinByMtx4(box, mtx);
		const f32 yhi = mtx->m[3][1] + objGetRotatedLocalYMaxByMtx4(box, mtx);
		// Strict comparisons make touching edges count as overlap: with centre 0 and half-size 10,
		// a box that starts exactly at 10 is still included.
		if (xhi < centre[0] - halfsize[0] || xlo > centre[0] + halfsize[0] || yhi < centre[1] - halfsize[1]
			|| ylo > centre[1] + halfsize[1]) {
			return;
		}
		const f32 zlo = mtx->m[3][2] + objGetRotatedLocalZMinByMtx4(box, mtx);
		const f32 zhi = mtx->m[3][2] + objGetRotatedLocalZMaxByMtx4(box, mtx);
		// The first accepted box overwrites both outputs, so whatever the caller left in them does
		// not affect the range.
		if (!any || zhi > *max) *max = zhi;
		if (!any || zlo < *min) *min = zlo;
		any = true;
	});
	return any ? 1 : 0;
}

// Range along one axis over all boxes that have a matrix. There is no return value: if no box is
// found, max and min keep what the caller put there, so callers should preset them.
void func0f067bc4(model *model, f32 *max, f32 *min, s32 axis)
{
	bool any = false;
	s_eachBboxInCameraSpace(model, [&](modelrodata_bbox *box, Mtxf *mtx) {
		// An out-of-range axis is clamped instead of refused: -1 becomes x and 7 becomes z, which
		// keeps the matrix index within its first three columns.
		const s32 a = axis < 0 ? 0 : axis > 2 ? 2 : axis;
		const f32 lo = mtx->m[3][a] + objGetRotatedLocalMin(box, mtx->m[0][a], mtx->m[1][a], mtx->m[2][a]);
		const f32 hi = mtx->m[3][a] + objGetRotatedLocalMax(box, mtx->m[0][a], mtx->m[1][a], mtx->m[2][a]);
		if (!any || hi > *max) *max = hi;
		if (!any || lo < *min) *min = lo;
		any = true;
	});
}

// [SECTION] outlines

s32 objCalculateGeoBlockVertices(f32 xmin, f32 xmax, f32 ymin, f32 ymax, f32 zmin, f32 zmax, Mtxf *mtx,
	geoblock *block)
{
	// Builds the outline of the rotated box as seen from above. The eight corners are projected to
	// x and z, duplicates are dropped, and the outermost points are written as one ring.
	struct P {
		f64 x, z;
	};
	const f64 xs[2] = {xmin, xmax}, ys[2] = {ymin, ymax}, zs[2] = {zmin, zmax};
	P pts[8];
	s32 n = 0;

	for (s32 i = 0; i < 2; i++) {
		for (s32 j = 0; j < 2; j++) {
			for (s32 k = 0; k < 2; k++) {
				// Only the rotation is applied here. The translation is added when the vertices
				// are stored, so the duplicate test works on small numbers near the origin.
				const P c = {
					xs[i] * mtx->m[0][0] + ys[j] * mtx->m[1][0] + zs[k] * mtx->m[2][0],
					xs[i] * mtx->m[0][2] + ys[j] * mtx->m[1][2] + zs[k] * mtx->m[2][2],
				};
				bool dup = false;
				for (s32 r = 0; r < n && !dup; r++) {
					// An unturned box projects its top and bottom corners onto the same points, so
					// eight corners shrink to four. The tolerance of 0.001 on both axes absorbs
					// rounding differences.
					dup = fabs(c.x - pts[r].x) < 0.001 && fabs(c.z - pts[r].z) < 0.001;
				}
				if (!dup) {
					pts[n++] = c;
				}
			}
		}
	}

	// Finds the left, bottom, right and top extremes. The tie-breaks make an axis-aligned
	// rectangle yield four different corners: for (0,0), (2,0), (2,2), (0,2), left takes (0,0),
	// bottom (2,0), right (2,2) and top (0,2). Changing one of them could pick a corner twice and
	// lose another.
	s32 l = 0, b = 0, r = 0, t = 0;
	for (s32 i = 1; i < n; i++) {
		const P &p = pts[i];
		if (p.x < pts[l].x || (p.x == pts[l].x && p.z < pts[l].z)) l = i;
		if (p.z < pts[b].z || (p.z == pts[b].z && p.x > pts[b].x)) b = i;
		if (p.x > pts[r].x || (p.x == pts[r].x && p.z > pts[r].z)) r = i;
		if (p.z > pts[t].z || (p.z == pts[t].z && p.x < pts[t].x)) t = i;
	}

	s32 cands[8];
	s32 numcands = 0;
	for (s32 i = 0; i < n; i++) {
		if (i != l && i != b && i != r && i != t) {
			cands[numcands++] = i;
		}
	}

	P out[8];
	s32 numout = 0;
	// Adds at most one extra point between two neighbouring extremes. Four extremes and four
	// chords give eight points at most, which is the size of out.
	auto chord = [&](s32 pi, s32 qi) {
		if (pi == qi) {
			return;
		}
		const P &p = pts[pi], &q = pts[qi];
		for (s32 c = 0; c < numcands; c++) {
			const P &cp = pts[cands[c]];
			// Cross-product test for a point outside the line from p to q. With p = (0,2) and q =
			// (2,0), the point (0,0) gives 0 > -4 and is added, while (2,2) gives -4 > 0 and is
			// rejected. A point exactly on the line is not added. Swapping p and q reverses the
			// test.
			if ((p.x - q.x) * (cp.z - q.z) > (cp.x - q.x) * (p.z - q.z)) {
				out[numout++] = cp;
				return;
			}
		}
	};

	out[numout++] = pts[l];
	chord(l, b);
	// One corner can be two extremes at once, for example both leftmost and bottommost; it is
	// written once. The top is also compared with the left because the ring closes there.
	if (b != l) out[numout++] = pts[b];
	chord(b, r);
	if (r != b) out[numout++] = pts[r];
	chord(r, t);
	if (t != r && t != l) out[numout++] = pts[t];
	chord(t, l);

	for (s32 i = 0; i < numout && i < GEO_MAX_BLOCK_VERTICES; i++) {
		block->vertices[i][0] = (f32)out[i].x + mtx->m[3][0];
		block->vertices[i][1] = (f32)out[i].z + mtx->m[3][2];
	}
	return numout < GEO_MAX_BLOCK_VERTICES ? numout : GEO_MAX_BLOCK_VERTICES;
}

// Lowest and highest world y of the whole rotated box. With a null box both equal the matrix's own
// y, giving a block without height.
static void s_blockHeights(modelrodata_bbox *bbox, Mtxf *mtx, geoblock *block)
{
	block->ymin = mtx->m[3][1] + objGetRotatedLocalYMinByMtx4(bbox, mtx);
	block->ymax = mtx->m[3][1] + objGetRotatedLocalYMaxByMtx4(bbox, mtx);
}

void objCalculateGeoBlockFromBboxAndMtx(modelrodata_bbox *bbox, Mtxf *mtx, geoblock *block)
{
	block->header.numvertices = (u8)objCalculateGeoBlockVertices(bbox->xmin, bbox->xmax, bbox->ymin, bbox->ymax,
		bbox->zmin, bbox->zmax, mtx, block);
	block->header.type = GEOTYPE_BLOCK;
	s_blockHeights(bbox, mtx, block);
}

void objCalculateGeoBlockFromNode19Data(modelrodata_type19 *rodata, modelrodata_bbox *bbox, Mtxf *mtx, geoblock *block)
{
	// The count is clamped again because this function can be called with data that did not pass
	// through modelGetType19PartRodata.
	const s32 n = rodata->numvertices < 0 ? 0 : rodata->numvertices > 4 ? 4 : rodata->numvertices;
	for (s32 i = 0; i < n; i++) {
		// The vertices keep the order of the model data; no outline is worked out here. Only x and
		// z are computed, since a block takes its heights from the box.
		const f32 *v = rodata->vertices[i];
		block->vertices[i][0] = v[0] * mtx->m[0][0] + v[1] * mtx->m[1][0] + v[2] * mtx->m[2][0] + mtx->m[3][0];
		block->vertices[i][1] = v[0] * mtx->m[0][2] + v[1] * mtx->m[1][2] + v[2] * mtx->m[2][2] + mtx->m[3][2];
	}
	block->header.numvertices = (u8)n;
	block->header.type = GEOTYPE_BLOCK;
	s_blockHeights(bbox, mtx, block);
}

// [SECTION] perimeter and tiles

/* bobymid of the five hover types: how high a hover vehicle's body rides above its ground. */
static const f32 s_HovBobYMid[5] = {90, 80, 70, 170, 170};

static f32 s_hovBobYMid(u8 type)
{
	// A type of 5 or more falls back to the first entry, 90, so the table is not read past its
	// end.
	return s_HovBobYMid[type < 5 ? type : 0];
}

s32 objUsesVehicleBase(const modeldef *def)
{
	return objModeldefHasSkeleton(def, OBJSKEL_HOVERBIKE) || objModeldefHasSkeleton(def, OBJSKEL_BASIC)
		|| objModeldefHasSkeleton(def, OBJSKEL_DOROZUFO) || objModeldefHasSkeleton(def, OBJSKEL_DROPSHIP);
}

// Writes the perimeter for the given position and rotation into entry, which must have room for
// the shape the object's flags select. It reads nothing from entry, so the same call serves a
// first build and a refresh.
void func0f069850(defaultobj *obj, coord *pos, f32 realrot[3][3], void *entry)
{
	modelrodata_bbox *bbox = objFindBboxRodata(obj);
	Mtxf mtx;
	mtx3ToMtx4(realrot, &mtx);
	mtx4SetTranslation(pos, &mtx);

	// Part 100 only counts as a footprint node: any other node's data is not shaped like one.
	modeldef *def = obj->model ? obj->model->definition : nullptr;
	modelrodata_type19 *base = objUsesVehicleBase(def) ? modelGetType19PartRodata(def, OBJPART_VEHICLEBASE) : nullptr;

	// s_perimSize uses this same flag to decide how many bytes the perimeter takes. The two have
	// to agree, or the tiles behind it would be looked for at the wrong offset.
	if (obj->flags3 & OBJFLAG3_PERIMCYLINDER) {
		geocyl *cyl = (geocyl *)entry;
		cyl->header.type = GEOTYPE_CYL;
		cyl->header.flags = GEOFLAG_WALL | GEOFLAG_BLOCKSIGHT | GEOFLAG_BLOCKSHOTS;
		cyl->x = pos->x;
		cyl->z = pos->z;
		cyl->radius = 90.0f;
		cyl->ymin = mtx.m[3][1] + objGetRotatedLocalYMinByMtx4(bbox, &mtx);
		cyl->ymax = mtx.m[3][1] + objGetRotatedLocalYMaxByMtx4(bbox, &mtx);
	} else {
		// The block paths do not touch header.flags, so these keep the value set earlier; the
		// cylinder path above writes its own.
		geoblock *block = (geoblock *)entry;
		if (base) {
			objCalculateGeoBlockFromNode19Data(base, bbox, &mtx, block);
		} else if (bbox) {
			objCalculateGeoBlockFromBboxAndMtx(bbox, &mtx, block);
		} else {
			// Without a footprint or box the entry still becomes a valid block, with no vertices
			// and no height, so the list keeps its layout.
			block->header.type = GEOTYPE_BLOCK;
			block->header.numvertices = 0;
			block->ymin = 0;
			block->ymax = 0;
		}
	}

	// Hover vehicles replace the heights worked out above with ones measured from the ground below
	// them. For type 1 with ground 100, a local ymax of 50 and scale 1, ymax is 80 + 100 + 50 =
	// 230 and ymin is 120. The box is multiplied by the scale here because this sum bypasses the
	// rotation matrix.
	if (obj->type == OBJTYPE_HOVERBIKE || obj->type == OBJTYPE_HOVERPROP) {
		hov *h = obj->type == OBJTYPE_HOVERBIKE ? &((hoverbikeobj *)obj)->hov : &((hoverpropobj *)obj)->hov;
		const f32 scale = obj->model ? obj->model->scale : 1.0f;
		const f32 ymax = s_hovBobYMid(h->type) + h->ground + objGetLocalYMax(bbox) * scale;
		const f32 ymin = h->ground + 20.0f;
		// Both shapes start with the header and the two heights.
		if (obj->flags3 & OBJFLAG3_PERIMCYLINDER) {
			((geocyl *)entry)->ymax = ymax;
			((geocyl *)entry)->ymin = ymin;
		} else {
			((geoblock *)entry)->ymax = ymax;
			((geoblock *)entry)->ymin = ymin;
		}
	}
}

static void s_rotate(f32 rot[3][3], const coord *pos, f32 x, f32 y, f32 z, coord *out)
{
	out->x = x * rot[0][0] + y * rot[1][0] + z * rot[2][0] + pos->x;
	out->y = x * rot[0][1] + y * rot[1][1] + z * rot[2][1] + pos->y;
	out->z = x * rot[0][2] + y * rot[1][2] + z * rot[2][2] + pos->z;
}

// The corners are listed around the edge of the face, so neighbours in the array are neighbours on
// the tile and the outline does not cross itself.
static void s_boxFace(modelrodata_bbox *bbox, f32 y, f32 rot[3][3], coord *pos, coord out[4])
{
	s_rotate(rot, pos, bbox->xmin, y, bbox->zmin, &out[0]);
	s_rotate(rot, pos, bbox->xmin, y, bbox->zmax, &out[1]);
	s_rotate(rot, pos, bbox->xmax, y, bbox->zmax, &out[2]);
	s_rotate(rot, pos, bbox->xmax, y, bbox->zmin, &out[3]);
}

void func0f070a1c(modelrodata_bbox *bbox, f32 realrot[3][3], coord *pos, coord out[4])
{
	s_boxFace(bbox, bbox->ymin, realrot, pos, out);
}

void func0f070bd0(modelrodata_type19 *rodata, f32 realrot[3][3], coord *pos, coord out[4])
{
	for (s32 i = 0; i < 4; i++) {
		s_rotate(realrot, pos, rodata->vertices[i][0], rodata->vertices[i][1], rodata->vertices[i][2], &out[i]);
	}
}

static void s_fillTile(geotilef *tile, u16 flags, const coord v[4])
{
	tile->header.type = GEOTYPE_TILE_F;
	tile->header.flags = flags;
	tile->header.numvertices = 4;
	tile->floorcol = 0xfff;
	tile->floortype = 0;
	// min and max hold vertex indices, not coordinates: for each axis, which vertex is lowest and
	// which is highest. Ties keep the earlier vertex, so a level tile has index 0 for both on y.
	u8 mins[3] = {0, 0, 0}, maxs[3] = {0, 0, 0};
	for (s32 i = 0; i < 4; i++) {
		tile->vertices[i][0] = v[i].x;
		tile->vertices[i][1] = v[i].y;
		tile->vertices[i][2] = v[i].z;
		for (s32 a = 0; a < 3; a++) {
			if (v[i].f[a] < v[mins[a]].f[a]) mins[a] = (u8)i;
			if (v[i].f[a] > v[maxs[a]].f[a]) maxs[a] = (u8)i;
		}
	}
	memcpy(tile->min, mins, 3);
	memcpy(tile->max, maxs, 3);
}

void func0f070ca0(defaultobj *obj, geotilef *tile, u16 flags, modelrodata_bbox *bbox, modelrodata_type19 *rodata)
{
	coord v[4];
	// The box wins when both sources are given, and it yields the bottom face. With neither, the
	// tile is left as it was.
	if (bbox) {
		func0f070a1c(bbox, obj->realrot, &obj->prop->pos, v);
	} else if (rodata) {
		func0f070bd0(rodata, obj->realrot, &obj->prop->pos, v);
	} else {
		return;
	}
	s_fillTile(tile, flags, v);
}

void objBuildTopFaceTile(defaultobj *obj, geotilef *tile, u16 flags, modelrodata_bbox *bbox)
{
	coord v[4];
	// Uses the box without a check, so the caller must make sure it is not null.
	s_boxFace(bbox, bbox->ymax, obj->realrot, &obj->prop->pos, v);
	s_fillTile(tile, flags, v);
}

// Byte offset from the start of the list to the first tile; 0 means the list begins with a tile.
static u32 s_perimSize(const defaultobj *obj)
{
	if (!(obj->hidden2 & OBJH2FLAG_HASPERIMETER)) {
		return 0;
	}
	return (obj->flags3 & OBJFLAG3_PERIMCYLINDER) ? OBJGEO_CYLSIZE : OBJGEO_BLOCKSIZE;
}

// Rewrites the tiles behind the perimeter from the current position and rotation. The slots are
// filled in the fixed order floor, wall, top face.
void func0f069b4c(defaultobj *obj)
{
	u8 *list = (u8 *)obj->geotilef;
	if (!list || !obj->prop || !obj->model) {
		return;
	}
	const u32 perim = s_perimSize(obj);
	// geocount includes the perimeter, so a count of 3 with a perimeter leaves two tiles.
	const s32 numtiles = obj->geocount - (perim ? 1 : 0);
	modeldef *def = obj->model->definition;
	u8 *ptr = list + perim;
	s32 written = 0;

	// The counts objInit made bound every write: the list never grows.
	if (modelrodata_type19 *fp = modelGetType19PartRodata(def, OBJPART_FLOOR); fp && written < numtiles) {
		const u16 flags = obj->type == OBJTYPE_ESCASTEP ? GEOFLAG_FLOOR | GEOFLAG_CEILING | GEOFLAG_LIFTFLOOR
		                                                : GEOFLAG_FLOOR | GEOFLAG_CEILING;
		func0f070ca0(obj, (geotilef *)ptr, flags, nullptr, fp);
		ptr += OBJGEO_TILESIZE;
		written++;
	}
	if (modelrodata_type19 *fp = modelGetType19PartRodata(def, OBJPART_WALL); fp && written < numtiles) {
		func0f070ca0(obj, (geotilef *)ptr, GEOFLAG_WALL | GEOFLAG_BLOCKSIGHT | GEOFLAG_BLOCKSHOTS, nullptr, fp);
		ptr += OBJGEO_TILESIZE;
		written++;
	}

	modelrodata_bbox *bbox = objFindBboxRodata(obj);
	if ((obj->hidden2 & OBJH2FLAG_HASTOPFACE) && obj->geocount > 0 && numtiles > 0 && bbox) {
		// The top face sits in the last tile slot. With two tiles that is one tile size past the
		// perimeter.
		geotilef *top = (geotilef *)(list + perim + (u32)(numtiles - 1) * OBJGEO_TILESIZE);
		// The slot is rewritten only if it already holds a floor or ceiling tile, so a wall tile
		// in the last place is not overwritten. This also means the slot must have been set up
		// once before refreshes can move it.
		if (top->header.type == GEOTYPE_TILE_F && (top->header.flags & (GEOFLAG_FLOOR | GEOFLAG_CEILING))) {
			objBuildTopFaceTile(obj, top, GEOFLAG_FLOOR | GEOFLAG_CEILING, bbox);
		}
	}
}

void func0f069c1c(defaultobj *obj)
{
	if (!obj->geotilef || !obj->prop) {
		return;
	}
	// The perimeter is rebuilt even when the object has no model, as an empty shape; the tile step
	// returns early in that case.
	if (obj->hidden2 & OBJH2FLAG_HASPERIMETER) {
		func0f069850(obj, &obj->prop->pos, obj->realrot, obj->geotilef);
	}
	func0f069b4c(obj);
}

// [SECTION] collision range

s32 objUpdateGeometry(prop *prop, u8 **start, u8 **end)
{
	// Yields the byte range a collision query should walk, with end one past the last entry. A
	// return of 0 leaves both pointers null.
	defaultobj *obj = prop->obj;
	*start = nullptr;
	*end = nullptr;
	if (!obj || !obj->geotilef || (obj->flags3 & OBJFLAG3_NOGEOMETRY) || obj->geocount <= 0) {
		return 0;
	}
	u8 *list = (u8 *)obj->geotilef;
	const u32 perim = s_perimSize(obj);
	if (!perim) {
		*start = list;
		*end = list + OBJGEO_TILESIZE * (u32)obj->geocount;
		return 1;
	}
	// One entry of the count is the perimeter, whose size differs from a tile's, so it is measured
	// separately: a count of 3 ends at the perimeter plus two tiles.
	u8 *tilesend = list + perim + OBJGEO_TILESIZE * (u32)(obj->geocount - 1);
	// When the perimeter is switched off or open, the range starts behind it instead of vanishing,
	// so floor and wall tiles still collide.
	if ((obj->flags & OBJFLAG_COLLIDES) && !(obj->hidden & (OBJHFLAG_PERIMDISABLED | OBJHFLAG_PERIMOPEN))) {
		*start = list;
		*end = tilesend;
		return 1;
	}
	// The perimeter was the only entry, and it is not active.
	if (obj->geocount <= 1) {
		return 0;
	}
	*start = list + perim;
	*end = tilesend;
	return 1;
}

void objGetBbox(prop *prop, f32 *radius, f32 *ymax, f32 *ymin)
{
	defaultobj *obj = prop->obj;
	// Unlike objSetPerimEnabled, this expects a non-null prop. Objects without a perimeter get
	// radius 1 and zero heights.
	if (obj && obj->geotilef && (obj->hidden2 & OBJH2FLAG_HASPERIMETER)) {
		if (obj->flags3 & OBJFLAG3_PERIMCYLINDER) {
			*radius = obj->geocyl->radius;
			*ymax = obj->geocyl->ymax;
			*ymin = obj->geocyl->ymin;
		} else {
			*radius = obj->model ? modelGetEffectiveScale(obj->model) : 1.0f;
			*ymax = obj->geoblock->ymax;
			*ymin = obj->geoblock->ymin;
		}
		return;
	}
	*radius = 1.0f;
	*ymax = 0.0f;
	*ymin = 0.0f;
}

void objSetPerimEnabled(prop *prop, s32 enable)
{
	if (!prop || !prop->obj) {
		return;
	}
	// Only a flag changes; the geometry stays in the list and objUpdateGeometry leaves it out on
	// the next query. Enabling does not clear OBJHFLAG_PERIMOPEN, so a perimeter that is open
	// stays out of the range.
	if (enable) {
		prop->obj->hidden &= ~OBJHFLAG_PERIMDISABLED;
	} else {
		prop->obj->hidden |= OBJHFLAG_PERIMDISABLED;
	}
}

f32 objGetRadius(defaultobj *obj)
{
	return obj->type == OBJTYPE_KEY ? OBJ_RADIUS_KEY : OBJ_RADIUS_DEFAULT;
}

// Gap left between an object and the floor when func0f06a730 drops it there: none for weapons, 4
// units for the rest.
f32 func0f06a620(defaultobj *obj)
{
	return obj->type == OBJTYPE_WEAPON ? 0.0f : 4.0f;
}

// [SECTION] volume tests

s32 func0f0675c8(coord *pos, f32 r, modelrodata_bbox *bbox, Mtxf *mtx)
{
	Mtxf inv;
	mtx000170e4(mtx, &inv);
	// The offset from the box's origin is turned into the box's own axes, where its limits are
	// plain ranges.
	coord off = {{{pos->x - mtx->m[3][0], pos->y - mtx->m[3][1], pos->z - mtx->m[3][2]}}};
	coord ext = {{{r, r, r}}};
	coord loff, lext;
	mtx4RotateVec(&inv, &off, &loff);
	mtx4RotateVec(&inv, &ext, &lext);
	const f32 mins[3] = {bbox->xmin, bbox->ymin, bbox->zmin};
	const f32 maxs[3] = {bbox->xmax, bbox->ymax, bbox->zmax};
	for (s32 a = 0; a < 3; a++) {
		// The turned extent can come out negative, so its size is taken before it widens the
		// range.
		const f32 e = fabsf(lext.f[a]);
		// Touching counts as a hit: with a maximum of 10, an offset of 12 and an extent of 3, 10
		// >= 9 holds. The negated form makes a NaN position fail the test.
		if (!(maxs[a] >= loff.f[a] - e && mins[a] <= loff.f[a] + e)) {
			return 0;
		}
	}
	return 1;
}

static f32 s_dot(const coord *a, const coord *b)
{
	return a->x * b->x + a->y * b->y + a->z * b->z;
}

// Tests a point against a box with its own axes: look is its z, up its y and normal its x. The
// half-sizes widen the box along those axes, not the world's. The axes should have unit length,
// since the dot products are compared directly with distances.
s32 func0f0677ac(coord *point, coord *halfsizes, coord *centre, coord *normal, coord *up, coord *look, f32 xmin,
	f32 xmax, f32 ymin, f32 ymax, f32 zmin, f32 zmax)
{
	const coord d = {{{point->x - centre->x, point->y - centre->y, point->z - centre->z}}};
	f32 v = s_dot(&d, look);
	// The limits themselves are inside: with zmax 50 and a half-size of 10, a value of 60 passes
	// and 61 fails.
	if (v > halfsizes->z + zmax || v < zmin - halfsizes->z) {
		return 0;
	}
	v = s_dot(&d, up);
	if (v > halfsizes->y + ymax || v < ymin - halfsizes->y) {
		return 0;
	}
	v = s_dot(&d, normal);
	if (v > halfsizes->x + xmax || v < xmin - halfsizes->x) {
		return 0;
	}
	return 1;
}

s32 func0f0678f8(coord *point, coord *halfsizes, s32 padnum)
{
	pad p{};
	// Asks only for the fields the test reads; the rest of the pad stays zero.
	padUnpack(padnum, PADFIELD_POS | PADFIELD_LOOK | PADFIELD_UP | PADFIELD_NORMAL | PADFIELD_BBOX, &p);
	return func0f0677ac(point, halfsizes, &p.pos, &p.normal, &p.up, &p.look, p.bbox.xmin, p.bbox.xmax, p.bbox.ymin,
		p.bbox.ymax, p.bbox.zmin, p.bbox.zmax);
}

s32 func0f06797c(coord *point, f32 r, s32 padnum)
{
	// The margin is a cube, not a sphere, so a point may be off by r on all three axes at once and
	// still pass.
	coord half = {{{r, r, r}}};
	return func0f0678f8(point, &half, padnum);
}

// [SECTION] moving and placing

void func0f069c70(defaultobj *obj, s32 refreshgeo, s32 refreshrooms)
{
	prop *p = obj->prop;
	if (!p) {
		return;
	}
	// The geometry is built from prop->pos and realrot, so callers must store both before this
	// call. With refreshgeo at 0 the collision list stays where it was.
	if (refreshgeo) {
		func0f069c1c(obj);
	}
	if (refreshrooms) {
		setup0f0923d4(obj);
	}
	propCalculateShadeInfo(p, obj->nextcol, obj->floorcol);
	coordTriggerProxies(&p->pos, 0);
}

void func0f06a580(defaultobj *obj, coord *pos, Mtxf *mtx, RoomNum *rooms)
{
	prop *p = obj->prop;
	if (!p) {
		return;
	}
	// Position and rotation are stored first because func0f069c70 reads them to rebuild the
	// geometry.
	mtx4ToMtx3(mtx, obj->realrot);
	p->pos = *pos;
	// The prop leaves its old rooms while p->rooms still lists them; copying the new list first
	// would lose that record.
	propDeregisterRooms(p);
	roomsCopySafe(rooms, p->rooms, 8);
	func0f069c70(obj, 1, 1);
	// Runs after func0f069c70 has handed nextcol to the shade calculation, so the object starts
	// with that colour in shadecol too.
	memcpy(obj->shadecol, obj->nextcol, 4);
}

/* The half-turn the placement rules use (slightly under pi, as the game's full turn). */
#define OBJ_HALFTURN 3.1410925f
// One and a half times the half-turn: 3.1410925 * 1.5 = 4.711639. Keep the two in step.
#define OBJ_THREEQUARTERTURN 4.711639f

// Places an object so that one of its faces meets centre, or the floor found there. pos and rooms
// are a known starting point from which func0f065e74 works out the rooms of the final place.
void func0f06a730(defaultobj *obj, coord *pos, Mtxf *mtx, RoomNum *rooms, coord *centre)
{
	if (!obj->prop) {
		return;
	}
	// Without a box every extent is 0, so the object's origin itself is put at the target.
	modelrodata_bbox *bbox = objFindBboxRodata(obj);
	const f32 ymin = objGetLocalYMin(bbox), ymax = objGetLocalYMax(bbox);
	Mtxf m;
	coord place;
	RoomNum newrooms[8];

	if (obj->flags & OBJFLAG_UPSIDEDOWN) {
		Mtxf rot;
		mtx4LoadZRotation(OBJ_HALFTURN, &rot);
		mtx4MultMtx4(mtx, &rot, &m);
		for (s32 a = 0; a < 3; a++) {
			// After the half-turn the ymax face is the one to put at centre, so the origin moves
			// back along the turned y axis by ymax.
			place.f[a] = centre->f[a] - ymax * m.m[1][a];
		}
	} else if (obj->flags & OBJFLAG_UPRIGHT) {
		m = *mtx;
		for (s32 a = 0; a < 3; a++) {
			// With ymin = -20, an unturned y axis and centre y at 100, the origin goes to 120 and
			// the bottom face lands on 100.
			place.f[a] = centre->f[a] - ymin * m.m[1][a];
		}
	} else {
		m = *mtx;
		// Picks the local axis closest to vertical, judged by the size of its world y part. Ties
		// keep the earlier axis.
		s32 axis = 0;
		if (fabsf(m.m[1][1]) > fabsf(m.m[axis][1])) axis = 1;
		if (fabsf(m.m[2][1]) > fabsf(m.m[axis][1])) axis = 2;
		const f32 lo[3] = {objGetLocalXMin(bbox), ymin, objGetLocalZMin(bbox)};
		const f32 hi[3] = {objGetLocalXMax(bbox), ymax, objGetLocalZMax(bbox)};
		const f32 ay = m.m[axis][1];
		// e is the end of that axis that lies lower in the world and o the upper one. For an axis
		// pointing straight down with range -5 to 15, e is 15, and the origin must sit 15 above
		// the surface.
		const f32 e = ay < 0.0f ? hi[axis] : lo[axis];
		const f32 o = ay < 0.0f ? lo[axis] : hi[axis];

		for (s32 a = 0; a < 3; a++) {
			place.f[a] = centre->f[a] - e * m.m[axis][a];
		}
		// These rooms belong to the provisional place and only serve the floor search; they are
		// worked out again below once the height is final.
		func0f065e74(pos, rooms, &place, newrooms);

		f32 floory = 0.0f;
		const s32 room = cdFindFloorRoomYColourFlagsAtPos(&place, newrooms, &floory, &obj->floorcol, nullptr);
		// If no floor is found, the object stays with its lower face at centre.
		if (room > 0) {
			const f32 clearance = func0f06a620(obj);
			bool onobj = false;
			if (prop *other = objFindByPos(&place, newrooms)) {
				u8 *start, *end;
				// Only an object whose active range starts with a block can be rested on. One with
				// a cylinder, or with its perimeter switched off, is passed over and the floor is
				// used.
				if (propUpdateGeometry(other, &start, &end) && start && ((geo *)start)->type == GEOTYPE_BLOCK) {
					const geoblock *block = (const geoblock *)start;
					// The object's top, if left on the floor, must reach above the block's
					// underside. With floor 0, an upright axis from -5 to 15 and clearance 4, the
					// top is at 24: a block from 10 to 30 is in the way and the origin goes to 35,
					// while one starting at 40 leaves room underneath.
					if (block->ymax > floory && floory + (o - e) * ay + clearance > block->ymin) {
						place.y = block->ymax - ay * e;
						obj->hidden |= OBJHFLAG_RESTSONOBJECT;
						onobj = true;
					}
				}
			}
			if (!onobj) {
				place.y = floory - e * ay + clearance;
			}
		}
	}

	func0f065e74(pos, rooms, &place, newrooms);
	func0f06a580(obj, &place, &m, newrooms);
}

// Places an object with its zmin face at centre after a half-turn about y and a three-quarter turn
// about x. There is no floor search, so the height comes from centre alone.
void func0f06ab60(defaultobj *obj, coord *pos, Mtxf *mtx, RoomNum *rooms, coord *centre)
{
	if (!obj->prop) {
		return;
	}
	modelrodata_bbox *bbox = objFindBboxRodata(obj);
	Mtxf roty, rotx, turn, m;
	mtx4LoadYRotation(OBJ_HALFTURN, &roty);
	mtx4LoadXRotation(OBJ_THREEQUARTERTURN, &rotx);
	mtx4MultMtx4(&roty, &rotx, &turn);
	mtx4MultMtx4(mtx, &turn, &m);

	const f32 zmin = objGetLocalZMin(bbox);
	coord place;
	for (s32 a = 0; a < 3; a++) {
		// Moves the origin back along the turned z axis, so that the local point (0, 0, zmin)
		// lands exactly on centre.
		place.f[a] = centre->f[a] - zmin * m.m[2][a];
	}
	RoomNum newrooms[8];
	func0f065e74(pos, rooms, &place, newrooms);
	func0f06a580(obj, &place, &m, newrooms);
}

} // extern "C"
