// The program on the fixture ROM, headless, starting a Combat match with four
// simulants straight from the command line on the fixture stage served as the
// arena's stage. The fixture data carries no character meshes, so every
// simulant's model is refused: each creation is logged and refused whole
// (no character, nothing spawned, nothing ticked as a simulant) and the
// match runs on with the player alone.
#include <gtest/gtest.h>

#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

int count(const std::string &log, const std::string &what)
{
	int n = 0;
	for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) {
		n++;
	}
	return n;
}

TEST(BotProgram, SimulantsWhoseModelsAreRefusedCreateNothingAndTheMatchRunsOn)
{
	const std::string dir = "bot_match";
	fixturestage::prepare(dir, "--text-bank 1", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3").c_str()));
	fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --launch-mp-room base:arena_defection base:combat 4 --debug-auto-start-match",
		"SIMULANT: spawning done", 60);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_TRUE(programrun::inOrder(log, {
		"MATCHSETUP: activeMask=0x0000000000000f01 (1 players, 4 bots)",
		"SIMULANT: spawning started activeBots=4",
		"CHR.DIAG: botAlloc chrnum=0 slot=",
		"BOT_ALLOC: FAILED - bodyAllocateModel returned NULL for chrnum=0",
		"SIMULANT: spawning done total=4",
	})) << log;
	EXPECT_EQ(4, count(log, "CHR.DIAG: botAlloc chrnum=")) << log;
	EXPECT_EQ(4, count(log, "BOT_ALLOC: FAILED - bodyAllocateModel returned NULL")) << log;
	EXPECT_EQ(0, count(log, "CHR.DIAG: chrAllocate prop=")) << "no character without its model";
	EXPECT_EQ(0, count(log, "CHR.DIAG: botSpawn")) << "nothing to place";
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
	EXPECT_EQ(std::string::npos, log.find("runtime error")) << log;
}

} // namespace
