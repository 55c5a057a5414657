#include <gtest/gtest.h>

#include <cmath>

#include <string.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "gbi_builder.h"
#include "gfx_pc_internal.h"
#include "gfx_recording_api.h"
#include "modasset_compiler.h"
#include "system.h"

using namespace gbi;

namespace {

/* Positions divided by 128 (exact in fixed point), w = 1. */
const float kProjection[4][4] = {
	{1.0f / 128, 0, 0, 0}, {0, 1.0f / 128, 0, 0}, {0, 0, 1.0f / 128, 0}, {0, 0, 0, 1}};

class GfxTri : public testing::Test {
protected:
	Mtx proj = mtxFromFloat(kProjection);
	Mtx ident = mtxIdentity();

	void SetUp() override
	{
		gfxTestResetRenderer();
	}

	void TearDown() override
	{
		EXPECT_EQ(gfxRecorder().layout_errors, 0) << "a draw disagrees with its program's vertex layout";
		EXPECT_EQ(gfxRecorder().text_overflows, 0) << "a program's GLSL did not fit its buffer";
	}

	/* Matrices and an opaque one-cycle shade combiner. */
	DisplayList begin()
	{
		DisplayList dl;
		dl.mtx(&proj, GBI_MTX_PROJECTION | GBI_MTX_LOAD).mtx(&ident, GBI_MTX_LOAD).setCycleType(GBI_H_CYC_1CYCLE)
			.setRenderMode(0).combine1(ccShade());
		return dl;
	}

	void run(DisplayList &dl)
	{
		gfx_run_dl(dl.data());
		gfx_flush();
	}

	static std::vector<std::vector<float>> vertsOf(const GfxRecord *d)
	{
		std::vector<std::vector<float>> out;
		const int n = gfxRecFloatsPerVertex(*d);
		for (size_t i = 0; i + n <= d->floats.size(); i += n) {
			out.emplace_back(d->floats.begin() + i, d->floats.begin() + i + n);
		}
		return out;
	}

	static size_t drawnTriangles()
	{
		size_t n = 0;
		for (const GfxRecord *d : gfxRecorder().draws()) {
			n += d->tris;
		}
		return n;
	}
};

const Col kColors[4] = {col(255, 0, 0, 255), col(0, 255, 0, 128), col(0, 0, 255, 0), col(51, 102, 153, 204)};

// Counter-clockwise on screen: (0,0), (64,0), (0,64).
const Vtx kCcw[3] = {vtx(0, 0, 0, 0), vtx(64, 0, 0, 1), vtx(0, 64, 0, 2)};

// [SECTION] vertex streams

TEST_F(GfxTri, GouraudTriangleStreamsPositionsAndShade)
{
	DisplayList dl = begin();
	dl.colors(4, kColors).vertices(0, 3, kCcw).tri1(0, 1, 2).endDl();
	run(dl);
	auto draws = gfxRecorder().draws();
	ASSERT_EQ(draws.size(), 1u);
	EXPECT_EQ(draws[0]->tris, 1u);
	auto v = vertsOf(draws[0]);
	ASSERT_EQ(v.size(), 3u);
	ASSERT_EQ(v[0].size(), 7u); // position and one colour input without alpha
	const float expected[3][7] = {
		{0, 0, 0, 1, 1, 0, 0},
		{0.5f, 0, 0, 1, 0, 1, 0},
		{0, 0.5f, 0, 1, 0, 0, 1},
	};
	for (int i = 0; i < 3; i++) {
		for (int k = 0; k < 7; k++) {
			EXPECT_FLOAT_EQ(v[i][k], expected[i][k]) << "vertex " << i << " float " << k;
		}
	}
}

TEST_F(GfxTri, ReusedVerticesFollowColourAndVertexChanges)
{
	// Triangles reuse the state and the per-vertex floats of the ones
	// before; each change in between must still reach the stream.
	static const Vtx moved[3] = {vtx(8, 0, 0, 3), vtx(72, 0, 0, 3), vtx(8, 64, 0, 3)};
	DisplayList dl = begin();
	dl.setRenderMode(blender(0, 0, 1, 0, 0, 0, 1, 0)).combine1({CC_PRIMITIVE, CC_0, CC_SHADE, CC_D_0, AC_PRIMITIVE, AC_0, AC_SHADE, AC_0})
		.setPrimColor(10, 20, 30, 40).colors(4, kColors).vertices(0, 3, kCcw)
		.tri1(0, 1, 2)
		.setPrimColor(200, 100, 50, 25).tri1(0, 1, 2)   // new constant colour
		.vertices(0, 3, moved).tri1(0, 1, 2)           // new vertices in the same slots
		.tri4({{0, 1, 2}, {0, 1, 2}, {0, 0, 0}, {0, 0, 0}})
		.endDl();
	run(dl);
	auto draws = gfxRecorder().draws();
	std::vector<std::vector<float>> v;
	for (const GfxRecord *d : draws) {
		auto part = vertsOf(d);
		v.insert(v.end(), part.begin(), part.end());
	}
	ASSERT_EQ(v.size(), 15u);
	ASSERT_EQ(v[0].size(), 12u); // position, primitive and shade inputs with alpha
	EXPECT_FLOAT_EQ(v[0][4], 10 / 255.0f);
	EXPECT_FLOAT_EQ(v[3][4], 200 / 255.0f);
	EXPECT_FLOAT_EQ(v[3][7], 25 / 255.0f);
	EXPECT_FLOAT_EQ(v[1][8], 0.0f);          // shade of kCcw[1]: colour 1 is green
	EXPECT_FLOAT_EQ(v[1][9], 1.0f);
	EXPECT_FLOAT_EQ(v[7][8], 51 / 255.0f);   // moved[1] uses colour 3
	EXPECT_NE(v[6][0], v[3][0]);             // moved position
	for (int i = 9; i < 15; i++) {           // the four-triangle command repeats the last triangle
		EXPECT_EQ(v[i], v[6 + i % 3]) << i;
	}
}

TEST_F(GfxTri, FourTriangleCommandsSeeEveryChangeBetweenThem)
{
	// Four-triangle commands separated only by vertex loads keep the state
	// checked before; any other command in between, a called list too, and
	// commands whose triangles were all culled leave it to be checked again.
	DisplayList sub;
	sub.setPrimColor(40, 0, 0, 255).endDl();
	DisplayList dl = begin();
	dl.combine1({CC_PRIMITIVE, CC_0, CC_SHADE, CC_D_0, AC_PRIMITIVE, AC_0, AC_SHADE, AC_0})
		.setGeometryMode(GBI_G_CULL_BACK).setPrimColor(10, 0, 0, 255).colors(4, kColors).vertices(0, 3, kCcw)
		.tri4({{0, 2, 1}}).setPrimColor(20, 0, 0, 255).tri4({{0, 2, 1}})
		.vertices(0, 3, kCcw).tri4({{0, 1, 2}}).vertices(0, 3, kCcw).tri4({{0, 1, 2}})
		.setPrimColor(30, 0, 0, 255).tri4({{0, 1, 2}})
		.call(sub.data()).vertices(0, 3, kCcw).tri4({{0, 1, 2}})
		.endDl();
	run(dl);
	std::vector<std::vector<float>> v;
	for (const GfxRecord *d : gfxRecorder().draws()) {
		auto part = vertsOf(d);
		v.insert(v.end(), part.begin(), part.end());
	}
	ASSERT_EQ(v.size(), 12u);
	const float expected[4] = {20, 20, 30, 40};
	for (int t = 0; t < 4; t++) {
		EXPECT_FLOAT_EQ(v[3 * t][4], expected[t] / 255.0f) << "triangle " << t;
	}
}

void loadTexture32(DisplayList &dl, const void *texels, uint32_t cms, uint32_t cmt, uint32_t shifts, uint32_t lrs);

TEST_F(GfxTri, FourTriangleCommandsDrawWhatSingleTrianglesDraw)
{
	// Random meshes through four-triangle commands against the same
	// triangles one command each, under every culling mode, with unused
	// triangles, vertices outside the view, partial loads at any slot and
	// batches that fill up inside a command: the same draws with the same
	// streams. Then the same meshes in other vertex layouts: textured with
	// and without perspective, point and bilinear; fog with two cycles and
	// a constant input after the shade; shade alpha blended.
	std::mt19937 rng(5), partialRng(9), coordRng(13);
	auto r = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
	auto pr = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(partialRng); };
	static Vtx blocks[3][16];
	for (auto &block : blocks) {
		for (Vtx &x : block) {
			x = vtx((int16_t)r(-200, 200), (int16_t)r(-200, 200), (int16_t)r(-100, 100), (uint8_t)r(0, 3));
		}
	}
	for (auto &block : blocks) {
		for (Vtx &x : block) {
			x.s = (int16_t)std::uniform_int_distribution<int>(-4096, 4096)(coordRng);
			x.t = (int16_t)std::uniform_int_distribution<int>(-4096, 4096)(coordRng);
		}
	}
	static uint16_t texels[32 * 32];
	using Layout = void (*)(DisplayList &);
	const Layout layouts[] = {
		[](DisplayList &) {},
		[](DisplayList &dl) {
			dl.rdpSetOtherMode(0, 0).combine1(ccModulateTexel0()).texture(0x8000, 0x8000, 0, 0);
			loadTexture32(dl, texels, 0, 0, 0, 31 << 2);
		},
		[](DisplayList &dl) {
			dl.rdpSetOtherMode(GBI_H_TEXT_PERSP | 0x2000, 0).combine1(ccModulateTexel0()).texture(0x8000, 0x4000, 0, 0);
			loadTexture32(dl, texels, 0, 0, 1, 31 << 2);
		},
		[](DisplayList &dl) {
			const Cycle c2 = {CC_COMBINED, CC_0, CC_PRIMITIVE, CC_D_0, AC_COMBINED, AC_0, AC_PRIMITIVE, AC_0};
			dl.setCycleType(GBI_H_CYC_2CYCLE).combine(ccModulateTexel0(), c2).setPrimColor(0, 51, 102, 255)
				.setRenderMode(blender(3, 0, 0, 1, 0, 0, 0, 1)).setGeometryMode(GBI_G_FOG).fogFactor(128, 64)
				.setFogColor(255, 51, 0, 200).texture(0x8000, 0x8000, 0, 0);
			loadTexture32(dl, texels, 0, 0, 0, 31 << 2);
		},
		[](DisplayList &dl) { dl.setRenderMode(blender(0, 0, 1, 0, 0, 0, 1, 0)); },
	};
	struct Draw {
		size_t tris;
		std::vector<float> floats;
		bool operator==(const Draw &) const = default;
	};
	auto drawsOf = [](DisplayList &dl) {
		gfxTestResetRenderer();
		gfx_run_dl(dl.data());
		gfx_flush();
		std::vector<Draw> out;
		for (const GfxRecord *d : gfxRecorder().draws()) {
			out.push_back({d->tris, d->floats});
		}
		return out;
	};
	const uint32_t culls[] = {0u, (uint32_t)GBI_G_CULL_BACK, (uint32_t)GBI_G_CULL_FRONT, (uint32_t)GBI_G_CULL_BOTH};
	for (size_t l = 0; l < sizeof(layouts) / sizeof(layouts[0]); l++) {
		for (const uint32_t cull : culls) {
			DisplayList four = begin(), one = begin();
			for (DisplayList *dl : {&four, &one}) {
				layouts[l](*dl);
				dl->clearGeometryMode(GBI_G_CULL_BOTH).setGeometryMode(cull).colors(4, kColors);
			}
			size_t listed = 0;
			for (int command = 0; command < 150; command++) {
				if (command % 5 == 0) {
					four.vertices(0, 16, blocks[command % 3]);
					one.vertices(0, 16, blocks[command % 3]);
				} else if (command % 5 == 3) {
					// A few slots from another block (some inside the view,
					// some outside), loaded one at a time or four at a time.
					const int first = pr(0, 15), count = pr(1, 16 - first);
					const Vtx *from = &blocks[(command + 1) % 3][pr(0, 16 - count)];
					four.vertices((uint32_t)first, (uint32_t)count, from);
					one.vertices((uint32_t)first, (uint32_t)count, from);
				}
				uint32_t t[4][3];
				for (auto &tri : t) {
					for (uint32_t &slot : tri) {
						slot = (uint32_t)r(0, 15);
					}
					if (r(0, 5) == 0) {
						tri[0] = tri[1] = tri[2] = 0; // unused
					}
				}
				four.tri4({{t[0][0], t[0][1], t[0][2]}, {t[1][0], t[1][1], t[1][2]}, {t[2][0], t[2][1], t[2][2]},
					{t[3][0], t[3][1], t[3][2]}});
				for (auto &tri : t) {
					if (tri[0] | tri[1] | tri[2]) {
						one.tri1(tri[0], tri[1], tri[2]);
						listed++;
					}
				}
			}
			four.endDl();
			one.endDl();
			const std::vector<Draw> expected = drawsOf(one), got = drawsOf(four);
			size_t drawn = 0;
			for (const Draw &d : expected) {
				drawn += d.tris;
			}
			if (cull == 0) {
				EXPECT_GT(drawn, 256u); // more than one batch
				EXPECT_LT(drawn, listed); // some wholly outside the view
			} else if (cull == GBI_G_CULL_BOTH) {
				EXPECT_EQ(drawn, 0u);
			}
			EXPECT_EQ(expected.size(), got.size()) << "layout " << l << " cull " << cull;
			EXPECT_TRUE(expected == got) << "layout " << l << " cull " << cull;
		}
	}
}

TEST_F(GfxTri, RunsOfFourTriangleCommandsSpendTheBudgetOneByOne)
{
	// Colours and vertices (two commands), then six four-triangle commands
	// of one triangle each: the budget ends the run where it runs out.
	DisplayList dl;
	dl.colors(4, kColors).vertices(0, 3, kCcw);
	for (int i = 0; i < 6; i++) {
		dl.tri4({{0, 1, 2}});
	}
	dl.endDl();
	const uint32_t saved = gfx_dl_command_budget;
	const struct {
		uint32_t budget;
		size_t tris;
	} cases[] = {{2, 0}, {3, 1}, {7, 5}, {8, 6}, {9, 6}};
	for (const auto &c : cases) {
		gfxTestResetRenderer();
		DisplayList setup = begin();
		setup.endDl();
		run(setup);
		gfx_dl_command_budget = c.budget;
		run(dl);
		gfx_dl_command_budget = saved;
		EXPECT_EQ(drawnTriangles(), c.tris) << "budget " << c.budget;
	}
}

TEST_F(GfxTri, FlatTriangleFromPrimitiveColourWithAlpha)
{
	DisplayList dl = begin();
	// Translucent: memory colour weighted by 1 - alpha.
	dl.setRenderMode(blender(0, 0, 1, 0, 0, 0, 1, 0)).combine1(ccPrimitive()).setPrimColor(10, 20, 30, 40)
		.colors(4, kColors).vertices(0, 3, kCcw).tri1(0, 1, 2).endDl();
	run(dl);
	auto draws = gfxRecorder().draws();
	ASSERT_EQ(draws.size(), 1u);
	auto v = vertsOf(draws[0]);
	ASSERT_EQ(v[0].size(), 8u);
	for (int i = 0; i < 3; i++) {
		EXPECT_FLOAT_EQ(v[i][4], 10 / 255.0f);
		EXPECT_FLOAT_EQ(v[i][5], 20 / 255.0f);
		EXPECT_FLOAT_EQ(v[i][6], 30 / 255.0f);
		EXPECT_FLOAT_EQ(v[i][7], 40 / 255.0f);
	}
	auto blend = gfxRecorder().of(GfxRecord::USE_ALPHA);
	ASSERT_EQ(blend.size(), 1u);
	EXPECT_EQ(blend[0]->a[0], 1);
	EXPECT_EQ(blend[0]->a[1], 0);
	EXPECT_EQ(blend[0]->a[2], 0);
	EXPECT_EQ(draws[0]->id1 & SHADER_OPT_ALPHA, SHADER_OPT_ALPHA);
}

TEST_F(GfxTri, OneInOneOutTriangleCommands)
{
	static Vtx v[16];
	for (int i = 0; i < 16; i++) {
		v[i] = vtx((int16_t)(i * 4), (int16_t)(i % 2 ? 64 : 0), 0, (uint8_t)(i & 3));
	}
	struct Case {
		const char *name;
		Gfx cmd;
		size_t tris;
		float firstX;
	} cases[] = {
		{"tri1 bytes 0,10,20", cmd(op(GBI_TRI1), 0x000a14), 1, 0.0f},
		{"tri4 all zero", cmd(op(GBI_TRI4), 0), 0, 0},
		{"tri4 second group only", cmd(op(GBI_TRI4) | 0x30, 0x2100), 1, 4 / 128.0f},
		{"tri4 four groups", cmd(op(GBI_TRI4) | 0x3333, 0x21212121), 4, 4 / 128.0f},
	};
	for (const Case &c : cases) {
		gfxTestResetRenderer();
		DisplayList dl = begin();
		dl.colors(4, kColors).vertices(0, 16, v).add(c.cmd).endDl();
		run(dl);
		EXPECT_EQ(drawnTriangles(), c.tris) << c.name;
		if (c.tris) {
			EXPECT_FLOAT_EQ(vertsOf(gfxRecorder().draws()[0])[0][0], c.firstX) << c.name;
		}
	}
}

TEST_F(GfxTri, TwoHundredFiftySeventhTriangleStartsASecondDraw)
{
	DisplayList dl = begin();
	dl.colors(4, kColors).vertices(0, 3, kCcw);
	for (int i = 0; i < 257; i++) {
		dl.tri1(0, 1, 2);
	}
	dl.endDl();
	gfx_run_dl(dl.data());
	// The 256th flushed at once; the 257th waits for the frame's end.
	ASSERT_EQ(gfxRecorder().draws().size(), 1u);
	EXPECT_EQ(gfxRecorder().draws()[0]->tris, 256u);
	gfx_flush();
	auto draws = gfxRecorder().draws();
	ASSERT_EQ(draws.size(), 2u);
	EXPECT_EQ(draws[1]->tris, 1u);
}

TEST_F(GfxTri, SegmentedVerticesThroughCallsAndBranches)
{
	static Vtx block[8];
	for (int i = 0; i < 8; i++) {
		block[i] = vtx((int16_t)(i * 8), (int16_t)(i % 3 * 8), 0, (uint8_t)(i & 3));
	}
	DisplayList tail;
	tail.vtxAt(0, 3, segAddr(6, 3 * sizeof(Vtx))).tri1(0, 1, 2).endDl();
	DisplayList sub;
	sub.vtxAt(0, 3, segAddr(6, 0)).tri1(0, 1, 2).branch(tail.data()).tri1(0, 0, 0).endDl();
	DisplayList dl = begin();
	dl.segment(6, block).colAt(4, ptr(kColors)).call(sub.data()).vtxAt(0, 3, segAddr(6, 5 * sizeof(Vtx)))
		.tri1(0, 1, 2).endDl();
	run(dl);
	auto v = vertsOf(gfxRecorder().draws()[0]);
	ASSERT_EQ(v.size(), 9u);
	EXPECT_FLOAT_EQ(v[0][0], 0.0f);            // block[0] from the sub-list
	EXPECT_FLOAT_EQ(v[3][0], 24 / 128.0f);     // block[3] after the branch
	EXPECT_FLOAT_EQ(v[6][0], 40 / 128.0f);     // block[5] back in the root
}

// [SECTION] rejection and culling

TEST_F(GfxTri, CullingByWinding)
{
	// Clockwise: the same corners in the other order; degenerate: a line.
	static const Vtx cw[3] = {vtx(0, 0, 0), vtx(0, 64, 0), vtx(64, 0, 0)};
	static const Vtx line[3] = {vtx(0, 0, 0), vtx(32, 32, 0), vtx(64, 64, 0)};
	struct Case {
		uint32_t mode;
		const Vtx *v;
		size_t tris;
	} cases[] = {
		{0, kCcw, 1}, {0, cw, 1}, {0, line, 1},
		{GBI_G_CULL_BACK, kCcw, 1}, {GBI_G_CULL_BACK, cw, 0}, {GBI_G_CULL_BACK, line, 0},
		{GBI_G_CULL_FRONT, kCcw, 0}, {GBI_G_CULL_FRONT, cw, 1}, {GBI_G_CULL_FRONT, line, 0},
		{GBI_G_CULL_BOTH, kCcw, 0}, {GBI_G_CULL_BOTH, cw, 0},
	};
	for (const Case &c : cases) {
		gfxTestResetRenderer();
		DisplayList dl = begin();
		dl.setGeometryMode(c.mode).colors(4, kColors).vertices(0, 3, c.v).tri1(0, 1, 2).endDl();
		run(dl);
		EXPECT_EQ(drawnTriangles(), c.tris) << "mode " << std::hex << c.mode;
	}

	// An odd number of vertices behind the eye turns the winding around.
	const float flip[4][4] = {{1.0f / 128, 0, 0, 0}, {0, 1.0f / 128, 0, 0}, {0, 0, 1.0f / 128, 0}, {0, 0, 0, -1}};
	Mtx behind = mtxFromFloat(flip);
	DisplayList dl = begin();
	dl.extraGeometryMode(0, GBI_X_KEEP_CLIPPED).mtx(&behind, GBI_MTX_PROJECTION | GBI_MTX_LOAD)
		.setGeometryMode(GBI_G_CULL_BACK).colors(4, kColors).vertices(0, 3, cw).tri1(0, 1, 2).endDl();
	gfxTestResetRenderer();
	run(dl);
	EXPECT_EQ(drawnTriangles(), 1u);
}

TEST_F(GfxTri, TrianglesWhollyOutsideOneClipPlane)
{
	// All three left of the left plane (x < -w); then straddling two planes.
	static const Vtx left[3] = {vtx(-300, 0, 0), vtx(-200, 10, 0), vtx(-250, 60, 0)};
	static const Vtx corner[3] = {vtx(-300, 0, 0), vtx(0, 300, 0), vtx(-300, 300, 0)};
	DisplayList dl = begin();
	dl.colors(4, kColors).vertices(0, 3, left).tri1(0, 1, 2).vertices(0, 3, corner).tri1(0, 1, 2).endDl();
	run(dl);
	EXPECT_EQ(drawnTriangles(), 1u); // the corner one shares no single plane

	gfxTestResetRenderer();
	DisplayList keep = begin();
	keep.extraGeometryMode(0, GBI_X_KEEP_CLIPPED).colors(4, kColors).vertices(0, 3, left).tri1(0, 1, 2).endDl();
	run(keep);
	EXPECT_EQ(drawnTriangles(), 1u);
}

TEST_F(GfxTri, FourTriangleCommandsClipAfterPartialLoads)
{
	// Slots reloaded in part (one at a time, four at a time or both, from
	// any slot) with vertices right of the right plane or inside the view:
	// the commands drop exactly the triangles {s, s + 1, s + 2} whose three
	// vertices are all outside.
	static Vtx inside[16], outside[16];
	for (int i = 0; i < 16; i++) {
		const int16_t x = (int16_t)(i * 37 % 100 - 50), y = (int16_t)(i * 53 % 100 - 50);
		inside[i] = vtx(x, y, 0, (uint8_t)(i % 4));
		outside[i] = vtx((int16_t)(x + 250), y, 0, (uint8_t)(i % 4));
	}
	struct Case {
		int first, count;
		bool outsideFirst;
	};
	const Case cases[] = {{0, 1, false}, {3, 2, false}, {5, 7, false}, {13, 3, false}, {12, 4, false},
		{1, 14, false}, {0, 16, false}, {6, 3, true}, {0, 5, true}, {9, 7, true}, {2, 12, true}};
	for (const Case &c : cases) {
		const Vtx *base = c.outsideFirst ? outside : inside, *part = c.outsideFirst ? inside : outside;
		gfxTestResetRenderer();
		DisplayList dl = begin();
		dl.clearGeometryMode(GBI_G_CULL_BOTH).colors(4, kColors).vertices(0, 16, base);
		dl.vertices((uint32_t)c.first, (uint32_t)c.count, part + c.first);
		for (uint32_t s = 0; s < 16; s += 4) {
			auto tri = [](uint32_t t) { return std::array<uint32_t, 3>{t % 16, (t + 1) % 16, (t + 2) % 16}; };
			const auto a = tri(s), b = tri(s + 1), d = tri(s + 2), e = tri(s + 3);
			dl.tri4({{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {d[0], d[1], d[2]}, {e[0], e[1], e[2]}});
		}
		dl.endDl();
		run(dl);
		size_t expected = 0;
		for (int s = 0; s < 16; s++) {
			int out = 0;
			for (int j = 0; j < 3; j++) {
				const int slot = (s + j) % 16;
				out += (slot >= c.first && slot < c.first + c.count) != c.outsideFirst;
			}
			expected += out < 3;
		}
		EXPECT_EQ(drawnTriangles(), expected) << "slots " << c.first << " +" << c.count;
	}
}

// [SECTION] GPU state

TEST_F(GfxTri, DepthModesAreSetOnlyWhenTheyChange)
{
	struct Case {
		uint32_t geometry, renderMode;
		int64_t test, update, compare, primitive, mode;
	} cases[] = {
		{GBI_G_ZBUFFER, GBI_L_Z_COMPARE | GBI_L_Z_UPDATE, 1, 1, 1, 0, 0},
		{GBI_G_ZBUFFER, GBI_L_Z_COMPARE | GBI_L_ZMODE_DEC, 1, 0, 1, 0, 0xc00},
		{GBI_G_ZBUFFER, GBI_L_Z_COMPARE | GBI_L_ZMODE_XLU, 1, 0, 1, 0, 0x800},
		{GBI_G_ZBUFFER, GBI_L_Z_COMPARE | GBI_L_Z_UPDATE | GBI_L_ZMODE_INTER, 1, 1, 1, 0, 0x400},
		{0, GBI_L_Z_UPDATE, 0, 1, 0, 0, 0},
	};
	DisplayList dl = begin();
	dl.colors(4, kColors).vertices(0, 3, kCcw);
	for (const Case &c : cases) {
		dl.clearGeometryMode(GBI_G_ZBUFFER).setGeometryMode(c.geometry).setRenderMode(c.renderMode)
			.tri1(0, 1, 2).tri1(0, 1, 2);
	}
	// Primitive depth turns the test on by itself.
	dl.clearGeometryMode(GBI_G_ZBUFFER).setRenderMode(0).setOtherModeL(2, 1, GBI_L_Z_SOURCE_PRIM).tri1(0, 1, 2);
	dl.endDl();
	run(dl);
	auto depth = gfxRecorder().of(GfxRecord::DEPTH_MODE);
	ASSERT_EQ(depth.size(), 6u);
	for (size_t i = 0; i < 5; i++) {
		const Case &c = cases[i];
		EXPECT_EQ(depth[i]->a[0], c.test) << i;
		EXPECT_EQ(depth[i]->a[1], c.update) << i;
		EXPECT_EQ(depth[i]->a[2], c.compare) << i;
		EXPECT_EQ(depth[i]->a[3], c.primitive) << i;
		EXPECT_EQ(depth[i]->a[4], c.mode) << i;
	}
	EXPECT_EQ(depth[5]->a[0], 1);
	EXPECT_EQ(depth[5]->a[3], 1);
	// Each change drew what was batched before it.
	EXPECT_EQ(gfxRecorder().draws().size(), 6u);
}

TEST_F(GfxTri, ViewportAndScissorReachTheWindow)
{
	gfxTestSetDimensions(640, 480, 320, 240);
	static const Vp vp = viewport(160, 120, 160, 120); // the whole native screen
	DisplayList dl = begin();
	dl.viewportAt(&vp).setScissor(0, 40, 20, 1240, 900).colors(4, kColors).vertices(0, 3, kCcw).tri1(0, 1, 2)
		.tri1(0, 1, 2).endDl();
	run(dl);
	auto vps = gfxRecorder().of(GfxRecord::VIEWPORT);
	ASSERT_EQ(vps.size(), 1u);
	EXPECT_EQ(vps[0]->a[0], 0);
	EXPECT_EQ(vps[0]->a[1], 0);
	EXPECT_EQ(vps[0]->a[2], 640);
	EXPECT_EQ(vps[0]->a[3], 480);
	auto sc = gfxRecorder().of(GfxRecord::SCISSOR);
	ASSERT_EQ(sc.size(), 1u);
	EXPECT_EQ(sc[0]->a[0], 20);  // 10 native pixels
	EXPECT_EQ(sc[0]->a[1], 30);  // GL rows from the bottom: 240 - 225 native
	EXPECT_EQ(sc[0]->a[2], 600); // 300 native pixels
	EXPECT_EQ(sc[0]->a[3], 440); // 220 native pixels
}

// A pass into a fixed-size framebuffer (the GUI's 512 x 512 model preview) gives its viewport and scissor in that
// framebuffer's pixels, rows up from its bottom edge; the window's mapping comes back after it.
TEST_F(GfxTri, APassIntoAFixedSizeFramebufferTakesItsViewportAndScissorInItsOwnPixels)
{
	gfxTestSetDimensions(640, 480, 320, 240);
	const int fb = gfx_create_framebuffer(512, 512, 0, 0);
	static const Vp part = viewport(128, 64, 192, 320); // 256 x 128 with its top left at (64, 256)
	static const Vp screen = viewport(160, 120, 160, 120);
	DisplayList dl = begin();
	dl.setFramebuffer((uint32_t)fb).viewportAt(&part).setScissor(0, 0, 0, 2048, 2048).colors(4, kColors)
		.vertices(0, 3, kCcw).tri1(0, 1, 2).setFramebuffer(0).viewportAt(&screen).setScissor(0, 40, 20, 1240, 900)
		.tri1(0, 1, 2).endDl();
	run(dl);
	auto vps = gfxRecorder().of(GfxRecord::VIEWPORT);
	ASSERT_EQ(vps.size(), 2u);
	EXPECT_EQ(vps[0]->a[0], 64);
	EXPECT_EQ(vps[0]->a[1], 128); // 512 - 384
	EXPECT_EQ(vps[0]->a[2], 256);
	EXPECT_EQ(vps[0]->a[3], 128);
	EXPECT_EQ(vps[1]->a[2], 640);
	EXPECT_EQ(vps[1]->a[3], 480);
	auto sc = gfxRecorder().of(GfxRecord::SCISSOR);
	ASSERT_EQ(sc.size(), 2u);
	EXPECT_EQ(sc[0]->a[0], 0);
	EXPECT_EQ(sc[0]->a[1], 0);
	EXPECT_EQ(sc[0]->a[2], 512);
	EXPECT_EQ(sc[0]->a[3], 512);
	EXPECT_EQ(sc[1]->a[0], 20);
	EXPECT_EQ(sc[1]->a[1], 30);
	EXPECT_EQ(sc[1]->a[2], 600);
	EXPECT_EQ(sc[1]->a[3], 440);
}

TEST_F(GfxTri, BlendModes)
{
	struct Case {
		uint32_t blend, extra;
		int64_t alpha, modulate, additive;
		uint32_t options;
	} cases[] = {
		{blender(0, 0, 1, 0, 0, 0, 1, 0), 0, 1, 0, 0, SHADER_OPT_ALPHA},
		{blender(0, 0, 1, 0, 0, 0, 1, 0), GBI_X_ALLOW_MODULATE, 1, 1, 0, SHADER_OPT_ALPHA},
		{blender(0, 1, 1, 2, 0, 1, 1, 2), GBI_X_ALLOW_MODULATE, 1, 0, 1,
			SHADER_OPT_ALPHA | SHADER_OPT_FOG | SHADER_OPT_ALPHA_FROM_FOG},
		{blender(3, 0, 0, 1, 0, 0, 0, 1), 0, 0, 0, 0, SHADER_OPT_FOG},
	};
	for (const Case &c : cases) {
		gfxTestResetRenderer();
		DisplayList dl = begin();
		dl.extraGeometryMode(0, c.extra).setRenderMode(c.blend).colors(4, kColors).vertices(0, 3, kCcw)
			.tri1(0, 1, 2).endDl();
		run(dl);
		auto ua = gfxRecorder().of(GfxRecord::USE_ALPHA);
		if (c.alpha || c.modulate || c.additive) {
			ASSERT_EQ(ua.size(), 1u);
			EXPECT_EQ(ua[0]->a[0], c.alpha);
			EXPECT_EQ(ua[0]->a[1], c.modulate);
			EXPECT_EQ(ua[0]->a[2], c.additive);
		} else {
			EXPECT_EQ(ua.size(), 0u); // opaque is the initial state
		}
		EXPECT_EQ(gfxRecorder().draws()[0]->id1 & 0xffff, c.options) << std::hex << c.blend;
	}
}

TEST_F(GfxTri, OptionBitsFromOtherModes)
{
	struct Case {
		const char *name;
		uint32_t l, h;
		bool grayscale;
		uint32_t options;
	} cases[] = {
		{"texture edge", GBI_L_CVG_X_ALPHA, 0, false, SHADER_OPT_ALPHA | SHADER_OPT_TEXTURE_EDGE},
		{"noise", 3, 0, false, SHADER_OPT_NOISE},
		{"threshold", 1, 0, false, SHADER_OPT_ALPHA_THRESHOLD},
		// Cycle 2 blends memory colour with a zero weight: translucent and invisible.
		{"invisible", 0x3100000, 0, false, SHADER_OPT_ALPHA | SHADER_OPT_INVISIBLE},
		{"grayscale", 0, 0, true, SHADER_OPT_GRAYSCALE},
		{"blur", 0, 0x1000, false, SHADER_OPT_BLUR},
		{"bilinear is no blur", 0, 0x2000, false, 0},
		{"two cycles", 0, GBI_H_CYC_2CYCLE, false, SHADER_OPT_2CYC},
	};
	for (const Case &c : cases) {
		gfxTestResetRenderer();
		DisplayList dl = begin();
		dl.rdpSetOtherMode(c.h, c.l).setGrayscale(c.grayscale).setGrayscaleColor(255, 128, 0, 64).colors(4, kColors)
			.vertices(0, 3, kCcw).tri1(0, 1, 2).endDl();
		run(dl);
		auto draws = gfxRecorder().draws();
		ASSERT_EQ(draws.size(), 1u) << c.name;
		EXPECT_EQ(draws[0]->id1 & 0xffff, c.options) << c.name;
		if (c.grayscale) {
			auto v = vertsOf(draws[0]);
			EXPECT_FLOAT_EQ(v[0][4], 1.0f);
			EXPECT_FLOAT_EQ(v[0][5], 128 / 255.0f);
			EXPECT_FLOAT_EQ(v[0][7], 64 / 255.0f);
		}
	}
}

TEST_F(GfxTri, FogColourAndFactorInTheStream)
{
	static const Vtx v[3] = {vtx(0, 0, 64), vtx(64, 0, 64), vtx(0, 64, -64)};
	DisplayList dl = begin();
	dl.setRenderMode(blender(3, 0, 0, 1, 0, 0, 0, 1)).setGeometryMode(GBI_G_FOG).fogFactor(128, 64)
		.setFogColor(255, 51, 0, 200).colors(4, kColors).vertices(0, 3, v).tri1(0, 1, 2).endDl();
	run(dl);
	auto vs = vertsOf(gfxRecorder().draws()[0]);
	ASSERT_EQ(vs[0].size(), 11u); // position, fog, one colour input
	EXPECT_FLOAT_EQ(vs[0][4], 1.0f);
	EXPECT_FLOAT_EQ(vs[0][5], 0.2f);
	EXPECT_FLOAT_EQ(vs[0][6], 0.0f);
	EXPECT_FLOAT_EQ(vs[0][7], 128 / 255.0f); // 128 x 0.5 + 64
	EXPECT_FLOAT_EQ(vs[2][7], 0.0f);         // 128 x -0.5 + 64
}

TEST_F(GfxTri, ClipParametersOfTheBackEnd)
{
	gfxRecorder().clip = {true, true};
	static const Vtx v[3] = {vtx(0, 64, 64), vtx(64, 0, 0), vtx(0, 0, 0)};
	DisplayList dl = begin();
	dl.colors(4, kColors).vertices(0, 3, v).tri1(0, 1, 2).endDl();
	run(dl);
	auto vs = vertsOf(gfxRecorder().draws()[0]);
	EXPECT_FLOAT_EQ(vs[0][1], -0.5f); // y inverted
	EXPECT_FLOAT_EQ(vs[0][2], 0.75f); // (z + w) / 2
}

// [SECTION] combiners and textures

/* A 32 x 32 RGBA16 texture loaded as one block into tile 0. */
void loadTexture32(DisplayList &dl, const void *texels, uint32_t cms, uint32_t cmt, uint32_t shifts = 0,
	uint32_t lrs = 31 << 2)
{
	dl.setTImg(0, 2, 1, texels).setTile(0, 2, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0).loadSync()
		.loadBlock(7, 0, 0, 32 * 32 - 1, 0).setTile(0, 2, 8, 0, 0, 0, cmt, 5, 0, cms, 5, shifts)
		.setTileSize(0, 0, 0, lrs, 31 << 2);
}

TEST_F(GfxTri, TexturedTriangleCoordinates)
{
	static uint16_t texels[32 * 32];
	static const Vtx v[3] = {vtx(0, 0, 0, 0, 0, 0), vtx(64, 0, 0, 1, 2048, 0), vtx(0, 64, 0, 2, 0, 1024)};
	struct Case {
		const char *name;
		uint32_t h;
		uint32_t shifts;
		float u1, v2;
		FilteringMode filter = FILTER_LINEAR;
	} cases[] = {
		// s 2048 x 0.5 = 1024 -> 32 texels -> halved without perspective -> / 32
		{"no perspective", 0, 0, 0.5f, 0.25f},
		{"perspective", GBI_H_TEXT_PERSP, 0, 1.0f, 0.5f},
		{"bilinear", GBI_H_TEXT_PERSP | 0x2000, 0, 32.5f / 32, 16.5f / 32},
		// The list's filter bit sets the shift, not the back-end's filter: nearest sampling of a list that
		// asks for bilinear taps still reads texel k around coordinate k.
		{"bilinear with filtering off", GBI_H_TEXT_PERSP | 0x2000, 0, 32.5f / 32, 16.5f / 32, FILTER_NONE},
		{"bilinear, no perspective, filtering off", 0x2000, 0, 16.5f / 32, 8.5f / 32, FILTER_NONE},
		{"bilinear under three-point", GBI_H_TEXT_PERSP | 0x2000, 0, 32.5f / 32, 16.5f / 32, FILTER_THREE_POINT},
		{"shift 1", GBI_H_TEXT_PERSP, 1, 0.5f, 0.5f},
		{"shift 15 (x 2)", GBI_H_TEXT_PERSP, 15, 2.0f, 0.5f},
	};
	for (const Case &c : cases) {
		gfxTestResetRenderer();
		gfxRecorder().filter = c.filter;
		DisplayList dl = begin();
		dl.rdpSetOtherMode(c.h, 0).combine1(ccModulateTexel0()).texture(0x8000, 0x8000, 0, 0);
		loadTexture32(dl, texels, 0, 0, c.shifts);
		dl.colors(4, kColors).vertices(0, 3, v).tri1(0, 1, 2).endDl();
		run(dl);
		auto draws = gfxRecorder().draws();
		ASSERT_EQ(draws.size(), 1u) << c.name;
		auto vs = vertsOf(draws[0]);
		ASSERT_EQ(vs[0].size(), 9u) << c.name; // position, u v, shade
		EXPECT_FLOAT_EQ(vs[1][4], c.u1) << c.name;
		EXPECT_FLOAT_EQ(vs[2][5], c.v2) << c.name;
		EXPECT_EQ(draws[0]->id1 & 0xf00, 0u) << c.name; // a whole wrapped tile needs no shader clamp
	}
	gfxRecorder().filter = FILTER_LINEAR;
}

TEST_F(GfxTri, TexturesOfOtherSizesDivideByTheirSize)
{
	// 24 x 20 texels: no reciprocal is exact, so coordinates are divided.
	static uint16_t texels[24 * 20];
	static const Vtx v[3] = {vtx(0, 0, 0, 0, 0, 0), vtx(64, 0, 0, 1, 2048, 0), vtx(0, 64, 0, 2, 0, 1024)};
	DisplayList dl = begin();
	dl.rdpSetOtherMode(GBI_H_TEXT_PERSP, 0).combine1(ccModulateTexel0()).texture(0x8000, 0x8000, 0, 0)
		.setTImg(0, 2, 1, texels).setTile(0, 2, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0).loadSync()
		.loadBlock(7, 0, 0, 24 * 20 - 1, 0).setTile(0, 2, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0)
		.setTileSize(0, 0, 0, 23 << 2, 19 << 2)
		.colors(4, kColors).vertices(0, 3, v).tri1(0, 1, 2).endDl();
	run(dl);
	auto draws = gfxRecorder().draws();
	ASSERT_EQ(draws.size(), 1u);
	auto vs = vertsOf(draws[0]);
	ASSERT_EQ(vs[0].size(), 9u);
	const volatile float width = 24.0f, height = 20.0f;
	EXPECT_EQ(vs[1][4], 32.0f / width); // s 2048 x 0.5 = 1024 -> 32 texels
	EXPECT_EQ(vs[2][5], 16.0f / height);
	EXPECT_EQ(vs[0][4], 0.0f);
}

TEST_F(GfxTri, PartialClampedTilesClampInTheShader)
{
	static uint16_t texels[32 * 32];
	static const Vtx v[3] = {vtx(0, 0, 0, 0, 0, 0), vtx(64, 0, 0, 1, 2048, 0), vtx(0, 64, 0, 2, 0, 1024)};
	DisplayList dl = begin();
	dl.rdpSetOtherMode(GBI_H_TEXT_PERSP, 0).combine1(ccModulateTexel0()).texture(0x8000, 0x8000, 0, 0);
	// S: clamp on a 16-texel tile of the 32-texel texture; T: clamp, whole.
	loadTexture32(dl, texels, 2, 2, 0, 15 << 2);
	dl.colors(4, kColors).vertices(0, 3, v).tri1(0, 1, 2);
	// The next triangle mirrors S too: still clamped in the shader.
	dl.setTile(0, 2, 8, 0, 0, 0, 2, 5, 0, 3, 5, 0).tri1(0, 1, 2).endDl();
	run(dl);
	auto draws = gfxRecorder().draws();
	ASSERT_GE(draws.size(), 1u);
	EXPECT_EQ(draws[0]->id1 & 0xf00, SHADER_OPT_TEXEL0_CLAMP_S);
	auto vs = vertsOf(draws[0]);
	ASSERT_EQ(vs[0].size(), 10u);
	EXPECT_FLOAT_EQ(vs[0][6], 15.5f / 32); // (tile width - 0.5) / texture width
	// The new cache entry starts repeating; the sampler then keeps T's clamp
	// and drops S's; mirroring stays on S.
	auto samplers = gfxRecorder().of(GfxRecord::SAMPLER);
	ASSERT_EQ(samplers.size(), 3u);
	EXPECT_EQ(samplers[0]->a[2], 0);
	EXPECT_EQ(samplers[0]->a[3], 0);
	EXPECT_EQ(samplers[1]->a[2], 0);
	EXPECT_EQ(samplers[1]->a[3], 2);
	EXPECT_EQ(samplers[2]->a[2], 1);
	ASSERT_NE(rendering_state.textures[0], nullptr);
	EXPECT_EQ(rendering_state.textures[0]->cms, 1);
}

TEST_F(GfxTri, NewClampMaskOnAKnownCombinerDrawsTheOldBatchFirst)
{
	// Texel 1 reads tile 0 (whole) while level of detail is on and tile 1
	// (a partial, clamped one) when it is off. Switching needs no texture
	// import, only a second program for the same combiner.
	static uint16_t texels[32 * 32];
	static const Vtx v[3] = {vtx(0, 0, 0, 0, 0, 0), vtx(64, 0, 0, 1, 2048, 0), vtx(0, 64, 0, 2, 0, 1024)};
	const Cycle texel1 = {CC_TEXEL1, CC_0, CC_SHADE, CC_D_0, AC_TEXEL1, AC_0, AC_SHADE, AC_0};
	DisplayList dl = begin();
	dl.rdpSetOtherMode(GBI_H_TEXT_PERSP, 0).combine1(texel1).texture(0x8000, 0x8000, 0, 0);
	loadTexture32(dl, texels, 0, 0);
	dl.setTile(0, 2, 8, 0, 1, 0, 0, 5, 0, 2, 5, 0).setTileSize(1, 0, 0, 15 << 2, 31 << 2)
		.setOtherModeH(16, 1, GBI_H_TEXT_LOD).colors(4, kColors).vertices(0, 3, v).tri1(0, 1, 2)
		.setOtherModeH(16, 1, 0).tri1(0, 1, 2).endDl();
	run(dl);
	auto draws = gfxRecorder().draws();
	ASSERT_EQ(draws.size(), 2u);
	EXPECT_EQ(draws[0]->id1 & 0xf00, 0u);
	EXPECT_EQ(draws[1]->id1 & 0xf00, SHADER_OPT_TEXEL1_CLAMP_S);
	EXPECT_EQ(gfxRecorder().count(GfxRecord::CREATE_SHADER), 2u);
}

TEST_F(GfxTri, TwoCycleCombinerFeedsBothInputs)
{
	static uint16_t texels[32 * 32];
	const Cycle c1 = ccModulateTexel0();
	const Cycle c2 = {CC_COMBINED, CC_0, CC_PRIMITIVE, CC_D_0, AC_COMBINED, AC_0, AC_PRIMITIVE, AC_0};
	DisplayList dl = begin();
	dl.setCycleType(GBI_H_CYC_2CYCLE).combine(c1, c2).setPrimColor(0, 51, 102, 255).texture(0x8000, 0x8000, 0, 0);
	loadTexture32(dl, texels, 0, 0);
	dl.colors(4, kColors).vertices(0, 3, kCcw).tri1(0, 1, 2).endDl();
	run(dl);
	auto draws = gfxRecorder().draws();
	ASSERT_EQ(draws.size(), 1u);
	EXPECT_EQ(draws[0]->id1 & SHADER_OPT_2CYC, SHADER_OPT_2CYC);
	// Items: cycle 1 texel0 x input 1 (shade), cycle 2 combined x input 2 (primitive).
	EXPECT_EQ(draws[0]->id0, 0x020d020d01080108ull);
	CCFeatures cc;
	gfx_cc_get_features(draws[0]->id0, draws[0]->id1, &cc);
	EXPECT_EQ(cc.c[0][0][0], SHADER_TEXEL0);
	EXPECT_EQ(cc.c[0][0][2], 1);
	EXPECT_EQ(cc.c[1][0][0], SHADER_COMBINED);
	EXPECT_EQ(cc.c[1][0][2], 2);
	EXPECT_EQ(cc.num_inputs, 2);
	auto vs = vertsOf(draws[0]);
	ASSERT_EQ(vs[0].size(), 12u);
	EXPECT_FLOAT_EQ(vs[1][7], 1.0f);          // input 1: vertex 1's shade green
	EXPECT_FLOAT_EQ(vs[1][11], 102 / 255.0f); // input 2: primitive blue
}

TEST_F(GfxTri, OneCycleIgnoresTheSecondCycle)
{
	const Cycle shade = ccShade(), prim = ccPrimitive();
	DisplayList dl = begin();
	dl.combine(shade, prim).colors(4, kColors).vertices(0, 3, kCcw).tri1(0, 1, 2).combine(shade, shade)
		.tri1(0, 1, 2).endDl();
	run(dl);
	// Two combiners (a new one draws the batch first), one program.
	EXPECT_EQ(gfxRecorder().draws().size(), 2u);
	EXPECT_EQ(gfxRecorder().count(GfxRecord::CREATE_SHADER), 1u);
	EXPECT_EQ(gfx_cc_pool_size(), 2u);
}

TEST_F(GfxTri, LevelOfDetailAndPrimitiveFractionInputs)
{
	// Colour: (env - 0) x lod fraction + 0; alpha: (0 - 0) x prim lod frac + 0 -> as c.
	const Cycle c = {CC_ENVIRONMENT, CC_0, CC_LOD_FRACTION, CC_D_0, AC_ENVIRONMENT, AC_0, AC_PRIM_LOD_FRAC, AC_0};
	const float far[4][4] = {{1.0f / 128, 0, 0, 0}, {0, 1.0f / 128, 0, 0}, {0, 0, 1.0f / 128, 0}, {0, 0, 0, 512}};
	Mtx m = mtxFromFloat(far);
	DisplayList dl = begin();
	dl.mtx(&m, GBI_MTX_PROJECTION | GBI_MTX_LOAD).setOtherModeH(16, 1, GBI_H_TEXT_LOD)
		.setRenderMode(blender(0, 0, 1, 0, 0, 0, 1, 0)).combine1(c).setEnvColor(10, 20, 30, 40)
		.setPrimColor(0, 0, 0, 0, 0, 99).colors(4, kColors).vertices(0, 3, kCcw).tri1(0, 1, 2).endDl();
	run(dl);
	auto vs = vertsOf(gfxRecorder().draws()[0]);
	ASSERT_EQ(vs[0].size(), 12u); // two inputs with alpha
	EXPECT_FLOAT_EQ(vs[0][4], 10 / 255.0f);
	EXPECT_FLOAT_EQ(vs[0][7], 40 / 255.0f);
	// Input 2: lod (w = 512: 0.3 x 0.5 + 0.7 = 0.85 -> 216) and prim lod fraction alpha.
	EXPECT_FLOAT_EQ(vs[0][8], 216 / 255.0f);
	EXPECT_FLOAT_EQ(vs[0][11], 99 / 255.0f);
}

// [SECTION] rectangles

TEST_F(GfxTri, FullScreenFillCoversWideWindows)
{
	static uint8_t cimg[4], zimg[4];
	gfxTestSetDimensions(1920, 1080, 320, 240);
	DisplayList dl = begin();
	dl.setCImg(0, 2, 320, cimg).setZImg(zimg).setCycleType(GBI_H_CYC_FILL).setFillColor(rgba5551(31, 0, 0, 1))
		.extraGeometryMode(0, 0x30).fillRect(0, 0, 1276, 956).endDl();
	run(dl);
	auto draws = gfxRecorder().draws();
	ASSERT_EQ(draws.size(), 1u);
	EXPECT_EQ(draws[0]->tris, 2u);
	auto v = vertsOf(draws[0]);
	ASSERT_EQ(v.size(), 6u);
	ASSERT_EQ(v[0].size(), 7u); // position and the fill colour as shade
	float minx = 1e9f, maxx = -1e9f;
	for (const auto &p : v) {
		minx = std::min(minx, p[0]);
		maxx = std::max(maxx, p[0]);
		EXPECT_FLOAT_EQ(p[4], 1.0f);
		EXPECT_FLOAT_EQ(p[5], 0.0f);
	}
	EXPECT_LE(minx, -1.0f);
	EXPECT_GE(maxx, 1.0f);
	// The rectangle drew over the whole native area and no geometry mode leaked.
	auto vps = gfxRecorder().of(GfxRecord::VIEWPORT);
	ASSERT_EQ(vps.size(), 1u);
	EXPECT_EQ(vps[0]->a[2], 1920);
	EXPECT_EQ(vps[0]->a[3], 1080);
	EXPECT_EQ(rdp.combine_mode, combineMode(ccShade(), ccShade()));
}

TEST_F(GfxTri, FillIntoTheDepthImageDrawsNothing)
{
	static uint8_t zimg[4];
	DisplayList dl = begin();
	dl.setCImg(0, 2, 320, zimg).setZImg(zimg).setCycleType(GBI_H_CYC_FILL).fillRect(0, 0, 1276, 956).endDl();
	run(dl);
	EXPECT_TRUE(gfxRecorder().draws().empty());
}

TEST_F(GfxTri, FillRectangleCorners)
{
	static uint8_t cimg[4];
	struct Case {
		uint32_t cycle;
		float right;
	} cases[] = {
		{GBI_H_CYC_FILL, 44 / 640.0f - 1.0f}, // inclusive: one more pixel
		{GBI_H_CYC_1CYCLE, 40 / 640.0f - 1.0f},
	};
	for (const Case &c : cases) {
		gfxTestResetRenderer();
		DisplayList dl = begin();
		dl.setCImg(0, 2, 320, cimg).setCycleType(c.cycle).setGeometryMode(GBI_G_CULL_BOTH).fillRect(0, 0, 40, 40)
			.endDl();
		run(dl);
		auto draws = gfxRecorder().draws();
		ASSERT_EQ(draws.size(), 1u);
		auto v = vertsOf(draws[0]);
		EXPECT_FLOAT_EQ(v[5][0], c.right); // upper-right corner of the second triangle
		EXPECT_FLOAT_EQ(v[0][1], 1.0f);
		EXPECT_EQ(rsp.geometry_mode, (uint32_t)GBI_G_CULL_BOTH);
	}
}

TEST_F(GfxTri, CopyCycleTextureRectangleStepsOneTexelPerPixel)
{
	static uint16_t texels[32 * 32];
	DisplayList dl = begin();
	loadTexture32(dl, texels, 0, 0);
	dl.setCycleType(GBI_H_CYC_COPY).setOtherModeH(12, 2, 0x2000).texRect(40, 40, 80, 80, 0, 0, 0, 4096, 1024)
		.endDl();
	rdp.first_tile_index = 3;
	run(dl);
	auto draws = gfxRecorder().draws();
	ASSERT_EQ(draws.size(), 1u);
	auto v = vertsOf(draws[0]);
	ASSERT_EQ(v[0].size(), 6u); // position and u v: texel 0 needs no inputs
	// Corner order: UL, LL, UR, LL, LR, UR. Eleven pixels wide (inclusive) map
	// to eleven texels of 32, without the filter offset.
	EXPECT_FLOAT_EQ(v[0][4], 0.0f);
	EXPECT_FLOAT_EQ(v[4][4], 11.0f / 32);
	EXPECT_FLOAT_EQ(v[4][5], 11.0f / 32);
	EXPECT_EQ(rdp.first_tile_index, 3);     // restored
	EXPECT_EQ(rdp.other_mode_h & 0x3000, 0x2000u);
	EXPECT_EQ(rdp.combine_mode, combineMode(ccShade(), ccShade()));
	CCFeatures cc;
	gfx_cc_get_features(draws[0]->id0, draws[0]->id1, &cc);
	EXPECT_EQ(cc.c[0][0][3], SHADER_TEXEL0);
}

TEST_F(GfxTri, FlippedAndWideTextureRectangles)
{
	static uint16_t texels[32 * 32];
	DisplayList dl = begin();
	loadTexture32(dl, texels, 0, 0);
	dl.setOtherModeH(19, 1, GBI_H_TEXT_PERSP).combine1(ccModulateTexel0())
		.texRect(0, 0, 32, 64, 0, 0, 0, 1024, 512, true)
		.texRectWide(-64, -8, 64, 8, 0, 32, 0, 1024, 1024).endDl();
	run(dl);
	auto v = vertsOf(gfxRecorder().draws()[0]);
	ASSERT_EQ(v.size(), 12u);
	// Flipped: s runs down the rectangle (64 quarter pixels = 16 texels), t across.
	EXPECT_FLOAT_EQ(v[1][4], 16.0f / 32); // lower-left gets (ls, ult)
	EXPECT_FLOAT_EQ(v[1][5], 0.0f);
	EXPECT_FLOAT_EQ(v[2][5], 4.0f / 32);  // upper-right gets (uls, lt): 32 quarter pixels x 0.5
	// Wide: negative coordinates reach left of the screen.
	EXPECT_FLOAT_EQ(v[6][0], -64 / 640.0f - 1.0f);
	EXPECT_FLOAT_EQ(v[6][4], 1.0f / 32);
}

TEST_F(GfxTri, ExtremeRectanglesAndViewportsStayDefined)
{
	// Found by the interpreter's fuzz target; under the sanitizers any
	// overflow here ends the test.
	static uint16_t texels[32 * 32];
	static const Vp inverted = viewport(-32768, -32768, 0, 0); // negative scale: a huge unsigned size
	DisplayList dl = begin();
	loadTexture32(dl, texels, 0, 0);
	dl.setOtherModeH(19, 1, GBI_H_TEXT_PERSP).combine1(ccModulateTexel0())
		// 24-bit corners with the largest steps: the far texel is 2^40 / 128 away.
		.texRectWide(-0x800000, -0x800000, 0x7fffff, 0x7fffff, 0, -32768, -32768, 32767, 32767)
		.viewportAt(&inverted).colors(4, kColors).vertices(0, 3, kCcw).tri1(0, 1, 2).endDl();
	run(dl);
	auto v = vertsOf(gfxRecorder().draws()[0]);
	ASSERT_GE(v.size(), 6u);
	const double lrs = std::floor((-32768.0 * 128 + 32767.0 * (double)(0x7fffff + 0x800000)) / 128.0);
	EXPECT_FLOAT_EQ(v[4][4] * 32, (float)lrs / 32.0f); // lower-right s, in texels of the 32-wide image
	EXPECT_EQ(gfxRecorder().count(GfxRecord::VIEWPORT), 2u);
}

TEST_F(GfxTri, ImageRectangleDescribesTheWholeImage)
{
	static uint16_t texels[64 * 16];
	DisplayList dl = begin();
	dl.setTImg(0, 2, 64, texels).setTile(0, 2, 16, 0, 2, 0, 0, 0, 0, 0, 0, 0).setTileSize(2, 0, 0, 63 << 2, 15 << 2)
		.setOtherModeH(19, 1, GBI_H_TEXT_PERSP).combine1(ccModulateTexel0())
		.imageRect(2, 64, 16, 0, 0, 0, 0, 64, 16, 64, 16).endDl();
	run(dl);
	EXPECT_EQ(rdp.texture_tile[2].line_size_bytes, 128u);
	EXPECT_EQ(rdp.texture_tile[2].width, 64);
	EXPECT_EQ(rdp.loaded_texture[0].size_bytes, 16u * 128);
	auto v = vertsOf(gfxRecorder().draws()[0]);
	EXPECT_FLOAT_EQ(v[4][4], 1.0f); // lower-right at the image's far corner
	EXPECT_FLOAT_EQ(v[4][5], 1.0f);
}

// [SECTION] generated-mesh audit

TEST_F(GfxTri, GeneratedMeshAuditLogsSegmentFourAndFiveLoads)
{
	static const Vtx v[3] = {vtx(0, 0, 0), vtx(64, 0, 0), vtx(0, 64, 0)};
	auto countAudit = []() {
		int n = 0;
		for (s32 i = 0; i < sysLogEntryGetCount(); i++) {
			const LogEntry *e = sysLogEntryGet(i);
			if (e && strstr(e->text, "RASTREL.GEN.VTX: seg=")) {
				n++;
			}
		}
		return n;
	};
	const int before = countAudit();
	DisplayList dl = begin();
	dl.segment(4, v).segment(3, v).colors(4, kColors).setGeometryMode(GBI_G_CULL_BACK)
		.vtxAt(0, 3, segAddr(4, 0)).vtxAt(0, 3, segAddr(3, 0)).vertices(0, 3, v).endDl();
	run(dl);
	EXPECT_EQ(countAudit(), before); // off by default

	modAssetCompilerSetGeneratedModeldefRenderAudit(1);
	testing::internal::CaptureStdout();
	run(dl);
	std::string out = testing::internal::GetCapturedStdout();
	modAssetCompilerSetGeneratedModeldefRenderAudit(0);
	ASSERT_EQ(countAudit(), before + 1);
	EXPECT_NE(out.find("RASTREL.GEN.VTX: seg=4 off=0x000000 n=3 dst=0 finite=3 nonfinite=0 "
					   "raw=[0.000000,64.000000]/[0.000000,64.000000]/[0.000000,0.000000] clip_any=0x00 "
					   "clip_common=0x00"),
		std::string::npos)
		<< out;
	EXPECT_NE(out.find("geom=0x00002000 cull=back-draw"), std::string::npos) << out;

	gfx_audit_lines_written = 96;
	modAssetCompilerSetGeneratedModeldefRenderAudit(1);
	run(dl);
	modAssetCompilerSetGeneratedModeldefRenderAudit(0);
	EXPECT_EQ(countAudit(), before + 1); // at most 96 lines per run
}

} // namespace
