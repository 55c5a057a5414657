// Server queries on loopback: a real dedicated server of ours answering
// python's query client (its CRC checked with crcmod) and plain UDP
// sockets, the token slots and the rate table on fake clocks, and the
// client's pass and answer reader against the same server.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <enet/enet.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "config.h"
#include "fs.h"
#include "log_fixture.h"
#include "net_internal.h"
#include "net_platform.h"
#include "netadmin.h"
#include "netquery.h"
#include "system.h"

namespace {

/* The network layer once per process, with its save folder in the case's
 * own directory (the admin tests of this binary share it). */
struct NetEnv : testing::Environment {
	void SetUp() override
	{
		configSetFromString("Net.Upnp.MulticastIf", "127.0.0.1");
		/* No test leaves loopback: no STUN servers, no address service. */
		configSetFromString("Net.Stun.Servers", "");
		configSetFromString("Net.PublicIpUrl", "");
		mkdir("save", 0700);
		static const char *argv[] = {"test", "--savedir", "./save"};
		sysInitArgs(3, (char **)argv);
		fsInit();
		netInit();
	}
};
const testing::Environment *const s_Env = testing::AddGlobalTestEnvironment(new NetEnv);

u32 s_FakeMs = 5000;
u64 s_FakeWall = 0;
u32 fakeMs(void) { return s_FakeMs; }
u64 fakeWall(void) { return s_FakeWall; }

u32 ip(const char *text)
{
	u32 v = 0;
	platParseIPv4(text, &v);
	return v;
}

/* A dedicated server of ours; the clocks are fake while it runs. */
struct QueryServer {
	u16 port;
	u32 (*savedMs)(void) = g_NetMsClock;
	u64 (*savedWall)(void) = g_NetWallSeconds;
	explicit QueryServer(u16 p, bool fakeClocks = true, s32 allow = 1) : port(p)
	{
		if (fakeClocks) {
			g_NetMsClock = fakeMs;
			g_NetWallSeconds = fakeWall;
		}
		g_NetServerInfoQuery = allow;
		g_NetDedicated = 1;
		netServerQueryReset();
		EXPECT_EQ(netStartServer(port, 8), 0);
	}
	~QueryServer()
	{
		netDisconnect();
		g_NetDedicated = 0;
		g_NetServerInfoQuery = 1;
		g_NetMsClock = savedMs;
		g_NetWallSeconds = savedWall;
	}
};

/* A plain UDP socket standing for a query client. */
struct Udp {
	s32 sock;
	explicit Udp(const char *bind = "127.0.0.1") : sock(platUdpOpen(ip(bind), 0)) {}
	~Udp() { platUdpClose(sock); }
	void send(u16 port, const std::vector<u8> &d) { platUdpSendTo(sock, ip("127.0.0.1"), port, d.data(), (u32)d.size()); }
	/* Runs the server's frames until a datagram arrives or ms of frames pass. */
	std::vector<u8> recv(s32 frames = 200)
	{
		u8 buf[1024];
		for (s32 i = 0; i < frames; i++) {
			netStartFrame();
			netEndFrame();
			u32 a = 0;
			u16 p = 0;
			const s32 n = platUdpRecvFrom(sock, buf, sizeof(buf), &a, &p);
			if (n > 0) {
				return std::vector<u8>(buf, buf + n);
			}
		}
		return {};
	}
};

const std::vector<u8> kQuery = {'Q', 'V', 'Q', 'M', 1};

std::vector<u8> authFrom(const std::vector<u8> &challenge)
{
	std::vector<u8> a = kQuery;
	a.insert(a.end(), challenge.begin() + 9, challenge.begin() + 17);
	return a;
}

TEST(NetQueryCrc, MatchesTheStandardCheckValue)
{
	/* CRC-16/CCITT-FALSE of "123456789" is 0x29B1. */
	EXPECT_EQ(netQueryCrc16((const u8 *)"123456789", 9), 0x29B1);
	EXPECT_EQ(netQueryCrc16(nullptr, 0), 0xFFFF);
	/* Every length around the eight-byte blocks, against crcmod. */
	FILE *p = popen(QV_PYTHON3 " -c \"import crcmod.predefined as p\n"
					"f=p.mkPredefinedCrcFun('crc-ccitt-false')\n"
					"print(' '.join('%d' % f(bytes((i * 37 + 11) & 255 for i in range(n))) for n in range(40)))\"",
		"r");
	ASSERT_NE(p, nullptr);
	u8 data[40];
	for (u32 i = 0; i < 40; i++) {
		data[i] = (u8)((i * 37 + 11) & 255);
	}
	for (u32 n = 0; n < 40; n++) {
		unsigned want = 0;
		ASSERT_EQ(fscanf(p, "%u", &want), 1) << n;
		EXPECT_EQ(netQueryCrc16(data, n), want) << n << " bytes";
	}
	pclose(p);
}

TEST(NetQueryServer, PythonClientGetsAChallengeThenAResponseWhoseCrcMatchesCrcmod)
{
	QueryServer srv(21601, false);
	const std::string script =
		"import socket,struct,crcmod.predefined as p\n"
		"crc=p.mkPredefinedCrcFun('crc-ccitt-false')\n"
		"s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM); s.settimeout(5)\n"
		"s.sendto(b'QVQM\\x01',('127.0.0.1',21601))\n"
		"c,_=s.recvfrom(2048)\n"
		"assert len(c)==17 and c[:5]==b'QVQM\\x01' and c[5:9]==b'\\xff'*4, c\n"
		"s.sendto(b'QVQM\\x01'+c[9:17],('127.0.0.1',21601))\n"
		"r,_=s.recvfrom(2048)\n"
		"n=struct.unpack_from('<H',r,5)[0]\n"
		"proto,flags,ncl,mcl,stage=struct.unpack_from('<IBBBB',r,7)\n"
		"k=15; strs=[]\n"
		"for i in range(5):\n"
		"  l=struct.unpack_from('<H',r,k)[0]; strs.append(r[k+2:k+1+l].decode()); k+=2+l\n"
		"print(len(r),n,proto,mcl,'%04x'%struct.unpack_from('<H',r,len(r)-2)[0],'%04x'%crc(r[:-2]),strs[0],k+2==len(r))\n";
	FILE *f = fopen("client.py", "w");
	ASSERT_NE(f, nullptr);
	fputs(script.c_str(), f);
	fclose(f);
	std::string out;
	bool done = false;
	std::thread t([&] {
		FILE *p = popen(QV_PYTHON3 " client.py 2>&1", "r");
		char line[512];
		while (p && fgets(line, sizeof(line), p)) {
			out += line;
		}
		if (p) {
			pclose(p);
		}
		done = true;
	});
	LogMark mark;
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!done && std::chrono::steady_clock::now() < end) {
		netStartFrame();
		netEndFrame();
	}
	t.join();
	unsigned len = 0, n = 0, proto = 0, mcl = 0;
	char sent[8] = "", want[8] = "", mode[64] = "", whole[8] = "";
	ASSERT_EQ(sscanf(out.c_str(), "%u %u %u %u %7s %7s %63s %7s", &len, &n, &proto, &mcl, sent, want, mode, whole), 8)
		<< out;
	EXPECT_EQ(len, n) << "the length field counts the whole datagram";
	EXPECT_LE(len, 512u);
	EXPECT_STREQ(sent, want) << "CRC over everything before it, the length field included";
	EXPECT_EQ(proto, 51u);
	EXPECT_EQ(mcl, 8u);
	EXPECT_STREQ(mode, "base:combat");
	EXPECT_STREQ(whole, "True") << "five strings, then the checksum";
	EXPECT_EQ(mark.count("NET: query (authenticated) from 127.0.0.1:"), 1u);
}

TEST(NetQueryServer, OneChallengePerSecondPerSlash24AndOtherNetworksStillAnswered)
{
	QueryServer srv(21602);
	Udp a, b, other("127.0.2.7");
	a.send(srv.port, kQuery);
	EXPECT_EQ(a.recv().size(), 17u);
	s_FakeMs += 999;
	b.send(srv.port, kQuery);
	EXPECT_TRUE(b.recv(50).empty()) << "same /24 within 1,000 ms";
	other.send(srv.port, kQuery);
	EXPECT_EQ(other.recv().size(), 17u) << "127.0.2.x is another network";
	s_FakeMs += 1;
	b.send(srv.port, kQuery);
	EXPECT_EQ(b.recv().size(), 17u) << "1,000 ms later";
}

TEST(NetQueryServer, TheAnswerToAFreshChallengeIsNotHeldBackByTheRateTable)
{
	QueryServer srv(21603);
	Udp a;
	a.send(srv.port, kQuery);
	const std::vector<u8> c = a.recv();
	ASSERT_EQ(c.size(), 17u);
	a.send(srv.port, authFrom(c));
	const std::vector<u8> r = a.recv();
	ASSERT_GT(r.size(), 17u);
	EXPECT_EQ(memcmp(r.data(), kQuery.data(), 5), 0);
}

TEST(NetQueryServer, TokenSlotsOfThirtySeconds)
{
	/* 12:00:29, 12:00:59 and 12:01:00 of some day (the slot starts on :00 and :30). */
	const u64 day = 20000ull * 86400ull;
	const u64 issued = day + 12 * 3600 + 29;
	struct Case {
		u64 at;
		bool answered;
	};
	const Case cases[] = {{issued, true}, {issued + 30, true}, {issued + 31, false}, {issued + 300, false}};
	u16 port = 21610;
	for (const Case &c : cases) {
		QueryServer srv(port++);
		s_FakeWall = issued;
		Udp a;
		a.send(srv.port, kQuery);
		const std::vector<u8> ch = a.recv();
		ASSERT_EQ(ch.size(), 17u);
		s_FakeWall = c.at;
		s_FakeMs += 5000;
		LogMark mark;
		a.send(srv.port, authFrom(ch));
		const std::vector<u8> r = a.recv(c.answered ? 200 : 50);
		EXPECT_EQ(!r.empty(), c.answered) << c.at - issued << " s after the challenge";
		EXPECT_EQ(mark.count("bad/expired challenge token, ignoring"), c.answered ? 0u : 1u);
	}
}

TEST(NetQueryServer, ATokenFromOnePortIsRefusedFromAnother)
{
	QueryServer srv(21620);
	Udp a, b;
	a.send(srv.port, kQuery);
	const std::vector<u8> ch = a.recv();
	ASSERT_EQ(ch.size(), 17u);
	s_FakeMs += 5000;
	LogMark mark;
	b.send(srv.port, authFrom(ch));
	EXPECT_TRUE(b.recv(50).empty());
	EXPECT_EQ(mark.count("NET: query from 127.0.0.1:"), 1u);
	a.send(srv.port, authFrom(ch));
	EXPECT_FALSE(a.recv().empty()) << "the port it was issued to";
}

TEST(NetQueryServer, OtherLengthsAndDisabledQueriesGetNoAnswer)
{
	{
		QueryServer srv(21630);
		Udp a;
		std::vector<u8> six = kQuery;
		six.push_back(0);
		a.send(srv.port, six);
		EXPECT_TRUE(a.recv(50).empty());
	}
	{
		QueryServer srv(21631, true, 0);
		Udp a;
		LogMark mark;
		a.send(srv.port, kQuery);
		EXPECT_TRUE(a.recv(50).empty()) << "AllowInfoQuery 0";
		EXPECT_EQ(mark.count("NET: query"), 0u);
	}
}

TEST(NetQueryRate, ACollidingNetworkSeenLessThanASecondAgoIsNotTakenOver)
{
	/* Two /24 networks that share an entry, found by python's own copy of the
	 * table's mixing function. */
	const char *script = QV_PYTHON3 " -c \"\n"
		"M=0xFFFFFFFF\n"
		"def idx(k):\n"
		"  h=(k^(k>>16)); h=(h*0x7FEB352D)&M; h^=h>>15; h=(h*0x846CA68B)&M; return (h^(h>>16))&0xFF\n"
		"want=idx(10|(1<<8)|(1<<16))\n"
		"for c in range(2,256):\n"
		"  for b in range(256):\n"
		"    if idx(10|(b<<8)|(c<<16))==want: print('10.%d.%d.9'%(b,c)); raise SystemExit\n"
		"\"";
	FILE *p = popen(script, "r");
	char line[64] = "";
	ASSERT_TRUE(p && fgets(line, sizeof(line), p));
	pclose(p);
	line[strcspn(line, "\n")] = '\0';
	netServerQueryReset();
	u32 (*saved)(void) = g_NetMsClock;
	g_NetMsClock = fakeMs;
	ENetAddress a = {ip("10.1.1.9"), 1}, b = {ip(line), 1}, a2 = {ip("10.1.1.200"), 2};
	EXPECT_EQ(netServerAddrSubnet24(&a), netServerAddrSubnet24(&a2));
	EXPECT_EQ(netServerQueryRateAllow(&a), 1);
	s_FakeMs += 10;
	EXPECT_EQ(netServerQueryRateAllow(&b), 1) << line << " collides but is let through";
	EXPECT_EQ(netServerQueryRateAllow(&a2), 0) << "the entry still holds 10.1.1.0/24";
	s_FakeMs += 1000;
	EXPECT_EQ(netServerQueryRateAllow(&b), 1) << "a stale entry is taken over";
	EXPECT_EQ(netServerQueryRateAllow(&a2), 1) << "and taken back";
	g_NetMsClock = saved;
}

// [SECTION] client side

std::vector<u8> response(const char *mode, const char *host, bool cut = false)
{
	std::vector<u8> mem(512);
	netbuf b = {mem.data(), (u32)mem.size(), 0, 0, 0};
	netbufWriteData(&b, "QVQM\x01", 5);
	netbufWriteU16(&b, 0);
	netbufWriteU32(&b, 51);
	netbufWriteU8(&b, 2);
	netbufWriteU8(&b, 3);
	netbufWriteU8(&b, 8);
	netbufWriteU8(&b, 7);
	netbufWriteStr(&b, mode);
	netbufWriteStr(&b, host);
	mem.resize(cut ? b.wp - 2 : b.wp);
	return mem;
}

void setRecent(std::initializer_list<const char *> addrs)
{
	memset(g_NetRecentServers, 0, sizeof(g_NetRecentServers));
	g_NetNumRecentServers = 0;
	for (const char *a : addrs) {
		netRecentServerAdd(a);
	}
}

TEST(NetQueryClient, AnswersMatchEntriesByParsedAddressAndPort)
{
	struct Case {
		const char *stored;
		const char *from;
		bool matched;
	};
	const Case cases[] = {
		{"127.0.0.1:21700", "127.0.0.1:21700", true},
		{"10.0.0.5", "10.0.0.5:27100", true},
		{" 10.0.0.5:27100 ", "10.0.0.5:27100", true},
		{"10.0.0.5:27101", "10.0.0.5:27100", false},
		{"10.0.0.6", "10.0.0.5:27100", false},
	};
	for (const Case &c : cases) {
		setRecent({c.stored});
		ASSERT_EQ(g_NetNumRecentServers, 1) << c.stored;
		const std::vector<u8> r = response("base:combat", "host\x1b[1mname-too-long");
		netRecentServerUpdate(c.from, r.data(), (u32)r.size());
		const netrecentserver &e = g_NetRecentServers[0];
		EXPECT_EQ(e.online, c.matched ? 1 : 0) << c.stored << " <- " << c.from;
		if (c.matched) {
			EXPECT_EQ(e.protocol, 51u);
			EXPECT_EQ(e.flags, 2);
			EXPECT_EQ(e.numclients, 3);
			EXPECT_EQ(e.maxclients, 8);
			EXPECT_EQ(e.stagenum, 7);
			EXPECT_STREQ(e.scenario_id, "base:combat");
			EXPECT_STREQ(e.hostname, "host[1mname-to") << "14 characters, no control characters";
		}
	}
}

TEST(NetQueryClient, ShortAndMalformedAnswersChangeNothing)
{
	setRecent({"127.0.0.1:21701"});
	const std::vector<u8> r = response("base:combat", "h");
	LogMark mark;
	netRecentServerUpdate("127.0.0.1:21701", r.data(), 11);
	EXPECT_EQ(mark.count("malformed"), 0u) << "11 bytes are ignored without a word";
	const std::vector<u8> cut = response("base:combat", "host", true);
	netRecentServerUpdate("127.0.0.1:21701", cut.data(), (u32)cut.size());
	EXPECT_EQ(mark.count("NET: ignoring malformed recent-server response from 127.0.0.1:21701"), 1u);
	EXPECT_EQ(g_NetRecentServers[0].online, 0);
	EXPECT_EQ(g_NetRecentServers[0].protocol, 0u);
}

TEST(NetQueryClient, APassAgainstOurServerMarksItOnlineWithoutBlocking)
{
	QueryServer srv(21702, false);
	setRecent({"127.0.0.1:21702", "127.0.0.1:21799", "not-an-address"});
	LogMark mark;
	netQueryRecentServers();
	EXPECT_EQ(netQueryPassInFlight(), 1);
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (!g_NetRecentServers[0].online && std::chrono::steady_clock::now() < end) {
		netStartFrame();
		netEndFrame();
		netPollRecentServers();
	}
	EXPECT_EQ(g_NetRecentServers[0].online, 1);
	EXPECT_EQ(g_NetRecentServers[0].maxclients, 8);
	EXPECT_EQ(g_NetRecentServers[0].protocol, 51u);
	EXPECT_EQ(g_NetRecentServers[1].online, 0) << "nobody listens there";
	EXPECT_EQ(mark.count("NET: query (authenticated) from 127.0.0.1:"), 1u);
}

TEST(NetQueryClient, ThePassEndsTwoSecondsAfterItsStart)
{
	u32 (*saved)(void) = g_NetMsClock;
	g_NetMsClock = fakeMs;
	setRecent({"127.0.0.1:21703"});
	netQueryRecentServersAsync();
	ASSERT_EQ(netQueryPassInFlight(), 1);
	s_FakeMs += NETQUERY_PASS_MS - 1;
	netPollRecentServers();
	EXPECT_EQ(netQueryPassInFlight(), 1);
	s_FakeMs += 1;
	netPollRecentServers();
	EXPECT_EQ(netQueryPassInFlight(), 0);
	setRecent({});
	netQueryRecentServersAsync();
	EXPECT_EQ(netQueryPassInFlight(), 0) << "nothing to ask";
	g_NetMsClock = saved;
}

TEST(NetQueryClient, AChallengeIsAnsweredWithItsTokenOnly)
{
	Udp server, client;
	const u16 sport = platUdpLocalPort(server.sock);
	std::vector<u8> ch = {'Q', 'V', 'Q', 'M', 1, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8};
	EXPECT_EQ(netClientHandleQueryChallenge(client.sock, ip("127.0.0.1"), sport, ch.data(), 17), 1);
	u8 buf[64];
	u32 a = 0;
	u16 p = 0;
	s32 n = 0;
	for (s32 i = 0; i < 1000 && n <= 0; i++) {
		n = platUdpRecvFrom(server.sock, buf, sizeof(buf), &a, &p);
	}
	ASSERT_EQ(n, 13);
	EXPECT_EQ(memcmp(buf, "QVQM\x01\x01\x02\x03\x04\x05\x06\x07\x08", 13), 0);
	ch[6] = 0;
	EXPECT_EQ(netClientHandleQueryChallenge(client.sock, ip("127.0.0.1"), sport, ch.data(), 17), 0);
	EXPECT_EQ(netClientHandleQueryChallenge(client.sock, ip("127.0.0.1"), sport, ch.data(), 16), 0);
}

} // namespace
