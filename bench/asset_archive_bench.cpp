// Typed archive validation at the sizes mods reach, each row beside its
// limit with the ratio (ours / limit):
//
//   BM_RefuseSharedTypedArchive  a 59 KB typed archive whose 1,000 text
//                       members all read one stream that inflates to 4 MiB,
//                       validated in memory and from disk, against 10 ms.
//   BM_ValidateHonest   an honest archive of 65,000 members (small JSON
//                       texts, each naming the next), validated in memory and
//                       from disk, against 1 s.
//
// Archives are written below a fresh temporary folder, removed at exit.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_row.h"
#include "asset_archive_policy.h"
#include "bench_temp.h"
#include "modarchive.h"
#include "zip_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string &s_tempDir()
{
	return benchtemp::dir("assetarchive_bench");
}

double s_since(Clock::time_point t0)
{
	return std::chrono::duration<double>(Clock::now() - t0).count();
}

/* Validates bytes in memory and the same file from disk; the slower of the two in seconds. */
double s_validateBoth(const std::string &bytes, const std::string &path, s32 *rcMem, s32 *rcFile)
{
	char err[256];
	Clock::time_point t0 = Clock::now();
	*rcMem = assetArchiveValidateBytes(bytes.data(), (u32)bytes.size(), "bench.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE,
		err, sizeof(err));
	double mem = s_since(t0);
	t0 = Clock::now();
	*rcFile = assetArchiveValidateFile(path.c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err));
	double file = s_since(t0);
	return mem > file ? mem : file;
}

void BM_RefuseSharedTypedArchive(benchmark::State &state)
{
	std::string text = "{\"file\": \"model.obj\"}";
	text.resize(ASSET_ARCHIVE_TEXT_SCAN_MAX, ' ');
	std::vector<std::string> twins;
	for (int i = 1; i < 1000; i++) {
		twins.push_back("t/" + std::to_string(i) + ".json");
	}
	std::string bytes = zipfix::sharedStream("t/0.json", text, twins,
		{ zipfix::Entry{ "mesh.ini", "[mesh]\nobj_file = model.obj\n" }, zipfix::Entry{ "model.obj", "v 0 0 0\n" } });
	std::string path = s_tempDir() + "/shared.qvmesh";
	zipfix::writeFile(path, bytes);
	double worst = 0;
	for (auto _ : state) {
		s32 rcMem = 0, rcFile = 0;
		double t = s_validateBoth(bytes, path, &rcMem, &rcFile);
		worst = t > worst ? t : worst;
		if (rcMem != -1 || rcFile != -1) {
			state.SkipWithError("the archive was not refused");
			return;
		}
	}
	state.counters["archive_kb"] = (double)bytes.size() / 1000.0;
	state.counters["worst_ms"] = worst * 1e3;
	state.counters["ref_ms"] = 10.0;
	state.counters["ratio"] = worst * 1e3 / 10.0;
	benchrow::fromCounters(state, "refuse shared typed archive", "worst refusal of a typed archive sharing one stream", "worst_ms", "ms", "limit 10 ms", "ref_ms", 1.0);
}
BENCHMARK(BM_RefuseSharedTypedArchive)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ValidateHonest(benchmark::State &state)
{
	const int members = (int)state.range(0);
	std::string path = s_tempDir() + "/honest_" + std::to_string(members) + ".qvmesh";
	mod_archive_writer_t *w = modArchiveBegin(path.c_str());
	std::string ini = "[mesh]\nobj_file = model.obj\n";
	modArchiveAddFileMem(w, "mesh.ini", ini.data(), (u32)ini.size());
	modArchiveAddFileMem(w, "model.obj", "v 0 0 0\n", 8);
	for (int i = 0; i < members - 2; i++) {
		std::string json = "{\"file\": \"" + std::to_string((i + 1) % (members - 2)) + ".json\"}";
		modArchiveAddFileMem(w, ("p/" + std::to_string(i) + ".json").c_str(), json.data(), (u32)json.size());
	}
	if (modArchiveFinish(w) != 0) {
		state.SkipWithError("could not write the archive");
		return;
	}
	std::string bytes = zipfix::readFile(path);
	double worst = 0;
	for (auto _ : state) {
		s32 rcMem = 0, rcFile = 0;
		double t = s_validateBoth(bytes, path, &rcMem, &rcFile);
		worst = t > worst ? t : worst;
		if (rcMem != 0 || rcFile != 0) {
			state.SkipWithError("the honest archive was refused");
			return;
		}
	}
	state.counters["worst_ms"] = worst * 1e3;
	state.counters["ref_ms"] = 1000.0;
	state.counters["ratio"] = worst;
	benchrow::fromCounters(state, "validate honest archive", "worst validation of an honest typed archive", "worst_ms", "ms", "limit 1 s", "ref_ms", 1.0);
	state.SetItemsProcessed(state.iterations() * members);
}
BENCHMARK(BM_ValidateHonest)->Arg(65000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
