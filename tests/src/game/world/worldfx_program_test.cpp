// The released program plays the fixture stage with the world effects built here: explosions (reset with the
// stage, ticked with their props, stopped with the stage), footsteps, and the gun effects (bolt beams ticked by the
// stage, bolt beams and the laser dot drawn with the HUD, laser sights and bolt beams reset with the stage). The
// stage loads, ticks and renders past frame 120 and quits cleanly, and the verbose log, which names every stand-in
// reached, names none of these.
#include <gtest/gtest.h>

#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

TEST(WorldFxProgram, TheFixtureStagePlaysWithTheRealExplosionsFootstepsAndGunEffects)
{
	const std::string dir = "worldfx_fixture_stage";
	const std::string out = fixturestage::playVerbose(dir);
	if (HasFatalFailure() || out.empty()) {
		return;
	}
	EXPECT_TRUE(programrun::inOrder(out, {
		"LOAD: lv entering stage load sequence for stagenum=0x26",
		"LOAD: setupCreateProps done",
		"TICK: lvTick enter tick=0 stagenum=0x26",
		"SCENARIO.RENDER: rendered native source scene",
		"DIAG poll: frame=121",
		"SYS: quit requested",
		"shutdown",
	}));
	fixturestage::expectNoStandin(out, {"explosionsReset", "explosionsStop", "explosionTick", "explosionTickPlayer",
			 "explosionRender", "explosionCreate", "explosionCreateSimple", "explosionCreateComplex",
			 "explosionsUpdateShake", "boltbeamsReset", "boltbeamsTick", "boltbeamsRender", "lasersightsReset",
			 "lasersightRenderDot", "lasersightRenderBeam", "beamCreate", "beamTick", "beamRender",
			 "footstepChooseSound", "footstepCheckDefault", "footstepCheckMagic", "footstepIsRunning"});
	EXPECT_EQ(std::string::npos, out.find("FATAL"));
	EXPECT_EQ(std::string::npos, out.find("ERROR: AddressSanitizer"));
	EXPECT_EQ(std::string::npos, out.find("runtime error"));
}

} // namespace
