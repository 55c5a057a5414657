/*
 * Room and lobby messages.
 *
 * Clients see the server's rooms through SVC_ROOM_LIST (sent at most once
 * per network frame, whatever changed) and learn their own room from
 * SVC_ROOM_ASSIGN. Create, join and leave are served at most once a second
 * per client; every refusal is a warning on the server and nothing on the
 * wire, so a client learns the outcome only from the next assignment and
 * list. A room's creator pushes its match settings and music playlist,
 * which the server checks and passes on to the room's other members
 * without applying them itself. Passwords never reach a log line.
 *
 * Received names and passwords are cut to 31 characters and playlists to
 * 1,031 bytes before anything is copied.
 */
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "audio.h"
#include "matchconfig.h"
#include "net_internal.h"
#include "netroom.h"
#include "standin.h"
#include "system.h"

// The room list as last received from the server. Only the first g_RoomCacheCount entries are
// valid. netmsgSvcRoomListRead fills the array, and netRoomMessagesReset empties it.
room_cache_entry_t g_RoomCache[ROOM_MAX];
s32 g_RoomCacheCount;
// ROOM_NONE means the lounge. It is set from SVC_ROOM_ASSIGN, and directly by
// netListenHostRoomLeave and the reset.
u8 g_LocalRoomId = ROOM_NONE;

// Set by every change to the rooms and cleared by the flush, so several changes before a flush
// cost one broadcast.
static u8 s_RoomListDirty;
// Time of each client's last accepted create, join or leave in g_NetMsClock milliseconds, indexed
// by client id. Zero is reserved for "none yet".
static u32 s_RoomMutationLast[NET_NUM_RECORDS];

namespace {

/* Copies at most max characters of a received string (null reads as ""). */
void s_copyCut(char *dst, size_t dstsize, const char *src, size_t max)
{
	// strnlen stops at max, so a longer string is never scanned to its end. A 40-character name
	// with max 31 and a 32-byte buffer gives n = 31, take = 31 and the terminator at index 31.
	// dstsize must be at least 1, because dstsize - 1 is unsigned and would wrap.
	const size_t n = src ? strnlen(src, max) : 0;
	const size_t take = n < dstsize - 1 ? n : dstsize - 1;
	if (take) {
		memcpy(dst, src, take);
	}
	dst[take] = '\0';
}

// The string writers in this file pass optional strings through here, so a null goes out as an
// empty string and the message keeps its layout.
const char *s_orEmpty(const char *s)
{
	return s ? s : "";
}

/* Sends the 8-byte room assignment without touching the shared buffers. */
void s_sendAssign(netclient *cl, u8 room_id)
{
	u8 data[8];
	netbuf b;
	memset(&b, 0, sizeof(b));
	b.data = data;
	b.size = sizeof(data);
	netmsgSvcRoomAssignWrite(&b, room_id);
	// netmsgSvcRoomAssignRead then updates g_LocalRoomId and the menu state just as it would on a
	// remote client.
	if (g_NetMode == NETMODE_SERVER && cl && cl == g_NetLocalClient && !cl->peer) {
		// The listen host's own record has no peer to send to: it takes its assignment here.
		netbuf in;
		netbufReadBack(&in, &b);
		netmsgSvcRoomAssignRead(&in);
		return;
	}
	netSend(cl, &b, 1, NETCHAN_STATE);
}

// Takes the client out of the room table but leaves cl->room_id as it was. Each caller must set
// room_id on every path that follows, or the record would still name the old room.
void s_leaveCurrentRoom(netclient *cl)
{
	if (cl->room_id != ROOM_NONE) {
		roomLeave(roomGetById(cl->room_id), (u8)cl->id);
	}
}

// An id that resolves to another kind of asset is refused just like one that does not resolve at
// all.
bool s_isStageId(const char *id)
{
	const asset_entry *e = assetCatalogResolve(id);
	return e && (e->type == ASSET_ARENA || e->type == ASSET_MAP);
}

// One layout serves both CLC_ROOM_SETTINGS_UPDATE and SVC_ROOM_SETTINGS. The order and widths of
// the fields must match s_readSettings exactly, so change the two together.
u32 s_writeSettings(netbuf *dst, u8 id, u8 numBots, u8 timelimit, u8 scorelimit, u16 teamscorelimit, u32 options,
	u8 scenario, u8 weaponSetIndex, const char *stage_id)
{
	netmsgWriteId(dst, id);
	netbufWriteU8(dst, numBots);
	netbufWriteU8(dst, timelimit);
	netbufWriteU8(dst, scorelimit);
	netbufWriteU16(dst, teamscorelimit);
	netbufWriteU32(dst, options);
	netbufWriteU8(dst, scenario);
	netbufWriteU8(dst, weaponSetIndex);
	netbufWriteStr(dst, s_orEmpty(stage_id));
	return dst->error;
}

// The settings as they stand on the wire, not yet checked. weaponSetIndex 0xFF stands for a
// negative index, and stage_id holds 63 characters plus the terminator.
struct RoomSettings {
	u8 numBots, timelimit, scorelimit;
	u16 teamscorelimit;
	u32 options;
	u8 scenario, weaponSetIndex;
	char stage_id[64];
};

// Does not look at src->error itself. Callers must test it before they use a field, since a short
// message can fail at any of these reads.
void s_readSettings(netbuf *src, RoomSettings *s)
{
	s->numBots = netbufReadU8(src);
	s->timelimit = netbufReadU8(src);
	s->scorelimit = netbufReadU8(src);
	s->teamscorelimit = netbufReadU16(src);
	s->options = netbufReadU32(src);
	s->scenario = netbufReadU8(src);
	s->weaponSetIndex = netbufReadU8(src);
	s_copyCut(s->stage_id, sizeof(s->stage_id), netbufReadStr(src), 63);
}

u32 s_writeConfigSettings(netbuf *dst, u8 id)
{
	const matchconfig &c = g_MatchConfig;
	// Any negative weapon set index travels as 0xFF. The receiver casts it back through s8, which
	// gives -1.
	return s_writeSettings(dst, id, (u8)netmsgCountCurrentRoomBots(), c.timelimit, c.scorelimit, c.teamscorelimit,
		c.options, c.scenario, c.weaponSetIndex < 0 ? 0xFF : (u8)c.weaponSetIndex, c.stage_id);
}

/* Sends the shared buffer to every other client of the sender's room past authentication. */
void s_sendToRoomOthers(netclient *srccl, netbuf *buf)
{
	// Both callers have already made sure the sender is in a room. Without that, a sender with
	// ROOM_NONE would match every client in the lounge. The listen host's record has no peer and
	// is skipped here.
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		netclient *o = &g_NetClients[i];
		if (o == srccl || o->state <= CLSTATE_AUTH || o->room_id != srccl->room_id || !o->peer) {
			continue;
		}
		// Each recipient gets its own copy of the netbuf struct over the same bytes, so whatever
		// one send does to the struct's fields cannot affect the next.
		netbuf copy = *buf;
		netSend(o, &copy, 1, NETCHAN_CONTROL);
	}
	netbufStartWrite(buf);
}

} // namespace

extern "C" {

// Runs a message that the listen host wrote into its own out buffer through the server's handler,
// so the host's requests meet the same leader and range checks as a remote client's.
// g_NetLocalClient must be set. The handler's result is dropped, and the buffer is emptied
// afterwards either way.
void netServeLocalRecord(u32 (*reader)(netbuf *, netclient *))
{
	netclient *cl = g_NetLocalClient;
	netbuf in;
	netbufReadBack(&in, &cl->out);
	reader(&in, cl);
	netbufStartWrite(&cl->out);
}

// Zeroed rate entries mean that each client's first create, join or leave after a reset passes at
// once.
void netRoomMessagesReset(void)
{
	memset(g_RoomCache, 0, sizeof(g_RoomCache));
	g_RoomCacheCount = 0;
	g_LocalRoomId = ROOM_NONE;
	s_RoomListDirty = 0;
	memset(s_RoomMutationLast, 0, sizeof(s_RoomMutationLast));
}

// [SECTION] room list and assignment

u32 netmsgSvcRoomListWrite(netbuf *dst)
{
	// The count goes out ahead of the entries, and the reader relies on it to know how many to
	// parse.
	const s32 count = roomGetActiveCount();
	netmsgWriteId(dst, SVC_ROOM_LIST);
	netbufWriteU8(dst, (u8)count);
	for (s32 i = 0; i < count; i++) {
		const hub_room_t *r = roomGetByIndex(i);
		if (!r) {
			break;
		}
		netbufWriteU8(dst, r->id);
		netbufWriteU8(dst, (u8)r->state);
		netbufWriteStr(dst, r->name);
		netbufWriteU8(dst, r->client_count);
		netbufWriteU8(dst, r->max_players);
		netbufWriteU8(dst, r->creator_client_id);
	}
	return dst->error;
}

u32 netmsgSvcRoomListRead(netbuf *src)
{
	const u8 count = netbufReadU8(src);
	s32 kept = 0;
	for (s32 i = 0; i < count && !src->error; i++) {
		room_cache_entry_t e;
		memset(&e, 0, sizeof(e));
		e.id = netbufReadU8(src);
		e.state = netbufReadU8(src);
		s_copyCut(e.name, sizeof(e.name), netbufReadStr(src), 31);
		e.client_count = netbufReadU8(src);
		e.max_players = netbufReadU8(src);
		e.creator_client_id = netbufReadU8(src);
		// Entries beyond ROOM_MAX are still parsed in full but not stored, which keeps the read
		// position right for whatever follows in the buffer.
		if (!src->error && kept < ROOM_MAX) {
			g_RoomCache[kept++] = e;
		}
	}
	if (src->error) {
		return src->error;
	}
	// Published only once the whole message has parsed. The log line shows the number the server
	// sent, which can be higher than the number kept.
	g_RoomCacheCount = kept;
	sysLogPrintf(LOG_NOTE, "NET: SVC_ROOM_LIST received (%d rooms)", count);
	return 0;
}

u32 netmsgSvcRoomAssignWrite(netbuf *dst, u8 room_id)
{
	netmsgWriteId(dst, SVC_ROOM_ASSIGN);
	netbufWriteU8(dst, room_id);
	return dst->error;
}

// Runs on a client for the server's message, and on a listen host through s_sendAssign. An
// unreadable message changes neither the room id nor the menu state.
u32 netmsgSvcRoomAssignRead(netbuf *src)
{
	const u8 id = netbufReadU8(src);
	if (src->error) {
		return src->error;
	}
	g_LocalRoomId = id;
	if (id == ROOM_NONE) {
		sysLogPrintf(LOG_NOTE, "NET: SVC_ROOM_ASSIGN: returned to lounge");
		qvguiSetInRoom(0);
	} else {
		sysLogPrintf(LOG_NOTE, "NET: SVC_ROOM_ASSIGN: assigned to room %u", id);
		qvguiSetInRoom(1);
	}
	return 0;
}

// Builds the list from the room table as it stands now. Code that changes rooms calls
// netRoomListMarkDirty instead, so that changes are merged.
void netBroadcastRoomList(void)
{
	if (g_NetMode != NETMODE_SERVER) {
		return;
	}
	netbufStartWrite(&g_NetMsgRel);
	netmsgSvcRoomListWrite(&g_NetMsgRel);
	netSend(nullptr, &g_NetMsgRel, 1, NETCHAN_STATE);
}

void netRoomListMarkDirty(void)
{
	s_RoomListDirty = 1;
}

void netRoomListFlushIfDirty(void)
{
	if (g_NetMode != NETMODE_SERVER || !s_RoomListDirty) {
		return;
	}
	// The list is built here and not when the flag was set, so a room created and then joined
	// before the flush goes out once, with its final client count.
	s_RoomListDirty = 0;
	netBroadcastRoomList();
}

// [SECTION] create, join, leave

s32 netmsgRoomRateAllow(netclient *cl)
{
	if (!cl || cl->id >= NET_NUM_RECORDS) {
		return 0;
	}
	const u32 now = g_NetMsClock();
	u32 &last = s_RoomMutationLast[cl->id];
	// The unsigned subtraction stays right when the clock wraps: last = 0xFFFFFF00 and now = 0x100
	// give 512 ms, which is refused. A gap of 999 is refused and 1000 passes.
	if (last != 0 && now - last <= 999) {
		return 0;
	}
	// A clock reading of exactly 0 is stored as 1, because 0 would read as "no request yet" and
	// let the next one through.
	last = now ? now : 1;
	return 1;
}

// Clears one record's allowance, so its next request passes whatever the clock says. Indexes out
// of range are ignored.
void netmsgRoomMutationRateReset(s32 idx)
{
	if (idx >= 0 && idx < NET_NUM_RECORDS) {
		s_RoomMutationLast[idx] = 0;
	}
}

u32 netmsgClcRoomCreateWrite(netbuf *dst, const char *name, u8 access, const char *password, u8 maxPlayers)
{
	netbufWriteU8(dst, CLC_ROOM_CREATE);
	netbufWriteStr(dst, s_orEmpty(name));
	netbufWriteU8(dst, access);
	netbufWriteStr(dst, s_orEmpty(password));
	netbufWriteU8(dst, maxPlayers);
	return dst->error;
}

u32 netmsgClcRoomCreateRead(netbuf *src, netclient *srccl)
{
	char name[ROOM_NAME_MAX];
	char password[32];
	// All four fields are read before any decision, in the order netmsgClcRoomCreateWrite writes
	// them. One error test afterwards covers them all.
	s_copyCut(name, sizeof(name), netbufReadStr(src), 31);
	const u8 access = netbufReadU8(src);
	s_copyCut(password, sizeof(password), netbufReadStr(src), 31);
	u8 maxPlayers = netbufReadU8(src);
	if (src->error) {
		return src->error;
	}
	if (g_NetMode != NETMODE_SERVER || !srccl) {
		return 1;
	}
	if (!netmsgRoomRateAllow(srccl)) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_CREATE rate-limited for client %u", srccl->id);
		return 0;
	}
	// The old room is left before the new one is checked or created, so from here on every exit
	// sets room_id and marks the list dirty.
	s_leaveCurrentRoom(srccl);
	if (!name[0]) {
		roomGenerateName(name, sizeof(name));
	}
	if (access > ROOM_ACCESS_INVITE) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_CREATE from client %u rejected — access=%u out of range", srccl->id,
			access);
		srccl->room_id = ROOM_NONE;
		netRoomListMarkDirty();
		return 1;
	}
	// An empty password is allowed for the other access kinds, and is handed to
	// roomCreateConfigured as null.
	if (access == ROOM_ACCESS_PASSWORD && !password[0]) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_CREATE from client %u rejected — password room without password",
			srccl->id);
		srccl->room_id = ROOM_NONE;
		netRoomListMarkDirty();
		return 1;
	}
	// Zero and anything above NET_MAX_CLIENTS both become NET_MAX_CLIENTS. This is a correction,
	// not a refusal.
	if (maxPlayers == 0 || maxPlayers > NET_MAX_CLIENTS) {
		maxPlayers = NET_MAX_CLIENTS;
	}
	hub_room_t *room = roomCreateConfigured(name, maxPlayers, (room_access_t)access, password[0] ? password : nullptr,
		(u8)srccl->id);
	// The room has been created from the password by now, so the stack copy is no longer needed.
	memset(password, 0, sizeof(password));
	if (!room) {
		srccl->room_id = ROOM_NONE;
		netRoomListMarkDirty();
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_CREATE failed — no free slots");
		return 0;
	}
	srccl->room_id = room->id;
	char clean[ROOM_NAME_MAX];
	// The name came from a client, so it is cleaned for the log only. The room keeps the name as
	// given.
	netSanitizeText(clean, sizeof(clean), room->name);
	sysLogPrintf(LOG_NOTE, "NET: CLC_ROOM_CREATE from client %u — created room %u \"%s\"", srccl->id, room->id, clean);
	// room_id is set before the assignment goes out, so the server's record already agrees with
	// what the client is told.
	s_sendAssign(srccl, room->id);
	netRoomListMarkDirty();
	return 0;
}

u32 netmsgClcRoomJoinWrite(netbuf *dst, u8 room_id, const char *password)
{
	netbufWriteU8(dst, CLC_ROOM_JOIN);
	netbufWriteU8(dst, room_id);
	netbufWriteStr(dst, s_orEmpty(password));
	return dst->error;
}

// Checks everything about the target room before touching the current one, so a refused client
// stays where it was. Only the last step, after leaving, can still fail.
u32 netmsgClcRoomJoinRead(netbuf *src, netclient *srccl)
{
	const u8 id = netbufReadU8(src);
	char password[32];
	s_copyCut(password, sizeof(password), netbufReadStr(src), 31);
	if (src->error) {
		return src->error;
	}
	if (g_NetMode != NETMODE_SERVER || !srccl) {
		return 1;
	}
	if (!netmsgRoomRateAllow(srccl)) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_JOIN rate-limited for client %u", srccl->id);
		return 0;
	}
	hub_room_t *room = roomGetById(id);
	// Worked out before the state and access checks so that the password copy can be wiped once
	// for all branches. The result is used only if the room exists and is in the lobby state.
	const s32 passOk = room ? roomCheckPassword(room, password) : 0;
	memset(password, 0, sizeof(password));
	if (!room) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_JOIN from client %u — room %u not found", srccl->id, id);
	} else if (room->state != ROOM_STATE_LOBBY) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_JOIN from client %u — room %u not in lobby state", srccl->id, id);
	} else if (!passOk) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_JOIN from client %u — wrong password for room %u", srccl->id, id);
	} else if (room->access == ROOM_ACCESS_INVITE && room->creator_client_id != srccl->id) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_JOIN from client %u — invite-only room %u rejected", srccl->id, id);
	} else {
		s_leaveCurrentRoom(srccl);
		srccl->room_id = ROOM_NONE;
		/* Leaving may have closed the room the client asked for (its own, emptied). */
		room = roomGetById(id);
		if (room && roomJoin(room, (u8)srccl->id)) {
			srccl->room_id = room->id;
			char clean[ROOM_NAME_MAX];
			netSanitizeText(clean, sizeof(clean), room->name);
			sysLogPrintf(LOG_NOTE, "NET: CLC_ROOM_JOIN from client %u — joined room %u \"%s\"", srccl->id, room->id,
				clean);
			s_sendAssign(srccl, room->id);
		} else {
			sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_JOIN from client %u — room %u full", srccl->id, id);
			// The client has already left its old room at this point, so it must be told it is in
			// the lounge. Otherwise it would go on showing a room it is no longer in.
			s_sendAssign(srccl, ROOM_NONE);
		}
		netRoomListMarkDirty();
	}
	return 0;
}

u32 netmsgClcRoomLeaveWrite(netbuf *dst)
{
	netbufWriteU8(dst, CLC_ROOM_LEAVE);
	return dst->error;
}

u32 netmsgClcRoomLeaveRead(netbuf *src, netclient *srccl)
{
	(void)src;
	if (g_NetMode != NETMODE_SERVER || !srccl) {
		return 1;
	}
	// A client already in the lounge returns before the rate check, so a needless leave does not
	// use up its allowance.
	if (srccl->room_id == ROOM_NONE) {
		return 0;
	}
	if (!netmsgRoomRateAllow(srccl)) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_LEAVE rate-limited for client %u", srccl->id);
		return 0;
	}
	s_leaveCurrentRoom(srccl);
	srccl->room_id = ROOM_NONE;
	sysLogPrintf(LOG_NOTE, "NET: CLC_ROOM_LEAVE from client %u — returned to lounge", srccl->id);
	s_sendAssign(srccl, ROOM_NONE);
	netRoomListMarkDirty();
	return 0;
}

// The listen host's own way out of a room. It sends no message and skips the rate limit, and it
// updates the server record, g_LocalRoomId and the menu state together so that they agree.
void netListenHostRoomLeave(void)
{
	netclient *cl = g_NetLocalClient;
	if (g_NetMode != NETMODE_SERVER || g_NetDedicated || !cl || cl->room_id == ROOM_NONE) {
		return;
	}
	roomLeave(roomGetById(cl->room_id), (u8)cl->id);
	cl->room_id = ROOM_NONE;
	g_LocalRoomId = ROOM_NONE;
	qvguiSetInRoom(0);
	sysLogPrintf(LOG_NOTE, "NET: listen host left room — lounge (local path)");
	netRoomListMarkDirty();
}

// [SECTION] room settings

s32 netmsgCountCurrentRoomBots(void)
{
	s32 n = 0;
	const s32 top = g_MatchConfig.numSlots < MATCHCONFIG_MAX_SLOTS ? g_MatchConfig.numSlots : MATCHCONFIG_MAX_SLOTS;
	// Slot 0 is the player's (netmsgSvcRoomSettingsRead sets it so), hence the start at 1. With
	// numSlots = 4 and slots 1 to 3 holding a player, a bot and a bot, the result is 2.
	for (s32 i = 1; i < top; i++) {
		n += g_MatchConfig.slots[i].type == MATCHSLOT_BOT;
	}
	return n > MATCHCONFIG_MAX_BOTS ? MATCHCONFIG_MAX_BOTS : n;
}

u32 netmsgClcRoomSettingsUpdateWrite(netbuf *dst, u8 numBots, u8 timelimit, u8 scorelimit, u16 teamscorelimit,
	u32 options, u8 scenario, u8 weaponSetIndex, const char *stage_id)
{
	return s_writeSettings(dst, CLC_ROOM_SETTINGS_UPDATE, numBots, timelimit, scorelimit, teamscorelimit, options,
		scenario, weaponSetIndex, stage_id);
}

u32 netmsgSvcRoomSettingsWrite(netbuf *dst, u8 numBots, u8 timelimit, u8 scorelimit, u16 teamscorelimit,
	u32 options, u8 scenario, u8 weaponSetIndex, const char *stage_id)
{
	return s_writeSettings(dst, SVC_ROOM_SETTINGS, numBots, timelimit, scorelimit, teamscorelimit, options, scenario,
		weaponSetIndex, stage_id);
}

// Pushes the local match settings: a client sends them to the server, while a listen host runs the
// server's handler on them directly. In other modes the encoded bytes are discarded so that
// nothing stale stays in the out buffer.
void netSendRoomSettingsUpdate(void)
{
	netclient *cl = g_NetLocalClient;
	if (!cl) {
		return;
	}
	netbufStartWrite(&cl->out);
	s_writeConfigSettings(&cl->out, CLC_ROOM_SETTINGS_UPDATE);
	if (g_NetMode == NETMODE_CLIENT) {
		netSend(cl, &cl->out, 1, NETCHAN_CONTROL);
	} else if (g_NetMode == NETMODE_SERVER && !g_NetDedicated) {
		netServeLocalRecord(netmsgClcRoomSettingsUpdateRead);
	} else {
		netbufStartWrite(&cl->out);
	}
}

// Passes a room creator's settings on to the other members. A single value out of range drops the
// whole update, so members never get a partly corrected set. These refusals return 0, while
// unreadable input and a failed rebroadcast return nonzero.
u32 netmsgClcRoomSettingsUpdateRead(netbuf *src, netclient *srccl)
{
	RoomSettings s;
	s_readSettings(src, &s);
	if (src->error) {
		return src->error;
	}
	if (g_NetMode != NETMODE_SERVER || !srccl || srccl->room_id == ROOM_NONE) {
		return 0;
	}
	const hub_room_t *room = roomGetById(srccl->room_id);
	if (!room || room->creator_client_id != srccl->id) {
		sysLogPrintf(LOG_NOTE, "NET: CLC_ROOM_SETTINGS_UPDATE from non-leader %u — ignored", srccl->id);
		return 0;
	}
	const u32 who = srccl->id;
	if (s.numBots > MATCHCONFIG_MAX_BOTS) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_SETTINGS_UPDATE from %u rejected — numBots=%u > MAX_BOTS=%u", who,
			s.numBots, MATCHCONFIG_MAX_BOTS);
		return 0;
	}
	if (s.timelimit > 240) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_SETTINGS_UPDATE from %u rejected — timelimit=%u > 240", who,
			s.timelimit);
		return 0;
	}
	if (s.scorelimit > 200) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_SETTINGS_UPDATE from %u rejected — scorelimit=%u > 200", who,
			s.scorelimit);
		return 0;
	}
	if (s.teamscorelimit > 9999) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_SETTINGS_UPDATE from %u rejected — teamscorelimit=%u > 9999", who,
			s.teamscorelimit);
		return 0;
	}
	if (s.scenario > 15) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_SETTINGS_UPDATE from %u rejected — scenario=%u >= 16", who,
			s.scenario);
		return 0;
	}
	// 0 to 14 are accepted, plus 0xFF for a negative index.
	if (s.weaponSetIndex > 14 && s.weaponSetIndex != 0xFF) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_SETTINGS_UPDATE from %u rejected — weaponSetIndex=0x%02x out of range",
			who, s.weaponSetIndex);
		return 0;
	}
	// An empty stage id is accepted and passed on. Receivers then keep the stage they have.
	if (s.stage_id[0] && !s_isStageId(s.stage_id)) {
		char clean[64];
		netSanitizeText(clean, sizeof(clean), s.stage_id);
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_SETTINGS_UPDATE from %u rejected — stage_id '%s' not a valid arena/map",
			who, clean);
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "NET: CLC_ROOM_SETTINGS_UPDATE from leader %u: numBots=%u stage='%s'", who, s.numBots,
		s.stage_id);
	netbufStartWrite(&g_NetMsgRel);
	if (netmsgSvcRoomSettingsWrite(&g_NetMsgRel, s.numBots, s.timelimit, s.scorelimit, s.teamscorelimit, s.options,
			s.scenario, s.weaponSetIndex, s.stage_id)) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_SETTINGS_UPDATE failed to encode rebroadcast from client %u", who);
		// Empties the shared buffer so that a half-written message cannot go out with a later
		// send.
		netbufStartWrite(&g_NetMsgRel);
		return 1;
	}
	s_sendToRoomOthers(srccl, &g_NetMsgRel);
	return 0;
}

// Applies the leader's settings to this client's match config and fits the bot slots to the new
// count. Nothing is touched until the whole message has parsed.
u32 netmsgSvcRoomSettingsRead(netbuf *src)
{
	RoomSettings s;
	s_readSettings(src, &s);
	if (src->error) {
		return src->error;
	}
	matchconfig &c = g_MatchConfig;
	c.timelimit = s.timelimit;
	c.scorelimit = s.scorelimit;
	c.teamscorelimit = s.teamscorelimit;
	c.options = s.options;
	c.scenario = s.scenario;
	// 0xFF becomes -1 again here.
	c.weaponSetIndex = (s8)s.weaponSetIndex;
	if (s.stage_id[0]) {
		snprintf(c.stage_id, sizeof(c.stage_id), "%s", s.stage_id);
	}
	// The bot count is cut to what the human count allows, then to the slots left beside slot 0.
	// With numBots = 10 and a cap of 6, n = 6, numSlots = 7 and the bots take slots 1 to 6.
	const s32 cap = matchConfigMaxBotsForHumans(matchConfigCountHumans());
	s32 n = s.numBots < cap ? s.numBots : cap;
	if (n > MATCHCONFIG_MAX_SLOTS - 1) {
		n = MATCHCONFIG_MAX_SLOTS - 1;
	}
	// The old count is needed below to find the slots that fell out of use, and the next lines
	// overwrite it.
	const s32 prev = c.numSlots;
	c.slots[0].type = MATCHSLOT_PLAYER;
	c.numSlots = (u8)(n + 1);
	for (s32 i = 1; i <= n; i++) {
		matchslot &sl = c.slots[i];
		// Only empty slots become new bots. Slots already in use keep their name, difficulty and
		// team when the leader changes some other setting.
		if (sl.type == MATCHSLOT_EMPTY) {
			sl.type = MATCHSLOT_BOT;
			sl.botDifficulty = 2;
			sl.name[0] = '\0';
			sl.team = (s.options & MATCH_OPTION_TEAMS) ? matchConfigChooseBotTeam(2) : 0;
		}
	}
	// With prev = 7 and n = 3, slots 4 to 6 are emptied, so they are filled with fresh bots if the
	// count rises again.
	for (s32 i = n + 1; i < prev && i < MATCHCONFIG_MAX_SLOTS; i++) {
		c.slots[i].type = MATCHSLOT_EMPTY;
		c.slots[i].name[0] = '\0';
	}
	char clean[64];
	netSanitizeText(clean, sizeof(clean), s.stage_id);
	sysLogPrintf(LOG_NOTE, "NET: SVC_ROOM_SETTINGS: numBots=%u tl=%u sc=%u opts=0x%08x wpn=%u stage='%s'", s.numBots,
		s.timelimit, s.scorelimit, s.options, s.weaponSetIndex, clean);
	return 0;
}

// [SECTION] room playlist

void netmsgBuildCurrentPlaylistString(char *pl, s32 plsize)
{
	if (!pl || plsize <= 0) {
		return;
	}
	pl[0] = '\0';
	s32 len = 0;
	const s32 count = audioGetModPlaylistCount();
	for (s32 i = 0; i < count && i < 16 && len < plsize - 1; i++) {
		const char *id = audioGetModPlaylistEntry(i);
		if (!id || !*id) {
			continue;
		}
		// The loop condition has already ensured room for this character and the terminator.
		if (len > 0) {
			pl[len++] = ';';
		}
		for (; *id && len < plsize - 1; id++) {
			pl[len++] = *id;
		}
	}
	pl[len] = '\0';
}

u32 netmsgClcRoomPlaylistUpdateWrite(netbuf *dst, const char *playlist)
{
	netbufWriteU8(dst, CLC_ROOM_PLAYLIST_UPDATE);
	netbufWriteStr(dst, s_orEmpty(playlist));
	return dst->error;
}

u32 netmsgSvcRoomPlaylistWrite(netbuf *dst, const char *playlist)
{
	netmsgWriteId(dst, SVC_ROOM_PLAYLIST);
	netbufWriteStr(dst, s_orEmpty(playlist));
	return dst->error;
}

void netSendRoomPlaylistUpdate(void)
{
	netclient *cl = g_NetLocalClient;
	if (!cl) {
		return;
	}
	char pl[NET_PLAYLIST_MAX];
	// An empty playlist is sent too, as an empty string, which makes the receivers clear theirs.
	netmsgBuildCurrentPlaylistString(pl, sizeof(pl));
	netbufStartWrite(&cl->out);
	netmsgClcRoomPlaylistUpdateWrite(&cl->out, pl);
	if (g_NetMode == NETMODE_CLIENT) {
		netSend(cl, &cl->out, 1, NETCHAN_CONTROL);
	} else if (g_NetMode == NETMODE_SERVER && !g_NetDedicated) {
		netServeLocalRecord(netmsgClcRoomPlaylistUpdateRead);
	} else {
		netbufStartWrite(&cl->out);
	}
}

u32 netmsgClcRoomPlaylistUpdateRead(netbuf *src, netclient *srccl)
{
	const char *in = netbufReadStr(src);
	if (src->error) {
		return src->error;
	}
	if (g_NetMode != NETMODE_SERVER || !srccl || srccl->room_id == ROOM_NONE) {
		return 0;
	}
	const hub_room_t *room = roomGetById(srccl->room_id);
	// Only the room's creator may set the playlist. Others are ignored without a log line.
	if (!room || room->creator_client_id != srccl->id) {
		return 0;
	}
	char pl[NET_PLAYLIST_WIRE_MAX + 1];
	const size_t len = in ? strlen(in) : 0;
	// Too long a playlist is shortened, not refused, so its last entry may arrive cut in the
	// middle.
	if (len > NET_PLAYLIST_WIRE_MAX) {
		sysLogPrintf(LOG_WARNING,
			"NET: CLC_ROOM_PLAYLIST_UPDATE from %u: oversized playlist (%zu bytes) — truncating to %zu", srccl->id, len,
			(size_t)NET_PLAYLIST_WIRE_MAX);
	}
	s_copyCut(pl, sizeof(pl), in, NET_PLAYLIST_WIRE_MAX);
	sysLogPrintf(LOG_NOTE, "NET: CLC_ROOM_PLAYLIST_UPDATE from leader %u — rebroadcasting", srccl->id);
	netbufStartWrite(&g_NetMsgRel);
	if (netmsgSvcRoomPlaylistWrite(&g_NetMsgRel, pl)) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_ROOM_PLAYLIST_UPDATE failed to encode rebroadcast from client %u",
			srccl->id);
		netbufStartWrite(&g_NetMsgRel);
		return 1;
	}
	s_sendToRoomOthers(srccl, &g_NetMsgRel);
	return 0;
}

u32 netmsgSvcRoomPlaylistRead(netbuf *src)
{
	const char *in = netbufReadStr(src);
	if (src->error) {
		return src->error;
	}
	// Cleared only after the string has been read without error, so a broken message leaves the
	// old playlist in place while an empty one removes it.
	audioClearModPlaylist();
	if (in && *in) {
		char pl[NET_PLAYLIST_MAX];
		// strtok_r writes terminators into the text it splits, so it works on a copy and not on
		// the received bytes. It also skips empty entries, so "a;;b" adds two tracks.
		s_copyCut(pl, sizeof(pl), in, sizeof(pl) - 1);
		char *save = nullptr;
		for (char *t = strtok_r(pl, ";", &save); t; t = strtok_r(nullptr, ";", &save)) {
			audioAddModPlaylistEntry(t);
		}
	}
	sysLogPrintf(LOG_NOTE, "NET: SVC_ROOM_PLAYLIST: %d tracks loaded", audioGetModPlaylistCount());
	return 0;
}

// [SECTION] lobby leader and lobby state

u32 netmsgSvcLobbyLeaderWrite(netbuf *dst, u8 leaderClientId)
{
	netmsgWriteId(dst, SVC_LOBBY_LEADER);
	netbufWriteU8(dst, leaderClientId);
	return dst->error;
}

// The wire carries a client id, but lobbySetLeader takes an index into g_Lobby.players. If the
// entry at index 2 has clientId 5, a message naming client 5 sets leader 2. If no active player
// matches, the leader stays unchanged.
u32 netmsgSvcLobbyLeaderRead(netbuf *src)
{
	const u8 id = netbufReadU8(src);
	if (src->error) {
		return src->error;
	}
	sysLogPrintf(LOG_NOTE, "NET: SVC_LOBBY_LEADER: leader is client %u", id);
	if (id == NET_NULL_CLIENT) {
		lobbySetLeader(NET_NULL_CLIENT);
		return 0;
	}
	for (s32 i = 0; i < g_Lobby.numPlayers && i < NET_MAX_CLIENTS; i++) {
		if (g_Lobby.players[i].active && g_Lobby.players[i].clientId == id) {
			lobbySetLeader((u8)i);
			break;
		}
	}
	return 0;
}

u32 netmsgSvcLobbyStateWrite(netbuf *dst, u8 gamemode, const char *stage_id, u8 status)
{
	netmsgWriteId(dst, SVC_LOBBY_STATE);
	netbufWriteU8(dst, gamemode);
	netbufWriteStr(dst, s_orEmpty(stage_id));
	netbufWriteU8(dst, status);
	return dst->error;
}

// Everything is read and checked before the lobby is changed, so an invalid mode or status leaves
// the old state whole.
u32 netmsgSvcLobbyStateRead(netbuf *src)
{
	const u8 mode = netbufReadU8(src);
	char stage[64];
	s_copyCut(stage, sizeof(stage), netbufReadStr(src), 63);
	const u8 status = netbufReadU8(src);
	if (src->error) {
		return src->error;
	}
	const asset_entry *se = stage[0] ? assetCatalogResolve(stage) : nullptr;
	s32 num = 0;
	if (se && (se->type == ASSET_ARENA || se->type == ASSET_MAP)) {
		num = se->type == ASSET_ARENA ? se->ext.arena.stagenum : se->ext.map.stagenum;
	}
	// The stage number is kept in a u8, so a value outside 1 to 255 becomes 0 instead of wrapping:
	// 300 gives 0, not 44. An id that does not resolve also gives 0, but its text is still stored
	// below.
	const u8 stagenum = num > 0 && num < 256 ? (u8)num : 0;
	if (mode > 2) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_LOBBY_STATE invalid gamemode=%u", mode);
		return 1;
	}
	if (status > 2) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_LOBBY_STATE invalid status=%u", status);
		return 1;
	}
	sysLogPrintf(LOG_NOTE, "NET: SVC_LOBBY_STATE: mode=%u stage=%u status=%u", mode, stagenum, status);
	g_NetGameMode = mode;
	g_Lobby.settings.scenario = mode;
	g_Lobby.settings.stagenum = stagenum;
	snprintf(g_Lobby.settings.stage_id, sizeof(g_Lobby.settings.stage_id), "%s", stage);
	// Of the accepted statuses 0, 1 and 2, only 2 counts as in game.
	g_Lobby.inGame = status > 1;
	return 0;
}

// [SECTION] lobby resync

u32 netmsgClcLobbyResyncWrite(netbuf *dst)
{
	netbufWriteU8(dst, CLC_LOBBY_RESYNC);
	return dst->error;
}

void netSendLobbyResync(void)
{
	if (g_NetMode == NETMODE_NONE || !g_NetLocalClient) {
		return;
	}
	// The server already holds the room state, so a listen host only asks for a fresh list
	// broadcast, and a dedicated server does nothing.
	if (g_NetMode == NETMODE_SERVER) {
		if (!g_NetDedicated) {
			netRoomListMarkDirty();
			sysLogPrintf(LOG_NOTE, "NET: CLC_LOBBY_RESYNC satisfied locally for listen host");
		}
		return;
	}
	netbufStartWrite(&g_NetMsgRel);
	if (netmsgClcLobbyResyncWrite(&g_NetMsgRel)) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_LOBBY_RESYNC encode failed");
		netbufStartWrite(&g_NetMsgRel);
		return;
	}
	netSend(g_NetLocalClient, &g_NetMsgRel, 1, NETCHAN_STATE);
	sysLogPrintf(LOG_NOTE, "NET: CLC_LOBBY_RESYNC sent to server");
}

// Replays a client's room state in up to three messages: assignment, settings and playlist. An
// encoding failure stops the replay there, and what was already sent stands.
void netmsgSendLobbyResyncRoomState(netclient *dstcl, u8 room_id)
{
	if (!dstcl || !dstcl->peer) {
		sysLogPrintf(LOG_NOTE, "NET: CLC_LOBBY_RESYNC room replay skipped for local/unbound client");
		return;
	}
	// The assignment has its own small buffer, while the two larger messages take turns in
	// g_NetMsgRel, which is restarted before each.
	u8 data[8];
	netbuf b;
	memset(&b, 0, sizeof(b));
	b.data = data;
	b.size = sizeof(data);
	if (netmsgSvcRoomAssignWrite(&b, room_id)) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_LOBBY_RESYNC assignment encode failed for client=%u", dstcl->id);
		return;
	}
	netSend(dstcl, &b, 1, NETCHAN_STATE);
	// The lounge has no settings or playlist, so the assignment alone is enough.
	if (room_id == ROOM_NONE) {
		return;
	}
	netbufStartWrite(&g_NetMsgRel);
	if (s_writeConfigSettings(&g_NetMsgRel, SVC_ROOM_SETTINGS)) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_LOBBY_RESYNC settings encode failed for client=%u", dstcl->id);
		netbufStartWrite(&g_NetMsgRel);
		return;
	}
	netSend(dstcl, &g_NetMsgRel, 1, NETCHAN_CONTROL);
	char pl[NET_PLAYLIST_MAX];
	netmsgBuildCurrentPlaylistString(pl, sizeof(pl));
	netbufStartWrite(&g_NetMsgRel);
	if (netmsgSvcRoomPlaylistWrite(&g_NetMsgRel, pl)) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_LOBBY_RESYNC playlist encode failed for client=%u", dstcl->id);
		netbufStartWrite(&g_NetMsgRel);
		return;
	}
	netSend(dstcl, &g_NetMsgRel, 1, NETCHAN_CONTROL);
}

u32 netmsgClcLobbyResyncRead(netbuf *src, netclient *srccl)
{
	(void)src;
	if (g_NetMode != NETMODE_SERVER || !srccl) {
		return 0;
	}
	// A client that has not reached the lobby state gets no replay, and the request is dropped
	// without an error.
	if (srccl->state < CLSTATE_LOBBY) {
		sysLogPrintf(LOG_NOTE, "NET: CLC_LOBBY_RESYNC ignored client=%u state=%u", srccl->id, srccl->state);
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "NET: CLC_LOBBY_RESYNC from client=%u, replaying room state room=%u", srccl->id,
		srccl->room_id);
	netmsgSendLobbyResyncRoomState(srccl, srccl->room_id);
	// The room list is not sent from here. The next flush broadcasts it, and requests from several
	// clients before then share that one send.
	netRoomListMarkDirty();
	return 0;
}

} // extern "C"
