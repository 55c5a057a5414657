/*
 * Solo mission selection and start: the unlock rule over small game files,
 * the value texts and slider labels, the co-op and counter-op lists, and
 * the mission start through the real catalog and menu engine (its
 * neighbours are the menu fixture's).
 */
#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "framesvc.h"
#include "game/gamefile.h"
#include "game/gamefile_svc.h"
#include "game/guntypes.h"
#include "game/solomission.h"
#include "game/title.h"
#include "lib/joy.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "menu_fixture.h"

/* The player count the start sets (the menu fixture answers getNumPlayers itself). */
static s32 s_NumPlayersSet;
// The __wrap_ prefix is the linker's --wrap convention: calls to setNumPlayers land here, and the
// C linkage keeps the symbol name unmangled so that it matches. MissionStart reads the recorded
// number after a start.
extern "C" void __wrap_setNumPlayers(s32 num)
{
	s_NumPlayersSet = num;
}

/* What the player carries: weapon numbers, devices on (1) or off (0) or not a device (-1), and the pairs. */
struct FakeInventory {
	std::vector<s32> weapons;
	std::map<s32, s32> devices;
	std::set<s32> doubles;
	s32 current = 0;
	std::vector<std::pair<s32, s32>> equipped; // (hand, weapon)
};
// Shared by the wrapped inventory functions below. The fixture's SetUp does not reset it, so a
// test that uses it assigns a fresh FakeInventory first.
static FakeInventory s_Inv;
extern "C" s32 __wrap_invGetCount(void) { return (s32)s_Inv.weapons.size(); }
// An index outside the list answers 0 instead of reading past the vector.
extern "C" s32 __wrap_invGetWeaponNumByIndex(s32 i)
{
	return i >= 0 && i < (s32)s_Inv.weapons.size() ? s_Inv.weapons[i] : 0;
}
extern "C" void __wrap_invSetCurrentIndex(s32 i) { s_Inv.current = i; }
// Calls are appended in order, so a test sees which hand was filled first and must clear the list
// between cases.
extern "C" void __wrap_bgunEquipWeapon2(s32 hand, s32 w) { s_Inv.equipped.push_back({hand, w}); }
// A pair exists here just for two equal weapon numbers listed in doubles.
extern "C" s32 __wrap_invHasDoubleWeaponIncAllGuns(s32 a, s32 b) { return a == b && s_Inv.doubles.count(a); }
// The -1 for an unlisted weapon differs from 0, a device that is switched off; the inventory
// handler needs the difference to choose between equipping and switching.
extern "C" s32 __wrap_currentPlayerGetDeviceState(s32 w)
{
	auto it = s_Inv.devices.find(w);
	return it == s_Inv.devices.end() ? -1 : it->second;
}
// Writing through the map's index operator adds a missing entry, so a weapon switched here counts
// as a device from then on.
extern "C" void __wrap_currentPlayerSetDeviceActive(s32 w, s32 on) { s_Inv.devices[w] = on; }

namespace {

// Common ground for the mission menu tests: an empty game file, solo mode, no network play and one
// controller. Tests fill in the few globals they need and call the handlers directly.
class SoloMission : public ::testing::Test {
protected:
	void SetUp() override
	{
		memset(&g_GameFile, 0, sizeof(g_GameFile));
		memset(&g_MissionConfig, 0, sizeof(g_MissionConfig));
		memset(&g_Vars, 0, sizeof(g_Vars));
		g_NetMode = 0;
		// A bit mask with one bit per controller: 1 is the first alone, 0x3 the first two, 0x5 the
		// first and third.
		g_JoyConnectedControllers = 1;
		menuFixtureReset();
	}
	// Runs even after a failed ASSERT, so a network mode set by a test does not leak into later
	// ones.
	void TearDown() override { g_NetMode = 0; }

	// A nonzero best time is what marks a row as done at a difficulty; 0 means not done. Being
	// static, it can be called from the captureless lambdas in the unlock table, which must
	// convert to plain function pointers.
	static void complete(s32 stage, s32 difficulty, u16 seconds = 100)
	{
		g_GameFile.besttimes[stage][difficulty] = seconds;
	}
	/* The difficulties at which a row is unlocked, as "012" digits. */
	static std::string unlockedAt(s32 stage)
	{
		std::string s;
		for (s32 d = 0; d <= 2; d++) {
			if (isStageDifficultyUnlocked(stage, d)) {
				s += (char)('0' + d);
			}
		}
		return s;
	}
	// Text operations return a pointer through the handler's integer result, hence the cast. A
	// null becomes "(null)", because building a std::string from a null pointer is undefined.
	static std::string text(MenuItemHandler h, s32 op, menuitem *item, s32 value)
	{
		handlerdata data = {};
		data.dropdown.value = (uintptr_t)value;
		const char *t = (const char *)h(op, item, &data);
		return t ? t : "(null)";
	}
};

TEST_F(SoloMission, AnEmptyFileOpensRowZeroAndTheSpecialStagesOnly)
{
	// Rows 0 to 16 are the campaign and 17 to 20 the special stages. With no times stored, row 0
	// is open at difficulties 0 to 2, the other campaign rows are closed, and special rows open at
	// 0.
	EXPECT_EQ("012", unlockedAt(0));
	for (s32 s = 1; s <= 16; s++) {
		EXPECT_EQ("", unlockedAt(s)) << "row " << s;
	}
	for (s32 s = 17; s <= 20; s++) {
		EXPECT_EQ("0", unlockedAt(s)) << "special row " << s;
	}
	// Past the table (and negative, compared unsigned) nothing is locked; difficulty 3 of a campaign row is.
	EXPECT_EQ(1, isStageDifficultyUnlocked(21, 2));
	EXPECT_EQ(1, isStageDifficultyUnlocked(-1, 0));
	EXPECT_EQ(0, isStageDifficultyUnlocked(0, 3));
	menuitem qvmode(MENUITEMTYPE_SELECTABLE, 0, 0, 21716, 0, menuhandlerQvMode);
	EXPECT_EQ(1u, menuhandlerQvMode(MENUOP_CHECKHIDDEN, &qvmode, nullptr)) << "custom mode hidden";
	// One time for the last campaign row at difficulty 2 is enough to show the custom mode entry,
	// with rows 0 to 15 still empty.
	complete(16, 2);
	EXPECT_EQ(0u, menuhandlerQvMode(MENUOP_CHECKHIDDEN, &qvmode, nullptr));
}

TEST_F(SoloMission, UnlockRuleFollowsTheHardestCompletion)
{
	// A row opens up to the hardest difficulty at which the row before it was done, or at a
	// difficulty where it has a time itself. Row 16 instead looks at rows 0 to 15 together, and
	// the special rows look at row 16 and their own times.
	struct Case {
		const char *what;
		void (*fill)();
		s32 stage;
		const char *expect;
	} cases[] = {
		{"row 0 at 1 opens row 1 at 0 and 1", [] { complete(0, 1); }, 1, "01"},
		{"row 0 at 2 opens row 1 at all", [] { complete(0, 2); }, 1, "012"},
		{"row 1 itself at 0", [] { complete(1, 0); }, 1, "0"},
		{"row 16 needs rows 0-15, not only row 15", [] { complete(15, 2); }, 16, ""},
		{"row 16 with rows 0-15 at 1",
			[] {
				for (s32 s = 0; s < 16; s++) {
					complete(s, 1);
				}
			},
			16, "01"},
		{"row 16 with one of rows 0-15 only at 0",
			[] {
				// Row 7 is the weakest link: fifteen rows done at 2 do not help, and row 16 opens
				// at 0 because that is the level reached by every row before it.
				for (s32 s = 0; s < 16; s++) {
					complete(s, s == 7 ? 0 : 2);
				}
			},
			16, "0"},
		{"campaign done at 0 opens row 5 at 1",
			[] {
				// Finishing all 17 rows at 0 opens difficulty 1 on row 5 although no row has a
				// time at 1. The next case has the same times and shows that row 16 is excepted
				// from this.
				for (s32 s = 0; s <= 16; s++) {
					complete(s, 0);
				}
			},
			5, "01"},
		{"campaign done at 0 does not open row 16 at 1",
			[] {
				for (s32 s = 0; s <= 16; s++) {
					complete(s, 0);
				}
			},
			16, "0"},
		{"special row after row 16 at 1", [] { complete(16, 1); }, 18, "01"},
		{"special row above row 16's hardest needs its own lower times",
			[] {
				// Row 16 at 0 covers difficulty 0, and row 19's own time at 0 then opens 1. In the
				// next case row 20 has a time at 1 but none at 0, so the chain breaks and it stays
				// at 0.
				complete(16, 0);
				complete(19, 0);
			},
			19, "01"},
		{"special row with a gap below", [] { complete(20, 1); }, 20, "0"},
	};
	for (const Case &c : cases) {
		// The fills only add times, so without this reset one case would unlock rows for the next.
		memset(&g_GameFile, 0, sizeof(g_GameFile));
		c.fill();
		EXPECT_EQ(c.expect, unlockedAt(c.stage)) << c.what;
	}
}

TEST_F(SoloMission, CoopCompletionsCountOnlyInCoopAndCounterOp)
{
	// The index order is the reverse of besttimes: the array is indexed by difficulty and the bit
	// number is the row.
	g_GameFile.coopcompletions[1] = 1 << 0; // row 0 done at 1 in co-op only
	EXPECT_EQ("", unlockedAt(1)) << "solo";
	g_MissionConfig.iscoop = 1;
	EXPECT_EQ("01", unlockedAt(1));
	g_MissionConfig.iscoop = 0;
	g_MissionConfig.isanti = 1;
	EXPECT_EQ("01", unlockedAt(1));
}

TEST_F(SoloMission, BestTimeTexts)
{
	// The second argument, 2, is the difficulty the entry stands for; with stageindex 3 the text
	// comes from besttimes[3][2].
	menuitem hard(MENUITEMTYPE_SELECTABLE, 2, 0, 22269, soloMenuTextBestTime, menuhandlerSoloDifficulty);
	g_MissionConfig.stageindex = 3;
	// The hour part appears from 3600 seconds on: 4094 is 3600 + 8 * 60 + 14. The values 0 and
	// 4095 show placeholders instead of a time.
	struct {
		u16 seconds;
		const char *expect;
	} cases[] = {
		{0, "--:--\n"}, {1, "0m:01s"}, {3599, "59m:59s"}, {3600, "1h:00m:00s"}, {4094, "1h:08m:14s"},
		{4095, "==:==\n"},
	};
	for (const auto &c : cases) {
		g_GameFile.besttimes[3][2] = c.seconds;
		EXPECT_STREQ(c.expect, soloMenuTextBestTime(&hard)) << c.seconds;
	}
	// Row 21 is past the table, so the handler must give the empty text without indexing
	// besttimes.
	g_MissionConfig.stageindex = 21;
	EXPECT_STREQ("--:--\n", soloMenuTextBestTime(&hard)) << "no row 21";
}

TEST_F(SoloMission, DifficultyEntriesDisableLockedAndFocusTheLastPlayed)
{
	menuitem items[3] = {
		menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 22267, soloMenuTextBestTime, menuhandlerSoloDifficulty),
		menuitem(MENUITEMTYPE_SELECTABLE, 1, 0, 22268, soloMenuTextBestTime, menuhandlerSoloDifficulty),
		menuitem(MENUITEMTYPE_SELECTABLE, 2, 0, 22269, soloMenuTextBestTime, menuhandlerSoloDifficulty),
	};
	// Row 0 done at 1 opens row 1 at 0 and 1, which leaves the third entry disabled.
	complete(0, 1);
	g_MissionConfig.stageindex = 1;
	g_GameFile.autodifficulty = 1;
	std::string disabled, focus;
	for (menuitem &i : items) {
		disabled += menuhandlerSoloDifficulty(MENUOP_CHECKDISABLED, &i, nullptr) ? 'x' : '.';
		focus += menuhandlerSoloDifficulty(MENUOP_CHECKPREFOCUSED, &i, nullptr) ? 'f' : '.';
	}
	EXPECT_EQ("..x", disabled);
	EXPECT_EQ("ff.", focus) << "the last one that answers yes (difficulty 1) takes the focus";
	// Difficulty 2 is locked for this row, yet the counter-op handler leaves the entry enabled.
	EXPECT_EQ(0u, menuhandlerAntiDifficulty(MENUOP_CHECKDISABLED, &items[2], nullptr)) << "counter-op never";
}

TEST_F(SoloMission, CustomModeSliderLabels)
{
	menuitem health(MENUITEMTYPE_SLIDER, 1, 0, 21719, 255, menuhandlerQvModeSetting);
	// The scale is not linear: the middle positions 127 and 128 both read 100%, the ends 10% and
	// 1000%. In a network mode the label stays at 100% whatever the slider holds.
	struct {
		u32 value;
		s32 netmode;
		const char *expect;
	} cases[] = {
		{0, 0, "10%\n"}, {127, 0, "100%\n"}, {128, 0, "100%\n"}, {255, 0, "1000%\n"}, {0, 1, "100%\n"},
		{255, 2, "100%\n"},
	};
	for (const auto &c : cases) {
		g_NetMode = c.netmode;
		// The caller owns the label buffer and the handler writes into it; the longest text here,
		// "1000%\n", takes seven bytes with its terminator.
		char label[16] = {};
		handlerdata data = {};
		data.slider.value = c.value;
		data.slider.label = label;
		menuhandlerQvModeSetting(MENUOP_GETSLIDERLABEL, &health, &data);
		EXPECT_STREQ(c.expect, label) << c.value << " netmode " << c.netmode;
	}
	g_NetMode = 0;

	// The accepted settings: the multipliers, difficulty 2, the overview in place of both dialogs.
	handlerdata data = {};
	data.slider.value = 255;
	menuhandlerQvModeSetting(MENUOP_SET, &health, &data);
	EXPECT_EQ(255, g_MissionConfig.qvmodehealth);
	// Two dialogs are stacked the way a player reaches the settings. Accepting removes both before
	// opening the overview, so the depth ends at 1, not 3.
	menuPushDialog(&g_SoloMissionDifficultyMenuDialog);
	menuPushDialog(&g_QvModeSettingsMenuDialog);
	menuhandlerAcceptQvModeSettings(MENUOP_SET, nullptr, nullptr);
	EXPECT_EQ(1, g_MissionConfig.qvmode);
	EXPECT_EQ(2, g_MissionConfig.difficulty);
	// Slider position 255 becomes the factor 10, matching the 1000% label.
	EXPECT_FLOAT_EQ(10.0f, g_MissionConfig.qvmodehealthf);
	// An ASSERT, because the next line dereferences the dialog.
	ASSERT_NE(nullptr, g_Menus[0].curdialog);
	EXPECT_EQ(&g_AcceptMissionMenuDialog, g_Menus[0].curdialog->definition);
	EXPECT_EQ(1, g_Menus[0].depth);
}

TEST_F(SoloMission, BuddyCountsFollowCoopCompletionsAndTheSecondController)
{
	// The expected count is the full co-op difficulty minus the chosen one plus 2, and at least 1:
	// done at 2 and playing at 1 gives 3, done at 2 and playing at 2 gives 2.
	struct {
		s32 fullcoop; // highest difficulty with all 17 rows done in co-op, -1 none
		u8 difficulty;
		s32 expect;
	} cases[] = {{-1, 0, 1}, {-1, 2, 1}, {0, 0, 2}, {1, 0, 3}, {2, 0, 4}, {2, 2, 2}, {2, 1, 3}};
	for (const auto &c : cases) {
		memset(g_GameFile.coopcompletions, 0, sizeof(g_GameFile.coopcompletions));
		if (c.fullcoop >= 0) {
			// Seventeen low bits, one for each of rows 0 to 16. The lower difficulties stay empty,
			// so a full set at a harder one counts by itself.
			g_GameFile.coopcompletions[c.fullcoop] = 0x1ffff;
		}
		g_MissionConfig.difficulty = c.difficulty;
		EXPECT_EQ(c.expect, getMaxAiBuddies()) << c.fullcoop << " at " << (int)c.difficulty;
	}
	memset(g_GameFile.coopcompletions, 0, sizeof(g_GameFile.coopcompletions));
	// Bit 0 is missing, so row 0 keeps the set from being full.
	g_GameFile.coopcompletions[0] = 0x1fffe; // one row short
	g_MissionConfig.difficulty = 0;
	EXPECT_EQ(1, getMaxAiBuddies());

	// With a second controller option 0 is the human partner, one option more.
	g_MenuFakes.texts = {{22277, "human"}, {22278, "one"}, {22279, "two"}};
	handlerdata data = {};
	// The maximum is one simulant here, so two options mean the human partner plus "one". Choosing
	// option 0 stores 0 simulants, which is how a human partner is recorded.
	g_JoyConnectedControllers = 0x3;
	menuhandlerCoopBuddy(MENUOP_GETOPTIONCOUNT, nullptr, &data);
	EXPECT_EQ(2u, data.dropdown.value);
	EXPECT_EQ("human", text(menuhandlerCoopBuddy, MENUOP_GETOPTIONTEXT, nullptr, 0));
	data.dropdown.value = 0;
	menuhandlerCoopBuddy(MENUOP_SET, nullptr, &data);
	EXPECT_EQ(0, g_Vars.numaibuddies);
	// Without the second controller the human option goes and the rest move up: option 0 now means
	// one simulant.
	g_JoyConnectedControllers = 0x1;
	menuhandlerCoopBuddy(MENUOP_GETOPTIONCOUNT, nullptr, &data);
	EXPECT_EQ(1u, data.dropdown.value);
	EXPECT_EQ("one", text(menuhandlerCoopBuddy, MENUOP_GETOPTIONTEXT, nullptr, 0));
	// This query also changes state: the stored 0 no longer fits the list, so it is raised to 1
	// and index 0 is returned.
	menuhandlerCoopBuddy(MENUOP_GETSELECTEDINDEX, nullptr, &data);
	EXPECT_EQ(0u, data.dropdown.value);
	EXPECT_EQ(1, g_Vars.numaibuddies) << "a stored human partner becomes one simulant without the controller";
	EXPECT_EQ(1u, g_Vars.modifiedfiles & 1);

	// Opening the options lowers a count above the maximum.
	g_Vars.numaibuddies = 4;
	menudialogCoopAntiOptions(MENUOP_DIALOGOPEN, &g_CoopOptionsMenuDialog, nullptr);
	EXPECT_EQ(1, g_Vars.numaibuddies);
}

TEST_F(SoloMission, MainPlayerListNamesTheConnectedControllers)
{
	// Options count connected controllers, not ports: option 1 is the second connected one and is
	// named "Player 3".
	g_JoyConnectedControllers = 0x5; // controllers 1 and 3
	handlerdata data = {};
	menuhandlerAntiMainPlayer(MENUOP_GETOPTIONCOUNT, nullptr, &data);
	EXPECT_EQ(2u, data.dropdown.value);
	EXPECT_EQ("Player 1", text(menuhandlerAntiMainPlayer, MENUOP_GETOPTIONTEXT, nullptr, 0));
	EXPECT_EQ("Player 3", text(menuhandlerAntiMainPlayer, MENUOP_GETOPTIONTEXT, nullptr, 1));
	// The setting stores the counter-operative, not the main player. Making the second player main
	// therefore stores 0, and the selected index is turned back the same way to give 1.
	data.dropdown.value = 1;
	menuhandlerAntiMainPlayer(MENUOP_SET, nullptr, &data);
	EXPECT_EQ(0, g_Vars.pendingantiplayernum);
	menuhandlerAntiMainPlayer(MENUOP_GETSELECTEDINDEX, nullptr, &data);
	EXPECT_EQ(1u, data.dropdown.value);
	menuitem counterop(MENUITEMTYPE_SELECTABLE, 3, 0, 0, 0, menuhandlerMainMenuCounterOperative);
	EXPECT_EQ(0u, menuhandlerMainMenuCounterOperative(MENUOP_CHECKDISABLED, &counterop, nullptr));
	g_JoyConnectedControllers = 0x1;
	EXPECT_EQ(1u, menuhandlerMainMenuCounterOperative(MENUOP_CHECKDISABLED, &counterop, nullptr));
}

TEST_F(SoloMission, TheCinemaListGrowsWithTheCampaign)
{
	g_MenuFakes.texts = {{22464, "all"}, {22466, "first"}, {22504, "last"}};
	// The option count is the number of unlocked scenes plus one for "all": 2 with nothing done,
	// since one scene is open from the start, and 39 with all 17 rows done, so the last index is
	// 38.
	struct {
		s32 completed;
		u32 options;
	} cases[] = {{0, 2}, {1, 4}, {6, 15}, {17, 39}};
	for (const auto &c : cases) {
		memset(g_GameFile.besttimes, 0, sizeof(g_GameFile.besttimes));
		for (s32 s = 0; s < c.completed; s++) {
			// Difficulties rotate through 0, 1 and 2, because a time at any of them completes the
			// row.
			complete(s, s % 3);
		}
		EXPECT_EQ(c.completed, getNumCompletedMissions());
		handlerdata data = {};
		menuhandlerCinema(MENUOP_GETOPTIONCOUNT, nullptr, &data);
		EXPECT_EQ(c.options, data.list.value) << c.completed << " rows done";
	}
	EXPECT_EQ("all", text(menuhandlerCinema, MENUOP_GETOPTIONTEXT, nullptr, 0));
	EXPECT_EQ("first", text(menuhandlerCinema, MENUOP_GETOPTIONTEXT, nullptr, 1));
	EXPECT_EQ("last", text(menuhandlerCinema, MENUOP_GETOPTIONTEXT, nullptr, 38));

	// A gap stops the count; co-op completions count too.
	memset(g_GameFile.besttimes, 0, sizeof(g_GameFile.besttimes));
	complete(1, 0);
	EXPECT_EQ(0, getNumCompletedMissions());
	// Bit 0 marks row 0 done in co-op at difficulty 2. That fills the gap, and together with the
	// solo time of row 1 the count becomes 2.
	g_GameFile.coopcompletions[2] = 1;
	EXPECT_EQ(2, getNumCompletedMissions());

	// Play all: every unlocked scene from the first.
	handlerdata data = {};
	menuPushDialog(&g_CinemaMenuDialog);
	// The zeroed data selects entry 0, "all". With two rows done five scenes are open, which is
	// the number left to play; the menu closes so that they can start.
	menuhandlerCinema(MENUOP_SET, nullptr, &data);
	EXPECT_EQ(0, g_Vars.autocutgroupcur);
	EXPECT_EQ(5, g_Vars.autocutgroupleft);
	EXPECT_EQ(nullptr, g_Menus[0].curdialog);
}

TEST_F(SoloMission, OptionHandlersReadTheirSlotClampTheVolumeAndSplitOnlyOnAChange)
{
	// Effect volume above the slider's range reads as its top.
	const u16 savedsfx = g_SfxVolume;
	handlerdata data = {};
	g_SfxVolume = 30000;
	menuhandlerSfxVolume(MENUOP_GETSLIDER, nullptr, &data);
	EXPECT_EQ(20480u, data.slider.value);
	g_SfxVolume = 100;
	menuhandlerSfxVolume(MENUOP_GETSLIDER, nullptr, &data);
	EXPECT_EQ(100u, data.slider.value);
	// SetUp does not touch this global, so the test puts it back itself.
	g_SfxVolume = savedsfx;

	// Slot 8 is the game file's solo slot 4; reverse pitch is forward pitch inverted; slots past 7 are refused.
	menuitem pitch(MENUITEMTYPE_CHECKBOX, 0, 0, 22211, 8, menuhandlerReversePitch);
	// Forward pitch on means the reverse box is clear. Ticking the box must then turn forward
	// pitch off in the same slot and set bit 0 of modifiedfiles.
	optionsSetForwardPitch(4, 1);
	EXPECT_EQ(0u, menuhandlerReversePitch(MENUOP_GET, &pitch, nullptr));
	data.checkbox.value = 1;
	menuhandlerReversePitch(MENUOP_SET, &pitch, &data);
	EXPECT_EQ(0, optionsGetForwardPitch(4));
	EXPECT_EQ(1u, g_Vars.modifiedfiles & 1);
	menuitem far(MENUITEMTYPE_CHECKBOX, 0, 0, 22211, 12, menuhandlerReversePitch);
	// Cleared so that a change made through the refused slot 12 would show.
	g_Vars.modifiedfiles = 0;
	menuhandlerReversePitch(MENUOP_SET, &far, &data);
	EXPECT_EQ(0u, g_Vars.modifiedfiles);

	// The same split changes nothing; a new one with two players closes both players' menus.
	menuFixtureReset(2);
	g_MenuFakes.screenSplit = 0;
	// g_MpPlayerNum picks whose menu a push goes to, so each player gets a dialog; it returns to 0
	// before the handler runs.
	g_MpPlayerNum = 0;
	menuPushDialog(&g_SelectMissionMenuDialog);
	g_MpPlayerNum = 1;
	menuPushDialog(&g_SoloMissionDifficultyMenuDialog);
	g_MpPlayerNum = 0;
	g_Vars.modifiedfiles = 0;
	data.dropdown.value = 0;
	menuhandlerScreenSplit(MENUOP_SET, nullptr, &data);
	EXPECT_EQ(0u, g_Vars.modifiedfiles);
	EXPECT_NE(nullptr, g_Menus[0].curdialog);
	EXPECT_NE(nullptr, g_Menus[1].curdialog);
	// A different split value takes effect: the change is marked and both menus are gone, though
	// the handler was called as player 0.
	data.dropdown.value = 1;
	menuhandlerScreenSplit(MENUOP_SET, nullptr, &data);
	EXPECT_EQ(1u, g_Vars.modifiedfiles & 1);
	EXPECT_EQ(nullptr, g_Menus[0].curdialog);
	EXPECT_EQ(nullptr, g_Menus[1].curdialog);
}

// The gun function, target and zoom range switches refine the ammunition or sight display: greyed while it is off
// in their slot (and on a refused slot), and read and set their own option.
TEST_F(SoloMission, RefiningDisplaySwitchesAreGreyedWhileTheOptionTheyRefineIsOff)
{
	// Each row pairs a handler with the setter of the option it depends on and the getter of its
	// own option. Target and zoom range share the sight display as their parent.
	const struct {
		MenuItemHandler handler;
		void (*setParent)(s32 slot, s32 enable);
		s32 (*get)(s32 slot);
	} cases[] = {
		{menuhandlerShowGunFunction, optionsSetAmmoOnScreen, optionsGetShowGunFunction},
		{menuhandlerAlwaysShowTarget, optionsSetSightOnScreen, optionsGetAlwaysShowTarget},
		{menuhandlerShowZoomRange, optionsSetSightOnScreen, optionsGetShowZoomRange},
	};
	for (const auto &c : cases) {
		// The loop variable is a reference into the array, so the pointer difference is the row
		// number shown with a failure.
		SCOPED_TRACE(&c - cases);
		// Slot 8 is the game file's solo slot 4.
		menuitem item(MENUITEMTYPE_CHECKBOX, 0, 0, 22211, 8, c.handler);
		menuitem far(MENUITEMTYPE_CHECKBOX, 0, 0, 22211, 12, c.handler);
		c.setParent(4, 0);
		EXPECT_EQ(1u, c.handler(MENUOP_CHECKDISABLED, &item, nullptr));
		c.setParent(4, 1);
		EXPECT_EQ(0u, c.handler(MENUOP_CHECKDISABLED, &item, nullptr));
		// The parent option is on in slot 4, but item far names slot 12, which stays greyed.
		EXPECT_EQ(1u, c.handler(MENUOP_CHECKDISABLED, &far, nullptr));
		handlerdata data = {};
		// On first, then off, so a handler that ignored the value would fail one of the two. The
		// getter's result is reduced to 0 or 1 because a nonzero value may be any bit.
		for (const s32 v : {1, 0}) {
			data.checkbox.value = (u32)v;
			c.handler(MENUOP_SET, &item, &data);
			EXPECT_EQ(v, c.get(4) ? 1 : 0);
			EXPECT_EQ((MenuItemHandlerResult)v, c.handler(MENUOP_GET, &item, nullptr));
		}
	}
}

TEST_F(SoloMission, InventoryEquipsPairsAndTheRemoteMineAndSwitchesDevices)
{
	s_Inv = FakeInventory();
	// List indexes and weapon numbers differ: index 1 is weapon 3, index 3 is weapon 50, the one
	// device.
	s_Inv.weapons = {WEAPON_UNARMED, 3, WEAPON_REMOTEMINE, 50};
	s_Inv.doubles = {3};
	s_Inv.devices = {{50, 0}};
	handlerdata data = {};
	menuhandlerInventoryList(MENUOP_GETOPTIONCOUNT, nullptr, &data);
	EXPECT_EQ(4u, data.list.value);
	// Both hands are set on every equip, so a single weapon puts WEAPON_NONE in hand 1 and clears
	// what was there. The remote mine fills both hands without being listed in doubles.
	struct {
		s32 index;
		std::vector<std::pair<s32, s32>> equipped;
	} cases[] = {
		{0, {{0, WEAPON_UNARMED}, {1, WEAPON_NONE}}},
		{1, {{0, 3}, {1, 3}}},
		{2, {{0, WEAPON_REMOTEMINE}, {1, WEAPON_REMOTEMINE}}},
		{3, {}}, // a device is switched, not held
	};
	for (const auto &c : cases) {
		s_Inv.equipped.clear();
		data.list.value = (uintptr_t)c.index;
		menuhandlerInventoryList(MENUOP_SET, nullptr, &data);
		EXPECT_EQ(c.equipped, s_Inv.equipped) << c.index;
	}
	EXPECT_EQ(2, s_Inv.current) << "the device did not become the current item";
	EXPECT_EQ(1, s_Inv.devices[50]);
	data.list.value = 3;
	EXPECT_EQ(1u, menuhandlerInventoryList(MENUOP_GETOPTIONCHECKED, nullptr, &data));
	// A second selection switches the device off again.
	menuhandlerInventoryList(MENUOP_SET, nullptr, &data);
	EXPECT_EQ(0, s_Inv.devices[50]);
	data.list.value = 1;
	// Moving the focus records the weapon number, 3, and not the list index.
	menuhandlerInventoryList(MENUOP_LISTITEMFOCUS, nullptr, &data);
	EXPECT_EQ(3, g_InventoryWeapon);
	data.list.value = 9;
	s_Inv.equipped.clear();
	menuhandlerInventoryList(MENUOP_SET, nullptr, &data);
	EXPECT_TRUE(s_Inv.equipped.empty()) << "an index past the list is refused";
}

TEST_F(SoloMission, WeaponPreviewPlacesTheModelOrShowsTheKeycardsCharacter)
{
	menumodel &m = g_Menus[0].menumodel;
	// Nonzero start values make the clearing visible when the weapon has no preview row.
	m.newparams = m.curparams = 7;
	func0f105948(1); // no row before weapon 2
	EXPECT_EQ(0u, m.newparams);
	EXPECT_EQ(0u, m.curparams);

	// Placed before the call so that matching sees just the lines logged from here on. The catalog
	// is empty, so the model lookup fails with one miss, yet the placement values are still set.
	const LogMark mark;
	func0f105948(3);
	EXPECT_EQ(1u, mark.matching("CATALOG.MISS: weapon menu preview weaponnum=3").size()) << "no catalog here";
	EXPECT_EQ(8, m.loaddelay);
	EXPECT_FLOAT_EQ(23.3f, m.displacex);
	EXPECT_FLOAT_EQ(6.414f, m.currotx);
	EXPECT_FLOAT_EQ(-1.0f, m.zoom);

	// Keycards take another path: newparams selects a character instead of a weapon model, and the
	// two cards give different values.
	func0f105948(WEAPON_KEYCARD48);
	EXPECT_EQ(0xa01ffffu, m.newparams);
	EXPECT_EQ(120, m.zoomtimer60);
	EXPECT_FLOAT_EQ(-0.2f, m.curroty);
	func0f105948(WEAPON_KEYCARD49);
	EXPECT_EQ(0x400ffffu, m.newparams);
	EXPECT_EQ(nullptr, m.partvisibility);
}

// Adds a catalog with one map to the base fixture, so that a stage id resolves to a number and a
// start can run to its stage request.
class MissionStart : public SoloMission {
protected:
	void SetUp() override
	{
		// Must come first: it zeroes g_Vars, which would wipe the stage and simulant count set
		// below.
		SoloMission::SetUp();
		assetCatalogInit();
		assetCatalogRegisterMap("base:defection", 0x30, "");
		// Differs from the registered 0x30, so a start counts as a new stage and not a retry.
		g_Vars.stagenum = 0x5a;
		g_Vars.numaibuddies = 1;
	}
	// The catalog is global, and the preview test above relies on finding it empty.
	void TearDown() override { assetCatalogClear(); }
};

TEST_F(MissionStart, LogsSetsThePlayerSlotsAndRequestsTheStage)
{
	// A player number of -1 means nobody has that role. Simulants take no player slot, so co-op
	// with them still counts one player. In counter-op the pending number becomes the
	// counter-operative and the other player becomes the main one.
	struct {
		const char *what;
		u8 coop, anti;
		s32 buddies, pendinganti;
		u8 joys;
		s32 varek, coopnum, antinum, players;
		const char *mode;
	} cases[] = {
		{"campaign", 0, 0, 1, 0, 1, 0, -1, -1, 1, "CAMPAIGN"},
		{"co-op with simulants", 1, 0, 2, 0, 1, 0, -1, -1, 1, "COOP"},
		{"co-op with a human partner", 1, 0, 0, 0, 3, 0, 1, -1, 2, "COOP"},
		{"counter-op, player 1 main", 0, 1, 0, 1, 3, 0, -1, 1, 2, "COUNTEROP"},
		{"counter-op, player 2 main", 0, 1, 0, 0, 3, 1, -1, 0, 2, "COUNTEROP"},
	};
	for (const auto &c : cases) {
		g_MenuFakes.stageChanges.clear();
		g_MissionConfig.iscoop = c.coop;
		g_MissionConfig.isanti = c.anti;
		g_Vars.numaibuddies = c.buddies;
		g_Vars.pendingantiplayernum = c.pendinganti;
		g_JoyConnectedControllers = c.joys;
		// Resolves the id to 0x30 and stores both; the log line and the requested stage are
		// checked against them.
		missionSetStageByCatalog("base:defection");
		g_MissionConfig.stageindex = 0;
		const LogMark mark;
		menuhandlerAcceptMission(MENUOP_SET, nullptr, nullptr);
		const std::string expect = std::string("GAMELOOP.") + c.mode
			+ ": menuhandlerAcceptMission entry stage_id='base:defection' stagenum=0x30 stageindex=0 diff=0";
		// Stops the test if no line was logged, because the next check reads element 0.
		ASSERT_EQ(1u, mark.matching("menuhandlerAcceptMission entry").size()) << c.what;
		EXPECT_EQ(expect, mark.matching("menuhandlerAcceptMission entry")[0]) << c.what;
		EXPECT_EQ(c.varek, g_Vars.varekplayernum) << c.what;
		EXPECT_EQ(c.coopnum, g_Vars.coopplayernum) << c.what;
		EXPECT_EQ(c.antinum, g_Vars.antiplayernum) << c.what;
		EXPECT_EQ(c.players, s_NumPlayersSet) << c.what;
		ASSERT_EQ(1u, g_MenuFakes.stageChanges.size()) << c.what;
		EXPECT_EQ(0x30, g_MenuFakes.stageChanges[0]) << c.what;
		EXPECT_EQ(0, g_Vars.restartlevel) << c.what;
	}
}

TEST_F(MissionStart, TheCurrentStageIsARetryAndAnUnknownIdKeepsTheTableStage)
{
	// The running stage now equals the one the id resolves to, which is what turns the start into
	// a retry and sets restartlevel.
	g_Vars.stagenum = 0x30;
	missionSetStageByCatalog("base:defection");
	LogMark mark;
	menuhandlerAcceptMission(MENUOP_SET, nullptr, nullptr);
	ASSERT_EQ(1u, mark.matching(" RETRY").size());
	EXPECT_EQ(1, g_Vars.restartlevel);

	g_Vars.stagenum = 0x5a;
	g_Vars.restartlevel = 0;
	g_MenuFakes.stageChanges.clear();
	// Set before the lookup, so that an id the catalog does not know has a number to fall back on;
	// the start then requests 0x33.
	g_MissionConfig.stagenum = 0x33;
	missionSetStageByCatalog("base:nowhere");
	EXPECT_STREQ("base:nowhere", g_MissionConfig.stage_id);
	EXPECT_EQ(0x33, g_MissionConfig.stagenum) << "an unresolved id leaves the number";
	// A fresh mark leaves out the RETRY line of the first start.
	mark = LogMark();
	menuhandlerAcceptMission(MENUOP_SET, nullptr, nullptr);
	EXPECT_EQ(0u, mark.matching(" RETRY").size());
	ASSERT_EQ(1u, g_MenuFakes.stageChanges.size());
	EXPECT_EQ(0x33, g_MenuFakes.stageChanges[0]);
	EXPECT_EQ(0x33, g_MissionConfig.stagenum);
	EXPECT_EQ(0, g_Vars.restartlevel);

	// Ids are cut at 63 characters; an empty one clears the id and leaves the number.
	const std::string longid(80, 'a');
	missionSetStageByCatalog(longid.c_str());
	EXPECT_EQ(63u, strlen(g_MissionConfig.stage_id));
	missionSetStageByCatalog("");
	EXPECT_STREQ("", g_MissionConfig.stage_id);
	EXPECT_EQ(0x33, g_MissionConfig.stagenum);
	// Sets the number directly, without an id or a catalog lookup.
	missionSetStagenum(0x5c);
	EXPECT_EQ(0x5c, g_MissionConfig.stagenum);
}

} // namespace
