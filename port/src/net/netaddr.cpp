/*
 * Address text and the recent-server list.
 *
 * Addresses are IPv4 only: an IPv6 literal, or a host name with no IPv4
 * address, is refused with a clear error and nothing connects. Parsing
 * splits at the last colon ("host:port", "[v6]:port"), takes the port's
 * leading decimal digits (1..65535, 27100 when absent), and resolves host
 * names through the system. Stored addresses (the last join and the recent
 * list in the settings file) must be dotted IPv4 quads with an optional
 * port; host names are never stored.
 */
#include <ctype.h>
#include <enet/enet.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "net_internal.h"
#include "net_platform.h"
#include "system.h"

// Converts typed address text to an ENet address and back, and maintains a list of at most eight
// recent servers. Typed text goes through netParseAddr, which may look names up through this
// pointer; text bound for storage goes through the stricter netStoredAddrIsValid, which never
// resolves. The recent-server functions share the array and its count, and bring the count into
// 0..8 before indexing with it.
s32 (*g_NetResolveIPv4)(const char *host, u32 *out) = platResolveIPv4;

// Oldest entry first; only the first g_NetNumRecentServers are in use.
netrecentserver g_NetRecentServers[8];
s32 g_NetNumRecentServers = 0;

// [SECTION] parsing and formatting

s32 netParseAddr(ENetAddress *out, const char *text)
{
	if (!out || !text || !*text) {
		return 0;
	}
	char copy[256];
	snprintf(copy, sizeof(copy), "%.255s", text);
	char clean[256];
	// For the log lines only; parsing cuts up copy instead.
	netSanitizeText(clean, sizeof(clean), copy);
	char *host = copy;
	const char *porttext = nullptr;
	char *colon = strrchr(copy, ':');
	if (colon && colon > copy) {
		const bool digit = isdigit((unsigned char)colon[1]) != 0;
		// "[::1]:27100" is cut at the bracket, leaving "::1" as host. Without brackets a port
		// needs the text's only colon, so "::1" stays whole and reaches the IPv6 refusal below
		// instead of losing its last digit as a port.
		if (copy[0] == '[' && colon[-1] == ']' && digit) {
			colon[-1] = '\0';
			host = copy + 1;
			porttext = colon + 1;
		} else if (digit && strchr(copy, ':') == colon) {
			*colon = '\0';
			porttext = colon + 1;
		}
	}
	if (!*host) {
		return 0;
	}
	u32 port = NET_DEFAULT_PORT;
	if (porttext) {
		u32 v = 0;
		s32 digits = 0;
		// Six digits at most keep v under 1000000, so it cannot wrap before the range check.
		for (const char *p = porttext; isdigit((unsigned char)*p) && digits < 6; p++, digits++) {
			v = v * 10 + (u32)(*p - '0');
		}
		if (v < 1 || v > 65535) {
			return 0;
		}
		port = v;
	}
	// From here a failure leaves out zeroed except for the port, so it means something only when 1
	// is returned.
	memset(out, 0, sizeof(*out));
	out->port = (enet_uint16)port;
	char inner[256];
	const size_t hl = strlen(host);
	snprintf(inner, sizeof(inner), "%s", host);
	// "[::1]" without a port still has its brackets; they come off for the literal test.
	if (hl >= 2 && host[0] == '[' && host[hl - 1] == ']') {
		snprintf(inner, sizeof(inner), "%.*s", (int)(hl - 2), host + 1);
	}
	if (platIsIPv6Literal(inner)) {
		sysLogPrintf(LOG_ERROR, "NET: `%s` is an IPv6 address; only IPv4 is supported", clean);
		return 0;
	}
	// Catches leftovers such as "host:" or ":27100", where no port was split off.
	if (strchr(host, ':')) {
		return 0; /* neither an address nor a host name */
	}
	u32 ip = 0;
	// Text that starts with a digit but does not parse still goes to the resolver as a name.
	if (isdigit((unsigned char)host[0]) && platParseIPv4(host, &ip)) {
		out->host = ip;
		return 1;
	}
	const s32 rc = g_NetResolveIPv4(host, &ip);
	if (rc == PLAT_RESOLVE_IPV6_ONLY) {
		sysLogPrintf(LOG_ERROR, "NET: `%s` has no IPv4 address", clean);
		return 0;
	}
	if (rc != PLAT_RESOLVE_OK) {
		return 0;
	}
	out->host = ip;
	return 1;
}

// Returns one of two per-thread buffers in turn, so two results can be used together; a third call
// overwrites the first.
const char *netFormatAddr(const ENetAddress *addr)
{
	static thread_local char s_Bufs[2][256];
	static thread_local s32 s_Next;
	if (!addr) {
		return nullptr;
	}
	char *buf = s_Bufs[s_Next];
	s_Next ^= 1;
	const u8 *b = (const u8 *)&addr->host; /* network byte order */
	snprintf(buf, 256, "%u.%u.%u.%u:%u", b[0], b[1], b[2], b[3], (u32)addr->port);
	return buf;
}

s32 netStoredAddrIsValid(const char *text)
{
	if (!text) {
		return 0;
	}
	const char *p = text;
	while (*p == ' ' || *p == '\t') {
		p++;
	}
	u32 parts[4];
	for (s32 i = 0; i < 4; i++) {
		if (!isdigit((unsigned char)*p)) {
			return 0;
		}
		u32 v = 0;
		s32 digits = 0;
		while (isdigit((unsigned char)*p)) {
			// Refusing the fourth digit bounds v at 999.
			if (++digits > 3) {
				return 0;
			}
			v = v * 10 + (u32)(*p++ - '0');
		}
		if (v > 255) {
			return 0;
		}
		parts[i] = v;
		if (i < 3) {
			if (*p != '.') {
				return 0;
			}
			p++;
		}
	}
	if (*p == ':') {
		p++;
		u32 port = 0;
		s32 digits = 0;
		while (isdigit((unsigned char)*p)) {
			if (++digits > 5) {
				return 0;
			}
			port = port * 10 + (u32)(*p++ - '0');
		}
		if (port < 1 || port > 65535) {
			return 0;
		}
	}
	while (*p == ' ' || *p == '\t') {
		p++;
	}
	if (*p) {
		return 0;
	}
	return (parts[0] | parts[1] | parts[2] | parts[3]) != 0;
}

// [SECTION] recent servers

void netRecentServerAdd(const char *addr)
{
	if (!addr || !*addr) {
		return;
	}
	if (!netStoredAddrIsValid(addr)) {
		char clean[NET_ADDR_MAX];
		netSanitizeText(clean, sizeof(clean), addr);
		sysLogPrintf(LOG_WARNING, "NET: not storing invalid recent server address `%s`", clean);
		return;
	}
	if (g_NetNumRecentServers < 0 || g_NetNumRecentServers > 8) {
		g_NetNumRecentServers = 0;
	}
	for (s32 i = 0; i < g_NetNumRecentServers; i++) {
		if (strcasecmp(g_NetRecentServers[i].addr, addr) == 0) {
			return;
		}
	}
	// When full, the oldest entry drops out and the rest move down, freeing index 7.
	if (g_NetNumRecentServers == 8) {
		memmove(&g_NetRecentServers[0], &g_NetRecentServers[1], sizeof(g_NetRecentServers[0]) * 7);
		g_NetNumRecentServers = 7;
	}
	netrecentserver *e = &g_NetRecentServers[g_NetNumRecentServers++];
	memset(e, 0, sizeof(*e));
	snprintf(e->addr, sizeof(e->addr), "%.255s", addr);
}

void netConfigSanitizeLoadedAddresses(void)
{
	if (g_NetLastJoinAddr[0] && !netStoredAddrIsValid(g_NetLastJoinAddr)) {
		sysLogPrintf(LOG_WARNING, "NET: clearing invalid stored LastJoinAddr");
		g_NetLastJoinAddr[0] = '\0';
	}
	s32 count = g_NetNumRecentServers;
	if (count < 0) {
		count = 0;
	}
	if (count > 8) {
		count = 8;
	}
	s32 kept = 0;
	for (s32 i = 0; i < count; i++) {
		netrecentserver *e = &g_NetRecentServers[i];
		if (netStoredAddrIsValid(e->addr)) {
			// Packs valid entries in place, in order: with entry 1 bad, entry 2 moves to 1.
			if (kept != i) {
				g_NetRecentServers[kept] = *e;
			}
			kept++;
		} else if (e->addr[0]) {
			sysLogPrintf(LOG_WARNING, "NET: dropping invalid stored recent server entry %d", i);
		}
	}
	// Clears the tail, including old copies of entries that moved down.
	for (s32 i = kept; i < 8; i++) {
		memset(&g_NetRecentServers[i], 0, sizeof(g_NetRecentServers[i]));
	}
	g_NetNumRecentServers = kept;
	sysLogPrintf(LOG_VERBOSE, "NET: stored addresses checked, %d recent servers kept", kept);
}
