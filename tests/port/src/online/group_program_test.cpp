// A group between two released programs with windows, each on its own
// address (127.0.166.1 and 127.0.166.2, "--bind"), per-user folder, agent and
// X display, friends through their files, LAN announces sent to the loopback
// broadcast address, in a network namespace of their own when one can be
// made. A hosts ("--listen-bind 27100") and invites B from its sidebar; B
// accepts from its own. B's pair to A opens on the LAN tier at A's game port,
// B's group hands it to the connection waterfall, which connects directly,
// and A's server sees B join; A's pair to B opens too, but A, already
// hosting, starts no connection of its own. Without LAN announces, B's
// pair to a python3 friend that answers direct probes opens on the direct
// tier at the friend's address. Each script meets the test's steps through
// files the test writes once it has seen them in the log.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "friends_pair_fixture.h"

namespace {

using namespace friendspair;

const char kAgentA[] = "ALICE";
const char kAgentB[] = "BOB";
const char kLanAnnounce[] = "[Net.P2P]\nLanAnnounceAddr=\"127.255.255.255\"\n";
const char kNoAnnounce[] = "[Net.P2P]\nLanAnnounceAddr=\"\"\n";

/*
 * A python3 friend for the direct tier: its own key (from a seed), its presence socket on its address and the
 * presence port, from which it sends one signed invitation to play; in "answer" mode it also answers every direct
 * probe ("QVDIR", 16 bytes) on the direct-probe port with an acknowledgement of the probe's nonce, in any other mode
 * none. Arguments: our handle, our address, its address, the mode, the seed; "key" as the mode prints its handle
 * and public key and stops. It prints "acked <nonce>" per answer and runs until killed.
 */
const char kPyDirect[] = R"PY(
import hashlib, socket, struct, sys
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
from cryptography.hazmat.primitives import serialization
me, peer_ip, own_ip, mode = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
key = Ed25519PrivateKey.from_private_bytes(bytes.fromhex(sys.argv[5]))
pub = key.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)
name = b"Py"
handle = struct.unpack("<I", hashlib.sha256(pub + name + b"qorvane-social-hdl-1\n").digest()[:4])[0]
print(handle, pub.hex(), flush=True)
if mode == "key":
    sys.exit(0)
prs = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
prs.bind((own_ip, 27105))
direct = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
direct.bind((own_ip, 27102))
body = b"QVPRS" + struct.pack("<BBBIIHBBI", 3, 2, 2, handle, me, 51, 1, 0, 7)
body += name.ljust(16, b"\0") + b"".ljust(48, b"\0") + pub
prs.sendto(body + key.sign(body + b"qorvane-prs-v1"), (peer_ip, 27105))
print("invited", flush=True)
while True:
    data, src = direct.recvfrom(2048)
    if mode != "answer" or len(data) != 16 or data[:5] != b"QVDIR" or data[5] != 1 or data[6] != 0:
        continue
    nonce = struct.unpack("<I", data[12:16])[0]
    direct.sendto(b"QVDIR" + struct.pack("<BBBII", 1, 1, 0, handle, nonce), src)
    print("acked", nonce, flush=True)
)PY";

void appendText(const std::string &path, const std::string &text)
{
	writeText(path, programrun::readFile(path) + text);
}

/* startGame for the host: the main menu would end its server, so it stays in the stage its "--listen-bind" boots,
 * the lobby, with the sidebar over it. */
void startHost(Player &p, const std::string &base, const NetNs &ns, const std::string &script)
{
	writeText(p.dir + "/script.json", script);
	const char *path = getenv("PATH");
	const char *asan = getenv("ASAN_OPTIONS");
	std::vector<std::string> args = ns.prefix();
	if (!ns.path.empty()) {
		args.push_back("/usr/bin/env");
	}
	const std::vector<std::string> run = { "-u", "QV_HEADLESS", "-u", "SDL_VIDEODRIVER", "DISPLAY=" + p.display,
		"XDG_DATA_HOME=" + p.xdg, "PATH=" + base + "/stub:" + (path ? path : "/usr/bin:/bin"),
		std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0", programrun::program(), "--basedir",
		base, "--savedir", p.save(), "--no-update-check", "--no-sound", "--bind", p.ip, "--launch-load-agent", p.name,
		"--listen-bind", "27100", "--smoke", p.dir + "/script.json" };
	args.insert(args.end(), run.begin(), run.end());
	p.game = std::make_unique<netproc::Proc>("game", ns.launcher(), args, p.dir);
}

TEST(GroupProgram, AnInviteAcceptedFromTheSidebarJoinsTheInviteesClientToTheInvitersGameOverTheLanTier)
{
	const std::string base = prepareBase("grp");
	ASSERT_FALSE(base.empty());
	Player a, b;
	preparePlayer(a, base, kAgentA, kAgentA, "127.0.166.1", "A");
	preparePlayer(b, base, kAgentB, kAgentB, "127.0.166.2", "B");
	if (HasFatalFailure()) {
		return;
	}
	befriend(a, b);
	befriend(b, a);
	appendText(a.save() + "/qv.ini", kLanAnnounce);
	appendText(b.save() + "/qv.ini", kLanAnnounce);

	// A: the sidebar, the friend card's "Invite"; once B has joined, the end.
	programrun::FrameKeyScript sa{ kStart, "" };
	waitFile(sa, "go", 1);
	action(sa, "ACTION_SOCIAL_TOGGLE", 24);
	sa.item("##qv2_friends_sidebar", "Invite", 30);
	waitFile(sa, "joined", 12);
	sa.exit();
	// B: the sidebar; once the invitation is there, "Accept"; once connected, the end.
	programrun::FrameKeyScript sb{ kStart, "" };
	waitFile(sb, "go", 1);
	action(sb, "ACTION_SOCIAL_TOGGLE", 24);
	waitFile(sb, "invited", 12);
	sb.item("##qv2_friends_sidebar", "Accept", 30);
	waitFile(sb, "joined", 12);
	sb.exit();

	const NetNs ns(base);
	startDisplay(a, ns);
	startDisplay(b, ns);
	if (HasFatalFailure()) {
		return;
	}
	startHost(a, base, ns, sa.json("group A", 300));
	awaitOnline(a);
	startGame(b, base, ns, sb.json("group B", 300));
	awaitOnline(b);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_TRUE(a.game->waitFor("NET: created server on port 27100", 30)) << a.game->text();
	writeText(a.dir + "/go", "");
	writeText(b.dir + "/go", "");

	const std::string ha = "0x" + hex8(a.handle), hb = "0x" + hex8(b.handle);
	ASSERT_TRUE(b.game->waitFor("PRESENCE: invite from " + ha + " kind=1", 60)) << a.game->text() << b.game->text();
	writeText(b.dir + "/invited", "");

	// B: the pair opens on the LAN tier at A's game port, the member connects and is handed to the waterfall.
	ASSERT_TRUE(b.game->waitFor("OPEN via direct tier=LAN endpoint=127.0.166.1:27100", 60)) << b.game->text();
	EXPECT_TRUE(b.game->waitFor("GROUP.SESSION: peer " + ha + " RESOLVING -> CONNECTED", 10)) << b.game->text();
	EXPECT_TRUE(b.game->waitFor("NET: connected via direct", 60)) << b.game->text();
	// A: B joins its game, as its first client (the player's name, not the agent's, is the default "Agent").
	EXPECT_TRUE(a.game->waitFor("NET: Agent (1) joined", 60)) << a.game->text();
	EXPECT_TRUE(a.game->waitFor("GROUP.SESSION: peer " + hb + " RESOLVING -> CONNECTED", 60)) << a.game->text();
	writeText(a.dir + "/joined", "");
	writeText(b.dir + "/joined", "");

	expectCleanEnd(a);
	expectCleanEnd(b);
	const std::string outA = a.game->text(), outB = b.game->text();
	EXPECT_TRUE(programrun::inOrder(outB,
		{ "GROUP.SESSION: initialised (max peers=4)", "SMOKE: item 'Accept' in '##qv2_friends_sidebar' clicked",
			"P2P.NAT: pair=1 peer=" + ha + " enter tier=LAN", "GROUP.SESSION: peer " + ha + " UNKNOWN -> RESOLVING",
			"P2P.NAT: pair=1 peer=" + ha + " OPEN via direct tier=LAN endpoint=127.0.166.1:27100",
			"GROUP.SESSION: peer " + ha + " RESOLVING -> CONNECTED",
			"GROUP.SESSION: handing peer " + ha + " to netStartClientWithHolePunch(127.0.166.1:27100) rc=0",
			"NET: connected via direct" }))
		<< outB;
	EXPECT_TRUE(programrun::inOrder(outA,
		{ "NET: created server on port 27100", "SMOKE: item 'Invite' in '##qv2_friends_sidebar' clicked",
			"GROUP.SESSION: peer " + hb + " UNKNOWN -> INVITED", "PRESENCE: invite sent handle=" + hb + " kind=1",
			"GROUP.SESSION: peer " + hb + " INVITED -> RESOLVING",
			"GROUP.SESSION: peer " + hb + " RESOLVING -> CONNECTED" }))
		<< outA;
	EXPECT_EQ(std::string::npos, outA.find("GROUP.SESSION: handing peer")) << "the host starts no client of its own";
	for (const std::string *out : { &outA, &outB }) {
		EXPECT_EQ(std::string::npos, out->find("GROUP.SESSION: peer table full")) << *out;
		EXPECT_EQ(std::string::npos, out->find("FAILED reason=")) << *out;
	}
	a.xvfb->end(SIGTERM, 10);
	b.xvfb->end(SIGTERM, 10);
}

/* One python3 friend of B's: its address, key seed and handle, and the process once started. */
struct PyFriend {
	std::string ip, seed;
	unsigned long handle = 0;
	std::unique_ptr<netproc::Proc> proc;
};

TEST(GroupProgram, WithoutAnnouncesTheDirectTierOpensAgainstAFriendThatAnswersItsProbe)
{
	const std::string base = prepareBase("grpdir");
	ASSERT_FALSE(base.empty());
	Player b;
	preparePlayer(b, base, kAgentB, kAgentB, "127.0.166.2", "B");
	if (HasFatalFailure()) {
		return;
	}
	appendText(b.save() + "/qv.ini", kNoAnnounce);
	const std::string script = base + "/py_direct.py";
	writeText(script, kPyDirect);
	const NetNs ns(base);
	startDisplay(b, ns);
	if (HasFatalFailure()) {
		return;
	}

	// One run of B and a friend: B's friends file holds only that friend (its endpoint on the presence port is the
	// direct tier's hint), B's sidebar accepts the friend's invitation once the test has seen it arrive, and the
	// run ends once the test has seen what it waits for.
	const auto runWith = [&](const char *ip, const char *mode, const std::string &seed, auto checks) {
		SCOPED_TRACE(mode);
		PyFriend f{ ip, seed };
		const std::string line = programrun::output(std::string(QV_PYTHON3) + " " + q(script) + " 0 " + b.ip + " "
			+ f.ip + " key " + f.seed);
		char pub[65] = {};
		ASSERT_EQ(2, sscanf(line.c_str(), "%lu %64s", &f.handle, pub)) << line;
		Player asFriend;
		asFriend.name = "Py";
		asFriend.ip = f.ip;
		asFriend.handle = f.handle;
		asFriend.pub = pub;
		befriend(b, asFriend);
		unlink((b.dir + "/go").c_str());
		unlink((b.dir + "/invited").c_str());
		unlink((b.dir + "/done").c_str());

		programrun::FrameKeyScript sb{ kStart, "" };
		waitFile(sb, "go", 1);
		action(sb, "ACTION_SOCIAL_TOGGLE", 24);
		waitFile(sb, "invited", 12);
		sb.item("##qv2_friends_sidebar", "Accept", 30);
		waitFile(sb, "done", 12);
		sb.exit();
		startGame(b, base, ns, sb.json(std::string("group direct ") + mode, 300));
		awaitOnline(b);
		if (HasFatalFailure()) {
			return;
		}
		writeText(b.dir + "/go", "");
		std::vector<std::string> args = ns.prefix();
		const std::vector<std::string> run = { QV_PYTHON3, script, std::to_string(b.handle), b.ip, f.ip, mode, f.seed };
		args.insert(args.end(), run.begin(), run.end());
		f.proc = std::make_unique<netproc::Proc>(std::string("py_") + mode, ns.launcher(), args, base);
		const std::string h = "0x" + hex8(f.handle);
		ASSERT_TRUE(b.game->waitFor("PRESENCE: invite from " + h + " kind=1", 30)) << b.game->text() << f.proc->text();
		writeText(b.dir + "/invited", "");
		checks(f, h);
		writeText(b.dir + "/done", "");
		expectCleanEnd(b);
		f.proc->end(SIGTERM, 5);
	};

	// The friend answers: without LAN announces the LAN tier times out and the direct tier finds it at its hint.
	runWith("127.0.166.3", "answer", std::string(64, '5'), [&](PyFriend &f, const std::string &h) {
		ASSERT_TRUE(b.game->waitFor("peer=" + h + " OPEN via direct tier=DIRECT endpoint=" + f.ip + ":27100", 30))
			<< b.game->text() << f.proc->text();
		EXPECT_TRUE(b.game->waitFor("GROUP.SESSION: peer " + h + " RESOLVING -> CONNECTED", 10)) << b.game->text();
		EXPECT_TRUE(b.game->waitFor(
			"GROUP.SESSION: handing peer " + h + " to netStartClientWithHolePunch(" + f.ip + ":27100)", 10))
			<< b.game->text();
		EXPECT_NE(std::string::npos, f.proc->text().find("acked ")) << f.proc->text();
		EXPECT_TRUE(programrun::inOrder(b.game->text(), { "peer=" + h + " enter tier=LAN",
			"peer=" + h + " tier=LAN -> tier=DIRECT reason=timeout", "peer=" + h + " enter tier=DIRECT",
			"peer=" + h + " OPEN via direct tier=DIRECT" }))
			<< b.game->text();
	});
	b.xvfb->end(SIGTERM, 10);
}

} // namespace
