// The float matrix library and the fixed-point conversion: products and
// their order, rotations and their inverse, look-at and inverses against the
// numpy model, the documented fixed-point words, and degenerate input.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "lib/mtx.h"
#include "lib/trig.h"
#include "mathref.h"
#include "mtxcheck.h"

namespace {

// Row 3 holds the translation and column 3 is 0, 0, 0, 1, so the affine routines and the full 4x4
// ones must agree on this matrix. The upper 3x3 is skewed (rows 0 and 1 have dot product -0.24),
// so a transpose can't pass for its inverse.
const float kTransform[16] = {
	0.9f, 0.1f, -0.2f, 0.0f,
	-0.3f, 1.1f, 0.4f, 0.0f,
	0.25f, -0.5f, 0.8f, 0.0f,
	1.0f, 2.0f, 3.0f, 1.0f,
};

TEST(Mtx, ProductOrderAndAliasing)
{
	Mtxf a = mtxFrom(kTransform);
	Mtxf b;
	coord rot = {{{0.3f, -1.2f, 2.0f}}};
	mtx4LoadRotation(&rot, &b);
	// Gives b an offset of its own, so the product has to carry that offset through a as well as
	// add a's translation.
	b.m[3][0] = -4.0f;

	// dst = b x a: a point goes through b and then a.
	Mtxf dst;
	mtx4MultMtx4(&a, &b, &dst);
	coord p = {{{1.5f, -2.0f, 0.5f}}};
	coord viaDst;
	coord viaB;
	coord viaBoth;
	mtx4TransformVec(&dst, &p, &viaDst);
	mtx4TransformVec(&b, &p, &viaB);
	mtx4TransformVec(&a, &viaB, &viaBoth);
	for (int i = 0; i < 3; i++) {
		EXPECT_NEAR(viaDst.f[i], viaBoth.f[i], 1e-5);
	}

	// dst may be mtx2; the in-place form is subject x multmtx.
	Mtxf alias = b;
	// Each result element needs a whole row of mtx2, so writing straight over the input would
	// spoil the rest of that row. The byte comparison requires exactly the result of the
	// separate-output call.
	mtx4MultMtx4(&a, &alias, &alias);
	EXPECT_EQ(memcmp(&alias, &dst, sizeof(dst)), 0);
	Mtxf subject = b;
	mtx4MultMtx4InPlace(&a, &subject);
	EXPECT_EQ(memcmp(&subject, &dst, sizeof(dst)), 0);

	// The affine product ignores column 3 and may write over b.
	Mtxf affine;
	// This product leaves out the column 3 terms, so it is held to a tolerance against the full
	// product. The in-place form below must match the affine result bit for bit.
	mtx00015be4(&a, &b, &affine);
	expectMtxNear(affine, dst, 1e-6, "affine product");
	Mtxf inPlace = b;
	mtx00015be0(&a, &inPlace);
	EXPECT_EQ(memcmp(&inPlace, &affine, sizeof(affine)), 0);
}

TEST(Mtx, RotationsMatchTheModel)
{
	// The model comes back empty when it can't be run, and the test is then skipped rather than
	// failed.
	auto ref = mathRefMatrices();
	if (ref.empty()) {
		GTEST_SKIP() << "python3 with numpy not available";
	}
	coord angles = {{{0.3f, 0.2f, 0.1f}}};
	Mtxf rot;
	mtx4LoadRotation(&angles, &rot);
	expectMtxNear(rot, ref["rotation"], 2e-7, "mtx4LoadRotation");

	// The same as rotating about X, then Y, then Z.
	Mtxf x, y, z, xy, xyz;
	mtx4LoadXRotation(0.3f, &x);
	mtx4LoadYRotation(0.2f, &y);
	mtx4LoadZRotation(0.1f, &z);
	// The second argument is applied first, so x goes second here and z comes first in the next
	// call. With another order the angles would still give a rotation, but not this one.
	mtx4MultMtx4(&y, &x, &xy);
	mtx4MultMtx4(&z, &xy, &xyz);
	expectMtxNear(xyz, rot, 2e-7, "X then Y then Z");

	coord pos = {{{1.0f, 2.0f, 3.0f}}};
	Mtxf t;
	mtx4LoadRotationAndTranslation(&pos, &angles, &t);
	coord p = {{{4.0f, 5.0f, 6.0f}}};
	coord out;
	mtx4TransformVec(&t, &p, &out);
	const std::vector<double> &want = ref["transform"];
	for (int i = 0; i < 3; i++) {
		EXPECT_NEAR(out.f[i], want[i], 2e-6);
	}
	// RotateVec leaves out row 3, so the expected value is the transformed point less the
	// translation (1, 2, 3).
	mtx4RotateVec(&t, &p, &out);
	for (int i = 0; i < 3; i++) {
		EXPECT_NEAR(out.f[i], want[i] - pos.f[i], 2e-6);
	}

	// A rotation with a translation and no scale is valid input for all three inverses, so one
	// reference matrix serves them all.
	Mtxf inv;
	mtx000172f0(&t, &inv);
	expectMtxNear(inv, ref["inverse"], 2e-6, "affine inverse");
	mtx00017588(&t, &inv);
	expectMtxNear(inv, ref["inverse"], 2e-6, "4x4 inverse");
	mtx0001719c(&t, &inv);
	expectMtxNear(inv, ref["inverse"], 2e-6, "rotation inverse");
}

TEST(Mtx, GetRotationGivesBackTheAngles)
{
	coord angles = {{{0.3f, 0.2f, 0.1f}}};
	Mtxf rot;
	mtx4LoadRotation(&angles, &rot);
	coord got;
	mtx4GetRotation(&rot, &got);
	for (int i = 0; i < 3; i++) {
		EXPECT_NEAR(got.f[i], angles.f[i], 0.004) << i; // acosf's accuracy
	}

	// Angles are never negative.
	mtx4LoadXRotation(-0.5f, &rot);
	// An X angle of -0.5 must come back as 2 pi - 0.5, about 5.783, which is the same turn
	// expressed without a sign.
	mtx4GetRotation(&rot, &got);
	EXPECT_NEAR(got.x, 6.2831855f - 0.5f, 0.004);
	EXPECT_GE(got.y, 0.0f);
	EXPECT_GE(got.z, 0.0f);

	// Y at a quarter turn: the second branch, still a rotation giving the matrix back.
	coord gimbal = {{{0.0f, 1.5707964f, 0.4f}}};
	mtx4LoadRotation(&gimbal, &rot);
	mtx4GetRotation(&rot, &got);
	// At a quarter turn about Y, the X and Z turns share one axis and only their combination is
	// determined. X is returned as exactly 0 and Z carries the rest, so the check compares the
	// rebuilt matrices and not the angles.
	EXPECT_EQ(got.x, 0.0f);
	Mtxf back;
	mtx4LoadRotation(&got, &back);
	expectMtxNear(back, rot, 0.01, "quarter turn");
}

TEST(Mtx, InversesUndoTheirMatrix)
{
	Mtxf a = mtxFrom(kTransform);
	Mtxf inv;
	Mtxf product;
	mtx00017588(&a, &inv);
	mtx4MultMtx4(&a, &inv, &product);
	Mtxf ident;
	mtx4LoadIdentity(&ident);
	expectMtxNear(product, ident, 1e-5, "4x4 inverse");
	mtx000172f0(&a, &inv);
	mtx4MultMtx4(&a, &inv, &product);
	expectMtxNear(product, ident, 1e-5, "affine inverse");

	// Adjugate / determinant against hand-worked values.
	Mtxf d = {};
	d.m[0][0] = 2.0f;
	d.m[1][1] = 3.0f;
	d.m[2][2] = 4.0f;
	d.m[3][3] = 5.0f;
	d.m[0][1] = 1.0f;
	EXPECT_EQ(mtx00017a78(&d), 120.0f);
	Mtxf adj;
	mtx00017614(&d, &adj);
	EXPECT_EQ(adj.m[0][0], 60.0f);
	EXPECT_EQ(adj.m[0][1], -20.0f);
	EXPECT_EQ(adj.m[1][1], 40.0f);
	// By cofactors: 1*(50-48) - 2*(40-42) + 3*(32-35) = -3. The 2x2 form gives 1*4 - 2*3 = -2.
	EXPECT_EQ(mtx00017c2c(1, 2, 3, 4, 5, 6, 7, 8, 10), -3.0f);
	EXPECT_EQ(mtx00017cbc(1, 2, 3, 4), -2.0f);

	// A scaled rotation: transpose over the squared scale.
	Mtxf sr;
	mtx4LoadZRotation(0.7f, &sr);
	mtx00015f4c(2.0f, &sr);
	// The translation is set after the scaling and separates the two inverses: mtx000170e4 drops
	// it and returns a zero row 3, while mtx0001719c inverts it too, so only the latter is
	// multiplied back to the identity.
	sr.m[3][0] = 5.0f;
	mtx000170e4(&sr, &inv);
	EXPECT_NEAR(inv.m[0][1], sr.m[1][0] / 4.0f, 1e-6);
	EXPECT_EQ(inv.m[3][0], 0.0f);
	mtx0001719c(&sr, &inv);
	mtx4MultMtx4(&sr, &inv, &product);
	expectMtxNear(product, ident, 1e-5, "scaled rotation inverse");

	Mtxf rt;
	// Here the transpose is taken without dividing by the squared scale, and the translation is
	// cleared.
	mtx4LoadRotationFrom(&sr, &rt);
	EXPECT_EQ(rt.m[0][1], sr.m[1][0]);
	EXPECT_EQ(rt.m[3][0], 0.0f);
}

TEST(Mtx, DegenerateInputGivesTheIdentity)
{
	Mtxf zero = {};
	Mtxf out;
	const struct {
		const char *what;
		void (*fn)(const Mtxf *, Mtxf *);
	} inverses[] = {
		{"mtx000170e4", mtx000170e4},
		{"mtx0001719c", mtx0001719c},
		{"mtx000172f0", mtx000172f0},
		{"mtx00017588", mtx00017588},
	};
	for (auto &inv : inverses) {
		// Bytes of 0xff make every float a NaN, so an element the function fails to write can't be
		// mistaken for part of the identity.
		memset(&out, 0xff, sizeof(out));
		inv.fn(&zero, &out);
		expectIdentity(out, inv.what);
	}

	// Look direction zero or parallel to up.
	mtx00016874(&out, 1, 2, 3, 0, 0, 0, 0, 1, 0);
	expectIdentity(out, "zero look");
	mtx00016874(&out, 1, 2, 3, 0, 5, 0, 0, 1, 0);
	expectIdentity(out, "look along up");
	mtx00016ae4(&out, 1, 2, 3, 1, 2, 3, 0, 1, 0);
	expectIdentity(out, "target at the eye");
	mtx00016b58(&out, 1, 2, 3, 0, 0, 0, 0, 1, 0);
	EXPECT_EQ(out.m[0][0], 1.0f);
	EXPECT_EQ(out.m[3][2], 3.0f) << "the placement keeps its position";
}

TEST(Mtx, LookAtMatchesTheModel)
{
	auto ref = mathRefMatrices();
	if (ref.empty()) {
		GTEST_SKIP() << "python3 with numpy not available";
	}
	Mtxf view;
	mtx00016ae4(&view, 1, 2, 3, 4, 6, 3, 0, 1, 0);
	expectMtxNear(view, ref["lookat"], 1e-6, "view");
	Mtxf view2;
	// The same view given as a direction: target (4, 6, 3) less eye (1, 2, 3) is (3, 4, 0). It has
	// length 5 and needn't be normalised, and that 5 is also the target's distance along -z below.
	mtx00016874(&view2, 1, 2, 3, 3, 4, 0, 0, 1, 0);
	EXPECT_EQ(memcmp(&view, &view2, sizeof(view)), 0);

	// The target lies straight ahead on the camera's -z axis.
	coord target = {{{4, 6, 3}}};
	coord cam;
	mtx4TransformVec(&view, &target, &cam);
	EXPECT_NEAR(cam.x, 0.0f, 1e-6);
	EXPECT_NEAR(cam.y, 0.0f, 1e-6);
	EXPECT_NEAR(cam.z, -5.0f, 1e-5);

	// The camera placement is the view's inverse.
	Mtxf place;
	mtx00016d58(&place, 1, 2, 3, 4, 6, 3, 0, 1, 0);
	Mtxf product;
	mtx4MultMtx4(&view, &place, &product);
	Mtxf ident;
	mtx4LoadIdentity(&ident);
	expectMtxNear(product, ident, 1e-6, "placement x view");
}

TEST(Mtx, FixedPointWords)
{
	Mtxf ident;
	mtx4LoadIdentity(&ident);
	Mtx fixed;
	mtxF2L(&ident, &fixed);
	// The pointer runs across the rows. Words 0 to 7 hold the integer halves and words 8 to 15 the
	// fractions, two elements to a word with the first in the high half. Element 5 of the identity
	// therefore puts its 1 in the low half of word 2.
	const s32 *w = &fixed.m[0][0];
	const s32 wantInt[8] = {0x00010000, 0, 1, 0, 0, 0x00010000, 0, 1};
	for (int k = 0; k < 8; k++) {
		EXPECT_EQ(w[k], wantInt[k]) << "integer word " << k;
		EXPECT_EQ(w[8 + k], 0) << "fraction word " << k;
	}

	// -0.5 is the 32-bit value -32768: integer half 0xFFFF, fraction half 0x8000.
	Mtxf half = ident;
	half.m[0][1] = -0.5f;
	mtxF2L(&half, &fixed);
	// The high half is element 0, still 1.0, and the low half is the -0.5 of element 1.
	EXPECT_EQ((u32)w[0], 0x0001ffffu);
	EXPECT_EQ((u32)w[8], 0x00008000u);

	// Out of range truncates to the conversion's out-of-range value.
	half.m[0][1] = 1e9f;
	mtxF2L(&half, &fixed);
	EXPECT_EQ((u32)w[0] & 0xffff, 0x8000u);
	EXPECT_EQ((u32)w[8] & 0xffff, 0x0000u);

	// Back to float and to plain s15.16.
	Mtxf a = mtxFrom(kTransform);
	mtxF2L(&a, &fixed);
	Mtxf back;
	mtx00016798(&fixed, &back);
	expectMtxNear(back, a, 1.0 / 65536, "round trip");
	Mtx plain;
	mtx00016820(&fixed, &plain);
	// mtx00016820 joins the halves into one word per element. The conversion truncates toward
	// zero: 0.9 gives 58982 and -0.2 gives -13107. This is why the round trip above may be off by
	// up to one step of 1/65536.
	EXPECT_EQ(plain.m[0][0], (s32)(0.9f * 65536.0f));
	EXPECT_EQ(plain.m[0][2], (s32)(-0.2f * 65536.0f));
	EXPECT_EQ(plain.m[3][1], 2 * 65536);
}

TEST(Mtx, GlobalScaleAndBulkConversion)
{
	coord pos = {{{1.0f, 0.0f, 0.0f}}};
	Mtxf t;
	mtx4LoadTranslation(&pos, &t);
	Mtx fixed;

	// The scale is global and multiplies columns 0 to 2 in mtxF2L, so 1.0 becomes 0x00020000.
	// mtx00016798 divides it out again, so the float read back below is 1.0.
	mtx00016748(2.0f);
	mtxF2L(&t, &fixed);
	s32 v[16];
	Mtx plain;
	mtx00016820(&fixed, &plain);
	memcpy(v, &plain, sizeof(v));
	EXPECT_EQ(v[12], 0x00020000) << "translation scaled";
	EXPECT_EQ(v[0], 0x00020000);
	EXPECT_EQ(v[15], 0x00010000) << "column 3 stays exact";
	Mtxf back;
	mtx00016798(&fixed, &back);
	EXPECT_EQ(back.m[3][0], 1.0f);

	// Unscaled drawing saves the scale and puts it back.
	mtx00016760();
	EXPECT_EQ(var8005ef10[0], 65536.0f);
	mtxF2L(&t, &fixed);
	mtx00016820(&fixed, &plain);
	EXPECT_EQ(plain.m[3][0], 0x00010000);
	mtx00016784();
	EXPECT_EQ(var8005ef10[0], 2.0f * 65536.0f);

	// The scale outlives the test, so it has to go back to 1 or later conversions would come out
	// doubled.
	mtx00016748(1.0f);
	EXPECT_EQ(var8005ef10[0], 65536.0f);
	EXPECT_EQ(var8005ef10[1], 65536.0f);

	// In place over consecutive slots, the same words as one by one.
	Mtxf slots[3];
	slots[0] = mtxFrom(kTransform);
	mtx4LoadXRotation(1.0f, &slots[1]);
	slots[2] = t;
	Mtx want[3];
	for (int i = 0; i < 3; i++) {
		mtxF2L(&slots[i], &want[i]);
	}
	// The fixed-point halves don't lie where their source floats were, so each matrix must be read
	// before its slot is overwritten. A count of 0 must leave the slots alone.
	mtxF2LBulk(slots, 3);
	EXPECT_EQ(memcmp(slots, want, sizeof(want)), 0);
	Mtxf untouched = slots[0];
	mtxF2LBulk(slots, 0);
	EXPECT_EQ(memcmp(&untouched, &slots[0], sizeof(untouched)), 0);
}

TEST(Mtx, PerspectiveNormalisation)
{
	// The expected values are 131072 / (first + second), truncated and kept within 1 to 0xffff:
	// 131072/40 gives 3276 and 131072/1010 gives 129. The sum 2 would give 65536 and is capped,
	// while 200000 would give 0 and is raised to 1.
	EXPECT_EQ(mtx00016dcc(1, 1), 0xffffu);
	EXPECT_EQ(mtx00016dcc(10, 30), 3276u);
	EXPECT_EQ(mtx00016dcc(100000, 100000), 1u);
	EXPECT_EQ(mtx00016dcc(10, 1000), 129u);
}

TEST(Mtx, ElementScalingAnd3x3)
{
	// Elements are numbered row * 4 + column. Several functions differ from a neighbour only in
	// whether they touch column 3, so every element is checked, including those that must stay 1.
	const struct {
		void (*fn)(f32, Mtxf *);
		std::vector<int> elements;
	} cases[] = {
		{mtx00015df0, {0, 1, 2, 3}},
		{mtx00015e24, {0, 1, 2}},
		{mtx00015e4c, {4, 5, 6, 7}},
		{mtx00015e80, {4, 5, 6}},
		{mtx00015ea8, {8, 9, 10, 11}},
		{mtx00015edc, {8, 9, 10}},
		{mtx00015f04, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
		{mtx00015f4c, {0, 1, 2, 4, 5, 6, 8, 9, 10}},
		{mtx00015f88, {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14}},
		{mtx00016710, {2, 6, 10, 14}},
	};
	for (auto &c : cases) {
		Mtxf m;
		for (int i = 0; i < 16; i++) {
			m.m[i / 4][i % 4] = 1.0f;
		}
		c.fn(3.0f, &m);
		for (int i = 0; i < 16; i++) {
			bool listed = std::find(c.elements.begin(), c.elements.end(), i) != c.elements.end();
			EXPECT_EQ(m.m[i / 4][i % 4], listed ? 3.0f : 1.0f) << "element " << i;
		}
	}

	Mtxf a = mtxFrom(kTransform);
	f32 a3[3][3];
	f32 b3[3][3];
	f32 p3[3][3];
	mtx4ToMtx3(&a, a3);
	Mtxf rz;
	mtx4LoadZRotation(0.5f, &rz);
	mtx4ToMtx3(&rz, b3);
	// The order is that of mtx4MultMtx4, so the result must equal the upper 3x3 of the 4x4
	// product. The translation of a appears only in row 3 there and isn't compared.
	mtx00016140(a3, b3, p3); // b x a
	Mtxf p4;
	mtx4MultMtx4(&a, &rz, &p4);
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++) {
			EXPECT_NEAR(p3[r][c], p4.m[r][c], 1e-6);
		}
	}
	mtx00016110(a3, b3);
	EXPECT_EQ(memcmp(b3, p3, sizeof(p3)), 0);

	coord v = {{{1, 2, 3}}};
	coord r3;
	coord r4;
	mtx000161b0(a3, &v, &r3);
	mtx4RotateVec(&a, &v, &r4);
	EXPECT_EQ(memcmp(&r3, &r4, sizeof(r3)), 0);
	// The in-place form overwrites v, which therefore can't be used as the input again. All three
	// components must be computed from the old values.
	mtx00016208(a3, &v);
	EXPECT_EQ(memcmp(&v, &r4, sizeof(v)), 0);

	Mtxf back;
	mtx3ToMtx4(a3, &back);
	EXPECT_EQ(back.m[3][0], 0.0f);
	EXPECT_EQ(back.m[3][3], 1.0f);
	EXPECT_EQ(back.m[1][2], a.m[1][2]);
	f32 copy[3][3];
	mtx3Copy(a3, copy);
	EXPECT_EQ(memcmp(copy, a3, sizeof(copy)), 0);
}

} // namespace
