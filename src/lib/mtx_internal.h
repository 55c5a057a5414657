#ifndef QV_LIB_MTX_INTERNAL_H
#define QV_LIB_MTX_INTERNAL_H
/*
 * Shared by the matrix library and the graphics utilities: the split layout
 * of the display list's fixed-point matrix (v holds the 16 s15.16 values in
 * element order, row-major) and the axes of a look-at.
 */
#include "lib/mathtypes.h"

static inline s32 *mtxWords(Mtx *m)
{
	return &m->m[0][0];
}

static inline const s32 *mtxWordsConst(const Mtx *m)
{
	return &m->m[0][0];
}

/* Float to s15.16 with the conversion's out-of-range value for overflow and NaN. */
static inline s32 mtxToFixed(f32 value)
{
	if (value > -2147483648.0f && value < 2147483648.0f) {
		return (s32)value;
	}
	return (s32)0x80000000u;
}

static inline void mtxPack(const s32 v[16], Mtx *dst)
{
	s32 *w = mtxWords(dst);
	for (s32 k = 0; k < 8; k++) {
		u32 even = (u32)v[2 * k];
		u32 odd = (u32)v[2 * k + 1];
		w[k] = (s32)((even & 0xffff0000u) | (odd >> 16));
		w[8 + k] = (s32)((even << 16) | (odd & 0xffffu));
	}
}

static inline void mtxUnpack(const Mtx *src, s32 v[16])
{
	const s32 *w = mtxWordsConst(src);
	for (s32 k = 0; k < 8; k++) {
		u32 hi = (u32)w[k];
		u32 lo = (u32)w[8 + k];
		v[2 * k] = (s32)((hi & 0xffff0000u) | (lo >> 16));
		v[2 * k + 1] = (s32)((hi << 16) | (lo & 0xffffu));
	}
}

/*
 * The camera's axes for an eye looking along look: L (the look direction
 * negated, the camera's +z), R = normalise(up x L) and U = normalise(L x R).
 * False when look is zero or parallel to up.
 */
bool mtxLookAxes(f32 lookx, f32 looky, f32 lookz, f32 upx, f32 upy, f32 upz, coord *R, coord *U, coord *L);

#endif
