// The stage setup compiled from a scenario package at the size of a large
// stage: 5,000 records set by 25,000 "setup.fields.json" rows and 5,000
// "objects.json" rows, and 200 AI lists of 50 commands, compiled into the
// stage setup block, beside nlohmann-json parsing the same member texts in
// the same run (goal: within 3x).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_pairs.h"
#include "lib/memp.h"
#include "scenario/scenario_source_setup.h"

namespace {

// Backs the stage memory pool for the whole run. BM_CompileSetup hands it over afresh in each
// iteration, so the blocks of earlier compiles do not pile up in its 64 MiB.
std::vector<u8> g_Pool(64 << 20);

struct Texts {
	std::string fields, objects, spawns, paths, ailists;
};

// Builds the texts on the first call and keeps them until exit, so both benchmarks read the same
// bytes and the c_str pointers given to the compiler stay valid.
const Texts &texts()
{
	static const Texts t = [] {
		Texts x;
		char row[256];
		static const char *const fields[5][2] = {{"base.flags", "0x20"}, {"base.pad", "pad_7"}, {"base.damage", "12"},
			{"base.rotation[1][1]", "1.0"}, {"base.shade_color[2]", "200"}};
		x.fields = "{\"schema\": \"qv2.scenario.setup.fields.v1\", \"rows\": [\n";
		x.objects = "{\"schema\": \"qv2.scenario.objects.v1\", \"rows\": [\n";
		for (int i = 0; i < 5000; i++) {
			for (int f = 0; f < 5; f++) {
				// The separator is empty just for i = 0 and f = 0, which keeps a leading comma out
				// of the array. The values are written as JSON strings, numbers included.
				snprintf(row, sizeof(row),
						"%s{\"record_id\": \"prop_%d\", \"kind\": \"prop\", \"field\": \"%s\", \"type\": \"\", \"value\": \"%s\"}",
						i || f ? ",\n" : "", i, fields[f][0], fields[f][1]);
				x.fields += row;
			}
			// Pad references repeat every 300 records while the flags keep counting: prop_301 gets
			// pad_1 and flags 0x12d.
			snprintf(row, sizeof(row),
					"%s{\"record_id\": \"prop_%d\", \"kind\": \"prop\", \"pad_ref\": \"pad_%d\", \"flags\": \"0x%x\"}",
					i ? ",\n" : "", i, i % 300, i);
			x.objects += row;
		}
		x.fields += "\n]}\n";
		x.objects += "\n]}\n";
		x.ailists = "{\"schema\": \"qv2.scenario.ai.lists.v1\", \"rows\": [\n";
		for (int l = 0; l < 200; l++) {
			for (int c = 0; c < 50; c++) {
				// A list closes with an end command that has no operands. The index restarts at 0
				// in each list and the offset grows by 3, so the end is command 49 at offset 147.
				const bool end = c == 49;
				snprintf(row, sizeof(row),
						"%s{\"ailist_ref\": \"list_%d\", \"list_id\": %d, \"graph_node\": \"n_%d_%d\", \"command_index\": %d, "
						"\"offset\": %d, \"opcode\": %d, \"opcode_name\": \"%s\", \"operands\": [%s]}",
						l || c ? ",\n" : "", l, 1025 + l, l, c, c, 3 * c, end ? 4 : 2, end ? "end" : "label",
						end ? "" : "7");
				x.ailists += row;
			}
		}
		x.ailists += "\n]}\n";
		x.spawns = "{\"schema\": \"qv2.scenario.spawns.v1\", \"rows\": []}";
		x.paths = "{\"schema\": \"qv2.scenario.paths.v1\", \"rows\": []}";
		return x;
	}();
	return t;
}

void BM_CompileSetup(benchmark::State &state)
{
	// Google Benchmark may call this function several times to settle the iteration count; the
	// static keeps catalog setup and registration to the first call.
	static const asset_entry *scenario = [] {
		assetCatalogInit();
		return assetCatalogRegister("bench:scenario", ASSET_SCENARIO);
	}();
	const Texts &t = texts();
	scenario_source_setup_members m = {};
	m.text[SETUP_MEMBER_FIELDS] = t.fields.c_str();
	m.text[SETUP_MEMBER_OBJECTS] = t.objects.c_str();
	m.text[SETUP_MEMBER_SPAWNS] = t.spawns.c_str();
	m.text[SETUP_MEMBER_PATHS] = t.paths.c_str();
	m.text[SETUP_MEMBER_AILISTS] = t.ailists.c_str();
	for (auto _ : state) {
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], g_Pool.data(), (u32)g_Pool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = g_Pool.data();
		u32 size = 0;
		if (!s_scenarioSourceCompileSetupMembers(scenario, nullptr, &m, &size, 0)) {
			state.SkipWithError("compile failed");
		}
	}
}
BENCHMARK(BM_CompileSetup)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefNlohmannSetup(benchmark::State &state)
{
	const Texts &t = texts();
	for (auto _ : state) {
		// The row-less spawn and path texts are left out, as they would add next to nothing to the
		// parse time.
		for (const std::string *s : {&t.fields, &t.objects, &t.ailists}) {
			benchmark::DoNotOptimize(nlohmann::json::parse(*s));
		}
	}
}
BENCHMARK(BM_RefNlohmannSetup)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchpairs::runWithPairs("Scenario stage setup", {
		{ "setup block, 5,000 records, 25,000 field rows, 5,000 object rows, 200 AI lists of 50 commands, vs "
		  "nlohmann parse",
				"BM_CompileSetup/real_time", "BM_RefNlohmannSetup/real_time", 3.0 },
	});
	benchmark::Shutdown();
	return 0;
}
