/*
 * Deformation of destroyed objects.
 *
 * A destroyed object is squashed along its up axis and its display-list
 * vertices are jittered and darkened. The model definition is shared by
 * every object of the model, so each deformed node gets private copies of
 * its vertices (and colours) from the vertex store; OBJH2FLAG_DEFORMED says
 * the object owns such copies, and modelFreeVertices returns them.
 *
 * The random draws are behaviour (replays and peers must agree): one salt
 * from the main generator per deformation, then per vertex the secondary
 * generator reseeded from the definition's vertex, one colour draw and three
 * coordinate draws.
 */
#include <math.h>
#include <string.h>

#include "game/debug.h"
#include "game/objdamage.h"
#include "game/propsnd.h"
#include "game/setup.h"
#include "game/vtxstore.h"
#include "game/wallhit.h"
#include "lib/model.h"
#include "lib/rng.h"

/* The definition's colour table: right after its vertices, on an 8-byte boundary. */
static u32 *s_defColours(const modelrodata_dl *ro)
{
	if (!ro->vertices) {
		return nullptr;
	}
	const uintptr_t end = (uintptr_t)ro->vertices + (uintptr_t)ro->numvertices * sizeof(Vtx);
	return (u32 *)((end + 7) & ~(uintptr_t)7);
}

/* Bound of the node walk: a corrupt tree must not hang the stage tick. */
#define DEFORM_MAXSTEPS 10000

static modelnode *s_nextNode(modelnode *node)
{
	if (node->child) {
		return node->child;
	}
	while (node) {
		if (node->next) {
			return node->next;
		}
		node = node->parent;
	}
	return nullptr;
}

static void s_applyRelations(model *m, modelnode *node)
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

/* Calls fn(node) for every display-list node of the model that is not a screen, in walk order, with the
 * distance, toggle and head relations applied to every node on the way. */
template <typename Fn> static void s_eachDisplayListNode(model *m, Fn fn)
{
	modeldef *def = m->definition;
	s32 steps = 0;
	for (modelnode *node = def->rootnode; node && steps < DEFORM_MAXSTEPS; node = s_nextNode(node), steps++) {
		s_applyRelations(m, node);
		if ((node->type & 0xff) == MODELNODETYPE_DL && node->rodata && modelIsNodeNotTvscreen(def, node)) {
			fn(node);
		}
	}
}

/* The bbox node that governs node: an earlier sibling on the way up, or an ancestor. */
static modelnode *s_enclosingBbox(modelnode *node)
{
	for (s32 depth = 0; node && depth < 64; depth++, node = node->parent) {
		s32 steps = 0;
		for (modelnode *sib = node->prev; sib && steps < 256; sib = sib->prev, steps++) {
			if ((sib->type & 0xff) == MODELNODETYPE_BBOX) {
				return sib;
			}
		}
		if (node->parent && (node->parent->type & 0xff) == MODELNODETYPE_BBOX) {
			return node->parent;
		}
	}
	return nullptr;
}

static modelnode *s_mainBbox(model *m)
{
	s32 steps = 0;
	for (modelnode *node = m->definition->rootnode; node && steps < DEFORM_MAXSTEPS; node = s_nextNode(node), steps++) {
		if ((node->type & 0xff) == MODELNODETYPE_BBOX) {
			return node;
		}
	}
	return nullptr;
}

static s16 s_clamp(f32 v, f32 lo, f32 hi)
{
	if (v < lo) {
		v = lo;
	}
	if (v > hi) {
		v = hi;
	}
	return (s16)v;
}

struct DeformShape {
	u32 salt;
	s32 axis;
	bool upsidedown;
	f32 mid;
	f32 scale[3];
	modelrodata_bbox *bbox;
};

/* Private copies of one node's vertices and colours; false when the store is out of room. */
static bool s_deformNode(defaultobj *obj, modelnode *node, const DeformShape &shape)
{
	modelrodata_dl *ro = &node->rodata->dl;
	modelrwdata_dl *rw = (modelrwdata_dl *)modelGetNodeRwData(obj->model, node);
	if (!rw || !ro->vertices || ro->numvertices <= 0) {
		return true;
	}
	const s32 level = objGetDestroyedLevel(obj);
	Vtx *vertices = (Vtx *)vtxstoreAllocate(ro->numvertices, VTXSTORETYPE_OBJVTX, node, level);
	if (!vertices) {
		return false;
	}
	Vtx *current = rw->vertices ? rw->vertices : ro->vertices;
	memcpy(vertices, current, sizeof(Vtx) * ro->numvertices);
	if (current != ro->vertices) {
		vtxstoreFree(VTXSTORETYPE_OBJVTX, current);
	}
	rw->vertices = vertices;

	u32 *defcolours = s_defColours(ro);
	if (ro->numcolours > 0 && (!rw->colours || rw->colours == defcolours)) {
		u32 *colours = (u32 *)vtxstoreAllocate(ro->numcolours, VTXSTORETYPE_OBJCOL, nullptr, 0);
		if (!colours) {
			return false;
		}
		memcpy(colours, defcolours, sizeof(u32) * ro->numcolours);
		rw->colours = colours;
	}
	if (rw->colours && rw->colours != defcolours) {
		for (s32 i = 1; i < ro->numcolours; i++) {
			((u8 *)&rw->colours[i])[3] = 0;
		}
	}

	modelrodata_bbox *b = shape.bbox;
	for (s32 i = 0; i < ro->numvertices; i++) {
		const Vtx *def = &ro->vertices[i];
		Vtx *v = &vertices[i];
		rng2SetSeed((u64)(s64)(def->x + def->y + def->z + (s64)shape.salt));
		const f32 along = shape.axis == 0 ? v->x : shape.axis == 1 ? v->y : v->z;
		const bool far = shape.upsidedown ? along < shape.mid : along > shape.mid;
		const u32 chance = far ? 90 : 20;
		if (random2() % 100 < chance) {
			v->colour = 0;
		}
		const f32 x = v->x + (f32)(s32)(((s32)(random2() % 20) - 10) * shape.scale[0]);
		const f32 y = v->y + (f32)(s32)(((s32)(random2() % 20) - 10) * shape.scale[1]);
		const f32 z = v->z + (f32)(s32)(((s32)(random2() % 20) - 10) * shape.scale[2]);
		v->x = s_clamp(x, b->xmin, b->xmax);
		v->y = s_clamp(y, b->ymin, b->ymax);
		v->z = s_clamp(z, b->zmin, b->zmax);
	}
	return true;
}

void objDeform(defaultobj *obj, s32 level)
{
	if (!obj || !obj->prop || !obj->model || !obj->model->definition || !obj->model->definition->rootnode) {
		return;
	}
	psStopSound(obj->prop, 15, 0xffff);
	wallhitsFreeByProp(obj->prop, 1);

	DeformShape shape{};
	shape.salt = rngRandom();
	if (debugIsObjDeformDebugEnabled()) {
		shape.salt &= 0xffff;
	}

	f32 best = 0.0f;
	shape.axis = 1;
	bool any = false;
	for (s32 i = 0; i < 3; i++) {
		const f32 *row = obj->realrot[i];
		const f32 len = sqrtf(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
		shape.scale[i] = len;
		const f32 ny = len > 0.0f ? row[1] / len : 0.0f;
		if (fabsf(ny) > best || (!any && fabsf(ny) > 0.0f)) {
			best = fabsf(ny);
			shape.axis = i;
			shape.upsidedown = ny < 0.0f;
			any = true;
		}
	}

	modelnode *mainbbox = s_mainBbox(obj->model);
	shape.bbox = mainbbox && mainbbox->rodata ? &mainbbox->rodata->bbox : nullptr;
	f32 top = 0.0f, bottom = 0.0f, mid = 0.0f;
	if (shape.bbox) {
		const f32 lo = shape.axis == 0 ? shape.bbox->xmin : shape.axis == 1 ? shape.bbox->ymin : shape.bbox->zmin;
		const f32 hi = shape.axis == 0 ? shape.bbox->xmax : shape.axis == 1 ? shape.bbox->ymax : shape.bbox->zmax;
		top = shape.upsidedown ? lo : hi;
		bottom = shape.upsidedown ? hi : lo;
	}
	if (top > bottom) {
		mid = (top + bottom) * 0.5f;
	} else {
		top = bottom = mid = 0.0f;
	}
	if (level == 3 && mid - bottom > 4.0f) {
		mid = bottom + 4.0f;
	}
	shape.mid = mid;

	const f32 span = top - bottom;
	const f32 factor = span <= 6.0f ? 1.0f : level <= 2 ? 0.9f : (span - 6.0f) / span;
	for (s32 i = 0; i < 3; i++) {
		obj->realrot[1][i] *= factor;
	}
	obj->prop->pos.f[shape.axis] += (1.0f - factor) * bottom;

	bool ok = true;
	if (shape.bbox) {
		s_eachDisplayListNode(obj->model, [&](modelnode *node) {
			if (s_enclosingBbox(node) == mainbbox && !s_deformNode(obj, node, shape)) {
				ok = false;
			}
		});
	}

	if (!(obj->hidden2 & OBJH2FLAG_DEFORMED)) {
		if (ok) {
			obj->hidden2 |= OBJH2FLAG_DEFORMED;
		} else {
			modelFreeVertices(VTXSTORETYPE_OBJVTX, obj->model);
		}
	}
}

void modelFreeVertices(s32 vtxstoretype, struct model *model)
{
	if (!model || !model->definition || !model->definition->rootnode) {
		return;
	}
	s_eachDisplayListNode(model, [&](modelnode *node) {
		modelrodata_dl *ro = &node->rodata->dl;
		modelrwdata_dl *rw = (modelrwdata_dl *)modelGetNodeRwData(model, node);
		if (!rw) {
			return;
		}
		if (rw->vertices && rw->vertices != ro->vertices) {
			vtxstoreFree(vtxstoretype, rw->vertices);
			rw->vertices = ro->vertices;
		}
		u32 *defcolours = s_defColours(ro);
		if (rw->colours && rw->colours != defcolours) {
			vtxstoreFree(vtxstoretype == VTXSTORETYPE_OBJVTX ? VTXSTORETYPE_OBJCOL : VTXSTORETYPE_CHRCOL, rw->colours);
			rw->colours = defcolours;
		}
	});
}
