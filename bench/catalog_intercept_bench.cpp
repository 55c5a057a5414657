// The interception on the game's load paths: resolving ROM file and texture
// numbers on a 20,000-entry catalog, against reading the same numbers from
// a plain array of entry pointers and touching each entry, in the same run
// (limit 2x), which gives the same answer: each entry's file path.
// Numbers are asked in a shuffled order, as a stage load asks.
// Each resolve also counts its query and checks the source policy, which the
// array does not; while the registry is unchanged it reads no entry.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "bench_row.h"
#include "assetcatalog.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr s32 kEntries = 20000;

double since(Clock::time_point t0)
{
	return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct World {
	std::vector<asset_entry *> byFile = std::vector<asset_entry *>(2048, nullptr);
	std::vector<asset_entry *> byTex = std::vector<asset_entry *>(4096, nullptr);
	std::vector<s32> fileQueries, texQueries;
};

World &world()
{
	static World w;
	static bool built = false;
	if (built) {
		return w;
	}
	built = true;
	assetCatalogInit();
	for (s32 i = 0; i < kEntries; i++) {
		const std::string n = std::to_string(i);
		asset_entry *e = assetCatalogRegisterTexture(("mod:pack/tex_" + n).c_str(), i % 4096, 64, 64, 0,
				("mods/pack/textures/t" + n + ".png").c_str());
		e->source_filenum = 1 + i % 2047;
		w.byFile[(size_t)e->source_filenum] = e; // the later entry wins, as in the tables
		w.byTex[(size_t)e->source_texnum] = e;
	}
	catalogLoadInit();
	std::mt19937 rng(7);
	for (s32 i = 0; i < kEntries; i++) {
		w.fileQueries.push_back(1 + (s32)(rng() % 2047));
		w.texQueries.push_back((s32)(rng() % 4096));
	}
	return w;
}

/* The reference: the pointer from an array, then the same answer read from the entry (its file's path). */
inline const char *touch(const asset_entry *e)
{
	return e && e->occupied ? fileProviderPath(e->source.primary) : nullptr;
}

template <typename Resolve>
void run(benchmark::State &state, Resolve resolve, const std::vector<asset_entry *> &table,
		const std::vector<s32> &queries)
{
	double ours = 0, ref = 0;
	for (auto _ : state) {
		auto t0 = Clock::now();
		for (s32 n : queries) {
			benchmark::DoNotOptimize(resolve(n).path);
		}
		ours += since(t0);
		t0 = Clock::now();
		for (s32 n : queries) {
			benchmark::DoNotOptimize(touch(table[(size_t)n]));
		}
		ref += since(t0);
	}
	const double it = (double)state.iterations();
	state.counters["ours_us"] = ours / it * 1e6;
	state.counters["array_us"] = ref / it * 1e6;
	state.counters["ratio"] = ours / ref;
	state.counters["limit"] = 2.0;
}

void BM_InterceptFileResolves20000(benchmark::State &state)
{
	World &w = world();
	run(state, [](s32 n) { return catalogResolveFile(n); }, w.byFile, w.fileQueries);
	benchrow::fromCounters(state, __func__, "20,000 file resolves", "ours_us", "us", "plain array read", "array_us", 2.0);
}
BENCHMARK(BM_InterceptFileResolves20000)->Unit(benchmark::kMicrosecond);

void BM_InterceptTextureResolves20000(benchmark::State &state)
{
	World &w = world();
	run(state, [](s32 n) { return catalogResolveTexture(n); }, w.byTex, w.texQueries);
	benchrow::fromCounters(state, __func__, "20,000 texture resolves", "ours_us", "us", "plain array read", "array_us", 2.0);
}
BENCHMARK(BM_InterceptTextureResolves20000)->Unit(benchmark::kMicrosecond);

} // namespace
