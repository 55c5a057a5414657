/*
 * Loads small settings files and checks that values out of range are clamped and that gameInit
 * derives memory size, zoom factors and HUD alignment from them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "config.h"
#include "gamesettings.h"

namespace {

TEST(GameSettings, FileValuesAreClampedAndDerived)
{
	// Other cases empty the registry; the keys come back as at start.
	configResetForTests();
	gameConfigInit();
	std::ofstream("game.ini") << "[Game]\nMemorySize=4096\nCenterHUD=2\nPlayer1.FovY=90\n"
	                             "Player2.UseKeyReloads=5\nPlayer2.FovY=90\nPlayer2.FovAffectsZoom=0\n";
	ASSERT_EQ(1, configLoad("game.ini"));
	gameInit();
	EXPECT_EQ(g_OsMemSizeMb, 2048);
	// 2048 MiB is 2^31 bytes, which fits an unsigned 32-bit value but not a signed one.
	EXPECT_EQ(osMemSize, 2048u * 1048576u);
	// Player1 in the file is index 0 here.
	EXPECT_FLOAT_EQ(g_PlayerExtCfg[0].fovzoommult, 1.5f);
	EXPECT_FLOAT_EQ(g_PlayerExtCfg[1].fovzoommult, 1.0f);
	EXPECT_EQ(g_PlayerExtCfg[1].usereloads, 5);
	EXPECT_EQ(g_HudAlignModeL, 80);
	EXPECT_EQ(g_HudAlignModeR, 96);
	EXPECT_EQ(g_PlayerExtCfg[5].crosshaircolour, 0x00FF0028u);
	EXPECT_EQ(nullptr, configFind("Game.Player5.FovY"));
	EXPECT_NE(nullptr, configFind("Game.Player4.JumpHeight"));

	std::ofstream("game2.ini") << "[Game]\nMemorySize=10\n";
	// Loading alone raises 10 to 64; no gameInit is needed.
	configLoad("game2.ini");
	EXPECT_EQ(g_OsMemSizeMb, 64);
}

} // namespace
