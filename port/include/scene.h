#ifndef QV_SCENE_H
#define QV_SCENE_H
/*
 * Scene events: game-flow code says what happened (a cutscene starts, the
 * player boards a vehicle, the pause menu opens ...) and this module pushes
 * and pops the matching input layers, keeping the handle of each layer it
 * pushed so the matching end event pops exactly that layer. Stage changes
 * go through sceneStageTransitionPrepare / sceneStageChangeTo, which call
 * the main loop and so live in the frame library (scene_stage.cpp).
 */
#include "inputlayer.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum SceneEvent {
	SCENE_EVENT_BOOT_COMPLETE = 0,
	SCENE_EVENT_STAGE_LOADING = 1,
	SCENE_EVENT_STAGE_READY = 2,
	SCENE_EVENT_GAMEPLAY_START = 3,
	SCENE_EVENT_CUTSCENE_START = 4,
	SCENE_EVENT_CUTSCENE_END = 5,
	SCENE_EVENT_PAUSE_OPEN = 6,
	SCENE_EVENT_PAUSE_CLOSE = 7,
	SCENE_EVENT_VEHICLE_BOARD = 8,    /* payload: optional s32 seat, 1 = turret */
	SCENE_EVENT_VEHICLE_DISMOUNT = 9,
	SCENE_EVENT_OBSERVER_ENTER = 10,  /* payload: optional s32 source id */
	SCENE_EVENT_OBSERVER_EXIT = 11,   /* payload: optional s32 source id */
	SCENE_EVENT_STAGE_TEARDOWN = 12,
	SCENE_EVENT_DISCONNECT = 13,
	SCENE_EVENT_COUNT = 14,
} SceneEvent;

typedef struct SceneFireCounts {
	s32 fire_count[SCENE_EVENT_COUNT];
	s32 reject_count[SCENE_EVENT_COUNT];
} SceneFireCounts;

/* Flags of a stage transition. */
#define SCENE_TRANSITION_CLEAR_MANIFEST 0x01
#define SCENE_TRANSITION_RELEASE_MENUS 0x02
#define SCENE_TRANSITION_DISCONNECT 0x04

void sceneInit(void);
void sceneShutdown(void);
/* 0 on success; -1 for an unknown event; -2 to -7 when the event's layer could not be set up. */
s32 sceneFire(SceneEvent event, const void *payload);
LayerType sceneCurrentLayer(void);
const SceneFireCounts *sceneInstrumentGet(void);
void sceneInstrumentReset(SceneFireCounts *out);
const char *sceneStageTransitionReason(const char *reason);
void sceneStageTransitionPrepare(u32 flags, const char *reason);
void sceneStageChangeTo(s32 stagenum, u32 flags, const char *reason);

#ifdef __cplusplus
}
#endif

#endif
