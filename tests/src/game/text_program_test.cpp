// Text on the running stage: the fixture game on the block-font ROM loads
// the training stage's five faces from the catalog, draws the FPS counter
// (Video.DisplayFPS=1) at (27, 13) of the native screen, and the counter is
// read back from the Xvfb screen as a number. Started at the title, the
// stage's load finds the faces the title loaded in the font cache.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"
#include "text_font_fixture.h"

namespace {

const char *const kRendered = "SCENARIO.RENDER: rendered native source scene";
// The capture waits for the 121st frame, well past the stage's fade-in, which
// on a loaded machine can still run seconds after the first rendered frame.
const char *const kSettled = "DIAG poll: frame=121";
const std::string kShoot = programrun::closeAgentSelection() + "; sleep 1; " + screencap::shellCapture("shot.ppm");

/* The window of 640 x 480 shows the native 320 x 220 screen. */
constexpr double kScaleX = 640.0 / 320.0, kScaleY = 480.0 / 220.0;

int channel(screencap::Rgb p, int c)
{
	return c == 0 ? p.r : c == 1 ? p.g : p.b;
}

/*
 * The counter as the difference of two captures of the same still scene,
 * one with the counter and one without. Its cores are its colour and its
 * edges a darker form of it, both blended over the scene: along the
 * colour's strongest channel the cores rise furthest above the scene and
 * the edges the least, so the midpoint tells them apart.
 */
struct Counter {
	const screencap::Image &on, &off;
	int wx = 0, wy = 0;       /* the window's top-left on the screen */
	screencap::Box box;       /* the changed pixels */
	int ch = 0;               /* the colour's strongest channel */
	int hi = 0, lo = 0;       /* the changed pixels' highest and lowest rise along it */
	int threshold = 0;
	int coreX = 0, coreY = 0; /* the pixel of the highest rise */

	Counter(const screencap::Image &a, const screencap::Image &b) : on(a), off(b)
	{
		const screencap::Box win = screencap::find(off, [](screencap::Rgb p) { return p.r + p.g + p.b > 0; });
		wx = win.x0;
		wy = win.y0;
		box = screencap::Box{on.width, on.height, -1, -1};
		int his[3] = {-255, -255, -255}, los[3] = {255, 255, 255};
		// Only the corner of the native screen around the counter's pen (27, 13): the player's idle breathing
		// sways the scene a little between the two runs, which moves the scene's edges elsewhere.
		const int x0 = wx + (int)(10 * kScaleX), y0 = wy + (int)(3 * kScaleY);
		const int xend = wx + (int)(110 * kScaleX) < on.width ? wx + (int)(110 * kScaleX) : on.width;
		const int yend = wy + (int)(40 * kScaleY) < on.height ? wy + (int)(40 * kScaleY) : on.height;
		for (int y = y0; y < yend; y++) {
			for (int x = x0; x < xend; x++) {
				const screencap::Rgb p = on.at(x, y), q = off.at(x, y);
				if (abs(p.r - q.r) + abs(p.g - q.g) + abs(p.b - q.b) <= 60) {
					continue;
				}
				box.x0 = x < box.x0 ? x : box.x0;
				box.y0 = y < box.y0 ? y : box.y0;
				box.x1 = x > box.x1 ? x : box.x1;
				box.y1 = y > box.y1 ? y : box.y1;
				for (int c = 0; c < 3; c++) {
					const int d = channel(p, c) - channel(q, c);
					his[c] = d > his[c] ? d : his[c];
					los[c] = d < los[c] ? d : los[c];
				}
			}
		}
		ch = his[1] > his[ch] ? 1 : ch;
		ch = his[2] > his[ch] ? 2 : ch;
		hi = his[ch];
		lo = los[ch];
		threshold = (hi + lo) / 2;
		for (int y = box.y0; y <= box.y1; y++) {
			for (int x = box.x0; x <= box.x1; x++) {
				if (channel(on.at(x, y), ch) - channel(off.at(x, y), ch) == hi) {
					coreX = x;
					coreY = y;
				}
			}
		}
	}

	/* Whether screen pixel (x, y) shows a core. */
	bool core(int x, int y) const { return channel(on.at(x, y), ch) - channel(off.at(x, y), ch) > threshold; }

	/* Whether any core lies in the part [fx0, fx1] x [fy0, fy1] of the glyph's core box. */
	bool any(const screencap::Box &g, double fx0, double fx1, double fy0, double fy1) const
	{
		const int w = g.x1 - g.x0, h = g.y1 - g.y0;
		for (int y = g.y0 + (int)(fy0 * h); y <= g.y0 + (int)(fy1 * h + 0.5); y++) {
			for (int x = g.x0 + (int)(fx0 * w); x <= g.x0 + (int)(fx1 * w + 0.5); x++) {
				if (core(x, y)) {
					return true;
				}
			}
		}
		return false;
	}

	/*
	 * The "%.2f" text. Glyphs are the runs of screen columns holding cores
	 * (glyphs stand at least three texels apart). A digit's cores fill its
	 * columns 1-7 and rows 1-11, so each segment is a band of that box; a
	 * one's cores are a single column; the point's cores are shorter than
	 * the digits'. The scaling is filtered, so segments are looked for in
	 * bands, never at single pixels. A glyph that does not read is "?".
	 */
	std::string text() const
	{
		std::vector<screencap::Box> glyphs;
		bool in = false;
		for (int x = box.x0; x <= box.x1 + 1; x++) {
			screencap::Box col{x, on.height, x, -1};
			for (int y = box.y0; y <= box.y1; y++) {
				if (core(x, y)) {
					col.y0 = y < col.y0 ? y : col.y0;
					col.y1 = y > col.y1 ? y : col.y1;
				}
			}
			if (col.y1 < 0) {
				in = false;
				continue;
			}
			if (!in) {
				glyphs.push_back(col);
				in = true;
			}
			screencap::Box &g = glyphs.back();
			g.x1 = x;
			g.y0 = col.y0 < g.y0 ? col.y0 : g.y0;
			g.y1 = col.y1 > g.y1 ? col.y1 : g.y1;
		}
		int tallest = 0;
		for (const screencap::Box &g : glyphs) {
			tallest = g.y1 - g.y0 > tallest ? g.y1 - g.y0 : tallest;
		}
		std::string text;
		for (const screencap::Box &g : glyphs) {
			if (g.y1 - g.y0 < tallest * 8 / 10) {
				text += '.';
				continue;
			}
			if (g.x1 - g.x0 < 2 * kScaleX) {
				text += '1';
				continue;
			}
			const bool seg[7] = {
				any(g, 0.3, 0.7, 0.0, 0.1), any(g, 0.85, 1.0, 0.15, 0.35), any(g, 0.85, 1.0, 0.65, 0.85),
				any(g, 0.3, 0.7, 0.9, 1.0), any(g, 0.0, 0.15, 0.65, 0.85), any(g, 0.0, 0.15, 0.15, 0.35),
				any(g, 0.3, 0.7, 0.4, 0.6)};
			uint8_t mask = 0;
			for (int k = 0; k < 7; k++) {
				mask |= seg[k] ? (uint8_t)(1u << k) : 0;
			}
			char c = '?';
			for (int d = 0; d < 10; d++) {
				c = textfix::kDigitSegments[d] == mask ? (char)('0' + d) : c;
			}
			text += c;
		}
		return text;
	}
};

TEST(TextProgram, StageLoadsItsFacesFromTheCatalogAndDrawsTheFpsCounter)
{
	const std::string dir = "text_fps_program";
	fixturestage::prepare(dir, "--block-font",
		"[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n");
	if (HasFatalFailure()) {
		return;
	}
	// The same still view from the pad-0 camera, first without the counter, then with it.
	const std::string args = "--savedir ./save --verbose --boot-stage 0x26";
	screencap::Image off, on;
	std::string out;
	// A capture can catch the window while the X server is still drawing a frame: when the two captures
	// differ far beyond a line of text, the pair is taken again (at most three times).
	for (int attempt = 0; attempt < 3; attempt++) {
		ASSERT_EQ(0, system(("sed -i 's/^DisplayFPS=1$/DisplayFPS=0/' '" + dir + "/save/qv.ini'").c_str()));
		ASSERT_EQ(0, programrun::run(dir, args, kSettled, kShoot)) << programrun::readFile(dir + "/out.txt");
		ASSERT_TRUE(screencap::parsePpm(programrun::readFile(dir + "/shot.ppm"), &off)) << "no screen capture";
		ASSERT_EQ(0, rename((dir + "/shot.ppm").c_str(), (dir + "/shot_off.ppm").c_str()));
		ASSERT_EQ(0, system(("sed -i 's/^DisplayFPS=0$/DisplayFPS=1/' '" + dir + "/save/qv.ini'").c_str()));
		const int rc = programrun::run(dir, args, kSettled, kShoot);
		out = programrun::readFile(dir + "/out.txt");
		ASSERT_EQ(0, rc) << out;
		ASSERT_TRUE(screencap::parsePpm(programrun::readFile(dir + "/shot.ppm"), &on)) << "no screen capture";
		const Counter trial(on, off);
		if (!trial.box.empty() && trial.box.y1 - trial.box.y0 < 20 * kScaleY) {
			break;
		}
	}
	EXPECT_TRUE(programrun::inOrder(out, {
		"LOAD: calling langReset(0x26)",
		"FONT: face tahoma source=catalog",
		"FONT: face numeric source=catalog",
		"FONT: face handelgothicxs source=catalog",
		"FONT: face handelgothicsm source=catalog",
		"FONT_INTEGRITY: HandelGothicSm loaded at ",
		"FONT: face handelgothicmd source=catalog",
		"LOAD: lv entering stage load sequence for stagenum=0x26",
		kRendered,
	}));
	EXPECT_EQ(std::string::npos, out.find("public source unavailable")) << out;

	const Counter counter(on, off);
	ASSERT_FALSE(counter.box.empty()) << "no counter on the screen";
	// The text starts at the pen (27, 13) of the native screen, a few texels either way for the glyphs' edges and
	// the filtered scaling.
	const double nx = (counter.box.x0 - counter.wx) / kScaleX, ny = (counter.box.y0 - counter.wy) / kScaleY;
	EXPECT_NEAR(27.0, nx, 5.0);
	EXPECT_NEAR(13.0, ny, 2.0);
	// "%.2f" of a rate from 1 to 1000.
	const std::string text = counter.text();
	const size_t point = text.find('.');
	ASSERT_TRUE(point != std::string::npos && point > 0 && point + 3 == text.size() &&
		text.find('?') == std::string::npos && text.find('.', point + 1) == std::string::npos)
		<< "read \"" << text << "\" in " << counter.box.x0 << "," << counter.box.y0 << ".." << counter.box.x1 << ","
		<< counter.box.y1;
	const double fps = atof(text.c_str());
	EXPECT_GE(fps, 1.0) << text;
	EXPECT_LE(fps, 1000.0) << text;

	// The cores are the rate's colour at alpha 0xa0 over the scene; the edges, a dark form of it, stand well below.
	const double c[3] = {fps <= 30 ? 255 : fps <= 60 ? (1 - (fps - 30) / 30) * 255 : 0, fps <= 30 ? fps / 30 * 255 : 255,
		fps <= 60 ? 0 : fps <= 90 ? (fps - 60) / 30 * 255 : 255};
	const double a = 0xa0 / 255.0;
	const screencap::Rgb core = on.at(counter.coreX, counter.coreY), under = off.at(counter.coreX, counter.coreY);
	for (int k = 0; k < 3; k++) {
		EXPECT_NEAR(a * c[k] + (1 - a) * channel(under, k), channel(core, k), 40.0) << "channel " << k << " at " << text;
	}
	EXPECT_GT(counter.hi - counter.lo, 60);
}

TEST(TextProgram, StageAfterTheTitleFindsTheTitleFacesInTheFontCache)
{
	const std::string dir = "text_cache_program";
	fixturestage::prepare(dir, "--block-font");
	if (HasFatalFailure()) {
		return;
	}
	// Without a stage option the title runs and hands over to the training stage.
	const int rc = programrun::run(dir, "--savedir ./save --verbose --no-update-check", kRendered);
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, {
		"LOAD: calling langReset(0x5a)",
		"FONT: face handelgothicsm source=catalog",
		"FONT: face handelgothicmd source=catalog",
		"FONT: face handelgothiclg source=catalog",
		"LOAD: calling langReset(0x26)",
		"FONT: face tahoma source=catalog",
		"FONT: face numeric source=catalog",
		"FONT: face handelgothicxs source=catalog",
		"MEMPC: font cache hit for rom=",
		"MEMPC: font cache hit for rom=",
		"LOAD: lv entering stage load sequence for stagenum=0x26",
		kRendered,
	}));
	// The small and medium faces are not loaded again.
	const size_t second = out.find("LOAD: calling langReset(0x26)");
	ASSERT_NE(std::string::npos, second);
	EXPECT_EQ(std::string::npos, out.find("FONT: face handelgothicsm", second));
	EXPECT_EQ(std::string::npos, out.find("FONT: face handelgothicmd", second));
}

} // namespace
