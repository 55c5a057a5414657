// The setup-core screens on the headless GUI, opened through the real menu
// engine and hot-swap registry over the real console setup handlers, match
// setup and catalog: the registration line, the scenario list keeping its
// screen open with the focus placed only on opening, every option screen's
// rows, team options greyed until teams are on, features hidden until
// unlocked without leaving a gap, "More Options" pushed and backed out of,
// the hill time at its ends and a typed value clamped, the time limit's
// "no limit" end, the random-weapon rows and buttons, the quick-team
// summary's five slots, and the arena sections, selection and one-click
// close.
#include "qvgui_fixture.h"

#include <stdio.h>

#include <map>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "game/challenge.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "launchsvc.h"
#include "menupool.h"
#include "qvgui_menu_adaptors.h"
#include "qvgui_menu_mpsetup.h"
#include "system.h"

using namespace guitest;

static bool s_Cancel = false;
static std::vector<s32> s_Sounds;
// Collects each text drawn through TextUnformatted, frame after frame, until texts() empties it.
static std::vector<std::string> s_Texts;
/* Texts a test sets; an empty one reads as missing. Others read "Text <id>". */
static std::map<s32, std::string> s_TextOverrides;

extern "C" s32 __wrap_qvguiMenuCancelPressed(void)
{
	return s_Cancel ? 1 : 0;
}

extern "C" void __wrap_qvguiPlaySound(s32 id)
{
	s_Sounds.push_back(id);
}

// Makes labels predictable without language files: id 20592 reads "Text 20592" unless a test
// overrides it.
extern "C" char *__wrap_langGet(s32 textid)
{
	// Static, because the callers get a pointer into the string. A std::map does not move its
	// elements when it grows, so pointers handed out earlier stay valid.
	static std::map<s32, std::string> s_Made;
	auto o = s_TextOverrides.find(textid);
	if (o != s_TextOverrides.end()) {
		// An empty override gives null, which is how a test makes a nameless arena.
		return o->second.empty() ? nullptr : o->second.data();
	}
	std::string &t = s_Made[textid];
	if (t.empty()) {
		t = "Text " + std::to_string(textid);
	}
	return t.data();
}

// The C++ function is wrapped by its mangled name, ImGui::TextUnformatted(const char *, const char
// *). The linker binds the __real_ name to ImGui's own function, so the text is recorded and still
// drawn.
extern "C" void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
extern "C" void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	// With an end pointer the text need not be zero-terminated, so exactly that range is copied;
	// without one it runs to its terminator.
	s_Texts.push_back(end ? std::string(text, end) : std::string(text ? text : ""));
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}

namespace {

/* The time limit's text at its end. */
constexpr s32 kTextNoLimit = 20592;
// Indices into g_MpFeaturesUnlocked, where a non-zero entry means unlocked.
constexpr s32 kFeatureSlowMotion = 29;
constexpr s32 kFeatureOneHitKills = 30;

// Each test starts with all features locked, no option bits set and the combat scenario, then
// opens a dialog and looks at recorded items, drawn texts and the setup globals. The arena tests
// build on the same fixture.
class MpSetupScreens : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// The GUI start registered it in an earlier test's context already.
		qvguiMenuMpSetupResetForTests();
		qvguiMenuMpSetupRegister();
		menuStageReset();
		menupoolReleaseAll();
		assetCatalogInit();
		// All features start locked; a test unlocks the ones it needs by index.
		memset(g_MpFeaturesUnlocked, 0, sizeof(g_MpFeaturesUnlocked));
		g_MpSetup.options = 0;
		g_MpSetup.scenario = MPSCENARIO_COMBAT;
		s_Cancel = false;
		s_Sounds.clear();
		s_Texts.clear();
		s_TextOverrides.clear();
	}
	void TearDown() override
	{
		// Closed before the globals are cleared, so the open screen does not outlive the setup it
		// shows.
		menuStageClose();
		memset(g_MpFeaturesUnlocked, 0, sizeof(g_MpFeaturesUnlocked));
		g_MpSetup.options = 0;
		GuiTest::TearDown();
	}
	/* An options dialog of another scenario than the setup's is replaced on opening. */
	static void matchScenario(menudialogdef *def)
	{
		// A dialog that is not a scenario's options dialog, such as the limits or the arena list,
		// matches nothing and leaves the scenario as it is.
		for (s32 i = 0; i < MPSCENARIO_COUNT; i++) {
			if (g_MpScenarios[i].optionsdialog == def) {
				g_MpSetup.scenario = (u8)i;
			}
		}
	}
	void open(menudialogdef *def)
	{
		matchScenario(def);
		menuPushRootDialog(def, MENUROOT_MPSETUP);
		menuFrames(3);
	}
	// Loops use this for their first case too, where nothing is open yet.
	void reopen(menudialogdef *def)
	{
		menuStageClose();
		menuStageReset();
		open(def);
	}
	static bool find(const char *window, const char *label, QvguiRecItem *out)
	{
		return qvguiItemRecFind(window, label, out) != 0;
	}
	static bool drawn(const char *window, const char *label)
	{
		QvguiRecItem it;
		return find(window, label, &it);
	}
	// False for a row that is not drawn as well as for an unticked one, so a false result alone
	// does not prove that the row is there.
	static bool checked(const char *window, const char *label)
	{
		QvguiRecItem it;
		return find(window, label, &it) && (it.status & ImGuiItemStatusFlags_Checked) != 0;
	}
	/* The texts drawn on the next frame. */
	std::vector<std::string> texts(void)
	{
		// Emptied right before the frame, so the result holds one frame's texts in the order they
		// were drawn.
		s_Texts.clear();
		menuFrames();
		return s_Texts;
	}
	// Draws a frame on each call, so it also moves the screen on by one.
	bool textDrawn(const std::string &t)
	{
		for (const std::string &s : texts()) {
			if (s == t) {
				return true;
			}
		}
		return false;
	}
	/* Presses on the item's centre, moves to x, releases: a slider dragged to x. */
	static void drag(const QvguiRecItem &it, f32 x)
	{
		// Each event gets its own frame, so that ImGui sees the hover, the press, the move and the
		// release one after another. An x beyond the slider's ends gives its lowest or highest
		// value.
		ImGuiIO &io = ImGui::GetIO();
		const f32 y = (it.y0 + it.y1) / 2.0f;
		io.AddMousePosEvent((it.x0 + it.x1) / 2.0f, y);
		menuFrames();
		io.AddMouseButtonEvent(0, true);
		menuFrames();
		io.AddMousePosEvent(x, y);
		menuFrames();
		io.AddMouseButtonEvent(0, false);
		menuFrames();
		io.AddMousePosEvent(-1.0f, -1.0f);
		menuFrames();
	}
	/* Ctrl-click turns the slider into a text field; the text is typed and entered. */
	static void typeInto(const QvguiRecItem &it, const char *text)
	{
		// No Ctrl+A is needed here: ImGui selects the whole value when a slider becomes a text
		// field, so the typed text replaces it.
		menuClickItem(it, true);
		ImGuiIO &io = ImGui::GetIO();
		io.AddInputCharactersUTF8(text);
		menuFrames();
		io.AddKeyEvent(ImGuiKey_Enter, true);
		menuFrames();
		io.AddKeyEvent(ImGuiKey_Enter, false);
		menuFrames(2);
	}
	/* Scrolls the screen's body child to y (clamped to its end) and draws. */
	static void scrollBody(const char *window, f32 y)
	{
		// The body is a child window, found by its parent's name; the scroll position of the
		// screen's own window is left alone.
		for (ImGuiWindow *w : ImGui::GetCurrentContext()->Windows) {
			if (w->ParentWindow && (w->Flags & ImGuiWindowFlags_ChildWindow) && strcmp(w->ParentWindow->Name, window) == 0) {
				ImGui::SetScrollY(w, y);
			}
		}
		// A scroll set now is applied when the window next begins, so item positions must be
		// looked up again after these frames.
		menuFrames(2);
	}
	// Null means that no dialog is open, which is how the tests see that a screen has closed.
	static menudialogdef *current(void)
	{
		return g_Menus[0].curdialog ? g_Menus[0].curdialog->definition : nullptr;
	}
	static ImGuiID navId(void)
	{
		return ImGui::GetCurrentContext()->NavId;
	}
};

TEST_F(MpSetupScreens, RegistersItsFourteenDialogsOnce)
{
	// SetUp has registered the dialogs already; without this reset the first call below would be a
	// repeat and log nothing.
	qvguiMenuMpSetupResetForTests();
	const u32 since = sysLogEntryGetSequence();
	qvguiMenuMpSetupRegister();
	qvguiMenuMpSetupRegister();
	EXPECT_EQ(logCount("MENU_IMGUI: Batch 5 MP Setup Core registered (14 dialogs)", since), 1);
	const struct {
		menudialogdef *def;
		const char *window;
	} screens[] = {
		{ &g_MpArenaMenuDialog, "##mp_arena" },
		{ &g_MpScenarioMenuDialog, "##mp_scen" },
		{ &g_MpQuickTeamScenarioMenuDialog, "##mp_scen_qt" },
		{ &g_MpWeaponsMenuDialog, "##mp_weapons" },
		{ &g_MpSelectRandomWeaponsMenuDialog, "##mp_srw" },
		{ &g_MpQuickTeamWeaponsMenuDialog, "##mp_qtw" },
		{ &g_MpLimitsMenuDialog, "##mp_limits" },
		{ &g_MpCombatOptionsMenuDialog, "##mp_opt_combat" },
		{ &g_CtcOptionsMenuDialog, "##mp_opt_ctc" },
		{ &g_HtmOptionsMenuDialog, "##mp_opt_htm" },
		{ &g_HtbOptionsMenuDialog, "##mp_opt_htb" },
		{ &g_KohOptionsMenuDialog, "##mp_opt_koh" },
		{ &g_PacOptionsMenuDialog, "##mp_opt_pac" },
		{ &g_ExtGameOptionsMenuDialog, "##mp_extopt" },
	};
	for (const auto &sc : screens) {
		SCOPED_TRACE(sc.window);
		// Opened as the root dialog, so its Back has nothing to return to and must leave no dialog
		// open.
		reopen(sc.def);
		EXPECT_TRUE(drawn(sc.window, "Back"));
		// Back closes with the menu graph's pop and the back sound.
		s_Sounds.clear();
		ASSERT_TRUE(menuClick(sc.window, "Back"));
		EXPECT_EQ(current(), nullptr);
		EXPECT_EQ(countOf(s_Sounds, 13), 1);
	}
}

TEST_F(MpSetupScreens, ChoosingAScenarioKeepsTheListAndFocusesOnlyOnOpening)
{
	assetCatalogRegisterGameMode("mode_combat", MPSCENARIO_COMBAT, "Combat", "", 1, 12, 0);
	assetCatalogRegisterGameMode("mode_htb", MPSCENARIO_HOLDTHEBRIEFCASE, "Briefcase", "", 1, 12, 0);
	assetCatalogRegisterGameMode("mode_koh", MPSCENARIO_KINGOFTHEHILL, "Hill", "", 2, 12, 1);
	// The second of the three rows, so focus placed on the first row by default would not pass for
	// focus on the current scenario.
	g_MpSetup.scenario = MPSCENARIO_HOLDTHEBRIEFCASE;
	open(&g_MpScenarioMenuDialog);
	const char *const kWin = "##mp_scen";
	// The row labels are asked of the same handler that serves the setup screens, so the test does
	// not depend on the names registered above.
	ASSERT_EQ(list_GetOptionCount(scenarioScenarioMenuHandler, 0), 3);
	const std::string first = list_GetOptionText(scenarioScenarioMenuHandler, 0, 0);
	const std::string second = list_GetOptionText(scenarioScenarioMenuHandler, 0, 1);
	const std::string third = list_GetOptionText(scenarioScenarioMenuHandler, 0, 2);
	QvguiRecItem row;
	ASSERT_TRUE(find(kWin, second.c_str(), &row));
	EXPECT_EQ(navId(), row.id) << "the current scenario's row takes the focus on opening";

	// A change made elsewhere moves the selection but not the focus.
	g_MpSetup.scenario = MPSCENARIO_COMBAT;
	menuFrames(2);
	EXPECT_EQ(navId(), row.id);

	// Drops the sounds of opening, so the single select sound counted below is the click's.
	s_Sounds.clear();
	ASSERT_TRUE(menuClick(kWin, third.c_str()));
	EXPECT_EQ(g_MpSetup.scenario, MPSCENARIO_KINGOFTHEHILL);
	EXPECT_EQ(current(), &g_MpScenarioMenuDialog);
	EXPECT_EQ(countOf(s_Sounds, 3), 1);

	// The quick-team list with a mode without teams asked for leaves team modes out.
	g_Vars.mpquickteam = 0;
	reopen(&g_MpQuickTeamScenarioMenuDialog);
	EXPECT_TRUE(drawn("##mp_scen_qt", first.c_str()));
	EXPECT_FALSE(drawn("##mp_scen_qt", third.c_str()));
}

TEST_F(MpSetupScreens, EachScenarioShowsItsOwnOptions)
{
	const struct {
		menudialogdef *def;
		const char *window;
		std::vector<const char *> rows;
	} cases[] = {
		{ &g_MpCombatOptionsMenuDialog, "##mp_opt_combat", { "No Player Highlight", "No Pickup Highlight" } },
		{ &g_CtcOptionsMenuDialog, "##mp_opt_ctc", { "Kills Score", "Show on Radar" } },
		{ &g_KohOptionsMenuDialog, "##mp_opt_koh", { "Kills Score", "Hill on Radar", "Mobile Hill" } },
		{ &g_HtmOptionsMenuDialog, "##mp_opt_htm", { "Kills Score", "Highlight Terminal", "Show on Radar" } },
		{ &g_HtbOptionsMenuDialog, "##mp_opt_htb", { "Kills Score", "Highlight Briefcase", "Show on Radar" } },
		{ &g_PacOptionsMenuDialog, "##mp_opt_pac", { "Kills Score", "Highlight Target", "Show on Radar" } },
	};
	// Each "Show on Radar" drives its scenario's own bit.
	const u32 radarBits[] = { 0, 0x2000, 0, 0x40000, 0x1000, 0x100000 };
	for (size_t c = 0; c < std::size(cases); c++) {
		const auto &sc = cases[c];
		SCOPED_TRACE(sc.window);
		reopen(sc.def);
		for (const char *shared : { "Fast Movement", "Display Team", "No Radar", "No Auto-Aim", "Bot Jumping" }) {
			EXPECT_TRUE(drawn(sc.window, shared)) << shared;
		}
		for (const char *row : sc.rows) {
			EXPECT_TRUE(drawn(sc.window, row)) << row;
		}
		// Both directions are checked: the row must be there for the other scenarios and absent
		// for combat.
		EXPECT_EQ(drawn(sc.window, "Kills Score"), sc.def != &g_MpCombatOptionsMenuDialog);
		EXPECT_TRUE(drawn(sc.window, "More Options..."));
		if (radarBits[c]) {
			// Starting from 0 and comparing the whole word also catches a click that sets another
			// scenario's bit besides its own.
			g_MpSetup.options = 0;
			ASSERT_TRUE(menuClick(sc.window, "Show on Radar"));
			EXPECT_EQ(g_MpSetup.options, radarBits[c]);
		}
	}
	// Bot jumping is the options word's bit 28.
	g_MpSetup.options = 0;
	// The last case's screen is still open here, so this relies on its place at the end of the
	// list.
	ASSERT_TRUE(menuClick("##mp_opt_pac", "Bot Jumping"));
	EXPECT_EQ(g_MpSetup.options, 0x10000000u);
}

TEST_F(MpSetupScreens, TeamOptionsAreGreyedUntilTeamsAreOn)
{
	const struct {
		menudialogdef *def;
		const char *window;
		const char *label;
		u32 bit;
	} cases[] = {
		{ &g_MpCombatOptionsMenuDialog, "##mp_opt_combat", "Display Team", 0x200 },
		{ &g_ExtGameOptionsMenuDialog, "##mp_extopt", "Friendly Fire", 0x2000000 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		g_MpSetup.options = 0;
		reopen(c.def);
		ASSERT_TRUE(drawn(c.window, c.label));
		s_Sounds.clear();
		// A greyed row is still drawn and recorded, so the click finds it and returns true; the
		// unchanged bit and the silence show that it had no effect.
		ASSERT_TRUE(menuClick(c.window, c.label));
		EXPECT_EQ(g_MpSetup.options & c.bit, 0u);
		EXPECT_TRUE(s_Sounds.empty()) << "a greyed row made a sound";

		// Editable as soon as teams are enabled, on the open screen.
		g_MpSetup.options = MPOPTION_TEAMSENABLED;
		menuFrames();
		ASSERT_TRUE(menuClick(c.window, c.label));
		EXPECT_EQ(g_MpSetup.options & c.bit, c.bit);
		EXPECT_TRUE(checked(c.window, c.label));
		// The second click clears the bit again, so the row is a toggle and not a one-way switch.
		ASSERT_TRUE(menuClick(c.window, c.label));
		EXPECT_EQ(g_MpSetup.options & c.bit, 0u);
	}
}

TEST_F(MpSetupScreens, LockedFeaturesAreLeftOutWithoutAGap)
{
	const char *const kWin = "##mp_opt_combat";
	open(&g_MpCombatOptionsMenuDialog);
	EXPECT_FALSE(drawn(kWin, "One-Hit Kills"));
	EXPECT_FALSE(drawn(kWin, "Slow Motion"));
	QvguiRecItem locked;
	// With both features locked this is the first row drawn, so its top is where the list must
	// begin after unlocking too.
	ASSERT_TRUE(find(kWin, "Fast Movement", &locked));

	// Unlocked while the screen is open: the rows must follow on the next frame, without
	// reopening.
	g_MpFeaturesUnlocked[kFeatureOneHitKills] = 1;
	g_MpFeaturesUnlocked[kFeatureSlowMotion] = 1;
	menuFrames();
	QvguiRecItem ohk, fast;
	ASSERT_TRUE(find(kWin, "One-Hit Kills", &ohk));
	EXPECT_TRUE(drawn(kWin, "Slow Motion"));
	ASSERT_TRUE(find(kWin, "Fast Movement", &fast));
	// The first row stands where the first drawn row stood while locked.
	EXPECT_FLOAT_EQ(ohk.y0, locked.y0);
	// Fast Movement has moved down below the new first row instead of being drawn over it.
	EXPECT_GT(fast.y0, ohk.y1);

	ASSERT_TRUE(menuClick(kWin, "One-Hit Kills"));
	EXPECT_EQ(g_MpSetup.options & 0x1u, 0x1u);
}

TEST_F(MpSetupScreens, MoreOptionsIsPushedAndBackReturnsToTheScenarioOptions)
{
	open(&g_HtbOptionsMenuDialog);
	s_Sounds.clear();
	ASSERT_TRUE(menuClick("##mp_opt_htb", "More Options..."));
	EXPECT_EQ(current(), &g_ExtGameOptionsMenuDialog);
	EXPECT_GE(countOf(s_Sounds, 1), 1);
	// The click changes the current dialog; the pushed screen's rows are looked for after one more
	// frame.
	menuFrames();
	for (const char *row : { "Start Armed", "No Drug Blur", "Friendly Fire", "No Player on Radar", "No Doors" }) {
		EXPECT_TRUE(drawn("##mp_extopt", row)) << row;
	}
	// The options screen under it is not drawn.
	EXPECT_FALSE(drawn("##mp_opt_htb", "Back"));
	ASSERT_TRUE(menuClick("##mp_extopt", "Start Armed"));
	EXPECT_EQ(g_MpSetup.options & 0x200000u, 0x200000u);

	// Unlike Back on a root dialog, this must go one level up and leave the scenario's options
	// open.
	ASSERT_TRUE(menuClick("##mp_extopt", "Back"));
	EXPECT_EQ(current(), &g_HtbOptionsMenuDialog);
	menuFrames();
	EXPECT_TRUE(drawn("##mp_opt_htb", "Kills Score"));
}

TEST_F(MpSetupScreens, HillTimeWritesItsEndsAndClampsATypedValue)
{
	open(&g_KohOptionsMenuDialog);
	// The slider stands low in the body, so it is scrolled into view before its position is taken.
	// That position is then used for all the drags and typed values below, with no scrolling in
	// between.
	scrollBody("##mp_opt_koh", 1e6f);
	QvguiRecItem slider;
	ASSERT_TRUE(find("##mp_opt_koh", "slider", &slider));
	// Starts between the ends, so reaching 0 and then 110 are both real changes.
	g_Vars.mphilltime = 50;
	// Released 200 to the left of the slider, which must give the lowest value and nothing below
	// it.
	drag(slider, slider.x0 - 200.0f);
	EXPECT_EQ(g_Vars.mphilltime, 0);
	EXPECT_GE(countOf(s_Sounds, 10), 1);
	drag(slider, slider.x1 + 200.0f);
	EXPECT_EQ(g_Vars.mphilltime, 110);

	// Below the range: written as 0, not as a huge unsigned value.
	typeInto(slider, "-5");
	EXPECT_EQ(g_Vars.mphilltime, 0);
	// Above the range: written as 110, the same end the drag reaches.
	typeInto(slider, "500");
	EXPECT_EQ(g_Vars.mphilltime, 110);
}

TEST_F(MpSetupScreens, TimeLimitAtItsEndShowsNoLimit)
{
	// Gives the text at the slider's end a wording the test can look for.
	s_TextOverrides[kTextNoLimit] = "No limit";
	// Well short of the end at 60, so the text must not be drawn yet.
	g_MpSetup.timelimit = 10;
	open(&g_MpLimitsMenuDialog);
	EXPECT_FALSE(textDrawn("No limit"));
	QvguiRecItem slider;
	ASSERT_TRUE(find("##mp_limits", "slider", &slider));
	// The first control has the keyboard on opening, as a slider, not as its text field.
	EXPECT_EQ(navId(), slider.id);
	EXPECT_EQ(ImGui::GetCurrentContext()->ActiveId, 0u);
	drag(slider, slider.x1 + 200.0f);
	EXPECT_EQ(g_MpSetup.timelimit, 60);
	EXPECT_TRUE(textDrawn("No limit"));

	// Coming back from the end must remove the text again as well as write the default.
	ASSERT_TRUE(menuClick("##mp_limits", "Restore Defaults"));
	EXPECT_EQ(g_MpSetup.timelimit, MPSETUP_DEFAULT_TIMELIMIT);
	EXPECT_FALSE(textDrawn("No limit"));
}

TEST_F(MpSetupScreens, RandomWeaponControlsAppearOnlyForARandomSet)
{
	const char *const kWin = "##mp_weapons";
	// Set 0 stands for an ordinary weapon set and 12 for a random one. The number is changed under
	// the open screen, so the controls must appear on the next frame.
	g_MpWeaponSetNum = 0;
	open(&g_MpWeaponsMenuDialog);
	EXPECT_FALSE(drawn(kWin, "Select Weapons..."));
	EXPECT_FALSE(drawn(kWin, "Auto Random"));
	for (const char *slot : { "Slot 1", "Slot 2", "Slot 3", "Slot 4", "Slot 5", "Slot 6" }) {
		EXPECT_TRUE(drawn(kWin, slot)) << slot;
	}
	g_MpWeaponSetNum = 12;
	menuFrames();
	EXPECT_TRUE(drawn(kWin, "Auto Random"));
	ASSERT_TRUE(menuClick(kWin, "Select Weapons..."));
	EXPECT_EQ(current(), &g_MpSelectRandomWeaponsMenuDialog);
}

TEST_F(MpSetupScreens, RandomWeaponSelectionListsEveryWeaponAndThreeActions)
{
	const char *const kWin = "##mp_srw";
	g_MpWeaponSetNum = 13;
	open(&g_MpSelectRandomWeaponsMenuDialog);
	const s32 n = mpGetNumWeaponOptions();
	ASSERT_GT(n, 0);
	// The three action buttons come after the weapon rows, so they are looked for at the end of
	// the list.
	scrollBody(kWin, 1e6f);
	for (const char *action : { "Select Vantis", "Select All", "Select None" }) {
		EXPECT_TRUE(drawn(kWin, action)) << action;
	}
	// Select None comes before Select All, so each button has entries to change whatever the
	// filters held at the start.
	ASSERT_TRUE(menuClick(kWin, "Select None"));
	for (u8 f : g_MpWeaponSetRandomFilters) {
		ASSERT_EQ(f, 0);
	}
	ASSERT_TRUE(menuClick(kWin, "Select All"));
	for (u8 f : g_MpWeaponSetRandomFilters) {
		ASSERT_EQ(f, 1);
	}
	// A weapon row shows its pool membership and toggles it.
	const std::string name = mpGetWeaponLabel(0);
	// Positions on the screen and entries of the filter array are numbered separately; this gives
	// the filter entry behind the first row shown.
	const s32 row = mpGetWeaponRowAtPosition(0);
	ASSERT_FALSE(name.empty());
	// The buttons were used at the end of the list, so the first row has to be scrolled back into
	// view before it is clicked.
	scrollBody(kWin, 0.0f);
	EXPECT_TRUE(checked(kWin, name.c_str()));
	ASSERT_TRUE(menuClick(kWin, name.c_str()));
	EXPECT_EQ(g_MpWeaponSetRandomFilters[row], 0);
	EXPECT_FALSE(checked(kWin, name.c_str()));
}

TEST_F(MpSetupScreens, QuickTeamSummaryListsFiveSlots)
{
	open(&g_MpQuickTeamWeaponsMenuDialog);
	s32 lines = 0;
	bool sixth = false;
	for (const std::string &t : texts()) {
		// rfind with position 0 tests for a prefix. A slot line starts with two spaces and has a
		// colon followed by two more, which leaves out the heading and the other texts; the
		// comparison adds 1 or 0.
		lines += t.rfind("  ", 0) == 0 && t.find(":  ") != std::string::npos;
		sixth = sixth || t.rfind("  6:", 0) == 0;
	}
	EXPECT_EQ(lines, 5);
	EXPECT_FALSE(sixth);
	EXPECT_TRUE(textDrawn("Current Weapon Setup:"));
}

// Adds a catalog builder and a readable form of the built list to the setup fixture, so a test can
// compare sections and order in one step.
class MpArena : public MpSetupScreens {
protected:
	/* One arena: a base-game one when bundled, with its category and name text. */
	asset_entry *arena(const char *id, s32 stagenum, const char *name, bool bundled, const char *category = "",
		u8 feature = 0)
	{
		// Each arena adds one override, so the next one gets a new text id: 0x5000, then 0x5001
		// and so on, if the test set no others before.
		const s32 langid = 0x5000 + (s32)s_TextOverrides.size();
		s_TextOverrides[langid] = name;
		asset_entry *e = assetCatalogRegisterArena(id, stagenum, feature, langid);
		snprintf(e->category, sizeof(e->category), "%s", category);
		// A mod arena goes to section 2. A bundled one goes by its category: "Solo Missions" to
		// section 1, "Combat Simulator" or an empty category to section 0.
		e->bundled = bundled ? 1 : 0;
		e->enabled = 1;
		return e;
	}
	static std::vector<std::string> rows(void)
	{
		std::vector<std::string> v;
		for (s32 i = 0; i < qvguiMpSetupArenaCount(); i++) {
			// Starts at -1, so a section that was not filled in would show up in the compared
			// text.
			s32 section = -1;
			const char *name = qvguiMpSetupArenaAt(i, &section, nullptr);
			v.push_back(std::to_string(section) + ":" + name);
		}
		return v;
	}
};

// Arenas are registered out of order on purpose. "alley" before "Beta Base" is the pair that
// proves case is ignored, since by character code a capital B comes before a small a.
TEST_F(MpArena, SectionsFollowEachOtherSortedWithoutCase)
{
	arena("mod:zulu", 0x60, "zulu", false);
	arena("base:solo_b", 0x21, "Beta Base", true, "Solo Missions");
	arena("base:mp_c", 0x12, "charlie", true, "Combat Simulator");
	arena("mod:alpha", 0x61, "Alpha", false);
	arena("base:mp_a", 0x10, "Archive", true, "Combat Simulator");
	arena("base:solo_a", 0x20, "alley", true, "Solo Missions");
	arena("base:nameless", 0x30, "", true);
	const u32 since = sysLogEntryGetSequence();
	// Beta Base, the fourth row, so the focus checked below cannot be mere focus on the first row.
	g_MpSetup.stagenum = 0x21;
	open(&g_MpArenaMenuDialog);
	EXPECT_EQ(rows(), (std::vector<std::string>{ "0:Archive", "0:charlie", "1:alley", "1:Beta Base", "2:Alpha",
						  "2:zulu" }));
	// Seven arenas are registered and six are listed; the nameless one is left out and gets a log
	// line of its own.
	EXPECT_EQ(logCount("MPSETUP.ARENA: list built: 6 arenas (MP=2, Campaign=2, Mod=2)", since), 1);
	EXPECT_EQ(logCount("MPSETUP.ARENA: id=\"base:nameless\" stagenum=0x30 langid=", since), 1);

	// The headings are picked out of one frame's texts, so this checks that each is drawn once and
	// in section order.
	const std::vector<std::string> t = texts();
	std::vector<std::string> headers;
	for (const std::string &s : t) {
		if (s == "Combat Simulator" || s == "Solo Missions" || s == "Mods") {
			headers.push_back(s);
		}
	}
	EXPECT_EQ(headers, (std::vector<std::string>{ "Combat Simulator", "Solo Missions", "Mods" }));

	// The current arena is selected and focused; choosing another writes it and leaves.
	QvguiRecItem cur;
	ASSERT_TRUE(find("##mp_arena", "Beta Base", &cur));
	EXPECT_EQ(navId(), cur.id);
	s_Sounds.clear();
	ASSERT_TRUE(menuClick("##mp_arena", "zulu"));
	// Both the stage number and the catalog id must be written, so that the two name the same
	// arena.
	EXPECT_EQ(g_MpSetup.stagenum, 0x60);
	EXPECT_STREQ(g_MpSetup.stage_id, "mod:zulu");
	EXPECT_EQ(current(), nullptr);
	EXPECT_EQ(countOf(s_Sounds, 3), 1);
	EXPECT_EQ(countOf(s_Sounds, 13), 1);
}

// Archive keeps the default feature 0 and is listed although SetUp locked everything, so 0 means
// that no unlock is needed; Bunker waits for feature 40.
TEST_F(MpArena, AnArenaUnlockedWhileOpenIsAddedOnTheNextFrame)
{
	arena("base:mp_a", 0x10, "Archive", true);
	arena("base:mp_b", 0x11, "Bunker", true, "", 40);
	open(&g_MpArenaMenuDialog);
	EXPECT_EQ(rows(), (std::vector<std::string>{ "0:Archive" }));
	g_MpFeaturesUnlocked[40] = 1;
	menuFrames();
	EXPECT_EQ(rows(), (std::vector<std::string>{ "0:Archive", "0:Bunker" }));
	EXPECT_TRUE(drawn("##mp_arena", "Bunker"));
}

TEST_F(MpArena, NoUnlockedArenaShowsTheEmptyLineAndBackStillCloses)
{
	open(&g_MpArenaMenuDialog);
	EXPECT_EQ(qvguiMpSetupArenaCount(), 0);
	EXPECT_TRUE(textDrawn("No arenas available."));
	ASSERT_TRUE(menuClick("##mp_arena", "Back"));
	EXPECT_EQ(current(), nullptr);
}

// Names run against the order of registration: mod:arena00 is "Arena 69" and mod:arena69 is "Arena
// 00". The checks at both ends thus show that all 70 were kept and sorted, not just appended.
TEST_F(MpArena, ALargeListGrowsPastItsFirstCapacity)
{
	for (s32 i = 0; i < 70; i++) {
		char id[32], name[32];
		snprintf(id, sizeof(id), "mod:arena%02d", i);
		snprintf(name, sizeof(name), "Arena %02d", 69 - i);
		arena(id, i, name, false);
	}
	open(&g_MpArenaMenuDialog);
	ASSERT_EQ(qvguiMpSetupArenaCount(), 70);
	EXPECT_STREQ(qvguiMpSetupArenaAt(0, nullptr, nullptr), "Arena 00");
	EXPECT_STREQ(qvguiMpSetupArenaAt(69, nullptr, nullptr), "Arena 69");
}

TEST_F(MpSetupScreens, BackHeldWhileOpeningLeavesOnlyOnTheNextFrame)
{
	for (menudialogdef *def : { &g_MpLimitsMenuDialog, &g_KohOptionsMenuDialog, &g_MpArenaMenuDialog }) {
		menuStageClose();
		menuStageReset();
		// Set before the push, so the opening frame already sees back held.
		s_Cancel = true;
		s_Sounds.clear();
		// This test pushes the dialog without open(), so it must match the scenario itself, or the
		// hill options would be replaced on opening.
		matchScenario(def);
		menuPushRootDialog(def, MENUROOT_MPSETUP);
		menuFrames();
		s32 frames = 0;
		// Sound 1 marks the opening, and the sounds were cleared for this case, so the loop ends
		// on the frame where the screen opens. The bound makes a screen that does not open fail
		// instead of hanging the test.
		while (countOf(s_Sounds, 1) == 0) {
			menuFrames();
			ASSERT_LT(++frames, 10);
		}
		EXPECT_EQ(current(), def) << "the opening frame's back closed the screen";
		// With back still held after the opening frame, the screen must now close and give the
		// back sound.
		menuFrames(2);
		EXPECT_EQ(current(), nullptr);
		EXPECT_TRUE(countOf(s_Sounds, 13) >= 1);
		s_Cancel = false;
	}
}

} // namespace
