// Pads and navigation tables of a scenario package: the four row readers
// (rows numbered by position, one bad row rejecting the table) and the
// counters over a navigation record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario_stage_test_util.h"

using scnstage::json;
using scnstage::padRow;
using scnstage::table;

namespace {

enum Kind { PADS, WAYPOINTS, WAYGROUPS, COVERS };

/* Parses text as a table of kind; the row count, or -1 when the table is rejected. */
int parse(Kind kind, const std::string &text, scenario_source_navigation_t *nav)
{
	// The result folds two outcomes into one number: a row count of zero or more when the table is
	// accepted, and -1 when it is rejected. An empty table (0) therefore stays distinct from a
	// refused one.
	switch (kind) {
	case PADS: {
		// Starts at a value no parse yields, so a parser that leaves the count unwritten is
		// noticed.
		s32 n = -5;
		scenario_source_pad_row_t *rows = s_parsePadsJson(text.c_str(), &n);
		const int r = rows ? n : -1;
		// Has effect only on rejection: with no rows, n must have been set to 0, so the initial -5
		// would fail here. With rows, n is compared with itself.
		EXPECT_EQ(rows ? n : 0, n);
		free(rows);
		return r;
	}
	case WAYPOINTS:
		return s_parseWaypointsJson(text.c_str(), nav) ? nav->waypoint_count : -1;
	case WAYGROUPS:
		return s_parseWaygroupsJson(text.c_str(), nav) ? nav->waygroup_count : -1;
	case COVERS:
		return s_parseCoversJson(text.c_str(), nav) ? nav->cover_count : -1;
	}
	return -1;
}

// A null group leaves the group_ref key out of the row, while an empty string writes the key with
// no group named. The parser treats the two differently: the missing key rejects the table, the
// empty string is accepted.
json waypoint(int i, const char *pad, const json &group, const std::vector<std::string> &neighbours)
{
	json row = { { "waypoint_ref", "waypoint_" + std::to_string(i) }, { "pad_ref", pad }, { "step", 0 },
		{ "neighbours", json(neighbours) } };
	if (!group.is_null()) {
		row["group_ref"] = group;
	}
	return row;
}

json waygroup(int i, const std::vector<std::string> &members, const std::vector<std::string> &neighbours)
{
	return { { "waygroup_ref", "waygroup_" + std::to_string(i) }, { "step", 2 }, { "waypoints", json(members) },
		{ "neighbours", json(neighbours) } };
}

// The flags go in as hexadecimal text, so a reader of covers has to turn "0x10" into 16; the
// second test checks that value.
json cover(int i)
{
	return { { "cover_ref", "cover_" + std::to_string(i) }, { "flags", "0x10" }, { "position", { 1, 2, 3 } },
		{ "look", { 0, 0, -1 } } };
}

TEST(ScenarioNavTables, RowsAreNumberedByPositionAndOneBadRowRejectsTheTable)
{
	const char *P = "qv2.scenario.pads.v1", *W = "qv2.scenario.waypoints.v1", *G = "qv2.scenario.waygroups.v1",
			   *C = "qv2.scenario.covers.v1";
	// Three copies of a valid pad, each changed in one place, so that a case's result can be put
	// down to that one change.
	json upFour = padRow(0, "room_1", 0, 0, 0);
	upFour["up"] = { 0, 1, 0, 0 };
	json liftHex = padRow(0, "room_1", 0, 0, 0);
	liftHex["liftnum"] = "0x2";
	json noFlags = padRow(0, "room_1", 0, 0, 0);
	noFlags.erase("flags");
	// Assembled by hand because the text must stop after the second row, without the closing
	// bracket and brace. Both complete rows are still expected to count.
	const std::string twoPads = std::string(R"({"schema": "qv2.scenario.pads.v1", "rows": [)")
			+ padRow(0, "room_1", 0, 0, 0).dump() + ", " + padRow(1, "room_1", 0, 0, 1).dump();
	struct Case {
		const char *name;
		Kind kind;
		std::string text;
		int rows; // -1 rejected
	} cases[] = {
		{ "pads 0, 1, 2", PADS, table(P, { padRow(0, "r1", 0, 0, 0), padRow(1, "r", 0, 0, 1), padRow(2, "r", 0, 0, 2) }),
				3 },
		{ "pads 0, 2, 1", PADS, table(P, { padRow(0, "r1", 0, 0, 0), padRow(2, "r", 0, 0, 1), padRow(1, "r", 0, 0, 2) }),
				-1 },
		{ "an empty rows array", PADS, table(P, {}), 0 },
		{ "up with four numbers", PADS, table(P, { upFour }), -1 },
		{ "liftnum as the text 0x2", PADS, table(P, { liftHex }), 1 },
		{ "a pad without flags", PADS, table(P, { noFlags }), -1 },
		{ "no closing bracket", PADS, twoPads, 2 },
		{ "a stray number in rows", PADS, R"({"schema": "qv2.scenario.pads.v1", "rows": [5]})", -1 },
		{ "an unterminated row", PADS, R"({"schema": "qv2.scenario.pads.v1", "rows": [{"pad_ref": "pad_0")", -1 },
		{ "another table's schema", PADS, table(W, {}), -1 },
		{ "no schema", PADS, R"({"rows": []})", -1 },
		{ "rows not an array", PADS, R"({"schema": "qv2.scenario.pads.v1", "rows": {}})", -1 },
		{ "empty group and empty neighbours", WAYPOINTS, table(W, { waypoint(0, "pad_4", "", {}) }), 1 },
		{ "no group_ref key", WAYPOINTS, table(W, { waypoint(0, "pad_4", nullptr, {}) }), -1 },
		{ "a pad without a number", WAYPOINTS, table(W, { waypoint(0, "pad", "", {}) }), -1 },
		{ "a negative pad", WAYPOINTS, table(W, { waypoint(0, "pad_-3", "", {}) }), -1 },
		{ "neighbours with direction words", WAYPOINTS,
				table(W, { waypoint(0, "pad_1", "group_0", { "waypoint_1_outward" }),
								 waypoint(1, "pad_2", "group_0", { "waypoint_0_inward" }) }),
				2 },
		{ "a neighbour without its prefix", WAYPOINTS, table(W, { waypoint(0, "pad_1", "", { "wp_1" }) }), -1 },
		{ "waypoint rows 1, 0", WAYPOINTS,
				table(W, { waypoint(1, "pad_1", "", {}), waypoint(0, "pad_1", "", {}) }), -1 },
		{ "a waygroup", WAYGROUPS, table(G, { waygroup(0, { "waypoint_0", "waypoint_3" }, { "waygroup_1" }) }), 1 },
		{ "empty member and neighbour lists", WAYGROUPS, table(G, { waygroup(0, json::array(), {}) }), 1 },
		{ "a neighbour without waygroup_", WAYGROUPS, table(G, { waygroup(0, json::array(), { "group_1" }) }), -1 },
		{ "a waypoints table as waygroups", WAYGROUPS, table(W, {}), -1 },
		{ "two covers", COVERS, table(C, { cover(0), cover(1) }), 2 },
		{ "covers 1, 2", COVERS, table(C, { cover(1), cover(2) }), -1 },
	};
	// Each case gets its own zeroed record, so rows from an earlier case cannot affect the count
	// or the comparison below.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		scenario_source_navigation_t nav = {};
		EXPECT_EQ(c.rows, parse(c.kind, c.text, &nav));
		if (c.rows < 0) {
			// A rejected table leaves the record as it was.
			scenario_source_navigation_t zero = {};
			EXPECT_EQ(0, memcmp(&zero, &nav, sizeof(nav)));
		}
		// Runs after accepted and rejected tables alike, and after the pad cases, which never
		// touch nav. Freeing a record that is still all zero must therefore work.
		s_freeNavigation(&nav);
	}
	// Both arguments are null here: absent text is a rejection, and the count pointer may be left
	// out.
	EXPECT_EQ(nullptr, s_parsePadsJson(nullptr, nullptr));
	s_freeNavigation(nullptr);
}

TEST(ScenarioNavTables, RowValuesReachTheRecords)
{
	json p = padRow(0, "room_1500", 17, 0x12345, 4);
	json q = padRow(1, "lobby", 0, 0, 5);
	// Replaces the number from padRow with text; the expected value below is 2, so numbers and
	// hexadecimal text are both read for this field.
	q["liftnum"] = "0x2";
	s32 n = 0;
	scenario_source_pad_row_t *pads = s_parsePadsJson(table("qv2.scenario.pads.v1", { p, q }).c_str(), &n);
	ASSERT_NE(nullptr, pads);
	ASSERT_EQ(2, n);
	EXPECT_EQ(1500, pads[0].room);
	EXPECT_EQ(17, pads[0].liftnum);
	EXPECT_EQ(0x12345u, pads[0].flags);
	const f32 bbox[6] = { 3, 5, 0, 2, -3, -1 };
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(bbox[i], pads[0].bbox[i]) << i;
	}
	EXPECT_EQ(1.5f, pads[0].pos[1]);
	EXPECT_EQ(1.0f, pads[0].up[1]);
	EXPECT_EQ(1.0f, pads[0].look[2]);
	EXPECT_EQ(-1, pads[1].room); // "lobby" holds no number
	EXPECT_EQ(2, pads[1].liftnum);
	free(pads);

	// One record collects the three tables in turn. Each parser has to leave the others' rows in
	// place, since the checks below read waypoints, waygroups and covers together.
	scenario_source_navigation_t nav = {};
	ASSERT_EQ(1, s_parseWaypointsJson(table("qv2.scenario.waypoints.v1",
											  { waypoint(0, "pad_7", "", { "waypoint_1_outward", "waypoint_2" }),
													  waypoint(1, "pad_8", "group_0", { "waypoint_0_inward_outward" }),
													  waypoint(2, "pad_9", "group_0", { "waypoint_0", "waypoint_1",
																								  "waypoint_3" }),
													  waypoint(3, "pad_9", "group_0", { "waypoint_2" }) })
												   .c_str(),
						 &nav));
	ASSERT_EQ(1, s_parseWaygroupsJson(
						 table("qv2.scenario.waygroups.v1", { waygroup(0, { "waypoint_1", "waypoint_2" }, { "waygroup_0" }) })
								 .c_str(),
						 &nav));
	ASSERT_EQ(1, s_parseCoversJson(table("qv2.scenario.covers.v1", { cover(0) }).c_str(), &nav));
	EXPECT_EQ(7, nav.waypoints[0].padnum);
	// An empty group_ref is stored as -1, because 0 is a real group: waypoint 1 names group_0 and
	// gets 0.
	EXPECT_EQ(-1, nav.waypoints[0].groupnum);
	EXPECT_EQ(0, nav.waypoints[1].groupnum);
	// A neighbour is one value holding the waypoint number with direction bits or-ed in.
	// "waypoint_1_outward" gives 1 plus the outward bit, and a name with both suffixes sets both
	// bits.
	EXPECT_EQ(1u | SCENARIO_SEGMENT_OUTWARD, nav.waypoints[0].neighbours.values[0]);
	EXPECT_EQ(0u | SCENARIO_SEGMENT_OUTWARD | SCENARIO_SEGMENT_INWARD, nav.waypoints[1].neighbours.values[0]);
	EXPECT_EQ(2, nav.waygroups[0].step);
	EXPECT_EQ(0x10u, nav.covers[0].flags);
	EXPECT_EQ(-1.0f, nav.covers[0].look[2]);

	// Counters: 2 + 1 + 3 + 1 references, 3 edges, one branch, two flagged values, one waygroup reference.
	EXPECT_EQ(7, s_countNavigationWaypointNeighbourRefs(&nav));
	// Pairs 0-1, 0-2 and 2-3 are named from both ends, which matches the 3. Pair 1-2 appears in
	// waypoint 2's list alone and does not raise the count.
	EXPECT_EQ(3, s_countNavigationWaypointEdges(&nav));
	// The branch is waypoint 2 with its three neighbours; waypoint 0 has two and does not count as
	// one.
	EXPECT_EQ(1, s_countNavigationBranchWaypoints(&nav));
	// Counts values, not bits: "waypoint_0_inward_outward" carries two directions but adds one, as
	// does "waypoint_1_outward".
	EXPECT_EQ(2, s_countNavigationDirectionalSegments(&nav));
	EXPECT_EQ(1, s_countNavigationWaygroupNeighbourRefs(&nav));
	s_freeNavigation(&nav);
	// The record is read again after being freed, so freeing must also clear it; leftover counts
	// or pointers would send the counter into released memory. A null record counts as zero too.
	EXPECT_EQ(0, s_countNavigationWaypointNeighbourRefs(&nav));
	EXPECT_EQ(0, s_countNavigationWaypointEdges(nullptr));
}

} // namespace
