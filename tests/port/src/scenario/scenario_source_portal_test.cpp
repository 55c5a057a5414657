// The portal table and the tile cache of a scenario stage: the portal rows
// (a bad row rejecting the table, a stray element ending it), the 65,535-
// byte limit, the fixture stage's table against the one the collision
// tests' PortalBuilder writes, and the tile cache of the stage's collision
// mesh (built by the real mod asset compiler through the catalog) against
// the TileBuilder block, the python reader and the stage loader's tile
// reset.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "game/bg.h"
#include "game/stagetable.h"
#include "game/tiles.h"
#include "lib/collision.h"
#include "lib/memp.h"
#include "lib/mesh.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "scenario_stage_test_util.h"
#include "tilebuilder.h"

using scnstage::json;
using scnstage::table;

namespace {

// Vertex i is (i, 2i, -i), so a coordinate read back tells which vertex and axis it came from:
// vertex 3 has y = 6. The flags are json so that a case can pass a number or text such as "0x3".
// Every row carries the same portal_ref, and tables with two such rows are still accepted.
json portal(const char *a, const char *b, int vertices, json flags = 0)
{
	json v = json::array();
	for (int i = 0; i < vertices; i++) {
		v.push_back({ i, i * 2, -i });
	}
	return { { "portal_ref", "p" }, { "room_a", a }, { "room_b", b }, { "flags", flags }, { "vertices", v } };
}

const char *kPortals = "qv2.scenario.portals.v1";

TEST(ScenarioPortals, RowsRoomsAndVertices)
{
	json noRef = portal("room_1", "room_2", 3);
	noRef.erase("portal_ref");
	const std::string two = table(kPortals, { portal("room_1", "room_2", 3), portal("room_2", "room_3", 4, "0x3") });
	std::string stray = two;
	// The last closing bracket in the text ends the rows array, so the insertion lands behind the
	// second portal. The object after the 7 lacks nearly every field and would reject the table if
	// it were read; the expected count of 2 shows that reading stops at the 7.
	stray.insert(stray.rfind(']'), ", 7, {\"portal_ref\": \"x\"}");
	struct Case {
		const char *name;
		std::string text;
		int rows; // -1 unusable
	} cases[] = {
		{ "two portals", two, 2 },
		{ "no rows", table(kPortals, json::array()), 0 },
		{ "a room against itself", table(kPortals, { portal("room_1", "room_2", 3), portal("room_4", "room_4", 3) }), -1 },
		{ "room 0", table(kPortals, { portal("room_0", "room_2", 3) }), -1 },
		{ "a room without a number", table(kPortals, { portal("hall", "room_2", 3) }), -1 },
		{ "room 32767", table(kPortals, { portal("room_32767", "room_2", 3) }), 1 },
		{ "room 32768 would wrap", table(kPortals, { portal("room_32768", "room_2", 3) }), -1 },
		{ "32 vertices", table(kPortals, { portal("room_1", "room_2", 32) }), 1 },
		{ "33 vertices", table(kPortals, { portal("room_1", "room_2", 33) }), -1 },
		{ "2 vertices", table(kPortals, { portal("room_1", "room_2", 2) }), -1 },
		{ "a stray number ends the rows", stray, 2 },
		{ "no portal_ref", table(kPortals, { noRef }), -1 },
		{ "rooms as numbers", R"({"schema": "qv2.scenario.portals.v1", "rows": [{"portal_ref": "p", "room_a": 1,
				"room_b": "2", "flags": 0, "vertices": [[0,0,0],[1,0,0],[1,1,0]]}]})",
				-1 },
		{ "vertices without commas between them", R"({"schema": "qv2.scenario.portals.v1", "rows": [{"portal_ref": "p",
				"room_a": "1", "room_b": "2", "flags": 0, "vertices": [[0, 0, 0] [1,0,0]  [1 ,1, 0]]}]})",
				1 },
		{ "a vertex of two numbers", R"({"schema": "qv2.scenario.portals.v1", "rows": [{"portal_ref": "p",
				"room_a": "1", "room_b": "2", "flags": 0, "vertices": [[0,0],[1,0,0],[1,1,0],[2,2,2]]}]})",
				-1 },
		{ "a coordinate beyond f32", R"({"schema": "qv2.scenario.portals.v1", "rows": [{"portal_ref": "p",
				"room_a": "1", "room_b": "2", "flags": 0, "vertices": [[0,0,1e99],[1,0,0],[1,1,0]]}]})",
				-1 },
		{ "another schema", table("qv2.scenario.pads.v1", json::array()), -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		s32 n = -5;
		scenario_source_portal_row_t *rows = s_parsePortalsJson(c.text.c_str(), &n);
		// The count is looked at only when rows came back. An empty table returns a non-null
		// pointer with 0, which keeps it apart from an unusable one.
		EXPECT_EQ(c.rows, rows ? n : -1);
		free(rows);
	}
	// The same two-portal text is parsed again for its values. The second row is checked because
	// it differs from the first in rooms, vertex count and flags, so a mix-up of rows would show.
	s32 n = 0;
	scenario_source_portal_row_t *rows = s_parsePortalsJson(two.c_str(), &n);
	ASSERT_NE(nullptr, rows);
	EXPECT_EQ(2, rows[1].room1);
	EXPECT_EQ(3, rows[1].room2);
	EXPECT_EQ(3u, rows[1].flags);
	EXPECT_EQ(4, rows[1].vertex_count);
	EXPECT_EQ(6.0f, rows[1].vertices[3][1]);
	free(rows);
}

TEST(ScenarioPortals, TableSizeLimit)
{
	// The table is allocated from the stage pool, so a pool has to exist before the first build;
	// the 64-byte pool further down makes the same call fail.
	scnstage::StagePool pool;
	// One array serves every size tried below: the builder is told how many rows to use, and 1100
	// is enough to pass the limit.
	std::vector<scenario_source_portal_row_t> rows(1100);
	for (size_t i = 0; i < rows.size(); i++) {
		rows[i] = {};
		rows[i].room1 = 1 + (s32)i;
		rows[i].room2 = 2 + (s32)i;
		rows[i].flags = 0x101; // stored in 8 bits
		rows[i].vertex_count = 4;
		rows[i].vertices[3][2] = (f32)i;
	}
	LogMark mark;
	u32 size = 0;
	const u8 *buf = (const u8 *)s_buildPortalTable(rows.data(), 1000, "mod:s", &size);
	ASSERT_NE(nullptr, buf);
	// A portal takes an 8-byte record plus a vertex block of 4 + 4 * 12 = 52 bytes, and one more
	// record closes the list: 1001 * 8 + 1000 * 52 = 60008.
	EXPECT_EQ(60008u, size);
	// Hands the decoder the length rounded up to 16, here 60016, while the size it reports back
	// must still be the exact 60008.
	json d = scnstage::decode("portals", buf, (size + 15) & ~15u);
	ASSERT_EQ(1000u, d["portals"].size());
	EXPECT_EQ(60008, d["size"].get<int>());
	// 0x101 cut to 8 bits leaves 1.
	EXPECT_EQ(1, d["portals"][999]["flags"].get<int>());
	EXPECT_EQ(1001, d["portals"][999]["room2"].get<int>());
	EXPECT_EQ(999.0, d["portals"][999]["vertices"][3][2].get<double>());

	EXPECT_EQ(nullptr, s_buildPortalTable(rows.data(), 1100, "mod:s", &size));
	// The size is reported even though the table is refused: 1101 * 8 + 1100 * 52 = 66008, above
	// the 65,535 limit.
	EXPECT_EQ(66008u, size);
	EXPECT_EQ(1u, mark.count("SCENARIO.SOURCE: portal table too large for 'mod:s' portals=1100 bytes=66008"));
	// No rows: one zero record.
	buf = (const u8 *)s_buildPortalTable(rows.data(), 0, "mod:s", &size);
	ASSERT_NE(nullptr, buf);
	EXPECT_EQ(8u, size);
	// Compares 16 bytes although the size is 8, so the rest of the rounded-up length has to be
	// zero as well.
	EXPECT_EQ(std::vector<u8>(16, 0), std::vector<u8>(buf, buf + 16));
	scnstage::StagePool tiny(64);
	EXPECT_EQ(nullptr, s_buildPortalTable(rows.data(), 10, "mod:s", &size));
	// Ten rows need 11 * 8 + 10 * 52 = 608 bytes, which the 64-byte pool cannot give. This failure
	// has its own message, apart from the size limit.
	EXPECT_EQ(1u, mark.count("SCENARIO.SOURCE: portal table allocation failed for 'mod:s' bytes=608"));
}

// Gives the stage tests a base, a stage pool and a fresh catalog. The pool is declared before the
// stage and so is destroyed after it.
class ScenarioStageWorld : public ::testing::Test {
protected:
	std::string base;
	scnstage::StagePool pool;
	scnstage::Stage stage;
	void SetUp() override
	{
		// The running test's name becomes part of the base name, so tests of this fixture do not
		// share one.
		base = romtest::startBase(std::string("scnworld_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		assetCatalogInit();
	}
	void TearDown() override
	{
		// Both builders are uninstalled whether or not the test installed them. TearDown also runs
		// after a failed ASSERT, so the globals they set do not reach the next test.
		qvtest::TileBuilder::uninstall();
		qvtest::PortalBuilder::uninstall();
		assetCatalogInit();
	}
};

TEST_F(ScenarioStageWorld, TheFixtureStagePortalTableEqualsPortalBuilders)
{
	ASSERT_TRUE(stage.make(base, { { "fixture_stage", json::object() } }));
	LogMark mark;
	s32 count = -1;
	const u8 *buf = (const u8 *)scenarioSourceLoadPortalsForStage(&stage.result, 0, &count);
	ASSERT_NE(nullptr, buf);
	ASSERT_EQ(3, count);
	// Four 8-byte records (three portals and the closing one) and three vertex blocks of 52 bytes:
	// 32 + 156 = 188.
	const u32 size = 8 * 4 + 3 * (4 + 48);
	EXPECT_EQ(1u, scnstage::count(mark, "SCENARIO.SOURCE: compiled portals.json '" + stage.archive
					 + "::portals.json' for stage 'mod:stage' as 3 portals (" + std::to_string(size) + " bytes)"));

	// The same rooms and polygons through the collision tests' builder; it writes no flags.
	qvtest::PortalBuilder b;
	std::vector<qvtest::RoomBox> rooms;
	// Room r spans x from (r - 1) * 100 to r * 100, so portal a, placed at x = a * 100, lies on
	// the face that rooms a and a + 1 share.
	for (int r = 0; r < 5; r++) {
		rooms.push_back({ { (r - 1) * 100.0f, 0, 0 }, { r * 100.0f, 100, 100 } });
	}
	b.setRooms(rooms);
	for (int a = 1; a <= 3; a++) {
		const f32 x = a * 100.0f;
		b.portal((s16)a, (s16)(a + 1), { { x, 0, 40 }, { x, 0, 60 }, { x, 40, 60 }, { x, 40, 40 } });
	}
	b.install();
	// Works on a copy, because the flag bytes are cleared before the comparison and the loaded
	// table is decoded again afterwards.
	std::vector<u8> ours(buf, buf + size);
	const u8 flags[3] = { 0, 1, 4 }; // open, closed, see-through
	for (int p = 0; p < 3; p++) {
		// The flags are byte 6 of a portal's 8-byte record. They are checked here and then zeroed,
		// as the builder's table has none to compare with.
		EXPECT_EQ(flags[p], ours[(size_t)p * 8 + 6]);
		ours[(size_t)p * 8 + 6] = 0;
	}
	// Byte equality covers the records, the closing record and the vertex blocks, including their
	// order.
	EXPECT_EQ(std::vector<u8>((const u8 *)g_BgPortals, (const u8 *)g_BgPortals + size), ours);
	json d = scnstage::decode("portals", buf, (size + 15) & ~15u);
	EXPECT_EQ(3u, d["portals"].size());
	EXPECT_EQ(4, d["portals"][2]["room2"].get<int>());
}

TEST_F(ScenarioStageWorld, PortalLoadsFailWithTheirLines)
{
	// The two failures are kept apart by their log lines: the file cannot be had at all, or it is
	// there but its one row joins room 1 to itself, which rejects the table.
	struct Case {
		const char *name;
		json desc;
		std::string line;
	} cases[] = {
		{ "missing", { { "defects", json::array({ "zero:portals.json" }) } },
				"SCENARIO.SOURCE: missing public portals.json for 'mod:scenario_stage' at @::portals.json" },
		{ "unusable", { { "portals", json::array({ portal("room_1", "room_1", 3) }) } },
				"SCENARIO.SOURCE: no usable portal rows in public source '@::portals.json'" },
	};
	int n = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(scnstage::makeFixtureCase(&stage, base, n++, c.desc));
		LogMark mark;
		// A non-zero start shows that a failing load writes 0 to the count itself.
		s32 count = 5;
		EXPECT_EQ(nullptr, scenarioSourceLoadPortalsForStage(&stage.result, 0, &count));
		EXPECT_EQ(0, count);
		// The @ in the expected line gives way to the archive of the stage just made, which
		// differs from case to case.
		EXPECT_EQ(1u, scnstage::count(mark, scnstage::withArchive(c.line, stage))) << c.line;
	}
	// A stage result without a scenario gives no table and a count of 0.
	catalog_stage_result_t none = {};
	s32 count = 5;
	EXPECT_EQ(nullptr, scenarioSourceLoadPortalsForStage(&none, 0, &count));
	EXPECT_EQ(0, count);
}

// Fields that are not passed stay zero, so the triangles of these tests differ only in room,
// corners and flags.
meshtri tri(s16 room, coord a, coord b, coord c, u16 flags = 0)
{
	meshtri t = {};
	t.v0 = a;
	t.v1 = b;
	t.v2 = c;
	t.roomnum = room;
	t.flags = flags;
	return t;
}

TEST_F(ScenarioStageWorld, TileCacheRoomsBoundsAndSizes)
{
	// The triangles are deliberately out of room order (5, 0, 2, -4, 5), so the builder has to
	// group them by room instead of copying the list through.
	std::vector<meshtri> tris = {
		tri(5, { { { 0, 0, 0 } } }, { { { 1, 2, 3 } } }, { { { 2, -1, 3 } } }, 4),
		tri(0, { { { 9, 9, 9 } } }, { { { 8, 8, 8 } } }, { { { 7, 7, 7 } } }),
		tri(2, { { { 3, 1, 0 } } }, { { { 3, 0, 1 } } }, { { { 3, 1, 1 } } }, 1),
		tri(-4, { { { 1, 1, 1 } } }, { { { 2, 2, 2 } } }, { { { 3, 3, 3 } } }),
		tri(5, { { { 1, 5, 5 } } }, { { { 1, 5, 4 } } }, { { { 0, 6, 5 } } }, 2),
	};
	colmesh mesh = {};
	mesh.tris = tris.data();
	mesh.numtris = (s32)tris.size();
	u32 size = 0;
	s32 rooms = 0, tiles = 0;
	const u8 *buf = (const u8 *)s_buildTileCache(&mesh, "mod:s", &size, &rooms, &tiles);
	ASSERT_NE(nullptr, buf);
	// The count is the highest room number plus one. Rooms 0, 1, 3 and 4 hold no tiles but keep
	// their place, since tiles are found by room index.
	EXPECT_EQ(6, rooms);
	EXPECT_EQ(3, tiles); // untagged and negative rooms give none
	// Before the tiles come 4 bytes and then seven 4-byte offsets, one more than there are rooms:
	// 4 + 28 = 32. With three tiles of 52 bytes that makes 188, which is not a multiple of 16.
	EXPECT_EQ(32u + 3 * 52, size);
	// A length that is not a multiple of 16 leaves what the stage pool hands out next aligned.
	const void *next = mempAlloc(16, MEMPOOL_STAGE);
	ASSERT_NE(nullptr, next);
	EXPECT_EQ(0u, (uintptr_t)next % 16);

	// The same tiles through the collision tests' builder.
	qvtest::TileBuilder b;
	// Empty rooms are added too; without them the offsets and the room count would not match the
	// cache.
	for (int r = 0; r < 6; r++) {
		b.room();
	}
	// (A wall's tile also stops sight and shots.)
	auto add = [&](int room, const meshtri &t) {
		const u16 flags = (t.flags & GEOFLAG_WALL) ? t.flags | GEOFLAG_BLOCKSIGHT | GEOFLAG_BLOCKSHOTS : t.flags;
		b.room(room).tileF(flags, { { t.v0.x, t.v0.y, t.v0.z }, { t.v1.x, t.v1.y, t.v1.z }, { t.v2.x, t.v2.y, t.v2.z } });
	};
	// Rooms go in ascending order and, within room 5, triangles keep their mesh order (0 before
	// 4). Another order would change the bytes compared below.
	add(2, tris[2]);
	add(5, tris[0]);
	add(5, tris[4]);
	EXPECT_EQ(b.build(true), std::vector<u8>(buf, buf + size));
	// Equal x values: the first vertex is both the lowest and the highest.
	json d = scnstage::decode("tiles", buf, size);
	// The entries are vertex indices for x, y and z. The corners are (3,1,0), (3,0,1) and (3,1,1):
	// the lowest y is at vertex 1, the highest z is first met at vertex 1, and ties stay with the
	// earlier vertex.
	EXPECT_EQ(json::array({ 0, 1, 0 }), d["rooms"][2][0]["min"]);
	EXPECT_EQ(json::array({ 0, 0, 1 }), d["rooms"][2][0]["max"]);
	for (int r : { 0, 1, 3, 4 }) {
		EXPECT_EQ(0u, d["rooms"][r].size()) << r;
	}

	LogMark mark;
	// Shortens the mesh to its first two triangles. The second is in room 0 already, so moving the
	// first there leaves none that counts as tagged.
	mesh.numtris = 2;
	tris[0].roomnum = 0;
	EXPECT_EQ(nullptr, s_buildTileCache(&mesh, "mod:s", &size, &rooms, &tiles));
	EXPECT_EQ(0, rooms);
	EXPECT_EQ(1u, mark.count("SCENARIO.SOURCE: scene source 'mod:s' has no room-tagged triangles for tile cache"));
	// An empty mesh is told apart from one without tagged triangles by a different message.
	mesh.numtris = 0;
	EXPECT_EQ(nullptr, s_buildTileCache(&mesh, "mod:s", &size, &rooms, &tiles));
	EXPECT_EQ(1u, mark.count("SCENARIO.SOURCE: no scene colmesh available for tile cache 'mod:s'"));
	EXPECT_EQ(52u, s_sourceTileStride());
}

/* The mesh marks a triangle floor, ceiling or wall only; shots and sight lines ask for the blocking bits, which a
 * wall's tile carries as a native stage's walls do (without them a prop's gunfire went through every wall). */
TEST_F(ScenarioStageWorld, WallTilesStopSightAndShotsFloorsAndCeilingsDoNot)
{
	const struct {
		u16 mesh, tile;
	} cases[] = {
		{MESH_TRIFLAG_FLOOR, GEOFLAG_FLOOR},
		{MESH_TRIFLAG_CEILING, GEOFLAG_CEILING},
		{MESH_TRIFLAG_WALL, GEOFLAG_WALL | GEOFLAG_BLOCKSIGHT | GEOFLAG_BLOCKSHOTS},
	};
	std::vector<meshtri> tris;
	for (const auto &k : cases) {
		// The corners and the room are the same for the three triangles, so a difference in the
		// tiles' flags can come only from the mesh flags.
		tris.push_back(tri(1, { { { 0, 0, 0 } } }, { { { 100, 0, 0 } } }, { { { 0, 100, 0 } } }, k.mesh));
	}
	colmesh mesh = {};
	mesh.tris = tris.data();
	mesh.numtris = (s32)tris.size();
	u32 size = 0;
	s32 rooms = 0, tiles = 0;
	const u8 *buf = (const u8 *)s_buildTileCache(&mesh, "mod:s", &size, &rooms, &tiles);
	ASSERT_NE(nullptr, buf);
	ASSERT_EQ(3, tiles);
	u32 first = 0;
	memcpy(&first, buf + 8, 4); // room 1's first tile
	for (size_t i = 0; i < 3; i++) {
		u16 flags = 0;
		// Tiles are 52 bytes apart and hold their flags in the two bytes at offset 2. Within a
		// room they follow the mesh order, so tile i belongs to case i.
		memcpy(&flags, buf + first + 52 * i + 2, 2);
		EXPECT_EQ(cases[i].tile, flags) << cases[i].mesh;
	}
}

TEST_F(ScenarioStageWorld, TheFixtureStageTileCachePassesTheStageLoader)
{
	ASSERT_TRUE(stage.make(base, { { "fixture_stage", json::object() } }));
	LogMark mark;
	u32 size = 0;
	s32 rooms = 0, tiles = 0;
	u8 *buf = (u8 *)scenarioSourceLoadTilesForStage(&stage.result, 0, &size, &rooms, &tiles);
	ASSERT_NE(nullptr, buf);
	EXPECT_EQ(5, rooms);
	EXPECT_EQ(12, tiles);
	// Five rooms need 4 bytes and six offsets, 28 in all; twelve tiles add 624, giving the 652
	// bytes named in the log line.
	EXPECT_EQ(4u * 7 + 12 * 52, size);
	EXPECT_EQ(1u, scnstage::count(mark, "SCENARIO.SOURCE: compiled scene tiles 'mod:scenario_stage' for stage 'mod:stage' as 5 "
							 "rooms, 12 tiles (652 bytes) source="
					 + stage.archive + "::collision.obj"));
	json d = scnstage::decode("tiles", buf, size);
	ASSERT_EQ(5u, d["rooms"].size());
	EXPECT_EQ(0u, d["rooms"][0].size());
	EXPECT_EQ(3u, d["rooms"][4].size());
	// The vertices are a flat list of coordinates, so index 6 is the x of the third corner.
	EXPECT_EQ(400.0, d["rooms"][4][0]["vertices"][6].get<double>()); // room 4's floor ends at x = 400

	// The parser takes no arguments and reads these two globals, so both must be set before the
	// call. Any line starting with "TILES:" would be a complaint about the cache.
	g_TileFileData = buf;
	g_TileFileSize = size;
	stageParseTiles();
	EXPECT_EQ(5, g_TileNumRooms);
	EXPECT_EQ(0u, mark.count("TILES:"));

	// The stage loader's tile reset takes the same cache for the running stage.
	stageTableInit();
	s32 index = -1;
	// Looks up the table index of stage 0x26, which need not equal its id. The index stays -1 when
	// no entry matches, and the assertion then stops the test before it is used.
	for (s32 i = 0; i < g_NumStages; i++) {
		index = g_Stages[i].id == 0x26 ? i : index;
	}
	ASSERT_GE(index, 0);
	// Ties the fixture's map to the running stage, so the reset finds the scenario by way of
	// g_Vars.stagenum.
	stage.map->runtime_index = index;
	g_Vars.stagenum = 0x26;
	g_Vars.normmplayerisrunning = 0;
	// Drops the buffer from the direct load, so the data checked after the reset cannot be left
	// over from it.
	g_TileFileData = nullptr;
	tilesReset();
	EXPECT_EQ(1u, mark.count("TILES: using scenario source scene-derived tile cache rooms=5 tiles=12 bytes=652"));
	ASSERT_EQ(5, g_TileNumRooms);
	EXPECT_EQ(0u, mark.count("TILES: room"));
	// Entry r marks where room r's tiles begin, so this difference is the size of room 1: three
	// tiles.
	EXPECT_EQ(3 * 52u, g_TileRooms[2] - g_TileRooms[1]);

	// A collision mesh that does not build (once both loads are released), and a stage without a scenario.
	strcpy(stage.scenario->ext.scenario.collision_file, (stage.archive + "::missing.obj").c_str());
	// The direct load and the one inside tilesReset each hold the scenario, so it takes two
	// releases. While one is outstanding the mesh stays loaded and the changed file name would go
	// unnoticed.
	catalogReleaseTypedAsset(ASSET_SCENARIO, stage.scenario->id);
	catalogReleaseTypedAsset(ASSET_SCENARIO, stage.scenario->id);
	EXPECT_EQ(nullptr, scenarioSourceLoadTilesForStage(&stage.result, 0, &size, &rooms, &tiles));
	// A failed load sets the size to 0, replacing the 652 left by the earlier one.
	EXPECT_EQ(0u, size);
	EXPECT_EQ(1u, mark.count("SCENARIO.SOURCE: failed to activate scene source for tiles 'mod:scenario_stage'"));
	catalog_stage_result_t none = {};
	EXPECT_EQ(nullptr, scenarioSourceLoadTilesForStage(&none, 0, &size, &rooms, &tiles));
}

} // namespace
