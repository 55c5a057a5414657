// Grab mode on the movement fixture's arena: taking hold (the offset, the push-off of an overlapped object, an
// object already held refused), walking and turning with the object kept at its offset, a zero-time frame, the
// release checks, the release with the last frame's motion, activation, the input ramps and turn smoothing, and
// a turn blocked by a wall. The held object's own move is the test's: a cylinder of radius 30 tested against the
// arena's real walls, moved when free.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "bgrab_wraps.h"
#include "bmove_fixture.h"
#include "pushbox_fixture.h"
#include "game/bmove.h"
#include "game/player.h"
#include "lib/collision.h"
#include "lib/vars.h"
#include "log_fixture.h"

extern "C" {
s32 bgrabCalculateNewPosition(coord *delta, f32 angle, s32 apply);
void bgrabApplyMoveData(movedata *data);
void bgrabUpdateSpeedTheta(void);
s32 bgrab0f0cdb68(f32 angle);
s32 bgrab0f0cdb04(f32 angle, s32 apply);
}

namespace {

constexpr f32 FULLTURN = 6.282185f;
constexpr f32 OBJ_RADIUS = qvtest::BGRAB_OBJ_RADIUS;
using qvtest::GrabIo;
using qvtest::Momentum;
GrabIo &io() { return qvtest::grabIo(); }

} // namespace

namespace {

s32 g_SmokeRuns;

} // namespace

extern "C" s32 __wrap_smokeHarnessIsActive(void) { return g_SmokeRuns; }

namespace {

using qvtest::BmoveWorld;
using qvtest::bmoveScript;

/* The fixture's player at (500, 0, 500) facing +z and a crate (a cylinder object) in front of him. */
class Bgrab : public ::testing::Test {
protected:
	BmoveWorld w;
	defaultobj obj{};
	geocyl cyl{};
	prop *cp = nullptr;

	void SetUp() override
	{
		io() = GrabIo();
		cp = &g_Vars.props[2];
		memset(cp, 0, sizeof(*cp));
		cp->type = PROPTYPE_OBJ;
		cp->obj = &obj;
		cp->rooms[0] = 1;
		cp->rooms[1] = -1;
		obj.prop = cp;
		obj.type = 1;
		obj.flags3 = 0x02000000 | 0x2 | 0x1;
		obj.geocyl = &cyl;
		cyl.radius = OBJ_RADIUS;
		place(500, 620);
	}

	void TearDown() override
	{
		if (w.p->varekmovemode == MOVEMODE_GRAB) {
			w.p->grabbedprop = nullptr;
			w.p->varekmovemode = MOVEMODE_WALK;
		}
	}

	void place(f32 x, f32 z)
	{
		cp->pos = {{{x, 50, z}}};
		cyl.x = x;
		cyl.z = z;
	}

	void grab()
	{
		bmoveGrabProp(cp);
		ASSERT_EQ(MOVEMODE_GRAB, (s32)w.p->varekmovemode);
	}

	f32 dist() const
	{
		const f32 dx = cp->pos.x - w.pos().x, dz = cp->pos.z - w.pos().z;
		return sqrtf(dx * dx + dz * dz);
	}
};

TEST_F(Bgrab, TakingHoldMarksTheObjectAndAnObjectAlreadyHeldIsRefused)
{
	grab();
	EXPECT_EQ(0x8000000u, obj.hidden & 0x8000000);
	EXPECT_EQ(cp, w.p->grabbedprop);
	EXPECT_EQ(0, w.p->grabbedforcez) << "120 away: no overlap";
	EXPECT_NEAR(120, sqrtf(w.p->grabbedposoffset.x * w.p->grabbedposoffset.x
		+ w.p->grabbedposoffset.z * w.p->grabbedposoffset.z), 1e-3f);

	bmoveSetMode(MOVEMODE_WALK);
	EXPECT_EQ(0u, obj.hidden & 0x8000000) << "released";
	EXPECT_EQ(nullptr, w.p->grabbedprop);

	struct Row {
		u32 hidden;
		bool taken;
	} rows[] = {{0x8000000, false}, {0x4000000, false}, {0, true}};
	for (const Row &r : rows) {
		obj.hidden = r.hidden;
		bmoveGrabProp(cp);
		EXPECT_EQ(r.taken, w.p->varekmovemode == MOVEMODE_GRAB) << r.hidden;
		bmoveSetMode(MOVEMODE_WALK);
	}
}

TEST_F(Bgrab, AnOverlappedObjectIsPushedOff15)
{
	place(500, 560); // the player's position lies within 45 of the cylinder of 30
	grab();
	EXPECT_EQ(15, w.p->grabbedforcez);
	const f32 before = dist();
	w.frames(60);
	EXPECT_EQ(MOVEMODE_GRAB, (s32)w.p->varekmovemode);
	EXPECT_GT(dist(), before + 5) << "the lag carries it away";
	EXPECT_LT(dist(), before + 15 * 1.01f + 0.5f);
}

TEST_F(Bgrab, WalkingAndTurningKeepTheObjectAtItsOffset)
{
	grab();
	bmoveScript().digitalstepforward = 1;
	w.frames(40);
	EXPECT_GT(w.pos().z, 520) << "walked";
	EXPECT_NEAR(500, cp->pos.x, 0.5f);
	EXPECT_NEAR(120, dist(), 20) << "within the lag of its offset";

	// Turning swings it round the player.
	bmoveScript() = movedata{};
	w.frames(60);
	const f32 rest = dist();
	EXPECT_NEAR(120, rest, 1) << "the lag settles";
	// The input stage is the test's: the turn speed is set each frame.
	for (s32 i = 0; i < 30; i++) {
		w.p->speedtheta = 1;
		w.frame();
	}
	w.p->speedtheta = 0;
	w.frames(120);
	ASSERT_NE(0, w.p->vv_theta) << "turned";
	EXPECT_NEAR(rest, dist(), 1);
	// The offset taken facing +z, turned with the player: x = sin(-turn) r, z = cos(-turn) r.
	const f32 turn = w.p->vv_theta * FULLTURN / 360;
	EXPECT_NEAR(sinf(-turn) * rest, cp->pos.x - w.pos().x, 1.5f);
	EXPECT_NEAR(cosf(-turn) * rest, cp->pos.z - w.pos().z, 1.5f);
}

TEST_F(Bgrab, AZeroTimeFrameMovesNothing)
{
	grab();
	w.p->speedtheta = 1;
	w.p->speedgo = w.p->speedforwards = 1;
	const coord before = w.pos();
	const coord obefore = cp->pos;
	const f32 theta = w.p->vv_theta;
	w.frame(0);
	EXPECT_EQ(before.x, w.pos().x);
	EXPECT_EQ(before.z, w.pos().z);
	EXPECT_EQ(obefore.x, cp->pos.x);
	EXPECT_EQ(obefore.z, cp->pos.z);
	EXPECT_EQ(theta, w.p->vv_theta);
}

TEST_F(Bgrab, TheGrabEndsOnAHeightGapOver100)
{
	struct Row {
		f32 bob;
		bool held;
	} rows[] = {{0, true}, {-60, false}, {151, false}, {-40, true}};
	for (const Row &r : rows) {
		place(500, 620);
		obj.hidden = 0;
		grab();
		io().bob = r.bob; // the object's y 50 less its resting offset, against the feet at 0
		w.frame();
		EXPECT_EQ(r.held, w.p->varekmovemode == MOVEMODE_GRAB) << r.bob;
		bmoveSetMode(MOVEMODE_WALK);
	}
}

TEST_F(Bgrab, ReleaseGivesTheLastFramesSpeedAndSpin)
{
	grab();
	w.frame();
	g_Vars.lvupdate240 = 8;
	g_Vars.lvupdate60freal = 2;
	w.p->grabbedprevpos = {{{cp->pos.x - 6, cp->pos.y, cp->pos.z + 4}}};
	w.p->varekprevtheta = w.p->vv_theta - 10;
	io().momentum.clear();
	bmoveSetMode(MOVEMODE_WALK);
	ASSERT_EQ(1u, io().momentum.size());
	const Momentum &m = io().momentum[0];
	EXPECT_NEAR(3, m.speed.x, 1e-4f);
	EXPECT_NEAR(-2, m.speed.z, 1e-4f);
	EXPECT_NEAR(-10 * FULLTURN / 360 / 2, m.rotation, 1e-4f);
	EXPECT_EQ(0, m.addspeed) << "replacing both";
	EXPECT_EQ(0, m.addrotation);

	// A zero-time release keeps the object's motion.
	grab();
	g_Vars.lvupdate240 = 0;
	io().momentum.clear();
	bmoveSetMode(MOVEMODE_WALK);
	EXPECT_TRUE(io().momentum.empty());
}

TEST_F(Bgrab, ActivationMountsAHoverbikeElseLetsGo)
{
	struct Row {
		u8 type;
		s32 mountresult;
		s32 mode;
	} rows[] = {{1, 1, MOVEMODE_WALK}, {OBJTYPE_HOVERBIKE, 1, MOVEMODE_GRAB}, {OBJTYPE_HOVERBIKE, 0, MOVEMODE_WALK}};
	for (const Row &r : rows) {
		obj.type = r.type;
		obj.hidden = 0;
		io().mountresult = r.mountresult;
		io().mounts = 0;
		grab();
		bmoveHandleActivate();
		EXPECT_EQ(r.mode, (s32)w.p->varekmovemode) << (int)r.type;
		EXPECT_EQ(r.type == OBJTYPE_HOVERBIKE ? 1 : 0, io().mounts);
		bmoveSetMode(MOVEMODE_WALK);
	}
	obj.type = 1;
}

TEST_F(Bgrab, InputRampsByAFifteenthAndTurnsAreSmoothed)
{
	grab();
	g_Vars.lvupdate60 = 1;
	g_Vars.lvupdate60freal = 1;
	g_Vars.lvupdate240 = 4;
	movedata d{};
	d.digitalstepforward = 1;
	d.digitalstepright = 2;
	w.p->speedboost = 1;
	bgrabApplyMoveData(&d);
	EXPECT_NEAR(0.06666667f * 1.08f, w.p->speedforwards, 1e-6f);
	EXPECT_NEAR(0.13333334f, w.p->speedsideways, 1e-6f);
	EXPECT_EQ(1, w.p->speedmaxtime60);

	// The turn sum: 0.9847 sum + 0.75 speed once per 240th, then speed = 0.0153 sum.
	w.p->varekgrabthetaspeedsum = 0;
	w.p->speedtheta = 1;
	bgrabUpdateSpeedTheta();
	f32 sum = 0;
	for (int i = 0; i < 4; i++) {
		sum = 0.9847f * sum + 0.75f;
	}
	EXPECT_NEAR(0.015299976f * sum, w.p->speedtheta, 1e-6f);
}

TEST_F(Bgrab, ATurnBlockedByAWallPushesThePairOutByAtMost400SinA)
{
	// Near the west wall (x 0) with the crate ahead (+z): the turn swings it toward -x, into the wall.
	w.place(70, 0, 2000);
	place(70, 2120);
	grab();
	const f32 angle = 0.6f;
	const coord before = w.pos();
	coord none = {};
	ASSERT_NE(1, bgrabCalculateNewPosition(&none, angle, 0)) << "the turn is blocked";
	EXPECT_EQ(1, bgrab0f0cdb68(angle)) << "turned after stepping out";
	EXPECT_NEAR(angle * 360 / FULLTURN, w.p->vv_theta, 1e-3f);
	const f32 moved = sqrtf((w.pos().x - before.x) * (w.pos().x - before.x)
		+ (w.pos().z - before.z) * (w.pos().z - before.z));
	EXPECT_GT(w.pos().x, before.x) << "out, away from the wall";
	EXPECT_LE(moved, 400 * fabsf(sinf(angle)) * 1.01f + 1e-3f);
	EXPECT_GT(cp->pos.x, OBJ_RADIUS - 0.5f) << "the crate never inside the wall";
	// Out by the crate's depth behind the wall (its radius less its planned x), a hundredth more.
	EXPECT_NEAR((OBJ_RADIUS - (70 - 120 * sinf(angle))) * 1.01f, moved, 0.5f);
}

TEST_F(Bgrab, APushableObjectInThePlayersWayIsPushedAlongTheEdgeNormal)
{
	// A second crate, a box of 40 beside the player (+x), registered with its shape where the collision finds it.
	prop *bp = &g_Vars.props[3];
	defaultobj box{};
	qvtest::OwnedBytes shape;
	qvtest::placePushableBox(bp, &box, 580, 500, &shape);

	grab();
	// Strafing toward the box, on whichever side of the fixture's facing it lies.
	const coord F = w.p->varek2.unk00;
	bmoveScript() = movedata{};
	if (-F.z > 0) {
		bmoveScript().digitalstepright = 1;
	} else {
		bmoveScript().digitalstepleft = 1;
	}
	qvtest::bmoveCalls().clear();
	w.frames(60);
	bmoveScript() = movedata{};
	propDeregisterRooms(bp);
	ASSERT_FALSE(qvtest::bmoveCalls().pushdirs.empty()) << "the box was in the way";
	const coord n = qvtest::bmoveCalls().pushdirs.back();
	EXPECT_NEAR(1, fabsf(n.x), 1e-3f) << "along the face's normal";
	EXPECT_NEAR(0, n.z, 1e-3f);
	EXPECT_LT(w.pos().x, 560 - 29) << "the player never inside the box";
	EXPECT_EQ(0, w.p->speedmaxtime60);
}

} // namespace

namespace {

TEST_F(Bgrab, ASmokeRunLogsTheHeldObjectOnceASecond)
{
	grab();
	g_SmokeRuns = 1;
	g_Vars.lvframe60 = 1;
	LogMark mark;
	w.frames(150);
	g_SmokeRuns = 0;
	const std::vector<std::string> lines = mark.matching("BMOVE: smoke ");
	ASSERT_EQ(2u, lines.size()) << "at 60 and 120 sixtieths";
	char expect[160];
	snprintf(expect, sizeof(expect), "BMOVE: smoke mode=4 grabbed=(%.1f,%.1f,%.1f) bike=(0.0,0.0,0.0)", cp->pos.x,
		cp->pos.y, cp->pos.z);
	EXPECT_NE(std::string::npos, lines[1].find(expect)) << lines[1];
	EXPECT_NE(std::string::npos, lines[1].find("drone=(0.0,0.0,0.0) active=0")) << lines[1];

	LogMark quiet;
	w.frames(70);
	EXPECT_EQ(0u, quiet.count("BMOVE: smoke ")) << "only while a script runs";
}

} // namespace
