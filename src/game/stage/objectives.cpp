/*
 * Objectives of a solo or co-operative mission. Each objective is a run of
 * commands in the setup stream: a begin command (the `objective` record),
 * its requirements, an end command. The setup registers every begin
 * command and every criterion record while it walks the stream; the
 * records are linked in place, never copied. Once per tick
 * `objectivesCheckAll` re-evaluates every objective, shows changes on the
 * HUD, sends them to network clients and reports the mission phase.
 *
 * An objective's status starts complete and merges each requirement's
 * status: one incomplete requirement makes it incomplete, a failed one
 * failed. When the stage comes from a public package with an objective
 * graph, the graph's view of the criteria is tried first; any mismatch is
 * reported to the graph and the native evaluation is used.
 *
 * The walk from a begin command to its end stays inside the indexed
 * stream: it goes by command index, never past the last command.
 *
 * Index:
 *   [SECTION] registry
 *   [SECTION] requirements
 *   [SECTION] graph evaluation
 *   [SECTION] checks
 *   [SECTION] criteria
 *   [SECTION] graph bridge
 *   [SECTION] reset and stop
 */
#include "game/objectives.h"

#include <stdio.h>
#include <string.h>

#include "framesvc.h"
#include "game/chrmgr.h"
#include "game/debug.h"
#include "game/lang.h"
#include "game/objectivesvc.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setupsvc.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "net.h"
#include "system.h"

namespace {

// The literal size of g_Objectives must match this value. g_ObjectiveStatuses is also indexed up
// to this bound, so both arrays have to grow along with it.
constexpr s32 kMaxObjectives = 10;
constexpr s32 kHudFlags = 24;
constexpr s32 kTrainingStage = 0x26;

/* The command index of each registered objective's begin command (-1: not in the stream). */
s32 s_ObjectiveCmdIndex[kMaxObjectives];

// The slot must be occupied as well as carry one of the two mission player numbers, so callers may
// switch to slot i without a further check.
bool s_isMissionPlayer(s32 i)
{
	return g_Vars.players[i] && (i == g_Vars.varekplayernum || i == g_Vars.coopplayernum);
}

bool s_isNetCoop()
{
	return g_NetGameMode == 1 || g_NetGameMode == 2;
}

// Bit d of the mask stands for difficulty d: at difficulty 2 the test is against 1 << 2 = 4, so
// bits of 12 exist there and bits of 3 do not. An empty slot yields 15 and therefore exists at
// difficulties 0 to 3.
bool s_existsAtDifficulty(s32 index)
{
	return (objectiveGetDifficultyBits(index) & (1 << lvGetDifficulty())) != 0;
}

/* The command index of a record of the stream, or -1. */
s32 s_cmdIndexOf(const void *record)
{
	const s32 n = setupGetNumCmds();
	for (s32 i = 0; i < n; i++) {
		// Compares addresses, not contents, so only a record that lies in the stream itself is
		// found.
		if (setupGetCmdByIndex(i) == record) {
			return i;
		}
	}
	return -1;
}

// The type sits in the top byte of the first word: 0x17000002 gives 0x17.
u32 s_cmdType(const u32 *cmd)
{
	return cmd[0] >> 24;
}

/* Argument word i (1-based) of a requirement, 0 when the command is shorter. */
u32 s_arg(const u32 *cmd, s32 i)
{
	// The length includes the first word, so a command of length 3 has arguments 1 and 2, and
	// asking for argument 3 gives 0 instead of reading into the next command.
	return setupGetCmdLength(cmd) > i ? cmd[i] : 0;
}

} // namespace

extern "C" {

objective *g_Objectives[10];
// The highest registered index, not a count of records; -1 means none. Slots below it may be
// empty.
s32 g_ObjectiveLastIndex = -1;
briefingobj *g_BriefingObjs;
criteria_roomentered *g_RoomEnteredCriterias;
criteria_throwinroom *g_ThrowInRoomCriterias;
criteria_holograph *g_HolographCriterias;
s32 g_ObjectiveChecksDisabled;
s32 g_DebugForceCompleteCurrentMissionObjectives;

// [SECTION] registry

void briefingInsert(briefingobj *obj)
{
	// The record itself carries the link, so it must outlive the list and be inserted once only:
	// inserting the head again would make it point to itself.
	obj->next = g_BriefingObjs;
	g_BriefingObjs = obj;
}

// Keeps the record's address and looks up its place in the stream now, so the stream must already
// be indexed when this runs. An index outside 0 to 9 is dropped, and a second record with the same
// index replaces the first.
void objectiveInsert(objective *o)
{
	if (o->index < 0 || o->index >= kMaxObjectives) {
		return;
	}
	g_Objectives[o->index] = o;
	s_ObjectiveCmdIndex[o->index] = s_cmdIndexOf(o);
	scenarioSourceObjectiveGraphRecordInsert(o);
	if (o->index > g_ObjectiveLastIndex) {
		g_ObjectiveLastIndex = o->index;
	}
}

void objectiveAddRoomEnteredCriteria(criteria_roomentered *c)
{
	// New criteria go to the front, so the checks visit them in reverse order of registration.
	// Adding one record twice would close the list into a loop that the check never leaves.
	c->next = g_RoomEnteredCriterias;
	g_RoomEnteredCriterias = c;
}

void objectiveAddThrowInRoomCriteria(criteria_throwinroom *c)
{
	c->next = g_ThrowInRoomCriterias;
	g_ThrowInRoomCriterias = c;
}

void objectiveAddHolographCriteria(criteria_holograph *c)
{
	c->next = g_HolographCriterias;
	g_HolographCriterias = c;
}

// An upper bound for loops over the indices: with objectives 0, 1 and 4 registered it returns 5,
// so callers must still cope with empty slots 2 and 3.
s32 objectiveGetCount(void)
{
	return g_ObjectiveLastIndex + 1;
}

char *objectiveGetText(s32 index)
{
	if (index < 0 || index >= kMaxObjectives || !g_Objectives[index]) {
		return nullptr;
	}
	return langGet((s32)g_Objectives[index]->text);
}

s32 objectiveGetDifficultyBits(s32 index)
{
	if (index < 0 || index >= kMaxObjectives || !g_Objectives[index]) {
		return 15;
	}
	return g_Objectives[index]->difficulties;
}

// [SECTION] requirements

s32 objectiveMergeRequirementStatus(s32 status, s32 requirement)
{
	if (status == OBJECTIVE_COMPLETE && requirement != OBJECTIVE_COMPLETE) {
		return requirement;
	}
	if (status == OBJECTIVE_INCOMPLETE && requirement == OBJECTIVE_FAILED) {
		return OBJECTIVE_FAILED;
	}
	return status;
}

// The inventory query takes no player and works on the current one, so each mission player is made
// current in turn. The previous player must be restored afterwards, or the caller would carry on
// as somebody else. The loop ends at the first holder.
s32 objectivePropHeldByMissionPlayer(struct prop *prop)
{
	if (!prop) {
		return 0;
	}
	const s32 prev = g_Vars.currentplayernum;
	s32 held = 0;
	for (s32 i = 0; i < 8 && !held; i++) {
		if (s_isMissionPlayer(i)) {
			setCurrentPlayerNum(i);
			held = invHasProp(prop) ? 1 : 0;
		}
	}
	setCurrentPlayerNum(prev);
	return held;
}

s32 objectiveEvaluateRequirement(const u32 *cmd)
{
	switch (s_cmdType(cmd)) {
	case OBJECTIVETYPE_DESTROYOBJ: {
		defaultobj *obj = objFindByTagId((s32)s_arg(cmd, 1));
		// An object that can no longer be found, or has no prop, counts as destroyed.
		return !obj || !obj->prop || !objIsHealthy(obj) ? OBJECTIVE_COMPLETE : OBJECTIVE_INCOMPLETE;
	}
	case OBJECTIVETYPE_COMPFLAGS:
		// One common bit is enough: stage flags 0x05 against a mask of 0x06 share 0x04, so the
		// requirement is complete.
		return (g_StageFlags & s_arg(cmd, 1)) ? OBJECTIVE_COMPLETE : OBJECTIVE_INCOMPLETE;
	case OBJECTIVETYPE_FAILFLAGS:
		// Complete while no flag is set, so this requirement never holds the objective back; it
		// can only fail it.
		return (g_StageFlags & s_arg(cmd, 1)) ? OBJECTIVE_FAILED : OBJECTIVE_COMPLETE;
	case OBJECTIVETYPE_COLLECTOBJ: {
		defaultobj *obj = objFindByTagId((s32)s_arg(cmd, 1));
		// An object that is gone or broken can no longer be collected, so the requirement fails
		// instead of staying open.
		if (!obj || !obj->prop || !objIsHealthy(obj)) {
			return OBJECTIVE_FAILED;
		}
		return objectivePropHeldByMissionPlayer(obj->prop) ? OBJECTIVE_COMPLETE : OBJECTIVE_INCOMPLETE;
	}
	case OBJECTIVETYPE_THROWOBJ: {
		defaultobj *obj = objFindByTagId((s32)s_arg(cmd, 1));
		if (!obj || !obj->prop) {
			return OBJECTIVE_COMPLETE;
		}
		// Health plays no part here; what counts is that no mission player holds the object.
		return objectivePropHeldByMissionPlayer(obj->prop) ? OBJECTIVE_INCOMPLETE : OBJECTIVE_COMPLETE;
	}
	case OBJECTIVETYPE_HOLOGRAPH: {
		// Tested before the object is looked up, so losing the object after the requirement was
		// met does not turn it into a failure.
		if (s_arg(cmd, 2)) {
			return OBJECTIVE_COMPLETE;
		}
		defaultobj *obj = objFindByTagId((s32)s_arg(cmd, 1));
		if (!obj || !obj->prop || !objIsHealthy(obj)) {
			return OBJECTIVE_FAILED;
		}
		return OBJECTIVE_INCOMPLETE;
	}
	case OBJECTIVETYPE_ENTERROOM:
		return s_arg(cmd, 2) ? OBJECTIVE_COMPLETE : OBJECTIVE_INCOMPLETE;
	case OBJECTIVETYPE_THROWINROOM:
		return s_arg(cmd, 3) ? OBJECTIVE_COMPLETE : OBJECTIVE_INCOMPLETE;
	default:
		// Complete is neutral in the merge, so commands of other types between begin and end have
		// no effect on the objective.
		return OBJECTIVE_COMPLETE;
	}
}

/* The native walk from the begin command to its end command. */
static s32 objectiveEvaluateNative(s32 index)
{
	s32 status = OBJECTIVE_COMPLETE;
	const s32 n = setupGetNumCmds();
	// The test for a negative index matters: -1 + 1 would start the walk at command 0 and judge
	// the objective by unrelated commands.
	for (s32 i = s_ObjectiveCmdIndex[index] + 1; s_ObjectiveCmdIndex[index] >= 0 && i < n; i++) {
		const u32 *cmd = setupGetCmdByIndex(i);
		if (s_cmdType(cmd) == OBJTYPE_ENDOBJECTIVE) {
			break;
		}
		status = objectiveMergeRequirementStatus(status, objectiveEvaluateRequirement(cmd));
	}
	return status;
}

// [SECTION] graph evaluation

/* The status a graph operand gives, with the graph's recorded values in place of the live ones. */
static s32 objectiveEvaluateGraphRequirement(s32 type, const objective_graph_operand *op)
{
	switch (type) {
	case OBJECTIVETYPE_DESTROYOBJ:
		return !op->present || !op->healthy ? OBJECTIVE_COMPLETE : OBJECTIVE_INCOMPLETE;
	case OBJECTIVETYPE_COMPFLAGS: {
		s32 set = 0;
		// The return value can be ignored because the caller has already asked whether the graph
		// knows these flags.
		scenarioSourceObjectiveGraphHasStageFlag(op->stageflags, &set);
		return set ? OBJECTIVE_COMPLETE : OBJECTIVE_INCOMPLETE;
	}
	case OBJECTIVETYPE_FAILFLAGS: {
		s32 set = 0;
		scenarioSourceObjectiveGraphHasStageFlag(op->stageflags, &set);
		return set ? OBJECTIVE_FAILED : OBJECTIVE_COMPLETE;
	}
	case OBJECTIVETYPE_COLLECTOBJ:
		if (!op->present || !op->healthy) {
			return OBJECTIVE_FAILED;
		}
		return op->heldbyplayer ? OBJECTIVE_COMPLETE : OBJECTIVE_INCOMPLETE;
	case OBJECTIVETYPE_THROWOBJ:
		return op->present && op->heldbyplayer ? OBJECTIVE_INCOMPLETE : OBJECTIVE_COMPLETE;
	case OBJECTIVETYPE_HOLOGRAPH:
		if (!op->runtimestatusvalid || op->runtimestatus != 0) {
			return OBJECTIVE_COMPLETE;
		}
		return op->present && op->healthy ? OBJECTIVE_INCOMPLETE : OBJECTIVE_FAILED;
	case OBJECTIVETYPE_ENTERROOM:
	case OBJECTIVETYPE_THROWINROOM:
		return op->runtimestatus ? OBJECTIVE_COMPLETE : OBJECTIVE_INCOMPLETE;
	default:
		return OBJECTIVE_COMPLETE;
	}
}

static bool s_graphUsesRuntimeStatus(s32 type)
{
	return type == OBJECTIVETYPE_HOLOGRAPH || type == OBJECTIVETYPE_ENTERROOM || type == OBJECTIVETYPE_THROWINROOM;
}

static bool s_graphUsesMissionFlags(s32 type)
{
	return type == OBJECTIVETYPE_COMPFLAGS || type == OBJECTIVETYPE_FAILFLAGS;
}

static bool s_graphUsesObjectState(s32 type)
{
	return type == OBJECTIVETYPE_DESTROYOBJ || type == OBJECTIVETYPE_COLLECTOBJ || type == OBJECTIVETYPE_THROWOBJ
			|| type == OBJECTIVETYPE_HOLOGRAPH;
}

/* The reason the graph cannot evaluate, or null with the status in *out. */
static const char *objectiveCheckGraphSourceReason(s32 index, s32 *out)
{
	if (!g_Objectives[index] || s_ObjectiveCmdIndex[index] < 0) {
		return "missing runtime objective";
	}
	const s32 count = scenarioSourceObjectiveGraphGetCriterionCount(index);
	if (count < 0) {
		return "missing objective source node";
	}
	const u32 *begin = setupGetCmdByIndex(s_ObjectiveCmdIndex[index]);
	if (!begin || s_cmdType(begin) != OBJTYPE_BEGINOBJECTIVE) {
		return "objective command stream missing begin node";
	}
	const s32 n = setupGetNumCmds();
	s32 cmdindex = s_ObjectiveCmdIndex[index] + 1;
	s32 status = OBJECTIVE_COMPLETE;
	for (s32 c = 0; c < count; c++, cmdindex++) {
		const u32 *cmd = cmdindex < n ? setupGetCmdByIndex(cmdindex) : nullptr;
		if (!cmd || s_cmdType(cmd) == OBJTYPE_ENDOBJECTIVE) {
			return "runtime has fewer criteria than graph source";
		}
		s32 type = -1;
		if (!scenarioSourceObjectiveGraphGetCriterionType(index, c, &type)) {
			return "missing criteria source node";
		}
		if ((u32)type != s_cmdType(cmd)) {
			return "criteria type differs from graph source";
		}
		objective_graph_operand op{};
		if (!scenarioSourceObjectiveGraphGetCriterionOperand(index, c, &op)) {
			return "missing criteria graph operand";
		}
		if (s_graphUsesRuntimeStatus(type) && !op.runtimestatusvalid) {
			return "missing criteria graph runtime status";
		}
		// With no place to store the value, this asks only whether the graph can answer for the
		// flags; the value is read during evaluation.
		if (s_graphUsesMissionFlags(type) && !scenarioSourceObjectiveGraphHasStageFlag(op.stageflags, nullptr)) {
			return "missing graph mission flag state";
		}
		if (s_graphUsesObjectState(type) && !op.objectstatevalid) {
			return "missing graph object state";
		}
		status = objectiveMergeRequirementStatus(status, objectiveEvaluateGraphRequirement(type, &op));
	}
	const u32 *end = cmdindex < n ? setupGetCmdByIndex(cmdindex) : nullptr;
	// After the loop cmdindex stands just past the last matched criterion. Anything but an end
	// command there means the stream holds requirements that the graph would leave out of the
	// status.
	if (!end || s_cmdType(end) != OBJTYPE_ENDOBJECTIVE) {
		return "runtime has more criteria than graph source";
	}
	// Recorded only after the whole objective has matched, so a mismatch never leaves an
	// evaluation on record.
	if (!scenarioSourceObjectiveGraphRecordEvaluate(index, count)) {
		*out = -1; // refused: the native evaluation, silently
		return nullptr;
	}
	*out = status;
	return nullptr;
}

/* The graph's status for an objective, or -1 when the native evaluation applies. */
static s32 objectiveCheckGraphSource(s32 index)
{
	if (!scenarioSourceObjectiveGraphIsActive()) {
		return -1;
	}
	s32 status = -1;
	const char *reason = objectiveCheckGraphSourceReason(index, &status);
	if (reason) {
		scenarioSourceObjectiveGraphReportRuntimeMismatch(index, "evaluate", reason);
		return -1;
	}
	return status;
}

// [SECTION] checks

s32 objectiveCheck(s32 index)
{
	if (g_DebugForceCompleteCurrentMissionObjectives) {
		return OBJECTIVE_COMPLETE;
	}
	s32 status = OBJECTIVE_INCOMPLETE;
	if (index >= 0 && index < kMaxObjectives) {
		if (!g_Objectives[index]) {
			status = (s32)g_ObjectiveStatuses[index];
		} else {
			status = objectiveCheckGraphSource(index);
			if (status < 0) {
				status = objectiveEvaluateNative(index);
			}
		}
	}
	if (debugForceAllObjectivesComplete()) {
		status = OBJECTIVE_COMPLETE;
	}
	// The caller gets what the graph's recorder returns, not necessarily the status passed to it.
	return scenarioSourceObjectiveGraphRecordCheck(index, status);
}

void objectivesShowHudmsg(char *text, s32 type)
{
	const s32 prev = g_Vars.currentplayernum;
	for (s32 i = 0; i < 8; i++) {
		if (s_isMissionPlayer(i)) {
			setCurrentPlayerNum(i);
			hudmsgCreateWithFlags(text, type, kHudFlags);
		}
	}
	setCurrentPlayerNum(prev);
}

void objectivesCheckAll(void)
{
	if (g_NetMode == NETMODE_CLIENT && s_isNetCoop()) {
		sysLogPrintf(LOG_NOTE, "NET: objectivesCheckAll skipped on client (server-authoritative)");
		return;
	}
	if (g_ObjectiveChecksDisabled) {
		return;
	}
	// Counts the objectives that exist at this difficulty and gives the number shown to the
	// player: if objective 1 of 0, 1 and 2 does not exist, objective 2 is announced as number 2.
	s32 n = 0;
	bool anyexists = false, anyfailed = false, allcomplete = true;
	for (s32 i = 0; i <= g_ObjectiveLastIndex && i < kMaxObjectives; i++) {
		const s32 status = objectiveCheck(i);
		const bool exists = s_existsAtDifficulty(i);
		// The stored status is the last one announced, so each change is sent and shown once
		// rather than on every tick.
		if ((u32)status != g_ObjectiveStatuses[i]) {
			g_ObjectiveStatuses[i] = (u32)status;
			// Sent even when the objective does not exist at this difficulty, and with the raw
			// index, not the displayed number. The sender is tested first because it may be
			// absent.
			if (g_NetMode == NETMODE_SERVER && s_isNetCoop() && netmsgSvcObjectiveStatusQueue) {
				netmsgSvcObjectiveStatusQueue(i, status);
			}
			if (exists) {
				char buffer[50];
				const char *title = langGet(22572);
				snprintf(buffer, sizeof(buffer), "%s %d: ", title ? title : "", n + 1);
				const s32 textid = status == OBJECTIVE_COMPLETE ? 22573 : status == OBJECTIVE_INCOMPLETE ? 22574 : 22575;
				const char *word = langGet(textid);
				// The prefix holds at most 49 characters, so at least one byte remains for the
				// terminator; a long status word is cut off, not written past the buffer.
				const size_t used = strlen(buffer);
				snprintf(buffer + used, sizeof(buffer) - used, "%s", word ? word : "");
				objectivesShowHudmsg(buffer, status == OBJECTIVE_FAILED ? 2 : 1);
			}
		}
		if (!exists) {
			continue;
		}
		anyexists = true;
		if (status == OBJECTIVE_FAILED) {
			anyfailed = true;
		}
		if (status != OBJECTIVE_COMPLETE) {
			allcomplete = false;
		}
		n++;
	}
	if (anyexists) {
		// Failure outranks the rest: one failed and one incomplete objective give "failed".
		// Without any objective at this difficulty no phase is reported.
		scenarioSourceMissionGraphRecordPhase(anyfailed ? "failed" : allcomplete ? "complete" : "active",
				"objectives.check");
	}
}

// Stops at the first objective that is not complete and reports the phase from that one alone.
// With no objectives at this difficulty the answer is 1.
s32 objectiveIsAllComplete(void)
{
	const bool client = g_NetMode == NETMODE_CLIENT && s_isNetCoop();
	for (s32 i = 0; i < objectiveGetCount() && i < kMaxObjectives; i++) {
		if (!s_existsAtDifficulty(i)) {
			continue;
		}
		s32 status;
		if (client) {
			// A co-operative client does not evaluate objectives itself, so it answers from the
			// stored statuses.
			status = (s32)g_ObjectiveStatuses[i];
			sysLogPrintf(LOG_NOTE, "NET: objectiveIsAllComplete using cached status[%d]=%u (client)", i,
					g_ObjectiveStatuses[i]);
		} else {
			status = objectiveCheck(i);
		}
		if (status != OBJECTIVE_COMPLETE) {
			scenarioSourceMissionGraphRecordPhase(status == OBJECTIVE_FAILED ? "failed" : "active",
					"objectiveIsAllComplete");
			return 0;
		}
	}
	scenarioSourceMissionGraphRecordPhase("complete", "objectiveIsAllComplete");
	return 1;
}

void objectivesDisableChecking(void)
{
	g_ObjectiveChecksDisabled = 1;
}

s32 objectivesDebugCompleteCurrentMission(void)
{
	// Stays set after this call, so later checks keep returning complete; objectivesReset clears
	// it.
	g_DebugForceCompleteCurrentMissionObjectives = 1;
	s32 count = 0;
	for (s32 i = 0; i < objectiveGetCount() && i < kMaxObjectives; i++) {
		if (s_existsAtDifficulty(i)) {
			// Written before objectivesCheckAll runs, which then finds no change for these
			// objectives and shows no messages for them.
			g_ObjectiveStatuses[i] = OBJECTIVE_COMPLETE;
			count++;
		}
	}
	objectivesCheckAll();
	return count;
}

// [SECTION] criteria

void objectiveCheckRoomEntered(s32 currentroom)
{
	for (criteria_roomentered *c = g_RoomEnteredCriterias; c; c = c->next) {
		// A met criterion stays met: leaving the room later does not undo it.
		if (c->status != 0) {
			continue;
		}
		s32 match = 0;
		if (!scenarioSourceLevelGraphCheckPadRoom((s32)c->pad, currentroom, "objective.roomentered", &match)) {
			// The criterion names a pad: 10000 + pad asks the look-up for its room (below 10000 it is a room).
			const s32 room = chrGetPadRoom(nullptr, 10000 + (s32)c->pad);
			// Without the test for a negative room, a failed look-up could match a current room of
			// -1.
			match = room >= 0 && room == currentroom;
		}
		if (match) {
			c->status = 1;
			scenarioSourceObjectiveGraphRecordCriterionStatus(c, 1);
		}
	}
}

// The room list ends with -1 and may be null, in which case nothing matches. Only open criteria
// for this weapon number are considered.
void objectiveCheckThrowInRoom(s32 weaponnum, RoomNum *inrooms)
{
	for (criteria_throwinroom *c = g_ThrowInRoomCriterias; c; c = c->next) {
		if (c->status != 0 || (s32)c->unk04 != weaponnum) {
			continue;
		}
		bool answered = false, match = false;
		for (s32 i = 0; inrooms && inrooms[i] != -1 && !match; i++) {
			s32 m = 0;
			if (scenarioSourceLevelGraphCheckPadRoom((s32)c->pad, inrooms[i], "objective.throwinroom", &m)) {
				answered = true;
				match = m != 0;
			}
		}
		// One answer from the graph for any of the rooms is enough to rule out the native look-up,
		// even when that answer was no match.
		if (!answered) {
			const s32 room = chrGetPadRoom(nullptr, 10000 + (s32)c->pad);
			for (s32 i = 0; room >= 0 && inrooms && inrooms[i] != -1; i++) {
				if (inrooms[i] == room) {
					match = true;
					break;
				}
			}
		}
		if (match) {
			c->status = 1;
			scenarioSourceObjectiveGraphRecordCriterionStatus(c, 1);
		}
	}
}

void objectiveCheckHolograph(f32 maxdist)
{
	const f32 maxdistsq = maxdist * maxdist;
	for (criteria_holograph *c = g_HolographCriterias; c; c = c->next) {
		if (g_Vars.stagenum == kTrainingStage) {
			// Cleared on each call in this stage, so the exercise can be done again.
			c->status = 0;
			scenarioSourceObjectiveGraphRecordCriterionStatus(c, 0);
		}
		if (c->status != 0) {
			continue;
		}
		defaultobj *obj = objFindByTagId((s32)c->obj);
		if (!obj || !obj->prop) {
			continue;
		}
		struct prop *prop = obj->prop;
		// The depth starts negative, so a prop for which no extent was obtained is rejected by the
		// test below.
		f32 z = -1.0f, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
		const s32 onscreen = propGetScreenExtent ? propGetScreenExtent(prop, &z, &x1, &y1, &x2, &y2) : 0;
		if (!(prop->flags & 0x02) || z < 0.0f || !objIsHealthy(obj)) {
			continue;
		}
		// A distance of 0 means no limit. Only the horizontal distance counts, compared as
		// squares: with a limit of 400, offsets of 300 and 200 give 90000 + 40000 = 130000, which
		// is below 160000 and passes.
		if (maxdist != 0.0f && g_Vars.currentplayer) {
			const f32 dx = prop->pos.x - g_Vars.currentplayer->cam_pos.x;
			const f32 dz = prop->pos.z - g_Vars.currentplayer->cam_pos.z;
			if (!(dx * dx + dz * dz < maxdistsq)) {
				continue;
			}
		}
		const f32 left = viGetViewLeft(), top = viGetViewTop();
		const f32 right = left + viGetViewWidth(), bottom = top + viGetViewHeight();
		// Both corners must lie strictly inside the view, so a partly visible prop does not count:
		// in a view from 0 to 320, corners at 10 and 330 fail.
		if (!onscreen || !(x1 > left && x1 < right && y1 > top && y1 < bottom)
				|| !(x2 > left && x2 < right && y2 > top && y2 < bottom)) {
			continue;
		}
		c->status = 1;
		scenarioSourceObjectiveGraphRecordCriterionStatus(c, 1);
		if (g_Vars.stagenum == kTrainingStage) {
			trainingSetHolographDone();
		}
	}
}

// [SECTION] graph bridge

void objectiveRecordObjectState(defaultobj *obj)
{
	if (!scenarioSourceObjectiveGraphIsActive() || !obj || !(obj->hidden & OBJHFLAG_TAGGED)) {
		return;
	}
	const s32 tagnum = objGetTagNum(obj);
	if (tagnum < 0) {
		return;
	}
	scenarioSourceObjectiveGraphRecordObjectState(tagnum, obj->prop != nullptr, objIsHealthy(obj),
			objectivePropHeldByMissionPlayer(obj->prop));
}

void objectiveRecordPropState(struct prop *prop)
{
	if (prop && (prop->type == PROPTYPE_OBJ || prop->type == PROPTYPE_WEAPON || prop->type == PROPTYPE_DOOR)) {
		objectiveRecordObjectState(prop->obj);
	}
}

void objectiveRecordMissingObjectState(s32 tag_id)
{
	if (scenarioSourceObjectiveGraphIsActive()) {
		scenarioSourceObjectiveGraphRecordObjectState(tag_id, 0, 0, 0);
	}
}

// Gives the graph a first state for each tagged object its criteria name; without one,
// objectiveCheckGraphSourceReason refuses those objectives. Run it once the tags are in place,
// since a tag that finds no object is recorded as missing, which completes a destroy criterion and
// fails a collect one.
void objectiveSeedGraphObjectStates(void)
{
	if (!scenarioSourceObjectiveGraphIsActive()) {
		return;
	}
	for (s32 i = 0; i < kMaxObjectives; i++) {
		const s32 count = scenarioSourceObjectiveGraphGetCriterionCount(i);
		// A negative count, meaning the graph has no such objective, simply skips the loop.
		for (s32 c = 0; c < count; c++) {
			s32 type = -1;
			objective_graph_operand op{};
			if (!scenarioSourceObjectiveGraphGetCriterionType(i, c, &type) || !s_graphUsesObjectState(type)
					|| !scenarioSourceObjectiveGraphGetCriterionOperand(i, c, &op)) {
				continue;
			}
			defaultobj *obj = objFindByTagId(op.tagid);
			if (obj) {
				objectiveRecordObjectState(obj);
			} else {
				objectiveRecordMissingObjectState(op.tagid);
			}
		}
	}
}

// [SECTION] reset and stop

void objectivesReset(void)
{
	const s32 stage = g_Vars.stagenum;
	// Stages 0x5a to 0x5c keep the last index and the statuses. As the slots are still emptied
	// below, objectiveCheck then answers from those kept statuses.
	if (stage < 0x5a || stage > 0x5c) {
		g_ObjectiveLastIndex = -1;
		for (s32 i = 0; i < kMaxObjectives; i++) {
			g_ObjectiveStatuses[i] = OBJECTIVE_INCOMPLETE;
		}
	}
	g_ObjectiveChecksDisabled = 0;
	g_DebugForceCompleteCurrentMissionObjectives = 0;
	for (s32 i = 0; i < kMaxObjectives; i++) {
		// The slots and lists point into the setup stream, so they must not survive into a stage
		// with another stream.
		g_Objectives[i] = nullptr;
		s_ObjectiveCmdIndex[i] = -1;
	}
	g_HolographCriterias = nullptr;
	g_ThrowInRoomCriterias = nullptr;
	g_RoomEnteredCriterias = nullptr;
	g_BriefingObjs = nullptr;
	g_TagsLinkedList = nullptr;
}

void objectivesStop(void)
{
	for (s32 i = 0; i < kMaxObjectives; i++) {
		// Objectives with this flag count as achieved at the end unless they have failed:
		// incomplete becomes complete, failed stays failed. Only the stored status changes; a
		// later objectiveCheck would evaluate the record afresh.
		if (g_Objectives[i] && (g_Objectives[i]->flags & 0x01) && g_ObjectiveStatuses[i] != OBJECTIVE_FAILED) {
			g_ObjectiveStatuses[i] = OBJECTIVE_COMPLETE;
		}
	}
}

} // extern "C"
