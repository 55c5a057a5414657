/*
 * The stage's room collision geometry.
 *
 * tilesReset has the current stage's public package compiled into a tile
 * block (a room count, count + 1 room offsets, then the records), installs
 * it and prepares it with stageParseTiles: every integer tile's six vertex
 * indices become byte offsets of the coordinate inside the record, so the
 * collision code reads extremes without a multiplication. The walk stays
 * inside the block; a record of an unknown type, one that does not fit, or
 * an index that names no vertex or cannot be held in a byte ends its room's
 * list (the rest of the block is left alone).
 *
 * A stage without a tile block cannot run: the scenario runtime ends the
 * process with its fall-back error for "tiles".
 */
#include "game/tiles.h"

#include "assetcatalog.h"
#include "game/file.h"
#include "game/stagetable.h"
#include "lib/collision.h"
#include "lib/vars.h"
#include "romdata.h"
#include "scenario_source_runtime.h"
#include "system.h"

u8 *g_TileFileData;
u32 *g_TileRooms;
s32 g_TileNumRooms;
u32 g_TileFileSize;

/* Rewrites one room's integer tiles; stops at the first record that does not
 * fit or whose extreme vertex cannot be named by a one-byte locator. */
static void tilesRewriteList(s32 room, u8 *p, u8 *end)
{
	while (end - p >= 4) {
		geo *g = (geo *)p;
		s32 n = g->numvertices;
		s32 size;

		switch (g->type) {
		case GEOTYPE_TILE_I:
			size = GEOTILEI_SIZE(n);
			break;
		case GEOTYPE_TILE_F:
			size = GEOTILEF_SIZE(n);
			break;
		case GEOTYPE_BLOCK:
			size = GEOBLOCK_SIZE;
			break;
		case GEOTYPE_CYL:
			size = GEOCYL_SIZE;
			break;
		default:
			return;
		}

		if (end - p < size) {
			return;
		}

		if (g->type == GEOTYPE_TILE_I) {
			geotilei *tile = (geotilei *)p;
			u8 *locs[6] = {&tile->xmin, &tile->ymin, &tile->zmin, &tile->xmax, &tile->ymax, &tile->zmax};

			for (s32 i = 0; i < 6; i++) {
				s32 offset = *locs[i] * 6 + 14 + 2 * (i % 3);

				if (*locs[i] >= n || offset > 0xff) {
					// An invalid locator makes every walk end at this tile.
					sysLogPrintf(LOG_WARNING, *locs[i] >= n
							? "TILES: room %d: tile at offset %d names vertex %d of %d, list cut there"
							: "TILES: room %d: tile at offset %d names vertex %d of %d, beyond a locator's reach, list cut there",
							room, (s32)(p - g_TileFileData), *locs[i], n);
					*locs[0] = 0;
					return;
				}

				*locs[i] = (u8)offset;
			}
		}

		p += size;
	}
}

void stageParseTiles(void)
{
	if (!g_TileFileData) {
		g_TileRooms = NULL;
		g_TileNumRooms = 0;
		return;
	}

	g_TileNumRooms = cdCheckTileRooms(g_TileFileData, g_TileFileSize);
	g_TileRooms = g_TileNumRooms > 0 ? (u32 *)(g_TileFileData + 4) : NULL;

	for (s32 r = 0; r < g_TileNumRooms; r++) {
		tilesRewriteList(r, g_TileFileData + g_TileRooms[r], g_TileFileData + g_TileRooms[r + 1]);
	}
}

void tilesReset(void)
{
	s32 index = 0;
	for (s32 i = 0; g_Stages && i < g_NumStages; i++) {
		if (g_Stages[i].id == g_Vars.stagenum) {
			index = i;
			break;
		}
	}
	catalog_stage_result_t stage = {};
	catalogGetStageResultByIndex(index, &stage);
	const s32 mp = g_Vars.normmplayerisrunning ? 1 : 0;

	g_LoadType = LOADTYPE_TILES;
	u32 size = 0;
	s32 rooms = 0, tiles = 0;
	u8 *block = (u8 *)scenarioSourceLoadTilesForStage(&stage, mp, &size, &rooms, &tiles);
	g_LoadType = LOADTYPE_NONE;
	if (!block) {
		scenarioSourceFatalRuntimeFallbackForStage(&stage, mp, "tiles", stage.tilefileid, "tile source compile failed");
	}
	g_TileFileData = block;
	g_TileFileSize = size;
	sysLogPrintf(LOG_NOTE, "TILES: using scenario source scene-derived tile cache rooms=%d tiles=%d bytes=%d", rooms, tiles,
			(s32)size);
	stageParseTiles();
}
