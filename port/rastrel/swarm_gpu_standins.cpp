/*
 * Link fallbacks of what the GPU swarm calls of other libraries (declared
 * in swarm_gpu_svc.h), for programs without them: the swarm test's
 * behaviour hooks (the swarm library's), which apply nothing; the
 * characters' placement with a cached ground and their floor sample
 * (always level).
 */
#include "swarm_gpu_svc.h"

#include <string.h>

#include "game/chr.h"
#include "game/prop.h"
#include "lib/collision.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

/* The characters' placement is the real one; programs without the character library move the prop only. */
QV_WEAK void chrSetPosWithCachedGround(chrdata *chr, coord *pos, RoomNum *rooms, f32 angle, f32 ground,
	u16 floorcol, u8 floortype, RoomNum floorroom)
{
	LINK_FALLBACK();
	(void)angle;
	if (!chr || !chr->prop) {
		return;
	}
	chr->prop->pos = *pos;
	if (rooms != chr->prop->rooms) {
		roomsCopy(rooms, chr->prop->rooms);
	}
	chr->ground = ground;
	chr->floorcol = floorcol;
	chr->floortype = floortype;
	chr->floorroom = floorroom;
}

/* The floor sample is the character library's; programs without it see level ground. */
QV_WEAK s32 chrSurfaceLocoSampleFloorNormal(chrdata *chr, coord *out)
{
	LINK_FALLBACK();
	(void)chr;
	out->x = 0.0f;
	out->y = 1.0f;
	out->z = 0.0f;
	return 0;
}

/* The swarm library's hooks; programs without it apply nothing. */
QV_WEAK s32 swarmTestApplyMovementIntent(chrdata *chr, s32 slot, s32 target_propnum, s32 jump_request,
	s32 surface_request, f32 range, const f32 *velocity)
{
	LINK_FALLBACK();
	(void)chr;
	(void)slot;
	(void)target_propnum;
	(void)jump_request;
	(void)surface_request;
	(void)range;
	(void)velocity;
	return 0;
}

QV_WEAK s32 swarmTestApplyAiDecision(chrdata *chr, s32 slot, s32 target_propnum, s32 action_class,
	s32 fire_request, s32 anim_key)
{
	LINK_FALLBACK();
	(void)chr;
	(void)slot;
	(void)target_propnum;
	(void)action_class;
	(void)fire_request;
	(void)anim_key;
	return 0;
}

QV_WEAK s32 swarmTestGetAndResetGpuAiFireCount(void)
{
	LINK_FALLBACK();
	return 0;
}

}
