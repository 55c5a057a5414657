// The server's connection gate: a flood of CONNECT datagrams that never
// finish the handshake, from one port or from many ports of one address,
// takes no more than its share of the slots, is logged once, times out at
// the sweep, and real clients join meanwhile.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <enet/enet.h>
#include <enet/protocol.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "config.h"
#include "log_fixture.h"
#include "net_fixture.h"
#include "net_internal.h"
#include "net_rawpeer.h"

namespace {

const testing::Environment *const s_Env = testing::AddGlobalTestEnvironment(new netfixture::LoopbackNet);

/* A UDP socket on loopback that sends ENet CONNECT datagrams and never answers. */
struct HalfOpen {
	int fd = -1;
	u16 port = 0;
	explicit HalfOpen()
	{
		fd = socket(AF_INET, SOCK_DGRAM, 0);
		sockaddr_in a{};
		a.sin_family = AF_INET;
		a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		bind(fd, (sockaddr *)&a, sizeof(a));
		socklen_t len = sizeof(a);
		getsockname(fd, (sockaddr *)&a, &len);
		port = ntohs(a.sin_port);
	}
	~HalfOpen() { close(fd); }
	void connect(u16 to, u32 connectId)
	{
		struct __attribute__((packed)) {
			ENetProtocolHeader h;
			ENetProtocolConnect c;
		} d{};
		d.h.peerID = htons((u16)ENET_PROTOCOL_MAXIMUM_PEER_ID | (u16)ENET_PROTOCOL_HEADER_FLAG_SENT_TIME);
		d.c.header.command = (u8)ENET_PROTOCOL_COMMAND_CONNECT | (u8)ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;
		d.c.header.channelID = 0xFF;
		d.c.header.reliableSequenceNumber = htons(1);
		d.c.incomingSessionID = d.c.outgoingSessionID = 0xFF;
		d.c.mtu = htonl(1392);
		d.c.windowSize = htonl(32768);
		d.c.channelCount = htonl(NET_NUM_CHANNELS);
		d.c.packetThrottleInterval = htonl(5000);
		d.c.packetThrottleAcceleration = d.c.packetThrottleDeceleration = htonl(2);
		d.c.connectID = connectId;
		d.c.data = htonl(NET_PROTOCOL_VER);
		sockaddr_in a{};
		a.sin_family = AF_INET;
		a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		a.sin_port = htons(to);
		sendto(fd, &d, sizeof(d), 0, (sockaddr *)&a, sizeof(a));
	}
};

/* The server's peers from loopback that are not connected yet: all, or from one port. */
s32 unfinished(u16 port = 0)
{
	s32 n = 0;
	ENetHost *h = netGetHost();
	for (size_t i = 0; i < h->peerCount; i++) {
		const ENetPeer &p = h->peers[i];
		n += (p.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || p.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED) &&
			(!port || p.address.port == port);
	}
	return n;
}

/* Runs server frames and the raw clients until cond holds; 10 s bound the wait. */
bool runUntil(std::vector<std::unique_ptr<netraw::RawPeer>> &peers, const std::function<bool()> &cond)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (std::chrono::steady_clock::now() < end) {
		netStartFrame();
		netEndFrame();
		for (auto &p : peers) {
			p->pump();
		}
		if (cond()) {
			return true;
		}
	}
	return false;
}

} // namespace

TEST(NetGate, HalfOpenFloodsTakeTheirShareAreLoggedOnceTimeOutAndRealClientsJoin)
{
	struct Case {
		const char *name;
		s32 ports, perPort;
		s32 heldFromFlood; // unfinished handshakes the flood keeps
		const char *line;
		bool joinAtOnce;
	} cases[] = {
		{"200 from one address and port", 1, 200, 1, "a new handshake from a port whose last one is unfinished", true},
		{"one from each of 40 ports", 40, 1, (32 + 4) / 2, "too many unfinished handshakes from one address", false},
	};
	u16 serverPort = 21181;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		g_NetDedicated = 1;
		ASSERT_EQ(netStartServer(serverPort, 32), 0);
		std::vector<std::unique_ptr<HalfOpen>> flood;
		for (s32 i = 0; i < c.ports; i++) {
			flood.push_back(std::make_unique<HalfOpen>());
		}
		LogMark mark;
		u32 id = 1;
		for (auto &f : flood) {
			for (s32 k = 0; k < c.perPort; k++) {
				f->connect(serverPort, id++);
			}
		}
		std::vector<std::unique_ptr<netraw::RawPeer>> none;
		ASSERT_TRUE(runUntil(none, [&] {
			return mark.count("NET: refused connections from 127.0.0.1: ") == 1 && unfinished() == c.heldFromFlood;
		})) << unfinished();
		if (c.ports == 1) {
			EXPECT_EQ(unfinished(flood[0]->port), 1);
		}
		// Real clients join at once beside one port's handshake; beside a whole address's share (loopback is the
		// flood's address too) once the sweep has closed it.
		const auto sweep = [&] {
			const u32 now = enet_time_get();
			netGateSweep(netGetHost(), now); // the sweep's first sight of the newest
			EXPECT_EQ(unfinished(), c.heldFromFlood) << "a fresh handshake stays";
			netGateSweep(netGetHost(), now + NET_GATE_HANDSHAKE_MS);
			EXPECT_EQ(unfinished(), 0);
			EXPECT_EQ(mark.count("NET: closed a handshake from 127.0.0.1 left unfinished"), 1u);
		};
		if (!c.joinAtOnce) {
			sweep();
		}
		std::vector<std::unique_ptr<netraw::RawPeer>> clients;
		clients.push_back(netraw::RawPeer::client(serverPort, NET_PROTOCOL_VER));
		clients.push_back(netraw::RawPeer::client(serverPort, NET_PROTOCOL_VER));
		EXPECT_TRUE(runUntil(clients, [&] {
			return clients[0]->connected() && clients[1]->connected() && mark.count("NET: incoming connection") == 2;
		}));
		EXPECT_EQ(mark.count("NET: refused connections from 127.0.0.1: "), 1u) << "once per address";
		EXPECT_EQ(mark.count(c.line), 1u);
		if (c.joinAtOnce) {
			sweep();
		}
		for (auto &p : clients) {
			EXPECT_TRUE(p->connected()) << "the joined clients stay";
		}
		netDisconnect();
		g_NetDedicated = 0;
		serverPort++;
	}
}
