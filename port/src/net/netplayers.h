#ifndef QV_NETPLAYERS_H
#define QV_NETPLAYERS_H
/* Inside the network library: the preserved-player table of the server. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NET_MAX_PRESERVED 32
#define NET_PRESERVE_TICKS 18000u

typedef struct netpreservedplayer {
	char name[15];
	u8 cookie[16];
	u8 playernum;
	u8 team;
	s16 killcounts[40];
	s16 numdeaths;
	s16 numpoints;
	s32 active;
	u32 preserveframe;
} netpreservedplayer;

extern netpreservedplayer g_NetPreservedPlayers[NET_MAX_PRESERVED];
extern s32 g_NetNumPreserved;

#define NET_SYNCID_MAP_SIZE 2048
/* 18,000 ticks at 60 Hz. */
#define NET_KEPT_COOKIE_MS 300000u

/* A client's cookie across a timed-out connection (in memory only). */
void netClientKeepCookie(u32 host, u16 port);
void netClientForgetKeptCookie(void);
/* Puts a kept, unexpired cookie of that server back; 1 when it did. */
s32 netClientRestoreKeptCookie(u32 host, u16 port);
const u8 *netmsgClcAuthStoredCookie(void);
/* A reconnect reached the server (SVC_AUTH): a later loss may reconnect again. */
void netClientReconnectDone(void);

/* Seeds a client latched from SVC_STAGE_START for its next level reset. */
extern s32 g_NetRngLatch;
extern u64 g_NetRngSeeds[2];

struct netbuf;
struct netclient;
struct prop;

void netPlayersAllocate(void);
/* On a client after netPlayersAllocate: the record the server numbered 0,
 * which took the local record's number (null when that was the local one). */
struct netclient *netClientServerPlayerZero(void);
/* A participant slot of the server's numbering in this machine's (the swap
 * is its own inverse): a client's own player is its 0, and the server's 0
 * has the own number. Unchanged off a client. */
s32 netLocalPlayerSlot(s32 slot);
/* The match's view of the client table (participants at a match start). */
s32 mpNetMaxClients(void);
s32 mpNetClientState(s32 client);
/* A launch marks its stage start; the next level reset sends it. */
void netServerStageStartMark(void);
/* Forgets a pending start and latched seeds (every session start). */
void netStageStartReset(void);
void netServerStageStart(void);
void netServerSendStageStartTo(struct netclient *cl);
u32 netmsgSvcStageStartWrite(struct netbuf *dst);
u32 netmsgSvcStageStartRead(struct netbuf *src, struct netclient *cl);
void netClientSyncRng(void);
void netSyncIdsAllocate(void);
void netSyncIdMapClear(void);
void netSyncIdMapSet(u32 syncid, struct prop *p);
void netSyncIdMapRebuild(void);
/* The prop carrying a sync id (the map first, then the prop array), or null. */
struct prop *netSyncIdFind(u32 syncid);
/* Empties the table (every stage start). */
void netServerPreservedClear(void);
/* Drops entries older than 18,000 ticks, tested every 600th tick. */
void netServerPreservedTick(void);

#ifdef __cplusplus
}
#endif

#endif
