/*
 * Model files from mods and stage packages: promotion must reject every
 * malformed block without a crash or a hang, and every block it accepts must
 * survive the walks that follow (rw data, matrices by both walkers,
 * relations, display-list iteration, drawing and hit tests).
 */
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <stdint.h>
#include <string.h>
#include <vector>

#include "../fixtures/model_fixture.h"
#include "../fixtures/fuzz_seeds.h"
#include "lib/model.h"

#define SEED_TAG "model_promote"

static void s_writeSeed(const char *name, const std::vector<uint8_t> &bytes);

static void s_writeSeeds(void)
{
	using qvtest::ModelFileBuilder;
	using MB = ModelFileBuilder;
	{
		MB b;
		b.setNumMatrices(6);
		uint32_t root = b.addNode(MB::CHRINFO, b.addChrInfo(0, 0));
		b.setRoot(root);
		uint32_t pos = b.addNode(MB::POSITION | MB::HALFROT | MB::HALFYAW, b.addPosition(0, 10, 0, 1, 1, 2, 3));
		b.link(root, pos);
		uint32_t dl = b.addNode(MB::DL, b.addDl(b.addGdl(), b.addGdl(), b.addVertices(6), 6, 2, 3));
		b.link(pos, dl);
		uint32_t dist = b.addNode(MB::DISTANCE);
		b.link(root, dist);
		uint32_t held = b.addNode(MB::POSITIONHELD, b.addPositionHeld(1, 2, 3, 4));
		b.link(dist, held);
		b.setRodata(dist, b.addDistance(0, 500, held));
		uint32_t tog = b.addNode(MB::TOGGLE);
		b.link(root, tog);
		uint32_t gun = b.addNode(MB::GUNDL, b.addGundl(b.addGdl(), 0, b.addVertices(3), 3));
		b.link(tog, gun);
		b.setRodata(tog, b.addToggle(gun));
		uint32_t spot = b.addNode(MB::HEADSPOT, b.addHeadspot());
		b.link(root, spot);
		b.setParts({{3, dl}, {1, pos}, {2, gun}});
		s_writeSeed("body.bin", b.bytes());
	}
	{
		MB b;
		b.setNumMatrices(1);
		uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
		b.setRoot(root);
		uint32_t ro = b.addNode(MB::REORDER);
		b.link(root, ro);
		uint32_t a = b.addNode(MB::BBOX, b.addBbox(1, -1, 1, -1, 1, -1, 1));
		uint32_t c = b.addNode(MB::STARGUNFIRE, b.addStarGunfire(1, b.addVertices(4), b.addGdl()));
		b.link(ro, a);
		b.link(ro, c);
		b.setRodata(ro, b.addReorder(0, 0, 1, 0, 0, 1, a, c, 0));
		uint32_t misc = b.addNode(MB::TYPE0B, b.addType0b(b.addColours(2)));
		b.link(root, misc);
		b.link(root, b.addNode(MB::CHRGUNFIRE, b.addChrGunfire(b.addTexConfigs(1))));
		b.link(root, b.addNode(MB::TYPE0D, b.addType0d()));
		b.link(root, b.addNode(MB::TYPE11, b.addType11()));
		b.link(root, b.addNode(MB::TYPE19, b.addType19(4)));
		s_writeSeed("switches.bin", b.bytes());
	}
}

static void s_writeSeed(const char *name, const std::vector<uint8_t> &bytes)
{
	fuzzseeds::writeSeed(name, bytes);
}

/* Run without a corpus folder, it starts from seeds written by the test builders (removed at exit). */
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, SEED_TAG, s_writeSeeds);
}

/* Vertex memory for up to 32767 flash quads, the most a model may hold. */
static Vtx *s_allocVtx(s32 count)
{
	static std::vector<Vtx> vertices((size_t)4 * 0x8000);
	return count >= 0 && (size_t)count <= vertices.size() ? vertices.data() : NULL;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size > (1u << 20)) {
		return 0;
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
	model m;
	memset(&m, 0, sizeof(m));
	modelInit(&m, def, rw.data(), 1);

	modelrenderdata rd;
	memset(&rd, 0, sizeof(rd));
	rd.unk10 = mtx.data();
	modelSetMatricesWithAnim(&rd, &m);
	modelUpdateMatrices(&rd, &m); // the general walker too, whatever the fast one did
	modelUpdateRelations(&m);
	if (def->rootnode) {
		modelUpdateRelationsQuick(&m, def->rootnode);
	}

	modelnode *node = NULL;
	Gfx *gdl = NULL;
	int steps = 0;
	do {
		modelIterateDisplayLists(def, &node, &gdl);
	} while (node && ++steps < 100000);

	for (s32 part = -1; part < 4; part++) {
		modelGetPart(def, part);
	}

	// Drawing both passes and the hit search read the same records.
	std::vector<Gfx> list((size / 48 + 1) * 40 + 16);
	modelSetVtxAllocatorFunc(s_allocVtx);
	memset(&rd, 0, sizeof(rd));
	rd.gdl = list.data();
	rd.flags = 3;
	rd.zbufferenabled = 1;
	rd.unk30 = (s32)(size % 10);
	rd.envcolour = 0x11223344;
	rd.cullmode = (u32)(size % 4);
	modelRender(&rd, &m);
	if (rd.gdl > list.data() + list.size()) {
		__builtin_trap();
	}
	coord point = {{{0, 0, -1000}}}, direction = {{{0.01f, 0.02f, 1}}};
	modelnode *start = NULL;
	for (int hits = 0; hits < 4096 && modelTestForHit(&m, &point, &direction, &start); hits++) {
	}
	return 0;
}
