// The built program: the empty-map launch flies with the editor's window
// drawn over the stage (the GUI frame runs for the session alone), its
// sidebar rows and tabs clicked through the item recorder; the sidebar's
// toggle hides the window and brings it back; the capture with the window
// up differs from the one with it hidden; a crate found by a typed search
// and clicked in the catalog is placed, held and dropped by the sidebar's
// activate action; toggled into play the HUD's bot keys reach the bot
// settings.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>

#include "program_run.h"

namespace {

std::string ev(int at, const std::string &body)
{
	return "{\"at_frame\":" + std::to_string(at) + "," + body + "}";
}

std::string tap(int at, const char *action)
{
	return ev(at, "\"type\":\"action\",\"name\":\"" + std::string(action) + "\",\"action\":\"tap\"");
}

std::string item(int at, const char *label)
{
	return ev(at, "\"type\":\"item\",\"window\":\"The Grid -- Editor\",\"label\":\"" + std::string(label) + "\"");
}

TEST(ForgeEditorProgram, EmptyMapLaunchDrawsTheEditorWindowAndItsSidebarAnswers)
{
	const std::string dir = "forge_editor_window";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	const char *bin = getenv("QV_BINARY_DIR");
	ASSERT_EQ(0, system(("'" + std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool' '" + dir
						 + "/qv.ntsc-final.z64' --hand-model --observer-body >/dev/null")
							 .c_str()));
	// The agent selection of the first arrival opens over the flight after frame 30: Escape closes it.
	std::string events = ev(90, "\"type\":\"key\",\"key\":\"Escape\"");
	events += "," + item(110, "Props");
	events += "," + item(114, "GridSearch");
	events += "," + ev(118, "\"type\":\"text\",\"text\":\"crate\"");
	events += "," + item(122, "Small Crate");
	events += "," + tap(126, "ForgeSidebarActivate");
	events += "," + ev(130, "\"type\":\"capture\",\"file\":\"up.png\"");
	events += "," + tap(140, "ForgeSidebarToggle");
	events += "," + ev(150, "\"type\":\"capture\",\"file\":\"hidden.png\"");
	events += "," + tap(160, "ForgeSidebarToggle");
	events += "," + item(170, "Zones");
	events += "," + tap(190, "ForgeToggle");
	events += "," + tap(210, "ForgeBotSpawnCycle");
	events += "," + tap(220, "ForgeBotFreezeToggle");
	events += "," + ev(240, "\"type\":\"exit\"");
	std::ofstream(dir + "/edit.json") << "{\"scenario_name\":\"forge editor\",\"verbose\":1,\"fixed_step\":true,"
										 "\"seed\":1,\"timeout_seconds\":200,\"input_sequence\":["
									  << events << "]}";
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --debug-fixed-step --debug-seed 1 --launch-scenario empty_map --smoke edit.json",
		"SMOKE: result=", "wait $pid; rc=$?; exit $rc", 200);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{"GRID: session active stage=0x26 (starting in FREEFLY)", "SMOKE: item 'Props' in 'The Grid -- Editor' clicked",
			"SMOKE: item 'Small Crate' in 'The Grid -- Editor' clicked", "GRID: place begin 'base:prop_crate_small' (Small Crate)",
			"GRID: place commit 'base:prop_crate_small' uid=", "GRID: held attach uid=", "GRID: held release uid=",
			"SMOKE: item 'Zones' in 'The Grid -- Editor' clicked", "GRID: -> NORMAL (toggle press)",
			"GRID.BOT: freeze-all = 1"}))
		<< out;
	EXPECT_EQ(0, programrun::count(out, "STANDIN: qvguiForgeEditorRender")) << out;
	EXPECT_EQ(1, programrun::count(out, "GRID: place commit ")) << out;
	const std::string up = programrun::readFile(dir + "/up.png");
	const std::string hidden = programrun::readFile(dir + "/hidden.png");
	ASSERT_FALSE(up.empty()) << out;
	ASSERT_FALSE(hidden.empty()) << out;
	EXPECT_TRUE(up != hidden) << "hiding the window left the picture unchanged";
}

} // namespace
