#ifndef QV_TESTS_STAGE_WORLD_ENV_H
#define QV_TESTS_STAGE_WORLD_ENV_H
/*
 * The stage-world tests' stage: a stage pool of the test's own memory, the
 * background tables built from a fixture stage (its room-tagged mesh and
 * its portal table), a player with the fixture's pinhole camera, and the
 * video view it looks through.
 */
#include <string.h>

#include <vector>

#include "game/bg.h"
#include "game/bgsvc.h"
#include "game/player.h"
#include "lib/memp.h"
#include "lib/mesh.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "stage_world.h"

struct StageWorldEnv {
	std::vector<u8> pool;
	std::vector<meshtri> tris;
	std::vector<u8> portals;
	colmesh mesh = {};
	player pl = {};
	StageWorld world;

	explicit StageWorldEnv(const StageWorld &w = StageWorld::load()) : pool(4 << 20), world(w)
	{
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data(), (u32)pool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data();
		g_Vars.currentplayer = &pl;
		g_Vars.currentplayerstats = &g_Vars.playerstats[0];
		g_Vars.currentplayerindex = 0;
		g_Vars.currentplayernum = 0;
		g_Vars.tickmode = 1;
		g_Vars.lvupdate240 = 4;
		build(world.meshTriangles(), world.portalTable(), (s32)world.portals.size());
		setCamera(world.camera.pos, world.camera.look, world.camera.room);
	}

	~StageWorldEnv()
	{
		g_Rooms = nullptr;
		g_BgRooms = nullptr;
		g_BgPortals = nullptr;
		g_Vars.roomcount = 0;
		g_Vars.currentplayer = nullptr;
		g_BgScenarioSourceMesh = nullptr;
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], nullptr, 0);
	}

	/* Builds the tables from triangles and a portal table of count portals (the table's own size). */
	void build(std::vector<meshtri> t, std::vector<u8> table, s32 count)
	{
		mempResetPool(MEMPOOL_STAGE);
		tris = std::move(t);
		portals = std::move(table);
		mesh = {};
		mesh.tris = tris.data();
		mesh.numtris = (s32)tris.size();
		g_BgScenarioSourceMesh = &mesh;
		bgBuildScenarioSourceTables(0);
		bgAdoptPortalTableSized(portals.empty() ? nullptr : portals.data(), (u32)portals.size(), count);
	}

	/* Puts the camera at pos looking along look, in room camroom, with the fixture's view. */
	void setCamera(const coord &pos, const coord &look, s32 camroom)
	{
		const StageWorldCamera &c = world.camera;
		viSetSize((s16)c.view[2], (s16)c.view[3]);
		viSetViewSize((s16)c.view[2], (s16)c.view[3]);
		viSetViewPosition((s16)c.view[0], (s16)c.view[1]);
		viSetZRange(10.0f, 30000.0f);
		pl.cam_pos = pos;
		pl.cam_look = look;
		pl.cam_up = c.up;
		pl.cam_room = camroom;
		pl.fovy = c.fovy;
		bgStandinSetPinholeCamera(&pos, &look, &c.up, c.fovy, c.view[0], c.view[1], c.view[2], c.view[3]);
	}
};

#endif
