#ifndef QV_QVGUI_MAINMENU_INTERNAL_H
#define QV_QVGUI_MAINMENU_INTERNAL_H
/* State the main menu and its settings view share (one instance each). */
#include "game/menu.h"
#include "types.h"

extern s32 s_MenuView;
extern s32 s_SettingsSubTab;
extern bool s_NeedsFocus;
extern bool s_ControlsNeedsInit;

/* The menu window's flags, shared by the main menu, the redirect and the dead dialog. */
#define QVGUI_MENU_WINDOW_FLAGS                                                                                \
	(ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |                        \
		ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings)

/* A settings-row checkbox over an integer flag; *out is set on a change. */
bool qvguiSettingsCheck(const char *label, s32 value, s32 *out);

extern "C" {
/* A key capture of the bindings table: running, and its silent end. */
bool qvguiSettingsCaptureActive(void);
void qvguiSettingsCaptureCancel(void);

/* Later screens the menu draws or opens (stand-ins until they exist). */
s32 qvguiSoloRoomIsActive(void);
s32 forgeIsActive(void);
s32 qvguiFriendsSocialIsOpen(void);
void qvguiFriendsSocialOpen(void);
void qvguiFriendsSocialOpenPublicMods(void);
void qvguiModdingHubShow(void);
void qvguiModdingHubHide(void);
s32 qvguiModdingHubIsVisible(void);
void qvguiStatsPanelShow(void);
void qvguiStatsPanelHide(void);
/* Draws the panel; 0 once it is no longer visible. */
s32 qvguiStatsPanelRender(f32 scale);
void renderGridSubmenu(f32 scale, f32 contentW, f32 buttonH, f32 spacing);
s32 renderCinemaList(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
void qvguiSoloMissionReset(void);
MenuItemHandlerResult menuhandlerMainMenuSoloMissions(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMainMenuCombatSimulator(s32 operation, struct menuitem *item, union handlerdata *data);
void playerUnpause(void);
void playerPause(s32 root);
/* The menu engine's per-frame tick (run from the stage loop). */
void menuTick(void);
void renderSettingsInterface(f32 scale);
void renderSettingsUpdates(f32 scale);
void renderSettingsCatalog(f32 scale);
void renderSettingsBindings(f32 scale);
void renderSettingsTuning(f32 scale);
}

#endif
