// The boot pool's blocking parallel range at 1, 4 and 14 workers (14 is
// what a 16-core machine gets): hashing 256 blocks of 64 KiB, the shape of
// the extractors' verification, and a range of tiny items, which measures
// the cost of handing out indices. References in the same run: the same
// tiny items in a plain loop on one thread and in OpenMP's dynamic loop
// with the pool's chunk size on as many threads; the report after the table
// gives the ratios (goals: 14 workers never slower than one, and within 2x
// of OpenMP's chunked loop).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <omp.h>
#include <stdio.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "bootpool.h"
#include "boot/bootpool_internal.h"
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

constexpr s32 kTinyItems = 100000;

void tinyItem(s32 i, void *)
{
	u32 v = (u32)i * 2654435761u;
	benchmark::DoNotOptimize(v);
}

void BM_ParallelForTinyItems(benchmark::State &state)
{
	startPool((s32)state.range(0));
	for (auto _ : state) {
		bootPoolForRangeBlocking(0, kTinyItems, tinyItem, nullptr);
	}
	bootPoolShutdown();
	state.SetItemsProcessed(state.iterations() * (s64)kTinyItems);
}
BENCHMARK(BM_ParallelForTinyItems)->Arg(1)->Arg(4)->Arg(14)->Unit(benchmark::kMillisecond)->UseRealTime();

// The references call the item through a pointer too, as the pool does.
boot_range_fn volatile g_TinyItem = tinyItem;

void BM_RefPlainLoopTinyItems(benchmark::State &state)
{
	for (auto _ : state) {
		boot_range_fn fn = g_TinyItem;
		for (s32 i = 0; i < kTinyItems; i++) {
			fn(i, nullptr);
		}
	}
	state.SetItemsProcessed(state.iterations() * (s64)kTinyItems);
}
BENCHMARK(BM_RefPlainLoopTinyItems)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefOpenMPTinyItems(benchmark::State &state)
{
	const s32 threads = (s32)state.range(0);
	const s32 grain = bootPoolRangeGrain(kTinyItems, threads);
	for (auto _ : state) {
		boot_range_fn fn = g_TinyItem;
#pragma omp parallel for schedule(dynamic, grain) num_threads(threads)
		for (s32 i = 0; i < kTinyItems; i++) {
			fn(i, nullptr);
		}
	}
	state.SetItemsProcessed(state.iterations() * (s64)kTinyItems);
}
BENCHMARK(BM_RefOpenMPTinyItems)->Arg(4)->Arg(14)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchpairs::runWithPairs("Boot pool: 100k tiny items", {
		{ "14 workers vs 1 worker", "BM_ParallelForTinyItems/14/real_time", "BM_ParallelForTinyItems/1/real_time", 1.0 },
		{ "1 worker vs plain loop", "BM_ParallelForTinyItems/1/real_time", "BM_RefPlainLoopTinyItems/real_time", 1.5 },
		{ "4 workers vs OpenMP", "BM_ParallelForTinyItems/4/real_time", "BM_RefOpenMPTinyItems/4/real_time", 2.0 },
		{ "14 workers vs OpenMP", "BM_ParallelForTinyItems/14/real_time", "BM_RefOpenMPTinyItems/14/real_time", 2.0 },
	});
	benchmark::Shutdown();
	return 0;
}
