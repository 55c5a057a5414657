#ifndef QV_GAME_UTILS_H
#define QV_GAME_UTILS_H
/*
 * The game's small utilities: rounding of lengths, three-component vector
 * operations, the small work buffers and the zero-run coder of the dynamic
 * lighting tables.
 *
 * Zero-run format: a non-zero byte stands for itself; a 0 byte introduces a
 * run of zeros whose length follows as zero or more 255 bytes (each adding
 * 255) and one final byte 1..254; the string ends with 0, 0; zeros at the
 * end of the sequence are not written. A run whose length would end in a
 * final 255 (255, 510, 765 ...) is written as two runs, the second of 55.
 *
 * Main thread only (the work buffers and the expanding decoder's run counter
 * are module state).
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* [SECTION] Rounding */
u32 align4(u32 value);
u32 align16(u32 value);
uintptr_t align32(uintptr_t value);
s32 func0f176eb0(s32 a, s32 b);

/* A float to an integer, clamped into s32 first (NaN gives 0): projections
 * and oscillators may yield values no integer holds. */
static inline s32 utilsF32ToS32(f32 v)
{
	if (!(v == v)) {
		return 0;
	}
	if (v >= 2147483520.0f) {
		return 2147483520;
	}
	if (v <= -2147483520.0f) {
		return -2147483520;
	}
	return (s32)v;
}

/* [SECTION] Work buffers (pool 8) */
extern u8 *var800ac0d0;          /* 10000 bytes */
extern u8 *var800ac0e8[4];       /* 1600 bytes each, inside one 14592-byte block */
extern u8 *var80084610;          /* block start + 6400 */
extern u8 *var80084614;          /* current position after the four buffers */
extern u8 *var80084618;          /* the block's last byte */
extern u32 var800ac0f8[4];
void utilsInit(void);
void utilsReset(void);
void func0f176d70(s32 value);
s32 func0f176d7c(void);

/* [SECTION] Vectors */
void func0f176f34(const coord *a, const coord *b, coord *out);
void func0f176f68(const coord *a, const coord *b, const coord *c, coord *out);
void func0f176fb4(const coord *a, const coord *b, const coord *c, const coord *d, coord *out);
void func0f17701c(const coord *a, const coord *b, coord *out);       /* out = b - a */
void func0f177050(const coord *a, f32 mult, coord *out);
f32 func0f17707c(const coord *a, const coord *b);                   /* dot product */
void func0f1770ac(const coord *a, const coord *b, coord *out);       /* cross product */
void func0f177120(const coord *in, coord *out);
void func0f17713c(const coord *in, coord *out);
/* Normalise; a vector shorter than sqrt(1e-5) sets in to (0, 0, 1), leaves out and returns 0. */
s32 func0f177164(coord *in, coord *out, u32 line, const char *file);
s32 func0f177230(const coord *a, const coord *b, const coord *c);
s32 func0f177298(const coord *a, const coord *b, const coord *c);
s32 func0f177300(const coord *a, const coord *b);
s32 func0f1773c8(const coord *a, const coord *b);
f32 coordsGetDistance(const coord *a, const coord *b);
s32 func0f1774b4(const coord *a, const coord *b, coord *out);
void func0f17758c(const coord *p, const coord *q, const coord *n, coord *out);
void func0f177624(const coord *a, coord *n, coord *side, coord *up);
f32 func0f1776cc(const coord *a, const coord *b, const coord *c);
s32 func0f17776c(const coord *a, const coord *b, f32 t, coord *out);
s32 func0f1777b8(const coord *a, const coord *b, const coord *c, coord *out);
s32 func0f17781c(const coord *points, s32 count);
void func0f1779f0(void);
void func0f177a10(void);
void func0f177a14(void);
void func0f177a30(void);
void func0f177a38(void);

/* [SECTION] Zero-run coder */
/* Worst-case encoded length of count bytes. */
#define UTILS_RLE_MAX_ENCODED(count) ((count) + (count) / 2 + 8)
/* Encodes count bytes taken every stride bytes; returns the length written including the closing 0, 0. */
s32 func0f177a54(const u8 *src, s32 count, u8 *dst, s32 stride);
/* Next non-zero byte with *index its position, or -1 at the end. Start with *pos 0. */
s32 func0f177c8c(const u8 *enc, s32 *pos, s32 *index);
/* Next byte of the expanded sequence (zeros included), or -1 at the end or for null enc. */
s32 func0f177bb4(const u8 *enc, s32 *pos, s32 *index);
/* 1 when expanding enc reproduces expected. */
s32 func0f177d5c(const u8 *expected, const u8 *enc);
/* func0f177c8c with a module-held position (restarts for another enc). */
s32 func0f177b44(const u8 *enc, s32 *index);

#ifdef __cplusplus
}
#endif

#endif
