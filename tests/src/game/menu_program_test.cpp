// The console menu engine in the built program on the fixture image: the
// main menu's Change Agent, chosen by keys through the program's own event
// path, pushes the file-select dialog through the menu graph onto the
// engine's dialog stack, which takes its pool slot and plays the open-dialog
// sound; at exit the slot is given back. No sanitizer fault on the way.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

#include "program_run.h"

namespace {

/* Starts the program in dir (extracted already) on script.json with the main menu armed; 0 is the script's exit. */
int runScript(const std::string &dir, const std::string &script, std::string *out)
{
	std::ofstream(dir + "/script.json", std::ios::binary) << script;
	const std::string args = programrun::withFixtureRom(dir, "--savedir ./save --smoke script.json --main-menu");
	// A line that never comes: the run ends when the program exits by itself.
	const int rc = system(programrun::command(dir, args, "no such line", ":", 400).c_str());
	*out = programrun::readFile(dir + "/out.txt");
	return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(MenuProgram, ChangeAgentByKeysPushesTheFileSelectDialogOntoTheStack)
{
	const std::string dir = "menu_prog";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	std::ofstream(dir + "/save/qv.ini", std::ios::binary) << "[Video]\nDefaultFullscreen=0\n";
	// The first start extracts the ROM, which a loaded machine takes a minute for.
	ASSERT_EQ(0, programrun::run(dir, "--savedir ./save", "entering tick loop", ":", 400))
		<< programrun::readFile(dir + "/out.txt");

	// The main menu opens a few frames into the hub stage, which a loaded
	// machine may take many seconds to reach. A run counts only when the
	// menu was open before the first key; otherwise it runs again, later.
	std::string out;
	for (const int start : { 15000, 30000, 60000 }) {
		const auto at = [start](int ms) { return std::to_string(start + ms); };
		const std::string script = "{\"scenario_name\":\"change agent\",\"verbose\":1,\"timeout_seconds\":" +
			std::to_string(start / 1000 + 100) + ",\"input_sequence\":["
			"{\"at_ms\":" + at(0) + ",\"type\":\"key\",\"key\":\"Down\"},"      // Play -> Social
			"{\"at_ms\":" + at(400) + ",\"type\":\"key\",\"key\":\"Down\"},"    // -> Change Agent
			"{\"at_ms\":" + at(800) + ",\"type\":\"key\",\"key\":\"Return\"},"
			"{\"at_ms\":" + at(3000) + ",\"type\":\"exit\"}]}";
		ASSERT_EQ(0, runScript(dir, script, &out)) << out;
		const size_t open = out.find("MENU_IMGUI: main menu OPEN");
		const size_t first = out.find("SMOKE: tap-press scancode=81 at_ms=" + at(0));
		if (open != std::string::npos && (first == std::string::npos || open < first)) {
			break;
		}
		fprintf(stderr, "menu opened after the script's first key at %d ms; running again later\n", start);
	}
	EXPECT_TRUE(programrun::inOrder(out,
		{ "MENU_IMGUI: main menu OPEN", "SMOKE: tap-press scancode=40",
			"MENU.GRAPH.FIRE source=main_menu edge=change_agent trigger=24 dest=push_menu target=agent_select ok=1",
			"MENUPOOL: acquired agent_select", "CATALOG: sound 1468", "SMOKE: scripted exit",
			"MENUPOOL: released agent_select" }))
		<< out;
	EXPECT_EQ(out.find("MENU: menuPushDialog rejected"), std::string::npos) << out;
	EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
	EXPECT_EQ(out.find("AddressSanitizer"), std::string::npos) << out;
}

} // namespace
