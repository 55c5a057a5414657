#ifndef QV_QVGUI_MODMGR_H
#define QV_QVGUI_MODMGR_H
/*
 * The mod manager screen's free-standing window: the same body the modding
 * hub draws as its first tool (qvgui_moddinghub_tools.h), in a window of its
 * own over the hub's panel. Show rebuilds the snapshot and logs "MODMGR:
 * opened" (nothing when already shown); Render draws it while shown, and the
 * screen's close request hides it. Main thread only, inside the GUI frame for
 * Render.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

void qvguiModManagerShow(void);
void qvguiModManagerHide(void);
int qvguiModManagerIsVisible(void);
void qvguiModManagerRender(int winW, int winH);

#ifdef __cplusplus
}
#endif

#endif
