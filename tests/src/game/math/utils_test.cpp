// The game utilities: rounding, vector operations, the work buffers and
// the zero-run coder with its two decoders.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "game/utils.h"
#include "lib/memp.h"

namespace {

// Checks the game's small utilities with values worked out by hand, then the zero-run coder with
// round trips. The coder copies non-zero bytes, writes a run of zeros as 0 and its length, and
// ends with 0, 0. The encode and expand helpers carry the coder tests: one sizes and trims the
// output, the other reads it back with the zeros included. The work-buffer test points memory pool
// 8 at its own array, and has to set up and reset that pool before utilsInit allocates from it.
TEST(Utils, Rounding)
{
	const struct {
		u32 in, a16, a4;
	} cases[] = {{0, 0, 0}, {1, 16, 4}, {5, 16, 8}, {16, 16, 16}, {17, 32, 20}, {0xfffffff0u, 0xfffffff0u, 0xfffffff0u}};
	for (auto &c : cases) {
		EXPECT_EQ(align16(c.in), c.a16) << c.in;
		EXPECT_EQ(align4(c.in), c.a4) << c.in;
	}
	EXPECT_EQ(align32(33), 64u);
	EXPECT_EQ(align32(64), 64u);
	EXPECT_EQ(func0f176eb0(10, 4), 12);
	EXPECT_EQ(func0f176eb0(12, 4), 12);
	// A step of 0 returns the value unchanged, where a remainder by the step would divide by zero.
	EXPECT_EQ(func0f176eb0(7, 0), 7);
}

TEST(Utils, VectorOperations)
{
	coord a = {{{1, 2, 3}}};
	coord b = {{{4, -5, 6}}};
	coord c = {{{0.5f, 0.5f, 0.5f}}};
	coord d = {{{-1, -1, -1}}};
	coord out;

	func0f176f34(&a, &b, &out);
	EXPECT_EQ(out.y, -3.0f);
	func0f176f68(&a, &b, &c, &out);
	EXPECT_EQ(out.z, 9.5f);
	func0f176fb4(&a, &b, &c, &d, &out);
	EXPECT_EQ(out.x, 4.5f);
	// The order matters: the first argument is subtracted from the second, 4 - 1 = 3.
	func0f17701c(&a, &b, &out);
	EXPECT_EQ(out.x, 3.0f) << "b - a";
	func0f177050(&a, 2.0f, &out);
	EXPECT_EQ(out.z, 6.0f);
	EXPECT_EQ(func0f17707c(&a, &b), 12.0f);
	func0f1770ac(&a, &b, &out);
	EXPECT_EQ(out.x, 2 * 6 - 3 * -5.0f);
	EXPECT_EQ(out.y, 3 * 4 - 1 * 6.0f);
	EXPECT_EQ(out.z, 1 * -5 - 2 * 4.0f);
	func0f177120(&a, &out);
	EXPECT_EQ(memcmp(&out, &a, sizeof(a)), 0);
	func0f17713c(&a, &out);
	EXPECT_EQ(out.y, -2.0f);
	EXPECT_EQ(coordsGetDistance(&a, &b), sqrtf(9 + 49 + 9));

	coord xaxis = {{{1, 0, 0}}};
	EXPECT_EQ(func0f177230(&b, &a, &xaxis), 1) << "(b - a) . x = 3";
	EXPECT_EQ(func0f177298(&b, &a, &xaxis), 0);
	// Swapping the points turns the 3 into -3, which is what this opposite test accepts.
	EXPECT_EQ(func0f177298(&a, &b, &xaxis), 1);
	EXPECT_EQ(func0f177230(&b, &a, &c), 0) << "(b - a) . c = -0.5";
	coord near = {{{1.000001f, 2, 3}}};
	// The equality has a tolerance: a difference of about 0.000001 passes and 0.0001 does not.
	EXPECT_EQ(func0f177300(&a, &near), 1);
	coord far = {{{1.0001f, 2, 3}}};
	EXPECT_EQ(func0f177300(&a, &far), 0);
	coord half = {{{1, 2, 3}}};
	coord inside = {{{-0.5f, 1.9f, 0}}};
	// The second vector holds half extents of a box centred on the origin, so x = -0.5 lies within
	// -1..1.
	EXPECT_EQ(func0f1773c8(&inside, &half), 1);
	coord edge = {{{1, 0, 0}}};
	EXPECT_EQ(func0f1773c8(&edge, &half), 0) << "strictly inside";
}

TEST(Utils, NormalisationAndProjections)
{
	coord tiny = {{{0, 0, 0.001f}}};
	coord out = {{{9, 9, 9}}};
	// A vector this short counts as having no direction: the call returns 0 and overwrites its
	// input with (0, 0, 1), so callers must expect the argument to change. The nines in out would
	// reveal a write there.
	EXPECT_EQ(func0f177164(&tiny, &out, __LINE__, __FILE__), 0);
	EXPECT_EQ(tiny.z, 1.0f);
	EXPECT_EQ(tiny.x, 0.0f);
	EXPECT_EQ(out.x, 9.0f) << "out untouched";
	coord v = {{{3, 0, 4}}};
	EXPECT_EQ(func0f177164(&v, &out, __LINE__, __FILE__), 1);
	EXPECT_FLOAT_EQ(out.x, 0.6f);
	EXPECT_FLOAT_EQ(out.z, 0.8f);

	// The direction of a without its component along b.
	coord a = {{{1, 1, 0}}};
	coord b = {{{0, 2, 0}}};
	EXPECT_EQ(func0f1774b4(&a, &b, &out), 1);
	// a is first scaled to (0.7071, 0.7071, 0); taking away the part along b leaves (0.7071, 0,
	// 0), which is not stretched back to unit length.
	EXPECT_NEAR(out.x, 0.70710677f, 1e-6);
	EXPECT_NEAR(out.y, 0.0f, 1e-6);
	coord zero = {{{0, 0, 0}}};
	EXPECT_EQ(func0f1774b4(&a, &zero, &out), 0);
	EXPECT_EQ(zero.z, 0.0f) << "the caller's vector is not reset";

	// Onto the plane y = 2.
	coord p = {{{5, 7, -1}}};
	coord q = {{{0, 2, 0}}};
	coord n = {{{0, 1, 0}}};
	func0f17758c(&p, &q, &n, &out);
	EXPECT_EQ(out.x, 5.0f);
	EXPECT_EQ(out.y, 2.0f);

	coord nn, side, up;
	coord dir = {{{3, 0, 4}}};
	func0f177624(&dir, &nn, &side, &up);
	// With n = (0.6, 0, 0.8), side is (0, 1, 0) x n = (0.8, 0, -0.6), and up is side x n, which
	// points down.
	EXPECT_FLOAT_EQ(side.x, 0.8f);
	EXPECT_FLOAT_EQ(side.z, -0.6f);
	EXPECT_FLOAT_EQ(up.y, -1.0f);
	// A vertical direction is parallel to (0, 1, 0), so that cross product is zero and cannot be
	// normalised; the result must still be free of NaN.
	coord vertical = {{{0, 5, 0}}};
	func0f177624(&vertical, &nn, &side, &up);
	EXPECT_FALSE(isnan(side.x) || isnan(up.x) || isnan(up.z));

	// Distance along b from a to the plane through c facing b.
	coord origin = {{{0, 0, 0}}};
	coord along = {{{1, 0, 0}}};
	coord target = {{{2, 0, 0}}};
	EXPECT_EQ(func0f1776cc(&origin, &along, &target), 2.0f);
	coord sideways = {{{0, 3, 0}}};
	// The direction and the target are at right angles, dot product 0, and the result is the fixed
	// value 999999 instead of a distance.
	EXPECT_EQ(func0f1776cc(&origin, &along, &sideways), 999999.0f);
	EXPECT_EQ(func0f1777b8(&origin, &along, &target, &out), 1);
	EXPECT_EQ(out.x, 2.0f);
	EXPECT_EQ(func0f17776c(&origin, &along, 0.5f, &out), 1);
	EXPECT_EQ(out.x, 0.5f);
}

TEST(Utils, Planarity)
{
	coord tri[3] = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}};
	EXPECT_EQ(func0f17781c(tri, 3), 1);
	// The first three points span z = 0. The fourth may stray by 0.001 but not by 0.5.
	coord quad[5] = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{3, 4, 0.001f}}, {{0, 0, 0}}};
	EXPECT_EQ(func0f17781c(quad, 5), 1);
	quad[3].z = 0.5f;
	EXPECT_EQ(func0f17781c(quad, 4), 0);
}

TEST(Utils, WorkBuffersFromPoolEight)
{
	// Static because the pool and the module's pointers still refer to it after the test returns.
	static u8 heap[30000];
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_8], heap, sizeof(heap));
	mempResetPool(MEMPOOL_8);
	utilsInit();
	ASSERT_NE(var800ac0d0, nullptr);
	ASSERT_NE(var800ac0e8[0], nullptr);
	for (int i = 1; i < 4; i++) {
		EXPECT_EQ(var800ac0e8[i] - var800ac0e8[0], 1600 * i);
	}
	EXPECT_EQ(var80084610, var800ac0e8[0] + 6400);
	EXPECT_EQ(var80084614, var80084610);
	// This is the last byte of the block: 4 x 1600 = 6400 for the four buffers, then 8192 more,
	// less one.
	EXPECT_EQ(var80084618, var800ac0e8[0] + 14591);
	EXPECT_GE(var800ac0e8[0], var800ac0d0 + 10000);

	var800ac0f8[2] = 7;
	utilsReset();
	EXPECT_EQ(var800ac0f8[2], 0u);

	// A pool too small for the block: everything derived from it is null.
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_8], heap, 12000);
	mempResetPool(MEMPOOL_8);
	utilsInit();
	// The 10000 bytes come from an allocation of their own that still fits in 12000; the
	// 14592-byte block after them does not.
	EXPECT_NE(var800ac0d0, nullptr);
	for (int i = 0; i < 4; i++) {
		// Each pointer has to be null itself, not an offset such as 1600 added to null.
		EXPECT_EQ(var800ac0e8[i], nullptr);
	}
	EXPECT_EQ(var80084610, nullptr);
	EXPECT_EQ(var80084618, nullptr);

	EXPECT_EQ(func0f176d7c(), 1);
	func0f176d70(5);
	EXPECT_EQ(func0f176d7c(), 5);
}

std::vector<u8> encode(const std::vector<u8> &src, s32 count, s32 stride = 1)
{
	// count is the number of values read and stride the distance between them. The buffer is sized
	// for the worst case, then cut to the returned length, which includes the end mark.
	std::vector<u8> dst(UTILS_RLE_MAX_ENCODED(count));
	s32 n = func0f177a54(src.data(), count, dst.data(), stride);
	EXPECT_LE(n, (s32)dst.size());
	dst.resize(n);
	return dst;
}

// The expanded sequence from the zero-including decoder.
std::vector<u8> expand(const std::vector<u8> &enc)
{
	std::vector<u8> out;
	s32 pos = 0;
	s32 index = 0;
	s32 v;
	while ((v = func0f177bb4(enc.data(), &pos, &index)) != -1) {
		// index is the place of the value just returned, so it equals the number of values stored
		// before it.
		EXPECT_EQ(index, (s32)out.size());
		out.push_back((u8)v);
	}
	return out;
}

TEST(ZeroRun, DocumentedEncodings)
{
	std::vector<u8> enc = encode({5, 0, 0, 0, 7}, 5);
	EXPECT_EQ(enc, (std::vector<u8>{5, 0, 3, 7, 0, 0}));
	s32 pos = 0;
	s32 index = 0;
	EXPECT_EQ(func0f177c8c(enc.data(), &pos, &index), 5);
	EXPECT_EQ(index, 0);
	EXPECT_EQ(func0f177c8c(enc.data(), &pos, &index), 7);
	// This decoder skips zeros but counts them: 7 follows one byte and a run of three, so its
	// place is 4.
	EXPECT_EQ(index, 4);
	EXPECT_EQ(func0f177c8c(enc.data(), &pos, &index), -1);

	std::vector<u8> src(255, 0);
	src.push_back(9);
	enc = encode(src, 256);
	// A length byte of 255 means that the run continues, so 255 zeros are written as runs of 200
	// and 55.
	EXPECT_EQ(enc, (std::vector<u8>{0, 200, 0, 55, 9, 0, 0}));
	pos = 0;
	EXPECT_EQ(func0f177c8c(enc.data(), &pos, &index), 9);
	EXPECT_EQ(index, 255);

	EXPECT_EQ(encode({0, 0, 4}, 3), (std::vector<u8>{0, 2, 4, 0, 0})) << "leading zeros";
	EXPECT_EQ(encode({0, 0, 0}, 3), (std::vector<u8>{0, 0})) << "only zeros";
	EXPECT_EQ(encode({3, 0, 0}, 3), (std::vector<u8>{3, 0, 0})) << "trailing zeros are not written";

	// A column of a 3-wide table: every third byte.
	std::vector<u8> table = {1, 9, 9, 0, 9, 9, 0, 9, 9, 2, 9, 9};
	// The column is 1, 0, 0, 2; the nines of the other columns must not appear.
	EXPECT_EQ(encode(table, 4, 3), (std::vector<u8>{1, 0, 2, 2, 0, 0}));
}

TEST(ZeroRun, RunsEndingInTwoFiftyFiveReadBackWhole)
{
	// 510, 765 ... would end in a final 255 byte, which reads as a continuation.
	for (s32 run : {254, 255, 256, 509, 510, 511, 764, 765, 766, 1020, 2550}) {
		std::vector<u8> src(run, 0);
		// The run needs a non-zero byte after it, since trailing zeros are not written.
		src.push_back(42);
		std::vector<u8> enc = encode(src, (s32)src.size());
		s32 pos = 0;
		s32 index = 0;
		EXPECT_EQ(func0f177c8c(enc.data(), &pos, &index), 42) << run;
		EXPECT_EQ(index, run) << run;
		EXPECT_EQ(func0f177c8c(enc.data(), &pos, &index), -1) << run;
		EXPECT_EQ(expand(enc), src) << run;
		EXPECT_EQ(func0f177d5c(src.data(), enc.data()), 1) << run;
	}
}

TEST(ZeroRun, RandomSequencesRoundTrip)
{
	// The fixed seed makes a failing trial repeatable.
	std::mt19937 gen(1234);
	for (int trial = 0; trial < 300; trial++) {
		std::vector<u8> src;
		s32 len = (s32)(gen() % 3000) + 1;
		while ((s32)src.size() < len) {
			if (gen() % 3 == 0) {
				// Runs of up to 799 zeros cross the lengths 255, 510 and 765, where the coder has
				// to split.
				src.insert(src.end(), gen() % 800, 0);
			} else {
				src.push_back((u8)(gen() % 255 + 1));
			}
		}
		while (!src.empty() && src.back() == 0) {
			src.pop_back(); // trailing zeros are not part of an encoding
		}
		std::vector<u8> enc = encode(src, (s32)src.size());
		ASSERT_EQ(expand(enc), src) << "trial " << trial;
		ASSERT_EQ(func0f177d5c(src.data(), enc.data()), 1);

		// The non-zero decoder finds every non-zero byte at its place.
		s32 pos = 0;
		s32 index = 0;
		s32 v;
		size_t found = 0;
		while ((v = func0f177c8c(enc.data(), &pos, &index)) != -1) {
			ASSERT_EQ(src[index], v);
			found++;
		}
		// The loop shows that each byte found is in its place; the count shows that none was
		// missed.
		EXPECT_EQ(found, src.size() - std::count(src.begin(), src.end(), 0));
	}
}

TEST(ZeroRun, DecodersAtTheEdges)
{
	s32 pos = 0;
	s32 index = 0;
	EXPECT_EQ(func0f177bb4(nullptr, &pos, &index), -1);

	std::vector<u8> src = {1, 0, 0, 0, 0, 2};
	std::vector<u8> enc = encode(src, 6);
	std::vector<u8> other = src;
	// The changed byte lies inside the zero run, so the comparison has to check the zeros too, not
	// just the copied bytes.
	other[3] = 5;
	EXPECT_EQ(func0f177d5c(other.data(), enc.data()), 0);

	// An expansion abandoned inside a run does not leak into the next one.
	pos = 0;
	EXPECT_EQ(func0f177bb4(enc.data(), &pos, &index), 1);
	EXPECT_EQ(func0f177bb4(enc.data(), &pos, &index), 0);
	// Three zeros of the run of four are still owed at this point; starting again at position 0
	// must drop them.
	EXPECT_EQ(expand(enc), src);

	// The module-held position starts over for another string and after the end.
	s32 idx = 0;
	EXPECT_EQ(func0f177b44(enc.data(), &idx), 1);
	EXPECT_EQ(func0f177b44(enc.data(), &idx), 2);
	EXPECT_EQ(idx, 5);
	EXPECT_EQ(func0f177b44(enc.data(), &idx), -1);
	// After -1 the same string begins again, so a caller's loop has to stop at -1.
	EXPECT_EQ(func0f177b44(enc.data(), &idx), 1);
}

} // namespace
