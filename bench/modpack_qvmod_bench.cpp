// Packing a mod folder of 2,000 files (64 MiB) into a ".qvmod", against the
// ZIP writer adding the same files without any checks, measured in the same
// iterations. Both write deflated entries, so the ratio shows what the
// packer's walk, layout checks, template look-ups and comment add on top of
// compression:
//
//   BM_PackFolder   modpackQvmodFromFolder (ours) and modArchiveBegin +
//                   modArchiveAddFileDisk of every file + modArchiveFinish
//                   (reference). Goal: ratio <= 1.5.
//
// The folder (half text-like, half noise, so deflate does real work) is
// written below a fresh temporary folder each run, removed at exit.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_row.h"
#include "bench_temp.h"
#include "modarchive.h"
#include "modpack_qvmod.h"
#include "zip_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int k_Files = 2000;
constexpr size_t k_FileBytes = 32 * 1024; // 2,000 x 32 KiB = 62.5 MiB plus the descriptors

struct Folder {
	std::string root;
	std::vector<std::string> rel;
};

const Folder &s_folder()
{
	static Folder f;
	if (!f.root.empty()) {
		return f;
	}
	f.root = benchtemp::dir("modpack_qvmod_bench") + "/mod";
	zipfix::shell("mkdir -p '" + f.root + "'");
	zipfix::writeFile(f.root + "/mod.json", "{\"id\":\"bench\",\"name\":\"Bench\",\"author\":\"B\",\"version\":\"1\"}");
	f.rel.push_back("mod.json");
	std::string text;
	while (text.size() < k_FileBytes / 2) {
		text += "vertex 0.125 0.250 0.500 normal 0 1 0 uv 0.5 0.5 ";
	}
	for (int i = 0; i < k_Files; i++) {
		// Forty weapon members with their descriptors and sources, the rest plain content folders.
		std::string dir = i < 40 ? "weapons/w" + std::to_string(i) : "assets/group" + std::to_string(i % 40);
		std::string name = dir + "/file_" + std::to_string(i) + (i < 40 ? ".gltf" : ".dat");
		zipfix::shell("mkdir -p '" + f.root + "/" + dir + "'");
		std::string data = text.substr(0, k_FileBytes / 2) + zipfix::noise(k_FileBytes / 2, (uint32_t)i + 1);
		zipfix::writeFile(f.root + "/" + name, data);
		f.rel.push_back(name);
		if (i < 40) {
			std::string ini = dir + "/weapon.ini";
			zipfix::writeFile(f.root + "/" + ini, "[weapon]\nname = W\nmodel_file = file_" + std::to_string(i) + ".gltf\n");
			f.rel.push_back(ini);
		}
	}
	return f;
}

double s_since(Clock::time_point t0)
{
	return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_PackFolder(benchmark::State &state)
{
	const Folder &f = s_folder();
	std::string outOurs = benchtemp::dir("modpack_qvmod_bench") + "/ours.qvmod";
	std::string outRef = benchtemp::dir("modpack_qvmod_bench") + "/ref.zip";
	double ours = 0, ref = 0;
	for (auto _ : state) {
		Clock::time_point t0 = Clock::now();
		if (modpackQvmodFromFolder(f.root.c_str(), outOurs.c_str()) != 0) {
			state.SkipWithError(modpackQvmodLastError());
			return;
		}
		ours += s_since(t0);

		t0 = Clock::now();
		mod_archive_writer_t *w = modArchiveBegin(outRef.c_str());
		for (const std::string &rel : f.rel) {
			modArchiveAddFileDisk(w, rel.c_str(), (f.root + "/" + rel).c_str());
		}
		if (modArchiveFinish(w) != 0) {
			state.SkipWithError("reference archive failed");
			return;
		}
		ref += s_since(t0);
	}
	state.counters["files"] = (double)f.rel.size();
	state.counters["ours_ms"] = ours * 1e3 / (double)state.iterations();
	state.counters["ref_ms"] = ref * 1e3 / (double)state.iterations();
	state.counters["ratio"] = ours / ref;
	benchrow::fromCounters(state, "pack 2,000-file folder", "pack a 2,000-file 64 MiB mod folder", "ours_ms", "ms", "unchecked ZIP writer, same files", "ref_ms", 1.5);
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)(k_Files * k_FileBytes));
}
BENCHMARK(BM_PackFolder)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
