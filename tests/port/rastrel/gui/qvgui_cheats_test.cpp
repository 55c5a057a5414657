// The cheats hub on the headless GUI context, opened through the real menu
// engine over the real cheat handlers and earned rule: the per-group
// dialogs redirected to their tabs, the tab wrap, the exclusive pair and
// the buddy radios, Turn Off All, the unlock hints, and the Unlock All
// confirmation whose Yes turns the locked rows into checkboxes.
#include "qvgui_fixture.h"

#include "imgui_internal.h"

#include <map>
#include <string>
#include <vector>

#include "actionmap.h"
#include "assetcatalog_svc.h"
#include "game/cheats.h"
#include "game/gamefile.h"
#include "game/menurender.h"
#include "menupool.h"
#include "qvgui_cheats_internal.h"
#include "system.h"

using namespace guitest;

// Ids of the menu sounds asked for since the last clear. A test clears the list just before the
// step it checks, so that sounds from opening the hub don't count.
static std::vector<s32> s_Sounds;
// Texts by text id, as langGet gives them to the code under test. The pointer handed out goes
// straight into the stored string, so it holds only until that entry is set again or the map is
// cleared.
static std::map<s32, std::string> s_Texts;

extern "C" void __real_menuPlaySound(s32 menusound);
// Stands in for menuPlaySound through the linker's symbol wrapping: the id is noted and nothing is
// passed on to the real function.
extern "C" void __wrap_menuPlaySound(s32 menusound)
{
	s_Sounds.push_back(menusound);
}

/* Only the texts a test sets; every other text is empty, so the rows show their fallback names. */
extern "C" char *__wrap_langGet(s32 textid)
{
	// Static, so that the pointer stays good after the return. Callers get a plain char pointer,
	// which is why this is a writable array and not a literal.
	static char empty[1];
	auto it = s_Texts.find(textid);
	return it == s_Texts.end() ? empty : it->second.data();
}

namespace {

// Window name under which the hub's items are recorded; drawn() and click() look labels up in this
// window only.
const char *const kHub = "##cheats_hub";

QvguiCheatsState state(void)
{
	QvguiCheatsState s;
	qvguiCheatsGetState(&s);
	return s;
}

// Reads the enabled bit from the two 32-bit banks: ids 0 to 31 lie in bank 0, higher ones in bank
// 1 after taking off 32. Id 20 is bit 20 of bank 0, id 35 would be bit 3 of bank 1.
bool enabled(s32 id)
{
	return id < 32 ? (g_CheatsEnabledBank0 >> id) & 1 : (g_CheatsEnabledBank1 >> (id - 32)) & 1;
}

// Each test starts with the screens registered, no menu open, nothing earned and nothing enabled.
// Tests then write just the best times their cheats need, so the earned rule itself decides which
// rows are unlocked.
class CheatsHub : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// Comes before the registration: registering a second time without a reset does nothing,
		// and the hub's state, such as the remembered tab, would carry over from the test before.
		qvguiCheatsResetForTests();
		qvguiMenuCheatsRegister();
		menuStageReset();
		menupoolReleaseAll();
		// With all best times zero no stage counts as completed, so the time and completion cheats
		// are locked and their rows show dashes.
		memset(&g_GameFile, 0, sizeof(g_GameFile));
		g_CheatsEnabledBank0 = g_CheatsEnabledBank1 = 0;
		s_Sounds.clear();
		s_Texts.clear();
	}
	void TearDown() override
	{
		// The menu is closed before the base class tears the GUI down, and the banks are cleared
		// so that no enabled cheat reaches another test.
		menuStageClose();
		g_CheatsEnabledBank0 = g_CheatsEnabledBank1 = 0;
		GuiTest::TearDown();
	}
	/* One frame in which the menu action is pressed. */
	void press(s32 action)
	{
		// Writes player 0's action state directly and clears it after one frame, so a later frame
		// can't take it for a second press. Effects that need another frame to show, such as a tab
		// change, are waited for by the caller.
		actionmapGetState(0, action)->pressed = 1;
		actionmapGetState(0, action)->held = 1;
		menuFrames();
		actionmapGetState(0, action)->pressed = 0;
		actionmapGetState(0, action)->held = 0;
	}
	void openHub(void)
	{
		menuPushRootDialog(&g_CheatsMenuDialog, MENUROOT_MAINMENU);
		menuFrames(3);
	}
	/* Opens the hub, steps its tab bar once with tabAction and gives the tab it landed on. */
	s32 openHubAndStep(s32 tabAction)
	{
		openHub();
		press(tabAction);
		menuFrames(2);
		return state().tab;
	}
	// Looks for the label among the items recorded for the hub window. The local record only
	// serves callers that don't want the item's id, box and status flags.
	static bool drawn(const char *label, QvguiRecItem *out = nullptr)
	{
		QvguiRecItem it;
		return qvguiItemRecFind(kHub, label, out ? out : &it) != 0;
	}
	/* Clicks the hub item with that label, as a mouse would. */
	bool click(const char *label)
	{
		return menuClick(kHub, label);
	}
	// Definition of player 0's current dialog, null once the menu is closed. Tests compare it by
	// address with the global dialog definitions.
	const menudialogdef *current(void) const
	{
		return g_Menus[0].curdialog ? g_Menus[0].curdialog->definition : nullptr;
	}
	bool played(s32 id) const
	{
		return countOf(s_Sounds, id) > 0;
	}
};

TEST_F(CheatsHub, RegistersOnceWithItsLogLine)
{
	// The log position is taken before the action, so that lines written earlier, here by SetUp's
	// own registration, are not counted.
	const u32 since = sysLogEntryGetSequence();
	qvguiCheatsResetForTests();
	qvguiMenuCheatsRegister();
	qvguiMenuCheatsRegister();
	EXPECT_EQ(1, logCount("qvgui_menu_cheats: Registered (hub + 6 sub-redirects + 2 modals)", since));
}

TEST_F(CheatsHub, TheConsoleWeaponsDialogShowsTheHubOnTheWeaponsTab)
{
	g_GameFile.besttimes[0][0] = 200; // stage 0 completed: Classic Sight (15) is earned
	openHub();
	ASSERT_EQ(&g_CheatsMenuDialog, current());
	EXPECT_EQ(SC_TAB_FUN, state().tab);
	// An earned Weapons cheat is absent from the Fun tab, so finding it further down proves that
	// the tab's content changed too.
	EXPECT_FALSE(drawn("Classic Sight"));

	const u32 since = sysLogEntryGetSequence();
	menuPushDialog(&g_CheatsWeaponsMenuDialog);
	menuFrames(3);
	EXPECT_EQ(&g_CheatsMenuDialog, current()) << "the group dialog leaves at once";
	EXPECT_EQ(SC_TAB_WEAPONS, state().tab);
	// -1 means that no tab request is waiting: the redirect's request has been used up, and later
	// frames won't force the tab again.
	EXPECT_EQ(-1, state().pendingTab);
	EXPECT_EQ(1, logCount("MENU_IMGUI: Cheats sub-dialog redirect (dialog=", since));
	EXPECT_EQ(1, logCount(" tab=3)", since));
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=cheats edge=redirect", since));
	QvguiRecItem it;
	ASSERT_TRUE(drawn("Classic Sight", &it)) << "the Weapons rows are drawn";
	// ImGui sets the checkable flag on checkboxes, so this tells a real checkbox from a row that
	// only shows the name.
	EXPECT_TRUE(it.status & ImGuiItemStatusFlags_Checkable);
	EXPECT_TRUE(drawn("----------")) << "the locked Weapons rows hide their names";
	EXPECT_FALSE(drawn("Hurricane Fists"));

	// The five group dialogs map to their tabs. The hub, the confirmation and null give -1, which
	// means no redirect.
	const struct {
		menudialogdef *def;
		s32 tab;
	} groups[] = { { &g_CheatsFunMenuDialog, SC_TAB_FUN }, { &g_CheatsGameplayMenuDialog, SC_TAB_GAMEPLAY },
		{ &g_CheatsSoloWeaponsMenuDialog, SC_TAB_SOLO_WEAPONS }, { &g_CheatsWeaponsMenuDialog, SC_TAB_WEAPONS },
		{ &g_CheatsBuddiesMenuDialog, SC_TAB_BUDDIES }, { &g_CheatsMenuDialog, -1 },
		{ &g_CheatsConfirmUnlockMenuDialog, -1 } };
	for (const auto &g : groups) {
		EXPECT_EQ(g.tab, sc_tabForDialog(g.def));
	}
	EXPECT_EQ(-1, sc_tabForDialog(nullptr));
}

TEST_F(CheatsHub, TheHubReopensOnTheTabItWasLeftOn)
{
	openHub();
	menuPushDialog(&g_CheatsBuddiesMenuDialog);
	menuFrames(3);
	ASSERT_EQ(SC_TAB_BUDDIES, state().tab);
	press(ACTION_CANCEL_USE);
	menuFrames();
	ASSERT_EQ(nullptr, current());
	// Taken after the hub was closed, so only the second opening is counted.
	const u32 since = sysLogEntryGetSequence();
	openHub();
	EXPECT_EQ(1, logCount("MENU_IMGUI: Cheats hub OPEN (tab=4)", since));
	EXPECT_EQ(SC_TAB_BUDDIES, state().tab);
	EXPECT_TRUE(drawn("Velvet Vantis")) << "the tab bar shows the remembered tab, not its first";
	// Further frames make sure the tab bar doesn't fall back to its first tab after the opening
	// frames.
	menuFrames(3);
	EXPECT_EQ(SC_TAB_BUDDIES, state().tab);
}

TEST_F(CheatsHub, ALockedRowShowsItsHintOnlyWhileHovered)
{
	openHub();
	QvguiRecItem it;
	ASSERT_TRUE(drawn("----------", &it));
	// ImGui keeps a tooltip's window after it has gone, so finding it is not enough. WasActive
	// tells of an earlier frame, hence the several frames after each mouse move.
	auto tooltipShown = [] {
		ImGuiWindow *w = ImGui::FindWindowByName("##Tooltip_00");
		return w && w->WasActive;
	};
	ImGuiIO &io = ImGui::GetIO();
	io.AddMousePosEvent((it.x0 + it.x1) / 2.0f, (it.y0 + it.y1) / 2.0f);
	menuFrames(3);
	EXPECT_TRUE(tooltipShown());
	io.AddMousePosEvent(1.0f, 1.0f);
	menuFrames(3);
	EXPECT_FALSE(tooltipShown());
	EXPECT_EQ(0u, g_CheatsEnabledBank0);
}

TEST_F(CheatsHub, TheFirstUseNoticeClosesOnOkAcceptOrCancel)
{
	openHub();
	// 0 clicks OK, 1 presses accept, 2 presses cancel. The hub stays open below, so each pass can
	// push the notice again.
	for (s32 how = 0; how < 3; how++) {
		menuPushDialog(&g_CheatsWarningMenuDialog);
		menuFrames(3);
		ASSERT_EQ(&g_CheatsWarningMenuDialog, current()) << how;
		EXPECT_TRUE(state().warnOpen);
		const u32 since = sysLogEntryGetSequence();
		s_Sounds.clear();
		if (how == 0) {
			QvguiRecItem it;
			ASSERT_TRUE(qvguiItemRecFind("##cheats_warning_modal", "OK", &it));
			menuClickItem(it);
		} else {
			press(how == 1 ? ACTION_USE : ACTION_CANCEL_USE);
			EXPECT_TRUE(played(13)) << how;
		}
		menuFrames(2);
		EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=cheats edge=warning_close", since)) << how;
		EXPECT_EQ(&g_CheatsMenuDialog, current()) << "the hub stays under it, " << how;
		EXPECT_FALSE(state().warnOpen);
	}
}

TEST_F(CheatsHub, TabStepsWrapBothWays)
{
	openHub();
	ASSERT_EQ(SC_TAB_FUN, state().tab);
	s_Sounds.clear();
	press(ACTION_MENU_TAB_PREV);
	menuFrames(2);
	EXPECT_EQ(SC_TAB_BUDDIES, state().tab) << "previous from Fun";
	EXPECT_TRUE(played(0));
	EXPECT_TRUE(drawn("Velvet Vantis")) << "the Buddies radios are drawn";
	press(ACTION_MENU_TAB_NEXT);
	menuFrames(2);
	EXPECT_EQ(SC_TAB_FUN, state().tab) << "next from Buddies";
	EXPECT_TRUE(drawn("Tiny Mode") || drawn("----------"));
	EXPECT_FALSE(drawn("Velvet Vantis"));
	// The presses come in consecutive frames with no settling between them, and each must still
	// move one tab: with five tabs, five steps end on Fun again.
	for (s32 i = 0; i < 5; i++) {
		press(ACTION_MENU_TAB_NEXT);
	}
	menuFrames(2);
	EXPECT_EQ(SC_TAB_FUN, state().tab) << "five steps come round";
}

TEST_F(CheatsHub, QueensburyRulesAndEnemyRocketsExcludeEachOther)
{
	// 80 seconds beats the 90 second limit; a zero would mean not completed.
	g_GameFile.besttimes[0][1] = 80;  // 20: stage 0 on Special Agent under 1:30
	g_GameFile.besttimes[12][0] = 1;  // 18: stage 12 completed
	// A reset hub opens on Fun, so a single step forward lands on Gameplay.
	ASSERT_EQ(SC_TAB_GAMEPLAY, openHubAndStep(ACTION_MENU_TAB_NEXT));
	s_Sounds.clear();
	ASSERT_TRUE(click("Enemy Rockets"));
	EXPECT_TRUE(enabled(18));
	EXPECT_TRUE(played(8));
	ASSERT_TRUE(click("Marquis of Queensbury Rules"));
	EXPECT_TRUE(enabled(20));
	EXPECT_FALSE(enabled(18)) << "enabling 20 drops 18";
	ASSERT_TRUE(click("Enemy Rockets"));
	EXPECT_TRUE(enabled(18));
	EXPECT_FALSE(enabled(20)) << "and the reverse";
	// Cleared so that the check for 9, the sound of switching off, sees this click alone;
	// switching on plays 8.
	s_Sounds.clear();
	ASSERT_TRUE(click("Enemy Rockets"));
	EXPECT_FALSE(enabled(18));
	EXPECT_TRUE(played(9));
	// A locked row refuses the click.
	ASSERT_TRUE(click("----------"));
	EXPECT_EQ(0u, g_CheatsEnabledBank0);
	EXPECT_EQ(0u, g_CheatsEnabledBank1);
}

TEST_F(CheatsHub, AcceptTogglesTheFocusedRowAndNotTheActionBar)
{
	g_GameFile.besttimes[1][0] = 1; // 6 Slo-mo Single Player, the Fun tab's last row
	openHub();
	ImGuiIO &io = ImGui::GetIO();
	// From Back the keyboard's up moves the focus to the row above it.
	io.AddKeyEvent(ImGuiKey_UpArrow, true);
	menuFrames();
	io.AddKeyEvent(ImGuiKey_UpArrow, false);
	menuFrames(2);
	// Zero means that nothing has the focus, so this rules out comparing two empty ids below.
	ASSERT_NE(0u, ImGui::GetFocusID());
	QvguiRecItem it;
	ASSERT_TRUE(drawn("Slo-mo Single Player", &it));
	ASSERT_EQ(it.id, ImGui::GetFocusID());
	s_Sounds.clear();
	// Accept could go to the focused row or to the button highlighted in the action bar. The bit
	// set and the hub still open show that the row took it.
	press(ACTION_USE);
	EXPECT_TRUE(enabled(6));
	EXPECT_TRUE(played(8));
	EXPECT_EQ(&g_CheatsMenuDialog, current()) << "Back did not fire";
	menuFrames(2);
	press(ACTION_USE);
	EXPECT_FALSE(enabled(6));
	EXPECT_TRUE(played(9));
}

TEST_F(CheatsHub, BuddiesAreExclusiveAndTurnOffAllLeavesNoBuddy)
{
	g_GameFile.besttimes[1][2] = 100; // 22 Pugilist
	g_GameFile.besttimes[6][1] = 100; // 23 Hotshot
	g_GameFile.besttimes[5][0] = 1;   // 10 Tiny Mode
	// A cheat that is no buddy, enabled directly: choosing among the buddies must leave it on, and
	// Turn Off All must clear it.
	g_CheatsEnabledBank0 = 1u << 10;
	ASSERT_EQ(SC_TAB_BUDDIES, openHubAndStep(ACTION_MENU_TAB_PREV));
	s_Sounds.clear();
	ASSERT_TRUE(click("Pugilist"));
	EXPECT_TRUE(enabled(22));
	EXPECT_TRUE(played(3));
	ASSERT_TRUE(click("Hotshot"));
	EXPECT_TRUE(enabled(23));
	EXPECT_FALSE(enabled(22)) << "choosing a buddy drops the previous one";
	ASSERT_TRUE(click("Velvet Vantis"));
	EXPECT_FALSE(enabled(22));
	EXPECT_FALSE(enabled(23)) << "row 0 is no buddy";
	EXPECT_TRUE(enabled(10));
	// Chosen again so that Turn Off All finds both a buddy and Tiny Mode to clear.
	ASSERT_TRUE(click("Hotshot"));

	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(click("Turn Off All"));
	EXPECT_EQ(0u, g_CheatsEnabledBank0);
	EXPECT_EQ(0u, g_CheatsEnabledBank1);
	EXPECT_EQ(1, logCount("MENU_IMGUI: Cheats -- Turn Off All cheats", since));
	// Asks the real handler, not the drawn radio, whether row 0 is selected; param is the row's
	// number.
	menuitem row0;
	row0.param = 0;
	EXPECT_NE(0, (s32)cheatMenuHandleBuddyCheckbox(MENUOP_GET, &row0, nullptr)) << "buddy row 0 selected again";
	EXPECT_TRUE(drawn("Velvet Vantis"));
	EXPECT_EQ(&g_CheatsMenuDialog, current());
}

TEST_F(CheatsHub, UnlockHintsNameTheStageDifficultyAndTwoDigitSeconds)
{
	// Stage 16 is the highest one the cases name. The hint joins the two name parts with nothing
	// between, giving "Stage0:B".
	for (s32 i = 0; i <= 16; i++) {
		s_Texts[g_SoloStages[i].name1] = "Stage" + std::to_string(i);
		s_Texts[g_SoloStages[i].name2] = ":B";
	}
	// Times are split into minutes and two-digit seconds: 123 is 2 x 60 + 3 and reads 2:03, 331 is
	// 5 x 60 + 31 and reads 5:31. A cheat earned by completion alone has no time in its hint.
	const struct {
		s32 cheat;
		const char *hint;
	} cases[] = {
		{ 20, "Locked.\nComplete Stage0:B on Special Agent in under 1:30 to unlock." }, // 90 s
		{ 0, "Locked.\nComplete Stage2:B on Agent in under 2:03 to unlock." },          // 123 s
		{ 3, "Locked.\nComplete Stage16:B on Velnar Agent in under 5:31 to unlock." },  // 331 s
		{ 6, "Locked.\nComplete Stage1:B on Agent to unlock." },                         // completion
	};
	for (const auto &c : cases) {
		char hint[256];
		sc_buildUnlockTooltip(c.cheat, hint, sizeof(hint));
		EXPECT_STREQ(c.hint, hint) << c.cheat;
	}
	// A stage name past the hint's room: cut to 255 characters and terminated.
	s_Texts[g_SoloStages[1].name1] = std::string(400, 'x');
	// Larger than the hint's own limit, so the 255 characters come from that limit and not from
	// this buffer.
	char big[400];
	sc_buildUnlockTooltip(6, big, sizeof(big));
	EXPECT_EQ(255u, strlen(big));
	// Seven characters and the terminator fit, which cuts the hint right after "Locked."; here the
	// caller's size is the limit.
	char small[8];
	sc_buildUnlockTooltip(20, small, sizeof(small));
	EXPECT_STREQ("Locked.", small);
	// NUM_CHEATS is one past the last id. The buffer still holds the long hint, so the check shows
	// that it is emptied and not left alone.
	sc_buildUnlockTooltip(NUM_CHEATS, big, sizeof(big));
	EXPECT_STREQ("", big);

	// Names: Tiny Mode always, else the text when it has one, else the fallback.
	s_Texts[g_Cheats[7].nametextid] = "Big Heads";
	EXPECT_STREQ("Tiny Mode", sc_localizedCheatName(10, "x"));
	EXPECT_STREQ("Big Heads", sc_localizedCheatName(7, "Brontak Mode"));
	EXPECT_STREQ("Invincible", sc_localizedCheatName(2, "Invincible"));
}

TEST_F(CheatsHub, UnlockAllIgnoresAcceptForTwoFramesThenYesEarnsEveryCheat)
{
	openHub();
	EXPECT_TRUE(drawn("----------"));
	EXPECT_FALSE(drawn("Tiny Mode"));
	// The action bar counts 0 Turn Off All, 1 Unlock All, 2 Back. The presses below walk 2, 1, 0,
	// 2, 0, 1 and so cross both ends.
	EXPECT_EQ(2, state().actionFocus) << "Back is highlighted";
	press(ACTION_MENU_LEFT);
	EXPECT_EQ(1, state().actionFocus);
	press(ACTION_MENU_LEFT);
	press(ACTION_MENU_LEFT);
	EXPECT_EQ(2, state().actionFocus) << "left wraps from Turn Off All to Back";
	press(ACTION_MENU_RIGHT);
	EXPECT_EQ(0, state().actionFocus) << "right wraps from Back to Turn Off All";
	press(ACTION_MENU_RIGHT);
	ASSERT_EQ(1, state().actionFocus);
	menuFrames();

	u32 since = sysLogEntryGetSequence();
	press(ACTION_USE);
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=cheats edge=unlock_all", since));
	menuFrames();
	ASSERT_EQ(&g_CheatsConfirmUnlockMenuDialog, current());
	ASSERT_TRUE(state().unlockOpen);
	// Frame in which the confirmation opened; accept is ignored while no more than two frames have
	// passed since.
	const s32 opened = state().unlockOpenFrame;
	EXPECT_LE(guiFrames() - opened, 2);
	press(ACTION_USE); // within two frames of opening
	// The press has itself run a frame, so one is taken off. If it had come later than two frames,
	// the checks below would prove nothing about the guard.
	EXPECT_LE(guiFrames() - 1 - opened, 2);
	EXPECT_EQ(&g_CheatsConfirmUnlockMenuDialog, current()) << "accept in the first two frames does nothing";
	EXPECT_EQ(0, logCount("Unlock Everything applied", since));
	menuFrames(2);

	since = sysLogEntryGetSequence();
	press(ACTION_USE);
	EXPECT_EQ(1, logCount("MENU_IMGUI: Cheats -- Unlock Everything applied", since));
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=warning_modal edge=confirm", since));
	EXPECT_FALSE(state().unlockOpen);
	menuFrames(3);
	EXPECT_EQ(&g_CheatsMenuDialog, current());
	for (s32 i = 0; i < NUM_CHEATS; i++) {
		EXPECT_NE(0u, cheatIsUnlocked(i)) << i;
	}
	QvguiRecItem it;
	ASSERT_TRUE(drawn("Tiny Mode", &it)) << "the locked rows became checkboxes";
	EXPECT_TRUE(it.status & ImGuiItemStatusFlags_Checkable);
	EXPECT_FALSE(drawn("----------"));
}

TEST_F(CheatsHub, CancelLeavesTheConfirmationAndTheHub)
{
	openHub();
	press(ACTION_MENU_LEFT);
	menuFrames();
	press(ACTION_USE);
	// Waits past the two frames in which the confirmation ignores accept, so the cancel is tested
	// on its own.
	menuFrames(4);
	ASSERT_EQ(&g_CheatsConfirmUnlockMenuDialog, current());
	u32 since = sysLogEntryGetSequence();
	press(ACTION_CANCEL_USE);
	menuFrames();
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=warning_modal edge=cancel", since));
	EXPECT_EQ(&g_CheatsMenuDialog, current());
	EXPECT_EQ(0u, cheatIsUnlocked(10)) << "No unlocks nothing";
	menuFrames(2);
	since = sysLogEntryGetSequence();
	// The first cancel closed only the confirmation; this one reaches the hub, which is the root
	// dialog, so no dialog remains.
	press(ACTION_CANCEL_USE);
	menuFrames();
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=cheats edge=back", since));
	EXPECT_EQ(nullptr, current());
}

} // namespace
