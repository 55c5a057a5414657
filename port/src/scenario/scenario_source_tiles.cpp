/*
 * The tile cache of a scenario stage: the room-tagged triangles of the
 * scenario's collision mesh written as the native room geometry block that
 * collision and movement walk.
 *
 *   N (u32)                    rooms: the highest tagged room + 1
 *   N offsets (u32)            room r's first tile
 *   end offset (u32)           the total size
 *   tiles                      52 bytes each, by ascending room, in
 *                              triangle order within a room
 *
 * A tile is a three-vertex float tile: type 1, 3 vertices, the triangle's
 * flags (a wall's also blocking sight and shots), floor type and colour 0,
 * for each axis the index of the vertex with the smallest and the largest
 * coordinate (the lowest index on equal coordinates), then the vertices in the triangle's order. A triangle
 * whose room is below 1 is not room-tagged and gives no tile; room 0 and
 * every untagged room have empty ranges.
 *
 * Index:
 *   [SECTION] tiles
 *   [SECTION] the cache
 */
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "scenario_source_internal.h"
#include "assetcatalog_load.h"
#include "lib/collision.h"
#include "lib/memp.h"
#include "lib/mesh.h"
#include "system.h"

// [SECTION] tiles

u32 s_sourceTileStride(void)
{
	return SCENARIO_TILE_STRIDE;
}

void s_sourceTileSetBounds(u8 *tile)
{
	if (!tile) {
		return;
	}
	f32 v[3][3];
	memcpy(v, tile + 16, sizeof(v));
	for (s32 axis = 0; axis < 3; axis++) {
		u8 lo = 0, hi = 0;
		for (u8 i = 1; i < 3; i++) {
			if (v[i][axis] < v[lo][axis]) {
				lo = i;
			}
			if (v[i][axis] > v[hi][axis]) {
				hi = i;
			}
		}
		tile[6 + axis] = lo;
		tile[9 + axis] = hi;
	}
}

namespace {

void s_writeTile(u8 *tile, const meshtri &t)
{
	tile[0] = 1; // float tile
	tile[1] = 3;
	// The mesh marks a triangle only as floor, ceiling or wall; a wall of the solid mesh also stops sight and shots,
	// as a native stage's walls do (gunfire and sight tests ask for those bits, not for walls).
	u16 flags = t.flags;
	if (flags & GEOFLAG_WALL) {
		flags |= GEOFLAG_BLOCKSIGHT | GEOFLAG_BLOCKSHOTS;
	}
	memcpy(tile + 2, &flags, 2);
	const coord *verts[3] = { &t.v0, &t.v1, &t.v2 };
	for (s32 i = 0; i < 3; i++) {
		memcpy(tile + 16 + 12 * i, verts[i]->f, 12);
	}
	s_sourceTileSetBounds(tile);
}

} // namespace

// [SECTION] the cache

void *s_buildTileCache(const colmesh *mesh, const char *scenario_id, u32 *out_size, s32 *out_rooms, s32 *out_tiles)
{
	*out_size = 0;
	*out_rooms = 0;
	*out_tiles = 0;
	if (!mesh || !mesh->tris || mesh->numtris <= 0) {
		sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: no scene colmesh available for tile cache '%s'", scenario_id);
		return nullptr;
	}
	// Tiles per room, counted first so each room's tiles can be placed in one pass.
	s32 maxRoom = 0;
	s64 tiles = 0;
	for (s32 i = 0; i < mesh->numtris; i++) {
		const s32 room = mesh->tris[i].roomnum;
		if (room >= 1) {
			tiles++;
			maxRoom = room > maxRoom ? room : maxRoom;
		}
	}
	if (tiles == 0) {
		sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: scene source '%s' has no room-tagged triangles for tile cache",
				scenario_id);
		return nullptr;
	}
	const s32 rooms = maxRoom + 1;
	const u64 header = 4ull * ((u64)rooms + 2);
	if ((u64)tiles > (0xffffffffull - 15 - header) / SCENARIO_TILE_STRIDE) {
		sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: tile cache too large for '%s' tiles=%d", scenario_id, (s32)tiles);
		return nullptr;
	}
	const u64 size = header + SCENARIO_TILE_STRIDE * (u64)tiles;
	// Rounded to 16 like every stage-pool allocation: the header's length
	// follows the room count, and an odd one would leave everything
	// allocated after the cache (the room table among it) misaligned.
	u8 *buf = (u8 *)mempAlloc((u32)((size + 15) & ~15ull), MEMPOOL_STAGE);
	if (!buf) {
		sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: tile cache allocation failed for '%s' bytes=%u", scenario_id,
				(u32)size);
		return nullptr;
	}
	memset(buf, 0, (size_t)size);
	std::vector<u32> next((size_t)rooms + 1, 0);
	for (s32 i = 0; i < mesh->numtris; i++) {
		if (mesh->tris[i].roomnum >= 1) {
			next[(size_t)mesh->tris[i].roomnum + 1]++;
		}
	}
	// next[r] becomes room r's first tile offset, then walks through its range as tiles are written.
	u32 offset = (u32)header;
	for (s32 r = 0; r < rooms; r++) {
		const u32 n = next[(size_t)r + 1];
		next[(size_t)r] = offset;
		memcpy(buf + 4 + 4 * (u64)r, &offset, 4);
		offset += n * SCENARIO_TILE_STRIDE;
	}
	const u32 total = (u32)size;
	const u32 count = (u32)rooms;
	memcpy(buf, &count, 4);
	memcpy(buf + 4 + 4 * (u64)rooms, &total, 4);
	for (s32 i = 0; i < mesh->numtris; i++) {
		const s32 room = mesh->tris[i].roomnum;
		if (room >= 1) {
			s_writeTile(buf + next[(size_t)room], mesh->tris[i]);
			next[(size_t)room] += SCENARIO_TILE_STRIDE;
		}
	}
	*out_size = total;
	*out_rooms = rooms;
	*out_tiles = (s32)tiles;
	return buf;
}

void *scenarioSourceLoadTilesForStage(const catalog_stage_result_t *stage, s32 prefer_mp, u32 *out_size,
		s32 *out_rooms, s32 *out_tiles)
{
	u32 size = 0;
	s32 rooms = 0, tiles = 0;
	void *buf = nullptr;
	const asset_entry *scenario = s_findScenarioForStage(stage, prefer_mp);
	if (scenario && scenario->id[0]) {
		// The three failures are logged also without strictness, so the caller's fallback has its cause in the log.
		if (!catalogLoadTypedAsset(ASSET_SCENARIO, scenario->id)) {
			sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: failed to activate scene source for tiles '%s'", scenario->id);
		} else {
			buf = s_buildTileCache(catalogGetLoadedColmesh(scenario->id), scenario->id, &size, &rooms, &tiles);
		}
	}
	if (buf) {
		const char *source = scenario->ext.scenario.collision_file[0] ? scenario->ext.scenario.collision_file
				: scenario->ext.scenario.scene_file[0]                 ? scenario->ext.scenario.scene_file
																	   : "(none)";
		sysLogPrintf(LOG_NOTE,
				"SCENARIO.SOURCE: compiled scene tiles '%s' for stage '%s' as %d rooms, %d tiles (%u bytes) source=%s",
				scenario->id, s_stageIdText(stage), rooms, tiles, size, source);
	}
	if (out_size) {
		*out_size = size;
	}
	if (out_rooms) {
		*out_rooms = rooms;
	}
	if (out_tiles) {
		*out_tiles = tiles;
	}
	return buf;
}
