/*
 * Free spots and teleports on the headless tick loop's arena: the wanted
 * spot when it is free, the ring of eight spots 45 degrees apart (60 units
 * out, 80 on stage 0x30) when it is taken, the surrounding-only search,
 * and a move that leaves the character grounded, registered and facing
 * its new way.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <vector>

#include "chrtick.h"
#include "game/bg.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/prop.h"
#include "lib/collision.h"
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

// The surrounding-only search beside the arena's pit: the ring's first spot (straight ahead, 30 inside the pit, so the
// cylinder touches no floor) has no ground and is passed over for the next one, 45 degrees on, over the floor.
TEST(ChrPlace, TheSurroundingSearchPassesOverASpotAboveThePit)
{
	const f32 eighth = 0.7852731f;
	struct Case {
		const char *name;
		s32 onlysurrounding;
		f32 angle;
		f32 dir; /* the direction of the spot expected */
	} const cases[] = {
		{"surrounding only: the pit's spot skipped", 1, -eighth, eighth},
		{"surrounding only, facing the floor: the first spot", 1, eighth, 2 * eighth},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ChrTickWorld w;
		g_Vars.stagenum = 0x26;
		coord pos = w.padPos(ChrTickWorld::PIT_EDGE);
		pos.y += 10;
		const coord from = pos;
		RoomNum rooms[8] = {1, -1};
		ASSERT_EQ(chrAdjustPosForSpawn(20, &pos, rooms, c.angle, 0, 0, c.onlysurrounding), 1);
		EXPECT_NEAR(pos.x, from.x + 60 * sinf(c.dir), 0.01f);
		EXPECT_NEAR(pos.z, from.z + 60 * cosf(c.dir), 0.01f);
		EXPECT_EQ(rooms[0], 1);
	}

	// The pit itself has no ground under a character's cylinder, the floor beside it has.
	ChrTickWorld w;
	coord over = {{{3750, 10, 310}}}, beside = {{{3792, 10, 292}}};
	RoomNum rooms[8] = {1, -1};
	EXPECT_LT(cdFindGroundAtCyl(&over, 20, rooms, nullptr, nullptr), -100000.0f);
	EXPECT_NEAR(cdFindGroundAtCyl(&beside, 20, rooms, nullptr, nullptr), 0, 0.01f);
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

// A spawn needs two free slots: with two it makes a character (spawned, without blood with flag 0x2000); with one it
// makes none and starts the fade of a corpse whose invisibility timer has run 120 or more.
TEST(ChrPlace, ASpawnNeedsTwoFreeSlotsAndOtherwiseFadesACorpse)
{
	for (const s32 free : {2, 1}) {
		SCOPED_TRACE(testing::Message() << free << " free slots");
		ChrTickWorld w(4);
		std::vector<chrdata *> chrs;
		for (s32 n = 1; chrsGetNumFree() > free; n++) {
			chrdata *c = w.create(n, ChrTickWorld::CROWD_PAD + n);
			ASSERT_NE(c, nullptr);
			chrs.push_back(c);
		}
		ASSERT_GE(chrs.size(), 2u);
		w.frame();
		// Two corpses: only the second has been invisible long enough.
		for (s32 k = 0; k < 2; k++) {
			chrs[(size_t)k]->actiontype = ACT_DEAD;
			chrs[(size_t)k]->act_dead = {};
			chrs[(size_t)k]->act_dead.invistimer60 = k == 0 ? 60 : 120;
		}
		coord pos = w.padPos(5);
		RoomNum rooms[8] = {1, -1};
		prop *p = chrSpawnAtCoord(10, -1, &pos, rooms, 0, nullptr, 0x2000);
		if (free == 2) {
			ASSERT_NE(p, nullptr);
			ASSERT_NE(p->chr, nullptr);
			EXPECT_TRUE(p->chr->hidden2 & CHRH2_SPAWNED);
			EXPECT_EQ(p->chr->noblood, 1u);
			EXPECT_EQ(p->chr->bodynum, 10);
			EXPECT_FLOAT_EQ(p->pos.x, pos.x) << "the free, unseen spot itself";
			EXPECT_FLOAT_EQ(p->pos.z, pos.z);
			EXPECT_EQ(chrsGetNumFree(), 1);
		} else {
			EXPECT_EQ(p, nullptr);
			EXPECT_EQ(chrsGetNumFree(), 1);
			EXPECT_EQ(chrs[1]->act_dead.fadenow, 1) << "the corpse invisible for 120";
			EXPECT_EQ(chrs[1]->act_dead.fadewheninvis, 1);
			EXPECT_EQ(chrs[0]->act_dead.fadenow, 0);
		}
	}
}

// Spawn flag 0x10 lets a spawn take a spot on screen: with the arena's room drawn (and no camera of its own to narrow
// it, so all of the room is in view) a spawn without the flag finds no spot, with it the spot itself.
TEST(ChrPlace, SpawnFlag0x10TakesASpotOnScreen)
{
	struct Case {
		bool onscreen;
		u32 flags;
		bool spawns;
	} const cases[] = {{false, 0, true}, {false, 0x10, true}, {true, 0, false}, {true, 0x10, true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "on screen " << c.onscreen << ", flags " << c.flags);
		ChrTickWorld w(8);
		w.frame();
		if (c.onscreen) {
			g_Rooms[1].flags |= ROOMFLAG_ONSCREEN;
		}
		coord pos = w.padPos(5);
		RoomNum rooms[8] = {1, -1};
		const s32 before = chrsGetNumFree();
		prop *p = chrSpawnAtCoord(10, -1, &pos, rooms, 0, nullptr, c.flags);
		g_Rooms[1].flags &= ~ROOMFLAG_ONSCREEN;
		if (c.spawns) {
			ASSERT_NE(p, nullptr);
			EXPECT_FLOAT_EQ(p->pos.x, pos.x) << "the spot itself";
			EXPECT_FLOAT_EQ(p->pos.z, pos.z);
			EXPECT_EQ(chrsGetNumFree(), before - 1);
		} else {
			EXPECT_EQ(p, nullptr);
			EXPECT_EQ(chrsGetNumFree(), before);
		}
	}
}

// Spawns at a pad face its look direction; beside a character take its facing; a missing character or pad spawns
// nothing.
TEST(ChrPlace, SpawnsAtAPadOrBesideACharacter)
{
	ChrTickWorld w(8);
	chrdata *g = w.create(1, 0);
	ASSERT_NE(g, nullptr);
	w.frame();
	prop *p = chrSpawnAtPad(g, 10, -1, 5, nullptr, 0);
	ASSERT_NE(p, nullptr);
	EXPECT_NEAR(chrGetInverseTheta(p->chr), atan2f(0, 1), 1e-4f) << "the pads look along +z";
	chrSetLookAngle(g, 1.0f);
	prop *q = chrSpawnAtChr(g, 10, -1, 1, nullptr, 0);
	ASSERT_NE(q, nullptr);
	EXPECT_NEAR(chrGetInverseTheta(q->chr), 1.0f, 1e-4f);
	EXPECT_LT(hypotf(q->pos.x - g->prop->pos.x, q->pos.z - g->prop->pos.z), 81.0f) << "on the ring round the guard";
	EXPECT_EQ(chrSpawnAtChr(g, 10, -1, 99, nullptr, 0), nullptr);
	EXPECT_EQ(chrSpawnAtPad(g, 10, -1, 400, nullptr, 0), nullptr);
}

// chrSetPos with the ground search ends exactly at the position, whatever spot the move chose; facing (360 - theta)
// degrees.
TEST(ChrPlace, SetPosEndsExactlyAtThePosition)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 0);
	chrdata *h = w.create(2, 5);
	ASSERT_NE(g, nullptr);
	ASSERT_NE(h, nullptr);
	w.frame();
	// Onto the other guard's spot: a move would choose the ring, the placement does not.
	for (const s32 findground : {1, 0}) {
		SCOPED_TRACE(findground ? "with the ground search" : "without");
		coord pos = h->prop->pos;
		pos.x += 1;
		RoomNum rooms[8] = {1, -1};
		g->chrflags &= ~CHRC_SNAPGROUND;
		EXPECT_EQ(chrSetPos(g, &pos, rooms, 90, findground), 1);
		EXPECT_EQ(g->prop->pos.x, pos.x);
		EXPECT_EQ(g->prop->pos.y, pos.y);
		EXPECT_EQ(g->prop->pos.z, pos.z);
		EXPECT_TRUE(g->chrflags & CHRC_SNAPGROUND);
		EXPECT_NEAR(chrGetInverseTheta(g), 270 * 0.017450513f, 1e-4f);
		EXPECT_FALSE(g->hidden & 0x00100000) << "the on-screen bit is put back";
	}
}
