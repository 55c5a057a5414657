/*
 * The file table loading stage-sized files: fileLoadRomToNew of 24
 * studio-compressed files (48 to 300 KB inflated, a mix of repeated records
 * and noise, like stage setup and background data) into the stage pool,
 * against zlib inflating the same stored bytes into a buffer in the same
 * run. The goal is a ratio of at most 1.5.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "bench_pairs.h"
#include "bench_temp.h"
#include "boot.h"
#include "fs.h"
#include "game/file.h"
#include "lib/memp.h"
#include "rom_fixture.h"
#include "romdata.h"
#include "system.h"

namespace {

struct Files {
	std::vector<int> nums;
	std::vector<qvtest::Bytes> stored;
	size_t inflated = 0;
};

qvtest::Bytes stageLike(size_t n, uint32_t seed)
{
	qvtest::Bytes out(n);
	const qvtest::Bytes noise = qvtest::noiseBytes(n / 4, seed);
	for (size_t i = 0; i < n; i++) {
		// Records of 24 bytes: a few varying fields among constants, with a noisy quarter.
		out[i] = (i % 4 == 3) ? noise[(i / 4) % noise.size()] : (uint8_t)((i % 24) * 7 + (i / 4096));
	}
	return out;
}

Files &files()
{
	static Files f;
	if (!f.nums.empty()) {
		return f;
	}
	qvtest::RomImageBuilder b = qvtest::romStandardImage();
	for (int i = 0; i < 24; i++) {
		const size_t n = 48 * 1024 + (size_t)i * 11 * 1024;
		const qvtest::Bytes plain = stageLike(n, (uint32_t)(100 + i));
		f.nums.push_back(b.addCompressedFile("Zstage" + std::to_string(i), plain));
		f.stored.push_back(qvtest::compress1173(plain));
		f.inflated += n;
	}
	// The run's folder is the base and the save folder: nothing lands in the user's home.
	const std::string base = benchtemp::dir("stagefile_bench");
	qvtest::writeBytes(base + "/qv.ntsc-final.z64", b.build());
	static std::vector<std::string> store = { "stagefile_bench", "--basedir", base, "--savedir", base };
	static std::vector<char *> argv;
	for (std::string &s : store) {
		argv.push_back(s.data());
	}
	argv.push_back(nullptr);
	sysInitArgs((s32)store.size(), argv.data());
	fsInit();
	romdataInit();
	g_MempHeapSize = 64u * 1024 * 1024;
	g_MempHeap = (u8 *)calloc(1, g_MempHeapSize);
	mempInit();
	mempSetHeap(g_MempHeap, g_MempHeapSize);
	// The first load of each file brings ROM import's copy in; the measured loads find it there.
	mempResetPool(MEMPOOL_STAGE);
	for (int n : f.nums) {
		fileLoadRomToNew(n, FILELOADMETHOD_DEFAULT, 0);
	}
	return f;
}

void BM_FileLoadRomToNew(benchmark::State &state)
{
	Files &f = files();
	for (auto _ : state) {
		mempResetPool(MEMPOOL_STAGE);
		for (int n : f.nums) {
			benchmark::DoNotOptimize(fileLoadRomToNew(n, FILELOADMETHOD_DEFAULT, 0));
		}
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.inflated);
}
BENCHMARK(BM_FileLoadRomToNew)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ZlibInflateSameBytes(benchmark::State &state)
{
	Files &f = files();
	std::vector<uint8_t> out(400 * 1024);
	for (auto _ : state) {
		for (const qvtest::Bytes &s : f.stored) {
			z_stream z = {};
			inflateInit2(&z, -15);
			z.next_in = (Bytef *)s.data() + 5;
			z.avail_in = (uInt)(s.size() - 5);
			z.next_out = out.data();
			z.avail_out = (uInt)out.size();
			inflate(&z, Z_FINISH);
			inflateEnd(&z);
			benchmark::DoNotOptimize(out.data());
		}
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.inflated);
}
BENCHMARK(BM_ZlibInflateSameBytes)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchpairs::runWithPairs("File table loads against zlib",
			{ { "fileLoadRomToNew", "BM_FileLoadRomToNew/min_time:1.000", "BM_ZlibInflateSameBytes/min_time:1.000", 1.5 } });
	return 0;
}
