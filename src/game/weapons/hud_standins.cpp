/*
 * Least forms of what the HUD frame and the HUD messages call of
 * subsystems not built yet (declared in hud_local.h and game/hudmsg.h).
 * All are weak: the owner's real one replaces its stand-in wherever it is
 * linked. Nothing is drawn: no render-time gun pass or gun, no gas or nerve-gas overlays, no
 * vision-device overlays, horizon scanner or drone view where their library is not linked, no countdown timer;
 * the shield colour is black.
 */
#include "game/hudmsg.h"
#include "hud_local.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

#define HUD_STANDIN_GFX(name)                                                 \
	QV_WEAK Gfx *name(Gfx *gdl)                                               \
	{                                                                         \
		STANDIN();                                                            \
		return gdl;                                                           \
	}

#define HUD_FALLBACK_GFX(name)                                                \
	QV_WEAK Gfx *name(Gfx *gdl)                                               \
	{                                                                         \
		LINK_FALLBACK();                                                      \
		return gdl;                                                           \
	}

extern "C" {

QV_WEAK void bgunTickGameplay2(void)
{
	LINK_FALLBACK();
}

QV_WEAK void bgunRender(Gfx **gdlptr)
{
	LINK_FALLBACK();
	(void)gdlptr;
}

/* The vision lenses', the horizon scanner's and the drone lens's own (bview.cpp, bview_eyespy.cpp) for programs
 * without them: nothing drawn. */
HUD_FALLBACK_GFX(bviewDrawNvLens)
HUD_FALLBACK_GFX(bviewDrawNvBinoculars)
HUD_FALLBACK_GFX(bviewDrawIrLens)
HUD_FALLBACK_GFX(bviewDrawIrBinoculars)
HUD_FALLBACK_GFX(bviewDrawHorizonScanner)
HUD_FALLBACK_GFX(bviewDrawEyespyMetrics)
HUD_STANDIN_GFX(countdownTimerRender)

QV_WEAK Gfx *bviewDrawFisheye(Gfx *gdl, u32 colour, u32 alpha, s32 shuttertime, s8 startuptimer60, u8 hit)
{
	LINK_FALLBACK();
	(void)colour;
	(void)alpha;
	(void)shuttertime;
	(void)startuptimer60;
	(void)hit;
	return gdl;
}

/* The character library's shield colour ramp; programs without it draw the bar black. */
QV_WEAK void chr0f0295f8(f32 shield, s32 *r, s32 *g, s32 *b)
{
	LINK_FALLBACK();
	(void)shield;
	*r = *g = *b = 0;
}

QV_WEAK s32 countdownTimerIsVisible(void)
{
	LINK_FALLBACK();
	return 0;
}

}
