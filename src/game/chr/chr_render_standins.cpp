/*
 * Link fallbacks of the shield and cloak effects (the character library's,
 * chr_shieldhit_render.cpp and chr_cloak_render.cpp) for test programs that
 * draw characters without them: no shield shows and the screen behind a
 * fading cloak is not captured.
 */
#include "chr_render_local.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK Gfx *chrRenderShield(Gfx *gdl, struct chrdata *chr, s32 alpha)
{
	LINK_FALLBACK();
	(void)chr;
	(void)alpha;
	return gdl;
}

QV_WEAK Gfx *chrRenderCloak(Gfx *gdl, struct prop *chrprop, struct prop *thisprop)
{
	LINK_FALLBACK();
	(void)chrprop;
	(void)thisprop;
	return gdl;
}

} // extern "C"
