#ifndef QV_TESTS_NET_ROOM_RUN_H
#define QV_TESTS_NET_ROOM_RUN_H
/*
 * The network program tests' match on the fixture stage: prepared bases
 * (the fixture ROM, with or without player bodies), a dedicated server with a
 * scripted leader on raw ENet and real game clients (RoomRun), the clients'
 * verbose position traces and smoke scripts of timed actions.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fixture_stage_run.h"
#include "net_proc.h"
#include "net_rawpeer.h"
#include "net_test_util.h"

namespace netrun {

using netproc::Proc;
using netraw::RawPeer;

/* The tests of a program run as parallel processes in one folder and share
 * the prepared bases: the first one builds a base while the others wait,
 * so none reads a half-written image or a half-extracted data folder. */
struct BaseLock {
	int fd;
	BaseLock() : fd(open("netbase.lock", O_CREAT | O_RDWR, 0644))
	{
		EXPECT_GE(fd, 0);
		EXPECT_EQ(flock(fd, LOCK_EX), 0);
	}
	~BaseLock()
	{
		flock(fd, LOCK_UN);
		close(fd);
	}
};

/* A loopback UDP port for a test's server among the even ones of [base, base + 2 * span), starting from one the
 * process id picks and taking the first nothing is bound to: a second run of the same test beside this one (another
 * developer's, on the same machine) then gets a port and folders of its own. */
inline int freePort(int base, int span)
{
	for (int i = 0; i < span; i++) {
		const int port = base + 2 * (int)(((unsigned)getpid() + (unsigned)i) % (unsigned)span);
		const int fd = socket(AF_INET, SOCK_DGRAM, 0);
		sockaddr_in a = {};
		a.sin_family = AF_INET;
		a.sin_port = htons((u16)port);
		a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		const bool free = fd >= 0 && bind(fd, (const sockaddr *)&a, sizeof(a)) == 0;
		if (fd >= 0) {
			close(fd);
		}
		if (free) {
			return port;
		}
	}
	return base;
}

/* Output files carry the test's name. */
inline std::string tn(const std::string &name)
{
	return std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + name;
}

/* A folder of its own under base whose settings keep gateway discovery on
 * the loopback interface and name no STUN server or address service, so
 * nothing leaves the machine. */
inline std::string loopbackFolder(const std::string &base, const std::string &name)
{
	const std::string dir = base + "/" + name;
	mkdir(dir.c_str(), 0755);
	std::ofstream(dir + "/qv.ini") << "[Net]\nPublicIpUrl=\"\"\n[Net.Stun]\nServers=\"\"\n"
					      "[Net.Upnp]\nMulticastIf=127.0.0.1\n";
	return dir;
}

/* A loopback folder on the base folder baseName (under the current one)
 * holding the plain fixture ROM, made once. */
inline std::string prepareRomBase(const std::string &baseName, const std::string &name)
{
	char cwd[4096];
	EXPECT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	const std::string base = std::string(cwd) + "/" + baseName;
	mkdir(base.c_str(), 0755);
	const std::string rom = base + "/qv.ntsc-final.z64";
	BaseLock lock;
	if (access(rom.c_str(), R_OK) != 0) {
		EXPECT_EQ(system(("'" + netproc::binary("qv_romfixture_tool") + "' '" + rom + "' --hand-model > /dev/null").c_str()), 0);
	}
	return loopbackFolder(base, name);
}

/* A folder of its own for one program, on a base whose ROM carries the
 * training text bank, extracted once, with the fixture stage packaged as
 * solo stage 0x30 (base:defection). With bodies, a base of its own whose ROM
 * also gives the players' body and head a model and the characters their
 * animations, so players can be seen and shot. Armed (with bodies), a base of
 * its own again whose body also has the hand a gun is held in, whose data
 * gives the pistol's model a mesh, and whose stage has pistols and crates of
 * their rounds lying on four pads of room 3, so simulants can collect guns
 * and fire them. The folder's settings keep gateway discovery on the
 * loopback interface and name no STUN server or address service. */
inline std::string prepareStage(const std::string &name, bool bodies = false, bool armed = false)
{
	char cwd[4096];
	EXPECT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	const std::string base = std::string(cwd) + (armed ? "/netarmed" : bodies ? "/netbody" : "/netstage");
	const std::string rom = base + "/qv.ntsc-final.z64";
	BaseLock lock;
	if (access(rom.c_str(), R_OK) != 0) {
		mkdir(base.c_str(), 0755);
		EXPECT_EQ(system(("'" + netproc::binary("qv_romfixture_tool") + "' '" + rom + "' --hand-model --text-bank 1"
							 + (bodies || armed ? " --body-model --chr-anims" : "") + (armed ? " --body-joints" : "")
							 + " > /dev/null").c_str()),
			0);
		const std::string first = base + "/extract";
		mkdir(first.c_str(), 0755);
		Proc extract("extract", netproc::binary("QorvaneVell"),
			{"--basedir", base, "--savedir", first, "--no-update-check"}, first);
		EXPECT_TRUE(extract.waitFor("entering tick loop", 120)) << extract.text();
		extract.end(SIGTERM, 20);
		const char *src = getenv("QV_SOURCE_DIR");
		const std::string data = base + "/data/ntsc-final/scenarios";
		std::string lying;
		if (armed) {
			const char *const pads[] = {"3:2122:0:-197", "3:2729:0:-197", "3:2122:0:410", "3:2729:0:410"};
			for (int i = 0; i < 4; i++) {
				// A picked-up gun holds ten rounds: a crate of 200 more lies under each.
				lying += std::string(" --pad ") + pads[i] + " --object weapon_pickup," + std::to_string(4 + i) + ","
					+ fixturestage::kCrateModel + ",pickup.weapon@base:raduvu2 --object multi_ammo_crate,"
					+ std::to_string(4 + i) + "," + fixturestage::kCrateModel + ",multi_ammo_crate.slots[0].quantity=200";
			}
		}
		EXPECT_EQ(system(("mkdir -p '" + data + "' && /usr/bin/python3 '" + std::string(src ? src : ".")
							 + "/tests/fixtures/stage_world_package.py' '" + std::string(src ? src : ".")
							 + "/tests/fixtures/stage_world.json' '" + data
							 + "/fixture_world.qvscenario' --solo-stage 0x30" + lying + " > /dev/null")
							.c_str()),
			0);
		if (armed) {
			EXPECT_EQ(system(fixturestage::crateMeshCommand(base, false, fixturestage::kCrateModel, 10).c_str()), 0);
			EXPECT_EQ(system(fixturestage::crateMeshCommand(base, false, "base:model_unlabeled_a_variant_il", 10).c_str()),
				0);
		}
	}
	return loopbackFolder(base, name);
}

inline std::vector<std::string> args(const std::string &dir, std::vector<std::string> more)
{
	std::vector<std::string> a = {"--basedir", dir + "/..", "--savedir", dir, "--no-update-check"};
	a.insert(a.end(), more.begin(), more.end());
	return a;
}

/* A game program in a window on the test's X display, in its own folder on a prepared base, running the smoke
 * script `json` with the settings added to its qv.ini. The GL driver keeps allocations until exit (not ours), so
 * the leak check is off for it. */
inline std::unique_ptr<Proc> windowedProc(const std::string &name, const std::string &dir, const std::string &json,
	const std::string &settings, std::vector<std::string> extra)
{
	std::ofstream(dir + "/qv.ini", std::ios::app) << settings;
	std::ofstream(dir + "/script.json") << json;
	extra.push_back("--smoke");
	extra.push_back(dir + "/script.json");
	const char *asan = getenv("ASAN_OPTIONS");
	std::vector<std::string> e = { "-u", "QV_HEADLESS", "-u", "SDL_VIDEODRIVER",
		std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0", netproc::binary("QorvaneVell") };
	const std::vector<std::string> all = args(dir, extra);
	e.insert(e.end(), all.begin(), all.end());
	return std::make_unique<Proc>(tn(name), "/usr/bin/env", e, dir);
}

/* The bytes of a python struct expression. */
inline std::vector<u8> py(const std::string &expr)
{
	const std::string hex = nettest::python(expr);
	std::vector<u8> out;
	for (size_t i = 0; i + 1 < hex.size(); i += 2) {
		out.push_back((u8)std::stoi(hex.substr(i, 2), nullptr, 16));
	}
	return out;
}

/* Pumps the raw peer until it holds a message with that id or the time is up. */
inline const netraw::RawEvent *peerWait(RawPeer &p, u8 id, int seconds)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
	while (std::chrono::steady_clock::now() < end) {
		p.pump();
		if (const netraw::RawEvent *e = p.find(ENET_EVENT_TYPE_RECEIVE, id)) {
			return e;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return nullptr;
}

/* A dedicated server, a scripted leader on raw ENet and two game clients,
 * all on the fixture stage packaged as base:defection (0x30). The peer is
 * pumped while the test waits, so it stays connected for the whole run. */
struct RoomRun {
	int port;
	std::unique_ptr<Proc> server;
	std::unique_ptr<RawPeer> peer;
	std::vector<std::unique_ptr<Proc>> clients;

	/* How many game clients join (a, b, c, ...: at most kMaxClients) and how many simulants the start asks for; set
	 * before join. */
	static constexpr size_t kMaxClients = 16;
	size_t numClients = 2;
	u8 numSims = 0;
	/* The game mode's catalog id the start names (set before start). */
	std::string scenarioId = "base:combat";
	/* Mods the leader's start names as COMPONENT entries of its manifest, as a host with those mods enabled does:
	 * (mod id, SHA-256 of its "mod.json" as 64 hex digits); set before start. */
	std::vector<std::pair<std::string, std::string>> modComponents;

	/* Extra arguments of the clients (set before join or launch). */
	std::vector<std::string> clientExtra[kMaxClients];
	/* Lines added to a client's settings, and the clients that open a window on the test's X display rather than
	 * run headless (set before join or launch). */
	std::string clientSettings[kMaxClients];
	bool windowed[kMaxClients] = {};
	/* Each client is started once the one before it has its id, so the server numbers them a, b, c, d. */
	bool inTurn = false;

	std::string sdir;

	/* Whether the players have bodies, and the stage armed simulants (prepareStage). */
	bool bodies;
	bool armed;

	explicit RoomRun(int p, std::vector<std::string> serverExtra = {}, bool withBodies = false, bool withGuns = false)
		: port(p), bodies(withBodies), armed(withGuns)
	{
		sdir = prepareStage("launch_server_" + std::to_string(p), bodies, armed);
		std::vector<std::string> a = {"--dedicated", "--listen-bind", std::to_string(port)};
		a.insert(a.end(), serverExtra.begin(), serverExtra.end());
		server = std::make_unique<Proc>(tn("server"), netproc::binary("QorvaneVell"), args(sdir, a), sdir);
	}
	/* A second raw peer, serviced alongside the leader while set. */
	std::unique_ptr<RawPeer> second;

	bool wait(const Proc &p, const std::string &needle, int seconds, size_t times)
	{
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
		while (std::chrono::steady_clock::now() < end) {
			for (RawPeer *rp : {peer.get(), second.get()}) {
				if (rp) {
					rp->pump();
				}
			}
			if (p.count(needle) >= times) {
				return true;
			}
			if (!p.running()) {
				/* Its log is whole: no line comes later (a crash shows at once, not after the wait). */
				return p.count(needle) >= times;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}
	/* No sanitizer report from any process; the clients, then the server, are asked to quit. */
	void finish()
	{
		EXPECT_EQ(server->count("ERROR: AddressSanitizer"), 0u);
		for (auto &c : clients) {
			EXPECT_EQ(c->count("ERROR: AddressSanitizer"), 0u) << c->text();
			c->end(SIGTERM, 20);
		}
		server->end(SIGTERM, 20);
	}
	bool serverWait(const std::string &needle, int seconds, size_t times = 1)
	{
		return wait(*server, needle, seconds, times);
	}
	bool clientWait(size_t i, const std::string &needle, int seconds, size_t times = 1)
	{
		return wait(*clients[i], needle, seconds, times);
	}
	/* The folder a client of that number plays from (a, b, c, ...). */
	std::string clientDir(size_t i) const
	{
		return prepareStage("launch_" + std::string(1, (char)('a' + i)) + "_" + std::to_string(port), bodies, armed);
	}
	/* Starts the next game client, connecting to the server. */
	void launch()
	{
		const size_t i = clients.size();
		const std::string name(1, (char)('a' + i));
		const std::string dir = clientDir(i);
		std::vector<std::string> a = {"--connect-host", "127.0.0.1:" + std::to_string(port)};
		for (const std::string &x : clientExtra[i]) {
			/* "@dir" stands for the client's own folder. */
			a.push_back(x.rfind("@dir/", 0) == 0 ? dir + x.substr(4) : x);
		}
		if (!clientSettings[i].empty()) {
			std::ofstream(dir + "/qv.ini", std::ios::app) << clientSettings[i];
		}
		if (!windowed[i]) {
			clients.push_back(std::make_unique<Proc>(tn(name), netproc::binary("QorvaneVell"), args(dir, a), dir));
		} else {
			/* The GL driver keeps allocations until exit; they are not ours. */
			const char *asan = getenv("ASAN_OPTIONS");
			std::vector<std::string> e = {"-u", "QV_HEADLESS", "-u", "SDL_VIDEODRIVER",
				std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0", netproc::binary("QorvaneVell")};
			const std::vector<std::string> all = args(dir, a);
			e.insert(e.end(), all.begin(), all.end());
			clients.push_back(std::make_unique<Proc>(tn(name), "/usr/bin/env", e, dir));
		}
	}
	/* The peer joins first and leads the lounge; the clients join after it. */
	void join()
	{
		ASSERT_TRUE(serverWait("NET: created server on port " + std::to_string(port), 120)) << server->text();
		peer = RawPeer::client((u16)port, 51);
		const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (!peer->connected() && std::chrono::steady_clock::now() < until) {
			peer->pump();
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		ASSERT_TRUE(peer->connected());
		peer->send(py("struct.pack('<BH5sIH1sB16s', 2, 5, b'peer\\0', 0, 1, b'\\0', 1, bytes(16))"));
		ASSERT_NE(peerWait(*peer, 2, 20), nullptr) << server->text();
		// The server's lobby screen rebuilds the lobby every frame, so the peer may already hold the lead, given
		// silently while it was still authenticating: the broadcast names the leader either way.
		EXPECT_TRUE(serverWait("NET: broadcast SVC_LOBBY_LEADER: client 0 is leader", 10)) << server->text();
		while (clients.size() < numClients) {
			launch();
			if (inTurn) {
				ASSERT_TRUE(clientWait(clients.size() - 1, "NET: SVC_AUTH from server, our ID is ", 120))
					<< clients.back()->text();
			}
		}
		for (size_t i = 0; i < clients.size(); i++) {
			ASSERT_TRUE(clientWait(i, "NET: SVC_AUTH from server, our ID is ", 120)) << clients[i]->text();
			EXPECT_TRUE(clientWait(i, "NET: SVC_ROOM_LIST received (1 rooms)", 20)) << clients[i]->text();
		}
	}
	/* CLC_LOBBY_START for the fixture stage with a time limit of timelimit + 1
	 * minutes and a manifest naming only the stage; the peer then declines its own start.
	 * A weapon id fills the set's first slot, which players spawn holding, and
	 * joins the manifest, so the clients can resolve it too. Simulants are
	 * normal ones of the lowest skill with the default body and head. */
	void start(u8 gamemode, size_t nth, u8 timelimit = 0, const std::string &weapon = "", u8 scorelimit = 0,
		u16 teamscorelimit = 0)
	{
		const std::string stage = "base:defection";
		const std::string n = std::to_string(stage.size() + 1);
		const std::string w = std::to_string(weapon.size() + 1);
		const std::string sc = std::to_string(scenarioId.size() + 1);
		std::string sims;
		for (u8 i = 0; i < numSims; i++) {
			sims += " + struct.pack('<H5sH19sH24sBB', 5, b'Sim" + std::to_string(i + 1)
				+ "\\0', 19, b'base:vantis_combat\\0', 24, b'base:head_vantis_combat\\0', 0, 0)";
		}
		std::string mods;
		for (const auto &m : modComponents) {
			const std::string k = std::to_string(m.first.size() + 1);
			mods += " + struct.pack('<BBH" + k + "s', 4, 255, " + k + ", b'" + m.first + "\\0') + bytes.fromhex('"
				+ m.second + "')";
		}
		const std::string entries = std::to_string((weapon.empty() ? 1 : 2) + modComponents.size());
		peer->send(py("struct.pack('<BBH" + n + "sBBBBBIH" + sc + "sBHB', 8, " + std::to_string(gamemode) + ", " + n +
			", b'" + stage + "\\0', 1, 255, " + std::to_string(numSims) + ", 0, " + std::to_string(timelimit)
			+ ", 0, " + sc + ", b'" + scenarioId + "\\0', " + std::to_string(scorelimit) + ", "
			+ std::to_string(teamscorelimit) + ", 0) + struct.pack('<H" + w + "s', " + w + ", b'" + weapon
			+ "\\0') + struct.pack('<H1s', 1, b'\\0') * 6"
			" + struct.pack('<B8B', 1, *[128]*8)" + sims + " + struct.pack('<HBBH" + n + "s', " + entries
			+ ", 2, 255, " + n + ", b'" + stage + "\\0')"
			+ (weapon.empty() ? "" : " + struct.pack('<BBH" + w + "s', 3, 255, " + w + ", b'" + weapon + "\\0')")
			+ mods));
		const std::string preparing = std::to_string(numClients + 1) + " clients CLSTATE_PREPARING deadline=";
		const std::string gate = (gamemode ? "NET: co-op ready gate active -- " : "NET: ready gate active — ") + preparing;
		ASSERT_TRUE(serverWait(gate, 20, nth + 1)) << server->text();
		size_t manifests = 0;
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (std::chrono::steady_clock::now() < end && manifests <= nth) {
			peer->pump();
			manifests = 0;
			for (const netraw::RawEvent &e : peer->events) {
				manifests += e.type == ENET_EVENT_TYPE_RECEIVE && !e.bytes.empty() && e.bytes[0] == 98;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		ASSERT_GT(manifests, nth);
		const netraw::RawEvent *manifest = nullptr;
		size_t seen = 0;
		for (const netraw::RawEvent &e : peer->events) {
			if (e.type == ENET_EVENT_TYPE_RECEIVE && !e.bytes.empty() && e.bytes[0] == 98 && seen++ == nth) {
				manifest = &e;
			}
		}
		ASSERT_NE(manifest, nullptr);
		peer->send({14, manifest->bytes[1], manifest->bytes[2], manifest->bytes[3], manifest->bytes[4], 2, 0, 0});
		EXPECT_TRUE(serverWait("NET: ready gate: client 0 DECLINED (spectate)", 20, nth + 1)) << server->text();
	}
};

/* One "NET.TRACE: tick=T player=N pos=x,y,z health=H kills=K" line. */
struct Trace {
	unsigned tick, player;
	double x, y, z, health;
	int kills;
};

inline std::vector<Trace> traces(const Proc &p)
{
	std::vector<Trace> out;
	const std::string t = p.text();
	size_t at = 0;
	while ((at = t.find("NET.TRACE: tick=", at)) != std::string::npos) {
		Trace tr = {};
		if (sscanf(t.c_str() + at, "NET.TRACE: tick=%u player=%u pos=%lf,%lf,%lf health=%lf kills=%d", &tr.tick,
				&tr.player, &tr.x, &tr.y, &tr.z, &tr.health, &tr.kills) == 7) {
			out.push_back(tr);
		}
		at += 16;
	}
	return out;
}

/* The newest trace of a player at or before a tick. */
inline const Trace *traceAt(const std::vector<Trace> &v, unsigned player, unsigned tick)
{
	const Trace *best = nullptr;
	for (const Trace &t : v) {
		if (t.player == player && t.tick <= tick && (!best || t.tick >= best->tick)) {
			best = &t;
		}
	}
	return best;
}

inline double horizontal(const Trace &a, const Trace &b)
{
	return std::hypot(a.x - b.x, a.z - b.z);
}

/* A smoke script of timed events (ms, the event's other fields). */
inline std::string smokeScript(const std::string &name, const std::vector<std::pair<int, std::string>> &events)
{
	std::string out = "{\"scenario_name\":\"" + name + "\",\"verbose\":1,\"timeout_seconds\":600,\"input_sequence\":[";
	for (const auto &e : events) {
		out += std::string(&e == &events.front() ? "" : ",") + "{\"at_ms\":" + std::to_string(e.first) + "," + e.second
			+ "}";
	}
	return out + "]}";
}

inline std::string act(const char *name, const char *phase)
{
	return std::string("\"type\":\"action\",\"name\":\"") + name + "\",\"action\":\"" + phase + "\"";
}

} // namespace netrun

#endif
