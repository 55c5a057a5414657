// Live spectating in the built programs: a dedicated server runs a combat
// match of players A and B (a scripted leader starts it), and C, A's friend,
// joins the server's lobby once the match runs. Presence tells C that A is
// in a match; C's sidebar "Spectate" on A asks the server over C's existing
// connection, the server promotes C (it has no player in the match) and its
// state frames reach C.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "spectate_fixture.h"

namespace {

/* C's trace lines of the participant in that slot of a live snapshot. */
size_t liveTraces(const std::string &log, unsigned slot, bool placedOnly = false)
{
	size_t n = 0;
	const std::string want = " player=" + std::to_string(slot) + " pos=";
	for (size_t at = log.find("NET.TRACE: tick="); at != std::string::npos; at = log.find("NET.TRACE: tick=", at + 1)) {
		const std::string line = log.substr(at, log.find('\n', at) - at);
		n += line.find(want) != std::string::npos && line.find(" source=live") != std::string::npos
			&& (!placedOnly || line.find("pos=0.00,0.00,0.00 ") == std::string::npos);
	}
	return n;
}

TEST(SpectateProgram, AFriendInTheLobbyWatchesTheRunningMatchFromItsSidebar)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	{
		spectatefix::Watch w(netrun::freePort(23400, 40));
		ASSERT_NO_FATAL_FAILURE(w.play());
		ASSERT_NO_FATAL_FAILURE(w.watch({{3000, spectatefix::tap("ACTION_SOCIAL_TOGGLE")},
			{3500, spectatefix::waitFile("a_seen")}, {4000, spectatefix::click("##qv2_friends_sidebar", "Spectate")}}));
		// A's presence (in a match) reaches C with A's first frame, which C's history notes.
		ASSERT_TRUE(spectatefix::fileGains(w.agentC.historyOf(w.agentA), "Ash came online", 60)) << w.c().text();
		std::ofstream(w.r.clientDir(spectatefix::Watch::kC) + "/a_seen") << "";
		ASSERT_TRUE(w.r.clientWait(spectatefix::Watch::kC, "SPECTATOR: late-join snapshot accepted", 180))
			<< w.c().text();
		char begin[96];
		snprintf(begin, sizeof(begin), "SPECTATOR: begin live host=0x%08lx agent=\"Ash\"", w.agentA.handle);
		const std::string c = w.c().text();
		EXPECT_TRUE(programrun::inOrder(c, {begin, "SPECTATOR: sent CLC_SPECTATE_REQUEST (handle=0x"
			+ spectatefix::hex8(w.agentC.handle) + ")", "NET: SVC_SPECTATE_ACK accepted token=0x",
			"SPECTATOR: late-join snapshot accepted"})) << c;
		EXPECT_EQ(c.find("netStartClientWithHolePunch"), std::string::npos) << "the existing connection is used";
		// The two players of the match, traced as C took them.
		EXPECT_GT(liveTraces(c, 0), 0u) << c;
		EXPECT_GT(liveTraces(c, 1), 0u) << c;
		EXPECT_EQ(liveTraces(c, 2), 0u) << "two participants";
		EXPECT_GT(liveTraces(c, 0, true), 0u) << "where the player stands";
		EXPECT_TRUE(w.r.serverWait("NET: CLC_SPECTATE_REQUEST -> client 3 promoted to spectator (handle=0x"
			+ spectatefix::hex8(w.agentC.handle) + ")", 10)) << w.r.server->text();
		EXPECT_EQ(w.r.server->count("refused: it plays in the running match"), 0u);
		w.r.finish();
	}
	enet_deinitialize();
}

} // namespace
