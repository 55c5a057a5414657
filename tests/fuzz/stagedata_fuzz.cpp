// Feeds stage data from outside to its readers; the first byte picks one:
//   0  a stored solo game file body (decoded into the game file, the name always terminated)
//   1  a tile block (room offsets and records prepared in place)
//   2  a strings file built into a text bank by the language manifest, then every text id of it looked up
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "game/gamefile.h"
#include "game/lang.h"
#include "game/tiles.h"
#include "langmanifest.h"

namespace {

void s_writeSeeds(void)
{
	std::vector<uint8_t> body(161, 0);
	const char name[] = "Vantis";
	memcpy(body.data() + 1, name, sizeof(name) - 1);
	fuzzseeds::writeSeed("gamefile", body);

	// One room, one integer tile with three vertices.
	std::vector<uint8_t> tiles = { 1, 1, 0, 0, 0, 12, 0, 0, 0, 44, 0, 0, 0 };
	const uint8_t tile[] = { 0, 3, 0, 0, 0, 0, 0, 1, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 2, 0, 2, 0, 2 };
	tiles.insert(tiles.end(), tile, tile + sizeof(tile));
	tiles.resize(1 + 12 + 32, 0);
	fuzzseeds::writeSeed("tiles", tiles);

	const std::string json = std::string("\x02") +
			"{\"strings\":[{\"index\":0,\"text\":\"Hello\"},{\"index\":511,\"text\":\"\\u00e9\\n\"},{\"index\":5}]}";
	fuzzseeds::writeSeed("bank", std::vector<uint8_t>(json.begin(), json.end()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "stagedata", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	const uint8_t kind = data[0] % 3;
	data++;
	size--;
	if (kind == 0) {
		gamefileDecode(data, (u32)size);
		if (strlen(g_GameFile.name) > 10) {
			abort();
		}
		char name[11];
		if (size >= 15) {
			gamefileGetOverview(data, name, nullptr, nullptr, nullptr);
			if (strlen(name) > 10) {
				abort();
			}
		}
	} else if (kind == 1) {
		// The block lives in a buffer of exactly its size, so a read past it is caught.
		u8 *block = size ? (u8 *)malloc(size) : nullptr;
		if (block) {
			memcpy(block, data, size);
		}
		g_TileFileData = block;
		g_TileFileSize = (u32)size;
		stageParseTiles();
		g_TileFileData = nullptr;
		g_TileRooms = nullptr;
		g_TileNumRooms = 0;
		g_TileFileSize = 0;
		free(block);
	} else {
		size_t tableSize = 0;
		s32 err = 0;
		u8 *table = langManifestBuildBankTable((const char *)data, size, &tableSize, &err);
		if (table) {
			g_LangBanks[7] = table;
			for (s32 i = 0; i < 512; i++) {
				const char *s = langGet((7 << 9) | i);
				if (s && (s < (const char *)table || s + strlen(s) >= (const char *)table + tableSize)) {
					abort();
				}
			}
			g_LangBanks[7] = nullptr;
			free(table);
		}
	}
	return 0;
}
