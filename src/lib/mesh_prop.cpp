/*
 * Prop collision meshes: solid objects and doors carry a triangle mesh cut
 * once from their model's opaque display lists, in model-local units at
 * scale 1.0, and placed in the world at query time by the object's rotation
 * and the prop's position.
 *
 * Extraction walks the model's node tree depth first (a node, its children,
 * then its following siblings) and reads the display list of every dl and
 * gun-dl node with a 64-slot vertex cache, the way the renderer would. Model
 * data may come from mods, so every record and vertex array is checked
 * readable before it is read, and a list is read only within its byte
 * bound: the rest of the block its definition was promoted in (where the
 * promotion found its end), or 4096 commands for lists the game built
 * itself. A miss is reported once per site (modelRodataLogMiss) and skipped.
 * A tree is walked for at most MODEL_MAX_NODES nodes.
 *
 * Index:
 *   [SECTION] Solidity, attach and detach
 *   [SECTION] Extraction
 *   [SECTION] Ray casts
 */
#include "lib/mesh.h"

#include <string.h>

#include "game/prop.h"
#include "lib/model.h"
#include "lib/modelsvc.h"
#include "lib/vars.h"
#include "mesh_internal.h"
#include "system.h"

/* Hidden-word bits and setup object types that never block movement. */
#define MESH_OBJHIDDEN_NOTSOLID (0x004 | 0x800)
#define MESH_OBJFLAG3_NOTSOLID  0x400

/* The size of a dl or gun-dl node record, as the guard checks it. */
#define MESH_DLRECORD_BYTES 40

static_assert(sizeof(modelrodata_dl) == MESH_DLRECORD_BYTES, "dl record size");
static_assert(sizeof(modelrodata_gundl) == MESH_DLRECORD_BYTES, "gun dl record size");
static_assert(sizeof(Vtx) == 12, "vertex size");

// [SECTION] Solidity, attach and detach

s32 meshPropIsMovementSolid(prop *prop)
{
	if (!prop || (prop->type != PROPTYPE_OBJ && prop->type != PROPTYPE_DOOR)) {
		return 0;
	}

	const defaultobj *obj = prop->obj;

	if (!obj || !obj->model) {
		return 0;
	}

	if ((obj->hidden & MESH_OBJHIDDEN_NOTSOLID) || (obj->flags3 & MESH_OBJFLAG3_NOTSOLID)) {
		return 0;
	}

	switch (obj->type) {
	case 4:  // collectable key
	case 7:  // ammo crate
	case 8:  // weapon
	case 17: // hat
	case 20: // multi-ammo crate
		return 0;
	default:
		return 1;
	}
}

void meshDetachFromProp(prop *prop)
{
	if (!prop || !prop->colmesh) {
		return;
	}

	meshFree(prop->colmesh);
	sysMemFree(prop->colmesh);
	prop->colmesh = NULL;
}

void meshAttachModelToProp(prop *prop, struct model *model)
{
	meshDetachFromProp(prop);

	if (!prop || !model || !meshPropIsMovementSolid(prop)) {
		return;
	}

	colmesh *mesh = (colmesh *)sysMemZeroAlloc(sizeof(colmesh));

	if (!mesh) {
		sysLogPrintf(LOG_WARNING, "MESHCOL: prop colmesh alloc failed");
		return;
	}

	meshExtractFromModel(model, mesh);

	if (mesh->numtris <= 0) {
		meshFree(mesh);
		sysMemFree(mesh);
		return;
	}

	prop->colmesh = mesh;
}

void meshDetachAllStageProps(void)
{
	if (!g_Vars.props || g_Vars.maxprops <= 0) {
		return;
	}

	s32 detached = 0;
	prop *p = g_Vars.activeprops;

	for (s32 visited = 0; p && visited < g_Vars.maxprops; visited++, p = p->next) {
		if (p->colmesh) {
			meshDetachFromProp(p);
			detached++;
		}
	}

	if (detached > 0) {
		sysLogPrintf(LOG_NOTE, "MESHCOL: detached %d stage prop mesh(es)", detached);
	}
}

// [SECTION] Extraction

void meshExtractLogMiss(const char *site, struct model *model, struct modelnode *node, const void *ptr, size_t bytes,
		const char *reason, s32 *skipcount)
{
	if (skipcount) {
		(*skipcount)++;
	}

	modelRodataLogMiss(site, model, node, ptr, bytes, reason);
}

void meshExtractFromModel(struct model *model, colmesh *out)
{
	meshInit(out);

	if (!out || !model || !model->definition || !model->definition->rootnode) {
		return;
	}

	s32 skipped = 0;
	extractNodeTreeTris(model->definition->rootnode, out, 1.0f, model, &skipped);

	if (skipped > 0) {
		sysLogPrintf(LOG_WARNING, "MESHCOL: skipped %d unsafe model extraction node(s); extracted %d local-space triangles",
				skipped, out->numtris);
	} else {
		sysLogPrintf(LOG_NOTE, "MESHCOL: extracted %d local-space triangles from model", out->numtris);
	}
}

/*
 * Preorder over the node, its children and its following siblings, with an
 * explicit stack: a tree is at most MODEL_MAX_NODES nodes, so a walk that
 * visits more has met a cycle and stops.
 */
void extractNodeTreeTris(struct modelnode *node, colmesh *mesh, f32 scale, struct model *model, s32 *skipcount)
{
	modelnode *stack[MODEL_MAX_NODES + 2];
	s32 depth = 0;
	s32 visited = 0;

	if (node) {
		stack[depth++] = node;
	}

	while (depth > 0) {
		modelnode *n = stack[--depth];

		if (++visited > MODEL_MAX_NODES) {
			sysLogPrintf(LOG_WARNING, "MESHCOL: model node tree passes %d nodes, extraction stopped", MODEL_MAX_NODES);
			return;
		}

		const u32 kind = n->type & 0xff;

		if (kind == MODELNODETYPE_DL || kind == MODELNODETYPE_GUNDL) {
			modelrodata *rodata = n->rodata;

			if (modelRodataIsReadable(rodata, MESH_DLRECORD_BYTES)) {
				if (kind == MODELNODETYPE_DL) {
					extractDLNodeTris(&rodata->dl, mesh, scale, model, n, skipcount);
				} else {
					extractGunDLNodeTris(&rodata->gundl, mesh, scale, model, n, skipcount);
				}
			} else {
				meshExtractLogMiss(kind == MODELNODETYPE_DL ? "MeshExtract.DL" : "MeshExtract.GUNDL", model, n, rodata,
						MESH_DLRECORD_BYTES, rodata ? "page-unmapped" : "NULL", skipcount);
			}
		}

		// The sibling waits below the child, so the child's subtree comes first.
		modelnode *next = n->next;
		modelnode *child = n->child;

		if (next && depth < MODEL_MAX_NODES + 2) {
			stack[depth++] = next;
		}

		if (child && depth < MODEL_MAX_NODES + 2) {
			stack[depth++] = child;
		}
	}
}

/* The bytes a model's list may be read in: the rest of its definition's
 * block, or MESH_GFX_MAX_COMMANDS commands for a list outside any promoted
 * block (built by the game, not read from a file). */
static size_t meshModelListBytes(const struct model *model, const Gfx *gdl)
{
	const size_t bytes = model && model->definition ? modelDefBlockBytesFrom(model->definition, gdl) : 0;
	return bytes ? bytes : MESH_GFX_MAX_COMMANDS * sizeof(Gfx);
}

void extractDLNodeTris(const struct modelrodata_dl *rodata, colmesh *mesh, f32 scale, struct model *model,
		struct modelnode *node, s32 *skipcount)
{
	if (rodata) {
		extractGfxTris(rodata->opagdl, meshModelListBytes(model, rodata->opagdl), rodata->vertices,
				rodata->numvertices, mesh, scale, model, node, skipcount);
	}
}

void extractGunDLNodeTris(const struct modelrodata_gundl *rodata, colmesh *mesh, f32 scale, struct model *model,
		struct modelnode *node, s32 *skipcount)
{
	if (rodata) {
		extractGfxTris(rodata->opagdl, meshModelListBytes(model, rodata->opagdl), rodata->vertices,
				rodata->numvertices, mesh, scale, model, node, skipcount);
	}
}

/* Adds the triangle of three cached slots when all were loaded. */
static void meshAddSlotTri(colmesh *mesh, const coord *cache, s32 numslots, const s32 s[3])
{
	if (s[0] < numslots && s[1] < numslots && s[2] < numslots) {
		meshAddTriangle(mesh, &cache[s[0]], &cache[s[1]], &cache[s[2]]);
	}
}

void extractGfxTris(const Gfx *gdl, size_t gdlbytes, const Vtx *vbuf, s32 numverts, colmesh *mesh, f32 scale,
		struct model *model, struct modelnode *node, s32 *skipcount)
{
	if (!gdl || !vbuf || numverts <= 0) {
		return;
	}

	if (gdlbytes < sizeof(Gfx)) {
		meshExtractLogMiss("MeshExtract.Gfx", model, node, gdl, sizeof(Gfx), "outside-block", skipcount);
		return;
	}

	// numverts is an s32, so its size in bytes cannot overflow a size_t here.
	const size_t vbytes = (size_t)numverts * sizeof(Vtx);

	if (!modelRodataIsReadable(vbuf, vbytes)) {
		meshExtractLogMiss("MeshExtract.Vtx", model, node, vbuf, vbytes, "page-unmapped", skipcount);
		return;
	}

	coord cache[MESH_GFX_SLOTS];
	s32 numslots = 0;
	memset(cache, 0, sizeof(cache));

	const uintptr_t vstart = (uintptr_t)vbuf;

	const size_t numcmds = gdlbytes / sizeof(Gfx);

	for (size_t i = 0; i < MESH_GFX_MAX_COMMANDS; i += gbiCommandSpan(meshGfxOp(gdl + i))) {
		if (i >= numcmds) {
			meshExtractLogMiss("MeshExtract.GfxCmd", model, node, gdl + i, sizeof(Gfx), "list-runs-past-block",
					skipcount);
			return;
		}

		const Gfx *cmd = gdl + i;
		const u32 op = meshGfxOp(cmd);
		s32 s[3];

		if (gbiEndsList((u32)cmd->words.w0)) {
			return;
		}

		if (op == GBI_VTX) {
			s32 count, first;
			meshGfxVtxLoad(cmd, &count, &first);

			const uintptr_t w1 = cmd->words.w1;
			uintptr_t src;

			if (w1 >= vstart && w1 - vstart < vbytes) {
				src = (w1 - vstart) / sizeof(Vtx);
			} else if ((w1 & 0xfffffe) % sizeof(Vtx) == 0) {
				src = (w1 & 0xfffffe) / sizeof(Vtx); // an offset into the array
			} else {
				continue;
			}

			for (s32 k = 0; k < count; k++) {
				if (src + k < (uintptr_t)numverts) {
					const Vtx *v = &vbuf[src + k];
					cache[first + k].x = v->x * scale;
					cache[first + k].y = v->y * scale;
					cache[first + k].z = v->z * scale;
				}
			}

			if (first + count > numslots) {
				numslots = first + count;
			}
		} else if (op == GBI_TRI1) {
			meshGfxTri1(cmd, s);
			meshAddSlotTri(mesh, cache, numslots, s);
		} else if (op == GBI_TRI4) {
			for (s32 t = 0; t < 4; t++) {
				if (meshGfxTri4(cmd, t, s)) {
					meshAddSlotTri(mesh, cache, numslots, s);
				}
			}
		}
	}
}

// [SECTION] Ray casts

s32 meshBuildPropTransform(prop *prop, Mtxf *out)
{
	if (!prop || !prop->obj || !out) {
		return 0;
	}

	const defaultobj *obj = prop->obj;

	for (s32 r = 0; r < 3; r++) {
		out->m[r][0] = obj->realrot[r][0];
		out->m[r][1] = obj->realrot[r][1];
		out->m[r][2] = obj->realrot[r][2];
		out->m[r][3] = 0.0f;
	}

	out->m[3][0] = prop->pos.x;
	out->m[3][1] = prop->pos.y;
	out->m[3][2] = prop->pos.z;
	out->m[3][3] = 1.0f;
	return 1;
}

s32 meshRayCastDynamicProps(const coord *from, const coord *to, const RoomNum *rooms, prop *selfprop,
		f32 *io_best_frac, coord *out_normal, prop **out_prop)
{
	if (!from || !to || !rooms || !io_best_frac) {
		return 0;
	}

	s16 propnums[256];
	s32 hit = 0;

	roomGetProps(rooms, propnums, 256);

	for (s32 i = 0; i < 256 && propnums[i] != -1; i++) {
		if (propnums[i] < 0 || propnums[i] >= g_Vars.maxprops || !g_Vars.props) {
			continue;
		}

		prop *p = &g_Vars.props[propnums[i]];
		Mtxf mtx;

		if (p == selfprop || !meshPropIsMovementSolid(p) || !p->colmesh || !meshBuildPropTransform(p, &mtx)) {
			continue;
		}

		if (meshRayCastMesh(from, to, p->colmesh, &mtx, io_best_frac, out_normal)) {
			hit = 1;

			if (out_prop) {
				*out_prop = p;
			}
		}
	}

	return hit;
}
