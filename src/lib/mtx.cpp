/*
 * The game's float matrix library (see lib/mtx.h for the conventions).
 *
 * Index
 *   [SECTION] 4x4 products and transforms
 *   [SECTION] Rotations
 *   [SECTION] Inverses and determinants
 *   [SECTION] Look-at
 *   [SECTION] Element scaling
 *   [SECTION] 3x3 matrices
 *   [SECTION] Fixed-point conversion
 *
 * Every product sums in index order (k = 0, 1, 2, 3) and the build never
 * fuses multiply-adds, so results are the same at every call site. Where a
 * function may write over one of its inputs it works on a copy of that input.
 */
#include <math.h>
#include <string.h>

#include "lib/mtx.h"
#include "lib/trig.h"
#include "lib/vars.h"
#include "mtx_internal.h"

// Builds, combines, applies, inverts and converts float matrices that act on row vectors: rows 0
// to 2 hold the axes and row 3 the translation. A product mtx4MultMtx4(A, B, dst) therefore
// applies B first and A second. The inverses range from a plain transpose for pure rotations,
// through division by a uniform scale, to cofactors for general matrices; those that divide load
// the identity when they cannot. The fixed-point conversions share the two scales held here: entry
// 0 serves columns 0 to 2 and entry 1 serves column 3.
f32 var8005ef10[2] = {65536.0f, 65536.0f};

// [SECTION] 4x4 products and transforms

extern "C" void mtx4LoadIdentity(Mtxf *mtx)
{
	for (s32 r = 0; r < 4; r++) {
		for (s32 c = 0; c < 4; c++) {
			mtx->m[r][c] = r == c ? 1.0f : 0.0f;
		}
	}
}

extern "C" void mtx4Copy(const Mtxf *src, Mtxf *dst)
{
	memmove(dst, src, sizeof(*dst));
}

// Row r of the result is row r of mtx2 times the whole of mtx1. Each result row reads all of mtx1,
// so dst must not be mtx1: writing row 0 would spoil the input for rows 1 to 3.
extern "C" void mtx4MultMtx4(const Mtxf *mtx1, const Mtxf *mtx2, Mtxf *dst)
{
	// Row r of the result needs only row r of mtx2, so dst may be mtx2.
	for (s32 r = 0; r < 4; r++) {
		f32 row[4] = {mtx2->m[r][0], mtx2->m[r][1], mtx2->m[r][2], mtx2->m[r][3]};
		for (s32 c = 0; c < 4; c++) {
			dst->m[r][c] = row[0] * mtx1->m[0][c] + row[1] * mtx1->m[1][c] + row[2] * mtx1->m[2][c]
				+ row[3] * mtx1->m[3][c];
		}
	}
}

extern "C" void mtx4MultMtx4InPlace(const Mtxf *multmtx, Mtxf *subject)
{
	mtx4MultMtx4(multmtx, subject, subject);
}

// The affine form of mtx4MultMtx4: column 3 of both inputs is taken as 0, 0, 0, 1 without being
// read, so it does not suit a projection. The translation of a is added for row 3 alone. As row r
// of b is copied before it is written, dst may be b, but not a.
extern "C" void mtx00015be4(const Mtxf *a, const Mtxf *b, Mtxf *dst)
{
	for (s32 r = 0; r < 4; r++) {
		f32 row[3] = {b->m[r][0], b->m[r][1], b->m[r][2]};
		for (s32 c = 0; c < 3; c++) {
			f32 v = row[0] * a->m[0][c] + row[1] * a->m[1][c] + row[2] * a->m[2][c];
			dst->m[r][c] = r == 3 ? v + a->m[3][c] : v;
		}
		dst->m[r][3] = r == 3 ? 1.0f : 0.0f;
	}
}

extern "C" void mtx00015be0(const Mtxf *matrix1, Mtxf *matrix2)
{
	mtx00015be4(matrix1, matrix2, matrix2);
}

extern "C" void mtx4RotateVec(const Mtxf *mtx, const coord *vec, coord *dst)
{
	coord v = *vec;
	for (s32 c = 0; c < 3; c++) {
		dst->f[c] = v.x * mtx->m[0][c] + v.y * mtx->m[1][c] + v.z * mtx->m[2][c];
	}
}

extern "C" void mtx4RotateVecInPlace(const Mtxf *mtx, coord *vec)
{
	mtx4RotateVec(mtx, vec, vec);
}

// The vector counts as having a fourth component of 1 and nothing is divided by column 3. With
// identity axes and a row 3 of (5, 0, 0), the point (1, 2, 3) becomes (6, 2, 3); mtx4RotateVec
// would leave it unchanged.
extern "C" void mtx4TransformVec(const Mtxf *mtx, const coord *vec, coord *dst)
{
	coord v = *vec;
	for (s32 c = 0; c < 3; c++) {
		dst->f[c] = v.x * mtx->m[0][c] + v.y * mtx->m[1][c] + v.z * mtx->m[2][c] + mtx->m[3][c];
	}
}

extern "C" void mtx4TransformVecInPlace(const Mtxf *mtx, coord *vec)
{
	mtx4TransformVec(mtx, vec, vec);
}

extern "C" void mtx4SetTranslation(const coord *pos, Mtxf *mtx)
{
	mtx->m[3][0] = pos->x;
	mtx->m[3][1] = pos->y;
	mtx->m[3][2] = pos->z;
}

extern "C" void mtx4LoadTranslation(const coord *pos, Mtxf *mtx)
{
	// Copied first because pos may point into mtx, whose old translation the identity load wipes.
	coord p = *pos;
	mtx4LoadIdentity(mtx);
	mtx4SetTranslation(&p, mtx);
}

// [SECTION] Rotations

extern "C" void mtx4LoadXRotation(f32 angle, Mtxf *mtx)
{
	// Angles are in radians. The +y axis comes out as row 1, (0, c, s), so a positive angle turns
	// +y toward +z. In the same way the Y rotation turns +z toward +x, and the Z rotation +x
	// toward +y.
	f32 c = cosf(angle);
	f32 s = sinf(angle);
	mtx4LoadIdentity(mtx);
	mtx->m[1][1] = c;
	mtx->m[1][2] = s;
	mtx->m[2][1] = -s;
	mtx->m[2][2] = c;
}

extern "C" void mtx4LoadYRotation(f32 angle, Mtxf *mtx)
{
	f32 c = cosf(angle);
	f32 s = sinf(angle);
	mtx4LoadIdentity(mtx);
	mtx->m[0][0] = c;
	mtx->m[0][2] = -s;
	mtx->m[2][0] = s;
	mtx->m[2][2] = c;
}

extern "C" void mtx4LoadZRotation(f32 angle, Mtxf *mtx)
{
	f32 c = cosf(angle);
	f32 s = sinf(angle);
	mtx4LoadIdentity(mtx);
	mtx->m[0][0] = c;
	mtx->m[0][1] = s;
	mtx->m[1][0] = -s;
	mtx->m[1][1] = c;
}

extern "C" void mtx4LoadYRotationWithTranslation(const coord *pos, f32 angle, Mtxf *mtx)
{
	coord p = *pos;
	mtx4LoadYRotation(angle, mtx);
	mtx4SetTranslation(&p, mtx);
}

// Equals the X, Y and Z rotations applied to a vector in that order, multiplied out. Because
// m[0][2] is -sin(y) alone, and row 1 and row 2 end in sin(x) and cos(x) times cos(y),
// mtx4GetRotation can read the angles back.
extern "C" void mtx4LoadRotation(const coord *src, Mtxf *dest)
{
	f32 cx = cosf(src->x);
	f32 sx = sinf(src->x);
	f32 cy = cosf(src->y);
	f32 sy = sinf(src->y);
	f32 cz = cosf(src->z);
	f32 sz = sinf(src->z);

	dest->m[0][0] = cz * cy;
	dest->m[0][1] = sz * cy;
	dest->m[0][2] = -sy;
	dest->m[0][3] = 0.0f;
	dest->m[1][0] = sy * sx * cz - cx * sz;
	dest->m[1][1] = sy * sx * sz + cx * cz;
	dest->m[1][2] = sx * cy;
	dest->m[1][3] = 0.0f;
	dest->m[2][0] = cx * cz * sy + sx * sz;
	dest->m[2][1] = sy * cx * sz - sx * cz;
	dest->m[2][2] = cx * cy;
	dest->m[2][3] = 0.0f;
	dest->m[3][0] = 0.0f;
	dest->m[3][1] = 0.0f;
	dest->m[3][2] = 0.0f;
	dest->m[3][3] = 1.0f;
}

extern "C" void mtx4LoadRotationAndTranslation(const coord *pos, const coord *rot, Mtxf *mtx)
{
	coord p = *pos;
	mtx4LoadRotation(rot, mtx);
	mtx4SetTranslation(&p, mtx);
}

extern "C" void mtx4GetRotation(const Mtxf *mtx, coord *dst)
{
	const f32 (*m)[4] = mtx->m;
	// This is the size of cos(y), times any uniform scale, which cancels out in the atan2f ratios.
	// It is not negative, so y comes back within a quarter turn either way; larger Y angles return
	// as another triple for the same rotation.
	f32 a = sqrtf(m[1][2] * m[1][2] + m[2][2] * m[2][2]);
	f32 x;
	f32 y;
	f32 z;

	if (a > 1.9073486e-6f) {
		x = atan2f(m[1][2], m[2][2]);
		y = atan2f(-m[0][2], a);
		z = atan2f(m[0][1], m[0][0]);
	} else {
		// The Y angle is near a quarter turn: X and Z are not separable.
		x = 0.0f;
		y = atan2f(-m[0][2], a);
		// With x fixed at 0, row 1 is (-sin(z), cos(z), 0), so z takes up the whole remaining
		// turn. At y = 90 degrees, x = 30 and z = 50 come back as x = 0 and z = 20, which is the
		// same matrix.
		z = atan2f(-m[1][0], m[1][1]);
	}
	dst->x = x;
	dst->y = y;
	dst->z = z;
}

// [SECTION] Inverses and determinants

static void s_setAffineColumn(Mtxf *mtx)
{
	mtx->m[0][3] = 0.0f;
	mtx->m[1][3] = 0.0f;
	mtx->m[2][3] = 0.0f;
	mtx->m[3][3] = 1.0f;
}

// Transposing inverts a pure rotation; with any scale in src the result is not the inverse. The
// translation is dropped, and the copy lets dst be src.
extern "C" void mtx4LoadRotationFrom(const Mtxf *src, Mtxf *dst)
{
	Mtxf s = *src;
	for (s32 r = 0; r < 3; r++) {
		for (s32 c = 0; c < 3; c++) {
			dst->m[r][c] = s.m[c][r];
		}
	}
	dst->m[3][0] = 0.0f;
	dst->m[3][1] = 0.0f;
	dst->m[3][2] = 0.0f;
	s_setAffineColumn(dst);
}

// The transposed 3x3 divided by the squared length of the first column;
// false (and the identity) when that length is zero.
static bool s_invertScaledRotation(const Mtxf *src, Mtxf *dst)
{
	Mtxf s = *src;
	// A uniform scale k leaves a factor k in the transpose where the inverse needs 1/k, hence the
	// division by k squared. For k = 2 an axis entry of 2 becomes 2 / 4 = 0.5. One column stands
	// for all three, so unequal scales give a wrong inverse.
	f32 lensq = s.m[0][0] * s.m[0][0] + s.m[1][0] * s.m[1][0] + s.m[2][0] * s.m[2][0];
	// Written as a negated comparison so that a NaN length fails too.
	if (!(lensq > 0.0f)) {
		mtx4LoadIdentity(dst);
		return false;
	}
	for (s32 r = 0; r < 3; r++) {
		for (s32 c = 0; c < 3; c++) {
			dst->m[r][c] = s.m[c][r] / lensq;
		}
	}
	dst->m[3][0] = 0.0f;
	dst->m[3][1] = 0.0f;
	dst->m[3][2] = 0.0f;
	s_setAffineColumn(dst);
	return true;
}

// translation = -(translation of src x the inverted 3x3 now in dst)
static void s_invertTranslation(const coord *srcpos, Mtxf *dst)
{
	// Undoing p * M + t gives p * inverse(M) - t * inverse(M), so the inverted 3x3 must already be
	// in dst. srcpos must not point into row 3 of dst, which is overwritten one component at a
	// time.
	for (s32 c = 0; c < 3; c++) {
		dst->m[3][c] = -(srcpos->x * dst->m[0][c] + srcpos->y * dst->m[1][c] + srcpos->z * dst->m[2][c]);
	}
}

extern "C" void mtx000170e4(const Mtxf *src, Mtxf *dst)
{
	s_invertScaledRotation(src, dst);
}

extern "C" void mtx0001719c(const Mtxf *src, Mtxf *dst)
{
	// Saved before the inversion clears row 3, as src and dst may be the same matrix.
	coord pos = {{{src->m[3][0], src->m[3][1], src->m[3][2]}}};
	if (s_invertScaledRotation(src, dst)) {
		s_invertTranslation(&pos, dst);
	}
}

// Inverts any affine matrix, including one with unequal scales or shear, by cofactors of the 3x3.
// Column 3 of src is not read.
extern "C" void mtx000172f0(const Mtxf *src, Mtxf *dst)
{
	Mtxf s = *src;
	const f32 (*m)[4] = s.m;
	f32 cof[3][3];
	cof[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
	cof[0][1] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
	cof[0][2] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
	cof[1][0] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
	cof[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
	cof[1][2] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
	cof[2][0] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
	cof[2][1] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
	cof[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
	f32 det = m[0][0] * cof[0][0] + m[0][1] * cof[0][1] + m[0][2] * cof[0][2];

	if (det == 0.0f || !isfinite(det)) {
		mtx4LoadIdentity(dst);
		return;
	}
	f32 inv = 1.0f / det;
	for (s32 r = 0; r < 3; r++) {
		for (s32 c = 0; c < 3; c++) {
			// The swapped indices transpose the cofactors. The 3x3 must be complete before
			// s_invertTranslation reads it from dst.
			dst->m[r][c] = cof[c][r] * inv;
		}
	}
	coord pos = {{{m[3][0], m[3][1], m[3][2]}}};
	s_invertTranslation(&pos, dst);
	s_setAffineColumn(dst);
}

// Expands along a0, a3 and a6. Transposing does not change a determinant, so the nine values may
// come row by row or column by column.
extern "C" f32 mtx00017c2c(f32 a0, f32 a1, f32 a2, f32 a3, f32 a4, f32 a5, f32 a6, f32 a7, f32 a8)
{
	return a0 * (a4 * a8 - a5 * a7) - a3 * (a1 * a8 - a2 * a7) + a6 * (a1 * a5 - a2 * a4);
}

extern "C" f32 mtx00017cbc(f32 a, f32 b, f32 c, f32 d)
{
	return a * d - b * c;
}

// The determinant of src without row `row` and column `col`.
static f32 s_minor(const Mtxf *src, s32 row, s32 col)
{
	f32 e[9];
	s32 n = 0;
	// Column by column, so the 3x3's columns are the minor's columns.
	for (s32 c = 0; c < 4; c++) {
		if (c == col) {
			continue;
		}
		for (s32 r = 0; r < 4; r++) {
			if (r != row) {
				e[n++] = src->m[r][c];
			}
		}
	}
	return mtx00017c2c(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]);
}

// Fills dst with the signed minors already transposed: passing (c, r) makes dst[0][1] the negated
// minor without row 1 and column 0. Dividing by the determinant then gives the inverse.
extern "C" void mtx00017614(const Mtxf *src, Mtxf *dst)
{
	Mtxf s = *src;
	for (s32 r = 0; r < 4; r++) {
		for (s32 c = 0; c < 4; c++) {
			f32 minor = s_minor(&s, c, r);
			dst->m[r][c] = (r + c) & 1 ? -minor : minor;
		}
	}
}

extern "C" f32 mtx00017a78(const Mtxf *src)
{
	return src->m[0][0] * s_minor(src, 0, 0) - src->m[0][1] * s_minor(src, 0, 1)
		+ src->m[0][2] * s_minor(src, 0, 2) - src->m[0][3] * s_minor(src, 0, 3);
}

extern "C" void mtx00017588(const Mtxf *src, Mtxf *dst)
{
	// Taken before dst is written, since dst may be src.
	f32 det = mtx00017a78(src);
	if (det == 0.0f || !isfinite(det)) {
		mtx4LoadIdentity(dst);
		return;
	}
	f32 inv = 1.0f / det;
	mtx00017614(src, dst);
	for (s32 r = 0; r < 4; r++) {
		for (s32 c = 0; c < 4; c++) {
			dst->m[r][c] *= inv;
		}
	}
}

// Scales 131072 / (near + far) into 1..65535. For 10 and 10000 it is 131072 / 10010 = 13.09, cut
// to 13. A sum of 2 would give 65536, one more than 16 bits hold, so sums up to 2 return 0xffff;
// sums above 131072 would truncate to 0 and return 1.
extern "C" u32 mtx00016dcc(f32 near, f32 far)
{
	f32 sum = near + far;
	if (sum <= 2.0f) {
		return 0xffff;
	}
	u32 norm = (u32)mtxToFixed(131072.0f / sum) & 0xffff;
	return norm == 0 ? 1 : norm;
}

// [SECTION] Look-at

bool mtxLookAxes(f32 lookx, f32 looky, f32 lookz, f32 upx, f32 upy, f32 upz, coord *R, coord *U, coord *L)
{
	f32 len = sqrtf(lookx * lookx + looky * looky + lookz * lookz);
	// Catches zero, NaN and infinite lengths. After a false return the output axes may be unset or
	// half computed, so callers must not use them.
	if (!(len > 0.0f) || !isfinite(len)) {
		return false;
	}
	// The sign makes L point backward. A look of (0, 0, -1) with up (0, 1, 0) gives L = (0, 0, 1),
	// R = (1, 0, 0) and U = (0, 1, 0).
	f32 f = -1.0f / len;
	L->x = lookx * f;
	L->y = looky * f;
	L->z = lookz * f;

	R->x = upy * L->z - upz * L->y;
	R->y = upz * L->x - upx * L->z;
	R->z = upx * L->y - upy * L->x;
	len = sqrtf(R->x * R->x + R->y * R->y + R->z * R->z);
	if (!(len > 0.0f) || !isfinite(len)) {
		return false;
	}
	f = 1.0f / len;
	R->x *= f;
	R->y *= f;
	R->z *= f;

	U->x = L->y * R->z - L->z * R->y;
	U->y = L->z * R->x - L->x * R->z;
	U->z = L->x * R->y - L->y * R->x;
	// No zero test is needed: L and R are unit vectors at right angles, so their product is about
	// 1 long and this only trims rounding.
	len = sqrtf(U->x * U->x + U->y * U->y + U->z * U->z);
	f = 1.0f / len;
	U->x *= f;
	U->y *= f;
	U->z *= f;
	return true;
}

// Builds the world-to-camera matrix: the axes go in the columns and the translation is the negated
// eye position measured along each axis. An eye at (0, 0, 5) looking down -z puts the world origin
// at z = -5. Unusable axes leave a plain identity, without the position.
extern "C" void mtx00016874(Mtxf *mtx, f32 posx, f32 posy, f32 posz, f32 lookx, f32 looky, f32 lookz, f32 upx, f32 upy, f32 upz)
{
	coord R, U, L;
	mtx4LoadIdentity(mtx);
	if (!mtxLookAxes(lookx, looky, lookz, upx, upy, upz, &R, &U, &L)) {
		return;
	}
	for (s32 i = 0; i < 3; i++) {
		mtx->m[i][0] = R.f[i];
		mtx->m[i][1] = U.f[i];
		mtx->m[i][2] = L.f[i];
	}
	mtx->m[3][0] = -(posx * R.x + posy * R.y + posz * R.z);
	mtx->m[3][1] = -(posx * U.x + posy * U.y + posz * U.z);
	mtx->m[3][2] = -(posx * L.x + posy * L.y + posz * L.z);
}

extern "C" void mtx00016ae4(Mtxf *mtx, f32 posx, f32 posy, f32 posz, f32 lookatx, f32 lookaty, f32 lookatz, f32 upx, f32 upy, f32 upz)
{
	mtx00016874(mtx, posx, posy, posz, lookatx - posx, lookaty - posy, lookatz - posz, upx, upy, upz);
}

// The opposite direction to mtx00016874, camera to world: the axes go in the rows and the position
// is stored as it is. Here the position is kept even when the axes cannot be built.
extern "C" void mtx00016b58(Mtxf *mtx, f32 posx, f32 posy, f32 posz, f32 lookx, f32 looky, f32 lookz, f32 upx, f32 upy, f32 upz)
{
	coord R, U, L;
	mtx4LoadIdentity(mtx);
	if (!mtxLookAxes(lookx, looky, lookz, upx, upy, upz, &R, &U, &L)) {
		mtx->m[3][0] = posx;
		mtx->m[3][1] = posy;
		mtx->m[3][2] = posz;
		return;
	}
	for (s32 i = 0; i < 3; i++) {
		mtx->m[0][i] = R.f[i];
		mtx->m[1][i] = U.f[i];
		mtx->m[2][i] = L.f[i];
	}
	mtx->m[3][0] = posx;
	mtx->m[3][1] = posy;
	mtx->m[3][2] = posz;
}

extern "C" void mtx00016d58(Mtxf *mtx, f32 posx, f32 posy, f32 posz, f32 lookatx, f32 lookaty, f32 lookatz, f32 upx, f32 upy, f32 upz)
{
	mtx00016b58(mtx, posx, posy, posz, lookatx - posx, lookaty - posy, lookatz - posz, upx, upy, upz);
}

// [SECTION] Element scaling

static void s_scaleElements(Mtxf *mtx, f32 mult, const s32 *elements, s32 count)
{
	// The element lists use flat row-major indices, row * 4 + column, so 6 is row 1, column 2.
	f32 *e = &mtx->m[0][0];
	for (s32 i = 0; i < count; i++) {
		e[elements[i]] *= mult;
	}
}

#define SCALE_FN(name, ...)                                              \
	extern "C" void name(f32 mult, Mtxf *mtx)                            \
	{                                                                    \
		static const s32 elements[] = {__VA_ARGS__};                     \
		s_scaleElements(mtx, mult, elements, (s32)ARRAYCOUNT(elements)); \
	}

// Indices 0 to 3, 4 to 7 and 8 to 11 are the axis rows, and leaving out 3, 7 and 11 spares column
// 3. mtx00015f4c scales the 3x3 but not the translation, mtx00015f88 scales both, and mtx00016710
// scales column 2 through all four rows.
SCALE_FN(mtx00015df0, 0, 1, 2, 3)
SCALE_FN(mtx00015e24, 0, 1, 2)
SCALE_FN(mtx00015e4c, 4, 5, 6, 7)
SCALE_FN(mtx00015e80, 4, 5, 6)
SCALE_FN(mtx00015ea8, 8, 9, 10, 11)
SCALE_FN(mtx00015edc, 8, 9, 10)
SCALE_FN(mtx00015f04, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)
SCALE_FN(mtx00015f4c, 0, 1, 2, 4, 5, 6, 8, 9, 10)
SCALE_FN(mtx00015f88, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14)
SCALE_FN(mtx00016710, 2, 6, 10, 14)

// [SECTION] 3x3 matrices

extern "C" void mtx3Copy(f32 src[3][3], f32 dst[3][3])
{
	memmove(dst, src, sizeof(f32) * 9);
}

extern "C" void mtx3ToMtx4(f32 src[3][3], Mtxf *dst)
{
	// The layouts differ in stride: element [1][0] is float 3 in a 3x3 but float 4 in a 4x4. The
	// copy keeps unread elements intact if src and dst share memory.
	f32 s[3][3];
	memcpy(s, src, sizeof(s));
	for (s32 r = 0; r < 3; r++) {
		for (s32 c = 0; c < 3; c++) {
			dst->m[r][c] = s[r][c];
		}
	}
	dst->m[3][0] = 0.0f;
	dst->m[3][1] = 0.0f;
	dst->m[3][2] = 0.0f;
	s_setAffineColumn(dst);
}

extern "C" void mtx4ToMtx3(const Mtxf *src, f32 dst[3][3])
{
	for (s32 r = 0; r < 3; r++) {
		for (s32 c = 0; c < 3; c++) {
			dst[r][c] = src->m[r][c];
		}
	}
}

// Unlike mtx4MultMtx4 this keeps no copy of the row, so dst must be neither input. mtx00016110
// goes through a temporary for that reason.
extern "C" void mtx00016140(f32 mtx1[3][3], f32 mtx2[3][3], f32 dst[3][3])
{
	for (s32 r = 0; r < 3; r++) {
		for (s32 c = 0; c < 3; c++) {
			dst[r][c] = mtx2[r][0] * mtx1[0][c] + mtx2[r][1] * mtx1[1][c] + mtx2[r][2] * mtx1[2][c];
		}
	}
}

extern "C" void mtx00016110(f32 mtx1[3][3], f32 mtx2[3][3])
{
	f32 tmp[3][3];
	mtx00016140(mtx1, mtx2, tmp);
	memcpy(mtx2, tmp, sizeof(tmp));
}

extern "C" void mtx000161b0(f32 mtx[3][3], const coord *src, coord *dest)
{
	coord s = *src;
	for (s32 c = 0; c < 3; c++) {
		dest->f[c] = s.x * mtx[0][c] + s.y * mtx[1][c] + s.z * mtx[2][c];
	}
}

extern "C" void mtx00016208(f32 mtx[3][3], coord *coord)
{
	mtx000161b0(mtx, coord, coord);
}

// [SECTION] Fixed-point conversion

static void s_toFixedScaled(const f32 e[16], s32 v[16])
{
	for (s32 i = 0; i < 16; i++) {
		// The test on i picks column 3. At the default scale 1.5 becomes 98304, or 0x00018000;
		// 32768.0 no longer fits and turns into 0x80000000, which reads back as -32768.
		v[i] = mtxToFixed(e[i] * var8005ef10[(i & 3) == 3 ? 1 : 0]);
	}
}

extern "C" void mtxF2L(const Mtxf *src, Mtx *dst)
{
	s32 v[16];
	s_toFixedScaled(&src->m[0][0], v);
	// Packing puts the upper halves of the values in words 0 to 7 and the lower halves in words 8
	// to 15. A first element of 0x00018000 leaves 0x0001 at the top of word 0 and 0x8000 at the
	// top of word 8.
	mtxPack(v, dst);
}

// Converts in place, each fixed-point matrix replacing the float one it came from, so the array
// must not be read as floats afterwards. The temporaries keep the source whole until it has been
// packed.
extern "C" void mtxF2LBulk(Mtxf *mtx, s32 count)
{
	for (s32 i = 0; i < count; i++) {
		s32 v[16];
		s_toFixedScaled(&mtx[i].m[0][0], v);
		Mtx out;
		mtxPack(v, &out);
		memcpy(&mtx[i], &out, sizeof(out));
	}
}

// Divides by the scales in force now, so values return unchanged, apart from lost fraction bits,
// only if the scale is the one used when packing.
extern "C" void mtx00016798(const Mtx *src, Mtxf *dst)
{
	s32 v[16];
	mtxUnpack(src, v);
	for (s32 i = 0; i < 16; i++) {
		(&dst->m[0][0])[i] = (f32)v[i] / var8005ef10[(i & 3) == 3 ? 1 : 0];
	}
}

extern "C" void mtx00016820(const Mtx *src, Mtx *dst)
{
	s32 v[16];
	mtxUnpack(src, v);
	// Stores each value as one whole s15.16 word instead of split halves. Going through v allows
	// dst to be src.
	memcpy(mtxWords(dst), v, sizeof(v));
}

// Affects columns 0 to 2 of later conversions until it is changed again; column 3 keeps 65536. A
// factor of 0.5 halves the converted x, y and z.
extern "C" void mtx00016748(f32 factor)
{
	var8005ef10[0] = factor * 65536.0f;
}

// Parks the current scale and returns to the default until mtx00016784 puts it back. There is one
// slot, so a second call before that would replace the parked scale with 65536.
extern "C" void mtx00016760(void)
{
	g_Vars.unk000510 = var8005ef10[0];
	var8005ef10[0] = 65536.0f;
}

extern "C" void mtx00016784(void)
{
	var8005ef10[0] = g_Vars.unk000510;
}
