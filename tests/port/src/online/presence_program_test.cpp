// The built program brings the social services online when an agent is
// loaded: the hub's order in the log, presence and chat on their sockets,
// a friend's stored history read at start, and "--no-net" skipping it all;
// two programs as friends on their own addresses seeing each other come
// online, a player appearing offline who answers pings unseen; and a
// python3 friend beside a running program: its long message, a spoiled
// signature, a changed key, a replayed ping and a flood of forged frames.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "net_proc.h"
#include "netns_fixture.h"
#include "program_run.h"
#include "python_friend.h"

namespace {

std::string cwd()
{
	char buf[4096];
	return getcwd(buf, sizeof(buf)) ? buf : ".";
}

void writeText(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::binary) << text;
}

/* A run folder with the agent BOB, one friend (handle 0x01020304, its code
 * as the store wrote it is not needed: the reader takes the handle) and
 * that friend's two-entry history. */
std::string prepare(const std::string &dir)
{
	const std::string xdg = cwd() + "/" + dir + "/xdg";
	const std::string social = xdg + "/qorvanevell/social";
	EXPECT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + social + "/chat'").c_str()));
	setenv("XDG_DATA_HOME", xdg.c_str(), 1);
	std::string rows;
	for (int i = 0; i < 21; i++) {
		rows += "    [" + std::to_string(i) + ", 0, 0]" + (i < 20 ? ",\n" : "\n");
	}
	writeText(dir + "/save/agent_BOB.json", "{\n  \"version\": 2,\n  \"name\": \"BOB\",\n  \"totaltime\": 1,\n"
		"  \"besttimes\": [\n" + rows + "  ],\n  \"weaponsfound\": [1]\n}\n");
	writeText(social + "/friends.json",
		"{\"version\": 1, \"friends\": [{\"code\": \"x\", \"agent\": \"Rook\", \"handle\": 16909060}]}\n");
	writeText(social + "/chat/01020304.json", "{\"version\": 1, \"messages\": [{\"id\": 1, \"dir\": 1, \"ts\": 5, "
		"\"text\": \"hi\"}, {\"id\": 0, \"dir\": 2, \"ts\": 6, \"text\": \"Rook came online\"}]}\n");
	return xdg;
}

} // namespace

TEST(PresenceProgram, LoadingAnAgentBringsTheSocialServicesOnline)
{
	const std::string dir = "prs_prog";
	prepare(dir);
	ASSERT_EQ(0, programrun::run(dir, "--savedir ./save --no-update-check --launch-load-agent BOB",
		"PRESENCE: agent loaded"));
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_TRUE(programrun::inOrder(out, {
		"SOCIAL: rebind agent='BOB'",
		"SOCIAL.HUB: bring online -- agent loaded, opening sockets",
		"PRESENCE: socket bound on UDP ",
		"PRESENCE: initialised state=bootstrap scheduled=1 (awaiting agent load)",
		"CHAT: socket bound on UDP ",
		"CHAT: ready histories=1",
		"SOCIAL.HUB: online -- presence/voice/p2p/groupSession/chat live",
		"PRESENCE: agent loaded -- state=online, social hub activity enabled",
	}));
}

TEST(PresenceProgram, NoNetSkipsTheHub)
{
	const std::string dir = "prs_prog_nonet";
	prepare(dir);
	ASSERT_EQ(0, programrun::run(dir, "--savedir ./save --no-net --no-update-check --launch-load-agent BOB",
		"PRESENCE: agent loaded"));
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_NE(std::string::npos, out.find("SOCIAL.HUB: --no-net set; socialHubBringOnline() skipped")) << out;
	EXPECT_EQ(std::string::npos, out.find("PRESENCE: socket bound")) << out;
	EXPECT_EQ(std::string::npos, out.find("CHAT: ready")) << out;
}

/*
 * Two released programs on their own loopback addresses (127.0.3.1 and
 * 127.0.3.2, each "--bind"), each with its own per-user folder, identity
 * file made beforehand (so both handles and keys are known), agent and a
 * friends file naming the other with handle, key and endpoint on 27105.
 */
namespace {

const char *const kFarTtl = "4102444800"; /* an endpoint valid for the whole run */

struct Player {
	std::string name, ip, dir, xdg, pub;
	unsigned long handle = 0;
	std::unique_ptr<netproc::Proc> proc;

	std::string social() const { return xdg + "/qorvanevell/social"; }
	std::string historyOf(const Player &other) const
	{
		char file[32];
		snprintf(file, sizeof(file), "/chat/%08lx.json", other.handle);
		return social() + file;
	}
	unsigned long ipHost() const
	{
		unsigned a, b, c, d;
		return sscanf(ip.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) == 4 ? (unsigned long)a << 24 | b << 16 | c << 8 | d
										: 0;
	}
};

std::string sourceDir()
{
	const char *s = getenv("QV_SOURCE_DIR");
	return s ? s : ".";
}

/* A player's folders, identity file (read back for its key and agent-bound
 * handle), agent and settings that keep the run on this machine. */
void preparePlayer(Player &p, const std::string &base, const std::string &name, const std::string &ip)
{
	p.name = name;
	p.ip = ip;
	p.dir = base + "/" + name;
	p.xdg = p.dir + "/xdg";
	ASSERT_EQ(0, system(("mkdir -p '" + p.dir + "/save' '" + p.social() + "/chat' && chmod 700 '" + p.social() + "'")
				    .c_str()));
	const std::string id = p.xdg + "/qorvanevell/qv-identity.dat";
	const std::string py = std::string(QV_PYTHON3) + " '" + sourceDir() + "/tests/fixtures/identity_file.py' ";
	ASSERT_EQ(0, system((py + "write '" + id + "'").c_str()));
	const std::string fields = programrun::output(py + "read '" + id + "' " + name + " | " + QV_PYTHON3
		+ " -c 'import json,sys; d=json.load(sys.stdin); print(d[\"handle\"], d[\"pub\"])'");
	char pub[65] = {};
	ASSERT_EQ(2, sscanf(fields.c_str(), "%lu %64s", &p.handle, pub)) << fields;
	p.pub = pub;
	std::string rows;
	for (int i = 0; i < 21; i++) {
		rows += "    [" + std::to_string(i) + ", 0, 0]" + (i < 20 ? ",\n" : "\n");
	}
	writeText(p.dir + "/save/agent_" + name + ".json", "{\n  \"version\": 2,\n  \"name\": \"" + name
		+ "\",\n  \"totaltime\": 1,\n  \"besttimes\": [\n" + rows + "  ],\n  \"weaponsfound\": [1]\n}\n");
	writeText(p.dir + "/save/qv.ini",
		"[Net]\nPublicIpUrl=\"\"\n[Net.Stun]\nServers=\"\"\n[Net.Upnp]\nMulticastIf=127.0.0.1\n");
}

/* p's friends file: the other player as the social store writes a friend. */
void befriend(const Player &p, const Player &other)
{
	writeText(p.social() + "/friends.json", "{\n  \"version\": 1,\n  \"friends\": [{\"code\": \"" + other.name
		+ "-code\", \"agent\": \"" + other.name + "\", \"nick\": \"\", \"handle\": " + std::to_string(other.handle)
		+ ", \"muted\": false, \"lastSeen\": 0, \"pubkey\": \"" + other.pub + "\", \"endpoint\": {\"ipv4\": "
		+ std::to_string(other.ipHost()) + ", \"port\": 27105, \"ttl\": " + kFarTtl + "}}]\n}\n");
}

void start(Player &p, const std::string &rom, const NetNs &ns)
{
	setenv("XDG_DATA_HOME", p.xdg.c_str(), 1);
	const char *asan = getenv("ASAN_OPTIONS");
	std::vector<std::string> args;
	if (!ns.path.empty()) {
		args = { "--net=" + ns.path, "/usr/bin/env" };
	}
	const std::vector<std::string> run = { std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0",
		programrun::program(), "--basedir", rom, "--savedir", p.dir + "/save", "--no-update-check", "--bind", p.ip,
		"--launch-load-agent", p.name };
	args.insert(args.end(), run.begin(), run.end());
	const char *launcher = ns.path.empty() ? "/usr/bin/env" : "/usr/bin/nsenter";
	p.proc = std::make_unique<netproc::Proc>(p.name, launcher, args, p.dir);
	unsetenv("XDG_DATA_HOME");
}

/* Polls a file until it holds `what` or the bound has passed. */
bool fileGains(const std::string &path, const std::string &what, int seconds)
{
	for (int i = 0; i < seconds * 10; i++) {
		if (programrun::readFile(path).find(what) != std::string::npos) {
			return true;
		}
		usleep(100000);
	}
	return false;
}

/* A base folder with the fixture ROM and the two players befriended. */
void preparePair(const std::string &base, Player &a, Player &b)
{
	ASSERT_EQ(0, system(("rm -rf '" + base + "' && mkdir -p '" + base + "'").c_str()));
	const char *bin = getenv("QV_BINARY_DIR");
	ASSERT_EQ(0, system(("'" + std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool' '" + base
		+ "/qv.ntsc-final.z64' --hand-model >/dev/null").c_str()));
	preparePlayer(a, base, "ALICE", "127.0.3.1");
	preparePlayer(b, base, "BOB", "127.0.3.2");
	befriend(a, b);
	befriend(b, a);
}

/* Each process's own word that its peer services are on its address and
 * its agent is loaded. */
void awaitOnline(const Player &p, const char *state)
{
	ASSERT_TRUE(p.proc->waitFor(std::string("PRESENCE: agent loaded -- state=") + state, 120)) << p.proc->text();
	const std::string out = p.proc->text();
	EXPECT_NE(std::string::npos, out.find("NET: will bind to " + p.ip)) << out;
	EXPECT_NE(std::string::npos, out.find("PRESENCE: socket bound on UDP 27105")) << out;
}

} // namespace

TEST(PresenceProgram, TwoFriendsSeeEachOtherComeOnlineWithinOneCycle)
{
	setenv("QV_HEADLESS", "1", 1);
	const std::string base = cwd() + "/prs_pair";
	Player a, b;
	preparePair(base, a, b);
	const NetNs ns(base);
	start(a, base, ns);
	awaitOnline(a, "online");
	start(b, base, ns);
	awaitOnline(b, "online");
	// Each side's ping at its agent load is answered; a ping lost before the
	// other side was up is sent again within the 30 s cycle (the bound
	// leaves room for the second one and the history's flush).
	EXPECT_TRUE(fileGains(b.historyOf(a), "\"ALICE came online\"", 45)) << programrun::readFile(b.historyOf(a))
		<< b.proc->text();
	EXPECT_TRUE(fileGains(a.historyOf(b), "\"BOB came online\"", 45)) << programrun::readFile(a.historyOf(b))
		<< a.proc->text();
	EXPECT_EQ(0u, a.proc->count("PRESENCE: drop")) << a.proc->text();
	EXPECT_EQ(0u, b.proc->count("PRESENCE: drop")) << b.proc->text();
	b.proc->end(SIGTERM, 20);
	a.proc->end(SIGTERM, 20);
	unsetenv("QV_HEADLESS");
}

TEST(PresenceProgram, AFriendAppearingOfflineAnswersPingsButNeverComesOnline)
{
	setenv("QV_HEADLESS", "1", 1);
	const std::string base = cwd() + "/prs_pair_hidden";
	Player a, b;
	preparePair(base, a, b);
	writeText(a.social() + "/presence.json",
		"{\n  \"version\": 1,\n  \"visibility\": \"appear_offline\",\n"
		"  \"notify\": {\"social\": true, \"invites\": true}\n}\n");
	const NetNs ns(base);
	start(a, base, ns);
	awaitOnline(a, "appear-offline");
	start(b, base, ns);
	awaitOnline(b, "online");
	// A answers B's ping: A sees B come online, and B takes A's pong. B
	// stores the pong's last-seen time with the next rewrite of its friends
	// file, which the pong of B's next cycle brings (30 s on, long after a
	// "came online" line would have been flushed to the history).
	EXPECT_TRUE(fileGains(a.historyOf(b), "\"BOB came online\"", 45)) << a.proc->text();
	const std::string friends = b.social() + "/friends.json";
	std::string text;
	bool seen = false;
	for (int i = 0; i < 900 && !seen; i++) {
		text = programrun::readFile(friends);
		seen = text.find("\"lastSeen\": ") != std::string::npos && text.find("\"lastSeen\": 0,") == std::string::npos;
		usleep(100000);
	}
	ASSERT_TRUE(seen) << text << b.proc->text();
	// The endpoint's lifetime was renewed: only a pong echoing B's nonce does that.
	EXPECT_EQ(std::string::npos, text.find(std::string("\"ttl\": ") + kFarTtl)) << text;
	EXPECT_EQ(std::string::npos, programrun::readFile(b.historyOf(a)).find("came online"))
		<< programrun::readFile(b.historyOf(a));
	EXPECT_EQ(0u, b.proc->count("PRESENCE: drop")) << b.proc->text();
	b.proc->end(SIGTERM, 20);
	a.proc->end(SIGTERM, 20);
	unsetenv("QV_HEADLESS");
}

namespace {

/* The fixture ROM, ALICE on 127.0.3.1 and the python3 friend's script; the
 * friend's handle and key follow from `seed`, so both are known before
 * ALICE starts. */
void preparePythonFriend(const std::string &base, Player &a, Player &py, std::string &script, const std::string &seed)
{
	ASSERT_EQ(0, system(("rm -rf '" + base + "' && mkdir -p '" + base + "'").c_str()));
	const char *bin = getenv("QV_BINARY_DIR");
	ASSERT_EQ(0, system(("'" + std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool' '" + base
		+ "/qv.ntsc-final.z64' --hand-model >/dev/null").c_str()));
	preparePlayer(a, base, "ALICE", "127.0.3.1");
	script = base + "/py_friend.py";
	writeText(script, kPythonFriend);
	const std::string keyLine = programrun::output(std::string(QV_PYTHON3) + " '" + script + "' "
		+ std::to_string(a.handle) + " 27105 27106 key 127.0.3.2 127.0.3.1 " + seed);
	py.name = "Py";
	py.ip = "127.0.3.2";
	char pub[65] = {};
	ASSERT_EQ(2, sscanf(keyLine.c_str(), "%lu %64s", &py.handle, pub)) << keyLine;
	py.pub = pub;
}

/* The friend's script in the pair's namespace, if there is one. */
std::unique_ptr<netproc::Proc> startPythonFriend(const NetNs &ns, const std::string &base, const std::string &script,
	const Player &a, const Player &py, const std::vector<std::string> &modeAndMore, const std::string &seed)
{
	std::vector<std::string> args;
	if (!ns.path.empty()) {
		args = { "--net=" + ns.path };
	}
	std::vector<std::string> run = { QV_PYTHON3, script, std::to_string(a.handle), "27105", "27106", modeAndMore[0],
		py.ip, a.ip, seed };
	run.insert(run.end(), modeAndMore.begin() + 1, modeAndMore.end());
	args.insert(args.end(), run.begin(), run.end());
	return std::make_unique<netproc::Proc>("py_friend", ns.path.empty() ? "/usr/bin/env" : "/usr/bin/nsenter", args,
		base);
}

const char kPySeed[] = "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a";

std::string dropLine(const char *format, unsigned long handle)
{
	char line[200];
	snprintf(line, sizeof(line), format, handle);
	return line;
}

} // namespace

/*
 * One program (ALICE on 127.0.3.1) and the python3 friend on 127.0.3.2, in
 * the same namespace when there is one: a 450-byte message in three signed
 * chunks sent to the chat port is one history entry with the whole text,
 * and a ping whose signature was spoiled is dropped with the friend's
 * handle in the log.
 */
TEST(PresenceProgram, APythonFriendsLongMessageArrivesAsOneEntryAndATamperedOneIsDropped)
{
	setenv("QV_HEADLESS", "1", 1);
	const std::string base = cwd() + "/prs_pyfriend";
	Player a, py;
	std::string script;
	preparePythonFriend(base, a, py, script, kPySeed);
	befriend(a, py);

	const NetNs ns(base);
	start(a, base, ns);
	awaitOnline(a, "online");
	ASSERT_NE(std::string::npos, a.proc->text().find("CHAT: socket bound on UDP 27106")) << a.proc->text();
	const auto friendProc = startPythonFriend(ns, base, script, a, py, { "chat-tamper" }, kPySeed);
	ASSERT_TRUE(friendProc->waitFor("sent", 30)) << friendProc->text();

	std::string text;
	for (int i = 0; i < 26; i++) {
		text += (char)('a' + i);
	}
	std::string whole;
	while (whole.size() < 450) {
		whole += text;
	}
	whole.resize(450);
	const std::string history = a.historyOf(py);
	ASSERT_TRUE(fileGains(history, whole, 30)) << programrun::readFile(history) << a.proc->text();
	const std::string read = programrun::output(std::string(QV_PYTHON3)
		+ " -c 'import json,sys; m=json.load(open(sys.argv[1]))[\"messages\"]; "
		  "print(len(m), m[0][\"dir\"], len(m[0][\"text\"]), m[0][\"text\"])' '" + history + "'");
	EXPECT_EQ("1 1 450 " + whole + "\n", read) << programrun::readFile(history);

	const std::string drop = dropLine("PRESENCE: drop -- bad signature from handle 0x%08lx", py.handle);
	EXPECT_TRUE(a.proc->waitFor(drop, 30)) << a.proc->text();
	EXPECT_EQ(1u, a.proc->count(drop)) << a.proc->text();
	EXPECT_EQ(std::string::npos, programrun::readFile(history).find("came online")) << programrun::readFile(history);
	friendProc->end(SIGTERM, 5);
	a.proc->end(SIGTERM, 20);
	unsetenv("QV_HEADLESS");
}

/*
 * ALICE's friends file holds the key the friend had before (its handle as
 * the store bound it); the friend now signs with another key. Its ping is
 * refused with the warning, unanswered, and the stored key stays.
 */
TEST(PresenceProgram, AFriendSigningWithAKeyOtherThanTheStoredOneIsRefusedWithTheWarning)
{
	setenv("QV_HEADLESS", "1", 1);
	const std::string base = cwd() + "/prs_pyrotated";
	Player a, py;
	std::string script;
	preparePythonFriend(base, a, py, script, kPySeed);
	const std::string newPub = py.pub;
	const std::string oldLine = programrun::output(std::string(QV_PYTHON3) + " '" + script + "' "
		+ std::to_string(a.handle) + " 27105 27106 key 127.0.3.2 127.0.3.1 " + std::string(64, '3'));
	char oldPub[65] = {};
	unsigned long oldHandle = 0;
	ASSERT_EQ(2, sscanf(oldLine.c_str(), "%lu %64s", &oldHandle, oldPub)) << oldLine;
	ASSERT_NE(newPub, oldPub);
	py.pub = oldPub;
	befriend(a, py);

	const NetNs ns(base);
	start(a, base, ns);
	awaitOnline(a, "online");
	const auto friendProc = startPythonFriend(ns, base, script, a, py, { "ping-once" }, kPySeed);
	ASSERT_TRUE(friendProc->waitFor("pong", 30)) << friendProc->text();
	EXPECT_NE(std::string::npos, friendProc->text().find("no pong")) << friendProc->text();
	const std::string warning = dropLine("PRESENCE: drop -- handle 0x%08lx pubkey changed from cached (possible "
					     "identity rotation, ignoring until user re-adds)",
		py.handle);
	EXPECT_TRUE(a.proc->waitFor(warning, 10)) << a.proc->text();
	EXPECT_EQ(1u, a.proc->count(warning)) << a.proc->text();
	friendProc->end(SIGTERM, 5);
	a.proc->end(SIGTERM, 20);
	const std::string friends = programrun::readFile(a.social() + "/friends.json");
	EXPECT_NE(std::string::npos, friends.find(std::string("\"pubkey\": \"") + oldPub + "\""))
		<< friends << programrun::output("ls -la '" + a.social() + "'") << a.proc->text();
	EXPECT_EQ(std::string::npos, friends.find(newPub)) << friends;
	EXPECT_EQ(std::string::npos, programrun::readFile(a.historyOf(py)).find("came online"));
	unsetenv("QV_HEADLESS");
}

/*
 * The friend's real presence socket on 127.0.3.2:27105, where ALICE's
 * friends file says it is. Its ping is replayed from 127.0.3.3 once its
 * allowance is back (and answered there), then ten addresses flood ALICE
 * with forged frames, paced so the kernel drops none of the friend's.
 * Under the flood the friend's pings are answered and its invitation is
 * taken; ALICE's next ping comes to the real address, none to the
 * replayer's, and the stored endpoint stays the real one.
 */
TEST(PresenceProgram, AReplayFromAnotherAddressAndAForgedFloodLeaveTheRealFriendsLinkAlone)
{
	setenv("QV_HEADLESS", "1", 1);
	const std::string base = cwd() + "/prs_pylink";
	Player a, py;
	std::string script;
	preparePythonFriend(base, a, py, script, kPySeed);
	befriend(a, py);

	const NetNs ns(base);
	std::string floods;
	for (int i = 10; i < 20; i++) {
		floods += (floods.empty() ? "127.0.3." : ",127.0.3.") + std::to_string(i);
	}
	// Listening before ALICE's agent load, whose ping is the first thing it waits for.
	const auto friendProc = startPythonFriend(ns, base, script, a, py, { "link", "127.0.3.3", floods }, kPySeed);
	start(a, base, ns);
	awaitOnline(a, "online");
	ASSERT_TRUE(friendProc->waitFor("flood ", 120)) << friendProc->text() << a.proc->text();
	const std::string out = friendProc->text();
	EXPECT_NE(std::string::npos, out.find("program ping\npong\nreplay answered 1\npong\npong\ninvited\n"
					      "program ping again\npings at the replayer 0\n"))
		<< out;
	EXPECT_NE(std::string::npos, out.find("; kernel drops 0")) << out;
	fprintf(stderr, "%s", out.c_str());
	EXPECT_TRUE(a.proc->waitFor(dropLine("PRESENCE: invite from 0x%08lx kind=1", py.handle), 10)) << a.proc->text();
	// The flood reached the signature check, and its warnings are one a minute.
	const std::string bad = dropLine("PRESENCE: drop -- bad signature from handle 0x%08lx", py.handle);
	EXPECT_EQ(1u, a.proc->count(bad)) << a.proc->text();
	friendProc->end(SIGTERM, 5);
	a.proc->end(SIGTERM, 20);
	const std::string friends = programrun::readFile(a.social() + "/friends.json");
	EXPECT_NE(std::string::npos,
		friends.find("\"endpoint\": {\"ipv4\": " + std::to_string(py.ipHost()) + ", \"port\": 27105"))
		<< friends;
	unsetenv("QV_HEADLESS");
}
