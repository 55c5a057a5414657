// The program's own event path, driven from outside the built program in a
// real window under Xvfb: smoke-script key taps and keys typed with xdotool
// act exactly as injecting their actions does. Nothing here pumps events:
// the program does.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "program_run.h"
#include "smoke_fixture.h"

namespace {

using programrun::readFile;

// The real window, not the headless back-end the test environment asks for.
class InputProgram : public ::testing::Test {
protected:
	void SetUp() override
	{
		unsetenv("QV_HEADLESS");
		unsetenv("SDL_VIDEODRIVER");
	}
};

// A fixed-step script that fires `events` and exits at frame `exitFrame`: the
// events land on the same frames however fast the machine runs.
std::string script(const std::string &events, int exitFrame)
{
	return "{\"scenario_name\":\"keys\",\"verbose\":1,\"timeout_seconds\":60,\"fixed_step\":true,\"seed\":1,"
		"\"input_sequence\":[" + events + ",{\"at_frame\":" + std::to_string(exitFrame) + ",\"type\":\"exit\"}]}";
}

TEST_F(InputProgram, SmokeKeyTapsOfF9AndGraveActLikeTheirActions)
{
	// F9 toggles the diagnostics window (its drawing and hiding are checked
	// by the HUD program test's captures) and GRAVE the console, whose window
	// makes the GUI draw a frame: its first overlay pass is logged.
	struct Run {
		const char *dir;
		std::string events;
	} runs[] = {
		{ "keys_tap", "{\"at_frame\":10,\"type\":\"key\",\"key\":\"F9\"},{\"at_frame\":10,\"type\":\"key\",\"scancode\":53}" },
		{ "keys_action", "{\"at_frame\":10,\"type\":\"action\",\"name\":\"DebugToggle\"},"
			"{\"at_frame\":10,\"type\":\"action\",\"name\":\"ConsoleToggle\"}" },
	};
	for (const Run &r : runs) {
		std::string out;
		ASSERT_EQ(0, smoketest::run(r.dir, script(r.events, 30), &out)) << out;
		EXPECT_NE(out.find("tap-release"), std::string::npos) << r.dir;
		// The diagnostics window's toggle runs once the frame-10 taps are in, not before.
		EXPECT_TRUE(programrun::inOrder(out, { "REPEAT: fixed step on", "SMOKE: frame 0", "tap-press",
			"GUI: diagnostics window shown" })) << r.dir;
		EXPECT_NE(out.find("qvgui: first overlay pass"), std::string::npos) << r.dir;
		// The run reports the main loop's tick CPU times with its result.
		EXPECT_NE(out.find("SMOKE: frame cpu_us median="), std::string::npos) << r.dir;
	}
}

TEST_F(InputProgram, AKeyHeldWithXdotoolMovesLikeTheHeldAction)
{
	// With verbose logging the action map reports the move pair every 120th
	// frame while it is not zero: W held forward gives (0, 1).
	const std::string want = "DIAG axis: move=0.000,1.000 aim=0.000,0.000 fwd=1 back=0 left=0 right=0";

	std::string out;
	// Pressed at frame 10 and still down at the reporting frame 121: the move pair is reported there and not before.
	ASSERT_EQ(0, smoketest::run("hold_action",
		script("{\"at_frame\":10,\"type\":\"action\",\"name\":\"MoveForward\",\"action\":\"press\"}", 130), &out)) << out;
	EXPECT_TRUE(programrun::inOrder(out, { "REPEAT: fixed step on", "SMOKE: frame 0", "SMOKE: action press id=0",
		"DIAG poll: frame=121 ", want, "SMOKE: result=scripted_exit" }));
	EXPECT_EQ(1, programrun::count(out, want)) << out;

	ASSERT_EQ(0, system("rm -rf hold_key && mkdir -p hold_key/save"));
	// The window takes the focus, then W stays down until a reporting frame has logged the move pair (the program
	// runs on its paced clock here: real keys arrive on the wall clock).
	const std::string type = "w=$(xdotool search --sync --pid $pid | head -n 1); xdotool windowfocus --sync $w; "
		"xdotool keydown w; " + programrun::awaitLine("DIAG axis: move=0.000,1.000", 600) + "xdotool keyup w";
	ASSERT_EQ(0, programrun::run("hold_key", "--savedir ./save --verbose", "entering tick loop", type))
		<< readFile("hold_key/out.txt");
	EXPECT_NE(readFile("hold_key/out.txt").find(want), std::string::npos) << readFile("hold_key/out.txt");
}

TEST_F(InputProgram, AVirtualControllerButtonFiresItsAction)
{
	// A virtual pad preloaded into the program appears once the tick loop
	// runs and holds button A; the program opens it as its pad and its own
	// event pump turns the press into the action the active context binds.
	const char *bin = getenv("QV_BINARY_DIR");
	const std::string lib = std::string(bin ? bin : ".") + "/lib/libqv_virtual_pad_preload.so";
	ASSERT_FALSE(readFile(lib).empty()) << lib;
	const char *asan = getenv("ASAN_OPTIONS");
	const std::string oldAsan = asan ? asan : "";
	ASSERT_EQ(0, system("rm -rf pad_press && mkdir -p pad_press/save"));
	char cwd[4096];
	ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
	setenv("QV_TEST_PAD_TRIGGER", (std::string(cwd) + "/pad_press/press").c_str(), 1);
	setenv("LD_PRELOAD", lib.c_str(), 1);
	// The preloaded library comes before the sanitizer's runtime.
	setenv("ASAN_OPTIONS", (oldAsan + ":verify_asan_link_order=0").c_str(), 1);
	const int rc = programrun::run("pad_press", "--savedir ./save --verbose", "entering tick loop",
		"touch press; i=0; while [ $i -lt 150 ] && ! grep -q 'DIAG btn: SDL btn=0 .* UP' out.txt; do sleep 0.1; i=$((i+1)); done");
	unsetenv("LD_PRELOAD");
	unsetenv("QV_TEST_PAD_TRIGGER");
	setenv("ASAN_OPTIONS", oldAsan.c_str(), 1);
	const std::string out = readFile("pad_press/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, { "entering tick loop", "input: assigned controller", "(QV test pad)",
		"DIAG btn: SDL btn=0 player=0", "DOWN", "DIAG fireVk: vk=", "player=0 -> IMC '", ") DOWN",
		"DIAG btn: SDL btn=0 player=0", "UP" }));
}

} // namespace
