// The tune screen in the built program on the fixture image, on the fixed
// step so each frame-keyed event meets the screen it is for: "--main-menu"
// opens the main menu, Play and Combat Simulator open the solo room, the
// room's "Select Music..." opens the tune screen, its "Back" brings the
// room back and the room takes the next click (every item is found). With
// a mod holding a song archive, the mod track's preview plays its MP3 and
// Back ends it and starts the menu music again.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>

#include <string>

#include "program_run.h"
#include "smoke_fixture.h"

namespace {

const char *const kSettings = "[Video]\nDefaultFullscreen=0\n";
// "--main-menu" opens the menu at frame 6 of the hub stage; the first event comes once the menu has the keys.
constexpr int kStart = 60;

TEST(MpSettingsProgram, RoomSelectMusicOpensTheTuneScreenAndBackReturnsToTheRoom)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	programrun::FrameKeyScript s{ kStart, {} };
	s.item("##main_menu", "Play", 36).item("##main_menu", "Combat Simulator", 48);
	// Select Music... stands below the view at the end of the settings: the click on the time slider gives the
	// keyboard its place, and moving down the settings scrolls the button into view.
	s.item("##room_interior", "Time (min)").key("Down", 24, 4);
	s.item("##room_interior", "Select Music...", 48);
	s.item("##qvms_tunes", "Shuffle").item("##qvms_tunes", "Back", 48);
	s.item("##room_interior", "Add Bot  (0 / 31)").exit();
	std::string out;
	const int rc = smoketest::runWithSettings("mpsettings_smoke", kSettings, s.json("select tunes", 120), &out, "--main-menu");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "qvgui_menu_mpsettings: registered", "MENU_IMGUI: room OPEN (solo=1)",
			"MENU.GRAPH.FIRE source=room edge=select_music", "SELECTTUNES: open",
			"MENU.GRAPH.FIRE source=mp_tunes edge=back" }))
		<< out;
	EXPECT_EQ(1, programrun::count(out, "SELECTTUNES: open")) << out;
	EXPECT_EQ(std::string::npos, out.find("SMOKE: no GUI item")) << out;
	EXPECT_EQ(std::string::npos, out.find("ERROR: AddressSanitizer")) << out;
	EXPECT_EQ(std::string::npos, out.find("runtime error")) << out;
}

TEST(MpSettingsProgram, AModTracksPreviewPlaysItsFileAndBackBringsTheMenuMusicBack)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const std::string dir = "mpsettings_modtrack";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods/musmod/audio/music'")
							.c_str()));
	std::ofstream(dir + "/save/qv.ini", std::ios::binary) << kSettings;
	// A mod of one song: its archive in the exported layout (settings, manifest, a two-second MP3), zipped by python3.
	std::ofstream(dir + "/music.ini") << "[music]\ncatalog_id = musmod:theme\ncategory = music\nname = Test Theme\n"
										 "file_path = track.mp3\n";
	std::ofstream(dir + "/manifest.json") << R"({"qv_kind": "song", "qv_schema_version": 1, "id": "musmod:theme"})";
	ASSERT_EQ(0, system(("cd '" + dir + "' && sox -n -r 44100 -c 2 -b 16 tone.wav synth 2 sine 300 vol 0.5 && "
						 "lame --quiet -b 128 tone.wav track.mp3 && /usr/bin/python3 -c \"import zipfile; "
						 "z = zipfile.ZipFile('mods/musmod/audio/music/theme.qvsong', 'w'); "
						 "z.write('music.ini', 'music.ini'); z.write('manifest.json', '_meta/manifest.json'); "
						 "z.write('track.mp3', 'track.mp3')\"").c_str()))
		<< "sox and lame are installed by scripts/setup.sh";
	std::ofstream(dir + "/mods/.qvmod-migration-done") << "done\n";
	std::ofstream(dir + "/mods/musmod/mod.json") << R"({"id":"musmod","name":"Music","version":"1.0.0"})";
	std::ofstream(dir + "/save/mods-enabled.json") << "[\"musmod\"]\n";

	programrun::FrameKeyScript s{ kStart, {} };
	s.item("##main_menu", "Play", 36).item("##main_menu", "Combat Simulator", 48);
	s.item("##room_interior", "Time (min)").key("Down", 24, 4);
	s.item("##room_interior", "Select Music...", 48);
	// Folding the fixture's seven base tracks leaves the mod row's preview button the first one shown.
	s.item("##qvms_tunes", "Base Game (7)").item("##qvms_tunes", ">", 60).item("##qvms_tunes", "Back", 48);
	s.item("##room_interior", "Add Bot  (0 / 31)").exit();
	std::ofstream(dir + "/script.json", std::ios::binary) << s.json("select tunes", 120);
	const int rc = programrun::run(dir, "--savedir ./save --smoke script.json --main-menu", "(never printed)", ":", 180);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "modmgr: loading mod 'musmod'", "MENU_IMGUI: room OPEN (solo=1)", "SELECTTUNES: open",
			"base_tracks=7 mod_tracks=1", "modmusic: playing './mods/musmod/audio/music/theme.qvsong::track.mp3'",
			"modmusic: stopped", "SELECTTUNES: preview of row 7 ended; menu music restarted",
			"MENU.GRAPH.FIRE source=mp_tunes edge=back" }))
		<< out;
	EXPECT_EQ(std::string::npos, out.find("file refused")) << out;
	EXPECT_EQ(std::string::npos, out.find("SMOKE: no GUI item")) << out;
	EXPECT_EQ(std::string::npos, out.find("ERROR: AddressSanitizer")) << out;
	EXPECT_EQ(std::string::npos, out.find("runtime error")) << out;
}

} // namespace
