/*
 * STUN discovery: the response reader against the published test vectors
 * and broken variants of them; the worker against python responders on
 * 127.0.161.x:3478 that answer truly, lie about the port, break the answer,
 * answer from another port or hold their answer back, on a socket of its
 * own and through the socket of a server of ours that a raw ENet client
 * and a query use meanwhile; and the HTTPS address lookup against the
 * local HTTPS fixture, its certificate authority trusted through the test
 * channel.
 */
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "config.h"
#include "connectcode.h"
#include "https_fixture.h"
#include "log_fixture.h"
#include "net.h"
#include "net_internal.h"
#include "net_platform.h"
#include "net_rawpeer.h"
#include "netmsg.h"
#include "stun.h"
#include "stun_fixture.h"
#include "stun_internal.h"

namespace {

// [SECTION] the response reader

const u8 kTxid[12] = {0xb7, 0xe7, 0xa7, 0x01, 0xbc, 0x34, 0xd6, 0x86, 0xfa, 0x87, 0xdf, 0xae};

/* The published IPv4 Binding response: 192.0.2.1 port 32853, with
 * SOFTWARE, MESSAGE-INTEGRITY and FINGERPRINT around the address. */
const std::vector<u8> kIPv4Response = {
	0x01, 0x01, 0x00, 0x3c, 0x21, 0x12, 0xa4, 0x42, 0xb7, 0xe7, 0xa7, 0x01, 0xbc, 0x34, 0xd6, 0x86, 0xfa, 0x87,
	0xdf, 0xae, 0x80, 0x22, 0x00, 0x0b, 0x74, 0x65, 0x73, 0x74, 0x20, 0x76, 0x65, 0x63, 0x74, 0x6f, 0x72, 0x20,
	0x00, 0x20, 0x00, 0x08, 0x00, 0x01, 0xa1, 0x47, 0xe1, 0x12, 0xa6, 0x43, 0x00, 0x08, 0x00, 0x14, 0x2b, 0x91,
	0xf5, 0x99, 0xfd, 0x9e, 0x90, 0xc3, 0x8c, 0x74, 0x89, 0xf9, 0x2a, 0xf9, 0xba, 0x53, 0xf0, 0x6b, 0xe7, 0xd7,
	0x80, 0x28, 0x00, 0x04, 0xc0, 0x7d, 0x4c, 0x96,
};

/* The published IPv6 Binding response: no IPv4 address in it. */
const std::vector<u8> kIPv6Response = {
	0x01, 0x01, 0x00, 0x48, 0x21, 0x12, 0xa4, 0x42, 0xb7, 0xe7, 0xa7, 0x01, 0xbc, 0x34, 0xd6, 0x86, 0xfa, 0x87,
	0xdf, 0xae, 0x80, 0x22, 0x00, 0x0b, 0x74, 0x65, 0x73, 0x74, 0x20, 0x76, 0x65, 0x63, 0x74, 0x6f, 0x72, 0x20,
	0x00, 0x20, 0x00, 0x14, 0x00, 0x02, 0xa1, 0x47, 0x01, 0x13, 0xa9, 0xfa, 0xa5, 0xd3, 0xf1, 0x79, 0xbc, 0x25,
	0xf4, 0xb5, 0xbe, 0xd2, 0xb9, 0xd9, 0x00, 0x08, 0x00, 0x14, 0xa3, 0x82, 0x95, 0x4e, 0x4b, 0xe6, 0x7b, 0xf1,
	0x17, 0x84, 0xc9, 0x7c, 0x82, 0x92, 0xc2, 0x75, 0xbf, 0xe3, 0xed, 0x41, 0x80, 0x28, 0x00, 0x04, 0xc8, 0xfb,
	0x0b, 0x4c,
};

std::string dotted(u32 netAddr)
{
	const u8 *b = (const u8 *)&netAddr;
	return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

/* A response of the given attributes to kTxid. */
std::vector<u8> response(const std::vector<u8> &attrs)
{
	std::vector<u8> m = {0x01, 0x01, (u8)(attrs.size() >> 8), (u8)attrs.size(), 0x21, 0x12, 0xa4, 0x42};
	m.insert(m.end(), kTxid, kTxid + 12);
	m.insert(m.end(), attrs.begin(), attrs.end());
	return m;
}

/* 192.0.2.1:32853 in XOR form, then 10.9.8.7:1 in plain form. */
const std::vector<u8> kXorAttr = {0x00, 0x20, 0x00, 0x08, 0x00, 0x01, 0xa1, 0x47, 0xe1, 0x12, 0xa6, 0x43};
const std::vector<u8> kPlainAttr = {0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00, 0x01, 10, 9, 8, 7};

std::vector<u8> concat(std::vector<u8> a, const std::vector<u8> &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

TEST(StunResponse, ReadsThePublishedVectors)
{
	u32 addr = 0;
	u16 port = 0;
	ASSERT_EQ(stunParseResponse(kIPv4Response.data(), (u32)kIPv4Response.size(), kTxid, &addr, &port), 1);
	EXPECT_EQ(dotted(addr), "192.0.2.1");
	EXPECT_EQ(port, 32853);
	EXPECT_EQ(stunParseResponse(kIPv6Response.data(), (u32)kIPv6Response.size(), kTxid, &addr, &port), 0)
		<< "an IPv6 answer gives no IPv4 address";
}

TEST(StunResponse, RefusesBrokenAnswersAndPrefersTheXorAddress)
{
	struct Case {
		const char *what;
		std::vector<u8> msg;
		s32 ok;
		const char *addr;
		u16 port;
	};
	std::vector<Case> cases = {
		{"both attributes, plain last: XOR wins", response(concat(kXorAttr, kPlainAttr)), 1, "192.0.2.1", 32853},
		{"both attributes, plain first: XOR wins", response(concat(kPlainAttr, kXorAttr)), 1, "192.0.2.1", 32853},
		{"plain address alone", response(kPlainAttr), 1, "10.9.8.7", 1},
		{"no attributes", response({}), 0, nullptr, 0},
		{"unknown attribute only", response({0x80, 0x22, 0x00, 0x01, 0x41, 0, 0, 0}), 0, nullptr, 0},
	};
	{
		std::vector<u8> m = kIPv4Response;
		m[1] = 0x11; /* an error response */
		cases.push_back({"error response type", m, 0, nullptr, 0});
	}
	{
		std::vector<u8> m = kIPv4Response;
		m[0] = 0x00, m[1] = 0x01; /* a request */
		cases.push_back({"request type", m, 0, nullptr, 0});
	}
	{
		std::vector<u8> m = kIPv4Response;
		m[7] ^= 1;
		cases.push_back({"wrong cookie", m, 0, nullptr, 0});
	}
	{
		std::vector<u8> m = kIPv4Response;
		m[19] ^= 1;
		cases.push_back({"other transaction id", m, 0, nullptr, 0});
	}
	{
		std::vector<u8> m(kIPv4Response.begin(), kIPv4Response.end() - 4);
		cases.push_back({"datagram shorter than its length", m, 0, nullptr, 0});
	}
	{
		std::vector<u8> m(kIPv4Response.begin(), kIPv4Response.begin() + 19);
		cases.push_back({"shorter than a header", m, 0, nullptr, 0});
	}
	{
		/* The address attribute claims 8 bytes but the message ends after 4. */
		std::vector<u8> m = response(kXorAttr);
		m[3] = 8;
		m.resize(28);
		cases.push_back({"attribute runs past the message", m, 0, nullptr, 0});
	}
	{
		/* A valid address, then an attribute that runs past the end: the
		 * walk stops there and keeps what it read. */
		std::vector<u8> m = response(concat(kXorAttr, {0x80, 0x22, 0x00, 0x40}));
		cases.push_back({"later attribute runs past the message", m, 1, "192.0.2.1", 32853});
	}
	{
		std::vector<u8> m = response(kXorAttr);
		m[21 + 4] = 0x02; /* family IPv6 with an IPv4-sized value */
		cases.push_back({"family not IPv4", m, 0, nullptr, 0});
	}
	{
		std::vector<u8> plain = kPlainAttr;
		plain[6] = plain[7] = 0; /* port 0 */
		cases.push_back({"port 0", response(plain), 0, nullptr, 0});
	}
	for (const Case &c : cases) {
		u32 addr = 0;
		u16 port = 0;
		EXPECT_EQ(stunParseResponse(c.msg.data(), (u32)c.msg.size(), kTxid, &addr, &port), c.ok) << c.what;
		if (c.ok) {
			EXPECT_EQ(dotted(addr), c.addr) << c.what;
			EXPECT_EQ(port, c.port) << c.what;
		}
	}
}

TEST(StunResponse, RequestIsTwentyBytesWithCookieAndId)
{
	u8 req[STUN_HEADER_SIZE];
	stunBuildRequest(req, kTxid);
	const u8 head[8] = {0x00, 0x01, 0x00, 0x00, 0x21, 0x12, 0xa4, 0x42};
	EXPECT_EQ(memcmp(req, head, 8), 0);
	EXPECT_EQ(memcmp(req + 8, kTxid, 12), 0);
}

// [SECTION] the worker

/* Waits for the worker to end (it ends by its own timeouts). */
s32 waitWorker()
{
	const auto start = std::chrono::steady_clock::now();
	while (stunGetStatus() == STUN_STATUS_RUNNING && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return stunGetStatus();
}

class StunWorker : public ::testing::Test {
protected:
	void SetUp() override
	{
		stunInit();
		g_NetBindAddr[0] = '\0';
	}

	/* Starts responders "127.0.161.<host>" in the modes given and sets the
	 * server list to them, in order. */
	void serve(const std::vector<std::pair<int, const char *>> &list)
	{
		std::string servers;
		for (const auto &r : list) {
			m_responders.emplace_back(new stunfx::Responder());
			ASSERT_TRUE(m_responders.back()->start("127.0.161." + std::to_string(r.first), r.second));
			servers += (servers.empty() ? "" : ",") + m_responders.back()->entry();
		}
		configSetFromString("Net.Stun.Servers", servers.c_str());
	}

	std::vector<std::unique_ptr<stunfx::Responder>> m_responders;
};

/* A free UDP port of this machine. */
u16 freePort()
{
	const s32 s = platUdpOpen(0, 0);
	const u16 p = platUdpLocalPort(s);
	platUdpClose(s);
	return p;
}

/* The network layer, once per process, for the tests that run a server. */
void netOnce()
{
	static bool done = false;
	if (!done) {
		configSetFromString("Net.Upnp.MulticastIf", "127.0.0.1");
		netInit();
		done = true;
	}
}

/* A long wait for answers while a test holds one back, so a slow machine
 * cannot end the probe before the test releases it. */
struct LongProbeWait {
	u32 saved = g_StunProbeTimeoutMs;
	LongProbeWait() { g_StunProbeTimeoutMs = 120000; }
	~LongProbeWait() { g_StunProbeTimeoutMs = saved; }
};

/* Runs server frames and the raw client until cond holds; 30 s bound the wait. */
bool runServer(netraw::RawPeer *client, const std::function<bool()> &cond)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (std::chrono::steady_clock::now() < end) {
		netStartFrame();
		netEndFrame();
		if (client) {
			client->pump();
		}
		if (cond()) {
			return true;
		}
	}
	return false;
}

/* The reliable packets on channel 1 the server took from its connected peer. */
u32 takenByServer()
{
	ENetHost *h = netGetHost();
	for (size_t i = 0; h && i < h->peerCount; i++) {
		const ENetPeer &p = h->peers[i];
		if (p.state == ENET_PEER_STATE_CONNECTED && p.channelCount > 1) {
			return p.channels[1].incomingReliableSequenceNumber;
		}
	}
	return 0;
}

const u32 kLoopback = 0x0100007fu; /* 127.0.0.1 in network order */

// A server of ours probes its own port through its own socket. While the
// first answer is held back, a raw ENet client connects and every packet it
// sends arrives, and a query is answered, on that port; then the cone line
// and the code come, naming the game port.
TEST_F(StunWorker, ServerProbesThroughItsOwnSocketAndLosesNoTraffic)
{
	netOnce();
	LongProbeWait wait;
	serve({{1, "hold"}, {2, "mapped"}, {3, "ok"}});
	const u16 gamePort = freePort();
	const std::string portText = std::to_string(gamePort);
	g_NetDedicated = 1;
	LogMark mark;
	ASSERT_EQ(netStartServer(gamePort, 8), 0);
	auto client = netraw::RawPeer::client(gamePort, NET_PROTOCOL_VER);
	const s32 query = platUdpOpen(kLoopback, 0);
	ASSERT_GE(query, 0);
	ASSERT_EQ(platUdpSendTo(query, kLoopback, gamePort, "QVQM\x01", 5), 5);
	s32 challenge = 0;
	ASSERT_TRUE(runServer(client.get(), [&] {
		u8 buf[64];
		if (challenge <= 0) {
			challenge = platUdpRecvFrom(query, buf, sizeof(buf), nullptr, nullptr);
		}
		return client->connected() && mark.count("NET: incoming connection") == 1 && challenge > 0
			&& m_responders[0]->requests() == 1;
	})) << "connected " << client->connected() << ", challenge " << challenge;
	platUdpClose(query);
	EXPECT_EQ(challenge, 17) << "the query's challenge";
	EXPECT_EQ(m_responders[0]->firstSender(), "127.0.0.1:" + portText) << "the probe left from the game port";
	EXPECT_EQ(stunGetStatus(), STUN_STATUS_RUNNING) << "the first answer is still held";
	const u32 packets = 40;
	for (u32 i = 0; i < packets; i++) {
		client->send({CLC_NOP});
	}
	ASSERT_TRUE(runServer(client.get(), [&] { return takenByServer() == packets; })) << takenByServer();
	EXPECT_EQ(stunGetStatus(), STUN_STATUS_RUNNING);

	m_responders[0]->release();
	ASSERT_TRUE(runServer(client.get(), [&] { return stunGetStatus() != STUN_STATUS_RUNNING; }));
	EXPECT_EQ(stunGetStatus(), STUN_STATUS_DONE);
	EXPECT_EQ(client->disconnected(), nullptr) << "the client stayed";
	EXPECT_EQ(stunGetNatType(), STUN_NAT_CONE);
	EXPECT_STREQ(stunGetExternalIP(), "127.0.0.1");
	EXPECT_EQ(stunGetExternalPort(), gamePort);
	EXPECT_EQ(m_responders[2]->requests(), 0u) << "two answers end the walk";
	EXPECT_EQ(mark.count(("STUN: starting async discovery for port " + portText + "...").c_str()), 1u);
	EXPECT_EQ(mark.count(("STUN: [thread] probing (bound to port " + portText + ")...").c_str()), 1u);
	EXPECT_EQ(mark.count(("STUN: [thread] probe 1 => 127.0.0.1:" + portText + " via 127.0.161.1:3478").c_str()), 1u);
	EXPECT_EQ(mark.count(("STUN: [thread] probe 2 => 127.0.0.1:" + portText
							  + " (port match \xe2\x80\x94 cone NAT, hole punch viable)")
							  .c_str()),
		1u);
	const auto code = mark.matching("STUN: Connect code: ");
	ASSERT_EQ(code.size(), 1u);
	u32 addr = 0;
	u16 port = 0;
	ASSERT_EQ(connectCodeDecodeWithPort(code[0].c_str() + strlen("STUN: Connect code: "), &addr, &port), 0) << code[0];
	EXPECT_EQ(addr, 0x0100007fu) << "127.0.0.1, first octet lowest";
	EXPECT_EQ(port, gamePort);
	netDisconnect();
	g_NetDedicated = 0;
}

// The answers reach the worker through the server's intercept also when the
// server answers no queries.
TEST_F(StunWorker, AnswersReachTheWorkerWhenQueriesAreOff)
{
	netOnce();
	serve({{28, "ok"}, {29, "ok"}});
	const u16 gamePort = freePort();
	g_NetDedicated = 1;
	g_NetServerInfoQuery = 0;
	ASSERT_EQ(netStartServer(gamePort, 8), 0);
	EXPECT_TRUE(runServer(nullptr, [] { return stunGetStatus() != STUN_STATUS_RUNNING; }));
	EXPECT_EQ(stunGetStatus(), STUN_STATUS_DONE);
	EXPECT_EQ(stunGetNatType(), STUN_NAT_CONE);
	EXPECT_EQ(stunGetExternalPort(), gamePort);
	netDisconnect();
	g_NetServerInfoQuery = 1;
	g_NetDedicated = 0;
}

// A disconnect while an answer is awaited on the server's socket wakes the
// worker and waits for it: it has ended when the disconnect returns, before
// the socket closed, without a timeout line and without a later probe.
TEST_F(StunWorker, DisconnectEndsAProbeAwaitedOnTheServersSocket)
{
	netOnce();
	LongProbeWait wait;
	serve({{25, "silent"}, {26, "ok"}});
	const u16 gamePort = freePort();
	g_NetDedicated = 1;
	LogMark mark;
	ASSERT_EQ(netStartServer(gamePort, 8), 0);
	ASSERT_TRUE(runServer(nullptr, [&] { return m_responders[0]->requests() == 1; }));
	EXPECT_EQ(stunGetStatus(), STUN_STATUS_RUNNING);
	netDisconnect();
	g_NetDedicated = 0;
	EXPECT_EQ(stunGetStatus(), STUN_STATUS_FAILED);
	EXPECT_EQ(mark.count("STUN: timeout waiting"), 0u);
	EXPECT_EQ(mark.count("all servers failed"), 0u);
	EXPECT_EQ(m_responders[1]->requests(), 0u);
}

// What the server's intercept hands to STUN: responses and errors with the
// cookie, and anything from the probed server while its answer is awaited.
// Queries, hole punches and ENet's own datagrams stay the server's.
TEST_F(StunWorker, OnlyStunAnswersAreTakenOffTheServersSocket)
{
	std::vector<u8> request(STUN_HEADER_SIZE);
	stunBuildRequest(request.data(), kTxid);
	std::vector<u8> error = kIPv4Response;
	error[1] = 0x11;
	std::vector<u8> noCookie = kIPv4Response;
	noCookie[6] ^= 0xFF;
	const std::vector<u8> shortAnswer(kIPv4Response.begin(), kIPv4Response.begin() + 19);
	const std::vector<u8> queryMsg = {'Q', 'V', 'Q', 'M', 1};
	const std::vector<u8> punchMsg = {'Q', 'V', 'P', 'H', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
	/* An ENet header (peer id 0xFFF, sent time) with the cookie's bytes after it. */
	std::vector<u8> enetHeader(48, 0);
	enetHeader[0] = 0x4F, enetHeader[1] = 0xFF;
	enetHeader[4] = 0x21, enetHeader[5] = 0x12, enetHeader[6] = 0xA4, enetHeader[7] = 0x42;
	const struct {
		const char *what;
		const std::vector<u8> &msg;
		s32 taken;
	} cases[] = {
		{"a Binding success", kIPv4Response, 1},
		{"a Binding error", error, 1},
		{"a Binding request", request, 0},
		{"no cookie", noCookie, 0},
		{"shorter than a header", shortAnswer, 0},
		{"a query", queryMsg, 0},
		{"a hole punch", punchMsg, 0},
		{"an ENet header", enetHeader, 0},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(stunOfferDatagram(kLoopback, 3478, c.msg.data(), (u32)c.msg.size()), c.taken) << c.what;
	}
	EXPECT_EQ(stunOfferDatagram(kLoopback, 3478, nullptr, 20), 0);
}

// A port another socket holds is not shared: without address reuse the
// probe socket's bind fails, and nothing is sent.
TEST_F(StunWorker, APortAnotherSocketHoldsIsNotShared)
{
	serve({{27, "ok"}});
	const s32 holder = platUdpOpen(0, 0);
	ASSERT_GE(holder, 0);
	const u16 p = platUdpLocalPort(holder);
	LogMark mark;
	ASSERT_EQ(stunDiscoverAsync(p), 0);
	EXPECT_EQ(waitWorker(), STUN_STATUS_FAILED);
	platUdpClose(holder);
	EXPECT_EQ(mark.count(("STUN: [thread] bind to port " + std::to_string(p) + " failed").c_str()), 1u);
	EXPECT_EQ(m_responders[0]->requests(), 0u);
}

TEST_F(StunWorker, APortThatDiffersIsASymmetricNat)
{
	serve({{4, "ok"}, {5, "lie"}});
	LogMark mark;
	const u16 p = freePort();
	ASSERT_EQ(stunDiscoverAsync(p), 0);
	EXPECT_EQ(waitWorker(), STUN_STATUS_DONE);
	EXPECT_EQ(stunGetNatType(), STUN_NAT_SYMMETRIC);
	EXPECT_EQ(stunGetExternalPort(), p) << "the first probe's port is kept";
	EXPECT_EQ(mark.count(("STUN: [thread] probe 2 => port " + std::to_string(p + 1) + " (different from "
							  + std::to_string(p) + ") \xe2\x80\x94 symmetric NAT, hole punch will likely fail")
							  .c_str()),
		1u);
	EXPECT_EQ(mark.count("STUN: Connect code: "), 1u);
}

// Broken answers fail their probe and the walk goes on; the first good
// answer is probe 1. With a single good answer the type stays undetermined.
TEST_F(StunWorker, BrokenAnswersFailTheirProbeAndOneAnswerLeavesTheTypeOpen)
{
	serve({{6, "badcookie"}, {7, "badtxid"}, {8, "badtype"}, {9, "truncated"}, {10, "truncattr"}, {11, "both"},
		{12, "lie"}});
	/* Eight servers are read at most: the seventh is the last one here. */
	LogMark mark;
	ASSERT_EQ(stunDiscoverAsync(0), 0);
	EXPECT_EQ(waitWorker(), STUN_STATUS_DONE);
	EXPECT_STREQ(stunGetExternalIP(), "127.0.0.1") << "the XOR address wins over the plain one";
	EXPECT_EQ(mark.count("STUN: [thread] probe 1 => 127.0.0.1:"), 1u);
	EXPECT_EQ(mark.count("via 127.0.161.11:3478"), 1u);
	for (int h = 6; h <= 10; h++) {
		EXPECT_EQ(mark.count(("STUN: invalid response from 127.0.161." + std::to_string(h) + ":3478").c_str()), 1u)
			<< h;
	}
	EXPECT_EQ(stunGetNatType(), STUN_NAT_SYMMETRIC) << "the lying seventh answered second";
}

TEST_F(StunWorker, OnlyOneAnswerLeavesTheTypeUndetermined)
{
	serve({{13, "ok"}, {14, "badtxid"}});
	ASSERT_EQ(stunDiscoverAsync(0), 0);
	EXPECT_EQ(waitWorker(), STUN_STATUS_DONE);
	EXPECT_EQ(stunGetNatType(), STUN_NAT_UNKNOWN);
	EXPECT_STREQ(stunGetExternalIP(), "127.0.0.1");
	EXPECT_NE(stunGetExternalPort(), 0);
}

// An answer from another port than the one probed is anyone's: it does not
// count, and the probe times out.
TEST_F(StunWorker, AnswerFromAnotherPortDoesNotCount)
{
	serve({{15, "otherport"}});
	LogMark mark;
	ASSERT_EQ(stunDiscoverAsync(0), 0);
	EXPECT_EQ(waitWorker(), STUN_STATUS_FAILED);
	EXPECT_EQ(m_responders[0]->requests(), 1u);
	EXPECT_EQ(mark.count("STUN: timeout waiting for response from 127.0.161.15:3478"), 1u);
	EXPECT_EQ(mark.count("STUN: [thread] all servers failed \xe2\x80\x94 external address unknown"), 1u);
	EXPECT_STREQ(stunGetExternalIP(), "");
	EXPECT_EQ(stunGetNatType(), STUN_NAT_UNKNOWN);
}

// With --bind the probe socket binds that address: the responder sees it.
TEST_F(StunWorker, BindAddressIsTheProbeSource)
{
	serve({{16, "ok"}, {17, "ok"}});
	snprintf(g_NetBindAddr, NET_ADDR_MAX, "127.0.161.18");
	ASSERT_EQ(stunDiscoverAsync(0), 0);
	EXPECT_EQ(waitWorker(), STUN_STATUS_DONE);
	EXPECT_STREQ(stunGetExternalIP(), "127.0.161.18");
	EXPECT_EQ(stunGetNatType(), STUN_NAT_CONE);
}

TEST_F(StunWorker, EntriesThatDoNotResolveFailAtOnce)
{
	configSetFromString("Net.Stun.Servers", "127.0.161.19:0, 127.0.161.19:x 127.0.161.19:70000 :3478");
	LogMark mark;
	ASSERT_EQ(stunDiscoverAsync(0), 0);
	EXPECT_EQ(waitWorker(), STUN_STATUS_FAILED);
	EXPECT_EQ(mark.count("STUN: could not resolve "), 4u);
	EXPECT_EQ(mark.count("STUN: [thread] all servers failed"), 1u);

	configSetFromString("Net.Stun.Servers", "");
	ASSERT_EQ(stunDiscoverAsync(0), 0);
	EXPECT_EQ(waitWorker(), STUN_STATUS_FAILED) << "no servers: failed at once";
	EXPECT_EQ(mark.count("STUN: [thread] all servers failed"), 2u);
}

// A start while the worker runs is ignored: it neither restarts it nor
// clears its results. A cancel stops it before its next probe, without the
// all-failed line.
TEST_F(StunWorker, SecondStartIsIgnoredAndCancelStopsBeforeTheNextProbe)
{
	serve({{20, "silent"}, {21, "ok"}});
	LogMark mark;
	{
		LongProbeWait wait;
		ASSERT_EQ(stunDiscoverAsync(0), 0);
		EXPECT_EQ(stunGetStatus(), STUN_STATUS_RUNNING);
		EXPECT_EQ(stunDiscoverAsync(1234), 0);
		EXPECT_EQ(mark.count("STUN: starting async discovery"), 1u);
		/* The cancel wakes the silent server's wait and waits for the worker. */
		stunCancel();
		EXPECT_EQ(stunGetStatus(), STUN_STATUS_FAILED);
	}
	EXPECT_EQ(m_responders[1]->requests(), 0u) << "no probe after the cancel";
	EXPECT_EQ(mark.count("STUN: timeout waiting"), 0u);
	EXPECT_EQ(mark.count("all servers failed"), 0u);
	EXPECT_EQ(mark.count("bound to port 1234"), 0u);

	/* A later start runs from scratch. */
	configSetFromString("Net.Stun.Servers", m_responders[1]->entry().c_str());
	ASSERT_EQ(stunDiscoverAsync(0), 0);
	EXPECT_EQ(waitWorker(), STUN_STATUS_DONE);
	EXPECT_STREQ(stunGetExternalIP(), "127.0.0.1");
	stunShutdown();
	EXPECT_EQ(stunGetStatus(), STUN_STATUS_IDLE);
	EXPECT_STREQ(stunGetExternalIP(), "");
	EXPECT_EQ(stunGetExternalPort(), 0);
}

// [SECTION] the HTTPS address lookup

class PublicIp : public ::testing::Test {
protected:
	void SetUp() override
	{
		const std::string dir = qvtest::absPath(".");
		m_root = dir + "/www";
		ASSERT_EQ(mkdir(m_root.c_str(), 0755), 0);
		ASSERT_TRUE(qvtest::makeTestCa(dir, "ip", &m_ca));
		std::string cert, key;
		ASSERT_TRUE(qvtest::makeServerCert(m_ca, dir, "ipserver", &cert, &key));
		m_settings = dir + "/test-settings.ini";
		ASSERT_TRUE(qvtest::writeFileBytes(m_settings, "caBundle=" + m_ca.cert + "\n"));
		setenv("QV_UPDATER_TEST_SETTINGS", m_settings.c_str(), 1);
		file("ip", "127.0.0.9\n");
		file("text", "hello\x01there");
		file("big", "300.1.2.3");
		file("tail", "1.2.3.4 and more");
		file("fail", "1.2.3.4");
		file("fail.status", "500");
		file("hop", "");
		file("tohttp", "");
		ASSERT_GT(m_server.start(m_root, cert, key), 0);
		file("hop.location", m_server.url("/ip"));
		file("tohttp.location", "http://127.0.0.1:" + std::to_string(m_server.port()) + "/ip");
	}

	void TearDown() override { unsetenv("QV_UPDATER_TEST_SETTINGS"); }

	void file(const std::string &name, const std::string &body)
	{
		ASSERT_TRUE(qvtest::writeFileBytes(m_root + "/" + name, body));
	}

	void useUrl(const std::string &url) { configSetFromString("Net.PublicIpUrl", url.c_str()); }

	size_t requests(const std::string &path)
	{
		const std::string log = qvtest::readFileBytes(m_root + "/requests.log");
		size_t n = 0;
		for (size_t at = log.find(path + "\n"); at != std::string::npos; at = log.find(path + "\n", at + 1)) {
			n += at == 0 || log[at - 1] == '\n';
		}
		return n;
	}

	std::string m_root, m_settings;
	qvtest::TestCa m_ca;
	qvtest::LocalHttpsServer m_server;
};

TEST_F(PublicIp, ResolvesTheServicesAnswerAndFollowsHttpsRedirects)
{
	LogMark mark;
	char buf[16];
	useUrl(m_server.url("/ip"));
	ASSERT_EQ(netHttpGetPublicIP(buf, sizeof(buf)), 0);
	EXPECT_STREQ(buf, "127.0.0.9");
	EXPECT_EQ(mark.count("NET: public IP resolved via HTTP: 127.0.0.9"), 1u);
	useUrl(m_server.url("/hop"));
	memset(buf, 'x', sizeof(buf));
	ASSERT_EQ(netHttpGetPublicIP(buf, sizeof(buf)), 0);
	EXPECT_STREQ(buf, "127.0.0.9");
	EXPECT_EQ(requests("/ip"), 2u);
}

TEST_F(PublicIp, RefusesHttpRedirectsToHttpBadAnswersAndShortBuffers)
{
	LogMark mark;
	char buf[64];
	struct {
		std::string url;
		const char *line;
	} cases[] = {
		{"http://127.0.0.1:" + std::to_string(m_server.port()) + "/ip", "is not an https:// address"},
		{m_server.url("/tohttp"), "NET: HTTP IP lookup failed (curl error "},
		{m_server.url("/text"), "NET: HTTP IP lookup returned invalid response: 'hello?there'"},
		{m_server.url("/big"), "returned invalid response: '300.1.2.3'"},
		{m_server.url("/tail"), "returned invalid response: '1.2.3.4 and more'"},
		{m_server.url("/fail"), "NET: HTTP IP lookup failed (curl error 22)"},
		{m_server.url("/missing"), "NET: HTTP IP lookup failed (curl error 22)"},
		{"", "NET: HTTP IP lookup is off"},
	};
	for (const auto &c : cases) {
		useUrl(c.url);
		LogMark one;
		strcpy(buf, "stale");
		EXPECT_EQ(netHttpGetPublicIP(buf, sizeof(buf)), -1) << c.url;
		EXPECT_STREQ(buf, "") << c.url;
		EXPECT_EQ(one.count(c.line), 1u) << c.url;
		EXPECT_EQ(one.count("resolved via HTTP"), 0u) << c.url;
	}
	EXPECT_EQ(requests("/ip"), 0u) << "neither the http address nor the redirect to http was fetched";
	useUrl(m_server.url("/ip"));
	char small[15];
	EXPECT_EQ(netHttpGetPublicIP(small, sizeof(small)), -1);
	EXPECT_EQ(netHttpGetPublicIP(nullptr, 64), -1);
	EXPECT_EQ(requests("/ip"), 0u) << "a short buffer asks nothing";
}

// Without the test channel's authority the fixture's certificate is no one's
// the lookup trusts.
TEST_F(PublicIp, RefusesAServerItDoesNotTrust)
{
	unsetenv("QV_UPDATER_TEST_SETTINGS");
	useUrl(m_server.url("/ip"));
	LogMark mark;
	char buf[32];
	EXPECT_EQ(netHttpGetPublicIP(buf, sizeof(buf)), -1);
	EXPECT_EQ(mark.count("NET: HTTP IP lookup failed (curl error 60)"), 1u);
	EXPECT_EQ(requests("/ip"), 0u);
}

} // namespace
