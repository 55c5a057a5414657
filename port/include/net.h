#ifndef QV_NET_H
#define QV_NET_H
/*
 * Networking: the session core over the one ENet host (a dedicated or
 * listen server, or a client), the client table, the send operations, the
 * game protocol's message catalogue with its two dispatchers and the
 * connection messages, address text and the recent-server list, and the
 * UPnP port mapping. Everything here runs on the main thread except the
 * UPnP worker, which publishes through its getters.
 */
#include "types.h"
#include "netbuf.h"
#include "bootsvc.h" /* mpplayerconfig, the role latches */
#include "framesvc.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _ENetHost;
struct _ENetPeer;
struct _ENetAddress;
struct _ENetEvent;
struct player;

// [SECTION] constants

#define NET_PROTOCOL_VER   51
#define NET_DEFAULT_PORT   27100
#define NET_MAX_CLIENTS    32
#define NET_NUM_RECORDS    33 /* 32 slots and the client's record before its slot is known */
#define NET_LOCAL_RECORD   32
#define NET_NULL_CLIENT    0xFF
#define NET_NUM_CHANNELS   3
#define NET_CLIENT_OUT_SIZE 16384
#define NET_MSGREL_SIZE    65536
#define NET_MSG_SIZE       262144
/* The session catalog and the match manifest travel whole, each in a
 * buffer of its own sized for 4,096 entries at the longest ids: a catalog
 * entry is 2 + 1 + 2 + 64 bytes, a manifest entry 1 + 1 + 2 + 64 and a
 * component's 32-byte digest. */
#define NET_CATALOG_MSG_SIZE  (3 + 4096 * 69)
#define NET_MANIFEST_MSG_SIZE (7 + 4096 * 100)
/* The largest packet: a received packet above it is dropped, and ENet
 * never takes more than NET_ENET_DATA_CAP from one peer. */
#define NET_MAX_PACKET     (512 * 1024)
#define NET_ENET_DATA_CAP  (1024 * 1024)
#define NET_MAX_NAME       15 /* 14 characters and the NUL */
#define NET_CHAT_MAX       255
#define NET_ADDR_MAX       257

enum {
	NETMODE_NONE = 0,
	NETMODE_SERVER = 1,
	NETMODE_CLIENT = 2,
};

enum {
	CLSTATE_DISCONNECTED = 0,
	CLSTATE_CONNECTING = 1,
	CLSTATE_AUTH = 2,
	CLSTATE_LOBBY = 3,
	CLSTATE_GAME = 4,
	CLSTATE_PREPARING = 5,
};

enum {
	NETCHAN_STATE = 0,
	NETCHAN_CONTROL = 1,
	NETCHAN_CONTENT = 2,
};

enum {
	DISCONNECT_UNKNOWN = 0,
	DISCONNECT_SHUTDOWN = 1,
	DISCONNECT_VERSION = 2,
	DISCONNECT_KICKED = 3,
	DISCONNECT_BANNED = 4,
	DISCONNECT_TIMEOUT = 5,
	DISCONNECT_FULL = 6,
	DISCONNECT_LATEJOIN = 7,
	DISCONNECT_FILES = 8,
	DISCONNECT_LEFT = 9,
	DISCONNECT_ADMIN_AUTH = 10,
};

// [SECTION] records

typedef struct netplayermove {
	u32 tick;
	u32 ucmd;
	f32 leanofs;
	f32 crouchofs;
	f32 movespeed[2];
	f32 angles[2];
	f32 crosspos[2];
	char weapon_id[64];
	s8 weaponnum;
	coord pos;
	f32 zoomfov; /* the client's gun zoom field of view while aiming */
} netplayermove;

typedef struct netclientsettings {
	char name[NET_MAX_NAME];
	u16 options;
	char body_id[64];
	char head_id[64];
	u8 team; /* 0..7, 0xFF unset */
	f32 fovy;
	f32 fovzoommult;
} netclientsettings;

typedef struct netclient {
	struct _ENetPeer *peer;
	u32 id;
	u32 state;
	u32 flags;
	netclientsettings settings;
	mpplayerconfig *config;
	struct player *player;
	u8 playernum;
	netplayermove outmove[2];
	netplayermove inmove[2];
	u32 inmovetick;
	u32 outmoveack;
	u32 forcetick;
	u32 lerpticks;
	u8 moveunsettled; /* a changed move went unreliably since the last reliable one */
	u8 room_id;
	s32 stage_ready;
	s32 is_admin;
	u8 auth_cookie[16];
	netbuf out;
	netbuf in;
	u8 out_data[NET_CLIENT_OUT_SIZE];
} netclient;

typedef struct netrecentserver {
	char addr[NET_ADDR_MAX];
	u32 protocol;
	u8 flags;
	u8 numclients;
	u8 maxclients;
	char stage_id[64];
	u8 stagenum;
	char scenario_id[64];
	u8 scenario;
	char hostname[NET_MAX_NAME];
	u32 lastresponse;
	s32 online;
} netrecentserver;

// [SECTION] session globals (g_NetMode, g_NetMaxClients, g_NetNumClients,
// g_NetServerPort are declared in framesvc.h; the role latches in bootsvc.h)

extern s32 g_NetDedicated;
extern s32 g_NetHostLatch;
extern s32 g_NetJoinLatch;
extern s32 g_NetInit;
extern u8 g_NetGameMode;
extern netclient g_NetClients[NET_NUM_RECORDS];
extern netclient *g_NetLocalClient;
extern struct _ENetHost *g_NetHost;
extern u32 g_NetTick;
extern u32 g_NetNextUpdate;
extern u32 g_NetServerUpdateRate, g_NetClientUpdateRate;
extern u32 g_NetServerInRate, g_NetServerOutRate, g_NetClientInRate, g_NetClientOutRate;
extern u32 g_NetInterpTicks;
extern s32 g_NetServerInfoQuery;
extern char g_NetBindAddr[NET_ADDR_MAX];
extern char g_NetLastJoinAddr[NET_ADDR_MAX];
extern netbuf g_NetMsgRel;
extern netbuf g_NetMsg;
extern u32 g_NetReliableFrameLen, g_NetUnreliableFrameLen;
extern u32 g_NetNextSyncId;
extern u8 g_NetMatchRoomId;
extern u8 g_NetCounterOpClientId;
extern u8 g_NetBotAuthorityClientId;
extern s32 g_NetBotAuthorityDelegated;
extern s32 g_NetStageReadyDeadline;
extern s32 g_NetLocalBotAuthority, g_NetPendingBotAuthority;
extern u32 g_NetMatchSeed;
extern u8 g_NetPendingResyncFlags, g_NetPendingResyncReqFlags;
extern u8 g_NetCoopFriendlyFire, g_NetCoopRadar;
extern netrecentserver g_NetRecentServers[8];
extern s32 g_NetNumRecentServers;

// [SECTION] life of the host

void netConfigInit(void);
void netInit(void);
s32 netStartServer(u32 port, s32 maxclients);
s32 netStartClient(const char *addr);
s32 netDisconnect(void);
struct _ENetHost *netGetHost(void);
void netStartFrame(void);
void netEndFrame(void);

// [SECTION] sending

u32 netSend(netclient *dstcl, netbuf *buf, s32 reliable, s32 chan);
void netSendToRoom(u8 room_id, netbuf *buf, s32 reliable, s32 chan);
void netFlushSendBuffers(void);
void netServerKick(netclient *cl, u32 reason);
void netChat(netclient *dst, const char *text);
void netChatPrintf(netclient *dst, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// [SECTION] client table

void netClientReset(netclient *cl);
void netClientResetAll(void);
void netClientReadConfig(netclient *cl, s32 playernum);
netclient *netClientForPlayerNum(s32 playernum);
const char *netFormatClientAddr(const netclient *cl);
void netClientSettingsChanged(void);
/* Sends the local record's settings as they stand (CLC_SETTINGS), leaving
 * the frame's shared buffers alone. */
void netClientResendSettings(void);
/* The text of a disconnect reason ("Unknown" for 11 and above). */
const char *netDisconnectReasonText(u32 reason);

// [SECTION] diagnostics and server event hooks

void netHeartbeatLog(void);
Gfx *netDebugRender(Gfx *gdl);
void netcb_OnPlayerJoin(u32 client_id, const char *name, const char *head_id, const char *body_id);
void netcb_OnPlayerLeave(u32 client_id, const char *name, u32 reason);
void netcb_OnPlayerSettingsChanged(u32 client_id, const char *name, const char *head_id, const char *body_id, u32 team);
void netcb_OnMatchStart(const char *stage_id, u32 scenario, u32 seed);
void netcb_OnMatchEnd(void);
void netcb_OnPlayerDeath(u32 victim, u32 killer, u32 weapon);
void netcb_OnPlayerRespawn(u32 client_id);
void netcb_OnPlayerPosition(void);
void netcb_OnStageChange(const char *stage_id);
void netcb_OnStageEnd(void);
void netcb_OnChat(u32 client_id, const char *text);

// [SECTION] dispatch and connection messages

void netClientEvReceive(netclient *cl);
void netServerEvReceive(netclient *cl);

u32 netmsgClcAuthWrite(netbuf *dst);
u32 netmsgSvcAuthWrite(netbuf *dst, netclient *cl);
u32 netmsgClcSettingsWrite(netbuf *dst);
u32 netmsgClcChatWrite(netbuf *dst, const char *text);
u32 netmsgSvcChatWrite(netbuf *dst, const char *text);
u32 netmsgClcAuthRead(netbuf *src, netclient *cl);
u32 netmsgSvcAuthRead(netbuf *src);
u32 netmsgClcSettingsRead(netbuf *src, netclient *cl);
u32 netmsgClcChatRead(netbuf *src, netclient *cl);
u32 netmsgSvcChatRead(netbuf *src);
/* SVC_STAGE_END: the game mode; a combat-simulator end returns the room's records to the lobby. */
u32 netmsgSvcStageEndWrite(netbuf *dst, u8 room_id);
u32 netmsgSvcStageEndRead(netbuf *src);
/* The simulant hand-over of a dedicated server (SVC_BOT_AUTHORITY has no payload). */
u32 netmsgSvcBotAuthorityWrite(netbuf *dst);
u32 netmsgSvcBotAuthorityRead(netbuf *src);
u32 netmsgClcStageReadyWrite(netbuf *dst);
u32 netmsgClcStageReadyRead(netbuf *src, netclient *cl);
/* Hands the simulants over at the ready deadline when not every client reported ready. */
void netServerStageReadyTick(void);
void netmsgClcAuthStoreCookie(const u8 *cookie);
void netmsgClcAuthClearCookie(void);
void netmsgChatRateReset(s32 idx);
u8 netmsgCurrentClientTeamOrDefault(netclient *cl);
u8 netmsgSanitizeClientTeam(netclient *cl, u8 wire);

// [SECTION] address text and recent servers

s32 netParseAddr(struct _ENetAddress *out, const char *text);
const char *netFormatAddr(const struct _ENetAddress *addr);
s32 netStoredAddrIsValid(const char *text);
void netRecentServerAdd(const char *addr);
void netConfigSanitizeLoadedAddresses(void);

// [SECTION] UPnP port mapping (netUpnpIsActive, netUpnpGetExternalIP: framesvc.h)

s32 netUpnpSetup(u16 port);
void netUpnpTeardown(void);
s32 netUpnpGetStatus(void);

#ifdef __cplusplus
}
#endif

#endif
