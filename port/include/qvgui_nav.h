#ifndef QV_QVGUI_NAV_H
#define QV_QVGUI_NAV_H
/*
 * Menu input for the GUI screens: named predicates over the action map's
 * menu actions (player 0) with a press-and-hold auto-repeat (first repeat
 * after 280 ms, then every 80 ms), the per-frame driver that feeds the
 * GUI's own keyboard navigation and right-stick scrolling from the same
 * actions, the vertical wrap hook, and the registry of debug shortcuts the
 * pause menu lists. Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QVGUI_REPEAT_DELAY_MS 280
#define QVGUI_REPEAT_RATE_MS 80
#define QVGUI_DBG_SHORTCUT_MAX 64

typedef enum qvgui_dbg_shortcut_cat_t {
	DBG_SHORTCUT_CAT_RENDERING = 0,
	DBG_SHORTCUT_CAT_DIAGNOSTICS = 1,
	DBG_SHORTCUT_CAT_DEVELOPER = 2,
	DBG_SHORTCUT_CAT_TOOLING = 3,
	DBG_SHORTCUT_CAT_CHEATS = 4,
	DBG_SHORTCUT_CAT_FORGE = 5,
	DBG_SHORTCUT_CAT_COUNT = 6,
} qvgui_dbg_shortcut_cat_t;

typedef struct QvguiDebugShortcut {
	const char *combo;
	const char *description;
	qvgui_dbg_shortcut_cat_t cat;
	s32 dev_only;
} QvguiDebugShortcut;

// [SECTION] action predicates (an action above 120 answers 0)
s32 menuActionValid(s32 action);
s32 menuActionPressed(s32 action);
s32 menuActionHeld(s32 action);
s32 qvguiMenuActionPressed(s32 action);
s32 qvguiMenuActionHeld(s32 action);
s32 qvguiMenuActionRepeat(s32 action);
s32 qvguiMenuAcceptPressed(void);
s32 qvguiMenuCancelPressed(void);
s32 qvguiMenuUpPressed(void);
s32 qvguiMenuDownPressed(void);
s32 qvguiMenuLeftPressed(void);
s32 qvguiMenuRightPressed(void);
s32 qvguiMenuTabPrevPressed(void);
s32 qvguiMenuTabNextPressed(void);
s32 qvguiMenuSecondaryPressed(void);
s32 qvguiMenuTertiaryPressed(void);
s32 qvguiMenuStartPressed(void);
s32 qvguiMenuDeletePressed(void);
s32 qvguiMenuSkipUpPressed(void);
s32 qvguiMenuSkipDownPressed(void);
s32 qvguiTextPastePressed(void);
s32 qvguiMenuUpRepeat(void);
s32 qvguiMenuDownRepeat(void);
s32 qvguiMenuLeftRepeat(void);
s32 qvguiMenuRightRepeat(void);
s32 qvguiMenuTabPrevRepeat(void);
s32 qvguiMenuTabNextRepeat(void);

// [SECTION] wrap hook and navigation driver
void qvguiNavSetWrapCallback(void (*callback)(void));
void qvguiNavTickWrap(void);
/* Once per frame from qvguiNewFrame, before the frame gate. */
void qvguiDriveImGuiNav(void);
/* The right stick's scroll for a deflection y: 0 within 0.18, else up to 28 px. */
f32 qvguiNavStickScrollSpeed(f32 y);

// [SECTION] debug shortcuts
void qvguiDebugShortcutRegister(const char *combo, const char *description, s32 cat, s32 dev_only);
const QvguiDebugShortcut *qvguiDebugShortcutsGetAll(s32 *outCount);
const char *qvguiDebugShortcutCatName(s32 cat);
/* The thirteen shortcuts of the GUI start. */
void qvguiDebugShortcutsRegisterDefaults(void);

#ifdef __cplusplus
}
#endif

#endif
