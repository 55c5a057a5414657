// The hub's Audio Mods tool in the built program on the fixture image, on
// the fixed step, walked by smoke scripts from the main menu's "Mods":
//   - an MP3 made by lame and a WAV made by sox, both in the run's base
//     folder, imported as "Theme" and "Outro" (Music): the import and
//     auto-enable lines, "mods/theme" holding the copy and an "audio.ini"
//     python3's configparser reads (category 1);
//   - restarted: the mod manager loads the import again and the pack
//     creator lists the track; a pack "Duo" of both tracks is created;
//   - restarted without the two imports: the pack alone registers its two
//     tracks (its "music.ini" files name "duo:track0" and "duo:track1"),
//     which the pack creator lists;
//   - "Play" on the imported track, its row scrolled into the list's view
//     by the keyboard: the device's output (SDL's disk driver) is the MP3
//     as mpg123 decodes it, and the tool notices the track's end.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "audio_fixture.h"
#include "program_run.h"

namespace {

/* Clicks the input labelled label in the hub and replaces its text. */
void field(programrun::FrameKeyScript &s, const char *label, const std::string &t)
{
	s.item("##modhub", label, 12);
	s.scancode(77, 3); // End
	s.key("Backspace", 48, 3);
	// No Return: the hub's focused Close would take it. The next click ends the edit.
	s.text(t.c_str(), 12);
}

constexpr int kStart = 60;

/* The capture without the device's silent stretches (an underrun fills whole zero frames; a sweep has none). */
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

void writeFile(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::binary) << text;
}

int sh(const std::string &cmd)
{
	return system(cmd.c_str());
}

std::string runScript(const std::string &dir, const programrun::FrameKeyScript &s, int *rc)
{
	writeFile(dir + "/script.json", s.json("audio mods", 240));
	*rc = programrun::run(dir, "--savedir ./save --smoke script.json --main-menu", "(never printed)", ":", 300);
	return programrun::readFile(dir + "/out.txt");
}

programrun::FrameKeyScript openTool(void)
{
	programrun::FrameKeyScript s{ kStart, "" };
	s.item("##main_menu", "Mods", 60);
	s.item("##modhub", "Audio Mods", 30);
	return s;
}

TEST(AudioModProgram, AnImportSurvivesARestartAndAPackOfTwoRegistersBothTracks)
{
	const std::string dir = "audiomod_program";
	ASSERT_EQ(0, sh("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods'"));
	writeFile(dir + "/mods/.qvmod-migration-done", "done\n");
	// A window tall enough for the whole page: the script clicks only what is drawn.
	writeFile(dir + "/save/qv.ini", "[Video]\nDefaultFullscreen=0\nScanlines=0\nDefaultWidth=1280\nDefaultHeight=960\n");
	ASSERT_EQ(0, sh("cd '" + dir + "' && sox -n -r 44100 -c 2 -b 16 outro.wav synth 1 sine 300-900 vol 0.5 && "
					"lame --quiet -b 128 outro.wav theme.mp3"))
		<< "sox and lame are installed by scripts/setup.sh";

	// 1: both files imported (relative paths name the base folder).
	programrun::FrameKeyScript s = openTool();
	field(s, "aud_imppath", "theme.mp3");
	field(s, "aud_impname", "Theme");
	s.item("##modhub", "Import", 30);
	field(s, "aud_imppath", "outro.wav");
	field(s, "aud_impname", "Outro");
	s.item("##modhub", "Import", 30);
	s.wait(12).exit();
	int rc = -1;
	std::string out = runScript(dir, s, &rc);
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, { "MODHUB: opened", "AUDIOMOD: refreshed, ",
		"Imported 'Theme' as theme:audio", "AUDIOMOD: auto-enabled mod 'theme' so it survives restart",
		"AUDIOMOD: auto-enabled mod 'outro' so it survives restart" }))
		<< out;
	EXPECT_EQ(0, sh("cmp -s '" + dir + "/theme.mp3' '" + dir + "/mods/theme/theme.mp3'"));
	EXPECT_EQ(0, sh("python3 -c 'import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1]); "
					"a=c[\"audio\"]; assert (a[\"name\"],a[\"category\"],a[\"file_path\"])==(\"Theme\",\"1\",\"theme.mp3\"),"
					" dict(a)' '" + dir + "/mods/theme/audio.ini'"));
	EXPECT_EQ(0, sh("python3 -c 'import json,sys; ids=json.load(open(sys.argv[1])); "
					"assert sorted(ids)==[\"outro\",\"theme\"], ids' '" + dir + "/save/mods-enabled.json'"))
		<< programrun::readFile(dir + "/save/mods-enabled.json");

	// 2: the next start loads the import and lists it; a pack of both tracks.
	s = openTool();
	s.item("##modhub", "Open Pack Creator", 12);
	s.item("##modhub", "Theme", 12);
	field(s, "pk_name", "Duo");
	s.item("##modhub", "All", 12).item("##modhub", "Create Pack", 30);
	s.wait(12).exit();
	out = runScript(dir, s, &rc);
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, { "modmgr: registered audio mod 'theme' -> ", "MODHUB: opened",
		"SMOKE: item 'Theme' in '##modhub' clicked", "SMOKE: item 'Create Pack' in '##modhub' clicked",
		"AUDIOMOD: created pack 'Duo' -> mods/duo/ (2 tracks)", "AUDIOMOD: auto-enabled mod 'duo' so it survives restart" }))
		<< out;
	for (int n = 0; n < 2; n++) {
		const std::string ini = dir + "/mods/duo/audio/music/duo_track" + std::to_string(n) + "/music.ini";
		EXPECT_EQ(0, sh("python3 -c 'import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1]); "
						"assert c[\"audio\"][\"catalog_id\"]==sys.argv[2], dict(c[\"audio\"])' '" + ini + "' duo:track"
			+ std::to_string(n)));
	}
	EXPECT_EQ(0, sh("python3 -c 'import json,sys; m=json.load(open(sys.argv[1])); assert m[\"id\"]==\"duo\" and "
					"[c[\"catalog_id\"] for c in m[\"components\"]]==[\"duo:track0\",\"duo:track1\"], m' '" + dir
		+ "/mods/duo/mod.json'"));

	// 3: without the imports the pack alone provides both tracks.
	ASSERT_EQ(0, sh("rm -rf '" + dir + "/mods/theme' '" + dir + "/mods/outro'"));
	s = openTool();
	s.item("##modhub", "Open Pack Creator", 12).item("##modhub", "Theme", 12).item("##modhub", "Outro", 12);
	s.wait(12).exit();
	out = runScript(dir, s, &rc);
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, { "modmgr: loading mod 'duo'",
		"assetcatalog_scanner: folder duo: 2 external-layout/.qv* descriptors registered", "MODHUB: opened",
		"SMOKE: item 'Theme' in '##modhub' clicked", "SMOKE: item 'Outro' in '##modhub' clicked" }))
		<< out;
	EXPECT_EQ(std::string::npos, out.find("AUDIOMOD: imported")) << out;
}

TEST(AudioModProgram, PlayingAnImportedTrackSendsItToTheDevice)
{
	const std::string dir = "audiomod_play_program";
	ASSERT_EQ(0, sh("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods'"));
	writeFile(dir + "/mods/.qvmod-migration-done", "done\n");
	writeFile(dir + "/save/qv.ini", "[Video]\nDefaultFullscreen=0\nScanlines=0\nDefaultWidth=1280\nDefaultHeight=960\n");
	// Two seconds of rising and falling sweeps: only the right alignment correlates.
	ASSERT_EQ(0, sh("cd '" + dir + "' && sox -n -r 44100 -c 2 -b 16 tone.wav synth 2 sine 200-2000 sine 1500-300 vol 0.5 && "
					"lame --quiet -b 192 tone.wav theme.mp3 && mpg123 -q -w ref.wav theme.mp3 && sox ref.wav -r 22050 ref22.wav"))
		<< "sox, lame and mpg123 are installed by scripts/setup.sh";

	// The import's row comes after the base game's music, below the list's fold: a base row takes the keyboard
	// focus and End moves it to the last row, which the list scrolls wholly into view (at the window's fractional
	// interface scale too).
	programrun::FrameKeyScript s = openTool();
	field(s, "aud_imppath", "theme.mp3");
	field(s, "aud_impname", "Theme");
	s.item("##modhub", "Import", 30);
	s.item("##modhub", "Vantis Combat", 12).scancode(77, 8);
	s.item("##modhub", "Theme", 12).item("##modhub", "Play", 30);
	// The track's end is the device's: the run is watched until the player says so.
	s.wait(100000).exit();
	writeFile(dir + "/script.json", s.json("audio preview", 240));
	remove((dir + "/audio.raw").c_str());
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", "audio.raw", 1);
	// The player is ahead of the device by its queue: the run goes on until the device has written another half
	// second (11025 frames of four bytes) and the tool has seen the end.
	const int rc = programrun::run(dir, "--savedir ./save --smoke script.json --main-menu", "modmusic: track finished",
		"s0=$(stat -c %s audio.raw); " + programrun::awaitUntil("{ [ $(stat -c %s audio.raw) -ge $((s0 + 44100)) ] && "
			"grep -q 'AUDIOMOD: status: Track finished' out.txt; }") + ":", 240);
	unsetenv("SDL_DISKAUDIOFILE");
	unsetenv("SDL_AUDIODRIVER");
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, { "Imported 'Theme' as theme:audio", "SMOKE: item 'Vantis Combat' in '##modhub' clicked",
		"SMOKE: item 'Theme' in '##modhub' clicked", "SMOKE: item 'Play' in '##modhub' clicked", "modmusic: playing '",
		"/mods/theme/theme.mp3' (88200 samples, 2.0 sec)", "AUDIOMOD: status: Playing: Theme", "modmusic: track finished",
		"AUDIOMOD: status: Track finished" }))
		<< out;

	// The device's output is the MP3 as mpg123 decodes it, at the device's rate: the track starts at the first
	// sounding frame (the fixture's interface sounds are silent), a few frames either way.
	const std::vector<short> heard = sounding(audiofix::readCapture(dir + "/audio.raw"));
	const audiofix::Pcm want = audiofix::readWav(dir + "/ref22.wav");
	ASSERT_EQ(2, want.channels);
	ASSERT_GE(heard.size(), want.samples.size() * 99 / 100) << "the capture holds the whole track";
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
}

} // namespace
