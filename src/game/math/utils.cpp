/*
 * This folder holds the engine's maths functions that live beside the game code.
 *
 * The game's small utilities (see game/utils.h): rounding of lengths,
 * three-component vector operations, the small work buffers from pool 8
 * and the zero-run coder of the dynamic-lighting tables.
 *
 * Index
 *   [SECTION] Rounding
 *   [SECTION] Work buffers
 *   [SECTION] Vectors
 *   [SECTION] Zero-run coder
 */
#include <math.h>
#include <string.h>

#include "game/utils.h"
#include "lib/memp.h"

// Rounds sizes, sets up shared work buffers, does coordinate arithmetic and packs byte arrays by
// shortening their runs of zeros. The buffer pointers are null until utilsInit has run. Vector
// functions that need a direction go through func0f177164, which overwrites a too short input, so
// they hand it local copies. In the packed form a nonzero byte stands for itself, a zero is
// followed by a run length, and two zeros end the data. func0f177bb4 and func0f177b44 keep their
// place in static variables, so walks over different data must not be interleaved.
#define UTILS_EPSILON 0.00001f           /* var800845d4 */
#define UTILS_NO_INTERSECTION 999999.0f  /* var800845d0 */
#define UTILS_WORKBUF_LEN 10000
#define UTILS_BLOCK_LEN 0x3900
#define UTILS_BLOCK_PART 1600

static const coord var800845f4 = {{{0.0f, 0.0f, 1.0f}}}; // fallback direction

// [SECTION] Rounding

extern "C" u32 align4(u32 value)
{
	// Adding 3 and clearing the low two bits rounds up: 5 becomes 8, and 8 stays 8.
	return (value + 3) & ~3u;
}

extern "C" u32 align16(u32 value)
{
	return (value + 15) & ~15u;
}

extern "C" uintptr_t align32(uintptr_t value)
{
	return (value + 31) & ~(uintptr_t)31;
}

// Rounds a up to a multiple of b, for a not negative and b positive: 10 and 4 give 4 * (2 + 1) =
// 12. A zero b returns a and avoids the division.
extern "C" s32 func0f176eb0(s32 a, s32 b)
{
	if (b == 0 || a % b == 0) {
		return a;
	}
	return b * (a / b + 1);
}

// [SECTION] Work buffers

u8 *var800ac0d0;
// Four 1600-byte parts at the start of one block, all null if the block could not be allocated.
u8 *var800ac0e8[4];
u8 *var80084610;
u8 *var80084614;
u8 *var80084618;
u32 var800ac0f8[4];
static s32 var800845d8 = 1;

extern "C" void utilsInit(void)
{
	var800ac0d0 = (u8 *)mempAlloc(UTILS_WORKBUF_LEN, MEMPOOL_8);

	u8 *block = (u8 *)mempAlloc(UTILS_BLOCK_LEN, MEMPOOL_8);
	for (s32 i = 0; i < 4; i++) {
		var800ac0e8[i] = block ? block + i * UTILS_BLOCK_PART : nullptr;
	}
	// Without the block there is no area after the buffers to hand out.
	var80084610 = block ? block + 4 * UTILS_BLOCK_PART : nullptr;
	var80084614 = var80084610;
	// The last byte of the area, not one past it. The block is 14592 bytes; the four parts take
	// 6400 and leave 8192 from var80084610 on.
	var80084618 = block ? block + UTILS_BLOCK_LEN - 1 : nullptr;
}

extern "C" void utilsReset(void)
{
	// The buffers and the value set by func0f176d70 are left as they are.
	memset(var800ac0f8, 0, sizeof(var800ac0f8));
}

extern "C" void func0f176d70(s32 value)
{
	var800845d8 = value;
}

extern "C" s32 func0f176d7c(void)
{
	return var800845d8;
}

// [SECTION] Vectors

extern "C" void func0f176f34(const coord *a, const coord *b, coord *out)
{
	for (s32 i = 0; i < 3; i++) {
		out->f[i] = a->f[i] + b->f[i];
	}
}

extern "C" void func0f176f68(const coord *a, const coord *b, const coord *c, coord *out)
{
	for (s32 i = 0; i < 3; i++) {
		out->f[i] = a->f[i] + b->f[i] + c->f[i];
	}
}

extern "C" void func0f176fb4(const coord *a, const coord *b, const coord *c, const coord *d, coord *out)
{
	for (s32 i = 0; i < 3; i++) {
		out->f[i] = a->f[i] + b->f[i] + c->f[i] + d->f[i];
	}
}

extern "C" void func0f17701c(const coord *a, const coord *b, coord *out)
{
	for (s32 i = 0; i < 3; i++) {
		// The result points from a to b.
		out->f[i] = b->f[i] - a->f[i];
	}
}

extern "C" void func0f177050(const coord *a, f32 mult, coord *out)
{
	for (s32 i = 0; i < 3; i++) {
		out->f[i] = a->f[i] * mult;
	}
}

extern "C" f32 func0f17707c(const coord *a, const coord *b)
{
	return a->x * b->x + a->y * b->y + a->z * b->z;
}

extern "C" void func0f1770ac(const coord *a, const coord *b, coord *out)
{
	// Built in a local because each component needs two others of both inputs; out may then be a
	// or b.
	coord r;
	r.x = a->y * b->z - a->z * b->y;
	r.y = a->z * b->x - a->x * b->z;
	r.z = a->x * b->y - a->y * b->x;
	*out = r;
}

extern "C" void func0f177120(const coord *in, coord *out)
{
	*out = *in;
}

extern "C" void func0f17713c(const coord *in, coord *out)
{
	for (s32 i = 0; i < 3; i++) {
		out->f[i] = -in->f[i];
	}
}

// Normalises in into out and returns 1. If in is too short it returns 0, sets in itself to (0, 0,
// 1) and does not write out, so callers must check the result.
extern "C" s32 func0f177164(coord *in, coord *out, u32 line, const char *file)
{
	f32 lensq = in->x * in->x + in->y * in->y + in->z * in->z;
	// The limit applies to the squared length, so vectors shorter than about 0.00316 fail.
	if (lensq < UTILS_EPSILON) {
		*in = var800845f4;
		return 0;
	}
	f32 len = sqrtf(lensq);
	coord v = *in;
	out->x = v.x / len;
	out->y = v.y / len;
	out->z = v.z / len;
	return 1;
}

// (a - b) . c
static f32 s_diffDot(const coord *a, const coord *b, const coord *c)
{
	return (a->x - b->x) * c->x + (a->y - b->y) * c->y + (a->z - b->z) * c->z;
}

// Tells whether a lies on the side of the plane through b that the normal c points to. A point
// exactly on the plane gives 0 here and in func0f177298.
extern "C" s32 func0f177230(const coord *a, const coord *b, const coord *c)
{
	return s_diffDot(a, b, c) > 0.0f;
}

extern "C" s32 func0f177298(const coord *a, const coord *b, const coord *c)
{
	return s_diffDot(a, b, c) < 0.0f;
}

extern "C" s32 func0f177300(const coord *a, const coord *b)
{
	for (s32 i = 0; i < 3; i++) {
		f32 d = a->f[i] - b->f[i];
		// Each axis is tested by itself, so this is a small box and not a distance; NaN counts as
		// different.
		if (!(d > -UTILS_EPSILON && d < UTILS_EPSILON)) {
			return 0;
		}
	}
	return 1;
}

extern "C" s32 func0f1773c8(const coord *a, const coord *b)
{
	for (s32 i = 0; i < 3; i++) {
		// Strictly inside the box of half-sizes b, so a half-size of zero admits nothing.
		if (!(-b->f[i] < a->f[i] && a->f[i] < b->f[i])) {
			return 0;
		}
	}
	return 1;
}

extern "C" f32 coordsGetDistance(const coord *a, const coord *b)
{
	f32 dx = a->x - b->x;
	f32 dy = a->y - b->y;
	f32 dz = a->z - b->z;
	return sqrtf(dx * dx + dy * dy + dz * dz);
}

// Gives the part of a's direction that is perpendicular to b, without renormalising it; its length
// is the sine of the angle between them. For a = (1, 1, 0) and b = (1, 0, 0), out is about (0,
// 0.707, 0). If either vector is too short it returns 0 and leaves out alone.
extern "C" s32 func0f1774b4(const coord *a, const coord *b, coord *out)
{
	// Copies: a failed normalisation would otherwise reset the caller's vector.
	coord bin = *b;
	coord ain = *a;
	coord u;
	coord w;
	if (!func0f177164(&bin, &u, __LINE__, __FILE__) || !func0f177164(&ain, &w, __LINE__, __FILE__)) {
		return 0;
	}
	f32 d = func0f17707c(&u, &w);
	for (s32 i = 0; i < 3; i++) {
		out->f[i] = w.f[i] - u.f[i] * d;
	}
	return 1;
}

// Projects p onto the plane through q with normal n. n must have unit length, since d is used as a
// distance along it.
extern "C" void func0f17758c(const coord *p, const coord *q, const coord *n, coord *out)
{
	f32 d = s_diffDot(p, q, n);
	coord pp = *p;
	for (s32 i = 0; i < 3; i++) {
		out->f[i] = pp.f[i] - n->f[i] * d;
	}
}

extern "C" void func0f177624(const coord *a, coord *n, coord *side, coord *up)
{
	coord ain = *a;
	if (!func0f177164(&ain, n, __LINE__, __FILE__)) {
		*n = var800845f4;
	}
	// The horizontal length of n; dividing by it makes side a unit vector at right angles to n.
	f32 h = sqrtf(n->x * n->x + n->z * n->z);
	if (h > 0.0f) {
		side->x = n->z / h;
		side->y = 0.0f;
		side->z = -n->x / h;
	} else {
		// Straight up or down: any horizontal side will do.
		side->x = 1.0f;
		side->y = 0.0f;
		side->z = 0.0f;
	}
	up->x = side->x * n->y;
	up->y = -h;
	up->z = side->z * n->y;
}

// Returns t for which a + b * t meets the plane through c that is perpendicular to the line from a
// to c. With a at the origin, b = (0, 0, 1) and c = (0, 0, 2), t = 4 / 2 = 2. A plane behind the
// ray gives a negative t, and a nearly parallel one gives 999999.
extern "C" f32 func0f1776cc(const coord *a, const coord *b, const coord *c)
{
	coord ca = {{{c->x - a->x, c->y - a->y, c->z - a->z}}};
	f32 m = func0f17707c(&ca, b);
	if (m > -UTILS_EPSILON && m < UTILS_EPSILON) {
		return UTILS_NO_INTERSECTION;
	}
	return func0f17707c(&ca, &ca) / m;
}

extern "C" s32 func0f17776c(const coord *a, const coord *b, f32 t, coord *out)
{
	for (s32 i = 0; i < 3; i++) {
		out->f[i] = a->f[i] + b->f[i] * t;
	}
	return 1;
}

extern "C" s32 func0f1777b8(const coord *a, const coord *b, const coord *c, coord *out)
{
	return func0f17776c(a, b, func0f1776cc(a, b, c), out);
}

extern "C" s32 func0f17781c(const coord *points, s32 count)
{
	// Three points or fewer always share a plane.
	if (count <= 3) {
		return 1;
	}
	coord e1 = {{{points[1].x - points[0].x, points[1].y - points[0].y, points[1].z - points[0].z}}};
	coord e2 = {{{points[2].x - points[0].x, points[2].y - points[0].y, points[2].z - points[0].z}}};
	coord cross;
	coord n;
	func0f1770ac(&e1, &e2, &cross);
	if (!func0f177164(&cross, &n, __LINE__, __FILE__)) {
		n = var800845f4;
	}
	for (s32 i = 3; i < count; i++) {
		coord d = {{{points[i].x - points[0].x, points[i].y - points[0].y, points[i].z - points[0].z}}};
		coord dn;
		if (!func0f177164(&d, &dn, __LINE__, __FILE__)) {
			continue; // the point coincides with the first one
		}
		f32 dot = func0f17707c(&dn, &n);
		// Both vectors have unit length, so the tolerance is on the sine of the angle out of the
		// plane and does not grow with the polygon.
		if (dot < -0.001f || dot > 0.001f) {
			return 0;
		}
	}
	return 1;
}

extern "C" void func0f1779f0(void)
{
}

extern "C" void func0f177a10(void)
{
}

extern "C" void func0f177a14(void)
{
}

extern "C" void func0f177a30(void)
{
}

extern "C" void func0f177a38(void)
{
}

// [SECTION] Zero-run coder

extern "C" s32 func0f177a54(const u8 *src, s32 count, u8 *dst, s32 stride)
{
	s32 out = 0;
	s32 zeros = 0;

	for (s32 i = 0; i < count; i++) {
		u8 v = src[i * stride];
		if (v == 0) {
			zeros++;
			continue;
		}
		if (i > 0 && src[(i - 1) * stride] == 0) {
			dst[out++] = 0;
			// Strictly greater, so at least 1 is left for the final byte and a length can never
			// look like the end mark: 300 is written as 255 45.
			while (zeros > 255) {
				dst[out++] = 255;
				zeros -= 255;
			}
			if (zeros == 255) {
				// A final 255 would read as a continuation: write 200 and a second run of 55.
				dst[out++] = 200;
				dst[out++] = 0;
				dst[out++] = 55;
			} else {
				dst[out++] = (u8)zeros;
			}
			zeros = 0;
		}
		dst[out++] = v;
	}
	dst[out++] = 0;
	dst[out++] = 0;
	return out;
}

// Reads a run length (255 bytes adding 255 each, then the final byte).
static s32 s_readRunLength(const u8 *enc, s32 *pos)
{
	s32 len = 0;
	while (enc[*pos] == 255) {
		len += 255;
		(*pos)++;
	}
	len += enc[*pos];
	(*pos)++;
	return len;
}

// Returns the next nonzero byte and its position in the unpacked data, or -1 at the end. Start
// with pos at 0, and keep both pos and index between calls, as index is advanced from its old
// value. For 5 0 3 7 0 0 it gives 5 at index 0, then 7 at index 4.
extern "C" s32 func0f177c8c(const u8 *enc, s32 *pos, s32 *index)
{
	if (*pos == 0) {
		*index = -1;
	}
	// A loop, because a run may be stored as two in a row, such as 200 and 55.
	while (enc[*pos] == 0) {
		(*pos)++;
		if (enc[*pos] == 0) {
			return -1;
		}
		*index += s_readRunLength(enc, pos);
	}
	(*index)++;
	return enc[(*pos)++];
}

static s32 s_zerosLeft; // of the run func0f177bb4 is expanding

extern "C" s32 func0f177bb4(const u8 *enc, s32 *pos, s32 *index)
{
	if (!enc) {
		return -1;
	}
	if (*pos == 0) {
		// A fresh expansion: a run left over from an abandoned one must not leak in.
		*index = -1;
		s_zerosLeft = 0;
	}

	// The count includes the zero returned by the previous call. A run of 3 returns its first zero
	// when it is read and two more from here; at 1 the run is used up and the next byte is read.
	s32 was = s_zerosLeft;
	if (s_zerosLeft > 0) {
		s_zerosLeft--;
	}
	if (was > 1) {
		(*index)++;
		return 0;
	}

	if (enc[*pos] != 0) {
		(*index)++;
		return enc[(*pos)++];
	}
	(*pos)++;
	if (enc[*pos] == 0) {
		return -1;
	}
	s_zerosLeft = s_readRunLength(enc, pos);
	(*index)++;
	return 0;
}

extern "C" s32 func0f177d5c(const u8 *expected, const u8 *enc)
{
	s32 pos = 0;
	s32 index = 0;
	s32 v;
	// Only entries before the end mark are compared, so zeros dropped from the end by the coder
	// are not checked. A null enc has no entries and counts as equal.
	while ((v = func0f177bb4(enc, &pos, &index)) != -1) {
		if (expected[index] != v) {
			return 0;
		}
	}
	return 1;
}

extern "C" s32 func0f177b44(const u8 *enc, s32 *index)
{
	static const u8 *s_enc;
	static s32 s_pos;
	// A different pointer restarts the walk, so switching between two tables loses the place in
	// both.
	if (enc != s_enc) {
		s_enc = enc;
		s_pos = 0;
	}
	s32 v = func0f177c8c(enc, &s_pos, index);
	if (v == -1) {
		s_pos = 0; // the next call starts over
	}
	return v;
}
