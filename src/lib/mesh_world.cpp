/*
 * Building the world mesh: triangles from a room's collision geometry (the
 * stage's tile data) or from its opaque display lists, and the grid that
 * meshWorldFinalize builds over all of them.
 *
 * Both room sources are stage data from outside. Geometry records are
 * checked one by one before they are read (the room collision's own check);
 * a malformed or unknown record ends that room's walk and keeps what came
 * before it. Display lists are read only inside the room's graphics block,
 * at most 4096 commands after a vertex load; a batch whose commands or
 * vertices leave the block, or that never ends, is skipped whole with a
 * warning.
 *
 * Grid: cells of 256 units over x and z from the lowest world vertex, at
 * most 128 along each axis; each triangle is listed in every cell its own x
 * and z extent overlaps. A triangle wholly beyond the 128th column or row,
 * or with a coordinate that is not finite, is in no cell.
 *
 * Index:
 *   [SECTION] Room geometry
 *   [SECTION] Rendered rooms
 *   [SECTION] Grid
 */
#include "lib/mesh.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "collision_internal.h"
#include "game/bg.h"
#include "game/tiles.h"
#include "lib/vars.h"
#include "mesh_internal.h"
#include "system.h"

/* Warnings about malformed stage data per world build; a broken stage
 * should not flood the log. */
#define MESH_MAX_DATA_WARNINGS 32

static s32 s_DataWarnings;

static void meshWarnData(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

static void meshWarnData(const char *fmt, ...)
{
	if (s_DataWarnings > MESH_MAX_DATA_WARNINGS) {
		return;
	}

	if (s_DataWarnings++ == MESH_MAX_DATA_WARNINGS) {
		sysLogPrintf(LOG_WARNING, "MESHCOL: more malformed stage data, not logged");
		return;
	}

	char text[224];
	va_list args;
	va_start(args, fmt);
	vsnprintf(text, sizeof(text), fmt, args);
	va_end(args);
	sysLogPrintf(LOG_WARNING, "MESHCOL: %s", text);
}

// [SECTION] Room geometry

/* Adds the fan (0, i, i + 1) of a tile's vertices with the tile's flags, or
 * the classification when they are 0. */
static void meshAddTileFan(colmesh *mesh, const coord *verts, s32 n, u16 flags)
{
	for (s32 i = 1; i + 1 < n; i++) {
		const coord *a = &verts[0], *b = &verts[i], *c = &verts[i + 1];
		u16 triflags = flags;

		if (triflags == 0) {
			coord normal;
			meshComputeNormal(a, b, c, &normal);
			triflags = classifyTriFlags(&normal);
		}

		addTriToMesh(mesh, a->x, a->y, a->z, b->x, b->y, b->z, c->x, c->y, c->z, triflags);
	}
}

static void meshAddBlock(colmesh *mesh, const geoblock *block)
{
	const s32 n = block->header.numvertices;
	const f32 ymin = block->ymin;
	const f32 ymax = block->ymax;
	f32 xs[GEO_MAX_BLOCK_VERTICES], zs[GEO_MAX_BLOCK_VERTICES];

	for (s32 i = 0; i < n; i++) {
		xs[i] = block->vertices[i][0];
		zs[i] = block->vertices[i][1];
	}

	for (s32 i = 0; i < n; i++) {
		s32 j = (i + 1) % n;
		addTriToMesh(mesh, xs[i], ymin, zs[i], xs[j], ymin, zs[j], xs[j], ymax, zs[j], MESH_TRIFLAG_WALL);
		addTriToMesh(mesh, xs[i], ymin, zs[i], xs[j], ymax, zs[j], xs[i], ymax, zs[i], MESH_TRIFLAG_WALL);
	}

	for (s32 i = 1; i + 1 < n; i++) {
		addTriToMesh(mesh, xs[0], ymax, zs[0], xs[i], ymax, zs[i], xs[i + 1], ymax, zs[i + 1], MESH_TRIFLAG_FLOOR);
	}
}

void meshWorldAddRoomGeo(s32 roomnum)
{
	if (!g_TileFileData || !g_TileRooms || roomnum < 0 || roomnum >= g_TileNumRooms) {
		return;
	}

	const u32 start = g_TileRooms[roomnum];
	const u32 end = g_TileRooms[roomnum + 1];

	// Checked when the tile data was loaded; checked again because reading
	// past the block would be far worse than a missing room.
	if (start > end || end > g_TileFileSize) {
		meshWarnData("room %d: geometry list 0x%x-0x%x lies outside the tile data (%u bytes), skipped", roomnum,
				start, end, g_TileFileSize);
		return;
	}

	colmesh temp;
	meshInit(&temp);

	u8 *p = g_TileFileData + start;
	u8 *const listend = g_TileFileData + end;

	while (p < listend) {
		const s32 size = cdGeoSize(p, listend);
		const geo *g = (const geo *)p;

		if (size == CDGEO_UNKNOWN) {
			meshWarnData("room %d: unknown geometry type %d at offset 0x%x, rest of the room skipped", roomnum,
					g->type, (u32)(p - g_TileFileData));
			break;
		}

		if (size == CDGEO_BAD) {
			meshWarnData("room %d: malformed geometry (type %d, %d vertices) at offset 0x%x, rest of the room skipped",
					roomnum, listend - p >= 2 ? g->type : -1, listend - p >= 2 ? g->numvertices : -1,
					(u32)(p - g_TileFileData));
			break;
		}

		coord verts[GEO_MAX_TILE_VERTICES];

		switch (g->type) {
		case GEOTYPE_TILE_I: {
			const geotilei *tile = (const geotilei *)p;

			for (s32 i = 0; i < g->numvertices; i++) {
				verts[i].x = tile->vertices[i][0];
				verts[i].y = tile->vertices[i][1];
				verts[i].z = tile->vertices[i][2];
			}

			meshAddTileFan(&temp, verts, g->numvertices, g->flags);
			break;
		}
		case GEOTYPE_TILE_F: {
			const geotilef *tile = (const geotilef *)p;

			for (s32 i = 0; i < g->numvertices; i++) {
				verts[i].x = tile->vertices[i][0];
				verts[i].y = tile->vertices[i][1];
				verts[i].z = tile->vertices[i][2];
			}

			meshAddTileFan(&temp, verts, g->numvertices, g->flags);
			break;
		}
		case GEOTYPE_BLOCK:
			meshAddBlock(&temp, (const geoblock *)p);
			break;
		default:
			break; // a cylinder adds nothing
		}

		p += size;
	}

	if (temp.numtris > 0) {
		meshWorldAddMesh(&temp, NULL);
	}

	meshFree(&temp);
}

// [SECTION] Rendered rooms

/* Whether [p, p + bytes) lies inside the room's graphics block. */
static s32 meshInGfxBlock(const room *r, const void *p, size_t bytes)
{
	const uintptr_t base = (uintptr_t)r->gfxdata;
	const uintptr_t at = (uintptr_t)p;

	return at >= base && at - base <= r->gfxdatalen && bytes <= r->gfxdatalen - (at - base);
}

/*
 * The triangles of one batch: its vertex load, then the triangle commands up
 * to the next vertex load or the end of the list. 0 when the batch is
 * malformed (its triangles are then taken back out of mesh).
 */
static s32 meshAddRoomBatch(colmesh *mesh, s32 roomnum, s32 batchnum, const vtxbatch *batch, const Vtx *vtx)
{
	const room *r = &g_Rooms[roomnum];
	const Gfx *load = batch->gdl + batch->gbicmdindex;

	if (!meshInGfxBlock(r, load, sizeof(Gfx))) {
		meshWarnData("room %d batch %d: vertex load %u lies outside the room's graphics, skipped", roomnum, batchnum,
				batch->gbicmdindex);
		return 0;
	}

	if (meshGfxOp(load) != GBI_VTX) {
		return 1; // not a batch of this layer's vertices: nothing to add
	}

	s32 n, first;
	meshGfxVtxLoad(load, &n, &first);

	const u8 *src = (const u8 *)vtx + (load->words.w1 & 0xfffffe);

	if (!meshInGfxBlock(r, src, (size_t)n * sizeof(Vtx))) {
		meshWarnData("room %d batch %d: %d vertices at offset 0x%x lie outside the room's graphics, skipped", roomnum,
				batchnum, n, (u32)(load->words.w1 & 0xfffffe));
		return 0;
	}

	const coord *pos = &g_BgRooms[roomnum].pos;
	coord slots[16];

	for (s32 i = 0; i < n; i++) {
		Vtx v;
		memcpy(&v, src + i * sizeof(Vtx), sizeof(v));
		slots[i].x = v.x + pos->x;
		slots[i].y = v.y + pos->y;
		slots[i].z = v.z + pos->z;
	}

	const s32 mark = mesh->numtris;

	for (s32 k = 1;; k++) {
		const Gfx *cmd = load + k;

		if (k > MESH_GFX_MAX_COMMANDS || !meshInGfxBlock(r, cmd, sizeof(Gfx))) {
			meshWarnData("room %d batch %d: display list %s, skipped", roomnum, batchnum,
					k > MESH_GFX_MAX_COMMANDS ? "does not end within 4096 commands" : "runs past the room's graphics");
			mesh->numtris = mark;
			return 0;
		}

		const u32 op = meshGfxOp(cmd);
		s32 s[3];

		if (op == GBI_VTX || op == GBI_ENDDL) {
			break;
		}

		if (op == GBI_TRI1) {
			meshGfxTri1(cmd, s);

			if (!(s[0] == 0 && s[1] == 0 && s[2] == 0) && s[0] < n && s[1] < n && s[2] < n) {
				meshAddTriangle(mesh, &slots[s[0]], &slots[s[1]], &slots[s[2]]);
			}
		} else if (op == GBI_TRI4) {
			for (s32 t = 0; t < 4; t++) {
				if (meshGfxTri4(cmd, t, s) && s[0] < n && s[1] < n && s[2] < n) {
					meshAddTriangle(mesh, &slots[s[0]], &slots[s[1]], &slots[s[2]]);
				}
			}
		}
	}

	return 1;
}

s32 meshWorldAddRenderedRoom(s32 roomnum)
{
	if (roomnum <= 0 || roomnum >= g_Vars.roomcount || !g_Rooms || !g_BgRooms) {
		return 0;
	}

	room *r = &g_Rooms[roomnum];

	if (!r->loaded240) {
		bgLoadRoom(roomnum);
	}

	if (!r->gfxdata) {
		return 0;
	}

	bgFindRoomVtxBatches(roomnum);

	if (r->numvtxbatches <= 0 || !r->vtxbatches) {
		return 0;
	}

	colmesh temp;
	meshInit(&temp);

	for (s32 b = 0; b < r->numvtxbatches; b++) {
		const vtxbatch *batch = &r->vtxbatches[b];

		if (!batch->gdl || batch->type == VTXBATCHTYPE_XLU) {
			continue;
		}

		const Vtx *vtx = bgFindVerticesForGdl(roomnum, batch->gdl);

		if (vtx) {
			meshAddRoomBatch(&temp, roomnum, b, batch, vtx);
		}
	}

	const s32 count = temp.numtris;

	if (count > 0) {
		meshWorldAddMesh(&temp, NULL);
	}

	meshFree(&temp);
	return count;
}

// [SECTION] Grid

static void gridCellAdd(meshgridcell *cell, s32 index)
{
	if (cell->count >= cell->capacity) {
		s32 cap = cell->capacity > 0 ? cell->capacity * 2 : 16;
		s32 *indices = (s32 *)sysMemRealloc(cell->triindices, (u32)cap * sizeof(s32));

		if (!indices) {
			sysLogPrintf(LOG_WARNING, "MESHCOL: gridCellAdd realloc failed (%d)", cap);
			return;
		}

		cell->triindices = indices;
		cell->capacity = cap;
	}

	cell->triindices[cell->count++] = index;
}

static void meshWorldFreeCells(void)
{
	meshgrid *w = &g_WorldMesh;

	if (w->cells) {
		for (s32 i = 0; i < w->cellsx * w->cellsz; i++) {
			sysMemFree(w->cells[i].triindices);
		}

		sysMemFree(w->cells);
	}

	w->cells = NULL;
	w->cellsx = 0;
	w->cellsz = 0;
}

static void meshWorldBounds(f32 *minx, f32 *maxx, f32 *minz, f32 *maxz)
{
	meshgrid *w = &g_WorldMesh;
	f32 lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
	s32 seen[3] = {0, 0, 0};

	for (s32 i = 0; i < w->numtris; i++) {
		const coord *vs[3] = {&w->tris[i].v0, &w->tris[i].v1, &w->tris[i].v2};

		for (s32 v = 0; v < 3; v++) {
			for (s32 a = 0; a < 3; a++) {
				const f32 f = vs[v]->f[a];

				if (!isfinite(f)) {
					continue;
				}

				if (!seen[a] || f < lo[a]) {
					lo[a] = f;
				}

				if (!seen[a] || f > hi[a]) {
					hi[a] = f;
				}

				seen[a] = 1;
			}
		}
	}

	*minx = lo[0];
	*maxx = hi[0];
	*minz = lo[2];
	*maxz = hi[2];
	w->miny = lo[1];
	w->maxy = hi[1];
}

/* The triangle's extent over x and z; 0 when a coordinate is not finite. */
static s32 meshTriExtent(const meshtri *tri, f32 *minx, f32 *maxx, f32 *minz, f32 *maxz)
{
	const f32 xs[3] = {tri->v0.x, tri->v1.x, tri->v2.x};
	const f32 zs[3] = {tri->v0.z, tri->v1.z, tri->v2.z};

	for (s32 i = 0; i < 3; i++) {
		if (!isfinite(xs[i]) || !isfinite(zs[i])) {
			return 0;
		}
	}

	*minx = fminf(xs[0], fminf(xs[1], xs[2]));
	*maxx = fmaxf(xs[0], fmaxf(xs[1], xs[2]));
	*minz = fminf(zs[0], fminf(zs[1], zs[2]));
	*maxz = fmaxf(zs[0], fmaxf(zs[1], zs[2]));
	return 1;
}

void meshWorldFinalize(void)
{
	meshgrid *w = &g_WorldMesh;

	meshWorldFreeCells();

	if (w->numtris <= 0) {
		w->ready = 1;
		return;
	}

	f32 maxx, maxz;
	meshWorldBounds(&w->originx, &maxx, &w->originz, &maxz);

	const s32 cellsx = meshTruncClamped((maxx - w->originx) / MESH_CELL_SIZE, 0, MESH_MAX_CELLS - 1) + 1;
	const s32 cellsz = meshTruncClamped((maxz - w->originz) / MESH_CELL_SIZE, 0, MESH_MAX_CELLS - 1) + 1;

	w->cells = (meshgridcell *)sysMemZeroAlloc((u32)(cellsx * cellsz) * sizeof(meshgridcell));

	if (!w->cells) {
		// Without a grid the floor query finds nothing; rays do not use it.
		sysLogPrintf(LOG_WARNING, "MESHCOL: world mesh grid alloc failed (%dx%d cells), no floors from the mesh",
				cellsx, cellsz);
	} else {
		w->cellsx = cellsx;
		w->cellsz = cellsz;

		for (s32 i = 0; i < w->numtris; i++) {
			f32 minx, tmaxx, minz, tmaxz;

			if (!meshTriExtent(&w->tris[i], &minx, &tmaxx, &minz, &tmaxz)) {
				continue;
			}

			s32 col0 = meshTruncClamped((minx - w->originx) / MESH_CELL_SIZE, -1, cellsx);
			s32 col1 = meshTruncClamped((tmaxx - w->originx) / MESH_CELL_SIZE, -1, cellsx);
			s32 row0 = meshTruncClamped((minz - w->originz) / MESH_CELL_SIZE, -1, cellsz);
			s32 row1 = meshTruncClamped((tmaxz - w->originz) / MESH_CELL_SIZE, -1, cellsz);

			col0 = col0 < 0 ? 0 : col0;
			row0 = row0 < 0 ? 0 : row0;
			col1 = col1 > cellsx - 1 ? cellsx - 1 : col1;
			row1 = row1 > cellsz - 1 ? cellsz - 1 : row1;

			for (s32 z = row0; z <= row1; z++) {
				for (s32 x = col0; x <= col1; x++) {
					gridCellAdd(&w->cells[x + z * cellsx], i);
				}
			}
		}
	}

	meshRayIndexBuild();
	w->ready = 1;
	sysLogPrintf(LOG_NOTE, "MESHCOL: world mesh finalized: %d tris, %dx%d grid (%d cells)", w->numtris, w->cellsx,
			w->cellsz, w->cellsx * w->cellsz);
}

void meshWorldResetDataWarnings(void)
{
	s_DataWarnings = 0;
}
