/*
 * The stage's room collision geometry, least form: the stage loader will
 * load or build the tile block and call stageParseTiles once; until then
 * whoever loads a stage (the tests) sets the block and its length.
 */
#include "game/tiles.h"

#include "lib/collision.h"
#include "standin.h"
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
	STANDIN();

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
