/*
 * First-start extraction plus verification of a full 32 MiB fixture ROM
 * (about 1,940 files and 26 segments) on the boot worker pool, next to the
 * physical limit of that work: one pass of SHA-256 over 32 MiB with
 * OpenSSL, and writing the same files (same names and sizes, no hashing,
 * no sidecars). Goal: extraction plus verification within twice the sum of
 * those two.
 *
 * Each iteration starts from an empty data folder (the deletion is not
 * timed). Runs in <working folder>/romextract_bench.
 */
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bootpool.h"
#include "fs.h"
#include "rom_fixture.h"
#include "romdata.h"
#include "romextract.h"
#include "system.h"

namespace {

std::string s_Base;
std::vector<std::pair<std::string, qvtest::Bytes>> s_Copies; // what extraction writes, by relative path

void s_setUp()
{
	if (!s_Base.empty()) {
		return;
	}
	char cwd[2048];
	s_Base = std::string(getcwd(cwd, sizeof(cwd)) ? cwd : ".") + "/romextract_bench";
	std::string cmd = "rm -rf '" + s_Base + "' && mkdir -p '" + s_Base + "'";
	if (system(cmd.c_str()) != 0) {
		abort();
	}
	qvtest::writeBytes(s_Base + "/qv.ntsc-final.z64", qvtest::romFullImage().build());
	static std::string a0 = "qv_romextract_bench", a1 = "--basedir", a2 = s_Base;
	static char *argv[] = { a0.data(), a1.data(), a2.data(), nullptr };
	sysInitArgs(3, argv);
	fsInit();
	bootPoolInit();
	romdataInit();
	for (s32 n = 1; n < ROM_NUM_FILESLOTS; n++) {
		u32 len = 0;
		const u8 *p = romdataFileGetRomData(n, &len);
		char rel[1024];
		if (p && romExtractRelPathForFilenum(n, rel, sizeof(rel)) > 0) {
			s_Copies.push_back({ rel, qvtest::Bytes(p, p + len) });
		}
	}
	for (s32 i = 0; i < romdataSegmentCount(); i++) {
		char rel[1024];
		const u8 *p = romdataSegmentGetData(i);
		if (p && romExtractSegmentRelPath(romdataSegmentGetName(i), rel, sizeof(rel)) > 0) {
			s_Copies.push_back({ rel, qvtest::Bytes(p, p + romdataSegmentGetSize(i)) });
		}
	}
}

void s_clearData(const char *sub)
{
	std::string cmd = "rm -rf '" + s_Base + "/" + sub + "'";
	if (system(cmd.c_str()) != 0) {
		abort();
	}
}

size_t s_totalBytes()
{
	size_t n = 0;
	for (const auto &c : s_Copies) {
		n += c.second.size();
	}
	return n;
}

void BM_ExtractAndVerify(benchmark::State &state)
{
	s_setUp();
	for (auto _ : state) {
		state.PauseTiming();
		s_clearData("data");
		state.ResumeTiming();
		romExtractAllFiles();
		romExtractVerifyAll();
		romExtractAllSegments();
		romExtractVerifyAllSegments();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s_totalBytes());
	state.counters["workers"] = bootPoolGetWorkerCount();
	state.counters["files"] = (double)s_Copies.size();
}
BENCHMARK(BM_ExtractAndVerify)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

/* A later start: every copy present, verification only hashes. */
void BM_VerifyOnly(benchmark::State &state)
{
	s_setUp();
	s_clearData("data");
	romExtractAllFiles();
	romExtractAllSegments();
	for (auto _ : state) {
		romExtractAllFiles();
		romExtractVerifyAll();
		romExtractAllSegments();
		romExtractVerifyAllSegments();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s_totalBytes());
}
BENCHMARK(BM_VerifyOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_LimitSha256OpenSSL32MiB(benchmark::State &state)
{
	std::vector<unsigned char> data = qvtest::noiseBytes(32u << 20, 9);
	unsigned char md[EVP_MAX_MD_SIZE];
	unsigned int len = 0;
	for (auto _ : state) {
		EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
		benchmark::DoNotOptimize(md);
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_LimitSha256OpenSSL32MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LimitWriteSameFiles(benchmark::State &state)
{
	s_setUp();
	for (auto _ : state) {
		state.PauseTiming();
		s_clearData("plain");
		std::string mk = "mkdir -p '" + s_Base + "/plain/data/ntsc-final/files' '" + s_Base + "/plain/data/ntsc-final/segs'";
		if (system(mk.c_str()) != 0) {
			abort();
		}
		state.ResumeTiming();
		for (const auto &c : s_Copies) {
			FILE *f = fopen((s_Base + "/plain/" + c.first).c_str(), "wb");
			if (!f || fwrite(c.second.data(), 1, c.second.size(), f) != c.second.size()) {
				abort();
			}
			fclose(f);
		}
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s_totalBytes());
}
BENCHMARK(BM_LimitWriteSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

// The pool's workers must be gone before static destruction.
int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	bootPoolShutdown();
	return 0;
}
