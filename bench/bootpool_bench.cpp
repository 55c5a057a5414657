// The boot pool's blocking parallel range at 1, 4 and 14 workers (14 is
// what a 16-core machine gets): hashing 256 blocks of 64 KiB, the shape of
// the extractors' verification, and a range of tiny items, which measures
// the cost of handing out indices.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "bootpool.h"
#include "config.h"
#include "sha256.h"

namespace {

struct Blocks {
	std::vector<u8> data;
	std::vector<u8> digests;
	static constexpr size_t kBlock = 64 * 1024;
	static constexpr s32 kCount = 256;
	Blocks() : data(kBlock * kCount), digests(32 * kCount)
	{
		for (size_t i = 0; i < data.size(); i++) {
			data[i] = (u8)(i * 2654435761u >> 13);
		}
	}
	static void hash(s32 i, void *p)
	{
		auto *b = static_cast<Blocks *>(p);
		sha256Hash(&b->data[(size_t)i * kBlock], kBlock, &b->digests[(size_t)i * 32]);
	}
};

void startPool(s32 workers)
{
	// The pool's start line would land between the result rows.
	fflush(stdout);
	int saved = dup(1);
	int null = open("/dev/null", O_WRONLY);
	dup2(null, 1);
	configSetFromString("Boot.WorkerThreads", std::to_string(workers).c_str());
	bootPoolInit();
	fflush(stdout);
	dup2(saved, 1);
	close(saved);
	close(null);
}

void BM_ParallelForHash(benchmark::State &state)
{
	static Blocks blocks;
	startPool((s32)state.range(0));
	for (auto _ : state) {
		bootPoolForRangeBlocking(0, Blocks::kCount, Blocks::hash, &blocks);
		benchmark::ClobberMemory();
	}
	bootPoolShutdown();
	state.SetBytesProcessed(state.iterations() * (s64)Blocks::kBlock * Blocks::kCount);
	state.counters["workers"] = (double)state.range(0);
}
BENCHMARK(BM_ParallelForHash)->Arg(1)->Arg(4)->Arg(14)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParallelForTinyItems(benchmark::State &state)
{
	const s32 items = 100000;
	startPool((s32)state.range(0));
	for (auto _ : state) {
		bootPoolForRangeBlocking(0, items, [](s32 i, void *) {
			u32 v = (u32)i * 2654435761u;
			benchmark::DoNotOptimize(v);
		}, nullptr);
	}
	bootPoolShutdown();
	state.SetItemsProcessed(state.iterations() * (s64)items);
}
BENCHMARK(BM_ParallelForTinyItems)->Arg(1)->Arg(4)->Arg(14)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
