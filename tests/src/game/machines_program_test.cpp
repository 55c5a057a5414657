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
	fixturestage::prepare(dir);
	if (HasFatalFailure()) {
		return;
	}
	const int rc = programrun::run(dir, "--savedir ./save --verbose --boot-stage 0x26", "DIAG poll: frame=121");
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, {"LOAD: setupCreateProps done", "DIAG poll: frame=121", "SYS: quit requested"}));
	ASSERT_NE(std::string::npos, out.find("STANDIN: ")) << "the verbose log lists the stand-ins reached";
	for (const char *name : {"alarmTick", "alarmDeactivate", "alarmStopAudio", "gasStopAudio", "gasReleaseFromPos",
			 "objTickType", "autogunTickShoot", "glassUpdatePortal", "glassCalculateOpacity", "fanUpdateModel",
			 "gfxRenderRadialShadow", "propsRenderBeams", "tvscreenSetImageByNum", "tvscreenSetCmdlist",
			 "cctvHandleLensShot", "hovercarTick", "hoverpropTick", "hoverbikeTick", "chopperTick",
			 "hoverpropGetTurnAngle", "dropshipUpdateInterior", "hovercarStartNextPath", "chopperStop", "chopperAttack",
			 "chopperSetMaxDamage", "currentPlayerTryMountHoverbike"}) {
		EXPECT_EQ(std::string::npos, out.find(std::string("STANDIN: ") + name + "\n")) << name;
	}
	EXPECT_EQ(std::string::npos, out.find("TVSCREEN: ")) << "the program's lists need no guard";
	EXPECT_EQ(std::string::npos, out.find("FATAL"));
}

} // namespace
