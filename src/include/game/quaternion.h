#ifndef QV_GAME_QUATERNION_H
#define QV_GAME_QUATERNION_H
/*
 * Rotation quaternions, f32[4] in the order (w, x, y, z). The rotation by a
 * about X is (cos a/2, sin a/2, 0, 0) and its matrix equals
 * mtx4LoadXRotation(a). Matrices are Mtxf (row vectors, row 3 translation).
 * Pure functions; any thread.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The quaternion of mtx4LoadRotation(angle). */
void quaternion0f096ca0(const coord *angle, f32 quat[4]);
void quaternionSetRotationAroundX(f32 angle, f32 quat[4]);
void quaternionSetRotationAroundY(f32 angle, f32 quat[4]);
void quaternionSetRotationAroundZ(f32 angle, f32 quat[4]);
/* Rotation matrix; the quaternion need not be unit length. */
void quaternionToMtx(const f32 quat[4], Mtxf *mtx);
void quaternionToTransformMtx(const coord *pos, const f32 rot[4], Mtxf *mtx);
/* The quaternion of the matrix's rotation part. */
void quaternion0f097044(const Mtxf *mtx, f32 quat[4]);
/* Spherical interpolation q1 (t = 0) -> q2 (t = 1); not renormalised. */
void quaternionSlerp(const f32 q1[4], const f32 q2[4], f32 t, f32 result[4]);
/* Spherical interpolation identity (t = 0) -> q (t = 1), the shorter way. */
void quaternion0f097518(const f32 q[4], f32 t, f32 result[4]);
/* Negates q2 when q1 . q2 < 0, so a following interpolation is the shorter way. */
void quaternion0f0976c0(const f32 q1[4], f32 q2[4]);
/* result = a b (rotate by b first, then by a). result may alias neither. */
void quaternionMultQuaternion(const f32 a[4], const f32 b[4], f32 result[4]);
/* dst = a dst */
void quaternionMultQuaternionInPlace(const f32 a[4], f32 dst[4]);

#ifdef __cplusplus
}
#endif

#endif
