// The NAT diagnostics window in the built program on the fixture image, on
// the fixed step: the main menu's "Social" opens the social panel, its
// Settings tab's "Open NAT diagnostics" opens the window over it -- its
// background fills its rectangle, 60 pixels in from every edge of the view,
// with its title in the title glow -- and Escape (the cancel action) closes
// the window alone, leaving the panel open under it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "program_run.h"
#include "screen_capture.h"
#include "smoke_fixture.h"

namespace {

const char *const kSettings = "[Video]\nDefaultFullscreen=0\nScanlines=0\n";
constexpr int kStart = 60;

bool near(screencap::Rgb c, int r, int g, int b, int tol)
{
	return abs((int)c.r - r) <= tol && abs((int)c.g - g) <= tol && abs((int)c.b - b) <= tol;
}
/* The window's background: red 0.04, green 0.06, blue 0.12 at alpha 0.97, so the panel under it shows as a faint
 * shadow at most. */
bool background(screencap::Rgb c)
{
	return near(c, 10, 15, 31, 9);
}
/* The theme's window border and child background. */
bool border(screencap::Rgb c)
{
	return near(c, 5, 56, 111, 12);
}
bool bodyBackground(screencap::Rgb c)
{
	return near(c, 6, 10, 38, 2);
}

TEST(NatDiagnosticsProgram, OpensFromTheSettingsTabFillingItsRectangleAndCancelClosesOnlyIt)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	programrun::FrameKeyScript s{ kStart, "" };
	s.item("##main_menu", "Social", 36);
	s.item("##qv2_social_menu", "Settings", 36);
	s.events += ",{\"at_frame\":" + std::to_string(s.at) + ",\"type\":\"capture\",\"file\":\"settings.png\"}";
	s.wait(12);
	s.item("##qv2_social_menu", "Open NAT diagnostics", 36);
	s.events += ",{\"at_frame\":" + std::to_string(s.at) + ",\"type\":\"capture\",\"file\":\"open.png\"}";
	s.wait(12);
	s.key("Escape", 1, 36);
	s.events += ",{\"at_frame\":" + std::to_string(s.at) + ",\"type\":\"capture\",\"file\":\"closed.png\"}";
	s.wait(12);
	s.exit();
	std::string out;
	const int rc = smoketest::runWithSettings("natdiag_smoke", kSettings, s.json("nat diagnostics", 120), &out,
		"--main-menu");
	ASSERT_EQ(0, rc) << out;
	ASSERT_TRUE(programrun::inOrder(out,
		{ "MENU_IMGUI: social panel OPEN tab=0", "SMOKE: item 'Settings' in '##qv2_social_menu' clicked",
			"SMOKE: captured frame", "SMOKE: item 'Open NAT diagnostics' in '##qv2_social_menu' clicked",
			"MENU_IMGUI: NAT diagnostics OPEN", "SMOKE: captured frame", "MENU_IMGUI: NAT diagnostics CLOSE",
			"SMOKE: captured frame" }));
	EXPECT_EQ(std::string::npos, out.find("MENU_IMGUI: social panel CLOSE")) << "Escape was the window's";
	EXPECT_EQ(std::string::npos, out.find("ERROR: AddressSanitizer"));

	screencap::Image before, open, closed;
	ASSERT_TRUE(screencap::readPng("natdiag_smoke/settings.png", &before));
	ASSERT_TRUE(screencap::readPng("natdiag_smoke/open.png", &open));
	ASSERT_TRUE(screencap::readPng("natdiag_smoke/closed.png", &closed));
	const int w = open.width, h = open.height;
	ASSERT_GT(w, 240);
	ASSERT_GT(h, 240);

	// The window is the rectangle (60, 60) to (w - 61, h - 61): its border runs along all four edges, just inside
	// them lies its background, and its body fills it but the bottom 50 pixels.
	const auto shareOn = [](const screencap::Image &img, int x0, int y0, int x1, int y1, auto is) {
		int n = 0, of = 0;
		for (int y = y0; y <= y1; y++) {
			for (int x = x0; x <= x1; x++) {
				n += is(img.at(x, y)) ? 1 : 0;
				of++;
			}
		}
		return (double)n / of;
	};
	const int l = 60, t = 60, r = w - 61, b = h - 61;
	const struct {
		int x0, y0, x1, y1;
		const char *what;
	} edges[] = {
		{ l, t + 12, l, b - 12, "left" },
		{ r, t + 12, r, b - 12, "right" },
		{ l + 12, t, r - 12, t, "top" },
		{ l + 12, b, r - 12, b, "bottom" },
	};
	for (const auto &e : edges) {
		EXPECT_GT(shareOn(open, e.x0, e.y0, e.x1, e.y1, border), 0.9) << e.what << " border";
		EXPECT_LT(shareOn(closed, e.x0, e.y0, e.x1, e.y1, border), 0.5) << e.what << " border once closed";
	}
	const struct {
		int x0, y0, x1, y1;
		const char *what;
	} inside[] = {
		{ l + 1, t + 12, l + 5, b - 12, "left" },
		{ r - 5, t + 12, r - 1, b - 12, "right" },
		{ l + 12, t + 1, r - 12, t + 3, "top" },
		{ l + 12, b - 3, r - 12, b - 1, "bottom" },
	};
	for (const auto &e : inside) {
		EXPECT_GT(shareOn(open, e.x0, e.y0, e.x1, e.y1, background), 0.98) << e.what << " inner strip";
	}
	const auto inWindow = [&](const screencap::Image &img) {
		screencap::Image out = img;
		for (int y = 0; y < out.height; y++) {
			for (int x = 0; x < out.width; x++) {
				if (x < l || x > r || y < t || y > b) {
					const size_t at = ((size_t)y * (size_t)out.width + (size_t)x) * 3;
					out.rgb[at] = out.rgb[at + 1] = out.rgb[at + 2] = 0;
				}
			}
		}
		return out;
	};
	const screencap::Box body = screencap::find(inWindow(open), bodyBackground);
	ASSERT_FALSE(body.empty());
	EXPECT_GT(body.x0, l);
	EXPECT_LT(body.x0, l + 20);
	EXPECT_LT(body.x1, r);
	EXPECT_GT(body.x1, r - 60) << "the body is as wide as the window but its scroll bar";
	EXPECT_LT(body.y0, t + 40);
	EXPECT_LE(body.y1, b - 50);
	EXPECT_GT(body.y1, b - 80);
	EXPECT_LT(shareOn(closed, l, t, r, b, bodyBackground), 0.01);
	EXPECT_GT(shareOn(open, l, t, r, b, bodyBackground), 0.5);

	// Its title in the title glow: the colour of the panel's own "SOCIAL" in the top left corner of the view.
	std::map<std::tuple<int, int, int>, int> seen;
	for (int y = 0; y < 40; y++) {
		for (int x = 0; x < 120; x++) {
			const screencap::Rgb c = before.at(x, y);
			if (c.r + c.g + c.b > 300) {
				seen[{ c.r, c.g, c.b }]++;
			}
		}
	}
	ASSERT_FALSE(seen.empty());
	const auto glow = std::max_element(seen.begin(), seen.end(),
		[](const auto &a, const auto &b) { return a.second < b.second; })->first;
	const auto isGlow = [&](screencap::Rgb c) { return std::tuple<int, int, int>{ c.r, c.g, c.b } == glow; };
	EXPECT_GT(shareOn(open, l + 2, t + 2, l + 200, t + 26, isGlow) * 198 * 24, 20.0);
	EXPECT_LT(shareOn(closed, l + 2, t + 2, l + 200, t + 26, isGlow) * 198 * 24, 5.0);
}

} // namespace
