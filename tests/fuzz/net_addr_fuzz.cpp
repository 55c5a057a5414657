// Feeds arbitrary text to the address parsers: parsing (host names resolve
// to nothing, so no query leaves the process), the stored-address rule, the
// recent-server list and the clean-up of loaded addresses.
#include <enet/enet.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "fuzz_seeds.h"
#include "net_internal.h"
#include "net_platform.h"

static void writeSeeds(void)
{
	for (const char *s : {"127.0.0.1:27100", " 10.0.0.5:27100 ", "[::1]:27100", "::1", "host:27a", "1.2.3.4:70000",
			 "0.0.0.0", "256.1.1.1", "[1:2]", ":", "a:b:c:1"}) {
		fuzzseeds::writeSeed(std::to_string(std::hash<std::string>()(s)).c_str(),
			std::vector<uint8_t>(s, s + strlen(s)));
	}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	g_NetResolveIPv4 = [](const char *host, u32 *out) {
		*out = 0x0100007F;
		return host[0] == 'v' ? (s32)PLAT_RESOLVE_IPV6_ONLY : host[0] == 'o' ? (s32)PLAT_RESOLVE_OK : (s32)PLAT_RESOLVE_FAILED;
	};
	return fuzzseeds::initialize(argc, argv, "net_addr", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string text((const char *)data, size);
	text = text.c_str(); /* up to the first NUL, as C text arrives */
	ENetAddress a;
	if (netParseAddr(&a, text.c_str())) {
		netFormatAddr(&a);
	}
	netStoredAddrIsValid(text.c_str());
	netRecentServerAdd(text.c_str());
	snprintf(g_NetLastJoinAddr, NET_ADDR_MAX, "%s", text.c_str());
	snprintf(g_NetRecentServers[size % 8].addr, NET_ADDR_MAX, "%s", text.c_str());
	g_NetNumRecentServers = (s32)(size % 10) - 1;
	netConfigSanitizeLoadedAddresses();
	return 0;
}
