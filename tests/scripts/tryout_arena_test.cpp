// The try-out's combat-simulator arena, as scripts/run.sh starts the game without a ROM image: the script packs
// the arena's stage (content/tryout/arena, stage 0x46 of its own), its arena entry and the models the image lacks
// into the try-out's data folder and puts two ready matches in the try-out's save folder. The main menu's combat
// simulator lists the arena; the first ready match there plays a minute of combat with four simulants, whose kills
// the kill feed names and the end screen ranks; the second builds and places eight simulants; each base scenario
// finds the pads and models it needs there. A later start keeps what the script wrote until its sources or the
// tool change.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "program_run.h"
#include "tryout_run.h"

namespace {

using namespace tryoutrun;

const char *const kSimulants[] = {"Alder", "Bramble", "Cinder", "Drift"};

/* The quoted name after `key` (a='...') in the line at `at`, "" when there is none before the line's end. */
std::string quoted(const std::string &log, size_t at, const std::string &key)
{
	const size_t end = log.find('\n', at);
	const size_t k = log.find(key + "='", at);
	if (k == std::string::npos || k > end) {
		return "";
	}
	const size_t from = k + key.size() + 2;
	return log.substr(from, log.find('\'', from) - from);
}

struct Tally {
	int kills = 0, deaths = 0;
};

TEST(TryoutArena, TheCombatSimulatorPlaysAMinuteOnTheTryOutArenaWithFourSimulantsRankedByTheirKills)
{
	const std::string dir = "tryout_arena_match";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	// On the fixed step from a seed: the simulator's room, the try-out arena chosen in it.
	programrun::FrameKeyScript s{360, ""};
	chooseTryoutArena(toSimulatorRoom(s));
	// Down to the end of the settings brings Load Scenario into view: the try-out's ready match.
	s.key("Down", 40, 4);
	s.item("##room_interior", "Load Scenario").item("Load Scenario", "Try-out arena").item("Load Scenario", "Load");
	s.item("##room_interior", "Start Match", 360).capture("match.png");
	// The minute (3,600 frames) is over and the end screen up some 3,400 frames after the match's first one.
	s.wait(3800).capture("end.png").exit();
	std::ofstream(dir + "/arena.json") << s.json("arena", 500);
	const int rc = runScript(dir, "--smoke arena.json");
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	ASSERT_TRUE(programrun::inOrder(out, {
		"run.sh: starting a try-out on the project's own placeholder image and default stage (folder tryout/).",
		"PREFS.AGENT: active = 'Tester'",
		"CATALOG: arena list built: ",
		"MENU_IMGUI: room OPEN (solo=1)",
		"ROOM: arena selected \"qv:arena_tryout\" id='qv:arena_tryout'",
		"SCENARIO: loaded 'Try-out arena' \xe2\x80\x94 arena=0x46 scenario=0 bots=4/",
		"ROOM: stage selected: \"qv:arena_tryout\" id='qv:arena_tryout' stagenum=0x46",
		"MATCHSETUP: activeMask=0x0000000000000f01 (1 players, 4 bots)",
		"MATCHSETUP: match started successfully",
		"SCENARIO.GRAPH: activated level graph 'qv:scenario_tryout_arena' path=data/ntsc-final/scenarios/"
		"qv_scenario_tryout_arena.qvscenario::level.graph.json",
		"SIMULANT: spawning done total=4",
		"KILLFEED: push aplayernum=",
		"ENDSCREEN.DIAG: ENTRY (fresh)",
		"ENDSCREEN.DIAG: rankings built count=5",
		"SMOKE: captured frame",
		"SMOKE: result=scripted_exit scenario=arena",
	})) << out;
	// The arena's stage number is its own: no other arena of the list has it.
	EXPECT_EQ(1, programrun::count(out, "stagenum=0x46 sec=")) << out;
	// Every simulant is built (the ready match gives them the image's body) and the match ends once.
	EXPECT_EQ(0, programrun::count(out, "BOT_ALLOC: FAILED")) << out;
	EXPECT_EQ(4, programrun::count(out, "CHR.DIAG: chrAllocate prop=")) << out;
	EXPECT_EQ(1, programrun::count(out, "ENDSCREEN.DIAG: ENTRY (fresh)")) << out;
	// The pistols lying in the arena, one for each player, are built as its pickups, and the simulants collect them.
	EXPECT_EQ(0, programrun::count(out, "SETUP: world pickups ")) << out;
	EXPECT_GE(programrun::count(out, "BOT.PICKUP: chrnum="), 1) << out;

	// The kill feed: each kill names its simulant attacker (the player never fires); some are of one simulant by
	// another.
	const std::set<std::string> sims(std::begin(kSimulants), std::end(kSimulants));
	std::map<std::string, Tally> feed;
	int simKills = 0;
	for (size_t at = out.find("KILLFEED: push aplayernum="); at != std::string::npos;
			at = out.find("KILLFEED: push aplayernum=", at + 1)) {
		const std::string a = quoted(out, at, "a"), v = quoted(out, at, "v");
		EXPECT_EQ(1u, sims.count(a)) << out.substr(at, out.find('\n', at) - at);
		feed[a].kills++;
		feed[v].deaths++;
		simKills += sims.count(a) && sims.count(v);
	}
	for (size_t at = out.find("KILLFEED: suicide vplayernum="); at != std::string::npos;
			at = out.find("KILLFEED: suicide vplayernum=", at + 1)) {
		feed[quoted(out, at, "v")].deaths++;
	}
	EXPECT_GE(simKills, 1) << out;

	// The end screen's rankings: the player and the four simulants, best score first, each with the kills and
	// deaths the kill feed gave it.
	std::set<std::string> ranked;
	int last = 1 << 30;
	for (size_t at = out.find("ENDSCREEN: ranking row="); at != std::string::npos;
			at = out.find("ENDSCREEN: ranking row=", at + 1)) {
		const std::string name = quoted(out, at, "name");
		int score = 0, kills = 0, deaths = 0;
		const size_t nums = out.find(" score=", at);
		ASSERT_EQ(3, sscanf(out.c_str() + nums, " score=%d kills=%d deaths=%d", &score, &kills, &deaths)) << name;
		SCOPED_TRACE(name);
		EXPECT_TRUE(ranked.insert(name).second) << "ranked twice";
		EXPECT_LE(score, last);
		last = score;
		EXPECT_EQ(feed[name].kills, kills);
		EXPECT_EQ(feed[name].deaths, deaths);
	}
	std::set<std::string> everyone = sims;
	everyone.insert("Tester");
	EXPECT_EQ(everyone, ranked) << out;

	for (const char *bad : {"FATAL", "ERROR: AddressSanitizer", "runtime error", "SMOKE: no GUI item"}) {
		EXPECT_EQ(std::string::npos, out.find(bad)) << bad << "\n" << out;
	}
	// The arena is drawn from its own scene: the hall's walls, floor, crates and pillar in their colours.
	const screencap::Image match = programCapture(dir, "match.png");
	ASSERT_GT(match.width, 0);
	EXPECT_GE(distinctColours(match, 0.0, 0.2, 1.0, 0.8), 4u) << "the arena is one flat colour";
}

// The arena holds eight simulants beside the player: the second ready match builds all eight, places each on a
// spot of its own and gives every player a pistol lying in the arena.
TEST(TryoutArena, TheEightSimulantMatchBuildsAndPlacesEverySimulant)
{
	const std::string dir = "tryout_arena_eight";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	programrun::FrameKeyScript s{360, ""};
	toSimulatorRoom(s).key("Down", 40, 4);
	s.item("##room_interior", "Load Scenario").item("Load Scenario", "Try-out arena - eight simulants");
	s.item("Load Scenario", "Load").item("##room_interior", "Start Match", 600).exit();
	std::ofstream(dir + "/eight.json") << s.json("eight", 400);
	const int rc = runScript(dir, "--smoke eight.json");
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	ASSERT_TRUE(programrun::inOrder(out, {
		"SCENARIO: loaded 'Try-out arena - eight simulants' \xe2\x80\x94 arena=0x46 scenario=0 bots=8/",
		"ROOM: stage selected: \"qv:arena_tryout\" id='qv:arena_tryout' stagenum=0x46",
		"MATCHSETUP: activeMask=0x000000000000ff01 (1 players, 8 bots)",
		"SIMULANT: spawning done total=8",
		"CHR.DIAG: botSpawn DONE chrnum=0 ",
		"SMOKE: result=scripted_exit scenario=eight",
	})) << out;
	EXPECT_EQ(0, programrun::count(out, "BOT_ALLOC: FAILED")) << out;
	EXPECT_EQ(8, programrun::count(out, "CHR.DIAG: chrAllocate prop=")) << out;
	EXPECT_EQ(0, programrun::count(out, "SETUP: world pickups ")) << out;
	const std::vector<std::pair<float, float>> spots = programrun::spawnSpots(out);
	ASSERT_GE(spots.size(), 8u) << out;
	for (size_t i = 0; i < 8; i++) {
		for (size_t k = i + 1; k < 8; k++) {
			EXPECT_GE(std::hypot(spots[i].first - spots[k].first, spots[i].second - spots[k].second), 150.0f)
				<< i << " and " << k;
		}
	}
	for (const char *bad : {"FATAL", "ERROR: AddressSanitizer", "runtime error", "SMOKE: no GUI item"}) {
		EXPECT_EQ(std::string::npos, out.find(bad)) << bad << "\n" << out;
	}
}

// Each base scenario of the combat simulator on the arena: the ready match with the scenario changed (the teams on
// for the team scenarios) places what the scenario needs on the arena's pads, from the models the script gives, and
// the match runs on.
TEST(TryoutArena, EachBaseScenarioFindsItsPadsAndModelsInTheArena)
{
	struct Case {
		int scenario;
		const char *id;
		bool teams;
		int frames; // the match's frames played
		std::vector<std::string> placed; // the scenario's lines, in order
	};
	const Case cases[] = {
		{1, "base:hold_the_briefcase", false, 300, {"SCENARIO: briefcase at pad "}},
		{2, "base:hacker_central", false, 300, {"SCENARIO: terminal at pad ", "SCENARIO: uplink at pad "}},
		{3, "base:pop_a_cap", false, 300, {"SCENARIO: victim is "}},
		{4, "base:king_of_the_hill", true, 1200, {"SCENARIO: hill at pad 8 room 2", "SCENARIO: hill taken by team "}},
		{5, "base:capture_the_case", true, 300, {"SCENARIO: case of team 0 at base ", "SCENARIO: case of team 1 at base "}},
	};
	const char *src = getenv("QV_SOURCE_DIR");
	ASSERT_NE(nullptr, src);
	const std::string ready = programrun::readFile(std::string(src) + "/content/tryout/arena/match.json");
	ASSERT_NE(std::string::npos, ready.find("\"scenarioId\": \"base:combat\"")) << ready;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.id);
		const std::string dir = std::string("tryout_arena_scenario_") + std::to_string(c.scenario);
		freshCopy(dir);
		if (HasFatalFailure()) {
			return;
		}
		// The ready match with this scenario, in the try-out's save folder before the script fills it.
		std::string match = ready;
		const auto swap = [&](const std::string &from, const std::string &to) {
			const size_t at = match.find(from);
			ASSERT_NE(std::string::npos, at) << from;
			match.replace(at, from.size(), to);
		};
		swap("\"scenario\": 0,", "\"scenario\": " + std::to_string(c.scenario) + ",");
		swap("\"scenarioId\": \"base:combat\"", std::string("\"scenarioId\": \"") + c.id + "\"");
		if (c.teams) {
			swap("\"options\": 2097152,", "\"options\": 2097154,");
		}
		ASSERT_EQ(0, system(("mkdir -p '" + dir + "/tryout/save/scenarios'").c_str()));
		std::ofstream(dir + "/tryout/save/scenarios/scenario.json", std::ios::binary) << match;
		programrun::FrameKeyScript s{360, ""};
		toSimulatorRoom(s).key("Down", 40, 4);
		s.item("##room_interior", "Load Scenario").item("Load Scenario", "scenario").item("Load Scenario", "Load");
		// The scenario's things stand once the match does; a hill is taken within its first twenty seconds.
		s.item("##room_interior", "Start Match", c.frames).exit();
		std::ofstream(dir + "/scenario.json") << s.json("scenario", 300);
		const int rc = runScript(dir, "--smoke scenario.json");
		const std::string out = programrun::readFile(dir + "/out.txt");
		ASSERT_EQ(0, rc) << out;
		std::vector<std::string> lines = {"SCENARIO: loaded 'Try-out arena' \xe2\x80\x94 arena=0x46 scenario="
			+ std::to_string(c.scenario) + " bots=4/",
			"MATCHSTART.DIAG: entry stage_id='qv:arena_tryout' scenario_id='" + std::string(c.id) + "'",
			"SIMULANT: spawning done total=4"};
		lines.insert(lines.end(), c.placed.begin(), c.placed.end());
		lines.push_back("SMOKE: result=scripted_exit scenario=scenario");
		EXPECT_TRUE(programrun::inOrder(out, lines)) << out;
		for (const char *bad : {"could not be placed", "modeldef NULL after load", "BOT_ALLOC: FAILED", "FATAL",
				 "ERROR: AddressSanitizer", "runtime error", "SMOKE: no GUI item"}) {
			EXPECT_EQ(std::string::npos, out.find(bad)) << bad << "\n" << out;
		}
	}
}

/* The modification time of a file, -1 when it is not there. */
long long mtime(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? (long long)st.st_mtime : -1;
}

/* Dates a file (or every file below a folder) at `when`, seconds of the epoch. */
void dateAt(const std::string &path, long long when)
{
	ASSERT_EQ(0, system(("find '" + path + "' -exec touch -h -d @" + std::to_string(when) + " {} +").c_str())) << path;
}

TEST(TryoutArena, ALaterStartKeepsTheArenaAndTheReadyMatchUntilTheirSourcesOrTheToolChange)
{
	const std::string dir = "tryout_arena_again";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	const std::string data = dir + "/tryout/data/ntsc-final/";
	const std::string package = data + "scenarios/qv_scenario_tryout_arena.qvscenario";
	const std::string arena = data + "arenas/qv_arena_tryout.qvarena";
	// What the script writes there: the stage package, the arena entry and the models the image lacks.
	std::vector<std::string> written = {package, arena};
	for (const char *model : {"pistol", "briefcase", "terminal", "uplink"}) {
		written.push_back(data + "meshes/tryout_" + model + ".qvmesh");
	}
	const std::string match = dir + "/tryout/save/scenarios/Try-out arena.json";
	const std::string match8 = dir + "/tryout/save/scenarios/Try-out arena - eight simulants.json";
	const std::string sources = dir + "/content/tryout/arena";
	ASSERT_EQ(0, runScript(dir, "--extract-assets-only", "", ":", false)) << programrun::readFile(dir + "/out.txt");
	for (const std::string &f : written) {
		ASSERT_TRUE(exists(f)) << f;
	}
	ASSERT_TRUE(exists(match));
	ASSERT_TRUE(exists(match8));
	// The catalog takes the arena entry and the stage package the script wrote.
	const std::string first = programrun::readFile(dir + "/out.txt");
	EXPECT_NE(std::string::npos, first.find("LOADER.UNIVERSAL.OK: kind=arena scanned=3 registered=3 envelope_failures=0"))
		<< first;
	// The player's own changes to the ready match are theirs: a later start keeps them.
	std::string mine = programrun::readFile(match);
	const size_t limit = mine.find("\"timelimit\": 0");
	ASSERT_NE(std::string::npos, limit) << mine;
	mine.replace(limit, 14, "\"timelimit\": 4");
	std::ofstream(match, std::ios::binary) << mine;

	// Times are set, not read from the clock: the written files stand at `built`, their sources and the script's
	// file writer before it; the tool's own time decides whether it is newer.
	const long long tool = mtime(binDir() + "/bin/qv_stagepack");
	ASSERT_GT(tool, 0);
	struct Case {
		const char *what;
		long long built; // the written files' time, from the tool's
		const char *changed; // a source of the arena (or the writer, below the copy) dated after them; null: none
		bool removeEntry; // the arena entry gone
		bool kept;
	};
	const Case cases[] = {
		{"nothing changed", 100, nullptr, false, true},
		{"an arena source changed", 100, "pads.json", false, false},
		{"a model's source changed", 100, "models/briefcase.obj", false, false},
		{"the file writer changed", 100, "../../../tests/fixtures/tryout_files.py", false, false},
		{"the arena entry is gone", 100, nullptr, true, false},
		{"the stage package tool is newer", -100, nullptr, false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const long long built = tool + c.built;
		dateAt(sources, built - 50);
		dateAt(dir + "/tests/fixtures/tryout_files.py", built - 50);
		for (const std::string &f : written) {
			dateAt(f, built);
		}
		if (c.changed) {
			dateAt(sources + "/" + c.changed, built + 5);
		}
		if (c.removeEntry) {
			ASSERT_EQ(0, remove(arena.c_str()));
		}
		ASSERT_EQ(0, runScript(dir, "--extract-assets-only", "", ":", false)) << programrun::readFile(dir + "/out.txt");
		for (const std::string &f : written) {
			ASSERT_TRUE(exists(f)) << f;
			EXPECT_EQ(c.kept, mtime(f) == built) << f;
		}
		// A rewritten archive is the catalog's, not set aside for a digest of the old one.
		EXPECT_EQ(std::string::npos, programrun::readFile(dir + "/out.txt").find("does not match its digest"));
		EXPECT_EQ(mine, programrun::readFile(match)) << "the ready match is the player's once written";
	}

	// A save folder of the player's own gets no ready match: only the try-out's own folder is the script's.
	ASSERT_EQ(0, runScript(dir, "--savedir ./save --extract-assets-only", "", ":", false))
		<< programrun::readFile(dir + "/out.txt");
	EXPECT_FALSE(exists(dir + "/save/scenarios/Try-out arena.json"));
}

} // namespace
