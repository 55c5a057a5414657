#ifndef QV_INPUTLAYER_H
#define QV_INPUTLAYER_H
/*
 * Input layers: a stack (at most 16) that says what kind of play is going
 * on (boot, gameplay, cutscene, menu, vehicle driver or turret, observer).
 * A layer with an action set restricts the gameplay-only actions that get
 * through the action map's queries to those in its set.
 *
 * Handles are values the owner keeps: slot, generation, definition and
 * payload. A handle is valid while its slot lies below the depth and the
 * slot still carries the handle's generation, so a handle kept after its
 * layer was popped or aborted stays invalid even when a later push reuses
 * the slot. A handle with generation 0 is the null handle (failed push,
 * empty stack).
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct InputMappingContext;

typedef enum LayerType {
	LAYER_BOOT = 0,
	LAYER_GAMEPLAY = 1,
	LAYER_CUTSCENE = 2,
	LAYER_MENU = 3,
	LAYER_VEHICLE_DRIVER = 4,
	LAYER_VEHICLE_TURRET = 5,
	LAYER_OBSERVER = 6,
	LAYER_TYPE_COUNT = 7,
} LayerType;

typedef int (*LayerOnPushFn)(void *payload);
typedef void (*LayerOnPopFn)(void *result_out);
typedef void (*LayerOnAbortFn)(s32 reason_code);

typedef struct LayerDef {
	LayerType type;
	const char *name;
	const s32 *action_set; /* gameplay-only actions still usable; null: no restriction */
	s32 action_set_count;
	LayerOnPushFn on_push;
	LayerOnPopFn on_pop;
	LayerOnAbortFn on_abort;
	/* Descriptive only: the callbacks switch contexts themselves, and the
	 * mouse follows the input context stack. */
	struct InputMappingContext *imc;
	s32 wants_relative_mouse;
	s32 wants_visible_cursor;
} LayerDef;

typedef struct LayerHandle {
	s32 slot;
	s32 generation; /* 0: null handle */
	const LayerDef *def;
	void *payload;
} LayerHandle;

/* Payload of the observer layer: 3 the spectator, 1 the level editor's observer camera. */
typedef struct SceneObserverPayload {
	s32 source;
} SceneObserverPayload;

#define LAYER_STACK_MAX 16

/* Abort reasons. */
#define LAYER_ABORT_REPAIR 0
#define LAYER_ABORT_REINIT (-1)
#define LAYER_ABORT_SHUTDOWN (-2)

extern const LayerDef g_LayerBoot;
extern const LayerDef g_LayerGameplay;
extern const LayerDef g_LayerCutscene;
extern const LayerDef g_LayerMenu;
extern const LayerDef g_LayerVehicleDriver;
extern const LayerDef g_LayerVehicleTurret;
extern const LayerDef g_LayerObserver;

/* After the configuration is loaded; returns the boot layer's handle. */
LayerHandle inputLayerInit(void);
void inputLayerShutdown(void);

/* The null handle for a null definition or a full stack. */
LayerHandle inputLayerPush(const LayerDef *def, void *payload);
/* 0 popped; -1 the handle is not valid; -2 the layer is not the top one. */
s32 inputLayerPop(const LayerHandle *h, void *result_out);
void inputLayerAbort(s32 from_top, s32 reason_code);

LayerHandle inputLayerTop(void);
LayerType inputLayerTopType(void);
s32 inputLayerDepth(void);
s32 inputLayerHas(LayerType t);
const LayerDef *inputLayerHandleDef(const LayerHandle *h);
s32 inputLayerHandleDistanceFromTop(const LayerHandle *h);
s32 handleIsValid(const LayerHandle *h);

#ifdef __cplusplus
}
#endif

#endif
