#ifndef QV_SWARM_GPU_SVC_H
#define QV_SWARM_GPU_SVC_H
/*
 * What the GPU swarm calls of the characters, the swarm test driver and the
 * network (weak stand-ins in swarm_gpu_standins.cpp until those exist; the
 * network's broadcast is a weak reference).
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;
struct coord;
typedef s16 RoomNum;

/* Moves the character's prop to pos in rooms (-1 terminated), facing angle
 * degrees, finding the ground when findground is set; 1 on success. */
s32 chrSetPos(struct chrdata *chr, struct coord *pos, RoomNum *rooms, f32 angle, s32 findground);
/* The same with the ground already known: no collision query. */
void chrSetPosWithCachedGround(struct chrdata *chr, struct coord *pos, RoomNum *rooms, f32 angle, f32 ground,
	u16 floorcol, u8 floortype, RoomNum floorroom);
/* The unit up vector of the surface under the character, (0, 1, 0) when none; 1 when one was found. */
s32 chrSurfaceLocoSampleFloorNormal(struct chrdata *chr, struct coord *out);

/* The swarm test's behaviour hooks: 1 when applied. */
s32 swarmTestApplyMovementIntent(struct chrdata *chr, s32 slot, s32 target_propnum, s32 jump_request,
	s32 surface_request, f32 range, const f32 *velocity);
s32 swarmTestApplyAiDecision(struct chrdata *chr, s32 slot, s32 target_propnum, s32 action_class,
	s32 fire_request, s32 anim_key);
/* Shots fired by GPU-driven swarm characters since the last call; resets to 0. */
s32 swarmTestGetAndResetGpuAiFireCount(void);

/* The server's broadcast of the swarm state texture to its clients: the
 * network library's, a weak reference (not every program with the
 * renderer carries networking). */
void netSendGpuSwarmState(void) __attribute__((weak));

#ifdef __cplusplus
}
#endif

#endif
