// The GUI integration core on its headless back-end: one context, the frame
// gate, the console window over the log ring, the embedded face, the safe
// area and the event filter in front of the action map.
#include "qvgui_fixture.h"

#include <string>

#include "config.h"
#include "framesvc.h"
#include "input.h"
#include "lib/vars.h"
#include "video.h"

using namespace guitest;

namespace {

TEST_F(GuiTest, SecondInitKeepsTheOneContextAndItsModules)
{
	ImGuiContext *ctx = ImGui::GetCurrentContext();
	// The log position is taken before the second init, so the zero count below covers only lines
	// written by that repeated call.
	const u32 since = sysLogEntryGetSequence();
	qvguiInit(nullptr);
	EXPECT_EQ(ctx, ImGui::GetCurrentContext());
	EXPECT_EQ(0, logCount("qvgui_hotswap: Initialized", since));
	// Ini file and cursor: the game owns both.
	EXPECT_EQ(nullptr, ImGui::GetIO().IniFilename);
	EXPECT_TRUE(ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard);
	EXPECT_TRUE(ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange);
}

TEST_F(GuiTest, AFrameBeginsOnlyWhileAGateReasonHolds)
{
	const s32 before = guiFrames();
	frame();
	EXPECT_EQ(before, guiFrames()) << "no reason: no GUI frame";

	qvguiConsoleToggle();
	frame();
	EXPECT_EQ(before + 1, guiFrames()) << "the console is a reason";
	qvguiConsoleToggle();
	frame();
	// The second toggle closed the console again, so this frame adds nothing to the count, which
	// stays at before + 1 until the network session raises it.
	EXPECT_EQ(before + 1, guiFrames());

	g_NetMode = 1;
	frame();
	// The mode is a plain global, so it goes back to 0 before the check; left at 1 it would hold
	// the gate open for the frames that follow.
	g_NetMode = 0;
	EXPECT_EQ(before + 2, guiFrames()) << "a network session is a reason";
}

TEST_F(GuiTest, InputQueuedWithoutAFrameIsAppliedNotHoarded)
{
	// What the SDL back-end does for each mouse motion of a long stretch of play.
	ImGuiIO &io = ImGui::GetIO();
	// Neighbouring positions always differ, so no event is a mere repeat of the one before it.
	for (s32 i = 0; i < 5000; i++) {
		io.AddMousePosEvent((f32)(i % 600), (f32)(i % 400));
	}
	io.AddKeyEvent(ImGuiKey_A, true);
	const s32 before = guiFrames();
	frame();
	EXPECT_EQ(before, guiFrames());
	// No GUI frame began, yet both the queue and the trail must be empty. Otherwise they would
	// grow with every motion event for as long as the gate stays shut.
	EXPECT_EQ(0, GImGui->InputEventsQueue.Size);
	EXPECT_EQ(0, GImGui->InputEventsTrail.Size);
	// The last of the 5000 positions wins: 4999 % 600 is 199.
	EXPECT_EQ(4999 % 600, (s32)io.MousePos.x);
	EXPECT_TRUE(ImGui::IsKeyDown(ImGuiKey_A));
	io.AddKeyEvent(ImGuiKey_A, false);
	frame();
	EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_A));
}

TEST_F(GuiTest, ConsoleWindowShowsTheLogRingPinnedToTheNewestLine)
{
	// 300 lines overfill a window 400 pixels high, so there is something to scroll. Each has at
	// least 14 visible characters of four vertices, so drawing them all would take 16800 vertices
	// or more, past the 9600 that the last check allows.
	for (s32 i = 0; i < 300; i++) {
		sysLogPrintf(LOG_NOTE, "console filler %d", i);
	}
	qvguiConsoleToggle();
	frame();
	// A second frame is needed because ImGui takes a child's scroll range from the content size
	// measured in the frame before.
	frame();
	ImGuiWindow *w = ImGui::FindWindowByName("Console");
	ASSERT_NE(w, nullptr);
	EXPECT_EQ(10.0f, w->Pos.x);
	EXPECT_EQ(10.0f, w->Pos.y);
	EXPECT_EQ(800.0f, w->Size.x);
	EXPECT_EQ(400.0f, w->Size.y);
	EXPECT_TRUE(w->Flags & ImGuiWindowFlags_NoNav);
	EXPECT_TRUE(w->Flags & ImGuiWindowFlags_NoBringToFrontOnFocus);
	ImGuiWindow *scroll = nullptr;
	// ImGui builds a child's full name from its parent's name and an id, so the scroll region is
	// found by a part of its name.
	for (ImGuiWindow *c : w->DC.ChildWindows) {
		if (strstr(c->Name, "LogScroll")) {
			scroll = c;
		}
	}
	ASSERT_NE(scroll, nullptr);
	EXPECT_GT(scroll->ScrollMax.y, 0.0f);
	EXPECT_EQ(scroll->ScrollMax.y, scroll->Scroll.y) << "pinned to the newest line";
	// Only the rows in view are laid out.
	EXPECT_LT(scroll->DrawList->VtxBuffer.Size, 300 * 4 * 8);
}

TEST_F(GuiTest, EmbeddedFaceIsTheDefaultAndRebuildsOnRequest)
{
	ImFont *f = ImGui::GetIO().FontDefault;
	ASSERT_NE(f, nullptr);
	EXPECT_STREQ("Handel Gothic Regular", f->ConfigData->Name);
	EXPECT_EQ(24.0f, f->FontSize);
	EXPECT_EQ(2, f->ConfigData->OversampleV);
	EXPECT_EQ(2, ImGui::GetIO().Fonts->TexGlyphPadding);
	const u32 since = sysLogEntryGetSequence();
	qvguiRequestFontAtlasRebuild();
	frame();
	EXPECT_EQ(1, logCount("qvgui: loaded embedded Handel Gothic (", since));
	EXPECT_EQ(1, logCount("qvgui: font atlas rebuilt", since));
	// The default font is read from the IO again, since the rebuild may have replaced the object
	// that f points to.
	EXPECT_STREQ("Handel Gothic Regular", ImGui::GetIO().FontDefault->ConfigData->Name);
}

TEST_F(GuiTest, SafeAreaFromMarginsAndDisplaySize)
{
	// A left margin of -1 is automatic: 5 % of the width, 96 of 1920, or 10 % on wide displays,
	// 256 of 2560. A margin of 0 is a real value, so in the second row just the right side still
	// takes its 256.
	struct Case {
		f32 w, h, left;
		f32 x, width;
	} cases[] = {
		{ 2560, 1080, -1.0f, 256, 2560 - 2 * 256 }, // wider than 2:1: automatic 10 %
		{ 2560, 1080, 0.0f, 0, 2560 - 256 },
		{ 1920, 1080, -1.0f, 96, 1920 - 2 * 96 },
		{ 0, 0, -1.0f, 96, 1920 - 2 * 96 }, // no size: 1920 x 1080
	};
	for (const Case &c : cases) {
		ImGui::GetIO().DisplaySize = ImVec2(c.w, c.h);
		qvguiSetSafeAreaMargins(-1.0f, -1.0f, c.left, -1.0f);
		const QvSafeArea a = qvguiGetSafeArea();
		EXPECT_FLOAT_EQ(c.x, a.x) << c.w << "x" << c.h << " left " << c.left;
		EXPECT_FLOAT_EQ(c.width, a.w) << c.w << "x" << c.h << " left " << c.left;
	}
	qvguiSetSafeAreaMargins(-1.0f, -1.0f, -1.0f, -1.0f);
	// The keys exist with the automatic default.
	configSetFromString("UI.SafeAreaTop", "0.25");
	// A margin is a fraction of the display: 0.25 of 1000 gives 250. This time it arrives through
	// the config key, not the setter.
	ImGui::GetIO().DisplaySize = ImVec2(1000, 1000);
	EXPECT_FLOAT_EQ(250.0f, qvguiGetSafeArea().y);
	configSetFromString("UI.SafeAreaTop", "-1");
}

TEST_F(GuiTest, LanguageTextFallsBackToEmpty)
{
	EXPECT_STREQ("", langSafe(0x7fff));
}

// A screen with a text field that takes the keyboard on its first frame.
s32 s_textFieldScreen(menudialog *, menu *, s32, s32)
{
	// The field edits this buffer over several frames, so it has to outlive a single call.
	static char text[32];
	ImGui::Begin("TextScreen");
	if (ImGui::IsWindowAppearing()) {
		ImGui::SetKeyboardFocusHere();
	}
	ImGui::InputText("##name", text, sizeof(text));
	ImGui::End();
	return 1;
}

TEST_F(GuiTest, FocusedTextFieldKeepsKeysButEscapeAndReturnPassWithOneWarningASecond)
{
	// Static, because its address is registered and nothing here takes it back.
	static menudialogdef def = {};
	ASSERT_GE(qvguiHotswapRegister(&def, s_textFieldScreen, "text screen"), 0);
	// ImGui grants a focus request in a later frame and works out WantCaptureKeyboard as a frame
	// begins, so one frame is not enough. The check is repeated because a dialog counts as open
	// just for the frame it was checked in.
	for (s32 i = 0; i < 3; i++) {
		qvguiHotswapCheck(&def, nullptr, nullptr);
		frame();
	}
	ASSERT_TRUE(ImGui::GetIO().WantCaptureKeyboard);

	struct Case {
		SDL_Keycode sym;
		s32 consumed;
	} cases[] = {
		{ SDLK_ESCAPE, 0 }, { SDLK_RETURN, 0 }, { SDLK_KP_ENTER, 0 }, { SDLK_a, 1 }, { SDLK_F1, 1 }, { SDLK_UP, 1 },
	};
	const u32 since = sysLogEntryGetSequence();
	for (const Case &c : cases) {
		SDL_Event ev = keyDown(c.sym);
		EXPECT_EQ(c.consumed, qvguiProcessEvent(&ev)) << SDL_GetKeyName(c.sym);
	}
	// Three keys are swallowed at the same clock reading, but one line appears, naming the first
	// of them, a (0x61).
	EXPECT_EQ(1, logCount("B-195: ImGui WantCaptureKeyboard=1 while top ctx is gameplay", since));
	EXPECT_EQ(1, logCount("swallowing sym=0x0061", since));
	amtest::g_Now += 1000;
	SDL_Event a = keyDown(SDLK_a);
	qvguiProcessEvent(&a);
	EXPECT_EQ(1, logCount("B-195:", since)) << "not again within a second";
	// The limit is strict: at exactly 1000 ms the line is still held back, at 1001 ms it comes
	// again.
	amtest::g_Now += 1;
	qvguiProcessEvent(&a);
	EXPECT_EQ(2, logCount("B-195:", since));
	// Escape goes on through the program's path to the action map.
	imcActivate(&g_ImcMenu);
	SDL_Event esc = keyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
	inputRouteEvent(&esc);
	EXPECT_TRUE(actionPressed(0, ACTION_CANCEL_USE));
	imcDeactivate(&g_ImcMenu);
}

s32 s_drawNothing(menudialog *, menu *, s32, s32)
{
	return 1;
}

TEST_F(GuiTest, LastDialogClosingDuringPlayRelocksTheMouseAfterTheFirstFourLevelFrames)
{
	static menudialogdef def = {};
	qvguiHotswapRegister(&def, s_drawNothing, "closing");
	inputLockMouse(1);
	struct Case {
		// The rows sit on both sides of the limit: a dialog closing at level frame 4 logs no
		// relock, one closing at 5 does.
		s32 lvframe;
		s32 lines;
	} cases[] = { { 4, 0 }, { 5, 1 } };
	for (const Case &c : cases) {
		g_Vars.lvframe60 = c.lvframe;
		qvguiHotswapCheck(&def, nullptr, nullptr);
		frame(); // the dialog is drawn
		const u32 since = sysLogEntryGetSequence();
		frame(); // it closed: the gate still holds for this one frame
		EXPECT_EQ(c.lines, logCount("qvgui: hotswap closed, flushed deferred mouse capture (B-92 solo) lvframe=", since))
			<< c.lvframe;
	}
	EXPECT_TRUE(inputMouseIsLocked());
	g_Vars.lvframe60 = 0;
	inputLockMouse(0);
}

TEST_F(GuiTest, KeyWithin100msOfAMenuPushIsDropped)
{
	inputCtxPush(&g_CtxImGuiMenu);
	SDL_Event ev = keyDown(SDLK_DOWN, SDL_SCANCODE_DOWN);
	amtest::g_Now += 50;
	EXPECT_EQ(1, qvguiProcessEvent(&ev));
	// 50 + 60 puts the same key 110 ms after the push, just outside the window, so it passes.
	amtest::g_Now += 60;
	EXPECT_EQ(0, qvguiProcessEvent(&ev));
	inputCtxPopDeferred(&g_CtxImGuiMenu);
	inputCtxEndFrame();
}

TEST_F(GuiTest, ShutDownDestroysTheContextAndFiltersNothing)
{
	qvguiShutdown();
	EXPECT_EQ(nullptr, ImGui::GetCurrentContext());
	SDL_Event ev = keyDown(SDLK_a);
	EXPECT_EQ(0, qvguiProcessEvent(&ev));
	frame(); // draws nothing, begins nothing
	// With no context left, this call has to return without touching one.
	qvguiClearImGuiFocusAndNav();
	qvguiInit(nullptr);
}

TEST_F(GuiTest, ScaleFollowsDisplayHeightAndUiMultiplier)
{
	// The scale is the height over 1080, held at 0.5 or more, then multiplied: 240 / 1080 is about
	// 0.22 and becomes 0.5, and a multiplier of 0.5 takes it to 0.25, below the floor. A height of
	// 0 gives 1.
	struct Case {
		f32 h, mult, scale;
	} cases[] = { { 1080, 1.0f, 1.0f }, { 2160, 1.0f, 2.0f }, { 240, 1.0f, 0.5f }, { 240, 0.5f, 0.25f }, { 0, 1.0f, 1.0f } };
	const f32 saved = videoGetUiScaleMult();
	for (const Case &c : cases) {
		ImGui::GetIO().DisplaySize = ImVec2(c.h * 16 / 9, c.h);
		videoSetUiScaleMult(c.mult);
		EXPECT_FLOAT_EQ(c.scale, qvguiGetScale()) << c.h << " " << c.mult;
	}
	videoSetUiScaleMult(saved);
}

} // namespace
