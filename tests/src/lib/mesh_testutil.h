#ifndef QV_TESTS_MESH_TESTUTIL_H
#define QV_TESTS_MESH_TESTUTIL_H
/*
 * Shared set-up of the mesh and capsule tests: on top of the collision
 * tests' clean stage (no tiles, portals or props, an empty mesh world), no
 * room graphics, no current player and no active props; plus a reader of
 * the log lines written since a mark, and small mesh builders.
 */
#include <math.h>

#include <string>
#include <vector>

#include "collision_testutil.h"
#include "game/bg.h"
#include "lib/mesh.h"

struct LogSince {
	u32 sequence = sysLogEntryGetSequence();

	/* Lines since the mark that contain text (with their level). */
	std::vector<std::string> matching(const char *text, s32 level = -1) const
	{
		std::vector<std::string> out;
		for (s32 i = 0; i < sysLogEntryGetCount(); i++) {
			const LogEntry *e = sysLogEntryGet(i);
			if (e && e->sequence > sequence && strstr(e->text, text) && (level < 0 || e->level == level)) {
				out.emplace_back(e->text);
			}
		}
		return out;
	}
};

/* Each component of c within eps of (x, y, z); streams a message. */
static inline ::testing::AssertionResult coordNear(const coord &c, f32 x, f32 y, f32 z, f32 eps)
{
	if (fabsf(c.x - x) <= eps && fabsf(c.y - y) <= eps && fabsf(c.z - z) <= eps) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "(" << c.x << ", " << c.y << ", " << c.z << ") is not within " << eps
		<< " of (" << x << ", " << y << ", " << z << ")";
}

#define EXPECT_NEAR3(c, x, y, z, eps) EXPECT_TRUE(coordNear((c), (x), (y), (z), (eps)))

class MeshTest : public CollisionTest {
protected:
	void SetUp() override
	{
		CollisionTest::SetUp();
		g_Rooms = NULL;
		g_BgRooms = NULL;
		g_Vars.currentplayer = NULL;
		g_Vars.activeprops = NULL;
	}

	void TearDown() override
	{
		g_Rooms = NULL;
		g_BgRooms = NULL;
		g_Vars.currentplayer = NULL;
		g_Vars.activeprops = NULL;
		CollisionTest::TearDown();
	}
};

/* A quad (a, b, c, d) as the two triangles (a, b, c) and (a, c, d). */
static inline void meshQuad(colmesh *mesh, coord a, coord b, coord c, coord d)
{
	ASSERT_TRUE(meshAddTriangle(mesh, &a, &b, &c));
	ASSERT_TRUE(meshAddTriangle(mesh, &a, &c, &d));
}

/* An upward floor square at height y over [x0, x1] x [z0, z1]. */
static inline void meshFloorQuad(colmesh *mesh, f32 x0, f32 z0, f32 x1, f32 z1, f32 y)
{
	meshQuad(mesh, C(x0, y, z0), C(x0, y, z1), C(x1, y, z1), C(x1, y, z0));
}

/* Adds mesh to the world, frees it and finalises the world. */
static inline void meshWorldFromMesh(colmesh *mesh)
{
	meshWorldAddMesh(mesh, NULL);
	meshFree(mesh);
	meshWorldFinalize();
}

#endif
