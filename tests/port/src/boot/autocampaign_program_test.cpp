// The program under Xvfb on the fixture ROM plays solo rows 15 and 16 (the
// fixture stage packaged as stages 0x34 and 0x2a) through the automated
// campaign driver in fast mode: every state change of both missions in
// order, the hand-over to the credits stage, the completion line once, and
// both missions counted in the statistics file. A frame-keyed smoke exit on
// the fixed step ends the run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

// The search resumes after each match, so overlapping matches count once. The line must not be
// empty, or the position would never advance.
size_t countOf(const std::string &text, const std::string &line)
{
	size_t n = 0;
	for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size())) {
		n++;
	}
	return n;
}

// Builds the log lines expected of one mission, in order. They differ between missions only in
// stage and row number. The count of 31 is the first above 30, the point at which the driver
// accepts a stage as loaded.
std::vector<std::string> missionStates(const std::string &stage, int idx)
{
	const std::string tail = " stagenum=" + stage + " idx=" + std::to_string(idx);
	return {
		"CAMPAIGN.AUTO: state WAIT_LOAD -> DWELL_PRE lvframenum=31" + tail + " isend=0",
		"CAMPAIGN.AUTO: state DWELL_PRE -> FORCE_END",
		"CAMPAIGN.AUTO: force-end stagenum=" + stage + " idx=" + std::to_string(idx),
		"CAMPAIGN.AUTO: state FORCE_END -> WAIT_END",
		"CAMPAIGN.AUTO: state WAIT_END -> DWELL_END",
		"CAMPAIGN.AUTO: state DWELL_END -> ADVANCE",
		"CAMPAIGN.AUTO: advance after stagenum=" + stage,
	};
}

TEST(AutoCampaignProgram, FastCampaignFromRow15RunsTwoMissionsToTheCredits)
{
	const std::string dir = "autocampaign_program";
	// The two missions' stages load their own text banks besides the training stage's.
	fixturestage::prepare(dir, "--text-bank 1 --text-bank 19 --text-bank 33 --body-model --chr-anims", kSettings);
	// A fatal assertion inside prepare returns only from prepare, so the test has to look for it
	// and stop by itself.
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x34").c_str()));
	const char *srcDir = getenv("QV_SOURCE_DIR");
	const std::string src = srcDir ? srcDir : ".";
	// The second mission is built from the same stage description but gets its own file, id and
	// stage number, so both packages exist side by side.
	ASSERT_EQ(0, system(("/usr/bin/python3 '" + src + "/tests/fixtures/stage_world_package.py' '" + src
		+ "/tests/fixtures/stage_world.json' '" + dir + "/data/ntsc-final/scenarios/fixture_world_2a.qvscenario' "
		"base:fixture_world_2a --solo-stage 0x2a > /dev/null").c_str()));
	// The temporary stream closes at the end of the statement, so the script is complete before
	// the program starts. Frame 1200 has to fall after both missions: an earlier exit would leave
	// the last expected lines out of the log.
	std::ofstream(dir + "/wait.json") << R"({"scenario_name": "campaign", "timeout_seconds": 240, "fixed_step": true,
		"seed": 1, "input_sequence": [{"at_frame": 1200, "type": "exit"}]})";

	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --auto-campaign 15 --auto-campaign-fast --smoke wait.json", "SMOKE: result=",
		"wait $pid", 240);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	std::vector<std::string> want = {
		"CAMPAIGN.AUTO: state IDLE -> BOOT",
		"CAMPAIGN.AUTO: armed start_idx=15 flags=0x1",
		"CAMPAIGN.AUTO: boot stage_id='base:attackship' stagenum=0x34 idx=15",
		"CAMPAIGN.AUTO: state BOOT -> WAIT_LOAD",
		"LOAD: lv entering stage load sequence for stagenum=0x34",
	};
	for (const std::string &l : missionStates("0x34", 15)) {
		want.push_back(l);
	}
	want.push_back("CAMPAIGN.AUTO: queue next mission idx=16 stagenum=0x2a stage_id='base:zozevoruins'");
	want.push_back("CAMPAIGN.AUTO: state ADVANCE -> WAIT_LOAD");
	want.push_back("LOAD: lv entering stage load sequence for stagenum=0x2a");
	for (const std::string &l : missionStates("0x2a", 16)) {
		want.push_back(l);
	}
	want.push_back("CAMPAIGN.AUTO: Zozevo Ruins -> Credits, campaign complete");
	want.push_back("CAMPAIGN.AUTO: state ADVANCE -> DONE");
	want.push_back("INTRO: mainLoop - entering tick loop with g_StageNum=0x5c");
	// The completion line is expected after the credits stage has been entered, not at the change
	// to DONE.
	want.push_back("CAMPAIGN.AUTO: campaign complete: 2 missions ran (last=0x2a)");
	want.push_back("SMOKE: result=scripted_exit");
	ASSERT_TRUE(programrun::inOrder(log, want)) << log;
	// The ordered match above does not rule out repeats, so the single completion is counted
	// separately. A disarm line would mean that the driver gave up on the way.
	EXPECT_EQ(1u, countOf(log, "CAMPAIGN.AUTO: campaign complete:")) << log;
	EXPECT_EQ(0u, countOf(log, "CAMPAIGN.AUTO: disarmed")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;

	const std::string check = dir + "/check.py";
	// A missing key reads as 0, so an unrecorded mission appears as a wrong count rather than a
	// Python error.
	std::ofstream(check) << "import json, sys\n"
		"s = json.load(open(sys.argv[1] + '/save/playerstats.json'))\n"
		"print('completed=%d' % s.get('solo.missions_completed', 0))\n";
	const std::string out = dir + "/check.txt";
	// Error output goes to the same file, which puts a traceback into the failure message if the
	// statistics file is absent or malformed.
	ASSERT_EQ(0, system(("/usr/bin/python3 '" + check + "' '" + dir + "' > '" + out + "' 2>&1").c_str()))
		<< programrun::readFile(out);
	EXPECT_EQ("completed=2\n", programrun::readFile(out));
}

} // namespace
