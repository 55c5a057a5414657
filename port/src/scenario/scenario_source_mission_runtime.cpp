/*
 * The objective graph runtime: while a mission graph is active the
 * objectives code keeps running the stage's native objectives and routes
 * each step through here, so the graph's rows follow what the native
 * objectives do and every disagreement is reported.
 *
 * Order of a stage: the activation fills the rows; each inserted objective
 * binds its criterion commands to the rows (the insert walk); object
 * states, criterion statuses, the stage flag word and phases are reported
 * as they change; evaluations and checks are confirmed against the rows.
 *
 * While the runtime is inactive every entry point answers at once (1, the
 * getters -1 or 0) and logs nothing. Notes are written once per
 * activation (the log-once flags of the state); failures on every call.
 * Under mission strictness ("Debug.AssetSourceOnlyType" 11) a failure ends
 * the program.
 *
 * Index:
 *   [SECTION] failure report
 *   [SECTION] insert binding
 *   [SECTION] getters
 *   [SECTION] evaluation and checks
 *   [SECTION] states, flags and phases
 */
#include <stdio.h>
#include <string.h>

#include "scenario_source_mission.h"
#include "asset_source_debug.h"
#include "framesvc.h"
#include "game/chrmgr.h"
#include "game/objectivesvc.h"
#include "game/setup.h"
#include "lib/libsvc.h"
#include "scenario_source_setup.h"
#include "system.h"

// Programs without the stage setup have no indexed stream: the walk is then bounded by its command count only.
#pragma weak setupStreamOffsets

namespace {

// Counts commands, not bytes. The end command must be met within these 128 steps, so at most 127
// commands, the begin command included, can come before it.
constexpr s32 kInsertWalkMax = 128;
constexpr u8 kTypeBegin = 23;
constexpr u8 kTypeEnd = 24;

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

// Gate of the objective entry points. Phases do not use it: they test mission_graph_active
// instead.
bool s_runtimeActive()
{
	return S().mission_objective_runtime_active != 0;
}

// Gives messages a printable mission name: an empty mission id shows as "?".
const char *s_missionName()
{
	return S().mission_id[0] ? S().mission_id : "?";
}

/* The objective row of index, or null. */
scenario_source_objective_node *s_objectiveRow(s32 index)
{
	// The index comes from the running game, so it is checked against the row count and the table
	// pointer before any row is touched. Callers treat null as "the graph has no such objective".
	if (index < 0 || index >= S().mission_objective_nodes || !S().mission_objectives) {
		return nullptr;
	}
	return &S().mission_objectives[index];
}

/* Criterion criterion_index of objective index, or null. */
scenario_source_objective_criteria *s_criterionRow(s32 index, s32 criterion_index)
{
	const scenario_source_objective_node *o = s_objectiveRow(index);
	if (!o || criterion_index < 0 || criterion_index >= o->criteria_count || !S().mission_objective_criteria) {
		return nullptr;
	}
	// The sum is taken in 64 bits so that a large criteria_start cannot wrap. A start of
	// 2147483647 plus index 1 stays 2147483648 and fails the upper test.
	const s64 row = (s64)o->criteria_start + criterion_index;
	if (row < 0 || row >= S().mission_objective_criteria_nodes) {
		return nullptr;
	}
	return &S().mission_objective_criteria[row];
}

// The command type is the top byte of the command's first word, read as a native 32-bit value:
// 0x17000005 gives 0x17, which is 23, the begin type. memcpy keeps the read valid for any
// alignment of cmd. The caller must make sure that four bytes can be read.
u8 s_commandType(const u8 *cmd)
{
	u32 word;
	memcpy(&word, cmd, sizeof(word));
	return (u8)(word >> 24);
}

/* Where the current setup stream's end command starts, or null when the stream is not indexed. */
const u8 *s_currentStreamEnd(const void *within)
{
	// A weak function that was not linked has a null address, so it has to be tested before the
	// call below.
	if (!setupStreamOffsets || !g_StageSetup.props) {
		return nullptr;
	}
	s32 n = 0;
	const u32 *offsets = setupStreamOffsets(&n);
	if (!offsets || n <= 0) {
		return nullptr;
	}
	const u8 *first = (const u8 *)g_StageSetup.props;
	// The offsets count elements of props, not bytes, so the addition is done on the props pointer
	// before the cast to bytes.
	const u8 *last = (const u8 *)(g_StageSetup.props + offsets[n - 1]);
	// The result is the first byte after the last indexed command, found by adding that command's
	// byte length to its start.
	const u8 *end = last + s_setupCommandLengthBytesForType(s_commandType(last));
	// An objective that lies outside the indexed range gets null too, because this end would say
	// nothing about the memory it sits in.
	return within >= (const void *)first && within < (const void *)end ? end : nullptr;
}

} // namespace

// [SECTION] failure report

s32 s_missionObjectiveGraphRuntimeFailure(const char *action, s32 index, const char *reason)
{
	// Null and empty text are both replaced, so callers may pass through whatever they were given.
	reason = reason && reason[0] ? reason : "graph mismatch";
	action = action && action[0] ? action : "validate";
	if (assetSourceDebugIsEnabledFor(ASSET_MISSION)) {
		sysFatalError("ASSET.SOURCE_ONLY: mission graph '%s' cannot %s runtime objective index %d from public source "
					  "(%s); refusing legacy-only objective behavior.",
				s_missionName(), action, index, reason);
	}
	sysLogPrintf(LOG_WARNING, "MISSION.GRAPH: cannot %s runtime objective index %d for '%s' (%s)", action, index,
			s_missionName(), reason);
	// The result is 0 on this path so that callers can return this call directly as their own
	// failure result.
	return 0;
}

// [SECTION] insert binding

s32 s_missionObjectiveGraphInsert(const objective *o, const u8 *stream_end)
{
	// Walks the native command stream from the objective's begin command and pairs the nth
	// criterion command with the nth row of the objective. For begin, two criteria and end, the
	// walk finishes with seen at 2 and ended true, and the row must then hold exactly two
	// criteria.
	static const char kAction[] = "insert";
	if (!s_runtimeActive()) {
		return 1;
	}
	if (!o) {
		return s_missionObjectiveGraphRuntimeFailure(kAction, -1, "missing objective pointer");
	}
	const s32 n = o->index;
	scenario_source_objective_node *row = s_objectiveRow(n);
	if (!row) {
		return s_missionObjectiveGraphRuntimeFailure(kAction, n, "missing objective source node");
	}
	// The mask is cut to eight bits before it is widened, so a set top bit compares as 0x80 and
	// not as a sign-extended 0xffffff80.
	if ((u32)(u8)o->difficulties != row->difficulty_bits) {
		return s_missionObjectiveGraphRuntimeFailure(kAction, n, "difficulty mask differs from graph source");
	}
	// The objective is itself the first command of its stream, so the walk starts on it and the
	// begin type is stepped over below without being counted.
	const u8 *cmd = (const u8 *)o;
	s32 seen = 0;
	bool ended = false;
	for (s32 i = 0; i < kInsertWalkMax; i++) {
		// Reading the type takes four bytes. Leaving the loop here keeps ended false, which is
		// reported after the loop.
		if (stream_end && cmd + 4 > stream_end) {
			break;
		}
		const u8 type = s_commandType(cmd);
		if (type == kTypeEnd) {
			ended = true;
			break;
		}
		const u32 len = s_setupCommandLengthBytesForType(type);
		// A command shorter than its own type word cannot be stepped over, and a length of 0 would
		// leave cmd in place until the step limit.
		if (len < 4) {
			return s_missionObjectiveGraphRuntimeFailure(kAction, n, "objective command has no source length");
		}
		// The earlier test put cmd at least four bytes before stream_end, so the difference is
		// positive and the cast keeps its value.
		if (stream_end && (size_t)(stream_end - cmd) < len) {
			break;
		}
		if (type != kTypeBegin) {
			// Tested before the row is looked up, so the walk never binds a command to a row that
			// belongs to the next objective.
			if (seen == row->criteria_count) {
				return s_missionObjectiveGraphRuntimeFailure(kAction, n, "runtime has more criteria than graph source");
			}
			// A matching count does not prove that the range lies inside the table, so the
			// absolute row is checked as well, again in 64 bits.
			const s64 at = (s64)row->criteria_start + seen;
			if (at < 0 || at >= S().mission_objective_criteria_nodes) {
				return s_missionObjectiveGraphRuntimeFailure(kAction, n, "runtime has more criteria than graph source");
			}
			scenario_source_objective_criteria *c = &S().mission_objective_criteria[at];
			if (c->type != type) {
				return s_missionObjectiveGraphRuntimeFailure(kAction, n, "criteria type differs from graph source");
			}
			c->matched = 1;
			// The command's address is the key by which later status reports find this row. Rows
			// are bound as the walk goes, so a mismatch further on leaves the earlier rows bound
			// while inserted is not set by this call.
			c->runtime_criteria = cmd;
			if (s_objectiveCriterionUsesGraphStatus(type)) {
				// A negative initial status means that the source gave none, and a criterion whose
				// status lives in the graph cannot start without one.
				if (c->initial_status < 0) {
					return s_missionObjectiveGraphRuntimeFailure(kAction, n,
							"criteria graph state has no initial status");
				}
				c->runtime_status = c->initial_status;
				c->runtime_status_valid = 1;
			}
			seen++;
		}
		cmd += len;
	}
	// Reached with ended false in three cases: the step limit ran out, fewer than four bytes were
	// left, or a command ran past the stream's end.
	if (!ended) {
		return s_missionObjectiveGraphRuntimeFailure(kAction, n, "objective command stream did not terminate");
	}
	// The loop already refused any surplus, so only a shortfall is left to test.
	if (seen < row->criteria_count) {
		return s_missionObjectiveGraphRuntimeFailure(kAction, n, "runtime has fewer criteria than graph source");
	}
	// Set only after the whole walk agreed; evaluation and checks refuse an objective without it.
	row->inserted = 1;
	if (!S().mission_objective_insert_logged) {
		S().mission_objective_insert_logged = 1;
		sysLogPrintf(LOG_NOTE, "MISSION.GRAPH: objective insert matched graph source '%s' index=%d node=%s criteria=%d",
				S().mission_objectives_path, n, row->graph_node, row->criteria_count);
	}
	return 1;
}

extern "C" void scenarioSourceObjectiveGraphRecordInsert(struct objective *objective)
{
	// The result is dropped: the native insert goes on either way, and a failure shows only in the
	// report.
	s_missionObjectiveGraphInsert(objective, s_currentStreamEnd(objective));
}

// [SECTION] getters

extern "C" s32 scenarioSourceObjectiveGraphIsActive(void)
{
	return S().mission_objective_runtime_active;
}

extern "C" s32 scenarioSourceObjectiveGraphGetCriterionCount(s32 index)
{
	// The answer -1 keeps "no graph answer" apart from an objective that has 0 criteria.
	const scenario_source_objective_node *o = s_runtimeActive() ? s_objectiveRow(index) : nullptr;
	return o ? o->criteria_count : -1;
}

extern "C" s32 scenarioSourceObjectiveGraphGetCriterionType(s32 index, s32 criterion_index, s32 *out_type)
{
	if (out_type) {
		*out_type = 0;
	}
	const scenario_source_objective_criteria *c = s_runtimeActive() ? s_criterionRow(index, criterion_index) : nullptr;
	if (!c || !out_type) {
		return 0;
	}
	*out_type = c->type;
	return 1;
}

s32 s_missionObjectiveGraphGetOperand(s32 index, s32 criterion_index, scenario_source_objective_operand *out)
{
	// Defaults are written before the lookup, so a caller that ignores a 0 result still reads
	// defined values. Tag and pad use -1 because 0 would pass for a real number; object state
	// reports accept tag 0, for example.
	if (out) {
		memset(out, 0, sizeof(*out));
		out->tag_id = -1;
		out->pad = -1;
		out->initial_status = -1;
	}
	const scenario_source_objective_criteria *c = s_runtimeActive() ? s_criterionRow(index, criterion_index) : nullptr;
	if (!c || !out) {
		return 0;
	}
	out->type = c->type;
	out->stage_flag_mask = c->stage_flag_mask;
	out->tag_id = c->tag_id;
	out->pad = c->pad;
	out->match_value = c->match_value;
	out->initial_status = c->initial_status;
	out->runtime_status = c->runtime_status;
	out->runtime_status_valid = c->runtime_status_valid;
	out->runtime_object_state_valid = c->runtime_object_state_valid;
	out->runtime_object_present = c->runtime_object_present;
	out->runtime_object_healthy = c->runtime_object_healthy;
	out->runtime_object_held_by_player = c->runtime_object_held_by_player;
	return 1;
}

extern "C" s32 scenarioSourceObjectiveGraphGetCriterionOperand(s32 index, s32 criterion_index,
		objective_graph_operand *out)
{
	// Left uninitialised on purpose: the call below fills in its defaults before it can return, so
	// the copy is defined even when the lookup fails.
	scenario_source_objective_operand op;
	const s32 ok = s_missionObjectiveGraphGetOperand(index, criterion_index, &op);
	if (out) {
		memset(out, 0, sizeof(*out));
		out->type = op.type;
		out->tagid = op.tag_id;
		out->stageflags = op.stage_flag_mask;
		out->runtimestatus = (u32)op.runtime_status;
		out->runtimestatusvalid = op.runtime_status_valid;
		out->present = op.runtime_object_present;
		out->healthy = op.runtime_object_healthy;
		out->heldbyplayer = op.runtime_object_held_by_player;
		out->objectstatevalid = op.runtime_object_state_valid;
	}
	return ok && out ? 1 : 0;
}

// [SECTION] evaluation and checks

extern "C" s32 scenarioSourceObjectiveGraphRecordEvaluate(s32 index, s32 criteria_count)
{
	static const char kAction[] = "evaluate";
	if (!s_runtimeActive()) {
		return 1;
	}
	const scenario_source_objective_node *o = s_objectiveRow(index);
	if (!o) {
		return s_missionObjectiveGraphRuntimeFailure(kAction, index, "missing objective source node");
	}
	// The count is compared only after a completed insert, since the rows have not been confirmed
	// against the native commands before that.
	if (!o->inserted) {
		return s_missionObjectiveGraphRuntimeFailure(kAction, index, "objective was not inserted from graph source");
	}
	if (criteria_count != o->criteria_count) {
		return s_missionObjectiveGraphRuntimeFailure(kAction, index, "criteria count differs from graph source");
	}
	if (!S().mission_objective_evaluate_logged) {
		S().mission_objective_evaluate_logged = 1;
		sysLogPrintf(LOG_NOTE,
				"MISSION.GRAPH: objective criteria evaluated from graph source '%s' index=%d criteria=%d "
				"backend=graph.objective.operands+graph.objective.state+graph.objective.object_state+graph.mission.flags",
				S().mission_objectives_path, index, criteria_count);
	}
	return 1;
}

// Hands back the caller's status on every path that returns, so the graph observes the native
// result and never changes it.
extern "C" s32 scenarioSourceObjectiveGraphRecordCheck(s32 index, s32 status)
{
	if (!s_runtimeActive()) {
		return status;
	}
	const scenario_source_objective_node *o = s_objectiveRow(index);
	if (o) {
		if (!o->inserted) {
			s_missionObjectiveGraphRuntimeFailure("check", index, "objective was not inserted from graph source");
		} else if (!S().mission_objective_check_logged) {
			S().mission_objective_check_logged = 1;
			sysLogPrintf(LOG_NOTE,
					"MISSION.GRAPH: objective check routed through graph source '%s' nodes=%d criteria=%d "
					"backend=graph.objective.operands+graph.objective.state+graph.objective.object_state+graph.mission.flags",
					S().mission_objectives_path, S().mission_objective_nodes, S().mission_objective_criteria_nodes);
		}
		return status;
	}
	if (assetSourceDebugIsEnabledFor(ASSET_MISSION)) {
		sysFatalError("ASSET.SOURCE_ONLY: mission graph '%s' has no objective node for runtime objective index %d "
					  "(nodes=%d); refusing legacy-only objective result.",
				s_missionName(), index, S().mission_objective_nodes);
	}
	// Unlike the common failure report, this warning is written once, so an index outside the
	// graph that is checked repeatedly does not fill the log.
	if (!S().mission_objective_range_warning_logged) {
		S().mission_objective_range_warning_logged = 1;
		sysLogPrintf(LOG_WARNING, "MISSION.GRAPH: runtime objective index %d is outside graph objective nodes=%d for '%s'",
				index, S().mission_objective_nodes, s_missionName());
	}
	return status;
}

extern "C" void scenarioSourceObjectiveGraphReportRuntimeMismatch(s32 index, const char *action, const char *reason)
{
	if (s_runtimeActive()) {
		s_missionObjectiveGraphRuntimeFailure(action, index, reason);
	}
}

// [SECTION] states, flags and phases

extern "C" s32 scenarioSourceObjectiveGraphRecordCriterionStatus(void *criteria, u32 status)
{
	static const char kAction[] = "state";
	if (!s_runtimeActive()) {
		return 1;
	}
	if (!criteria || !S().mission_objective_criteria || S().mission_objective_criteria_nodes <= 0) {
		return s_missionObjectiveGraphRuntimeFailure(kAction, -1, "missing objective criteria pointer");
	}
	// Finds the row by the command address stored at insert, so a status sent before its objective
	// was inserted is a failure. Unbound rows hold no match, because a null criteria was refused
	// above.
	for (s32 i = 0; i < S().mission_objective_criteria_nodes; i++) {
		scenario_source_objective_criteria *c = &S().mission_objective_criteria[i];
		if (c->runtime_criteria != criteria) {
			continue;
		}
		c->runtime_status = (s32)status;
		c->runtime_status_valid = 1;
		if (!S().mission_objective_state_logged) {
			S().mission_objective_state_logged = 1;
			sysLogPrintf(LOG_NOTE,
					"MISSION.GRAPH: objective state updated from graph source '%s' objective=%d node=%s status=%d "
					"backend=graph.objective.state",
					S().mission_objectives_path, c->objective_index, c->graph_node, (s32)status);
		}
		return 1;
	}
	return s_missionObjectiveGraphRuntimeFailure(kAction, -1, "objective criteria status was not bound to graph source");
}

s32 s_missionObjectiveGraphRecordObjectState(s32 tag_id, s32 present, s32 healthy, s32 held_by_player)
{
	if (!s_runtimeActive()) {
		return 1;
	}
	if (tag_id < 0 || !S().mission_objective_criteria || S().mission_objective_criteria_nodes <= 0) {
		return s_missionObjectiveGraphRuntimeFailure("object-state", -1, "missing objective object state source");
	}
	// The scan does not stop at the first match, since several criteria may name the same tag and
	// each needs the new state. A tag that no criterion uses is no failure and still returns 1.
	for (s32 i = 0; i < S().mission_objective_criteria_nodes; i++) {
		scenario_source_objective_criteria *c = &S().mission_objective_criteria[i];
		if (c->tag_id != tag_id || !s_objectiveCriterionUsesObjectState(c->type)) {
			continue;
		}
		c->runtime_object_state_valid = 1;
		// Any nonzero input is stored as 1, so readers can rely on 0 or 1.
		c->runtime_object_present = present ? 1 : 0;
		c->runtime_object_healthy = healthy ? 1 : 0;
		c->runtime_object_held_by_player = held_by_player ? 1 : 0;
		if (!S().mission_objective_object_state_logged) {
			S().mission_objective_object_state_logged = 1;
			sysLogPrintf(LOG_NOTE,
					"MISSION.GRAPH: objective object state updated from graph source '%s' objective=%d node=%s tag=%d "
					"present=%d healthy=%d held=%d backend=graph.objective.object_state",
					S().mission_objectives_path, c->objective_index, c->graph_node, tag_id,
					c->runtime_object_present, c->runtime_object_healthy, c->runtime_object_held_by_player);
		}
	}
	return 1;
}

extern "C" void scenarioSourceObjectiveGraphRecordObjectState(s32 tag_id, s32 present, s32 healthy, s32 held_by_player)
{
	s_missionObjectiveGraphRecordObjectState(tag_id, present, healthy, held_by_player);
}

s32 s_missionObjectiveGraphRecordStageFlags(u32 flags)
{
	if (!s_runtimeActive()) {
		return 1;
	}
	// The stage reset reports the word the activation already declared (0): that is no update, so the note is
	// kept for the first word that changes.
	const bool same = S().mission_stage_flags_valid && S().mission_stage_flags == flags;
	// The word is stored even when it is unchanged, because this also marks it valid; until then
	// flag queries get no answer from the graph.
	S().mission_stage_flags = flags;
	S().mission_stage_flags_valid = 1;
	if (!same && !S().mission_stage_flags_logged) {
		S().mission_stage_flags_logged = 1;
		sysLogPrintf(LOG_NOTE,
				"MISSION.GRAPH: mission flags updated in graph runtime '%s' flags=0x%08x backend=graph.mission.flags",
				S().mission_objectives_path, flags);
	}
	return 1;
}

extern "C" void scenarioSourceObjectiveGraphRecordStageFlags(u32 flags)
{
	s_missionObjectiveGraphRecordStageFlags(flags);
}

// The return value says whether the graph can answer, and out_has_flag carries the answer. With a
// stored word of 0x6, flag 0x2 gives 1 with the output 1, and flag 0x8 gives 1 with the output 0.
extern "C" s32 scenarioSourceObjectiveGraphHasStageFlag(u32 flag, s32 *out_has_flag)
{
	if (out_has_flag) {
		*out_has_flag = 0;
	}
	if (!s_runtimeActive() || !S().mission_stage_flags_valid || flag == 0) {
		return 0;
	}
	// One shared bit is enough: a mask of 0xa against the word 0x2 counts as set.
	if (out_has_flag) {
		*out_has_flag = (flag & S().mission_stage_flags) != 0;
	}
	return 1;
}

extern "C" s32 scenarioSourceMissionGraphRecordPhase(const char *phase, const char *reason)
{
	static const char kAction[] = "phase";
	// Phases belong to the mission graph as a whole, so they are recorded even while the objective
	// runtime is off.
	if (!S().mission_graph_active) {
		return 1;
	}
	if (!phase || !phase[0]) {
		return s_missionObjectiveGraphRuntimeFailure(kAction, -1, "missing mission phase");
	}
	if (S().mission_phase_node_count <= 4) {
		return s_missionObjectiveGraphRuntimeFailure(kAction, -1, "missing mission phase source nodes");
	}
	// Repeating the current phase is silent, while a return to an earlier phase is logged again as
	// a new transition.
	if (strcmp(phase, S().mission_phase_state) == 0) {
		return 1;
	}
	s_copyString(S().mission_phase_state, sizeof(S().mission_phase_state), phase);
	sysLogPrintf(LOG_NOTE, "MISSION.GRAPH: phase transition from graph source '%s' phase=%s reason=%s "
						   "backend=graph.mission.phase",
			S().mission_graph_path, phase, reason && reason[0] ? reason : "runtime");
	return 1;
}
