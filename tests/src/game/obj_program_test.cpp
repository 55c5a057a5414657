// The program on the fixture stage served as solo stage 0x30 with objects
// of the setup: the stage package places an ammunition crate, a shield,
// two crates on one spot and a crate over the hole in room 3's floor, all
// drawn with one mesh archive of the data folder (an OBJ box standing for
// model number 1, which the base model table carries no file for). The
// load logs where each object came to rest; a --smoke script walks the
// player from the start pad over the shield and the crate, which the
// pickups collect and free in the order the walk reaches them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

// Model number 1's catalog id: the base models share one file-less id, told apart by their ordinals.
const char *const kModel = "base:model_unlabeled_a_variant_b";

/* A 40-unit OBJ box standing on its base as the data folder's mesh archive for kModel. */
std::string crateMeshCommand(const std::string &dir)
{
	std::ofstream(dir + "/crate_mesh.json") << R"({"qv_kind": "mesh", "qv_schema_version": 1, "id": ")" << kModel
											<< R"(", "geometry": "model.obj"})";
	std::ofstream obj(dir + "/crate.obj");
	obj << "v -20 0 -20\nv 20 0 -20\nv 20 40 -20\nv -20 40 -20\nv -20 0 20\nv 20 0 20\nv 20 40 20\nv -20 40 20\n"
		   "f 1 2 3\nf 1 3 4\nf 5 7 6\nf 5 8 7\nf 1 5 6\nf 1 6 2\nf 4 3 7\nf 4 7 8\nf 1 4 8\nf 1 8 5\nf 2 6 7\nf 2 7 3\n";
	obj.close();
	return "mkdir -p '" + dir + "/data/ntsc-final/meshes' && /usr/bin/python3 -c \"import sys, zipfile; "
		   "z = zipfile.ZipFile(sys.argv[1], 'w'); z.write(sys.argv[2], 'manifest.json'); z.write(sys.argv[3], "
		   "'model.obj')\" '" + dir + "/data/ntsc-final/meshes/fixture_crate.qvmesh' '" + dir + "/crate_mesh.json' '"
		+ dir + "/crate.obj'";
}

TEST(ObjProgram, SetupObjectsArePlacedOnTheirPadsAndTheWalkCollectsTheShieldThenTheAmmunition)
{
	const std::string dir = "obj_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(crateMeshCommand(dir).c_str()));
	// Pads 4.. after the description's four: the crate and the shield ahead of the start pad (the player looks
	// along +z), two crates on one spot, one over the hole in room 3's floor, 50 units up.
	const std::string m = std::string(",") + kModel;
	const std::string options = "--solo-stage 0x30 --spawn 0 --weapon-set --floor-hole 3:2400:-100:2600:100 "
		"--pad 1:300:0:300 --pad 1:300:0:150 --pad 1:700:0:300 --pad 1:700:0:300 --pad 3:2500:50:0 "
		"--object ammo_crate,4" + m + ",ammo_crate.ammo_kind=1 "
		"--object shield,5" + m + ",shield.amount=1,shield.initial_amount=1 "
		"--object prop,6" + m + ",base.flags=0x108 --object prop,7" + m + ",base.flags=0x108 "
		"--object prop,8" + m + ",base.flags=0x108";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	// The walk starts well after the stage stands, even on a loaded machine, and ends past both pickups.
	std::ofstream(dir + "/walk.json") << R"({"scenario_name": "walk", "timeout_seconds": 80, "verbose": 1,
		"input_sequence": [
		{"at_ms": 15000, "type": "action", "name": "MoveForward", "action": "press"},
		{"at_ms": 17500, "type": "action", "name": "MoveForward", "action": "release"}]})";
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke walk.json",
		"SMOKE: action release id=0", "sleep 1", 90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;

	// Placement: pickups 4 units above the floor; a crate over the hole stays where its pad is. (The OBJ box has no
	// collision block, so the second crate on the spot finds nothing to rest on and stands on the floor too.)
	EXPECT_TRUE(programrun::inOrder(log, {
		"BOOT: --launch-mission '0x30' -> stagenum=0x30",
		"SETUP: object type=7 pad=4 placed at (300.0,4.0,300.0) room=1 hidden=0x00000000",
		"SETUP: object type=21 pad=5 placed at (300.0,4.0,150.0) room=1 hidden=0x00000000",
		"SETUP: object type=3 pad=6 placed at (700.0,0.0,300.0) room=1",
		"SETUP: object type=3 pad=7 placed at (700.0,0.0,300.0) room=1",
		"SETUP: object type=3 pad=8 placed at (2500.0,50.0,0.0) room=3",
		"SETUP: prop iteration done (5 objects)",
		"SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1",
		"SMOKE: action press id=0 at_ms=15000",
		// The shield (tick operation 1: freed) fills the shield; the crate's 20 rounds of type 1 join the 24 held.
		"PICKUP: player=0 object type=21 pad=5 op=1 ammotype=-1 reserve=-1 shield=1.00",
		"PICKUP: player=0 object type=7 pad=4 op=1 ammotype=1 reserve=44 shield=1.00",
		"SMOKE: action release id=0 at_ms=17500",
		"SYS: quit requested",
	})) << log;
	EXPECT_EQ(2, programrun::count(log, "PICKUP: ")) << "each pickup once, and nothing else collected\n" << log;
	EXPECT_EQ(std::string::npos, log.find("modeldef NULL after load")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
}

} // namespace
