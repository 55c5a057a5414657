#ifndef QV_LIB_MATHTYPES_H
#define QV_LIB_MATHTYPES_H
/*
 * Record types of the game's maths: positions, the float matrix the game
 * computes with and the fixed-point matrix and look-at records that display
 * lists carry.
 *
 * Mtxf: 4x4 floats, row-major, points are row vectors multiplied from the
 * left, row 3 is the translation. Applying A and then B is the product A x B.
 *
 * Mtx: the display list's fixed-point (s15.16) matrix: 16 signed 32-bit words,
 * words 0-7 the integer halves and words 8-15 the fraction halves of the 16
 * elements, two consecutive elements per word with the even one in the upper
 * 16 bits. Words are in the machine's own byte order.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct coord {
	union {
		struct {
			f32 x;
			f32 y;
			f32 z;
		};
		f32 f[3];
	};
} coord;

typedef union Mtxf {
	f32 m[4][4];
	u32 l[4][4];
	s32 force_structure_alignment;
} Mtxf;

typedef s32 Mtx_t[4][4];

typedef union Mtx {
	Mtx_t m;
	s64 force_structure_alignment;
} Mtx;

/* One light of a look-at record: dir holds a direction with 127 for 1.0. */
typedef struct Light_t {
	u8 col[3];
	s8 pad1;
	u8 colc[3];
	s8 pad2;
	s8 dir[3];
	s8 pad3;
} Light_t;

typedef union Light {
	Light_t l;
	s64 force_structure_alignment[2];
} Light;

typedef struct LookAt {
	Light l[2];
} LookAt;

#ifdef __cplusplus
}
#endif

#endif
