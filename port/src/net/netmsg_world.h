#ifndef QV_NETMSG_WORLD_H
#define QV_NETMSG_WORLD_H
/*
 * Inside the network library: the world event messages of the mission
 * state (stage flags, objectives, alarm, cutscenes, co-op ready).
 */
#include "types.h"
#include "net.h"

#ifdef __cplusplus
extern "C" {
#endif

u32 netmsgSvcPlayerStatsWrite(netbuf *dst, netclient *cl);
u32 netmsgSvcPlayerStatsRead(netbuf *src, netclient *cl);
u32 netmsgSvcStageFlagWrite(netbuf *dst);
u32 netmsgSvcStageFlagRead(netbuf *src, netclient *cl);
void netmsgSvcObjectiveStatusQueue(s32 index, s32 status);
u32 netmsgSvcObjStatusWrite(netbuf *dst, s32 index);
u32 netmsgSvcAlarmWrite(netbuf *dst, u8 active);
u32 netmsgSvcAlarmRead(netbuf *src, netclient *cl);
u32 netmsgSvcCutsceneWrite(netbuf *dst, s32 active, u32 player_mask);
u32 netmsgSvcCutsceneRead(netbuf *src, netclient *cl);
u32 netmsgClcCutsceneSkipWrite(netbuf *dst, u8 playernum);
u32 netmsgClcCutsceneSkipRead(netbuf *src, netclient *cl);
u32 netmsgClcCoopReadyRead(netbuf *src, netclient *cl);

#ifdef __cplusplus
}
#endif

#endif
