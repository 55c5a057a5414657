// Recording fakes of the services the objectives call (see objectives_fakes.h).
#include "objectives_fakes.h"

#include "lib/vars.h"

namespace {

// One global record holds both the answers a test prepares and the calls the objectives make. A
// test resets it, fills in fields through objectiveFakes(), runs the objective code and reads the
// recorded vectors back. The C-linkage functions below stand in for the real services and either
// look up an answer or append to a vector in call order.
ObjectiveFakes s_Fakes;

// Returns null for an unknown objective or an index outside its list: with two criteria, index 1
// is found, 2 and -1 are not. The pointer is valid only until the graph is changed or reset.
const ObjectiveFakeCriterion *s_criterion(s32 objective, s32 criterion)
{
	auto it = s_Fakes.graph.find(objective);
	if (it == s_Fakes.graph.end() || criterion < 0 || criterion >= (s32)it->second.size()) {
		return nullptr;
	}
	return &it->second[(size_t)criterion];
}

} // namespace

ObjectiveFakes &objectiveFakes()
{
	return s_Fakes;
}

void objectiveFakesReset()
{
	// Assigns over the same object, so references from objectiveFakes() stay valid while their
	// contents return to the defaults.
	s_Fakes = ObjectiveFakes();
}

extern "C" {

s32 lvGetDifficulty(void)
{
	return s_Fakes.difficulty;
}

s32 scenarioSourceObjectiveGraphIsActive(void)
{
	return s_Fakes.graphActive;
}

s32 scenarioSourceObjectiveGraphGetCriterionCount(s32 objective)
{
	if (!s_Fakes.graphActive) {
		return -1;
	}
	// -1 means no graph data, whereas a listed objective with no criteria gives 0.
	auto it = s_Fakes.graph.find(objective);
	return it == s_Fakes.graph.end() ? -1 : (s32)it->second.size();
}

s32 scenarioSourceObjectiveGraphGetCriterionType(s32 objective, s32 criterion, s32 *out_type)
{
	const ObjectiveFakeCriterion *c = s_criterion(objective, criterion);
	// On failure the output is left untouched, so callers must test the result first.
	if (!c || !c->hasType) {
		return 0;
	}
	*out_type = c->type;
	return 1;
}

s32 scenarioSourceObjectiveGraphGetCriterionOperand(s32 objective, s32 criterion, objective_graph_operand *out)
{
	const ObjectiveFakeCriterion *c = s_criterion(objective, criterion);
	if (!c || !c->hasOperand) {
		return 0;
	}
	*out = c->op;
	return 1;
}

s32 scenarioSourceObjectiveGraphHasStageFlag(u32 mask, s32 *out_set)
{
	// The return value says whether flags were recorded at all; out_set says whether any bit of
	// the mask is set. Flags 0x4 with mask 0x6 give 1.
	if (!s_Fakes.graphFlagsRecorded) {
		return 0;
	}
	if (out_set) {
		*out_set = (s_Fakes.graphStageFlags & mask) != 0;
	}
	return 1;
}

s32 scenarioSourceObjectiveGraphRecordCheck(s32 objective, s32 status)
{
	(void)objective;
	// Hands the status back unchanged, so the caller's own result stands.
	return status;
}

s32 scenarioSourceObjectiveGraphRecordCriterionStatus(void *criterion, u32 status)
{
	s_Fakes.criterionStatuses.push_back({criterion, status});
	return 1;
}

s32 scenarioSourceObjectiveGraphRecordEvaluate(s32 objective, s32 numcriteria)
{
	(void)numcriteria;
	s_Fakes.evaluates.push_back(objective);
	return s_Fakes.evaluateAccepts;
}

void scenarioSourceObjectiveGraphRecordInsert(struct objective *objective)
{
	s_Fakes.inserted.push_back(objective->index);
}

void scenarioSourceObjectiveGraphRecordObjectState(s32 tagid, s32 present, s32 healthy, s32 heldbyplayer)
{
	s_Fakes.objectStates.push_back({tagid, present, healthy, heldbyplayer});
}

void scenarioSourceObjectiveGraphReportRuntimeMismatch(s32 objective, const char *action, const char *reason)
{
	// Joined as "action: reason"; both strings must be non-null.
	s_Fakes.mismatches.push_back({objective, std::string(action) + ": " + reason});
}

s32 scenarioSourceMissionGraphRecordPhase(const char *phase, const char *source)
{
	s_Fakes.phases.push_back({phase, source});
	return 1;
}

s32 scenarioSourceLevelGraphCheckPadRoom(s32 pad, s32 room, const char *reason, s32 *out_match)
{
	(void)reason;
	auto it = s_Fakes.padRoomAnswers.find(pad);
	// Each answer pairs a known flag with a room. For {true, 12}, room 12 matches and 13 does not,
	// yet both calls return 1; an unknown pad returns 0.
	if (it == s_Fakes.padRoomAnswers.end() || !it->second.first) {
		return 0;
	}
	*out_match = room == it->second.second;
	return 1;
}

void hudmsgCreateWithFlags(const char *text, s32 type, u32 flags)
{
	(void)flags;
	s_Fakes.hudmsgs.push_back({text, type});
	// Kept in step with hudmsgs: the same index gives the player who was current when the message
	// was created.
	s_Fakes.hudPlayers.push_back(g_Vars.currentplayernum);
}

// The __wrap_ prefix is the linker's --wrap convention, which sends calls of invHasProp here. A
// player with no entry carries nothing.
s32 __wrap_invHasProp(struct prop *prop)
{
	auto it = s_Fakes.carried.find(g_Vars.currentplayernum);
	return it != s_Fakes.carried.end() && it->second.count(prop);
}

s32 objIsHealthy(struct defaultobj *obj)
{
	// Objects count as healthy unless a test lists them; null does not.
	return obj && !s_Fakes.unhealthy.count(obj);
}

void netmsgSvcObjectiveStatusQueue(s32 index, s32 status)
{
	s_Fakes.netStatuses.push_back({index, status});
}

s32 propGetScreenExtent(struct prop *prop, f32 *z, f32 *x1, f32 *y1, f32 *x2, f32 *y2)
{
	auto it = s_Fakes.screen.find(prop);
	if (it == s_Fakes.screen.end()) {
		return 0;
	}
	*z = it->second.z;
	*x1 = it->second.x1;
	*y1 = it->second.y1;
	*x2 = it->second.x2;
	*y2 = it->second.y2;
	return 1;
}

void trainingSetHolographDone(void)
{
	// A counter rather than a flag, so repeated calls show.
	s_Fakes.holographTraining++;
}

} // extern "C"
