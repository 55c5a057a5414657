// The released program plays the fixture stage with the machines built here: the stage loads, ticks and renders
// past frame 120 and quits cleanly, and its verbose log names none of the least forms these replaced.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"

namespace {

TEST(MachinesProgram, TheFixtureStagePlaysWithTheRealMachines)
{
	const std::string dir = "machines_fixture_stage";
	const std::string out = fixturestage::playVerbose(dir);
	if (HasFatalFailure() || out.empty()) {
		return;
	}
	EXPECT_TRUE(programrun::inOrder(out, {"LOAD: setupCreateProps done", "DIAG poll: frame=121", "SYS: quit requested"}));
	fixturestage::expectNoStandin(out, {"alarmTick", "alarmDeactivate", "alarmStopAudio", "gasStopAudio", "gasReleaseFromPos",
			 "objTickType", "autogunTickShoot", "glassUpdatePortal", "glassCalculateOpacity", "fanUpdateModel",
			 "gfxRenderRadialShadow", "propsRenderBeams", "tvscreenSetImageByNum", "tvscreenSetCmdlist",
			 "cctvHandleLensShot", "hovercarTick", "hoverpropTick", "hoverbikeTick", "chopperTick",
			 "hoverpropGetTurnAngle", "dropshipUpdateInterior", "hovercarStartNextPath", "chopperStop", "chopperAttack",
			 "chopperSetMaxDamage", "currentPlayerTryMountHoverbike"});
	EXPECT_EQ(std::string::npos, out.find("TVSCREEN: ")) << "the program's lists need no guard";
	EXPECT_EQ(std::string::npos, out.find("FATAL"));
}

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

// Every frame one 60th of game time and one seed: the scripts' frames and captures land on the same game state
// however fast the machine runs.
const char *const kRepeat = "--debug-fixed-step --debug-seed 1";

/* One row of a mesh archive's node table. */
std::string nodeRow(int id, int parent, int type, int mtx, const char *group, int renderMtx)
{
	char row[700];
	snprintf(row, sizeof(row),
		"{ \"id\": %d, \"parent\": %d, \"type\": %d, \"partnum\": -1, \"part\": -1, \"mtx0\": %d, \"mtx1\": -1, "
		"\"mtx2\": -1, \"position\": { \"x\": 0, \"y\": 0, \"z\": 0 }, \"drawdist\": 0, \"target\": -1, "
		"\"group\": \"%s\", \"render_mtx\": %d, \"mcount\": 1, \"hitpart\": 0, \"bounds\": { \"xmin\": 0, "
		"\"xmax\": 0, \"ymin\": 0, \"ymax\": 0, \"zmin\": 0, \"zmax\": 0 }, \"distance\": { \"near\": 0, \"far\": 0 "
		"}, \"reorder\": { \"pivot\": { \"x\": 0, \"y\": 0, \"z\": 0 }, \"axis\": { \"x\": 0, \"y\": 0, \"z\": 0 }, "
		"\"target_a\": -1, \"target_b\": -1, \"side\": 0 } }",
		id, parent, type, mtx, group, renderMtx);
	return std::string(row);
}

/* The shell command packing dir/<stem>.obj and its tables into the data folder's mesh archive fixture_<stem>.qvmesh,
 * as catalog model `model`. */
std::string packMeshCommand(const std::string &dir, const std::string &stem, const std::string &model)
{
	std::ofstream(dir + "/" + stem + "_mesh.json") << R"({"qv_kind": "mesh", "qv_schema_version": 1, "id": ")" << model
												   << R"(", "geometry": "model.obj"})";
	return "mkdir -p '" + dir + "/data/ntsc-final/meshes' && cd '" + dir + "' && /usr/bin/python3 -c \"import zipfile; "
		   "z = zipfile.ZipFile('data/ntsc-final/meshes/fixture_" + stem + ".qvmesh', 'w'); z.write('" + stem
		+ "_mesh.json', 'manifest.json'); [z.write('" + stem + ".' + m, 'model.' + m) for m in ('obj', 'nodes.json', "
		  "'faces.json', 'render.json', 'parts.json')]\"";
}

/*
 * The shell command writing the data folder's mesh archive for fixturestage::kCrateModel as a gun on a swivel: a
 * root joint (matrix 0), the swivel joint at the origin as part 1 (matrix 1) and under it a white barrel, 60 units
 * long along the swivel's -x (the way the gun faces), 16 wide and 20 tall, 10 units over the floor.
 */
std::string gunMeshCommand(const std::string &dir)
{
	const char *rows[] = {"v 0 10 -8", "v -60 10 -8", "v -60 30 -8", "v 0 30 -8", "v 0 10 8", "v -60 10 8",
		"v -60 30 8", "v 0 30 8"};
	std::ofstream obj(dir + "/gun.obj");
	for (const char *r : rows) {
		obj << r << "\n";
	}
	obj << "g barrel\nf 1 2 3\nf 1 3 4\nf 5 7 6\nf 5 8 7\nf 1 5 6\nf 1 6 2\nf 4 3 7\nf 4 7 8\nf 1 4 8\nf 1 8 5\n"
		   "f 2 6 7\nf 2 7 3\n";
	obj.close();
	const int position = 0x02, dl = 0x18;
	std::ofstream(dir + "/gun.nodes.json") << "{ \"nodes\": [" << nodeRow(0, -1, position, 0, "-", -1) << ","
										  << nodeRow(1, 0, position, 1, "-", -1) << ","
										  << nodeRow(2, 1, dl, 0, "barrel", 1) << "] }";
	std::string faces, render;
	for (int f = 0; f < 12; f++) {
		faces += std::string(f ? "," : "") + "{ \"face_index\": " + std::to_string(f) + ", \"matrix_index\": 1 }";
		render += std::string(f ? "," : "") + "{ \"group\": \"barrel\", \"command\": \"tri\", \"face_index\": "
			+ std::to_string(f) + ", \"matrix_index\": 1 }";
	}
	std::ofstream(dir + "/gun.faces.json") << "{ \"faces\": [" << faces << "] }";
	std::ofstream(dir + "/gun.render.json") << "{ \"commands\": [" << render << "] }";
	std::ofstream(dir + "/gun.parts.json") << "{ \"parts\": [ { \"partnum\": 1, \"node\": 1 } ] }";
	return packMeshCommand(dir, "gun", fixturestage::kCrateModel);
}

/* The white pixels inside the window's box clear of the HUD's columns at its sides: the barrel's, in window widths.
 * Each of the gun's hits blends the whole view toward the damage flash's red (150, 0, 0), and a capture may land in
 * one: its share is read off the unlit floor (200, 60, 60) at the box's bottom and taken out first. */
struct Barrel {
	double x0 = 1, x1 = 0;
	int count = 0;
};

Barrel barrelIn(const screencap::Image &img, const screencap::Box &win)
{
	Barrel b;
	const int w = win.x1 - win.x0 + 1, h = win.y1 - win.y0 + 1;
	const double flash = std::clamp(1 - img.at(win.x0 + w / 2, win.y0 + h * 95 / 100).g / 60.0, 0.0, 0.9);
	const auto clear = [flash](int v, int red) { return (v - red * flash) / (1 - flash); };
	for (int y = h * 3 / 10; y < h * 98 / 100; y++) {
		for (int x = w / 10; x < w * 8 / 10; x++) {
			const screencap::Rgb c = img.at(win.x0 + x, win.y0 + y);
			if (clear(c.r, 150) > 200 && clear(c.g, 0) > 200 && clear(c.b, 0) > 200) {
				b.x0 = std::min(b.x0, (double)x / w), b.x1 = std::max(b.x1, (double)(x + 1) / w), b.count++;
			}
		}
	}
	return b;
}

/*
 * An autogun of the setup on the fixture stage served as solo stage 0x30 (the training stage's firing range picks
 * its guns' targets by rules of its own), with a single monitor behind the start pad. The gun rests facing 77
 * degrees off the start pad, more than the 70 an unalerted gun looks over; a --smoke walk takes player 0 forward
 * into its view, where it turns to him and stays on him while he walks back to the start. Captures at the start
 * (before the walk) and back there a second and more later show the barrel across the view and then end-on, no
 * wider than its own breadth.
 */
TEST(MachinesProgram, AnAutogunTurnsToPlayerZeroWalkingBeforeIt)
{
	const std::string dir = "machines_autogun_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(gunMeshCommand(dir).c_str()));
	// From the gun on pad 4 the start pad lies at a heading of 3.50 radians, 1.35 off its rest at 4.85: the setup
	// turns a gun to rest facing its target pad, here pad 6 (left unset that is pad 0, the start pad itself, and the
	// gun would have him in view from the start). Some 150 units into the walk the player is 1.17 off. Its arc is
	// 2.5 radians either way; its ammunition never ends (with none it chooses no target).
	const std::string m = std::string(",") + fixturestage::kCrateModel;
	const std::string options = "--solo-stage 0x30 --spawn 0 --weapon-set --pad 1:450:0:400 --pad 1:300:0:-300 "
		"--pad 1:153:0:441 --object autogun,4" + m + ",autogun.max_speed=0.5,autogun.aim_distance=3000,"
		"autogun.y_max_left=2.5,autogun.y_max_right=-2.5,autogun.target_pad=pad_6,autogun.ammo_quantity=255 "
		"--object single_monitor,5" + m + ",monitor.image=0";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	// The stage stands before frame 0: the object tests' frame-keyed walk there and back, with its two views.
	fixturestage::writeWalkThereAndBackByFrame(dir);
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 " + std::string(kRepeat)
		+ " --smoke walk.json", "SMOKE: result=", ":", 90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"BOOT: --launch-mission '0x30' -> stagenum=0x30",
		"SETUP: object type=13 pad=4 placed at",
		"SETUP: object type=10 pad=5 placed at",
		"SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1",
		"SMOKE: captured frame 60 to before.png (640x480)",
		"SMOKE: action press id=0 ",
		"SMOKE: action release id=1 ",
		"SMOKE: captured frame 438 to after.png (640x480)",
		"SMOKE: result=scripted_exit",
	}));
	fixturestage::expectNoStandin(log, {"objTickType", "autogunTickShoot", "tvscreenSetImageByNum",
		"tvscreenSetCmdlist", "propsRenderBeams", "gfxRenderRadialShadow", "alarmTick", "gasStopAudio"});
	EXPECT_EQ(std::string::npos, log.find("TVSCREEN: ")) << "the monitor's list needs no guard";
	EXPECT_EQ(std::string::npos, log.find("modeldef NULL after load")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;

	screencap::Image before, after;
	ASSERT_TRUE(screencap::readPng(dir + "/before.png", &before)) << "no capture";
	ASSERT_TRUE(screencap::readPng(dir + "/after.png", &after)) << "no capture";
	const screencap::Box win = { 0, 0, before.width - 1, before.height - 1 };
	// 400 units ahead the 60-unit barrel across the view spans a tenth of the window's width; end-on, its 16 units
	// of breadth (the near end larger) about a thirtieth.
	const Barrel across = barrelIn(before, win), endOn = barrelIn(after, win);
	ASSERT_GT(across.count, 0) << "no gun in the first view";
	ASSERT_GT(endOn.count, 0) << "no gun in the second view";
	EXPECT_GT(across.x1 - across.x0, 0.07);
	EXPECT_LT(endOn.x1 - endOn.x0, 0.05);
	EXPECT_LT(endOn.x1 - endOn.x0, 0.6 * (across.x1 - across.x0));
}

/*
 * The shell command writing the data folder's mesh archive for `model` as a monitor: a root joint (matrix 0) and
 * under it, as part 0, the screen: a 160 by 120 quad standing on the floor, its corners in the order a screen's list
 * gives them texture coordinates (bottom right, bottom left, top left, top right as the player sees it).
 */
std::string monitorMeshCommand(const std::string &dir, const std::string &model)
{
	std::ofstream obj(dir + "/monitor.obj");
	obj << "v -80 0 0\nv 80 0 0\nv 80 120 0\nv -80 120 0\ng screen\nf 1 2 3\nf 4 1 3\n";
	obj.close();
	std::ofstream(dir + "/monitor.nodes.json") << "{ \"nodes\": [" << nodeRow(0, -1, 0x02, 0, "-", -1) << ","
												<< nodeRow(1, 0, 0x18, 0, "screen", 0) << "] }";
	std::ofstream(dir + "/monitor.faces.json")
		<< R"({ "faces": [{ "face_index": 0, "matrix_index": 0 }, { "face_index": 1, "matrix_index": 0 }] })";
	std::ofstream(dir + "/monitor.render.json") << R"({ "commands": [{ "group": "screen", "command": "tri", )"
		R"("face_index": 0, "matrix_index": 0 }, { "group": "screen", "command": "tri", "face_index": 1, )"
		R"("matrix_index": 0 }] })";
	std::ofstream(dir + "/monitor.parts.json") << R"({ "parts": [ { "partnum": 0, "node": 1 } ] })";
	return packMeshCommand(dir, "monitor", model);
}

/* The screen's rows, top to bottom: 2 where the picture's white band shows (tinted green), 1 its grey band, 0 no
 * screen. Read down the screen's middle column. */
std::vector<int> screenRows(const screencap::Image &img, const screencap::Box &screen)
{
	std::vector<int> rows;
	const int x = (screen.x0 + screen.x1) / 2;
	for (int y = screen.y0; y <= screen.y1; y++) {
		const screencap::Rgb c = img.at(x, y);
		rows.push_back(c.r > 40 || c.b > 40 ? 0 : c.g > 80 ? 2 : c.g > 12 ? 1 : 0);
	}
	return rows;
}

/* Whether the screen's row at `u` (a share of its height from the top) shows the white band when the list has
 * put the picture's centre at `ymid`: the screen spans the picture from ymid - 0.5 at its top to ymid + 0.5, and
 * the picture repeats, its top half white. */
bool whiteAt(double ymid, double u)
{
	const double t = ymid - 0.5 + u;
	return t - floor(t) < 0.5;
}

/* The distance from `u` to the nearest edge between the bands for that centre. */
double toBandEdge(double ymid, double u)
{
	const double t = ymid - 0.5 + u;
	const double f = t - floor(t);
	return std::min({f, fabs(f - 0.5), 1 - f});
}

/* A single monitor's screen, the plain list of image 0, drawn before player 0 on solo stage 0x30. The list
 * scrolls its picture up in bursts, each followed by a pause: 0.5 of the picture's height over 80 60ths, then 0.25
 * over 20, 0.125 over 10, 0.5 over 40 and 0.0625 over 30. The picture is the screen table's two bands, the top half
 * white and the bottom half grey, tinted green by the list. The verbose log names each pause with the centre the
 * running burst ends at; the list starts with the stage, so the pause after the second burst begins at frame 128 and
 * the one after the fifth at frame 348 or so. Each is captured a second in (frames 190 and 410), once the burst has
 * come to rest (after 20 and 30 60ths) and before the pause ends (120 60ths). The centre 0.5 - 0.5 - 0.25 = -0.25
 * shows, from the screen's top, the white band's last quarter, the grey band and the white band's first quarter;
 * -0.9375 the grey band's last 0.4375, the white band and 0.0625 of grey.
 */
TEST(MachinesProgram, AMonitorsScreenScrollsItsPictureAsItsListSays)
{
	const std::string dir = "machines_monitor_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	const std::string model = "base:model_unlabeled_a_variant_d";
	ASSERT_EQ(0, system(monitorMeshCommand(dir, model).c_str()));
	const std::string options = "--solo-stage 0x30 --spawn 0 --weapon-set --pad 1:300:0:300:0:-1 "
		"--object single_monitor,4," + model + ",monitor.image=0";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	std::ofstream(dir + "/idle.json") << R"({"scenario_name": "idle", "timeout_seconds": 80, "verbose": 1,
		"input_sequence": [
		{"at_frame": 190, "type": "capture", "file": "second.png"},
		{"at_frame": 410, "type": "capture", "file": "fifth.png"},
		{"at_frame": 411, "type": "exit"}]})";
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 " + std::string(kRepeat)
		+ " --smoke idle.json", "SMOKE: result=", ":", 90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	// Each capture inside its pause.
	ASSERT_TRUE(programrun::inOrder(log, {
		"SETUP: object type=10 pad=4 placed at",
		"SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1",
		"SCREEN: list pauses 120 at offset 8, centre (0.5000,0.5000) bound for (0.5000,0.0000)",
		"SCREEN: list pauses 120 at offset 13, centre (0.5000,0.0000) bound for (0.5000,-0.2500)",
		"SMOKE: captured frame 190 to second.png (640x480)",
		"SCREEN: list pauses 40 at offset 18, centre (0.5000,-0.2500) bound for (0.5000,-0.3750)",
		"SCREEN: list pauses 60 at offset 23, centre (0.5000,-0.3750) bound for (0.5000,-0.8750)",
		"SCREEN: list pauses 120 at offset 28, centre (0.5000,-0.8750) bound for (0.5000,-0.9375)",
		"SMOKE: captured frame 410 to fifth.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(std::string::npos, log.find("SCREEN: list pauses", log.find("SCREEN: list pauses 120 at offset 28")
		+ 1)) << "the fifth pause runs on past the capture\n" << log;
	fixturestage::expectNoStandin(log, {"tvscreenRender", "tvscreenSetImageByNum", "tvscreenSetCmdlist"});
	EXPECT_EQ(std::string::npos, log.find("TVSCREEN: ")) << "the monitor's list needs no guard";
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;

	screencap::Image second, fifth;
	ASSERT_TRUE(screencap::readPng(dir + "/second.png", &second)) << "no capture";
	ASSERT_TRUE(screencap::readPng(dir + "/fifth.png", &fifth)) << "no capture";
	const auto green = [](screencap::Rgb c) { return c.r < 30 && c.b < 30 && c.g > 12; };
	const struct {
		const screencap::Image *img;
		double ymid;
	} shots[] = {{&second, -0.25}, {&fifth, -0.9375}};
	for (const auto &shot : shots) {
		SCOPED_TRACE(shot.ymid);
		const screencap::Box screen = screencap::find(*shot.img, green);
		ASSERT_FALSE(screen.empty()) << "no screen in view";
		// 160 units across 300 units ahead fill about a third of the window's width.
		EXPECT_GT(screen.y1 - screen.y0, 60);
		const std::vector<int> rows = screenRows(*shot.img, screen);
		std::string bands;
		int wrong = 0, blank = 0;
		for (size_t i = 0; i < rows.size(); i++) {
			bands += (char)('0' + rows[i]);
			const double u = (i + 0.5) / rows.size();
			blank += rows[i] == 0;
			// The texels are blended a little way across each edge.
			wrong += rows[i] != 0 && (rows[i] == 2) != whiteAt(shot.ymid, u) && toBandEdge(shot.ymid, u) > 0.04;
		}
		EXPECT_EQ(0, wrong) << bands;
		EXPECT_LT(blank, 4) << bands;
	}
}


/*
 * A chopper of the setup on the fixture stage served as solo stage 0x30, its AI list (through the package's object
 * row) starting its attack and then testing its view of player 0 every frame. The chopper hangs before and to the
 * right of the start pad, a little over the player's eye; seeing him it turns its gun on him and fires every other
 * frame. Its shots pass the player by (the ray does not test players; only the hit chance that builds up over the
 * shots lands on him) and go on to the room's walls behind him, each ending in a burst of sparks there.
 */
TEST(MachinesProgram, TheChopperFiresAtPlayerZeroAndItsShotsHitTheWallBehindHim)
{
	const std::string dir = "machines_chopper_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir).c_str()));
	// AI list 0x401: try_modify_attack (starts the chopper's attack, label 2 either way), then a loop of a yield and
	// if_los_to_target back to the loop's label 1 whichever way it goes; the end a list must have.
	const std::string m = std::string(",") + fixturestage::kCrateModel;
	const std::string options = "--solo-stage 0x30 --spawn 0 --weapon-set --pad 1:700:200:-350 "
		"--object chopper,4" + m + ",base.flags=0x8,ailist=0x401 "
		"--ailist 0x401:0x0017.0.0.0.0.2,0x0002.2,0x0002.1,0x0003,0x003f.1,0x0001.1,0x0004";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	std::ofstream(dir + "/wait.json") << R"({"scenario_name": "chopper", "timeout_seconds": 80, "verbose": 1,
		"input_sequence": [{"at_frame": 240, "type": "exit"}]})";
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 " + std::string(kRepeat)
		+ " --smoke wait.json", "SMOKE: result=", ":", 90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"BOOT: --launch-mission '0x30' -> stagenum=0x30",
		"SETUP: object type=57 pad=4 placed at",
		"SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1",
		"SMOKE: result=scripted_exit",
	})) << log;
	fixturestage::expectNoStandin(log, {"projectileCreate", "chopperTick", "chopperAttack"});
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;

	// Each wall hit's burst of sparks, in firing order.
	struct Hit {
		double x, y, z;
	};
	std::vector<Hit> hits;
	const std::string tag = "SPARKS: burst of type 0 (15 sparks) in room 1 at (";
	for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1)) {
		Hit h;
		if (sscanf(log.c_str() + at + tag.size(), "%lf,%lf,%lf", &h.x, &h.y, &h.z) == 3) {
			hits.push_back(h);
		}
	}
	// It fires every other frame once it sees him (a few shots land on him instead).
	ASSERT_GT(hits.size(), 80u) << log;
	for (const Hit &h : hits) {
		const bool onwall = fabs(h.x) < 1 || fabs(h.x - 1000) < 1 || fabs(h.z - 500) < 1 || fabs(h.z + 500) < 1;
		EXPECT_TRUE(onwall && h.y > 0 && h.y < 300) << h.x << "," << h.y << "," << h.z;
	}
	// Its gun has come round to him for the last shots: seen from above, each runs from the chopper (it holds its
	// place over the pad) past the player's start within 40 units, to the wall beyond him.
	for (size_t i = hits.size() - 10; i < hits.size(); i++) {
		const Hit &h = hits[i];
		const double dx = h.x - 700, dz = h.z + 350, len = sqrt(dx * dx + dz * dz);
		const double px = 300 - 700, pz = 0 + 350;
		EXPECT_LT(fabs(dx * pz - dz * px) / len, 40) << h.x << "," << h.z;
		EXPECT_GT(len, sqrt(px * px + pz * pz)) << h.x << "," << h.z;
	}
}

} // namespace
