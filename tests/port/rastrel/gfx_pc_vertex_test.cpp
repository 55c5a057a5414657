/*
 * Runs small display lists through the renderer's vertex stage and checks what lands in the global
 * rsp: matrices, loaded vertices, light colours, fog and aspect values. The fixture resets the
 * renderer before each test; after that, state carries over from one list or direct gfx_sp_ call
 * to the next, and several tests depend on it. Expected values are largely worked out by hand. Two
 * randomised tests instead compare a bulk load with single loads, and a batch of results with a
 * Python reference started as a child process.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gbi_builder.h"
#include "gfx_pc_internal.h"
#include "gfx_recording_api.h"
#include "system.h"

using namespace gbi;

namespace {

class GfxVertex : public testing::Test {
protected:
	void SetUp() override
	{
		gfxTestResetRenderer();
	}

	// gfx_run_dl gets a bare pointer and no length, so the list must be closed with endDl() before
	// it comes here. Anything the list points to must still be alive during the call.
	void run(DisplayList &dl)
	{
		gfx_run_dl(dl.data());
		gfx_flush();
	}

	// Gives a reference to the live slot, not a copy: a later load into slot i changes what the
	// caller sees. The index is not checked.
	static const LoadedVertex &lv(int i)
	{
		return rsp.loaded_vertices[i];
	}
};

// Counts log entries that contain needle, over the whole log and not just the current test. A
// caller that wants its own share takes the count before and after and subtracts. Null entries are
// skipped.
int countLogLines(const char *needle)
{
	int n = 0;
	for (s32 i = 0; i < sysLogEntryGetCount(); i++) {
		const LogEntry *e = sysLogEntryGet(i);
		if (e && strstr(e->text, needle)) {
			n++;
		}
	}
	return n;
}

// [SECTION] matrices

TEST_F(GfxVertex, FixedPointMatricesDecode)
{
	// Words 0 to 7 hold the integer halves, two elements to a word with the first in the high
	// half; words 8 to 15 hold the fractions. So 0x00010000 in word 0 sets (0,0) to 1, and
	// 0x00000001 in word 2 sets (1,1) to 1.
	const uint32_t identity[16] = {0x00010000, 0, 0x00000001, 0, 0, 0x00010000, 0, 0x00000001};
	float m[4][4];
	gfx_matrix_from_fixed(m, identity);
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			EXPECT_EQ(m[i][j], i == j ? 1.0f : 0.0f) << i << "," << j;
		}
	}

	// Element (0,0): integer 0 and fraction 0x8000; element (0,1): integer
	// 0xffff and fraction 0.
	uint32_t words[16] = {0x0000ffff};
	// Word 8 is the fraction partner of word 0. Element (0,0) becomes 0x8000 / 65536 = 0.5, and
	// (0,1) is the signed value 0xffff0000 / 65536 = -1.
	words[8] = 0x80000000;
	gfx_matrix_from_fixed(m, words);
	EXPECT_EQ(m[0][0], 0.5f);
	EXPECT_EQ(m[0][1], -1.0f);

	// The builder's float writer round-trips representable values.
	const float f[4][4] = {{1.5f, -2.25f, 0, 0}, {0, 1, 0, 0.125f}, {0, 0, -1, 0}, {10, -20, 30.5f, 1}};
	Mtx fixed = mtxFromFloat(f);
	gfx_matrix_from_fixed(m, &fixed);
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			EXPECT_EQ(m[i][j], f[i][j]);
		}
	}
}

TEST_F(GfxVertex, MatrixStackHoldsElevenAndNeverRunsEmpty)
{
	const float s2[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}};
	Mtx id = mtxIdentity(), two = mtxFromFloat(s2);
	DisplayList dl;
	dl.mtx(&id, GBI_MTX_LOAD);
	// The first load replaces the entry already on the stack, and ten pushes bring the size to 1 +
	// 10 = 11.
	for (int i = 0; i < 10; i++) {
		dl.mtx(&id, GBI_MTX_LOAD | GBI_MTX_PUSH);
	}
	dl.endDl();
	run(dl);
	EXPECT_EQ(rsp.modelview_matrix_stack_size, 11);

	// A push onto the full stack is ignored; the multiply applies to the top.
	DisplayList more;
	// Without GBI_MTX_LOAD the matrix multiplies the top. The size stays at 11, so the product 2 x
	// 1 shows up in entry 10.
	more.mtx(&two, GBI_MTX_PUSH).endDl();
	run(more);
	EXPECT_EQ(rsp.modelview_matrix_stack_size, 11);
	EXPECT_EQ(rsp.modelview_matrix_stack[10][0][0], 2.0f);
	EXPECT_EQ(rsp.MP_matrix[0][0], 2.0f);

	DisplayList pops;
	// Fifteen pops are four more than the stack holds, so the list also tries to pop the last
	// entry, which must stay.
	for (int i = 0; i < 15; i++) {
		pops.popMtx();
	}
	pops.endDl();
	// Cleared by hand, so that a true value after the run can come only from the pops.
	rsp.lights_changed = false;
	run(pops);
	EXPECT_EQ(rsp.modelview_matrix_stack_size, 1);
	EXPECT_EQ(rsp.MP_matrix[0][0], 1.0f); // recomputed from the remaining top
	EXPECT_FALSE(rsp.lights_changed);     // popping leaves the lights alone
}

TEST_F(GfxVertex, ProjectionMultipliesOnTheLeftAndKeepsTheModelview)
{
	// The order of the product shows in element (3,0): S x T leaves the translation at 5, while T
	// x S would scale it to 15.
	const float t[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 0, 0, 1}};
	const float s[4][4] = {{3, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 1}};
	Mtx mt = mtxFromFloat(t), ms = mtxFromFloat(s);
	DisplayList dl;
	dl.mtx(&mt, GBI_MTX_PROJECTION | GBI_MTX_LOAD).mtx(&ms, GBI_MTX_PROJECTION).endDl();
	// The flag is cleared first, so the check below shows that projection commands do not set it.
	rsp.lights_changed = false;
	run(dl);
	// P = S x T: scale first, then translate.
	EXPECT_EQ(rsp.P_matrix[0][0], 3.0f);
	EXPECT_EQ(rsp.P_matrix[3][0], 5.0f);
	EXPECT_FALSE(rsp.lights_changed);
	EXPECT_EQ(rsp.modelview_matrix_stack_size, 1);
}

TEST_F(GfxVertex, LowMatrixAddressesUseIdentityAndWarnFiveTimes)
{
	const int before = countLogLines("B-197: gfx_sp_matrix addr=");
	// A marker other than 1, so that finding 1 afterwards proves the identity was really written.
	rsp.modelview_matrix_stack[0][0][0] = 7.0f;
	DisplayList dl;
	for (int i = 0; i < 7; i++) {
		dl.mtxAt(0x100, GBI_MTX_LOAD);
	}
	dl.endDl();
	run(dl);
	EXPECT_EQ(rsp.modelview_matrix_stack[0][0][0], 1.0f);
	// The limit of five holds for the whole process, so warnings logged earlier use it up. With 2
	// already logged, the seven loads here add 3; with 5 or more they add none.
	EXPECT_EQ(countLogLines("B-197: gfx_sp_matrix addr=") - before, before >= 5 ? 0 : 5 - before);
}

// [SECTION] vertices

TEST_F(GfxVertex, VertexCommandLoadsIntoItsSlots)
{
	static const Vtx v[4] = {vtx(1, 0, 0), vtx(2, 0, 0), vtx(3, 0, 0), vtx(4, 0, 0)};
	static const Col c[1] = {col(10, 20, 30, 40)};
	DisplayList dl;
	// Encoded by hand to pin the command's layout: the 3 above bit 16 is the first slot, so the
	// four vertices fill slots 3 to 6.
	dl.colors(1, c).raw(0x04000000 | (3 << 16) | 48, ptr(v)).endDl();
	// A marker in the slot just after the load, to show that it writes no further than slot 6.
	rsp.loaded_vertices[7].x = -99.0f;
	run(dl);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(lv(3 + i).x, (float)(i + 1));
		EXPECT_EQ(lv(3 + i).color.g, 20);
		EXPECT_EQ(lv(3 + i).color.a, 40);
	}
	EXPECT_EQ(lv(7).x, -99.0f);
}

TEST_F(GfxVertex, LoadsPastTheVertexSlotsAreClamped)
{
	static Vtx v[32];
	for (int i = 0; i < 32; i++) {
		v[i] = vtx((int16_t)(i + 1), 0, 0);
	}
	static const Col c[1] = {col(1, 1, 1)};
	rsp.vertex_colors = (const NormalColor *)c;
	rsp.loaded_vertices[GFX_RECT_UL].x = -5.0f;
	// Slots 120 to 127 take the first eight vertices and the other 24 are dropped. Slot 127
	// therefore holds v[7], whose x is 8, and the marker in GFX_RECT_UL survives.
	gfx_sp_vertex(32, 120, v);
	EXPECT_EQ(lv(127).x, 8.0f);
	EXPECT_EQ(lv(GFX_RECT_UL).x, -5.0f);
	// The start is already past the last slot, so the clamped count must come out as nothing and
	// not wrap to a huge number.
	gfx_sp_vertex(4, 200, v); // nothing to write
	EXPECT_EQ(lv(GFX_RECT_UL).x, -5.0f);
}

TEST_F(GfxVertex, ColourIndexPastTheLoadedTableReadsItsLastEntry)
{
	// A generated model's vertices carry colour 255 over a one-entry table; an 8-wide load shows both paths.
	static Vtx v[8];
	for (int i = 0; i < 8; i++) {
		v[i] = vtx((int16_t)i, 0, 0);
		v[i].colour = i % 2 ? 255 : 0;
	}
	// The table's one entry is followed by another colour the load must not read.
	static const Col c[2] = {col(10, 20, 30), col(200, 200, 200)};
	gfx_sp_set_vertex_colors(1, c);
	gfx_sp_vertex(8, 0, v);
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(lv(i).color.r, 10) << i;
		EXPECT_EQ(lv(i).color.b, 30) << i;
	}
	// Within the table the index picks its entry.
	gfx_sp_set_vertex_colors(2, c);
	// The raw field advances by four for each table entry, so 4 selects c[1]. The vtx() helper
	// takes the entry number instead.
	v[1].colour = 4;
	gfx_sp_vertex(2, 0, v);
	EXPECT_EQ(lv(0).color.r, 10);
	EXPECT_EQ(lv(1).color.r, 200);
}

TEST_F(GfxVertex, MissingColourTableGivesWhite)
{
	static const Vtx v[1] = {vtx(0, 0, 0)};
	rsp.vertex_colors = nullptr;
	testing::internal::CaptureStderr();
	for (int i = 0; i < 7; i++) {
		gfx_sp_vertex(1, 0, v);
	}
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(lv(0).color.r, 255);
	EXPECT_EQ(lv(0).color.a, 255);
	size_t lines = 0;
	for (size_t p = err.find("WARN: gfx_pc: vertex_colors NULL at vertex load\n"); p != std::string::npos;
		 p = err.find("WARN: gfx_pc: vertex_colors NULL", p + 1)) {
		lines++;
	}
	// Only an upper bound: seven loads may print at most five warnings, and fewer are accepted.
	EXPECT_LE(lines, 5u);
}

TEST_F(GfxVertex, TextureCoordinatesScaleWithArithmeticShift)
{
	static const Vtx v[2] = {vtx(0, 0, 0, 0, 1024, -1024), vtx(0, 0, 0, 0, -1, 33)};
	static const Col c[1] = {col(0, 0, 0)};
	DisplayList dl;
	// Each coordinate is multiplied by its scale and shifted right by 16. For example, 1024 x
	// 0x8000 >> 16 = 512, and 33 x 0x4000 >> 16 = 8.25, cut to 8.
	dl.texture(0x8000, 0x4000, 0, 0).colors(1, c).vertices(0, 2, v).endDl();
	run(dl);
	EXPECT_EQ(lv(0).u, 512.0f);
	EXPECT_EQ(lv(0).v, -256.0f);
	// The product is -32768. An arithmetic shift gives -1, where a division that truncates would
	// give 0.
	EXPECT_EQ(lv(1).u, -1.0f); // -0.5 rounds down
	EXPECT_EQ(lv(1).v, 8.0f);
}

TEST_F(GfxVertex, ClipCodes)
{
	// w = 10 everywhere: the matrix maps (x, y, z) to (x, y, z, 10).
	const float f[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 10}};
	Mtx m = mtxFromFloat(f), id = mtxIdentity();
	// The outside vertices lie beyond w = 10 or -w = -10, and the last one sits at exactly 10 on
	// three axes. A vertex is coded only when it is strictly past a plane.
	static const Vtx v[6] = {vtx(20, 0, -20), vtx(-11, 0, 0), vtx(0, 11, 0), vtx(0, -11, 0), vtx(0, 0, 11),
		vtx(10, 10, 10)};
	static const Col c[1] = {col(0, 0, 0)};
	DisplayList dl;
	dl.mtx(&m, GBI_MTX_PROJECTION | GBI_MTX_LOAD).mtx(&id, GBI_MTX_LOAD).colors(1, c).vertices(0, 6, v).endDl();
	run(dl);
	EXPECT_EQ(lv(0).clip_rej, 0x02); // x = 2w; the near side is not coded
	EXPECT_EQ(lv(1).clip_rej, 0x01);
	EXPECT_EQ(lv(2).clip_rej, 0x08);
	EXPECT_EQ(lv(3).clip_rej, 0x04);
	EXPECT_EQ(lv(4).clip_rej, 0x20);
	EXPECT_EQ(lv(5).clip_rej, 0x00); // on the planes is inside
	EXPECT_EQ(lv(0).w, 10.0f);
}

/* Loads of many vertices take their positions four at a time; a vertex
 * loaded alone takes the single-vertex form. Both give the same bits for
 * positions, screen coordinates and clip codes, also at w = 0, behind the
 * eye, on the clip planes and with the aspect correction on. */
TEST_F(GfxVertex, FourAtATimeMatchesOneAtATime)
{
	// The fixed seed gives the same sequence of random numbers on every run, so a failing round
	// can be reproduced.
	std::mt19937 rng(77);
	auto r = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
	const float matrices[][4][4] = {
		{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 10}},              // the clip planes at 10
		{{0.01f, 0, 0, 0}, {0, 0.02f, 0, 0}, {0, 0, -0.003f, -1}, {3, -2, 1, 0}}, // w from z: zero, negative
		{{0.5f, 0.25f, 0, 0.001f}, {-0.3f, 0.7f, 0.1f, 0.002f}, {0.2f, -0.1f, 0.9f, -0.004f}, {7, 1, -3, 0.5f}},
	};
	// Colours, or normals when lit: some facing each light, some away.
	static Col c[8];
	static Light lights[4];
	// Eleven is not a multiple of four, so the load has two full groups and three vertices left
	// over.
	static Vtx v[11];
	for (int round = 0; round < 24; round++) {
		gfxTestResetRenderer();
		fbActive = round % 2 == 1; // the aspect correction on for even rounds
		gfxTestSetDimensions(1920, 1080, 320, 240);
		gfx_sp_extra_geometry_mode(0x70, round % 3 == 0 ? 0x10 : 0);
		Mtx m = mtxFromFloat(matrices[round % 3]), id = mtxIdentity();
		for (Col &e : c) {
			e = col((uint8_t)r(0, 255), (uint8_t)r(0, 255), (uint8_t)r(0, 255), (uint8_t)r(0, 255));
		}
		for (Light &l : lights) {
			l = light((uint8_t)r(0, 255), (uint8_t)r(0, 255), (uint8_t)r(0, 255), (int8_t)r(-127, 127),
				(int8_t)r(-127, 127), (int8_t)r(-127, 127));
		}
		for (int i = 0; i < 11; i++) {
			const uint8_t entry = (uint8_t)r(0, 7);
			const int16_t s = (int16_t)r(-32768, 32767), t = (int16_t)r(-32768, 32767);
			// In rounds that use the first matrix, six vertices get coordinates of -10, 0 or 10.
			// With w = 10 those fall exactly on the clip planes or on the centre.
			v[i] = round % 3 == 0 && i < 6
				? vtx((int16_t)(10 * r(-1, 1)), (int16_t)(10 * r(-1, 1)), (int16_t)(10 * r(-1, 1)), entry, s, t)
				: vtx((int16_t)r(-2000, 2000), (int16_t)r(-2000, 2000), (int16_t)r(-2000, 2000), entry, s, t);
		}
		if (round % 3 == 1) {
			// The second matrix takes w as -z with no constant term, so the origin gives exactly
			// zero.
			v[1] = vtx(0, 0, 0); // w = 0
		}
		// Lighting with one to three lights, fog, or neither, under changing
		// texture scales (up to 0xffff, whose products need all 32 bits).
		const bool lit = round / 6 % 2 == 1, fog = round / 3 % 2 == 1;
		DisplayList dl;
		dl.mtx(&m, GBI_MTX_PROJECTION | GBI_MTX_LOAD)
			.mtx(&id, GBI_MTX_LOAD)
			.clearGeometryMode(GBI_G_LIGHTING | GBI_G_FOG)
			.setGeometryMode((lit ? GBI_G_LIGHTING : 0) | (fog ? GBI_G_FOG : 0))
			.lightAt(0, &lights[0])
			.lightAt(1, &lights[1])
			.lightAt(2, &lights[2])
			.lightAt(3, &lights[3])
			.numLights((uint32_t)(1 + round % 3))
			.fogFactor((int16_t)r(-3000, 3000), (int16_t)r(-3000, 3000))
			.setFogColor(0, 0, 0, (uint8_t)r(0, 255))
			.texture((uint16_t)r(0, 0xffff), round % 4 == 0 ? 0xffff : (uint16_t)r(0, 0xffff), 0, 0)
			.colors(8, c)
			.vertices(0, 11, v)
			.endDl();
		run(dl);
		for (int i = 0; i < 11; i++) {
			// Uses the matrices, lights, fog and colour table the list left in rsp, so it must run
			// before the next reset. Slots 40 to 50 do not overlap the bulk load in 0 to 10.
			gfx_sp_vertex(1, (size_t)(40 + i), &v[i]);
		}
		for (int i = 0; i < 11; i++) {
			const LoadedVertex &a = lv(i), &b = lv(40 + i);
			const float fa[8] = {a.x, a.y, a.z, a.w, a.sx, a.sy, a.u, a.v},
						fb[8] = {b.x, b.y, b.z, b.w, b.sx, b.sy, b.u, b.v};
			// Compares bits, not values: == would treat 0 and -0 as equal, and would reject two
			// identical NaNs, which a division at w = 0 can produce.
			EXPECT_EQ(memcmp(fa, fb, sizeof(fa)), 0) << "round " << round << " vertex " << i << ": " << a.x << " "
													  << b.x << " " << a.sx << " " << b.sx << " " << a.u << " " << b.u;
			EXPECT_EQ(a.clip_rej, b.clip_rej) << "round " << round << " vertex " << i;
			EXPECT_EQ(memcmp(&a.color, &b.color, sizeof(a.color)), 0) << "round " << round << " vertex " << i;
			EXPECT_EQ(a.fog, b.fog) << "round " << round << " vertex " << i;
		}
	}
	// Round 23 is odd and leaves this global true, so it is put back for the tests that follow.
	fbActive = false;
}

TEST_F(GfxVertex, FogNearZeroAndBehindTheEye)
{
	// z = vz / 8192; w from the matrix's corner.
	auto fogFor = [&](float w, int16_t vz) {
		const float f[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.0f / 8192, 0}, {0, 0, 0, w}};
		Mtx m = mtxFromFloat(f);
		static Vtx v[1];
		v[0] = vtx(0, 0, vz);
		static const Col c[1] = {col(0, 0, 0)};
		DisplayList dl;
		dl.mtx(&m, GBI_MTX_LOAD).colors(1, c).setGeometryMode(GBI_G_FOG).fogFactor(1, 0).vertices(0, 1, v).endDl();
		run(dl);
		return lv(0).fog;
	};
	// w = 32/65536 (below 0.001): 1/w counts as 999.99994, not 2048; a tiny
	// negative w too.
	EXPECT_EQ(fogFor(0.0005f, 1000), 122);
	EXPECT_EQ(fogFor(-0.0005f, 1000), 122);
	// w = -2: a negative 1/w counts as 32767.
	EXPECT_EQ(fogFor(-2.0f, 1), 3);
	// Clamped to the byte range.
	EXPECT_EQ(fogFor(1.0f, -30000), 0);
	EXPECT_EQ(fogFor(0.0005f, 30000), 255);

	// Without fog the factor is the fog colour's alpha.
	static const Vtx v[1] = {vtx(0, 0, 0)};
	static const Col c[1] = {col(0, 0, 0)};
	DisplayList dl;
	dl.clearGeometryMode(GBI_G_FOG).setFogColor(0, 0, 0, 77).colors(1, c).vertices(0, 1, v).endDl();
	run(dl);
	EXPECT_EQ(lv(0).fog, 77);
}

// [SECTION] lights

TEST_F(GfxVertex, NormalFacingAwayGetsExactlyAmbient)
{
	static const Light l0 = light(200, 100, 50, 0, 0, 127), l1 = light(255, 255, 255, 127, 0, 0);
	static const Light amb = light(13, 27, 99);
	// The first normal points straight away from l0 and is perpendicular to l1, so its products
	// are negative and zero; the second is negative for both. Neither may darken or brighten the
	// ambient colour.
	static const Col n[2] = {normal(0, 0, -127, 66), normal(-90, 0, -90, 5)};
	static const Vtx v[2] = {vtx(0, 0, 0, 0), vtx(0, 0, 0, 1)};
	Mtx id = mtxIdentity();
	DisplayList dl;
	// The ambient light sits directly after the directional ones, so with numLights(2) it is at
	// index 2.
	dl.mtx(&id, GBI_MTX_LOAD).setGeometryMode(GBI_G_LIGHTING).lightAt(0, &l0).lightAt(1, &l1).lightAt(2, &amb)
		.numLights(2).colors(2, n).vertices(0, 2, v).endDl();
	run(dl);
	for (int i = 0; i < 2; i++) {
		EXPECT_EQ(lv(i).color.r, 13);
		EXPECT_EQ(lv(i).color.g, 27);
		EXPECT_EQ(lv(i).color.b, 99);
	}
	// Alpha is not lit; it comes from the fourth byte of the normal.
	EXPECT_EQ(lv(0).color.a, 66);
}

TEST_F(GfxVertex, LightsAddAndSaturate)
{
	static const Light l0 = light(200, 100, 50, 0, 0, 127), amb = light(100, 10, 0);
	static const Col n[1] = {normal(0, 0, 127)};
	static const Vtx v[1] = {vtx(0, 0, 0)};
	Mtx id = mtxIdentity();
	DisplayList dl;
	dl.mtx(&id, GBI_MTX_LOAD).setGeometryMode(GBI_G_LIGHTING).lightAt(0, &l0).lightAt(1, &amb).numLights(1)
		.colors(1, n).vertices(0, 1, v).endDl();
	run(dl);
	// The normal points straight at the light, which then adds its full colour: 200 + 100 = 300 is
	// held at 255 and must not wrap to 44.
	EXPECT_EQ(lv(0).color.r, 255);
	EXPECT_EQ(lv(0).color.g, 110);
	EXPECT_EQ(lv(0).color.b, 50);
}

TEST_F(GfxVertex, LightDirectionsAreTakenOnlyAfterAChange)
{
	// Both lights have the same colour, so the result can only tell which direction was used: 100
	// when facing, 0 when away.
	static const Light toward = light(100, 100, 100, 0, 0, 127), away = light(100, 100, 100, 0, 0, -127);
	static const Light amb = light(0, 0, 0);
	static const Col n[1] = {normal(0, 0, 127)};
	static const Vtx v[1] = {vtx(0, 0, 0)};
	Mtx id = mtxIdentity();
	DisplayList first;
	first.mtx(&id, GBI_MTX_LOAD).setGeometryMode(GBI_G_LIGHTING).lightAt(0, &toward).lightAt(1, &amb)
		.numLights(1).colors(1, n).vertices(0, 1, v).endDl();
	run(first);
	EXPECT_EQ(lv(0).color.r, 100);

	// A new direction alone is not seen ...
	DisplayList second;
	// No matrix or light count is sent here, since either one would make the new direction take
	// effect.
	second.lightAt(0, &away).vertices(0, 1, v).endDl();
	run(second);
	EXPECT_EQ(lv(0).color.r, 100);

	// ... until a light count or a matrix marks the lights changed.
	DisplayList third;
	// The count is the same as before; sending the command is enough, even when the number does
	// not change.
	third.numLights(1).vertices(0, 1, v).endDl();
	run(third);
	EXPECT_EQ(lv(0).color.r, 0);
}

TEST_F(GfxVertex, TextureGenerationFromNormals)
{
	static const Light amb = light(0, 0, 0);
	static const Col n[3] = {normal(127, 0, 0), normal(0, -127, 0), normal(0, 0, 127)};
	static const Vtx v[3] = {vtx(0, 0, 0, 0), vtx(0, 0, 0, 1), vtx(0, 0, 0, 2)};
	Mtx id = mtxIdentity();
	DisplayList dl;
	dl.mtx(&id, GBI_MTX_LOAD).texture(2048, 1024, 0, 0).setGeometryMode(GBI_G_LIGHTING | GBI_G_TEXTURE_GEN)
		.lightAt(0, &amb).numLights(0).colors(3, n).vertices(0, 3, v).endDl();
	run(dl);
	// Spherical: (d + 1) / 4 of the scale, d the normal along the lookat axes.
	EXPECT_EQ(lv(0).u, 1024.0f);
	EXPECT_EQ(lv(0).v, 256.0f);
	EXPECT_EQ(lv(1).u, 512.0f);
	EXPECT_EQ(lv(1).v, 0.0f);
	EXPECT_EQ(lv(2).u, 512.0f);
	EXPECT_EQ(lv(2).v, 256.0f);

	// Linear: acos(-d) / 4 of the scale.
	DisplayList lin;
	// The lighting and texture generation bits, the scale and the normals remain from the first
	// list; this one only adds the linear bit.
	lin.setGeometryMode(GBI_G_TEXTURE_GEN_LINEAR).vertices(0, 3, v).endDl();
	run(lin);
	// d = 1 gives acos(-1) = pi and so 2048 x pi / 4, about 1608; d = 0 gives half of that. A
	// tolerance of 1 allows for the accuracy of the arc cosine.
	EXPECT_NEAR(lv(0).u, (float)(int)(2048 * M_PI / 4), 1.0f);
	EXPECT_NEAR(lv(2).u, (float)(int)(2048 * M_PI / 8), 1.0f);
	EXPECT_EQ(lv(1).v, 0.0f);

	// Without the lookat, the normal itself turned into object space.
	rsp.lookat_enabled = false;
	DisplayList nolook;
	nolook.clearGeometryMode(GBI_G_TEXTURE_GEN_LINEAR).vertices(0, 3, v).endDl();
	run(nolook);
	// The modelview is the identity, so object space equals eye space and the values match the
	// spherical ones above.
	EXPECT_EQ(lv(0).u, 1024.0f);
	EXPECT_EQ(lv(1).v, 0.0f);
}

// [SECTION] aspect

TEST_F(GfxVertex, AspectModes)
{
	// ofs is checked in every case, but scale only when mode is not zero, so the scale in the
	// first row is never compared.
	struct Case {
		uint32_t w, h, mode;
		float ofs, scale;
	} cases[] = {
		{320, 240, 0x00, 0.0f, 4.0f / 3.0f},                        // no mode, equal sizes: identity
		{1920, 1080, 0x10, 1.0f - (16.0f / 9) / (4.0f / 3), 4.0f / 3}, // anchor left: -1/3
		{1920, 1080, 0x20, (16.0f / 9) / (4.0f / 3) - 1.0f, 4.0f / 3}, // anchor right: +1/3
		{1920, 1080, 0x30, 0.0f, 4.0f / 3},                         // centred
		{2560, 1080, 0x50, (1.0f - (2560.0f / 1080) / (4.0f / 3)) * (1.7777778f / (2560.0f / 1080)), 4.0f / 3},
		{1920, 1080, 0x40, 0.0f, 4.0f / 3},                         // limit without an anchor
	};
	for (const Case &c : cases) {
		gfxTestSetDimensions(c.w, c.h, 320, 240);
		gfx_sp_extra_geometry_mode(0x70, c.mode);
		EXPECT_NEAR(rsp.aspect_ofs, c.ofs, 1e-6f) << c.w << "x" << c.h << " mode " << c.mode;
		if (c.mode) {
			EXPECT_FLOAT_EQ(rsp.aspect_scale, c.scale);
		}
	}
	gfxTestSetDimensions(320, 240, 320, 240);
	gfx_sp_extra_geometry_mode(0x70, 0);
	EXPECT_EQ(gfx_adjust_x_for_aspect_ratio(0.375f, 2.0f), 0.375f);

	// Anchored left on 16:9, the left edge stays at the left edge.
	gfxTestSetDimensions(1920, 1080, 320, 240);
	gfx_sp_extra_geometry_mode(0x70, 0x10);
	// At w = 2 the left edge of the view is x = -2, and it must map to itself.
	EXPECT_NEAR(gfx_adjust_x_for_aspect_ratio(-2.0f, 2.0f), -2.0f, 1e-6f);
}

// [SECTION] numpy reference

/* Matrices, lights, fog and aspect correction of random cases, checked
 * vertex by vertex against the independent single-precision reference. */
TEST_F(GfxVertex, MatchesNumpyReference)
{
	std::mt19937 rng(0x5eed);
	auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
	auto inti = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
	auto randomMatrix = [&](float scale) {
		float f[4][4];
		for (int i = 0; i < 4; i++) {
			for (int j = 0; j < 4; j++) {
				f[i][j] = uni(-scale, scale);
			}
		}
		return mtxFromFloat(f);
	};

	nlohmann::json cases = nlohmann::json::array();
	struct Names {
		const char *name;
		uint32_t geometry;
	} kinds[] = {
		{"plain", 0},
		{"fog", GBI_G_FOG},
		{"lit", GBI_G_LIGHTING},
		{"lit-fog", GBI_G_LIGHTING | GBI_G_FOG},
		{"texgen", GBI_G_LIGHTING | GBI_G_TEXTURE_GEN},
		{"texgen-linear", GBI_G_LIGHTING | GBI_G_TEXTURE_GEN | GBI_G_TEXTURE_GEN_LINEAR},
	};
	const uint32_t aspectModes[] = {0, 0x10, 0x20, 0x30, 0x50, 0x60};
	const uint32_t windows[][2] = {{320, 240}, {1920, 1080}, {2560, 1080}, {1024, 768}, {800, 1280}};

	for (int ci = 0; ci < 60; ci++) {
		gfxTestResetRenderer();
		// Sixty cases over six kinds gives ten of each.
		const Names &kind = kinds[ci % 6];
		const uint32_t *win = windows[inti(0, 4)];
		const uint32_t aspect = aspectModes[inti(0, 5)];
		gfxTestSetDimensions(win[0], win[1], 320, 240);

		std::vector<Mtx> mats;
		std::vector<uint32_t> params;
		auto addMtx = [&](Mtx m, uint32_t p) {
			mats.push_back(m);
			params.push_back(p);
		};
		// Covers the ways to apply a matrix: load and multiply for the projection, then load, push
		// with multiply and, in every third case, multiply in place for the modelview.
		addMtx(randomMatrix(2.0f), GBI_MTX_PROJECTION | GBI_MTX_LOAD);
		addMtx(randomMatrix(1.5f), GBI_MTX_PROJECTION);
		addMtx(randomMatrix(1.0f), GBI_MTX_LOAD);
		addMtx(randomMatrix(1.0f), GBI_MTX_PUSH);
		if (ci % 3 == 0) {
			addMtx(randomMatrix(1.0f), 0);
		}

		std::vector<Light> lights;
		const int ndir = inti(0, 2);
		// The bound is inclusive: ndir directional lights and one more for the ambient, so even
		// ndir = 0 supplies one light.
		for (int i = 0; i <= ndir; i++) {
			lights.push_back(light((uint8_t)inti(0, 255), (uint8_t)inti(0, 255), (uint8_t)inti(0, 255),
				(int8_t)inti(-127, 127), (int8_t)inti(-127, 127), (int8_t)inti(-127, 127)));
		}
		Light look[2] = {light(0, 0, 0, (int8_t)inti(-127, 127), (int8_t)inti(-127, 127), (int8_t)inti(-127, 127)),
			light(0, 0, 0, (int8_t)inti(-127, 127), (int8_t)inti(-127, 127), (int8_t)inti(-127, 127))};
		std::vector<Col> colors(8);
		for (Col &c : colors) {
			c = col((uint8_t)inti(0, 255), (uint8_t)inti(0, 255), (uint8_t)inti(0, 255), (uint8_t)inti(0, 255));
		}
		std::vector<Vtx> verts(16);
		for (Vtx &v : verts) {
			v = vtx((int16_t)inti(-2000, 2000), (int16_t)inti(-2000, 2000), (int16_t)inti(-2000, 2000),
				(uint8_t)inti(0, 7), (int16_t)inti(-32768, 32767), (int16_t)inti(-32768, 32767));
		}
		const int16_t fogMul = (int16_t)inti(-2000, 2000), fogOfs = (int16_t)inti(-30000, 30000);
		const uint16_t ts = (uint16_t)inti(0, 65535), tt = (uint16_t)inti(0, 65535);
		const uint8_t fogAlpha = (uint8_t)inti(0, 255);

		DisplayList dl;
		dl.extraGeometryMode(0x70, aspect);
		for (size_t i = 0; i < mats.size(); i++) {
			// The list stores addresses into mats, so they are taken only after the last
			// push_back; a growing vector would move its elements and leave them dangling. The
			// same goes for lights.
			dl.mtx(&mats[i], params[i]);
		}
		for (size_t i = 0; i < lights.size(); i++) {
			dl.lightAt((int)i, &lights[i]);
		}
		dl.lookAtX(&look[0]).lookAtY(&look[1]).numLights((uint32_t)ndir).setFogColor(1, 2, 3, fogAlpha)
			.fogFactor(fogMul, fogOfs).texture(ts, tt, 0, 0).setGeometryMode(kind.geometry)
			.colors((uint32_t)colors.size(), colors.data()).vertices(0, 16, verts.data()).endDl();
		// Called without the flush in run(): the list draws nothing, and its results are read
		// straight from the slots.
		gfx_run_dl(dl.data());

		nlohmann::json c;
		c["name"] = kind.name;
		c["window"] = {win[0], win[1]};
		c["native"] = {320, 240};
		c["aspect_mode"] = aspect;
		c["geometry_mode"] = kind.geometry;
		c["fog"] = {fogMul, fogOfs};
		c["fog_color_alpha"] = fogAlpha;
		c["tex_scale"] = {ts, tt};
		c["matrices"] = nlohmann::json::array();
		for (size_t i = 0; i < mats.size(); i++) {
			// Passes on the fixed-point words and not the random floats, which were rounded on
			// conversion. The reference thus starts from exactly the bits the renderer decoded.
			uint32_t words[16];
			memcpy(words, &mats[i], sizeof(words));
			c["matrices"].push_back({{"params", params[i]}, {"words", std::vector<uint32_t>(words, words + 16)}});
		}
		c["lights"] = nlohmann::json::array();
		for (const Light &l : lights) {
			c["lights"].push_back({{"col", {l.l.col[0], l.l.col[1], l.l.col[2]}},
				{"dir", {l.l.dir[0], l.l.dir[1], l.l.dir[2]}}});
		}
		// The JSON library turns a braced list into an object when every element is a pair
		// starting with a string, and into an array otherwise. This becomes two arrays of three
		// numbers.
		c["lookat"] = {{look[0].l.dir[0], look[0].l.dir[1], look[0].l.dir[2]},
			{look[1].l.dir[0], look[1].l.dir[1], look[1].l.dir[2]}};
		c["colors"] = nlohmann::json::array();
		for (const Col &cc : colors) {
			c["colors"].push_back({cc.r, cc.g, cc.b, cc.a});
		}
		c["vertices"] = nlohmann::json::array();
		c["results"] = nlohmann::json::array();
		for (int i = 0; i < 16; i++) {
			const Vtx &v = verts[i];
			c["vertices"].push_back(
				{{"x", v.x}, {"y", v.y}, {"z", v.z}, {"colour", v.colour}, {"s", v.s}, {"t", v.t}});
			const LoadedVertex &r = lv(i);
			// Read before the next case resets the renderer. The floats widen to double without
			// loss and are written with enough digits to read back the same value.
			c["results"].push_back({{"x", r.x}, {"y", r.y}, {"z", r.z}, {"w", r.w}, {"u", r.u}, {"v", r.v},
				{"r", r.color.r}, {"g", r.color.g}, {"b", r.color.b}, {"a", r.color.a}, {"fog", r.fog},
				{"clip", r.clip_rej}});
		}
		cases.push_back(c);
	}

	const char *path = "gfx_vertex_reference_cases.json";
	{
		std::ofstream out(path);
		out << cases.dump();
	}
	// The environment variable, when set, takes the place of the source path compiled into the
	// test.
	const char *src = getenv("QV_SOURCE_DIR") ? getenv("QV_SOURCE_DIR") : QV_TEST_SOURCE_DIR;
	// popen captures standard output alone, so errors are redirected into it and a Python
	// traceback shows up in the failure message.
	std::string cmd = std::string(QV_PYTHON3) + " " + src + "/tests/port/rastrel/gfx_vertex_reference.py " + path
		+ " 2>&1";
	FILE *p = popen(cmd.c_str(), "r");
	ASSERT_NE(p, nullptr);
	std::string output;
	char buf[512];
	// Reads to the end before pclose, so the script cannot block on a full pipe or lose its last
	// lines.
	while (fgets(buf, sizeof(buf), p)) {
		output += buf;
	}
	int status = pclose(p);
	EXPECT_EQ(status, 0) << output;
	// 960 is 60 cases x 16 vertices, so the text must change with either number. Checking it as
	// well as the exit status catches a script that ends normally without comparing everything.
	EXPECT_NE(output.find("checked 960 vertices, 0 disagree"), std::string::npos) << output;
}

} // namespace
