// SHA-256 of the program (sha256Hash, sha256HashFile) against two
// references on this machine, both on one core:
//
//   ref_MBps    `openssl speed -evp sha256` at 16 KiB blocks, run once
//               before the rows (the goal's reference); ratio = its rate /
//               ours, so higher is slower. Goal: ratio <= 1.2.
//   evp_MBps    OpenSSL's EVP_Digest over the same bytes in memory, timed in
//               the same iterations as ours (interleaved, so a busy machine
//               slows both alike); ratio_evp = our time / its time.
//
// Ours and the EVP peer are timed in the thread's CPU time (system time
// included, so the file row still pays for its reads), as `openssl speed`
// divides by CPU time: on a shared machine wall time counts the waits for a
// core as well.
//
//   BM_Sha256Hash       64 MiB in memory, in one call.
//   BM_Sha256Update     the same through sha256Init/Update/Final in 16 KiB
//                       pieces.
//   BM_Sha256HashFile   a 256 MiB file (in the page cache after the first
//                       pass), written below a temporary folder removed at
//                       exit; its EVP peer hashes the bytes already in
//                       memory, so the ratio includes the reads.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench_row.h"
#include "bench_temp.h"
#include "platform.h"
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

// CPU seconds the calling thread has used.
double s_cpu()
{
	return (double)platThreadCpuMicroseconds() / 1e6;
}

// The peer: OpenSSL's one-shot digest, the way a caller without our layer would hash.
double s_evpSeconds(const std::vector<u8> &data)
{
	u8 digest[EVP_MAX_MD_SIZE];
	unsigned int len = 0;
	double t0 = s_cpu();
	EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr);
	benchmark::DoNotOptimize(digest);
	return s_cpu() - t0;
}

void s_report(benchmark::State &state, size_t bytes, double ours, double evp)
{
	// No bytes_per_second: each iteration's time includes the peer's run.
	double n = (double)state.iterations() * (double)bytes / 1e6;
	state.counters["ours_MBps"] = n / ours;
	state.counters["ref_MBps"] = s_opensslRate();
	state.counters["ratio"] = s_opensslRate() / (n / ours);
	state.counters["evp_MBps"] = n / evp;
	state.counters["ratio_evp"] = ours / evp;
}

void BM_Sha256Hash(benchmark::State &state)
{
	std::vector<u8> data = s_data(64u << 20);
	s_opensslRate();
	u8 digest[32];
	double ours = 0, evp = 0;
	for (auto _ : state) {
		double t0 = s_cpu();
		sha256Hash(data.data(), data.size(), digest);
		benchmark::DoNotOptimize(digest);
		ours += s_cpu() - t0;
		evp += s_evpSeconds(data);
	}
	s_report(state, data.size(), ours, evp);
	benchrow::row(__func__, "sha256Hash of 64 MiB (CPU time)", 1.0 / benchrow::counter(state, "ours_MBps"), "s/MB", "openssl speed sha256", 1.0 / benchrow::counter(state, "ref_MBps"), 1.2);
}
BENCHMARK(BM_Sha256Hash)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sha256Update(benchmark::State &state)
{
	std::vector<u8> data = s_data(64u << 20);
	u8 digest[32];
	double ours = 0, evp = 0;
	for (auto _ : state) {
		double t0 = s_cpu();
		sha256_ctx ctx;
		sha256Init(&ctx);
		for (size_t at = 0; at < data.size(); at += 16384) {
			sha256Update(&ctx, data.data() + at, 16384);
		}
		sha256Final(&ctx, digest);
		benchmark::DoNotOptimize(digest);
		ours += s_cpu() - t0;
		evp += s_evpSeconds(data);
	}
	s_report(state, data.size(), ours, evp);
	benchrow::row(__func__, "sha256Update in 16 KiB pieces (CPU time)", 1.0 / benchrow::counter(state, "ours_MBps"), "s/MB", "openssl speed sha256", 1.0 / benchrow::counter(state, "ref_MBps"), 1.2);
}
BENCHMARK(BM_Sha256Update)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sha256HashFile(benchmark::State &state)
{
	std::string path = benchtemp::dir("sha256_bench") + "/data.bin";
	std::vector<u8> chunk = s_data(16u << 20);
	std::vector<u8> whole;
	whole.reserve(256u << 20);
	FILE *f = fopen(path.c_str(), "wb");
	for (int i = 0; i < 16 && f; i++) {
		fwrite(chunk.data(), 1, chunk.size(), f);
		whole.insert(whole.end(), chunk.begin(), chunk.end());
	}
	if (f) {
		fclose(f);
	}
	u8 digest[32];
	if (sha256HashFile(path.c_str(), digest) != 0) { // into the page cache
		state.SkipWithError("could not hash the file");
		return;
	}
	double ours = 0, evp = 0;
	for (auto _ : state) {
		double t0 = s_cpu();
		if (sha256HashFile(path.c_str(), digest) != 0) {
			state.SkipWithError("could not hash the file");
			return;
		}
		ours += s_cpu() - t0;
		evp += s_evpSeconds(whole);
	}
	s_report(state, whole.size(), ours, evp);
	benchrow::row(__func__, "sha256HashFile (CPU time)", 1.0 / benchrow::counter(state, "ours_MBps"), "s/MB", "openssl speed sha256", 1.0 / benchrow::counter(state, "ref_MBps"), 1.2);
}
BENCHMARK(BM_Sha256HashFile)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
