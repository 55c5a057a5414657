/*
 * Least forms of what the character drawing calls of the shield and cloak
 * effects, built later: no shield shows and the screen behind a fading
 * cloak is not captured.
 */
#include "chr_render_local.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK Gfx *chrRenderShield(Gfx *gdl, struct chrdata *chr, s32 alpha)
{
	STANDIN();
	(void)chr;
	(void)alpha;
	return gdl;
}

QV_WEAK Gfx *chrRenderCloak(Gfx *gdl, struct prop *chrprop, struct prop *thisprop)
{
	STANDIN();
	(void)chrprop;
	(void)thisprop;
	return gdl;
}

} // extern "C"
