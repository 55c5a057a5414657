// The try-out's lift played through scripts/run.sh without a ROM, on the fixed step from a seed: the player walks
// through the door into the lift shaft while the lift stands at its upper stop, and waits under it. The lift comes
// down onto the player, who stays standing on the shaft's floor (the eye 159 above it) instead of being drawn down
// through it, and rides the lift once it is down: up to the upper stop and back. Shots at the shut door strike the
// door, and once it is open they fly on through the doorway.
#include <gtest/gtest.h>
#include <stdio.h>

#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "tryout_run.h"

namespace {

using namespace tryoutrun;

TEST(TryoutFaults, ALiftComingDownOnThePlayerLeavesItOnTheFloorAndThenCarriesIt)
{
	const std::string dir = "tryout_faults_lift";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	// The ready agent, the main menu its load opens, a step onto the line of the doorways, on to the door, a held
	// use that opens it, then through it and on into the shaft while the lift is up (as the mission's walk does up
	// to the shaft's doorway), and no further.
	MissionEvents e;
	e.hold(540, 665, "MoveForward");
	e.hold(720, 756, "Use");
	e.hold(860, 1000, "MoveForward");
	e.hold(1040, 1100, "MoveForward");
	e.write(dir + "/faults.json", "faults", 1800);
	const int rc = runScript(dir, "--smoke faults.json");
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_NE(std::string::npos, out.find("DOOR: player=0 used the door on pad 5")) << out;

	// In the shaft (x beyond 1850): the eye never sinks below the floor's 159 (it fell to some 10 when the lift drew
	// the player down with it), and later rises well above it as the lift carries the player up.
	int inshaft = 0;
	float lowest = 1e9f, highest = -1e9f;
	for (const Trace &t : traces(out)) {
		if (t.x > 1850) {
			inshaft++;
			lowest = std::min(lowest, t.y);
			highest = std::max(highest, t.y);
		}
	}
	ASSERT_GE(inshaft, 5) << "never in the shaft\n" << out;
	EXPECT_GT(lowest, 150) << "drawn down through the shaft's floor\n" << out;
	EXPECT_GT(highest, 400) << "the lift never carried the player up\n" << out;
	EXPECT_EQ(std::string::npos, out.find("ERROR: AddressSanitizer")) << out;
}

/* The "COMBAT: SHOT_RESULT" words of the log's shots between the marks `from` and `to` (the ends when absent). */
std::vector<std::string> shotResults(const std::string &log, const std::string &from, const std::string &to)
{
	std::vector<std::string> out;
	const size_t begin = from.empty() ? 0 : log.find(from);
	const size_t end = to.empty() ? std::string::npos : log.find(to);
	const std::string key = "COMBAT: SHOT_RESULT ";
	for (size_t at = log.find(key, begin == std::string::npos ? 0 : begin); at != std::string::npos && at < end;
			at = log.find(key, at + 1)) {
		out.push_back(log.substr(at + key.size(), log.find('\n', at) - at - key.size()));
	}
	return out;
}

TEST(TryoutFaults, AShutDoorStopsTheShotsAndAnOpenOneLetsThemThrough)
{
	const std::string dir = "tryout_faults_door";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	// The mission's walk to the door (as above), a burst at it while it is shut, a held use that opens it, and a
	// burst through the doorway once it stands open (the door slides aside in some two seconds).
	programrun::FrameKeyScript s{360, ""};
	s.key("return", 1, 60).key("escape", 1, 70).hold("MoveRight", 29, true, 21).hold("MoveForward", 125, true, 25);
	s.hold("FirePrimary", 20, true, 10).capture("shut.png", 10);
	s.hold("Use", 36, true, 200).hold("FirePrimary", 20, true, 10).capture("open.png").exit();
	std::ofstream(dir + "/door.json") << s.json("door", 400);
	const int rc = runScript(dir, "--smoke door.json");
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	ASSERT_NE(std::string::npos, out.find("DOOR: player=0 used the door on pad 5")) << out;
	// Shut: every shot strikes the door (prop type 2, a door); before the mend each flew on to the wall behind it.
	const std::vector<std::string> shut = shotResults(out, "", "SMOKE: captured frame");
	ASSERT_GE(shut.size(), 3u) << out;
	for (const std::string &r : shut) {
		EXPECT_EQ("HIT proptype=2", r) << out;
	}
	// Open: the shots pass the doorway and strike the room beyond.
	const std::vector<std::string> open = shotResults(out, "DOOR: player=0 used the door on pad 5", "");
	ASSERT_GE(open.size(), 3u) << out;
	for (const std::string &r : open) {
		EXPECT_EQ(std::string::npos, r.find("proptype=2")) << r << "\n" << out;
	}
	EXPECT_EQ(std::string::npos, out.find("ERROR: AddressSanitizer")) << out;
}

} // namespace
