#ifndef QV_QVGUI_MENU_ADAPTORS_H
#define QV_QVGUI_MENU_ADAPTORS_H
/*
 * What the multiplayer setup screens share to drive the console dialogs'
 * handlers (qvgui_menu_adaptors.cpp): the adaptors that turn one question
 * ("how many options?", "set option 3") into one handler call over zeroed
 * temporaries, the standard window with its back check and close, and the
 * handler dropdown. Each screen file keeps its own menu type, edges and log
 * lines and passes them in. Inside the GUI frame only.
 */
#include <stddef.h>
#include <stdint.h>

#include "game/menu.h"
#include "qvgui_imgui.h"
#include "types.h"

/* The standard window's rectangle; mw is 0 when the window is not shown. */
struct WindowFrame {
	float mw;
	float mh;
	ImVec2 pos;
};

/* The handler-data record of every call: the console union with room
 * behind it, so a handler writing past the union stays inside. */
union QvguiAdaptData {
	handlerdata hd;
	u8 _pad[256];
};

/* The text the screens draw for a handler's answer: at most n - 1 bytes of
 * text copied into buf, empty for null. Returns buf. */
const char *qvguiAdaptCopyText(const char *text, char *buf, size_t n);

// [SECTION] list family (list member)
s32 list_GetOptionCount(MenuItemHandler fn, u8 param);
const char *list_GetOptionText(MenuItemHandler fn, u8 param, s32 idx);
s32 list_GetSelectedIndex(MenuItemHandler fn, u8 param);
void list_Set(MenuItemHandler fn, u8 param, s32 idx);
MenuItemHandlerResult list_SetClick(MenuItemHandler fn, u8 param, s32 idx);
s32 list_GetOptGroupCount(MenuItemHandler fn, u8 param);
const char *list_GetOptGroupText(MenuItemHandler fn, u8 param, s32 groupIdx);
s32 list_GetGroupStartIndex(MenuItemHandler fn, u8 param, s32 groupIdx);
void list_ListItemFocus(MenuItemHandler fn, u8 param, s32 idx);
void list_Focus(MenuItemHandler fn, u8 param, s32 idx);

// [SECTION] dropdown family (dropdown member); with or without param3
s32 dd_GetOptionCount(MenuItemHandler fn, u8 param);
s32 dd_GetOptionCount(MenuItemHandler fn, u8 param, intptr_t param3);
const char *dd_GetOptionText(MenuItemHandler fn, u8 param, s32 idx);
const char *dd_GetOptionText(MenuItemHandler fn, u8 param, intptr_t param3, s32 idx);
s32 dd_GetSelectedIndex(MenuItemHandler fn, u8 param);
s32 dd_GetSelectedIndex(MenuItemHandler fn, u8 param, intptr_t param3);
void dd_Set(MenuItemHandler fn, u8 param, s32 idx);
void dd_Set(MenuItemHandler fn, u8 param, intptr_t param3, s32 idx);
bool dd_IsHidden(MenuItemHandler fn, u8 param, intptr_t param3);

// [SECTION] checkbox family (checkbox member)
bool cb_Get(MenuItemHandler fn, u8 param, intptr_t param3 = 0);
void cb_Set(MenuItemHandler fn, u8 param, intptr_t param3, bool on);
bool cb_IsDisabled(MenuItemHandler fn, u8 param, intptr_t param3);
bool cb_IsHidden(MenuItemHandler fn, u8 param, intptr_t param3);
/* The handler's raw answer (the match settings read it as a number). */
s32 checkbox_Get(MenuItemHandler fn, u8 param, intptr_t param3 = 0);
void checkbox_Set(MenuItemHandler fn, u8 param, intptr_t param3, bool on);

// [SECTION] slider family (slider member)
u32 sl_Get(MenuItemHandler fn, u8 param, intptr_t param3);
void sl_Set(MenuItemHandler fn, u8 param, intptr_t param3, u32 value);
/* The label of value into buf: empty when the handler writes none, always
 * terminated in its last byte. */
void sl_GetLabel(MenuItemHandler fn, u8 param, intptr_t param3, u32 value, char *buf, size_t bufn);

// [SECTION] carousel and plain items
s32 car_GetSelectedIndex(MenuItemHandler fn, u8 param);
void car_Set(MenuItemHandler fn, u8 param, s32 idx);
void plain_Set(MenuItemHandler fn, u8 param);
bool plain_IsDisabled(MenuItemHandler fn, u8 param);
bool plain_IsHidden(MenuItemHandler fn, u8 param);
bool plain_IsHiddenWithParam(MenuItemHandler fn, u8 param);
/* A console menu-text function over a zeroed item with that param; "" for null. */
const char *pc_GetDynTextWithParam(MenuItemTextProvider textFn, u8 param);

// [SECTION] standard window
/* Begins the dimmed, centred window of the setup screens; always followed by
 * ImGui::End. mw is 0 when it is not shown (its menu-pool slot released). */
WindowFrame mp_BeginStandardWindow(const char *imguiId, const char *title, float widthFrac, float heightFrac,
		struct menudialogdef *def);
/* The menu-cancel action of this frame, never on the window's first shown
 * frame (the press that opened a screen does not close it). */
bool mp_BackPressed(void);
/* Plays the back sound and fires the screen's pop edge. */
void mp_CloseCurrentDialog(s32 menuType, const char *edgeId);

/* The whole screen of the standard window: back closes, the body child
 * bodyId (navigation flattened, no background) above an action bar
 * actionBarId with a "Back" button spanning it. body may be null. */
struct QvguiStdScreen {
	const char *imguiId;
	const char *title;
	float widthFrac;
	float heightFrac;
	const char *bodyId;
	const char *actionBarId;
	s32 menuType;
	const char *backEdge;
};
/* A screen's entry point for the hot-swap registry: nothing is drawn while a
 * dialog covers it (mp_DialogCovered), else it hands its dialog and menu to
 * `call` (the window's size is the screen's own business). */
#define MP_SCREEN_ENTRY(fn, call)                                                  \
	extern "C" s32 fn(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH) \
	{                                                                              \
		(void)winW;                                                                \
		(void)winH;                                                                \
		if (mp_DialogCovered(dialog, menu)) {                                      \
			return 1;                                                              \
		}                                                                          \
		return call;                                                               \
	}

/* The menu engine also queues the dialog under the current one; drawn, it
 * would take the focus and the back press from the screen over it. */
bool mp_DialogCovered(struct menudialog *dialog, struct menu *menu);
/* Byte-wise after folding ASCII case, whatever the process's locale (the lists' sort). */
int mp_CaselessCompare(const char *a, const char *b);
/* A head's catalog id as a name: "head_" dropped, '_' as spaces, each word
 * capitalised and the rest lower case (ASCII, whatever the locale); a null
 * id gives "". */
void mp_FormatHeadId(const char *id, char *out, size_t outsz);
s32 mp_RenderStandardScreen(struct menudialog *dialog, const QvguiStdScreen &screen, void (*body)(void *), void *ctx);
/* The same screen with hooks, for screens that do more around their body:
 * head (may be null) runs on every shown frame before the back check, with
 * whether the window just appeared; body draws the body child of height
 * bodyH and returns false to leave the action bar out that frame; leave
 * (may be null) runs before every close. */
struct QvguiStdScreenHooks {
	void (*head)(bool appearing);
	bool (*body)(void *ctx, f32 bodyH, bool appearing);
	void *ctx;
	void (*leave)(void);
};
s32 mp_RenderStandardScreenHooked(struct menudialog *dialog, const QvguiStdScreen &screen,
		const QvguiStdScreenHooks &hooks);

// [SECTION] widgets
/* A combo over a dropdown handler: preview of the selected option (empty
 * when the index is out of range), choosing option i sets it. */
void renderHandlerDropdown(const char *label, MenuItemHandler fn, u8 param, intptr_t param3);
/* The dropdown unless its handler reports hidden, which draws nothing and
 * leaves no gap; whether it was drawn. */
bool renderHandlerDropdownRow(const char *label, MenuItemHandler fn, u8 param, intptr_t param3);

// [SECTION] setup screen files
extern "C" {
/* Team Control over the "Teams" and "Auto Team" dialogs (qvgui_menu_teamsetup.cpp). */
void qvguiMenuTeamSetupRegister(void);
/* Forgets the registration (a test that restarts the GUI binds it again). */
void qvguiMenuTeamSetupResetRegistrationForTests(void);
s32 renderTeamSetup(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderAutoTeam(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
/* The simulant setup screens (qvgui_menu_botsetup.cpp; the rest in qvgui_menu_botsetup.h). */
void qvguiMenuSimulantSetupRegister(void);
/* Load player, settings and presets, statistics, character (qvgui_menu_playerconfig.cpp). */
void qvguiMenuPlayerConfigRegister(void);
/* Team names, soundtrack, tune selection and handicaps (qvgui_menu_mpsettings.cpp). */
void qvguiMenuMpSettingsRegister(void);
void qvguiMenuMpSettingsResetRegistrationForTests(void);
}

#endif
