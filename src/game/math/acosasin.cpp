/*
 * Arccosine in integer arithmetic: acos(x / 32768) x 65536 / pi looked up in
 * a table and interpolated linearly. The table has three segments whose
 * spacing shrinks towards x = 32768, where the arccosine is steep:
 *
 *   A  entries 0-60    x = 512 k        (0 .. 30720)
 *      entry 61        spare, never read
 *   B  entries 62-125  x = 30720 + 32 k (30720 .. 32736)
 *   C  entries 126-130 x = 32736 + 8 k  (32736 .. 32768), then an extra 0
 *      that is read only with weight 0 (x = 32768)
 *
 * The values are the formula rounded to the nearest integer, except the
 * entries whose console values are known (a few of which sit up to 0.9
 * below the formula); every one lies within one unit of it.
 */
#include "lib/trig.h"

static const u16 var8006ae90[132] = {
	32768, 32442, 32116, 31789, 31463, 31136, 30809, 30481, 30154, 29825, 29495, 29165,
	28833, 28501, 28168, 27833, 27497, 27160, 26821, 26480, 26138, 25794, 25448, 25100,
	24749, 24396, 24041, 23683, 23322, 22958, 22591, 22220, 21845, 21467, 21084, 20697,
	20306, 19909, 19507, 19099, 18684, 18263, 17835, 17399, 16955, 16501, 16038, 15563,
	15077, 14577, 14063, 13532, 12983, 12413, 11819, 11197, 10542, 9848, 9105, 8301,
	7414, 0, 7414, 7355, 7296, 7237, 7177, 7116, 7055, 6993, 6931, 6868,
	6805, 6741, 6677, 6611, 6546, 6479, 6412, 6345, 6276, 6207, 6137, 6067,
	5995, 5923, 5850, 5776, 5701, 5625, 5548, 5470, 5391, 5310, 5229, 5146,
	5062, 4977, 4890, 4801, 4711, 4619, 4525, 4430, 4332, 4232, 4130, 4025,
	3917, 3806, 3693, 3575, 3453, 3328, 3197, 3060, 2918, 2768, 2609, 2441,
	2259, 2062, 1844, 1597, 1304, 922, 922, 798, 652, 461, 0, 0,
};

static const u16 *const s_acosSegA = &var8006ae90[0];
static const u16 *const s_acosSegB = &var8006ae90[62];
static const u16 *const s_acosSegC = &var8006ae90[126];

extern "C" s32 func0f096890(s32 x)
{
	const u16 *seg;
	s32 d;
	s32 shift;
	s32 mask;

	if (x >= 32736) {
		seg = s_acosSegC;
		d = x - 32736;
		shift = 3;
		mask = 7;
	} else if (x < 30720) {
		seg = s_acosSegA;
		d = x;
		shift = 9;
		mask = 511;
	} else {
		seg = s_acosSegB;
		d = x - 30720;
		shift = 5;
		mask = 31;
	}
	// Only 0 .. 32768 is meaningful; anything else stays inside the table.
	if (d < 0) {
		d = 0;
	} else if (x > 32768) {
		d = 32;
	}

	s32 i = d >> shift;
	s32 a = seg[i];
	s32 b = seg[i + 1];
	return a - (((d & mask) * (a - b)) >> shift);
}

static s32 s_magnitude(s16 value)
{
	// -32768 looks up 32768, the end of the table.
	return value < 0 ? -(s32)value : value;
}

extern "C" u16 acosx(s16 value)
{
	s32 lookup = func0f096890(s_magnitude(value));
	if (value < 0) {
		return (u16)(0xffff - lookup);
	}
	return (u16)lookup;
}

extern "C" s16 asinx(s16 value)
{
	s32 lookup = func0f096890(s_magnitude(value));
	if (value < 0) {
		return (s16)(u16)(lookup - 0x8000);
	}
	return (s16)(u16)(0x7fff - lookup);
}
