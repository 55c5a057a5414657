/*
 * Server queries, both sides.
 *
 * A server answers connectionless datagrams beginning "QVQM" 0x01 on its
 * game port, beside ENet, so clients can list their recent servers without
 * connecting. To keep the port from reflecting traffic at a spoofed
 * address, the answer goes only to an address that proved it receives:
 *
 *   query (5 bytes)  ->  challenge (17: magic, 0xFFFFFFFF, u64 token)
 *   authenticated query (13: magic, token)  ->  response (at most 512)
 *
 * The token is the first 8 bytes of SHA-256 over a per-process random
 * secret, the peer's address in its IPv6-mapped form, its port and the
 * 30-second wall-clock slot; the current and the previous slot are good, so
 * a token lives 30 to 60 s and only for the address and port it was given
 * to. Challenges pass the rate table first: one per second per /24
 * network (256 entries; a colliding network that was seen less than a
 * second ago is let through without taking the entry over). An
 * authenticated query with a good token is answered at once.
 * "QVPH" 0x01 datagrams belong to the hole punch, which checks the same
 * table itself.
 *
 * The response carries a CRC-16 (polynomial 0x1021, initial 0xFFFF, no
 * reflection, no final XOR) over everything before it, the length field at
 * offset 5 included.
 *
 * Client side: a pass sends the 5-byte query to every recent server that
 * parses, answers challenges from those servers, and applies answers to the
 * entry whose parsed address and port (27100 when absent) match the
 * sender's. Nothing blocks: the menu polls the pass every frame and it ends
 * NETQUERY_PASS_MS after it began.
 *
 * Index: [SECTION] clocks and tables, server side, client side.
 */
#include "netquery.h"

#include <enet/enet.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "assetcatalog.h"
#include "framesvc.h"
#include "launchsvc.h"
#include "matchconfig.h"
#include "net_internal.h"
#include "net_platform.h"
#include "platform.h"
#include "qvmain.h"
#include "romdata.h"
#include "sha256.h"
#include "stun.h"
#include "system.h"

static const u8 kQueryMagic[NETQUERY_MAGIC_LEN] = {'Q', 'V', 'Q', 'M', 0x01};
static const u8 kPunchMagic[NETQUERY_MAGIC_LEN] = {'Q', 'V', 'P', 'H', 0x01};

// [SECTION] clocks and tables

static u64 netDefaultWallSeconds(void)
{
	return (u64)time(nullptr);
}

u64 (*g_NetWallSeconds)(void) = netDefaultWallSeconds;

namespace {

struct RateEntry {
	u32 key;
	u32 last;
};

RateEntry s_Rate[256];
u8 s_QuerySecret[32];
bool s_QuerySecretSet;

/* The 16 address bytes of an IPv4 peer in its mapped IPv6 form ::ffff:a.b.c.d. */
void s_mapped(const ENetAddress *addr, u8 *out)
{
	memset(out, 0, 16);
	out[10] = 0xFF;
	out[11] = 0xFF;
	memcpy(out + 12, &addr->host, 4); /* network order: a, b, c, d */
}

u32 s_rateIndex(u32 k)
{
	u32 h = k ^ (k >> 16);
	h *= 0x7FEB352Du;
	h ^= h >> 15;
	h *= 0x846CA68Bu;
	return (h ^ (h >> 16)) & 0xFFu;
}

} // namespace

void netServerQueryReset(void)
{
	memset(s_Rate, 0, sizeof(s_Rate));
}

namespace {

/* The CRC's tables, made at compile time: t[0] the byte table, t[k] a byte
 * followed by k zero bytes, so eight bytes fold into the register with eight
 * independent lookups (the register's two bytes go in with the first two). */
struct Crc16Tables {
	u16 t[8][256];
	constexpr Crc16Tables() : t()
	{
		for (u32 i = 0; i < 256; i++) {
			u16 c = (u16)(i << 8);
			for (s32 b = 0; b < 8; b++) {
				c = (c & 0x8000) ? (u16)((c << 1) ^ 0x1021) : (u16)(c << 1);
			}
			t[0][i] = c;
		}
		for (s32 k = 1; k < 8; k++) {
			for (u32 i = 0; i < 256; i++) {
				const u16 p = t[k - 1][i];
				t[k][i] = (u16)((u16)(p << 8) ^ t[0][p >> 8]);
			}
		}
	}
};
constexpr Crc16Tables kCrc16;

} // namespace

u16 netQueryCrc16(const u8 *data, u32 len)
{
	const u16(*t)[256] = kCrc16.t;
	u16 crc = 0xFFFF;
	u32 i = 0;
	for (; i + 8 <= len; i += 8) {
		const u8 *d = data + i;
		crc = (u16)(t[7][(crc >> 8) ^ d[0]] ^ t[6][(crc & 0xFF) ^ d[1]] ^ t[5][d[2]] ^ t[4][d[3]] ^ t[3][d[4]] ^
			t[2][d[5]] ^ t[1][d[6]] ^ t[0][d[7]]);
	}
	for (; i < len; i++) {
		crc = (u16)((crc << 8) ^ t[0][((crc >> 8) ^ data[i]) & 0xFF]);
	}
	return crc;
}

// [SECTION] server side

u32 netServerAddrSubnet24(const ENetAddress *addr)
{
	u8 m[16];
	s_mapped(addr, m);
	return (u32)m[12] | (u32)m[13] << 8 | (u32)m[14] << 16;
}

s32 netServerQueryRateAllow(const ENetAddress *addr)
{
	if (!addr) {
		return 0;
	}
	const u32 key = netServerAddrSubnet24(addr);
	RateEntry &e = s_Rate[s_rateIndex(key)];
	const u32 now = g_NetMsClock();
	if (e.key != key) {
		if (e.key != 0 && now - e.last < 1000) {
			return 1; /* another network's fresh entry is not taken over */
		}
		e.key = key;
		e.last = now;
		return 1;
	}
	if (now - e.last < 1000) {
		return 0;
	}
	e.last = now;
	return 1;
}

void netServerEnsureQuerySecret(void)
{
	if (s_QuerySecretSet) {
		return;
	}
	if (platRandomBytes(s_QuerySecret, sizeof(s_QuerySecret)) != 0) {
		/* No system randomness: a digest of whatever differs between runs. */
		sysLogPrintf(LOG_WARNING, "NET: no system random source for the query secret; using clocks");
		u32 block[8];
		block[0] = (u32)g_NetWallSeconds();
		block[1] = platMilliseconds();
		block[2] = (u32)(uintptr_t)s_QuerySecret;
		block[3] = (u32)(uintptr_t)&netServerEnsureQuerySecret;
		block[4] = (u32)sysGetMicroseconds();
		block[5] = (u32)platGetPid();
		block[6] = (u32)(sysGetMicroseconds() >> 32);
		block[7] = (u32)clock();
		sha256Hash(block, sizeof(block), s_QuerySecret);
	}
	s_QuerySecretSet = true;
}

void netServerComputeQueryToken(const ENetAddress *addr, u64 slot, u64 *out)
{
	netServerEnsureQuerySecret();
	u8 block[32 + 16 + 2 + 8];
	memcpy(block, s_QuerySecret, 32);
	s_mapped(addr, block + 32);
	block[48] = (u8)(addr->port & 0xFF);
	block[49] = (u8)(addr->port >> 8);
	for (s32 i = 0; i < 8; i++) {
		block[50 + i] = (u8)(slot >> (8 * i));
	}
	u8 digest[32];
	sha256Hash(block, sizeof(block), digest);
	u64 v = 0;
	for (s32 i = 7; i >= 0; i--) {
		v = v << 8 | digest[i];
	}
	*out = v;
}

static void s_sendTo(ENetHost *host, const ENetAddress *addr, const u8 *data, u32 len)
{
	if (!host || host->socket == ENET_SOCKET_NULL) {
		return;
	}
	ENetBuffer b;
	b.data = (void *)data;
	b.dataLength = len;
	enet_socket_send(host->socket, addr, &b, 1);
}

void netServerSendQueryChallenge(ENetHost *host, const ENetAddress *addr)
{
	u64 token = 0;
	netServerComputeQueryToken(addr, g_NetWallSeconds() / 30, &token);
	u8 out[NETQUERY_CHALLENGE_LEN];
	netbuf b = {out, sizeof(out), 0, 0, 0};
	netbufWriteData(&b, kQueryMagic, NETQUERY_MAGIC_LEN);
	netbufWriteU32(&b, 0xFFFFFFFFu);
	netbufWriteU64(&b, token);
	s_sendTo(host, addr, out, b.wp);
}

s32 netServerVerifyQueryToken(const ENetAddress *addr, const u8 *token)
{
	const u64 slot = g_NetWallSeconds() / 30;
	u8 given[8];
	memcpy(given, token, 8);
	s32 ok = 0;
	for (u64 back = 0; back < 2 && back <= slot; back++) {
		u64 want = 0;
		netServerComputeQueryToken(addr, slot - back, &want);
		u8 diff = 0; /* every byte compared: no early way out */
		for (s32 i = 0; i < 8; i++) {
			diff |= (u8)((u8)(want >> (8 * i)) ^ given[i]);
		}
		ok |= diff == 0;
	}
	return ok;
}

static const char *s_gameModeId(void)
{
	if (g_MatchConfig.scenario_id[0]) {
		return g_MatchConfig.scenario_id;
	}
	const char *id = catalogGameModeIdByScenarioIndex(g_MpSetup.scenario);
	return id && *id ? id : "base:combat";
}

u32 netServerBuildQueryResponse(u8 *out)
{
	netbuf b = {out, NETQUERY_RESPONSE_MAX, 0, 0, 0};
	netbufWriteData(&b, kQueryMagic, NETQUERY_MAGIC_LEN);
	netbufWriteU16(&b, 0);
	netbufWriteU32(&b, NETQUERY_PROTOCOL);
	u8 flags = 0;
	if (!g_NetDedicated && g_NetLocalClient && g_NetLocalClient->state >= CLSTATE_GAME) {
		flags |= 0x1;
	}
	if (g_MpSetup.options & MPOPTION_TEAMSENABLED) {
		flags |= 0x2;
	}
	netbufWriteU8(&b, flags);
	netbufWriteU8(&b, (u8)g_NetNumClients);
	netbufWriteU8(&b, (u8)g_NetMaxClients);
	netbufWriteU8(&b, (u8)g_StageNum);
	netbufWriteStr(&b, s_gameModeId());
	netbufWriteStr(&b, !g_NetDedicated && g_NetLocalClient ? g_NetLocalClient->settings.name : "");
	netbufWriteStr(&b, g_RomName ? g_RomName : "");
	netbufWriteStr(&b, netActiveModDirName());
	char pub[96] = "";
	const char *upnp = netUpnpIsActive() ? netUpnpGetExternalIP() : nullptr;
	if (upnp && *upnp) {
		snprintf(pub, sizeof(pub), "%.64s:%u", upnp, g_NetServerPort);
	} else if (stunGetStatus() == STUN_STATUS_DONE) {
		const char *ip = stunGetExternalIP();
		if (ip && *ip) {
			snprintf(pub, sizeof(pub), "%.64s:%u", ip, (u32)stunGetExternalPort());
		}
	}
	netbufWriteStr(&b, pub);
	netbufWriteU16(&b, 0);
	if (b.error) {
		return b.wp; /* cut at the first field that did not fit: no length, no checksum */
	}
	const u32 len = b.wp;
	out[5] = (u8)(len & 0xFF);
	out[6] = (u8)(len >> 8);
	const u16 crc = netQueryCrc16(out, len - 2);
	out[len - 2] = (u8)(crc & 0xFF);
	out[len - 1] = (u8)(crc >> 8);
	return len;
}

void netServerQueryResponse(ENetHost *host, const ENetAddress *addr)
{
	u8 out[NETQUERY_RESPONSE_MAX];
	const u32 len = netServerBuildQueryResponse(out);
	s_sendTo(host, addr, out, len);
}

s32 netServerConnectionlessPacket(ENetHost *host, const ENetAddress *from, const u8 *data, u32 len)
{
	if (!data || !from || len < NETQUERY_MAGIC_LEN) {
		return 0;
	}
	if (memcmp(data, kQueryMagic, NETQUERY_MAGIC_LEN) == 0) {
		if (len == NETQUERY_MAGIC_LEN) {
			if (netServerQueryRateAllow(from)) {
				netServerSendQueryChallenge(host, from);
			}
		} else if (len == NETQUERY_AUTH_LEN) {
			/* A valid token proves the sender receives at its address, and
			 * it answers a challenge the rate table let out moments ago:
			 * checking the table again would refuse every answer that comes
			 * within the second. Bad tokens are what the table holds back. */
			const char *who = netFormatAddr(from);
			if (netServerVerifyQueryToken(from, data + NETQUERY_MAGIC_LEN)) {
				sysLogPrintf(LOG_NOTE | LOGFLAG_NOCON, "NET: query (authenticated) from %s, responding", who);
				netServerQueryResponse(host, from);
			} else if (netServerQueryRateAllow(from)) {
				sysLogPrintf(LOG_WARNING | LOGFLAG_NOCON, "NET: query from %s — bad/expired challenge token, ignoring",
					who);
			}
		}
		return 1;
	}
	if (memcmp(data, kPunchMagic, NETQUERY_MAGIC_LEN) == 0) {
		netServerHandlePunchReq(host, from, data, len);
		return 1;
	}
	return 0;
}

int netServerConnectionlessIntercept(ENetHost *host, ENetEvent *event)
{
	(void)event;
	if (!host) {
		return 0;
	}
	/* The STUN probes go out through this socket: their answers are the
	 * worker's, whether or not queries are answered. */
	if (stunOfferDatagram(host->receivedAddress.host, host->receivedAddress.port, host->receivedData,
			(u32)host->receivedDataLength)) {
		return 1;
	}
	if (!g_NetServerInfoQuery) {
		return 0;
	}
	return netServerConnectionlessPacket(host, &host->receivedAddress, host->receivedData,
		(u32)host->receivedDataLength);
}

// [SECTION] client side

s32 g_NetQuerySocket = -1;

namespace {

bool s_PassInFlight;
u32 s_PassStartMs;

/* The address and port of a recent entry; false when it does not parse. */
bool s_entryAddr(const netrecentserver &e, ENetAddress *out)
{
	if (!e.addr[0] || !netStoredAddrIsValid(e.addr)) {
		return false;
	}
	/* A stored address may carry blanks around it. */
	char text[NET_ADDR_MAX];
	const char *p = e.addr;
	while (*p == ' ' || *p == '\t') {
		p++;
	}
	snprintf(text, sizeof(text), "%s", p);
	size_t n = strlen(text);
	while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) {
		text[--n] = '\0';
	}
	return netParseAddr(out, text) != 0;
}

bool s_fromRecentServer(u32 addr, u16 port)
{
	for (s32 i = 0; i < g_NetNumRecentServers && i < 8; i++) {
		ENetAddress a;
		if (s_entryAddr(g_NetRecentServers[i], &a) && a.host == addr && a.port == port) {
			return true;
		}
	}
	return false;
}

void s_closePass(void)
{
	if (g_NetQuerySocket >= 0) {
		platUdpClose(g_NetQuerySocket);
	}
	g_NetQuerySocket = -1;
	s_PassInFlight = false;
}

} // namespace

s32 netClientHandleQueryChallenge(s32 sock, u32 addr, u16 port, const u8 *data, u32 len)
{
	if (!data || len != NETQUERY_CHALLENGE_LEN || memcmp(data, kQueryMagic, NETQUERY_MAGIC_LEN) != 0 ||
		data[5] != 0xFF || data[6] != 0xFF || data[7] != 0xFF || data[8] != 0xFF) {
		return 0;
	}
	u8 out[NETQUERY_AUTH_LEN];
	memcpy(out, kQueryMagic, NETQUERY_MAGIC_LEN);
	memcpy(out + NETQUERY_MAGIC_LEN, data + 9, 8);
	platUdpSendTo(sock, addr, port, out, sizeof(out));
	return 1;
}

void netQueryRecentServersAsync(void)
{
	s_closePass();
	if (!g_NetInit) {
		return;
	}
	for (s32 i = 0; i < 8; i++) {
		g_NetRecentServers[i].online = 0;
	}
	if (g_NetNumRecentServers <= 0) {
		return;
	}
	g_NetQuerySocket = platUdpOpen(0, 0);
	if (g_NetQuerySocket < 0) {
		sysLogPrintf(LOG_WARNING, "NET: could not open a socket for the server query");
		return;
	}
	for (s32 i = 0; i < g_NetNumRecentServers && i < 8; i++) {
		ENetAddress a;
		if (s_entryAddr(g_NetRecentServers[i], &a)) {
			platUdpSendTo(g_NetQuerySocket, a.host, a.port, kQueryMagic, NETQUERY_MAGIC_LEN);
		}
	}
	s_PassStartMs = g_NetMsClock();
	s_PassInFlight = true;
}

void netQueryRecentServers(void)
{
	netQueryRecentServersAsync();
}

s32 netQueryPassInFlight(void)
{
	return s_PassInFlight ? 1 : 0;
}

void netPollRecentServers(void)
{
	if (!s_PassInFlight) {
		return;
	}
	u8 data[NETQUERY_RESPONSE_MAX];
	for (s32 n = 0; n < 64; n++) {
		u32 addr = 0;
		u16 port = 0;
		const s32 got = platUdpRecvFrom(g_NetQuerySocket, data, sizeof(data), &addr, &port);
		if (got <= 0) {
			break;
		}
		/* Only the servers asked get an answer: nobody else can make us send. */
		if (!s_fromRecentServer(addr, port)) {
			continue;
		}
		if (netClientHandleQueryChallenge(g_NetQuerySocket, addr, port, data, (u32)got)) {
			continue;
		}
		ENetAddress from;
		from.host = addr;
		from.port = port;
		netRecentServerUpdate(netFormatAddr(&from), data, (u32)got);
	}
	if (g_NetMsClock() - s_PassStartMs >= NETQUERY_PASS_MS) {
		s_closePass();
	}
}

void netRecentServerUpdate(const char *addrtext, const u8 *data, u32 len)
{
	if (!addrtext || !data || len <= 11) {
		return;
	}
	ENetAddress from;
	if (!netStoredAddrIsValid(addrtext) || !netParseAddr(&from, addrtext)) {
		return;
	}
	netrecentserver *e = nullptr;
	for (s32 i = 0; i < g_NetNumRecentServers && i < 8; i++) {
		ENetAddress a;
		if (s_entryAddr(g_NetRecentServers[i], &a) && a.host == from.host && a.port == from.port) {
			e = &g_NetRecentServers[i];
			break;
		}
	}
	if (!e) {
		return;
	}
	netbuf b;
	netbufStartReadData(&b, (u8 *)data, len);
	netbufReadSkip(&b, NETQUERY_MAGIC_LEN + 2);
	const u32 protocol = netbufReadU32(&b);
	const u8 flags = netbufReadU8(&b);
	const u8 numclients = netbufReadU8(&b);
	const u8 maxclients = netbufReadU8(&b);
	const u8 stagenum = netbufReadU8(&b);
	const char *mode = netbufReadStr(&b);
	const char *host = netbufReadStr(&b);
	if (b.error || !mode || !host) {
		char clean[NET_ADDR_MAX];
		netSanitizeText(clean, sizeof(clean), addrtext);
		sysLogPrintf(LOG_WARNING, "NET: ignoring malformed recent-server response from %s", clean);
		return;
	}
	e->protocol = protocol;
	e->flags = flags;
	e->numclients = numclients;
	e->maxclients = maxclients;
	e->stagenum = stagenum;
	netSanitizeText(e->scenario_id, sizeof(e->scenario_id), mode);
	const asset_entry *ae = e->scenario_id[0] ? assetCatalogResolve(e->scenario_id) : nullptr;
	e->scenario = ae && ae->type == ASSET_GAMEMODE && ae->runtime_index >= 0 ? (u8)ae->runtime_index : 0;
	netSanitizeText(e->hostname, sizeof(e->hostname), host);
	e->lastresponse = (u32)g_NetWallSeconds();
	e->online = 1;
}
