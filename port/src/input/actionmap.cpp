/*
 * The action map: actions, mapping contexts and default bindings.
 *
 * An action (InputAction, 0 to 120) is something the game asks about
 * ("jump held?"), never a key. A mapping context binds up to four virtual
 * keys to each action it maps; one context serves all four players, and
 * the player of a binding is the player of its key (pad block n is player
 * n - 1, keyboard and mouse are player 0). Twelve contexts exist; the
 * active ones sit on a stack of at most ten ordered by priority, highest
 * first, and a key resolves through the first context on that stack that
 * binds it (actionmap_poll.cpp). Gameplay is always active; scene,
 * vehicle, cutscene, observer, menu and editor contexts come and go with
 * the game flow.
 *
 * Removing a player's keys from a mapping moves the kept keys down and
 * clears every freed slot, so a later bind into "the first free slot"
 * can never bring a removed key back.
 *
 * Index:
 *   [SECTION] names and sets      action names, gameplay-only and free-fly sets
 *   [SECTION] contexts            the twelve contexts, activation, scene scope
 *   [SECTION] bindings            bind, remove, defaults per context
 *   [SECTION] init                start-up order
 *   [SECTION] device classes      classification of device names
 */
#include "actionmap.h"

#include <SDL2/SDL.h>
#include <string.h>

#include "actionmap_internal.h"
#include "system.h"

// [SECTION] names and sets

static const char *const s_ActionNames[ACTION_COUNT] = {
	"MoveForward", "MoveBackward", "MoveLeft", "MoveRight", "AxisMoveX", "AxisMoveY",
	"AimUp", "AimDown", "AimLeft", "AimRight", "AxisAimX", "AxisAimY",
	"CButtonUp", "CButtonDown", "CButtonLeft", "CButtonRight",
	"DpadUp", "DpadDown", "DpadLeft", "DpadRight",
	"FirePrimary", "FireSecondary", "FireMode", "Reload", "Use", "CancelUse",
	"ThrowWeapon", "Crouch", "Jump", "Sprint", "ZoomIn", "ZoomOut",
	"WeaponPrev", "WeaponNext", "Weapon1", "Weapon2", "Weapon3", "Weapon4", "Weapon5", "Weapon6",
	"VehicleAccelerate", "VehicleBrake", "VehicleSteerLeft", "VehicleSteerRight", "VehicleExit",
	"MenuUp", "MenuDown", "MenuLeft", "MenuRight", "MenuTabPrev", "MenuTabNext",
	"Pause", "Screenshot", "ConsoleToggle", "DebugToggle", "CheatEnter", "Scorecard",
	"ForgeToggle", "ForgeAscend", "ForgeDescend", "ForgeBoost", "ForgePrecision",
	"ForgeSidebarToggle", "ForgeSidebarUp", "ForgeSidebarDown", "ForgeSidebarActivate",
	"ForgeTabPrev", "ForgeTabNext", "ScorecardHold", "SocialToggle", "TestScenCycleNext",
	"TextPaste", "SkipCutscene", "MenuSecondary", "MenuTertiary", "MenuDelete",
	"ObserverSubsetPrev", "ObserverSubsetNext", "ObserverMemberPrev", "ObserverMemberNext",
	"ObserverCameraToggle", "ObserverFreefly", "ObserverStop", "ObserverAscend", "ObserverDescend",
	"VoicePtt", "ForgePlaceCancel", "ForgeBotAdd", "ForgeBotRemoveAll", "ForgeBotFreezeToggle",
	"ForgeBotSpawnCycle", "SkinBrushDecrease", "SkinBrushIncrease", "SkinToolDraw",
	"SkinToolErase", "SkinToolFill", "SkinToolEyedropper", "SkinToolLine", "SkinGridToggle",
	"SkinUvToggle", "SkinUndo", "SkinRedo", "SkinSave", "TestScenCyclePrev", "TestScenVisToggle",
	// 105 to 120 have no profile name
};

// Indexed by action value, so the order must follow the enum: entry 20 is ACTION_FIRE_PRIMARY,
// entry 120 ACTION_VEHICLE_USE. Unlike s_ActionNames, this table has a string for each action.
static const char *const s_ActionEnumNames[ACTION_COUNT] = {
	"ACTION_MOVE_FORWARD", "ACTION_MOVE_BACKWARD", "ACTION_MOVE_LEFT", "ACTION_MOVE_RIGHT",
	"ACTION_AXIS_MOVE_X", "ACTION_AXIS_MOVE_Y", "ACTION_AIM_UP", "ACTION_AIM_DOWN",
	"ACTION_AIM_LEFT", "ACTION_AIM_RIGHT", "ACTION_AXIS_AIM_X", "ACTION_AXIS_AIM_Y",
	"ACTION_CBUTTON_UP", "ACTION_CBUTTON_DOWN", "ACTION_CBUTTON_LEFT", "ACTION_CBUTTON_RIGHT",
	"ACTION_DPAD_UP", "ACTION_DPAD_DOWN", "ACTION_DPAD_LEFT", "ACTION_DPAD_RIGHT",
	"ACTION_FIRE_PRIMARY", "ACTION_FIRE_SECONDARY", "ACTION_FIRE_MODE", "ACTION_RELOAD",
	"ACTION_USE", "ACTION_CANCEL_USE", "ACTION_THROW_WEAPON", "ACTION_CROUCH", "ACTION_JUMP",
	"ACTION_SPRINT", "ACTION_ZOOM_IN", "ACTION_ZOOM_OUT", "ACTION_WEAPON_PREV", "ACTION_WEAPON_NEXT",
	"ACTION_WEAPON_1", "ACTION_WEAPON_2", "ACTION_WEAPON_3", "ACTION_WEAPON_4", "ACTION_WEAPON_5",
	"ACTION_WEAPON_6", "ACTION_VEHICLE_ACCELERATE", "ACTION_VEHICLE_BRAKE",
	"ACTION_VEHICLE_STEER_LEFT", "ACTION_VEHICLE_STEER_RIGHT", "ACTION_VEHICLE_EXIT",
	"ACTION_MENU_UP", "ACTION_MENU_DOWN", "ACTION_MENU_LEFT", "ACTION_MENU_RIGHT",
	"ACTION_MENU_TAB_PREV", "ACTION_MENU_TAB_NEXT", "ACTION_PAUSE", "ACTION_SCREENSHOT",
	"ACTION_CONSOLE_TOGGLE", "ACTION_DEBUG_TOGGLE", "ACTION_CHEAT_ENTER", "ACTION_SCORECARD",
	"ACTION_FORGE_TOGGLE", "ACTION_FORGE_ASCEND", "ACTION_FORGE_DESCEND", "ACTION_FORGE_BOOST",
	"ACTION_FORGE_PRECISION", "ACTION_FORGE_SIDEBAR_TOGGLE", "ACTION_FORGE_SIDEBAR_UP",
	"ACTION_FORGE_SIDEBAR_DOWN", "ACTION_FORGE_SIDEBAR_ACTIVATE", "ACTION_FORGE_TAB_PREV",
	"ACTION_FORGE_TAB_NEXT", "ACTION_SCORECARD_HOLD", "ACTION_SOCIAL_TOGGLE",
	"ACTION_TESTSCEN_CYCLE_COUNT", "ACTION_TEXT_PASTE", "ACTION_SKIP_CUTSCENE",
	"ACTION_MENU_SECONDARY", "ACTION_MENU_TERTIARY", "ACTION_MENU_DELETE",
	"ACTION_OBSERVER_SUBSET_PREV", "ACTION_OBSERVER_SUBSET_NEXT", "ACTION_OBSERVER_MEMBER_PREV",
	"ACTION_OBSERVER_MEMBER_NEXT", "ACTION_OBSERVER_CAMERA_TOGGLE", "ACTION_OBSERVER_FREEFLY",
	"ACTION_OBSERVER_STOP", "ACTION_OBSERVER_ASCEND", "ACTION_OBSERVER_DESCEND", "ACTION_VOICE_PTT",
	"ACTION_FORGE_PLACE_CANCEL", "ACTION_FORGE_BOT_ADD", "ACTION_FORGE_BOT_REMOVE_ALL",
	"ACTION_FORGE_BOT_FREEZE_TOGGLE", "ACTION_FORGE_BOT_SPAWN_CYCLE", "ACTION_SKIN_BRUSH_DECREASE",
	"ACTION_SKIN_BRUSH_INCREASE", "ACTION_SKIN_TOOL_DRAW", "ACTION_SKIN_TOOL_ERASE",
	"ACTION_SKIN_TOOL_FILL", "ACTION_SKIN_TOOL_EYEDROPPER", "ACTION_SKIN_TOOL_LINE",
	"ACTION_SKIN_GRID_TOGGLE", "ACTION_SKIN_UV_TOGGLE", "ACTION_SKIN_UNDO", "ACTION_SKIN_REDO",
	"ACTION_SKIN_SAVE", "ACTION_TESTSCEN_CYCLE_PREV", "ACTION_TESTSCEN_VIS_TOGGLE",
	"ACTION_MENU_SKIPUP", "ACTION_MENU_SKIPDOWN", "ACTION_DEBUG_BOT_FREEZE",
	"ACTION_DEBUG_INVINCIBILITY", "ACTION_DEBUG_OVERLAY_TOGGLE", "ACTION_DEBUG_MESH_TOGGLE",
	"ACTION_DEBUG_CULL_MODE_CYCLE", "ACTION_DEBUG_TESTFIRE", "ACTION_DEBUG_WIREFRAME_TOGGLE",
	"ACTION_HOTSWAP_TOGGLE", "ACTION_TOGGLE_FULLSCREEN", "ACTION_TESTSCEN_GPU_FULL_TOGGLE",
	"ACTION_VEHICLE_LOOK_X", "ACTION_VEHICLE_LOOK_Y", "ACTION_VEHICLE_HANDBRAKE",
	"ACTION_VEHICLE_USE",
};

static_assert(ARRAYCOUNT(s_ActionEnumNames) == ACTION_COUNT, "one enumerator name per action");
// Pins the action values at two points. The numeric ranges in actionIsGameplayOnly rest on them,
// so an action inserted in the middle stops the build here instead of silently shifting those
// ranges.
static_assert(ACTION_VEHICLE_USE == 120 && ACTION_MENU_SKIPUP == ACTION_NAMED_COUNT, "action values");

// Gives NULL for out-of-range values and also for the valid actions 105 to 120, so check the
// result before using it as a string.
const char *actionmapGetActionName(s32 action)
{
	return (action >= 0 && action < ACTION_NAMED_COUNT) ? s_ActionNames[action] : NULL;
}

const char *actionmapGetActionEnumName(s32 action)
{
	return (action >= 0 && action < ACTION_COUNT) ? s_ActionEnumNames[action] : NULL;
}

// Works on raw action values, and anything not listed gives 0, a newly added action included.
// Among the gaps are 24 and 25, use and cancel use, which the menus bind too, and 45 to 56, the
// menu actions, pause, console and the like.
s32 actionIsGameplayOnly(s32 action)
{
	return (action >= 0 && action <= 23) || (action >= 26 && action <= 44)
		|| (action >= 57 && action <= 67) || action == 70 || (action >= 76 && action <= 84)
		|| action == 103 || action == 104 || (action >= 107 && action <= 120);
}

// One unbroken range, 20 to 44. It includes use and cancel use (24 and 25), which
// actionIsGameplayOnly leaves out, so neither set contains the other. Movement and aim, 0 to 19,
// lie below the range and are not blocked.
s32 actionIsBlockedInFreefly(s32 action)
{
	return action >= ACTION_FIRE_PRIMARY && action <= ACTION_VEHICLE_EXIT;
}

// [SECTION] contexts

InputMappingContext g_ImcGameplay;
InputMappingContext g_ImcMission;
InputMappingContext g_ImcCombatSim;
InputMappingContext g_ImcCutscene;
InputMappingContext g_ImcVehicle;
InputMappingContext g_ImcForgeSession;
InputMappingContext g_ImcForge;
InputMappingContext g_ImcObserver;
InputMappingContext g_ImcMenu;
InputMappingContext g_ImcPauseMenu;
InputMappingContext g_ImcDebugOverlay;
InputMappingContext g_ImcTextInput;

// Entries 0 to s_NumActive - 1 are in use and the rest are NULL. A context is listed here exactly
// when its active flag is set; imcActivate, imcDeactivate and actionmapInit change both together,
// so do not write either one elsewhere.
static InputMappingContext *s_Active[ACTIONMAP_MAX_ACTIVE];
static s32 s_NumActive;

s32 actionmapGetNumActive(void)
{
	return s_NumActive;
}

// Index 0 has the highest priority. A caller can count up from 0 until it gets NULL, but
// activating or deactivating a context during such a walk shifts the entries.
InputMappingContext *actionmapGetActive(s32 index)
{
	return (index >= 0 && index < s_NumActive) ? s_Active[index] : NULL;
}

// The priority is read only here, at insertion, so it must be set before the call and a later
// change does not reorder the stack. Activations are not counted: one imcDeactivate undoes any
// number of them.
void imcActivate(InputMappingContext *imc)
{
	if (!imc || imc->active) {
		return;
	}
	// Twelve contexts share ten places, so this can be reached. The active flag is still 0 here,
	// so a refused context can be activated later, once a place is free.
	if (s_NumActive >= ACTIONMAP_MAX_ACTIVE) {
		sysLogPrintf(LOG_WARNING, "ACTIONMAP: context overflow, cannot activate '%s'", imc->name ? imc->name : "?");
		return;
	}
	imc->active = 1;
	// Starts at the low end and moves up. With combat_sim (1) and gameplay (0) on the stack,
	// vehicle (5) enters at index 2, passes both and ends at index 0.
	s32 i = s_NumActive++;
	s_Active[i] = imc;
	// Moves up only past strictly lower priorities: among equals the earlier stays first.
	while (i > 0 && s_Active[i - 1]->priority < imc->priority) {
		s_Active[i] = s_Active[i - 1];
		s_Active[--i] = imc;
	}
	sysLogPrintf(LOG_NOTE, "ACTIONMAP: activated '%s' (priority %d, depth %d)", imc->name ? imc->name : "?", imc->priority, s_NumActive);
}

void imcDeactivate(InputMappingContext *imc)
{
	if (!imc || !imc->active) {
		return;
	}
	// Closes the gap in place and keeps the order of the others, so no new sort is needed. out
	// never runs ahead of i, so no entry is overwritten before it has been read.
	s32 out = 0;
	for (s32 i = 0; i < s_NumActive; i++) {
		if (s_Active[i] != imc) {
			s_Active[out++] = s_Active[i];
		}
	}
	for (s32 i = out; i < s_NumActive; i++) {
		s_Active[i] = NULL;
	}
	s_NumActive = out;
	imc->active = 0;
	sysLogPrintf(LOG_NOTE, "ACTIONMAP: deactivated '%s' (depth now %d)", imc->name ? imc->name : "?", s_NumActive);
}

// Only reports that both scene contexts are on and changes nothing itself. The recovery is the
// caller's next step, which takes the other context off; the check has to come before it, because
// afterwards the double state can no longer be seen.
static void imcSceneRepairMutex(const char *fn)
{
	if (g_ImcMission.active && g_ImcCombatSim.active) {
		sysLogPrintf(LOG_WARNING,
			"ACTIONMAP: scene-scope mutex violated in %s -- both Mission and CombatSim active. Recovering to requested state.", fn);
	}
}

// CombatSim goes off before Mission goes on, which also frees a place on the stack. With Mission
// already active the order of the stack stays as it is.
void imcSceneSetMission(void)
{
	imcSceneRepairMutex("imcSceneSetMission");
	imcDeactivate(&g_ImcCombatSim);
	if (g_ImcMission.active) {
		return;
	}
	imcActivate(&g_ImcMission);
	sysLogPrintf(LOG_NOTE, "ACTIONMAP: scene -> Mission");
}

// Mirror of imcSceneSetMission. With the default keys this moves pad Back from gameplay's
// ACTION_SCORECARD to ACTION_SCORECARD_HOLD.
void imcSceneSetCombatSim(void)
{
	imcSceneRepairMutex("imcSceneSetCombatSim");
	imcDeactivate(&g_ImcMission);
	if (g_ImcCombatSim.active) {
		return;
	}
	imcActivate(&g_ImcCombatSim);
	sysLogPrintf(LOG_NOTE, "ACTIONMAP: scene -> CombatSim");
}

// Takes the vehicle context off as well, so a scene that ends while someone is mounted does not
// leave the driving keys active. Gameplay, cutscene, menu and editor contexts stay as they are.
void imcSceneClearGameplay(void)
{
	imcDeactivate(&g_ImcMission);
	imcDeactivate(&g_ImcCombatSim);
	imcDeactivate(&g_ImcVehicle);
	sysLogPrintf(LOG_NOTE, "ACTIONMAP: scene -> cleared");
}

// imcActivate already ignores an active context; the test here keeps the log line to real changes.
// There is one vehicle context for all players and mounts are not counted, so a single dismount
// ends it.
void imcVehicleMount(void)
{
	if (!g_ImcVehicle.active) {
		imcActivate(&g_ImcVehicle);
		sysLogPrintf(LOG_NOTE, "ACTIONMAP: vehicle IMC mounted");
	}
}

void imcVehicleDismount(void)
{
	if (g_ImcVehicle.active) {
		imcDeactivate(&g_ImcVehicle);
		sysLogPrintf(LOG_NOTE, "ACTIONMAP: vehicle IMC dismounted");
	}
}

// Cutscene has priority 4 and vehicle 5, so while both are active a key bound in both, such as
// Space, resolves to the vehicle action.
void imcCutsceneEnter(void)
{
	if (!g_ImcCutscene.active) {
		imcActivate(&g_ImcCutscene);
		sysLogPrintf(LOG_NOTE, "ACTIONMAP: cutscene IMC entered");
	}
}

void imcCutsceneExit(void)
{
	if (g_ImcCutscene.active) {
		imcDeactivate(&g_ImcCutscene);
		sysLogPrintf(LOG_NOTE, "ACTIONMAP: cutscene IMC exited");
	}
}

// [SECTION] bindings

InputMappingContext *actionmapBind(InputMappingContext *imc, s32 player, s32 action, s32 slot, u32 vk)
{
	// The player is only range-checked and not stored, since the key itself tells whose it is. A
	// slot past the last is refused, while a negative one asks for the automatic choice below. imc
	// is returned in each case, so the result does not show whether the bind took place.
	if (!imc || action < 0 || action >= ACTION_COUNT || player < 0 || player >= ACTIONMAP_MAX_PLAYERS
			|| slot >= ACTIONMAP_MAX_TRIGGERS) {
		return imc;
	}
	InputMapping *m = &imc->mappings[action];
	// Takes the first slot that is empty or already holds vk, so in a list without gaps the same
	// key is not added twice. If all four hold other keys, the last is replaced: {A, B, C, D} plus
	// E becomes {A, B, C, E}.
	if (slot < 0) {
		slot = ACTIONMAP_MAX_TRIGGERS - 1;
		for (s32 i = 0; i < ACTIONMAP_MAX_TRIGGERS; i++) {
			if (m->triggers[i].vk == 0 || m->triggers[i].vk == vk) {
				slot = i;
				break;
			}
		}
	}
	m->triggers[slot].vk = vk;
	m->action = (InputAction)action;
	// This is one past the highest slot used, not a count of keys. Binding slot 2 of an empty
	// mapping makes it 3 while slots 0 and 1 still hold 0, so code that reads the triggers must
	// skip vk 0.
	if (m->num_triggers < slot + 1) {
		m->num_triggers = slot + 1;
	}
	// actionmapRemovePlayerKeys does not reset this flag, so a mapping can be flagged and yet have
	// no keys left.
	imc->has_mapping[action] = 1;
	return imc;
}

// Key 0 stands for an empty slot. Passed on, it would settle in the first free slot and mark the
// action as mapped without giving it a key.
void addBind(InputMappingContext *imc, s32 action, u32 vk)
{
	if (vk != 0) {
		actionmapBind(imc, vkPlayer(vk), action, -1, vk);
	}
}

// Compacts in place; kept is never greater than i, so no unread slot is overwritten. Removing
// player 0 from {W, pad 1 A, pad 2 A, 0} leaves {pad 2 A, 0, 0, 0}, sets num_triggers to 1 and
// returns 2. Gaps left by binds to explicit slots are closed too, even when nothing is removed.
s32 actionmapRemovePlayerKeys(InputMapping *m, s32 player)
{
	s32 kept = 0;
	s32 removed = 0;
	for (s32 i = 0; i < ACTIONMAP_MAX_TRIGGERS; i++) {
		u32 vk = m->triggers[i].vk;
		if (vk != 0 && vkPlayer(vk) != player) {
			m->triggers[kept++].vk = vk;
		} else if (vk != 0) {
			removed++;
		}
	}
	for (s32 i = kept; i < ACTIONMAP_MAX_TRIGGERS; i++) {
		m->triggers[i].vk = 0;
	}
	m->num_triggers = kept;
	return removed;
}

/* One default row: an action and its keys in slot order (0 ends the list). */
typedef struct DefaultBind {
	s32 action;
	// Keys left out of a row are filled with 0 by the initializer. A row with four keys, such as
	// ACTION_WEAPON_NEXT, has no 0 at its end, so a reader must also stop at
	// ACTIONMAP_MAX_TRIGGERS.
	u32 keys[ACTIONMAP_MAX_TRIGGERS];
} DefaultBind;

// Counts from the start of the first pad block, so the pad keys in these tables belong to player
// 0, like the keyboard and mouse keys.
#define J1(off) ((u32)VK_JOY1_BEGIN + (u32)(off))
#define SC(name) ((u32)SDL_SCANCODE_##name)

// Gameplay has the lowest priority, so any other active context can take over a key listed here.
// Binding does not look for other uses of a key, and one key may serve several actions: Q is in
// both ACTION_WEAPON_NEXT and ACTION_FORGE_DESCEND, VK_PAD_RSTICK in both ACTION_CANCEL_USE and
// ACTION_HOTSWAP_TOGGLE.
static const DefaultBind s_GameplayDefaults[] = {
	{ACTION_MOVE_FORWARD, {SC(W), J1(VK_PAD_LSTICK_UP)}},
	{ACTION_MOVE_BACKWARD, {SC(S), J1(VK_PAD_LSTICK_DOWN)}},
	{ACTION_MOVE_LEFT, {SC(A), J1(VK_PAD_LSTICK_LEFT)}},
	{ACTION_MOVE_RIGHT, {SC(D), J1(VK_PAD_LSTICK_RIGHT)}},
	{ACTION_FIRE_PRIMARY, {VK_MOUSE_LEFT, J1(VK_PAD_RTRIGGER)}},
	{ACTION_FIRE_SECONDARY, {VK_MOUSE_RIGHT, J1(VK_PAD_LTRIGGER)}},
	{ACTION_FIRE_MODE, {SC(C), J1(VK_PAD_DPAD_RIGHT)}},
	{ACTION_RELOAD, {SC(R)}},
	{ACTION_USE, {SC(F), J1(VK_PAD_X)}},
	{ACTION_WEAPON_NEXT, {J1(VK_PAD_Y), SC(Q), VK_MOUSE_WHEEL_DN, J1(VK_PAD_RSHOULDER)}},
	{ACTION_CANCEL_USE, {VK_MOUSE_MIDDLE, J1(VK_PAD_RSTICK)}},
	{ACTION_CROUCH, {SC(LCTRL), J1(VK_PAD_B)}},
	{ACTION_JUMP, {SC(SPACE), J1(VK_PAD_A)}},
	{ACTION_SPRINT, {SC(LSHIFT), J1(VK_PAD_LSTICK)}},
	{ACTION_WEAPON_PREV, {VK_MOUSE_WHEEL_UP, J1(VK_PAD_LSHOULDER)}},
	{ACTION_WEAPON_1, {SC(1)}},
	{ACTION_WEAPON_2, {SC(2)}},
	{ACTION_WEAPON_3, {SC(3)}},
	{ACTION_WEAPON_4, {SC(4)}},
	{ACTION_WEAPON_5, {SC(5)}},
	{ACTION_WEAPON_6, {SC(6)}},
	{ACTION_AIM_UP, {SC(UP), J1(VK_PAD_RSTICK_UP)}},
	{ACTION_AIM_DOWN, {SC(DOWN), J1(VK_PAD_RSTICK_DOWN)}},
	{ACTION_AIM_LEFT, {SC(LEFT), J1(VK_PAD_RSTICK_LEFT)}},
	{ACTION_AIM_RIGHT, {SC(RIGHT), J1(VK_PAD_RSTICK_RIGHT)}},
	{ACTION_DPAD_DOWN, {J1(VK_PAD_DPAD_LEFT)}},
	{ACTION_DPAD_UP, {J1(VK_PAD_DPAD_UP)}},
	{ACTION_PAUSE, {SC(ESCAPE), J1(VK_PAD_START)}},
	{ACTION_SCREENSHOT, {SC(F5)}},
	{ACTION_CONSOLE_TOGGLE, {SC(GRAVE)}},
	{ACTION_DEBUG_TOGGLE, {SC(F9)}},
	{ACTION_SCORECARD, {SC(TAB), J1(VK_PAD_BACK)}},
	{ACTION_VOICE_PTT, {SC(V)}},
	{ACTION_FORGE_TOGGLE, {SC(F11)}},
	{ACTION_FORGE_ASCEND, {SC(E)}},
	{ACTION_FORGE_DESCEND, {SC(Q)}},
	{ACTION_TESTSCEN_CYCLE_COUNT, {SC(0), J1(VK_PAD_DPAD_DOWN), SC(PAGEUP)}},
	{ACTION_TESTSCEN_CYCLE_PREV, {SC(PAGEDOWN), J1(VK_PAD_DPAD_UP)}},
	{ACTION_TESTSCEN_VIS_TOGGLE, {SC(I)}},
	{ACTION_TESTSCEN_GPU_FULL_TOGGLE, {SC(O)}},
	{ACTION_DEBUG_BOT_FREEZE, {SC(F6)}},
	{ACTION_DEBUG_INVINCIBILITY, {SC(F7)}},
	{ACTION_HOTSWAP_TOGGLE, {SC(F8), J1(VK_PAD_RSTICK)}},
	{ACTION_DEBUG_MESH_TOGGLE, {SC(F10)}},
	{ACTION_DEBUG_OVERLAY_TOGGLE, {SC(F12)}},
	{ACTION_DEBUG_CULL_MODE_CYCLE, {VK_CHORD_SHIFT_F1}},
	{ACTION_DEBUG_TESTFIRE, {SC(F2)}},
	{ACTION_DEBUG_WIREFRAME_TOGGLE, {VK_CHORD_SHIFT_F2}},
	{ACTION_TOGGLE_FULLSCREEN, {VK_CHORD_ALT_RETURN}},
};

// Priority 1 beats gameplay's 0 for pad Back, while Tab has no row here and still reaches
// gameplay's ACTION_SCORECARD.
static const DefaultBind s_CombatSimDefaults[] = {
	{ACTION_SCORECARD_HOLD, {J1(VK_PAD_BACK)}},
};

// W, A, S and D drive here and walk in gameplay; priority 5 against 0 lets the vehicle win. Keys
// without a row, such as R or the left mouse button, still resolve in gameplay. Each look action
// fills all four slots, stick and arrow keys in both directions, so one more key in the automatic
// slot would replace the last.
static const DefaultBind s_VehicleDefaults[] = {
	{ACTION_VEHICLE_ACCELERATE, {SC(W), J1(VK_PAD_RTRIGGER)}},
	{ACTION_VEHICLE_BRAKE, {SC(S), J1(VK_PAD_LTRIGGER)}},
	{ACTION_VEHICLE_STEER_LEFT, {SC(A), J1(VK_PAD_LSTICK_LEFT)}},
	{ACTION_VEHICLE_STEER_RIGHT, {SC(D), J1(VK_PAD_LSTICK_RIGHT)}},
	{ACTION_VEHICLE_EXIT, {SC(F), J1(VK_PAD_X)}},
	{ACTION_VEHICLE_LOOK_X, {J1(VK_PAD_RSTICK_RIGHT), J1(VK_PAD_RSTICK_LEFT), SC(RIGHT), SC(LEFT)}},
	{ACTION_VEHICLE_LOOK_Y, {J1(VK_PAD_RSTICK_UP), J1(VK_PAD_RSTICK_DOWN), SC(UP), SC(DOWN)}},
	{ACTION_VEHICLE_HANDBRAKE, {SC(SPACE), J1(VK_PAD_A)}},
	{ACTION_PAUSE, {SC(ESCAPE), J1(VK_PAD_START)}},
	{ACTION_VOICE_PTT, {SC(V)}},
};

// Space and pad A skip here instead of reaching gameplay's jump. The pause and voice rows are
// copies of gameplay's, so a changed default there has to be repeated here if the two are to
// agree.
static const DefaultBind s_CutsceneDefaults[] = {
	{ACTION_SKIP_CUTSCENE, {SC(SPACE), J1(VK_PAD_A)}},
	{ACTION_PAUSE, {SC(ESCAPE), J1(VK_PAD_START)}},
	{ACTION_VOICE_PTT, {SC(V)}},
};

// Pad Back gives ACTION_FORGE_TOGGLE here, ahead of the scorecard actions that gameplay and
// combat_sim put on it. F11 needs no row, as it falls through to gameplay.
static const DefaultBind s_ForgeSessionDefaults[] = {
	{ACTION_FORGE_TOGGLE, {J1(VK_PAD_BACK)}},
	{ACTION_VOICE_PTT, {SC(V)}},
	{ACTION_FORGE_BOT_ADD, {SC(INSERT)}},
	{ACTION_FORGE_BOT_REMOVE_ALL, {SC(DELETE)}},
	{ACTION_FORGE_BOT_FREEZE_TOGGLE, {SC(END)}},
	{ACTION_FORGE_BOT_SPAWN_CYCLE, {SC(HOME)}},
};

// Ascend and descend list only the pad triggers, because E and Q come from the gameplay table.
// While this context is on, the triggers no longer reach the fire actions, nor left Shift and left
// Ctrl sprint and crouch.
static const DefaultBind s_ForgeDefaults[] = {
	{ACTION_FORGE_ASCEND, {J1(VK_PAD_RTRIGGER)}},
	{ACTION_FORGE_DESCEND, {J1(VK_PAD_LTRIGGER)}},
	{ACTION_FORGE_BOOST, {SC(LSHIFT)}},
	{ACTION_FORGE_PRECISION, {SC(LCTRL)}},
	{ACTION_FORGE_SIDEBAR_TOGGLE, {J1(VK_PAD_X), SC(TAB)}},
	{ACTION_FORGE_TAB_PREV, {J1(VK_PAD_LSHOULDER), SC(PAGEUP), VK_CHORD_CTRL_SHIFT_TAB}},
	{ACTION_FORGE_TAB_NEXT, {J1(VK_PAD_RSHOULDER), SC(PAGEDOWN), VK_CHORD_CTRL_TAB}},
	{ACTION_FORGE_SIDEBAR_UP, {J1(VK_PAD_DPAD_UP), SC(UP)}},
	{ACTION_FORGE_SIDEBAR_DOWN, {J1(VK_PAD_DPAD_DOWN), SC(DOWN)}},
	{ACTION_FORGE_SIDEBAR_ACTIVATE, {J1(VK_PAD_DPAD_RIGHT), J1(VK_PAD_A), SC(RIGHT)}},
	{ACTION_FORGE_PLACE_CANCEL, {SC(ESCAPE)}},
};

// Escape stops observing here instead of pausing; pad Start has no row and still reaches a pause
// binding further down.
static const DefaultBind s_ObserverDefaults[] = {
	{ACTION_OBSERVER_SUBSET_PREV, {SC(PAGEUP), J1(VK_PAD_LSHOULDER)}},
	{ACTION_OBSERVER_SUBSET_NEXT, {SC(PAGEDOWN), J1(VK_PAD_RSHOULDER)}},
	{ACTION_OBSERVER_MEMBER_PREV, {SC(LEFT), J1(VK_PAD_DPAD_LEFT)}},
	{ACTION_OBSERVER_MEMBER_NEXT, {SC(RIGHT), J1(VK_PAD_DPAD_RIGHT)}},
	{ACTION_OBSERVER_CAMERA_TOGGLE, {SC(TAB), J1(VK_PAD_RSTICK)}},
	{ACTION_OBSERVER_FREEFLY, {SC(R), J1(VK_PAD_Y)}},
	{ACTION_OBSERVER_STOP, {SC(ESCAPE), J1(VK_PAD_B)}},
	{ACTION_OBSERVER_ASCEND, {SC(E), J1(VK_PAD_RTRIGGER)}},
	{ACTION_OBSERVER_DESCEND, {SC(Q), J1(VK_PAD_LTRIGGER)}},
	{ACTION_VOICE_PTT, {SC(V)}},
};

// The pause menu has exactly the first sixteen rows.
#define MENU_PAUSE_ROWS 16
// Row order matters in this table. ACTION_VOICE_PTT is the sixteenth row and the skin rows follow
// it, so a row inserted before them needs MENU_PAUSE_ROWS raised by one, or the pause menu loses
// its voice key.
static const DefaultBind s_MenuDefaults[] = {
	{ACTION_USE, {SC(RETURN), SC(SPACE), SC(KP_ENTER), J1(VK_PAD_A)}},
	{ACTION_CANCEL_USE, {SC(ESCAPE), J1(VK_PAD_B)}},
	{ACTION_PAUSE, {J1(VK_PAD_START)}},
	{ACTION_MENU_UP, {SC(UP), J1(VK_PAD_DPAD_UP)}},
	{ACTION_MENU_DOWN, {SC(DOWN), J1(VK_PAD_DPAD_DOWN)}},
	{ACTION_MENU_LEFT, {SC(LEFT), J1(VK_PAD_DPAD_LEFT)}},
	{ACTION_MENU_RIGHT, {SC(RIGHT), J1(VK_PAD_DPAD_RIGHT)}},
	{ACTION_MENU_TAB_PREV, {SC(PAGEUP), SC(Q), J1(VK_PAD_LSHOULDER)}},
	{ACTION_MENU_TAB_NEXT, {SC(PAGEDOWN), SC(E), J1(VK_PAD_RSHOULDER)}},
	{ACTION_MENU_SECONDARY, {SC(C), J1(VK_PAD_X)}},
	{ACTION_MENU_TERTIARY, {SC(D), J1(VK_PAD_Y)}},
	{ACTION_MENU_DELETE, {SC(DELETE)}},
	{ACTION_MENU_SKIPUP, {SC(HOME), J1(VK_PAD_LTRIGGER)}},
	{ACTION_MENU_SKIPDOWN, {SC(END), J1(VK_PAD_RTRIGGER)}},
	{ACTION_SOCIAL_TOGGLE, {SC(TAB)}},
	{ACTION_VOICE_PTT, {SC(V)}},
	{ACTION_SKIN_BRUSH_DECREASE, {SC(LEFTBRACKET)}},
	{ACTION_SKIN_BRUSH_INCREASE, {SC(RIGHTBRACKET)}},
	{ACTION_SKIN_TOOL_DRAW, {SC(1)}},
	{ACTION_SKIN_TOOL_ERASE, {SC(2)}},
	{ACTION_SKIN_TOOL_FILL, {SC(3)}},
	{ACTION_SKIN_TOOL_EYEDROPPER, {SC(4)}},
	{ACTION_SKIN_TOOL_LINE, {SC(5)}},
	{ACTION_SKIN_GRID_TOGGLE, {SC(G)}},
	{ACTION_SKIN_UV_TOGGLE, {SC(U)}},
	{ACTION_SKIN_UNDO, {VK_CHORD_CTRL_Z}},
	{ACTION_SKIN_REDO, {VK_CHORD_CTRL_Y, VK_CHORD_CTRL_SHIFT_Z}},
	{ACTION_SKIN_SAVE, {VK_CHORD_CTRL_S}},
};

// There are no pad keys here, so pad buttons go on to the contexts below, while Return, Space and
// Escape stop at this one.
static const DefaultBind s_DebugOverlayDefaults[] = {
	{ACTION_DEBUG_TOGGLE, {SC(F9)}},
	{ACTION_USE, {SC(RETURN), SC(SPACE), SC(KP_ENTER)}},
	{ACTION_CANCEL_USE, {SC(ESCAPE)}},
	{ACTION_CONSOLE_TOGGLE, {SC(GRAVE)}},
	{ACTION_SCREENSHOT, {SC(F5)}},
	{ACTION_VOICE_PTT, {SC(V)}},
};

// Return stands under both ACTION_USE and ACTION_CHEAT_ENTER; mappings are stored per action, so
// neither row replaces the other. Unlike in the menu, Space is not bound to use.
static const DefaultBind s_TextInputDefaults[] = {
	{ACTION_USE, {SC(RETURN), J1(VK_PAD_A)}},
	{ACTION_CANCEL_USE, {SC(ESCAPE), J1(VK_PAD_B)}},
	{ACTION_CHEAT_ENTER, {SC(RETURN)}},
	{ACTION_TEXT_PASTE, {VK_MOUSE_RIGHT, J1(VK_PAD_Y)}},
};

#undef J1
#undef SC

// Adds to what is already bound and clears nothing, which is why actionmapSetDefaults removes the
// player's keys first. The keys go through the automatic slot one by one and so keep their row
// order, behind any keys kept for other players.
static void actionmapApplyDefaults(InputMappingContext *imc, const DefaultBind *rows, size_t count)
{
	for (size_t r = 0; r < count; r++) {
		for (s32 k = 0; k < ACTIONMAP_MAX_TRIGGERS && rows[r].keys[k]; k++) {
			addBind(imc, rows[r].action, rows[r].keys[k]);
		}
	}
}

// The builders; those that take a player add nothing for players 1 to 3.
static void setupGameplayDefaults(s32 player)
{
	// The table holds only player 0's keys, so building it for another player would just bind
	// those same keys again.
	if (player == 0) {
		actionmapApplyDefaults(&g_ImcGameplay, s_GameplayDefaults, ARRAYCOUNT(s_GameplayDefaults));
	}
}

static void setupCombatSimDefaults(s32 player)
{
	if (player == 0) {
		actionmapApplyDefaults(&g_ImcCombatSim, s_CombatSimDefaults, ARRAYCOUNT(s_CombatSimDefaults));
	}
}

static void setupCutsceneDefaults(s32 player)
{
	if (player == 0) {
		actionmapApplyDefaults(&g_ImcCutscene, s_CutsceneDefaults, ARRAYCOUNT(s_CutsceneDefaults));
	}
}

static void setupVehicleDefaults(s32 player)
{
	if (player == 0) {
		actionmapApplyDefaults(&g_ImcVehicle, s_VehicleDefaults, ARRAYCOUNT(s_VehicleDefaults));
	}
}

static void setupForgeSessionDefaults(s32 player)
{
	if (player == 0) {
		actionmapApplyDefaults(&g_ImcForgeSession, s_ForgeSessionDefaults, ARRAYCOUNT(s_ForgeSessionDefaults));
	}
}

static void setupForgeDefaults(s32 player)
{
	if (player == 0) {
		actionmapApplyDefaults(&g_ImcForge, s_ForgeDefaults, ARRAYCOUNT(s_ForgeDefaults));
	}
}

static void setupObserverDefaults(s32 player)
{
	if (player == 0) {
		actionmapApplyDefaults(&g_ImcObserver, s_ObserverDefaults, ARRAYCOUNT(s_ObserverDefaults));
	}
}

// Takes no player, so actionmapSetDefaults on a menu context binds player 0's default keys again
// whichever player is being reset.
static void setupMenuDefaults(void)
{
	actionmapApplyDefaults(&g_ImcMenu, s_MenuDefaults, ARRAYCOUNT(s_MenuDefaults));
}

static void setupPauseMenuDefaults(void)
{
	// The two menus share table rows but not mappings: a later rebind in one does not show in the
	// other.
	actionmapApplyDefaults(&g_ImcPauseMenu, s_MenuDefaults, MENU_PAUSE_ROWS);
}

static void setupDebugOverlayDefaults(void)
{
	actionmapApplyDefaults(&g_ImcDebugOverlay, s_DebugOverlayDefaults, ARRAYCOUNT(s_DebugOverlayDefaults));
}

static void setupTextInputDefaults(void)
{
	actionmapApplyDefaults(&g_ImcTextInput, s_TextInputDefaults, ARRAYCOUNT(s_TextInputDefaults));
}

/* Runs the builder of a context (mission has none). */
static void actionmapBuildDefaults(InputMappingContext *imc, s32 player)
{
	// Contexts are matched by address, and one without a branch gets no defaults and no message. A
	// new context needs a branch here, a row in the actionmapInit table, an entry in s_AllImcs and
	// a builder call at start-up.
	if (imc == &g_ImcGameplay) {
		setupGameplayDefaults(player);
	} else if (imc == &g_ImcCombatSim) {
		setupCombatSimDefaults(player);
	} else if (imc == &g_ImcCutscene) {
		setupCutsceneDefaults(player);
	} else if (imc == &g_ImcVehicle) {
		setupVehicleDefaults(player);
	} else if (imc == &g_ImcForgeSession) {
		setupForgeSessionDefaults(player);
	} else if (imc == &g_ImcForge) {
		setupForgeDefaults(player);
	} else if (imc == &g_ImcObserver) {
		setupObserverDefaults(player);
	} else if (imc == &g_ImcMenu) {
		setupMenuDefaults();
	} else if (imc == &g_ImcPauseMenu) {
		setupPauseMenuDefaults();
	} else if (imc == &g_ImcDebugOverlay) {
		setupDebugOverlayDefaults();
	} else if (imc == &g_ImcTextInput) {
		setupTextInputDefaults();
	}
}

// Resets one player in one context and leaves the other players' keys bound. For players 1 to 3, a
// context whose builder takes a player simply loses their keys. The binding strings made at
// start-up are not rebuilt here.
void actionmapSetDefaults(InputMappingContext *imc, s32 player)
{
	if (!imc || player < 0 || player >= ACTIONMAP_MAX_PLAYERS) {
		return;
	}
	// Removal has to come before the build: old keys left in place would hold the first slots, and
	// the defaults would land behind them or overwrite the fourth.
	for (s32 a = 0; a < ACTION_COUNT; a++) {
		if (imc->has_mapping[a]) {
			actionmapRemovePlayerKeys(&imc->mappings[a], player);
		}
	}
	actionmapBuildDefaults(imc, player);
}

// [SECTION] init

void actionmapInit(void)
{
	struct NameAndPriority {
		InputMappingContext *imc;
		const char *name;
		s32 priority;
	};
	// A row too many does not compile, but a missing one leaves a null imc that step 2 would write
	// through. Mission and combat_sim can share a priority because the scene functions take one
	// off before they put the other on.
	static const NameAndPriority table[ACTIONMAP_NUM_IMCS] = {
		{&g_ImcGameplay, "gameplay", 0},
		{&g_ImcMission, "mission", 1},
		{&g_ImcCombatSim, "combat_sim", 1},
		{&g_ImcCutscene, "cutscene", 4},
		{&g_ImcVehicle, "vehicle", 5},
		{&g_ImcForgeSession, "forge_session", 6},
		{&g_ImcForge, "forge", 7},
		{&g_ImcObserver, "observer", 8},
		{&g_ImcMenu, "menu", 10},
		{&g_ImcPauseMenu, "pause_menu", 11},
		{&g_ImcDebugOverlay, "debug_overlay", 20},
		{&g_ImcTextInput, "text_input", 30},
	};

	// 1. Clear the stack, the run-time state, the binding strings and every context.
	memset(s_Active, 0, sizeof(s_Active));
	s_NumActive = 0;
	actionmapPollReset();
	actionmapBindsReset();
	// Wipes the active flags along with the bindings, so it belongs together with emptying the
	// stack: a flag left set would make imcActivate skip a context that is no longer listed.
	for (InputMappingContext *imc : s_AllImcs) {
		memset(imc, 0, sizeof(*imc));
	}

	// 2. Names and priorities.
	for (const NameAndPriority &e : table) {
		// Has to follow the wipe above and precede step 5, since imcActivate reads both fields.
		e.imc->name = e.name;
		e.imc->priority = e.priority;
	}

	// 3. Defaults: the player-taking builders for player 0, then the menus.
	setupGameplayDefaults(0);
	setupCombatSimDefaults(0);
	setupCutsceneDefaults(0);
	setupVehicleDefaults(0);
	setupForgeSessionDefaults(0);
	setupForgeDefaults(0);
	setupObserverDefaults(0);
	setupMenuDefaults();
	setupPauseMenuDefaults();
	setupDebugOverlayDefaults();
	setupTextInputDefaults();

	// 4. Binding strings from the defaults, then the configuration keys.
	initDefaultBindStrings();
	actionmapRegisterConfig();

	// 5. Gameplay is always active.
	imcActivate(&g_ImcGameplay);
	actionmapRefreshStickMultFromUi();
	sysLogPrintf(LOG_NOTE, "ACTIONMAP: initialized — %d actions, %d players, %d IMCs",
		ACTION_COUNT, ACTIONMAP_MAX_PLAYERS, s_NumActive);
}

// [SECTION] device classes

/* Case-insensitive substring search that allocates nothing (called per device event). */
static bool s_containsNoCase(const char *hay, const char *needle)
{
	// An empty needle would match any name that is not empty, because comparing zero characters
	// counts as equal. Near the end of hay the comparison stops at the terminator, so it does not
	// read past the string.
	size_t n = strlen(needle);
	for (const char *p = hay; *p; p++) {
		if (SDL_strncasecmp(p, needle, n) == 0) {
			return true;
		}
	}
	return false;
}

static bool s_containsAny(const char *name, const char *const *needles, size_t count)
{
	for (size_t i = 0; i < count; i++) {
		if (s_containsNoCase(name, needles[i])) {
			return true;
		}
	}
	return false;
}

// The name is tried before the device's shape, and the first list with a hit decides: "Dual Stick
// Flight" is HOSAS although "flight" is a HOTAS word. A hit also outranks is_game_controller, so
// the order of these tests is part of the result.
s32 actionmapClassifyDeviceName(const char *name, s32 is_game_controller, s32 axis_count, s32 button_count, s32 hat_count)
{
	static const char *const accessibility[] = {"adaptive", "accessibility", "accessible", "switch interface", "sip", "puff"};
	static const char *const hosas[] = {"hosas", "dual stick", "dual-stick"};
	static const char *const hotas[] = {"hotas", "flight", "throttle", "rudder", "pedal", "joystick"};
	// Words match anywhere in the name, even inside a longer word, so a short entry such as "hid"
	// catches each name with those letters in a row that the earlier lists let through.
	static const char *const custom[] = {"arduino", "teensy", "custom", "button box", "buttonbox", "hid"};
	if (name) {
		if (s_containsAny(name, accessibility, ARRAYCOUNT(accessibility))) {
			return INPUT_CLASS_ACCESSIBILITY;
		}
		if (s_containsAny(name, hosas, ARRAYCOUNT(hosas))) {
			return INPUT_CLASS_HOSAS;
		}
		if (s_containsAny(name, hotas, ARRAYCOUNT(hotas))) {
			return INPUT_CLASS_HOTAS;
		}
		if (s_containsAny(name, custom, ARRAYCOUNT(custom))) {
			return INPUT_CLASS_CUSTOM;
		}
	}
	if (is_game_controller) {
		return INPUT_CLASS_CONTROLLER;
	}
	// Reached only by devices that are not game controllers and have a null or unmatched name. The
	// limits themselves still pass: 2 axes, 12 buttons and no hat give a controller, while 3 axes,
	// 13 buttons or one hat give custom.
	if (axis_count > 2 || hat_count > 0 || button_count > 12) {
		return INPUT_CLASS_CUSTOM;
	}
	return INPUT_CLASS_CONTROLLER;
}

// jid is SDL's instance id, not a device index, and SDL finds only controllers that are open. gc
// and joy stay owned by whoever opened the controller, so nothing is closed here.
s32 classifyControllerInstance(s32 jid)
{
	SDL_GameController *gc = SDL_GameControllerFromInstanceID(jid);
	if (!gc) {
		return INPUT_CLASS_CONTROLLER;
	}
	SDL_Joystick *joy = SDL_GameControllerGetJoystick(gc);
	// With is_game_controller set to 1 the counts cannot change the class, so the zeros for a
	// missing joystick have no effect; only the name can move the device to another class.
	return actionmapClassifyDeviceName(SDL_GameControllerName(gc), 1,
		joy ? SDL_JoystickNumAxes(joy) : 0, joy ? SDL_JoystickNumButtons(joy) : 0, joy ? SDL_JoystickNumHats(joy) : 0);
}

// Passes 0 for is_game_controller, so here the counts do matter. An id that SDL does not know
// gives custom, where classifyControllerInstance gives controller.
s32 classifyJoystickInstance(s32 jid)
{
	SDL_Joystick *joy = SDL_JoystickFromInstanceID(jid);
	if (!joy) {
		return INPUT_CLASS_CUSTOM;
	}
	return actionmapClassifyDeviceName(SDL_JoystickName(joy), 0,
		SDL_JoystickNumAxes(joy), SDL_JoystickNumButtons(joy), SDL_JoystickNumHats(joy));
}

const char *actionmapInputClassLabel(s32 input_class)
{
	// The position is the class value, so a new class needs its label at the matching index.
	// Values outside the table, negative ones included, give "Unknown", so the result can be
	// printed without a check.
	static const char *const labels[] = {"MKB", "Controller", "Custom", "Accessibility", "HOTAS", "HOSAS", "Mixed"};
	return (input_class >= 0 && input_class < (s32)ARRAYCOUNT(labels)) ? labels[input_class] : "Unknown";
}
