#ifndef QV_NETMSG_MOVE_H
#define QV_NETMSG_MOVE_H
/*
 * Inside the network library: the readers of the movement and state sync
 * (their writers are in netsched.h), the server's move limits and the
 * per-player trace of verbose runs.
 */
#include "types.h"
#include "net.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The fastest a player covers ground, in units per 60 Hz tick (a boosted
 * run with margin); a reported step may be 1.5 times that per tick, plus
 * 10 units, over at most NET_MOVE_MAX_STEP_TICKS ticks. */
#define NET_MOVE_TOP_GROUND_SPEED 12.0f
#define NET_MOVE_MAX_STEP_TICKS 30u
/* An SVC_CHR_RESYNC entry for an empty simulant slot: all fields 0, so
 * its room list is eight rooms 0 and no terminator. */
#define NET_CHR_RESYNC_EMPTY_BYTES 77
/* Every simulant's move goes whole at least this often (net ticks), the
 * slots spread over them: the state cadence. */
#define NET_CHR_MOVE_REFRESH_TICKS 15u

u32 netmsgClcMoveRead(netbuf *src, netclient *cl);
u32 netmsgSvcPlayerMoveRead(netbuf *src, netclient *cl);
u32 netmsgSvcChrMoveRead(netbuf *src, netclient *cl);
u32 netmsgSvcChrStateRead(netbuf *src, netclient *cl);
u32 netmsgSvcChrSyncRead(netbuf *src, netclient *cl);
u32 netmsgSvcChrResyncRead(netbuf *src, netclient *cl);
u32 netmsgSvcNpcMoveRead(netbuf *src, netclient *cl);
u32 netmsgSvcNpcStateRead(netbuf *src, netclient *cl);
u32 netmsgSvcNpcSyncRead(netbuf *src, netclient *cl);
u32 netmsgSvcNpcResyncRead(netbuf *src, netclient *cl);
u32 netmsgSvcPropResyncRead(netbuf *src, netclient *cl);
u32 netmsgSvcPlayerScoresRead(netbuf *src, netclient *cl);
u32 netmsgSvcObjStatusRead(netbuf *src, netclient *cl);
u32 netmsgClcBotMoveRead(netbuf *src, netclient *cl);
u32 netmsgClcResyncReqRead(netbuf *src, netclient *cl);
/* Forgets desync counts, request ticks and log limits (every session start). */
void netMoveSyncReset(void);
/* With --verbose, every 30 ticks one line per player: position, health (1 full), kills. */
void netTraceTick(void);

#ifdef __cplusplus
}
#endif

#endif
