/*
 * Stand-ins for what the simulants call of code built later: the thrown
 * projectile's trajectory (no real form exists yet) and the third-person
 * animation choice where its library is not linked.
 */
#include "standin.h"

#include "game/player_body.h"

#include "bot_local.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK s32 botCalculateTrajectory(const coord *from, f32 speed, const coord *to, coord *dirout)
{
	STANDIN();
	(void)from, (void)speed, (void)to, (void)dirout;
	return 0;
}

QV_WEAK void playerChooseThirdPersonAnimation(struct chrdata *chr, s32 crouchpos, f32 speedsideways,
	f32 speedforwards, f32 speedtheta, f32 *angleoffset, attackanimconfig **animcfgptr)
{
	LINK_FALLBACK();
	(void)chr, (void)crouchpos, (void)speedsideways, (void)speedforwards, (void)speedtheta, (void)animcfgptr;
	*angleoffset = 0;
}

} // extern "C"
