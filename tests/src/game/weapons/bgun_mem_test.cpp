// The gun memory on the weapon fixture's player with fixture models read
// through the catalog's file provider: the staged load and its log lines,
// its variants (no model, bare hand, no hands, two players, the same hand),
// pacing, retries of a missing model, the owner handshake, the single load
// into a block too small for it, and the reset lists.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>

#include "assetcatalog.h"
#include "game/bgun.h"
#include "game/bgun_mem.h"
#include "game/gunfx.h"
#include "game/menu.h"
#include "game/stagetable.h"
#include "game/tex.h"
#include "gunmem_fixture.h"
#include "lib/model.h"
#include "weapon_player_test.h"

using namespace gunmemfix;

namespace {

// Steps the gun memory's loader by hand and checks what it leaves in the player's gunctrl, in the
// shared memory block and in the log. Most cases go through load(), which queues a weapon and
// ticks the master load; others set the owner, timer or loadall fields directly and call one entry
// point. Log checks count only lines written after a logMark() taken before the action. The cases
// share global state (player slots, game time, menu flags), so several put their changes back
// before they end.
constexpr s32 GUN = 2;
constexpr s32 GUN2 = 3;
constexpr s32 NOMODEL = 4;
constexpr s32 BAREHANDS = 5;

class GunMem : public qvtest::WeaponTest {
protected:
	gunctrl *gc = nullptr;

	void SetUp() override
	{
		WeaponTest::SetUp();
		assetCatalogInit();
		registerModel("t:gun", GUN_FILE, gunModel());
		registerModel("t:gun2", GUN2_FILE, gunModel());
		registerModel("t:hand", HAND_FILE, plainModel());
		registerModel("t:cart", 89, plainModel());
		g_HandFile = HAND_FILE;
		// Repeated misses are logged once, so a miss from an earlier test could otherwise swallow
		// the line a later one counts.
		bgunResetSourceLogThrottles();
		set.gun(GUN, 1, 0x20000).hi_model = GUN_FILE;
		set.gun(GUN2, 1, 0x20000).hi_model = GUN2_FILE;
		set.gun(NOMODEL, 1, 0x20000);
		// Differs from GUN only in lacking flag 0x20000; the variants test expects its gun and
		// cartridge to load without a hand model.
		set.gun(BAREHANDS, 1, 0).hi_model = GUN_FILE;
		set.add(WEAPON_UNARMED, 0x20000, 0x2f0);
		bgunReset();
		gc = &p->gunctrl;
		p->haschrbody = 0;
		for (casing &c : g_Casings) {
			c.modeldef = nullptr;
		}
	}
	void TearDown() override
	{
		clearModels();
		WeaponTest::TearDown();
	}

	/* Queues the weapon and steps the master load until it is loaded; the steps taken (-1: never). */
	s32 load(s32 weaponnum, s32 maxsteps = 40)
	{
		gc->weaponnum = (s8)weaponnum;
		p->hands[0].gset.weaponnum = (u8)weaponnum;
		p->hands[0].gset.weaponfunc = 0;
		bgunSetGunMemWeapon(weaponnum);
		for (s32 i = 1; i <= maxsteps; i++) {
			bgunTickMasterLoad();
			// Being loaded is not enough: when GUN2 is queued over GUN, the state left by GUN must
			// not count as success.
			if (bgunIsLoaded() && gc->gunmemtype == weaponnum) {
				return i;
			}
		}
		return -1;
	}
	// Half-open range test. The capacity is worked out again on each call and depends on the
	// player count, so ask with the same players as during the load.
	bool inBlock(const void *ptr) const
	{
		return (const u8 *)ptr >= gc->gunmem && (const u8 *)ptr < gc->gunmem + bgunCalculateGunMemCapacity();
	}
};

TEST_F(GunMem, WeaponChangeLoadsHandGunAndCartridgeInStagesWithTheirLogLines)
{
	const u32 mark = logMark();
	const s32 steps = load(GUN);
	ASSERT_GT(steps, 0);

	const std::vector<std::string> lines = logged(mark, "bgunTickMasterLoad transition");
	const char *const order[] = {"FLUX->HANDS", "HANDS->GUN", "GUN->CARTS", "CARTS->LOADED"};
	// Fatal on a mismatch, because the loop below indexes four lines. Comparing by position makes
	// a missing, extra or swapped transition fail.
	ASSERT_EQ(lines.size(), 4u);
	for (size_t i = 0; i < 4; i++) {
		EXPECT_NE(lines[i].find(order[i]), std::string::npos) << lines[i];
	}
	// Two steps of waiting, one per stage, and the model loads take steps of their own.
	EXPECT_GE(steps, 8);

	ASSERT_TRUE(gc->handmodeldef && gc->gunmodeldef && gc->cartmodeldef);
	EXPECT_TRUE(inBlock(gc->handmodeldef) && inBlock(gc->gunmodeldef) && inBlock(gc->cartmodeldef));
	// Hand, gun and cartridge are laid out in load order, at rising addresses.
	EXPECT_LT((u8 *)gc->handmodeldef, (u8 *)gc->gunmodeldef);
	EXPECT_LT((u8 *)gc->gunmodeldef, (u8 *)gc->cartmodeldef);
	EXPECT_EQ(gc->handfilenum, HAND_FILE);
	EXPECT_EQ(gc->gunmemnew, -1);
	EXPECT_EQ(bgunGetCartModeldef(), gc->cartmodeldef);
	for (s32 i = 0; i < gc->gunmodeldef->numtexconfigs; i++) {
		EXPECT_EQ(gc->gunmodeldef->texconfigs[i].unk0b, 1) << i;
	}
	// The four reset lists follow the cartridge model, then the scratch area.
	for (const hand &h : p->hands) {
		EXPECT_TRUE(inBlock(h.unk0dcc) && inBlock(h.unk0dd0));
		EXPECT_GT((u8 *)h.unk0dcc, (u8 *)gc->cartmodeldef);
	}
	EXPECT_TRUE(inBlock(p->hands[0].unk0dd8));
	EXPECT_EQ(p->hands[0].unk0dd4, -1);
}

TEST_F(GunMem, ResetListRestoresTheNodesEachRenderChanges)
{
	ASSERT_GT(load(GUN), 0);
	model *m = &p->hands[0].gunmodel;
	modelnode *toggle = modelGetPart(gc->gunmodeldef, 55);
	ASSERT_NE(toggle, nullptr);
	// The visible flag belongs to this model instance, while the child pointer changed below sits
	// in the model definition. The list has to restore both kinds of data.
	s32 *visible = (s32 *)modelGetNodeRwData(m, toggle);
	ASSERT_NE(visible, nullptr);
	EXPECT_EQ(*visible, 1);
	modelnode *target = toggle->child;
	*visible = 0;
	toggle->child = nullptr;
	// The list was written during the load, before the two changes above, so it holds the original
	// values.
	bgunExecuteModelCmdList((u64 *)p->hands[0].unk0dcc);
	EXPECT_EQ(*visible, 1);
	EXPECT_EQ(toggle->child, target);
	// A null list must be accepted and simply return.
	bgunExecuteModelCmdList(nullptr);
}

// One weapon and player count, with the model pointers expected to be set afterwards and the log
// text of the final transition.
struct Variant {
	const char *name;
	s32 weapon;
	s32 players;
	bool hand, gun, cart;
	const char *transition;
};

TEST_F(GunMem, LoadVariantsKeepOnlyTheModelsTheyNeed)
{
	const Variant cases[] = {
		{"no model", NOMODEL, 1, false, false, false, "SHORTCUT->LOADED"},
		{"bare hand: the hand is the gun", WEAPON_UNARMED, 1, false, true, false, "CARTS->LOADED"},
		{"no hands", BAREHANDS, 1, false, true, true, "CARTS->LOADED"},
		{"two players: no cartridge", GUN, 2, true, true, false, "CARTS->LOADED"},
	};
	for (const Variant &c : cases) {
		SCOPED_TRACE(c.name);
		// Starts each case from an empty gun memory, so a model left by the previous case cannot
		// pass for one this case loaded.
		bgunReset();
		p->haschrbody = 0;
		// A second slot filled is all the size and cartridge rules look at.
		g_Vars.players[1] = c.players > 1 ? p : nullptr;
		const u32 mark = logMark();
		ASSERT_GT(load(c.weapon), 0);
		EXPECT_EQ(gc->handmodeldef != nullptr, c.hand);
		EXPECT_EQ(gc->gunmodeldef != nullptr, c.gun);
		EXPECT_EQ(gc->cartmodeldef != nullptr, c.cart);
		EXPECT_EQ(logged(mark, c.transition).size(), 1u);
		const stagetableentry *stage = stageGetCurrent();
		const u32 extra = c.players > 1 || !stage ? 0 : stage->extragunmem;
		// Checked while the second slot is still filled, since it decides the size: two players
		// get the base size alone, one player also gets the stage's extra.
		EXPECT_EQ(bgunCalculateGunMemCapacity(), BGUN_GUNMEM_BASE_SIZE + extra);
		g_Vars.players[1] = nullptr;
	}
}

TEST_F(GunMem, SameHandModelIsKeptUntilAFlux)
{
	ASSERT_GT(load(GUN), 0);
	modeldef *hand = gc->handmodeldef;
	hand->scale = 99.0f; // a re-read would restore 1
	// Both guns use the same hand file, so the second load leaves the hand model in place and the
	// altered scale survives.
	ASSERT_GT(load(GUN2), 0);
	EXPECT_EQ(gc->handmodeldef, hand);
	EXPECT_EQ(hand->scale, 99.0f);

	bgunEnterFlux();
	// 0xffff matches no kept hand file, which makes the next load read the hand again and bring
	// the scale back to 1.
	EXPECT_EQ(gc->handfilenum, 0xffff);
	ASSERT_GT(load(GUN), 0);
	ASSERT_NE(gc->handmodeldef, nullptr);
	EXPECT_EQ(gc->handmodeldef->scale, 1.0f);
}

TEST_F(GunMem, LoadStepsOncePerStartedEighthOfGameTime)
{
	const struct {
		// Steps are lvupdate240 / 8 rounded up: 4 gives 1, 12 gives 2, 24 gives 3, and 0 gives
		// none.
		s32 lvupdate240, steps;
	} cases[] = {{0, 0}, {4, 1}, {8, 1}, {12, 2}, {24, 3}};
	for (const auto &c : cases) {
		gc->gunmemowner = GUNMEMOWNER_BONDGUN;
		gc->gunmemnew = GUN;
		// At most three steps run per case, so the timer never reaches zero and its drop is the
		// exact step count.
		gc->gunlocktimer = 10; // counts down one per step
		g_Vars.lvupdate240 = c.lvupdate240;
		bgunTickLoad();
		EXPECT_EQ(10 - gc->gunlocktimer, c.steps) << c.lvupdate240;
	}
}

TEST_F(GunMem, MissingModelRetriesEveryStepAndLogsOnce)
{
	// 0x2ff is the 767 that the log lines below print in decimal.
	set.weapons[GUN]->hi_model = 0x2ff;
	const u32 mark = logMark();
	EXPECT_EQ(load(GUN, 30), -1);
	// The hand stage has passed, and the master load waits at the gun. The gun load falls back to
	// idle after a failure, which lets the next step queue it again.
	EXPECT_EQ(gc->masterloadstate, BGUN_MASTERLOAD_GUN);
	EXPECT_EQ(gc->gunloadstate, BGUN_GUNLOAD_IDLE);
	EXPECT_EQ(logged(mark, "CATALOG.MISS: bgun model filenum=767").size(), 1u);
	EXPECT_EQ(logged(mark, "CATALOG_CRITICAL: bgun model filenum=767 failed to load").size(), 1u);

	// The model appearing later is picked up by the next retry.
	registerModel("t:late", 0x2ff, gunModel());
	bgunTickMasterLoad();
	EXPECT_EQ(gc->gunloadstate, BGUN_GUNLOAD_TEXTURES);

	// Alternating misses log each time.
	const u32 mark2 = logMark();
	// Only a repeat of the latest missing number is silenced: 0x3f0, 0x3f1, 0x3f0 gives three
	// lines although the first number returns.
	bgunResolveQueuedModelHandle(0x3f0);
	bgunResolveQueuedModelHandle(0x3f1);
	bgunResolveQueuedModelHandle(0x3f0);
	EXPECT_EQ(logged(mark2, "CATALOG.MISS").size(), 3u);
	EXPECT_EQ(bgunResolveQueuedModelHandle(0).provider, nullptr);
}

/* Single loads into a block of exactly the given room (AddressSanitizer sees any write past it). */
TEST_F(GunMem, SingleLoadFitsItsFileSlackAndPoolIntoTheRoomLeftOrFails)
{
	const size_t file = gunModel().size();
	const struct {
		const char *name;
		size_t room;
		bool loads;
	} cases[] = {
		{"file only", file + 16, false},
		{"no room for the slack", file + BGUN_MODEL_SLACK - 64, false},
		{"file, slack and a pool", file + BGUN_MODEL_SLACK + 4096, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		std::unique_ptr<u8[]> block(new u8[c.room]);
		u8 *cursor = block.get();
		u32 remaining = (u32)c.room;
		modeldef *def = nullptr;
		gc->gunloadstate = BGUN_GUNLOAD_READ;
		bgunQueueModelLoad(p, (u16)GUN_FILE, &def, &cursor, &remaining);
		// Idle means the load failed and done means it succeeded. The bound of ten keeps a stuck
		// load from hanging the test.
		for (s32 i = 0; i < 10 && gc->gunloadstate != BGUN_GUNLOAD_IDLE && gc->gunloadstate != BGUN_GUNLOAD_DONE; i++) {
			bgunTickGunLoad();
		}
		EXPECT_EQ(gc->gunloadstate, c.loads ? BGUN_GUNLOAD_DONE : BGUN_GUNLOAD_IDLE);
		EXPECT_EQ(def != nullptr, c.loads);
		EXPECT_LE(cursor, block.get() + c.room);
		// Cursor and remaining room must move together, so their sum stays at the block's end
		// whether the load succeeds or fails.
		EXPECT_EQ(cursor + remaining, block.get() + c.room);
		if (c.loads) {
			EXPECT_EQ(gc->fileinfo.loadedsize, file);
			// The cursor ends past the file and its slack, so whatever is placed next cannot
			// overlap this model.
			EXPECT_GE(cursor, block.get() + file + BGUN_MODEL_SLACK);
		}
	}
}

TEST_F(GunMem, ResetListWriterEndsEarlyWithinItsRoom)
{
	ASSERT_GT(load(GUN), 0);
	model *m = &p->hands[0].gunmodel;
	u64 full[64];
	const s32 whole = bgunCreateModelCmdList(m, gc->gunmodeldef->rootnode, full, sizeof(full));
	ASSERT_GT(whole, 16);
	// The return value is in bytes and the list in 8-byte words, so a 24-byte list has its end
	// word, 6, at index 2.
	EXPECT_EQ(full[whole / 8 - 1], 6u);
	for (u32 words : {0u, 1u, 3u, 6u}) {
		u64 buf[8];
		// The fill pattern exposes overruns: buf[words] is the first word past the allowed room
		// and must keep it. The largest room, 6 words, still leaves that word inside buf.
		memset(buf, 0xab, sizeof(buf));
		const u32 mark = logMark();
		const s32 len = bgunCreateModelCmdList(m, gc->gunmodeldef->rootnode, buf, words * 8);
		EXPECT_LE(len, (s32)(words * 8)) << words;
		EXPECT_EQ(buf[words], 0xababababababababull) << words;
		// With no room at all there is no place even for the end word, so neither it nor the log
		// line is checked.
		if (words > 0) {
			EXPECT_EQ(buf[len / 8 - 1], 6u) << words;
			EXPECT_EQ(logged(mark, "reset list cut short").size(), 1u) << words;
		}
	}
}

// A starting owner, the owner asking for the memory, and the conditions that decide whether it is
// handed over.
struct Handshake {
	const char *name;
	u8 owner;
	s32 newowner;
	s32 haschrbody, mp, fullscreenmenu;
	bool granted; /* on the third call */
};

TEST_F(GunMem, OwnerChangeCompletesOnTheThirdCallUnlessRefused)
{
	const Handshake cases[] = {
		{"guns to menu", GUNMEMOWNER_BONDGUN, GUNMEMOWNER_INVMENU, 0, 0, 0, true},
		{"free to guns", GUNMEMOWNER_FREE, GUNMEMOWNER_BONDGUN, 0, 0, 0, true},
		{"solo body refuses the menu", GUNMEMOWNER_CHRBODY, GUNMEMOWNER_INVMENU, 1, 0, 0, false},
		{"solo body yields to a full-screen menu", GUNMEMOWNER_CHRBODY, GUNMEMOWNER_INVMENU, 1, 0, 1, true},
		{"match body yields", GUNMEMOWNER_CHRBODY, GUNMEMOWNER_BONDGUN, 1, 1, 0, true},
		{"menu view keeps it", GUNMEMOWNER_INVMENU, GUNMEMOWNER_BONDGUN, 0, 0, 0, false},
	};
	for (const Handshake &c : cases) {
		SCOPED_TRACE(c.name);
		gc->gunmemowner = c.owner;
		gc->gunlocktimer = 0;
		gc->gunmemtype = GUN;
		gc->gunmemnew = -1;
		gc->loadall = 0;
		p->haschrbody = c.haschrbody;
		g_Vars.mplayerisrunning = (u32)c.mp;
		var8009dfc0 = c.fullscreenmenu;
		g_ChrBodyRemovals = 0;
		// The first two calls fail even when the memory is free, since the handover needs its
		// waiting calls. The fourth call below shows that a granted owner keeps getting yes and a
		// refused one keeps getting no.
		EXPECT_FALSE(bgunChangeGunMem(c.newowner));
		EXPECT_FALSE(bgunChangeGunMem(c.newowner));
		EXPECT_EQ(bgunChangeGunMem(c.newowner) != 0, c.granted);
		EXPECT_EQ(gc->gunmemowner, c.granted ? c.newowner : c.owner);
		EXPECT_EQ(bgunChangeGunMem(c.newowner) != 0, c.granted);
		// The flag doubles as the expected count: only the full-screen menu case removes the body,
		// once. The match body yields without a removal.
		EXPECT_EQ(g_ChrBodyRemovals, c.fullscreenmenu);
		if (c.owner == GUNMEMOWNER_BONDGUN) {
			// Taken from the guns: emptied, reloaded later.
			EXPECT_EQ(gc->gunmemtype, -1);
			// The weapon number moves from the loaded field to the queued one, so the guns know
			// what to load when they get the memory back.
			EXPECT_EQ(gc->gunmemnew, GUN);
			EXPECT_EQ(gc->loadall, 1);
		}
	}
	// These globals outlive the test, so the last case's values must not reach the next one.
	g_Vars.mplayerisrunning = 0;
	var8009dfc0 = 0;
}

TEST_F(GunMem, LoadAllTakesTheMemoryBackThenLoadsInOneCall)
{
	gc->weaponnum = GUN;
	p->hands[0].gset.weaponnum = GUN;
	gc->gunmemowner = GUNMEMOWNER_FREE;
	gc->gunmemtype = -1;
	gc->loadall = 1;
	g_Vars.lockscreen = 0;
	// 1 means call again. The first two calls are the ownership wait, and the third takes the
	// memory and runs every load stage before returning 0.
	EXPECT_EQ(bgunLoadAll(), 1);
	EXPECT_EQ(g_Vars.lockscreen, 1);
	EXPECT_EQ(bgunLoadAll(), 1);
	EXPECT_EQ(bgunLoadAll(), 0);
	EXPECT_TRUE(bgunIsLoaded());
	EXPECT_EQ(gc->gunmemtype, GUN);
	EXPECT_EQ(gc->loadall, 0);
	EXPECT_NE(gc->gunmodeldef, nullptr);
	g_Vars.lockscreen = 0;
}

TEST_F(GunMem, PausedGameDoesNotAdvanceALoad)
{
	gc->weaponnum = GUN;
	bgunSetGunMemWeapon(GUN);
	g_Vars.lvupdate240 = 0;
	// Zero game time gives zero steps per call, so even twenty calls leave the weapon queued and
	// the state at its start.
	for (s32 i = 0; i < 20; i++) {
		bgunTickLoad();
	}
	EXPECT_EQ(gc->masterloadstate, BGUN_MASTERLOAD_FLUX);
	EXPECT_EQ(gc->gunmemnew, GUN);
	EXPECT_FALSE(bgunIsLoaded());
}

} // namespace

namespace {

TEST_F(GunMem, LoadAllOfAMissingModelLeavesTheRetriesToLaterFrames)
{
	set.weapons[GUN]->hi_model = 0x2ff;
	gc->weaponnum = GUN;
	// The guns already own the memory, so there is no handshake and the very first call reaches
	// the load.
	gc->gunmemowner = GUNMEMOWNER_BONDGUN;
	gc->gunmemtype = -1;
	gc->loadall = 1;
	const u32 mark = logMark();
	// 0 here means finished trying, not loaded. Clearing loadall while the state stays at the gun
	// stage leaves the retries to the normal ticks.
	EXPECT_EQ(bgunLoadAll(), 0);
	EXPECT_FALSE(bgunIsLoaded());
	EXPECT_EQ(gc->loadall, 0);
	EXPECT_EQ(gc->masterloadstate, BGUN_MASTERLOAD_GUN);
	// Either wording of the failure will do, but the two together must give exactly one line.
	EXPECT_EQ(logged(mark, "bgun model load failed").size() + logged(mark, "CATALOG_CRITICAL").size(), 1u);
}

} // namespace

namespace {

TEST_F(GunMem, GunModelWithMoreNodeDataThanTheHandsHoldIsRefused)
{
	registerModel("t:wide", 0x2c0, wideModel(8)); // 48 words, the hands hold 32
	set.weapons[GUN]->hi_model = 0x2c0;
	const u32 mark = logMark();
	// The model file itself is found, so this failure comes from the node data size and not from a
	// catalog miss.
	EXPECT_EQ(load(GUN, 20), -1);
	EXPECT_EQ(gc->masterloadstate, BGUN_MASTERLOAD_GUN);
	// Retried every step, reported once.
	EXPECT_EQ(logged(mark, "words of node data, the hands hold 32").size(), 1u);
}

} // namespace
