#ifndef QV_GAME_OBJECTIVESVC_H
#define QV_GAME_OBJECTIVESVC_H
/*
 * What the objectives call of subsystems not built yet: the objective,
 * mission and level graphs of public stage packages, HUD messages, the
 * inventory, object health, the objective-status network message, screen
 * extents of props and the training state. src/game/stage/objectives_standins.cpp
 * holds weak least forms (`git grep STANDIN`); the tests put recording
 * fakes in their place.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

struct prop;
struct chrdata;
struct defaultobj;
struct objective;

/* A graph criterion's view of what it watches. */
typedef struct objective_graph_operand {
	s32 type;
	s32 tagid;
	u32 stageflags;
	u32 runtimestatus;
	s32 runtimestatusvalid;
	s32 present;
	s32 healthy;
	s32 heldbyplayer;
	s32 objectstatevalid;
} objective_graph_operand;

// [SECTION] objective, mission and level graphs

s32 scenarioSourceObjectiveGraphIsActive(void);
s32 scenarioSourceObjectiveGraphGetCriterionCount(s32 objective);
s32 scenarioSourceObjectiveGraphGetCriterionType(s32 objective, s32 criterion, s32 *out_type);
s32 scenarioSourceObjectiveGraphGetCriterionOperand(s32 objective, s32 criterion, objective_graph_operand *out);
s32 scenarioSourceObjectiveGraphHasStageFlag(u32 mask, s32 *out_set);
s32 scenarioSourceObjectiveGraphRecordCheck(s32 objective, s32 status);
s32 scenarioSourceObjectiveGraphRecordCriterionStatus(void *criterion, u32 status);
s32 scenarioSourceObjectiveGraphRecordEvaluate(s32 objective, s32 numcriteria);
void scenarioSourceObjectiveGraphRecordInsert(struct objective *objective);
void scenarioSourceObjectiveGraphRecordObjectState(s32 tagid, s32 present, s32 healthy, s32 heldbyplayer);
void scenarioSourceObjectiveGraphReportRuntimeMismatch(s32 objective, const char *action, const char *reason);
s32 scenarioSourceMissionGraphRecordPhase(const char *phase, const char *source);
s32 scenarioSourceLevelGraphCheckPadRoom(s32 pad, s32 room, const char *reason, s32 *out_match);

// [SECTION] HUD, inventory, objects, network and training

void hudmsgCreateWithFlags(const char *text, s32 type, u32 flags);
/* True when the current player carries the prop. */
s32 invHasProp(struct prop *prop);
/* True when the object is intact enough to count as healthy. */
s32 objIsHealthy(struct defaultobj *obj);
/* The room of a pad as the characters see it (-1 when none). */
s32 chrGetPadRoom(struct chrdata *chr, s32 padnum);
/* Queues the objective-status message on the reliable broadcast buffer. */
void netmsgSvcObjectiveStatusQueue(s32 index, s32 status) __attribute__((weak)); /* the network library's */
/* The prop's view depth and its projected on-screen box; 0 when it has none. */
s32 propGetScreenExtent(struct prop *prop, f32 *z, f32 *x1, f32 *y1, f32 *x2, f32 *y2) __attribute__((weak)); /* the objects' */
void trainingSetHolographDone(void);

#ifdef __cplusplus
}
#endif

#endif
