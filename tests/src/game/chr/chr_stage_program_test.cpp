// The program on the fixture stage served as solo stage 0x30, headless with
// the leak check on, with characters in the stage's setup. The fixture
// image carries a body on the character skeleton with a head spot (file of
// body 86) and a head (file of head 4), and an animation table of the base
// game's length; the first start exports both models as mesh archives, and
// the stage's setup places three guards of that body and head, each with
// an AI list of the stage package:
//
//   guard 100 (room 2): alertness 0, then +100 a tick until it is above
//     254, which only saturation reaches (wrapping, 100 k mod 256 is never
//     255); then stop and set stage flag 0x40
//   guard 101 (room 2): waits, a tick at a time, for stage flag 0x40, then
//     fades out
//   guard 102 (room 4): a loop without a yield
//
// The gated commands (stop, fade out) note once which character ran them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

using programrun::count;

const char *const kBody = "base:vantis_combat";
const char *const kHead = "base:head_vantis_combat";

std::string guard(int pad, int list)
{
	return " --chr " + std::to_string(pad) + ":" + kBody + ":" + std::to_string(list) + ":" + kHead;
}

/* Plays the package prepared in dir as solo stage 0x30, headless with the verbose log and the fixed step, to a
 * scripted exit at exitFrame (the stage stands at frame 0); the exit status goes to *rc. Returns the log. */
std::string playGuards(const std::string &dir, int exitFrame, int timeoutSeconds, int *rc)
{
	std::ofstream(dir + "/chr.json") << R"({"scenario_name": "chr", "timeout_seconds": )" << timeoutSeconds
									 << R"(, "verbose": 1, "input_sequence": [{"at_frame": )" << exitFrame
									 << R"(, "type": "exit"}]})";
	*rc = fixturestage::runHeadless(dir, "--savedir ./save --verbose --launch-mission 0x30 --debug-fixed-step "
		"--debug-seed 100 --smoke chr.json", "SMOKE: result=", timeoutSeconds);
	return programrun::readFile(dir + "/out.txt");
}

TEST(ChrStageProgram, SetupGuardsGetBodyAndHeadTickAndRunTheirListsWithFlagWaitsSaturationAndTheStepLimit)
{
	const std::string dir = "chr_stage_program";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --chr-anims",
		"[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n");
	if (HasFatalFailure()) {
		return;
	}
	// Byte code as OPCODE.OPERAND...: 0002 label, 0003 yield, 0001 goto from the start, 0004 end, 008a set and
	// 008b add alertness, 008e if alertness (value, 1 = above, label), 0009 stop, 00a1 set stage flag, 00a3 if
	// stage flag (flags, 1 = set, label), 0025 fade out.
	const std::string saturate = "0x401:0x008a.0,0x0002.1,0x008b.100,0x0003,0x008e.254.1.2,0x0001.1,0x0002.2,0x0009,"
								 "0x00a1.0.0.0.0x40,0x0002.3,0x0003,0x0001.3,0x0004";
	const std::string wait = "0x402:0x0002.1,0x00a3.0.0.0.0x40.1.2,0x0003,0x0001.1,0x0002.2,0x0025,0x0002.3,0x0003,"
							 "0x0001.3,0x0004";
	const std::string spin = "0x403:0x0002.1,0x0001.1,0x0004";
	// Pads 4 and 5 are added: one more in room 2, one in room 4.
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --pad 2:1500:0:300 "
		"--pad 4:3500:0:0" + guard(1, 0x401) + guard(4, 0x402) + guard(5, 0x403) + " --ailist " + saturate
		+ " --ailist " + wait + " --ailist " + spin).c_str()));
	int rc = -1;
	const std::string log = playGuards(dir, 600, 90, &rc);
	ASSERT_EQ(0, rc) << log;

	const std::string body = "data/ntsc-final/bodies/base_vantis_combat.qvbody::mesh.qvmesh::model.obj";
	const std::string head = "data/ntsc-final/heads/base_head_vantis_combat.qvhead::mesh.qvmesh::model.obj";
	const std::string lists = "source=data/ntsc-final/scenarios/fixture_world.qvscenario::ai/ailists.json";
	ASSERT_TRUE(programrun::inOrder(log, {
		"LOAD: lv entering stage load sequence for stagenum=0x30",
		"BODIES: bodiesReset complete",
		// The first guard builds the body on the character skeleton (the figure, the head spot and the box under
		// the character root) and then its head; the others take both as built.
		"MODASSET.COMPILER: built hierarchy modeldef 'base:vantis_combat' source=" + body
			+ " nodes=4 parts=1 matrices=1 vertices=6 tris=2 rwdatalen=34 skeleton=SKEL_CHR",
		"CATALOG.LIFECYCLE.ACTIVATE: activated external body modeldef 'base:vantis_combat'",
		"MODASSET.COMPILER: built hierarchy modeldef 'base:head_vantis_combat' source=" + head,
		"CATALOG.LIFECYCLE.ACTIVATE: activated external head modeldef 'base:head_vantis_combat'",
		"SETUP: setupLoadStage complete",
		"INTRO: mainLoop - entering tick loop with g_StageNum=0x30",
		"SCENARIO.GRAPH: AI action stop chr=1 chr_rows=3 source_chr=100 ",
		"SCENARIO.GRAPH: AI action fade_out chr=1 chr_rows=3 source_chr=101 " + lists,
		"SMOKE: result=scripted_exit",
		"shutdown",
	})) << log;
	// Three characters made, each of the body and the head, built once.
	EXPECT_EQ(3, count(log, "body0f02ce8c: bodynum 86 (file 0x0042) modeldef->scale=1700.00")) << log;
	EXPECT_EQ(1, count(log, "MODASSET.COMPILER: built hierarchy modeldef 'base:vantis_combat'")) << log;
	EXPECT_EQ(1, count(log, "MODASSET.COMPILER: built hierarchy modeldef 'base:head_vantis_combat'")) << log;
	// The loop without a yield is stopped every tick at the step limit, with one warning.
	EXPECT_EQ(1, count(log, "CHRAI: AI list 1027 at offset 0: 10000 commands without a yield -- run stopped")) << log;
	EXPECT_EQ(0, count(log, "CHRAI: AI list 1025")) << log;
	EXPECT_EQ(0, count(log, "CHRAI: AI list 1026")) << log;
	for (const char *bad : {"CHR.DIAG:", "CATALOG_CRITICAL", "BODY.IDENTITY", "skipping head", "headmodeldef NULL",
			 "CHR.GUARD:", "CHR.STALE", "CHRCRASH", "ANIM: ", "STANDIN: catalogGetBodyModeldef",
			 "STANDIN: catalogGetHeadModeldef", "FATAL", "LeakSanitizer", "ERROR: AddressSanitizer",
			 "runtime error:"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
}

// A guard of the setup whose list runs it from pad A to B, to C, back to A and on to B over the waypoints the stage
// generates from its pads, waiting for each run to stop; the image's running animations step the root forward. Pads
// in room 1, in front of the player (who looks along +z): A 4 (300, 0, 250), B 5 (700, 0, 350), C 6 (200, 0, 420). A run ends, with its verbose line, once the
// guard arrives within 30 units of its pad; the next run starts where it stood.
struct RunEnd {
	float to[3];
	float at[3];
};

std::vector<RunEnd> runEnds(const std::string &log)
{
	std::vector<RunEnd> out;
	for (size_t at = log.find("CHR: chrnum=100 went to ("); at != std::string::npos;
			at = log.find("CHR: chrnum=100 went to (", at + 1)) {
		RunEnd e;
		if (sscanf(log.c_str() + at, "CHR: chrnum=100 went to (%f, %f, %f) ended at (%f, %f, %f)", &e.to[0], &e.to[1],
					&e.to[2], &e.at[0], &e.at[1], &e.at[2]) == 6) {
			out.push_back(e);
		}
	}
	return out;
}

TEST(ChrStageProgram, AGuardsListRunsItFromPadToPadAndBackAndEachRunEndsNearItsPad)
{
	const std::string dir = "chr_stage_program_run";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --chr-anims --chr-run-anim",
		"[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n");
	if (HasFatalFailure()) {
		return;
	}
	// 0020 run to pad (pad high, low byte), 0032 if stopped (label); then a yield loop at label 8.
	std::string list = "0x401:";
	const int pads[] = {5, 6, 4, 5};
	for (int i = 0; i < 4; i++) {
		const std::string wait = std::to_string(2 + 2 * i), next = std::to_string(3 + 2 * i);
		list += "0x0020.0." + std::to_string(pads[i]) + ",0x0002." + wait + ",0x0003,0x0032." + next + ",0x0001."
			+ wait + ",0x0002." + next + ",";
	}
	list += "0x0002.10,0x0003,0x0001.10,0x0004";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --pad 1:300:0:250 "
		"--pad 1:700:0:350 --pad 1:200:0:420" + guard(4, 0x401) + " --ailist " + list).c_str()));
	// The four runs take some 7 s of game time after the stage starts; after the fourth the list only waits.
	int rc = -1;
	const std::string log = playGuards(dir, 600, 90, &rc);
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"SETUP: setupLoadStage complete",
		"INTRO: mainLoop - entering tick loop with g_StageNum=0x30",
		"CHR: chrnum=100 went to (700, 0, 350) ended at (",
		"CHR: chrnum=100 went to (200, 0, 420) ended at (",
		"CHR: chrnum=100 went to (300, 0, 250) ended at (",
		"CHR: chrnum=100 went to (700, 0, 350) ended at (",
		"SMOKE: result=scripted_exit",
	})) << log;
	const std::vector<RunEnd> ends = runEnds(log);
	ASSERT_EQ(4u, ends.size()) << log;
	for (const RunEnd &e : ends) {
		EXPECT_LE(std::fabs(e.at[0] - e.to[0]), 30.0f) << e.to[0] << "," << e.to[2] << "\n" << log;
		EXPECT_LE(std::fabs(e.at[2] - e.to[2]), 30.0f) << e.to[0] << "," << e.to[2] << "\n" << log;
		EXPECT_NEAR(0.0f, e.at[1], 1.0f) << "on the floor\n" << log;
	}
	// Each run after the first sets off from where the last one came to rest.
	for (size_t i = 1; i < ends.size(); i++) {
		char from[128];
		snprintf(from, sizeof(from), "CHR: chrnum=100 goes from (%.9g, %.9g, %.9g)", ends[i - 1].at[0], ends[i - 1].at[1],
			ends[i - 1].at[2]);
		EXPECT_NE(std::string::npos, log.find(from)) << from << "\n" << log;
	}
	EXPECT_EQ(0, count(log, "invalidmove=1")) << log;
	EXPECT_EQ(0, count(log, "CHRAI: command 0x0020 is not built")) << log;
	for (const char *bad : {"CHR.DIAG:", "CHR.GUARD:", "CHR.STALE", "FATAL", "LeakSanitizer", "ERROR: AddressSanitizer",
			 "runtime error:"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
}

// Three guards in room 1. Guard 100's pad is raised 120 units above the floor; the guard is made standing on the
// floor below it. Guard 101 targets guard 100 (0106, mode 0) and names it its preset through 253, itself (00b1);
// guard 102 targets guard 100 too and, ten ticks later, removes its target's character (0026 with 246). The removal
// takes both targets and the preset that named guard 100, and nothing else.
TEST(ChrStageProgram, AGuardStandsOnTheFloorBelowItsRaisedPadAndItsRemovalClearsWhatNamedIt)
{
	const std::string dir = "chr_stage_program_remove";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --chr-anims",
		"[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n");
	if (HasFatalFailure()) {
		return;
	}
	const std::string idle = "0x0002.9,0x0003,0x0001.9,0x0004";
	std::string remover = "0x403:0x0106.100.0.0,";
	for (int i = 0; i < 10; i++) {
		remover += "0x0003,";
	}
	remover += "0x0026.246," + idle;
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --pad 1:300:120:250 "
		"--pad 1:700:0:350 --pad 1:200:0:420" + guard(4, 0x401) + guard(5, 0x402) + guard(6, 0x403) + " --ailist 0x401:"
		+ idle + " --ailist 0x402:0x0106.100.0.0,0x00b1.253.100," + idle + " --ailist " + remover).c_str()));
	int rc = -1;
	const std::string log = playGuards(dir, 480, 60, &rc);
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"LOAD: lv entering stage load sequence for stagenum=0x30",
		// The prop stands 100 above the ground it found, the floor under the raised pad.
		"CHR: chrnum=100 made on pad 4 at (300, 100, 250) ground 0 room 1",
		"CHR: chrnum=101 made on pad 5 at (700, 100, 350) ground 0 room 1",
		"CHR: chrnum=102 made on pad 6 at (200, 100, 420) ground 0 room 1",
		"SETUP: setupLoadStage complete",
		"INTRO: mainLoop - entering tick loop with g_StageNum=0x30",
		// 246, the running character's target, is found as guard 100.
		"SCENARIO.GRAPH: AI action remove_chr chr=246 chr_rows=0 target_chr=100 applied=1",
		"(chrnum 100) cleared: 2 targets, 1 presets",
		"SMOKE: result=scripted_exit",
		"shutdown",
	})) << log;
	EXPECT_EQ(1, count(log, "cleared: ")) << log;
	for (const char *bad : {"CHR.DIAG:", "CHR.GUARD:", "CHR.STALE", "CHRAI: command 0x0106 is not built", "FATAL",
			 "LeakSanitizer", "ERROR: AddressSanitizer", "runtime error:"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
}

// On an image without the body and head models the first start exports no archive for them, so the catalog holds
// no body 86: the guard is refused with the identity error and its lines, and the stage plays on without it.
TEST(ChrStageProgram, AGuardWhoseBodyTheImageLacksIsRefusedAndTheStagePlaysOn)
{
	const std::string dir = "chr_stage_program_nobody";
	fixturestage::prepare(dir, "--text-bank 1 --chr-anims",
		"[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n");
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0" + guard(1, 0x401)
		+ " --ailist 0x401:0x0009,0x0002.1,0x0003,0x0001.1,0x0004").c_str()));
	int rc = -1;
	const std::string log = playGuards(dir, 360, 60, &rc);
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"LOAD: lv entering stage load sequence for stagenum=0x30",
		"CHR.DIAG: bodyAllocateModel body_canon=NULL for bodynum=86 -- catalog not registered, body model will be "
		"missing",
		"BODY.IDENTITY: bodynum=86 has no catalog body; refusing slot-0 visual fallback (isplayer=0 headnum=4)",
		"CHR.DIAG: body0f02d338 returned NULL bodynum=86 headnum=4 body_id='(unresolved)' head_id='(unresolved)' "
		"flags=0x0",
		"SETUP: setupLoadStage complete",
		"INTRO: mainLoop - entering tick loop with g_StageNum=0x30",
		"SMOKE: result=scripted_exit",
	})) << log;
	// No character, so its list never runs.
	EXPECT_EQ(std::string::npos, log.find("SCENARIO.GRAPH: AI action stop")) << log;
	for (const char *bad : {"FATAL", "LeakSanitizer", "ERROR: AddressSanitizer", "runtime error:"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
}

} // namespace
