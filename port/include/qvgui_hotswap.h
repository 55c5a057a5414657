#ifndef QV_QVGUI_HOTSWAP_H
#define QV_QVGUI_HOTSWAP_H
/*
 * The hot-swap registry: which GUI render function draws a console dialog.
 * The menu engine still decides which dialogs are open; for each dialog it
 * would draw it asks qvguiHotswapCheck, which queues the bound function
 * (by definition, else the fallback of the definition's type). The GUI pass
 * of the same frame draws the queue and empties it. Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct menudialogdef;
struct menudialog;
struct menu;

#define QVGUI_HOTSWAP_MAX_ENTRIES 256
#define QVGUI_HOTSWAP_MAX_TYPES 8
#define QVGUI_HOTSWAP_MAX_QUEUE 8

/* Draws a dialog in the GUI pass; non-zero when it drew it this frame. */
typedef s32 (*QvguiMenuRenderFn)(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);

void qvguiHotswapInit(void);
void qvguiHotswapShutdown(void);
/* The entry's index (0..255), or -1. A null function declares the
 * definition as drawn by no GUI function. */
s32 qvguiHotswapRegister(struct menudialogdef *def, QvguiMenuRenderFn renderFn, const char *name);
/* 0, or -1 for a type above 7 or a null function. */
s32 qvguiHotswapRegisterType(u8 type, QvguiMenuRenderFn renderFn, const char *name);
/* 1 when the GUI draws the dialog this frame (queued as far as room allows). */
s32 qvguiHotswapCheck(struct menudialogdef *def, struct menudialog *dialog, struct menu *menu);
/* Always 1: no console-era input handling runs for any dialog. */
s32 qvguiHotswapIsDialogSwapped(struct menudialogdef *def);
/* The render pass (called by qvguiRender once per GUI frame). */
void qvguiHotswapRenderQueued(s32 width, s32 height);
s32 qvguiHotswapHasQueued(void);
s32 qvguiHotswapWasActive(void);
void qvguiHotswapToggle(void);

#ifdef __cplusplus
}
#endif

#endif
