// The graphics utilities: normalisation, rotation and alignment rules,
// projections against the numpy model, the perspective normalisation value,
// the fixed 65536 scale of their conversion and the look-at record.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "lib/gu.h"
#include "lib/mtx.h"
#include "mathref.h"
#include "mtxcheck.h"

namespace {

Mtxf asMtxf(f32 mf[4][4])
{
	Mtxf m;
	memcpy(m.m, mf, sizeof(m.m));
	return m;
}

TEST(Gu, NormalizeAndItsZeroRule)
{
	const struct {
		f32 in[3];
		f32 out[3];
	} cases[] = {
		{{0, 0, 0}, {0, 0, 1}},
		{{3, 0, 4}, {0.6f, 0, 0.8f}},
		{{0, -2, 0}, {0, -1, 0}},
		{{NAN, 1, 1}, {0, 0, 1}},
	};
	for (auto &c : cases) {
		f32 x = c.in[0], y = c.in[1], z = c.in[2];
		guNormalize(&x, &y, &z);
		EXPECT_NEAR(x, c.out[0], 1e-7);
		EXPECT_NEAR(y, c.out[1], 1e-7);
		EXPECT_NEAR(z, c.out[2], 1e-7);
	}
}

TEST(Gu, RotationAndAlignment)
{
	f32 a[4][4];
	f32 b[4][4];
	guRotateF(a, 30.0f, 0, 0, 0);
	guRotateF(b, 30.0f, 0, 0, 5);
	EXPECT_EQ(memcmp(a, b, sizeof(a)), 0) << "a zero axis rotates about z";

	// 90 degrees about z takes x to y (row vectors).
	guRotateF(a, 90.0f, 0, 0, 1);
	EXPECT_NEAR(a[0][0], 0.0f, 1e-6);
	EXPECT_NEAR(a[0][1], 1.0f, 1e-6);
	EXPECT_EQ(a[3][3], 1.0f);

	// The same rotation as the matrix library's, in degrees.
	Mtxf rz;
	mtx4LoadZRotation(0.6f, &rz);
	guRotateF(a, 0.6f * 57.295776f, 0, 0, 1);
	expectMtxNear(asMtxf(a), rz, 1e-6, "z rotation");

	// Vertical directions leave the identity.
	Mtxf ident;
	mtx4LoadIdentity(&ident);
	guAlignF(a, 40.0f, 0, 1, 0);
	expectIdentity(asMtxf(a), "align up");
	guAlignF(a, 40.0f, 0, -5, 0);
	expectIdentity(asMtxf(a), "align down");

	// The alignment is a rotation whose row 2 is the negated direction; the
	// radian form and its transpose agree with it.
	guAlignF(a, 40.0f, 1, 2, 2);
	EXPECT_NEAR(a[2][0], -1.0f / 3, 1e-6);
	EXPECT_NEAR(a[2][1], -2.0f / 3, 1e-6);
	Mtxf rot = asMtxf(a);
	Mtxf inv;
	mtx4LoadRotationFrom(&rot, &inv);
	Mtxf prod;
	mtx4MultMtx4(&rot, &inv, &prod);
	expectMtxNear(prod, ident, 1e-6, "alignment is a rotation");
	Mtxf align;
	mtx4Align(&align, 40.0f * 0.017453292f, 1, 2, 2);
	expectMtxNear(align, rot, 1e-5, "mtx4Align");
	Mtxf transposed;
	mtx00016e98(&transposed, 40.0f * 0.017453292f, 1, 2, 2);
	expectMtxNear(transposed, inv, 1e-5, "mtx00016e98");
	mtx00016e98(&transposed, 1.0f, 0, 3, 0);
	expectIdentity(transposed, "transpose of a vertical alignment");
}

TEST(Gu, ProjectionsMatchTheModel)
{
	auto ref = mathRefMatrices();
	if (ref.empty()) {
		GTEST_SKIP() << "python3 with numpy not available";
	}
	f32 mf[4][4];
	guFrustumF(mf, -2, 3, -1, 4, 5, 50, 1.0f);
	expectMtxNear(asMtxf(mf), ref["frustum"], 2e-6, "frustum");
	guPerspectiveF(mf, nullptr, 60.0f, 4.0f / 3.0f, 5, 50, 1.0f);
	expectMtxNear(asMtxf(mf), ref["perspective"], 2e-4, "perspective");
	guLookAtF(mf, 1, 2, 3, 4, 6, 3, 0, 1, 0);
	expectMtxNear(asMtxf(mf), ref["lookat"], 1e-6, "look-at");

	// Scale multiplies every element.
	f32 scaled[4][4];
	guFrustumF(scaled, -2, 3, -1, 4, 5, 50, 0.5f);
	guFrustumF(mf, -2, 3, -1, 4, 5, 50, 1.0f);
	for (int i = 0; i < 16; i++) {
		EXPECT_EQ(scaled[i / 4][i % 4], mf[i / 4][i % 4] * 0.5f);
	}

	// Orthographic: the box corners map onto the unit cube.
	guOrthoF(mf, -2, 6, -1, 3, 1, 11, 1.0f);
	Mtxf ortho = asMtxf(mf);
	coord corner = {{{6, 3, -11}}};
	coord out;
	mtx4TransformVec(&ortho, &corner, &out);
	EXPECT_NEAR(out.x, 1.0f, 1e-6);
	EXPECT_NEAR(out.y, 1.0f, 1e-6);
	EXPECT_NEAR(out.z, 1.0f, 1e-6);
}

TEST(Gu, PerspectiveNormalisationValue)
{
	f32 mf[4][4];
	u16 norm = 0;
	guPerspectiveF(mf, &norm, 60, 1.333f, 10, 1000, 1.0f);
	EXPECT_EQ(norm, 129);
	guPerspectiveF(mf, &norm, 60, 1.333f, 0.5f, 1.5f, 1.0f);
	EXPECT_EQ(norm, 0xffff);
	guPerspectiveF(mf, &norm, 60, 1.333f, 100000, 100000.5f, 1.0f);
	EXPECT_EQ(norm, 1);

	// Without a place for the value only the matrix is written.
	Mtx a;
	Mtx b;
	guPerspective(&a, nullptr, 60, 1.333f, 10, 1000, 1.0f);
	guPerspective(&b, &norm, 60, 1.333f, 10, 1000, 1.0f);
	EXPECT_EQ(memcmp(&a, &b, sizeof(a)), 0);
}

TEST(Gu, DegenerateProjectionsGiveTheIdentity)
{
	f32 mf[4][4];
	guFrustumF(mf, 1, 1, 0, 1, 1, 10, 1);
	expectIdentity(asMtxf(mf), "zero-width frustum");
	guOrthoF(mf, 0, 1, 2, 2, 1, 10, 1);
	expectIdentity(asMtxf(mf), "zero-height ortho");
	guPerspectiveF(mf, nullptr, 0, 1, 1, 10, 1);
	expectIdentity(asMtxf(mf), "zero field of view");
	guPerspectiveF(mf, nullptr, 60, 0, 1, 10, 1);
	expectIdentity(asMtxf(mf), "zero aspect");
	guPerspectiveF(mf, nullptr, 60, 1, 5, 5, 1);
	expectIdentity(asMtxf(mf), "empty depth range");
	guLookAtF(mf, 1, 1, 1, 1, 5, 1, 0, 1, 0);
	expectIdentity(asMtxf(mf), "look along up");
}

TEST(Gu, FixedFormsUseTheirOwnScale)
{
	// The global scale of mtxF2L does not apply.
	mtx00016748(2.0f);
	f32 ident[4][4];
	guMtxIdentF(ident);
	Mtx m;
	guMtxF2L(ident, &m);
	EXPECT_EQ(m.m[0][0], 0x00010000);
	Mtx fixedIdent;
	guMtxIdent(&fixedIdent);
	EXPECT_EQ(memcmp(&m, &fixedIdent, sizeof(m)), 0);
	mtx00016748(1.0f);

	// Each fixed form is its float form converted.
	f32 mf[4][4];
	Mtx want;
	guScaleF(mf, 2, 3, 4);
	guMtxF2L(mf, &want);
	guScale(&m, 2, 3, 4);
	EXPECT_EQ(memcmp(&m, &want, sizeof(m)), 0);
	guTranslateF(mf, -1.5f, 2, 7);
	guMtxF2L(mf, &want);
	guTranslate(&m, -1.5f, 2, 7);
	EXPECT_EQ(memcmp(&m, &want, sizeof(m)), 0);
	guRotateF(mf, 33, 1, 1, 0);
	guMtxF2L(mf, &want);
	guRotate(&m, 33, 1, 1, 0);
	EXPECT_EQ(memcmp(&m, &want, sizeof(m)), 0);
	guAlignF(mf, 33, 1, 1, 0);
	guMtxF2L(mf, &want);
	guAlign(&m, 33, 1, 1, 0);
	EXPECT_EQ(memcmp(&m, &want, sizeof(m)), 0);
	guFrustumF(mf, -1, 1, -1, 1, 1, 100, 2);
	guMtxF2L(mf, &want);
	guFrustum(&m, -1, 1, -1, 1, 1, 100, 2);
	EXPECT_EQ(memcmp(&m, &want, sizeof(m)), 0);
	guOrthoF(mf, -1, 1, -1, 1, 1, 100, 2);
	guMtxF2L(mf, &want);
	guOrtho(&m, -1, 1, -1, 1, 1, 100, 2);
	EXPECT_EQ(memcmp(&m, &want, sizeof(m)), 0);
	guLookAtF(mf, 1, 2, 3, 4, 6, 3, 0, 1, 0);
	guMtxF2L(mf, &want);
	guLookAt(&m, 1, 2, 3, 4, 6, 3, 0, 1, 0);
	EXPECT_EQ(memcmp(&m, &want, sizeof(m)), 0);

	// And back to float at 1/65536.
	f32 back[4][4];
	guMtxL2F(back, &want);
	for (int i = 0; i < 16; i++) {
		EXPECT_NEAR(back[i / 4][i % 4], mf[i / 4][i % 4], 1.0 / 65536);
	}
}

TEST(Gu, LookAtReflectRecord)
{
	// Looking down -z with +y up: R = +x, U = +y.
	f32 mf[4][4];
	LookAt l;
	memset(&l, 0x55, sizeof(l));
	guLookAtReflectF(mf, &l, 0, 0, 0, 0, 0, -1, 0, 1, 0);
	const Light_t &x = l.l[0].l;
	const Light_t &y = l.l[1].l;
	EXPECT_EQ(x.dir[0], 127) << "1.0";
	EXPECT_EQ(x.dir[1], 0);
	EXPECT_EQ(y.dir[1], 127);
	EXPECT_EQ(x.col[0] | x.col[1] | x.col[2] | x.colc[0] | x.colc[1] | x.colc[2], 0);
	EXPECT_EQ(x.pad1, 0);
	EXPECT_EQ(y.col[1], 0x80);
	EXPECT_EQ(y.colc[1], 0x80);
	EXPECT_EQ(y.col[0], 0);
	EXPECT_EQ(x.pad3, 0x55) << "pad3 is not written";

	// Looking down +z: R = -x.
	guLookAtReflectF(mf, &l, 0, 0, 0, 0, 0, 1, 0, 1, 0);
	EXPECT_EQ(x.dir[0], -128) << "-1.0";

	// The fixed form gives the same record and the converted matrix.
	LookAt l2;
	Mtx m;
	Mtx want;
	guLookAtReflect(&m, &l2, 0, 0, 0, 0, 0, 1, 0, 1, 0);
	guMtxF2L(mf, &want);
	EXPECT_EQ(memcmp(&m, &want, sizeof(m)), 0);
	EXPECT_EQ(l2.l[0].l.dir[0], -128);
}

} // namespace
