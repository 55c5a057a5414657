/*
 * STANDIN: the match operations a saved scenario uses, until the match
 * configuration and the multiplayer weapon code provide them.
 */
#include "launchsvc.h"
#include "scenario_save.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))
#define SCENARIO_MATCH_PLAYERS 32 /* humans and bots together */

QV_WEAK s32 matchConfigMaxBotsForHumans(s32 humans)
{
	STANDIN();
	const s32 left = SCENARIO_MATCH_PLAYERS - (humans > 0 ? humans : 0);
	return left > 0 ? left : 0;
}

QV_WEAK u32 matchOptionsUserView(u32 options, u32 forced)
{
	STANDIN();
	return options & ~forced;
}

QV_WEAK const char *matchGetWeaponSlotCatalogId(s32 slot)
{
	STANDIN();
	(void)slot;
	return nullptr;
}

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
