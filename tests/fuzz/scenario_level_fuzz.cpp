// Feeds arbitrary input to the level graph's text readers. The first byte
// picks the target:
//   0  the volumes reader; the rows then drive the pad-room decision and the
//      level tick of an active graph
//   1  the census, compared kind by kind with one substring search per kind
//      (a difference aborts)
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "scenario_source_level.h"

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

void writeSeeds()
{
	const char *const seeds[] = {
		"\x00{\"schema\": \"qv2.scenario.volumes.v1\", \"rows\": [{\"volume_id\": \"v\", \"pad_ref\": \"pad_2\", "
		"\"kind\": \"k\", \"room_ref\": \"room_3\", \"shape\": \"aabb\", \"min\": [0, 0, 0], \"max\": [1, 1, 1]}]}",
		"\x01{\"nodes\": [{\"kind\": \"scenario.ai.action.stop\"kind\": \"scenario.ai.action.stop\"}, "
		"{\"kind\": \"scenario.pads.source\"}, {\"kind\": \"kind\": \"scenario.ai.action.kneel\"}]}",
	};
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
	if (size < 1 || size > 8192) {
		return 0;
	}
	// The readers take NUL-terminated texts: an embedded NUL ends the text early, as it would in a loaded member.
	const std::string text((const char *)data + 1, size - 1);
	if (data[0] % 2 == 0) {
		volumes(text);
	} else {
		census(text);
	}
	return 0;
}
