// Player options: bits per player over the match configurations,
// controller numbers, the global options and the screen size in force.
#include <gtest/gtest.h>

#include "bootsvc.h"
#include "game/menu.h"
#include "game/options.h"
#include "game/player.h"
#include "player_table.h"

// Checks the option getters and setters against the records they store into, then the screen size
// derived from player count and menu root. The tests write g_PlayerConfigsArray directly and
// compare raw fields with getter results. Those records are global and outlive a test, so SetUp
// zeroes the fields used here; the global options lie outside them and keep their value unless a
// test puts it back.
class OptionsTest : public qvtest::PlayerTableTest {
protected:
	void SetUp() override
	{
		PlayerTableTest::SetUp();
		for (mpplayerconfig &c : g_PlayerConfigsArray) {
			c.options = 0;
			c.contpad1 = 0;
			c.contpad2 = 0;
		}
	}
};

TEST_F(OptionsTest, BitsArePerPlayerAndLeaveTheOthers)
{
	struct Bit {
		s32 (*get)(s32);
		void (*set)(s32, s32);
		u16 bit;
	} bits[] = {
		{optionsGetForwardPitch, optionsSetForwardPitch, 0x1},
		{optionsGetLookAhead, optionsSetLookAhead, 0x2},
		{optionsGetSightOnScreen, optionsSetSightOnScreen, 0x4},
		{optionsGetAutoAim, optionsSetAutoAim, 0x8},
		{optionsGetAimControl, optionsSetAimControl, 0x10},
		{optionsGetAmmoOnScreen, optionsSetAmmoOnScreen, 0x20},
		{optionsGetShowGunFunction, optionsSetShowGunFunction, 0x40},
		{optionsGetHeadRoll, optionsSetHeadRoll, 0x80},
		{optionsGetAlwaysShowTarget, optionsSetAlwaysShowTarget, 0x200},
		{optionsGetShowZoomRange, optionsSetShowZoomRange, 0x400},
		{optionsGetPaintball, optionsSetPaintball, 0x800},
		{optionsGetShowMissionTime, optionsSetShowMissionTime, 0x8000},
	};
	for (const Bit &b : bits) {
		g_PlayerConfigsArray[0].options = 0x1234;
		// All other bits start set, so a setter that clears a neighbour shows up as well. For bit
		// 0x8 the field starts at 0xfff7, becomes 0xffff on set and returns to 0xfff7 on clear.
		g_PlayerConfigsArray[1].options = (u16)~b.bit;
		// The value 7 shows that a nonzero argument sets the single bit and reads back as 1.
		b.set(1, 7);
		EXPECT_EQ(0xffffu, g_PlayerConfigsArray[1].options) << std::hex << b.bit;
		EXPECT_EQ(1, b.get(1));
		b.set(1, 0);
		EXPECT_EQ((u16)~b.bit, g_PlayerConfigsArray[1].options);
		EXPECT_EQ(0, b.get(1));
		EXPECT_EQ(0x1234u, g_PlayerConfigsArray[0].options) << "player 0 untouched";
	}
	EXPECT_EQ(0, optionsGetAutoAim(-1));
	optionsSetAutoAim(MAX_MPPLAYERCONFIGS, 1); // refused without a trace
}

TEST_F(OptionsTest, ControllerNumbersReadSigned)
{
	// The byte 0xff must come back as -1; an unsigned read would give 255.
	g_PlayerConfigsArray[2].contpad1 = (s8)0xff;
	g_PlayerConfigsArray[2].contpad2 = 3;
	EXPECT_EQ(-1, optionsGetContpadNum1(2));
	EXPECT_EQ(3, optionsGetContpadNum2(2));
	optionsSetControlMode(2, 5);
	EXPECT_EQ(5, optionsGetControlMode(2));
}

TEST_F(OptionsTest, GlobalsKeepWhatTheyAreGivenButTheRatio)
{
	EXPECT_EQ(1, optionsGetInGameSubtitles()) << "subtitles on by default";
	optionsSetScreenRatio(1);
	// The ratio getter answers 0 even right after a 1 was stored.
	EXPECT_EQ(0, optionsGetScreenRatio());
	optionsSetCutsceneSubtitles(1);
	EXPECT_EQ(1, optionsGetCutsceneSubtitles());
	optionsSetCutsceneSubtitles(0);
	optionsSetScreenSplit(1);
	EXPECT_EQ(1, optionsGetScreenSplit());
	optionsSetScreenSplit(0);
	optionsSetMusicVolume(1234);
	EXPECT_EQ(1234, optionsGetMusicVolume());
}

TEST_F(OptionsTest, EffectiveScreenSize)
{
	optionsSetScreenSize(2);
	g_MenuData.root = MENUROOT_MAINMENU;
	allocate({.count = 1});
	EXPECT_EQ(2, optionsGetEffectiveScreenSize());
	allocate({.count = 2});
	EXPECT_EQ(0, optionsGetEffectiveScreenSize()) << "two players force full size";
	allocate({.count = 1});
	// Still one player, so the 0 here comes from the menu root alone.
	g_MenuData.root = MENUROOT_MPSETUP;
	EXPECT_EQ(0, optionsGetEffectiveScreenSize());
	g_MenuData.root = 0;
	optionsSetScreenSize(0);
}
