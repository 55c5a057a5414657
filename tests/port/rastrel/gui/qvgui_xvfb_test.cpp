// The GUI on real pixels (SDL2 window, OpenGL via Mesa under Xvfb) and in
// the built program: the console's translucent window and lines, no frame
// touched without a gate reason, and a smoke run pressing the console key
// and F8.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx_gl_loader.h"
#include "qvgui.h"
#include "qvgui_imgui.h"
#include "qvgui_theme.h"
#include "smoke_fixture.h"
#include "system.h"

namespace {

constexpr int W = 640, H = 480;
constexpr float CLEAR[3] = { 0.2f, 0.4f, 0.6f };

class GuiPixels : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
		m_Win = SDL_CreateWindow("gui", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
		ASSERT_NE(m_Win, nullptr) << SDL_GetError();
		m_Gl = SDL_GL_CreateContext(m_Win);
		ASSERT_NE(m_Gl, nullptr) << SDL_GetError();
		ASSERT_EQ(0, gfx_gl_load_group(GFX_GL_BASE, [](const char *name) { return SDL_GL_GetProcAddress(name); }));
		qvguiInit(m_Win);
		ASSERT_NE(ImGui::GetCurrentContext(), nullptr);
		// The scanline overlay (on by default) is a frame-gate reason of its own.
		qvguiThemeSetScanlineEnabled(0);
	}
	void TearDown() override
	{
		qvguiShutdown();
		gfx_gl_unload();
		if (m_Gl) {
			SDL_GL_DeleteContext(m_Gl);
		}
		if (m_Win) {
			SDL_DestroyWindow(m_Win);
		}
		SDL_Quit();
	}
	// One rendered frame: the game's clear, then the GUI, read back before the swap.
	std::vector<u8> frame()
	{
		glViewport(0, 0, W, H);
		glClearColor(CLEAR[0], CLEAR[1], CLEAR[2], 1.0f);
		glClear(GL_COLOR_BUFFER_BIT);
		qvguiNewFrame();
		qvguiRender();
		std::vector<u8> px((size_t)W * H * 4);
		glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
		SDL_GL_SwapWindow(m_Win);
		return px;
	}
	// The pixel at (x, y) from the window's top-left.
	static const u8 *at(const std::vector<u8> &px, int x, int y)
	{
		return &px[((size_t)(H - 1 - y) * W + x) * 4];
	}
	static int clear8(int c)
	{
		return (int)(CLEAR[c] * 255.0f + 0.5f);
	}
	SDL_Window *m_Win = nullptr;
	SDL_GLContext m_Gl = nullptr;
};

TEST_F(GuiPixels, NoGateReasonLeavesTheFrameUntouched)
{
	const s32 frames = ImGui::GetFrameCount();
	const std::vector<u8> px = frame();
	EXPECT_EQ(frames, ImGui::GetFrameCount());
	size_t differing = 0;
	for (size_t i = 0; i < px.size(); i += 4) {
		differing += px[i] != clear8(0) || px[i + 1] != clear8(1) || px[i + 2] != clear8(2);
	}
	EXPECT_EQ(0u, differing);
}

TEST_F(GuiPixels, ConsoleDrawsItsTranslucentWindowAndItsLines)
{
	for (int i = 0; i < 40; i++) {
		sysLogPrintf(LOG_NOTE, "pixel line %d WWWWWWWWWWWWWWWW", i);
	}
	qvguiConsoleToggle();
	frame();
	const std::vector<u8> px = frame();
	qvguiConsoleToggle();

	// The log's body fill (the style's child and scroll-bar colours) over
	// the clear colour: darker, still translucent; no text reaches the far right.
	const u8 *bg = at(px, 620, 300);
	for (int c = 0; c < 3; c++) {
		EXPECT_LT(bg[c] + 10, clear8(c)) << "channel " << c;
	}
	EXPECT_GT(bg[2], 0) << "translucent, not opaque black";
	// Outside the window the clear colour stays.
	const u8 *outside = at(px, 5, 5);
	EXPECT_EQ(clear8(0), outside[0]);
	EXPECT_EQ(clear8(2), outside[2]);
	// The lines: light grey glyph pixels inside the window.
	int text = 0;
	for (int y = 40; y < 400; y++) {
		for (int x = 12; x < 600; x++) {
			const u8 *p = at(px, x, y);
			text += p[0] > 150 && p[1] > 150 && p[2] > 150;
		}
	}
	EXPECT_GT(text, 500);
}

// The built program: the console key and F8 through its own event path.
TEST(GuiProgram, SmokeConsoleKeyAndF8)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const std::string script = "{\"scenario_name\":\"gui\",\"verbose\":1,\"timeout_seconds\":90,\"input_sequence\":["
		"{\"at_ms\":1500,\"type\":\"key\",\"scancode\":53},"
		"{\"at_ms\":1500,\"type\":\"key\",\"key\":\"F8\"},"
		"{\"at_ms\":3000,\"type\":\"exit\"}]}";
	std::string out;
	// Without the scanline overlay no reason holds until the console key.
	ASSERT_EQ(0, smoketest::runWithSettings("gui_smoke", "[Video]\nScanlines=0\n", script, &out)) << out;
	SDL_RWops *rw = SDL_RWFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb");
	ASSERT_NE(rw, nullptr);
	const std::string fontLine = "qvgui: loaded embedded Handel Gothic (" + std::to_string(SDL_RWsize(rw)) + " bytes)";
	SDL_RWclose(rw);
	for (const std::string &want : { std::string("MENUPOOL: initialised (91 dialogdef registrations, 53 types)"), fontLine,
			 std::string("qvgui_hotswap: Initialized (F8 to toggle)"),
			 std::string("qvgui_hotswap: ImGui menus are permanent (legacy rendering removed)"),
			 // The setup and pause screens take over their console dialogs at start.
			 std::string("MENU_IMGUI: Batch 5 MP Setup Core registered (14 dialogs)"),
			 std::string("MENU_IMGUI: Batch 6 Bot Setup registered (5 dialogs)"),
			 std::string("MENU_IMGUI: Batch 7 MP Advanced Setup registered (10 dialogs)"),
			 std::string("MENU_IMGUI: Batch 8 MP Pause & In-Game registered (6 dialogs)"),
			 std::string("MENU_IMGUI: Batch 11 Player Config & Stats registered (5 dialogs)"),
			 std::string("qvgui_menu_mpsettings: registered (handicaps + Batch 12 Music & Team Names)"),
			 std::string("qvgui_menu_teamsetup: registered") }) {
		EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
	}
	EXPECT_EQ(out.find("qvgui_hotswap: Registry full"), std::string::npos) << out;
	// No GUI frame is drawn before the console key; the console makes one,
	// which runs the overlay pass (its first one is logged).
	const size_t tap = out.find("tap-release");
	const size_t overlay = out.find("qvgui: first overlay pass");
	ASSERT_NE(overlay, std::string::npos) << out;
	ASSERT_NE(tap, std::string::npos);
	EXPECT_LT(tap, overlay);
}

} // namespace
