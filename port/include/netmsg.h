#ifndef QV_NETMSG_H
#define QV_NETMSG_H
/*
 * The game protocol's message catalogue: every id of both directions with
 * its channel, reliability and the client state in which it is accepted.
 * Server-to-client (SVC_) and client-to-server (CLC_) ids are separate
 * spaces. A packet is messages back to back: a u8 id, then the payload in
 * netbuf encoding, with no lengths between them.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
	SVC_NOP = 1,
	SVC_AUTH = 2,
	SVC_CHAT = 3,
	SVC_STAGE_START = 16,
	SVC_STAGE_END = 17,
	SVC_PLAYER_MOVE = 32,
	SVC_PLAYER_STATS = 34,
	SVC_PLAYER_SCORES = 35,
	SVC_PROP_MOVE = 48,
	SVC_PROP_SPAWN = 49,
	SVC_PROP_DAMAGE = 50,
	SVC_PROP_PICKUP = 51,
	SVC_PROP_USE = 52,
	SVC_PROP_DOOR = 53,
	SVC_PROP_LIFT = 54,
	SVC_PROP_SYNC = 55,
	SVC_PROP_RESYNC = 56,
	SVC_CHR_DAMAGE = 66,
	SVC_CHR_DISARM = 67,
	SVC_CHR_MOVE = 68,
	SVC_CHR_STATE = 69,
	SVC_CHR_SYNC = 70,
	SVC_CHR_RESYNC = 71,
	SVC_NPC_MOVE = 72,
	SVC_NPC_STATE = 73,
	SVC_NPC_SYNC = 74,
	SVC_NPC_RESYNC = 75,
	SVC_BOT_AUTHORITY = 76,
	SVC_STAGE_FLAG = 80,
	SVC_OBJ_STATUS = 81,
	SVC_ALARM = 82,
	SVC_CUTSCENE = 83,
	SVC_LOBBY_LEADER = 96,
	SVC_LOBBY_STATE = 97,
	SVC_MATCH_MANIFEST = 98,
	SVC_MATCH_COUNTDOWN = 99,
	SVC_MATCH_CANCELLED = 100,
	SVC_SESSION_CATALOG = 103,
	SVC_ADMIN = 104,
	SVC_ACHIEVEMENT_TOAST = 105,
	SVC_SPECTATE_ACK = 106,
	SVC_STATE_FRAME = 107,
	SVC_GPU_SWARM_STATE = 108,
	SVC_CATALOG_INFO = 112,
	SVC_DISTRIB_BEGIN = 113,
	SVC_DISTRIB_CHUNK = 114,
	SVC_DISTRIB_END = 115,
	SVC_LOBBY_KILL_FEED = 116,
	SVC_ROOM_LIST = 117,
	SVC_ROOM_ASSIGN = 118,
	SVC_MUSIC_ADVANCE = 119,
	SVC_ROOM_SETTINGS = 120,
	SVC_ROOM_PLAYLIST = 121,
};

enum {
	CLC_NOP = 1,
	CLC_AUTH = 2,
	CLC_CHAT = 3,
	CLC_MOVE = 4,
	CLC_SETTINGS = 5,
	CLC_RESYNC_REQ = 6,
	CLC_COOP_READY = 7,
	CLC_LOBBY_START = 8,
	CLC_CATALOG_DIFF = 9,
	CLC_BOT_MOVE = 10,
	CLC_STAGE_READY = 11,
	CLC_MANIFEST_STATUS = 14,
	CLC_LOBBY_CANCEL = 15,
	CLC_ROOM_CREATE = 16,
	CLC_ROOM_JOIN = 17,
	CLC_ROOM_LEAVE = 18,
	CLC_ROOM_SETTINGS_UPDATE = 19,
	CLC_ROOM_PLAYLIST_UPDATE = 20,
	CLC_ADMIN = 21,
	CLC_SPECTATE_REQUEST = 22,
	CLC_CUTSCENE_SKIP = 23,
	CLC_LOBBY_RESYNC = 24,
};

/* Reliability of a message's sends. */
enum {
	NETREL_NEVER_SENT = 0,
	NETREL_RELIABLE = 1,
	NETREL_UNRELIABLE = 2,
	NETREL_EITHER = 3,
	NETREL_NO_WRITER = 4,
};

/* When a message is accepted, by the receiving client's own state (SVC_)
 * or the sender's state (CLC_). */
enum {
	NETACC_ALWAYS = 0,
	NETACC_AUTH_ELSE_REJECT,     /* in CLSTATE_AUTH, otherwise rejected */
	NETACC_LOBBY_UP_ELSE_REJECT, /* LOBBY, GAME or PREPARING, otherwise rejected */
	NETACC_IN_GAME,              /* GAME or PREPARING */
	NETACC_GAME,                 /* exactly CLSTATE_GAME */
	NETACC_LOBBY_ELSE_REJECT,    /* CLSTATE_LOBBY; below it rejected */
	NETACC_AT_LEAST_LOBBY,
	NETACC_DEDICATED_GAME,       /* dedicated server, sender in CLSTATE_GAME */
	NETACC_SERVER_MODE,
	NETACC_OWN_RULE,             /* the reader's own rule */
	NETACC_DISCARD,              /* read and discarded */
};

typedef struct netmsginfo {
	u8 id;
	const char *name;
	s8 chan; /* -1 never sent; the usual channel otherwise */
	u8 reliability;
	u8 accepted;
} netmsginfo;

/* The catalogue entry of an id in one direction; null when unassigned. */
const netmsginfo *netmsgSvcInfo(u8 id);
const netmsginfo *netmsgClcInfo(u8 id);
/* The number of assigned ids of each direction (the no-ops included). */
s32 netmsgSvcCount(void);
s32 netmsgClcCount(void);

struct netbuf;
/* Writes a message's id byte, as netbufWriteU8 does. On a server it also
 * notes where in the buffer the message starts, so the send can count the
 * reliable messages each client was sent ("NET.TRACE: totals"). */
u32 netmsgWriteId(struct netbuf *dst, u8 id);

#ifdef __cplusplus
}
#endif

#endif
