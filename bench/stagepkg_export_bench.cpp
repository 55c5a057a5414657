/*
 * The stage package export of the built program (arena and scenario
 * archives, the stage files converted on the way) on a full-size fixture:
 * the standard image with models and a complete small stage at every row
 * of the stage table (tests/fixtures/rom_stage_image.h), run with
 * --extract-assets-only. The export's time is read from the program's log:
 * from the character exporter's summary, the phase before it, to the
 * scenario summary (first start) or the arena fast-cache line (later
 * start); the log's clock has a resolution of 10 ms.
 *
 * First start (an empty data folder). Reference, in the same run: the
 * single-pass limit of the archives it wrote, each member deflated, hashed
 * (SHA-256) and written once on one thread, as the export runs one stage
 * after another. Goal: ratio <= 3.
 *
 * Later start (nothing to write). Reference, in the same run: what its
 * checks must touch at the least: every archive of both folders stat-ed
 * once, each opened once, the members its clean check reads extracted and
 * hashed (SHA-256), and the two stamps read. Goal: ratio <= 2.
 */
#include <benchmark/benchmark.h>
#include <openssl/sha.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_row.h"
#include "archive_export_limit.h"
#include "bench_log.h"
#include "bench_temp.h"
#include "modarchive.h"
#include "rom_stage_image.h"

namespace {

std::string g_Dir, g_Data;
bool g_Ready = false;

bool prepare(std::string *error)
{
	if (g_Ready) {
		return true;
	}
	g_Dir = benchtemp::dir("stagepkg_export_bench");
	g_Data = g_Dir + "/data/ntsc-final";
	const qvtest::Bytes image = qvtest::romAllStagesImage(error);
	if (!error->empty()) {
		return false;
	}
	std::filesystem::create_directories(g_Dir + "/save");
	qvtest::writeBytes(g_Dir + "/qv.ntsc-final.z64", image);
	g_Ready = true;
	return true;
}

/* One start of the program; its log. */
std::string runProgram(void)
{
	const std::string cmd = "cd '" + g_Dir + "' && QV_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
		"ASAN_OPTIONS=detect_leaks=0 '" QV_PROGRAM "' --basedir '" + g_Dir + "' --savedir ./save "
		"--extract-assets-only > out.txt 2>&1";
	(void)!system(cmd.c_str());
	return benchlog::readText(g_Dir + "/out.txt");
}

std::vector<std::string> archivesIn(const std::string &dir, const char *ext)
{
	std::vector<std::string> out;
	std::error_code ec;
	for (const auto &e : std::filesystem::directory_iterator(dir, ec)) {
		if (e.path().extension() == ext) {
			out.push_back(e.path().string());
		}
	}
	std::sort(out.begin(), out.end());
	return out;
}

// What a scenario archive's clean check reads.
const char *const k_ScenarioRead[] = { "scenario.ini", "_meta/manifest.json", "scene.glb", "setup.fields.json",
	"level.graph.json", "_meta/generated-navmesh.json", "navigation/waypoints.json", "navigation/waygroups.json",
	"navigation/covers.json", "navigation/paths.json", "objects.json", "objectives.json", "pads.json", "volumes.json",
	"collision.obj", "navigation.ini", "portals.json", "spawns.json" };

/* Stats the archive, opens it, extracts and hashes the named members; bytes read. */
size_t probe(const std::string &path, const char *const *read, size_t nread)
{
	struct stat st;
	if (stat(path.c_str(), &st) != 0) {
		return 0;
	}
	mod_archive_t *a = modArchiveOpen(path.c_str());
	if (!a) {
		return 0;
	}
	size_t bytes = 0;
	for (size_t i = 0; i < nread; i++) {
		const s32 index = modArchiveFindEntry(a, read[i]);
		u32 size = 0;
		u8 *data = index >= 0 ? (u8 *)modArchiveExtractAlloc(a, index, &size) : nullptr;
		if (data) {
			u8 digest[SHA256_DIGEST_LENGTH];
			SHA256(data, size, digest);
			bytes += size;
		}
		free(data);
	}
	modArchiveClose(a);
	return bytes;
}

double laterStartReference(void)
{
	const auto t0 = std::chrono::steady_clock::now();
	const char *const arenaRead[] = { "arena.ini" };
	for (const std::string &p : archivesIn(g_Data + "/arenas", ".qvarena")) {
		probe(p, arenaRead, 1);
	}
	for (const std::string &p : archivesIn(g_Data + "/scenarios", ".qvscenario")) {
		probe(p, k_ScenarioRead, sizeof(k_ScenarioRead) / sizeof(k_ScenarioRead[0]));
	}
	(void)benchlog::readText(g_Data + "/arenas/.qvextract-cache");
	(void)benchlog::readText(g_Data + "/scenarios/.qvextract-cache");
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

const char *const k_Before = "romextract qvcharacter: written=";

void report(benchmark::State &state, double ours, double ref, int n, double limit, const char *what)
{
	state.counters["export_ms"] = ours / n * 1e3;
	state.counters["reference_ms"] = ref / n * 1e3;
	state.counters["ratio"] = ours / ref;
	state.counters["limit"] = limit;
	benchrow::row(what, what, ours / n * 1e3, "ms", "single-pass limit", ref / n * 1e3, limit);
	printf("%s: export %.0f ms, reference %.1f ms, ratio %.2f (limit %.0f)\n", what, ours / n * 1e3, ref / n * 1e3,
		ours / ref, limit);
}

void BM_FirstStartStageExport(benchmark::State &state)
{
	std::string error;
	if (!prepare(&error)) {
		state.SkipWithError(error.c_str());
		return;
	}
	double ours = 0, ref = 0;
	int n = 0;
	std::vector<archivelimit::Member> members;
	for (auto _ : state) {
		std::filesystem::remove_all(g_Dir + "/data");
		const std::string log = runProgram();
		const double t0 = benchlog::secondsAt(log, k_Before), t1 = benchlog::secondsAt(log, "romextract qvscenario: written=");
		if (t0 < 0 || t1 < t0 || log.find("romextract qvarena: arenas written=47 skipped=0 failed=0") == std::string::npos) {
			fprintf(stderr, "%s\n", log.c_str());
			state.SkipWithError("the program did not write every arena");
			return;
		}
		if (members.empty()) {
			members = archivelimit::members({ g_Data + "/arenas", g_Data + "/scenarios" });
		}
		state.SetIterationTime(t1 - t0);
		ours += t1 - t0;
		ref += archivelimit::referenceOnce(members, g_Dir + "/limit", false);
		n++;
	}
	state.counters["members"] = (double)members.size();
	report(state, ours, ref, n, 3, "first start, arenas and scenarios");
}
BENCHMARK(BM_FirstStartStageExport)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LaterStartStageExport(benchmark::State &state)
{
	std::string error;
	if (!prepare(&error)) {
		state.SkipWithError(error.c_str());
		return;
	}
	runProgram(); // a first start when this runs alone
	double ours = 0, ref = 0;
	int n = 0;
	for (auto _ : state) {
		const std::string log = runProgram();
		const double t0 = benchlog::secondsAt(log, k_Before);
		const double t1 = benchlog::secondsAt(log, "romextract qvarena: arenas written=0 skipped=47 failed=0 total=47 (fast-cache)");
		if (t0 < 0 || t1 < t0) {
			fprintf(stderr, "%s\n", log.c_str());
			state.SkipWithError("the later start did not answer from the stamps");
			return;
		}
		state.SetIterationTime(t1 - t0);
		ours += t1 - t0;
		ref += laterStartReference();
		n++;
	}
	report(state, ours, ref, n, 2, "later start, arenas and scenarios");
}
BENCHMARK(BM_LaterStartStageExport)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
