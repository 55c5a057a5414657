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

#include "program_run.h"

namespace {

const std::string kFixtureGame = "/bin/qv_fixture_game'";

/* Runs the fixture game (not the released program) like programrun::run. */
int runFixtureGame(const std::string &dir, const std::string &args, const std::string &until,
	const std::string &then = ":")
{
	std::string cmd = programrun::command(dir, programrun::withFixtureRom(dir, args), until, then, 120);
	const size_t at = cmd.find("/bin/QorvaneVell'");
	if (at == std::string::npos) {
		return -1;
	}
	cmd.replace(at, std::string("/bin/QorvaneVell'").size(), kFixtureGame);
	const int rc = system(cmd.c_str());
	return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

/* A folder whose data holds the extracted fixture ROM, the packaged fixture stage and text bank 14. */
void prepareStageFolder(const std::string &dir)
{
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	// The first start extracts the ROM's data into the folder (and saves the
	// verbose setting the later starts ask for).
	ASSERT_EQ(0, runFixtureGame(dir, "--savedir ./save --verbose", "entering tick loop"))
		<< programrun::readFile(dir + "/out.txt");

	const std::string src = getenv("QV_SOURCE_DIR");
	const std::string data = dir + "/data/ntsc-final";
	const std::string scenario = data + "/scenarios/fixture_world.qvscenario";
	const std::string cmd = "mkdir -p '" + data + "/scenarios' && /usr/bin/python3 '" + src +
		"/tests/fixtures/stage_world_package.py' '" + src + "/tests/fixtures/stage_world.json' '" + scenario +
		"' > /dev/null && /usr/bin/python3 -c \"import json, sys, zipfile\n"
		"z = zipfile.ZipFile(sys.argv[1], 'a')\n"
		"for t in ('waypoints', 'waygroups', 'covers'):\n"
		"    z.writestr('navigation/%s.json' % t, json.dumps({'schema': 'qv2.scenario.%s.v1' % t, 'rows': []}))\n"
		"z.close()\" '" + scenario + "' && /usr/bin/python3 '" + src + "/tests/src/game/lv_text_bank.py' '" + data +
		"/lang/base_lang_title_en.qvlang' '" + data + "/lang/base_lang_fixture14_en.qvlang' 14 fixture14 8";
	ASSERT_EQ(0, system(cmd.c_str()));
}

TEST(LvProgram, FixtureGameLoadsTicksAndRendersTheTrainingStage)
{
	const std::string dir = "lv_fixture_game";
	prepareStageFolder(dir);
	if (HasFatalFailure()) {
		return;
	}

	for (const char *start : {"--boot-stage 0x26", "--launch-mission 0x26"}) {
		// The input poll reports every 120th frame.
		const int rc =
			runFixtureGame(dir, std::string("--savedir ./save --verbose ") + start, "DIAG poll: frame=121");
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
	prepareStageFolder(dir);
	if (HasFatalFailure()) {
		return;
	}
	const int rc = runFixtureGame(dir, "--savedir ./save --verbose --boot-stage 0x26", "LOAD: setupCreateProps done");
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
