// The full-screen view filters' display-list words: both render-state setups, the one-effect rule, the blur's
// strength and once-per-view rule, the static, both interlaces' rows, the zoom blur's rectangle and the
// opening effects. Framebuffer support and the native size come from the wrappers below.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <tuple>
#include <vector>

#include "alloc_count.h"
#include "game/bview.h"
#include "game/menu.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "log_fixture.h"
#include "qvsched.h"

extern "C" {
extern f32 g_20SecIntervalFrac;

s32 g_FbSupported = 1;
s32 __wrap_videoFramebuffersSupported(void)
{
	return g_FbSupported;
}
s32 __wrap_videoGetNativeWidth(void)
{
	return 640;
}
s32 __wrap_videoGetNativeHeight(void)
{
	return 440;
}
s32 g_RoomBrightness = 100;
s32 __wrap_roomGetFinalBrightness(s32)
{
	return g_RoomBrightness;
}
std::vector<s32> g_Overexposure;
void __wrap_skySetOverexposure(s32 r, s32 g, s32 b)
{
	g_Overexposure = {r, g, b};
}
s32 g_PlayerCount = 1;
s32 __wrap_playerGetCount(void)
{
	return g_PlayerCount;
}
u8 g_TestScreenSplit;
u8 __wrap_optionsGetScreenSplit(void)
{
	return g_TestScreenSplit;
}
/* Each text with the pen it started at; the pen moves on 4 per character. */
std::vector<std::tuple<std::string, s32, s32>> g_Texts;
Gfx *__wrap_textRenderProjected(Gfx *gdl, s32 *x, s32 *y, const char *text, struct fontchar *, struct font *, u32,
		s32, s32, s32, s32)
{
	if (!alloccount::g_Counting) {
		g_Texts.emplace_back(text, *x, *y);
	}
	*x += 4 * (s32)strlen(text);
	return gdl;
}
}

namespace {

using Words = std::vector<std::pair<u32, u32>>;

/* The sixteen words of the RGBA16 setup with the given environment colour word. */
Words rgba16Setup(u32 env)
{
	return {{0xE7000000, 0}, {0xF5100000, 0x05000000}, {0xBA001402, 0}, {0xBB000001, 0xFFFFFFFF},
			{0xBA001001, 0}, {0xBA001102, 0}, {0xBA000E02, 0}, {0xF5114000, 0}, {0xF2000000, 0x00800020},
			{0xBA000C02, 0}, {0xFB000000, env}, {0xFC12FE25, 0xFFFFFBFD}, {0xBA001301, 0}, {0xBA000602, 0xC0},
			{0xBA000402, 0x20}, {0xB900031D, 0x00504340}};
}

Words cat(Words a, const Words &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

struct Bview : ::testing::Test {
	Gfx buf[4096];
	Gfx *start = buf;

	void SetUp() override
	{
		memset(buf, 0, sizeof(buf));
		g_FbSupported = 1;
		g_BlurFb = 7;
		g_BlurFbDirty = 0;
		g_BlurFbCapTimer = 5;
		view(0, 0, 320, 220);
		bviewSetMotionBlur(0);
	}

	static void view(s16 l, s16 t, s16 w, s16 h)
	{
		viSetViewPosition(l, t);
		viSetViewSize(w, h);
	}

	Words words(const Gfx *end) const
	{
		Words out;
		for (const Gfx *g = start; g < end; g++) {
			out.emplace_back(g->words.w0, g->words.w1);
		}
		return out;
	}
};

TEST_F(Bview, SetupsAreTheSixteenCommandsWithCallersColourAndAlpha)
{
	Gfx *end = bviewPrepareStaticRgba16(buf, 0x12345678, 0x1C3);
	EXPECT_EQ(words(end), rgba16Setup(0x123456C3));

	Words i8 = rgba16Setup(0xFFFFFF80);
	i8[1].first = 0xF5080000;
	i8[7].first = 0xF5894000;
	end = bviewPrepareStaticI8(buf, 0xFFFFFFFF, 0x80);
	EXPECT_EQ(words(end), i8);
}

using Effect = Gfx *(*)(Gfx *);
Gfx *rocket(Gfx *g)
{
	return bviewDrawSlayerRocketInterlace(g, 0xFFFFFFFF, 0xFF);
}
Gfx *film(Gfx *g)
{
	return bviewDrawFilmInterlace(g, 0xFFFFFFFF, 0xFF);
}
Gfx *zoom(Gfx *g)
{
	return bviewDrawZoomBlur(g, 0xFFFFFFFF, 0x80, 1.1f, 1.1f);
}
Gfx *fader(Gfx *g)
{
	return bviewDrawIntroFaderBlur(g, 0);
}
Gfx *text(Gfx *g)
{
	return bviewDrawIntroText(g);
}

TEST_F(Bview, OnlyTheFirstGuardedEffectOfAViewDraws)
{
	const Effect effects[] = {rocket, film, zoom, fader, text};
	for (Effect first : effects) {
		for (Effect second : effects) {
			bviewSetMotionBlur(0);
			Gfx *end = first(buf);
			ASSERT_GT(end, buf);
			EXPECT_EQ(second(end), end);
			// Blur and static are not guarded.
			EXPECT_GT(bviewDrawStatic(end, 0x4FFFFFFF, 255), end);
			EXPECT_GT(bviewDrawMotionBlur(end, 0xFFFFFFFF, 10), end);
		}
	}
	// A new view opens the guard again.
	bviewSetMotionBlur(0);
	EXPECT_GT(text(buf), buf);
}

TEST_F(Bview, OpeningEffectsEmitOnlyTheirSetup)
{
	Gfx *end = bviewDrawIntroText(buf);
	EXPECT_EQ(words(end), cat({{0xE7000000, 0}}, rgba16Setup(0x8F8F8FFF)));

	bviewSetMotionBlur(0);
	end = bviewDrawIntroFaderBlur(buf, 3);
	EXPECT_EQ(words(end), cat({{0xE7000000, 0}}, rgba16Setup(0xFFFFFFFF)));
}

TEST_F(Bview, BlurStrengthIsTwoThirdsAndCappedAt230OncePerView)
{
	bviewSetMotionBlur(255);
	EXPECT_EQ(var8007f844, 170);

	view(10, 20, 300, 200);
	Gfx *end = bviewDrawMotionBlur(buf, 0xFFFFFFFF, 255);
	Words want = cat({{0xE7000000, 0}}, rgba16Setup(0xFFFFFFE6));
	want.insert(want.end(), {{0x23000FFF, 7}, {0x42000000, 640u << 16 | 440}, {40u << 16 | 80, 10u << 16 | 20},
									{1240u << 16 | 880, 310u << 16 | 220}});
	EXPECT_EQ(words(end), want);
	EXPECT_EQ(g_BlurFbCapTimer, 0);
	EXPECT_EQ(var8007f844, 0);

	// Twice in one view: drawn once.
	EXPECT_EQ(bviewDrawMotionBlur(end, 0xFFFFFFFF, 255), end);

	// Caller's alpha plus the view's strength, below the cap.
	bviewSetMotionBlur(30);
	end = bviewDrawMotionBlur(buf, 0xFFFFFFFF, 40);
	EXPECT_EQ(buf[11].words.w1, 0xFFFFFF00u | 60);

	// Cleared: only the caller's alpha counts.
	bviewSetMotionBlur(90);
	bviewClearMotionBlur();
	bviewDrawMotionBlur(buf, 0xFFFFFFFF, 40);
	EXPECT_EQ(buf[11].words.w1, 0xFFFFFF00u | 40);
}

TEST_F(Bview, BlursWithoutFramebuffersOrCaptureEmitNothing)
{
	struct Case {
		s32 supported, dirty, captimer;
	} cases[] = {{0, 0, 5}, {1, 1, 0}};
	for (const Case &c : cases) {
		g_FbSupported = c.supported;
		g_BlurFbDirty = c.dirty;
		g_BlurFbCapTimer = 5;
		bviewSetMotionBlur(255);
		EXPECT_EQ(bviewDrawMotionBlur(buf, 0xFFFFFFFF, 10), buf) << c.supported;
		// Spent for the view all the same.
		EXPECT_EQ(var8007f848, 1);
		EXPECT_EQ(var8007f844, 0);
		EXPECT_EQ(bviewDrawZoomBlur(buf, 0xFFFFFFFF, 10, 1.05f, 1.05f), buf);
		EXPECT_EQ(g_BlurFbCapTimer, c.captimer);
		// The zoom blur took the guard: no other guarded effect draws in this view.
		EXPECT_EQ(rocket(buf), buf);
	}
}

TEST_F(Bview, StaticCoversTheViewWithOneWideFill)
{
	view(16, 10, 288, 200);
	Gfx *end = bviewDrawStatic(buf, 0x4FFFFFFF, 90);
	Words want = rgba16Setup(0x4FFFFF5A);
	want[1].first = 0xF5080000;
	want[7].first = 0xF5894000;
	want = cat({{0xE7000000, 0}}, want);
	want.insert(want.end(), {{0xFC72FEE5, 0xFFFFFBFD}, {0x38000000 | (304 * 4), 210 * 4}, {16 * 4, 10 * 4}});
	EXPECT_EQ(words(end), want);
}

TEST_F(Bview, ZoomBlurStretchesTheViewAboutItsCentre)
{
	Gfx *end = bviewDrawZoomBlur(buf, 0xFFFFFFFF, 0x60, 1.05f, 1.05f);
	Words want = cat({{0xE7000000, 0}}, rgba16Setup(0xFFFFFF60));
	// (160 ± 168, 110 ± 115.5), truncated: (-8, -5)–(328, 225).
	want.insert(want.end(), {{0x23000FFF, 7}, {0x42000000, 640u << 16 | 440}, {(u32)(-32) << 16 | 0xFFEC, 0},
									{1312u << 16 | 900, 320u << 16 | 220}});
	EXPECT_EQ(words(end), want);
	EXPECT_EQ(g_BlurFbCapTimer, 0);
}

/* Row colours and filled rows read back from an interlace's list. */
struct Rows {
	std::vector<u32> colourOfRow; /* indexed by the loop's row, the colour current when it was filled */
	std::vector<s32> filledRow;
	s32 colourCommands = 0;
};

Rows readRows(const Gfx *from, const Gfx *end)
{
	Rows r;
	u32 colour = 0;
	for (const Gfx *g = from; g < end; g++) {
		const u32 op = g->words.w0 >> 24;
		if (op == 0xFA) {
			colour = g->words.w1;
			r.colourCommands++;
		} else if (op == 0xF6) {
			const s32 y1 = (s32)((g->words.w1 >> 2) & 0x3FF);
			const s32 y2 = (s32)((g->words.w0 >> 2) & 0x3FF);
			EXPECT_EQ(y2, y1 + 1);
			r.colourOfRow.push_back(colour);
			r.filledRow.push_back(y1);
		}
	}
	return r;
}

TEST_F(Bview, RocketInterlaceBandsOfEightAfterTheOffset)
{
	// k = 10 at T = 0: rows 0..17 keep the first colour, then bands of eight alternate.
	g_20SecIntervalFrac = 10.5f / 600.0f;
	view(0, 0, 320, 60);
	Gfx *end = rocket(buf);

	const Words head = cat(cat({{0xE7000000, 0}}, rgba16Setup(0xFFFFFFFF)), {{0xFCFFFFFF, 0xFFFDF6FB}, {0x3AFFFFFF, 0x200}});
	const Words got = words(end);
	ASSERT_GT(got.size(), head.size());
	EXPECT_EQ(Words(got.begin(), got.begin() + (long)head.size()), head);
	EXPECT_EQ(got.back(), std::make_pair(0x3AFFFDFFu, 0u));

	const Rows r = readRows(buf + head.size(), end - 1);
	ASSERT_EQ(r.colourOfRow.size(), 60u);
	for (s32 y = 0; y < 60; y++) {
		const u32 want = y < 18 ? 0xFFFF00FF : ((y - 18) / 8) % 2 == 0 ? 0xFFFFBFFF : 0xFFFF00FF;
		EXPECT_EQ(r.colourOfRow[y], want) << y;
		EXPECT_EQ(r.filledRow[y], y);
	}
	// Rows 0, 2 (d = -8), 10 (d = 0), 18, 26, 34, 42, 50, 58.
	EXPECT_EQ(r.colourCommands, 9);
	const u32 fill0 = buf[head.size() + 1].words.w0;
	EXPECT_EQ(fill0, 0xF6000000u | 320u << 14 | 1u << 2);
}

TEST_F(Bview, FilmInterlaceFillsEveryRowAndDrawsOnlyItsOwnGenerator)
{
	g_20SecIntervalFrac = 0.0f; // k = 0
	view(0, 10, 320, 200);
	const u64 gameSeed = g_RngSeed;
	u64 replay = g_BviewRenderSeed;
	Gfx *end = film(buf);
	EXPECT_EQ(g_RngSeed, gameSeed);

	const Rows r = readRows(buf, end);
	ASSERT_EQ(r.filledRow.size(), 200u);
	s32 jumps = 0;
	for (s32 i = 0; i < 200; i++) {
		const s32 y = 10 + i;
		s32 row = y;
		if (rngRotateSeed(&replay) % 20 == 1) {
			row = y + (s32)(rngRotateSeed(&replay) % 200);
			jumps += row != y;
		}
		EXPECT_EQ(r.filledRow[i], row) << y;
		const u32 want = (y % 12) > 5 ? 0x00AFFFFF : 0x7FFFFFFF;
		EXPECT_EQ(r.colourOfRow[i], want) << y;
	}
	EXPECT_EQ(replay, g_BviewRenderSeed);
	// About one row in twenty.
	EXPECT_GE(jumps, 2);
	EXPECT_LE(jumps, 25);
	// The first row plus every sixth row from 12.
	EXPECT_EQ(r.colourCommands, 1 + 33);
}

TEST_F(Bview, InterlaceOverTheFillRangeDrawsNothingAndWarnsOnce)
{
	LogMark mark;
	view(0, 0, 1100, 200);
	EXPECT_EQ(rocket(buf), buf);
	bviewSetMotionBlur(0);
	EXPECT_EQ(rocket(buf), buf);
	EXPECT_EQ(mark.matching("bviewDrawSlayerRocketInterlace").size(), 1u);

	// Inside the range it draws again.
	bviewSetMotionBlur(0);
	view(0, 0, 320, 220);
	EXPECT_GT(rocket(buf), buf);
}

// [SECTION] night vision and IR

/* The current player of the lens tests: his prop in room 3, his menu closed. */
struct Lens : Bview {
	player pl{};
	prop pr{};
	playerstats stats{};

	void SetUp() override
	{
		Bview::SetUp();
		pr.rooms[0] = 3;
		pl.prop = &pr;
		g_Vars.currentplayer = &pl;
		g_Vars.currentplayerstats = &stats;
		g_Vars.currentplayernum = 0;
		stats.mpindex = 0;
		g_Menus[0].curdialog = nullptr;
		g_PlayerCount = 1;
		g_RoomBrightness = 100;
		g_Overexposure.clear();
		g_IrBinocularRadius = 90;
		var8007f850 = 3;
	}

	void TearDown() override
	{
		// The view setters reach the current player's camera.
		g_Vars.currentplayer = nullptr;
		g_Vars.currentplayerstats = nullptr;
	}

	/* Whether the list holds a blur capture drawn with this environment colour. */
	bool hasBlur(const Gfx *end, u32 env) const
	{
		for (const Gfx *g = buf; g + 1 < end; g++) {
			if (g->words.w0 == 0xFB000000 && g->words.w1 == env) {
				for (const Gfx *h = g; h < end; h++) {
					if (h->words.w0 == 0x23000FFF) {
						return true;
					}
				}
			}
		}
		return false;
	}
};

/* Colour current at each fill and the fills' x spans, row by row. */
struct Fill {
	u32 colour;
	s32 x1, y, x2, y2;
};

std::vector<Fill> fills(const Gfx *from, const Gfx *end)
{
	std::vector<Fill> out;
	u32 colour = 0;
	for (const Gfx *g = from; g < end; g++) {
		const u32 op = g->words.w0 >> 24;
		if (op == 0xFA) {
			colour = g->words.w1;
		} else if (op == 0xF6) {
			out.push_back({colour, (s32)((g->words.w1 >> 14) & 0x3FF), (s32)((g->words.w1 >> 2) & 0x3FF),
					(s32)((g->words.w0 >> 14) & 0x3FF), (s32)((g->words.w0 >> 2) & 0x3FF)});
		}
	}
	return out;
}

TEST_F(Lens, NightVisionAlternatesDimAndFlickeringRowsAndSwapsThemEachDraw)
{
	view(0, 0, 320, 40);
	for (s32 draw = 0; draw < 2; draw++) {
		bviewSetMotionBlur(0);
		u64 replay = g_BviewRenderSeed;
		const u8 parity = (u8)(var8007f878 + 1);
		Gfx *end = bviewDrawNvLens(buf);
		EXPECT_EQ(var8007f878, parity);
		const std::vector<Fill> rows = fills(buf, end);
		ASSERT_EQ(rows.size(), 40u);
		for (s32 y = 0; y < 40; y++) {
			const u32 green = ((y ^ parity) & 1) == 0 ? 0x94 : 255 - rngRotateSeed(&replay) % 12;
			EXPECT_EQ(rows[y].colour, green << 16 | 0xFF) << draw << " " << y;
			EXPECT_EQ(rows[y].x1, 0);
			EXPECT_EQ(rows[y].x2, 320);
			EXPECT_EQ(rows[y].y, y);
		}
		EXPECT_EQ(replay, g_BviewRenderSeed);
	}
	EXPECT_EQ(var8009caef, 190);
	EXPECT_EQ(var8009caf0, 222);
	EXPECT_EQ(var8009caec, 188);
	EXPECT_EQ(var8009caed, 80);
	EXPECT_EQ(var8009caee, 192);
	// Night vision has no mask.
	EXPECT_EQ(bviewDrawNvBinoculars(buf), buf);
}

TEST_F(Lens, NightVisionOverexposesBrightRoomsAndBlursOnlyWithoutAMenu)
{
	struct Case {
		s32 brightness;
		s32 mpindex;
		bool menuopen;
		bool overexposed, blurred;
	} cases[] = {
		{200, 0, false, true, true},
		{128, 0, false, false, true},
		{100, 0, true, false, false},
		{100, 9, false, false, false},
		{100, -1, false, false, false},
	};
	menudialog dialog{};
	for (const Case &c : cases) {
		g_RoomBrightness = c.brightness;
		g_Overexposure.clear();
		stats.mpindex = c.mpindex;
		g_Menus[0].curdialog = c.menuopen ? &dialog : nullptr;
		bviewSetMotionBlur(0);
		Gfx *end = bviewDrawNvLens(buf);
		const std::vector<s32> over = c.overexposed ? std::vector<s32>{c.brightness, c.brightness, c.brightness}
													: std::vector<s32>{};
		EXPECT_EQ(g_Overexposure, over) << c.brightness;
		EXPECT_EQ(hasBlur(end, 0x00FF0060), c.blurred) << c.mpindex << c.menuopen;
	}
	g_Menus[0].curdialog = nullptr;
}

TEST_F(Lens, IrSweepStepsAndFadesByTheViewHeight)
{
	struct Case {
		s16 height;
		std::vector<u8> sweep; /* rows 0.. after the first draw */
		s32 bandrow;           /* a row in the band, faded once */
		u8 faded;
	} cases[] = {
		{240, {255, 254, 253, 252, 255}, 100, 253},
		{120, {254, 253, 254}, 5, 254},
	};
	for (const Case &c : cases) {
		view(0, 0, 320, c.height);
		pl.fslastradius = 0;
		bviewSetMotionBlur(0);
		bviewDrawIrLens(buf);
		EXPECT_EQ(pl.fslastradius, 90);
		for (size_t i = 0; i < c.sweep.size(); i++) {
			EXPECT_EQ(g_IrScanlines[0][i], c.sweep[i]) << c.height << " row " << i;
		}
		EXPECT_EQ(g_IrScanlines[0][c.bandrow], c.faded) << c.height;
	}

	// Entries at or below the fade step keep their value; the sweep goes back to the band top at its bottom.
	view(0, 0, 320, 240);
	g_IrScanlines[0][50] = 2;
	g_IrScanlines[0][51] = 3;
	pl.fsscanline = 209;
	bviewSetMotionBlur(0);
	bviewDrawIrLens(buf);
	EXPECT_EQ(g_IrScanlines[0][50], 2);
	EXPECT_EQ(g_IrScanlines[0][51], 1);
	EXPECT_EQ(pl.fsscanline, 33);
	EXPECT_EQ(g_IrScanlines[0][209], 253);
	EXPECT_EQ(g_IrScanlines[0][30], 252);
	EXPECT_EQ(g_IrScanlines[0][32], 250);
}

TEST_F(Lens, IrRowsTakeTheTableWithTheSpotRightOfCentre)
{
	view(0, 0, 320, 220);
	pl.fslastradius = 0;
	u64 replay = g_BviewRenderSeed;
	bviewSetMotionBlur(0);
	Gfx *end = bviewDrawIrLens(buf);
	EXPECT_EQ(var8009caec, 255);
	EXPECT_EQ(var8009caef, 222);
	EXPECT_EQ(var8009caf0, 222);

	// Band 20..200, bottom row included for player 0; a fresh table reads 255.
	const std::vector<Fill> f = fills(buf, end);
	size_t i = 0;
	for (s32 y = 20; y <= 200; y++) {
		const s32 v = (y & 1) ? 255 : 170;
		const u32 colour = (u32)std::min(v + (s32)(rngRotateSeed(&replay) & 7), 255) << 24 | 0xFF;
		ASSERT_LT(i, f.size());
		EXPECT_EQ(f[i].colour, colour) << y;
		EXPECT_EQ(f[i].y, y);
		const s32 d = 110 - y;
		if (d * d < 900) {
			ASSERT_LT(i + 2, f.size());
			if (y == 110) {
				// chord 190; one pixel of the half-disc's edge at the centre row for player 0.
				EXPECT_EQ(f[i].x1, 0);
				EXPECT_EQ(f[i].x2, 160);
				EXPECT_EQ(f[i + 1].x1, 189);
				EXPECT_EQ(f[i + 1].x2, 319);
				EXPECT_EQ(f[i + 2].colour, 0xEE0000FFu);
				EXPECT_EQ(f[i + 2].x1, 160);
				EXPECT_EQ(f[i + 2].x2, 190);
			}
			i += 3;
		} else {
			EXPECT_EQ(f[i].x1, 0);
			EXPECT_EQ(f[i].x2, 320);
			i += 1;
		}
	}
	EXPECT_EQ(i, f.size());
	EXPECT_EQ(replay, g_BviewRenderSeed);
	EXPECT_TRUE(hasBlur(end, 0xFF000040));
}

TEST_F(Lens, IrMaskLeavesTwoOpeningsOnTheCentreRow)
{
	view(0, 0, 320, 220);
	// Not guarded: drawn after a guarded effect too.
	bviewDrawNvLens(buf);
	Gfx *end = bviewDrawIrBinoculars(buf);
	const Words head = {{0xE7000000, 0}, {0xBA001402, 0}, {0xB900031D, 0x00504240}, {0xFCFFFFFF, 0xFFFDF6FB},
			{0xFA000000, 0x000000FF}};
	const Words got = words(end);
	ASSERT_GT(got.size(), head.size());
	EXPECT_EQ(Words(got.begin(), got.begin() + 5), head);

	std::vector<std::vector<std::pair<s32, s32>>> rows(221);
	for (const Fill &f : fills(buf, end)) {
		ASSERT_LT(f.y, 221);
		EXPECT_EQ(f.colour, 0x000000FFu);
		rows[f.y].emplace_back(f.x1, f.x2);
	}
	using Spans = std::vector<std::pair<s32, s32>>;
	// Centres 106 and 213, radius 90: beyond 90 rows from row 110 the row is shut; near the centre the
	// openings overlap.
	EXPECT_EQ(rows[20], (Spans{{0, 320}}));
	EXPECT_EQ(rows[30], (Spans{{0, 65}, {147, 172}, {254, 320}}));
	EXPECT_EQ(rows[110], (Spans{{0, 17}, {302, 320}}));
	EXPECT_EQ(rows[220], (Spans{{0, 320}}));
}

TEST_F(Lens, IrCentreRowSpansFollowThePlayerAndTheSplit)
{
	struct Case {
		s32 count, playernum;
		s32 xs, xe;  /* the lens's second span on the centre row */
		s32 maskleft; /* the mask's first span's end on the centre row */
	} cases[] = {
		{1, 0, 189, 319, 17},
		{2, 1, 190, 640, 17},
		{3, 1, 189, 639, 17},
		{3, 2, 190, 320, 16},
		{3, 0, 190, 320, 16},
	};
	view(0, 0, 320, 220);
	for (const Case &c : cases) {
		g_PlayerCount = c.count;
		g_Vars.currentplayernum = c.playernum;
		pl.fslastradius = 0;
		bviewSetMotionBlur(0);
		Gfx *end = bviewDrawIrLens(buf);
		std::vector<Fill> centre;
		for (const Fill &f : fills(buf, end)) {
			if (f.y == 110) {
				centre.push_back(f);
			}
		}
		ASSERT_EQ(centre.size(), 3u) << c.count << c.playernum;
		EXPECT_EQ(centre[1].x1, c.xs) << c.count << c.playernum;
		EXPECT_EQ(centre[1].x2, c.xe) << c.count << c.playernum;

		end = bviewDrawIrBinoculars(buf);
		for (const Fill &f : fills(buf, end)) {
			if (f.y == 110) {
				EXPECT_EQ(f.x2, c.maskleft) << c.count << c.playernum;
				break;
			}
		}
	}
}

TEST_F(Lens, IrLensAfterAnotherGuardedEffectOrPastItsTableDrawsNothing)
{
	bviewDrawNvLens(buf);
	EXPECT_EQ(bviewDrawIrLens(buf), buf);

	LogMark mark;
	view(0, 0, 320, 600);
	bviewSetMotionBlur(0);
	EXPECT_EQ(bviewDrawIrLens(buf), buf);
	bviewSetMotionBlur(0);
	EXPECT_EQ(bviewDrawIrLens(buf), buf);
	EXPECT_EQ(mark.matching("bviewDrawIrLens").size(), 1u);
}

// [SECTION] horizon scanner

struct Scanner : Lens {
	void SetUp() override
	{
		Lens::SetUp();
		g_Texts.clear();
		g_TestScreenSplit = 0;
		g_20SecIntervalFrac = 0.0f;
		viSetFovY(60.0f);
		look(270.5f);
	}

	/* A look direction at this heading in degrees (half a degree up: the game's arctangent truncates). */
	void look(f32 degrees)
	{
		const f32 r = degrees * (f32)M_PI / 180.0f;
		pl.cam_look.x = -sinf(r);
		pl.cam_look.y = 0.0f;
		pl.cam_look.z = cosf(r);
	}

	std::string text(size_t i) const
	{
		return std::get<0>(g_Texts.at(i));
	}
};

TEST_F(Scanner, CompassNamesTheDirectionOfTheLook)
{
	struct Case {
		f32 heading;
		const char *compass;
	} cases[] = {
		{270.5f, " >> w:270"}, {350.5f, " >> n:350"}, {22.5f, " >> n:022"}, {23.5f, " >> ne:023"}, {180.5f, " >> s:180"},
	};
	for (const Case &c : cases) {
		g_Texts.clear();
		look(c.heading);
		bviewSetMotionBlur(0);
		bviewDrawHorizonScanner(buf);
		ASSERT_EQ(g_Texts.size(), 5u);
		EXPECT_EQ(text(4), c.compass) << c.heading;
	}
	// x = 1, z = 0 exactly.
	g_Texts.clear();
	pl.cam_look = {{1.0f, 0.0f, 0.0f}};
	bviewSetMotionBlur(0);
	bviewDrawHorizonScanner(buf);
	EXPECT_EQ(text(4), " >> w:270");
}

TEST_F(Scanner, LetterboxReadOutsAndRowsOfAFullView)
{
	view(0, 0, 320, 200);
	u64 replay = g_BviewRenderSeed;
	Gfx *end = bviewDrawHorizonScanner(buf);

	// Box of 130 rows, 35..165: the letterbox bars above and below it.
	const std::vector<Fill> f = fills(buf, end);
	ASSERT_EQ(f.size(), 2u);
	EXPECT_EQ(std::make_tuple(f[0].x1, f[0].y, f[0].x2), std::make_tuple(0, 0, 320));
	EXPECT_EQ(std::make_tuple(f[1].x1, f[1].y, f[1].x2), std::make_tuple(0, 165, 320));
	EXPECT_EQ(f[0].y2, 35);
	EXPECT_EQ(f[1].y2, 200);

	using Text = std::tuple<std::string, s32, s32>;
	const std::vector<Text> want = {
		{" >>", 25, 28},
		{" QELD WIDE BAND SCANNER\n", 37, 28},
		{" >> 922.00h", 75, 166},
		{" >> 1.00X", 150, 166},
		{" >> w:270", 225, 166},
	};
	EXPECT_EQ(g_Texts, want);

	// After the texts: the capture of the screen, then one tinted, jittered row per row from 26 to 173.
	const Gfx *g = buf;
	while (g < end && g->words.w0 != 0x43000000) {
		g++;
	}
	ASSERT_LT(g, end);
	EXPECT_EQ(g[1].words.w0, 0x41400000u | (((u32)g_PrevFrameFb << 11) & 0x3FF800));
	EXPECT_EQ(g[2].words.w0, 0x23000FFFu);
	g += 3;
	ASSERT_EQ(end - g, (174 - 26) * 4);
	for (s32 y = 26; y < 174; y++, g += 4) {
		const u32 env = g[0].words.w1;
		const f32 rnd = (f32)(rngRotateSeed(&replay) / 4294967296.0);
		if (y == 67 || y == 133) {
			EXPECT_EQ(env, 0xFFFFFFFFu) << y;
		} else if (y < 35 || y >= 165) {
			EXPECT_EQ(env, (y & 1) ? 0x7FFFFFFFu : 0x007F7FFFu) << y;
		} else if (y > 52 && y < 148) {
			EXPECT_EQ(env, (y & 1) ? 0x7FFFFFFFu : 0x00FFFFFFu) << y;
		}
		const s32 sx1 = (s32)(g[2].words.w0 >> 16) / 4 - ((g[2].words.w0 >> 31) ? 16384 : 0);
		const s32 sx2 = (s32)(g[3].words.w0 >> 16) / 4;
		EXPECT_EQ((g[2].words.w0 & 0xFFFF) / 4, (u32)y);
		EXPECT_EQ(g[2].words.w1, (u32)y);
		EXPECT_EQ(g[3].words.w1, 320u << 16 | (u32)(y + 1));
		// Jittered only in the outer eighths of the box.
		const f32 t = fabsf((y - 35 - 65.0f) / 65.0f);
		const f32 range = (y >= 35 && y < 165 && t <= 1.0f) ? std::max((t - 0.75f) * 4.0f, 0.0f) : 0.0f;
		const f32 m = 1.0f + rnd * range;
		EXPECT_EQ(sx1, (s32)((1.0f - m) * 320 / 2)) << y;
		EXPECT_EQ(sx2, (s32)((m + 1.0f) * 320 / 2)) << y;
	}
	EXPECT_EQ(replay, g_BviewRenderSeed);
}

TEST_F(Scanner, BoxHeightSplitAndMissingFramebuffers)
{
	struct Case {
		s16 height;
		s32 box;
	} cases[] = {{100, 70}, {200, 130}, {220, 130}};
	for (const Case &c : cases) {
		view(0, 0, 320, c.height);
		bviewSetMotionBlur(0);
		Gfx *end = bviewDrawHorizonScanner(buf);
		const std::vector<Fill> f = fills(buf, end);
		ASSERT_EQ(f.size(), 2u);
		EXPECT_EQ(f[1].y - f[0].y2, c.box) << c.height;
		EXPECT_EQ(f[0].y2, c.height / 2 - c.box / 2) << c.height;
	}

	// The vertical split of two players: the short title and the read-outs stacked.
	g_Texts.clear();
	g_TestScreenSplit = 1;
	g_PlayerCount = 2;
	g_FbSupported = 0;
	view(0, 0, 160, 220);
	bviewSetMotionBlur(0);
	Gfx *end = bviewDrawHorizonScanner(buf);
	using Text = std::tuple<std::string, s32, s32>;
	const std::vector<Text> want = {
		{" >>", 15, 38},
		{" QELD SCANNER\n", 27, 38},
		{" >> 922.00h", 75, 176},
		{" >> 1.00X", 75, 183},
		{" >> w:270", 75, 190},
	};
	EXPECT_EQ(g_Texts, want);
	// Without framebuffer textures it stops after the setup that follows the texts.
	const Words got = words(end);
	ASSERT_GE(got.size(), 16u);
	EXPECT_EQ(Words(got.end() - 16, got.end()), rgba16Setup(0xFFFFFFFF));

	// A second guarded effect in the view draws nothing.
	EXPECT_EQ(bviewDrawHorizonScanner(buf), buf);
}

// [SECTION] a four-player frame

TEST_F(Scanner, EveryEffectOfAFourPlayerSplitFrameAllocatesNothing)
{
	if (!alloccount::available()) {
		GTEST_SKIP() << "needs the sanitizer's allocation hooks";
	}
	using Draw = Gfx *(*)(Gfx *);
	const Draw guarded[] = {rocket, film, zoom, fader, bviewDrawIntroText, bviewDrawNvLens, bviewDrawIrLens,
			bviewDrawHorizonScanner};
	g_PlayerCount = 4;
	alloccount::start();
	for (Draw effect : guarded) {
		for (s32 n = 0; n < 4; n++) {
			g_Vars.currentplayernum = n;
			view((s16)(n % 2 * 160), (s16)(n / 2 * 110), 160, 110);
			bviewSetMotionBlur(255);
			Gfx *end = effect(buf);
			end = bviewDrawIrBinoculars(end);
			end = bviewDrawStatic(end, 0x4FFFFFFF, 255);
			end = bviewDrawMotionBlur(end, 0xFFFFFFFF, 255);
			ASSERT_LT(end, buf + 4096);
		}
	}
	EXPECT_EQ(alloccount::stop(), 0);
}

} // namespace

