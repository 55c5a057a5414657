// Importing a map source folder of 2,000 files (64 MiB) into the mods
// folder, against std::filesystem::copy of the same tree, measured in the
// same iterations:
//
//   BM_ImportFolder   mapImport (ours: scan, copy through the temporary
//                     folder, descriptors, rename, validation scan) and
//                     std::filesystem::copy with copy_options::recursive
//                     (reference). Goal: ratio <= 2.
//
// The earlier output of each side is removed outside the timed part. The
// folder is written below a fresh temporary folder each run, removed at exit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench_row.h"
#include "bench_temp.h"
#include "mapimport.h"
#include "zip_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int k_Files = 2000;
constexpr size_t k_FileBytes = 32 * 1024; // 2,000 x 32 KiB = 62.5 MiB

const std::string &s_folder()
{
	static std::string root;
	if (!root.empty()) {
		return root;
	}
	root = benchtemp::dir("mapimport_bench") + "/src/bench_map";
	zipfix::shell("mkdir -p '" + root + "'");
	zipfix::writeFile(root + "/geometry.obj", "v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n");
	for (int i = 0; i < k_Files; i++) {
		const std::string dir = root + "/group" + std::to_string(i % 40);
		if (i < 40) {
			zipfix::shell("mkdir -p '" + dir + "'");
		}
		zipfix::writeFile(dir + "/file_" + std::to_string(i) + ".dat", zipfix::noise(k_FileBytes, (uint32_t)i + 1));
	}
	return root;
}

double s_since(Clock::time_point t0)
{
	return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_ImportFolder(benchmark::State &state)
{
	const std::string &src = s_folder();
	const std::string base = benchtemp::dir("mapimport_bench");
	const std::string refOut = base + "/ref_copy";
	// No mod manager runs here: the import's mods folder is "./mods" of the benchmark's working folder.
	std::filesystem::create_directories("mods");
	static import_context_t ctx;
	double ours = 0, ref = 0;
	for (auto _ : state) {
		std::filesystem::remove_all("mods/imported_bench_map");
		Clock::time_point t0 = Clock::now();
		if (mapImport(src.c_str(), nullptr, &ctx) != MAPIMPORT_OK) {
			state.SkipWithError(ctx.error);
			return;
		}
		ours += s_since(t0);

		std::filesystem::remove_all(refOut);
		t0 = Clock::now();
		std::filesystem::copy(src, refOut, std::filesystem::copy_options::recursive);
		ref += s_since(t0);
	}
	state.counters["files"] = (double)k_Files;
	state.counters["ours_ms"] = ours * 1e3 / (double)state.iterations();
	state.counters["ref_ms"] = ref * 1e3 / (double)state.iterations();
	state.counters["ratio"] = ours / ref;
	benchrow::fromCounters(state, "import 2,000-file map folder", "import a 2,000-file 64 MiB map source folder",
		"ours_ms", "ms", "std::filesystem::copy, same tree", "ref_ms", 2.0);
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)(k_Files * k_FileBytes));
}
BENCHMARK(BM_ImportFolder)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
