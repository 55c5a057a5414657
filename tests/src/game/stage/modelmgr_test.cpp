/*
 * The per-stage model and animation pools with their real block lengths:
 * slot counts, tiers by length, tier exhaustion, the capacity warning, slot
 * reuse, stage building, anim exhaustion and head attachment.
 */
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "game/modelmgr.h"
#include "lib/memp.h"
#include "log_fixture.h"
#include "model_fixture.h"

namespace {

// Runs the model and animation pools against a 16 MiB buffer owned by the fixture, so tests can
// check slot, binding and block addresses directly. SetUp points the stage pool at the buffer,
// promotes one small model tree and allocates slots for 10 objects and 5 characters. Each test
// then takes models with definitions from def(), which share that tree and differ in rwdatalen,
// the value that picks a tier. Results are read from the globals g_ModelSlots, g_AnimSlots and
// g_ModelRwdataBindings, so SetUp has to rebuild the pools before each test.
class ModelmgrTest : public ::testing::Test {
protected:
	std::vector<uint8_t> stage = std::vector<uint8_t>(16u << 20);
	// Built once per fixture object. base points into this block, and the copies made by def()
	// share its nodes, so it has to live as long as they do.
	qvtest::ModelBlock block{[] {
		qvtest::ModelFileBuilder b;
		uint32_t root = b.addNode(qvtest::ModelFileBuilder::POSITION, b.addPosition(0, 0, 0, 0, 0));
		b.setNumMatrices(1);
		b.setRoot(root);
		return b.bytes();
	}()};
	modeldef *base = nullptr;

	void SetUp() override
	{
		// Redirects the global stage pool to this fixture's buffer. This has to come before
		// modelmgrAllocateSlots, or the pools could be set up against a region left by an earlier
		// test.
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], stage.data(), (uint32_t)stage.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = stage.data();
		base = block.at<modeldef>(0);
		// Promotion rewrites the block's offsets as pointers in place. A failure here is fatal, so
		// no test body runs on an unpromoted tree.
		ASSERT_EQ(modelPromoteOffsetsToPointers(base, MODEL_VMA, block.addr(), block.len()), 1);
		modelmgrSetLvResetting(0);
		modelmgrAllocateSlots(10, 5);
	}

	/* A definition sharing the tree, with its own rw data length. */
	modeldef *def(s16 rwdatalen)
	{
		defs.push_back(*base);
		defs.back().rwdatalen = rwdatalen;
		return &defs.back();
	}
	// A deque because push_back leaves references to existing elements valid. Slots keep the
	// definition pointers that def() hands out, and a growing vector would leave them dangling.
	std::deque<modeldef> defs;

	static bool inBlock(const u32 *p, const u32 *start, size_t words) { return p >= start && p < start + words; }
};

TEST_F(ModelmgrTest, SlotCountsAndLogLines)
{
	LogMark mark;
	modelmgrAllocateSlots(10, 5);
	EXPECT_EQ(g_MaxModels, 115);
	EXPECT_EQ(g_MaxAnims, 25);
	EXPECT_EQ(mark.matching("MODELMGR: AllocateSlots numobjs=10 numchrs=5 => g_MaxModels=115 g_MaxAnims=25").size(), 1u);
	EXPECT_EQ(mark.matching("MODELMGR: Pool sizes type1=80 type2=320 type3=4500 spare=80 totalsize=").size(), 1u);
	modelmgrReset();
	EXPECT_EQ(g_MaxModels, 0);
	EXPECT_EQ(modelmgrInstantiateModelWithoutAnim(def(0)) != nullptr, true) << "an extra record from the stage pool";
}

TEST_F(ModelmgrTest, TiersByLengthRecordTheirRealLength)
{
	struct Row {
		s16 len;
		int tier;
		s16 recorded;
	};
	// Two lengths per tier, chosen at the edges: 4 is the last that fits type 1, 5 the first that
	// needs type 2, 52 the last there and 53 the first in type 3. The model records the capacity
	// of its binding, not the length asked for, so 5 becomes 52.
	const Row rows[] = {{4, 0, 4}, {1, 0, 4}, {5, 1, 52}, {52, 1, 52}, {53, 2, 384}, {383, 2, 384}};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.len);
		model *m = modelmgrInstantiateModelWithoutAnim(def(r.len));
		ASSERT_NE(m, nullptr);
		EXPECT_EQ(m->rwdatalen, r.recorded);
		modelrwdatabinding *b = g_ModelRwdataBindings[r.tier];
		const int count = r.tier == 0 ? MODELMGR_NUM_TYPE1 : r.tier == 1 ? MODELMGR_NUM_TYPE2 : MODELMGR_NUM_TYPE3;
		// Finds the binding by its owner instead of assuming an index, since earlier rows still
		// hold theirs.
		int held = -1;
		for (int i = 0; i < count; i++) {
			if (b[i].model == m) {
				held = i;
			}
		}
		ASSERT_GE(held, 0);
		EXPECT_EQ(m->rwdatas, b[held].rwdata);
	}
	// Peak counters follow the tiers in use.
	modelmgrPrintCounts();
	// No row's model was freed, so the two rows per tier add up to 2, 2 and 2 bindings and 6
	// models.
	EXPECT_EQ(g_ModelMostType1, 2);
	EXPECT_EQ(g_ModelMostType2, 2);
	EXPECT_EQ(g_ModelMostType3, 2);
	EXPECT_EQ(g_ModelMostModels, 6);
}

TEST_F(ModelmgrTest, ExhaustedTiersFallThroughAndLargeBlocksWarn)
{
	for (int i = 0; i < MODELMGR_NUM_TYPE1; i++) {
		ASSERT_NE(modelmgrInstantiateModelWithoutAnim(def(3)), nullptr);
	}
	model *m = modelmgrInstantiateModelWithoutAnim(def(2));
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(m->rwdatalen, 52) << "a type-2 binding once type 1 is full";
	EXPECT_EQ(m->rwdatas, g_ModelRwdataBindings[1][0].rwdata);

	LogMark mark;
	model *big = modelmgrInstantiateModelWithoutAnim(def(400));
	ASSERT_NE(big, nullptr);
	EXPECT_EQ(big->rwdatalen, 400);
	EXPECT_EQ(mark.matching("MODELMGR: rwdatalen=400 exceeds max type 3 capacity (384 words)").size(), 1u);
	const u8 *p = (const u8 *)big->rwdatas;
	// rwdatalen counts 32-bit words, so 400 words take 1600 bytes, and all of them must lie inside
	// the stage buffer.
	EXPECT_TRUE(p >= stage.data() && p + 1600 <= stage.data() + stage.size());
}

TEST_F(ModelmgrTest, FreedSlotsAreReusedLowestFirstWithTheirBlocks)
{
	model *a = modelmgrInstantiateModelWithoutAnim(def(0));
	model *b = modelmgrInstantiateModelWithoutAnim(def(10));
	ASSERT_EQ(a, &g_ModelSlots[0]);
	ASSERT_EQ(b, &g_ModelSlots[1]);
	modelmgrFreeModel(a);
	modelmgrFreeModel(b);
	EXPECT_EQ(b->rwdatas, nullptr);
	EXPECT_EQ(b->rwdatalen, -1);
	// Retakes slot 0, which leaves slot 1 as the lowest free one for the stage-built model below.
	EXPECT_EQ(modelmgrInstantiateModelWithoutAnim(def(0)), &g_ModelSlots[0]);

	// A stage-built model keeps its exact block in the slot; a later model fitting it reuses it.
	modelmgrSetLvResetting(1);
	model *c = modelmgrInstantiateModelWithoutAnim(def(20));
	modelmgrSetLvResetting(0);
	ASSERT_EQ(c, &g_ModelSlots[1]);
	EXPECT_EQ(c->rwdatalen, 20);
	u32 *kept = c->rwdatas;
	modelmgrFreeModel(c);
	EXPECT_EQ(c->rwdatas, kept);
	model *d = modelmgrInstantiateModelWithoutAnim(def(12));
	EXPECT_EQ(d, c);
	// Length 12 fits the kept block of 20 words, so both the pointer and the recorded length stay
	// as they were.
	EXPECT_EQ(d->rwdatas, kept);
	EXPECT_EQ(d->rwdatalen, 20);
	// One that does not fit the kept block takes the first free slot with a binding of its own.
	modelmgrFreeModel(d);
	model *e = modelmgrInstantiateModelWithoutAnim(def(30));
	EXPECT_EQ(e, d);
	EXPECT_EQ(e->rwdatalen, 52);
	EXPECT_EQ(e->rwdatas, g_ModelRwdataBindings[1][0].rwdata);
}

TEST_F(ModelmgrTest, AnimSlotsRunOutCleanly)
{
	std::vector<model *> held;
	// 25 is g_MaxAnims for the fixture's 10 objects and 5 characters, so this loop uses up the
	// animations while model slots remain.
	for (int i = 0; i < 25; i++) {
		model *m = modelmgrInstantiateModelWithAnim(def(4));
		ASSERT_NE(m, nullptr);
		ASSERT_NE(m->anim, nullptr);
		held.push_back(m);
	}
	EXPECT_EQ(modelmgrInstantiateModelWithAnim(def(4)), nullptr);
	EXPECT_EQ(g_ModelSlots[25].definition, nullptr) << "the model taken for it is free again";
	EXPECT_EQ(g_ModelRwdataBindings[0][25].model, nullptr) << "and so is its binding";
	modelmgrFreeModel(held[3]);
	// Animations were handed out in order, so held[3] owned animation slot 3. An animnum of -1
	// marks it free, and the next request succeeds again.
	EXPECT_EQ(g_AnimSlots[3].animnum, -1);
	EXPECT_NE(modelmgrInstantiateModelWithAnim(def(4)), nullptr);

	LogMark mark;
	EXPECT_EQ(modelmgrInstantiateModel(nullptr, 0), nullptr);
	EXPECT_EQ(mark.matching("MODELMGR: NULL modeldef in modelmgrInstantiateModel -- returning NULL").size(), 1u);
}

} // namespace

// The tick's peak counters stop at the highest entry ever handed out; after every step of a run of takes and
// frees (slot reuse, tier exhaustion, a new stage's pools) they match counts over every entry of the pools.
TEST_F(ModelmgrTest, PeakCountersMatchCountsOverEveryEntry)
{
	// Highest counts seen so far, in the order type 1, type 2, type 3, models, animations. check()
	// raises them and compares them with the manager's own peaks.
	s32 most[5] = {0, 0, 0, 0, 0};
	// Both sides sample only when this runs, so call it after each step; a rise and fall between
	// two calls would go unseen.
	const auto check = [&](const char *step) {
		SCOPED_TRACE(step);
		const s32 counts[3] = {MODELMGR_NUM_TYPE1, MODELMGR_NUM_TYPE2, MODELMGR_NUM_TYPE3};
		s32 now[5] = {0, 0, 0, 0, 0};
		for (int t = 0; t < 3; t++) {
			for (int i = 0; g_ModelRwdataBindings[t] && i < counts[t]; i++) {
				now[t] += g_ModelRwdataBindings[t][i].model ? 1 : 0;
			}
		}
		for (int i = 0; g_ModelSlots && i < g_MaxModels; i++) {
			now[3] += g_ModelSlots[i].definition ? 1 : 0;
		}
		for (int i = 0; g_AnimSlots && i < g_MaxAnims; i++) {
			now[4] += g_AnimSlots[i].animnum != -1 ? 1 : 0;
		}
		for (int k = 0; k < 5; k++) {
			most[k] = now[k] > most[k] ? now[k] : most[k];
		}
		modelmgrPrintCounts();
		EXPECT_EQ(g_ModelMostType1, most[0]);
		EXPECT_EQ(g_ModelMostType2, most[1]);
		EXPECT_EQ(g_ModelMostType3, most[2]);
		EXPECT_EQ(g_ModelMostModels, most[3]);
		EXPECT_EQ(g_ModelMostAnims, most[4]);
	};

	check("empty pools");
	std::vector<model *> held;
	// Mixes lengths of the three tiers with a zero length. Animations go to i = 0, 3, ... 39,
	// which is 14 models and below the limit of 25.
	const s16 lens[] = {3, 40, 200, 0, 4, 52, 383};
	for (int i = 0; i < 40; i++) {
		held.push_back(modelmgrInstantiateModel(def(lens[i % 7]), i % 3 == 0));
	}
	check("forty models, a third with an animation");
	for (size_t i = 0; i < held.size(); i += 2) {
		modelmgrFreeModel(held[i]);
	}
	check("every other one freed");
	// Asks for ten more than the tier holds, so it overflows however many type 1 bindings are
	// still in use.
	for (int i = 0; i < MODELMGR_NUM_TYPE1 + 10; i++) {
		modelmgrInstantiateModelWithoutAnim(def(2));
	}
	check("the first tier exhausted into the second");
	// Freeing the even entries released 7 of the 14 animations, so 18 of 25 are free and the last
	// of these 30 requests must fail.
	for (int i = 0; i < 30; i++) {
		modelmgrInstantiateModelWithAnim(def(60));
	}
	check("the animations exhausted");

	// A new stage's pools start their counts again.
	modelmgrAllocateSlots(2, 1);
	// The expected peaks restart together with the pools; otherwise the old maxima would be
	// compared with fresh counters.
	for (int k = 0; k < 5; k++) {
		most[k] = 0;
	}
	check("new pools");
	modelmgrInstantiateModelWithAnim(def(100));
	check("one model on the new pools");
}
