#ifndef QV_GAME_OBJECTIVES_H
#define QV_GAME_OBJECTIVES_H
/*
 * Objectives and tags of a solo or co-operative mission: the per-stage
 * registry filled while the setup walks its command stream, the tag table
 * by number, briefings, the room-entered, throw-in-room and holograph
 * criteria, and the once-per-tick evaluation with its HUD messages.
 * Statuses: 0 incomplete, 1 complete, 2 failed. Main thread only.
 */
#include "types.h"
#include "game/setup.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OBJECTIVE_INCOMPLETE 0
#define OBJECTIVE_COMPLETE   1
#define OBJECTIVE_FAILED     2

extern objective *g_Objectives[10];
extern u32 g_ObjectiveStatuses[10];
extern s32 g_ObjectiveLastIndex;
extern tag *g_TagsLinkedList;
extern tag **g_TagPtrs;
extern s32 g_NumTags;
extern briefingobj *g_BriefingObjs;
extern criteria_roomentered *g_RoomEnteredCriterias;
extern criteria_throwinroom *g_ThrowInRoomCriterias;
extern criteria_holograph *g_HolographCriterias;
extern s32 g_ObjectiveChecksDisabled;
extern s32 g_DebugForceCompleteCurrentMissionObjectives;

// [SECTION] tags

void tagInsert(tag *tag);
void tagsReset(void);
tag *tagFindById(s32 tag_id);
defaultobj *objFindByTagId(s32 tag_id);
s32 objGetTagNum(defaultobj *obj);

// [SECTION] registry

void briefingInsert(briefingobj *obj);
void objectiveInsert(objective *objective);
void objectiveAddRoomEnteredCriteria(criteria_roomentered *criteria);
void objectiveAddThrowInRoomCriteria(criteria_throwinroom *criteria);
void objectiveAddHolographCriteria(criteria_holograph *criteria);

// [SECTION] evaluation

s32 objectiveGetCount(void);
char *objectiveGetText(s32 index);
s32 objectiveGetDifficultyBits(s32 index);
s32 objectiveMergeRequirementStatus(s32 status, s32 requirement);
s32 objectiveEvaluateRequirement(const u32 *cmd);
s32 objectiveCheck(s32 index);
s32 objectiveIsAllComplete(void);
void objectivesCheckAll(void);
void objectivesShowHudmsg(char *text, s32 type);
void objectivesDisableChecking(void);
s32 objectivesDebugCompleteCurrentMission(void);
void objectivesReset(void);
void objectivesStop(void);

// [SECTION] criteria

void objectiveCheckRoomEntered(s32 currentroom);
void objectiveCheckThrowInRoom(s32 weaponnum, RoomNum *inrooms);
void objectiveCheckHolograph(f32 maxdist);

// [SECTION] graph bridge

void objectiveRecordObjectState(defaultobj *obj);
void objectiveRecordPropState(struct prop *prop);
void objectiveRecordMissingObjectState(s32 tag_id);
void objectiveSeedGraphObjectStates(void);
s32 objectivePropHeldByMissionPlayer(struct prop *prop);

#ifdef __cplusplus
}
#endif

#endif
