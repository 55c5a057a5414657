/*
 * Weak least forms of what the hand states call of code built later: the
 * gun memory loading and the held rocket. Each goes when its owner brings
 * the real one.
 */
#include "game/bgun.h"
#include "game/bgun_shot.h"

#include <string.h>

#include "game/player.h"
#include "game/player_tick.h"
#include "lib/sndplayer.h"
#include "bgun_tick_local.h"
#include "lib/vars.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {


/* The models count as loaded at once. */
QV_WEAK void bgunTickLoad(void)
{
	LINK_FALLBACK();
}

QV_WEAK void bgunSetGunMemWeapon(s32 weaponnum)
{
	LINK_FALLBACK();
	player *p = g_Vars.currentplayer;
	if (p) {
		p->gunctrl.gunmemowner = GUNMEMOWNER_BONDGUN;
		p->gunctrl.gunmemtype = weaponnum;
		p->gunctrl.gunmemnew = -1;
		p->gunctrl.masterloadstate = 4;
	}
}


/* The held rocket comes with the projectile library; without it the launcher shows none. */
QV_WEAK void bgunFreeHeldRocket(s32 handnum)
{
	LINK_FALLBACK();
	(void)handnum;
}

QV_WEAK void bgunCreateHeldRocket(s32 handnum, struct weaponfunc *func)
{
	LINK_FALLBACK();
	(void)handnum, (void)func;
}

QV_WEAK void bgunUpdateHeldRocket(s32 handnum)
{
	LINK_FALLBACK();
	(void)handnum;
}

// [SECTION] services of libraries above the engine (one copy here serves every library that calls them)

/* A white shade. */
QV_WEAK void propCalculateShadeColour(prop *prop, u8 *nextcol, u16 floorcol)
{
	LINK_FALLBACK();
	(void)prop;
	(void)floorcol;
	memset(nextcol, 255, 4);
}

QV_WEAK void colourTween(u8 *col, u8 *nextcol)
{
	LINK_FALLBACK();
	memcpy(col, nextcol, 4);
}

/* The player tick owns the switch; this copy serves programs without it. */
QV_WEAK s32 g_PlayerInvincible;

/* Without the sound player nothing plays. */
QV_WEAK s32 sndGetState(struct sndstate *state)
{
	LINK_FALLBACK();
	(void)state;
	return 0;
}

QV_WEAK void audioStop(struct sndstate *state)
{
	LINK_FALLBACK();
	(void)state;
}

} // extern "C"
