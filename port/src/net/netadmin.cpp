/*
 * Remote administration of a server (CLC_ADMIN in, SVC_ADMIN out).
 *
 * A client that sends the server's admin token (ADMIN_SUB_AUTH) becomes its
 * admin for the life of its connection and may kick, ban, unban and list.
 * The token itself is never kept: only SHA-256 over a fixed salt and the
 * token, compared in full (no early exit). It travels in clear inside the
 * game protocol.
 *
 * Where the token comes from, read at every server start before a peer is
 * accepted: "--admin-token" (taken from the process arguments once, at
 * start-up, hashed and overwritten in place so the process listing no
 * longer shows it), else the first line of "$S/admin-token", a file its
 * owner alone may read (one that others can read is refused and RCON stays
 * off). A token under 16 characters is refused; under 32 warned about.
 *
 * Failed authentications are counted per client slot and per source
 * address (16 records by a hash of the address text); a third failure
 * within 60 s from either disconnects the client with reason 10.
 *
 * Index: [SECTION] token, failure records, listings, messages.
 */
#include <enet/enet.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "fs.h"
#include "net_internal.h"
#include "netadmin.h"
#include "platform.h"
#include "qvgui_bridge.h"
#include "sha256.h"
#include "system.h"

#define ADMIN_TOKEN_FILE "$S/admin-token"
#define ADMIN_TOKEN_MAX  127

// [SECTION] token

namespace {

/* 25 printable characters and a newline. */
const char kAdminSalt[] = "QorvaneVell/rcon/digest-1\n";
static_assert(sizeof(kAdminSalt) - 1 == 26, "the salt is 26 bytes");

s32 s_AdminEnabled;
u8 s_AdminTokenHash[32];

/* The command line's token, as taken at start-up. */
bool s_CliTaken;
bool s_CliPresent;
u8 s_CliDigest[32];
size_t s_CliLen;

void s_wipe(void *p, size_t n)
{
	volatile u8 *v = (volatile u8 *)p;
	while (n--) {
		*v++ = 0;
	}
}

void s_configure(const char *label, const u8 *digest, size_t len)
{
	s_wipe(s_AdminTokenHash, sizeof(s_AdminTokenHash));
	s_AdminEnabled = 0;
	if (!digest || len == 0) {
		sysLogPrintf(LOG_NOTE, "ADMIN: no admin token configured — RCON disabled");
		return;
	}
	if (len < 16) {
		sysLogPrintf(LOG_WARNING,
			"ADMIN: token from %s is shorter than 16 characters — rejected (use a long random secret)", label);
		return;
	}
	if (len < 32) {
		sysLogPrintf(LOG_WARNING,
			"ADMIN: SECURITY — token from %s is only %zu characters; prefer 32+ random bytes (e.g. password "
			"manager or `openssl rand -base64 32`)",
			label, len);
	}
	memcpy(s_AdminTokenHash, digest, 32);
	s_AdminEnabled = 1;
	sysLogPrintf(LOG_NOTE, "ADMIN: token loaded from %s (RCON enabled)", label);
}

} // namespace

void adminHashToken(const char *token, u8 *out)
{
	sha256_ctx ctx;
	sha256Init(&ctx);
	sha256Update(&ctx, kAdminSalt, sizeof(kAdminSalt) - 1);
	if (token) {
		sha256Update(&ctx, token, strlen(token));
	}
	sha256Final(&ctx, out);
}

void serverAdminInitLabelled(const char *cliToken, const char *fileToken, const char *fileLabel)
{
	const char *token = nullptr;
	const char *label = "(none)";
	if (cliToken && *cliToken) {
		token = cliToken;
		label = "--admin-token CLI";
	} else if (fileToken && *fileToken) {
		token = fileToken;
		label = fileLabel && *fileLabel ? fileLabel : "server.ini [Admin] Token";
	}
	u8 digest[32];
	if (token) {
		adminHashToken(token, digest);
	}
	s_configure(label, token ? digest : nullptr, token ? strlen(token) : 0);
	s_wipe(digest, sizeof(digest));
}

void serverAdminInit(const char *cliToken, const char *fileToken)
{
	serverAdminInitLabelled(cliToken, fileToken, nullptr);
}

s32 serverAdminEnabled(void)
{
	return s_AdminEnabled;
}

s32 serverAdminVerifyToken(const char *token)
{
	if (!s_AdminEnabled || !token || !*token) {
		return 0;
	}
	u8 digest[32];
	adminHashToken(token, digest);
	u8 diff = 0;
	for (s32 i = 0; i < 32; i++) {
		diff |= (u8)(digest[i] ^ s_AdminTokenHash[i]);
	}
	s_wipe(digest, sizeof(digest));
	return diff == 0;
}

void serverAdminTakeCommandLine(void)
{
	if (s_CliTaken) {
		return;
	}
	s_CliTaken = true;
	const s32 argc = sysGetArgc();
	char **argv = sysGetArgv();
	for (s32 i = 1; argv && i < argc; i++) {
		if (!argv[i] || strcasecmp(argv[i], "--admin-token") != 0) {
			continue;
		}
		if (i + 1 < argc && argv[i + 1]) {
			char *tok = argv[i + 1];
			s_CliLen = strlen(tok);
			s_CliPresent = s_CliLen > 0;
			adminHashToken(tok, s_CliDigest);
			/* In place: the process listing reads these very bytes. */
			s_wipe(tok, s_CliLen);
		}
		break;
	}
}

void serverAdminReset(void)
{
	s_CliTaken = false;
	s_CliPresent = false;
	s_CliLen = 0;
	s_wipe(s_CliDigest, sizeof(s_CliDigest));
	s_wipe(s_AdminTokenHash, sizeof(s_AdminTokenHash));
	s_AdminEnabled = 0;
}

void serverAdminStart(void)
{
	serverAdminTakeCommandLine();
	if (s_CliPresent) {
		s_configure("--admin-token CLI", s_CliDigest, s_CliLen);
		return;
	}
	char path[FS_PATH_MAX];
	if (!fsFullPath(ADMIN_TOKEN_FILE, path, sizeof(path)) || !path[0]) {
		s_configure("(none)", nullptr, 0);
		return;
	}
	const s32 mode = platFileModeBits(path);
	if (mode < 0) {
		s_configure("(none)", nullptr, 0);
		return;
	}
	if (mode & 077) {
		s_wipe(s_AdminTokenHash, sizeof(s_AdminTokenHash));
		s_AdminEnabled = 0;
		sysLogPrintf(LOG_WARNING,
			"ADMIN: %s can be read by other users (mode %03o) — token refused, RCON disabled; make it "
			"readable by its owner alone (chmod 600)",
			path, (unsigned)mode);
		return;
	}
	if (platFileSize(path) > 4096) {
		s_wipe(s_AdminTokenHash, sizeof(s_AdminTokenHash));
		s_AdminEnabled = 0;
		sysLogPrintf(LOG_WARNING, "ADMIN: %s is larger than a token file — token refused, RCON disabled", path);
		return;
	}
	u32 size = 0;
	char *data = (char *)fsFileLoad(path, &size);
	if (!data) {
		s_wipe(s_AdminTokenHash, sizeof(s_AdminTokenHash));
		s_AdminEnabled = 0;
		sysLogPrintf(LOG_WARNING, "ADMIN: cannot read %s — RCON disabled", path);
		return;
	}
	u32 n = 0;
	while (n < size && data[n] != '\n' && data[n] != '\r' && data[n] != '\0') {
		n++;
	}
	data[n] = '\0';
	serverAdminInitLabelled(nullptr, data, path);
	s_wipe(data, size);
	free(data);
}

// [SECTION] failure records

namespace {

adminauthfail s_AdminAuthFailClient[NET_NUM_RECORDS];
u32 s_AdminAuthFailLastLogMs[NET_NUM_RECORDS];
u32 s_AdminAuthIpHash[16];
adminauthfail s_AdminAuthIp[16];

} // namespace

u32 adminauth_ip_hash_str(const char *ip)
{
	u32 h = 0x811C9DC5u;
	for (const char *p = ip; p && *p; p++) {
		h ^= (u8)*p;
		h *= 0x01000193u;
	}
	return h;
}

adminauthfail *adminauth_ip_bucket(u32 hash)
{
	for (u32 i = 0; i < 16; i++) {
		const u32 at = (hash + i) & 15;
		if (s_AdminAuthIpHash[at] == 0 || s_AdminAuthIpHash[at] == hash) {
			s_AdminAuthIpHash[at] = hash;
			return &s_AdminAuthIp[at];
		}
	}
	/* All taken by others: this one shares the home entry, its times kept. */
	s_AdminAuthIpHash[hash & 15] = hash;
	return &s_AdminAuthIp[hash & 15];
}

s32 adminauthfail_on_failure(adminauthfail *rec, u32 now)
{
	if (!rec) {
		return 0;
	}
	if (now == 0) {
		now = 1; /* 0 marks an empty time */
	}
	u32 kept[8];
	s32 n = 0;
	for (s32 i = 0; i < 8; i++) {
		const u32 t = rec->t[i];
		if (t != 0 && now - t <= 59999) {
			kept[n++] = t;
		}
	}
	if (n == 8) {
		kept[7] = now;
	} else {
		kept[n++] = now;
	}
	memset(rec->t, 0, sizeof(rec->t));
	memcpy(rec->t, kept, sizeof(u32) * (size_t)n);
	return n >= 3;
}

void netmsgAdminAuthRateReset(s32 slot)
{
	if (slot >= 0 && slot < NET_NUM_RECORDS) {
		memset(&s_AdminAuthFailClient[slot], 0, sizeof(s_AdminAuthFailClient[slot]));
		s_AdminAuthFailLastLogMs[slot] = 0;
	}
}

void netmsgAdminAuthRateResetAll(void)
{
	memset(s_AdminAuthFailClient, 0, sizeof(s_AdminAuthFailClient));
	memset(s_AdminAuthFailLastLogMs, 0, sizeof(s_AdminAuthFailLastLogMs));
	memset(s_AdminAuthIpHash, 0, sizeof(s_AdminAuthIpHash));
	memset(s_AdminAuthIp, 0, sizeof(s_AdminAuthIp));
}

// [SECTION] listings

void netmsgAdminPayloadVfmt(char *text, u32 capacity, u32 *offset, s32 *truncated, const char *fmt, ...)
{
	if (!text || !offset || !truncated || *truncated || *offset >= capacity) {
		if (truncated) {
			*truncated = 1;
		}
		return;
	}
	va_list ap;
	va_start(ap, fmt);
	const int n = vsnprintf(text + *offset, capacity - *offset, fmt, ap);
	va_end(ap);
	if (n < 0 || (u32)n >= capacity - *offset) {
		text[*offset] = '\0'; /* nothing of a line that does not fit */
		*truncated = 1;
		return;
	}
	*offset += (u32)n;
}

/* Cuts a listing that did not fit so it ends with the truncation line. */
static u32 s_finishListing(char *out, u32 capacity, u32 len, s32 truncated)
{
	if (!truncated) {
		return len;
	}
	static const char kCut[] = "\n(truncated)\n";
	const u32 cut = sizeof(kCut) - 1;
	if (capacity < cut + 1) {
		return len;
	}
	if (len + cut + 1 > capacity) {
		len = capacity - cut - 1;
	}
	/* Back to the end of the last whole line. */
	while (len > 0 && out[len - 1] != '\n') {
		len--;
	}
	if (len > 0) {
		len--; /* the cut line supplies the newline */
	}
	memcpy(out + len, kCut, cut + 1);
	return len + cut;
}

/* A listing starts empty; there is none without room for its NUL. */
static bool s_startListing(char *out, u32 capacity)
{
	if (!out || capacity == 0) {
		return false;
	}
	out[0] = '\0';
	return true;
}

u32 netmsgAdminBanListing(char *out, u32 capacity)
{
	u32 off = 0;
	s32 cut = 0;
	if (!s_startListing(out, capacity)) {
		return 0;
	}
	if (serverBansGetCount() == 0) {
		netmsgAdminPayloadVfmt(out, capacity, &off, &cut, "(no bans)\n");
	}
	for (s32 i = 0; i < serverBansGetCount() && !cut; i++) {
		const server_ban_entry *e = serverBansGetEntry(i);
		netmsgAdminPayloadVfmt(out, capacity, &off, &cut, "%s  %s  %s\n", e->addr, e->name[0] ? e->name : "?",
			e->reason[0] ? e->reason : "no reason");
	}
	return s_finishListing(out, capacity, off, cut);
}

u32 netmsgAdminStatusListing(char *out, u32 capacity)
{
	u32 off = 0;
	s32 cut = 0;
	if (!s_startListing(out, capacity)) {
		return 0;
	}
	netmsgAdminPayloadVfmt(out, capacity, &off, &cut, "Players: %d / %d  Tick: %u  Mode: %d\n", g_NetNumClients,
		g_NetMaxClients, g_NetTick, (s32)g_NetGameMode);
	for (s32 i = 0; i < NET_MAX_CLIENTS && !cut; i++) {
		const netclient *c = &g_NetClients[i];
		if (c->state == CLSTATE_DISCONNECTED) {
			continue;
		}
		char name[NET_MAX_NAME];
		netSanitizeText(name, sizeof(name), c->settings.name);
		const char *addr = "<local>";
		if (c->peer) {
			addr = netFormatAddr(&c->peer->address);
			if (!addr) {
				addr = "?";
			}
		}
		netmsgAdminPayloadVfmt(out, capacity, &off, &cut, "  [%d] %s  state=%u  room=%u  addr=%s\n", i,
			name[0] ? name : "?", c->state, (u32)c->room_id, addr);
	}
	return s_finishListing(out, capacity, off, cut);
}

// [SECTION] messages

void netmsgAdminExtractPeerIp(const netclient *cl, char *out, u32 size)
{
	if (!out || size == 0) {
		return;
	}
	out[0] = '\0';
	if (!cl || !cl->peer) {
		return;
	}
	const char *text = netFormatAddr(&cl->peer->address);
	if (!text) {
		return;
	}
	const char *start = text;
	size_t n = strlen(text);
	if (text[0] == '[') {
		const char *close = strchr(text, ']');
		if (close) {
			start = text + 1;
			n = (size_t)(close - start);
		}
	} else if (const char *colon = strrchr(text, ':')) {
		n = (size_t)(colon - text);
	}
	if (n > size - 1) {
		n = size - 1;
	}
	memcpy(out, start, n);
	out[n] = '\0';
}

void netmsgSvcAdminReply(netclient *cl, u8 code, const char *text)
{
	if (!cl || !cl->peer) {
		return;
	}
	netbufWriteU8(&cl->out, SVC_ADMIN);
	netbufWriteU8(&cl->out, code);
	netbufWriteStr(&cl->out, text ? text : "");
	netSend(cl, &cl->out, 1, NETCHAN_CONTROL);
}

/* Kicks a client through the GUI bridge (which logs it), sending what the
 * frame wrote so far first. */
static void s_kick(netclient *cl, const char *why)
{
	if (g_NetHost) {
		enet_host_flush(g_NetHost);
	}
	netServerKickClient((s32)cl->id, why);
}

/* A disconnect whose reply must reach the client: ENet drops whatever is
 * still queued on either side once a plain disconnect arrives, so this one
 * waits until the reply is acknowledged. */
static void s_disconnectAfterReply(netclient *cl, u32 reason)
{
	if (cl->peer) {
		enet_peer_disconnect_later(cl->peer, reason);
	}
}

static void s_sendListing(netclient *cl, u8 code, u32 (*build)(char *, u32))
{
	static char s_Listing[ADMIN_LISTING_MAX];
	build(s_Listing, sizeof(s_Listing));
	netmsgSvcAdminReply(cl, code, s_Listing);
}

u32 netmsgClcAdminRead(netbuf *src, netclient *cl)
{
	const u8 sub = netbufReadU8(src);
	const char *tokenIn = netbufReadStr(src);
	const u32 id = cl ? cl->id : 0xFFu;
	if (src->error || !tokenIn || !cl) {
		sysLogPrintf(LOG_WARNING, "NET: malformed CLC_ADMIN from client %u", id);
		return 1;
	}
	if (g_NetMode != NETMODE_SERVER) {
		return 0;
	}
	if (sub == ADMIN_SUB_AUTH) {
		if (id > NET_LOCAL_RECORD) {
			return 1;
		}
		char token[ADMIN_TOKEN_MAX + 1];
		snprintf(token, sizeof(token), "%s", tokenIn);
		const u32 now = g_NetMsClock();
		char ip[64];
		netmsgAdminExtractPeerIp(cl, ip, sizeof(ip));
		char cleanIp[64];
		netSanitizeText(cleanIp, sizeof(cleanIp), ip);
		const s32 ok = serverAdminVerifyToken(token);
		s_wipe(token, sizeof(token));
		if (ok) {
			netmsgAdminAuthRateReset((s32)id);
			cl->is_admin = 1;
			sysLogPrintf(LOG_NOTE, "NET: admin authenticated client %u (%s)", id, cleanIp);
			netmsgSvcAdminReply(cl, ADMIN_RESULT_DONE, "Admin authenticated.");
			return 0;
		}
		s32 locked = adminauthfail_on_failure(&s_AdminAuthFailClient[id], now);
		if (ip[0]) {
			locked |= adminauthfail_on_failure(adminauth_ip_bucket(adminauth_ip_hash_str(ip)), now);
		}
		cl->is_admin = 0;
		if (locked) {
			netmsgSvcAdminReply(cl, ADMIN_RESULT_LOCKED_OUT, "Too many failed admin authentication attempts.");
			sysLogPrintf(LOG_WARNING, "NET: ADMIN_SUB_AUTH rate limit — disconnect client %u (peer IP %s)", id,
				cleanIp[0] ? cleanIp : "?");
			s_disconnectAfterReply(cl, DISCONNECT_ADMIN_AUTH);
			return 0;
		}
		const u32 last = s_AdminAuthFailLastLogMs[id];
		if (last == 0 || now - last > 9999) {
			s_AdminAuthFailLastLogMs[id] = now ? now : 1;
			if (s_AdminEnabled) {
				sysLogPrintf(LOG_WARNING, "NET: CLC_ADMIN auth failed from client %u (%s)", id, cleanIp);
			} else {
				sysLogPrintf(LOG_WARNING, "NET: CLC_ADMIN from %u: RCON not configured", id);
			}
		}
		netmsgSvcAdminReply(cl, ADMIN_RESULT_REFUSED,
			s_AdminEnabled ? "Invalid admin token." : "Admin RCON is not enabled on this server.");
		return 0;
	}
	if (!cl->is_admin) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_ADMIN sub=0x%02x from %u rejected: not authenticated", sub, id);
		netmsgSvcAdminReply(cl, ADMIN_RESULT_NOT_AUTHENTICATED,
			"Not authenticated.  Send ADMIN_AUTH with a valid token first.");
		return 0;
	}
	switch (sub) {
	case ADMIN_SUB_KICK:
	case ADMIN_SUB_BAN: {
		const u8 target = netbufReadU8(src);
		const char *reasonIn = netbufReadStr(src);
		if (src->error || !reasonIn) {
			sysLogPrintf(LOG_WARNING, "NET: malformed CLC_ADMIN from client %u", id);
			return 1;
		}
		char reason[128];
		netSanitizeText(reason, sizeof(reason), reasonIn);
		netclient *t = target < NET_MAX_CLIENTS ? &g_NetClients[target] : nullptr;
		if (!t || !t->peer) {
			netmsgSvcAdminReply(cl, ADMIN_RESULT_NOT_FOUND, "No such client.");
			return 0;
		}
		char tname[NET_MAX_NAME];
		netSanitizeText(tname, sizeof(tname), t->settings.name);
		if (sub == ADMIN_SUB_KICK) {
			sysLogPrintf(LOG_NOTE, "ADMIN: client %u kicked by admin %u — reason: %s", (u32)target, id,
				reason[0] ? reason : "(none)");
			netmsgSvcAdminReply(cl, ADMIN_RESULT_DONE, "Kicked.");
			s_kick(t, reason[0] ? reason : "kicked by admin");
			return 0;
		}
		char ip[64];
		netmsgAdminExtractPeerIp(t, ip, sizeof(ip));
		if (ip[0]) {
			serverBansAdd(ip, tname, reason);
		} else {
			sysLogPrintf(LOG_WARNING, "ADMIN: ban %u — could not resolve address; kicking without persisting ban",
				(u32)target);
		}
		sysLogPrintf(LOG_NOTE, "ADMIN: client %u (%s @ %s) banned by admin %u — reason: %s", (u32)target, tname,
			ip[0] ? ip : "?", id, reason[0] ? reason : "(none)");
		netmsgSvcAdminReply(cl, ADMIN_RESULT_DONE, "Banned.");
		s_kick(t, reason[0] ? reason : "banned by admin");
		return 0;
	}
	case ADMIN_SUB_UNBAN: {
		const char *addrIn = netbufReadStr(src);
		if (src->error || !addrIn) {
			sysLogPrintf(LOG_WARNING, "NET: malformed CLC_ADMIN from client %u", id);
			return 1;
		}
		char addr[64];
		netSanitizeText(addr, sizeof(addr), addrIn);
		if (!addr[0]) {
			netmsgSvcAdminReply(cl, ADMIN_RESULT_BAD_REQUEST, "Missing address.");
		} else if (serverBansRemove(addr)) {
			sysLogPrintf(LOG_NOTE, "ADMIN: %s unbanned by admin %u", addr, id);
			netmsgSvcAdminReply(cl, ADMIN_RESULT_DONE, "Unbanned.");
		} else {
			netmsgSvcAdminReply(cl, ADMIN_RESULT_NOT_FOUND, "Address not in ban list.");
		}
		return 0;
	}
	case ADMIN_SUB_BANLIST:
		s_sendListing(cl, ADMIN_RESULT_BANLIST, netmsgAdminBanListing);
		return 0;
	case ADMIN_SUB_STATUS:
		s_sendListing(cl, ADMIN_RESULT_STATUS, netmsgAdminStatusListing);
		return 0;
	default:
		sysLogPrintf(LOG_WARNING, "NET: CLC_ADMIN unknown subcode 0x%02x from %u", sub, id);
		netmsgSvcAdminReply(cl, ADMIN_RESULT_BAD_REQUEST, "Unknown admin subcode.");
		return 0;
	}
}
