// The game program on the fixture ROM, headless, as people start it: one
// dedicated server from "--dedicated --listen-bind P" and two clients from
// "--connect-host 127.0.0.1:P" join, and the server's start runs the
// gateway mapping, which finds nothing and leaves the server running.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <chrono>
#include <thread>

#include "net_proc.h"
#include "program_run.h"
#include "net_rawpeer.h"
#include "net_test_util.h"
#include "net_room_run.h"

using netproc::Proc;
using netraw::RawPeer;
using namespace netrun;

namespace {

/* A folder with the fixture ROM as base and its own settings folder, whose
 * settings keep gateway discovery on the loopback interface. */
std::string prepare(const std::string &name)
{
	return prepareRomBase("netprog", name);
}

TEST(NetProgram, DedicatedServerAndTwoClientsJoin)
{
	setenv("QV_HEADLESS", "1", 1);
	const int port = 21301;
	const std::string sdir = prepare("server");
	Proc server(tn("server"), netproc::binary("QorvaneVell"),
		args(sdir, {"--dedicated", "--listen-bind", std::to_string(port)}), sdir);
	ASSERT_TRUE(server.waitFor("NET: created server on port 21301", 120)) << server.text();
	EXPECT_TRUE(server.waitFor("UPNP: Starting async discovery for port 21301...", 5));

	std::vector<std::unique_ptr<Proc>> clients;
	for (const char *name : {"one", "two"}) {
		const std::string dir = prepare(name);
		clients.push_back(std::make_unique<Proc>(tn(name), netproc::binary("QorvaneVell"),
			args(dir, {"--connect-host", "127.0.0.1:" + std::to_string(port)}), dir));
	}
	for (auto &c : clients) {
		EXPECT_TRUE(c->waitFor("NET: SVC_AUTH from server, our ID is ", 120)) << c->text();
	}
	EXPECT_TRUE(server.waitFor(") joined", 30, 2)) << server.text();
	/* Clients name themselves by their identity's active profile: "Agent" for a new identity. */
	EXPECT_EQ(server.count("NET: Agent (0) joined") + server.count("NET: Agent (1) joined"), 2u);
	/* No gateway answers here: the worker says so after its 2 s wait and
	 * the server goes on running. */
	EXPECT_TRUE(server.waitFor("UPNP: [thread] No devices found (error", 10)) << server.text();
	EXPECT_EQ(server.count("UPNP: [thread] Port"), 0u);
	/* Asked to quit, each program's exit handler leaves the session, so the
	 * server hears of it at once rather than by a timeout. */
	for (auto &c : clients) {
		const int status = c->end(SIGTERM, 20);
		EXPECT_TRUE(WIFEXITED(status)) << c->text();
		EXPECT_EQ(c->count("NET: disconnected"), 1u) << c->text();
	}
	EXPECT_TRUE(server.waitFor("NET: disconnect event from client", 10, 2)) << server.text();
	EXPECT_EQ(server.count("Connection timed out"), 0u);
	server.end(SIGTERM, 20);
	EXPECT_EQ(server.count("NET: disconnected"), 1u);
}

/* Proc::waitFor that keeps the raw peer serviced meanwhile: a peer left
 * alone for long (slow joins on a busy machine) times out at the server. */
bool pumpedWait(const Proc &p, RawPeer *peer, const std::string &needle, int seconds, size_t times = 1)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
	while (std::chrono::steady_clock::now() < end) {
		if (peer) {
			peer->pump();
		}
		if (p.count(needle) >= times) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return false;
}

/* A scripted peer leads the lounge, starts a match for itself and two game
 * clients, declines it, opens a room and leaves: the gate arms over the
 * three, the clients see the manifest and the countdown, and the leaving
 * peer cancels the match for both. */
TEST(NetProgram, ScriptedLeaderStartsAndLeavingCancelsTheGate)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	const int port = 21302;
	const std::string sdir = prepare("rooms_server");
	Proc server(tn("server"), netproc::binary("QorvaneVell"),
		args(sdir, {"--dedicated", "--listen-bind", std::to_string(port)}), sdir);
	ASSERT_TRUE(server.waitFor("NET: created server on port 21302", 120)) << server.text();
	EXPECT_EQ(server.count("HUB: initialised, state=LOUNGE"), 1u);

	auto peer = RawPeer::client((u16)port, 51);
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!peer->connected() && std::chrono::steady_clock::now() < until) {
		peer->pump();
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	ASSERT_TRUE(peer->connected());
	/* CLC_AUTH: name, ROM checksum (a dedicated server checks none), mod, local players, cookie. */
	peer->send(py("struct.pack('<BH5sIH1sB16s', 2, 5, b'peer\\0', 0, 1, b'\\0', 1, bytes(16))"));
	ASSERT_NE(peerWait(*peer, 2, 20), nullptr) << server.text();
	// The server's lobby screen rebuilds the lobby every frame, so the lead may be given silently while the peer is
	// still authenticating: the broadcast names the leader either way.
	EXPECT_TRUE(pumpedWait(server, peer.get(), "NET: broadcast SVC_LOBBY_LEADER: client 0 is leader", 10)) << server.text();

	std::vector<std::unique_ptr<Proc>> clients;
	for (const char *name : {"rooms_a", "rooms_b"}) {
		const std::string dir = prepare(name);
		clients.push_back(std::make_unique<Proc>(tn(name), netproc::binary("QorvaneVell"),
			args(dir, {"--connect-host", "127.0.0.1:" + std::to_string(port)}), dir));
	}
	for (auto &c : clients) {
		ASSERT_TRUE(pumpedWait(*c, peer.get(), "NET: SVC_AUTH from server, our ID is ", 120)) << c->text();
		EXPECT_TRUE(pumpedWait(*c, peer.get(), "NET: SVC_ROOM_LIST received (1 rooms)", 20)) << c->text();
	}

	/* CLC_LOBBY_START: combat, an arena of the catalog, one-minute limit, no
	 * simulants, six empty weapon slots, neutral handicaps and a manifest
	 * that names only the arena. */
	const std::string stage = "base:arena_mp_grid";
	const std::string n = std::to_string(stage.size() + 1);
	peer->send(py("struct.pack('<BBH" + n + "sBBBBBIH12sBHB', 8, 0, " + n + ", b'" + stage +
		"\\0', 0, 255, 0, 0, 0, 0, 12, b'base:combat\\0', 0, 0, 0) + struct.pack('<H1s', 1, b'\\0') * 7"
		" + struct.pack('<B8B', 1, *[128]*8) + struct.pack('<HBBH" + n + "s', 1, 2, 255, " + n + ", b'" + stage +
		"\\0')"));
	EXPECT_TRUE(pumpedWait(server, peer.get(), "NET: ready gate active — 3 clients CLSTATE_PREPARING deadline=", 20)) << server.text();
	for (auto &c : clients) {
		EXPECT_TRUE(pumpedWait(*c, peer.get(), "NET: SVC_MATCH_MANIFEST hash=0x", 20)) << c->text();
		EXPECT_TRUE(pumpedWait(*c, peer.get(), "NET: SVC_MATCH_COUNTDOWN 0/3 ready phase=0 countdown=", 20)) << c->text();
	}
	const netraw::RawEvent *manifest = peerWait(*peer, 98, 20);
	ASSERT_NE(manifest, nullptr);
	ASSERT_GE(manifest->bytes.size(), 5u);
	std::vector<u8> declined = {14, manifest->bytes[1], manifest->bytes[2], manifest->bytes[3], manifest->bytes[4], 2,
		0, 0};
	peer->send(declined);
	EXPECT_TRUE(pumpedWait(server, peer.get(), "NET: ready gate: client 0 DECLINED (spectate)", 20)) << server.text();

	peer->send(py("struct.pack('<BH4sBH1sB', 16, 4, b'Den\\0', 0, 1, b'\\0', 4)"), 0);
	EXPECT_TRUE(pumpedWait(server, peer.get(), "NET: CLC_ROOM_CREATE from client 0 — created room 1 \"Den\"", 20)) << server.text();
	for (auto &c : clients) {
		EXPECT_TRUE(pumpedWait(*c, peer.get(), "NET: SVC_ROOM_LIST received (2 rooms)", 20)) << c->text();
	}
	enet_peer_disconnect_now(peer->peer, 9);
	enet_host_flush(peer->host);
	EXPECT_TRUE(pumpedWait(server, peer.get(), "NET: ready gate aborting — client 0 (peer) left the room/disconnected", 20))
		<< server.text();
	EXPECT_TRUE(pumpedWait(server, peer.get(), "HUB ROOM: closing room 1 \"Den\"", 20)) << server.text();
	for (auto &c : clients) {
		EXPECT_TRUE(pumpedWait(*c, peer.get(), "NET: SVC_MATCH_CANCELLED — cancelled by 'peer'", 20)) << c->text();
		c->end(SIGTERM, 20);
	}
	server.end(SIGTERM, 20);
	peer.reset();
	enet_deinitialize();
}

/* A listen host started from the launch options plays a combat match on
 * the fixture stage: the match start, the content transition and one stage
 * start with its numbering; a client that comes later is turned away. */
TEST(NetProgram, ListenHostStartsTheStageAndALaterClientIsRefused)
{
	setenv("QV_HEADLESS", "1", 1);
	const int port = 21303;
	const std::string hdir = prepareStage("host");
	Proc host(tn("host"), netproc::binary("QorvaneVell"),
		args(hdir, {"--launch-mp-room", "base:defection", "base:combat", "0", "--debug-auto-start-match",
					   "--listen-bind", std::to_string(port)}),
		hdir);
	ASSERT_TRUE(host.waitFor("NET: last initial syncid: ", 120)) << host.text();
	for (const char *line : {"MATCHSETUP: activeMask=0x0000000000000001 (1 players, 0 bots)",
			 "MATCHSETUP: match started successfully", "MANIFEST-SP: applied diff — load=", "NET: === STAGE START ===",
			 "NET: SVC_STAGE_START sent, resync flags=0x7", "NET: last initial syncid: "}) {
		EXPECT_EQ(host.count(line), 1u) << line << "\n" << host.text();
	}
	const std::string cdir = prepareStage("late");
	Proc late(tn("late"), netproc::binary("QorvaneVell"),
		args(cdir, {"--connect-host", "127.0.0.1:" + std::to_string(port)}), cdir);
	EXPECT_TRUE(late.waitFor("The game is already in progress (7)", 120)) << late.text();
	EXPECT_TRUE(host.waitFor("NET: connection rejected: game in progress, no preserved slots", 20)) << host.text();
	EXPECT_EQ(host.count("NET: === STAGE START ==="), 1u);
	EXPECT_EQ(host.count("ERROR: AddressSanitizer"), 0u) << host.text();
	late.end(SIGTERM, 20);
	host.end(SIGTERM, 20);
}

/* Seconds since the program started of the first log line holding needle
 * after line `from` ("[mm:ss.cc] ..."), or -1. */
double stampOf(const Proc &p, const std::string &needle, size_t nth = 0)
{
	const std::string t = p.text();
	size_t at = 0;
	for (size_t i = 0;; i++) {
		at = t.find(needle, at);
		if (at == std::string::npos) {
			return -1;
		}
		if (i == nth) {
			break;
		}
		at++;
	}
	const size_t line = t.rfind('\n', at);
	const size_t open = line == std::string::npos ? 0 : line + 1;
	if (t.compare(open, 1, "[") != 0) {
		return -1;
	}
	return std::stoi(t.substr(open + 1, 2)) * 60 + std::stod(t.substr(open + 4, 5));
}

/* "matches.played" of the statistics file in dir; 0 when there is none yet. */
int matchesPlayed(const std::string &dir)
{
	const std::string text = programrun::readFile(dir + "/playerstats.json");
	const size_t at = text.find("\"matches.played\":");
	return at == std::string::npos ? 0 : atoi(text.c_str() + at + strlen("\"matches.played\":"));
}

/* The room launch through the real match start: gate, answers, countdown,
 * launch, the one stage start, the clients' stage and the simulant
 * authority; a minute later the hub ends the match, everybody is back in
 * the lobby and a second start runs the same way. */
TEST(NetProgram, RoomLaunchRunsTheMatchStartAndTheHubEndsItAMinuteLater)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	{
		RoomRun r(21304);
		ASSERT_NO_FATAL_FAILURE(r.join());
		const int playedBefore = matchesPlayed(r.sdir);
		for (size_t round = 0; round < 2; round++) {
			ASSERT_NO_FATAL_FAILURE(r.start(0, round));
			{
				/* Before the manifest goes out the server lists it, then the session catalog made from it: one
				 * entry, the stage under wire id 1 with the manifest's own hash. The manifest's stage is the
				 * start's arena, so nothing is reported against it. */
				const std::string t = r.server->text();
				const std::string entry = "MANIFEST:   [ 0] STAGE     hash=0x";
				size_t at = 0;
				for (size_t k = 0; k <= round && at != std::string::npos; k++) {
					at = t.find(entry, k ? at + 1 : 0);
				}
				ASSERT_NE(at, std::string::npos) << t;
				const std::string hash = t.substr(at + entry.size(), 8);
				EXPECT_NE(hash, "00000000") << "the stage resolves in the server's catalog";
				EXPECT_TRUE(programrun::inOrder(t.substr(t.rfind('\n', at) + 1), {
					entry + hash + " slot=MATCH  id='base:defection'",
					"NET: session catalog (1 entries):",
					"  [0] wire=1 type=2 hash=0x" + hash + " id=base:defection\n",
					"NET: SVC_MATCH_MANIFEST broadcast (hash=0x",
				})) << "round " << round;
				EXPECT_EQ(r.server->count("NET: session catalog (1 entries):"), round + 1);
				EXPECT_EQ(r.server->count("NET: D.5 stage mismatch"), 0u) << t;
			}
			for (size_t i = 0; i < r.clients.size(); i++) {
				EXPECT_TRUE(r.clientWait(i, "MANIFEST: check passed — 1/1 entries OK, sending READY", 20, round + 1))
					<< r.clients[i]->text();
			}
			ASSERT_TRUE(r.serverWait("NET: countdown complete -- launching match (stage 48 room 255 mode 0)", 30,
				round + 1)) << r.server->text();
			/* 3, 2, 1, 0 in order, once each a round, before the launch. The steps' 60 ticks are the network
			 * tick's (NetReadyGate tests count them); the log's wall clock would only add a busy machine's
			 * frame jitter. */
			for (const char *secs : {"secs=3", "secs=2", "secs=1", "secs=0"}) {
				EXPECT_EQ(r.server->count(std::string("NET: SVC_MATCH_COUNTDOWN 2/3 phase=3 ") + secs), round + 1)
					<< secs << " in round " << round << "\n" << r.server->text();
			}
			std::vector<double> at;
			for (const char *secs : {"secs=3", "secs=2", "secs=1", "secs=0"}) {
				at.push_back(stampOf(*r.server, std::string("NET: SVC_MATCH_COUNTDOWN 2/3 phase=3 ") + secs, round));
			}
			at.push_back(stampOf(*r.server, "NET: countdown complete -- launching match", round));
			for (size_t k = 1; k < at.size(); k++) {
				EXPECT_LE(at[k - 1], at[k]) << "countdown step " << k << " of round " << round;
			}
			for (size_t i = 0; i < r.clients.size(); i++) {
				EXPECT_TRUE(r.clientWait(i, "resolved to stagenum=0x30", 60, round + 1)) << r.clients[i]->text();
				EXPECT_TRUE(r.clientWait(i, "NET: sending CLC_STAGE_READY", 20, round + 1)) << r.clients[i]->text();
			}
			EXPECT_TRUE(r.serverWait("NET: === STAGE START ===", 10, round + 1)) << r.server->text();
			EXPECT_TRUE(r.serverWait("NET: all clients ready, sending BOT_AUTHORITY to client 1", 60, round + 1))
				<< r.server->text();
			if (round == 1) {
				break;
			}
			/* The dedicated host has no player of its own: the two clients fill slots 0 and 1. */
			EXPECT_TRUE(programrun::inOrder(r.server->text(), {
				"MATCH: options=0x00000000 onehitkills=0 slowmo=0 scenario=0 handicap0=128",
				"PARTICIPANTS: 2 active (2 players, 0 bots)",
				"MATCH: mpReset normmplay=1 mplay=1 activeMask=0x0000000000000003",
				"MATCH: mpReset player enum done: g_MpNumChrs=2 activeMask=0x0000000000000003",
				"NET: === STAGE START ===",
			})) << r.server->text();
			/* The hub's one-minute limit. */
			ASSERT_TRUE(r.serverWait("NET: SVC_STAGE_END sent, returning to lobby", 90)) << r.server->text();
			/* Whichever ends it first, the hub's millisecond count or the match's own minute of frames, the
			 * match never ends before its minute; a busy machine only stretches its frames, so the bound above
			 * it is the 90 s wait. */
			const double started = stampOf(*r.server, "NET: === STAGE START ===");
			const double ended = stampOf(*r.server, "NET: SVC_STAGE_END sent, returning to lobby");
			EXPECT_GE(ended - started, 59.5);
			/* The match's end counts it once in the statistics file, saved before the stage ends. */
			EXPECT_TRUE(programrun::inOrder(r.server->text(), {"NET: === STAGE START ===", "STATS: saved ",
				"NET: === STAGE END === game mode=0"})) << r.server->text();
			EXPECT_EQ(matchesPlayed(r.sdir), playedBefore + 1);
			for (size_t i = 0; i < r.clients.size(); i++) {
				EXPECT_TRUE(r.clientWait(i, "NET: SVC_STAGE_END read mode=0 path=mp", 20)) << r.clients[i]->text();
				EXPECT_TRUE(r.clientWait(i, "NET: session catalog received in the lobby, re-sending CLC_SETTINGS", 20, 2))
					<< r.clients[i]->text();
			}
		}
		EXPECT_EQ(r.server->count("NET: === STAGE START ==="), 2u);
		r.finish();
	}
	enet_deinitialize();
}

/* A co-op start: the gate launches the mission and the server's level reset
 * sends its start, which brings both clients in. */
TEST(NetProgram, RoomCoopLaunchBringsBothClientsIn)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	{
		RoomRun r(21305);
		ASSERT_NO_FATAL_FAILURE(r.join());
		ASSERT_NO_FATAL_FAILURE(r.start(1, 0));
		ASSERT_TRUE(r.serverWait("NET: countdown complete -- launching match (stage 48 room 255 mode 1)", 30))
			<< r.server->text();
		EXPECT_TRUE(r.serverWait("GAMELOOP.COOP: server start coop stage=0x30 clients=2 coopplayernum=1", 10))
			<< r.server->text();
		EXPECT_TRUE(r.serverWait("NET: starting co-op stage 0x30 difficulty 1 with 2 players", 60)) << r.server->text();
		for (size_t i = 0; i < r.clients.size(); i++) {
			EXPECT_TRUE(r.clientWait(i, "NET: SVC_STAGE from server: co-op stage 0x30 difficulty 1 with 2 players", 60))
				<< r.clients[i]->text();
			EXPECT_TRUE(r.clientWait(i, "NET: sending CLC_STAGE_READY (co-op)", 20)) << r.clients[i]->text();
		}
		r.finish();
	}
	enet_deinitialize();
}

/* A match with verbose traces: client A walks forward and back by turns,
 * then stands. B's and the server's traces of A follow A's own: A's path
 * shows on both, and at rest every machine puts every player within a unit
 * of where its own machine has it. */
TEST(NetProgram, ClientsTraceOfAWalkingPlayerFollowsItsOwn)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	{
		RoomRun r(21306, {"--verbose"});
		r.clientExtra[0] = {"--verbose", "--smoke", "@dir/walk.json"};
		r.clientExtra[1] = {"--verbose"};
		{
			/* The script goes into A's folder before A starts. A walks forward and back by turns until 37 s
			 * after its start, then stands: B may reach the stage well after A on a loaded machine, and a
			 * single walk to a wall could be over before B traces anything. */
			const std::string dir = prepareStage("launch_a_21306");
			std::string events;
			const char *moves[2] = {"MoveForward", "MoveBackward"};
			for (int at = 1000, n = 0; at < 36000; at += 1500, n++) {
				auto ev = [&](int ms, const char *name, const char *phase) {
					events += std::string(events.empty() ? "" : ",") + "{\"at_ms\":" + std::to_string(ms) +
						",\"type\":\"action\",\"name\":\"" + name + "\",\"action\":\"" + phase + "\"}";
				};
				ev(at, moves[n % 2], "press");
				ev(at + 1500, moves[n % 2], "release");
			}
			std::ofstream(dir + "/walk.json") << "{\"scenario_name\":\"walk\",\"verbose\":1,\"timeout_seconds\":600,"
				"\"input_sequence\":[" + events + "]}";
		}
		ASSERT_NO_FATAL_FAILURE(r.join());
		ASSERT_NO_FATAL_FAILURE(r.start(0, 0));
		ASSERT_TRUE(r.serverWait("NET: === STAGE START ===", 90)) << r.server->text();
		for (size_t i = 0; i < r.clients.size(); i++) {
			ASSERT_TRUE(r.clientWait(i, "NET: sending CLC_STAGE_READY", 60)) << r.clients[i]->text();
		}
		/* A's last release, then some seconds of A at rest. */
		ASSERT_TRUE(r.clientWait(0, "SMOKE: action release id=1 at_ms=37000", 120)) << r.clients[0]->text();
		const size_t before = r.clients[1]->count("NET.TRACE: tick=");
		ASSERT_TRUE(r.clientWait(1, "NET.TRACE: tick=", 90, before + 10)) << r.clients[1]->text();
		const std::vector<Trace> a = traces(*r.clients[0]), b = traces(*r.clients[1]), s = traces(*r.server);
		ASSERT_FALSE(a.empty());
		ASSERT_FALSE(b.empty());
		ASSERT_FALSE(s.empty());
		/* A's own number: the player whose position A's own trace moves farthest from its first. */
		unsigned aNum = 0;
		double most = -1;
		for (unsigned n = 0; n < 8; n++) {
			const Trace *first = nullptr;
			for (const Trace &t : a) {
				if (t.player == n) {
					first = first ? first : &t;
					if (horizontal(*first, t) > most) {
						most = horizontal(*first, t);
						aNum = n;
					}
				}
			}
		}
		EXPECT_GT(most, 50.0) << "A walked\n" << r.clients[0]->text();
		/* The newest tick every machine traced, long after A came to rest. */
		const unsigned end = std::min({a.back().tick, b.back().tick, s.back().tick});
		const Trace *aOwn = traceAt(a, aNum, end);
		const Trace *bOfA = traceAt(b, aNum, end);
		const Trace *sOfA = traceAt(s, aNum, end);
		ASSERT_TRUE(aOwn && bOfA && sOfA);
		EXPECT_LE(horizontal(*aOwn, *bOfA), 1.0) << "B's view of A at rest";
		EXPECT_LE(horizontal(*aOwn, *sOfA), 1.0) << "the server's view of A at rest";
		/* B saw A walk: some trace of A on B lies well away from where A came to rest. */
		double bFarthest = 0;
		for (const Trace &t : b) {
			if (t.player == aNum && t.tick <= end) {
				bFarthest = std::max(bFarthest, horizontal(t, *bOfA));
			}
		}
		EXPECT_GT(bFarthest, 50.0) << "B's view of A moved";
		EXPECT_EQ(r.server->count("NET: rejected CLC_MOVE position from client"), 0u) << r.server->text();
		r.finish();
	}
	enet_deinitialize();
}

/* A hostile peer in the match: after the clients it joins, answers READY
 * and plays with moves python's struct builds. The server forces it back
 * from a jump of thousands of units, refuses a NaN, an ack of a tick it never
 * sent and a weapon it lacks, ignores its simulant moves, and honours one
 * of its resync requests in 300 ticks however often it asks. */
TEST(NetProgram, AHostilePeersMovesAreRefusedOrForcedBack)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	{
		RoomRun r(21307, {"--verbose"});
		ASSERT_NO_FATAL_FAILURE(r.join());
		r.second = RawPeer::client((u16)21307, 51);
		const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (!r.second->connected() && std::chrono::steady_clock::now() < until) {
			r.peer->pump();
			r.second->pump();
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		ASSERT_TRUE(r.second->connected());
		r.second->send(py("struct.pack('<BH5sIH1sB16s', 2, 5, b'evil\\0', 0, 1, b'\\0', 1, bytes(16))"));
		const netraw::RawEvent *auth = peerWait(*r.second, 2, 20);
		ASSERT_NE(auth, nullptr) << r.server->text();
		const unsigned id = auth->bytes[1];
		const std::string who = "client " + std::to_string(id);

		const std::string stage = "base:defection";
		const std::string n = std::to_string(stage.size() + 1);
		r.peer->send(py("struct.pack('<BBH" + n + "sBBBBBIH12sBHB', 8, 0, " + n + ", b'" + stage +
			"\\0', 1, 255, 0, 0, 0, 0, 12, b'base:combat\\0', 0, 0, 0) + struct.pack('<H1s', 1, b'\\0') * 7"
			" + struct.pack('<B8B', 1, *[128]*8) + struct.pack('<HBBH" + n + "s', 1, 2, 255, " + n + ", b'" + stage +
			"\\0')"));
		ASSERT_TRUE(r.serverWait("NET: ready gate active \u2014 4 clients CLSTATE_PREPARING deadline=", 20))
			<< r.server->text();
		/* The leader declines, the hostile peer is READY. */
		for (RawPeer *rp : {r.peer.get(), r.second.get()}) {
			const netraw::RawEvent *m = peerWait(*rp, 98, 20);
			ASSERT_NE(m, nullptr);
			rp->send({14, m->bytes[1], m->bytes[2], m->bytes[3], m->bytes[4], (u8)(rp == r.peer.get() ? 2 : 0), 0, 0});
		}
		ASSERT_TRUE(r.serverWait("NET: countdown complete -- launching match (stage 48 room 255 mode 0)", 40))
			<< r.server->text();
		ASSERT_TRUE(r.serverWait("NET: === STAGE START ===", 30)) << r.server->text();
		for (size_t i = 0; i < r.clients.size(); i++) {
			EXPECT_TRUE(r.clientWait(i, "NET: sending CLC_STAGE_READY", 60)) << r.clients[i]->text();
		}
		/* CLC_MOVE: ack, then tick, ucmd, lean, crouch, speeds, angles, crosshair, weapon, position. */
		auto move = [&](unsigned ack, unsigned tick, unsigned ucmd, int weapon, const std::string &pos) {
			r.second->send(py("struct.pack('<BII I8fb', 4, " + std::to_string(ack) + ", " + std::to_string(tick) + ", " +
								  std::to_string(ucmd) + ", 0, 0, 0, 0, 0, 0, 160, 120, " + std::to_string(weapon) +
								  ") + struct.pack('<3f', " + pos + ")"),
				0);
		};
		/* First the peer acknowledges the stage start's forced move, standing
		 * where the server put it. */
		ASSERT_TRUE(r.serverWait("NET: forcing " + who + " to move at tick ", 20)) << r.server->text();
		const std::string text = r.server->text();
		const size_t f = text.find("NET: forcing " + who + " to move at tick ");
		const unsigned forcetick = (unsigned)std::stoul(text.substr(f + ("NET: forcing " + who + " to move at tick ").size()));
		const size_t a = text.find("NET: allocated playernum=");
		ASSERT_NE(a, std::string::npos);
		unsigned num = 99;
		for (size_t at = a; (at = text.find("NET: allocated playernum=", at)) != std::string::npos; at++) {
			const size_t eol = text.find('\n', at);
			if (text.substr(at, eol - at).find("name=evil") != std::string::npos) {
				num = (unsigned)std::stoul(text.substr(at + 25));
			}
		}
		ASSERT_LT(num, 8u);
		/* Where the server has it: its first trace after the forced move. */
		Trace spawn = {};
		bool found = false;
		for (int tries = 0; tries < 200 && !found; tries++) {
			r.peer->pump();
			r.second->pump();
			for (const Trace &t : traces(*r.server)) {
				if (!found && t.player == num && t.tick > forcetick) {
					spawn = t;
					found = true;
				}
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
		}
		ASSERT_TRUE(found) << r.server->text();
		char here[128];
		snprintf(here, sizeof(here), "%f, %f, %f", spawn.x, spawn.y, spawn.z);
		move(forcetick, 190, 0, -1, here);
		EXPECT_TRUE(r.serverWait("NET: " + who + " successfully forcemoved", 20)) << r.server->text();
		move(0, 200, 0, -1, "50000, 0, 50000");
		EXPECT_TRUE(r.serverWait("NET: rejected CLC_MOVE position from " + who, 20)) << r.server->text();
		EXPECT_TRUE(r.serverWait("NET: forcing " + who + " to move at tick ", 20, 2)) << "forced back\n"
																						 << r.server->text();
		move(0, 201, 0, -1, "float('nan'), 0, 0");
		EXPECT_TRUE(r.serverWait("NET: rejected CLC_MOVE from " + who + " (non-finite field)", 20)) << r.server->text();
		move(0x7FFFFFFF, 202, 0, -1, "0, 0, 0");
		EXPECT_TRUE(r.serverWait("NET: rejected CLC_MOVE from " + who + " (ack ahead of the server)", 20))
			<< r.server->text();
		move(0, 203, 0x80, 90, "0, 0, 0");
		EXPECT_TRUE(r.serverWait("NET: rejected CLC_MOVE weapon select from " + who + " (weapon=90 dual=0)", 20))
			<< r.server->text();
		/* Simulant moves from a client without authority: one too many is malformed, none is ignored. */
		r.second->send({10, 0}, 0);
		r.second->send({10, 40}, 0);
		EXPECT_TRUE(r.serverWait("NET: malformed CLC_BOT_MOVE count 40 (bots=", 20)) << r.server->text();
		/* Resync requests, one per packet the server sends the peer, so they
		 * follow the server's frames rather than the test's clock. */
		const int requests = 150;
		for (int i = 0; i < requests; i++) {
			r.second->send({6, 0x01}, 0);
			const size_t had = r.second->events.size();
			const auto paced = std::chrono::steady_clock::now() + std::chrono::seconds(2);
			while (r.second->events.size() == had && std::chrono::steady_clock::now() < paced) {
				r.peer->pump();
				r.second->pump();
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
		}
		/* The server reads one channel in order: once it has refused this
		 * malformed move (a count of its own, so the log does not fold it
		 * into the first), it has read every request before it. A trace
		 * after that bounds the tick the last one was read at. */
		const std::string barrierLine = "NET: malformed CLC_BOT_MOVE count 41 (bots=";
		r.second->send({10, 41}, 0);
		ASSERT_TRUE(r.serverWait(barrierLine, 20)) << r.server->text();
		const std::string honoured = "NET: client " + std::to_string(id) + " requested resync (flags=0x01)";
		const auto traced = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		auto tracedAfterBarrier = [&] {
			const std::string t = r.server->text();
			const size_t barrier = t.find(barrierLine);
			return barrier != std::string::npos && t.find("NET.TRACE: tick=", barrier) != std::string::npos;
		};
		while (!tracedAfterBarrier() && std::chrono::steady_clock::now() < traced) {
			r.serverWait("NET.TRACE: tick=", 1, r.server->count("NET.TRACE: tick=") + 1);
		}
		ASSERT_TRUE(tracedAfterBarrier()) << r.server->text();
		/* Each honoured request lies between the traces around its line; any
		 * two honoured ones must be able to lie 300 ticks apart, whatever the
		 * pace the requests came at. */
		const std::string log = r.server->text();
		struct Window {
			unsigned lo, hi;
		};
		std::vector<Window> granted;
		for (size_t at = log.find(honoured); at != std::string::npos; at = log.find(honoured, at + 1)) {
			Window w = {0, 0};
			const size_t before = log.rfind("NET.TRACE: tick=", at);
			if (before != std::string::npos) {
				w.lo = (unsigned)std::stoul(log.substr(before + 16));
			}
			const size_t after = log.find("NET.TRACE: tick=", at);
			ASSERT_NE(after, std::string::npos) << log;
			w.hi = (unsigned)std::stoul(log.substr(after + 16));
			granted.push_back(w);
		}
		ASSERT_GE(granted.size(), 1u) << log;
		for (size_t i = 1; i < granted.size(); i++) {
			EXPECT_GE(granted[i].hi - granted[i - 1].lo, 300u)
				<< "honoured again within 300 ticks (request " << i << ")\n" << log;
		}
		EXPECT_EQ(r.server->count("runtime error"), 0u);
		r.finish();
	}
	enet_deinitialize();
}

/* A player stopped past the peer timeout: the server keeps its place and
 * scores, the continued client finds its connection lost and rejoins with
 * its kept cookie, loads the running stage again and plays on: it walks and
 * B's trace of it follows its own. The server runs from a chosen seed and
 * numbers A first, so the two spawn on the same places every run (A on room
 * 3's pad, B on a grid point beside it, both facing +z), and A's walk
 * (forward for 3 s, then back for half as long) is keyed to A's own frames:
 * a stopped program counts none, so the walk comes long after the reconnect
 * however long the server takes to give up on A. */
TEST(NetProgram, AStoppedPlayerIsPreservedAndReconnectsIntoTheRunningMatch)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	{
		/* Ports 21400 to 21498 are this test's. */
		const int port = freePort(21400, 50);
		RoomRun r(port, {"--verbose", "--debug-seed", "7"});
		r.inTurn = true;
		r.clientExtra[0] = {"--verbose", "--smoke", "@dir/walk.json"};
		r.clientExtra[1] = {"--verbose"};
		// 90 s of A's frames: its start, the stage and the reconnect take well under half that.
		const int walk = 90 * 60;
		std::ofstream(prepareStage("launch_a_" + std::to_string(port)) + "/walk.json")
			<< "{\"scenario_name\":\"walk\",\"verbose\":1,\"timeout_seconds\":600,\"input_sequence\":["
			<< "{\"at_frame\":" << walk << ",\"type\":\"action\",\"name\":\"MoveForward\",\"action\":\"press\"},"
			<< "{\"at_frame\":" << walk + 180 << ",\"type\":\"action\",\"name\":\"MoveForward\",\"action\":\"release\"},"
			<< "{\"at_frame\":" << walk + 186 << ",\"type\":\"action\",\"name\":\"MoveBackward\",\"action\":\"press\"},"
			<< "{\"at_frame\":" << walk + 276 << ",\"type\":\"action\",\"name\":\"MoveBackward\",\"action\":\"release\"}]}";
		ASSERT_NO_FATAL_FAILURE(r.join());
		// A five-minute match: the walk must come before its end.
		ASSERT_NO_FATAL_FAILURE(r.start(0, 0, 4));
		ASSERT_TRUE(r.serverWait("NET: === STAGE START ===", 90)) << r.server->text();
		EXPECT_TRUE(r.serverWait("NET: match seeded from the chosen seed 7 (match seed ", 20)) << r.server->text();
		for (size_t i = 0; i < r.clients.size(); i++) {
			ASSERT_TRUE(r.clientWait(i, "NET: sending CLC_STAGE_READY", 60)) << r.clients[i]->text();
		}
		ASSERT_TRUE(r.clientWait(1, "NET.TRACE: tick=", 60, r.clients[1]->count("NET.TRACE: tick=") + 4));
		Proc &a = *r.clients[0];
		kill(a.pid, SIGSTOP);
		/* ENet gives up on a silent peer within 30 s; the peers are pumped meanwhile. */
		const bool preserved = r.serverWait("NET: preserved player ", 60);
		kill(a.pid, SIGCONT);
		ASSERT_TRUE(preserved) << r.server->text();
		const std::string text = r.server->text();
		const size_t at = text.find("NET: preserved player ");
		const std::string line = text.substr(at, text.find('\n', at) - at);
		EXPECT_NE(line.find(", 0 kills, 0 deaths)"), std::string::npos) << line;
		unsigned aNum = 99;
		ASSERT_NE(line.find("(playernum "), std::string::npos) << line;
		aNum = (unsigned)std::stoul(line.substr(line.find("(playernum ") + 11));
		ASSERT_LT(aNum, 8u);
		EXPECT_TRUE(r.clientWait(0, "NET: connection lost in game, reconnecting to 127.0.0.1:" + std::to_string(port), 60))
			<< a.text();
		ASSERT_TRUE(r.serverWait(") reconnected (playernum " + std::to_string(aNum) + ")", 60)) << r.server->text();
		EXPECT_TRUE(r.clientWait(0, "NET: sending CLC_STAGE_READY", 90, 2)) << "A loads the running stage again\n"
																			<< a.text();
		ASSERT_EQ(a.count("SMOKE: action press"), 0u) << "the walk starts after the reconnect";
		ASSERT_EQ(a.count("SVC_STAGE_END"), 0u) << "the match still runs";
		const size_t seenBefore = traces(*r.clients[1]).size();
		/* A walks forward and back; B keeps tracing it meanwhile. */
		ASSERT_TRUE(r.clientWait(0, "SMOKE: action release id=1", 160)) << a.text();
		const size_t before = r.clients[1]->count("NET.TRACE: tick=");
		ASSERT_TRUE(r.clientWait(1, "NET.TRACE: tick=", 90, before + 60)) << r.clients[1]->text();
		ASSERT_TRUE(r.clientWait(0, "NET.TRACE: tick=", 60, a.count("NET.TRACE: tick=") + 4)) << a.text();
		const std::vector<Trace> own = traces(a), seen = traces(*r.clients[1]);
		ASSERT_FALSE(own.empty());
		ASSERT_GT(seen.size(), seenBefore);
		const Trace *bFirst = nullptr;
		for (size_t i = seenBefore; i < seen.size() && !bFirst; i++) {
			bFirst = seen[i].player == aNum ? &seen[i] : nullptr;
		}
		const unsigned end = std::min(own.back().tick, seen.back().tick);
		const Trace *aOwn = traceAt(own, aNum, end);
		const Trace *bOfA = traceAt(seen, aNum, end);
		ASSERT_TRUE(bFirst && aOwn && bOfA);
		EXPECT_GT(horizontal(*bFirst, *bOfA), 50.0) << "B saw A walk after the reconnect";
		EXPECT_LE(horizontal(*aOwn, *bOfA), 1.0) << "B's view of A at rest";
		EXPECT_EQ(r.server->count("NET: preserved player "), 1u);
		r.finish();
	}
	enet_deinitialize();
}

/* The program as a client of a raw server of python-made messages: it is
 * given id 1, a session table whose entry 1 is the fixture stage and a
 * combat start on it with two players, the host (0) and itself (1), and
 * no simulants. The server is pumped while the test waits. */
struct RawMatch {
	std::unique_ptr<RawPeer> srv;
	std::unique_ptr<Proc> c;

	explicit RawMatch(u16 port, const std::string &name)
	{
		srv = RawPeer::server(port);
		const std::string dir = prepareStage(name);
		c = std::make_unique<Proc>(tn("client"), netproc::binary("QorvaneVell"),
			args(dir, {"--verbose", "--connect-host", "127.0.0.1:" + std::to_string(port)}), dir);
	}
	bool until(const std::function<bool()> &done, int seconds)
	{
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
		while (std::chrono::steady_clock::now() < end) {
			srv->pump();
			if (done()) {
				return true;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}
	void boot()
	{
		ASSERT_TRUE(until([&] { return srv->find(ENET_EVENT_TYPE_RECEIVE, 2) != nullptr; }, 120)) << c->text();
		/* Client id 1 of 8, tick 500, a cookie. */
		srv->send(py("struct.pack('<BBBI16s', 2, 1, 8, 500, b'Z' * 16)"));
		ASSERT_TRUE(until([&] { return c->count("NET: SVC_AUTH from server, our ID is 1") == 1; }, 30)) << c->text();
		srv->send(py("struct.pack('<BHHBH15s', 103, 1, 1, 0, 15, b'base:defection\\0')"));
		ASSERT_TRUE(until([&] { return c->count("NET: SVC_SESSION_CATALOG received (1 entries)") >= 1; }, 30))
			<< c->text();
		const std::string player = "struct.pack('<BBBHBHHff', %d, %d, 0, 0, 128, 0, 0, 60, 1) + struct.pack('<H%ds', %d, b'%s\\0')";
		char host[160], me[160];
		snprintf(host, sizeof(host), player.c_str(), 0, 0, 5, 5, "host");
		snprintf(me, sizeof(me), player.c_str(), 1, 1, 3, 3, "me");
		srv->send(py("struct.pack('<BIQQIHB', 16, 600, 1, 2, 3, 1, 0) + struct.pack('<H12s', 12, b'base:combat\\0')"
					 " + struct.pack('<BBHQI6H', 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0) + struct.pack('<H1sBB', 1, b'\\0', 0, 0)"
					 " + struct.pack('<H1sB', 1, b'\\0', 2) + " + std::string(host) + " + " + me),
			0);
		ASSERT_TRUE(until([&] { return c->count("NET: sending CLC_STAGE_READY") == 1; }, 120)) << c->text();
		/* Let the stage run a little before the world messages arrive. */
		until([&] { return false; }, 3);
	}
	void finish()
	{
		EXPECT_EQ(c->count("ERROR: AddressSanitizer"), 0u) << c->text();
		EXPECT_EQ(c->count("runtime error"), 0u) << c->text();
		c->end(SIGTERM, 20);
	}
};

/* The raw server brings the program into a match with no simulants, then
 * reports one simulant in three checksum messages: the client logs each
 * mismatch, asks for a resync once after the third and does not ask again
 * for a fourth within 300 ticks. Four checksums of the non-player
 * characters with a count the stage lacks ask once likewise. */
TEST(NetProgram, ThreeBadSimulantChecksumsAskTheServerForOneResync)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	{
		RawMatch m(21309, "desync_client");
		ASSERT_NO_FATAL_FAILURE(m.boot());
		Proc &c = *m.c;
		std::unique_ptr<RawPeer> &srv = m.srv;
		auto until = [&](const std::function<bool()> &done, int seconds) { return m.until(done, seconds); };
		for (int i = 0; i < 3; i++) {
			srv->send(py("struct.pack('<BIBI', 70, " + std::to_string(660 + 60 * i) + ", 1, 0xdeadbeef)"), 0);
			until([&] { return c.count("NET: chr sync mismatch at tick ") == (size_t)i + 1; }, 20);
		}
		EXPECT_EQ(c.count("NET: chr sync mismatch at tick 660: server has 1 bots, we have 0"), 1u) << c.text();
		EXPECT_TRUE(until([&] { return c.count("NET: requesting chr resync after 3 consecutive desyncs") == 1; }, 20))
			<< c.text();
		/* The request goes to the server in the client's next frame. */
		EXPECT_TRUE(until(
			[&] {
				for (const netraw::RawEvent &e : srv->events) {
					for (size_t k = 0; e.type == ENET_EVENT_TYPE_RECEIVE && k + 1 < e.bytes.size(); k++) {
						if (e.bytes[k] == 6 && e.bytes[k + 1] == 0x01 && (k == 0 || e.bytes.size() == 2)) {
							return true;
						}
					}
				}
				return false;
			},
			20));
		srv->send(py("struct.pack('<BIBI', 70, 900, 1, 0xdeadbeef)"), 0);
		EXPECT_TRUE(until([&] { return c.count("NET: chr sync mismatch at tick ") == 4; }, 20)) << c.text();
		until([&] { return false; }, 1);
		EXPECT_EQ(c.count("NET: requesting chr resync after"), 1u) << "a fourth within 300 ticks asks nothing";
		/* The non-player characters alike: a count the stage does not have, four times. */
		for (int i = 0; i < 4; i++) {
			srv->send(py("struct.pack('<BIHI', 74, " + std::to_string(960 + 60 * i) + ", 999, 0)"), 0);
			until([&] { return c.count("NET: SVC_NPC_SYNC desync detected at tick ") == (size_t)i + 1; }, 20);
		}
		EXPECT_EQ(c.count("NET: SVC_NPC_SYNC desync detected at tick "), 4u) << c.text();
		EXPECT_EQ(c.count("NET: requesting npc resync after 3 consecutive desyncs"), 1u) << c.text();
		EXPECT_EQ(c.count("NET: requesting npc resync after"), 1u);
		m.finish();
	}
	enet_deinitialize();
}

/* The client's side of a kill, as a server reports it: the victim's
 * statistics (dead, no health, the host as attacker), then the scores.
 * The program's own player dies and its trace gives it no health; the
 * host lives on. */
TEST(NetProgram, AKillReportedByTheServerKillsTheVictim)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	{
		RawMatch m(21310, "kill_client");
		ASSERT_NO_FATAL_FAILURE(m.boot());
		Proc &c = *m.c;
		/* Client 1, dead, weapon none, damage 4 of 4, no health or shield, no push, no rounds, attacker 0. */
		m.srv->send(py("struct.pack('<BBBHfff3fIhb', 34, 1, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0)"), 0);
		/* Two participants: the host with one kill of participant 1, who died once. */
		m.srv->send(py("struct.pack('<BB', 35, 2) + struct.pack('<BBhh40h', 0, 0, 0, 0, 0, 1, *[0]*38)"
					   " + struct.pack('<BBhh40h', 1, 0, 1, 0, *[0]*40)"),
			0);
		const size_t before = c.count("NET.TRACE: tick=");
		ASSERT_TRUE(m.until([&] { return c.count("NET.TRACE: tick=") >= before + 6; }, 30)) << c.text();
		const std::string t = c.text();
		const size_t last0 = t.rfind("NET.TRACE: tick="), from = t.rfind("NET.TRACE: tick=", last0 - 1);
		const std::string tail = t.substr(from);
		EXPECT_NE(tail.find("player=1 pos="), std::string::npos) << tail;
		EXPECT_NE(tail.find("health=0.000 kills=0"), std::string::npos) << "the victim: no health\n" << tail;
		EXPECT_NE(tail.find("player=0 pos="), std::string::npos) << tail;
		EXPECT_NE(tail.find("health=1.000"), std::string::npos) << "the host lives on\n" << tail;
		m.finish();
	}
	enet_deinitialize();
}

/* The statistics file of a client of the run on a port, written afresh by that run. */
std::string statsFile(const char *who, int port)
{
	return prepareStage(std::string("launch_") + who + "_" + std::to_string(port), true) + "/playerstats.json";
}

/* The scripts of the duel in room 3, in the folders of A ("shoot.json") and
 * B ("run.json") of the run on a port; the statistics files of the named
 * clients are removed, so those read at the end are the run's alone. The
 * scripts begin 40 s after the programs start, when everyone stands in the
 * stage even on a loaded machine. Returns when A's trigger is released, in
 * ms of the script's clock; 1.5 s later B's trigger asks for a new life. */
int writeDuelScripts(int port, std::initializer_list<const char *> clients)
{
	const int t0 = 40000, fireEnd = t0 + 23500;
	for (const char *who : clients) {
		remove(statsFile(who, port).c_str());
	}
	// A, player 0, starts at the south point and B, player 1, north of it: each first walks away from the other.
	std::ofstream(prepareStage("launch_a_" + std::to_string(port), true) + "/shoot.json") << smokeScript("shoot", {
		{t0, act("MoveBackward", "press")}, {t0 + 4500, act("MoveBackward", "release")},
		{t0 + 4700, act("MoveRight", "press")}, {t0 + 9200, act("MoveRight", "release")},
		{t0 + 13500, act("FirePrimary", "press")}, {fireEnd, act("FirePrimary", "release")},
	});
	std::ofstream(prepareStage("launch_b_" + std::to_string(port), true) + "/run.json") << smokeScript("run", {
		{t0, act("MoveForward", "press")}, {t0 + 4000, act("MoveForward", "release")},
		{t0 + 4200, act("MoveRight", "press")}, {t0 + 8700, act("MoveRight", "release")},
		{t0 + 9500, act("MoveBackward", "press")}, {t0 + 11500, act("MoveBackward", "release")},
		{fireEnd + 1500, act("FirePrimary", "press")}, {fireEnd + 1800, act("FirePrimary", "release")},
	});
	return fireEnd;
}

/* "kills.total kills.vs_player kills.weapon.cyclone deaths.by_player" of a statistics file, read by python3. */
std::string duelStats(const std::string &file)
{
	const std::string out = file + ".txt";
	EXPECT_EQ(0, system(("/usr/bin/python3 -c \"import json, sys; s = json.load(open(sys.argv[1])); "
						 "print(*(s.get(k, 0) for k in ('kills.total', 'kills.vs_player', 'kills.weapon.cyclone', "
						 "'deaths.by_player')))\" '" + file + "' > '" + out + "'").c_str()));
	return programrun::readFile(out);
}

/* A match whose players hold the Cyclone, on the base where they have
 * bodies. Both spawn in room 3 (x 2000 to 3000, z -500 to 500) facing +z,
 * each at the point of its player number. A and B join in turn, so A is
 * player 0 at the south point and B player 1 at the north one (were the
 * order left to whichever program connects first, the walks below would
 * cross and the two would stand in each other's way). Each walks away from
 * the other to a wall and along it to a corner: A at the south-west corner,
 * B at the north-west one, then 2 s down the west wall towards A. A, facing
 * B, holds the trigger for 10 s. B logs A's trigger and its own health
 * falling to none within 10 s of it; then A's, B's and the server's traces
 * all give A one kill and B none. */
TEST(NetProgram, AShootsBDeadAndEveryMachineGivesAOneKill)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	{
		RoomRun r(21311, {"--verbose"}, true);
		r.inTurn = true;
		r.clientExtra[0] = {"--verbose", "--smoke", "@dir/shoot.json"};
		r.clientExtra[1] = {"--verbose", "--smoke", "@dir/run.json"};
		const int fireEnd = writeDuelScripts(21311, {"a", "b"});
		ASSERT_NO_FATAL_FAILURE(r.join());
		ASSERT_NO_FATAL_FAILURE(r.start(0, 0, 4, "base:cyclone", 9, 400));
		ASSERT_TRUE(r.serverWait("NET: === STAGE START ===", 90)) << r.server->text();
		for (size_t i = 0; i < r.clients.size(); i++) {
			ASSERT_TRUE(r.clientWait(i, "NET: sending CLC_STAGE_READY", 60)) << r.clients[i]->text();
		}
		EXPECT_EQ(r.server->count("SPAWN: player 0 spawned with weapon 11 "), 1u) << r.server->text();
		EXPECT_EQ(r.server->count("SPAWN: player 1 spawned with weapon 11 "), 1u) << r.server->text();
		Proc &a = *r.clients[0], &b = *r.clients[1];
		ASSERT_TRUE(r.clientWait(0, "at_ms=" + std::to_string(fireEnd), 120)) << a.text();
		for (Proc *p : {&a, &b}) {
			const std::string t = p->text();
			ASSERT_LT(t.find("NET: sending CLC_STAGE_READY"), t.find("SMOKE: action press")) << "the script began "
				"before the stage stood\n" << t;
		}
		/* The scores go out every 300 ticks: some traces more on every machine. */
		for (Proc *p : {r.server.get(), &a, &b}) {
			ASSERT_TRUE(r.wait(*p, "NET.TRACE: tick=", 30, p->count("NET.TRACE: tick=") + 4)) << p->text();
		}

		/* B logs A's trigger: B never fires, so the player it names is A. */
		const std::string bt = b.text();
		unsigned trigTick = 0, aNum = 99;
		const size_t trig = bt.find(" trigger\n");
		ASSERT_NE(trig, std::string::npos) << bt;
		ASSERT_EQ(sscanf(bt.c_str() + bt.rfind("NET.TRACE: tick=", trig), "NET.TRACE: tick=%u player=%u trigger",
					  &trigTick, &aNum), 2);
		ASSERT_LT(aNum, 2u);
		const unsigned bNum = 1 - aNum;

		/* B's own traces: full health, falling, then none, within 10 s of the trigger (traces come every 30 ticks). */
		std::vector<double> fall;
		unsigned deadTick = 0;
		for (const Trace &t : traces(b)) {
			if (t.player != bNum || deadTick) {
				continue;
			}
			EXPECT_TRUE(fall.empty() || t.health <= fall.back()) << "B's health never rises\n" << bt;
			if (t.health < 1.0) {
				fall.push_back(t.health);
			}
			if (t.health <= 0.0) {
				deadTick = t.tick;
			}
		}
		ASSERT_NE(deadTick, 0u) << "B died\n" << bt;
		EXPECT_GE(fall.size(), 2u) << "some health between full and none\n" << bt;
		EXPECT_GT(fall.front(), 0.0) << bt;
		EXPECT_LE(deadTick - trigTick, 600u + 30u) << bt;

		/* Every machine's newest traces: A one kill, B none; no machine ever counts A more than one. */
		for (Proc *p : {&a, &b, r.server.get()}) {
			const std::vector<Trace> v = traces(*p);
			ASSERT_FALSE(v.empty());
			const Trace *ofA = traceAt(v, aNum, v.back().tick), *ofB = traceAt(v, bNum, v.back().tick);
			ASSERT_TRUE(ofA && ofB) << p->text();
			EXPECT_EQ(ofA->kills, 1) << p->out;
			EXPECT_EQ(ofB->kills, 0) << p->out;
			EXPECT_TRUE(std::all_of(v.begin(), v.end(), [&](const Trace &t) { return t.kills <= (t.player == aNum); }))
				<< p->out;
		}
		/* B's new life: full health again, on B and on the server, away from where it died. */
		const std::vector<Trace> bBefore = traces(b);
		const auto died = std::find_if(bBefore.begin(), bBefore.end(),
			[&](const Trace &t) { return t.player == bNum && t.tick >= deadTick; });
		ASSERT_NE(died, bBefore.end());
		const Trace deathPlace = *died;
		const auto reborn = [&](const std::vector<Trace> &v) {
			return std::find_if(v.begin(), v.end(),
				[&](const Trace &t) { return t.player == bNum && t.tick > deadTick && t.health >= 1.0; });
		};
		ASSERT_TRUE(r.wait(b, "at_ms=" + std::to_string(fireEnd + 1800), 60, 1)) << b.text();
		for (Proc *p : {&b, r.server.get()}) {
			const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
			std::vector<Trace> v = traces(*p);
			while (reborn(v) == v.end() && std::chrono::steady_clock::now() < until) {
				r.wait(*p, "NET.TRACE: tick=", 5, p->count("NET.TRACE: tick=") + 1);
				v = traces(*p);
			}
			const auto at = reborn(v);
			ASSERT_NE(at, v.end()) << "B lives again\n" << p->out;
			EXPECT_GT(horizontal(*at, deathPlace), 150.0) << "a new life elsewhere, tick " << at->tick << "\n" << p->out;
		}
		/* The one death reaches every machine's kill feed. */
		for (Proc *p : {&a, &b, r.server.get()}) {
			EXPECT_EQ(p->count("KILLFEED: push aplayernum="), 1u) << p->out;
		}

		EXPECT_EQ(r.server->count("NET: rejected CLC_MOVE position from client"), 0u) << r.server->text();
		// Dead, B's gun is put away: its moves ask for no weapon, which is no request the server refuses.
		EXPECT_EQ(r.server->count("NET: rejected CLC_MOVE weapon select"), 0u) << r.server->text();
		r.finish();
	}
	enet_deinitialize();

	/* The statistics each program saved at its end, read by python3: A's kill with the gun, B's death by a player. */
	for (const char *who : {"a", "b"}) {
		/* One table for the whole program: each machine counts every player's kills and deaths. */
		EXPECT_EQ("1 1 1 1\n", duelStats(statsFile(who, 21311))) << who;
	}
}

/* One participant's start point as the server's match start logs it. */
struct StartPoint {
	bool bot;
	int num, pool;
	double x, y, z;
};

std::vector<StartPoint> startPoints(const std::string &log)
{
	std::vector<StartPoint> out;
	for (const char *fmt : {"SPAWN.ORCH: apply player %d pool=%d pos=(%lf,%lf,%lf)",
			 "SPAWN.ORCH: bot slot=%d pool=%d pos=(%lf,%lf,%lf)"}) {
		const std::string prefix(fmt, strstr(fmt, "%d") - fmt);
		for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
			StartPoint sp = {fmt[12] == 'b', 0, 0, 0, 0, 0};
			if (sscanf(log.c_str() + at, fmt, &sp.num, &sp.pool, &sp.x, &sp.y, &sp.z) == 5) {
				out.push_back(sp);
			}
		}
	}
	return out;
}

/* Four networked players and two simulants in one match: all six start on
 * points of their own; A and B fight the duel above while C, D and the
 * simulants share the stage; a player who dies starts a new life elsewhere;
 * every machine's kill feed shows the deaths, and the statistics of every
 * client count a kill with the gun and a death by a player. */
TEST(NetProgram, FourPlayersAndTwoSimulantsStartApartAndADeathIsFollowedByANewLifeElsewhere)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	const int port = 21312;
	/* One match. The match start places the players by their numbers: A and B, joined first and second (each client
	 * starts once the one before it has its id), start where the two-player duel starts them, and its walks bring
	 * them into one line of fire. */
	{
		RoomRun r(port, {"--verbose"}, true);
		r.inTurn = true;
		r.numClients = 4;
		r.numSims = 2;
		r.clientExtra[0] = {"--verbose", "--smoke", "@dir/shoot.json"};
		r.clientExtra[1] = {"--verbose", "--smoke", "@dir/run.json"};
		r.clientExtra[2] = r.clientExtra[3] = {"--verbose"};
		const int fireEnd = writeDuelScripts(port, {"a", "b", "c", "d"});
		ASSERT_NO_FATAL_FAILURE(r.join());
		ASSERT_NO_FATAL_FAILURE(r.start(0, 0, 4, "base:cyclone", 9, 400));
		/* Every client answers the manifest (no deadline), the countdown's 180 ticks run and the stage starts: each
		 * step on its own line, so a start that stalls names the step. */
		ASSERT_TRUE(r.serverWait("NET: ready gate — 4/5 ready 1 declined timed_out=0 — starting countdown", 30))
			<< r.server->text();
		ASSERT_TRUE(r.serverWait("NET: countdown complete -- launching match (stage 48 room 255 mode 0)", 60))
			<< r.server->text();
		ASSERT_TRUE(r.serverWait("NET: === STAGE START ===", 60)) << r.server->text();
		for (size_t i = 0; i < r.clients.size(); i++) {
			ASSERT_TRUE(r.clientWait(i, "NET: sending CLC_STAGE_READY", 90)) << r.clients[i]->text();
		}
		ASSERT_TRUE(r.serverWait("SPAWN.ORCH: done participants=6 ", 60)) << r.server->text();
		EXPECT_TRUE(r.serverWait("PARTICIPANTS: 6 active (4 players, 2 bots)", 10)) << r.server->text();
		// The simulants are placed after the players' pass has reported.
		EXPECT_TRUE(r.serverWait("SPAWN.ORCH: bot slot=1 ", 10)) << r.server->text();

		/* Six start points, each of its own pool point and place. */
		const std::vector<StartPoint> starts = startPoints(r.server->text());
		ASSERT_EQ(starts.size(), 6u) << r.server->text();
		EXPECT_EQ(std::count_if(starts.begin(), starts.end(), [](const StartPoint &sp) { return sp.bot; }), 2);
		for (size_t i = 0; i < starts.size(); i++) {
			for (size_t j = i + 1; j < starts.size(); j++) {
				EXPECT_NE(starts[i].pool, starts[j].pool) << i << " " << j;
				EXPECT_GT(std::hypot(starts[i].x - starts[j].x, starts[i].z - starts[j].z), 50.0) << i << " " << j;
			}
		}

		/* The duel, and B's trigger after it. */
		ASSERT_TRUE(r.clientWait(1, "at_ms=" + std::to_string(fireEnd + 1800), 150)) << r.clients[1]->text();
		ASSERT_GT(r.server->count("KILLFEED: push aplayernum="), 0u) << "a kill in the match\n" << r.server->out;

		/* On the server: some player dies and then lives again away from where it died. */
		const auto reborn = [](const std::vector<Trace> &v) {
			for (const Trace &dead : v) {
				if (dead.player >= 4 || dead.health > 0.0) {
					continue;
				}
				for (const Trace &t : v) {
					if (t.player == dead.player && t.tick > dead.tick && t.health >= 1.0) {
						return horizontal(t, dead) > 150.0;
					}
				}
			}
			return false;
		};
		const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
		while (!reborn(traces(*r.server)) && std::chrono::steady_clock::now() < until) {
			r.serverWait("NET.TRACE: tick=", 5, r.server->count("NET.TRACE: tick=") + 1);
		}
		EXPECT_TRUE(reborn(traces(*r.server))) << "a player's new life elsewhere\n" << r.server->out;

		/* Every machine's kill feed shows the death. */
		for (auto &c : r.clients) {
			EXPECT_GE(c->count("KILLFEED: push aplayernum="), 1u) << c->out;
		}
		EXPECT_EQ(r.server->count("NET: rejected CLC_MOVE position from client"), 0u) << r.server->text();
		r.finish();
	}
	enet_deinitialize();

	/* Each client's saved statistics count a kill with the gun and a death by a player. */
	for (const char *who : {"a", "b", "c", "d"}) {
		int total = 0, vsPlayer = 0, cyclone = 0, byPlayer = 0;
		const std::string line = duelStats(statsFile(who, port));
		ASSERT_EQ(sscanf(line.c_str(), "%d %d %d %d", &total, &vsPlayer, &cyclone, &byPlayer), 4) << who << ": " << line;
		EXPECT_GE(total, 1) << who;
		EXPECT_GE(cyclone, 1) << who;
		EXPECT_GE(byPlayer, 1) << who;
	}
}

} // namespace

/* A server at 32 clients flooded with 200 CONNECT datagrams from one address
 * and port that never finish the handshake (a bounded python sender): it
 * refuses the flood with one line and two game clients still join. The 5 s
 * after a client's connect only bounds the wait. */
TEST(NetProgram, AHalfOpenFloodFromOnePortLeavesTheSlotsToRealClients)
{
	setenv("QV_HEADLESS", "1", 1);
	const int port = 21314;
	const std::string sdir = prepare("flood_server");
	Proc server(tn("flood_server"), netproc::binary("QorvaneVell"),
		args(sdir, {"--dedicated", "--listen-bind", std::to_string(port), "--maxclients", "32"}), sdir);
	ASSERT_TRUE(server.waitFor("NET: created server on port 21314", 120)) << server.text();
	/* 40 CONNECTs at once (more than the 36 peer slots), then one every 50 ms
	 * while the clients start; the socket stays open, silent, for at most 60 s. */
	const std::string flood =
		"import socket,struct,sys,time\n"
		"s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM); s.bind(('127.0.0.1',0))\n"
		"def connect(i):\n"
		" s.sendto(struct.pack('>HHBBHHBBIIIIIIIIII',0x8FFF,0,0x82,0xFF,1,0,0xFF,0xFF,1392,32768,3,0,0,5000,2,2,i,51),"
		"('127.0.0.1'," + std::to_string(port) + "))\n"
		"for i in range(40): connect(i+1)\n"
		"print('FLOOD: slots asked',flush=True)\n"
		"for i in range(40,200): connect(i+1); time.sleep(0.05)\n"
		"print('FLOOD: 200 sent',flush=True)\n"
		"time.sleep(60)\n";
	Proc sender(tn("flood_sender"), "/usr/bin/env", {"python3", "-c", flood}, sdir);
	ASSERT_TRUE(sender.waitFor("FLOOD: slots asked", 20)) << sender.text();
	std::vector<std::unique_ptr<Proc>> clients;
	for (const char *name : {"flood_one", "flood_two"}) {
		const std::string dir = prepare(name);
		clients.push_back(std::make_unique<Proc>(tn(name), netproc::binary("QorvaneVell"),
			args(dir, {"--connect-host", "127.0.0.1:" + std::to_string(port)}), dir));
	}
	for (auto &c : clients) {
		ASSERT_TRUE(c->waitFor("NET: connecting to 127.0.0.1:21314", 120)) << c->text();
	}
	for (auto &c : clients) {
		EXPECT_TRUE(c->waitFor("NET: SVC_AUTH from server, our ID is ", 5)) << c->text();
	}
	EXPECT_TRUE(server.waitFor(") joined", 30, 2)) << server.text();
	EXPECT_EQ(server.count("NET: refused connections from 127.0.0.1: "), 1u) << server.text();
	sender.end(SIGKILL);
	for (auto &c : clients) {
		c->end(SIGTERM, 20);
	}
	server.end(SIGTERM, 20);
}
