// The released program plays the fixture stage with the machines built here: the stage loads, ticks and renders
// past frame 120 and quits cleanly, and its verbose log names none of the least forms these replaced.
#include <gtest/gtest.h>

#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

TEST(MachinesProgram, TheFixtureStagePlaysWithTheRealMachines)
{
	const std::string dir = "machines_fixture_stage";
	const std::string out = fixturestage::playVerbose(dir);
	if (HasFatalFailure() || out.empty()) {
		return;
	}
	EXPECT_TRUE(programrun::inOrder(out, {"LOAD: setupCreateProps done", "DIAG poll: frame=121", "SYS: quit requested"}));
	fixturestage::expectNoStandin(out, {"alarmTick", "alarmDeactivate", "alarmStopAudio", "gasStopAudio", "gasReleaseFromPos",
			 "objTickType", "autogunTickShoot", "glassUpdatePortal", "glassCalculateOpacity", "fanUpdateModel",
			 "gfxRenderRadialShadow", "propsRenderBeams", "tvscreenSetImageByNum", "tvscreenSetCmdlist",
			 "cctvHandleLensShot", "hovercarTick", "hoverpropTick", "hoverbikeTick", "chopperTick",
			 "hoverpropGetTurnAngle", "dropshipUpdateInterior", "hovercarStartNextPath", "chopperStop", "chopperAttack",
			 "chopperSetMaxDamage", "currentPlayerTryMountHoverbike"});
	EXPECT_EQ(std::string::npos, out.find("TVSCREEN: ")) << "the program's lists need no guard";
	EXPECT_EQ(std::string::npos, out.find("FATAL"));
}

} // namespace
