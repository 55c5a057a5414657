// The statistics panel in the built program on the fixture image: a
// "playerstats.json" written by the test before the start, "--main-menu"
// opens the menu, a smoke script clicks Stats, walks the panel's tabs and
// closes it by its Close button, and the program's own quit path ends the
// run. The panel only reads the store: the file is the same afterwards
// (its SHA-256 before and after).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

#include "program_run.h"

namespace {

std::string sha256(const std::string &path)
{
	int rc = 0;
	const std::string out = programrun::output("sha256sum '" + path + "'", &rc);
	return rc == 0 ? out.substr(0, 64) : "(unreadable)";
}

// The menu opens at frame 6 of the hub stage on the fixed step; its first frames take the keys that opened it.
constexpr int kStart = 60;

TEST(StatsProgram, StatsOpensAndClosesThePanelAndLeavesTheFileAsItWas)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const std::string dir = "stats_program";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	std::ofstream(dir + "/save/qv.ini", std::ios::binary) << "[Video]\nDefaultFullscreen=0\nScanlines=0\n";
	// In the store's own form, so a save on the way out that changed nothing writes the same bytes.
	const std::string stats = dir + "/save/playerstats.json";
	std::ofstream(stats, std::ios::binary) << "{\n  \"kills.total\": 5,\n  \"kills.weapon.cyclone\": 3,\n"
											  "  \"shots.weapon.laser\": 40,\n  \"mp.time_played_seconds\": 3600\n}\n";
	const std::string before = sha256(stats);
	ASSERT_EQ(64u, before.size());

	programrun::FrameKeyScript s{ kStart, "" };
	s.item("##main_menu", "Stats", 48);
	s.item("##stats_viewer", "Weapons");
	s.item("##stats_viewer", "Achievements");
	s.item("##stats_viewer", "Close", 48);
	s.item("##main_menu", "Quit Game", 36).item("Quit Game?", "Quit");
	std::ofstream(dir + "/script.json", std::ios::binary) << s.json("stats panel", 120);

	const char *bin = getenv("QV_BINARY_DIR");
	const std::string cmd = "cd '" + dir + "' && '" + std::string(bin ? bin : ".") +
		"/bin/QorvaneVell' --savedir ./save --smoke script.json " + programrun::withFixtureRom(dir, "--main-menu") +
		" > out.txt 2>&1";
	const int rc = system(cmd.c_str());
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_TRUE(WIFEXITED(rc)) << out;
	ASSERT_EQ(0, WEXITSTATUS(rc)) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "STATS: loaded 4 stats", "MENU_IMGUI: main menu OPEN", "SMOKE: item 'Stats' in '##main_menu' clicked",
			"MENU.GRAPH.FIRE source=main_stats_view edge=open_panel", "SMOKE: item 'Weapons' in '##stats_viewer' clicked",
			"SMOKE: item 'Achievements' in '##stats_viewer' clicked", "SMOKE: item 'Close' in '##stats_viewer' clicked",
			"MENU_GRAPH: main menu view 5 -> 0 (stats-closed)", "SMOKE: item 'Quit' in 'Quit Game?' clicked",
			"MENU.GRAPH.FIRE source=main_menu edge=quit trigger=24 dest=process_exit", "STATS: shutdown" }))
		<< out;
	EXPECT_EQ(before, sha256(stats)) << programrun::readFile(stats);
}

} // namespace
