#ifndef QV_QVGUI_MAINMENU_H
#define QV_QVGUI_MAINMENU_H
/*
 * The main menu and the unified settings view: one window over the
 * training hub that shows one of several views (0 top level, 1 Play,
 * 2 Settings, 3 Modding, 5 Statistics, 6 The Grid), every move between
 * views going through an edge of the menu graph; the settings view with
 * its seven tabs, drawn in the menu's view 2 and in the redirect window
 * that stands in for the console game's option dialogs. Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct menudialog;
struct menu;
struct menudialogdef;

#define QVGUI_MAINMENU_VIEW_TOP 0
#define QVGUI_MAINMENU_VIEW_PLAY 1
#define QVGUI_MAINMENU_VIEW_SETTINGS 2
#define QVGUI_MAINMENU_VIEW_MODDING 3
#define QVGUI_MAINMENU_VIEW_STATS 5
#define QVGUI_MAINMENU_VIEW_GRID 6

#define QVGUI_SETTINGS_TAB_VIDEO 0
#define QVGUI_SETTINGS_TAB_INTERFACE 1
#define QVGUI_SETTINGS_TAB_AUDIO 2
#define QVGUI_SETTINGS_TAB_INPUT 3
#define QVGUI_SETTINGS_TAB_GAME 4
#define QVGUI_SETTINGS_TAB_UPDATES 5
#define QVGUI_SETTINGS_TAB_CATALOG 6
#define QVGUI_SETTINGS_TAB_COUNT 7

// [SECTION] main menu
void qvguiMenuMainMenuRegister(void);
/* Forgets the registration (a test that restarts the GUI binds it again). */
void qvguiMenuMainMenuResetRegistrationForTests(void);
void qvguiMainMenuReset(void);
void qvguiMainMenuOpenAtView(s32 view, const char *reason);
void qvguiMainMenuSetView(s32 view, const char *reason);
s32 qvguiMainMenuGetView(void);
/* The view a request ends on: 4 and anything above 6 (negative too) fold to 0. */
s32 qvguiMainMenuFoldView(s32 view);
/* 0, or -1 missing edge, -2 wrong kind, -3 another destination. */
s32 qvguiMainMenuFireSubviewEdge(const char *edgeId, s32 view, const char *reason);
s32 qvguiMainMenuFireSubviewBackEdge(const char *reason);
s32 renderMainMenu(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderCiDeadPlayer2(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);

s32 qvguiMainMenuGraphSoloMissions(void *userdata);
s32 qvguiMainMenuGraphCombatSimulator(void *userdata);
s32 qvguiMainMenuGraphOpenSocial(void *userdata);
s32 qvguiMainMenuGraphOpenPublicMods(void *userdata);
s32 qvguiMainMenuGraphOpenModdingHub(void *userdata);
s32 qvguiMainMenuGraphOpenStatsPanel(void *userdata);
s32 qvguiMainMenuGraphQuit(void *userdata);
s32 qvguiMainMenuGraphClose(void *userdata);

// [SECTION] layout shared by the screens of this file
f32 qvguiMenuWidth(void);
void qvguiMenuPos(f32 *outX, f32 *outY);
/* The menu screens' rectangle (centred, 80 % of the display's height) and the GUI scale. */
typedef struct QvMenuLayout {
	f32 scale, x, y, w, h;
} QvMenuLayout;
QvMenuLayout qvguiMenuLayout(void);
/* Begins the borderless window id where the menu screens stand and gives its
 * rectangle; false (the window already ended) when ImGui skips it. */
bool qvguiMenuWindowBegin(const char *id, f32 *x, f32 *y, f32 *w, f32 *h);
/* Draws the dialog frame with its title strip; returns the strip height. */
f32 drawQvWindowFrame(f32 x, f32 y, f32 w, f32 h, const char *title);
/* The inner margins of a frame whose title strip is stripH tall. */
void qvguiMenuMargins(f32 scale, f32 stripH, f32 *left, f32 *right, f32 *top, f32 *bottom);
/* An ImGui button with the confirm sound and the edge glow. */
bool QvButton(const char *label, f32 w, f32 h);

// [SECTION] settings view
void renderSettingsView(f32 scale, f32 contentHeight);
s32 renderCiSettingsRedirect(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 ciRedirectTargetTabForDialog(const struct menudialogdef *def);
void renderSettingsVideo(f32 scale);
void renderSettingsAudio(f32 scale);
void renderSettingsGame(f32 scale);
void renderSettingsInput(f32 scale);
s32 qvguiSettingsGetSubTab(void);
/* Selects a tab on the next frame that draws the tab bar. */
void qvguiSettingsSelectTab(s32 tab);
/* The combo index of a swap interval (-1 adaptive, 0 off, 1 and above on). */
s32 qvguiSettingsVsyncIndex(s32 interval);
/* The combo index of a sample count (0 off .. 4 for 16 and above). */
s32 qvguiSettingsMsaaIndex(s32 samples);
/* "Match Default" at 0 or less, else "%.1f". */
const char *qvguiSettingsJumpHeightFormat(f32 height);

#ifdef __cplusplus
}
#endif

#endif
