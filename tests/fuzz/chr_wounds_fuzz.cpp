/*
 * The wound walkers on model blocks from mods: the first 16 bytes are a hit
 * point (three floats) and a selector (which node is struck, which boxes the
 * shot recorded), the rest a model block that must pass the loader's
 * checks. Every box is bruised by a shot and by a thrown weapon, then the
 * body is torn as a dead one, twice: no crash, no hang, no read or write
 * outside the block or the vertex store's copies.
 */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "../fixtures/chrwounds_fixture.h"
#include "../fixtures/fuzz_seeds.h"
#include "game/chr.h"
#include "game/vtxstore.h"
#include "lib/mema.h"
#include "lib/memp.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"

#define SEED_TAG "chr_wounds"

extern "C" void chrBruise(model *model, s32 hitpart, modelnode *node, coord *pos);
extern "C" void chr0f0260c4(model *model, s32 hitpart, modelnode *node, coord *pos);
extern "C" void chrDisfigure(chrdata *chr, coord *explosionpos);

static std::vector<uint8_t> s_withHit(const std::vector<uint8_t> &model, float x, float y, float z, uint32_t sel)
{
	std::vector<uint8_t> out(16);
	const float p[3] = {x, y, z};
	memcpy(out.data(), p, 12);
	memcpy(out.data() + 12, &sel, 4);
	out.insert(out.end(), model.begin(), model.end());
	return out;
}

static void s_writeSeeds(void)
{
	using qvtest::NodeBox;
	using qvtest::WoundModelFile;
	{
		WoundModelFile f({{1, 0, {{0, 0, 0, 0}, {10, 20, 0, 4}, {12, 20, 0, 8}}, 3},
			{2, 1, {{10, 20, 0, 0}, {-90, 20, 0, 4}, {30, 0, 0, 8}}, 3}});
		fuzzseeds::writeSeed("body.bin", s_withHit(f.b.bytes(), 10, 20, 0, 0));
	}
	{
		NodeBox twice = {1, 1, {{5, -5, 7, 0}, {-3, 0, 9, 4}}, 2, 0, 0, true};
		WoundModelFile f({twice, {2, 0, {{1, 1, 1, 0}}, 1, 0, 1}});
		fuzzseeds::writeSeed("lists.bin", s_withHit(f.b.bytes(), 4, -4, 6, 0x101));
	}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	static std::vector<u8> heap(64u << 20);
	mempSetHeap(heap.data(), (u32)heap.size());
	return fuzzseeds::initialize(argc, argv, SEED_TAG, s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static std::vector<u8> store(4u << 20);
	float hit[3];
	uint32_t sel;
	if (size < 16 || size > (1u << 20)) {
		return 0;
	}
	memcpy(hit, data, 12);
	memcpy(&sel, data + 12, 4);
	data += 16;
	size -= 16;
	for (float v : hit) {
		if (!isfinite(v) || fabsf(v) > 1e6f) {
			return 0; // hit points come from the shot, never from the file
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

	// A fresh store for each input: the copies of the last one are gone with it.
	mempResetPool(MEMPOOL_STAGE);
	memaReset(store.data(), store.size());
	g_Vars.stagenum = 0x26;
	vtxstoreReset();

	std::vector<modelnode *> boxes;
	s32 steps = 0;
	for (modelnode *n = def->rootnode; n && steps < MODEL_MAX_NODES; steps++) {
		if ((n->type & 0xff) == MODELNODETYPE_BBOX) {
			boxes.push_back(n);
		}
		if (n->child) {
			n = n->child;
			continue;
		}
		while (n && !n->next) {
			n = n->parent;
		}
		n = n ? n->next : nullptr;
	}

	g_Vars.hitboundscount = 0;
	if ((sel & 0x100) && !boxes.empty()) {
		g_Vars.hitboundscount = 1;
		g_Vars.hitnodes[0] = boxes[(sel >> 9) % boxes.size()];
	}
	coord pos = {{{hit[0], hit[1], hit[2]}}};
	for (modelnode *box : boxes) {
		chrBruise(&m, 0, box, &pos);
		chr0f0260c4(&m, 0, box, &pos);
	}
	if (def->rootnode) {
		chrBruise(&m, 0, def->rootnode, &pos);
	}

	chrdata chr;
	memset(&chr, 0, sizeof(chr));
	chr.model = &m;
	chr.actiontype = ACT_DEAD;
	g_Vars.mplayerisrunning = 0;
	chrDisfigure(&chr, &pos);
	chrDisfigure(&chr, &pos);
	g_Vars.hitboundscount = 0;
	return 0;
}
