#ifndef QV_LIB_GU_H
#define QV_LIB_GU_H
/*
 * The console SDK's graphics utilities as the game keeps them: projection,
 * view, rotation, scale, translation and alignment matrices in a float form
 * (name ending in F, float[4][4] in the Mtxf layout) and a fixed-point form
 * (an Mtx built from the float matrix with guMtxF2L).
 *
 * Angles are degrees (factor 0.017453292), except mtx4Align and
 * mtx00016e98, which take radians. The fixed-point conversions always scale
 * by 65536; they ignore the global scale of mtxF2L.
 *
 * guNormalize turns a zero or NaN vector into (0, 0, 1). Degenerate
 * projection input (r = l, t = b, n = f, fovy 0, aspect 0) and a look-at
 * with a zero direction or one parallel to up leave the identity.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

void guMtxIdentF(f32 mf[4][4]);
void guMtxIdent(Mtx *m);
void guMtxF2L(f32 mf[4][4], Mtx *m);
void guMtxL2F(f32 mf[4][4], const Mtx *m);
void guNormalize(f32 *x, f32 *y, f32 *z);

void guTranslateF(f32 mf[4][4], f32 x, f32 y, f32 z);
void guTranslate(Mtx *m, f32 x, f32 y, f32 z);
void guScaleF(f32 mf[4][4], f32 x, f32 y, f32 z);
void guScale(Mtx *m, f32 x, f32 y, f32 z);
void guRotateF(f32 mf[4][4], f32 a, f32 x, f32 y, f32 z);
void guRotate(Mtx *m, f32 a, f32 x, f32 y, f32 z);
void guAlignF(f32 mf[4][4], f32 a, f32 x, f32 y, f32 z);
void guAlign(Mtx *m, f32 a, f32 x, f32 y, f32 z);

void guFrustumF(f32 mf[4][4], f32 l, f32 r, f32 b, f32 t, f32 n, f32 f, f32 scale);
void guFrustum(Mtx *m, f32 l, f32 r, f32 b, f32 t, f32 n, f32 f, f32 scale);
void guOrthoF(f32 mf[4][4], f32 l, f32 r, f32 b, f32 t, f32 n, f32 f, f32 scale);
void guOrtho(Mtx *m, f32 l, f32 r, f32 b, f32 t, f32 n, f32 f, f32 scale);
/* perspNorm may be null. */
void guPerspectiveF(f32 mf[4][4], u16 *perspNorm, f32 fovy, f32 aspect, f32 near, f32 far, f32 scale);
void guPerspective(Mtx *m, u16 *perspNorm, f32 fovy, f32 aspect, f32 near, f32 far, f32 scale);

void guLookAtF(f32 mf[4][4], f32 xEye, f32 yEye, f32 zEye, f32 xAt, f32 yAt, f32 zAt, f32 xUp, f32 yUp, f32 zUp);
void guLookAt(Mtx *m, f32 xEye, f32 yEye, f32 zEye, f32 xAt, f32 yAt, f32 zAt, f32 xUp, f32 yUp, f32 zUp);
void guLookAtReflectF(f32 mf[4][4], LookAt *l, f32 xEye, f32 yEye, f32 zEye, f32 xAt, f32 yAt, f32 zAt, f32 xUp, f32 yUp, f32 zUp);
void guLookAtReflect(Mtx *m, LookAt *l, f32 xEye, f32 yEye, f32 zEye, f32 xAt, f32 yAt, f32 zAt, f32 xUp, f32 yUp, f32 zUp);

/* guAlignF with an angle in radians. */
void mtx4Align(Mtxf *mtx, f32 angle, f32 x, f32 y, f32 z);
/* The transpose of the guAlignF rotation, angle in radians. */
void mtx00016e98(Mtxf *mtx, f32 angle, f32 x, f32 y, f32 z);

#ifdef __cplusplus
}
#endif

#endif
