/*
 * The message catalogue and the two dispatchers.
 *
 * A received packet is read message by message: a u8 id, then its reader,
 * which consumes exactly its payload and returns non-zero for a malformed
 * or rejected message. The first failure (or an unassigned id) ends the
 * packet with one warning; the connection and every state stay as they
 * are. Readers of messages that later network pieces own are least forms
 * that refuse their message with a log line.
 */
#include <string.h>

#include "net_internal.h"
#include "netadmin.h"
#include "netmsg_chr.h"
#include "netmsg_move.h"
#include "netmsg_prop.h"
#include "netmsg_world.h"
#include "netswarm.h"
#include "netplayers.h"
#include "spectator.h"
#include "standin.h"
#include "system.h"

// Shape shared by the table readers: src stands just past the id byte, cl is the record whose
// packet is being read, and a result of 0 means go on with the next message. Messages carry no
// length, so a reader that stops short or reads too far makes the loop take a payload byte for the
// next id.
typedef u32 (*netmsgreader)(netbuf *src, netclient *cl);

// One catalogue row. Neither dispatcher looks at the channel, reliability or acceptance in info;
// those columns are for callers of netmsgSvcInfo and netmsgClcInfo. A state test therefore has to
// sit in the reader itself, as netmsgSvcChrDamageRead does with its in-game test.
typedef struct netmsgentry {
	netmsginfo info;
	// Null for rows built with E; netmsgDispatchOne tests for this before it calls.
	netmsgreader read;
} netmsgentry;

// Adapter to the netmsgreader shape. The reader behind it takes no client, since here the sender
// is the server; calling it through a cast pointer instead would be undefined behaviour.
static u32 netmsgSvcAuthReadCl(netbuf *src, netclient *cl)
{
	(void)cl;
	return netmsgSvcAuthRead(src);
}

static u32 netmsgSvcChatReadCl(netbuf *src, netclient *cl)
{
	(void)cl;
	return netmsgSvcChatRead(src);
}

static u32 netmsgSvcStageEndReadCl(netbuf *src, netclient *cl)
{
	(void)cl;
	return netmsgSvcStageEndRead(src);
}

static u32 netmsgSvcBotAuthorityReadCl(netbuf *src, netclient *cl)
{
	(void)cl;
	return netmsgSvcBotAuthorityRead(src);
}

// Builds the same kind of adapter by pasting Cl onto the reader's name: netmsgSvcRoomListRead
// gives netmsgSvcRoomListReadCl, which is the name the table must use. The reader has to be
// declared before it is named here.
#define CLIENT_READER(fn)                                                     \
	static u32 fn##Cl(netbuf *src, netclient *cl)                             \
	{                                                                         \
		(void)cl;                                                             \
		return fn(src);                                                       \
	}
CLIENT_READER(netmsgSvcLobbyLeaderRead)
CLIENT_READER(netmsgSvcLobbyStateRead)
CLIENT_READER(netmsgSvcMatchCountdownRead)
CLIENT_READER(netmsgSvcMatchCancelledRead)
CLIENT_READER(netmsgSvcAchievementToastRead)
CLIENT_READER(netmsgSvcLobbyKillFeedRead)
CLIENT_READER(netmsgSvcRoomListRead)
CLIENT_READER(netmsgSvcRoomAssignRead)
CLIENT_READER(netmsgSvcMusicAdvanceRead)
CLIENT_READER(netmsgSvcRoomSettingsRead)
CLIENT_READER(netmsgSvcRoomPlaylistRead)
CLIENT_READER(netmsgSvcMatchManifestRead)
CLIENT_READER(netmsgSvcSessionCatalogRead)
CLIENT_READER(netmsgSvcCatalogInfoRead)
CLIENT_READER(netmsgSvcDistribBeginRead)
CLIENT_READER(netmsgSvcDistribChunkRead)
CLIENT_READER(netmsgSvcDistribEndRead)
CLIENT_READER(netmsgSvcSpectateAckRead)
CLIENT_READER(netmsgSvcStateFrameRead)
#undef CLIENT_READER

#define E(id, ch, rel, acc) {{id, #id, ch, rel, acc}, nullptr}
#define R(id, ch, rel, acc, fn) {{id, #id, ch, rel, acc}, fn}

static const netmsgentry s_SvcTable[] = {
	E(SVC_NOP, -1, NETREL_NEVER_SENT, NETACC_ALWAYS),
	R(SVC_AUTH, 1, NETREL_RELIABLE, NETACC_AUTH_ELSE_REJECT, netmsgSvcAuthReadCl),
	R(SVC_CHAT, 1, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcChatReadCl),
	R(SVC_STAGE_START, 0, NETREL_RELIABLE, NETACC_LOBBY_UP_ELSE_REJECT, netmsgSvcStageStartRead),
	R(SVC_STAGE_END, 0, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcStageEndReadCl),
	R(SVC_PLAYER_MOVE, 0, NETREL_EITHER, NETACC_IN_GAME, netmsgSvcPlayerMoveRead),
	R(SVC_PLAYER_STATS, 0, NETREL_RELIABLE, NETACC_OWN_RULE, netmsgSvcPlayerStatsRead),
	R(SVC_PLAYER_SCORES, 0, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcPlayerScoresRead),
	R(SVC_PROP_MOVE, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcPropMoveRead),
	R(SVC_PROP_SPAWN, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcPropSpawnRead),
	R(SVC_PROP_DAMAGE, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcPropDamageRead),
	R(SVC_PROP_PICKUP, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcPropPickupRead),
	R(SVC_PROP_USE, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcPropUseRead),
	R(SVC_PROP_DOOR, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcPropDoorRead),
	R(SVC_PROP_LIFT, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcPropLiftRead),
	R(SVC_PROP_SYNC, -1, NETREL_NEVER_SENT, NETACC_DISCARD, netmsgSvcPropSyncRead),
	R(SVC_PROP_RESYNC, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcPropResyncRead),
	R(SVC_CHR_DAMAGE, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcChrDamageRead),
	R(SVC_CHR_DISARM, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcChrDisarmRead),
	R(SVC_CHR_MOVE, 0, NETREL_UNRELIABLE, NETACC_IN_GAME, netmsgSvcChrMoveRead),
	R(SVC_CHR_STATE, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcChrStateRead),
	R(SVC_CHR_SYNC, 0, NETREL_RELIABLE, NETACC_OWN_RULE, netmsgSvcChrSyncRead),
	R(SVC_CHR_RESYNC, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcChrResyncRead),
	R(SVC_NPC_MOVE, 0, NETREL_UNRELIABLE, NETACC_IN_GAME, netmsgSvcNpcMoveRead),
	R(SVC_NPC_STATE, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcNpcStateRead),
	R(SVC_NPC_SYNC, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcNpcSyncRead),
	R(SVC_NPC_RESYNC, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcNpcResyncRead),
	R(SVC_BOT_AUTHORITY, 0, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcBotAuthorityReadCl),
	R(SVC_STAGE_FLAG, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcStageFlagRead),
	R(SVC_OBJ_STATUS, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcObjStatusRead),
	R(SVC_ALARM, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcAlarmRead),
	R(SVC_CUTSCENE, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgSvcCutsceneRead),
	R(SVC_LOBBY_LEADER, 1, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcLobbyLeaderReadCl),
	R(SVC_LOBBY_STATE, -1, NETREL_NEVER_SENT, NETACC_ALWAYS, netmsgSvcLobbyStateReadCl),
	R(SVC_MATCH_MANIFEST, 1, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcMatchManifestReadCl),
	R(SVC_MATCH_COUNTDOWN, 1, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcMatchCountdownReadCl),
	R(SVC_MATCH_CANCELLED, 1, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcMatchCancelledReadCl),
	R(SVC_SESSION_CATALOG, 1, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcSessionCatalogReadCl),
	E(SVC_ADMIN, 1, NETREL_RELIABLE, NETACC_ALWAYS),
	R(SVC_ACHIEVEMENT_TOAST, 1, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcAchievementToastReadCl),
	R(SVC_SPECTATE_ACK, 1, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcSpectateAckReadCl),
	R(SVC_STATE_FRAME, 0, NETREL_UNRELIABLE, NETACC_ALWAYS, netmsgSvcStateFrameReadCl),
	R(SVC_GPU_SWARM_STATE, 0, NETREL_UNRELIABLE, NETACC_ALWAYS, netmsgSvcGpuSwarmStateRead),
	R(SVC_CATALOG_INFO, 1, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcCatalogInfoReadCl),
	R(SVC_DISTRIB_BEGIN, 2, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcDistribBeginReadCl),
	R(SVC_DISTRIB_CHUNK, 2, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcDistribChunkReadCl),
	R(SVC_DISTRIB_END, 2, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcDistribEndReadCl),
	R(SVC_LOBBY_KILL_FEED, 1, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcLobbyKillFeedReadCl),
	R(SVC_ROOM_LIST, 0, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcRoomListReadCl),
	R(SVC_ROOM_ASSIGN, 0, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcRoomAssignReadCl),
	R(SVC_MUSIC_ADVANCE, 1, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcMusicAdvanceReadCl),
	R(SVC_ROOM_SETTINGS, 1, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcRoomSettingsReadCl),
	R(SVC_ROOM_PLAYLIST, 1, NETREL_RELIABLE, NETACC_ALWAYS, netmsgSvcRoomPlaylistReadCl),
};

// Columns are id, channel, reliability, acceptance and reader; the macros also store the id's
// spelling as the name for logs. Channel -1 goes with rows marked as never sent or without a
// writer, yet a reader given there still runs if such an id arrives. Row order has no effect,
// because netmsgindex places each row by its id.
static const netmsgentry s_ClcTable[] = {
	E(CLC_NOP, -1, NETREL_NEVER_SENT, NETACC_ALWAYS),
	R(CLC_AUTH, 1, NETREL_RELIABLE, NETACC_AUTH_ELSE_REJECT, netmsgClcAuthRead),
	R(CLC_CHAT, 1, NETREL_RELIABLE, NETACC_ALWAYS, netmsgClcChatRead),
	R(CLC_MOVE, 0, NETREL_EITHER, NETACC_GAME, netmsgClcMoveRead),
	R(CLC_SETTINGS, 1, NETREL_RELIABLE, NETACC_ALWAYS, netmsgClcSettingsRead),
	R(CLC_RESYNC_REQ, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgClcResyncReqRead),
	R(CLC_COOP_READY, -1, NETREL_NEVER_SENT, NETACC_LOBBY_ELSE_REJECT, netmsgClcCoopReadyRead),
	R(CLC_LOBBY_START, 1, NETREL_RELIABLE, NETACC_OWN_RULE, netmsgClcLobbyStartRead),
	R(CLC_CATALOG_DIFF, 1, NETREL_RELIABLE, NETACC_ALWAYS, netmsgClcCatalogDiffRead),
	R(CLC_BOT_MOVE, 0, NETREL_UNRELIABLE, NETACC_GAME, netmsgClcBotMoveRead),
	R(CLC_STAGE_READY, 0, NETREL_RELIABLE, NETACC_DEDICATED_GAME, netmsgClcStageReadyRead),
	R(CLC_MANIFEST_STATUS, 1, NETREL_RELIABLE, NETACC_ALWAYS, netmsgClcManifestStatusRead),
	R(CLC_LOBBY_CANCEL, 1, NETREL_RELIABLE, NETACC_OWN_RULE, netmsgClcLobbyCancelRead),
	R(CLC_ROOM_CREATE, 0, NETREL_RELIABLE, NETACC_SERVER_MODE, netmsgClcRoomCreateRead),
	R(CLC_ROOM_JOIN, 0, NETREL_RELIABLE, NETACC_SERVER_MODE, netmsgClcRoomJoinRead),
	R(CLC_ROOM_LEAVE, 0, NETREL_RELIABLE, NETACC_SERVER_MODE, netmsgClcRoomLeaveRead),
	R(CLC_ROOM_SETTINGS_UPDATE, 1, NETREL_RELIABLE, NETACC_SERVER_MODE, netmsgClcRoomSettingsUpdateRead),
	R(CLC_ROOM_PLAYLIST_UPDATE, 1, NETREL_RELIABLE, NETACC_SERVER_MODE, netmsgClcRoomPlaylistUpdateRead),
	R(CLC_ADMIN, -1, NETREL_NO_WRITER, NETACC_SERVER_MODE, netmsgClcAdminRead),
	R(CLC_SPECTATE_REQUEST, 1, NETREL_RELIABLE, NETACC_OWN_RULE, netmsgClcSpectateRequestRead),
	R(CLC_CUTSCENE_SKIP, 0, NETREL_RELIABLE, NETACC_IN_GAME, netmsgClcCutsceneSkipRead),
	R(CLC_LOBBY_RESYNC, 0, NETREL_RELIABLE, NETACC_AT_LEAST_LOBBY, netmsgClcLobbyResyncRead),
};

#undef E
#undef R

/* Id-indexed lookup, built once: a dispatch never scans the tables. */
struct netmsgindex {
	// Slots point into the static tables, so they stay valid for the whole run; a null slot marks
	// an unassigned id. With 256 slots any u8 from the wire is a valid index and needs no range
	// test.
	const netmsgentry *svc[256];
	const netmsgentry *clc[256];
	netmsgindex()
	{
		memset(svc, 0, sizeof(svc));
		memset(clc, 0, sizeof(clc));
		for (const netmsgentry &e : s_SvcTable) {
			// Two rows with the same id would go unnoticed here: the later one takes the slot. An
			// id must also be below 256 to stay inside the array.
			svc[e.info.id] = &e;
		}
		for (const netmsgentry &e : s_ClcTable) {
			clc[e.info.id] = &e;
		}
	}
};
// Filled by its constructor during static initialisation. A lookup made from another file's static
// initialiser could run before that and would find null slots.
static const netmsgindex s_Index;

// Returns a pointer into the static table, or null for an id without a row, so callers must test
// the result and must not free it.
const netmsginfo *netmsgSvcInfo(u8 id)
{
	return s_Index.svc[id] ? &s_Index.svc[id]->info : nullptr;
}

const netmsginfo *netmsgClcInfo(u8 id)
{
	return s_Index.clc[id] ? &s_Index.clc[id]->info : nullptr;
}

// Counts rows, the NOP row included. It says nothing about the highest id, so it is no bound for a
// loop over ids.
s32 netmsgSvcCount(void)
{
	return (s32)(sizeof(s_SvcTable) / sizeof(s_SvcTable[0]));
}

s32 netmsgClcCount(void)
{
	return (s32)(sizeof(s_ClcTable) / sizeof(s_ClcTable[0]));
}

/* STANDIN: the readers of messages whose pieces are not built yet. */
u32 netmsgStandinRead(netbuf *src, netclient *cl, const netmsginfo *info)
{
	STANDIN();
	(void)src;
	// A null cl is allowed here and is logged as 255.
	sysLogPrintf(LOG_WARNING, "NET: %s (0x%02x) from %s %u is not handled by this build; rest of packet refused",
		info->name, info->id, g_NetMode == NETMODE_SERVER ? "client" : "server", cl ? cl->id : 0xFFu);
	// Non-zero because the payload is still unread and its length is not known here: the next id
	// can't be found, and going on would read payload bytes as messages.
	return 1;
}

// A row without a reader becomes a refusal here instead of a call through a null pointer.
static u32 netmsgDispatchOne(const netmsgentry *e, netbuf *src, netclient *cl)
{
	return e->read ? e->read(src, cl) : netmsgStandinRead(src, cl, &e->info);
}

// Runs on the client over one packet from the server. Messages take effect as they are read, so
// when the fourth is refused, the first three have already been applied and stay applied.
void netClientEvReceive(netclient *cl)
{
	netbuf *src = &cl->in;
	u8 id = 0;
	u32 result = 0;
	// The result is tested first, so a refusal stops the loop even with bytes left. An empty
	// packet never enters it and logs nothing. Each continue below comes back through this test.
	while (result == 0 && netbufReadLeft(src) > 0) {
		id = src->data[src->rp++]; /* the loop's test is this read's bounds test */
		netTraceReceived(id);
		if (id == SVC_NOP) {
			continue;
		}
		if (id == SVC_ADMIN) {
			const u8 code = netbufReadU8(src);
			const char *text = netbufReadStr(src);
			if (text && *text) {
				char clean[512];
				netSanitizeText(clean, sizeof(clean), text);
				sysLogPrintf(LOG_NOTE, "NET: SVC_ADMIN [%u]: %s", code, clean);
			}
			// Passes a failed read of the code or text on to the loop test, which then ends the
			// packet.
			result = src->error;
			continue;
		}
		const netmsgentry *e = s_Index.svc[id];
		// An unassigned id counts as a failure because nothing tells how many bytes to skip.
		result = e ? netmsgDispatchOne(e, src, cl) : 1;
	}
	if (result) {
		// The id is still that of the message that failed, as the loop stops before it reads
		// another.
		sysLogPrintf(LOG_WARNING, "NET: malformed or unknown message 0x%02x from server", id);
	}
}

// One budget for the whole process, shared by all clients and never refilled: the first ten
// messages a server reads are traced, whoever sent them.
static s32 s_ServerTraceLeft = 10;

// Server side of the same loop, using the clc slots. A reader may change the sender's state
// midway, and later messages in the same packet then meet the new state: after an accepted
// CLC_AUTH, cl is already in CLSTATE_LOBBY.
void netServerEvReceive(netclient *cl)
{
	netbuf *src = &cl->in;
	u8 id = 0;
	u32 result = 0;
	while (result == 0 && netbufReadLeft(src) > 0) {
		id = src->data[src->rp++]; /* the loop's test is this read's bounds test */
		if (s_ServerTraceLeft > 0) {
			// Spent before the NOP test, so NOPs use up the budget too.
			s_ServerTraceLeft--;
			sysLogPrintf(LOG_NOTE, "MATCH-TRACE: server dispatch msgtype=0x%02x from client %d", id, (s32)cl->id);
		}
		if (id == CLC_NOP) {
			continue;
		}
		const netmsgentry *e = s_Index.clc[id];
		result = e ? netmsgDispatchOne(e, src, cl) : 1;
	}
	if (result) {
		sysLogPrintf(LOG_WARNING, "NET: malformed or unknown message 0x%02x from client %u", id, cl->id);
	}
}
