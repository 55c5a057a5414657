// A room launch of a scenario on a dedicated server (scripted leader, one
// real client) with a one-minute limit: the match plays the scenario the
// start names and the server ends it when a minute of game time has passed.
// The server runs on the fixed step with a seed, so a frame is a 60th of game
// time whatever the machine's speed, and the minute is counted in its net
// ticks (one a frame) from the stage start it writes to the stage end.
// A scenario that forces teams (King of the hill) has them on the server and
// the client alike, though the leader's start sends no option bits.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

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

} // namespace
