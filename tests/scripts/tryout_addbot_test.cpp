// Simulants added by hand in the combat simulator's room, as scripts/run.sh starts the game without a ROM image: the
// try-out's image holds only a few body and head models, so the room's "Add Bot" must give each simulant a body and
// head the game can build from what is there, and every one of them comes into the match.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "program_run.h"
#include "tryout_run.h"

namespace {

using namespace tryoutrun;

TEST(TryoutAddBot, SimulantsAddedInTheRoomGetBodiesTheTryOutCanBuildAndAllComeIntoTheMatch)
{
	const std::string dir = "tryout_addbot";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	// On the fixed step from a seed: the simulator's room, the try-out arena chosen in it.
	programrun::FrameKeyScript s{360, ""};
	chooseTryoutArena(toSimulatorRoom(s));
	// "Add Bot" three times (its label counts the simulants so far), each with a random body and head.
	s.item("##room_interior", "Add Bot  (0 / 31)").item("##room_interior", "Add Bot  (1 / 31)");
	s.item("##room_interior", "Add Bot  (2 / 31)").item("##room_interior", "Start Match", 400).exit();
	std::ofstream(dir + "/addbot.json") << s.json("addbot", 400);
	const int rc = runScript(dir, "--smoke addbot.json");
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	ASSERT_TRUE(programrun::inOrder(out, {
		"run.sh: starting a try-out on the project's own placeholder image and default stage (folder tryout/).",
		"MENU_IMGUI: room OPEN (solo=1)",
		"ROOM: arena selected \"qv:arena_tryout\" id='qv:arena_tryout'",
		"SMOKE: item 'Add Bot  (2 / 31)' in '##room_interior' clicked",
		"MATCHSETUP: activeMask=0x0000000000000701 (1 players, 3 bots)",
		"MATCHSETUP: match started successfully",
		"SIMULANT: spawning done total=3",
		"SMOKE: result=scripted_exit scenario=addbot",
	})) << out;
	// Each simulant's model is built and its character allocated; none is left out for a body the image lacks.
	EXPECT_EQ(0, programrun::count(out, "BOT_ALLOC: FAILED")) << out;
	EXPECT_EQ(0, programrun::count(out, "bot will be INVISIBLE")) << out;
	EXPECT_EQ(0, programrun::count(out, "CHR.DIAG: botAlloc model=(nil)")) << out;
	EXPECT_EQ(3, programrun::count(out, "CHR.DIAG: chrAllocate prop=")) << out;
	for (const char *bad : {"FATAL", "ERROR: AddressSanitizer", "runtime error", "SMOKE: no GUI item"}) {
		EXPECT_EQ(std::string::npos, out.find(bad)) << bad << "\n" << out;
	}
}

} // namespace
