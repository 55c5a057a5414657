#ifndef QV_NETROOM_H
#define QV_NETROOM_H
/*
 * Rooms and match launch on a server: the room table (four rooms, room 0
 * the permanent "Lounge"), the hub that follows room 0 through its match
 * states and ends a timed-out match, the lobby list with its leader, the
 * room and lobby messages, and the ready gate with its countdown that
 * starts a networked match. Main thread only.
 */
#include "types.h"
#include "net.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] rooms (port/src/net/room.cpp)

#define ROOM_MAX         4
#define ROOM_NONE        0xFF /* the lounge: in no room */
#define ROOM_NAME_MAX    32
#define ROOM_SALT_LEN    21

typedef enum room_state_t {
	ROOM_STATE_LOBBY = 0,
	ROOM_STATE_LOADING = 1,
	ROOM_STATE_MATCH = 2,
	ROOM_STATE_POSTGAME = 3,
	ROOM_STATE_CLOSED = 4,
	ROOM_STATE_PREPARING = 5,
} room_state_t;

typedef enum room_access_t {
	ROOM_ACCESS_OPEN = 0,
	ROOM_ACCESS_PASSWORD = 1,
	ROOM_ACCESS_INVITE = 2,
} room_access_t;

typedef struct hub_room_s {
	u8 id;
	room_state_t state;
	char name[ROOM_NAME_MAX];
	u8 clients[NET_MAX_CLIENTS];
	u8 client_count;
	u8 max_players; /* 1-32, 0 read as 32 */
	u8 stagenum;
	u8 scenario;
	u32 rng_seed;
	room_access_t access;
	u8 password_hash[32];
	u8 creator_client_id;
	u32 created_tick;
	u32 state_enter_tick;
} hub_room_t;

/* The salt hashed in front of every room password. */
extern const char g_RoomPasswordSalt[ROOM_SALT_LEN + 1];

void roomsInit(void);
hub_room_t *roomCreate(const char *name);
hub_room_t *roomCreateConfigured(const char *name, u8 maxPlayers, room_access_t access, const char *password,
	u8 creatorClientId);
s32 roomJoin(hub_room_t *room, u8 clientId);
void roomLeave(hub_room_t *room, u8 clientId);
s32 roomCheckPassword(const hub_room_t *room, const char *plaintext);
void roomTransition(hub_room_t *room, room_state_t state);
void roomDestroy(hub_room_t *room);
hub_room_t *roomGetById(u8 id);
hub_room_t *roomGetByIndex(s32 idx);
s32 roomGetActiveCount(void);
void roomGenerateName(char *buf, s32 bufsize);
void roomHashPassword(const char *plaintext, u8 *out);
const char *roomStateName(s32 state);
/* Back to the state before roomsInit (tests and fuzzing start from it). */
void roomsResetForTest(void);

// [SECTION] hub (port/src/net/room.cpp)

typedef enum hub_state_t {
	HUB_STATE_LOUNGE = 0,
	HUB_STATE_ACTIVE = 1,
} hub_state_t;

void hubInit(void);
void hubTick(void);
void hubShutdown(void);
hub_state_t hubGetState(void);
const char *hubGetStateName(s32 state);
s32 hubGetMaxSlots(void);
void hubSetMaxSlots(s32 max);
s32 hubGetUsedSlots(void);
s32 hubGetFreeSlots(void);

// [SECTION] lobby (port/src/net/netlobby.cpp)

typedef struct lobbyplayer {
	u8 active;
	u8 clientId;
	u8 isLeader;
	u8 isReady;
	char head_id[64];
	char body_id[64];
	u8 team;
	char name[32];
} lobbyplayer;

typedef struct lobbysettings {
	u8 scenario;
	char stage_id[64];
	u8 stagenum;
	u8 numSimulants;
	u8 teamEnabled;
	f32 jumpHeight;
} lobbysettings;

typedef struct lobbystate {
	lobbyplayer players[NET_MAX_CLIENTS];
	lobbysettings settings;
	u8 leaderSlot; /* list position, 0xFF none */
	u8 numPlayers;
	u8 inGame;
} lobbystate;

extern lobbystate g_Lobby;

void lobbyInit(void);
void lobbyUpdate(void);
void lobbySetLeader(u8 slot);
u8 lobbyGetLeader(void); /* the leader's list position, 0xFF none */
s32 lobbyIsLocalLeader(void);

// [SECTION] room and lobby messages (port/src/net/netmsg_room.cpp)

typedef struct room_cache_entry_t {
	u8 id;
	u8 state;
	u8 client_count;
	u8 max_players;
	u8 creator_client_id;
	char name[ROOM_NAME_MAX];
} room_cache_entry_t;

#define NET_PLAYLIST_MAX      1040
#define NET_PLAYLIST_WIRE_MAX 1031 /* a received playlist is cut to this */

extern room_cache_entry_t g_RoomCache[ROOM_MAX];
extern s32 g_RoomCacheCount;
extern u8 g_LocalRoomId;

u32 netmsgSvcRoomListWrite(netbuf *dst);
u32 netmsgSvcRoomAssignWrite(netbuf *dst, u8 room_id);
u32 netmsgClcRoomCreateWrite(netbuf *dst, const char *name, u8 access, const char *password, u8 maxPlayers);
u32 netmsgClcRoomJoinWrite(netbuf *dst, u8 room_id, const char *password);
u32 netmsgClcRoomLeaveWrite(netbuf *dst);
u32 netmsgClcRoomSettingsUpdateWrite(netbuf *dst, u8 numBots, u8 timelimit, u8 scorelimit, u16 teamscorelimit,
	u32 options, u8 scenario, u8 weaponSetIndex, const char *stage_id);
u32 netmsgSvcRoomSettingsWrite(netbuf *dst, u8 numBots, u8 timelimit, u8 scorelimit, u16 teamscorelimit,
	u32 options, u8 scenario, u8 weaponSetIndex, const char *stage_id);
u32 netmsgClcRoomPlaylistUpdateWrite(netbuf *dst, const char *playlist);
u32 netmsgSvcRoomPlaylistWrite(netbuf *dst, const char *playlist);
u32 netmsgSvcLobbyLeaderWrite(netbuf *dst, u8 leaderClientId);
u32 netmsgSvcLobbyStateWrite(netbuf *dst, u8 gamemode, const char *stage_id, u8 status);
u32 netmsgClcLobbyResyncWrite(netbuf *dst);

u32 netmsgSvcRoomListRead(netbuf *src);
u32 netmsgSvcRoomAssignRead(netbuf *src);
u32 netmsgClcRoomCreateRead(netbuf *src, netclient *srccl);
u32 netmsgClcRoomJoinRead(netbuf *src, netclient *srccl);
u32 netmsgClcRoomLeaveRead(netbuf *src, netclient *srccl);
u32 netmsgClcRoomSettingsUpdateRead(netbuf *src, netclient *srccl);
u32 netmsgSvcRoomSettingsRead(netbuf *src);
u32 netmsgClcRoomPlaylistUpdateRead(netbuf *src, netclient *srccl);
u32 netmsgSvcRoomPlaylistRead(netbuf *src);
u32 netmsgSvcLobbyLeaderRead(netbuf *src);
u32 netmsgSvcLobbyStateRead(netbuf *src);
u32 netmsgClcLobbyResyncRead(netbuf *src, netclient *srccl);

void netBroadcastRoomList(void);
void netRoomListMarkDirty(void);
void netRoomListFlushIfDirty(void);
s32 netmsgRoomRateAllow(netclient *cl);
void netmsgRoomMutationRateReset(s32 idx);
void netListenHostRoomLeave(void);
void netSendRoomSettingsUpdate(void);
void netSendRoomPlaylistUpdate(void);
void netSendLobbyResync(void);
void netmsgSendLobbyResyncRoomState(netclient *dstcl, u8 room_id);
s32 netmsgCountCurrentRoomBots(void);
void netmsgBuildCurrentPlaylistString(char *pl, s32 plsize);
/* Resets the client-side room cache and the rate limits (session start, tests). */
void netRoomMessagesReset(void);

// [SECTION] ready gate (port/src/net/netgate.cpp)

#define READYGATE_WAIT_TICKS 1800
#define READYGATE_STEP_TICKS 60

typedef struct readygate {
	s32 active;
	u32 expected_mask;
	u32 ready_mask;
	u32 declined_mask;
	u32 deadline_ticks;
	u8 stagenum;
	u8 total_count;
	u8 game_mode;
	u8 difficulty;
	s32 countdown_active;
	u32 countdown_next_tick;
	u8 countdown_secs;
	u8 room_id;
} readygate;

typedef struct match_countdown_state {
	u8 ready_count;
	u8 total_count;
	u8 phase;
	u8 countdown_secs;
	s32 active;
} match_countdown_state;

typedef struct match_cancelled_state {
	s32 active;
	char name[32];
} match_cancelled_state;

enum {
	COUNTDOWN_PHASE_WAITING = 0,
	COUNTDOWN_PHASE_FETCHING = 1,
	COUNTDOWN_PHASE_COUNTING = 3,
};

enum {
	MANIFEST_STATUS_READY = 0,
	MANIFEST_STATUS_NEED_ASSETS = 1,
	MANIFEST_STATUS_DECLINED = 2,
};

extern match_countdown_state g_MatchCountdownState;
extern match_cancelled_state g_MatchCancelledState;

/* The server's gate, for tests and diagnostics. */
const readygate *readyGateGet(void);
/* Arms the gate over the clients of expected_mask; their states and the
 * room's are the caller's. */
void readyGateArm(u32 expected_mask, u8 stagenum, u8 game_mode, u8 difficulty, u8 room_id);
void readyGateCheck(void);
void readyGateBroadcastCountdown(u8 phase);
void readyGateTickCountdown(void);
void readyGateAbort(const char *canceller_name);
s32 readyGatePopcount(u32 mask);
/* A client's manifest answer, for the gate (from CLC_MANIFEST_STATUS). */
void readyGateOnAnswer(netclient *cl, u8 status, const char (*missing_ids)[64], s32 num_missing);
void netReadyGateAbortForRoom(u8 room_id, const char *reason);
void netReadyGateOnClientLeft(u8 clientId);
s32 netReadyGateCancelByLocalClient(netclient *srccl);
s32 netReadyGateCancelByServer(void);
void netReadyGateReset(void);

u32 netmsgSvcMatchCountdownWrite(netbuf *dst, u8 ready_count, u8 total_count, u8 phase, u8 countdown_secs);
u32 netmsgClcLobbyCancelWrite(netbuf *dst);
u32 netmsgSvcMatchCancelledWrite(netbuf *dst, const char *name);
u32 netmsgSvcMusicAdvanceWrite(netbuf *dst, const char *track_id, u32 match_clock_offset_ms);
u32 netmsgSvcAchievementToastWrite(netbuf *dst, u32 actor_handle, const char *text);
u32 netmsgClcManifestStatusWrite(netbuf *dst, u32 manifest_hash, u8 status, const char (*missing_ids)[64],
	u16 num_missing);
u32 netmsgSvcLobbyKillFeedWrite(netbuf *dst, const char *attacker, const char *victim, const char *weapon, u8 flags);

u32 netmsgSvcMatchCountdownRead(netbuf *src);
u32 netmsgClcLobbyCancelRead(netbuf *src, netclient *srccl);
u32 netmsgSvcMatchCancelledRead(netbuf *src);
u32 netmsgSvcMusicAdvanceRead(netbuf *src);
u32 netmsgSvcAchievementToastRead(netbuf *src);
u32 netmsgClcManifestStatusRead(netbuf *src, netclient *srccl);
u32 netmsgSvcLobbyKillFeedRead(netbuf *src);

void netMusicBroadcastAdvance(const char *track_id, u8 room_id, u32 match_clock_offset_ms);
void netSendAchievementToast(u32 actor_handle, const char *achievement_text);

// [SECTION] lobby start and match manifest (port/src/net/netmsg_lobbystart.cpp)

u32 netmsgClcLobbyStartWrite(netbuf *dst, u8 gamemode, u8 stagenum, u8 difficulty, u8 antiClientId, u8 numSims,
	u8 simType, u8 timelimit, u32 options, u8 scenario, u8 scorelimit, u16 teamscorelimit, u8 weaponSetIndex);
u32 netmsgClcLobbyStartRead(netbuf *src, netclient *srccl);
u32 netmsgSvcMatchManifestWrite(netbuf *dst, const match_manifest_t *manifest);
u32 netmsgSvcMatchManifestRead(netbuf *src);

// [SECTION] kill feed ring (port/src/net/netgate.cpp)

#define NET_KILLFEED_MAX 16

typedef struct killfeed_entry {
	char attacker[32];
	char victim[32];
	char weapon[48];
	u8 flags;
	u32 timestamp; /* g_NetTick at receipt */
	s32 active;
} killfeed_entry;

/* Server: one kill to every client in the lobby or a match. */
void netDistribSendKillFeed(const char *attacker, const char *victim, const char *weapon, u8 flags);
/* Client: stores a received kill in the 16-entry ring. */
void netDistribClientHandleKillFeed(const char *attacker, const char *victim, const char *weapon, u8 flags);
/* Up to maxout active entries, newest first; their number. */
s32 netDistribClientGetKillFeed(killfeed_entry *out, s32 maxout);
/* Empties the ring (the distribution start does it). */
void netDistribKillFeedReset(void);

#ifdef __cplusplus
}
#endif

#endif
