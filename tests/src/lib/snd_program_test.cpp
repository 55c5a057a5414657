// The sound start-up on the built program: the fixture ROM's banks and
// sequence table become the sound system, its audio frames reach the
// device (SDL's disk driver), "-nomp3" turns voice lines off and
// "--no-sound" builds nothing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "program_run.h"

namespace {

std::string runProgram(const std::string &dir, const std::string &args)
{
	system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str());
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", "audio.raw", 1);
	// Run a second past the start of the tick loop so frames are queued.
	programrun::run(dir, "--savedir ./save --verbose --no-net " + args, "entering tick loop", "sleep 1");
	unsetenv("SDL_DISKAUDIOFILE");
	return programrun::readFile(dir + "/out.txt");
}

} // namespace

TEST(SndProgram, BuildsTheSoundSystemFromTheRomBanksAndItsFramesReachTheDevice)
{
	std::string out = runProgram("prog_snd", "");
	EXPECT_NE(std::string::npos, out.find("SND: sound system ready: 7 sounds, 2 sequences, voice lines on")) << out;
	EXPECT_EQ(std::string::npos, out.find("bank refused")) << out;
	// 22050 frames of 4 bytes a second: well over a tenth of a second made it.
	EXPECT_GT(programrun::readFile("prog_snd/audio.raw").size(), 22050u * 4 / 10);

	out = runProgram("prog_snd_nomp3", "-nomp3");
	EXPECT_NE(std::string::npos, out.find("SND: sound system ready: 7 sounds, 2 sequences, voice lines off")) << out;

	out = runProgram("prog_snd_off", "--no-sound");
	EXPECT_EQ(std::string::npos, out.find("SND: sound system ready")) << out;
	EXPECT_TRUE(programrun::readFile("prog_snd_off/audio.raw").empty());
}
