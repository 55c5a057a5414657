// SHA-256 of the program (sha256Hash, sha256HashFile) against OpenSSL's own
// figure on this machine: `openssl speed -evp sha256` at 16 KiB blocks on one
// core, run once before the rows. Each row prints ours and the reference in
// MB/s and the ratio (reference rate / ours, so higher is slower). Goal:
// ratio <= 1.2.
//
//   BM_Sha256Hash       64 MiB in memory, in one call.
//   BM_Sha256Update     the same through sha256Init/Update/Final in 16 KiB
//                       pieces.
//   BM_Sha256HashFile   a 256 MiB file (in the page cache after the first
//                       pass), written below a temporary folder removed at
//                       exit.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_temp.h"
#include "sha256.h"

namespace {

// OpenSSL's measured rate in MB/s (10^6 bytes), once per run.
double s_opensslRate()
{
	static double rate = [] {
		FILE *p = popen("openssl speed -seconds 2 -bytes 16384 -evp sha256 2>/dev/null", "r");
		double kps = 0;
		char line[512];
		while (p && fgets(line, sizeof(line), p)) {
			double v = 0;
			if (sscanf(line, "sha256 %lfk", &v) == 1 || sscanf(line, "SHA256 %lfk", &v) == 1) {
				kps = v;
			}
		}
		if (p) {
			pclose(p);
		}
		return kps / 1000.0;
	}();
	return rate;
}

std::vector<u8> s_data(size_t n)
{
	std::vector<u8> d(n);
	u32 seed = 99;
	for (u8 &b : d) {
		seed = seed * 1664525u + 1013904223u;
		b = (u8)(seed >> 24);
	}
	return d;
}

using Clock = std::chrono::steady_clock;

void s_report(benchmark::State &state, size_t bytes, double seconds)
{
	state.SetBytesProcessed((int64_t)(state.iterations() * bytes));
	double ours = (double)state.iterations() * (double)bytes / 1e6 / seconds;
	state.counters["ours_MBps"] = ours;
	state.counters["ref_MBps"] = s_opensslRate();
	state.counters["ratio"] = s_opensslRate() / ours;
}

void BM_Sha256Hash(benchmark::State &state)
{
	std::vector<u8> data = s_data(64u << 20);
	u8 digest[32];
	Clock::time_point t0 = Clock::now();
	for (auto _ : state) {
		sha256Hash(data.data(), data.size(), digest);
		benchmark::DoNotOptimize(digest);
	}
	s_report(state, data.size(), std::chrono::duration<double>(Clock::now() - t0).count());
}
BENCHMARK(BM_Sha256Hash)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sha256Update(benchmark::State &state)
{
	std::vector<u8> data = s_data(64u << 20);
	u8 digest[32];
	Clock::time_point t0 = Clock::now();
	for (auto _ : state) {
		sha256_ctx ctx;
		sha256Init(&ctx);
		for (size_t at = 0; at < data.size(); at += 16384) {
			sha256Update(&ctx, data.data() + at, 16384);
		}
		sha256Final(&ctx, digest);
		benchmark::DoNotOptimize(digest);
	}
	s_report(state, data.size(), std::chrono::duration<double>(Clock::now() - t0).count());
}
BENCHMARK(BM_Sha256Update)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sha256HashFile(benchmark::State &state)
{
	std::string path = benchtemp::dir("sha256_bench") + "/data.bin";
	std::vector<u8> chunk = s_data(16u << 20);
	FILE *f = fopen(path.c_str(), "wb");
	for (int i = 0; i < 16 && f; i++) {
		fwrite(chunk.data(), 1, chunk.size(), f);
	}
	if (f) {
		fclose(f);
	}
	u8 digest[32];
	if (sha256HashFile(path.c_str(), digest) != 0) { // into the page cache
		state.SkipWithError("could not hash the file");
		return;
	}
	Clock::time_point t0 = Clock::now();
	for (auto _ : state) {
		if (sha256HashFile(path.c_str(), digest) != 0) {
			state.SkipWithError("could not hash the file");
			return;
		}
	}
	s_report(state, 256u << 20, std::chrono::duration<double>(Clock::now() - t0).count());
}
BENCHMARK(BM_Sha256HashFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
