// The peer-pair tiers on real UDP sockets on loopback: the LAN cache and
// its rules, announces heard by a python3 listener and a python3 friend's
// announce heard by us (by broadcast), the direct and candidate probes and
// the relay's allocate answered by the python3 peer of
// tests/fixtures/p2p_peer.py, and the STUN and UPnP tiers over the
// discovery workers' status values. Those workers (which would talk to the
// internet and the gateway) sit in the network library, which this test
// does not link; the status values below stand in for them.
#include "p2p_fixture.h"

#include <memory>

#include "stun.h"

using namespace p2pfix;

namespace {

struct Discovery {
	s32 stunStatus = STUN_STATUS_IDLE;
	s32 stunKicks = 0;
	std::string stunIp;
	u16 stunPort = 0;
	s32 upnpStatus = 0;
	s32 upnpKicks = 0;
	u16 upnpPort = 0;
	std::string upnpIp;
};
Discovery g_Disc;

} // namespace

extern "C" {
s32 stunDiscoverAsync(u16 localport)
{
	(void)localport;
	g_Disc.stunKicks++;
	g_Disc.stunStatus = STUN_STATUS_RUNNING;
	return 0;
}
s32 stunGetStatus(void)
{
	return g_Disc.stunStatus;
}
s32 stunGetNatType(void)
{
	return STUN_NAT_CONE;
}
const char *stunGetExternalIP(void)
{
	return g_Disc.stunIp.c_str();
}
u16 stunGetExternalPort(void)
{
	return g_Disc.stunPort;
}
s32 netUpnpSetup(u16 port)
{
	g_Disc.upnpKicks++;
	g_Disc.upnpPort = port;
	g_Disc.upnpStatus = 1;
	return 0;
}
s32 netUpnpGetStatus(void)
{
	return g_Disc.upnpStatus;
}
const char *netUpnpGetExternalIP(void)
{
	return g_Disc.upnpIp.c_str();
}
}

namespace {

using peerfix::rd32;

constexpr u16 kLanPort = 37101;

/* A plain socket of the test's on one of this process's addresses. */
struct Sock {
	s32 fd;
	u16 port;
	explicit Sock(u32 hostAddr)
	{
		fd = platUdpOpenService(htonl(hostAddr), 0, PLAT_UDP_BROADCAST, &port);
	}
	~Sock() { platUdpClose(fd); }
	std::vector<std::vector<u8>> received(u32 waitMs = 0)
	{
		std::vector<std::vector<u8>> out;
		u8 buf[256];
		u32 a;
		u16 p;
		while (platUdpWaitReadable(fd, waitMs) == 1) {
			const s32 n = platUdpRecvFrom(fd, buf, sizeof(buf), &a, &p);
			if (n <= 0) {
				break;
			}
			out.emplace_back(buf, buf + n);
			waitMs = 0;
		}
		return out;
	}
};

std::vector<u8> probe(const char *magic, u8 kind, u32 handle, u32 nonce)
{
	std::vector<u8> f(16, 0);
	memcpy(f.data(), magic, 5);
	f[5] = 1;
	f[6] = kind;
	peerfix::wr32(&f[8], handle);
	peerfix::wr32(&f[12], nonce);
	return f;
}

u32 nonceOf(const std::string &line)
{
	const size_t at = line.find("nonce=");
	return at == std::string::npos ? 0 : (u32)strtoul(line.c_str() + at + 6, nullptr, 10);
}

class Tiers : public P2p {
protected:
	const u32 me = ownAddr(0);
	const u32 friendAddr = ownAddr(1);
	const u32 strangerAddr = ownAddr(2);

	void SetUp() override
	{
		g_Disc = Discovery();
		P2p::SetUp();
	}

	std::vector<std::string> peerArgs(u32 handle, std::vector<std::string> more = {}) const
	{
		std::vector<std::string> a = {dotted(friendAddr), std::to_string(handle), std::to_string(g_P2pDirectPort),
			std::to_string(g_P2pIcePort), std::to_string(g_P2pTurnPort)};
		a.insert(a.end(), more.begin(), more.end());
		return a;
	}

	/* The pair climbed out of the LAN tier (nobody announced). */
	u32 pastLan(u32 handle, u32 hint)
	{
		const u32 id = p2pPairBegin(handle, hint, 27105);
		advance(P2P_TIER_TIMEOUT_MS);
		p2pTick();
		return id;
	}

	/* A datagram to the LAN receive path from the friend's address, port 40001. */
	void lanRecv(const std::vector<u8> &f) const
	{
		p2pLanReceiveDatagram(f.data(), (u32)f.size(), htonl(friendAddr), 40001);
	}
};

// [SECTION] LAN

TEST_F(Tiers, LanCacheTakesOnlyWellFormedAnnouncesOfOthers)
{
	const u32 blocked = 0x0B0B0B0Bu;
	char code[96];
	ASSERT_EQ(0, socialEncodeHandle(blocked, code, sizeof(code)));
	ASSERT_EQ(1, socialBlockAdd(code, "Spam"));
	const u32 friendH = 0x12345678u;
	std::vector<u8> shortF = announce(friendH);
	shortF.pop_back();
	std::vector<u8> longF = announce(friendH);
	longF.push_back(0);
	std::vector<u8> v2 = announce(friendH);
	v2[5] = 2;
	std::vector<u8> magic = announce(friendH);
	magic[4] = 'X';
	const struct {
		const char *what;
		std::vector<u8> frame;
	} refused[] = {
		{"our own handle", announce(socialMyHandle())},
		{"a blocked handle", announce(blocked)},
		{"appearing offline", announce(friendH, 2)},
		{"31 bytes", shortF},
		{"33 bytes", longF},
		{"version 2", v2},
		{"another magic", magic},
		{"protocol 50", announce(friendH, 0, 50)},
		{"handle 0", announce(0)},
	};
	for (const auto &c : refused) {
		lanRecv(c.frame);
		EXPECT_EQ(0, p2pLanLookup(c.frame.size() >= 12 ? rd32(&c.frame[8]) : 0, nullptr, nullptr)) << c.what;
	}
	// Without a listen address the datagram's source is the address, and a
	// zero port the source port.
	lanRecv(announce(friendH, 0, 51, 0, 0));
	u32 ip = 0;
	u16 port = 0;
	ASSERT_EQ(1, p2pLanLookup(friendH, &ip, &port));
	EXPECT_EQ(friendAddr, ip);
	EXPECT_EQ(40001, port);
	lanRecv(announce(friendH, 0, 51, 0x0A000007u, 27101));
	ASSERT_EQ(1, p2pLanLookup(friendH, &ip, &port));
	EXPECT_EQ(0x0A000007u, ip);
	EXPECT_EQ(27101, port);
	// A goodbye removes it whatever its protocol field says.
	lanRecv(announce(friendH, 1, 7));
	EXPECT_EQ(0, p2pLanLookup(friendH, &ip, &port));
}

TEST_F(Tiers, LanCacheForgetsAfterFifteenSecondsAndReplacesTheOldest)
{
	lanRecv(announce(0x1111u));
	advance(P2P_LAN_TTL_MS);
	EXPECT_EQ(1, p2pLanLookup(0x1111u, nullptr, nullptr)) << "15.000 s old: still there";
	advance(1);
	EXPECT_EQ(0, p2pLanLookup(0x1111u, nullptr, nullptr)) << "15.001 s old: gone";

	for (u32 i = 0; i < 64; i++) {
		lanRecv(announce(0x2000u + i));
		advance(10);
	}
	lanRecv(announce(0x2000u)); // the first one seen again: now the newest
	advance(10);
	lanRecv(announce(0x3000u)); // the 65th replaces the one seen longest ago
	EXPECT_EQ(1, p2pLanLookup(0x3000u, nullptr, nullptr));
	EXPECT_EQ(1, p2pLanLookup(0x2000u, nullptr, nullptr));
	EXPECT_EQ(0, p2pLanLookup(0x2001u, nullptr, nullptr));
	for (u32 i = 2; i < 64; i++) {
		EXPECT_EQ(1, p2pLanLookup(0x2000u + i, nullptr, nullptr)) << i;
	}
}

TEST_F(Tiers, AnnouncesTravelByBroadcastBothWays)
{
	p2pShutdown();
	g_P2pLanPort = kLanPort;
	configSetFromString("Net.P2P.LanAnnounceAddr", "127.255.255.255");
	LogMark mark;
	p2pInit();
	EXPECT_EQ(1u, mark.count("P2P.LAN: listener bound on UDP 37101"));
	// The friend announces before it says it is ready.
	const u32 pyHandle = 0x600D0001u;
	PyPeer py(peerArgs(pyHandle, {"--hear-lan", std::to_string(kLanPort), "--announce",
		"127.255.255.255:" + std::to_string(kLanPort), "--listen", dotted(friendAddr)}));
	ASSERT_EQ("ready", py.waitFor("ready"));
	// Our step hears it, and announces us with the --bind address as listen address.
	p2pLanTick();
	u32 ip = 0;
	ASSERT_EQ(1, p2pLanLookup(pyHandle, &ip, nullptr));
	EXPECT_EQ(friendAddr, ip);
	const std::string line = py.waitFor("lan handle=" + std::to_string(socialMyHandle()) + " ");
	EXPECT_EQ("lan handle=" + std::to_string(socialMyHandle()) + " listen=" + dotted(me) + " port=37101 flags=0 proto=51",
		line);
	// The next announce waits for 3 s; the goodbye goes at once.
	advance(2999);
	p2pLanTick();
	advance(1);
	p2pLanTick();
	p2pShutdown();
	EXPECT_EQ(1u, mark.count("P2P.LAN: listener stopped"));
	EXPECT_NE("", py.waitFor("lan handle=" + std::to_string(socialMyHandle()) + " listen=" + dotted(me) + " port=37101 flags=0"));
	EXPECT_NE("", py.waitFor("lan handle=" + std::to_string(socialMyHandle()) + " listen=" + dotted(me) + " port=37101 flags=1"));
}

TEST_F(Tiers, NothingIsAnnouncedWhileAppearingOffline)
{
	p2pShutdown();
	g_P2pLanPort = kLanPort;
	configSetFromString("Net.P2P.LanAnnounceAddr", "127.255.255.255");
	PyPeer py(peerArgs(0x600D0002u, {"--hear-lan", std::to_string(kLanPort)}));
	ASSERT_EQ("ready", py.waitFor("ready"));
	socialVisibilitySet(SOCIAL_VIS_APPEAR_OFFLINE);
	p2pInit();
	p2pLanTick();
	advance(5000);
	p2pLanTick();
	p2pShutdown(); // no goodbye either
	// A marker broadcast after those steps: the listener hears it before anything of ours.
	Sock s(strangerAddr);
	const u32 markerHandle = 0x3A3A3A3Au;
	const std::vector<u8> marker = announce(markerHandle);
	ASSERT_EQ(32, platUdpSendTo(s.fd, htonl(0x7FFFFFFFu), kLanPort, marker.data(), 32));
	const std::string mine = "lan handle=" + std::to_string(socialMyHandle()) + " ";
	const std::string theirs = "lan handle=" + std::to_string(markerHandle) + " ";
	std::string first;
	while (first.find(mine) == std::string::npos && first.find(theirs) == std::string::npos) {
		first = py.waitFor("lan handle="); // other tests' announces may come between
		ASSERT_NE("", first);
	}
	EXPECT_NE(std::string::npos, first.find(theirs)) << first;
	// Visible again: the next step announces.
	socialVisibilitySet(SOCIAL_VIS_PUBLIC);
	p2pInit();
	p2pLanTick();
	EXPECT_NE("", py.waitFor(mine + "listen=" + dotted(me)));
}

// [SECTION] direct

TEST_F(Tiers, DirectOpensAgainstThePythonPeer)
{
	const u32 pyHandle = 0x600D0003u;
	PyPeer py(peerArgs(pyHandle));
	ASSERT_EQ("ready", py.waitFor("ready"));
	LogMark mark;
	const u32 id = pastLan(pyHandle, friendAddr);
	ASSERT_EQ(P2P_TIER_DIRECT, diag(id).current_tier);
	EXPECT_EQ(1u, mark.count("P2P.DIRECT: probe socket ready"));
	ASSERT_NE("", py.waitFor("ack QVDIR"));
	p2pTick(); // the acknowledgement is waiting on our socket
	p2p_endpoint_t ep;
	ASSERT_EQ(1, p2pPairGetEndpoint(id, &ep));
	EXPECT_EQ(friendAddr, ep.ipv4);
	EXPECT_EQ(27100, ep.port);
	EXPECT_EQ(0, ep.flags);
	char want[160];
	snprintf(want, sizeof(want), "P2P.NAT: pair=%u peer=0x%08x OPEN via direct tier=DIRECT endpoint=%s:27100", id,
		pyHandle, dotted(friendAddr).c_str());
	EXPECT_EQ(1u, mark.count(want));
}

TEST_F(Tiers, DirectTakesOnlyItsOwnAcknowledgementFromWhereTheProbeWent)
{
	const u32 pyHandle = 0x600D0004u;
	PyPeer py(peerArgs(pyHandle, {"--silent"}));
	ASSERT_EQ("ready", py.waitFor("ready"));
	const u32 id = pastLan(pyHandle, friendAddr);
	const u32 nonce = nonceOf(py.waitFor("heard QVDIR"));
	// The right nonce from another address, and a wrong nonce: both ignored.
	p2pDirectReceiveDatagram(probe("QVDIR", 1, pyHandle, nonce).data(), 16, htonl(strangerAddr), g_P2pDirectPort);
	p2pDirectReceiveDatagram(probe("QVDIR", 1, pyHandle, nonce + 1).data(), 16, htonl(friendAddr),
		g_P2pDirectPort);
	p2pTick();
	EXPECT_EQ(P2P_PAIR_WORKING, p2pPairGetState(id));
	// Past its own deadline the attempt reports "no ack" and the pair moves on.
	LogMark mark;
	advance(P2P_TIER_TIMEOUT_MS - 1);
	p2pTick();
	EXPECT_EQ(P2P_TIER_DIRECT, diag(id).current_tier);
	advance(2);
	p2pTick();
	EXPECT_EQ(1u, mark.count("tier=DIRECT -> tier=STUN reason=no ack"));
	EXPECT_EQ(P2P_TIER_STUN, diag(id).current_tier);
}

TEST_F(Tiers, DirectStartWithoutAHintReachesStunInTheSameCall)
{
	LogMark mark;
	const u32 id = pastLan(0x600D0005u, 0);
	EXPECT_EQ(1u, mark.count("tier=DIRECT -> tier=STUN reason=no hint"));
	EXPECT_GE((s32)diag(id).current_tier, (s32)P2P_TIER_STUN);
}

TEST_F(Tiers, ProbesAreAnsweredExceptFromBlockedSenders)
{
	const u32 blocked = 0x0B0B0B0Cu;
	char code[96];
	ASSERT_EQ(0, socialEncodeHandle(blocked, code, sizeof(code)));
	ASSERT_EQ(1, socialBlockAdd(code, "Spam"));
	// The sockets open with a direct start and a candidate set.
	pastLan(0x600D0006u, friendAddr);
	ASSERT_EQ(0, p2pIceAddPeerCandidate(0xFFFFu, friendAddr, 1));
	Sock s(strangerAddr);
	for (const char *magic : {"QVDIR", "QVICE"}) {
		const u16 port = magic[2] == 'D' ? g_P2pDirectPort : g_P2pIcePort;
		for (u32 sender : {0x600D0007u, blocked}) {
			const std::vector<u8> f = probe(magic, 0, sender, 0xA5A5A5A5u);
			ASSERT_EQ(16, platUdpSendTo(s.fd, htonl(me), port, f.data(), 16));
			// A probe of 15 bytes and one of kind 2 are not answered either.
			platUdpSendTo(s.fd, htonl(me), port, f.data(), 15);
		}
		std::vector<u8> odd = probe(magic, 2, 0x600D0007u, 1);
		platUdpSendTo(s.fd, htonl(me), port, odd.data(), 16);
		p2pTick();
		const auto got = s.received(2000);
		ASSERT_EQ(1u, got.size()) << magic;
		EXPECT_EQ(probe(magic, 1, socialMyHandle(), 0xA5A5A5A5u), got[0]) << magic;
	}
}

// [SECTION] STUN and UPnP

TEST_F(Tiers, StunOpensAtOnceWithinSixtySecondsOfADiscovery)
{
	p2pPublishMyReflexive(0xCB007107u, 40000);
	advance(55000 - 2 * P2P_TIER_TIMEOUT_MS);
	const u32 a = pastLan(0x600D0008u, friendAddr); // direct probes, nobody answers
	advance(P2P_TIER_TIMEOUT_MS);
	p2pTick(); // STUN, 55 s after the discovery
	p2p_endpoint_t ep;
	ASSERT_EQ(1, p2pPairGetEndpoint(a, &ep));
	EXPECT_EQ(friendAddr, ep.ipv4);
	EXPECT_EQ(27100, ep.port);
	EXPECT_EQ(P2P_EP_PUNCHED, ep.flags);
	EXPECT_EQ(0, g_Disc.stunKicks);
	// Past the minute the tier asks for a fresh discovery; the old address
	// still serves the awaiting attempt at the next poll.
	advance(5000);
	LogMark mark;
	const u32 b = pastLan(0x600D0009u, strangerAddr);
	advance(P2P_TIER_TIMEOUT_MS);
	p2pTick();
	EXPECT_EQ(P2P_TIER_STUN, diag(b).current_tier);
	EXPECT_EQ(1, g_Disc.stunKicks);
	char want[80];
	snprintf(want, sizeof(want), "P2P.STUN: kicked async discovery for pair=%u", b);
	EXPECT_EQ(1u, mark.count(want));
	p2pTick();
	EXPECT_EQ(P2P_PAIR_OPEN, p2pPairGetState(b));
}

TEST_F(Tiers, StunAndUpnpWithoutAFriendsAddressDoNotOpen)
{
	p2pPublishMyReflexive(0xCB007107u, 40000);
	g_Disc.upnpIp = "198.51.100.4";
	g_Disc.upnpStatus = 2;
	LogMark mark;
	const u32 id = pastLan(0x600D0013u, 0);
	EXPECT_EQ(1u, mark.count("tier=STUN -> tier=UPNP reason=no hint"));
	EXPECT_EQ(1u, mark.count("tier=UPNP -> tier=ICE reason=no hint"));
	EXPECT_EQ(1u, mark.count("tier=ICE -> tier=TURN reason=no hint"));
	EXPECT_EQ(P2P_PAIR_FAILED, p2pPairGetState(id));
}

TEST_F(Tiers, StunWaitsForItsDiscoveryAndReportsAtTheHint)
{
	const u32 id = pastLan(0x600D000Au, friendAddr);
	advance(P2P_TIER_TIMEOUT_MS);
	p2pTick();
	ASSERT_EQ(P2P_TIER_STUN, diag(id).current_tier);
	ASSERT_EQ(1, g_Disc.stunKicks);
	p2pTick();
	EXPECT_EQ(P2P_PAIR_WORKING, p2pPairGetState(id));
	LogMark mark;
	g_Disc.stunIp = "203.0.113.7";
	g_Disc.stunPort = 40001;
	g_Disc.stunStatus = STUN_STATUS_DONE;
	p2pTick();
	EXPECT_EQ(1u, mark.count("P2P.STUN: discovery success ip=203.0.113.7 port=40001 nat=1"));
	p2p_endpoint_t ep;
	ASSERT_EQ(1, p2pPairGetEndpoint(id, &ep));
	EXPECT_EQ(friendAddr, ep.ipv4);
	EXPECT_EQ(27100, ep.port);
	EXPECT_EQ(P2P_EP_PUNCHED, ep.flags);
	u32 rip = 0;
	u16 rport = 0;
	EXPECT_EQ(1, p2pStunCachedReflexive(&rip, &rport));
	EXPECT_EQ(0xCB007107u, rip);
	EXPECT_EQ(40001, rport);
	// A second friend within the minute opens on entering STUN, without a kick.
	const u32 b = pastLan(0x600D000Bu, strangerAddr);
	advance(P2P_TIER_TIMEOUT_MS);
	p2pTick();
	EXPECT_EQ(P2P_PAIR_OPEN, p2pPairGetState(b));
	EXPECT_EQ(1, g_Disc.stunKicks);
}

TEST_F(Tiers, StunFailureLeavesTheAttemptToItsDeadline)
{
	const u32 id = pastLan(0x600D000Cu, friendAddr);
	advance(P2P_TIER_TIMEOUT_MS);
	p2pTick();
	LogMark mark;
	g_Disc.stunStatus = STUN_STATUS_FAILED;
	p2pTick();
	EXPECT_EQ(1u, mark.count("P2P.STUN: discovery failed"));
	EXPECT_EQ(P2P_TIER_STUN, diag(id).current_tier);
	advance(P2P_TIER_TIMEOUT_MS + 1);
	p2pTick();
	EXPECT_EQ(1u, mark.count("tier=STUN -> tier=UPNP reason=stun timeout"));
}

TEST_F(Tiers, UpnpAsksOnceAndReportsARejectedMappingAtItsFirstPoll)
{
	g_Disc.stunStatus = STUN_STATUS_RUNNING; // STUN waits out its time
	const u32 a = pastLan(0x600D000Du, friendAddr);
	for (int i = 0; i < 2; i++) {
		advance(P2P_TIER_TIMEOUT_MS);
		p2pTick();
	}
	ASSERT_EQ(P2P_TIER_UPNP, diag(a).current_tier);
	EXPECT_EQ(1, g_Disc.upnpKicks);
	EXPECT_EQ(27100, g_Disc.upnpPort);
	LogMark mark;
	g_Disc.upnpStatus = 3;
	p2pTick();
	EXPECT_EQ(1u, mark.count("tier=UPNP -> tier=ICE reason=router rejected mapping"));
	// Another pair reaching UPnP never asks the gateway again.
	const u32 b = pastLan(0x600D000Eu, strangerAddr);
	for (int i = 0; i < 2; i++) {
		advance(P2P_TIER_TIMEOUT_MS);
		p2pTick();
	}
	ASSERT_EQ(P2P_TIER_UPNP, diag(b).current_tier);
	p2pTick(); // its first poll
	EXPECT_EQ(P2P_TIER_ICE, diag(b).last_attempted_tier);
	EXPECT_EQ(2u, mark.count("tier=UPNP -> tier=ICE reason=router rejected mapping"));
	EXPECT_EQ(1, g_Disc.upnpKicks);
	EXPECT_EQ(0u, mark.count("P2P.UPNP: kicked async port mapping"));
}

TEST_F(Tiers, UpnpOpensMappedOnceTheGatewayAnswers)
{
	g_Disc.stunStatus = STUN_STATUS_RUNNING;
	const u32 a = pastLan(0x600D000Fu, friendAddr);
	for (int i = 0; i < 2; i++) {
		advance(P2P_TIER_TIMEOUT_MS);
		p2pTick();
	}
	ASSERT_EQ(P2P_TIER_UPNP, diag(a).current_tier);
	g_Disc.upnpIp = "198.51.100.4";
	g_Disc.upnpStatus = 2;
	p2pTick();
	p2p_endpoint_t ep;
	ASSERT_EQ(1, p2pPairGetEndpoint(a, &ep));
	EXPECT_EQ(friendAddr, ep.ipv4);
	EXPECT_EQ(P2P_EP_MAPPED, ep.flags);
}

// [SECTION] candidates

TEST_F(Tiers, CandidatesOpenOnTheLocalHostsOwnAnswer)
{
	g_Disc.stunStatus = STUN_STATUS_RUNNING;
	LogMark mark;
	const u32 a = pastLan(0x600D0010u, friendAddr);
	for (int i = 0; i < 3; i++) {
		advance(P2P_TIER_TIMEOUT_MS);
		p2pTick();
	}
	ASSERT_EQ(P2P_TIER_ICE, diag(a).current_tier);
	EXPECT_EQ(1u, mark.count("P2P.ICE: probe socket ready"));
	char want[96];
	snprintf(want, sizeof(want), "P2P.ICE: pair=%u probing 1 candidates", a);
	EXPECT_EQ(1u, mark.count(want));
	p2pTick(); // our own probe, answered and acknowledged on our socket
	p2p_endpoint_t ep;
	ASSERT_EQ(1, p2pPairGetEndpoint(a, &ep));
	EXPECT_EQ(friendAddr, ep.ipv4);
	EXPECT_EQ(27100, ep.port);
	EXPECT_EQ(P2P_EP_ICE, ep.flags);
}

TEST_F(Tiers, ACandidateSetHoldsEightDistinctEntries)
{
	std::vector<std::unique_ptr<Sock>> socks;
	for (int i = 0; i < 10; i++) {
		socks.push_back(std::make_unique<Sock>(strangerAddr));
	}
	const u32 pair = 0x7777u;
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(0, p2pIceAddPeerCandidate(pair, strangerAddr, socks[(size_t)i]->port));
		EXPECT_EQ(0, p2pIceAddPeerCandidate(pair, strangerAddr, socks[(size_t)i]->port)); // a duplicate
	}
	EXPECT_EQ(0, p2pIceAddPeerCandidate(pair, 0, 5));
	EXPECT_EQ(0, p2pIceAddPeerCandidate(pair, strangerAddr, 0));
	u32 firstNonce = 0;
	for (int i = 0; i < 10; i++) {
		const auto got = socks[(size_t)i]->received(i < 8 ? 2000 : 0);
		ASSERT_EQ(i < 8 ? 1u : 0u, got.size()) << i;
		if (i < 8) {
			EXPECT_EQ(0, memcmp(got[0].data(), "QVICE\x01\x00", 7));
			if (i == 0) {
				firstNonce = rd32(&got[0][12]);
			} else {
				EXPECT_EQ(firstNonce + (u32)i, rd32(&got[0][12]));
			}
		}
	}
	// Every candidate set in use (32) leaves no room for another pair.
	for (u32 p = 1; p < 32; p++) {
		EXPECT_EQ(0, p2pIceAddPeerCandidate(pair + p, strangerAddr, 9));
	}
	EXPECT_EQ(-1, p2pIceAddPeerCandidate(0x9999u, strangerAddr, 9));
}

TEST_F(Tiers, APeerCandidateThatAnswersOpensAtItsAddress)
{
	const u32 pyHandle = 0x600D0011u;
	PyPeer py(peerArgs(pyHandle));
	ASSERT_EQ("ready", py.waitFor("ready"));
	const u32 id = p2pPairBegin(pyHandle, 0, 0);
	ASSERT_EQ(0, p2pIceAddPeerCandidate(id, friendAddr, g_P2pIcePort));
	ASSERT_NE("", py.waitFor("ack QVICE"));
	// The candidate tier's success comes while the pair is on LAN: a late one.
	LogMark mark;
	p2pTick();
	p2p_endpoint_t ep;
	ASSERT_EQ(1, p2pPairGetEndpoint(id, &ep));
	EXPECT_EQ(friendAddr, ep.ipv4);
	EXPECT_EQ(P2P_EP_ICE, ep.flags);
	EXPECT_EQ(1u, mark.count("late success on tier=ICE (was on LAN)"));
}

// [SECTION] relay

TEST_F(Tiers, RelayAllocatesThroughTheBestCandidateAndOpensRelayed)
{
	const u32 pyHandle = 0x600D0012u;
	PyPeer py(peerArgs(pyHandle));
	ASSERT_EQ("ready", py.waitFor("ready"));
	Sock other(strangerAddr);
	LogMark mark;
	p2pTurnRegisterCandidate(0x0DDu, strangerAddr, other.port, 0); // 0 kbps: never chosen
	p2pTurnRegisterCandidate(pyHandle, friendAddr, g_P2pTurnPort, 500);
	p2pTurnRegisterCandidate(0x0EEu, strangerAddr, other.port, 500); // a tie: the first registered wins
	p2pTurnRegisterCandidate(0x0FFu, strangerAddr, other.port, 900);
	p2pTurnRegisterCandidate(0x0FFu, strangerAddr, other.port, 0); // removed
	EXPECT_EQ(1u, mark.count("P2P.TURN: relay candidate peer=0x600d0012 kbps=500"));
	const u32 id = pastLan(0x4242u, 0); // no hint: straight through to the relay
	ASSERT_EQ(P2P_TIER_TURN, diag(id).current_tier);
	char want[96];
	snprintf(want, sizeof(want), "P2P.TURN: pair=%u allocate via relay 0x600d0012 (kbps=500)", id);
	EXPECT_EQ(1u, mark.count(want));
	EXPECT_EQ(1u, mark.count("P2P.TURN: relay socket ready"));
	ASSERT_NE("", py.waitFor("ack QVTRN"));
	EXPECT_TRUE(other.received().empty());
	p2pTick();
	p2p_endpoint_t ep;
	ASSERT_EQ(1, p2pPairGetEndpoint(id, &ep));
	EXPECT_EQ(0u, ep.ipv4);
	EXPECT_EQ(0, ep.port);
	EXPECT_EQ(P2P_EP_RELAYED, ep.flags);
	EXPECT_EQ(friendAddr, ep.relay_ipv4);
	EXPECT_EQ(g_P2pTurnPort, ep.relay_port);
}

TEST_F(Tiers, WithoutRelaysThePairFailsAtOnceOnTheLastTier)
{
	LogMark mark;
	const u32 id = pastLan(0x4343u, 0);
	const p2p_pair_diag_t d = diag(id);
	EXPECT_EQ(P2P_PAIR_FAILED, d.state);
	EXPECT_STREQ("all tiers exhausted (no relay available)", d.last_error);
	EXPECT_EQ(6u, d.attempt_count);
}

TEST_F(Tiers, RelayAcknowledgementsMustMatchNonceAndRelay)
{
	Sock relay(friendAddr);
	p2pTurnRegisterCandidate(0x0DDu, friendAddr, relay.port, 10);
	const u32 id = pastLan(0x4444u, 0);
	const auto got = relay.received(2000);
	ASSERT_EQ(1u, got.size());
	ASSERT_EQ(24u, got[0].size());
	EXPECT_EQ(0, memcmp(got[0].data(), "QVTRN\x01\x00\x00", 8));
	EXPECT_EQ(socialMyHandle(), rd32(&got[0][8]));
	EXPECT_EQ(0x0DDu, rd32(&got[0][12]));
	const u32 nonce = rd32(&got[0][16]);
	std::vector<u8> ack = got[0];
	ack[6] = 1;
	std::vector<u8> wrongNonce = ack;
	peerfix::wr32(&wrongNonce[16], nonce + 1);
	std::vector<u8> kind0 = got[0];
	p2pTurnReceiveDatagram(wrongNonce.data(), 24, htonl(friendAddr), relay.port);
	p2pTurnReceiveDatagram(ack.data(), 24, htonl(strangerAddr), relay.port);
	p2pTurnReceiveDatagram(kind0.data(), 24, htonl(friendAddr), relay.port);
	p2pTurnReceiveDatagram(ack.data(), 23, htonl(friendAddr), relay.port);
	EXPECT_EQ(P2P_PAIR_WORKING, p2pPairGetState(id));
	ack.resize(40, 0); // longer is fine
	p2pTurnReceiveDatagram(ack.data(), 40, htonl(friendAddr), relay.port);
	EXPECT_EQ(P2P_PAIR_OPEN, p2pPairGetState(id));
	// No answer at all: "relay no ack" past the deadline.
	const u32 b = p2pPairBegin(0x4545u, 0, 0);
	advance(P2P_TIER_TIMEOUT_MS);
	p2pTick();
	ASSERT_EQ(P2P_TIER_TURN, diag(b).current_tier);
	advance(P2P_TIER_TIMEOUT_MS + 1);
	p2pTick();
	EXPECT_STREQ("all tiers exhausted (relay no ack)", diag(b).last_error);
}

} // namespace
