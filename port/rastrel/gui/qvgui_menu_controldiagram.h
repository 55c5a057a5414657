#ifndef QV_QVGUI_MENU_CONTROLDIAGRAM_H
#define QV_QVGUI_MENU_CONTROLDIAGRAM_H
/*
 * The control-style chooser and the multiplayer control options
 * (qvgui_menu_controldiagram.cpp). Main thread, inside the GUI frame only.
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct menudialog;
struct menu;

#define QVGUI_CONTROL_STYLE_COUNT 9
/* The style the PC row stands for. */
#define QVGUI_CONTROL_STYLE_PC 8

void qvguiMenuControlDiagramRegister(void);
s32 renderSoloMissionControlStyle(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpControl(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
/* The short name of a stored style: "Ext (PC)" for 8, "--" above 7, else "1.1" to "2.4". */
const char *qvguiControlStyleShortName(s32 style, char *buf, size_t size);
/* The highlighted row of the chooser; -1 until it opens. */
s32 qvguiControlStyleCursor(void);
/* Forgets the registration and the cursor (a test that restarts the GUI binds it again). */
void qvguiMenuControlDiagramResetForTests(void);

#ifdef __cplusplus
}
#endif

#endif
