// Text drawing as decoded display lists: the overlay state and boxes, the
// textured rectangle's clips, both glyph renderers (plain, clipped, rotated),
// scaled quads, the overlay projection, the menu planes and the capture list.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "game/gfx.h"
#include "game/menu.h"
#include "game/player.h"
#include "game/text.h"
#include "lib/args.h"
#include "lib/gu.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "log_fixture.h"
#include "stage_heap_fixture.h"
#include "text_font_fixture.h"

namespace {

// The second word keeps pointer width because matrix, vertex and list commands carry an address in
// it.
struct Cmd {
	u32 w0;
	uintptr_t w1;
};

std::vector<Cmd> decode(const Gfx *from, const Gfx *to)
{
	std::vector<Cmd> out;
	for (const Gfx *g = from; g < to; g++) {
		out.push_back({(u32)g->words.w0, g->words.w1});
	}
	return out;
}

// Sign-extends the low 24 bits and drops the opcode byte above them. 0xFFFFF8 becomes -8, which is
// -2 pixels once the callers divide by 4.
s32 sx24(uintptr_t v)
{
	return (s32)((u32)v << 8) >> 8;
}

/* One wide glyph rectangle in pixels with its texture offsets. */
struct Wide {
	s32 ulx, uly, lrx, lry, s, t, dsdx, dtdy;
	bool flip;
};

// A wide rectangle spans three commands: lower-right corner, upper-left corner, then texture start
// and steps. Texture starts count 32 to a texel and a step of 0x400 is one texel per pixel.
std::vector<Wide> wides(const std::vector<Cmd> &c)
{
	std::vector<Wide> out;
	for (size_t i = 0; i + 2 < c.size(); i++) {
		if (c[i].w0 >> 24 == 0x37) {
			out.push_back({sx24(c[i + 1].w0) / 4, sx24(c[i + 1].w1) / 4, sx24(c[i].w0) / 4, sx24(c[i].w1) / 4,
				(s16)(c[i + 2].w0 >> 16), (s16)c[i + 2].w0, (s16)(c[i + 2].w1 >> 16), (s16)c[i + 2].w1,
				((c[i].w1 >> 27) & 1) != 0});
			// Skips the two operand words so that their top bytes are not taken for opcodes.
			i += 2;
		}
	}
	return out;
}

// The renderers depend on globals for blending, rotation, screen size and players, so SetUp puts
// each into a known state. Every draw starts at the front of the same buffer, so a list must be
// decoded before the next one overwrites it.
class TextDraw : public qvtest::StageHeapTest {
protected:
	textfix::Face face{textfix::blockFont()};
	player m_Player{};
	std::vector<Gfx> buf = std::vector<Gfx>(4096);

	void SetUp() override
	{
		StageHeapTest::SetUp();
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		g_Vars.players[0] = &m_Player;
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		argSetString("");
		gfxReset();
		viSetSize(320, 220);
		memset(&g_Blend, 0, sizeof(g_Blend));
		textSetRotation90(0);
		text0f156024(0);
		func0f0d5a7c();
	}
	void TearDown() override
	{
		memset(&g_Blend, 0, sizeof(g_Blend));
		textSetRotation90(0);
	}
	Gfx *start() { return buf.data(); }
};

TEST_F(TextDraw, OverlayStateAndBoxes)
{
	std::vector<Cmd> c = decode(start(), text0f153628(start()));
	ASSERT_EQ(c.size(), 12u);
	EXPECT_EQ(c[4].w0, 0xFCFF97FFu);
	EXPECT_EQ(c[11].w0, 0xBA000C02u);
	EXPECT_EQ(c[11].w1, (uintptr_t)(u32)g_TexFilter2D);
	EXPECT_EQ(decode(start(), text0f153780(start())).size(), 4u);

	/* 10-bit fills wrap above 1023; the wide fill keeps 24 bits. */
	c = decode(start(), text0f153a34(start(), 1030, 2, 1100, 40, 0x11223344));
	ASSERT_EQ(c.size(), 6u);
	// Here 1030 wraps to 6 and 1100 to 76.
	EXPECT_EQ(c[3].w1, 0x11223344u);
	EXPECT_EQ(c[4].w0, 0xF6000000u + ((1100u & 0x3FF) << 14) + (40u << 2));
	EXPECT_EQ(c[4].w1, ((1030u & 0x3FF) << 14) + (2u << 2));
	s32 x1 = 1030, y1 = -2, x2 = 1100, y2 = 40;
	c = decode(start(), text0f1538e4(start(), &x1, &y1, &x2, &y2));
	ASSERT_EQ(c.size(), 7u);
	EXPECT_EQ(sx24(c[4].w0) / 4, 1100);
	EXPECT_EQ(sx24(c[5].w1) / 4, -2);
	// The arguments are a corner and a size, and the fill grows by one pixel on every side: x runs
	// from 10 - 1 = 9 to 10 + 30 + 1 = 41, y from 19 to 61.
	c = decode(start(), text0f153990(start(), 10, 20, 30, 40));
	EXPECT_EQ(c[4].w0, 0xF6000000u + (41u << 14) + (61u << 2));
	EXPECT_EQ(c[4].w1, (9u << 14) + (19u << 2));
}

// The format has 16 fraction bits, so 1.5 is 1.5 * 65536 = 0x18000. Values beyond 32767.9 either
// way are held there, which keeps the conversion to an integer in range, and NaN gives 0.
TEST(TextFixed, SignedFixedPointTable)
{
	EXPECT_EQ(func0f152fa0(1.5f), 0x00018000u);
	EXPECT_EQ(func0f152fa0(-1.5f), 0xFFFE8000u);
	EXPECT_EQ(func0f152fa0(40000.0f), (u32)(s32)(32767.9 * 65536.0));
	EXPECT_EQ(func0f152fa0(-1e30f), (u32)(s32)(-32767.9 * 65536.0));
	EXPECT_EQ(func0f152fa0(NAN), 0u);
}

TEST_F(TextDraw, TexturedRectangleClips)
{
	// The position is the centre and the size is half the extent, so this rectangle covers x from
	// -30 to -10.
	f32 pos[2] = {-20, 50}, size[2] = {10, 10};
	Gfx *g = start();
	func0f0b2150(&g, pos, size, 32, 32, 0, 0, 0, 0, 0, 0);
	std::vector<Cmd> c = decode(start(), g);
	ASSERT_EQ(c.size(), 2u); /* entirely left of the screen */
	EXPECT_EQ(c[0].w1, 0u);
	EXPECT_EQ(c[1].w1, 0x00080000u);

	// Covers x from -5 to 15 and y from 40 to 60. The left edge is cut at 0, which leaves corners
	// of 60, 240 and 0, 160 in quarter pixels.
	f32 pos2[2] = {5, 50};
	g = start();
	func0f0b2150(&g, pos2, size, 32, 32, 0, 0, 0, 0, 0, 0);
	c = decode(start(), g);
	ASSERT_EQ(c.size(), 5u);
	EXPECT_EQ(c[1].w0, 0xE4000000u | (60u << 12) | 240u);
	EXPECT_EQ(c[1].w1, (0u << 12) | 160u);
	/* 5 of the 20 pixels are cut: s advances by a quarter of 32 texels. */
	EXPECT_EQ((s16)(c[2].w1 >> 16), 8 * 32);
	// 32 texels over 20 pixels is a step of 1638. It stays based on the full width, so clipping
	// does not stretch the image.
	EXPECT_EQ((u32)(c[3].w1 >> 16), 0x400u * 32 / 20);

	g = start();
	func0f0b2150(&g, pos2, size, 32, 32, 0, 1, 0, 0, 0, 0);
	c = decode(start(), g);
	// Mirrored in s: the start is the last texel, 31, less the 8 that were cut, and the step is
	// the same size but negative, read here as an unsigned 16-bit value.
	EXPECT_EQ((s16)(c[2].w1 >> 16), 31 * 32 - 8 * 32);
	EXPECT_EQ((u32)(c[3].w1 >> 16), 0x10000u - 0x400u * 32 / 20);

	/* Sizes far beyond the screen are clamped before conversion. */
	f32 huge[2] = {1e30f, 1e30f};
	g = start();
	func0f0b2150(&g, pos2, huge, 32, 32, 1, 0, 0, 1, 0, 1);
	EXPECT_EQ(decode(start(), g).size(), 5u);

	g = start();
	// The coloured variant puts a colour and a combine command ahead of the same five. A red of
	// 0x1FF must come out as 0xFF without spilling into another channel.
	func0f0b278c(&g, pos2, size, 32, 32, 0, 0, 0, 0x1FF, 2, 3, 4, 0, 1);
	c = decode(start(), g);
	ASSERT_EQ(c.size(), 7u);
	EXPECT_EQ(c[0].w1, 0xFF020304u);
	EXPECT_EQ(c[1].w0, 0xFC129BFFu);
}

TEST_F(TextDraw, HudRendererPlacesKernedGlyphsAndLines)
{
	s32 x = 10, y = 20;
	Gfx *end = textRender(start(), &x, &y, "HAVH\nIV", face.chars(), face.fnt(), 0xFF0000FF, 0x000000FF, 300, 200, 0, 0);
	std::vector<Cmd> c = decode(start(), end);
	// 14 commands set up the state and 3 restore it, around the glyphs.
	ASSERT_GE(c.size(), 14u + 3u);
	EXPECT_EQ(c[2].w0, 0xFD100000u);
	EXPECT_EQ(c[4].w1, 0x0607C000u);
	EXPECT_EQ(c[11].w1, 0x000000FFu);
	EXPECT_EQ(c[12].w1, 0xFF0000FFu);
	EXPECT_EQ(c[c.size() - 1].w0, 0xFCFF97FFu);
	std::vector<Wide> w = wides(c);
	ASSERT_EQ(w.size(), 6u);
	/* H at 11 (rect from 10), A at 19, V kerned by 3 at 21, H at 27; I and V at 11 and 16. */
	const s32 lefts[] = {10, 18, 20, 26, 10, 15};
	const s32 tops[] = {20, 20, 20, 20, 32, 32};
	const s32 widths[] = {7, 4, 5, 7, 4, 5};
	// Each rectangle starts one pixel left of the pen and is two pixels wider and taller than its
	// glyph, leaving a one-pixel border for the edge colour.
	for (size_t i = 0; i < w.size(); i++) {
		EXPECT_EQ(w[i].ulx, lefts[i]) << i;
		EXPECT_EQ(w[i].uly, tops[i]) << i;
		EXPECT_EQ(w[i].lrx, lefts[i] + widths[i] + 2) << i;
		EXPECT_EQ(w[i].lry, tops[i] + 9 + 2) << i;
		EXPECT_EQ(w[i].s, 0);
		EXPECT_EQ(w[i].t, 0);
		EXPECT_EQ(w[i].dsdx, 0x400);
	}
	EXPECT_EQ(x, 10 + 1 + 4 + 1 + 5);
	EXPECT_EQ(y, 32);

	/* Glyph loads: 8 x height + 16 bytes as 16-bit units into tile 7. */
	size_t loads = 0;
	for (const Cmd &k : c) {
		if (k.w0 == 0xF3000000u) {
			// For 9 rows that is 88 bytes or 44 units, and the field holds the index of the last
			// one, 43.
			EXPECT_EQ(k.w1, 0x07000000u | (4u * 9 + 7) << 12 | 0x800u);
			loads++;
		}
	}
	EXPECT_EQ(loads, 6u);
}

TEST_F(TextDraw, HudRendererClipsAndRotates)
{
	/* Cut by the box top: the visible rows stay in place (t advances). */
	s32 x = 10, y = 20;
	// The offset of -3 moves the rectangle's top from 20 to 17. The clip lies at 19, one pixel
	// above the box for the border, so 2 rows are skipped and the bottom stays at 28.
	std::vector<Wide> w = wides(decode(start(), textRender(start(), &x, &y, "H", face.chars(), face.fnt(), 0xFFFFFFFF,
		0xFF, 300, 200, -3, 0)));
	ASSERT_EQ(w.size(), 1u);
	EXPECT_EQ(w[0].uly, 19);
	EXPECT_EQ(w[0].lry, 17 + 9 + 2);
	EXPECT_EQ(w[0].t, 2 * 32);

	/* The second H's rectangle ends at 27: one past the box's right edge it is absent. */
	x = 10, y = 20;
	w = wides(decode(start(), textRender(start(), &x, &y, "HH", face.chars(), face.fnt(), 0xFFFFFFFF, 0xFF, 16, 200, 0, 0)));
	EXPECT_EQ(w.size(), 1u);
	x = 10, y = 20;
	w = wides(decode(start(), textRender(start(), &x, &y, "HH", face.chars(), face.fnt(), 0xFFFFFFFF, 0xFF, 17, 200, 0, 0)));
	EXPECT_EQ(w.size(), 2u);

	// A quarter turn swaps the extents: the 9 + 2 rows now run across and the 7 + 2 columns run
	// down. Sampling starts at the last row, 10, and steps backwards. TearDown clears the flag.
	textSetRotation90(1);
	x = 10, y = 20;
	w = wides(decode(start(), textRender(start(), &x, &y, "H", face.chars(), face.fnt(), 0xFFFFFFFF, 0xFF, 300, 200, 0, 0)));
	ASSERT_EQ(w.size(), 1u);
	EXPECT_TRUE(w[0].flip);
	EXPECT_EQ(w[0].lrx, 19 - 1);
	EXPECT_EQ(w[0].lry, 10 + 7 + 2);
	EXPECT_EQ(w[0].ulx, 19 - 1 - 9 - 2);
	EXPECT_EQ(w[0].uly, 10);
	EXPECT_EQ(w[0].t, 10 * 32);
	EXPECT_EQ(w[0].dtdy, -0x400);
}

// A standard textured rectangle, with unsigned 12-bit corners. Opcode 0xE5 is the form with s and
// t exchanged.
struct Rect12 {
	u32 op;
	s32 ulx, uly, lrx, lry, s, t, dsdx, dtdy;
};

// The first command has both corners, and the second words of the next two hold the texture start
// and the steps.
std::vector<Rect12> rects12(const std::vector<Cmd> &c)
{
	std::vector<Rect12> out;
	for (size_t i = 0; i + 2 < c.size(); i++) {
		u32 op = c[i].w0 >> 24;
		if (op == 0xE4 || op == 0xE5) {
			out.push_back({op, (s32)((c[i].w1 >> 12) & 0xFFF) / 4, (s32)(c[i].w1 & 0xFFF) / 4,
				(s32)((c[i].w0 >> 12) & 0xFFF) / 4, (s32)(c[i].w0 & 0xFFF) / 4, (s16)(c[i + 1].w1 >> 16),
				(s16)c[i + 1].w1, (s16)(c[i + 2].w1 >> 16), (s16)c[i + 2].w1});
			i += 2;
		}
	}
	return out;
}

TEST_F(TextDraw, MenuRendererPlainClippedRotated)
{
	s32 x = 10, y = 20;
	LogMark mark;
	std::vector<Cmd> c = decode(start(), textRenderProjected(start(), &x, &y, "H\x01\nH", face.chars(), face.fnt(),
		0x00FF00FF, 300, 200, 0, 0));
	EXPECT_EQ(c[4].w1, 0x0603C000u);
	EXPECT_EQ(c[7].w1, 0x00FF00FFu);
	std::vector<Rect12> r = rects12(c);
	ASSERT_EQ(r.size(), 3u); /* the control byte draws as "?" */
	EXPECT_EQ(r[0].op, 0xE4u);
	// This renderer draws no border: the rectangle is exactly the 7 by 9 glyph, and s and t start
	// at 32 to skip the one-texel margin of its image.
	EXPECT_EQ(r[0].ulx, 11);
	EXPECT_EQ(r[0].uly, 21);
	EXPECT_EQ(r[0].lrx, 18);
	EXPECT_EQ(r[0].lry, 30);
	EXPECT_EQ(r[0].s, 32);
	EXPECT_EQ(r[0].t, 32);
	EXPECT_EQ(r[2].uly, 33);

	/* Top-clipped: t skips the hidden rows. */
	x = 10, y = 20;
	// The offset of -4 puts the glyph's top at 17. Rows 17 to 19 are hidden above the box, so t
	// starts at 3 rows plus the margin, 4 * 32.
	r = rects12(decode(start(), textRenderProjected(start(), &x, &y, "H", face.chars(), face.fnt(), 0xFF, 300, 200, -4, 0)));
	ASSERT_EQ(r.size(), 1u);
	EXPECT_EQ(r[0].uly, 20);
	EXPECT_EQ(r[0].t, (1 + 20 - 17) * 32);

	/* The right-edge test drops the rectangle after the glyph load. */
	x = 10, y = 20;
	// The box ends at 10 + 7 = 17 while the glyph would reach 18.
	c = decode(start(), textRenderProjected(start(), &x, &y, "H", face.chars(), face.fnt(), 0xFF, 7, 200, 0, 0));
	EXPECT_EQ(rects12(c).size(), 0u);
	size_t loads = 0;
	for (const Cmd &k : c) {
		loads += k.w0 == 0xF3000000u;
	}
	EXPECT_EQ(loads, 1u);

	textSetRotation90(1);
	x = 10, y = 20;
	r = rects12(decode(start(), textRenderProjected(start(), &x, &y, "H", face.chars(), face.fnt(), 0xFF, 300, 200, 0, 0)));
	ASSERT_EQ(r.size(), 1u);
	EXPECT_EQ(r[0].op, 0xE5u);
	EXPECT_EQ(r[0].lrx, 20 - 1);
	EXPECT_EQ(r[0].lry, 11 + 7);
	EXPECT_EQ(r[0].ulx, 20 - 1 - 9);
	EXPECT_EQ(r[0].uly, 11);
	EXPECT_EQ(r[0].t, 10 * 32);
	EXPECT_EQ(r[0].dtdy, -0x400);

	/* A null face draws nothing; spaces and newlines only move the pen. */
	x = 10, y = 20;
	EXPECT_EQ(textRenderProjected(start(), &x, &y, "H", nullptr, nullptr, 0xFF, 300, 200, 0, 0), start());
	c = decode(start(), textRenderProjected(start(), &x, &y, "  \n ", face.chars(), face.fnt(), 0xFF, 300, 200, 0, 0));
	// Only the setup and restore commands are left. The pen returns to 10 at the newline and the
	// last space takes it to 15.
	EXPECT_EQ(c.size(), 9u);
	EXPECT_EQ(x, 15);
	EXPECT_EQ(y, 32);
}

// This path draws each glyph as four vertices in tenths of a pixel. At scale 2 the left edge is 10
// * (100 + 2) = 1020 and the right edge, one extra column included, is 10 * (100 + 18) = 1180.
TEST_F(TextDraw, ScaledQuadsAtScaleTwo)
{
	Gfx *end = text0f1552d4(start(), 100.0f, 50.0f, 2.0f, 2.0f, "H", face.chars(), face.fnt(), 0xFFFFFFFF, 0, 0);
	std::vector<Cmd> c = decode(start(), end);
	ASSERT_EQ(c.size(), 9u + 4u + 3u);
	EXPECT_EQ(c[13].w0, 0x07000004u);
	EXPECT_EQ(c[14].w0, 0x04300030u);
	EXPECT_EQ(c[15].w1, 0x00003210u);
	const Vtx *v = (const Vtx *)c[14].w1;
	EXPECT_EQ(v[0].x, 10 * (100 + 1 * 2));
	EXPECT_EQ(v[0].y, 10 * (50 + 1 * 2));
	EXPECT_EQ(v[2].x, 10 * (100 + (1 + 7 + 1) * 2));
	EXPECT_EQ(v[2].y, 10 * (50 + (1 + 9 + 1) * 2));
	EXPECT_EQ(v[2].s, 8 * 64 + 1);
	EXPECT_EQ(v[0].z, -10);
}

TEST_F(TextDraw, OverlayProjectionMapsTenthsToPixels)
{
	Gfx *end = func0f0d479c(start());
	std::vector<Cmd> c = decode(start(), end);
	ASSERT_EQ(c.size(), 4u);
	EXPECT_EQ(c[0].w0, 0x01020040u);
	EXPECT_EQ(c[1].w0, 0x01030040u);
	EXPECT_EQ(c[2].w0, 0x03800010u);
	const Vp *vp = (const Vp *)c[2].w1;
	// Viewport scales are half the size in quarter pixels: 320 / 2 * 4 = 640.
	EXPECT_EQ(vp->vp.vscale[0], 640);
	EXPECT_EQ(vp->vp.vtrans[2], 511);
	std::vector<Cmd> again = decode(start(), func0f0d479c(start()));
	// A second call reuses the same viewport memory until func0f0d5a7c clears the pointer.
	EXPECT_EQ(again[2].w1, c[2].w1);
	func0f0d5a7c();
	EXPECT_EQ(var80070f10, nullptr);

	f32 mv[4][4], pr[4][4];
	func0f0d475c(mv);
	guFrustumF(pr, -160, 160, -110, 110, 10, 10000, 1.0f);
	// The emitted matrices are these floats in s15.16 (the stage's scale, whatever it is, left aside).
	var8005ef10[0] = 3.0f * 65536.0f;
	std::vector<Cmd> scaled = decode(start(), func0f0d479c(start()));
	var8005ef10[0] = 65536.0f;
	for (int m = 0; m < 2; m++) {
		Mtxf back;
		mtx00016798((const Mtx *)scaled[m].w1, &back);
		const f32(*want)[4] = m == 0 ? mv : pr;
		for (int i = 0; i < 16; i++) {
			EXPECT_NEAR(back.m[i / 4][i % 4], want[i / 4][i % 4], 2.0f / 65536) << "matrix " << m << " element " << i;
		}
	}
	for (s32 px : {0, 37, 160, 319}) {
		for (s32 py : {0, 13, 219}) {
			// Sends a point in tenths of a pixel through both matrices as a row vector, then
			// divides by w. The screen's y runs down while clip space runs up, so sy is subtracted
			// from the middle row.
			f32 in[4] = {10.0f * px, 10.0f * py, -10.0f, 1.0f}, eye[4] = {}, clip[4] = {};
			for (int j = 0; j < 4; j++) {
				for (int k = 0; k < 4; k++) {
					eye[j] += in[k] * mv[k][j];
				}
			}
			for (int j = 0; j < 4; j++) {
				for (int k = 0; k < 4; k++) {
					clip[j] += eye[k] * pr[k][j];
				}
			}
			f32 sx = (clip[0] / clip[3]) * 160 + 160;
			f32 sy = 110 - (clip[1] / clip[3]) * 110;
			EXPECT_NEAR(sx, px, 0.5f) << px << "," << py;
			EXPECT_NEAR(sy, py, 0.5f) << px << "," << py;
		}
	}
}

// The cases repeat a size, change it, return to it and then change only the translation scale, so
// a builder that handed out a matrix left from an earlier case would fail the byte comparison.
TEST_F(TextDraw, OverlayMatricesFollowTheScreenSizeAndTheTranslationScale)
{
	struct Case {
		s32 w, h;
		f32 tscale;
	} cases[] = {{320, 220, 65536}, {320, 220, 65536}, {640, 480, 65536}, {320, 220, 65536}, {320, 220, 32768}};
	for (const Case &c : cases) {
		viSetSize(c.w, c.h);
		var8005ef10[1] = c.tscale;
		var8005ef10[0] = 3.0f * 65536.0f;
		// What each builder emits, converted here at a scale of 1 the same way.
		Mtxf scaled, proj, plain;
		Mtx wantscaled, wantproj, wantplain;
		func0f0d475c(scaled.m);
		guFrustumF(proj.m, -c.w * 0.5f, c.w * 0.5f, -c.h * 0.5f, c.h * 0.5f, 10, 10000, 1.0f);
		func0f0d4690(plain.m);
		// The expected matrices are converted at a scale of one, then the tripled scale is put
		// back, so the builders under test have to cope with it themselves.
		var8005ef10[0] = 65536.0f;
		mtxF2L(&scaled, &wantscaled);
		mtxF2L(&proj, &wantproj);
		mtxF2L(&plain, &wantplain);
		var8005ef10[0] = 3.0f * 65536.0f;

		const std::vector<Cmd> both = decode(start(), func0f0d479c(start()));
		const std::vector<Cmd> mv = decode(start(), func0f0d4c80(start()));
		std::vector<Cmd> ortho = decode(start(), func0f0d4a3c(start(), 2));
		EXPECT_EQ(3.0f * 65536.0f, var8005ef10[0]) << "the stage's scale is left as it was";
		ASSERT_GE(both.size(), 2u);
		ASSERT_EQ(1u, mv.size());
		ASSERT_FALSE(ortho.empty());
		// The list only stores addresses, so two matrices sharing memory would both read as
		// whichever was written last.
		EXPECT_NE(both[0].w1, both[1].w1);
		EXPECT_EQ(0, memcmp((const Mtx *)both[0].w1, &wantscaled, sizeof(Mtx))) << c.w << "x" << c.h << " " << c.tscale;
		EXPECT_EQ(0, memcmp((const Mtx *)both[1].w1, &wantproj, sizeof(Mtx))) << c.w << "x" << c.h << " " << c.tscale;
		EXPECT_EQ(0, memcmp((const Mtx *)mv[0].w1, &wantscaled, sizeof(Mtx))) << c.w << "x" << c.h << " " << c.tscale;
		EXPECT_EQ(0x01020040u, ortho.back().w0);
		EXPECT_EQ(0, memcmp((const Mtx *)ortho.back().w1, &wantplain, sizeof(Mtx))) << c.w << "x" << c.h;
		func0f0d5a7c();
	}
	// SetUp does not reset these scales, so the test has to.
	var8005ef10[0] = 65536.0f;
	var8005ef10[1] = 65536.0f;
	viSetSize(320, 220);
}

TEST_F(TextDraw, PlanesClipAndFollowTheTable)
{
	// Rows 50 to 150 are the visible band. The two planes that follow lie wholly above and wholly
	// below it and add no command.
	var8009de90 = 50;
	var8009de94 = 150;
	g_MenuProjectFromX = 20;
	g_MenuProjectFromY = -10;
	g_20SecIntervalFrac = 0.75f;
	EXPECT_EQ(menugfxDrawPlane(start(), 0, 10, 100, 20, 1, 2, 0), start());
	EXPECT_EQ(menugfxDrawPlane(start(), 0, 160, 100, 170, 1, 2, 0), start());

	std::vector<Cmd> c = decode(start(), menugfxDrawPlane(start(), 10, 40, 100, 60, 0x11223344, 0x55667788, 2));
	ASSERT_EQ(c.size(), 3u);
	EXPECT_EQ(c[2].w0, 0xB1000003u);
	EXPECT_EQ(c[2].w1, 0x00002310u);
	const Vtx *v = (const Vtx *)c[1].w1;
	const u8 *col = (const u8 *)c[0].w1;
	// The two colours are stored as bytes with red first, and a vertex picks one by byte offset: 0
	// for the first, 4 for the second.
	EXPECT_EQ(col[0], 0x11);
	EXPECT_EQ(col[7], 0x88);
	EXPECT_EQ(v[0].y, 50); /* clamped to the top row */
	EXPECT_EQ(v[1].y, 60);
	// The far edge lies 6000 units deeper and moves 20 sideways for every 10 of depth, so x is 10
	// + 12000 = 12010.
	EXPECT_EQ(v[2].x, 10 + 20 * 6000 / 10);
	EXPECT_EQ(v[2].z, -6010);
	EXPECT_EQ(v[1].s, 0x400 + (s32)(0.25f * 4 * 2048));
	EXPECT_EQ(v[2].t, 0x4000 + (s32)(0.75f * 4 * 2048));
	EXPECT_EQ(v[1].colour, 4);
	EXPECT_EQ(v[2].colour, 0);

	// The decoded list is a temporary, but v points to the vertices the command refers to, not
	// into that list.
	v = (const Vtx *)decode(start(), menugfxDrawPlane(start(), 10, 60, 100, 70, 1, 2, 7))[1].w1;
	EXPECT_EQ(v[1].colour, 0); /* type 7: colour runs with depth */
	EXPECT_EQ(v[2].colour, 4);
	EXPECT_EQ(v[2].z, -5);
	EXPECT_EQ(v[0].t, 0x100 + (s32)(0.75f * 8 * 2048));
}

// While capture is open, letters that cross the blend's edge add planes to a separate list with a
// fixed capacity of 530 commands. Planes that no longer fit are dropped.
TEST_F(TextDraw, CaptureListDropsPlanesThatDoNotFit)
{
	var8009de90 = 0;
	var8009de94 = 220;
	textSetDiagonalBlend(0, 0, 30.0f, 0);
	Gfx *end = text0f153ab0(start());
	std::vector<Cmd> c = decode(start(), end);
	ASSERT_GE(c.size(), 2u);
	EXPECT_EQ(c[0].w0, 0x06000000u);
	Gfx *list = (Gfx *)c[0].w1;
	EXPECT_EQ(var800a4638 - list, 530);
	LogMark mark;
	/* Every letter on row 5 from x 25 crosses the circle's edge at 29. */
	for (int i = 0; i < 400; i++) {
		s32 x = 24, y = 5;
		// Each letter is drawn over the last at the front of the buffer, so 400 of them fill the
		// capture list without overrunning the test's own.
		textRenderProjected(start(), &x, &y, "H", face.chars(), face.fnt(), 0xFFFFFFFF, 300, 200, 0, 0);
	}
	// Closing the capture writes the end command, which must still fit when the list is full. The
	// message appears once, however many planes were dropped.
	text0f153b40();
	EXPECT_LE(var800a4634, var800a4638);
	EXPECT_EQ((var800a4634 - 1)->words.w0, 0xB8000000u);
	EXPECT_EQ(mark.count("TEXT: plane capture list full"), 1u);
	textResetBlends();
}

TEST_F(TextDraw, FontDiagOncePerProcessWithControlBytesEscaped)
{
	/* Whichever test drew first logged it; a fresh text never logs again. */
	LogMark mark;
	s32 x = 10, y = 20;
	textRenderProjected(start(), &x, &y, "A\x1b[2J", face.chars(), face.fnt(), 0xFF, 300, 200, 0, 0);
	textRenderProjected(start(), &x, &y, "B", face.chars(), face.fnt(), 0xFF, 300, 200, 0, 0);
	size_t diag = mark.count("FONT_DIAG: chars=");
	// Zero when an earlier test in the process has already drawn text, one when this test runs
	// first or alone.
	EXPECT_LE(diag, 1u);
	for (const std::string &l : mark.matching("FONT_DIAG")) {
		EXPECT_EQ(l.find('\x1b'), std::string::npos) << l;
	}
	// The contents can be checked only if the line was logged here. The escape byte must appear as
	// four printable characters, and index 32 is 'A' (65) counted from '!' (33).
	if (diag == 1) {
		EXPECT_EQ(mark.count("text='A\\x1b[2J'"), 1u);
		EXPECT_EQ(mark.count("FONT_DIAG: char 'A' idx=32 baseline=1 h=9 w=4"), 1u);
	}
}

} // namespace
