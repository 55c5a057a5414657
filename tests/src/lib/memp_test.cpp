/*
 * Checks the pool allocator on a 64 MiB heap, and the separately tracked mempPC allocations.
 * mempSetHeap carves the pools but leaves them disabled, so a test calls mempResetPool before it
 * allocates from the left. Left allocations advance leftpos, right ones lower rightpos, and the
 * gap between them is what remains free. Several results show up in the system log alone, so
 * helpers search its text or compare its sequence number. Pools, hooks and the mempPC list are
 * global state that the fixture sets up and clears around its tests.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <string>

#include "lib/memp.h"
#include "system.h"

namespace {

constexpr u32 MiB = 1u << 20;

// The newest log line that contains `needle`, or "".
std::string findLog(const char *needle)
{
	// Counts down from the highest index so the latest match wins when a message was logged more
	// than once. Null entries are skipped.
	for (s32 i = sysLogEntryGetCount() - 1; i >= 0; i--) {
		const LogEntry *e = sysLogEntryGet(i);
		if (e && strstr(e->text, needle)) {
			return e->text;
		}
	}
	return "";
}

u32 logSequence()
{
	// Equal values before and after a call show that it logged nothing.
	return sysLogEntryGetSequence();
}

// A 64 MiB game heap carved as at start-up, freed after each test.
class MempHeap : public ::testing::Test {
protected:
	void SetUp() override
	{
		heap = (u8 *)aligned_alloc(64, 64 * MiB);
		ASSERT_NE(heap, nullptr);
		// Hooks are global, so any set earlier are cleared before the heap is carved.
		mempSetLockFns(nullptr, nullptr);
		mempSetHeap(heap, 64 * MiB);
	}
	void TearDown() override
	{
		// Empties the mempPC list, so later tests can expect counts that start at zero.
		mempPCFreeAll();
		free(heap);
	}
	u8 *heap = nullptr;
};

TEST_F(MempHeap, CarvesPoolsAtDocumentedOffsets)
{
	const struct {
		u8 pool;
		u32 offset;
		u32 size;
	} cases[] = {
		{ MEMPOOL_PERMANENT, 0, 16 * MiB },
		{ MEMPOOL_STAGE, 16 * MiB, 40 * MiB },
		{ MEMPOOL_8, 56 * MiB, 4 * MiB },
	};
	for (const auto &c : cases) {
		const memorypool &p = g_MempOnboardPools[c.pool];
		EXPECT_EQ(p.start, heap + c.offset) << "pool " << (int)c.pool;
		EXPECT_EQ(p.end, heap + c.offset + c.size) << "pool " << (int)c.pool;
		EXPECT_EQ(p.rightpos, p.end);
		EXPECT_EQ(p.leftpos, nullptr) << "carved pools stay disabled until reset";
		EXPECT_EQ(p.prevallocation, nullptr);
	}
	// These pool numbers get no share of the heap: 16 + 40 + 4 MiB goes to the three pools above.
	for (u8 n : { 0, 1, 2, 3, 5, 7 }) {
		EXPECT_EQ(g_MempOnboardPools[n].start, nullptr) << "pool " << (int)n;
	}
	for (u8 n = 0; n < MEMPOOL_COUNT; n++) {
		EXPECT_EQ(g_MempExpansionPools[n].start, nullptr);
		EXPECT_EQ(g_MempExpansionPools[n].end, nullptr);
	}
	EXPECT_NE(findLog("MEMP: STAGE     ["), "");
	EXPECT_NE(findLog("MEMP: POOL_8    ["), "");
}

TEST(MempHeapSize, BelowMinimumIsFatal)
{
	// Runs in a child process because mempSetHeap exits. The buffer holds 16 bytes while 63 MiB is
	// claimed, so the size must be refused before the memory is touched.
	EXPECT_EXIT(
		{
			static u8 small[16];
			mempSetHeap(small, 63 * MiB);
		},
		::testing::ExitedWithCode(1),
		"MemorySize too low \\(63 MB\\)\\. Minimum required: 64 MB\\.\nDelete qv\\.ini to reset to defaults\\.");
}

TEST_F(MempHeap, DisabledPoolGivesNullUntilReset)
{
	u32 seq = logSequence();
	EXPECT_EQ(mempAlloc(16, MEMPOOL_STAGE), nullptr);
	EXPECT_EQ(logSequence(), seq) << "a disabled pool fails silently";
	mempResetPool(MEMPOOL_STAGE);
	EXPECT_EQ(mempAlloc(16, MEMPOOL_STAGE), heap + 16 * MiB);
	EXPECT_EQ(mempGetNextStageAllocation(), heap + 16 * MiB + 16);
	// Resetting the stage pool also validates the mempPC list, which is empty here.
	EXPECT_NE(findLog("MEMPC [mempResetPool(STAGE)]: all 0 allocations intact (0 bytes total)"), "");
}

TEST_F(MempHeap, ExactFillSucceedsOneByteMoreWarns)
{
	mempResetPool(MEMPOOL_STAGE);
	u8 *a = (u8 *)mempAlloc(40 * MiB - 32, MEMPOOL_STAGE);
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(mempGetStageFree(), 32u);
	// One byte more than the 32 left. The refusal must not move leftpos, or the exact fit below
	// would fail.
	EXPECT_EQ(mempAlloc(33, MEMPOOL_STAGE), nullptr);
	EXPECT_NE(findLog("is full. Req: 33"), "");
	EXPECT_EQ(mempAlloc(32, MEMPOOL_STAGE), a + 40 * MiB - 32);
	EXPECT_EQ(mempGetStageFree(), 0u);
}

TEST_F(MempHeap, HugeRequestDoesNotWrapPastTheEnd)
{
	// An end address computed as start + len would wrap; the length check cannot.
	mempResetPool(MEMPOOL_8);
	EXPECT_EQ(mempAlloc(0xFFFFFFF0u, MEMPOOL_8), nullptr);
	EXPECT_EQ(mempAllocFromRight(0xFFFFFFF0u, MEMPOOL_8), nullptr);
	EXPECT_EQ(mempGetPoolFree(MEMPOOL_8, MEMBANK_ONBOARD), 4 * MiB);
}

TEST_F(MempHeap, PoolsWithoutMemoryAlwaysFail)
{
	for (u8 n : { 0, 1, 2, 3, 5, 7, 9, 200 }) {
		mempResetPool(n);
		EXPECT_EQ(mempAlloc(16, n), nullptr) << "pool " << (int)n;
		EXPECT_EQ(mempAllocFromRight(16, n), nullptr) << "pool " << (int)n;
	}
	for (u8 n = 0; n < MEMPOOL_COUNT; n++) {
		EXPECT_EQ(mempGetPoolFree(n, MEMBANK_EXPANSION), 0u);
	}
}

TEST_F(MempHeap, ReallocResizesOnlyTheLatestAllocation)
{
	mempResetPool(MEMPOOL_STAGE);
	u8 *a = (u8 *)mempAlloc(64, MEMPOOL_STAGE);
	u8 *b = (u8 *)mempAlloc(64, MEMPOOL_STAGE);
	// a is no longer the latest allocation, so the answer is 2, distinct from 0 for a refused
	// size.
	EXPECT_EQ(mempRealloc(a, 16, MEMPOOL_STAGE), 2);
	// Resizing to 0 rewinds the pool to b, and the next allocation returns the same address.
	EXPECT_EQ(mempRealloc(b, 0, MEMPOOL_STAGE), 1);
	EXPECT_EQ(mempAlloc(32, MEMPOOL_STAGE), b);

	// Shrinking to an odd size re-aligns to 16; growing does not.
	u8 *c = (u8 *)mempAlloc(64, MEMPOOL_STAGE);
	// 5 rounds up to 16, while the later growth to 21 is kept as it is and leaves the next
	// position unaligned.
	EXPECT_EQ(mempRealloc(c, 5, MEMPOOL_STAGE), 1);
	EXPECT_EQ(mempGetNextStageAllocation(), c + 16);
	EXPECT_EQ(mempRealloc(c, 21, MEMPOOL_STAGE), 1);
	EXPECT_EQ(mempGetNextStageAllocation(), c + 21);
	EXPECT_EQ(mempRealloc(nullptr, 0, MEMPOOL_STAGE), 2);
}

TEST_F(MempHeap, ReallocRefusesGrowthIntoTheRightEnd)
{
	mempResetPool(MEMPOOL_8);
	// Leaves 3 MiB for the left side of the 4 MiB pool, so a resize to 3 MiB ends exactly at tex
	// and one byte more would run into it.
	u8 *tex = (u8 *)mempAllocFromRight(1 * MiB, MEMPOOL_8);
	u8 *a = (u8 *)mempAlloc(1024, MEMPOOL_8);
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(mempRealloc(a, (s32)(3 * MiB), MEMPOOL_8), 1) << "up to the right end is fine";
	EXPECT_EQ(mempGetPoolFree(MEMPOOL_8, MEMBANK_ONBOARD), 0u);
	EXPECT_EQ(mempRealloc(a, (s32)(3 * MiB) + 1, MEMPOOL_8), 0);
	EXPECT_EQ(mempRealloc(a, -16, MEMPOOL_8), 0);
	EXPECT_EQ((u8 *)g_MempOnboardPools[MEMPOOL_8].leftpos, tex) << "refused resizes change nothing";
}

TEST_F(MempHeap, RightEndSurvivesResetNotDisable)
{
	mempResetPool(MEMPOOL_STAGE);
	u8 *end = heap + 56 * MiB;
	u8 *tex = (u8 *)mempAllocFromRight(4096, MEMPOOL_STAGE);
	EXPECT_EQ(tex, end - 4096);
	mempAlloc(100, MEMPOOL_STAGE);
	// Reset gives back the 100 bytes on the left but keeps the 4096 on the right; disabling drops
	// both.
	mempResetPool(MEMPOOL_STAGE);
	EXPECT_EQ(g_MempOnboardPools[MEMPOOL_STAGE].rightpos, tex);
	EXPECT_EQ(mempGetStageFree(), 40 * MiB - 4096);
	mempDisablePool(MEMPOOL_STAGE);
	EXPECT_EQ(g_MempOnboardPools[MEMPOOL_STAGE].rightpos, end);
	EXPECT_EQ(mempGetNextStageAllocation(), nullptr);
	EXPECT_EQ(mempAlloc(16, MEMPOOL_STAGE), nullptr);
}

TEST_F(MempHeap, RightEndOfDisabledPoolStaysInsideThePool)
{
	// leftpos is null while the pool is disabled, so it cannot serve as the lower limit; start has
	// to.
	u8 *start = g_MempOnboardPools[MEMPOOL_8].start;
	EXPECT_EQ(mempAllocFromRight(4 * MiB + 1, MEMPOOL_8), nullptr);
	EXPECT_EQ(mempAllocFromRight(4 * MiB, MEMPOOL_8), start);
}

// Kept at namespace scope because the hooks are lambdas without captures, which cannot reach a
// test's local variables.
int s_locks = 0;
int s_unlocks = 0;

TEST_F(MempHeap, LockHooksWrapEveryChange)
{
	mempSetLockFns([] { s_locks++; }, [] { s_unlocks++; });
	mempResetPool(MEMPOOL_STAGE);
	void *a = mempAlloc(16, MEMPOOL_STAGE);
	mempAllocFromRight(16, MEMPOOL_STAGE);
	mempRealloc(a, 32, MEMPOOL_STAGE);
	mempRealloc(nullptr, 32, MEMPOOL_STAGE);
	mempDisablePool(MEMPOOL_STAGE);
	mempGetStageFree();
	// Both totals must agree: a path that returned early without unlocking, such as the null
	// realloc, would set them apart.
	EXPECT_EQ(s_locks, 6);
	EXPECT_EQ(s_unlocks, 6);
	// The hooks would otherwise stay installed after this test.
	mempSetLockFns(nullptr, nullptr);
}

TEST(MempPC, TagsCountsAndFreeAll)
{
	void *a = mempPCAlloc(10, nullptr);
	ASSERT_NE(a, nullptr);
	// The pcalloc header sits directly before the returned memory, so stepping back one header
	// reaches it.
	EXPECT_EQ(((pcalloc *)a - 1)->tag, std::string("(unnamed)"));
	EXPECT_EQ(memcmp(a, "\0\0\0\0\0\0\0\0\0\0", 10), 0);

	const std::string longTag(60, 'x');
	void *b = mempPCAlloc(100, longTag.c_str());
	ASSERT_NE(b, nullptr);
	// A 60-character tag is cut to 47 characters and still ends in a terminator.
	EXPECT_EQ(((pcalloc *)b - 1)->tag, std::string(47, 'x'));
	EXPECT_EQ(((pcalloc *)b - 1)->next, (pcalloc *)a - 1) << "newest first";
	// 10 + 100: the total counts requested bytes, without headers.
	EXPECT_EQ(mempPCGetTotalAllocated(), 110u);
	EXPECT_EQ(mempPCGetNumAllocations(), 2u);
	EXPECT_NE(findLog("(total: 110 in 2 allocs)"), "");

	EXPECT_EQ(mempPCValidate("test"), 1);
	EXPECT_NE(findLog("MEMPC [test]: all 2 allocations intact (110 bytes total)"), "");
	mempPCFreeAll();
	EXPECT_EQ(mempPCGetTotalAllocated(), 0u);
	EXPECT_EQ(mempPCGetNumAllocations(), 0u);
	EXPECT_EQ(mempPCValidate("empty"), 1);
	EXPECT_NE(findLog("MEMPC [empty]: all 0 allocations intact (0 bytes total)"), "");
}

} // namespace
