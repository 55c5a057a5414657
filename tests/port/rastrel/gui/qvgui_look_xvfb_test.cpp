// The look on real pixels (SDL2 window, OpenGL via Mesa under Xvfb): the
// dialog frame's title-bar styles in the Blue palette's colours, popup
// dimming; and the built program's boot overlay on the fixture ROM.
#include <SDL2/SDL.h>
#include <stdlib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx_gl_loader.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl2.h"
#include "qvgui.h"
#include "qvgui_imgui.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "smoke_fixture.h"

namespace {

constexpr int W = 640, H = 480;
constexpr u8 CLEAR[3] = { 40, 80, 120 };

class LookPixels : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
		m_Win = SDL_CreateWindow("look", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
		ASSERT_NE(m_Win, nullptr) << SDL_GetError();
		m_Gl = SDL_GL_CreateContext(m_Win);
		ASSERT_NE(m_Gl, nullptr) << SDL_GetError();
		ASSERT_EQ(0, gfx_gl_load_group(GFX_GL_BASE, [](const char *name) { return SDL_GL_GetProcAddress(name); }));
		qvguiInit(m_Win);
		ASSERT_NE(ImGui::GetCurrentContext(), nullptr);
		qvguiSetPalette(1);
	}
	void TearDown() override
	{
		qvguiThemeSetTitleBarStyle(0);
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
	// One rendered GUI frame drawing `body` inside a full-screen window without a background.
	template <typename F> std::vector<u8> frame(F body)
	{
		glViewport(0, 0, W, H);
		glClearColor(CLEAR[0] / 255.0f, CLEAR[1] / 255.0f, CLEAR[2] / 255.0f, 1.0f);
		glClear(GL_COLOR_BUFFER_BIT);
		ImGui_ImplOpenGL3_NewFrame();
		ImGui_ImplSDL2_NewFrame();
		ImGui::NewFrame();
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(W, H));
		ImGui::Begin("look", nullptr,
				ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings);
		body();
		ImGui::End();
		ImGui::Render();
		ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
		std::vector<u8> px((size_t)W * H * 4);
		glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
		SDL_GL_SwapWindow(m_Win);
		return px;
	}
	static const u8 *at(const std::vector<u8> &px, int x, int y)
	{
		return &px[((size_t)(H - 1 - y) * W + x) * 4];
	}
	// A palette word (0xRRGGBBAA) blended with its own alpha over the clear colour.
	static void expectBlend(const u8 *p, u32 rgba, const char *what)
	{
		const float a = (rgba & 0xFF) / 255.0f;
		for (int c = 0; c < 3; c++) {
			const float src = ((rgba >> (24 - 8 * c)) & 0xFF);
			EXPECT_NEAR(src * a + CLEAR[c] * (1.0f - a), p[c], 3.0f) << what << " channel " << c;
		}
	}
	SDL_Window *m_Win = nullptr;
	SDL_GLContext m_Gl = nullptr;
};

constexpr u32 BLUE_BORDER1 = 0x0060BF7F, BLUE_TITLEBG = 0x0000507F, BLUE_BODYBG = 0x00002F9F;

TEST_F(LookPixels, TitleBarStylesShowTheirColours)
{
	// A 1000-high dialog has a 32-pixel bar; sample away from the shimmers
	// (top and bottom 3 rows) and the close box (right end).
	auto dialog = [] { qvguiDrawQvDialog(20, 20, 400, 1000, "t", 1); };
	qvguiThemeSetTitleBarStyle(1);
	std::vector<u8> px = frame(dialog);
	expectBlend(at(px, 100, 36), BLUE_BORDER1, "solid");
	expectBlend(at(px, 100, 300), BLUE_BODYBG, "flat body");

	qvguiThemeSetTitleBarStyle(2);
	px = frame(dialog);
	expectBlend(at(px, 101, 36), BLUE_TITLEBG, "between bars");
	// Bars every 8 pixels from x = 20: border 1 at alpha 0x60 over the title background.
	const u8 *bar = at(px, 100, 36);
	const u8 *between = at(px, 101, 36);
	EXPECT_GT(bar[2], between[2] + 20) << "a bar is bluer than the background beside it";

	qvguiThemeSetTitleBarStyle(0);
	px = frame(dialog);
	const u8 *middle = at(px, 100, 20 + 16);
	const u8 *nearTop = at(px, 100, 20 + 4);
	EXPECT_GT(middle[2], nearTop[2] + 20) << "the gradient peaks at border 1 in the middle";

	qvguiThemeSetTitleBarStyle(3);
	px = frame(dialog);
	const u8 *line = at(px, 100, 20 + 15);
	const u8 *noLine = at(px, 100, 20 + 16);
	EXPECT_LT(line[2] + 5, noLine[2]) << "a black line every second row from y + 1";

	qvguiThemeSetTitleBarStyle(4);
	px = frame(dialog);
	int stripes = 0;
	for (int x = 30; x < 300; x++) {
		const u8 *p = at(px, x, 36);
		stripes += p[2] + 10 < at(px, 100, 36)[2] || at(px, 100, 36)[2] + 10 < p[2];
	}
	EXPECT_GT(stripes, 40) << "diagonal stripes vary along the row";
}

TEST_F(LookPixels, BarHeightAndCloseBoxFollowTheDialogHeight)
{
	qvguiThemeSetTitleBarStyle(1); // solid, so the bar is one colour
	struct Case {
		float h;
		int bar, box;
	} cases[] = { { 100, 20, 14 }, { 1000, 32, 24 } };
	for (const Case &c : cases) {
		const std::vector<u8> px = frame([&] {
			GImGui->Time = 0.0; // shimmers at the bar's left end, away from the samples
			qvguiDrawQvDialog(20, 20, 400, c.h, "t", 1);
		});
		const u8 *title = at(px, 300, 25);
		auto same = [&](const u8 *p) {
			return abs(p[0] - title[0]) <= 3 && abs(p[1] - title[1]) <= 3 && abs(p[2] - title[2]) <= 3;
		};
		int rows = 0;
		for (int y = 20; y < 80; y++) {
			rows += same(at(px, 300, y));
		}
		EXPECT_EQ(c.bar, rows) << "bar height at h = " << c.h;
		// The close box's columns on a row through it (clear of its cross).
		const int row = 20 + 4 + c.box / 2;
		int box = 0;
		for (int x = 340; x < 420; x++) {
			box += !same(at(px, x, row));
		}
		EXPECT_NEAR(c.box, box, 1) << "close box side at h = " << c.h;
	}
}

TEST_F(LookPixels, PopupDimmingDarkensTheScreenOnce)
{
	struct Case {
		std::vector<float> asks;
		int alpha;
	} cases[] = { { { 0.3f, 0.65f }, 165 }, { { 1.7f }, 255 }, { {}, 0 } };
	for (const Case &c : cases) {
		const std::vector<u8> px = frame([&] {
			qvguiPopupDarkenBeginFrame();
			for (float a : c.asks) {
				qvguiPopupDarkenBehind(a);
			}
			qvguiPopupDarkenFlush();
		});
		const u8 *p = at(px, 320, 240);
		for (int ch = 0; ch < 3; ch++) {
			EXPECT_NEAR(CLEAR[ch] * (255 - c.alpha) / 255.0f, p[ch], 2.0f) << c.alpha << " channel " << ch;
		}
	}
}

// The built program on the fixture ROM: the boot overlay is pumped during the first start.
TEST(LookProgram, BootOverlayShowsDuringTheFirstStart)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	// An unbound key (F13) makes the exit wait for two game frames, so the
	// run ends after the boot job however long it takes.
	const std::string script = "{\"scenario_name\":\"boot\",\"verbose\":1,\"timeout_seconds\":120,\"input_sequence\":["
		"{\"at_ms\":100,\"type\":\"key\",\"scancode\":104},"
		"{\"at_ms\":200,\"type\":\"exit\"}]}";
	std::string out;
	ASSERT_EQ(0, smoketest::run("look_boot", script, &out)) << out;
	const size_t ready = out.find("BOOT_OVERLAY: ready");
	const size_t dismissed = out.find("BOOT_OVERLAY: dismissed (visible for ");
	ASSERT_NE(ready, std::string::npos) << out;
	ASSERT_NE(dismissed, std::string::npos) << out;
	EXPECT_LT(ready, dismissed);
	EXPECT_EQ(std::string::npos, out.find("STANDIN: qvguiBootOverlay")) << "the stand-ins are replaced";
	// The seconds are printed with two decimals.
	const std::string rest = out.substr(dismissed + strlen("BOOT_OVERLAY: dismissed (visible for "), 16);
	EXPECT_NE(std::string::npos, rest.find("s)")) << rest;
	EXPECT_EQ('.', rest[rest.find("s)") - 3]) << rest;
}

} // namespace
