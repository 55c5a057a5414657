#ifndef QV_QVGUI_H
#define QV_QVGUI_H
/*
 * What the renderer calls of the immediate-mode GUI: the GUI frame drawn
 * after the game picture, the event filter in front of the game's own event
 * handling, whether a menu owns input, and the character preview's skin
 * override texture.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

union SDL_Event;

/* Once per rendered frame, in this order, after the game picture. */
void qvguiNewFrame(void);
void qvguiRender(void);
/* Non-zero when the GUI consumed the event. */
s32 qvguiProcessEvent(const union SDL_Event *ev);
/* Non-zero while a GUI menu owns input. */
s32 qvguiIsActive(void);
/* Clears the GUI's focused window and active item; nothing before the GUI starts. */
void qvguiClearImGuiFocusAndNav(void);

/* The character preview's skin override: set, and its GL texture name. */
s32 qvguiCharPreviewHasSkinOverride(void);
u32 qvguiCharPreviewGetSkinOverrideTexId(void);

#ifdef __cplusplus
}
#endif

#endif
