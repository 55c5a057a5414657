/*
 * The vertex store: budgets by players and stage, exact-budget requests,
 * reference counts, merging of equal object copies and corpse fading.
 */
#include "game/vtxstore.h"

#include <string.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/chr.h"
#include "game/chrmgr.h"
#include "lib/mema.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "prop_harness.h"

using qvtest::PropHarness;

static std::vector<chrdata *> s_Faded;
static s32 s_DestroyedFreed;

// Satisfies the store's call at link time and notes the corpse without marking it as fading. A
// corpse picked twice would therefore appear twice in the record.
extern "C" void chrFadeCorpseWhenOffScreen(chrdata *chr)
{
	s_Faded.push_back(chr);
}

extern "C" void func0f091030(void)
{
	s_DestroyedFreed++;
}

namespace {

// Sets up a stage for the store. The stage number and player count must be in place before
// vtxstoreReset(), since the budgets are chosen from them there.
struct StoreStage {
	explicit StoreStage(s32 numplayers = 1, s32 stagenum = 0x26) : h(10, 100, false, 512u << 10)
	{
		heap.assign(64u << 10, 0);
		memaReset(heap.data(), heap.size());
		g_Vars.stagenum = stagenum;
		h.setPlayers(numplayers);
		vtxstoreReset();
		s_Faded.clear();
		s_DestroyedFreed = 0;
	}
	~StoreStage()
	{
		for (s32 k = 0; k < 4; k++) {
			vtxstoretype &t = g_VtxstoreTypes[k];
			// Entries may have several users, and each free drops one, so the inner loop repeats
			// until the count is zero. A stage without budgets can have no entry table, hence the
			// null check.
			for (s32 i = 0; t.unk24 && i < t.numallocated; i++) {
				while (t.unk24[i].unk0e > 0) {
					vtxstoreFree(k, t.unk24[i].unk00);
				}
			}
		}
		// A test may have pointed the slots at its own local vector, which does not outlive it.
		g_ChrSlots = nullptr;
		g_NumChrSlots = 0;
		memaReset(nullptr, 0);
	}
	std::vector<u8> heap;
	PropHarness h;
};

} // namespace

TEST(Vtxstore, BudgetsFollowPlayersAndStage)
{
	struct Case {
		s32 players, stage;
		s32 objbudget, objentries, chrbudget;
	};
	const Case cases[] = {
		{1, 0x26, 1500, 40, 200000},
		{2, 0x26, 500, 20, 200000},
		{1, 0x5a, 0, 0, 0},
		{1, 0x5c, 0, 0, 0},
		{2, 0x5a, 500, 20, 200000}, // two players take the multi-player budgets everywhere
	};
	for (const Case &c : cases) {
		StoreStage s(c.players, c.stage);
		SCOPED_TRACE(std::to_string(c.players) + " players, stage " + std::to_string(c.stage));
		EXPECT_EQ(g_VtxstoreTypes[VTXSTORETYPE_OBJVTX].val1, c.objbudget);
		EXPECT_EQ(g_VtxstoreTypes[VTXSTORETYPE_OBJVTX].numallocated, c.objentries);
		EXPECT_EQ(g_VtxstoreTypes[VTXSTORETYPE_CHRCOL].val2, c.chrbudget);
		// Entries run out before the budget, or the budget first: either way the last request fails.
		s32 got = 0, total = 0;
		// Fifty requests exceed the entry count of every case, so the loop always reaches a
		// refusal.
		for (s32 i = 0; i < 50; i++) {
			if (vtxstoreAllocate(20, VTXSTORETYPE_OBJVTX, nullptr, 0)) {
				got++;
				total += 20;
			}
		}
		// One player: 1500 / 20 = 75 requests would fit the budget, but 40 entries stop it at 40.
		// Two players: 25 would fit, 20 entries stop it at 20.
		EXPECT_EQ(got, c.objentries ? std::min(c.objentries, c.objbudget / 20) : 0);
		EXPECT_LE(total, c.objbudget);
	}
}

TEST(Vtxstore, ExactBudgetSucceedsAndRefusalsChangeNothing)
{
	StoreStage s(2);
	// Here val2 is the budget still free, while val1 keeps the full amount. Two players start with
	// 500, which the next two requests use up exactly.
	vtxstoretype &t = g_VtxstoreTypes[VTXSTORETYPE_OBJCOL];
	void *a = vtxstoreAllocate(300, VTXSTORETYPE_OBJCOL, nullptr, 0);
	void *b = vtxstoreAllocate(200, VTXSTORETYPE_OBJCOL, nullptr, 0);
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(t.val2, 0);
	EXPECT_EQ(vtxstoreAllocate(1, VTXSTORETYPE_OBJCOL, nullptr, 0), nullptr);
	for (s32 count : {0, -5}) {
		EXPECT_EQ(vtxstoreAllocate(count, VTXSTORETYPE_CHRVTX, nullptr, 0), nullptr);
	}
	// The kinds run from 0 to 3, so 4 and -1 lie just outside on either side.
	EXPECT_EQ(vtxstoreAllocate(10, 4, nullptr, 0), nullptr);
	EXPECT_EQ(vtxstoreAllocate(10, -1, nullptr, 0), nullptr);

	s32 local = 0;
	vtxstoreFree(VTXSTORETYPE_OBJCOL, &local); // not ours: ignored
	vtxstoreFree(VTXSTORETYPE_OBJVTX, a);      // wrong kind: ignored
	EXPECT_EQ(t.val2, 0);
	vtxstoreFree(VTXSTORETYPE_OBJCOL, a);
	// The 300 of the first block return; the 200 of the second are still in use.
	EXPECT_EQ(t.val2, 300);
	EXPECT_EQ(t.unk24[0].unk0e, 0);
	// The first free entry is reused.
	void *c = vtxstoreAllocate(100, VTXSTORETYPE_OBJCOL, nullptr, 0);
	EXPECT_EQ(t.unk24[0].unk00, c);
	memset(c, 0xab, 100 * 12); // the block really holds count vertices
}

TEST(Vtxstore, EqualObjectCopiesMergeIntoOneBlockBelowAQuarterBudget)
{
	StoreStage s(1);
	vtxstoretype &t = g_VtxstoreTypes[VTXSTORETYPE_OBJVTX];

	// Two objects whose model has one display-list node; each deformed at that node, level 1.
	modelrodata ro = {};
	// Index 0 places the node's data at the start of each object's words, so rw[i] can be cast
	// directly below.
	ro.dl.rwdataindex = 0;
	modelnode node = {};
	node.type = MODELNODETYPE_DL;
	node.rodata = &ro;
	modeldef def = {};
	def.rootnode = &node;
	u32 rw[2][MODEL_RWWORDS_DL] = {};
	model models[2] = {};
	prop *objs[2];
	void *blocks[2];
	for (s32 i = 0; i < 2; i++) {
		objs[i] = s.h.spawnObj({1});
		models[i].definition = &def;
		models[i].rwdatas = rw[i];
		objs[i]->obj->model = &models[i];
		// Same node, same level and same count make the two blocks candidates for merging.
		blocks[i] = vtxstoreAllocate(500, VTXSTORETYPE_OBJVTX, &node, 1);
		ASSERT_NE(blocks[i], nullptr);
		((modelrwdata_dl *)rw[i])->vertices = (Vtx *)blocks[i];
	}
	void *other = vtxstoreAllocate(200, VTXSTORETYPE_OBJVTX, &node, 2); // another level: stays apart

	// 1500 - 500 - 500 - 200 = 300.
	EXPECT_EQ(t.val2, 300);
	vtxstoreTick(); // 300 free of 1500 is below 375: merge
	EXPECT_EQ(t.val2, 800);
	EXPECT_EQ(t.unk24[0].unk0e, 2);
	EXPECT_EQ(t.unk24[1].unk0e, 0);
	EXPECT_EQ(t.unk24[2].unk00, other);
	// Merging must also redirect the second object to the surviving block, or it would go on
	// drawing from a freed one.
	EXPECT_EQ(((modelrwdata_dl *)rw[1])->vertices, blocks[0]);
	EXPECT_EQ(s_DestroyedFreed, 0);

	vtxstoreFree(VTXSTORETYPE_OBJVTX, blocks[0]);
	EXPECT_EQ(t.unk24[0].unk0e, 1) << "one user left: the block stays";
	EXPECT_EQ(t.val2, 800);
	vtxstoreFree(VTXSTORETYPE_OBJVTX, blocks[0]);
	EXPECT_EQ(t.val2, 1300);
	vtxstoreFree(VTXSTORETYPE_OBJVTX, other);
	// The models are locals and are destroyed before the harness, so the objects must let go of
	// them first.
	for (prop *p : objs) {
		p->obj->model = nullptr;
	}
}

TEST(Vtxstore, BudgetAboveAQuarterMergesNothingAndBelowItFreesADestroyedObject)
{
	StoreStage s(1);
	vtxstoretype &t = g_VtxstoreTypes[VTXSTORETYPE_OBJVTX];
	modelnode node = {};
	void *a = vtxstoreAllocate(500, VTXSTORETYPE_OBJVTX, &node, 0);
	void *b = vtxstoreAllocate(500, VTXSTORETYPE_OBJVTX, &node, 0);
	vtxstoreTick(); // 500 free: not below 375
	EXPECT_EQ(t.unk24[1].unk0e, 1);
	// No node and differing levels keep c, d and e from merging with each other or with a and b.
	void *c = vtxstoreAllocate(400, VTXSTORETYPE_OBJVTX, nullptr, 0);
	void *d = vtxstoreAllocate(100, VTXSTORETYPE_OBJVTX, nullptr, 1);
	vtxstoreTick(); // a and b merge (500 back), still 500 free: nothing more
	EXPECT_EQ(t.val2, 500);
	EXPECT_EQ(s_DestroyedFreed, 0);
	void *e = vtxstoreAllocate(400, VTXSTORETYPE_OBJVTX, nullptr, 2);
	// 100 are free and no equal pair is left, so the tick turns to a destroyed object, one per
	// tick.
	vtxstoreTick();
	EXPECT_EQ(s_DestroyedFreed, 1);
	// a is freed twice because it took over b's user. With 100 free, the returns of 500, 400, 100
	// and 400 restore the full 1500.
	for (void *blk : {a, a, c, d, e}) {
		vtxstoreFree(VTXSTORETYPE_OBJVTX, blk);
	}
	(void)b;
	EXPECT_EQ(t.val2, 1500);
}

TEST(Vtxstore, EightCorpsesGiveFiveFades)
{
	StoreStage s(2);
	std::vector<chrdata> chrs(10);
	std::vector<prop> props(10);
	model mdl = {};
	for (size_t i = 0; i < chrs.size(); i++) {
		chrs[i].model = &mdl;
		chrs[i].prop = &props[i];
		chrs[i].actiontype = ACT_DEAD;
	}
	chrs[8].prop->flags |= PROPFLAG_ONSCREENLASTFRAME; // seen: stays
	chrs[9].act_dead.fadewheninvis = 1;                        // already fading
	g_ChrSlots = chrs.data();
	g_NumChrSlots = (s32)chrs.size();

	// The corpses are picked at random; a fixed seed makes the choice repeatable.
	rngSetSeed(77);
	// 20 entries of 25: the 21st request fails.
	for (s32 i = 0; i < 20; i++) {
		ASSERT_NE(vtxstoreAllocate(25, VTXSTORETYPE_OBJVTX, nullptr, 0), nullptr);
	}
	EXPECT_TRUE(s_Faded.empty());
	// The request that triggers the fading still fails, as fading returns no entry at once.
	EXPECT_EQ(vtxstoreAllocate(1, VTXSTORETYPE_OBJVTX, nullptr, 0), nullptr);
	ASSERT_EQ(s_Faded.size(), 5u);
	const std::set<chrdata *> distinct(s_Faded.begin(), s_Faded.end());
	EXPECT_EQ(distinct.size(), 5u);
	for (chrdata *c : s_Faded) {
		// Slots 0 to 7 are the eligible corpses; 8 and 9 were excluded above.
		EXPECT_LT(c - chrs.data(), 8);
	}
}
