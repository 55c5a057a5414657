/*
 * Free spots and teleports on the headless tick loop's arena: the wanted
 * spot when it is free, the ring of eight spots 45 degrees apart (60 units
 * out, 80 on stage 0x30) when it is taken, the surrounding-only search,
 * and a move that leaves the character grounded, registered and facing
 * its new way.
 */
#include <gtest/gtest.h>

#include <math.h>

#include "chrtick.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/prop.h"
#include "lib/vars.h"

using namespace qvtest;

namespace {

struct SpotCase {
	const char *name;
	bool occupied;        /* another guard stands on the wanted spot */
	s32 stagenum;
	s32 onlysurrounding;
	f32 angle;
	f32 dx, dz;           /* expected offset of the spot found */
};

} // namespace

TEST(ChrPlace, AFreeSpotIsTheWantedOneOrTheFirstFreeOfTheRing)
{
	const f32 eighth = 0.7852731f;
	const SpotCase cases[] = {
		{"free and unseen: unchanged", false, 0x26, 0, 0, 0, 0},
		{"taken: the ring's first spot along the angle", true, 0x26, 0, 0, 0, 60},
		{"taken, facing +x", true, 0x26, 0, 1.5707963f, 60, 0},
		{"the wider ring of stage 0x30", true, 0x30, 0, 0, 0, 80},
		{"surrounding only: never the spot, first 45 degrees on", false, 0x26, 1, 0, 60 * sinf(eighth),
			60 * cosf(eighth)},
	};
	for (const SpotCase &c : cases) {
		SCOPED_TRACE(c.name);
		ChrTickWorld w;
		g_Vars.stagenum = c.stagenum;
		chrdata *g = w.create(1, 5);
		ASSERT_NE(g, nullptr);
		w.frame();
		w.frame();
		// 10 above the pad, as spawn choices give it: a ground search from the floor's own height finds none.
		coord wanted = w.padPos(5);
		wanted.y += 10;
		if (!c.occupied) {
			coord away = w.padPos(0);
			ASSERT_EQ(chrMoveToPos(g, &away, g->prop->rooms, 0, 1), 1);
			ChrTickWorld::publishGeometry(g);
		}
		coord pos = wanted;
		RoomNum rooms[8] = {1, -1};
		ASSERT_EQ(chrAdjustPosForSpawn(20, &pos, rooms, c.angle, 0, 0, c.onlysurrounding), 1);
		EXPECT_NEAR(pos.x, wanted.x + c.dx, 0.01f);
		EXPECT_NEAR(pos.y, wanted.y, 0.01f);
		EXPECT_NEAR(pos.z, wanted.z + c.dz, 0.01f);
		EXPECT_EQ(rooms[0], 1);
	}
}

TEST(ChrPlace, AMoveLeavesTheCharacterGroundedRegisteredAndFacingItsNewWay)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 0);
	ASSERT_NE(g, nullptr);
	w.frame();
	w.frame();
	g->chrflags &= ~CHRC_SNAPGROUND;
	// Over the step (a floor at 20) and from above: the character is placed at the spot, its ground the step's.
	coord to = {{{3250, 60, 750}}};
	RoomNum rooms[8] = {1, -1};
	ASSERT_EQ(chrMoveToPos(g, &to, rooms, 1.0f, 0), 1);
	EXPECT_FLOAT_EQ(g->prop->pos.x, 3250);
	EXPECT_FLOAT_EQ(g->prop->pos.z, 750);
	EXPECT_NEAR(g->ground, 20, 0.01f);
	EXPECT_EQ(g->manground, g->ground);
	EXPECT_NEAR(g->sumground, g->ground * 9.999998f, 0.01f);
	EXPECT_EQ(g->prop->rooms[0], 1);
	EXPECT_TRUE(g->chrflags & CHRC_SNAPGROUND) << "the next movement snaps to the floor";
	EXPECT_NEAR(chrGetInverseTheta(g), 1.0f, 1e-4f);
	// It then stands there on the step.
	for (s32 i = 0; i < 10; i++) {
		w.frame();
	}
	EXPECT_NEAR(g->prop->pos.x, 3250, 1.0f);
	EXPECT_NEAR(g->prop->pos.z, 750, 1.0f);
	EXPECT_NEAR(g->ground, 20, 0.01f);
}
