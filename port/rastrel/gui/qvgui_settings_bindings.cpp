/*
 * The Input tab's binding editor and control tuning.
 *
 * Each bindable row edits one action in its owning mapping context; a row
 * shows two keys of the chosen column (keyboard and mouse, or controller),
 * each a button that starts a capture. A capture waits for the input
 * layer's next key: Escape ends only the capture (the view and the
 * redirect window ignore that cancel), a key of the wrong type is refused,
 * any other is bound and saved. Leaving the Input tab or the view cancels
 * a capture silently.
 *
 * Conflicts count keys per scheme and column in a 128-entry open-addressed
 * table; its probe stops after 128 slots, so keys past 128 distinct go
 * uncounted instead of looping.
 *
 * Index:
 *   [SECTION] tables
 *   [SECTION] conflict map
 *   [SECTION] keys of a row
 *   [SECTION] capture
 *   [SECTION] bind table
 *   [SECTION] tuning
 */
#include "qvgui_bindings.h"
#include "qvgui_mainmenu.h"
#include "qvgui_mainmenu_internal.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "actionmap.h"
#include "config.h"
#include "game/gamefile_svc.h"
#include "gamesettings.h"
#include "input.h"
#include "qvgui_imgui.h"
#include "qvgui_style.h"
#include "qvgui_widgets.h"
#include "system.h"
#include "virtkey.h"

// [SECTION] tables

enum {
	BG_MOVEMENT, BG_AIM, BG_COMBAT, BG_WEAPONS, BG_HUD, BG_HUD_CS, BG_VEHICLE, BG_CBUTTONS, BG_DPAD,
	BG_FORGE_SESSION, BG_FORGE_EDITOR, BG_SKIN_EDITOR, BG_OBSERVER, BG_MENU, BG_PAUSEMENU, BG_DEBUG_OVERLAY,
	BG_TEXT_INPUT, BG_SYSTEM, BG_COUNT
};

static const struct {
	const char *name;
	const char *desc;
} s_BindableGroups[BG_COUNT] = {
	{ "Movement", "Walking, strafing, jumping, crouching." },
	{ "Aim", "Looking, pitching, zoom in / out." },
	{ "Combat", "Fire, reload, use, throw weapon." },
	{ "Weapons", "Next / Prev, direct weapon-slot hotkeys." },
	{ "HUD", "Pause and scoreboard peek (shared baseline)." },
	{ "Scoreboard hold", "Combat Simulator hold-to-show scoreboard." },
	{ "Vehicle", "Drive + exit bindings for pilotable props." },
	{ "C-Buttons", "Legacy camera-stick directions, kept for older control layouts." },
	{ "D-Pad", "Directional pad. Doubles as radial." },
	{ "Forge Session", "Active for the entire Grid session." },
	{ "Forge Editor", "Active in Freefly only." },
	{ "Skin Editor", "Brush, tool, view, undo/redo, and save commands." },
	{ "Observer", "Spectator overlay and freefly camera controls." },
	{ "Menu", "Navigation while a menu is on top." },
	{ "Pause Menu", "Navigation while the pause menu is on top." },
	{ "Debug Overlay", "F12 overlay rebinds (DebugOverlay IMC)." },
	{ "Text Input", "Chat / cheat entry rebinds (TextInput IMC)." },
	{ "System Hotkeys", "Screenshots, debug overlay, cheat entry." },
};

#define R(a, n, g, t, c) { a, n, g, t, &c }
static const BindableAction s_BindableActions[QVGUI_BIND_ROWS] = {
	R(ACTION_MOVE_FORWARD, "Move Forward", BG_MOVEMENT, nullptr, g_ImcGameplay),
	R(ACTION_MOVE_BACKWARD, "Move Backward", BG_MOVEMENT, nullptr, g_ImcGameplay),
	R(ACTION_MOVE_LEFT, "Strafe Left", BG_MOVEMENT, nullptr, g_ImcGameplay),
	R(ACTION_MOVE_RIGHT, "Strafe Right", BG_MOVEMENT, nullptr, g_ImcGameplay),
	R(ACTION_JUMP, "Jump", BG_MOVEMENT, nullptr, g_ImcGameplay),
	R(ACTION_CROUCH, "Crouch", BG_MOVEMENT, nullptr, g_ImcGameplay),
	R(ACTION_SPRINT, "Sprint", BG_MOVEMENT, nullptr, g_ImcGameplay),
	R(ACTION_AIM_UP, "Look Up", BG_AIM, "Digital pitch up (controller / keyboard, not mouse).", g_ImcGameplay),
	R(ACTION_AIM_DOWN, "Look Down", BG_AIM, "Digital pitch down.", g_ImcGameplay),
	R(ACTION_AIM_LEFT, "Look Left", BG_AIM, "Digital yaw left.", g_ImcGameplay),
	R(ACTION_AIM_RIGHT, "Look Right", BG_AIM, "Digital yaw right.", g_ImcGameplay),
	R(ACTION_ZOOM_IN, "Zoom In", BG_AIM, nullptr, g_ImcGameplay),
	R(ACTION_ZOOM_OUT, "Zoom Out", BG_AIM, nullptr, g_ImcGameplay),
	R(ACTION_FIRE_PRIMARY, "Fire", BG_COMBAT, nullptr, g_ImcGameplay),
	R(ACTION_FIRE_SECONDARY, "Aim Mode / Secondary", BG_COMBAT, "Aim-mode on hold, secondary fire in aim mode.",
		g_ImcGameplay),
	R(ACTION_FIRE_MODE, "Fire Mode", BG_COMBAT, "Cycle through a weapon's firing modes.", g_ImcGameplay),
	R(ACTION_RELOAD, "Reload", BG_COMBAT, nullptr, g_ImcGameplay),
	R(ACTION_USE, "Use / Interact", BG_COMBAT,
		"Doors, terminals, pickups. Tap reloads, hold interacts (threshold tunable in Per-action hold overrides).",
		g_ImcGameplay),
	R(ACTION_CANCEL_USE, "Cancel / Drop", BG_COMBAT, "Abort an interaction or drop weapon.", g_ImcGameplay),
	R(ACTION_THROW_WEAPON, "Throw Weapon", BG_COMBAT, nullptr, g_ImcGameplay),
	R(ACTION_WEAPON_PREV, "Previous Weapon", BG_WEAPONS, nullptr, g_ImcGameplay),
	R(ACTION_WEAPON_NEXT, "Next Weapon", BG_WEAPONS, nullptr, g_ImcGameplay),
	R(ACTION_WEAPON_1, "Weapon Slot 1", BG_WEAPONS, "Direct hotkey for weapon slot 1.", g_ImcGameplay),
	R(ACTION_WEAPON_2, "Weapon Slot 2", BG_WEAPONS, nullptr, g_ImcGameplay),
	R(ACTION_WEAPON_3, "Weapon Slot 3", BG_WEAPONS, nullptr, g_ImcGameplay),
	R(ACTION_WEAPON_4, "Weapon Slot 4", BG_WEAPONS, nullptr, g_ImcGameplay),
	R(ACTION_WEAPON_5, "Weapon Slot 5", BG_WEAPONS, nullptr, g_ImcGameplay),
	R(ACTION_WEAPON_6, "Weapon Slot 6", BG_WEAPONS, nullptr, g_ImcGameplay),
	R(ACTION_PAUSE, "Pause / Open Menu", BG_HUD, nullptr, g_ImcGameplay),
	R(ACTION_SCORECARD, "Scorecard (tap)", BG_HUD,
		"Transient scoreboard peek (Tab default). Combat Simulator adds a hold variant in its own tab.", g_ImcGameplay),
	R(ACTION_SCORECARD_HOLD, "Scorecard (hold)", BG_HUD_CS,
		"Hold-Back to surface scoreboard in Combat Simulator. Threshold tunable in Per-action hold overrides.",
		g_ImcCombatSim),
	R(ACTION_CBUTTON_UP, "C-Up", BG_CBUTTONS, "Kept for older control layouts; unbound by default.", g_ImcGameplay),
	R(ACTION_CBUTTON_DOWN, "C-Down", BG_CBUTTONS, nullptr, g_ImcGameplay),
	R(ACTION_CBUTTON_LEFT, "C-Left", BG_CBUTTONS, nullptr, g_ImcGameplay),
	R(ACTION_CBUTTON_RIGHT, "C-Right", BG_CBUTTONS, nullptr, g_ImcGameplay),
	R(ACTION_DPAD_UP, "D-Pad Up", BG_DPAD, nullptr, g_ImcGameplay),
	R(ACTION_DPAD_DOWN, "D-Pad Down", BG_DPAD, "Historically Radial Menu trigger.", g_ImcGameplay),
	R(ACTION_DPAD_LEFT, "D-Pad Left", BG_DPAD, nullptr, g_ImcGameplay),
	R(ACTION_DPAD_RIGHT, "D-Pad Right", BG_DPAD, nullptr, g_ImcGameplay),
	R(ACTION_VEHICLE_ACCELERATE, "Accelerate", BG_VEHICLE, nullptr, g_ImcVehicle),
	R(ACTION_VEHICLE_BRAKE, "Brake / Reverse", BG_VEHICLE, nullptr, g_ImcVehicle),
	R(ACTION_VEHICLE_STEER_LEFT, "Steer Left", BG_VEHICLE, nullptr, g_ImcVehicle),
	R(ACTION_VEHICLE_STEER_RIGHT, "Steer Right", BG_VEHICLE, nullptr, g_ImcVehicle),
	R(ACTION_VEHICLE_EXIT, "Exit Vehicle", BG_VEHICLE, nullptr, g_ImcVehicle),
	R(ACTION_FORGE_TOGGLE, "Mode Toggle (Forge / Playtest)", BG_FORGE_SESSION,
		"Enter or leave Freefly. Active for the entire Grid session.", g_ImcForgeSession),
	R(ACTION_FORGE_BOT_ADD, "Add Bot", BG_FORGE_SESSION, nullptr, g_ImcForgeSession),
	R(ACTION_FORGE_BOT_REMOVE_ALL, "Remove All Bots", BG_FORGE_SESSION, nullptr, g_ImcForgeSession),
	R(ACTION_FORGE_BOT_FREEZE_TOGGLE, "Freeze All Bots", BG_FORGE_SESSION, nullptr, g_ImcForgeSession),
	R(ACTION_FORGE_BOT_SPAWN_CYCLE, "Cycle Bot Spawn", BG_FORGE_SESSION, nullptr, g_ImcForgeSession),
	R(ACTION_FORGE_ASCEND, "Camera Ascend", BG_FORGE_EDITOR, nullptr, g_ImcForge),
	R(ACTION_FORGE_DESCEND, "Camera Descend", BG_FORGE_EDITOR, nullptr, g_ImcForge),
	R(ACTION_FORGE_BOOST, "Speed Boost", BG_FORGE_EDITOR, "Hold for 3x freefly speed.", g_ImcForge),
	R(ACTION_FORGE_PRECISION, "Speed Precision", BG_FORGE_EDITOR, "Hold for 0.25x freefly speed.", g_ImcForge),
	R(ACTION_FORGE_SIDEBAR_TOGGLE, "Sidebar Toggle", BG_FORGE_EDITOR, nullptr, g_ImcForge),
	R(ACTION_FORGE_SIDEBAR_UP, "Sidebar Up", BG_FORGE_EDITOR, nullptr, g_ImcForge),
	R(ACTION_FORGE_SIDEBAR_DOWN, "Sidebar Down", BG_FORGE_EDITOR, nullptr, g_ImcForge),
	R(ACTION_FORGE_SIDEBAR_ACTIVATE, "Sidebar Activate", BG_FORGE_EDITOR, nullptr, g_ImcForge),
	R(ACTION_FORGE_TAB_PREV, "Editor Tab Prev", BG_FORGE_EDITOR, nullptr, g_ImcForge),
	R(ACTION_FORGE_TAB_NEXT, "Editor Tab Next", BG_FORGE_EDITOR, nullptr, g_ImcForge),
	R(ACTION_FORGE_PLACE_CANCEL, "Cancel Placement", BG_FORGE_EDITOR, nullptr, g_ImcForge),
	R(ACTION_SKIN_BRUSH_DECREASE, "Brush Smaller", BG_SKIN_EDITOR, nullptr, g_ImcMenu),
	R(ACTION_SKIN_BRUSH_INCREASE, "Brush Larger", BG_SKIN_EDITOR, nullptr, g_ImcMenu),
	R(ACTION_SKIN_TOOL_DRAW, "Tool Draw", BG_SKIN_EDITOR, nullptr, g_ImcMenu),
	R(ACTION_SKIN_TOOL_ERASE, "Tool Erase", BG_SKIN_EDITOR, nullptr, g_ImcMenu),
	R(ACTION_SKIN_TOOL_FILL, "Tool Fill", BG_SKIN_EDITOR, nullptr, g_ImcMenu),
	R(ACTION_SKIN_TOOL_EYEDROPPER, "Tool Eyedropper", BG_SKIN_EDITOR, nullptr, g_ImcMenu),
	R(ACTION_SKIN_TOOL_LINE, "Tool Line", BG_SKIN_EDITOR, nullptr, g_ImcMenu),
	R(ACTION_SKIN_GRID_TOGGLE, "Toggle Grid", BG_SKIN_EDITOR, nullptr, g_ImcMenu),
	R(ACTION_SKIN_UV_TOGGLE, "Toggle UV Overlay", BG_SKIN_EDITOR, nullptr, g_ImcMenu),
	R(ACTION_SKIN_UNDO, "Undo", BG_SKIN_EDITOR, nullptr, g_ImcMenu),
	R(ACTION_SKIN_REDO, "Redo", BG_SKIN_EDITOR, nullptr, g_ImcMenu),
	R(ACTION_SKIN_SAVE, "Save Skin", BG_SKIN_EDITOR, nullptr, g_ImcMenu),
	R(ACTION_OBSERVER_SUBSET_PREV, "Previous Subset", BG_OBSERVER, nullptr, g_ImcObserver),
	R(ACTION_OBSERVER_SUBSET_NEXT, "Next Subset", BG_OBSERVER, nullptr, g_ImcObserver),
	R(ACTION_OBSERVER_MEMBER_PREV, "Previous Member", BG_OBSERVER, nullptr, g_ImcObserver),
	R(ACTION_OBSERVER_MEMBER_NEXT, "Next Member", BG_OBSERVER, nullptr, g_ImcObserver),
	R(ACTION_OBSERVER_CAMERA_TOGGLE, "Toggle Camera", BG_OBSERVER, nullptr, g_ImcObserver),
	R(ACTION_OBSERVER_FREEFLY, "Freefly Hold", BG_OBSERVER, "Hold to move the spectator freefly camera.", g_ImcObserver),
	R(ACTION_OBSERVER_STOP, "Stop Spectating", BG_OBSERVER, nullptr, g_ImcObserver),
	R(ACTION_OBSERVER_ASCEND, "Ascend", BG_OBSERVER, nullptr, g_ImcObserver),
	R(ACTION_OBSERVER_DESCEND, "Descend", BG_OBSERVER, nullptr, g_ImcObserver),
	R(ACTION_USE, "Accept", BG_MENU, "UI accept while a menu is on top. Distinct from gameplay Use.", g_ImcMenu),
	R(ACTION_CANCEL_USE, "Back", BG_MENU, "UI cancel. Distinct from gameplay Cancel.", g_ImcMenu),
	R(ACTION_PAUSE, "Toggle Pause", BG_MENU, nullptr, g_ImcMenu),
	R(ACTION_MENU_UP, "Menu Up", BG_MENU, nullptr, g_ImcMenu),
	R(ACTION_MENU_DOWN, "Menu Down", BG_MENU, nullptr, g_ImcMenu),
	R(ACTION_MENU_LEFT, "Menu Left", BG_MENU, nullptr, g_ImcMenu),
	R(ACTION_MENU_RIGHT, "Menu Right", BG_MENU, nullptr, g_ImcMenu),
	R(ACTION_MENU_TAB_PREV, "Prev Tab", BG_MENU, "LB / PageUp in settings tabs.", g_ImcMenu),
	R(ACTION_MENU_TAB_NEXT, "Next Tab", BG_MENU, "RB / PageDown in settings tabs.", g_ImcMenu),
	R(ACTION_USE, "Accept", BG_PAUSEMENU, "UI accept while paused.", g_ImcPauseMenu),
	R(ACTION_CANCEL_USE, "Back", BG_PAUSEMENU, "UI cancel while paused.", g_ImcPauseMenu),
	R(ACTION_PAUSE, "Toggle Pause", BG_PAUSEMENU, nullptr, g_ImcPauseMenu),
	R(ACTION_MENU_UP, "Menu Up", BG_PAUSEMENU, nullptr, g_ImcPauseMenu),
	R(ACTION_MENU_DOWN, "Menu Down", BG_PAUSEMENU, nullptr, g_ImcPauseMenu),
	R(ACTION_MENU_LEFT, "Menu Left", BG_PAUSEMENU, nullptr, g_ImcPauseMenu),
	R(ACTION_MENU_RIGHT, "Menu Right", BG_PAUSEMENU, nullptr, g_ImcPauseMenu),
	R(ACTION_MENU_TAB_PREV, "Prev Tab", BG_PAUSEMENU, nullptr, g_ImcPauseMenu),
	R(ACTION_MENU_TAB_NEXT, "Next Tab", BG_PAUSEMENU, nullptr, g_ImcPauseMenu),
	R(ACTION_DEBUG_TOGGLE, "Debug Overlay", BG_DEBUG_OVERLAY, "Toggle the F12 debug overlay.", g_ImcDebugOverlay),
	R(ACTION_USE, "Accept", BG_DEBUG_OVERLAY, nullptr, g_ImcDebugOverlay),
	R(ACTION_CANCEL_USE, "Close", BG_DEBUG_OVERLAY, nullptr, g_ImcDebugOverlay),
	R(ACTION_CONSOLE_TOGGLE, "Console Toggle", BG_DEBUG_OVERLAY, nullptr, g_ImcDebugOverlay),
	R(ACTION_SCREENSHOT, "Screenshot", BG_DEBUG_OVERLAY, nullptr, g_ImcDebugOverlay),
	R(ACTION_USE, "Confirm", BG_TEXT_INPUT, nullptr, g_ImcTextInput),
	R(ACTION_CANCEL_USE, "Cancel", BG_TEXT_INPUT, nullptr, g_ImcTextInput),
	R(ACTION_CHEAT_ENTER, "Submit Cheat", BG_TEXT_INPUT, nullptr, g_ImcTextInput),
	R(ACTION_SCREENSHOT, "Screenshot", BG_SYSTEM, "Save a .png of the current frame.", g_ImcGameplay),
	R(ACTION_CONSOLE_TOGGLE, "Console Toggle", BG_SYSTEM, nullptr, g_ImcGameplay),
	R(ACTION_DEBUG_TOGGLE, "Debug Overlay", BG_SYSTEM, "F12 by default.", g_ImcGameplay),
	R(ACTION_CHEAT_ENTER, "Enter Cheat", BG_SYSTEM, "Open the cheat-code entry dialog.", g_ImcGameplay),
	R(ACTION_VOICE_PTT, "Voice Push-to-Talk", BG_SYSTEM, "Hold while voice chat is enabled.", g_ImcGameplay),
};
#undef R

#define GB(g) (1u << (g))
static const u32 s_MissionGroups = GB(BG_MOVEMENT) | GB(BG_AIM) | GB(BG_COMBAT) | GB(BG_WEAPONS) | GB(BG_HUD) |
	GB(BG_CBUTTONS) | GB(BG_DPAD);

static const struct ImcTabDesc {
	const char *label;
	u32 shownGroups;
	InputMappingContext *resetImcs[3];
	s32 numResetImcs;
} s_ImcTabs[QVGUI_BIND_SCHEMES] = {
	{ "Mission", s_MissionGroups, { &g_ImcGameplay, &g_ImcMission }, 2 },
	{ "Combat Simulator", s_MissionGroups | GB(BG_HUD_CS), { &g_ImcGameplay, &g_ImcCombatSim }, 2 },
	{ "Vehicle", GB(BG_VEHICLE), { &g_ImcVehicle }, 1 },
	{ "The Grid", GB(BG_FORGE_SESSION) | GB(BG_FORGE_EDITOR), { &g_ImcForgeSession, &g_ImcForge }, 2 },
	{ "Observer", GB(BG_OBSERVER), { &g_ImcObserver }, 1 },
	{ "Menu", GB(BG_SKIN_EDITOR) | GB(BG_MENU) | GB(BG_PAUSEMENU), { &g_ImcMenu, &g_ImcPauseMenu }, 2 },
	{ "System", GB(BG_DEBUG_OVERLAY) | GB(BG_TEXT_INPUT) | GB(BG_SYSTEM),
		{ &g_ImcDebugOverlay, &g_ImcTextInput, &g_ImcGameplay }, 3 },
};
#undef GB

static s32 s_InputSchemeIndex = 0;
static s32 s_InputDeviceColumn = 1;
static char s_BindSearch[64];
static char s_HoldFilter[64];

const BindableAction *qvguiBindRow(s32 index)
{
	return index >= 0 && index < QVGUI_BIND_ROWS ? &s_BindableActions[index] : nullptr;
}

u32 qvguiBindSchemeGroups(s32 scheme)
{
	return scheme >= 0 && scheme < QVGUI_BIND_SCHEMES ? s_ImcTabs[scheme].shownGroups : 0;
}

static void s_saveAll(void)
{
	actionmapSaveBinds();
	configSave("$S/qv.ini");
}

// [SECTION] conflict map

static struct {
	u32 key;
	u8 count;
} s_Conflicts[QVGUI_CONFLICT_SLOTS];

void qvguiConflictClear(void)
{
	memset(s_Conflicts, 0, sizeof(s_Conflicts));
}

/* The entry of a key, or of the empty slot it would take; -1 when the table is full. */
static s32 s_conflictFind(u32 key)
{
	for (u32 probe = 0; probe < QVGUI_CONFLICT_SLOTS; probe++) {
		const u32 i = (u32)(((u64)key * 49u + probe) % QVGUI_CONFLICT_SLOTS);
		if (s_Conflicts[i].key == key || s_Conflicts[i].key == 0) {
			return (s32)i;
		}
	}
	return -1;
}

void qvguiConflictAdd(u32 key)
{
	const s32 i = key ? s_conflictFind(key) : -1;
	if (i < 0) {
		return;
	}
	s_Conflicts[i].key = key;
	if (s_Conflicts[i].count < 255) {
		s_Conflicts[i].count++;
	}
}

s32 qvguiConflictCount(u32 key)
{
	const s32 i = key ? s_conflictFind(key) : -1;
	return i >= 0 && s_Conflicts[i].key == key ? s_Conflicts[i].count : 0;
}

static bool s_keyFits(u32 key, s32 column)
{
	return key != 0 && (column == 1 ? vkIsPad(key) != 0 : vkIsPad(key) == 0);
}

void qvguiConflictBuild(u32 groupMask, s32 column)
{
	qvguiConflictClear();
	for (const BindableAction &row : s_BindableActions) {
		if (!(groupMask & (1u << row.group)) || !row.owningImc) {
			continue;
		}
		const InputMapping &m = row.owningImc->mappings[row.action];
		for (s32 s = 0; s < ACTIONMAP_MAX_TRIGGERS; s++) {
			if (s_keyFits(m.triggers[s].vk, column)) {
				qvguiConflictAdd(m.triggers[s].vk);
			}
		}
	}
}

// [SECTION] keys of a row

void getBindsByType(const InputMappingContext *imc, s32 action, BindPair out[2])
{
	for (s32 c = 0; c < 2; c++) {
		out[c].key[0] = out[c].key[1] = 0;
		out[c].slot[0] = out[c].slot[1] = -1;
	}
	if (!imc || action < 0 || action >= ACTION_COUNT) {
		return;
	}
	s32 n[2] = { 0, 0 };
	const InputMapping &m = imc->mappings[action];
	for (s32 s = 0; s < ACTIONMAP_MAX_TRIGGERS; s++) {
		const u32 vk = m.triggers[s].vk;
		if (!vk) {
			continue;
		}
		const s32 c = vkIsPad(vk) ? 1 : 0;
		if (n[c] < 2) {
			out[c].key[n[c]] = vk;
			out[c].slot[n[c]] = s;
			n[c]++;
		}
	}
}

s32 findFreeTriggerSlot(const InputMappingContext *imc, s32 action)
{
	if (!imc || action < 0 || action >= ACTION_COUNT) {
		return 0;
	}
	for (s32 s = 0; s < ACTIONMAP_MAX_TRIGGERS; s++) {
		if (imc->mappings[action].triggers[s].vk == 0) {
			return s;
		}
	}
	return 0;
}

void resetTabDeviceToDefaults(s32 scheme, s32 column)
{
	if (scheme < 0 || scheme >= QVGUI_BIND_SCHEMES) {
		return;
	}
	const ImcTabDesc &tab = s_ImcTabs[scheme];
	static InputMapping kept[ACTION_COUNT];
	for (s32 i = 0; i < tab.numResetImcs; i++) {
		InputMappingContext *imc = tab.resetImcs[i];
		// The other device's keys, packed from slot 0.
		for (s32 a = 0; a < ACTION_COUNT; a++) {
			kept[a] = {};
			s32 n = 0;
			for (const InputTrigger &t : imc->mappings[a].triggers) {
				if (t.vk && !s_keyFits(t.vk, column)) {
					kept[a].triggers[n++].vk = t.vk;
				}
			}
			kept[a].num_triggers = n;
		}
		// The action map's defaults replace all of player 0's keys; only the
		// column's device takes them, the other keeps what it had.
		actionmapSetDefaults(imc, 0);
		for (s32 a = 0; a < ACTION_COUNT; a++) {
			if (!imc->has_mapping[a] && kept[a].num_triggers == 0) {
				continue;
			}
			InputMapping &m = imc->mappings[a];
			s32 n = kept[a].num_triggers;
			for (const InputTrigger &t : m.triggers) {
				if (n < ACTIONMAP_MAX_TRIGGERS && s_keyFits(t.vk, column)) {
					kept[a].triggers[n++].vk = t.vk;
				}
			}
			memcpy(m.triggers, kept[a].triggers, sizeof(m.triggers));
			m.num_triggers = n;
			m.action = (InputAction)a;
			imc->has_mapping[a] = imc->has_mapping[a] || n > 0;
		}
	}
	s_saveAll();
}

s32 qvguiBindClearSlot(InputMappingContext *imc, s32 action, s32 slot)
{
	if (!imc || action < 0 || action >= ACTION_COUNT || slot < 0 || slot >= ACTIONMAP_MAX_TRIGGERS ||
			imc->mappings[action].triggers[slot].vk == 0) {
		return 0;
	}
	imc->mappings[action].triggers[slot].vk = 0;
	s_saveAll();
	qvguiPlaySound(9);
	return 1;
}

static const char *s_bindName(u32 key)
{
	if (!key) {
		return "---";
	}
	const char *n = actionmapGetVkName(key);
	return n && n[0] ? n : "?";
}

// [SECTION] capture

static struct {
	bool active;
	InputMappingContext *imc;
	s32 action;
	s32 column;
	s32 isSecond;
	s32 slot;
	char name[64];
} s_Capture;

bool qvguiSettingsCaptureActive(void)
{
	return s_Capture.active;
}

static void s_endCapture(void)
{
	s_Capture = {};
	inputClearLastKey();
}

void inputUiCancelCapture(void)
{
	if (s_Capture.active) {
		s_endCapture();
	}
}

void qvguiSettingsCaptureCancel(void)
{
	inputUiCancelCapture();
}

s32 qvguiBindCaptureSlot(const InputMappingContext *imc, s32 action, s32 slot, s32 otherSlot)
{
	if (slot >= 0) {
		return slot;
	}
	slot = findFreeTriggerSlot(imc, action);
	if (slot != otherSlot) {
		return slot;
	}
	for (s32 s = 0; s < ACTIONMAP_MAX_TRIGGERS; s++) {
		if (s != otherSlot && imc && action >= 0 && action < ACTION_COUNT && imc->mappings[action].triggers[s].vk == 0) {
			return s;
		}
	}
	return otherSlot != 0 ? 0 : 1;
}

void qvguiBindStartCapture(InputMappingContext *imc, s32 action, const char *name, s32 column, s32 slot,
	s32 otherSlot, s32 isSecond)
{
	s_Capture.active = true;
	s_Capture.imc = imc;
	s_Capture.action = action;
	s_Capture.column = column;
	s_Capture.isSecond = isSecond;
	s_Capture.slot = qvguiBindCaptureSlot(imc, action, slot, otherSlot);
	snprintf(s_Capture.name, sizeof(s_Capture.name), "%s", name && name[0] ? name : "(unnamed)");
	inputClearLastKey();
	qvguiPlaySound(10);
}

void handleCaptureInput(void)
{
	if (!s_Capture.active) {
		return;
	}
	const u32 key = inputGetLastKey();
	if (key == 41) {
		s_endCapture();
		return;
	}
	if (key == 0 || (s32)key < 0) {
		return;
	}
	if (s_keyFits(key, s_Capture.column) && s_Capture.imc) {
		actionmapBind(s_Capture.imc, 0, s_Capture.action, s_Capture.slot, key);
		s_saveAll();
		qvguiPlaySound(3);
	} else {
		qvguiPlaySound(13);
	}
	s_endCapture();
}

// [SECTION] bind table

static bool s_matches(const char *label, const char *search)
{
	if (!search[0]) {
		return true;
	}
	for (const char *p = label; *p; p++) {
		const char *a = p;
		const char *b = search;
		while (*a && *b && tolower((unsigned char)*a) == tolower((unsigned char)*b)) {
			a++;
			b++;
		}
		if (!*b) {
			return true;
		}
	}
	return false;
}

static void s_rowLabel(const BindableAction &row, char *buf, size_t cap)
{
	if (row.action == ACTION_SCORECARD_HOLD || (row.action == ACTION_USE && row.group == BG_COMBAT)) {
		s32 ms = actionmapGetEffectiveHoldMs(row.action);
		if (ms <= 0) {
			ms = row.action == ACTION_USE ? 300 : 400;
		}
		snprintf(buf, cap, "%s -- %d ms", row.name, ms);
	} else {
		snprintf(buf, cap, "%s", row.name);
	}
}

static void renderBindButton(InputMappingContext *imc, s32 action, const char *rowName, const char *idSuffix,
	s32 column, s32 isSecond, u32 key, s32 slot, s32 otherSlot, bool *rowHovered, bool *rowFocused, bool conflict)
{
	const bool capturing = s_Capture.active && s_Capture.imc == imc && s_Capture.action == action &&
		s_Capture.column == column && s_Capture.isSecond == isSecond;
	char label[128];
	snprintf(label, sizeof(label), "%s##%s_%p_%d", capturing ? "..." : s_bindName(key), idSuffix, (void *)imc, action);
	const bool border = conflict || capturing;
	if (border) {
		ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
		ImGui::PushStyleColor(ImGuiCol_Border,
			conflict ? ImVec4(0.85f, 0.2f, 0.2f, 1.0f) : ImVec4(0.95f, 0.75f, 0.15f, 1.0f));
	}
	const bool clicked = ImGui::Button(label, ImVec2(-1.0f, 0.0f));
	if (border) {
		ImGui::PopStyleColor();
		ImGui::PopStyleVar();
	}
	if (clicked && !s_Capture.active) {
		qvguiBindStartCapture(imc, action, rowName, column, slot, otherSlot, isSecond);
	}
	const bool hovered = ImGui::IsItemHovered();
	if (hovered && conflict) {
		ImGui::SetTooltip("Conflict: '%s' is bound to more than one action in this tab.", s_bindName(key));
	}
	*rowHovered |= hovered;
	*rowFocused |= ImGui::IsItemFocused() || capturing;
	if (ImGui::IsItemClicked(ImGuiMouseButton_Right) && key) {
		qvguiBindClearSlot(imc, action, slot);
	}
}

static void renderBindTable(s32 column, const char *tableId, u32 groupMask)
{
	const f32 scale = qvguiScaleFactor();
	if (s_Capture.active && s_Capture.column == column) {
		ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(qvguiGetTextWarning()));
		ImGui::Text("Press a %s key for \"%s\" on the %s scheme (Esc to cancel)",
			column == 0 ? "keyboard/mouse" : "controller", s_Capture.name[0] ? s_Capture.name : "?",
			s_Capture.imc && s_Capture.imc->name ? s_Capture.imc->name : "?");
		ImGui::PopStyleColor();
		ImGui::Spacing();
	}
	char id[48];
	snprintf(id, sizeof(id), "Search##bsrch_%d", column);
	ImGui::SetNextItemWidth(260.0f * scale);
	ImGui::InputTextWithHint(id, "filter by action name", s_BindSearch, sizeof(s_BindSearch));
	if (s_BindSearch[0]) {
		ImGui::SameLine();
		snprintf(id, sizeof(id), "Clear##bclr_%d", column);
		if (ImGui::SmallButton(id)) {
			s_BindSearch[0] = '\0';
		}
	}
	qvguiConflictBuild(groupMask, column);

	ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4.0f * scale, 2.0f * scale));
	ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4.0f * scale, 2.0f * scale));
	ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4.0f * scale, 2.0f * scale));
	for (s32 g = 0; g < BG_COUNT; g++) {
		if (!(groupMask & (1u << g))) {
			continue;
		}
		bool any = false;
		for (const BindableAction &row : s_BindableActions) {
			any |= row.group == g && row.name && s_matches(row.name, s_BindSearch);
		}
		if (!any) {
			continue;
		}
		ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(qvguiGetTextWarning()));
		ImGui::TextUnformatted(s_BindableGroups[g].name);
		ImGui::PopStyleColor();
		ImGui::SameLine();
		ImGui::TextDisabled("  %s", s_BindableGroups[g].desc);
		ImGui::Separator();
		char tid[64];
		snprintf(tid, sizeof(tid), "%s_g%d", tableId, g);
		const ImGuiTableFlags tf = ImGuiTableFlags_PadOuterX | ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV;
		if (!ImGui::BeginTable(tid, 3, tf)) {
			continue;
		}
		ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthStretch, 1.6f);
		ImGui::TableSetupColumn("Bind 1", ImGuiTableColumnFlags_WidthStretch, 1.0f);
		ImGui::TableSetupColumn("Bind 2", ImGuiTableColumnFlags_WidthStretch, 1.0f);
		for (u32 r = 0; r < QVGUI_BIND_ROWS; r++) {
			const BindableAction &row = s_BindableActions[r];
			if (row.group != g || !row.owningImc || !s_matches(row.name, s_BindSearch)) {
				continue;
			}
			ImGui::TableNextRow();
			ImGui::TableNextColumn();
			char label[96];
			s_rowLabel(row, label, sizeof(label));
			ImGui::AlignTextToFramePadding();
			ImGui::TextUnformatted(label);
			if (row.tooltip && ImGui::IsItemHovered()) {
				ImGui::SetTooltip("%s", row.tooltip);
			}
			BindPair pairs[2];
			getBindsByType(row.owningImc, row.action, pairs);
			const BindPair &p = pairs[column];
			const char *dev = column == 0 ? "mkb" : "ctrl";
			bool hovered = false, focused = false;
			char sfx[32];
			ImGui::TableNextColumn();
			snprintf(sfx, sizeof(sfx), "%s1g%dr%u", dev, g, r);
			const s32 firstSlot = p.slot[0] >= 0 ? p.slot[0] : findFreeTriggerSlot(row.owningImc, row.action);
			renderBindButton(row.owningImc, row.action, row.name, sfx, column, 0, p.key[0], firstSlot, p.slot[1],
				&hovered, &focused, p.key[0] && qvguiConflictCount(p.key[0]) > 1);
			ImGui::TableNextColumn();
			snprintf(sfx, sizeof(sfx), "%s2g%dr%u", dev, g, r);
			renderBindButton(row.owningImc, row.action, row.name, sfx, column, 1, p.key[1], p.slot[1], p.slot[0],
				&hovered, &focused, p.key[1] && qvguiConflictCount(p.key[1]) > 1);
			if (focused) {
				ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg1, qvguiImU32TintInfo(80));
			} else if (hovered) {
				ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg1, qvguiImU32TitleGlow(40));
			}
		}
		ImGui::EndTable();
	}
	ImGui::PopStyleVar(3);
	ImGui::Spacing();
	ImGui::TextDisabled("Click to rebind. Right-click to clear. Esc to cancel.");
	ImGui::TextDisabled("Red border: same key bound twice in this tab + device. Cross-tab coincidences are fine.");
}

void renderSettingsBindings(f32 scale)
{
	ImGui::SeparatorText("Bindings");
	if (s_InputSchemeIndex < 0 || s_InputSchemeIndex >= QVGUI_BIND_SCHEMES) {
		s_InputSchemeIndex = 0;
	}
	ImGui::SetNextItemWidth(240.0f * scale);
	if (ImGui::BeginCombo("Scheme", s_ImcTabs[s_InputSchemeIndex].label)) {
		for (s32 i = 0; i < QVGUI_BIND_SCHEMES; i++) {
			if (ImGui::Selectable(s_ImcTabs[i].label, i == s_InputSchemeIndex) && i != s_InputSchemeIndex) {
				s_InputSchemeIndex = i;
				inputUiCancelCapture();
			}
		}
		ImGui::EndCombo();
	}
	ImGui::SameLine();
	static const char *const columns[] = { "Keyboard & Mouse", "Controller / Custom" };
	ImGui::SetNextItemWidth(210.0f * scale);
	int col = s_InputDeviceColumn;
	if (ImGui::Combo("Input", &col, columns, 2) && col != s_InputDeviceColumn) {
		s_InputDeviceColumn = col;
		inputUiCancelCapture();
	}
	ImGui::SameLine();
	if (ImGui::Button("Reset Defaults")) {
		resetTabDeviceToDefaults(s_InputSchemeIndex, s_InputDeviceColumn);
	}
	renderBindTable(s_InputDeviceColumn, "##input_bind_table", s_ImcTabs[s_InputSchemeIndex].shownGroups);
}

// [SECTION] tuning

f32 qvguiSensUiSnap(f32 value)
{
	return actionmapSnapSensUi(value < 1.0f ? 1.0f : (value > 10.0f ? 10.0f : value));
}

static bool QvSliderSensUi(const char *label, f32 *value)
{
	f32 v = *value;
	if (!qvguiSliderFloat(label, &v, 1.0f, 10.0f, "%.1f")) {
		return false;
	}
	*value = qvguiSensUiSnap(v);
	return true;
}

static void renderControlsGlobalMouse(void)
{
	if (!ImGui::CollapsingHeader("Mouse (global)")) {
		return;
	}
	f32 sx = 0.0f, sy = 0.0f;
	inputMouseGetSpeed(&sx, &sy);
	if (qvguiSliderFloat("Mouse Sensitivity X", &sx, 0.0f, 10.0f, "%.2f")) {
		inputMouseSetSpeed(sx, sy);
	}
	if (qvguiSliderFloat("Mouse Sensitivity Y", &sy, 0.0f, 10.0f, "%.2f")) {
		inputMouseSetSpeed(sx, sy);
	}
	extplayerconfig *p = &g_PlayerExtCfg[0];
	qvguiSliderFloat("Crosshair Speed X", &p->mouseaimspeedx, 0.0f, 10.0f, "%.2f");
	qvguiSliderFloat("Crosshair Speed Y", &p->mouseaimspeedy, 0.0f, 10.0f, "%.2f");
	s32 v;
	if (qvguiSettingsCheck("Invert Y (mouse)", !optionsGetForwardPitch(0), &v)) {
		optionsSetForwardPitch(0, !v);
	}
	if (qvguiSettingsCheck("Mouse Aim Lock", p->mouseaimmode, &v)) {
		p->mouseaimmode = v;
	}
	static const char *const locks[] = { "Always Off", "Always On", "Auto" };
	int lock = inputGetMouseLockMode();
	lock = lock < 0 || lock > 2 ? 2 : lock;
	if (qvguiCombo("Mouse Lock Mode", &lock, locks, 3)) {
		inputSetMouseLockMode(lock);
	}
	if (qvguiSettingsCheck("Mouse Enabled", inputMouseIsEnabled(), &v)) {
		inputMouseEnable(v);
	}
	if (qvguiSettingsCheck("Mouse Menu Navigation", g_MenuMouseControl, &v)) {
		g_MenuMouseControl = v;
	}
}

/* Applies a stick layout: the move stick on the left (0) or right (1). */
static void s_applyStickLayout(s32 moveIndex)
{
	actionmapSetMoveStickPhysicalLeft(moveIndex == 0);
	inputControllerSetSticksSwapped(0, moveIndex == 1);
	configSave("$S/qv.ini");
}

static void renderControlsGlobalSticks(void)
{
	if (!ImGui::CollapsingHeader("Sticks and analog (global)")) {
		return;
	}
	ImGui::TextWrapped("Deadzone uses a circular gate; analog output outside the deadzone is normalized so the "
					   "remaining physical travel still maps to the full 0.0-1.0 range before sensitivity is applied.");
	const s32 move = actionmapGetMoveStickPhysicalLeft() ? 0 : 1;
	// The controller follows the action map's layout.
	if ((inputControllerGetSticksSwapped(0) != 0) != (move == 1)) {
		inputControllerSetSticksSwapped(0, move == 1);
	}
	static const char *const sticks[] = { "Left stick", "Right stick" };
	int m = move;
	if (qvguiCombo("Move stick", &m, sticks, 2)) {
		s_applyStickLayout(m);
	}
	int l = 1 - move;
	if (qvguiCombo("Look stick", &l, sticks, 2)) {
		s_applyStickLayout(1 - l);
	}
	f32 v = actionmapGetSensMoveUi();
	if (QvSliderSensUi("Move sensitivity (1-10)", &v)) {
		actionmapSetSensMoveUi(v);
		configSave("$S/qv.ini");
	}
	v = actionmapGetStickDeadzoneMove();
	if (qvguiSliderFloat("Move deadzone", &v, 0.0f, 0.5f, "%.2f")) {
		actionmapSetStickDeadzoneMove(v);
		configSave("$S/qv.ini");
	}
	v = actionmapGetSensAimUi();
	if (QvSliderSensUi("Look sensitivity (1-10)", &v)) {
		actionmapSetSensAimUi(v);
		configSave("$S/qv.ini");
	}
	v = actionmapGetSensAdsUi();
	if (QvSliderSensUi("Aim-down-sights sensitivity (1-10)", &v)) {
		actionmapSetSensAdsUi(v);
		configSave("$S/qv.ini");
	}
	v = actionmapGetStickDeadzoneAim();
	if (qvguiSliderFloat("Look deadzone", &v, 0.0f, 0.5f, "%.2f")) {
		actionmapSetStickDeadzoneAim(v);
		configSave("$S/qv.ini");
	}
	s32 inv;
	if (qvguiSettingsCheck("Invert look (Y axis)", actionmapGetStickInvertY(), &inv)) {
		actionmapSetStickInvertY(inv);
		configSave("$S/qv.ini");
	}
}

s32 qvguiHoldOverrideSeed(s32 action)
{
	s32 ms = action == ACTION_USE ? actionmapGetUseHoldThresholdMs() : 500;
	return ms < 50 ? 50 : (ms > 2000 ? 2000 : ms);
}

static void renderActionHoldOverridesSection(void)
{
	if (!ImGui::CollapsingHeader("Per-action hold overrides (advanced)")) {
		return;
	}
	const f32 scale = qvguiScaleFactor();
	ImGui::TextWrapped("Optional hold window per action (50-2000 ms), saved with binds as ActionMap.HoldMsOverrides. "
					   "For Use / Interact, Default follows the global \"Use hold\" slider above; Custom replaces it "
					   "for prompts and varekmove (actionmapGetEffectiveHoldMs). While Use / Interact is Custom, the "
					   "global slider is disabled above (effective ms is shown there). Other actions: Default means 0 "
					   "ms effective unless you choose Custom.");
	ImGui::SetNextItemWidth(260.0f * scale);
	ImGui::InputTextWithHint("Filter##holdov", "filter by action name", s_HoldFilter, sizeof(s_HoldFilter));
	if (s_HoldFilter[0]) {
		ImGui::SameLine();
		if (ImGui::SmallButton("Clear##holdovclr")) {
			s_HoldFilter[0] = '\0';
		}
	}
	if (ImGui::BeginChild("##hold_ov_scroll", ImVec2(0.0f, 200.0f * scale), ImGuiChildFlags_None, 0) &&
			ImGui::BeginTable("##hold_ov_tbl", 3, ImGuiTableFlags_RowBg)) {
		ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthStretch, 1.4f);
		ImGui::TableSetupColumn("Override", ImGuiTableColumnFlags_WidthStretch, 1.4f);
		ImGui::TableSetupColumn("Effective", ImGuiTableColumnFlags_WidthStretch, 0.8f);
		bool seen[ACTION_COUNT] = {};
		for (const BindableAction &row : s_BindableActions) {
			if (seen[row.action] || !s_matches(row.name, s_HoldFilter)) {
				seen[row.action] = true;
				continue;
			}
			seen[row.action] = true;
			ImGui::PushID(row.action);
			ImGui::TableNextRow();
			ImGui::TableNextColumn();
			ImGui::TextUnformatted(row.name);
			ImGui::TableNextColumn();
			const s32 ov = actionmapGetActionHoldMsOverride(row.action);
			static const char *const modes[] = { "Default", "Custom" };
			int mode = ov >= 0 ? 1 : 0;
			ImGui::SetNextItemWidth(118.0f * scale);
			if (ImGui::Combo("##homode", &mode, modes, 2)) {
				actionmapSetActionHoldMsOverride(row.action, mode ? qvguiHoldOverrideSeed(row.action) : -1);
				s_saveAll();
			}
			if (ov >= 0) {
				ImGui::SameLine();
				int ms = ov;
				if (ImGui::SliderInt("##hms", &ms, 50, 2000, "%d ms")) {
					actionmapSetActionHoldMsOverride(row.action, ms);
					s_saveAll();
				}
			}
			ImGui::TableNextColumn();
			if (row.action == ACTION_USE && ov < 0) {
				ImGui::TextDisabled("%d ms (global)", actionmapGetUseHoldThresholdMs());
			} else {
				ImGui::Text("%d ms", actionmapGetEffectiveHoldMs(row.action));
			}
			ImGui::PopID();
		}
		ImGui::EndTable();
	}
	ImGui::EndChild();
}

static void renderControlsGlobalHolds(void)
{
	if (!ImGui::CollapsingHeader("Hold thresholds (global)")) {
		return;
	}
	const bool overridden = actionmapGetActionHoldMsOverride(ACTION_USE) >= 0;
	int use = actionmapGetUseHoldThresholdMs();
	if (overridden) {
		ImGui::Text("Effective Use / Interact hold: %d ms", actionmapGetEffectiveHoldMs(ACTION_USE));
	}
	ImGui::BeginDisabled(overridden);
	if (qvguiSliderInt("Use hold (interact vs reload)", &use, 50, 2000, "%d ms")) {
		actionmapSetUseHoldThresholdMs(use);
		configSave("$S/qv.ini");
	}
	ImGui::EndDisabled();
	ImGui::TextDisabled("%s", overridden
			? "Per-action override is on for Use / Interact (see Per-action hold overrides below). The slider value "
			  "above is the stored global default if you clear that override; it does not apply while Custom is set."
			: "Global default for Use / Interact when no per-action override is set.");
	int extra = actionmapGetInteractHoldExtraTerminalMs();
	if (qvguiSliderInt("Hackable terminal extra hold", &extra, 0, 2000, "%d ms")) {
		actionmapSetInteractHoldExtraTerminalMs(extra);
		configSave("$S/qv.ini");
	}
	ImGui::TextDisabled(
		"Layered on effective Use hold for hackable-terminal prompts. Saved as ActionMap.InteractHoldExtraTerminalMs.");
	renderActionHoldOverridesSection();
}

void renderSettingsTuning(f32 scale)
{
	(void)scale;
	renderControlsGlobalMouse();
	renderControlsGlobalSticks();
	renderControlsGlobalHolds();
}
