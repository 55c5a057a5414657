// The main menu in the built program on the fixture image with the default
// stage, on the fixed step so each frame-keyed event meets the screen it is
// for: "--main-menu" opens it, a smoke script walks it by keys (Settings,
// VSync to Adaptive on the Video tab, Skip Intro on the Game tab, Escape,
// the Quit confirmation) and the process exits through its quit path; the
// settings file is read back with python's configparser. A second script
// saves input profile 1 from the Input tab, clicking the items by their
// labels; two go to the agent select screen, one back again, one loading an
// agent from an image the test wrote; one creates an agent typed into the
// window and copies it, the next run deletes it, and the image is read back
// through the game's own pak layer.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>

#include <string>
#include <vector>

#include "args_fixture.h"
#include "fs.h"
#include "game/filemgr.h"
#include "game/gamefile.h"
#include "game/pak.h"
#include "lib/vars.h"
#include "oscalls.h"
#include "program_run.h"
#include "screen_capture.h"
#include "smoke_fixture.h"

namespace {

/* A frame-keyed script of key, action and item taps, in order, from frame `start`, for the fixed step and a seed. */
class Script {
public:
	explicit Script(int start) : m_At(start) {}
	Script &key(const char *name, int times = 1, int step = 24)
	{
		for (int i = 0; i < times; i++) {
			add("\"type\":\"key\",\"key\":\"" + std::string(name) + "\"", step);
		}
		return *this;
	}
	Script &scancode(int code, int step = 24)
	{
		add("\"type\":\"key\",\"scancode\":" + std::to_string(code), step);
		return *this;
	}
	Script &action(const char *name, int times = 1, int step = 24)
	{
		for (int i = 0; i < times; i++) {
			add("\"type\":\"action\",\"name\":\"" + std::string(name) + "\"", step);
		}
		return *this;
	}
	/* Clicks the item labelled `label` in `window` once it is drawn. */
	Script &item(const char *window, const char *label, int step = 24)
	{
		add("\"type\":\"item\",\"window\":\"" + std::string(window) + "\",\"label\":\"" + label + "\"", step);
		return *this;
	}
	/* Types `text` as the window's text input. */
	Script &text(const char *text, int step = 24)
	{
		add("\"type\":\"text\",\"text\":\"" + std::string(text) + "\"", step);
		return *this;
	}
	/* The main menu's Quit Game and its confirmation, by their labels; the confirmation takes a click only
	 * once it has been open a few frames. */
	Script &quit() { return item("##main_menu", "Quit Game", 36).item("Quit Game?", "Quit"); }
	Script &wait(int frames)
	{
		m_At += frames;
		return *this;
	}
	/* A capture of the frame drawn, as `file` beside the script. */
	Script &capture(const char *file, int step = 12)
	{
		add("\"type\":\"capture\",\"file\":\"" + std::string(file) + "\"", step);
		return *this;
	}
	/* A tap of the virtual game controller's `button` (SDL's names); the program gets the controller at its start. */
	Script &pad(const char *button, int step = 24)
	{
		add("\"type\":\"pad\",\"button\":\"" + std::string(button) + "\"", step);
		return *this;
	}
	/* Ends the run with 0 (the program saves its settings on the way out, as on its own quit path). */
	Script &exit()
	{
		add("\"type\":\"exit\"", 0);
		return *this;
	}
	/* A wait marker in the log ("SMOKE: wait marker") at the current frame. */
	Script &marker()
	{
		add("\"type\":\"wait\"", 0);
		return *this;
	}
	// No exit event: only the program's own quit path ends the run with 0.
	std::string json(int timeoutSeconds = 120, int seed = 1) const
	{
		std::string s = "{\"scenario_name\":\"main menu\",\"verbose\":1,\"fixed_step\":true,\"seed\":" +
			std::to_string(seed) + ",\"timeout_seconds\":" + std::to_string(timeoutSeconds) + ",\"input_sequence\":[";
		for (size_t i = 0; i < m_Events.size(); i++) {
			s += (i ? "," : "") + m_Events[i];
		}
		return s + "]}";
	}

private:
	void add(const std::string &fields, int step)
	{
		m_Events.push_back("{\"at_frame\":" + std::to_string(m_At) + "," + fields + "}");
		m_At += step;
	}
	int m_At;
	std::vector<std::string> m_Events;
};

// Windowed, so the Video tab's rows are the same on every display.
const char *const kSettings = "[Video]\nDefaultFullscreen=0\nScanlines=0\n";
// With the fixed step "--main-menu" opens the menu at frame 6 of the hub stage; the first key comes once the
// menu has taken the keys (a key in its first frames is lost to it). The main menu's Change Agent is chosen by
// keys: a click would leave the pointer over the agent list, whose rows take the selection by hover.
constexpr int kStart = 60;

/* The fixture image with the characters' body and head models in dir: the agent screens' previews load them (a model
 * file the image lacks ends the run). */
void writeBodyRom(const std::string &dir)
{
	const char *bin = getenv("QV_BINARY_DIR");
	const std::string tool = std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool";
	ASSERT_EQ(0, system(("'" + tool + "' '" + dir + "/qv.ntsc-final.z64' --hand-model --body-model --chr-anims >/dev/null")
						   .c_str()));
}

std::string configValue(const std::string &ini, const char *section, const char *key)
{
	const std::string cmd = "python3 -c \"import configparser,sys; c=configparser.ConfigParser(strict=False, "
		"interpolation=None); c.optionxform=str; c.read(sys.argv[1]); print(c['" + std::string(section) + "']['" + key +
		"'])\" '" + ini + "' > '" + ini + ".value' 2>&1";
	if (system(cmd.c_str()) != 0) {
		return "(unreadable)";
	}
	std::string v = programrun::readFile(ini + ".value");
	while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) {
		v.pop_back();
	}
	return v;
}

TEST(MainMenuProgram, SettingsByKeysThenQuitThroughTheConfirmation)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	Script s(kStart);
	s.key("Down", 3).key("Return").wait(36);                      // Play, Social, Change Agent, Settings
	// Video tab: VSync, its list, Home (the list wraps, so Up counts
	// would depend on what the driver reports), Adaptive.
	s.key("Down", 5).key("Return").scancode(74).key("Return");
	s.action("ACTION_MENU_TAB_NEXT", 4).wait(36);                  // Video -> Game
	s.key("Down", 6).key("Return").wait(36);                       // Skip Intro
	s.key("Escape").wait(36);                                      // Settings -> top level
	s.key("Down", 8).key("Return").wait(36).key("Return");         // Quit Game, Quit
	std::string out;
	const int rc = smoketest::runWithSettings("mainmenu_smoke", kSettings, s.json(), &out, "--main-menu");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "REPEAT: fixed step on", "qvgui_menu_mainmenu: Registered (PC + Pause + 9 CI redirects + Cinema)",
			"boot stage set to 0x26", "RNG: seed 1 (fixed)", "MENU_IMGUI: main menu OPEN",
			"MENU_STACK: settings OPEN (s_MenuView=2)",
			"MENU_IMGUI: main menu ESC — settings CLOSE (view 2->0)",
			"MENU_GRAPH: main menu view 2 -> 0 (close-subview)",
			"MENU.GRAPH.FIRE source=main_menu edge=quit trigger=24 dest=process_exit" }));
	const std::string ini = "mainmenu_smoke/save/qv.ini";
	// The video layer keeps what the driver accepted: a GL without adaptive
	// swap control (Mesa under Xvfb) refuses -1 and the layer stores 0.
	const std::string vsync = configValue(ini, "Video", "VSync");
	if (out.find("SDL: failed to set vsync -1") == std::string::npos) {
		EXPECT_EQ("-1", vsync);
	} else {
		EXPECT_EQ("0", vsync);
	}
	EXPECT_EQ("1", configValue(ini, "Game", "SkipIntro"));
}

/* The (x, y) of the click on `label` in `window` the log reports, or (-1, -1). */
std::pair<int, int> clickedAt(const std::string &log, const std::string &label, const std::string &window)
{
	const std::string what = "SMOKE: item '" + label + "' in '" + window + "' clicked at (";
	const size_t at = log.find(what);
	int x = -1, y = -1;
	if (at == std::string::npos || sscanf(log.c_str() + at + what.size(), "%d,%d", &x, &y) != 2) {
		return { -1, -1 };
	}
	return { x, y };
}

// With no settings file the window asks for fullscreen, which nothing carries
// out on a display without a window manager: the window keeps 640 x 480, and
// the frame and the menu are laid out for that, not for the desktop's size.
TEST(MainMenuProgram, WithTheDefaultSettingsTheMenuLiesInsideTheWindow)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	Script s(kStart);
	s.capture("menu.png").quit();
	std::string out;
	const int rc = smoketest::runWithSettings("mainmenu_defaults", "", s.json(), &out, "--main-menu");
	ASSERT_EQ(0, rc) << out;
	EXPECT_EQ(1, programrun::count(out, "WARNING: SDL: fullscreen request did not take (no window manager); the window stays "
										 "windowed at 640x480"))
		<< out;
	EXPECT_EQ(1, programrun::count(out, "SMOKE: captured frame " + std::to_string(kStart) + " to menu.png (640x480)"))
		<< out;
	// The quit button sits at the menu's lower right: in a layout for the
	// desktop it lies far outside the window, and its click ends nothing.
	for (const auto &[label, window] : { std::pair<const char *, const char *>{ "Quit Game", "##main_menu" },
			 { "Quit", "Quit Game?" } }) {
		const auto [x, y] = clickedAt(out, label, window);
		EXPECT_TRUE(x >= 0 && x < 640 && y >= 0 && y < 480) << label << " at (" << x << "," << y << ")";
	}
	EXPECT_TRUE(programrun::inOrder(out, { "MENU_IMGUI: main menu OPEN",
		"MENU.GRAPH.FIRE source=main_menu edge=quit trigger=24 dest=process_exit" }));

	// The picture is the window's: the menu's panel, dark blue behind the
	// black frame, is inside it with black margins left and right.
	screencap::Image img;
	ASSERT_TRUE(screencap::readPng("mainmenu_defaults/menu.png", &img));
	ASSERT_EQ(640, img.width);
	ASSERT_EQ(480, img.height);
	screencap::paintOutVersionWatermark(&img);
	const screencap::Box panel = screencap::find(img, [](screencap::Rgb c) { return c.b > 20 && c.b > 2 * c.r + 8; });
	ASSERT_FALSE(panel.empty());
	EXPECT_GT(panel.x0, 8);
	EXPECT_LT(panel.x1, 631);
	EXPECT_GT(panel.x1 - panel.x0, 320); // the rows' whole width, the Play row's included
}

// The main menu's Settings offers the extended options: their console
// dialogs open over it, drawn by the typed-dialog renderer, and a check box
// there changes the setting the program writes to its settings file.
TEST(MainMenuProgram, ExtendedOptionsOpenFromSettingsAndTheirChangeIsSaved)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	Script s(kStart);
	s.item("##main_menu", "Settings", 48);
	s.item("##main_menu", "Extended Options", 40);
	s.item("Extended Options", "Video", 40);
	s.item("Extended Video Options", "AX64-style Muzzle Flashes", 40);
	s.exit();
	std::string out;
	const int rc = smoketest::runWithSettings("mainmenu_extended", std::string(kSettings) + "[Game]\nAXMuzzleFlashes=0\n",
		s.json(), &out, "--main-menu");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "MENU_STACK: settings OPEN",
			"MENU.GRAPH.FIRE source=main_settings_view edge=extended_options trigger=24 dest=push_menu target=none ok=1",
			"SMOKE: item 'Video' in 'Extended Options' clicked",
			"SMOKE: item 'AX64-style Muzzle Flashes' in 'Extended Video Options' clicked",
			"SMOKE: result=scripted_exit" }))
		<< out;
	EXPECT_EQ("1", configValue("mainmenu_extended/save/qv.ini", "Game", "AXMuzzleFlashes")) << out;
}

// A controller's button is captured for a binding: the virtual controller
// the script brings is player 1's, so Jump's row lists its pad binding;
// choosing it opens the capture, the pad's X replaces it, and the bindings
// are written to the settings file.
TEST(MainMenuProgram, AControllerButtonIsCapturedAsABindingAndSaved)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	Script s(kStart);
	s.item("##main_menu", "Settings", 48);
	s.item("##main_menu", "Extended Options", 40);
	s.item("Extended Options", "Key Bindings", 40);
	s.item("Select Player", "Player 1", 48);
	s.item("Player 1 Bindings", "Jump", 30);      // the row's list of pad bindings
	s.item("##Combo_00", "JOY1 A", 40);            // its one binding: the capture opens
	s.pad("x", 30).exit();
	std::string out;
	const int rc = smoketest::runWithSettings("mainmenu_padbind", kSettings, s.json(), &out, "--main-menu");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "input: assigned controller '0: (Smoke Virtual Pad)' (id 0) to player 0", "SMOKE: virtual pad attached",
			"SMOKE: item 'Jump' in 'Player 1 Bindings' clicked", "SMOKE: item 'JOY1 A' in '##Combo_00' clicked",
			"SMOKE: pad tap-press button=2", "SMOKE: result=scripted_exit" }))
		<< out;
	EXPECT_EQ("SPACE,JOY1_X", configValue("mainmenu_padbind/save/qv.ini", "ActionMap.P0", "Jump")) << out;
}

// "Change Agent" opens the agent select screen over the main menu (its list
// made by the file-select dialog's own handler), and Escape there goes back:
// the main menu opens again and its quit path ends the run.
TEST(MainMenuProgram, ChangeAgentOpensAgentSelectAndEscapeReturnsToTheMainMenu)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	Script s(kStart);
	s.key("Down", 2).key("Return").wait(156);                    // Play, Social, Change Agent
	s.key("Down").key("Up").wait(36);                            // the New Agent row and back
	s.key("Escape").wait(180);                                   // back to the main menu
	s.quit();
	std::string out;
	const int rc = smoketest::runWithSettings("mainmenu_agentselect", kSettings, s.json(), &out, "--main-menu");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "qvgui_menu_agentselect: Registered", "MENU_IMGUI: main menu OPEN",
			"MENU.GRAPH.FIRE source=main_menu edge=change_agent", "PREFS.AGENT: prefs reset to defaults (Agent Select open)",
			"SMOKE: tap-press scancode=81", "SMOKE: tap-press scancode=82", "SMOKE: tap-press scancode=41",
			"MENU.GRAPH.FIRE source=agent_select edge=back", "MENU_IMGUI: main menu OPEN",
			"SMOKE: item 'Quit Game' in '##main_menu' clicked", "SMOKE: item 'Quit' in 'Quit Game?' clicked",
			"MENU.GRAPH.FIRE source=main_menu edge=quit trigger=24 dest=process_exit" }))
		<< out;
}

/* Writes "<saveDir>/eeprom.bin" holding agents of those names, in that order,
 * through the game's own pak layer and file manager, as saving new agents does. */
void writeImageWithAgents(const std::string &saveDir, const std::vector<const char *> &names)
{
	// The folder is taken from the working folder, as the program takes "./save" from its own.
	char cwd[4096];
	ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
	const std::string abs = std::string(cwd) + "/" + saveDir;
	Args args({ "--savedir", abs.c_str() });
	fsInit();
	memset(eeprom, 0, sizeof(eeprom));
	eepromPath[0] = '\0';
	eepromLoaded = 0;
	paksInit();
	for (const char *name : names) {
		gamefileLoadDefaults(&g_GameFile);
		strncpy(g_GameFile.name, name, sizeof(g_GameFile.name) - 1);
		filemgrPushSelectLocationDialog(0, FILETYPE_GAME);
	}
	func0f110bf8();
}

void writeImageWithAgent(const std::string &saveDir, const char *name)
{
	writeImageWithAgents(saveDir, { name });
}

/* A game file of an EEPROM image: its id, the agent name of its overview and its stored body. */
struct StoredAgent {
	s32 fileid;
	std::string name;
	std::string body;
};

/* The game files of "<saveDir>/eeprom.bin" as the file manager lists them,
 * read through the game's own pak layer. */
std::vector<StoredAgent> readImageAgents(const std::string &saveDir)
{
	std::vector<StoredAgent> agents;
	char cwd[4096];
	if (!getcwd(cwd, sizeof(cwd))) {
		ADD_FAILURE() << "no working folder";
		return agents;
	}
	const std::string abs = std::string(cwd) + "/" + saveDir;
	Args args({ "--savedir", abs.c_str() });
	fsInit();
	memset(eeprom, 0, sizeof(eeprom));
	eepromPath[0] = '\0';
	eepromLoaded = 0;
	paksInit();
	const s32 n = filelistFindOrCreate(FILETYPE_GAME);
	if (n < 0) {
		ADD_FAILURE() << "no file list";
		return agents;
	}
	g_FileLists[n]->timeuntilupdate = 1;
	filelistsTick();
	for (s32 i = 0; i < g_FileLists[n]->numfiles; i++) {
		const filelistfile &f = g_FileLists[n]->files[i];
		char name[11] = {};
		gamefileGetOverview((const u8 *)f.name, name, nullptr, nullptr, nullptr);
		u8 body[256] = {};
		const s32 len = pakGetBodyLenByType(PAK_EEPROM, PAKFILETYPE_GAM);
		EXPECT_EQ(PAKERR_OK, pakReadBodyAtGuid(PAK_EEPROM, f.fileid, body, 0, sizeof(body))) << f.fileid;
		agents.push_back({ f.fileid, name, std::string((const char *)body, len > 0 ? (size_t)len : 0) });
	}
	func0f110bf8();
	return agents;
}

// An agent on the EEPROM image shows in the list and Return loads it: its
// preferences are read and the menus come back at the main menu, whose quit
// path ends the run.
TEST(MainMenuProgram, ChangeAgentLoadsTheChosenAgentAndReturnsToTheMainMenu)
{
	const std::string dir = "mainmenu_agentload";
	Script s(kStart);
	s.key("Down", 2).key("Return").wait(156);                    // Play, Social, Change Agent
	s.key("Return").wait(156);                                   // the first agent
	s.quit();
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	writeBodyRom(dir);
	writeImageWithAgent(dir + "/save", "BOB");
	std::ofstream(dir + "/save/qv.ini", std::ios::binary) << kSettings;
	std::ofstream(dir + "/script.json", std::ios::binary) << s.json();
	// No line ends the wait: the run ends through the script's quit (or its timeout).
	const int rc = programrun::run(dir, "--savedir ./save --smoke script.json --main-menu", "(never printed)", ":",
		180);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "REPEAT: fixed step on", "MENU_IMGUI: main menu OPEN", "MENU.GRAPH.FIRE source=main_menu edge=change_agent",
			"PREFS.AGENT: prefs reset to defaults (Agent Select open)", "SMOKE: tap-press scancode=40",
			"MENU.GRAPH.FIRE source=agent_select edge=load", "/prefs_BOB.ini", "MENU_IMGUI: main menu OPEN",
			"MENU.GRAPH.FIRE source=main_menu edge=quit trigger=24 dest=process_exit" }))
		<< out;
	EXPECT_EQ(std::string::npos, out.find("SAVE: operation 100")) << "the load succeeded";
	// The boss file on the image now names the loaded agent, read back through the game's own pak layer.
	const std::vector<StoredAgent> agents = readImageAgents(dir + "/save");
	ASSERT_EQ(1u, agents.size());
	EXPECT_EQ("BOB", agents[0].name);
	EXPECT_EQ(agents[0].fileid, (s32)g_Vars.bossfileid) << "the loaded agent is recorded in the boss file";
	EXPECT_NE(0u, (u32)g_Vars.bossdeviceserial);
}

/* The number n of the first "<prefix>n<suffix>" in the log, -1 when there is none. */
int numberBetween(const std::string &log, const std::string &prefix, const std::string &suffix)
{
	for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
		char *end = nullptr;
		const long n = strtol(log.c_str() + at + prefix.size(), &end, 10);
		if (end != log.c_str() + at + prefix.size() && log.compare(end - log.c_str(), suffix.size(), suffix) == 0) {
			return (int)n;
		}
	}
	return -1;
}

// Without a key press, the training stage's first agent selection loads an
// agent by itself: the one "--profile" names by its place in the list, or
// else the default agent of the settings file. Either way the boss file
// names it and the main menu follows, whose quit path ends the run.
TEST(MainMenuProgram, TheProfileOptionOrTheDefaultAgentIsLoadedAtTheFirstAgentSelection)
{
	struct Case {
		const char *name;
		bool byProfile;  // else by "Agent.DefaultFileId"
		const char *log; // the screen's line for the load
	};
	const Case cases[] = {
		{ "profile", true, "qvgui_menu_agentselect: loading agent 1 chosen on the command line (file " },
		{ "default", false, "qvgui_menu_agentselect: loading default agent (file " },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const std::string dir = std::string("mainmenu_autoload_") + c.name;
		// The training stage's agent selection opens at frame 31 and loads the agent; the main menu opens at 32.
		Script s(90);
		s.quit();
		ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
		writeImageWithAgents(dir + "/save", { "BOB", "ANN" });
		const std::vector<StoredAgent> before = readImageAgents(dir + "/save");
		ASSERT_EQ(2u, before.size());
		std::string ini = kSettings;
		if (!c.byProfile) {
			ini += "[Agent]\nDefaultFileId=" + std::to_string(before[1].fileid) + "\n";
		}
		std::ofstream(dir + "/save/qv.ini", std::ios::binary) << ini;
		std::ofstream(dir + "/script.json", std::ios::binary) << s.json();
		const int rc = programrun::run(dir,
			std::string("--savedir ./save --smoke script.json --skip-intro") + (c.byProfile ? " --profile 1" : ""),
			"(never printed)", ":", 180);
		const std::string out = programrun::readFile(dir + "/out.txt");
		ASSERT_EQ(0, rc) << out;
		EXPECT_TRUE(programrun::inOrder(out,
			{ "MENU: training stage ready", "PREFS.AGENT: prefs reset to defaults (Agent Select open)",
				c.log + std::to_string(before[1].fileid) + ")", "PREFS.AGENT: active = '" + before[1].name + "'",
				"MENU_IMGUI: main menu OPEN", "MENU.GRAPH.FIRE source=main_menu edge=quit trigger=24 dest=process_exit" }))
			<< out;
		EXPECT_EQ(std::string::npos, out.find("MENU.GRAPH.FIRE source=agent_select")) << "no key chose the agent";
		const std::vector<StoredAgent> after = readImageAgents(dir + "/save");
		ASSERT_EQ(2u, after.size());
		EXPECT_EQ(before[1].fileid, (s32)g_Vars.bossfileid) << "the boss file names the second agent";
		EXPECT_NE(0u, (u32)g_Vars.bossdeviceserial);
	}
}

// "New Agent" on an empty image opens the agent create screen; "BOB" is
// typed as the window's text input and Return creates the agent, which the
// image then holds. The agent's menu copies it (a second file with the same
// stored body; copying loads the agent, which returns to the main menu) and
// the main menu's quit path ends the run; the next run's visit deletes the
// highlighted one (its slot is blank).
TEST(MainMenuProgram, NewAgentIsTypedCreatedCopiedAndDeleted)
{
	const std::string dir = "mainmenu_agentcreate";
	Script create(kStart);
	create.key("Down", 2).key("Return").wait(156);               // Change Agent
	create.key("Return").wait(156);                              // the New Agent row: its name field takes the typing
	create.text("BOB").key("Return").wait(156);
	// The agent's menu, "Copy" (the GUI's own navigation keys), then the confirmation.
	create.action("ACTION_MENU_SECONDARY", 1, 60).key("Down", 1, 60).key("Space", 1, 120);
	create.key("Return").wait(180);                              // back on the main menu
	create.quit();
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	writeBodyRom(dir);
	std::ofstream(dir + "/save/qv.ini", std::ios::binary) << kSettings;
	std::ofstream(dir + "/script.json", std::ios::binary) << create.json();
	int rc = programrun::run(dir, "--savedir ./save --smoke script.json --main-menu", "(never printed)", ":", 180);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "qvgui_menu_agentcreate: Registered", "MENU.GRAPH.FIRE source=main_menu edge=change_agent",
			"MENU.GRAPH.FIRE source=agent_select edge=create", "qvgui_agentcreate: open", "name field focused",
			"SMOKE: text 'BOB'", "MENU.GRAPH.FIRE source=agent_create edge=save",
			"qvgui_agentcreate: Saved new agent 'BOB' body_id=\"", "PREFS.AGENT: active = 'BOB'",
			"MENU_IMGUI: main menu OPEN", "MENU.GRAPH.FIRE source=main_menu edge=quit trigger=24 dest=process_exit" }))
		<< out;
	EXPECT_EQ(std::string::npos, out.find("SAVE: operation")) << "every save and load succeeded";
	// The image as the copy left it; the next run deletes one of the two.
	ASSERT_EQ(0, system(("mkdir -p '" + dir + "/copied' && cp '" + dir + "/save/eeprom.bin' '" + dir + "/copied/'")
							 .c_str()));
	const std::vector<StoredAgent> copied = readImageAgents(dir + "/copied");
	ASSERT_EQ(2u, copied.size()) << out;
	EXPECT_EQ("BOB", copied[0].name);
	EXPECT_EQ("BOB", copied[1].name);
	EXPECT_NE(copied[0].fileid, copied[1].fileid);
	EXPECT_EQ(copied[0].body, copied[1].body) << "the copy holds the same stored body";


	Script remove(kStart);
	remove.key("Down", 2).key("Return").wait(156);               // Change Agent
	remove.action("ACTION_MENU_DELETE", 1, 90).key("Return").wait(90);
	remove.key("Escape").wait(180);                              // back on the main menu
	remove.quit();
	std::ofstream(dir + "/script.json", std::ios::binary) << remove.json();
	rc = programrun::run(dir, "--savedir ./save --smoke script.json --main-menu", "(never printed)", ":", 180);
	const std::string second = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << second;
	EXPECT_TRUE(programrun::inOrder(second,
		{ "MENU.GRAPH.FIRE source=main_menu edge=change_agent", "SAVE: file ", " deleted", "MENU_IMGUI: main menu OPEN",
			"MENU.GRAPH.FIRE source=main_menu edge=quit trigger=24 dest=process_exit" }))
		<< second;
	EXPECT_EQ(std::string::npos, second.find("SAVE: operation")) << "the delete succeeded";

	// The deleted one's slot is blank; the other is left.
	const int deleted = numberBetween(second, "SAVE: file ", " deleted");
	EXPECT_TRUE(deleted == copied[0].fileid || deleted == copied[1].fileid) << deleted;
	const std::vector<StoredAgent> agents = readImageAgents(dir + "/save");
	ASSERT_EQ(1u, agents.size()) << second;
	EXPECT_EQ("BOB", agents[0].name);
	EXPECT_NE(deleted, agents[0].fileid);
	EXPECT_EQ(copied[0].body, agents[0].body);
	pakfileheader h = {};
	const s32 offset = pakFindFile(PAK_EEPROM, (u32)deleted, &h);
	if (offset >= 0) {
		EXPECT_EQ(0u, h.occupied) << "the deleted file's slot holds no data";
	}
}

TEST(MainMenuProgram, InputTabSavesProfileOne)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	Script s(kStart);
	s.item("##main_menu", "Settings").wait(36);
	s.item("##main_menu", "Input").wait(36);
	s.item("##main_menu", "Save").wait(36);                      // the active profile, 1
	s.key("Escape").wait(36);                                    // Settings -> top level
	s.quit();
	std::string out;
	const int rc = smoketest::runWithSettings("mainmenu_profile", kSettings, s.json(), &out, "--main-menu");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "MENU_STACK: settings OPEN", "SMOKE: item 'Save' in '##main_menu' clicked",
			"ACTIONMAP: saved input profile '$S/input-profiles/profile1.ini'",
			"MENU_GRAPH: main menu view 2 -> 0 (close-subview)",
			"MENU.GRAPH.FIRE source=main_menu edge=quit trigger=24 dest=process_exit" }));
	const std::string text = programrun::readFile("mainmenu_profile/save/input-profiles/profile1.ini");
	EXPECT_NE(text.find("# Qorvane Vell 2 input profile\n"), std::string::npos) << text;
	EXPECT_NE(text.find("# Format: context.P0.ActionName=VK,VK\n"), std::string::npos) << text;
	EXPECT_NE(text.find(".P0."), std::string::npos) << text;
}

TEST(MainMenuProgram, SkipIntroIsWrittenAtOnce)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const std::string dir = "mainmenu_skipintro";
	Script s(kStart);
	s.key("Down", 3).key("Return").wait(36);                     // Settings
	s.action("ACTION_MENU_TAB_NEXT", 4).wait(36);                 // Video -> Game
	s.key("Down", 6).key("Return").marker();                      // Skip Intro, then a marker a frame later
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	std::ofstream(dir + "/save/qv.ini", std::ios::binary) << kSettings;
	std::ofstream(dir + "/script.json", std::ios::binary) << s.json();
	// The check box saves in the frame it is clicked; the settings view stays open and the program keeps running.
	// The file is copied once the marker after the click is logged, and the program is asked to quit (its exit
	// save) only after that.
	const int rc = programrun::run(dir, "--savedir ./save --smoke script.json --main-menu", "SMOKE: wait marker",
		"cp save/qv.ini during.ini");
	const std::string out = programrun::readFile(dir + "/out.txt");
	// 1 would be the script's timeout, which ends the run with its own save.
	EXPECT_EQ(0, rc) << out;
	EXPECT_EQ("1", configValue(dir + "/during.ini", "Game", "SkipIntro")) << out;
}

} // namespace
