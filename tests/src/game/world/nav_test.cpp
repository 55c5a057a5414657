/*
 * Waypoint routes on a small graph: three groups in a chain plus a lone
 * group, two links between the first two groups, a link number outside the
 * table; routes, truncation, seeded choices, retreat points and link
 * switches.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/nav.h"
#include "lib/vars.h"
#include "game/pad.h"
#include "log_fixture.h"
#include "pad_fixture.h"
#include "stage_world_env.h"

namespace {

struct Graph {
	// w0-w1-w2 in group 0, w3-w4 in group 1, w5 in group 2, w6 alone in group 3.
	// Cross links: w2-w3 and w1-w4 (0 to 1), w4-w5 (1 to 2). w0 lists a link beyond the table.
	s32 links[7][8] = {{1, 999, -1, -1}, {0, 2, 4, -1, -1}, {1, 3, -1, -1}, {2, 4, -1, -1},
			{3, 1, 5, -1, -1}, {4, -1, -1}, {-1, -1}};
	s32 grouplinks[4][6] = {{1, -1, -1}, {0, 2, -1, -1}, {1, -1, -1}, {-1, -1}};
	s32 members[4][5] = {{0, 1, 2, -1}, {3, 4, -1}, {5, -1}, {6, -1}};
	waypoint w[8];
	waygroup g[5];

	Graph()
	{
		const s32 groupof[7] = {0, 0, 0, 1, 1, 2, 3};

		for (s32 i = 0; i < 7; i++) {
			w[i] = {i, links[i], groupof[i], 0};
		}

		w[7] = {-1, nullptr, 0, 0};

		for (s32 i = 0; i < 4; i++) {
			g[i] = {grouplinks[i], members[i], 0};
		}

		g[4] = {nullptr, nullptr, 0};
		g_StageSetup.waypoints = w;
		g_StageSetup.waygroups = g;
		g_Vars.padrandomroutes = 0;
		navResetSegments();
	}

	~Graph()
	{
		g_StageSetup.waypoints = nullptr;
		g_StageSetup.waygroups = nullptr;
		g_Vars.padrandomroutes = 0;
		navSetSeed(0, 0);
	}

	std::vector<s32> route(s32 from, s32 to, s32 arrlen = 16, s32 *count = nullptr)
	{
		std::vector<waypoint *> arr(arrlen + 1, (waypoint *)this);
		const s32 n = navFindRoute(&w[from], &w[to], arr.data(), arrlen);
		std::vector<s32> out;

		for (s32 i = 0; i < n - 1; i++) {
			out.push_back(arr[i] ? (s32)(arr[i] - w) : -1);
		}

		EXPECT_EQ(arr[n - 1], nullptr) << "terminated";

		if (count) {
			*count = n;
		}

		return out;
	}
};

using V = std::vector<s32>;

TEST(NavRoutes, RoutesAcrossGroupsTruncationAndNoRoute)
{
	Graph graph;
	s32 n = 0;

	// Two waypoints of group 0 link into group 1: the last in the group's list (w2), its first link.
	EXPECT_EQ(graph.route(0, 5, 16, &n), (V{0, 1, 2, 3, 4, 5}));
	EXPECT_EQ(n, 7);
	EXPECT_EQ(graph.route(0, 0, 16, &n), (V{0}));
	EXPECT_EQ(n, 2) << "a waypoint to itself";
	EXPECT_EQ(graph.route(0, 5, 1, &n), V{});
	EXPECT_EQ(n, 1) << "room for the terminator only";
	EXPECT_EQ(graph.route(0, 5, 3, &n), (V{0, 1}));
	EXPECT_EQ(n, 3);
	EXPECT_EQ(graph.route(0, 6, 16, &n), V{});
	EXPECT_EQ(n, 1) << "no route to a group without links";
	EXPECT_EQ(graph.route(5, 0, 16), (V{5, 4, 1, 0})) << "back the other way: w4's first link into group 0";

	waypoint *arr[4];
	EXPECT_EQ(navFindRoute(nullptr, &graph.w[0], arr, 4), 1);
	EXPECT_EQ(arr[0], nullptr);
	graph.w[3].groupnum = 40;
	EXPECT_EQ(navFindRoute(&graph.w[0], &graph.w[3], arr, 4), 1) << "a group number outside the table";
}

TEST(NavRoutes, SeededChoicesRepeat)
{
	Graph graph;
	g_Vars.padrandomroutes = 1;

	for (u32 seed = 1; seed < 40; seed++) {
		navSetSeed(seed, seed * 7);
		const V a = graph.route(0, 5);
		navSetSeed(seed, seed * 7);
		const V b = graph.route(0, 5);
		EXPECT_EQ(a, b) << "seed " << seed;
		ASSERT_FALSE(a.empty());
		EXPECT_EQ(a.front(), 0);
		EXPECT_EQ(a.back(), 5);
	}
}

TEST(NavRoutes, DisableThenEnableGivesTheSameTargets)
{
	Graph graph;
	LogMark mark;

	navDisableSegment(&graph.w[2], &graph.w[3]);
	EXPECT_EQ(graph.links[2][1], -1);
	EXPECT_EQ(graph.grouplinks[0][0], 1) << "w1 still links group 0 to group 1";
	EXPECT_EQ(graph.route(0, 5), (V{0, 1, 4, 5}));

	navDisableSegment(&graph.w[1], &graph.w[4]);
	EXPECT_EQ(graph.grouplinks[0][0], -1) << "no link left between the groups";
	EXPECT_EQ(graph.route(0, 5), V{});

	navEnableSegment(&graph.w[1], &graph.w[4]);
	navEnableSegment(&graph.w[2], &graph.w[3]);
	EXPECT_EQ(graph.links[1][0], 0);
	EXPECT_EQ(graph.links[1][1], 2);
	EXPECT_EQ(graph.links[1][2], 4) << "restored last, without link bits";
	EXPECT_EQ(graph.links[1][3], -1);
	EXPECT_EQ(graph.links[3][0], 4);
	EXPECT_EQ(graph.links[3][1], 2);
	EXPECT_EQ(graph.grouplinks[0][0], 1);
	EXPECT_EQ(graph.route(0, 5), (V{0, 1, 2, 3, 4, 5}));
	EXPECT_TRUE(mark.matching("NAV: cannot enable").empty());

	// A link no disable made room for is refused.
	navEnableSegment(&graph.w[0], &graph.w[5]);
	EXPECT_EQ(graph.links[0][2], -1);
	EXPECT_EQ(mark.matching("NAV: cannot enable waypoint link to 5: no slot left by an earlier disable").size(), 1u);
}

TEST(NavRoutes, RetreatPoints)
{
	Graph graph;
	// Same group: w1's neighbour outside the group's reach from the target is w4.
	EXPECT_EQ(navChooseRetreatPoint(&graph.w[1], &graph.w[0]), &graph.w[4]);
	// From group 1 away from a target in group 0: towards group 2 through w4's link.
	EXPECT_EQ(navChooseRetreatPoint(&graph.w[4], &graph.w[0]), &graph.w[5]);
	EXPECT_EQ(navChooseRetreatPoint(&graph.w[3], &graph.w[0]), &graph.w[4]);
	// The lone group cannot be reached from the target's group.
	EXPECT_EQ(navChooseRetreatPoint(&graph.w[6], &graph.w[0]), nullptr);
	g_StageSetup.waygroups = nullptr;
	EXPECT_EQ(navChooseRetreatPoint(&graph.w[1], &graph.w[0]), nullptr);
}

TEST(NavClosest, NearestWaypointOfTheRoomsAndTheirNeighbours)
{
	StageWorldEnv env;
	Graph graph;

	// Pads: w0 (700, 0, 0) and w1 (300, 0, 0) in room 1, w2 (1200, 0, 0) in room 2, w3 (650, 0, 0) filed under
	// room 4 (not a neighbour of room 1), the rest far away.
	const float xs[7] = {700, 300, 1200, 650, 4500, 4600, 4700};
	const s32 roomof[7] = {1, 1, 2, 4, 5, 5, 5};
	qvtest::PadFileBuilder pads;

	for (s32 i = 0; i < 7; i++) {
		qvtest::PadRecord r;
		r.header = (u32)roomof[i] << 4;
		r.pos = {xs[i], 0, 0};
		pads.pads.push_back(r);
	}

	std::vector<uint8_t> padfile = pads.build();
	padsSetFile(padfile.data(), (u32)padfile.size());
	s16 waypointnums[7] = {0, 1, 2, 3, 4, 5, 6};
	g_Vars.waypointnums = waypointnums;
	g_Rooms[1].firstwaypoint = 0;
	g_Rooms[1].numwaypoints = 2;
	g_Rooms[2].firstwaypoint = 2;
	g_Rooms[2].numwaypoints = 1;
	g_Rooms[4].firstwaypoint = 3;
	g_Rooms[4].numwaypoints = 1;
	g_Rooms[5].firstwaypoint = 4;
	g_Rooms[5].numwaypoints = 3;

	coord pos = {{450, 0, 0}};
	RoomNum rooms[2] = {1, -1};
	EXPECT_EQ(waypointFindClosestToPos(&pos, rooms), &graph.w[1]) << "nothing blocks: the nearest";
	pos.x = 640;
	EXPECT_EQ(waypointFindClosestToPos(&pos, rooms), &graph.w[0]) << "room 4's nearer waypoint is not listed";
	pos.x = 1000;
	EXPECT_EQ(waypointFindClosestToPos(&pos, rooms), &graph.w[2]) << "through the portal to room 2";
	RoomNum far[2] = {5, -1};
	pos.x = 4610;
	EXPECT_EQ(waypointFindClosestToPos(&pos, far), &graph.w[5]);

	g_StageSetup.waypoints = nullptr;
	EXPECT_EQ(waypointFindClosestToPos(&pos, rooms), nullptr);
	g_Vars.waypointnums = nullptr;
	padsSetFile(nullptr, 0);
}

} // namespace
