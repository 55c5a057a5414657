#ifndef QV_NETSWARM_H
#define QV_NETSWARM_H
/*
 * Inside the network library: the swarm state quantiser and
 * SVC_GPU_SWARM_STATE (u32 frame, u16 total, u16 chunk start, u16 chunk
 * count, then 20 bytes per agent).
 */
#include "types.h"
#include "net.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SWARM_SYNC_AGENTS 4096
#define SWARM_SYNC_CHUNK 1024
#define SWARM_SYNC_RECORD 20
#define SWARM_SYNC_HEADER 11 /* id, frame, total, start, count */

s16 quant_pos_to_s16(f32 v);
f32 dequant_pos_from_s16(s16 v);
s16 quant_vel_to_s16(f32 v);
f32 dequant_vel_from_s16(s16 v);
s8 quant_up_to_s8(f32 v);
f32 dequant_up_from_s8(s8 v);
/* raw: five rows of n texels (row r at float 4·n·r); bytes written, 0 for
 * a null buffer or n ≤ 0. */
s32 swarmSyncQuantEncode(const f32 *raw, s32 n, u8 *out);
/* Writes all five rows of n agents (row 4 zero); n, or 0 for a null buffer or n ≤ 0. */
s32 swarmSyncQuantDecode(const u8 *packed, s32 n, f32 *raw);
u32 netmsgSvcGpuSwarmStateWrite(netbuf *dst, u32 frame, u16 total, u16 start, u16 count, const u8 *packed);
u32 netmsgSvcGpuSwarmStateRead(netbuf *src, netclient *cl);
void netSendGpuSwarmState(void);
/* The frame index the next update carries, and its reset with the throttle. */
u32 netSwarmSyncFrame(void);
void netSwarmSyncReset(void);

#ifdef __cplusplus
}
#endif

#endif
