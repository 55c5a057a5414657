#ifndef QV_LIB_MESH_H
#define QV_LIB_MESH_H
/*
 * The stage's triangle-mesh collision world, as far as the room collision
 * asks it.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Height of the highest upward-facing world triangle at or below pos under
 * a circle of `radius`; -30000 when none. */
f32 meshFindFloor(const coord *pos, f32 radius, f32 *out_normalY);

/* Until the mesh world is built: the floor height meshFindFloor answers
 * everywhere (-30000, none, by default). */
void meshStandinSetFloor(f32 y);

#ifdef __cplusplus
}
#endif

#endif
