/*
 * Weak least form of the barrel smoke the gun effects ask for, until the
 * world effects are linked: no puff is made (the gun tries again next
 * frame).
 */
#include "game/smoke.h"

#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" QV_WEAK s32 smokeCreateForHand(coord *pos, RoomNum *rooms, s16 type, s32 hand)
{
	LINK_FALLBACK();
	(void)pos, (void)rooms, (void)type, (void)hand;
	return 0;
}
