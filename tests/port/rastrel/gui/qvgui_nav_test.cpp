// Menu navigation input: predicates with auto-repeat over the real action
// map, the navigation driver feeding the GUI's keys, right-stick scrolling
// and the debug-shortcut registry.
#include "qvgui_fixture.h"

#include <string>
#include <vector>

#include "qvgui_nav.h"

using namespace guitest;

namespace {

// The menu's action map is active only for the length of each test, so keys pressed through amtest
// reach the menu actions, and it is switched off again before the base fixture is torn down.
class Nav : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		imcActivate(&g_ImcMenu);
	}
	void TearDown() override
	{
		imcDeactivate(&g_ImcMenu);
		GuiTest::TearDown();
	}
};

TEST_F(Nav, HeldDownRepeatsAfter280ThenEvery80Ms)
{
	const u32 start = amtest::g_Now;
	amtest::key(SDL_SCANCODE_DOWN, true);
	std::vector<u32> fired;
	// The clock is set by hand in steps of 10 ms, each ended as a frame. The press answers at 0,
	// the first repeat comes at 280 and the others 80 apart; the next would be at 520, past the
	// end of the loop.
	for (u32 t = 0; t <= 500; t += 10) {
		amtest::g_Now = start + t;
		if (qvguiMenuDownRepeat()) {
			fired.push_back(t);
		}
		amtest::endFrame();
	}
	EXPECT_EQ((std::vector<u32>{ 0, 280, 360, 440 }), fired);
	EXPECT_EQ(1, qvguiMenuActionHeld(ACTION_MENU_DOWN));

	// Released and pressed again: the delay starts over.
	amtest::key(SDL_SCANCODE_DOWN, false);
	// The predicate is asked once while the key is up and that frame is ended, so the next press
	// is a new one and not a continued hold.
	EXPECT_EQ(0, qvguiMenuDownRepeat());
	amtest::endFrame();
	const u32 again = amtest::g_Now += 1000;
	amtest::key(SDL_SCANCODE_DOWN, true);
	fired.clear();
	for (u32 t = 0; t <= 300; t += 10) {
		amtest::g_Now = again + t;
		if (qvguiMenuDownRepeat()) {
			fired.push_back(t);
		}
		amtest::endFrame();
	}
	EXPECT_EQ((std::vector<u32>{ 0, 280 }), fired);
	amtest::key(SDL_SCANCODE_DOWN, false);
}

TEST_F(Nav, ActionPastTheLastAnswersZeroEverywhere)
{
	// The count itself is the first number past the end; the other two lie below and far above the
	// range.
	for (s32 a : { (s32)ACTION_COUNT, -1, 1000 }) {
		EXPECT_EQ(0, menuActionValid(a)) << a;
		EXPECT_EQ(0, menuActionPressed(a)) << a;
		EXPECT_EQ(0, menuActionHeld(a)) << a;
		EXPECT_EQ(0, qvguiMenuActionPressed(a)) << a;
		EXPECT_EQ(0, qvguiMenuActionHeld(a)) << a;
		EXPECT_EQ(0, qvguiMenuActionRepeat(a)) << a;
	}
	EXPECT_EQ(1, menuActionValid(ACTION_COUNT - 1));
}

TEST_F(Nav, NamedPredicatesReadTheirActions)
{
	struct Case {
		SDL_Scancode sc;
		s32 (*pred)(void);
	} cases[] = {
		{ SDL_SCANCODE_RETURN, qvguiMenuAcceptPressed },
		{ SDL_SCANCODE_ESCAPE, qvguiMenuCancelPressed },
		{ SDL_SCANCODE_UP, qvguiMenuUpPressed },
		{ SDL_SCANCODE_DOWN, qvguiMenuDownPressed },
		{ SDL_SCANCODE_LEFT, qvguiMenuLeftPressed },
		{ SDL_SCANCODE_RIGHT, qvguiMenuRightPressed },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(0, c.pred()) << SDL_GetScancodeName(c.sc);
		amtest::key(c.sc, true);
		EXPECT_EQ(1, c.pred()) << SDL_GetScancodeName(c.sc);
		amtest::endFrame();
		// The key is still down here: only the end of the frame has turned the press into a hold.
		EXPECT_EQ(0, c.pred()) << "pressed is one frame only";
		amtest::key(c.sc, false);
		// Ending a frame with the key up leaves nothing pressed for the next case.
		amtest::endFrame();
	}
}

TEST_F(Nav, DriverTurnsMenuActionsIntoTheGuisKeys)
{
	frame();
	amtest::key(SDL_SCANCODE_RETURN, true);
	amtest::key(SDL_SCANCODE_UP, true);
	qvguiConsoleToggle(); // a reason to begin GUI frames
	// The frame is begun and rendered by separate calls so that the GUI's key states can be read
	// in between.
	qvguiNewFrame();
	EXPECT_TRUE(ImGui::IsKeyDown(ImGuiKey_Enter));
	EXPECT_TRUE(ImGui::IsKeyDown(ImGuiKey_UpArrow));
	EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_DownArrow));
	qvguiRender();
	amtest::endFrame();
	amtest::key(SDL_SCANCODE_RETURN, false);
	amtest::key(SDL_SCANCODE_UP, false);
	frame();
	EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_Enter));
	EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_UpArrow));
}

// A long list in a window that takes the navigation focus when it appears.
s32 s_scrollScreen(menudialog *, menu *, s32, s32)
{
	ImGui::SetNextWindowSize(ImVec2(300, 200));
	// The window is unknown only before its first frame, so focus is asked for once and later
	// frames leave it where it is.
	if (!ImGui::FindWindowByName("Scroller")) {
		ImGui::SetNextWindowFocus();
	}
	ImGui::Begin("Scroller");
	for (s32 i = 0; i < 100; i++) {
		ImGui::Text("row %d", i);
	}
	ImGui::End();
	return 1;
}

TEST_F(Nav, RightStickScrollsTheFocusedWindowWhileAMenuOwnsInput)
{
	// A virtual controller as player 0.
	SDL_VirtualJoystickDesc desc;
	// Zeroing leaves every field that is not set below, the callbacks among them, empty.
	SDL_zero(desc);
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
	desc.naxes = SDL_CONTROLLER_AXIS_MAX;
	desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
	desc.name = "Scroll Pad";
	const s32 index = SDL_JoystickAttachVirtualEx(&desc);
	ASSERT_GE(index, 0) << SDL_GetError();
	SDL_GameController *gc = SDL_GameControllerOpen(index);
	ASSERT_NE(gc, nullptr) << SDL_GetError();
	SDL_GameControllerSetPlayerIndex(gc, 0);
	SDL_Joystick *joy = SDL_GameControllerGetJoystick(gc);

	// Static because the registration is not undone here, so the address must outlast the test.
	static menudialogdef def = {};
	qvguiHotswapRegister(&def, s_scrollScreen, "scroller");
	inputCtxPush(&g_CtxImGuiMenu);
	inputCtxEndFrame();
	ASSERT_TRUE(gameplayInputSuppressed());
	// The GUI works out how far a window can scroll from the content of an earlier frame, so a few
	// frames must pass before the checks on focus and ScrollMax hold.
	for (s32 i = 0; i < 3; i++) {
		qvguiHotswapCheck(&def, nullptr, nullptr);
		frame();
	}
	ImGuiWindow *w = ImGui::FindWindowByName("Scroller");
	ASSERT_NE(w, nullptr);
	ASSERT_EQ(w, GImGui->NavWindow);
	ASSERT_GT(w->ScrollMax.y, 100.0f);

	struct Case {
		s16 raw; // the stick's y: negative is up
		f32 step;
	} cases[] = { { (s16)(-0.18f * 32767), 0.0f }, { -32767, 28.0f }, { 32767, -28.0f } };
	// The order matters. The first value, -5898 after truncation, is just inside the dead zone and
	// moves nothing. The next takes Scroll.y from 0 to 28 and the last brings it back to 0; the
	// other way round, the scroll would be stopped at 0 and show no step.
	for (const Case &c : cases) {
		SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_RIGHTY, c.raw);
		// A virtual axis takes its new value only at SDL's next joystick update, so this has to
		// come before the frame that reads it.
		SDL_JoystickUpdate();
		const f32 before = w->Scroll.y;
		qvguiHotswapCheck(&def, nullptr, nullptr);
		frame();
		EXPECT_NEAR(c.step, w->Scroll.y - before, 0.01f) << c.raw;
	}
	SDL_GameControllerClose(gc);
	SDL_JoystickDetachVirtual(index);
	inputCtxPopDeferred(&g_CtxImGuiMenu);
	inputCtxEndFrame();
}

// Up to 0.18 the stick is at rest; beyond it the remaining travel is scaled to 0..1, squared and
// multiplied by 28, keeping the sign. For 0.59 that is 0.41 / 0.82 = 0.5, squared 0.25, so 7
// pixels.
TEST(NavStick, ScrollSpeedFromDeflection)
{
	struct Case {
		f32 y, px;
	} cases[] = {
		{ 0.0f, 0.0f }, { 0.18f, 0.0f }, { -0.18f, 0.0f }, { 1.0f, 28.0f }, { -1.0f, -28.0f }, { 0.59f, 7.0f },
	};
	for (const Case &c : cases) {
		EXPECT_NEAR(c.px, qvguiNavStickScrollSpeed(c.y), 1e-4f) << c.y;
	}
}

TEST(NavShortcuts, DefaultsThenDuplicatesAndOverflow)
{
	qvguiDebugShortcutsRegisterDefaults();
	s32 n = 0;
	const QvguiDebugShortcut *all = qvguiDebugShortcutsGetAll(&n);
	ASSERT_GE(n, 13);
	EXPECT_STREQ("Shift+F1", all[0].combo);
	EXPECT_STREQ("F11", all[12].combo);
	EXPECT_EQ(DBG_SHORTCUT_CAT_FORGE, all[12].cat);
	EXPECT_EQ(1, all[3].dev_only);
	EXPECT_STREQ("Forge / Grid", qvguiDebugShortcutCatName(all[12].cat));
	EXPECT_STREQ("Other", qvguiDebugShortcutCatName(6));
	EXPECT_STREQ("Other", qvguiDebugShortcutCatName(-1));

	// None of these calls may add an entry: the defaults are already there, the F2 line repeats
	// one of them, and an entry needs both a combination and a description.
	qvguiDebugShortcutsRegisterDefaults();
	qvguiDebugShortcutRegister("F2", "Schedule one-shot test-fire pulse for player 0 (+1s delay)", 1, 0);
	qvguiDebugShortcutRegister(nullptr, "x", 1, 0);
	qvguiDebugShortcutRegister("x", nullptr, 1, 0);
	qvguiDebugShortcutsGetAll(&n);
	EXPECT_EQ(13, n) << "same combo and description once";
	// The same combination with another description is a separate entry. Category 9 is out of
	// range and becomes the developer one, and the flag 7 is stored as 1.
	qvguiDebugShortcutRegister("F2", "another meaning", 9, 7);
	all = qvguiDebugShortcutsGetAll(&n);
	ASSERT_EQ(14, n);
	EXPECT_EQ(DBG_SHORTCUT_CAT_DEVELOPER, all[13].cat);
	EXPECT_EQ(1, all[13].dev_only);

	// Each filler has its own static text, so the names differ, are not taken for duplicates, and
	// remain valid after the test.
	static char combos[64][8];
	const u32 since = sysLogEntryGetSequence();
	// With 14 entries in place, K0 to K49 fill the registry to 64. The count is fetched again
	// after each one because it ends the loop.
	for (s32 i = 0; n < QVGUI_DBG_SHORTCUT_MAX; i++) {
		snprintf(combos[i], sizeof(combos[i]), "K%d", i);
		qvguiDebugShortcutRegister(combos[i], "filler", 0, 0);
		qvguiDebugShortcutsGetAll(&n);
	}
	// K65 was not used by the loop, so it is turned away for lack of room and not as a duplicate.
	qvguiDebugShortcutRegister("K65", "one too many", 0, 0);
	qvguiDebugShortcutsGetAll(&n);
	EXPECT_EQ(64, n);
	EXPECT_EQ(1, logCount("DBGSHORTCUTS.OVERFLOW: registry full (64), dropping 'K65'", since));
}

} // namespace
