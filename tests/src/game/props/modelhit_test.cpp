/*
 * The model hit tests on synthetic model files: box faces and widening,
 * the triangle walk over display-list nodes, the character's nearest
 * triangle with its hit-bounds list, the character path test's widening,
 * and numpy references (sphere, slab box with face code, Moller-Trumbore
 * triangle) over random ray tables.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "game/chr.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "game/modelhit.h"
#include "gbi.h"
#include "hitref.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "model_env.h"
#include "modelhit_fixture.h"

using qvtest::LoadedModel;
using MB = qvtest::ModelFileBuilder;
using qvtest::BoxSpec;
using qvtest::HitModelFile;
using qvtest::Tri;

namespace {

// Holds a built model file and its loaded form together. The order of the members matters: lm is
// initialised from the bytes of file, so file must be declared first. The model keeps a pointer
// into lm.mtx, so a test can overwrite lm.mtx[0] and the next hit test sees it, but a copied
// HitModel would still point at the first one's matrices.
struct HitModel {
	HitModelFile file;
	LoadedModel lm;

	// A failed load is only reported here and does not stop the test. Every matrix starts as the
	// identity, so until a test changes one, node space and the space of the rays are the same.
	explicit HitModel(const std::vector<BoxSpec> &specs, bool chr = false) : file(specs, chr), lm(file.b.bytes(), false)
	{
		EXPECT_EQ(lm.ok, 1);
		lm.m.matrices = lm.mtx.data();
		for (Mtxf &m : lm.mtx) {
			mtx4LoadIdentity(&m);
		}
	}

	model *m() { return &lm.m; }
	// box and dl take an index in the order of the specs and turn the place recorded by the
	// builder into the node of the loaded model.
	modelnode *box(size_t i) { return lm.node(file.boxes[i]); }
	modelnode *dl(size_t i) { return lm.node(file.dls[i]); }
};

coord C(float x, float y, float z)
{
	return {{{x, y, z}}};
}

// The widening var8005efc0 is a global read by the hit tests, and several cases end with it
// non-zero. It is cleared on both sides of a test so that no value leaks in or out, even when an
// ASSERT leaves the body early.
class ModelHitTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		qvtest::modelEnvResetHeap();
		var8005efc0 = 0;
	}
	void TearDown() override { var8005efc0 = 0; }
};

// [SECTION] one box

TEST_F(ModelHitTest, BoxReportsFaceNormalAndNodeSpacePosition)
{
	// The expected values follow from these bounds. The slanted ray starts at z 100 and meets z 30
	// after 70 steps of (0.1, 0, -1), so x is 7. Widened by 6 the box reaches x -16 and y 26, so
	// the ray at y 25, which missed by 5, now strikes at x -16. Directions need not be unit
	// length: the +y case uses -2.
	HitModel hm({{5, {-10, -20, -30}, {10, 20, 30}, {}}});
	struct Case {
		const char *what;
		coord o, d;
		f32 widen;
		s32 hit;
		coord pos, normal;
		s32 face;
	} cases[] = {
		{"inside: the origin itself", C(1, 2, 3), C(0, 0, -1), 0, 1, C(1, 2, 3), C(0, 1, 0), 2},
		{"from -x onto the minimum face", C(-50, 5, 5), C(1, 0, 0), 0, 1, C(-10, 5, 5), C(-1, 0, 0), 0},
		{"from +y onto the maximum face", C(2, 80, -4), C(0, -2, 0), 0, 1, C(2, 20, -4), C(0, 1, 0), 6},
		{"from +z at a slant", C(0, 0, 100), C(0.1f, 0, -1), 0, 1, C(7, 0, 30), C(0, 0, 1), 10},
		{"parallel beside the box", C(-50, 25, 0), C(1, 0, 0), 0, 0, {}, {}, 0},
		{"pointing away", C(-50, 0, 0), C(-1, 0, 0), 0, 0, {}, {}, 0},
		{"missing by 5", C(-50, 25, 0), C(1, 0, 0), 0, 0, {}, {}, 0},
		{"missing by 5, widened by 6", C(-50, 25, 0), C(1, 0, 0), 6, 1, C(-16, 25, 0), C(-1, 0, 0), 0},
	};

	for (const Case &c : cases) {
		var8005efc0 = c.widen;
		hitthing h{};
		s32 mtxindex = -1;
		modelnode *node = nullptr;
		const s32 got = func0f084594(hm.m(), hm.box(0), &c.o, &c.d, &h, &mtxindex, &node);
		EXPECT_EQ(got, c.hit) << c.what;
		// The outputs are compared only when both sides say hit. A disagreement has already been
		// reported, and after a miss the outputs carry no expected values.
		if (got && c.hit) {
			for (s32 a = 0; a < 3; a++) {
				EXPECT_NEAR(h.pos.f[a], c.pos.f[a], 1e-3) << c.what << " axis " << a;
				// Normals are compared exactly, unlike positions: with the identity matrix they
				// are plain axis vectors and pick up no rounding.
				EXPECT_EQ(h.unk0c.f[a], c.normal.f[a]) << c.what << " axis " << a;
			}
			// The face code tells which side was struck: 0 for the x minimum, 6 for the y maximum,
			// 10 for the z maximum, and 2 when the ray starts inside the box.
			EXPECT_EQ(h.unk28, c.face) << c.what;
			EXPECT_EQ(mtxindex, 0) << c.what;
			EXPECT_EQ(node, hm.box(0)) << c.what;
		}
	}
}

TEST_F(ModelHitTest, BoxRefusesMissingRecordsAndBadMatrices)
{
	HitModel hm({{5, {-10, -10, -10}, {10, 10, 10}, {}}});
	coord o = C(0, 0, 100), d = C(0, 0, -1);
	hitthing h;
	s32 mtxindex;
	modelnode *node;

	// This first call proves that the ray hits with everything in place. Each refusal below breaks
	// one thing and puts it back, so a 0 can only come from that one change.
	EXPECT_EQ(func0f084594(hm.m(), hm.box(0), &o, &d, &h, &mtxindex, &node), 1);
	EXPECT_EQ(func0f084594(hm.m(), hm.box(0), &o, &d, nullptr, &mtxindex, &node), 0);
	EXPECT_EQ(func0f084594(nullptr, hm.box(0), &o, &d, &h, &mtxindex, &node), 0);

	hm.m()->matrices = nullptr;
	EXPECT_EQ(func0f084594(hm.m(), hm.box(0), &o, &d, &h, &mtxindex, &node), 0);
	hm.m()->matrices = hm.lm.mtx.data();

	hm.m()->definition->nummatrices = 0; // the box's matrix index is no longer valid
	EXPECT_EQ(func0f084594(hm.m(), hm.box(0), &o, &d, &h, &mtxindex, &node), 0);
	hm.m()->definition->nummatrices = 1;

	modelrodata *ro = hm.box(0)->rodata;
	hm.box(0)->rodata = nullptr;
	EXPECT_EQ(func0f084594(hm.m(), hm.box(0), &o, &d, &h, &mtxindex, &node), 0);
	hm.box(0)->rodata = ro;
}

// [SECTION] numpy references

/* A row-vector matrix: rotation about a random axis, uniform scale, translation. */
Mtxf randomMatrix(std::mt19937 &rng)
{
	std::uniform_real_distribution<float> u(-1, 1);
	coord axis = C(u(rng), u(rng), u(rng));
	f32 len = sqrtf(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
	// A nearly zero axis cannot be normalised without blowing up the division, so the y axis
	// stands in for it.
	if (len < 1e-3f) {
		axis = C(0, 1, 0);
		len = 1;
	}
	const f32 x = axis.x / len, y = axis.y / len, z = axis.z / len;
	const f32 a = u(rng) * 3.14159f, c = cosf(a), s = sinf(a), k = 1 - c;
	// u lies in -1 to 1, so the scale runs from 0.5 to 2 and is never zero or negative; the matrix
	// can be inverted in every case.
	const f32 scale = 0.5f + (u(rng) + 1) * 0.75f;
	// Rows are the images of the axes, as row vectors need. A quarter turn about z gives a first
	// row of (0, 1, 0), which takes x to y. The translation therefore goes into row 3, and the
	// last column keeps the identity's values.
	const f32 r[3][3] = {{c + x * x * k, x * y * k + z * s, x * z * k - y * s},
		{y * x * k - z * s, c + y * y * k, y * z * k + x * s}, {z * x * k + y * s, z * y * k - x * s, c + z * z * k}};
	Mtxf m;
	mtx4LoadIdentity(&m);
	for (s32 i = 0; i < 3; i++) {
		for (s32 j = 0; j < 3; j++) {
			m.m[i][j] = r[i][j] * scale;
		}
		m.m[3][i] = u(rng) * 200;
	}
	return m;
}

TEST_F(ModelHitTest, SphereAgreesWithNumpyReference)
{
	std::mt19937 rng(11);
	std::uniform_real_distribution<float> u(-100, 100);
	std::vector<std::array<f32, 10>> rays;
	std::vector<std::string> lines;

	for (s32 i = 0; i < 400; i++) {
		// The ten numbers are the ray's origin, its direction (not normalised), the sphere's
		// centre and its radius, the last brought into 0 to 100 so that it is not negative.
		std::array<f32, 10> v = {u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), (u(rng) + 100) / 2};
		rays.push_back(v);
		lines.push_back(hitref::line("sphere", {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]}));
	}

	// All rays go to the reference in one batch, and row i of the answer belongs to line i. An
	// empty answer skips the test instead of failing it.
	const auto ref = hitref::run(lines);
	if (ref.empty()) {
		GTEST_SKIP() << "python3 with numpy is not available";
	}

	s32 hits = 0;
	for (size_t i = 0; i < rays.size(); i++) {
		const auto &v = rays[i];
		const coord o = C(v[0], v[1], v[2]), d = C(v[3], v[4], v[5]), c = C(v[6], v[7], v[8]);
		// Column 0 is the reference's answer and column 1 its margin from the decision. Rays with
		// too small a margin are left out because rounding alone could flip them.
		if (ref[i][1] < 1e-4) {
			continue; // on the decision's edge in single precision
		}
		EXPECT_EQ(func0f06b39c(&o, &d, &c, v[9]), (s32)ref[i][0]) << lines[i];
		hits += (s32)ref[i][0];
	}
	EXPECT_GT(hits, 25); // the table exercises both answers
}

TEST_F(ModelHitTest, BoxAgreesWithNumpyReference)
{
	HitModel hm({{5, {-10, -10, -10}, {10, 10, 10}, {}}});
	// This points into the loaded model's own record, so each case can write new bounds in place
	// without building another model.
	modelrodata_bbox *bbox = &hm.box(0)->rodata->bbox;
	std::mt19937 rng(12);
	std::uniform_real_distribution<float> u(-1, 1);
	struct Case {
		Mtxf m;
		f32 lo[3], hi[3];
		coord o, d;
	};
	std::vector<Case> cases;
	std::vector<std::string> lines;

	for (s32 i = 0; i < 500; i++) {
		Case c;
		c.m = randomMatrix(rng);
		for (s32 a = 0; a < 3; a++) {
			// The lower bounds lie in -85 to -5 and the upper in 5 to 85, so the node's origin is
			// at least 5 units inside each face. That is why a ray starting at the matrix's
			// translation counts as inside, though this point is rarely the middle of the box.
			c.lo[a] = -5 - (u(rng) + 1) * 40;
			c.hi[a] = 5 + (u(rng) + 1) * 40;
		}
		// Aim near the box's placed centre so that about half the rays hit; every
		// eighth ray starts at the centre (inside).
		coord centre = C(c.m.m[3][0], c.m.m[3][1], c.m.m[3][2]);
		c.o = (i % 8 == 0) ? centre : C(centre.x + u(rng) * 300, centre.y + u(rng) * 300, centre.z + u(rng) * 300);
		coord aim = C(centre.x + u(rng) * 80, centre.y + u(rng) * 80, centre.z + u(rng) * 80);
		c.d = C(aim.x - c.o.x, aim.y - c.o.y, aim.z - c.o.z);
		if (i % 5 == 0) {
			c.d.f[i % 3] = 0; // parallel to a pair of faces
		}
		cases.push_back(c);
		std::vector<double> v;
		std::string line = "box";
		for (s32 r = 0; r < 4; r++) {
			for (s32 k = 0; k < 4; k++) {
				line += " " + std::to_string(c.m.m[r][k]);
			}
		}
		lines.push_back(hitref::line(line.c_str(), {c.lo[0], c.lo[1], c.lo[2], c.hi[0], c.hi[1], c.hi[2], c.o.x, c.o.y,
			c.o.z, c.d.x, c.d.y, c.d.z}));
	}

	// The matrices go through the reference at the precision the line holds.
	for (size_t i = 0; i < cases.size(); i++) {
		// std::to_string keeps six decimals, so an element of 0.1234567 reaches the reference as
		// 0.123457. Reading the sixteen values back gives the tested code that same number;
		// otherwise rounding in the text would show up as a difference in the hit position.
		std::istringstream words(lines[i]);
		std::string kind;
		words >> kind;
		for (s32 r = 0; r < 4; r++) {
			for (s32 k = 0; k < 4; k++) {
				words >> cases[i].m.m[r][k];
			}
		}
	}

	const auto ref = hitref::run(lines);
	if (ref.empty()) {
		GTEST_SKIP() << "python3 with numpy is not available";
	}

	s32 hits = 0, inside = 0, compared = 0;
	for (size_t i = 0; i < cases.size(); i++) {
		const Case &c = cases[i];
		// The reference's columns here are the hit, the face code, the three position values and
		// last the margin.
		if (ref[i][5] < 0.05) {
			continue; // grazing an edge or a tie between faces
		}
		hm.lm.mtx[0] = c.m;
		bbox->xmin = c.lo[0], bbox->ymin = c.lo[1], bbox->zmin = c.lo[2];
		bbox->xmax = c.hi[0], bbox->ymax = c.hi[1], bbox->zmax = c.hi[2];
		hitthing h{};
		s32 mtxindex;
		modelnode *node;
		const s32 got = func0f084594(hm.m(), hm.box(0), &c.o, &c.d, &h, &mtxindex, &node);
		compared++;
		ASSERT_EQ(got, (s32)ref[i][0]) << lines[i];
		if (got) {
			hits++;
			inside += h.unk28 == 2 && ref[i][1] == 2;
			EXPECT_EQ(h.unk28, (s32)ref[i][1]) << lines[i];
			for (s32 a = 0; a < 3; a++) {
				// The tolerance grows with the coordinate, since single precision loses absolute
				// accuracy further out: 0.02 near zero, 0.03 at 100.
				EXPECT_NEAR(h.pos.f[a], ref[i][2 + a], 0.02 + fabs(ref[i][2 + a]) * 1e-4) << lines[i];
			}
		}
	}
	// These floors keep the test from passing emptily. Of 500 cases, too many skipped ones would
	// fail the first, and the 63 that start at the centre must supply more than 30 agreed inside
	// answers.
	EXPECT_GT(compared, 400);
	EXPECT_GT(hits, 100);
	EXPECT_GT(inside, 30);
}

TEST_F(ModelHitTest, TrianglesAgreeWithNumpyReference)
{
	// The triangle given here only reserves three vertices; each case overwrites them. The new
	// coordinates stay within 100 of the origin and the box reaches 200, so a ray that strikes the
	// triangle also crosses the box around it.
	HitModel hm({{5, {-200, -200, -200}, {200, 200, 200}, {Tri{{{{0, 0, 0}}, {{50, 0, 0}}, {{0, 50, 0}}}}}}});
	Vtx *v = hm.lm.at<Vtx>(hm.file.vtx[0]);
	std::mt19937 rng(13);
	std::uniform_int_distribution<int> coordv(-100, 100);
	std::uniform_real_distribution<float> u(-1, 1);
	struct Case {
		s16 p[3][3];
		coord o, d;
	};
	std::vector<Case> cases;
	std::vector<std::string> lines;

	for (s32 i = 0; i < 400; i++) {
		Case c;
		for (auto &p : c.p) {
			for (s16 &x : p) {
				x = (s16)coordv(rng);
			}
		}
		const coord centroid = C((c.p[0][0] + c.p[1][0] + c.p[2][0]) / 3.0f, (c.p[0][1] + c.p[1][1] + c.p[2][1]) / 3.0f,
			(c.p[0][2] + c.p[1][2] + c.p[2][2]) / 3.0f);
		c.o = C(u(rng) * 300, u(rng) * 300, u(rng) * 300);
		const coord aim = C(centroid.x + u(rng) * 60, centroid.y + u(rng) * 60, centroid.z + u(rng) * 60);
		c.d = C(aim.x - c.o.x, aim.y - c.o.y, aim.z - c.o.z);
		const f32 len = sqrtf(c.d.x * c.d.x + c.d.y * c.d.y + c.d.z * c.d.z);
		// The direction is made unit length before it is stored and printed, so the tested
		// function and the reference work from the same ray.
		c.d = C(c.d.x / len, c.d.y / len, c.d.z / len);
		cases.push_back(c);
		lines.push_back(hitref::line("tri", {(double)c.p[0][0], (double)c.p[0][1], (double)c.p[0][2], (double)c.p[1][0],
			(double)c.p[1][1], (double)c.p[1][2], (double)c.p[2][0], (double)c.p[2][1], (double)c.p[2][2], c.o.x, c.o.y,
			c.o.z, c.d.x, c.d.y, c.d.z}));
	}

	const auto ref = hitref::run(lines);
	if (ref.empty()) {
		GTEST_SKIP() << "python3 with numpy is not available";
	}

	s32 hits = 0, compared = 0;
	for (size_t i = 0; i < cases.size(); i++) {
		const Case &c = cases[i];
		if (ref[i][4] < 1e-3) {
			continue; // through an edge
		}
		for (s32 k = 0; k < 3; k++) {
			// Writing through v changes the vertices that the model's display list draws from, so
			// the walk below meets this case's triangle.
			v[k].x = c.p[k][0], v[k].y = c.p[k][1], v[k].z = c.p[k][2];
		}
		hitthing h{};
		s32 mtxindex;
		modelnode *node;
		// The walk starts at the box's node and must report the display-list node beneath it, not
		// the box itself.
		const s32 got = func0f0849dc(hm.m(), hm.box(0), &c.o, &c.d, &h, &mtxindex, &node);
		compared++;
		ASSERT_EQ(got, (s32)ref[i][0]) << lines[i];
		if (got) {
			hits++;
			EXPECT_EQ(node, hm.dl(0));
			for (s32 a = 0; a < 3; a++) {
				EXPECT_NEAR(h.pos.f[a], ref[i][1 + a], 0.05) << lines[i];
			}
		}
	}
	EXPECT_GT(compared, 300);
	EXPECT_GT(hits, 50);
}

// [SECTION] triangles below a box

Tri square(int16_t z, int16_t half = 20)
{
	// A triangle in the plane of the given z, facing +z, with corners (-half, -half), (half,
	// -half) and (0, half). The point (0, 0) lies well inside it, so a ray along the z axis goes
	// through the pane and not along an edge.
	return Tri{{{{(int16_t)-half, (int16_t)-half, z}}, {{half, (int16_t)-half, z}}, {{0, half, z}}}};
}

TEST_F(ModelHitTest, TriangleWalkTakesTheFirstNodeStruckNotTheNearest)
{
	// Walk order: the far pane (z -50) first, then the near one (z 0); a ray from +z meets the near first.
	HitModel hm({{5, {-100, -100, -100}, {100, 100, 100}, {square(-50)}}, {6, {-100, -100, -100}, {100, 100, 100}, {square(0)}}});
	const coord o = C(0, 0, 200), d = C(0, 0, -1);
	hitthing h{};
	s32 mtxindex = -1;
	modelnode *node = nullptr;

	ASSERT_EQ(func0f0849dc(hm.m(), hm.lm.node(hm.file.root), &o, &d, &h, &mtxindex, &node), 1);
	EXPECT_EQ(node, hm.dl(0));
	EXPECT_NEAR(h.pos.z, -50, 1e-3);

	// A subtree walk never leaves its box: from the second box only its own pane counts.
	ASSERT_EQ(func0f0849dc(hm.m(), hm.box(1), &o, &d, &h, &mtxindex, &node), 1);
	EXPECT_EQ(node, hm.dl(1));
	EXPECT_NEAR(h.pos.z, 0, 1e-3);

	// The matrix moves the panes: the ray now passes beside them.
	hm.lm.mtx[0].m[3][0] = 500;
	// Shifted by 500, both boxes span x 400 to 600 while the ray stays at x 0.
	EXPECT_EQ(func0f0849dc(hm.m(), hm.lm.node(hm.file.root), &o, &d, &h, &mtxindex, &node), 0);
}

TEST_F(ModelHitTest, GunListOutsideItsModelIsSkippedWithWarning)
{
	HitModel hm({{5, {-100, -100, -100}, {100, 100, 100}, {square(-50)}, true},
		{6, {-100, -100, -100}, {100, 100, 100}, {square(0)}, true}});
	const coord o = C(0, 0, 200), d = C(0, 0, -1);
	hitthing h{};
	s32 mtxindex;
	modelnode *node;

	// Before the list is damaged the first pane answers, which shows that this kind of list is
	// walked at all and that the later change of node comes from the bad pointer.
	ASSERT_EQ(func0f0849dc(hm.m(), hm.lm.node(hm.file.root), &o, &d, &h, &mtxindex, &node), 1);
	EXPECT_EQ(node, hm.dl(0));

	// A mod's first list points past the block: it is skipped and the walk goes on.
	hm.dl(0)->rodata->gundl.opagdl = (Gfx *)(uintptr_t)(MODEL_VMA + 0xfff000);
	// The mark is set after the good walk, so the count below covers only warnings from the walk
	// over the damaged list.
	LogMark mark;
	ASSERT_EQ(func0f0849dc(hm.m(), hm.lm.node(hm.file.root), &o, &d, &h, &mtxindex, &node), 1);
	EXPECT_EQ(node, hm.dl(1));
	EXPECT_EQ(mark.matching("MODELHIT: display list").size(), 1u);
}

// [SECTION] characters

TEST_F(ModelHitTest, CharacterTakesNearestTriangleAndListsNearMisses)
{
	// Box 0 is struck and holds a far pane; box 1 is missed by 5 (listed) but its pane
	// reaches across the ray nearer; box 2 is struck and holds the nearest-but-one pane;
	// box 3 is missed by 20 (not listed).
	HitModel hm({{5, {-30, -30, -60}, {30, 30, 60}, {square(-40, 30)}},
		{6, {5, -30, -60}, {60, 30, 60}, {Tri{{{{-40, -40, 30}}, {{60, -40, 30}}, {{0, 60, 30}}}}}},
		{7, {-30, -30, -60}, {30, 30, 60}, {square(10, 30)}}, {8, {20, -30, -60}, {60, 30, 60}, {}}},
		true);
	const coord o = C(0, 0, 200), d = C(0, 0, -1);
	hitthing h{};
	f32 dist = -1;
	modelnode *box = nullptr, *dl = nullptr;
	s32 hitpart = -1, mtxindex = -1;

	// The pane of box 1 at z 30 would be nearest at 170, but its box is missed, so it does not
	// count. Of the struck boxes, box 0 gives 200 + 40 = 240 and box 2 gives 200 - 10 = 190, which
	// wins.
	ASSERT_EQ(func0f06bea0(hm.m(), nullptr, hm.lm.node(hm.file.root), &o, &d, &h, &dist, &box, &hitpart, &mtxindex, &dl), 1);
	EXPECT_EQ(dl, hm.dl(2));
	EXPECT_EQ(box, hm.box(2));
	EXPECT_EQ(hitpart, 7);
	EXPECT_EQ(mtxindex, 0);
	EXPECT_NEAR(dist, 190, 1e-2);
	ASSERT_EQ(g_Vars.hitboundscount, 3);
	EXPECT_EQ(g_Vars.hitnodes[0], hm.box(0));
	EXPECT_EQ(g_Vars.hitnodes[1], hm.box(1));
	EXPECT_EQ(g_Vars.hitnodes[2], hm.box(2));
	EXPECT_EQ(var8005efc0, 0);

	// A scale of 4 shrinks the near-miss reach to 2.5 units: box 1 is no longer listed.
	hm.m()->scale = 4;
	ASSERT_EQ(func0f06bea0(hm.m(), nullptr, hm.lm.node(hm.file.root), &o, &d, &h, &dist, &box, &hitpart, &mtxindex, &dl), 1);
	// The count is 2 and not 5, so the list is started afresh on each call and does not add to the
	// three entries of the call before.
	EXPECT_EQ(g_Vars.hitboundscount, 2);
	EXPECT_EQ(var8005efc0, 0);
}

TEST_F(ModelHitTest, CharacterPathTestAlwaysLeavesWideningAtZero)
{
	HitModel hm({{5, {-30, -30, -30}, {30, 30, 30}, {square(0)}}}, true);
	static chrdata chr;
	static prop p;
	chr = {};
	p = {};
	// The character and its prop refer to each other, and both links are set before the call.
	// Being static, the two objects are cleared first.
	chr.prop = &p;
	chr.model = hm.m();
	p.type = PROPTYPE_CHR;
	p.chr = &chr;
	p.flags = PROPFLAG_ONSCREEN;
	const coord from = C(0, 0, 200), to = C(0, 0, -200), dir = C(0, 0, -1);
	coord pos, normal;

	struct Case {
		const char *what;
		f32 shield, widen;
	} cases[] = {{"plain", 0, 0}, {"shielded", 5, 0}, {"cheap caller", 0, 3}, {"shielded cheap caller", 5, 3}};

	// Only the widening left behind is checked, not whether the path hits. The value is global, so
	// a leftover 3 would enlarge the boxes of whatever hit test runs next.
	for (const Case &c : cases) {
		chr.cshield = c.shield;
		var8005efc0 = c.widen;
		f32 dist = 1e9f;
		func0f06c28c(&chr, &from, &to, &dir, 400, &from, &dir, &pos, &normal, &dist);
		EXPECT_EQ(var8005efc0, 0) << c.what;
	}
}

// [SECTION] object path tests

s32 g_GeoCalls;
s32 g_GeoClear = 1;
coord g_GeoObstacle;

TEST_F(ModelHitTest, ObjectPathTestStrikesABoxWhoseHitPartIsZero)
{
	// A door's or a crate's box may carry part 0: the box struck counts, drawn plain or widened.
	HitModel hm({{0, {-50, -50, -10}, {50, 50, 10}, {square(0, 40)}}});
	// The matrix puts the box at z -210 to -190 and its pane at -200. From z 0 the plain test
	// meets the pane at 200; widened by 5, the box's near face comes forward to -185, hence 185.
	hm.lm.mtx[0].m[3][2] = -200;
	static defaultobj obj;
	static prop p;
	obj = {};
	p = {};
	obj.model = hm.m();
	obj.prop = &p;
	p.type = PROPTYPE_DOOR;
	p.obj = &obj;
	p.flags = PROPFLAG_ONSCREEN;
	p.pos = C(0, 0, -200);
	const coord from = C(0, 0, 0), to = C(0, 0, -400), dir = C(0, 0, -1);
	coord pos, normal;

	for (f32 widen : {0.0f, 5.0f}) {
		SCOPED_TRACE(widen);
		var8005efc0 = widen;
		// Cleared on each pass, so that the check below cannot be met by the prop recorded on the
		// pass before.
		g_EmbedProp = nullptr;
		f32 dist = 1e9f;
		EXPECT_EQ(func0f06b610(&obj, &from, &to, &dir, 400, &from, &dir, &pos, &normal, &dist), 1);
		EXPECT_NEAR(dist, widen > 0 ? 185 : 200, 1e-3);
		EXPECT_EQ(g_EmbedProp, &p);
	}
	var8005efc0 = 0;
}

TEST_F(ModelHitTest, ObjectPathTestChoosesByDrawnStateAndRecordsTheEmbedding)
{
	HitModel hm({{5, {-50, -50, -10}, {50, 50, 10}, {square(0, 40)}}});
	hm.lm.mtx[0].m[3][2] = -200;
	static defaultobj obj;
	static prop p;
	obj = {};
	p = {};
	obj.model = hm.m();
	obj.prop = &p;
	p.type = PROPTYPE_OBJ;
	p.obj = &obj;
	const coord from = C(0, 0, 0), to = C(0, 0, -400), dir = C(0, 0, -1);
	coord pos, normal;

	struct Case {
		const char *what;
		bool drawn;
		f32 widen;
		coord propos;
		s32 geoclear;
		s32 hit;
		f32 dist;
		s32 geocalls;
	} cases[] = {
		{"drawn: the pane's triangle", true, 0, C(0, 0, -200), 1, 1, 200, 0},
		{"drawn and widened: the box face", true, 5, C(0, 0, -200), 1, 1, 185, 0},
		{"off screen, passing farther than its scale from the centre", false, 0, C(100, 0, -200), 0, 0, 0, 0},
		{"off screen through the centre: the geometry decides", false, 0, C(0, 0, -200), 0, 1, 190, 1},
		{"off screen behind the start", false, 0, C(0, 0, 300), 0, 0, 0, 0},
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		p.flags = c.drawn ? PROPFLAG_ONSCREEN : 0;
		p.pos = c.propos;
		var8005efc0 = c.widen;
		g_GeoCalls = 0;
		// In the off-screen misses the geometry is set to report an obstacle. A result of no hit
		// with no calls therefore shows that the prop was turned down before the geometry was
		// asked.
		g_GeoClear = c.geoclear;
		g_GeoObstacle = C(0, 0, -190);
		g_EmbedProp = nullptr;
		f32 dist = 1e9f;
		EXPECT_EQ(func0f06b610(&obj, &from, &to, &dir, 400, &from, &dir, &pos, &normal, &dist), c.hit);
		EXPECT_EQ(g_GeoCalls, c.geocalls);
		if (!c.hit) {
			// A miss must leave the caller's distance untouched.
			EXPECT_EQ(dist, 1e9f);
			continue;
		}
		EXPECT_NEAR(dist, c.dist, 1e-3);
		// The path starts at z 0 and runs straight down -z, so the hit's z is minus its distance.
		EXPECT_NEAR(pos.z, -c.dist, 1e-3);
		EXPECT_NEAR(normal.z, 1, 1e-5); // facing back along the path
		EXPECT_EQ(g_EmbedProp, &p);
		EXPECT_EQ(g_EmbedModel, hm.m());
	}
	var8005efc0 = 0;

	// The embedding of the last two kinds: the box face with its local point, and the model's root.
	p.flags = PROPFLAG_ONSCREEN;
	p.pos = C(0, 0, -200);
	var8005efc0 = 5;
	f32 dist = 1e9f;
	ASSERT_EQ(func0f06b610(&obj, &from, &to, &dir, 400, &from, &dir, &pos, &normal, &dist), 1);
	EXPECT_EQ(g_EmbedNode, hm.box(0));
	EXPECT_EQ(g_EmbedHitPart, 5);
	EXPECT_EQ(g_EmbedSide, 5u); // face 10 (z maximum) halved
	// The local point is measured from the box's own origin: the hit at -185 less the box's place
	// at -200 gives 15, which is the bound 10 plus the widening 5.
	EXPECT_EQ(var8006993c[2], 15);
	var8005efc0 = 0;
	// The distance is put back before each call so that the earlier, nearer 185 has no part in the
	// result.
	dist = 1e9f;
	ASSERT_EQ(func0f06b610(&obj, &from, &to, &dir, 400, &from, &dir, &pos, &normal, &dist), 1);
	// Without widening, the drawn object is struck on its triangle, so the node recorded is the
	// display list and no longer the box.
	EXPECT_EQ(g_EmbedNode, hm.dl(0));
	p.flags = 0;
	g_GeoClear = 0;
	dist = 1e9f;
	ASSERT_EQ(func0f06b610(&obj, &from, &to, &dir, 400, &from, &dir, &pos, &normal, &dist), 1);
	// Off screen the geometry gives only a point, with no node or part of the model, so the
	// embedding falls back to the root node and hit part 0.
	EXPECT_EQ(g_EmbedNode, hm.m()->definition->rootnode);
	EXPECT_EQ(g_EmbedHitPart, 0);
}

} // namespace

extern "C" {

// The __wrap_ prefix is the one the linker's --wrap option redirects calls to, so the path test's
// geometry query lands here. It ignores the path, counts the call and returns the answer the test
// chose.
s32 __wrap_cd0002ded8(const coord *a, const coord *b, prop *prop)
{
	(void)a, (void)b, (void)prop;
	g_GeoCalls++;
	return g_GeoClear;
}

// Supplies the obstacle's position after a blocked answer. With the obstacle at z -190, the
// off-screen case gets its distance of 190 from here.
void __wrap_cdGetPos(coord *pos, u32 line, const char *file)
{
	(void)line, (void)file;
	*pos = g_GeoObstacle;
}

} // extern "C"
