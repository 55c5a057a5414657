// A room launch of a scenario on a dedicated server (scripted leader, one
// real client) with a one-minute limit: the match plays the scenario the
// start names and the server ends it when a minute of game time has passed.
// The server runs on the fixed step with a seed, so a frame is a 60th of game
// time whatever the machine's speed, and the minute is counted in its net
// ticks (one a frame) from the stage start it writes to the stage end.
// A scenario that forces teams (King of the hill) has them on the server and
// the client alike, though the leader's start sends no option bits.
// Four simulants on a stage with guns lying about, run by the client that
// holds their authority, collect them and shoot through the minute.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net_room_run.h"
#include "program_run.h"

namespace {

using netrun::RoomRun;

/* The number after `needle` in the first line holding it, -1 when absent. */
long numberAfter(const std::string &text, const std::string &needle)
{
	const size_t at = text.find(needle);
	if (at == std::string::npos) {
		return -1;
	}
	return strtol(text.c_str() + at + needle.size(), nullptr, 10);
}

/* The option word of the first "MATCH: options=0x…" line, -1 when absent. */
long optionsOf(const std::string &text)
{
	const size_t at = text.find("MATCH: options=0x");
	return at == std::string::npos ? -1 : strtol(text.c_str() + at + 17, nullptr, 16);
}

/* teams: the scenario plays with teams whatever options the start sent (the leader sends none), on the server and,
 * through its stage start, on the client alike. */
void playOneMinute(int basePort, const char *mode, int scenario, bool teams)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	{
		RoomRun r(netrun::freePort(basePort, 20), {"--debug-fixed-step", "--debug-seed", "7"});
		r.numClients = 1;
		r.scenarioId = mode;
		ASSERT_NO_FATAL_FAILURE(r.join());
		ASSERT_NO_FATAL_FAILURE(r.start(0, 0, 0));
		ASSERT_TRUE(r.serverWait("NET: SVC_STAGE_END sent, returning to lobby", 240)) << r.server->text();
		const std::string log = r.server->text();
		EXPECT_TRUE(programrun::inOrder(log, {"MATCH: options=", " scenario=" + std::to_string(scenario) + " ",
			"NET: === STAGE START ===", "MATCHSTART.DIAG: SVC_STAGE_START write begin tick=",
			"NET: === STAGE END === game mode=0 tick=", "NET: SVC_STAGE_END sent, returning to lobby"}))
			<< log;
		const long begin = numberAfter(log, "MATCHSTART.DIAG: SVC_STAGE_START write begin tick=");
		const long end = numberAfter(log, "NET: === STAGE END === game mode=0 tick=");
		ASSERT_GE(begin, 0) << log;
		ASSERT_GT(end, begin) << log;
		EXPECT_NEAR((double)(end - begin) / 60.0, 60.0, 2.0) << log;
		EXPECT_EQ(0u, r.server->count("SCENARIO.MISS")) << log;
		EXPECT_EQ(0u, r.server->count("HUB: timelimit expired")) << "the game's minute ends it, not the wall clock's";
		EXPECT_TRUE(r.clientWait(0, "NET: SVC_STAGE_END read mode=0 path=mp", 30)) << r.clients[0]->text();
		const long options = optionsOf(log);
		ASSERT_GE(options, 0) << log;
		EXPECT_EQ(teams, (options & 2) != 0) << log;
		EXPECT_EQ(options, optionsOf(r.clients[0]->text())) << r.clients[0]->text();
		r.finish();
	}
	enet_deinitialize();
}

TEST(NetRoomScenario, HoldTheBriefcaseEndsAfterAMinuteOfGameTime)
{
	playOneMinute(21400, "base:hold_the_briefcase", 1, false);
}

TEST(NetRoomScenario, KingOfTheHillPlaysWithTeamsAndEndsAfterAMinuteOfGameTime)
{
	playOneMinute(21440, "base:king_of_the_hill", 4, true);
}

/* The chrnum of every "BOT.PICKUP" line of a weapon, in the log's order. */
std::vector<int> weaponPickups(const std::string &log)
{
	std::vector<int> out;
	for (size_t at = log.find("BOT.PICKUP: chrnum="); at != std::string::npos; at = log.find("BOT.PICKUP: chrnum=", at + 1)) {
		const std::string line = log.substr(at, log.find('\n', at) - at);
		if (line.find(" kind=weapon ") != std::string::npos) {
			out.push_back(atoi(line.c_str() + 19));
		}
	}
	return out;
}

// Four simulants in a Combat room with a one-minute limit, on a stage where pistols lie on the spawn spots and the
// start's options leave spawn weapons off: the one client, which the server hands the simulants' authority, runs
// them; every simulant collects a gun and they shoot one another. The server ends the match a minute of game time
// after the stage start; the simulants kill one another there and, through the server's hits, on the client.
TEST(NetRoomScenario, FourSimulantsCollectGunsAndShootThroughAOneMinuteCombatRoom)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	{
		RoomRun r(netrun::freePort(21480, 20), {"--debug-fixed-step", "--debug-seed", "7"}, true, true);
		r.numClients = 1;
		r.numSims = 4;
		r.clientExtra[0] = {"--debug-fixed-step", "--debug-seed", "7"};
		ASSERT_NO_FATAL_FAILURE(r.join());
		// No score limit (100 and up, 400 and up for teams): the first kill would end the match otherwise.
		ASSERT_NO_FATAL_FAILURE(r.start(0, 0, 0, "", 100, 400));
		ASSERT_TRUE(r.serverWait("NET: SVC_STAGE_END sent, returning to lobby", 240)) << r.server->text();
		const std::string log = r.server->text();
		EXPECT_TRUE(programrun::inOrder(log, {"MATCH: options=", " scenario=0 ", "NET: === STAGE START ===",
			"MATCHSTART.DIAG: SVC_STAGE_START write begin tick=", "NET: all clients ready, sending BOT_AUTHORITY to client ",
			"NET: === STAGE END === game mode=0 tick=", "NET: SVC_STAGE_END sent, returning to lobby"}))
			<< log;
		const long begin = numberAfter(log, "MATCHSTART.DIAG: SVC_STAGE_START write begin tick=");
		const long end = numberAfter(log, "NET: === STAGE END === game mode=0 tick=");
		ASSERT_GE(begin, 0) << log;
		EXPECT_NEAR((double)(end - begin) / 60.0, 60.0, 2.0) << log;
		EXPECT_EQ(0u, r.server->count("HUB: timelimit expired")) << "the game's minute ends it, not the wall clock's";

		ASSERT_TRUE(r.clientWait(0, "NET: SVC_STAGE_END read mode=0 path=mp", 30)) << r.clients[0]->text();
		const std::string client = r.clients[0]->text();
		ASSERT_TRUE(programrun::inOrder(client, {"NET: SVC_BOT_AUTHORITY received", "BOT.PICKUP: chrnum=",
			"COMBAT: chrDamage sender=BOT receiver=BOT ", "KILLFEED: push ", " a='Sim", " v='Sim",
			"NET: SVC_STAGE_END read mode=0 path=mp"})) << client;
		// The server decides each hit and sends it on, so the client's kills are replays of the server's.
		EXPECT_GT(r.server->count("KILLFEED: push "), 0u) << log;
		// The server runs the simulants until it hands them over (its frames run ahead while the client still loads
		// the stage), so a simulant standing on a gun may take it there first: every simulant's weapon pick-up is
		// on one of the two, and the client's own pick-ups show it runs them.
		std::vector<int> pickups = weaponPickups(client);
		EXPECT_FALSE(pickups.empty()) << client;
		const std::vector<int> onServer = weaponPickups(log);
		pickups.insert(pickups.end(), onServer.begin(), onServer.end());
		for (int chrnum = 0; chrnum < 4; chrnum++) {
			EXPECT_NE(std::find(pickups.begin(), pickups.end(), chrnum), pickups.end()) << chrnum << "\n" << client;
		}
		for (const char *bad : {"FATAL", "ERROR: AddressSanitizer", "runtime error"}) {
			EXPECT_EQ(std::string::npos, client.find(bad)) << bad;
		}
		r.finish();
	}
	enet_deinitialize();
}

} // namespace
