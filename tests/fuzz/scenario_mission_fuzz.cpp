// Feeds arbitrary input to the mission readers. The first byte picks the target:
//   0  the objectives table reader (JSON when the text holds the schema, else tab-separated); the rows a table
//      gives then pass the runtime's getters, states and checks
//   1  the difficulty mask parser
//   2  the mission path binding: a mission graph path and a graph text, split at the first NUL
//   3  the insert walk over an arbitrary command stream bound to a fixed table's rows
// Loaded rows always describe themselves: each objective's criteria lie inside the criterion rows and belong
// to it; a refused table hands over nothing.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "game/objectivesvc.h"
#include "game/setup.h"
#include "mission_package.h"
#include "scenario/scenario_source_mission.h"
#include "scenario/scenario_source_setup.h"

namespace {

void check(bool ok)
{
	if (!ok) {
		abort();
	}
}

void activateRows(scenario_source_objective_node *o, s32 no, scenario_source_objective_criteria *c, s32 nc)
{
	s_resetActiveScenarioGraphs();
	scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	s->mission_objectives = o;
	s->mission_objective_nodes = no;
	s->mission_objective_criteria = c;
	s->mission_objective_criteria_nodes = nc;
	strcpy(s->mission_id, "fuzz:mission");
	strcpy(s->mission_objectives_path, "fuzz::objectives.json");
	s->mission_phase_node_count = 5;
	s->mission_graph_active = 1;
	s->mission_objective_runtime_active = 1;
	s->mission_stage_flags_valid = 1;
}

void table(const std::string &text)
{
	scenario_source_objective_node *o = nullptr;
	scenario_source_objective_criteria *c = nullptr;
	s32 no = -1, nc = -1;
	const s32 ok = s_parseMissionObjectiveSourceRows(text.c_str(), "", &o, &no, &c, &nc);
	if (!ok) {
		check(!o && !c && no == 0 && nc == 0);
		return;
	}
	check(o && no > 0 && nc >= 0 && (nc == 0) == (c == nullptr));
	s32 next = 0;
	for (s32 i = 0; i < no; i++) {
		check(o[i].criteria_start == next && o[i].criteria_count >= 0);
		for (s32 k = 0; k < o[i].criteria_count; k++) {
			check(c[next + k].objective_index == i && c[next + k].type >= 23 && c[next + k].type <= 34);
		}
		next += o[i].criteria_count;
	}
	check(next == nc);
	activateRows(o, no, c, nc);
	for (s32 i = -1; i <= no && i < 8; i++) {
		const s32 count = scenarioSourceObjectiveGraphGetCriterionCount(i);
		for (s32 k = 0; k < count && k < 8; k++) {
			s32 type = 0;
			objective_graph_operand op;
			check(scenarioSourceObjectiveGraphGetCriterionType(i, k, &type) == 1);
			check(scenarioSourceObjectiveGraphGetCriterionOperand(i, k, &op) == 1 && op.type == type);
			s_missionObjectiveGraphRecordObjectState(op.tagid, 1, 1, 0);
		}
		scenarioSourceObjectiveGraphRecordCheck(i, 1);
		scenarioSourceObjectiveGraphRecordEvaluate(i, count);
	}
	s_resetActiveScenarioGraphs();
}

void mask(const std::string &text)
{
	u32 bits = 99;
	const s32 ok = s_parseDifficultyMask(text.c_str(), &bits);
	check(ok || bits == 0);
}

void binding(const std::string &data)
{
	static asset_entry mission;
	memset(&mission, 0, sizeof(mission));
	strcpy(mission.id, "fuzz:mission");
	const size_t nul = data.find('\0');
	const std::string graphPath = data.substr(0, nul);
	const std::string graph = nul == std::string::npos ? std::string() : data.substr(nul + 1);
	s_copyString(mission.ext.mission.mission_graph_file, sizeof(mission.ext.mission.mission_graph_file),
			graphPath.c_str());
	char out[SCENARIO_SOURCE_PATH_MAX];
	const s32 ok = s_bindMissionGraphObjectivesPath(&mission, graph.c_str(), out, sizeof(out));
	check(ok == (out[0] != '\0'));
	check(strlen(out) < sizeof(out));
	char small[24];
	s_missionGraphMemberPath(&mission, graph.c_str(), small, sizeof(small));
	check(strlen(small) < sizeof(small));
	check(s_countMissionPhaseNodes(graph.c_str()) >= 0);
}

void walk(const std::string &data)
{
	using missionpkg::Row;
	static const std::string node = "mission.objective.source:a";
	std::vector<Row> rows = { missionpkg::objective("a", "all", node) };
	for (const char *kind : { "objective_complete_flags", "objective_enter_room", "objective_destroy_object" }) {
		Row r = missionpkg::criterion("a", kind, node);
		r.status = "0";
		rows.push_back(r);
	}
	scenario_source_objective_node *o = nullptr;
	scenario_source_objective_criteria *c = nullptr;
	s32 no = 0, nc = 0;
	check(s_parseMissionObjectiveSourceRows(missionpkg::jsonTable(rows).c_str(), "", &o, &no, &c, &nc) == 1);
	activateRows(o, no, c, nc);
	// The stream's words are aligned as the setup block's are; the walk must stay inside it.
	std::vector<u32> words((data.size() + 3) / 4 + 1, 0);
	memcpy(words.data(), data.data(), data.size());
	const u8 *begin = (const u8 *)words.data();
	if (data.size() >= sizeof(objective)) {
		const s32 ok = s_missionObjectiveGraphInsert((const objective *)begin, begin + data.size());
		check(ok == s_ActiveScenarioGraphs.mission_objectives[0].inserted);
	}
	for (s32 i = 0; i < nc; i++) {
		const u8 *bound = (const u8 *)c[i].runtime_criteria;
		check(!bound || (bound >= begin && bound < begin + data.size()));
	}
	s_resetActiveScenarioGraphs();
}

void writeSeeds()
{
	using missionpkg::Row;
	const std::string node = "mission.objective.source:a";
	Row flags = missionpkg::criterion("a", "objective_complete_flags", node);
	flags.state = "0x10";
	Row room = missionpkg::criterion("a", "objective_enter_room", node);
	room.pad = "pad_2";
	room.status = "0";
	const std::vector<Row> rows = { missionpkg::objective("a", "agent|special_agent", node), flags, room };
	fuzzseeds::writeSeed("seed_json", fuzzseeds::selected(0, missionpkg::jsonTable(rows)));
	fuzzseeds::writeSeed("seed_tsv", fuzzseeds::selected(0, missionpkg::tsvTable(rows)));
	fuzzseeds::writeSeed("seed_mask", fuzzseeds::selected(1, "va/qv+special"));
	fuzzseeds::writeSeed("seed_bind",
			fuzzseeds::selected(2, std::string("m.qvmission::mission.graph.json") + '\0' + missionpkg::graphText({})));
	std::vector<u8> stream;
	for (u8 type : { 23, 26, 32, 25, 24 }) {
		missionpkg::appendCommand(stream, type, s_setupCommandLengthBytesForType(type));
	}
	missionpkg::setObjectiveFields(stream, 0, 15);
	std::vector<uint8_t> walkSeed(1, 3);
	walkSeed.insert(walkSeed.end(), stream.begin(), stream.end());
	fuzzseeds::writeSeed("seed_walk", walkSeed);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "scenario_mission", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1 || size > 65536) {
		return 0;
	}
	const std::string text((const char *)data + 1, size - 1);
	switch (data[0] % 4) {
	case 0:
		table(text.c_str()); // a loaded member ends at its first NUL
		break;
	case 1:
		mask(text.c_str());
		break;
	case 2:
		binding(text);
		break;
	default:
		walk(text);
		break;
	}
	return 0;
}
