// The built program under Xvfb on the fixture image, on the fixed step from
// one seed. A match started from the solo room ("--main-menu", Play, Combat
// Simulator, three bots, the fixture stage served as the arena
// base:arena_defection) is ended by the pause window's End Game: the end
// screen shows its four rankings, and Play Again brings the solo room back
// with its setup, which starts the same match again. In a match of armed
// simulants that kill before End Game, the end screen's rankings carry the
// kills and deaths the run pushed to the kill feed.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "solo_room_script.h"

namespace {

const char *const kSettings = "[Video]\nDefaultFullscreen=0\n";

/* Kills and deaths by name, as the kill feed's lines of a log tell them. */
struct Tally {
	int kills = 0;
	int deaths = 0;
};

/* The kill feed's pushes and suicides in log[from, to): every push names its victim and, when it has one, its
 * attacker ("(null)" otherwise); a suicide counts as a death of its victim only. Returns the number of pushes. */
int tallyKillFeed(const std::string &log, size_t from, size_t to, std::map<std::string, Tally> *out)
{
	int pushes = 0;
	for (size_t at = log.find("KILLFEED: ", from); at != std::string::npos && at < to;
			at = log.find("KILLFEED: ", at + 1)) {
		int a = 0, v = 0;
		char an[64] = "", vn[64] = "";
		if (sscanf(log.c_str() + at, "KILLFEED: push aplayernum=%d vplayernum=%d a='%63[^']' v='%63[^']'", &a, &v, an,
				vn) == 4) {
			pushes++;
			if (std::string(an) != "(null)") {
				(*out)[an].kills++;
			}
			(*out)[vn].deaths++;
		} else if (sscanf(log.c_str() + at, "KILLFEED: suicide vplayernum=%d v='%63[^']'", &v, vn) == 2) {
			(*out)[vn].deaths++;
		}
	}
	return pushes;
}

struct Row {
	int place;
	std::string name;
	int score, kills, deaths, local;
};

/* The end screen's ranking rows logged after `from`, in their order on the screen. */
std::vector<Row> rankingRows(const std::string &log, size_t from)
{
	std::vector<Row> rows;
	const std::string tag = "ENDSCREEN: ranking row=";
	for (size_t at = log.find(tag, from); at != std::string::npos; at = log.find(tag, at + 1)) {
		Row r;
		char name[64] = "";
		int team = 0;
		if (sscanf(log.c_str() + at, "ENDSCREEN: ranking row=%d name='%63[^']' team=%d score=%d kills=%d deaths=%d "
									 "local=%d",
				&r.place, name, &team, &r.score, &r.kills, &r.deaths, &r.local) == 7) {
			r.name = name;
			rows.push_back(r);
		}
	}
	return rows;
}

/* The end screen's rows agree with the kill feed of the match before it: one row for each of `participants`, in
 * score order, each named, with the kills the feed credited to that name and the deaths it gave it; every name in
 * the feed is a row's. Returns the feed's pushes. */
int expectRankingsAgreeWithKillFeed(const std::string &log, size_t participants)
{
	const size_t entry = log.find("ENDSCREEN.DIAG: ENTRY (fresh)");
	std::map<std::string, Tally> feed;
	const int pushes = tallyKillFeed(log, log.find("MATCHSETUP: match started successfully"), entry, &feed);
	const std::vector<Row> rows = rankingRows(log, entry);
	EXPECT_EQ(participants, rows.size()) << log;
	int humans = 0;
	for (size_t i = 0; i < rows.size(); i++) {
		const Row &r = rows[i];
		SCOPED_TRACE(r.name);
		EXPECT_EQ((int)i + 1, r.place);
		EXPECT_FALSE(r.name.empty());
		const Tally t = feed.count(r.name) ? feed[r.name] : Tally();
		EXPECT_EQ(t.kills, r.kills);
		EXPECT_EQ(t.deaths, r.deaths);
		if (i > 0) {
			EXPECT_GE(rows[i - 1].score, r.score) << "ranked by score";
		}
		humans += r.local;
		feed.erase(r.name);
	}
	EXPECT_TRUE(feed.empty()) << "a name of the feed without a row: " << feed.begin()->first;
	EXPECT_EQ(1, humans) << "one human row";
	return pushes;
}

TEST(GuiEndscreenRoomProgram, ASoloMatchFromTheRoomEndsOnTheEndScreenAndPlayAgainReopensTheSoloRoom)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const std::string dir = "endscreen_room_program";
	fixturestage::prepare(dir, "--text-bank 1", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	// The fixture stage as stage 0x30, the stage of the base catalog's arena base:arena_defection.
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3").c_str()));

	// 26 rows below the arena combo's selection is base:arena_defection; 5 minutes: the match outlasts the run.
	programrun::FrameKeyScript s = soloroom::openRoom();
	soloroom::setUpThreeBotMatch(s, 26, "5");
	s.item("##room_interior", "Start Match", 300);
	// End Game and its confirmation; the end screen ignores its first frames, a later Return is Play Again.
	s.key("Escape", 1, 60).item("##QvPauseMenu", "End Game", 60).key("Return", 1, 280);
	s.key("Return", 1, 300);
	// The room keeps its setup: Start Match again starts the same match.
	s.item("##room_interior", "Start Match", 120).exit();
	std::ofstream(dir + "/script.json", std::ios::binary) << s.json("endscreen room", 300, 7);

	const int rc = system(programrun::command(dir,
		programrun::withFixtureRom(dir, "--savedir ./save --verbose --main-menu --debug-seed 7 --smoke script.json"),
		"SMOKE: result=", ":", 300).c_str());
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << log;
	EXPECT_TRUE(programrun::inOrder(log, {
		"MENU_IMGUI: room OPEN (solo=1)",
		"ROOM: stage selected: \"base:arena_defection\" id='base:arena_defection' stagenum=0x30",
		"MATCHSETUP: activeMask=0x0000000000000701 (1 players, 3 bots)",
		"MATCHSETUP: match started successfully",
		"edge=end_mission",
		"ENDSCREEN.DIAG: ENTRY (fresh)",
		"ENDSCREEN.DIAG: rankings built count=4",
		"SMOKE: tap-press scancode=40", // the second Return after End Game: Play Again
		"MENU.GRAPH.FIRE source=endscreen_mp edge=continue",
		"MENU_IMGUI: room OPEN (solo=1)", // the room again, as the solo room
		"ROOM: stage selected: \"base:arena_defection\" id='base:arena_defection' stagenum=0x30",
		"MATCHSETUP: activeMask=0x0000000000000701 (1 players, 3 bots)",
		"MATCHSETUP: match started successfully",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(1, programrun::count(log, "ENDSCREEN.DIAG: ENTRY (fresh)")) << log;
	EXPECT_EQ(1, programrun::count(log, "MENU.GRAPH.FIRE source=endscreen_mp")) << log;
	EXPECT_EQ(2, programrun::count(log, "MENU_IMGUI: room OPEN (solo=1)")) << log;
	EXPECT_EQ(std::string::npos, log.find("MENU_IMGUI: room OPEN (solo=0)")) << log;
	// The room gives its bots bodies of the full game, which the fixture image lacks: they never enter the stage,
	// and the rows are the room's four participants without a kill.
	EXPECT_EQ(0, expectRankingsAgreeWithKillFeed(log, 4));
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
	EXPECT_EQ(std::string::npos, log.find("runtime error")) << log;
}

// Three simulants that can fire (the hand joint and the pistol's mesh), with weapons on pads beside their spawn
// spots: they kill before End Game, and the end screen's rows carry each one's kills and deaths as the kill feed
// pushed them. The match starts from the command line, which gives the simulants the fixture's armed body; the
// room's bots have bodies the fixture image lacks.
TEST(GuiEndscreenRoomProgram, TheRankingsOfAMatchWithKillsAgreeWithItsKillFeed)
{
	const std::string dir = "endscreen_kills_program";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --body-joints --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, fixturestage::kCrateModel, 10).c_str()));
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, "base:model_unlabeled_a_variant_il", 10).c_str()));
	std::string padargs, objects;
	const char *const pads[] = { "3:2729:0:-100", "3:2122:0:300", "2:1500:0:100", "4:3335:0:-100" };
	for (int i = 0; i < 4; i++) {
		padargs += std::string(" --pad ") + pads[i];
		objects += " --object weapon_pickup," + std::to_string(4 + i) + "," + fixturestage::kCrateModel +
			",pickup.weapon@base:raduvu2";
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3" + padargs + objects)
							.c_str()));
	// By frame 300 one simulant has killed the player and another a simulant; the player, dead since, comes back on
	// the trigger's press (an Escape would only bring it back, not open the pause window), and End Game follows.
	std::ofstream(dir + "/script.json", std::ios::binary) << R"({"scenario_name": "kills", "timeout_seconds": 300,
		"verbose": 1, "fixed_step": true, "seed": 7, "input_sequence": [
		{"at_frame": 540, "type": "action", "name": "FirePrimary", "action": "press"},
		{"at_frame": 544, "type": "action", "name": "FirePrimary", "action": "release"},
		{"at_frame": 600, "type": "key", "key": "Escape"},
		{"at_frame": 660, "type": "item", "window": "##QvPauseMenu", "label": "End Game"},
		{"at_frame": 720, "type": "key", "key": "Return"},
		{"at_frame": 900, "type": "exit"}]})";
	const int rc = system(programrun::command(dir,
		programrun::withFixtureRom(dir, "--savedir ./save --verbose --launch-mp-room base:arena_defection base:combat 3 "
										"--debug-auto-start-match --debug-fixed-step --debug-seed 7 "
										"--debug-bot-body base:vantis_combat --debug-bot-head base:head_vantis_combat "
										"--smoke script.json"),
		"SMOKE: result=", ":", 300).c_str());
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"MATCHSETUP: match started successfully",
		"KILLFEED: push aplayernum=",
		"edge=end_mission",
		"ENDSCREEN.DIAG: ENTRY (fresh)",
		"ENDSCREEN.DIAG: rankings built count=4",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_GE(expectRankingsAgreeWithKillFeed(log, 4), 2) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
	EXPECT_EQ(std::string::npos, log.find("runtime error")) << log;
}

} // namespace
