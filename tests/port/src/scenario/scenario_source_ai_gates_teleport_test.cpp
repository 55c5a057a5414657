// The gates of a player's teleport through the character library's handlers, as a table: per gate the inactive
// graph (the legacy path), a success with its note, the refusals (no AI lists, no pads source, a pad outside the
// table, an unresolved sound, a character that is no player, a legacy reference) and the state edges; then the node
// counts, the note once per activation and the differential against the legacy path.
#include "scenario_ai_rows_test_util.h"

#include <deque>

#include "game/player.h"

namespace {

using airows::End;
using airows::Row;
using airows::runs;
using airows::runsWith;
using aigate::PLAYER_CHR;
using aigate::SOURCE_CHR_FIRST;

constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 P1 = PLAYER_CHR + 1;

s32 s_UnresolvedSound = -1;

struct Lists {
	Lists()
	{
		using aitest::addList;
		for (s32 chr : { PLAYER_CHR, P1, C10, 100 }) {
			const std::string c = std::to_string(chr);
			addList("teleport_" + c, { 0x01bf, { 0, 4, chr } });
			addList("teleport_end_" + c, { 0x01bf, { 0, 0, chr } });
			addList("white_" + c, { 0x01c0, { 7, chr } });
		}
		addList("teleport_pad_12", { 0x01bf, { 0, 12, PLAYER_CHR } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

const std::string NO_AI = "missing ai/ailists.json source";
const std::string NO_PLAYER = "player slot -1 is outside runtime player table";
const std::string LEGACY_REF = "runtime character id 100 does not point at a source character row";
// The sound starts on the effects bank and is pitched down; 32853 reaches the bank as the 16-bit id it is.
const std::vector<std::string> START_CALLS = { "sndStart(1075,-1,-1,-1)", "audioPostEvent(16,0.4)" };
const std::vector<std::string> DONE_CALLS = { "sndStart(-32683,-1,-1,-1)", "audioPostEvent(16,0.4)" };

std::string teleportNote(s32 chr, s32 player, s32 pad, const std::string &sound, const std::string &pads = "{pads}")
{
	return "SCENARIO.GRAPH: AI action chr_begin_or_end_teleport chr=" + std::to_string(chr) + " chr_rows=0 target_chr="
			+ std::to_string(chr) + " player=" + std::to_string(player) + " player_checked=1 pad="
			+ std::to_string(pad) + " found=" + (pad ? "1" : "0") + " pad_rows=" + (pad ? "12" : "0")
			+ " sound_id=" + sound + " source={ai} pads=" + pads
			+ " backend=graph.ai.action.teleport_cutscene_weapon+ai/ailists.json+pads.json+audio";
}

std::string whiteNote(s32 chr, s32 player, s32 branch, const std::string &sound)
{
	return "SCENARIO.GRAPH: AI condition if_chr_teleport_full_white chr=" + std::to_string(chr)
			+ " chr_rows=0 target_chr=" + std::to_string(chr) + " player=" + std::to_string(player)
			+ " player_checked=1 label=7 branch=" + std::to_string(branch) + " sound_id=" + sound
			+ " source={ai} backend=graph.ai.action.teleport_cutscene_weapon+ai/ailists.json+audio";
}

/* The running character, with player num's teleport state set (and the other player's left at 0). */
airows::Setup teleport(s32 num, u8 state, std::function<void()> more = nullptr)
{
	return runsWith(C10, [=](aigate::World &w, chrdata *) {
		w.players[num]->teleportstate = state;
		w.players[num]->teleporttime = 9;
		s_UnresolvedSound = -1;
		if (more) {
			more();
		}
	});
}

/* Player num's teleport fields, and the main player current again. */
std::function<void(aigate::World &)> playerIs(s32 num, u8 state, s32 time, u16 pad)
{
	return [=](aigate::World &w) {
		EXPECT_EQ(w.players[num]->teleportstate, state);
		EXPECT_EQ(w.players[num]->teleporttime, time);
		EXPECT_EQ(w.players[num]->teleportpad, pad);
		EXPECT_EQ(g_Vars.currentplayernum, 0);
		EXPECT_EQ(g_Vars.currentplayer, w.players[0]);
	};
}

std::vector<Row> teleportRows()
{
	std::vector<Row> r;
	const auto noPads = [] { s_ActiveScenarioGraphs.pads_path[0] = '\0'; };
	const auto noAi = [] { s_ActiveScenarioGraphs.ai_lists_path[0] = '\0'; };
	r.push_back({ "begin: the main player starts to pad 4", "teleport_0", teleport(0, 0), START_CALLS,
			End::Consumed, teleportNote(0, 0, 4, "fake:sound_1075"), {}, false, playerIs(0, 1, 0, 4) });
	r.push_back({ "begin: inactive", "teleport_0", teleport(0, 0), START_CALLS, End::Consumed, "", {}, true,
			playerIs(0, 1, 0, 4) });
	r.push_back({ "begin: the other player starts as itself", "teleport_1", teleport(1, 0), START_CALLS,
			End::Consumed, teleportNote(1, 1, 4, "fake:sound_1075"), {}, false, playerIs(1, 1, 0, 4) });
	r.push_back({ "end: pad 0 ends the teleport without a sound", "teleport_end_1", teleport(1, 3), {},
			End::Consumed, teleportNote(1, 1, 0, "none"), {}, false, playerIs(1, 4, 0, 0) });
	r.push_back({ "end: pad 0 needs no pads source", "teleport_end_0", teleport(0, 3, noPads), {}, End::Consumed,
			teleportNote(0, 0, 0, "none", "(not-required)"), {}, false, playerIs(0, 4, 0, 0) });
	r.push_back({ "begin: no pads source is refused", "teleport_0", teleport(0, 0, noPads), {}, End::Consumed, "",
			{ "missing pads.json source" }, false, playerIs(0, 0, 9, 0) });
	r.push_back({ "begin: no AI lists is refused", "teleport_0", teleport(0, 0, noAi), {}, End::Consumed, "",
			{ NO_AI }, false, playerIs(0, 0, 9, 0) });
	r.push_back({ "begin: a pad outside the table is refused", "teleport_pad_12", teleport(0, 0), {}, End::Consumed,
			"", { "missing runtime pad id 12 (pad rows=12)" }, false, playerIs(0, 0, 9, 0) });
	r.push_back({ "begin: an unresolved start sound is refused", "teleport_0",
			teleport(0, 0, [] { s_UnresolvedSound = 1075; }), {}, End::Consumed, "",
			{ "unresolved teleport start audio catalog id for runtime audio 1075" }, false, playerIs(0, 0, 9, 0) });
	// Unlike the legacy path, which starts the current player's teleport.
	r.push_back({ "begin: a character that is no player is refused", "teleport_10", teleport(0, 0), {},
			End::Consumed, "", { NO_PLAYER }, false, playerIs(0, 0, 9, 0) });
	r.push_back({ "begin: a character that is no player, inactive, moves the current player", "teleport_10",
			teleport(0, 0), START_CALLS, End::Consumed, "", {}, true, playerIs(0, 1, 0, 4) });
	r.push_back({ "begin: a legacy reference is refused", "teleport_100", teleport(0, 0), {}, End::Consumed, "",
			{ LEGACY_REF }, false, playerIs(0, 0, 9, 0) });
	return r;
}

std::vector<Row> whiteRows()
{
	std::vector<Row> r;
	r.push_back({ "white: state 4 plays the sound, goes to 3 and branches", "white_0", teleport(0, 4), DONE_CALLS,
			End::Taken, whiteNote(0, 0, 1, "fake:sound_32853"), {}, false, playerIs(0, 3, 9, 0) });
	r.push_back({ "white: state 4, inactive", "white_0", teleport(0, 4), DONE_CALLS, End::Taken, "", {}, true,
			playerIs(0, 3, 9, 0) });
	r.push_back({ "white: state 3 is still white", "white_1", teleport(1, 3), DONE_CALLS, End::Taken,
			whiteNote(1, 1, 1, "fake:sound_32853"), {}, false, playerIs(1, 3, 9, 0) });
	r.push_back({ "white: state 2 is not yet white", "white_1", teleport(1, 2), {}, End::Consumed,
			whiteNote(1, 1, 0, "none"), {}, false, playerIs(1, 2, 9, 0) });
	r.push_back({ "white: state 2, inactive", "white_1", teleport(1, 2), {}, End::Consumed, "", {}, true,
			playerIs(1, 2, 9, 0) });
	r.push_back({ "white: an unresolved sound takes the false branch", "white_0",
			teleport(0, 4, [] { s_UnresolvedSound = 32853; }), {}, End::Consumed, "",
			{ "unresolved teleport complete audio catalog id for runtime audio 32853" }, false,
			playerIs(0, 4, 9, 0) });
	r.push_back({ "white: no AI lists takes the false branch", "white_0",
			teleport(0, 4, [] { s_ActiveScenarioGraphs.ai_lists_path[0] = '\0'; }), {}, End::Consumed, "",
			{ NO_AI }, false, playerIs(0, 4, 9, 0) });
	r.push_back({ "white: a character that is no player takes the false branch", "white_10", teleport(0, 4), {},
			End::Consumed, "", { NO_PLAYER }, false, playerIs(0, 4, 9, 0) });
	r.push_back({ "white: a legacy reference takes the false branch", "white_100", teleport(0, 4), {},
			End::Consumed, "", { LEGACY_REF }, false, playerIs(0, 4, 9, 0) });
	return r;
}

} // namespace

// The audio catalog: every sound has an id but the one the row leaves unresolved (the link wraps the resolver).
extern "C" const char *__wrap_s_aiGraphResolveAudioCatalogId(const char *action, s32 audio_id, const char *role)
{
	static std::deque<std::string> ids;
	if (audio_id == s_UnresolvedSound) {
		s_aiGraphRuntimeFailuref(action, 128, "unresolved %s audio catalog id for runtime audio %d", role, audio_id);
		return nullptr;
	}
	ids.push_back("fake:sound_" + std::to_string(audio_id));
	return ids.back().c_str();
}

class ScenarioAiTeleportGates : public airows::RowTest {
protected:
	void SetUp() override
	{
		RowTest::SetUp();
		s_UnresolvedSound = -1;
	}

	std::vector<std::string> teleportState()
	{
		std::vector<std::string> out;
		for (player *p : world.players) {
			out.push_back("state=" + std::to_string(p->teleportstate) + " time=" + std::to_string(p->teleporttime)
					+ " pad=" + std::to_string(p->teleportpad) + " camera=" + std::to_string(p->teleportcamerapad));
		}
		out.push_back("current=" + std::to_string(g_Vars.currentplayernum));
		return out;
	}
};

TEST_F(ScenarioAiTeleportGates, TeleportRows)
{
	runRows(teleportRows());
}

TEST_F(ScenarioAiTeleportGates, FullWhiteRows)
{
	runRows(whiteRows());
}

TEST_F(ScenarioAiTeleportGates, TheNoteIsWrittenOncePerActivation)
{
	world.players[0]->teleportstate = 4;
	world.players[1]->teleportstate = 4;
	expectNoteOncePerActivation(
			{ { "teleport_0", C10, C10, "SCENARIO.GRAPH: AI action chr_begin_or_end_teleport " },
					{ "white_1", C10, C10, "SCENARIO.GRAPH: AI condition if_chr_teleport_full_white " } },
			[this] {
				EXPECT_EQ(S().ai_action_chr_begin_or_end_teleport_logged, 1);
				EXPECT_EQ(S().ai_condition_if_chr_teleport_full_white_logged, 1);
			});
}

TEST_F(ScenarioAiTeleportGates, ANodeCountOtherThanOneIsReportedAndTheCommandConsumed)
{
	const std::vector<NodeCountCase> cases = {
		{ "teleport_0", &scenario_source_graph_state::level_ai_chr_begin_or_end_teleport_node_count,
				"missing scenario.ai.action.chr_begin_or_end_teleport node" },
		{ "white_0", &scenario_source_graph_state::level_ai_if_chr_teleport_full_white_node_count,
				"missing scenario.ai.condition.if_chr_teleport_full_white node" },
	};
	// A white screen: the test would branch and the start would move the player if the gate went on.
	const airows::Setup setup = teleport(0, 4);
	const Watch unchanged = [this] {
		const std::vector<std::string> before = teleportState();
		return [this, before] { EXPECT_EQ(teleportState(), before); };
	};
	for (s32 count : { 0, 2 }) {
		expectNodeCountReported(cases, count, setup, unchanged);
	}
}

TEST_F(ScenarioAiTeleportGates, TheSameAsLegacyRowsChangeTheSameFieldsAndOffsets)
{
	for (const char *list : { "teleport_0", "teleport_1", "teleport_end_0", "teleport_end_1", "white_0", "white_1" }) {
		for (u8 state : { (u8)0, (u8)2, (u8)3, (u8)4 }) {
			for (s32 num : { 0, 1 }) {
				expectSameAsLegacyBy(list, teleport(num, state), { [this] { return teleportState(); } });
			}
		}
	}
}
