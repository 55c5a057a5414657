// The session core on loopback: a real server or client of ours in this
// process against conformance peers on raw libenet (second hosts in the
// same process), each test on its own port.
#include <gtest/gtest.h>

#include <enet/enet.h>
#include <string.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assetcatalog.h"
#include "config.h"
#include "fs.h"
#include "system.h"
#include "log_fixture.h"
#include "game/gamefile.h"
#include "game/lv.h"
#include "identity.h"
#include "netroom.h"
#include "social.h"
#include "net_internal.h"
#include "romdata.h"
#include "strutil.h"
#include "net_rawpeer.h"
#include "net_test_util.h"

namespace {

// Drives the real session core against raw ENet peers and checks what goes over the wire, what the
// log says and what the shared globals hold. A test opens one side through ServerSession, Joined
// or netStartClient, then calls runUntil, which alternates our frames with the peers' pumping
// until a condition on received events, log counts or globals holds. Server, client and tests
// share one process and one set of net globals, so a test seeds the state it needs and has to put
// back what would upset the teardown or a later test. Messages are built and compared as bytes,
// which pins the wire layout as well as the behaviour.
struct NetEnv : testing::Environment {
	void SetUp() override
	{
		/* Gateway discovery stays on the loopback interface. */
		configSetFromString("Net.Upnp.MulticastIf", "127.0.0.1");
		netInit();
	}
};
// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object and deletes it, so nothing here may free it.
const testing::Environment *const s_Env = testing::AddGlobalTestEnvironment(new NetEnv);

using netraw::RawEvent;
using netraw::RawPeer;

/* Runs our frames and every raw peer until cond holds or 5 s pass. */
bool runUntil(std::vector<std::unique_ptr<RawPeer>> &peers, const std::function<bool()> &cond, int ms = 5000)
{
	// The steady clock keeps a change of the system time from shortening or stretching the wait.
	const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
	// The loop doesn't sleep, so net ticks pass much faster than at game speed. Tests that wait
	// for a tick deadline rely on this to finish within the time limit.
	while (std::chrono::steady_clock::now() < end) {
		netStartFrame();
		netEndFrame();
		for (auto &p : peers) {
			p->pump();
		}
		// Tested after the pump, so it sees the events of this same round. Several conditions also
		// send a packet the first time they see the peer connected; it travels in a later round,
		// which is why they guard it with a flag.
		if (cond()) {
			return true;
		}
	}
	return false;
}

// The defaults describe a join the server accepts, so a test changes just the field it is about.
// The case tables fill this struct by position, as in {"mod", 0, "somemod"}, so reordering the
// fields would silently change those cases.
struct AuthFields {
	std::string name = "raw";
	u32 romcrc = 0; /* 0: ours */
	std::string mod;
	u8 locals = 1;
	bool cutName = false;
};

std::vector<u8> clcAuth(const AuthFields &f)
{
	// Larger than the names used here need; the vector is cut to the write position before it is
	// returned, so the packet carries just the bytes written.
	std::vector<u8> mem(600);
	netbuf b = {mem.data(), (u32)mem.size(), 0, 0, 0};
	netbufWriteU8(&b, CLC_AUTH);
	if (f.cutName) {
		// The length prefix promises 40 bytes and 3 follow, so the packet ends inside the name
		// after 1 + 2 + 3 = 6 bytes. The reader has to notice the end of the data and not trust
		// the prefix.
		netbufWriteU16(&b, 40);
		netbufWriteData(&b, "abc", 3);
		mem.resize(b.wp);
		return mem;
	}
	netbufWriteStr(&b, f.name.c_str());
	// Because 0 selects our own checksum, a test can't send a checksum of 0 through this helper.
	netbufWriteU32(&b, f.romcrc ? f.romcrc : utilCrc32(g_RomName));
	netbufWriteStr(&b, f.mod.c_str());
	netbufWriteU8(&b, f.locals);
	u8 cookie[16] = {};
	netbufWriteData(&b, cookie, 16);
	mem.resize(b.wp);
	return mem;
}

// Ties a running server to a scope. Tests declare it before their peers, so the peers are
// destroyed first and the server stops last, even when an ASSERT leaves the test early. Stopping
// matters because one process runs a single net mode at a time: a server left over would make the
// next start fail.
struct ServerSession {
	ServerSession(u16 port, s32 maxclients, s32 dedicated)
	{
		// Set before the start, which reads the mode: a listen server gives its host slot 0, a
		// dedicated one leaves that slot to the first client.
		g_NetDedicated = dedicated;
		// An ASSERT can't be used here, since it returns a value-less return from the function and
		// constructors don't allow that form. A failed start is reported and the test runs on into
		// its own checks.
		EXPECT_EQ(netStartServer(port, maxclients), 0);
	}
	~ServerSession()
	{
		netDisconnect();
		g_NetDedicated = 0;
	}
};

TEST(NetSession, ConnectDataOtherThanTheProtocolIsRefusedWithReasonTwo)
{
	ServerSession srv(21101, 4, 1);
	/* The rates are per client slot: ENet shares the host's among its peers. */
	EXPECT_EQ(netGetHost()->incomingBandwidth, 4u * 131072u);
	EXPECT_EQ(netGetHost()->outgoingBandwidth, 4u * 131072u);
	std::vector<std::unique_ptr<RawPeer>> peers;
	// The protocol number travels as the connect data of ENet's handshake, so the refusal comes
	// before any message of ours is read.
	peers.push_back(RawPeer::client(21101, 50));
	LogMark mark;
	ASSERT_TRUE(runUntil(peers, [&] { return peers[0]->disconnected() != nullptr; }));
	EXPECT_EQ(peers[0]->disconnected()->data, (u32)DISCONNECT_VERSION);
	EXPECT_EQ(mark.count("NET: connection rejected: protocol mismatch (got 50, expected 51)"), 1u);
	EXPECT_EQ(g_NetNumClients, 0);
}

// Both kinds of server fill 32 slots. The listen server's host holds slot 0, which leaves 31 for
// clients from slot 1 on; the dedicated server takes 32 from slot 0. Hence the client count ends
// at 32 in both cases.
TEST(NetSession, SlotsOfListenAndDedicatedServersThenFull)
{
	struct Case {
		s32 dedicated;
		s32 accepted;
		u8 firstSlot;
		u16 port;
	};
	for (const Case c : {Case{0, 31, 1, 21102}, Case{1, 32, 0, 21103}}) {
		ServerSession srv(c.port, 32, c.dedicated);
		std::vector<std::unique_ptr<RawPeer>> peers;
		// The bound is inclusive on purpose: it makes one peer more than fits, 32 against the
		// listen server and 33 against the dedicated one, so that exactly one is turned away.
		for (s32 i = 0; i <= c.accepted; i++) {
			peers.push_back(RawPeer::client(c.port, NET_PROTOCOL_VER));
		}
		// One flag per peer, as the condition runs every round and a second CLC_AUTH from the same
		// peer would spoil the counts.
		std::vector<bool> sent(peers.size(), false);
		LogMark mark;
		const bool done = runUntil(peers, [&] {
			s32 settled = 0;
			for (size_t i = 0; i < peers.size(); i++) {
				if (peers[i]->connected() && !sent[i]) {
					peers[i]->send(clcAuth({}));
					sent[i] = true;
				}
				// Adds 0 or 1: a peer is settled once it was either let in or disconnected, and
				// one that is both still counts once. Waiting for all of them keeps the counts
				// below from being taken halfway through.
				settled += peers[i]->find(ENET_EVENT_TYPE_RECEIVE, SVC_AUTH) || peers[i]->disconnected();
			}
			return settled == (s32)peers.size();
		}, 15000);
		ASSERT_TRUE(done) << "dedicated=" << c.dedicated;
		s32 authed = 0, full = 0;
		std::vector<bool> slotSeen(32, false);
		for (auto &p : peers) {
			if (const RawEvent *e = p->find(ENET_EVENT_TYPE_RECEIVE, SVC_AUTH)) {
				authed++;
				// The reply is 7 bytes and a 16-byte block, 23 in all. Byte 1 is the slot and byte
				// 2 the server's client limit; the size is asserted first because both are read by
				// index.
				ASSERT_GE(e->bytes.size(), 23u);
				EXPECT_GE(e->bytes[1], c.firstSlot);
				EXPECT_FALSE(slotSeen[e->bytes[1]]) << "slot given twice";
				slotSeen[e->bytes[1]] = true;
				EXPECT_EQ(e->bytes[2], 32);
				EXPECT_EQ(e->chan, 1);
			} else if (p->disconnected() && p->disconnected()->data == DISCONNECT_FULL) {
				full++;
			}
		}
		EXPECT_EQ(authed, c.accepted) << "dedicated=" << c.dedicated;
		EXPECT_EQ(full, 1) << "dedicated=" << c.dedicated;
		EXPECT_EQ(g_NetNumClients, 32);
		EXPECT_EQ(mark.count("NET: connection rejected: server full"), 1u);
		// Each accepted peer uses the default name "raw", so this counts the join lines, and the
		// refused peer must not have one.
		EXPECT_EQ(mark.count("NET: raw ("), (size_t)c.accepted);
	}
}

// Each case gets a fresh server and one peer that sends a single CLC_AUTH, then waits for either
// answer. A refusal must come without any SVC_AUTH before it, and the reason must also show in the
// log.
TEST(NetSession, AuthenticationChecks)
{
	struct Case {
		const char *what;
		s32 dedicated;
		AuthFields auth;
		u32 reason; /* 0: accepted */
		const char *logged;
	};
	// The client numbers in the expected lines follow from the server kind: the first peer is
	// client 1 on a listen server and client 0 on a dedicated one. The ROM checksum decides on a
	// listen server alone, so the same wrong value is accepted in the second case. Control
	// characters are dropped one by one: in the last case the escape byte goes and the printable
	// "[31m" after it stays.
	const Case cases[] = {
		{"wrong ROM on a listen server", 0, {"rom", 0x12345678}, DISCONNECT_FILES, "has wrong ROM (crc 12345678"},
		{"wrong ROM on a dedicated server", 1, {"rom", 0x12345678}, 0, "NET: rom (0) joined"},
		{"a mod the server does not run", 0, {"mod", 0, "somemod"}, DISCONNECT_FILES,
			"NET: CLC_AUTH: client 1 has the wrong mod, disconnecting"},
		{"no local players", 1, {"zero", 0, "", 0}, DISCONNECT_KICKED, "invalid local player count 0"},
		{"nine local players", 1, {"nine", 0, "", 9}, DISCONNECT_KICKED, "invalid local player count 9"},
		{"cut name", 1, {"", 0, "", 1, true}, DISCONNECT_KICKED, "NET: malformed CLC_AUTH from client 0"},
		{"no name", 1, {"", 0, "", 1}, 0, "NET: Player (0) joined"},
		{"control characters in the name", 1, {"a\x1b[31mb", 0, "", 1}, 0, "NET: a[31mb (0) joined"},
	};
	// Moves up by one per case, 21110 to 21117, so no case meets packets or a socket of the one
	// before it.
	u16 port = 21110;
	for (const Case &c : cases) {
		ServerSession srv(port, 8, c.dedicated);
		std::vector<std::unique_ptr<RawPeer>> peers;
		peers.push_back(RawPeer::client(port, NET_PROTOCOL_VER));
		port++;
		bool sent = false;
		LogMark mark;
		ASSERT_TRUE(runUntil(peers, [&] {
			if (peers[0]->connected() && !sent) {
				peers[0]->send(clcAuth(c.auth));
				sent = true;
			}
			return peers[0]->find(ENET_EVENT_TYPE_RECEIVE, SVC_AUTH) || peers[0]->disconnected();
		})) << c.what;
		if (c.reason) {
			ASSERT_NE(peers[0]->disconnected(), nullptr) << c.what;
			EXPECT_EQ(peers[0]->disconnected()->data, c.reason) << c.what;
			EXPECT_EQ(peers[0]->find(ENET_EVENT_TYPE_RECEIVE, SVC_AUTH), nullptr) << c.what;
		} else {
			EXPECT_NE(peers[0]->find(ENET_EVENT_TYPE_RECEIVE, SVC_AUTH), nullptr) << c.what;
		}
		EXPECT_EQ(mark.count(c.logged), 1u) << c.what << ": " << c.logged;
	}
}

/* Raw clients authenticated on a dedicated server one after the other, so
 * peer i holds slot i and the name "p<i>". */
struct Joined {
	// Declared before the peers, so the server is up before the first of them connects and
	// outlives them all at destruction.
	ServerSession srv;
	std::vector<std::unique_ptr<RawPeer>> peers;
	Joined(u16 port, s32 n) : srv(port, 8, 1)
	{
		for (s32 i = 0; i < n; i++) {
			peers.push_back(RawPeer::client(port, NET_PROTOCOL_VER));
			bool sent = false;
			// Waits for this peer's SVC_AUTH before the next one connects. Connecting them
			// together would leave the order of arrival, and with it the slots, to chance.
			EXPECT_TRUE(runUntil(peers, [&] {
				if (peers[i]->connected() && !sent) {
					AuthFields f;
					f.name = "p" + std::to_string(i);
					peers[i]->send(clcAuth(f));
					sent = true;
				}
				return peers[i]->find(ENET_EVENT_TYPE_RECEIVE, SVC_AUTH) != nullptr;
			}));
			const auto *auth = peers[i]->find(ENET_EVENT_TYPE_RECEIVE, SVC_AUTH);
			if (!auth) {
				return; // reported above; the test's own checks fail next
			}
			EXPECT_EQ(auth->bytes[1], i);
		}
	}
};

// Three kinds of packet arrive at about the same time: one over the size limit, one with an
// unknown id and one proper chat line. The bad ones must be logged and dropped without costing
// their senders the connection or the others the chat.
TEST(NetSession, ChatReachesEveryClientAndOversizedOrUnknownPacketsAreRefusedWithoutHarm)
{
	Joined j(21120, 3);
	const std::string line = "p1: hey";
	// A string is a 16-bit little-endian length that counts the terminator, then the text and the
	// terminator. "p1: hey" has 7 characters, so the prefix is 8, 0 and the message is 11 bytes
	// long.
	std::vector<u8> chat = {CLC_CHAT, (u8)(line.size() + 1), 0};
	chat.insert(chat.end(), line.begin(), line.end());
	chat.push_back(0);
	LogMark mark;
	std::vector<u8> huge(600 * 1024, CLC_NOP);
	j.peers[0]->send(huge, 2);
	j.peers[2]->send({12, 1, 2});
	j.peers[1]->send(chat);
	// Waits for the dropped packet's log line as well as the chats: the 600 KB packet goes out in
	// many fragments on another channel and may complete after the chat did. The sender gets its
	// own line back too, hence three receivers.
	ASSERT_TRUE(runUntil(j.peers, [&] {
		s32 got = 0;
		for (auto &p : j.peers) {
			got += p->find(ENET_EVENT_TYPE_RECEIVE, SVC_CHAT) != nullptr;
		}
		return got == 3 && mark.count("NET: dropped a packet of");
	}));
	for (auto &p : j.peers) {
		const RawEvent *e = p->find(ENET_EVENT_TYPE_RECEIVE, SVC_CHAT);
		EXPECT_EQ(e->bytes, chat) << "SVC_CHAT carries the same line (same id, same string)";
		EXPECT_EQ(e->chan, 0);
		EXPECT_EQ(p->disconnected(), nullptr);
	}
	EXPECT_EQ(mark.count("NET: dropped a packet of 614400 bytes from client 0"), 1u);
	EXPECT_EQ(mark.count("NET: malformed or unknown message 0x0c from client 2"), 1u);
	EXPECT_EQ(g_NetNumClients, 3);
}

TEST(NetSession, KickWithReasonZeroGoesOutAsThreeAndUnauthenticatedLeaveKeepsTheCount)
{
	Joined j(21121, 2);
	// This peer connects but never sends CLC_AUTH, so slot 2 stays in CLSTATE_AUTH: taken, but not
	// counted as a client.
	j.peers.push_back(RawPeer::client(21121, NET_PROTOCOL_VER));
	ASSERT_TRUE(runUntil(j.peers, [&] { return j.peers[2]->connected() && g_NetClients[2].state == CLSTATE_AUTH; }));
	LogMark mark;
	netServerKick(&g_NetClients[0], 0);
	enet_peer_disconnect(j.peers[2]->peer, 0);
	ASSERT_TRUE(runUntil(j.peers, [&] { return j.peers[0]->disconnected() && mark.count("NET: client 2 disconnected"); }));
	EXPECT_EQ(j.peers[0]->disconnected()->data, (u32)DISCONNECT_KICKED);
	EXPECT_EQ(mark.count("NET: client 0 (p0) disconnected"), 1u);
	// Two clients were counted and the kicked one is taken off, which leaves 1. Had the
	// half-joined peer's departure been subtracted as well, the count would be 0.
	EXPECT_EQ(g_NetNumClients, 1) << "only the authenticated client counted";
	EXPECT_EQ(g_NetClients[2].state, (u32)CLSTATE_DISCONNECTED);
}

// Here the roles are swapped: our client joins a raw server that plays the server's part by hand.
// The two cases cover a disconnect reason that has a text and one that has none.
TEST(NetSession, OurClientAgainstARawServer)
{
	struct Case {
		u32 reason;
		const char *line;
	};
	const Case cases[] = {
		{DISCONNECT_FULL, "NET: disconnected from server: Server is full (6)"},
		{12, "NET: disconnected from server: Unknown (12)"},
	};
	u16 port = 21130;
	for (const Case &c : cases) {
		std::vector<std::unique_ptr<RawPeer>> peers;
		peers.push_back(RawPeer::server(port));
		strcpy(g_NetLastJoinAddr, "");
		ASSERT_EQ(netStartClient(("127.0.0.1:" + std::to_string(port)).c_str()), 0);
		EXPECT_STREQ(g_NetLastJoinAddr, ("127.0.0.1:" + std::to_string(port)).c_str());
		// The port is a free one, 50 above, so the refusal can come only from the client mode
		// already running and not from a port in use.
		EXPECT_EQ(netStartServer(port + 50, 4), -1) << "one mode at a time";
		port++;
		LogMark mark;
		RawPeer &srv = *peers[0];
		ASSERT_TRUE(runUntil(peers, [&] { return srv.find(ENET_EVENT_TYPE_RECEIVE, CLC_AUTH) != nullptr; }));
		EXPECT_EQ(srv.find(ENET_EVENT_TYPE_CONNECT)->data, (u32)NET_PROTOCOL_VER);
		const RawEvent *auth = srv.find(ENET_EVENT_TYPE_RECEIVE, CLC_AUTH);
		EXPECT_EQ(auth->chan, 1);
		/* CLC_AUTH and CLC_SETTINGS travel together. */
		netbuf b{};
		// A copy, because the reader takes a writable pointer and the event is const.
		std::vector<u8> bytes = auth->bytes;
		netbufStartReadData(&b, bytes.data(), (u32)bytes.size());
		// Walks the message in write order: id, name, ROM checksum, mod, local player count and
		// the 16-byte cookie. The byte after the cookie must then be the id of CLC_SETTINGS, which
		// proves both messages share one packet.
		netbufReadU8(&b);
		netbufReadStr(&b);
		EXPECT_EQ(netbufReadU32(&b), utilCrc32(g_RomName));
		netbufReadStr(&b);
		EXPECT_EQ(netbufReadU8(&b), 1);
		netbufReadSkip(&b, 16);
		EXPECT_EQ(netbufReadU8(&b), CLC_SETTINGS);
		// The smallest answer our client accepts as a login here: slot 4, a limit of 16 clients,
		// four more bytes and a 16-byte block, 23 bytes together.
		std::vector<u8> svcauth = {SVC_AUTH, 4, 16, 0, 0, 0, 0};
		svcauth.resize(svcauth.size() + 16, 0x5A);
		srv.send(svcauth);
		ASSERT_TRUE(runUntil(peers, [&] { return mark.count("NET: SVC_AUTH from server, our ID is 4") == 1; }));
		EXPECT_EQ(g_NetLocalClient, &g_NetClients[4]);
		enet_peer_disconnect(srv.peer, c.reason);
		ASSERT_TRUE(runUntil(peers, [&] { return g_NetMode == NETMODE_NONE; }));
		EXPECT_EQ(mark.count(c.line), 1u) << c.line;
		// Two lines start this way: the one with the server's reason, checked just above, and the
		// one from the teardown itself.
		EXPECT_EQ(mark.count("NET: disconnected"), 2u);
		// The server's disconnect already ended the session, so there is nothing left to close and
		// the call says so with -1.
		EXPECT_EQ(netDisconnect(), -1);
	}
}

/* The toasts the network asks the GUI for (the GUI is not linked here). */
static std::vector<std::string> s_ToastTitles;
// Stands in for the GUI's function under the C name the net code calls, and keeps the titles for
// the test to compare.
extern "C" s32 qvguiToastEnqueue(u32 friendHandle, u32 category, const char *title, const char *body)
{
	(void)friendHandle;
	(void)category;
	(void)body;
	// A std::string must not be built from a null pointer, so a missing title is recorded as an
	// empty one.
	s_ToastTitles.push_back(title ? title : "");
	return 1;
}

/* An achievement's toast names a friend by the agent name the store holds, the local player as "Achievement",
 * anybody else by the handle. */
TEST(NetSession, AnAchievementToastNamesAFriendTheLocalPlayerOrTheHandle)
{
	identityResetForTest();
	socialResetForTest();
	identityInit();
	socialInit();
	const u32 rook = 0x0B0B0B0B, stranger = 0x0C0C0C0C;
	char code[96];
	// Friends are added by code, not by handle, so the handle is encoded first.
	ASSERT_EQ(0, socialEncodeHandle(rook, code, sizeof(code)));
	// The name ends in a control character, while the expected title is plain "Rook": the
	// character must not reach the toast.
	ASSERT_EQ(1, socialFriendAdd(code, "Rook\x01"));
	const struct {
		u32 actor;
		const char *title;
	} cases[] = { { rook, "Rook -- achievement" }, { socialMyHandle(), "Achievement" },
		{ stranger, "0x0c0c0c0c -- achievement" } };
	for (const auto &c : cases) {
		u8 data[64];
		netbuf b = { data, sizeof(data), 0, 0, 0 };
		netmsgSvcAchievementToastWrite(&b, c.actor, "First Blood");
		netbuf in;
		memset(&in, 0, sizeof(in));
		netbufStartReadData(&in, data, b.wp);
		// Steps over the message id the writer put in front; the read function expects to start at
		// the handle.
		in.rp = 1;
		s_ToastTitles.clear();
		EXPECT_EQ(0u, netmsgSvcAchievementToastRead(&in));
		ASSERT_EQ(1u, s_ToastTitles.size());
		EXPECT_EQ(c.title, s_ToastTitles[0]);
	}
	socialResetForTest();
	identityResetForTest();
}

TEST(NetSession, TheLocalNameIsTheIdentitysProfileElseTheLoadedAgents)
{
	netclient cl = {};
	identityResetForTest(); // no identity read yet: its name is empty
	// Zeroing the whole struct also supplies the terminator, as the memcpy below copies the five
	// letters alone.
	memset(&g_GameFile, 0, sizeof(g_GameFile));
	memcpy(g_GameFile.name, "Alice", 5);
	netClientReadConfig(&cl, 0);
	EXPECT_STREQ("Alice", cl.settings.name);
	identityInit(); // a new identity's profile is "Agent"
	netClientReadConfig(&cl, 0);
	EXPECT_STREQ("Agent", cl.settings.name);
	identityResetForTest();
	memset(&g_GameFile, 0, sizeof(g_GameFile));
}

TEST(NetSession, StartRefusalsLeaveNothingBehind)
{
	LogMark mark;
	EXPECT_EQ(netStartClient("[::1]:27100"), -2);
	EXPECT_EQ(mark.count("NET: `[::1]:27100` is an IPv6 address; only IPv4 is supported"), 1u);
	EXPECT_EQ(mark.count("NET: `[::1]:27100` is not a valid address"), 1u);
	EXPECT_EQ(g_NetMode, NETMODE_NONE);
	EXPECT_EQ(g_NetHost, nullptr);
	EXPECT_EQ(netStartClient("10.0.0.1:0"), -2);
	ServerSession a(21140, 4, 1);
	// With the mode still set, the second start would return -1 before it touched the port.
	// Clearing it lets the call get as far as creating the host, where the taken port yields -2.
	g_NetMode = NETMODE_NONE; /* pretend, to try the port twice */
	// Kept so that the running server's host can be put back after the failed start, whatever that
	// leaves in g_NetHost. Host and mode must both be restored before the scope ends, or the
	// teardown would not close the first server.
	ENetHost *first = g_NetHost;
	EXPECT_EQ(netStartServer(21140, 4), -2);
	EXPECT_EQ(mark.count("NET: could not create ENet host on port 21140"), 1u);
	g_NetHost = first;
	g_NetMode = NETMODE_SERVER;
}

TEST(NetSession, ServerStartRunsTheGatewayMappingWhichFailsQuietly)
{
	/* A worker started by an earlier server of this process ends first. */
	for (s32 i = 0; i < 400 && netUpnpGetStatus() == 1; i++) {
		// Up to 400 waits of 20 ms, so at most about 8 seconds.
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	LogMark mark;
	{
		ServerSession srv(21141, 4, 1);
		EXPECT_EQ(mark.count("UPNP: Starting async discovery for port 21141..."), 1u);
		/* The worker waits 2 s for a gateway; allow for a loaded machine. */
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(6);
		// Status 1 means the worker is still searching and 3 that it failed. The frames keep
		// running meanwhile, as the search must not hold up the server.
		while (netUpnpGetStatus() == 1 && std::chrono::steady_clock::now() < end) {
			netStartFrame();
			netEndFrame();
		}
		EXPECT_EQ(netUpnpGetStatus(), 3);
		// The search can fail in two ways depending on the machine's network, and the sum accepts
		// either but exactly one of them.
		EXPECT_EQ(mark.count("UPNP: [thread] No devices found (error") + mark.count("UPNP: [thread] No valid IGD found"),
			1u);
		EXPECT_EQ(netUpnpIsActive(), 0);
		EXPECT_EQ(g_NetMode, NETMODE_SERVER) << "the server runs on";
	}
	EXPECT_EQ(mark.count("UPNP: Removing"), 0u) << "teardown without a mapping does nothing";
}

TEST(NetSession, ListenServerAnnouncesJoinsChatsAndRefusesLateJoinsWithReasonSeven)
{
	ServerSession srv(21160, 8, 0);
	// The host has a client record of its own, and its name is the one put before its chat lines.
	strcpy(g_NetLocalClient->settings.name, "Host");
	std::vector<std::unique_ptr<RawPeer>> peers;
	peers.push_back(RawPeer::client(21160, NET_PROTOCOL_VER));
	bool sent = false;
	LogMark mark;
	ASSERT_TRUE(runUntil(peers, [&] {
		if (peers[0]->connected() && !sent) {
			peers[0]->send(clcAuth({}));
			sent = true;
		}
		// Waits for the chat and not for SVC_AUTH, because the join announcement is what this part
		// checks.
		return peers[0]->find(ENET_EVENT_TYPE_RECEIVE, SVC_CHAT) != nullptr;
	}));
	EXPECT_EQ(mark.count("raw joined"), 1u) << "the host logs its own announcement";
	EXPECT_EQ(g_NetNumClients, 2);
	netChat(nullptr, "welcome");
	ASSERT_TRUE(runUntil(peers, [&] {
		s32 chats = 0;
		for (const RawEvent &e : peers[0]->events) {
			chats += e.type == ENET_EVENT_TYPE_RECEIVE && !e.bytes.empty() && e.bytes[0] == SVC_CHAT;
		}
		return chats == 2;
	}));
	std::vector<std::string> lines;
	for (const RawEvent &e : peers[0]->events) {
		// The id and the 16-bit length take three bytes, so the text starts at offset 3. Longer
		// than 3 means there is text to read up to its terminator.
		if (e.type == ENET_EVENT_TYPE_RECEIVE && e.bytes.size() > 3 && e.bytes[0] == SVC_CHAT) {
			lines.emplace_back((const char *)e.bytes.data() + 3);
			EXPECT_EQ(e.chan, 1);
		}
	}
	EXPECT_EQ(lines, (std::vector<std::string>{"raw joined", "Host: welcome"}));

	/* A running stage with nobody to reconnect takes no one new. */
	g_NetLocalClient->state = CLSTATE_GAME;
	// The peer never sends CLC_AUTH: a late join is refused at the connection already.
	peers.push_back(RawPeer::client(21160, NET_PROTOCOL_VER));
	ASSERT_TRUE(runUntil(peers, [&] { return peers[1]->disconnected() != nullptr; }));
	EXPECT_EQ(peers[1]->disconnected()->data, (u32)DISCONNECT_LATEJOIN);
	EXPECT_EQ(mark.count("NET: connection rejected: game in progress, no preserved slots"), 1u);
	// Puts the host back in the lobby before the server is torn down.
	g_NetLocalClient->state = CLSTATE_LOBBY;
}

TEST(NetSession, SharedBuffersFlushAsTheyStandAndRoomsGetTheirCopies)
{
	Joined j(21170, 2);
	LogMark mark;
	/* One frame overflows the reliable buffer: it still goes out, cut. */
	netStartFrame();
	// Writes until the buffer refuses, so the overflow happens exactly once and is logged once.
	// What fitted stays in the buffer and is sent at the end of the frame.
	while (netbufWriteU32(&g_NetMsgRel, 0x01010101)) {
	}
	netbufWriteU8(&g_NetMsg, SVC_NOP);
	netEndFrame();
	EXPECT_EQ(mark.count("NET: reliable out buffer overflow"), 1u);
	ASSERT_TRUE(runUntil(j.peers, [&] {
		for (auto &p : j.peers) {
			bool big = false;
			for (const RawEvent &e : p->events) {
				big |= e.type == ENET_EVENT_TYPE_RECEIVE && e.bytes.size() == NET_MSGREL_SIZE && e.chan == 0;
			}
			if (!big) {
				return false;
			}
		}
		return true;
	}));
	/* A room's copy goes only to its clients; an empty buffer sends nothing. */
	const size_t member = 1, other = 0;
	// Drops what arrived so far, the broadcast SVC_NOP of the first half among it, which would
	// otherwise pass for a room copy. Pointers to earlier events are invalid from here on.
	for (auto &p : j.peers) {
		p->events.clear();
	}
	g_NetClients[1].room_id = 5;
	u8 mem[8];
	netbuf b = {mem, sizeof(mem), 0, 0, 0};
	// Nothing was written yet, so this call must not produce a packet; the count of copies below
	// would show it.
	netSendToRoom(5, &b, 1, 1);
	netbufWriteU8(&b, SVC_NOP);
	netbufWriteU8(&b, SVC_NOP);
	netSendToRoom(5, &b, 1, 1);
	EXPECT_EQ(b.wp, 0u) << "the buffer is rewound";
	ASSERT_TRUE(runUntil(j.peers, [&] { return j.peers[member]->find(ENET_EVENT_TYPE_RECEIVE, SVC_NOP) != nullptr; }));
	// A condition that never holds turns the helper into a plain 200 ms run. A copy sent to the
	// wrong client gets time to arrive before its absence is checked.
	runUntil(j.peers, [] { return false; }, 200);
	EXPECT_EQ(j.peers[other]->find(ENET_EVENT_TYPE_RECEIVE, SVC_NOP), nullptr);
	s32 copies = 0;
	for (const RawEvent &e : j.peers[member]->events) {
		copies += e.type == ENET_EVENT_TYPE_RECEIVE;
	}
	EXPECT_EQ(copies, 1);
	EXPECT_EQ(j.peers[member]->find(ENET_EVENT_TYPE_RECEIVE, SVC_NOP)->bytes, (std::vector<u8>{SVC_NOP, SVC_NOP}));
}

TEST(NetSession, ModNamesCompareWithoutCaseAndAMissingModIsRefused)
{
	/* This server runs the mod folder "MyMod". */
	mkdir("MyMod", 0755);
	const char *argv[] = {"test", "--moddir", "./MyMod"};
	// The arguments go in before fsInit, and the assertion after it confirms that the folder was
	// taken up, under its bare name without the "./".
	sysInitArgs(3, (char **)argv);
	fsInit();
	ASSERT_STREQ(netActiveModDirName(), "MyMod");
	struct Case {
		const char *mod;
		u32 reason;
	};
	u16 port = 21190;
	for (const Case c : {Case{"mymod", 0}, Case{"MYMOD", 0}, Case{"", DISCONNECT_FILES}, Case{"other", DISCONNECT_FILES}}) {
		ServerSession srv(port, 4, 0);
		std::vector<std::unique_ptr<RawPeer>> peers;
		peers.push_back(RawPeer::client(port, NET_PROTOCOL_VER));
		port++;
		bool sent = false;
		ASSERT_TRUE(runUntil(peers, [&] {
			if (peers[0]->connected() && !sent) {
				AuthFields f;
				f.mod = c.mod;
				peers[0]->send(clcAuth(f));
				sent = true;
			}
			return peers[0]->find(ENET_EVENT_TYPE_RECEIVE, SVC_AUTH) || peers[0]->disconnected();
		})) << c.mod;
		if (c.reason) {
			ASSERT_NE(peers[0]->disconnected(), nullptr) << c.mod;
			EXPECT_EQ(peers[0]->disconnected()->data, c.reason) << c.mod;
		} else {
			EXPECT_NE(peers[0]->find(ENET_EVENT_TYPE_RECEIVE, SVC_AUTH), nullptr) << c.mod;
		}
	}
	// Starts the file system again without a mod folder; later tests in this process send an empty
	// mod name, which a server running a mod refuses.
	const char *none[] = {"test"};
	sysInitArgs(1, (char **)none);
	fsInit();
}

} // namespace

// [SECTION] stage end

TEST(NetStageEnd, ServerReturnsAuthenticatedRecordsToTheLobbyAndTellsEveryClient)
{
	LogMark idle;
	netServerStageEnd(); // not a server: nothing
	EXPECT_EQ(idle.count("NET: === STAGE END ==="), 0u);

	Joined j(21142, 2); // a port of its own: ctest runs the cases side by side
	g_NetGameMode = 0;
	for (int i = 0; i < 2; i++) {
		g_NetClients[i].state = CLSTATE_GAME;
		// Numbers 3 and 4, so that the reset to 0 is visible for both clients.
		g_NetClients[i].playernum = (u8)(i + 3);
	}
	g_NetClients[5].state = CLSTATE_AUTH; // half-joined: stays outside the lobby
	// This and the authority below get values that differ from their idle ones; otherwise the
	// checks for a reset would pass without one.
	g_NetStageReadyDeadline = 500;
	g_NetBotAuthorityClientId = 1;
	LogMark mark;
	netServerStageEnd();
	ASSERT_TRUE(runUntil(j.peers, [&] {
		return j.peers[0]->find(ENET_EVENT_TYPE_RECEIVE, SVC_STAGE_END) && j.peers[1]->find(ENET_EVENT_TYPE_RECEIVE, SVC_STAGE_END);
	}));
	for (auto &p : j.peers) {
		const RawEvent *e = p->find(ENET_EVENT_TYPE_RECEIVE, SVC_STAGE_END);
		EXPECT_EQ(e->bytes, (std::vector<u8>{SVC_STAGE_END, 0}));
		EXPECT_EQ(e->chan, NETCHAN_STATE);
	}
	for (int i = 0; i < 2; i++) {
		EXPECT_EQ(g_NetClients[i].state, (u32)CLSTATE_LOBBY) << i;
		EXPECT_EQ(g_NetClients[i].playernum, 0) << i;
	}
	EXPECT_EQ(g_NetClients[5].state, (u32)CLSTATE_AUTH);
	// No peer stands behind this slot, since its state was written by hand, so it is emptied again
	// before the server stops.
	g_NetClients[5].state = CLSTATE_DISCONNECTED;
	EXPECT_EQ(g_NetStageReadyDeadline, -1);
	EXPECT_EQ(g_NetBotAuthorityClientId, NET_NULL_CLIENT);
	EXPECT_EQ(g_NetMatchRoomId, NET_NULL_CLIENT);
	EXPECT_EQ(mark.count("NET: SVC_STAGE_END write mode=0 room=255"), 1u);
	EXPECT_EQ(mark.count("NET: SVC_STAGE_END sent, returning to lobby"), 1u);
}

TEST(NetStageEnd, ClientForgetsTheOtherPlayersAndGoesBackToTheLobby)
{
	const u16 port = 21145;
	std::vector<std::unique_ptr<RawPeer>> peers;
	peers.push_back(RawPeer::server(port));
	ASSERT_EQ(netStartClient(("127.0.0.1:" + std::to_string(port)).c_str()), 0);
	RawPeer &srv = *peers[0];
	LogMark mark;
	ASSERT_TRUE(runUntil(peers, [&] { return srv.find(ENET_EVENT_TYPE_RECEIVE, CLC_AUTH) != nullptr; }));
	std::vector<u8> svcauth = {SVC_AUTH, 2, 16, 0, 0, 0, 0};
	svcauth.resize(svcauth.size() + 16, 0x5A);
	srv.send(svcauth);
	ASSERT_TRUE(runUntil(peers, [&] { return mark.count("NET: SVC_AUTH from server, our ID is 2") == 1; }));

	srv.send({SVC_STAGE_END}); // no mode: refused, nothing changes
	ASSERT_TRUE(runUntil(peers, [&] { return mark.count("NET: malformed or unknown message 0x11") == 1; }));
	g_NetLocalClient->state = CLSTATE_GAME;
	g_NetClients[0].state = CLSTATE_GAME;
	// Puts the other player in the same room as the local one, so the stage end concerns that
	// record too.
	g_NetClients[0].room_id = g_NetLocalClient->room_id;
	// Cleared first, so the 1 checked below can come from this stage end alone.
	g_NumReasonsToEndMpMatch = 0;
	srv.send({SVC_STAGE_END, 0});
	ASSERT_TRUE(runUntil(peers, [&] { return mark.count("NET: SVC_STAGE_END read mode=0 path=mp") == 1; }));
	EXPECT_EQ(g_NetLocalClient->state, (u32)CLSTATE_LOBBY);
	EXPECT_EQ(g_NetClients[0].state, (u32)CLSTATE_DISCONNECTED);
	EXPECT_EQ(g_NumReasonsToEndMpMatch, 1);
	EXPECT_EQ(mark.count("GAMELOOP.CAMPAIGN: SVC_STAGE_END received — entering endscreen teardown (manifest=0)"), 1u);
	netDisconnect();
}

// [SECTION] simulant authority

TEST(NetStageReady, TheLowestInGameClientGetsTheSimulantsWhenAllAreReady)
{
	Joined j(21157, 3);
	for (int i = 0; i < 2; i++) {
		g_NetClients[i].state = CLSTATE_GAME;
		g_NetClients[i].stage_ready = 0;
	}
	g_NetBotAuthorityDelegated = 0;
	// Far enough ahead that the timeout can't fire during the test: a handover seen here comes
	// from the clients' readiness.
	g_NetStageReadyDeadline = (s32)(g_NetTick + 100000);
	LogMark mark;
	j.peers[2]->send({CLC_STAGE_READY}, 0); // still in the lobby
	j.peers[1]->send({CLC_STAGE_READY}, 0);
	// Out of 2, not 3: the client in the lobby is not waited for, and its own ready message is
	// ignored.
	ASSERT_TRUE(runUntil(j.peers, [&] { return mark.count("NET: client 1 stage ready (1/2)") == 1; }));
	EXPECT_EQ(mark.count("NET: ignored CLC_STAGE_READY from client 2 (state=3, not GAME)"), 1u);
	EXPECT_EQ(g_NetBotAuthorityDelegated, 0);
	j.peers[0]->send({CLC_STAGE_READY}, 0);
	// Client 1 was ready first, yet client 0 gets the simulants: the choice goes by slot and not
	// by the order of the messages.
	ASSERT_TRUE(runUntil(j.peers, [&] { return j.peers[0]->find(ENET_EVENT_TYPE_RECEIVE, SVC_BOT_AUTHORITY) != nullptr; }));
	EXPECT_EQ(j.peers[0]->find(ENET_EVENT_TYPE_RECEIVE, SVC_BOT_AUTHORITY)->bytes, std::vector<u8>{SVC_BOT_AUTHORITY});
	EXPECT_EQ(mark.count("NET: all clients ready, sending BOT_AUTHORITY to client 0 ('p0')"), 1u);
	EXPECT_EQ(g_NetBotAuthorityClientId, 0);
	EXPECT_EQ(g_NetBotAuthorityDelegated, 1);
	EXPECT_EQ(g_NetStageReadyDeadline, -1);
	EXPECT_EQ(j.peers[1]->find(ENET_EVENT_TYPE_RECEIVE, SVC_BOT_AUTHORITY), nullptr);
	// The flag is a global, cleared so that the handover doesn't carry over into a later test.
	g_NetBotAuthorityDelegated = 0;
}

TEST(NetStageReady, TheDeadlineHandsTheSimulantsOverAnyway)
{
	Joined j(21155, 2);
	// Client 0 stays in the lobby, so client 1 is the only candidate although its slot is higher.
	// It never reports ready, which leaves the deadline as the only way to a handover.
	g_NetClients[1].state = CLSTATE_GAME;
	g_NetClients[1].stage_ready = 0;
	g_NetBotAuthorityDelegated = 0;
	const u32 start = g_NetTick;
	g_NetStageReadyDeadline = (s32)(start + 300);
	LogMark mark;
	ASSERT_TRUE(runUntil(j.peers, [&] { return j.peers[1]->find(ENET_EVENT_TYPE_RECEIVE, SVC_BOT_AUTHORITY) != nullptr; }));
	EXPECT_GE(g_NetTick, start + 300);
	EXPECT_EQ(mark.count("NET: stage ready timeout, sending BOT_AUTHORITY anyway (ready: 0/1)"), 1u);
	EXPECT_EQ(mark.count("NET: SVC_BOT_AUTHORITY (timeout) sent to client 1 ('p1') — 0 bot stubs ready"), 1u);
	EXPECT_EQ(g_NetBotAuthorityClientId, 1);
	EXPECT_EQ(g_NetStageReadyDeadline, -1);
	g_NetBotAuthorityDelegated = 0;
}

// [SECTION] session catalog on the wire

/* Every SVC_SESSION_CATALOG a raw peer has received, in order. */
static std::vector<const RawEvent *> catalogsOf(const RawPeer &p)
{
	// The pointers lead into the peer's own event vector, which may move when the next pump
	// appends to it. Callers therefore ask again after each runUntil instead of keeping the
	// result.
	std::vector<const RawEvent *> out;
	for (const RawEvent &e : p.events) {
		if (e.type == ENET_EVENT_TYPE_RECEIVE && !e.bytes.empty() && e.bytes[0] == SVC_SESSION_CATALOG) {
			out.push_back(&e);
		}
	}
	return out;
}

TEST(NetSessionCatalog, LobbyTableAfterAuthAndEachStageEndAndAFullTableArrivesWhole)
{
	assetCatalogInit();
	// Registered out of order and with a map among them, so the expected table shows both the
	// sorting and the filter.
	assetCatalogRegister("test:body_b", ASSET_BODY);
	assetCatalogRegister("test:head_a", ASSET_HEAD);
	assetCatalogRegister("test:body_a", ASSET_BODY);
	assetCatalogRegister("test:arena", ASSET_MAP);
	LogMark mark;
	{
		Joined j(21158, 2);
		ASSERT_TRUE(runUntil(j.peers, [&] { return catalogsOf(*j.peers[0]).size() == 1 && catalogsOf(*j.peers[1]).size() == 1; }));
		/* Bodies, then heads, each sorted by id; nothing else of the catalog. */
		const std::string lobby = nettest::python(
			"struct.pack('<BH', 103, 3) + struct.pack('<HBH12s', 1, 0, 12, b'test:body_a\\0')"
			" + struct.pack('<HBH12s', 2, 0, 12, b'test:body_b\\0') + struct.pack('<HBH12s', 3, 1, 12, b'test:head_a\\0')");
		for (auto &p : j.peers) {
			const RawEvent *e = catalogsOf(*p)[0];
			EXPECT_EQ(nettest::hex(e->bytes.data(), (u32)e->bytes.size()), lobby);
			EXPECT_EQ(e->chan, NETCHAN_CONTROL);
		}
		EXPECT_EQ(mark.count("NET: SVC_SESSION_CATALOG sent to client 1 (3 entries)"), 1u);
		EXPECT_EQ(sessionCatalogGetId("test:head_a"), 3) << "the server reads lobby settings through the same table";

		/* A match's table replaces it; the stage end brings the lobby table back to all. */
		match_manifest_t m{};
		manifestAddEntry(&m, "test:arena", MANIFEST_TYPE_STAGE, MANIFEST_SLOT_MATCH);
		sessionCatalogBuild(&m);
		manifestFree(&m);
		netServerStageEnd();
		ASSERT_TRUE(runUntil(j.peers, [&] { return catalogsOf(*j.peers[0]).size() == 2 && catalogsOf(*j.peers[1]).size() == 2; }));
		EXPECT_EQ(nettest::hex(catalogsOf(*j.peers[1])[1]->bytes.data(), (u32)catalogsOf(*j.peers[1])[1]->bytes.size()), lobby);
		const std::vector<RawEvent> &ev = j.peers[0]->events;
		// Indexes into the one event list, which keeps the order of arrival. The catalog is
		// recognised by its address, which holds because no frame runs between the calls.
		size_t endAt = 0, catAt = 0;
		for (size_t i = 0; i < ev.size(); i++) {
			if (ev[i].type == ENET_EVENT_TYPE_RECEIVE && ev[i].bytes[0] == SVC_STAGE_END) {
				endAt = i;
			}
			if (&ev[i] == catalogsOf(*j.peers[0])[1]) {
				catAt = i;
			}
		}
		EXPECT_LT(endAt, catAt) << "the lobby table follows the stage end that tears the match's down";

		/* 4,096 entries of 63-character ids: 282,627 bytes, one message, nothing cut. */
		match_manifest_t big{};
		big.num_entries = 4096;
		// Allocated on the C heap because manifestFree releases it, and zeroed so that the fields
		// not set below are 0.
		big.entries = (match_manifest_entry_t *)calloc(4096, sizeof(match_manifest_entry_t));
		for (s32 i = 0; i < 4096; i++) {
			// "mod:" and 59 digits make 63 characters, which with the terminator fill the 64 bytes
			// exactly. On the wire an entry takes 2 + 1 + 2 + 64 = 69 bytes; 4096 of them and the
			// 3-byte header give 282,627.
			snprintf(big.entries[i].id, 64, "mod:%059d", i);
			big.entries[i].type = MANIFEST_TYPE_MODEL;
		}
		sessionCatalogBuild(&big);
		// Freed before the broadcast: the table built from the manifest has to stand on its own.
		manifestFree(&big);
		LogMark sent;
		sessionCatalogBroadcast();
		EXPECT_EQ(sent.count("NET: SVC_SESSION_CATALOG broadcast (4096 entries)"), 1u);
		ASSERT_TRUE(runUntil(j.peers, [&] { return catalogsOf(*j.peers[0]).size() == 3; }, 20000));
		std::vector<u8> bytes = catalogsOf(*j.peers[0])[2]->bytes;
		EXPECT_EQ(bytes.size(), (size_t)NET_CATALOG_MSG_SIZE);
		netbuf b;
		// Skips the message id, which the receiving function doesn't expect. It fills the same
		// table the server built, as both sides live in this process.
		netbufStartReadData(&b, bytes.data() + 1, (u32)bytes.size() - 1);
		LogMark read;
		EXPECT_EQ(sessionCatalogReceive(&b), 0);
		EXPECT_EQ(sessionCatalogNumEntries(), 4096);
		char last[64];
		snprintf(last, sizeof(last), "mod:%059d", 4095);
		// Ids on the wire count from 1, so the entry numbered 4095 has id 4096.
		EXPECT_EQ(sessionCatalogGetId(last), 4096);
		EXPECT_EQ(read.count("parse error"), 0u);
		sessionCatalogTeardown();
	}
	assetCatalogClear();
}

TEST(NetSessionCatalog, ALobbyClientSendsItsSettingsAgainOnceItHasTheTable)
{
	const u16 port = 21159;
	std::vector<std::unique_ptr<RawPeer>> peers;
	peers.push_back(RawPeer::server(port));
	ASSERT_EQ(netStartClient(("127.0.0.1:" + std::to_string(port)).c_str()), 0);
	RawPeer &srv = *peers[0];
	LogMark mark;
	ASSERT_TRUE(runUntil(peers, [&] { return srv.find(ENET_EVENT_TYPE_RECEIVE, CLC_AUTH) != nullptr; }));
	std::vector<u8> svcauth = {SVC_AUTH, 3, 16, 0, 0, 0, 0};
	svcauth.resize(svcauth.size() + 16, 0x5A);
	srv.send(svcauth);
	ASSERT_TRUE(runUntil(peers, [&] { return mark.count("NET: SVC_AUTH from server, our ID is 3") == 1; }));
	EXPECT_EQ(srv.find(ENET_EVENT_TYPE_RECEIVE, CLC_SETTINGS), nullptr) << "the first settings rode with CLC_AUTH";
	// An id and a count of zero: even an empty table makes the client send its settings again.
	srv.send({SVC_SESSION_CATALOG, 0, 0});
	ASSERT_TRUE(runUntil(peers, [&] { return srv.find(ENET_EVENT_TYPE_RECEIVE, CLC_SETTINGS) != nullptr; }));
	EXPECT_EQ(srv.find(ENET_EVENT_TYPE_RECEIVE, CLC_SETTINGS)->chan, NETCHAN_CONTROL);
	EXPECT_EQ(mark.count("NET: session catalog received in the lobby, re-sending CLC_SETTINGS"), 1u);
	netDisconnect();
}

/* A death's kill-feed entry and an achievement's toast go to every client on the control channel, each from a
 * buffer of its own: what the frame already wrote for its end (the killing hit among it) stays where it was. */
TEST(NetSession, AKillFeedEntryAndAToastReachEveryClientAndLeaveTheFramesReliableMessages)
{
	Joined j(21180, 2);
	const u8 pending[] = {SVC_NOP, SVC_NOP, SVC_NOP};
	// Rewinds the shared buffer so that it holds just the three pending bytes when the two senders
	// run.
	netbufStartWrite(&g_NetMsgRel);
	netbufWriteData(&g_NetMsgRel, pending, sizeof(pending));
	netDistribSendKillFeed("p0", "p1", "", 0);
	netSendAchievementToast(0xAABBCCDD, "hi");
	// Checked before any frame runs, as the end of a frame sends this buffer.
	ASSERT_EQ(g_NetMsgRel.wp, sizeof(pending));
	EXPECT_EQ(memcmp(g_NetMsgRel.data, pending, sizeof(pending)), 0);
	// The full messages, byte by byte. The kill feed has three strings, each behind its 16-bit
	// length with the terminator counted ("p0" is 3, the empty one 1), and a final byte for the
	// last argument. The toast's handle 0xAABBCCDD goes out lowest byte first.
	const std::vector<std::pair<u8, std::vector<u8>>> sent = {
		{SVC_LOBBY_KILL_FEED, {SVC_LOBBY_KILL_FEED, 3, 0, 'p', '0', 0, 3, 0, 'p', '1', 0, 1, 0, 0, 0}},
		{SVC_ACHIEVEMENT_TOAST, {SVC_ACHIEVEMENT_TOAST, 0xDD, 0xCC, 0xBB, 0xAA, 3, 0, 'h', 'i', 0}},
	};
	ASSERT_TRUE(runUntil(j.peers, [&] {
		for (auto &p : j.peers) {
			for (const auto &m : sent) {
				if (!p->find(ENET_EVENT_TYPE_RECEIVE, m.first)) {
					return false;
				}
			}
		}
		return true;
	}));
	for (auto &p : j.peers) {
		for (const auto &m : sent) {
			const RawEvent *e = p->find(ENET_EVENT_TYPE_RECEIVE, m.first);
			EXPECT_EQ(e->bytes, m.second) << (int)m.first;
			EXPECT_EQ(e->chan, NETCHAN_CONTROL);
		}
	}
}
