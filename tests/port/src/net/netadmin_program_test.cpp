// The released program as a dedicated server administered over the game
// protocol by raw ENet peers from three loopback addresses: a 32-character
// token on the command line (gone from /proc/<pid>/cmdline once the server
// runs, and in no log or file), status without authentication, a lock-out
// after three wrong tokens, a ban that holds across a restart and an unban;
// then token files that others can read, or that are too short, refused.
#include <gtest/gtest.h>

#include <enet/enet.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net_proc.h"
#include "net_rawpeer.h"
#include "net_room_run.h"

using netproc::Proc;
using netraw::RawPeer;
using namespace netrun;

namespace {

const char kToken[] = "Zr8qT2mWx5VbN9cLp3HsK7dF1gJ4aYe6"; /* 32 characters */
const u32 kProtocol = 51; /* the game protocol's version, as a peer sends it */

// A file that cannot be opened reads as an empty string, so a check that something is absent needs
// a companion check that something is present.
std::string slurp(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream s;
	s << f.rdbuf();
	return s.str();
}

/* A folder on the fixture ROM whose settings keep every service on loopback. */
std::string prepare(const std::string &name)
{
	return prepareRomBase("netadmin", name);
}

void put8(std::vector<u8> &b, u8 v) { b.push_back(v); }
// Least significant byte first, so 1 goes out as 01 00 00 00.
void put32(std::vector<u8> &b, u32 v)
{
	for (int i = 0; i < 4; i++) {
		b.push_back((u8)(v >> (8 * i)));
	}
}
// The length counts the NUL: "b" becomes 02 00 62 00 and an empty string 01 00 00.
void putStr(std::vector<u8> &b, const std::string &s)
{
	const u32 n = (u32)s.size() + 1;
	b.push_back((u8)(n & 0xFF));
	b.push_back((u8)(n >> 8));
	b.insert(b.end(), s.begin(), s.end());
	b.push_back(0);
}

// The fields carry no tags, so their order is the format. For the name "a" the message is 1 + 4 +
// 4 + 3 + 1 + 16 = 29 bytes.
std::vector<u8> clcAuth(const std::string &name)
{
	std::vector<u8> b;
	put8(b, 2); /* CLC_AUTH */
	putStr(b, name);
	put32(b, 0); /* a dedicated server takes any ROM */
	putStr(b, "");
	put8(b, 1);
	b.insert(b.end(), 16, 0);
	return b;
}

// The token field is present in each request, empty or not; more appends a sub-command's operands
// after it.
std::vector<u8> admin(u8 sub, const std::string &token, const std::function<void(std::vector<u8> &)> &more = nullptr)
{
	std::vector<u8> b;
	put8(b, 21); /* CLC_ADMIN */
	put8(b, sub);
	putStr(b, token);
	if (more) {
		more(b);
	}
	return b;
}

struct Reply {
	// Stays -1 when no answer arrived, which matches none of the codes the tests expect.
	int code = -1;
	std::string text;
};

// Rebuilds the list from the peer's whole event history on each call, so callers compare sizes to
// tell a new reply from an old one.
std::vector<Reply> replies(const RawPeer &p)
{
	std::vector<Reply> out;
	for (const netraw::RawEvent &e : p.events) {
		if (e.type == ENET_EVENT_TYPE_RECEIVE && e.bytes.size() >= 4 && e.bytes[0] == 104) {
			// A little-endian length that includes the NUL: 15 00 is 21, giving the 20 characters
			// of "Admin authenticated."
			const size_t n = (size_t)(e.bytes[2] | e.bytes[3] << 8);
			Reply r;
			r.code = e.bytes[1];
			// A length of zero or one reaching past the packet leaves the text empty, but the
			// reply still counts.
			if (n >= 1 && 4 + n <= e.bytes.size()) {
				r.text.assign((const char *)e.bytes.data() + 4, n - 1);
			}
			out.push_back(r);
		}
	}
	return out;
}

// ENet does its work only when polled, so idle peers must be in the list too, or their connections
// go unserviced during the wait. The condition is tested after each round; false means time ran
// out.
bool pump(std::vector<RawPeer *> peers, const std::function<bool()> &cond, int seconds = 20)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
	while (std::chrono::steady_clock::now() < end) {
		for (RawPeer *p : peers) {
			p->pump();
		}
		if (cond()) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return false;
}

/* Connects and authenticates; the slot, or -1 (with the disconnect kept in the peer). */
int join(RawPeer &p, const std::string &name, std::vector<RawPeer *> others = {})
{
	others.push_back(&p);
	// The condition runs every round, so this flag keeps the authentication to one send, made once
	// the connection stands.
	bool sent = false;
	pump(others, [&] {
		if (p.connected() && !sent) {
			p.send(clcAuth(name));
			sent = true;
		}
		return p.find(ENET_EVENT_TYPE_RECEIVE, 2) || p.disconnected(); /* SVC_AUTH */
	});
	const netraw::RawEvent *a = p.find(ENET_EVENT_TYPE_RECEIVE, 2);
	// A refused peer has a disconnect but no answer, hence -1.
	return a && a->bytes.size() > 1 ? a->bytes[1] : -1;
}

Reply ask(RawPeer &p, const std::vector<u8> &msg, std::vector<RawPeer *> others = {}, bool untilGone = false)
{
	// Counted before sending, so an earlier reply cannot end the wait.
	const size_t before = replies(p).size();
	p.send(msg);
	others.push_back(&p);
	// With untilGone the wait also covers the disconnect, which may come after the reply and whose
	// reason the caller reads.
	pump(others, [&] { return replies(p).size() > before && (!untilGone || p.disconnected()); });
	const std::vector<Reply> r = replies(p);
	return r.size() > before ? r.back() : Reply{};
}

// Without the token argument the server is left to the admin-token file in its folder.
std::vector<std::string> serverArgs(const std::string &dir, int port, bool token)
{
	std::vector<std::string> more = {"--dedicated", "--listen-bind", std::to_string(port)};
	if (token) {
		more.push_back("--admin-token");
		more.push_back(kToken);
	}
	return args(dir, more);
}

TEST(NetAdminProgram, TokenOnTheCommandLineLockOutBanAcrossARestartAndUnban)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	const int port = freePort(21900, 20);
	const std::string dir = prepare("server");
	{
		Proc server(tn("server1"), netproc::binary("QorvaneVell"), serverArgs(dir, port, true), dir);
		ASSERT_TRUE(server.waitFor("NET: created server on port " + std::to_string(port), 120)) << server.text();
		EXPECT_EQ(server.count("ADMIN: token loaded from --admin-token CLI (RCON enabled)"), 1u) << server.text();
		EXPECT_EQ(server.count("SECURITY"), 0u);
		const std::string cmdline = slurp("/proc/" + std::to_string(server.pid) + "/cmdline");
		// Proves the arguments were really read; on an empty read the two absence checks below
		// would pass for nothing.
		EXPECT_NE(cmdline.find("--admin-token"), std::string::npos);
		EXPECT_EQ(cmdline.find(kToken), std::string::npos) << "the token left the process arguments";
		EXPECT_EQ(cmdline.find("Zr8q"), std::string::npos);

		// Bans are recorded by address, so the peers use different loopback addresses and the
		// administrator is not caught by b's ban.
		auto c = RawPeer::clientFrom("127.0.0.3", (u16)port, kProtocol);
		ASSERT_GE(join(*c, "c"), 0) << server.text();
		Reply r = ask(*c, admin(5, ""));
		EXPECT_EQ(r.code, 2) << "STATUS unauthenticated";
		EXPECT_EQ(ask(*c, admin(0, "not-the-token-but-long-enough-1")).code, 1);
		EXPECT_EQ(ask(*c, admin(0, "not-the-token-but-long-enough-2")).code, 1);
		// The third wrong token answers 6 instead of 1 and ends the connection with reason 10, so
		// both events are awaited.
		r = ask(*c, admin(0, "not-the-token-but-long-enough-3"), {}, true);
		EXPECT_EQ(r.code, 6);
		ASSERT_NE(c->disconnected(), nullptr);
		EXPECT_EQ(c->disconnected()->data, 10u);

		auto a = RawPeer::clientFrom("127.0.0.1", (u16)port, kProtocol);
		ASSERT_GE(join(*a, "a"), 0);
		auto b = RawPeer::clientFrom("127.0.0.2", (u16)port, kProtocol);
		const int bslot = join(*b, "b", {a.get()});
		ASSERT_GE(bslot, 0);
		r = ask(*a, admin(0, kToken), {b.get()});
		EXPECT_EQ(r.code, 0);
		EXPECT_EQ(r.text, "Admin authenticated.");
		// The same request with an empty token got 2 from c; here it gets 17, because the
		// connection itself is now authenticated.
		r = ask(*a, admin(5, ""), {b.get()});
		EXPECT_EQ(r.code, 17);
		EXPECT_NE(r.text.find("addr=127.0.0.2:"), std::string::npos) << r.text;
		r = ask(*a, admin(2, "", [&](std::vector<u8> &m) {
			put8(m, (u8)bslot);
			putStr(m, "wallhack");
		}), {b.get()});
		EXPECT_EQ(r.code, 0);
		// The administrator's reply can arrive before b sees its disconnect, so that is awaited
		// separately with both peers serviced.
		EXPECT_TRUE(pump({a.get(), b.get()}, [&] { return b->disconnected() != nullptr; }));
		// The newline and tabs pin the match to a line starting with exactly this address,
		// followed by the name b.
		EXPECT_NE(slurp(dir + "/bans.ini").find("\n127.0.0.2\tb\t"), std::string::npos) << slurp(dir + "/bans.ini");
		// A new peer is needed: the old one still holds its disconnect, which would end join at
		// once.
		auto b2 = RawPeer::clientFrom("127.0.0.2", (u16)port, kProtocol);
		EXPECT_LT(join(*b2, "b", {a.get()}), 0);
		ASSERT_NE(b2->disconnected(), nullptr);
		EXPECT_EQ(b2->disconnected()->data, 4u);
		// The server ends here so that the next one can take the same port and read the bans.ini
		// left in the same folder.
		server.end(SIGTERM, 20);
		EXPECT_EQ(server.count(kToken), 0u) << "never logged";
	}
	{
		Proc server(tn("server2"), netproc::binary("QorvaneVell"), serverArgs(dir, port, true), dir);
		ASSERT_TRUE(server.waitFor("NET: created server on port " + std::to_string(port), 120)) << server.text();
		EXPECT_EQ(server.count("BANS: loaded 1 ban entries from "), 1u) << server.text();
		auto b = RawPeer::clientFrom("127.0.0.2", (u16)port, kProtocol);
		EXPECT_LT(join(*b, "b"), 0);
		ASSERT_NE(b->disconnected(), nullptr);
		EXPECT_EQ(b->disconnected()->data, 4u) << "still banned after the restart";
		auto a = RawPeer::clientFrom("127.0.0.1", (u16)port, kProtocol);
		ASSERT_GE(join(*a, "a"), 0);
		EXPECT_EQ(ask(*a, admin(0, kToken)).code, 0);
		// Unbanning goes by address, since a banned player has no slot to name.
		Reply r = ask(*a, admin(3, "", [](std::vector<u8> &m) { putStr(m, "127.0.0.2"); }));
		EXPECT_EQ(r.code, 0);
		EXPECT_EQ(r.text, "Unbanned.");
		auto b2 = RawPeer::clientFrom("127.0.0.2", (u16)port, kProtocol);
		EXPECT_GE(join(*b2, "b", {a.get()}), 0) << "unbanned";
		/* A query from python: challenge, answer, its checksum by crcmod. */
		const std::string py = std::string(QV_PYTHON3) + " -c \"import socket,struct,crcmod.predefined as p\n"
			"crc=p.mkPredefinedCrcFun('crc-ccitt-false')\n"
			"s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM); s.settimeout(10)\n"
			"s.sendto(b'QVQM\\x01',('127.0.0.1'," + std::to_string(port) + "))\n"
			"c,_=s.recvfrom(2048)\n"
			"s.sendto(b'QVQM\\x01'+c[9:17],('127.0.0.1'," + std::to_string(port) + "))\n"
			"r,_=s.recvfrom(2048)\n"
			"ok=struct.unpack_from('<H',r,5)[0]==len(r) and struct.unpack_from('<H',r,len(r)-2)[0]==crc(r[:-2])\n"
			"print('ok' if ok else 'bad', r[12])\"";
		// The script echoes bytes 9 to 16 of the challenge. In the answer, the u16 at offset 5
		// must equal the full length, the last two bytes the checksum of all before them, and byte
		// 12 the player count, here a and b2.
		FILE *q = popen(py.c_str(), "r");
		char line[64] = "";
		ASSERT_TRUE(q && fgets(line, sizeof(line), q));
		pclose(q);
		EXPECT_STREQ(line, "ok 2\n") << "checksum, length and two players";
		EXPECT_TRUE(server.waitFor("NET: query (authenticated) from 127.0.0.1:", 10)) << server.text();
		server.end(SIGTERM, 20);
		EXPECT_EQ(server.count(kToken), 0u);
	}
	/* The token is in no file of the server's folder. */
	const std::string grep = "grep -rl '" + std::string(kToken) + "' '" + dir + "' > /dev/null";
	// grep exits with 0 when some file holds the token, so the status must differ from 0.
	EXPECT_NE(system(grep.c_str()), 0);
}

TEST(NetAdminProgram, TokenFilesOthersCanReadOrThatAreShortAreRefused)
{
	setenv("QV_HEADLESS", "1", 1);
	const int port = freePort(21960, 20);
	const std::string dir = prepare("files");
	struct Case {
		const char *token;
		mode_t mode;
		const char *logged;
		const char *notLogged;
	};
	// The first row has a good token but a mode others can read. Then 15 characters are rejected,
	// 20 draw a warning without rejection, and 32 with mode 0600 load with no SECURITY line.
	const Case cases[] = {
		{kToken, 0644, "can be read by other users", "(RCON enabled)"},
		{"fifteen-chars-x", 0600, "is shorter than 16 characters — rejected", "(RCON enabled)"},
		{"twenty-characters-xx", 0600, "is only 20 characters; prefer 32+", "— rejected (use"},
		{kToken, 0600, "/admin-token (RCON enabled)", "SECURITY"},
	};
	int n = 0;
	for (const Case &c : cases) {
		const std::string file = dir + "/admin-token";
		remove(file.c_str());
		// The temporary stream closes at the end of this statement, so the file is complete before
		// the server starts. The newline must not count: 15 characters plus it would otherwise
		// reach the minimum of 16.
		std::ofstream(file) << c.token << "\n";
		// Set explicitly because the mode at creation depends on the umask.
		chmod(file.c_str(), c.mode);
		Proc server(tn("server" + std::to_string(n++)), netproc::binary("QorvaneVell"), serverArgs(dir, port, false),
			dir);
		// A refused token does not stop the server: all four cases must still get as far as
		// opening the port.
		ASSERT_TRUE(server.waitFor("NET: created server on port " + std::to_string(port), 120)) << server.text();
		EXPECT_EQ(server.count(c.logged), 1u) << c.logged << "\n" << server.text();
		EXPECT_EQ(server.count(c.notLogged), 0u) << c.notLogged;
		EXPECT_EQ(server.count(c.token), 0u) << "never logged";
		// The next round reuses this port and folder, so the server has to be gone first.
		server.end(SIGTERM, 20);
	}
}

} // namespace
