// The catalog's name lookups against their peers, measured in the same run,
// with the ratio (ours / reference) and the limit it must stay under:
//   - resolving ids of a 20,000-entry catalog vs std::unordered_map<std::string,int>::find (limit 3x);
//   - registering 20,000 ids vs allocating and zeroing as many entries (limit 2x);
//   - interning 8,192 and 16,384 paths vs std::unordered_map inserts (limit 3x).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_row.h"
#include "assetcatalog.h"
#include "catalog/assetcatalog_internal.h"

namespace {

using Clock = std::chrono::steady_clock;

// Through a volatile pointer, so malloc and memset are not fused into a calloc that never touches the pages.
void *(*volatile s_Memset)(void *, int, size_t) = memset;

double since(Clock::time_point t0)
{
	return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Builds n distinct ids, such as "mod:pack/7919_asset" for i = 1. The product is an s32, so n must
// stay below about 271,000; 20,000 ids reach only 158,372,081.
std::vector<std::string> makeIds(s32 n, const char *prefix)
{
	std::vector<std::string> ids;
	ids.reserve((size_t)n);
	for (s32 i = 0; i < n; i++) {
		ids.push_back(std::string(prefix) + std::to_string(i * 7919) + "_asset");
	}
	return ids;
}

// Takes mean seconds per iteration and stores milliseconds. Call it before benchrow::fromCounters,
// which is given these counters by name, with the limit read back from the state.
void report(benchmark::State &state, double ours, double ref, double limit)
{
	state.counters["ours_ms"] = ours * 1e3;
	state.counters["ref_ms"] = ref * 1e3;
	state.counters["ratio"] = ours / ref;
	state.counters["limit"] = limit;
}

void BM_CatalogLookup20000(benchmark::State &state)
{
	const std::vector<std::string> ids = makeIds(20000, "mod:pack/");
	// The library may call this function several times while it settles the iteration count, so
	// each call starts from a new catalog. Filling it and the peer stays outside the clock.
	assetCatalogInit();
	std::unordered_map<std::string, int> peer;
	for (size_t i = 0; i < ids.size(); i++) {
		assetCatalogRegister(ids[i].c_str(), ASSET_MODEL);
		peer.emplace(ids[i], (int)i);
	}
	double ours = 0, ref = 0;
	for (auto _ : state) {
		auto t0 = Clock::now();
		for (const std::string &id : ids) {
			// Every lookup is a hit, asked in registration order on both sides. DoNotOptimize
			// keeps the compiler from dropping a call whose result goes unused.
			benchmark::DoNotOptimize(assetCatalogResolve(id.c_str()));
		}
		ours += since(t0);
		t0 = Clock::now();
		for (const std::string &id : ids) {
			benchmark::DoNotOptimize(peer.find(id));
		}
		ref += since(t0);
	}
	report(state, ours / (double)state.iterations(), ref / (double)state.iterations(), 3.0);
	benchrow::fromCounters(state, "lookup 20,000", "resolve ids of a 20,000-entry catalog", "ours_ms", "ms",
		"std::unordered_map find", "ref_ms", benchrow::counter(state, "limit"));
}
BENCHMARK(BM_CatalogLookup20000)->Unit(benchmark::kMillisecond);

void BM_CatalogRegister20000(benchmark::State &state)
{
	const std::vector<std::string> ids = makeIds(20000, "mod:pack/");
	double ours = 0, ref = 0;
	for (auto _ : state) {
		auto t0 = Clock::now();
		// Inside the clock on purpose: every round must start empty, or the ids would already be
		// registered, and the cost of starting over counts as ours.
		assetCatalogInit();
		for (const std::string &id : ids) {
			benchmark::DoNotOptimize(assetCatalogRegister(id.c_str(), ASSET_MODEL));
		}
		ours += since(t0);
		t0 = Clock::now();
		auto *entries = (asset_entry *)malloc(ids.size() * sizeof(asset_entry));
		s_Memset(entries, 0, ids.size() * sizeof(asset_entry));
		// Letting the pointer escape and then clobbering memory makes the zeroed bytes count as
		// observed. Without the pair the compiler could discard writes to a block that is freed at
		// once.
		benchmark::DoNotOptimize(entries);
		benchmark::ClobberMemory();
		// Freed before the clock is read, so the reference pays for giving its memory back, as
		// ours pays for the init.
		free(entries);
		ref += since(t0);
	}
	assetCatalogInit(); // gives the pool back
	report(state, ours / (double)state.iterations(), ref / (double)state.iterations(), 2.0);
	benchrow::fromCounters(state, "register 20,000", "register 20,000 entries", "ours_ms", "ms", "allocating and zeroing as many",
		"ref_ms", benchrow::counter(state, "limit"));
}
BENCHMARK(BM_CatalogRegister20000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_InternPaths(benchmark::State &state)
{
	const std::vector<std::string> paths = makeIds((s32)state.range(0), "mods/some_mod/textures/");
	double ours = 0, ref = 0;
	for (auto _ : state) {
		// Empties the pool before the clock starts, so each path is interned as new rather than
		// found from the round before.
		fileProviderResetForTests();
		auto t0 = Clock::now();
		for (const std::string &p : paths) {
			benchmark::DoNotOptimize(fileProviderInternPath(p.c_str()));
		}
		ours += since(t0);
		// Built anew each round and without a reserve, so its rehashing is part of the reference
		// time. Its destruction is not, as it falls after the clock has been read.
		std::unordered_map<std::string, int> peer;
		t0 = Clock::now();
		for (size_t i = 0; i < paths.size(); i++) {
			peer.emplace(paths[i], (int)i);
		}
		ref += since(t0);
	}
	report(state, ours / (double)state.iterations(), ref / (double)state.iterations(), 3.0);
	benchrow::fromCounters(state, "intern " + std::to_string(state.range(0)) + " paths",
		"intern " + std::to_string(state.range(0)) + " paths", "ours_ms", "ms", "std::unordered_map inserts", "ref_ms",
		benchrow::counter(state, "limit"));
}
// The second size doubles the first: an interning cost that rose with the square of the count
// would show as a ratio about twice as high at 16,384.
BENCHMARK(BM_InternPaths)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond);

} // namespace
