/*
 * Connection messages: authentication (CLC_AUTH, SVC_AUTH) with the ROM
 * and mod checks and the reconnect cookie, player settings (CLC_SETTINGS)
 * with the team rule, and chat (CLC_CHAT, SVC_CHAT) with its rate limit of
 * five lines in any two seconds per client.
 *
 * Every writer writes its id first and returns the buffer's error flag;
 * every reader reads all its fields, tests the flag once, and returns
 * non-zero for a malformed or rejected message. Names and lines from the
 * wire lose their control characters before they are kept or logged.
 */
#include <enet/enet.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "game/player.h"
#include "lib/vars.h"
#include "net_internal.h"
#include "netplayers.h"
#include "net_platform.h"
#include "romdata.h"
#include "sha256.h"
#include "strutil.h"
#include "system.h"

// [SECTION] cookie and chat rate state

static u8 s_StoredCookie[16];

// Copies 16 bytes, so the argument must point to at least that many. netmsgSvcAuthRead calls this
// with the server's cookie, and the next CLC_AUTH sends it back.
void netmsgClcAuthStoreCookie(const u8 *cookie)
{
	memcpy(s_StoredCookie, cookie, sizeof(s_StoredCookie));
}

// All zeros stands for having no cookie: netClientKeepCookie then keeps nothing, and a server
// refuses such a cookie for a mid-game join.
void netmsgClcAuthClearCookie(void)
{
	memset(s_StoredCookie, 0, sizeof(s_StoredCookie));
}

/* The cookie a timed-out connection leaves, per server address, in memory
 * only: a reconnect to that address within its lifetime sends it again. */
static struct {
	u32 host;
	u16 port;
	u8 cookie[16];
	u32 keptAtMs;
	s32 valid;
} s_KeptCookie;

// There is one slot, so keeping a cookie for a second address replaces the first. With no stored
// cookie the function returns early and leaves an earlier kept one untouched.
void netClientKeepCookie(u32 host, u16 port)
{
	u8 any = 0;
	for (u8 b : s_StoredCookie) {
		any |= b;
	}
	if (!any) {
		return;
	}
	s_KeptCookie.host = host;
	s_KeptCookie.port = port;
	memcpy(s_KeptCookie.cookie, s_StoredCookie, sizeof(s_KeptCookie.cookie));
	s_KeptCookie.keptAtMs = g_NetMsClock();
	s_KeptCookie.valid = 1;
}

void netClientForgetKeptCookie(void)
{
	memset(&s_KeptCookie, 0, sizeof(s_KeptCookie));
}

// Returns 1 when the kept cookie is back in s_StoredCookie, ready for netmsgClcAuthWrite. Success
// does not empty the slot, so a further attempt can use it again; netmsgSvcAuthRead empties it
// once the server has accepted the client.
s32 netClientRestoreKeptCookie(u32 host, u16 port)
{
	if (!s_KeptCookie.valid) {
		return 0;
	}
	// Unsigned subtraction stays right when the clock wraps: kept at 0xFFFFFF00 and read at 0x100
	// gives 0x200, or 512 ms. Expiry is tested before the address, so a stale cookie is dropped
	// whichever server is being joined.
	if (g_NetMsClock() - s_KeptCookie.keptAtMs > NET_KEPT_COOKIE_MS) {
		netClientForgetKeptCookie();
		return 0;
	}
	// Another address gets nothing, but the slot stays for a later return to the first server.
	if (s_KeptCookie.host != host || s_KeptCookie.port != port) {
		return 0;
	}
	memcpy(s_StoredCookie, s_KeptCookie.cookie, sizeof(s_StoredCookie));
	return 1;
}

// Points at the live buffer, not a copy: a later store or clear changes what the caller sees.
const u8 *netmsgClcAuthStoredCookie(void)
{
	return s_StoredCookie;
}

static u32 netDefaultMsClock(void)
{
	return platMilliseconds();
}

// The time source for both the kept cookie and the chat limit, held as a pointer so that it can be
// replaced. It is called without a test, so it must never be null.
u32 (*g_NetMsClock)(void) = netDefaultMsClock;

// Ring of the times of a client's last five accepted lines. index names the slot to be written
// next, which is also the oldest one; a stamp of 0 means the slot is unused.
struct netchatrate {
	u32 stamps[5];
	u32 index;
};
static netchatrate s_ChatRate[NET_NUM_RECORDS];

void netmsgChatRateReset(s32 idx)
{
	if (idx >= 0 && idx < NET_NUM_RECORDS) {
		memset(&s_ChatRate[idx], 0, sizeof(s_ChatRate[idx]));
	}
}

/* 1 when the line may go out: at most 5 in any 2,000 ms. */
static s32 netmsgChatRateAllow(s32 idx)
{
	// An index outside the array has no ring, so its line passes uncounted.
	if (idx < 0 || idx >= NET_NUM_RECORDS) {
		return 1;
	}
	netchatrate *r = &s_ChatRate[idx];
	const u32 now = g_NetMsClock();
	const u32 then = r->stamps[r->index];
	// Comparing with the oldest of five stamps is enough. After lines at 1000, 1100, 1200, 1300
	// and 1400, index is back at the 1000 stamp: a line at 2500 is refused (1500 < 2000), one at
	// 3000 passes and takes that slot. A refused line leaves no stamp, so it doesn't lengthen the
	// wait.
	if (then != 0 && now - then < 2000) {
		return 0;
	}
	// A clock reading of 0 is stored as 1, since 0 would mark the slot as unused.
	r->stamps[r->index] = now ? now : 1;
	r->index = (r->index + 1) % 5;
	return 1;
}

// Writes 16 bytes to out. A result of 0 from platRandomBytes counts as success; any other result
// leads to the hash fallback, whose running state is kept between calls.
void netServerIssueCookie(u8 *out)
{
	if (platRandomBytes(out, 16) == 0) {
		return;
	}
	sysLogPrintf(LOG_WARNING, "NET: netOsRandomBytes failed; mixing SHA-256 fallback");
	static sha256_ctx s_State;
	static s32 s_Seeded;
	if (!s_Seeded) {
		s_Seeded = 1;
		sha256Init(&s_State);
		const u64 seed = sysGetMicroseconds();
		const void *self = (const void *)&netServerIssueCookie;
		sha256Update(&s_State, &seed, sizeof(seed));
		sha256Update(&s_State, &self, sizeof(self));
	}
	const u64 counter = sysGetMicroseconds();
	sha256Update(&s_State, &counter, sizeof(counter));
	sha256Update(&s_State, &g_NetTick, sizeof(g_NetTick));
	// Finalising ends a hash context, so the digest is taken from a copy and the running state can
	// go on. The digest is then fed back in, which makes each later fallback cookie depend on the
	// earlier ones.
	sha256_ctx copy = s_State;
	u8 digest[32];
	sha256Final(&copy, digest);
	sha256Update(&s_State, digest, sizeof(digest));
	memcpy(out, digest, 16);
}

static bool netCookieIsZero(const u8 *cookie)
{
	u8 acc = 0;
	for (s32 i = 0; i < 16; i++) {
		acc |= cookie[i];
	}
	return acc == 0;
}

// [SECTION] writers

static const char *netmsgLocalName(void)
{
	const char *ident = identityGetActiveName();
	if (ident && *ident) {
		return ident;
	}
	return g_NetLocalClient ? g_NetLocalClient->settings.name : "";
}

// Field order must match netmsgClcAuthRead: name, CRC, mod directory, local player count, cookie.
// Without a local client nothing is written, not even the id, so the buffer holds no half message.
u32 netmsgClcAuthWrite(netbuf *dst)
{
	if (!g_NetLocalClient) {
		sysLogPrintf(LOG_WARNING, "NETMSG: netmsgClcAuthWrite called with g_NetLocalClient == NULL -- skipping write "
			"(server build path or refactor regression)");
		return dst->error;
	}
	u8 locals = 0;
	for (s32 i = 0; i < 8; i++) {
		if (g_Vars.players[i]) {
			locals++;
		}
	}
	netbufWriteU8(dst, CLC_AUTH);
	netbufWriteStr(dst, netmsgLocalName());
	netbufWriteU32(dst, utilCrc32(g_RomName));
	netbufWriteStr(dst, netActiveModDirName());
	/* Before the stage makes its players, the one joining player counts. */
	netbufWriteU8(dst, locals ? locals : 1);
	netbufWriteData(dst, s_StoredCookie, sizeof(s_StoredCookie));
	return dst->error;
}

// Read back by netmsgSvcAuthRead in this order. cl->auth_cookie must already be filled by
// netServerIssueCookie.
u32 netmsgSvcAuthWrite(netbuf *dst, netclient *cl)
{
	netmsgWriteId(dst, SVC_AUTH);
	netbufWriteU8(dst, (u8)cl->id);
	netbufWriteU8(dst, (u8)g_NetMaxClients);
	netbufWriteU32(dst, g_NetTick);
	netbufWriteData(dst, cl->auth_cookie, sizeof(cl->auth_cookie));
	return dst->error;
}

// Takes the active identity's name into the local record first, so a rename reaches the server
// with the next settings message. Body and head travel as catalogue numbers, and the reader takes
// 0 as no choice.
u32 netmsgClcSettingsWrite(netbuf *dst)
{
	netclient *cl = g_NetLocalClient;
	if (!cl) {
		return dst->error;
	}
	const char *ident = identityGetActiveName();
	if (ident && *ident) {
		char clean[NET_MAX_NAME];
		netSanitizeText(clean, sizeof(clean), ident);
		snprintf(cl->settings.name, sizeof(cl->settings.name), "%s", clean);
	}
	netbufWriteU8(dst, CLC_SETTINGS);
	netbufWriteU16(dst, cl->settings.options);
	netbufWriteU16(dst, sessionCatalogRefFor(cl->settings.body_id));
	netbufWriteU16(dst, sessionCatalogRefFor(cl->settings.head_id));
	netbufWriteU8(dst, cl->settings.team);
	netbufWriteF32(dst, cl->settings.fovy);
	netbufWriteF32(dst, cl->settings.fovzoommult);
	netbufWriteStr(dst, cl->settings.name);
	return dst->error;
}

u32 netmsgClcChatWrite(netbuf *dst, const char *text)
{
	netbufWriteU8(dst, CLC_CHAT);
	netbufWriteStr(dst, text);
	return dst->error;
}

u32 netmsgSvcChatWrite(netbuf *dst, const char *text)
{
	netmsgWriteId(dst, SVC_CHAT);
	netbufWriteStr(dst, text);
	return dst->error;
}

// [SECTION] authentication

u32 netmsgClcAuthRead(netbuf *src, netclient *cl)
{
	// Acceptance moves the client to CLSTATE_LOBBY, so a second CLC_AUTH on the same connection is
	// refused here before any field is read.
	if (cl->state != CLSTATE_AUTH) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_AUTH from client %u, who is not in CLSTATE_AUTH", cl->id);
		return 1;
	}
	const char *name = netbufReadStr(src);
	const u32 romcrc = netbufReadU32(src);
	const char *moddir = netbufReadStr(src);
	const u8 locals = netbufReadU8(src);
	u8 cookie[16];
	netbufReadData(src, cookie, sizeof(cookie));
	if (src->error) {
		sysLogPrintf(LOG_WARNING, "NET: malformed CLC_AUTH from client %u", cl->id);
		netServerKick(cl, DISCONNECT_KICKED);
		return 1;
	}
	if (locals < 1 || locals > 8) {
		sysLogPrintf(LOG_WARNING, "NET: malformed CLC_AUTH from client %u: invalid local player count %u", cl->id,
			locals);
		netServerKick(cl, DISCONNECT_KICKED);
		return 1;
	}
	// A dedicated server skips both the ROM and the mod comparison.
	if (!g_NetDedicated) {
		const u32 ours = utilCrc32(g_RomName);
		if (romcrc != ours) {
			sysLogPrintf(LOG_WARNING, "NET: CLC_AUTH: client %u has wrong ROM (crc %08x vs %08x), disconnecting",
				cl->id, romcrc, ours);
			netServerKick(cl, DISCONNECT_FILES);
			// Returns 0 although the client is kicked: the payload was read whole, so the
			// dispatcher has no malformed message to report.
			return 0;
		}
		const char *ourmod = netActiveModDirName();
		const bool theirs = moddir && *moddir;
		const bool mine = ourmod && *ourmod;
		// Two sides without a mod match, and one with against one without does not. Names are
		// compared when both are present, ignoring case, so strcasecmp never gets a null ourmod.
		if (theirs != mine || (theirs && strcasecmp(moddir, ourmod) != 0)) {
			sysLogPrintf(LOG_WARNING, "NET: CLC_AUTH: client %u has the wrong mod, disconnecting", cl->id);
			netServerKick(cl, DISCONNECT_FILES);
			return 0;
		}
	}
	// On a hosting player's server the newcomer starts from the host's own settings until its
	// CLC_SETTINGS arrives.
	if (!g_NetDedicated && g_NetLocalClient) {
		cl->settings = g_NetLocalClient->settings;
	} else {
		memset(&cl->settings, 0, sizeof(cl->settings));
		// 0xFF is outside the teams 0 to 7, so netmsgCurrentClientTeamOrDefault reads it as team 0
		// until a real team is set.
		cl->settings.team = 0xFF;
	}
	char clean[NET_MAX_NAME];
	netSanitizeText(clean, sizeof(clean), name ? name : "");
	snprintf(cl->settings.name, sizeof(cl->settings.name), "%s", clean[0] ? clean : "Player");
	sysLogPrintf(LOG_NOTE, "NET: CLC_AUTH from client %u (%s), responding", cl->id, cl->settings.name);
	// The lookups below compare the cookie that came in with the message, not this new one.
	netServerIssueCookie(cl->auth_cookie);

	void *preserved = nullptr;
	if (g_NetDedicated && netServerFindPreserved(cl->settings.name)) {
		/* A dedicated server's match runs without a local record: a preserved
		 * name comes back only with its own cookie. */
		preserved = netServerFindPreservedByCookie(cl->settings.name, cookie);
		if (!preserved) {
			sysLogPrintf(LOG_WARNING,
				"NET: CLC_AUTH cookie mismatch for preserved name '%s' — possible hijack attempt from client %u",
				cl->settings.name, cl->id);
			netServerKick(cl, DISCONNECT_LATEJOIN);
			return 0;
		}
	} else if (g_NetLocalClient && g_NetLocalClient->state >= CLSTATE_GAME) {
		if (netCookieIsZero(cookie)) {
			sysLogPrintf(LOG_NOTE, "NET: %s rejected: mid-game join without cookie", cl->settings.name);
			netServerKick(cl, DISCONNECT_LATEJOIN);
			return 0;
		}
		preserved = netServerFindPreservedByCookie(cl->settings.name, cookie);
		if (!preserved) {
			// Decides the log line alone; the client is kicked either way.
			if (netServerFindPreserved(cl->settings.name)) {
				sysLogPrintf(LOG_WARNING,
					"NET: CLC_AUTH cookie mismatch for preserved name '%s' — possible hijack attempt from client %u",
					cl->settings.name, cl->id);
			}
			netServerKick(cl, DISCONNECT_LATEJOIN);
			return 0;
		}
	}

	// Set before the leader broadcast below, which skips records under CLSTATE_LOBBY; otherwise
	// the newcomer would not hear who leads.
	cl->state = CLSTATE_LOBBY;
	g_NetNumClients++;
	netbufStartWrite(&cl->out);
	netmsgSvcAuthWrite(&cl->out, cl);
	netSend(cl, &cl->out, 1, NETCHAN_CONTROL);
	netDistribServerSendCatalogInfo(cl);
	/* Between matches the lobby table numbers every body and head; during
	 * one the match's own table is what the newcomer needs. */
	if (!sessionCatalogIsActive()) {
		sessionCatalogBuildLobby();
	}
	sessionCatalogSendTo(cl);

	if (preserved) {
		netServerRestorePreserved(cl, preserved);
		netServerSendStageStartTo(cl);
		// ORed in, so resyncs already pending stay. A non-zero game mode adds bit 0x08 to the
		// three low bits.
		g_NetPendingResyncFlags |= g_NetGameMode ? 0x0F : 0x07;
		sysLogPrintf(LOG_NOTE, "NET: %s (%u) reconnected (playernum %u)", cl->settings.name, cl->id, cl->playernum);
		netChatPrintf(nullptr, "%s reconnected", cl->settings.name);
	} else {
		sysLogPrintf(LOG_NOTE, "NET: %s (%u) joined", cl->settings.name, cl->id);
		netChatPrintf(nullptr, "%s joined", cl->settings.name);
	}

	lobbyUpdate();
	/* The lobby holds its leader as a list position; the message names the client. */
	const u8 slot = lobbyGetLeader();
	// With players[1].clientId being 3, slot 1 sends 3. A slot past the list gives
	// NET_NULL_CLIENT, and then nothing is broadcast.
	const u8 leader = slot < g_Lobby.numPlayers ? g_Lobby.players[slot].clientId : (u8)NET_NULL_CLIENT;
	if (leader != NET_NULL_CLIENT) {
		for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
			netclient *o = &g_NetClients[i];
			if (o == g_NetLocalClient || o->state < CLSTATE_LOBBY || !o->peer) {
				continue;
			}
			netbufStartWrite(&o->out);
			netmsgWriteId(&o->out, SVC_LOBBY_LEADER);
			netbufWriteU8(&o->out, leader);
			netSend(o, &o->out, 1, NETCHAN_CONTROL);
		}
		sysLogPrintf(LOG_NOTE, "NET: broadcast SVC_LOBBY_LEADER: client %u is leader", leader);
	}
	netBroadcastRoomList();
	return 0;
}

// Ends the client's side of the handshake. The joining record is moved into the slot the server
// assigned, so that both ends use the same index for this player.
u32 netmsgSvcAuthRead(netbuf *src)
{
	netclient *cl = g_NetLocalClient;
	if (!cl || cl->state != CLSTATE_AUTH) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_AUTH from server but we're not in AUTH state");
		return 1;
	}
	const u8 id = netbufReadU8(src);
	const u8 maxclients = netbufReadU8(src);
	const u32 tick = netbufReadU32(src);
	u8 cookie[16];
	netbufReadData(src, cookie, sizeof(cookie));
	if (!src->error) {
		g_NetTick = tick;
	}
	// The id indexes g_NetClients below, so it must be in range before anything is moved.
	if (src->error || id >= NET_MAX_CLIENTS || maxclients == 0 || maxclients > NET_MAX_CLIENTS) {
		sysLogPrintf(LOG_WARNING, "NET: malformed SVC_AUTH from server (id=%u maxclients=%u)", id, maxclients);
		return 1;
	}
	netmsgClcAuthStoreCookie(cookie);
	netClientForgetKeptCookie();
	netClientReconnectDone();
	sysLogPrintf(LOG_NOTE, "NET: SVC_AUTH from server, our ID is %u", id);
	g_NetMaxClients = maxclients;
	g_NetNumClients = 1;
	netclient *dst = &g_NetClients[id];
	if (dst != cl) {
		*dst = *cl;
		// The struct copy left the pointer aimed at the old record's out_data; without this,
		// writes through the new record would land in the old one.
		dst->out.data = dst->out_data;
		dst->out.size = sizeof(dst->out_data);
		dst->id = id;
		if (dst->peer) {
			// The ENet peer carries a pointer back to its record and has to follow the move.
			dst->peer->data = dst;
		}
		// The old record goes back to being the spare local one. Its peer is cleared so that two
		// records don't hold the same connection.
		cl->id = NET_LOCAL_RECORD;
		cl->state = CLSTATE_DISCONNECTED;
		cl->peer = nullptr;
	}
	g_NetLocalClient = dst;
	dst->state = CLSTATE_LOBBY;
	menuStop();
	qvguiMainMenuReset();
	return 0;
}

// [SECTION] settings and the team rule

u8 netmsgCurrentClientTeamOrDefault(netclient *cl)
{
	if (!cl) {
		return 0;
	}
	/* The match player record carries no team yet, so only the
	 * settings' team decides. */
	if (cl->settings.team <= 7) {
		return cl->settings.team;
	}
	return 0;
}

// Returns the team to store, without changing the record. In a running match with option bit 0x2
// clear, a client on team 2 that sends 5 stays on 2; in the lobby, or with the bit set, 5 is
// taken. A value such as 9 is refused in any state.
u8 netmsgSanitizeClientTeam(netclient *cl, u8 wire)
{
	const u8 fallback = netmsgCurrentClientTeamOrDefault(cl);
	if (wire > 7) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_SETTINGS client %u sent invalid team %u; keeping %u", cl ? cl->id : 0xFFu,
			wire, fallback);
		return fallback;
	}
	if (!cl || cl->state < CLSTATE_GAME || (g_MpSetup.options & 0x2) || wire == fallback) {
		return wire;
	}
	sysLogPrintf(LOG_WARNING, "NET: CLC_SETTINGS client %u attempted team switch in non-team match %u -> %u; keeping %u",
		cl->id, fallback, wire, fallback);
	return fallback;
}

u32 netmsgClcSettingsRead(netbuf *src, netclient *cl)
{
	const u16 options = netbufReadU16(src);
	const u16 bodyref = netbufReadU16(src);
	const u16 headref = netbufReadU16(src);
	const u8 wireteam = netbufReadU8(src);
	const f32 fovy = netbufReadF32(src);
	const f32 fovzoommult = netbufReadF32(src);
	const char *name = netbufReadStr(src);
	if (src->error) {
		sysLogPrintf(LOG_WARNING, "NET: malformed CLC_SETTINGS from client %u", cl->id);
		netServerKick(cl, DISCONNECT_KICKED);
		return 1;
	}
	// Must run before the new team is stored, since the fallback is the team still in the
	// settings.
	const u8 team = netmsgSanitizeClientTeam(cl, wireteam);
	char clean[NET_MAX_NAME];
	netSanitizeText(clean, sizeof(clean), name ? name : "");
	// Compared before the name is overwritten below. An empty new name is neither announced nor
	// stored, so the old one stays.
	if (cl->settings.name[0] && clean[0] && strncmp(cl->settings.name, clean, NET_MAX_NAME) != 0) {
		netChatPrintf(nullptr, "%s is now known as %s", cl->settings.name, clean);
	}
	// Reference 0, or one the catalogue can't resolve, leaves the present body as it is; the head
	// below follows the same rule.
	const char *body = bodyref ? sessionCatalogResolve(bodyref) : nullptr;
	if (body) {
		if (strcmp(body, cl->settings.body_id) != 0) {
			sysLogPrintf(LOG_NOTE, "NET: CLC_SETTINGS client %u body '%s' -> '%s'", cl->id, cl->settings.body_id, body);
		}
		snprintf(cl->settings.body_id, sizeof(cl->settings.body_id), "%s", body);
	}
	const char *head = headref ? sessionCatalogResolve(headref) : nullptr;
	if (head) {
		if (strcmp(head, cl->settings.head_id) != 0) {
			sysLogPrintf(LOG_NOTE, "NET: CLC_SETTINGS client %u head '%s' -> '%s'", cl->id, cl->settings.head_id, head);
		}
		snprintf(cl->settings.head_id, sizeof(cl->settings.head_id), "%s", head);
	}
	if (clean[0]) {
		snprintf(cl->settings.name, sizeof(cl->settings.name), "%s", clean);
	}
	cl->settings.options = options;
	cl->settings.fovy = fovy;
	cl->settings.fovzoommult = fovzoommult;
	// Needs the old team, so it stands before the assignment. Changes in the lobby, or without a
	// match config, are stored without a chat line.
	if (team != cl->settings.team && cl->state >= CLSTATE_GAME && cl->config) {
		sysLogPrintf(LOG_NOTE, "NET: client %u (%s) switched to team %u", cl->id, cl->settings.name, team);
		netChatPrintf(nullptr, "%s switched teams", cl->settings.name);
	}
	cl->settings.team = team;
	return src->error;
}

// [SECTION] chat

u32 netmsgClcChatRead(netbuf *src, netclient *cl)
{
	const char *line = netbufReadStr(src);
	if (src->error || !line) {
		return src->error;
	}
	// Tested before the rate limit, so an over-long line doesn't use up one of the five places.
	if (strlen(line) > NET_CHAT_MAX) {
		sysLogPrintf(LOG_WARNING, "NET: chat message too long from client %u — dropped", cl->id);
		return 0;
	}
	if (!netmsgChatRateAllow((s32)cl->id)) {
		sysLogPrintf(LOG_WARNING, "NET: chat rate limit hit for client %u — message dropped", cl->id);
		// A dropped line is no malformed message: 0 lets the rest of the packet be read.
		return 0;
	}
	// Sized for the longest accepted line plus its terminator.
	char clean[NET_CHAT_MAX + 1];
	netSanitizeText(clean, sizeof(clean), line);
	sysLogPrintf(LOG_CHAT, "%s", clean);
	netmsgSvcChatWrite(&g_NetMsgRel, clean);
	netSend(nullptr, &g_NetMsgRel, 1, NETCHAN_STATE);
	return 0;
}

u32 netmsgSvcChatRead(netbuf *src)
{
	const char *line = netbufReadStr(src);
	if (src->error || !line) {
		return src->error;
	}
	char clean[512];
	// The client cleans the text again itself, whatever the server did to it.
	netSanitizeText(clean, sizeof(clean), line);
	sysLogPrintf(LOG_CHAT, "%s", clean);
	return 0;
}
