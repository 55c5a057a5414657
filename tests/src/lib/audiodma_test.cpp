// The sample-fetch cache.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "lib/audiodma.h"
#include "lib/naudio/n_synthInternals.h"
#include "synth_harness.h"

using namespace synthfix;

namespace {

s32 usedLines()
{
	s32 n = 0;
	for (admaitem *i = g_AdmaState.firstused; i; i = (admaitem *)i->node.next) {
		n++;
	}
	return n;
}

} // namespace

TEST(AudioFetchCache, HitsMissesAndLinesCrossingTheirEnd)
{
	Synth s;
	std::vector<u8> data(8192);
	for (size_t i = 0; i < data.size(); i++) {
		data[i] = (u8)(i * 7);
	}
	admaAddSource(data.data(), (u32)data.size());
	void *state;
	ALDMAproc fetch = admaNew(&state);
	uintptr_t base = (uintptr_t)data.data();

	admaBeginFrame();
	u8 *a = (u8 *)fetch(base + 101, 50, state); // miss: line from 100
	EXPECT_EQ(memcmp(a, data.data() + 101, 50), 0);
	EXPECT_EQ(g_AdmaNumItemsThisFrame, 1);
	u8 *b = (u8 *)fetch(base + 600, 100, state); // hit in the same line
	EXPECT_EQ(b, a + 499);
	EXPECT_EQ(g_AdmaNumItemsThisFrame, 1);
	u8 *c = (u8 *)fetch(base + 1100, 40, state); // 100 + 1024 < 1140: miss
	EXPECT_EQ(g_AdmaNumItemsThisFrame, 2);
	EXPECT_EQ(memcmp(c, data.data() + 1100, 40), 0);
	EXPECT_EQ(g_AdmaState.firstused->startaddr, base + 100);
	EXPECT_EQ(((admaitem *)g_AdmaState.firstused->node.next)->startaddr, base + 1100);
	// A line holding its whole span is a hit wherever it starts.
	EXPECT_EQ((u8 *)fetch(base + 1124, 1000, state), c + 24);
	EXPECT_EQ(usedLines(), 2);
}

TEST(AudioFetchCache, ALineLastUsedInFrameNIsFreedAtTheStartOfNPlus3)
{
	Synth s;
	std::vector<u8> data(4096, 1);
	admaAddSource(data.data(), (u32)data.size());
	void *state;
	ALDMAproc fetch = admaNew(&state);
	uintptr_t base = (uintptr_t)data.data();

	admaBeginFrame(); // frame n
	fetch(base, 16, state);
	EXPECT_EQ(usedLines(), 1);
	admaBeginFrame(); // n + 1
	EXPECT_EQ(usedLines(), 1);
	admaBeginFrame(); // n + 2
	EXPECT_EQ(usedLines(), 1);
	admaBeginFrame(); // n + 3
	EXPECT_EQ(usedLines(), 0);

	// A use in n + 2 keeps it to the start of n + 5.
	admaBeginFrame();
	fetch(base, 16, state);
	admaBeginFrame();
	admaBeginFrame();
	fetch(base + 8, 16, state);
	admaBeginFrame();
	admaBeginFrame();
	EXPECT_EQ(usedLines(), 1);
	admaBeginFrame();
	EXPECT_EQ(usedLines(), 0);
}

TEST(AudioFetchCache, LinesReadOnlyRegisteredDataAndAFullCacheStillAnswers)
{
	Synth s;
	std::vector<u8> data(300, 0xAB);
	admaClearSources();
	admaAddSource(data.data(), (u32)data.size());
	void *state;
	ALDMAproc fetch = admaNew(&state);
	uintptr_t base = (uintptr_t)data.data();
	admaBeginFrame();

	// Past the end of the data the line is zeros (nothing read beyond it).
	u8 *p = (u8 *)fetch(base + 200, 200, state);
	EXPECT_EQ(p[99], 0xAB);
	EXPECT_EQ(p[100], 0);
	EXPECT_EQ(p[199], 0);

	// An address in no registered data reads as silence.
	std::vector<u8> other(64, 0xCD);
	u8 *q = (u8 *)fetch((uintptr_t)other.data(), 32, state);
	EXPECT_EQ(q[0], 0);

	// Every line used: the fetch still returns readable bytes.
	std::vector<u8> big(ADMA_NUM_ITEMS * 2048, 0x11);
	admaAddSource(big.data(), (u32)big.size());
	for (s32 i = 0; i < ADMA_NUM_ITEMS; i++) {
		fetch((uintptr_t)big.data() + (uintptr_t)i * 2048, 16, state);
	}
	EXPECT_EQ(g_AdmaState.firstfree, nullptr);
	u8 *r = (u8 *)fetch((uintptr_t)big.data() + 1500, 100, state);
	ASSERT_NE(r, nullptr);
	EXPECT_EQ(r, g_AdmaState.firstused->ptr);
}
