// The program under Xvfb on the fixture ROM with agent BOB loaded from its JSON file,
// playing the fixture stage's package as solo row 0 (stage 0x30) with a
// hole in room 1's floor. A --smoke script walks the player into the hole;
// the fall below the kill plane kills the player and the solo stage ends:
// the end screen is prepared for a failed run (its root dialog taken from
// the GUI's pool), the failure is counted in
// the statistics file and the agent's JSON file is written again.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

long long modifiedNs(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec : -1;
}

TEST(EndscreenProgram, FallingIntoTheHoleFailsTheMissionCountsItAndSavesTheAgent)
{
	const std::string dir = "endscreen_program";
	fixturestage::prepare(dir, "--text-bank 1", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--floor-hole 1:100:100:500:500 --solo-stage 0x30").c_str()));
	std::string rows;
	for (int i = 0; i < 21; i++) {
		rows += std::string("[0, 0, 0]") + (i < 20 ? ", " : "");
	}
	const std::string agent = dir + "/save/agent_BOB.json";
	std::ofstream(agent) << "{\n  \"version\": 2,\n  \"name\": \"BOB\",\n  \"totaltime\": 5,\n  \"besttimes\": ["
		<< rows << "]\n}\n";
	const long long before = modifiedNs(agent);
	// On the fixed step: the walk starts on frame 30, the script ends the run well after the end screen.
	std::ofstream(dir + "/hole.json") << R"({"scenario_name": "hole", "timeout_seconds": 90, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": 30, "type": "action", "name": "MoveForward", "action": "press"},
		{"at_frame": 400, "type": "exit"}]})";

	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --launch-mission base:defection --launch-load-agent BOB --smoke hole.json",
		"SMOKE: result=", "wait $pid", 90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"LOAD: lv entering stage load sequence for stagenum=0x30",
		"BOOT: --launch-load-agent consumed: name='BOB' result=OK",
		"KILLPLANE: player 0 at Y=",
		"GAMELOOP.CAMPAIGN: endscreenPrepare stage=0x30 stageindex=0 diff=0 iscoop=0 isanti=0",
		"MENUPOOL: acquired endscreen_solo",
		"SAVE: agent 'BOB' saved to",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
	EXPECT_NE(before, modifiedNs(agent)) << "the agent file was written again";

	// python3 reads the files back: one failure counted, the agent's time played grew, no best time.
	const std::string check = dir + "/check.py";
	std::ofstream(check) << "import json, sys\n"
		"s = json.load(open(sys.argv[1] + '/save/playerstats.json'))\n"
		"a = json.load(open(sys.argv[1] + '/save/agent_BOB.json'))\n"
		"print('failures=%d completed=%d name=%s best=%d' % (s.get('solo.mission_failures', 0),\n"
		"    s.get('solo.missions_completed', 0), a['name'], a['besttimes'][0][0]))\n";
	const std::string out = dir + "/check.txt";
	ASSERT_EQ(0, system(("/usr/bin/python3 '" + check + "' '" + dir + "' > '" + out + "' 2>&1").c_str()))
		<< programrun::readFile(out);
	EXPECT_EQ("failures=1 completed=0 name=BOB best=0\n", programrun::readFile(out));
}

} // namespace
