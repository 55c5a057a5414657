// Scanning 2,000 mod components: 1,000 component folders in a mods
// directory's "_components" tree and 1,000 typed archives of an
// external-layout mod folder, registered into a fresh catalog each round,
// against a bare walk over the same tree measured in the same iterations:
// list every folder, read and parse every descriptor (from the folder, or
// extracted from the archive). Goal: ratio <= 2.
//
// The tree lives below a fresh temporary folder, removed at exit. The log
// goes to /dev/null while measuring.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_row.h"
#include "asset_archive_policy.h"
#include "assetcatalog.h"
#include "bench_quiet.h"
#include "bench_temp.h"
#include "modarchive.h"
#include "mods/modcomp_internal.h"
#include "mods/modfiles_internal.h"
#include "modini.h"
#include "modmgr.h"
#include "platform.h"
#include "zip_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int k_Folders = 1000;
constexpr int k_Archives = 1000;

struct Tree {
	std::string root, mods, ext;
};

std::string s_ini(int i)
{
	return "[prop]\ncatalog_id = mod:p" + std::to_string(i) + "\nname = Prop " + std::to_string(i)
		+ "\nprop_key = door\nmodel_file = model.gltf\nbehavior_graph = graph.json\nhealth = 50\ndeps = a, b\n";
}

const Tree &s_tree()
{
	static Tree t;
	if (!t.root.empty()) {
		return t;
	}
	t.root = benchtemp::dir("modscan_bench");
	t.mods = t.root + "/mods";
	t.ext = t.root + "/ext";
	zipfix::shell("mkdir -p '" + t.mods + "/mod_b/_components/props' '" + t.ext + "/props'");
	for (int i = 0; i < k_Folders; i++) {
		const std::string dir = t.mods + "/mod_b/_components/props/p" + std::to_string(i);
		platMkdir(dir.c_str());
		zipfix::writeFile(dir + "/prop.ini", s_ini(i));
	}
	for (int i = 0; i < k_Archives; i++) {
		zipfix::Archive a;
		a.entries.push_back({"prop.ini", s_ini(k_Folders + i), 8});
		a.entries.push_back({"model.gltf", zipfix::noise(2048, (uint32_t)i)});
		zipfix::writeFile(t.ext + "/props/a" + std::to_string(i) + ".qvprop", zipfix::build(a));
	}
	return t;
}

u64 s_parse(const char *label, const char *data, size_t size)
{
	ini_section s;
	return iniParseBuffer(label, data, size, &s) ? (u64)s.count : 0;
}

/* Lists every folder, reads and parses every descriptor the scans read. */
u64 s_bareWalk(const Tree &t)
{
	u64 sum = 0;
	std::vector<ModDirEntry> list, inner;
	const std::string props = t.mods + "/mod_b/_components/props";
	modDirListSorted(props.c_str(), &list);
	for (const ModDirEntry &e : list) {
		const std::string dir = props + "/" + e.name;
		modDirListSorted(dir.c_str(), &inner);
		for (const ModDirEntry &f : inner) {
			char *data = nullptr;
			u64 size = 0;
			if (modFileReadAll((dir + "/" + f.name).c_str(), 1 << 20, &data, &size) == MODREAD_OK) {
				sum += s_parse(f.name.c_str(), data, size);
			}
			free(data);
		}
	}
	modDirListSorted((t.ext + "/props").c_str(), &list);
	for (const ModDirEntry &e : list) {
		const std::string p = t.ext + "/props/" + e.name;
		if (mod_archive_t *a = modArchiveOpen(p.c_str())) {
			u32 size = 0;
			const s32 idx = modArchiveFindEntry(a, "prop.ini");
			char *data = idx >= 0 ? (char *)modArchiveExtractAlloc(a, idx, &size) : nullptr;
			if (data) {
				sum += s_parse("prop.ini", data, size);
			}
			free(data);
			modArchiveClose(a);
		}
	}
	return sum;
}

using Quiet = benchquiet::QuietStdout;

double s_since(Clock::time_point t0)
{
	return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_ScanComponents(benchmark::State &state)
{
	const Tree &t = s_tree();
	double ours = 0, ref = 0;
	u64 sink = 0;
	s32 registered = 0;
	{
		Quiet q;
		for (auto _ : state) {
			assetCatalogClear();
			assetCatalogInit();
			catalogDepClear();
			Clock::time_point t0 = Clock::now();
			registered = assetCatalogScanComponents(t.mods.c_str());
			registered += assetCatalogScanExternalLayoutFolder(t.ext.c_str(), "ext");
			ours += s_since(t0);
			t0 = Clock::now();
			sink += s_bareWalk(t);
			ref += s_since(t0);
		}
	}
	benchmark::DoNotOptimize(sink);
	state.counters["components"] = (double)registered;
	state.counters["ours_ms"] = ours * 1e3 / (double)state.iterations();
	state.counters["ref_ms"] = ref * 1e3 / (double)state.iterations();
	state.counters["ratio"] = ours / ref;
	state.counters["limit"] = 2.0;
	benchrow::fromCounters(state, "scan components", "scan mod components", "ours_ms", "ms", "bare walk over the tree", "ref_ms", 2.0);
}
BENCHMARK(BM_ScanComponents)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
