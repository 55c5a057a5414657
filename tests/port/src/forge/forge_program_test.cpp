// The built program with the editor core: a scripted start on the default
// stage initialises the core once from the main tick and exits 0; a map
// saved by the editor's own writer into the run folder's mods directory is
// found by the mod manager's scan as a mod of the "Forge Maps" category
// folder, with a valid manifest.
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

} // namespace
