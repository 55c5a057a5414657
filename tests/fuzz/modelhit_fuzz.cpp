/*
 * The model hit tests on model blocks from mods: the first 36 bytes are a
 * ray (origin, direction) and a widening value, the rest a model block
 * that must pass the loader's checks. Every box, triangle and character
 * test then runs over the tree without a crash, a hang or a read outside
 * the block, and the character test leaves the widening at 0.
 */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "../fixtures/fuzz_seeds.h"
#include "../fixtures/modelhit_fixture.h"
#include "game/modelhit.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"

#define SEED_TAG "modelhit"

static std::vector<uint8_t> s_withRay(const std::vector<uint8_t> &model, float ox, float oy, float oz, float dx,
		float dy, float dz, float widen)
{
	const float ray[9] = {ox, oy, oz, dx, dy, dz, widen, 0, 0};
	std::vector<uint8_t> out(sizeof(ray));
	memcpy(out.data(), ray, sizeof(ray));
	out.insert(out.end(), model.begin(), model.end());
	return out;
}

static void s_writeSeeds(void)
{
	using qvtest::BoxSpec;
	using qvtest::HitModelFile;
	using qvtest::Tri;
	const Tri pane = Tri{{{{-20, -20, 0}}, {{20, -20, 0}}, {{0, 20, 0}}}};
	{
		HitModelFile f({{5, {-30, -30, -30}, {30, 30, 30}, {pane}}, {6, {5, -30, -30}, {60, 30, 30}, {pane}, true}});
		fuzzseeds::writeSeed("boxes.bin", s_withRay(f.b.bytes(), 0, 0, 200, 0, 0, -1, 0));
	}
	{
		HitModelFile f({{5, {-30, -30, -30}, {30, 30, 30}, {pane, pane}}, {7, {-1, -1, -1}, {1, 1, 1}, {}}}, true);
		fuzzseeds::writeSeed("chr.bin", s_withRay(f.b.bytes(), 3, 4, 200, 0.01f, 0, -1, 2.5f));
	}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, SEED_TAG, s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	float ray[9];

	if (size < sizeof(ray) || size > (1u << 20)) {
		return 0;
	}

	memcpy(ray, data, sizeof(ray));
	data += sizeof(ray);
	size -= sizeof(ray);

	for (float v : ray) {
		if (!isfinite(v) || fabsf(v) > 1e6f) {
			return 0; // rays come from the camera, never from the file
		}
	}

	std::vector<uint64_t> block(size / 8 + 2, 0);
	memcpy(block.data(), data, size);
	modeldef *def = (modeldef *)block.data();

	if (!modelPromoteOffsetsToPointers(def, MODEL_VMA, (uintptr_t)block.data(), (u32)size)) {
		return 0;
	}

	modelAllocateRwData(def);
	std::vector<u32> rw((size_t)(def->rwdatalen > 0 ? def->rwdatalen : 0) + 2, 0);
	std::vector<Mtxf> mtx((size_t)def->nummatrices + 1);
	for (Mtxf &m : mtx) {
		mtx4LoadIdentity(&m);
	}
	model m;
	memset(&m, 0, sizeof(m));
	modelInit(&m, def, rw.data(), 1);
	m.matrices = mtx.data();
	m.scale = 1;

	const coord origin = {{{ray[0], ray[1], ray[2]}}}, dir = {{{ray[3], ray[4], ray[5]}}};
	var8005efc0 = fabsf(ray[6]) < 100 ? fabsf(ray[6]) : 0;

	hitthing h;
	s32 mtxindex;
	modelnode *node;
	modelnode *cursor = NULL;

	for (int hits = 0; hits < 4096 && modelTestForHit(&m, (coord *)&origin, (coord *)&dir, &cursor); hits++) {
		func0f084594(&m, cursor, &origin, &dir, &h, &mtxindex, &node);
		func0f0849dc(&m, cursor, &origin, &dir, &h, &mtxindex, &node);
	}

	if (def->rootnode) {
		func0f0849dc(&m, def->rootnode, &origin, &dir, &h, &mtxindex, &node);
		f32 dist;
		modelnode *box, *dl;
		s32 hitpart;
		func0f06bea0(&m, NULL, def->rootnode, &origin, &dir, &h, &dist, &box, &hitpart, &mtxindex, &dl);
		if (var8005efc0 != 0 || g_Vars.hitboundscount > 20) {
			__builtin_trap();
		}
	}

	var8005efc0 = 0;
	return 0;
}
