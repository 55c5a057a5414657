// The program on the fixture ROM with the fixture stage packaged as a public
// stage package in its data folder: the start-up walk registers it, and a
// catalog probe loads it, building the room-tagged collision mesh of its
// five rooms from the package's members.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace {

TEST(StageWorldProgram, PackagedFixtureStageIsRegisteredAndLoaded)
{
	const std::string dir = "stage_world_prog";
	const std::string scenarios = dir + "/data/ntsc-final/scenarios";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + scenarios + "' '" + dir + "/save'").c_str()));
	const std::string src = getenv("QV_SOURCE_DIR");
	const std::string pack = "/usr/bin/python3 '" + src + "/tests/fixtures/stage_world_package.py' '" + src +
		"/tests/fixtures/stage_world.json' '" + scenarios + "/fixture_world.qvscenario' > /dev/null";
	ASSERT_EQ(0, system(pack.c_str()));

	// The run's own save folder: the per-user one is shared with every other run on the machine.
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --no-update-check --debug-load-catalog-assets scenario=base:fixture_world",
		"colmesh type=scenario");
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	const std::string archive = "data/ntsc-final/scenarios/fixture_world.qvscenario";
	EXPECT_TRUE(programrun::inOrder(out, {
		"LOADER.UNIVERSAL.OK: kind=scenario scanned=1 registered=1 envelope_failures=0 register_failures=0",
		"BOOT: --debug-load-catalog-assets request type=scenario id='base:fixture_world'",
		// Five boxes of six faces, two triangles each, every one tagged with its room.
		"MODASSET.COMPILER: built colmesh source=" + archive + "::collision.obj format=obj vertices=120 tris=60 "
		"skipped_degenerate=0",
		"CATALOG.LIFECYCLE.ACTIVATE: activated scenario authored colmesh 'base:fixture_world' source=" + archive +
			"::collision.obj tris=60",
		"BOOT: --debug-load-catalog-assets result type=scenario id='base:fixture_world' result=OK",
		"BOOT: --debug-load-catalog-assets colmesh type=scenario id='base:fixture_world' ptr=0x",
	}));
	EXPECT_EQ(std::string::npos, out.find("LOUDFAIL.LOAD")) << out;
	EXPECT_EQ(std::string::npos, out.find("SCENARIO.SOURCE")) << "nothing of the package refused";
}

} // namespace
