// The collision-mesh key in the built program: F10 typed twice into its
// window on the title (X key events through the program's own event path,
// each once the previous one's line is in the log) logs the empty world
// mesh's line once per press, and the screen is the same before and after;
// on the default stage the line gives the stage's collision mesh.
// Keys are typed with xdotool rather than a smoke script: the script's
// clock runs while the boot job does, and taps queued before the first
// frame reach it together, as one press.
#include <gtest/gtest.h>
#include <stdlib.h>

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

std::string waitForLines(int n)
{
	return "i=0; while [ $i -lt 200 ] && [ $(grep -c 'MESHCOL: world mesh has' out.txt) -lt " + std::to_string(n)
		+ " ]; do sleep 0.05; i=$((i+1)); done; ";
}

TEST_F(MeshDebugProgram, F10TwiceOnTheTitleLogsTheEmptyMeshTwiceAndLeavesThePicture)
{
	ASSERT_EQ(0, system("rm -rf meshkey && mkdir -p meshkey/save"));
	const std::string then = "w=$(xdotool search --sync --pid $pid | head -n 1); xdotool windowfocus --sync $w; "
		"sleep 0.5; " + screencap::shellCapture("before.ppm") + "; "
		"xdotool key F10; " + waitForLines(1) + screencap::shellCapture("once.ppm") + "; "
		"xdotool key F10; " + waitForLines(2) + screencap::shellCapture("twice.ppm");
	programrun::run("meshkey", "--savedir ./save", "entering tick loop", then);
	const std::string out = programrun::readFile("meshkey/out.txt");
	const std::string line = "MESHCOL: world mesh has 0 tris, grid 0x0, ready=0";
	size_t n = 0;
	for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) {
		n++;
	}
	EXPECT_EQ(n, 2u) << out;

	screencap::Image before, once, twice;
	ASSERT_TRUE(screencap::parsePpm(programrun::readFile("meshkey/before.ppm"), &before));
	ASSERT_TRUE(screencap::parsePpm(programrun::readFile("meshkey/once.ppm"), &once));
	ASSERT_TRUE(screencap::parsePpm(programrun::readFile("meshkey/twice.ppm"), &twice));
	EXPECT_EQ(before.rgb, once.rgb) << "no overlay is drawn";
	EXPECT_EQ(before.rgb, twice.rgb);
}

TEST_F(MeshDebugProgram, F10OnTheDefaultStageLogsItsCollisionMesh)
{
	ASSERT_EQ(0, system("rm -rf meshkey_stage && mkdir -p meshkey_stage/save"));
	// The training stage's first arrival opens the agent selection, whose menu would take the key: it is closed first.
	const std::string then = programrun::closeAgentSelection() + "; w=$(xdotool search --sync --pid $pid | head -n 1); "
		"xdotool windowfocus --sync $w; xdotool key F10; " + waitForLines(1) + ":";
	programrun::run("meshkey_stage", "--savedir ./save --boot-stage 0x26", "SCENARIO.RENDER: rendered native source scene",
		then);
	const std::string out = programrun::readFile("meshkey_stage/out.txt");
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
