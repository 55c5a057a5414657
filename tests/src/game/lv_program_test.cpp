// The fixture game on the fixture ROM under Xvfb: the first start extracts
// the data; with the fixture stage packaged in the data folder (and the
// training stage's text bank beside the extracted ones) the training stage
// loads through the whole reset sequence, ticks and renders its scene from
// the pad-0 camera, and the program quits cleanly after 120 frames.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

TEST(LvProgram, FixtureGameLoadsTicksAndRendersTheTrainingStage)
{
	const std::string dir = "lv_fixture_game";
	fixturestage::prepare(dir);
	if (HasFatalFailure()) {
		return;
	}

	for (const char *start : {"--boot-stage 0x26", "--launch-mission 0x26"}) {
		// The input poll reports every 120th frame.
		const int rc =
			fixturestage::run(dir, std::string("--savedir ./save --verbose ") + start, "DIAG poll: frame=121");
		const std::string out = programrun::readFile(dir + "/out.txt");
		EXPECT_EQ(0, rc) << start << "\n" << out;
		EXPECT_TRUE(programrun::inOrder(out, {
			"LOAD: lv entering stage load sequence for stagenum=0x26",
			"LOAD: bgReset done",
			"LOAD: bgBuildTables done",
			"SCENARIO.SOURCE: added scene colmesh 'base:fixture_world' tris=60",
			"MESHCOL: ENABLED -- source=1 rooms=0 tris=60",
			"LOAD: skyReset done",
			"LOAD: music init normmplay=0 stagenum=0x26 players=1/0/0/0",
			"LOAD: mpApplyLimits done",
			"LOAD: player stats init done",
			"LOAD: psReset done",
			"LOAD: about to call setupLoadFiles(0x26)",
			"LOAD: setupLoadFiles done",
			"LOAD: calling setupCreateProps stagenum=0x26",
			"LOAD: setupCreateProps done, calling reset functions",
			"LOAD: calling playerSpawn for player 0",
			"LOAD: player init loop complete",
			"TICK: lvTick enter tick=0 stagenum=0x26",
			"SCENARIO.RENDER: rendered native source scene 'base:fixture_world'",
			"DIAG poll: frame=121",
			"SYS: quit requested",
			"shutdown",
		})) << start;
		EXPECT_EQ(std::string::npos, out.find("FATAL")) << start;
	}
}

// The stage load chooses the player body and the guard faces with the character library: one player on a stage
// outside the head-count map takes eight faces of each kind.
TEST(LvProgram, FixtureGameStageLoadChoosesThePlayerBodyAndFaces)
{
	const std::string dir = "lv_fixture_game_bodies";
	fixturestage::prepare(dir);
	if (HasFatalFailure()) {
		return;
	}
	const int rc = fixturestage::run(dir, "--savedir ./save --verbose --boot-stage 0x26", "LOAD: setupCreateProps done");
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, {
		"LOAD: calling bodiesReset stagenum=0x26",
		"BODIES: enter stagenum=0x26 normmplay=0 NumVarekBodies=4 MaleHeads=42 FemaleHeads=4",
		"BODIES: modeldef clear done",
		"BODIES: rng varek body select NumVarekBodies=4",
		"BODIES: selecting male heads NumActivePerGender=8",
		"BODIES: selecting female heads headsavailablelen=4",
		"BODIES: bodiesReset complete",
		"LOAD: calling setupCreateProps stagenum=0x26",
	}));
	EXPECT_EQ(std::string::npos, out.find("STANDIN: bodiesReset"));
}

} // namespace
