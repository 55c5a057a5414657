// The program on the fixture stage served as solo stage 0x30, headless with
// the leak check on and the weapon diagnostics on. The player starts
// unarmed and picks up nothing: the gun memory loads the bare hand, which
// is the body's hand model (file 1253, which the fixture image carries).
// The first start exports it as a mesh archive with its node, face, render
// and part sidecars; the model builder turns that archive into a node
// hierarchy, the catalog activates it, and the master load passes FLUX,
// HANDS, GUN, CARTS and reaches LOADED without a model fallback. The
// player then walks into the hole, the kill plane ends the solo stage and
// the program quits cleanly. Every run is on the fixed step with a
// frame-keyed script, so each event and capture lands on the same frame
// however fast the machine is.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <algorithm>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "pyref.h"
#include "screen_capture.h"

namespace {

using programrun::count;

/* The settings of every run here: a 640 x 480 window without the frame counter or scan lines. */
const char *const kWindowed640x480 =
	"[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n";

TEST(GunMemProgram, UnarmedHandModelBuildsFromItsMeshArchiveAndTheGunLoadCompletes)
{
	const std::string dir = "gunmem_unarmed";
	fixturestage::prepare(dir, "--text-bank 1", kWindowed640x480);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--floor-hole 1:100:100:500:500 --solo-stage 0x30").c_str()));
	// On the fixed step the walk into the hole ends the stage well before the exit.
	std::ofstream(dir + "/walk.json") << R"({"scenario_name": "walk", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": 120, "type": "action", "name": "MoveForward", "action": "press"},
		{"at_frame": 480, "type": "exit"}]})";
	// The first start left the hand's mesh archive on disk.
	std::ifstream archive(dir + "/data/ntsc-final/meshes/base_model_combathandslod_hand.qvmesh", std::ios::binary);
	ASSERT_TRUE(archive.good());
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --debug-weapon-diag --launch-mission 0x30 --smoke walk.json", "SMOKE: result=",
		150);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	const std::string t = "LOG.WPN.DIAG: bgunTickMasterLoad transition player=0 ";
	const std::string src = "data/ntsc-final/meshes/base_model_combathandslod_hand.qvmesh::model.obj";
	ASSERT_TRUE(programrun::inOrder(log, {
		"LOAD: lv entering stage load sequence for stagenum=0x30",
		"LOG.WPN.DIAG: bgunTickMasterLoad enter player=0 newwpn=1 filenum=0 bodynum=86 handfilenum=1253",
		t + "FLUX->HANDS newwpn=1 hashands=0 handfilenum=0 cur_handfilenum=65535",
		t + "HANDS->GUN newwpn=1 hashands=0 handfilenum=0 handmodeldef=(nil)",
		// Two display-list nodes under the position root, one part, the fixture's four triangles.
		"MODASSET.COMPILER: built hierarchy modeldef 'base:model_combathandslod_hand' source=" + src +
			" nodes=3 parts=1 matrices=1 vertices=12 tris=4 rwdatalen=12 skeleton=(none)",
		"CATALOG.LIFECYCLE.ACTIVATE: activated external model modeldef 'base:model_combathandslod_hand' vertices=12 "
		"tris=4",
		"VAREKGUN.SOURCE: loaded catalog model source filenum=1253 id=base:model_combathandslod_hand path=" + src,
		t + "GUN->CARTS newwpn=1 gunmodeldef=0x",
		t + "CARTS->LOADED newwpn=1 gunmodeldef=0x",
		"KILLPLANE: player 0 at Y=",
		"endscreenPrepare",
		"SMOKE: result=scripted_exit",
		"shutdown",
	})) << log;
	// Built once: later steps find the active entry.
	EXPECT_EQ(1, count(log, "MODASSET.COMPILER: built hierarchy modeldef")) << log;
	EXPECT_EQ(0, count(log, "CATALOG_CRITICAL")) << log;
	EXPECT_EQ(0, count(log, "BGUN: model filenum=1253")) << log;
	EXPECT_EQ(0, count(log, "model fallback")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("LeakSanitizer")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}

/* The gun file of the data folder's weapon: a magenta model in the fixture image. */
const int kGunFile = 1700;

/*
 * A weapon archive for the data folder's weapons: no weapon number of its own, so the catalog gives it the first
 * custom slot (86). Its gun file is hiModel (a number or a file name), it shows the hands (flag 0x20000) and is drawn (0x40); one
 * single-shot function, a 12-round clip whose casings use the second cartridge model.
 */
std::string slotWeaponCommand(const std::string &dir, const std::string &hiModel = std::to_string(kGunFile),
	const std::string &sway = "1", int posx = 10, int posy = -12)
{
	const std::string manifest = R"({"qv_kind": "weapon", "qv_schema_version": 1, "id": "base:fixture_gun",
		"hi_model": )" + hiModel + R"(, "lo_model": 0, "flags": 131136,
		"equip_animation": "base:invanim_placeholder_000", "unequip_animation": "base:invanim_placeholder_000",
		"functions": [{"type": 1, "name": 0, "unk06": 0, "ammoindex": 0, "flags": 0,
			"noisesettings": {"minradius": 10, "maxradius": 60, "incradius": 5, "decbasespeed": 1, "decremspeed": 0.5},
			"fire_animation": "base:invanim_placeholder_001",
			"recoilsettings": {"xrange": 0.5, "yrange": 0.25, "zrange": 0.1, "unk0c": 0, "unk10": 3},
			"recoverytime60": 10, "damage": 1, "spread": 2, "recoildist": 1, "recoilangle": 1, "slidemax": 0.5,
			"impactforce": 1, "duration60": 4, "penetration": 1}, null],
		"ammos": [{"type": 1, "casingeject": 1, "clipsize": 12, "flags": 0}, null],
		"aimsettings": {"zoomfov": 60, "guntransup": 1, "guntransdown": 1, "guntransside": 0.5, "aimdamppal": 0.9,
			"aimdamp": 0.95, "tracktype": 1, "flags": 0},
		"muzzlez": -20, "posx": )" + std::to_string(posx) + R"(, "posy": )" + std::to_string(posy)
		+ R"(, "posz": -25, "sway": )" + sway + "}";
	return fixturestage::weaponArchiveCommand(dir, "fixture_gun", "base:fixture_gun", manifest);
}

/* The frame of the last "bgunTickGameplay enter" line before `at` (-1 when none). */
int frameBefore(const std::string &log, size_t at)
{
	const std::string tag = "LOG.WPN.DIAG: bgunTickGameplay enter player=0 frame=";
	const size_t line = log.rfind(tag, at);
	return line == std::string::npos ? -1 : atoi(log.c_str() + line + tag.size());
}

/* The stage options that give the slot weapon from the start, with two clips. */
const char *const kSlotStage = "--solo-stage 0x30 --spawn 0 --intro-weapon 86 --intro-ammo 1:24";

/* Writes run.json: the fixed-step script `name` with `events` (each followed by ", ") and the exit at exitFrame. */
void writeScript(const std::string &dir, const std::string &name, const std::string &events, int exitFrame)
{
	std::ofstream(dir + "/run.json") << R"({"scenario_name": ")" << name << R"(", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [)" << events << R"({"at_frame": )" << exitFrame
									 << R"(, "type": "exit"}]})";
}

std::string captureEvent(int frame, const std::string &file)
{
	return R"({"at_frame": )" + std::to_string(frame) + R"(, "type": "capture", "file": ")" + file + R"("}, )";
}

std::string mouseMoveEvent(int frame, int dx)
{
	return R"({"at_frame": )" + std::to_string(frame) + R"(, "type": "mouse_move", "dx": )" + std::to_string(dx)
		+ R"(, "dy": 0}, )";
}

// The stage's intro gives the data folder's weapon in slot 86, held from the start: its gun file is a console
// model in the fixture image, so the master load reads it into the gun memory, decodes its textures and builds
// its display lists, one step at a time, with the hand model and the cartridge model of its casings.
/* The stage with the slot weapon given by the intro, played headless with the weapon diagnostics for 12 s of game
 * time; the exit status, with the log in `log`. */
int playWithSlotWeapon(const std::string &dir, std::string *log)
{
	*log = "";
	if (system(fixturestage::packageCommand(dir, kSlotStage).c_str()) != 0) {
		return -1;
	}
	writeScript(dir, "slot", "", 720);
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --debug-weapon-diag --launch-mission 0x30 --smoke run.json", "SMOKE: result=", 150);
	*log = programrun::readFile(dir + "/out.txt");
	return rc;
}

TEST(GunMemProgram, SlotWeaponLoadsItsGunHandAndCartridgeOverSeveralFrames)
{
	const std::string dir = "gunmem_slot86";
	fixturestage::prepare(dir, "--text-bank 1 --gun-model " + std::to_string(kGunFile) + " --cart-models",
		kWindowed640x480);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(slotWeaponCommand(dir).c_str()));
	std::string log;
	ASSERT_EQ(0, playWithSlotWeapon(dir, &log)) << log;
	const std::string t = "LOG.WPN.DIAG: bgunTickMasterLoad transition player=0 ";
	ASSERT_TRUE(programrun::inOrder(log, {
		"LOG.WPN.DIAG: bgunTickMasterLoad enter player=0 newwpn=86 filenum=" + std::to_string(kGunFile),
		t + "FLUX->HANDS newwpn=86 hashands=1",
		t + "HANDS->GUN newwpn=86 hashands=1 handfilenum=1253 handmodeldef=0x",
		t + "GUN->CARTS newwpn=86 gunmodeldef=0x",
		t + "CARTS->LOADED newwpn=86 gunmodeldef=0x",
		"SMOKE: result=",
	})) << log;
	EXPECT_EQ(std::string::npos, log.find("SHORTCUT->LOADED newwpn=86")) << log;
	const int first = frameBefore(log, log.find(t + "FLUX->HANDS newwpn=86"));
	const int last = frameBefore(log, log.find(t + "CARTS->LOADED newwpn=86"));
	EXPECT_GE(last - first + 1, 4) << "frames " << first << " to " << last << "\n" << log;
	EXPECT_EQ(0, count(log, "CATALOG_CRITICAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("LeakSanitizer")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}

// The pause stops the staged load: the player changes from the pistol to the bare hand (whose model is the body's
// hand file) and pauses while its steps run. No step is taken while the pause screen is up; the load ends once
// the pause is left. On the fixed step the load takes its steps in the frames after the change, and the pause key
// two frames after it opens the screen between its first step and the next.
TEST(GunMemProgram, NoLoadStepWhilePaused)
{
	const std::string dir = "gunmem_pause";
	fixturestage::prepare(dir, "--text-bank 1", kWindowed640x480);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --intro-weapon 2").c_str()));
	std::ofstream(dir + "/pause.json") << R"({"scenario_name": "pause", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [{"at_frame": 120, "type": "action", "name": "WeaponNext"},
		{"at_frame": 122, "type": "key", "key": "Escape"},
		{"at_frame": 300, "type": "key", "key": "Escape"}, {"at_frame": 420, "type": "exit"}]})";
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --debug-weapon-diag --launch-mission 0x30 --smoke pause.json", "SMOKE: result=", 150);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	const std::string t = "LOG.WPN.DIAG: bgunTickMasterLoad transition player=0 ";
	const size_t change = log.find("LOG.WPN.DIAG: bgunEquipWeapon enter player=0 wpn=1 cur_wpn=2");
	ASSERT_NE(std::string::npos, change) << log;
	const size_t paused = log.find("MENUPOOL: attached ctx to active solo_mission_pause", change);
	const size_t resumed = log.find("MENUPOOL: released solo_mission_pause", paused);
	ASSERT_NE(std::string::npos, resumed) << log;
	const size_t first = log.find(t + "FLUX->HANDS newwpn=1", change);
	const size_t last = log.find(t + "CARTS->LOADED newwpn=1", change);
	ASSERT_NE(std::string::npos, last) << "the load ends after the pause\n" << log;
	EXPECT_LT(first, paused) << "the load began before the pause\n" << log;
	EXPECT_GT(last, resumed) << "the load ended after the pause\n" << log;
	EXPECT_GT(log.find(t, paused), resumed) << "a load step while paused\n" << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("LeakSanitizer")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}

/*
 * A mesh archive for the data folder's meshes: an OBJ box standing for the gun file named `symbol`, which the
 * fixture image does not carry.
 */
std::string gunMeshCommand(const std::string &dir, const std::string &symbol)
{
	std::ofstream(dir + "/fixture_gun_mesh.json") << R"({"qv_kind": "mesh", "qv_schema_version": 1,
		"id": "base:fixture_gun_model", "source_filenum_symbol": ")" << symbol << R"(", "geometry": "model.obj"})";
	std::ofstream obj(dir + "/fixture_gun.obj");
	obj << "v -4 -4 -20\nv 4 -4 -20\nv 4 4 -20\nv -4 4 -20\nv -4 -4 20\nv 4 -4 20\nv 4 4 20\nv -4 4 20\n"
		   "f 1 2 3\nf 1 3 4\nf 5 7 6\nf 5 8 7\nf 1 5 6\nf 1 6 2\nf 4 3 7\nf 4 7 8\nf 1 4 8\nf 1 8 5\nf 2 6 7\nf 2 7 3\n";
	obj.close();
	return "/usr/bin/python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1], 'w'); "
		   "z.write(sys.argv[2], 'manifest.json'); z.write(sys.argv[3], 'model.obj')\" '" + dir
		+ "/data/ntsc-final/meshes/fixture_gun.qvmesh' '" + dir + "/fixture_gun_mesh.json' '" + dir + "/fixture_gun.obj'";
}

// The slot weapon's gun file stands for a mesh archive of the data folder (an OBJ box): the catalog builds it, the
// gun memory takes the catalog's model without reading it into the block, and the render draws the gun.
TEST(GunMemProgram, SlotWeaponGunFromAMeshArchiveLoadsThroughTheCatalogAndIsDrawn)
{
	const std::string dir = "gunmem_slot86_mesh";
	fixturestage::prepare(dir, "--text-bank 1 --cart-models", kWindowed640x480);
	if (HasFatalFailure()) {
		return;
	}
	// File 1702 (FILE_LMP8P): not in the fixture image.
	ASSERT_EQ(0, system(gunMeshCommand(dir, "FILE_LMP8P").c_str()));
	ASSERT_EQ(0, system(slotWeaponCommand(dir, "\"FILE_LMP8P\"").c_str()));
	std::string log;
	ASSERT_EQ(0, playWithSlotWeapon(dir, &log)) << log;
	const std::string t = "LOG.WPN.DIAG: bgunTickMasterLoad transition player=0 ";
	ASSERT_TRUE(programrun::inOrder(log, {
		"LOG.WPN.DIAG: bgunTickMasterLoad enter player=0 newwpn=86 filenum=1702",
		t + "HANDS->GUN newwpn=86 hashands=1 handfilenum=1253",
		"VAREKGUN.SOURCE: loaded catalog model source filenum=1702 id=base:fixture_gun_model "
		"path=data/ntsc-final/meshes/fixture_gun.qvmesh::model.obj",
		t + "GUN->CARTS newwpn=86 gunmodeldef=0x",
		t + "CARTS->LOADED newwpn=86 gunmodeldef=0x",
		// Drawn: the right hand's gun is visible with the catalog's model in it.
		"LOG.WPN.DIAG: bgunRender enter player=0 frame=",
		"SMOKE: result=",
	})) << log;
	const size_t loaded = log.find(t + "CARTS->LOADED newwpn=86");
	const size_t drawn = log.find(" R(wpn=86 visible=1 inuse=1", loaded);
	ASSERT_NE(std::string::npos, drawn) << log;
	const size_t line = log.rfind("LOG.WPN.DIAG: bgunRender enter", drawn);
	const std::string render = log.substr(line, log.find('\n', line) - line);
	EXPECT_EQ(std::string::npos, render.find("R_gunmodel_def=(nil)")) << render;
	EXPECT_EQ(0, count(log, "CATALOG_CRITICAL")) << log;
	EXPECT_EQ(0, count(log, "CATALOG.MISS: bgun model")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("LeakSanitizer")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}

/*
 * The screen centre and pixel count the numpy reference gives the triangles of the fixture's flat model (the hand's
 * shape, moved `dx` model units along x) on the 640 x 480 window at field of view 60, placed by the slot weapon's
 * offsets (10, -12, -25), the first moved `side` units to the right, and aimed at the view's centre 1,000 units
 * ahead; empty without numpy.
 */
std::string flatModelCase(int dx, double x, double tx, double tz, int y = -12);

std::vector<double> referencePlace(int dx, double side = 0)
{
	const auto out = pyref::run("gunview_ref.py", {flatModelCase(dx, 10 + side, 0, -1000)});
	return out.empty() ? std::vector<double>() : out[0];
}

/* The numpy view reference's case of referencePlace, the model's origin at (x, y, -25) and aimed at (tx, 0, tz). */
std::string flatModelCase(int dx, double x, double tx, double tz, int y)
{
	std::string corners;
	const int drawn[3][3] = {{0, 1, 2}, {2, 3, 0}, {4, 6, 7}}; // two of the first node, one of the second
	for (const auto &tri : drawn) {
		for (const int v : tri) {
			const int i = v % 4, k = v / 4;
			corners += " " + std::to_string(i * 9 - 12 + 30 * k + dx) + " " + (i & 1 ? "8" : "-8") + " "
				+ std::to_string(i * 3);
		}
	}
	return "640 480 60 1.3333333 " + std::to_string(x) + " " + std::to_string(y) + " -25 " + std::to_string(tx) + " 0 " + std::to_string(tz)
		+ " 0.1 3" + corners;
}

/* The image with the flat hand, the slot gun's file and the cartridge models (and romExtra), and the slot weapon
 * without sway at the offsets (posx, posy), given from the start; false (with a failure) when a step fails. */
bool stageSlotGun(const std::string &dir, const std::string &romExtra = "", int posx = 10, int posy = -12)
{
	fixturestage::prepare(dir, "--text-bank 1 --flat-hand --gun-model " + std::to_string(kGunFile) + " --cart-models"
		+ romExtra, kWindowed640x480);
	if (::testing::Test::HasFatalFailure()) {
		return false;
	}
	const int weapon = system(slotWeaponCommand(dir, std::to_string(kGunFile), "0", posx, posy).c_str());
	const int package = system(fixturestage::packageCommand(dir, kSlotStage).c_str());
	EXPECT_EQ(0, weapon);
	EXPECT_EQ(0, package);
	return weapon == 0 && package == 0;
}

/* Plays run.json on the staged stage, in first person looking straight down it when firstPerson; the exit status,
 * with the log in `log`. */
int runScript(const std::string &dir, bool firstPerson, std::string *log)
{
	const std::string view = firstPerson ? "--debug-force-first-person --debug-force-first-person-look 0,0,-1 " : "";
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --debug-weapon-diag " + view + "--launch-mission 0x30 --smoke run.json",
		"SMOKE: result=", ":", 150);
	*log = programrun::readFile(dir + "/out.txt");
	return rc;
}

/* The first capture of the slot gun held at rest and the frames between captures (0.6 s). */
const int kFirstShot = 120, kShotStep = 36;

/* The staged slot gun held in first person with `shots` captures gun<k>.png every kShotStep frames from kFirstShot;
 * the exit status, with the log in `log`. */
int captureSlotGun(const std::string &dir, int shots, std::string *log)
{
	std::string events;
	for (int k = 0; k < shots; k++) {
		events += captureEvent(kFirstShot + k * kShotStep, "gun" + std::to_string(k) + ".png");
	}
	writeScript(dir, "capture", events, kFirstShot + shots * kShotStep);
	return runScript(dir, true, log);
}

/* The colours of the fixture's flat models: the gun magenta, the hand cyan. */
bool isMagenta(screencap::Rgb c)
{
	return c.r > 200 && c.g < 80 && c.b > 200;
}

bool isCyan(screencap::Rgb c)
{
	return c.r < 80 && c.g > 200 && c.b > 200;
}

/* The part of the image from `left` pixels left of the reference's centre to `right` right of it, `vertical` above
 * and below. */
screencap::Box boxAbout(const screencap::Image &img, const std::vector<double> &ref, int left, int right, int vertical)
{
	return screencap::Box{std::max(0, (int)ref[2] - left), std::max(0, (int)ref[3] - vertical),
		std::min(img.width - 1, (int)ref[2] + right), std::min(img.height - 1, (int)ref[3] + vertical)};
}

/* The pixels of the colour's regions in the box, their centre in (x, y). */
int colourCentre(const screencap::Image &img, const screencap::Box &box, bool (*is)(screencap::Rgb), double *x,
	double *y)
{
	int pixels = 0;
	double sx = 0, sy = 0;
	for (const auto &r : screencap::regions(img, box, is, 1)) {
		pixels += r.pixels, sx += r.cx * r.pixels, sy += r.cy * r.pixels;
	}
	*x = pixels > 0 ? sx / pixels : 0;
	*y = pixels > 0 ? sy / pixels : 0;
	return pixels;
}

// The slot weapon held from the start in the first-person view looking straight down the stage, its weapon
// record without sway: window captures once it has loaded show the magenta gun and the cyan hand beside it
// (the fixture's flat models, the hand 70 units to the gun's left) where the weapon's offsets put them: their
// centres of swing under the idle bob within 3 pixels of the reference's.
TEST(GunMemProgram, CaptureShowsTheSlotGunAndItsHandWhereTheWeaponOffsetsPutThem)
{
	const std::string dir = "gunmem_capture";
	const std::vector<double> gunRef = referencePlace(0), handRef = referencePlace(70);
	if (gunRef.size() != 5 || handRef.size() != 5) {
		GTEST_SKIP() << "python3 with numpy is needed for the reference";
	}
	if (!stageSlotGun(dir)) {
		return;
	}
	// The idle bob carries the gun some 7 pixels each way along a slow figure of eight (about 9 s up and down, 18 s
	// across): a capture every 36 frames (0.6 s) from frame 120 on, over 21 s, and the centre of each colour's swing
	// is where it rests.
	const int shots = 36;
	std::string log;
	ASSERT_EQ(0, captureSlotGun(dir, shots, &log)) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"REPEAT: fixed step on",
		"BOOT: --debug-force-first-person-look active:",
		"LOG.WPN.DIAG: bgunTickMasterLoad transition player=0 CARTS->LOADED newwpn=86",
		"SMOKE: captured frame " + std::to_string(kFirstShot) + " to gun0.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << log;

	// Per axis the least and greatest centre seen: gun x, gun y, hand x, hand y.
	double lo[4] = {1e9, 1e9, 1e9, 1e9}, hi[4] = {-1e9, -1e9, -1e9, -1e9};
	for (int k = 0; k < shots; k++) {
		screencap::Image img;
		ASSERT_TRUE(screencap::readPng(dir + "/gun" + std::to_string(k) + ".png", &img)) << "no capture " << k;
		ASSERT_EQ(640, img.width);
		// Each model is looked for within 60 pixels of where it rests; the stage's own magenta lies further off.
		double c[4];
		const int gunPixels = colourCentre(img, boxAbout(img, gunRef, 60, 60, 60), isMagenta, &c[0], &c[1]);
		const int handPixels = colourCentre(img, boxAbout(img, handRef, 60, 60, 60), isCyan, &c[2], &c[3]);
		// Most of each model's pixels: the hand stays clear of the gun, and no part is lost to the lights.
		ASSERT_GT(gunPixels, gunRef[4] * 0.8) << "capture " << k;
		ASSERT_GT(handPixels, handRef[4] * 0.8) << "capture " << k;
		fprintf(stderr, "capture %d: gun (%.1f, %.1f), hand (%.1f, %.1f)\n", k, c[0], c[1], c[2], c[3]);
		for (int i = 0; i < 4; i++) {
			lo[i] = std::min(lo[i], c[i]), hi[i] = std::max(hi[i], c[i]);
		}
	}
	const double gx = (lo[0] + hi[0]) / 2, gy = (lo[1] + hi[1]) / 2, hx = (lo[2] + hi[2]) / 2, hy = (lo[3] + hi[3]) / 2;
	fprintf(stderr, "gun at (%.1f, %.1f), reference (%.1f, %.1f) about the origin (%.1f, %.1f); hand at (%.1f, %.1f), "
		"reference (%.1f, %.1f)\n", gx, gy, gunRef[2], gunRef[3], gunRef[0], gunRef[1], hx, hy, handRef[2], handRef[3]);
	EXPECT_NEAR(gunRef[2], gx, 3.0);
	EXPECT_NEAR(gunRef[3], gy, 3.0);
	EXPECT_NEAR(handRef[2], hx, 3.0);
	EXPECT_NEAR(handRef[3], hy, 3.0);
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}

/* The slot gun's centre in captures every 36 frames from frame 120, held in first person as the capture test
 * holds it; the image built with romExtra. Empty (with a failure) when the run or a capture fails. */
std::vector<std::pair<double, double>> gunCentres(const std::string &dir, const std::string &romExtra, int shots,
	const std::vector<double> &gunRef)
{
	std::vector<std::pair<double, double>> out;
	if (!stageSlotGun(dir, romExtra)) {
		return out;
	}
	std::string log;
	EXPECT_EQ(0, captureSlotGun(dir, shots, &log)) << log;
	EXPECT_TRUE(programrun::inOrder(log, {
		"LOG.WPN.DIAG: bgunTickMasterLoad transition player=0 CARTS->LOADED newwpn=86",
		"SMOKE: result=scripted_exit",
	})) << log;
	for (int k = 0; k < shots; k++) {
		screencap::Image img;
		if (!screencap::readPng(dir + "/gun" + std::to_string(k) + ".png", &img)) {
			ADD_FAILURE() << "no capture " << k << " in " << dir;
			return {};
		}
		double x, y;
		const int pixels = colourCentre(img, boxAbout(img, gunRef, 60, 60, 60), isMagenta, &x, &y);
		if (pixels < gunRef[4] * 0.8) {
			ADD_FAILURE() << "capture " << k << " in " << dir << " shows " << pixels << " gun pixels";
			return {};
		}
		out.push_back({x, y});
	}
	return out;
}

// The same slot gun with its root position node at (0, -5, 12) rather than at the origin. The model-matrix walk
// keeps a root position node at its parent's matrix (its own position takes no part; only an animation's stored
// translation moves it), so in every capture the gun stands exactly where the gun whose root is at the origin
// stands, and that is where the numpy view reference of the weapon's offsets puts it.
TEST(GunMemProgram, AGunWhoseRootStandsAwayFromItsOriginIsDrawnWhereItsPlacementPutsIt)
{
	const std::vector<double> gunRef = referencePlace(0);
	if (gunRef.size() != 5) {
		GTEST_SKIP() << "python3 with numpy is needed for the reference";
	}
	const int shots = 12;
	const auto atOrigin = gunCentres("gunmem_root_origin", "", shots, gunRef);
	const auto offset = gunCentres("gunmem_root_offset", " --gun-root-offset", shots, gunRef);
	ASSERT_EQ((size_t)shots, atOrigin.size());
	ASSERT_EQ((size_t)shots, offset.size());
	for (int k = 0; k < shots; k++) {
		fprintf(stderr, "capture %d: root at the origin (%.2f, %.2f), at (0, -5, 12) (%.2f, %.2f)\n", k,
			atOrigin[k].first, atOrigin[k].second, offset[k].first, offset[k].second);
		// Applied at the model's 0.1 scale the root's offset would move the gun some 8 pixels.
		EXPECT_NEAR(atOrigin[k].first, offset[k].first, 0.25) << "capture " << k;
		EXPECT_NEAR(atOrigin[k].second, offset[k].second, 0.25) << "capture " << k;
		// Within the idle bob's reach (some 7.5 pixels each way) and 3 of where the reference puts the gun at rest.
		EXPECT_NEAR(gunRef[2], offset[k].first, 10.5) << "capture " << k;
		EXPECT_NEAR(gunRef[3], offset[k].second, 10.5) << "capture " << k;
	}
}

/* One capture of the turn: its frame and the gun's centre. */
struct TurnShot {
	int frame;
	double x, y;
};

/* The sway reference's case of each shot: the turn's rate and length, and the time from its start (0 before it). */
std::vector<std::string> swayCases(const std::vector<TurnShot> &shots, int rate, int turn, int turnFrames)
{
	std::vector<std::string> cases;
	for (const auto &s : shots) {
		cases.push_back(std::to_string(rate) + " " + std::to_string(turnFrames / 60.0) + " "
			+ std::to_string(std::max(0, s.frame - turn) / 60.0));
	}
	return cases;
}

// The slot weapon held in the first-person view while the mouse flicks the view right, 16,020 counts a second for
// 0.3 s (264 degrees). The walk passes the turn rate to the gun, as a side offset of -1.75 x the rate and as
// movement that raises the idle bob's amplitude (up to ten times), both damped per 240th: the drawn gun swings left,
// behind the turn, and comes back once the view stops. Every capture's swing from where the gun rested before the
// turn lies within the model's offset at the capture's own frame (tests/fixtures/gunsway_ref.py, in pixels by the
// numpy view reference), give or take the raised idle bob; two seconds after the turn the gun is back within a few
// pixels of the bob's reach of where it rested.
TEST(GunMemProgram, AMouseTurnSwingsTheDrawnGunBehindItAndItSettlesBack)
{
	const std::string dir = "gunmem_turn";
	const std::vector<double> gunRef = referencePlace(0), leftRef = referencePlace(0, -5);
	if (gunRef.size() != 5 || leftRef.size() != 5 || pyref::run("gunsway_ref.py", {"1 1 1"}).size() != 1) {
		GTEST_SKIP() << "python3 with numpy is needed for the reference";
	}
	// Screen pixels per gun unit sideways.
	const double perUnit = (gunRef[2] - leftRef[2]) / 5;
	if (!stageSlotGun(dir)) {
		return;
	}
	// The turn: a mouse move of 267 counts in each of its 18 frames from frame 330. The view and the gun take a
	// frame's motion in the next frame, so the capture of frame F shows the turn's first F - 330 frames, and from
	// frame 348 on the whole turn.
	const int turn = 330, turnFrames = 18, perFrame = 267, rate = perFrame * 60, end = turn + turnFrames;
	// Captures every 9 frames (0.15 s) over the 1.5 s of rest before the turn, every frame up to 1.5 s after its end,
	// then every 9 frames until 2.6 s after it.
	std::vector<int> frames;
	for (int f = turn - 90; f < turn; f += 9) {
		frames.push_back(f);
	}
	for (int f = turn; f <= end + 90; f++) {
		frames.push_back(f);
	}
	for (int f = end + 99; f <= end + 156; f += 9) {
		frames.push_back(f);
	}
	std::string events;
	for (const int f : frames) {
		if (f >= turn && f < end) {
			events += mouseMoveEvent(f, perFrame);
		}
		events += captureEvent(f, "turn" + std::to_string(f) + ".png");
	}
	writeScript(dir, "turn", events, frames.back() + 1);
	std::string log;
	ASSERT_EQ(0, runScript(dir, false, &log)) << log;
	const std::string move = "SMOKE: mouse move dxy=(" + std::to_string(perFrame) + ",0)";
	ASSERT_TRUE(programrun::inOrder(log, {
		"REPEAT: fixed step on",
		"LOG.WPN.DIAG: bgunTickMasterLoad transition player=0 CARTS->LOADED newwpn=86",
		"SMOKE: captured frame " + std::to_string(frames.front()) + " to turn",
		move,
		"SMOKE: captured frame " + std::to_string(frames.back()) + " to turn",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(turnFrames, programrun::count(log, move)) << log;

	std::vector<TurnShot> shots;
	for (const int f : frames) {
		const std::string file = dir + "/turn" + std::to_string(f) + ".png";
		screencap::Image img;
		ASSERT_TRUE(screencap::readPng(file, &img)) << "no capture of frame " << f;
		remove(file.c_str());
		ASSERT_EQ(640, img.width);
		// The gun swings left by up to some 200 pixels.
		double x, y;
		const int pixels = colourCentre(img, boxAbout(img, gunRef, 260, 80, 80), isMagenta, &x, &y);
		// Turned towards the eye as it swings, the gun shows a little less of itself.
		ASSERT_GT(pixels, gunRef[4] * 0.7) << "capture of frame " << f;
		shots.push_back({f, x, y});
	}
	// At rest (up to the turn's first frame, which shows none of it yet) the bob carries the gun slowly to and fro,
	// up to some 7.5 pixels each way from the centre of its swing: the rest captures bound where that centre lies.
	double restX = 0, restY = 0, restMinX = 1e9, restMaxX = -1e9;
	int restShots = 0;
	for (const auto &s : shots) {
		if (s.frame <= turn) {
			restX += s.x, restY += s.y, restShots++;
			restMinX = std::min(restMinX, s.x), restMaxX = std::max(restMaxX, s.x);
		}
	}
	ASSERT_GE(restShots, 5);
	restX /= restShots, restY /= restShots;
	fprintf(stderr, "at rest (%.1f, %.1f) over %d captures, x from %.1f to %.1f; %.2f pixels a gun unit\n", restX,
		restY, restShots, restMinX, restMaxX, perUnit);

	// The model's side offset and bob amplitude at each capture's frame.
	const std::vector<std::string> cases = swayCases(shots, rate, turn, turnFrames);
	const auto model = pyref::run("gunsway_ref.py", cases);
	ASSERT_EQ(cases.size(), model.size());
	double peak = 0, peakModel = 0, sideways = 0;
	int settled = 0;
	for (size_t i = 0; i < shots.size(); i++) {
		const TurnShot &s = shots[i];
		if (s.frame <= turn) {
			continue;
		}
		const double dx = s.x - restX, dy = s.y - restY;
		const double side = model[i][0] * perUnit, amp = model[i][1];
		// The bob moves the gun up to some 7.5 pixels each way from the centre of its swing at rest and as many
		// times that as its amplitude has grown now; a tenth more or less for the projection.
		const double slack = 7.5 * (amp + 1) + 0.1 * -side;
		fprintf(stderr, "%+d frames from the turn's end: gun (%.1f, %.1f), swing %+.1f, model %+.1f, bob x%.1f\n",
			s.frame - end, s.x, s.y, dx, side, amp);
		EXPECT_GE(dx, side - slack) << "capture of frame " << s.frame;
		EXPECT_LE(dx, side + slack) << "capture of frame " << s.frame;
		if (dx < peak) {
			peak = dx, peakModel = side;
		}
		if (s.frame < end + 18) {
			sideways = std::max(sideways, fabs(dy));
		}
		// Settled, two seconds after the turn: back where the bob can carry the gun about its centre at rest, within
		// 3 pixels. The turn's raised bob has moved the swing on by its own time, so the line the bob followed at
		// rest no longer holds.
		if (s.frame > end + 120) {
			const double reach = 7.5 * (amp + 1) + 3;
			fprintf(stderr, "  settled band %.1f to %.1f\n", restMaxX - reach, restMinX + reach);
			EXPECT_GE(s.x, restMaxX - reach) << "capture of frame " << s.frame;
			EXPECT_LE(s.x, restMinX + reach) << "capture of frame " << s.frame;
			settled++;
		}
	}
	fprintf(stderr, "the gun swung %.1f pixels (model %.1f) and %.1f up or down\n", peak, peakModel, sideways);
	// Trailing the turn, left, well beyond the bob.
	EXPECT_LT(peak, 0.6 * peakModel);
	EXPECT_LT(sideways, 0.4 * -peak);
	EXPECT_GE(settled, 3);
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}

/* The mirrored turns hold the gun 6 units further left and 4 higher than the slot weapon's offsets: swung either way
 * it stays clear of the ammunition display at the window's right, and the bob, which a turn raises, never carries it
 * past the window's bottom edge. */
const int kMirrorPosX = 4, kMirrorPosY = -8;

/* The slot gun's centre in a capture of every frame from `from` to `to`, the mouse moving the view by `perFrame`
 * counts a frame (right when positive) over the `turnFrames` frames from `turn`; the image and the run as the turn
 * test's, with the same seed. Empty (with a failure) when the run or a capture fails. */
std::vector<TurnShot> mirroredTurn(const std::string &dir, int perFrame, int turn, int turnFrames, int from, int to,
	const std::vector<double> &gunRef)
{
	std::vector<TurnShot> shots;
	if (!stageSlotGun(dir, "", kMirrorPosX, kMirrorPosY)) {
		return shots;
	}
	std::string events;
	for (int f = from; f <= to; f++) {
		if (f >= turn && f < turn + turnFrames) {
			events += mouseMoveEvent(f, perFrame);
		}
		events += captureEvent(f, "turn" + std::to_string(f) + ".png");
	}
	writeScript(dir, "mirror", events, to + 1);
	std::string log;
	EXPECT_EQ(0, runScript(dir, false, &log)) << log;
	const std::string move = "SMOKE: mouse move dxy=(" + std::to_string(perFrame) + ",0)";
	EXPECT_TRUE(programrun::inOrder(log, {
		"LOG.WPN.DIAG: bgunTickMasterLoad transition player=0 CARTS->LOADED newwpn=86",
		"SMOKE: captured frame " + std::to_string(from) + " to turn",
		move,
		"SMOKE: captured frame " + std::to_string(to) + " to turn",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(turnFrames, programrun::count(log, move)) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	for (int f = from; f <= to; f++) {
		const std::string file = dir + "/turn" + std::to_string(f) + ".png";
		screencap::Image img;
		if (!screencap::readPng(file, &img)) {
			ADD_FAILURE() << "no capture of frame " << f << " in " << dir;
			return {};
		}
		remove(file.c_str());
		// Either way the gun swings by up to some 90 pixels, and it is some 90 wide.
		double x, y;
		const int pixels = colourCentre(img, boxAbout(img, gunRef, 180, 180, 60), isMagenta, &x, &y);
		if (pixels < gunRef[4] * 0.5) {
			ADD_FAILURE() << "capture of frame " << f << " in " << dir << " shows " << pixels << " gun pixels";
			return {};
		}
		shots.push_back({f, x, y});
	}
	return shots;
}

// The same turn to the right and to the left, 9,600 counts a second for 0.3 s, on one seed. The gun's side offset and
// the crosshair's sway (the gun turns to its own crosshair and moves sideways with the aim crosshair) follow the
// turn's sign; the idle bob does not: its amplitude follows the turn's size, its pace the head's, which the turn's
// intensity runs, and its keys the same random draws. Half the difference of the two runs' captures is therefore
// the turn's own swing, and at every frame of the turn and of the 1.5 s after it it lies within half a pixel and
// 1.5 % of half the difference of where the numpy view reference draws the gun so offset and so aimed (tests/fixtures/gunsway_ref.py
// and gunview_ref.py); half their sum, less where the gun rests, is the bob, within its reach for the model's
// amplitude. (Where on its keys the bob stands is what the model leaves out: a single run's swing strays from the
// turn's own by up to some 16 pixels a third of a second after a fast turn.)
TEST(GunMemProgram, TheSwingOfAMirroredTurnPairIsTheDampedSideOffsetAndCrosshairSwayAndTheBobStaysWithinItsReach)
{
	const auto places = pyref::run("gunview_ref.py",
		{flatModelCase(0, kMirrorPosX, 0, -1000, kMirrorPosY), flatModelCase(0, kMirrorPosX - 5, 0, -1000, kMirrorPosY)});
	if (places.size() != 2 || places[0].size() != 5 || pyref::run("gunsway_ref.py", {"1 1 1"}).size() != 1) {
		GTEST_SKIP() << "python3 with numpy is needed for the reference";
	}
	const std::vector<double> &gunRef = places[0];
	const double perUnit = (gunRef[2] - places[1][2]) / 5;
	// The capture of frame F shows the turn's first F - turn frames (see the turn test).
	const int turn = 330, turnFrames = 18, perFrame = 160, rate = perFrame * 60, end = turn + turnFrames;
	const int from = turn - 30, to = end + 90;
	const auto right = mirroredTurn("gunmem_turn_right", perFrame, turn, turnFrames, from, to, gunRef);
	const auto left = mirroredTurn("gunmem_turn_left", -perFrame, turn, turnFrames, from, to, gunRef);
	ASSERT_EQ((size_t)(to - from + 1), right.size());
	ASSERT_EQ((size_t)(to - from + 1), left.size());
	const std::vector<std::string> cases = swayCases(right, rate, turn, turnFrames);
	const auto model = pyref::run("gunsway_ref.py", cases);
	ASSERT_EQ(cases.size(), model.size());
	ASSERT_EQ(4u, model[0].size());
	// Where the view reference draws the gun at each capture's frame, turned right and left: its origin moved by the
	// side offset and by the aim crosshair times the weapon's sideways aim shift (0.5), aimed 1,000 units out
	// through its own crosshair (x in half screen widths; the view's half width is tan 30 x 4 / 3 at depth 1).
	const double halfWidth = tan(M_PI / 6) * 4 / 3;
	std::vector<std::string> views;
	for (const auto &m : model) {
		const double shift = m[0] + 0.5 * m[3], a = m[2] * halfWidth, n = sqrt(a * a + 1);
		views.push_back(flatModelCase(0, kMirrorPosX + shift, 1000 * a / n, -1000 / n, kMirrorPosY));
		views.push_back(flatModelCase(0, kMirrorPosX - shift, -1000 * a / n, -1000 / n, kMirrorPosY));
	}
	const auto drawn = pyref::run("gunview_ref.py", views);
	ASSERT_EQ(views.size(), drawn.size());
	// Before the turn both runs are one run: the same seed draws the same bob.
	double restX = 0;
	int restShots = 0;
	for (size_t i = 0; i < right.size(); i++) {
		if (right[i].frame <= turn) {
			EXPECT_NEAR(right[i].x, left[i].x, 0.05) << "capture of frame " << right[i].frame;
			EXPECT_NEAR(right[i].y, left[i].y, 0.05) << "capture of frame " << right[i].frame;
			restX += right[i].x, restShots++;
		}
	}
	ASSERT_GE(restShots, 20);
	restX /= restShots;
	double worst = 0, worstSideOnly = 0, worstRaw = 0, peak = 0;
	for (size_t i = 0; i < right.size(); i++) {
		const int f = right[i].frame;
		if (f <= turn) {
			continue;
		}
		const double swing = (drawn[2 * i][2] - drawn[2 * i + 1][2]) / 2, amp = model[i][1];
		const double odd = (right[i].x - left[i].x) / 2, even = (right[i].x + left[i].x) / 2 - restX;
		fprintf(stderr, "%+d frames from the turn's end: right %.1f, left %.1f: swing %+.2f (model %+.2f, side offset "
			"alone %+.2f), bob %+.2f (x%.1f)\n", f - end, right[i].x, left[i].x, odd, swing, model[i][0] * perUnit,
			even, amp);
		// The bob's nearness (its keys lie up to 1.25 units along the view, raised by the turn) scales the swing by up to
		// a percent and a half.
		EXPECT_NEAR(swing, odd, 0.5 + 0.015 * fabs(swing)) << "capture of frame " << f;
		// The bob's keys lie up to 2.25 gun units to either side, at rest and now; the gun moves twice its damped
		// target.
		EXPECT_LE(fabs(even), 2 * 2.25 * 0.1 * (amp + 1) * perUnit + 1.5) << "capture of frame " << f;
		worst = std::max(worst, fabs(odd - swing));
		worstSideOnly = std::max(worstSideOnly, fabs(odd - model[i][0] * perUnit));
		worstRaw = std::max(worstRaw, fabs(right[i].x - restX - swing));
		peak = std::min(peak, odd);
	}
	fprintf(stderr, "swing within %.2f pixels of the model (%.2f of the side offset alone; a single run's within "
		"%.2f); peak %.1f\n", worst, worstSideOnly, worstRaw, peak);
	// The turn moved the gun well beyond the bob's reach.
	EXPECT_LT(peak, -50.0);
}

} // namespace
