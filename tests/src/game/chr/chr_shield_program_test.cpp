// The program drawing a shielded guard and a cloaked one on the fixture stage, served as solo stage 0x30, under Xvfb,
// on the fixed step. Guard F (chrnum 100, straight ahead of the start pad) sets its shield to 8 from its list; guard G
// (chrnum 101, to the right) cloaks itself from its list and uncloaks when its timer passes two seconds. The player
// shoots F once with the weapon set's gun: the hit lights the struck face of F's shield box (10 units round the
// figure's box) in the colour ramp's colour for its shield, fading over 80 frames. The guards' body is drawn as the
// game's characters are (render mode 4: shaded by the stage's light, faded by the character's alpha), so G, fully
// cloaked (alpha 1), leaves the scene behind it showing until its list uncloaks it.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "pyref.h"
#include "screen_capture.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";
const char *const kBody = "base:vantis_combat";
const char *const kHead = "base:head_vantis_combat";

std::string guard(int pad, int list)
{
	return " --chr " + std::to_string(pad) + ":" + kBody + ":" + std::to_string(list) + ":" + kHead;
}

// The frames of the run: G cloaked (its list cloaks it as the stage starts; the fade takes 64 frames, then its alpha
// cycles from 1 up to 20 and back over 127), the shot, the flash a few frames after its hit, G fading back in after its list uncloaked it (its timer
// past 120 frames), and the picture more than 80 frames after the hit, G's fade over.
constexpr int kCloakedFrame = 70;
constexpr int kFireFrame = 110;
constexpr int kFlashFrame = 116;
constexpr int kFadingFrame = 150;
constexpr int kAfterFrame = 210;
constexpr int kExitFrame = 211;

struct Capture {
	const char *file;
	int frame;
};
const Capture kCaptures[] = {{"flash.png", kFlashFrame}, {"fading.png", kFadingFrame}, {"after.png", kAfterFrame},
	{"cloaked.png", kCloakedFrame}};

/* The ramp's colour for a shield of 6 and more, which the struck face's corners take (its centre is 100 lighter). */
constexpr int kRampR = 162, kRampG = 54, kRampB = 0;

/* Within 30 of the ramp's colour in each channel (the stage's red floor, (200, 60, 60), is not). */
bool ramp(screencap::Rgb p)
{
	return std::abs(p.r - kRampR) <= 30 && std::abs(p.g - kRampG) <= 30 && std::abs(p.b - kRampB) <= 30;
}

/* Within `d` of colour `c` in each channel. */
bool near(screencap::Rgb p, screencap::Rgb c, int d)
{
	return std::abs(p.r - c.r) <= d && std::abs(p.g - c.g) <= d && std::abs(p.b - c.b) <= d;
}

/* A screen box the numpy reference gives an upright rectangle: centre x, width, top and foot rows. */
struct ScreenBox {
	double cx;
	int width, top, foot;
};

/* The numpy view reference (tests/fixtures/bodyview_ref.py) from the start pad's eye (300, 159, 0), looking 4 degrees
 * down along +z, on the 640 x 480 window at field of view 60: upright rectangles given as root x, y, z, width and
 * height; empty without numpy. */
std::vector<ScreenBox> project(const std::vector<std::string> &rects)
{
	const std::string view = "640 480 60 300 159 0 0 -0.0697565 0.9975641 ";
	std::vector<std::string> cases;
	for (const std::string &r : rects) {
		cases.push_back(view + r);
	}
	std::vector<ScreenBox> boxes;
	for (const auto &v : pyref::run("bodyview_ref.py", cases)) {
		if (v.size() != 4 || v[1] <= 0) {
			return {};
		}
		boxes.push_back({v[0], (int)v[1], (int)v[2], (int)v[3]});
	}
	return boxes;
}

/* What a capture shows inside the box, `in` pixels in from its sides: its pixels, how many are near the figure's
 * colour (within 12 in each channel) and near the ramp's colour, with the mean of those near the ramp. */
struct Inside {
	int all = 0, figure = 0, ramp = 0;
	double r = 0, g = 0, b = 0;
};

/* The columns of a box `in` pixels in from its sides. */
int left(const ScreenBox &box, int in)
{
	return (int)(box.cx - box.width / 2.0) + in;
}

int right(const ScreenBox &box, int in)
{
	return (int)(box.cx + box.width / 2.0) - 1 - in;
}

Inside inside(const screencap::Image &img, const ScreenBox &box, int in, screencap::Rgb figure)
{
	Inside c;
	for (int y = box.top + in; y <= box.foot - in; y++) {
		for (int x = left(box, in); x <= right(box, in); x++) {
			const screencap::Rgb p = img.at(x, y);
			c.all++;
			c.figure += near(p, figure, 12);
			if (ramp(p)) {
				c.ramp++, c.r += p.r, c.g += p.g, c.b += p.b;
			}
		}
	}
	if (c.ramp) {
		c.r /= c.ramp, c.g /= c.ramp, c.b /= c.ramp;
	}
	return c;
}

/* The smoke script: the shot and the captures, in frame order (the harness fires its events in list order). */
std::string script()
{
	std::vector<std::pair<int, std::string>> events = {
		{kFireFrame, R"("type": "action", "name": "FirePrimary", "action": "press")"},
		{kFireFrame + 4, R"("type": "action", "name": "FirePrimary", "action": "release")"},
		{kExitFrame, R"("type": "exit")"}};
	for (const Capture &c : kCaptures) {
		events.push_back({c.frame, std::string(R"("type": "capture", "file": ")") + c.file + "\""});
	}
	std::stable_sort(events.begin(), events.end(),
		[](const auto &a, const auto &b) { return a.first < b.first; });
	std::string s = R"({"scenario_name": "shield", "timeout_seconds": 120, "verbose": 1, "fixed_step": true,
		"seed": 1, "input_sequence": [)";
	for (size_t i = 0; i < events.size(); i++) {
		s += (i ? ", " : "") + std::string(R"({"at_frame": )") + std::to_string(events[i].first) + ", "
			+ events[i].second + "}";
	}
	return s + "]}";
}

TEST(ChrShieldProgram, AShotLightsTheStruckShieldFaceUntilItFadesAndAnUncloakedGuardIsDrawnAgain)
{
	const std::string dir = "chr_shield_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font --body-model --body-joints --shaded-body --chr-anims",
		kSettings);
	if (HasFatalFailure()) {
		return;
	}
	// F: 010e set shield (tenths, 80 = 8), then idle. G: 01b7 cloak chrnum 101 (itself) silently, 00b6 restart the
	// timer; idle until 00bd finds the timer past 120 frames (three bytes, then the label), then 01b7 uncloak.
	const std::string idle = "0x0002.9,0x0003,0x0001.9,";
	const std::string f = "0x401:0x010e.0.80," + idle + "0x0004";
	const std::string g = "0x402:0x01b7.101.1.0,0x00b6,0x0002.9,0x0003,0x00bd.0.0.120.8,0x0001.9,"
						  "0x0002.8,0x01b7.101.0.0,0x0002.7,0x0003,0x0001.7,0x0004";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --weapon-set "
		"--pad 1:300:0:400 --pad 1:160:0:400" + guard(4, 0x401) + guard(5, 0x402) + " --ailist " + f + " --ailist " + g)
			.c_str()));
	std::ofstream(dir + "/shield.json") << script();
	for (const Capture &c : kCaptures) {
		remove((dir + "/" + c.file).c_str());
	}
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke shield.json",
		"SMOKE: result=", ":", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"REPEAT: fixed step on",
		"CHR: chrnum=100 made on pad 4 at (300, 100, 400) ground 0 room 1",
		"CHR: chrnum=101 made on pad 5 at (160, 100, 400) ground 0 room 1",
		"SETUP: setupLoadStage complete",
		"SMOKE: captured frame 70 to cloaked.png (640x480)",
		"SMOKE: captured frame 116 to flash.png (640x480)",
		"SMOKE: captured frame 150 to fading.png (640x480)",
		"SMOKE: captured frame 210 to after.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << log;
	for (const char *bad : {"CHRAI: command 0x010e is not built", "CHRAI: command 0x01b7 is not built", "FATAL",
			 "ERROR: AddressSanitizer", "runtime error:"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
	fixturestage::expectNoStandin(log, {"chrSurfaceLocoIsEnabled", "chrSurfaceLocoGetRenderUp",
		"chrSurfaceLocoBuildTiltMtx", "chrSurfaceLocoInit", "shieldhitsRemoveByProp", "chrSurfaceLocoTick",
		"chrUpdateCloak", "chrSurfaceLocoSampleFloorNormal", "chrRenderShield", "chrRenderCloak", "shieldhitCreate",
		"shieldhitsTick", "chr0f0295f8", "chrCloak", "chrUncloak", "chrUncloakTemporarily", "chrGetCloakAlpha"});

	screencap::Image img[4];
	for (int i = 0; i < 4; i++) {
		ASSERT_TRUE(screencap::readPng(dir + "/" + kCaptures[i].file, &img[i])) << kCaptures[i].file;
		ASSERT_EQ(640, img[i].width);
		ASSERT_EQ(480, img[i].height);
	}
	// F's shield box: the figure's box (x -25..25, y 0..170, z -10..10 about the root at (300, 0, 400)) widened by 10;
	// its face towards the eye at z 380. The figures: 50 by 170 on their roots at (300, 0, 400) (F) and (160, 0, 400)
	// (G).
	const auto boxes = project({"300 -10 380 0 70 190", "300 0 400 0 50 170", "160 0 400 0 50 170"});
	if (boxes.size() != 3) {
		GTEST_SKIP() << "python3 with numpy is needed for the reference";
	}
	const ScreenBox &face = boxes[0], &fbox = boxes[1], &gbox = boxes[2];
	const screencap::Image &cloaked = img[3], &flashImg = img[0], &fadingImg = img[1], &after = img[2];
	// The figure's colour, shaded by the stage's light: F's, 94 frames after its flash, one colour over its figure.
	const screencap::Rgb figure = after.at((int)fbox.cx, (fbox.top + fbox.foot) / 2);
	const Inside fshown = inside(after, fbox, 3, figure);
	ASSERT_GT(fshown.figure, fshown.all * 95 / 100) << "F's figure in one colour";
	ASSERT_FALSE(ramp(figure));
	// The flash, 6 frames after the shot: the struck face, where the reference puts it, in the ramp's colour (the
	// figure shows through its lower part, and the face lightens towards its centre, 100 over the ramp).
	const Inside flash = inside(flashImg, face, 2, figure);
	EXPECT_GT(flash.ramp, (flash.all - flash.figure) * 3 / 10) << "the struck face in the ramp's colour";
	EXPECT_NEAR(kRampR, flash.r, 20);
	EXPECT_NEAR(kRampG, flash.g, 20);
	EXPECT_NEAR(kRampB, flash.b, 25);
	const auto lit = screencap::regions(flashImg, {0, 0, 639, 479}, ramp, 100);
	ASSERT_EQ(1u, lit.size()) << "one lit face";
	EXPECT_NEAR(face.cx, (lit[0].box.x0 + lit[0].box.x1 + 1) / 2.0, 3.0);
	EXPECT_NEAR(face.width, lit[0].box.x1 - lit[0].box.x0 + 1, 4.0);
	EXPECT_NEAR(face.top, lit[0].box.y0, 3.0);
	EXPECT_LE(lit[0].box.y1, face.foot) << "the floor hides the box's foot";
	// 94 frames later the flash is gone: nothing of the ramp's colour on screen.
	EXPECT_TRUE(screencap::regions(after, {0, 0, 639, 479}, ramp, 20).empty()) << "the flash faded";
	// G cloaked: where its figure stands, the scene behind it. The stage's wall and floor change smoothly along a row,
	// so each pixel of G's box is the blend of the row's pixels just beyond the box's sides (its head, at its root,
	// fades with it). An opaque figure there would be the figure's colour, far from the scene's.
	const int gx0 = left(gbox, 3), gx1 = right(gbox, 3);
	ASSERT_FALSE(near(figure, cloaked.at(left(gbox, -4), (gbox.top + gbox.foot) / 2), 60)) << "a figure to tell";
	int all = 0, scene = 0, shown = 0;
	for (int y = gbox.top + 3; y <= gbox.foot - 3; y++) {
		const screencap::Rgb a = cloaked.at(left(gbox, -4), y), b = cloaked.at(right(gbox, -4), y);
		for (int x = gx0; x <= gx1; x++) {
			const double t = (double)(x - left(gbox, -4)) / (right(gbox, -4) - left(gbox, -4));
			const screencap::Rgb want = {(uint8_t)std::lround(a.r + t * (b.r - a.r)),
				(uint8_t)std::lround(a.g + t * (b.g - a.g)), (uint8_t)std::lround(a.b + t * (b.b - a.b))};
			const screencap::Rgb p = cloaked.at(x, y);
			all++;
			scene += near(p, want, 12);
			shown += near(p, figure, 12);
		}
	}
	EXPECT_GT(scene, all * 98 / 100) << "the scene behind cloaked G";
	EXPECT_EQ(0, shown) << "nothing of G's figure while it is cloaked";
	// G fading back in: its cloak's shell (the box round its figure, widened as a shield's) is drawn over it, so its
	// figure does not show plain yet.
	const Inside fading = inside(fadingImg, gbox, 3, figure);
	EXPECT_LT(fading.figure, fading.all / 20) << "G's shell while it fades in";
	// G, uncloaked by its list, is drawn again: its figure where the reference puts it, in F's colour.
	const Inside back = inside(after, gbox, 3, figure);
	EXPECT_GT(back.figure, back.all * 95 / 100) << "G's figure is back";
}

} // namespace
