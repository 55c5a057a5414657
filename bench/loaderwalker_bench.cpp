// The start-up walk over a full-size data folder (every typed kind at about
// the base game's counts, each archive a manifest and a payload member, as
// the extractors write them) on 16 boot workers, against opening every
// archive and extracting its manifest on the same pool alone (limit 2x).
// Also the path pool's use after the walk against its byte and path limits
// (limit 75 % of each).
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_row.h"
#include "assetcatalog.h"
#include "catalog/assetcatalog_internal.h"
#include "assetprovider.h"
#include "bench_temp.h"
#include "bootpool.h"
#include "config.h"
#include "loaderpool.h"
#include "loaderwalker.h"
#include "modarchive.h"

namespace {

using Clock = std::chrono::steady_clock;

// One row steers the generator in buildDataFolder: count archives go into dir under s_Tier, each
// named from kind and a running number with ext added. The extra text is pasted into the manifest
// as it stands, so it must be valid JSON members with no comma at either end.
struct KindDesc {
	const char *kind;
	const char *dir;
	const char *ext;
	s32 count;
	const char *extra; // manifest keys beyond the envelope
	const char *payload;
};

// Per-kind counts of the base game's archives.
const KindDesc k_Kinds[] = {
	{"mesh", "meshes", ".qvmesh", 441, R"("geometry":"model.obj")", "model.obj"},
	{"animation", "animations", ".qvanim", 1207, R"("category":"chr_animation","frame_count":30)", "animation.gltf"},
	{"weapon", "weapons", ".qvweapon", 41, R"("model_file":"gun.obj","functions":[{"_struct":"weaponfunc_shootsingle","damage":1}])", "gun.obj"},
	{"head", "heads", ".qvhead", 76, R"("mesh_archive":"mesh.qvmesh","height":180)", "mesh.qvmesh"},
	{"body", "bodies", ".qvbody", 63, R"("mesh_archive":"mesh.qvmesh","height":180)", "mesh.qvmesh"},
	{"scenario", "scenarios", ".qvscenario", 87, R"("kind":"solo","stagenum":1)", "scene.glb"},
	{"arena", "arenas", ".qvarena", 47, R"("stagenum":1)", "arena.ini"},
	{"sfx", "audio/sfx", ".qvsfx", 1545, R"("sample_rate_hz":22050,"decoded_sample_count":11025)", "sample.wav"},
	{"song", "audio/music", ".qvsong", 43, "\"x\":0", "sequence.mid"},
	{"font", "fonts", ".qvfont", 12, R"("face":"f")", "font.otf"},
	{"lang", "lang", ".qvlang", 68, R"("string_count":10)", "strings.json"},
};

// Relative, so it only points at the generated folder once buildDataFolder has changed the working
// directory.
std::string s_Tier = "data/ntsc-final";
// Filled once by buildDataFolder, then only read, which lets the pool's workers index it without a
// lock. Its size is also the count the walk has to reach.
std::vector<std::string> s_Archives;

// Creates each parent in turn: "data/ntsc-final/audio/sfx" makes data, data/ntsc-final,
// data/ntsc-final/audio and then the full path. The result of mkdir is ignored because kinds share
// parents that already exist by the second call.
void mkdirs(const std::string &path)
{
	for (size_t i = 1; i <= path.size(); i++) {
		if (i == path.size() || path[i] == '/') {
			mkdir(path.substr(0, i).c_str(), 0755);
		}
	}
}

void buildDataFolder(void)
{
	// The benchmark library may call the benchmark function more than once, so the archives are
	// written on the first call only.
	if (!s_Archives.empty()) {
		return;
	}
	if (chdir(benchtemp::dir("walker_bench").c_str()) != 0) {
		abort();
	}
	const std::string payload(4096, 'p');
	for (const KindDesc &k : k_Kinds) {
		const std::string dir = s_Tier + "/" + k.dir;
		mkdirs(dir);
		for (s32 i = 0; i < k.count; i++) {
			char name[64];
			snprintf(name, sizeof(name), "%s_%04d", k.kind, i);
			const std::string path = dir + "/" + name + k.ext;
			// The row's extra text follows the id, so mesh 7 begins
			// {"qv_kind":"mesh","id":"base:mesh_0007","geometry":"model.obj" and the closing brace
			// is added further down.
			std::string manifest = std::string(R"({"qv_kind":")") + k.kind + R"(","id":"base:)" + name + "\"," + k.extra;
			if (!strcmp(k.kind, "weapon")) {
				manifest += ",\"weapon_id\":" + std::to_string(i);
			} else if (!strcmp(k.kind, "head")) {
				manifest += ",\"headnum\":" + std::to_string(i);
			} else if (!strcmp(k.kind, "body")) {
				manifest += ",\"bodynum\":" + std::to_string(i);
			} else if (!strcmp(k.kind, "arena")) {
				manifest += ",\"arena_index\":" + std::to_string(i);
			}
			if (!strcmp(k.kind, "animation") || !strcmp(k.kind, "sfx") || !strcmp(k.kind, "song")) {
				// The extractors write every table-backed archive's index.
				manifest += ",\"source_index\":" + std::to_string(i);
			}
			manifest += "}";
			mod_archive_writer_t *w = modArchiveBegin(path.c_str());
			modArchiveAddFileMem(w, "_meta/manifest.json", manifest.data(), (u32)manifest.size());
			modArchiveAddFileMem(w, k.payload, payload.data(), (u32)payload.size());
			if (!w || modArchiveFinish(w) != 0) {
				abort();
			}
			// Listed only once the archive has been finished, so extractManifest never meets a
			// half-written one.
			s_Archives.push_back(path);
		}
	}
}

// Pool callback for the reference: index selects the archive, and each call opens its own handle,
// so workers share nothing but the read-only path list. It stops at the raw manifest bytes and
// parses nothing, which makes it the floor the walk is compared with.
void extractManifest(s32 index, void *)
{
	mod_archive_t *arc = modArchiveOpen(s_Archives[(size_t)index].c_str());
	if (!arc) {
		abort();
	}
	u32 n = 0;
	void *m = modArchiveExtractAlloc(arc, modArchiveFindEntry(arc, "_meta/manifest.json"), &n);
	// Keeps the compiler from treating the extracted bytes as unused.
	benchmark::DoNotOptimize(m);
	free(m);
	modArchiveClose(arc);
}

// The start-up walk of the data folder (its pool reset, every kind, the
// metadata families, the pool finalise); the archives registered by the
// typed kinds.
s32 walk(void)
{
	loader_walker_result_t r;
	loaderWalkerLoadAll(&r);
	// Every kind in k_Kinds needs its counter in this sum, or the comparison with s_Archives in
	// the benchmark fails. Voices and uis have no row there and should add nothing.
	return r.meshes_registered + r.animations_registered + r.weapons_registered + r.heads_registered
		+ r.bodies_registered + r.scenarios_registered + r.arenas_registered + r.sfx_registered + r.voices_registered
		+ r.songs_registered + r.fonts_registered + r.langs_registered + r.uis_registered;
}

void BM_WalkerFullSize(benchmark::State &state)
{
	buildDataFolder();
	configSetFromString("Boot.WorkerThreads", "16");
	bootPoolInit();
	// Read back from the pool, so the counter shows the workers really running and not merely the
	// number asked for.
	const s32 workers = bootPoolGetWorkerCount();
	double ours = 0, ref = 0;
	s32 registered = 0, paths = 0, bytes = 0;
	for (auto _ : state) {
		// Both resets come before the clock starts, so each iteration's walk begins anew without
		// their cost being counted.
		fileProviderResetForTests();
		assetCatalogInit();
		auto t0 = Clock::now();
		registered = walk();
		ours += std::chrono::duration<double>(Clock::now() - t0).count();
		// Taken straight after the walk and outside both timed spans; the values of the last
		// iteration are the ones reported.
		paths = fileProviderPathCountForTests();
		bytes = fileProviderPathBytesForTests();

		t0 = Clock::now();
		// Blocks until every archive is done, so the span covers the whole range and not just
		// handing out the work.
		bootPoolForRangeBlocking(0, (s32)s_Archives.size(), extractManifest, nullptr);
		ref += std::chrono::duration<double>(Clock::now() - t0).count();
	}
	bootPoolShutdown();
	// The table's counts add up to 3630 archives, each expected to register once. A walk that
	// skipped some would look faster than it is, so a mismatch is reported as an error.
	if (registered != (s32)s_Archives.size()) {
		state.SkipWithError("walk did not register every archive");
	}
	const double n = (double)state.iterations();
	state.counters["archives"] = (double)s_Archives.size();
	state.counters["workers"] = workers;
	state.counters["ours_ms"] = ours / n * 1e3;
	state.counters["ref_ms"] = ref / n * 1e3;
	// Both totals cover the same iterations, so the count cancels out and the sums can be divided
	// directly.
	state.counters["ratio"] = ours / ref;
	state.counters["limit"] = 2.0;
	benchrow::fromCounters(state, "loader walk", "loader walk over every archive, 16 workers", "ours_ms", "ms", "open and read manifests alone", "ref_ms", 2.0);
	state.counters["path_bytes_pct"] = 100.0 * bytes / FILEPROVIDER_POOL_BYTES;
	state.counters["path_count_pct"] = 100.0 * paths / FILEPROVIDER_MAX_PATHS;
	state.counters["path_limit_pct"] = 75.0;
}
BENCHMARK(BM_WalkerFullSize)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
