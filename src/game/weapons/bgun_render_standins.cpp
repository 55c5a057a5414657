/*
 * Weak least forms of what the gun render reads of code built later: the
 * night-vision lens colour and the TV screens. Each goes when its owner brings the real one. The cloak's opacity
 * is the character library's; its link fallback here serves test programs without it.
 */
#include "game/bgun_render.h"

#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

/* The vision lenses' own (bview.cpp) for programs without them: a full-bright lens. */
QV_WEAK u8 var8009caef = 0xff;
QV_WEAK u8 var8009caf0 = 0xff;

/* The character library's cloak alpha; without it nobody is cloaked. */
QV_WEAK s32 chrGetCloakAlpha(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 255;
}

/* The screen stays blank. */
QV_WEAK Gfx *tvscreenRender(struct model *model, struct modelnode *node, struct tvscreen *screen, Gfx *gdl, s32 detail,
	s32 mode)
{
	LINK_FALLBACK();
	(void)model, (void)node, (void)screen, (void)detail, (void)mode;
	return gdl;
}

} // extern "C"
