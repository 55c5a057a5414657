/*
 * The combat simulator's presets and saved setups (game/mpsetupmenu.h): the
 * list that loads a preset or a saved setup (with the marquee describing the
 * focused saved setup), and saving the match setup under a new name, over
 * the setup it was loaded from, or as a copy.
 *
 * The store itself (g_MpSetupFile, "mpsetups.bin") and its records belong to
 * the saved-setups file (mpsetups.h); these handlers only call it. A new
 * setup saved into a full store is refused there: nothing is appended, the
 * file is not written and the status error dialog opens.
 *
 * Per menu player: whether the list starts with the presets (toggled by the
 * menu alternative button while the list is open) and, in
 * scratch.mpsetup.slotindex, the focused row for the marquee (0xffff for a
 * preset).
 *
 * Index:
 *   [SECTION] helpers
 *   [SECTION] loading
 *   [SECTION] saving
 *   [SECTION] dialogs
 */
#include <stdio.h>
#include <string.h>

#include "assetcatalog_svc.h"
#include "game/challenge.h"
#include "game/filemgr.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/menuformat.h"
#include "game/menuitem.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "modmgr.h"
#include "mpsetups.h"

extern "C" {
extern struct menudialogdef g_MpEditSimulantMenuDialog;
extern struct menudialogdef g_MpAddSimulantMenuDialog;
extern struct menudialogdef g_MpChangeSimulantMenuDialog;
}

namespace {

constexpr s32 k_NameLen = 17;
constexpr s32 k_PresetRow = 0xffff;
constexpr s32 k_MaxScenario = 5;
constexpr s32 k_MaxSims = 32;
constexpr s32 k_TextPresets = 20621;
constexpr s32 k_TextMarquee = 20620;

/* Whole name field of a saved block (mpsetups.cpp). */
constexpr s32 k_BlockNameLen = 18;

/* 1: the list starts with the presets (what the match's first set-up leaves). */
u8 s_ShowPresets[MAX_MENUS] = {1, 1, 1, 1, 1, 1, 1, 1};

// [SECTION] helpers

s32 s_player(void)
{
	return g_MpPlayerNum >= 0 && g_MpPlayerNum < MAX_MENUS ? g_MpPlayerNum : 0;
}

s32 s_numPresets(void)
{
	return s_ShowPresets[s_player()] ? mpGetNumUnlockedPresets() : 0;
}

/* Whether the menu's open layers show one of defs. */
bool s_showsAny(const menu *m, const menudialogdef *const *defs, s32 numdefs)
{
	for (s32 i = 0; i < m->depth && i < MENU_MAX_LAYERS; i++) {
		const menulayer &layer = m->layers[i];
		for (s32 j = 0; j < layer.numsiblings && j < MENU_MAX_SIBLINGS; j++) {
			const menudialog *d = layer.siblings[j];
			for (s32 k = 0; d && k < numdefs; k++) {
				if (d->definition == defs[k]) {
					return true;
				}
			}
		}
	}
	return false;
}

/* Closes every player's menu, the quick-go dialog to open under the setup root. */
void s_closeAllToQuickGo(void)
{
	func0f0f820c(&g_MpQuickGoMenuDialog, MENUROOT_MPSETUP);
}

/* The keyboard's text as the setup's name: 17 characters, the 18th byte ends it. */
void s_takeName(const handlerdata *data)
{
	if (data && data->keyboard.string) {
		memset(g_MpSetup.name, 0, sizeof(g_MpSetup.name));
		strncpy(g_MpSetup.name, data->keyboard.string, k_NameLen);
		g_MpSetup.name[k_NameLen] = '\0';
	}
}

void s_pushSaved(s32 result)
{
	menuPushDialog(result == 0 ? &g_FilemgrFileSavedMenuDialog : &g_StatusErrorDialog);
}

} // namespace

extern "C" {

s32 mpArenaIndexIsUsable(s32 index)
{
	if (index < 0 || index >= modmgrGetTotalArenas()) {
		return 0;
	}
	const mparena *a = modmgrGetArena(index);
	if (!a || a->stagenum <= 0 || !challengeIsFeatureUnlocked(a->requirefeature)) {
		return 0;
	}
	const char *name = langGet(a->name);
	return name && name[0] && strcmp(name, "???") != 0 && strcmp(name, "???\n") != 0;
}

// [SECTION] loading

void mpCloseDialogsForNewSetup(void)
{
	static const menudialogdef *const defs[] = {&g_MpCombatOptionsMenuDialog, &g_HtbOptionsMenuDialog,
		&g_CtcOptionsMenuDialog, &g_KohOptionsMenuDialog, &g_HtmOptionsMenuDialog, &g_PacOptionsMenuDialog,
		&g_MpEditSimulantMenuDialog, &g_MpAddSimulantMenuDialog, &g_MpChangeSimulantMenuDialog,
		&g_MpSaveSetupNameMenuDialog, &g_MpSaveSetupExistsMenuDialog};
	const s32 numdefs = (s32)(sizeof(defs) / sizeof(defs[0]));
	const s32 prev = g_MpPlayerNum;
	for (s32 i = 0; i < MAX_MENUS; i++) {
		menu *m = &g_Menus[i];
		if (!m->curdialog) {
			continue;
		}
		g_MpPlayerNum = i;
		// Each pop removes a layer; the depth bounds the walk even if a pop does nothing.
		for (s32 guard = m->depth; guard > 0 && m->depth > 0 && s_showsAny(m, defs, numdefs); guard--) {
			menuPopDialog();
		}
	}
	g_MpPlayerNum = prev;
}

MenuDialogHandlerResult mpLoadSettingsDialogHandler(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef, (void)data;
	if (operation == MENUOP_DIALOGTICK && menuAltAnyPressed(s_player())) {
		s_ShowPresets[s_player()] ^= 1;
	}
	return 0;
}

MenuItemHandlerResult mpLoadSettingsMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	const s32 p = s_numPresets();
	const s32 s = g_MpSetupFile.numsetups;
	const s32 i = data ? (s32)data->list.value : 0;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = (uintptr_t)(p + s);
		break;
	case MENUOP_GETOPTGROUPCOUNT:
		data->list.value = s_ShowPresets[s_player()] ? 2 : 1;
		break;
	case MENUOP_GETOPTGROUPTEXT:
		if (s_ShowPresets[s_player()] && i == 0) {
			return (uintptr_t)langGet(k_TextPresets);
		}
		return (uintptr_t) "Custom\n";
	case MENUOP_GETGROUPSTARTINDEX:
		data->list.groupstartindex = s_ShowPresets[s_player()] && i == 0 ? 0 : p;
		break;
	case MENUOP_GETOPTIONTEXT: {
		if (i >= 0 && i < p) {
			return (uintptr_t)mpGetPresetNameBySlot(i);
		}
		static char row[MAX_MENUS][k_BlockNameLen + 2];
		char *out = row[s_player()];
		out[0] = '\0';
		if (i >= p && i < p + s) {
			mpsetupGetBlockName(&g_MpSetupFile, i - p, out, k_BlockNameLen + 1);
		}
		return (uintptr_t)out;
	}
	case MENUOP_GETSELECTEDINDEX:
		data->list.value = (uintptr_t)-1;
		break;
	case MENUOP_LISTITEMFOCUS:
		g_Menus[s_player()].scratch.mpsetup.slotindex = i < p ? k_PresetRow : i - p;
		break;
	case MENUOP_SET:
		if (i < 0 || i >= p + s) {
			break;
		}
		mpCloseDialogsForNewSetup();
		if (i < p) {
			mp0f18dec4(i);
			g_MpCurrentSetup = -1;
		} else {
			mpsetupLoadSetup(i - p);
		}
		if (item && item->param == 1) {
			s_closeAllToQuickGo();
		}
		break;
	default:
		break;
	}
	return 0;
}

char *mpMenuTextMpconfigMarquee(struct menuitem *item)
{
	(void)item;
	static char text[MAX_MENUS][256];
	char *out = text[s_player()];
	out[0] = '\0';
	const s32 slot = g_Menus[s_player()].scratch.mpsetup.slotindex;
	if (slot < 0 || slot > 0xfffe || slot >= g_MpSetupFile.numsetups) {
		return out;
	}
	char name[k_BlockNameLen + 1] = {};
	s32 numsims = 0, stagenum = 0, scenario = 0;
	mpsetupfileGetOverview(g_MpSetupFile.setups[slot].bytes, MPSETUPFILE_BLOCK_LEN, name, sizeof(name), &numsims,
		&stagenum, &scenario);
	name[sizeof(name) - 1] = '\0';
	if (scenario > k_MaxScenario || !name[0] || numsims > k_MaxSims) {
		return out;
	}
	s32 arena = -1;
	for (s32 a = 0; a < modmgrGetTotalArenas(); a++) {
		const mparena *row = modmgrGetArena(a);
		if (row && row->stagenum == stagenum && mpArenaIndexIsUsable(a)) {
			arena = a; // the last match is the one shown
		}
	}
	if (arena < 0) {
		return out;
	}
	if (char *nl = strchr(name, '\n')) {
		*nl = '\0';
	}
	const menufmtarg args[] = {menuFmtStr(name), menuFmtStr(langGet(g_MpScenarioOverviews[scenario].name)),
		menuFmtStr(langGet(modmgrGetArena(arena)->name)), menuFmtInt(numsims)};
	menuFormat(out, sizeof(text[0]), langGet(k_TextMarquee), args, 4);
	return out;
}

// [SECTION] saving

MenuItemHandlerResult menuhandlerMpSaveSettings(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item, (void)data;
	if (operation == MENUOP_SET) {
		menuPushDialog(g_MpCurrentSetup < 0 ? &g_MpSaveSetupNameMenuDialog : &g_MpSaveSetupExistsMenuDialog);
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpSetupName(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	switch (operation) {
	case MENUOP_GETTEXT:
		if (data && data->keyboard.string) {
			snprintf(data->keyboard.string, MENUKEYBOARD_LEN, "%.*s", k_NameLen,
				g_MpSetup.name);
		}
		break;
	case MENUOP_SETTEXT:
		s_takeName(data);
		break;
	case MENUOP_SET: {
		// The GUI's text entry hands its text with the confirmation, not beforehand.
		s_takeName(data);
		const s32 slot = g_MpSetupFile.numsetups;
		if (mpsetupSaveSetup(slot, 1) != 0) {
			menuPushDialog(&g_StatusErrorDialog);
			break;
		}
		g_MpCurrentSetup = (s16)slot;
		menuPushDialog(&g_FilemgrFileSavedMenuDialog);
		break;
	}
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpSaveSetupOverwrite(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item, (void)data;
	if (operation == MENUOP_SET) {
		menuPopDialog();
		s_pushSaved(mpsetupSaveSetup(g_MpCurrentSetup, 1));
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpSaveSetupCopy(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item, (void)data;
	if (operation == MENUOP_SET) {
		menuPopDialog();
		menuPushDialog(&g_MpSaveSetupNameMenuDialog);
	}
	return 0;
}

char *mpMenuTextSetupName(struct menuitem *item)
{
	(void)item;
	static char name[k_BlockNameLen + 2];
	snprintf(name, sizeof(name), "%.*s", (int)sizeof(g_MpSetup.name), g_MpSetup.name);
	return name;
}

} // extern "C"

// [SECTION] dialogs

#define SEPARATOR menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, menuref(), menuref(), nullptr)
#define END menuitem(MENUITEMTYPE_END, 0, 0, menuref(), menuref(), nullptr)

static menuitem s_LoadPresetItems[] = {
	menuitem(MENUITEMTYPE_LIST, 1, 0, menuref(), menuref(), mpLoadSettingsMenuHandler),
	menuitem(MENUITEMTYPE_MARQUEE, 0, 0, menuref(mpMenuTextMpconfigMarquee), menuref(), nullptr),
	END,
};
static menuitem s_LoadSettingsItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, 0, menuref(), menuref(), mpLoadSettingsMenuHandler),
	menuitem(MENUITEMTYPE_MARQUEE, 0, 0, menuref(mpMenuTextMpconfigMarquee), menuref(), nullptr),
	SEPARATOR,
	menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_SMALLFONT | MENUITEMFLAG_LITERAL_TEXT,
		menuref("Menu Alt: Toggle Presets\n"), menuref(), nullptr),
	END,
};
static menuitem s_SaveSetupNameItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_LITERAL_TEXT, menuref("Enter the setup name:\n"), menuref(),
		nullptr),
	// The keyboard leaves room for its size less two: 17 characters.
	menuitem(MENUITEMTYPE_KEYBOARD, k_NameLen + 2, 0, menuref(), menuref(), menuhandlerMpSetupName),
	END,
};
static menuitem s_SaveSetupExistsItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, 0, menuref(21725), menuref(mpMenuTextSetupName), nullptr),
	SEPARATOR,
	menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_LITERAL_TEXT, menuref("Save over your\noriginal setup?\n"),
		menuref(), nullptr),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, menuref(20665), menuref(), menuhandlerMpSaveSetupOverwrite),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, menuref(20666), menuref(), menuhandlerMpSaveSetupCopy),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, menuref(20667), menuref(), nullptr),
	END,
};

menudialogdef g_MpLoadPresetMenuDialog = {MENUDIALOGTYPE_DEFAULT, 20619, s_LoadPresetItems, nullptr, 0, nullptr};
menudialogdef g_MpLoadSettingsMenuDialog = {MENUDIALOGTYPE_DEFAULT, 20619, s_LoadSettingsItems,
	mpLoadSettingsDialogHandler, MENUDIALOGFLAG_CLOSEONSELECT, nullptr};
menudialogdef g_MpSaveSetupNameMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20668, s_SaveSetupNameItems, nullptr, 0, nullptr};
menudialogdef g_MpSaveSetupExistsMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20663, s_SaveSetupExistsItems, nullptr, 0, nullptr};
