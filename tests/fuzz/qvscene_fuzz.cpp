/*
 * The stage scene export on arbitrary background files: primary loading,
 * the visual export (rooms inflated, converted, promoted and walked; the
 * GLB written) and the portal table. No ROM is loaded, so every texture
 * fails to decode. Seeds come from the test-side background builder.
 */
#include <stdlib.h>
#include <string.h>

#include "bg_builder.h"
#include "fuzz_seeds.h"
#include "romimport/romextract_qvscene.h"

static void s_writeSeeds(void)
{
	using namespace qvtest;
	BgFileDesc f = bgSmallStage();
	fuzzseeds::writeSeed("small", buildBgFile(f));
	f.compressPrimary = false;
	f.compressSection2 = false;
	for (BgRoomDesc &r : f.rooms) {
		r.compressed = false;
	}
	f.rooms[0].gdls[0].insert(f.rooms[0].gdls[0].begin(),
			{ bgTexScale(0x8000, 0x4000), bgStageTex(1, 0x00C3C200, 0x00123045),
				bgTri4({ { { 0, 1, 2 }, { 2, 2, 3 }, { 0, 0, 0 }, { 1, 2, 3 } } }) });
	fuzzseeds::writeSeed("raw", buildBgFile(f));
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "qvscene", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size > (1u << 18)) {
		return 0;
	}
	u8 *copy = (u8 *)malloc(size ? size : 1);
	memcpy(copy, data, size);
	qvscenario_bgscene_t scene = {};
	const s32 rc = s_buildBgVisualExports(copy, (u32)size, &scene);
	if ((rc == 0) != (scene.scene_glb != nullptr && scene.tri_count > 0)) {
		abort();
	}
	s_bgSceneFree(&scene);
	qvscenario_textbuf_t text = {};
	s32 count = 0;
	s_buildBgPortalsJson(copy, (u32)size, &text, &count);
	s_textbufFree(&text);
	if (memcmp(copy, data, size) != 0) {
		abort(); // the file is only read
	}
	free(copy);
	return 0;
}
