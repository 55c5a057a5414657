// A mod scan of 32 mods (16 folder mods and 16 ".qvmod" archives, each with a
// "mod.json" holding "content" lists of bodies, heads and arenas), all
// enabled by the saved selection, against a bare walk over the same mods
// measured in the same iterations:
//
//   BM_ModmgrInit   modmgrInit (scan, sort, selection, loading every mod with
//                   its content registered and its archive mounted).
//   BM_ModmgrApply  modmgrApplyChanges after start-up and one mod switched off,
//                   another one each round (selection, settings and component
//                   state saved, every mod unloaded and loaded again, the
//                   catalog re-indexed).
//   BM_ModmgrReload modmgrReload: what an apply does besides saving the
//                   selection, the settings and the component state (file
//                   writes, one of them synced, whose cost is the disk's).
//   Reference       list the mods folder, stat and read every folder's
//                   "mod.json" and sum its files, open every archive and read
//                   its "mod.json". Goal for both: ratio <= 3.
//
// The tree lives below a fresh temporary folder, removed at exit. The log
// goes to /dev/null while measuring (it is written all the same).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_row.h"
#include "assetcatalog.h"
#include "bench_quiet.h"
#include "bench_temp.h"
#include "fs.h"
#include "modarchive.h"
#include "modmgr.h"
#include "modmigrate.h"
#include "platform.h"
#include "system.h"
#include "zip_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int k_Folders = 16;
constexpr int k_Archives = 16;

std::string s_manifest(const std::string &id, int n)
{
	std::string m = "{\"id\":\"" + id + "\",\"name\":\"" + id + "\",\"version\":\"1.0\",\"author\":\"B\",\"content\":{";
	const char *kinds[] = { "bodies", "heads", "arenas" };
	for (int k = 0; k < 3; k++) {
		m += std::string(k ? "," : "") + "\"" + kinds[k] + "\":[";
		for (int i = 0; i < 4; i++) {
			m += std::string(i ? "," : "") + "{\"id\":\"" + kinds[k] + std::to_string(i) + "\",\"bodynum\":" +
				std::to_string(n * 4 + i) + ",\"headnum\":" + std::to_string(i) + ",\"stagenum\":" +
				std::to_string(100 + n * 4 + i) + "}";
		}
		m += "]";
	}
	return m + "}}";
}

struct Tree {
	std::string root, mods;
	std::vector<std::string> args;
	std::vector<char *> argv;
	std::string enabled; // every mod
};

Tree &s_tree()
{
	static Tree t;
	if (!t.root.empty()) {
		return t;
	}
	t.root = benchtemp::dir("modmgr_bench");
	t.mods = t.root + "/mods";
	zipfix::shell("mkdir -p '" + t.mods + "' '" + t.root + "/save'");
	zipfix::writeFile(t.mods + "/" + modMigrateSentinelName(), "done\n");
	std::string enabled = "[";
	for (int i = 0; i < k_Folders + k_Archives; i++) {
		char id[16];
		snprintf(id, sizeof(id), "mod%02d", i);
		enabled += std::string(i ? "," : "") + "\"" + id + "\"";
		if (i < k_Folders) {
			std::string dir = t.mods + "/" + id;
			zipfix::shell("mkdir -p '" + dir + "/textures'");
			zipfix::writeFile(dir + "/mod.json", s_manifest(id, i));
			for (int f = 0; f < 8; f++) {
				zipfix::writeFile(dir + "/textures/t" + std::to_string(f) + ".png", zipfix::noise(4096, (uint32_t)(i * 8 + f)));
			}
		} else {
			zipfix::Archive a;
			a.entries.push_back({ "mod.json", s_manifest(id, i), 8 });
			for (int f = 0; f < 8; f++) {
				a.entries.push_back({ "textures/t" + std::to_string(f) + ".png", zipfix::noise(4096, (uint32_t)(i * 8 + f)) });
			}
			zipfix::writeFile(t.mods + "/" + id + ".qvmod", zipfix::build(a));
		}
	}
	t.enabled = enabled + "]\n";
	zipfix::writeFile(t.root + "/save/mods-enabled.json", t.enabled);
	if (chdir(t.root.c_str()) != 0) {
		abort();
	}
	t.args = { "qv_modmgr_bench", "--savedir", t.root + "/save", "--basedir", t.root };
	for (std::string &s : t.args) {
		t.argv.push_back(s.data());
	}
	t.argv.push_back(nullptr);
	sysInitArgs((s32)t.args.size(), t.argv.data());
	fsInit();
	assetCatalogInit();
	return t;
}

/* What any scan must do at least: list, stat and read the manifests, size the folders, open the archives. */
u64 s_bareWalk(const Tree &t)
{
	struct acc {
		const Tree *t;
		u64 bytes;
	} a = { &t, 0 };
	platDirList(t.mods.c_str(), [](const char *name, s32 type, void *user) -> s32 {
		acc *ac = (acc *)user;
		std::string p = ac->t->mods + "/" + name;
		if (type == PLAT_PATH_DIR) {
			std::string json = p + "/mod.json";
			if (platPathType(json.c_str()) == PLAT_PATH_FILE && platFileSize(json.c_str()) > 0) {
				u32 size = 0;
				void *data = fsFileLoad(json.c_str(), &size);
				ac->bytes += size;
				free(data);
				struct files {
					std::string dir;
					u64 *bytes;
				} f = { p + "/textures", &ac->bytes };
				platDirList(f.dir.c_str(), [](const char *n, s32, void *u) -> s32 {
					files *fs = (files *)u;
					*fs->bytes += (u64)platFileSize((fs->dir + "/" + n).c_str());
					return 0;
				}, &f);
			}
		} else if (type == PLAT_PATH_FILE && strstr(name, ".qvmod")) {
			mod_archive_t *arc = modArchiveOpen(p.c_str());
			if (arc) {
				u32 size = 0;
				void *m = modArchiveReadManifest(arc, &size);
				ac->bytes += size;
				free(m);
				modArchiveClose(arc);
			}
		}
		return 0;
	}, &a);
	return a.bytes;
}

double s_since(Clock::time_point t0)
{
	return std::chrono::duration<double>(Clock::now() - t0).count();
}

using Quiet = benchquiet::QuietStdout;

/*
 * Each round: prepare (not measured), the measured call, then the reference
 * walk. Rounds start from a fresh catalog and the full saved selection.
 */
template <class Prepare, class Work>
void s_run(benchmark::State &state, Prepare prepare, Work work)
{
	Tree &t = s_tree();
	double ours = 0, ref = 0;
	u64 sink = 0;
	{
		Quiet q;
		for (auto _ : state) {
			zipfix::writeFile(t.root + "/save/mods-enabled.json", t.enabled);
			modmgrShutdown();
			assetCatalogInit();
			prepare();
			Clock::time_point t0 = Clock::now();
			work();
			ours += s_since(t0);
			t0 = Clock::now();
			sink += s_bareWalk(t);
			ref += s_since(t0);
		}
	}
	benchmark::DoNotOptimize(sink);
	s32 loaded = 0;
	for (s32 i = 0; i < modmgrGetCount(); i++) {
		loaded += modmgrGetMod(i)->loaded;
	}
	state.counters["mods"] = (double)modmgrGetCount();
	state.counters["loaded"] = (double)loaded;
	state.counters["ours_ms"] = ours * 1e3 / (double)state.iterations();
	state.counters["ref_ms"] = ref * 1e3 / (double)state.iterations();
	state.counters["ratio"] = ours / ref;
	state.counters["limit"] = 3.0;
}

void BM_ModmgrInit(benchmark::State &state)
{
	s_run(state, [] {}, [] { modmgrInit(); });
	benchrow::fromCounters(state, __func__, "modmgrInit", "ours_ms", "ms", "bare walk over the same mods", "ref_ms", 3.0);
}
BENCHMARK(BM_ModmgrInit)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_ModmgrApply(benchmark::State &state)
{
	static int round = 0;
	s_run(state, [] {
		modmgrInit();
		// A different mod each round, so the saved selection and settings
		// really change every time (no write is skipped as unchanged).
		modmgrSetEnabled(round++ % 2, 0);
	}, [] { modmgrApplyChanges(); });
	benchrow::fromCounters(state, __func__, "modmgrApplyChanges", "ours_ms", "ms", "bare walk over the same mods", "ref_ms", 3.0);
}
BENCHMARK(BM_ModmgrApply)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_ModmgrReload(benchmark::State &state)
{
	s_run(state, [] { modmgrInit(); }, [] { modmgrReload(); });
	benchrow::fromCounters(state, __func__, "modmgrReload", "ours_ms", "ms", "bare walk over the same mods", "ref_ms", 3.0);
}
BENCHMARK(BM_ModmgrReload)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
