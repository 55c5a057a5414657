// The drone's lens and read-out, read back from their display-list words: the lens's rows and the mask
// rasterised into a pixel array computed here, the opening band, the lids, the laser-door flicker; the read-out's
// texts, lights, stick bars, darts and side scales. Framebuffer support, the texts, the input, the frame pools and
// the overlay projection come from the wrappers below.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "actionmap.h"
#include "alloc_count.h"
#include "game/bview.h"
#include "game/chr.h"
#include "game/eyespy.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "log_fixture.h"
#include "qvsched.h"

extern "C" {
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
s32 g_TestControlMode;
s32 __wrap_optionsGetControlMode(s32)
{
	return g_TestControlMode;
}

/* Texts: "L<id>", none for id 22605. */
char *__wrap_langGet(s32 id)
{
	static std::map<s32, std::string> bank;
	if (id == 22605) {
		return nullptr;
	}
	std::string &t = bank[id];
	t = "L" + std::to_string(id);
	return t.data();
}
void __wrap_textMeasure(s32 *textheight, s32 *textwidth, const char *text, struct fontchar *, struct font *, s32)
{
	*textheight = 7;
	*textwidth = 4 * (s32)strlen(text);
}
struct Text {
	std::string text;
	s32 x, y;
	u32 first, second;
};
std::vector<Text> g_Texts;
Gfx *__wrap_textRender(Gfx *gdl, s32 *x, s32 *y, const char *text, struct fontchar *, struct font *, u32 first,
		u32 second, s32, s32, s32, s32)
{
	if (!alloccount::g_Counting) {
		g_Texts.push_back({text, *x, *y, first, second});
	}
	*x += 4 * (s32)strlen(text);
	return gdl;
}

/* Held and newly pressed actions of player 0; the move stick's two axes. */
std::vector<s32> g_Held, g_Pressed;
f32 g_StickX, g_StickY;
s32 __wrap_actionHeld(s32 player, s32 action)
{
	return player == 0 && std::find(g_Held.begin(), g_Held.end(), action) != g_Held.end();
}
s32 __wrap_actionPressed(s32 player, s32 action)
{
	return player == 0 && std::find(g_Pressed.begin(), g_Pressed.end(), action) != g_Pressed.end();
}
f32 __wrap_actionValue(s32, s32 action)
{
	return action == ACTION_AXIS_MOVE_X ? g_StickX : action == ACTION_AXIS_MOVE_Y ? g_StickY : 0.0f;
}

/* The frame's pools. */
Vtx g_Vertices[4096];
u32 g_Colours[2048];
s32 g_NumVertices, g_NumColours;
Vtx *__wrap_gfxAllocateVertices(u32 count)
{
	if (g_NumVertices + (s32)count > 4096) {
		return nullptr;
	}
	g_NumVertices += (s32)count;
	return &g_Vertices[g_NumVertices - (s32)count];
}
u32 *__wrap_gfxAllocateColours(s32 count)
{
	if (g_NumColours + count > 2048) {
		return nullptr;
	}
	g_NumColours += count;
	return &g_Colours[g_NumColours - count];
}
/* The overlay projection and its restore, as marker words. */
Gfx *__wrap_func0f0d479c(Gfx *gdl)
{
	gdl->words.w0 = 0x01DEAD01;
	gdl->words.w1 = 0;
	return gdl + 1;
}
Gfx *__wrap_func0f0d49c8(Gfx *gdl)
{
	gdl->words.w0 = 0x01DEAD02;
	gdl->words.w1 = 0;
	return gdl + 1;
}
}

namespace {

constexpr s32 kBuf = 8192;

struct Image {
	s32 sx1, sy1, sx2, sy2, tx1, ty1, tx2, ty2;
	u32 env; /* the environment colour current when it was drawn */
};

struct Rect {
	s32 x1, y1, x2, y2;
	u32 env, prim;
};

/* What a list draws: its image rectangles and fill rectangles, with the colours current at each. */
struct Drawn {
	std::vector<Image> images;
	std::vector<Rect> fills;
	s32 setPrim = 0;
};

Drawn readBack(const Gfx *from, const Gfx *end)
{
	Drawn d;
	u32 env = 0, prim = 0;
	for (const Gfx *g = from; g < end; g++) {
		const u32 op = (u32)g->words.w0 >> 24;
		if (op == 0xFB) {
			env = (u32)g->words.w1;
		} else if (op == 0xFA) {
			prim = (u32)g->words.w1;
			d.setPrim++;
		} else if (op == 0xF6) {
			d.fills.push_back({(s32)((g->words.w1 >> 14) & 0x3FF), (s32)((g->words.w1 >> 2) & 0x3FF),
					(s32)((g->words.w0 >> 14) & 0x3FF), (s32)((g->words.w0 >> 2) & 0x3FF), env, prim});
		} else if (op == 0x42 && g + 2 < end) {
			const u32 a0 = (u32)g[1].words.w0, a1 = (u32)g[1].words.w1;
			const u32 b0 = (u32)g[2].words.w0, b1 = (u32)g[2].words.w1;
			d.images.push_back({(s32)(s16)(a0 >> 16) / 4, (s32)(s16)(a0 & 0xFFFF) / 4, (s32)(s16)(b0 >> 16) / 4,
					(s32)(s16)(b0 & 0xFFFF) / 4, (s32)(a1 >> 16), (s32)(a1 & 0xFFFF), (s32)(b1 >> 16),
					(s32)(b1 & 0xFFFF), env});
			g += 2;
		}
	}
	return d;
}

/* The pixels the black mask leaves open, 1 where no mask fill covers them. */
struct Mask {
	s32 w, h;
	std::vector<u8> open;

	Mask(s32 width, s32 height, const std::vector<Rect> &fills, u32 colour) : w(width), h(height)
	{
		open.assign((size_t)(w * h), 1);
		for (const Rect &r : fills) {
			if (r.prim != colour) {
				continue;
			}
			for (s32 y = std::max(r.y1, 0); y < std::min(r.y2, h); y++) {
				for (s32 x = std::max(r.x1, 0); x < std::min(r.x2, w); x++) {
					open[(size_t)(y * w + x)] = 0;
				}
			}
		}
	}

	bool at(s32 x, s32 y) const { return open[(size_t)(y * w + x)] != 0; }

	s32 count() const
	{
		s32 n = 0;
		for (u8 o : open) {
			n += o;
		}
		return n;
	}
};

/* The lens's mask fills: those after the mask's opaque black, in black. */
std::vector<Rect> maskFills(const Drawn &d)
{
	std::vector<Rect> out;
	for (const Rect &r : d.fills) {
		if (r.prim == 0x000000FF) {
			out.push_back(r);
		}
	}
	return out;
}

struct DroneView : ::testing::Test {
	Gfx buf[kBuf];
	player pl{};
	playerstats stats{};
	prop playerprop{};
	prop droneprop{};
	chrdata dronechr{};
	eyespy spy{};

	void SetUp() override
	{
		memset(buf, 0, sizeof(buf));
		g_FbSupported = 1;
		g_PrevFrameFb = 5;
		g_PlayerCount = 1;
		g_TestScreenSplit = 0;
		g_TestControlMode = 0;
		g_Texts.clear();
		g_Held.clear();
		g_Pressed.clear();
		g_StickX = g_StickY = 0;
		g_NumVertices = g_NumColours = 0;
		pl.prop = &playerprop;
		pl.eyespy = &spy;
		droneprop.chr = &dronechr;
		spy.prop = &droneprop;
		g_Vars.currentplayer = &pl;
		g_Vars.currentplayerstats = &stats;
		g_Vars.currentplayernum = 0;
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		view(0, 0, 320, 220);
		bviewSetMotionBlur(0);
	}

	void TearDown() override
	{
		g_Vars.currentplayer = nullptr;
		g_Vars.currentplayerstats = nullptr;
	}

	static void view(s16 l, s16 t, s16 w, s16 h)
	{
		viSetViewPosition(l, t);
		viSetViewSize(w, h);
	}

	Drawn lens(s32 shutter, s8 startup, u8 hit)
	{
		bviewSetMotionBlur(0);
		Gfx *end = bviewDrawFisheye(buf, 0xFFFFFFFF, 255, shutter, startup, hit);
		EXPECT_LT(end, buf + kBuf);
		return readBack(buf, end);
	}
};

/* The lens circle's half-width in pixels on a row at counter c of a view W wide and H high. */
f32 circleHalf(s32 c, s32 w, s32 h)
{
	const f32 half = h * 0.5f;
	const f32 v = half - c;
	return half * half > v * v ? sqrtf(half * half - v * v) * w / 320.0f : 0.01f * w * 0.5f;
}

// [SECTION] lens

TEST_F(DroneView, LensWidthFactorTracesTheCircleAndIsNarrowPastCounter127)
{
	struct Case {
		s32 c;
		f32 h, want;
	} cases[] = {
		{0, 110, 0.01f},                          // the top row: on the circle
		{110, 110, 110 * 0.00625f},               // the centre row: the full radius
		{55, 110, sqrtf(110 * 110 - 55 * 55) * 0.00625f},
		{127, 150, sqrtf(150 * 150 - 23 * 23) * 0.00625f},
		{128, 150, 0.01f},                        // a view taller than 254 rows
		{-1, 110, 0.01f},                         // taken as unsigned
		{230, 110, 0.01f},
	};
	for (const Case &c : cases) {
		EXPECT_FLOAT_EQ(bview0f142d74(c.c, -1.0f, c.h, c.h * c.h), c.want) << c.c;
	}
}

TEST_F(DroneView, OpenLensCopiesEveryRowIntoTheCircleAndMasksOutsideIt)
{
	struct Case {
		s16 l, t, w, h;
	} cases[] = {{0, 0, 320, 220}, {160, 110, 160, 110}, {0, 0, 640, 440}};
	for (const Case &c : cases) {
		view(c.l, c.t, c.w, c.h);
		const Drawn d = lens(0, 50, 0);
		const s32 ih = c.h / 2;

		// One copy per row, squeezed into the circle's span, the texel row the whole view row.
		ASSERT_EQ((s32)d.images.size(), (s32)c.h) << c.w;
		for (s32 i = 0; i < c.h; i++) {
			const Image &im = d.images[(size_t)i];
			const s32 counter = i <= ih ? i : 2 * ih - i;
			const f32 half = counter > 127 ? 0.01f * c.w * 0.5f : circleHalf(counter, c.w, c.h);
			EXPECT_EQ(im.sy1, c.t + i);
			EXPECT_EQ(im.sy2, c.t + i + 1);
			EXPECT_NEAR(im.sx1, c.l + c.w / 2 - half, 1.01) << i;
			EXPECT_NEAR(im.sx2, c.l + c.w / 2 + half, 1.01) << i;
			EXPECT_EQ(std::make_tuple(im.tx1, im.ty1, im.tx2, im.ty2),
					std::make_tuple((s32)c.l, c.t + i, c.l + c.w, c.t + i + 1));
			EXPECT_EQ(im.env, 0xFFFFFFFFu);
		}

		// Scan lines on even rows.
		s32 scanlines = 0;
		for (const Rect &r : d.fills) {
			if (r.env == 0x00000055 && r.prim != 0x000000FF) {
				EXPECT_EQ(r.y1 % 2, 0);
				EXPECT_EQ(std::make_tuple(r.x1, r.x2, r.y2), std::make_tuple((s32)c.l, c.l + c.w, r.y1 + 1));
				scanlines++;
			}
		}
		EXPECT_EQ(scanlines, c.h / 2);

		// The mask: open inside the ellipse (radius H/2 scaled by W/320 across), black outside. The 640-wide
		// view's counter passes 127: its middle rows are narrow.
		const Mask m(c.l + c.w, c.t + c.h, maskFills(d), 0x000000FF);
		for (s32 y = c.t; y < c.t + c.h; y++) {
			for (s32 x = c.l; x < c.l + c.w; x++) {
				const f32 dx = (x + 0.5f - (c.l + c.w / 2.0f)) * 320.0f / c.w;
				const f32 dy = y + 0.5f - (c.t + c.h / 2.0f);
				const f32 rad = sqrtf(dx * dx + dy * dy);
				const bool narrow = fabsf(dy) < c.h / 2.0f - 127;
				if (narrow) {
					continue;
				}
				if (rad > c.h / 2.0f + 2) {
					EXPECT_FALSE(m.at(x, y)) << x << "," << y;
				} else if (rad < c.h / 2.0f - 3) {
					EXPECT_TRUE(m.at(x, y)) << x << "," << y;
				}
			}
		}
	}
}

TEST_F(DroneView, StartUpOpensFromABandAboutTheCentreRow)
{
	// At 0 nothing but the mask draws, and the mask covers every row.
	Drawn d = lens(0, 0, 0);
	EXPECT_TRUE(d.images.empty());
	EXPECT_EQ(Mask(320, 220, maskFills(d), 0x000000FF).count(), 0);

	// At 25 (half open): odd rows less than H/4 from the centre row, at alpha 127, at half the circle's width.
	d = lens(0, 25, 0);
	std::vector<s32> rows;
	for (const Image &im : d.images) {
		rows.push_back(im.sy1);
		EXPECT_EQ(im.env, 0xFFFFFF7Fu);
		const s32 counter = im.sy1 <= 110 ? im.sy1 : 220 - im.sy1;
		EXPECT_NEAR(im.sx2 - 160, circleHalf(counter, 320, 220) * 0.5f, 1.01) << im.sy1;
	}
	std::vector<s32> want;
	for (s32 y = 0; y < 220; y++) {
		if ((y & 1) && std::abs(y - 110) < 55) {
			want.push_back(y);
		}
	}
	EXPECT_EQ(rows, want);

	// The mask's lids leave a band of 55 rows each side of the centre row open, within half the circle's width.
	const Mask m(320, 220, maskFills(d), 0x000000FF);
	for (s32 y = 0; y < 220; y++) {
		s32 open = 0;
		for (s32 x = 0; x < 320; x++) {
			open += m.at(x, y);
		}
		if (y < 110 - 55 || y > 110 + 55) {
			EXPECT_EQ(open, 0) << y;
		} else {
			EXPECT_LE(open, 110 + 2) << y;
		}
	}
	EXPECT_GT(m.at(160, 110), 0);
}

TEST_F(DroneView, LidsMeetAtShutter12AndAreOpenAt0And24)
{
	const Mask open(320, 220, maskFills(lens(0, 50, 0)), 0x000000FF);
	ASSERT_GT(open.count(), 0);

	// 24: the lids' circle is the open lens's.
	const Mask s24(320, 220, maskFills(lens(24, 50, 0)), 0x000000FF);
	EXPECT_EQ(s24.open, open.open);

	// 12: shut but for the centre row's narrowest opening (0.01 of the view: two pixels).
	const Mask shut(320, 220, maskFills(lens(12, 50, 0)), 0x000000FF);
	EXPECT_EQ(shut.count(), 2);
	EXPECT_TRUE(shut.at(159, 110) && shut.at(160, 110));

	// 6 (or 18): half way, lids a quarter of the view from each edge; the open rows lie inside the open lens.
	for (s32 shutter : {6, 18}) {
		const Mask m(320, 220, maskFills(lens(shutter, 50, 0)), 0x000000FF);
		for (s32 y = 0; y < 220; y++) {
			for (s32 x = 0; x < 320; x++) {
				if (y < 55 || y > 165) {
					ASSERT_FALSE(m.at(x, y)) << shutter << " " << x << "," << y;
				}
			}
		}
		EXPECT_TRUE(m.at(160, 110));
		EXPECT_GT(m.count(), 0);
		EXPECT_LT(m.count(), open.count());
	}

	// A shutter time past 24 keeps the lids inside the view (here the lower half of a split screen).
	view(0, 110, 320, 110);
	for (const Rect &r : maskFills(lens(40, 50, 0))) {
		EXPECT_GE(r.y1, 110);
		EXPECT_LE(r.y2, 221);
	}
}

TEST_F(DroneView, LaserDoorHitAddsARedFlickerAndAWidenedPaleCopy)
{
	const Drawn d = lens(0, 50, 4);
	ASSERT_EQ(d.images.size(), 2u * 220);
	for (s32 i = 0; i < 220; i++) {
		const Image &red = d.images[(size_t)(2 * i)];
		const Image &pale = d.images[(size_t)(2 * i + 1)];
		const s32 counter = i <= 110 ? i : 220 - i;
		const f32 half = circleHalf(counter, 320, 220);
		EXPECT_EQ(red.env & 0xFFFFFF00u, 0xFF333300u);
		EXPECT_GE(red.env & 0xFF, 120u);
		EXPECT_LE(red.env & 0xFF, 239u);
		EXPECT_GE(red.sx2 - 160, (s32)(half * 220 / 256) - 1) << i;
		EXPECT_LE(red.sx2 - 160, (s32)(half * 251 / 256) + 1) << i;
		EXPECT_EQ(pale.env, 0xDDAAAA99u);
		EXPECT_NEAR(pale.sx2 - 160, half * 1.03f, 1.01) << i;
	}
}

TEST_F(DroneView, LensWithoutFramebuffersOrAfterAnotherEffectOrPastTheFillRange)
{
	// No framebuffer textures: no row copies, the scan lines and the mask all the same.
	g_FbSupported = 0;
	Drawn d = lens(0, 50, 0);
	EXPECT_TRUE(d.images.empty());
	EXPECT_EQ(d.fills.size() - maskFills(d).size(), 110u);
	const Mask without(320, 220, maskFills(d), 0x000000FF);
	g_FbSupported = 1;
	EXPECT_EQ(without.open, Mask(320, 220, maskFills(lens(0, 50, 0)), 0x000000FF).open);

	// A second guarded effect of the view.
	bviewSetMotionBlur(0);
	Gfx *end = bviewDrawFilmInterlace(buf, 0xFFFFFFFF, 255);
	EXPECT_EQ(bviewDrawFisheye(end, 0xFFFFFFFF, 255, 0, 50, 0), end);

	// A view past the fill range: nothing, one warning.
	LogMark mark;
	view(0, 0, 1100, 200);
	for (s32 i = 0; i < 2; i++) {
		bviewSetMotionBlur(0);
		EXPECT_EQ(bviewDrawFisheye(buf, 0xFFFFFFFF, 255, 0, 50, 0), buf);
	}
	EXPECT_EQ(mark.matching("bviewDrawFisheye").size(), 1u);
}

// [SECTION] read-out

TEST_F(DroneView, ReadOutNeedsADroneCharacter)
{
	Gfx *end = bviewDrawEyespyMetrics(buf);
	EXPECT_GT(end, buf);
	droneprop.chr = nullptr;
	EXPECT_EQ(bviewDrawEyespyMetrics(buf), buf);
	pl.eyespy = nullptr;
	EXPECT_EQ(bviewDrawEyespyMetrics(buf), buf);
}

TEST_F(DroneView, ReadOutTextsTheDronesStateAtTheirPlaces)
{
	dronechr.prevpos = {{{100, 50, 200}}};
	droneprop.pos = {{{103.7f, 50, 204.2f}}}; // 3, 0, 4 in whole units: 5 apart
	spy.height = 123.4f;
	spy.theta = 271.9f;
	spy.verta = -12.5f;

	struct Case {
		u8 mode;
		u8 split;
		s32 players;
		std::vector<Text> want;
	} cases[] = {
		{0, 0, 1,
				{{"L22601  3.00", 25, 14, 0x00FF00A0, 0x000F00FF}, {"L22602 1.23", 25, 23, 0x00FF00A0, 0x000F00FF},
						{"L22603 271", 25, 32, 0x00FF00A0, 0x000F00FF}, {"L22604 -12", 25, 41, 0x00FF00A0, 0x000F00FF},
						{"", 30, 178, 0x005000FF, 0x000F00FF}, {"L22606", 30, 185, 0x005000FF, 0x000F00FF},
						{"   L22607", 241, 27, 0x005000FF, 0x000F00FF}, {"L22608", 248, 34, 0x005000FF, 0x000F00FF},
						{"L22609", 252, 207, 0x005000FF, 0x000F00FF}}},
		{2, 0, 1,
				{{"L22601  3.00", 25, 14, 0xFF3300FF, 0x0F0000FF}, {"L22602 1.23", 25, 23, 0xFF3300FF, 0x0F0000FF},
						{"L22603 271", 25, 32, 0xFF3300FF, 0x0F0000FF}, {"L22604 -12", 25, 41, 0xFF3300FF, 0x0F0000FF},
						{"", 30, 178, 0xFF3300FF, 0x0F0000FF}, {"L22745", 30, 185, 0xFF3300FF, 0x0F0000FF},
						{"   L22997", 235, 27, 0xFF3300FF, 0x0F0000FF}, {"L22744", 248, 34, 0xFF3300FF, 0x0F0000FF},
						{"L22609", 252, 207, 0xFF3300FF, 0x0F0000FF}}},
		// Split vertically between two: the bottom and right lines move in.
		{1, 1, 2,
				{{"L22601  3.00", 25, 14, 0x2244FFFF, 0x00000FFF}, {"L22602 1.23", 25, 23, 0x2244FFFF, 0x00000FFF},
						{"L22603 271", 25, 32, 0x2244FFFF, 0x00000FFF}, {"L22604 -12", 25, 41, 0x2244FFFF, 0x00000FFF},
						{"", 27, 196, 0x2244FFFF, 0x00000FFF}, {"L22736", 27, 205, 0x2244FFFF, 0x00000FFF},
						{"   L22996", 241, 14, 0x2244FFFF, 0x00000FFF}, {"L22735", 251, 23, 0x2244FFFF, 0x00000FFF},
						{"L22734", 217, 205, 0x2244FFFF, 0x00000FFF}}},
	};
	for (const Case &c : cases) {
		spy.mode = c.mode;
		g_TestScreenSplit = c.split;
		g_PlayerCount = c.players;
		g_Texts.clear();
		bviewDrawEyespyMetrics(buf);
		ASSERT_EQ(g_Texts.size(), c.want.size()) << (int)c.mode;
		for (size_t i = 0; i < c.want.size(); i++) {
			EXPECT_EQ(std::make_tuple(g_Texts[i].text, g_Texts[i].x, g_Texts[i].y, g_Texts[i].first,
							  g_Texts[i].second),
					std::make_tuple(c.want[i].text, c.want[i].x, c.want[i].y, c.want[i].first, c.want[i].second))
					<< "mode " << (int)c.mode << " line " << i + 1;
		}
	}
}

/* The fills after the read-out's flat-colour state, in order. */
std::vector<Rect> flatFills(const Gfx *from, const Gfx *end)
{
	for (const Gfx *g = from; g < end; g++) {
		if ((u32)g->words.w0 == 0xBA000903) {
			return readBack(g, end).fills;
		}
	}
	return {};
}

TEST_F(DroneView, ButtonLightsFollowHeldAndNewButtonsByControlMode)
{
	g_Held = {ACTION_DPAD_UP, ACTION_FIRE_SECONDARY};
	g_Pressed = {ACTION_FIRE_SECONDARY, ACTION_CBUTTON_RIGHT};
	struct Case {
		u8 mode;
		s32 controlmode;
		std::vector<u32> want; /* up, down, left, right, fire 2, fire */
	} cases[] = {
		{0, 0, {0x002800FF, 0x001400FF, 0x001400FF, 0x002800FF, 0x003C00FF, 0x001400FF}},
		// Mode 8 reads only the C buttons: the pad's up is not lit.
		{0, 8, {0x001400FF, 0x001400FF, 0x001400FF, 0x002800FF, 0x003C00FF, 0x001400FF}},
		{1, 0, {0x1020BEFF, 0x10207FFF, 0x10207FFF, 0x1020BEFF, 0x1020FDFF, 0x10207FFF}},
		{2, 0, {0x280A00FF, 0x140500FF, 0x140500FF, 0x280A00FF, 0x3C0F00FF, 0x140500FF}},
	};
	for (const Case &c : cases) {
		spy.mode = c.mode;
		g_TestControlMode = c.controlmode;
		const std::vector<Rect> fills = flatFills(buf, bviewDrawEyespyMetrics(buf));
		ASSERT_GE(fills.size(), 6u);
		for (s32 i = 0; i < 6; i++) {
			const Rect &r = fills[(size_t)i];
			EXPECT_EQ(r.prim, c.want[(size_t)i]) << (int)c.mode << " light " << i;
			EXPECT_EQ(std::make_tuple(r.x1, r.y1, r.x2, r.y2), std::make_tuple(319 - 85 + 10 * i, 10, 319 - 77 + 10 * i, 18));
		}
	}
}

TEST_F(DroneView, StickBarsRunFromTheirAnchorBothWays)
{
	g_StickX = 0.5f;   // 40: 14 pixels right, colour 48
	g_StickY = -1.0f;  // -80: 28 pixels left, colour 96
	struct Case {
		u8 mode;
		u32 xcolour, ycolour;
	} cases[] = {
		{0, 0x003000FF, 0x006000FF},
		{1, 0x081078FF, 0x1020F0FF},
		{2, 0x300C00FF, 0x601800FF},
	};
	for (const Case &c : cases) {
		spy.mode = c.mode;
		const std::vector<Rect> fills = flatFills(buf, bviewDrawEyespyMetrics(buf));
		ASSERT_GE(fills.size(), 8u);
		EXPECT_EQ(std::make_tuple(fills[6].x1, fills[6].y1, fills[6].x2, fills[6].y2, fills[6].prim),
				std::make_tuple(319 - 55, 19, 319 - 55 + 14, 21, c.xcolour));
		EXPECT_EQ(std::make_tuple(fills[7].x1, fills[7].y1, fills[7].x2, fills[7].y2, fills[7].prim),
				std::make_tuple(319 - 55 - 28, 22, 319 - 55, 24, c.ycolour));
	}
}

TEST_F(DroneView, DartModeShowsTheDartsLeftAngleModesTheirBars)
{
	spy.mode = 1;
	pl.eyespydarts = 3;
	std::vector<Rect> fills = flatFills(buf, bviewDrawEyespyMetrics(buf));
	ASSERT_EQ(fills.size(), 16u); // 6 lights, 2 stick bars, 8 segments
	for (s32 i = 0; i < 8; i++) {
		const Rect &r = fills[(size_t)(8 + i)];
		EXPECT_EQ(r.prim, i < 3 ? 0x1020FFFFu : 0x102088FFu) << i;
		EXPECT_EQ(std::make_tuple(r.x1, r.y1, r.x2, r.y2),
				std::make_tuple(260, 220 - 14 - 5 * i - 4, 290, 220 - 14 - 5 * i)) << i;
	}

	// Split vertically: the darts narrower and lower, no lights or stick bars.
	g_TestScreenSplit = 1;
	g_PlayerCount = 2;
	fills = flatFills(buf, bviewDrawEyespyMetrics(buf));
	ASSERT_EQ(fills.size(), 8u);
	EXPECT_EQ(std::make_tuple(fills[0].x1, fills[0].y1, fills[0].x2, fills[0].y2), std::make_tuple(248, 199, 263, 203));

	// Mode 0: heading and pitch bars, a gap between them.
	g_TestScreenSplit = 0;
	g_PlayerCount = 1;
	spy.mode = 0;
	spy.theta = 180;
	spy.costheta = -1;
	spy.sintheta = 0;
	spy.verta = 90;
	spy.cosverta = 0;
	spy.sinverta = 1;
	fills = flatFills(buf, bviewDrawEyespyMetrics(buf));
	ASSERT_EQ(fills.size(), 14u);
	const s32 xs[6] = {255, 262, 269, 283, 290, 297};
	const s32 heights[6] = {17, 0, 17, 8, 17, 35};
	const u32 colours[6] = {0x003000FF, 0x000000FF, 0x003000FF, 0x001800FF, 0x003000FF, 0x006000FF};
	for (s32 i = 0; i < 6; i++) {
		const Rect &r = fills[(size_t)(8 + i)];
		EXPECT_EQ(std::make_tuple(r.x1, r.y1, r.x2, r.y2, r.prim),
				std::make_tuple(xs[i], 206 - heights[i], xs[i] + 5, 206, colours[i])) << i;
	}
}

/* Each side quad of the list: its four vertices and two colours. */
struct Quad {
	s32 x[4], y[4];
	u32 c0, c1;
};

std::vector<Quad> quads(const Gfx *from, const Gfx *end)
{
	std::vector<Quad> out;
	for (const Gfx *g = from; g + 2 < end; g++) {
		if ((u32)g->words.w0 == 0x07040008 && (u32)g[1].words.w0 == 0x04300030) {
			EXPECT_EQ((u32)g[2].words.w0, 0xB1000032u);
			EXPECT_EQ((u32)g[2].words.w1, 0x00002010u);
			const u32 *cols = (const u32 *)g->words.w1;
			const Vtx *v = (const Vtx *)g[1].words.w1;
			Quad q{};
			for (s32 i = 0; i < 4; i++) {
				q.x[i] = v[i].x;
				q.y[i] = v[i].y;
				EXPECT_EQ(v[i].z, -10);
				EXPECT_EQ(v[i].colour, i < 2 ? 0 : 4);
			}
			const u8 *b = (const u8 *)cols;
			q.c0 = (u32)b[0] << 24 | (u32)b[1] << 16 | (u32)b[2] << 8 | b[3];
			q.c1 = (u32)b[4] << 24 | (u32)b[5] << 16 | (u32)b[6] << 8 | b[7];
			out.push_back(q);
			g += 2;
		}
	}
	return out;
}

TEST_F(DroneView, SideScalesFillFromTheBottomWithSpeedAndHeight)
{
	struct Case {
		f32 step, height;
		s32 speedfilled, heightfilled;
	} cases[] = {
		{0, 0, 0, 0},
		{12.5f, 80, 8, 8},     // 12 whole units: 12 x 17 / 25; 80 x 17 / 160
		{25, 160, 17, 17},     // full
		{400, 1000, 17, 17},
	};
	for (const Case &c : cases) {
		dronechr.prevpos = {{{0, 0, 0}}};
		droneprop.pos = {{{c.step, 0, 0}}};
		spy.height = c.height;
		g_NumVertices = g_NumColours = 0;
		Gfx *end = bviewDrawEyespyMetrics(buf);
		const std::vector<Quad> q = quads(buf, end);
		ASSERT_EQ(q.size(), 34u);
		EXPECT_EQ((u32)end[-1].words.w0, 0x01DEAD02u); // the projection restored last
		for (s32 side = 0; side < 2; side++) {
			const s32 filled = side == 0 ? c.speedfilled : c.heightfilled;
			for (s32 i = 0; i < 17; i++) {
				const Quad &s = q[(size_t)(17 * side + i)];
				const bool lit = i >= 17 - filled;
				EXPECT_EQ(s.c0, lit ? 0x005000FFu : 0x002800FFu) << side << " " << i;
				EXPECT_EQ(s.c1, lit ? 0x00500056u : 0x00280022u) << side << " " << i;
				// The inner edge straight, 5 rows high (bh), 7 apart, from row 58 (speed) or 46 (height).
				const s32 top = (side == 0 ? 58 : 46) + 7 * i;
				EXPECT_EQ(s.x[0], (side == 0 ? 34 : 285) * 10);
				EXPECT_EQ(s.x[1], s.x[0]);
				EXPECT_EQ(std::make_tuple(s.y[0], s.y[1], s.y[2], s.y[3]),
						std::make_tuple(top * 10, (top + 5) * 10, (top + 5) * 10, top * 10));
				// The outer edge on the circle of radius 110 about x 160, at the row's height from its centre.
				const s32 q0 = 110 - top + 10 - 10;
				const f32 outer = 160 + (side == 0 ? -1 : 1) * (sqrtf(110.0f * 110 - (f32)q0 * q0) + 5);
				EXPECT_NEAR(s.x[3], outer * 10, 10.01) << side << " " << i;
			}
		}
	}

	// Co-operative play: no scales, the projection restored all the same.
	g_Vars.coopplayernum = 1;
	Gfx *end = bviewDrawEyespyMetrics(buf);
	EXPECT_TRUE(quads(buf, end).empty());
	EXPECT_EQ((u32)end[-1].words.w0, 0x01DEAD02u);
}

TEST_F(DroneView, SideScalesOfEveryViewSizeStayOnTheScreen)
{
	// Short views put the segments past the circle's rows: their edges stay finite and on the screen's scale.
	struct Case {
		s16 l, t, w, h;
	} cases[] = {{0, 0, 320, 180}, {0, 110, 160, 110}, {160, 0, 160, 220}, {0, 0, 640, 440}, {0, 0, 320, 60}};
	for (const Case &c : cases) {
		view(c.l, c.t, c.w, c.h);
		spy.mode = 2;
		g_NumVertices = g_NumColours = 0;
		const std::vector<Quad> q = quads(buf, bviewDrawEyespyMetrics(buf));
		ASSERT_EQ(q.size(), 34u) << c.h;
		for (const Quad &s : q) {
			for (s32 i = 0; i < 4; i++) {
				EXPECT_GE(s.x[i], -20000);
				EXPECT_LE(s.x[i], 20000);
			}
			EXPECT_EQ(s.c0 & 0xFF, 0xFFu);
		}
	}
}

TEST_F(DroneView, LensAndReadOutOfAFourPlayerFrameAllocateNothing)
{
	if (!alloccount::available()) {
		GTEST_SKIP() << "needs the sanitizer's allocation hooks";
	}
	g_PlayerCount = 4;
	// The test's own text bank fills on first use.
	bviewDrawEyespyMetrics(buf);
	alloccount::start();
	for (s32 n = 0; n < 4; n++) {
		g_Vars.currentplayernum = n;
		view((s16)(n % 2 * 160), (s16)(n / 2 * 110), 160, 110);
		bviewSetMotionBlur(0);
		g_NumVertices = g_NumColours = 0;
		Gfx *end = bviewDrawFisheye(buf, 0xFFFFFFFF, 255, 6, 50, 4);
		end = bviewDrawEyespyMetrics(end);
		ASSERT_LT(end, buf + kBuf);
	}
	EXPECT_EQ(alloccount::stop(), 0);
}

} // namespace
