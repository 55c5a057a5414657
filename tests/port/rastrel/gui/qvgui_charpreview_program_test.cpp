// The agent create screen's character preview in the built program on the
// fixture image, on the fixed step: Change Agent, then its New Agent row,
// open the create screen, whose panel requests the default character; a
// capture of the window shows the preview's image area (the framebuffer's
// black clear colour, a hole in the dialog) with the rendered figure in it.
// The same figure in the modding hub's Scale Tool, whose menus ask their next
// model for the screen's z-buffer while the pass draws, turning while it idles.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "program_run.h"
#include "screen_capture.h"

namespace {

const char *const kSettings = "[Video]\nDefaultFullscreen=0\nScanlines=0\n";

// The main menu takes keys from about frame 60; Change Agent is the third row, its list's first row New Agent.
const char *const kScript = R"({"scenario_name":"charpreview","verbose":1,"fixed_step":true,"seed":1,
"timeout_seconds":120,"input_sequence":[
{"at_frame":60,"type":"key","key":"Down"},{"at_frame":64,"type":"key","key":"Down"},
{"at_frame":68,"type":"key","key":"Return"},{"at_frame":224,"type":"key","key":"Return"},
{"at_frame":400,"type":"capture","file":"create.png"},{"at_frame":420,"type":"exit"}]})";

bool clear(screencap::Rgb c)
{
	return c.r < 6 && c.g < 6 && c.b < 6;
}

// The fixture's body and head, with the head joint the preview frames a character by.
void makeFixtureRom(const std::string &dir)
{
	const char *bin = getenv("QV_BINARY_DIR");
	const std::string tool = std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool";
	ASSERT_EQ(0, system(("'" + tool + "' '" + dir +
							"/qv.ntsc-final.z64' --hand-model --body-model --body-joints --chr-anims >/dev/null")
						   .c_str()));
}

TEST(CharPreviewProgram, TheCreateScreensPanelShowsTheRenderedCharacter)
{
	const std::string dir = "charpreview_program";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	// The fixture's body with its head joint (part 6), as every body on the character skeleton has: the preview
	// frames a character by that joint.
	const char *bin = getenv("QV_BINARY_DIR");
	const std::string tool = std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool";
	ASSERT_EQ(0, system(("'" + tool + "' '" + dir +
							"/qv.ntsc-final.z64' --hand-model --body-model --body-joints --chr-anims >/dev/null")
						   .c_str()));
	std::ofstream(dir + "/save/qv.ini", std::ios::binary) << kSettings;
	std::ofstream(dir + "/script.json", std::ios::binary) << kScript;
	const int rc = programrun::run(dir, "--savedir ./save --smoke script.json --main-menu", "(never printed)", ":",
		180);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	ASSERT_TRUE(programrun::inOrder(out,
		{ "qvgui_charpreview: Created FBO", "MENU.GRAPH.FIRE source=main_menu edge=change_agent",
			"MENU.GRAPH.FIRE source=agent_select edge=create", "qvgui_charpreview: request character head_id='base:head_vantis_combat' body_id='base:vantis_combat'" }))
		<< out;
	EXPECT_EQ(std::string::npos, out.find("PREVIEW.FBO.BLACK")) << out;

	screencap::Image img;
	ASSERT_TRUE(screencap::readPng(dir + "/create.png", &img));
	// The image area is the one clear-coloured hole inside the window's edges (the letterbox round the dialog
	// touches them); an empty render leaves it all clear, a missing one shows the panel's placeholder instead.
	const screencap::Box all{0, 0, img.width - 1, img.height - 1};
	screencap::Box area;
	for (const screencap::Region &r : screencap::regions(img, all, clear, 2000)) {
		if (r.box.x0 > 0 && r.box.y0 > 0 && r.box.x1 < img.width - 1 && r.box.y1 < img.height - 1) {
			area = r.box;
			break;
		}
	}
	ASSERT_FALSE(area.empty()) << "no preview image area in the capture";
	EXPECT_GT(area.x1 - area.x0, 100);
	EXPECT_GT(area.y1 - area.y0, 100);

	// The figure: pixels of another colour inside it, off its edges (not the panel's border).
	int figure = 0;
	screencap::Box fig{img.width, img.height, -1, -1};
	for (int y = area.y0 + 2; y <= area.y1 - 2; y++) {
		for (int x = area.x0 + 2; x <= area.x1 - 2; x++) {
			if (!clear(img.at(x, y))) {
				figure++;
				fig.x0 = std::min(fig.x0, x);
				fig.y0 = std::min(fig.y0, y);
				fig.x1 = std::max(fig.x1, x);
				fig.y1 = std::max(fig.y1, y);
			}
		}
	}
	EXPECT_GT(figure, 100) << "the preview's image area holds only its clear colour";
	// Framed by the zoom: standing in the area's middle third across, taller than wide (the body is 500 x 1700).
	if (figure > 0) {
		const int cx = (fig.x0 + fig.x1) / 2, w = area.x1 - area.x0;
		EXPECT_GT(cx, area.x0 + w / 3);
		EXPECT_LT(cx, area.x1 - w / 3);
		EXPECT_GT(fig.y1 - fig.y0, fig.x1 - fig.x0);
	}
}

bool white(screencap::Rgb c)
{
	return c.r > 200 && c.g > 200 && c.b > 200;
}

TEST(CharPreviewProgram, TheModdingHubsScaleToolShowsTheSelectedBody)
{
	const std::string dir = "charpreview_hub_program";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	ASSERT_NO_FATAL_FAILURE(makeFixtureRom(dir));
	std::ofstream(dir + "/save/qv.ini", std::ios::binary) << kSettings;
	// "Mods" opens the hub on its Mod Manager; two tabs on is the Scale Tool, whose list holds the fixture's body.
	programrun::FrameKeyScript s{ 60, "" };
	s.item("##main_menu", "Mods", 30).action("ACTION_MENU_TAB_NEXT", 2).item("##modhub", "base:vantis_combat", 160);
	s.events += ",{\"at_frame\":" + std::to_string(s.at) + ",\"type\":\"capture\",\"file\":\"hub.png\"}";
	// The tool's preview turns while it idles: half a second later the figure stands at another angle.
	s.wait(30);
	s.events += ",{\"at_frame\":" + std::to_string(s.at) + ",\"type\":\"capture\",\"file\":\"hub2.png\"}";
	s.wait(20).exit();
	std::ofstream(dir + "/script.json", std::ios::binary) << s.json("charpreview hub", 120);
	const int rc = programrun::run(dir, "--savedir ./save --smoke script.json --main-menu", "(never printed)", ":",
		180);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	ASSERT_TRUE(programrun::inOrder(out,
		{ "qvgui_charpreview: Created FBO", "MODHUB: opened", "modhub: active tool -> 2 (Scale Tool)",
			"SMOKE: item 'base:vantis_combat' in '##modhub' clicked",
			"qvgui_charpreview: request character head_id='' body_id='base:vantis_combat'", "SMOKE: captured frame" }))
		<< out;
	EXPECT_EQ(std::string::npos, out.find("PREVIEW.FBO.BLACK")) << out;

	screencap::Image img;
	ASSERT_TRUE(screencap::readPng(dir + "/hub.png", &img));
	// The preview is the one clear-coloured square inside the window's edges (the hub's panels are blue, the
	// letterbox round it touches them): shown black when the render missed the framebuffer.
	const screencap::Box all{0, 0, img.width - 1, img.height - 1};
	screencap::Box area;
	for (const screencap::Region &r : screencap::regions(img, all, clear, 2000)) {
		if (r.box.x0 > 0 && r.box.y0 > 0 && r.box.x1 < img.width - 1 && r.box.y1 < img.height - 1) {
			area = r.box;
			break;
		}
	}
	ASSERT_FALSE(area.empty()) << "no preview image in the capture";
	const int w = area.x1 - area.x0, h = area.y1 - area.y0;
	EXPECT_GT(w, 50);
	EXPECT_NEAR(w, h, 4) << "the preview is square";

	// The figure: the body's white, off the image's edges, standing in its middle third across, taller than wide.
	int figure = 0;
	screencap::Box fig{img.width, img.height, -1, -1};
	for (int y = area.y0 + 2; y <= area.y1 - 2; y++) {
		for (int x = area.x0 + 2; x <= area.x1 - 2; x++) {
			if (white(img.at(x, y))) {
				figure++;
				fig.x0 = std::min(fig.x0, x);
				fig.y0 = std::min(fig.y0, y);
				fig.x1 = std::max(fig.x1, x);
				fig.y1 = std::max(fig.y1, y);
			}
		}
	}
	EXPECT_GT(figure, 20) << "the Scale Tool's preview holds no figure";
	if (figure > 0) {
		const int cx = (fig.x0 + fig.x1) / 2;
		EXPECT_GT(cx, area.x0 + w / 3);
		EXPECT_LT(cx, area.x1 - w / 3);
		EXPECT_GT(fig.y1 - fig.y0, fig.x1 - fig.x0);
	}

	screencap::Image later;
	ASSERT_TRUE(screencap::readPng(dir + "/hub2.png", &later));
	ASSERT_EQ(later.width, img.width);
	ASSERT_EQ(later.height, img.height);
	int turned = 0, still = 0;
	for (int y = area.y0 + 2; y <= area.y1 - 2; y++) {
		for (int x = area.x0 + 2; x <= area.x1 - 2; x++) {
			const bool a = white(img.at(x, y)), b = white(later.at(x, y));
			turned += a != b;
			still += a && b;
		}
	}
	EXPECT_GT(turned, 10) << "the idle preview did not turn (" << still << " figure pixels unchanged)";
	EXPECT_GT(still, 0) << "the figure left the preview";
}

} // namespace
