#ifndef QV_QVGUI_FONTMGR_H
#define QV_QVGUI_FONTMGR_H
/*
 * The font manager's text shadow and glow, set by themes. Colours are RGBA
 * words (red in the high byte, alpha in the low byte). Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct font_shadow_def {
	f32 offset_x, offset_y;
	u32 color;
} font_shadow_def;

typedef struct font_glow_def {
	f32 radius;
	f32 intensity;
	u32 color;
	s32 passes;
} font_glow_def;

/* Copy the whole record; a null pointer changes nothing. */
void qvguiFontMgrSetShadow(const font_shadow_def *def);
void qvguiFontMgrSetGlow(const font_glow_def *def);
const font_shadow_def *qvguiFontMgrGetShadow(void);
const font_glow_def *qvguiFontMgrGetGlow(void);

#ifdef __cplusplus
}
#endif

#endif
