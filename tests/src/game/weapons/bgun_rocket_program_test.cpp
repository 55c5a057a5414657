// The program on the fixture stage served as solo stage 0x30, the player at its spawn (300, 0, 0) facing room 1's
// textured wall (z 500). The data folder's weapons have the fixture's flat gun (a muzzle in front of it): the rocket
// launcher (weapon 24) and a fly-by-wire launcher (weapon 86), whose rockets are a 20-unit white box (model 287), and
// the grenade (weapon 30) with a priming animation that waits for the trigger's release.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "pyref.h"
#include "screen_capture.h"

namespace {

/* The flat gun of the fixture image, with its muzzle (part 50). */
const int kGunFile = 1700;

const char *const kSettings =
	"[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n";

/*
 * The hold puts the camera at the player's prop position plus the eye height; the prop already stands at the eye
 * (y 159 on this stage), so the offset takes the height off again and the camera sees the room from the eye.
 */
const char *const kHold = "--debug-force-first-person --debug-force-first-person-look 0,0,1 "
						  "--debug-force-first-person-cam-offset 0,-159,0";

/* The log line the hand writes when it fires. */
const std::string kFireLine = "LOG.WPN.DIAG: hand ammo player=0 hand=0 fire frame60=";

/* The weapon's common part: the flat gun, shown with the hands, no sway, the clip of one round. */
std::string gunPart(int file, unsigned flags = 0x20040)
{
	return R"("hi_model": )" + std::to_string(file) + R"(, "lo_model": 0, "flags": )" + std::to_string(flags) + R"(,
		"equip_animation": "base:invanim_placeholder_000", "unequip_animation": "base:invanim_placeholder_000",
		"aimsettings": {"zoomfov": 60, "guntransup": 1, "guntransdown": 1, "guntransside": 0.5, "aimdamppal": 0.9,
			"aimdamp": 0.95, "tracktype": 1, "flags": 0},
		"muzzlez": -20, "posx": 10, "posy": -12, "posz": -25, "sway": 0)";
}

/* A projectile function of model 287 (the white box) with the given flags, speed and lead. */
std::string launchFunction(unsigned flags, int speed, int travel)
{
	std::ostringstream f;
	f << R"({"_struct": "weaponfunc_shootprojectile", "type": 513, "name": 0, "unk06": 0, "ammoindex": 0,
		"flags": )" << flags << R"(,
		"noisesettings": {"minradius": 10, "maxradius": 60, "incradius": 5, "decbasespeed": 1, "decremspeed": 0.5},
		"recoilsettings": {"xrange": 0, "yrange": 0, "zrange": 0, "unk0c": 0, "unk10": 3},
		"recoverytime60": 30, "damage": 5, "spread": 0, "recoildist": 0, "recoilangle": 0, "slidemax": 0,
		"impactforce": 2, "duration60": 8, "penetration": 0, "projectilemodelnum": 287, "scale": 1, "speed": )"
	  << speed << R"(, "unk50": 0, "traveldist": )" << travel << R"(, "timer60": 600, "reflectangle": 0,
		"soundnum": 0})";
	return f.str();
}

/* The trigger's press; the stage stands before frame 0 and the weapon is drawn some ten frames later. */
const int kFireFrame = 120;

/*
 * dir/fire.json on the fixed step: the trigger pressed at kFireFrame for `holdFrames`, the view captured into capK.png
 * (K counting from 0) every `step`th frame from kFireFrame + `from` to kFireFrame + `to`, the exit 300 frames (5 s)
 * after the press.
 */
void writeFireScript(const std::string &dir, int holdFrames, int from, int to, int step)
{
	std::vector<std::pair<int, std::string>> events = {
		{kFireFrame, R"("type": "action", "name": "FirePrimary", "action": "press")"},
		{kFireFrame + holdFrames, R"("type": "action", "name": "FirePrimary", "action": "release")"},
	};
	for (int f = kFireFrame + from, k = 0; f <= kFireFrame + to; f += step, k++) {
		events.push_back({f, R"("type": "capture", "file": "cap)" + std::to_string(k) + R"(.png")"});
	}
	// Events fire in the script's order: by frame, the press and release before a capture of their frame.
	std::stable_sort(events.begin(), events.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
	std::ofstream script(dir + "/fire.json");
	script << R"({"scenario_name": "fire", "timeout_seconds": 60, "verbose": 1, "input_sequence": [)";
	for (const auto &[frame, event] : events) {
		script << R"({"at_frame": )" << frame << ", " << event << "}, ";
	}
	script << R"({"at_frame": )" << kFireFrame + 300 << R"(, "type": "exit"}]})";
}

/*
 * The run folder with the fixture image (and `rom`'s further options), the stage package giving weapon `intro` with
 * the reserve `ammo` ("type:count"), and the white box as catalog model `model`'s mesh.
 */
void prepareRun(const std::string &dir, int intro, const std::string &ammo, const std::string &model,
	const std::string &rom = "")
{
	fixturestage::prepare(dir,
		"--text-bank 1 --flat-hand --gun-model " + std::to_string(kGunFile) + " --gun-flash --cart-models" + rom,
		kSettings);
	if (::testing::Test::HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --intro-weapon "
		+ std::to_string(intro) + " --intro-ammo " + ammo).c_str()));
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, model, 10).c_str()));
}

/* The rockets' model (287). */
const char *const kRocketModel = "base:model_unlabeled_a_variant_kb";

int runProgram(const std::string &dir, const std::string &hold)
{
	return programrun::run(dir, "--savedir ./save --verbose --debug-weapon-diag " + hold
		+ " --launch-mission 0x30 --debug-fixed-step --debug-seed 1 --smoke fire.json", "SMOKE: result=", ":", 120);
}

struct Capture {
	int frame;
	size_t at; /* where the log says it was taken */
	screencap::Image img;
};

/* The run's captures in the log's order, read back. */
std::vector<Capture> readCaptures(const std::string &dir, const std::string &log)
{
	const std::string taken = "SMOKE: captured frame ";
	std::vector<Capture> out;
	for (size_t at = log.find(taken); at != std::string::npos; at = log.find(taken, at + 1)) {
		Capture c;
		c.frame = atoi(log.c_str() + at + taken.size());
		c.at = at;
		const size_t name = log.find(" to ", at) + 4;
		if (!screencap::readPng(dir + "/" + log.substr(name, log.find(' ', name) - name), &c.img)) {
			ADD_FAILURE() << "no capture " << log.substr(at, log.find('\n', at) - at);
			break;
		}
		out.push_back(std::move(c));
	}
	return out;
}

/*
 * The frame a log line at `at` came in: a frame's capture is taken once it is drawn, after its game lines, so that of
 * the first capture the log shows after it (when every frame there is captured); -1 when none follows.
 */
int frameOfLine(const std::string &log, size_t at)
{
	const std::string taken = "SMOKE: captured frame ";
	const size_t c = at == std::string::npos ? at : log.find(taken, at);
	return c == std::string::npos ? -1 : atoi(log.c_str() + c + taken.size());
}

void expectClean(const std::string &log)
{
	for (const char *bad : {"FATAL", "ERROR: AddressSanitizer", "runtime error"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
}

/* The run's weapon, shot and explosion lines from its first frame on, time stamps and addresses removed. */
std::string weaponLines(const std::string &log)
{
	const size_t from = log.find("SMOKE: frame 0");
	std::istringstream in(from == std::string::npos ? "" : log.substr(from));
	std::string line, out;
	const std::regex address("0x[0-9a-f]{8,}");
	while (std::getline(in, line)) {
		for (const char *kind : {"WPN", "COMBAT: ", "SMOKE: cloud", "EXPLOSION", "WALLHIT: ", "TICK: rng "}) {
			const size_t at = line.find(kind);
			if (at != std::string::npos) {
				const size_t stamp = line.find("] ");
				out += std::regex_replace(line.substr(stamp != std::string::npos && stamp < at ? stamp + 2 : at),
					address, "0x?") + "\n";
				break;
			}
		}
	}
	return out;
}

bool white(screencap::Rgb c)
{
	return c.r > 230 && c.g > 230 && c.b > 230;
}


/*
 * The launcher holds its rocket at the muzzle (the white box beside the gun) until the shot; the shot takes it out
 * of the launcher (`firedrocket`: the launcher draws it no more) and its first step, the lead distance of the
 * launcher's graph (4000 × 1.6666666) along the aim, runs from the player into the wall, where it goes off. The
 * explosion draws nothing itself: its smoke goes up at its place 70 frames later (type 13's smoke, type 6), which
 * must be where the numpy flight meets the wall; a capture that catches the rocket on the wall before it goes off
 * shows its box there.
 */
TEST(GunRocketProgram, ARocketLeavesTheLauncherAndExplodesWhereItsFlightMeetsTheWall)
{
	const std::string dir = "gunrocket_wall";
	prepareRun(dir, 24, "3:5", kRocketModel);
	if (HasFatalFailure()) {
		return;
	}
	// Player at (300, 159, 0), the camera there looking along +z (the focal length of 60° over 480 rows); the
	// muzzle in the camera's space is the weapon's offset (10, -12, -25) plus the flat gun's muzzle (15, 20, 100)
	// turned half round at scale 0.1; the aim is the crosshair's, straight ahead; the box's half width 10.
	const auto ref = pyref::run("rocket_ref.py",
		{"300 159 0  291.5 149 35  0 0 1  6666.6667 0.5555556 500  300 159 0  415.6922 640 480  10"});
	if (ref.size() != 1 || ref[0].size() != 5) {
		GTEST_SKIP() << "python3 with numpy is needed for the reference";
	}
	ASSERT_EQ(0, system(fixturestage::weaponArchiveCommand(dir, "fixture_rocketlauncher", "base:rocketlauncher",
		R"({"qv_kind": "weapon", "qv_schema_version": 1, "id": "base:rocketlauncher", "weapon_id": 24, )"
			+ gunPart(kGunFile) + R"(, "functions": [)" + launchFunction(0, 20, 4000) + R"(, null],
		"ammos": [{"type": 3, "casingeject": 0, "clipsize": 1, "flags": 0}, null]})").c_str()));
	// The trigger held 6 frames (0.1 s); every frame captured from 12 before the press to half a second after.
	writeFireScript(dir, 6, -12, 30, 1);
	// The second run below starts from the same saved state as this one.
	ASSERT_EQ(0, system(("cp -a '" + dir + "/save' '" + dir + "/save.start'").c_str()));
	const int rc = runProgram(dir, kHold);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {"GAMELOOP.WEAPON: playernum=0 mission=0x30 INTRO gave R=24",
		"LOG.WPN.DIAG: bgunTickMasterLoad transition player=0 CARTS->LOADED newwpn=24", "SMOKE: action press id=20",
		kFireLine, "SMOKE: cloud of type 6 at (", "SMOKE: result=scripted_exit"})) << log;
	expectClean(log);
	const size_t shot = log.find(kFireLine);
	const int fired = frameOfLine(log, shot);
	ASSERT_GE(fired, kFireFrame) << log;

	double sx = 0, sy = 0, sz = 0;
	const size_t cloud = log.find("SMOKE: cloud of type 6 at (", shot);
	ASSERT_NE(cloud, std::string::npos);
	ASSERT_EQ(3, sscanf(log.c_str() + cloud, "SMOKE: cloud of type 6 at (%lf,%lf,%lf)", &sx, &sy, &sz));
	fprintf(stderr, "the explosion's smoke at (%.1f, %.1f, %.1f); numpy's wall point (%.2f, %.2f, %.2f)\n", sx, sy, sz,
		ref[0][0], ref[0][1], ref[0][2]);
	EXPECT_NEAR(ref[0][0], sx, 1.0);
	EXPECT_NEAR(ref[0][1], sy, 1.0);
	EXPECT_NEAR(ref[0][2], sz, 1.0);

	const screencap::Box muzzle{370, 310, 460, 400}, wall{160, 130, 480, 300};
	const auto caps = readCaptures(dir, log);
	ASSERT_EQ(43u, caps.size());
	int before = 0, held = 0, onWall = 0;
	int emptied = -1;
	int emptyAfter = 0, refilled = 0;
	for (const Capture &c : caps) {
		int atMuzzle = 0;
		for (const auto &r : screencap::regions(c.img, muzzle, white, 1)) {
			atMuzzle += r.pixels;
		}
		const auto box = screencap::regions(c.img, wall, white, 4);
		if (c.at < shot) {
			before++;
			held += atMuzzle > 300;
			EXPECT_TRUE(box.empty()) << "a box on the wall before the shot, frame " << c.frame;
			continue;
		}
		if (!box.empty()) {
			onWall++;
			fprintf(stderr, "frame %d (shot in frame %d): the rocket on the wall at (%.1f, %.1f), %d pixels; "
				"numpy's (%.1f, %.1f)\n", c.frame, fired, box[0].cx, box[0].cy, box[0].pixels, ref[0][3], ref[0][4]);
			EXPECT_NEAR(ref[0][3], box[0].cx, 3.0) << "frame " << c.frame;
			EXPECT_NEAR(ref[0][4], box[0].cy, 3.0) << "frame " << c.frame;
		}
		if (emptied < 0 && atMuzzle < 30) {
			emptied = c.frame;
		}
		// Long before the reload (the launcher's recovery and its reload animation) the launcher stays empty.
		if (emptied >= 0 && c.frame <= emptied + 18) {
			emptyAfter++;
			refilled += atMuzzle >= 30;
		}
	}
	fprintf(stderr, "%zu captures: %d before the shot (%d with the rocket at the muzzle); the launcher empty from "
		"frame %d (shot in frame %d), %d captures in the 18 frames after, %d with the rocket on the wall\n",
		caps.size(), before, held, emptied, fired, emptyAfter, onWall);
	EXPECT_GE(held, 3);
	EXPECT_EQ(held, before) << "the held rocket is drawn in the launcher";
	ASSERT_GE(emptied, 0) << "the rocket never left the launcher";
	EXPECT_LT(emptied, fired + 48) << "the rocket stayed in the launcher after the shot";
	EXPECT_EQ(19, emptyAfter) << "every frame of the 18 after it left";
	EXPECT_GE(onWall, 1) << "no frame shows the rocket on the wall before it goes off";
	EXPECT_EQ(refilled, 0) << "a rocket at the muzzle again right after it left";

	// The same trigger script again from the same state: the same weapon lines, the same explosion and every frame
	// of the flight drawn the same, to the byte.
	std::vector<std::string> first;
	for (size_t k = 0; k < caps.size(); k++) {
		first.push_back(programrun::readFile(dir + "/cap" + std::to_string(k) + ".png"));
	}
	ASSERT_EQ(0, system(("rm -rf '" + dir + "/save' && cp -a '" + dir + "/save.start' '" + dir + "/save'").c_str()));
	ASSERT_EQ(0, runProgram(dir, kHold));
	const std::string again = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(weaponLines(log), weaponLines(again));
	EXPECT_NE(std::string::npos, weaponLines(log).find("SMOKE: cloud of type 6 at ("));
	// The generators' states, logged once a second, are among the lines compared, after the explosion as before it.
	const std::string lines = weaponLines(log);
	const size_t smoke = lines.find("SMOKE: cloud of type 6 at (");
	EXPECT_NE(std::string::npos, lines.find("TICK: rng tick=")) << lines;
	EXPECT_NE(std::string::npos, smoke == std::string::npos ? smoke : lines.find("TICK: rng tick=", smoke)) << lines;
	for (size_t k = 0; k < first.size(); k++) {
		EXPECT_TRUE(first[k] == programrun::readFile(dir + "/cap" + std::to_string(k) + ".png"))
			<< "capture " << k << " differs between two runs of one script";
	}
}

/* The room's red (200, 60, 60). The rocket view's interlace tints bands of rows yellow, which scales blue alone (to
 * none or three quarters), so blue bounds it from above only. */
bool roomRed(screencap::Rgb c)
{
	return c.r > 175 && c.r < 225 && c.g > 35 && c.g < 85 && c.b < 85;
}

bool gunMagenta(screencap::Rgb c)
{
	return c.r > 240 && c.g < 20 && c.b > 240;
}

/*
 * A fly-by-wire rocket (a catalog launcher, weapon 86, whose function has the flag 0x800 and the powered flag; no
 * lead, the least speed: powered, it gathers speed by its speed every 60th and meets the wall some 2 s after the
 * shot) takes the player's view: the program's once-a-second HUD line names the rocket view (camera mode 1, vision
 * mode 2) while it flies, where it named the eye before; the captures lose the drawn gun and show the wall growing
 * as the camera rides the rocket to it.
 */
TEST(GunRocketProgram, AFlyByWireRocketTakesTheViewAndRidesItToTheWall)
{
	const std::string dir = "gunrocket_guided";
	// The rocket view shows the player's body in the third person: the image carries one.
	prepareRun(dir, 86, "3:5", kRocketModel, " --body-model");
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::weaponArchiveCommand(dir, "fixture_guided", "base:fixture_guided",
		R"({"qv_kind": "weapon", "qv_schema_version": 1, "id": "base:fixture_guided", "weapon_id": 86, )"
			+ gunPart(kGunFile) + R"(, "functions": [)" + launchFunction(0x8000800, 2, 0) + R"(, null],
		"ammos": [{"type": 3, "casingeject": 0, "clipsize": 1, "flags": 0}, null]})").c_str()));
	// The trigger held 6 frames; every second frame captured from 12 before the press to 130 after.
	writeFireScript(dir, 6, -12, 130, 2);
	// No view hold: it would put the camera back at the eye every frame.
	const int rc = runProgram(dir, "");
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	const std::string fireLine = kFireLine;
	const std::string rocketView = "playerRenderHud branch=thirdperson_skip cameramode=1 visionmode=2";
	const std::string eyeView = "playerRenderHud branch=fp_render cameramode=0 visionmode=0";
	ASSERT_TRUE(programrun::inOrder(log,
		{"LOG.WPN.DIAG: bgunTickMasterLoad transition player=0 CARTS->LOADED newwpn=86",
		eyeView, "SMOKE: action press id=20", fireLine, rocketView,
		"SMOKE: result=scripted_exit"})) << log;
	expectClean(log);
	const size_t shot = log.find(fireLine);
	EXPECT_EQ(std::string::npos, log.rfind(rocketView, shot)) << "the rocket view before the shot";
	EXPECT_NE(std::string::npos, log.find("wpn=86 func=0 attacktype=2", shot)) << log;
	EXPECT_EQ(std::string::npos, log.find("PICKUP: player=0", shot)) << "the firer took its rocket back";
	const int fired = frameOfLine(log, shot);
	int rocketSamples = 0;
	for (size_t at = log.find(rocketView, shot); at != std::string::npos; at = log.find(rocketView, at + 1)) {
		rocketSamples++;
	}

	const auto caps = readCaptures(dir, log);
	ASSERT_EQ(72u, caps.size());
	const int pixels = 640 * 480;
	std::vector<double> before, riding;
	std::vector<int> ridingFrames;
	for (const Capture &c : caps) {
		const double wallShare = 1.0 - (double)screencap::count(c.img, roomRed) / pixels;
		const bool gun = screencap::count(c.img, gunMagenta) > 100;
		const bool dark = screencap::count(c.img, [](screencap::Rgb p) { return p.r + p.g + p.b > 60; }) < pixels / 2;
		if (c.at < shot) {
			EXPECT_TRUE(gun) << "no gun before the shot, frame " << c.frame;
			before.push_back(wallShare);
		} else if (!gun && !dark && (riding.empty() || riding.back() < 0.95)) {
			// The camera on the rocket until it reaches the wall.
			riding.push_back(wallShare);
			ridingFrames.push_back(c.frame);
		}
	}
	ASSERT_GE(before.size(), 3u);
	const double eye = before.front();
	for (double b : before) {
		EXPECT_NEAR(eye, b, 0.02) << "the view moved before the shot";
	}
	ASSERT_GE(riding.size(), 2u) << "no capture shows the rocket's view";
	// The rocket view's interlace bands move down the window a row a frame and its static differs each frame, so
	// two captures may part by a hundredth of the window while the camera holds its distance.
	const double bands = 0.01;
	for (size_t i = 1; i < riding.size(); i++) {
		EXPECT_GE(riding[i], riding[i - 1] - bands) << "the wall shrank in the rocket's view, capture " << i;
	}
	std::string shares;
	for (double r : riding) {
		shares += " " + std::to_string(r).substr(0, 4);
	}
	fprintf(stderr, "rocket view logged %d times after the shot in frame %d; the wall's share of the window %.2f "
		"from the eye,%s from the rocket\n", rocketSamples, fired, eye, shares.c_str());
	// The rocket sets off from the muzzle, below and beside the eye, whose view holds a little more of the wall at
	// first; a tenth of a second into the flight the rocket's is nearer.
	for (size_t i = 0; i < riding.size(); i++) {
		if (ridingFrames[i] >= ridingFrames[0] + 6) {
			EXPECT_GT(riding[i], eye - bands) << "the rocket's view in frame " << ridingFrames[i]
											 << " no nearer than the eye";
		}
	}
	EXPECT_GT(riding.back() - riding.front(), 0.3) << "the camera did not ride towards the wall";
	EXPECT_GE(riding.back(), 0.95) << "the camera never came to the wall";
}

/* The fly-by-wire launcher of the catalog (weapon 86): flag 0x800 and the powered flag, no lead, the least speed. */
void writeGuidedLauncher(const std::string &dir)
{
	ASSERT_EQ(0, system(fixturestage::weaponArchiveCommand(dir, "fixture_guided", "base:fixture_guided",
		R"({"qv_kind": "weapon", "qv_schema_version": 1, "id": "base:fixture_guided", "weapon_id": 86, )"
			+ gunPart(kGunFile) + R"(, "functions": [)" + launchFunction(0x8000800, 2, 0) + R"(, null],
		"ammos": [{"type": 3, "casingeject": 0, "clipsize": 1, "flags": 0}, null]})").c_str()));
}

/*
 * A guided rocket of a custom launcher, left unsteered, flies on along the line it set off on and goes off where it
 * meets the wall: its explosion's smoke (type 13's, type 6) rises where the numpy flight from the launch point the
 * program names along that heading meets the wall, and the view comes back to the eye.
 */
TEST(GunRocketProgram, ACustomGuidedRocketGoesOffWhereItsFlightMeetsTheWall)
{
	const std::string dir = "gunrocket_guided_wall";
	prepareRun(dir, 86, "3:5", kRocketModel, " --body-model");
	if (HasFatalFailure()) {
		return;
	}
	writeGuidedLauncher(dir);
	if (HasFatalFailure()) {
		return;
	}
	writeFireScript(dir, 6, 1, 0, 1);
	const int rc = runProgram(dir, "");
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	const std::string rocketView = "playerRenderHud branch=thirdperson_skip cameramode=1 visionmode=2";
	const std::string setOff = "PLAYER: steered rocket of weapon 86 sets off at (";
	ASSERT_TRUE(programrun::inOrder(log, {"LOG.WPN.DIAG: bgunTickMasterLoad transition player=0 CARTS->LOADED newwpn=86",
		kFireLine, setOff, rocketView, "SMOKE: cloud of type 6 at (", "SMOKE: result=scripted_exit"})) << log;
	expectClean(log);
	double at[3], heading[3];
	ASSERT_EQ(6, sscanf(log.c_str() + log.find(setOff), "PLAYER: steered rocket of weapon 86 sets off at (%lf, %lf, %lf) "
		"heading (%lf, %lf, %lf)", &at[0], &at[1], &at[2], &heading[0], &heading[1], &heading[2]));
	// The launch point as both the firer's place and the muzzle, no lead and no first step: the whole flight runs on
	// along the heading (the 20th value).
	char line[512];
	snprintf(line, sizeof(line), "%.4f %.4f %.4f  %.4f %.4f %.4f  %.6f %.6f %.6f  0 0 500  300 159 0  415.6922 640 480  "
		"10 1", at[0], at[1], at[2], at[0], at[1], at[2], heading[0], heading[1], heading[2]);
	const auto ref = pyref::run("rocket_ref.py", {line});
	if (ref.size() != 1 || ref[0].size() != 5) {
		GTEST_SKIP() << "python3 with numpy is needed for the reference";
	}
	ASSERT_GT(ref[0][2], 0) << "the heading never meets the wall: " << line;
	const size_t cloud = log.find("SMOKE: cloud of type 6 at (", log.find(setOff));
	double sx = 0, sy = 0, sz = 0;
	ASSERT_EQ(3, sscanf(log.c_str() + cloud, "SMOKE: cloud of type 6 at (%lf,%lf,%lf)", &sx, &sy, &sz));
	fprintf(stderr, "set off at (%.1f, %.1f, %.1f); the guided rocket's smoke at (%.1f, %.1f, %.1f); numpy's wall point "
		"(%.2f, %.2f, %.2f)\n", at[0], at[1], at[2], sx, sy, sz, ref[0][0], ref[0][1], ref[0][2]);
	EXPECT_NEAR(ref[0][0], sx, 1.0);
	EXPECT_NEAR(ref[0][1], sy, 1.0);
	EXPECT_NEAR(ref[0][2], sz, 1.0);
	EXPECT_NE(std::string::npos, log.find("playerRenderHud branch=fp_render cameramode=0 visionmode=", cloud))
		<< "the view stayed on the rocket after it went off";
}

/*
 * The rocket view draws the player's body in the third person. On an image without the body's model file (66) the
 * body is refused with a warning naming the file, and the rocket still flies, takes the view and goes off; the
 * program ends normally.
 */
TEST(GunRocketProgram, TheRocketViewRunsWithAWarningOnAnImageWithoutTheBody)
{
	const std::string dir = "gunrocket_nobody";
	prepareRun(dir, 86, "3:5", kRocketModel);
	if (HasFatalFailure()) {
		return;
	}
	writeGuidedLauncher(dir);
	if (HasFatalFailure()) {
		return;
	}
	writeFireScript(dir, 6, 1, 0, 1);
	const int rc = runProgram(dir, "");
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	const std::string rocketView = "playerRenderHud branch=thirdperson_skip cameramode=1 visionmode=2";
	ASSERT_TRUE(programrun::inOrder(log, {kFireLine, rocketView, "SMOKE: cloud of type 6 at (",
		"SMOKE: result=scripted_exit"})) << log;
	expectClean(log);
	const std::regex warning("WARNING: [^\n]*file 66[^\n]*");
	std::smatch m;
	ASSERT_TRUE(std::regex_search(log, m, warning)) << "no warning names the missing body file\n" << log;
	fprintf(stderr, "%s\n", m.str().c_str());
}

/*
 * The grenade's priming animation waits for the trigger's release; the trigger is held 3 s, past the fuse (60
 * frames): the grenade leaves the hand at the fuse's end with its fuse used up and goes off at once, the player's
 * own explosion hurting the player, while the trigger is still held.
 */
TEST(GunRocketProgram, AGrenadePrimedPastItsFuseExplodesAtOnce)
{
	const std::string dir = "gunrocket_grenade";
	// The grenade's model (the graph's, 274).
	prepareRun(dir, 30, "7:5", "base:model_unlabeled_a_variant_jo");
	if (HasFatalFailure()) {
		return;
	}
	// The priming animation: the gun's animation creeps towards frame 20 while the trigger is held; cue 2 (the throw)
	// at frame 25 comes only after the release.
	std::ofstream(dir + "/prime.json") << R"({"qv_kind": "animation", "qv_schema_version": 2,
		"id": "base:fixture_prime", "category": "weapon_animation", "command_source": "commands.json",
		"source_format": "weapon_animation_commands", "name": "fixture_prime", "command_count": 4, "commands": [
		{"command": "play_character_animation", "animation": "base:animation_character_ar", "direction": 0,
			"speed": 10000},
		{"command": "wait_for_trigger_release", "slot": 20},
		{"command": "wait_ticks", "slot": 25, "ticks": 2},
		{"command": "end"}]})";
	ASSERT_EQ(0, system(("mkdir -p '" + dir + "/data/ntsc-final/animations' && "
		"/usr/bin/python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1], 'w'); "
		"m = open(sys.argv[2]).read(); z.writestr('manifest.json', m); "
		"z.writestr('commands.json', m); z.writestr('animation.ini', '[animation]\\ncatalog_id = base:fixture_prime\\n"
		"category = weapon_animation\\nsource_format = weapon_animation_commands\\ncommands_file = commands.json\\n"
		"manifest_file = manifest.json\\ncommand_count = 4\\n')\" '" + dir
		+ "/data/ntsc-final/animations/fixture_prime.qvanim' '" + dir + "/prime.json'").c_str()));
	// Weapon flag 0x2000 (with 0x40): the gun steps its animations, so the throw waits for the animation's cue.
	ASSERT_EQ(0, system(fixturestage::weaponArchiveCommand(dir, "fixture_grenade", "base:grenade",
		R"({"qv_kind": "weapon", "qv_schema_version": 1, "id": "base:grenade", "weapon_id": 30, )"
			+ gunPart(kGunFile, 0x22040) + R"(, "functions": [{"_struct": "weaponfunc_throw", "type": 2, "name": 0,
			"unk06": 0, "ammoindex": 0, "flags": 0, "fire_animation": "base:fixture_prime", "projectilemodelnum": 274,
			"activatetime60": 60, "recoverytime60": 30, "damage": 4}, null],
		"ammos": [{"type": 7, "casingeject": 0, "clipsize": 1, "flags": 0}, null]})").c_str()));
	// The trigger held 180 frames (3 s); every frame captured from the press to 75 frames after, which puts the
	// press, the throw and the blast on their frames.
	writeFireScript(dir, 180, 0, 75, 1);
	const int rc = runProgram(dir, "");
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	const std::string press = "SMOKE: action press id=20", thrown = kFireLine;
	const std::string hurt = "COMBAT: chrDamage sender=PLAYER receiver=PLAYER";
	ASSERT_TRUE(programrun::inOrder(log,
		{"LOG.WPN.DIAG: bgunTickMasterLoad transition player=0 CARTS->LOADED newwpn=30",
		press, "BGUN.ANIM.SOURCE: hand=0 animation=base:fixture_prime", thrown, hurt, "SMOKE: action release id=20",
		"SMOKE: result=scripted_exit"})) << log;
	expectClean(log);
	const size_t at = log.find(thrown, log.find(press));
	EXPECT_NE(std::string::npos, log.find("wpn=30 func=0 attacktype=3", at)) << log;
	const size_t hit = log.find(hurt, at);
	const std::string hitLine = log.substr(hit, log.find('\n', hit) - hit);
	EXPECT_NE(std::string::npos, hitLine.find("explosion=1")) << hitLine;
	const int pressed = frameOfLine(log, log.find(press)), threw = frameOfLine(log, at), exploded = frameOfLine(log, hit);
	fprintf(stderr, "trigger pressed in frame %d, the grenade out of the hand in frame %d, the player hurt by its "
		"explosion in frame %d: %s\n", pressed, threw, exploded, hitLine.c_str());
	ASSERT_EQ(kFireFrame, pressed);
	ASSERT_GE(exploded, 0) << "the blast came after the captures";
	EXPECT_GE(threw - pressed, 60) << "the grenade left the hand before its fuse of 60 frames had burnt";
	EXPECT_LT(exploded - threw, 15) << "the grenade kept a fuse";
}

} // namespace
