#ifndef QV_LIB_MTX_H
#define QV_LIB_MTX_H
/*
 * The game's float matrix library and the conversion to the display list's
 * fixed-point matrices.
 *
 * Mtxf is row-major with row vectors: x' = x m[0][0] + y m[1][0] + z m[2][0]
 * + m[3][0]. Row 3 is the translation, column 3 the homogeneous column.
 * Angles are radians. 3x3 matrices are f32[3][3] in the same convention.
 *
 * mtxF2L converts with a global scale (var8005ef10): element 0 scales
 * columns 0 to 2, element 1 (always 65536) column 3. The stage sets element
 * 0 to its background-to-graphics scale while it renders.
 *
 * Degenerate input (zero look direction, look parallel to up, singular
 * matrices, zero first column) leaves the output the identity instead of
 * filling it with infinities or NaN.
 *
 * Main thread for the scale functions; everything else is pure.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

extern f32 var8005ef10[2];

/* [SECTION] 4x4 float matrices */
void mtx4LoadIdentity(Mtxf *mtx);
void mtx4Copy(const Mtxf *src, Mtxf *dst);
/* dst = mtx2 x mtx1: transform by mtx2, then by mtx1. dst may be mtx2, never mtx1. */
void mtx4MultMtx4(const Mtxf *mtx1, const Mtxf *mtx2, Mtxf *dst);
/* subject = subject x multmtx */
void mtx4MultMtx4InPlace(const Mtxf *multmtx, Mtxf *subject);
/* Affine product dst = b x a (column 3 set to 0,0,0,1). dst may be b, never a. */
void mtx00015be4(const Mtxf *a, const Mtxf *b, Mtxf *dst);
/* matrix2 = matrix2 x matrix1, affine. */
void mtx00015be0(const Mtxf *matrix1, Mtxf *matrix2);
void mtx4RotateVec(const Mtxf *mtx, const coord *vec, coord *dst);
void mtx4RotateVecInPlace(const Mtxf *mtx, coord *vec);
void mtx4TransformVec(const Mtxf *mtx, const coord *vec, coord *dst);
void mtx4TransformVecInPlace(const Mtxf *mtx, coord *vec);
void mtx4SetTranslation(const coord *pos, Mtxf *mtx);
void mtx4LoadTranslation(const coord *pos, Mtxf *mtx);
void mtx4LoadXRotation(f32 angle, Mtxf *mtx);
void mtx4LoadYRotation(f32 angle, Mtxf *mtx);
void mtx4LoadZRotation(f32 angle, Mtxf *mtx);
void mtx4LoadYRotationWithTranslation(const coord *pos, f32 angle, Mtxf *mtx);
/* Euler angles: rotate about X first, then Y, then Z. */
void mtx4LoadRotation(const coord *src, Mtxf *dest);
void mtx4LoadRotationAndTranslation(const coord *pos, const coord *rot, Mtxf *mtx);
/* Euler angles (each in [0, 2 pi)) that mtx4LoadRotation turns back into mtx. */
void mtx4GetRotation(const Mtxf *mtx, coord *dst);

/* [SECTION] Inverses and determinants */
/* Transpose of the 3x3 (inverse of a pure rotation); zero translation. */
void mtx4LoadRotationFrom(const Mtxf *src, Mtxf *dst);
/* Inverse of a rotation with uniform scale; zero translation. */
void mtx000170e4(const Mtxf *src, Mtxf *dst);
/* Affine inverse under uniform scale. */
void mtx0001719c(const Mtxf *src, Mtxf *dst);
/* General affine inverse (3x3 by cofactors). */
void mtx000172f0(const Mtxf *src, Mtxf *dst);
/* General 4x4 inverse. */
void mtx00017588(const Mtxf *src, Mtxf *dst);
/* Adjugate of the 4x4. */
void mtx00017614(const Mtxf *src, Mtxf *dst);
f32 mtx00017a78(const Mtxf *src);
/* Determinant of the 3x3 with columns (a0,a1,a2), (a3,a4,a5), (a6,a7,a8). */
f32 mtx00017c2c(f32 a0, f32 a1, f32 a2, f32 a3, f32 a4, f32 a5, f32 a6, f32 a7, f32 a8);
f32 mtx00017cbc(f32 a, f32 b, f32 c, f32 d);
/* Perspective normalisation value for a depth range (as guPerspective). */
u32 mtx00016dcc(f32 near, f32 far);

/* [SECTION] Look-at */
/* View matrix (world to camera) from an eye position and a look direction. */
void mtx00016874(Mtxf *mtx, f32 posx, f32 posy, f32 posz, f32 lookx, f32 looky, f32 lookz, f32 upx, f32 upy, f32 upz);
/* The same with a target point. */
void mtx00016ae4(Mtxf *mtx, f32 posx, f32 posy, f32 posz, f32 lookatx, f32 lookaty, f32 lookatz, f32 upx, f32 upy, f32 upz);
/* Camera placement (camera to world) from a look direction. */
void mtx00016b58(Mtxf *mtx, f32 posx, f32 posy, f32 posz, f32 lookx, f32 looky, f32 lookz, f32 upx, f32 upy, f32 upz);
/* The same with a target point. */
void mtx00016d58(Mtxf *mtx, f32 posx, f32 posy, f32 posz, f32 lookatx, f32 lookaty, f32 lookatz, f32 upx, f32 upy, f32 upz);

/* [SECTION] Element scaling (in place) */
void mtx00015df0(f32 mult, Mtxf *mtx); /* 0, 1, 2, 3 */
void mtx00015e24(f32 mult, Mtxf *mtx); /* 0, 1, 2 */
void mtx00015e4c(f32 mult, Mtxf *mtx); /* 4, 5, 6, 7 */
void mtx00015e80(f32 mult, Mtxf *mtx); /* 4, 5, 6 */
void mtx00015ea8(f32 mult, Mtxf *mtx); /* 8, 9, 10, 11 */
void mtx00015edc(f32 mult, Mtxf *mtx); /* 8, 9, 10 */
void mtx00015f04(f32 mult, Mtxf *mtx); /* 0 to 11 */
void mtx00015f4c(f32 mult, Mtxf *mtx); /* the 3x3 */
void mtx00015f88(f32 mult, Mtxf *mtx); /* all but column 3 */
void mtx00016710(f32 mult, Mtxf *mtx); /* 2, 6, 10, 14 */

/* [SECTION] 3x3 float matrices */
void mtx3Copy(f32 src[3][3], f32 dst[3][3]);
void mtx3ToMtx4(f32 src[3][3], Mtxf *dst);
void mtx4ToMtx3(const Mtxf *src, f32 dst[3][3]);
/* dst = mtx2 x mtx1; dst must differ from both. */
void mtx00016140(f32 mtx1[3][3], f32 mtx2[3][3], f32 dst[3][3]);
/* mtx2 = mtx2 x mtx1 */
void mtx00016110(f32 mtx1[3][3], f32 mtx2[3][3]);
/* dest = src x mtx */
void mtx000161b0(f32 mtx[3][3], const coord *src, coord *dest);
void mtx00016208(f32 mtx[3][3], coord *coord);

/* [SECTION] Fixed-point conversion */
void mtxF2L(const Mtxf *src, Mtx *dst);
/* Converts count consecutive matrices in place (each slot then holds an Mtx). */
void mtxF2LBulk(Mtxf *mtx, s32 count);
void mtx00016798(const Mtx *src, Mtxf *dst);
/* Split halves -> 16 plain s15.16 values in element order. */
void mtx00016820(const Mtx *src, Mtx *dst);
/* Scale element 0 = factor x 65536. */
void mtx00016748(f32 factor);
/* Save scale element 0 and set it to 65536 / restore it. */
void mtx00016760(void);
void mtx00016784(void);

#ifdef __cplusplus
}
#endif

#endif
