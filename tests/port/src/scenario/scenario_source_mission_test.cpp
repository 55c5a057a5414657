// The mission of a scenario: the search by prefix, slug and mention, the mission step over written ".qvmission"
// archives (validation, phase nodes, the objectives path and its fallbacks, the notes), the two table formats with
// their row rules, difficulty masks, stage flag references and initial statuses.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "asset_source_debug.h"
#include "log_fixture.h"
#include "mission_package.h"
#include "../romimport/romimport_test_util.h"
#include "scenario/scenario_source_level.h"
#include "scenario/scenario_source_mission.h"
#include "scenario_stage_test_util.h"
#include "scenario_test_util.h"

namespace {

using missionpkg::Row;
// Graphs written with the defaults of missionpkg::Graph mention this id, so a mission made from
// graph() is found for the scenario by its text alone. A case that wants no match sets another
// scenario id.
const char *const kScenario = "mod:scenario_stage";
using missionpkg::crit;
using missionpkg::kCritNode;
using missionpkg::kObjNode;

// The catalog and s_ActiveScenarioGraphs are process-wide, so they are reset before and after a
// test. The tests share one scenario id, and a mission left registered could be found by the next
// one.
class ScenarioMission : public ::testing::Test {
protected:
	std::string base;
	// Belongs to the catalog as SetUp filled it. A test that calls assetCatalogInit again and
	// still needs the scenario registers it anew.
	asset_entry *scenario = nullptr;
	int archives = 0;
	void SetUp() override
	{
		// Mission paths live in 128-character catalog fields: a short folder per test.
		static int tests;
		// For process 54321 the first test gives "smis321_0" and the second "smis321_1". The
		// counter is static because gtest builds a new fixture object for each test, where a
		// member would start at 0 again.
		base = romtest::startBase("smis" + std::to_string(getpid() % 1000) + "_" + std::to_string(tests++));
		assetCatalogInit();
		s_resetActiveScenarioGraphs();
		scenario = assetCatalogRegister(kScenario, ASSET_SCENARIO);
	}
	void TearDown() override
	{
		assetSourceDebugSetOnlyType(0);
		s_resetActiveScenarioGraphs();
		assetCatalogInit();
	}

	/* A mission entry served by a new archive holding the graph and the members given. */
	asset_entry *mission(const std::string &id, const std::string &graph,
			std::vector<std::pair<std::string, std::string>> members = {})
	{
		const std::string archive = base + "/m" + std::to_string(archives++) + ".qvmission";
		// The graph is put in as the first member, so callers list only the extra files, such as
		// the objectives table.
		members.insert(members.begin(), { "mission.graph.json", graph });
		if (!missionpkg::writeArchive(archive, id, members)) {
			return nullptr;
		}
		asset_entry *e = assetCatalogRegister(id.c_str(), ASSET_MISSION);
		if (e) {
			// The binding is one string of the form "archive::member". snprintf cuts a longer path
			// at the field size, which would lose the member name.
			snprintf(e->ext.mission.mission_graph_file, sizeof(e->ext.mission.mission_graph_file),
					"%s::mission.graph.json", archive.c_str());
		}
		return e;
	}
	// "/t/m0.qvmission::mission.graph.json" gives "/t/m0.qvmission". Without a "::" find returns
	// npos and the whole string comes back.
	std::string archiveOf(const asset_entry *m) const
	{
		const std::string g = m->ext.mission.mission_graph_file;
		return g.substr(0, g.find("::"));
	}
};

// A table the mission step accepts. The order matters: a criterion belongs to the objective row
// above it, and a table that starts with a criterion is refused.
std::vector<Row> oneObjective(const std::string &mask = "all")
{
	Row c = missionpkg::criterion("obj_a", "objective_complete_flags", kCritNode);
	c.state = "0x10";
	return { missionpkg::objective("obj_a", mask, kObjNode), c };
}

// Five phase nodes pass the mission step, while graph(4) has one too few and is refused. The
// default file is the member name under which the tests store their table.
std::string graph(int phases = 5, const std::string &file = "objectives.json")
{
	missionpkg::Graph g;
	g.phases = phases;
	g.file = file;
	return missionpkg::graphText(g);
}

// [SECTION] the search

TEST_F(ScenarioMission, SearchTakesTheBasePrefixThenAGraphMentionOverAnArchiveSlug)
{
	// A base scenario names its mission by id; an entry of another type under that id is no mission.
	asset_entry *baseScenario = assetCatalogRegister("base:scenario_dam", ASSET_SCENARIO);
	asset_entry *baseMission = assetCatalogRegister("base:mission_dam", ASSET_MISSION);
	EXPECT_EQ(baseMission, s_findMissionForScenario(baseScenario));
	asset_entry *otherScenario = assetCatalogRegister("base:scenario_cave", ASSET_SCENARIO);
	// Sits under the id the search looks for but has another type, so the search has to check the
	// type as well.
	assetCatalogRegister("base:mission_cave", ASSET_TOOL);
	EXPECT_EQ(nullptr, s_findMissionForScenario(otherScenario));

	// A mod scenario: the first archive slug match is kept only while no graph mentions the scenario.
	missionpkg::Graph other;
	// With another scenario in the graph, scenario_archive is the only thing that ties this
	// mission to mod:scenario_stage.
	other.scenario = "mod:scenario_other";
	asset_entry *bySlug = mission("mod:mission_slug", missionpkg::graphText(other));
	// The stem of the file name is the scenario id with ":" turned into "_": "mod:scenario_stage"
	// becomes "mod_scenario_stage".
	snprintf(bySlug->ext.mission.scenario_archive, sizeof(bySlug->ext.mission.scenario_archive),
			"deps/mod_scenario_stage.qvscenario");
	EXPECT_EQ(bySlug, s_findMissionForScenario(scenario));
	// Registered after the slug match, so the changed answer shows that the search goes on past a
	// slug and does not stop at the first entry that fits.
	asset_entry *byMention = mission("mod:mission_mention", graph());
	EXPECT_EQ(byMention, s_findMissionForScenario(scenario)) << "a graph mention wins over the slug";
	EXPECT_EQ(1, s_missionGraphMentionsScenario(byMention, kScenario));
	EXPECT_EQ(0, s_missionGraphMentionsScenario(bySlug, kScenario));
	EXPECT_EQ(0, s_missionGraphMentionsScenario(byMention, ""));
	EXPECT_EQ(nullptr, s_findMissionForScenario(nullptr));
}

// [SECTION] the mission step

TEST_F(ScenarioMission, GoodMissionCommitsItsRowsAndWritesTheNotesThenTheLoadPhase)
{
	const std::string table = missionpkg::jsonTable(oneObjective());
	asset_entry *m = mission("mod:mission_stage", graph(), { { "objectives.json", table } });
	LogMark mark;
	ASSERT_EQ(1, s_activateMissionGraphForScenario(scenario));
	const scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	const std::string graphPath = m->ext.mission.mission_graph_file;
	const std::string objectives = archiveOf(m) + "::objectives.json";
	EXPECT_STREQ("mod:mission_stage", s->mission_id);
	EXPECT_EQ(graphPath, s->mission_graph_path);
	EXPECT_EQ(objectives, s->mission_objectives_path);
	EXPECT_EQ(1, s->mission_objective_nodes);
	EXPECT_EQ(1, s->mission_objective_criteria_nodes);
	EXPECT_EQ(5, s->mission_phase_node_count);
	EXPECT_EQ(1, s->mission_graph_active);
	EXPECT_EQ(1, s->mission_objective_runtime_active);
	EXPECT_EQ(1, s->mission_stage_flags_valid);
	EXPECT_STREQ("load", s->mission_phase_state);
	const std::vector<std::string> notes = mark.matching("MISSION.GRAPH: ");
	// The order is part of the check: activation, objective source, phase source, then the
	// transition. The byte count is that of the graph text, built again here with the same
	// arguments as the archived member.
	const std::vector<std::string> golden = {
		"MISSION.GRAPH: activated mission graph 'mod:mission_stage' scenario='mod:scenario_stage' path=" + graphPath
				+ " bytes=" + std::to_string(graph().size()) + " backend=graph",
		"MISSION.GRAPH: objective runtime source '" + objectives + "' objectives=1 criteria=1 backend=graph.objective.source",
		"MISSION.GRAPH: phase source '" + graphPath + "' phases=5 backend=graph.mission.phase+mission.graph.nodes",
		"MISSION.GRAPH: phase transition from graph source '" + graphPath
				+ "' phase=load reason=mission.graph.activate backend=graph.mission.phase",
	};
	// Stops the test on a lost or extra note; with fewer notes than expected the loop below would
	// index past their end.
	ASSERT_EQ(golden.size(), notes.size());
	for (size_t i = 0; i < golden.size(); i++) {
		EXPECT_EQ(golden[i], notes[i]);
	}
}

// The second argument of scenarioSourceActivateGraphsForStage tells the modes apart: 0 includes
// the mission step, 1 leaves it out.
TEST_F(ScenarioMission, SoloActivationOfTheLevelGraphRunsTheMissionStepAndMultiplayerDoesNot)
{
	scnstage::Stage stage;
	const nlohmann::json volume = { { "volume_id", "volume_0" }, { "pad_ref", "pad_2" }, { "kind", "objective.room" },
		{ "room_ref", "room_2" }, { "shape", "aabb" }, { "min", { 0, 0, 0 } }, { "max", { 10, 10, 10 } } };
	const nlohmann::json desc = { { "level", { { "scenario", kScenario }, { "kind", "any" }, { "volumes", { volume } } } } };
	ASSERT_TRUE(scnstage::makeFixtureCase(&stage, base, 0, desc));
	mission("mod:mission_stage", graph(), { { "objectives.json", missionpkg::jsonTable(oneObjective()) } });
	LogMark mark;
	ASSERT_EQ(1, scenarioSourceActivateGraphsForStage(&stage.result, 0));
	EXPECT_EQ(1, s_ActiveScenarioGraphs.mission_graph_active);
	EXPECT_EQ(1u, mark.count("phase=load reason=mission.graph.activate"));
	// A second mark starts here, so its counts cover the multiplayer activation and not the notes
	// of the solo one.
	LogMark mp;
	ASSERT_EQ(1, scenarioSourceActivateGraphsForStage(&stage.result, 1));
	EXPECT_EQ(1, s_ActiveScenarioGraphs.level_graph_active);
	// The solo activation filled these fields and the test resets nothing in between, so the zero
	// and the null show that an activation clears the earlier mission itself.
	EXPECT_EQ(0, s_ActiveScenarioGraphs.mission_graph_active);
	EXPECT_EQ(nullptr, s_ActiveScenarioGraphs.mission_objectives);
	EXPECT_EQ(0u, mp.count("MISSION.GRAPH"));
	// A broken mission leaves the level graph active.
	assetCatalogInit();
	ASSERT_TRUE(scnstage::makeFixtureCase(&stage, base, 1, desc));
	mission("mod:mission_stage", graph(4), { { "objectives.json", missionpkg::jsonTable(oneObjective()) } });
	ASSERT_EQ(1, scenarioSourceActivateGraphsForStage(&stage.result, 0));
	EXPECT_EQ(1, s_ActiveScenarioGraphs.level_graph_active);
	EXPECT_EQ(0, s_ActiveScenarioGraphs.mission_graph_active);
}

TEST_F(ScenarioMission, ParityBackendIsNamedInTheNote)
{
	missionpkg::Graph g;
	// The flag changes the graph text, and the log follows it: "backend=parity" where the plain
	// graph gives "backend=graph".
	g.parity = true;
	mission("mod:mission_stage", missionpkg::graphText(g), { { "objectives.json", missionpkg::jsonTable(oneObjective()) } });
	LogMark mark;
	ASSERT_EQ(1, s_activateMissionGraphForScenario(scenario));
	EXPECT_EQ(1u, mark.count("backend=parity"));
}

struct StepCase {
	const char *name;
	std::string graph;
	std::string table; // "objectives.json"; empty leaves it out
	const char *reason;
	bool atObjectives; // the report names the objectives path, not the graph's
};

TEST_F(ScenarioMission, EveryBrokenMissionReportsOnceAndLeavesTheMissionFieldsZero)
{
	// Used after the table of cases: a graph that names another scenario is not found at all, so
	// it gives no report to compare.
	missionpkg::Graph noScenario;
	noScenario.scenario = "mod:elsewhere";
	// Replaces the default node list with a single briefing node, which leaves the graph without
	// an objective source node.
	missionpkg::Graph noObjectiveNodes;
	noObjectiveNodes.nodes = { "mission.briefing:x" };
	const std::string good = missionpkg::jsonTable(oneObjective());
	// The first three cases fail on the graph, so the report names the graph's path. The last
	// three get past it and fail on the table, so the report names the objectives path. An absent
	// table, a misplaced criterion and an unknown node share one reason text.
	const std::vector<StepCase> cases = {
		{ "four phase nodes", graph(4), good, "missing executable mission phase source nodes", false },
		{ "another schema", "{\"schema\": \"qv2.other\", \"scenario\": \"mod:scenario_stage\"}", good,
				"schema mismatch", false },
		{ "no objective source node", missionpkg::graphText(noObjectiveNodes), good, "missing mission objective nodes", false },
		{ "no table", graph(), "", "missing executable mission objective source rows", true },
		{ "a criterion first", graph(),
				missionpkg::jsonTable({ missionpkg::criterion("obj_a", "objective_enter_room", kCritNode) }),
				"missing executable mission objective source rows", true },
		{ "a row of a node the graph lacks", graph(),
				missionpkg::jsonTable({ missionpkg::objective("obj_a", "all", "mission.objective.source:obj_zz") }),
				"missing executable mission objective source rows", true },
	};
	int n = 0;
	for (const StepCase &c : cases) {
		SCOPED_TRACE(c.name);
		// Earlier cases left missions that mention the same scenario, and the search could return
		// one of those instead of this case's mission.
		assetCatalogInit();
		scenario = assetCatalogRegister(kScenario, ASSET_SCENARIO);
		s_resetActiveScenarioGraphs();
		std::vector<std::pair<std::string, std::string>> members;
		if (!c.table.empty()) {
			members.push_back({ "objectives.json", c.table });
		}
		asset_entry *m = mission("mod:mission_" + std::to_string(n++), c.graph, members);
		LogMark mark;
		EXPECT_EQ(0, s_activateMissionGraphForScenario(scenario));
		const std::string at = c.atObjectives ? archiveOf(m) + "::objectives.json" : m->ext.mission.mission_graph_file;
		// The whole line is compared and must appear once. The streamed value adds the last logged
		// line to a failure message.
		EXPECT_EQ(1u, mark.count(("MISSION.GRAPH: graph source '" + std::string(m->id) + "' at " + at
										 + " is not usable (" + c.reason + ")")
										.c_str()))
				<< (mark.lines().empty() ? "" : mark.lines().back());
		// A refused mission must not be left half committed, so the flags, the table pointer and
		// the phase note are each checked.
		EXPECT_EQ(0, s_ActiveScenarioGraphs.mission_graph_active);
		EXPECT_EQ(0, s_ActiveScenarioGraphs.mission_objective_runtime_active);
		EXPECT_EQ(nullptr, s_ActiveScenarioGraphs.mission_objectives);
		EXPECT_EQ(0u, mark.count("phase transition"));
	}
	// A mission graph the scenario's graph does not name: without strictness nothing is written.
	assetCatalogInit();
	scenario = assetCatalogRegister(kScenario, ASSET_SCENARIO);
	// The search finds nothing here, and that stays silent, unlike a mission that is found but
	// cannot be used.
	mission("mod:mission_x", missionpkg::graphText(noScenario));
	LogMark mark;
	EXPECT_EQ(0, s_activateMissionGraphForScenario(scenario));
	EXPECT_EQ(0u, mark.count("MISSION.GRAPH"));
	// The base prefix finds this entry, but no graph file is set on it. Being found, it is
	// reported, with "(missing)" in place of the path.
	asset_entry *bare = assetCatalogRegister("base:mission_stage", ASSET_MISSION);
	asset_entry *baseScenario = assetCatalogRegister("base:scenario_stage", ASSET_SCENARIO);
	EXPECT_EQ(0, s_activateMissionGraphForScenario(baseScenario));
	EXPECT_EQ(1u, mark.count("MISSION.GRAPH: graph source 'base:mission_stage' at (missing) is not usable (missing "
							 "mission.graph.json binding)"));
	(void)bare;
}

TEST_F(ScenarioMission, ObjectivesPathTakesTheFileValueThenTheDeclaredFileThenObjectivesJson)
{
	// The archive holds mission.graph.json and nothing else. The tables bound below are not
	// members of it, so binding only forms a path and does not test that the table is there.
	asset_entry *m = mission("mod:mission_stage", graph());
	const std::string a = archiveOf(m);
	char out[SCENARIO_SOURCE_PATH_MAX];
	// A bare member name is placed in the mission's own archive, so the result is the archive
	// path, "::" and "tables/obj.tsv".
	ASSERT_EQ(1, s_bindMissionGraphObjectivesPath(m, graph(5, "tables/obj.tsv").c_str(), out, sizeof(out)));
	EXPECT_EQ(a + "::tables/obj.tsv", out);
	// Unlike the bare name in the graph, the declared file is stored with its archive part and
	// comes back unchanged.
	snprintf(m->ext.mission.objectives_file, sizeof(m->ext.mission.objectives_file), "%s::declared.json", a.c_str());
	ASSERT_EQ(1, s_bindMissionGraphObjectivesPath(m, graph(5, "").c_str(), out, sizeof(out)));
	EXPECT_EQ(a + "::declared.json", out) << "no \"file\": the declared objectives file";
	m->ext.mission.objectives_file[0] = '\0';
	ASSERT_EQ(1, s_bindMissionGraphObjectivesPath(m, graph(5, "").c_str(), out, sizeof(out)));
	EXPECT_EQ(a + "::objectives.json", out) << "nothing declared: objectives.json beside the graph";
	EXPECT_EQ(0, s_bindMissionGraphObjectivesPath(nullptr, "", out, sizeof(out)));
}

TEST_F(ScenarioMission, NestedMemberIsTakenOnlyFromTheMissionsOwnArchiveByASafeName)
{
	asset_entry *m = mission("mod:mission_stage", graph());
	const std::string a = archiveOf(m);
	char out[SCENARIO_SOURCE_PATH_MAX];
	// A value that already carries an archive part is accepted when that part is the mission's own
	// archive.
	EXPECT_EQ(1, s_missionGraphMemberPath(m, (a + "::sub/o.json").c_str(), out, sizeof(out)));
	EXPECT_EQ(a + "::sub/o.json", out);
	LogMark mark;
	// Refusal also empties out, so the path left there by the successful call above cannot be
	// taken for the answer.
	EXPECT_EQ(0, s_missionGraphMemberPath(m, "/etc/other.zip::o.json", out, sizeof(out)));
	EXPECT_STREQ("", out);
	// A ".." step in the member name is refused even within the right archive.
	EXPECT_EQ(0, s_missionGraphMemberPath(m, (a + "::../o.json").c_str(), out, sizeof(out)));
	EXPECT_EQ(2u, mark.count("MISSION.GRAPH: mission member '"));
	// Refused, the "file" value falls back to objectives.json.
	ASSERT_EQ(1, s_bindMissionGraphObjectivesPath(m, graph(5, "/etc/other.zip::o.json").c_str(), out, sizeof(out)));
	EXPECT_EQ(a + "::objectives.json", out);
	// No archive part, or no room: no path.
	asset_entry *loose = assetCatalogRegister("mod:mission_loose", ASSET_MISSION);
	// A graph path without "::" names no archive in which the member could be placed.
	snprintf(loose->ext.mission.mission_graph_file, sizeof(loose->ext.mission.mission_graph_file), "mission.graph.json");
	EXPECT_EQ(0, s_missionGraphMemberPath(loose, "objectives.json", out, sizeof(out)));
	// Eight bytes cannot hold the archive path and the member, and the call fails rather than
	// return a cut path.
	EXPECT_EQ(0, s_missionGraphMemberPath(m, "objectives.json", out, 8));
	EXPECT_EQ(0, s_missionGraphMemberPath(m, "", out, sizeof(out)));
}

// [SECTION] objectives tables

struct Table {
	// Copies of the parsed rows, which stay readable after the parser's own arrays are freed.
	std::vector<scenario_source_objective_node> objectives;
	std::vector<scenario_source_objective_criteria> criteria;
	bool ok = false;
};

// The counts start at -1, so a failed parse has to write the 0 itself and leave both pointers
// null. This is checked for each refused table that goes through here.
Table parse(const std::string &text, const std::string &graphText = "")
{
	scenario_source_objective_node *o = nullptr;
	scenario_source_objective_criteria *c = nullptr;
	s32 no = -1, nc = -1;
	Table t;
	t.ok = s_parseMissionObjectiveSourceRows(text.c_str(), graphText.c_str(), &o, &no, &c, &nc) == 1;
	if (!t.ok) {
		EXPECT_EQ(nullptr, o);
		EXPECT_EQ(nullptr, c);
		EXPECT_EQ(0, no);
		EXPECT_EQ(0, nc);
	}
	// After a failure this is null plus 0, an empty range, so both outcomes take the same path.
	t.objectives.assign(o, o + no);
	t.criteria.assign(c, c + nc);
	// The caller owns both arrays and releases them with one call, after the copies above are
	// made.
	s_freeMissionObjectiveSourceRows(o, c);
	return t;
}

TEST_F(ScenarioMission, RowsOfBothFormatsFollowTheRowRules)
{
	const Row obj = missionpkg::objective("obj_a", "all", kObjNode);
	Row bad = obj;
	bad.id = "obj\x01";
	Row high = obj;
	// The two UTF-8 bytes of an accented letter. Both are above 0x7f, and ids are limited to
	// printable ASCII.
	high.id = "obj\xc3\xa9";
	Row nomask = obj;
	nomask.mask = "";
	// The formats part ways in four cases: JSON loads a criterion whose pad, tag, mask or status
	// gives no usable value, while the tab-separated form demands the one its kind works with.
	struct Case {
		const char *name;
		std::vector<Row> rows;
		bool json, tsv; // loads in each format
	} cases[] = {
		{ "objective then criterion", { obj, crit("objective_destroy_object", "tag_3") }, true, true },
		{ "a criterion first", { crit("objective_enter_room", "", "pad_1", "", "0"), obj }, false, false },
		{ "an unknown objective_ kind", { obj, crit("objective_fly") }, false, false },
		{ "kind door", { obj, crit("door") }, false, false },
		{ "enter room without a pad number", { obj, crit("objective_enter_room", "", "pad_x", "", "0") }, true, false },
		{ "destroy without a tag", { obj, crit("objective_destroy_object") }, true, false },
		{ "complete flags without a mask", { obj, crit("objective_complete_flags", "", "", "stage_flag_4") }, true,
				false },
		{ "holograph without a status", { obj, crit("objective_holograph", "tag_1") }, true, false },
		{ "a bad state reference", { obj, crit("objective_complete_flags", "", "", "zz") }, false, false },
		{ "an id not printable", { bad }, false, false },
		{ "an id with bytes from 0x80", { high }, false, false },
		{ "an objective without a mask", { nomask }, false, false },
		{ "no objective row", {}, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.json, parse(missionpkg::jsonTable(c.rows)).ok) << "JSON";
		EXPECT_EQ(c.tsv, parse(missionpkg::tsvTable(c.rows)).ok) << "TSV";
	}
	// The graph node must be a mission objective node and, given a graph, one of its texts.
	Row foreign = obj;
	foreign.node = "level.node:x";
	EXPECT_FALSE(parse(missionpkg::jsonTable({ foreign })).ok);
	// The same row loads with a graph that contains its node text and fails with one that does
	// not.
	EXPECT_TRUE(parse(missionpkg::jsonTable({ obj }), graph()).ok);
	EXPECT_FALSE(parse(missionpkg::jsonTable({ obj }), "{\"nodes\": []}").ok);
}

TEST_F(ScenarioMission, RowsCarryTheirFieldsAndCriteriaBelongByPosition)
{
	// The two names stand for bits 1 and 2, so the mask reads as 3. The text is kept beside the
	// bits.
	Row o2 = missionpkg::objective("obj_b", "agent|special_agent", "mission.objective.source:obj_b");
	Row c1 = crit("objective_enter_room", "", "pad_7", "", "0");
	Row c2 = crit("objective_collect_object", "tag_12", "", "", "");
	c2.id = "obj_zzz"; // belongs to obj_b by position
	c2.match = "0x20";
	Row c3 = crit("objective_fail_flags", "", "", "010", "");
	for (const bool json : { true, false }) {
		SCOPED_TRACE(json ? "JSON" : "TSV");
		const std::vector<Row> rows = { missionpkg::objective("obj_a", "7", kObjNode), c1, o2, c2, c3 };
		const Table t = parse(json ? missionpkg::jsonTable(rows) : missionpkg::tsvTable(rows));
		ASSERT_TRUE(t.ok);
		ASSERT_EQ(2u, t.objectives.size());
		ASSERT_EQ(3u, t.criteria.size());
		EXPECT_STREQ("obj_a", t.objectives[0].objective_id);
		EXPECT_STREQ("text_obj_a", t.objectives[0].text_token);
		EXPECT_EQ(7u, t.objectives[0].difficulty_bits);
		// The criteria lie in one array and each objective owns a run of it: obj_a starts at 0
		// with one, obj_b at 1 with two.
		EXPECT_EQ(0, t.objectives[0].criteria_start);
		EXPECT_EQ(1, t.objectives[0].criteria_count);
		EXPECT_EQ(3u, t.objectives[1].difficulty_bits);
		EXPECT_STREQ("agent|special_agent", t.objectives[1].difficulty_mask);
		EXPECT_EQ(1, t.objectives[1].criteria_start);
		EXPECT_EQ(2, t.objectives[1].criteria_count);
		// The kind name becomes a number: objective_enter_room gives 32 and
		// objective_collect_object gives 28.
		EXPECT_EQ(32, t.criteria[0].type);
		EXPECT_EQ(7, t.criteria[0].pad);
		EXPECT_EQ(-1, t.criteria[0].tag_id);
		EXPECT_EQ(0, t.criteria[0].initial_status);
		EXPECT_EQ(0, t.criteria[0].objective_index);
		EXPECT_EQ(28, t.criteria[1].type);
		EXPECT_EQ(12, t.criteria[1].tag_id);
		EXPECT_EQ(0x20, t.criteria[1].match_value);
		EXPECT_EQ(-1, t.criteria[1].initial_status);
		// Index 1 is obj_b. The criterion's own id, "obj_zzz", is kept as written but does not
		// decide the owner.
		EXPECT_EQ(1, t.criteria[1].objective_index);
		EXPECT_STREQ("obj_zzz", t.criteria[1].objective_id);
		EXPECT_EQ(8u, t.criteria[2].stage_flag_mask) << "010 is octal";
		EXPECT_EQ(0, t.criteria[2].matched);
	}
	// A JSON enter-room row whose pad reference holds no number loads with pad -1.
	const Table t = parse(missionpkg::jsonTable({ missionpkg::objective("obj_a", "all", kObjNode),
			crit("objective_enter_room", "", "pad_x", "", "0") }));
	ASSERT_TRUE(t.ok);
	EXPECT_EQ(-1, t.criteria[0].pad);
	// Many rows grow both arrays past their first sizes.
	std::vector<Row> many;
	// Each round adds one objective and two criteria, which makes 40 and 80. The last objective,
	// number 39, therefore starts at criterion 39 * 2 = 78.
	for (int i = 0; i < 40; i++) {
		many.push_back(missionpkg::objective("o" + std::to_string(i), "all", kObjNode));
		many.push_back(crit("objective_destroy_object", "tag_" + std::to_string(i)));
		many.push_back(crit("objective_marker"));
	}
	const Table big = parse(missionpkg::tsvTable(many));
	ASSERT_TRUE(big.ok);
	EXPECT_EQ(40u, big.objectives.size());
	EXPECT_EQ(80u, big.criteria.size());
	EXPECT_EQ(78, big.objectives[39].criteria_start);
}

TEST_F(ScenarioMission, StageFlagReferencesAndInitialStatusesReadAsWritten)
{
	// The prefix sets the base: "0x10" is 16, "12" is 12 and "010" is 8. A flag name is accepted
	// in JSON but yields no number, so its mask is 0.
	const struct {
		const char *state;
		u32 mask;
	} refs[] = { { "0x10", 16 }, { "12", 12 }, { "010", 8 }, { "stage_flag_4", 0 } };
	for (const auto &r : refs) {
		SCOPED_TRACE(r.state);
		const Table t = parse(missionpkg::jsonTable({ missionpkg::objective("obj_a", "all", kObjNode),
				crit("objective_marker", "", "", r.state) }));
		ASSERT_TRUE(t.ok);
		EXPECT_EQ(r.mask, t.criteria[0].stage_flag_mask);
	}
	// JSON gives the status as a word, the tab-separated form as a number, hex included. They meet
	// in the same values: 0 pending, 1 complete, 2 failed.
	const struct {
		const char *status;
		bool json;
		s32 initial;
	} statuses[] = { { "failed", true, 2 }, { "complete", true, 1 }, { "pending", true, 0 }, { "", true, -1 },
		{ "2", false, 2 }, { "0x1", false, 1 }, { "", false, -1 } };
	for (const auto &s : statuses) {
		SCOPED_TRACE(s.status);
		const std::vector<Row> rows = { missionpkg::objective("obj_a", "all", kObjNode),
			crit("objective_marker", "", "", "", s.status) };
		const Table t = parse(s.json ? missionpkg::jsonTable(rows) : missionpkg::tsvTable(rows));
		ASSERT_TRUE(t.ok);
		EXPECT_EQ(s.initial, t.criteria[0].initial_status);
		EXPECT_EQ(s.initial, t.criteria[0].runtime_status);
	}
	// A tab-separated status that reads no digit fails the table.
	EXPECT_FALSE(parse(missionpkg::tsvTable({ missionpkg::objective("obj_a", "all", kObjNode),
							   crit("objective_marker", "", "", "", "done") }))
						 .ok);
}

TEST_F(ScenarioMission, TabSeparatedTextKeepsItsLineAndFieldRules)
{
	// Any text serves as the header, because the first line that is not blank is passed over
	// unread.
	const std::string head = "header line\n";
	// Five columns, ending at the graph node, are enough for an objective row.
	const std::string row = "obj_a\tobjective\ttok\tall\t" + kObjNode;
	EXPECT_TRUE(parse("\n\n" + head + "\r\n" + row + "\r\n\n").ok) << "blank lines and CR LF";
	EXPECT_FALSE(parse(head + "obj_a\tobjective\ttok\tall").ok) << "no graph node column";
	EXPECT_FALSE(parse(row + "\n").ok) << "the first line is the header";
	EXPECT_FALSE(parse(head + "\tobjective\ttok\tall\t" + kObjNode).ok) << "an empty id";
}

TEST_F(ScenarioMission, DifficultyMasksParseNumbersNamesAndAll)
{
	// Names add their bits, and "|", a space, "/" and "+" separate them: "special+vantis" is 2 | 8
	// = 10. An unknown name voids the whole mask, so "agent,boss" gives 0 and not 1, and "all" is
	// refused when another name follows it.
	const struct {
		const char *text;
		s32 ok;
		u32 bits;
	} cases[] = { { "agent|special_agent", 1, 3 }, { "all", 1, 15 }, { "ALL", 1, 15 }, { "7", 1, 7 }, { "0x3", 1, 3 },
		{ "a sa va qv", 1, 15 }, { "velnar_agent/qorvane_vell", 1, 12 }, { "special+vantis", 1, 10 },
		{ "agent,boss", 0, 0 }, { "", 0, 0 }, { "||", 0, 0 }, { "all,agent", 0, 0 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		// 99 is no expected result, so a 0 after a refusal shows that the function wrote it.
		u32 bits = 99;
		EXPECT_EQ(c.ok, s_parseDifficultyMask(c.text, &bits));
		EXPECT_EQ(c.bits, bits);
	}
	u32 bits = 99;
	EXPECT_EQ(0, s_parseDifficultyMask(nullptr, &bits));
	EXPECT_EQ(0u, bits);
}

TEST_F(ScenarioMission, LoaderReadsAnArchiveMemberAndNamesARefusedTable)
{
	asset_entry *m = mission("mod:mission_stage", graph(),
			{ { "objectives.json", missionpkg::jsonTable(oneObjective()) }, { "bad.json", missionpkg::jsonTable({}) } });
	const std::string a = archiveOf(m);
	scenario_source_objective_node *o = nullptr;
	scenario_source_objective_criteria *c = nullptr;
	s32 no = 0, nc = 0;
	ASSERT_EQ(1, s_loadMissionObjectiveSourceRows((a + "::objectives.json").c_str(), "", &o, &no, &c, &nc));
	EXPECT_EQ(1, no);
	EXPECT_EQ(1, nc);
	// Freed at this point because the loads below overwrite both pointers.
	s_freeMissionObjectiveSourceRows(o, c);
	LogMark mark;
	EXPECT_EQ(0, s_loadMissionObjectiveSourceRows((a + "::bad.json").c_str(), "", &o, &no, &c, &nc));
	EXPECT_EQ(1u, mark.count("(row 0: the table holds no objective)"));
	EXPECT_EQ(0, s_loadMissionObjectiveSourceRows((a + "::missing.json").c_str(), "", &o, &no, &c, &nc));
	// The pointer held the freed address before the two failing loads, so null shows that a failed
	// load clears it.
	EXPECT_EQ(nullptr, o);
}

// Strictness for ASSET_MISSION turns a search without a result, which otherwise just returns 0,
// into an exit with code 1. The statement runs in a child process, since the exit would end the
// test program.
TEST(ScenarioMissionDeath, MissionStrictnessMakesAMissingMissionFatal)
{
	// In this style gtest starts the test program anew for the child, so the statement sets up its
	// own base folder, catalog and strict type.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
			{
				romtest::startBase("scenario_mission_strict");
				assetCatalogInit();
				asset_entry *s = assetCatalogRegister("mod:scenario_lonely", ASSET_SCENARIO);
				assetSourceDebugSetOnlyType(ASSET_MISSION);
				s_activateMissionGraphForScenario(s);
			},
			::testing::ExitedWithCode(1),
			scntest::literal("ASSET.SOURCE_ONLY: Mission graph source 'mod:scenario_lonely' at (missing) is not "
							 "usable (no mission catalog entry for scenario); refusing legacy mission/setup fallback."));
}

} // namespace
