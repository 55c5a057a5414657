// Feeds arbitrary bytes to the CLC_ADMIN reader (as a server, from a client
// that is or is not an admin), to the client's SVC_ADMIN reader and to the
// ban-file reader with the checks and listings over what it read. The first
// byte picks which, and the admin flag.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "fuzz_seeds.h"
#include "net_internal.h"
#include "net_platform.h"
#include "netadmin.h"
#include "system.h"

static u32 s_Ms = 1;

static u32 fuzzMs(void)
{
	return s_Ms;
}

static void writeSeeds(void)
{
	fuzzseeds::writeSeed("auth", {0x00, 0, 5, 0, 't', 'o', 'k', 'e', 0});
	fuzzseeds::writeSeed("kick", {0x10, 1, 1, 0, 0, 3, 2, 0, 'r', 0, 5, 1, 0, 0});
	fuzzseeds::writeSeed("unban", {0x10, 3, 1, 0, 0, 10, 0, '1', '0', '.', '0', '.', '0', '.', '1', 0});
	fuzzseeds::writeSeed("svc", {0x01, SVC_ADMIN, 0, 3, 0, 'o', 'k', 0});
	const char ban[] = "; c\n10.0.0.1\tn\t17\treason\twith tab\n::1\tx\n";
	std::vector<u8> b = {0x02};
	b.insert(b.end(), ban, ban + sizeof(ban) - 1);
	fuzzseeds::writeSeed("bans", b);
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	g_NetResolveIPv4 = [](const char *, u32 *) { return (s32)PLAT_RESOLVE_FAILED; };
	g_NetMsClock = fuzzMs;
	sysLogSetVerbose(0);
	serverAdminInit("fuzz-admin-token-of-32-characters", "");
	return fuzzseeds::initialize(argc, argv, "netadmin", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	const u8 sel = data[0];
	std::vector<u8> d(data + 1, data + size);
	s_Ms += 1000;
	serverBansReset();
	switch (sel & 0x3) {
	case 0: {
		g_NetMode = NETMODE_SERVER;
		netClientResetAll();
		netclient *cl = &g_NetClients[(sel >> 2) & 3];
		cl->state = CLSTATE_LOBBY;
		cl->is_admin = (sel & 0x10) ? 1 : 0;
		netbuf b;
		netbufStartReadData(&b, d.data(), (u32)d.size());
		while (netbufReadLeft(&b) > 0 && netmsgClcAdminRead(&b, cl) == 0) {
		}
		g_NetMode = NETMODE_NONE;
		break;
	}
	case 1: {
		g_NetMode = NETMODE_CLIENT;
		netClientResetAll();
		netclient *cl = &g_NetClients[NET_LOCAL_RECORD];
		netbufStartReadData(&cl->in, d.data(), (u32)d.size());
		netClientEvReceive(cl);
		g_NetMode = NETMODE_NONE;
		break;
	}
	default: {
		serverBansParse((const char *)d.data(), (u32)d.size());
		serverBansIsBanned("10.0.0.1:27100");
		serverBansIsBanned("[::1]:5");
		char out[ADMIN_LISTING_MAX];
		serverBansList(out, sizeof(out));
		netmsgAdminBanListing(out, sizeof(out));
		netmsgAdminBanListing(out, 64);
		for (s32 i = 0; i < serverBansGetCount(); i++) {
			u8 n[16];
			banAddrParseNormalized(serverBansGetEntry(i)->addr, n);
		}
		break;
	}
	}
	return 0;
}
