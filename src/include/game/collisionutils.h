#ifndef QV_GAME_COLLISIONUTILS_H
#define QV_GAME_COLLISIONUTILS_H
/*
 * Plane routines of the collision queries, all in the horizontal x/z plane:
 * where one segment crosses another, and how far a circle (the footprint of
 * a moving cylinder) travels before it touches a point or an edge.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct xz {
	f32 x;
	f32 z;
} xz;

/* A circle: radius and centre. */
typedef struct widthxz {
	f32 width;
	f32 x;
	f32 z;
} widthxz;

/* Fraction along p0->p1 at which the line through p2 and p3 crosses it; 1
 * when parallel or outside [0, 1]. Each argument is an (x, z) pair. */
f32 func0f1577f0(const f32 p0[2], const f32 p1[2], const f32 p2[2], const f32 p3[2]);

/* Distance the circle moves along the unit direction `dir` until its rim
 * reaches `point`; 3.4028235e38 when it never does. */
f32 func0f1578c8(const widthxz *circle, const xz *dir, const xz *point);

/* Fraction (0 to 1) of `move` after which the circle first touches the
 * segment e1-e2; 1 when it does not within the move. */
f32 func0f1579cc(const widthxz *circle, const xz *e1, const xz *e2, const xz *move);

#ifdef __cplusplus
}
#endif

#endif
