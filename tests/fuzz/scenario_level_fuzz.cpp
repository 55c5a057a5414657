// Feeds arbitrary input to the level graph's text readers. The first byte
// picks the target:
//   0  the volumes reader; the rows then drive the pad-room decision and the
//      level tick of an active graph
//   1  the census, compared kind by kind with one substring search per kind
//      (a difference aborts)
//   2  the activation of a stage whose level graph is the rest, over a
//      package that is otherwise whole (the graph is a plain file)
//   3  the activation of a whole package whose navmesh cache is the rest
//      (the generated navigation binding over random caches)
// After an activation the state is either active or wholly reset.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "scenario/scenario_source_level.h"
#include "level_package.h"

namespace {

void check(bool ok)
{
	if (!ok) {
		abort();
	}
}

void volumes(const std::string &text)
{
	scenario_source_volume_row *rows = nullptr;
	s32 count = 0;
	const s32 ok = s_parseLevelVolumeRows(text.c_str(), &rows, &count);
	check(ok || (!rows && count == 0));
	check((count == 0) == (rows == nullptr));
	for (s32 i = 0; i < count; i++) {
		check(rows[i].padnum >= 0 && strcmp(rows[i].shape, "aabb") == 0);
		for (s32 axis = 0; axis < 3; axis++) {
			check(rows[i].min[axis] <= rows[i].max[axis]);
		}
	}
	s_resetActiveScenarioGraphs();
	scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	s->level_volumes = rows;
	s->level_volume_count = count;
	s->level_graph_active = ok;
	strcpy(s->scenario_id, "fuzz:s");
	strcpy(s->level_graph_path, "fuzz::level.graph.json");
	for (s32 i = 0; i < count && i < 8; i++) {
		s32 matches = -1;
		const s32 decided = scenarioSourceLevelGraphCheckPadRoom(rows[i].padnum, rows[i].room < 0 ? 0 : rows[i].room,
				"fuzz", &matches);
		check(matches == 0 || matches == 1);
		check(!decided || rows[i].room >= 0);
	}
	scenarioSourceLevelGraphRecordTick("fuzz");
	s_resetActiveScenarioGraphs();
}

void census(const std::string &text)
{
	scenario_source_graph_state state = {};
	s_levelGraphCensus(text.c_str(), &state);
	s32 n = 0;
	const scenario_source_node_kind *kinds = scenarioSourceNodeKinds(&n);
	for (s32 i = 0; i < n; i++) {
		const std::string needle = "\"kind\": \"" + std::string(kinds[i].kind) + "\"";
		check(s_countTextOccurrences(text.c_str(), needle.c_str()) == *scenarioSourceNodeCount(&state, &kinds[i]));
	}
}

// [SECTION] a whole package

struct Package {
	std::string dir;
	std::string archive;
	std::string graphFile;
	std::vector<zipfix::Entry> members; // the navmesh cache last
	asset_entry *scenario = nullptr;
	catalog_stage_result_t stage = {};
};

Package g_Pkg;

std::string table(const char *name, int n, const char *row = "{\"id\": \"r\"}")
{
	return levelpkg::table(name, std::vector<std::string>((size_t)n, row));
}

std::string goodCache()
{
	return levelpkg::cache(g_Pkg.members, { 2, 1, 0, 0, 0, 1 });
}

void writePackage(const std::string &cache)
{
	levelpkg::write(g_Pkg.archive, g_Pkg.members, cache);
}

void removePackage()
{
	remove(g_Pkg.archive.c_str());
	remove(g_Pkg.graphFile.c_str());
	rmdir(g_Pkg.dir.c_str());
}

void makePackage()
{
	char dir[] = "/tmp/qv_level_fuzz_XXXXXX";
	check(mkdtemp(dir) != nullptr);
	g_Pkg.dir = dir;
	g_Pkg.archive = g_Pkg.dir + "/stage.qvscenario";
	g_Pkg.graphFile = g_Pkg.dir + "/level.graph.json";
	atexit(removePackage);
	const char *volume = "{\"volume_id\": \"v\", \"pad_ref\": \"pad_1\", \"kind\": \"k\", \"room_ref\": \"room_2\", "
						 "\"shape\": \"aabb\", \"min\": [0, 0, 0], \"max\": [1, 1, 1]}";
	g_Pkg.members = {
		{ "level.graph.json", levelpkg::graph("fuzz:scenario") },
		{ "scene.glb", "glTF" },
		{ "collision.obj", "v 0 0 0\n" },
		{ "navigation.ini", levelpkg::contract() },
		{ "portals.json", table("portals", 1) },
		{ "pads.json", table("pads", 2) },
		{ "spawns.json", table("spawns", 0) },
		{ "volumes.json", table("volumes", 1, volume) },
		{ "navigation/waypoints.json", table("waypoints", 0) },
		{ "navigation/waygroups.json", table("waygroups", 0) },
		{ "navigation/covers.json", table("covers", 0) },
		{ "navigation/paths.json", table("paths", 1) },
	};
	assetCatalogInit();
	g_Pkg.stage = levelpkg::registerStage("fuzz:scenario", g_Pkg.archive, &g_Pkg.scenario);
	check(g_Pkg.scenario != nullptr);
	// The whole package activates: the fuzzed inputs start from a package that works.
	writePackage(goodCache());
	check(scenarioSourceActivateGraphsForStage(&g_Pkg.stage, 1) == 1);
	s_resetActiveScenarioGraphs();
}

void activate(const std::string &graph, const std::string *cache)
{
	if (!g_Pkg.scenario) {
		makePackage();
	}
	char *declared = g_Pkg.scenario->ext.scenario.level_graph_file;
	declared[0] = '\0';
	if (cache) {
		writePackage(*cache);
	} else {
		writePackage(goodCache());
		zipfix::writeFile(g_Pkg.graphFile, graph);
		snprintf(declared, sizeof(g_Pkg.scenario->ext.scenario.level_graph_file), "%s", g_Pkg.graphFile.c_str());
	}
	const s32 ok = scenarioSourceActivateGraphsForStage(&g_Pkg.stage, 1);
	const scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	check(ok == s->level_graph_active);
	if (!ok) {
		check(!s->pads_path[0] && !s->level_volumes && s->level_ai_stop_node_count == 0);
	} else {
		check(s->level_global_settings_node_count == 1 && s->level_volume_count == s->level_volume_node_count);
	}
	s_resetActiveScenarioGraphs();
}

void writeSeeds()
{
	const char *const seeds[] = {
		"\x00{\"schema\": \"qv2.scenario.volumes.v1\", \"rows\": [{\"volume_id\": \"v\", \"pad_ref\": \"pad_2\", "
		"\"kind\": \"k\", \"room_ref\": \"room_3\", \"shape\": \"aabb\", \"min\": [0, 0, 0], \"max\": [1, 1, 1]}]}",
		"\x01{\"nodes\": [{\"kind\": \"scenario.ai.action.stop\"kind\": \"scenario.ai.action.stop\"}, "
		"{\"kind\": \"scenario.pads.source\"}, {\"kind\": \"kind\": \"scenario.ai.action.kneel\"}]}",
	};
	makePackage();
	fuzzseeds::writeSeed("seed_graph", fuzzseeds::selected(2, levelpkg::graph("fuzz:scenario")));
	fuzzseeds::writeSeed("seed_cache", fuzzseeds::selected(3, goodCache()));
	int i = 0;
	for (const char *seed : seeds) {
		const size_t len = 1 + strlen(seed + 1);
		fuzzseeds::writeSeed(("seed" + std::to_string(i++)).c_str(), std::vector<uint8_t>(seed, seed + len));
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "scenario_level", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1 || size > 65536) {
		return 0;
	}
	// The readers take NUL-terminated texts: an embedded NUL ends the text early, as it would in a loaded member.
	const std::string text((const char *)data + 1, size - 1);
	switch (data[0] % 4) {
	case 0:
		volumes(text.substr(0, 8192));
		break;
	case 1:
		census(text.substr(0, 8192));
		break;
	case 2:
		activate(text, nullptr);
		break;
	default:
		activate(std::string(), &text);
		break;
	}
	return 0;
}
