#ifndef QV_TESTS_COLLISION_TESTUTIL_H
#define QV_TESTS_COLLISION_TESTUTIL_H
/*
 * Shared set-up of the collision tests: every test starts with no stage
 * geometry, no portals, no props, an empty mesh world and a cleared result.
 */
#include <gtest/gtest.h>

#include "game/bg.h"
#include "game/prop.h"
#include "game/tiles.h"
#include "lib/collision.h"
#include "lib/mesh.h"
#include "lib/vars.h"
#include "system.h"
#include "tilebuilder.h"

#include <string.h>

class CollisionTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		qvtest::TileBuilder::uninstall();
		qvtest::PortalBuilder::uninstall();
		qvtest::PropWorld::uninstall();
		meshWorldShutdown();
		meshWorldInit();
		g_Vars.enableslopes = 0;
		g_Vars.roomcount = 350;
		g_Vars.mplayerisrunning = 0;
		cdClearResults();
	}

	void TearDown() override
	{
		qvtest::TileBuilder::uninstall();
		qvtest::PortalBuilder::uninstall();
		qvtest::PropWorld::uninstall();
		meshWorldShutdown();
	}
};

static inline coord C(f32 x, f32 y, f32 z)
{
	coord c;
	c.x = x;
	c.y = y;
	c.z = z;
	return c;
}

/* Whether a log line since the ring's start contains `needle`. */
static inline bool logContains(const char *needle)
{
	for (s32 i = 0; i < sysLogRingGetCount(); i++) {
		if (strstr(sysLogRingGetLine(i), needle)) {
			return true;
		}
	}
	return false;
}

#define EXPECT_COORD_NEAR(a, x_, y_, z_, eps)   \
	do {                                         \
		coord c_ = (a);                          \
		EXPECT_NEAR(c_.x, (x_), (eps));          \
		EXPECT_NEAR(c_.y, (y_), (eps));          \
		EXPECT_NEAR(c_.z, (z_), (eps));          \
	} while (0)

#endif
