/*
 * The program under network load, in an optimised build: a dedicated server,
 * the scripted leader, 16 game clients and 8 simulants on the fixture stage
 * for a minute of a match. Eight clients play it by script (walking,
 * strafing, turning and firing, then standing still); eight join once it has
 * begun and stay in the lobby.
 *
 * Shown on the processes' own logs: nobody is disconnected; every client got
 * exactly the reliable messages the server sent it ("NET.TRACE: totals" on
 * both ends); at rest every machine places every player within a unit of the
 * server and gives it the server's kills; and the server's "NET.LOAD:" windows
 * keep the 99th percentile of its network calls within 10% and of its frame
 * within 50% of a 60 Hz frame, and the bytes a client is sent within 75% of
 * its 131,072 a second.
 */
#include <gtest/gtest.h>

#include <stdio.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "net_room_run.h"

namespace {

using netproc::Proc;
using netrun::act;
using netrun::RoomRun;
using netrun::smokeScript;
using netrun::Trace;

constexpr int kPort = 21330;
constexpr size_t kPlaying = 8, kLobby = 8;
/* The scripts begin 30 s after the programs start (the match stands by then) and end 35.6 s later. */
constexpr int kT0 = 30000, kLastAction = kT0 + 3 * 9000 + 8600;

/* Four rounds of walking, strafing, a turn and a burst, backing off after it; the player's number sets the
 * strafe and the turn's side, so the players spread over the stage. */
std::string playScript(size_t i)
{
	std::vector<std::pair<int, std::string>> ev;
	const char *strafe = i % 2 ? "MoveRight" : "MoveLeft";
	const std::string turn = std::string("\"type\":\"mouse_move\",\"dx\":") + (i % 2 ? "900" : "-900") + ",\"dy\":0";
	for (int k = 0; k < 4; k++) {
		const int c = kT0 + k * 9000;
		ev.push_back({c, act("MoveForward", "press")});
		ev.push_back({c + 2000, act("MoveForward", "release")});
		ev.push_back({c + 2100, act(strafe, "press")});
		ev.push_back({c + 3600, act(strafe, "release")});
		ev.push_back({c + 3700, turn});
		ev.push_back({c + 4000, act("FirePrimary", "press")});
		ev.push_back({c + 6500, act("FirePrimary", "release")});
		ev.push_back({c + 6600, act("MoveBackward", "press")});
		ev.push_back({c + 8600, act("MoveBackward", "release")});
	}
	return smokeScript("load", ev);
}

/* The counts of the last "NET.TRACE: totals" line that starts with prefix (" 0xID=N" pairs). */
std::map<unsigned, unsigned> totals(const std::string &text, const std::string &prefix)
{
	std::map<unsigned, unsigned> out;
	const size_t at = text.rfind(prefix + " ");
	const size_t bare = text.rfind(prefix + "\n");
	const size_t line = at == std::string::npos ? bare : bare == std::string::npos ? at : std::max(at, bare);
	if (line == std::string::npos) {
		return out;
	}
	std::istringstream in(text.substr(line + prefix.size(), text.find('\n', line) - line - prefix.size()));
	std::string pair;
	while (in >> pair) {
		unsigned id = 0, n = 0;
		if (sscanf(pair.c_str(), "0x%x=%u", &id, &n) == 2) {
			out[id] = n;
		}
	}
	out[256] = 1; /* marks a line found */
	return out;
}

struct LoadWindow {
	unsigned tick = 0, net99 = 0, frame99 = 0, perClient = 0, most = 0;
	int peers = 0;
};

std::vector<LoadWindow> loadWindows(const std::string &text, size_t from)
{
	std::vector<LoadWindow> out;
	for (size_t at = text.find("NET.LOAD: tick=", from); at != std::string::npos;
		 at = text.find("NET.LOAD: tick=", at + 1)) {
		LoadWindow w;
		unsigned p50 = 0, f50 = 0;
		if (sscanf(text.c_str() + at,
				"NET.LOAD: tick=%u peers=%d net_p50=%uus net_p99=%uus frame_p50=%uus frame_p99=%uus "
				"bytes_per_client=%u bytes_most=%u",
				&w.tick, &w.peers, &p50, &w.net99, &f50, &w.frame99, &w.perClient, &w.most) == 8) {
			out.push_back(w);
		}
	}
	return out;
}

/* A player's newest trace on a machine, and whether its last six (three seconds) agree within a unit: the player
 * stood still there. */
const Trace *atRest(const std::vector<Trace> &v, unsigned player, bool *still)
{
	std::vector<const Trace *> mine;
	for (const Trace &t : v) {
		if (t.player == player) {
			mine.push_back(&t);
		}
	}
	*still = mine.size() >= 6;
	for (size_t i = mine.size() >= 6 ? mine.size() - 6 : 0; i < mine.size(); i++) {
		*still = *still && std::hypot(mine[i]->x - mine.back()->x, mine[i]->z - mine.back()->z) <= 1.0
			&& std::fabs(mine[i]->y - mine.back()->y) <= 1.0;
	}
	return mine.empty() ? nullptr : mine.back();
}

TEST(NetLoadProgram, SixteenClientsAndEightSimulantsPlayAMinuteWithinTheBudgets)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	{
		RoomRun r(kPort, {"--verbose"}, true);
		r.numClients = kPlaying;
		r.numSims = 8;
		for (size_t i = 0; i < kPlaying; i++) {
			r.clientExtra[i] = {"--verbose", "--smoke", "@dir/load.json"};
			std::ofstream(r.clientDir(i) + "/load.json") << playScript(i);
		}
		for (size_t i = kPlaying; i < kPlaying + kLobby; i++) {
			r.clientExtra[i] = {"--verbose"};
		}
		ASSERT_NO_FATAL_FAILURE(r.join());
		// No score limits (100 and 400 are "none"): the default's first kill ends the match, and a kill while the
		// scripts still walk leaves each machine's players where the end caught them, not at rest.
		ASSERT_NO_FATAL_FAILURE(r.start(0, 0, 4, "base:cyclone", 100, 400));
		ASSERT_TRUE(r.serverWait("NET: === STAGE START ===", 90)) << r.server->text();
		ASSERT_TRUE(r.serverWait("PARTICIPANTS: 16 active (8 players, 8 bots)", 60)) << r.server->text();
		const size_t stageAt = r.server->text().find("NET: === STAGE START ===");

		/* The lobby's clients join the running server and stay in the lobby. */
		for (size_t i = kPlaying; i < kPlaying + kLobby; i++) {
			r.launch();
		}
		for (size_t i = kPlaying; i < kPlaying + kLobby; i++) {
			ASSERT_TRUE(r.clientWait(i, "NET: SVC_AUTH from server, our ID is ", 60)) << r.clients[i]->text();
			EXPECT_TRUE(r.clientWait(i, "NET: SVC_ROOM_LIST received (", 20)) << r.clients[i]->text();
		}

		/* The scripts play out, then four seconds of rest (eight traces of each player) reach the traces. */
		for (size_t i = 0; i < kPlaying; i++) {
			ASSERT_TRUE(r.clientWait(i, "at_ms=" + std::to_string(kLastAction), 150)) << r.clients[i]->text();
			const std::string t = r.clients[i]->text();
			ASSERT_LT(t.find("NET: sending CLC_STAGE_READY"), t.find("SMOKE: action press"))
				<< "the script began before the stage stood\n" << t;
		}
		for (Proc *p : {r.server.get(), r.clients[0].get()}) {
			ASSERT_TRUE(r.wait(*p, "NET.TRACE: tick=", 30, p->count("NET.TRACE: tick=") + 8 * kPlaying));
		}
		std::vector<std::string> texts;
		for (auto &c : r.clients) {
			texts.push_back(c->text());
		}
		const std::string serverText = r.server->text();

		/* Nobody was disconnected. Every client read whole packets, the lobby's too, which get the match's
		 * broadcasts without its props. */
		EXPECT_EQ(r.server->count("NET: disconnect event from client"), 0u) << serverText;
		for (size_t i = 0; i < texts.size(); i++) {
			EXPECT_EQ(texts[i].find("NET: connection lost"), std::string::npos) << texts[i];
			EXPECT_EQ(texts[i].find("NET: malformed or unknown message"), std::string::npos) << "client " << i;
			EXPECT_EQ(texts[i].find("NET: prop with syncid"), std::string::npos) << "client " << i;
		}

		/* At rest, every playing machine places each player within a unit of the server and gives it the server's
		 * kills. A player still moving on the server (knocked down at the end) is left out of the places. */
		const std::vector<Trace> onServer = netrun::traces(*r.server);
		size_t still = 0;
		for (unsigned p = 0; p < kPlaying; p++) {
			bool serverStill = false;
			const Trace *s = atRest(onServer, p, &serverStill);
			ASSERT_NE(s, nullptr) << "player " << p << "\n" << serverText;
			still += serverStill;
			for (size_t i = 0; i < kPlaying; i++) {
				const std::vector<Trace> v = netrun::traces(*r.clients[i]);
				bool clientStill = false;
				const Trace *c = atRest(v, p, &clientStill);
				ASSERT_NE(c, nullptr) << "player " << p << " on client " << i;
				EXPECT_EQ(c->kills, s->kills) << "player " << p << " on client " << i;
				if (serverStill && clientStill) {
					EXPECT_LE(std::hypot(c->x - s->x, c->z - s->z), 1.0) << "player " << p << " on client " << i;
					EXPECT_LE(std::fabs(c->y - s->y), 1.0) << "player " << p << " on client " << i;
				}
			}
		}
		EXPECT_GE(still, kPlaying - 2) << "players at rest on the server";

		/* The server's load windows since the stage began. */
		const std::vector<LoadWindow> windows = loadWindows(serverText, stageAt);
		EXPECT_GE(windows.size(), 5u) << serverText;
		for (const LoadWindow &w : windows) {
			fprintf(stderr,
				"NET.LOAD tick %u: peers %d, net p99 %u us, frame p99 %u us, %u B/s a peer, most %u B/s (%.0f%% of a "
				"client's 131,072 B/s)\n",
				w.tick, w.peers, w.net99, w.frame99, w.perClient, w.most, w.most * 100.0 / 131072);
			EXPECT_LE(w.net99, 1667u) << "10% of 16.7 ms, tick " << w.tick;
			EXPECT_LE(w.frame99, 8333u) << "50% of 16.7 ms, tick " << w.tick;
			EXPECT_LE(w.perClient, 98304u) << "75% of 131,072 B/s, tick " << w.tick;
			EXPECT_LE(w.most, 98304u) << "75% of 131,072 B/s, tick " << w.tick;
		}
		EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [](const LoadWindow &w) { return w.peers == 17; }))
			<< "a window with the leader and all 16 clients";

		/* The server stops first and logs what it sent each client; then each client logs what it got. */
		std::vector<unsigned> ids;
		for (const std::string &t : texts) {
			unsigned id = 99;
			const size_t at = t.find("NET: SVC_AUTH from server, our ID is ");
			ASSERT_NE(at, std::string::npos);
			sscanf(t.c_str() + at, "NET: SVC_AUTH from server, our ID is %u", &id);
			ids.push_back(id);
		}
		r.server->end(SIGTERM, 20);
		const std::string serverEnd = r.server->text();
		for (size_t i = 0; i < r.clients.size(); i++) {
			ASSERT_TRUE(r.clients[i]->waitFor("NET.TRACE: totals", 30)) << r.clients[i]->text();
			r.clients[i]->end(SIGTERM, 20);
			const auto got = totals(r.clients[i]->text(), "NET.TRACE: totals");
			const auto sent = totals(serverEnd, "NET.TRACE: totals client=" + std::to_string(ids[i]));
			EXPECT_EQ(got, sent) << "client " << i << " (id " << ids[i] << ")";
			EXPECT_GT(got.size(), 3u) << "client " << i;
		}
	}
	enet_deinitialize();
}

} // namespace
