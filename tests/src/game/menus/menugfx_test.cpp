// Menu graphics primitives as decoded display lists: the state tables, the
// blur quad with its once-per-capture upscale, the gradient, the shimmer's
// clipping and fade, the projected gradient's strips and the success
// background's particle field.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "game/bg.h"
#include "game/gfx.h"
#include "game/menu.h"
#include "game/menugfx.h"
#include "game/tex.h"
#include "game/text.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "stage_heap_fixture.h"

namespace {

/* The gun memory the success background borrows; null to refuse. */
alignas(16) u8 s_GunMem[4096];
// A variable and not a constant, so that a test can withdraw the memory at run time. SetUp and
// TearDown both point it back, which keeps one test's refusal from reaching the next.
u8 *s_GunMemPtr = s_GunMem;

} // namespace

// Supplies the function that the menu graphics call for their particle memory. It stands outside
// the unnamed namespace because inside it the name would have internal linkage and other object
// files could not link to it.
extern "C" u8 *bgunGetGunMem(void)
{
	return s_GunMemPtr;
}

namespace {

// One display list command. w1 keeps pointer width because it may hold an address, which quads()
// turns back into a vertex or colour pointer.
struct Cmd {
	u32 w0;
	uintptr_t w1;
	bool operator==(const Cmd &o) const { return w0 == o.w0 && w1 == o.w1; }
};

// Copies the commands from the start up to, but not including, the end pointer that a draw
// function returned. If nothing was drawn the two are equal and the result is empty.
std::vector<Cmd> decode(const Gfx *from, const Gfx *to)
{
	std::vector<Cmd> out;
	for (const Gfx *g = from; g < to; g++) {
		out.push_back({(u32)g->words.w0, g->words.w1});
	}
	return out;
}

/* A quad of menugfxDrawTri2 or the blur: its vertices and colour table. */
struct Quad {
	// Both pointers lead to the memory that the display list refers to, not to copies, so they
	// have to be read before that memory is used again.
	const Vtx *v;
	const u32 *cols;
	u32 tri0, tri1;
};

// Finds quads by three commands in a row, told apart by their top byte: colours (0x07), vertices
// (0x04), triangles (0xB1). The bound is written as i + 2 < size because size - 2 would wrap round
// on a list shorter than two.
std::vector<Quad> quads(const std::vector<Cmd> &c)
{
	std::vector<Quad> out;
	for (size_t i = 0; i + 2 < c.size(); i++) {
		if (c[i].w0 >> 24 == 0x07 && c[i + 1].w0 >> 24 == 0x04 && c[i + 2].w0 >> 24 == 0xB1) {
			out.push_back({(const Vtx *)c[i + 1].w1, (const u32 *)c[i].w1, c[i + 2].w0, (u32)c[i + 2].w1});
		}
	}
	return out;
}

// Puts the colour together from its bytes in memory order, so the bytes FF FF FF 80 read as
// 0xFFFFFF80 whatever the byte order of the machine.
u32 packed(const u32 *table, s32 index)
{
	const u8 *b = (const u8 *)&table[index];
	return (u32)b[0] << 24 | (u32)b[1] << 16 | (u32)b[2] << 8 | b[3];
}

// Records what texSelect emits for no texture, so that the expected lists follow its rows and
// their number instead of repeating them. The call has to fit in the 16 commands of tmp.
std::vector<Cmd> texSelectNone()
{
	Gfx tmp[16];
	Gfx *g = tmp;
	texSelect(&g, nullptr, 2, 0, 2, 1, nullptr);
	return decode(tmp, g);
}

class MenuGfx : public qvtest::StageHeapTest {
protected:
	std::vector<Gfx> buf = std::vector<Gfx>(8192);

	void SetUp() override
	{
		StageHeapTest::SetUp();
		gfxReset();
		viSetSize(320, 240);
		// The blend is global and the projected gradient test turns it on, so it is cleared both
		// here and in TearDown.
		memset(&g_Blend, 0, sizeof(g_Blend));
		g_ScaleX = 1;
		g_20SecIntervalFrac = 0.0f;
		g_MenuBlurFb = -1;
		g_MenuScreenFb = -1;
		g_MenuBlurDone = 0;
		g_StageIndex = 0;
		g_Vars.diffframe240f = 4.0f;
		s_GunMemPtr = s_GunMem;
		// Drops any particle array left over, so that the next success background seeds a new one
		// from the seed set below.
		menugfxFreeParticles();
		rngSetSeed(1234);
	}
	void TearDown() override
	{
		memset(&g_Blend, 0, sizeof(g_Blend));
		s_GunMemPtr = s_GunMem;
		menugfxFreeParticles();
	}
	// The head of the same buffer every time, so each draw overwrites the one before; lists that
	// are compared later are decoded into a vector first.
	Gfx *start() { return buf.data(); }
};

TEST_F(MenuGfx, StateTablesAreTheFixedCommandRows)
{
	const std::vector<Cmd> model = {{0xB7000000, 0x2000}, {0xBA001402, 0}, {0xBA001701, 0x800000},
		{0xBA001001, 0}, {0xBA000E02, 0}, {0xBA001102, 0}, {0xBA001301, 0x80000}, {0xBA000C02, 0x2000},
		{0xBA000903, 0xC00}, {0xFCFFFFFF, 0xFFFE793C}, {0xBA000801, 0}, {0xB9000002, 0},
		{0xB900031D, 0x552230}, {0xBA000602, 0}, {0xB7000000, 1}};
	EXPECT_EQ(decode(start(), menugfx0f0e2348(start())), model);

	std::vector<Cmd> twod = {{0xE7000000, 0}, {0xBA001402, 0}, {0xB9000002, 0}, {0xFC127E24, 0xFFFFF9FC},
		{0xB6000000, 0x3000}};
	// The rows for no texture sit in the middle of this table, so the expected list is put
	// together in three steps.
	for (const Cmd &c : texSelectNone()) {
		twod.push_back(c);
	}
	twod.push_back({0xB900031D, 0x504240});
	EXPECT_EQ(decode(start(), menugfx0f0e2498(start())), twod);
}

TEST_F(MenuGfx, BlurUpscalesOncePerCaptureThenDrawsTheTintedQuad)
{
	g_MenuBlurFb = 3;
	g_MenuScreenFb = 4;
	std::vector<Cmd> first = decode(start(), menugfxRenderBgBlur(start(), 0xFFFFFF80, -10, 10));
	EXPECT_EQ(g_MenuBlurDone, 1);
	// The static state (16 rows), the filter, then the upscale into the screen framebuffer.
	ASSERT_GE(first.size(), 24u);
	EXPECT_EQ(first[15], (Cmd{0xB900031D, 0x00504340}));
	// Ids 3 and 4 are the framebuffers set above, and 319 is the view's width less one. The size
	// row holds 320 x 240 in quarter pixels beside the 40 x 30 of the capture. The last two rows
	// put id 0 back.
	const std::vector<Cmd> upscale = {{0xBA000C02, 0x1000}, {0x23000FFF, 3}, {0x21000000 | 319, 4},
		{0x42000000, 40u << 16 | 30}, {0, 0}, {(320u * 4) << 16 | 240 * 4, 40u << 16 | 30}, {0x21000000, 0},
		{0x23000FFF, 0}};
	EXPECT_EQ(std::vector<Cmd>(first.begin() + 16, first.begin() + 24), upscale);

	// g_MenuBlurDone is now 1, so the 16 state rows, the filter and the rest of the upscale, 24
	// rows in all, drop out.
	std::vector<Cmd> again = decode(start(), menugfxRenderBgBlur(start(), 0xFFFFFF80, -10, 10));
	ASSERT_EQ(again.size(), first.size() - 24);
	const std::vector<Cmd> load = {{0xE7000000, 0}, {0xBB000001, 0xFFFFFFFF}, {0xFD100000, (uintptr_t)g_BlurBuffer},
		{0xF5100000, 0x07080200}, {0xE6000000, 0}, {0xF3000000, 0x074AF0CD}, {0xE7000000, 0},
		{0xF5101400, 0x00080200}, {0xF2000000, 0x0009C074}, {0x23000FFF, 4}, {0xE7000000, 0}, {0xBA001402, 0},
		{0xB9000002, 0}, {0xFC127E24, 0xFFFFF9FC}, {0xB6000000, 0x3000}, {0xBA000C02, 0x2000},
		{0xB900031D, 0x504240}};
	EXPECT_EQ(std::vector<Cmd>(again.begin(), again.begin() + 17), load);
	EXPECT_EQ(again.back(), (Cmd{0xBA000C02, 0x2000}));

	std::vector<Quad> q = quads(again);
	ASSERT_EQ(q.size(), 1u);
	EXPECT_EQ(q[0].tri0, 0xB1000002u);
	EXPECT_EQ(q[0].tri1, 0x3210u);
	EXPECT_EQ(packed(q[0].cols, 0), 0xFFFFFF80u);
	// Positions are in tenths of a pixel and include the offsets -10 and 10: x runs from -10 to
	// 3240 - 10, y from 10 to 2450 + 10. The texture coordinates are in 32nds of a texel, so the
	// 40 x 30 picture ends at 1280 and 960.
	const s32 want[4][4] = {{-10, 10, 0, 0}, {3230, 10, 1280, 0}, {3230, 2460, 1280, 960}, {-10, 2460, 0, 960}};
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(q[0].v[i].x, want[i][0]) << i;
		EXPECT_EQ(q[0].v[i].y, want[i][1]) << i;
		EXPECT_EQ(q[0].v[i].s, want[i][2]) << i;
		EXPECT_EQ(q[0].v[i].t, want[i][3]) << i;
		EXPECT_EQ(q[0].v[i].z, -10);
		EXPECT_EQ(q[0].v[i].colour, 0);
	}

	// Without a capture the quad still draws, with no upscale.
	g_MenuBlurFb = -1;
	g_MenuBlurDone = 0;
	EXPECT_EQ(decode(start(), menugfxRenderBgBlur(start(), 0xFFFFFFFF, 0, 0)).size(), again.size());
	EXPECT_EQ(g_MenuBlurDone, 0);
}

TEST_F(MenuGfx, GradientHasThreeColouredRowsOfVertices)
{
	// The odd height shows how the middle row is rounded: 241 / 2 is cut to 120, which gives y
	// 1200 and not 1205.
	std::vector<Cmd> c = decode(start(), menugfxRenderGradient(start(), 0, 0, 320, 241, 0x11, 0x22, 0x33));
	EXPECT_EQ(c[5], (Cmd{0xBA000C02, 0x2000}));
	ASSERT_EQ(c.size(), 10u + texSelectNone().size());
	EXPECT_EQ(c.back(), (Cmd{0xB1002405, 0x54324510}));
	// Counted from the end, where triangles, vertices and colours come last, so the number of rows
	// from texSelect does not matter.
	const Vtx *v = (const Vtx *)c[c.size() - 2].w1;
	const u32 *cols = (const u32 *)c[c.size() - 3].w1;
	// The low bytes are sizes: 0x48 is six vertices of 12 bytes, and the 0x0C in the next check is
	// three colours of 4.
	EXPECT_EQ(c[c.size() - 2].w0, 0x04500048u);
	EXPECT_EQ(c[c.size() - 3].w0, 0x0708000Cu);
	const s32 want[6][3] = {{0, 0, 0x11}, {3200, 0, 0x11}, {3200, 2410, 0x33}, {0, 2410, 0x33}, {0, 1200, 0x22},
		{3200, 1200, 0x22}};
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(v[i].x, want[i][0]) << i;
		EXPECT_EQ(v[i].y, want[i][1]) << i;
		// A vertex holds the byte offset of its colour, hence the division by 4 to get an index.
		EXPECT_EQ(packed(cols, v[i].colour / 4), (u32)want[i][2]) << i;
	}
}

TEST_F(MenuGfx, ShimmerFadesByItsClippedPartAndVanishesOutside)
{
	// Box x 0..x2 (wide), y 100..110, band width 40: p = (0 + 100 + o) mod 600.
	// With t = 0 and forward o = 3600, so the leading edge is at 100.
	struct Case {
		s32 x1, x2;
		f32 t;
		s32 from, to; /* drawn band in x; from == to: nothing */
		u32 alpha;
	} cases[] = {
		{0, 200, 0.0f, 60, 100, 0xC0},                                   /* inside */
		{0, 80, 0.0f, 60, 80, 0xC0 * (255 - 20 * 255 / 40) / 255},       /* 20 past the far end */
		{0, 50, 0.0f, 0, 0, 0},                                          /* wholly beyond the box */
		{0, 200, 1.0f - 520.5f / 3600.0f, 0, 20, 0xC0 * (255 - 20 * 255 / 40) / 255}, /* p = 20: 20 before */
	};
	for (const Case &k : cases) {
		// Running forward, o is (1 - t) * 3600. The last row gives 520.5, cut to 520, and (100 +
		// 520) mod 600 = 20, so the band spans -20 to 20 and loses its first half at the box's
		// edge. The extra 0.5 keeps float rounding away from a whole number.
		g_20SecIntervalFrac = k.t;
		std::vector<Cmd> c = decode(start(), menugfxDrawShimmer(start(), k.x1, 100, k.x2, 110, 0xAABBCCC0, 0, 40, 0));
		std::vector<Quad> q = quads(c);
		if (k.from == k.to) {
			EXPECT_TRUE(c.empty()) << k.x2;
			continue;
		}
		ASSERT_EQ(q.size(), 1u) << k.x2;
		EXPECT_EQ(q[0].v[0].x, k.from * 10) << k.x2;
		EXPECT_EQ(q[0].v[1].x, k.to * 10) << k.x2;
		// Only the alpha of the colour passed in is used; the rest turns white. For the clipped
		// rows 20 * 255 / 40 is 127, and 192 * 128 / 255 gives 96.
		EXPECT_EQ(packed(q[0].cols, 0), 0xFFFFFF00u | k.alpha) << k.x2;
		EXPECT_EQ(packed(q[0].cols, 1), 0xFFFFFF00u) << k.x2;
	}
	// Reverse swaps the colours; the state comes first on request.
	g_20SecIntervalFrac = 100.5f / 3600.0f;
	std::vector<Cmd> c = decode(start(), menugfxDrawShimmer(start(), 0, 0, 200, 10, 0xFF, 1, 40, 1));
	EXPECT_EQ(c.front(), (Cmd{0xE7000000, 0}));
	std::vector<Quad> q = quads(c);
	ASSERT_EQ(q.size(), 1u);
	EXPECT_EQ(packed(q[0].cols, 0), 0xFFFFFF00u);
	EXPECT_EQ(packed(q[0].cols, 1), 0xFFFFFFFFu);
}

TEST_F(MenuGfx, ProjectedGradientStripsCloseTheBox)
{
	// Without the projection tint: one quad along the longer side.
	std::vector<Quad> q = quads(decode(start(), menugfxDrawProjectedLine(start(), 0, 0, 10, 100, 0xFF, 0x80)));
	ASSERT_EQ(q.size(), 1u);
	EXPECT_EQ(q[0].v[3].colour, 4); /* top to bottom */

	textSetDiagonalBlend(0, 0, 0.0f, 0);
	ASSERT_TRUE(textHasDiagonalBlend());
	// From 5 to 19 is 14 wide, just under the length of one strip.
	q = quads(decode(start(), menugfxDrawProjectedLine(start(), 5, 0, 19, 8, 0xFF, 0x80)));
	EXPECT_EQ(q.size(), 1u) << "a box shorter than 15 is one quad";

	struct Case {
		s32 x2;
		std::vector<std::pair<s32, s32>> strips;
	} cases[] = {
		// 45 leaves 1 to the far side: that strip ends there; the closing one is empty.
		{46, {{0, 15}, {15, 30}, {30, 46}, {46, 46}}},
		{50, {{0, 15}, {15, 30}, {30, 45}, {45, 50}}},
	};
	for (const Case &k : cases) {
		q = quads(decode(start(), menugfxDrawProjectedLine(start(), 0, 0, k.x2, 8, 0xFF, 0x80)));
		// A closing strip of no width is still drawn and counted, so both boxes give four quads.
		ASSERT_EQ(q.size(), k.strips.size()) << k.x2;
		for (size_t i = 0; i < q.size(); i++) {
			EXPECT_EQ(q[i].v[0].x, k.strips[i].first * 10) << i;
			EXPECT_EQ(q[i].v[1].x, k.strips[i].second * 10) << i;
			if (i > 0) {
				EXPECT_EQ(q[i].cols[0], q[i - 1].cols[1]) << "strips continue their colours " << i;
			}
		}
	}
	EXPECT_EQ(packed(q[3].cols, 1) & 0xFF, textApplyProjectionColour(46, 8, 0x80) & 0xFF);
}

TEST_F(MenuGfx, ParticlesNeverSeedInTheCentralBox)
{
	for (u64 seed = 1; seed <= 40; seed++) {
		rngSetSeed(seed);
		menugfxFreeParticles();
		g_Vars.diffframe240f = 400.0f; /* many particles pass 0 and are re-seeded */
		for (int frame = 0; frame < 6; frame++) {
			gfxSwapBuffers();
			menugfxRenderBgSuccess(start());
			for (int i = 0; i < MENUGFX_NUM_PARTICLES; i++) {
				const f32 *p = &g_MenuParticles[i * 3];
				// A position is refused only when both coordinates are inside the box; x = 0 is
				// allowed as long as y is at least 480 away from the centre.
				ASSERT_FALSE(fabsf(p[0]) < 640.0f && fabsf(p[1]) < 480.0f) << seed << " " << i;
				ASSERT_GE(p[0], -5000.0f);
				ASSERT_LT(p[0], 5000.0f);
				ASSERT_LE(p[2], 0.0f);
			}
		}
	}
	EXPECT_EQ((void *)g_MenuParticles, (void *)s_GunMem);
	// The array's size in bytes, which has to stay within the 4096 of s_GunMem.
	EXPECT_EQ(menugfxGetParticleArraySize(), 3360u);
}

TEST_F(MenuGfx, GreyParticlesMoveAtTwoFifths)
{
	// Returns the depth of particle 2 before and after one unit of time. The first draw runs with
	// no time passing, so it only seeds the array. The same seed for both stages gives the same
	// start, which makes the two distances comparable.
	auto step = [&](s32 stage) {
		g_StageIndex = stage;
		rngSetSeed(77);
		menugfxFreeParticles();
		g_Vars.diffframe240f = 0.0f;
		menugfxRenderBgSuccess(start());
		// A copy, because the next draw moves the particles in place.
		std::vector<f32> before(g_MenuParticles, g_MenuParticles + 3 * MENUGFX_NUM_PARTICLES);
		g_Vars.diffframe240f = 1.0f;
		gfxSwapBuffers();
		menugfxRenderBgSuccess(start());
		return std::pair(before[2 * 3 + 2], g_MenuParticles[2 * 3 + 2]);
	};
	auto [n0, n1] = step(0);
	auto [g0, g1] = step(25);
	EXPECT_EQ(n0, g0);
	EXPECT_FLOAT_EQ(n1 - n0, 3.0f * 5.0f); /* particle 2 moves at (2 mod 5 + 1) x k */
	EXPECT_FLOAT_EQ(g1 - g0, 3.0f * 2.0f);
}

TEST_F(MenuGfx, SuccessBackgroundDrawsFadeLevelsAndNothingWithoutGunMemory)
{
	// Drawn once only to have the particle array created; its contents are replaced below.
	menugfxRenderBgSuccess(start());
	// Place particles at chosen depths: the level decides the colour; level 5 and z >= 0 are not drawn.
	const f32 zs[] = {-100.0f, -6600.0f, -6880.0f, -7900.0f, -7999.0f, -8500.0f};
	for (int i = 0; i < MENUGFX_NUM_PARTICLES; i++) {
		g_MenuParticles[i * 3 + 0] = 1000.0f;
		g_MenuParticles[i * 3 + 1] = 1000.0f;
		g_MenuParticles[i * 3 + 2] = i < 6 ? zs[i] : -9000.0f;
	}
	// No time passes in the next draw, so the depths just written are the ones drawn.
	g_Vars.diffframe240f = 0.0f;
	gfxSwapBuffers();
	std::vector<Cmd> c = decode(start(), menugfxRenderBgSuccess(start()));
	std::vector<const Vtx *> drawn;
	const u32 *cols = nullptr;
	for (size_t i = 0; i + 1 < c.size(); i++) {
		if (c[i].w0 == 0x074C0050u) {
			cols = (const u32 *)c[i].w1;
		}
		// 0x3C is 60 bytes, five vertices of 12. The exact triangle row after it separates a
		// particle from other vertex loads.
		if (c[i].w0 == 0x0440003Cu && c[i + 1] == (Cmd{0xB1001432, 0x40302010})) {
			drawn.push_back((const Vtx *)c[i].w1);
		}
	}
	ASSERT_NE(cols, nullptr);
	ASSERT_EQ(drawn.size(), 5u); /* levels 0, 0, 1, 4, 4; -8500 is level 6 */
	// These are 127 * n / 5 cut to whole numbers, for n from 1 to 5. Level 0, the nearest, takes
	// the last entry, hence the index 4 - level below.
	const u32 centreAlpha[] = {25, 50, 76, 101, 127};
	const s32 levels[] = {4, 4, 1, 0, 0}; /* drawn from the last particle down */
	for (size_t k = 0; k < drawn.size(); k++) {
		EXPECT_EQ(packed(cols, drawn[k][0].colour / 4) & 0xFF, centreAlpha[4 - levels[k]]) << k;
		EXPECT_EQ(drawn[k][0].z, (s16)zs[4 - k]) << k;
	}
	EXPECT_EQ(packed(cols, 1), 0xAAAAFF00u | 16);
	EXPECT_EQ(packed(cols, 3), 0xFFAAFF00u | 16);

	s_GunMemPtr = nullptr;
	// Gives up the array still held, so that the next draw has to ask for the memory again and
	// meets the null. It then returns its input pointer, which means that no command was written.
	menugfxFreeParticles();
	EXPECT_EQ(menugfxRenderBgSuccess(start()), start());
	EXPECT_EQ(g_MenuParticles, nullptr);
}

} // namespace
