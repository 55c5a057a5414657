// The active graph state and its node kind table, the setup references,
// graph text validation with its failure reports, and row counting.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "asset_source_debug.h"
#include "log_fixture.h"
#include "../romimport/romimport_test_util.h"
#include "scenario/scenario_source_internal.h"
#include "scenario_test_util.h"

namespace {

// The result holds pointers into the table itself, in table order, not copies. The test below
// relies on this when it adds 1 to an entry to find its neighbour. A group without rows gives an
// empty vector, which callers that use front() or back() must not meet.
std::vector<const scenario_source_node_kind *> kindsOfGroup(s32 group)
{
	s32 n = 0;
	const scenario_source_node_kind *k = scenarioSourceNodeKinds(&n);
	std::vector<const scenario_source_node_kind *> out;
	for (s32 i = 0; i < n; i++) {
		if (k[i].group == group) {
			out.push_back(&k[i]);
		}
	}
	return out;
}

// Returns the position in the table, or -1 for an unknown kind. Several callers use the result as
// an index without a check, so the kinds they name must exist.
s32 censusIndex(const char *kind)
{
	s32 n = 0;
	const scenario_source_node_kind *k = scenarioSourceNodeKinds(&n);
	for (s32 i = 0; i < n; i++) {
		if (strcmp(k[i].kind, kind) == 0) {
			return i;
		}
	}
	return -1;
}

// The table ties each node kind to a count field and, for AI actions and conditions, to a log
// flag, both by name and by offset. The order of the rows is fixed as well, so adding or moving a
// kind means changing the totals and the neighbours checked here.
TEST(ScenarioGraphState, KindTableCountsGroupsAndCensusOrder)
{
	s32 n = 0;
	const scenario_source_node_kind *k = scenarioSourceNodeKinds(&n);
	ASSERT_EQ(426, n);
	s32 ai = 0;
	std::set<std::string> kinds, flags, counts;
	std::set<s32> groups;
	size_t lastCount = 0, lastFlag = 0;
	for (s32 i = 0; i < n; i++) {
		SCOPED_TRACE(k[i].kind);
		kinds.insert(k[i].kind);
		counts.insert(k[i].count_member);
		if (k[i].group) {
			groups.insert(k[i].group);
		}
		// Strictly rising offsets also mean that no two kinds share a count field.
		EXPECT_GT(k[i].count_offset, lastCount) << "counts stand in census order";
		lastCount = k[i].count_offset;
		if (strncmp(k[i].kind, "scenario.ai.action.", 19) == 0 || strncmp(k[i].kind, "scenario.ai.condition.", 22) == 0) {
			ai++;
			// This must be fatal, since a null name would be turned into a std::string below.
			ASSERT_NE(nullptr, k[i].flag_member);
			// Equal offsets are allowed here, unlike for the counts, because two neighbouring
			// kinds share one flag.
			EXPECT_GE(k[i].flag_offset, lastFlag) << "flags stand in census order";
			lastFlag = k[i].flag_offset;
			flags.insert(k[i].flag_member);
		} else {
			EXPECT_EQ(nullptr, k[i].flag_member);
		}
	}
	EXPECT_EQ(426u, kinds.size());
	EXPECT_EQ(426u, counts.size());
	// The six other rows are the five listed in firstFive and the navigation paths source.
	EXPECT_EQ(420, ai);
	// One fewer than the 420 AI kinds, because the two target2 distance conditions share a flag.
	EXPECT_EQ(419u, flags.size());
	EXPECT_EQ(68u, groups.size());
	// Groups run from 1 to 68, and the numbers just outside on both sides have no reason text.
	EXPECT_EQ(nullptr, scenarioSourceGroupReason(0));
	EXPECT_EQ(nullptr, scenarioSourceGroupReason(69));
	EXPECT_STREQ("missing executable global settings source node", scenarioSourceGroupReason(1));
	EXPECT_STREQ("missing executable AI quip/setup shuffle action source nodes", scenarioSourceGroupReason(68));

	// The census order and its exceptions.
	const char *firstFive[] = { "scenario.trigger.volume.source", "scenario.pads.source", "scenario.navigation.generate",
		"scenario.global.settings.source", "scenario.ai.lists.source" };
	for (s32 i = 0; i < 5; i++) {
		EXPECT_STREQ(firstFive[i], k[i].kind);
	}
	// Group 0 marks a kind that belongs to no group, which is why the loop above leaves it out of
	// the set.
	EXPECT_EQ(0, k[0].group);
	EXPECT_STREQ("scenario.ai.action.stop", k[5].kind);
	EXPECT_EQ(censusIndex("scenario.ai.action.set_player_dead_list") + 1, censusIndex("scenario.navigation.paths.source"))
			<< "group 17 follows group 15";
	EXPECT_EQ(censusIndex("scenario.ai.condition.if_can_see_target") + 1,
			censusIndex("scenario.ai.action.increase_squadron_alertness"));
	EXPECT_EQ(censusIndex("scenario.ai.condition.if_target_y_difference_less_than") + 1,
			censusIndex("scenario.ai.action.try_attack_amount"));
	// Group 52 is split in the table: its first nine rows, then group 53, then the rest of 52.
	// Group 64 stands before group 63. The pointer comparisons hold only because all four vectors
	// point into the same table.
	const auto g52 = kindsOfGroup(52), g53 = kindsOfGroup(53), g63 = kindsOfGroup(63), g64 = kindsOfGroup(64);
	EXPECT_STREQ("scenario.ai.condition.if_stage_id_greater_than", g52[8]->kind);
	EXPECT_EQ(g52[8] + 1, g53.front());
	EXPECT_EQ(g53.back() + 1, g52[9]);
	EXPECT_EQ(g64.back() + 1, g63.front());

	// Member names and their exceptions.
	const scenario_source_node_kind *go = &k[censusIndex("scenario.ai.action.go_to_pad_preset")];
	// The kind says go_to, but both member names say goto, so member names cannot be derived from
	// the kind by rule.
	EXPECT_STREQ("level_ai_goto_pad_preset_node_count", go->count_member);
	EXPECT_STREQ("ai_action_goto_pad_preset_logged", go->flag_member);
	// This condition has a flag with the ai_action_ prefix, while if_idle below uses
	// ai_condition_.
	EXPECT_STREQ("ai_action_if_coop_mode_logged", k[censusIndex("scenario.ai.condition.if_coop_mode")].flag_member);
	EXPECT_STREQ("ai_condition_if_idle_logged", k[censusIndex("scenario.ai.condition.if_idle")].flag_member);
	const auto *lt = &k[censusIndex("scenario.ai.condition.if_distance_to_target2_less_than")];
	const auto *gt = &k[censusIndex("scenario.ai.condition.if_distance_to_target2_greater_than")];
	EXPECT_STREQ("ai_action_if_distance_to_target2_logged", lt->flag_member);
	EXPECT_EQ(lt->flag_offset, gt->flag_offset);
	// The offsets are compared with real struct fields, since the name strings alone would not
	// show that an entry points at the right one.
	EXPECT_EQ(offsetof(scenario_source_graph_state, level_ai_stop_node_count), k[5].count_offset);
	EXPECT_EQ(offsetof(scenario_source_graph_state, ai_action_if_distance_to_target2_logged), gt->flag_offset);
	// Row 1 is the pads source. Writing its field directly and reading 7 back through the table
	// shows that the accessor applies the stored offset.
	s_ActiveScenarioGraphs.level_pad_node_count = 7;
	EXPECT_EQ(7, *scenarioSourceNodeCount(&s_ActiveScenarioGraphs, &k[1]));
	s_resetActiveScenarioGraphs();
}

// The two counts work together: the total equals the number of kinds, and each kind occurs once,
// so the generated graph can hold no kind that the table lacks.
TEST(ScenarioGraphState, GeneratorWritesOneNodeOfEveryKind)
{
	const std::string dir = romtest::startBase("scenario_kinds");
	const std::string pkg = dir + "/kinds.qvscenario";
	ASSERT_FALSE(scntest::makePackage(pkg, R"({"level_graph": {"scenario": "mod:s"}})").empty());
	std::string graph;
	ASSERT_EQ(0, romtest::sh("unzip -p '" + pkg + "' level.graph.json", &graph));
	// Python's parser gives a second opinion on the syntax, because the counts below only search
	// the text.
	EXPECT_EQ(0, romtest::sh("unzip -p '" + pkg + "' level.graph.json | " + romtest::python3()
							 + " -c 'import json, sys; json.load(sys.stdin)'"))
			<< "the generated graph is valid JSON";
	s32 n = 0;
	const scenario_source_node_kind *k = scenarioSourceNodeKinds(&n);
	EXPECT_EQ(n, s_countTextOccurrences(graph.c_str(), "\"kind\": \"scenario."));
	for (s32 i = 0; i < n; i++) {
		// The quotes around the name keep a kind from being found inside a longer one.
		EXPECT_EQ(1, s_countTextOccurrences(graph.c_str(), ("\"" + std::string(k[i].kind) + "\"").c_str())) << k[i].kind;
	}
}

TEST(ScenarioGraphState, ResetFreesTheRowsAndZeroesEverything)
{
	scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	// The four arrays belong to the graph state. Reset has to free them before it clears the
	// pointers.
	s->setup_links = (scenario_source_setup_link *)malloc(32);
	s->level_volumes = (scenario_source_volume_row *)malloc(32);
	s->mission_objectives = (scenario_source_objective_node *)malloc(32);
	s->mission_objective_criteria = (scenario_source_objective_criteria *)malloc(32);
	// The fields set here are spread over strings, hashes, flags and counters, so a reset that
	// clears only some of them is noticed.
	strcpy(s->scenario_id, "mod:s");
	strcpy(s->paths_path, "p::x");
	strcpy(s->nav_source_hashes.paths, "ab");
	s->level_graph_active = s->mission_graph_active = 1;
	s->level_ai_stop_node_count = 1;
	s->ai_action_if_distance_to_target2_logged = 1;
	s->mission_phase_node_count = 3;
	strcpy(s->mission_phase_state, "end");
	s_resetActiveScenarioGraphs(); // the four arrays are freed (ASan reports a leak otherwise)
	static const scenario_source_graph_state zero = {};
	// Comparing raw bytes covers the padding too, so the record must be cleared as a whole and not
	// field by field. The static zero record has zeroed padding.
	EXPECT_EQ(0, memcmp(&zero, s, sizeof(zero)));
	s_resetActiveScenarioGraphs(); // on a zero record too
	s_freeMissionObjectiveSourceRows(nullptr, nullptr);
}

// Two numbers are kept for records: how many were listed, and how many could be stored for lookup.
// The first goes on past the cap of 4096, so 5000 records and two characters give 5002 listed but
// 4096 stored.
TEST(ScenarioGraphState, SetupReferencesKeepTheFirstListedRecords)
{
	s_resetActiveScenarioGraphs();
	s_activeGraphBeginSourceSetupRefs();
	for (s32 i = 0; i < 5000; i++) {
		s_activeGraphAddSourceSetupRecord(i, 0, 0);
	}
	s_activeGraphAddSourceSetupRecord(-1, 1, -1); // a character without a number
	s_activeGraphAddSourceSetupRecord(7, 1, 44);
	const scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	EXPECT_EQ(5002, s->source_setup_record_count);
	EXPECT_EQ(4096, s->source_setup_record_ref_count);
	// Orders 0 to 4095 fill the table, and later ones are counted but cannot be found.
	EXPECT_EQ(1, s_sourceSetupContainsRecordOrder(4095));
	EXPECT_EQ(0, s_sourceSetupContainsRecordOrder(4096));
	EXPECT_EQ(0, s_sourceSetupContainsRecordOrder(4999));
	EXPECT_EQ(0, s_sourceSetupContainsRecordOrder(-1));
	// Both characters are counted, but the one numbered -1 gets no reference, and asking for -1
	// finds nothing.
	EXPECT_EQ(2, s->source_setup_chr_count);
	EXPECT_EQ(1, s->source_setup_chr_ref_count);
	EXPECT_EQ(1, s_sourceSetupContainsChrnum(44));
	EXPECT_EQ(0, s_sourceSetupContainsChrnum(-1));
	// The 5000 plain records passed 0 as their third argument. It must not be taken for character
	// 0, since their second argument was 0.
	EXPECT_EQ(0, s_sourceSetupContainsChrnum(0));
	s_activeGraphBeginSourceSetupRefs();
	EXPECT_EQ(0, s->source_setup_record_count);
	// Beginning a new list drops the old references along with the counts.
	EXPECT_EQ(0, s_sourceSetupContainsChrnum(44));
}

TEST(ScenarioGraphState, BoundPathsServeOnlyTheActiveScenario)
{
	s_resetActiveScenarioGraphs();
	asset_entry active = {}, other = {}, unnamed = {};
	strcpy(active.id, "mod:s");
	strcpy(other.id, "mod:t");
	strcpy(s_ActiveScenarioGraphs.scenario_id, "mod:s");
	char out[16] = "junk";
	// The ids already match here, so it is the missing active flag that makes this call return 0.
	EXPECT_EQ(0, s_activeGraphPathForScenario(&active, "p::pads.json", out, sizeof(out)));
	s_ActiveScenarioGraphs.level_graph_active = 1;
	struct Case {
		const asset_entry *scenario;
		const char *path;
		size_t n;
		s32 result;
		const char *expected;
	} cases[] = {
		{ &active, "p::pads.json", sizeof(out), 1, "p::pads.json" },
		{ &active, "p::a_long_member.json", 8, 1, "p::a_lo" },
		{ &other, "p::pads.json", sizeof(out), 0, "" },
		{ &unnamed, "p::pads.json", sizeof(out), 0, "" },
		{ nullptr, "p::pads.json", sizeof(out), 0, "" },
		{ &active, "", sizeof(out), 0, "" },
	};
	for (const Case &c : cases) {
		// Clearing the buffer first keeps a path copied for an earlier row from showing up in a
		// refused one.
		strcpy(out, "");
		EXPECT_EQ(c.result, s_activeGraphPathForScenario(c.scenario, c.path, out, c.n)) << c.path;
		EXPECT_STREQ(c.expected, out);
	}
	s_resetActiveScenarioGraphs();
}

// The type selects the prefix of the log line and, for a mission, two further tests on the nodes.
struct GraphCase {
	asset_type_e type;
	const char *text;
	const char *reason; // null: passes
};

TEST(ScenarioGraphText, ValidationReportsTheFirstFailingTestInOrder)
{
	romtest::startBase("scenario_graph_text");
	// Type 0 makes no type strict, so a failure is logged and returned. With a strict type it
	// would end the program.
	assetSourceDebugSetOnlyType(0);
	// Each row supplies what the one before it lacked, which shows the order of the tests. A
	// "nodes" array nested in another object does not make up for an empty one at the top. Either
	// "links" or "edges" will do. A mission needs objective nodes first and then one of the source
	// kinds: plain "mission.objective" passes the first test and fails the second, before the
	// missing links are reported.
	const GraphCase cases[] = {
		{ ASSET_SCENARIO, "", "empty file" },
		{ ASSET_SCENARIO, R"({"schema": "other"})", "schema mismatch" },
		{ ASSET_SCENARIO, R"({"schema": "qv.level"})", "missing scenario reference" },
		{ ASSET_SCENARIO, R"({"schema": "qv.level", "scenario": "mod:s"})", "missing nodes" },
		{ ASSET_SCENARIO, R"({"schema": "qv.level", "scenario": "mod:s", "nodes": [], "n2": {"nodes": [1]}})",
				"empty nodes" },
		{ ASSET_SCENARIO, R"({"schema": "qv.level", "scenario": "mod:s", "nodes":[], "links": []})", "empty nodes" },
		{ ASSET_SCENARIO, R"({"schema": "qv.level", "scenario": "mod:s", "nodes": [{}]})", "missing links or edges" },
		{ ASSET_SCENARIO, R"({"schema": "qv.level", "scenario": "mod:s", "nodes": [{}], "edges": []})", nullptr },
		{ ASSET_MISSION, R"({"schema": "qv.level", "scenario": "mod:s", "nodes": [{}], "edges": []})",
				"missing mission objective nodes" },
		{ ASSET_MISSION, R"({"schema": "qv.level", "scenario": "mod:s", "nodes": [{"kind": "mission.objective"}]})",
				"missing executable mission objective source nodes" },
		{ ASSET_MISSION,
				R"({"schema": "qv.level", "scenario": "mod:s", "nodes": [{"kind": "mission.objective.criteria.source"}]})",
				"missing links or edges" },
		{ ASSET_MISSION,
				R"({"schema": "qv.level", "scenario": "mod:s", "nodes": [{"kind": "mission.objective.source"}], "links": []})",
				nullptr },
	};
	for (const GraphCase &c : cases) {
		SCOPED_TRACE(c.text);
		LogMark mark;
		EXPECT_EQ(c.reason ? 0 : 1, s_validateGraphText(c.type, "mod:s", "pkg::g.json", c.text, "qv.level", "mod:s"));
		const std::string tag = c.type == ASSET_MISSION ? "MISSION.GRAPH: " : "SCENARIO.GRAPH: ";
		if (c.reason) {
			EXPECT_EQ(1u, mark.count((tag + "graph source 'mod:s' at pkg::g.json is not usable (" + c.reason + ")").c_str()));
		} else {
			// A graph that passes must leave no graph line in the log at all.
			EXPECT_EQ(0u, mark.count(".GRAPH:"));
		}
	}
	LogMark mark;
	// Null text counts as an empty file. An empty or null id prints as '?', a missing path as
	// "(missing)", and a null reason becomes "invalid graph".
	EXPECT_EQ(0, s_validateGraphText(ASSET_SCENARIO, "", "", nullptr, "qv.level", nullptr));
	s_graphFailure(ASSET_SCENARIO, nullptr, nullptr, nullptr);
	EXPECT_EQ(1u, mark.count("SCENARIO.GRAPH: graph source '?' at (missing) is not usable (empty file)"));
	EXPECT_EQ(1u, mark.count("SCENARIO.GRAPH: graph source '?' at (missing) is not usable (invalid graph)"));
}

TEST(ScenarioGraphTextDeath, StrictTypesEndTheProgram)
{
	// In this style the child process runs the test binary afresh instead of going on from a fork.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The strict type is set inside the child, so it does not reach this process. The text has no
	// scenario reference, but null is passed as the expected one, so that test is skipped and the
	// missing nodes are reported.
	EXPECT_EXIT(
			{
				romtest::startBase("scenario_graph_strict");
				assetSourceDebugSetOnlyType(ASSET_SCENARIO);
				s_validateGraphText(ASSET_SCENARIO, "mod:s", "pkg::level.graph.json", "{\"schema\": \"qv.level\"}",
						"qv.level", nullptr);
			},
			::testing::ExitedWithCode(1),
			scntest::literal("ASSET.SOURCE_ONLY: Scenario graph source 'mod:s' at pkg::level.graph.json is not usable "
							 "(missing nodes); refusing legacy mission/setup fallback."));
	// Here the failure report is called directly with an empty path and reason, and it fills in
	// both before it exits.
	EXPECT_EXIT(
			{
				romtest::startBase("scenario_graph_strict2");
				assetSourceDebugSetOnlyType(ASSET_MISSION);
				s_graphFailure(ASSET_MISSION, "mod:mission", "", "");
			},
			::testing::ExitedWithCode(1),
			scntest::literal("ASSET.SOURCE_ONLY: Mission graph source 'mod:mission' at (missing) is not usable "
							 "(invalid graph); refusing legacy mission/setup fallback."));
	// Strictness for another type leaves a warning.
	romtest::startBase("scenario_graph_other_type");
	assetSourceDebugSetOnlyType(ASSET_MISSION);
	LogMark mark;
	s_graphFailure(ASSET_SCENARIO, "mod:s", "p", "r");
	// The strict type is global to the process. It is cleared so that a later test's expected
	// failure does not end the run.
	assetSourceDebugSetOnlyType(0);
	EXPECT_EQ(1u, mark.count("SCENARIO.GRAPH: graph source 'mod:s' at p is not usable (r)"));
}

TEST(ScenarioGraphText, RowsAreCountedAndHashed)
{
	const std::string dir = romtest::startBase("scenario_rows");
	struct Case {
		const char *text;
		s32 ok, rows;
	} cases[] = {
		{ "{\"schema\": \"qv2.t\", \"rows\": [ {\"a\": {\"b\": \"}\"}} ,\n\t{}, {} ]}", 1, 3 },
		{ "{\"schema\": \"qv2.t\", \"rows\": []}", 1, 0 },
		{ "{\"schema\": \"qv2.t\", \"rows\": [{}, {}", 1, 2 },
		{ "{\"schema\": \"qv2.t\", \"rows\": [{}, 5, {}]}", 0, 0 },
		{ "{\"schema\": \"qv2.t\", \"rows\": [{}, {\"open\": [1]", 0, 0 },
		{ "{\"schema\": \"qv2.other\", \"rows\": [{}]}", 0, 0 },
		{ "{\"schema\": \"qv2.t\", \"rows\": {}}", 0, 0 },
		{ "{\"schema\": \"qv2.t\"}", 0, 0 },
	};
	s32 i = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const std::string path = dir + "/rows" + std::to_string(i++) + ".json";
		// The length comes from strlen, so the terminator is not written and does not enter the
		// hash.
		qvtest::writeBytes(path, qvtest::Bytes(c.text, c.text + strlen(c.text)));
		// The -1 and the "x" below are values that no call should leave behind, so each result is
		// known to be written.
		s32 rows = -1;
		char hash[65] = "x";
		EXPECT_EQ(c.ok, s_countAndHashSourceJsonRows(path.c_str(), "qv2.t", &rows, hash));
		EXPECT_EQ(c.rows, rows);
		std::string expected;
		// The sha256sum tool gives an independent value. The refused rows need the right hash as
		// well.
		ASSERT_EQ(0, romtest::sh("sha256sum '" + path + "' | cut -c1-64", &expected));
		EXPECT_EQ(expected.substr(0, 64), hash) << "the hash is written before the rows are checked";
	}
	s32 rows = -1;
	char hash[65] = "x";
	// A file that cannot be read still sets both results, to 0 rows and an empty hash, so a caller
	// does not see old values.
	EXPECT_EQ(0, s_countAndHashSourceJsonRows((dir + "/none.json").c_str(), "qv2.t", &rows, hash));
	EXPECT_EQ(0, rows);
	EXPECT_STREQ("", hash);
	EXPECT_EQ(0, s_countAndHashSourceJsonRows("", "qv2.t", &rows, hash));
}

} // namespace
