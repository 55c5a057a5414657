/*
 * Character movement on the tick loop's arena: sliding along a wall met at
 * a shallow angle and staying put head-on, climbing a step with ground
 * smoothing, push decay, the published collision cylinder, the drone that
 * never collides, falling out of the world, gun noise and auto-aim.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <memory>

#include "chrtick.h"
#include "game/chraction.h"
#include "game/player.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"

using namespace qvtest;

namespace {

void place(chrdata *chr, f32 x, f32 z)
{
	chr->prop->pos = {{{x, 0, z}}};
	chr->prop->rooms[0] = 1;
	chr->prop->rooms[1] = -1;
	chr->manground = chr->ground = 0;
	chr->sumground = 0;
}

} // namespace

TEST(ChrMove, AShallowMoveIntoAWallSlidesAlongItAndAHeadOnMoveStays)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 3);
	ASSERT_NE(g, nullptr);
	// The wall runs along z 3000; the guard's radius is 20.
	struct Case {
		const char *what;
		f32 dx, dz;
		s8 invalidmove;
		f32 wantx, wantz;
	} cases[] = {
		{"free", 8, -6, 0, 1008, 2969},
		{"shallow, long", 30, 10, 2, 1030, 2975},
		{"shallow, short", 8, 6, 2, 1008, 2975},
		{"head-on", 0, 12, 1, 1000, 2975},
		{"head-on, long", 0, 40, 1, 1000, 2975},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		place(g, 1000, 2975);
		g->invalidmove = -1;
		coord dst = {{{1000 + c.dx, 0, 2975 + c.dz}}};
		RoomNum rooms[8];
		chrCalculatePushPos(g, &dst, rooms, 1);
		EXPECT_EQ(g->invalidmove, c.invalidmove);
		EXPECT_NEAR(dst.x, c.wantx, 0.01f);
		EXPECT_NEAR(dst.z, c.wantz, 0.01f);
		EXPECT_EQ(rooms[0], 1);
		EXPECT_EQ(g->hidden & CHRH_NOPERIM, 0u) << "the perimeter is back on";
	}
}

TEST(ChrMove, TheRoomsOfAMoveTakeThoseTheBodyOverlapsThroughADoorway)
{
	// Two rooms side by side: room 1 (x 0 to 1000) and room 2 beyond it, a doorway at x 1000, z 400 to 600.
	ChrTickWorld w(2, ChrTickWorld::GRID, 2, 1);
	chrdata *g = w.create(1, 0);
	ASSERT_NE(g, nullptr);
	struct Case {
		f32 x, z;
		bool second; // the body's box (50 to each side) reaches through the doorway into room 2
	} cases[] = {{500, 250, false}, {970, 500, true}, {930, 500, false}, {970, 250, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
		place(g, c.x - 3, c.z);
		coord dst = {{{c.x, 0, c.z}}};
		RoomNum rooms[8];
		chrCalculatePushPos(g, &dst, rooms, 1);
		EXPECT_EQ(g->invalidmove, 0);
		EXPECT_EQ(rooms[0], 1);
		bool second = false;
		for (s32 i = 0; i < 7 && rooms[i] >= 0; i++) {
			second |= rooms[i] == 2;
		}
		EXPECT_EQ(second, c.second);
	}
}

TEST(ChrMove, AStepOf20IsClimbedOverAFewFramesNeverMoreThan30Below)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 4);
	ASSERT_NE(g, nullptr);
	w.frame();
	coord top = {{{3400, 0, 750}}};
	chrRunToPos(g, &top);

	s32 onstep = -1, climbed = -1;
	for (s32 i = 0; i < 200 && climbed < 0; i++) {
		w.frame();
		EXPECT_LE(g->ground - g->manground, 30) << "frame " << i;
		EXPECT_FLOAT_EQ(g->prop->pos.y, g->manground + 0) << "the prop stands on the smoothed ground";
		if (onstep < 0 && g->ground == 20) {
			onstep = i;
			EXPECT_LT(g->manground, 20) << "the first frame over the step does not jump up";
			EXPECT_GT(g->manground, 0);
		}
		if (onstep >= 0 && g->manground > 19.5f) {
			climbed = i;
		}
	}
	ASSERT_GE(onstep, 0) << "the guard reached the step";
	ASSERT_GE(climbed, 0);
	EXPECT_GE(climbed - onstep, 3) << "over a few frames";
	EXPECT_LE(climbed - onstep, 60);
}

TEST(ChrMove, APushOf10DecaysTenPercentPlusATenthPerFrame)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 5);
	ASSERT_NE(g, nullptr);
	w.frame();
	w.frame();
	ASSERT_EQ(g->actiontype, ACT_STAND);

	g->pushspeed[0] = 10;
	g->pushspeed[1] = 0;
	f32 want = 10;
	f32 travelled = 0;
	const f32 x0 = g->prop->pos.x;
	for (s32 i = 0; i < 40 && want > 0; i++) {
		travelled += want;
		want = want * 0.9f - 0.1f;
		if (want <= 0) {
			want = 0;
		}
		w.frame();
		EXPECT_NEAR(g->pushspeed[0], want, 1e-3) << "frame " << i;
		EXPECT_EQ(g->pushspeed[1], 0);
	}
	EXPECT_EQ(g->pushspeed[0], 0) << "the push ends";
	EXPECT_NEAR(g->prop->pos.x - x0, travelled, 0.5f);
}

TEST(ChrMove, TheCollisionCylinderFollowsTheCharacterAndItsState)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 5);
	ASSERT_NE(g, nullptr);
	g->manground = 10;
	struct Case {
		const char *what;
		s8 action;
		u32 chrflags;
		s32 perimshoot;
		bool published;
		f32 radius;
		u16 flags;
	} cases[] = {
		{"standing", ACT_STAND, 0, 0, true, 20, 0x14},
		{"shot test perimeter", ACT_STAND, 0, 1, true, 15, 0x14},
		{"dying", ACT_DIE, 0, 0, true, 20, 0x10},
		{"dead", ACT_DEAD, 0, 0, false, 0, 0},
		{"knocked out", ACT_DRUGGEDKO, 0, 0, false, 0, 0},
		{"hidden", ACT_STAND, CHRC_HIDDEN, 0, false, 0, 0},
		{"no geometry", ACT_STAND, CHRC_NOGEO, 0, false, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		g->actiontype = c.action;
		g->chrflags = c.chrflags;
		g_Vars.useperimshoot = c.perimshoot;
		u8 *start = nullptr, *end = nullptr;
		const s32 got = chrUpdateGeometry(g->prop, &start, &end);
		EXPECT_EQ(got != 0, c.published);
		if (!c.published) {
			EXPECT_EQ(start, nullptr);
			continue;
		}
		const geocyl *cyl = (const geocyl *)start;
		EXPECT_EQ(end - start, GEOCYL_SIZE);
		EXPECT_EQ(cyl->header.type, GEOTYPE_CYL);
		EXPECT_EQ(cyl->header.flags, c.flags);
		EXPECT_FLOAT_EQ(cyl->radius, c.radius);
		EXPECT_FLOAT_EQ(cyl->ymin, 10);
		EXPECT_FLOAT_EQ(cyl->ymax, 10 + g->height);
		EXPECT_FLOAT_EQ(cyl->x, g->prop->pos.x);
		EXPECT_FLOAT_EQ(cyl->z, g->prop->pos.z);
	}
	g_Vars.useperimshoot = 0;
}

TEST(ChrMove, GuardsBlockEachOtherButTheDroneNeitherBlocksNorIsBlocked)
{
	ChrTickWorld w;
	chrdata *a = w.create(1, 5);
	chrdata *b = w.create(2, 1);
	pad p = {};
	p.pos = {{{2600, 0, 600}}};
	prop *droneprop = bodyAllocateEyespy(&p, 1);
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	ASSERT_NE(droneprop, nullptr);
	chrdata *drone = droneprop->chr;
	ASSERT_EQ(drone->race, RACE_EYESPY);

	// A guard just ahead blocks a move into it.
	place(a, 2000, 2000);
	place(b, 2045, 2000);
	ChrTickWorld::publishGeometry(a);
	ChrTickWorld::publishGeometry(b);
	coord dst = {{{2010, 0, 2000}}};
	RoomNum rooms[8];
	chrCalculatePushPos(a, &dst, rooms, 1);
	EXPECT_NE(a->invalidmove, 0) << "another guard's cylinder is in the way";

	// The drone where the other guard stood: nothing in the way.
	place(b, 2600, 2600);
	ChrTickWorld::publishGeometry(b);
	place(drone, 2045, 2000);
	ChrTickWorld::publishGeometry(drone);
	place(a, 2000, 2000);
	dst = {{{2010, 0, 2000}}};
	chrCalculatePushPos(a, &dst, rooms, 1);
	EXPECT_EQ(a->invalidmove, 0);
	EXPECT_FLOAT_EQ(dst.x, 2010);

	// The drone passes through the wall.
	place(drone, 1000, 2975);
	drone->invalidmove = 5;
	dst = {{{1000, 0, 3050}}};
	chrCalculatePushPos(drone, &dst, rooms, 1);
	EXPECT_FLOAT_EQ(dst.z, 3050);
	EXPECT_EQ(drone->invalidmove, 5) << "not judged at all";
}

TEST(ChrMove, AGuardFallingBelowMinus30000IsRemoved)
{
	ChrTickWorld w;
	chrdata *g = w.create(7, 5);
	ASSERT_NE(g, nullptr);
	w.frame();
	w.frame();
	ASSERT_EQ(g->actiontype, ACT_STAND);
	g->manground = -30001;
	g->sumground = g->manground * 9.999998f;
	g->fallspeed.y = -1;
	g->prop->pos.y = -30001;
	w.frame();
	EXPECT_TRUE(g->hidden & CHRH_REMOVE) << "doomed";
	w.frame();
	EXPECT_EQ(chrFindByLiteralId(7), nullptr) << "removed on its next full tick";
}

namespace {

/* The current player, standing at a guard's prop, with a view matrix. */
struct CurrentPlayer {
	std::unique_ptr<player> pl = std::make_unique<player>();
	Mtxf view;
	explicit CurrentPlayer(prop *at)
	{
		memset(pl.get(), 0, sizeof(player));
		pl->prop = at;
		mtx4LoadIdentity(&view);
		pl->worldtoscreenmtx = &view;
		g_Vars.players[0] = pl.get();
		g_Vars.currentplayer = pl.get();
		g_Vars.currentplayernum = 0;
	}
	~CurrentPlayer()
	{
		g_Vars.players[0] = nullptr;
		g_Vars.currentplayer = nullptr;
	}
};

} // namespace

TEST(ChrMove, GunNoiseIsHeardByTheGuardsAfterThePlayerWithinItsReach)
{
	ChrTickWorld w;
	chrdata *you = w.create(1, 5);   // (2000, 2000), the player's body stands in for the player's prop
	chrdata *near = w.create(2, 1);  // 1300 away
	chrdata *far = w.create(3, 0);   // 2121 away
	chrdata *other = w.create(4, 2); // not after the player
	ASSERT_TRUE(you && near && far && other);
	CurrentPlayer cp(you->prop);
	for (chrdata *c : {you, near, far, other}) {
		c->prop->pos.y = 0;
	}
	const s16 target = (s16)(you->prop - g_Vars.props);
	near->target = far->target = target;
	near->hearingscale = far->hearingscale = 1;
	other->target = -2;
	g_Vars.lvframe60 = 500;
	// Heard when radius × 100 × hearing × 1.075 exceeds the distance: 12.5 reaches 1343 units.
	chrsCheckForNoise(12.5f);
	EXPECT_EQ(near->lastheartarget60, 500);
	EXPECT_TRUE(near->hidden & CHRH_TICKONCE);
	EXPECT_EQ(far->lastheartarget60, 0);
	EXPECT_EQ(other->lastheartarget60, 0);
	far->hearingscale = 2;
	chrsCheckForNoise(12.5f);
	EXPECT_EQ(far->lastheartarget60, 500) << "keen ears";
}

TEST(ChrMove, AutoAimTakesADrawnLivingGuardInFrontOfTheCamera)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 5);
	ASSERT_NE(g, nullptr);
	CurrentPlayer cp(nullptr);
	// The camera looks down -z from beyond the guard: view z = world z - 5000.
	cp.view.m[3][2] = -5000;
	w.frame();
	ASSERT_TRUE(g->prop->flags & 0x02);
	coord pos;
	f32 e1[2] = {9, 9}, e2[2] = {9, 9};
	EXPECT_EQ(chrCalculateAutoAim(g->prop, &pos, e1, e2), 1);
	EXPECT_LT(pos.z, 0);
	EXPECT_EQ(e1[0], 0) << "extents zeroed before the screen extent fills them";

	struct Case {
		const char *what;
		s8 action;
		u32 chrflags;
		u8 propflags;
	} refusals[] = {
		{"not on screen", ACT_STAND, 0, 0x40},
		{"dying", ACT_DIE, 0, 0x42},
		{"dead", ACT_DEAD, 0, 0x42},
		{"knocked out", ACT_DRUGGEDKO, 0, 0x42},
		{"never auto-aimed", ACT_STAND, CHRC_NOAUTOAIM, 0x42},
	};
	for (const Case &c : refusals) {
		SCOPED_TRACE(c.what);
		const s8 action = g->actiontype;
		const u32 chrflags = g->chrflags;
		const u8 propflags = g->prop->flags;
		g->actiontype = c.action;
		g->chrflags |= c.chrflags;
		g->prop->flags = c.propflags;
		EXPECT_EQ(chrCalculateAutoAim(g->prop, &pos, e1, e2), 0);
		g->actiontype = action;
		g->chrflags = chrflags;
		g->prop->flags = propflags;
	}
	cp.view.m[3][2] = 5000;
	w.frame();
	EXPECT_EQ(chrCalculateAutoAim(g->prop, &pos, e1, e2), 0) << "behind the camera";
}

TEST(ChrMove, AWalkerAtALadderClimbsItInPlace)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 6);  // 100 units west of the ladder at x 3800
	ASSERT_NE(g, nullptr);
	w.frame();
	chrSetRotY(g, CHR_HALFTURN / 2);  // facing +x, at the ladder
	coord east = {{{3950, 0, 2050}}};
	chrRunToPos(g, &east);
	w.frame();
	// A route walker (the running animation kept) may use ladders; a runner to a point may not.
	g->actiontype = ACT_GOPOS;
	g->act_gopos = {};
	g->act_gopos.flags = 0;
	g->act_gopos.waydata.mode = 0;
	// On the final leg to the point east of the ladder, seen (no unseen movement) and with no time limit running.
	g->act_gopos.endpos = east;
	g->act_gopos.endrooms[0] = 1;
	g->act_gopos.endrooms[1] = -1;
	g->act_gopos.waydata.lastvisible60 = 1 << 30;
	g->act_gopos.waydata.aimpos = east;
	g->goposforce = -1;
	f32 x = 0, lasty = 0;
	s32 climbing = 0;
	for (s32 i = 0; i < 80 && climbing < 20; i++) {
		w.frame();
		if (g->onladder) {
			if (climbing == 0) {
				x = g->prop->pos.x;
				lasty = g->prop->pos.y;
			} else {
				EXPECT_FLOAT_EQ(g->prop->pos.x, x) << "stays at the ladder";
				EXPECT_GT(g->prop->pos.y, lasty) << "goes up";
				EXPECT_EQ(g->floortype, 4);
				lasty = g->prop->pos.y;
			}
			climbing++;
		}
	}
	EXPECT_EQ(climbing, 20);
	EXPECT_LT(fabsf(x - 3800), 50 + 1) << "within the ladder's reach";
}

TEST(ChrMove, AGuardOnALiftFloorKnowsItIsInTheLift)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 5);
	ASSERT_NE(g, nullptr);
	w.frame();
	EXPECT_EQ(g->inlift, 0u);
	coord lift = {{{3250, 0, 2500}}};
	g->prop->pos = lift;
	modelSetRootPosition(g->model, &lift);
	g->chrflags |= CHRC_SNAPGROUND;
	w.frame();
	EXPECT_FLOAT_EQ(g->ground, 5);
	EXPECT_FLOAT_EQ(g->manground, 5) << "snapped onto it";
	EXPECT_EQ(g->inlift, 1u);
}
