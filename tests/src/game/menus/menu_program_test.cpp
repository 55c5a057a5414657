// The console menu engine in the built program on the fixture image: the
// main menu's Change Agent, chosen by keys through the program's own event
// path, pushes the file-select dialog through the menu graph onto the
// engine's dialog stack, which takes its pool slot and plays the open-dialog
// sound; at exit the slot is given back. No sanitizer fault on the way.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

#include "program_run.h"

namespace {

/* Starts the program in dir on script.json with the main menu armed; 0 is the script's exit. */
int runScript(const std::string &dir, const std::string &script, std::string *out)
{
	std::ofstream(dir + "/script.json", std::ios::binary) << script;
	const std::string args = programrun::withFixtureRom(dir, "--savedir ./save --smoke script.json --main-menu");
	// A line that never comes: the run ends when the program exits by itself.
	const int rc = system(programrun::command(dir, args, "no such line", ":", 200).c_str());
	*out = programrun::readFile(dir + "/out.txt");
	return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(MenuProgram, ChangeAgentByKeysPushesTheFileSelectDialogOntoTheStack)
{
	const std::string dir = "menu_prog";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	std::ofstream(dir + "/save/qv.ini", std::ios::binary) << "[Video]\nDefaultFullscreen=0\n";

	// With the fixed step the main menu opens at frame 6 of the hub stage; the keys come once it has taken them.
	const std::string script = "{\"scenario_name\":\"change agent\",\"verbose\":1,\"fixed_step\":true,\"seed\":2,"
		"\"timeout_seconds\":200,\"input_sequence\":["
		"{\"at_frame\":60,\"type\":\"key\",\"key\":\"Down\"},"    // Play -> Social
		"{\"at_frame\":84,\"type\":\"key\",\"key\":\"Down\"},"    // -> Change Agent
		"{\"at_frame\":108,\"type\":\"key\",\"key\":\"Return\"},"
		"{\"at_frame\":240,\"type\":\"exit\"}]}";
	std::string out;
	ASSERT_EQ(0, runScript(dir, script, &out)) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "REPEAT: fixed step on", "RNG: seed 2 (fixed)", "SMOKE: frame 0", "MENU_IMGUI: main menu OPEN",
			"SMOKE: tap-press scancode=81", "SMOKE: tap-press scancode=81", "SMOKE: tap-press scancode=40",
			"MENU.GRAPH.FIRE source=main_menu edge=change_agent trigger=24 dest=push_menu target=agent_select ok=1",
			"MENUPOOL: acquired agent_select", "CATALOG: sound 1468", "SMOKE: scripted exit",
			"MENUPOOL: released agent_select" }))
		<< out;
	EXPECT_EQ(out.find("MENU: menuPushDialog rejected"), std::string::npos) << out;
	EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
	EXPECT_EQ(out.find("AddressSanitizer"), std::string::npos) << out;
}

} // namespace
