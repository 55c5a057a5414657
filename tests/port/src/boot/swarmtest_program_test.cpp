// The program under Xvfb on the fixture ROM (with a body at the Zozevo's
// file) runs the swarm stress test on stage 0x43, a package of one flat
// room 4,000 units across around the spawn: the CPU swarm arms with four
// bots and logs its ladder, two frame-keyed ladder steps give 8 and 16 bots
// with their summaries, every benchmark line accounts for the whole target,
// and the visibility toggle logs its new mode; the GPU swarm on llvmpipe
// logs its benchmark lines and switches its sub-method. Frame-keyed smoke
// events on the fixed step drive and end both runs.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

// One box room around the spawn pad at the origin: a flat floor 2,000 units out on every side, walled in.
const char *const kWorld = R"({"comment": "One box room of 4000 x 4000 around the spawn at the origin.",
	"rooms": [{"room": 1, "min": [-2000, 0, -2000], "max": [2000, 400, 2000], "colour": [120, 120, 120]}],
	"portals": [],
	"camera": {"room": 1, "pos": [0, 100, 0], "look": [1, 0, 0], "up": [0, 1, 0], "fovy": 60, "view": [0, 0, 320, 240]},
	"pads": [{"room": 1, "pos": [0, 0, 0], "box": [-50, 50, 0, 100, -50, 50]}],
	"setup": []})";

size_t countOf(const std::string &text, const std::string &line)
{
	size_t n = 0;
	for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size())) {
		n++;
	}
	return n;
}

/* The fixture ROM with the Zozevo's body and stage 0x43's text bank, extracted, and the room packaged as stage 0x43. */
void prepareSwarmStage(const std::string &dir)
{
	fixturestage::prepare(dir, "--body-model --chr-anims --zozevo-body --text-bank 59", kSettings);
	if (::testing::Test::HasFatalFailure()) {
		return;
	}
	std::ofstream(dir + "/swarm_world.json") << kWorld;
	const char *srcDir = getenv("QV_SOURCE_DIR");
	const std::string src = srcDir ? srcDir : ".";
	ASSERT_EQ(0, system(("/usr/bin/python3 '" + src + "/tests/fixtures/stage_world_package.py' '" + dir
		+ "/swarm_world.json' '" + dir + "/data/ntsc-final/scenarios/swarm_world.qvscenario' base:swarm_world "
		"--solo-stage 0x43 --spawn 0 > /dev/null").c_str()));
}

TEST(SwarmProgram, CpuSwarmArmsStepsItsLadderAndAccountsForEveryBot)
{
	const std::string dir = "swarm_program_cpu";
	prepareSwarmStage(dir);
	if (HasFatalFailure()) {
		return;
	}
	std::ofstream(dir + "/swarm.json") << R"({"scenario_name": "swarm", "timeout_seconds": 240, "fixed_step": true,
		"seed": 1, "input_sequence": [
		{"at_frame": 400, "type": "action", "name": "ACTION_TESTSCEN_CYCLE_COUNT", "action": "tap"},
		{"at_frame": 500, "type": "action", "name": "ACTION_TESTSCEN_CYCLE_COUNT", "action": "tap"},
		{"at_frame": 600, "type": "action", "name": "ACTION_TESTSCEN_VIS_TOGGLE", "action": "tap"},
		{"at_frame": 700, "type": "exit"}]})";
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --debug-seed 1 --launch-scenario swarm_cpu --smoke swarm.json", "SMOKE: result=",
		"wait $pid", 240);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"TESTSCEN.LAUNCH: Swarm-CPU map='base:mp_felicity' stagenum=0x43 initial=4 via matchStart",
		"TESTSCEN.SWARM: respawn_ring target=4 spawned=4 ok=4 failed=0",
		"TESTSCEN.SWARM: session armed -- method=CPU count=4 team=sims_vs_players vis=always_see spawn=ring",
		"TESTSCEN.SWARM.LADDER: STEPS=23 entries=[4,8,16,32,48,64,128,256,512,768,1024,1280,1536,1792,2048,2304,2560,"
		"2816,3072,3328,3584,3840,4096]",
		"BENCHMARK.SWARM.CPU: target=4 in_play=4",
		"TESTSCEN.SWARM: cycle NEXT prev_idx=0 -> idx=1 target=8 (alive_was=4)",
		"TESTSCEN.SWARM: post-cycle target=8 actual=8",
		"BENCHMARK.SWARM.CPU: SUMMARY count=8 ",
		"TESTSCEN.SWARM: cycle NEXT prev_idx=1 -> idx=2 target=16 (alive_was=",
		"TESTSCEN.SWARM: post-cycle target=16 actual=16",
		"BENCHMARK.SWARM.CPU: SUMMARY count=16 ",
		"TESTSCEN.SWARM: visibility mode -> INVISIBLE",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(1u, countOf(log, "TESTSCEN.SWARM: session armed")) << log;
	EXPECT_EQ(0u, countOf(log, "TESTSCEN.SWARM: bodyAllocateModel returned NULL")) << log;
	// Every 60 ticks the bots in play, dying and missing add up to the target.
	std::istringstream lines(log);
	std::string line;
	int benchmarks = 0;
	while (std::getline(lines, line)) {
		const size_t at = line.find("BENCHMARK.SWARM.CPU: target=");
		if (at == std::string::npos) {
			continue;
		}
		int target = -1, inPlay = -1, dying = -1, empty = -1;
		ASSERT_EQ(4, sscanf(line.c_str() + at, "BENCHMARK.SWARM.CPU: target=%d in_play=%d dying=%d empty=%d", &target,
						 &inPlay, &dying, &empty)) << line;
		EXPECT_EQ(target, inPlay + dying + empty) << line;
		EXPECT_GE(empty, 0) << line;
		benchmarks++;
	}
	EXPECT_GE(benchmarks, 10) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
	EXPECT_EQ(std::string::npos, log.find("runtime error")) << log;
}

TEST(SwarmProgram, GpuSwarmLogsItsBenchmarkAndSwitchesItsSubMethod)
{
	const std::string dir = "swarm_program_gpu";
	prepareSwarmStage(dir);
	if (HasFatalFailure()) {
		return;
	}
	std::ofstream(dir + "/swarm.json") << R"({"scenario_name": "swarm_gpu", "timeout_seconds": 240, "fixed_step": true,
		"seed": 1, "input_sequence": [
		{"at_frame": 300, "type": "action", "name": "ACTION_TESTSCEN_GPU_FULL_TOGGLE", "action": "tap"},
		{"at_frame": 400, "type": "exit"}]})";
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --debug-seed 1 --launch-scenario swarm_gpu --smoke swarm.json", "SMOKE: result=",
		"wait $pid", 240);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"TESTSCEN.LAUNCH: Swarm-GPU map='base:mp_felicity' stagenum=0x43 initial=4 via matchStart",
		"TESTSCEN.SWARM: session armed -- method=GPU_FULL count=4",
		"BENCHMARK.SWARM.GPU: target=4 in_play=4 dying=0 empty=0",
		"TESTSCEN.SWARM: GPU sub-method -> GPU_POS_ONLY",
		"BENCHMARK.SWARM.GPU: target=4 in_play=4 dying=0 empty=0",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(0u, countOf(log, "TESTSCEN.SWARM.PROBE")) << "the probe is the CPU method's";
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
	EXPECT_EQ(std::string::npos, log.find("runtime error")) << log;
}

} // namespace
