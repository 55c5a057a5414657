#ifndef QV_QVGUI_ITEMREC_H
#define QV_QVGUI_ITEMREC_H
/*
 * The GUI's item recorder: while installed on a GUI context it keeps, for
 * the frame being built and the last one finished, every item the GUI adds
 * (its id, label, window, rectangle and status), so a script or a test can
 * find "the Settings button of the main menu" by what it says instead of by
 * pixels. Nothing is recorded while it is not installed.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QvguiRecItem {
	u32 id;
	/* The item's rectangle in window pixels. */
	float x0, y0, x1, y1;
	/* ImGui's item status flags (checkable, checked, ...). */
	u32 status;
	/* The GUI frame that drew it. */
	s32 frame;
} QvguiRecItem;

/* Installs the recorder on the current GUI context (replacing any earlier). */
void qvguiItemRecInstall(void);
void qvguiItemRecUninstall(void);
s32 qvguiItemRecIsInstalled(void);
/* Items recorded in the last finished GUI frame (0 when not installed). */
s32 qvguiItemRecCount(void);
/* The visible item of the last finished frame whose label (the text before
 * any "##"; for a label that is all hidden, "##Skip Intro", the text after
 * it) is label, drawn in the window named window (its full name, the text
 * before "##", or the same of its root window). 1 with *out set when found. */
s32 qvguiItemRecFind(const char *window, const char *label, QvguiRecItem *out);

/* The item probe. Dear ImGui hovers nothing in the windows a modal popup
 * blocks, so a modal cannot tell by hovering whether a click outside it
 * landed on another window's item or on empty space. While watching (on the
 * current GUI context; it makes the library call the item hooks, as the
 * recorder does), every item added under the mouse is noted with its
 * window. Blocked reports 1 when the window the mouse would hover without
 * the modal holds an item under the mouse, added this frame or, the mouse
 * not having moved, the last one. */
void qvguiItemProbeWatch(s32 on);
s32 qvguiItemProbeBlockedItemHovered(void);

#ifdef __cplusplus
}
#endif

#endif
