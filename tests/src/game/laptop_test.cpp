/*
 * The thrown laptops' latch: one entry per slot record, none for records
 * outside the pool or past 12 slots, and a stage reset clears them all.
 */
#include <gtest/gtest.h>

#include "game/weaponobj.h"

#include <vector>

namespace {

TEST(ThrownLaptopLatch, EntryPerSlotRecordOnly)
{
	std::vector<autogunobj> pool(14);
	g_ThrownLaptops = pool.data();
	struct Case {
		s32 max, index;
		bool has;
	} cases[] = {{4, 0, true}, {4, 3, true}, {4, 4, false}, {14, 11, true}, {14, 12, false}, {0, 0, false}};
	for (const Case &c : cases) {
		g_MaxThrownLaptops = c.max;
		thrownlaptoplatch *latch = thrownLaptopLatchGet(&pool[(size_t)c.index]);
		EXPECT_EQ(latch == &g_ThrownLaptopLatch[c.index], c.has) << c.max << " " << c.index;
		EXPECT_EQ(latch != nullptr, c.has);
	}
	autogunobj other{};
	g_MaxThrownLaptops = 4;
	EXPECT_EQ(thrownLaptopLatchGet(&other), nullptr);
	EXPECT_EQ(thrownLaptopLatchGet(nullptr), nullptr);
	// An address inside a record is not a record.
	EXPECT_EQ(thrownLaptopLatchGet((autogunobj *)((u8 *)&pool[1] + 4)), nullptr);

	for (thrownlaptoplatch &l : g_ThrownLaptopLatch) {
		l.valid = 1;
		l.fireinterval = 7;
	}
	thrownLaptopLatchResetAll();
	for (thrownlaptoplatch &l : g_ThrownLaptopLatch) {
		EXPECT_EQ(l.valid, 0);
	}
	g_ThrownLaptops = nullptr;
	g_MaxThrownLaptops = 0;
}

} // namespace
