/*
 * Runs the arena allocator on a fresh 64 KiB block per test and checks both the returned pointers
 * and the table of free ranges. The fixture hands the block to memaReset, after which allocations
 * come off the front of the single free range. Freeing adds entries to g_MemaHeap.spaces, and the
 * defrag calls sort and join them. That heap is a global, so the tests depend on SetUp resetting
 * it.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "lib/mema.h"
#include "system.h"

namespace {

class Mema : public ::testing::Test {
protected:
	void SetUp() override
	{
		block = (u8 *)aligned_alloc(16, 0x10000);
		ASSERT_NE(block, nullptr);
		memaReset(block, 0x10000);
	}
	void TearDown() override { free(block); }
	// Turns an offset into an absolute address, since the table stores addresses and the block
	// lands somewhere new each time.
	uintptr_t p(uintptr_t off) const { return (uintptr_t)block + off; }
	u8 *block = nullptr;
};

TEST_F(Mema, FirstAllocationTakesTheStart)
{
	EXPECT_EQ(memaAlloc(0x100), block);
	EXPECT_EQ(g_MemaHeap.spaces[0].addr, p(0x100));
	EXPECT_EQ(g_MemaHeap.spaces[0].size, 0xFF00u);
	EXPECT_EQ(memaGetSize(), 0x10000u);
	EXPECT_EQ(g_MemaHeap.end1.addr, ~(uintptr_t)0);
	EXPECT_EQ(g_MemaHeap.end1.size, 0u);
	EXPECT_EQ(g_MemaHeap.end2.size, ~(uintptr_t)0);
}

TEST_F(Mema, WholeHeapLeavesNothing)
{
	EXPECT_EQ(memaAlloc(0x10000), block);
	EXPECT_EQ(g_MemaHeap.spaces[0].addr, 0u);
	EXPECT_EQ(g_MemaHeap.spaces[0].size, 0u);
	EXPECT_EQ(memaGetLongestFree(), 0u);
	EXPECT_EQ(memaAlloc(16), nullptr) << "nothing left after the eight passes";
}

TEST_F(Mema, DefragJoinsAdjacentFreedBlocks)
{
	void *a = memaAlloc(0x100);
	void *b = memaAlloc(0x100);
	// Takes the remainder (0x200 + 0xFE00 = 0x10000), so the two freed blocks become the sole free
	// ranges.
	memaAlloc(0xFE00);
	memaFree(a, 0x100);
	memaFree(b, 0x100);
	EXPECT_EQ(g_MemaHeap.spaces[0].addr, p(0));
	EXPECT_EQ(g_MemaHeap.spaces[1].addr, p(0x100)) << "freeing records, it does not merge";
	memaDefrag();
	EXPECT_EQ(g_MemaHeap.spaces[0].size, 0x200u);
	EXPECT_EQ(g_MemaHeap.spaces[1].size, 0u);
	EXPECT_EQ(memaGetLongestFree(), 0x200u);
	EXPECT_EQ(memaAlloc(0x200), block);
}

TEST_F(Mema, DefragPassSortsByAddress)
{
	void *a = memaAlloc(0x100);
	memaAlloc(0x100);
	void *c = memaAlloc(0x100);
	memaAlloc(0xFD00);
	// Freed in reverse, so slot 0 gets the higher address. The block between a and c stays taken,
	// which leaves nothing to merge.
	memaFree(c, 0x100);
	memaFree(a, 0x100);
	EXPECT_EQ(g_MemaHeap.spaces[0].addr, p(0x200));
	EXPECT_EQ(g_MemaHeap.spaces[1].addr, p(0));
	EXPECT_EQ(memaDefragPass(&g_MemaHeap), 0) << "a swap alone is no merge";
	EXPECT_EQ(g_MemaHeap.spaces[0].addr, p(0));
	EXPECT_EQ(g_MemaHeap.spaces[1].addr, p(0x200));
}

TEST_F(Mema, RequestLargerThanEverySpaceFails)
{
	memaAlloc(0x8000);
	EXPECT_EQ(memaAlloc(0x8001), nullptr);
	// The refused request must leave the remaining 0x8000 bytes untouched.
	EXPECT_NE(memaAlloc(0x8000), nullptr);
}

TEST_F(Mema, BestFitPrefersTheNearFit)
{
	// Spaces of 0x1000 (at 0) and 0x110 (at 0x2000) free, the rest taken.
	void *a = memaAlloc(0x1000);
	memaAlloc(0x1000);
	void *c = memaAlloc(0x110);
	memaAlloc(0x10000 - 0x2110);
	memaFree(a, 0x1000);
	memaFree(c, 0x110);
	EXPECT_EQ(memaAlloc(0x100), c) << "leftover 0x10 is below 64";
}

TEST_F(Mema, ReallocGrowsOnlyIntoFreeBytes)
{
	void *a = memaAlloc(0x100);
	void *b = memaAlloc(0x100);
	EXPECT_EQ(memaRealloc((uintptr_t)a, 0x100, 0x200), 0) << "b follows a";
	// b starts at 0x100, so 0x300 bytes end at 0x400, where the free space now begins.
	EXPECT_EQ(memaRealloc((uintptr_t)b, 0x100, 0x300), 1);
	EXPECT_EQ(g_MemaHeap.spaces[0].addr, p(0x400));
	// Shrinking moves the end of b to 0x180 and frees 0x180 to 0x400, exactly the 0x280 bytes
	// requested next.
	EXPECT_EQ(memaRealloc((uintptr_t)b, 0x300, 0x80), 1);
	EXPECT_EQ(memaAlloc(0x280), (void *)p(0x180)) << "the freed tail is allocatable again";
	EXPECT_EQ(memaRealloc((uintptr_t)b, 0x80, 0x80), 1);
}

TEST_F(Mema, FreeRefusesWhatIsNotAnArenaBlock)
{
	void *a = memaAlloc(0x100);
	u8 outside[32];
	// Refused in turn: a stack address, a start at the block's end, a range running 16 bytes over
	// the end, free memory, and a zero size.
	const struct {
		void *addr;
		u64 size;
	} cases[] = {
		{ outside, 16 },
		{ block + 0x10000, 16 },
		{ block + 0xFFF0, 32 },
		{ block + 0x200, 16 }, // already free
		{ block, 0 },
	};
	for (const auto &c : cases) {
		memaFree(c.addr, c.size);
	}
	EXPECT_EQ(g_MemaHeap.spaces[1].size, 0u) << "nothing was recorded";
	memaFree(a, 0x100);
	memaFree(a, 0x100);
	EXPECT_EQ(g_MemaHeap.spaces[1].addr, p(0));
	EXPECT_EQ(g_MemaHeap.spaces[2].size, 0u) << "a double free is refused";
}

TEST_F(Mema, FullTableSacrificesTheSmallestRange)
{
	// 125 separated free ranges: the 125th takes the smallest one's slot.
	u8 *base = (u8 *)memaAlloc(0x10000);
	ASSERT_EQ(base, block);
	for (int i = 0; i < 124; i++) {
		// A stride of 0x200 keeps a taken gap after each range, so no two adjoin. Range 50 is the
		// smallest at 0x80.
		memaFree(base + i * 0x200, 0x100 - (i == 50 ? 0x80 : 0));
	}
	for (int i = 0; i < 124; i++) {
		ASSERT_NE(g_MemaHeap.spaces[i].size, 0u);
	}
	memaFree(base + 124 * 0x200, 0x100);
	u64 total = 0;
	bool found = false;
	for (int i = 0; i < 124; i++) {
		total += g_MemaHeap.spaces[i].size;
		found |= g_MemaHeap.spaces[i].addr == (uintptr_t)(base + 124 * 0x200);
	}
	EXPECT_TRUE(found);
	// Before the last free the sum was 123 * 0x100 + 0x80; swapping 0x80 for 0x100 gives 124 *
	// 0x100.
	EXPECT_EQ(total, 124u * 0x100) << "the 0x80 range was given up";
}

} // namespace
