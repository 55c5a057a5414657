// Navigation of a scenario stage: generation from pads and paths (order,
// links with direction bits, waygroups as connected parts, checked against
// networkx on random graphs), the padfile in its narrow and wide forms
// (decoded by the python reader of the layout), the wide-offset side
// channel, and a stage's pads loaded from generated packages with every
// note and error line.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "log_fixture.h"
#include "scenario_stage_test_util.h"

using scnstage::json;
using scnstage::table;

namespace {

// Direction bits ORed onto a neighbour's index within one u32, so the tables below write a link as
// index | OUT.
constexpr u32 OUT = SCENARIO_SEGMENT_OUTWARD, IN = SCENARIO_SEGMENT_INWARD;

// Makes pads traceable: pos[0] is the pad number and look[0] its negative, so a cover shows which
// pad it was copied from. Rooms run from 1 to 5 and repeat; pad 7, for example, is in room 3.
std::vector<scenario_source_pad_row_t> padRows(int n)
{
	std::vector<scenario_source_pad_row_t> rows((size_t)n);
	for (int i = 0; i < n; i++) {
		rows[(size_t)i] = {};
		rows[(size_t)i].room = 1 + i % 5;
		rows[(size_t)i].pos[0] = (f32)i;
		rows[(size_t)i].look[2] = 1.0f;
		rows[(size_t)i].look[0] = (f32)-i;
	}
	return rows;
}

/* The path table of path rows given as (flags, pad tokens). */
void loadPaths(const std::vector<std::pair<int, std::vector<std::string>>> &paths, scenario_source_path_table_t *out)
{
	// Path i is named "path_i" by its position. The function returns void because ASSERT_EQ
	// requires it, and the caller frees the filled table with s_freePathTable.
	json rows = json::array();
	for (size_t i = 0; i < paths.size(); i++) {
		rows.push_back({ { "path_ref", "path_" + std::to_string(i) }, { "flags", paths[i].first },
				{ "pads", paths[i].second } });
	}
	ASSERT_EQ(1, s_loadPathSourceRows(table("qv2.scenario.paths.v1", rows).c_str(), out)) << out->error;
}

// A vector compares by content and stays usable after s_freeNavigation has released the list.
std::vector<u32> values(const scenario_source_segment_list_t &l)
{
	return std::vector<u32>(l.values, l.values + l.count);
}

TEST(ScenarioNavGenerate, OrderLinksAndGroupsFromPadsAndPaths)
{
	using Links = std::vector<std::vector<u32>>;
	// Pads named by paths come first, in order of first appearance, then the rest by ascending
	// number. The chain through all pads is built only when there is no path; with one, a pad that
	// no path names stays alone in its group.
	struct Case {
		const char *name;
		int pads;
		std::vector<std::pair<int, std::vector<std::string>>> paths;
		std::vector<s32> order; // pad of each waypoint
		// Links hold waypoint indexes, not pad numbers: with the order 4, 2, 0, 1, 3, 5 the link
		// between pads 4 and 2 reads { 1 } and { 0 }. A step takes the direction of the element it
		// starts from, and the way back gets the opposite bit: "pad_3_outward" then "pad_4" gives
		// 1 | OUT and 0 | IN.
		Links neighbours;
		Links groups;
	} cases[] = {
		{ "five pads, no paths: one chain", 5, {}, { 0, 1, 2, 3, 4 }, { { 1 }, { 0, 2 }, { 1, 3 }, { 2, 4 }, { 3 } },
				{ { 0, 1, 2, 3, 4 } } },
		{ "a path over pads 4, 2", 6, { { 0, { "pad_4", "pad_2" } } }, { 4, 2, 0, 1, 3, 5 },
				{ { 1 }, { 0 }, {}, {}, {}, {} }, { { 0, 1 }, { 2 }, { 3 }, { 4 }, { 5 } } },
		{ "a circular path over three pads closes", 4, { { 1, { "pad_1", "pad_2", "pad_3" } } }, { 1, 2, 3, 0 },
				{ { 1, 2 }, { 0, 2 }, { 1, 0 }, {} }, { { 0, 1, 2 }, { 3 } } },
		{ "a circular path over two pads does not", 2, { { 1, { "pad_0", "pad_1" } } }, { 0, 1 }, { { 1 }, { 0 } },
				{ { 0, 1 } } },
		{ "an outward step", 5, { { 0, { "pad_3_outward", "pad_4" } } }, { 3, 4, 0, 1, 2 },
				{ { 1 | OUT }, { 0 | IN }, {}, {}, {} }, { { 0, 1 }, { 2 }, { 3 }, { 4 } } },
		{ "a pair linked twice keeps one entry with both bits", 3,
				{ { 0, { "pad_1_outward", "pad_2" } }, { 0, { "pad_2_outward", "pad_1" } } }, { 1, 2, 0 },
				{ { 1 | OUT | IN }, { 0 | IN | OUT }, {} }, { { 0, 1 }, { 2 } } },
		{ "a repeated pad adds no link", 3, { { 0, { "pad_2", "pad_2", "pad_0" } } }, { 2, 0, 1 },
				{ { 1 }, { 0 }, {} }, { { 0, 1 }, { 2 } } },
		{ "a circular inward path closes with the last element's bits", 3,
				{ { 1, { "pad_0", "pad_1", "pad_2_inward" } } }, { 0, 1, 2 }, { { 1, 2 | OUT }, { 0, 2 }, { 1, 0 | IN } },
				{ { 0, 1, 2 } } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<scenario_source_pad_row_t> pads = padRows(c.pads);
		scenario_source_path_table_t paths = {};
		loadPaths(c.paths, &paths);
		scenario_source_navigation_t nav = {};
		ASSERT_EQ(1, s_generateNavigationTablesFromPads(pads.data(), c.pads, &paths, &nav));
		// One waypoint and one cover for each pad; the loop below relies on both counts for its
		// indexing.
		ASSERT_EQ(c.pads, nav.waypoint_count);
		ASSERT_EQ(c.pads, nav.cover_count);
		Links neighbours, groups;
		for (int i = 0; i < c.pads; i++) {
			EXPECT_EQ(c.order[(size_t)i], nav.waypoints[i].padnum) << i;
			EXPECT_EQ(0, nav.waypoints[i].step);
			neighbours.push_back(values(nav.waypoints[i].neighbours));
			// Covers copy the waypoint's pad position and look, with flags 0.
			EXPECT_EQ((f32)c.order[(size_t)i], nav.covers[i].pos[0]);
			EXPECT_EQ((f32)-c.order[(size_t)i], nav.covers[i].look[0]);
			EXPECT_EQ(0u, nav.covers[i].flags);
		}
		for (int g = 0; g < nav.waygroup_count; g++) {
			groups.push_back(values(nav.waygroups[g].waypoints));
			// A link between two generated groups would have made them one connected part, so they
			// have no neighbours.
			EXPECT_EQ(0, nav.waygroups[g].neighbours.count);
			for (u32 w : groups.back()) {
				EXPECT_EQ(g, nav.waypoints[w].groupnum);
			}
		}
		EXPECT_EQ(c.neighbours, neighbours);
		EXPECT_EQ(c.groups, groups);
		s_freeNavigation(&nav);
		s_freePathTable(&paths);
	}
}

TEST(ScenarioNavGenerate, LimitsAndRefusals)
{
	// One row more than the limit of 16384, so the same array serves the refusal, the largest
	// accepted count and the small counts further down.
	std::vector<scenario_source_pad_row_t> pads = padRows(16385);
	scenario_source_navigation_t nav = {};
	EXPECT_EQ(0, s_generateNavigationTablesFromPads(pads.data(), 16385, nullptr, &nav));
	ASSERT_EQ(1, s_generateNavigationTablesFromPads(pads.data(), 16384, nullptr, &nav));
	EXPECT_EQ(16384, nav.waypoint_count);
	EXPECT_EQ(1, nav.waygroup_count);
	// A chain of n waypoints has n - 1 edges. Each is counted once although both ends store it.
	EXPECT_EQ(16383, s_countNavigationWaypointEdges(&nav));
	// Generation replaces what the record held; zero pads give empty tables.
	ASSERT_EQ(1, s_generateNavigationTablesFromPads(pads.data(), 0, nullptr, &nav));
	EXPECT_EQ(0, nav.waypoint_count);
	EXPECT_EQ(nullptr, nav.waypoints);
	EXPECT_EQ(0, s_generateNavigationTablesFromPads(nullptr, 3, nullptr, &nav));
	EXPECT_EQ(0, s_generateNavigationTablesFromPads(pads.data(), -1, nullptr, &nav));

	// A path pad beyond the pads fails and leaves the record empty.
	scenario_source_path_table_t paths = {};
	loadPaths({ { 0, { "pad_0", "pad_9" } } }, &paths);
	// The record is filled first, so the 0 after the failing call shows that it was emptied.
	ASSERT_EQ(1, s_generateNavigationTablesFromPads(pads.data(), 5, nullptr, &nav));
	EXPECT_EQ(0, s_generateNavigationTablesFromPads(pads.data(), 5, &paths, &nav));
	EXPECT_EQ(0, nav.waypoint_count);
	s_freePathTable(&paths);

	// Edges to nowhere are ignored; a neighbour beyond the table fails the grouping.
	ASSERT_EQ(1, s_generateNavigationTablesFromPads(pads.data(), 3, nullptr, &nav));
	// Three pads in a chain have 2 edges. An index equal to the table size, a negative index and a
	// link from a waypoint to itself all return 1 and leave the count at 2.
	EXPECT_EQ(1, s_generatedNavigationAddEdge(&nav, 0, 3, 0));
	EXPECT_EQ(1, s_generatedNavigationAddEdge(&nav, -1, 0, 0));
	EXPECT_EQ(1, s_generatedNavigationAddEdge(&nav, 1, 1, 0));
	EXPECT_EQ(2, s_countNavigationWaypointEdges(&nav));
	// Puts index 7 straight into the list, around the range check of s_generatedNavigationAddEdge,
	// so that the grouping meets it.
	EXPECT_EQ(1, s_segmentListAppendOrMerge(&nav.waypoints[0].neighbours, 7));
	EXPECT_EQ(0, s_generateNavigationWaygroupsFromEdges(&nav));
	s_freeNavigation(&nav);
	EXPECT_EQ(0, s_generateNavigationWaygroupsFromEdges(&nav));
	// Reversing swaps the two direction bits and keeps the index 5. With both bits set the value
	// comes out unchanged.
	EXPECT_EQ(5u | IN, s_reverseSegmentFlags(5u | OUT));
	EXPECT_EQ(5u | IN | OUT, s_reverseSegmentFlags(5u | IN | OUT));
}

// Holds the pool that padfile buffers come from, which is why the tests do not free what
// s_buildPadfile returns. The catalog and the active graphs are process-wide and are reset on both
// sides of a test.
class ScenarioPadfile : public ::testing::Test {
protected:
	std::string base;
	scnstage::StagePool pool;
	void SetUp() override
	{
		base = romtest::startBase(std::string("scnpads_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		assetCatalogInit();
		s_resetActiveScenarioGraphs();
	}
	void TearDown() override
	{
		assetCatalogInit();
		s_resetActiveScenarioGraphs();
	}
};

TEST_F(ScenarioPadfile, RandomPadsAndPathsGiveTheConnectedPartsAndDecodeToTheirRows)
{
	// The fixed seed repeats the same rounds on each run, so a failure can be reproduced from the
	// round number in the trace.
	std::mt19937 rng(54);
	for (int round = 0; round < 12; round++) {
		SCOPED_TRACE(round);
		const int n = 1 + (int)(rng() % 60);
		std::vector<scenario_source_pad_row_t> pads = padRows(n);
		std::vector<std::pair<int, std::vector<std::string>>> desc;
		// Zero to five paths; a round with none exercises the chain through all pads.
		for (int p = (int)(rng() % 6); p > 0; p--) {
			std::vector<std::string> tokens;
			// Pads are drawn with repetition, so a path can name a pad twice, share pads with
			// other paths or consist of a single pad.
			for (int k = 1 + (int)(rng() % 5); k > 0; k--) {
				const char *dir[] = { "", "_outward", "_inward" };
				tokens.push_back("pad_" + std::to_string(rng() % (u32)n) + dir[rng() % 3]);
			}
			// Flag 1 makes the path circular, 0 leaves it open.
			desc.push_back({ (int)(rng() % 2), tokens });
		}
		scenario_source_path_table_t paths = {};
		loadPaths(desc, &paths);
		scenario_source_navigation_t nav = {};
		ASSERT_EQ(1, s_generateNavigationTablesFromPads(pads.data(), n, &paths, &nav));
		u32 size = 0;
		const u8 *buf = (const u8 *)s_buildPadfile(pads.data(), n, &nav, &size);
		ASSERT_NE(nullptr, buf);
		// The reader checks the groups stored in the file against the connected parts of its
		// links. value("ok", false) counts an answer without that key as a failure.
		json groups = scnstage::decode("groups", buf, size);
		EXPECT_EQ(true, groups.value("ok", false)) << groups.dump();
		json d = scnstage::decode("padfile", buf, size);
		ASSERT_EQ((size_t)n, d["pads"].size());
		ASSERT_EQ((size_t)nav.waypoint_count, d["waypoints"].size());
		for (int i = 0; i < nav.waypoint_count; i++) {
			EXPECT_EQ(nav.waypoints[i].padnum, d["waypoints"][i]["pad"].get<int>());
			EXPECT_EQ(values(nav.waypoints[i].neighbours), d["waypoints"][i]["neighbours"].get<std::vector<u32>>());
		}
		EXPECT_EQ((size_t)nav.cover_count, d["covers"].size());
		s_freeNavigation(&nav);
		s_freePathTable(&paths);
	}
}

TEST_F(ScenarioPadfile, NarrowAndWideFormsWithTheSideChannel)
{
	// 993 is the first count that needs the wide form. A narrow pad takes a 64-byte record and a
	// 2-byte offset, so after the 32-byte header the zone ends at 32 + 66 * 992 = 65504 for 992
	// pads, but would end at 65570 for 993, beyond 16 bits.
	std::vector<scenario_source_pad_row_t> pads = padRows(993);
	// Both values overflow their bit fields: room 1500 keeps its low ten bits, 1500 - 1024 = 476,
	// and lift 17 its low four, which is 1.
	pads[0].room = 1500;
	pads[0].liftnum = 17;
	pads[0].flags = 0x0fff0400; // bit 10 and bits above 17
	pads[0].bbox[5] = 9.5f;
	LogMark mark;
	u32 narrowSize = 0, wideSize = 0;
	const void *narrow = s_buildPadfile(pads.data(), 992, nullptr, &narrowSize);
	ASSERT_NE(nullptr, narrow);
	s32 count = -1;
	EXPECT_EQ(nullptr, scenarioSourcePadsGetWideOffsets(narrow, &count));
	EXPECT_EQ(0, count);
	// The note counts pads and not fields: pad 0 has both its room and its lift out of range and
	// counts once.
	EXPECT_EQ(1u, mark.count("SCENARIO.SOURCE: 1 pads.json pads have a room outside 0..1023 or a lift outside 0..15; "
							 "stored in their low bits"));
	json d = scnstage::decode("padfile", narrow, narrowSize);
	EXPECT_EQ("narrow", d["form"]);
	EXPECT_EQ(476, d["pads"][0]["room"].get<int>());
	EXPECT_EQ(1, d["pads"][0]["lift"].get<int>());
	// Of 0x0fff0400 the parts 0x30000 and 0x400 remain, and the added 0x200 makes 0x30600.
	EXPECT_EQ(0x30600u, d["pads"][0]["flags"].get<u32>()); // bits 10..17 kept, bit 9 always set
	EXPECT_EQ(0x200u, d["pads"][1]["flags"].get<u32>());
	EXPECT_EQ(2, d["pads"][1]["room"].get<int>());
	EXPECT_EQ(9.5, d["pads"][0]["bbox"][5].get<double>());
	// No navigation: both tables with their terminators only, no covers and a cover offset of 0.
	EXPECT_EQ(0u, d["waypoints"].size());
	EXPECT_EQ(0u, d["covers"].size());
	EXPECT_EQ(32u + 66 * 992 + 24 + 24, narrowSize);

	const void *wide = s_buildPadfile(pads.data(), 993, nullptr, &wideSize);
	ASSERT_NE(nullptr, wide);
	// Wide offsets take four bytes each, so the zone ends at 32 + 68 * 993 = 67556.
	EXPECT_EQ(1u, mark.count("SCENARIO.SOURCE: pads.json runtime uses 32-bit source pad offsets for 993 pads (67556 "
							 "byte record zone)"));
	// The lookup goes by the buffer's address. The offsets lie inside the buffer, directly after
	// its 32-byte header, and are not a separate allocation.
	const u32 *offsets = scenarioSourcePadsGetWideOffsets(wide, &count);
	ASSERT_NE(nullptr, offsets);
	EXPECT_EQ(993, count);
	EXPECT_EQ((const u8 *)wide + 32, (const u8 *)offsets);
	// The last record follows the header, 993 offsets and 992 records: 32 + 3972 + 63488 = 67492.
	// Its 64 bytes end at 67556, the figure in the note.
	EXPECT_EQ(32u + 4 * 993 + 64 * 992, offsets[992]);
	// The narrow buffer is still there, but the side channel answers only for the wide one.
	EXPECT_EQ(nullptr, scenarioSourcePadsGetWideOffsets(narrow, &count));
	EXPECT_EQ(nullptr, scenarioSourcePadsGetWideOffsets(nullptr, &count));
	d = scnstage::decode("padfile", wide, wideSize);
	EXPECT_EQ("wide", d["form"]);
	EXPECT_EQ(993u, d["pads"].size());

	// A stage reset forgets the buffer, as does every pad load.
	scenarioSourceStageReset();
	EXPECT_EQ(nullptr, scenarioSourcePadsGetWideOffsets(wide, &count));
	ASSERT_NE(nullptr, s_buildPadfile(pads.data(), 993, nullptr, &wideSize));
	// An empty stage result cannot be loaded. The call returns null and must still write 0 over
	// the size left by the wide build.
	catalog_stage_result_t none = {};
	EXPECT_EQ(nullptr, scenarioSourceLoadPadsForStage(&none, 0, &wideSize));
	EXPECT_EQ(0u, wideSize);
	EXPECT_EQ(nullptr, scenarioSourcePadsGetWideOffsets(wide, &count));
	EXPECT_EQ(0, count);

	// Refusals: a negative count, missing rows, a pool that cannot give the buffer.
	EXPECT_EQ(nullptr, s_buildPadfile(pads.data(), -1, nullptr, &wideSize));
	EXPECT_EQ(nullptr, s_buildPadfile(nullptr, 2, nullptr, &wideSize));
	// Takes over from the fixture's pool. 100 pads need 32 + 66 * 100 + 48 = 6680 bytes, which
	// does not fit into 1024.
	scnstage::StagePool tiny(1024);
	EXPECT_EQ(nullptr, s_buildPadfile(pads.data(), 100, nullptr, &wideSize));
	EXPECT_EQ(1u, mark.count("SCENARIO.SOURCE: could not allocate 6680 bytes for pads.json runtime buffer"));
}

/* The padfile's navigation as the reader decodes it, compared with a record. */
void expectNavigation(const json &d, const scenario_source_navigation_t &nav)
{
	ASSERT_EQ((size_t)nav.waypoint_count, d["waypoints"].size());
	for (int i = 0; i < nav.waypoint_count; i++) {
		EXPECT_EQ(nav.waypoints[i].padnum, d["waypoints"][i]["pad"].get<int>());
		EXPECT_EQ(nav.waypoints[i].groupnum, d["waypoints"][i]["group"].get<int>());
		EXPECT_EQ(nav.waypoints[i].step, d["waypoints"][i]["step"].get<int>());
		EXPECT_EQ(values(nav.waypoints[i].neighbours), d["waypoints"][i]["neighbours"].get<std::vector<u32>>());
	}
	ASSERT_EQ((size_t)nav.waygroup_count, d["waygroups"].size());
	for (int i = 0; i < nav.waygroup_count; i++) {
		EXPECT_EQ(nav.waygroups[i].step, d["waygroups"][i]["step"].get<int>());
		EXPECT_EQ(values(nav.waygroups[i].waypoints), d["waygroups"][i]["waypoints"].get<std::vector<u32>>());
		EXPECT_EQ(values(nav.waygroups[i].neighbours), d["waygroups"][i]["neighbours"].get<std::vector<u32>>());
	}
	ASSERT_EQ((size_t)nav.cover_count, d["covers"].size());
	for (int i = 0; i < nav.cover_count; i++) {
		// The padfile keeps the low 16 bits of a cover's flags, so the record's value is masked
		// before the comparison.
		EXPECT_EQ(nav.covers[i].flags & 0xffff, d["covers"][i]["flags"].get<u32>());
		EXPECT_EQ(nav.covers[i].pos[2], d["covers"][i]["pos"][2].get<float>());
	}
}

TEST_F(ScenarioPadfile, AuthoredTablesDecodeToTheirRows)
{
	const char *W = "qv2.scenario.waypoints.v1";
	json wps = json::array(), wgs = json::array(), cvs = json::array();
	for (int i = 0; i < 5; i++) {
		json nb = json::array();
		if (i > 0) {
			// Each waypoint after the first names the one before it. Only waypoint 2 adds a
			// direction, so a bit that is lost or lands on another link shows.
			nb.push_back("waypoint_" + std::to_string(i - 1) + (i == 2 ? "_outward" : ""));
		}
		// Pad numbers run against the waypoint index, from pad 4 on waypoint 0 down to pad 0 on
		// waypoint 4, so a mix-up of the two numbers is noticed.
		wps.push_back({ { "waypoint_ref", "waypoint_" + std::to_string(i) }, { "pad_ref", "pad_" + std::to_string(4 - i) },
				{ "group_ref", i < 3 ? "group_0" : "group_1" }, { "step", i }, { "neighbours", nb } });
	}
	// One-element lists are spelled out with json::array because nlohmann can take braces around a
	// single value as the value itself.
	wgs.push_back({ { "waygroup_ref", "waygroup_0" }, { "step", 1 }, { "waypoints", { "waypoint_0", "waypoint_1", "waypoint_2" } },
			{ "neighbours", json::array({ "waygroup_1" }) } });
	wgs.push_back({ { "waygroup_ref", "waygroup_1" }, { "step", 2 }, { "waypoints", { "waypoint_3", "waypoint_4" } },
			{ "neighbours", json::array() } });
	// The flags need 17 bits; the file holds 0x2345 of 0x12345.
	cvs.push_back({ { "cover_ref", "cover_0" }, { "flags", 0x12345 }, { "position", { 1, 2, 3 } }, { "look", { 1, 0, 0 } } });
	scenario_source_navigation_t nav = {};
	// The three parsers fill one record in turn, and s_buildPadfile writes that record in place of
	// generated tables.
	ASSERT_EQ(1, s_parseWaypointsJson(table(W, wps).c_str(), &nav));
	ASSERT_EQ(1, s_parseWaygroupsJson(table("qv2.scenario.waygroups.v1", wgs).c_str(), &nav));
	ASSERT_EQ(1, s_parseCoversJson(table("qv2.scenario.covers.v1", cvs).c_str(), &nav));
	std::vector<scenario_source_pad_row_t> pads = padRows(5);
	u32 size = 0;
	const void *buf = s_buildPadfile(pads.data(), 5, &nav, &size);
	ASSERT_NE(nullptr, buf);
	json d = scnstage::decode("padfile", buf, size);
	expectNavigation(d, nav);
	EXPECT_EQ(0x2345u, d["covers"][0]["flags"].get<u32>());
	s_freeNavigation(&nav);
}

/* A stage whose package holds the fixture stage, with members replaced by the description's keys. */
class ScenarioStagePads : public ScenarioPadfile {
protected:
	scnstage::Stage stage;
	// An empty "fixture_stage" key is added when the description has none, so that the package is
	// built on the fixture stage. The description is taken by value because it is changed here.
	bool make(json desc)
	{
		if (!desc.contains("fixture_stage")) {
			desc["fixture_stage"] = json::object();
		}
		return stage.make(base, desc);
	}
};

TEST_F(ScenarioStagePads, TheFixtureStageCompilesGeneratedNavigation)
{
	ASSERT_TRUE(make(json::object()));
	LogMark mark;
	u32 size = 0;
	const void *buf = scenarioSourceLoadPadsForStage(&stage.result, 0, &size);
	ASSERT_NE(nullptr, buf);
	const std::string a = stage.archive;
	// The path joins the first pads of four rooms, which gives 3 edges and one group of four. The
	// other four pads stand alone, hence 5 waygroups.
	EXPECT_EQ(1u, scnstage::count(mark, "SCENARIO.SOURCE: generated deterministic navigation tables from public pads.json '" + a
					 + "::pads.json' and navigation/paths.json '" + a
					 + "::navigation/paths.json' through empty waypoint, waygroup, and cover sources as 8 waypoints, 5 "
					   "waygroups, 8 covers, 3 path edges, 0 branch waypoints "
					   "backend=source.navigation.generated+pads.json+navigation/paths.json+navigation/waypoints.json+"
					   "navigation/waygroups.json+navigation/covers.json"));
	EXPECT_EQ(0u, mark.count("generated directional path segments"));
	// Each of the 3 edges is stored at both ends, which makes 6 neighbour references.
	EXPECT_EQ(1u, scnstage::count(mark, "SCENARIO.SOURCE: compiled navigation tables waypoints '" + a
					 + "::navigation/waypoints.json', waygroups '" + a + "::navigation/waygroups.json', covers '" + a
					 + "::navigation/covers.json' as 8 waypoints, 5 waygroups, 8 covers, waypoint_neighbour_refs=6, "
					   "waygroup_neighbour_refs=0 "
					   "backend=source.navigation.tables+navigation/waypoints.json+navigation/waygroups.json+"
					   "navigation/covers.json"));
	EXPECT_EQ(1u, scnstage::count(mark, "SCENARIO.SOURCE: compiled pads.json '" + a
					 + "::pads.json' for stage 'mod:stage' as 8 pads, 8 waypoints, 5 waygroups, 8 covers ("
					 + std::to_string(size) + " bytes)"));
	json d = scnstage::decode("padfile", buf, size);
	ASSERT_EQ(8u, d["pads"].size());
	EXPECT_EQ(3, d["pads"][4]["room"].get<int>());
	// 0x200 is set on every pad, so what comes from the source here is 0x400, bit 10.
	EXPECT_EQ(0x600u, d["pads"][5]["flags"].get<u32>());
	// The path through the first pad of each room comes first.
	const std::vector<int> order = { 0, 2, 4, 6, 1, 3, 5, 7 };
	for (size_t i = 0; i < order.size(); i++) {
		EXPECT_EQ(order[i], d["waypoints"][i]["pad"].get<int>());
	}
	EXPECT_EQ(true, scnstage::decode("groups", buf, size).value("ok", false));
	s32 count = 0;
	EXPECT_EQ(nullptr, scenarioSourcePadsGetWideOffsets(buf, &count));
}

TEST_F(ScenarioStagePads, LoadsFailWithTheirLines)
{
	const char *W = "qv2.scenario.waypoints.v1";
	json wp = { { "waypoint_ref", "waypoint_0" }, { "pad_ref", "pad_0" }, { "group_ref", "" }, { "step", 0 },
		{ "neighbours", json::array({ "waypoint_1" }) } };
	// Its member waypoint_0 needs a waypoint table with at least one row. In the case that
	// replaces only the waygroups that table has 0 rows, so the member is refused.
	json wg = { { "waygroup_ref", "waygroup_0" }, { "step", 0 }, { "waypoints", json::array({ "waypoint_0" }) },
		{ "neighbours", json::array() } };
	// The neighbours are cleared so that the row passes the neighbour check and is refused for its
	// group instead.
	json grouped = wp;
	grouped["group_ref"] = "group_1";
	grouped["neighbours"] = json::array();
	// An absent paths.json still loads and gives the chain, while an absent waygroups.json or
	// pads.json fails the load. In the directional case the steps from pad 0 to pad 1 and from pad
	// 2 back to pad 0 carry a direction; each is stored at both ends, hence 4 flagged references.
	struct Case {
		const char *name;
		json desc;
		std::vector<std::string> lines; // "@" stands for the archive path
		bool loads;
	} cases[] = {
		{ "tables present and empty, no paths: one chain", { { "defects", json::array({ "zero:navigation/paths.json" }) } },
				{ "SCENARIO.SOURCE: generated deterministic navigation tables from public pads.json '@::pads.json' "
				  "through empty waypoint, waygroup, and cover sources as 8 waypoints, 1 waygroups, 8 covers "
				  "backend=source.navigation.generated+pads.json+navigation/waypoints.json+navigation/"
				  "waygroups.json+navigation/covers.json" },
				true },
		{ "directional path steps", { { "paths", json::array({ { { "path_ref", "path_1" }, { "flags", 1 },
														 { "pads", { "pad_0_outward", "pad_1", "pad_2_inward" } } } }) } },
				{ "SCENARIO.SOURCE: generated directional path segments from public navigation/paths.json "
				  "'@::navigation/paths.json' as 4 flagged neighbour refs "
				  "backend=source.navigation.generated+navigation/paths.json+waypoint-segment-flags" },
				true },
		{ "covers without waypoints: the waypoints generated, the covers kept",
				{ { "covers", json::array({ { { "cover_ref", "cover_0" }, { "flags", "0x10" }, { "position", { 1, 2, 3 } },
											  { "look", { 0, 0, -1 } } },
									  { { "cover_ref", "cover_1" }, { "flags", "0x0" }, { "position", { 4, 5, 6 } },
											  { "look", { 1, 0, 0 } } } }) } },
				{ "SCENARIO.SOURCE: kept 2 covers of navigation/covers.json beside the waypoints generated from pads.json",
						"SCENARIO.SOURCE: compiled navigation tables waypoints '@::navigation/waypoints.json', waygroups "
						"'@::navigation/waygroups.json', covers '@::navigation/covers.json' as 8 waypoints, 5 waygroups, 2 "
						"covers, waypoint_neighbour_refs=6, waygroup_neighbour_refs=0 "
						"backend=source.navigation.tables+navigation/waypoints.json+navigation/waygroups.json+"
						"navigation/covers.json" },
				true },
		{ "a missing waygroup table", { { "defects", json::array({ "zero:navigation/waygroups.json" }) } },
				{ "SCENARIO.SOURCE: missing public navigation table 'navigation/waygroups.json' for "
				  "'mod:scenario_stage'" },
				false },
		{ "an invalid cover table", { { "defects", json::array({ "schema:navigation/covers.json" }) } },
				{ "SCENARIO.SOURCE: invalid public navigation table '@::navigation/covers.json'" }, false },
		{ "an invalid path table", { { "defects", json::array({ "schema:navigation/paths.json" }) } },
				{ "SCENARIO.SOURCE: invalid public navigation path table '@::navigation/paths.json'" }, false },
		{ "a path beyond the pads", { { "paths", json::array({ { { "path_ref", "path_1" }, { "flags", 0 }, { "pads", json::array({ "pad_40" }) } } }) } },
				{ "SCENARIO.SOURCE: could not generate deterministic public navigation tables from pads.json for "
				  "'mod:scenario_stage'" },
				false },
		{ "a waypoint neighbour outside its table", { { "waypoints", json::array({ wp }) } },
				{ "SCENARIO.SOURCE: invalid public navigation table '@::navigation/waypoints.json'",
						"SCENARIO.SOURCE: waypoint row 0 names neighbour waypoint 1 outside its table of 1 rows" },
				false },
		{ "a waypoint group outside its table", { { "waypoints", json::array({ grouped }) }, { "waygroups", json::array({ wg }) } },
				{ "SCENARIO.SOURCE: waypoint row 0 names waygroup 1 outside its table of 1 rows" }, false },
		{ "a waygroup member outside its table", { { "waygroups", json::array({ wg }) } },
				{ "SCENARIO.SOURCE: invalid public navigation table '@::navigation/waygroups.json'",
						"SCENARIO.SOURCE: waygroup row 0 names member waypoint 0 outside its table of 0 rows" },
				false },
		{ "a missing pads.json (logged without strictness)", { { "defects", json::array({ "zero:pads.json" }) } },
				{ "SCENARIO.SOURCE: missing public pads.json for 'mod:scenario_stage' at @::pads.json" }, false },
		{ "pads out of order", { { "pads", json::array({ scnstage::padRow(1, "room_1", 0, 0, 0) }) } },
				{ "SCENARIO.SOURCE: no usable pad rows in public source '@::pads.json'" }, false },
	};
	int n = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A new pool for each case, so buffers of earlier cases take no room in it.
		scnstage::StagePool pool;
		ASSERT_TRUE(scnstage::makeFixtureCase(&stage, base, n++, c.desc));
		LogMark mark;
		// Starts at 7, so a failed load has to write the 0 itself.
		u32 size = 7;
		const void *buf = scenarioSourceLoadPadsForStage(&stage.result, 0, &size);
		EXPECT_EQ(c.loads, buf != nullptr);
		EXPECT_EQ(c.loads, size > 0);
		for (const std::string &line : c.lines) {
			EXPECT_EQ(1u, scnstage::count(mark, scnstage::withArchive(line, stage))) << line;
		}
		if (!c.loads) {
			// The summary line is kept for loads that succeed; a failed one must not announce a
			// compiled padfile.
			EXPECT_EQ(0u, mark.count("SCENARIO.SOURCE: compiled pads.json"));
		}
	}
}

} // namespace
