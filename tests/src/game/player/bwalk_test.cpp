/*
 * Walking on the fixture stage through the movement frame: the walk, strafe
 * and turn against a python3 recomputation, repeatability, crouching and
 * leaning, steps, jumps, ceilings, landing, deaths and ladders.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "bmove_fixture.h"
#include "bootsvc.h"
#include "gamesettings.h"
#include "launchsvc.h"
#include "game/bmove.h"
#include "game/player.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "net.h"

using namespace qvtest;

namespace {

struct Step {
	s32 upd240;
	s32 forward, back, left, right;
	f32 speedtheta;
	s32 count;
};

struct Sample {
	f32 x, z, theta;
};

/* Runs the script in the world, one sample per frame. */
std::vector<Sample> s_run(BmoveWorld &w, const std::vector<Step> &script)
{
	std::vector<Sample> out;
	for (const Step &s : script) {
		for (s32 i = 0; i < s.count; i++) {
			movedata &d = bmoveScript();
			d = movedata{};
			d.digitalstepforward = s.forward;
			d.digitalstepback = s.back;
			d.digitalstepleft = s.left;
			d.digitalstepright = s.right;
			w.p->speedtheta = s.speedtheta;
			w.frame(s.upd240);
			out.push_back({w.pos().x, w.pos().z, w.p->vv_theta});
		}
	}
	return out;
}

/* The python reference's samples for the same script from the same start. */
std::vector<Sample> s_reference(const std::vector<Step> &script, f32 x, f32 z, f32 theta)
{
	std::string input = "start " + std::to_string(x) + " " + std::to_string(z) + " " + std::to_string(theta) + "\n";
	for (const Step &s : script) {
		for (s32 i = 0; i < s.count; i++) {
			char line[128];
			snprintf(line, sizeof(line), "%d %d %d %d %d %.6f\n", s.upd240, s.forward, s.back, s.left, s.right,
					s.speedtheta);
			input += line;
		}
	}
	// One file per process: ctest runs this program's tests side by side.
	const std::string in = testing::TempDir() + "bwalk_ref_in_" + std::to_string(getpid()) + ".txt";
	FILE *f = fopen(in.c_str(), "w");
	fputs(input.c_str(), f);
	fclose(f);
	const std::string cmd = std::string(QV_PYTHON3) + " " + QV_SOURCE_DIR "/tests/src/game/player/bwalk_ref.py < " + in;
	FILE *p = popen(cmd.c_str(), "r");
	std::vector<Sample> out;
	Sample s;
	while (p && fscanf(p, "%f %f %f", &s.x, &s.z, &s.theta) == 3) {
		out.push_back(s);
	}
	if (p) {
		pclose(p);
	}
	remove(in.c_str());
	return out;
}

/* The python reference's highest point of a jump from standing. */
f32 s_referencePeak(f32 impulse, s32 upd240)
{
	const std::string in = testing::TempDir() + "bwalk_ref_jump_" + std::to_string(getpid()) + ".txt";
	FILE *f = fopen(in.c_str(), "w");
	fprintf(f, "jump %.6f %d\n", impulse, upd240);
	fclose(f);
	const std::string cmd = std::string(QV_PYTHON3) + " " + QV_SOURCE_DIR "/tests/src/game/player/bwalk_ref.py < " + in;
	FILE *p = popen(cmd.c_str(), "r");
	f32 peak = -1;
	if (p) {
		if (fscanf(p, "%f", &peak) != 1) {
			peak = -1;
		}
		pclose(p);
	}
	remove(in.c_str());
	return peak;
}

/* Feet height over frames with the jump held: the input stage sets wantsjump on a new press only. */
void s_holdJump(BmoveWorld &w, s32 frames, f32 *peak = nullptr)
{
	w.p->jumpconsumed = 0; // a new press
	for (s32 i = 0; i < frames; i++) {
		if (!w.p->jumpconsumed) {
			w.p->wantsjump = 1;
		}
		w.frame();
		if (peak && w.p->vv_manground > *peak) {
			*peak = w.p->vv_manground;
		}
	}
}

} // namespace

// [SECTION] walking

TEST(BwalkTest, WalkStrafeAndTurnMatchReference)
{
	const std::vector<Step> script = {
		{4, 1, 0, 0, 0, 0, 40},    // forward from rest: walk into the run cycle
		{4, 1, 0, 0, 0, 1, 20},    // forward while turning left
		{8, 1, 0, 0, 0, -0.5f, 10}, // longer frames, turning back
		{4, 0, 0, 1, 0, 0, 25},    // strafe left
		{4, 0, 0, 0, 1, 0, 10},    // strafe right
		{4, 0, 0, 0, 0, 0, 30},    // let go
	};
	BmoveWorld w;
	const std::vector<Sample> got = s_run(w, script);
	const std::vector<Sample> want = s_reference(script, 500, 500, 0);
	ASSERT_EQ(want.size(), got.size());
	for (size_t i = 0; i < got.size(); i++) {
		SCOPED_TRACE("frame " + std::to_string(i));
		EXPECT_NEAR(got[i].x, want[i].x, 0.05);
		EXPECT_NEAR(got[i].z, want[i].z, 0.05);
		EXPECT_NEAR(got[i].theta, want[i].theta, 0.001);
	}
	// It went somewhere: forward, then sideways.
	EXPECT_GT(got[39].z - 500, 50);
	EXPECT_NE(got.back().x, got[99].x);
}

TEST(BwalkTest, SecondRunIsBitIdentical)
{
	const std::vector<Step> script = {{4, 1, 0, 0, 0, 0.3f, 50}, {4, 0, 0, 2, 0, 0, 20}, {2, 0, 1, 0, 0, -1, 20}};
	std::vector<Sample> first, second;
	{
		BmoveWorld w;
		first = s_run(w, script);
	}
	{
		BmoveWorld w;
		second = s_run(w, script);
	}
	ASSERT_EQ(first.size(), second.size());
	EXPECT_EQ(0, memcmp(first.data(), second.data(), first.size() * sizeof(Sample)));
}

TEST(BwalkTest, FullTurnInputTurnsThreeAndAHalfDegreesPer60th)
{
	BmoveWorld w;
	s_run(w, {{4, 0, 0, 0, 0, 1, 10}});
	EXPECT_NEAR(w.p->vv_theta, 35.0f, 0.001f);
	s_run(w, {{8, 0, 0, 0, 0, -1, 5}});
	EXPECT_NEAR(w.p->vv_theta, 0.0f, 0.001f);
	s_run(w, {{4, 0, 0, 0, 0, -1, 2}});
	EXPECT_NEAR(w.p->vv_theta, 353.0f, 0.001f);
}

TEST(BwalkTest, WallsStopTheWalk)
{
	BmoveWorld w;
	w.place(500, 0, 3900);
	s_run(w, {{4, 1, 0, 0, 0, 0, 120}});
	EXPECT_LE(w.pos().z, 4000 - 30 + 0.5f);
	EXPECT_GT(w.pos().z, 3900);
}

// [SECTION] crouching and leaning

TEST(BwalkTest, FullSquatLowersTheEyeBy90)
{
	BmoveWorld w;
	w.frames(5);
	const f32 standing = w.pos().y;
	bmoveScript().crouchdown = 2;
	w.frame();
	bmoveScript().crouchdown = 0;
	w.frames(60);
	EXPECT_EQ(0, bmoveGetCrouchPos());
	EXPECT_FLOAT_EQ(w.p->crouchoffset, -90);
	EXPECT_NEAR(standing - w.pos().y, 90, 0.01);
}

TEST(BwalkTest, ShortBodySquatsNoLowerThan69)
{
	for (f32 eye : {100.0f, 120.0f, 159.0f}) {
		BmoveWorld w;
		w.p->vv_eyeheight = eye;
		w.place(500, 0, 500);
		bmoveScript().crouchdown = 2;
		w.frame();
		bmoveScript().crouchdown = 0;
		w.frames(60);
		SCOPED_TRACE(eye);
		EXPECT_GE(w.pos().y - w.p->vv_manground, 69 - 1);
		EXPECT_LE(w.pos().y - w.p->vv_manground, eye);
	}
}

TEST(BwalkTest, CrouchThatDoesNotFitIsUndoneAStep)
{
	BmoveWorld w;
	// Squatting under the beam at 120: half crouch would put the head (172) at 127.
	w.p->crouchpos = 0;
	w.p->crouchoffset = -90;
	bwalkUpdateCrouchOffsetReal();
	w.place(2600, 0, 2600);
	w.frames(2);
	ASSERT_FLOAT_EQ(w.p->crouchoffset, -90);
	w.p->crouchpos = 1;
	EXPECT_EQ(0, bwalkCanUncrouch());
	w.p->crouchpos = 0;

	bmoveScript().crouchup = 1;
	w.frame();
	bmoveScript().crouchup = 0;
	EXPECT_EQ(1, w.p->crouchpos);
	f32 highest = -90;
	for (s32 i = 0; i < 60; i++) {
		w.frame();
		highest = fmaxf(highest, w.p->crouchoffset);
	}
	// It rose until the head met the beam, then gave up the step and squatted again.
	EXPECT_EQ(0, w.p->crouchpos);
	EXPECT_GT(highest, -60);
	EXPECT_LE(172 + highest, 120);
	EXPECT_FLOAT_EQ(w.p->crouchoffset, -90);

	// In the open the same request stands up.
	w.place(500, 0, 500);
	bmoveScript().crouchup = 2;
	w.frame();
	bmoveScript().crouchup = 0;
	w.frames(60);
	EXPECT_EQ(2, w.p->crouchpos);
	EXPECT_FLOAT_EQ(w.p->crouchoffset, 0);
}

TEST(BwalkTest, LeanCrouchedIs35PercentOfStanding)
{
	f32 lean[2];
	for (s32 squat = 0; squat < 2; squat++) {
		BmoveWorld w;
		if (squat) {
			w.p->crouchpos = 0;
		}
		w.frames(40);
		bmoveScript().rleanleft = 1;
		w.frames(120);
		lean[squat] = sqrtf(w.p->swayoffset0 * w.p->swayoffset0 + w.p->swayoffset2 * w.p->swayoffset2);
	}
	EXPECT_NEAR(lean[0], 75, 0.5);
	EXPECT_NEAR(lean[1] / lean[0], 0.35, 0.01);
}

// [SECTION] steps, jumps and ceilings

TEST(BwalkTest, Climbs29UnitStepAndStopsAt31)
{
	struct Case {
		f32 z;
		bool climbs;
	} cases[] = {{600, true}, {1600, false}};
	for (const Case &c : cases) {
		BmoveWorld w;
		w.p->vv_theta = 270; // facing +x
		w.place(900, 0, c.z);
		s_run(w, {{4, 1, 0, 0, 0, 0, 120}});
		SCOPED_TRACE(c.z);
		if (c.climbs) {
			EXPECT_GT(w.pos().x, 1050);
			EXPECT_NEAR(w.p->vv_manground, 29, 0.01);
		} else {
			EXPECT_LT(w.pos().x, 1000 - 29);
			EXPECT_NEAR(w.p->vv_manground, 0, 0.01);
		}
	}
}

TEST(BwalkTest, StepIsFollowedSmoothlyNeverMoreThan50Behind)
{
	BmoveWorld w;
	w.place(1200, 29, 600);
	w.p->vv_manground = 0;
	w.p->sumground = 0;
	w.frame(4);
	const f32 first = w.p->vv_manground;
	EXPECT_GT(first, 0);
	EXPECT_LT(first, 29);
	w.frames(40);
	EXPECT_NEAR(w.p->vv_manground, 29, 0.5);
}

TEST(BwalkTest, DefaultJumpRisesAbout121AndHoldJumpsOnce)
{
	BmoveWorld w;
	w.frames(3);
	LogMark mark;
	f32 peak = 0;
	s_holdJump(w, 150, &peak);
	// About v^2 / 2g = 121 above the 3 the jump lifts off by; the reference steps the same frames.
	EXPECT_NEAR(peak, s_referencePeak(8.2f, 4), 0.01f);
	EXPECT_NEAR(peak - 3, 8.2f * 8.2f / (2 * 0.2777778f), 1.0f);
	EXPECT_EQ(1u, mark.count("JUMP: APPLIED"));
	EXPECT_NEAR(w.p->vv_manground, 0, 0.01);

	// Released and pressed again: a second jump.
	s_holdJump(w, 3);
	EXPECT_EQ(2u, mark.count("JUMP: APPLIED"));
}

TEST(BwalkTest, JumpHeightSettingChangesTheImpulse)
{
	BmoveWorld w;
	g_PlayerExtCfg[0].jumpheight = 4;
	w.frames(2);
	f32 peak = 0;
	s_holdJump(w, 60, &peak);
	g_PlayerExtCfg[0].jumpheight = 0;
	EXPECT_NEAR(peak, s_referencePeak(4, 4), 0.01f);
}

TEST(BwalkTest, JumpInTheAirOrOnALadderIsBlocked)
{
	{
		BmoveWorld w;
		w.place(500, 100, 500);
		w.p->vv_ground = 0;
		LogMark mark;
		w.p->wantsjump = 1;
		w.frame();
		EXPECT_EQ(1u, mark.count("JUMP: BLOCKED"));
		EXPECT_EQ(0u, mark.count("JUMP: APPLIED"));
		EXPECT_EQ(1, w.p->jumpconsumed);
	}
	{
		BmoveWorld w;
		w.place(3800 - 32, 0, 2050);
		w.p->onladder = 1;
		LogMark mark;
		w.p->wantsjump = 1;
		w.frame();
		EXPECT_EQ(1u, mark.count("JUMP: BLOCKED"));
	}
}

TEST(BwalkTest, LowCeilingStopsTheRiseWithVelocityZero)
{
	BmoveWorld w;
	w.place(2600, 0, 600);
	w.frames(2);
	f32 peak = 0;
	bool stopped = false;
	w.p->jumpconsumed = 0;
	for (s32 i = 0; i < 40; i++) {
		if (!w.p->jumpconsumed) {
			w.p->wantsjump = 1;
		}
		const f32 before = w.p->bdeltapos.y;
		w.frame();
		peak = fmaxf(peak, w.p->vv_manground);
		stopped |= before > 0 && w.p->bdeltapos.y == 0 && w.p->vv_manground > 3;
	}
	// The head (172 above the feet) meets the ceiling at 200.
	EXPECT_LE(peak, 200 - 172 + 0.5f);
	EXPECT_GT(peak, 200 - 172 - 5);
	EXPECT_TRUE(stopped);
	EXPECT_NEAR(w.p->vv_manground, 0, 0.01);
}

// [SECTION] landing and deaths

TEST(BwalkTest, LandingSoundsAndDipByFallSpeed)
{
	struct Case {
		f32 height;
		size_t footsteps;
		bool fulldip;
	} cases[] = {{40, 0, false}, {100, 2, false}, {400, 2, true}};
	for (const Case &c : cases) {
		BmoveWorld w;
		w.place(500, c.height, 500);
		w.p->vv_ground = 0;
		f32 lowest = 0;
		for (s32 i = 0; i < 80; i++) {
			w.frame();
			lowest = fminf(lowest, w.p->crouchheight);
		}
		SCOPED_TRACE(c.height);
		EXPECT_EQ(c.footsteps, bmoveCalls().footsteps.size());
		if (c.footsteps == 2) {
			EXPECT_EQ(1, bmoveCalls().footsteps[0]);
			EXPECT_EQ(2, bmoveCalls().footsteps[1]);
			EXPECT_EQ(2u, bmoveCalls().sounds.size());
		}
		if (c.fulldip) {
			EXPECT_LT(lowest, -85);
		} else {
			EXPECT_GT(lowest, -85);
		}
		w.frames(120);
		EXPECT_NEAR(w.p->crouchheight, 0, 0.5);
		EXPECT_NEAR(w.pos().y, 159, 0.5);
	}
}

TEST(BwalkTest, LongFallKillDepthAndDeadlyFloorKill)
{
	{
		// 10000 up: more than 4 seconds in the air.
		BmoveWorld w;
		w.place(500, 10000, 500);
		w.p->vv_ground = 0;
		s32 frame = 0;
		while (bmoveCalls().deaths == 0 && frame < 400) {
			w.frame();
			frame++;
		}
		EXPECT_EQ(1, bmoveCalls().deaths);
		EXPECT_GT(w.p->vv_manground, 0);
		EXPECT_GE(frame, 240);
		EXPECT_LE(frame, 243);
	}
	{
		// Nothing below: the kill depth.
		BmoveWorld w;
		w.place(5000, -30000, 5000);
		w.frame();
		EXPECT_GE(bmoveCalls().deaths, 1);
	}
	{
		BmoveWorld w;
		// Standing still there (the first frame lands from walking's initial drift).
		w.place(4215, 1, 600);
		w.frames(2);
		EXPECT_GE(bmoveCalls().deaths, 1);
	}
	{
		BmoveWorld w;
		w.frames(20);
		EXPECT_EQ(0, bmoveCalls().deaths);
	}
}

// [SECTION] ladders

TEST(BwalkTest, LadderClimbsAtThirtyPercentOfThePush)
{
	BmoveWorld w;
	w.p->vv_theta = 270; // facing +x, into the ladder at x 3800
	w.place(3800 - 33, 0, 2050);
	s_run(w, {{4, 1, 0, 0, 0, 0, 30}});
	ASSERT_EQ(1, w.p->onladder);
	const f32 climbed = w.p->vv_manground;
	EXPECT_GT(climbed, 10);
	// Climbing is 30 % of the push: the head's forward displacement this frame.
	const f32 before = w.p->vv_manground;
	const f32 x = w.pos().x;
	s_run(w, {{4, 1, 0, 0, 0, 0, 1}});
	EXPECT_NEAR(w.p->vv_manground - before, 0.3f * w.p->headpos.z, 0.01f);
	EXPECT_NEAR(w.pos().x, x, 0.01f);
}

// [SECTION] knock-back

TEST(BwalkTest, KnockBackAlongTheFacingCarriesThePlayerAndDies)
{
	for (f32 theta : {0.0f, 90.0f}) {
		BmoveWorld w;
		w.p->vv_theta = theta;
		bmoveUpdateVerta();
		// A shot from behind: along the facing.
		w.p->varekshotspeed = {{{1.5f * w.p->varek2.unk00.x, 0, 1.5f * w.p->varek2.unk00.z}}};
		w.frames(60);
		SCOPED_TRACE(theta);
		const f32 along = (w.pos().x - 500) * w.p->varek2.unk00.x + (w.pos().z - 500) * w.p->varek2.unk00.z;
		const f32 across = (w.pos().x - 500) * -w.p->varek2.unk00.z + (w.pos().z - 500) * w.p->varek2.unk00.x;
		EXPECT_GT(along, 20);
		EXPECT_NEAR(across, 0, 0.05f);
		// It falls by a thirtieth per 60th: gone within 45 frames.
		EXPECT_FLOAT_EQ(w.p->varekshotspeed.x, 0);
		EXPECT_FLOAT_EQ(w.p->varekshotspeed.z, 0);
	}
}

// [SECTION] match speed

namespace {
bool s_CarriesBriefcase;
}

// The inventory is wrapped: the walk asks it whether the player carries the briefcase.
extern "C" s32 __wrap_invHasBriefcase(void)
{
	return s_CarriesBriefcase;
}

TEST(BwalkTest, BriefcaseSlowsAndFastMovementSpeedsTheWalk)
{
	struct Case {
		u8 scenario;
		bool briefcase;
		u32 options;
		f32 k;
	} cases[] = {
		{0, false, 0, 1.0f},
		{1, true, 0, 1 - 63.6f / 353.3333f},
		{5, true, 0x100, (1 - 63.6f / 353.3333f) * 1.25f},
		{2, true, 0, 1.0f},      // not a briefcase scenario
		{0, false, 0x100, 1.25f},
	};
	f32 base = 0;
	for (const Case &c : cases) {
		BmoveWorld w;
		g_Vars.mplayerisrunning = 1;
		g_Vars.normmplayerisrunning = 1;
		g_PlayerConfigsArray[0].base.unk1c = 75; // a full-speed setting: the ramps reach 1
		g_MpSetup.scenario = c.scenario;
		g_MpSetup.options = c.options;
		s_CarriesBriefcase = c.briefcase;
		w.place(500, 0, 100);
		s_run(w, {{4, 1, 0, 0, 0, 0, 60}});
		g_Vars.mplayerisrunning = 0;
		g_Vars.normmplayerisrunning = 0;
		g_MpSetup.scenario = 0;
		g_MpSetup.options = 0;
		s_CarriesBriefcase = false;
		const f32 walked = w.pos().z - 100;
		if (base == 0) {
			base = walked;
		}
		SCOPED_TRACE(c.scenario);
		EXPECT_NEAR(walked / base, c.k, 0.01f);
	}
}

// [SECTION] remote players

/* Makes the world's player a remote player's copy two reports behind: the older at its place at tick 10, the newest
 * at `to` three ticks later; back to the local player when it goes. */
struct RemoteCopy {
	BmoveWorld &w;
	netclient client = {};
	RemoteCopy(BmoveWorld &world, const coord &to) : w(world)
	{
		w.p->isremote = 1;
		w.p->client = &client;
		client.inmove[1].tick = 10;
		client.inmove[1].pos = w.pos();
		client.inmove[0].tick = 13;
		client.inmove[0].pos = to;
		client.inmovetick = 10;
	}
	~RemoteCopy()
	{
		w.p->client = nullptr;
		w.p->isremote = 0;
	}
};

/* A remote player's copy two reports behind: the newest, three ticks after the older, 12 units along x. Whatever
 * the frames' lengths, the copy stands on the newest report once the three ticks are over, and stays there while no
 * newer one comes (as when the player has come to rest). */
TEST(BwalkTest, ARemoteCopyStandsOnTheNewestReportWhenItsTicksAreOver)
{
	const std::vector<std::vector<s32>> frames = {{4, 4, 4, 4, 4, 4}, {8, 8, 8}, {4, 8, 4, 4}, {2, 2, 4, 4, 4, 4}, {12}};
	for (const std::vector<s32> &lengths : frames) {
		BmoveWorld w;
		w.place(500, 0, 500);
		const coord from = w.pos();
		RemoteCopy copy(w, {{{from.x + 12, from.y, from.z}}});
		for (s32 n : lengths) {
			w.frame(n);
		}
		w.frames(10);
		std::string trace;
		for (s32 n : lengths) {
			trace += std::to_string(n) + " ";
		}
		SCOPED_TRACE("frames of " + trace + "240ths");
		EXPECT_NEAR(w.pos().x, from.x + 12, 0.01f);
		EXPECT_NEAR(w.pos().z, from.z, 0.01f);
	}
}

/* The owner's last report still carries its walking input (the walk's own step moves the copy on it every
 * frame), but the owner has come to rest on the report, held by what stands in its way on its own machine: once
 * the gap's ticks are over the copy stays on the report however long no newer one comes, instead of walking on where
 * the owner is not. */
TEST(BwalkTest, ARemoteCopyWhoseLastInputStillWalksStaysOnTheNewestReport)
{
	for (const s32 back : {1, 0}) {
		BmoveWorld w;
		w.place(500, 0, 500);
		const coord from = w.pos();
		RemoteCopy copy(w, {{{from.x + 12, from.y, from.z}}});
		SCOPED_TRACE(back ? "walking back" : "walking forward");
		for (s32 i = 0; i < 120; i++) {
			movedata &d = bmoveScript();
			d = movedata{};
			d.digitalstepforward = !back;
			d.digitalstepback = back;
			w.frame(4);
		}
		EXPECT_NEAR(w.pos().x, from.x + 12, 0.01f);
		EXPECT_NEAR(w.pos().z, from.z, 0.01f);
	}
}

/* The owner stands beyond the beam (a block from 120 up at x 2590..2610) on its own machine, its report says so, and
 * nothing on this machine lets the copy walk there: once the gap's ticks are over the copy stands on the report, not
 * held short of it at the beam for as long as the player rests. A report where nobody can stand moves nobody. */
TEST(BwalkTest, ARemoteCopyHeldShortOfARestingReportStandsOnItOnceTheTicksAreOver)
{
	struct Case {
		const char *what;
		f32 x, y;
		bool reached;
	};
	for (const Case &c : {Case{"beyond the beam", 2650, 0, true}, Case{"in the void past the east wall", 4400, 0, false}}) {
		SCOPED_TRACE(c.what);
		BmoveWorld w;
		w.place(2550, 0, 2600);
		const coord from = w.pos();
		RemoteCopy copy(w, {{{c.x, from.y + c.y, from.z}}});
		w.frame(4);
		EXPECT_LT(w.pos().x, 2590) << "the pull does not pass the beam";
		w.frames(10);
		if (c.reached) {
			EXPECT_NEAR(w.pos().x, c.x, 0.01f);
			EXPECT_NEAR(w.pos().z, from.z, 0.01f);
			EXPECT_NE(w.p->prop->rooms[0], -1);
		} else {
			EXPECT_LT(w.pos().x, 4000);
		}
	}
}
