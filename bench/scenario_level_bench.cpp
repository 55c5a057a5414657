// The census of a 2 MB level graph (every node kind counted, in one pass)
// against its limit of 50 ms per stage load, with one substring search per
// kind beside it as a peer; and the load of a large stage from its package
// (1,000 rooms, 10,000 pads, 1,000 portals, 5,000 setup records and a 2 MB
// level graph: activation with the navigation binding's digests, setup
// compile, padfile, portal table) beside nlohmann-json parsing all of the
// package's JSON members in the same run (goal: within 3x).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_pairs.h"
#include "bench_temp.h"
#include "level_package.h"
#include "lib/memp.h"
#include "scenario/scenario_source_level.h"
#include "scenario/scenario_source_setup.h"

namespace {

/* Nodes of every kind, round after round, with a few fields each, until the text holds 2 MB. */
std::string graphText()
{
	// Each row asks for kind i % n, so the kinds take turns and end up with counts that differ by
	// at most one. The size is tested before a row is added, so the text ends a little over 2 MB,
	// by less than one row plus the closing lines.
	s32 n = 0;
	const scenario_source_node_kind *kinds = scenarioSourceNodeKinds(&n);
	std::string t = "{\"schema\": \"qv2.level.graph.v1\", \"scenario\": \"bench:s\", \"kind\": \"any\", \"nodes\": [\n";
	for (int i = 0; t.size() < (2u << 20); i++) {
		t += "  {\"id\": \"n" + std::to_string(i) + "\", \"kind\": \"" + kinds[i % n].kind
				+ "\", \"pad\": \"pad_" + std::to_string(i % 700) + "\", \"next\": [\"n" + std::to_string(i + 1)
				+ "\"]},\n";
	}
	// Each row above ends in a comma, so this last node, which has none, keeps the array valid
	// JSON. It has no kind and adds nothing to a count by kind.
	return t + "  {\"id\": \"end\"}\n], \"links\": []}\n";
}

void BM_Census2MB(benchmark::State &state)
{
	const std::string text = graphText();
	scenario_source_graph_state *s = new scenario_source_graph_state();
	for (auto _ : state) {
		s_levelGraphCensus(text.c_str(), s);
		benchmark::DoNotOptimize(s->level_ai_stop_node_count);
	}
	// Checked after the timed loop, so a census that misses nodes is reported as an error and not
	// as a fast time.
	if (s->level_ai_stop_node_count < 2) {
		state.SkipWithError("census counted too few nodes");
	}
	delete s;
	state.SetBytesProcessed((int64_t)(state.iterations() * text.size()));
}
BENCHMARK(BM_Census2MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerSearchPerKind2MB(benchmark::State &state)
{
	const std::string text = graphText();
	s32 n = 0;
	const scenario_source_node_kind *kinds = scenarioSourceNodeKinds(&n);
	for (auto _ : state) {
		s32 total = 0;
		for (s32 i = 0; i < n; i++) {
			// The closing quote in the pattern stops a kind from also matching longer kinds that
			// begin with it. The spacing after the colon has to stay as graphText writes it, or
			// the search finds nothing.
			total += s_countTextOccurrences(text.c_str(), ("\"kind\": \"" + std::string(kinds[i].kind) + "\"").c_str());
		}
		benchmark::DoNotOptimize(total);
	}
}
// Each iteration scans the whole text once per kind, so the count is fixed at three. That adds
// "/iterations:3" to the name, which the pair in main spells out.
BENCHMARK(BM_PeerSearchPerKind2MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// [SECTION] a large stage from its package

struct Stage {
	std::vector<zipfix::Entry> members;
	catalog_stage_result_t result = {};
	asset_entry *scenario = nullptr;
};

const Stage &largeStage()
{
	// Built once, on the first call, and shared by the load and its reference, so both work on the
	// same members. Both call it before their timed loops.
	static const Stage st = [] {
		Stage x;
		char row[512];
		std::vector<std::string> pads, portals, fields, objects;
		for (int i = 0; i < 10000; i++) {
			// Ten pads to a room, 8 units apart, rooms 100 apart: pad 25 is in room_3 at x = 340,
			// its box from 330 to 350. Pad 9999 falls in room_1000 at x = 100072, still within the
			// six digits %g prints in full.
			const int room = 1 + i / 10;
			const float px = (float)(room * 100 + (i % 10) * 8);
			snprintf(row, sizeof(row),
					"{\"pad_ref\": \"pad_%d\", \"room_ref\": \"room_%d\", \"liftnum\": 0, \"flags\": 0, \"position\": [%g, 0, "
					"50], \"up\": [0, 1, 0], \"look\": [1, 0, 0], \"min\": [%g, 0, 40], \"max\": [%g, 50, 60]}",
					i, room, px, px - 10, px + 10);
			pads.push_back(row);
		}
		// Portal r joins room r to room r + 1 on the plane where the next room starts: portal_1
		// lies at x = 200. The loop makes 999 rows, the number the load benchmark checks for.
		for (int r = 1; r < 1000; r++) {
			snprintf(row, sizeof(row),
					"{\"portal_ref\": \"portal_%d\", \"room_a\": \"room_%d\", \"room_b\": \"room_%d\", \"flags\": 0, "
					"\"vertices\": [[%d, 0, 40], [%d, 0, 60], [%d, 40, 60], [%d, 40, 40]]}",
					r, r, r + 1, r * 100 + 100, r * 100 + 100, r * 100 + 100, r * 100 + 100);
			portals.push_back(row);
		}
		for (int i = 0; i < 5000; i++) {
			snprintf(row, sizeof(row),
					"{\"record_id\": \"prop_%d\", \"kind\": \"prop\", \"field\": \"base.flags\", \"type\": \"\", \"value\": "
					"\"0x20\"}",
					i);
			fields.push_back(row);
			snprintf(row, sizeof(row),
					"{\"record_id\": \"prop_%d\", \"kind\": \"prop\", \"pad_ref\": \"pad_%d\", \"flags\": \"0x%x\"}", i,
					i % 10000, i);
			objects.push_back(row);
		}
		const std::string id = "bench:stage";
		// The graph must stay first, because the edit below reaches it as members[0].
		x.members = {
			{ "level.graph.json", levelpkg::graph(id, 2u << 20) },
			{ "scene.glb", "glTF" },
			{ "collision.obj", "v 0 0 0\n" },
			{ "navigation.ini", levelpkg::contract() },
			{ "portals.json", levelpkg::table("portals", portals) },
			{ "pads.json", levelpkg::table("pads", pads) },
			{ "spawns.json", levelpkg::table("spawns", {}) },
			{ "volumes.json", levelpkg::table("volumes", {}) },
			{ "navigation/waypoints.json", levelpkg::table("waypoints", {}) },
			{ "navigation/waygroups.json", levelpkg::table("waygroups", {}) },
			{ "navigation/covers.json", levelpkg::table("covers", {}) },
			{ "navigation/paths.json", levelpkg::table("paths", {}) },
			{ "setup.fields.json", levelpkg::table("setup.fields", fields) },
			{ "objects.json", levelpkg::table("objects", objects) },
			{ "ai/ailists.json", levelpkg::table("ai.lists", {}) },
		};
		// The graph counts one trigger volume node; this stage has no volume rows.
		std::string &graph = x.members[0].data;
		const std::string volumeNode = "\"kind\": \"scenario.trigger.volume.source\"";
		// Done before the cache and the archive are made, so both, and the reference's parse, see
		// the edited graph. The text must be present: replace throws when find returns npos.
		graph.replace(graph.find(volumeNode), volumeNode.size(), "\"kind\": \"scenario.unused\"");
		const std::string archive = benchtemp::dir("level_bench") + "/stage.qvscenario";
		levelpkg::write(archive, x.members, levelpkg::cache(x.members, { 10000, 0, 0, 0, 0, 0 }));
		assetCatalogInit();
		x.result = levelpkg::registerStage(id, archive, &x.scenario);
		return x;
	}();
	return st;
}

std::vector<u8> g_Pool(96 << 20);

void BM_LoadLargeStage(benchmark::State &state)
{
	const Stage &st = largeStage();
	for (auto _ : state) {
		// Each pass gets the whole pool again, so repeated loads do not pile up in it. These
		// resets are part of the measured time.
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], g_Pool.data(), (u32)g_Pool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = g_Pool.data();
		scenarioSourceStageReset();
		u32 setupSize = 0, padsSize = 0;
		s32 portals = 0;
		if (!scenarioSourceActivateGraphsForStage(&st.result, 1)) {
			state.SkipWithError("activation failed");
			break;
		}
		// The portal count shows that the table was read to its end. On failure the break leads to
		// the cleanup below the loop.
		if (!scenarioSourceLoadSetupForStage(&st.result, 1, &setupSize)
				|| !scenarioSourceLoadPadsForStage(&st.result, 1, &padsSize)
				|| !scenarioSourceLoadPortalsForStage(&st.result, 1, &portals) || portals != 999) {
			state.SkipWithError("a stage table failed");
			break;
		}
	}
	// The stage pool is detached from g_Pool here, after the graphs are reset, on success and
	// failure alike.
	s_resetActiveScenarioGraphs();
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], nullptr, 0);
	scenarioSourceStageReset();
}
BENCHMARK(BM_LoadLargeStage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefNlohmannLargeStage(benchmark::State &state)
{
	const Stage &st = largeStage();
	for (auto _ : state) {
		for (const zipfix::Entry &e : st.members) {
			// The length test comes first because size() - 5 would wrap around on a shorter name.
			// Twelve of the fifteen members pass; their text is already in memory, so the time is
			// that of parsing.
			if (e.name.size() > 5 && e.name.compare(e.name.size() - 5, 5, ".json") == 0) {
				benchmark::DoNotOptimize(nlohmann::json::parse(e.data));
			}
		}
	}
}
BENCHMARK(BM_RefNlohmannLargeStage)->Unit(benchmark::kMillisecond)->UseRealTime();

/* The limit, as a benchmark of exactly its time. */
void BM_Limit50ms(benchmark::State &state)
{
	for (auto _ : state) {
		// Reports 50 ms without waiting; UseManualTime makes this the recorded time.
		state.SetIterationTime(0.050);
	}
}
BENCHMARK(BM_Limit50ms)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	// Names must match the registered ones with their suffixes, such as "/real_time" from
	// UseRealTime. The last number is the ratio allowed: with 3.0, a parse of 100 ms allows a load
	// of 300 ms.
	benchpairs::runWithPairs("Level graph census", {
		{ "census of 2 MB vs 50 ms", "BM_Census2MB/real_time", "BM_Limit50ms/iterations:1/manual_time", 1.0 },
		{ "census vs search per kind", "BM_Census2MB/real_time", "BM_PeerSearchPerKind2MB/iterations:3/real_time", 1.0 },
		{ "large stage load vs nlohmann parse of its JSON", "BM_LoadLargeStage/real_time",
				"BM_RefNlohmannLargeStage/real_time", 3.0 },
	});
	benchmark::Shutdown();
	return 0;
}
