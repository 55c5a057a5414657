/*
 * Least forms of what the stage loop reads of subsystems not built yet.
 * All are weak: the real service replaces its stand-in wherever it is
 * linked.
 */
#include "lv_local.h"
#include "standin.h"

#define WEAK __attribute__((weak))

extern "C" {

/* A player at full health and no shield until the player's health exists. */
WEAK f32 playerGetHealthFrac(void)
{
	LINK_FALLBACK();
	return 1.0f;
}

WEAK f32 playerGetShieldFrac(void)
{
	LINK_FALLBACK();
	return 0.0f;
}

WEAK void pakDisableRumbleForAllPlayers(void)
{
	LINK_FALLBACK();
}

WEAK void pakEnableRumbleForAllPlayers(void)
{
	LINK_FALLBACK();
}

WEAK void hudmsgCreate(const char *text, s32 type)
{
	LINK_FALLBACK();
	(void)text;
	(void)type;
}

}
