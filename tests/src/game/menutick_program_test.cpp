// The menu tick in the built program on the fixture image, with an agent
// loaded from a prepared save folder: the title hands over to the training
// stage, whose first arrival opens the agent selection 30 frames later;
// the script closes it by key and pauses. The navigation writes neither the
// EEPROM image nor the agent file.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

#include "program_run.h"

namespace {

/* An agent that completed solo row 0 on the first difficulty. */
std::string agentFile()
{
	std::string rows;
	for (int i = 0; i < 21; i++) {
		rows += "    [" + std::to_string(i) + ", " + (i == 0 ? "3600" : "0") + ", 0]" + (i < 20 ? ",\n" : "\n");
	}
	return "{\n  \"version\": 2,\n  \"name\": \"BOB\",\n  \"totaltime\": 3600,\n  \"besttimes\": [\n" + rows +
		"  ],\n  \"weaponsfound\": [1, 2, 3]\n}\n";
}

std::string sha256(const std::string &path)
{
	const std::string out = path + ".sha";
	if (system(("sha256sum '" + path + "' 2>/dev/null | cut -d' ' -f1 > '" + out + "'").c_str()) != 0) {
		return "";
	}
	return programrun::readFile(out);
}

TEST(MenuTickProgram, TrainingArrivalOpensAgentSelectionWhichKeysCloseWithoutWritingSaves)
{
	const std::string dir = "menutick_prog";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	std::ofstream(dir + "/save/qv.ini", std::ios::binary) << "[Video]\nDefaultFullscreen=0\n";
	std::ofstream(dir + "/save/agent_BOB.json", std::ios::binary) << agentFile();
	// The first start extracts the ROM, which a loaded machine takes a minute for.
	ASSERT_EQ(0, programrun::run(dir, "--savedir ./save --no-net", "entering tick loop", ":", 400))
		<< programrun::readFile(dir + "/out.txt");
	const std::string eeprom = sha256(dir + "/save/eeprom.bin");
	const std::string agent = sha256(dir + "/save/agent_BOB.json");
	ASSERT_FALSE(agent.empty());

	// The agent selection opens 30 frames into the training stage, which a
	// loaded machine may take many seconds to reach. A run counts only when
	// it was open before the first key; otherwise it runs again, later.
	std::string out;
	int first = 0;
	for (const int start : { 12000, 25000, 50000 }) {
		const auto at = [start](int ms) { return std::to_string(start + ms); };
		const std::string script = "{\"scenario_name\":\"menu tick\",\"verbose\":1,\"timeout_seconds\":" +
			std::to_string(start / 1000 + 60) + ",\"input_sequence\":["
			"{\"at_ms\":" + at(0) + ",\"type\":\"key\",\"key\":\"Escape\"},"     // closes the agent selection
			"{\"at_ms\":" + at(2000) + ",\"type\":\"key\",\"key\":\"Escape\"},"  // pauses
			"{\"at_ms\":" + at(4000) + ",\"type\":\"exit\"}]}";
		std::ofstream(dir + "/script.json", std::ios::binary) << script;
		const std::string args = programrun::withFixtureRom(dir,
			"--savedir ./save --no-net --launch-load-agent BOB --smoke script.json");
		const int rc = system(programrun::command(dir, args, "no such line", ":", 300).c_str());
		out = programrun::readFile(dir + "/out.txt");
		ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << out;
		const size_t open = out.find("MENUPOOL: acquired agent_select");
		const size_t key = out.find("SMOKE: tap-press scancode=41 at_ms=" + at(0));
		first = start;
		if (open != std::string::npos && (key == std::string::npos || open < key)) {
			break;
		}
		fprintf(stderr, "agent selection opened after the script's first key at %d ms; running again later\n", start);
	}
	EXPECT_TRUE(programrun::inOrder(out,
		{ "BOOT: --launch-load-agent consumed: name='BOB' result=OK",
			"INTRO: mainLoop - entering tick loop with g_StageNum=0x26",
			"MENU: training stage ready at frame 31: opening the agent selection",
			"MENUPOOL: acquired agent_select",
			"SMOKE: tap-press scancode=41 at_ms=" + std::to_string(first),
			"MENU.GRAPH.FIRE source=agent_select edge=back",
			"MENUPOOL: released agent_select",
			"MENU: ACTION_PAUSE detected, pausemode=0",
			"SMOKE: result=scripted_exit" }));
	EXPECT_EQ(std::string::npos, out.find("FATAL")) << out;
	EXPECT_EQ(eeprom, sha256(dir + "/save/eeprom.bin"));
	EXPECT_EQ(agent, sha256(dir + "/save/agent_BOB.json"));
}

} // namespace
