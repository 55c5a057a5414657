// The released program plays the fixture stage with the weather and storms built here: the stage loads, ticks and
// renders past frame 120 and quits cleanly, and its verbose log names none of the null forms these replaced.
#include <gtest/gtest.h>

#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

TEST(WeatherProgram, TheFixtureStagePlaysWithTheRealWeatherAndStorms)
{
	const std::string dir = "weather_fixture_stage";
	const std::string out = fixturestage::playVerbose(dir);
	if (HasFatalFailure() || out.empty()) {
		return;
	}
	EXPECT_TRUE(programrun::inOrder(out, {"LOAD: setupCreateProps done", "DIAG poll: frame=121", "SYS: quit requested"}));
	fixturestage::expectNoStandin(out, {"weatherReset", "weatherStop", "weatherTick", "weatherRender", "func0f0099a4",
			 "nbombsTick", "nbombsRender", "nbombRenderOverlay", "gasRender", "nbombCreateStorm",
			 "weatherConfigureRain", "weatherConfigureSnow"});
	EXPECT_EQ(std::string::npos, out.find("FATAL"));
}

} // namespace
