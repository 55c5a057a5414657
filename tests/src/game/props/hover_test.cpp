/*
 * Hover props and hoverbikes on the small object stage with the real
 * collision: the bob and its reversals, the per-tick height smoothing, the
 * slope probes on a step and over a ledge, which ticks run, the move with
 * collision test, the bike's boost and coasting, and the mounting sides.
 */
#include <gtest/gtest.h>

#include <math.h>

#include "game/bmove.h"
#include "game/hover.h"
#include "lib/collision.h"
#include "machines_fixture.h"
#include "obj_fixture.h"
#include "pyref.h"

using namespace qvtest;

namespace {

/* Room 1 gains a step 40 high over x 2000..2400, z 800..1200; beyond x 2400 there is no floor there. */
void s_step(GeoList &room)
{
	sceneFlatFloor(room, 2200, 1000, 200, 40);
}

/* The step, and a wall across x = 520 in front of a prop at (500, 500). */
void s_stepAndWall(GeoList &room)
{
	s_step(room);
	sceneWallF(room, 520, 300, 520, 700, -100, 600);
}

struct HoverStage {
	ObjStage st;
	ObjModel model{{-20, 20, 0, 30, -50, 50}};
	player *pl = st.addPlayer({{{0, 100, 0}}});
	defaultobj *obj = nullptr;
	hov *h = nullptr;
	prop *p = nullptr;

	explicit HoverStage(u8 type = OBJTYPE_HOVERPROP, coord at = {{{500, 100, 500}}}, f32 yrot = 0,
		void (*geometry)(GeoList &) = s_step)
		: st(64, geometry)
	{
		machineRecord() = MachineRecord();
		obj = st.record(type);
		p = st.make(obj, model, at);
		h = type == OBJTYPE_HOVERBIKE ? &((hoverbikeobj *)obj)->hov : &((hoverpropobj *)obj)->hov;
		h->type = 3;
		h->yrot = yrot;
		h->prevframe60 = h->prevgroundframe60 = -1;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate60f = g_Vars.lvupdate60freal = 1;
		g_Vars.lvupdate240 = 4;
		g_Vars.lvframe60 = 100;
	}

	void tick()
	{
		hovTick(obj, h);
		g_Vars.lvframe60 += g_Vars.lvupdate60;
	}
};

prop *s_grabbed = nullptr;

} // namespace

/* The movement library is not linked here: the test says what the player holds. */
extern "C" prop *bmoveGetGrabbedProp(void)
{
	return s_grabbed;
}

TEST(Hover, BobSwingsBetweenTargetsAndTurnsOnlyAtThem)
{
	HoverStage s;
	s.h->flags = HOVFLAG_SNAPTOGROUND;
	s.tick();
	EXPECT_FALSE(s.h->flags & HOVFLAG_SNAPTOGROUND);
	EXPECT_EQ(s.h->y, 0.0f);

	s32 above = 0, below = 0;
	f32 target = s.h->bobytarget;
	for (s32 i = 0; i < 6000; i++) {
		s.tick();
		ASSERT_FLOAT_EQ(s.p->pos.y, s.h->y + s.h->bobycur);
		if (s.h->bobytarget == target) {
			continue;
		}
		// A new target only once the old one was reached, and always on the other side of the mid height.
		if (target >= 170) {
			EXPECT_GE(s.h->bobycur, target);
			EXPECT_GE(s.h->bobytarget, 166.0f);
			EXPECT_LE(s.h->bobytarget, 168.0f);
			below++;
		} else {
			EXPECT_LE(s.h->bobycur, target);
			EXPECT_GE(s.h->bobytarget, 172.0f);
			EXPECT_LE(s.h->bobytarget, 174.0f);
			above++;
		}
		target = s.h->bobytarget;
	}
	EXPECT_GE(above, 3);
	EXPECT_GE(below, 3);
}

TEST(Hover, FrameWithoutTicksKeepsMotion)
{
	HoverStage s;
	s.h->y = 60;
	for (s32 i = 0; i < 50; i++) {
		s.tick();
	}
	const hov before = *s.h;
	g_Vars.lvupdate60 = 0;
	g_Vars.lvupdate60f = g_Vars.lvupdate60freal = 0;
	g_Vars.lvupdate240 = 0;
	s.tick();
	EXPECT_EQ(s.h->bobycur, before.bobycur);
	EXPECT_EQ(s.h->bobpitchcur, before.bobpitchcur);
	EXPECT_EQ(s.h->bobrollcur, before.bobrollcur);
	EXPECT_EQ(s.h->y, before.y);
	EXPECT_EQ(s.h->groundpitch, before.groundpitch);
}

TEST(Hover, HeightRisesFastAndSinksBounded)
{
	struct Case {
		f32 offset;
		bool ridden;
		f32 step;
		bool settling;
	};
	const Case cases[] = {
		{-25, false, 25 * 0.34f, true},  // (1 + 15 x 0.2) x 0.085 of the gap
		{-5, false, 5 * 0.085f, false},
		{100, false, -5, true},          // 8.5 held to 5
		{100, true, -8.5f, true},        // held to 10 while ridden
		{4, false, -4 * 0.085f, false},
	};
	for (const Case &c : cases) {
		HoverStage s;
		s.h->y = c.offset;
		if (c.ridden) {
			s.obj->hidden |= OBJHFLAG_RIDDEN;
		}
		s.tick();
		EXPECT_NEAR(s.h->y - c.offset, c.step, 1e-4f) << c.offset << " ridden " << c.ridden;
		EXPECT_EQ((s.obj->flags & OBJFLAG_HOVERSETTLING) != 0, c.settling) << c.offset;
	}
}

TEST(Hover, SlopeFromBothProbesOrFromBackProbeOverLedge)
{
	const f32 turn = 6.282185f;
	struct Case {
		f32 x;
		f32 expect; // slope angle A
	};
	// Facing +x with probes 45 units ahead and behind: front on the step; then the back on the step, the
	// centre and the front over no floor, the stored ground (0) standing in for the centre.
	const Case cases[] = {
		{1990, atan2f(-40, 90)},
		{2420, atan2f(40, 45)},
	};
	for (const Case &c : cases) {
		HoverStage s(OBJTYPE_HOVERPROP, {{{c.x, 100, 1000}}}, 1.5707964f);
		s.tick();
		const f32 a = c.expect >= 3.1415927f ? c.expect - turn : c.expect;
		EXPECT_NEAR(s.h->groundpitch, a * 0.075f, 1e-5f) << c.x;
		EXPECT_EQ(s.h->ground, 0.0f) << c.x;
	}
}

TEST(Hover, FlatPropIgnoresSlope)
{
	HoverStage s(OBJTYPE_HOVERPROP, {{{1990, 100, 1000}}}, 1.5707964f);
	s.obj->flags |= OBJFLAG_HOVERFLAT;
	s.tick();
	EXPECT_EQ(s.h->groundpitch, 0.0f);
}

TEST(Hover, PropTicksWhenSeenMovedOrSettling)
{
	struct Case {
		bool onscreen, moved, settling, grabbed, ticks;
	};
	const Case cases[] = {
		{false, false, false, false, false},
		{true, false, false, false, true},
		{false, true, false, false, true},
		{false, false, true, false, true},
		{true, true, true, true, false},
	};
	for (const Case &c : cases) {
		HoverStage s;
		s.p->flags = c.onscreen ? PROPFLAG_ONSCREENLASTFRAME : 0;
		s.obj->flags = c.settling ? OBJFLAG_HOVERSETTLING : 0;
		s.obj->hidden = c.grabbed ? OBJHFLAG_GRABBED : 0;
		hoverpropTick(s.p, c.moved);
		EXPECT_EQ(s.h->prevframe60 == g_Vars.lvframe60, c.ticks)
			<< c.onscreen << c.moved << c.settling << c.grabbed;
	}
}

TEST(Hover, GroundSearchedOncePerFrame)
{
	HoverStage s;
	coord to = s.p->pos;
	hovUpdateGround(s.obj, s.h, &to, s.p->rooms, s.obj->realrot);
	s.h->ground = 12345; // a search in the tick would overwrite it
	hovTick(s.obj, s.h);
	EXPECT_EQ(s.h->ground, 12345.0f);
	g_Vars.lvframe60++;
	hovTick(s.obj, s.h);
	EXPECT_NE(s.h->ground, 12345.0f);
}

TEST(Hover, BlockedMoveChangesNothingAndFreeMoveTakesPosition)
{
	HoverStage s(OBJTYPE_HOVERPROP, {{{500, 100, 500}}}, 0, s_stepAndWall);
	s.h->ground = -7;

	const hov before = *s.h;
	const coord pos = s.p->pos;
	f32 rot[3][3];
	memcpy(rot, s.obj->realrot, sizeof(rot));
	coord d = {{{30, 0, 0}}};
	EXPECT_NE(func0f072144(s.obj, &d, 0.5f, 1), 1);
	EXPECT_EQ(memcmp(&before, s.h, sizeof(hov)), 0);
	EXPECT_EQ(memcmp(&pos, &s.p->pos, sizeof(pos)), 0);
	EXPECT_EQ(memcmp(rot, s.obj->realrot, sizeof(rot)), 0);

	coord away = {{{-30, 0, 20}}};
	EXPECT_EQ(func0f072144(s.obj, &away, 0.5f, 1), 1);
	EXPECT_FLOAT_EQ(s.p->pos.x, 470);
	EXPECT_FLOAT_EQ(s.p->pos.z, 520);
	EXPECT_FLOAT_EQ(s.h->yrot, 0.5f);
	EXPECT_EQ(s.p->rooms[0], 1);
}

TEST(Hoverbike, BoostGrowsHoldsDrainsAndDrops)
{
	HoverStage s(OBJTYPE_HOVERBIKE);
	hoverbikeobj *bike = (hoverbikeobj *)s.obj;
	auto run = [&](f32 f, s32 ticks) {
		for (s32 i = 0; i < ticks; i++) {
			hoverbikeUpdateMovement(bike, f, 0, 0);
		}
	};
	run(1, 600); // ten seconds
	EXPECT_EQ(bike->maxspeedtime240, 2400);
	EXPECT_FLOAT_EQ(bike->speedrel[1], 5.0f);
	run(1, 60);
	EXPECT_EQ(bike->maxspeedtime240, 2400);
	run(0.9f, 60);
	EXPECT_EQ(bike->maxspeedtime240, 2400);
	run(0.5f, 60);
	EXPECT_EQ(bike->maxspeedtime240, 2400 - 240);
	run(-0.05f, 1);
	EXPECT_EQ(bike->maxspeedtime240, 2400 - 244);
	run(-0.2f, 1);
	EXPECT_EQ(bike->maxspeedtime240, 0);
	EXPECT_EQ(bike->speedrel[1], 0.0f);
}

TEST(Hoverbike, CoastingSettlesToExactZero)
{
	HoverStage s(OBJTYPE_HOVERBIKE);
	hoverbikeobj *bike = (hoverbikeobj *)s.obj;
	for (s32 i = 0; i < 120; i++) {
		hoverbikeUpdateMovement(bike, 1, 0.5f, 0.7f);
	}
	s.obj->flags |= OBJFLAG_HOVERBIKECOASTING;
	s32 frames = 0;
	while ((s.obj->flags & OBJFLAG_HOVERBIKECOASTING) && frames < 20000) {
		hoverbikeTick(s.p, 0);
		frames++;
	}
	ASSERT_FALSE(s.obj->flags & OBJFLAG_HOVERBIKECOASTING);
	EXPECT_GT(frames, 100);
	const f32 *f = &bike->w;
	const size_t n = (offsetof(hoverbikeobj, speedrel) + sizeof(bike->speedrel) - offsetof(hoverbikeobj, w)) / 4;
	for (size_t i = 0; i < n; i++) {
		if (i == (offsetof(hoverbikeobj, maxspeedtime240) - offsetof(hoverbikeobj, w)) / 4) {
			EXPECT_EQ(bike->maxspeedtime240, 0);
			continue;
		}
		EXPECT_EQ(f[i], 0.0f) << i;
	}
	EXPECT_EQ(bike->speed[0], 0.0f);
	EXPECT_EQ(bike->speed[1], 0.0f);
}

TEST(Hoverbike, MountsOnlyFromTheSides)
{
	struct Case {
		f32 deg; // bearing from the player to the bike, relative to the bike's heading
		s32 mounts;
	};
	const Case cases[] = {{90, 1}, {270, 1}, {30, 1}, {130, 1}, {330, 1}, {20, 0}, {340, 0}, {140, 0},
		{180, 0}, {220, 0}, {0, 0}};
	for (const Case &c : cases) {
		HoverStage s(OBJTYPE_HOVERBIKE, {{{500, 100, 500}}}, 0.3f);
		prop body{};
		body.type = PROPTYPE_PLAYER;
		s.pl->prop = &body;
		s.pl->crouchpos = s.pl->autocrouchpos = 2;
		s.pl->activatetimelast = g_Vars.lvframe60 - 29;
		const f32 a = (c.deg * 0.017453293f) + 0.3f;
		body.pos = {{{500 - 100 * sinf(a), 100, 500 - 100 * cosf(a)}}};
		EXPECT_EQ(currentPlayerTryMountHoverbike(s.p), c.mounts) << c.deg;
		EXPECT_EQ(s.pl->hoverbike == s.p, c.mounts == 1) << c.deg;
	}
}

TEST(Hoverbike, MountRefusedLateCrouchedOrRidden)
{
	struct Case {
		s32 since;
		s32 crouch;
		u32 hidden;
	};
	const Case cases[] = {{30, 2, 0}, {0, 1, 0}, {0, 2, OBJHFLAG_RIDDEN}, {0, 2, OBJHFLAG_GRABBED}};
	for (const Case &c : cases) {
		HoverStage s(OBJTYPE_HOVERBIKE);
		prop body{};
		s.pl->prop = &body;
		s.pl->crouchpos = s.pl->autocrouchpos = c.crouch;
		s.pl->activatetimelast = g_Vars.lvframe60 - c.since;
		s.obj->hidden = c.hidden;
		body.pos = {{{400, 100, 500}}};
		EXPECT_EQ(currentPlayerTryMountHoverbike(s.p), 0) << c.since << c.crouch << c.hidden;
	}
}

TEST(Hoverbike, MotionModelMatchesReference)
{
	// Random held inputs, changed every 20 ticks, from a fixed seed.
	u32 seed = 12345;
	auto next = [&seed]() {
		seed = seed * 1103515245u + 12345u;
		return (f32)((seed >> 8) & 0xffff) / 32768.0f - 1.0f;
	};
	std::vector<std::string> cases;
	std::vector<std::vector<f32>> got;
	for (s32 k = 0; k < 6; k++) {
		HoverStage s(OBJTYPE_HOVERBIKE, {{{500, 100, 500}}}, 0.7f * (f32)k);
		hoverbikeobj *bike = (hoverbikeobj *)s.obj;
		std::string line = std::to_string(s.h->yrot);
		f32 in[3] = {0, 0, 0};
		for (s32 t = 0; t < 240; t++) {
			if (t % 20 == 0) {
				for (f32 &v : in) {
					v = next();
				}
				in[0] = t % 60 == 0 ? 1.0f : in[0]; // full throttle now and then, for the boost
			}
			hoverbikeUpdateMovement(bike, in[0], in[1], in[2]);
			char buf[96];
			snprintf(buf, sizeof(buf), " %.9g %.9g %.9g", in[0], in[1], in[2]);
			line += buf;
		}
		cases.push_back(line);
		got.push_back({bike->speed[0], bike->speed[1], bike->w, bike->rels[0], bike->rels[1], bike->exreal,
			bike->ezreal, bike->ezreal2, bike->leandiff, (f32)bike->maxspeedtime240});
	}
	const auto want = pyref::run("hoverbike_ref.py", cases);
	if (want.size() != cases.size()) {
		GTEST_SKIP() << "python3 reference unavailable";
	}
	for (size_t k = 0; k < cases.size(); k++) {
		ASSERT_EQ(want[k].size(), got[k].size());
		for (size_t i = 0; i < got[k].size(); i++) {
			EXPECT_NEAR(got[k][i], want[k][i], 1e-3 + 1e-3 * fabs(want[k][i])) << "case " << k << " field " << i;
		}
	}
}
