// Spawn and path tables: "spawns.json" of 1,000 and 10,000 rows without the
// optional "team" key (a search for it must stay inside its row, or the
// load grows with the square of the rows), and "navigation/paths.json" of
// 256 paths of 64 pads. The 10,000-row load is paired with the 1,000-row
// load (goal: within 15x for 10x the rows), and each load with nlohmann-json
// parsing the same text as a peer.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "bench_pairs.h"
#include "scenario/scenario_source_internal.h"

namespace {

std::string spawnsText(int rows)
{
	std::string t = "{\"schema\": \"qv2.scenario.spawns.v1\", \"rows\": [\n";
	for (int i = 0; i < rows; i++) {
		t += (i ? ",\n" : "") + std::string("  {\"spawn_id\": \"spawn_") + std::to_string(i) + "\", \"pad_ref\": \"pad_"
			+ std::to_string(i % 30000) + "\"}";
	}
	return t + "\n]}\n";
}

std::string pathsText(int paths, int pads)
{
	std::string t = "{\"schema\": \"qv2.scenario.paths.v1\", \"rows\": [\n";
	for (int i = 0; i < paths; i++) {
		t += (i ? ",\n" : "") + std::string("  {\"path_ref\": \"path_") + std::to_string(i) + "\", \"flags\": "
			+ std::to_string(i % 4) + ", \"pads\": [";
		for (int j = 0; j < pads; j++) {
			t += (j ? ", \"pad_" : "\"pad_") + std::to_string((i * pads + j) % 16000) + (j % 5 == 0 ? "_outward\"" : "\"");
		}
		t += "]}";
	}
	return t + "\n]}\n";
}

void BM_Spawns(benchmark::State &state)
{
	const std::string text = spawnsText((int)state.range(0));
	for (auto _ : state) {
		scenario_source_spawn_table_t t = {};
		if (!s_loadSpawnSourceRows(text.c_str(), &t) || t.count != state.range(0)) {
			state.SkipWithError("spawn load failed");
		}
		s_spawnFreeTable(&t);
	}
	state.SetBytesProcessed((int64_t)(state.iterations() * text.size()));
}
BENCHMARK(BM_Spawns)->Arg(1000)->Arg(10000)->UseRealTime();

void BM_RefNlohmannSpawns(benchmark::State &state)
{
	const std::string text = spawnsText((int)state.range(0));
	for (auto _ : state) {
		nlohmann::json j = nlohmann::json::parse(text);
		benchmark::DoNotOptimize(j["rows"].size());
	}
	state.SetBytesProcessed((int64_t)(state.iterations() * text.size()));
}
BENCHMARK(BM_RefNlohmannSpawns)->Arg(10000)->UseRealTime();

void BM_Paths256x64(benchmark::State &state)
{
	const std::string text = pathsText(256, 64);
	for (auto _ : state) {
		scenario_source_path_table_t t = {};
		if (!s_loadPathSourceRows(text.c_str(), &t) || t.count != 256) {
			state.SkipWithError("path load failed");
		}
		s_freePathTable(&t);
	}
	state.SetBytesProcessed((int64_t)(state.iterations() * text.size()));
}
BENCHMARK(BM_Paths256x64)->UseRealTime();

void BM_RefNlohmannPaths256x64(benchmark::State &state)
{
	const std::string text = pathsText(256, 64);
	for (auto _ : state) {
		nlohmann::json j = nlohmann::json::parse(text);
		benchmark::DoNotOptimize(j["rows"].size());
	}
	state.SetBytesProcessed((int64_t)(state.iterations() * text.size()));
}
BENCHMARK(BM_RefNlohmannPaths256x64)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchpairs::runWithPairs("Scenario spawn and path tables", {
		{"10,000 vs 1,000 spawn rows", "BM_Spawns/10000/real_time", "BM_Spawns/1000/real_time", 15.0},
		{"spawns vs nlohmann parse", "BM_Spawns/10000/real_time", "BM_RefNlohmannSpawns/10000/real_time", 3.0},
		{"paths vs nlohmann parse", "BM_Paths256x64/real_time", "BM_RefNlohmannPaths256x64/real_time", 3.0},
	});
	benchmark::Shutdown();
	return 0;
}
