// The main menu in the built program on the fixture image with the default
// stage: "--main-menu" opens it, a smoke script walks it by keys (Settings,
// VSync to Adaptive on the Video tab, Skip Intro on the Game tab, Escape,
// the Quit confirmation) and the process exits through its quit path; the
// settings file is read back with python's configparser. A second script
// saves input profile 1 from the Input tab; two go to the agent select
// screen, one back again, one loading an agent from an image the test wrote;
// one creates an agent typed into the window, copies and deletes it, and
// reads the image back through the game's own pak layer.
#include <gtest/gtest.h>

#include <stdio.h>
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
#include "smoke_fixture.h"

namespace {

/* A script of timed key and action taps, in order, from `start` ms. */
class Script {
public:
	explicit Script(int start) : m_At(start) {}
	Script &key(const char *name, int times = 1, int step = 400)
	{
		for (int i = 0; i < times; i++) {
			add("{\"at_ms\":" + std::to_string(m_At) + ",\"type\":\"key\",\"key\":\"" + name + "\"}", step);
		}
		return *this;
	}
	Script &scancode(int code, int step = 400)
	{
		add("{\"at_ms\":" + std::to_string(m_At) + ",\"type\":\"key\",\"scancode\":" + std::to_string(code) + "}",
			step);
		return *this;
	}
	Script &action(const char *name, int times = 1, int step = 400)
	{
		for (int i = 0; i < times; i++) {
			add("{\"at_ms\":" + std::to_string(m_At) + ",\"type\":\"action\",\"name\":\"" + name + "\"}", step);
		}
		return *this;
	}
	Script &wait(int ms)
	{
		m_At += ms;
		return *this;
	}
	// When the next event fires, in ms from the start.
	int at() const { return m_At; }
	// No exit event: only the program's own quit path ends the run with 0.
	std::string json(int timeoutSeconds) const
	{
		std::string s = "{\"scenario_name\":\"main menu\",\"verbose\":1,\"timeout_seconds\":" +
			std::to_string(timeoutSeconds) + ",\"input_sequence\":[";
		for (size_t i = 0; i < m_Events.size(); i++) {
			s += (i ? "," : "") + m_Events[i];
		}
		return s + "]}";
	}

private:
	void add(const std::string &ev, int step)
	{
		m_Events.push_back(ev);
		m_At += step;
	}
	int m_At;
	std::vector<std::string> m_Events;
};

// Windowed, so the Video tab's rows are the same on every display.
const char *const kSettings = "[Video]\nDefaultFullscreen=0\nScanlines=0\n";
// The menu opens a few frames into the hub stage, which a loaded machine
// may take many seconds to reach. A run counts only when the menu was open
// a moment before the script's first key; otherwise it runs again, starting later.
constexpr int kStartsMs[] = { 15000, 30000, 60000 };

bool menuOpenBeforeFirstKey(const std::string &out, int start)
{
	return programrun::beforeTap(out, "MENU_IMGUI: main menu OPEN", start);
}

/* The nth (1-based) appearance of line comes before the tap fired at `at` ms. */
bool shownBeforeTap(const std::string &out, const std::string &line, int nth, int at)
{
	size_t pos = std::string::npos;
	for (int n = 0; n < nth; n++) {
		pos = out.find(line, pos == std::string::npos ? 0 : pos + 1);
		if (pos == std::string::npos) {
			return false;
		}
	}
	const size_t tap = out.find(" at_ms=" + std::to_string(at) + "\n");
	return tap == std::string::npos || pos < tap;
}

/* Runs `run(start)` (a script from `start` ms; it returns the program's
 * output) from the first start at which the menu was open in time and
 * `inTime(output)` holds. */
template <class Run, class InTime> std::string runOnOpenMenu(Run run, InTime inTime)
{
	std::string out;
	for (int start : kStartsMs) {
		out = run(start);
		if (menuOpenBeforeFirstKey(out, start) && inTime(out)) {
			break;
		}
		fprintf(stderr, "a screen opened after the script's key for it at %d ms; running again later\n", start);
	}
	return out;
}

/* Runs `run(start)` (a script from `start` ms; it returns the program's
 * output) from the first start at which the menu was open in time. */
template <class Run> std::string runOnOpenMenu(Run run)
{
	return runOnOpenMenu(run, [](const std::string &) { return true; });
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
	int rc = -1;
	const std::string out = runOnOpenMenu([&rc](int start) {
		Script s(start);
		s.key("Down", 3).key("Return").wait(600);                 // Play, Social, Change Agent, Settings
		// Video tab: VSync, its list, Home (the list wraps, so Up counts
		// would depend on what the driver reports), Adaptive.
		s.key("Down", 5).key("Return").scancode(74).key("Return");
		s.action("ACTION_MENU_TAB_NEXT", 4).wait(600);             // Video -> Game
		s.key("Down", 6).key("Return").wait(600);                  // Skip Intro
		s.key("Escape").wait(600);                                 // Settings -> top level
		s.key("Down", 8).key("Return").wait(600).key("Return");    // Quit Game, Quit
		std::string text;
		rc = smoketest::runWithSettings("mainmenu_smoke", kSettings, s.json(start / 1000 + 100), &text, "--main-menu");
		return text;
	});
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "qvgui_menu_mainmenu: Registered (PC + Pause + 9 CI redirects + Cinema)", "boot stage set to 0x26",
			"MENU_IMGUI: main menu OPEN", "MENU_STACK: settings OPEN (s_MenuView=2)",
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

// "Change Agent" opens the agent select screen over the main menu (its list
// made by the file-select dialog's own handler), and Escape there goes back:
// the main menu opens again and its quit path ends the run.
TEST(MainMenuProgram, ChangeAgentOpensAgentSelectAndEscapeReturnsToTheMainMenu)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	int rc = -1;
	int firstAgentKey = 0, firstMenuKey = 0;
	const std::string out = runOnOpenMenu(
		[&](int start) {
			Script s(start);
			s.key("Down", 2).key("Return").wait(3000);            // Play, Social, Change Agent
			firstAgentKey = s.at();
			s.key("Down").key("Up").wait(600);                     // the New Agent row and back
			s.key("Escape").wait(3000);                            // back to the main menu
			firstMenuKey = s.at();
			s.key("Down", 8).key("Return").wait(600).key("Return"); // Quit Game, Quit
			std::string text;
			rc = smoketest::runWithSettings("mainmenu_agentselect", kSettings, s.json(start / 1000 + 100), &text,
				"--main-menu");
			return text;
		},
		[&](const std::string &text) {
			return shownBeforeTap(text, "(Agent Select open)", 1, firstAgentKey) &&
				shownBeforeTap(text, "MENU_IMGUI: main menu OPEN", 2, firstMenuKey);
		});
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "qvgui_menu_agentselect: Registered", "MENU_IMGUI: main menu OPEN",
			"MENU.GRAPH.FIRE source=main_menu edge=change_agent", "PREFS.AGENT: prefs reset to defaults (Agent Select open)",
			"MENU.GRAPH.FIRE source=agent_select edge=back", "MENU_IMGUI: main menu OPEN",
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
	int rc = -1;
	int loadKey = 0, firstMenuKey = 0;
	const std::string out = runOnOpenMenu(
		[&](int start) {
			Script s(start);
			s.key("Down", 2).key("Return").wait(3000);              // Change Agent
			loadKey = s.at();
			s.key("Return").wait(3000);                              // the first agent
			firstMenuKey = s.at();
			s.key("Down", 8).key("Return").wait(600).key("Return");  // Quit Game, Quit
			EXPECT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
			writeImageWithAgent(dir + "/save", "BOB");
			std::ofstream(dir + "/save/qv.ini", std::ios::binary) << kSettings;
			const int timeout = start / 1000 + 100;
			std::ofstream(dir + "/script.json", std::ios::binary) << s.json(timeout);
			// No line ends the wait: the run ends through the script's quit (or its timeout).
			rc = programrun::run(dir, "--savedir ./save --smoke script.json --main-menu", "(never printed)", ":",
				timeout + 60);
			return programrun::readFile(dir + "/out.txt");
		},
		[&](const std::string &text) {
			return shownBeforeTap(text, "(Agent Select open)", 1, loadKey) &&
				shownBeforeTap(text, "MENU_IMGUI: main menu OPEN", 2, firstMenuKey);
		});
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "MENU.GRAPH.FIRE source=main_menu edge=change_agent", "PREFS.AGENT: prefs reset to defaults (Agent Select open)",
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
		int rc = -1;
		std::vector<StoredAgent> before;
		const std::string out = runOnOpenMenu([&](int start) {
			Script s(start);
			s.key("Down", 8).key("Return").wait(600).key("Return"); // Quit Game, Quit
			EXPECT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
			writeImageWithAgents(dir + "/save", { "BOB", "ANN" });
			before = readImageAgents(dir + "/save");
			std::string ini = kSettings;
			if (!c.byProfile && before.size() == 2) {
				ini += "[Agent]\nDefaultFileId=" + std::to_string(before[1].fileid) + "\n";
			}
			std::ofstream(dir + "/save/qv.ini", std::ios::binary) << ini;
			const int timeout = start / 1000 + 100;
			std::ofstream(dir + "/script.json", std::ios::binary) << s.json(timeout);
			rc = programrun::run(dir,
				std::string("--savedir ./save --smoke script.json --skip-intro") + (c.byProfile ? " --profile 1" : ""),
				"(never printed)", ":", timeout + 60);
			return programrun::readFile(dir + "/out.txt");
		});
		ASSERT_EQ(2u, before.size());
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
// typed into the real window (xdotool) and Return creates the agent, which
// the image then holds. The agent's menu copies it (a second file with the
// same stored body; copying loads the agent, which returns to the main
// menu), the second visit deletes the highlighted one (its slot is blank),
// and the main menu's quit path ends the run.
TEST(MainMenuProgram, NewAgentIsTypedCreatedCopiedAndDeleted)
{
	const std::string dir = "mainmenu_agentcreate";
	int rc = -1;
	int newAgentKey = 0, copyKey = 0, secondMenuKey = 0, deleteKey = 0, quitKey = 0;
	const std::string out = runOnOpenMenu(
		[&](int start) {
			Script s(start);
			s.key("Down", 2).key("Return").wait(3000);                    // Change Agent
			newAgentKey = s.at();
			s.key("Return");                                               // the New Agent row
			s.wait(start / 2);                                             // BOB is typed meanwhile
			copyKey = s.at();
			// The agent's menu, "Copy" (the GUI's own navigation keys), then the confirmation.
			s.action("ACTION_MENU_SECONDARY", 1, 1000).key("Down", 1, 1000).key("Space", 1, 2000);
			s.key("Return").wait(3000);                                    // back on the main menu
			secondMenuKey = s.at();
			s.key("Down", 2).key("Return").wait(3000);                    // Change Agent
			deleteKey = s.at();
			s.action("ACTION_MENU_DELETE", 1, 1500).key("Return").wait(1500);
			s.key("Escape").wait(3000);                                    // back on the main menu
			quitKey = s.at();
			s.key("Down", 8).key("Return").wait(600).key("Return");       // Quit Game, Quit
			EXPECT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
			std::ofstream(dir + "/save/qv.ini", std::ios::binary) << kSettings;
			const int timeout = s.at() / 1000 + 100;
			std::ofstream(dir + "/script.json", std::ios::binary) << s.json(timeout);
			// Once the name field takes the typing: the name, then Return; the
			// run then goes on by the script until its quit ends the program.
			// The image is kept once the copy is made (the main menu's second opening).
			const std::string type = "w=$(xdotool search --sync --pid $pid | head -n 1); xdotool windowfocus --sync $w; "
				"xdotool type --delay 100 BOB; xdotool key Return; "
				"i=0; while [ $i -lt " + std::to_string(timeout * 10) + " ] && kill -0 $pid 2>/dev/null && "
				"[ $(grep -c 'MENU_IMGUI: main menu OPEN' out.txt) -lt 2 ]; do sleep 0.1; i=$((i+1)); done; "
				"mkdir -p copied && cp save/eeprom.bin copied/; " + programrun::awaitLine("(never printed)", timeout * 10) + ":";
			rc = programrun::run(dir, "--savedir ./save --smoke script.json --main-menu",
				"qvgui_agentcreate: open .*name field focused", type, timeout + 60);
			return programrun::readFile(dir + "/out.txt");
		},
		[&](const std::string &text) {
			return shownBeforeTap(text, "(Agent Select open)", 1, newAgentKey) &&
				shownBeforeTap(text, "qvgui_agentcreate: Saved new agent", 1, copyKey) &&
				shownBeforeTap(text, "MENU_IMGUI: main menu OPEN", 2, secondMenuKey) &&
				shownBeforeTap(text, "(Agent Select open)", 3, deleteKey) &&
				shownBeforeTap(text, "MENU_IMGUI: main menu OPEN", 3, quitKey);
		});
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "qvgui_menu_agentcreate: Registered", "MENU.GRAPH.FIRE source=main_menu edge=change_agent",
			"MENU.GRAPH.FIRE source=agent_select edge=create", "qvgui_agentcreate: open",
			"MENU.GRAPH.FIRE source=agent_create edge=save",
			"qvgui_agentcreate: Saved new agent 'BOB' body_id=\"", "PREFS.AGENT: active = 'BOB'",
			"MENU_IMGUI: main menu OPEN", "MENU.GRAPH.FIRE source=main_menu edge=change_agent", "SAVE: file ",
			"MENU.GRAPH.FIRE source=main_menu edge=quit trigger=24 dest=process_exit" }))
		<< out;
	EXPECT_EQ(std::string::npos, out.find("SAVE: operation")) << "every save and load succeeded";

	const std::vector<StoredAgent> copied = readImageAgents(dir + "/copied");
	ASSERT_EQ(2u, copied.size()) << out;
	EXPECT_EQ("BOB", copied[0].name);
	EXPECT_EQ("BOB", copied[1].name);
	EXPECT_NE(copied[0].fileid, copied[1].fileid);
	EXPECT_EQ(copied[0].body, copied[1].body) << "the copy holds the same stored body";

	// The deleted one's slot is blank; the other is left.
	const int deleted = numberBetween(out, "SAVE: file ", " deleted");
	EXPECT_TRUE(deleted == copied[0].fileid || deleted == copied[1].fileid) << deleted;
	const std::vector<StoredAgent> agents = readImageAgents(dir + "/save");
	ASSERT_EQ(1u, agents.size()) << out;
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
	int rc = -1;
	const std::string out = runOnOpenMenu([&rc](int start) {
		Script s(start);
		s.key("Down", 3).key("Return").wait(600);            // Settings
		s.action("ACTION_MENU_TAB_NEXT", 3).wait(600);       // Video -> Input
		s.key("Right", 2).key("Return").wait(600);           // Active Profile, Load, Save
		s.key("Escape").wait(600);                           // Settings -> top level
		s.key("Down", 8).key("Return").wait(600).key("Return");
		std::string text;
		rc = smoketest::runWithSettings("mainmenu_profile", kSettings, s.json(start / 1000 + 100), &text, "--main-menu");
		return text;
	});
	ASSERT_EQ(0, rc) << out;
	EXPECT_NE(out.find("ACTIONMAP: saved input profile '$S/input-profiles/profile1.ini'"), std::string::npos) << out;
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
	int rc = -1;
	const std::string out = runOnOpenMenu([&rc, &dir](int start) {
		Script s(start);
		s.key("Down", 3).key("Return").wait(600);         // Settings
		s.action("ACTION_MENU_TAB_NEXT", 4).wait(600);    // Video -> Game
		s.key("Down", 6);
		const int toggleAt = s.at();
		s.key("Return");                                  // Skip Intro
		EXPECT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
		std::ofstream(dir + "/save/qv.ini", std::ios::binary) << kSettings;
		std::ofstream(dir + "/script.json", std::ios::binary) << s.json(start / 1000 + 100);
		// The settings view stays open and the program keeps running: the
		// file is copied once it holds the setting, well before the script's
		// timeout, and the program is asked to quit (its exit save) only
		// after that. A loaded machine may take seconds per frame, so the
		// copy waits for the file, not for a later log line.
		const std::string copyWhenWritten = "i=0; while [ $i -lt 600 ] && kill -0 $pid 2>/dev/null && "
			"! grep -Eq '^SkipIntro *= *1' save/qv.ini; do sleep 0.1; i=$((i+1)); done; cp save/qv.ini during.ini";
		rc = programrun::run(dir, "--savedir ./save --smoke script.json --main-menu",
			"SMOKE: tap-press scancode=40 at_ms=" + std::to_string(toggleAt), copyWhenWritten);
		return programrun::readFile(dir + "/out.txt");
	});
	// 1 would be the script's timeout, which ends the run with its own save.
	EXPECT_EQ(0, rc) << out;
	EXPECT_EQ("1", configValue(dir + "/during.ini", "Game", "SkipIntro")) << out;
}

} // namespace
