// The connection waterfall and the hole punch: our client against a silent
// UDP socket (the phases on a fake clock), against a plain ENet server, and
// through a relay that drops the client's datagrams until it has passed a
// punch request; the server's three acknowledgements and what it refuses.
// The STUN worker's answers and the query rate table are the test's (the
// link wraps them).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <enet/enet.h>
#include <string.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "config.h"
#include "log_fixture.h"
#include "net_fixture.h"
#include "net_internal.h"
#include "net_platform.h"
#include "netpunch.h"
#include "stun.h"

static s32 s_Nat = STUN_NAT_UNKNOWN;
static s32 s_StunStatus = STUN_STATUS_IDLE;
static const char *s_StunIp = "";
static u16 s_StunPort = 0;
static s32 s_RateAllow = 1;
static u32 s_Now = 1000;

extern "C" {
s32 __wrap_stunGetNatType(void) { return s_Nat; }
s32 __wrap_stunGetStatus(void) { return s_StunStatus; }
const char *__wrap_stunGetExternalIP(void) { return s_StunIp; }
u16 __wrap_stunGetExternalPort(void) { return s_StunPort; }
s32 __wrap_netServerQueryRateAllow(const struct _ENetAddress *addr)
{
	(void)addr;
	return s_RateAllow;
}
}

namespace {

const u32 kLoopback = htonl(INADDR_LOOPBACK);

const testing::Environment *const s_Env = testing::AddGlobalTestEnvironment(new netfixture::LoopbackNet);

/* A UDP socket on loopback that keeps what reaches it. */
struct Udp {
	s32 sock = platUdpOpen(kLoopback, 0);
	u16 port = platUdpLocalPort(sock);
	struct Dgram {
		std::string bytes;
		u16 from;
	};
	std::vector<Dgram> got;
	~Udp() { platUdpClose(sock); }
	void pump()
	{
		u8 buf[2048];
		u32 addr;
		u16 from;
		s32 n;
		while ((n = platUdpRecvFrom(sock, buf, sizeof(buf), &addr, &from)) > 0) {
			got.push_back({std::string((const char *)buf, (size_t)n), from});
		}
	}
	size_t count(const char *prefix, size_t len) const
	{
		size_t n = 0;
		for (const Dgram &d : got) {
			n += d.bytes.size() >= len && memcmp(d.bytes.data(), prefix, len) == 0;
		}
		return n;
	}
	void send(u16 to, const void *data, u32 len) { platUdpSendTo(sock, kLoopback, to, data, len); }
};

const char kReq[] = "QVPH\x01";
const char kAck[] = "QVPH\x02";

/* A plain ENet host on loopback standing for the game server; its raw
 * datagrams go to the server's punch handler as the query intercept does. */
struct EnetServer {
	ENetHost *host = nullptr;
	s32 connects = 0;
	s32 punchReqs = 0;
	EnetServer()
	{
		ENetAddress a;
		a.host = kLoopback;
		a.port = 0;
		host = enet_host_create(&a, 4, NET_NUM_CHANNELS, 0, 0);
		host->intercept = [](ENetHost *h, ENetEvent *) -> int {
			return netServerHandlePunchReq(h, &h->receivedAddress, h->receivedData, (u32)h->receivedDataLength) ? 1 : 0;
		};
	}
	~EnetServer() { enet_host_destroy(host); }
	u16 port() const { return host->address.port; }
	void pump()
	{
		ENetEvent ev;
		while (enet_host_service(host, &ev, 0) > 0) {
			if (ev.type == ENET_EVENT_TYPE_CONNECT) {
				connects++;
			} else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
				enet_packet_destroy(ev.packet);
			}
		}
		netHolePunchServerTick(host);
	}
};

void clientFrame()
{
	netStartFrame();
	netEndFrame();
}

/* Runs frames and the other pumps until cond holds; 20 s bound the wait
 * (an unanswered direct connect takes ENet about 3 s to give up). */
bool runUntil(const std::function<void()> &pumps, const std::function<bool()> &cond)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (std::chrono::steady_clock::now() < end) {
		clientFrame();
		pumps();
		if (cond()) {
			return true;
		}
	}
	return false;
}

struct FakeClock {
	u32 (*saved)(void) = g_NetMsClock;
	FakeClock() { g_NetMsClock = [] { return s_Now; }; }
	~FakeClock() { g_NetMsClock = saved; }
};

struct StunState {
	StunState(s32 nat, s32 status = STUN_STATUS_IDLE, const char *ip = "", u16 port = 0)
	{
		s_Nat = nat;
		s_StunStatus = status;
		s_StunIp = ip;
		s_StunPort = port;
	}
	~StunState()
	{
		s_Nat = STUN_NAT_UNKNOWN;
		s_StunStatus = STUN_STATUS_IDLE;
		s_StunIp = "";
		s_StunPort = 0;
	}
};

u32 be32(const std::string &b, size_t at)
{
	return ((u32)(u8)b[at] << 24) | ((u32)(u8)b[at + 1] << 16) | ((u32)(u8)b[at + 2] << 8) | (u8)b[at + 3];
}

} // namespace

/* The timeout of each in-flight connect stands for ENet's: the session hands
 * it to netHolePunchHandleTimeout exactly so. */
TEST(NetPunch, WaterfallPhasesOnTheClock)
{
	struct Case {
		const char *name;
		s32 nat;
		bool ack;
		s32 afterDirect; // phase after the direct timeout
		const char *error; // after the post-punch timeout (or the direct one)
	} cases[] = {
		{"undetermined NAT, no acknowledgement", STUN_NAT_UNKNOWN, false, NETPUNCH_PHASE_PUNCH,
			"Could not connect to server. Check that the server is running and reachable, or try manual port "
			"forwarding."},
		{"cone NAT, acknowledged", STUN_NAT_CONE, true, NETPUNCH_PHASE_PUNCH,
			"Hole punch failed. The server may be behind a symmetric NAT or firewall. Ask the server host to enable "
			"UPnP or port forward."},
		{"symmetric NAT", STUN_NAT_SYMMETRIC, false, NETPUNCH_PHASE_DONE,
			"Your NAT type (symmetric) doesn't support hole punching. Try UPnP or manual port forwarding."},
	};
	FakeClock clock;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		StunState stun(c.nat);
		Udp silent;
		LogMark mark;
		const std::string addr = "127.0.0.1:" + std::to_string(silent.port);
		ASSERT_EQ(netStartClientWithHolePunch(addr.c_str()), 0);
		EXPECT_EQ(netGetConnectionPhase(), NETPUNCH_PHASE_DIRECT);
		EXPECT_EQ(mark.count(("NET: starting connection waterfall to " + addr).c_str()), 1u);
		ASSERT_TRUE(runUntil([&] { silent.pump(); }, [&] { return !silent.got.empty(); })) << "the direct CONNECT";
		const u16 clientPort = silent.got[0].from;
		EXPECT_EQ(silent.count(kReq, 5), 0u);

		const s32 consumed = netHolePunchHandleTimeout();
		EXPECT_EQ(netGetConnectionPhase(), c.afterDirect);
		if (c.afterDirect == NETPUNCH_PHASE_DONE) {
			EXPECT_EQ(consumed, 0) << "the session's own timeout handling runs";
			EXPECT_STREQ(netHolePunchGetError(), c.error);
			EXPECT_EQ(mark.count("NAT type is symmetric — hole punch not viable"), 1u);
			silent.pump();
			EXPECT_EQ(silent.count(kReq, 5), 0u);
			netDisconnect();
			continue;
		}
		EXPECT_EQ(consumed, 1);
		EXPECT_EQ(mark.count(c.nat == STUN_NAT_CONE ? "(NAT type: cone) — trying hole punch"
													: "(NAT type: unknown) — trying hole punch"),
			1u);
		silent.pump();
		ASSERT_EQ(silent.count(kReq, 5), 1u);
		for (const auto &d : silent.got) {
			if (d.bytes.compare(0, 5, kReq, 5) == 0) {
				ASSERT_EQ(d.bytes.size(), 15u);
				EXPECT_EQ(be32(d.bytes, 5), 0u) << "no STUN answer: zero address";
				EXPECT_EQ(d.bytes[9] | d.bytes[10], 0);
				EXPECT_EQ(be32(d.bytes, 11), (u32)NET_PROTOCOL_VER);
				EXPECT_EQ(d.from, clientPort) << "sent from the ENet socket";
			}
		}
		const size_t before = silent.got.size();
		if (c.ack) {
			const u8 ack[12] = {'Q', 'V', 'P', 'H', 2, 0, 0, 0, 0, 0x69, 0xDC, 1};
			silent.send(clientPort, ack, sizeof(ack));
			ASSERT_TRUE(runUntil([&] { silent.pump(); },
				[&] { return netGetConnectionPhase() == NETPUNCH_PHASE_RETRY; }));
			EXPECT_EQ(mark.count("NET: PUNCH_ACK received — NAT hole open"), 1u);
			EXPECT_EQ(mark.count("NET: hole punch confirmed, retrying ENet connect..."), 1u);
		} else {
			s_Now += 499;
			for (s32 i = 0; i < 5; i++) {
				clientFrame();
			}
			EXPECT_EQ(netGetConnectionPhase(), NETPUNCH_PHASE_PUNCH) << "499 ms: still waiting";
			s_Now += 1;
			clientFrame();
			EXPECT_EQ(netGetConnectionPhase(), NETPUNCH_PHASE_RETRY);
			EXPECT_EQ(mark.count("NET: PUNCH_ACK timeout — retrying ENet connect optimistically"), 1u);
		}
		s_Now += 10000;
		for (s32 i = 0; i < 5; i++) {
			clientFrame();
		}
		EXPECT_EQ(mark.count("NET: ENet connect fired (post-punch, 5000ms timeout)"), 1u) << "exactly once";
		ASSERT_TRUE(runUntil([&] { silent.pump(); }, [&] { return silent.got.size() > before; }))
			<< "the second CONNECT goes out";
		EXPECT_EQ(g_NetLocalClient->state, (u32)CLSTATE_CONNECTING);

		EXPECT_EQ(netHolePunchHandleTimeout(), 0);
		EXPECT_EQ(netGetConnectionPhase(), NETPUNCH_PHASE_DONE);
		EXPECT_STREQ(netHolePunchGetError(), c.error);
		EXPECT_EQ(netHolePunchHandleTimeout(), 0) << "phase 4 ignores a timeout";
		netDisconnect();
		EXPECT_EQ(netGetConnectionPhase(), NETPUNCH_PHASE_IDLE);
		EXPECT_STREQ(netHolePunchGetError(), "");
	}
}

TEST(NetPunch, RequestCarriesWhatStunLearnt)
{
	StunState stun(STUN_NAT_CONE, STUN_STATUS_DONE, "203.0.113.7", 40000);
	Udp silent;
	const std::string addr = "127.0.0.1:" + std::to_string(silent.port);
	ASSERT_EQ(netStartClientWithHolePunch(addr.c_str()), 0);
	ASSERT_EQ(netHolePunchHandleTimeout(), 1);
	ASSERT_TRUE(runUntil([&] { silent.pump(); }, [&] { return silent.count(kReq, 5) == 1; }));
	for (const auto &d : silent.got) {
		if (d.bytes.compare(0, 5, kReq, 5) == 0) {
			EXPECT_EQ(be32(d.bytes, 5), 0xCB007107u);
			EXPECT_EQ(((u8)d.bytes[9] << 8) | (u8)d.bytes[10], 40000);
		}
	}
	netDisconnect();
}

TEST(NetPunch, RefusesAddressesThatDoNotParse)
{
	LogMark mark;
	EXPECT_EQ(netStartClientWithHolePunch("not an address\x01"), -2);
	EXPECT_EQ(mark.count("NET: hole punch: invalid address 'not an address'"), 1u) << "control bytes dropped";
	EXPECT_EQ(netGetConnectionPhase(), NETPUNCH_PHASE_IDLE);
	EXPECT_EQ(g_NetMode, (s32)NETMODE_NONE);
}

TEST(NetPunch, DirectConnectNeverPunches)
{
	EnetServer server;
	LogMark mark;
	const std::string addr = "127.0.0.1:" + std::to_string(server.port());
	ASSERT_EQ(netStartClientWithHolePunch(addr.c_str()), 0);
	ASSERT_TRUE(runUntil([&] { server.pump(); }, [&] { return mark.count("NET: connected via direct") == 1; }));
	EXPECT_EQ(netGetConnectionPhase(), NETPUNCH_PHASE_DONE);
	EXPECT_EQ(mark.count("PUNCH_REQ"), 0u);
	EXPECT_EQ(server.connects, 1);
	netDisconnect();
}

/* The client's datagrams are dropped until a punch request has gone through,
 * as a NAT without a mapping toward the server would. */
TEST(NetPunch, ThroughARelayThatWaitsForThePunch)
{
	EnetServer server;
	Udp front; // the client's side of the relay
	Udp back; // toward the server
	u16 clientPort = 0;
	bool open = false;
	s32 acks = 0;
	const auto relay = [&] {
		front.pump();
		for (const auto &d : front.got) {
			clientPort = d.from;
			const bool punch = d.bytes.compare(0, 5, kReq, 5) == 0;
			if (open || punch) {
				back.send(server.port(), d.bytes.data(), (u32)d.bytes.size());
				open = true;
			}
		}
		front.got.clear();
		server.pump();
		back.pump();
		for (const auto &d : back.got) {
			acks += d.bytes.compare(0, 5, kAck, 5) == 0;
			front.send(clientPort, d.bytes.data(), (u32)d.bytes.size());
		}
		back.got.clear();
	};
	LogMark mark;
	const std::string addr = "127.0.0.1:" + std::to_string(front.port);
	ASSERT_EQ(netStartClientWithHolePunch(addr.c_str()), 0);
	ASSERT_TRUE(runUntil(relay, [&] { return mark.count("NET: connected via hole punch") == 1 && acks == 3; }))
		<< "acks " << acks;
	EXPECT_EQ(mark.count("(NAT type: unknown) — trying hole punch"), 1u);
	EXPECT_EQ(mark.count("NET: PUNCH_ACK received — NAT hole open"), 1u);
	EXPECT_EQ(mark.count(" — sending PUNCH_ACK x3"), 1u);
	EXPECT_EQ(server.connects, 1);
	EXPECT_EQ(g_NetMode, (s32)NETMODE_CLIENT);
	netDisconnect();
}

TEST(NetPunch, ServerAnswersEveryRequestThriceFiftyMillisecondsApart)
{
	FakeClock clock;
	EnetServer server;
	Udp client;
	ENetAddress from;
	from.host = kLoopback;
	from.port = client.port;
	struct Case {
		const char *name;
		std::string bytes;
		s32 allow;
		s32 taken;
		size_t acks;
	} cases[] = {
		{"bare prefix", std::string("QVPH\x01", 5), 1, 1, 3},
		{"a full request", std::string("QVPH\x01\0\0\0\0\0\0\0\0\0\x33", 15), 1, 1, 3},
		{"any body", std::string("QVPH\x01") + std::string(200, '\xff'), 1, 1, 3},
		{"refused by the rate table", std::string("QVPH\x01", 5), 0, 1, 0},
		{"an acknowledgement", std::string("QVPH\x02", 5), 1, 0, 0},
		{"short", std::string("QVPH"), 1, 0, 0},
		{"another magic", std::string("QVQM\x01", 5), 1, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		s_RateAllow = c.allow;
		client.got.clear();
		LogMark mark;
		EXPECT_EQ(netServerHandlePunchReq(server.host, &from, (const u8 *)c.bytes.data(), (u32)c.bytes.size()),
			c.taken);
		const auto acksNow = [&] {
			for (s32 i = 0; i < 50 && client.got.size() < c.acks; i++) {
				client.pump();
			}
			return client.got.size();
		};
		const u32 t0 = s_Now;
		const std::pair<u32, size_t> steps[] = {{0, 1}, {49, 1}, {50, 2}, {99, 2}, {100, 3}, {1000, 3}};
		for (const auto &[at, n] : steps) {
			s_Now = t0 + at;
			netHolePunchServerTick(server.host);
			EXPECT_EQ(acksNow(), c.acks ? n : 0) << "at " << at << " ms";
		}
		for (const auto &d : client.got) {
			ASSERT_EQ(d.bytes.size(), 12u);
			EXPECT_EQ(d.bytes.compare(0, 5, kAck, 5), 0);
			EXPECT_EQ(be32(d.bytes, 5), 0u);
			EXPECT_EQ(((u8)d.bytes[9] << 8) | (u8)d.bytes[10], server.port());
			EXPECT_EQ(d.bytes[11], 1);
			EXPECT_EQ(d.from, server.port()) << "from the server's ENet socket";
		}
		const std::string line = "NET: PUNCH_REQ from 127.0.0.1:" + std::to_string(client.port) + " — sending PUNCH_ACK x3";
		EXPECT_EQ(mark.count(line.c_str()), c.acks ? 1u : 0u);
		s_Now += 5000;
	}
	s_RateAllow = 1;
}

/* The client takes acknowledgements only, at any phase; requests and other
 * datagrams go on to ENet. */
TEST(NetPunch, ClientInterceptTakesAcknowledgementsOnly)
{
	struct Case {
		std::string bytes;
		int taken;
	} cases[] = {
		{std::string("QVPH\x02", 5), 1},
		{std::string("QVPH\x02\0\0\0\0\0\0\x01", 12), 1},
		{std::string("QVPH\x01", 5), 0},
		{std::string("QVPH"), 0},
		{std::string("qvph\x02", 5), 0},
		{std::string(), 0},
	};
	ENetHost host{};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.bytes);
		LogMark mark;
		host.receivedData = (enet_uint8 *)c.bytes.data();
		host.receivedDataLength = c.bytes.size();
		EXPECT_EQ(netHolePunchClientIntercept(&host, nullptr), c.taken);
		EXPECT_EQ(mark.count("PUNCH_ACK received"), 0u) << "outside phase 2 an acknowledgement changes nothing";
	}
	EXPECT_EQ(netGetConnectionPhase(), NETPUNCH_PHASE_IDLE);
}
