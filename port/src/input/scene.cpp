/*
 * Scene events: the game flow's translation into input layers.
 *
 * The layer stack's bottom is the boot layer; BOOT_COMPLETE and the stage
 * events rebuild "boot, gameplay" from it. Cutscene, pause, vehicle and
 * observer layers are pushed by their start events, at most one of each
 * kind, and this module keeps each returned handle so the end event pops
 * exactly that layer. A kept handle whose layer is gone (the stage events
 * and the menu bridge's repair abort layers without telling this module)
 * counts as free. A layer that is no longer on top when its end event
 * comes takes everything pushed above it along (an abort from the top), and
 * the handles of those layers are forgotten, so their own end events later
 * do nothing. Teardown and disconnect forget every handle and cut the stack
 * back to its bottom layer.
 *
 * Rejections are counted per event and returned as codes, never logged.
 *
 * The stage-transition half (sceneStageTransitionPrepare, sceneStageChangeTo)
 * needs the main loop, so it lives in the frame library (scene_stage.cpp).
 */
#include "scene.h"

#include <string.h>


static LayerHandle s_CutsceneHandle;
static LayerHandle s_PauseHandle;
static LayerHandle s_VehicleHandle;
static LayerHandle s_ObserverHandle;
static s32 s_ObserverSource = -1;
static SceneObserverPayload s_ObserverPayload = { -1 };
static SceneFireCounts s_Counts;

static void s_clearHandle(LayerHandle *h)
{
	memset(h, 0, sizeof(*h));
}

static bool s_held(const LayerHandle *h)
{
	return h->generation != 0;
}

/* A tracked handle whose layer the stack no longer holds (an abort or a
 * repair took it) is free: the next start event pushes a fresh layer. */
static bool s_live(const LayerHandle *h)
{
	return s_held(h) && handleIsValid(h);
}

static void s_resetObserver(void)
{
	s_ObserverSource = -1;
	s_ObserverPayload.source = -1;
}

static void s_forgetAll(void)
{
	s_clearHandle(&s_CutsceneHandle);
	s_clearHandle(&s_PauseHandle);
	s_clearHandle(&s_VehicleHandle);
	s_clearHandle(&s_ObserverHandle);
	s_resetObserver();
}

void sceneInit(void)
{
	s_forgetAll();
	memset(&s_Counts, 0, sizeof(s_Counts));
}

void sceneShutdown(void)
{
	s_forgetAll();
}

LayerType sceneCurrentLayer(void)
{
	return inputLayerTopType();
}

const SceneFireCounts *sceneInstrumentGet(void)
{
	return &s_Counts;
}

void sceneInstrumentReset(SceneFireCounts *out)
{
	if (out) {
		*out = s_Counts;
	}
	memset(&s_Counts, 0, sizeof(s_Counts));
}

/* Forgets every tracked handle lying in the top `count` layers, or no longer valid. */
static void sceneClearTrackedHandlesInRange(s32 count)
{
	if (count <= 0) {
		return;
	}
	LayerHandle *const tracked[] = { &s_CutsceneHandle, &s_PauseHandle, &s_VehicleHandle, &s_ObserverHandle };
	for (LayerHandle *h : tracked) {
		if (!s_held(h)) {
			continue;
		}
		const s32 d = inputLayerHandleDistanceFromTop(h);
		if (d < 0 || (d > 0 && d <= count)) {
			s_clearHandle(h);
			if (h == &s_ObserverHandle) {
				s_resetObserver();
			}
		}
	}
}

static void scenePopTrackedLayer(LayerHandle *slot, SceneEvent event)
{
	if (!s_held(slot)) {
		return;
	}
	const s32 r = inputLayerPop(slot, NULL);
	if (r != 0) {
		s_Counts.reject_count[event]++;
	}
	if (r == -2) {
		const s32 d = inputLayerHandleDistanceFromTop(slot);
		if (d > 0) {
			sceneClearTrackedHandlesInRange(d);
			inputLayerAbort(d, LAYER_ABORT_REPAIR);
		}
	}
	s_clearHandle(slot);
}

static void s_abortAboveBottom(void)
{
	const s32 depth = inputLayerDepth();
	if (depth > 1) {
		inputLayerAbort(depth - 1, LAYER_ABORT_REPAIR);
	}
}

/* Pushes a tracked layer once; 0, or `code` when the stack refused it. */
static s32 s_pushTracked(LayerHandle *slot, const LayerDef *def, void *payload, SceneEvent event, s32 code)
{
	if (s_live(slot)) {
		return 0;
	}
	*slot = inputLayerPush(def, payload);
	if (!s_held(slot)) {
		s_Counts.reject_count[event]++;
		return code;
	}
	return 0;
}

static s32 s_payloadValue(const void *payload, s32 none)
{
	return payload ? *(const s32 *)payload : none;
}

s32 sceneFire(SceneEvent event, const void *payload)
{
	if ((u32)event >= SCENE_EVENT_COUNT) {
		return -1;
	}
	s_Counts.fire_count[event]++;
	switch (event) {
	case SCENE_EVENT_BOOT_COMPLETE:
		s_abortAboveBottom();
		if (inputLayerTopType() != LAYER_BOOT) {
			s_Counts.reject_count[event]++;
			return -2;
		}
		inputLayerPush(&g_LayerGameplay, NULL);
		return 0;
	case SCENE_EVENT_STAGE_LOADING:
		return 0;
	case SCENE_EVENT_STAGE_READY:
	case SCENE_EVENT_GAMEPLAY_START:
		if (inputLayerTopType() == LAYER_GAMEPLAY) {
			return 0;
		}
		s_abortAboveBottom();
		if (inputLayerTopType() != LAYER_BOOT) {
			s_Counts.reject_count[event]++;
			return -3;
		}
		inputLayerPush(&g_LayerGameplay, NULL);
		return 0;
	case SCENE_EVENT_CUTSCENE_START:
		return s_pushTracked(&s_CutsceneHandle, &g_LayerCutscene, NULL, event, -4);
	case SCENE_EVENT_PAUSE_OPEN:
		return s_pushTracked(&s_PauseHandle, &g_LayerMenu, NULL, event, -5);
	case SCENE_EVENT_VEHICLE_BOARD: {
		const LayerDef *def = s_payloadValue(payload, 0) == 1 ? &g_LayerVehicleTurret : &g_LayerVehicleDriver;
		return s_pushTracked(&s_VehicleHandle, def, NULL, event, -6);
	}
	case SCENE_EVENT_OBSERVER_ENTER: {
		if (s_live(&s_ObserverHandle)) {
			return 0;
		}
		s_ObserverSource = s_payloadValue(payload, -1);
		s_ObserverPayload.source = s_ObserverSource;
		const s32 r = s_pushTracked(&s_ObserverHandle, &g_LayerObserver, &s_ObserverPayload, event, -7);
		if (r != 0) {
			s_ObserverSource = -1;
		}
		return r;
	}
	case SCENE_EVENT_CUTSCENE_END:
		scenePopTrackedLayer(&s_CutsceneHandle, event);
		return 0;
	case SCENE_EVENT_PAUSE_CLOSE:
		scenePopTrackedLayer(&s_PauseHandle, event);
		return 0;
	case SCENE_EVENT_VEHICLE_DISMOUNT:
		scenePopTrackedLayer(&s_VehicleHandle, event);
		return 0;
	case SCENE_EVENT_OBSERVER_EXIT: {
		const s32 source = s_payloadValue(payload, -1);
		if (s_held(&s_ObserverHandle) && payload && s_ObserverSource >= 0 && source >= 0 &&
			source != s_ObserverSource) {
			return 0; // the exit of another source
		}
		scenePopTrackedLayer(&s_ObserverHandle, event);
		s_resetObserver();
		return 0;
	}
	case SCENE_EVENT_STAGE_TEARDOWN:
	case SCENE_EVENT_DISCONNECT:
		s_forgetAll();
		s_abortAboveBottom();
		return 0;
	default:
		return -1;
	}
}

const char *sceneStageTransitionReason(const char *reason)
{
	return reason ? reason : "(unspecified)";
}
