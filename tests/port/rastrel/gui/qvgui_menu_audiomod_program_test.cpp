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
//     which the pack creator lists.
// The track list holds the base game's music first, more rows than it
// shows, and a script cannot scroll it: the preview is checked in-process.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>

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

} // namespace
