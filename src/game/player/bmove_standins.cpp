/*
 * Weak least forms of what the movement code calls of subsystems not built
 * yet (declared in bmove_local.h): the hoverbike and grab modes, the
 * player's deaths and perimeter, laser and throw damage, object pushes and
 * damage, footstep choice, automatic doors and the gun sway. Each does
 * nothing, or the least the walk mode needs, and goes when its owner
 * brings the real one.
 */
#include "bmove_local.h"

#include "game/bmove.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/vars.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

// [SECTION] player

/* The player's collision box: radius, feet + 30 to the head (the crouch
 * offset counts in walk mode), never less than 80 above the feet. */
QV_WEAK void playerGetBbox(prop *prop, f32 *radius, f32 *ymax, f32 *ymin)
{
	LINK_FALLBACK();
	(void)prop;
	const player *p = g_Vars.currentplayer;
	f32 top = p->vv_headheight + p->vv_manground;

	if (p->varekmovemode == MOVEMODE_WALK) {
		top += p->crouchoffsetrealsmall;
	}
	if (top < p->vv_manground + 80) {
		top = p->vv_manground + 80;
	}

	*radius = p->varek2.radius;
	*ymin = p->vv_manground + 30;
	*ymax = top;
}

/* Least deaths: the player is dead; the death sequence and a new life come later. */
QV_WEAK void playerDie(s32 force)
{
	LINK_FALLBACK();
	(void)force;
	if (g_Vars.currentplayer && !g_Vars.currentplayer->isdead) {
		g_Vars.currentplayer->isdead = 1;
	}
}

QV_WEAK void playerDieByShooter(s32 shooter, s32 force)
{
	LINK_FALLBACK();
	(void)shooter;
	playerDie(force);
}
QV_WEAK void playerUpdatePerimInfo(void) { LINK_FALLBACK(); }

// [SECTION] characters, props and objects

/* Without the character library there is no one to hurt. */
QV_WEAK void chrDamageByLaser(chrdata *chr, f32 damage, coord *vector, struct gset *gset, prop *prop)
{
	(void)chr, (void)damage, (void)vector, (void)gset, (void)prop;
}

QV_WEAK void func0f082e84(defaultobj *obj, coord *pos, coord *dir, coord *velocity, s32 arg4)
{
	LINK_FALLBACK();
	(void)obj, (void)pos, (void)dir, (void)velocity, (void)arg4;
}

/* Nothing moves an object's projectile yet. */
QV_WEAK s32 projectileTick(defaultobj *obj)
{
	LINK_FALLBACK();
	(void)obj;
	return 0;
}

QV_WEAK void doorsCheckAutomatic(void) { LINK_FALLBACK(); }

// [SECTION] weapons


// [SECTION] the hoverbike and grab modes

/* The hoverbike mode's own (bbike.cpp) for programs without it: entering records the mode. */
QV_WEAK void bbikeInit(void)
{
	LINK_FALLBACK();
	g_Vars.currentplayer->varekmovemode = MOVEMODE_BIKE;
}

QV_WEAK void bbikeExit(void) { LINK_FALLBACK(); }
QV_WEAK void bbikeTick(void) { LINK_FALLBACK(); }
QV_WEAK void bbikeApplyMoveData(movedata *data) { LINK_FALLBACK(); (void)data; }
QV_WEAK void bbikeHandleActivate(void) { LINK_FALLBACK(); }

/* Grab mode's own (bgrab.cpp) for programs without it: entering records the mode. */
QV_WEAK void bgrabInit(void)
{
	LINK_FALLBACK();
	g_Vars.currentplayer->varekmovemode = MOVEMODE_GRAB;
}

QV_WEAK void bgrabExit(void) { LINK_FALLBACK(); }
QV_WEAK void bgrabTick(void) { LINK_FALLBACK(); }
QV_WEAK void bgrabApplyMoveData(movedata *data) { LINK_FALLBACK(); (void)data; }
QV_WEAK void bgrabHandleActivate(void) { LINK_FALLBACK(); }
QV_WEAK void bgrabUpdateSpeedTheta(void) { LINK_FALLBACK(); }

} // extern "C"

// [SECTION] network

extern "C" {
/* The host's interpolation depth for client moves, where the network layer is not linked. */
QV_WEAK u32 g_NetInterpTicks = 3;
}
