/*
 * Checks the state that varsInit leaves in the global g_Vars. Both tests work on that one shared
 * struct, so each writes what it depends on before calling varsInit and reads the fields
 * afterwards.
 */
#include <gtest/gtest.h>

#include "gamesettings.h"
#include "lib/vars.h"

namespace {

TEST(Vars, InitGivesOneFrameWorthAndStartValues)
{
	// Non-zero marks put in beforehand: killcount must come back as 0, while maxprops must still
	// be 33.
	g_Vars.killcount = 7;
	g_Vars.maxprops = 33;
	varsInit();
	EXPECT_EQ(g_Vars.diffframe60, 1);
	EXPECT_EQ(g_Vars.diffframe240, 4);
	EXPECT_FLOAT_EQ(g_Vars.diffframe60f, 1.0f);
	EXPECT_FLOAT_EQ(g_Vars.diffframe240freal, 4.0f);
	EXPECT_EQ(g_Vars.lvupdate240rem, 2);
	EXPECT_EQ(g_Vars.prevframestart240, -1);
	EXPECT_EQ(g_Vars.roomportalrecursionlimit, 254);
	EXPECT_EQ(g_Vars.coopplayernum, -1);
	EXPECT_EQ(g_Vars.antiplayernum, -1);
	EXPECT_EQ(g_Vars.roomcount, 350);
	EXPECT_EQ(g_Vars.varekvisible, 1);
	EXPECT_EQ(g_Vars.varekcollisions, 1);
	EXPECT_EQ(g_Vars.coopradaron, 1);
	EXPECT_EQ(g_Vars.antiradaron, 1);
	EXPECT_EQ(g_Vars.pendingantiplayernum, 1);
	EXPECT_EQ(g_Vars.coopfriendlyfire, 1);
	EXPECT_EQ(g_Vars.unk0004a0, 1);
	EXPECT_EQ(g_Vars.mpquickteamnumsims, 1);
	EXPECT_EQ(g_Vars.mpsimdifficulty, 2);
	EXPECT_EQ(g_Vars.mpquickteam, 5u);
	EXPECT_EQ(g_Vars.autocutnum, -1);
	EXPECT_EQ(g_Vars.autocutgroupcur, -1);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(g_Vars.mpplayerteams[i], i);
		EXPECT_EQ(g_Vars.waitingtojoin[i], 0);
	}
	EXPECT_EQ(g_Vars.killcount, 0);
	EXPECT_EQ(g_Vars.maxprops, 33) << "the prop list is not varsInit's";
}

TEST(Vars, MinimumFrameLengthFollowsTheDivisor)
{
	// varsInit reads this global, so the old divisor is put back after the loop for later tests.
	const s32 saved = g_TickRateDiv;
	for (s32 div : { 0, 1, 3 }) {
		g_TickRateDiv = div;
		varsInit();
		EXPECT_EQ(g_Vars.mininc60, (u32)div);
	}
	g_TickRateDiv = saved;
}

} // namespace
