/*
 * Model hit tests: where a ray or a short path strikes a prop's model.
 *
 * Props drawn this frame (PROPFLAG_ONSCREEN) have camera-space matrices, so
 * the ray tests take camera-space rays and move them into a node's space by
 * the inverse of its matrix; off-screen props fall back to their collision
 * geometry. The box tests widen every box by var8005efc0 while it is
 * positive; the character tests set it and always put it back to 0 before
 * they return, since the model code's own box test reads the same value.
 *
 * Models come from mods, so every walk is bounded (MODELHIT_MAX_STEPS) and a
 * gun display list whose rebased address leaves the model's block is
 * skipped with a warning rather than read.
 *
 * Index:
 *   [SECTION] walks and lists
 *   [SECTION] ray tests
 *   [SECTION] path tests
 */
#include "game/modelhit.h"

#include <math.h>

#include "game/camera.h"
#include "game/chr.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "lib/collision.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "modasset_compiler.h"
#include "system.h"

model *g_EmbedModel;
modelnode *g_EmbedNode;
u32 g_EmbedSide;
s16 var8006993c[3];
u32 var80069944;

#define MODELHIT_FMAX 3.4028235e38f
#define MODELHIT_BOXPART 103

namespace {

// [SECTION] walks and lists

f32 dot(const coord &a, const coord &b)
{
	return a.x * b.x + a.y * b.y + a.z * b.z;
}

coord sub(const coord &a, const coord &b)
{
	return {{{a.x - b.x, a.y - b.y, a.z - b.z}}};
}

void normalise(coord *v)
{
	const f32 len = sqrtf(dot(*v, *v));

	if (len > 0) {
		v->x /= len;
		v->y /= len;
		v->z /= len;
	} else {
		*v = {{{0, 0, 1}}};
	}
}

/* Applies a switch node's relation for the instance walked, as the model code's walks do. */
void applyRelation(model *model, modelnode *node)
{
	switch (node->type & 0xff) {
	case MODELNODETYPE_DISTANCE:
		modelApplyDistanceRelations(model, node);
		break;
	case MODELNODETYPE_TOGGLE:
		modelApplyToggleRelations(model, node);
		break;
	case MODELNODETYPE_HEADSPOT:
		modelApplyHeadRelations(model, node);
		break;
	}
}

/* One preorder step that never climbs past `end` (null: the whole tree). */
modelnode *walkStep(modelnode *node, modelnode *end)
{
	if (node->child) {
		return node->child;
	}

	while (node && node != end) {
		if (node->next) {
			return node->next;
		}
		node = node->parent;
	}

	return NULL;
}

/* A list address stored as the model file has it, resolved against the node's base. */
Gfx *rebase(model *model, modelnode *node, void *base, Gfx *stored)
{
	// Bit 0 is the converted lists' segment flag: a stored 1 is no list.
	if (((uintptr_t)stored & ~(uintptr_t)1) == 0) {
		return NULL;
	}

	Gfx *gdl = (Gfx *)((u8 *)base + ((uintptr_t)stored & 0xfffffe));

	if (modelDefBlockBytesFrom(model->definition, gdl) < sizeof(Gfx)) {
		sysLogPrintf(LOG_WARNING, "MODELHIT: display list 0x%lx of node %p lies outside its model, skipped",
			(unsigned long)((uintptr_t)stored & 0xffffffffu), (void *)node);
		return NULL;
	}

	return gdl;
}

struct NodeLists {
	Gfx *opa;
	Gfx *xlu;
	Vtx *vertices;
	s32 numvertices;
};

/* The lists a display-list node is tested with; false for other nodes or none. */
bool nodeLists(model *model, modelnode *node, NodeLists *out)
{
	modelrodata *rodata = node->rodata;
	*out = {};

	if (!rodata) {
		return false;
	}

	switch (node->type & 0xff) {
	case MODELNODETYPE_GUNDL:
		out->opa = rebase(model, node, rodata->gundl.baseaddr, rodata->gundl.opagdl);
		if (out->opa) {
			out->xlu = rebase(model, node, rodata->gundl.baseaddr, rodata->gundl.xlugdl);
		}
		out->vertices = rodata->gundl.vertices;
		out->numvertices = rodata->gundl.numvertices;
		return out->opa != NULL;
	case MODELNODETYPE_DL: {
		modelrwdata_dl *rw = (modelrwdata_dl *)modelGetNodeRwData(model, node);

		if (!rw || !rw->gdl) {
			return false;
		}

		if (modAssetCompilerModeldefIsGenerated(model->definition)) {
			// Generated models keep real list addresses.
			out->opa = rw->gdl;
			out->xlu = rodata->dl.xlugdl;
		} else {
			out->opa = rw->gdl == rodata->dl.opagdl ? rebase(model, node, rodata->dl.colours, rw->gdl) : rw->gdl;
			out->xlu = out->opa ? rebase(model, node, rodata->dl.colours, rodata->dl.xlugdl) : NULL;
		}

		out->vertices = rw->vertices;
		out->numvertices = rodata->dl.numvertices;
		return out->opa != NULL;
	}
	}

	return false;
}

/* The ray moved into a matrix's space: origin through the inverse, direction rotated by it. */
void rayIntoSpace(const Mtxf *mtx, const coord *origin, const coord *dir, coord *o, coord *d)
{
	Mtxf inv;
	mtx000172f0(mtx, &inv);
	mtx4TransformVec(&inv, origin, o);
	mtx4RotateVec(&inv, dir, d);
}

/* A camera-space surface normal in world space, of unit length. */
void camNormalToWorld(const coord *cam, coord *world)
{
	camDirToWorld(cam, world);
	normalise(world);
}

void embedBox(prop *prop, model *model, modelnode *box, const hitthing &h)
{
	g_EmbedProp = prop;
	g_EmbedModel = model;
	g_EmbedHitPart = box->rodata->bbox.hitpart;
	g_EmbedNode = box;
	g_EmbedSide = (u32)h.unk28 / 2;
	var8006993c[0] = (s16)h.pos.x;
	var8006993c[1] = (s16)h.pos.y;
	var8006993c[2] = (s16)h.pos.z;
}

/* Every box the camera ray strikes, tested as a box; the nearest below *distance is accepted. */
bool nearestBox(prop *prop, model *model, const coord *camorigin, const coord *camdir, coord *pos, coord *normal,
		f32 *distance)
{
	modelnode *cursor = NULL;
	bool accepted = false;

	for (s32 guard = 0; guard < MODELHIT_MAX_STEPS && modelNextStruckBox(model, camorigin, camdir, &cursor); guard++) {
		hitthing h;
		s32 mtxindex;
		modelnode *node;

		if (!func0f084594(model, cursor, camorigin, camdir, &h, &mtxindex, &node)) {
			continue;
		}

		const Mtxf *mtx = &model->matrices[mtxindex];
		coord cam, camnormal;
		mtx4TransformVec(mtx, &h.pos, &cam);
		const f32 g = dot(sub(cam, *camorigin), *camdir);

		if (g < *distance) {
			*distance = g;
			camPointToWorld(&cam, pos);
			mtx4RotateVec(mtx, &h.unk0c, &camnormal);
			camNormalToWorld(&camnormal, normal);
			embedBox(prop, model, cursor, h);
			accepted = true;
		}
	}

	return accepted;
}

/* The part-103 box of an object with a box part, tested as a box. */
bool boxPartHit(model *model, const coord *camorigin, const coord *camdir, hitthing *h, s32 *mtxindex,
		modelnode **node)
{
	modelnode *part = modelGetPart(model->definition, MODELHIT_BOXPART);
	return part && func0f084594(model, part, camorigin, camdir, h, mtxindex, node);
}

/* How near the camera a hit lies: z of its position rotated (not translated) by its part's matrix. */
f32 rotatedZ(model *model, s32 mtxindex, const coord &pos)
{
	const Mtxf *m = &model->matrices[mtxindex];
	return pos.x * m->m[0][2] + pos.y * m->m[1][2] + pos.z * m->m[2][2];
}

} // namespace

// [SECTION] ray tests

extern "C" {

s32 func0f06b39c(const coord *origin, const coord *dir, const coord *centre, f32 radius)
{
	const coord d = sub(*centre, *origin);
	const f32 t = dot(d, *dir);

	return t > 0 && t * t >= (dot(d, d) - radius * radius) * dot(*dir, *dir);
}

s32 func0f084594(model *model, modelnode *node, const coord *origin, const coord *dir, hitthing *hitthing,
		s32 *mtxindexout, modelnode **nodeout)
{
	if (!model || !node || !origin || !dir || !hitthing || !mtxindexout || !nodeout || !node->rodata) {
		return 0;
	}

	const s32 mtxindex = modelFindNodeMtxIndex(node, 0);

	if (!objModelMatrixIndexIsValid(model, mtxindex)) {
		return 0;
	}

	coord o, d;
	rayIntoSpace(&model->matrices[mtxindex], origin, dir, &o, &d);

	const modelrodata_bbox *bbox = &node->rodata->bbox;
	f32 lo[3] = {bbox->xmin, bbox->ymin, bbox->zmin};
	f32 hi[3] = {bbox->xmax, bbox->ymax, bbox->zmax};
	f32 cand[3] = {0, 0, 0};
	s32 side[3] = {0, 0, 0}; // -1 below the minimum, 1 above the maximum, 0 between
	bool inside = true;

	for (s32 a = 0; a < 3; a++) {
		if (var8005efc0 != 0) {
			lo[a] -= var8005efc0;
			hi[a] += var8005efc0;
		}

		if (o.f[a] < lo[a]) {
			side[a] = -1;
			cand[a] = lo[a];
			inside = false;
		} else if (o.f[a] > hi[a]) {
			side[a] = 1;
			cand[a] = hi[a];
			inside = false;
		}
	}

	if (inside) {
		hitthing->pos = o;
		hitthing->unk0c = {{{0, 1, 0}}};
		hitthing->unk28 = MODELHIT_FACE_INSIDE;
	} else {
		f32 t[3];
		s32 axis = 0;

		for (s32 a = 0; a < 3; a++) {
			t[a] = side[a] != 0 && d.f[a] != 0 ? (cand[a] - o.f[a]) / d.f[a] : -1;
		}

		for (s32 a = 1; a < 3; a++) {
			if (t[a] > t[axis]) {
				axis = a;
			}
		}

		if (t[axis] < 0) {
			return 0;
		}

		coord p;

		for (s32 a = 0; a < 3; a++) {
			if (a == axis) {
				p.f[a] = cand[a];
				continue;
			}

			p.f[a] = o.f[a] + t[axis] * d.f[a];

			if (p.f[a] < lo[a] || p.f[a] > hi[a]) {
				return 0;
			}
		}

		hitthing->pos = p;
		hitthing->unk0c = {{{0, 0, 0}}};
		hitthing->unk0c.f[axis] = (f32)side[axis];
		hitthing->unk28 = (s16)(axis * 4 + (side[axis] > 0 ? 2 : 0));
	}

	*mtxindexout = mtxindex;
	*nodeout = node;
	return 1;
}

s32 func0f0849dc(model *model, modelnode *node, const coord *origin, const coord *dir, hitthing *hitthing,
		s32 *mtxindexout, modelnode **nodeout)
{
	if (!model || !node || !origin || !dir || !hitthing || !mtxindexout || !nodeout || !model->definition
			|| !model->matrices || model->definition->nummatrices <= 0) {
		return 0;
	}

	const Mtxf *spacemtx = NULL;
	coord o = {}, d = {}, end = {};
	s32 steps = 0;

	for (modelnode *n = node; n && steps < MODELHIT_MAX_STEPS; n = walkStep(n, node), steps++) {
		applyRelation(model, n);

		NodeLists lists;

		if (!nodeLists(model, n, &lists)) {
			continue;
		}

		const s32 mtxindex = modelFindNodeMtxIndex(n, 0);

		if (!objModelMatrixIndexIsValid(model, mtxindex)) {
			continue;
		}

		const Mtxf *mtx = &model->matrices[mtxindex];

		if (mtx != spacemtx) {
			rayIntoSpace(mtx, origin, dir, &o, &d);
			end = {{{o.x + 32767 * d.x, o.y + 32767 * d.y, o.z + 32767 * d.z}}};
			spacemtx = mtx;
		}

		if (bgTestHitOnObj(&o, &end, &d, lists.opa, lists.xlu, lists.vertices, lists.numvertices, hitthing)) {
			*mtxindexout = mtxindex;
			*nodeout = n;
			return 1;
		}
	}

	if (steps >= MODELHIT_MAX_STEPS) {
		sysLogPrintf(LOG_WARNING, "MODELHIT: triangle walk stopped after %d nodes", MODELHIT_MAX_STEPS);
	}

	return 0;
}

s32 func0f06bea0(model *model, modelnode *endnode, modelnode *startnode, const coord *origin, const coord *dir,
		hitthing *hitthing, f32 *distance, modelnode **boxnode, s32 *hitpart, s32 *mtxindex, modelnode **dlnode)
{
	const f32 scale = model && model->scale != 0 ? model->scale : 1;
	f32 best = MODELHIT_FMAX;
	bool hit = false;
	bool allowed = false;
	modelnode *box = NULL;
	modelnode *struckdl = NULL;
	s32 steps = 0;
	const coord end = {{{origin->x + 32767 * dir->x, origin->y + 32767 * dir->y, origin->z + 32767 * dir->z}}};

	var8005efc0 = 2.5f / scale;
	g_Vars.hitboundscount = 0;

	for (modelnode *n = model ? startnode : NULL; n && steps < MODELHIT_MAX_STEPS; n = walkStep(n, endnode), steps++) {
		applyRelation(model, n);

		if ((n->type & 0xff) == MODELNODETYPE_BBOX && n->rodata) {
			Mtxf *mtx = modelFindNodeMtx(model, n, 0);
			allowed = false;

			if (!mtx) {
				continue;
			}

			if (modelTestBboxNodeForHit(&n->rodata->bbox, mtx, (coord *)origin, (coord *)dir)) {
				if (g_Vars.hitboundscount < 20) {
					g_Vars.hitnodes[g_Vars.hitboundscount++] = n;
				}
				box = n;
				allowed = true;
			} else {
				// Near misses are listed for the callers that look around the ray.
				var8005efc0 = 10.0f / scale;
				if (modelTestBboxNodeForHit(&n->rodata->bbox, mtx, (coord *)origin, (coord *)dir)
						&& g_Vars.hitboundscount < 20) {
					g_Vars.hitnodes[g_Vars.hitboundscount++] = n;
				}
				var8005efc0 = 2.5f / scale;
			}
			continue;
		}

		NodeLists lists;

		if (!allowed || !nodeLists(model, n, &lists)) {
			continue;
		}

		if (bgTestHitOnChr(model, origin, &end, dir, lists.opa, lists.xlu, lists.vertices, lists.numvertices, &best,
					hitthing)) {
			hit = true;
			*boxnode = box;
			*hitpart = box->rodata->bbox.hitpart;
			struckdl = n;
		}
	}

	if (hit) {
		*distance = sqrtf(best);
		*dlnode = struckdl;
		*mtxindex = modelFindNodeMtxIndex(struckdl, 0);
	}

	var8005efc0 = 0;
	return hit;
}

// [SECTION] path tests

s32 func0f06b488(prop *prop, const coord *from, const coord *to, const coord *dir, coord *pos, coord *normal,
		f32 *distance)
{
	if (cd0002ded8(from, to, prop)) {
		return 0;
	}

	coord obstacle;
	cdGetPos(&obstacle, __LINE__, __FILE__);
	const f32 c = dot(sub(obstacle, *from), *dir);

	if (!(c < *distance)) {
		return 0;
	}

	*distance = c;
	*pos = obstacle;
	*normal = {{{-dir->x, 0, -dir->z}}};

	if (normal->x == 0 && normal->z == 0) {
		*normal = {{{0, 0, 1}}};
	} else {
		normalise(normal);
	}

	g_EmbedProp = prop;
	g_EmbedHitPart = 0;
	g_EmbedModel = NULL;
	g_EmbedNode = NULL;
	return 1;
}

s32 func0f06b610(defaultobj *obj, const coord *from, const coord *to, const coord *dir, f32 length,
		const coord *camorigin, const coord *camdir, coord *pos, coord *normal, f32 *distance)
{
	prop *prop = obj ? obj->prop : NULL;
	model *model = obj ? obj->model : NULL;

	if (!prop || !model || !model->definition) {
		return 0;
	}

	const bool drawn = (prop->flags & PROPFLAG_ONSCREEN) != 0;
	const f32 s = modelGetEffectiveScale(model);
	const f32 c = prop->parent ? 0 : dot(sub(prop->pos, *from), *dir);
	s32 result = 0;

	if (c >= -s && c <= s + length) {
		if (drawn && var8005efc0 > 0) {
			result = nearestBox(prop, model, camorigin, camdir, pos, normal, distance);
		} else if (drawn) {
			hitthing h, boxh;
			s32 mtxindex = -1, boxmtx = -1;
			modelnode *node = NULL, *boxnode = NULL, *cursor = NULL;
			bool trihit = false, boxpart = false;

			for (s32 guard = 0; !trihit && guard < MODELHIT_MAX_STEPS
					&& modelNextStruckBox(model, camorigin, camdir, &cursor); guard++) {
				trihit = func0f0849dc(model, cursor, camorigin, camdir, &h, &mtxindex, &node);
			}

			if ((obj->flags3 & OBJFLAG3_HASBOXPART) && boxPartHit(model, camorigin, camdir, &boxh, &boxmtx, &boxnode)
					&& (!trihit || rotatedZ(model, boxmtx, boxh.pos) > rotatedZ(model, mtxindex, h.pos))) {
				h = boxh;
				h.texturenum = 10000;
				mtxindex = boxmtx;
				node = boxnode;
				trihit = true;
				boxpart = true;
			}

			if (trihit) {
				const Mtxf *mtx = &model->matrices[mtxindex];
				coord cam, camnormal;
				mtx4TransformVec(mtx, &h.pos, &cam);
				const f32 g = dot(sub(cam, *camorigin), *camdir);

				if (g >= 0 && g <= *distance) {
					*distance = g;
					camPointToWorld(&cam, pos);
					mtx4RotateVec(mtx, &h.unk0c, &camnormal);

					if (dot(camnormal, *camdir) > 0) {
						camnormal = {{{-camnormal.x, -camnormal.y, -camnormal.z}}};
					}

					camNormalToWorld(&camnormal, normal);
					g_EmbedProp = prop;
					g_EmbedModel = model;
					g_EmbedNode = node;

					if (boxpart) {
						g_EmbedHitPart = 1;
						g_EmbedSide = (u32)h.unk28 / 2;
						var8006993c[0] = (s16)h.pos.x;
						var8006993c[1] = (s16)h.pos.y;
						var8006993c[2] = (s16)h.pos.z;
					} else {
						g_EmbedHitPart = cursor && cursor->rodata ? cursor->rodata->bbox.hitpart : 0;
					}

					var80069944 = (u32)(s32)h.texturenum;
					result = 1;
				}
			}
		} else if (func0f06b39c(from, dir, &prop->pos, s) && func0f06b488(prop, from, to, dir, pos, normal, distance)) {
			g_EmbedModel = model;
			g_EmbedNode = model->definition->rootnode;
			result = 1;
		}
	}

	if (drawn) {
		s32 guard = 0;

		for (struct prop *child = prop->child; child && guard < MODELHIT_MAX_STEPS; child = child->next, guard++) {
			if ((child->flags & PROPFLAG_ONSCREEN) && child->obj
					&& (child->type == PROPTYPE_OBJ || child->type == PROPTYPE_WEAPON || child->type == PROPTYPE_DOOR)
					&& func0f06b610(child->obj, from, to, dir, length, camorigin, camdir, pos, normal, distance)) {
				result = 1;
			}
		}
	}

	return result;
}

s32 func0f06c28c(chrdata *chr, const coord *from, const coord *to, const coord *dir, f32 length,
		const coord *camorigin, const coord *camdir, coord *pos, coord *normal, f32 *distance)
{
	prop *prop = chr ? chr->prop : NULL;
	model *model = chr ? chr->model : NULL;

	if (!prop || !model || !model->definition) {
		return 0;
	}

	const f32 scale = model->scale != 0 ? model->scale : 1;
	const bool drawn = (prop->flags & PROPFLAG_ONSCREEN) != 0;
	const f32 r = chrGetHitRadius(chr);
	const f32 c = dot(sub(prop->pos, *from), *dir);
	s32 result = 0;

	if (chrGetShield(chr) > 0) {
		var8005efc0 = 10.0f / scale;
	}

	if (c >= -r && c <= r + length && func0f06b39c(from, dir, &prop->pos, r)) {
		if (drawn && var8005efc0 > 0) {
			result = nearestBox(prop, model, camorigin, camdir, pos, normal, distance);
		} else if (drawn) {
			modelnode *cursor = NULL;

			if (modelTestForHit(model, (coord *)camorigin, (coord *)camdir, &cursor) > 0) {
				hitthing h;
				f32 g;
				modelnode *box = NULL, *dl = NULL;
				s32 hitpart = 0, mtxindex = -1;

				if (func0f06bea0(model, NULL, model->definition->rootnode, camorigin, camdir, &h, &g, &box, &hitpart,
							&mtxindex, &dl)
						&& g < *distance && objModelMatrixIndexIsValid(model, mtxindex)) {
					// The character's triangles are tested in camera space already.
					coord camnormal = h.unk0c;

					if (dot(camnormal, *camdir) > 0) {
						camnormal = {{{-camnormal.x, -camnormal.y, -camnormal.z}}};
					}

					*distance = g;
					camPointToWorld(&h.pos, pos);
					camNormalToWorld(&camnormal, normal);
					g_EmbedProp = prop;
					g_EmbedModel = model;
					g_EmbedHitPart = hitpart;
					g_EmbedNode = dl;
					result = 1;
				}
			}
		} else if (func0f06b488(prop, from, to, dir, pos, normal, distance)) {
			g_EmbedHitPart = 15;
			result = 1;
		}
	}

	if (drawn) {
		s32 guard = 0;

		for (struct prop *child = prop->child; child && guard < MODELHIT_MAX_STEPS; child = child->next, guard++) {
			if ((child->flags & PROPFLAG_ONSCREEN) && child->obj
					&& (child->type == PROPTYPE_OBJ || child->type == PROPTYPE_WEAPON)
					&& func0f06b610(child->obj, from, to, dir, length, camorigin, camdir, pos, normal, distance)) {
				result = 1;
			}
		}
	}

	var8005efc0 = 0;
	return result;
}

} // extern "C"
