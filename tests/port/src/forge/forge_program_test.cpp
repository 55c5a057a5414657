// The built program with the editor core: a scripted start on the default
// stage initialises the core once from the main tick and exits 0; a map
// saved by the editor's own writer into the run folder's mods directory is
// found by the mod manager's scan as a mod of the "Forge Maps" category
// folder, with a valid manifest. The empty-map launch opens a session in
// free-fly, where the menu that opens over it closes by its cancel; ascend,
// forward and boost move the view, the toggle walks the player on the map
// (nothing placed) and toggling back swaps the body to the observer's again.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <string>

#include "forgecore.h"
#include "program_run.h"

namespace {

TEST(ForgeProgram, CoreStartsOnceAndTheSavedMapIsAModOfItsCategory)
{
	const std::string dir = "forge_program";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods'").c_str()));
	// Folder mods stay folders: the one-shot migration has run.
	std::ofstream(dir + "/mods/.qvmod-migration-done") << "done\n";

	char cwd[4096];
	ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
	ASSERT_EQ(0, chdir(dir.c_str()));
	forgeCoreReset();
	forgeCopyStr(forgeMapSettings()->map_name, "Grid Test Map", 64);
	forgeObjectAllocate(FORGE_CAT_COUNT, "base:floor_4x4");
	forgeObjectAllocate(FORGE_CAT_COUNT, "base:spawn_player");
	const s32 saved = forgeSerializeSaveToMod("grid-test-map");
	ASSERT_EQ(0, chdir(cwd));
	ASSERT_EQ(1, saved);

	const programrun::FrameKeyScript script = programrun::FrameKeyScript{30}.wait(60).exit();
	std::ofstream(dir + "/idle.json") << script.json("forge idle", 240);
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --boot-stage 0x26 --debug-fixed-step --debug-seed 1 --smoke idle.json",
		"SMOKE: result=", "wait $pid; rc=$?; exit $rc", 240);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_EQ(1, programrun::count(out, "GRID: core init (catalog=141 entries, cap obj=1024 logic=256)")) << out;
	EXPECT_NE(std::string::npos, out.find("modmgr: entering category folder 'Forge Maps'")) << out;
	EXPECT_TRUE(std::regex_search(out,
		std::regex("modmgr: discovered mod \\[[0-9]+\\] 'grid-test-map' \\(Grid Test Map\\) \\[mod\\.json\\][^\\n]* "
				   "from 'Forge Maps'")))
		<< out;
	EXPECT_EQ(0, programrun::count(out, "has invalid mod.json")) << out;
	EXPECT_EQ(0, programrun::count(out, "missing id")) << out;
}

// One action held for `frames` frames from `at`.
std::string holdAction(const char *name, int at, int frames)
{
	return "{\"at_frame\":" + std::to_string(at) + ",\"type\":\"action\",\"name\":\"" + name
		+ "\",\"action\":\"press\"},{\"at_frame\":" + std::to_string(at + frames)
		+ ",\"type\":\"action\",\"name\":\"" + name + "\",\"action\":\"release\"}";
}

std::string captureAt(int at, const char *file)
{
	return "{\"at_frame\":" + std::to_string(at) + ",\"type\":\"capture\",\"file\":\"" + file + "\"}";
}

TEST(ForgeProgram, EmptyMapLaunchFliesTogglesIntoPlayAndBack)
{
	const std::string dir = "forge_fly";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	// The fixture image with a model at body 107's file: the observer's body swap builds one.
	const char *bin = getenv("QV_BINARY_DIR");
	ASSERT_EQ(0, system(("'" + std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool' '" + dir
						 + "/qv.ntsc-final.z64' --hand-model --observer-body >/dev/null")
							 .c_str()));
	// The session starts a few frames after the latch (frame 4) on the training stage, in free-fly. The
	// agent selection of the first arrival opens over it after frame 30: Escape closes it while flying.
	const auto tap = [](int at, const char *name) {
		return "{\"at_frame\":" + std::to_string(at) + ",\"type\":\"action\",\"name\":\"" + name
			+ "\",\"action\":\"tap\"}";
	};
	std::string events = "{\"at_frame\":90,\"type\":\"key\",\"key\":\"Escape\"}";
	events += "," + captureAt(130, "c0.png");
	events += "," + holdAction("ForgeAscend", 140, 20) + "," + captureAt(170, "c1.png");
	events += "," + holdAction("MoveForward", 180, 10) + "," + captureAt(210, "c2.png");
	events += ",{\"at_frame\":220,\"type\":\"action\",\"name\":\"ForgeBoost\",\"action\":\"press\"}";
	events += "," + holdAction("MoveForward", 220, 5);
	events += ",{\"at_frame\":225,\"type\":\"action\",\"name\":\"ForgeBoost\",\"action\":\"release\"}";
	events += "," + captureAt(250, "c3.png") + "," + tap(260, "ForgeToggle") + "," + captureAt(268, "c4.png");
	events += ",{\"at_frame\":270,\"type\":\"key\",\"key\":\"w\",\"action\":\"press\"}";
	events += ",{\"at_frame\":330,\"type\":\"key\",\"key\":\"w\",\"action\":\"release\"}";
	events += "," + captureAt(335, "c5.png") + "," + tap(340, "ForgeToggle");
	events += ",{\"at_frame\":370,\"type\":\"exit\"}";
	std::ofstream(dir + "/fly.json") << "{\"scenario_name\":\"forge fly\",\"verbose\":1,\"fixed_step\":true,\"seed\":1,"
									 "\"timeout_seconds\":240,\"input_sequence\":["
									 << events << "]}";
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --debug-fixed-step --debug-seed 1 --launch-scenario empty_map --smoke fly.json",
		"SMOKE: result=", "wait $pid; rc=$?; exit $rc", 240);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{"TESTSCEN.LAUNCH: Empty Map -- stagenum=0x26 (CI Training)", "GRID: launching session (base stage 0x26)",
			"GRID: session active stage=0x26 (starting in FREEFLY)"}));
	EXPECT_TRUE(std::regex_search(out, std::regex("GRID: -> FREEFLY \\(session start \\(request\\)\\) pos=\\(-?[0-9]+,-?[0-9]+,-?[0-9]+\\) yaw=")))
		<< out;
	// The menu opened over the flight closed by its cancel before play mode began.
	EXPECT_TRUE(programrun::inOrder(out, {"GRID: -> FREEFLY (session start (request))", "Agent Select open",
		"MENUPOOL: released agent_select", "GRID: -> NORMAL (toggle press)"}));
	EXPECT_EQ(1, programrun::count(out, "GRID.B255: freefly move-frame trace")) << out;
	// The body comes back first, then the state changes and play mode starts.
	EXPECT_TRUE(programrun::inOrder(out,
		{"GRID: normal body-restore:", "GRID: -> NORMAL (toggle press)",
			"GRID.RUNTIME: enterPlay -- no objects placed, nothing to instantiate"}));
	// Each entry into free-fly swaps the body to the observer's model: the session start and the toggle back.
	const size_t back = out.rfind("GRID: -> NORMAL (toggle press)");
	ASSERT_NE(std::string::npos, back) << out;
	const std::regex swap("GRID: freefly body-swap: save \\(body=0x[0-9a-f]{2} head=0x[0-9a-f]{2} model=(0x[0-9a-f]+|\\(nil\\))\\) -> "
						  "Dr\\. Halvard \\(0x6b\\) newmodel=0x[0-9a-f]+");
	EXPECT_TRUE(std::regex_search(out.substr(0, back), swap)) << out;
	EXPECT_TRUE(std::regex_search(out.substr(back), swap)) << out;
	EXPECT_NE(std::string::npos, out.find("GRID: -> FREEFLY (toggle press)", back)) << out;
	EXPECT_EQ(0, programrun::count(out, "GRID: bodyAllocateModel returned NULL")) << out;
	// The first-person player had no model of its own before the swap, so the restore asks for a fresh one of its
	// body (the fixture image has no model for it: the request fails and the player stays without one).
	EXPECT_EQ(1, programrun::count(out, "GRID: normal body-restore: (body=0x56 head=0x04) model=(nil) path=fresh-alloc-failed"))
		<< out;
	// Each move changed the view.
	std::string c[6];
	for (int i = 0; i < 6; i++) {
		c[i] = programrun::readFile(dir + "/c" + std::to_string(i) + ".png");
		ASSERT_FALSE(c[i].empty()) << "capture " << i << "\n" << out;
	}
	EXPECT_TRUE(c[0] != c[1]) << "ascend left the view unchanged";
	EXPECT_TRUE(c[1] != c[2]) << "forward left the view unchanged";
	EXPECT_TRUE(c[2] != c[3]) << "boost left the view unchanged";
	// The player walked in play mode.
	EXPECT_TRUE(c[4] != c[5]) << "walking left the view unchanged";
}

} // namespace
