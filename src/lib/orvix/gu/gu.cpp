/*
 * The console SDK's graphics utilities as the game keeps them (see
 * lib/gu.h): float builders writing float[4][4] in the Mtxf layout, and
 * fixed-point forms that build the float matrix and convert it with
 * guMtxF2L at the fixed scale 65536.
 *
 * Index
 *   [SECTION] Identity, conversion and normalisation
 *   [SECTION] Translation, scale, rotation and alignment
 *   [SECTION] Projections
 *   [SECTION] Look-at
 *
 * Every builder starts from the identity. Degenerate input (a zero-width
 * frustum or depth range, a field of view or aspect of zero, a look
 * direction that is zero or parallel to up) leaves the identity rather than
 * infinities or NaN.
 */
#include <math.h>
#include <string.h>

#include "lib/gu.h"
#include "lib/trig.h"
#include "../../mtx_internal.h"

// Supplies the float and fixed-point matrix builders for drawing, laid out for row vectors:
// translation sits in row 3 and a point multiplies from the left. Each fixed-point builder fills a
// local float array through its float twin and packs it, so the geometry is worked out in one
// place. Two static helpers hold the shared maths: s_alignRows serves the alignment functions and
// s_lookAt serves the plain and reflecting views. No state is kept between calls; results go out
// through the caller's pointers.
#define GU_DEG_TO_RAD 0.017453292f

// [SECTION] Identity, conversion and normalisation

extern "C" void guMtxIdentF(f32 mf[4][4])
{
	for (s32 r = 0; r < 4; r++) {
		for (s32 c = 0; c < 4; c++) {
			mf[r][c] = r == c ? 1.0f : 0.0f;
		}
	}
}

extern "C" void guMtxF2L(f32 mf[4][4], Mtx *m)
{
	s32 v[16];
	for (s32 i = 0; i < 16; i++) {
		// The index splits into row (i >> 2) and column (i & 3), so i = 6 reads mf[1][2]. A value
		// of 1.5 becomes 98304.
		v[i] = mtxToFixed(mf[i >> 2][i & 3] * 65536.0f);
	}
	mtxPack(v, m);
}

extern "C" void guMtxL2F(f32 mf[4][4], const Mtx *m)
{
	s32 v[16];
	mtxUnpack(m, v);
	for (s32 i = 0; i < 16; i++) {
		// The factor is 1/65536, undoing guMtxF2L: 98304 comes back as 1.5. Fixed values needing
		// more than 24 significant bits are rounded by the cast to f32.
		mf[i >> 2][i & 3] = (f32)v[i] * 0.000015258789f;
	}
}

extern "C" void guMtxIdent(Mtx *m)
{
	f32 mf[4][4];
	guMtxIdentF(mf);
	guMtxF2L(mf, m);
}

extern "C" void guNormalize(f32 *x, f32 *y, f32 *z)
{
	f32 len = sqrtf(*x * *x + *y * *y + *z * *z);
	// Written as a negated test so that a NaN length is caught too; both it and a zero vector
	// become the unit z axis, and the division below never sees 0.
	if (!(len > 0.0f)) {
		*x = 0.0f;
		*y = 0.0f;
		*z = 1.0f;
		return;
	}
	f32 f = 1.0f / len;
	*x *= f;
	*y *= f;
	*z *= f;
}

// [SECTION] Translation, scale, rotation and alignment

extern "C" void guTranslateF(f32 mf[4][4], f32 x, f32 y, f32 z)
{
	guMtxIdentF(mf);
	mf[3][0] = x;
	mf[3][1] = y;
	mf[3][2] = z;
}

extern "C" void guTranslate(Mtx *m, f32 x, f32 y, f32 z)
{
	f32 mf[4][4];
	guTranslateF(mf, x, y, z);
	guMtxF2L(mf, m);
}

extern "C" void guScaleF(f32 mf[4][4], f32 x, f32 y, f32 z)
{
	guMtxIdentF(mf);
	mf[0][0] = x;
	mf[1][1] = y;
	mf[2][2] = z;
}

extern "C" void guScale(Mtx *m, f32 x, f32 y, f32 z)
{
	f32 mf[4][4];
	guScaleF(mf, x, y, z);
	guMtxF2L(mf, m);
}

extern "C" void guRotateF(f32 mf[4][4], f32 a, f32 x, f32 y, f32 z)
{
	// Works on the by-value parameters, so the caller's axis is untouched. A zero axis turns into
	// +z here and gives a rotation about z.
	guNormalize(&x, &y, &z);
	a *= GU_DEG_TO_RAD;
	f32 s = sinf(a);
	f32 c = cosf(a);
	f32 h = 1.0f - c;
	f32 xx = x * x;
	f32 yy = y * y;
	f32 zz = z * z;

	guMtxIdentF(mf);
	// With axis (0, 0, 1) and 90 degrees, c is about 0 and s about 1: row 0 becomes (0, 1, 0) and
	// row 1 (-1, 0, 0), so a row vector along x turns to y.
	mf[0][0] = (1.0f - xx) * c + xx;
	mf[1][1] = (1.0f - yy) * c + yy;
	mf[2][2] = (1.0f - zz) * c + zz;
	mf[0][1] = z * s + x * y * h;
	mf[1][0] = x * y * h - z * s;
	mf[0][2] = x * z * h - y * s;
	mf[2][0] = y * s + x * z * h;
	mf[1][2] = s * x + y * z * h;
	mf[2][1] = y * z * h - s * x;
}

extern "C" void guRotate(Mtx *m, f32 a, f32 x, f32 y, f32 z)
{
	f32 mf[4][4];
	guRotateF(mf, a, x, y, z);
	guMtxF2L(mf, m);
}

// The alignment rotation for a normalised direction, angle in radians;
// false (identity) when the direction is vertical.
static bool s_alignRows(f32 out[3][3], f32 angle, f32 x, f32 y, f32 z)
{
	guNormalize(&x, &y, &z);
	f32 s = sinf(angle);
	f32 c = cosf(angle);
	f32 h = sqrtf(x * x + z * z);
	// The rows below divide by h, the horizontal length of the direction. A zero direction has
	// already become +z, giving h = 1, so it is not rejected here.
	if (h == 0.0f) {
		return false;
	}
	out[0][0] = (-z * c - s * y * x) / h;
	out[0][1] = s * h;
	out[0][2] = (c * x - y * s * z) / h;
	out[1][0] = (z * s - y * c * x) / h;
	out[1][1] = h * c;
	out[1][2] = (-s * x - z * y * c) / h;
	// Row 2 is the negated direction, so the model's -z axis ends up pointing along it. For
	// direction +z and angle 0 the rows are (-1, 0, 0), (0, 1, 0) and (0, 0, -1).
	out[2][0] = -x;
	out[2][1] = -y;
	out[2][2] = -z;
	return true;
}

extern "C" void guAlignF(f32 mf[4][4], f32 a, f32 x, f32 y, f32 z)
{
	f32 rows[3][3];
	// Needed even when the alignment succeeds, because the copy below fills only the upper 3x3
	// part.
	guMtxIdentF(mf);
	if (s_alignRows(rows, a * GU_DEG_TO_RAD, x, y, z)) {
		for (s32 r = 0; r < 3; r++) {
			for (s32 c = 0; c < 3; c++) {
				mf[r][c] = rows[r][c];
			}
		}
	}
}

extern "C" void guAlign(Mtx *m, f32 a, f32 x, f32 y, f32 z)
{
	f32 mf[4][4];
	guAlignF(mf, a, x, y, z);
	guMtxF2L(mf, m);
}

extern "C" void mtx4Align(Mtxf *mtx, f32 angle, f32 x, f32 y, f32 z)
{
	// The angle arrives in radians, while guAlignF expects degrees and converts back.
	guAlignF(mtx->m, angle * 57.295776f, x, y, z);
}

extern "C" void mtx00016e98(Mtxf *mtx, f32 angle, f32 x, f32 y, f32 z)
{
	f32 rows[3][3];
	guMtxIdentF(mtx->m);
	if (s_alignRows(rows, angle, x, y, z)) {
		for (s32 r = 0; r < 3; r++) {
			for (s32 c = 0; c < 3; c++) {
				// Row and column are swapped relative to guAlignF. The rows are orthonormal, so
				// this transpose is the inverse rotation. The angle is in radians here.
				mtx->m[r][c] = rows[c][r];
			}
		}
	}
}

// [SECTION] Projections

static void s_scaleAll(f32 mf[4][4], f32 scale)
{
	// Scales the whole matrix, w column included, so the factor cancels in the divide by w and
	// only the size of the stored numbers changes.
	for (s32 r = 0; r < 4; r++) {
		for (s32 c = 0; c < 4; c++) {
			mf[r][c] *= scale;
		}
	}
}

extern "C" void guFrustumF(f32 mf[4][4], f32 l, f32 r, f32 b, f32 t, f32 n, f32 f, f32 scale)
{
	guMtxIdentF(mf);
	// Checked before any division; the identity returned here is not multiplied by scale.
	if (r == l || t == b || f == n) {
		return;
	}
	mf[0][0] = 2.0f * n / (r - l);
	mf[1][1] = 2.0f * n / (t - b);
	mf[2][0] = (r + l) / (r - l);
	mf[2][1] = (t + b) / (t - b);
	// Depth runs from -1 at the near plane to 1 at the far plane. With n = 10 and f = 30 this is
	// -2 and mf[3][2] is -30: z = -10 gives -10 over w = 10, and z = -30 gives 30 over 30.
	mf[2][2] = -(n + f) / (f - n);
	mf[2][3] = -1.0f;
	mf[3][2] = -2.0f * f * n / (f - n);
	mf[3][3] = 0.0f;
	s_scaleAll(mf, scale);
}

extern "C" void guFrustum(Mtx *m, f32 l, f32 r, f32 b, f32 t, f32 n, f32 f, f32 scale)
{
	f32 mf[4][4];
	guFrustumF(mf, l, r, b, t, n, f, scale);
	guMtxF2L(mf, m);
}

extern "C" void guOrthoF(f32 mf[4][4], f32 l, f32 r, f32 b, f32 t, f32 n, f32 f, f32 scale)
{
	guMtxIdentF(mf);
	if (r == l || t == b || f == n) {
		return;
	}
	mf[0][0] = 2.0f / (r - l);
	mf[1][1] = 2.0f / (t - b);
	mf[2][2] = -2.0f / (f - n);
	// Shifts the box's centre to 0. With l = 0 and r = 320, x = 0 maps to -1 and x = 320 to 1.
	mf[3][0] = -(r + l) / (r - l);
	mf[3][1] = -(t + b) / (t - b);
	mf[3][2] = -(f + n) / (f - n);
	mf[3][3] = 1.0f;
	s_scaleAll(mf, scale);
}

extern "C" void guOrtho(Mtx *m, f32 l, f32 r, f32 b, f32 t, f32 n, f32 f, f32 scale)
{
	f32 mf[4][4];
	guOrthoF(mf, l, r, b, t, n, f, scale);
	guMtxF2L(mf, m);
}

extern "C" void guPerspectiveF(f32 mf[4][4], u16 *perspNorm, f32 fovy, f32 aspect, f32 near, f32 far, f32 scale)
{
	guMtxIdentF(mf);

	// Done before the degenerate test, so the caller's value is written even if the matrix stays
	// the identity.
	if (perspNorm) {
		f32 sum = near + far;
		// At a sum of 2 the quotient below would be 65536, one more than a u16 holds. A near of 10
		// and far of 10000 give 13; a quotient that reaches 0 is raised to 1.
		if (sum <= 2.0f) {
			*perspNorm = 0xffff;
		} else {
			u16 norm = (u16)(mtxToFixed(131072.0f / sum) & 0xffff);
			*perspNorm = norm == 0 ? 1 : norm;
		}
	}

	f32 half = fovy * GU_DEG_TO_RAD * 0.5f;
	f32 sinHalf = sinf(half);
	if (sinHalf == 0.0f || aspect == 0.0f || near == far) {
		return;
	}
	// A fovy of 90 gives a cotangent of about 1, and with an aspect of 4/3 mf[0][0] is about 0.75.
	f32 cot = cosf(half) / sinHalf;
	mf[0][0] = cot / aspect;
	mf[1][1] = cot;
	mf[2][2] = (near + far) / (near - far);
	mf[2][3] = -1.0f;
	mf[3][2] = 2.0f * near * far / (near - far);
	mf[3][3] = 0.0f;
	s_scaleAll(mf, scale);
}

extern "C" void guPerspective(Mtx *m, u16 *perspNorm, f32 fovy, f32 aspect, f32 near, f32 far, f32 scale)
{
	f32 mf[4][4];
	guPerspectiveF(mf, perspNorm, fovy, aspect, near, far, scale);
	guMtxF2L(mf, m);
}

// [SECTION] Look-at

// The view matrix and its axes; the identity's axes when degenerate.
static void s_lookAt(f32 mf[4][4], coord *R, coord *U, f32 xEye, f32 yEye, f32 zEye, f32 xAt, f32 yAt, f32 zAt,
	f32 xUp, f32 yUp, f32 zUp)
{
	coord L;
	guMtxIdentF(mf);
	// On failure R and U are still given unit axes, because guLookAtReflectF reads them whatever
	// the outcome.
	if (!mtxLookAxes(xAt - xEye, yAt - yEye, zAt - zEye, xUp, yUp, zUp, R, U, &L)) {
		*R = {{{1.0f, 0.0f, 0.0f}}};
		*U = {{{0.0f, 1.0f, 0.0f}}};
		return;
	}
	// The axes go into columns, so multiplying a row vector yields its dot product with each axis.
	// Row 3 then holds the eye's negated projections, which moves the eye to the origin.
	for (s32 i = 0; i < 3; i++) {
		mf[i][0] = R->f[i];
		mf[i][1] = U->f[i];
		mf[i][2] = L.f[i];
	}
	mf[3][0] = -(xEye * R->x + yEye * R->y + zEye * R->z);
	mf[3][1] = -(xEye * U->x + yEye * U->y + zEye * U->z);
	mf[3][2] = -(xEye * L.x + yEye * L.y + zEye * L.z);
}

extern "C" void guLookAtF(f32 mf[4][4], f32 xEye, f32 yEye, f32 zEye, f32 xAt, f32 yAt, f32 zAt, f32 xUp, f32 yUp, f32 zUp)
{
	coord R, U;
	s_lookAt(mf, &R, &U, xEye, yEye, zEye, xAt, yAt, zAt, xUp, yUp, zUp);
}

extern "C" void guLookAt(Mtx *m, f32 xEye, f32 yEye, f32 zEye, f32 xAt, f32 yAt, f32 zAt, f32 xUp, f32 yUp, f32 zUp)
{
	f32 mf[4][4];
	guLookAtF(mf, xEye, yEye, zEye, xAt, yAt, zAt, xUp, yUp, zUp);
	guMtxF2L(mf, m);
}

// A direction component as the look-at record stores it: 127 for about 1.0.
static s8 s_frac8(f32 v)
{
	// 0.5 gives 64 and -1.0 gives -128, while 1.0 would give 128, which an s8 cannot hold, and is
	// capped at 127. NaN fails both comparisons and also ends as 127.
	f32 scaled = v * 128.0f;
	if (scaled < -128.0f) {
		return -128;
	}
	return scaled < 127.0f ? (s8)(s32)scaled : 127;
}

extern "C" void guLookAtReflectF(f32 mf[4][4], LookAt *l, f32 xEye, f32 yEye, f32 zEye, f32 xAt, f32 yAt, f32 zAt,
	f32 xUp, f32 yUp, f32 zUp)
{
	coord R, U;
	s_lookAt(mf, &R, &U, xEye, yEye, zEye, xAt, yAt, zAt, xUp, yUp, zUp);

	Light_t *x = &l->l[0].l;
	Light_t *y = &l->l[1].l;
	memset(x->col, 0, sizeof(x->col));
	x->pad1 = 0;
	memset(x->colc, 0, sizeof(x->colc));
	x->pad2 = 0;
	y->col[0] = 0;
	y->col[1] = 0x80;
	y->col[2] = 0;
	y->pad1 = 0;
	y->colc[0] = 0;
	y->colc[1] = 0x80;
	y->colc[2] = 0;
	y->pad2 = 0;
	for (s32 i = 0; i < 3; i++) {
		// The first light points along the view's right axis and the second along its up axis; for
		// a degenerate view they are (127, 0, 0) and (0, 127, 0).
		x->dir[i] = s_frac8(R.f[i]);
		y->dir[i] = s_frac8(U.f[i]);
	}
}

extern "C" void guLookAtReflect(Mtx *m, LookAt *l, f32 xEye, f32 yEye, f32 zEye, f32 xAt, f32 yAt, f32 zAt,
	f32 xUp, f32 yUp, f32 zUp)
{
	f32 mf[4][4];
	guLookAtReflectF(mf, l, xEye, yEye, zEye, xAt, yAt, zAt, xUp, yUp, zUp);
	guMtxF2L(mf, m);
}
