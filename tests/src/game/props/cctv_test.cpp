/*
 * Cameras: sightings that add up to the alarm (alone and co-operative), the
 * blind camera, the sweep against the python recomputation, the lens shot;
 * fans switching and spinning.
 */
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "game/alarm.h"
#include "game/chr.h"
#include "game/machines.h"
#include "game/objdamage.h"
#include "machines_fixture.h"
#include "obj_fixture.h"

using namespace qvtest;

namespace {

/* A camera at (500, 100, 500) whose lens looks toward -z at rest, and the main player in front of it. */
struct CamStage {
	ObjStage st;
	ObjModel cammodel{{-10, 10, 0, 20, -10, 10}};
	// Members are built in declaration order, so `st` has to stay above `pl`, whose initialiser
	// already calls into it.
	player *pl = st.addPlayer({{{0, 100, 0}}});
	chrdata body{};
	prop *target = nullptr;
	cctvobj *cam = nullptr;
	prop *p = nullptr;

	CamStage()
	{
		// The machine record is global and outlives a stage, so it starts fresh here; otherwise
		// counts left by an earlier case would show up in this one.
		machineRecord() = MachineRecord();
		setupReset0f00cc8c();
		cammodel.rwPart(3, MODELNODETYPE_TOGGLE);
		cam = (cctvobj *)st.record(OBJTYPE_CCTV);
		// The two ends of the sweep, with `toleft` sending the camera toward `yleft` first. The
		// sweep test hands the same 0.5 and -0.5 to its python script, so the two places have to
		// change together.
		cam->yleft = 0.5f;
		cam->yright = -0.5f;
		cam->toleft = 1;
		p = st.make(&cam->base, cammodel, {{{500, 100, 500}}});
		// The target stands 300 units ahead of the lens (z 500 down to 200). The "range" case
		// relies on that distance being more than its `maxdist` of 250.
		target = addBody(pl, &body, {{{500, 100, 200}}});
		g_Vars.varek = pl;
		g_Vars.varekvisible = 1;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate60freal = 1;
		g_Vars.lvframenum = 1;
		g_CctvWaitScale = 1;
	}

	~CamStage() { setupReset0f00cc8c(); }

	prop *addBody(struct player *who, chrdata *chr, coord pos)
	{
		prop *pr = propAllocate();
		pr->type = PROPTYPE_PLAYER;
		pr->chr = chr;
		pr->pos = pos;
		pr->rooms[0] = 1;
		pr->rooms[1] = -1;
		chr->prop = pr;
		who->prop = pr;
		return pr;
	}

	void tick(s32 n = 1)
	{
		// One 60th passes per call because `lvupdate60` stays at 1, so n ticks in view add n to
		// `seevarektime60`.
		for (s32 i = 0; i < n; i++) {
			cctvTick(p);
			g_Vars.lvframenum++;
		}
	}
};

} // namespace

TEST(Cctv, SightingsAddUpToTheAlarm)
{
	CamStage c;
	c.tick(150);
	EXPECT_TRUE(c.cam->base.flags & OBJFLAG_CCTVSEESPLAYER);
	EXPECT_EQ(c.cam->seevarektime60, 150);
	g_Vars.varekvisible = 0;
	c.tick(100);
	EXPECT_FALSE(c.cam->base.flags & OBJFLAG_CCTVSEESPLAYER);
	EXPECT_EQ(c.cam->seevarektime60, 150) << "kept while the player is out of view";
	g_Vars.varekvisible = 1;
	// The count goes on from 150, so these ticks take it to 299 without an alarm. The 300th tick
	// in view raises it and puts the count back to zero.
	c.tick(149);
	EXPECT_EQ(alarmIsActive(), 0);
	c.tick(1);
	EXPECT_EQ(alarmIsActive(), 1);
	EXPECT_EQ(c.cam->seevarektime60, 0);
}

TEST(Cctv, CooperativeGameNeedsHalfAsLong)
{
	CamStage c;
	struct player *other = c.st.addPlayer({{{0, 100, 0}}});
	chrdata otherbody{};
	c.addBody(other, &otherbody, {{{520, 100, 200}}});
	g_Vars.coop = other;
	g_Vars.coopplayernum = 1;
	// With both bodies in view the alarm comes on tick 150 instead of 300. The test pins that
	// moment, not whether the count runs faster or the limit is lower.
	c.tick(149);
	EXPECT_EQ(alarmIsActive(), 0);
	c.tick(1);
	EXPECT_EQ(alarmIsActive(), 1);
	g_Vars.coop = nullptr;
	g_Vars.coopplayernum = -1;
}

TEST(Cctv, NeverSeesWhenBlindCloakedOutOfRangeOrBehind)
{
	struct Case {
		const char *name;
		u32 camflags;
		u32 hidden;
		f32 maxdist;
		coord pos;
	};
	// Each row spoils one condition of a sighting that would otherwise count. "behind" puts the
	// target on the +z side of a lens that looks toward -z, and "above" puts it 400 units up at
	// only 200 ahead.
	const Case cases[] = {
		{"blind", OBJFLAG_CCTVBLIND, 0, 0, {{{500, 100, 200}}}},
		{"cloaked", 0, CHRH_CLOAKED, 0, {{{500, 100, 200}}}},
		{"range", 0, 0, 250, {{{500, 100, 200}}}},
		{"behind", 0, 0, 0, {{{500, 100, 800}}}},
		{"above", 0, 0, 0, {{{500, 500, 300}}}},
	};
	for (const Case &k : cases) {
		CamStage c;
		c.cam->base.flags |= k.camflags;
		c.body.hidden = k.hidden;
		c.cam->maxdist = k.maxdist;
		c.target->pos = k.pos;
		c.tick(10);
		EXPECT_EQ(c.cam->seevarektime60, 0) << k.name;
	}
}

TEST(Cctv, SweepMatchesRecomputationAndBrakesIntoEachEnd)
{
	struct Case {
		f32 ymaxspeed, step;
	};
	for (const Case &k : {Case{0.01f, 1}, Case{0.004f, 2}}) {
		CamStage c;
		g_Vars.varekvisible = 0;
		c.cam->ymaxspeed = k.ymaxspeed;
		c.cam->yrot = c.cam->yright;
		g_Vars.lvupdate60freal = k.step;
		const s32 frames = 1200;
		char cmd[512];
		// Nine significant digits carry a float through text unchanged, so the script starts from
		// exactly the speed and step used here.
		snprintf(cmd, sizeof(cmd), "%s %s/tests/fixtures/cctv_sweep.py 0.5 -0.5 %.9g %.9g %d", QV_PYTHON3, QV_SOURCE_DIR,
				k.ymaxspeed, k.step, frames);
		FILE *py = popen(cmd, "r");
		ASSERT_NE(py, nullptr);
		s32 turns = 0;
		f32 lastspeed = 0;
		for (s32 f = 0; f < frames; f++) {
			f32 yrot, speed;
			s32 toleft;
			ASSERT_EQ(fscanf(py, "%f %f %d", &yrot, &speed, &toleft), 3) << "frame " << f;
			c.tick();
			ASSERT_NEAR(c.cam->yrot, yrot, 1e-5f) << "frame " << f;
			ASSERT_NEAR(c.cam->yspeed, speed, 1e-6f) << "frame " << f;
			ASSERT_EQ(c.cam->toleft, toleft) << "frame " << f;
			EXPECT_LE(c.cam->yspeed, k.ymaxspeed);
			// A speed of exactly zero marks the arrival at an end. The first frame is left out
			// because there is no earlier speed to compare: `lastspeed` is still its initial 0 and
			// would fail the check below.
			if (c.cam->yspeed == 0 && f > 0) {
				EXPECT_GE(lastspeed, 0.0006543943f) << "arrives no slower than the acceleration";
				turns++;
			}
			lastspeed = c.cam->yspeed;
		}
		pclose(py);
		EXPECT_GE(turns, 2) << k.ymaxspeed;
	}
}

TEST(Cctv, LensShotMakesShardsWhenSeenFreesWallHitsAndHidesTheLens)
{
	for (bool onscreen : {false, true}) {
		ObjStage st;
		player *pl = st.addPlayer({{{0, 100, 0}}});
		Mtxf projection;
		mtx4LoadIdentity(&projection);
		pl->projectionmtx = &projection;
		machineRecord() = MachineRecord();
		// A drawn camera: the tree under a positioned root, the lens (1), its pane (2) and the glass toggle (3).
		ObjModel cammodel({-10, 10, 0, 20, -10, 10}, 1.0f, true);
		cammodel.plainPart(1).plainPart(2).rwPart(3, MODELNODETYPE_TOGGLE);
		cctvobj *cam = (cctvobj *)st.record(OBJTYPE_CCTV);
		prop *p = st.make(&cam->base, cammodel, {{{500, 100, 500}}});
		ASSERT_NE(p, nullptr);
		Mtxf mtx[2];
		mtx4LoadIdentity(&mtx[0]);
		mtx4LoadIdentity(&mtx[1]);
		cam->base.model->matrices = mtx;
		modelnode *lens = modelGetPart(cam->base.model->definition, 3);
		ASSERT_NE(lens, nullptr);
		auto *rw = (modelrwdata_toggle *)modelGetNodeRwData(cam->base.model, lens);
		// Shown beforehand, so that finding 0 after the shot proves the call hid it.
		rw->visible = 1;
		if (onscreen) {
			p->flags |= PROPFLAG_ONSCREEN;
		} else {
			p->flags &= ~PROPFLAG_ONSCREEN;
		}
		cctvHandleLensShot(&cam->base);
		EXPECT_EQ(rw->visible, 0) << onscreen;
		ASSERT_EQ(machineRecord().wallhitfrees.size(), 1u) << onscreen;
		EXPECT_EQ(machineRecord().wallhitfrees[0], p);
		EXPECT_EQ(machineRecord().shards, onscreen ? 1 : 0) << "shards only where they can be seen";
		// `mtx` is declared after `st` and so goes out of scope first; the model must not keep
		// pointing at it while the stage is torn down.
		cam->base.model->matrices = nullptr;
	}
}

TEST(Fan, ActivationTogglesAndSpeedRisesAndFalls)
{
	ObjStage st;
	ObjModel fanmodel({-10, 10, 0, 20, -10, 10});
	fanobj *fan = (fanobj *)st.record(OBJTYPE_FAN);
	fan->ymaxspeed = 0.2f;
	fan->yaccel = 0.01f;
	prop *p = st.make(&fan->base, fanmodel, {{{500, 100, 500}}});
	g_Vars.lvupdate60freal = 1;
	g_Vars.lvupdate240 = 4;
	fan->base.hidden |= OBJHFLAG_ACTIVATEDBYVAREK;
	fanTick(p);
	EXPECT_EQ(fan->on, 1);
	EXPECT_FALSE(fan->base.hidden & OBJHFLAG_ACTIVATEDBYVAREK) << "the activation is consumed";
	for (s32 i = 0; i < 40; i++) {
		fanTick(p);
		EXPECT_GE(fan->yrot, 0.0f);
		EXPECT_LT(fan->yrot, 1.5705463f);
		EXPECT_EQ(fan->yrotprev, fan->yrot);
	}
	EXPECT_FLOAT_EQ(fan->yspeed, 0.2f);

	fan->base.hidden |= OBJHFLAG_ACTIVATEDBYCOOP;
	fanTick(p);
	EXPECT_EQ(fan->on, 0);
	// Counting starts at 1 because the tick that switched the fan off has already slowed it. After
	// 24 ticks 0.2 - 24 * 0.008 leaves 0.008, and the 25th brings the speed to the stop. The limit
	// of 100 keeps a fan that never stops from hanging the test.
	s32 frames = 1;
	while (fan->yspeed > 0 && frames < 100) {
		fanTick(p);
		frames++;
	}
	// 0.2 loses 0.008 a frame and stops at 0.002 or less.
	EXPECT_EQ(frames, 25);
	EXPECT_EQ(fan->yspeed, 0.0f);
}
