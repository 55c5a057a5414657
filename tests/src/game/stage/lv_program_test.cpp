// The program on the fixture ROM under Xvfb plays stage 0x26 from a public
// stage package: the fixture stage's (in the data folder, with its level
// graph) and, without it, the project's default stage beside the program.
// Each loads through the whole reset sequence with its level graph active,
// ticks and renders its scene from the player's camera, whose pixels show
// the package's colours where a pinhole projection of the camera puts them
// (the player starts on the stage's first spawn pad, or the first pad on
// ground without one, and runs the movement frame every frame; with no key
// pressed the eye stays at the pad's eye height),
// and the program quits cleanly after 120 frames. A spoilt table of a
// package ends the run with the fallback report naming the package. Two
// stage changes through the program's own event path (a mission aborted
// from its pause screen goes to the title stage, whose sequence hands over
// to the training stage) run clean under the address and leak checks.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"

namespace {

const char *const kSettled = "DIAG poll: frame=121";
// The first arrival's agent selection (open some 30 frames after arrival) is closed by Escape at frame 90 and its
// background given two seconds to fade before the capture. The movement frame notes its input every 120 frames: by
// the marker at frame 240 it has noted the controls given back, and the run is asked to quit.
const char *const kViewScript = R"({"scenario_name": "view", "timeout_seconds": 120, "verbose": 1, "input_sequence": [
	{"at_frame": 90, "type": "key", "key": "Escape"},
	{"at_frame": 210, "type": "capture", "file": "shot.png"},
	{"at_frame": 240, "type": "wait"}]})";
// A plain 640 x 480 window; scenario sources strict, so any failed check of activation, links, volumes, the
// level tick or a graph gate would end the run.
const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n[Debug]\nAssetSourceOnlyType=30\n";

struct Probe {
	const char *what;
	double x, y, z;    /* a point of the package's geometry */
	int r, g, b;       /* its colour in the package */
};

struct StageView {
	const char *start;  /* the command-line start */
	const char *id;     /* the scenario that serves stage 0x26 */
	const char *setup;  /* what its setup compiles to */
	double eye[3], look[3];
	std::vector<Probe> probes;
	std::string pad;    /* where the player stands, as the movement logs it */
};

/* The aspect the scene renderer logs for its camera frame; 0 when absent. */
double loggedAspect(const std::string &out)
{
	const size_t at = out.find("SCENARIO.RENDER: accepted camera frame");
	const size_t a = at == std::string::npos ? at : out.find("aspect=", at);
	return a == std::string::npos ? 0.0 : atof(out.c_str() + a + 7);
}

/* Screen position of a world point seen from the view's camera, by the numpy reference model. */
bool project(const StageView &v, const Probe &p, double aspect, const screencap::Box &win, double *sx, double *sy)
{
	const char *src = getenv("QV_SOURCE_DIR");
	char cmd[1024];
	snprintf(cmd, sizeof(cmd),
		"echo 'screen %g %g %d %d 60 %.6f %g %g %g %g %g %g 0 1 0 %g %g %g' | /usr/bin/python3 '%s/tests/fixtures/camref.py'",
		(win.x1 - win.x0 + 1) / 2.0, (win.y1 - win.y0 + 1) / 2.0, win.x0, win.y0, aspect, v.eye[0], v.eye[1], v.eye[2],
		v.look[0], v.look[1], v.look[2], p.x, p.y, p.z, src ? src : ".");
	FILE *f = popen(cmd, "r");
	if (!f) {
		return false;
	}
	const bool ok = fscanf(f, "%lf %lf", sx, sy) == 2;
	return pclose(f) == 0 && ok;
}

void expectView(const std::string &dir, const StageView &v)
{
	remove((dir + "/shot.png").c_str());
	std::ofstream(dir + "/view.json") << kViewScript;
	const int rc = programrun::run(dir, std::string("--savedir ./save --verbose --debug-fixed-step --debug-seed 38 ")
		+ v.start + " --smoke view.json", "SMOKE: wait marker");
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << v.start << "\n" << out;
	const std::string id = v.id;
	EXPECT_TRUE(programrun::inOrder(out, {
		"LOAD: lv entering stage load sequence for stagenum=0x26",
		"SCENARIO.SOURCE: compiled scene tiles '" + id + "'",
		"LOAD: bgReset done",
		"SCENARIO.SOURCE: compiled portals.json",
		"LOAD: bgBuildTables done",
		"MESHCOL: ENABLED -- source=1",
		"LOAD: about to call setupLoadFiles(0x26)",
		"SCENARIO.GRAPH: activated level graph '" + id + "'",
		"SCENARIO.SOURCE: compiled setup.fields.json",
		std::string("for stage 'base:citraining' as ") + v.setup,
		"SCENARIO.SOURCE: generated deterministic navigation tables from public pads.json",
		"SCENARIO.SOURCE: compiled pads.json",
		"LOAD: setupCreateProps done, calling reset functions",
		"LOAD: calling playerSpawn for player 0",
		"TICK: lvTick enter tick=0 stagenum=0x26",
		"SCENARIO.GRAPH: level tick from graph source",
		"SCENARIO.RENDER: rendered native source scene '" + id + "'",
		kSettled,
		"SYS: quit requested",
		"shutdown",
	})) << v.start;
	// The player tick runs the movement frame's input stage; that the eye stays at the pad's eye height shows in
	// the capture below, taken from that eye.
	EXPECT_TRUE(programrun::inOrder(out, {
		"SPAWN: pre-ground pos=(" + v.pad + ")",
		"Agent Select open",
		"SMOKE: tap-press scancode=41",
		"MENUPOOL: released agent_select",
		"BMOVE: allowc1x=1 allowc1y=1 allowc1buttons=1 actionPlayer=0 AXIS_MOVE=0.000,0.000",
		"SMOKE: wait marker",
	})) << v.start;
	EXPECT_NE(std::string::npos, out.find("SMOKE: captured frame 210 to shot.png (640x480)")) << v.start;
	EXPECT_EQ(std::string::npos, out.find("ASSET.FALLBACK")) << v.start;
	EXPECT_EQ(std::string::npos, out.find("ASSET.SOURCE_ONLY")) << v.start;
	EXPECT_EQ(std::string::npos, out.find("FATAL")) << v.start;

	screencap::Image shot;
	ASSERT_TRUE(screencap::readPng(dir + "/shot.png", &shot)) << "no capture";
	// The scene fills the window.
	const screencap::Box win = screencap::find(shot, [](screencap::Rgb p) { return p.r + p.g + p.b > 0; });
	ASSERT_FALSE(win.empty());
	EXPECT_EQ(0, win.x0);
	EXPECT_EQ(0, win.y0);
	EXPECT_EQ(639, win.x1);
	EXPECT_EQ(479, win.y1);
	const double aspect = loggedAspect(out);
	ASSERT_GT(aspect, 0.5) << out;
	for (const Probe &p : v.probes) {
		double sx = 0, sy = 0;
		ASSERT_TRUE(project(v, p, aspect, win, &sx, &sy)) << p.what;
		ASSERT_TRUE(sx > win.x0 && sx < win.x1 && sy > win.y0 && sy < win.y1) << p.what << " at " << sx << "," << sy;
		const screencap::Rgb c = shot.at((int)sx, (int)sy);
		EXPECT_NEAR(p.r, c.r, 8) << v.start << ": " << p.what << " at " << sx << "," << sy;
		EXPECT_NEAR(p.g, c.g, 8) << v.start << ": " << p.what << " at " << sx << "," << sy;
		EXPECT_NEAR(p.b, c.b, 8) << v.start << ": " << p.what << " at " << sx << "," << sy;
	}
}

TEST(LvProgram, TheFixturePackageAndTheDefaultStagePlayWithTheirLevelGraphs)
{
	const std::string dir = "lv_package_stages";
	fixturestage::prepare(dir, "", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	// Room 1 of the fixture stage is one colour inside but for its textured far wall (z = 500: u up the wall,
	// v along it, 2 x 2 texels); pad 0 stands at (300, 0, 0) looking along +z, the view 4 degrees down as every
	// stage starts it (sin and cos of 4 degrees below).
	const StageView fixture = {"--launch-mission 0x26", "base:fixture_world",
		"0 setup records, 0 spawns, 0 paths, 0 AI lists", {300, 159, 0}, {0, -0.0697565, 0.9975641},
		{{"floor", 300, 0, 400, 200, 60, 60}, {"far wall texel (0, 0)", 250, 75, 500, 250, 220, 40},
			{"far wall texel (1, 0)", 250, 225, 500, 40, 80, 230},
			{"ceiling", 400, 300, 300, 200, 60, 60}},
		"300.0,0.0,0.0"};
	expectView(dir, fixture);
	if (HasFatalFailure()) {
		return;
	}
	// Without the fixture package the default stage beside the program serves 0x26: its first spawn is pad 1 at
	// (450, 0, 150) looking along +x at the wall beside the doorway into room 2 (x = 600, z 220 .. 380, 240 high);
	// room 2's floor and ceiling show through the doorway; every face takes the colour of its material.
	ASSERT_EQ(0, remove((dir + "/data/ntsc-final/scenarios/fixture_world.qvscenario").c_str()));
	// Its setup: the objective with its enter-room criterion and the camera position, two spawns, the patrol path
	// and the AI list.
	const StageView byDefault = {"--boot-stage 0x26", "qv:default_stage",
		"4 setup records, 2 spawns, 1 paths, 1 AI lists", {450, 159, 150}, {0.9975641, -0.0697565, 0},
		{{"floor through the doorway", 900, 0, 397, 92, 124, 70}, {"wall beside the doorway", 600, 159, 100, 184, 166, 140},
			{"wall below the view", 600, 90, 200, 184, 166, 140},
			{"ceiling through the doorway", 900, 300, 397, 84, 88, 104}},
		"450.0,0.0,150.0"};
	expectView(dir, byDefault);
	// The default stage's verbose run reaches the real screen extents, door-frame test, drop timer, head table,
	// animation switch and pickup sounds and messages, none of them a stand-in.
	fixturestage::expectNoStandin(programrun::readFile(dir + "/out.txt"), {"func0f067d88", "modelGetScreenCoords",
		"propGetScreenExtent", "doorsOccludeBox", "propSetTimer240", "chr0f028498", "func0f18e57c",
		"ammotypePlayPickupSound", "currentPlayerQueuePickupWeaponHudmsg"});
	// The program read the strict setting and kept it.
	EXPECT_NE(std::string::npos, programrun::readFile(dir + "/save/qv.ini").find("AssetSourceOnlyType=30"));
}

TEST(LvProgram, ASpoiltPackageTableEndsTheRunWithTheFallbackNamingThePackage)
{
	const std::string dir = "lv_spoilt_package";
	fixturestage::prepare(dir);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--defect cut:pads.json").c_str()));
	const int rc = programrun::run(dir, "--savedir ./save --verbose --boot-stage 0x26", "ASSET.FALLBACK");
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(1, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, {
		"SCENARIO.GRAPH: graph source 'base:fixture_world'",
		"ASSET.FALLBACK: Scenario stage 'base:citraining' cannot use legacy level graph id=",
		"after public .qvscenario source activation failed for 'base:fixture_world' (level graph activation failed); "
		"runtime ROM/RomProvider fallback after extraction is an asset-chain failure. "
		"Package: data/ntsc-final/scenarios/fixture_world.qvscenario. Delete that file and start the game again: it "
		"is rebuilt from your ROM.",
	})) << out;
	EXPECT_EQ(std::string::npos, out.find("TICK: lvTick enter")) << "the stage never ran";
}

/* Runs the program in dir on its window (the test's display) with the leak check on, until it exits by itself
 * (its smoke script) or `waitSeconds` pass. Returns its exit status (-1 when it did not exit normally). */
int runLeakChecked(const std::string &dir, const std::string &args, int waitSeconds)
{
	const char *asan = getenv("ASAN_OPTIONS");
	const char *src = getenv("QV_SOURCE_DIR");
	const std::string cmd = "cd '" + dir + "' && rm -f out.txt && env -u SDL_VIDEODRIVER -u QV_HEADLESS ASAN_OPTIONS='"
		+ std::string(asan ? asan : "") + ":detect_leaks=1' LSAN_OPTIONS='suppressions=" + (src ? src : ".")
		+ "/tests/lsan.supp:print_suppressions=0' timeout -s INT " + std::to_string(waitSeconds) + " '"
		+ programrun::program() + "' " + programrun::withFixtureRom(dir, args) + " > out.txt 2>&1";
	const int rc = system(cmd.c_str());
	return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

/* The leaked allocations of a leak report made by the program's own code: those whose stack names the program or
 * a source file of the tree. The GL driver unloaded at exit keeps allocations of its own, reported with frames of
 * an unknown module only; they are not the program's. */
std::vector<std::string> ownLeaks(const std::string &out)
{
	const char *src = getenv("QV_SOURCE_DIR");
	const std::string tree = std::string(src ? src : "/nonexistent") + "/";
	std::vector<std::string> own;
	for (size_t at = out.find(" leak of "); at != std::string::npos;) {
		const size_t next = out.find(" leak of ", at + 1);
		const std::string block = out.substr(at, next == std::string::npos ? std::string::npos : next - at);
		if (block.find("/bin/QorvaneVell") != std::string::npos || block.find(tree) != std::string::npos) {
			own.push_back(block);
		}
		at = next;
	}
	return own;
}

TEST(LvProgram, TwoStageChangesThroughAnAbortedMissionAndTheTitleRunCleanUnderTheLeakCheck)
{
	const std::string dir = "lv_stage_changes";
	// A plain window: the menus and the title stage load nothing of a scenario source.
	fixturestage::prepare(dir, "--text-bank 1",
		"[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n");
	if (HasFatalFailure()) {
		return;
	}
	// The fixture stage serves solo row 0 (stage 0x30); the project's default stage serves the training stage.
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30").c_str()));

	// The pause key two seconds after the mission's stage stands at frame 0, Abort Mission and the warning's Abort;
	// the title then runs and hands over to the training stage, which plays on for the rest of 30 s.
	std::ofstream(dir + "/changes.json", std::ios::binary) << R"({"scenario_name": "stage changes", "verbose": 1,
		"timeout_seconds": 120, "input_sequence": [
		{"at_frame": 120, "type": "key", "key": "Escape"},
		{"at_frame": 210, "type": "key", "key": "Up"},
		{"at_frame": 234, "type": "key", "key": "Return"},
		{"at_frame": 324, "type": "key", "key": "Return"},
		{"at_frame": 2124, "type": "exit"}]})";
	const int rc = runLeakChecked(dir, "--savedir ./save --verbose --launch-mission base:defection --debug-fixed-step "
		"--debug-seed 48 --smoke changes.json", 180);
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_TRUE(programrun::inOrder(out, {
		"LOAD: lv entering stage load sequence for stagenum=0x30",
		"SPAWN: pre-ground",
		"INTRO: mainLoop - entering tick loop with g_StageNum=0x30",
		"SMOKE: frame 0",
		"SMOKE: tap-press scancode=41",
		"MENU: ACTION_PAUSE detected",
		"MENU.GRAPH.FIRE source=solo_mission_pause edge=abort",
		"GAMELOOP.CAMPAIGN: endscreenPrepare stage=0x30",
		"INTRO: mainLoop - entering tick loop with g_StageNum=0x5a",
		"INTRO: titleInitSkip - calling mainChangeToStage(0x26)",
		"LOAD: lv entering stage load sequence for stagenum=0x26",
		"INTRO: mainLoop - entering tick loop with g_StageNum=0x26",
		"TICK: lvTick enter tick=0 stagenum=0x26",
		"SCENARIO.GRAPH: level tick from graph source",
		"SMOKE: result=scripted_exit",
		"shutdown",
	})) << out;
	EXPECT_NE(std::string::npos, out.find("REPEAT: fixed step on")) << out;
	EXPECT_NE(std::string::npos, out.find("RNG: seed 48 (fixed)")) << out;
	EXPECT_EQ(std::string::npos, out.find("FATAL")) << out;
	EXPECT_EQ(std::string::npos, out.find("ERROR: AddressSanitizer")) << out;
	EXPECT_EQ(std::string::npos, out.find("runtime error")) << out;
	const std::vector<std::string> own = ownLeaks(out);
	EXPECT_TRUE(own.empty()) << own.size() << " leaked allocations of the program's own, the first:\n"
							 << (own.empty() ? "" : own[0]);
	// A leak report alone (the driver's) turns the exit status to 1; anything else is the program's own.
	const bool driverLeaksOnly = out.find("ERROR: LeakSanitizer") != std::string::npos && own.empty();
	EXPECT_TRUE(rc == 0 || (rc == 1 && driverLeaksOnly)) << rc;
}

// The stage load chooses the player body and the guard faces with the character library: one player on a stage
// outside the head-count map takes eight faces of each kind.
TEST(LvProgram, TheStageLoadChoosesThePlayerBodyAndFaces)
{
	const std::string dir = "lv_fixture_game_bodies";
	fixturestage::prepare(dir);
	if (HasFatalFailure()) {
		return;
	}
	const int rc = programrun::run(dir, "--savedir ./save --verbose --boot-stage 0x26", "LOAD: setupCreateProps done");
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, {
		"LOAD: calling bodiesReset stagenum=0x26",
		"BODIES: enter stagenum=0x26 normmplay=0 NumVarekBodies=4 MaleHeads=42 FemaleHeads=4",
		"BODIES: modeldef clear done",
		"BODIES: rng varek body select NumVarekBodies=4",
		"BODIES: selecting male heads NumActivePerGender=8",
		"BODIES: selecting female heads headsavailablelen=4",
		"BODIES: bodiesReset complete",
		"LOAD: calling setupCreateProps stagenum=0x26",
	}));
	EXPECT_EQ(std::string::npos, out.find("STANDIN: bodiesReset"));
}

} // namespace
