/*
 * The collision-mesh debug key: one log line with the world mesh's counts
 * per press, and nothing else changes.
 */
#include <gtest/gtest.h>

#include <string.h>

#include "framesvc.h"
#include "lib/mesh.h"
#include "log_fixture.h"
#include "stage_world.h"

namespace {

// Shutdown followed by init empties the global world mesh, so the counts of zero hold whatever ran
// before.
TEST(MeshDebug, WithoutAWorldMeshEachPressLogsAnEmptyMesh)
{
	meshWorldShutdown();
	meshWorldInit();
	LogMark mark;
	meshDebugToggle();
	meshDebugToggle();
	// The broad prefix catches other mesh lines too, so exactly two matches means one line per
	// press and no more.
	const auto lines = mark.matching("MESHCOL:");
	ASSERT_EQ(lines.size(), 2u);
	for (const std::string &l : lines) {
		EXPECT_EQ(l, "MESHCOL: world mesh has 0 tris, grid 0x0, ready=0");
	}
}

TEST(MeshDebug, OnTheFixtureStageItLogsTheMeshCountsAndChangesNothing)
{
	const StageWorld world = StageWorld::load();
	std::vector<meshtri> tris = world.meshTriangles();
	colmesh mesh = {};
	// The mesh only points into the vector, so tris must not be resized or destroyed while mesh is
	// in use.
	mesh.tris = tris.data();
	mesh.numtris = (s32)tris.size();
	meshWorldShutdown();
	meshWorldInit();
	meshWorldAddMesh(&mesh, nullptr);
	meshWorldFinalize();
	ASSERT_EQ(g_WorldMesh.ready, 1);

	const meshgrid before = g_WorldMesh;
	LogMark mark;
	meshDebugToggle();
	meshDebugToggle();
	EXPECT_EQ(memcmp(&before, &g_WorldMesh, sizeof(before)), 0);
	// The grid size here comes from the global itself, so the fixed numbers at the end check it
	// independently.
	const std::string want = "MESHCOL: world mesh has " + std::to_string(tris.size()) + " tris, grid "
		+ std::to_string(g_WorldMesh.cellsx) + "x" + std::to_string(g_WorldMesh.cellsz) + ", ready=1";
	const auto lines = mark.matching("MESHCOL: world mesh");
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_EQ(lines[0], want);
	EXPECT_EQ(lines[1], want);
	// Five rooms of 1000 x 1000 units under 256-unit cells.
	EXPECT_EQ(g_WorldMesh.cellsx, 20);
	// 1000 / 256 is about 3.9, so four cells; along x, 5000 / 256 is about 19.5, so twenty.
	EXPECT_EQ(g_WorldMesh.cellsz, 4);
	meshWorldShutdown();
}

} // namespace
