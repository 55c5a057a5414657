/*
 * The pak devices' state machine over a temp save folder and SDL virtual
 * controllers (a rumble callback records the motor), rumble requests, and
 * the pak dialogs through the menu engine with its test neighbours.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "game/gamefile.h"
#include "game/menu.h"
#include "game/pak.h"
#include "game/pakerror.h"
#include "game/player.h"
#include "input.h"
#include "input_internal.h"
#include "lib/joy.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "menu_fixture.h"
#include "pak_fixture.h"
#include "qvmain.h"

namespace {

// Collects the low-frequency strength of each rumble call, oldest first. SDL keeps the object's
// address as callback user data, so it has to outlive the attached pad.
struct Motor {
	std::vector<u16> low;
};

/* A virtual game controller; with a motor it can rumble. */
s32 attachPad(Motor *motor)
{
	// A null motor leaves the zeroed descriptor without a Rumble callback, and SDL then reports
	// that the device cannot rumble. The result is SDL's device index, negative when attaching
	// failed, which startWithPads checks.
	SDL_VirtualJoystickDesc desc;
	SDL_zero(desc);
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
	desc.naxes = SDL_CONTROLLER_AXIS_MAX;
	desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
	desc.name = motor ? "Rumble Pad" : "Plain Pad";
	if (motor) {
		desc.userdata = motor;
		desc.Rumble = [](void *m, Uint16 low, Uint16) -> int {
			static_cast<Motor *>(m)->low.push_back(low);
			return 0;
		};
	}
	return SDL_JoystickAttachVirtualEx(&desc);
}

class PakState : public pakfix::PakTest {
protected:
	void SetUp() override
	{
		pakfix::PakTest::SetUp();
		memset(&g_Vars, 0, sizeof(g_Vars));
		// The menus do not count as ready here, so an error or a data loss stays pending until a
		// test moves to stage 0x5b.
		g_Vars.stagenum = 0x5a;
		g_PaksPlugged = 0;
		g_JoyNextPfsStateIndex = 0;
		g_JoyPfsPollMasterEnabled = 1;
		g_StageNum = 0x5a;
		g_MainChangeToStageNum = -1;
		menuFixtureReset();
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
	}
	void TearDown() override
	{
		// Detaching lowers the SDL index of the devices behind it, so the highest index goes
		// first. Taking pad 0 away first would turn pad 1 into 0 and the second call would miss
		// it.
		for (auto it = pads.rbegin(); it != pads.rend(); ++it) {
			SDL_JoystickDetachVirtual(*it);
		}
		inputResetForTests();
		SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
		pakfix::PakTest::TearDown();
	}
	/* Rumble pad in controller slot 0, a plain one in slot 1, then the program start. */
	void startWithPads()
	{
		// The pads are attached before inputInit so that it finds them in slot order, and
		// restart() comes last so that the pak layer starts with the controllers in place.
		pads.push_back(attachPad(&motor));
		pads.push_back(attachPad(nullptr));
		ASSERT_GE(pads[0], 0);
		ASSERT_GE(pads[1], 0);
		inputResetForTests();
		inputInit();
		// Full strength, so a running motor receives the top value 0xffff that the tests compare
		// with.
		inputRumbleSetStrength(0, 1.0f);
		restart();
	}
	/* One stage frame of the pak layer: deferred check, then the per-frame service. */
	void frame()
	{
		// The counter moves first, so the first call of a test runs as frame 1. When paksTick
		// finds the check due, the service after it can bring a device to ready in that same
		// frame.
		g_Vars.lvframenum++;
		paksTick();
		pakExecuteDebugOperations();
	}
	Motor motor;
	std::vector<s32> pads;
};

TEST_F(PakState, StartUpLeavesTheEepromReadyAndArmsTheControllerCheck)
{
	restart();
	EXPECT_TRUE(g_PakHasEeprom);
	EXPECT_EQ(g_Paks[PAK_EEPROM].state, PAKSTATE_READY);
	EXPECT_EQ(g_Paks[PAK_EEPROM].type, PAKTYPE_MEMORY);
	EXPECT_EQ(g_PaksPlugged & 0x10, 0x10);
	// The low four bits are a frame countdown, here 5; the bits above stay set until the check has
	// run. Controllers are not probed during the start itself, so the loop below finds the four of
	// them idle.
	EXPECT_EQ(g_Vars.pakstocheck, 0xf5);
	EXPECT_EQ(g_GameFileGuid.deviceserial, 0u);
	EXPECT_FALSE(g_Paks[PAK_EEPROM].flags & PAKFLAG_SHOWDATALOST) << "a fresh image lost nothing";
	pakfix::expectFreshLayout(list(), 6842);
	for (s8 c = 0; c < 4; c++) {
		EXPECT_EQ(g_Paks[c].state, PAKSTATE_IDLE) << (int)c;
	}
}

TEST_F(PakState, AFailedRepairRecreatesKeepsABackupAndTellsOfTheLoss)
{
	restart();
	damage(704, "filelen=0");
	// Set after the damage, so the counts below cover just the messages of the second start.
	LogMark mark;
	restart();
	EXPECT_EQ(g_Paks[PAK_EEPROM].state, PAKSTATE_READY);
	EXPECT_EQ(pakGetSerial(PAK_EEPROM), 2986) << "recreated";
	EXPECT_TRUE(g_Paks[PAK_EEPROM].flags & PAKFLAG_SHOWDATALOST) << "not shown yet: the menus are not ready";
	EXPECT_EQ(mark.count("SAVE: the save file system is recreated; the previous image was copied to"), 1u);
	EXPECT_EQ(mark.count("SAVE: the saved data of pak 4 was lost"), 1u);
	pakfix::expectFreshLayout(list(), 2986);

	// Once the menus take it, the data-lost dialog opens once and the flag clears.
	g_Vars.stagenum = 0x5b;
	pakTickState(PAK_EEPROM);
	EXPECT_FALSE(g_Paks[PAK_EEPROM].flags & PAKFLAG_SHOWDATALOST);
	ASSERT_NE(g_Menus[0].curdialog, nullptr);
	EXPECT_EQ(g_Menus[0].curdialog->definition, &g_PakDataLostMenuDialog);
	EXPECT_EQ(menuGetPakDialogDevice(0), PAK_EEPROM);
}

TEST_F(PakState, ARumblePadIsReadyFiveFramesAfterStartAndLeavesOnDetach)
{
	startWithPads();
	ASSERT_TRUE(inputRumbleSupported(0));
	ASSERT_FALSE(inputRumbleSupported(1));
	// Five countdown frames, then the check on the next.
	for (s32 f = 0; f < 5; f++) {
		frame();
		EXPECT_NE(g_Paks[0].state, PAKSTATE_READY) << "frame " << f;
	}
	// Five frames took 0xf5 down to 0xf0. A count of 0 with the upper bits still set means the
	// check is due; the sixth frame runs it and clears the word.
	EXPECT_EQ(g_Vars.pakstocheck, 0xf0);
	frame();
	EXPECT_EQ(g_Vars.pakstocheck, 0);
	EXPECT_EQ(g_Paks[0].type, PAKTYPE_RUMBLE);
	EXPECT_EQ(g_Paks[0].state, PAKSTATE_READY);
	EXPECT_EQ(g_Paks[0].rumblestate, (u32)RUMBLESTATE_PROBED);
	EXPECT_EQ(g_Paks[0].plugcount, 1u);
	EXPECT_EQ(g_Paks[1].state, PAKSTATE_IDLE) << "a pad that cannot rumble is never probed";
	EXPECT_EQ(g_Paks[1].type, PAKTYPE_NONE);
	EXPECT_EQ(g_Paks[PAK_EEPROM].state, PAKSTATE_READY);
	EXPECT_EQ(g_MenuData.bannernum, -1) << "the check's banner is gone";

	// A request reaches the motor through the controller tick.
	pakRumble(0, 0.5f, -1, 0);
	motor.low.clear();
	joysTickRumble();
	EXPECT_EQ(motor.low, std::vector<u16>{0xffff});

	SDL_JoystickDetachVirtual(pads[0]);
	pads.erase(pads.begin());
	SDL_PumpEvents();
	ASSERT_FALSE(inputRumbleSupported(0));
	joyPollPfs(2);
	g_Vars.paksneededforgame = 0x1f;
	// The change reaches the front of the connection history within two services; the
	// service that sees it takes the device through unplugged to idle at once.
	for (s32 i = 0; i < 2; i++) {
		pakExecuteDebugOperations();
		EXPECT_NE(g_Paks[0].state, PAKSTATE_UNPLUGGED) << i;
	}
	EXPECT_EQ(g_Paks[0].state, PAKSTATE_IDLE);
	EXPECT_EQ(g_Paks[0].type, PAKTYPE_NONE);
	// Leaving the unplugged state raises the count, as the step table below shows with 4 becoming
	// 5, so the detach takes it from 1 to 2.
	EXPECT_EQ(g_Paks[0].plugcount, 2u);
	EXPECT_EQ(g_PaksPlugged & 1, 0);
	EXPECT_EQ(g_Paks[PAK_EEPROM].state, PAKSTATE_READY) << "the EEPROM stays";
}

// The low four bits of pakstocheck hold the count. 0xfd holds 13, which is above 9, so it stays on
// frame 3 and drops to 0xfc on frame 14, which is 2 * 7. 0xf5 holds 5 and drops on frame 3.
TEST_F(PakState, TheCountdownDropsEveryFrameAtNineOrLessElseOnSeventhFrames)
{
	struct Case {
		u16 start;
		s32 frame;
		u16 after;
	};
	const Case cases[] = {
		{0xf5, 3, 0xf4},   // at most 9: every frame
		{0xf9, 1, 0xf8},
		{0xfd, 3, 0xfd},   // above 9: not on frame 3
		{0xfd, 14, 0xfc},  // a multiple of 7
	};
	for (const Case &c : cases) {
		g_Vars.pakstocheck = c.start;
		g_Vars.lvframenum = c.frame;
		// Called directly and not through frame(), which would raise lvframenum first and turn
		// frame 14 into 15.
		paksTick();
		EXPECT_EQ(g_Vars.pakstocheck, c.after) << std::hex << c.start << " on frame " << std::dec << c.frame;
		EXPECT_EQ(g_MenuData.bannernum, 7) << "the check shows its banner";
		EXPECT_EQ(var80075d14, 0);
	}
}

// Single steps of device 2, whose bit in the needed mask is 1 << 2. That bit decides some of them:
// PROBED goes on to PREPARE_BANNER when a menu needs the device and parks in UNWANTED when none
// does, and UNWANTED returns to PROBE once the bit is set.
TEST_F(PakState, StateStepsOfAControllerDevice)
{
	struct Case {
		s32 state;
		u8 needed;
		s32 next;
	};
	const Case cases[] = {
		{PAKSTATE_UNPLUGGED, 0, PAKSTATE_IDLE},
		{PAKSTATE_PROBED, 1 << 2, PAKSTATE_PREPARE_BANNER},
		{PAKSTATE_PROBED, 0, PAKSTATE_UNWANTED},
		{PAKSTATE_PREPARE_BANNER, 1 << 2, PAKSTATE_PREPARE},
		{PAKSTATE_PREPARED, 0, PAKSTATE_READY},
		{PAKSTATE_UNWANTED, 0, PAKSTATE_UNWANTED},
		{PAKSTATE_UNWANTED, 1 << 2, PAKSTATE_PROBE},
		{PAKSTATE_TVPAK_9, 0, PAKSTATE_TVPAK_10},
		{PAKSTATE_TVPAK_10, 0, PAKSTATE_TVPAK_24},
		{PAKSTATE_BUSY, 0, PAKSTATE_READY},
		{PAKSTATE_TVPAK_24, 0, PAKSTATE_TVPAK_25},
		{PAKSTATE_TVPAK_25, 0, PAKSTATE_READY},
		{PAKSTATE_TVPAK_BADGAME_SHOWN, 0, PAKSTATE_READY},
		{PAKSTATE_ERROR_DEVICE, 0, PAKSTATE_ERROR_DEVICE}, // not needed: no dialog
		{PAKSTATE_ERROR_FULL, 1 << 2, PAKSTATE_ERROR_FULL}, // needed, menus not ready
		{PAKSTATE_FAILED, 0, PAKSTATE_FAILED},
		{PAKSTATE_JOYREADY, 0, PAKSTATE_JOYREADY},
	};
	for (const Case &c : cases) {
		// The defaults come before the case's own state, which they would overwrite, and keep a
		// row from inheriting the result of the row before.
		pakSetDefaults(2);
		g_Paks[2].state = c.state;
		g_Paks[2].plugcount = 4;
		g_Vars.paksneededformenu = c.needed;
		pakTickState(2);
		EXPECT_EQ(g_Paks[2].state, c.next) << "from " << c.state;
		EXPECT_EQ(g_Paks[2].plugcount, c.state == PAKSTATE_UNPLUGGED ? 5u : 4u) << "from " << c.state;
	}

	// With the menus ready (boot pak stage) each error state opens its dialog once.
	struct Err {
		s32 state;
		s32 shown;
		menudialogdef *dialog;
	};
	const Err errs[] = {
		{PAKSTATE_ERROR_DEVICE, PAKSTATE_ERROR_DEVICE_SHOWN, &g_PakDamagedMenuDialog},
		{PAKSTATE_ERROR_CORRUPT, PAKSTATE_ERROR_CORRUPT_SHOWN, &g_PakDamagedMenuDialog},
		{PAKSTATE_ERROR_FULL, PAKSTATE_ERROR_FULL_SHOWN, &g_PakFullMenuDialog},
	};
	g_Vars.paksneededformenu = 1 << 2;
	for (const Err &e : errs) {
		menuFixtureReset();
		g_Vars.stagenum = 0x5b;
		g_Paks[2].state = e.state;
		pakTickState(2);
		EXPECT_EQ(g_Paks[2].state, e.shown);
		ASSERT_NE(g_Menus[0].curdialog, nullptr);
		EXPECT_EQ(g_Menus[0].curdialog->definition, e.dialog);
		EXPECT_EQ(menuGetPakDialogDevice(0), 2);
		// The shown state left by the first tick keeps the second one from pushing the dialog
		// again.
		pakTickState(2);
		EXPECT_EQ(g_Menus[0].depth, 1) << "a shown error does not stack";
	}
}

// Devices caught in PREPARE or PROBE fall back to UNPLUGGED and lose their plugged bit, while a
// ready one is kept. 0x1f without bits 1 and 3 (0x02 + 0x08) is 0x15.
TEST_F(PakState, StageBoundariesAbandonProbingAndArmTheTitleCheck)
{
	g_Paks[1].state = PAKSTATE_PREPARE;
	g_Paks[2].state = PAKSTATE_READY;
	g_Paks[3].state = PAKSTATE_PROBE;
	g_PaksPlugged = 0x1f;
	g_JoyPfsPollMasterEnabled = 0;
	pak0f11c6d0();
	EXPECT_EQ(g_Paks[1].state, PAKSTATE_UNPLUGGED);
	EXPECT_EQ(g_Paks[2].state, PAKSTATE_READY);
	EXPECT_EQ(g_Paks[3].state, PAKSTATE_UNPLUGGED);
	EXPECT_EQ(g_PaksPlugged, 0x15);
	EXPECT_EQ(g_JoyPfsPollMasterEnabled, 1);

	g_Vars.pakstocheck = 0;
	g_MainChangeToStageNum = 0x5a;
	// The stage being changed to decides: 0x5a leaves the check word at 0, 0x5b arms it with a
	// countdown of 8.
	pak0f116994();
	EXPECT_EQ(g_Vars.pakstocheck, 0);
	g_MainChangeToStageNum = 0x5b;
	pak0f116994();
	EXPECT_EQ(g_Vars.pakstocheck, 0xf8);
}

TEST_F(PakState, LongerRumbleReplacesShorterAndDisabledPlayersWait)
{
	startWithPads();
	for (s32 f = 0; f < 6; f++) {
		frame();
	}
	ASSERT_EQ(g_Paks[0].state, PAKSTATE_READY);
	pak &p = g_Paks[0];

	pakRumble(0, 1.0f, 4, 6); // 60 frames, 4 on, 6 off
	for (s32 i = 0; i < 21; i++) {
		joysTickRumble();
	}
	// One second is 60 frames and 20 of the 21 ticks counted, so 40 are left.
	ASSERT_EQ(p.rumblettl, 40.0f);
	const u32 timer = p.rumblepulsetimer;

	struct Case {
		f32 secs;
		s32 on, off;
		f32 ttl;
		u32 timer;
		s32 stopat;
	};
	const Case cases[] = {
		{0.5f, 2, 2, 40.0f, timer, 4},   // 30 frames: changes nothing
		{2.0f, -1, 0, 120.0f, 0, -1},    // replaces and restarts
		{1.0f, 3, 3, 120.0f, 0, -1},     // shorter again: kept
	};
	// The cases build on each other. No tick runs between them, so 40 frames stay left until 2.0 s
	// * 60 = 120 beats them. The last request, 60 frames, loses to those 120 and its pulse of 3 on
	// and 3 off is ignored with it.
	for (const Case &c : cases) {
		pakRumble(0, c.secs, c.on, c.off);
		EXPECT_EQ(p.rumblettl, c.ttl) << c.secs;
		EXPECT_EQ(p.rumblepulsetimer, c.timer) << c.secs;
		EXPECT_EQ(p.rumblepulsestopat, c.stopat) << c.secs;
	}
	EXPECT_EQ(p.rumblestate, (u32)RUMBLESTATE_START);
	motor.low.clear();
	joysTickRumble();
	EXPECT_EQ(motor.low, std::vector<u16>{0xffff}) << "the new rumble reaches the motor";

	// Player 0 (controller 0) is switched off: requests wait until it is on and idle again.
	pakDisableRumbleForPlayer(0);
	// The zero reaches the motor within the call; the next tick moves on to HELD, where a request
	// leaves both the state and the time of -1 as they were.
	EXPECT_EQ(p.rumblestate, (u32)RUMBLESTATE_STOP_HOLD);
	EXPECT_EQ(motor.low.back(), 0) << "stopped at once";
	joysTickRumble();
	EXPECT_EQ(p.rumblestate, (u32)RUMBLESTATE_HELD);
	pakRumble(0, 3.0f, -1, 0);
	EXPECT_EQ(p.rumblestate, (u32)RUMBLESTATE_HELD);
	EXPECT_EQ(p.rumblettl, -1.0f);
	pakEnableRumbleForPlayer(0);
	EXPECT_EQ(p.rumblestate, (u32)RUMBLESTATE_RESET);
	// Enabling goes through RESET and needs one tick to reach IDLE. The request made while held is
	// not replayed: it has to be made again, and then 3 * 60 gives 180 frames.
	joysTickRumble();
	EXPECT_EQ(p.rumblestate, (u32)RUMBLESTATE_IDLE);
	pakRumble(0, 3.0f, -1, 0);
	EXPECT_EQ(p.rumblestate, (u32)RUMBLESTATE_START);
	EXPECT_EQ(p.rumblettl, 180.0f);

	// All players: the same for every rumble controller; stopping leaves memory devices alone.
	pakDisableRumbleForAllPlayers();
	EXPECT_EQ(p.rumblestate, (u32)RUMBLESTATE_STOP_HOLD);
	joysTickRumble();
	pakEnableRumbleForAllPlayers();
	EXPECT_EQ(p.rumblestate, (u32)RUMBLESTATE_RESET);
	joysTickRumble();
	pakRumble(0, 1.0f, -1, 0);
	// Stopping ends in STOP where disabling ends in STOP_HOLD; the time left is dropped to -1.
	paksStop(0);
	EXPECT_EQ(p.rumblestate, (u32)RUMBLESTATE_STOP);
	EXPECT_EQ(p.rumblettl, -1.0f);
	EXPECT_EQ(g_Paks[PAK_EEPROM].state, PAKSTATE_READY);

	// Not for a device that is not a ready rumble device.
	for (s8 d : {1, PAK_EEPROM}) {
		// Device 1 is the pad without a motor and the EEPROM is a memory device. Their values are
		// taken before the request because the test is that they do not change.
		const u32 state = g_Paks[d].rumblestate;
		const f32 ttl = g_Paks[d].rumblettl;
		pakRumble(d, 2.0f, -1, 0);
		EXPECT_EQ(g_Paks[d].rumblestate, state) << (int)d;
		EXPECT_EQ(g_Paks[d].rumblettl, ttl) << (int)d;
	}
}

// [SECTION] pak dialogs

class PakDialogs : public ::testing::Test {
protected:
	// These values match the first row of ReadyCheck, in which a dialog may open: one player,
	// frame 100 and a file state of 1. The pak layer is not started here.
	void SetUp() override
	{
		menuFixtureReset(1);
		g_Vars.stagenum = 0x1d;
		g_Vars.lvframenum = 100;
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		g_Vars.normmplayerisrunning = 0;
		g_Vars.pakstocheck = 0;
		g_FileState = 1;
	}
};

// With one player, pak 1 belongs to player 0. With two, paks 0 and 1 go to the player of the same
// number, and paks 2 to 4, the EEPROM among them, fall back to player 0.
TEST_F(PakDialogs, ThePakOfAPlayer)
{
	EXPECT_EQ(menuPakNumToPlayerNum(1), 0) << "one player";
	menuFixtureReset(2);
	g_Vars.coopplayernum = 1;
	g_Vars.antiplayernum = -1;
	const s32 expect[] = {0, 1, 0, 0, 0};
	for (s32 pak = 0; pak < 5; pak++) {
		EXPECT_EQ(menuPakNumToPlayerNum(pak), expect[pak]) << pak;
	}
	menuPushPakErrorDialog(1, PAKERROR_DAMAGED);
	ASSERT_NE(g_Menus[1].curdialog, nullptr) << "pak 1 opens on player 1's menu";
	EXPECT_EQ(g_Menus[1].curdialog->definition, &g_PakDamagedMenuDialog);
	EXPECT_EQ(g_Menus[0].curdialog, nullptr);
	EXPECT_EQ(g_MenuData.root, MENUROOT_MPPAUSE) << "several players: the pause root";
	EXPECT_TRUE(g_MenuFakes.paused.empty());
}

TEST_F(PakDialogs, ReadyCheck)
{
	struct Case {
		s32 stage, frame, filestate;
		s32 ready;
	};
	const Case cases[] = {
		{0x1d, 100, 1, 1},
		{0x1d, 19, 1, 0},  // too early in the stage
		{0x1d, 100, 0, 0}, // no agent chosen yet
		{0x5b, 0, 0, 1},   // the boot pak stage: at once
	};
	for (const Case &c : cases) {
		g_Vars.stagenum = c.stage;
		g_Vars.lvframenum = c.frame;
		g_FileState = c.filestate;
		EXPECT_EQ(menuIsReadyForPakError(4, PAKERROR_FULL), c.ready) << c.stage << " " << c.frame;
	}
	// The last case left the boot pak stage set, so a pending background blocks dialogs even
	// there. 255 stands for none pending.
	g_MenuData.nextbg = 3;
	EXPECT_EQ(menuIsReadyForPakError(4, PAKERROR_FULL), 0) << "a background is pending";
	g_MenuData.nextbg = 255;

	menuPushPakErrorDialog(4, PAKERROR_DATALOST);
	EXPECT_EQ(menuIsReadyForPakError(4, PAKERROR_FULL), 0) << "a pak dialog is current";
}

TEST_F(PakDialogs, OnePlayerWithoutAMenuGetsTheMainMenuRootAndThePause)
{
	player *pl = g_Vars.currentplayer;
	ASSERT_NE(pl, nullptr);
	const s32 kinds[] = {7, -1};
	for (s32 k : kinds) {
		menuPushPakErrorDialog(4, k);
	}
	EXPECT_EQ(g_Menus[0].curdialog, nullptr) << "kinds outside 0..4 show nothing";

	menuPushPakErrorDialog(4, PAKERROR_FULL);
	ASSERT_NE(g_Menus[0].curdialog, nullptr);
	EXPECT_EQ(g_Menus[0].curdialog->definition, &g_PakFullMenuDialog);
	EXPECT_EQ(g_MenuData.root, MENUROOT_MAINMENU);
	// The fake records the argument of each pause call: there was one call, with 1. With several
	// players the list stays empty.
	EXPECT_EQ(g_MenuFakes.paused, std::vector<s32>{1});
	EXPECT_EQ(pl->pausemode, 3);

	// Open menu: the next dialog goes on top.
	menuPushPakErrorDialog(4, PAKERROR_TVPAK);
	EXPECT_EQ(g_Menus[0].depth, 2);
	EXPECT_EQ(g_Menus[0].curdialog->definition, &g_PakCannotReadTovanPocketMenuDialog);
}

TEST_F(PakDialogs, HandlersRetryRepairAndCloseTheGroup)
{
	g_MpPlayerNum = 0;
	menuPushPakDialogForPlayer(&g_PakDamagedMenuDialog, 0, 2);
	g_Vars.pakstocheck = 0x0f;
	menuhandlerRetrySavePak(MENUOP_SET, nullptr, nullptr);
	// A retry replaces the whole word, so the old 0x0f is gone: a countdown of 8 plus bit 8 + 2
	// for device 2, together 0x408.
	EXPECT_EQ(g_Vars.pakstocheck, (1 << 3) | (1 << (8 + 2)));
	EXPECT_EQ(g_Menus[0].depth, 0) << "popped";

	// Warn, then repair: controller pak 2 is no memory pak here, so the repair fails.
	menuPushPakDialogForPlayer(&g_PakDamagedMenuDialog, 0, 2);
	menuhandlerWarnRepairPak(MENUOP_SET, nullptr, nullptr);
	EXPECT_EQ(g_Menus[0].curdialog->definition, &g_PakAttemptRepairMenuDialog);
	g_Paks[2].state = PAKSTATE_ERROR_DEVICE;
	menuhandlerRepairPak(MENUOP_SET, nullptr, nullptr);
	EXPECT_EQ(g_Menus[0].curdialog->definition, &g_PakRepairFailedMenuDialog);
	// Depth 2 is the damaged dialog with the failure dialog on top: the attempt dialog was
	// replaced, not covered.
	EXPECT_EQ(g_Menus[0].depth, 2);

	menuhandler000fcc34(MENUOP_SET, nullptr, nullptr);
	EXPECT_EQ(g_Menus[0].depth, 0) << "the whole group closes";

	// Only on select.
	menuPushPakDialogForPlayer(&g_PakDamagedMenuDialog, 0, 2);
	menuhandlerWarnRepairPak(MENUOP_DIALOGTICK, nullptr, nullptr);
	EXPECT_EQ(g_Menus[0].depth, 1);
}

// The text is picked by the device of the current dialog: 22127 for device 4, 22130 for device 2,
// whose label counts from one. A device number with no name, such as 9, gives null and not an
// empty string.
TEST_F(PakDialogs, DeviceNames)
{
	g_MenuFakes.texts[22127] = "Game Pak";
	g_MenuFakes.texts[22130] = "Controller Pak 3";
	g_MpPlayerNum = 0;
	menuPushPakDialogForPlayer(&g_PakDataLostMenuDialog, 0, 4);
	EXPECT_STREQ(menuTextSaveDeviceName(nullptr), "Game Pak");
	menuPushPakDialogForPlayer(&g_PakRemovedMenuDialog, 0, 2);
	EXPECT_STREQ(menuTextSaveDeviceName(nullptr), "Controller Pak 3");
	menuPushPakDialogForPlayer(&g_PakRemovedMenuDialog, 0, 9);
	EXPECT_EQ(menuTextSaveDeviceName(nullptr), nullptr);
}

} // namespace
