// Feeds arbitrary datagrams to the server's connectionless intercept (from
// a loopback sender, on a real host whose answers go to the discard port)
// and to the client's answer reader over a one-entry recent list. The first
// byte picks the side and how far the fake clocks move.
#include <enet/enet.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "fuzz_seeds.h"
#include "net_internal.h"
#include "net_platform.h"
#include "netquery.h"
#include "system.h"

static u32 s_Ms = 1;
static u64 s_Wall = 1800000000ull;
static ENetHost *s_Host;
static s32 s_Sock = -1;

static u32 fuzzMs(void)
{
	return s_Ms;
}

static u64 fuzzWall(void)
{
	return s_Wall;
}

static void writeSeeds(void)
{
	fuzzseeds::writeSeed("query", {0x00, 'Q', 'V', 'Q', 'M', 1});
	fuzzseeds::writeSeed("auth", {0x01, 'Q', 'V', 'Q', 'M', 1, 1, 2, 3, 4, 5, 6, 7, 8});
	fuzzseeds::writeSeed("punch", {0x02, 'Q', 'V', 'P', 'H', 1, 0, 0, 0, 0, 0, 0});
	fuzzseeds::writeSeed("answer", {0x81, 'Q', 'V', 'Q', 'M', 1, 0, 0, 51, 0, 0, 0, 2, 3, 8, 7, 12, 0, 'b', 'a', 's',
		'e', ':', 'c', 'o', 'm', 'b', 'a', 't', 0, 2, 0, 'h', 0});
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	g_NetResolveIPv4 = [](const char *, u32 *) { return (s32)PLAT_RESOLVE_FAILED; };
	g_NetMsClock = fuzzMs;
	g_NetWallSeconds = fuzzWall;
	sysLogSetVerbose(0);
	enet_initialize();
	ENetAddress a;
	enet_address_set_host_ip(&a, "127.0.0.1");
	a.port = 0;
	s_Host = enet_host_create(&a, 2, 3, 0, 0);
	s_Sock = platUdpOpen(0, 0);
	g_NetInit = 1;
	return fuzzseeds::initialize(argc, argv, "netquery", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	const u8 sel = data[0];
	std::vector<u8> d(data + 1, data + size);
	s_Ms += (u32)(sel & 0x3F) * 100;
	s_Wall += (sel & 0x3F);
	if (!(sel & 0x80)) {
		ENetAddress from;
		enet_address_set_host_ip(&from, "127.0.0.1");
		from.port = 9;
		if (sel & 0x40) {
			netServerQueryReset();
		}
		netServerConnectionlessPacket(s_Host, &from, d.data(), (u32)d.size());
		return 0;
	}
	memset(g_NetRecentServers, 0, sizeof(g_NetRecentServers));
	g_NetNumRecentServers = 0;
	netRecentServerAdd((sel & 0x40) ? "127.0.0.1" : "127.0.0.1:9");
	netRecentServerUpdate("127.0.0.1:27100", d.data(), (u32)d.size());
	netRecentServerUpdate("127.0.0.1:9", d.data(), (u32)d.size());
	u32 lo = 0;
	platParseIPv4("127.0.0.1", &lo);
	netClientHandleQueryChallenge(s_Sock, lo, 9, d.data(), (u32)d.size());
	return 0;
}
