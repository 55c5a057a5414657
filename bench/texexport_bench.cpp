/*
 * First-start export of the full fixture image's 3,503 textures (the
 * encoder's blobs at some numbers, empty slots elsewhere), forced so every
 * archive is written, on one thread as the boot job runs it.
 *
 * Reference, in the same run: the single-pass limit of the same archives.
 * Every member of every archive the export wrote is deflated, hashed
 * (SHA-256) and written to a file once, on the same one thread. The goal
 * is a ratio of at most 3.
 */
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "archive_export_limit.h"
#include "assetcatalog.h"
#include "fs.h"
#include "rom_fixture.h"
#include "romdata.h"
#include "romextract.h"
#include "system.h"

using namespace qvtest;

namespace {

struct Setup {
	std::string base, dir;
	bool ready = false;
};

Setup &setup()
{
	static Setup s;
	if (s.ready) {
		return s;
	}
	s.base = archivelimit::startBase("texexport_bench");
	writeBytes(s.base + "/qv.ntsc-final.z64", romFullImage().build());
	romdataInit();
	assetCatalogInit();
	for (s32 n = 0; n < (s32)ROMFIX_TEXTURE_RECORDS - 1; n++) {
		char id[64];
		snprintf(id, sizeof(id), "base:texture_%04d", n);
		if (asset_entry *e = assetCatalogRegisterTexture(id, n, 0, 0, 0, "")) {
			e->bundled = 1;
		}
	}
	s.dir = s.base + "/data/ntsc-final/textures";
	s.ready = true;
	return s;
}

void BM_FirstStartTextureExport(benchmark::State &state)
{
	Setup &s = setup();
	archivelimit::run(state, "texture", [] { romExtractAllQvtexture(1); }, { s.dir }, s.base + "/reference", false);
}
BENCHMARK(BM_FirstStartTextureExport)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
