// The model data guard on the model code's path: 100,000 tests of pointers
// into the heap, the stack and the program's data, as model records hold
// them, against a binary search over a sorted array of the same readable
// ranges, in the same run (limit 4x). The guard also locks its cache. A
// miss (a dangling pointer, rare) costs it one system call per page on top.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "bench_row.h"
#include "lib/modelsvc.h"
#include "platform_memmap.h"

namespace {

using Clock = std::chrono::steady_clock;

static int s_Data[64];

void BM_RodataIsReadable100000(benchmark::State &state)
{
	std::vector<std::vector<u8>> blocks;
	for (int i = 0; i < 64; i++) {
		blocks.emplace_back(256 + i * 64);
	}
	int local[16] = {};
	std::mt19937 rng(11);
	std::vector<const void *> queries;
	for (int i = 0; i < 100000; i++) {
		switch (rng() % 3) {
		case 0: queries.push_back(blocks[rng() % blocks.size()].data() + rng() % 128); break;
		case 1: queries.push_back(&local[rng() % 8]); break;
		default: queries.push_back(&s_Data[rng() % 32]); break;
		}
	}
	std::vector<platform_mem_range> ranges(4096);
	ranges.resize((size_t)std::max(0, std::min<s32>(4096, platformMemReadableRanges(ranges.data(), 4096))));
	for (const void *q : queries) {
		modelRodataIsReadable(q, 16); // fills the cache, as the first models do
	}
	double ours = 0, ref = 0;
	s32 agree = 0;
	for (auto _ : state) {
		auto t0 = Clock::now();
		s32 a = 0;
		for (const void *q : queries) {
			a += modelRodataIsReadable(q, 16);
		}
		ours += std::chrono::duration<double>(Clock::now() - t0).count();
		t0 = Clock::now();
		s32 b = 0;
		for (const void *q : queries) {
			const uintptr_t s = (uintptr_t)q, e = s + 16;
			auto it = std::upper_bound(ranges.begin(), ranges.end(), s,
				[](uintptr_t v, const platform_mem_range &r) { return v < r.start; });
			b += it != ranges.begin() && s >= (it - 1)->start && e <= (it - 1)->end;
		}
		ref += std::chrono::duration<double>(Clock::now() - t0).count();
		benchmark::DoNotOptimize(a);
		benchmark::DoNotOptimize(b);
		agree = a == b;
	}
	const double it = (double)state.iterations();
	state.counters["ours_us"] = ours / it * 1e6;
	state.counters["search_us"] = ref / it * 1e6;
	state.counters["ratio"] = ours / ref;
	state.counters["agree"] = agree;
	benchrow::fromCounters(state, __func__, "100,000 read-only data tests", "ours_us", "us",
		"binary search over the same ranges", "search_us", 4.0);
}
BENCHMARK(BM_RodataIsReadable100000)->Unit(benchmark::kMicrosecond);

} // namespace
