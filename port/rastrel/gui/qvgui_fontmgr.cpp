/*
 * The font manager's text shadow and glow records. The defaults are a
 * black shadow at alpha 160 one pixel down and right, and no glow (radius
 * and intensity 0) in light blue with two passes.
 */
#include "qvgui_fontmgr.h"

static font_shadow_def s_Shadow = {1.0f, 1.0f, 0x000000A0u};
static font_glow_def s_Glow = {0.0f, 0.0f, 0x0080FFFFu, 2};

void qvguiFontMgrSetShadow(const font_shadow_def *def)
{
	if (def) {
		s_Shadow = *def;
	}
}

void qvguiFontMgrSetGlow(const font_glow_def *def)
{
	if (def) {
		s_Glow = *def;
	}
}

const font_shadow_def *qvguiFontMgrGetShadow(void)
{
	return &s_Shadow;
}

const font_glow_def *qvguiFontMgrGetGlow(void)
{
	return &s_Glow;
}
