/*
 * The background's tables: rooms from the room-tagged mesh, the adopted
 * portal table with its metrics, orientation and room lists, the checks on
 * malformed tables, stage rows, and the room queries (containment, rooms by
 * position, entered rooms, neighbours).
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/stagetable.h"
#include "log_fixture.h"
#include "stage_world_env.h"
#include "system.h"

namespace {

coord C(f32 x, f32 y, f32 z)
{
	return {{x, y, z}};
}

TEST(BgTables, FixtureStageRoomsBoundsPortalListsAndOrientation)
{
	// Taken before the stage is built, so that the two build messages checked at the end of the
	// test fall after the mark.
	LogMark mark;
	StageWorldEnv env;
	ASSERT_EQ(g_Vars.roomcount, 6);
	EXPECT_EQ(bgGetNumPortals(), 4);

	for (s32 i = 0; i < 3; i++) {
		EXPECT_EQ(g_Rooms[0].bbmin[i], 0.0f) << "room 0 is a placeholder";
		EXPECT_EQ(g_Rooms[0].bbmax[i], 0.0f);
	}

	for (const StageWorldBox &b : env.world.rooms) {
		const room &r = g_Rooms[b.room];
		EXPECT_EQ(r.loaded240, 1);
		EXPECT_EQ(r.flags, 0);
		EXPECT_EQ(r.unk07, 1);
		EXPECT_EQ(r.lightindex, 0xffff);
		EXPECT_EQ(r.roommtxindex, -1);
		EXPECT_EQ(r.gfxdata, nullptr);
		EXPECT_EQ(r.br_settled_local, 128);
		EXPECT_EQ(g_BgRooms[b.room].br_light_max, 255);

		for (s32 a = 0; a < 3; a++) {
			EXPECT_EQ(r.bbmin[a], b.min.f[a]);
			EXPECT_EQ(r.bbmax[a], b.max.f[a]);
			EXPECT_EQ(r.centre.f[a], (b.min.f[a] + b.max.f[a]) / 2);
		}

		// Half the diagonal of a 1000 x 300 x 1000 box, about 722.8, so the sphere round the
		// centre reaches the corners.
		EXPECT_FLOAT_EQ(r.radius, 0.5f * sqrtf(1000.0f * 1000 + 300 * 300 + 1000 * 1000));
	}

	// Room lists in portal order; the largest list is the recursion limit.
	const s32 expectcounts[6] = {0, 1, 2, 2, 2, 1};

	for (s32 i = 0; i < 6; i++) {
		EXPECT_EQ(g_Rooms[i].numportals, expectcounts[i]) << "room " << i;
	}

	// Room 2 spans x 1000 to 2000, so it lies between portal 0 at x = 1000 and portal 1 at x =
	// 2000.
	EXPECT_EQ(g_RoomPortals[g_Rooms[2].roomportallistoffset], 0);
	EXPECT_EQ(g_RoomPortals[g_Rooms[2].roomportallistoffset + 1], 1);
	EXPECT_EQ(g_Vars.roomportalrecursionlimit, 2);

	// Every portal is a unit-normal plane with room 1 on the low side after orientation,
	// whichever way round its outline and its rooms were stored.
	for (s32 p = 0; p < 4; p++) {
		const portalmetric &m = g_PortalMetrics[p];
		EXPECT_FLOAT_EQ(fabsf(m.normal.x), 1.0f);
		EXPECT_EQ(m.normal.y, 0.0f);
		EXPECT_EQ(m.normal.z, 0.0f);
		// A flat portal has every vertex at the same distance along its normal, so both ends of
		// its range agree exactly.
		EXPECT_EQ(m.min, m.max);
		// The sign follows the normal: portal 2 at x = 3000 has min 3000 with a normal of +1 and
		// -3000 with a normal of -1.
		EXPECT_FLOAT_EQ(fabsf(m.min), 1000.0f * (p + 1));
		// Projecting the centres on the normal makes the test hold for either direction. For
		// portal 0, a +1 normal gives 500 < 1000 < 1500; a -1 normal needs room 2 first and gives
		// -1500 < -1000 < -500.
		const f32 d1 = m.normal.x * g_Rooms[g_BgPortals[p].roomnum1].centre.x;
		const f32 d2 = m.normal.x * g_Rooms[g_BgPortals[p].roomnum2].centre.x;
		EXPECT_LT(d1, m.min) << "portal " << p;
		EXPECT_GT(d2, m.max) << "portal " << p;
		EXPECT_FLOAT_EQ(bgCalculatePortalSurfaceArea(p), 200.0f * 200.0f);
	}

	// Each of the 4 portals refers to two rooms, which makes 8 references. The 60 triangles below
	// are 12 for each of the five box rooms, while the count of 6 rooms includes placeholder room
	// 0.
	EXPECT_EQ(mark.matching("built native portal tables '?' portals=4 room_refs=8 source=portals.json").size(), 1u);
	EXPECT_EQ(mark.matching("built native background room tables '?' rooms=6 tris=60 source=scene.glb").size(), 1u);
}

TEST(BgTables, MetricsOrientationAndBoundsEqualNumpys)
{
	StageWorldEnv env;
	// The script works out the same values independently from the stage description and prints
	// them as JSON on its standard output.
	const std::string cmd = std::string(QV_PYTHON3) + " " + QV_SOURCE_DIR + "/tests/fixtures/stage_world_check.py " +
		QV_SOURCE_DIR + "/tests/fixtures/stage_world.json";
	FILE *f = popen(cmd.c_str(), "r");
	ASSERT_NE(f, nullptr);
	std::string text;
	char buf[4096];
	size_t n;

	// The pipe is read to its end before pclose, because a child with more output than the pipe
	// holds would otherwise block or fail on writing.
	while ((n = fread(buf, 1, sizeof(buf), f)) > 0) {
		text.append(buf, n);
	}

	// pclose waits for the script and returns its exit status, so a script that fails stops the
	// test here, before its partial output is parsed.
	ASSERT_EQ(pclose(f), 0) << text;
	const nlohmann::json ref = nlohmann::json::parse(text);
	ASSERT_EQ(ref["portals"].size(), (size_t)bgGetNumPortals());

	for (s32 p = 0; p < bgGetNumPortals(); p++) {
		const auto &r = ref["portals"][p];

		for (s32 a = 0; a < 3; a++) {
			EXPECT_NEAR(g_PortalMetrics[p].normal.f[a], r["normal"][a].get<double>(), 1e-6) << p;
		}

		EXPECT_NEAR(g_PortalMetrics[p].min, r["min"].get<double>(), 1e-3) << p;
		EXPECT_NEAR(g_PortalMetrics[p].max, r["max"].get<double>(), 1e-3) << p;
		// The tolerance follows single precision: near an area of 40000 neighbouring floats are
		// about 0.004 apart, so 1e-2 allows only a few rounding steps.
		EXPECT_NEAR(bgCalculatePortalSurfaceArea(p), r["area"].get<double>(), 1e-2) << p;
		// Compared in order, not as a pair, since swapping the two rooms is part of the
		// orientation under test.
		EXPECT_EQ(g_BgPortals[p].roomnum1, r["rooms"][0].get<s32>()) << p;
		EXPECT_EQ(g_BgPortals[p].roomnum2, r["rooms"][1].get<s32>()) << p;
	}

	// JSON object keys are strings, so the room number has to be converted back before it can
	// index the room table.
	for (const auto &[num, room] : ref["rooms"].items()) {
		const s32 i = std::stoi(num);

		for (s32 a = 0; a < 3; a++) {
			EXPECT_NEAR(g_Rooms[i].centre.f[a], room["centre"][a].get<double>(), 1e-3) << i;
		}

		EXPECT_NEAR(g_Rooms[i].radius, room["radius"].get<double>(), 1e-2) << i;
	}
}

TEST(BgTables, RoomCountsAndBoundsFromUnusualMeshes)
{
	StageWorldEnv env;
	// Each triangle spans x to x + 10, 0 to 5 in y and 0 to 7 in z, which gives the bounds
	// expected below.
	auto tri = [](s16 room, f32 x) {
		meshtri t = {};
		t.v0 = C(x, 0, 0);
		t.v1 = C(x + 10, 5, 0);
		t.v2 = C(x, 0, 7);
		t.roomnum = room;
		return t;
	};

	// All in room 0 or negative rooms: two rooms, room 1 all zero.
	env.build({tri(0, 50), tri(-3, 60)}, {}, 0);
	// The count is the highest room number plus one but at least 2: here the highest is 0, which
	// alone would give 1.
	EXPECT_EQ(g_Vars.roomcount, 2);
	EXPECT_EQ(g_Rooms[1].bbmax[0], 0.0f);
	EXPECT_EQ(g_Rooms[1].radius, 0.0f);
	EXPECT_EQ(bgGetNumPortals(), 0);
	EXPECT_EQ(g_BgPortals[0].verticesoffset, 0) << "an empty portal list at once";

	// A gap: room 2 has no triangles below room 3.
	env.build({tri(1, 0), tri(3, 100)}, {}, 0);
	EXPECT_EQ(g_Vars.roomcount, 4);
	// A room without triangles ends with zero bounds, not with the inverted extremes that a
	// minimum and maximum search starts from.
	EXPECT_EQ(g_Rooms[2].bbmin[0], 0.0f);
	EXPECT_EQ(g_Rooms[2].centre.x, 0.0f);
	EXPECT_EQ(g_Rooms[3].bbmin[0], 100.0f);
	EXPECT_EQ(g_Rooms[3].bbmax[0], 110.0f);
	EXPECT_EQ(g_Rooms[3].bbmax[2], 7.0f);
}

TEST(BgTables, MalformedPortalTablesDropTheirBadPortals)
{
	StageWorldEnv env;
	const std::vector<coord> quad = {C(1000, 0, -100), C(1000, 200, -100), C(1000, 200, 100), C(1000, 0, 100)};
	const StageWorldPortal good{1, 2, 0, quad};

	// Bad room numbers come from the portals themselves; the other faults are bytes changed by
	// damage after encoding. Records take 8 bytes, so bytes 8 and 9 are the second portal's vertex
	// offset, low byte first. The last 52 bytes are the last portal's vertex block: a 4-byte head
	// starting with the count, then four vertices of 12 bytes.
	struct Case {
		const char *name;
		std::vector<StageWorldPortal> portals;
		std::function<void(std::vector<u8> &)> damage;
		s32 kept;
		const char *warning;
	} cases[] = {
		{"room beyond the table", {good, {2, 6, 0, quad}}, nullptr, 1, "names a room outside the room table"},
		{"negative room", {{-1, 2, 0, quad}, good}, nullptr, 1, "names a room outside the room table"},
		{"vertex count past the end", {good, good}, [](std::vector<u8> &b) { b[b.size() - 4 * 12 - 4] = 200; }, 1,
				"has vertices outside the table"},
		{"offset inside the records", {good, good}, [](std::vector<u8> &b) { b[8] = 4; b[9] = 0; }, 1,
				"has its vertex block outside the table"},
		{"offset past the end", {good, good}, [](std::vector<u8> &b) { b[8] = 0xf0; b[9] = 0xff; }, 1,
				"has its vertex block outside the table"},
		{"misaligned offset", {good, good}, [](std::vector<u8> &b) { b[8] += 1; }, 1,
				"has its vertex block outside the table"},
		{"early end record", {good, good}, [](std::vector<u8> &b) { b[8] = 0; b[9] = 0; }, 1, "ends the table early"},
		{"same room twice", {{2, 2, 0, quad}, good}, nullptr, 2, nullptr},
	};

	for (Case &c : cases) {
		// A new mark for each case keeps the warnings of earlier cases out of the count.
		LogMark mark;
		std::vector<u8> block = stageWorldPortalTable(c.portals);

		if (c.damage) {
			c.damage(block);
		}

		// The count passed in still includes the bad portal, so dropping it is left to the build.
		// The mesh is unchanged, which keeps rooms 0 to 5 valid.
		env.build(env.world.meshTriangles(), block, (s32)c.portals.size());
		EXPECT_EQ(bgGetNumPortals(), c.kept) << c.name;
		EXPECT_EQ(g_BgPortals[c.kept].verticesoffset, 0) << c.name << ": end record after the kept portals";

		if (c.warning) {
			EXPECT_EQ(mark.matching(c.warning).size(), 1u) << c.name;
		}

		// Room lists must use the numbers after dropping: when the first of two portals goes, the
		// second becomes portal 0, and a list still naming 1 would point at the end record.
		for (s32 r = 0; r < g_Vars.roomcount; r++) {
			for (s32 k = 0; k < g_Rooms[r].numportals; k++) {
				EXPECT_LT(g_RoomPortals[g_Rooms[r].roomportallistoffset + k], c.kept) << c.name;
			}
		}
	}

	// A portal joining a room to itself is listed once there but counts twice.
	EXPECT_EQ(g_Rooms[2].numportals, 2);

	// A table over 65,535 bytes, or one too small for its records, is not adopted.
	std::vector<StageWorldPortal> many(1400, good);
	// Each portal needs 8 bytes of record and 52 of vertices, so 1400 of them take at least 84,000
	// bytes.
	std::vector<u8> big = stageWorldPortalTable(many);
	ASSERT_GT(big.size(), 65535u);
	env.build(env.world.meshTriangles(), big, (s32)many.size());
	EXPECT_EQ(bgGetNumPortals(), 0);
	std::vector<u8> tiny(8, 0);
	env.build(env.world.meshTriangles(), tiny, 3);
	EXPECT_EQ(bgGetNumPortals(), 0);
	// The room lists are emptied along with the table, so no entry from the previous build
	// survives.
	EXPECT_EQ(g_Rooms[1].numportals, 0);

	// A block too small for even the end record is left alone (not zeroed past its end).
	std::vector<u8> scrap(4, 0xff);
	env.build(env.world.meshTriangles(), scrap, 0);
	EXPECT_EQ(bgGetNumPortals(), 0);
	// The caller's block keeps its bytes, yet the next line reads an end record, so the portal
	// table must not be this block.
	EXPECT_EQ(env.portals[0], 0xff);
	EXPECT_EQ(g_BgPortals[0].verticesoffset, 0);
}

TEST(BgTables, PortalStateBoundsAndOverlap)
{
	StageWorldEnv env;
	// State 0 sets flag 0x1 and state 1 clears it. The other flags stay, so portal 2 reads 4 + 1 =
	// 5.
	bgSetPortalOpenState(2, 0);
	EXPECT_EQ(g_BgPortals[2].flags, 5) << "closing a see-through portal leaves it see-through";
	bgSetPortalOpenState(1, 1);
	EXPECT_EQ(g_BgPortals[1].flags, 0);
	bgSetPortalOpenState(1, 0);
	EXPECT_EQ(g_BgPortals[1].flags, 1);

	coord mn, mx;
	bgCalculatePortalBbox(0, &mn, &mx);
	EXPECT_EQ(mn.x, 1000.0f);
	EXPECT_EQ(mn.z, -100.0f);
	EXPECT_EQ(mx.y, 200.0f);
	// Only portals 0 to 3 exist. With nothing to take in, the box keeps its starting bounds, with
	// the minimum above the maximum.
	bgCalculatePortalBbox(99, &mn, &mx);
	EXPECT_EQ(mn.x, 3.4028235e38f) << "no vertices";
	EXPECT_EQ(mx.y, -3.4028235e38f);

	const coord a0 = C(0, 0, 0), a1 = C(10, 10, 10);
	const coord touch0 = C(10, 0, 0), touch1 = C(20, 10, 10), off0 = C(10.5f, 0, 0), off1 = C(20, 10, 10);
	EXPECT_EQ(bgIsBboxOverlapping(&a0, &a1, &touch0, &touch1), 1) << "touching boxes overlap";
	EXPECT_EQ(bgIsBboxOverlapping(&a0, &a1, &off0, &off1), 0);
}

TEST(BgTables, PortalBoxesAnswerAsFminfAndFmaxfOverTheVertices)
{
	StageWorldEnv env;
	// This points into the table in use, so the vertices written below are the ones the box
	// functions read.
	portalvertices *pv = bgGetPortalVertices(0);
	ASSERT_NE(pv, nullptr);
	// Every case writes three vertices, so the portal must already have room for three.
	ASSERT_GE(pv->count, 3);
	const s32 room = g_BgPortals[0].roomnum1;
	const f32 inf = INFINITY, nan = NAN;
	// Signed zeros (ties keep the bound found first), NaN coordinates (passed over), infinities.
	const std::vector<std::vector<coord>> cases = {
		{C(0.0f, -0.0f, 5), C(-0.0f, 0.0f, 5), C(0.0f, 0.0f, -0.0f)},
		{C(nan, 1, 2), C(3, nan, 4), C(5, 6, nan)},
		{C(nan, nan, nan), C(nan, nan, nan), C(nan, nan, nan)},
		{C(-inf, 0, inf), C(1e30f, -1e30f, 0), C(2, 2, 2)},
	};
	for (size_t k = 0; k < cases.size(); k++) {
		SCOPED_TRACE(k);
		pv->count = (u8)cases[k].size();
		coord want0 = C(3.4028235e38f, 3.4028235e38f, 3.4028235e38f), want1 = C(-3.4028235e38f, -3.4028235e38f,
				-3.4028235e38f);
		for (size_t i = 0; i < cases[k].size(); i++) {
			pv->vertices[i] = cases[k][i];
			for (s32 a = 0; a < 3; a++) {
				// fminf and fmaxf return the other argument when one is NaN. In the second case x
				// is NaN, 3, 5, which gives 3 to 5.
				want0.f[a] = fminf(want0.f[a], cases[k][i].f[a]);
				want1.f[a] = fmaxf(want1.f[a], cases[k][i].f[a]);
			}
		}
		coord mn, mx;
		bgCalculatePortalBbox(0, &mn, &mx);
		// Compared as bytes because == treats 0.0 and -0.0 as equal and would hide a bound with
		// the wrong sign.
		EXPECT_EQ(0, memcmp(&want0, &mn, sizeof(coord)));
		EXPECT_EQ(0, memcmp(&want1, &mx, sizeof(coord)));
		// The entered-rooms walk takes the same box: a box touching it enters the portal's other room.
		if (!isnan(want0.x) && !isnan(want0.y) && !isnan(want0.z) && want0.x <= want1.x && want0.y <= want1.y
				&& want0.z <= want1.z) {
			// Seven entries at most plus the terminator fill the array of eight. New rooms are
			// added after the starting room.
			RoomNum rooms[8] = {(RoomNum)room, -1};
			// The box is a single point, the portal box's far corner, so it passes only if
			// touching counts. The last argument 0 turns the door test off.
			bgFindEnteredRooms(&want1, &want1, rooms, 7, 0);
			bool entered = false;
			for (s32 i = 1; i < 8 && rooms[i] >= 0; i++) {
				entered |= rooms[i] == g_BgPortals[0].roomnum2;
			}
			EXPECT_TRUE(entered);
		}
	}
}

TEST(BgTables, StageRowsTakeTheFirstMatchAndScaleTheWorld)
{
	stagetableentry *saved = g_Stages;
	const s32 savedcount = g_NumStages;
	stagetableentry rows[3] = {};
	rows[0].id = 0x20;
	rows[1].id = 0x21;
	rows[1].unk14 = 2.0f;
	rows[1].unk18 = 0.5f;
	rows[1].unk1c = 3.0f;
	rows[2].id = 0x21;
	g_Stages = rows;
	g_NumStages = 3;

	EXPECT_EQ(bgGetStageIndex(0x21), 1) << "duplicate rows: the first";
	EXPECT_EQ(bgGetStageIndex(0x22), -1);
	g_StageIndex = 1;
	EXPECT_FLOAT_EQ(bgGetStageTranslationThing(), 1.5f);
	{
		// Built after the stage row is chosen, because the build takes the scale from it. The
		// inner scope destroys the stage before the tables are restored.
		StageWorldEnv env;
		EXPECT_EQ(g_Vars.playerstats[7].scale_bg2gfx, 0.5f);
		bgSetScaleBg2Gfx(4.0f);
		// The value set does not come back unchanged: the stage's scale is applied, so 4.0 reads
		// back as 2.0.
		EXPECT_EQ(bgGetScaleBg2Gfx(), 2.0f);
	}

	g_StageIndex = 0;
	// The rows are local to this test, so the global pointer must leave them before the function
	// returns.
	g_Stages = saved;
	g_NumStages = savedcount;
}

TEST(BgTablesDeathTest, FailedActivationEndsTheProcessWithTheFallbackText)
{
	// In this style the child process runs the test binary afresh instead of continuing from a
	// bare fork, which matters when other threads are running.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The expected text is a regular expression matched against the child's standard error, hence
	// the escaped brackets and question mark. The id may be any number, negative ones included.
	EXPECT_EXIT(bgReset(0x7f), testing::ExitedWithCode(1),
			"ASSET.FALLBACK: Scenario stage '\\?' cannot use legacy background geometry id=[-0-9]+ after public "
			".qvscenario source activation failed for '\\(missing scenario source\\)' \\(background source renderer "
			"activation failed\\); runtime ROM/RomProvider fallback after extraction is an asset-chain failure\\. "
			"No scenario package provides this stage: reinstall the game\\.");
}

TEST(BgRooms, ContainmentRoomsByPositionAndEnteredRooms)
{
	StageWorldEnv env;

	// Inside by the portals: a point on a portal's plane is not excluded by it.
	struct {
		coord pos;
		s32 room;
		s32 inside;
	} posinroom[] = {
		{C(500, 100, 0), 1, 1},   {C(1500, 100, 0), 1, 0}, {C(1000, 100, 0), 1, 1}, {C(1000, 100, 0), 2, 1},
		{C(1500, 100, 0), 2, 1},  {C(2500, 100, 0), 2, 0}, {C(-50, 100, 0), 1, 1},
	};

	// Only portal planes count here, not the room's box: x = -50 lies outside room 1's bounds but
	// on its side of portal 0, so it is inside. x = 2500 is past portal 1 at 2000, so it is not in
	// room 2.
	for (const auto &c : posinroom) {
		EXPECT_EQ(bgTestPosInRoom(&c.pos, (RoomNum)c.room), c.inside) << c.pos.x << " room " << c.room;
	}

	const coord onface = C(1000, 300, 500);
	EXPECT_EQ(bgRoomContainsCoord(&onface, 1), 1) << "faces included";
	EXPECT_EQ(bgRoomContainsCoord(&onface, 2), 1);
	EXPECT_EQ(bgRoomContainsCoord(&onface, 3), 0);
	// Room 6 is one past the table and gives 0 like a room that does not contain the point.
	EXPECT_EQ(bgRoomContainsCoord(&onface, 6), 0);

	// The lists hold up to 3 rooms plus the terminator. Starting best at 99 shows that -1 is
	// really written when no nearest room is needed.
	RoomNum in[4], above[4], best = 99;
	const coord inside = C(1500, 10, 0);
	bgFindRoomsByPos(&inside, in, above, 3, &best);
	EXPECT_EQ(in[0], 2);
	EXPECT_EQ(in[1], -1);
	EXPECT_EQ(above[0], -1);
	EXPECT_EQ(best, -1);

	// The point is over the 300-high rooms and on the face shared by rooms 1 and 2, so both are
	// listed as above.
	const coord high = C(1000, 900, 0);
	bgFindRoomsByPos(&high, in, above, 3, &best);
	EXPECT_EQ(in[0], -1);
	EXPECT_EQ(above[0], 1);
	EXPECT_EQ(above[1], 2);
	EXPECT_EQ(above[2], -1);
	EXPECT_EQ(best, -1);

	// Past room 5 in both x and z, the point is neither in nor above a room, and only then is best
	// filled.
	const coord outside = C(5200, 100, 600);
	bgFindRoomsByPos(&outside, in, above, 3, &best);
	EXPECT_EQ(in[0], -1);
	EXPECT_EQ(above[0], -1);
	EXPECT_EQ(best, 5) << "the nearest room";

	// Entered rooms: the box at the closed door passes it only without the door test.
	const coord bmin = C(1990, 10, -10), bmax = C(2010, 50, 10);
	RoomNum rooms[8] = {2, -1};
	bgFindEnteredRooms(&bmin, &bmax, rooms, 7, 1);
	EXPECT_EQ(rooms[0], 2);
	EXPECT_EQ(rooms[1], -1);
	RoomNum rooms2[8] = {2, -1};
	bgFindEnteredRooms(&bmin, &bmax, rooms2, 7, 0);
	EXPECT_EQ(rooms2[1], 3);
	EXPECT_EQ(rooms2[2], -1);

	// No terminator within maxlen: cut with a warning; bad rooms skipped with one.
	LogMark mark;
	// With maxlen 3 the array needs a fourth entry for the terminator, and the 7 there is
	// overwritten.
	RoomNum full[4] = {9, 2, 1, 7};
	bgFindEnteredRooms(&bmin, &bmax, full, 3, 0);
	EXPECT_EQ(full[3], -1) << "a full list takes nothing more";
	EXPECT_EQ(mark.matching("BG.ROOMS: entered room list missing terminator maxlen=3 first=9").size(), 1u);
	RoomNum bad[6] = {9, 2, -1};
	bgFindEnteredRooms(&bmin, &bmax, bad, 5, 0);
	// Room 3 lands at index 2, so the invalid entry keeps its place in the list and is only passed
	// over in the search.
	EXPECT_EQ(bad[2], 3);
	EXPECT_EQ(bad[3], -1);
	// The full list above held room 9 too, so this single message covers both calls.
	EXPECT_EQ(mark.matching("BG.ROOMS: skipping invalid entered room=9 roomcount=6").size(), 1u);

	// Neighbours.
	RoomNum n[4];
	EXPECT_EQ(bgRoomGetNeighbours(2, n, 3), 2);
	EXPECT_EQ(n[0], 1);
	EXPECT_EQ(n[1], 3);
	EXPECT_EQ(n[2], -1);
	// The limit leaves out the terminator, so a limit of 1 writes two entries and the count
	// returned is the shortened one.
	EXPECT_EQ(bgRoomGetNeighbours(2, n, 1), 1);
	EXPECT_EQ(n[1], -1);
	EXPECT_EQ(bgRoomsAreNeighbours(2, 3), 1);
	EXPECT_EQ(bgRoomsAreNeighbours(2, 2), 1) << "a room with a portal neighbours itself";
	EXPECT_EQ(bgRoomsAreNeighbours(1, 3), 0);
}

TEST(BgRooms, RayAgainstBoxWithoutDivision)
{
	const coord mn = C(10, -1, -1), mx = C(20, 1, 1);
	// Directions need not have unit length. From the origin, (10, 1, 0) reaches x = 10 at y = 1
	// and touches the edge, a hit, while (5, 1, 0) is already at y = 2 there and misses. Boxes
	// behind the start miss, and a start inside the box hits even with no movement in x.
	struct {
		coord start, dir;
		s32 hit;
	} cases[] = {
		{C(0, 0, 0), C(1, 0, 0), 1},     {C(0, 0, 0), C(-1, 0, 0), 0},   {C(30, 0, 0), C(1, 0, 0), 0},
		{C(0, 0, 0), C(10, 1, 0), 1},    {C(0, 0, 0), C(10, 2.5f, 0), 0}, {C(15, 0, 0), C(0, 0, 1), 1},
		{C(0, 5, 0), C(1, 0, 0), 0},     {C(0, 0, 0), C(20, 1, 1), 1},   {C(0, 0, 0), C(5, 1, 0), 0},
	};

	for (const auto &c : cases) {
		EXPECT_EQ(bgTestLineIntersectsBbox(&c.start, &c.dir, &mn, &mx), c.hit)
				<< c.start.x << "," << c.start.y << " dir " << c.dir.x << "," << c.dir.y << "," << c.dir.z;
	}

	const s32 imn[3] = {10, -1, -1}, imx[3] = {20, 1, 1};
	// The version for whole-number bounds must agree with the float one on the first case.
	EXPECT_EQ(bgTestLineIntersectsIntBbox(&cases[0].start, &cases[0].dir, imn, imx), 1);
}

} // namespace
