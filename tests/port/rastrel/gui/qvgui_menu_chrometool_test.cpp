// The Menu Style tool on the real file layer, mod manager and chrome styles,
// in a fresh folder whose "mods" is the manager's mods folder: loads (size
// caps before decoding, the old image kept on refusal), the processing's
// sizes and the inset rules from their edge list, slugs and JSON escapes,
// and saves whose "ui_chrome_frame.tga" equals byte for byte what a python3
// reference of the processing computes from the same PNG (written by PIL),
// with a "mod.json" that python's json reads and the chrome manifest reader
// takes, the style activated and the mod enabled.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "config.h"
#include "fs.h"
#include "modmgr.h"
#include "modmigrate.h"
#include "program_run.h"
#include "qvgui_chrome.h"
#include "qvgui_chrometool.h"
#include "qvgui_moddinghub_tools.h"
#include "qvgui_theme.h"
#include "qvgui_uitex.h"
#include "system.h"

namespace {

int sh(const std::string &cmd)
{
	const int rc = system(cmd.c_str());
	return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

/* A fresh folder that is also the current directory, so its "mods" is the manager's mods folder. */
class ChromeTool : public ::testing::Test {
protected:
	std::string root, oldCwd;
	std::vector<std::string> args;
	std::vector<char *> argv;

	void SetUp() override
	{
		char t[] = "/tmp/qv_chrometool_XXXXXX";
		root = mkdtemp(t);
		char cwd[PATH_MAX];
		oldCwd = getcwd(cwd, sizeof(cwd)) ? cwd : ".";
		ASSERT_EQ(0, chdir(root.c_str()));
		ASSERT_EQ(0, sh("mkdir -p mods save"));
		std::ofstream(std::string("mods/") + modMigrateSentinelName()) << "done\n";
		args = { "qv_gui_chrometool_test", "--savedir", root + "/save", "--basedir", root };
		for (std::string &s : args) {
			argv.push_back(s.data());
		}
		argv.push_back(nullptr);
		sysInitArgs((s32)args.size(), argv.data());
		fsInit();
		modmgrShutdown();
		configSetFromString("Mods.EnabledMods", "");
		assetCatalogInit();
		qvguiThemeInit(); // the settings the activation saves
		modmgrInit();
		chromeToolReset();
	}
	void TearDown() override
	{
		chromeToolReset();
		modmgrShutdown();
		EXPECT_EQ(0, chdir(oldCwd.c_str()));
		sh("rm -rf '" + root + "'");
	}
	/* A TGA of w x h whose pixels follow their position; alpha varies too. */
	std::string tga(const std::string &name, int w, int h)
	{
		std::vector<u8> px((size_t)w * h * 4);
		for (size_t i = 0; i < px.size(); i++) {
			px[i] = (u8)(i * 7 + i / 13);
		}
		u32 size = 0;
		u8 *data = qvguiUiTexTgaEncode(px.data(), (u32)w, (u32)h, &size);
		std::ofstream(root + "/" + name, std::ios::binary).write((const char *)data, size);
		free(data);
		return root + "/" + name;
	}
	/* A PNG of w x h written by PIL from a seeded generator, alpha included. */
	std::string png(const std::string &name, int w, int h)
	{
		const std::string path = root + "/" + name;
		EXPECT_EQ(0, sh(std::string(QV_PYTHON3) + " -c \"import random,sys; from PIL import Image; r=random.Random(7); "
			"w,h=int(sys.argv[2]),int(sys.argv[3]); "
			"Image.frombytes('RGBA',(w,h),bytes(r.randrange(256) for _ in range(w*h*4))).save(sys.argv[1])\" '" +
			path + "' " + std::to_string(w) + " " + std::to_string(h)));
		return path;
	}
};

TEST_F(ChromeTool, LoadsUpTo4096AndRefusesLargerKeepingTheOldImage)
{
	// An uncompressed 4096 x 4096 frame is just above the 64 MiB file cap: the largest source comes as a PNG.
	const std::string big = root + "/a.png";
	ASSERT_EQ(0, sh(std::string(QV_PYTHON3) + " -c \"import sys; from PIL import Image; "
		"Image.radial_gradient('L').resize((4096, 4096)).convert('RGBA').save(sys.argv[1])\" '" + big + "'"));
	ASSERT_TRUE(chromeToolLoadImage(big.c_str())) << s_ChromeStatus;
	EXPECT_STREQ("Loaded 4096x4096 image", s_ChromeStatus);
	EXPECT_EQ(4096, s_ChromeOutW);
	ASSERT_TRUE(chromeToolLoadImage(tga("b.tga", 64, 32).c_str()));
	EXPECT_EQ(16, s_ChromeInsetL);
	EXPECT_EQ(8, s_ChromeInsetT);
	u8 *const kept = s_ChromePixels;
	struct Case {
		std::string path, status;
	} cases[] = {
		{ tga("c.tga", 4097, 10), "Image too large (4097x10). Max 4096 x 4096 — downscale in an editor first." },
		{ tga("d.tga", 10, 4097), "Image too large (10x4097). Max 4096 x 4096 — downscale in an editor first." },
		{ root + "/missing.png", "Load failed: cannot read file" },
		{ root + "/big.png", "Load failed: file larger than 64 MB" },
	};
	ASSERT_EQ(0, sh("truncate -s 67108865 '" + root + "/big.png'"));
	std::ofstream(root + "/junk.png") << "not an image at all";
	for (const Case &c : cases) {
		EXPECT_FALSE(chromeToolLoadImage(c.path.c_str())) << c.path;
		EXPECT_EQ(c.status, s_ChromeStatus);
		EXPECT_FALSE(s_ChromeStatusOk);
		EXPECT_EQ(kept, s_ChromePixels);
		EXPECT_EQ(64, s_ChromeImgW);
		EXPECT_EQ(64, s_ChromeOutW);
	}
	EXPECT_FALSE(chromeToolLoadImage((root + "/junk.png").c_str()));
	EXPECT_EQ(0, strncmp(s_ChromeStatus, "Load failed: ", 13)) << s_ChromeStatus;
	EXPECT_EQ(kept, s_ChromePixels);
	// A top-down BMP (negative height in its header) loads at its size, first row first.
	ASSERT_EQ(0, sh(std::string(QV_PYTHON3) + " -c \"import struct,sys; "
		"h=bytearray(54); h[0:2]=b'BM'; h[10:14]=struct.pack('<I',54); h[14:18]=struct.pack('<I',40); "
		"h[18:26]=struct.pack('<ii',3,-2); h[26]=1; h[28]=24; "
		"open(sys.argv[1],'wb').write(bytes(h)+bytes([1,2,3]*3+[0]*3+[9,8,7]*3+[0]*3))\" '" + root + "/td.bmp'"));
	ASSERT_TRUE(chromeToolLoadImage((root + "/td.bmp").c_str())) << s_ChromeStatus;
	EXPECT_STREQ("Loaded 3x2 image", s_ChromeStatus);
	EXPECT_EQ(3, s_ChromePixels[0]); // blue, green, red in the file
	EXPECT_EQ(7, s_ChromePixels[3 * 4]);
	// An empty path does nothing at all.
	snprintf(s_ChromeStatus, sizeof(s_ChromeStatus), "%s", "before");
	EXPECT_FALSE(chromeToolLoadImage(""));
	EXPECT_STREQ("before", s_ChromeStatus);
}

TEST_F(ChromeTool, OutputSizesFollowTrimsCutAndScale)
{
	struct Case {
		int w, h;
		ChromeProcessParams p;
		int outW, outH;
	} cases[] = {
		{ 200, 100, { 0, 0, 0, 0, 100, 100, 2, 50, 0 }, 100, 100 }, // what "Square Auto" sets for 200 x 100
		{ 5, 20, { 0, 0, 0, 0, 10, 10, 0, 0, 0 }, 1, 2 },           // 5 x 10 = 50 is below 100
		{ 20, 20, { 0, 15, 0, 0, 10, 100, 0, 0, 0 }, 1, 20 },       // a 5-pixel crop at 10 %
		{ 4096, 4096, { 0, 0, 0, 0, 400, 150, 0, 0, 0 }, 4096, 4096 },
		{ 10, 10, { 50, 50, 50, 50, 100, 100, 0, 0, 0 }, 1, 1 },    // trims beyond the image
		{ 10, 10, { -5, -5, 0, 0, 5, 1000, 0, 0, 0 }, 1, 40 },      // out-of-range settings clamp
		{ 100, 100, { 0, 0, 0, 0, 100, 100, 1, 95, 0 }, 100, 10 },  // the cut stops at 90 %
		{ 100, 100, { 0, 0, 0, 0, 100, 100, 2, 40, 0 }, 60, 100 },
		{ 1, 1, { 0, 0, 0, 0, 100, 100, 1, 90, 0 }, 1, 1 },
	};
	for (const Case &c : cases) {
		int w = 0, h = 0;
		chromeToolOutputSize(c.w, c.h, &c.p, &w, &h);
		EXPECT_EQ(c.outW, w) << c.w << "x" << c.h;
		EXPECT_EQ(c.outH, h) << c.w << "x" << c.h;
	}
}

TEST_F(ChromeTool, SquarePresetOn200x100CutsHalfTheColumns)
{
	ASSERT_TRUE(chromeToolLoadImage(tga("a.tga", 200, 100).c_str()));
	chromeToolApplySquarePreset();
	EXPECT_EQ(2, s_ChromeCenterCutAxis);
	EXPECT_EQ(50, s_ChromeCenterCutPct);
	EXPECT_EQ(100, s_ChromeOutW);
	EXPECT_EQ(100, s_ChromeOutH);
	EXPECT_EQ(25, s_ChromeInsetL); // proportional insets follow the new output
	// The two halves meet: output column 49 is source column 49, column 50 is source column 150.
	for (int x : { 0, 49, 50, 99 }) {
		const int sx = x < 50 ? x : x + 100;
		EXPECT_EQ(0, memcmp(s_ChromePreviewPixels + (size_t)(7 * 100 + x) * 4, s_ChromePixels + (size_t)(7 * 200 + sx) * 4,
			4)) << x;
	}
	// Taller than wide: rows go; equal: no cut.
	s_ChromeTrimL = 150;
	chromeToolApplySquarePreset();
	EXPECT_EQ(1, s_ChromeCenterCutAxis);
	EXPECT_EQ(50, s_ChromeCenterCutPct);
	s_ChromeTrimL = 100;
	chromeToolApplySquarePreset();
	EXPECT_EQ(0, s_ChromeCenterCutAxis);
	EXPECT_EQ(0, s_ChromeCenterCutPct);
}

TEST_F(ChromeTool, DesaturationOffOrAtZeroCopiesEveryPixel)
{
	ASSERT_TRUE(chromeToolLoadImage(tga("a.tga", 37, 23).c_str()));
	for (int mode = 0; mode < 3; mode++) {
		s_ChromeDesaturate = mode != 0;
		s_ChromeDesaturatePct = mode == 1 ? 0 : -30; // below 0 counts as 0
		chromeToolUpdatePreviewTexture();
		ASSERT_EQ(37, s_ChromeOutW);
		EXPECT_EQ(0, memcmp(s_ChromePixels, s_ChromePreviewPixels, 37 * 23 * 4)) << mode;
	}
	s_ChromeDesaturatePct = 100;
	chromeToolUpdatePreviewTexture();
	for (int i = 0; i < 37 * 23; i++) {
		const u8 *p = s_ChromePreviewPixels + i * 4;
		ASSERT_TRUE(p[0] == p[1] && p[1] == p[2] && p[3] == s_ChromePixels[i * 4 + 3]) << i;
	}
}

TEST_F(ChromeTool, InsetsStayDrawable)
{
	ASSERT_TRUE(chromeToolLoadImage(tga("a.tga", 100, 50).c_str()));
	struct Case {
		int l, r, t, b;
		int wantL, wantR, wantT, wantB;
	} cases[] = {
		{ 60, 60, 10, 10, 60, 39, 10, 10 },
		{ -3, 200, 30, 30, 0, 99, 30, 19 },
		{ 120, 5, 60, 0, 120, 0, 60, 0 },
		{ 49, 50, 24, 25, 49, 50, 24, 25 },
	};
	for (const Case &c : cases) {
		s_ChromeInsetL = c.l;
		s_ChromeInsetR = c.r;
		s_ChromeInsetT = c.t;
		s_ChromeInsetB = c.b;
		chromeToolKeepInsetsDrawable();
		EXPECT_EQ(c.wantL, s_ChromeInsetL) << c.l << "/" << c.r;
		EXPECT_EQ(c.wantR, s_ChromeInsetR) << c.l << "/" << c.r;
		EXPECT_EQ(c.wantT, s_ChromeInsetT) << c.t << "/" << c.b;
		EXPECT_EQ(c.wantB, s_ChromeInsetB) << c.t << "/" << c.b;
	}
	// Processing keeps them drawable too, and the percentages are left alone.
	s_ChromeProportionalInsets = false;
	s_ChromeInsetL = s_ChromeInsetR = 60;
	s_ChromeInsetLPct = 33.0f;
	chromeToolUpdatePreviewTexture();
	EXPECT_EQ(60, s_ChromeInsetL);
	EXPECT_EQ(39, s_ChromeInsetR);
	EXPECT_EQ(33.0f, s_ChromeInsetLPct);
}

TEST_F(ChromeTool, NineSliceDescriptionFollowsInsetsScaleAndModes)
{
	struct Case {
		float scale;
		bool edge, center;
		int dstL, mode, centerMode;
	} cases[] = {
		{ 1.0f, false, true, 10, 0, 1 },
		{ 2.5f, true, false, 25, 1, 0 },
		{ 0.05f, false, false, 3, 0, 0 }, // clamped to 0.25: 10 x 0.25 + 0.5 = 3
		{ 9.0f, true, true, 40, 1, 1 },   // clamped to 4
	};
	for (const Case &c : cases) {
		s_ChromeInsetL = 10;
		s_ChromeInsetR = 7;
		s_ChromeInsetT = 3;
		s_ChromeInsetB = 0;
		s_ChromeBorderScale = c.scale;
		s_ChromeEdgeTile = c.edge;
		s_ChromeCenterTile = c.center;
		nineslice_def d;
		memset(&d, 0x5A, sizeof(d));
		chromeToolBuildDef(&d);
		EXPECT_EQ(10, d.src_left);
		EXPECT_EQ(7, d.src_right);
		EXPECT_EQ(c.dstL, d.dst_left) << c.scale;
		EXPECT_EQ(0, d.dst_bottom);
		EXPECT_EQ(c.mode, d.top_mode);
		EXPECT_EQ(c.mode, d.right_mode);
		EXPECT_EQ(c.centerMode, d.center_mode);
		EXPECT_EQ(1, d.has_split);
		EXPECT_EQ(1, d.has_per_edge_mode);
		EXPECT_EQ(0, d.left); // the older single inset set stays 0
		EXPECT_EQ(0, d.edge_mode);
	}
}

TEST_F(ChromeTool, SlugsAndJsonEscapes)
{
	struct Slug {
		const char *name, *slug;
	} slugs[] = {
		{ "My Frame #2", "my-frame-2" },
		{ "!!!#@", "" },
		{ "A_b-C d\"q", "a_b-c-dq" },
		{ "Ünïcode Name", "ncode-name" },
		{ "", "" },
	};
	char out[64];
	for (const Slug &s : slugs) {
		chromeToolSanitizeSlug(s.name, out, sizeof(out));
		EXPECT_STREQ(s.slug, out) << s.name;
	}
	const std::string longName(100, 'x');
	chromeToolSanitizeSlug(longName.c_str(), out, sizeof(out));
	EXPECT_EQ(63u, strlen(out));
	char small[5];
	chromeToolSanitizeSlug("abcdefgh", small, sizeof(small));
	EXPECT_STREQ("abcd", small);

	struct Esc {
		const char *in, *out;
	} escs[] = {
		{ "My \"Frame\"", "My \\\"Frame\\\"" },
		{ "a\\b", "a\\\\b" },
		{ "t\tn\nr\rb\bf\f", "t\\tn\\nr\\rb\\bf\\f" },
		{ "x\x01y\x1f", "x\\u0001y\\u001f" },
		{ "\xC3\xA9", "\xC3\xA9" },
	};
	char buf[384];
	for (const Esc &e : escs) {
		chromeToolJsonEscape(e.in, buf, sizeof(buf));
		EXPECT_STREQ(e.out, buf) << e.in;
	}
	// Escaping stops before a character once fewer than 8 bytes remain.
	const std::string quotes(300, '"');
	chromeToolJsonEscape(quotes.c_str(), buf, sizeof(buf));
	EXPECT_EQ(378u, strlen(buf));
	EXPECT_EQ('"', buf[377]);
	EXPECT_EQ('\\', buf[376]);
}

TEST_F(ChromeTool, SaveRefusesWithoutImageOrName)
{
	EXPECT_FALSE(chromeToolSaveMod());
	EXPECT_STREQ("No image loaded", s_ChromeStatus);
	ASSERT_TRUE(chromeToolLoadImage(tga("a.tga", 20, 20).c_str()));
	snprintf(s_ChromeModName, sizeof(s_ChromeModName), "%s", "#?!");
	EXPECT_FALSE(chromeToolSaveMod());
	EXPECT_STREQ("Invalid mod name", s_ChromeStatus);
	EXPECT_FALSE(s_ChromeStatusOk);
	EXPECT_NE(nullptr, s_ChromePixels) << "the image stays for a retry";
	// A file where the category folder should be: creating it fails.
	std::ofstream("mods/UI Chrome") << "x";
	snprintf(s_ChromeModName, sizeof(s_ChromeModName), "%s", "ok");
	EXPECT_FALSE(chromeToolSaveMod());
	EXPECT_STREQ("Could not create mods/UI Chrome/", s_ChromeStatus);
}

TEST_F(ChromeTool, HubActivationAndCloseStartFromTheDefaults)
{
	for (int way = 0; way < 2; way++) {
		ASSERT_TRUE(chromeToolLoadImage(tga("a.tga", 30, 20).c_str()));
		snprintf(s_ChromeModName, sizeof(s_ChromeModName), "%s", "changed");
		s_ChromeEdgeTile = true;
		s_ChromeBorderScale = 2.0f;
		if (way == 0) {
			qvguiModdingHubShowTool(7);
			EXPECT_EQ(1, qvguiModdingHubIsVisible());
		} else {
			qvguiModdingHubHide();
			EXPECT_EQ(0, qvguiModdingHubIsVisible());
		}
		EXPECT_EQ(nullptr, s_ChromePixels) << way;
		EXPECT_EQ(nullptr, s_ChromePreviewPixels);
		EXPECT_EQ(0, s_ChromeImgW);
		EXPECT_EQ(0, s_ChromeOutW);
		EXPECT_STREQ("my-ui-chrome", s_ChromeModName);
		EXPECT_STREQ("", s_ChromeStatus);
		EXPECT_FALSE(s_ChromeEdgeTile);
		EXPECT_EQ(1.0f, s_ChromeBorderScale);
		EXPECT_EQ(16, s_ChromeInsetL);
	}
}

/* The processing in python from the PNG, with the tool's settings; writes the expected TGA. */
const char kReference[] = R"PY(
import sys
from PIL import Image
src, dst = sys.argv[1], sys.argv[2]
tl, tr, tt, tb, scx, scy, axis, pct, desat, square = [int(v) for v in sys.argv[3:]]
im = Image.open(src).convert('RGBA')
w, h = im.size
px = im.tobytes()
clamp = lambda v, lo, hi: max(lo, min(hi, v))
if square:
    cw, ch = max(1, w - tl - tr), max(1, h - tt - tb)
    if cw < ch:
        axis, pct = 1, (ch - cw) * 100 // ch
    elif ch < cw:
        axis, pct = 2, (cw - ch) * 100 // cw
    else:
        axis, pct = 0, 0
    pct = clamp(pct, 0, 90)
ctl, ctr, ctt, ctb = clamp(tl, 0, w - 1), clamp(tr, 0, w - 1), clamp(tt, 0, h - 1), clamp(tb, 0, h - 1)
cropW, cropH = max(1, w - ctl - ctr), max(1, h - ctt - ctb)
p = clamp(pct, 0, 90)
cutX = cutY = 0
if axis == 1:
    cutY = clamp(cropH * p // 100, 0, cropH - 1)
elif axis == 2:
    cutX = clamp(cropW * p // 100, 0, cropW - 1)
stW, stH = cropW - cutX, cropH - cutY
def dim(st, sc):
    prod = st * clamp(sc, 10, 400)
    return min(prod // 100 if prod >= 100 else 1, 4096)
ow, oh = dim(stW, scx), dim(stH, scy)
t = min(1.0, max(0, desat) / 100.0) if desat >= 0 else 0.0
out = bytearray(b'\0\0\x02' + b'\0' * 9 + bytes([ow & 255, ow >> 8, oh & 255, oh >> 8, 32, 0x28]))
for y in range(oh):
    sy = max(stH, 1) * y // oh
    if axis == 1 and cutY > 0 and sy >= stH // 2:
        sy += cutY
    sy = min(sy, cropH - 1)
    ry = clamp(ctt + sy, 0, h - 1)
    for x in range(ow):
        sx = max(stW, 1) * x // ow
        if axis == 2 and cutX > 0 and sx >= stW // 2:
            sx += cutX
        sx = min(sx, cropW - 1)
        i = (ry * w + clamp(ctl + sx, 0, w - 1)) * 4
        r, g, b, a = px[i], px[i + 1], px[i + 2], px[i + 3]
        luma = 0.299 * r + 0.587 * g + 0.114 * b
        r, g, b = [int((luma - c) * t + c) for c in (r, g, b)]
        out += bytes([b, g, r, a])
open(dst, 'wb').write(out)
)PY";

TEST_F(ChromeTool, SavedFrameEqualsThePythonReference)
{
	std::ofstream(root + "/reference.py") << kReference;
	struct Case {
		const char *name, *slug;
		int w, h, tl, tr, tt, tb, scx, scy, axis, pct, desat; // desat -1: off
		bool square, edgeTile, centerTile;
	} cases[] = {
		{ "My Frame #2", "my-frame-2", 200, 100, 0, 0, 0, 0, 100, 100, 0, 0, -1, true, false, true },
		{ "Grey \"Q\"", "grey-q", 64, 96, 3, 5, 7, 1, 150, 75, 1, 30, 60, false, true, false },
		{ "tiny", "tiny", 9, 7, 0, 0, 0, 0, 10, 400, 2, 90, 100, false, false, false },
		// An output this big (997 x 800) is processed by rows in three slices: their seams match too.
		{ "sliced", "sliced", 1100, 820, 40, 10, 5, 15, 99, 100, 2, 4, 45, false, false, true },
		{ "trimmed", "trimmed", 50, 40, 49, 49, 2, 2, 333, 100, 0, 0, 0, true, true, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		chromeToolReset();
		const std::string src = png(std::string(c.slug) + ".png", c.w, c.h);
		ASSERT_TRUE(chromeToolLoadImage(src.c_str())) << s_ChromeStatus;
		s_ChromeTrimL = c.tl;
		s_ChromeTrimR = c.tr;
		s_ChromeTrimT = c.tt;
		s_ChromeTrimB = c.tb;
		s_ChromeScaleXPct = c.scx;
		s_ChromeScaleYPct = c.scy;
		s_ChromeCenterCutAxis = c.axis;
		s_ChromeCenterCutPct = c.pct;
		s_ChromeDesaturate = c.desat >= 0;
		s_ChromeDesaturatePct = c.desat >= 0 ? c.desat : 100;
		s_ChromeEdgeTile = c.edgeTile;
		s_ChromeCenterTile = c.centerTile;
		if (c.square) {
			chromeToolApplySquarePreset();
		}
		snprintf(s_ChromeModName, sizeof(s_ChromeModName), "%s", c.name);
		ASSERT_TRUE(chromeToolSaveMod()) << s_ChromeStatus;
		EXPECT_TRUE(s_ChromeStatusOk);
		EXPECT_EQ(std::string("Saved & activated: ") + c.slug + (c.desat >= 0 ? " (desaturated for tinting)" : ""),
			s_ChromeStatus);
		const std::string folder = root + "/mods/UI Chrome/" + c.slug;
		const std::string expected = root + "/" + c.slug + ".expected.tga";
		ASSERT_EQ(0, sh(std::string(QV_PYTHON3) + " '" + root + "/reference.py' '" + src + "' '" + expected + "' " +
			std::to_string(c.tl) + " " + std::to_string(c.tr) + " " + std::to_string(c.tt) + " " +
			std::to_string(c.tb) + " " + std::to_string(c.scx) + " " + std::to_string(c.scy) + " " +
			std::to_string(c.square ? 0 : c.axis) + " " + std::to_string(c.square ? 0 : c.pct) + " " +
			std::to_string(c.desat >= 0 ? c.desat : -1) + " " + (c.square ? "1" : "0")));
		const std::string got = programrun::readFile(folder + "/ui_chrome_frame.tga");
		ASSERT_FALSE(got.empty());
		EXPECT_TRUE(got == programrun::readFile(expected)) << "the frame differs from the reference";
		// PIL reads the frame back at the output size.
		EXPECT_EQ(std::to_string(s_ChromeOutW) + " " + std::to_string(s_ChromeOutH) + "\n",
			programrun::output(std::string(QV_PYTHON3) + " -c \"import sys; from PIL import Image; "
				"im=Image.open(sys.argv[1]); print(*im.size)\" '" + folder + "/ui_chrome_frame.tga'"));
		// The manifest: python's json reads it, the name keeps its quote escaped, modes as set.
		const std::string modes = c.edgeTile ? "tile" : "stretch";
		const std::string check = std::string(QV_PYTHON3) + " -c \"import json,sys; m=json.load(open(sys.argv[1])); "
			"n=m['components']['nineslice'][0]; a=m['chrome_authoring']; "
			"assert m['id']=='user.'+sys.argv[2]+'.ui-chrome', m['id']; assert m['name']==sys.argv[3], m['name']; "
			"assert list(m)==['id','name','version','description','author','tags','enabled','chrome_authoring','components']; "
			"assert m['tags']==['chrome','ui','user'] and m['enabled'] is True; "
			"assert m['components']['textures']==[{'id':'mod:'+sys.argv[2]+'_ui_chrome_frame','file':'ui_chrome_frame.tga'}]; "
			"assert n['texture']==n['id']=='mod:'+sys.argv[2]+'_ui_chrome_frame'; "
			"assert [n[k+'_mode'] for k in ('top','bottom','left','right','center')]==[sys.argv[4]]*4+[sys.argv[5]]; "
			"assert (a['output_w'],a['output_h'])==(int(sys.argv[6]),int(sys.argv[7])); "
			"assert n['src_inset']['left']==int(sys.argv[8]) and a['border_scale']==1.0\" '" + folder + "/mod.json' '" +
			c.slug + "' '" + c.name + "' " + modes + " " + (c.centerTile ? "tile" : "stretch") + " " + std::to_string(s_ChromeOutW) + " " +
			std::to_string(s_ChromeOutH) + " " + std::to_string(s_ChromeInsetL);
		EXPECT_EQ(0, sh(check)) << programrun::readFile(folder + "/mod.json");
		// The chrome reader takes it; the style is active and saved; the mod is enabled.
		const std::string json = programrun::readFile(folder + "/mod.json");
		QvguiChromeManifest m;
		ASSERT_EQ(1, qvguiChromeParseManifest(json.data(), json.size(), &m));
		EXPECT_EQ(std::string("mod:") + c.slug + "_ui_chrome_frame", m.texId);
		EXPECT_EQ(c.edgeTile ? 1 : 0, m.nineslice.top_tile);
		EXPECT_EQ(c.centerTile ? 1 : 0, m.nineslice.center_tile);
		EXPECT_EQ(std::string(m.texId), qvguiThemeGetUiChromeStyleId());
		EXPECT_EQ(1, qvguiThemeGetUiChromeEnabled());
		const modinfo *mod = modmgrFindMod((std::string("user.") + c.slug + ".ui-chrome").c_str());
		ASSERT_NE(nullptr, mod) << "the rescan found the mod";
		bool enabled = false;
		for (s32 i = 0; i < modmgrGetCount(); i++) {
			if (std::string(modmgrGetModId(i)) == std::string("user.") + c.slug + ".ui-chrome") {
				enabled = modmgrGetModEnabled(i) != 0;
			}
		}
		EXPECT_TRUE(enabled);
	}
	// The activation saved the settings: configparser reads the last style back, enabled.
	EXPECT_EQ("1 mod:trimmed_ui_chrome_frame\n",
		programrun::output(std::string(QV_PYTHON3) + " -c \"import configparser,sys; c=configparser.ConfigParser(strict=False, "
			"interpolation=None); c.read(sys.argv[1]); print(c['Video']['UiChromeEnabled'], c['Video']['UiChromeStyleId'])\" '" +
			root + "/save/qv.ini'"));
	// A second save overwrites the folder's files.
	EXPECT_TRUE(chromeToolSaveMod());
}

} // namespace
