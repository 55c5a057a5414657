// scripts/run.sh as a newcomer runs it, on a copy of the script in a fresh
// folder (so data/ and tryout/ land there) and on this build's programs:
// without a ROM image in data/ the game starts as a try-out on the fixture
// image, goes through the title to the default stage and takes movement
// keys; the try-out's agent selection offers "Tester", and the player holds
// the try-out's gun with the HUD's counts (the try-out's own copy of the
// default stage gives it) in front of a wall of many-toned bricks; a later
// start keeps the try-out's saves and stage;
// with an image in data/ it starts on that; --no-tryout keeps the plain
// start, which reports the missing image.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "program_run.h"
#include "screen_capture.h"
#include "tryout_run.h"

namespace {

using namespace tryoutrun;

TEST(RunScript, WithoutARomTheTryOutPlaysTheDefaultStage)
{
	const std::string dir = "run_tryout";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	// Movement keys on the stage (forward held for two seconds, then taps), then the end; the times leave room
	// for a first start under the sanitizers.
	std::string keys = "{\"at_ms\":30000,\"type\":\"key\",\"key\":\"w\",\"action\":\"press\"},"
					   "{\"at_ms\":32000,\"type\":\"key\",\"key\":\"w\",\"action\":\"release\"},";
	for (int i = 0; i < 4; i++) {
		keys += "{\"at_ms\":" + std::to_string(32500 + i * 250) + ",\"type\":\"key\",\"key\":\"" + "wasd"[i % 4] + "\"},";
	}
	ASSERT_TRUE(system(("printf '%s' '{\"timeout_seconds\":110,\"input_sequence\":[" + keys +
		"{\"at_ms\":35000,\"type\":\"exit\"}]}' > '" + dir + "/script.json'").c_str()) == 0);
	const int rc = runScript(dir, "--savedir ./save --verbose --smoke script.json",
		"SCENARIO.RENDER: rendered native source scene 'qv:default_stage'",
		// The first arrival's agent selection is closed before the keys and the capture.
		programrun::closeAgentSelection() + "; sleep 2; " + screencap::shellCapture("shot.ppm"));
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, {
		"run.sh: no ROM image at data/qv.ntsc-final.z64; put your own image there to play the game.",
		"run.sh: starting a try-out on the project's own placeholder image and default stage (folder tryout/).",
		"/" + dir + "/tryout",
		"INTRO: titleInit() called - setting up title sequence",
		"INTRO: titleInitSkip - calling mainChangeToStage(0x26)",
		"SCENARIO.GRAPH: activated level graph 'qv:default_stage'",
		"SCENARIO.GRAPH: level tick from graph source",
		"SCENARIO.RENDER: rendered native source scene 'qv:default_stage'",
		"SMOKE: tap-press scancode=26",
		"SMOKE: tap-press scancode=7",
	})) << out;
	// The player walks: its position in the movement frame's notes moves while the forward key is held.
	const size_t spawnAt = out.find("BMOVE: smoke player=0 frame60=");
	ASSERT_NE(std::string::npos, spawnAt) << out;
	const size_t startAt = out.find("pos=(", spawnAt) + 5;
	const std::string start = out.substr(startAt, out.find(')', startAt) - startAt);
	size_t moved = 0;
	for (size_t at = out.find("BMOVE: smoke player=0", spawnAt + 1); at != std::string::npos;
		 at = out.find("BMOVE: smoke player=0", at + 1)) {
		const size_t pos = out.find("pos=(", at) + 5;
		moved += out.compare(pos, start.size(), start) != 0;
	}
	EXPECT_GT(moved, 0u) << "the player never left " << start << "\n" << out;
	EXPECT_TRUE(exists(dir + "/tryout/qv.ntsc-final.z64"));
	EXPECT_FALSE(exists(dir + "/data/qv.ntsc-final.z64")) << "the real data folder stays the player's";

	screencap::Image shot;
	ASSERT_TRUE(screencap::parsePpm(programrun::readFile(dir + "/shot.ppm"), &shot)) << "no screen capture";
	const screencap::Box win = screencap::find(shot, [](screencap::Rgb p) { return p.r + p.g + p.b > 0; });
	ASSERT_FALSE(win.empty());
	int colours = 0;
	screencap::Rgb first = shot.at(win.x0, win.y0);
	for (int y = win.y0; y <= win.y1 && colours < 2; y += 7) {
		for (int x = win.x0; x <= win.x1; x += 7) {
			const screencap::Rgb p = shot.at(x, y);
			if (abs(p.r - first.r) + abs(p.g - first.g) + abs(p.b - first.b) > 30) {
				colours = 2;
				break;
			}
		}
	}
	EXPECT_EQ(2, colours) << "the stage is not one flat colour";
}

TEST(RunScript, TheTryOutOffersTesterAndStartsWithAGunAndTheHudsCounts)
{
	const std::string dir = "run_tryout_armed";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	// On the fixed step from a seed: the agent selection opens over the stage at its frame 31 (some 230 frames
	// in); Return loads the highlighted first agent, Escape closes the main menu the load opens, then a capture,
	// a burst of fire, and a capture.
	std::string events;
	const auto add = [&](int frame, const std::string &fields) {
		events += std::string(events.empty() ? "" : ",") + "{\"at_frame\":" + std::to_string(frame) + "," + fields + "}";
	};
	add(360, "\"type\":\"key\",\"key\":\"return\"");
	add(420, "\"type\":\"key\",\"key\":\"escape\"");
	add(500, "\"type\":\"capture\",\"file\":\"before.png\"");
	add(520, "\"type\":\"action\",\"name\":\"FirePrimary\",\"action\":\"press\"");
	add(560, "\"type\":\"action\",\"name\":\"FirePrimary\",\"action\":\"release\"");
	add(620, "\"type\":\"capture\",\"file\":\"after.png\"");
	add(621, "\"type\":\"exit\"");
	std::ofstream(dir + "/armed.json") << "{\"scenario_name\":\"armed\",\"verbose\":1,\"fixed_step\":true,\"seed\":1,"
										  "\"timeout_seconds\":200,\"input_sequence\":[" << events << "]}";
	// No --savedir: the try-out's own save folder, where the script puts the ready agent.
	const int rc = runScript(dir, "--smoke armed.json");
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, {
		"run.sh: starting a try-out on the project's own placeholder image and default stage (folder tryout/).",
		"SAVE: initialized",
		"save dir: ",
		"/" + dir + "/tryout/save\n",
		// The try-out's copy of the default stage, from its data folder, not the package beside the program.
		"SCENARIO.GRAPH: activated level graph 'qv:default_stage' path=data/ntsc-final/scenarios/"
		"qv_default_stage.qvscenario::level.graph.json",
		"GAMELOOP.WEAPON: playernum=0 mission=0x26 INTRO gave R=86 L=-1 default=86",
		"SCENARIO.RENDER: rendered native source scene 'qv:default_stage'",
		"MENU: training stage ready at frame 31: opening the agent selection",
		"MENU.GRAPH.FIRE source=agent_select edge=load",
		"PREFS.AGENT: active = 'Tester'",
		"MENU_IMGUI: main menu CLOSE",
		"SMOKE: captured frame 500 to before.png",
		"COMBAT: SHOT_FIRED playerpos=",
		"SMOKE: captured frame 620 to after.png",
		"SMOKE: result=scripted_exit scenario=armed",
	})) << out;
	const int shots = programrun::count(out, "COMBAT: SHOT_FIRED playerpos=");
	EXPECT_EQ(shots, programrun::count(out, " weapon=86 onscreen_chrs=")) << "every shot is the try-out gun's";
	// The agent stands in the save image of the try-out's own folder; the player's data folder stays untouched.
	EXPECT_TRUE(exists(dir + "/tryout/save/eeprom.bin"));
	EXPECT_FALSE(exists(dir + "/data/qv.ntsc-final.z64"));

	const screencap::Image before = programCapture(dir, "before.png"), after = programCapture(dir, "after.png");
	ASSERT_GT(before.width, 0);
	ASSERT_GT(after.width, 0);
	// The start looks at room 1's brick wall beside the doorway, which fills the left of the view: its bricks' tones
	// and grain in the generated image make many colours there (the default stage's own wall is one).
	EXPECT_GE(distinctColours(before, 0.05, 0.15, 0.45, 0.6), 20u) << "the wall is not patterned";
	// The gun in hand: the image's gun model is magenta, and the view shows it at the lower right.
	const auto magenta = [](screencap::Rgb c) { return c.r > 200 && c.g < 80 && c.b > 200; };
	EXPECT_GT(lowerRight(before, magenta).size(), 100u) << "no gun in hand";
	EXPECT_GT(lowerRight(after, magenta).size(), 100u) << "no gun in hand after the burst";
	// The HUD's counts at the lower right: the magazine's in green, the reserve's in cyan below it. The burst
	// changes the magazine's digits; the ammunition gauge beside them is green too, so the digits are compared in
	// the reserve count's columns only.
	const auto magazine = [](screencap::Rgb c) { return c.r < 130 && c.g > 150 && c.b < 70; };
	const auto reserve = [](screencap::Rgb c) { return c.r < 130 && c.g > 150 && c.b > 100; };
	const std::vector<int> reserveBefore = lowerRight(before, reserve);
	ASSERT_GT(reserveBefore.size(), 20u) << "no reserve count";
	int x0 = before.width, x1 = -1;
	for (int at : reserveBefore) {
		x0 = std::min(x0, at % before.width);
		x1 = std::max(x1, at % before.width);
	}
	const auto inColumns = [&](const std::vector<int> &pixels) {
		std::set<int> kept;
		for (int at : pixels) {
			if (at % before.width >= x0 && at % before.width <= x1) {
				kept.insert(at);
			}
		}
		return kept;
	};
	const std::set<int> digitsBefore = inColumns(lowerRight(before, magazine));
	const std::set<int> digitsAfter = inColumns(lowerRight(after, magazine));
	ASSERT_GT(digitsBefore.size(), 20u) << "no magazine count";
	ASSERT_GT(shots, 0) << out;
	std::vector<int> changed;
	std::set_symmetric_difference(digitsBefore.begin(), digitsBefore.end(), digitsAfter.begin(), digitsAfter.end(),
		std::back_inserter(changed));
	EXPECT_GT(changed.size(), 10u) << "the magazine count did not change after " << shots << " shots";
}

TEST(RunScript, ALaterStartKeepsTheTryOutsSavesImageAndStageUntilTheirSourcesChange)
{
	const std::string dir = "run_tryout_again";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	const std::string save = dir + "/tryout/save/eeprom.bin", marker = dir + "/tryout/data/marker";
	const std::string package = dir + "/tryout/data/ntsc-final/scenarios/qv_default_stage.qvscenario";
	const std::string stageMarker = dir + "/tryout/stage/marker";
	ASSERT_EQ(0, runScript(dir, "--extract-assets-only", "", ":", false)) << programrun::readFile(dir + "/out.txt");
	ASSERT_TRUE(exists(save));
	ASSERT_TRUE(exists(dir + "/tryout/qv.ntsc-final.z64"));
	const std::string options = programrun::readFile(dir + "/tryout/image-options.txt");
	ASSERT_NE(std::string::npos, options.find("--gun-model 1700 --gun-flash")) << options;
	// The player's progress stands for itself as a changed last byte (past the file system's end); a file in the
	// extracted data shows whether the image was written again (its data go with it).
	std::string progress = programrun::readFile(save);
	ASSERT_EQ(2048u, progress.size());
	progress.back() = 'P';
	std::ofstream(save, std::ios::binary) << progress;
	std::ofstream(marker) << "kept";
	// The stage's sources are written afresh with the package; a file among them shows whether it was built again.
	ASSERT_TRUE(exists(package));
	std::ofstream(stageMarker) << "kept";
	const std::string stageSource = dir + "/content/stages/default/spawns.json";
	struct Case {
		const char *what;
		const char *oldOptions; // written over the options file first; null: left as the script wrote it
		const char *changedSource; // a source dated after the package first; null: none
		bool imageKept, stageKept;
	};
	const Case cases[] = {
		{"nothing changed", nullptr, nullptr, true, true},
		{"a mission stage source changed", nullptr, "content/tryout/mission/spawns.json", true, false},
		{"the try-out's patterns changed", nullptr, "content/tryout/stage_patterns.json", true, false},
		{"an image of other options", "--hand-model", nullptr, false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		if (c.oldOptions) {
			std::ofstream(dir + "/tryout/image-options.txt") << c.oldOptions << "\n";
		}
		std::ofstream(stageMarker) << "kept";
		if (c.changedSource) {
			// Dated from the package's own time, not the clock's.
			ASSERT_EQ(0, system(("touch -d \"@$(( $(stat -c %Y '" + package + "') + 5 ))\" '" + dir + "/" +
				c.changedSource + "'").c_str()));
		}
		ASSERT_EQ(0, runScript(dir, "--extract-assets-only", "", ":", false)) << programrun::readFile(dir + "/out.txt");
		EXPECT_EQ(progress, programrun::readFile(save)) << "the try-out's saves are the player's";
		EXPECT_EQ(c.imageKept, exists(marker));
		EXPECT_EQ(c.stageKept, exists(stageMarker));
		EXPECT_EQ(options, programrun::readFile(dir + "/tryout/image-options.txt"));
		EXPECT_TRUE(exists(dir + "/tryout/data/ntsc-final/weapons/tryout_gun.qvweapon"));
		EXPECT_TRUE(exists(package));
		// The copy holds the start's weapon and rounds; the default stage's own sources stay as they are.
		const std::string copied = programrun::readFile(dir + "/tryout/stage/spawns.json");
		EXPECT_NE(std::string::npos, copied.find("\"intro\": \"weapon\"")) << copied;
		EXPECT_NE(std::string::npos, copied.find("\"intro\": \"ammo\"")) << copied;
		EXPECT_EQ(std::string::npos, programrun::readFile(stageSource).find("intro"));
		// Its walls take the brick pattern's material; the default stage's own stay flat colours.
		EXPECT_NE(std::string::npos, programrun::readFile(dir + "/tryout/stage/scene.obj").find("usemtl brick\n"));
		EXPECT_EQ(std::string::npos, programrun::readFile(dir + "/content/stages/default/scene.obj").find("brick"));
	}
}

TEST(RunScript, TheTryOutsLogFoldsRepeatedAndSweptWarnings)
{
	const std::string dir = "run_tryout_log";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	// 900 frames on the fixed step: the boot, the title and the default stage.
	ASSERT_EQ(0, system(("printf '%s' '{\"scenario_name\":\"fold\",\"timeout_seconds\":150,\"fixed_step\":true,"
		"\"seed\":1,\"input_sequence\":[{\"at_frame\":900,\"type\":\"exit\"}]}' > '" + dir + "/fold.json'").c_str()));
	const int rc = runScript(dir, "--savedir ./save --smoke fold.json");
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	ASSERT_NE(std::string::npos, out.find("SMOKE: result=scripted_exit scenario=fold")) << out;

	std::map<std::string, int> counts;
	int warnings = 0;
	size_t at = 0;
	while (at < out.size()) {
		size_t end = out.find('\n', at);
		if (end == std::string::npos) {
			end = out.size();
		}
		const std::string line = out.substr(at, end - at);
		at = end + 1;
		const size_t w = line.find("] WARNING: ");
		if (line.rfind("[", 0) == 0 && w != std::string::npos) {
			warnings++;
			counts[line.substr(w + 2)]++; // without the time
		}
	}
	EXPECT_LT(warnings, 200) << out;
	for (const auto &c : counts) {
		EXPECT_LE(c.second, 3) << c.first;
	}
	// The model looked up every frame of the boot: once, then its count.
	const std::string grenade = "WARNING: [CATALOG-ERROR] catalogResolveModel: 'base:model_grenade' not found or wrong type";
	EXPECT_EQ(1, counts[grenade]) << out;
	bool counted = false;
	for (const auto &c : counts) {
		counted |= c.first.rfind(grenade + " (repeated ", 0) == 0 && c.first.find(" times)") != std::string::npos;
	}
	EXPECT_TRUE(counted) << "the repeats are counted at the end";
	// A sweep over the scenarios names its first missing sources and counts the rest.
	EXPECT_NE(std::string::npos, out.find("WARNING: romextract qvscenario: scene.glb source missing for")) << out;
	EXPECT_NE(std::string::npos,
			out.find("more warnings like this one (--verbose lists them): romextract qvscenario: scene.glb source missing"))
			<< out;
	// Bodies whose files the image leaves empty are skipped, not swept as missing dependencies.
	EXPECT_EQ(std::string::npos, out.find("LOUDFAIL.EXTRACT.QVBODY: required dependency")) << out;
}

TEST(RunScript, AnImageInTheDataFolderIsPlayedWithoutATryOut)
{
	const std::string dir = "run_with_rom";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(("mkdir -p '" + dir + "/data' && '" + binDir() + "/bin/qv_romfixture_tool' '" + dir +
		"/data/qv.ntsc-final.z64' > /dev/null").c_str()));
	const int rc = runScript(dir, "--savedir ./save --extract-assets-only");
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	EXPECT_EQ(std::string::npos, out.find("try-out")) << out;
	EXPECT_NE(std::string::npos, out.find("/" + dir + "/data")) << out;
	EXPECT_FALSE(exists(dir + "/tryout"));
}

TEST(RunScript, NoTryoutStartsPlainAndTheProgramReportsTheMissingImage)
{
	const std::string dir = "run_no_tryout";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	const int rc = runScript(dir, "--no-tryout --savedir ./save --extract-assets-only", "", ":", false);
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_NE(0, rc) << out;
	EXPECT_EQ(std::string::npos, out.find("try-out")) << out;
	EXPECT_NE(std::string::npos, out.find("ROM File Missing")) << out;
	EXPECT_FALSE(exists(dir + "/tryout"));
}

} // namespace
