// Presets over their required features, and a configuration applied to the
// setup and the simulants.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "game/mplayer.h"
#include "launchsvc.h"

namespace {

// Tests how a preset is chosen and how a configuration reaches g_MpSetup and the simulants. The
// wrapped challenge loader records each requested number in s_Loaded and hands out s_Config, so a
// test fills s_Config first and then applies it or loads it by slot. The fixture edits the global
// preset and scenario tables and puts them back afterwards.
std::vector<s32> s_Loaded;
mpconfigfull s_Config;
// Counts calls of the King of the Hill init function that the fixture installs.
s32 s_Inits;

} // namespace

/* The challenge loader copies the test's configuration, as the table would. */
extern "C" mpconfigfull *__wrap_challengeLoadConfig(s32 confignum, u8 *buffer, s32 len)
{
	s_Loaded.push_back(confignum);
	// The 15 extra bytes let a caller move the start of its buffer up to a multiple of 16 and
	// still fit the whole configuration.
	EXPECT_GE((size_t)len, sizeof(mpconfigfull) + 15);
	EXPECT_EQ(0u, (uintptr_t)buffer % 16);
	memcpy(buffer, &s_Config, sizeof(s_Config));
	return (mpconfigfull *)buffer;
}

namespace {

struct Presets : ::testing::Test {
	mppreset savedPresets[MP_NUM_PRESETS];
	mpscenario savedRows[MPSCENARIO_COUNT];
	void SetUp() override
	{
		memcpy(savedPresets, g_MpPresets, sizeof(savedPresets));
		memcpy(savedRows, g_MpScenarios, sizeof(savedRows));
		// A lambda without captures converts to a plain function pointer. It can still count
		// because s_Inits is static.
		g_MpScenarios[MPSCENARIO_KINGOFTHEHILL].initfunc = [] { s_Inits++; };
		s_Inits = 0;
		s_Loaded.clear();
		s_Config = {};
		g_MpSetup = {};
		// Preset 0 asks only for the shield (counted as unlocked), preset 1 for a locked feature.
		g_MpPresets[0].requirefeatures[3] = 22;
		g_MpPresets[1].requirefeatures[15] = 40;
	}
	void TearDown() override
	{
		memcpy(g_MpPresets, savedPresets, sizeof(savedPresets));
		memcpy(g_MpScenarios, savedRows, sizeof(savedRows));
	}
};

} // namespace

TEST_F(Presets, LockedPresetsAreSkippedInTheSlotsAndPastTheEndLoadsConfigurationZero)
{
	EXPECT_EQ(14, mpGetNumPresets());
	EXPECT_EQ(1, mpIsPresetUnlocked(0));
	EXPECT_EQ(0, mpIsPresetUnlocked(1));
	EXPECT_EQ(0, mpIsPresetUnlocked(14));
	// One of the 14 presets is locked, which leaves slots 0 to 12. Slot 13 is therefore past the
	// end.
	EXPECT_EQ(13, mpGetNumUnlockedPresets());
	EXPECT_STREQ("", mpGetPresetNameBySlot(13));

	mp0f18dec4(1); // slot 1 is preset 2
	mp0f18dec4(13);
	// The slots run over presets 0, 2, 3 and on, and slot 13 falls back to configuration 0.
	EXPECT_EQ((std::vector<s32>{(s32)g_MpPresets[2].confignum, 0}), s_Loaded);
}

TEST_F(Presets, AConfigurationBecomesTheSetupAndTheSimulants)
{
	mpconfig &c = s_Config.config;
	c.setup.scenario = MPSCENARIO_KINGOFTHEHILL;
	snprintf(c.setup.name, sizeof(c.setup.name), "Hilltop");
	c.setup.options = 0x2;
	c.setup.timelimit = 4;
	const u8 weapons[6] = {1, 39, 3, 39, 5, 0};
	memcpy(c.setup.weapons, weapons, sizeof(weapons));
	// Simulant 0 names its head by id (64 characters, no terminator), simulant 1 by number only.
	memset(c.simulants[0].head_id, 'h', sizeof(c.simulants[0].head_id));
	c.simulants[0].type = 3;
	c.simulants[0].team = 2;
	const u8 diffs[8] = {4, 4, 3, 3, 2, 2, 1, 1};
	memcpy(c.simulants[0].difficulties, diffs, sizeof(diffs));
	c.simulants[1].mpheadnum = 7;
	// Fills the name without a terminator, so applying it must cut the text and end it itself.
	memset(s_Config.strings.aibotnames[0], 'N', sizeof(s_Config.strings.aibotnames[0]));

	mpApplyConfig(&s_Config);
	EXPECT_EQ(1, s_Inits) << "the configuration's scenario is initialised";
	EXPECT_STREQ("Hilltop", g_MpSetup.name);
	EXPECT_EQ(0x2u, g_MpSetup.options);
	EXPECT_EQ(4, g_MpSetup.timelimit);
	// Both entries of 39 become 0 in place. The other weapons keep their positions.
	EXPECT_EQ((std::vector<u8>{1, 0, 3, 0, 5, 0}), std::vector<u8>(g_MpSetup.weapons, g_MpSetup.weapons + 6))
		<< "the shield is cleared while its feature is locked";
	EXPECT_EQ(14, g_MpWeaponSetNum) << "no predefined set matches";

	const mpbotconfig &b0 = g_BotConfigsArray[0];
	EXPECT_EQ(3, b0.type);
	EXPECT_EQ(4, b0.difficulty);
	// The whole list is kept beside the difficulty in force: the last of the eight entries is 1
	// while the simulant plays at 4.
	EXPECT_EQ(1, g_MpSimulantDifficultiesPerNumPlayers[0][7]);
	EXPECT_EQ(2, b0.base.team);
	// 64 characters without an end become 63 and a terminator.
	EXPECT_EQ(std::string(63, 'h'), b0.base.head_id);
	EXPECT_EQ(std::string(14, 'N'), b0.base.name);
	EXPECT_EQ(7, g_BotConfigsArray[1].base.mpheadnum);
	EXPECT_STREQ("", g_BotConfigsArray[1].base.head_id) << "no catalog entry for head 7";
}
