// The gates of a player's teleport and of a character's cutscene weapons through the character library's handlers,
// as a table: per gate the inactive graph (the legacy path), a success with its note, the refusals (no AI lists, no
// pads source, a pad outside the table, an unresolved sound, a character that is no player, a legacy reference), the
// weapon or model the catalog does not name (handed to the legacy path) and the state edges; then the node counts,
// the note once per activation and the differential against the legacy path.
#include "scenario_ai_rows_test_util.h"

#include <deque>

#include "assetcatalog.h"
#include "game/player.h"

/* Recording fakes of the held-weapon operations and the weapon models: weapons 2 to 20 are made of model 100 + the
 * weapon number, no weapon and the unarmed one (0 and 1) of the players' default model 268 as the player manager
 * answers, the others of none. */
extern "C" {

struct prop *weaponCreateForChr(struct chrdata *chr, s32 modelnum, s32 weaponnum, u32 flags, struct weaponobj *,
		struct modeldef *)
{
	QV_GATE_CALL("weaponCreateForChr(" + aigate::name(chr) + "," + std::to_string(modelnum) + ","
			+ std::to_string(weaponnum) + "," + std::to_string(flags) + ")");
	return nullptr;
}

void weaponDeleteFromChr(struct chrdata *chr, s32 hand)
{
	QV_GATE_CALL("weaponDeleteFromChr(" + aigate::name(chr) + "," + std::to_string(hand) + ")");
}

s32 playermgrGetModelOfWeapon(s32 weapon)
{
	return weapon >= 2 && weapon <= 20 ? 100 + weapon : weapon == 0 || weapon == 1 ? 268 : -1;
}

} // extern "C"

namespace {

using airows::End;
using airows::Row;
using airows::runs;
using airows::runsWith;
using aigate::PLAYER_CHR;
using aigate::SOURCE_CHR_FIRST;

constexpr s32 C10 = SOURCE_CHR_FIRST; // holds the world's gun in hand 0
constexpr s32 C11 = SOURCE_CHR_FIRST + 1; // holds nothing
constexpr s32 P1 = PLAYER_CHR + 1;
constexpr s32 NONE = 255;
constexpr s32 UNNAMED = 9;         // a weapon the catalog does not name
constexpr s32 UNNAMED_MODEL_OF = 12; // a weapon whose model (112) the catalog does not name
const std::pair<s32, s32> WEAPON_PAIRS[] = { { NONE, NONE }, { NONE, 7 }, { 5, 7 }, { 5, NONE }, { 7, 5 },
	{ UNNAMED, 7 }, { 5, UNNAMED_MODEL_OF }, { 0, NONE } };

/* The list of a chr_set_cutscene_weapon command; the name lives as long as the program, as a row's does. */
const char *cutWeapon(s32 chr, s32 weapon, s32 fallback)
{
	static std::deque<std::string> names;
	names.push_back("cut_weapon_" + std::to_string(chr) + "_" + std::to_string(weapon) + "_" + std::to_string(fallback));
	return names.back().c_str();
}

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
		for (s32 chr : { C10, C11, 100 }) {
			for (auto wf : WEAPON_PAIRS) {
				addList(cutWeapon(chr, wf.first, wf.second), { 0x01ca, { chr, wf.first, wf.second } });
			}
		}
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

/* The running character, with the world's gun (held by C10) made weapon held. */
airows::Setup holding(s32 held, std::function<void()> more = nullptr)
{
	return runsWith(C10, [=](aigate::World &w, chrdata *) {
		w.gun.gunsettings.weaponnum = (u8)held;
		if (more) {
			more();
		}
	});
}

std::string weaponNote(s32 chr, const std::string &ids, s32 applied)
{
	return "SCENARIO.GRAPH: AI action chr_set_cutscene_weapon chr=" + std::to_string(chr) + " chr_rows=6 target_chr="
			+ std::to_string(chr) + " " + ids + " applied=" + std::to_string(applied)
			+ " source={ai} backend=graph.ai.action.teleport_cutscene_weapon+ai/ailists.json";
}

const std::string NO_IDS = "weapon_id=none model_id=none fallback_weapon_id=none fallback_model_id=none";
const std::string FALLBACK_7 = "weapon_id=none model_id=none fallback_weapon_id=base:weapon_7 "
							   "fallback_model_id=base:model_107";
const std::string BOTH = "weapon_id=base:weapon_5 model_id=base:model_105 fallback_weapon_id=base:weapon_7 "
						 "fallback_model_id=base:model_107";

std::vector<std::string> replaced(s32 chr)
{
	const std::string c = "chr" + std::to_string(chr);
	return { "weaponDeleteFromChr(" + c + ",1)", "weaponDeleteFromChr(" + c + ",0)" };
}

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string> &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

std::vector<Row> weaponRows()
{
	std::vector<Row> r;
	const std::vector<std::string> make57 = { "weaponCreateForChr(chr11,105,5,0)",
		"weaponCreateForChr(chr11,107,7,268435456)" };
	r.push_back({ "cutscene weapon: 255 and 255 keep a held pistol", cutWeapon(C10, NONE, NONE), holding(5),
			{}, End::Consumed, weaponNote(C10, NO_IDS, 0), {} });
	r.push_back({ "cutscene weapon: 255 and 255 keep weapon 10", cutWeapon(C10, NONE, NONE), holding(10), {},
			End::Consumed, "-", {} });
	r.push_back({ "cutscene weapon: 255 and 255 put weapon 12 away", cutWeapon(C10, NONE, NONE), holding(12),
			replaced(C10), End::Consumed, weaponNote(C10, NO_IDS, 1), {} });
	r.push_back({ "cutscene weapon: 255 and 255 put weapon 1 away", cutWeapon(C10, NONE, NONE), holding(1),
			replaced(C10), End::Consumed, "-", {} });
	r.push_back({ "cutscene weapon: 255 and 255, inactive", cutWeapon(C10, NONE, NONE), holding(12),
			replaced(C10), End::Consumed, "", {}, true });
	r.push_back({ "cutscene weapon: 255 and 255 with empty hands do nothing", cutWeapon(C11, NONE, NONE),
			holding(12), {}, End::Consumed, weaponNote(C11, NO_IDS, 0), {} });
	r.push_back({ "cutscene weapon: 255 gives empty hands the fallback", cutWeapon(C11, NONE, 7), holding(5),
			{ "weaponCreateForChr(chr11,107,7,0)" }, End::Consumed, weaponNote(C11, FALLBACK_7, 1), {} });
	r.push_back({ "cutscene weapon: 255 leaves a held weapon alone", cutWeapon(C10, NONE, 7), holding(5), {},
			End::Consumed, weaponNote(C10, FALLBACK_7, 0), {} });
	r.push_back({ "cutscene weapon: a weapon replaces both hands, the fallback left-handed",
			cutWeapon(C11, 5, 7), holding(5), plus(replaced(C11), make57), End::Consumed,
			weaponNote(C11, BOTH, 1), {} });
	r.push_back({ "cutscene weapon: a weapon, inactive", cutWeapon(C11, 5, 7), holding(5),
			plus(replaced(C11), make57), End::Consumed, "", {}, true });
	r.push_back({ "cutscene weapon: fallback 255 makes no second weapon", cutWeapon(C10, 5, NONE), holding(5),
			plus(replaced(C10), { "weaponCreateForChr(chr10,105,5,0)" }), End::Consumed, "-", {} });
	// A missing catalog id hands the command to the legacy path, which places the weapon.
	r.push_back({ "cutscene weapon: a weapon the catalog does not name runs the legacy path",
			cutWeapon(C11, UNNAMED, 7), holding(5),
			plus(replaced(C11), { "weaponCreateForChr(chr11,109,9,0)", "weaponCreateForChr(chr11,107,7,268435456)" }),
			End::Consumed, "", { "unresolved weapon weapon catalog id for runtime weapon 9" } });
	r.push_back({ "cutscene weapon: a model the catalog does not name runs the legacy path",
			cutWeapon(C11, 5, UNNAMED_MODEL_OF), holding(5),
			plus(replaced(C11), { "weaponCreateForChr(chr11,105,5,0)", "weaponCreateForChr(chr11,112,12,268435456)" }),
			End::Consumed, "", { "unresolved fallback_weapon model catalog id for runtime model 112" } });
	// Weapon 0 has no model to the gate; the legacy path asks the player manager, which gives its default.
	r.push_back({ "cutscene weapon: weapon 0 empties both hands and makes nothing", cutWeapon(C11, 0, NONE),
			holding(5), replaced(C11), End::Consumed,
			weaponNote(C11, "weapon_id=none model_id=none fallback_weapon_id=none fallback_model_id=none", 1), {} });
	r.push_back({ "cutscene weapon: weapon 0, inactive, makes the default model", cutWeapon(C11, 0, NONE), holding(5),
			plus(replaced(C11), { "weaponCreateForChr(chr11,268,0,0)" }), End::Consumed, "", {}, true });
	r.push_back({ "cutscene weapon: a legacy reference is refused", cutWeapon(100, 5, 7), holding(5), {},
			End::Consumed, "", { LEGACY_REF } });
	r.push_back({ "cutscene weapon: no AI lists is refused", cutWeapon(C11, 5, 7),
			holding(5, [] { s_ActiveScenarioGraphs.ai_lists_path[0] = '\0'; }), {}, End::Consumed, "", { NO_AI } });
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
		// Weapons 5, 7 and 12 and models 105 and 107 are named; weapon 9 and model 112 are not.
		for (s32 n : { 5, 7, 12, 105, 107 }) {
			const bool model = n > 100;
			asset_entry *e = assetCatalogRegister(
					((model ? "base:model_" : "base:weapon_") + std::to_string(n)).c_str(), model ? ASSET_MODEL : ASSET_WEAPON);
			ASSERT_NE(e, nullptr);
			e->runtime_index = n;
		}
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

TEST_F(ScenarioAiTeleportGates, CutsceneWeaponRows)
{
	runRows(weaponRows());
}

TEST_F(ScenarioAiTeleportGates, TheNoteIsWrittenOncePerActivation)
{
	world.players[0]->teleportstate = 4;
	world.players[1]->teleportstate = 4;
	expectNoteOncePerActivation(
			{ { "teleport_0", C10, C10, "SCENARIO.GRAPH: AI action chr_begin_or_end_teleport " },
					{ "white_1", C10, C10, "SCENARIO.GRAPH: AI condition if_chr_teleport_full_white " },
					{ "cut_weapon_11_5_7", C10, C10, "SCENARIO.GRAPH: AI action chr_set_cutscene_weapon " } },
			[this] {
				EXPECT_EQ(S().ai_action_chr_set_cutscene_weapon_logged, 1);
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
		{ "cut_weapon_11_5_7", &scenario_source_graph_state::level_ai_chr_set_cutscene_weapon_node_count,
				"missing scenario.ai.action.chr_set_cutscene_weapon node" },
	};
	// A white screen: the test would branch and the start would move the player if the gate went on.
	const airows::Setup setup = teleport(0, 4);
	const Watch unchanged = [this] {
		const std::vector<std::string> before = teleportState();
		return [this, before] {
			EXPECT_EQ(teleportState(), before);
			EXPECT_TRUE(aigate::fakes().calls.empty()) << "no weapon changes";
		};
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

TEST_F(ScenarioAiTeleportGates, TheCutsceneWeaponRowsChangeTheSameWeaponsAsLegacy)
{
	for (s32 chr : { C10, C11 }) {
		for (auto wf : WEAPON_PAIRS) {
			if (wf.first == UNNAMED || wf.second == UNNAMED_MODEL_OF || wf.first == 0) {
				continue; // the legacy path runs on both sides, or weapon 0's model differs (a row of its own)
			}
			for (s32 held : { 1, 2, 5, 10, 11, 12 }) {
				expectSameAsLegacyBy(cutWeapon(chr, wf.first, wf.second), holding(held), {});
			}
		}
	}
}
