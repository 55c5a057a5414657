// The built program under Xvfb on the fixture image, on the fixed step from one seed, driven only by frame-keyed
// keys and item clicks: "--main-menu", Play, Combat Simulator, three simulants added in the solo room, a time limit
// of one minute, Start Match on the fixture stage served as the arena base:arena_defection. At the limit the end
// screen ranks the four participants; its Play Again returns to the setup: the menu stage again, with the combat
// simulator's hub as the setup root over the solo room. The hub's Challenges opens the challenges screen on the
// auto-focused challenge, and Accept Challenge starts that challenge's match on its own arena (the fixture stage
// again, served as that arena's stage).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "solo_room_script.h"

namespace {

const char *const kSettings = "[Video]\nDefaultFullscreen=0\n";

TEST(GuiChallengesProgram, AMatchFromTheSoloRoomEndsAtItsTimeLimitAndTheSetupsChallengesStartsTheFocusedChallenge)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const std::string dir = "challenges_journey";
	// The hub's texts ("Combat Simulator", "Challenges") come with the setup dialogs' texts.
	fixturestage::prepare(dir, "--text-bank 1 --text-bank 15 --mp-setup-texts", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	// The fixture stage as stage 0x30, the stage of the base catalog's arena base:arena_defection.
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3").c_str()));
	// And once more, as a package of its own, as stage 0x33: the arena of the first challenge.
	const char *srcDir = getenv("QV_SOURCE_DIR");
	const std::string src = srcDir ? srcDir : ".";
	ASSERT_EQ(0, system(("/usr/bin/python3 '" + src + "/tests/fixtures/stage_world_package.py' '" + src
		+ "/tests/fixtures/stage_world.json' '" + dir + "/data/ntsc-final/scenarios/fixture_challenge.qvscenario' "
		  "base:fixture_challenge --solo-stage 0x33 --spawn 0 --spawn 3 > /dev/null").c_str()));

	// 18 rows below the arena combo's selection is base:arena_defection (the setup texts name the arenas "B43 S<n>",
	// which sorts them); the limit is one minute.
	programrun::FrameKeyScript s = soloroom::openRoom();
	soloroom::setUpThreeBotMatch(s, 18, "1");
	// The minute is 3600 frames of the fixed step: the end screen is up by frame 4038, and a click waits for its
	// item to be drawn.
	s.item("##room_interior", "Start Match", 3800);
	s.item("##MpEndscreen", "Play Again", 120);
	s.item("Combat Simulator", "Challenges", 60);
	s.item("##challenges", "Accept Challenge", 240);
	s.exit();
	std::ofstream(dir + "/script.json", std::ios::binary) << s.json("challenges journey", 300, 7);

	const int rc = system(programrun::command(dir,
		programrun::withFixtureRom(dir, "--savedir ./save --verbose --main-menu --debug-seed 7 --smoke script.json"),
		"SMOKE: result=", ":", 300).c_str());
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << log;
	EXPECT_TRUE(programrun::inOrder(log, {
		"MENU_IMGUI: room OPEN (solo=1)",
		"ROOM: stage selected: \"B43 S133\" id='base:arena_defection' stagenum=0x30",
		"MATCHSETUP: activeMask=0x0000000000000701 (1 players, 3 bots)",
		"MATCHSETUP: match started successfully",
		"ENDSCREEN.DIAG: ENTRY (fresh)",
		"ENDSCREEN.DIAG: rankings built count=4",
		"SMOKE: item 'Play Again' in '##MpEndscreen' clicked",
		"MENU.GRAPH.FIRE source=endscreen_mp edge=continue",
		"MENU_IMGUI: room OPEN (solo=1)",
		// Back on the menu stage the setup root is the combat simulator's hub (drawn by the typed dialog), and
		// the room is the solo room again.
		"GAMELOOP.CAMPAIGN: MPENDSCREEN \xe2\x86\x92 CITRAINING lobby return",
		"MENUPOOL: acquired mp_advanced",
		"MENUPOOL: acquired room",
		"SMOKE: item 'Challenges' in 'Combat Simulator' clicked",
		// Nothing completed and four challenges open: the screen opens on the first, which Accept starts.
		"SMOKE: item 'Accept Challenge' in '##challenges' clicked",
		"CHALLENGES: accepting slot 0",
		"MATCHSETUP: starting challenge slot 0",
		"MATCHSTART.DIAG: pre-mpStartMatch stagenum=0x33",
		"MATCHSETUP: challenge match started",
		"INTRO: mainLoop - entering tick loop with g_StageNum=0x33",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(1, programrun::count(log, "ENDSCREEN.DIAG: ENTRY (fresh)")) << log;
	EXPECT_EQ(std::string::npos, log.find("edge=end_mission")) << "the time limit ends the match, not the pause";
	EXPECT_EQ(1, programrun::count(log, "CHALLENGES: accepting slot")) << log;
	EXPECT_EQ(std::string::npos, log.find("MENU_IMGUI: room OPEN (solo=0)")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
	EXPECT_EQ(std::string::npos, log.find("runtime error")) << log;
}

} // namespace
