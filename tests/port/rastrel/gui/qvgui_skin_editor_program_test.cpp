// The skin editor in the built program on the fixture image, on the fixed
// step: the main menu's "Mods" opens the hub, its "Skin Editor" tab lists
// the catalog's bodies and selects the first, "New Skin" captures the
// texture the body's figure wears (the image's flat green) into the
// Background layer, and clicks of the tool buttons and the canvas paint
// layer 1: Fill covers it in the current red, Erase opens one pixel onto
// the captured green below, Draw paints it red again. Captures of the
// window after each step show that on the canvas, and on the character in
// the session's 3D preview, which wears the canvas as its skin: the
// captured green before the fill, the paint's red after it.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "program_run.h"
#include "screen_capture.h"

namespace {

int shell(const std::string &cmd)
{
	const int rc = system(cmd.c_str());
	return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

void writeFile(const std::string &path, const std::string &text)
{
	FILE *f = fopen(path.c_str(), "wb");
	ASSERT_NE(nullptr, f) << path;
	fwrite(text.data(), 1, text.size(), f);
	fclose(f);
}

/* A capture of the frame into `file` beside the script, `step` frames before the next event. */
void capture(programrun::FrameKeyScript &s, const char *file, int step)
{
	s.events += ",{\"at_frame\":" + std::to_string(s.at) + ",\"type\":\"capture\",\"file\":\"" + file + "\"}";
	s.at += step;
}

/* Where the script's last click of `label` landed, from its log line (-1, -1 when it did not). */
void clickedAt(const std::string &log, const std::string &label, int *x, int *y)
{
	*x = *y = -1;
	const std::string key = "SMOKE: item '" + label + "' in '##modhub' clicked at (";
	const size_t at = log.rfind(key);
	if (at != std::string::npos) {
		sscanf(log.c_str() + at + key.size(), "%d,%d", x, y);
	}
}

struct Counts {
	int red = 0, green = 0;
};

/* The red and the captured green in the 17 x 17 square round (x, y): the canvas pixel under the mouse is 8 x 8
 * screen pixels at the session's zoom, outlined by the brush's hover square. */
Counts around(const screencap::Image &img, int x, int y)
{
	Counts c;
	for (int yy = y - 8; yy <= y + 8; yy++) {
		for (int xx = x - 8; xx <= x + 8; xx++) {
			if (xx < 0 || yy < 0 || xx >= img.width || yy >= img.height) {
				continue;
			}
			const screencap::Rgb p = img.at(xx, yy);
			if (p.r > 200 && p.g < 60 && p.b < 60) {
				c.red++;
			} else if (p.g > 150 && p.r < 90 && p.b < 110) {
				c.green++;
			}
		}
	}
	return c;
}

bool clearColour(screencap::Rgb p)
{
	return p.r < 6 && p.g < 6 && p.b < 6;
}

/* The session's preview image: the one square of the preview framebuffer's black clear colour inside the window's
 * edges (the letterbox round the hub touches them) standing between the canvas and the tool panel. */
screencap::Box previewSquare(const screencap::Image &img, int canvasX, int toolsX)
{
	const screencap::Box all{0, 0, img.width - 1, img.height - 1};
	for (const screencap::Region &r : screencap::regions(img, all, clearColour, 2000)) {
		const screencap::Box &b = r.box;
		const int w = b.x1 - b.x0, h = b.y1 - b.y0;
		if (b.x0 > 0 && b.y0 > 0 && b.x1 < img.width - 1 && b.y1 < img.height - 1 && w > 50 && std::abs(w - h) <= 4
			&& b.x0 > canvasX && b.x1 < toolsX) {
			return b;
		}
	}
	return screencap::Box{};
}

struct Figure {
	int shown = 0; // pixels other than the clear colour
	int red = 0, green = 0; // the paint's red / the body's own texture green (0x20C040)
	screencap::Box box; // of the red and green pixels
};

/* The figure in the preview image, off its edges. */
Figure figureIn(const screencap::Image &img, const screencap::Box &area)
{
	Figure f;
	f.box = screencap::Box{img.width, img.height, -1, -1};
	for (int y = area.y0 + 2; y <= area.y1 - 2; y++) {
		for (int x = area.x0 + 2; x <= area.x1 - 2; x++) {
			const screencap::Rgb p = img.at(x, y);
			if (clearColour(p)) {
				continue;
			}
			f.shown++;
			const bool red = p.r > 200 && p.g < 60 && p.b < 60;
			const bool green = std::abs(p.r - 0x20) <= 24 && std::abs(p.g - 0xC0) <= 24 && std::abs(p.b - 0x40) <= 24;
			f.red += red;
			f.green += green;
			if (red || green) {
				f.box.x0 = std::min(f.box.x0, x);
				f.box.y0 = std::min(f.box.y0, y);
				f.box.x1 = std::max(f.box.x1, x);
				f.box.y1 = std::max(f.box.y1, y);
			}
		}
	}
	return f;
}

TEST(SkinEditorProgram, NewSkinCapturesTheBodysTextureAndTheToolsPaintLayerOne)
{
	const std::string dir = "skin_editor_program";
	ASSERT_EQ(0, shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods'"));
	writeFile(dir + "/mods/.qvmod-migration-done", "done\n");
	writeFile(dir + "/save/qv.ini",
		"[Video]\nDefaultFullscreen=0\nDefaultWidth=1280\nDefaultHeight=1000\nUIScaleMult=0.8\nScanlines=0\n");
	// Body 86 ("base:vantis_combat", the catalog's first body) on the character skeleton, its figure wearing a texture.
	const char *bin = getenv("QV_BINARY_DIR");
	const std::string tool = std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool";
	ASSERT_EQ(0, shell("'" + tool + "' '" + dir +
		"/qv.ntsc-final.z64' --hand-model --body-model --body-joints --textured-body --chr-anims >/dev/null"));

	programrun::FrameKeyScript s{ 60, "" };
	// The capture waits three of the preview's passes and reads back on the next: well inside 60 frames.
	s.item("##main_menu", "Mods", 20).item("##modhub", "Skin Editor", 30).item("##modhub", "New Skin", 60);
	capture(s, "base.png", 5);
	s.item("##modhub", "[3] Fill", 10).item("##modhub", "skin_canvas", 10);
	capture(s, "filled.png", 5);
	s.item("##modhub", "[2] Erase", 10).item("##modhub", "skin_canvas", 10);
	capture(s, "erased.png", 5);
	s.item("##modhub", "[1] Draw", 10).item("##modhub", "skin_canvas", 10);
	capture(s, "drawn.png", 5);
	s.exit();
	writeFile(dir + "/skin.json", s.json("skin editor", 150));

	char cwd[4096];
	ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
	const int rc = programrun::run(dir, "--main-menu --savedir ./save --smoke skin.json --basedir '" +
		std::string(cwd) + "/" + dir + "'", "SMOKE: result=", "wait $pid", 150);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	ASSERT_TRUE(programrun::inOrder(out, {
		"skin_editor: refreshCharacterList -> ",
		"skin_editor: refresh requested by Modding Hub",
		"skin_editor: auto-selected first character body='base:vantis_combat'",
		"modhub: active tool -> 5 (Skin Editor)",
		"SMOKE: item 'New Skin' in '##modhub' clicked",
		"skin_capture: capture requested",
		"skin_editor: new skin 256x256 for base:vantis_combat (capture requested)",
		"skin_editor: editor_active -> 1",
		"skin_capture: texture readback complete tex=",
		// The body's outline for the canvas size, taken with the base texture.
		"skin_uv: extracted ",
		"skin_editor: base texture loaded into layer 0 (8x8 -> 256x256)",
		"SMOKE: captured frame",
		"SMOKE: item '[3] Fill' in '##modhub' clicked",
		"SMOKE: result=scripted_exit",
	})) << out;
	int bodies = 0;
	const size_t list = out.find("skin_editor: refreshCharacterList -> ");
	ASSERT_EQ(1, sscanf(out.c_str() + list, "skin_editor: refreshCharacterList -> %d ASSET_BODY entries", &bodies));
	EXPECT_GT(bodies, 0);
	// The canvas texture exists from the first update: the preview always had its override.
	EXPECT_EQ(std::string::npos, out.find("canvas texture is 0 while editor active")) << out;
	EXPECT_EQ(std::string::npos, out.find("STANDIN: qvguiSkinEditor")) << out;

	int x = -1, y = -1;
	clickedAt(out, "skin_canvas", &x, &y);
	ASSERT_GE(x, 0) << out;
	int toolsX = -1, toolsY = -1;
	clickedAt(out, "[3] Fill", &toolsX, &toolsY);
	ASSERT_GT(toolsX, x) << out;
	enum { NO, YES, ANY };
	struct Step {
		const char *file;
		bool red, green; // the canvas under the mouse shows red paint / the captured green
		int figRed, figGreen; // the character in the preview wears the red / the body's green
	} steps[] = {
		// The Background holds the capture; layer 1 is still clear: the figure wears the body's own green.
		{"base.png", false, true, NO, YES},
		{"filled.png", true, false, YES, NO}, // Fill covered layer 1, and the figure with it
		// One pixel erased: the green shows through, red round it (on the figure only where that texel lands).
		{"erased.png", true, true, YES, ANY},
		{"drawn.png", true, false, YES, NO}, // drawn red again
	};
	for (const Step &st : steps) {
		screencap::Image img;
		ASSERT_TRUE(screencap::readPng(dir + "/" + st.file, &img)) << st.file;
		const screencap::Box area = previewSquare(img, x, toolsX);
		ASSERT_FALSE(area.empty()) << "no preview image in " << st.file;
		const Figure f = figureIn(img, area);
		// The preview turns while the editor is open: seen from the side the figure covers a fraction of what it
		// covers from the front, its shaded sides partly off the pure colours; what must not show is checked
		// exactly below.
		EXPECT_GT(f.shown, 20) << "the preview holds no figure in " << st.file;
		const auto expect = [&](int want, int n, const char *what) {
			if (want == YES) {
				EXPECT_GT(n, 10) << st.file << ": the figure wears too little " << what;
			} else if (want == NO) {
				EXPECT_EQ(0, n) << st.file << ": the figure wears " << what;
			}
		};
		expect(st.figRed, f.red, "red");
		expect(st.figGreen, f.green, "green");
		// The skin is on the character: standing in the image's middle third across, taller than wide.
		if (!f.box.empty()) {
			const int cx = (f.box.x0 + f.box.x1) / 2, w = area.x1 - area.x0;
			EXPECT_GT(cx, area.x0 + w / 3) << st.file;
			EXPECT_LT(cx, area.x1 - w / 3) << st.file;
			EXPECT_GT(f.box.y1 - f.box.y0, f.box.x1 - f.box.x0) << st.file;
		}
		const Counts c = around(img, x, y);
		if (st.red) {
			EXPECT_GT(c.red, 40) << st.file;
		} else {
			EXPECT_EQ(0, c.red) << st.file;
		}
		if (st.green) {
			EXPECT_GT(c.green, 16) << st.file;
		} else {
			EXPECT_EQ(0, c.green) << st.file;
		}
	}
}

} // namespace
