// The main menu and the settings view on the headless GUI context, opened
// through the real menu engine (root dialog pushed, the render pass handing
// it to the GUI): registration, view folding and pool types, the first
// frame's debounce, Escape per view, tab wrap, the redirect's target tab,
// the Video and Game rows' text forms, and the Input tab's profile state
// with its sanitising, files and device rules.
#include "qvgui_fixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config.h"
#include "fs.h"
#include "game/menurender.h"
#include "gbi.h"
#include "gamesettings.h"
#include "input.h"
#include "menupool.h"
#include "qvgui_bindings.h"
#include "qvgui_friends.h"
#include "qvgui_inputprofiles.h"
#include "qvgui_mainmenu.h"
#include "input_internal.h"
#include "system.h"
#include "virtkey.h"

using namespace guitest;

// Sound ids in the order they were requested. The Bindings fixture empties the list in SetUp, so
// its tests can compare a whole sequence such as { 10, 13 }.
static std::vector<s32> s_Sounds;

// The linker's --wrap option gives these names their meaning: calls to menuPlaySound land in the
// __wrap_ function, and __real_ would reach the original.
extern "C" void __real_menuPlaySound(s32 menusound);
extern "C" void __wrap_menuPlaySound(s32 menusound)
{
	// Only records the id and doesn't forward it, so no sound is played while the tests run.
	s_Sounds.push_back(menusound);
}

extern "C" {
extern struct menudialogdef g_CiMenuViaPauseMenuDialog;
extern struct menudialogdef g_CiControlOptionsMenuDialog;
extern struct menudialogdef g_CiDisplayMenuDialog;
}

namespace {

/* "$S" is a fresh folder of this test's own. */
void useFreshSaveDir(const char *name)
{
	// Relative to the working directory. Tests that later read the raw files spell out the same
	// "mainmenu_fx/<name>/" prefix. The name goes into a single-quoted shell command, so it must
	// not contain a quote.
	const std::string dir = std::string("mainmenu_fx/") + name;
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()));
	char cwd[1024];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	// Static, as is argv, because argv points into these strings and the pointers must stay valid
	// after this helper returns. A second call reuses the same storage.
	static std::string args[3];
	args[0] = "qv_gui_screens_test";
	args[1] = "--savedir";
	args[2] = std::string(cwd) + "/" + dir;
	static char *argv[4];
	argv[0] = args[0].data();
	argv[1] = args[1].data();
	argv[2] = args[2].data();
	argv[3] = nullptr;
	// The arguments must be set before fsInit runs, since --savedir is what points "$S" at the new
	// folder.
	sysInitArgs(3, argv);
	fsInit();
}

// Takes a real path, not a "$S" one. A file that can't be opened gives an empty string, so the
// caller's find() fails with npos.
std::string readFile(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream s;
	s << f.rdbuf();
	return s.str();
}

class MainMenu : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// The restarted GUI's registry is empty: bind the screens again.
		qvguiMenuMainMenuResetRegistrationForTests();
		// Must follow the reset, which forgets the earlier registration; otherwise the call would
		// count as a repeat and bind nothing to the restarted registry.
		qvguiMenuMainMenuRegister();
		menuStageReset();
		// Starts at 0 so that the Escape test can tell that closing the menu is what sets it back
		// to 1.
		g_PlayersWithControl[0] = 0;
		qvguiMainMenuSetView(0, "test");
		// Comes after the view change, so each test starts at view 0 with no pool type held,
		// whatever that change acquired.
		menupoolReleaseAll();
	}
	void TearDown() override
	{
		menupoolReleaseAll();
		menuStageClear();
		GuiTest::TearDown();
	}
	// One game frame: the menu render pass queues the open dialog, the GUI draws it.
	void tick(void)
	{
		// With no dialog open the pass is skipped, but the GUI still gets its frame. Tests rely on
		// this to let the GUI notice that a menu has closed.
		if (g_MenuData.count > 0) {
			static Gfx s_List[4096]; /* the pass draws backgrounds before the hand-over */
			menuRender(s_List);
		}
		frame();
	}
	// Press and release each get a frame of their own, so the GUI sees both edges. If the press
	// closes the menu, the second tick runs with no dialog.
	void tapKey(SDL_Scancode sc)
	{
		amtest::key(sc, true);
		tick();
		amtest::key(sc, false);
		tick();
	}
	// The second tick matters: the first frame after opening flushes input, so a key tapped after
	// only one tick could be swallowed.
	void open(s32 view)
	{
		qvguiMainMenuOpenAtView(view, nullptr);
		tick();
		tick();
	}
};

TEST_F(MainMenu, SecondRegistrationBindsNothing)
{
	// Marks the current place in the log. logCount then looks only at later lines, so the
	// registration done in SetUp isn't counted.
	const u32 since = sysLogEntryGetSequence();
	qvguiMenuMainMenuRegister();
	qvguiMenuMainMenuRegister();
	EXPECT_EQ(0, logCount("qvgui_menu_mainmenu: Registered", since)) << "qvguiInit registered it already";
	EXPECT_EQ(0, logCount("qvgui_hotswap:", since));
}

TEST_F(MainMenu, ViewsFoldAndHoldTheirPoolTypes)
{
	// Views 1, 2, 3, 5 and 6 stand for themselves. The gap at 4, values past 6 and negative ones
	// fold to 0, the top level.
	const struct {
		s32 asked, shown;
	} cases[] = { { 4, 0 }, { 7, 0 }, { -1, 0 }, { 0x7fffffff, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 5, 5 }, { 6, 6 } };
	for (const auto &c : cases) {
		EXPECT_EQ(c.shown, qvguiMainMenuFoldView(c.asked)) << c.asked;
	}
	u32 since = sysLogEntryGetSequence();
	qvguiMainMenuSetView(2, "open-settings");
	EXPECT_EQ(1, logCount("MENUPOOL: acquired main menu subview main_settings_view (open-settings)", since));
	EXPECT_EQ(1, logCount("MENU_GRAPH: main menu view 0 -> 2 (open-settings)", since));
	EXPECT_TRUE(menupoolIsActive(MENU_TYPE_MAIN_SETTINGS_VIEW));
	since = sysLogEntryGetSequence();
	// 4 folds to 0, so this request leaves the settings view, and leaving it must give back its
	// pool type.
	qvguiMainMenuSetView(4, nullptr);
	EXPECT_EQ(0, qvguiMainMenuGetView());
	EXPECT_EQ(1, logCount("MENUPOOL: released main menu subview main_settings_view (view-change)", since));
	EXPECT_FALSE(menupoolIsActive(MENU_TYPE_MAIN_SETTINGS_VIEW));
	// The same view again re-acquires a type something else released.
	qvguiMainMenuSetView(5, "open-stats");
	menupoolReleaseAll();
	since = sysLogEntryGetSequence();
	// The view number doesn't change here, so only the missing pool type can trigger work. The log
	// says "reacquired" with the reason "sync", unlike a first acquire.
	qvguiMainMenuSetView(5, nullptr);
	EXPECT_EQ(1, logCount("MENUPOOL: reacquired main menu subview main_stats_view (sync)", since));
}

TEST_F(MainMenu, SubviewEdgesRefuseMissingAndMistypedEdges)
{
	const u32 since = sysLogEntryGetSequence();
	// Each refusal has its own code: -1 for a name that isn't an edge, -2 for "quit", and -3 when
	// the edge's target type differs from the type of the view asked for. None of them moves the
	// view.
	EXPECT_EQ(-1, qvguiMainMenuFireSubviewEdge("nowhere", 1, "x"));
	EXPECT_EQ(-2, qvguiMainMenuFireSubviewEdge("quit", 1, "x"));
	EXPECT_EQ(-3, qvguiMainMenuFireSubviewEdge("settings", 1, "x"));
	EXPECT_EQ(0, qvguiMainMenuGetView());
	// View 1 is main_solo_view while the "settings" edge leads to main_settings_view, hence ok=0.
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=main_menu edge=settings target=main_settings_view actual=main_solo_view ok=0", since));
	EXPECT_EQ(0, qvguiMainMenuFireSubviewEdge("solo_play", 1, "open-solo"));
	EXPECT_EQ(1, qvguiMainMenuGetView());
	EXPECT_EQ(0, qvguiMainMenuFireSubviewBackEdge("back"));
	EXPECT_EQ(0, qvguiMainMenuGetView());
	// The view is already 0 here, so there is no edge to go back along.
	EXPECT_EQ(-1, qvguiMainMenuFireSubviewBackEdge("top has no back"));
}

TEST_F(MainMenu, OpenLogsOnceAndTheOpeningKeyDoesNothing)
{
	const u32 since = sysLogEntryGetSequence();
	// Escape held as the menu opens: its press is flushed on the first frame.
	amtest::key(SDL_SCANCODE_ESCAPE, true);
	qvguiMainMenuOpenAtView(0, nullptr);
	tick();
	// The key is let go only after the first frame, so a menu that reacted to the held key or to
	// its release would log a CLOSE below.
	amtest::key(SDL_SCANCODE_ESCAPE, false);
	tick();
	tick();
	EXPECT_EQ(1, logCount("MENU_IMGUI: main menu OPEN", since));
	EXPECT_EQ(0, logCount("MENU_IMGUI: main menu CLOSE", since));
	EXPECT_EQ(1, g_MenuData.count);
	// ImGui knows a window by name only once it has been begun, so this shows that the menu was
	// really drawn and not just pushed.
	EXPECT_NE(nullptr, ImGui::FindWindowByName("##main_menu"));
}

TEST_F(MainMenu, ARequestedViewSurvivesTheFirstFrame)
{
	open(1);
	EXPECT_EQ(1, qvguiMainMenuGetView()) << "the hub reopens on Play after a mission";
	// The ticks after the pop let the GUI see the menu closed, so the next open counts as a new
	// one with its own first frame.
	menuPopDialog();
	tick();
	tick();
	// Without a request the first frame shows the top level.
	qvguiMainMenuSetView(3, "left over");
	// Pops only if a dialog is still open. Both arms of the conditional must be void, hence the
	// cast.
	g_MenuData.count > 0 ? menuPopDialog() : (void)0;
	// -1 means no view is requested, so the 3 left over from before must give way to 0.
	open(-1);
	EXPECT_EQ(0, qvguiMainMenuGetView());
}

TEST_F(MainMenu, EscapeReturnsSubviewsToTheTopAndClosesTheTop)
{
	// Each subview logs its own line on Escape. Stats has none, so its entry is the general
	// view-change line, which the last check in the loop matches too.
	const struct {
		s32 view;
		const char *line;
	} cases[] = {
		{ 2, "MENU_IMGUI: main menu ESC — settings CLOSE (view 2->0)" },
		{ 3, "MENU_IMGUI: main menu ESC — modding hub CLOSE (view 3->0)" },
		{ 5, "MENU_GRAPH: main menu view 5 -> 0 (close-subview)" },
		{ 6, "MENU_IMGUI: main menu ESC -- Grid submenu CLOSE (view 6->0)" },
	};
	open(0);
	for (const auto &c : cases) {
		qvguiMainMenuSetView(c.view, "test");
		if (c.view == QVGUI_MAINMENU_VIEW_STATS) {
			// The Stats view shows while its panel is open, as the Stats button leaves it.
			qvguiMainMenuGraphOpenStatsPanel(nullptr);
		}
		tick();
		// Taken after the view was set up, so the change from 0 to the subview isn't counted, only
		// what Escape does.
		const u32 since = sysLogEntryGetSequence();
		tapKey(SDL_SCANCODE_ESCAPE);
		EXPECT_EQ(0, qvguiMainMenuGetView()) << c.view;
		EXPECT_EQ(1, logCount(c.line, since)) << c.view;
		EXPECT_EQ(1, logCount("-> 0 (close-subview)", since)) << c.view;
	}
	// The loop left the menu open at view 0, so the next Escape has no subview to leave and closes
	// the menu itself.
	const u32 since = sysLogEntryGetSequence();
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(1, logCount("MENU_IMGUI: main menu CLOSE via ESC/B (top-level -> CI free-roam)", since));
	EXPECT_EQ(1, logCount("MENU_IMGUI: game state restored -- lvIsPaused=0", since));
	EXPECT_EQ(1, g_PlayersWithControl[0]);
	EXPECT_EQ(0, g_MenuData.count);
}

TEST_F(MainMenu, AnOpenSocialSurfaceKeepsEscape)
{
	open(0);
	qvguiMainMenuSetView(2, "test");
	tick();
	qvguiFriendsSocialOpen();
	const u32 since = sysLogEntryGetSequence();
	tapKey(SDL_SCANCODE_ESCAPE);
	// Closes the social surface before the checks, so it can't stay open for whatever runs next.
	// The checks read only the menu's view and the log.
	qvguiFriendsResetForTest();
	EXPECT_EQ(2, qvguiMainMenuGetView());
	EXPECT_EQ(0, logCount("MENU_IMGUI: main menu ESC", since));
}

TEST_F(MainMenu, ANewControllerGetsARuleWithTheActiveProfile)
{
	useFreshSaveDir("device_rule");
	inputUiProfileStateReset();
	inputProfilesSetActive(2);
	// The pad must exist before inputInit, and profile 2 must already be active, because the new
	// rule takes over the profile active at that moment.
	intest::VirtualPad &pad = addPad("Rule Pad");
	inputInit();
	open(0);
	qvguiMainMenuSetView(2, "test");
	qvguiSettingsSelectTab(QVGUI_SETTINGS_TAB_INPUT);
	tick();
	tick();
	// A rule is written as profile~alias~key. Drawing the Input tab is enough to create it and
	// save it to qv.ini; no button is pressed.
	const std::string want = std::string("2~0: Rule Pad~") + inputGetConnectedInputDeviceStableKey(pad.id());
	EXPECT_EQ(want, inputProfilesGetDeviceRulesIni());
	EXPECT_NE(readFile("mainmenu_fx/device_rule/qv.ini").find("DeviceProfiles=" + want), std::string::npos);
	// Puts the active profile back to 0 so the choice doesn't carry over.
	inputProfilesSetActive(0);
}

TEST_F(MainMenu, EscapeDuringACaptureEndsOnlyTheCapture)
{
	open(0);
	qvguiMainMenuSetView(2, "test");
	qvguiSettingsSelectTab(QVGUI_SETTINGS_TAB_INPUT);
	tick();
	tick();
	// A full copy of the mapping, compared byte by byte below, so a change to any trigger slot
	// would show.
	const InputMapping before = g_ImcGameplay.mappings[ACTION_JUMP];
	qvguiBindStartCapture(&g_ImcGameplay, ACTION_JUMP, "Jump", 0, 0, -1, 0);
	const u32 since = sysLogEntryGetSequence();
	SDL_Event esc = intest::keyEvent(SDL_SCANCODE_ESCAPE);
	// Escape has to arrive by two routes: this one feeds the capture, and tapKey feeds the ImGui
	// key that the menu view listens to. With only one of them the test couldn't show that the
	// view ignores a key the capture used up.
	inputEventFilter(nullptr, &esc); // the input layer's last key
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_FALSE(qvguiSettingsCaptureActive());
	EXPECT_EQ(2, qvguiMainMenuGetView()) << "the view ignores the capture's Escape";
	EXPECT_EQ(0, logCount("MENU_IMGUI: main menu ESC", since));
	EXPECT_EQ(0, memcmp(&before, &g_ImcGameplay.mappings[ACTION_JUMP], sizeof(before)));
	// Leaving the view cancels a capture silently.
	qvguiBindStartCapture(&g_ImcGameplay, ACTION_JUMP, "Jump", 0, 0, -1, 0);
	qvguiMainMenuSetView(0, "test");
	tick();
	EXPECT_FALSE(qvguiSettingsCaptureActive());
}

TEST_F(MainMenu, BumpersWrapTheTabsBothWays)
{
	open(0);
	qvguiMainMenuSetView(2, "test");
	// Catalog is the last tab and Video the first, so one step forward from here and one step back
	// from Video both cross the ends.
	qvguiSettingsSelectTab(QVGUI_SETTINGS_TAB_CATALOG);
	tick();
	tick();
	EXPECT_EQ(QVGUI_SETTINGS_TAB_CATALOG, qvguiSettingsGetSubTab());
	tapKey(SDL_SCANCODE_PAGEDOWN);
	// One more frame for the tab bar to settle before the current tab is read.
	tick();
	EXPECT_EQ(QVGUI_SETTINGS_TAB_VIDEO, qvguiSettingsGetSubTab());
	tapKey(SDL_SCANCODE_PAGEUP);
	tick();
	EXPECT_EQ(QVGUI_SETTINGS_TAB_CATALOG, qvguiSettingsGetSubTab());
}

TEST_F(MainMenu, RedirectOpensOnTheTargetTab)
{
	EXPECT_EQ(QVGUI_SETTINGS_TAB_INPUT, ciRedirectTargetTabForDialog(&g_CiControlOptionsMenuDialog));
	EXPECT_EQ(QVGUI_SETTINGS_TAB_VIDEO, ciRedirectTargetTabForDialog(&g_CiDisplayMenuDialog));
	const u32 since = sysLogEntryGetSequence();
	// Pushes the game's own dialog, not the GUI menu, so the render pass has to do the redirect
	// and pick the tab.
	menuPushRootDialog(&g_CiControlOptionsMenuDialog, MENUROOT_MAINMENU);
	tick();
	tick();
	EXPECT_EQ(1, logCount("MENU_IMGUI: CI Options redirect OPEN", since));
	EXPECT_EQ(QVGUI_SETTINGS_TAB_INPUT, qvguiSettingsGetSubTab());
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(1, logCount("MENU_IMGUI: CI Options redirect CLOSE", since));
	EXPECT_EQ(0, g_MenuData.count);
}

// No fixture is used: these helpers turn a number into an index or a text and need no GUI context.
TEST(SettingsRows, TextFormsOfTheVideoAndGameRows)
{
	const struct {
		s32 interval, index;
	} vsync[] = { { -1, 0 }, { 0, 1 }, { 1, 2 }, { 5, 2 }, { -7, 0 } };
	// Negative intervals give 0, zero gives 1 and positive ones give 2, however large: -7 acts
	// like -1, and 5 like 1.
	for (const auto &c : vsync) {
		EXPECT_EQ(c.index, qvguiSettingsVsyncIndex(c.interval)) << c.interval;
	}
	const struct {
		s32 samples, index;
	} msaa[] = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 }, { 4, 2 }, { 6, 2 }, { 8, 3 }, { 15, 3 }, { 16, 4 }, { 64, 4 } };
	// Sample counts round down to a power of two and stop at 16: 6 counts as 4 and gives index 2,
	// 15 counts as 8 and gives 3, 64 gives 4. Both 0 and 1 mean index 0.
	for (const auto &c : msaa) {
		EXPECT_EQ(c.index, qvguiSettingsMsaaIndex(c.samples)) << c.samples;
	}
	// The result is a printf format. At zero or below it holds no conversion, so the row shows
	// words in place of a number.
	EXPECT_STREQ("Match Default", qvguiSettingsJumpHeightFormat(0.0f));
	EXPECT_STREQ("Match Default", qvguiSettingsJumpHeightFormat(-1.0f));
	EXPECT_STREQ("%.1f", qvguiSettingsJumpHeightFormat(0.1f));
}

class InputProfiles : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		inputUiProfileStateReset();
	}
	void parse(const std::string &names, const std::string &rules)
	{
		// Passes pointer and length, so the parser is told where each text ends. Empty texts give
		// the default names and no rules.
		inputUiProfileStateParse(names.data(), names.size(), rules.data(), rules.size());
	}
};

TEST_F(InputProfiles, NamesSplitSkipEmptyFieldsAndSanitise)
{
	// The hex escape ends at the x, which isn't a hex digit, so this is byte 1 followed by "x".
	// The empty second field is skipped, which makes G the sixth name (index 5) and H the seventh.
	parse("A||B\x01x|C=;D|E|F|G|H", "");
	EXPECT_STREQ("A", inputUiProfileName(0));
	EXPECT_STREQ("B x", inputUiProfileName(1)) << "an empty field moves later names up";
	// '=' and ';' each become one space, hence two spaces between C and D.
	EXPECT_STREQ("C  D", inputUiProfileName(2));
	EXPECT_STREQ("G", inputUiProfileName(5)) << "a seventh name is dropped";
	parse("Solo", "");
	EXPECT_STREQ("Solo", inputUiProfileName(0));
	EXPECT_STREQ("Shooter", inputUiProfileName(1)) << "missing names keep their defaults";
}

TEST_F(InputProfiles, SavedTextFormsAreParseable)
{
	useFreshSaveDir("save_forms");
	parse("", "");
	// Characters that separate fields in the saved text must not survive in a name, alias or key:
	// '|' parts names, '~' the fields of a rule, ';' the rules. Each becomes a space, so the saved
	// line splits back the same way.
	inputUiSetProfileName(0, "A|B");
	// An empty name is replaced by "Profile" and the one-based number, so index 2 reads "Profile
	// 3". Saved empty, it would be skipped on load and shift the later names.
	inputUiSetProfileName(2, "");
	// The last argument, 1, asks for a rule to be added when the key is unknown.
	ASSERT_NE(nullptr, inputUiFindDeviceRule("usb;1=x", "Pad~One", 1));
	inputUiProfileStateSave();
	EXPECT_STREQ("A B|Shooter|Profile 3|HOTAS/HOSAS|MKB|Custom", inputProfilesGetNamesIni());
	EXPECT_STREQ("0~Pad One~usb 1 x", inputProfilesGetDeviceRulesIni());
	// Read back: the same state.
	inputUiProfileStateReset();
	inputUiProfileStateLoad();
	EXPECT_STREQ("Profile 3", inputUiProfileName(2));
	ASSERT_EQ(1, inputUiDeviceRuleCount());
	EXPECT_STREQ("Pad One", inputUiDeviceRule(0)->alias);
	const std::string ini = readFile(std::string("mainmenu_fx/save_forms/qv.ini"));
	EXPECT_NE(ini.find("ProfileNames=A B|Shooter|Profile 3"), std::string::npos) << ini;
}

TEST_F(InputProfiles, RulesParseClampAndStopAtSixteen)
{
	// Profiles are clamped to 0..5, so 9 becomes 5 and -3 becomes 0. The next two fields lack two
	// '~' and take up no place, so "key0" lands at index 2 and the table fills before all twenty
	// pads are in.
	std::string rules = "9~Far~k9;-3~Low~k0;nonsense;1~NoKey";
	for (int i = 0; i < 20; i++) {
		rules += ";2~Pad " + std::to_string(i) + "~key" + std::to_string(i);
	}
	parse("", rules);
	ASSERT_EQ(INPUTUI_RULE_MAX, inputUiDeviceRuleCount());
	EXPECT_EQ(5, inputUiDeviceRule(0)->profile);
	EXPECT_EQ(0, inputUiDeviceRule(1)->profile);
	EXPECT_STREQ("key0", inputUiDeviceRule(2)->key) << "fields without two '~' are skipped";
	useFreshSaveDir("rules_full");
	EXPECT_EQ(nullptr, inputUiFindDeviceRule("a 17th device", "Pad", 1)) << "the 17th device stays untracked";
	// A full table still finds the rules it holds. With 0 as the last argument this is a plain
	// lookup.
	EXPECT_NE(nullptr, inputUiFindDeviceRule("key3", nullptr, 0));
	EXPECT_EQ(nullptr, inputUiFindDeviceRule("", "Pad", 1));
}

TEST_F(InputProfiles, LoadOfANeverSavedProfileActivatesIt)
{
	useFreshSaveDir("load_missing");
	parse("", "");
	// Loading a profile that has no file still makes it active; only the status text tells the
	// user that no bindings were read.
	inputUiLoadProfile(1);
	EXPECT_STREQ("No saved bindings for Shooter", inputUiStatus());
	EXPECT_EQ(1, inputProfilesGetActive());
	inputUiSaveProfile(1);
	EXPECT_STREQ("Saved Shooter", inputUiStatus());
	// File names count from one, so profile index 1 is profile2.ini.
	const std::string text = readFile("mainmenu_fx/load_missing/input-profiles/profile2.ini");
	EXPECT_NE(text.find("# Qorvane Vell 2 input profile"), std::string::npos);
	EXPECT_NE(text.find(".P0."), std::string::npos);
	inputUiLoadProfile(1);
	EXPECT_STREQ("Loaded Shooter", inputUiStatus());
	char path[64];
	// An index past the end is clamped to the last profile: 99 becomes 5, which gives
	// profile6.ini. The "$S" prefix is left unexpanded.
	inputUiProfilePath(99, path, sizeof(path));
	EXPECT_STREQ("$S/input-profiles/profile6.ini", path);
}

class Bindings : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// Each test runs in its own process, in parallel: one folder per test.
		const std::string name = std::string("bindings_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
		useFreshSaveDir(name.c_str());
		inputUiCancelCapture();
		// Cleared last, so that nothing played during set-up shows up in a test's list.
		s_Sounds.clear();
	}
	void TearDown() override
	{
		inputUiCancelCapture();
		GuiTest::TearDown();
	}
	// A key as the input layer notices it first.
	static void press(SDL_Scancode sc)
	{
		// Feeds only the input layer's filter, not ImGui. These tests call handleCaptureInput
		// themselves and run no frames.
		SDL_Event ev = intest::keyEvent(sc);
		inputEventFilter(nullptr, &ev);
	}
	// Looks through all trigger slots, so a check doesn't depend on which slot a bind or a reset
	// used.
	static bool hasKey(const InputMappingContext &imc, s32 action, u32 vk)
	{
		for (const InputTrigger &t : imc.mappings[action].triggers) {
			if (t.vk == vk) {
				return true;
			}
		}
		return false;
	}
};

TEST_F(Bindings, TablesHold112RowsAndSevenSchemes)
{
	s32 rows = 0;
	// The table has no count: qvguiBindRow returns null past the last row, which ends the walk.
	while (qvguiBindRow(rows)) {
		rows++;
	}
	EXPECT_EQ(112, rows);
	EXPECT_STREQ("Move Forward", qvguiBindRow(0)->name);
	EXPECT_STREQ("Voice Push-to-Talk", qvguiBindRow(111)->name);
	// Schemes run from 0 to 6, so 7 is the first invalid one and shows no groups.
	EXPECT_EQ(0u, qvguiBindSchemeGroups(7));
	EXPECT_EQ(qvguiBindSchemeGroups(0) | (1u << 5), qvguiBindSchemeGroups(1)) << "Combat Simulator adds the hold";
}

TEST_F(Bindings, OneKeyOnJumpAndCrouchConflictsInMissionNotInVehicle)
{
	const u32 key = SDL_SCANCODE_K;
	actionmapBind(&g_ImcGameplay, 0, ACTION_JUMP, 3, key);
	actionmapBind(&g_ImcGameplay, 0, ACTION_CROUCH, 3, key);
	// Each build starts the counts afresh for the rows of the given groups and one column, 0 for
	// keyboard and 1 for controller. A count of 2 means two shown rows share the key.
	qvguiConflictBuild(qvguiBindSchemeGroups(0), 0);
	EXPECT_EQ(2, qvguiConflictCount(key));
	qvguiConflictBuild(qvguiBindSchemeGroups(0), 1);
	EXPECT_EQ(0, qvguiConflictCount(key)) << "the controller column counts pad keys only";
	qvguiConflictBuild(qvguiBindSchemeGroups(2), 0);
	EXPECT_EQ(0, qvguiConflictCount(key)) << "the Vehicle scheme does not show these rows";
}

TEST_F(Bindings, ConflictMapPast128DistinctKeysStillEnds)
{
	qvguiConflictClear();
	// Keys 1 to 128 fill the map and the rest find no room. Adding to or asking a full map must
	// still return, and a key already inside goes on counting.
	for (u32 k = 1; k <= 300; k++) {
		qvguiConflictAdd(k);
	}
	qvguiConflictAdd(1);
	EXPECT_EQ(2, qvguiConflictCount(1));
	EXPECT_EQ(0, qvguiConflictCount(300)) << "past 128 distinct keys a key goes uncounted";
	// Key 7 was counted once above, so this would make 301; the count stops at 255 instead of
	// wrapping round to a small number.
	for (int i = 0; i < 300; i++) {
		qvguiConflictAdd(7);
	}
	EXPECT_EQ(255, qvguiConflictCount(7)) << "counts saturate";
}

TEST_F(Bindings, ControllerCaptureRefusesAKeyboardKey)
{
	BindPair before[2];
	getBindsByType(&g_ImcGameplay, ACTION_JUMP, before);
	// Column 1 is the controller. The slot is -1, so one has to be chosen, and the first
	// controller button's slot is passed as the one to avoid.
	qvguiBindStartCapture(&g_ImcGameplay, ACTION_JUMP, "Jump", 1, -1, before[1].slot[0], 1);
	EXPECT_TRUE(qvguiSettingsCaptureActive());
	handleCaptureInput();
	EXPECT_TRUE(qvguiSettingsCaptureActive()) << "no key yet: still waiting";
	press(SDL_SCANCODE_J);
	handleCaptureInput();
	EXPECT_FALSE(qvguiSettingsCaptureActive());
	EXPECT_FALSE(hasKey(g_ImcGameplay, ACTION_JUMP, SDL_SCANCODE_J));
	// 10 is played when the capture starts and 13 when the key is refused. A refusal ends the
	// capture instead of waiting for another key.
	EXPECT_EQ((std::vector<s32>{ 10, 13 }), s_Sounds);
}

TEST_F(Bindings, EscapeEndsOnlyTheCaptureAndBindsNothing)
{
	const InputMapping before = g_ImcGameplay.mappings[ACTION_JUMP];
	qvguiBindStartCapture(&g_ImcGameplay, ACTION_JUMP, "Jump", 0, 0, -1, 0);
	press(SDL_SCANCODE_ESCAPE);
	handleCaptureInput();
	EXPECT_FALSE(qvguiSettingsCaptureActive());
	EXPECT_EQ(0, memcmp(&before, &g_ImcGameplay.mappings[ACTION_JUMP], sizeof(before)));
	EXPECT_EQ((std::vector<s32>{ 10 }), s_Sounds) << "no sound for the cancel";
}

TEST_F(Bindings, KeyboardCaptureBindsTheStoredSlotAndSaves)
{
	qvguiBindStartCapture(&g_ImcGameplay, ACTION_JUMP, "Jump", 0, 2, 0, 1);
	press(SDL_SCANCODE_G);
	handleCaptureInput();
	// The slot given at the start of the capture, 2, is where the key must land.
	EXPECT_EQ((u32)SDL_SCANCODE_G, g_ImcGameplay.mappings[ACTION_JUMP].triggers[2].vk);
	EXPECT_EQ(3, s_Sounds.back());
	// The folder was empty when the test began, so a qv.ini with content shows that the bind was
	// saved at once.
	EXPECT_GT(fsFileSize("$S/qv.ini"), 0);
}

TEST_F(Bindings, CaptureSlotAvoidsTheOtherButtonsSlot)
{
	InputMappingContext imc = {};
	// A vk of 0 marks a free slot, so in this zeroed context only slot 0 is taken.
	imc.mappings[ACTION_JUMP].triggers[0].vk = SDL_SCANCODE_SPACE;
	EXPECT_EQ(3, qvguiBindCaptureSlot(&imc, ACTION_JUMP, 3, 0)) << "a given slot is kept";
	EXPECT_EQ(1, qvguiBindCaptureSlot(&imc, ACTION_JUMP, -1, 0)) << "the first free slot";
	EXPECT_EQ(2, qvguiBindCaptureSlot(&imc, ACTION_JUMP, -1, 1)) << "free, and not the other button's";
	for (InputTrigger &t : imc.mappings[ACTION_JUMP].triggers) {
		t.vk = SDL_SCANCODE_SPACE;
	}
	EXPECT_EQ(1, qvguiBindCaptureSlot(&imc, ACTION_JUMP, -1, 0)) << "full: slot 1 beside slot 0";
	// With no slot free, one is overwritten, but not the other button's: slot 0 is used unless the
	// other button holds it, and then slot 1.
	EXPECT_EQ(0, qvguiBindCaptureSlot(&imc, ACTION_JUMP, -1, 2));
}

TEST_F(Bindings, RightClickClearsAndSavesButNotAnEmptyButton)
{
	actionmapBind(&g_ImcGameplay, 0, ACTION_SPRINT, 3, SDL_SCANCODE_H);
	EXPECT_EQ(1, qvguiBindClearSlot(&g_ImcGameplay, ACTION_SPRINT, 3));
	EXPECT_EQ(0u, g_ImcGameplay.mappings[ACTION_SPRINT].triggers[3].vk);
	EXPECT_EQ((std::vector<s32>{ 9 }), s_Sounds);
	EXPECT_EQ(0, qvguiBindClearSlot(&g_ImcGameplay, ACTION_SPRINT, 3)) << "\"---\": nothing";
	// -1 stands for a button with no slot. As with an empty slot, the call returns 0 and plays
	// nothing, so the sound count stays at 1.
	EXPECT_EQ(0, qvguiBindClearSlot(&g_ImcGameplay, ACTION_SPRINT, -1));
	EXPECT_EQ(1u, s_Sounds.size());
}

TEST_F(Bindings, KeyboardResetKeepsControllerKeys)
{
	const u32 pad = vkPad(0, VK_PAD_Y);
	// Wiped first, so that the two keys bound below are the only ones and the checks don't depend
	// on the defaults.
	g_ImcGameplay.mappings[ACTION_JUMP] = {};
	actionmapBind(&g_ImcGameplay, 0, ACTION_JUMP, 1, pad);
	actionmapBind(&g_ImcGameplay, 0, ACTION_JUMP, 0, SDL_SCANCODE_U);
	// The second argument picks the device, 0 for keyboard and 1 for controller. Both kinds of key
	// share one trigger list, so a reset has to sort them by kind and leave the other device's
	// alone.
	resetTabDeviceToDefaults(0, 0);
	EXPECT_TRUE(hasKey(g_ImcGameplay, ACTION_JUMP, pad));
	EXPECT_FALSE(hasKey(g_ImcGameplay, ACTION_JUMP, SDL_SCANCODE_U));
	resetTabDeviceToDefaults(0, 1);
	EXPECT_FALSE(hasKey(g_ImcGameplay, ACTION_JUMP, pad)) << "the controller reset restores the defaults";
}

TEST_F(Bindings, SensitivitySnapsAndHoldOverrideSeeds)
{
	// 3.74 lies just below the midpoint of 3.5 and 4.0 and snaps to 3.5. Values outside 1 to 10
	// are held at the nearer end.
	EXPECT_FLOAT_EQ(3.5f, qvguiSensUiSnap(3.74f));
	EXPECT_FLOAT_EQ(1.0f, qvguiSensUiSnap(-4.0f));
	EXPECT_FLOAT_EQ(10.0f, qvguiSensUiSnap(42.0f));
	actionmapSetUseHoldThresholdMs(30);
	// For the use action the seed follows its current hold threshold but is never below 50, so 30
	// gives 50 and 700 stays.
	EXPECT_EQ(50, qvguiHoldOverrideSeed(ACTION_USE));
	actionmapSetUseHoldThresholdMs(700);
	EXPECT_EQ(700, qvguiHoldOverrideSeed(ACTION_USE));
	// Other actions don't follow the use threshold: it is still 700 here, yet jump starts at 500.
	EXPECT_EQ(500, qvguiHoldOverrideSeed(ACTION_JUMP));
}

} // namespace
