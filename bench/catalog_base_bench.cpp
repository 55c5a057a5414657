// Base-game registration with neighbour tables of their real sizes, against
// registering as many plain ids and interning the same file paths in the same
// run (limit 2x): time, heap growth while registering (the entries and the
// path pool never shrink until the next init, so growth is the peak) and the
// path-pool use of each.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_row.h"
#include "assetcatalog.h"
#include "catalog/assetcatalog_internal.h"
#include "assetcatalog_svc.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0)
{
	return std::chrono::duration<double>(Clock::now() - t0).count();
}

// mallinfo2 reports blocks carved from the arenas and blocks given their own mapping in separate
// fields. Both are summed, since a large table or pool may land in either and would otherwise go
// uncounted.
size_t heapInUse(void)
{
	return mallinfo2().uordblks + mallinfo2().hblkhd;
}

// The game's globals are pointed into these two vectors, so they must outlive the run and must not
// grow once their data() has been handed out.
std::vector<stagetableentry> s_Stages;
std::vector<audiohaldomapping> s_Mapping;

void installTables(void)
{
	s_Stages.assign(87, stagetableentry{});
	for (s32 i = 0; i < 87; i++) {
		// Each file kind gets its own block of a hundred numbers: the last stage, i = 86, has id
		// 87 and files 1086, 1186, 1286 and 1386.
		s_Stages[(size_t)i] = {(s16)(i + 1), (u16)(1000 + i), (u16)(1100 + i), (u16)(1200 + i), (u16)(1300 + i), 0};
	}
	g_Stages = s_Stages.data();
	g_NumStages = 87;
	for (s32 k = 0; k < NUM_MPBODIES; k++) {
		// The first field skips 112: k = 25 gives 111 and k = 26 gives 113.
		g_MpBodies[k] = {(s16)(k < 26 ? 86 + k : 87 + k), 0, (s16)(4 + k), 0};
	}
	for (s32 k = 0; k < NUM_MPHEADS; k++) {
		g_MpHeads[k] = {(s16)(4 + k), 0};
	}
	for (s32 m = 0; m < NUM_MODELSTATES; m++) {
		g_ModelStates[m].fileid = (u16)(m < 441 ? 1400 + m : 0);
	}
	s_Mapping.clear();
	for (s32 r = 0; r < 400; r++) {
		// The first field steps by 3 and stays distinct, as the highest, 399 * 3 = 1197, is below
		// 1545. The second repeats every 64 rows.
		s_Mapping.push_back({(s16)(r * 3 % 1545), (u16)(r % 64)});
	}
	// Taken only after the last push_back, because a reallocation would leave the global pointing
	// at freed storage.
	g_AudioHaldoMappings = s_Mapping.data();
	g_NumAudioHaldoMappings = (s32)s_Mapping.size();
	for (s32 b = 0; b < NUM_LANGBANKS; b++) {
		g_LangFiles[b] = (u16)(1800 + b);
	}
}

void BM_CatalogBaseRegistration(benchmark::State &state)
{
	installTables();
	double ours = 0, ref = 0;
	size_t oursBytes = 0, refBytes = 0;
	s32 entries = 0, oursPaths = 0, refPaths = 0;
	std::vector<std::string> ids, paths;
	for (auto _ : state) {
		fileProviderResetForTests();
		assetCatalogInit();
		// Read after the resets, so the difference below holds only what registration adds. The
		// byte figures are overwritten each round and the last round's are reported, while the
		// times are summed.
		size_t heap0 = heapInUse();
		auto t0 = Clock::now();
		assetCatalogRegisterBaseGame();
		assetCatalogRegisterStageSceneFiles();
		ours += since(t0);
		oursBytes = heapInUse() - heap0;
		oursPaths = fileProviderPathCountForTests();
		entries = assetCatalogGetCount();

		// Collected once, between the two timed parts, and before the reference's reset empties
		// the catalog it reads from. The strings are copies, so later rounds can reuse them.
		if (ids.empty()) {
			for (s32 pos = 0; pos < assetCatalogGetPoolSize(); pos++) {
				const asset_entry *e = assetCatalogGetByIndex(pos);
				if (!e) {
					continue;
				}
				// Swaps the prefix: "base:x" becomes "ref:x", while an id with another prefix
				// keeps it, as in "ref:mod:x".
				ids.push_back("ref:" + std::string(e->id + (strncmp(e->id, "base:", 5) == 0 ? 5 : 0)));
				if (e->source.primary.provider == fileProvider()) {
					paths.push_back(fileProviderPath(e->source.primary));
				}
			}
		}

		// Reference: the same number of plain ids and the same paths interned.
		fileProviderResetForTests();
		assetCatalogInit();
		// Taken afresh, so the memory of ids and paths, filled in the first round, is not charged
		// to the reference.
		heap0 = heapInUse();
		t0 = Clock::now();
		for (const std::string &id : ids) {
			benchmark::DoNotOptimize(assetCatalogRegister(id.c_str(), ASSET_MODEL));
		}
		for (const std::string &p : paths) {
			benchmark::DoNotOptimize(fileProviderHandle(p.c_str()));
		}
		ref += since(t0);
		refBytes = heapInUse() - heap0;
		refPaths = fileProviderPathCountForTests();
	}
	const double n = (double)state.iterations();
	state.counters["entries"] = entries;
	state.counters["ours_ms"] = ours / n * 1e3;
	state.counters["ref_ms"] = ref / n * 1e3;
	state.counters["ratio"] = ours / ref;
	state.counters["ours_heap_kb"] = (double)oursBytes / 1024.0;
	state.counters["ref_heap_kb"] = (double)refBytes / 1024.0;
	state.counters["heap_ratio"] = refBytes ? (double)oursBytes / (double)refBytes : 0.0;
	state.counters["ours_paths"] = oursPaths;
	state.counters["ref_paths"] = refPaths;
	state.counters["limit"] = 2.0;
	benchrow::fromCounters(state, "base registration", "base-game catalog registration", "ours_ms", "ms", "plain ids and the same paths interned", "ref_ms", 2.0);
}
BENCHMARK(BM_CatalogBaseRegistration)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
