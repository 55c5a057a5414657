/*
 * A six-group connect code decode beside its reference measured in the
 * same run: four lookups of the address's phrases in a hash map of every
 * phrase (one table lookup per group, the least a decoder could do). The
 * goal is a ratio of at most 5.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_row.h"
#include "connectcode.h"
#include "connectcode_tables.h"

namespace {

using Clock = std::chrono::steady_clock;

const char *const kCode = "Luminous Toaster Tightrope-Walking Over The Bermuda Triangle scaly camera";
const int kReps = 256;

void BM_DecodeSixGroupsVsFourMapLookups(benchmark::State &state)
{
	std::unordered_map<std::string, int> map;
	for (s32 s = 0; s < CONNECTCODE_SLOTS; s++) {
		for (s32 i = 0; i < CONNECTCODE_WORDS; i++) {
			map.emplace(connectCodePhrase(s, i), s << 8 | i);
		}
	}
	const std::vector<std::string> words = {"luminous", "toaster", "tightrope-walking over", "the bermuda triangle"};
	double decodeNs = 0, mapNs = 0;
	for (auto _ : state) {
		u32 addr = 0;
		u16 port = 0;
		const auto t0 = Clock::now();
		for (int r = 0; r < kReps; r++) {
			benchmark::DoNotOptimize(connectCodeDecodeWithPort(kCode, &addr, &port));
			benchmark::DoNotOptimize(addr);
		}
		const auto t1 = Clock::now();
		for (int r = 0; r < kReps; r++) {
			int sum = 0;
			for (const std::string &w : words) {
				sum += map.find(w)->second;
			}
			benchmark::DoNotOptimize(sum);
		}
		const auto t2 = Clock::now();
		decodeNs += (double)std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
		mapNs += (double)std::chrono::duration_cast<std::chrono::nanoseconds>(t2 - t1).count();
		if (port != 27101) {
			state.SkipWithError("the code did not decode");
			break;
		}
	}
	const double n = (double)state.iterations() * kReps;
	state.counters["decode_ns"] = decodeNs / n;
	state.counters["ref_ns"] = mapNs / n;
	state.counters["ratio"] = mapNs > 0 ? decodeNs / mapNs : 0;
	state.SetLabel("reference: four std::unordered_map lookups of the phrases; goal ratio <= 5");
	benchrow::fromCounters(state, __func__, "six-group connect code decode", "decode_ns", "ns",
		"four hash-map lookups", "ref_ns", 5.0);
}

} // namespace

BENCHMARK(BM_DecodeSixGroupsVsFourMapLookups);
