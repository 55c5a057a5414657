#ifndef QV_QVGUI_PROMPTS_H
#define QV_QVGUI_PROMPTS_H
/*
 * Input glyph prompts: the binding of an input action for the device the
 * player used last, its short key label, and the standard key-cap prompt
 * drawn on the GUI's foreground layer (with a hold ring for hold actions).
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum qvgui_glyph_device_e {
	QVGUI_GLYPH_DEVICE_KBM = 0,
	QVGUI_GLYPH_DEVICE_GAMEPAD = 1,
} qvgui_glyph_device_e;

qvgui_glyph_device_e qvguiGlyphGetDevice(void);
u32 qvguiGlyphGetPrimaryVk(s32 action);
/* The short label of a virtual key, always terminated within outlen. */
void qvguiGlyphVkShortLabel(u32 vk, char *out, s32 outlen);
int qvguiGlyphGetActionLabel(s32 action, char *out, s32 outlen);
f32 qvguiDrawActionPrompt(s32 action, f32 x, f32 y, const char *label);
f32 qvguiDrawActionPromptCentered(s32 action, f32 cx, f32 y, const char *label);
f32 qvguiDrawActionPromptCenteredWithHold(s32 action, f32 cx, f32 y, const char *verb, f32 hold_progress);

#ifdef __cplusplus
}
#endif

#endif
