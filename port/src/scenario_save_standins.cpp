/*
 * STANDIN: the weapon-set operations a saved scenario uses, until the
 * multiplayer weapon code provides them.
 */
#include "launchsvc.h"
#include "scenario_save.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

QV_WEAK void mpSetWeaponSet(s32 index)
{
	STANDIN();
	(void)index;
}

QV_WEAK s32 mpGetWeaponSlot(s32 slot)
{
	STANDIN();
	return slot >= 0 && slot < 6 ? g_MatchConfig.weapons[slot] : 0;
}
