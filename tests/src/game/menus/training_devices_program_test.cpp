// The released program under Xvfb on the fixture ROM boots the training stage (0x26) from a package of its own
// stage-world description: rooms 30 (device training), 22-25 (holo training) and 7-9, ten pads in each training
// room and one in room 7, so the generated navigation has waypoints 0-50 (32 and 49, the holo rooms' segment,
// among them), and a character out of sight in room 7 whose list plays the stage's side of device 0 and holo
// session 0: a second after device 0's flag (0x100) it raises success (0x8), a second after holo session 0's
// (0x40000) failure (0x80). Agent BOB, loaded from its file, has taken the tour (game-file flag 36), so the pause
// opens the training terminal of the room the player stands in.
//
// On the fixed step with a seed and frame-keyed keys, the pause in room 30 opens the device list and in room 22
// the holo list. Return there opens the first entry's details (the training screens draw both), where nothing is
// begun, so no session runs and neither the EEPROM image nor the agent file is written. The sessions from the list on, the stage's flags, the result dialogs two
// ticks later and the save after a success only are proved in process (training_devices_test.cpp).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ostream>
#include <string>

#include "training_stage_fixture.h"
#include "program_run.h"

namespace {

std::string sha256(const std::string &path)
{
	return programrun::output("sha256sum '" + path + "' 2>/dev/null | cut -d' ' -f1");
}

struct roomcase {
	const char *name;
	int spawnpad;
	const char *list;    // the pool name of the list dialog the pause opens
	const char *details; // and of the details dialog a chosen entry would open
};

/* The case's name in place of its bytes in the test list. */
void PrintTo(const roomcase &c, std::ostream *os)
{
	*os << c.name;
}

class TrainingDevicesProgram : public ::testing::TestWithParam<roomcase> {};

TEST_P(TrainingDevicesProgram, PauseOpensTheRoomsTrainingListWhoseFirstEntryOpensItsDetails)
{
	const roomcase &c = GetParam();
	const std::string dir = std::string("training_devices_") + c.name;
	trainingstage::prepare(dir, "", c.spawnpad, "50:base:vantis_combat:0x401");
	if (HasFatalFailure()) {
		return;
	}
	const std::string eeprom = sha256(dir + "/save/eeprom.bin");
	const std::string agent = sha256(dir + "/save/agent_BOB.json");
	ASSERT_EQ(65u, eeprom.size());

	// Return on the list opens the first entry's details.
	programrun::FrameKeyScript s = trainingstage::firstEntryScript();
	s.wait(120).exit();
	const int rc = trainingstage::run(dir, s.json("training devices", 120));
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	EXPECT_TRUE(programrun::inOrder(log, {
		"REPEAT: fixed step on",
		"SCENARIO.SOURCE: compiled setup.fields.json",
		"for stage 'base:citraining' as 1 setup records, 1 spawns, 0 paths, 1 AI lists",
		"for stage 'base:citraining' as 51 pads, 51 waypoints",
		"BOOT: --launch-load-agent consumed: name='BOB' result=OK",
		"MENU: training stage ready at frame 31: opening the agent selection",
		"MENUPOOL: released agent_select",
		"MENU: ACTION_PAUSE detected",
		std::string("MENUPOOL: acquired ") + c.list,
		"SMOKE: tap-press scancode=40",
		std::string("MENUPOOL: acquired ") + c.details,
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(std::string::npos, log.find("MENUPOOL: acquired main_menu")) << "the hub is not the tour-done pause";
	EXPECT_EQ(std::string::npos, log.find("SAVE: agent 'BOB' saved")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
	EXPECT_EQ(eeprom, sha256(dir + "/save/eeprom.bin")) << "no session, no save";
	EXPECT_EQ(agent, sha256(dir + "/save/agent_BOB.json"));
}

INSTANTIATE_TEST_SUITE_P(Rooms, TrainingDevicesProgram,
	::testing::Values(roomcase{"device_room30", 0, "dt_list", "dt_details"},
		roomcase{"holo_room22", 10, "ht_list", "ht_details"}),
	[](const ::testing::TestParamInfo<roomcase> &info) { return std::string(info.param.name); });

} // namespace
