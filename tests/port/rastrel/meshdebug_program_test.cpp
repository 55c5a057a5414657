// The collision-mesh key in the built program: F10 tapped twice on the
// title by a smoke script on the fixed step (key events through the
// program's own event path, at frames of the script's count) logs the
// empty world mesh's line once per press, and the frames captured before,
// between and after the presses are the same; on the default stage the
// line gives the stage's collision mesh.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "program_run.h"
#include "screen_capture.h"

namespace {

class MeshDebugProgram : public ::testing::Test {
protected:
	void SetUp() override
	{
		unsetenv("QV_HEADLESS");
		unsetenv("SDL_VIDEODRIVER");
	}
};

TEST_F(MeshDebugProgram, F10TwiceOnTheTitleLogsTheEmptyMeshTwiceAndLeavesThePicture)
{
	ASSERT_EQ(0, system("rm -rf meshkey && mkdir -p meshkey/save"));
	// The title's legal screen stands still over these frames.
	std::ofstream("meshkey/meshkey.json") << R"({"scenario_name": "meshkey", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": 60, "type": "capture", "file": "before.png"},
		{"at_frame": 90, "type": "key", "key": "F10"},
		{"at_frame": 120, "type": "capture", "file": "once.png"},
		{"at_frame": 150, "type": "key", "key": "F10"},
		{"at_frame": 180, "type": "capture", "file": "twice.png"},
		{"at_frame": 181, "type": "exit"}]})";
	const int rc = programrun::run("meshkey", "--savedir ./save --smoke meshkey.json", "SMOKE: result=", ":", 120);
	const std::string out = programrun::readFile("meshkey/out.txt");
	ASSERT_EQ(0, rc) << out;
	const std::string line = "MESHCOL: world mesh has 0 tris, grid 0x0, ready=0";
	EXPECT_EQ(2, programrun::count(out, line)) << out;
	EXPECT_TRUE(programrun::inOrder(out, {"REPEAT: fixed step on", "SMOKE: captured frame 60 to before.png", line,
		"SMOKE: captured frame 120 to once.png", line, "SMOKE: captured frame 180 to twice.png",
		"SMOKE: result=scripted_exit"})) << out;

	screencap::Image before, once, twice;
	ASSERT_TRUE(screencap::readPng("meshkey/before.png", &before));
	ASSERT_TRUE(screencap::readPng("meshkey/once.png", &once));
	ASSERT_TRUE(screencap::readPng("meshkey/twice.png", &twice));
	EXPECT_EQ(before.rgb, once.rgb) << "no overlay is drawn";
	EXPECT_EQ(before.rgb, twice.rgb);
}

TEST_F(MeshDebugProgram, F10OnTheDefaultStageLogsItsCollisionMesh)
{
	ASSERT_EQ(0, system("rm -rf meshkey_stage && mkdir -p meshkey_stage/save"));
	// The training stage's first arrival opens the agent selection some 30 frames in, whose menu would take the key:
	// Escape closes it first.
	std::ofstream("meshkey_stage/meshkey.json") << R"({"scenario_name": "meshkey", "timeout_seconds": 120,
		"verbose": 1, "fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": 90, "type": "key", "key": "Escape"},
		{"at_frame": 150, "type": "key", "key": "F10"},
		{"at_frame": 160, "type": "exit"}]})";
	const int rc = programrun::run("meshkey_stage", "--savedir ./save --boot-stage 0x26 --smoke meshkey.json",
		"SMOKE: result=", ":", 120);
	const std::string out = programrun::readFile("meshkey_stage/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, {"REPEAT: fixed step on", "MENUPOOL: acquired agent_select",
		"MENUPOOL: released agent_select", "MESHCOL: world mesh has", "SMOKE: result=scripted_exit"})) << out;
	// The mesh the stage load finalised is the one the key reports.
	const std::string fin = "MESHCOL: world mesh finalized: ";
	const size_t f = out.find(fin);
	ASSERT_NE(std::string::npos, f) << out;
	const int tris = atoi(out.c_str() + f + fin.size());
	const size_t x = out.find(" tris, ", f) + 7;
	const std::string grid = out.substr(x, out.find(' ', x) - x);
	EXPECT_GT(tris, 0);
	EXPECT_NE(std::string::npos,
		out.find("MESHCOL: world mesh has " + std::to_string(tris) + " tris, grid " + grid + ", ready=1"))
		<< grid << "\n" << out;
}

} // namespace
