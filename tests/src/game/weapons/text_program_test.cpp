// Text on the running stage: the fixture game on the block-font ROM loads
// the training stage's five faces from the catalog, draws the FPS counter
// (Video.DisplayFPS=1) at (27, 13) of the native screen, and the counter is
// read back from the frame's own image as a number. Started at the title, the
// stage's load finds the faces the title loaded in the font cache.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"
#include "text_font_fixture.h"

namespace {

const char *const kRendered = "SCENARIO.RENDER: rendered native source scene";

/* dir/shot.json: the first arrival's agent selection (open some 30 frames after arrival) closed by Escape at frame
 * 90, and `file` captured a second later, well past the stage's fade-in, then the exit. */
void writeShot(const std::string &dir, const std::string &file)
{
	std::ofstream(dir + "/shot.json") << R"({"scenario_name": "fps", "timeout_seconds": 120, "verbose": 1,
		"input_sequence": [
		{"at_frame": 90, "type": "key", "key": "Escape"},
		{"at_frame": 150, "type": "capture", "file": ")" << file << R"("},
		{"at_frame": 151, "type": "exit"}]})";
}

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
	screencap::Box box;       /* the changed pixels */
	int ch = 0;               /* the colour's strongest channel */
	int hi = 0, lo = 0;       /* the changed pixels' highest and lowest rise along it */
	int threshold = 0;
	int coreX = 0, coreY = 0; /* the pixel of the highest rise */

	Counter(const screencap::Image &a, const screencap::Image &b) : on(a), off(b)
	{
		box = screencap::Box{on.width, on.height, -1, -1};
		int his[3] = {-255, -255, -255}, los[3] = {255, 255, 255};
		// The whole frame: both runs play the same frames, so the counter is all that differs.
		for (int y = 0; y < on.height; y++) {
			for (int x = 0; x < on.width; x++) {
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
	// The counter averages the wall clock's frame rate; over the least interval it shows a rate from the first
	// frames on, however few of them the fixed step's unpaced frames take.
	fixturestage::prepare(dir, "--block-font",
		"[Video]\nDisplayFPS=0\nDisplayFPSInterval=0.01\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
		"DefaultHeight=480\n");
	if (HasFatalFailure()) {
		return;
	}
	// The same frame of the still view from the pad-0 camera, first without the counter, then with it.
	const std::string args = "--savedir ./save --verbose --boot-stage 0x26 --debug-fixed-step --debug-seed 14 "
							 "--smoke shot.json";
	writeShot(dir, "off.png");
	ASSERT_EQ(0, programrun::run(dir, args, "SMOKE: result=", "wait $pid; rc=$?; exit $rc"))
		<< programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, system(("sed -i 's/^DisplayFPS=0$/DisplayFPS=1/' '" + dir + "/save/qv.ini'").c_str()));
	writeShot(dir, "on.png");
	const int rc = programrun::run(dir, args, "SMOKE: result=", "wait $pid; rc=$?; exit $rc");
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	screencap::Image off, on;
	ASSERT_TRUE(screencap::readPng(dir + "/off.png", &off)) << "no capture without the counter";
	ASSERT_TRUE(screencap::readPng(dir + "/on.png", &on)) << "no capture with the counter";
	ASSERT_TRUE(off.width == 640 && off.height == 480 && on.width == 640 && on.height == 480);
	EXPECT_TRUE(programrun::inOrder(out, {"Agent Select open", "SMOKE: tap-press scancode=41",
		"MENUPOOL: released agent_select", "SMOKE: captured frame 150 to on.png (640x480)"}));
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
	EXPECT_LT(counter.box.y1 - counter.box.y0, 20 * kScaleY) << "nothing but a line of text differs";
	// The text starts at the pen (27, 13) of the native screen, a few texels either way for the glyphs' edges and
	// the filtered scaling.
	const double nx = counter.box.x0 / kScaleX, ny = counter.box.y0 / kScaleY;
	EXPECT_NEAR(27.0, nx, 5.0);
	EXPECT_NEAR(13.0, ny, 2.0);
	// "%.2f" of a rate of at least 1 (the fixed step's frames are unpaced, so the rate is as high as the machine
	// draws; its colour below checks the number read).
	const std::string text = counter.text();
	const size_t point = text.find('.');
	ASSERT_TRUE(point != std::string::npos && point > 0 && point + 3 == text.size() &&
		text.find('?') == std::string::npos && text.find('.', point + 1) == std::string::npos)
		<< "read \"" << text << "\" in " << counter.box.x0 << "," << counter.box.y0 << ".." << counter.box.x1 << ","
		<< counter.box.y1;
	const double fps = atof(text.c_str());
	EXPECT_GE(fps, 1.0) << text;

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
