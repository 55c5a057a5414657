/*
 * Stand-ins for what the vertex store calls of the object layer and the
 * characters before they give it: freeing one destroyed object for good, and
 * setting a corpse to fade once off screen. Weak; the real ones replace them
 * wherever they are linked.
 */
#include "game/vtxstore.h"

#include "game/chr.h"
#include "standin.h"

extern "C" __attribute__((weak)) void func0f091030(void)
{
	LINK_FALLBACK();
}

/* Without the character library there are no corpses. */
extern "C" __attribute__((weak)) void chrFadeCorpseWhenOffScreen(chrdata *chr)
{
	(void)chr;
}
