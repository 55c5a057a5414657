// The released program under Xvfb on the fixture ROM boots the training stage (0x26) from a package of its own
// stage-world description (the device room 30 and a character in room 7 whose list raises device 0's success a
// second after its session begins). Agent BOB has taken the tour, so the pause opens the device list; the training
// screens then carry the session: Return on the list's first row opens the details, Return on Ok begins device
// training and closes the menu; the pause during the session opens the details again, and Cancel there (Abort)
// ends the session. Given its body and head on the fixture image, that character is built and its list runs: the
// success it raises ends the session, the result opens, and its Continue returns to play.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "training_stage_fixture.h"
#include "program_run.h"

namespace {

TEST(TrainingScreensProgram, DeviceTrainingBeginsFromTheListAndAbortsFromThePause)
{
	const std::string dir = "training_screens_device";
	trainingstage::prepare(dir, "", 0, "50:base:vantis_combat:0x401");
	if (HasFatalFailure()) {
		return;
	}

	programrun::FrameKeyScript s = trainingstage::firstEntryScript();
	s.wait(30).key("Return").wait(60).key("Escape").wait(36).key("Escape").wait(36).exit();
	const int rc = trainingstage::run(dir, s.json("training screens", 120));
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	EXPECT_TRUE(programrun::inOrder(log, {
		"qvgui_menu_training: registered (22 dialogs, Batch 10 complete)",
		"MENU: ACTION_PAUSE detected",
		"MENUPOOL: acquired dt_list",
		"SMOKE: tap-press scancode=40",
		"MENUPOOL: acquired dt_details",
		"SMOKE: tap-press scancode=40",
		"MENUPOOL: released dt_details",
		"MENUPOOL: released dt_list",
		// The pause during the session opens its details, whose Abort (Cancel) ends it and closes them.
		"MENU: ACTION_PAUSE detected",
		"MENUPOOL: acquired dt_details",
		"SMOKE: tap-press scancode=41",
		"MENUPOOL: released dt_details",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(std::string::npos, log.find("underflow")) << "beginning closes the menu once";
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}

// The character's list raises device 0's success a second into the session; the training code then opens the
// result, whose Continue (a click on it once drawn) closes it and gives the player back the stage: the pause opens
// the device list again. Without its body and head on the image the character is never built, its list never runs
// and no session ends.
TEST(TrainingScreensProgram, ASucceededDeviceSessionOpensTheResultWhoseContinueReturnsToPlay)
{
	const std::string dir = "training_screens_result";
	trainingstage::prepare(dir, "--body-model", 0, "50:base:vantis_combat:0x401:base:head_vantis_combat");
	if (HasFatalFailure()) {
		return;
	}

	// As above up to the session's start; the result is up some 30 frames after its second.
	programrun::FrameKeyScript s = trainingstage::firstEntryScript();
	s.wait(30).key("Return").wait(150);
	s.item("##dt_done", "Continue", 60).key("Escape").wait(60).exit();
	const int rc = trainingstage::run(dir, s.json("training result", 120));
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	EXPECT_TRUE(programrun::inOrder(log, {
		"MENU: ACTION_PAUSE detected",
		"MENUPOOL: acquired dt_list",
		"MENUPOOL: acquired dt_details",
		"MENUPOOL: released dt_list",
		// The session runs with the menu closed until the character's list raises its success.
		"SCENARIO.GRAPH: AI action set_stage_flag flags=0x00000008",
		"MENUPOOL: acquired dt_result",
		"SMOKE: item 'Continue' in '##dt_done' clicked",
		"MENU.GRAPH.FIRE source=dt_result edge=continue",
		"MENUPOOL: released dt_result",
		// Play again: the pause opens the room's training list.
		"MENU: ACTION_PAUSE detected",
		"MENUPOOL: acquired dt_list",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(1, programrun::count(log, "MENUPOOL: acquired dt_result")) << log;
	EXPECT_EQ(std::string::npos, log.find("underflow")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}

} // namespace
