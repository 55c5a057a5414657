#ifndef QV_LIB_MESH_INTERNAL_H
#define QV_LIB_MESH_INTERNAL_H
/*
 * Shared between the mesh files: the display-list triangle commands both
 * extraction walkers read (rooms in mesh_world.cpp, models in
 * mesh_prop.cpp), decoded as the display-list interpreter decodes them.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mesh.h"

/* Commands either walker reads in one go before stopping. */
#define MESH_GFX_MAX_COMMANDS 4096

/* Vertex slots a walker keeps; a vertex load reaches at most slot 31. */
#define MESH_GFX_SLOTS 64

static inline u32 meshGfxOp(const Gfx *g)
{
	return (u32)((g->words.w0 >> 24) & 0xff);
}

/* Vertex load (GBI_VTX): count 1 to 16 and first slot 0 to 15. */
static inline void meshGfxVtxLoad(const Gfx *g, s32 *count, s32 *first)
{
	*count = (s32)((g->words.w0 >> 20) & 0xf) + 1;
	*first = (s32)((g->words.w0 >> 16) & 0xf);
}

/* One triangle (GBI_TRI1): the slot bytes are stored times ten. */
static inline void meshGfxTri1(const Gfx *g, s32 slots[3])
{
	slots[0] = (s32)((g->words.w1 >> 16) & 0xff) / 10;
	slots[1] = (s32)((g->words.w1 >> 8) & 0xff) / 10;
	slots[2] = (s32)(g->words.w1 & 0xff) / 10;
}

/* Triangle k (0 to 3) of a four-triangle command (GBI_TRI4); 0 when it is
 * empty (its three slots are equal). */
static inline s32 meshGfxTri4(const Gfx *g, s32 k, s32 slots[3])
{
	slots[0] = (s32)((g->words.w1 >> (8 * k)) & 0xf);
	slots[1] = (s32)((g->words.w1 >> (8 * k + 4)) & 0xf);
	slots[2] = (s32)((g->words.w0 >> (4 * k)) & 0xf);
	return !(slots[0] == slots[1] && slots[1] == slots[2]);
}

/* A new world build starts with a fresh allowance of warnings about
 * malformed stage data (mesh_world.cpp). */
void meshWorldResetDataWarnings(void);

/* The world's triangles in columns and their ray grid for the world ray
 * cast (mesh.cpp): built by meshWorldFinalize, current while the world is
 * unchanged. The cast returns the nearest triangle's index (-1 when none
 * nearer than *io_best_frac) with exactly meshRayCastMesh's answer. */
void meshRayIndexBuild(void);
void meshRayIndexFree(void);
s32 meshRayIndexIsCurrent(void);
s32 meshRayIndexCast(const coord *from, const coord *to, f32 *io_best_frac);
/* 0 makes the cast test every triangle (for measuring the grid against the
 * linear cast); 1, the default, uses the grid. */
void meshRayIndexUseGrid(s32 enabled);

/* The grid cell index along one axis for q = (v - origin) / 256, truncated
 * towards zero as a plain conversion would be, but clamped first to
 * [lo, hi] so huge or non-finite values never reach the conversion; NaN
 * gives lo. */
static inline s32 meshTruncClamped(f32 q, s32 lo, s32 hi)
{
	if (!(q > (f32)lo)) {
		return lo;
	}

	if (q > (f32)hi) {
		return hi;
	}

	return (s32)q;
}

#endif
