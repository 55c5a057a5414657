// Runs the built program as a person would: three starts with a hand-edited
// settings file, then looks at the logs and the settings left behind. Each
// run opens the window, reaches the main loop and is asked to quit.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>

#include "program_run.h"
#include "slow_rom_open.h"

namespace {

using programrun::readFile;

TEST(Program, ThreeRunsRotateLogsAndKeepUnknownSettings)
{
	ASSERT_EQ(0, system("rm -rf run3 && mkdir -p run3/save"));
	std::ofstream("run3/save/qv.ini") << "; mine\n[Mystery.Box]\nfoo = bar baz\n[Game]\nMemorySize=4096\n";
	for (int i = 0; i < 3; i++) {
		ASSERT_EQ(0, programrun::run("run3", "--savedir ./save")) << readFile("run3/out.txt");
	}
	for (const char *name : { "qv-client.log", "qv-client.1.log", "qv-client.2.log" }) {
		std::string log = readFile(std::string("run3/logs/game client/") + name);
		EXPECT_NE(log.find("version: "), std::string::npos) << name;
		EXPECT_NE(log.find("] shutdown\n"), std::string::npos) << name;
	}
	std::string ini = readFile("run3/save/qv.ini");
	// Spaces after "=" are part of a value and survive the round trip.
	EXPECT_NE(ini.find("\n[Mystery.Box]\nfoo= bar baz\n"), std::string::npos) << ini;
	EXPECT_NE(ini.find("[Game]\nMemorySize=2048\n"), std::string::npos) << ini;
	EXPECT_NE(ini.find("[Debug]\nVerboseLogging=0\nLogChannelMask=65535\n"), std::string::npos);
}

TEST(Program, DedicatedServerLogsUnderItsOwnName)
{
	ASSERT_EQ(0, system("rm -rf rundedi && mkdir -p rundedi/save"));
	ASSERT_EQ(0, programrun::run("rundedi", "--savedir ./save --dedicated")) << readFile("rundedi/out.txt");
	EXPECT_NE(readFile("rundedi/logs/game client/qv-server.log").find("shutdown"), std::string::npos);
}

// Headless (this test's environment asks for it: no window pumps events),
// SIGTERM must still end the run as closing the window does.
TEST(Program, SigtermEndsAHeadlessRunAndADedicatedServerWithinASecond)
{
	for (const char *args : { "", "--dedicated" }) {
		const std::string dir = std::string("runterm") + (args[0] ? "_dedi" : "");
		ASSERT_EQ(0, system(("rm -rf " + dir + " && mkdir -p " + dir + "/save").c_str()));
		// The first start's extraction runs on its own beforehand: on a loaded machine it can outlast the
		// wait for the tick loop, and the signal would land in the boot job instead (a case of its own below).
		const std::string extract = "cd " + dir + " && ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" '" + programrun::program()
			+ "' --savedir ./save --extract-assets-only " + programrun::withFixtureRom(dir, "") + " > extract.txt 2>&1";
		ASSERT_EQ(0, system(extract.c_str())) << readFile(dir + "/extract.txt");
		// The leak scan at exit is the sanitizer's work, not the program's: left out of the timed run.
		const std::string run = "cd " + dir + " && { ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" '" + programrun::program() + "' --savedir ./save " + args + " "
			+ programrun::withFixtureRom(dir, "") + " > out.txt 2>&1 & pid=$!; i=0; "
			"while [ $i -lt 2400 ] && ! grep -qs 'entering tick loop' out.txt; do sleep 0.1; i=$((i+1)); done; "
			"t0=$(date +%s%N); kill -TERM $pid; wait $pid; rc=$?; echo $(( ($(date +%s%N) - t0) / 1000000 )) > ms.txt; "
			"exit $rc; }";
		const int rc = system(run.c_str());
		const std::string out = readFile(dir + "/out.txt");
		ASSERT_TRUE(WIFEXITED(rc)) << out;
		EXPECT_EQ(0, WEXITSTATUS(rc)) << args << "\n" << out;
		EXPECT_LT(atoi(readFile(dir + "/ms.txt").c_str()), 1000) << args;
		const size_t quit = out.find("SYS: quit requested");
		ASSERT_NE(std::string::npos, quit) << out;
		EXPECT_NE(std::string::npos, out.find("] shutdown\n", quit)) << out;
		EXPECT_NE(std::string::npos, out.find("MEMPC [shutdown]", quit)) << out; // the last step before SDL
	}
}

// SIGTERM while the boot job still runs (a first start slowed at the ROM's
// opening): the job is stopped and joined, and the run ends with 0 without
// a crash.
TEST(Program, SigtermDuringBootStopsTheBootJobAndEndsWithZero)
{
	ASSERT_EQ(0, system("rm -rf runtermboot && mkdir -p runtermboot/save"));
	int rc;
	{
		slowrom::SlowRomOpen slow("runtermboot");
		ASSERT_TRUE(slow.ok);
		const std::string run = "cd runtermboot && { '" + programrun::program() + "' --savedir ./save "
			+ programrun::withFixtureRom("runtermboot", "") + " > out.txt 2>&1 & pid=$!; i=0; "
			"while [ $i -lt 300 ] && ! grep -q 'BOOT_POOL: spawned' out.txt; do sleep 0.1; i=$((i+1)); done; "
			"sleep 0.5; kill -TERM $pid; wait $pid; }";
		rc = system(run.c_str());
	}
	const std::string out = readFile("runtermboot/out.txt");
	ASSERT_TRUE(WIFEXITED(rc)) << out;
	EXPECT_EQ(0, WEXITSTATUS(rc)) << out;
	EXPECT_NE(std::string::npos, out.find("BOOT: quit requested; stopping the boot job")) << out;
	EXPECT_EQ(std::string::npos, out.find("entering tick loop")) << out;
	EXPECT_EQ(std::string::npos, out.find("FATAL")) << out;
}

// The X server goes away under the running main loop: the program notices
// the broken connection, says so, shuts down in order and ends with 1 instead
// of spinning in Xlib's exit on the dead connection. It runs on an Xvfb of
// its own (the server picks a free display number) that the test then ends.
TEST(Program, LosingTheDisplayEndsTheRunWithOneInOrder)
{
	const std::string dir = "runxgone";
	ASSERT_EQ(0, system(("rm -rf " + dir + " && mkdir -p " + dir + "/save").c_str()));
	// The first start's extraction needs no display; done beforehand so the wait below is only for the window.
	const std::string extract = "cd " + dir + " && ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" '" + programrun::program()
		+ "' --savedir ./save --extract-assets-only " + programrun::withFixtureRom(dir, "") + " > extract.txt 2>&1";
	ASSERT_EQ(0, system(extract.c_str())) << readFile(dir + "/extract.txt");
	const std::string run = "cd " + dir + " && { Xvfb -displayfd 5 -nolisten tcp -screen 0 640x480x24 5>display.txt "
		"2>xvfb.txt & xpid=$!; i=0; "
		"while [ $i -lt 600 ] && ! grep -qs '[0-9]' display.txt; do sleep 0.1; i=$((i+1)); done; "
		"DISPLAY=:$(head -n1 display.txt) env -u SDL_VIDEODRIVER -u QV_HEADLESS "
		"ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" '" + programrun::program() + "' --savedir ./save "
		+ programrun::withFixtureRom(dir, "") + " > out.txt 2>&1 & pid=$!; i=0; "
		"while [ $i -lt 2400 ] && kill -0 $pid 2>/dev/null && ! grep -qs 'entering tick loop' out.txt; do "
		"sleep 0.1; i=$((i+1)); done; "
		"kill -TERM $xpid; wait $xpid; i=0; "
		"while [ $i -lt 600 ] && kill -0 $pid 2>/dev/null; do sleep 0.1; i=$((i+1)); done; "
		"if kill -0 $pid 2>/dev/null; then echo yes > hung.txt; kill -KILL $pid; fi; "
		"wait $pid; }";
	const int rc = system(run.c_str());
	const std::string out = readFile(dir + "/out.txt");
	ASSERT_NE(std::string::npos, out.find("entering tick loop")) << readFile(dir + "/xvfb.txt") << out;
	EXPECT_EQ("", readFile(dir + "/hung.txt")) << "still running 60 s after its display went away\n" << out;
	ASSERT_TRUE(WIFEXITED(rc)) << out;
	EXPECT_EQ(1, WEXITSTATUS(rc)) << out;
	const std::string display = readFile(dir + "/display.txt");
	EXPECT_TRUE(programrun::inOrder(out, { "entering tick loop",
		"SYS: lost the connection to display :" + display.substr(0, display.find('\n')) + "; ending the run",
		"] shutdown\n", "MEMPC [shutdown]" }));
	EXPECT_NE(std::string::npos, readFile(dir + "/save/qv.ini").find("[Debug]")) << out;
}

// The per-user folder of a home path too long for the path buffers: the
// program falls back to the working folder and saves its settings there.
TEST(Program, AnOverlongHomeGivesAUsableSaveFolder)
{
	ASSERT_EQ(0, system("rm -rf runhome && mkdir -p runhome"));
	char cwd[4096];
	ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
	std::string home = std::string(cwd) + "/runhome/xdg";
	while (home.size() < 1200) {
		home += "/" + std::string(150, 'h');
	}
	home.resize(1200);
	setenv("XDG_DATA_HOME", home.c_str(), 1);
	const int rc = programrun::run("runhome", "");
	unsetenv("XDG_DATA_HOME");
	const std::string out = readFile("runhome/out.txt");
	EXPECT_EQ(0, rc) << out;
	EXPECT_NE(std::string::npos, out.find("using the working folder")) << out;
	EXPECT_NE(std::string::npos, out.find("save dir: .\n")) << out;
	EXPECT_NE(std::string::npos, readFile("runhome/qv.ini").find("[Debug]")) << out;
}

// Started from a folder that is neither its base nor its save folder, the
// program writes nothing there: the log and the mods folder (with its
// migration mark) go into the base folder.
TEST(Program, StartedFromAnotherFolderWritesNothingThere)
{
	ASSERT_EQ(0, system("rm -rf runelse runelse_base && mkdir -p runelse runelse_base/save"));
	char cwd[4096];
	ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
	const std::string base = std::string(cwd) + "/runelse_base";
	const std::string args = programrun::withFixtureRom("runelse_base", "") + " --savedir '" + base + "/save'";
	ASSERT_EQ(0, programrun::run("runelse", args)) << readFile("runelse/out.txt");
	// The test's own capture of the output is all the folder holds.
	EXPECT_EQ("out.txt\n", programrun::output("ls -A runelse"));
	const std::string log = readFile("runelse_base/logs/game client/qv-client.log");
	EXPECT_NE(std::string::npos, log.find("version: ")) << "the lines before the base folder was known";
	EXPECT_NE(std::string::npos, log.find("] shutdown\n"));
	EXPECT_EQ("", programrun::output("test -f 'runelse_base/mods/.qvmod-migration-done' || echo missing"));
}

} // namespace
