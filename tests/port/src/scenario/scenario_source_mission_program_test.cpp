// The program on the fixture ROM under Xvfb launches the fixture stage as a solo mission from a generated package
// and a generated ".qvmission" archive: the mission graph activates after the level graph, its one objective binds
// to the setup's objective commands, and the phases follow the stage from load to active. The objective completes
// on stage flag 0x10, which an AI list of the setup sets.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettled = "DIAG poll: frame=121";
// Scenario sources strict: a failed level activation or graph gate ends the run; mission failures stay warnings
// so that every one of them shows in the output.
const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n[Debug]\nAssetSourceOnlyType=30\n";

TEST(ScenarioMissionProgram, ASoloLaunchActivatesTheMissionGraphAndFollowsItsPhases)
{
	const std::string dir = "mission_fixture_stage";
	fixturestage::prepare(dir, "", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	const std::string missions = dir + "/data/ntsc-final/missions";
	ASSERT_EQ(0, system(("mkdir -p '" + missions + "'").c_str()));
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--mission '" + missions + "/fixture_mission.qvmission'").c_str()));

	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x26", kSettled);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	const std::string graph = "data/ntsc-final/missions/fixture_mission.qvmission::mission.graph.json";
	const std::string objectives = "data/ntsc-final/missions/fixture_mission.qvmission::objectives.json";
	EXPECT_TRUE(programrun::inOrder(out, {
		"SCENARIO.GRAPH: activated level graph 'base:fixture_world'",
		"MISSION.GRAPH: activated mission graph 'base:fixture_mission' scenario='base:fixture_world' path=",
		graph + " bytes=",
		" backend=graph",
		"MISSION.GRAPH: objective runtime source '",
		objectives + "' objectives=1 criteria=1 backend=graph.objective.source",
		"MISSION.GRAPH: phase source '",
		graph + "' phases=5 backend=graph.mission.phase+mission.graph.nodes",
		"phase=load reason=mission.graph.activate backend=graph.mission.phase",
		"SCENARIO.SOURCE: compiled setup.fields.json",
		"MISSION.GRAPH: objective insert matched graph source '",
		objectives + "' index=0 node=mission.objective.source:fixture_objective_0 criteria=1",
		"TICK: lvTick enter tick=0 stagenum=0x26",
		"phase=active reason=lvTick.start backend=graph.mission.phase",
		kSettled,
		"SYS: quit requested",
	})) << out;
	EXPECT_EQ(std::string::npos, out.find("MISSION.GRAPH: cannot")) << out;
	EXPECT_EQ(std::string::npos, out.find("MISSION.GRAPH: graph source")) << out;
	EXPECT_EQ(std::string::npos, out.find("ASSET.SOURCE_ONLY")) << out;

	// The stage's background AI list sets the flag the objective's criterion waits for.
	EXPECT_TRUE(programrun::inOrder(out, {
		"phase=active reason=lvTick.start",
		"MISSION.GRAPH: mission flags updated in graph runtime '" + objectives + "' flags=0x00000010",
	})) << out;
	// The player's HUD frame runs objectivesCheckAll, which evaluates the criterion and routes the check.
	EXPECT_TRUE(programrun::inOrder(out, {
		"MISSION.GRAPH: mission flags updated in graph runtime '" + objectives + "' flags=0x00000010",
		"MISSION.GRAPH: objective criteria evaluated from graph source '" + objectives + "' index=0 criteria=1",
		"MISSION.GRAPH: objective check routed through graph source '" + objectives + "' nodes=1 criteria=1",
		"phase=complete",
	})) << out;
}

// The package with its mission, served as stage 0x30 and loaded for a multiplayer match on that stage's arena: the
// level graph activates, and no mission step runs.
TEST(ScenarioMissionProgram, AMultiplayerLoadOfTheStageRunsNoMissionStep)
{
	const std::string dir = "mission_fixture_stage_mp";
	fixturestage::prepare(dir, "--text-bank 1", kSettings); // stage 0x30's own text bank
	if (HasFatalFailure()) {
		return;
	}
	const std::string missions = dir + "/data/ntsc-final/missions";
	ASSERT_EQ(0, system(("mkdir -p '" + missions + "'").c_str()));
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --mission '" + missions + "/fixture_mission.qvmission'").c_str()));

	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --launch-mp-room base:defection base:combat 0 --debug-auto-start-match", kSettled);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	// The catalog holds the mission, as in the solo launch; the match's load leaves it alone.
	EXPECT_TRUE(programrun::inOrder(out, {
		"'base:fixture_mission'",
		"MATCHSETUP: match started successfully",
		"SCENARIO.GRAPH: activated level graph 'base:fixture_world'",
		kSettled,
		"SYS: quit requested",
	})) << out;
	EXPECT_EQ(std::string::npos, out.find("MISSION.GRAPH:")) << out;
	EXPECT_EQ(std::string::npos, out.find("ASSET.SOURCE_ONLY")) << out;
}

} // namespace
