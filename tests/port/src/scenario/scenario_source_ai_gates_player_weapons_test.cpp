// The gates of the players' weapon state through the character library's handlers, as a table: per gate the inactive
// graph (the legacy path), a success with its note, a character that is no player, the refusals (a legacy or unknown
// reference, a player slot that is gone) and the edge cases (a speed byte of 0xfe is -2, a shot-list
// trigger is consumed); then the node counts, the note once per activation and the differential against the legacy
// path.
#include "scenario_ai_rows_test_util.h"

#include "game/chr.h"

extern "C" {
s32 g_PlayerInvincible = 0;
}

namespace {

using airows::End;
using airows::Row;
using airows::runs;
using airows::runsWith;
using aigate::LEGACY_CHR;
using aigate::PLAYER_CHR;
using aigate::SOURCE_CHR_FIRST;

constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
constexpr s32 P1 = PLAYER_CHR + 1;
constexpr s32 UNKNOWN = 77;
constexpr u32 SHOTLIST = 0x200000;

const std::string LEGACY_REF = "runtime character id 100 does not point at a source character row";
const std::string UNKNOWN_REF = "missing runtime character id 77 (character rows=6)";
const std::string NO_SLOT = "player slot -1 is outside runtime player table";
const std::string BACKEND = " source={ai} backend=graph.ai.action.player_weapon_state+ai/ailists.json";

struct Lists {
	Lists()
	{
		using aitest::addList;
		for (int id : { PLAYER_CHR, P1, C10, C11, LEGACY_CHR, UNKNOWN }) {
			const std::string n = std::to_string(id);
			addList("force_speed_" + n, { 0x00ee, { id, 0xfe, 3 } });
			addList("invincible_" + n, { 0x00f3, { id } });
			addList("if_invincible_" + n, { 0x00f8, { id, 7 } });
			addList("shot_" + n, { 0x00fd, { id, 7 } });
		}
		addList("force_speed_1_neg", { 0x00ee, { P1, 0x05, 0x80 } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

std::string actionNote(const std::string &kind, const std::string &fields)
{
	return "SCENARIO.GRAPH: AI action " + kind + " " + fields + BACKEND;
}

std::string conditionNote(const std::string &kind, const std::string &fields)
{
	return "SCENARIO.GRAPH: AI condition " + kind + " " + fields + BACKEND;
}

/* Runs from C10 with the invincibility flag, and the chrflags of C11, set. */
airows::Setup from(s32 invincible = 0, u32 c11flags = 0)
{
	return runsWith(C10, [=](aigate::World &w, chrdata *) {
		g_PlayerInvincible = invincible;
		w.chr(C11)->chrflags = c11flags;
	});
}

/* Runs from C10 with player 1's slot emptied: its character is still a player prop. */
airows::Setup playerOneGone()
{
	return runsWith(C10, [](aigate::World &, chrdata *) {
		g_PlayerInvincible = 0;
		g_Vars.players[1] = nullptr;
	});
}

std::function<void(aigate::World &)> speedIs(s32 num, f32 x, f32 z)
{
	return [=](aigate::World &w) {
		const player *p = w.players[num];
		EXPECT_EQ(p->varekforcespeed.x, x);
		EXPECT_EQ(p->varekforcespeed.y, 0.0f);
		EXPECT_EQ(p->varekforcespeed.z, z);
		EXPECT_EQ(g_Vars.currentplayernum, 0) << "the previous player is current again";
	};
}

std::function<void(aigate::World &)> invincibleIs(s32 value)
{
	return [=](aigate::World &) {
		EXPECT_EQ(g_PlayerInvincible, value);
		EXPECT_EQ(g_Vars.currentplayernum, 0) << "the previous player is current again";
	};
}

std::function<void(aigate::World &)> flagsIs(u32 flags)
{
	return [=](aigate::World &w) { EXPECT_EQ(w.chr(C11)->chrflags, flags); };
}

std::vector<Row> actionRows()
{
	std::vector<Row> r;
	// set_player_force_speed: signed bytes, y always 0
	r.push_back({ "force speed: byte 0xfe is -2", "force_speed_0", from(), {}, End::Consumed,
			actionNote("set_player_force_speed", "chr=0 chr_rows=0 target_chr=0 player_checked=1 x=-2 z=3 applied=1"), {}, false,
			speedIs(0, -2.0f, 3.0f) });
	r.push_back({ "force speed: inactive", "force_speed_0", from(), {}, End::Consumed, "", {}, true,
			speedIs(0, -2.0f, 3.0f) });
	r.push_back({ "force speed: player 1 as that player, 0x80 is -128", "force_speed_1_neg", from(), {},
			End::Consumed, "-", {}, false, speedIs(1, 5.0f, -128.0f) });
	r.push_back({ "force speed: a character that is no player changes no player", "force_speed_10", from(), {},
			End::Consumed, actionNote("set_player_force_speed", "chr=10 chr_rows=6 target_chr=10 player_checked=0 x=-2 z=3 applied=0"), {}, false, speedIs(0, 0.0f, 0.0f) });
	r.push_back({ "force speed: a legacy reference is refused", "force_speed_100", from(), {}, End::Consumed, "",
			{ LEGACY_REF }, false, speedIs(0, 0.0f, 0.0f) });
	r.push_back({ "force speed: a player slot that is gone is refused", "force_speed_1_neg", playerOneGone(), {},
			End::Consumed, actionNote("set_player_force_speed", "chr=1 chr_rows=0 target_chr=1 player_checked=0 x=5 z=-128 applied=0"),
			{ NO_SLOT }, false, speedIs(0, 0.0f, 0.0f) });
	// chr_set_invincible
	r.push_back({ "set invincible", "invincible_0", from(), {}, End::Consumed,
			actionNote("chr_set_invincible", "chr=0 chr_rows=0 target_chr=0 player_checked=1 applied=1"), {}, false, invincibleIs(1) });
	r.push_back({ "set invincible: inactive", "invincible_0", from(), {}, End::Consumed, "", {}, true,
			invincibleIs(1) });
	r.push_back({ "set invincible: player 1", "invincible_1", from(), {}, End::Consumed, "-", {}, false,
			invincibleIs(1) });
	r.push_back({ "set invincible: no player", "invincible_10", from(), {}, End::Consumed, "-", {}, false,
			invincibleIs(0) });
	r.push_back({ "set invincible: an unknown reference is refused", "invincible_77", from(), {}, End::Consumed, "",
			{ UNKNOWN_REF }, false, invincibleIs(0) });
	r.push_back({ "set invincible: a player slot that is gone is refused", "invincible_1", playerOneGone(), {},
			End::Consumed, actionNote("chr_set_invincible", "chr=1 chr_rows=0 target_chr=1 player_checked=0 applied=0"),
			{ NO_SLOT }, false, invincibleIs(0) });
	return r;
}

std::vector<Row> testRows()
{
	std::vector<Row> r;
	// if_player_is_invincible
	r.push_back({ "if invincible: set", "if_invincible_0", from(1), {}, End::Taken,
			conditionNote("if_player_is_invincible", "chr=0 chr_rows=0 target_chr=0 player_checked=1 label=7 result=1"),
			{} });
	r.push_back({ "if invincible: set, inactive", "if_invincible_0", from(1), {}, End::Taken, "", {}, true });
	r.push_back({ "if invincible: clear", "if_invincible_1", from(0), {}, End::Consumed, "-", {} });
	r.push_back({ "if invincible: clear, inactive", "if_invincible_1", from(0), {}, End::Consumed, "", {}, true });
	r.push_back({ "if invincible: no player takes the false branch", "if_invincible_10", from(1), {}, End::Consumed,
			conditionNote("if_player_is_invincible", "chr=10 chr_rows=6 target_chr=10 player_checked=0 label=7 result=0"),
			{} });
	r.push_back({ "if invincible: a legacy reference takes the false branch", "if_invincible_100", from(1), {},
			End::Consumed, "", { LEGACY_REF } });
	// if_trigger_shot_list: the bit is consumed and nothing else
	r.push_back({ "shot list: set bit branches and is cleared", "shot_11", from(0, SHOTLIST | 0x5), {}, End::Taken,
			conditionNote("if_trigger_shot_list", "chr=11 chr_rows=6 target_chr=11 label=7 branch=1"), {}, false, flagsIs(0x5) });
	r.push_back({ "shot list: inactive", "shot_11", from(0, SHOTLIST | 0x5), {}, End::Taken, "", {}, true,
			flagsIs(0x5) });
	r.push_back({ "shot list: clear bit", "shot_11", from(0, 0x5), {}, End::Consumed,
			conditionNote("if_trigger_shot_list", "chr=11 chr_rows=6 target_chr=11 label=7 branch=0"), {}, false, flagsIs(0x5) });
	r.push_back({ "shot list: a legacy reference takes the false branch", "shot_100", from(0, SHOTLIST), {},
			End::Consumed, "", { LEGACY_REF }, false, flagsIs(SHOTLIST) });
	return r;
}

} // namespace

class ScenarioAiPlayerWeaponGates : public airows::RowTest {
protected:
	std::vector<std::string> playerState()
	{
		std::vector<std::string> out;
		for (const player *p : world.players) {
			out.push_back("speed " + std::to_string(p->varekforcespeed.x) + " " + std::to_string(p->varekforcespeed.y)
					+ " " + std::to_string(p->varekforcespeed.z));
		}
		out.push_back("invincible=" + std::to_string(g_PlayerInvincible)
				+ " current=" + std::to_string(g_Vars.currentplayernum));
		for (const chrdata &c : world.slots) {
			out.push_back("chr" + std::to_string(c.chrnum) + " flags=" + std::to_string(c.chrflags));
		}
		return out;
	}
};

TEST_F(ScenarioAiPlayerWeaponGates, ActionRows)
{
	runRows(actionRows());
}

TEST_F(ScenarioAiPlayerWeaponGates, TestRows)
{
	runRows(testRows());
}

TEST_F(ScenarioAiPlayerWeaponGates, TheNoteIsWrittenOncePerActivation)
{
	expectNoteOncePerActivation(
			{ { "force_speed_0", C10, C11, "SCENARIO.GRAPH: AI action set_player_force_speed " },
					{ "invincible_0", C10, C11, "SCENARIO.GRAPH: AI action chr_set_invincible " },
					{ "if_invincible_0", C10, C11, "SCENARIO.GRAPH: AI condition if_player_is_invincible " },
					{ "shot_11", C10, C11, "SCENARIO.GRAPH: AI condition if_trigger_shot_list " } },
			[this] {
				EXPECT_EQ(S().ai_action_set_player_force_speed_logged, 1);
				EXPECT_EQ(S().ai_action_chr_set_invincible_logged, 1);
				EXPECT_EQ(S().ai_action_if_player_is_invincible_logged, 1);
				EXPECT_EQ(S().ai_condition_if_trigger_shot_list_logged, 1);
			});
}

TEST_F(ScenarioAiPlayerWeaponGates, ANodeCountOtherThanOneIsReportedAndTheGateGoesOn)
{
	const std::vector<NodeCountCase> cases = {
		{ "force_speed_10", &scenario_source_graph_state::level_ai_set_player_force_speed_node_count,
				"missing scenario.ai.action.set_player_force_speed node" },
		{ "invincible_10", &scenario_source_graph_state::level_ai_chr_set_invincible_node_count,
				"missing scenario.ai.action.chr_set_invincible node" },
		{ "if_invincible_10", &scenario_source_graph_state::level_ai_if_player_is_invincible_node_count,
				"missing scenario.ai.condition.if_player_is_invincible node" },
		{ "shot_11", &scenario_source_graph_state::level_ai_if_trigger_shot_list_node_count,
				"missing scenario.ai.condition.if_trigger_shot_list node" },
	};
	// Aimed at a character that is no player and with a clear trigger: the gate goes on and changes nothing.
	const Watch unchanged = [this] {
		const std::vector<std::string> before = playerState();
		return [this, before] { EXPECT_EQ(playerState(), before); };
	};
	for (s32 count : { 0, 2 }) {
		expectNodeCountReported(cases, count, from(), unchanged);
	}
}

TEST_F(ScenarioAiPlayerWeaponGates, TheSameAsLegacyRowsChangeTheSameFieldsAndOffsets)
{
	for (const char *kind : { "force_speed_", "invincible_", "if_invincible_", "shot_" }) {
		for (int id : { PLAYER_CHR, P1, C10, C11 }) {
			for (s32 invincible : { 0, 1 }) {
				for (u32 flags : { 0u, SHOTLIST, SHOTLIST | 0x5u }) {
					expectSameAsLegacyBy(kind + std::to_string(id), from(invincible, flags),
							{ [this] { return playerState(); } });
				}
			}
		}
	}
	expectSameAsLegacyBy("force_speed_1_neg", from(), { [this] { return playerState(); } });
}
