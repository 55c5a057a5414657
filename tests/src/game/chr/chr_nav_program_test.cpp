// The program on the fixture stage served as solo stage 0x30 with two guards walking over the waypoints the stage
// generates from its pads and paths, headless with the leak check on, the fixed step and a seed, for 30 s of game
// time:
//
//   guard A (chr 100, pad 4): sets path 1 (a loop over pads 4, 5, 6, 7, a square in room 1) and starts patrolling it;
//   guard B (chr 101, pad 8 in room 3): runs to pad 9 in room 4, through the portal between the rooms (path 2, a line
//     of the two pads, links them in the generated navigation), waits until it has stopped, then spawns a character
//     (its own body, list 0x403) at pad 9.
//
// The characters' trace ("CHR.TRACE:", every 60 frames) and the verbose lines of the patrol's steps and of the end of
// a go-to-position tell the story; two runs of one seed give the same trace.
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
const float kLoop[4][2] = {{200, 300}, {400, 300}, {400, 450}, {200, 450}};
const float kPad9[2] = {3500, 200};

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

/* One 30 s run of the package in dir; the log. */
std::string play(const std::string &dir, int *rc)
{
	*rc = fixturestage::runHeadless(dir, "--savedir ./save --verbose --launch-mission 0x30 --debug-fixed-step "
		"--debug-seed 135 --smoke walk.json", "SMOKE: result=", 240);
	return programrun::readFile(dir + "/out.txt");
}

TEST(ChrNavProgram, AGuardPatrolsItsLoopTheOtherRunsToTheNextRoomAndSpawnsOneAndTwoRunsTraceAlike)
{
	const std::string dir = "chr_nav_program";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --chr-anims --chr-run-anim",
		"[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n");
	if (HasFatalFailure()) {
		return;
	}
	// 0021 set path, 0022 start patrol; 0020 run to pad (high, low), 0032 if stopped, 00c6 spawn at pad (body, head,
	// pad high, low, list high, low, four flag bytes, label); 0002 label, 0003 yield, 0001 goto.
	const std::string patrol = "0x401:0x0021.1,0x0022,0x0002.9,0x0003,0x0001.9,0x0004";
	const std::string runner = "0x402:0x0020.0.9,0x0002.2,0x0003,0x0032.3,0x0001.2,0x0002.3,"
							   "0x00c6.86.0xff.0.9.0x4.0x3.0.0.0.0x10.4,0x0002.4,0x0002.9,0x0003,0x0001.9,0x0004";
	const std::string idle = "0x403:0x0002.9,0x0003,0x0001.9,0x0004";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --pad 1:200:0:300 "
		"--pad 1:400:0:300 --pad 1:400:0:450 --pad 1:200:0:450 --pad 3:2500:0:200 --pad 4:3500:0:200 "
		"--path 1:1:4,5,6,7 --path 2:0:8,9" + guard(4, 0x401) + guard(8, 0x402) + " --ailist " + patrol
		+ " --ailist " + runner + " --ailist " + idle).c_str()));
	std::ofstream(dir + "/walk.json") << R"({"scenario_name": "walk", "timeout_seconds": 240, "verbose": 1, )"
									  << R"("input_sequence": [{"at_frame": 1800, "type": "exit"}]})";
	int rc = -1;
	const std::string log = play(dir, &rc);
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"SETUP: setupLoadStage complete",
		"INTRO: mainLoop - entering tick loop with g_StageNum=0x30",
		"CHR: chrnum=101 went to (3500, 0, 200) ended at (",
		"SMOKE: result=scripted_exit",
	})) << log;

	// Guard A passes its loop pads in order, more than once round. A pad counts as reached when the line of the
	// frame's movement passes within 30 units of it ahead of the guard, so where the step is logged the guard stands
	// within 30 and one frame's step (10 units at most on the fixture body) of it.
	const std::vector<Step> steps = patrolSteps(log, 100);
	ASSERT_GE(steps.size(), 6u) << log;
	for (size_t i = 0; i < steps.size(); i++) {
		const int k = steps[i].pad - 4;
		ASSERT_TRUE(k >= 0 && k < 4) << steps[i].pad;
		EXPECT_LE(std::hypot(steps[i].x - kLoop[k][0], steps[i].z - kLoop[k][1]), 40.0f) << "step " << i;
		if (i > 0) {
			EXPECT_EQ(k, (steps[i - 1].pad - 4 + 1) % 4) << "in order, step " << i;
		}
	}

	// Guard B ended its run at pad 9, in room 4; then a new character stands beside the pad.
	std::vector<std::string> lines;
	const std::vector<TracePoint> t = traces(log, &lines);
	bool spawned = false;
	for (const TracePoint &p : t) {
		spawned |= p.chr != 100 && p.chr != 101 && std::hypot(p.x - kPad9[0], p.z - kPad9[1]) < 100;
	}
	EXPECT_TRUE(spawned) << log;

	fixturestage::expectNoStandin(log, {"chrGoToRoomPos", "chrTickGoPos", "chrTickPatrol", "chrTryRunSideways",
		"pathFindById", "chrSpawnAtCoord", "chrSetPos", "chrSetPosWithCachedGround"});
	for (const char *bad : {"CHRAI: command 0x0021 is not built", "CHRAI: command 0x0022 is not built",
			 "CHRAI: command 0x00c6 is not built", "GOPOS: curindex", "CHR.GUARD:", "FATAL", "LeakSanitizer",
			 "ERROR: AddressSanitizer", "runtime error:"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}

	// The same seed again: the same trace, line for line.
	int rc2 = -1;
	const std::string again = play(dir, &rc2);
	ASSERT_EQ(0, rc2) << again;
	std::vector<std::string> lines2;
	traces(again, &lines2);
	EXPECT_GT(lines.size(), 60u);
	EXPECT_EQ(lines, lines2);
}

} // namespace
