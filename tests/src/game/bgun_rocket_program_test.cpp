// The program on the fixture stage served as solo stage 0x30, the player at its spawn (300, 0, 0) facing room 1's
// textured wall (z 500). The data folder's weapons have the fixture's flat gun (a muzzle in front of it): the rocket
// launcher (weapon 24) and a fly-by-wire launcher (weapon 86), whose rockets are a 20-unit white box (model 287), and
// the grenade (weapon 30) with a priming animation that waits for the trigger's release.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "log_stamp.h"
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

/*
 * dir/fire.json: the trigger pressed at `atMs` (late enough for a loaded machine, where the stage may take 10 s to
 * stand) for `holdMs`, the exit 5 s after the press.
 */
void writeFireScript(const std::string &dir, int holdMs, int atMs)
{
	std::ofstream(dir + "/fire.json") << R"({"scenario_name": "fire", "timeout_seconds": 60, "verbose": 1,
		"input_sequence": [
		{"at_ms": )" << atMs << R"(, "type": "action", "name": "FirePrimary", "action": "press"},
		{"at_ms": )" << atMs + holdMs << R"(, "type": "action", "name": "FirePrimary", "action": "release"},
		{"at_ms": )" << atMs + 5000 << R"(, "type": "exit"}]})";
}

/*
 * The run's `then`: window captures from `from` s of the program's clock until `to` s, one every `step` s at most
 * (as fast as xwd allows with 0), each with its time since the process started (no later than its log's zero: a
 * capture before a logged time was taken before it) once read; then the script's own exit.
 */
std::string captureAroundTheShot(const char *from, const char *to, const char *step = "0")
{
	return "sleep 0.5; w=$(xdotool search --onlyvisible --name 'Qorvane Vell' | head -n 1); "
		   "st=$(cut -d' ' -f22 /proc/$pid/stat); hz=$(getconf CLK_TCK); k=0; "
		   "now() { awk -v s=$st -v hz=$hz '{ printf \"%.2f\", $1 - s / hz }' /proc/uptime; }; "
		   "while [ -n \"$w\" ] && [ $k -lt 160 ] && kill -0 $pid 2>/dev/null; do t=$(now); "
		   "if awk -v t=$t 'BEGIN { exit !(t >= " + std::string(to) + ") }'; then break; fi; "
		   "if awk -v t=$t 'BEGIN { exit !(t < " + from + ") }'; then sleep 0.1; continue; fi; "
		   "xwd -id $w -silent > cap$k.xwd; t=$(now); echo \"$k $t\" >> captures.txt; k=$((k+1)); sleep " + step
		+ "; done; "
		+ programrun::awaitLine("SMOKE: result=", 300) + ":";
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

/* The trigger's press: late enough for the stage to stand on a loaded machine. */
const int kFireAtMs = 15000;

int runProgram(const std::string &dir, const std::string &hold, const std::string &then)
{
	remove((dir + "/captures.txt").c_str());
	return programrun::run(dir,
		"--savedir ./save --verbose --debug-weapon-diag " + hold + " --launch-mission 0x30 --smoke fire.json",
		"CARTS->LOADED newwpn=", then, 120);
}

struct Capture {
	int k;
	double t;
	screencap::Image img;
};

/* The run's captures in order, read back. */
std::vector<Capture> readCaptures(const std::string &dir)
{
	std::vector<Capture> out;
	std::ifstream times(dir + "/captures.txt");
	Capture c;
	while (times >> c.k >> c.t) {
		if (screencap::parseXwd(programrun::readFile(dir + "/cap" + std::to_string(c.k) + ".xwd"), &c.img)) {
			out.push_back(c);
		}
	}
	return out;
}

void expectClean(const std::string &log)
{
	for (const char *bad : {"FATAL", "ERROR: AddressSanitizer", "runtime error"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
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
	writeFireScript(dir, 100, kFireAtMs);
	const int rc = runProgram(dir, kHold, captureAroundTheShot("13.5", "18", "0.01"));
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {"GAMELOOP.WEAPON: playernum=0 mission=0x30 INTRO gave R=24",
		"LOG.WPN.DIAG: bgunTickMasterLoad transition player=0 CARTS->LOADED newwpn=24", "SMOKE: action press id=20",
		kFireLine, "SMOKE: cloud of type 6 at (", "SMOKE: result=scripted_exit"})) << log;
	expectClean(log);
	const double fired = logstamp::secondsAt(log, kFireLine);
	ASSERT_GT(fired, 0) << log;

	double sx = 0, sy = 0, sz = 0;
	const size_t cloud = log.find("SMOKE: cloud of type 6 at (", log.find(kFireLine));
	ASSERT_NE(cloud, std::string::npos);
	ASSERT_EQ(3, sscanf(log.c_str() + cloud, "SMOKE: cloud of type 6 at (%lf,%lf,%lf)", &sx, &sy, &sz));
	fprintf(stderr, "the explosion's smoke at (%.1f, %.1f, %.1f); numpy's wall point (%.2f, %.2f, %.2f)\n", sx, sy, sz,
		ref[0][0], ref[0][1], ref[0][2]);
	EXPECT_NEAR(ref[0][0], sx, 1.0);
	EXPECT_NEAR(ref[0][1], sy, 1.0);
	EXPECT_NEAR(ref[0][2], sz, 1.0);

	const screencap::Box muzzle{370, 310, 460, 400}, wall{160, 130, 480, 300};
	const auto caps = readCaptures(dir);
	int before = 0, held = 0, onWall = 0;
	double emptied = -1;
	int emptyAfter = 0, refilled = 0;
	for (const Capture &c : caps) {
		int atMuzzle = 0;
		for (const auto &r : screencap::regions(c.img, muzzle, white, 1)) {
			atMuzzle += r.pixels;
		}
		const auto box = screencap::regions(c.img, wall, white, 4);
		if (c.t < fired) {
			before++;
			held += atMuzzle > 300;
			EXPECT_TRUE(box.empty()) << "a box on the wall before the shot, capture " << c.k << " at " << c.t;
			continue;
		}
		if (!box.empty()) {
			onWall++;
			fprintf(stderr, "capture %d at %.2f s (shot at %.2f s): the rocket on the wall at (%.1f, %.1f), %d pixels; "
				"numpy's (%.1f, %.1f)\n", c.k, c.t, fired, box[0].cx, box[0].cy, box[0].pixels, ref[0][3], ref[0][4]);
			EXPECT_NEAR(ref[0][3], box[0].cx, 3.0) << "capture " << c.k;
			EXPECT_NEAR(ref[0][4], box[0].cy, 3.0) << "capture " << c.k;
		}
		if (emptied < 0 && atMuzzle < 30) {
			emptied = c.t;
		}
		// Long before the reload (the launcher's recovery and its reload animation) the launcher stays empty.
		if (emptied >= 0 && c.t <= emptied + 0.3) {
			emptyAfter++;
			refilled += atMuzzle >= 30;
		}
	}
	fprintf(stderr, "%zu captures: %d before the shot (%d with the rocket at the muzzle); the launcher empty from "
		"%.2f s (shot logged at %.2f s), %d captures in the 0.3 s after, %d with the rocket on the wall\n", caps.size(),
		before, held, emptied, fired, emptyAfter, onWall);
	EXPECT_GE(held, 3);
	EXPECT_EQ(held, before) << "the held rocket is drawn in the launcher";
	ASSERT_GE(emptied, 0) << "the rocket never left the launcher";
	EXPECT_LT(emptied, fired + 0.8) << "the rocket stayed in the launcher after the shot";
	EXPECT_GE(emptyAfter, 3);
	EXPECT_EQ(refilled, 0) << "a rocket at the muzzle again right after it left";
}

bool roomRed(screencap::Rgb c)
{
	return c.r > 175 && c.r < 225 && c.g > 35 && c.g < 85 && c.b > 35 && c.b < 85;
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
	writeFireScript(dir, 100, kFireAtMs);
	// No view hold: it would put the camera back at the eye every frame.
	const int rc = runProgram(dir, "", captureAroundTheShot("14.5", "19.8", "0.03"));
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
	const double fired = logstamp::secondsAt(log, fireLine);
	int rocketSamples = 0;
	for (size_t at = log.find(rocketView, shot); at != std::string::npos; at = log.find(rocketView, at + 1)) {
		rocketSamples++;
	}

	const auto caps = readCaptures(dir);
	const int pixels = 640 * 480;
	std::vector<double> before, riding;
	for (const Capture &c : caps) {
		const double wallShare = 1.0 - (double)screencap::count(c.img, roomRed) / pixels;
		const bool gun = screencap::count(c.img, gunMagenta) > 100;
		const bool dark = screencap::count(c.img, [](screencap::Rgb p) { return p.r + p.g + p.b > 60; }) < pixels / 2;
		if (c.t < fired) {
			EXPECT_TRUE(gun) << "no gun before the shot, capture " << c.k;
			before.push_back(wallShare);
		} else if (!gun && !dark && (riding.empty() || riding.back() < 0.95)) {
			// The camera on the rocket until it reaches the wall.
			riding.push_back(wallShare);
		}
	}
	ASSERT_GE(before.size(), 3u);
	const double eye = before.front();
	for (double b : before) {
		EXPECT_NEAR(eye, b, 0.02) << "the view moved before the shot";
	}
	ASSERT_GE(riding.size(), 2u) << "no capture shows the rocket's view";
	// Two captures may show the same frame.
	for (size_t i = 1; i < riding.size(); i++) {
		EXPECT_GE(riding[i], riding[i - 1] - 0.005) << "the wall shrank in the rocket's view, capture " << i;
	}
	std::string shares;
	for (double r : riding) {
		shares += " " + std::to_string(r).substr(0, 4);
	}
	fprintf(stderr, "rocket view logged %d times after the shot at %.2f s; the wall's share of the window %.2f "
		"from the eye,%s from the rocket\n", rocketSamples, fired, eye, shares.c_str());
	EXPECT_GT(riding.front(), eye) << "the first view from the rocket is no nearer than the eye";
	EXPECT_GT(riding.back() - riding.front(), 0.3) << "the camera did not ride towards the wall";
	EXPECT_GE(riding.back(), 0.95) << "the camera never came to the wall";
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
	writeFireScript(dir, 3000, kFireAtMs);
	const int rc = runProgram(dir, "", programrun::awaitLine("SMOKE: result=", 400) + ":");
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
	const double pressed = logstamp::secondsAt(log, press), threw = logstamp::secondsAt(log, thrown),
				 exploded = logstamp::secondsAt(log, hurt);
	fprintf(stderr, "trigger pressed at %.2f s, the grenade out of the hand at %.2f s, the player hurt by its "
		"explosion at %.2f s: %s\n", pressed, threw, exploded, hitLine.c_str());
	// The fuse is 60 frames: the program's time cannot run ahead of the clock.
	EXPECT_GE(threw - pressed, 0.95);
	EXPECT_LT(exploded - threw, 0.25) << "the grenade kept a fuse";
}

} // namespace
