#ifndef QV_QVGUI_CHEATS_INTERNAL_H
#define QV_QVGUI_CHEATS_INTERNAL_H
/* The cheats hub's pieces its tests reach: the unlock hint, the tab of a per-group dialog, the state and its reset. */
#include "game/menu.h"
#include "types.h"

extern "C" {

enum CheatsTab {
	SC_TAB_FUN = 0,
	SC_TAB_GAMEPLAY = 1,
	SC_TAB_SOLO_WEAPONS = 2,
	SC_TAB_WEAPONS = 3,
	SC_TAB_BUDDIES = 4,
	SC_TAB_COUNT = 5,
};

struct QvguiCheatsState {
	s32 tab;
	s32 pendingTab;
	s32 actionFocus;
	s32 unlockOpenFrame;
	bool unlockOpen;
	bool warnOpen;
};

void qvguiCheatsGetState(QvguiCheatsState *out);
/* Back to the start of a run: Fun tab, Back highlighted, no modal remembered, registration forgotten. */
void qvguiCheatsResetForTests(void);

/* The tooltip of a locked cheat (at most 255 characters and the terminator). */
void sc_buildUnlockTooltip(s32 cheatId, char *out, u32 cap);
/* The hub tab a per-group dialog stands for; -1 for any other dialog. */
s32 sc_tabForDialog(const struct menudialogdef *def);
const char *sc_localizedCheatName(s32 cheatId, const char *fallback);

/* Binds the hub, the five group redirects and the two modals in the hot-swap registry; once. */
void qvguiMenuCheatsRegister(void);

s32 renderCheatsHub(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderCheatsSubRedirect(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderCheatsConfirmUnlock(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderCheatsWarning(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
}

#endif
