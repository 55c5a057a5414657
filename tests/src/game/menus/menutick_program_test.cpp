// The menu tick in the built program on the fixture image, with an agent
// loaded from a prepared save folder: the title hands over to the training
// stage, whose first arrival opens the agent selection 30 frames later;
// the script closes it by key and pauses. The navigation writes neither the
// EEPROM image nor the agent file. The second run goes on from the pause
// into the main menu's solo mission list, shows a row's briefing and backs
// out to play, reading back the frames it shows along the way. Both run on
// the fixed step, so their frame-keyed keys meet the screens they are for.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

#include "assetcatalog_svc.h"
#include "game/lang.h"
#include "game/solomission.h"
#include "game/stagetable.h"
#include "program_run.h"
#include "screen_capture.h"

namespace {

/* An agent that completed solo row 0 on the first difficulty: a row's best times are its three difficulties'. */
std::string agentFile()
{
	std::string rows;
	for (int i = 0; i < 21; i++) {
		rows += std::string("    [") + (i == 0 ? "3600" : "0") + ", 0, 0]" + (i < 20 ? ",\n" : "\n");
	}
	return "{\n  \"version\": 2,\n  \"name\": \"BOB\",\n  \"totaltime\": 3600,\n  \"besttimes\": [\n" + rows +
		"  ],\n  \"weaponsfound\": [1, 2, 3]\n}\n";
}

std::string sha256(const std::string &path)
{
	const std::string out = path + ".sha";
	if (system(("sha256sum '" + path + "' 2>/dev/null | cut -d' ' -f1 > '" + out + "'").c_str()) != 0) {
		return "";
	}
	return programrun::readFile(out);
}

TEST(MenuTickProgram, TrainingArrivalOpensAgentSelectionWhichKeysCloseWithoutWritingSaves)
{
	const std::string dir = "menutick_prog";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	std::ofstream(dir + "/save/qv.ini", std::ios::binary) << "[Video]\nDefaultFullscreen=0\n";
	std::ofstream(dir + "/save/agent_BOB.json", std::ios::binary) << agentFile();
	// The first start extracts the ROM and makes the EEPROM image whose digest the run must keep.
	ASSERT_EQ(0, programrun::run(dir, "--savedir ./save --no-net", "entering tick loop", ":", 400))
		<< programrun::readFile(dir + "/out.txt");
	const std::string eeprom = sha256(dir + "/save/eeprom.bin");
	const std::string agent = sha256(dir + "/save/agent_BOB.json");
	ASSERT_FALSE(eeprom.empty());
	ASSERT_FALSE(agent.empty());

	// With the fixed step the title sequence hands over to the training stage at frame 232, whose agent selection
	// opens at frame 263: the first Escape, once the screen has taken the keys, closes it; the second pauses.
	const std::string script = "{\"scenario_name\":\"menu tick\",\"verbose\":1,\"fixed_step\":true,\"seed\":5,"
		"\"timeout_seconds\":200,\"input_sequence\":["
		"{\"at_frame\":300,\"type\":\"key\",\"key\":\"Escape\"},"
		"{\"at_frame\":420,\"type\":\"key\",\"key\":\"Escape\"},"
		"{\"at_frame\":540,\"type\":\"exit\"}]}";
	std::ofstream(dir + "/script.json", std::ios::binary) << script;
	const std::string args = programrun::withFixtureRom(dir,
		"--savedir ./save --no-net --launch-load-agent BOB --smoke script.json");
	const int rc = system(programrun::command(dir, args, "no such line", ":", 200).c_str());
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "REPEAT: fixed step on", "RNG: seed 5 (fixed)", "BOOT: --launch-load-agent consumed: name='BOB' result=OK",
			"INTRO: mainLoop - entering tick loop with g_StageNum=0x26",
			"MENU: training stage ready at frame 31: opening the agent selection",
			"MENUPOOL: acquired agent_select",
			"SMOKE: tap-press scancode=41",
			"MENU.GRAPH.FIRE source=agent_select edge=back",
			"MENUPOOL: released agent_select",
			"SMOKE: tap-press scancode=41",
			"MENU: ACTION_PAUSE detected, pausemode=0",
			"SMOKE: result=scripted_exit" }));
	EXPECT_EQ(std::string::npos, out.find("FATAL")) << out;
	EXPECT_EQ(eeprom, sha256(dir + "/save/eeprom.bin"));
	EXPECT_EQ(agent, sha256(dir + "/save/agent_BOB.json"));
}

} // namespace

namespace {

const char *const kHubSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=960\n"
								 "DefaultHeight=720\n";

/* The setup file of solo row `row`'s stage in the image (0 when the table has none). */
int soloSetupFile(int row)
{
	stageTableInit();
	const stagetableentry *e = stageGetEntry(stageGetIndex((s32)g_SoloStages[row].stagenum));
	return e ? (int)e->setupfileid : 0;
}

/* The text bank of solo row `row`'s stage. */
int soloTextBank(int row)
{
	return (int)langGetLangBankIndexFromStagenum((s32)g_SoloStages[row].stagenum);
}

/* A frame-keyed script of taps and captures, one step after another from frame `at`. */
struct HubScript {
	int at;
	std::string events;
	HubScript &add(const std::string &ev, int step)
	{
		events += std::string(events.empty() ? "" : ",") + "{\"at_frame\":" + std::to_string(at) + "," + ev + "}";
		at += step;
		return *this;
	}
	HubScript &key(const char *name, int times = 1, int step = 24)
	{
		for (int i = 0; i < times; i++) {
			add(std::string("\"type\":\"key\",\"key\":\"") + name + "\"", step);
		}
		return *this;
	}
	/* The frame drawn now, read back into `file` beside the script. */
	HubScript &capture(const char *file)
	{
		return add(std::string("\"type\":\"capture\",\"file\":\"") + file + "\"", 0);
	}
	HubScript &wait(int frames)
	{
		at += frames;
		return *this;
	}
};

/* The share of pixels (in thousandths) whose colour differs by more than `tol` in some channel; within `box` when
 * one is given. */
/* Per mille of the box's pixels of a that no pixel of b matches within tol, at the same place or, with reach 1,
 * one pixel away (the standing player's head sways the view by about a pixel). */
int differingPerMille(const screencap::Image &a, const screencap::Image &b, const screencap::Box *box = nullptr,
	int tol = 24, int reach = 0)
{
	if (a.width != b.width || a.height != b.height || a.width == 0) {
		return 1000;
	}
	const screencap::Box all{ 0, 0, a.width - 1, a.height - 1 };
	const screencap::Box &r = box ? *box : all;
	auto close = [tol](screencap::Rgb p, screencap::Rgb q) {
		return abs(p.r - q.r) <= tol && abs(p.g - q.g) <= tol && abs(p.b - q.b) <= tol;
	};
	long n = 0, total = 0;
	for (int y = r.y0; y <= r.y1; y++) {
		for (int x = r.x0; x <= r.x1; x++) {
			bool matched = false;
			for (int dy = -reach; dy <= reach && !matched; dy++) {
				for (int dx = -reach; dx <= reach && !matched; dx++) {
					const int bx = x + dx, by = y + dy;
					matched = bx >= 0 && by >= 0 && bx < b.width && by < b.height && close(a.at(x, y), b.at(bx, by));
				}
			}
			n += !matched;
			total++;
		}
	}
	return total ? (int)(n * 1000 / total) : 1000;
}

/* Pixels of the menus' text colours (cyan to white) inside the box. */
long textPixelsIn(const screencap::Image &img, const screencap::Box &box)
{
	long n = 0;
	for (int y = box.y0; y <= box.y1; y++) {
		for (int x = box.x0; x <= box.x1; x++) {
			const screencap::Rgb p = img.at(x, y);
			n += p.g > 150 && p.b > 150;
		}
	}
	return n;
}

TEST(MenuTickProgram, PauseOpensTheHubWhoseSoloListShowsRowOnesBriefingAndClosingReturnsToPlay)
{
	const std::string dir = "menutick_hub";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	std::ofstream(dir + "/save/qv.ini", std::ios::binary) << kHubSettings;
	std::ofstream(dir + "/save/agent_BOB.json", std::ios::binary) << agentFile();
	// Rows 0 and 1 carry briefings from their stages' own text banks: each row's is its bank's text 2.
	// The special rows are open at the first difficulty from the start; the first of them gets a setup file
	// without a briefing.
	const int setup0 = soloSetupFile(0), setup1 = soloSetupFile(1), setup17 = soloSetupFile(17);
	ASSERT_GT(setup0, 0);
	ASSERT_GT(setup1, 0);
	ASSERT_GT(setup17, 0);
	const char *bin = getenv("QV_BINARY_DIR");
	const std::string tool = std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool";
	const int bank0 = soloTextBank(0), bank1 = soloTextBank(1), bank17 = soloTextBank(17);
	ASSERT_EQ(0, system(("'" + tool + "' '" + dir + "/qv.ntsc-final.z64' --hand-model --text-bank " + std::to_string(bank0) +
						 " --text-bank " + std::to_string(bank1) + " --text-bank " + std::to_string(bank17) +
						 " --setup-briefing " + std::to_string(setup0) + " " + std::to_string(bank0 * 512 + 2) +
						 " --setup-briefing " + std::to_string(setup1) + " " + std::to_string(bank1 * 512 + 2) +
						 " --setup-file " + std::to_string(setup17) +
						 " > /dev/null").c_str()));
	// The first start extracts the ROM and makes the EEPROM image; the run keeps both save files' digests.
	ASSERT_EQ(0, programrun::run(dir, "--savedir ./save --no-net", "entering tick loop", ":", 400))
		<< programrun::readFile(dir + "/out.txt");
	const std::string eeprom = sha256(dir + "/save/eeprom.bin");
	const std::string agent = sha256(dir + "/save/agent_BOB.json");
	ASSERT_FALSE(eeprom.empty());
	ASSERT_FALSE(agent.empty());

	// The agent selection opens at frame 263 of the fixed step (the training stage's frame 31).
	HubScript s{ 300, "" };
	s.key("Escape").wait(96);                  // closes the agent selection
	const int beforeAt = s.at;
	s.capture("before.png");                   // play, the selection's background faded out
	s.key("Escape").wait(96);                  // pauses: the hub over the blurred background
	const int hubAt = s.at;
	s.capture("hub.png");
	s.key("Down").key("Up").key("Return").wait(36); // Play (focused once the menu has seen a move)
	s.key("Return").wait(96);                  // Solo Missions
	const int listAt = s.at;
	s.capture("list.png");
	s.key("Down", 2);                          // row 1, then past the locked rows 2-16 to the first special row
	s.key("Up").key("Right").key("Return").wait(36); // row 1 again, the detail panel, the first difficulty
	const int briefingAt = s.at;
	s.capture("briefing.png");
	s.key("Escape", 4, 36);                    // Start -> difficulties -> list -> out to the hub -> closed
	s.wait(144);
	const int afterAt = s.at;
	s.capture("after.png").wait(1).add("\"type\":\"exit\"", 0);
	std::ofstream(dir + "/script.json", std::ios::binary)
		<< "{\"scenario_name\":\"menu hub\",\"verbose\":1,\"fixed_step\":true,\"seed\":5,\"timeout_seconds\":200,"
		<< "\"input_sequence\":[" << s.events << "]}";
	const std::string args = programrun::withFixtureRom(dir,
		"--savedir ./save --no-net --verbose --launch-load-agent BOB --smoke script.json");
	const int rc = system(programrun::command(dir, args, "no such line", ":", 200).c_str());
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "REPEAT: fixed step on", "RNG: seed 5 (fixed)", "BOOT: --launch-load-agent consumed: name='BOB' result=OK",
			"INTRO: mainLoop - entering tick loop with g_StageNum=0x26",
			"MENU: training stage ready at frame 31: opening the agent selection",
			"MENUPOOL: acquired agent_select",
			"SMOKE: tap-press scancode=41",
			"MENU.GRAPH.FIRE source=agent_select edge=back",
			"MENUPOOL: released agent_select",
			"MENU: ACTION_PAUSE detected, pausemode=0",
			"MENUPOOL: acquired main_menu",
			"MENU_IMGUI: main menu OPEN",
			"MENU.GRAPH.FIRE source=main_menu edge=solo_play",
			"MENUPOOL: acquired main_solo_view",
			"MENU.GRAPH.FIRE source=main_solo_view edge=solo_missions",
			"MENU.GRAPH.FIRE source=solo_mission edge=back",
			"MENU.GRAPH.FIRE source=main_menu edge=close",
			"MENUPOOL: released main_menu",
			"SMOKE: result=scripted_exit" }));
	// Each capture shows the screen it was meant for.
	const auto captured = [](int frame, const char *file) {
		return "SMOKE: captured frame " + std::to_string(frame) + " to " + file + " (960x720)";
	};
	EXPECT_TRUE(programrun::inOrder(out,
		{ "MENUPOOL: released agent_select", captured(beforeAt, "before.png"), "MENU: ACTION_PAUSE detected",
			"MENU_IMGUI: main menu OPEN", captured(hubAt, "hub.png"),
			"MENU.GRAPH.FIRE source=main_solo_view edge=solo_missions", captured(listAt, "list.png"),
			captured(briefingAt, "briefing.png"), "MENU.GRAPH.FIRE source=solo_mission edge=back",
			"MENUPOOL: released main_menu", captured(afterAt, "after.png") }));
	EXPECT_EQ(std::string::npos, out.find("FATAL")) << out;
	EXPECT_EQ(std::string::npos, out.find("GAMELOOP.CAMPAIGN: menuhandlerAcceptMission")) << "no mission starts";
	// The list steps from row 1 past the locked rows to the first special row, loading each highlighted row's
	// briefing (a setup file read once is kept); row 2's is never asked for.
	EXPECT_TRUE(programrun::inOrder(out,
		{ "MENU.GRAPH.FIRE source=main_solo_view edge=solo_missions", "CATALOG: base:model_defection_setup",
			"CATALOG: base:model_investigation_setup", "CATALOG: base:model_mbr_setup",
			"MENU.GRAPH.FIRE source=solo_mission edge=back", "MENUPOOL: released main_solo_view",
			"MENU_IMGUI: main menu CLOSE", "MENU.GRAPH.FIRE source=main_menu edge=close",
			"MENU_IMGUI: game state restored -- lvIsPaused=0", "MENUPOOL: released main_menu",
			"MENUPOOL: released ci_options" }));
	EXPECT_EQ(std::string::npos, out.find("CATALOG: base:model_extraction_setup")) << "row 2 is locked";
	EXPECT_EQ(std::string::npos, out.find("MENU: ACTION_PAUSE detected", out.find("MENU.GRAPH.FIRE source=main_menu edge=close")))
		<< "the hub's close is the last key";

	screencap::Image before, hub, list, briefing, after;
	ASSERT_TRUE(screencap::readPng(dir + "/before.png", &before)) << "no capture";
	ASSERT_TRUE(screencap::readPng(dir + "/hub.png", &hub)) << "no capture";
	ASSERT_TRUE(screencap::readPng(dir + "/list.png", &list)) << "no capture";
	ASSERT_TRUE(screencap::readPng(dir + "/briefing.png", &briefing)) << "no capture";
	ASSERT_TRUE(screencap::readPng(dir + "/after.png", &after)) << "no capture";
	// BOB's status pill and the menus' version watermark are not part of the screens compared.
	for (screencap::Image *img : { &before, &hub, &list, &briefing, &after }) {
		screencap::paintOutStatusPill(img);
		screencap::paintOutVersionWatermark(img);
	}
	// The hub hides the world behind its background; once it has closed and the background faded out, the screen
	// is the play view from before the menu again, within the pixel the standing head sways it by.
	EXPECT_GT(differingPerMille(before, hub), 100);
	// The health bar a new life opens at the top of the view may be showing in the first capture and closed by the
	// last: the comparison leaves the HUD's top 40 rows (of its 220) out.
	const screencap::Box view = screencap::find(before, [](screencap::Rgb p) { return p.r || p.g || p.b; });
	ASSERT_FALSE(view.empty());
	const screencap::Box belowBar{ view.x0, view.y0 + (view.y1 - view.y0 + 1) * 40 / 220, view.x1, view.y1 };
	EXPECT_LT(differingPerMille(before, after, &belowBar, 24, 1), 5);
	// The mission list's window is all there is on the screen; its detail panel (the right part, below the
	// difficulty rows and above the start button) shows the highlighted row's briefing. Row 0's and row 1's
	// briefing texts differ, and that is the only change there between the two captures.
	const screencap::Box win = screencap::find(list, [](screencap::Rgb p) { return p.r || p.g || p.b; });
	ASSERT_FALSE(win.empty());
	const int w = win.x1 - win.x0, h = win.y1 - win.y0;
	const screencap::Box panel{ win.x0 + w * 2 / 5, win.y0 + h * 2 / 5, win.x1, win.y1 - h * 3 / 20 };
	EXPECT_GT(textPixelsIn(briefing, panel), 40);
	// Text pixels only: the window's background haze turns with the GUI's clock between the two captures.
	int changedTop = -1, changedBottom = -1;
	auto textAt = [](const screencap::Image &img, int x, int y) {
		const screencap::Rgb p = img.at(x, y);
		return p.g > 150 && p.b > 150;
	};
	for (int y = panel.y0; y <= panel.y1; y++) {
		bool differs = false;
		for (int x = panel.x0; x <= panel.x1 && !differs; x++) {
			differs = textAt(list, x, y) != textAt(briefing, x, y);
		}
		if (differs) {
			changedTop = changedTop < 0 ? y : changedTop;
			changedBottom = y;
		}
	}
	ASSERT_GE(changedTop, 0) << "the briefing did not change with the row";
	EXPECT_LT(changedBottom - changedTop, 40) << "one line of text changed, at " << changedTop;

	EXPECT_EQ(eeprom, sha256(dir + "/save/eeprom.bin"));
	EXPECT_EQ(agent, sha256(dir + "/save/agent_BOB.json"));
}

} // namespace
