// Stage services: the character slot table, background characters, the
// tile block's preparation and reset, the debug switches, the custom
// difficulty's modifiers and the loop hooks.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "boot.h"
#include "game/chrmgr.h"
#include "game/debug.h"
#include "game/file.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/stagetable.h"
#include "game/tiles.h"
#include "launchsvc.h"
#include "lib/libsvc.h"
#include "lib/model.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "stage_heap_fixture.h"
#include "scenario_source_runtime.h"
#include "tilebuilder.h"

namespace {

// The doubles below write this shared state and the tests read it back. SetUp clears only the
// removal list, so a test that checks one of the other values sets its own starting value first.
std::vector<prop *> g_Removed;
u32 g_RecordedFlags = 0xffffffff;
// The tile double hands out a pointer straight into this block, so the bytes must stay in place
// for as long as the loaded tiles are read.
qvtest::OwnedBytes g_TileBlock;
s32 g_TileCalls;
s32 g_TilePreferMp;

} // namespace

// Test doubles of the character code and the objective graph.
extern "C" void chrRemove(prop *p, s32 delete_)
{
	(void)delete_;
	g_Removed.push_back(p);
}
extern "C" void scenarioSourceObjectiveGraphRecordStageFlags(u32 flags)
{
	g_RecordedFlags = flags;
}
// The tile compiler's double serves the block the test built.
extern "C" void *scenarioSourceLoadTilesForStage(const catalog_stage_result_t *stage, s32 prefer_mp, u32 *out_size,
		s32 *out_rooms, s32 *out_tiles)
{
	(void)stage;
	g_TileCalls++;
	g_TilePreferMp = prefer_mp;
	*out_size = g_TileBlock.size;
	*out_rooms = g_TileBlock.size ? (s32)*(u32 *)g_TileBlock.data() : 0;
	*out_tiles = 2;
	// An empty block answers null with size 0 and 0 rooms. Otherwise the room count is the block's
	// first 32-bit word, while the tile count is a fixed 2 whatever the block holds.
	return g_TileBlock.size ? g_TileBlock.data() : nullptr;
}

namespace {

class StageServices : public qvtest::StageHeapTest {
protected:
	// The players only lend their addresses: a test stores as many of them in g_Vars.players as it
	// wants players counted.
	player m_Players[4];

	void SetUp() override
	{
		StageHeapTest::SetUp();
		// g_Vars outlives each fixture object, so a pointer kept from the previous test would lead
		// into a destroyed m_Players.
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		g_StageSetup.ailists = nullptr;
		g_Removed.clear();
	}
};

TEST_F(StageServices, SlotsCoverSetupCharactersPlayersAndTenSpares)
{
	g_Vars.players[0] = &m_Players[0];
	g_Vars.players[1] = &m_Players[1];
	chrmgrReset();
	EXPECT_EQ(nullptr, g_ChrSlots);
	EXPECT_EQ(5000, g_NextChrnum);
	ASSERT_NE(nullptr, g_ShieldHits);
	for (s32 i = 0; i < NUM_SHIELDHITS; i++) {
		EXPECT_EQ(nullptr, g_ShieldHits[i].prop);
	}
	EXPECT_NE(nullptr, var80062960);

	LogMark mark;
	// 40 setup characters + 2 players + 10 spares = 52 slots. The player count comes from the two
	// pointers stored above.
	chrmgrConfigure(40);
	EXPECT_EQ(52, g_NumChrSlots);
	char line[200];
	// The expected line is built with sizeof, so it follows the character structure when its
	// layout changes.
	snprintf(line, sizeof(line),
			"CHRSLOTS: chrmgrConfigure numchrs=40 PLAYERCOUNT=2 => g_NumChrSlots=52 (sizeof chrdata=%d, total=%d bytes)",
			(int)sizeof(chrdata), (int)(52 * sizeof(chrdata)));
	EXPECT_EQ(1u, mark.count(line));
	for (s32 i = 0; i < g_NumChrSlots; i++) {
		EXPECT_EQ(-1, g_ChrSlots[i].chrnum);
		EXPECT_EQ(nullptr, g_ChrSlots[i].prop);
		EXPECT_EQ(-1, g_Chrnums[i]);
		EXPECT_EQ(-1, g_ChrIndexes[i]);
	}
	EXPECT_EQ(0, g_NumChrs);

	// Only slots in use whose prop is a character prop are removed at the stage's end.
	prop chrprop {}, objprop {};
	chrprop.type = PROPTYPE_CHR;
	objprop.type = PROPTYPE_OBJ;
	// Slot 3 meets both conditions, slot 4 fails on the prop's type, and slot 5 keeps the chrnum
	// -1 that chrmgrConfigure gave it. If the stop looked at the prop alone, the same prop would
	// be recorded twice and the comparison would fail.
	g_ChrSlots[3].chrnum = 7;
	g_ChrSlots[3].prop = &chrprop;
	g_ChrSlots[4].chrnum = 8;
	g_ChrSlots[4].prop = &objprop;
	g_ChrSlots[5].prop = &chrprop; // free slot
	chrmgrStop();
	EXPECT_EQ(std::vector<prop *> { &chrprop }, g_Removed);
}

TEST_F(StageServices, ResetClearsTheStageWideState)
{
	// Each value starts away from its reset value, so a field the reset skips shows up as a
	// failure.
	g_StageFlags = 0x55;
	g_EnemyAccuracyScale = 3;
	g_PlayerDamageRxScale = 2;
	g_PlayerDamageTxScale = 2;
	g_AttackWalkDurationScale = 2;
	g_NumChrsSeenPlayerRecently2 = 4;
	prop p {};
	g_DangerousProps[11] = &p;
	// The reset has to report 0, so the start value is one that cannot be mistaken for that report
	// or for no call at all.
	g_RecordedFlags = 0xffffffff;
	chrmgrReset();
	EXPECT_EQ(0u, g_StageFlags);
	EXPECT_EQ(0u, g_RecordedFlags) << "the objective graph sees flags 0";
	EXPECT_EQ(1.0f, g_EnemyAccuracyScale);
	EXPECT_EQ(1.0f, g_PlayerDamageRxScale);
	EXPECT_EQ(1.0f, g_PlayerDamageTxScale);
	EXPECT_EQ(1.0f, g_AttackWalkDurationScale);
	EXPECT_EQ(0, g_NumChrsSeenPlayerRecently2);
	EXPECT_EQ(nullptr, g_DangerousProps[11]);
	EXPECT_EQ(1.0f, var80062968);
}

TEST_F(StageServices, TheHostAnimationSwitchMakesEveryAnimationWrapUntilItIsOff)
{
	chrmgrReset();
	chr0f028498(1);
	EXPECT_EQ(1, var8006296c);
	EXPECT_EQ(1, var8005efbc) << "the animations' wrap-all switch";
	chr0f028498(0);
	EXPECT_EQ(0, var8006296c);
	EXPECT_EQ(0, var8005efbc);
}

TEST_F(StageServices, BackgroundCharactersRunTheHighAiListsSortedByChrnum)
{
	u8 a = 1, b = 2, c = 3;
	// The null entry ends the table. The ids are out of order on purpose: 5200 stands before 4100
	// but comes out after it, and the list with id 100 gets no background character.
	ailist lists[] = { { &b, 5200 }, { &c, 100 }, { &a, 4100 }, { nullptr, 0 } };
	g_StageSetup.ailists = lists;
	stageAllocateBgChrs();
	ASSERT_EQ(3, g_NumBgChrs);
	struct Expect {
		s16 chrnum;
		u8 *list;
		bool background;
	} expect[] = { { 4004, &a, false }, { 4080, &b, true }, { 4900, nullptr, true } };
	// g_BgChrnums runs parallel to g_BgChrs, so both must hold the same number at each index. The
	// last entry, 4900, comes from no list in the table and has a null ailist.
	for (s32 i = 0; i < 3; i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(expect[i].chrnum, g_BgChrs[i].chrnum);
		EXPECT_EQ(expect[i].chrnum, g_BgChrnums[i]);
		EXPECT_EQ(expect[i].list, g_BgChrs[i].ailist);
		EXPECT_EQ(expect[i].background ? 0x10u : 0u, g_BgChrs[i].hidden2 & 0x10);
		EXPECT_EQ(0, g_BgChrs[i].aioffset);
		EXPECT_EQ(-1, g_BgChrs[i].aireturnlist);
		EXPECT_EQ(26, g_BgChrs[i].actiontype);
	}
	EXPECT_NE(nullptr, g_TeamList);
	EXPECT_NE(nullptr, g_SquadronList);

	// This second run follows one that filled everything, so the null checks prove that old
	// pointers are overwritten and not just left unset.
	g_StageSetup.ailists = nullptr;
	stageAllocateBgChrs();
	EXPECT_EQ(0, g_NumBgChrs);
	EXPECT_EQ(nullptr, g_BgChrs);
	EXPECT_EQ(nullptr, g_TeamList);
	EXPECT_EQ(nullptr, g_SquadronList);
}

TEST_F(StageServices, IntegerTileIndicesBecomeCoordinateOffsets)
{
	qvtest::TileBuilder b;
	// Extremes: x and y smallest at vertex 2, largest at vertex 0.
	b.room().tileI(0, { { 9, 9, 1 }, { 5, 5, 0 }, { 1, 1, 5 } }).cyl(0, 0, 10, 0, 0, 5);
	b.room().tileI(0, { { 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 2 } });
	// The block must be in place before tilesReset, which fetches it through the double.
	g_TileBlock.assign(b.build(false));
	g_Vars.stagenum = 0x1d;
	g_Vars.normmplayerisrunning = 1;
	stageTableInit();
	g_TileCalls = 0;
	LogMark mark;
	tilesReset();
	EXPECT_EQ(1, g_TileCalls);
	EXPECT_EQ(1, g_TilePreferMp) << "a multiplayer game asks for the multiplayer variant";
	EXPECT_EQ(0, g_LoadType);
	// Both counts come from the double: rooms=2 is the block's first word, and tiles=2 is its
	// constant, although the builder was given three shapes.
	EXPECT_EQ(1u, mark.count(("TILES: using scenario source scene-derived tile cache rooms=2 tiles=2 bytes=" +
			std::to_string(g_TileBlock.size)).c_str()));
	ASSERT_EQ(2, g_TileNumRooms);
	// Vertices start at byte 14 and take 6 bytes each, with x at +0, y at +2 and z at +4. An xmin
	// at vertex 2 thus turns from index 2 into offset 14 + 12 = 26, and a zmin at vertex 1 into 18
	// + 6 = 24.
	const u8 *tile = g_TileFileData + g_TileRooms[0];
	// xmin, ymin, zmin, xmax, ymax, zmax follow the 4-byte header and the floor type.
	EXPECT_EQ(14 + 6 * 2, tile[6]) << "xmin 2";
	EXPECT_EQ(16 + 6 * 2, tile[7]) << "ymin 2";
	EXPECT_EQ(18 + 6 * 1, tile[8]) << "zmin 1";
	EXPECT_EQ(14 + 6 * 0, tile[9]);
	EXPECT_EQ(16 + 6 * 0, tile[10]);
	EXPECT_EQ(18 + 6 * 2, tile[11]);
	const u8 *second = g_TileFileData + g_TileRooms[1];
	EXPECT_EQ(14, second[6]);
	EXPECT_EQ(18 + 12, second[11]);
	// The flag and the installed tiles are global, so they are put back for the tests that follow.
	g_Vars.normmplayerisrunning = 0;
	qvtest::TileBuilder::uninstall();
}

TEST_F(StageServices, AnIndexBeyondAByteEndsItsRoomsList)
{
	std::vector<qvtest::V3i> many(42, qvtest::V3i { 0, 0, 0 });
	many[41] = { -5, -5, -5 }; // the minimum is vertex 41: 16 + 6 * 41 does not fit a byte
	qvtest::TileBuilder b;
	b.room().tileI(0, many).tileI(0, { { 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 2 } });
	b.room().tileI(0, { { 1, 1, 1 }, { 0, 0, 0 }, { 2, 2, 2 } });
	LogMark mark;
	b.install();
	EXPECT_EQ(1u, mark.count("TILES: room 0"));
	// The first tile takes 14 + 6 * 42 = 266 bytes, and the next one follows directly. Its xmin is
	// vertex 0, which would read 14 after conversion, so a 0 here shows it was not touched.
	const u8 *next = g_TileFileData + g_TileRooms[0] + 14 + 6 * 42;
	EXPECT_EQ(0, next[6]) << "the list ends: the tile after it keeps its indices";
	const u8 *other = g_TileFileData + g_TileRooms[1];
	EXPECT_EQ(14 + 6 * 1, other[6]) << "other rooms are prepared";
	qvtest::TileBuilder::uninstall();
}

using Switch = s32 (*)(void);

TEST(DebugSwitches, AnswerTheirFixedValuesOrTheirVariables)
{
	const Switch on[] = { debugIsBgRenderingEnabled, debugIsPropRenderingEnabled, debugIsFootstepsEnabled,
		debugAllowEndLevel };
	for (Switch s : on) {
		EXPECT_EQ(1, s());
	}
	const Switch off[] = { debugProcessInput, debugGetProfileMode, debugIsManPosEnabled, debugIsRoomGfxExtraMemEnabled,
		debugIsObjDeformDebugEnabled, debugIsRoomStateDebugEnabled, debugIsZBufferDisabled, debugGetSlowMotion,
		debugGetTilesDebugMode, debugGetPadsDebugMode, debugDangerousProps, debugGetMotionBlur, debugIsChrStatsEnabled,
		dmenuGetSelectedOption, dprint, debug0f119ae8nb, debug0f11ee40, debug0f11eea8, debug0f11ef80, debug0f11ef90 };
	for (Switch s : off) {
		EXPECT_EQ(0, s());
	}
	debugSetTurboMode(1);
	debugSetLineModeEnabled(1);
	g_DebugObjectives = 1;
	EXPECT_EQ(1, debugIsTurboModeEnabled());
	EXPECT_EQ(1, debugIsLineModeEnabled());
	EXPECT_EQ(1, debugForceAllObjectivesComplete());
	debugSetTurboMode(0);
	debugSetLineModeEnabled(0);
	g_DebugObjectives = 0;
	EXPECT_EQ(0, debugIsTurboModeEnabled());
	EXPECT_EQ(0, debugForceAllObjectivesComplete());
	Gfx list[1];
	// The same pointer comes back, so no commands were added to the list.
	EXPECT_EQ(list, dmenuRender(list));
	EXPECT_EQ(-7, debug0f11efc4(-7));
}

TEST(DifficultyModifiers, ApplyOnlyWithTheCustomDifficulty)
{
	// The three values differ from each other and from the neutral 1.0, so a mixed-up field fails.
	// All are exact in binary, which allows comparison without a tolerance.
	g_MissionConfig.qvmodehealthf = 2.5f;
	g_MissionConfig.qvmodedamagef = 0.5f;
	g_MissionConfig.qvmodeaccuracyf = 0.25f;
	struct Case {
		u8 on;
		f32 health, damage, accuracy;
	} cases[] = { { 0, 1.0f, 1.0f, 1.0f }, { 1, 2.5f, 0.5f, 0.25f } };
	for (const Case &c : cases) {
		g_MissionConfig.qvmode = c.on;
		EXPECT_EQ(c.health, qvmodeGetEnemyHealth());
		EXPECT_EQ(c.damage, qvmodeGetEnemyDamage());
		EXPECT_EQ(c.accuracy, qvmodeGetEnemyAccuracy());
		EXPECT_EQ(0.0f, qvmodeGetEnemyReactionSpeed());
	}
	g_MissionConfig.qvmode = 0;
}

TEST_F(StageServices, LoopHooksResetPoolFiveAndGiveTheTitleItsBlocks)
{
	alignas(16) static u8 region[8192];
	// Pool 5 gets a region of its own here, and the free size taken after the reset is the mark
	// the hook must restore.
	mempInitRegion(&g_MempOnboardPools[5], region, sizeof(region));
	mempResetPool(5);
	const u32 before = mempGetPoolFree(5, MEMBANK_ONBOARD);
	ASSERT_NE(nullptr, mempAlloc(4096, 5));
	ASSERT_NE(before, mempGetPoolFree(5, MEMBANK_ONBOARD));
	func0f175f98();
	EXPECT_EQ(before, mempGetPoolFree(5, MEMBANK_ONBOARD));
	// The pool is cleared so that it no longer refers to this test's region.
	memset(&g_MempOnboardPools[5], 0, sizeof(g_MempOnboardPools[5]));

	var80062410 = 9;
	const u32 stage = mempGetStageFree();
	axtitleReset();
	EXPECT_EQ(0, var80062410);
	EXPECT_NE(nullptr, var8009cc80);
	EXPECT_NE(var8009cc80, var8009cc84);
	EXPECT_NE(var8009cc84, var8009cc88);
	// The title takes three blocks of 128 bytes, 384 in all, from the stage's memory.
	EXPECT_EQ(stage - 3 * 128, mempGetStageFree());
}

} // namespace
