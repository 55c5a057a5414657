// Quaternions and the interpolation and motion helpers.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "game/game_096360.h"
#include "game/game_096b20.h"
#include "game/game_097aa0.h"
#include "game/quaternion.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/trig.h"
#include "mathref.h"
#include "mtxcheck.h"

namespace {

// Checks quaternion conversion, blending and multiplication against the matrix library, then the
// spline, falling-motion and random-rotation helpers. Quaternions are four floats with w first, so
// {1, 0, 0, 0} is the identity. Conversion checks mostly compare matrices, since q and -q are the
// same rotation and give the same matrix. The helper here compares component by component and does
// tell q from -q, which the blending tests rely on to pin the sign.
void expectQuatNear(const f32 *got, const f32 *want, double tol, const char *what)
{
	for (int i = 0; i < 4; i++) {
		EXPECT_NEAR(got[i], want[i], tol) << what << " component " << i;
	}
}

TEST(Quaternion, ToMatrix)
{
	Mtxf m;
	const f32 two[4] = {2, 0, 0, 0};
	quaternionToMtx(two, &m);
	expectIdentity(m, "non-unit identity");

	// A zero quaternion has no length to divide by, so the conversion has to settle on the
	// identity instead of filling the matrix with NaN.
	const f32 zero[4] = {0, 0, 0, 0};
	quaternionToMtx(zero, &m);
	expectIdentity(m, "zero quaternion");

	f32 qx[4];
	quaternionSetRotationAroundX(0.8f, qx);
	Mtxf rx;
	mtx4LoadXRotation(0.8f, &rx);
	quaternionToMtx(qx, &m);
	expectMtxNear(m, rx, 1e-6, "about X");

	f32 qy[4];
	f32 qz[4];
	quaternionSetRotationAroundY(-0.4f, qy);
	quaternionSetRotationAroundZ(2.5f, qz);
	Mtxf ry, rz;
	mtx4LoadYRotation(-0.4f, &ry);
	mtx4LoadZRotation(2.5f, &rz);
	quaternionToMtx(qy, &m);
	expectMtxNear(m, ry, 1e-6, "about Y");
	quaternionToMtx(qz, &m);
	expectMtxNear(m, rz, 1e-6, "about Z");

	// Euler angles give the quaternion of mtx4LoadRotation.
	coord angles = {{{0.3f, -1.1f, 2.2f}}};
	f32 q[4];
	quaternion0f096ca0(&angles, q);
	Mtxf want;
	mtx4LoadRotation(&angles, &want);
	quaternionToMtx(q, &m);
	expectMtxNear(m, want, 2e-6, "Euler angles");

	coord pos = {{{7, 8, 9}}};
	// The position lands unrounded in row 3 of the matrix, and the corner element stays 1.
	quaternionToTransformMtx(&pos, q, &m);
	EXPECT_EQ(m.m[3][0], 7.0f);
	EXPECT_EQ(m.m[3][2], 9.0f);
	EXPECT_EQ(m.m[3][3], 1.0f);

	auto ref = mathRefMatrices();
	// Without reference matrices this comparison is skipped and the test can still pass on the
	// checks above.
	if (!ref.empty()) {
		const std::vector<double> &v = ref["quaternion_value"];
		const f32 qa[4] = {(f32)v[0], (f32)v[1], (f32)v[2], (f32)v[3]};
		quaternionToMtx(qa, &m);
		expectMtxNear(m, ref["quaternion"], 1e-6, "numpy axis-angle");
	}
}

TEST(Quaternion, FromMatrix)
{
	Mtxf m;
	f32 q[4];
	mtx4LoadIdentity(&m);
	quaternion0f097044(&m, q);
	const f32 ident[4] = {1, 0, 0, 0};
	expectQuatNear(q, ident, 0, "identity");

	// Half a turn about Y: diagonal -1, 1, -1, the second branch with i = 1.
	mtx4LoadIdentity(&m);
	m.m[0][0] = -1;
	m.m[2][2] = -1;
	quaternion0f097044(&m, q);
	// Half a turn has w = cos(90 degrees) = 0, leaving only y at index 2. The zero tolerance also
	// fixes the sign: -1 there would be the same rotation but would fail.
	const f32 halfY[4] = {0, 0, 1, 0};
	expectQuatNear(q, halfY, 0, "half turn about Y");

	// Round trips through both branches.
	const coord angles[] = {{{0.3f, 0.2f, 0.1f}}, {{3.1f, 0.0f, 0.05f}}, {{0.0f, 3.0f, 0.0f}}, {{1.0f, 2.0f, 3.0f}}};
	// Comparing matrices lets the extraction return either q or -q. An angle of 3 about Y has a
	// trace of 1 + 2cos(3), about -0.98, so w is close to zero.
	for (const coord &a : angles) {
		Mtxf rot;
		mtx4LoadRotation(&a, &rot);
		quaternion0f097044(&rot, q);
		Mtxf back;
		quaternionToMtx(q, &back);
		expectMtxNear(back, rot, 2e-5, "round trip");
	}

	// A matrix with no rotation in it gives the identity, not NaN.
	Mtxf flat = {};
	flat.m[0][0] = -1;
	flat.m[1][1] = -1;
	flat.m[2][2] = -1;
	quaternion0f097044(&flat, q);
	// The diagonal sums to -3, so trace plus one is -2 and its square root would be NaN.
	for (int i = 0; i < 4; i++) {
		EXPECT_FALSE(isnan(q[i]));
	}
}

TEST(Quaternion, Interpolation)
{
	f32 q1[4];
	quaternionSetRotationAroundZ(1.0f, q1);
	f32 out[4];
	// Steps of 0.25 are exact in binary, so the loop does reach t = 1.
	for (f32 t = 0; t <= 1.0f; t += 0.25f) {
		// The angle between equal inputs is zero; a blend dividing by its sine would compute 0 /
		// 0.
		quaternionSlerp(q1, q1, t, out);
		expectQuatNear(out, q1, 1e-6, "same quaternion");
	}

	// Opposite quaternions are the same rotation: the blend runs towards -q2
	// and never passes through the zero quaternion.
	const f32 neg[4] = {-q1[0], -q1[1], -q1[2], -q1[3]};
	for (f32 t = 0; t <= 1.0f; t += 0.25f) {
		quaternionSlerp(q1, neg, t, out);
		expectQuatNear(out, q1, 1e-6, "opposite");
	}
	f32 nearNeg[4] = {-q1[0], -q1[1] + 0.001f, -q1[2], -q1[3]};
	quaternionSlerp(q1, nearNeg, 0.5f, out);
	// Without the change of side, the halves of q1 and nearNeg cancel, leaving w and z near 0. The
	// right answer has w = cos(0.5) = 0.878 and z = sin(0.5) = 0.479, a sum of 1.357.
	EXPECT_GT(fabsf(out[0]) + fabsf(out[3]), 0.9f) << "nearly opposite";

	// Halfway between two rotations about Z is the rotation by the mean angle.
	f32 q2[4];
	quaternionSetRotationAroundZ(2.0f, q2);
	quaternionSlerp(q1, q2, 0.5f, out);
	f32 mid[4];
	quaternionSetRotationAroundZ(1.5f, mid);
	// The tolerance still rejects a plain average: for w that gives (0.878 + 0.540) / 2 = 0.709,
	// against cos(0.75) = 0.732.
	expectQuatNear(out, mid, 0.002, "halfway");

	// From the identity.
	quaternion0f097518(q2, 0.0f, out);
	const f32 ident[4] = {1, 0, 0, 0};
	expectQuatNear(out, ident, 1e-6, "t = 0");
	quaternion0f097518(q2, 1.0f, out);
	expectQuatNear(out, q2, 1e-5, "t = 1");
	// neg has a negative w, so the blend starts from {-1, 0, 0, 0}, the form of the identity on
	// its own side.
	quaternion0f097518(neg, 0.0f, out);
	const f32 negIdent[4] = {-1, 0, 0, 0};
	expectQuatNear(out, negIdent, 1e-6, "sign of w");
	quaternion0f097518(q2, 0.5f, out);
	expectQuatNear(out, q1, 0.002, "half of two radians");

	// Bringing q2 to q1's side.
	f32 far[4] = {-q2[0], -q2[1], -q2[2], -q2[3]};
	// The dot product of q1 and far is -cos(0.5), so far is negated in place; on the second call
	// it is positive and far stays.
	quaternion0f0976c0(q1, far);
	expectQuatNear(far, q2, 0, "negated");
	quaternion0f0976c0(q1, far);
	expectQuatNear(far, q2, 0, "left alone");
}

TEST(Quaternion, ProductRotatesByTheSecondFirst)
{
	f32 a[4];
	f32 b[4];
	quaternionSetRotationAroundX(0.7f, a);
	quaternionSetRotationAroundY(-1.3f, b);
	f32 ab[4];
	quaternionMultQuaternion(a, b, ab);
	Mtxf ma, mb, mab, want;
	quaternionToMtx(a, &ma);
	quaternionToMtx(b, &mb);
	quaternionToMtx(ab, &mab);
	// Turns about X and Y do not commute, so a product with its factors swapped would fail here.
	mtx4MultMtx4(&ma, &mb, &want); // mb x ma
	expectMtxNear(mab, want, 1e-6, "product");

	f32 dst[4] = {b[0], b[1], b[2], b[3]};
	// dst is both the second factor and the result; an exact match with ab shows that no component
	// is overwritten while still needed.
	quaternionMultQuaternionInPlace(a, dst);
	expectQuatNear(dst, ab, 0, "in place");
}

TEST(MotionHelpers, DocumentedValues)
{
	coord p[4] = {{{0, 0, 0}}, {{1, 2, 3}}, {{4, 6, 8}}, {{9, 9, 9}}};
	coord out;
	// The curve runs from the second point to the third; at t = 0 and t = 1 it must hit them bit
	// for bit, with no trace of the outer points.
	func0f096b70(&p[0], &p[1], &p[2], &p[3], 0.0f, &out);
	EXPECT_EQ(memcmp(&out, &p[1], sizeof(out)), 0);
	func0f096b70(&p[0], &p[1], &p[2], &p[3], 1.0f, &out);
	EXPECT_EQ(memcmp(&out, &p[2], sizeof(out)), 0);

	f32 pos = 10.0f;
	f32 vel = 0.0f;
	func0f0965e4(&pos, &vel, 1.0f);
	EXPECT_FLOAT_EQ(vel, -0.2777778f);
	// The position moves by the mean of the old and new velocities: (0 - 0.2777778) / 2 =
	// -0.1388889.
	EXPECT_FLOAT_EQ(pos, 10.0f - 0.1388889f);

	f32 p3[3] = {1, 10, 2};
	f32 v3[3] = {2, 0, -1};
	func0f096628(p3, v3, 1.0f);
	// Only y falls; x and z move at constant velocity, 1 + 2 = 3 and 2 - 1 = 1.
	EXPECT_EQ(p3[0], 3.0f);
	EXPECT_FLOAT_EQ(p3[1], 10.0f - 0.1388889f);
	EXPECT_EQ(p3[2], 1.0f);
	EXPECT_EQ(v3[0], 2.0f);

	EXPECT_EQ(func0f096700(0.0f), 1.0f);
	EXPECT_NEAR(func0f096700(0.890118f), 1.494f, 0.001f);

	func0f096b20(&p[1], &p[2], 0.25f, &out);
	EXPECT_EQ(out.x, 1.75f);
	EXPECT_EQ(out.y, 3.0f);

	const f32 a[2] = {2, 3};
	const f32 b[2] = {4, -1};
	f32 d[2];
	func0f097b40(a, b, d);
	EXPECT_EQ(d[0], 8.0f);
	EXPECT_EQ(d[1], -3.0f);
	func0f097b64(a, b, 0.5f, d);
	EXPECT_EQ(d[0], 3.0f);
	EXPECT_EQ(d[1], 1.0f);
}

TEST(MotionHelpers, RepeatedAffineProduct)
{
	coord step = {{{1, 0, 0}}};
	Mtxf stepMtx;
	mtx4LoadTranslation(&step, &stepMtx);
	Mtxf target;
	mtx4LoadIdentity(&target);
	func0f096698(&target, &stepMtx, 0);
	expectIdentity(target, "count 0");
	func0f096698(&target, &stepMtx, -2);
	expectIdentity(target, "negative count");
	func0f096698(&target, &stepMtx, 3);
	// The two calls before left target as the identity, so three unit steps add up to 3.
	EXPECT_EQ(target.m[3][0], 3.0f);
}

TEST(MotionHelpers, RandomRotationsDrawInOrder)
{
	// Each draw maps the full 32-bit range onto its interval.
	rngSetSeed(42);
	Mtxf m;
	mtxLoadRandomRotation(&m);
	rngSetSeed(42);
	coord angles;
	// The factors scale a draw to 0..0.04908 and the subtraction centres it, giving about ±0.0245
	// radians. The bitwise comparison below needs these operations in this order, and x, y, z
	// drawn in turn.
	angles.x = (f32)rngRandom() * 2.3283064e-10f * 6.282185f * 0.0078125f - 0.024539785f;
	angles.y = (f32)rngRandom() * 2.3283064e-10f * 6.282185f * 0.0078125f - 0.024539785f;
	angles.z = (f32)rngRandom() * 2.3283064e-10f * 6.282185f * 0.0078125f - 0.024539785f;
	Mtxf want;
	mtx4LoadRotation(&angles, &want);
	EXPECT_EQ(memcmp(&m, &want, sizeof(m)), 0);

	u64 seed = g_RngSeed;
	for (int i = 0; i < 200; i++) {
		coord off;
		func0f0964b4(&off, &m);
		EXPECT_GE(off.x, -3.334f);
		EXPECT_LE(off.x, 3.334f);
		EXPECT_GE(off.y, 0.0f);
		EXPECT_LE(off.y, 6.667f);
		EXPECT_GE(off.z, -3.334f);
		EXPECT_LE(off.z, 3.334f);
		// With angles within 0.0245, a product of two cosines is at least about 0.9994.
		EXPECT_NEAR(m.m[0][0], 1.0f, 0.001f) << "a small rotation";
	}
	// Six draws per dropped object.
	for (int i = 0; i < 200 * 6; i++) {
		// Advances the saved copy without touching the global seed; 1200 steps must meet it, so
		// one draw more or less in the helper fails.
		rngRotateSeed(&seed);
	}
	EXPECT_EQ(seed, g_RngSeed);
}

} // namespace
