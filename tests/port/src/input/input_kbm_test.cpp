// Keyboard, mouse and text entry: key names both ways, key capture inside menus, the mouse's motion, lock and
// cursor, and the text field handler with typing and clipboard paste.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "input_fixture.h"
#include "video.h"

using namespace amtest;
using namespace intest;

namespace {

// Feeds synthetic SDL events and real pointer warps into the input layer, then checks what its
// query functions answer. InputKbm starts the layer for every test, and its frame() plays one menu
// frame against m_Buf and m_Col, which carry the text and cursor from one frame to the next.
// InputMouse adds a window with the gameplay context on top, and its moveTo() warps, pumps and
// updates in that order. Modifier keys and the clipboard are SDL's own global state, so tests
// return the modifiers to KMOD_NONE before they type plain text.
class InputKbm : public InputTest {
protected:
	void SetUp() override
	{
		InputTest::SetUp();
		inputInit();
	}
	// SDL_zero leaves the byte after c at 0, so the event carries a terminated one-character
	// string.
	static void typeChar(char c)
	{
		SDL_Event ev;
		SDL_zero(ev);
		ev.type = SDL_TEXTINPUT;
		ev.text.text[0] = c;
		push(ev);
	}
	// The recorder keeps the first key it sees until cleared, so an older key would hide this one
	// without the clear.
	static void pressKey(SDL_Scancode sc)
	{
		inputClearLastKey();
		push(keyEvent(sc));
	}
	/* One text-field frame: type, then run the handler as a menu would. */
	s32 frame(char c, SDL_Scancode sc = SDL_SCANCODE_UNKNOWN, bool osk = false)
	{
		// A c of 0 sends no text event, which lets a frame carry a key press alone.
		if (c) {
			typeChar(c);
		}
		if (sc != SDL_SCANCODE_UNKNOWN) {
			push(keyEvent(sc));
		}
		return inputTextHandler(m_Buf, sizeof(m_Buf), &m_Col, osk ? 1 : 0);
	}
	// Seven characters and the terminator, small enough that a few keystrokes reach the limit.
	char m_Buf[8] = {};
	// Signed, so that tests can also hand the handler a cursor before the start of the buffer.
	s32 m_Col = 0;
};

TEST_F(InputKbm, KeyNamesTable)
{
	struct Row {
		u32 vk;
		const char *name;
	} rows[] = {
		{ 4, "A" }, { 30, "1" }, { 40, "RETURN" }, { 44, "SPACE" }, { 45, "MINUS" }, { 56, "SLASH" },
		{ 58, "F1" }, { 83, "NUMLOCK" }, { 84, "KP_DIVIDE" }, { 88, "KP_ENTER" }, { 89, "KP_1" },
		{ 98, "KP_0" }, { 99, "KP_PERIOD" }, { 103, "KP_EQUALS" }, { 224, "LEFT_CTRL" }, { 230, "RIGHT_ALT" },
		{ 300, "CTRL+TAB" }, { 305, "CTRL+S" }, { 306, "UNKNOWN306" }, { 400, "UNKNOWN400" },
		{ 512, "MOUSE_LEFT" }, { 518, "MOUSE_WHEEL_DN" }, { 519, "JOY1_A" }, { 541, "JOY1_LSTICK_LEFT" },
		{ 550, "JOY1_RTRIGGER" }, { 551 + 14, "JOY2_DPAD_RIGHT" }, { 583 + 20, "JOY3_TOUCHPAD" },
		{ 615 + 21, "JOY4_BUTTON_21" }, { 646, "JOY4_RTRIGGER" }, { 700, "UNKNOWN0" }, { 0, "UNKNOWN0" },
	};
	// Each pad owns 32 codes from 519 on, so JOY3_TOUCHPAD is 519 + 2 * 32 + 20 = 603. Code 646
	// closes the fourth block; 700 lies past it and gets the same name as code 0, while unnamed
	// codes inside the range keep their number.
	for (const Row &r : rows) {
		EXPECT_STREQ(inputGetKeyName(r.vk), r.name) << r.vk;
	}
}

TEST_F(InputKbm, KeyByNameSearchesOnlyTheNamedBlock)
{
	struct Row {
		const char *name;
		s32 vk;
	} rows[] = {
		{ "A", 4 }, { "LEFT_SHIFT", 225 }, { "KP_0", 98 }, { "CTRL+Z", 302 }, { "MOUSE_X2", 516 },
		{ "JOY2_B", 552 }, { "JOY4_RTRIGGER", 646 }, { "UNKNOWN100", 100 }, { "UNKNOWN646", 646 },
		{ "JOY5_A", -1 }, { "JOY0_A", -1 }, { "JOY2_A_", -1 }, { "a", -1 }, { "MOUSE_LEFTX", -1 },
		{ "UNKNOWN647", -1 }, { "UNKNOWN99999999999999999999", -1 }, { "JOY1_A\x01", -1 }, { "", -1 },
	};
	// Matching is exact in case and length. UNKNOWN with a number works up to 646, even for a code
	// that has a proper name, and a number too long for an integer must fail, not wrap round to a
	// valid code.
	for (const Row &r : rows) {
		// Taken anew for each name, so the count covers only the line logged by this lookup.
		u32 mark = sysLogEntryGetSequence();
		EXPECT_EQ(inputGetKeyByName(r.name), r.vk) << r.name;
		EXPECT_EQ(logCount("unknown key name: `", mark), r.vk < 0 ? 1 : 0) << r.name;
	}
	u32 mark = sysLogEntryGetSequence();
	inputGetKeyByName("JOY1_A\x01");
	EXPECT_EQ(logCount("unknown key name: `JOY1_A `", mark), 1); // no control character reaches the log
	EXPECT_EQ(inputGetKeyByName(NULL), -1);
}

TEST_F(InputKbm, AKeyPressedInAMenuIsStillCapturedForBinding)
{
	inputCtxInit();
	inputCtxPush(&g_CtxGameplay);
	inputCtxPush(&g_CtxImGuiMenu);
	pressKey(SDL_SCANCODE_K);
	// Recording ignores the context stack, while the pressed queries below answer 0 as long as the
	// menu is on top.
	EXPECT_EQ(inputGetLastKey(), (u32)SDL_SCANCODE_K);
	EXPECT_EQ(inputKeyPressed(SDL_SCANCODE_K), 0);
	EXPECT_EQ(inputKeyPressed(VK_MOUSE_LEFT), 0);
	EXPECT_EQ(inputKeyJustPressed(SDL_SCANCODE_K), 0);
	EXPECT_EQ(inputKeyPressed(VK_JOY1_BEGIN), 0);
	// Codes from VK_TOTAL_COUNT upwards are no keys and read as not pressed.
	EXPECT_EQ(inputKeyJustPressed(VK_TOTAL_COUNT), 0);
	EXPECT_EQ(inputKeyJustPressed(0xffffffffu), 0);
}

TEST_F(InputKbm, TypingAppendsFilteredCharactersWhileRoomIsLeft)
{
	EXPECT_EQ(frame('a'), 0);
	EXPECT_EQ(frame('#', SDL_SCANCODE_UNKNOWN, true), 0); // not an on-screen keyboard character
	EXPECT_STREQ(m_Buf, "a");
	EXPECT_EQ(frame('#'), 0);
	EXPECT_EQ(frame('!', SDL_SCANCODE_UNKNOWN, true), 0);
	EXPECT_STREQ(m_Buf, "a#!");
	EXPECT_EQ(m_Col, 3);
	// Three characters are in, so four more fit: b to e are taken, f and g are dropped.
	for (char c : std::string("bcdefg")) {
		frame(c);
	}
	EXPECT_STREQ(m_Buf, "a#!bcde"); // size 8: seven characters and the terminator
	EXPECT_EQ(m_Col, 7);

	EXPECT_EQ(frame(0, SDL_SCANCODE_BACKSPACE), 0);
	EXPECT_STREQ(m_Buf, "a#!bcd");
	// The result tells the menu what to do: 1 confirms, -1 cancels, 0 goes on editing.
	EXPECT_EQ(frame(0, SDL_SCANCODE_RETURN), 1);
	EXPECT_EQ(frame(0, SDL_SCANCODE_ESCAPE), -1);
	EXPECT_EQ(frame(0, SDL_SCANCODE_F), 0);
	// Ends only because Backspace lowers m_Col; a handler that left it alone would hang the test
	// here.
	while (m_Col > 0) {
		frame(0, SDL_SCANCODE_BACKSPACE);
	}
	EXPECT_STREQ(m_Buf, "");
	EXPECT_EQ(frame(0, SDL_SCANCODE_BACKSPACE), 0); // at 0: just clears
	EXPECT_EQ(frame(0, SDL_SCANCODE_RETURN), 0);    // empty: not confirmed
}

TEST_F(InputKbm, CtrlHoldsTheTypedCharacterBack)
{
	SDL_SetModState(KMOD_LCTRL);
	EXPECT_EQ(frame('x', SDL_SCANCODE_X), 0);
	EXPECT_STREQ(m_Buf, "");
	EXPECT_EQ(inputGetLastTextChar(), 'x'); // still pending
	SDL_SetModState(KMOD_NONE);
	// No new event is sent: the character held back under Ctrl is taken now that Ctrl is up.
	EXPECT_EQ(frame(0), 0);
	EXPECT_STREQ(m_Buf, "x");
}

TEST_F(InputKbm, PasteIsCutToTheRoomLeftAndNeverGoesNegative)
{
	ASSERT_EQ(SDL_SetClipboardText("0123456789"), 0) << SDL_GetError();
	SDL_SetModState(KMOD_RCTRL);
	// Room is 8 - 2 - 0 = 6 characters, one fewer than typing allows, which is why 'a' still fits
	// afterwards and 'b' does not.
	EXPECT_EQ(frame(0, SDL_SCANCODE_V), 0);
	SDL_SetModState(KMOD_NONE);
	EXPECT_STREQ(m_Buf, "012345"); // outSize - 2 characters
	EXPECT_EQ(m_Col, 6);
	frame('a');
	EXPECT_STREQ(m_Buf, "012345a");
	frame('b');
	EXPECT_STREQ(m_Buf, "012345a");

	// A cursor at or past the end pastes nothing and writes nothing outside the buffer.
	m_Col = 7;
	SDL_SetModState(KMOD_LCTRL);
	EXPECT_EQ(frame(0, SDL_SCANCODE_V), 0);
	// A cursor far past the end is pulled back to 7, the last valid position.
	m_Col = 400;
	EXPECT_EQ(frame(0, SDL_SCANCODE_V), 0);
	EXPECT_STREQ(m_Buf, "012345a");
	EXPECT_EQ(m_Col, 7);
	// Counts as 0. Used as it is, it would give a room of 8 - 2 + 5 = 11, more than the buffer
	// holds.
	m_Col = -5;
	memset(m_Buf, 0, sizeof(m_Buf));
	EXPECT_EQ(frame(0, SDL_SCANCODE_V), 0);
	EXPECT_STREQ(m_Buf, "012345");
	SDL_SetModState(KMOD_NONE);
}

TEST_F(InputKbm, ClipboardIsSanitisedCachedAndReleased)
{
	EXPECT_EQ(inputGetClipboard(), nullptr); // nothing there
	// The literal is split because \xa9c would be read as one hex escape. The tab becomes one
	// question mark and the two-byte letter two, one for each byte.
	ASSERT_EQ(SDL_SetClipboardText("a\tb\xc3\xa9" "c"), 0);
	EXPECT_STREQ(inputGetClipboard(), "a?b??c");
	SDL_SetClipboardText("new");
	EXPECT_STREQ(inputGetClipboard(), "a?b??c"); // the cached copy until released
	inputClearClipboard();
	EXPECT_STREQ(inputGetClipboard(), "new");
	inputClearClipboard();
	// A second release finds nothing cached and must do no harm.
	inputClearClipboard();
}

TEST_F(InputKbm, StartingTextEntryForgetsEarlierKeys)
{
	pressKey(SDL_SCANCODE_Z);
	typeChar('z');
	// Without this reset the pending key and character would count as the first input of the new
	// field.
	inputStartTextInput();
	EXPECT_EQ(inputIsTextInputActive(), 1);
	EXPECT_EQ(inputGetLastKey(), 0u);
	EXPECT_EQ(inputGetLastTextChar(), 0);
	typeChar('y');
	EXPECT_EQ(inputGetLastTextChar(), 'y');
	inputClearLastTextChar();
	EXPECT_EQ(inputGetLastTextChar(), 0);
	inputStopTextInput();
	EXPECT_EQ(inputIsTextInputActive(), 0);
}

class InputMouse : public InputKbm {
protected:
	void SetUp() override
	{
		InputKbm::SetUp();
		m_Window = SDL_CreateWindow("mouse", 0, 0, 640, 480, 0);
		ASSERT_NE(m_Window, nullptr) << SDL_GetError();
		inputCtxInit();
		inputCtxPush(&g_CtxGameplay);
		// Gives the first measured motion a known origin.
		moveTo(100, 100);
	}
	void TearDown() override
	{
		SDL_DestroyWindow(m_Window);
		InputKbm::TearDown();
	}
	// The warp needs the window, the pump lets SDL take in the new position, and only then can
	// inputUpdate() work out the motion.
	void moveTo(s32 x, s32 y)
	{
		SDL_WarpMouseInWindow(m_Window, x, y);
		SDL_PumpEvents();
		inputUpdate();
	}
	// Owned by the fixture. It stays null if creation fails, and TearDown still runs then.
	SDL_Window *m_Window = nullptr;
};

TEST_F(InputMouse, MotionScalesOnlyWhileLocked)
{
	inputMouseSetSpeed(-7.0f, 3.5f);
	inputLockMouse(0);
	moveTo(135, 93);
	s32 dx, dy;
	// The raw delta is counted from the last update: 135 - 100 = 35 and 93 - 100 = -7.
	inputMouseGetRawDelta(&dx, &dy);
	EXPECT_EQ(dx, 35);
	EXPECT_EQ(dy, -7);
	f32 fx, fy;
	inputMouseGetScaledDelta(&fx, &fy);
	EXPECT_EQ(fx, 0.0f); // free mouse: no look motion
	s32 px, py;
	EXPECT_EQ(inputMouseGetPosition(&px, &py), 1);
	// Positions come back in native units, scaled from window pixels; a window width of 0 gives 0
	// instead of a division by zero.
	EXPECT_EQ(px, videoGetWidth() > 0 ? videoGetNativeWidth() * 135 / videoGetWidth() : 0);
	inputMouseGetPosition(NULL, NULL);
	inputMouseGetRawDelta(NULL, NULL);

	inputLockMouse(1);
	moveTo(135, 93);
	EXPECT_EQ(inputMouseGetPosition(NULL, NULL), 0); // it did not move
	inputMouseGetScaledDelta(&fx, &fy);
	inputMouseGetAbsScaledDelta(&fx, &fy);
	EXPECT_EQ(fx, 0.0f);
	f32 sx, sy;
	inputMouseGetSpeed(&sx, &sy);
	EXPECT_EQ(sx, -7.0f);
	EXPECT_EQ(sy, 3.5f);
}

TEST_F(InputMouse, AMenuQuietsTheMouse)
{
	SDL_Event wheel;
	SDL_zero(wheel);
	wheel.type = SDL_MOUSEWHEEL;
	wheel.wheel.y = 1;
	push(wheel);
	inputCtxPush(&g_CtxImGuiMenu);
	moveTo(300, 300);
	s32 dx, dy;
	inputMouseGetRawDelta(&dx, &dy);
	EXPECT_EQ(dx, 0);
	EXPECT_EQ(dy, 0);
	EXPECT_EQ(inputKeyPressed(VK_MOUSE_WHEEL_UP), 0);
	inputCtxPopDeferred(&g_CtxImGuiMenu);
	inputCtxEndFrame();
	push(wheel);
	inputUpdate();
	// A wheel has no release event, so the next update has to drop the press itself.
	EXPECT_EQ(inputKeyPressed(VK_MOUSE_WHEEL_UP), 1); // for one frame
	inputUpdate();
	EXPECT_EQ(inputKeyPressed(VK_MOUSE_WHEEL_UP), 0);
}

TEST_F(InputMouse, AutoModeHidesTheRestingCursorAfterThreeSeconds)
{
	ASSERT_EQ(inputGetMouseLockMode(), MLOCK_AUTO);
	EXPECT_EQ(inputAutoLockMouse(0), 1);
	inputMouseShowCursor(1);
	const u32 shownAt = g_Now;
	// Gameplay owns input, so the cursor follows the wish.
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
	// Six rounds from 0 to 2500 ms. The one-pixel moves must not restart the timer, or the cursor
	// would still show at 3000.
	for (g_Now = shownAt; g_Now < shownAt + 3000; g_Now += 500) {
		moveTo(100, 101); // resting: one pixel
		EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE) << g_Now;
		moveTo(100, 100);
	}
	g_Now = shownAt + 3000;
	inputUpdate();
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
	moveTo(101, 101);
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE); // one pixel does not wake it
	moveTo(103, 101);
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(InputMouse, LockModesAndEnabling)
{
	EXPECT_EQ(inputMouseIsLocked(), 1); // gameplay's push locks
	inputMouseEnable(0);
	EXPECT_EQ(inputMouseIsLocked(), 0);
	EXPECT_EQ(inputAutoLockMouse(1), 0); // disabled: auto locking refused
	inputMouseEnable(1);
	inputSetMouseLockMode(MLOCK_ON);
	EXPECT_EQ(inputMouseIsLocked(), 1);
	inputMouseEnable(0);
	EXPECT_EQ(inputMouseIsLocked(), 1); // always-on keeps the lock
	EXPECT_EQ(inputAutoLockMouse(0), 0);
	inputSetMouseLockMode(MLOCK_OFF);
	EXPECT_EQ(inputMouseIsLocked(), 0);
	EXPECT_EQ(inputGetMouseLockMode(), MLOCK_OFF);
	// The enabled flag is separate from the lock mode: changing the mode did not turn the mouse
	// back on.
	EXPECT_EQ(inputMouseIsEnabled(), 0);
}

} // namespace
