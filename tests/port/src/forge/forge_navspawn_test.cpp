// The spawn-point generator on real stage data: the fixture stage world's
// box rooms and the project's default stage (its collision mesh and pads,
// read from content/stages/default), with pads files built by the pad
// fixture; and the editor's AI utilities.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "forgecore.h"
#include "game/pad.h"
#include "game/setup.h"
#include "game/setup_pads.h"
#include "game/tiles.h"
#include "lib/collision.h"
#include "lib/libsvc.h"
#include "lib/mesh.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "pad_fixture.h"
#include "src/game/world/stage_world_env.h"
#include "../port/src/scenario/scenario_source_internal.h"

using qvtest::PadFileBuilder;
using qvtest::PadRecord;

namespace {

PadRecord padAt(s32 room, f32 x, f32 y, f32 z)
{
	PadRecord p;
	p.header = (u32)room << 4;
	p.pos = {x, y, z};
	p.up = {0, 1, 0};
	p.look = {0, 0, 1};
	return p;
}

/* The triangles as the stage's room geometry, through the scenario stages' own tile cache. */
void installTiles(std::vector<meshtri> tris)
{
	for (meshtri &t : tris) {
		meshComputeNormal(&t.v0, &t.v1, &t.v2, &t.normal);
		t.flags = classifyTriFlags(&t.normal);
	}
	colmesh mesh = {};
	mesh.tris = tris.data();
	mesh.numtris = (s32)tris.size();
	u32 size = 0;
	s32 rooms = 0, tiles = 0;
	g_TileFileData = (u8 *)s_buildTileCache(&mesh, "navspawn_test", &size, &rooms, &tiles);
	ASSERT_NE(nullptr, g_TileFileData);
	g_TileFileSize = size;
	stageParseTiles();
}

class NavSpawn : public ::testing::Test {
protected:
	std::vector<u8> file;

	/* The pads as the stage's pads file, one waypoint per pad in pad order. */
	void usePads(const std::vector<PadRecord> &pads)
	{
		PadFileBuilder b;
		b.pads = pads;
		for (s32 i = 0; i < (s32)pads.size(); i++) {
			b.waypoints.push_back({i, {}, 0});
		}
		b.waygroups = {{{}, {}}};
		for (s32 i = 0; i < (s32)pads.size(); i++) {
			b.waygroups[0].waypoints.push_back(i);
		}
		file = b.build();
		g_StageSetup = {};
		g_StageSetup.padfiledata = file.data();
		setupSetPadFileDataSize((s32)file.size());
		setupPreparePads();
		ASSERT_NE(nullptr, g_StageSetup.waypoints);
	}

	void SetUp() override
	{
		forgeCoreReset();
		forgeRandSeed(12345);
	}

	void TearDown() override
	{
		g_TileFileData = nullptr;
		g_TileFileSize = 0;
		stageParseTiles();
		padsSetFile(nullptr, 0);
		g_StageSetup = {};
		g_Vars.waypointnums = nullptr;
	}
};

TEST_F(NavSpawn, NoWaypointsOrNothingAskedGivesNone)
{
	StageWorldEnv env;
	coord pos[24];
	f32 yaw[24];
	g_StageSetup = {};
	EXPECT_EQ(0, navspawnGeneratePoints(5, pos, yaw));
	usePads({padAt(1, 300, 0, 0)});
	EXPECT_EQ(0, navspawnGeneratePoints(0, pos, yaw));
	EXPECT_EQ(0, navspawnGeneratePoints(-3, pos, yaw));
}

TEST_F(NavSpawn, OneUsableWaypointYieldsOnePoint)
{
	StageWorldEnv env;
	usePads({padAt(1, 300, 0, 0)});
	coord pos[24];
	f32 yaw[24];
	for (s32 asked : {1, 2, 24}) {
		ASSERT_EQ(1, navspawnGeneratePoints(asked, pos, yaw)) << asked;
		EXPECT_FLOAT_EQ(300.0f, pos[0].x);
		EXPECT_GE(yaw[0], 0.0f);
		EXPECT_LT(yaw[0], 6.2832f);
	}
}

TEST_F(NavSpawn, AtMost24PointsSpreadApart)
{
	StageWorldEnv env;
	std::vector<PadRecord> pads;
	for (s32 i = 0; i < 60; i++) {
		pads.push_back(padAt(1, (f32)(i % 10) * 600.0f, 0, (f32)(i / 10) * 600.0f));
	}
	usePads(pads);
	coord pos[100];
	f32 yaw[100];
	const s32 n = navspawnGeneratePoints(100, pos, yaw);
	EXPECT_EQ(24, n);
	for (s32 i = 0; i < n; i++) {
		for (s32 j = 0; j < i; j++) {
			const f32 dx = pos[i].x - pos[j].x, dz = pos[i].z - pos[j].z;
			EXPECT_GE(dx * dx + dz * dz, 250000.0f) << i << " " << j;
		}
	}
	// The same seed draws the same points.
	coord again[100];
	forgeRandSeed(12345);
	ASSERT_EQ(n, navspawnGeneratePoints(100, again, yaw));
	for (s32 i = 0; i < n; i++) {
		EXPECT_EQ(pos[i].x, again[i].x);
		EXPECT_EQ(pos[i].z, again[i].z);
	}
}

TEST_F(NavSpawn, FixtureRoomCornerFacesAwayFromItsWalls)
{
	// Room 1 of the fixture world spans x 0-1000 and z -500-500. A probe asks whether a cylinder of radius 30
	// 200 units along the direction touches a wall: a point 200 units from the +z and the +x walls.
	StageWorldEnv env;
	installTiles(env.world.meshTriangles());
	usePads({padAt(1, 800, 150, 300)});
	coord pos[1];
	f32 yaw[1];
	ASSERT_EQ(1, navspawnGeneratePoints(1, pos, yaw));
	EXPECT_NEAR(atan2f(-1, -1), yaw[0], 1e-4f);
	EXPECT_NEAR(3.92699f, yaw[0], 0.01f);
	// Against the -x wall alone: facing +x.
	usePads({padAt(1, 200, 150, 0)});
	ASSERT_EQ(1, navspawnGeneratePoints(1, pos, yaw));
	EXPECT_NEAR(atan2f(1, 0), yaw[0], 1e-4f);
	// No wall in reach: the yaw is a draw of the editor's generator, r / 32767 x 6.282185.
	usePads({padAt(1, 500, 150, 0)});
	forgeRandSeed(99);
	ASSERT_EQ(1, navspawnGeneratePoints(1, pos, yaw));
	forgeRandSeed(99);
	forgeRand(); // the waypoint pick
	EXPECT_FLOAT_EQ((f32)forgeRand() / 32767.0f * 6.282185f, yaw[0]);
}

/* The default stage's collision mesh: its OBJ groups name the rooms ("room_N"). */
std::vector<meshtri> defaultStageMesh(const std::string &path)
{
	std::ifstream in(path);
	std::vector<coord> v;
	std::vector<meshtri> tris;
	s32 room = 0;
	std::string line;
	while (std::getline(in, line)) {
		std::istringstream ls(line);
		std::string kind;
		ls >> kind;
		if (kind == "v") {
			coord c;
			ls >> c.x >> c.y >> c.z;
			v.push_back(c);
		} else if (kind == "g") {
			std::string name;
			ls >> name;
			room = atoi(name.c_str() + name.find('_') + 1);
		} else if (kind == "f") {
			std::vector<s32> f;
			s32 i;
			while (ls >> i) {
				f.push_back(i - 1);
			}
			for (size_t t = 1; t + 1 < f.size(); t++) {
				meshtri tri = {};
				tri.v0 = v[(size_t)f[0]];
				tri.v1 = v[(size_t)f[t]];
				tri.v2 = v[(size_t)f[t + 1]];
				tri.roomnum = (RoomNum)room;
				tris.push_back(tri);
			}
		}
	}
	return tris;
}

TEST_F(NavSpawn, DefaultStagePadsFaceAwayFromItsWalls)
{
	const char *src = getenv("QV_SOURCE_DIR");
	const std::string dir = std::string(src ? src : ".") + "/content/stages/default";
	StageWorldEnv env;
	const std::vector<meshtri> mesh = defaultStageMesh(dir + "/collision.obj");
	ASSERT_GT(mesh.size(), 40u);
	env.build(mesh, {}, 0);
	installTiles(mesh);

	// The stage's own pads (it has no waypoint file: one waypoint per pad), each in its room.
	std::ifstream pf(dir + "/pads.json");
	const nlohmann::json pj = nlohmann::json::parse(pf);
	std::vector<PadRecord> pads;
	for (const nlohmann::json &r : pj["rows"]) {
		const std::string roomRef = r["room_ref"];
		pads.push_back(padAt(atoi(roomRef.c_str() + roomRef.find('_') + 1), r["position"][0],
			(f32)r["position"][1] + 100.0f, r["position"][2]));
	}
	ASSERT_EQ(5u, pads.size());
	usePads(pads);
	coord pos[24];
	f32 yaw[24];
	const s32 n = navspawnGeneratePoints(24, pos, yaw);
	// pad_0, pad_1 and pad_4 lie within 500 units of each other: at most one of them, with pad_2 and pad_3.
	EXPECT_GE(n, 3);
	EXPECT_LE(n, 3);
	for (s32 i = 0; i < n; i++) {
		bool isPad = false;
		for (const PadRecord &p : pads) {
			isPad = isPad || (p.pos[0] == pos[i].x && p.pos[2] == pos[i].z);
		}
		EXPECT_TRUE(isPad) << i;
		for (s32 j = 0; j < i; j++) {
			const f32 dx = pos[i].x - pos[j].x, dz = pos[i].z - pos[j].z;
			EXPECT_GE(dx * dx + dz * dz, 250000.0f);
		}
	}

	// In the first room (600 x 600, a doorway in its east wall at z 220-380) the probes meet the walls 200 units
	// away: north and east at (400, 400) faces south-west, west alone at (200, 300) faces east, south and east
	// at (400, 200) faces north-west.
	struct Want {
		f32 x, z;
		s32 sumx, sumz;
	};
	const Want wants[] = {{400, 400, 1, 1}, {200, 300, -1, 0}, {400, 200, 1, -1}};
	for (const Want &w : wants) {
		usePads({padAt(1, w.x, 100, w.z)});
		ASSERT_EQ(1, navspawnGeneratePoints(4, pos, yaw));
		EXPECT_NEAR(atan2f((f32)-w.sumx, (f32)-w.sumz), yaw[0], 1e-4f) << w.x << " " << w.z;
	}
}

TEST(ForgeAi, CountsAndPatrolChain)
{
	forgeCoreReset();
	forgeObjectAllocate(FORGE_CAT_COUNT, "base:ai_civilian");
	forgeObjectAllocate(FORGE_CAT_COUNT, "base:ai_boss");
	u32 patrol = forgeObjectAllocate(FORGE_CAT_COUNT, "base:spawn_bot_patrol")->uid;
	forgeObjectAllocate(FORGE_CAT_COUNT, "base:spawn_player");
	EXPECT_EQ(2, forgeAiCount());
	EXPECT_EQ(1, forgeAiPatrolPointCount());
	u32 out[4] = {0};
	EXPECT_EQ(1, forgeAiWalkPatrolChain(patrol, out, 4));
	EXPECT_EQ(patrol, out[0]);
	EXPECT_EQ(0, forgeAiWalkPatrolChain(0, out, 4));
	EXPECT_EQ(0, forgeAiWalkPatrolChain(patrol, out, 0));
	EXPECT_EQ(0, forgeAiWalkPatrolChain(999, out, 4));
	LogMark mark;
	EXPECT_EQ(1, forgeAiGenerateNavmesh());
	EXPECT_EQ(1u, mark.count("GRID.AI: navmesh pass -- 2 AI, 1 patrol points (base-stage reuse)"));
	EXPECT_EQ(0, forgeAiWriteNavmesh("mods/x"));
}

} // namespace
