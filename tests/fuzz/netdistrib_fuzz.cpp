// Feeds arbitrary bytes to the distribution's outside-data readers. The first
// byte picks the target: 0 the client's packet readers (catalog info, BEGIN,
// CHUNK, END through the dispatcher, with two ids already asked for so BEGIN
// and CHUNK reach the receive slots), 1 the server's CLC_CATALOG_DIFF, 2 the
// component archive unpacker (into a folder below the working directory),
// 3 the crash-state text. A few network frames run after a packet so the
// kept-END and idle timers see it. State is reset per input.
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "fuzz_seeds.h"
#include "net_internal.h"
#include "net_platform.h"
#include "netdistrib_internal.h"
#include "system.h"

static std::string s_Dir;

static const char *fuzzModsDir(void)
{
	return s_Dir.c_str();
}

static void writeSeeds(void)
{
	fuzzseeds::writeSeed("info", {0x00, SVC_CATALOG_INFO, 1, 0, 0, 0, 1, 0, 4, 0, 'f', ':', 'a', 0, 2, 0, 'w', 0});
	fuzzseeds::writeSeed("begin", {0x00, SVC_DISTRIB_BEGIN, 4, 0, 'f', ':', 'a', 0, 2, 0, 'w', 0, 1, 0, 0, 0, 10, 0, 0,
		0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
		30, 31, 32, SVC_DISTRIB_CHUNK, 4, 0, 'f', ':', 'a', 0, 0, 0, 1, 2, 0, 0x78, 0x9c, SVC_DISTRIB_END, 4, 0, 'f',
		':', 'a', 0, 1});
	fuzzseeds::writeSeed("diff", {0x01, CLC_CATALOG_DIFF, 1, 2, 0, 4, 0, 'f', ':', 'a', 0, 1, 0, 0});
	fuzzseeds::writeSeed("qvca", {0x02, 'Q', 'V', 'C', 'A', 2, 0, 4, 0, 'a', '/', 'b', 0, 1, 0, 0, 0, 'x', 4, 0, '.',
		'.', '/', 0, 0, 0, 0, 0});
	fuzzseeds::writeSeed("crash", {0x03, '[', 'c', 'r', 'a', 's', 'h', '_', 'r', 'e', 'c', 'o', 'v', 'e', 'r', 'y',
		']', '\n', 'c', 'r', 'a', 's', 'h', '_', 'c', 'o', 'u', 'n', 't', '=', '2', '\n', 's', 'u', 's', 'p', 'e', 'c',
		't', '=', 'f', ':', 'a', '\n'});
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	g_NetResolveIPv4 = [](const char *, u32 *) { return (s32)PLAT_RESOLVE_FAILED; };
	sysLogSetVerbose(0);
	s_Dir = fuzzseeds::scratchDir("netdistrib_mods");
	g_DistribModsDir = fuzzModsDir;
	assetCatalogInit();
	return fuzzseeds::initialize(argc, argv, "netdistrib", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	const u8 sel = data[0];
	std::vector<u8> body(data + 1, data + size);
	switch (sel & 3) {
	case 0:
	case 1: {
		netClientResetAll();
		g_NetTick = 1000;
		netDistribInit();
		netclient *cl;
		if ((sel & 3) == 0) {
			g_NetMode = NETMODE_CLIENT;
			cl = &g_NetClients[NET_LOCAL_RECORD];
			cl->state = CLSTATE_PREPARING;
			g_NetLocalClient = cl;
			const char ids[2][64] = {"f:a", "f:b"};
			netDistribClientExpectManifestIds(ids, 2);
		} else {
			g_NetMode = NETMODE_SERVER;
			g_NetLocalClient = nullptr;
			cl = &g_NetClients[1];
			cl->state = CLSTATE_LOBBY;
		}
		netDispatchPacket(cl, body.data(), (u32)body.size());
		for (s32 f = 0; f < ((sel >> 2) & 3); f++) {
			g_NetTick += 700;
			netDistribTick();
		}
		netDistribInit();
		g_NetMode = NETMODE_NONE;
		g_NetLocalClient = nullptr;
		break;
	}
	case 2: {
		const std::string target = s_Dir + "/unpack";
		mkdir(target.c_str(), 0755);
		distribUnpackArchive(body.data(), (u32)body.size(), target.c_str());
		break;
	}
	default: {
		s32 count = 0;
		char suspect[64];
		distribParseCrashState((const char *)body.data(), (u32)body.size(), &count, suspect);
		break;
	}
	}
	return 0;
}
