// The gates of the mission's globals, the quadrant presets, the pounce state, the training computer and a player's
// device through the character library's handlers, as a table: per gate the inactive graph (the legacy path), a
// success with its note, the refusals and the differences from the legacy path; then the notes once per activation,
// the node checks and the differential with the legacy path.
#include "scenario_ai_rows_test_util.h"

#include "ai_gate_mission_fakes.h"
#include "lib/libsvc.h"

namespace {

using airows::End;
using airows::nobody;
using airows::Row;
using airows::runs;
using airows::runsWith;
using aigate::LEGACY_CHR;
using aigate::PLAYER_CHR;
using aigate::SOURCE_CHR_FIRST;
using json = nlohmann::json;

// The runner of most rows, printed as 10 in the notes.
constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
// No character in the world has this number; MISSING_77 below is the refusal it leads to.
constexpr s32 UNKNOWN = 77;
constexpr s32 PADS = 12; // the world's pad count
// The fixture registers 0x3f, 0x40 and 0x41 with the catalog, so this number and its two
// neighbours have names.
constexpr s32 STAGE = 0x40; // clear of the fixture stage's number
constexpr s32 DEVICE = 4;
constexpr const char *MISSION = "stage.qvscenario::mission.graph.json";

// Built during static initialisation, like its counterpart for the list gates, so the names are
// known before the first row runs. The last operand is the label 7 wherever the command can
// branch; kill_varek has no operands.
struct Lists {
	Lists()
	{
		using aitest::addList;
		// The first operand is the objective's index. 3 is chosen as the first index past the
		// objectives the world offers.
		addList("objective_complete_0", { 0x0073, { 0, 7 } });
		addList("objective_complete_3", { 0x0073, { 3, 7 } });
		addList("objective_failed_1", { 0x0074, { 1, 7 } });
		addList("all_objectives", { 0x00f7, { 7 } });
		addList("difficulty_lt_2", { 0x0077, { 2, 7 } });
		addList("difficulty_gt_1", { 0x0078, { 1, 7 } });
		// The seconds take two bytes, high byte first: 0, 100 is 100, and 1, 44 below is 256 + 44
		// = 300.
		addList("timer_lt_100", { 0x0079, { 0, 100, 7 } });
		addList("timer_gt_100", { 0x007a, { 0, 100, 7 } });
		addList("timer_gt_300", { 0x007a, { 1, 44, 7 } });
		addList("stage_lt_above", { 0x007b, { STAGE + 1, 7 } });
		addList("stage_gt_below", { 0x007c, { STAGE - 1, 7 } });
		// 0x50 is above STAGE but is never registered with the catalog, so the number compares
		// well while its name can't be resolved.
		addList("stage_lt_unnamed", { 0x007b, { 0x50, 7 } });
		addList("quadrant_1", { 0x0075, { 1, 7 } });
		addList("quadrant_16", { 0x0075, { 16, 7 } });
		addList("quadrant_32", { 0x0075, { 32, 7 } });
		addList("target_quadrant_1", { 0x0076, { 1, 7 } });
		addList("players_lt_3", { 0x00ea, { 3, 7 } });
		// The byte 0xff is read as signed, which makes it -1.
		addList("players_lt_ff", { 0x00ea, { 0xff, 7 } });
		addList("kills_gt_2", { 0x00fc, { 2, 7 } });
		// The operands are the count, the mode and the label. Mode 0 asks for more than the count
		// and mode 1 for fewer.
		addList("knocked_out_0", { 0x01ab, { 2, 0, 7 } });
		addList("knocked_out_1", { 0x01ab, { 2, 1, 7 } });
		addList("knocked_out_1_zero", { 0x01ab, { 0, 1, 7 } });
		addList("knocked_out_2", { 0x01ab, { 2, 2, 7 } });
		addList("kill_varek", { 0x00fe, json::array() });
		addList("pouncebits_3", { 0x01bc, { 3, 7 } });
		addList("training_pc", { 0x01bd, { 7 } });
		// Gives device_0, device_1, device_11 and device_77: two players, a character that is no
		// player and an unknown number.
		for (int id : { PLAYER_CHR, PLAYER_CHR + 1, C11, UNKNOWN }) {
			addList("device_" + std::to_string(id), { 0x01be, { id, DEVICE, 7 } });
		}
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

const std::string MISSING_77 = "missing runtime character id 77 (character rows=6)";
const std::string MISSION_BACKEND = " backend=graph.ai.condition.mission_global+ai/ailists.json+mission.graph.json";
const std::string DEVICE_BACKEND = " backend=graph.ai.condition.state_device+ai/ailists.json";

/* Four waypoints in one group, as the navigation tables the quadrant gates need. */
s32 s_Neighbours[] = { -1 };
// -1 ends the group's list of waypoints.
s32 s_GroupWaypoints[] = { 0, 1, 2, 3, -1 };
// The entry starting with -1 ends the table and is not counted, which is why the notes expect
// waypoint_rows=4.
waypoint s_Waypoints[] = { { 0, s_Neighbours, 0, 0 }, { 1, s_Neighbours, 0, 0 }, { 2, s_Neighbours, 0, 0 },
	{ 3, s_Neighbours, 0, 0 }, { -1, nullptr, 0, 0 } };
// One group and a null terminator: waygroup_rows=1 in the notes.
waygroup s_Waygroups[] = { { s_Neighbours, s_GroupWaypoints, 0 }, { nullptr, nullptr, 0 } };

/* The world with its navigation tables (the world itself brings none). */
airows::Setup navigated(airows::Setup setup)
{
	// Tables and fakes are put in place before the wrapped setup runs. The order matters: a setup
	// may take the waygroups away again or configure the fakes, and resetting afterwards would
	// undo that.
	return [setup](aigate::World &w, chrdata **chr, chopperobj **h) {
		g_StageSetup.waypoints = s_Waypoints;
		g_StageSetup.waygroups = s_Waygroups;
		aigate::missionFakes() = aigate::MissionFakes();
		setup(w, chr, h);
	};
}

/* Settings of the mission fakes, the running character 10. */
airows::Setup with(std::function<void(aigate::MissionFakes &)> set, s32 chrnum = C10)
{
	// Applies the settings when the row runs, not when the table is built, so they land in the
	// fakes after navigated has reset them.
	return runsWith(chrnum, [set](aigate::World &, chrdata *) { set(aigate::missionFakes()); });
}

/* Takes a source path away after the world is built. */
airows::Setup without(char *(*path)(), airows::Setup then)
{
	// The wrapped setup goes first, so a path it writes is still there to be emptied. The buffer
	// is reached through a function, which is called only when the row runs.
	return [=](aigate::World &w, chrdata **chr, chopperobj **hovercar) {
		then(w, chr, hovercar);
		path()[0] = '\0';
	};
}

/* The mission graph bound, as an activation with a mission leaves it. */
airows::Setup withMission(airows::Setup then)
{
	// Writes the path after the wrapped setup. In without(aiPath, withMission(...)) the mission is
	// therefore bound and only the AI lists are gone.
	return [=](aigate::World &w, chrdata **chr, chopperobj **hovercar) {
		then(w, chr, hovercar);
		snprintf(s_ActiveScenarioGraphs.mission_graph_path, SCENARIO_SOURCE_PATH_MAX, "%s", MISSION);
	};
}

// This and the two functions below hand out the writable path buffers that without() empties.
char *aiPath()
{
	return s_ActiveScenarioGraphs.ai_lists_path;
}

char *waypointsPath()
{
	return s_ActiveScenarioGraphs.waypoints_path;
}

char *padsPath()
{
	return s_ActiveScenarioGraphs.pads_path;
}

// The tail shared by the condition notes; the argument is 1 for a taken branch and 0 otherwise.
std::string branchText(s32 label_branch)
{
	return " label=7 branch=" + std::to_string(label_branch) + " source={ai}";
}

// mission is the bound graph's path or the text "(inactive)". An unbound mission changes the note
// but does not stop an objective condition.
std::string objectiveNote(const char *kind, s32 index, s32 branch, const std::string &mission)
{
	return std::string("SCENARIO.GRAPH: AI condition ") + kind + " objective=" + std::to_string(index)
			+ branchText(branch) + " mission=" + mission + MISSION_BACKEND;
}

// Serves the integer comparisons: difficulty, player count and kill count. key is the name under
// which the operand is printed.
std::string compareNote(const char *kind, const char *key, s32 operand, s32 current, s32 branch)
{
	return std::string("SCENARIO.GRAPH: AI condition ") + kind + " " + key + "=" + std::to_string(operand)
			+ " current=" + std::to_string(current) + branchText(branch) + MISSION_BACKEND;
}

// Both times are passed as text because the note prints three decimals, such as 99.500, which
// std::to_string would not produce.
std::string timerNote(const char *kind, const char *seconds, const char *current, s32 branch)
{
	return std::string("SCENARIO.GRAPH: AI condition ") + kind + " seconds=" + seconds + " current=" + current
			+ branchText(branch) + MISSION_BACKEND;
}

// Stages appear by catalog id, not by number, so this note can exist only when both stages have a
// name.
std::string stageNote(const char *kind, const char *target, const char *current, s32 branch)
{
	return std::string("SCENARIO.GRAPH: AI condition ") + kind + " stage_id=" + target + " current_stage_id="
			+ current + branchText(branch) + MISSION_BACKEND;
}

std::string knockedNote(s32 count, s32 mode, s32 current, s32 branch)
{
	return "SCENARIO.GRAPH: AI condition if_num_knocked_out_chrs count=" + std::to_string(count) + " mode="
			+ std::to_string(mode) + " current=" + std::to_string(current) + branchText(branch) + MISSION_BACKEND;
}

// found is printed a second time as result. pad is -1 when nothing was chosen, and the row counts
// are those of the world and the tables above.
std::string quadrantNote(const char *verb, const char *kind, s32 quadrant, s32 pad, s32 found)
{
	return std::string("SCENARIO.GRAPH: AI ") + verb + " " + kind + " quadrant=" + std::to_string(quadrant)
			+ " label=7 pad=" + std::to_string(pad) + " found=" + std::to_string(found) + " result="
			+ std::to_string(found)
			+ " pad_rows=12 waypoint_rows=4 waygroup_rows=1 source={ai} pads={pads} waypoints={waypoints} "
			  "waygroups={waygroups} backend=graph.ai.action.quadrant_preset+ai/ailists.json+pads.json+"
			  "navigation.generate";
}

// source and current are both -1 when no character qualifies, yet the rows still give the size of
// the character table.
std::string pounceNote(s32 rows, s32 source, s32 current, s32 branch)
{
	return "SCENARIO.GRAPH: AI condition if_pouncebits_eq chr_rows=" + std::to_string(rows) + " source_chr="
			+ std::to_string(source) + " value=3 current=" + std::to_string(current) + branchText(branch)
			+ DEVICE_BACKEND;
}

// player is the slot and checked tells whether the device was asked about; a character that is no
// player has -1 and 0.
std::string deviceNote(s32 chr, s32 rows, s32 player, s32 checked, s32 branch)
{
	return "SCENARIO.GRAPH: AI condition if_player_using_device chr=" + std::to_string(chr) + " chr_rows="
			+ std::to_string(rows) + " target_chr=" + std::to_string(chr) + " player=" + std::to_string(player)
			+ " player_checked=" + std::to_string(checked) + " device=4" + branchText(branch) + DEVICE_BACKEND;
}

// Fixed text: the note appears only when the action was carried out, which with the graph active
// needs the mission path.
std::string varekNote()
{
	return std::string("SCENARIO.GRAPH: AI action kill_varek player_checked=1 applied=1 source={ai} mission=")
			+ MISSION + " backend=graph.ai.action.mission_global+ai/ailists.json+mission.graph.json";
}

/* The running character 10's target is the prop of character chrnum (none for -1). */
airows::Setup targeting(s32 chrnum, s32 pad = 3)
{
	// pad is what the faked quadrant routines will choose, with -1 for no choice. The target is
	// set in both cases, so an earlier one can't linger.
	return runsWith(C10, [=](aigate::World &w, chrdata *) {
		aigate::squadFakes().target = chrnum < 0 ? nullptr : w.chr(chrnum)->prop;
		aigate::missionFakes().quadrantPad = pad;
	});
}

airows::Setup pounce(u32 bits, s32 chrnum = C10)
{
	// The bits are written only if there is a character to hold them.
	return runsWith(chrnum, [bits](aigate::World &, chrdata *c) {
		if (c) {
			c->pouncebits = bits;
		}
	});
}

std::function<void(aigate::World &)> varekDead(s32 dead)
{
	return [dead](aigate::World &w) { EXPECT_EQ(w.players[0]->isdead, dead); };
}

std::function<void(aigate::World &)> padPreset(s32 pad)
{
	// The preset is where a quadrant routine leaves its choice, so this shows whether a pad
	// arrived there, apart from whether the branch was taken.
	return [pad](aigate::World &w) { EXPECT_EQ(w.chr(C10)->padpreset1, pad); };
}

// mission is a parameter because its text depends on the activated state, which is known only once
// the fixture is set up.
std::vector<Row> rows(const std::string &mission)
{
	using aigate::MissionFakes;
	std::vector<Row> r;
	// Status 1 means complete and 2 failed. bits says on which difficulties the objective counts,
	// one bit per difficulty; the default 7 covers 0, 1 and 2.
	const auto complete = [](s32 index, s32 status, s32 bits = 7) {
		return with([=](MissionFakes &m) {
			m.status[index] = status;
			m.bits[index] = bits;
		});
	};
	// if_objective_complete, if_objective_failed
	r.push_back({ "objective complete", "objective_complete_0", complete(0, 1), { "objectiveCheck(0)" }, End::Taken,
			objectiveNote("if_objective_complete", 0, 1, mission) });
	// The legacy path asks the same question and branches alike. The missing note is the
	// difference.
	r.push_back({ "objective complete: inactive", "objective_complete_0", complete(0, 1), { "objectiveCheck(0)" },
			End::Taken, "", {}, true });
	r.push_back({ "objective complete: incomplete", "objective_complete_0", complete(0, 0), { "objectiveCheck(0)" },
			End::Consumed, objectiveNote("if_objective_complete", 0, 0, mission) });
	r.push_back({ "objective complete: failed is not complete", "objective_complete_0", complete(0, 2),
			{ "objectiveCheck(0)" }, End::Consumed, objectiveNote("if_objective_complete", 0, 0, mission) });
	// Objective 3 is marked complete in the fake, so the false branch can only come from the
	// bounds test. The empty call list confirms that objectiveCheck was not reached.
	r.push_back({ "objective complete: the index equal to the count is not checked", "objective_complete_3",
			complete(3, 1), {}, End::Consumed, objectiveNote("if_objective_complete", 3, 0, mission) });
	// 0x5 has bits 0 and 2 set but not bit 1, the one the current difficulty selects. The status
	// is asked first and is complete, yet the bit turns the result down.
	r.push_back({ "objective complete: difficulty bits without the current difficulty", "objective_complete_0",
			complete(0, 1, 0x5), { "objectiveCheck(0)" }, End::Consumed,
			objectiveNote("if_objective_complete", 0, 0, mission) });
	// Difficulty 34 modulo 32 is 2, and 1 << 2 is 0x4, the one bit set here, so the objective
	// counts.
	r.push_back({ "objective complete: the difficulty bit is taken modulo 32", "objective_complete_0",
			with([](MissionFakes &m) {
				m.status[0] = 1;
				m.bits[0] = 0x4;
				m.difficulty = 34;
			}),
			{ "objectiveCheck(0)" }, End::Taken, objectiveNote("if_objective_complete", 0, 1, mission) });
	r.push_back({ "objective complete: the mission path is named when bound", "objective_complete_0",
			withMission(complete(0, 1)), { "objectiveCheck(0)" }, End::Taken,
			objectiveNote("if_objective_complete", 0, 1, MISSION) });
	r.push_back({ "objective failed", "objective_failed_1", complete(1, 2), { "objectiveCheck(1)" }, End::Taken,
			objectiveNote("if_objective_failed", 1, 1, mission) });
	// Complete and failed are separate states: status 1 must not satisfy the failed test, just as
	// 2 did not satisfy the complete test above.
	r.push_back({ "objective failed: complete is not failed", "objective_failed_1", complete(1, 1),
			{ "objectiveCheck(1)" }, End::Consumed, objectiveNote("if_objective_failed", 1, 0, mission) });
	r.push_back({ "objective failed: inactive", "objective_failed_1", complete(1, 2), { "objectiveCheck(1)" },
			End::Taken, "", {}, true });
	// if_all_objectives_complete
	r.push_back({ "all objectives", "all_objectives", with([](MissionFakes &m) { m.allComplete = 1; }),
			{ "objectiveIsAllComplete()" }, End::Taken,
			"SCENARIO.GRAPH: AI condition if_all_objectives_complete" + branchText(1) + " mission=" + mission
					+ MISSION_BACKEND });
	r.push_back({ "all objectives: not all", "all_objectives", with([](MissionFakes &) {}),
			{ "objectiveIsAllComplete()" }, End::Consumed,
			"SCENARIO.GRAPH: AI condition if_all_objectives_complete" + branchText(0) + " mission=" + mission
					+ MISSION_BACKEND });
	r.push_back({ "all objectives: inactive", "all_objectives", with([](MissionFakes &m) { m.allComplete = 1; }),
			{ "objectiveIsAllComplete()" }, End::Taken, "", {}, true });
	// difficulty
	const auto difficulty = [](s32 d) { return with([d](MissionFakes &m) { m.difficulty = d; }); };
	r.push_back({ "difficulty less than", "difficulty_lt_2", difficulty(1), {}, End::Taken,
			compareNote("if_difficulty_less_than", "difficulty", 2, 1, 1) });
	// 2 < 2 is false. The note gives operand and current value, so a swapped pair would show in
	// the rows where they differ.
	r.push_back({ "difficulty less than: equal", "difficulty_lt_2", difficulty(2), {}, End::Consumed,
			compareNote("if_difficulty_less_than", "difficulty", 2, 2, 0) });
	r.push_back({ "difficulty less than: inactive", "difficulty_lt_2", difficulty(1), {}, End::Taken, "", {}, true });
	r.push_back({ "difficulty greater than", "difficulty_gt_1", difficulty(2), {}, End::Taken,
			compareNote("if_difficulty_greater_than", "difficulty", 1, 2, 1) });
	r.push_back({ "difficulty greater than: equal", "difficulty_gt_1", difficulty(1), {}, End::Consumed,
			compareNote("if_difficulty_greater_than", "difficulty", 1, 1, 0) });
	// stage time: byte 2 x 256 + byte 3 seconds
	const auto time = [](f32 t) { return with([t](MissionFakes &m) { m.stageTime = t; }); };
	r.push_back({ "timer less than", "timer_lt_100", time(99.5f), {}, End::Taken,
			timerNote("if_stage_timer_less_than", "100.000", "99.500", 1) });
	// At exactly 100.0 neither timer condition holds, since both comparisons are strict.
	r.push_back({ "timer less than: equal", "timer_lt_100", time(100.0f), {}, End::Consumed,
			timerNote("if_stage_timer_less_than", "100.000", "100.000", 0) });
	r.push_back({ "timer less than: inactive", "timer_lt_100", time(99.5f), {}, End::Taken, "", {}, true });
	r.push_back({ "timer greater than", "timer_gt_100", time(100.25f), {}, End::Taken,
			timerNote("if_stage_timer_greater_than", "100.000", "100.250", 1) });
	// Five is the command's full length: two bytes of number, two of seconds and one of label.
	r.push_back({ "timer greater than: equal gives +5", "timer_gt_100", time(100.0f), {}, End::Consumed,
			timerNote("if_stage_timer_greater_than", "100.000", "100.000", 0) });
	// 299 is below 300. If the high byte were dropped the threshold would be 44, and 299 would
	// wrongly take the branch.
	r.push_back({ "timer greater than: the high byte counts 256", "timer_gt_300", time(299.0f), {}, End::Consumed,
			timerNote("if_stage_timer_greater_than", "300.000", "299.000", 0) });
	// stage ids, named by the catalog
	const auto stage = [](s32 num) { return with([num](MissionFakes &m) { m.stageNum = num; }); };
	r.push_back({ "stage less than", "stage_lt_above", stage(STAGE), {}, End::Taken,
			stageNote("if_stage_id_less_than", "base:stage_41", "base:stage_40", 1) });
	r.push_back({ "stage less than: equal", "stage_lt_above", stage(STAGE + 1), {}, End::Consumed,
			stageNote("if_stage_id_less_than", "base:stage_41", "base:stage_41", 0) });
	r.push_back({ "stage less than: inactive", "stage_lt_above", stage(STAGE), {}, End::Taken, "", {}, true });
	r.push_back({ "stage greater than", "stage_gt_below", stage(STAGE), {}, End::Taken,
			stageNote("if_stage_id_greater_than", "base:stage_3f", "base:stage_40", 1) });
	// 0x40 < 0x50 would hold by number, so the refusal comes from the missing name alone.
	r.push_back({ "stage: an operand the catalog does not name takes the false branch without a note",
			"stage_lt_unnamed", stage(STAGE), {}, End::Consumed, "", { "unresolved target stage catalog id" } });
	// The same numbers without the catalog: the legacy path compares them directly and branches.
	// This is a difference between the two paths.
	r.push_back({ "stage: the legacy path compares an unnamed stage", "stage_lt_unnamed", stage(STAGE), {}, End::Taken, "",
			{}, true });
	// 0x51 > 0x3f would also hold by number. The operand has a name here and the current stage has
	// none, so the report is a different one.
	r.push_back({ "stage: a current stage the catalog does not name", "stage_gt_below", stage(0x51), {}, End::Consumed,
			"", { "unresolved current stage catalog id" } });
	// if_num_players_less_than: the occupied slots
	r.push_back({ "players less than", "players_lt_3", runs(C10), {}, End::Taken,
			compareNote("if_num_players_less_than", "player_count", 3, 2, 1) });
	r.push_back({ "players less than: inactive", "players_lt_3", runs(C10), {}, End::Taken, "", {}, true });
	// Slots 0, 1 and 5 are filled, which makes three players, and 3 < 3 is false. current=3 in the
	// note separates counting filled slots from taking the highest slot in use.
	r.push_back({ "players less than: a gap among the slots is not a player", "players_lt_3",
			runsWith(C10, [](aigate::World &w, chrdata *) { g_Vars.players[5] = w.players[1]; }), {}, End::Consumed,
			compareNote("if_num_players_less_than", "player_count", 3, 3, 0) });
	// 2 < -1 is false. Read as unsigned, the operand would be 255 and the branch would be taken.
	r.push_back({ "players less than: 0xff is -1, never", "players_lt_ff", runs(C10), {}, End::Consumed,
			compareNote("if_num_players_less_than", "player_count", -1, 2, 0) });
	// if_kill_count_greater_than
	const auto kills = [](s32 n) { return runsWith(C10, [n](aigate::World &, chrdata *) { g_Vars.killcount = n; }); };
	// Writes a global outside the fakes, which is why the fixture saves it and puts it back.
	r.push_back({ "kills greater than", "kills_gt_2", kills(3), {}, End::Taken,
			compareNote("if_kill_count_greater_than", "kill_count", 2, 3, 1) });
	r.push_back({ "kills greater than: equal", "kills_gt_2", kills(2), {}, End::Consumed,
			compareNote("if_kill_count_greater_than", "kill_count", 2, 2, 0) });
	r.push_back({ "kills greater than: inactive", "kills_gt_2", kills(3), {}, End::Taken, "", {}, true });
	// if_num_knocked_out_chrs
	const auto knocked = [](u8 k) { return with([k](MissionFakes &m) { m.knockouts = k; }); };
	// 3 > 2 holds in mode 0.
	r.push_back({ "knocked out, mode 0: more", "knocked_out_0", knocked(3), {}, End::Taken, knockedNote(2, 0, 3, 1) });
	r.push_back({ "knocked out, mode 0: as many", "knocked_out_0", knocked(2), {}, End::Consumed,
			knockedNote(2, 0, 2, 0) });
	r.push_back({ "knocked out, mode 1: fewer", "knocked_out_1", knocked(1), {}, End::Taken, knockedNote(2, 1, 1, 1) });
	// 0 < 0 is false, and a count of knockouts can't be below zero.
	r.push_back({ "knocked out, mode 1 with count 0 never", "knocked_out_1_zero", knocked(0), {}, End::Consumed,
			knockedNote(0, 1, 0, 0) });
	// With no knockouts the mode 1 test would hold, 0 < 2. A false result therefore shows that an
	// unknown mode is not treated as mode 1.
	r.push_back({ "knocked out, mode 2 never", "knocked_out_2", knocked(0), {}, End::Consumed,
			knockedNote(2, 2, 0, 0) });
	r.push_back({ "knocked out: inactive", "knocked_out_0", knocked(3), {}, End::Taken, "", {}, true });
	// kill_varek
	r.push_back({ "kill varek", "kill_varek", withMission(runs(C10)), {}, End::Consumed, varekNote(), {}, false,
			varekDead(1) });
	// No mission is bound here, and the legacy path sets the player dead all the same.
	r.push_back({ "kill varek: inactive", "kill_varek", runs(C10), {}, End::Consumed, "", {}, true, varekDead(1) });
	// With the graph active the mission is a precondition: without it the player's isdead stays 0,
	// and the command is still stepped over.
	r.push_back({ "kill varek: without the mission graph nothing is done", "kill_varek", runs(C10), {},
			End::Consumed, "", { "missing mission.graph.json source" }, false, varekDead(0) });
	r.push_back({ "kill varek: without AI lists", "kill_varek", without(aiPath, withMission(runs(C10))), {},
			End::Consumed, "", { "missing ai/ailists.json source" }, false, varekDead(0) });
	r.push_back({ "kill varek: no main player is reported and consumed", "kill_varek",
			withMission(runsWith(C10, [](aigate::World &, chrdata *) { g_Vars.varek = nullptr; })), {},
			End::Consumed, "", { "missing Varek player state" }, false, varekDead(0) });
	// The check of the prop reports but does not refuse, so this row expects a report, the success
	// note and the changed field together.
	r.push_back({ "kill varek: a main player whose prop is no player is reported and still killed", "kill_varek",
			withMission(runsWith(C10,
					[](aigate::World &w, chrdata *) { w.players[0]->prop = w.chr(C11)->prop; })),
			{}, End::Consumed, varekNote(), { "Varek player prop is not a player actor" }, false, varekDead(1) });
	// if_waypoint_within_quadrant
	r.push_back({ "quadrant: a pad chosen", "quadrant_1", targeting(-1), { "func0f04a4ec(chr10,1)" }, End::Taken,
			quadrantNote("condition", "if_waypoint_within_quadrant", 1, 3, 1), {}, false, padPreset(3) });
	// The routine is asked with the same arguments and leaves the same preset on the legacy path.
	r.push_back({ "quadrant: inactive", "quadrant_1", targeting(-1), { "func0f04a4ec(chr10,1)" }, End::Taken, "", {},
			true, padPreset(3) });
	r.push_back({ "quadrant: none chosen", "quadrant_1", targeting(-1, -1), { "func0f04a4ec(chr10,1)" },
			End::Consumed, quadrantNote("condition", "if_waypoint_within_quadrant", 1, -1, 0) });
	// Quadrant 16 needs a target, unlike quadrant 1 above. With none, the active graph answers
	// "not found" itself: no call, pad=-1, and a note rather than a report.
	r.push_back({ "quadrant 16 without a target skips the routine", "quadrant_16", targeting(-1), {}, End::Consumed,
			quadrantNote("condition", "if_waypoint_within_quadrant", 16, -1, 0) });
	// The legacy path calls the routine regardless. The fake hands out pad 3 whether or not there
	// is a target, so the branch is taken here.
	r.push_back({ "quadrant 16: the legacy path asks the routine without a target", "quadrant_16", targeting(-1),
			{ "func0f04a4ec(chr10,16)" }, End::Taken, "", {}, true });
	r.push_back({ "quadrant 32 with a target", "quadrant_32", targeting(C11), { "func0f04a4ec(chr10,32)" },
			End::Taken, quadrantNote("condition", "if_waypoint_within_quadrant", 32, 3, 1) });
	// A runner without a prop leads to the same "not found" note, again with no call.
	r.push_back({ "quadrant: a character without a prop is not asked", "quadrant_1",
			runsWith(aigate::PROPLESS_CHR, [](aigate::World &, chrdata *) {}), {}, End::Consumed,
			quadrantNote("condition", "if_waypoint_within_quadrant", 1, -1, 0) });
	// Valid pads are 0 to 11, so 12 is one too many. The routine has already stored it by the time
	// it is checked: the branch and the note are withheld, but the preset is not rolled back.
	r.push_back({ "quadrant: a chosen pad outside the pads is refused, the preset kept", "quadrant_1",
			targeting(-1, PADS), { "func0f04a4ec(chr10,1)" }, End::Consumed, "",
			{ "missing runtime pad id 12 (pad rows=12)" }, false, padPreset(PADS) });
	// Two reports are expected, first the general one for the group of sources and then the one
	// naming the file.
	r.push_back({ "quadrant: without waypoints the routine is not asked", "quadrant_1",
			without(waypointsPath, targeting(-1)), {}, End::Consumed, "",
			{ "missing pads.json or navigation waypoint/waygroup source", "missing navigation/waypoints.json source" } });
	// The path is still bound, only the table in memory is gone, which has a report of its own.
	// This works because navigated installs the tables before this setup runs.
	r.push_back({ "quadrant: empty navigation tables", "quadrant_1",
			runsWith(C10, [](aigate::World &, chrdata *) { g_StageSetup.waygroups = nullptr; }), {}, End::Consumed,
			"", { "missing source-derived runtime waygroup table" } });
	// set_pad_preset_to_target_quadrant
	r.push_back({ "target quadrant: a pad chosen", "target_quadrant_1", targeting(C11),
			{ "chrSetPadPresetToWaypointWithinTargetQuadrant(chr10,1)" }, End::Taken,
			quadrantNote("action", "set_pad_preset_to_target_quadrant", 1, 3, 1), {}, false, padPreset(3) });
	r.push_back({ "target quadrant: inactive", "target_quadrant_1", targeting(C11),
			{ "chrSetPadPresetToWaypointWithinTargetQuadrant(chr10,1)" }, End::Taken, "", {}, true });
	// This action needs a target for any quadrant, so even quadrant 1 is skipped without one.
	r.push_back({ "target quadrant: no target, not asked", "target_quadrant_1", targeting(-1), {}, End::Consumed,
			quadrantNote("action", "set_pad_preset_to_target_quadrant", 1, -1, 0) });
	// The legacy counterpart makes the call without a target, and the faked choice then takes the
	// branch.
	r.push_back({ "target quadrant: the legacy path asks without a target", "target_quadrant_1", targeting(-1),
			{ "chrSetPadPresetToWaypointWithinTargetQuadrant(chr10,1)" }, End::Taken, "", {}, true });
	r.push_back({ "target quadrant: without pads", "target_quadrant_1", without(padsPath, targeting(C11)), {},
			End::Consumed, "",
			{ "missing pads.json or navigation waypoint/waygroup source", "missing pads.json source" } });
	// if_pouncebits_eq
	r.push_back({ "pounce bits equal", "pouncebits_3", pounce(3), {}, End::Taken, pounceNote(6, C10, 3, 1) });
	r.push_back({ "pounce bits: inactive", "pouncebits_3", pounce(3), {}, End::Taken, "", {}, true });
	r.push_back({ "pounce bits differ", "pouncebits_3", pounce(2), {}, End::Consumed, pounceNote(6, C10, 2, 0) });
	// Nobody running is no refusal: the note reports -1 as the current bits, which can't equal 3.
	r.push_back({ "pounce bits: no running character", "pouncebits_3", nobody(), {}, End::Consumed,
			pounceNote(6, -1, -1, 0) });
	// The bits are 3 and would match, but a character without a prop is treated like no character,
	// so the note shows -1 instead of 3.
	r.push_back({ "pounce bits: a character without a prop never", "pouncebits_3", pounce(3, aigate::PROPLESS_CHR),
			{}, End::Consumed, pounceNote(6, -1, -1, 0) });
	// The same character on the legacy path: the bits alone are compared, and 3 equals 3.
	r.push_back({ "pounce bits: the legacy path does not ask for the prop", "pouncebits_3",
			pounce(3, aigate::PROPLESS_CHR), {}, End::Taken, "", {}, true });
	// if_training_pc_holographed
	const auto training = [](bool record, u8 flags) {
		// record says whether a training record exists at all; flags are the bits it carries.
		return with([=](MissionFakes &m) {
			m.training = record;
			m.trainingFlags = flags;
		});
	};
	const std::string trainingNote = "SCENARIO.GRAPH: AI condition if_training_pc_holographed";
	r.push_back({ "training pc", "training_pc", training(true, 0x10), {}, End::Taken,
			trainingNote + branchText(1) + DEVICE_BACKEND });
	r.push_back({ "training pc: inactive", "training_pc", training(true, 0x10), {}, End::Taken, "", {}, true });
	// 0x0f sets the four bits below 0x10, so this row fails if any of those is tested instead.
	r.push_back({ "training pc: not holographed", "training_pc", training(true, 0x0f), {}, End::Consumed,
			trainingNote + branchText(0) + DEVICE_BACKEND });
	// The flag is set, but without a record the answer is false. That is an ordinary result with a
	// note, not a report.
	r.push_back({ "training pc: no record", "training_pc", training(false, 0x10), {}, End::Consumed,
			trainingNote + branchText(0) + DEVICE_BACKEND });
	r.push_back({ "training pc: without AI lists", "training_pc", without(aiPath, training(true, 0x10)), {},
			End::Consumed, "", { "missing ai/ailists.json source" } });
	// if_player_using_device, as that player
	const auto device = [](s32 state) { return with([state](MissionFakes &m) { m.deviceState = state; }); };
	// The call text ends in the player who was current when the device was asked, so the row also
	// checks on whose behalf it happened.
	r.push_back({ "device: the main player", "device_0", device(1), { "currentPlayerGetDeviceState(4)@player0" },
			End::Taken, deviceNote(PLAYER_CHR, 0, 0, 1, 1) });
	r.push_back({ "device: inactive", "device_0", device(1), { "currentPlayerGetDeviceState(4)@player0" },
			End::Taken, "", {}, true });
	// The gate has to switch to player 1 for the question and back afterwards. If it did not
	// switch back, code running later would act for the wrong player.
	r.push_back({ "device: asked as the second player, the first current again after", "device_1", device(1),
			{ "currentPlayerGetDeviceState(4)@player1" }, End::Taken, deviceNote(PLAYER_CHR + 1, 0, 1, 1, 1), {},
			false, [](aigate::World &) { EXPECT_EQ(g_Vars.currentplayernum, 0); } });
	r.push_back({ "device: state -1 gives +5", "device_0", device(-1), { "currentPlayerGetDeviceState(4)@player0" },
			End::Consumed, deviceNote(PLAYER_CHR, 0, 0, 1, 0) });
	// Taken with state 1, but not with -1 or 2: the state must equal 1, and being non-zero is not
	// enough.
	r.push_back({ "device: state 2 is not in use", "device_0", device(2), { "currentPlayerGetDeviceState(4)@player0" },
			End::Consumed, deviceNote(PLAYER_CHR, 0, 0, 1, 0) });
	// Character 11 exists, so this is no refusal. It merely has no player slot, and the device is
	// not asked about.
	r.push_back({ "device: a character that is no player", "device_11", device(1), {}, End::Consumed,
			deviceNote(C11, 6, -1, 0, 0) });
	r.push_back({ "device: an unknown character is refused", "device_77", device(1), {}, End::Consumed, "",
			{ MISSING_77 } });
	// Character 1 still exists, but with its slot emptied no slot leads back to it. The search
	// gives -1, which is reported as outside the table.
	r.push_back({ "device: a player body in no slot is refused", "device_1",
			runsWith(C10, [](aigate::World &, chrdata *) { g_Vars.players[1] = nullptr; }), {}, End::Consumed, "",
			{ "player slot -1 is outside runtime player table" } });
	return r;
}

// Prepares what the mission rows need on top of the common world: default fakes, three named
// stages and the saved kill count.
class ScenarioAiMissionGates : public airows::RowTest {
protected:
	void SetUp() override
	{
		RowTest::SetUp();
		aigate::missionFakes() = aigate::MissionFakes();
		// The names follow the number in hex, such as base:stage_40, and stageNote expects exactly
		// these. Numbers outside the three stay unnamed, which the unresolved stage rows depend
		// on.
		for (s32 num : { STAGE - 1, STAGE, STAGE + 1 }) {
			char id[32];
			snprintf(id, sizeof(id), "base:stage_%x", num);
			ASSERT_NE(assetCatalogRegisterMap(id, num, "/nowhere"), nullptr);
		}
		killcount = g_Vars.killcount;
	}

	void TearDown() override
	{
		// Put back before the base class tears down, so that other tests in the same program don't
		// see the kill counts set by the rows.
		g_Vars.killcount = killcount;
		RowTest::TearDown();
	}

	/* The mission text of the condition notes in the activated state. */
	std::string mission() { return S().mission_graph_path[0] ? S().mission_graph_path : "(inactive)"; }

	s32 killcount = 0;
};

TEST_F(ScenarioAiMissionGates, Rows)
{
	// The row is copied because its setup is replaced by the wrapped one.
	for (Row row : rows(mission())) {
		row.setup = navigated(row.setup);
		runRow(row);
	}
}

TEST_F(ScenarioAiMissionGates, TheNoteIsWrittenOncePerActivation)
{
	// The rows of this test don't go through navigated, so the tables are installed here; without
	// them quadrant_1 and target_quadrant_1 would be refused and write no note.
	g_StageSetup.waypoints = s_Waypoints;
	g_StageSetup.waygroups = s_Waygroups;
	// kill_varek writes its note only with a mission bound.
	snprintf(S().mission_graph_path, SCENARIO_SOURCE_PATH_MAX, "%s", MISSION);
	expectNoteOncePerActivation({
		{ "objective_complete_0", C10, C11, "SCENARIO.GRAPH: AI condition if_objective_complete " },
			{ "difficulty_lt_2", C10, C11, "SCENARIO.GRAPH: AI condition if_difficulty_less_than " },
			{ "timer_gt_100", C10, C11, "SCENARIO.GRAPH: AI condition if_stage_timer_greater_than " },
			{ "players_lt_3", C10, C11, "SCENARIO.GRAPH: AI condition if_num_players_less_than " },
			{ "quadrant_1", C10, C11, "SCENARIO.GRAPH: AI condition if_waypoint_within_quadrant " },
			{ "pouncebits_3", C10, C11, "SCENARIO.GRAPH: AI condition if_pouncebits_eq " },
			{ "training_pc", C10, C11, "SCENARIO.GRAPH: AI condition if_training_pc_holographed " },
			{ "device_0", C10, C11, "SCENARIO.GRAPH: AI condition if_player_using_device " },
			{ "objective_failed_1", C10, C11, "SCENARIO.GRAPH: AI condition if_objective_failed " },
			{ "all_objectives", C10, C11, "SCENARIO.GRAPH: AI condition if_all_objectives_complete " },
			{ "difficulty_gt_1", C10, C11, "SCENARIO.GRAPH: AI condition if_difficulty_greater_than " },
			{ "timer_lt_100", C10, C11, "SCENARIO.GRAPH: AI condition if_stage_timer_less_than " },
			{ "stage_lt_above", C10, C11, "SCENARIO.GRAPH: AI condition if_stage_id_less_than " },
			{ "stage_gt_below", C10, C11, "SCENARIO.GRAPH: AI condition if_stage_id_greater_than " },
			{ "kills_gt_2", C10, C11, "SCENARIO.GRAPH: AI condition if_kill_count_greater_than " },
			{ "knocked_out_0", C10, C11, "SCENARIO.GRAPH: AI condition if_num_knocked_out_chrs " },
			{ "kill_varek", C10, C11, "SCENARIO.GRAPH: AI action kill_varek " },
			{ "target_quadrant_1", C10, C11, "SCENARIO.GRAPH: AI action set_pad_preset_to_target_quadrant " } });
}

TEST_F(ScenarioAiMissionGates, ANodeCountOtherThanOneIsReportedAndTheConditionStillTested)
{
	// Chosen so that the globals tested below hold: objective 0 is complete, 0 < 2 for the
	// difficulty, 0.0 < 100 for the timer and 5 > 2 for the knockouts. A gate that stopped at its
	// node check would then be seen by the branch it misses.
	const airows::Setup setup = navigated(with([](aigate::MissionFakes &m) {
		m.status[0] = 1;
		m.allComplete = 1;
		m.difficulty = 0;
		m.stageTime = 0.0f;
		m.knockouts = 5;
	}));
	// The mission globals' and the quadrants' node checks report and go on: each still takes its branch.
	expectNodeCountReported({
		{ "objective_complete_0", &scenario_source_graph_state::level_ai_if_objective_complete_node_count,
				"missing scenario.ai.condition.if_objective_complete node" },
		{ "all_objectives", &scenario_source_graph_state::level_ai_if_all_objectives_complete_node_count,
				"missing scenario.ai.condition.if_all_objectives_complete node" },
		{ "difficulty_lt_2", &scenario_source_graph_state::level_ai_if_difficulty_less_than_node_count,
				"missing scenario.ai.condition.if_difficulty_less_than node" },
		{ "timer_lt_100", &scenario_source_graph_state::level_ai_if_stage_timer_less_than_node_count,
				"missing scenario.ai.condition.if_stage_timer_less_than node" },
		{ "knocked_out_0", &scenario_source_graph_state::level_ai_if_num_knocked_out_chrs_node_count,
				"missing scenario.ai.condition.if_num_knocked_out_chrs node" },
		{ "quadrant_1", &scenario_source_graph_state::level_ai_if_waypoint_within_quadrant_node_count,
				"missing scenario.ai.condition.if_waypoint_within_quadrant node" },
	},
			0, setup, [] { return [] {}; }, 2);
	// The inline checks report and consume: the action does nothing, the conditions take the false branch.
	expectNodeCountReported({
		{ "kill_varek", &scenario_source_graph_state::level_ai_kill_varek_node_count,
				"missing scenario.ai.action.kill_varek node" },
		{ "training_pc", &scenario_source_graph_state::level_ai_if_training_pc_holographed_node_count,
				"missing scenario.ai.condition.if_training_pc_holographed node" },
		{ "device_0", &scenario_source_graph_state::level_ai_if_player_using_device_node_count,
				"missing scenario.ai.condition.if_player_using_device node" },
	},
			2, withMission(runs(C10)), [this] {
				// The check is made per case and looks for side effects: no faked routine was
				// called and the main player is still alive.
				return [this] {
					EXPECT_TRUE(aigate::fakes().calls.empty()) << "nothing asked";
					EXPECT_EQ(world.players[0]->isdead, 0);
				};
			});
}

TEST_F(ScenarioAiMissionGates, TheSameAsLegacyRowsMakeTheSameCallsAndOffsetsAndFields)
{
	using aigate::MissionFakes;
	// The setups put the globals below, at and above the operands, so that both paths are compared
	// on either branch.
	const airows::Setup setups[] = { with([](MissionFakes &m) {
		m.status = { { 0, 1 }, { 1, 2 } };
		m.allComplete = 1;
		m.knockouts = 3;
		m.training = true;
		m.trainingFlags = 0x10;
	}),
		with([](MissionFakes &m) {
			// Difficulty 3 needs bit 3, and bits[0] = 1 has only bit 0. The stage time is exactly
			// the 100 of two lists, and the stage number equals the operand of stage_lt_above.
			m.difficulty = 3;
			m.stageTime = 100.0f;
			m.stageNum = STAGE + 1;
			m.bits[0] = 1;
			m.deviceState = -1;
		}),
		with([](MissionFakes &m) {
			// 350 seconds is past both 100 and 300, and the stage number now equals the operand of
			// stage_gt_below.
			m.stageTime = 350.0f;
			m.stageNum = STAGE - 1;
			m.knockouts = 1;
		}),
		targeting(C11), targeting(C11, -1), pounce(3), pounce(5), withMission(runs(C10)) };
	for (const airows::Setup &setup : setups) {
		// stage_lt_unnamed is absent because the two paths are meant to differ there, as the rows
		// above show.
		for (const char *list : { "objective_complete_0", "objective_complete_3", "objective_failed_1",
				 "all_objectives", "difficulty_lt_2", "difficulty_gt_1", "timer_lt_100", "timer_gt_100",
				 "timer_gt_300", "stage_lt_above", "stage_gt_below",
				 "players_lt_3", "kills_gt_2", "knocked_out_0", "knocked_out_1", "knocked_out_2", "kill_varek",
				 "pouncebits_3", "training_pc", "device_0", "device_1", "device_11" }) {
			expectSameAsLegacy(list, navigated(setup));
		}
	}
	// The quadrant routines are asked alike where the running character has a prop and a target.
	for (const airows::Setup &setup : { targeting(C11), targeting(C11, -1), targeting(C11, 5) }) {
		for (const char *list : { "quadrant_1", "quadrant_16", "quadrant_32", "target_quadrant_1" }) {
			expectSameAsLegacy(list, navigated(setup));
		}
	}
}

} // namespace
