/*
 * The weapon exporter over the built-in weapon table on a boot pool of 16
 * workers, its animation dependencies written by the animation exporter.
 *
 * First start (forced, every archive written). Reference, in the same run:
 * the single-pass limit of the same archives, each member deflated, hashed
 * (SHA-256) and written once on the same 16 workers. Goal: ratio <= 3.
 *
 * Later start with every archive complete but the weapons' stamp removed,
 * so each archive's completeness test runs. Reference, in the same run:
 * opening each archive once and reading the members that test reads, on
 * the same workers. Goal: ratio <= 2.
 */
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench_row.h"
#include "archive_export_limit.h"
#include "bootpool.h"
#include "config.h"
#include "fs.h"
#include "modarchive.h"
#include "romextract.h"

namespace {

struct Setup {
	std::string base, weapons;
};

Setup &setup()
{
	static Setup s;
	if (!s.base.empty()) {
		return s;
	}
	s.base = archivelimit::startBase("weaponexport_bench");
	fsDataDirEnsure();
	configSetFromString("Boot.WorkerThreads", "16");
	bootPoolInit();
	romExtractAllQvanim(0);
	char dataDir[FS_PATH_MAX], full[FS_PATH_MAX];
	fsDataDir(dataDir, sizeof(dataDir));
	fsFullPath((std::string(dataDir) + "/weapons").c_str(), full, sizeof(full));
	s.weapons = full;
	return s;
}

void BM_FirstStartWeaponExport(benchmark::State &state)
{
	Setup &s = setup();
	archivelimit::run(state, "weapon exporter", [] { romExtractAllQvweapon(1); }, { s.weapons },
			s.base + "/reference", true);
}
BENCHMARK(BM_FirstStartWeaponExport)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

struct ReadPass {
	std::vector<std::string> paths;
};

/* What the completeness test reads of one archive. */
void readItem(s32 i, void *arg)
{
	const ReadPass *p = (const ReadPass *)arg;
	mod_archive_t *a = modArchiveOpen(p->paths[(size_t)i].c_str());
	if (!a) {
		return;
	}
	for (const char *m : { "weapon.ini", "_meta/manifest.json", "behavior/primary.graph.json",
				 "behavior/secondary.graph.json", "behavior/settings.json" }) {
		const s32 idx = modArchiveFindEntry(a, m);
		u32 size = 0;
		void *bytes = idx >= 0 ? modArchiveExtractAlloc(a, idx, &size) : nullptr;
		benchmark::DoNotOptimize(size);
		free(bytes);
	}
	modArchiveClose(a);
}

void BM_LaterStartWeaponTests(benchmark::State &state)
{
	Setup &s = setup();
	romExtractAllQvweapon(1);
	const std::string stamp = s.weapons + "/" QVEXTRACT_CACHE_NAME;
	ReadPass pass;
	DIR *d = opendir(s.weapons.c_str());
	for (dirent *e; d && (e = readdir(d));) {
		if (e->d_name[0] != '.') {
			pass.paths.push_back(s.weapons + "/" + e->d_name);
		}
	}
	if (d) {
		closedir(d);
	}
	double testSum = 0, refSum = 0;
	int n = 0;
	for (auto _ : state) {
		remove(stamp.c_str());
		const double e = archivelimit::timed([] { romExtractAllQvweapon(0); });
		const double r = archivelimit::timed(
				[&pass] { bootPoolForRangeBlocking(0, (s32)pass.paths.size(), readItem, &pass); });
		state.SetIterationTime(e);
		testSum += e;
		refSum += r;
		n++;
	}
	const double ratio = testSum / refSum;
	state.counters["archives"] = (double)pass.paths.size();
	state.counters["test_s"] = testSum / n;
	state.counters["reference_s"] = refSum / n;
	state.counters["ratio"] = ratio;
	state.counters["limit"] = 2.0;
	benchrow::fromCounters(state, "weapon tests, later start", "weapon archive tests, later start", "test_s", "s", "opening the same archives", "reference_s", 2.0);
	printf("weapon exporter later start %.4f s, open-and-read-tested-members reference %.4f s (%zu archives), ratio "
		   "%.2f (limit 2)\n",
			testSum / n, refSum / n, pass.paths.size(), ratio);
}
BENCHMARK(BM_LaterStartWeaponTests)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
