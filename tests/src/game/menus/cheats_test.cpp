/*
 * Cheats against a game file written by each test and a real player table.
 * The language texts, the inventory's all-guns switch and the pak layer's
 * companion probe answer through link wraps, so texts are predictable and the
 * immediate effects can be counted.
 */
#include "game/cheats.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "assetcatalog_svc.h"
#include "game/gamefile.h"
#include "game/stagetable.h"
#include "player_table.h"

namespace {

// Filled on first use by __wrap_langGet() and kept for the whole process, so an entry that a test
// overrides stays in force until that test erases it.
std::map<s32, std::string> s_Texts;
std::vector<std::pair<s32, s32>> s_AllGunsCalls; // (player, enable)
std::vector<std::string> s_PakCalls;
s32 s_CompanionPresent;

} // namespace

extern "C" {

/* Text n reads "t<n>"; the name of cheat 0 carries a second line to show where names are cut. */
char *__wrap_langGet(s32 textid)
{
	auto it = s_Texts.find(textid);
	if (it == s_Texts.end()) {
		it = s_Texts.emplace(textid, textid == 21579 ? "Melee\nsecond line" : "t" + std::to_string(textid)).first;
	}
	// Map entries do not move when others are added, so the pointer stays valid while the caller
	// fetches more texts.
	return it->second.data();
}

void __wrap_invSetAllGuns(s32 enable)
{
	// The player number is stored with the call because the switch itself takes no player: it acts
	// on whoever is current.
	s_AllGunsCalls.emplace_back(g_Vars.currentplayernum, enable);
}

void __wrap_func0f14a52c(void)
{
	s_PakCalls.push_back("raise");
}

void __wrap_func0f14a560(void)
{
	s_PakCalls.push_back("lower");
}

s32 __wrap_tvpakIsAnyQorvaneVell(void)
{
	s_PakCalls.push_back("probe");
	return s_CompanionPresent;
}
}

namespace {

class CheatsTest : public qvtest::PlayerTableTest {
protected:
	void SetUp() override
	{
		PlayerTableTest::SetUp();
		// A zero best time means the stage was never finished, so each test starts with no cheat
		// earned and no companion flag.
		memset(&g_GameFile, 0, sizeof(g_GameFile));
		g_Vars.normmplayerisrunning = 0;
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		s_AllGunsCalls.clear();
		s_PakCalls.clear();
		s_CompanionPresent = 0;
		cheatsInit();
	}

	/* Earns every cheat: every stage finished on every difficulty in one second. */
	static void earnAll()
	{
		for (auto &stage : g_GameFile.besttimes) {
			for (u16 &t : stage) {
				// One second is nonzero, so it counts as finished, and it is not above any timed
				// cheat's target.
				t = 1;
			}
		}
	}

	// Toggles a cheat the way the menu does, through the handler with an item whose param is the
	// cheat's id. The handler may refuse, so tests check the result with ticked().
	static u32 set(s32 id)
	{
		menuitem item(MENUITEMTYPE_CHECKBOX, (u8)id, 0, 0, 0, nullptr);
		return (u32)cheatCheckboxMenuHandler(MENUOP_SET, &item, nullptr);
	}

	static bool ticked(s32 id)
	{
		menuitem item(MENUITEMTYPE_CHECKBOX, (u8)id, 0, 0, 0, nullptr);
		return cheatCheckboxMenuHandler(MENUOP_GET, &item, nullptr) != 0;
	}

	// Chooses a row of the buddies dialog. The param is the buddy's cheat id, except that 0 stands
	// for the row without a buddy, not for cheat 0.
	static void buddy(s32 param)
	{
		menuitem item(MENUITEMTYPE_CHECKBOX, (u8)param, 0, 0, 0, nullptr);
		cheatMenuHandleBuddyCheckbox(MENUOP_SET, &item, nullptr);
	}

	static bool buddyTicked(s32 param)
	{
		menuitem item(MENUITEMTYPE_CHECKBOX, (u8)param, 0, 0, 0, nullptr);
		return cheatMenuHandleBuddyCheckbox(MENUOP_GET, &item, nullptr) != 0;
	}

	/* The help line with `item` focused in `def`, as the menu player sees it. */
	static std::string marquee(menudialogdef *def, menuitem *item)
	{
		static menudialog dialog;
		dialog = {};
		dialog.definition = def;
		dialog.focuseditem = item;
		g_MpPlayerNum = 0;
		g_Menus[0].curdialog = &dialog;
		// The text is copied into a string before the dialog is taken away, so a later call cannot
		// change what this one returned.
		std::string text = cheatGetMarquee(nullptr);
		g_Menus[0].curdialog = nullptr;
		return text;
	}
};

// For a completion cheat the result is a count, not a bit mask: each difficulty with a best time
// adds one and the companion flag adds one more. Cheat 6 finished on difficulties 0 and 2 gives 2,
// where a mask would give 5; cheat 26 with two difficulties and the flag gives 3. A timed cheat
// instead compares the time with its target, 123 seconds for cheat 0.
TEST_F(CheatsTest, UnlockFollowsBestTimesCompletionsAndCompanionFlag)
{
	struct Case {
		const char *what;
		s32 cheat;
		s32 stage, difficulty;
		u16 best;
		s32 stage2, difficulty2; // a second best time (-1: none)
		bool companion;
		u32 expect;
	} cases[] = {
		{"timed, equal to the target", 0, 2, 0, 123, -1, -1, false, 1},
		{"timed, one second over", 0, 2, 0, 124, -1, -1, false, 0},
		{"timed, on another difficulty", 0, 2, 1, 60, -1, -1, false, 0},
		{"timed, never finished, companion flag", 0, 2, 0, 0, -1, -1, true, 1},
		{"timed without companion row, companion flag", 2, 8, 0, 0, -1, -1, true, 0},
		{"completion on two difficulties", 6, 1, 0, 500, 1, 2, false, 2},
		{"completion on two difficulties, companion", 26, 16, 0, 500, 16, 1, true, 3},
		{"completion of another stage", 6, 2, 0, 500, -1, -1, false, 0},
		{"id out of range", 35, 2, 0, 1, -1, -1, true, 0},
	};
	for (const Case &c : cases) {
		// Clears the previous case's times and also its companion flag, which would otherwise
		// unlock later cases.
		memset(&g_GameFile, 0, sizeof(g_GameFile));
		g_GameFile.besttimes[c.stage][c.difficulty] = c.best;
		if (c.stage2 >= 0) {
			g_GameFile.besttimes[c.stage2][c.difficulty2] = 77;
		}
		if (c.companion) {
			gamefileSetFlag(GAMEFILEFLAG_CHEATMENU_CART);
		}
		EXPECT_EQ(cheatIsUnlocked(c.cheat), c.expect) << c.what;
	}
}

TEST_F(CheatsTest, LookupsByStageNameTheFirstMatchingRow)
{
	EXPECT_EQ(cheatGetByCompletedStageIndex(2), 27); // 34 is a completion cheat of stage 2 as well
	EXPECT_EQ(cheatGetByCompletedStageIndex(20), -1);
	EXPECT_EQ(cheatGetByTimedStageIndex(2, 0), 0);
	EXPECT_EQ(cheatGetByTimedStageIndex(4, 2), 33);
	EXPECT_EQ(cheatGetByTimedStageIndex(2, 1), -1);
	EXPECT_EQ(cheatGetTime(17), 479);
	EXPECT_STREQ(cheatGetName(34), "t21710");
	// Every timed row has its own stage and difficulty.
	for (s32 i = 0; i < NUM_CHEATS; i++) {
		if (!(g_Cheats[i].flags & CHEATFLAG_COMPLETION)) {
			// The lookup returns the first match, so if two timed rows shared a stage and
			// difficulty, the later one would get the earlier one's index here.
			EXPECT_EQ(cheatGetByTimedStageIndex(g_Cheats[i].stage_index, g_Cheats[i].difficulty), i);
		}
	}
}

TEST_F(CheatsTest, CheckboxTogglesEarnedCheatsAndKeeps18And20Exclusive)
{
	set(12);
	EXPECT_FALSE(ticked(12)) << "a locked cheat is not toggled";

	earnAll();
	set(20);
	set(18);
	EXPECT_TRUE(ticked(18));
	EXPECT_FALSE(ticked(20));
	set(20);
	EXPECT_TRUE(ticked(20));
	EXPECT_FALSE(ticked(18));

	set(7);
	set(20); // switching off touches nothing else
	EXPECT_FALSE(ticked(20));
	EXPECT_TRUE(ticked(7));
	// In the first bank the bit number is the cheat's id. Cheat 18 is clear as well, so switching
	// 20 off did not bring back the cheat it had replaced.
	EXPECT_EQ(g_CheatsEnabledBank0, 1u << 7);

	set(33);
	// Ids from 32 on live in the second bank at bit id - 32, so cheat 33 is bit 1.
	EXPECT_EQ(g_CheatsEnabledBank1, 1u << 1);
	set(33);
	EXPECT_EQ(g_CheatsEnabledBank1, 0u);
}

TEST_F(CheatsTest, BuddyRowsKeepAtMostOneBuddy)
{
	// The row without a buddy holds no bit of its own: it reads as ticked while no buddy is
	// enabled.
	EXPECT_TRUE(buddyTicked(0));
	buddy(24);
	EXPECT_FALSE(buddyTicked(24)) << "a locked buddy changes nothing";

	earnAll();
	set(7);
	buddy(22);
	buddy(24);
	EXPECT_TRUE(buddyTicked(24));
	EXPECT_FALSE(buddyTicked(22));
	EXPECT_FALSE(buddyTicked(0));
	// Sets several buddies at once, which the handler would not allow, to show that row 0 clears
	// them all and not just the last one chosen. Cheat 7, which is no buddy, must survive.
	g_CheatsEnabledBank0 |= 1u << 23 | 1u << 25;
	buddy(0);
	EXPECT_TRUE(buddyTicked(0));
	EXPECT_EQ(g_CheatsEnabledBank0, 1u << 7);
}

TEST_F(CheatsTest, StageStartDropsSoloOnlyCheatsOutsideSolo)
{
	// The solo-only cheats are 8, 9 and 27 to 33: 0x1f << 27 covers 27 to 31, and the low two bits
	// of the second bank are 32 and 33.
	const u32 solo0 = 1u << 8 | 1u << 9 | 0x1fu << 27;
	const u32 solo1 = 0x3;
	const u32 other0 = 1u << 7 | 1u << 12 | 1u << 26;
	const u32 other1 = 1u << 2; // cheat 34
	struct Case {
		const char *what;
		s32 coop, anti, mp, stagenum;
		u32 expect0, expect1;
	} cases[] = {
		{"solo", -1, -1, 0, 0x1d, solo0 | other0, solo1 | other1},
		{"co-op", 1, -1, 0, 0x1d, other0, other1},
		{"counter-op", -1, 1, 0, 0x1d, other0, other1},
		{"match", -1, -1, 1, 0x1d, other0, other1},
		{"training stage", -1, -1, 0, STAGE_CITRAINING_NUM, 0, 0},
	};
	for (const Case &c : cases) {
		g_CheatsEnabledBank0 = solo0 | other0;
		g_CheatsEnabledBank1 = solo1 | other1;
		g_Vars.coopplayernum = c.coop;
		g_Vars.antiplayernum = c.anti;
		g_Vars.normmplayerisrunning = c.mp;
		g_Vars.stagenum = c.stagenum;
		// Builds the active banks from the enabled ones, dropping what the current mode does not
		// allow. The enabled banks hold the player's choice and must stay whole, so that a later
		// solo stage gets all of it back.
		cheatsReset();
		EXPECT_EQ(g_CheatsActiveBank0, c.expect0) << c.what;
		EXPECT_EQ(g_CheatsActiveBank1, c.expect1) << c.what;
		EXPECT_EQ(cheatIsActive(33), (c.expect1 & 2) != 0) << c.what;
		EXPECT_EQ(g_CheatsEnabledBank0, solo0 | other0) << c.what << ": the choice is kept";
	}
}

TEST_F(CheatsTest, TurnOffAllClearsTheChoiceButNotTheStageInProgress)
{
	g_CheatsEnabledBank0 = 1u << 6;
	g_CheatsEnabledBank1 = 1u << 2;
	g_Vars.stagenum = 0x1d;
	cheatsReset();
	menuitem item(MENUITEMTYPE_SELECTABLE, 0, 0, 21712, 0, cheatMenuHandleTurnOffAllCheats);
	cheatMenuHandleTurnOffAllCheats(MENUOP_SET, &item, nullptr);
	EXPECT_EQ(g_CheatsEnabledBank0 | g_CheatsEnabledBank1, 0u);
	// The handler clears only the enabled banks. The active banks were filled by cheatsReset()
	// above and keep their bits until the next stage start.
	EXPECT_TRUE(cheatIsActive(6));
	EXPECT_TRUE(cheatIsActive(34));
}

TEST_F(CheatsTest, StageStartAppliesInvincibilityToAllAndAllGunsToALonePlayer)
{
	struct Case {
		const char *what;
		s32 players, mp;
		size_t allguns;
	} cases[] = {
		{"lone player", 1, 0, 1},
		{"two players", 2, 0, 0},
		{"lone player in a match", 1, 1, 0},
	};
	for (const Case &c : cases) {
		allocate({.count = c.players, .coop = c.players > 1 ? 1 : -1});
		g_Vars.normmplayerisrunning = c.mp;
		setCurrentPlayerNum(0);
		s_AllGunsCalls.clear();
		// Enables cheats 2 and 3, the two whose effects on the players show at once when the stage
		// starts.
		g_CheatsEnabledBank0 = 1u << 2 | 1u << 3;
		cheatsReset();
		for (s32 i = 0; i < c.players; i++) {
			EXPECT_EQ(g_Vars.players[i]->invincible, 1) << c.what << " player " << i;
		}
		// Invincibility reaches every player, yet the player who was current before the reset must
		// still be current after it.
		EXPECT_EQ(g_Vars.currentplayernum, 0) << c.what;
		ASSERT_EQ(s_AllGunsCalls.size(), c.allguns) << c.what;
		if (c.allguns) {
			EXPECT_EQ(s_AllGunsCalls[0], std::make_pair(0, 1));
		}
		cheatDeactivate(2);
		cheatDeactivate(3);
		EXPECT_EQ(g_Vars.players[0]->invincible, 0) << c.what;
		EXPECT_FALSE(cheatIsActive(2));
		// Deactivating adds one more call where the all-guns switch was used at the start, so a
		// lone player ends with 2 calls; the other cases stay at 0.
		EXPECT_EQ(s_AllGunsCalls.size(), c.allguns * 2) << c.what;
	}
}

TEST_F(CheatsTest, LabelsShowLockedTextTinyModeOrName)
{
	menuitem tiny(MENUITEMTYPE_CHECKBOX, 10, 0, 0, 0, nullptr);
	menuitem shield(MENUITEMTYPE_CHECKBOX, 12, 0, 0, 0, nullptr);
	EXPECT_STREQ(cheatGetNameIfUnlocked(&tiny), "t21578");
	earnAll();
	// Once unlocked, cheat 10 gets a fixed label in place of its language text, while
	// cheatGetName() still returns the text. Other cheats, such as 12, use the language text in
	// both.
	EXPECT_STREQ(cheatGetNameIfUnlocked(&tiny), "Tiny Mode");
	EXPECT_STREQ(cheatGetName(10), "t21589");
	EXPECT_STREQ(cheatGetNameIfUnlocked(&shield), "t21591");
}

TEST_F(CheatsTest, HelpLineNamesHowToEarnTheFocusedCheat)
{
	g_SoloStages[2] = {0, 100, 101, 0};
	g_SoloStages[4] = {0, 200, 201, 0};
	menuitem timedcompanion(MENUITEMTYPE_CHECKBOX, 0, 0, 0, 0, nullptr);
	menuitem completion(MENUITEMTYPE_CHECKBOX, 7, 0, 0, 0, nullptr);
	menuitem nobuddy(MENUITEMTYPE_CHECKBOX, 0, 0, 0, 0, nullptr);
	menuitem select(MENUITEMTYPE_SELECTABLE, 0, 0, 0, 0, nullptr);

	// 2:03 is the 123-second target of cheat 0. Its name is cut at the newline, so "second line"
	// is missing and the companion hint t21636 follows "Melee" directly.
	EXPECT_EQ(marquee(&g_CheatsWeaponsMenuDialog, &timedcompanion),
		"t21632 t100: t101 t21634 t22267 t21635 2:03 t21633 Melee" "t21636\n");
	EXPECT_EQ(marquee(&g_CheatsFunMenuDialog, &completion), "t21632 t200: t201 t21633 t21586\n");
	// The same param 0 that means cheat 0 in the weapons dialog is the row without a buddy here,
	// so the dialog decides how the id is read.
	EXPECT_EQ(marquee(&g_CheatsBuddiesMenuDialog, &nobuddy), "t21638: t21613");
	EXPECT_EQ(marquee(&g_CheatsFunMenuDialog, &select), "t21637");
	EXPECT_EQ(marquee(&g_CheatsFunMenuDialog, nullptr), "t21637");
	// A focused item that is no checkbox, no item at all, or no dialog definition all fall back to
	// the general text.
	EXPECT_EQ(marquee(nullptr, nullptr), "t21637");

	earnAll();
	EXPECT_EQ(marquee(&g_CheatsFunMenuDialog, &completion), "t21631: t21586\n");
	menuitem buddy24(MENUITEMTYPE_CHECKBOX, 24, 0, 0, 0, nullptr);
	EXPECT_EQ(marquee(&g_CheatsBuddiesMenuDialog, &buddy24), "t21638: t21603\n");
}

TEST_F(CheatsTest, HelpLineStaysInsideItsBuffer)
{
	s_Texts[21632] = std::string(400, 'x');
	menuitem timed(MENUITEMTYPE_CHECKBOX, 0, 0, 0, 0, nullptr);
	const std::string text = marquee(&g_CheatsWeaponsMenuDialog, &timed);
	// The text fills the buffer up to its last byte, which is left for the terminator.
	EXPECT_EQ(text.size(), sizeof(g_CheatMarqueeString) - 1);
	// Without this, later tests in the same process would still get the 400 characters instead of
	// "t21632".
	s_Texts.erase(21632);
}

TEST_F(CheatsTest, DialogsProbeForTheCompanionAndRecordIt)
{
	cheatMenuHandleDialog(MENUOP_DIALOGOPEN, &g_CheatsMenuDialog, nullptr);
	EXPECT_FALSE(gamefileHasFlag(GAMEFILEFLAG_CHEATMENU_CART));
	// The companion appears only after the dialog has opened, so the flag can be set only if
	// closing probes again.
	s_CompanionPresent = 1;
	cheatMenuHandleDialog(MENUOP_DIALOGCLOSE, &g_CheatsMenuDialog, nullptr);
	EXPECT_TRUE(gamefileHasFlag(GAMEFILEFLAG_CHEATMENU_CART));
	EXPECT_EQ(s_PakCalls, (std::vector<std::string>{"raise", "probe", "probe", "lower"}));
}

TEST_F(CheatsTest, UnlockEverythingEarnsEveryCheat)
{
	menuitem item(MENUITEMTYPE_SELECTABLE, 0, 0, 22206, 0, menuhandlerUnlockEverything);
	menuhandlerUnlockEverything(MENUOP_SET, &item, nullptr);
	for (s32 i = 0; i < NUM_CHEATS; i++) {
		EXPECT_NE(cheatIsUnlocked(i), 0u) << i;
	}
}

TEST_F(CheatsTest, GroupDialogsListTheirCheatsWithLabelsAndHandlers)
{
	struct Case {
		menudialogdef *def;
		std::vector<s32> ids;
	} cases[] = {
		{&g_CheatsFunMenuDialog, {7, 10, 16, 17, 6}},
		{&g_CheatsGameplayMenuDialog, {2, 1, 20, 13, 14, 12, 18, 21, 34}},
		{&g_CheatsSoloWeaponsMenuDialog, {27, 28, 30, 31, 32, 33, 8, 9}},
		{&g_CheatsWeaponsMenuDialog, {15, 19, 0, 4, 5, 29, 26, 3}},
	};
	for (const Case &c : cases) {
		std::vector<s32> ids;
		s32 marquees = 0;
		for (menuitem *it = c.def->items; it->type != MENUITEMTYPE_END; it++) {
			if (it->type == MENUITEMTYPE_CHECKBOX) {
				ids.push_back(it->param);
				EXPECT_EQ(it->handler, cheatCheckboxMenuHandler);
				// The label comes from a function instead of a fixed text, which lets a row change
				// from the locked text to the cheat's name.
				EXPECT_EQ(it->param2.kind, MENUREF_ITEMFN);
			}
			marquees += it->type == MENUITEMTYPE_MARQUEE;
		}
		// Vectors compare in order, so moving a row inside its dialog fails here just as a missing
		// row does.
		EXPECT_EQ(ids, c.ids);
		EXPECT_EQ(marquees, 1);
		EXPECT_EQ(c.def->handler, cheatMenuHandleDialog);
	}
	EXPECT_EQ(g_CheatsConfirmUnlockMenuDialog.type, MENUDIALOGTYPE_DANGER);
	EXPECT_EQ(g_CheatsWarningMenuDialog.type, MENUDIALOGTYPE_SUCCESS);
}

} // namespace
