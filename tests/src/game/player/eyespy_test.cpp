// The remote camera drone on the movement fixture's arena: launch and its refusal, the speed caps and damping,
// pitch limits and levelling, the height band, ground following, bump sounds, buttons after the start-up wait,
// and the pickup. Input, sounds, messages and pickups are recorded by the wrappers below; collision, rooms and
// the drone's character are the real ones.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "actionmap.h"
#include "bmove_fixture.h"
#include "game/body.h"
#include "game/chr.h"
#include "game/eyespy.h"
#include "game/player_tick.h"
#include "game/setup.h"
#include "game/stagetable.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "prop_fixture.h"

extern "C" {
extern f32 g_EyespyMinHeight;
extern f32 g_EyespyMaxHeight;
extern u8 g_EyespyHit;
extern u8 g_EyespyPrevHit;
extern u8 g_EyespyPickup;
s32 eyespyIsDeployed(struct eyespy *eyespy);
s32 eyespyIsActive(struct eyespy *eyespy);
f32 eyespyGetHeight(struct eyespy *eyespy);
}

namespace {

struct DroneIo {
	std::set<s32> held;
	std::map<s32, f32> values;
	f32 mx = 0, my = 0;
	s32 mode = 0;
	std::vector<s32> started;   /* sndStart */
	std::vector<s32> hitsounds; /* snd00010718 */
	std::vector<s32> volumes;   /* psSetVolume */
	s32 stops = 0;              /* psStopSound */
	std::vector<std::string> msgs;
	std::string text = "Launch blocked: ";
	std::string name = "Camera drone";
	bool hasdrone = true;
	std::vector<s32> pickupsounds, pickupmsgs;
	std::vector<coord> proxies;
};

DroneIo &io()
{
	static DroneIo d;
	return d;
}

} // namespace

extern "C" {

s32 __wrap_actionHeld(s32 player, s32 action) { return player == 0 && io().held.count(action) ? 1 : 0; }

f32 __wrap_actionValue(s32 player, s32 action)
{
	auto it = io().values.find(action);
	return player == 0 && it != io().values.end() ? it->second : 0;
}

void __wrap_inputMouseGetScaledDelta(f32 *dx, f32 *dy)
{
	*dx = io().mx;
	*dy = io().my;
}

s32 __wrap_optionsGetControlMode(s32 slot)
{
	(void)slot;
	return io().mode;
}

s32 __wrap_optionsGetForwardPitch(s32 slot)
{
	(void)slot;
	return 0;
}

struct sndstate *__wrap_sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch,
	s32 fxbus, s32 fxmix)
{
	(void)arg0, (void)handle, (void)vol, (void)pan, (void)pitch, (void)fxbus, (void)fxmix;
	io().started.push_back((u16)sound);
	return nullptr;
}

struct sndstate *__wrap_snd00010718(struct sndstate **handle, s32 flags, s32 volume, s32 pan, s32 soundnum,
	f32 pitch, s32 fxbus, s32 fxmixarg, s32 forcefxmix)
{
	(void)handle;
	EXPECT_EQ(0, flags);
	EXPECT_EQ(16000, volume);
	EXPECT_EQ(64, pan);
	EXPECT_EQ(1.0f, pitch);
	EXPECT_EQ(1, fxbus);
	EXPECT_EQ(-1, fxmixarg);
	EXPECT_EQ(1, forcefxmix);
	io().hitsounds.push_back(soundnum);
	return nullptr;
}

void __wrap_psSetVolume(struct prop *prop, s32 percentage)
{
	(void)prop;
	io().volumes.push_back(percentage);
}

void __wrap_psStopSound(struct prop *prop, s32 type, u16 flags)
{
	(void)prop, (void)type, (void)flags;
	io().stops++;
}

void __wrap_hudmsgCreate(const char *text, s32 type)
{
	EXPECT_EQ(0, type);
	io().msgs.push_back(text);
}

char *__wrap_langGet(s32 textid)
{
	EXPECT_EQ(22746, textid);
	return io().text.data();
}

char *__wrap_bgunGetName(s32 weaponnum)
{
	EXPECT_EQ(38, weaponnum);
	return io().name.data();
}

s32 __wrap_invHasSingleWeaponIncAllGuns(s32 weaponnum) { return weaponnum == 38 && io().hasdrone ? 1 : 0; }

void __wrap_weaponPlayPickupSound(s32 weaponnum) { io().pickupsounds.push_back(weaponnum); }

void __wrap_currentPlayerQueuePickupWeaponHudmsg(u32 weaponnum, s32 dual)
{
	EXPECT_EQ(0, dual);
	io().pickupmsgs.push_back((s32)weaponnum);
}

void __wrap_coordTriggerProxies(coord *pos, s32 arg1)
{
	EXPECT_EQ(1, arg1);
	io().proxies.push_back(*pos);
}

} // extern "C"

namespace {

using qvtest::BmoveWorld;

constexpr s32 SFX_DETONATE = 32939;
constexpr s32 SFX_EYESPYHIT = 32908;
constexpr f32 EPS = 1e-3f;

/* The fixture's player at (500, 0, 500) facing +z, in control, with a drone in his inventory. */
class Eyespy : public ::testing::Test {
protected:
	BmoveWorld w;
	eyespy e{};
	prop *dp = nullptr;
	chrdata *chr = nullptr;

	std::vector<stagetableentry> stages = std::vector<stagetableentry>(20);

	void SetUp() override
	{
		io() = DroneIo();
		// A stage table with stage 0x1e at position 10 and 0x26 at 18.
		for (size_t i = 0; i < stages.size(); i++) {
			stages[i].id = (s16)(0x40 + i);
		}
		stages[0].id = 0x09;
		stages[10].id = 0x1e;
		stages[18].id = 0x26;
		g_Vars.stagenum = 0x09;
		g_Vars.currentplayerstats = nullptr;
		g_PlayersWithControl[0] = 1;
		g_EyespyHit = g_EyespyPrevHit = g_EyespyPickup = 0;
		// The fixture's player fills the first prop record in place: the array is adopted again so the free list
		// skips it and the drone gets a record of its own.
		qvtest::propFixtureAdopt(w.stage.props.data(), qvtest::ChrStage::NUM_PROPS, g_Vars.roomcount);
		pad pd = {};
		pd.pos = {{{500, 0, 500}}};
		pd.room = 1;
		dp = bodyAllocateEyespy(&pd, 1);
		ASSERT_NE(nullptr, dp);
		ASSERT_NE(w.p->prop, dp);
		g_Stages = stages.data();
		g_NumStages = (s32)stages.size();
		chr = dp->chr;
		chr->chrflags |= 0x410;
		e.prop = dp;
		e.held = 1;
		e.bobdir = 1;
		e.bobactive = 1;
		e.costheta = 1;
		e.cosverta = 1;
		w.p->eyespy = &e;
		w.p->vv_theta = 0;
	}

	void TearDown() override
	{
		w.p->eyespy = nullptr;
		g_Stages = nullptr;
		g_NumStages = 0;
	}

	/* Launched, with the start-up wait run out unless asked. */
	void launch(bool waited = true)
	{
		// Launched from the inventory, where the drone's character is hidden.
		e.held = 1;
		e.deployed = 0;
		chr->chrflags |= 0x410;
		ASSERT_EQ(1, eyespyTryLaunch());
		if (waited) {
			e.startuptimer60 = 50;
		}
	}

	void frame(s32 lvupdate240 = 4, s32 allowbuttons = 1)
	{
		qvtest::chrStageAdvanceClock(lvupdate240);
		eyespyProcessInput(allowbuttons);
	}

	/* The drone parked at (x, height above the floor at 0, z), still. */
	void park(f32 x, f32 height, f32 z)
	{
		launch();
		e.active = 0;
		e.height = height;
		chr->manground = chr->ground = 0;
		e.oldground = 0;
		dp->pos = {{{x, height, z}}};
		dp->rooms[0] = 1;
		dp->rooms[1] = -1;
	}

	f32 velf() const { return sqrtf(e.velf[0] * e.velf[0] + e.velf[1] * e.velf[1]); }
	f32 vels() const { return sqrtf(e.vels[0] * e.vels[0] + e.vels[1] * e.vels[1]); }
};

TEST_F(Eyespy, LaunchPutsTheDrone100AheadAtTheLowestHeightAndStartsItsSounds)
{
	w.p->vv_theta = 90;
	const coord P = w.pos();
	qvtest::bmoveCalls().clear();
	ASSERT_EQ(1, eyespyTryLaunch());
	EXPECT_EQ(270, e.theta);
	EXPECT_NEAR(P.x - 100, dp->pos.x, EPS);
	EXPECT_NEAR(P.z, dp->pos.z, EPS);
	EXPECT_EQ(80, e.height);
	EXPECT_EQ(80, dp->pos.y) << "the ground under the player plus the height";
	EXPECT_EQ(1, e.deployed);
	EXPECT_EQ(0, e.held);
	EXPECT_EQ(1, e.active);
	EXPECT_EQ(0, chr->chrflags & 0x410);
	EXPECT_EQ(10, chr->soundtimer);
	EXPECT_EQ(std::vector<s32>{SFX_DETONATE}, io().started);
	EXPECT_EQ(std::vector<s32>{445}, qvtest::bmoveCalls().sounds);
	EXPECT_NEAR(-1, e.look.x, EPS);
	EXPECT_EQ(1, eyespyIsDeployed(&e));
	EXPECT_EQ(1, eyespyIsActive(&e));
	EXPECT_EQ(&e, chrToEyespy(chr));
	EXPECT_EQ(80, eyespyGetHeight(&e));
	EXPECT_EQ(nullptr, chrToEyespy(w.p->prop->chr));
	EXPECT_TRUE(io().msgs.empty());
}

TEST_F(Eyespy, TheLowestHeightIs30OnTheStagesAtPositions10And18)
{
	struct Row {
		s32 stagenum, index;
		f32 minheight;
	} rows[] = {{0x1e, 10, 30}, {0x26, 18, 30}, {0x09, 0, 80}, {0x4b, 11, 80}};
	for (const Row &r : rows) {
		ASSERT_EQ(r.index, stageGetIndex(r.stagenum));
		g_Vars.stagenum = r.stagenum;
		launch();
		EXPECT_EQ(r.minheight, g_EyespyMinHeight) << r.stagenum;
		EXPECT_EQ(r.minheight, e.height) << r.stagenum;
	}
}

TEST_F(Eyespy, ALaunchIntoAWallIsRefusedWithTheMessageCutTo48Bytes)
{
	// The arena's west wall at x 0: facing it from 60 away, the spot 100 ahead lies behind it.
	w.place(60, 0, 500);
	w.p->vv_theta = 90;
	io().name = std::string(60, 'N');
	ASSERT_EQ(0, eyespyTryLaunch());
	EXPECT_EQ(0, e.deployed);
	EXPECT_EQ(60, dp->pos.x) << "left at the player's x and z";
	EXPECT_EQ(500, dp->pos.z);
	EXPECT_EQ(80, dp->pos.y);
	ASSERT_EQ(1u, io().msgs.size());
	EXPECT_EQ(47u, io().msgs[0].size());
	EXPECT_EQ(0u, io().msgs[0].find("Launch blocked: NNN"));
	EXPECT_TRUE(io().started.empty()) << "no launch sound";
}

TEST_F(Eyespy, FullInputReachesTheCapsOf912Forward144SidewaysAnd48Up)
{
	launch();
	// Forward: the stick full forward (mode 0, no modifier) pushes 18 x 0.15 a frame, capped at 9.5 before damping.
	io().values[ACTION_AXIS_MOVE_Y] = 1;
	std::vector<f32> speeds;
	for (int i = 0; i < 5; i++) {
		frame();
		speeds.push_back(velf());
	}
	EXPECT_NEAR(2.592f, speeds[0], EPS);
	EXPECT_LT(speeds[2], 9.12f - 0.1f);
	EXPECT_NEAR(9.12f, speeds[3], EPS) << "full speed in the fourth frame";
	EXPECT_NEAR(9.12f, speeds[4], EPS);
	EXPECT_NEAR(9.12f, fabsf(e.vel.z), 0.01f) << "facing +z after the launch turned round? theta " << e.theta;

	// Sideways (the D-pad) and up (the C-button) from rest.
	io().values.clear();
	e.velf[0] = e.velf[1] = e.vels[0] = e.vels[1] = 0;
	e.vel = {};
	io().held = {ACTION_DPAD_LEFT, ACTION_CBUTTON_UP}; // left is +x when facing +z
	f32 maxside = 0, maxup = 0;
	for (int i = 0; i < 60; i++) {
		frame();
		maxside = fmaxf(maxside, vels());
		maxup = fmaxf(maxup, e.vel.y);
		if (e.height >= g_EyespyMaxHeight) {
			break;
		}
	}
	EXPECT_NEAR(4.8f, maxup, EPS);
	for (int i = 0; i < 60; i++) {
		frame();
		maxside = fmaxf(maxside, vels());
	}
	EXPECT_NEAR(14.4f, maxside, EPS);
}

TEST_F(Eyespy, DampingTakesOnePowerOf096PerStarted60thAtLeastOnce)
{
	struct Row {
		s32 lvupdate240;
		f32 factor;
	} rows[] = {{10, 0.96f * 0.96f * 0.96f}, {4, 0.96f}, {2, 0.96f}};
	for (const Row &r : rows) {
		park(2000, 120, 2000);
		e.velf[0] = 2;
		e.velf[1] = 0;
		e.vels[0] = e.vels[1] = 0;
		frame(r.lvupdate240);
		EXPECT_NEAR(2 * r.factor, e.velf[0], 1e-5f) << r.lvupdate240;
		EXPECT_NEAR(2 * r.factor, e.vel.x, 1e-5f) << r.lvupdate240;
	}
}

TEST_F(Eyespy, PitchStopsAt75UpOrDown)
{
	launch();
	struct Row {
		f32 stick;
		f32 verta;
	} rows[] = {{1, 285}, {-1, 75}};
	for (const Row &r : rows) {
		e.verta = 0;
		io().held = {ACTION_FIRE_SECONDARY}; // the modifier of modes 0 and 1: the stick pitches
		io().values[ACTION_AXIS_MOVE_Y] = r.stick;
		for (int i = 0; i < 100; i++) {
			frame();
		}
		EXPECT_NEAR(r.verta, e.verta, EPS) << r.stick;
		EXPECT_NEAR(cosf(75 * 0.017453292f), e.cosverta, EPS);
	}
}

TEST_F(Eyespy, FlyingForwardLevelsAPitchedViewInModes0To7Only)
{
	struct Row {
		s32 mode;
		s32 action;  /* a held button, or 0 */
		s32 axis;    /* a stick full forward, or 0 */
		bool levels;
	} rows[] = {
		{0, 0, ACTION_AXIS_MOVE_Y, true},
		{1, ACTION_CBUTTON_UP, 0, true},
		{4, 0, ACTION_AXIS_MOVE_Y, true},
		{5, 0, ACTION_AXIS_AIM_Y, true},
		{8, ACTION_CBUTTON_UP, 0, false},
	};
	launch();
	for (const Row &r : rows) {
		io() = DroneIo();
		io().mode = r.mode;
		if (r.action) {
			io().held.insert(r.action);
		}
		if (r.axis) {
			io().values[r.axis] = 1;
		}
		e.verta = 30;
		frame();
		if (r.levels) {
			EXPECT_NEAR(30 - 30 * 0.04f, e.verta, EPS) << r.mode;
		} else {
			EXPECT_EQ(30, e.verta) << r.mode;
		}
		EXPECT_GT(velf(), 0) << r.mode << ": flies forward";
		e.velf[0] = e.velf[1] = 0;
		dp->pos = {{{2000, 80, 2000}}};
	}
}

TEST_F(Eyespy, TheHeightBandRebounds)
{
	struct Row {
		f32 height, vely, expect;
	} rows[] = {{155, 10, 160}, {85, -10, 80}};
	for (const Row &r : rows) {
		park(2000, r.height, 2000);
		e.vel.y = r.vely;
		frame();
		EXPECT_EQ(r.expect, e.height) << r.vely;
		const f32 damped = (r.vely + 0.0055f) * 0.96f;
		EXPECT_NEAR(-damped * 0.25f, e.vel.y, 1e-4f) << "reversed at a quarter";
		EXPECT_NEAR(r.expect, dp->pos.y, EPS);
	}
}

TEST_F(Eyespy, OverADropTheFloorFollowsAt123UpTo30)
{
	park(2000, 80, 2000);
	chr->manground = chr->ground = e.oldground = 400;
	dp->pos.y = 480;
	std::vector<f32> steps;
	f32 prev = chr->manground;
	for (int i = 0; i < 40 && chr->manground > 0; i++) {
		frame();
		steps.push_back(prev - chr->manground);
		prev = chr->manground;
	}
	// 1 + 2 + ... + 27 = 378, then the last 22 to the floor.
	ASSERT_EQ(28u, steps.size());
	for (int i = 0; i < 27; i++) {
		EXPECT_NEAR(i + 1, steps[i], EPS) << i;
	}
	EXPECT_NEAR(22, steps[27], EPS);
	EXPECT_EQ(0, e.gravity) << "landed";
	EXPECT_NEAR(chr->manground + e.height, dp->pos.y, EPS) << "the prop stays at the height above the floor";

	// The speed of following stops growing at 30.
	chr->manground = chr->ground = e.oldground = 400;
	dp->pos.y = 400 + e.height;
	e.gravity = 30;
	frame();
	EXPECT_NEAR(370, chr->manground, EPS);
}

TEST_F(Eyespy, RisingGroundLiftsTheDroneAtOnceToTheLowestHeight)
{
	// Over the 29 step (x [1000, 1400], z [400, 800]) from the floor: at the lowest height the floor jumps.
	park(1200, 80, 600);
	frame();
	EXPECT_NEAR(29, chr->manground, EPS);
	EXPECT_NEAR(29 + 80, dp->pos.y, 0.05f);

	// At the highest height the rise is followed gradually.
	park(1200, 160, 600);
	e.gravity = 0;
	frame();
	EXPECT_NEAR(1, chr->manground, EPS);
	frame();
	EXPECT_NEAR(3, chr->manground, EPS);
}

TEST_F(Eyespy, AWallBumpSoundsOncePerNewKindAfter10Sixtieths)
{
	launch();
	// Near the north wall (z 4000), flying into it.
	dp->pos = {{{2000, 80, 3968}}};
	dp->rooms[0] = 1;
	dp->rooms[1] = -1;
	struct Row {
		s32 soundtimer;
		u8 prevhit;
		bool sounds;
	} rows[] = {{11, 0, true}, {10, 0, false}, {11, 1, false}, {11, 5, true}};
	for (const Row &r : rows) {
		io().hitsounds.clear();
		chr->soundtimer = r.soundtimer;
		g_EyespyHit = r.prevhit;
		e.velf[0] = 0;
		e.velf[1] = 9.5f; // the steered cap
		e.vels[0] = e.vels[1] = 0;
		frame();
		EXPECT_EQ(1, g_EyespyHit) << "a wall, at z " << dp->pos.z;
		EXPECT_EQ(1, e.hit);
		EXPECT_EQ(r.sounds ? 1u : 0u, io().hitsounds.size()) << r.soundtimer << " " << (int)r.prevhit;
		if (r.sounds && !io().hitsounds.empty()) {
			EXPECT_EQ(SFX_EYESPYHIT, io().hitsounds[0]);
			EXPECT_EQ(0, chr->soundtimer);
		}
		EXPECT_LT(dp->pos.z, 4000 - 26 + 0.5f) << "never inside the wall";
	}
}

TEST_F(Eyespy, ButtonsWaitFor50SixtiethsThenExitParksTheDrone)
{
	w.p->devicesactive = DEVICE_EYESPY;
	launch(false);
	dp->pos.z += 300; // out of the player's reach once parked
	io().held = {ACTION_USE}; // the exit of mode 0
	for (int i = 0; i < 49; i++) {
		frame();
		ASSERT_EQ(1, e.active) << "frame " << i;
	}
	frame(); // 50 60ths after the launch
	EXPECT_EQ(0, e.active);
	EXPECT_EQ(1, e.deployed);
	EXPECT_EQ(0u, w.p->devicesactive & DEVICE_EYESPY);
}

TEST_F(Eyespy, TheCameraTakesOnePictureEachTimeTheShutterHasRunOut)
{
	launch();
	io().mode = 4; // the fire button is both the modifier and the camera
	io().held = {ACTION_FIRE_PRIMARY};
	io().values[ACTION_AXIS_AIM_Y] = 1;
	const f32 verta = e.verta;
	frame();
	EXPECT_EQ(24, e.camerashuttertime);
	EXPECT_EQ(1, e.camerabuttonheld);
	EXPECT_NE(verta, e.verta) << "and the stick pitches";
	frame();
	EXPECT_EQ(0, e.camerabuttonheld) << "while the shutter runs";
	e.camerashuttertime = 0;
	frame();
	EXPECT_EQ(24, e.camerashuttertime);
	EXPECT_EQ(1, e.camerabuttonheld);
}

TEST_F(Eyespy, TheDoorButtonOpensOnTheFirstFrameOfAPress)
{
	launch();
	io().held = {ACTION_CANCEL_USE};
	frame();
	EXPECT_EQ(1, e.opendoor);
	frame();
	EXPECT_EQ(0, e.opendoor);
	EXPECT_EQ(1, e.buttonheld);
	io().held.clear();
	frame();
	EXPECT_EQ(0, e.buttonheld);
	frame(4, 0);
	EXPECT_EQ(0, e.opendoor);
}

TEST_F(Eyespy, AnActiveDroneIsNotPickedUpAParkedOneThatDriftsIntoItsPlayerIs)
{
	launch();
	const coord P = w.pos();
	dp->pos = {{{P.x, 80, P.z + 70}}};
	dp->rooms[0] = 1;
	dp->rooms[1] = -1;
	frame();
	EXPECT_EQ(1, e.deployed) << "steered: no pickup";
	EXPECT_EQ(0, g_EyespyPickup);

	// Parked out of reach, drifting toward the player.
	e.active = 0;
	dp->pos = {{{P.x, 80, P.z + 150}}};
	e.velf[1] = -20;
	s32 frames = 0;
	while (e.deployed && frames < 30) {
		frame();
		frames++;
	}
	EXPECT_EQ(0, e.deployed);
	EXPECT_EQ(1, e.held);
	EXPECT_EQ(0x410, chr->chrflags & 0x410);
	EXPECT_EQ(std::vector<s32>{38}, io().pickupsounds);
	EXPECT_EQ(std::vector<s32>{38}, io().pickupmsgs);
	EXPECT_EQ(1, io().stops);
}

TEST_F(Eyespy, LosingTheWeaponPutsTheDroneBackHidden)
{
	launch();
	io().hasdrone = false;
	frame();
	EXPECT_EQ(0, e.deployed);
	EXPECT_EQ(1, e.held);
	EXPECT_EQ(0, e.active);
	EXPECT_NE(0, chr->chrflags & 0x400);
}

TEST_F(Eyespy, EachFrameSetsTheRunningVolumeAndTriggersProximityMinesAtTheDrone)
{
	launch();
	io().values[ACTION_AXIS_MOVE_Y] = 1;
	for (int i = 0; i < 5; i++) {
		frame();
	}
	ASSERT_FALSE(io().volumes.empty());
	// 9.12 a frame: 83.2 squared, a fifth of 400 %.
	EXPECT_EQ((s32)(e.speed / 1600 * 400), io().volumes.back());
	EXPECT_NEAR(9.12f * 9.12f, e.speed, 0.5f);
	ASSERT_FALSE(io().proxies.empty());
	EXPECT_EQ(dp->pos.z, io().proxies.back().z);
	// The drone's character faces the drone's heading.
	EXPECT_NEAR((180 - e.theta < 0 ? 540 - e.theta : 180 - e.theta) / 360 * 6.282185f, modelGetChrRotY(chr->model),
		0.01f);
}

} // namespace

namespace {

TEST_F(Eyespy, PlayerZerosMouseTurnsAndPitchesOrClimbsWithTheModifier)
{
	launch();
	const f32 theta = e.theta;
	io().mx = 2;
	io().my = 4;
	frame();
	EXPECT_NEAR(theta + 3, e.theta, 1e-3f) << "1.5 x the mouse's x";
	EXPECT_NEAR(6, e.verta, 1e-3f) << "its y negated, 1.5 x, without the forward-pitch option";

	// With the modifier held the mouse's y climbs instead: A = 0 - (-4), a push of 4 x 3 x 0.15.
	e.verta = 0;
	e.vel.y = 0;
	io().held = {ACTION_FIRE_SECONDARY};
	frame();
	EXPECT_EQ(0, e.verta);
	EXPECT_NEAR(4 * 3 * 0.15f * 0.96f, e.vel.y, 1e-4f);
	EXPECT_EQ(0, e.bobactive) << "climbing stops the bob";
}

} // namespace

namespace {

TEST_F(Eyespy, WhatTheDroneBumpsIntoSetsTheHitKindAndItsSound)
{
	struct Row {
		u8 proptype;
		u32 doorflags;
		u8 hit;
		bool laser;
	} rows[] = {
		{PROPTYPE_OBJ, 0, 5, false},
		{PROPTYPE_DOOR, 0, 3, false},
		{PROPTYPE_DOOR, 0x0400, 4, true},
	};
	for (const Row &r : rows) {
		launch();
		dp->pos = {{{2000, 80, 2000}}};
		dp->rooms[0] = 1;
		dp->rooms[1] = -1;
		// A box across the drone's way 30 ahead (+z), registered with its shape where the collision finds it.
		prop *bp = &g_Vars.props[40];
		memset(bp, 0, sizeof(*bp));
		doorobj rec{};
		rec.base.prop = bp;
		rec.base.type = 1;
		rec.doorflags = r.doorflags;
		bp->type = r.proptype;
		bp->obj = &rec.base;
		bp->pos = {{{2000, 0, 2050}}};
		bp->rooms[0] = 1;
		bp->rooms[1] = -1;
		propRegisterRooms(bp);
		qvtest::GeoList g;
		qvtest::sceneBoxBlock(g, 1900, 2040, 2100, 2060, 0, 300);
		qvtest::OwnedBytes shape;
		shape.assign(g.bytes(true));
		propStandinSetShape(bp, shape.data(), shape.data() + shape.size,
			r.proptype == PROPTYPE_DOOR ? CDTYPE_DOORS : CDTYPE_OBJS);

		io().started.clear();
		io().hitsounds.clear();
		chr->soundtimer = 11;
		g_EyespyHit = 0;
		e.velf[0] = 0;
		e.velf[1] = 9.5f;
		frame();
		frame();
		propDeregisterRooms(bp);
		bp->type = 0;
		bp->obj = nullptr;

		EXPECT_EQ(r.hit, e.hit) << (int)r.proptype << " " << r.doorflags;
		EXPECT_LT(dp->pos.z, 2040 - 26 + 0.5f) << "never inside it";
		if (r.laser) {
			EXPECT_EQ(std::vector<s32>{242}, io().started);
			EXPECT_TRUE(io().hitsounds.empty());
		} else {
			EXPECT_EQ(std::vector<s32>{SFX_EYESPYHIT}, io().hitsounds);
		}
		EXPECT_EQ(0u, qvtest::bmoveCalls().pushdirs.size()) << "the drone never pushes";
	}
}

} // namespace
