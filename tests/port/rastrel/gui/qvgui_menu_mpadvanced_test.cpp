// The combat simulator's setup hubs on the headless GUI, opened through the
// real menu engine, hot-swap registry and menu graph over the console setup
// dialogs and their handlers (the setup menu's texts from the test's own
// language bank): the one registration line, every push row's
// edge and dialog with its right-side text (the three player setup paths
// alike), the handler rows' console actions, the five quick-team
// arrangements with only their controls and no gaps, the finished quick-team
// setup going on to quick go, and back on every screen with the opening
// frame's press ignored.
#include "qvgui_fixture.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "assetcatalog_svc.h"
#include "bootsvc.h"
#include "game/bossfile.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "langmanifest.h"
#include "menupool.h"
#include "mpsetups.h"
#include "qvgui_internal.h"
#include "qvgui_menu_mpadvanced.h"
#include "qvgui_typeddialog.h"
#include "qvgui_widgets.h"
#include "system.h"

using namespace guitest;

extern "C" {
// These need C linkage to match the unmangled symbols. The push table below compares dialogs by
// address and calls the name function directly.
extern struct menudialogdef g_MpScenarioMenuDialog;
extern struct menudialogdef g_MpQuickTeamScenarioMenuDialog;
char *mpGetCurrentPlayerName(struct menuitem *item);
}

namespace {

// Answer of the wrapped cancel query. It is a held level and not a single press: while it is true
// every query reports a cancel, so a test must set it back before using other input.
bool s_Cancel = false;
// Sound ids in the order they were asked for. The tests below expect 3 for an activated row or
// button and 13 for leaving a screen.
std::vector<s32> s_Sounds;
std::vector<std::string> s_Titles;

/* A text drawn through the draw list: where its line's middle is. */
struct DrawnText {
	std::string text;
	// Only y is centred; x stays at the text's left edge. A 16 pixel high text drawn at (100, 40)
	// is stored as (100, 48), so a hit test asks whether the text starts inside a row.
	ImVec2 mid;
};
std::vector<DrawnText> s_Texts;

struct DrawnSelectable {
	std::string label;
	ImVec2 min, max;
};
std::vector<DrawnSelectable> s_Selectables;

// Takes ImGui's pointer pair: with an end pointer the text is cut there, without one it runs to
// its terminator. A null start becomes "(null)", because building a std::string from a null
// pointer is undefined.
std::string s_str(const char *b, const char *e)
{
	return b ? (e ? std::string(b, e) : std::string(b)) : std::string("(null)");
}

} // namespace

extern "C" {

// With the linker's symbol wrapping, calls to the unprefixed name land here. The real query is not
// passed on to, so keys and pads cannot cancel a screen in these tests; only s_Cancel does.
s32 __wrap_qvguiMenuCancelPressed(void)
{
	return s_Cancel ? 1 : 0;
}

void __wrap_qvguiPlaySound(s32 id)
{
	s_Sounds.push_back(id);
}

void __real_qvguiDrawQvDialog(f32 x, f32 y, f32 w, f32 h, const char *title, s32 focused);
// Notes the title and then draws the frame for real, so the screen's own drawing stays unchanged.
void __wrap_qvguiDrawQvDialog(f32 x, f32 y, f32 w, f32 h, const char *title, s32 focused)
{
	s_Titles.push_back(s_str(title, nullptr));
	__real_qvguiDrawQvDialog(x, y, w, h, title, focused);
}

void __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e);
// The mangled name is ImDrawList::AddText(const ImVec2 &, ImU32, const char *, const char *), with
// the object passed as an explicit first argument. It fits this one overload only: another
// signature in ImGui means another symbol, and the text records would stay empty.
void __wrap__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e)
{
	const ImVec2 size = ImGui::CalcTextSize(b, e);
	s_Texts.push_back({ s_str(b, e), ImVec2(pos.x, pos.y + size.y / 2.0f) });
	__real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(dl, pos, col, b, e);
}

bool __real__ZN5ImGui10SelectableEPKcbiRK6ImVec2(const char *label, bool selected, int flags, const ImVec2 &size);
bool __wrap__ZN5ImGui10SelectableEPKcbiRK6ImVec2(const char *label, bool selected, int flags, const ImVec2 &size)
{
	// The real call has to come first, since GetItemRectMin and GetItemRectMax describe the item
	// submitted last. Its result is returned untouched, as the screens act on it when a row is
	// clicked.
	const bool r = __real__ZN5ImGui10SelectableEPKcbiRK6ImVec2(label, selected, flags, size);
	s_Selectables.push_back({ s_str(label, nullptr), ImGui::GetItemRectMin(), ImGui::GetItemRectMax() });
	return r;
}

} // extern "C"

namespace {

// What a test needs to know of one screen: the dialog that opens it, the ImGui window its items
// are recorded under, and the title it must draw.
struct Screen {
	menudialogdef *def;
	const char *window;
	const char *title;
	/* Its buttons and dropdowns besides the rows. */
	std::vector<const char *> controls;
};

// Must stand before kScreens, which copies it while being initialised; within one source file such
// objects are built in order of definition.
const std::vector<const char *> kQuickTeamButtons = { "Players Only", "Players and Simulants", "Player Teams",
	"Players vs. Simulants", "Player-Simulant Teams" };

// The tests pick screens by index: 0 and 1 are the full game setups, 2 quick go, 4 the quick team
// setup, 5 and 6 the stuff screens, 7 to 9 the player setups. A new entry in the middle shifts
// these. "Save Alice" holds only for the fixture's player, who has no file id.
const Screen kScreens[] = {
	{ &g_MpAdvancedSetupMenuDialog, "##mp_adv", "Game Setup", {} },
	{ &g_MpAdvancedSetupViaAdvChallengeMenuDialog, "##mp_adv_c", "Game Setup", {} },
	{ &g_MpQuickGoMenuDialog, "##mp_qg", "Quick Go", {} },
	{ &g_MpQuickTeamMenuDialog, "##mp_qt_root", "Quick Team", kQuickTeamButtons },
	{ &g_MpQuickTeamGameSetupMenuDialog, "##mp_qtgs", "Game Setup", { "Finished Setup", "Save Settings" } },
	{ &g_MpStuffMenuDialog, "##mp_stuff", "Stuff", { "Lock", "Split" } },
	{ &g_MpStuffViaAdvChallengeMenuDialog, "##mp_stuff_c", "Stuff", { "Lock", "Split" } },
	{ &g_MpPlayerSetupViaAdvMenuDialog, "##mp_psh_a", "Player Setup", { "Save Alice" } },
	{ &g_MpPlayerSetupViaAdvChallengeMenuDialog, "##mp_psh_ac", "Player Setup", { "Save Alice" } },
	{ &g_MpPlayerSetupViaQuickGoMenuDialog, "##mp_psh_qg", "Player Setup", { "Save Alice" } },
};

/* The setup menu's language bank, with the texts the hubs show from it. */
constexpr s32 kMenuBank = 40;
// A text id is the bank shifted left by 9 plus the index in the bank: 40 * 512 + 38 = 20518, and
// the copy text is index 39.
constexpr s32 kSavePlayerText = 20518;
constexpr s32 kSavePlayerCopyText = 20519;

/* The first line of a console text, as the rows show it. */
std::string firstLine(const char *text)
{
	// A null text counts as empty. Without a newline find gives npos and the whole text is kept;
	// "Alice\n" becomes "Alice".
	std::string s = text ? text : "";
	return s.substr(0, s.find('\n'));
}

bool contains(const std::vector<std::string> &v, const std::string &s)
{
	for (const std::string &x : v) {
		if (x == s) {
			return true;
		}
	}
	return false;
}

// Puts the global menu, player and match state into a fixed start for each test, and offers
// helpers that open a dialog, record one frame and find rows in that record.
class MpAdvanced : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// The GUI start registered it in an earlier test's context already.
		qvguiMenuMpAdvancedResetRegistrationForTests();
		qvguiMenuMpAdvancedRegister();
		menuStageReset();
		menupoolReleaseAll();
		memset(g_PlayerConfigsArray, 0, sizeof(g_PlayerConfigsArray));
		memcpy(g_PlayerConfigsArray[0].base.name, "Alice\n", 7);
		memset(g_BossFile.teamnames, 0, sizeof(g_BossFile.teamnames));
		// Copies the four characters without a terminator; the zeroing above supplies it, so that
		// memset has to come first.
		memcpy(g_BossFile.teamnames[0], "Red\n", 4);
		memcpy(g_BossFile.teamnames[1], "Blue\n", 5);
		g_MpSetup.scenario = MPSCENARIO_COMBAT;
		// Teams start switched off and all players on team 0, so a test that later finds the flag
		// set or a player on team 1 knows that the menus did it.
		g_MpSetup.options &= ~MPOPTION_TEAMSENABLED;
		g_MpCurrentSetup = -1;
		g_Vars.mpquickteam = 0;
		memset(g_Vars.mpplayerteams, 0, sizeof(g_Vars.mpplayerteams));
		s_Cancel = false;
		s_Sounds.clear();
		installTexts();
	}
	void TearDown() override
	{
		// The old bank goes back before the test's table is freed, so the global never points at
		// freed memory. This also covers a test that has set the bank to null, because the table
		// is kept in m_Bank as well.
		g_LangBanks[kMenuBank] = m_BankBefore;
		free(m_Bank);
		menuStageClose();
		memset(g_PlayerConfigsArray, 0, sizeof(g_PlayerConfigsArray));
		GuiTest::TearDown();
	}
	/* The combat scenario's short name and the two save-player texts. */
	void installTexts(void)
	{
		const s32 shortname = g_MpScenarioOverviews[MPSCENARIO_COMBAT].shortname;
		// The table built below replaces this one bank, so the scenario's name must live in it;
		// otherwise the row's text would come from somewhere else.
		ASSERT_EQ(shortname >> 9, kMenuBank);
		// The manifest wants the index inside the bank, which is the id's low 9 bits: 20518 & 511
		// = 38. The doubled backslash leaves a JSON escape that turns into a real newline, as the
		// console texts have.
		const std::string json = "{\"strings\":[{\"index\":" + std::to_string(shortname & 511) +
			",\"text\":\"Combat\\n\"},{\"index\":" + std::to_string(kSavePlayerText & 511) +
			",\"text\":\"Save Alice\\n\"},{\"index\":" + std::to_string(kSavePlayerCopyText & 511) +
			",\"text\":\"Save Copy of Alice\\n\"}]}";
		size_t size = 0;
		s32 err = 0;
		// The returned table belongs to the fixture and is freed in TearDown. On failure it is
		// null and err goes into the message.
		m_Bank = langManifestBuildBankTable(json.c_str(), json.size(), &size, &err);
		ASSERT_NE(m_Bank, nullptr) << err;
		m_BankBefore = g_LangBanks[kMenuBank];
		g_LangBanks[kMenuBank] = m_Bank;
	}
	void open(menudialogdef *def)
	{
		// Opens the dialog as a menu root and runs three frames, which takes the screen past its
		// opening frame. The sounds are cleared last, so a later count covers only what the test
		// itself does.
		menuPushRootDialog(def, MENUROOT_MPSETUP);
		menuFrames(3);
		s_Sounds.clear();
	}
	void close(void)
	{
		menuStageClose();
		menuStageReset();
	}
	/* One frame, with its texts, titles and selectables. */
	void drawFrame(void)
	{
		// Nothing else empties these lists, and every drawn frame adds to them. Clearing first
		// makes row() and rightText() see this frame alone; otherwise a row that is gone could
		// still be found.
		s_Texts.clear();
		s_Titles.clear();
		s_Selectables.clear();
		menuFrames();
	}
	static bool drawn(const char *window, const char *label)
	{
		// Looks in the recorder of named items, which suits buttons and dropdowns. The hub rows
		// are searched by row() instead, through the text drawn over their selectable.
		QvguiRecItem it;
		return qvguiItemRecFind(window, label, &it) != 0;
	}
	/* The hub row of the last frame drawn whose label text sits inside it. */
	static bool row(const std::string &label, QvguiRecItem *out)
	{
		// The same text may also be drawn outside a row, as in a title, so a match counts only
		// when a selectable contains it. The first such pair wins, and the row takes the
		// selectable's rectangle.
		for (const DrawnText &t : s_Texts) {
			if (t.text != label) {
				continue;
			}
			for (const DrawnSelectable &s : s_Selectables) {
				if (t.mid.x >= s.min.x && t.mid.x <= s.max.x && t.mid.y >= s.min.y && t.mid.y <= s.max.y) {
					*out = QvguiRecItem{ 0, s.min.x, s.min.y, s.max.x, s.max.y, 0, 0 };
					return true;
				}
			}
		}
		return false;
	}
	/* Another text drawn inside that row. */
	static std::string rightText(const QvguiRecItem &r, const std::string &label)
	{
		// Gives the first text in the rectangle that differs from the label, or an empty string
		// when the label stands alone.
		for (const DrawnText &t : s_Texts) {
			if (t.text != label && t.mid.x >= r.x0 && t.mid.x <= r.x1 && t.mid.y >= r.y0 && t.mid.y <= r.y1) {
				return t.text;
			}
		}
		return "";
	}
	/* Clicks a button by its label, else a hub row by its text. */
	static bool click(const char *window, const char *label)
	{
		// The named item is tried first. The fallback reads the last recorded frame, so
		// drawFrame() must have run before a row can be clicked this way.
		if (menuClick(window, label)) {
			return true;
		}
		QvguiRecItem it;
		if (!row(label, &it)) {
			return false;
		}
		menuClickItem(it);
		return true;
	}
	/* A console handler closed the menus and asked the menu tick for this
	 * setup root; the tick (not linked here) opens it so. */
	static void openRequestedRoot(menudialogdef *def)
	{
		EXPECT_EQ(onScreen(), nullptr);
		// A failed ASSERT leaves only this helper and not the calling test, which is why the
		// callers check onScreen() again afterwards.
		ASSERT_EQ(g_MenuData.prevmenudialog, def);
		ASSERT_EQ(g_MenuData.prevmenuroot, MENUROOT_MPSETUP);
		menuPushRootDialog(g_MenuData.prevmenudialog, g_MenuData.prevmenuroot);
		// The request is used up here, so the next one is not mistaken for this one. Unlike
		// open(), this helper keeps s_Sounds, and callers can still count the sound of the click
		// that made the request.
		g_MenuData.prevmenudialog = nullptr;
		g_MenuData.prevmenuroot = -1;
		menuFrames(3);
	}
	static menudialogdef *onScreen(void)
	{
		// The first player's current dialog, or null once the menus are closed.
		return g_Menus[0].curdialog ? g_Menus[0].curdialog->definition : nullptr;
	}

	// Owned by the fixture; m_BankBefore is only borrowed, to be put back.
	u8 *m_Bank = nullptr;
	u8 *m_BankBefore = nullptr;
};

TEST_F(MpAdvanced, RegisterAllBindsTheTenScreensWithOneLine)
{
	qvguiMenuWarningResetRegistrationForTests();
	qvguiMenuMpAdvancedResetRegistrationForTests();
	qvguiHotswapInit();
	const u32 since = sysLogEntryGetSequence();
	qvguiMenusRegisterAll();
	// Registering once more after the full registration must not log again, hence the exact count
	// of 1 for both calls together.
	qvguiMenuMpAdvancedRegister();
	EXPECT_EQ(logCount("MENU_IMGUI: Batch 7 MP Advanced Setup registered (10 dialogs)", since), 1);

	for (const Screen &s : kScreens) {
		SCOPED_TRACE(s.window);
		open(s.def);
		drawFrame();
		EXPECT_TRUE(drawn(s.window, "Back")) << "not drawn by its screen";
		EXPECT_TRUE(contains(s_Titles, s.title));
		for (const char *control : s.controls) {
			EXPECT_TRUE(drawn(s.window, control)) << control;
		}
		close();
	}
}

// One row that pushes a dialog: where it stands, the graph edge its click must log, and the dialog
// that must then be on top.
struct PushCase {
	menudialogdef *hub;
	const char *window;
	const char *label;
	const char *edge;
	menudialogdef *target;
	/* The console text the row shows at its right, or none. */
	MenuItemTextProvider right;
};

// Gives 54 cases: 2 game setups with 9 rows, 3 player setups with 6, 2 stuff screens with 5, and 8
// rows of quick go and quick team setup. The quick team's "Scenario" and "Weapons" rows have edges
// and dialogs of their own, unlike the full setup's rows of the same label.
std::vector<PushCase> pushCases(void)
{
	std::vector<PushCase> cases;
	for (const Screen &s : { kScreens[0], kScreens[1] }) {
		for (const PushCase &c : std::vector<PushCase>{
				 { s.def, s.window, "Scenario", "scenario", &g_MpScenarioMenuDialog, mpMenuTextScenarioShortName },
				 { s.def, s.window, "Arena", "arena", &g_MpArenaMenuDialog, mpMenuTextArenaName },
				 { s.def, s.window, "Weapons", "weapons", &g_MpWeaponsMenuDialog, nullptr },
				 { s.def, s.window, "Limits", "limits", &g_MpLimitsMenuDialog, nullptr },
				 { s.def, s.window, "Player Handicaps", "handicaps", &g_MpHandicapsMenuDialog, nullptr },
				 { s.def, s.window, "Simulants", "simulants", &g_MpSimulantsMenuDialog, nullptr },
				 { s.def, s.window, "Teams", "teams", &g_MpTeamsMenuDialog, nullptr },
				 { s.def, s.window, "Manage Settings", "manage_settings", &g_ManageSettingsDialog, nullptr },
				 { s.def, s.window, "Load Settings", "load_settings", &g_MpLoadSettingsMenuDialog, nullptr },
			 }) {
			cases.push_back(c);
		}
	}
	// The three paths to the player setup differ only in their window.
	for (const Screen &s : { kScreens[7], kScreens[8], kScreens[9] }) {
		for (const PushCase &c : std::vector<PushCase>{
				 { s.def, s.window, "Name", "player_name", &g_MpPlayerNameMenuDialog, mpGetCurrentPlayerName },
				 { s.def, s.window, "Character", "character", &g_MpCharacterMenuDialog, nullptr },
				 { s.def, s.window, "Control", "control", &g_MpControlMenuDialog, nullptr },
				 { s.def, s.window, "Player Options", "player_options", &g_MpPlayerOptionsMenuDialog, nullptr },
				 { s.def, s.window, "Statistics", "statistics", &g_MpPlayerStatsMenuDialog, nullptr },
				 { s.def, s.window, "Load Player", "load_player", &g_MpLoadPlayerMenuDialog, nullptr },
			 }) {
			cases.push_back(c);
		}
	}
	for (const Screen &s : { kScreens[5], kScreens[6] }) {
		for (const PushCase &c : std::vector<PushCase>{
				 { s.def, s.window, "Soundtrack", "soundtrack", &g_MpSoundtrackMenuDialog, nullptr },
				 { s.def, s.window, "Team Names", "team_names", &g_MpTeamNamesMenuDialog, nullptr },
				 { s.def, s.window, "Start Game", "start_game", &g_MpReadyMenuDialog, nullptr },
				 { s.def, s.window, "Drop Out", "drop_out", &g_MpDropOutMenuDialog, nullptr },
				 { s.def, s.window, "Abort Game", "abort_game", &g_MpAbortMenuDialog, nullptr },
			 }) {
			cases.push_back(c);
		}
	}
	const Screen &qg = kScreens[2];
	const Screen &qt = kScreens[4];
	for (const PushCase &c : std::vector<PushCase>{
			 { qg.def, qg.window, "Start Game", "start_game", &g_MpReadyMenuDialog, nullptr },
			 { qg.def, qg.window, "Load Player", "load_player", &g_MpLoadPlayerMenuDialog, nullptr },
			 { qg.def, qg.window, "Player Settings", "player_settings", &g_MpPlayerSetupViaQuickGoMenuDialog, nullptr },
			 { qg.def, qg.window, "Drop Out", "drop_out", &g_MpDropOutMenuDialog, nullptr },
			 { qt.def, qt.window, "Scenario", "quick_team_scenario", &g_MpQuickTeamScenarioMenuDialog,
				 mpMenuTextScenarioShortName },
			 { qt.def, qt.window, "Arena", "arena", &g_MpArenaMenuDialog, mpMenuTextArenaName },
			 { qt.def, qt.window, "Weapons", "quick_team_weapons", &g_MpQuickTeamWeaponsMenuDialog,
				 mpMenuTextWeaponSetName },
			 { qt.def, qt.window, "Limits", "limits", &g_MpLimitsMenuDialog, nullptr },
		 }) {
		cases.push_back(c);
	}
	return cases;
}

TEST_F(MpAdvanced, PushRowsOpenTheirDialogThroughTheirEdge)
{
	for (const PushCase &c : pushCases()) {
		SCOPED_TRACE(std::string(c.window) + " " + c.label);
		open(c.hub);
		drawFrame();
		QvguiRecItem r;
		ASSERT_TRUE(row(c.label, &r)) << "row not drawn";
		if (c.right) {
			// The expected text comes from the console's own function. As both sides could be
			// empty together, two of the texts are also compared with fixed words.
			EXPECT_EQ(rightText(r, c.label), firstLine(c.right(nullptr)));
			// The console's texts end in a newline, which the rows do not show.
			if (c.right == mpGetCurrentPlayerName) {
				EXPECT_EQ(rightText(r, c.label), "Alice");
			} else if (c.right == mpMenuTextScenarioShortName) {
				EXPECT_EQ(rightText(r, c.label), "Combat");
			}
		} else {
			EXPECT_EQ(rightText(r, c.label), "");
		}

		const u32 since = sysLogEntryGetSequence();
		menuClickItem(r);
		// The space after the edge name ends it, so a longer edge beginning with the same word
		// does not count.
		EXPECT_EQ(logCount((std::string("MENU.GRAPH.FIRE source=mp_advanced edge=") + c.edge + " ").c_str(), since), 1);
		EXPECT_EQ(countOf(s_Sounds, 3), 1);
		EXPECT_EQ(onScreen(), c.target);
		drawFrame();
		EXPECT_FALSE(drawn(c.window, "Back")) << "the hub is drawn under the dialog pushed over it";
		close();
	}
}

TEST_F(MpAdvanced, HandlerRowsRunTheirConsoleAction)
{
	// The options dialog depends on the scenario, which SetUp has set to combat.
	menudialogdef *options = g_MpScenarios[MPSCENARIO_COMBAT].optionsdialog;
	ASSERT_NE(options, nullptr);
	struct HandlerCase {
		const Screen &screen;
		const char *label;
		menudialogdef *opened;
		bool playerHasFile;
	};
	const HandlerCase cases[] = {
		{ kScreens[0], "Options", options, false },
		{ kScreens[0], "Save Settings", &g_MpSaveSetupNameMenuDialog, false },
		{ kScreens[1], "Save Settings", &g_MpSaveSetupNameMenuDialog, false },
		{ kScreens[4], "Options", options, false },
		{ kScreens[4], "Save Settings", &g_MpSaveSetupNameMenuDialog, false },
		{ kScreens[7], "Save Copy of Alice", &g_MpSavePlayerMenuDialog, true },
		{ kScreens[9], "Save Copy of Alice", &g_MpSavePlayerMenuDialog, true },
	};
	for (const HandlerCase &c : cases) {
		SCOPED_TRACE(std::string(c.screen.window) + " " + c.label);
		// Set before the screen opens, since the save row's text follows from it: with id 0 it
		// reads "Save Alice", with 7 "Save Copy of Alice".
		g_PlayerConfigsArray[0].fileguid.fileid = c.playerHasFile ? 7 : 0;
		open(c.screen.def);
		drawFrame();
		ASSERT_TRUE(click(c.screen.window, c.label));
		EXPECT_EQ(onScreen(), c.opened);
		EXPECT_EQ(countOf(s_Sounds, 3), 1);
		close();
	}

	// Without a text from the console the save row still says what it does.
	g_LangBanks[kMenuBank] = nullptr;
	// With the bank gone the row falls back to a fixed label. TearDown still finds the table
	// through m_Bank.
	open(kScreens[8].def);
	EXPECT_TRUE(drawn(kScreens[8].window, "Save Player"));
}

TEST_F(MpAdvanced, QuickTeamArrangementsShowOnlyTheirControlsWithoutGaps)
{
	// The value the arrangement's button must store in mpquickteam, and which groups of controls
	// its setup screen shows.
	struct Arrangement {
		u32 option;
		const char *button;
		bool teams, numSims, simsPerTeam, difficulty;
	};
	const Arrangement arrangements[] = {
		{ 0, "Players Only", false, false, false, false },
		{ 1, "Players and Simulants", false, true, false, true },
		{ 2, "Player Teams", true, false, false, false },
		{ 3, "Players vs. Simulants", false, true, false, true },
		{ 4, "Player-Simulant Teams", false, false, true, true },
	};
	const char *const controls[] = { "Player 1 Team", "Player 2 Team", "Player 3 Team", "Player 4 Team",
		"Number Of Simulants", "Simulants Per Team", "Simulant Difficulty" };

	/* Per arrangement: the gap a separator leaves above the controls and the one above Finished Setup. */
	std::vector<f32> sepGaps, finishGaps;
	// Negative means not measured yet. The first arrangement with two controls, "Players and
	// Simulants", sets it, and all later ones are held to the same distance.
	f32 controlPitch = -1.0f;
	for (const Arrangement &a : arrangements) {
		SCOPED_TRACE(a.button);
		// Starts from another scenario than combat so that a change shows: options 0 and 1 must
		// switch to combat, 2 to 4 must leave this one alone.
		g_MpSetup.scenario = MPSCENARIO_KINGOFTHEHILL;
		open(&g_MpQuickTeamMenuDialog);
		ASSERT_TRUE(menuClick("##mp_qt_root", a.button));
		openRequestedRoot(&g_MpQuickTeamGameSetupMenuDialog);
		EXPECT_EQ(g_Vars.mpquickteam, a.option);
		EXPECT_EQ(countOf(s_Sounds, 3), 1);
		EXPECT_EQ(g_MpSetup.scenario, a.option <= 1 ? MPSCENARIO_COMBAT : MPSCENARIO_KINGOFTHEHILL);
		ASSERT_EQ(onScreen(), &g_MpQuickTeamGameSetupMenuDialog);

		drawFrame();
		// Runs parallel to controls[], so both need the same order; the four player dropdowns
		// share one flag.
		const bool shown[] = { a.teams, a.teams, a.teams, a.teams, a.numSims, a.simsPerTeam, a.difficulty };
		std::vector<QvguiRecItem> drawnControls;
		for (size_t i = 0; i < sizeof(controls) / sizeof(controls[0]); i++) {
			QvguiRecItem it;
			const bool found = qvguiItemRecFind("##mp_qtgs", controls[i], &it) != 0;
			EXPECT_EQ(found, shown[i]) << controls[i];
			if (found) {
				drawnControls.push_back(it);
			}
		}
		QvguiRecItem weapons, limits, finish;
		ASSERT_TRUE(row("Weapons", &weapons));
		ASSERT_TRUE(row("Limits", &limits));
		ASSERT_TRUE(qvguiItemRecFind("##mp_qtgs", "Finished Setup", &finish));
		EXPECT_TRUE(drawn("##mp_qtgs", "Save Settings"));
		// Weapons and Limits are neighbouring rows, so the distance of their tops is one full row
		// with its spacing.
		const f32 rowPitch = limits.y0 - weapons.y0;
		// Where the layout continues after Limits: its label is centred in the row's 28 design pixels (a
		// selectable's rectangle reaches into the spacing around it).
		f32 afterLimits = -1.0f;
		for (const DrawnText &t : s_Texts) {
			if (t.text == "Limits") {
				// Half of the row's height up from the label's centre is the row's top, and one
				// pitch further down is where the next item starts. At scale 1 with a centre of
				// 114 and a pitch of 32: 114 - 14 + 32 = 132.
				afterLimits = t.mid.y - 14.0f * qvguiScaleFactor() + rowPitch;
			}
		}
		ASSERT_GT(afterLimits, 0.0f);
		for (size_t i = 1; i < drawnControls.size(); i++) {
			// With a pitch of 32, controls at 200 and 232 pass; a hidden one still taking up space
			// between them would give 64.
			const f32 pitch = drawnControls[i].y0 - drawnControls[i - 1].y0;
			if (controlPitch < 0.0f) {
				controlPitch = pitch;
			}
			EXPECT_NEAR(pitch, controlPitch, 0.5f) << "a hidden control left a gap";
		}
		if (drawnControls.empty()) {
			finishGaps.push_back(finish.y0 - afterLimits);
		} else {
			sepGaps.push_back(drawnControls.front().y0 - afterLimits);
			// Takes off the last control's own height and spacing, leaving only the extra space.
			// With the last control at 232, a pitch of 32 and the button at 270 the gap is 6,
			// comparable with the gap measured straight from Limits above.
			finishGaps.push_back(finish.y0 - drawnControls.back().y0 - controlPitch);
		}
		close();
	}
	ASSERT_GT(controlPitch, 0.0f);
	// Players Only has neither the separator nor any control: Finished Setup follows Limits as it follows the controls.
	for (f32 gap : finishGaps) {
		EXPECT_NEAR(gap, finishGaps.front(), 0.5f);
	}
	for (f32 gap : sepGaps) {
		EXPECT_NEAR(gap, sepGaps.front(), 0.5f);
	}
	// Equal gaps alone would also pass if all were zero, so one must be clearly larger than the
	// tolerance.
	EXPECT_GT(sepGaps.front(), 0.5f) << "no separator above the controls";
}

TEST_F(MpAdvanced, FinishedSetupDealsThePlayerTeamsAndGoesOnToQuickGo)
{
	open(&g_MpQuickTeamMenuDialog);
	ASSERT_TRUE(menuClick("##mp_qt_root", "Player Teams"));
	openRequestedRoot(&g_MpQuickTeamGameSetupMenuDialog);
	ASSERT_EQ(onScreen(), &g_MpQuickTeamGameSetupMenuDialog);
	ASSERT_TRUE(menuClick("##mp_qtgs", "Player 2 Team"));
	// ImGui names the popup of an outermost dropdown "##Combo_00", so the choice is clicked in
	// that window and not in the screen's. Player 2 is index 1, and "Blue" is team 1 of the
	// fixture's names.
	ASSERT_TRUE(menuClick("##Combo_00", "Blue"));
	EXPECT_EQ(g_Vars.mpplayerteams[1], 1);
	EXPECT_EQ(g_Vars.mpplayerteams[0], 0);

	// The clicks on the dropdown may have left sounds behind; only the one of "Finished Setup" is
	// to be counted.
	s_Sounds.clear();
	ASSERT_TRUE(menuClick("##mp_qtgs", "Finished Setup"));
	EXPECT_EQ(countOf(s_Sounds, 3), 1);
	openRequestedRoot(&g_MpQuickGoMenuDialog);
	ASSERT_EQ(onScreen(), &g_MpQuickGoMenuDialog);
	EXPECT_NE(g_MpSetup.options & MPOPTION_TEAMSENABLED, 0u);
	// The choice has reached the player's own settings, which SetUp had zeroed, so the 1 can only
	// come from this flow.
	EXPECT_EQ(g_PlayerConfigsArray[1].base.team, 1);
	EXPECT_EQ(g_PlayerConfigsArray[0].base.team, 0);
	drawFrame();
	EXPECT_TRUE(drawn("##mp_qg", "Back"));
}

TEST_F(MpAdvanced, BackLeavesEveryScreenButNotOnItsOpeningFrame)
{
	for (const Screen &s : kScreens) {
		SCOPED_TRACE(s.window);
		// Cancel is held from before the dialog is pushed, so it is already down on the very first
		// frame the screen draws.
		s_Cancel = true;
		s_Sounds.clear();
		const u32 since = sysLogEntryGetSequence();
		menuPushRootDialog(s.def, MENUROOT_MPSETUP);
		s32 frames = 0;
		// Stops at the first frame that draws the screen, however many the menu needs to open; the
		// limit turns a screen that never appears into a failure instead of an endless loop.
		while (!drawn(s.window, "Back")) {
			menuFrames();
			ASSERT_LT(++frames, 10);
		}
		EXPECT_EQ(onScreen(), s.def) << "the opening frame's back closed the screen";
		// Cancel is still held, and now it must work. The counts of 1 below show that holding it
		// over several frames leaves the screen once only.
		menuFrames(2);
		EXPECT_EQ(onScreen(), nullptr);
		EXPECT_EQ(countOf(s_Sounds, 13), 1);
		EXPECT_EQ(logCount("MENU.GRAPH.FIRE source=mp_advanced edge=back", since), 1);
		// Released before the second half, which leaves by a click on "Back"; a held cancel would
		// close the screen first.
		s_Cancel = false;
		close();

		open(s.def);
		ASSERT_TRUE(menuClick(s.window, "Back"));
		EXPECT_EQ(onScreen(), nullptr) << "Back did not leave";
		EXPECT_EQ(countOf(s_Sounds, 13), 1);
		close();
	}
}

} // namespace
