/*
 * Gives game code one numbered vocabulary of actions and a C interface for binding keys to them
 * and asking about their state. An action's number ties the parts together: it selects a record
 * inside a mapping context and is the argument the state queries take. The contexts are global
 * objects, so a change made through a pointer to one is seen by all code that uses it. Events go
 * in through the dispatcher as SDL events, and results are read back by player and action, not by
 * key.
 */
#ifndef QV_ACTIONMAP_H
#define QV_ACTIONMAP_H
/*
 * The action map: device keys (virtkey.h) turned into named game actions
 * per player, through prioritised mapping contexts. Game code reads input
 * only through the action queries at the end of this header.
 *
 * Index:
 *   [SECTION] actions and records       the vocabulary and the contexts
 *   [SECTION] contexts and bindings     activation, binding, defaults
 *   [SECTION] key names and settings    binding strings, profiles, tuning
 *   [SECTION] frame and queries         dispatch, polling, action queries
 */
#include "types.h"
#include "virtkey.h"

#ifdef __cplusplus
extern "C" {
#endif

// A forward declaration is enough because only a pointer to the event is passed below, so
// including this header does not pull in the SDL headers.
union SDL_Event;

// [SECTION] actions and records

typedef enum InputAction {
	// Numbering starts at 0 and has no gaps because the values index the arrays in
	// InputMappingContext. Inserting an action in the middle renumbers all later ones, and the
	// position notes beside the list must move with them.
	ACTION_MOVE_FORWARD = 0,
	ACTION_MOVE_BACKWARD,
	ACTION_MOVE_LEFT,
	ACTION_MOVE_RIGHT,
	ACTION_AXIS_MOVE_X,
	ACTION_AXIS_MOVE_Y,
	ACTION_AIM_UP,
	ACTION_AIM_DOWN,
	ACTION_AIM_LEFT,
	ACTION_AIM_RIGHT,
	ACTION_AXIS_AIM_X, // 10
	ACTION_AXIS_AIM_Y,
	ACTION_CBUTTON_UP,
	ACTION_CBUTTON_DOWN,
	ACTION_CBUTTON_LEFT,
	ACTION_CBUTTON_RIGHT,
	ACTION_DPAD_UP,
	ACTION_DPAD_DOWN,
	ACTION_DPAD_LEFT,
	ACTION_DPAD_RIGHT,
	ACTION_FIRE_PRIMARY, // 20
	ACTION_FIRE_SECONDARY,
	ACTION_FIRE_MODE,
	ACTION_RELOAD,
	ACTION_USE,
	ACTION_CANCEL_USE,
	ACTION_THROW_WEAPON,
	ACTION_CROUCH,
	ACTION_JUMP,
	ACTION_SPRINT,
	ACTION_ZOOM_IN, // 30
	ACTION_ZOOM_OUT,
	ACTION_WEAPON_PREV,
	ACTION_WEAPON_NEXT,
	ACTION_WEAPON_1,
	ACTION_WEAPON_2,
	ACTION_WEAPON_3,
	ACTION_WEAPON_4,
	ACTION_WEAPON_5,
	ACTION_WEAPON_6,
	ACTION_VEHICLE_ACCELERATE, // 40
	ACTION_VEHICLE_BRAKE,
	ACTION_VEHICLE_STEER_LEFT,
	ACTION_VEHICLE_STEER_RIGHT,
	ACTION_VEHICLE_EXIT,
	ACTION_MENU_UP,
	ACTION_MENU_DOWN,
	ACTION_MENU_LEFT,
	ACTION_MENU_RIGHT,
	ACTION_MENU_TAB_PREV,
	ACTION_MENU_TAB_NEXT, // 50
	ACTION_PAUSE,
	ACTION_SCREENSHOT,
	ACTION_CONSOLE_TOGGLE,
	ACTION_DEBUG_TOGGLE,
	ACTION_CHEAT_ENTER,
	ACTION_SCORECARD,
	ACTION_FORGE_TOGGLE,
	ACTION_FORGE_ASCEND,
	ACTION_FORGE_DESCEND,
	ACTION_FORGE_BOOST, // 60
	ACTION_FORGE_PRECISION,
	ACTION_FORGE_SIDEBAR_TOGGLE,
	ACTION_FORGE_SIDEBAR_UP,
	ACTION_FORGE_SIDEBAR_DOWN,
	ACTION_FORGE_SIDEBAR_ACTIVATE,
	ACTION_FORGE_TAB_PREV,
	ACTION_FORGE_TAB_NEXT,
	ACTION_SCORECARD_HOLD,
	ACTION_SOCIAL_TOGGLE,
	ACTION_TESTSCEN_CYCLE_COUNT, // 70
	ACTION_TEXT_PASTE,
	ACTION_SKIP_CUTSCENE,
	ACTION_MENU_SECONDARY,
	ACTION_MENU_TERTIARY,
	ACTION_MENU_DELETE,
	ACTION_OBSERVER_SUBSET_PREV,
	ACTION_OBSERVER_SUBSET_NEXT,
	ACTION_OBSERVER_MEMBER_PREV,
	ACTION_OBSERVER_MEMBER_NEXT,
	ACTION_OBSERVER_CAMERA_TOGGLE, // 80
	ACTION_OBSERVER_FREEFLY,
	ACTION_OBSERVER_STOP,
	ACTION_OBSERVER_ASCEND,
	ACTION_OBSERVER_DESCEND,
	ACTION_VOICE_PTT,
	ACTION_FORGE_PLACE_CANCEL,
	ACTION_FORGE_BOT_ADD,
	ACTION_FORGE_BOT_REMOVE_ALL,
	ACTION_FORGE_BOT_FREEZE_TOGGLE,
	ACTION_FORGE_BOT_SPAWN_CYCLE, // 90
	ACTION_SKIN_BRUSH_DECREASE,
	ACTION_SKIN_BRUSH_INCREASE,
	ACTION_SKIN_TOOL_DRAW,
	ACTION_SKIN_TOOL_ERASE,
	ACTION_SKIN_TOOL_FILL,
	ACTION_SKIN_TOOL_EYEDROPPER,
	ACTION_SKIN_TOOL_LINE,
	ACTION_SKIN_GRID_TOGGLE,
	ACTION_SKIN_UV_TOGGLE,
	ACTION_SKIN_UNDO, // 100
	ACTION_SKIN_REDO,
	ACTION_SKIN_SAVE,
	ACTION_TESTSCEN_CYCLE_PREV,
	ACTION_TESTSCEN_VIS_TOGGLE,
	// The boundary is positional: an action that needs a profile name must be added above this
	// entry, with ACTION_NAMED_COUNT raised by the same amount. Added below, it stays outside the
	// named range.
	ACTION_MENU_SKIPUP, // 105: from here on no profile name
	ACTION_MENU_SKIPDOWN,
	ACTION_DEBUG_BOT_FREEZE,
	ACTION_DEBUG_INVINCIBILITY,
	ACTION_DEBUG_OVERLAY_TOGGLE,
	ACTION_DEBUG_MESH_TOGGLE, // 110
	ACTION_DEBUG_CULL_MODE_CYCLE,
	ACTION_DEBUG_TESTFIRE,
	ACTION_DEBUG_WIREFRAME_TOGGLE,
	ACTION_HOTSWAP_TOGGLE,
	ACTION_TOGGLE_FULLSCREEN,
	ACTION_TESTSCEN_GPU_FULL_TOGGLE,
	ACTION_VEHICLE_LOOK_X,
	ACTION_VEHICLE_LOOK_Y,
	ACTION_VEHICLE_HANDBRAKE,
	ACTION_VEHICLE_USE, // 120
	// Equals 121, one more than the last action, so it sizes arrays and is not itself a valid
	// index.
	ACTION_COUNT,
} InputAction;

/* Actions 0 to ACTION_NAMED_COUNT - 1 have a profile name. */
#define ACTION_NAMED_COUNT 105

#define ACTIONMAP_MAX_PLAYERS 4
#define ACTIONMAP_MAX_TRIGGERS 4
#define ACTIONMAP_MAX_ACTIVE 10
// Matches the twelve context objects declared below; adding another there makes this count stale
// unless it is raised too.
#define ACTIONMAP_NUM_IMCS 12
#define ACTIONMAP_BINDSTR_LEN 128
#define ACTIONMAP_HOLDSTR_LEN 512

/* Input classes, for device profiles and button prompts. */
enum {
	// The enum has no tag, so classes travel as plain s32 in the functions below and the compiler
	// does not check the range.
	INPUT_CLASS_MKB = 0,
	INPUT_CLASS_CONTROLLER = 1,
	INPUT_CLASS_CUSTOM = 2,
	INPUT_CLASS_ACCESSIBILITY = 3,
	INPUT_CLASS_HOTAS = 4,
	INPUT_CLASS_HOSAS = 5,
	INPUT_CLASS_MIXED = 6,
};

typedef struct InputTrigger {
	u32 vk; /* 0 = empty */
} InputTrigger;

// Readers must loop up to num_triggers and skip zero keys, not stop at the first zero. With only
// slot 2 bound, num_triggers is 3 while slots 0 and 1 hold 0, and stopping early would miss the
// binding.
typedef struct InputMapping {
	InputAction action;
	InputTrigger triggers[ACTIONMAP_MAX_TRIGGERS];
	/* Slots below it are in use (a skipped one may hold 0); slots at or beyond it hold 0. */
	s32 num_triggers;
} InputMapping;

// Both arrays are indexed directly by action number. A zero-filled mapping names action 0, which
// is the real ACTION_MOVE_FORWARD, so the action field alone cannot tell an empty record from a
// used one.
typedef struct InputMappingContext {
	const char *name;
	s32 priority;
	s32 active;
	InputMapping mappings[ACTION_COUNT];
	s32 has_mapping[ACTION_COUNT];
} InputMappingContext;

// No function here hands out this record; callers see it one value at a time through the queries.
// Its u32 millisecond fields can count about 49.7 days before wrapping to 0. Unsigned subtraction
// survives the wrap (10 minus 4294967290 gives 16), but comparing two stamps with less-than does
// not.
typedef struct ActionState {
	s32 held;
	s32 pressed;
	s32 released;
	f32 value;
	u32 down_time_ms;
	u32 up_time_ms;
	s32 hold_consumed;
	u32 hold_pin_full_until_ms;
	u32 hold_vis_grace_until_ms;
	f32 hold_vis_last_down_progress;
} ActionState;

extern InputMappingContext g_ImcGameplay;
extern InputMappingContext g_ImcMission;
extern InputMappingContext g_ImcCombatSim;
extern InputMappingContext g_ImcCutscene;
extern InputMappingContext g_ImcVehicle;
extern InputMappingContext g_ImcForgeSession;
extern InputMappingContext g_ImcForge;
extern InputMappingContext g_ImcObserver;
extern InputMappingContext g_ImcMenu;
extern InputMappingContext g_ImcPauseMenu;
extern InputMappingContext g_ImcDebugOverlay;
extern InputMappingContext g_ImcTextInput;

// [SECTION] contexts and bindings

/* Once at start-up, before the configuration file is read. */
void actionmapInit(void);

void imcActivate(InputMappingContext *imc);
void imcDeactivate(InputMappingContext *imc);
void imcSceneSetMission(void);
void imcSceneSetCombatSim(void);
void imcSceneClearGameplay(void);
void imcVehicleMount(void);
void imcVehicleDismount(void);
void imcCutsceneEnter(void);
void imcCutsceneExit(void);

// The result is a context pointer, not a status code, so testing it against 0 as success would
// read it backwards.
InputMappingContext *actionmapBind(InputMappingContext *imc, s32 player, s32 action, s32 slot, u32 vk);
void addBind(InputMappingContext *imc, s32 action, u32 vk);
void actionmapSetDefaults(InputMappingContext *imc, s32 player);

// Works from plain facts about a device instead of a handle, so it can be called with made-up
// values and no hardware attached.
s32 actionmapClassifyDeviceName(const char *name, s32 is_game_controller, s32 axis_count, s32 button_count, s32 hat_count);
s32 classifyControllerInstance(s32 jid);
s32 classifyJoystickInstance(s32 jid);
const char *actionmapInputClassLabel(s32 input_class);

s32 actionIsGameplayOnly(s32 action);
s32 actionIsBlockedInFreefly(s32 action);

// [SECTION] key names and settings

/* Pad and unknown names live in a static buffer until the next call. */
const char *actionmapGetVkName(u32 vk);
// The result is signed while key codes elsewhere are u32. Check it before using it as a key, since
// a negative value such as -1 would convert to 4294967295.
s32 actionmapGetVkByName(const char *name);
InputMappingContext *actionmapFindContextByName(const char *name);
// Check that the result lies within 0 to 120 before indexing a context's arrays with it.
s32 actionmapFindActionByName(const char *name);

void actionmapSaveBinds(void);
void actionmapLoadBinds(void);

s32 actionmapSaveProfileFile(const char *relpath);
s32 actionmapLoadProfileFile(const char *relpath);

s32 actionmapGetUseHoldThresholdMs(void);
void actionmapSetUseHoldThresholdMs(s32 ms);
s32 actionmapGetInteractHoldExtraTerminalMs(void);
void actionmapSetInteractHoldExtraTerminalMs(s32 ms);
s32 actionmapGetActionHoldMsOverride(s32 action);
void actionmapSetActionHoldMsOverride(s32 action, s32 ms);
s32 actionmapGetEffectiveHoldMs(s32 action);

f32 actionmapSnapSensUi(f32 ui);
// Interface values and multipliers are both bare f32, so the compiler cannot catch one passed for
// the other; convert here and below when crossing between the two scales.
f32 actionmapSensUiToMult(f32 ui);
f32 actionmapMultToSensUi(f32 mult);
f32 actionmapGetSensMoveUi(void);
f32 actionmapSetSensMoveUi(f32 ui);
f32 actionmapGetSensAimUi(void);
f32 actionmapSetSensAimUi(f32 ui);
f32 actionmapGetSensAdsUi(void);
f32 actionmapSetSensAdsUi(f32 ui);
f32 actionmapGetPcAdsZoomFovMul(void);
void actionmapRefreshStickMultFromUi(void);
f32 actionmapGetStickSensitivityMove(void);
f32 actionmapGetStickSensitivityAim(void);
f32 actionmapGetStickSensitivity(void);
f32 actionmapSetStickSensitivityMove(f32 v);
f32 actionmapSetStickSensitivityAim(f32 v);
f32 actionmapSetStickSensitivity(f32 v);
f32 actionmapGetStickDeadzoneMove(void);
void actionmapSetStickDeadzoneMove(f32 v);
f32 actionmapGetStickDeadzoneAim(void);
void actionmapSetStickDeadzoneAim(f32 v);
f32 actionmapGetStickDeadzone(void);
void actionmapSetStickDeadzone(f32 v);
s32 actionmapGetStickInvertY(void);
void actionmapSetStickInvertY(s32 v);
s32 actionmapGetMoveStickPhysicalLeft(void);
void actionmapSetMoveStickPhysicalLeft(s32 useLeft);
s32 actionmapGetSwapSticks(void);
void actionmapSetSwapSticks(s32 swapped);

// [SECTION] frame and queries

void actionmapDispatch(const union SDL_Event *ev);
void actionmapPollFrame(void);
void actionmapEndFrame(void);

s32 actionLayerAllows(s32 action);
s32 actionPressed(s32 player, s32 action);
s32 actionHeld(s32 player, s32 action);
s32 actionReleased(s32 player, s32 action);
f32 actionValue(s32 player, s32 action);
// Returns no status, so pass two valid addresses and set both floats beforehand if a fallback
// value matters.
void actionAxis(s32 player, s32 action, f32 *out_x, f32 *out_y);
// The threshold is signed but the stored times are u32; comparing them directly would turn a
// negative threshold into a huge one.
s32 actionHeldForMs(s32 player, s32 action, s32 threshold_ms);
s32 actionWasTap(s32 player, s32 action, s32 max_hold_ms);
s32 actionLastGestureHoldMs(s32 player, s32 action);
void actionConsumeHold(s32 player, s32 action);
s32 actionHoldConsumed(s32 player, s32 action);
f32 actionHoldProgress(s32 player, s32 action, s32 threshold_ms);
u32 actionHoldPressStartMs(s32 player, s32 action);

void actionmapFlushGameplayState(void);
// The count is in elements, not bytes: a list of three actions passes 3, not 12.
void actionmapFlushActionSet(const s32 *actions, s32 action_count);

s32 actionmapGetLastDevice(void);
s32 actionmapGetLastInputClass(void);

s32 actionmapCheckCheat(const s32 *seq, s32 len);
void actionmapClearCheat(void);

s32 actionmapInjectStateForSmoke(s32 player, s32 action, s32 down);
s32 actionmapResolveByName(const char *name);

#ifdef __cplusplus
}
#endif

#endif
