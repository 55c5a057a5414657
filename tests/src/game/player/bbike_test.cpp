// Hoverbike mode on the movement fixture's arena: mounting with the one-second boarding blend, leaving with the
// bike's momentum, a zero-time frame, a head-on and a glancing wall, the engine level's rise, the rider's input
// for the console styles and the action map, the gun's aim along the nose, the dismount spots and their order,
// an old activate press, the push of an object in the way and the rider's lean. The bike's motion model is the
// test's: its speed and turn rate are set here; the collision, rooms and head are the real ones.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "actionmap.h"
#include "bbike_wraps.h"
#include "bmove_fixture.h"
#include "pushbox_fixture.h"
#include "game/bmove.h"
#include "game/player.h"
#include "lib/anim.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "game/hover.h"
#include "game/quaternion.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "scene.h"

extern "C" {
void bbikeApplyMoveData(movedata *data);
void bbikeHandleActivate(void);
f32 bmoveGetHoverbikeLean(struct player *player);
void bbike0f0d2b40(defaultobj *bike, coord *vel, f32 rotation, defaultobj *obstacle);
}

namespace {

constexpr f32 FULLTURN = 6.282185f;
using qvtest::BikeIo;
using qvtest::BmoveWorld;
using qvtest::bmoveScript;
BikeIo &io() { return qvtest::bikeIo(); }

bool contains(const std::vector<s32> &v, s32 x) { return std::find(v.begin(), v.end(), x) != v.end(); }

/* The fixture's player beside a bike at (2000, 50, 2000) heading +z (turn angle 0). */
class Bbike : public ::testing::Test {
protected:
	BmoveWorld w;
	hoverbikeobj bike{};
	prop *bp = nullptr;

	void SetUp() override
	{
		io() = BikeIo();
		bp = &g_Vars.props[2];
		memset(bp, 0, sizeof(*bp));
		bp->type = PROPTYPE_OBJ;
		bp->obj = &bike.base;
		bp->rooms[0] = 1;
		bp->rooms[1] = -1;
		bike.base.prop = bp;
		bike.base.type = OBJTYPE_HOVERBIKE;
		placeBike(2000, 2000, 0);
		w.place(1900, 0, 2000);
		// The player's own camera: a 220-row view from row 0 whose middle row is straight ahead, 100 rows per unit
		// of y / z.
		w.p->c_screentop = 0;
		w.p->c_screenheight = 220;
		w.p->c_halfheight = 110;
		w.p->c_recipscaley = 100;
		w.p->c_halfwidth = 160;
		w.p->c_recipscalex = 100;
	}

	void TearDown() override
	{
		if (w.p->varekmovemode == MOVEMODE_BIKE) {
			w.p->varekmovemode = MOVEMODE_WALK;
		}
		w.p->hoverbike = nullptr;
	}

	void placeBike(f32 x, f32 z, f32 turn)
	{
		bp->pos = {{{x, 50, z}}};
		bike.hov.yrot = turn;
		const f32 c = cosf(turn), s = sinf(turn);
		const f32 rot[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
		memcpy(bike.base.realrot, rot, sizeof(rot));
	}

	void mount()
	{
		w.p->hoverbike = bp;
		bmoveSetMode(MOVEMODE_BIKE);
		ASSERT_EQ(MOVEMODE_BIKE, (s32)w.p->varekmovemode);
	}

	/* Mounted and boarded: riding (vehicle mode 2). */
	void ride()
	{
		mount();
		w.frames(62);
		ASSERT_EQ(2, w.p->varekvehiclemode);
	}

	coord seat() const
	{
		// (0, 80, -50) turned by the bike's heading.
		const f32 a = bike.hov.yrot;
		return {{{bp->pos.x - 50 * sinf(a), bp->pos.y + 80, bp->pos.z - 50 * cosf(a)}}};
	}
};

TEST_F(Bbike, MountingMarksTheBikeAndBlendsTheViewInOverOneSecond)
{
	mount();
	EXPECT_EQ(0x4000000u, bike.base.hidden & 0x4000000);
	EXPECT_EQ(0, w.p->varekvehiclemode);
	EXPECT_EQ(0, w.p->varekentert);
	EXPECT_EQ(1, w.p->varekentert2);
	EXPECT_NEAR(80, w.p->varekvehicleoffset.y, 1e-4f);
	EXPECT_NEAR(-50, w.p->varekvehicleoffset.z, 1e-4f);
	EXPECT_NEAR(seat().z, w.p->varekenteraim.z, 1e-3f);
	ASSERT_EQ(1u, io().scenes.size());
	EXPECT_EQ(SCENE_EVENT_VEHICLE_BOARD, io().scenes[0]);
	EXPECT_EQ(0, io().scenekinds[0]) << "the vehicle kind leads the payload: the driver's layer";

	// Half way the blend weight is a half; the view position still lies between the start and the seat.
	w.frames(30);
	EXPECT_NEAR(0.5f, w.p->varekentert, 1e-4f);
	EXPECT_NEAR(0.5f, w.p->varekentert2, 1e-3f);
	EXPECT_EQ(0, w.p->varekvehiclemode);
	EXPECT_NEAR(seat().x, w.pos().x, 1e-3f) << "the prop sits on the seat at once";
	EXPECT_NEAR(seat().z, w.pos().z, 1e-3f);
	EXPECT_TRUE(io().pitches.empty()) << "no engine while boarding";

	qvtest::bmoveCalls().clear();
	// Sixty sixtieths of a second, give or take the rounding of their sum.
	s32 n = 30;
	while (w.p->varekvehiclemode == 0 && n < 70) {
		w.frame();
		n++;
	}
	EXPECT_GE(n, 30 + 29);
	EXPECT_LE(n, 30 + 31);
	EXPECT_EQ(1, w.p->varekvehiclemode) << "boarded after one second";
	EXPECT_EQ(1, w.p->varekentert);
	EXPECT_NEAR(0, w.p->varekentert2, 1e-6f) << "the half turn is a hair short of pi";
	EXPECT_TRUE(contains(qvtest::bmoveCalls().sounds, 245));
	EXPECT_TRUE(contains(qvtest::bmoveCalls().sounds, 32943));
	EXPECT_TRUE(contains(qvtest::bmoveCalls().sounds, 436));
	EXPECT_TRUE(std::find(io().stops.begin(), io().stops.end(), bp) != io().stops.end());
	w.frame();
	EXPECT_EQ(2, w.p->varekvehiclemode);
	EXPECT_FALSE(io().pitches.empty()) << "the engine runs while riding";

	// Riding straight ahead on a level bike the view looks along the bike's heading (+z).
	EXPECT_NEAR(0, w.p->varek2.unk1c.x, 0.05f);
	EXPECT_NEAR(1, fabsf(w.p->varek2.unk1c.z), 0.05f);
	EXPECT_NEAR(1, w.p->varek2.unk28.y, 0.05f);
}

TEST_F(Bbike, TheViewPositionBlendsFromWhereThePlayerStoodToTheSeat)
{
	const coord S = w.pos();
	mount();
	const coord A = w.p->varekenteraim;
	// The weight eases from 1 to 0 over the second: (cos(t x the half turn) + 1) / 2 after t seconds.
	auto weight = [](f32 t) { return (cosf(fminf(t, 1) * 3.1410925f) + 1) * 0.5f; };
	struct Row {
		s32 frames;
		f32 e;
	} rows[] = {{1, weight(1 / 60.0f)}, {29, weight(0.5f)}, {32, 0}};
	for (const Row &r : rows) {
		w.frames(r.frames);
		const coord P = w.pos();
		const coord &eye = w.p->varek2.unk10;
		EXPECT_NEAR(P.x + (S.x - A.x) * r.e, eye.x, 0.01f) << r.frames;
		EXPECT_NEAR(P.y + (S.y - P.y) * r.e, eye.y, 0.01f) << r.frames;
		EXPECT_NEAR(P.z + (S.z - A.z) * r.e, eye.z, 0.01f) << r.frames;
	}
	EXPECT_EQ(2, w.p->varekvehiclemode);
	EXPECT_NEAR(w.pos().x, w.p->varek2.unk10.x, 1e-4f) << "riding: the view sits on the seat";
}

TEST_F(Bbike, TheSeatTurnsThePlayerWithTheBikeAndADeadlyFloorKills)
{
	struct Row {
		f32 turn, theta;
	} rows[] = {{0, 360}, {FULLTURN / 4, 270}, {FULLTURN / 2, 180}, {3 * FULLTURN / 4, 90}};
	for (const Row &r : rows) {
		placeBike(2000, 2000, r.turn);
		w.place(1900, 0, 2000);
		ride();
		EXPECT_NEAR(r.theta, w.p->vv_theta, 1e-2f) << r.turn;
		EXPECT_NEAR(seat().x, w.pos().x, 1e-3f) << r.turn;
		EXPECT_NEAR(seat().y, w.pos().y, 1e-3f) << r.turn;
		EXPECT_NEAR(seat().z, w.pos().z, 1e-3f) << r.turn;
		EXPECT_NEAR(w.pos().y - w.p->vv_height, w.p->vv_manground, 1e-3f);
		EXPECT_EQ(0, w.p->vv_ground) << "the arena's floor under the seat";
		EXPECT_EQ(0, qvtest::bmoveCalls().deaths);
		bmoveSetMode(MOVEMODE_WALK);
	}

	// Over the deadly floor (flag 0x4000) beyond the east wall the rider dies.
	placeBike(4400, 650, 0);
	w.place(4300, 1, 600);
	ride();
	EXPECT_GE(qvtest::bmoveCalls().deaths, 1);
}

TEST_F(Bbike, ABikeKnockedAboutKeepsItsProjectilesMotion)
{
	projectile proj{};
	proj.speed = {{{3, 0, -4}}};
	proj.unk0dc = 0.02f;
	bike.base.projectile = &proj;
	bike.base.hidden |= 0x80;
	mount();
	EXPECT_EQ(3, bike.speed[0]);
	EXPECT_EQ(-4, bike.speed[1]);
	EXPECT_EQ(0.02f, bike.w);
	EXPECT_EQ(1, io().freed);
}

TEST_F(Bbike, LeavingHandsTheBikeItsMomentumAndItCoasts)
{
	ride();
	bike.speed[0] = 3;
	bike.speed[1] = 4;
	bike.w = 0.01f;
	io().stops.clear();
	qvtest::bmoveCalls().clear();
	bmoveSetMode(MOVEMODE_WALK);
	EXPECT_EQ(0u, bike.base.hidden & 0x4000000);
	EXPECT_EQ(0x40000000u, bike.base.flags & 0x40000000);
	ASSERT_EQ(1u, io().momentum.size());
	EXPECT_EQ(3, io().momentum[0].speed.x);
	EXPECT_EQ(0, io().momentum[0].speed.y);
	EXPECT_EQ(4, io().momentum[0].speed.z);
	EXPECT_EQ(0.01f, io().momentum[0].rotation);
	EXPECT_EQ(0, io().momentum[0].addspeed) << "replacing, not adding";
	EXPECT_EQ(0, io().momentum[0].addrotation);
	EXPECT_TRUE(std::find(io().stops.begin(), io().stops.end(), bp) != io().stops.end());
	EXPECT_TRUE(std::find(io().stops.begin(), io().stops.end(), w.p->prop) != io().stops.end());
	EXPECT_TRUE(contains(qvtest::bmoveCalls().sounds, 32943));
	EXPECT_EQ(SCENE_EVENT_VEHICLE_DISMOUNT, io().scenes.back());
}

TEST_F(Bbike, AZeroTimeFrameMovesNothingButStillBlendsTheView)
{
	mount();
	w.frames(10);
	bike.speed[0] = 5;
	bike.speed[1] = 5;
	bike.w = 0.05f;
	const coord before = bp->pos;
	const coord pbefore = w.pos();
	const f32 turn = bike.hov.yrot;
	const size_t calls = io().forwards.size();
	const f32 entert = w.p->varekentert;
	w.frame(0);
	EXPECT_EQ(before.x, bp->pos.x);
	EXPECT_EQ(before.z, bp->pos.z);
	EXPECT_EQ(pbefore.x, w.pos().x);
	EXPECT_EQ(pbefore.z, w.pos().z);
	EXPECT_EQ(turn, bike.hov.yrot);
	EXPECT_EQ(calls, io().forwards.size()) << "the bike's physics waits for time to pass";
	EXPECT_EQ(entert, w.p->varekentert);
	for (f32 v : {w.p->varek2.unk1c.x, w.p->varek2.unk1c.y, w.p->varek2.unk1c.z}) {
		EXPECT_TRUE(isfinite(v)) << "the view is still made";
	}
	w.frame();
	EXPECT_GT(bp->pos.x, before.x) << "and moves when time passes";
}

TEST_F(Bbike, AHeadOnWallStopsTheBikeAndAGlancingOneSlidesIt)
{
	// The east wall at x 4000; the bike heading +x.
	placeBike(3800, 2000, FULLTURN / 4);
	w.place(3800, 0, 1900);
	ride();
	bike.speed[0] = 20;
	bike.speed[1] = 0;
	w.frames(30);
	EXPECT_LT(bp->pos.x, 4000 - qvtest::BBIKE_RADIUS + 1);
	EXPECT_GT(bp->pos.x, 4000 - qvtest::BBIKE_RADIUS - 20);
	EXPECT_NEAR(0, bike.speed[0], 1e-3f) << "its velocity is what it moved";
	EXPECT_NEAR(2000, bp->pos.z, 1e-3f);
	EXPECT_NEAR(seat().x, w.pos().x, 1e-3f) << "the rider stays on the seat";
	EXPECT_NEAR(seat().z, w.pos().z, 1e-3f);

	// Into the same wall at an angle it slides along it, the speed into the wall lost.
	bike.speed[0] = 20;
	bike.speed[1] = 10;
	const f32 z0 = bp->pos.z;
	w.frames(10);
	EXPECT_GT(bp->pos.z, z0 + 50);
	EXPECT_LT(bp->pos.x, 4000 - qvtest::BBIKE_RADIUS + 1);
	EXPECT_NEAR(0, bike.speed[0], 0.5f);
	EXPECT_LE(bike.speed[1], 10 + 1e-3f) << "never faster than it was";
	EXPECT_GT(bike.speed[1], 5);
}

TEST_F(Bbike, TheEngineLevelNeedsAbout400StepsFor63Percent)
{
	ride();
	bmoveScript().canlookahead = 1;
	bmoveScript().analogwalk = 70;
	io().pitches.clear();
	io().volumes.clear();
	w.frame();
	ASSERT_EQ(1.0f, w.p->speedforwards);
	const f32 l1 = io().pitches.back();
	w.frames(100);
	const f32 l101 = io().pitches.back();
	// 400 240ths after the first frame's level: (1 - l) shrinks by 0.9975^400, about 0.37.
	EXPECT_NEAR(powf(0.9975f, 400), (1 - l101) / (1 - l1), 2e-3f);
	EXPECT_NEAR(0.3675f, powf(0.9975f, 400), 1e-3f);
	// The bike at 300 x level percent, the rider's pulse fading as the engine rises.
	const auto n = io().volumes.size();
	ASSERT_GE(n, 2u);
	EXPECT_EQ(bp, io().volumes[n - 2].first);
	EXPECT_EQ((s32)(300 * l101), io().volumes[n - 2].second);
	EXPECT_EQ(w.p->prop, io().volumes[n - 1].first);
	EXPECT_EQ((s32)(300 * fmaxf(0, 1 - 2 * l101)), io().volumes[n - 1].second);
	bmoveScript() = movedata{};
}

TEST_F(Bbike, RiderInputRampsStepsAndTheActionMap)
{
	ride();
	struct Row {
		const char *name;
		s32 mode;
		movedata in;
		f32 acc, brake, hand, left, right, lookx;
		s32 stepleft;
		f32 fwd, side;
	};
	movedata fwd{};
	fwd.digitalstepforward = 1;
	movedata back{};
	back.digitalstepback = 1;
	movedata analog{};
	analog.canlookahead = 1;
	analog.analogwalk = -35;
	analog.unk14 = 1;
	analog.analogstrafe = 140;
	const Row rows[] = {
		{"digital forward ramps by 0.1 t", 4, fwd, 0, 0, 0, 0, 0, 0, 0, 0.1f, 0},
		{"digital back ramps down", 4, back, 0, 0, 0, 0, 0, 0, 0, -0.1f, 0},
		{"analog clamped", 4, analog, 0, 0, 0, 0, 0, 0, 0, -0.5f, 1},
		{"console step samples", 0, movedata{}, 0, 0, 0, 0, 0, 0, 3, 0, -0.3f},
		{"ext: accelerate less brake and handbrake", 8, movedata{}, 1, 0.7f, 0.5f, 0, 0, 0, 0, 0, 0},
		{"ext: accelerate and steer", 8, movedata{}, 1, 0, 0, 0.5f, 1, 0.5f, 0, 1, 0.5f},
	};
	for (const Row &r : rows) {
		w.p->speedforwards = 0;
		w.p->speedsideways = 0;
		io().controlmode = r.mode;
		std::fill(std::begin(io().actions), std::end(io().actions), 0.0f);
		io().actions[ACTION_VEHICLE_ACCELERATE] = r.acc;
		io().actions[ACTION_VEHICLE_BRAKE] = r.brake;
		io().actions[ACTION_VEHICLE_HANDBRAKE] = r.hand;
		io().actions[ACTION_VEHICLE_STEER_LEFT] = r.left;
		io().actions[ACTION_VEHICLE_STEER_RIGHT] = r.right;
		io().actions[ACTION_VEHICLE_LOOK_X] = r.lookx;
		io().stepleft = r.stepleft;
		io().joymasks.clear();
		movedata d = r.in;
		bbikeApplyMoveData(&d);
		EXPECT_NEAR(r.fwd, w.p->speedforwards, 1e-5f) << r.name;
		EXPECT_NEAR(r.side, w.p->speedsideways, 1e-5f) << r.name;
		if (r.mode == 8) {
			EXPECT_EQ((std::vector<u32>{2, 1}), io().joymasks) << r.name;
			EXPECT_EQ(r.lookx > 0.05f ? r.lookx : 0, d.aimturnrightspeed) << r.name;
		} else if (r.mode == 0) {
			EXPECT_EQ((std::vector<u32>{0x202, 0x101}), io().joymasks) << r.name;
		} else {
			EXPECT_TRUE(io().joymasks.empty()) << r.name << ": modes 4 to 7 keep their steps";
		}
	}
	io().controlmode = 0;
	io().stepleft = 0;
}

TEST_F(Bbike, TheGunAimsAlongTheBikesNose)
{
	ride();
	struct Row {
		f32 bobpitch, exreal, aimy;
	} rows[] = {
		{0, 0, 0},
		// a = 0.1: the nose 0.1 up, the screen row 100 tan(0.1) above the middle.
		{0, -0.1f, -((110 - 100 * tanf(0.1f)) * 2 / 220 - 1) * 0.75f},
		// A pitch past the half turn counts from the full turn: 6.182185 is 0.1 below, times 0.8.
		{FULLTURN - 0.1f, 0, -((110 - 100 * tanf(0.08f)) * 2 / 220 - 1) * 0.75f},
	};
	for (const Row &r : rows) {
		bike.hov.bobpitchcur = r.bobpitch;
		bike.exreal = r.exreal;
		movedata d{};
		bbikeApplyMoveData(&d);
		EXPECT_NEAR(r.aimy, w.p->gunextraaimy, 1e-4f) << r.bobpitch << " " << r.exreal;
	}
}

TEST_F(Bbike, SteeringRightWhileExitingTriesTheLeftSpotsFirst)
{
	io().controlmode = 8;
	struct Row {
		f32 left, right;
		f32 angle;
	} rows[] = {{0, 1, 4.711639f}, {0, 0.25f, 1.5705463f}, {0.5f, 0.8f, 4.711639f}, {0, 0, 1.5705463f}};
	for (const Row &r : rows) {
		placeBike(2000, 2000, 0);
		w.place(1900, 0, 2000);
		ride();
		io().actions[ACTION_VEHICLE_STEER_LEFT] = r.left;
		io().actions[ACTION_VEHICLE_STEER_RIGHT] = r.right;
		io().exitpressed = true;
		w.frame();
		io().exitpressed = false;
		EXPECT_EQ(MOVEMODE_WALK, (s32)w.p->varekmovemode) << r.right;
		// 10 + the player's 30 + the bike's half width of 30 from the bike's centre.
		EXPECT_NEAR(2000 + sinf(r.angle) * 70, w.p->walkinitpos.x, 1e-2f) << r.right;
		EXPECT_NEAR(2000 + cosf(r.angle) * 70, w.p->walkinitpos.z, 1e-2f) << r.right;
		EXPECT_NEAR(2000 + sinf(r.angle) * 70, w.pos().x, 1) << "walked off to the spot";
	}
	io().actions[ACTION_VEHICLE_STEER_LEFT] = io().actions[ACTION_VEHICLE_STEER_RIGHT] = 0;
	io().controlmode = 0;
}

TEST_F(Bbike, BlockedSpotsAreSkippedInOrder)
{
	// Beside the west wall (x 0): the left side and both left diagonals are in the wall.
	placeBike(60, 2000, 0);
	w.place(150, 0, 2000);
	io().controlmode = 8;
	ride();
	io().actions[ACTION_VEHICLE_STEER_RIGHT] = 1;
	io().exitpressed = true;
	w.frame();
	io().exitpressed = false;
	io().actions[ACTION_VEHICLE_STEER_RIGHT] = 0;
	EXPECT_EQ(MOVEMODE_WALK, (s32)w.p->varekmovemode);
	EXPECT_NEAR(60 + sinf(1.5705463f) * 70, w.p->walkinitpos.x, 1e-2f) << "the right side, tried last of the four";
	EXPECT_NEAR(2000 + cosf(1.5705463f) * 70, w.p->walkinitpos.z, 1e-2f);
	io().controlmode = 0;
}

TEST_F(Bbike, WithoutABoxNoSpotIsTriedAndTheRiderStaysOn)
{
	for (s32 mode : {8, 0}) {
		io().controlmode = mode;
		placeBike(2000, 2000, 0);
		ride();
		io().hasbbox = false;
		if (mode == 8) {
			io().exitpressed = true;
			w.frame();
			io().exitpressed = false;
		} else {
			w.p->activatetimelast = g_Vars.lvframe60;
			bbikeHandleActivate();
		}
		EXPECT_EQ(MOVEMODE_BIKE, (s32)w.p->varekmovemode) << mode;
		EXPECT_EQ(0, w.p->walkinitmove) << mode;
		io().hasbbox = true;
		bmoveSetMode(MOVEMODE_WALK);
	}
	io().controlmode = 0;
}

TEST_F(Bbike, AnActivatePressOlderThan24FramesIsIgnoredOnTheConsoleStyles)
{
	struct Row {
		s32 mode;
		s32 age;
		s32 vehiclemode;
		bool off;
	} rows[] = {{0, 24, 2, true}, {0, 25, 2, false}, {3, 100, 2, false}, {8, 100, 2, true}, {0, 0, 0, false}};
	for (const Row &r : rows) {
		io().controlmode = r.mode;
		placeBike(2000, 2000, 0);
		w.place(1900, 0, 2000);
		ride();
		w.p->varekvehiclemode = r.vehiclemode;
		w.p->activatetimelast = g_Vars.lvframe60 - r.age;
		w.p->varekactivateorreload = 1;
		bbikeHandleActivate();
		EXPECT_EQ(r.off, w.p->varekmovemode == MOVEMODE_WALK) << r.mode << " " << r.age;
		if (r.off) {
			EXPECT_NEAR(2000 + 70, w.p->walkinitpos.x, 1e-2f) << "the right side first";
			EXPECT_EQ(0, w.p->varekactivateorreload);
		}
		if (w.p->varekmovemode == MOVEMODE_BIKE) {
			bmoveSetMode(MOVEMODE_WALK);
		}
	}
	io().controlmode = 0;
}

TEST_F(Bbike, AnObjectInTheWayIsPushedAlongTheMoveAndSpunByATurn)
{
	// A crate, a box of 40 ahead of the bike (+z), registered with its shape where the collision finds it.
	prop *cp = &g_Vars.props[3];
	defaultobj box{};
	qvtest::OwnedBytes shape;
	qvtest::placePushableBox(cp, &box, 2000, 2150, &shape);

	ride();
	qvtest::bmoveCalls().clear();
	io().momentum.clear();
	bike.speed[0] = 0;
	bike.speed[1] = 10;
	bike.w = 0;
	w.frames(20);
	ASSERT_FALSE(qvtest::bmoveCalls().pushdirs.empty()) << "the crate was in the way";
	const coord d = qvtest::bmoveCalls().pushdirs.back();
	EXPECT_NEAR(0, d.x, 1e-3f);
	EXPECT_NEAR(1, d.z, 1e-3f) << "along the move";
	const coord v = qvtest::bmoveCalls().pushvels.front();
	EXPECT_NEAR(10, v.z, 1e-3f) << "the blocked move per 60th";
	EXPECT_LT(bp->pos.z, 2130 - qvtest::BBIKE_RADIUS + 0.5f) << "never inside the crate";
	EXPECT_TRUE(io().momentum.empty()) << "no spin without a turn";

	// A turning push also spins it: momentum at right angles to the contact, rotation a tenth of the turn.
	coord vel = {{{0, 0, 10}}};
	bbike0f0d2b40(&bike.base, &vel, 0.02f, &box);
	propDeregisterRooms(cp);
	ASSERT_EQ(1u, io().momentum.size());
	const qvtest::BikeMomentum &m = io().momentum[0];
	EXPECT_EQ(&box, m.obj);
	EXPECT_NEAR(0.1f * 0.02f, m.rotation, 1e-6f);
	EXPECT_EQ(1, m.addspeed);
	EXPECT_EQ(1, m.addrotation);
	// The contact lies straight ahead (+z), so the swing is along -x at 40 q.
	EXPECT_NEAR(-0.02f * 40, m.speed.x, 1e-3f);
	EXPECT_NEAR(0, m.speed.z, 1e-3f);
}

TEST_F(Bbike, TheRiderLeansByTheBikesTurnRate)
{
	EXPECT_EQ(0, bmoveGetHoverbikeLean(w.p));
	ride();
	bike.w = 0.03f;
	EXPECT_EQ(0.03f, bmoveGetHoverbikeLean(w.p));
	bmoveSetMode(MOVEMODE_WALK);
	EXPECT_EQ(0, bmoveGetHoverbikeLean(w.p));
}


/* The view a frame leaves, worked out afresh from the player and the bike as they stand after it. */
void s_freshView(const player *p, defaultobj *obj, coord *look, coord *up)
{
	Mtxf m, tmp;
	mtx4LoadXRotation((360 - p->vv_verta360) * 0.017450513f, &m);
	mtx00016d58(&tmp, 0, 0, 0, -p->headlook.x, -p->headlook.y, -p->headlook.z, p->headup.x, p->headup.y, p->headup.z);
	mtx4MultMtx4InPlace(&tmp, &m);
	Mtxf full;
	mtx4LoadIdentity(&full);
	for (s32 r = 0; r < 3; r++) {
		for (s32 c = 0; c < 3; c++) {
			full.m[r][c] = obj->realrot[r][c] / 1.0f;
		}
	}
	Mtxf turn;
	mtx4LoadYRotation(hoverpropGetTurnAngle(obj), &turn);
	f32 q1[4], q2[4], q[4];
	quaternion0f097044(&turn, q1);
	quaternion0f097044(&full, q2);
	quaternion0f0976c0(q1, q2);
	quaternionSlerp(q1, q2, 0.8f, q);
	Mtxf orient;
	quaternionToMtx(q, &orient);
	mtx4MultMtx4InPlace(&orient, &m);
	*look = {{{m.m[2][0], m.m[2][1], m.m[2][2]}}};
	*up = {{{m.m[1][0], m.m[1][1], m.m[1][2]}}};
}

TEST_F(Bbike, AStraightRideReusesTheBikesPartOfTheViewWithTheSameView)
{
	ride();
	for (s32 i = 0; i < 90; i++) {
		bike.speed[0] = 0;
		bike.speed[1] = 8;
		bike.w = i >= 30 && i < 40 ? 0.02f : 0;
		w.frame();
		coord look, up;
		s_freshView(w.p, &bike.base, &look, &up);
		ASSERT_EQ(0, memcmp(&look, &w.p->varek2.unk1c, sizeof(look))) << "frame " << i;
		ASSERT_EQ(0, memcmp(&up, &w.p->varek2.unk28, sizeof(up))) << "frame " << i;
	}
}

/* What a frame leaves of the head and the view, byte for byte. */
struct HeadFrame {
	Mtxf matrices[4];
	coord headpos, headlook, headup, look, up, pos, bikepos;
	f32 animframe, animfrac, animspeed, playspeed, fracmerge;
	s32 flip;
	u32 rw[30];
};

void s_noJointHook(s32 mtxindex, Mtxf *mtx)
{
	(void)mtxindex, (void)mtx;
}

/*
 * A ride on the bench's bike (straight ahead, then turning), with the head's root moved from outside, frames of
 * 2, 6 and 0 240ths, then walking off and standing. With fullsteps the head takes its whole model step every
 * frame (a joint hook turns the held-pose skip off); the frames must not differ.
 */
std::vector<u8> s_rideFrames(bool fullsteps)
{
	BmoveWorld w;
	io() = BikeIo();
	rngSetSeed(141);
	hoverbikeobj bike{};
	prop *bp = &g_Vars.props[2];
	memset(bp, 0, sizeof(*bp));
	bp->type = PROPTYPE_OBJ;
	bp->obj = &bike.base;
	bike.base.prop = bp;
	bike.base.type = OBJTYPE_HOVERBIKE;
	const f32 rot[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
	memcpy(bike.base.realrot, rot, sizeof(rot));
	bp->pos = {{{2000, 50, 400}}};
	bp->rooms[0] = 1;
	bp->rooms[1] = -1;
	w.place(1900, 0, 400);
	w.p->hoverbike = bp;
	g_ModelJointPositionedFunc = fullsteps ? s_noJointHook : nullptr;
	bmoveSetMode(MOVEMODE_BIKE);

	std::vector<u8> frames;
	for (s32 i = 0; i < 320; i++) {
		bike.speed[0] = 0;
		bike.speed[1] = 8;
		bike.w = i >= 150 && i < 170 ? 0.02f : 0;
		if (i == 180) {
			coord root = {{{5, 160, 3}}};
			modelSetRootPosition(&w.p->model, &root);
		}
		if (i == 240) {
			bmoveSetMode(MOVEMODE_WALK);
		}
		bmoveScript() = movedata{};
		bmoveScript().digitalstepforward = i >= 245 && i < 280;
		w.frame(i == 200 ? 2 : i == 201 ? 6 : i == 202 ? 0 : 4);

		HeadFrame f;
		memset(&f, 0, sizeof(f));
		memcpy(f.matrices, w.p->varekheadmatrices, sizeof(f.matrices));
		f.headpos = w.p->headpos;
		f.headlook = w.p->headlook;
		f.headup = w.p->headup;
		f.look = w.p->varek2.unk1c;
		f.up = w.p->varek2.unk28;
		f.pos = w.pos();
		f.bikepos = bp->pos;
		const anim &a = *w.p->model.anim;
		f.animframe = a.frame;
		f.animfrac = a.frac;
		f.animspeed = a.speed;
		f.playspeed = a.playspeed;
		f.fracmerge = a.fracmerge;
		f.flip = a.flip;
		memcpy(f.rw, w.p->varekheadsave, sizeof(f.rw));
		const u8 *bytes = (const u8 *)&f;
		frames.insert(frames.end(), bytes, bytes + sizeof(f));
	}
	g_ModelJointPositionedFunc = nullptr;
	if (w.p->varekmovemode == MOVEMODE_BIKE) {
		w.p->varekmovemode = MOVEMODE_WALK;
	}
	w.p->hoverbike = nullptr;
	return frames;
}

TEST(BbikeHead, SkippingTheHeldPoseGivesTheSameFramesAsTheWholeStep)
{
	const std::vector<u8> skipped = s_rideFrames(false);
	const std::vector<u8> full = s_rideFrames(true);
	ASSERT_EQ(full.size(), skipped.size());
	const size_t n = full.size() / sizeof(HeadFrame);
	auto at = [](const std::vector<u8> &v, size_t i) {
		HeadFrame f;
		memcpy(&f, v.data() + i * sizeof(HeadFrame), sizeof(f));
		return f;
	};
	for (size_t i = 0; i < n; i++) {
		ASSERT_EQ(0, memcmp(full.data() + i * sizeof(HeadFrame), skipped.data() + i * sizeof(HeadFrame),
							 sizeof(HeadFrame)))
				<< "frame " << i;
	}
	// The root moved from outside is followed (and put back under the head), and the walk moves the head.
	EXPECT_NE(0, memcmp(at(full, 179).matrices, at(full, 180).matrices, sizeof(Mtxf) * 4));
	EXPECT_NE(0, memcmp(at(full, 244).matrices, at(full, 270).matrices, sizeof(Mtxf) * 4));
}

TEST(BbikeHead, AHeldPoseDoesNotReadTheAnimationAgain)
{
	BmoveWorld w;
	s32 lvupdate = 4;
	w.frames(20, lvupdate);
	anim *a = w.p->model.anim;
	ASSERT_TRUE(a && a->animnum != 0);
	u32 len = 0;
	u8 *data = animGetCachedFrame(a->animnum, a->frameslot1, &len);
	ASSERT_TRUE(data && len > 0);
	Mtxf before[4];
	memcpy(before, w.p->varekheadmatrices, sizeof(before));
	const std::vector<u8> saved(data, data + len);

	// Standing still the pose holds: with the cached frame spoiled the matrices stay as they were.
	memset(data, 0x5a, len);
	w.frame(lvupdate);
	EXPECT_EQ(0, memcmp(before, w.p->varekheadmatrices, sizeof(before)));

	// A changed input walks again, and reads the spoiled frame.
	coord root = {{{1, 160, 1}}};
	modelSetRootPosition(&w.p->model, &root);
	w.frame(lvupdate);
	EXPECT_NE(0, memcmp(before, w.p->varekheadmatrices, sizeof(before)));
	memcpy(data, saved.data(), len);
}

} // namespace
