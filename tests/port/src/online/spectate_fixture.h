#ifndef QV_TESTS_ONLINE_SPECTATE_FIXTURE_H
#define QV_TESTS_ONLINE_SPECTATE_FIXTURE_H
/*
 * A match to watch: a dedicated server with its scripted leader
 * (netrun::RoomRun), players A and B in a combat match on the fixture stage,
 * and a spectator C, A's friend, who joins the server's lobby once the match
 * runs and watches A from its sidebar. A and C have agents loaded, their own
 * identity and per-user folder (XDG_DATA_HOME), their own loopback address
 * ("--bind", for the peer services' fixed ports) and friends files naming
 * each other with an endpoint, so presence tells C that A is in a match and
 * the sidebar offers "Spectate". C runs in a window on the test's display
 * with a smoke script of timed events; B plays headless without an agent.
 *
 * Order of use:
 *   spectatefix::Watch w(netrun::freePort(base, span));
 *   w.play();                 the server, the leader, A and B, the match running
 *   w.watch(events);          C with its script (social toggle, Spectate, ...)
 *   ... checks on w.r.server, w.a(), w.c() ...
 *   w.r.finish();
 *
 * Needs QV_PYTHON3 (python3-cryptography writes the identities), the net
 * test folder on the include path and an X display (an XVFB test).
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "net_room_run.h"
#include "program_run.h"

namespace spectatefix {

/* An endpoint in a friends file valid for the whole run. */
inline const char kFarTtl[] = "4102444800";

inline std::string q(const std::string &text)
{
	std::string out = "'";
	for (char c : text) {
		out += c == '\'' ? std::string("'\\''") : std::string(1, c);
	}
	return out + "'";
}

inline std::string hex8(unsigned long v)
{
	char buf[16];
	snprintf(buf, sizeof(buf), "%08lx", v);
	return buf;
}

/* A player with an agent: its identity and agent file in its program's folder. */
struct Agent {
	std::string name, ip, dir, pub;
	unsigned long handle = 0;

	std::string xdg() const { return dir + "/xdg"; }
	std::string social() const { return xdg() + "/qorvanevell/social"; }
	std::string historyOf(const Agent &other) const { return social() + "/chat/" + hex8(other.handle) + ".json"; }
	unsigned long ipHost() const
	{
		unsigned a, b, c, d;
		return sscanf(ip.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) == 4 ? (unsigned long)a << 24 | b << 16 | c << 8 | d
										: 0;
	}
};

/* A fresh identity (its handle bound to the agent name read back by python) and an agent file in dir, the
 * program's save folder. Check HasFatalFailure() after. */
inline void makeAgent(Agent &p, const std::string &dir, const std::string &name, const std::string &ip)
{
	p.name = name;
	p.ip = ip;
	p.dir = dir;
	ASSERT_EQ(0, system(("rm -rf " + q(p.xdg()) + " && mkdir -p " + q(p.social()) + " && chmod 700 "
		+ q(p.social())).c_str()));
	const char *src = getenv("QV_SOURCE_DIR");
	const std::string id = p.xdg() + "/qorvanevell/qv-identity.dat";
	const std::string py = std::string(QV_PYTHON3) + " " + q(std::string(src ? src : ".") + "/tests/fixtures/identity_file.py");
	ASSERT_EQ(0, system((py + " write " + q(id)).c_str()));
	const std::string fields = programrun::output(py + " read " + q(id) + " " + q(name) + " | " + QV_PYTHON3
		+ " -c 'import json,sys; d=json.load(sys.stdin); print(d[\"handle\"], d[\"pub\"])'");
	char pub[65] = {};
	ASSERT_EQ(2, sscanf(fields.c_str(), "%lu %64s", &p.handle, pub)) << fields;
	p.pub = pub;
	std::string rows;
	for (int i = 0; i < 21; i++) {
		rows += "    [" + std::to_string(i) + ", 0, 0]" + (i < 20 ? ",\n" : "\n");
	}
	std::ofstream(dir + "/agent_" + name + ".json", std::ios::binary) << "{\n  \"version\": 2,\n  \"name\": \"" << name
		<< "\",\n  \"totaltime\": 1,\n  \"besttimes\": [\n" << rows << "  ],\n  \"weaponsfound\": [1]\n}\n";
}

/* p's friends file naming other (its key, and its endpoint on the presence port other has). */
inline void befriend(const Agent &p, const Agent &o, unsigned port = 27105)
{
	std::ofstream(p.social() + "/friends.json", std::ios::binary)
		<< "{\n  \"version\": 1,\n  \"friends\": [{\"code\": \"" << hex8(o.handle) << "-code\", \"agent\": \"" << o.name
		<< "\", \"nick\": \"\", \"handle\": " << o.handle << ", \"muted\": false, \"lastSeen\": 0, \"pubkey\": \""
		<< o.pub << "\", \"endpoint\": {\"ipv4\": " << o.ipHost() << ", \"port\": " << port << ", \"ttl\": " << kFarTtl
		<< "}}]\n}\n";
}

struct Watch {
	netrun::RoomRun r;
	Agent agentA, agentC;
	static constexpr size_t kA = 0, kB = 1, kC = 2;

	explicit Watch(int port) : r(port) {}

	netproc::Proc &a() { return *r.clients[kA]; }
	netproc::Proc &c() { return *r.clients[kC]; }

	/* Starts a client with its per-user folder (the environment it inherits). */
	void launchWith(const std::string &xdg)
	{
		setenv("XDG_DATA_HOME", xdg.c_str(), 1);
		r.launch();
		unsetenv("XDG_DATA_HOME");
	}

	/* The server, the leader, A (agent "Ash" on 127.0.91.2) and B joined in turn, and a combat match of five
	 * minutes started; returns once both play. */
	void play()
	{
		r.numClients = 0;
		ASSERT_NO_FATAL_FAILURE(r.join());
		ASSERT_NO_FATAL_FAILURE(makeAgent(agentA, r.clientDir(kA), "Ash", "127.0.91.2"));
		ASSERT_NO_FATAL_FAILURE(makeAgent(agentC, r.clientDir(kC), "Cleo", "127.0.91.3"));
		befriend(agentA, agentC);
		befriend(agentC, agentA);
		r.clientExtra[kA] = {"--bind", agentA.ip, "--launch-load-agent", agentA.name};
		launchWith(agentA.xdg());
		ASSERT_TRUE(r.clientWait(kA, "NET: SVC_AUTH from server, our ID is ", 120)) << a().text();
		launchWith(r.clientDir(kB) + "/xdg");
		ASSERT_TRUE(r.clientWait(kB, "NET: SVC_AUTH from server, our ID is ", 120)) << r.clients[kB]->text();
		ASSERT_TRUE(r.clientWait(kA, "PRESENCE: agent loaded -- state=online", 60)) << a().text();
		r.numClients = 2;
		ASSERT_NO_FATAL_FAILURE(r.start(0, 0, 4));
		ASSERT_TRUE(r.clientWait(kA, "PRESENCE: local state -> in-match", 120)) << a().text();
		ASSERT_TRUE(r.serverWait("NET: === STAGE START ===", 120)) << r.server->text();
	}

	/* C (agent "Cleo" on 127.0.91.3) joins the lobby in a window, running a smoke script of (ms, event) pairs. */
	void watch(const std::vector<std::pair<int, std::string>> &events)
	{
		const std::string dir = r.clientDir(kC);
		// A's presence takes another port when the service's own is busy on this machine (another program of a
		// parallel test run holds it on every address): C's friends file names the port A has.
		const std::string a = this->a().text();
		const size_t bound = a.find("PRESENCE: socket bound on UDP ");
		ASSERT_NE(std::string::npos, bound) << a;
		befriend(agentC, agentA, (unsigned)atoi(a.c_str() + bound + strlen("PRESENCE: socket bound on UDP ")));
		std::ofstream(dir + "/script.json") << netrun::smokeScript("spectate", events);
		r.clientExtra[kC] = {"--bind", agentC.ip, "--launch-load-agent", agentC.name, "--smoke", "@dir/script.json"};
		r.clientSettings[kC] = "[Video]\nDefaultFullscreen=0\nScanlines=0\n";
		r.windowed[kC] = true;
		launchWith(agentC.xdg());
		ASSERT_TRUE(r.clientWait(kC, "NET: SVC_AUTH from server, our ID is ", 120)) << c().text();
	}
};

/* The smoke script's events: an action-map tap and a click on a drawn item. */
inline std::string tap(const char *action)
{
	return std::string("\"type\":\"action\",\"name\":\"") + action + "\"";
}

inline std::string click(const char *window, const char *label)
{
	return std::string("\"type\":\"item\",\"window\":\"") + window + "\",\"label\":\"" + label + "\"";
}

/* Waits until the test writes the file (beside the script, in the program's folder). */
inline std::string waitFile(const char *file)
{
	return std::string("\"type\":\"wait_file\",\"file\":\"") + file + "\"";
}

/* Whether the file comes to contain `what` within the bound. */
inline bool fileGains(const std::string &path, const std::string &what, int seconds)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
	do {
		if (programrun::readFile(path).find(what) != std::string::npos) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	} while (std::chrono::steady_clock::now() < end);
	return false;
}

} // namespace spectatefix

#endif
