/*
 * Mod music on the released program, on the fixture stage (packaged as solo stage 0x26): an enabled folder mod holds a song archive (the
 * exported layout, its data member a lame MP3) carrying the id of the stage's primary track. The stage's track start
 * plays the MP3 instead of the sequence, the device's output (SDL's disk driver) is the MP3 as mpg123 decodes it
 * resampled by sox, and the track finishes on its own. The same archive holding a sequence source instead
 * ("sequence.json", "sequence.mid" and "music.ini") compiles to the size and event count of the python reference
 * compiler.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "audio_fixture.h"
#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\nTextureFilter=0\n";

/* Stage 0x26's primary track, 13, as the catalog names it. */
const char *const kTrackId = "base:track_zidududivi_institute";

/* The song archive in the exported layout (music.ini, the manifest, members), zipped by python3. */
std::string songArchiveCommand(const std::string &dir, const std::string &ini, const std::vector<std::string> &members)
{
	std::ofstream(dir + "/music.ini") << ini;
	std::ofstream(dir + "/manifest.json") << R"({"qv_kind": "song", "qv_schema_version": 1, "id": ")" << kTrackId
										  << R"("})";
	std::string cmd = "mkdir -p '" + dir + "/mods/musmod/audio/music' && cd '" + dir + "' && /usr/bin/python3 -c \""
		"import sys, zipfile; z = zipfile.ZipFile('mods/musmod/audio/music/theme.qvsong', 'w'); "
		"z.write('music.ini', 'music.ini'); z.write('manifest.json', '_meta/manifest.json')";
	for (const std::string &m : members) {
		cmd += "; z.write('" + m + "', '" + m + "')";
	}
	return cmd + "\"";
}

/* The capture without the device's silent stretches (underruns fill whole zero frames; the sweep has none). */
std::vector<short> sounding(const std::vector<int16_t> &s)
{
	std::vector<short> out;
	const size_t frames = s.size() / 2;
	size_t f = 0;
	while (f < frames) {
		size_t run = 0;
		while (f + run < frames && s[2 * (f + run)] == 0 && s[2 * (f + run) + 1] == 0) {
			run++;
		}
		if (run >= 4) {
			f += run;
			continue;
		}
		for (size_t i = 0; i < (run ? run : 1); i++, f++) {
			out.push_back(s[2 * f]);
			out.push_back(s[2 * f + 1]);
		}
	}
	return out;
}

TEST(ModMusicProgram, AModMp3PlaysForTheStageTrackAndASequenceSourceCompiles)
{
	const std::string dir = "modmusic_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x26 --spawn 0 --weapon-set").c_str()));
	// Two seconds of rising and falling sweeps, so that only the right alignment correlates.
	ASSERT_EQ(0, system(("cd '" + dir + "' && sox -n -r 44100 -c 2 -b 16 tone.wav synth 2 sine 200-2000 sine 1500-300 "
						 "vol 0.5 && lame --quiet -b 192 tone.wav track.mp3 && mpg123 -q -w ref.wav track.mp3 && "
						 "sox ref.wav -r 22050 ref22.wav").c_str()))
		<< "sox, lame and mpg123 are installed by scripts/setup.sh";
	ASSERT_EQ(0, system(songArchiveCommand(dir, "[music]\ncatalog_id = " + std::string(kTrackId)
			+ "\ncategory = music\nfile_path = track.mp3\n", {"track.mp3"}).c_str()));
	std::ofstream(dir + "/mods/.qvmod-migration-done") << "done\n";
	std::ofstream(dir + "/mods/musmod/mod.json") << R"({"id":"musmod","name":"Music","version":"1.0.0"})";
	std::ofstream(dir + "/save/mods-enabled.json") << "[\"musmod\"]\n";
	// Leaving the menu Escape opens on this stage (its agent selection) starts the stage's primary track (the AI
	// command that starts a stage's default tracks is stepped over until the characters' commands have it); the run
	// ends once the track has.
	std::ofstream(dir + "/play.json") << R"({"scenario_name": "music", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [{"at_frame": 30, "type": "key", "key": "Escape"},
		{"at_frame": 60, "type": "key", "key": "Escape"}, {"at_frame": 100000, "type": "exit"}]})";

	// The track's end is the device's: the run is watched until the player says so, then asked to quit.
	remove((dir + "/audio.raw").c_str());
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", "audio.raw", 1);
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x26 --smoke play.json",
		"modmusic: track finished", ":", 120);
	unsetenv("SDL_DISKAUDIOFILE");
	unsetenv("SDL_AUDIODRIVER");
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	EXPECT_TRUE(programrun::inOrder(log, {"REPEAT: fixed step on", "modmgr: loading mod 'musmod'",
		"MENUPOOL: released agent_select", "MUSIC: musicStartPrimary track=13", "modmusic: loading '", "/mods/musmod/audio/music/theme.qvsong::track.mp3'",
		"modmusic: playing '", " (88200 samples, 2.0 sec)",
		"CATALOG: music sequence 13 -> public audio source \"", "theme.qvsong::track.mp3\" (entry ",
		"modmusic: track finished"}))
		<< log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;

	const std::vector<short> heard = sounding(audiofix::readCapture(dir + "/audio.raw"));
	const audiofix::Pcm want = audiofix::readWav(dir + "/ref22.wav");
	ASSERT_EQ(2, want.channels);
	ASSERT_GT(heard.size(), want.samples.size() / 2) << "the capture holds the track";
	// The first sounding frames of both are the track's start; the best of a few frames either way is taken.
	size_t first = 0;
	while (first < want.samples.size() && want.samples[first] == 0) {
		first++;
	}
	first &= ~(size_t)1;
	double best = -1.0;
	for (int d = -64; d <= 64; d++) {
		const long at = (long)first + 2 * d;
		if (at < 0) {
			continue;
		}
		const size_t n = std::min(heard.size(), want.samples.size() - (size_t)at);
		best = std::max(best, audiofix::correlation(heard.data(), want.samples.data() + at, n));
	}
	EXPECT_GT(best, 0.9);

	// The same archive as a sequence source: the stage's track compiles it.
	const std::string json = R"({"events": [{"tick":0,"track":0,"type":"tempo","tempo_us":500000},)"
							 R"({"tick":0,"track":0,"type":"midi","status":144,"byte1":60,"byte2":100,"duration":96},)"
							 R"({"tick":96,"track":0,"type":"loop_start","loop_count":3},)"
							 R"({"tick":192,"track":0,"type":"loop_end"},{"tick":200,"track":0,"type":"track_end"}]})";
	std::ofstream(dir + "/sequence.json") << json;
	std::ofstream(dir + "/sequence.mid") << "MThd";
	ASSERT_EQ(0, system(songArchiveCommand(dir, "[music]\ncatalog_id = " + std::string(kTrackId)
			+ "\ncategory = music\nfile_path = sequence.mid\ndivision = 96\n", {"sequence.mid", "sequence.json"}).c_str()));
	const char *src = getenv("QV_SOURCE_DIR");
	ASSERT_EQ(0, system(("/usr/bin/python3 '" + std::string(src ? src : ".") + "/tests/fixtures/seqcompile.py' '" + dir
		+ "/sequence.json' 96 '" + dir + "/ref.bin'").c_str()));
	const size_t refBytes = audiofix::readFile(dir + "/ref.bin").size();
	ASSERT_GT(refBytes, 68u);
	const int rc2 = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x26 --smoke play.json",
		"public sequence source", ":", 120);
	const std::string log2 = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc2) << log2;
	EXPECT_NE(std::string::npos, log2.find("CATALOG: music sequence 13 -> public sequence source mid=\"")) << log2;
	EXPECT_NE(std::string::npos, log2.find("theme.qvsong::sequence.json\" (5 events, " + std::to_string(refBytes)
											   + " bytes)"))
		<< log2;
	EXPECT_EQ(std::string::npos, log2.find("modmusic: playing")) << log2;
}

} // namespace
