// Actions, mapping contexts, activation, binding and the default bindings.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "actionmap_fixture.h"

using namespace amtest;

namespace {

// Checks the action mapping code from its default key table down to device classification. The
// default table acts as the reference: rowsOf picks out one context's rows, one test compares them
// with the live context, and another feeds the same key names through pressByName as device events
// and predicts which action must fire. Later tests bind, restore and activate contexts directly,
// then read back slots, stack order and log lines. Those on the Actionmap fixture change shared
// global contexts and count on starting with gameplay active and default keys bound. The plain
// TEST cases at the end do without that fixture.
struct DefaultRow {
	// Compared as text with a context's name field, so renaming a context without changing its
	// rows leaves it with no expected keys.
	const char *context;
	s32 action;
	// A key's index here is its trigger slot. The order matters twice: the slot comparison is
	// exact, and the lower slot wins when two actions share a key.
	std::vector<const char *> keys;
};

// The default bindings as the settings documentation lists them, slot order.
const DefaultRow kDefaults[] = {
	{"gameplay", ACTION_MOVE_FORWARD, {"W", "JOY1_LSTICK_UP"}},
	{"gameplay", ACTION_MOVE_BACKWARD, {"S", "JOY1_LSTICK_DOWN"}},
	{"gameplay", ACTION_MOVE_LEFT, {"A", "JOY1_LSTICK_LEFT"}},
	{"gameplay", ACTION_MOVE_RIGHT, {"D", "JOY1_LSTICK_RIGHT"}},
	{"gameplay", ACTION_FIRE_PRIMARY, {"MOUSE_LEFT", "JOY1_RTRIGGER"}},
	{"gameplay", ACTION_FIRE_SECONDARY, {"MOUSE_RIGHT", "JOY1_LTRIGGER"}},
	{"gameplay", ACTION_FIRE_MODE, {"C", "JOY1_DPAD_RIGHT"}},
	{"gameplay", ACTION_RELOAD, {"R"}},
	{"gameplay", ACTION_USE, {"F", "JOY1_X"}},
	{"gameplay", ACTION_WEAPON_NEXT, {"JOY1_Y", "Q", "MOUSE_WHEEL_DN", "JOY1_RSHOULDER"}},
	{"gameplay", ACTION_CANCEL_USE, {"MOUSE_MIDDLE", "JOY1_RSTICK"}},
	{"gameplay", ACTION_CROUCH, {"LEFT_CTRL", "JOY1_B"}},
	{"gameplay", ACTION_JUMP, {"SPACE", "JOY1_A"}},
	{"gameplay", ACTION_SPRINT, {"LEFT_SHIFT", "JOY1_LSTICK"}},
	{"gameplay", ACTION_WEAPON_PREV, {"MOUSE_WHEEL_UP", "JOY1_LSHOULDER"}},
	{"gameplay", ACTION_WEAPON_1, {"1"}},
	{"gameplay", ACTION_WEAPON_2, {"2"}},
	{"gameplay", ACTION_WEAPON_3, {"3"}},
	{"gameplay", ACTION_WEAPON_4, {"4"}},
	{"gameplay", ACTION_WEAPON_5, {"5"}},
	{"gameplay", ACTION_WEAPON_6, {"6"}},
	{"gameplay", ACTION_AIM_UP, {"UP", "JOY1_RSTICK_UP"}},
	{"gameplay", ACTION_AIM_DOWN, {"DOWN", "JOY1_RSTICK_DOWN"}},
	{"gameplay", ACTION_AIM_LEFT, {"LEFT", "JOY1_RSTICK_LEFT"}},
	{"gameplay", ACTION_AIM_RIGHT, {"RIGHT", "JOY1_RSTICK_RIGHT"}},
	{"gameplay", ACTION_DPAD_DOWN, {"JOY1_DPAD_LEFT"}},
	{"gameplay", ACTION_DPAD_UP, {"JOY1_DPAD_UP"}},
	{"gameplay", ACTION_PAUSE, {"ESCAPE", "JOY1_START"}},
	{"gameplay", ACTION_SCREENSHOT, {"F5"}},
	{"gameplay", ACTION_CONSOLE_TOGGLE, {"GRAVE"}},
	{"gameplay", ACTION_DEBUG_TOGGLE, {"F9"}},
	{"gameplay", ACTION_SCORECARD, {"TAB", "JOY1_BACK"}},
	{"gameplay", ACTION_VOICE_PTT, {"V"}},
	{"gameplay", ACTION_FORGE_TOGGLE, {"F11"}},
	{"gameplay", ACTION_FORGE_ASCEND, {"E"}},
	{"gameplay", ACTION_FORGE_DESCEND, {"Q"}},
	{"gameplay", ACTION_TESTSCEN_CYCLE_COUNT, {"0", "JOY1_DPAD_DOWN", "PAGEUP"}},
	{"gameplay", ACTION_TESTSCEN_CYCLE_PREV, {"PAGEDOWN", "JOY1_DPAD_UP"}},
	{"gameplay", ACTION_TESTSCEN_VIS_TOGGLE, {"I"}},
	{"gameplay", ACTION_TESTSCEN_GPU_FULL_TOGGLE, {"O"}},
	{"gameplay", ACTION_DEBUG_BOT_FREEZE, {"F6"}},
	{"gameplay", ACTION_DEBUG_INVINCIBILITY, {"F7"}},
	{"gameplay", ACTION_HOTSWAP_TOGGLE, {"F8", "JOY1_RSTICK"}},
	{"gameplay", ACTION_DEBUG_MESH_TOGGLE, {"F10"}},
	{"gameplay", ACTION_DEBUG_OVERLAY_TOGGLE, {"F12"}},
	{"gameplay", ACTION_DEBUG_CULL_MODE_CYCLE, {"SHIFT+F1"}},
	{"gameplay", ACTION_DEBUG_TESTFIRE, {"F2"}},
	{"gameplay", ACTION_DEBUG_WIREFRAME_TOGGLE, {"SHIFT+F2"}},
	{"gameplay", ACTION_TOGGLE_FULLSCREEN, {"ALT+ENTER"}},
	{"combat_sim", ACTION_SCORECARD_HOLD, {"JOY1_BACK"}},
	{"vehicle", ACTION_VEHICLE_ACCELERATE, {"W", "JOY1_RTRIGGER"}},
	{"vehicle", ACTION_VEHICLE_BRAKE, {"S", "JOY1_LTRIGGER"}},
	{"vehicle", ACTION_VEHICLE_STEER_LEFT, {"A", "JOY1_LSTICK_LEFT"}},
	{"vehicle", ACTION_VEHICLE_STEER_RIGHT, {"D", "JOY1_LSTICK_RIGHT"}},
	{"vehicle", ACTION_VEHICLE_EXIT, {"F", "JOY1_X"}},
	{"vehicle", ACTION_VEHICLE_LOOK_X, {"JOY1_RSTICK_RIGHT", "JOY1_RSTICK_LEFT", "RIGHT", "LEFT"}},
	{"vehicle", ACTION_VEHICLE_LOOK_Y, {"JOY1_RSTICK_UP", "JOY1_RSTICK_DOWN", "UP", "DOWN"}},
	{"vehicle", ACTION_VEHICLE_HANDBRAKE, {"SPACE", "JOY1_A"}},
	{"vehicle", ACTION_PAUSE, {"ESCAPE", "JOY1_START"}},
	{"vehicle", ACTION_VOICE_PTT, {"V"}},
	{"cutscene", ACTION_SKIP_CUTSCENE, {"SPACE", "JOY1_A"}},
	{"cutscene", ACTION_PAUSE, {"ESCAPE", "JOY1_START"}},
	{"cutscene", ACTION_VOICE_PTT, {"V"}},
	{"forge_session", ACTION_FORGE_TOGGLE, {"JOY1_BACK"}},
	{"forge_session", ACTION_VOICE_PTT, {"V"}},
	{"forge_session", ACTION_FORGE_BOT_ADD, {"INSERT"}},
	{"forge_session", ACTION_FORGE_BOT_REMOVE_ALL, {"DELETE"}},
	{"forge_session", ACTION_FORGE_BOT_FREEZE_TOGGLE, {"END"}},
	{"forge_session", ACTION_FORGE_BOT_SPAWN_CYCLE, {"HOME"}},
	{"forge", ACTION_FORGE_ASCEND, {"JOY1_RTRIGGER"}},
	{"forge", ACTION_FORGE_DESCEND, {"JOY1_LTRIGGER"}},
	{"forge", ACTION_FORGE_BOOST, {"LEFT_SHIFT"}},
	{"forge", ACTION_FORGE_PRECISION, {"LEFT_CTRL"}},
	{"forge", ACTION_FORGE_SIDEBAR_TOGGLE, {"JOY1_X", "TAB"}},
	{"forge", ACTION_FORGE_TAB_PREV, {"JOY1_LSHOULDER", "PAGEUP", "CTRL+SHIFT+TAB"}},
	{"forge", ACTION_FORGE_TAB_NEXT, {"JOY1_RSHOULDER", "PAGEDOWN", "CTRL+TAB"}},
	{"forge", ACTION_FORGE_SIDEBAR_UP, {"JOY1_DPAD_UP", "UP"}},
	{"forge", ACTION_FORGE_SIDEBAR_DOWN, {"JOY1_DPAD_DOWN", "DOWN"}},
	{"forge", ACTION_FORGE_SIDEBAR_ACTIVATE, {"JOY1_DPAD_RIGHT", "JOY1_A", "RIGHT"}},
	{"forge", ACTION_FORGE_PLACE_CANCEL, {"ESCAPE"}},
	{"observer", ACTION_OBSERVER_SUBSET_PREV, {"PAGEUP", "JOY1_LSHOULDER"}},
	{"observer", ACTION_OBSERVER_SUBSET_NEXT, {"PAGEDOWN", "JOY1_RSHOULDER"}},
	{"observer", ACTION_OBSERVER_MEMBER_PREV, {"LEFT", "JOY1_DPAD_LEFT"}},
	{"observer", ACTION_OBSERVER_MEMBER_NEXT, {"RIGHT", "JOY1_DPAD_RIGHT"}},
	{"observer", ACTION_OBSERVER_CAMERA_TOGGLE, {"TAB", "JOY1_RSTICK"}},
	{"observer", ACTION_OBSERVER_FREEFLY, {"R", "JOY1_Y"}},
	{"observer", ACTION_OBSERVER_STOP, {"ESCAPE", "JOY1_B"}},
	{"observer", ACTION_OBSERVER_ASCEND, {"E", "JOY1_RTRIGGER"}},
	{"observer", ACTION_OBSERVER_DESCEND, {"Q", "JOY1_LTRIGGER"}},
	{"observer", ACTION_VOICE_PTT, {"V"}},
	{"menu", ACTION_USE, {"RETURN", "SPACE", "KP_ENTER", "JOY1_A"}},
	{"menu", ACTION_CANCEL_USE, {"ESCAPE", "JOY1_B"}},
	{"menu", ACTION_PAUSE, {"JOY1_START"}},
	{"menu", ACTION_MENU_UP, {"UP", "JOY1_DPAD_UP"}},
	{"menu", ACTION_MENU_DOWN, {"DOWN", "JOY1_DPAD_DOWN"}},
	{"menu", ACTION_MENU_LEFT, {"LEFT", "JOY1_DPAD_LEFT"}},
	{"menu", ACTION_MENU_RIGHT, {"RIGHT", "JOY1_DPAD_RIGHT"}},
	{"menu", ACTION_MENU_TAB_PREV, {"PAGEUP", "Q", "JOY1_LSHOULDER"}},
	{"menu", ACTION_MENU_TAB_NEXT, {"PAGEDOWN", "E", "JOY1_RSHOULDER"}},
	{"menu", ACTION_MENU_SECONDARY, {"C", "JOY1_X"}},
	{"menu", ACTION_MENU_TERTIARY, {"D", "JOY1_Y"}},
	{"menu", ACTION_MENU_DELETE, {"DELETE"}},
	{"menu", ACTION_MENU_SKIPUP, {"HOME", "JOY1_LTRIGGER"}},
	{"menu", ACTION_MENU_SKIPDOWN, {"END", "JOY1_RTRIGGER"}},
	{"menu", ACTION_SOCIAL_TOGGLE, {"TAB"}},
	{"menu", ACTION_VOICE_PTT, {"V"}},
	{"menu", ACTION_SKIN_BRUSH_DECREASE, {"LEFTBRACKET"}},
	{"menu", ACTION_SKIN_BRUSH_INCREASE, {"RIGHTBRACKET"}},
	{"menu", ACTION_SKIN_TOOL_DRAW, {"1"}},
	{"menu", ACTION_SKIN_TOOL_ERASE, {"2"}},
	{"menu", ACTION_SKIN_TOOL_FILL, {"3"}},
	{"menu", ACTION_SKIN_TOOL_EYEDROPPER, {"4"}},
	{"menu", ACTION_SKIN_TOOL_LINE, {"5"}},
	{"menu", ACTION_SKIN_GRID_TOGGLE, {"G"}},
	{"menu", ACTION_SKIN_UV_TOGGLE, {"U"}},
	{"menu", ACTION_SKIN_UNDO, {"CTRL+Z"}},
	{"menu", ACTION_SKIN_REDO, {"CTRL+Y", "CTRL+SHIFT+Z"}},
	{"menu", ACTION_SKIN_SAVE, {"CTRL+S"}},
	{"debug_overlay", ACTION_DEBUG_TOGGLE, {"F9"}},
	{"debug_overlay", ACTION_USE, {"RETURN", "SPACE", "KP_ENTER"}},
	{"debug_overlay", ACTION_CANCEL_USE, {"ESCAPE"}},
	{"debug_overlay", ACTION_CONSOLE_TOGGLE, {"GRAVE"}},
	{"debug_overlay", ACTION_SCREENSHOT, {"F5"}},
	{"debug_overlay", ACTION_VOICE_PTT, {"V"}},
	{"text_input", ACTION_USE, {"RETURN", "JOY1_A"}},
	{"text_input", ACTION_CANCEL_USE, {"ESCAPE", "JOY1_B"}},
	{"text_input", ACTION_CHEAT_ENTER, {"RETURN"}},
	{"text_input", ACTION_TEXT_PASTE, {"MOUSE_RIGHT", "JOY1_Y"}},
};

/* The rows of one context; pause_menu has the first sixteen rows of menu. */
std::vector<DefaultRow> rowsOf(const std::string &context)
{
	std::vector<DefaultRow> out;
	// pause_menu has no rows of its own in the table, so it borrows those of menu. A context with
	// no rows at all, such as mission, yields an empty list, which the first test reads as "no
	// action mapped".
	const std::string source = context == "pause_menu" ? "menu" : context;
	for (const DefaultRow &r : kDefaults) {
		if (source == r.context) {
			out.push_back(r);
		}
	}
	if (context == "pause_menu") {
		// Keeps the menu rows from ACTION_USE to ACTION_VOICE_PTT and drops the skin editor rows
		// after them. The cut is by position, so a row inserted into the first sixteen of menu
		// pushes ACTION_VOICE_PTT out of the pause menu's expectations.
		out.resize(16);
	}
	return out;
}

/* Presses (or releases) a key by its binding name through the events a device would send. */
void pressByName(const std::string &name, bool down)
{
	// A chord is sent as its main key plus a modifier mask, with no event for the modifier key
	// itself. A separate LEFT_SHIFT press would also fire ACTION_SPRINT in gameplay and spoil the
	// check for a single pressed action. Left and right modifiers are mixed on purpose of
	// coverage: CTRL+Z uses the right Ctrl, CTRL+Y the left. A new chord in the defaults needs an
	// entry here, because the branches below pass no modifiers.
	static const std::map<std::string, std::pair<SDL_Scancode, u16>> chords = {
		{"CTRL+TAB", {SDL_SCANCODE_TAB, KMOD_LCTRL}},
		{"CTRL+SHIFT+TAB", {SDL_SCANCODE_TAB, KMOD_LCTRL | KMOD_LSHIFT}},
		{"CTRL+Z", {SDL_SCANCODE_Z, KMOD_RCTRL}},
		{"CTRL+SHIFT+Z", {SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_RSHIFT}},
		{"CTRL+Y", {SDL_SCANCODE_Y, KMOD_LCTRL}},
		{"CTRL+S", {SDL_SCANCODE_S, KMOD_LCTRL}},
		{"SHIFT+F1", {SDL_SCANCODE_F1, KMOD_LSHIFT}},
		{"SHIFT+F2", {SDL_SCANCODE_F2, KMOD_RSHIFT}},
		{"ALT+ENTER", {SDL_SCANCODE_RETURN, KMOD_LALT}},
	};
	auto chord = chords.find(name);
	if (chord != chords.end()) {
		// The release carries no modifiers, as when the player lets go of Ctrl before Z. The
		// action must still end, or the held check after each key fails.
		key(chord->second.first, down, down ? chord->second.second : 0);
		return;
	}
	if (name == "MOUSE_LEFT" || name == "MOUSE_MIDDLE" || name == "MOUSE_RIGHT") {
		// SDL numbers the mouse buttons 1 for left, 2 for middle and 3 for right.
		mouseButton(name == "MOUSE_LEFT" ? 1 : name == "MOUSE_MIDDLE" ? 2 : 3, down);
		return;
	}
	if (name == "MOUSE_WHEEL_UP" || name == "MOUSE_WHEEL_DN") {
		if (down) {
			wheel(name == "MOUSE_WHEEL_UP" ? 1 : -1); // the release comes at frame end
		}
		return;
	}
	if (name.rfind("JOY1_", 0) == 0) {
		// The name is turned into a key code and then into an offset within its pad, and the
		// offset's range decides which event to send: buttons first, then stick directions, then
		// the two triggers.
		s32 off = vkPadOffset((u32)actionmapGetVkByName(name.c_str()));
		// A fatal assertion leaves only this helper, not the calling test, so an unknown name
		// shows up here and then again as a missing press in the caller.
		ASSERT_GE(off, 0) << name;
		if (off < VK_PAD_BUTTON_COUNT) {
			padButton((u8)off, down);
		} else if (off < VK_PAD_LTRIGGER) {
			// Stick directions: even offsets are the negative side of axes 0 to 3.
			s32 axis = (off - VK_PAD_LSTICK_LEFT) / 2;
			// Two consecutive offsets share one axis. VK_PAD_LSTICK_LEFT itself gives axis 0 at
			// -32767 and the next offset gives axis 0 at +32767; the one after that gives (2 / 2)
			// = axis 1, negative again. Releasing either direction centres the axis at 0.
			padAxis((u8)axis, down ? ((off % 2 == 0) ? -32767 : 32767) : 0);
		} else {
			// SDL places the left trigger on axis 4 and the right on axis 5, right after the four
			// stick axes. Triggers have no negative side, so full pull is 32767 and rest is 0.
			padAxis((u8)(4 + off - VK_PAD_LTRIGGER), down ? 32767 : 0);
		}
		return;
	}
	s32 vk = actionmapGetVkByName(name.c_str());
	ASSERT_GT(vk, 0) << name;
	ASSERT_LT(vk, VK_KEYBOARD_COUNT) << name;
	// Keyboard key codes equal SDL scancodes, which is why the cast suffices. The two assertions
	// above keep mouse and pad codes from being passed off as scancodes.
	key((SDL_Scancode)vk, down);
}

void activateOnly(InputMappingContext *imc)
{
	// Index 0 is taken each time because the list shrinks as contexts leave it. The loop ends only
	// if each deactivation really removes its context.
	while (actionmapGetNumActive() > 0) {
		imcDeactivate(actionmapGetActive(0));
	}
	// With a single context active, no other context can take a key, so the result of a press
	// depends on this context's rows alone.
	imcActivate(imc);
}

class Actionmap : public ActionmapTest {};

TEST_F(Actionmap, EveryContextHoldsExactlyItsDefaultKeysInSlotOrder)
{
	for (InputMappingContext *imc : s_AllImcs) {
		std::vector<DefaultRow> rows = rowsOf(imc->name);
		s32 mapped = 0;
		for (s32 a = 0; a < ACTION_COUNT; a++) {
			// Counts the mapped actions so that extra ones are caught too; the loop over the rows
			// alone would notice only missing or wrong ones. The count relies on a context listing
			// an action in no more than one row.
			mapped += imc->has_mapping[a];
		}
		EXPECT_EQ(mapped, (s32)rows.size()) << imc->name;
		for (const DefaultRow &r : rows) {
			std::vector<std::string> want(r.keys.begin(), r.keys.end());
			EXPECT_TRUE(imc->has_mapping[r.action]) << imc->name << " " << r.action;
			EXPECT_EQ(keyNames(*imc, r.action), want) << imc->name << " " << actionmapGetActionEnumName(r.action);
			EXPECT_EQ(imc->mappings[r.action].num_triggers, (s32)want.size());
			EXPECT_EQ(imc->mappings[r.action].action, r.action);
		}
	}
}

TEST_F(Actionmap, EveryDefaultKeyFiresItsActionOrTheOneThatShadowsIt)
{
	s32 checked = 0;
	for (InputMappingContext *imc : s_AllImcs) {
		std::vector<DefaultRow> rows = rowsOf(imc->name);
		activateOnly(imc);
		for (const DefaultRow &r : rows) {
			for (const char *k : r.keys) {
				// The winner: the lowest slot holding the key, then the lowest action.
				s32 bestSlot = 99, winner = -1;
				for (const DefaultRow &o : rows) {
					for (size_t s = 0; s < o.keys.size(); s++) {
						if (std::string(o.keys[s]) == k && ((s32)s < bestSlot || ((s32)s == bestSlot && o.action < winner))) {
							bestSlot = (s32)s;
							winner = o.action;
						}
					}
				}
				pressByName(k, true);
				// The whole list of pressed actions is compared, so a shadowed action firing
				// alongside the winner fails the test as well.
				EXPECT_EQ(pressedActions(), std::vector<s32>{winner}) << imc->name << " key " << k;
				EXPECT_EQ(actionValue(0, winner), 1.0f) << imc->name << " key " << k;
				pressByName(k, false);
				// Wheel keys get no release event and are let go at the end of a frame, so frames
				// must pass before the held check.
				endFrame();
				endFrame();
				for (s32 a = 0; a < ACTION_COUNT; a++) {
					// Fatal, unlike the checks above: an action still held would leak into the
					// next key and bury the real cause under false failures.
					ASSERT_FALSE(actionmapGetState(0, a)->held) << imc->name << " key " << k << " left " << a << " held";
				}
				checked++;
			}
		}
	}
	// Guards against an empty pass. If the contexts or their rows were missing, the loops would do
	// nothing and report success.
	EXPECT_GT(checked, 200);
}

TEST_F(Actionmap, DocumentedShadowsInGameplay)
{
	// These three pairs are written out by hand, so they hold the shadowing rule to fixed answers
	// instead of a computed winner. Q and JOY1_DPAD_UP are settled by slot, JOY1_RSTICK by action
	// number.
	struct Case {
		const char *key;
		s32 fires;
		s32 shadowed;
	} cases[] = {
		{"Q", ACTION_FORGE_DESCEND, ACTION_WEAPON_NEXT},
		{"JOY1_RSTICK", ACTION_CANCEL_USE, ACTION_HOTSWAP_TOGGLE},
		{"JOY1_DPAD_UP", ACTION_DPAD_UP, ACTION_TESTSCEN_CYCLE_PREV},
	};
	for (const Case &c : cases) {
		pressByName(c.key, true);
		EXPECT_TRUE(actionPressed(0, c.fires)) << c.key;
		EXPECT_FALSE(actionPressed(0, c.shadowed)) << c.key;
		pressByName(c.key, false);
		endFrame();
	}
}

TEST_F(Actionmap, InitLeavesGameplayActiveAndSaysSo)
{
	// The log position is taken before the call and handed to logCount, so that only lines written
	// from here on count.
	u32 mark = sysLogEntryGetSequence();
	actionmapInit();
	EXPECT_EQ(actionmapGetNumActive(), 1);
	EXPECT_EQ(actionmapGetActive(0), &g_ImcGameplay);
	// The numbers in this text are literals. A change in the number of actions, players or
	// initially active contexts has to be carried over here.
	EXPECT_EQ(logCount("ACTIONMAP: initialized — 121 actions, 4 players, 1 IMCs", mark), 1);
	struct {
		InputMappingContext *imc;
		const char *name;
		s32 priority;
	} expect[] = {
		{&g_ImcGameplay, "gameplay", 0}, {&g_ImcMission, "mission", 1}, {&g_ImcCombatSim, "combat_sim", 1},
		{&g_ImcCutscene, "cutscene", 4}, {&g_ImcVehicle, "vehicle", 5}, {&g_ImcForgeSession, "forge_session", 6},
		{&g_ImcForge, "forge", 7}, {&g_ImcObserver, "observer", 8}, {&g_ImcMenu, "menu", 10},
		{&g_ImcPauseMenu, "pause_menu", 11}, {&g_ImcDebugOverlay, "debug_overlay", 20},
		{&g_ImcTextInput, "text_input", 30},
	};
	for (const auto &e : expect) {
		EXPECT_STREQ(e.imc->name, e.name);
		EXPECT_EQ(e.imc->priority, e.priority);
	}
}

TEST_F(Actionmap, ActiveStackIsOrderedByPriorityEqualsKeepArrivalOrder)
{
	imcActivate(&g_ImcMission);
	imcActivate(&g_ImcMenu);
	// Gameplay is already active, so two activations make three. The higher priority comes first:
	// menu 10, mission 1, gameplay 0.
	ASSERT_EQ(actionmapGetNumActive(), 3);
	EXPECT_EQ(actionmapGetActive(0), &g_ImcMenu);
	EXPECT_EQ(actionmapGetActive(1), &g_ImcMission);
	EXPECT_EQ(actionmapGetActive(2), &g_ImcGameplay);

	imcDeactivate(&g_ImcMission);
	imcActivate(&g_ImcCombatSim);
	EXPECT_EQ(actionmapGetActive(1), &g_ImcCombatSim);
	EXPECT_EQ(actionmapGetActive(2), &g_ImcGameplay);

	// Equal priorities: the earlier-activated stays first.
	imcActivate(&g_ImcMission);
	// combat_sim and mission both have priority 1. The newcomer goes behind its equal but ahead of
	// gameplay, which moves to index 3.
	EXPECT_EQ(actionmapGetActive(1), &g_ImcCombatSim);
	EXPECT_EQ(actionmapGetActive(2), &g_ImcMission);

	// Activating an active one and deactivating an inactive one change nothing; null is ignored.
	imcActivate(&g_ImcMenu);
	imcDeactivate(&g_ImcTextInput);
	imcActivate(NULL);
	imcDeactivate(NULL);
	// Still menu, combat_sim, mission and gameplay: a repeated activation must not add a second
	// entry.
	EXPECT_EQ(actionmapGetNumActive(), 4);
}

TEST_F(Actionmap, EleventhActivationOverflowsAndStaysInactive)
{
	InputMappingContext *more[] = {&g_ImcMission, &g_ImcCombatSim, &g_ImcCutscene, &g_ImcVehicle, &g_ImcForgeSession,
		&g_ImcForge, &g_ImcObserver, &g_ImcMenu, &g_ImcPauseMenu};
	for (InputMappingContext *imc : more) {
		imcActivate(imc);
	}
	// Gameplay plus the nine contexts above fill the list exactly.
	ASSERT_EQ(actionmapGetNumActive(), 10);
	u32 mark = sysLogEntryGetSequence();
	imcActivate(&g_ImcTextInput);
	EXPECT_EQ(actionmapGetNumActive(), 10);
	// text_input has the highest priority of all twelve contexts, 30, yet is turned away: a full
	// list evicts nothing. Its active flag must stay clear too, or flag and list would disagree.
	EXPECT_EQ(g_ImcTextInput.active, 0);
	EXPECT_EQ(logCount("ACTIONMAP: context overflow, cannot activate 'text_input'", mark), 1);
	for (s32 i = 1; i < 10; i++) {
		// Checks that the refused activation left the ten entries in descending priority, equals
		// allowed.
		EXPECT_GE(actionmapGetActive(i - 1)->priority, actionmapGetActive(i)->priority);
	}
}

TEST_F(Actionmap, SceneScopeKeepsMissionAndCombatSimApart)
{
	imcSceneSetMission();
	imcSceneSetCombatSim();
	EXPECT_FALSE(g_ImcMission.active);
	EXPECT_TRUE(g_ImcCombatSim.active);
	// Gameplay stays underneath, so two contexts are active: it and combat_sim.
	EXPECT_EQ(actionmapGetNumActive(), 2);

	// Goes around the scene functions to reach a state they never produce, with both scene
	// contexts active. The next scene call has to log the violation and still end with mission
	// alone.
	imcActivate(&g_ImcMission); // both, somehow
	u32 mark = sysLogEntryGetSequence();
	imcSceneSetMission();
	EXPECT_EQ(logCount("scene-scope mutex violated in imcSceneSetMission", mark), 1);
	EXPECT_TRUE(g_ImcMission.active);
	EXPECT_FALSE(g_ImcCombatSim.active);

	imcVehicleMount();
	imcVehicleMount();
	// Gameplay, mission and one vehicle entry; the second mount adds nothing.
	EXPECT_EQ(actionmapGetNumActive(), 3);
	imcSceneClearGameplay();
	// Clearing the scene takes the vehicle context along with mission, so a scene change cannot
	// leave driving keys active.
	EXPECT_EQ(actionmapGetNumActive(), 1);
	EXPECT_FALSE(g_ImcVehicle.active);

	imcCutsceneEnter();
	imcCutsceneEnter();
	EXPECT_EQ(actionmapGetNumActive(), 2);
	imcCutsceneExit();
	imcCutsceneExit();
	// The extra exit must not take a different context off the list.
	EXPECT_EQ(actionmapGetNumActive(), 1);
}

TEST_F(Actionmap, BindFillsFreeSlotsRewritesItsOwnAndReplacesTheLast)
{
	// mission has no default keys, so its slots start empty and the slot numbers below are
	// predictable.
	InputMappingContext *imc = &g_ImcMission;
	u32 keys[] = {VK_A, VK_A + 1, VK_A + 2, VK_A + 3};
	for (u32 k : keys) {
		// Slot -1 lets the function choose: the slot already holding the key, else a free one,
		// else the last. Four different keys therefore land in slots 0 to 3.
		actionmapBind(imc, 0, ACTION_JUMP, -1, k);
	}
	EXPECT_EQ(imc->mappings[ACTION_JUMP].num_triggers, 4);
	actionmapBind(imc, 0, ACTION_JUMP, -1, VK_A + 2); // already in slot 2
	// Rebinding C finds it in slot 2 and leaves the order alone, with no duplicate and no key
	// replaced.
	EXPECT_EQ(keyNames(*imc, ACTION_JUMP), (std::vector<std::string>{"A", "B", "C", "D"}));
	actionmapBind(imc, 0, ACTION_JUMP, -1, VK_Z); // a fifth key replaces slot 3
	EXPECT_EQ(keyNames(*imc, ACTION_JUMP), (std::vector<std::string>{"A", "B", "C", "Z"}));

	// An explicit slot raises num_triggers over the skipped ones.
	actionmapBind(imc, 0, ACTION_CROUCH, 2, VK_A);
	// num_triggers is the highest used slot plus one, not a count of keys: slot 2 gives 3 although
	// slots 0 and 1 hold key 0. Code that walks the triggers has to expect such gaps.
	EXPECT_EQ(imc->mappings[ACTION_CROUCH].num_triggers, 3);
	EXPECT_EQ(imc->mappings[ACTION_CROUCH].triggers[0].vk, 0u);
	EXPECT_TRUE(imc->has_mapping[ACTION_CROUCH]);

	// Out of range: nothing happens.
	EXPECT_EQ(actionmapBind(NULL, 0, ACTION_JUMP, 0, VK_A), nullptr);
	// Each call breaks one limit: players run from 0 to 3, actions from 0 to ACTION_COUNT - 1, and
	// explicit slots from 0 to 3. The bad player and slot calls aim at ACTION_USE, so one
	// has_mapping check covers them.
	actionmapBind(imc, 4, ACTION_USE, 0, VK_A);
	actionmapBind(imc, -1, ACTION_USE, 0, VK_A);
	actionmapBind(imc, 0, ACTION_COUNT, 0, VK_A);
	actionmapBind(imc, 0, -1, 0, VK_A);
	actionmapBind(imc, 0, ACTION_USE, 4, VK_A);
	EXPECT_FALSE(imc->has_mapping[ACTION_USE]);
	// Key 0 means an empty slot, so binding it must not mark the action as mapped.
	addBind(imc, ACTION_USE, 0);
	EXPECT_FALSE(imc->has_mapping[ACTION_USE]);
}

TEST_F(Actionmap, RestoringDefaultsRemovesEveryTraceOfTheOldKeys)
{
	// MoveForward bound to UP alone: defaults bring back W and the stick, and no UP.
	InputMapping *m = &g_ImcGameplay.mappings[ACTION_MOVE_FORWARD];
	// Without this removal W and the stick would keep slots 0 and 1, and UP would merely join them
	// in slot 2.
	actionmapRemovePlayerKeys(m, 0);
	actionmapBind(&g_ImcGameplay, 0, ACTION_MOVE_FORWARD, -1, (u32)actionmapGetVkByName("UP"));
	actionmapBind(&g_ImcGameplay, 1, ACTION_JUMP, -1, vkPad(1, VK_PAD_A));
	actionmapBind(&g_ImcGameplay, 1, ACTION_JUMP, -1, vkPad(1, VK_PAD_B));
	// ACTION_JUMP is full at this point: SPACE, JOY1_A, JOY2_A, JOY2_B. Restoring player 0 removes
	// the first two, moves player 1's keys down to slots 0 and 1, and appends the defaults in
	// slots 2 and 3.
	actionmapSetDefaults(&g_ImcGameplay, 0);
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_MOVE_FORWARD), (std::vector<std::string>{"W", "JOY1_LSTICK_UP"}));
	EXPECT_EQ(m->triggers[2].vk, 0u);
	EXPECT_EQ(m->num_triggers, 2);
	// Player 1's keys stay first; player 0's follow.
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_JUMP), (std::vector<std::string>{"JOY2_A", "JOY2_B", "SPACE", "JOY1_A"}));

	// Player 1's defaults: every JOY2 key goes and nothing comes back.
	actionmapSetDefaults(&g_ImcGameplay, 1);
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_JUMP), (std::vector<std::string>{"SPACE", "JOY1_A"}));
	// The list shrank from four keys to two, and the vacated slots must be zeroed as well as left
	// out of num_triggers.
	EXPECT_EQ(g_ImcGameplay.mappings[ACTION_JUMP].triggers[2].vk, 0u);

	// The menus' builders run for any player, without duplicating keys.
	actionmapBind(&g_ImcMenu, 2, ACTION_USE, 3, vkPad(2, VK_PAD_A));
	// The bind above put JOY3_A over JOY1_A in slot 3. Restoring player 2 removes it, and the menu
	// defaults then put JOY1_A back, while RETURN, SPACE and KP_ENTER are found in place and not
	// added again. In gameplay the same call for player 1 brought nothing back.
	actionmapSetDefaults(&g_ImcMenu, 2);
	EXPECT_EQ(keyNames(g_ImcMenu, ACTION_USE), (std::vector<std::string>{"RETURN", "SPACE", "KP_ENTER", "JOY1_A"}));

	// mission has no defaults; has_mapping stays set with no key left.
	actionmapBind(&g_ImcMission, 0, ACTION_RELOAD, -1, VK_A);
	actionmapSetDefaults(&g_ImcMission, 0);
	// A set has_mapping flag therefore does not promise a key; num_triggers has to be looked at
	// too.
	EXPECT_TRUE(g_ImcMission.has_mapping[ACTION_RELOAD]);
	EXPECT_EQ(g_ImcMission.mappings[ACTION_RELOAD].num_triggers, 0);
	// No expectation follows: a null context and a player number past 3 only have to be tolerated.
	actionmapSetDefaults(NULL, 0);
	actionmapSetDefaults(&g_ImcGameplay, 4);
}

TEST(ActionmapSets, GameplayOnlyAndFreeflyMembership)
{
	// The two lists probe both sides of each boundary: 23 is in and 24 out, 25 out and 26 in,
	// while 70 stands alone between 69 and 71. They are raw action numbers, so inserting or
	// reordering actions shifts them. -1 and 121 test the outer ends.
	const s32 gameplayOnly[] = {0, 23, 26, 44, 57, 67, 70, 76, 84, 103, 104, 107, 120};
	const s32 shared[] = {-1, 24, 25, 45, 56, 68, 69, 71, 75, 85, 102, 105, 106, 121};
	for (s32 a : gameplayOnly) {
		EXPECT_TRUE(actionIsGameplayOnly(a)) << a;
	}
	for (s32 a : shared) {
		EXPECT_FALSE(actionIsGameplayOnly(a)) << a;
	}
	s32 blocked = 0;
	// Runs past both ends of the action range, so an out-of-range number wrongly reported as
	// blocked would upset the total.
	for (s32 a = -5; a < 130; a++) {
		blocked += actionIsBlockedInFreefly(a) ? 1 : 0;
	}
	EXPECT_EQ(blocked, 25);
	EXPECT_TRUE(actionIsBlockedInFreefly(ACTION_FIRE_PRIMARY));
	EXPECT_TRUE(actionIsBlockedInFreefly(ACTION_VEHICLE_EXIT));
}

TEST(ActionmapClasses, DeviceNamesClassifyInOrder)
{
	// The expected values are class numbers, which also index the label list below. Name matches
	// come first and ignore case, then the controller flag, then the counts. "Generic USB
	// Joystick" is 4 by name although its 2 axes and 10 buttons would give 1, and the adaptive
	// controller is 3 despite its controller flag. The last four rows sit on or beside the count
	// limits: 12 buttons is still class 1, 13 is class 2.
	struct Case {
		const char *name;
		s32 isController, axes, buttons, hats;
		s32 expect;
	} cases[] = {
		{"Xbox Adaptive Controller", 1, 6, 15, 0, 3},
		{"Sip-and-PUFF switch", 0, 0, 2, 0, 3},
		{"Dual-Stick Flight Set", 0, 4, 20, 1, 5},   // hosas before flight
		{"Saitek X52 hotas", 0, 7, 34, 1, 4},
		{"T.Flight RUDDER Pedals", 0, 3, 0, 0, 4},
		{"Generic USB Joystick", 0, 2, 10, 0, 4},
		{"Teensy Button Box", 0, 0, 32, 0, 2},
		{"HID-compliant game pad", 1, 6, 15, 0, 2},
		{"Wireless Controller", 1, 6, 15, 1, 1},   // a game controller, whatever its counts
		{NULL, 0, 4, 8, 0, 2},                     // more than 2 axes
		{"Pad", 0, 2, 13, 0, 2},                   // more than 12 buttons
		{"Pad", 0, 2, 12, 1, 2},                   // a hat
		{"Pad", 0, 2, 12, 0, 1},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(actionmapClassifyDeviceName(c.name, c.isController, c.axes, c.buttons, c.hats), c.expect)
			<< (c.name ? c.name : "(null)");
	}
	const char *labels[] = {"MKB", "Controller", "Custom", "Accessibility", "HOTAS", "HOSAS", "Mixed"};
	for (s32 i = 0; i < 7; i++) {
		EXPECT_STREQ(actionmapInputClassLabel(i), labels[i]);
	}
	// One past the last label and one before the first both give the fallback text instead of
	// reading outside the list.
	EXPECT_STREQ(actionmapInputClassLabel(7), "Unknown");
	EXPECT_STREQ(actionmapInputClassLabel(-1), "Unknown");
}

TEST(ActionmapClasses, RealDevicesByInstanceId)
{
	ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
	SDL_VirtualJoystickDesc desc;
	SDL_zero(desc);
	// SDL refuses a virtual joystick description whose version field does not match, and SDL_zero
	// clears it, so it is set again for the second device.
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
	desc.naxes = SDL_CONTROLLER_AXIS_MAX;
	desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
	desc.name = "Adaptive Test Controller";
	s32 gcIndex = SDL_JoystickAttachVirtualEx(&desc);
	ASSERT_GE(gcIndex, 0) << SDL_GetError();
	// Opening takes a device index, which can shift as devices come and go; the classify functions
	// take the instance id, which stays with the device and is fetched below.
	SDL_GameController *gc = SDL_GameControllerOpen(gcIndex);
	ASSERT_NE(gc, nullptr) << SDL_GetError();

	SDL_zero(desc);
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
	desc.naxes = 4;
	// No game controller type and 4 axes, above the limit of 2, so this device must come out as
	// custom.
	desc.nbuttons = 8;
	desc.name = "";
	s32 joyIndex = SDL_JoystickAttachVirtualEx(&desc);
	ASSERT_GE(joyIndex, 0) << SDL_GetError();
	SDL_Joystick *joy = SDL_JoystickOpen(joyIndex);
	ASSERT_NE(joy, nullptr);

	SDL_JoystickID gcId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
	EXPECT_EQ(classifyControllerInstance(gcId), INPUT_CLASS_ACCESSIBILITY);
	EXPECT_EQ(classifyJoystickInstance(SDL_JoystickInstanceID(joy)), INPUT_CLASS_CUSTOM);
	// No attached device has this id. The fallback differs by function: controller for a
	// controller lookup, custom for a joystick lookup.
	EXPECT_EQ(classifyControllerInstance(12345), INPUT_CLASS_CONTROLLER);
	EXPECT_EQ(classifyJoystickInstance(12345), INPUT_CLASS_CUSTOM);

	// Both handles are closed before the subsystem that owns the devices is shut down.
	SDL_JoystickClose(joy);
	SDL_GameControllerClose(gc);
	SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

} // namespace
