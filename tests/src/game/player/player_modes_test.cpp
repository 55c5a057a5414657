// Scripted modes of the player's frame: the tick-mode setter, the teleport's
// field of view and slow start, auto-walk, the orbit shot, the opening's end
// and where the camera's room comes from.
#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include <SDL2/SDL.h>

#include "actionmap.h"
#include "bmove_fixture.h"
#include "virtual_controller.h"
#include "game/bmove_input.h"
#include "game/gamefile_svc.h"
#include "game/projectile.h"
#include "game/prop.h"
#include "game/bg.h"
#include "game/prop.h"
#include "game/setup.h"
#include "tilebuilder.h"
#include "game/player_tick.h"
#include "lib/vars.h"
#include "scene.h"

namespace {

using qvtest::BmoveWorld;

class PlayerModes : public ::testing::Test {
protected:
	BmoveWorld w;

	void SetUp() override
	{
		g_Vars.tickmode = TICKMODE_NORMAL;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate60freal = 1;
	}
};

TEST_F(PlayerModes, LeavingACutsceneClearsItsFlagsAndEndsTheScene)
{
	playerSetCutsceneActive(0, 1);
	playerSetCutsceneInProgress(0, 1);
	playerSetTickMode(TICKMODE_CUTSCENE);
	EXPECT_TRUE(playerInCutscene(0));
	EXPECT_TRUE(playerCutsceneInProgress(0));
	playerSetTickMode(TICKMODE_NORMAL);
	EXPECT_EQ(TICKMODE_NORMAL, g_Vars.tickmode);
	EXPECT_FALSE(playerInCutscene(0));
	EXPECT_FALSE(playerCutsceneInProgress(0));
}

TEST_F(PlayerModes, OpeningEndsInNormalPlayWalking)
{
	g_Vars.tickmode = TICKMODE_OPENING;
	g_PlayerTriggerAxFadeIn = 1;
	bmoveSetMode(MOVEMODE_CUTSCENE);
	player0f0b9a20();
	EXPECT_EQ(TICKMODE_NORMAL, g_Vars.tickmode);
	EXPECT_EQ(0, g_PlayerTriggerAxFadeIn);
	EXPECT_EQ(MOVEMODE_WALK, w.p->varekmovemode);
}

TEST_F(PlayerModes, MultiplayerSwirlOrbitsTheEyeAndEndsInNormalPlay)
{
	player *p = w.p;
	p->varek2.unk10 = {{{500, 159, 500}}};
	p->vv_theta = 0;
	playersBeginMpSwirl();
	EXPECT_EQ(TICKMODE_MPSWIRL, g_Vars.tickmode);
	g_Vars.currentplayerindex = 0;
	s32 frames = 0;
	f32 maxdist = 0;
	while (g_Vars.tickmode == TICKMODE_MPSWIRL && frames < 2000) {
		playerTickMpSwirl();
		const f32 dx = p->cam_pos.x - 500, dz = p->cam_pos.z - 500;
		maxdist = fmaxf(maxdist, sqrtf(dx * dx + dz * dz));
		frames++;
	}
	EXPECT_EQ(TICKMODE_NORMAL, g_Vars.tickmode);
	EXPECT_LT(frames, 2000);
	EXPECT_NEAR(80, maxdist, 1.0f) << "starts 80 out";
	EXPECT_FLOAT_EQ(180, g_MpSwirlAngleDegrees);
	EXPECT_LT(g_MpSwirlDistance, 5);
	EXPECT_EQ(CAMERAMODE_FIXED, p->cameramode);
}

TEST_F(PlayerModes, TeleportWidensTheViewUpTo177AndClearsSlowlyAtFirst)
{
	player *p = w.p;
	p->teleportstate = 1;
	p->teleporttime = 0;
	f32 maxfov = 0;
	s32 ticks = 0;
	while (p->teleportstate != 3 && ticks++ < 200) {
		f32 aspect = 1.3f;
		playerTickTeleport(&aspect);
		maxfov = fmaxf(maxfov, playerGetTeleportFovY());
		EXPECT_LE(aspect, 1.3f + 1e-6);
	}
	ASSERT_EQ(3, p->teleportstate);
	EXPECT_LE(maxfov, 177.0f);
	EXPECT_GE(maxfov, 170.0f);

	// Clearing: the first 7 ticks step one frame whatever the frame length.
	p->teleportstate = 4;
	p->teleporttime = 0;
	g_Vars.lvupdate60 = 3;
	for (s32 i = 1; i <= 7; i++) {
		f32 aspect = 1;
		playerTickTeleport(&aspect);
		EXPECT_EQ(i, p->teleporttime);
	}
	f32 aspect = 1;
	playerTickTeleport(&aspect);
	EXPECT_EQ(10, p->teleporttime);
	while (p->teleportstate != 0 && ticks++ < 400) {
		playerTickTeleport(&aspect);
	}
	EXPECT_EQ(0, p->teleportstate);
}

TEST_F(PlayerModes, AutoWalkWithoutSpeedOnlyTurnsUntilFacingThePad)
{
	player *p = w.p;
	// Facing +x, the pad straight ahead along +z from the eye.
	p->varek2.unk10 = {{{500, 159, 0}}};
	p->varek2.unk00 = {{{1, 0, 0}}};
	playerAutoWalk(0, 0, 40, 0, 50);
	EXPECT_EQ(TICKMODE_AUTOWALK, g_Vars.tickmode);
	playerTickAutoWalk();
	EXPECT_EQ(TICKMODE_AUTOWALK, g_Vars.tickmode);
	EXPECT_EQ(40, abs(p->autocontrol_x));
	EXPECT_EQ(0, p->autocontrol_y);

	// Within 0.2 radians: done, though not within the 0.09 of a stop.
	const f32 a = 0.15f;
	p->varek2.unk00 = {{{sinf(a), 0, cosf(a)}}};
	playerTickAutoWalk();
	EXPECT_EQ(TICKMODE_NORMAL, g_Vars.tickmode);
}

TEST_F(PlayerModes, AutoWalkSlowsNearThePadAndEndsInsideItsDistance)
{
	player *p = w.p;
	p->varek2.unk00 = {{{0, 0, 1}}};
	struct Case {
		f32 z;  // eye z; the pad is at z 500
		s32 walk;
		s32 mode;
	} cases[] = {{0, 100, TICKMODE_AUTOWALK}, {400, 50, TICKMODE_AUTOWALK}, {425, 0, TICKMODE_NORMAL}};
	for (const Case &c : cases) {
		p->varek2.unk10 = {{{500, 159, c.z}}};
		playerAutoWalk(0, 100, 40, 0, 100);
		playerTickAutoWalk();
		EXPECT_EQ(c.walk, p->autocontrol_y) << c.z;
		EXPECT_EQ(c.mode, g_Vars.tickmode) << c.z;
	}
}

TEST_F(PlayerModes, OrbitShotCircleThePadAndHoldsWithoutRotation)
{
	playerPrepareWarpType3(0, 0, 300, 50, 100, 0);
	EXPECT_EQ(TICKMODE_WARP, g_Vars.tickmode);
	playerExecutePreparedWarp();
	const coord first = w.p->cam_pos;
	EXPECT_FLOAT_EQ(500, first.x);
	EXPECT_FLOAT_EQ(150, first.y);
	EXPECT_FLOAT_EQ(800, first.z);
	EXPECT_EQ(CAMERAMODE_FIXED, w.p->cameramode);
	playerExecutePreparedWarp();
	EXPECT_FLOAT_EQ(first.x, w.p->cam_pos.x);
	EXPECT_FLOAT_EQ(first.z, w.p->cam_pos.z);

	playerPrepareWarpType3(0, 0.5f, 300, 50, 100, 0);
	playerExecutePreparedWarp();
	playerExecutePreparedWarp();
	EXPECT_NEAR(500 + sinf(0.5f) * 300, w.p->cam_pos.x, 1e-3);
}

TEST_F(PlayerModes, WarpToAnUnknownPadLeavesTheCameraWhereItIs)
{
	w.p->cam_pos = {{{1, 2, 3}}};
	playerPrepareWarpType1(42);
	playerExecutePreparedWarp();
	EXPECT_FLOAT_EQ(1, w.p->cam_pos.x);
	EXPECT_FLOAT_EQ(3, w.p->cam_pos.z);
}

/* The latch moves to 2 only for a warp begun while it was 1, once that warp has placed its camera. */
TEST_F(PlayerModes, WarpLatchCompletesWhenAnArmedWarpPlacesItsCamera)
{
	struct Case {
		const char *what;
		u32 atbegin;   /* latch when the warp is prepared */
		u32 atplace;   /* latch when its camera is placed */
		s16 pad;
		s32 tickmode;  /* mode when the camera is placed */
		u32 want;
	};
	const Case cases[] = {
		{"armed warp to a pad", 1, 1, 0, TICKMODE_WARP, 2},
		{"armed after the warp began", 0, 1, 0, TICKMODE_WARP, 1},
		{"unarmed warp", 0, 0, 0, TICKMODE_WARP, 0},
		{"armed warp to an unknown pad", 1, 1, 42, TICKMODE_WARP, 1},
		{"a teleport's white shot in normal play", 1, 1, 0, TICKMODE_NORMAL, 1},
		{"cleared by a reset before the shot", 1, 0, 0, TICKMODE_WARP, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		var8007073c = c.atbegin;
		playerPrepareWarpType1(c.pad);
		var8007073c = c.atplace;
		g_Vars.tickmode = c.tickmode;
		playerExecutePreparedWarp();
		EXPECT_EQ(c.want, var8007073c);
	}

	// Only the first placement completes: a list that re-arms during the shot waits for the next warp.
	var8007073c = 1;
	playerPrepareWarpType3(0, 0.5f, 300, 50, 100, 0);
	playerExecutePreparedWarp();
	EXPECT_EQ(2u, var8007073c);
	var8007073c = 1;
	playerExecutePreparedWarp();
	EXPECT_EQ(1u, var8007073c);
	var8007073c = 0;
}

TEST_F(PlayerModes, CameraRoomIsRememberedOnlyWhenARoomHoldsTheCamera)
{
	coord up = {{{0, 1, 0}}};
	coord look = {{{0, 0, 1}}};
	struct Case {
		coord pos;
		s32 room, memroom;
	} cases[] = {
		{{{{2000, 100, 2000}}}, 1, 1},       // inside the arena
		{{{{2000, 100, 9000}}}, 1, -1},      // beyond it: the nearest room, not remembered
	};
	for (const Case &c : cases) {
		coord pos = c.pos;
		w.p->memcamroom = 5;
		player0f0c1840(&pos, &up, &look, nullptr, nullptr);
		EXPECT_EQ(c.room, w.p->cam_room) << pos.z;
		EXPECT_EQ(c.memroom, w.p->memcamroom) << pos.z;
		EXPECT_FLOAT_EQ(pos.z, w.p->cam_pos.z);
	}

	// With the remembered room as hint the camera keeps it.
	coord pos = {{{1000, 100, 1000}}};
	player0f0c1bd8(&pos, &up, &look);
	EXPECT_EQ(1, w.p->cam_room);
	EXPECT_EQ(1, w.p->memcamroom);
	EXPECT_FLOAT_EQ(1000, w.p->memcampos.x);
}

/*
 * Room 1 (x 0..1000) opens through two portals at x 1000 into rooms 2 and 3,
 * which overlap exactly (x 1000..2000); all z 0..1000, y 0..500.
 */
TEST_F(PlayerModes, OfTwoOverlappingRoomsTheOneNotFlaggedWins)
{
	using namespace qvtest;
	TileBuilder::uninstall();
	PortalBuilder::uninstall();
	TileBuilder tiles;
	PortalBuilder portals;
	tiles.room();
	sceneFlatFloor(tiles.room(), 500, 500, 500, 0);
	sceneFlatFloor(tiles.room(), 1500, 500, 500, 0);
	sceneFlatFloor(tiles.room(), 1500, 500, 500, 0);
	portals.setRooms({{{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {1000, 500, 1000}}, {{1000, 0, 0}, {2000, 500, 1000}},
		{{1000, 0, 0}, {2000, 500, 1000}}});
	const std::vector<V3f> door = {{1000, 0, 400}, {1000, 300, 400}, {1000, 300, 600}, {1000, 0, 600}};
	portals.portal(1, 2, door);
	portals.portal(1, 3, door);
	tiles.install();
	portals.install();
	g_Vars.roomcount = 4;

	coord up = {{{0, 1, 0}}};
	coord look = {{{1, 0, 0}}};
	coord hint = {{{500, 100, 500}}};
	struct Case {
		u16 flags2, flags3;
		s32 room;
	} cases[] = {{0, 0, 2}, {0x10, 0, 3}, {0, 0x10, 2}};
	for (const Case &c : cases) {
		g_Rooms[2].flags = c.flags2;
		g_Rooms[3].flags = c.flags3;
		coord pos = {{{1500, 100, 500}}};
		RoomNum rooms[2] = {1, -1};
		player0f0c1840(&pos, &up, &look, &hint, rooms);
		EXPECT_EQ(c.room, w.p->cam_room) << c.flags2 << " " << c.flags3;
		EXPECT_EQ(c.room, w.p->memcamroom);
	}
	g_Rooms[2].flags = g_Rooms[3].flags = 0;
	TileBuilder::uninstall();
	PortalBuilder::uninstall();
}

TEST_F(PlayerModes, RocketViewEndsAfterTooLongOutsideEveryRoom)
{
	static weaponobj rocket;
	static prop rprop;
	rocket = weaponobj{};
	rprop = prop{};
	rocket.base.prop = &rprop;
	rocket.base.hidden = 0x80;
	for (s32 i = 0; i < 3; i++) {
		rocket.base.realrot[i][i] = 2; // scaled by 2
	}
	rprop.rooms[0] = 1;
	rprop.rooms[1] = -1;
	const coord inside = {{{2000, 100, 2000}}};
	const coord outside = {{{9000, 100, 9000}}};
	auto tick = [] {
		qvtest::chrStageAdvanceClock(4);
		playerTick(1);
	};

	struct Leg {
		bool out;
		s32 frames;
	};
	struct Case {
		std::vector<Leg> legs;
		s32 endsafter; // frames into the last leg, 0 for not at all
	} cases[] = {
		{{{true, 121}}, 121},
		{{{true, 120}}, 0},
		{{{true, 60}, {false, 30}, {true, 91}}, 91},
		{{{true, 60}, {false, 30}, {true, 90}}, 0},
	};
	for (const Case &c : cases) {
		playerLaunchSlayerRocket(&rocket);
		EXPECT_EQ(VISIONMODE_SLAYERROCKET, w.p->visionmode);
		s32 ended = 0;
		for (size_t l = 0; l < c.legs.size(); l++) {
			rprop.pos = c.legs[l].out ? outside : inside;
			for (s32 f = 1; f <= c.legs[l].frames; f++) {
				tick();
				if (w.p->visionmode != VISIONMODE_SLAYERROCKET && !ended) {
					ended = l + 1 == c.legs.size() ? f : -1;
				}
			}
		}
		EXPECT_EQ(c.endsafter, ended);
	}

	// On the rocket, looking along its nose with its scale taken out.
	playerLaunchSlayerRocket(&rocket);
	rprop.pos = inside;
	tick();
	EXPECT_EQ(CAMERAMODE_FIXED, w.p->cameramode);
	EXPECT_FLOAT_EQ(2000, w.p->cam_pos.x);
	EXPECT_FLOAT_EQ(1, w.p->cam_look.z);
	EXPECT_FLOAT_EQ(1, w.p->cam_up.y);

	// A rocket no longer steerable ends the view at once.
	rocket.base.hidden = 0;
	tick();
	EXPECT_EQ(VISIONMODE_NORMAL, w.p->visionmode);
	EXPECT_EQ(nullptr, w.p->slayerrocket);
}

/* A guided rocket in room 1 flying along +z at speed 5, steered by player 0's keys and pad. */
class RocketSteering : public PlayerModes {
protected:
	weaponobj rocket{};
	prop rprop{};
	projectile proj{};

	std::unique_ptr<qvtest::VirtualPad> pad;

	void SetUp() override
	{
		PlayerModes::SetUp();
		ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER)) << SDL_GetError();
		actionmapInit();
		pad = std::make_unique<qvtest::VirtualPad>(0);
		rearm();
	}
	/* The rocket as fired: in room 1, flying along +z at speed 5, the player's view on it. */
	void rearm()
	{
		rocket = weaponobj{};
		rprop = prop{};
		proj = projectile{};
		rocket.base.prop = &rprop;
		rocket.base.hidden = OBJHFLAG_PROJECTILE;
		rocket.base.projectile = &proj;
		rocket.timer240 = 500;
		for (s32 i = 0; i < 3; i++) {
			rocket.base.realrot[i][i] = 2; // scaled by 2
		}
		rprop.pos = {{{2000, 100, 2000}}};
		rprop.rooms[0] = 1;
		rprop.rooms[1] = -1;
		proj.speed = {{{0, 0, 5}}};
		g_PlayersWithControl[0] = 1;
		optionsSetControlMode(0, 0);
		optionsSetForwardPitch(0, 1);
		playerLaunchSlayerRocket(&rocket);
	}
	void TearDown() override
	{
		optionsSetControlMode(0, 0);
		actionmapFlushGameplayState();
		pad.reset();
		SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
		w.p->slayerrocket = nullptr;
		w.p->visionmode = VISIONMODE_NORMAL;
	}
	static void key(SDL_Scancode sc, bool down)
	{
		SDL_Event ev{};
		ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
		ev.key.keysym.scancode = sc;
		actionmapDispatch(&ev);
	}
	void frames(s32 n)
	{
		for (s32 i = 0; i < n; i++) {
			qvtest::chrStageAdvanceClock(4);
			actionmapPollFrame();
			playerTick(1);
			actionmapEndFrame();
		}
	}
	f32 speed() const
	{
		return sqrtf(proj.speed.x * proj.speed.x + proj.speed.y * proj.speed.y + proj.speed.z * proj.speed.z);
	}
};

TEST_F(RocketSteering, TheSpeedSettlesAtTwelveOrBrakedAtOneAndTheAimAxisShiftsIt)
{
	// The aim stick's full push is 80 of 127: 80 / 127 x 12 = 7.559 units a 60th more or less.
	struct Case {
		const char *what;
		bool brake;
		s16 aim; /* the right stick's y: negative is up */
		s32 mode;
		f32 settles;
	} cases[] = {
		{"at rest", false, 0, 0, 12},
		{"braking", true, 0, 0, 1},
		{"braking, the aim stick up", true, -32767, 0, 1 + 7.559f},
		{"the aim stick down", false, 32767, 0, 12 - 7.559f},
		{"the aim stick up, not braking", false, -32767, 0, 12},
		{"network control, braking", true, 0, CONTROLMODE_NETWORK, 12},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		rearm();
		optionsSetControlMode(0, c.mode);
		key(SDL_SCANCODE_F, c.brake); // use: brakes in the one-pad modes
		pad->axis(SDL_CONTROLLER_AXIS_RIGHTY, c.aim);
		// From 5, at 0.05 a 60th at most: 0.5 in ten frames.
		frames(10);
		EXPECT_NEAR(c.settles > 5 ? 5.5f : 4.5f, speed(), 1e-3f);
		frames(200);
		EXPECT_NEAR(c.settles, speed(), 2e-3f);
		EXPECT_NEAR(0, proj.speed.x, 1e-3f) << "flying straight";
		EXPECT_EQ(-1, proj.powerlimit240);
		EXPECT_TRUE(proj.flags & PROJECTILEFLAG_NEVERLOST);
		EXPECT_EQ(VISIONMODE_SLAYERROCKET, w.p->visionmode);
		key(SDL_SCANCODE_F, false);
		pad->axis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
	}
}

TEST_F(RocketSteering, TheStickTurnsTheRocketAndItsFlightTogetherAndTheTriggerSetsItOff)
{
	pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
	frames(30);
	pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
	// Yaw about the vertical: the nose has left +z, and the flight turned with it.
	const f32(*rot)[3] = rocket.base.realrot;
	const coord nose = {{{rot[2][0] / 2, rot[2][1] / 2, rot[2][2] / 2}}};
	EXPECT_GT(fabsf(nose.x), 0.5f);
	EXPECT_NEAR(0, nose.y, 1e-4f);
	EXPECT_NEAR(1, sqrtf(nose.x * nose.x + nose.y * nose.y + nose.z * nose.z), 1e-4f) << "the object keeps its scale";
	EXPECT_NEAR(nose.x, proj.speed.x / speed(), 1e-4f);
	EXPECT_NEAR(nose.z, proj.speed.z / speed(), 1e-4f);
	frames(1);
	EXPECT_NEAR(nose.x, w.p->cam_look.x, 1e-4f) << "the view looks along the nose";

	// Pushing the stick forward, with forward pitch on, raises the nose.
	pad->axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);
	frames(20);
	pad->axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
	EXPECT_GT(rot[2][1] / 2, 0.3f);
	EXPECT_NEAR(rot[2][1] / 2, proj.speed.y / speed(), 1e-4f);

	EXPECT_EQ(500, rocket.timer240);
	SDL_Event ev{};
	ev.type = SDL_MOUSEBUTTONDOWN;
	ev.button.button = SDL_BUTTON_LEFT;
	actionmapDispatch(&ev);
	frames(1);
	EXPECT_EQ(0, rocket.timer240) << "the trigger detonates the rocket";
	ev.type = SDL_MOUSEBUTTONUP;
	actionmapDispatch(&ev);
}

} // namespace
