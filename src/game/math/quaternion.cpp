/*
 * Rotation quaternions (w, x, y, z) for blending joint, view and projectile
 * orientations. Matrices follow the Mtxf convention (row vectors), so the
 * product a b of two quaternions rotates by b first and then by a, and its
 * matrix is quaternionToMtx(b) x quaternionToMtx(a).
 *
 * Interpolation results are not renormalised; quaternionToMtx divides by the
 * squared norm, so non-unit quaternions still give rotations. A zero
 * quaternion, or a matrix whose rotation part cannot be read, gives the
 * identity instead of NaN.
 */
#include <math.h>

#include "game/quaternion.h"
#include "lib/mtx.h"
#include "lib/trig.h"

// Turns angles and matrices into quaternions, combines or blends them, and turns the result back
// into a matrix. No state is kept between calls; results go to the caller's arrays. A quaternion
// and its negative are the same rotation, so signs matter only when blending: run
// quaternion0f0976c0 on the second quaternion before quaternionSlerp to get the shorter arc, while
// quaternion0f097518 chooses the sign itself.
extern "C" void quaternion0f096ca0(const coord *angle, f32 quat[4])
{
	f32 hx = angle->x * 0.5f;
	f32 hy = angle->y * 0.5f;
	f32 hz = angle->z * 0.5f;
	f32 bx = cosf(hx);
	f32 sx = sinf(hx);
	f32 by = cosf(hy);
	f32 sy = sinf(hy);
	f32 bz = cosf(hz);
	f32 sz = sinf(hz);

	// The expanded product qz qy qx of three single-axis rotations, so x is applied first, then y,
	// then z.
	quat[0] = bz * bx * by + sz * sx * sy;
	quat[1] = bz * by * sx - sz * bx * sy;
	quat[2] = bx * sy * bz + by * sx * sz;
	quat[3] = sz * bx * by - bz * sx * sy;
}

// axis is the index of the component that receives the sine, 1 to 3; 0 would overwrite the cosine.
static void s_setAxisRotation(f32 angle, s32 axis, f32 quat[4])
{
	f32 half = angle * 0.5f;
	quat[0] = cosf(half);
	quat[1] = 0.0f;
	quat[2] = 0.0f;
	quat[3] = 0.0f;
	quat[axis] = sinf(half);
}

extern "C" void quaternionSetRotationAroundX(f32 angle, f32 quat[4])
{
	s_setAxisRotation(angle, 1, quat);
}

extern "C" void quaternionSetRotationAroundY(f32 angle, f32 quat[4])
{
	s_setAxisRotation(angle, 2, quat);
}

extern "C" void quaternionSetRotationAroundZ(f32 angle, f32 quat[4])
{
	s_setAxisRotation(angle, 3, quat);
}

extern "C" void quaternionToMtx(const f32 quat[4], Mtxf *mtx)
{
	f32 w = quat[0];
	f32 x = quat[1];
	f32 y = quat[2];
	f32 z = quat[3];
	f32 normsq = w * w + x * x + y * y + z * z;

	mtx4LoadIdentity(mtx);
	// Written as a negation so that NaN is caught as well; the identity loaded above is then the
	// result.
	if (!(normsq > 0.0f) || !isfinite(normsq)) {
		return;
	}
	// Dividing by the squared norm cancels any scale: (0, 0, 0, 2) has e = 0.5 and m[0][0] = 1 -
	// 0.5 * 4 = -1, the same as for (0, 0, 0, 1).
	f32 e = 2.0f / normsq;
	mtx->m[0][0] = 1.0f - e * (y * y + z * z);
	mtx->m[0][1] = e * (w * z + x * y);
	mtx->m[0][2] = e * (x * z - w * y);
	mtx->m[1][0] = e * (x * y - w * z);
	mtx->m[1][1] = 1.0f - e * (z * z + x * x);
	mtx->m[1][2] = e * (w * x + y * z);
	mtx->m[2][0] = e * (w * y + x * z);
	mtx->m[2][1] = e * (y * z - w * x);
	mtx->m[2][2] = 1.0f - e * (x * x + y * y);
}

extern "C" void quaternionToTransformMtx(const coord *pos, const f32 rot[4], Mtxf *mtx)
{
	coord p = *pos;
	// This must come before the translation is set, because it starts by loading the identity over
	// the matrix.
	quaternionToMtx(rot, mtx);
	mtx4SetTranslation(&p, mtx);
}

extern "C" void quaternion0f097044(const Mtxf *mtx, f32 quat[4])
{
	const f32 (*m)[4] = mtx->m;
	// For a pure rotation this is 4 w^2, so s below is 2w and w comes out positive. The identity
	// gives d = 4, s = 2, w = 1. Below the limit the division by s would magnify rounding errors.
	f32 d = m[0][0] + m[1][1] + m[2][2] + 1.0f;

	if (d > 0.01f) {
		f32 s = sqrtf(d);
		f32 k = 0.5f / s;
		quat[0] = s / 2.0f;
		quat[1] = (m[1][2] - m[2][1]) * k;
		quat[2] = (m[2][0] - m[0][2]) * k;
		quat[3] = (m[0][1] - m[1][0]) * k;
		return;
	}

	// Near a half turn: start from the largest diagonal element.
	static const s32 next[3] = {1, 2, 0};
	s32 i = m[0][0] < m[1][1] ? 1 : 0;
	if (m[2][2] > m[i][i]) {
		i = 2;
	}
	s32 j = next[i];
	s32 k2 = next[j];
	// s is twice the size of component i, which is the largest of x, y and z, so dividing by it is
	// well conditioned. A half turn about y has the diagonal -1, 1, -1: i = 1, s = 2 and quat[2] =
	// 1. Here w may come out negative.
	f32 s = sqrtf(m[i][i] - (m[k2][k2] + m[j][j]) + 1.0f);
	// Also true when s is NaN.
	if (!(s > 0.0f)) {
		quat[0] = 1.0f;
		quat[1] = 0.0f;
		quat[2] = 0.0f;
		quat[3] = 0.0f;
		return;
	}
	f32 k = 0.5f / s;
	quat[1 + i] = s / 2.0f;
	quat[0] = (m[j][k2] - m[k2][j]) * k;
	quat[1 + j] = (m[i][j] + m[j][i]) * k;
	quat[1 + k2] = (m[i][k2] + m[k2][i]) * k;
}

extern "C" void quaternionSlerp(const f32 q1[4], const f32 q2[4], f32 t, f32 result[4])
{
	f32 dp = q1[0] * q2[0] + q1[1] * q2[1] + q1[2] * q2[2] + q1[3] * q2[3];
	// Working on copies lets result be q1 or q2.
	f32 a[4] = {q1[0], q1[1], q1[2], q1[3]};
	f32 b[4] = {q2[0], q2[1], q2[2], q2[3]};

	if (dp < -0.99999f) {
		// Nearly opposite: run straight towards -q2.
		for (s32 i = 0; i < 4; i++) {
			result[i] = (1.0f - t) * a[i] - t * b[i];
		}
	} else if (dp <= 0.99999f) {
		// The angle is well away from 0 and pi here, so the sine can be divided by. A negative dp
		// takes the longer arc.
		f32 theta = acosf(dp);
		f32 sintheta = sinf(theta);
		f32 f1 = sinf((1.0f - t) * theta) / sintheta;
		f32 f2 = sinf(t * theta) / sintheta;
		for (s32 i = 0; i < 4; i++) {
			result[i] = f1 * a[i] + f2 * b[i];
		}
	} else {
		for (s32 i = 0; i < 4; i++) {
			result[i] = (1.0f - t) * a[i] + t * b[i];
		}
	}
}

extern "C" void quaternion0f097518(const f32 q[4], f32 t, f32 result[4])
{
	f32 w = q[0];
	f32 x = q[1];
	f32 y = q[2];
	f32 z = q[3];
	f32 sign = w < 0.0f ? -1.0f : 1.0f;
	f32 dp = fabsf(w);

	if (dp <= 0.99999f) {
		f32 theta = acosf(dp);
		f32 sintheta = sinf(theta);
		f32 f = sinf(t * theta) / sintheta;
		result[0] = w * f + (sinf((1.0f - t) * theta) / sintheta) * sign;
		result[1] = f * x;
		result[2] = f * y;
		result[3] = f * z;
	} else {
		result[0] = w * t + (1.0f - t) * sign;
		result[1] = t * x;
		result[2] = t * y;
		result[3] = t * z;
	}
}

extern "C" void quaternion0f0976c0(const f32 q1[4], f32 q2[4])
{
	f32 dp = q1[0] * q2[0] + q1[1] * q2[1] + q1[2] * q2[2] + q1[3] * q2[3];
	if (dp < 0.0f) {
		q2[0] = -q2[0];
		q2[1] = -q2[1];
		q2[2] = -q2[2];
		q2[3] = -q2[3];
	}
}

extern "C" void quaternionMultQuaternion(const f32 a[4], const f32 b[4], f32 result[4])
{
	f32 aw = a[0], ax = a[1], ay = a[2], az = a[3];
	f32 bw = b[0], bx = b[1], by = b[2], bz = b[3];
	result[0] = aw * bw - (ax * bx + ay * by + az * bz);
	result[1] = aw * bx + bw * ax + (ay * bz - az * by);
	result[2] = aw * by + bw * ay + (az * bx - ax * bz);
	result[3] = aw * bz + bw * az + (ax * by - ay * bx);
}

extern "C" void quaternionMultQuaternionInPlace(const f32 a[4], f32 dst[4])
{
	f32 tmp[4];
	// a is the left factor, so its rotation is applied after the one already in dst.
	quaternionMultQuaternion(a, dst, tmp);
	dst[0] = tmp[0];
	dst[1] = tmp[1];
	dst[2] = tmp[2];
	dst[3] = tmp[3];
}
