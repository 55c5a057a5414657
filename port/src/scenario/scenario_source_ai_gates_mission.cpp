/*
 * AI graph gates of the mission's globals, the quadrant presets and a few
 * states: the objective tests, difficulty, stage time, stage numbers,
 * players, kills and knock-outs, killing the main player; choosing a
 * waypoint in a quadrant around a character or its target; a character's
 * pounce state, the training computer and a player's device.
 *
 * Every gate follows the handled contract: 0 lets the handler run its legacy
 * path; nonzero means the gate has taken the branch or consumed the command.
 * The predicates are the legacy paths'; what differs is that the stage
 * numbers must name catalog stages, the quadrant routines need the
 * navigation tables and their chosen pad must be a pad of the source, a
 * player's device is asked as that player, and the quadrant, pounce and
 * training tests ask for the character's prop, the target and the record
 * the legacy path takes for granted.
 *
 * Index: [SECTION] helpers, mission globals, quadrant presets, states and devices.
 */
#include "scenario_source_ai.h"

#include "game/chr.h"
#include "game/chrai.h"
#include "game/objectives.h"
#include "game/player.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"

extern "C" {
/* The stage loop, the statistics, the training data and the guns lie above the characters; a program without them
 * reads difficulty 0, a stage time of 0, no knock-outs, no training record and no device. */
s32 lvGetDifficulty(void) __attribute__((weak));
f32 lvGetStageTimeInSeconds(void) __attribute__((weak));
// When this one is not linked, the stage tests fall back to g_Vars.stagenum rather than to 0. A
// weak function that is not linked has a null address, so the name must be tested before each
// call.
s32 mainGetStageNum(void) __attribute__((weak));
u8 mpstatsGetTotalKnockoutCount(void) __attribute__((weak));
struct trainingdata *dtGetData(void) __attribute__((weak));
s32 currentPlayerGetDeviceState(s32 weaponnum) __attribute__((weak));
// Without a count every objective index is out of range, so the single objective tests take the
// false branch whatever the other objective functions would answer.
s32 objectiveGetCount(void) __attribute__((weak));
s32 objectiveCheck(s32 index) __attribute__((weak));
s32 objectiveGetDifficultyBits(s32 index) __attribute__((weak));
s32 objectiveIsAllComplete(void) __attribute__((weak));
}

namespace {

// [SECTION] helpers

constexpr s32 OBJECTIVE_LEN = 4;
// The lengths cover the whole command: two bytes for the command itself, then its operands. Here
// that is 2 + 1 for the label; with an objective index or a quadrant in front of the label it is
// 4. A wrong length would make the list go on in the middle of a command whenever the branch is
// not taken.
constexpr s32 ALL_OBJECTIVES_LEN = 3;
constexpr s32 COMPARE_LEN = 4;
constexpr s32 STAGE_TIMER_LEN = 5;
constexpr s32 KNOCKED_OUT_LEN = 5;
// No operands and no label, so there is nothing to branch to; the command is only consumed.
constexpr s32 KILL_VAREK_LEN = 2;
constexpr s32 QUADRANT_LEN = 4;
constexpr s32 POUNCEBITS_LEN = 4;
constexpr s32 TRAINING_PC_LEN = 3;
constexpr s32 DEVICE_LEN = 5;
// The two quadrant values for which the waypoint test looks for a target before asking the
// routine; other values need only the character and its prop.
constexpr s32 QUADRANT_AROUND_TARGET_A = 16;
constexpr s32 QUADRANT_AROUND_TARGET_B = 32;
// A mask for the first byte of the training record, which is read as raw bytes.
constexpr u8 TRAINING_HOLOGRAPHEDPC = 0x10;

// The backend names are macros and not constants because they are joined to the format strings as
// adjacent literals at compile time.
#define MISSION_BACKEND "graph.ai.condition.mission_global+ai/ailists.json+mission.graph.json"
#define QUADRANT_BACKEND "graph.ai.action.quadrant_preset+ai/ailists.json+pads.json+navigation.generate"
#define DEVICE_BACKEND "graph.ai.condition.state_device+ai/ailists.json"

// Hands out a mutable reference to the one shared state: the gates read node counts and source
// paths from it and pass the addresses of its logged flags on to the notes.
scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

// Both the difficulty comparisons and the objective bit test read the difficulty through here, so
// they share the same fallback.
s32 s_difficulty()
{
	return lvGetDifficulty ? lvGetDifficulty() : 0;
}

/* The mission path of the notes, "(inactive)" without a mission graph. */
const char *s_missionPath()
{
	return s_aiGraphSourcePresent(S().mission_graph_path) ? S().mission_graph_path : "(inactive)";
}

/* The objective test of both objective conditions; objectiveCheck runs only for an index below the count. */
bool s_objectiveHolds(s32 index, s32 want)
{
	const s32 count = objectiveGetCount ? objectiveGetCount() : 0;
	// The order matters: the range is tested before objectiveCheck is called, and a negative index
	// is turned away as well as one that is too large.
	if (index < 0 || index >= count || !objectiveCheck || objectiveCheck(index) != want) {
		return false;
	}
	// The unsigned cast and the modulo keep the shift between 0 and 31, since shifting a 32-bit
	// value by 32 or more is undefined. Even a difficulty of -1 would give bit 31.
	const u32 bit = (u32)s_difficulty() % 32;
	// An objective counts only if its bit for the current difficulty is set. With bits 0b0110,
	// difficulty 2 shifts down to 1 and holds, while difficulty 0 finds a 0 and does not.
	return objectiveGetDifficultyBits && (((u32)objectiveGetDifficultyBits(index) >> bit) & 1) != 0;
}

// Completed and failed tests differ only in the status they want. Both can be false for one
// objective: while it has neither status, or when it does not belong to the current difficulty.
s32 s_objective(const char *kind, s32 node_count, s32 *logged, s32 index, s32 label, s32 want)
{
	// Nothing may be applied before this check. Answering 0 lets the handler process the command
	// itself, so a branch applied earlier would move the list twice; past this point the gate must
	// apply one branch and answer nonzero.
	if (!s_aiGraphRequireMissionGlobalConditionNode(kind, node_count)) {
		return 0;
	}
	const s32 taken = s_objectiveHolds(index, want) ? 1 : 0;
	s_aiGraphApplyBranch(taken, label, OBJECTIVE_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s objective=%d label=%d branch=%d source=%s mission=%s "
			"backend=" MISSION_BACKEND,
			kind, index, label, taken, S().ai_lists_path, s_missionPath());
	return 1;
}

/* A comparison of a whole number of the world with the operand: less, or operand < current. */
s32 s_compare(const char *kind, s32 node_count, s32 *logged, const char *key, s32 operand, s32 current, s32 label,
		bool less)
{
	if (!s_aiGraphRequireMissionGlobalConditionNode(kind, node_count)) {
		return 0;
	}
	// Both directions are strict, so equality takes the false branch either way. With operand 2, a
	// current value of 1 satisfies less, 3 satisfies greater, and 2 satisfies neither.
	const s32 taken = (less ? current < operand : operand < current) ? 1 : 0;
	s_aiGraphApplyBranch(taken, label, COMPARE_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s %s=%d current=%d label=%d branch=%d source=%s backend=" MISSION_BACKEND,
			kind, key, operand, current, label, taken, S().ai_lists_path);
	return 1;
}

// The same strict comparison as for whole numbers, but on seconds as floats and with a command one
// byte longer. With a stage time of 0, the less test holds for any positive operand.
s32 s_stageTimer(const char *kind, s32 node_count, s32 *logged, f32 seconds, s32 label, bool less)
{
	if (!s_aiGraphRequireMissionGlobalConditionNode(kind, node_count)) {
		return 0;
	}
	const f32 current = lvGetStageTimeInSeconds ? lvGetStageTimeInSeconds() : 0.0f;
	const s32 taken = (less ? seconds > current : seconds < current) ? 1 : 0;
	s_aiGraphApplyBranch(taken, label, STAGE_TIMER_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s seconds=%.3f current=%.3f label=%d branch=%d source=%s "
			"backend=" MISSION_BACKEND,
			kind, (double)seconds, (double)current, label, taken, S().ai_lists_path);
	return 1;
}

/* Both stage numbers must name catalog stages; a refusal takes the false branch without a note. */
s32 s_stageId(const char *kind, s32 node_count, s32 *logged, s32 stagenum, s32 label, bool less)
{
	if (!s_aiGraphRequireMissionGlobalConditionNode(kind, node_count)) {
		return 0;
	}
	const s32 current = mainGetStageNum ? mainGetStageNum() : g_Vars.stagenum;
	// The operand is resolved first, and the current stage only if that succeeded, so a bad
	// operand ends the test without a lookup of the current stage.
	const char *target_id = s_aiGraphResolveStageCatalogId(kind, stagenum, "target");
	const char *current_id = target_id ? s_aiGraphResolveStageCatalogId(kind, current, "current") : nullptr;
	// The note below prints both ids as strings, so neither may be null beyond this point.
	if (!target_id || !current_id) {
		s_aiGraphApplyBranch(0, label, COMPARE_LEN);
		return 1;
	}
	// The ids only prove that the stages exist; the order is decided by the stage numbers
	// themselves, and equal numbers take the false branch.
	const s32 taken = (less ? current < stagenum : stagenum < current) ? 1 : 0;
	s_aiGraphApplyBranch(taken, label, COMPARE_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s stage_id=%s current_stage_id=%s label=%d branch=%d source=%s "
			"backend=" MISSION_BACKEND,
			kind, target_id, current_id, label, taken, S().ai_lists_path);
	return 1;
}

/* The inline node check of a family without a check function: 0 inactive, 1 ready, -1 reported (consume). */
s32 s_inlineNode(const char *kind, s32 node_count, const char *node_reason, bool needs_mission)
{
	const scenario_source_graph_state &s = S();
	// Tested first so that a level without an active graph falls through to the legacy path
	// without reporting a failure.
	if (!s.level_graph_active) {
		return 0;
	}
	const char *reason = nullptr;
	// Exactly one node is accepted: none and several are refused with the same reason. Only the
	// first reason that applies is reported, so a wrong node count hides a missing source.
	if (node_count != 1) {
		reason = node_reason;
	} else if (!s_aiGraphSourcePresent(s.ai_lists_path)) {
		reason = "missing ai/ailists.json source";
	} else if (needs_mission && !s_aiGraphSourcePresent(s.mission_graph_path)) {
		reason = "missing mission.graph.json source";
	}
	if (reason) {
		s_aiGraphRuntimeFailure(kind, reason);
		// The caller still has to consume the command or take its false branch, because this
		// helper does not know the command's length. Answering 0 there would run the legacy path
		// after a reported failure.
		return -1;
	}
	return 1;
}

/* The quadrant gates after the routine (pick) ran or was skipped: the navigation tables, then the chosen pad. */
template <typename Pick>
s32 s_quadrant(const char *kind, const char *node_name, const char *verb, s32 node_count, s32 *logged,
		s32 quadrant, s32 label, Pick pick)
{
	// node_name carries the "condition." or "action." prefix for the node check, while kind is the
	// bare name used by the table and pad checks and in the note.
	if (!s_aiGraphRequireQuadrantPresetNode(node_name, node_count)) {
		return 0;
	}
	s32 pad_rows = 0, waypoint_rows = 0, waygroup_rows = 0;
	// The tables are checked before pick runs because the routine behind it changes the
	// character's pad preset; a failure here leaves the character untouched.
	if (!s_aiGraphRequireRuntimeNavigationTables(kind, &pad_rows, &waypoint_rows, &waygroup_rows)) {
		s_aiGraphApplyBranch(0, label, QUADRANT_LEN);
		return 1;
	}
	// pick writes the pad only when it answers true, so -1 marks that nothing was chosen.
	s32 pad = -1;
	const s32 taken = pick(&pad) ? 1 : 0;
	// Only a chosen pad is checked. Passing the -1 of an unsuccessful search would ask for a pad
	// that does not exist, when finding nothing is an ordinary false branch.
	if (taken) {
		s32 rows = 0;
		if (!s_aiGraphRequireRuntimePad(kind, pad, &rows)) {
			// The routine's pad preset stays as it set it.
			s_aiGraphApplyBranch(0, label, QUADRANT_LEN);
			return 1;
		}
	}
	s_aiGraphApplyBranch(taken, label, QUADRANT_LEN);
	const scenario_source_graph_state &s = S();
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI %s %s quadrant=%d label=%d pad=%d found=%d result=%d pad_rows=%d waypoint_rows=%d "
			"waygroup_rows=%d source=%s pads=%s waypoints=%s waygroups=%s backend=" QUADRANT_BACKEND,
			verb, kind, quadrant, label, taken ? pad : -1, taken, taken, pad_rows, waypoint_rows, waygroup_rows,
			s.ai_lists_path, s.pads_path, s.waypoints_path, s.waygroups_path);
	return 1;
}

} // namespace

extern "C" {

// [SECTION] mission globals

s32 scenarioSourceAiGraphExecuteIfObjectiveComplete(s32 objective_index, s32 label)
{
	scenario_source_graph_state &s = S();
	return s_objective("if_objective_complete", s.level_ai_if_objective_complete_node_count,
			&s.ai_condition_if_objective_complete_logged, objective_index, label, OBJECTIVE_COMPLETE);
}

s32 scenarioSourceAiGraphExecuteIfObjectiveFailed(s32 objective_index, s32 label)
{
	scenario_source_graph_state &s = S();
	return s_objective("if_objective_failed", s.level_ai_if_objective_failed_node_count,
			&s.ai_condition_if_objective_failed_logged, objective_index, label, OBJECTIVE_FAILED);
}

s32 scenarioSourceAiGraphExecuteIfAllObjectivesComplete(s32 label)
{
	const char *kind = "if_all_objectives_complete";
	scenario_source_graph_state &s = S();
	if (!s_aiGraphRequireMissionGlobalConditionNode(kind, s.level_ai_if_all_objectives_complete_node_count)) {
		return 0;
	}
	// Unlike the single tests, no index or difficulty bit is examined here; the answer is taken
	// whole from objectiveIsAllComplete, and counts as false if that function is not linked.
	const s32 taken = objectiveIsAllComplete && objectiveIsAllComplete() ? 1 : 0;
	s_aiGraphApplyBranch(taken, label, ALL_OBJECTIVES_LEN);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_all_objectives_complete_logged,
			"SCENARIO.GRAPH: AI condition if_all_objectives_complete label=%d branch=%d source=%s mission=%s "
			"backend=" MISSION_BACKEND,
			label, taken, s.ai_lists_path, s_missionPath());
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfDifficultyLessThan(s32 difficulty, s32 label)
{
	scenario_source_graph_state &s = S();
	const s32 node_count = s.level_ai_if_difficulty_less_than_node_count;
	// s_compare makes its own node check, but its arguments are evaluated before it starts.
	// Leaving here keeps an inactive graph from asking for the difficulty at all.
	if (!s.level_graph_active) {
		return 0;
	}
	// The last argument picks the direction: the branch is taken when the current difficulty is
	// below the operand, so operand 1 is met by difficulty 0 and not by 1.
	return s_compare("if_difficulty_less_than", node_count, &s.ai_condition_if_difficulty_less_than_logged,
			"difficulty", difficulty, s_difficulty(), label, true);
}

s32 scenarioSourceAiGraphExecuteIfDifficultyGreaterThan(s32 difficulty, s32 label)
{
	scenario_source_graph_state &s = S();
	const s32 node_count = s.level_ai_if_difficulty_greater_than_node_count;
	if (!s.level_graph_active) {
		return 0;
	}
	return s_compare("if_difficulty_greater_than", node_count, &s.ai_condition_if_difficulty_greater_than_logged,
			"difficulty", difficulty, s_difficulty(), label, false);
}

s32 scenarioSourceAiGraphExecuteIfStageTimerLessThan(f32 seconds, s32 label)
{
	scenario_source_graph_state &s = S();
	return s_stageTimer("if_stage_timer_less_than", s.level_ai_if_stage_timer_less_than_node_count,
			&s.ai_condition_if_stage_timer_less_than_logged, seconds, label, true);
}

s32 scenarioSourceAiGraphExecuteIfStageTimerGreaterThan(f32 seconds, s32 label)
{
	scenario_source_graph_state &s = S();
	return s_stageTimer("if_stage_timer_greater_than", s.level_ai_if_stage_timer_greater_than_node_count,
			&s.ai_condition_if_stage_timer_greater_than_logged, seconds, label, false);
}

s32 scenarioSourceAiGraphExecuteIfStageIdLessThan(s32 stagenum, s32 label)
{
	scenario_source_graph_state &s = S();
	return s_stageId("if_stage_id_less_than", s.level_ai_if_stage_id_less_than_node_count,
			&s.ai_condition_if_stage_id_less_than_logged, stagenum, label, true);
}

s32 scenarioSourceAiGraphExecuteIfStageIdGreaterThan(s32 stagenum, s32 label)
{
	scenario_source_graph_state &s = S();
	return s_stageId("if_stage_id_greater_than", s.level_ai_if_stage_id_greater_than_node_count,
			&s.ai_condition_if_stage_id_greater_than_logged, stagenum, label, false);
}

s32 scenarioSourceAiGraphExecuteIfNumPlayersLessThan(s32 player_count, s32 label)
{
	scenario_source_graph_state &s = S();
	// Leaves before the player slots are walked, as the count would otherwise be made for an
	// inactive graph too.
	if (!s.level_graph_active) {
		return 0;
	}
	s32 current = 0;
	// Counts the slots that hold a player wherever they are, so a gap between occupied slots does
	// not end the count: slots 0 and 2 filled give 2.
	for (player *p : g_Vars.players) {
		current += p ? 1 : 0;
	}
	return s_compare("if_num_players_less_than", s.level_ai_if_num_players_less_than_node_count,
			&s.ai_condition_if_num_players_less_than_logged, "player_count", player_count, current, label, true);
}

s32 scenarioSourceAiGraphExecuteIfKillCountGreaterThan(s32 kill_count, s32 label)
{
	scenario_source_graph_state &s = S();
	if (!s.level_graph_active) {
		return 0;
	}
	// Strictly greater: with operand 5 the branch is first taken at a kill count of 6.
	return s_compare("if_kill_count_greater_than", s.level_ai_if_kill_count_greater_than_node_count,
			&s.ai_condition_if_kill_count_greater_than_logged, "kill_count", kill_count, g_Vars.killcount, label,
			false);
}

s32 scenarioSourceAiGraphExecuteIfNumKnockedOutChrs(s32 count, s32 comparison_mode, s32 label)
{
	const char *kind = "if_num_knocked_out_chrs";
	scenario_source_graph_state &s = S();
	if (!s_aiGraphRequireMissionGlobalConditionNode(kind, s.level_ai_if_num_knocked_out_chrs_node_count)) {
		return 0;
	}
	// The count arrives as a byte, so the value compared lies between 0 and 255.
	const s32 k = mpstatsGetTotalKnockoutCount ? (u8)mpstatsGetTotalKnockoutCount() : 0;
	// Mode 0 asks for more than count, mode 1 for fewer; any other mode is false. With count 3,
	// mode 0 needs at least 4 knock-outs, mode 1 at most 2, and exactly 3 satisfies neither.
	const s32 taken = (comparison_mode == 0 && k > count) || (comparison_mode == 1 && k < count) ? 1 : 0;
	s_aiGraphApplyBranch(taken, label, KNOCKED_OUT_LEN);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_num_knocked_out_chrs_logged,
			"SCENARIO.GRAPH: AI condition if_num_knocked_out_chrs count=%d mode=%d current=%d label=%d branch=%d "
			"source=%s backend=" MISSION_BACKEND,
			count, comparison_mode, k, label, taken, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteKillVarek(void)
{
	const char *kind = "kill_varek";
	scenario_source_graph_state &s = S();
	// The last argument also demands the mission graph source, which is why the note at the end
	// can print mission_graph_path directly instead of going through s_missionPath.
	const s32 node = s_inlineNode(kind, s.level_ai_kill_varek_node_count,
			"missing scenario.ai.action.kill_varek node", true);
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		s_aiGraphConsume(KILL_VAREK_LEN);
		return 1;
	}
	// The result of this check is not used; the null test after it decides, and consumes the
	// command without killing anyone.
	s_aiGraphRequireRuntimePlayerPointer(kind, g_Vars.varek, "Varek");
	if (!g_Vars.varek) {
		s_aiGraphConsume(KILL_VAREK_LEN);
		return 1;
	}
	// Setting the flag is all the gate does to the player; anything else that belongs to dying is
	// left to the code that reads isdead.
	g_Vars.varek->isdead = 1;
	s_aiGraphConsume(KILL_VAREK_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_kill_varek_logged,
			"SCENARIO.GRAPH: AI action kill_varek player_checked=1 applied=1 source=%s mission=%s "
			"backend=graph.ai.action.mission_global+ai/ailists.json+mission.graph.json",
			s.ai_lists_path, s.mission_graph_path);
	return 1;
}

// [SECTION] quadrant presets

s32 scenarioSourceAiGraphExecuteIfWaypointWithinQuadrant(chrdata *chr, s32 quadrant, s32 label)
{
	scenario_source_graph_state &s = S();
	// Although it is a condition, this gate can change the character: the pad is read back from
	// padpreset1, which the routine sets. That preset stays even if the pad check then turns the
	// branch false.
	return s_quadrant("if_waypoint_within_quadrant", "condition.if_waypoint_within_quadrant", "condition",
			s.level_ai_if_waypoint_within_quadrant_node_count, &s.ai_condition_if_waypoint_within_quadrant_logged,
			quadrant, label, [&](s32 *pad) {
				// Around the target (16, 32) the routine needs one; without it the routine is not asked.
				if (!chr || !chr->prop
						|| ((quadrant == QUADRANT_AROUND_TARGET_A || quadrant == QUADRANT_AROUND_TARGET_B)
								&& !chrGetTargetProp(chr))) {
					return false;
				}
				// The routine's answer says whether a waypoint was found; padpreset1 is read only
				// after a success, as it could otherwise hold a pad from an earlier command.
				if (!func0f04a4ec(chr, (u8)quadrant)) {
					return false;
				}
				*pad = chr->padpreset1;
				return true;
			});
}

s32 scenarioSourceAiGraphExecuteSetPadPresetToTargetQuadrant(chrdata *chr, s32 quadrant, s32 label)
{
	scenario_source_graph_state &s = S();
	return s_quadrant("set_pad_preset_to_target_quadrant", "action.set_pad_preset_to_target_quadrant", "action",
			s.level_ai_set_pad_preset_to_target_quadrant_node_count,
			&s.ai_action_set_pad_preset_to_target_quadrant_logged, quadrant, label, [&](s32 *pad) {
				// Here the target is required for every quadrant value, not just for two of them,
				// because the quadrant is laid around the target each time.
				if (!chr || !chr->prop || !chrGetTargetProp(chr)) {
					return false;
				}
				if (!chrSetPadPresetToWaypointWithinTargetQuadrant(chr, (u8)quadrant)) {
					return false;
				}
				*pad = chr->padpreset1;
				return true;
			});
}

// [SECTION] states and devices

s32 scenarioSourceAiGraphExecuteIfPouncebitsEq(chrdata *chr, s32 pouncebits, s32 label)
{
	const char *kind = "if_pouncebits_eq";
	scenario_source_graph_state &s = S();
	s32 rows = 0, source_chr = -1;
	// Also fills rows and source_chr, which are used only in the note.
	if (!s_aiGraphRequireCharacterConditionActor(kind, s.level_ai_if_pouncebits_eq_node_count, chr, &rows,
				&source_chr)) {
		return 0;
	}
	const bool live = chr && chr->prop;
	const s32 current = live ? (s32)chr->pouncebits : -1;
	// live has to be tested as well as the value: without it an operand of -1 would match the -1
	// that stands for a character without a prop. The whole value is compared, not single bits, so
	// 3 does not match 1.
	const s32 taken = live && current == pouncebits ? 1 : 0;
	s_aiGraphApplyBranch(taken, label, POUNCEBITS_LEN);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_pouncebits_eq_logged,
			"SCENARIO.GRAPH: AI condition if_pouncebits_eq chr_rows=%d source_chr=%d value=%d current=%d label=%d "
			"branch=%d source=%s backend=" DEVICE_BACKEND,
			rows, live ? source_chr : -1, pouncebits, current, label, taken, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfTrainingPcHolographed(s32 label)
{
	const char *kind = "if_training_pc_holographed";
	scenario_source_graph_state &s = S();
	// Passes false because this test does not depend on the mission graph; the node and the AI
	// list source are enough.
	const s32 node = s_inlineNode(kind, s.level_ai_if_training_pc_holographed_node_count,
			"missing scenario.ai.condition.if_training_pc_holographed node", false);
	if (node == 0) {
		return 0;
	}
	s32 taken = 0;
	if (node > 0) {
		// Without a training record the computer was never holographed.
		const u8 *record = dtGetData ? (const u8 *)dtGetData() : nullptr;
		// A single bit of the first byte decides: 0x13 has it set and takes the branch, 0x0f does
		// not. Other bits in the byte have no effect.
		taken = record && (record[0] & TRAINING_HOLOGRAPHEDPC) ? 1 : 0;
	}
	s_aiGraphApplyBranch(taken, label, TRAINING_PC_LEN);
	// A failed node has already been reported by s_inlineNode, so the note is kept for tests that
	// really read the record.
	if (node > 0) {
		QV_AI_NOTE_ONCE(&s.ai_condition_if_training_pc_holographed_logged,
				"SCENARIO.GRAPH: AI condition if_training_pc_holographed label=%d branch=%d source=%s "
				"backend=" DEVICE_BACKEND,
				label, taken, s.ai_lists_path);
	}
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfPlayerUsingDevice(chrdata *basechr, s32 chrnum, s32 devicenum, s32 label)
{
	const char *kind = "if_player_using_device";
	scenario_source_graph_state &s = S();
	// The flag is kept as a pointer because it is used twice: its state is passed to the character
	// lookup, and the note at the end takes its address.
	s32 *logged = &s.ai_condition_if_player_using_device_logged;
	const s32 node = s_inlineNode(kind, s.level_ai_if_player_using_device_node_count,
			"missing scenario.ai.condition.if_player_using_device node", false);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	// A failed node skips the lookup altogether through the short circuit; an unresolved character
	// takes the same false branch.
	if (node < 0 || !aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		s_aiGraphApplyBranch(0, label, DEVICE_LEN);
		return 1;
	}
	// These values remain in the note when the character is not a player: no player number,
	// nothing checked, and the false branch.
	s32 playernum = -1, checked = 0;
	bool using_device = false;
	if (aigraph::isPlayerProp(chr)) {
		playernum = playermgrGetPlayerNumByProp(chr->prop);
		player *p = nullptr;
		// p stays null if the slot holds no player, and it is p that is tested. This must come
		// before the switch of player below, so that the early return has nothing to restore.
		s_aiGraphRequireRuntimePlayerSlot(kind, playernum, &p);
		if (!p) {
			s_aiGraphApplyBranch(0, label, DEVICE_LEN);
			return 1;
		}
		checked = 1;
		// The device query has no player argument and answers for the current player, so the
		// character's player is made current for the call. The previous number must be restored on
		// every path, or the code after this gate would run as the wrong player.
		const s32 prev = g_Vars.currentplayernum;
		setCurrentPlayerNum(playernum);
		// Only a state of exactly 1 counts as using the device; any other value, or a query that
		// is not linked, gives false.
		using_device = currentPlayerGetDeviceState && currentPlayerGetDeviceState(devicenum) == 1;
		setCurrentPlayerNum(prev);
	}
	const s32 taken = using_device ? 1 : 0;
	s_aiGraphApplyBranch(taken, label, DEVICE_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition if_player_using_device chr=%d chr_rows=%d target_chr=%d player=%d "
			"player_checked=%d device=%d label=%d branch=%d source=%s backend=" DEVICE_BACKEND,
			chrnum, rows, chr ? chr->chrnum : -1, playernum, checked, devicenum, label, taken, s.ai_lists_path);
	return 1;
}

} // extern "C"
