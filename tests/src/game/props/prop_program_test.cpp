// The released program plays the fixture stage with the prop lists, rooms and walks built here: the stage loads,
// ticks and renders past frame 120 and quits cleanly, and its verbose log names none of the least forms these
// replaced.
#include <gtest/gtest.h>

#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

TEST(PropProgram, TheFixtureStagePlaysWithTheRealPropWalks)
{
	const std::string dir = "props_fixture_stage";
	const std::string out = fixturestage::playVerbose(dir);
	if (HasFatalFailure() || out.empty()) {
		return;
	}
	EXPECT_TRUE(programrun::inOrder(out, {
		"LOAD: calling varsReset",
		"LOAD: setupCreateProps done",
		"TICK: lvTick enter tick=0 stagenum=0x26",
		"DIAG poll: frame=121",
		"SYS: quit requested",
	}));
	fixturestage::expectNoStandin(out, {"varsReset", "propAllocate", "propFree", "propActivate", "propActivateThisFrame",
			 "propDelist", "propDisable", "propEnable", "propReparent", "propIsParented", "propGetFirstChild",
			 "propGetNextSibling", "propRegisterRooms", "propDeregisterRooms", "roomGetProps", "roomsCopy",
			 "arrayIntersects", "func0f065d1c", "func0f065e74", "func0f065e98", "func0f065dfc", "propUpdateGeometry",
			 "propGetBbox", "propsTick", "propsTickPadEffects", "propsTickPlayer", "propsSort", "propsRender",
			 "propsStop", "bgUnpausePropsInRoom", "propResetUpdateBookkeeping", "propSetForceTick",
			 "propSetScreenDistance"});
	// The world effects and prop sounds the stage resets, ticks, draws and stops are the real ones too.
	for (const char *name : {"psReset", "psTick", "psStop", "smokesInit", "smokeReset", "smokeStop", "smokeTick",
			 "smokeRender", "sparksReset", "sparksTick", "sparksRender", "shardsReset", "shardsTick", "shardsRender",
			 "shardsStop"}) {
		EXPECT_EQ(std::string::npos, out.find(std::string("STANDIN: ") + name + "\n")) << name;
	}
	EXPECT_EQ(std::string::npos, out.find("PROP: ")) << "no prop list or walk warnings";
	EXPECT_EQ(std::string::npos, out.find("FATAL"));
}

} // namespace
