// Address text: parsing with its IPv4-only rule, formatting, the stored
// address rule, the recent-server list and the clean-up of loaded settings.
#include <gtest/gtest.h>

#include <enet/enet.h>
#include <string.h>

#include <string>

#include "log_fixture.h"
#include "net_internal.h"
#include "net_platform.h"

namespace {

// The octets are copied in written order, so the u32 holds them in network byte order in memory
// whatever the host's endianness, which is the form ENetAddress keeps in host.
u32 ip4(u8 a, u8 b, u8 c, u8 d)
{
	const u8 bytes[4] = {a, b, c, d};
	u32 v;
	memcpy(&v, bytes, 4);
	return v;
}

/* Names resolve here without the system resolver (no query leaves the
 * machine): one name with an IPv4 address, one with only IPv6. */
s32 stubResolve(const char *host, u32 *out)
{
	if (strcmp(host, "game.test") == 0) {
		*out = ip4(10, 9, 8, 7);
		return PLAT_RESOLVE_OK;
	}
	// Three outcomes stay distinct because the parser logs the missing-IPv4 line for v6only.test,
	// while unknown.test is refused with no log line required.
	return strcmp(host, "v6only.test") == 0 ? PLAT_RESOLVE_IPV6_ONLY : PLAT_RESOLVE_FAILED;
}

TEST(NetAddr, ParsesAndRefusesAddressText)
{
	s32 (*saved)(const char *, u32 *) = g_NetResolveIPv4;
	// The resolver is a global function pointer, so the stub stays in force for the whole process
	// until the saved one is put back.
	g_NetResolveIPv4 = stubResolve;
	struct Case {
		const char *text;
		s32 ok;
		u32 host;
		u16 port;
		const char *logged; /* an error line that must appear, or null */
	};
	// Text without a port gets 27100. Port digits are read up to the first other character, so
	// "27a" gives 27, while 0 and 70000 are refused. Two or more colons mark IPv6 even without
	// brackets.
	const Case cases[] = {
		{"127.0.0.1", 1, ip4(127, 0, 0, 1), 27100, nullptr},
		{"127.0.0.1:4000", 1, ip4(127, 0, 0, 1), 4000, nullptr},
		{"10.1.2.3:65535", 1, ip4(10, 1, 2, 3), 65535, nullptr},
		{"game.test:27a", 1, ip4(10, 9, 8, 7), 27, nullptr},
		{"game.test", 1, ip4(10, 9, 8, 7), 27100, nullptr},
		{"v6only.test:27100", 0, 0, 0, "NET: `v6only.test:27100` has no IPv4 address"},
		{"1.2.3.4:0", 0, 0, 0, nullptr},
		{"1.2.3.4:70000", 0, 0, 0, nullptr},
		{"", 0, 0, 0, nullptr},
		{":27100", 0, 0, 0, nullptr},
		{"[::1]:27100", 0, 0, 0, "NET: `[::1]:27100` is an IPv6 address; only IPv4 is supported"},
		{"::1", 0, 0, 0, "NET: `::1` is an IPv6 address; only IPv4 is supported"},
		{"fe80::1:5", 0, 0, 0, "is an IPv6 address"},
		{"unknown.test:27100", 0, 0, 0, nullptr},
		{"[::1]", 0, 0, 0, "NET: `[::1]` is an IPv6 address; only IPv4 is supported"},
	};
	for (const Case &c : cases) {
		// A fresh mark for each case keeps the counts apart: several rows log "is an IPv6
		// address", yet each expects exactly one line.
		LogMark mark;
		ENetAddress a;
		// The filler would show up as port 52428 if a successful parse left the field unwritten.
		memset(&a, 0xCC, sizeof(a));
		EXPECT_EQ(netParseAddr(&a, c.text), c.ok) << c.text;
		if (c.ok) {
			EXPECT_EQ(a.host, c.host) << c.text;
			EXPECT_EQ(a.port, c.port) << c.text;
		}
		if (c.logged) {
			EXPECT_EQ(mark.count(c.logged), 1u) << c.text;
		}
	}
	// The checks in the loop are EXPECTs, which do not return, so a failed case still reaches this
	// restore.
	g_NetResolveIPv4 = saved;
	/* The system resolver answers "localhost" from the hosts file. */
	ENetAddress a;
	ASSERT_EQ(netParseAddr(&a, "localhost:27a"), 1);
	EXPECT_EQ(a.host, ip4(127, 0, 0, 1));
	EXPECT_EQ(a.port, 27);
}

TEST(NetAddr, FormatsDottedWithPortInTwoAlternatingBuffers)
{
	ENetAddress a{ip4(192, 168, 0, 7), 27100};
	ENetAddress b{ip4(10, 0, 0, 1), 1};
	const char *fa = netFormatAddr(&a);
	const char *fb = netFormatAddr(&b);
	EXPECT_STREQ(fa, "192.168.0.7:27100");
	EXPECT_STREQ(fb, "10.0.0.1:1") ;
	EXPECT_NE(fa, fb);
	EXPECT_EQ(netFormatAddr(nullptr), nullptr);
}

TEST(NetAddr, StoredAddressRule)
{
	struct Case {
		const char *text;
		s32 valid;
	};
	// This rule is stricter than parsing: names are refused and "27100x" fails, where netParseAddr
	// would stop at the x. Outer spaces and a missing port are accepted.
	const Case cases[] = {
		{" 10.0.0.5:27100 ", 1},
		{"0.0.0.1", 1},
		{"127.0.0.1:27100", 1},
		{"0.0.0.0", 0},
		{"256.1.1.1", 0},
		{"10.0.0.5:0", 0},
		{"10.0.0.5:65536", 0},
		{"host:27100", 0},
		{"10.0.0.5:27100x", 0},
		{"10.0.0", 0},
		{"[::1]:27100", 0},
		{"", 0},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(netStoredAddrIsValid(c.text), c.valid) << "'" << c.text << "'";
	}
}

TEST(NetAddr, RecentListKeepsEightNewestWithoutCaseDuplicates)
{
	// The list and its count are globals shared with the other tests, so both are reset here.
	memset(g_NetRecentServers, 0, sizeof(g_NetRecentServers));
	g_NetNumRecentServers = 0;
	for (s32 i = 1; i <= 8; i++) {
		netRecentServerAdd(("10.0.0." + std::to_string(i)).c_str());
	}
	EXPECT_EQ(g_NetNumRecentServers, 8);
	netRecentServerAdd("10.0.0.9:27100");
	EXPECT_EQ(g_NetNumRecentServers, 8);
	EXPECT_STREQ(g_NetRecentServers[0].addr, "10.0.0.2") << "the ninth drops the first";
	EXPECT_STREQ(g_NetRecentServers[7].addr, "10.0.0.9:27100");
	netRecentServerAdd("10.0.0.9:27100");
	netRecentServerAdd("");
	EXPECT_EQ(g_NetNumRecentServers, 8);
	EXPECT_STREQ(g_NetRecentServers[0].addr, "10.0.0.2");
	LogMark mark;
	netRecentServerAdd("example.org:27100");
	EXPECT_EQ(mark.count("NET: not storing invalid recent server address `example.org:27100`"), 1u);
	EXPECT_STREQ(g_NetRecentServers[0].addr, "10.0.0.2");
}

TEST(NetAddr, LoadedAddressesAreCleanedAndCompacted)
{
	memset(g_NetRecentServers, 0, sizeof(g_NetRecentServers));
	strcpy(g_NetRecentServers[0].addr, "10.0.0.1");
	strcpy(g_NetRecentServers[1].addr, "evil.example:1");
	strcpy(g_NetRecentServers[1].hostname, "x");
	strcpy(g_NetRecentServers[2].addr, "10.0.0.3:4000");
	strcpy(g_NetRecentServers[2].hostname, "host3");
	strcpy(g_NetRecentServers[3].addr, "");
	strcpy(g_NetRecentServers[4].addr, "10.0.0.5"); /* beyond the count: not read */
	// Of entries 0 to 3, the name in 1 and the empty 3 go, so 0 and 2 remain and the count becomes
	// 2.
	g_NetNumRecentServers = 4;
	strcpy(g_NetLastJoinAddr, "play.example:27100");
	LogMark mark;
	netConfigSanitizeLoadedAddresses();
	EXPECT_EQ(mark.count("NET: clearing invalid stored LastJoinAddr"), 1u);
	EXPECT_STREQ(g_NetLastJoinAddr, "");
	// The logged number is the index before compaction.
	EXPECT_EQ(mark.count("NET: dropping invalid stored recent server entry 1"), 1u);
	EXPECT_EQ(g_NetNumRecentServers, 2);
	EXPECT_STREQ(g_NetRecentServers[0].addr, "10.0.0.1");
	EXPECT_STREQ(g_NetRecentServers[1].addr, "10.0.0.3:4000");
	// The hostname moves down with its address; otherwise slot 1 would keep the dropped entry's
	// "x".
	EXPECT_STREQ(g_NetRecentServers[1].hostname, "host3");
	// Slots past the new count must be blank too, including slot 4, which held an address outside
	// the old count.
	for (s32 i = 2; i < 8; i++) {
		EXPECT_STREQ(g_NetRecentServers[i].addr, "") << i;
	}
}

} // namespace
