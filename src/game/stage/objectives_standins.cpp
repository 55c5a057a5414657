/*
 * Weak least forms of what the objectives, the pads preparation and the
 * setup's model loading call of subsystems not built yet (declared in
 * game/objectivesvc.h and game/setup_modeldef.h): no level graph answers, HUD messages and network
 * messages go nowhere, nobody carries anything, and an object with a prop
 * is healthy. The owners replace them; the
 * tests put recording fakes in their place.
 */
#include "game/objectivesvc.h"
#include "game/setup_modeldef.h"
#include "game/pad.h"
#include "game/prop.h"
#include "scenario_source_runtime.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

/* Null form for executables without the scenario library: every pads file is native. */
QV_WEAK const u32 *scenarioSourcePadsGetWideOffsets(const void *padfiledata, s32 *out_count)
{
	(void)padfiledata;
	if (out_count) {
		*out_count = 0;
	}
	return nullptr;
}

/* Null forms of the objective graph runtime for programs without the mission library: no mission graph is ever
 * active, so the objectives code works natively. */
QV_WEAK s32 scenarioSourceObjectiveGraphIsActive(void)
{
	return 0;
}

QV_WEAK s32 scenarioSourceObjectiveGraphGetCriterionCount(s32 objective)
{
	(void)objective;
	return -1;
}

QV_WEAK s32 scenarioSourceObjectiveGraphGetCriterionType(s32 objective, s32 criterion, s32 *out_type)
{
	(void)objective;
	(void)criterion;
	(void)out_type;
	return 0;
}

QV_WEAK s32 scenarioSourceObjectiveGraphGetCriterionOperand(s32 objective, s32 criterion, objective_graph_operand *out)
{
	(void)objective;
	(void)criterion;
	(void)out;
	return 0;
}

QV_WEAK s32 scenarioSourceObjectiveGraphHasStageFlag(u32 mask, s32 *out_set)
{
	(void)mask;
	(void)out_set;
	return 0;
}

QV_WEAK s32 scenarioSourceObjectiveGraphRecordCheck(s32 objective, s32 status)
{
	(void)objective;
	return status;
}

QV_WEAK s32 scenarioSourceObjectiveGraphRecordCriterionStatus(void *criterion, u32 status)
{
	(void)criterion;
	(void)status;
	return 1;
}

QV_WEAK s32 scenarioSourceObjectiveGraphRecordEvaluate(s32 objective, s32 numcriteria)
{
	(void)objective;
	(void)numcriteria;
	return 0;
}

QV_WEAK void scenarioSourceObjectiveGraphRecordInsert(struct objective *objective)
{
	(void)objective;
}

QV_WEAK void scenarioSourceObjectiveGraphRecordObjectState(s32 tagid, s32 present, s32 healthy, s32 heldbyplayer)
{
	(void)tagid;
	(void)present;
	(void)healthy;
	(void)heldbyplayer;
}

QV_WEAK void scenarioSourceObjectiveGraphReportRuntimeMismatch(s32 objective, const char *action, const char *reason)
{
	(void)objective;
	(void)action;
	(void)reason;
}

QV_WEAK s32 scenarioSourceMissionGraphRecordPhase(const char *phase, const char *source)
{
	(void)phase;
	(void)source;
	return 1;
}

QV_WEAK s32 scenarioSourceLevelGraphCheckPadRoom(s32 pad, s32 room, const char *reason, s32 *out_match)
{
	LINK_FALLBACK();
	(void)pad;
	(void)room;
	(void)reason;
	(void)out_match;
	return 0;
}

QV_WEAK void hudmsgCreateWithFlags(const char *text, s32 type, u32 flags)
{
	LINK_FALLBACK();
	(void)text;
	(void)type;
	(void)flags;
}

QV_WEAK s32 objIsHealthy(struct defaultobj *obj)
{
	LINK_FALLBACK();
	return obj && obj->prop ? 1 : 0;
}

/* The characters' look-up without their presets, for programs that do not link them. */
QV_WEAK s32 chrGetPadRoom(struct chrdata *chr, s32 pad_id)
{
	LINK_FALLBACK();
	(void)chr;
	if (pad_id < 10000) {
		return pad_id;
	}
	pad p;
	padUnpack(pad_id - 10000, PADFIELD_ROOM, &p);
	return p.room;
}

/* Programs without the training modes have no record to mark. */
QV_WEAK void trainingSetHolographDone(void)
{
	LINK_FALLBACK();
}

} // extern "C"
