// The released program plays the fixture stage with the machines built here: the stage loads, ticks and renders
// past frame 120 and quits cleanly, and its verbose log names none of the least forms these replaced.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "fixture_stage_run.h"
#include "log_stamp.h"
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
	auto node = [](int id, int parent, int type, int mtx, const char *group, int renderMtx) {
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
	};
	const int position = 0x02, dl = 0x18;
	std::ofstream(dir + "/gun.nodes.json") << "{ \"nodes\": [" << node(0, -1, position, 0, "-", -1) << ","
										  << node(1, 0, position, 1, "-", -1) << "," << node(2, 1, dl, 0, "barrel", 1)
										  << "] }";
	std::string faces, render;
	for (int f = 0; f < 12; f++) {
		faces += std::string(f ? "," : "") + "{ \"face_index\": " + std::to_string(f) + ", \"matrix_index\": 1 }";
		render += std::string(f ? "," : "") + "{ \"group\": \"barrel\", \"command\": \"tri\", \"face_index\": "
			+ std::to_string(f) + ", \"matrix_index\": 1 }";
	}
	std::ofstream(dir + "/gun.faces.json") << "{ \"faces\": [" << faces << "] }";
	std::ofstream(dir + "/gun.render.json") << "{ \"commands\": [" << render << "] }";
	std::ofstream(dir + "/gun.parts.json") << "{ \"parts\": [ { \"partnum\": 1, \"node\": 1 } ] }";
	std::ofstream(dir + "/gun_mesh.json") << R"({"qv_kind": "mesh", "qv_schema_version": 1, "id": ")"
										  << fixturestage::kCrateModel << R"(", "geometry": "model.obj"})";
	return "mkdir -p '" + dir + "/data/ntsc-final/meshes' && cd '" + dir + "' && /usr/bin/python3 -c \"import zipfile; "
		   "z = zipfile.ZipFile('data/ntsc-final/meshes/fixture_gun.qvmesh', 'w'); z.write('gun_mesh.json', "
		   "'manifest.json'); [z.write('gun.' + m, 'model.' + m) for m in ('obj', 'nodes.json', 'faces.json', "
		   "'render.json', 'parts.json')]\"";
}

/* The white pixels inside the window's box clear of the HUD's columns at its sides: the barrel's, in window widths. */
struct Barrel {
	double x0 = 1, x1 = 0;
	int count = 0;
};

Barrel barrelIn(const screencap::Image &img, const screencap::Box &win)
{
	Barrel b;
	const int w = win.x1 - win.x0 + 1, h = win.y1 - win.y0 + 1;
	for (int y = h * 3 / 10; y < h * 98 / 100; y++) {
		for (int x = w / 10; x < w * 8 / 10; x++) {
			const screencap::Rgb c = img.at(win.x0 + x, win.y0 + y);
			if (c.r > 200 && c.g > 200 && c.b > 200) {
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
	// From the gun on pad 4 the start pad lies at a heading of 3.50 radians, 1.35 off its rest at 4.85; some 150
	// units into the walk the player is at 0.9. Its arc is 2.5 radians either way; its ammunition never ends (with
	// none it chooses no target).
	const std::string m = std::string(",") + fixturestage::kCrateModel;
	const std::string options = "--solo-stage 0x30 --spawn 0 --weapon-set --pad 1:450:0:400 --pad 1:300:0:-300 "
		"--object autogun,4" + m + ",autogun.max_speed=0.5,autogun.aim_distance=3000,autogun.y_max_left=2.5,"
		"autogun.y_max_right=-2.5,autogun.y_zero=4.85,autogun.y_rot=4.85,autogun.ammo_quantity=255 "
		"--object single_monitor,5" + m + ",monitor.image=0";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	fixturestage::writeWalkThereAndBack(dir);
	const std::string then = fixturestage::captureBeforeAndAfterWalk();
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke walk.json",
		"SPAWN: pre-ground", then, 90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"BOOT: --launch-mission '0x30' -> stagenum=0x30",
		"SETUP: object type=13 pad=4 placed at",
		"SETUP: object type=10 pad=5 placed at",
		"SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1",
		"SMOKE: action press id=0 at_ms=15000",
		"SMOKE: action release id=1 at_ms=18800",
		"SYS: quit requested",
	}));
	ASSERT_LT(logstamp::secondsOfLine(log, log.find("SPAWN: pre-ground")) + 1.5,
		logstamp::secondsOfLine(log, log.find("SMOKE: action press id=0")))
		<< "the first capture was taken after the walk began\n" << log;
	fixturestage::expectNoStandin(log, {"objTickType", "autogunTickShoot", "tvscreenSetImageByNum",
		"tvscreenSetCmdlist", "propsRenderBeams", "gfxRenderRadialShadow", "alarmTick", "gasStopAudio"});
	EXPECT_EQ(std::string::npos, log.find("TVSCREEN: ")) << "the monitor's list needs no guard";
	EXPECT_EQ(std::string::npos, log.find("modeldef NULL after load")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;

	screencap::Image before, after;
	ASSERT_TRUE(screencap::parsePpm(programrun::readFile(dir + "/before.ppm"), &before)) << "no screen capture";
	ASSERT_TRUE(screencap::parsePpm(programrun::readFile(dir + "/after.ppm"), &after)) << "no screen capture";
	const screencap::Box win = screencap::find(before, [](screencap::Rgb p) { return p.r + p.g + p.b > 0; });
	ASSERT_GT(win.x1, win.x0) << "no window on the screen";
	// 400 units ahead the 60-unit barrel across the view spans a tenth of the window's width; end-on, its 16 units
	// of breadth (the near end larger) about a thirtieth.
	const Barrel across = barrelIn(before, win), endOn = barrelIn(after, win);
	ASSERT_GT(across.count, 0) << "no gun in the first view";
	ASSERT_GT(endOn.count, 0) << "no gun in the second view";
	EXPECT_GT(across.x1 - across.x0, 0.07);
	EXPECT_LT(endOn.x1 - endOn.x0, 0.05);
	EXPECT_LT(endOn.x1 - endOn.x0, 0.6 * (across.x1 - across.x0));
}

} // namespace
