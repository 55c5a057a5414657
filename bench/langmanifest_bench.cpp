// Loading a 512-string text bank through the language manifest (the strings
// file read from disk, scanned, decoded and installed as the bank's table),
// against nlohmann-json reading and parsing the same file in the same run
// (limit: ratio at most 1). The file is the language exporter's own output
// for a console bank of 512 strings of 20 to 90 characters with quotes,
// line feeds and accented bytes.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_row.h"
#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "langmanifest.h"
#include "rom_fixture.h"
#include "romextract_qvlang.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string writeBankFile(void)
{
	std::vector<std::optional<std::string>> strings;
	qvtest::Bytes noise = qvtest::noiseBytes(512 * 90, 7);
	for (int i = 0; i < 512; i++) {
		std::string s = "Objective " + std::to_string(i) + ": \"reach\" the caf\xE9\n";
		const size_t extra = 20 + noise[(size_t)i] % 50;
		for (size_t k = 0; k < extra; k++) {
			s += (char)('a' + noise[(size_t)i * 90 + k] % 26);
		}
		strings.push_back(s);
	}
	const qvtest::Bytes bank = qvtest::buildTextBank(strings);
	u32 len = 0, count = 0;
	char *json = romExtractQvlangBuildStringsJson(bank.data(), (u32)bank.size(), &len, &count);
	const std::string path = "langmanifest_bench_strings.json";
	FILE *f = fopen(path.c_str(), "wb");
	fwrite(json, 1, len, f);
	fclose(f);
	free(json);
	return path;
}

void BM_LangBankLoad(benchmark::State &state)
{
	const std::string path = writeBankFile();
	char full[4096];
	if (!realpath(path.c_str(), full)) {
		state.SkipWithError("no bench file");
		return;
	}
	assetCatalogInit();
	asset_entry *e = assetCatalogRegister("bench:lang", ASSET_LANG);
	e->ext.lang.bank_id = 5;
	catalogSetPrimaryFile(e, full);
	double ours = 0, ref = 0;
	size_t strings = 0;
	for (auto _ : state) {
		auto t0 = Clock::now();
		if (!langManifestLoadExternalJson(e)) {
			state.SkipWithError("load failed");
			return;
		}
		ours += std::chrono::duration<double>(Clock::now() - t0).count();

		t0 = Clock::now();
		std::ifstream in(full, std::ios::binary);
		std::stringstream ss;
		ss << in.rdbuf();
		nlohmann::json j = nlohmann::json::parse(ss.str());
		strings = j["strings"].size();
		benchmark::DoNotOptimize(j);
		ref += std::chrono::duration<double>(Clock::now() - t0).count();
	}
	langManifestReset();
	g_LangBanks[5] = nullptr;
	remove(path.c_str());
	const double n = (double)state.iterations();
	state.counters["strings"] = (double)strings;
	state.counters["ours_us"] = ours / n * 1e6;
	state.counters["nlohmann_us"] = ref / n * 1e6;
	state.counters["ratio"] = ours / ref;
	state.counters["limit"] = 1.0;
	benchrow::fromCounters(state, "language bank load", "language bank load", "ours_us", "us", "nlohmann-json parse", "nlohmann_us", 1.0);
}
BENCHMARK(BM_LangBankLoad)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
