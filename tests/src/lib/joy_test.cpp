// Controller sampling: the sample ring and its windows, pressed and released buttons, the temporary disable,
// players and controllers, pak polling and its history, and rumble paks driving a virtual controller's motors.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "actionmap.h"
#include "actionmap_internal.h"
#include "bootsvc.h"
#include "config.h"
#include "game/pak.h"
#include "input.h"
#include "input_internal.h"
#include "lib/joy.h"
#include "lib/vars.h"
#include "oscalls.h"

namespace {

OSTime g_Clock;

OSTime scriptedClock(void)
{
	return g_Clock;
}

class Joy : public ::testing::Test {
protected:
	void SetUp() override
	{
		osSetTimeSource(scriptedClock);
		g_Clock = 0;
		memset(&g_Vars, 0, sizeof(g_Vars));
		memset(g_Paks, 0, sizeof(g_Paks));
		actionmapInit();
		inputResetForTests();
		joyInit();
	}
	void TearDown() override
	{
		inputResetForTests();
		osSetTimeSource(NULL);
	}
	/* The shim reads the pads from held actions: set player p's buttons for the next sample. */
	static void hold(s32 player, s32 action, bool down)
	{
		actionmapGetState(player, action)->held = down ? 1 : 0;
	}
	/* One frame: the scheduler's end reads a sample, the next tick consumes it. */
	static void frame()
	{
		joyStartReadData(&g_PiMesgQueue);
		joyReadData();
		joy00014238();
		joyDebugJoy();
	}
	/* Fills the next sample of ring 0 by hand (stick bytes for controller c). */
	static void writeSample(s32 c, u32 button, s8 sx, s8 sy = 0)
	{
		joydata *jd = &g_JoyData[0];
		s32 i = (jd->nextlast + 1) % JOY_NUM_SAMPLES;
		if (i == jd->curstart) {
			i = jd->nextlast;
		}
		memset(&jd->samples[i], 0, sizeof(jd->samples[i]));
		jd->samples[i].pads[c].button = button;
		jd->samples[i].pads[c].stick_x = sx;
		jd->samples[i].pads[c].stick_y = sy;
		jd->nextlast = i;
	}
};

TEST_F(Joy, OneSamplePerFrameAndButtonEdges)
{
	joyReset(); // controller 0 (the keyboard player) is connected
	ASSERT_EQ(joyGetConnectedControllers(), 1u);
	hold(0, ACTION_USE, true); // A (0x8000) and the port's 0x100000
	frame();
	EXPECT_EQ(joyGetNumSamples(), 1);
	EXPECT_EQ(g_JoyDataPtr->buttonspressed[0], 0x8000u | 0x100000);
	EXPECT_EQ(joyCountButtonsOnSpecificSamples(NULL, 0, 0x8000), 1);
	EXPECT_EQ(joyGetButtonsOnSample(0, 0, 0xffffffff), 0x8000u | 0x100000);
	EXPECT_EQ(joyGetButtonsPressedOnSample(0, 0, 0x8000), 0x8000u);
	frame(); // still held
	EXPECT_EQ(g_JoyDataPtr->buttonspressed[0], 0u);
	EXPECT_EQ(joyGetButtonsPressedOnSample(0, 0, 0x8000), 0u);
	hold(0, ACTION_USE, false);
	frame();
	EXPECT_EQ(g_JoyDataPtr->buttonsreleased[0], 0x8000u | 0x100000);
	EXPECT_EQ(g_JoyDataPtr->buttonspressed[0], 0u);

	// The per-frame button getters answer 0 whatever the input.
	hold(0, ACTION_USE, true);
	frame();
	EXPECT_EQ(joyGetButtons(0, 0xffffffff), 0u);
	EXPECT_EQ(joyGetButtonsPressedThisFrame(0, 0xffffffff), 0u);
}

TEST_F(Joy, AFrameWithoutASampleConsumesAgainWhenTheRefillFlagIsSet)
{
	joyReset();
	frame();
	ASSERT_EQ(joyGetNumSamples(), 1);
	g_Paks[2].state = PAKSTATE_RUMBLE_PENDING;
	joyDebugJoy(); // nothing new read
	EXPECT_EQ(joyGetNumSamples(), 0);
	EXPECT_EQ(g_Paks[2].state, PAKSTATE_READY); // the refill path ran the pak step

	joy00014810(0);
	g_Paks[2].state = PAKSTATE_RUMBLE_PENDING;
	joyDebugJoy();
	EXPECT_EQ(g_Paks[2].state, PAKSTATE_RUMBLE_PENDING);
	EXPECT_EQ(joyCountButtonsOnSpecificSamples(NULL, 0, 0xffffffff), 0); // an empty window counts nothing
}

TEST_F(Joy, ButtonsAreCountedOverTheSamplesOfTheFrame)
{
	joyReset();
	writeSample(0, 0x2000, 0);
	writeSample(0, 0, 0);
	writeSample(0, 0x2000, 0);
	writeSample(0, 0x2000, 0);
	joyConsumeSamples(&g_JoyData[0]);
	EXPECT_EQ(joyGetNumSamples(), 4);
	EXPECT_EQ(g_JoyDataPtr->buttonspressed[0], 0x2000u);
	EXPECT_EQ(g_JoyDataPtr->buttonsreleased[0], 0x2000u);
	EXPECT_EQ(joyCountButtonsOnSpecificSamples(NULL, 0, 0x2000), 3);
	u32 check[20] = { 1, 1, 0, 1 };
	EXPECT_EQ(joyCountButtonsOnSpecificSamples(check, 0, 0x2000), 2);
	EXPECT_EQ(joyGetButtonsPressedOnSample(2, 0, 0x2000), 0x2000u);
	EXPECT_EQ(joyGetButtonsPressedOnSample(3, 0, 0x2000), 0u);
}

TEST_F(Joy, ATwentyFirstUnreadSampleOverwritesTheNewest)
{
	joyReset();
	for (s32 i = 1; i <= 19; i++) {
		writeSample(0, (u32)i, 0);
	}
	EXPECT_EQ(g_JoyData[0].nextlast, 19);
	writeSample(0, 99, 0); // the ring is full: slot 19 again, never curstart
	EXPECT_EQ(g_JoyData[0].nextlast, 19);
	// The same through the real reader.
	joyReadData();
	EXPECT_EQ(g_JoyData[0].nextlast, 19);
	EXPECT_EQ(g_JoyData[0].nextsecondlast, 18);
	joyConsumeSamples(&g_JoyData[0]);
	EXPECT_EQ(joyGetNumSamples(), 19);
}

TEST_F(Joy, ATemporarilyDisabledControllerComesBackWhenReleasedAndCentred)
{
	joyReset();
	joyDisableTemporarily();
	writeSample(0, 0, 15); // a stick resting at 15 is not centred
	joyConsumeSamples(&g_JoyData[0]);
	EXPECT_EQ(g_JoyDisableCooldown[0], 59);
	EXPECT_EQ(joyGetStickX(0), 0); // ignored while cooling down
	for (s32 i = 0; i < 58; i++) {
		writeSample(0, 0, 15);
		joyConsumeSamples(&g_JoyData[0]);
	}
	EXPECT_EQ(g_JoyDisableCooldown[0], 1);
	writeSample(0, 0, 15);
	joyConsumeSamples(&g_JoyData[0]);
	EXPECT_EQ(g_JoyDisableCooldown[0], 0);
	EXPECT_EQ(joyGetStickX(0), 15);

	joyDisableTemporarily();
	writeSample(0, 0, 14, -14); // centred and nothing held: back at once
	joyConsumeSamples(&g_JoyData[0]);
	EXPECT_EQ(g_JoyDisableCooldown[0], 0);
	EXPECT_EQ(joyGetStickXOnSample(0, 0), 14);
	EXPECT_EQ(joyGetStickYOnSample(0, 0), -14);

	joyDisableTemporarily();
	writeSample(0, 0x10, 0); // a button held keeps it ignored
	joyConsumeSamples(&g_JoyData[0]);
	EXPECT_EQ(g_JoyDisableCooldown[0], 59);
}

TEST_F(Joy, ConnectedControllersMapToPlayersInOrder)
{
	configSetFromString("Input.FakeGamepads", "4");
	inputInit();
	joyReset(); // the first call asks the console library's init
	EXPECT_EQ(joyGetConnectedControllers(), 0xfu);
	EXPECT_EQ(contGetFreeSlot(), 4);
	EXPECT_EQ(g_Vars.playertojoymap[3], 3);
	configSetFromString("Input.FakeGamepads", "0");

	// Real controllers in slots 1 and 3 (slot 0 is the keyboard player): later calls query.
	ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
	std::vector<s32> indexes;
	for (s32 i = 0; i < 2; i++) {
		SDL_VirtualJoystickDesc desc;
		SDL_zero(desc);
		desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
		desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
		desc.naxes = SDL_CONTROLLER_AXIS_MAX;
		desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
		desc.name = "Pad";
		indexes.push_back(SDL_JoystickAttachVirtualEx(&desc));
	}
	inputResetForTests();
	configSetFromString("Input.FirstGamepadNum", "1");
	inputInit();
	ASSERT_EQ(inputAssignController(3, inputGetAssignedControllerId(2)), 1);
	memset(g_Vars.playertojoymap, 0xee, sizeof(g_Vars.playertojoymap));
	joyReset();
	EXPECT_EQ(joyGetConnectedControllers(), 0xbu);
	EXPECT_EQ(g_Vars.playertojoymap[0], 0);
	EXPECT_EQ(g_Vars.playertojoymap[1], 1);
	EXPECT_EQ(g_Vars.playertojoymap[2], 3);
	EXPECT_EQ(g_Vars.playertojoymap[3], 0xee);
	EXPECT_EQ(contGetFreeSlot(), 2);
	// An unchanged mask leaves the map alone.
	g_Vars.playertojoymap[0] = 0x77;
	joyReset();
	EXPECT_EQ(g_Vars.playertojoymap[0], 0x77);

	configSetFromString("Input.FirstGamepadNum", "0");
	inputResetForTests();
	for (s32 i = (s32)indexes.size() - 1; i >= 0; i--) {
		SDL_JoystickDetachVirtual(indexes[i]);
	}
	SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST_F(Joy, GettersCountBadReadsForAbsentControllers)
{
	joyReset(); // only controller 0
	const u32 before = g_JoyBadReadsStickX[2];
	EXPECT_EQ(joyGetStickXOnSample(0, 2), 0);
	EXPECT_EQ(g_JoyBadReadsStickX[2], before + 1);
	joyGetRStickYOnSampleIndex(0, 3);
	EXPECT_EQ(g_JoyBadReadsRStickY[3], 1u);
	joyCountButtonsOnSpecificSamples(NULL, 1, 1);
	EXPECT_EQ(g_JoyBadReadsButtons[1], 1u);
	joyGetButtonsPressedOnSample(0, 1, 1);
	EXPECT_EQ(g_JoyBadReadsButtonsPressed[1], 1u);
	// Outside 0 to 3 nothing is read or counted.
	EXPECT_EQ(joyGetStickX(4), 0);
	EXPECT_EQ(joyGetStickY(-1), 0);
	// With unk200 set the connection test is skipped.
	g_JoyDataPtr->unk200 = 0;
	writeSample(2, 0, -50);
	joyConsumeSamples(&g_JoyData[0]);
	EXPECT_EQ(joyGetStickX(2), -50);
	g_JoyDataPtr->unk200 = -1;
	for (s32 i = 0; i < 60; i++) {
		joysHandleRetrace();
	}
	EXPECT_EQ(g_JoyBadReadsStickX[2], 0u);
}

TEST_F(Joy, PlayersUseOneOrTwoControllers)
{
	player *fake = (player *)&g_Vars; // only counted, never read
	g_Vars.players[0] = fake;
	g_Vars.players[1] = fake;
	g_Vars.playerstats[1].mpindex = 5;
	g_PlayerConfigsArray[5].controlmode = 4;
	s32 a, b;
	joyGetContpadNumsForPlayer(1, &a, &b);
	EXPECT_EQ(a, 1);
	EXPECT_EQ(b, 3);
	g_PlayerConfigsArray[5].controlmode = 3;
	joyGetContpadNumsForPlayer(1, &a, &b);
	EXPECT_EQ(b, -1);
	g_Vars.normmplayerisrunning = 1;
	joyGetContpadNumsForPlayer(1, &a, &b);
	EXPECT_EQ(a, 5);
	EXPECT_EQ(b, -1);
	g_Vars.normmplayerisrunning = 0;
	g_Vars.playerstats[0].mpindex = 999; // a broken index selects no configuration
	joyGetContpadNumsForPlayer(0, &a, &b);
	EXPECT_EQ(a, 0);
	EXPECT_EQ(b, -1);
	g_PlayerConfigsArray[5].controlmode = 0;
}

TEST_F(Joy, CyclicPollingNestsAndLocks)
{
	EXPECT_EQ(joyIsCyclicPollingEnabled(), 1);
	joyDisableCyclicPolling();
	joyDisableCyclicPolling();
	joyEnableCyclicPolling();
	EXPECT_EQ(joyIsCyclicPollingEnabled(), 0);
	joyEnableCyclicPolling();
	EXPECT_EQ(joyIsCyclicPollingEnabled(), 1);
	joyEnableCyclicPolling(); // unbalanced: stays enabled
	EXPECT_EQ(joyIsCyclicPollingEnabled(), 1);
	joyLockCyclicPolling();
	joyLockCyclicPolling();
	EXPECT_EQ(g_JoyCyclicPollDisableCount, 1u);
	joyUnlockCyclicPolling();
	joyUnlockCyclicPolling();
	EXPECT_EQ(joyIsCyclicPollingEnabled(), 1);
}

TEST_F(Joy, PakPresenceIsPolledOnItsInterval)
{
	joyReset();
	g_JoyNextPfsStateIndex = 0;
	joySetPfsPollEnabled(1);
	joySetDefaultPfsPollInterval();
	EXPECT_EQ(g_JoyPfsPollInterval, 110000);
	const u32 polls = g_JoyPfsPollCount;
	// About 0.6 s: 110,000 units of 256 counts.
	g_Clock = 256ull * 60000;
	joyPollPfs(0);
	EXPECT_EQ(g_JoyPfsPollCount, polls);
	g_Clock += 256ull * 50001;
	joyPollPfs(0);
	EXPECT_EQ(g_JoyPfsPollCount, polls + 1);
	EXPECT_EQ(joyShiftPfsStates(), 0x10); // no pak plugged
	joyPollPfs(2); // forced
	EXPECT_EQ(g_JoyPfsPollCount, polls + 2);

	joySetPfsPollEnabled(0);
	g_Clock += 256ull * 1000000;
	joyPollPfs(0);
	EXPECT_EQ(g_JoyPfsPollCount, polls + 2);
	joyPollPfs(1); // a menu waiting for paks polls anyway
	EXPECT_EQ(g_JoyPfsPollCount, polls + 3);
	g_JoyPfsPollMasterEnabled = 0;
	joyPollPfs(2);
	EXPECT_EQ(g_JoyPfsPollCount, polls + 3);
	g_JoyPfsPollMasterEnabled = 1;
}

TEST_F(Joy, PlugHistoryKeepsChangesOnly)
{
	g_JoyNextPfsStateIndex = 0;
	EXPECT_EQ(joyShiftPfsStates(), 0);
	joyRecordPfsState(0x11);
	joyRecordPfsState(0x11);
	joyRecordPfsState(0x13);
	EXPECT_EQ(g_JoyNextPfsStateIndex, 2);
	EXPECT_EQ(joyShiftPfsStates(), 0x11);
	EXPECT_EQ(joyShiftPfsStates(), 0x13); // the last entry stays
	EXPECT_EQ(joyShiftPfsStates(), 0x13);
	joySetPfsTemporarilyPlugged(2);
	EXPECT_EQ(g_JoyPfsStates[g_JoyNextPfsStateIndex - 1], 0);
	for (s32 i = 0; i < 300; i++) {
		joyRecordPfsState((u8)(i & 1 ? 0x10 : 0x11));
	}
	EXPECT_EQ(g_JoyNextPfsStateIndex, 99);
	EXPECT_EQ(g_JoyPfsStates[98], 0x10);
}

TEST_F(Joy, RumblePaksDriveTheVirtualControllersMotor)
{
	ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
	struct Motor {
		std::vector<u16> low;
	} motor;
	SDL_VirtualJoystickDesc desc;
	SDL_zero(desc);
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
	desc.naxes = SDL_CONTROLLER_AXIS_MAX;
	desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
	desc.name = "Rumble Pad";
	desc.userdata = &motor;
	desc.Rumble = [](void *m, Uint16 low, Uint16) -> int {
		static_cast<Motor *>(m)->low.push_back(low);
		return 0;
	};
	const s32 index = SDL_JoystickAttachVirtualEx(&desc);
	ASSERT_GE(index, 0);
	inputInit();
	inputRumbleSetStrength(0, 1.0f);
	joyReset(); // probes every motor and stops it

	pak &p = g_Paks[0];
	p.type = 1;
	p.state = PAKSTATE_RUMBLE_PENDING;
	p.rumblestate = RUMBLESTATE_START;
	p.rumblettl = 2;
	p.rumblepulsestopat = -1;
	motor.low.clear();
	joy00014238(); // 13 -> 11, then the tick: start -> running, motor on
	EXPECT_EQ(p.state, PAKSTATE_READY);
	EXPECT_EQ(p.rumblestate, (u32)RUMBLESTATE_RUNNING);
	ASSERT_EQ(motor.low, std::vector<u16>{ 0xffff });
	joy00014238();
	joy00014238();
	EXPECT_EQ(p.rumblestate, (u32)RUMBLESTATE_RUNNING);
	joy00014238(); // ttl below 0
	EXPECT_EQ(p.rumblestate, (u32)RUMBLESTATE_STOP);
	joy00014238();
	EXPECT_EQ(p.rumblestate, (u32)RUMBLESTATE_IDLE);
	EXPECT_EQ(motor.low, (std::vector<u16>{ 0xffff, 0 }));

	// Pulsing: on at 0, off at the stop point, every pulse length.
	p.rumblestate = RUMBLESTATE_RUNNING;
	p.rumblettl = 100;
	p.rumblepulsestopat = 1;
	p.rumblepulselen = 3;
	p.rumblepulsetimer = 0;
	motor.low.clear();
	for (s32 i = 0; i < 6; i++) {
		joysTickRumble();
	}
	EXPECT_EQ(motor.low, (std::vector<u16>{ 0xffff, 0, 0xffff, 0 }));

	joyStopRumble(0, 1);
	EXPECT_EQ(p.rumblestate, (u32)RUMBLESTATE_STOP);
	EXPECT_EQ(p.rumblettl, -1.0f);
	p.rumblestate = RUMBLESTATE_STOP_HOLD;
	joyStopRumble(0, 0);
	EXPECT_EQ(p.rumblestate, (u32)RUMBLESTATE_STOP_HOLD);
	joysTickRumble();
	EXPECT_EQ(p.rumblestate, (u32)RUMBLESTATE_HELD);
	p.rumblestate = RUMBLESTATE_RESET;
	joysTickRumble();
	EXPECT_EQ(p.rumblestate, (u32)RUMBLESTATE_IDLE);

	inputResetForTests();
	SDL_JoystickDetachVirtual(index);
	SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

} // namespace
