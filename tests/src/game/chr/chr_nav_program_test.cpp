// The program on the fixture stage served as solo stage 0x30 with two guards walking over the waypoints the stage
// generates from its pads and paths, on the fixed step and a seed, for 30 s of game time:
//
//   guard A (chr 100, pad 4): sets path 1 (a loop over pads 4, 5, 6, 7, a square in room 1) and starts patrolling it;
//   guard B (chr 101, pad 8 in room 3): runs to pad 14 in room 4 along path 2 (pads 8, 9, 12, 13, 14): through the
//     doorway at x = 3000, where a door of the setup stands shut on pad 10, to the boarding pad 12 of a lift, onto
//     its platform (pad 13, stop 0) and up with it (pad 14, stop 1, 100 units higher); it waits until it has stopped,
//     then spawns a character (its own body, list 0x403) at pad 9.
//
// The lift is a setup object of its own on pad 13, a thin 120-unit slab whose floor is its bottom face, with no
// doors: it shuttles between its two stops by itself.
//
// Three runs of the one package:
//   1. the player placed in room 4 (--debug-spawn-at), looking along +z away from the doorway: room 4 is on screen,
//      so B steers (it opens the door, passes it and rides the lift), and room 1 is not, so A moves unseen, standing
//      on a pad at every trace line, jumping from one to the next;
//   2. the same with a window (under Xvfb, where 1 had none): the same trace, line for line, so the game's tick
//      neither depends on the seed's run nor on whether a window is drawn;
//   3. the player on the package's spawn pad in room 2 looking through the open doorway into room 1: A is seen and
//      walks smoothly, between its pads at most trace lines.
//
// The characters' trace ("CHR.TRACE:", every 60 frames) and the verbose lines of the patrol's steps, a door's
// opening and the end of a go-to-position tell the story.
#include <gtest/gtest.h>
#include <stdio.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kBody = "base:vantis_combat";
const char *const kHead = "base:head_vantis_combat";
const char *const kLiftModel = "base:model_unlabeled_a_variant_jo";
const float kLoop[4][2] = {{200, 300}, {400, 300}, {400, 450}, {200, 450}};
const float kPad9[2] = {3400, 0};
const float kPlatform[2] = {3400, 380};

std::string guard(int pad, int list)
{
	return " --chr " + std::to_string(pad) + ":" + kBody + ":" + std::to_string(list) + ":" + kHead;
}

struct TracePoint {
	int frame, chr, act;
	float x, y, z;
};

std::vector<TracePoint> traces(const std::string &log, std::vector<std::string> *lines = nullptr)
{
	std::vector<TracePoint> out;
	std::istringstream in(log);
	std::string line;
	while (std::getline(in, line)) {
		const size_t at = line.find("CHR.TRACE: smoke frame60=");
		if (at == std::string::npos) {
			continue;
		}
		TracePoint t;
		if (sscanf(line.c_str() + at, "CHR.TRACE: smoke frame60=%d chr=%d act=%d pos=(%f,%f,%f)", &t.frame, &t.chr, &t.act,
					&t.x, &t.y, &t.z) == 6) {
			out.push_back(t);
			if (lines) {
				lines->push_back(line.substr(at));
			}
		}
	}
	return out;
}

std::vector<TracePoint> of(const std::vector<TracePoint> &all, int chr)
{
	std::vector<TracePoint> out;
	for (const TracePoint &t : all) {
		if (t.chr == chr) {
			out.push_back(t);
		}
	}
	return out;
}

/* How far (across the floor) the point is from the nearest loop pad. */
float fromLoop(const TracePoint &t)
{
	float best = 1e9f;
	for (const float *pad : kLoop) {
		best = std::min(best, std::hypot(t.x - pad[0], t.z - pad[1]));
	}
	return best;
}

struct Step {
	int pad;
	float x, z;
};

std::vector<Step> patrolSteps(const std::string &log, int chrnum)
{
	std::vector<Step> out;
	const std::string key = "CHR: chrnum=" + std::to_string(chrnum) + " patrol reached pad ";
	for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
		Step s;
		float y;
		if (sscanf(log.c_str() + at + key.size(), "%d at (%f, %f, %f)", &s.pad, &s.x, &y, &s.z) == 4) {
			out.push_back(s);
		}
	}
	return out;
}

/* Guard A passed its loop pads in order. A pad counts as reached when the line of the frame's movement passes within
 * 30 units of it ahead of the guard, so where the step is logged the guard stands within 30 and one frame's step
 * (10 units at most on the fixture body) of it; an unseen guard stands on it. */
void expectLoopInOrder(const std::vector<Step> &steps, size_t least, const std::string &log)
{
	ASSERT_GE(steps.size(), least) << log;
	for (size_t i = 0; i < steps.size(); i++) {
		const int k = steps[i].pad - 4;
		ASSERT_TRUE(k >= 0 && k < 4) << steps[i].pad;
		EXPECT_LE(std::hypot(steps[i].x - kLoop[k][0], steps[i].z - kLoop[k][1]), 40.0f) << "step " << i;
		if (i > 0) {
			EXPECT_EQ(k, (steps[i - 1].pad - 4 + 1) % 4) << "in order, step " << i;
		}
	}
}

void expectCleanLog(const std::string &log)
{
	fixturestage::expectNoStandin(log, {"chrGoToRoomPos", "chrTickGoPos", "chrTickPatrol", "chrTryRunSideways",
		"pathFindById", "chrSpawnAtCoord", "chrSetPos", "chrSetPosWithCachedGround"});
	for (const char *bad : {"CHRAI: command 0x0021 is not built", "CHRAI: command 0x0022 is not built",
			 "CHRAI: command 0x00c6 is not built", "GOPOS: curindex", "CHR.GUARD:", "FATAL", "LeakSanitizer",
			 "ERROR: AddressSanitizer", "runtime error:"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
}

/* The data folder's mesh archive for kLiftModel: a slab 120 units square and 2 high standing on its origin (the
 * lift's floor is its box's bottom face, level with the pad it stands on). */
std::string slabMeshCommand(const std::string &dir)
{
	std::ofstream(dir + "/slab_mesh.json") << R"({"qv_kind": "mesh", "qv_schema_version": 1, "id": ")" << kLiftModel
										   << R"(", "geometry": "model.obj"})";
	std::ofstream obj(dir + "/slab.obj");
	for (int i = 0; i < 8; i++) {
		obj << "v " << ((i % 4 == 1 || i % 4 == 2) ? 60 : -60) << " " << (i % 4 >= 2 ? 2 : 0) << " " << (i < 4 ? -60 : 60)
			<< "\n";
	}
	obj << "f 1 2 3\nf 1 3 4\nf 5 7 6\nf 5 8 7\nf 1 5 6\nf 1 6 2\nf 4 3 7\nf 4 7 8\nf 1 4 8\nf 1 8 5\nf 2 6 7\nf 2 7 3\n";
	obj.close();
	return "/usr/bin/python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1], 'w'); "
		   "z.write(sys.argv[2], 'manifest.json'); z.write(sys.argv[3], 'model.obj')\" '" + dir
		+ "/data/ntsc-final/meshes/fixture_slab.qvmesh' '" + dir + "/slab_mesh.json' '" + dir + "/slab.obj'";
}

const char *const kArgs = "--savedir ./save --verbose --launch-mission 0x30 --debug-fixed-step --debug-seed 135 "
						  "--smoke walk.json";
// Room 4's far corner from the doorway, looking along +z (a placed player looks along the turn's zero).
const char *const kInRoom4 = " --debug-spawn-at 3800,0,-400,4";

TEST(ChrNavProgram, GuardsPatrolCrossADoorRideALiftSpawnAndMoveUnseenOutOfSightAlikeWithAndWithoutAWindow)
{
	const std::string dir = "chr_nav_program";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --chr-anims --chr-run-anim",
		"[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n");
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, true).c_str()));
	ASSERT_EQ(0, system(slabMeshCommand(dir).c_str()));
	// 0021 set path, 0022 start patrol; 0020 run to pad (high, low), 0032 if stopped, 00c6 spawn at pad (body, head,
	// pad high, low, list high, low, four flag bytes, label); 0002 label, 0003 yield, 0001 goto.
	const std::string patrol = "0x401:0x0021.1,0x0022,0x0002.9,0x0003,0x0001.9,0x0004";
	const std::string runner = "0x402:0x0020.0.14,0x0002.2,0x0003,0x0032.3,0x0001.2,0x0002.3,"
							   "0x00c6.86.0xff.0.9.0x4.0x3.0.0.0.0x10.4,0x0002.4,0x0002.9,0x0003,0x0001.9,0x0004";
	const std::string idle = "0x403:0x0002.9,0x0003,0x0001.9,0x0004";
	// Pads 4-7 the loop, 8 and 9 B's start in room 3 and the spot beyond the doorway, 10 the door's (a thin box across
	// the doorway), 11 the player's spawn in room 2 looking into room 1, 12 the lift's boarding pad, 13 and 14 its
	// stops (thin boxes: a lift stands at its stop pad's centre). The door's motion fields are 16.16 setup slots given
	// as floats of the same bits: open at 1.0, accel and decel 0.002 per tick squared, top speed 0.03 per tick, shut
	// again after 10 s; the lift's accel 0.01 per tick squared and top speed 1 unit per tick.
	const std::string door = std::string(" --object door,10,") + fixturestage::kCrateModel
		+ ",base.flags=0x10000000,door.maxfrac=9.183549615799121e-41,door.perimfrac=9.183549615799121e-41,"
		  "door.accel=1.8367099231598242e-40,door.decel=1.8367099231598242e-40,door.maxspeed=2.802596928649634e-42,"
		  "door.autoclosetime=600";
	const std::string lift = std::string(" --object lift,13,") + kLiftModel
		+ ",lift.stops[0].pad=13,lift.stops[1].pad=14,lift.stops[2].pad=none,lift.stops[3].pad=none,"
		  "lift.accel=9.178504941327552e-43,lift.max_speed=9.183549615799121e-41";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 11 --pad 1:200:0:300 "
		"--pad 1:400:0:300 --pad 1:400:0:450 --pad 1:200:0:450 --pad 3:2600:0:0 --pad 4:3400:0:0 --pad 3:2990:0:0 "
		"--pad 2:1800:0:0:-1:0 --pad 4:3400:0:250 --pad 4:3400:0:380 --pad 4:3400:100:380 "
		"--pad-box 10:0:20:0:200:-100:100 --pad-box 13:-60:60:-1:1:-60:60 --pad-box 14:-60:60:-1:1:-60:60 "
		"--pad-flags 12:0x400:1 --pad-flags 13:0x800:1 --pad-flags 14:0x800:1 "
		"--doorway 3:5:-100:0:100:200 --doorway 4:4:-100:0:100:200 "
		"--path 1:1:4,5,6,7 --path 2:0:8,9,12,13,14" + guard(4, 0x401) + guard(8, 0x402) + door + lift + " --ailist "
		+ patrol + " --ailist " + runner + " --ailist " + idle).c_str()));
	std::ofstream(dir + "/walk.json") << R"({"scenario_name": "walk", "timeout_seconds": 240, "verbose": 1, )"
									  << R"("input_sequence": [{"at_frame": 1800, "type": "exit"}]})";

	// 1. Out of A's sight, B's room on screen; no window.
	int rc = fixturestage::runHeadless(dir, std::string(kArgs) + kInRoom4, "SMOKE: result=", 240);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"SETUP: setupLoadStage complete",
		"INTRO: mainLoop - entering tick loop with g_StageNum=0x30",
		"BOOT: --debug-spawn-at consumed:",
		"CHR: chrnum=101 opens the door at (3000.0, 100.0, 0.0) frame=",
		"CHR: chrnum=101 went to (3400, 100, 380) ended at (",
		"SMOKE: result=scripted_exit",
	})) << log;
	expectCleanLog(log);
	std::vector<std::string> lines;
	const std::vector<TracePoint> all = traces(log, &lines);

	// B stood before the doorway until it asked the door to open, then passed it into room 4.
	int opened = -1;
	ASSERT_EQ(1, sscanf(log.c_str() + log.find("CHR: chrnum=101 opens the door"),
					 "CHR: chrnum=101 opens the door at (3000.0, 100.0, 0.0) frame=%d", &opened));
	const std::vector<TracePoint> b = of(all, 101);
	bool through = false;
	for (const TracePoint &p : b) {
		if (p.frame < opened) {
			EXPECT_LT(p.x, 3000) << "B in room 4 before the door opened, frame " << p.frame;
		}
		through |= p.x > 3050;
	}
	EXPECT_TRUE(through) << log;
	// B stood on the platform low and later high: the lift carried it up.
	int low = -1, high = -1;
	for (const TracePoint &p : b) {
		if (std::hypot(p.x - kPlatform[0], p.z - kPlatform[1]) < 60) {
			if (p.y < 20 && low < 0) {
				low = p.frame;
			}
			if (p.y > 90 && low >= 0 && high < 0) {
				high = p.frame;
			}
		}
	}
	EXPECT_GE(low, 0) << "B never stood on the lift at its lower stop\n" << log;
	EXPECT_GT(high, low) << "the lift never carried B up\n" << log;
	// Then a new character stands beside pad 9.
	bool spawned = false;
	for (const TracePoint &p : all) {
		spawned |= p.chr != 100 && p.chr != 101 && std::hypot(p.x - kPad9[0], p.z - kPad9[1]) < 100;
	}
	EXPECT_TRUE(spawned) << log;

	// A, unseen, stands on one of its pads at every trace line and on another one at the next, and still walks the
	// loop in order.
	const std::vector<TracePoint> a = of(all, 100);
	ASSERT_GE(a.size(), 25u) << log;
	int moves = 0;
	for (size_t i = 0; i < a.size(); i++) {
		EXPECT_LE(fromLoop(a[i]), 1.0f) << "A between its pads unseen, frame " << a[i].frame;
		moves += i > 0 && std::hypot(a[i].x - a[i - 1].x, a[i].z - a[i - 1].z) > 100;
	}
	EXPECT_GE(moves * 10, (int)(a.size() - 1) * 9) << "A stood still unseen";
	expectLoopInOrder(patrolSteps(log, 100), 20, log);

	// 2. The same seed with a window: the same trace, line for line.
	rc = programrun::run(dir, std::string(kArgs) + kInRoom4, "SMOKE: result=", ":", 240);
	const std::string windowed = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << windowed;
	EXPECT_EQ(std::string::npos, windowed.find("headless run requested")) << "the second run had no window";
	std::vector<std::string> lines2;
	traces(windowed, &lines2);
	EXPECT_GT(lines.size(), 80u);
	EXPECT_EQ(lines, lines2);

	// 3. From the package's spawn pad room 1 is seen through the doorway at x = 1000: A walks smoothly, between its
	// pads at most trace lines, each one a walk of at most 60 frames' steps from the last.
	rc = fixturestage::runHeadless(dir, kArgs, "SMOKE: result=", 240);
	const std::string seen = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << seen;
	expectCleanLog(seen);
	const std::vector<TracePoint> a3 = of(traces(seen), 100);
	ASSERT_GE(a3.size(), 25u) << seen;
	int between = 0;
	for (size_t i = 0; i < a3.size(); i++) {
		between += fromLoop(a3[i]) > 15;
		if (i > 0) {
			EXPECT_LE(std::hypot(a3[i].x - a3[i - 1].x, a3[i].z - a3[i - 1].z), 600.0f) << "frame " << a3[i].frame;
		}
	}
	EXPECT_GE(between * 4, (int)a3.size() * 3) << "A jumped from pad to pad in sight\n" << seen;
	expectLoopInOrder(patrolSteps(seen, 100), 6, seen);
}

} // namespace
