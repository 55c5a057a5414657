/*
 * Hover cars on the small object stage with real pads, paths and
 * collision: the ground car's speed law, the hand-over to the next free
 * path, the table walk over bad path tables, laps of a looping path, and
 * the wrecks' sparks, explosion and fall.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "game/hover.h"
#include "game/objdamage.h"
#include "game/pad.h"
#include "lib/libsvc.h"
#include "machines_fixture.h"
#include "obj_fixture.h"
#include "pad_fixture.h"

using namespace qvtest;

namespace {

/* Pads 0-3 at the corners of a square in room 1, 1000 on a side, just over the floor. */
struct CarStage {
	ObjStage st;
	ObjModel model{{-30, 30, -10, 20, -60, 60}};
	std::vector<uint8_t> padsfile;
	s32 loop[5] = {0, 1, 2, 3, -1};
	s32 line[3] = {0, 1, -1};
	s32 other[3] = {2, 3, -1};
	s32 none[1] = {-1};
	std::vector<path> paths;
	hovercarobj *car = nullptr;
	prop *p = nullptr;

	explicit CarStage(u32 flags = OBJFLAG_HOVERCARONGROUND)
	{
		machineRecord() = MachineRecord();
		PadFileBuilder b;
		const f32 corners[4][2] = {{500, 500}, {500, 1500}, {1500, 1500}, {1500, 500}};
		for (const auto &c : corners) {
			PadRecord r;
			r.header = 1u << 4;
			r.pos = {c[0], 10, c[1]};
			b.pads.push_back(r);
		}
		padsfile = b.build();
		padsSetFile(padsfile.data(), (u32)padsfile.size());

		car = (hovercarobj *)st.record(OBJTYPE_HOVERCAR, flags);
		p = st.make(&car->base, model, {{{500, 35, 500}}});
		car->speedtime60 = -1;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate60f = g_Vars.lvupdate60freal = 1;
		g_Vars.lvframe60 = 100;
	}

	~CarStage() { g_StageSetup.paths = nullptr; }

	void setPaths(std::vector<path> rows)
	{
		paths = std::move(rows);
		paths.push_back(path{});
		g_StageSetup.paths = paths.data();
	}

	static path row(s32 *pads, u16 len, u8 flags, u8 id = 0)
	{
		path r{};
		r.pads = pads;
		r.len = len;
		r.flags = flags;
		r.id = id;
		return r;
	}
};

} // namespace

TEST(Hovercar, GroundCarGainsStraightAndLosesTurning)
{
	CarStage s;
	s.setPaths({CarStage::row(s.loop, 4, PATHFLAG_HOVERCAR | PATHFLAG_LOOP | PATHFLAG_TAKEN)});
	s.car->path = &s.paths[0];
	s.car->nextstep = 1; // straight ahead along +z
	s.car->speedaim = 6;
	s.car->speed = 1;
	hovercarTick(s.p);
	EXPECT_FLOAT_EQ(s.car->speed, 1.25f);
	s.car->turnyspeed60 = 0.01f;
	s.car->roty = 1.0f; // off course: it keeps turning one way
	const f32 before = s.car->speed;
	hovercarTick(s.p);
	EXPECT_FLOAT_EQ(s.car->speed, before - 0.25f);
	EXPECT_EQ(s.car->rotz, 0.0f);
}

TEST(Hovercar, NonLoopingPathHandsCarToNextFreePath)
{
	CarStage s;
	s.setPaths({CarStage::row(s.line, 2, PATHFLAG_HOVERCAR | PATHFLAG_TAKEN, 0),
		CarStage::row(s.none, 0, PATHFLAG_HOVERCAR, 1),              // no pads: never taken
		CarStage::row(s.loop, 4, PATHFLAG_HOVERCAR | PATHFLAG_TAKEN, 2), // driven by another car
		CarStage::row(s.other, 2, 0, 3),                              // not for hover cars
		CarStage::row(s.other, 2, PATHFLAG_HOVERCAR, 4)});
	s.car->path = &s.paths[0];
	s.car->nextstep = 1;
	hovercarIncrementStep(s.car);
	EXPECT_EQ(s.car->path, &s.paths[4]);
	EXPECT_EQ(s.car->nextstep, 0);
	EXPECT_TRUE(s.paths[4].flags & PATHFLAG_TAKEN);
	EXPECT_FALSE(s.paths[0].flags & PATHFLAG_TAKEN);
	EXPECT_TRUE(s.car->base.flags & OBJFLAG_HOVERCARINSTANTTURN);
	EXPECT_NEAR(s.p->pos.x, 1500, 1);
	EXPECT_NEAR(s.p->pos.z, 1500, 1);
}

TEST(Hovercar, PathSearchStaysInTableAndLeavesPathlessCar)
{
	CarStage s;
	s.setPaths({CarStage::row(s.line, 2, PATHFLAG_HOVERCAR | PATHFLAG_TAKEN)});
	path stray = CarStage::row(s.other, 2, PATHFLAG_HOVERCAR | PATHFLAG_TAKEN);
	s.car->path = &stray;
	hovercarFindNextPath(s.car);
	EXPECT_EQ(s.car->path, &stray); // one round of a table without a free path

	// A car without a path stays where it is.
	s.car->path = nullptr;
	const coord pos = s.p->pos;
	hovercarStartNextPath(s.car);
	EXPECT_EQ(s.car->path, nullptr);
	EXPECT_EQ(memcmp(&pos, &s.p->pos, sizeof(pos)), 0);

	// Its own path is the only one: it restarts on its first pad.
	s.car->path = &s.paths[0];
	s.car->nextstep = 1;
	hovercarIncrementStep(s.car);
	EXPECT_EQ(s.car->path, &s.paths[0]);
	EXPECT_EQ(s.car->nextstep, 0);
	EXPECT_TRUE(s.paths[0].flags & PATHFLAG_TAKEN);
}

TEST(Hovercar, GroundCarLapsItsLoopingPath)
{
	for (u32 flags : {OBJFLAG_HOVERCARONGROUND}) {
		CarStage s(flags);
		s.setPaths({CarStage::row(s.loop, 4, PATHFLAG_HOVERCAR | PATHFLAG_LOOP | PATHFLAG_TAKEN)});
		s.car->path = &s.paths[0];
		s.car->base.flags |= OBJFLAG_HOVERCARINSTANTTURN;
		s.car->speedaim = s.car->speed = 4;
		std::vector<s32> steps;
		for (s32 i = 0; i < 6000 && steps.size() < 9; i++) {
			const s32 before = s.car->nextstep;
			hovercarTick(s.p);
			if (s.car->nextstep != before) {
				steps.push_back(s.car->nextstep);
			}

			ASSERT_GE(s.car->nextstep, 0);
			ASSERT_LT(s.car->nextstep, 4);
		}
		// Standing on pad 0 at the start, it heads for pad 1 at once and then goes round.
		const std::vector<s32> want = {1, 2, 3, 0, 1, 2, 3, 0, 1};
		EXPECT_EQ(steps, want) << flags;
		if (flags) {
			EXPECT_NEAR(s.p->pos.y, 35, 0.01f);
		}
	}
}

TEST(Hovercar, WreckedGroundCarSparksThenExplodes)
{
	CarStage s;
	s.car->dead = 1;
	s.car->deadtimer60 = 250;
	s.car->sparkstimer60 = 50;
	s32 ticks = 0;
	while (!(s.car->base.hidden & OBJHFLAG_REMOVE) && ticks < 1000) {
		hovercarTick(s.p);
		ticks++;
	}
	EXPECT_EQ(ticks, 252); // 251 ticks to run below 0, the explosion on the next
	s32 sparks = 0;
	for (const auto &snd : objWraps().sounds) {
		sparks += snd.soundnum == 100;
	}
	EXPECT_EQ(sparks, 4); // ticks 51, 102, 153, 204 of 251
}

TEST(Hovercar, WreckedFlyingCarFallsToItsRestHeight)
{
	CarStage s(0);
	s.p->pos.y = 400;
	s.car->dead = 1;
	s.car->speed = 0;
	s.car->speedtime60 = 0;
	s.car->speedaim = 100;
	std::vector<f32> heights;
	for (s32 i = 0; i < 20; i++) {
		hovercarTick(s.p);
		heights.push_back(s.p->pos.y);
	}
	EXPECT_FLOAT_EQ(heights[0], 394);
	EXPECT_FLOAT_EQ(heights[1], 382);
	EXPECT_FLOAT_EQ(heights.back(), 100);
	EXPECT_EQ(s.car->speedtime60, 1.0f);
}
