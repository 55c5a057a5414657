#ifndef QV_NETSCHED_H
#define QV_NETSCHED_H
/*
 * Inside the network library: the send schedule's move rules and the
 * world-state writers it calls each frame (movement and state sync,
 * spectating, prop snapshots; weak least forms until they are built).
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct netbuf;
struct netclient;
struct player;
struct chrdata;

void netClientRecordMove(struct netclient *cl, struct player *pl);
s32 netClientNeedReliableMove(struct netclient *cl);
s32 netClientNeedMove(struct netclient *cl);
/* Forgets the once-per-session NPC broadcast note (every session start). */
void netSendScheduleReset(void);

u32 netmsgClcMoveWrite(struct netbuf *dst);
u32 netmsgSvcPlayerMoveWrite(struct netbuf *dst, struct netclient *cl);
u32 netmsgClcResyncReqWrite(struct netbuf *dst, u8 flags);
/* The simulant's move as replication needs it: nothing when no field
 * changed since it was last written and it has settled, else what changed
 * (the whole move at its refresh tick, and when the simulant authority's
 * last report has it elsewhere). */
u32 netmsgSvcChrMoveWrite(struct netbuf *dst, struct chrdata *chr);
/* The move with the optional parts the flags name (0x01 the angle, 0x02
 * the rooms), whatever was written before. */
u32 netmsgSvcChrMoveWriteFlags(struct netbuf *dst, struct chrdata *chr, u8 flags);
/* Forgets what the simulant moves last told clients: the next ones go whole. */
void netChrMoveSentReset(void);
u32 netmsgSvcChrStateWrite(struct netbuf *dst, struct chrdata *chr);
u32 netmsgSvcChrSyncWrite(struct netbuf *dst);
u32 netmsgSvcChrResyncWrite(struct netbuf *dst);
u32 netmsgSvcNpcMoveWrite(struct netbuf *dst, struct chrdata *chr);
u32 netmsgSvcNpcStateWrite(struct netbuf *dst, struct chrdata *chr);
u32 netmsgSvcNpcSyncWrite(struct netbuf *dst);
u32 netmsgSvcNpcResyncWrite(struct netbuf *dst);
u32 netmsgSvcPropResyncWrite(struct netbuf *dst);
u32 netmsgSvcPlayerScoresWrite(struct netbuf *dst);
/* The AI library's (weak reference: not every program with networking has it). */
u32 netmsgSvcStageFlagWrite(struct netbuf *dst) __attribute__((weak));
u32 netmsgSvcObjStatusWrite(struct netbuf *dst, s32 index);
u32 netmsgClcBotMoveWrite(struct netbuf *dst);
void netSendSpectateStateFrame(void);
s32 netPropDirtyCheck(void);
void netPropSnapReset(void);

#ifdef __cplusplus
}
#endif

#endif
