// Real input under Xvfb: xdotool types into an SDL window and an SDL virtual controller presses buttons; the events
// go through the program's event path (the opening-key check, the GUI, the action map, the context stack).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "input_fixture.h"

// Last: the X11 headers define names (None, Bool) that the test framework uses.
#include <SDL2/SDL_syswm.h>

using namespace amtest;
using namespace intest;

namespace {

bool haveXdotool(void)
{
	return system("command -v xdotool >/dev/null 2>&1") == 0;
}

class InputX11 : public ActionmapTest {
protected:
	void SetUp() override
	{
		if (!getenv("DISPLAY")) {
			GTEST_SKIP() << "no X display (run under Xvfb)";
		}
		if (!haveXdotool()) {
			GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
		}
		// The tests of this file run as parallel processes on one display and each needs the keyboard focus:
		// one at a time.
		m_Lock = open("/tmp/qv_input_x11_test.lock", O_CREAT | O_RDWR, 0666);
		ASSERT_GE(m_Lock, 0);
		ASSERT_EQ(flock(m_Lock, LOCK_EX), 0);
		ActionmapTest::SetUp();
		inputConfigInit();
		actionmapSetClock(NULL); // real SDL ticks: the events carry them
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
		ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
		m_Window = SDL_CreateWindow("qv input test", 0, 0, 320, 240, SDL_WINDOW_SHOWN);
		ASSERT_NE(m_Window, nullptr) << SDL_GetError();
		inputResetForTests();
		inputInit();
		inputLayerInit();
		inputCtxInit();
		inputCtxPush(&g_CtxGameplay);

		SDL_SysWMinfo info;
		SDL_VERSION(&info.version);
		ASSERT_TRUE(SDL_GetWindowWMInfo(m_Window, &info));
		m_Xid = std::to_string((unsigned long)info.info.x11.window);
		pumpUntil([] { return false; }, 200); // let the window map
		ASSERT_EQ(xdotool(""), 0);
		ASSERT_TRUE(pumpUntil([this] { return (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_INPUT_FOCUS) != 0; }));
	}
	void TearDown() override
	{
		if (m_Window) {
			inputCtxShutdown();
			inputResetForTests();
			SDL_DestroyWindow(m_Window);
			SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
			ActionmapTest::TearDown();
		}
		if (m_Lock >= 0) {
			close(m_Lock); // releases the lock
		}
	}
	/* Runs xdotool with the window focused first, in case another window took the focus. */
	int xdotool(const std::string &args)
	{
		return system(("xdotool windowfocus --sync " + m_Xid + " " + args + " >/dev/null 2>&1").c_str());
	}
	/* One frame: every polled event goes through the program's event path. */
	void pumpFrame()
	{
		actionmapPollFrame();
		SDL_Event ev;
		// Focus changes are left out: windows of other tests on the shared display may take the focus for a
		// moment, and each key is sent after focusing this window again.
		while (SDL_PollEvent(&ev)) {
			inputRouteEvent(&ev);
		}
		inputCtxEndFrame();
		inputUpdate();
	}
	/* Frames until the condition holds (checked before each frame end), at most `ms`. */
	bool pumpUntil(const std::function<bool()> &cond, u32 ms = 3000)
	{
		const u32 until = SDL_GetTicks() + ms;
		while (SDL_GetTicks() < until) {
			pumpFrame();
			if (cond()) {
				return true;
			}
			actionmapEndFrame();
			SDL_Delay(5);
		}
		return false;
	}
	SDL_Window *m_Window = nullptr;
	std::string m_Xid;
	int m_Lock = -1;
};

TEST_F(InputX11, KeysTypedWithXdotoolProduceTheDefaultActions)
{
	inputClearLastKey();
	ASSERT_EQ(xdotool("keydown w"), 0);
	EXPECT_TRUE(pumpUntil([] { return actionHeld(0, ACTION_MOVE_FORWARD) != 0; }));
	EXPECT_EQ(inputGetLastKey(), (u32)SDL_SCANCODE_W);
	EXPECT_EQ(inputKeyPressed(SDL_SCANCODE_W), 1); // SDL's keyboard state, not an event
	EXPECT_EQ(inputKeyJustPressed(SDL_SCANCODE_W), 1);
	EXPECT_EQ(inputKeyJustPressed(SDL_SCANCODE_W), 0);
	ASSERT_EQ(xdotool("keyup w"), 0);
	EXPECT_TRUE(pumpUntil([] { return actionHeld(0, ACTION_MOVE_FORWARD) == 0; }));
	EXPECT_EQ(inputKeyPressed(SDL_SCANCODE_W), 0);

	ASSERT_EQ(xdotool("key space"), 0);
	EXPECT_TRUE(pumpUntil([] { return actionPressed(0, ACTION_JUMP) != 0; }));
	ASSERT_EQ(xdotool("key --delay 0 d"), 0);
	EXPECT_TRUE(pumpUntil([] { return actionPressed(0, ACTION_MOVE_RIGHT) != 0; }));
}

TEST_F(InputX11, AMenuOwningInputSilencesGameplayKeys)
{
	inputCtxPush(&g_CtxImGuiMenu);
	pumpUntil([] { return false; }, 150); // past the opening key's window
	inputClearLastKey();
	ASSERT_EQ(xdotool("keydown w"), 0);
	// The key reaches the capture and the menu's own bindings, never gameplay.
	EXPECT_TRUE(pumpUntil([] { return inputGetLastKey() == SDL_SCANCODE_W; }));
	pumpUntil([] { return false; }, 100);
	EXPECT_FALSE(actionHeld(0, ACTION_MOVE_FORWARD));
	EXPECT_EQ(inputKeyPressed(SDL_SCANCODE_W), 0);
	ASSERT_EQ(xdotool("key Down"), 0);
	EXPECT_TRUE(pumpUntil([] { return actionPressed(0, ACTION_MENU_DOWN) != 0; }));
	ASSERT_EQ(xdotool("key space"), 0);
	EXPECT_TRUE(pumpUntil([] { return actionPressed(0, ACTION_USE) != 0; }));
	EXPECT_FALSE(actionPressed(0, ACTION_JUMP));
	ASSERT_EQ(xdotool("keyup w"), 0);

	// Closed, gameplay has its keys again.
	inputCtxPopDeferred(&g_CtxImGuiMenu);
	pumpUntil([] { return false; }, 50); // the removal takes effect at the next frame start
	ASSERT_EQ(xdotool("key space"), 0);
	EXPECT_TRUE(pumpUntil([] { return actionPressed(0, ACTION_JUMP) != 0; }));
}

TEST_F(InputX11, VirtualControllerButtonsProduceTheDefaultActions)
{
	VirtualPad pad("Virtual Pad");
	ASSERT_TRUE(pumpUntil([&] { return inputGetAssignedControllerId(0) == pad.id(); })); // hot-plugged into slot 0
	struct Row {
		SDL_GameControllerButton button;
		s32 action;
		u32 consoleBits;
	} rows[] = {
		{ SDL_CONTROLLER_BUTTON_A, ACTION_JUMP, 0 },
		{ SDL_CONTROLLER_BUTTON_B, ACTION_CROUCH, 0xe0000000 },
		{ SDL_CONTROLLER_BUTTON_X, ACTION_USE, 0x8000 | 0x100000 },
		{ SDL_CONTROLLER_BUTTON_START, ACTION_PAUSE, 0x1000 },
		{ SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, ACTION_WEAPON_NEXT, 0x80 },
	};
	for (const Row &r : rows) {
		pad.button(r.button, true);
		EXPECT_TRUE(pumpUntil([&] { return actionHeld(0, r.action) != 0; })) << r.button;
		OSContPad cp = {};
		inputReadController(0, &cp);
		EXPECT_EQ(cp.button, r.consoleBits) << r.button;
		pad.button(r.button, false);
		EXPECT_TRUE(pumpUntil([&] { return actionHeld(0, r.action) == 0; })) << r.button;
	}
	pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
	EXPECT_TRUE(pumpUntil([] { return actionHeld(0, ACTION_FIRE_PRIMARY) != 0; }));
}

} // namespace
