/*
 * Input layers: the gameplay-side stack of what kind of play is going on.
 *
 * Scene events push and pop layers as the game flow changes; the input
 * context stack publishes menu ownership as the menu layer. The top
 * layer's action set (when it has one) is the only way gameplay-only
 * actions get through the action map's filter; layers without a set
 * restrict nothing themselves. The cutscene, vehicle driver and observer
 * layers switch their mapping contexts and flush the affected action
 * states when they come and go.
 *
 * Handles: every push takes a fresh generation (1, 2, ... wrapping back to
 * 1 after 2147483647) and stores it in the slot; the caller keeps a copy
 * of the handle. A pop or abort clears the slot's generation, so a kept
 * handle goes invalid for good: a later push into the same slot carries a
 * new generation, and the old handle can neither name the new layer nor
 * pop it. A layer removed by an abort gets only its on_abort, never its
 * on_pop. The generation counter runs on across re-initialisation and
 * shut-down for the same reason: restarting it at 1 would revive handles
 * kept from before.
 *
 * Main thread only.
 */
#include "inputlayer.h"

#include <string.h>

#include "actionmap.h"

// [SECTION] definitions

static const s32 s_CutsceneActionSet[] = {
	ACTION_SKIP_CUTSCENE, ACTION_USE, ACTION_CANCEL_USE, ACTION_FIRE_PRIMARY, ACTION_FIRE_SECONDARY,
	ACTION_PAUSE, ACTION_FIRE_MODE, ACTION_RELOAD, ACTION_WEAPON_NEXT,
};

static const s32 s_VehicleDriverActionSet[] = {
	ACTION_VEHICLE_ACCELERATE, ACTION_VEHICLE_BRAKE, ACTION_VEHICLE_STEER_LEFT, ACTION_VEHICLE_STEER_RIGHT,
	ACTION_VEHICLE_EXIT, ACTION_VEHICLE_LOOK_X, ACTION_VEHICLE_LOOK_Y, ACTION_VEHICLE_HANDBRAKE,
	ACTION_VEHICLE_USE, ACTION_AXIS_AIM_X, ACTION_AXIS_AIM_Y, ACTION_PAUSE,
};

static const s32 s_ObserverActionSet[] = {
	ACTION_AXIS_MOVE_X, ACTION_AXIS_MOVE_Y, ACTION_AXIS_AIM_X, ACTION_AXIS_AIM_Y,
	ACTION_MOVE_FORWARD, ACTION_MOVE_BACKWARD, ACTION_MOVE_LEFT, ACTION_MOVE_RIGHT,
	ACTION_FORGE_TOGGLE, ACTION_FORGE_ASCEND, ACTION_FORGE_DESCEND, ACTION_FORGE_BOOST,
	ACTION_FORGE_PRECISION, ACTION_FORGE_SIDEBAR_TOGGLE, ACTION_FORGE_SIDEBAR_UP,
	ACTION_FORGE_SIDEBAR_DOWN, ACTION_FORGE_SIDEBAR_ACTIVATE, ACTION_FORGE_TAB_PREV,
	ACTION_FORGE_TAB_NEXT, ACTION_FORGE_PLACE_CANCEL, ACTION_FORGE_BOT_ADD,
	ACTION_FORGE_BOT_REMOVE_ALL, ACTION_FORGE_BOT_FREEZE_TOGGLE, ACTION_FORGE_BOT_SPAWN_CYCLE,
	ACTION_OBSERVER_SUBSET_PREV, ACTION_OBSERVER_SUBSET_NEXT, ACTION_OBSERVER_MEMBER_PREV,
	ACTION_OBSERVER_MEMBER_NEXT, ACTION_OBSERVER_CAMERA_TOGGLE, ACTION_OBSERVER_FREEFLY,
	ACTION_OBSERVER_STOP, ACTION_OBSERVER_ASCEND, ACTION_OBSERVER_DESCEND, ACTION_PAUSE,
};

static s32 s_ObserverActiveSource = -1;

#define OBSERVER_SOURCE_SPECTATOR 3

static int onCutscenePush(void *payload)
{
	imcCutsceneEnter();
	actionmapFlushGameplayState();
	actionmapFlushActionSet(s_CutsceneActionSet, ARRAYCOUNT(s_CutsceneActionSet));
	return 0;
}

static void onCutscenePop(void *result_out)
{
	imcCutsceneExit();
}

static void onCutsceneAbort(s32 reason_code)
{
	imcCutsceneExit();
}

static int onVehicleDriverPush(void *payload)
{
	imcVehicleMount();
	actionmapFlushGameplayState();
	actionmapFlushActionSet(s_VehicleDriverActionSet, ARRAYCOUNT(s_VehicleDriverActionSet));
	return 0;
}

static void onVehicleDriverPop(void *result_out)
{
	imcVehicleDismount();
	actionmapFlushActionSet(s_VehicleDriverActionSet, ARRAYCOUNT(s_VehicleDriverActionSet));
}

static void onVehicleDriverAbort(s32 reason_code)
{
	imcVehicleDismount();
	actionmapFlushActionSet(s_VehicleDriverActionSet, ARRAYCOUNT(s_VehicleDriverActionSet));
}

static int onObserverPush(void *payload)
{
	s_ObserverActiveSource = payload ? ((const SceneObserverPayload *)payload)->source : -1;
	if (s_ObserverActiveSource == OBSERVER_SOURCE_SPECTATOR) {
		imcActivate(&g_ImcObserver);
	}
	actionmapFlushActionSet(s_ObserverActionSet, ARRAYCOUNT(s_ObserverActionSet));
	return 0;
}

static void s_observerLeave(void)
{
	actionmapFlushActionSet(s_ObserverActionSet, ARRAYCOUNT(s_ObserverActionSet));
	if (s_ObserverActiveSource == OBSERVER_SOURCE_SPECTATOR) {
		imcDeactivate(&g_ImcObserver);
	}
	s_ObserverActiveSource = -1;
}

static void onObserverPop(void *result_out)
{
	s_observerLeave();
}

static void onObserverAbort(s32 reason_code)
{
	s_observerLeave();
}

const LayerDef g_LayerBoot = {LAYER_BOOT, "Boot", NULL, 0, NULL, NULL, NULL, NULL, 0, 0};
const LayerDef g_LayerGameplay = {LAYER_GAMEPLAY, "Gameplay", NULL, 0, NULL, NULL, NULL, &g_ImcGameplay, 1, 0};
const LayerDef g_LayerCutscene = {LAYER_CUTSCENE, "Cutscene", s_CutsceneActionSet, ARRAYCOUNT(s_CutsceneActionSet),
	onCutscenePush, onCutscenePop, onCutsceneAbort, &g_ImcCutscene, 0, 0};
const LayerDef g_LayerMenu = {LAYER_MENU, "Menu", NULL, 0, NULL, NULL, NULL, &g_ImcMenu, 0, 1};
const LayerDef g_LayerVehicleDriver = {LAYER_VEHICLE_DRIVER, "VehicleDriver", s_VehicleDriverActionSet,
	ARRAYCOUNT(s_VehicleDriverActionSet), onVehicleDriverPush, onVehicleDriverPop, onVehicleDriverAbort, &g_ImcVehicle, 1, 0};
const LayerDef g_LayerVehicleTurret = {LAYER_VEHICLE_TURRET, "VehicleTurret", NULL, 0, NULL, NULL, NULL, NULL, 1, 0};
const LayerDef g_LayerObserver = {LAYER_OBSERVER, "Observer", s_ObserverActionSet, ARRAYCOUNT(s_ObserverActionSet),
	onObserverPush, onObserverPop, onObserverAbort, &g_ImcObserver, 1, 0};

// [SECTION] stack

static LayerHandle s_Stack[LAYER_STACK_MAX];
static s32 s_Depth;
static s32 s_NextGeneration = 1;

static const LayerHandle s_NullHandle = {0, 0, NULL, NULL};

s32 handleIsValid(const LayerHandle *h)
{
	return h && h->slot >= 0 && h->slot < s_Depth && h->generation != 0
		&& h->generation == s_Stack[h->slot].generation;
}

static void s_clearSlot(s32 slot)
{
	s_Stack[slot].generation = 0;
	s_Stack[slot].def = NULL;
	s_Stack[slot].payload = NULL;
}

LayerHandle inputLayerPush(const LayerDef *def, void *payload)
{
	if (!def || s_Depth >= LAYER_STACK_MAX) {
		return s_NullHandle;
	}
	s32 slot = s_Depth;
	LayerHandle *h = &s_Stack[slot];
	h->slot = slot;
	h->generation = s_NextGeneration;
	s_NextGeneration = s_NextGeneration == 0x7FFFFFFF ? 1 : s_NextGeneration + 1;
	h->def = def;
	h->payload = payload;
	s_Depth++;
	LayerHandle copy = *h;
	if (def->on_push) {
		def->on_push(payload);
	}
	return copy;
}

s32 inputLayerPop(const LayerHandle *h, void *result_out)
{
	if (!handleIsValid(h)) {
		return -1;
	}
	if (h->slot != s_Depth - 1) {
		return -2;
	}
	s32 slot = h->slot;
	const LayerDef *def = s_Stack[slot].def;
	if (def && def->on_pop) {
		def->on_pop(result_out);
	}
	s_clearSlot(slot);
	s_Depth--;
	return 0;
}

void inputLayerAbort(s32 from_top, s32 reason_code)
{
	s32 n = from_top < s_Depth ? from_top : s_Depth;
	for (s32 i = 0; i < n; i++) {
		s32 slot = s_Depth - 1;
		const LayerDef *def = s_Stack[slot].def;
		if (def && def->on_abort) {
			def->on_abort(reason_code);
		}
		s_clearSlot(slot);
		s_Depth--;
	}
}

LayerHandle inputLayerInit(void)
{
	inputLayerAbort(s_Depth, LAYER_ABORT_REINIT);
	memset(s_Stack, 0, sizeof(s_Stack));
	s_Depth = 0;
	s_ObserverActiveSource = -1;
	return inputLayerPush(&g_LayerBoot, NULL);
}

void inputLayerShutdown(void)
{
	inputLayerAbort(s_Depth, LAYER_ABORT_SHUTDOWN);
	s_Depth = 0;
}

// [SECTION] queries

LayerHandle inputLayerTop(void)
{
	return s_Depth > 0 ? s_Stack[s_Depth - 1] : s_NullHandle;
}

LayerType inputLayerTopType(void)
{
	return (s_Depth > 0 && s_Stack[s_Depth - 1].def) ? s_Stack[s_Depth - 1].def->type : LAYER_TYPE_COUNT;
}

s32 inputLayerDepth(void)
{
	return s_Depth;
}

s32 inputLayerHas(LayerType t)
{
	for (s32 i = 0; i < s_Depth; i++) {
		if (s_Stack[i].def && s_Stack[i].def->type == t) {
			return 1;
		}
	}
	return 0;
}

const LayerDef *inputLayerHandleDef(const LayerHandle *h)
{
	return handleIsValid(h) ? s_Stack[h->slot].def : NULL;
}

s32 inputLayerHandleDistanceFromTop(const LayerHandle *h)
{
	return handleIsValid(h) ? s_Depth - h->slot : -1;
}
