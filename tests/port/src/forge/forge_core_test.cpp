// The editor core's records: defaults at initialisation and reset, bot
// requests, the boss, objectives, and the per-frame tick.
#include <gtest/gtest.h>

#include "forgecore.h"
#include "log_fixture.h"

namespace {

// Exercises the editor core through its global records, which the tests reach by pointer and then
// read or change directly. Because that state outlives a test, the fixture resets the core before
// each one, so counts, uids and settings start from known values. Most tests make a few calls and
// then compare the record fields with the log lines captured since a mark was taken. The order of
// steps matters, as later checks build on what earlier calls left behind.
class ForgeCore : public ::testing::Test {
protected:
	void SetUp() override { forgeCoreReset(); }
};

TEST_F(ForgeCore, ResetRestoresTheDefaultsAndRestartsUids)
{
	// These two objects use up uids, so that the uid of 1 expected after the reset proves the
	// counter restarted.
	forgeObjectAllocate(FORGE_CAT_COUNT, "base:floor_1x1");
	forgeObjectAllocate(FORGE_CAT_COUNT, "base:floor_1x1");
	forgeCopyStr(forgeMapSettings()->map_name, "Mine", 64);
	forgeCopyStr(forgeGameType()->name, "Waves", 64);
	forgeChannelSet("x", 1);
	forgeLogicNodeAllocate(FORGE_LOGIC_EVENT, FORGE_OP_ON_TIMER);
	// Taken after the setup has already reset the core once, so only the init line of the next
	// reset is counted.
	LogMark mark;
	forgeCoreReset();
	EXPECT_EQ(1u, mark.count("GRID: core init (catalog=141 entries, cap obj=1024 logic=256)"));
	EXPECT_EQ(0, forgeObjectCount());
	EXPECT_EQ(0, forgeChannelCount());
	EXPECT_EQ(0, forgeLogicNodeCount());
	EXPECT_STREQ("Untitled Map", forgeMapSettings()->map_name);
	EXPECT_STREQ("Player", forgeMapSettings()->author);
	EXPECT_STREQ("base:training", forgeMapSettings()->base_stage_id);
	EXPECT_FLOAT_EQ(-4096.0f, forgeMapSettings()->bounds_min[1]);
	EXPECT_STREQ("Default Deathmatch", forgeGameType()->name);
	EXPECT_STREQ("base:pad_pistol", forgeGameType()->starting_weapon);
	EXPECT_EQ(1, forgeGameType()->show_boss_bar);
	EXPECT_FLOAT_EQ(135.0f, forgeSkylight()->direction_yaw_deg);
	EXPECT_STREQ("base:zidududivi_day", forgeAtmosphere()->sky_id);
	EXPECT_FLOAT_EQ(0.75f, forgeBotSettings()->smart_aggression);
	// 12 is the index whose category name is "(All)", so the editor starts with no category
	// filtered out.
	EXPECT_EQ(12, forgeGetEditor()->category_filter);
	EXPECT_FLOAT_EQ(100.0f, forgeGetEditor()->grid_size);
	EXPECT_EQ(1u, forgeObjectAllocate(FORGE_CAT_COUNT, "base:floor_1x1")->uid);
	// A second init is a no-op.
	forgeCoreInit();
	EXPECT_EQ(1u, mark.count("GRID: core init"));
	EXPECT_EQ(1, forgeObjectCount());

	forgeGameType()->score_per_kill = 9;
	// Resetting the game type alone is not the same as a core reset: the starting weapon ends up
	// empty and the boss bar off, where the core reset leaves "base:pad_pistol" and 1.
	forgeGameTypeReset();
	EXPECT_EQ(1, forgeGameType()->score_per_kill);
	EXPECT_STREQ("", forgeGameType()->starting_weapon);
	EXPECT_EQ(0, forgeGameType()->show_boss_bar);
}

TEST_F(ForgeCore, BotRequestsRaiseOnlyThePendingCounts)
{
	forge_bot_settings *b = forgeBotSettings();
	LogMark mark;
	// An argument of 1 asks for an active bot, 0 for a frozen one.
	forgeBotAddRequest(1);
	forgeBotAddRequest(1);
	forgeBotAddRequest(0);
	EXPECT_EQ(2, b->pending_add_active);
	EXPECT_EQ(1, b->pending_add_frozen);
	// Play mode counts a bot once it exists.
	EXPECT_EQ(0, b->active_count);
	EXPECT_EQ(0, b->frozen_count);
	// Both active requests log the same text, with active=0 each time, because the line prints the
	// live counts and not the pending ones.
	EXPECT_EQ(2u, mark.count("GRID.BOT: add active (mode=0 active=0 frozen=0 body='base:body_varek' diff='normal')"));
	EXPECT_EQ(1u, mark.count("GRID.BOT: add frozen (active=0 frozen=0)"));
	// Set by hand, since requests alone leave the count at 0 and the removal would have nothing to
	// clear.
	b->active_count = 3;
	forgeBotRemoveAll();
	EXPECT_EQ(0, b->active_count);
	EXPECT_EQ(1, b->pending_remove_all);
	EXPECT_EQ(1u, mark.count("GRID.BOT: remove all (pending_engine_sync=1)"));
	// Any nonzero value should be stored and logged as 1; 7 checks that it is not kept as given.
	forgeBotFreezeAll(7);
	EXPECT_EQ(1, b->all_frozen);
	EXPECT_EQ(1u, mark.count("GRID.BOT: freeze-all = 1"));
}

TEST_F(ForgeCore, BossPhasesAndDamage)
{
	const f32 phases[7] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f};
	LogMark mark;
	// Seven thresholds are offered but four are kept, while the log line reports the seven asked
	// for. The null name becomes "Boss".
	forgeBossSetActive(42, nullptr, 100, phases, 7);
	forge_boss_state *b = forgeBossState();
	EXPECT_EQ(4, b->num_phases);
	EXPECT_STREQ("Boss", b->name);
	EXPECT_EQ(1u, mark.count("GRID.BOSS: active uid=42 name='Boss' hp=100.0 phases=7"));
	// Damage addressed to another uid leaves the boss untouched.
	forgeBossApplyDamage(41, 500);
	EXPECT_FLOAT_EQ(100.0f, b->current_health);
	// 150 damage against 100 health stops at 0 instead of -50, and reaching 0 ends the fight.
	forgeBossApplyDamage(42, 150);
	EXPECT_FLOAT_EQ(0.0f, b->current_health);
	EXPECT_EQ(0, b->active);
	// The boss is already inactive, so this hit must not log a second defeat.
	forgeBossApplyDamage(42, 10);
	EXPECT_EQ(1u, mark.count("GRID.BOSS: defeated 'Boss'"));
	// The phase count is kept even when no threshold array is passed.
	forgeBossSetActive(1, "Big", 10, nullptr, 2);
	EXPECT_EQ(2, b->num_phases);
}

TEST_F(ForgeCore, ObjectiveTableHoldsSixteen)
{
	for (s32 i = 0; i < 16; i++) {
		forge_objective *o = forgeObjectiveAllocate(FORGE_OBJ_SECONDARY);
		ASSERT_NE(nullptr, o);
		EXPECT_EQ(i, o->order);
		EXPECT_EQ(FORGE_OBJ_PENDING, o->status);
	}
	EXPECT_EQ(nullptr, forgeObjectiveAllocate(FORGE_OBJ_PRIMARY));
	EXPECT_EQ(16, forgeObjectiveCount());
	EXPECT_EQ(nullptr, forgeObjectiveGet(16));
	// Removal frees slot 3 without moving the others, so the next allocation gets the same slot
	// and order 3 again. Indices held for other objectives stay valid.
	forgeObjectiveRemove(3);
	forge_objective *o = forgeObjectiveAllocate(FORGE_OBJ_BONUS);
	EXPECT_EQ(forgeObjectiveGet(3), o);
	EXPECT_EQ(3, o->order);
	LogMark mark;
	forgeObjectiveSetStatus(20, FORGE_OBJ_COMPLETE);
	forgeObjectiveSetStatus(3, FORGE_OBJ_FAILED);
	// An out-of-range status is stored as it is, but the log names it PENDING.
	forgeObjectiveSetStatus(4, (forge_objective_status)9);
	EXPECT_EQ(FORGE_OBJ_FAILED, forgeObjectiveGet(3)->status);
	EXPECT_EQ(9, forgeObjectiveGet(4)->status);
	std::vector<std::string> lines = mark.matching("GRID.MISSION:");
	// Three calls give two lines: index 20 is past the table, so that call changes and logs
	// nothing.
	ASSERT_EQ(2u, lines.size());
	EXPECT_EQ("GRID.MISSION: objective 3 -> FAILED", lines[0]);
	EXPECT_EQ("GRID.MISSION: objective 4 -> PENDING", lines[1]);
}

TEST_F(ForgeCore, TickClearsTheOncePerFrameFlags)
{
	forge_logic_node *ev = forgeLogicNodeAllocate(FORGE_LOGIC_EVENT, FORGE_OP_ON_TIMER);
	forge_logic_node *act = forgeLogicNodeAllocate(FORGE_LOGIC_ACTION, FORGE_OP_AWARD_SCORE);
	forgeLogicWireCreate(ev->uid, act->uid, 0, 0);
	// The firing follows the wire and marks the action as run. The mark stays set until the tick,
	// and it keeps an action from running twice in one frame.
	forgeLogicFireEvent(FORGE_OP_ON_TIMER, 0);
	EXPECT_EQ(1, act->executed_this_frame);
	forgeCoreTick();
	EXPECT_EQ(0, act->executed_this_frame);
}

} // namespace
