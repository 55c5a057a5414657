/*
 * Weak least forms of what doors call of subsystems not built yet: the
 * padlock test, glass opacity and
 * the dropout door's flight, and glass shards where the effects are not linked. Each is replaced where its owner is linked.
 */
#include "game/door.h"
#include "game/lift.h"
#include "game/shards.h"

#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK s32 doorIsPadlockFree(doorobj *door)
{
	LINK_FALLBACK();
	(void)door;
	return 1;
}

QV_WEAK void shardsCreate(coord *pos, f32 *rotx, f32 *roty, f32 *rotz, f32 relxmin, f32 relxmax, f32 relymin,
	f32 relymax, s32 type, struct prop *prop)
{
	LINK_FALLBACK();
	(void)pos, (void)rotx, (void)roty, (void)rotz, (void)relxmin, (void)relxmax, (void)relymin, (void)relymax;
	(void)type, (void)prop;
}

QV_WEAK void func0f0685e4(struct prop *prop)
{
	LINK_FALLBACK();
	(void)prop;
}

// [SECTION] null forms for executables without the machines library

/* Opaque from any distance. */
QV_WEAK s32 glassCalculateOpacity(coord *pos, f32 xludist, f32 opadist, f32 arg3)
{
	(void)pos, (void)xludist, (void)opadist, (void)arg3;
	return 255;
}

} // extern "C"
