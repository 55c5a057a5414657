/*
 * Solo option dialogs: audio, video, control and display options in a
 * mission (the pause menu's options sibling) and in the training
 * institute's hub, the control style list, and the pause menu's dialogs
 * that hold them.
 *
 * A per-player option names its player by the item's param3 while neither
 * co-op nor counter-op runs (8 and 9 are the game file's solo slots 4 and
 * 5), otherwise by the current player's match slot; a slot outside 0-7 is
 * refused. Every change marks the game file changed (the boss file for the
 * alternative title), and the options dialogs save it when they close
 * (menudialog0010559c).
 *
 * Index:
 *   [SECTION] player slot and switches
 *   [SECTION] per-player switches
 *   [SECTION] global options
 *   [SECTION] control style
 *   [SECTION] dialogs
 */
#include <string.h>

#include "game/bossfile.h"
#include "game/gamefile_svc.h"
#include "game/options.h"
#include "game/lang.h"
#include "game/solomission.h"
#include "game/title.h"
#include "gamesettings.h"
#include "lib/vars.h"
#include "solomission_local.h"

namespace {

// [SECTION] player slot and switches

/* The option slot of an item, or -1 when refused. */
s32 s_slot(const menuitem *item)
{
	s32 p;
	// In these modes the same dialog serves whichever player has it open, so the item's fixed slot
	// is ignored and the player's match slot is used. Without player statistics the result is -1
	// and the option is refused.
	if (g_MissionConfig.iscoop || g_MissionConfig.isanti) {
		p = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : -1;
	} else {
		p = item ? (s32)item->param3.num() : -1;
		// For solo play an item carrying 8 yields slot 4 and one carrying 9 yields slot 5. Values
		// 0 to 7 are taken as slots directly.
		if (p == 8 || p == 9) {
			p -= 4;
		}
	}
	return p >= 0 && p <= 7 ? p : -1;
}

// Plain function pointers, so an option's getter and setter can be handed over by name. Both take
// the slot from s_slot, which is already checked to lie in 0 to 7.
typedef s32 (*SlotGetter)(s32 slot);
typedef void (*SlotSetter)(s32 slot, s32 enable);

// Carries nearly all per-player checkboxes: it finds the slot, then reads or writes through the
// two functions given. With inverted set, the box shows the opposite of the stored option, so a
// stored 1 reads as unticked and ticking stores 0.
MenuItemHandlerResult s_slotSwitch(s32 operation, menuitem *item, handlerdata *data, SlotGetter get, SlotSetter set,
	bool inverted = false)
{
	const s32 p = s_slot(item);
	// A refused slot answers 0 to every operation, so the box looks unticked and a change is
	// dropped without marking the file.
	if (p < 0) {
		return 0;
	}
	if (operation == MENUOP_GET) {
		// Reduced to 0 or 1 before the inversion, so a getter that returns some other nonzero
		// value still gives a proper checkbox state.
		const s32 v = get(p) ? 1 : 0;
		return (MenuItemHandlerResult)(inverted ? !v : v);
	}
	if (operation == MENUOP_SET && data) {
		const s32 v = data->checkbox.value ? 1 : 0;
		set(p, inverted ? !v : v);
		g_Vars.modifiedfiles |= 1;
	}
	return 0;
}

/* A per-player switch that is greyed while the option it refines (parent) is off. */
MenuItemHandlerResult s_refiningSwitch(s32 operation, menuitem *item, handlerdata *data, SlotGetter parent,
	SlotGetter get, SlotSetter set)
{
	// A refused slot counts as greyed too, and the test on p comes first so that parent is not
	// called with -1. Only the greyed state depends on the parent: the refining option keeps its
	// own stored value while the parent is off.
	if (operation == MENUOP_CHECKDISABLED) {
		const s32 p = s_slot(item);
		return p < 0 || !parent(p) ? 1 : 0;
	}
	return s_slotSwitch(operation, item, data, get, set);
}

// The same idea for options without a player. Lambdas that capture nothing convert to these types,
// which menuhandlerLangFilter uses to reach a plain field.
typedef s32 (*Getter)(void);
typedef void (*Setter)(s32 enable);

MenuItemHandlerResult s_switch(s32 operation, handlerdata *data, Getter get, Setter set)
{
	if (operation == MENUOP_GET) {
		return (MenuItemHandlerResult)(get() ? 1 : 0);
	}
	if (operation == MENUOP_SET && data) {
		set(data->checkbox.value ? 1 : 0);
		g_Vars.modifiedfiles |= 1;
	}
	return 0;
}

/* A dropdown over fixed texts: the option count, its texts, the selection and the change. */
MenuItemHandlerResult s_dropdown(s32 operation, handlerdata *data, const u16 *texts, s32 count, s32 selected,
	void (*set)(s32 value))
{
	if (!data) {
		return 0;
	}
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->dropdown.value = (uintptr_t)count;
		break;
	case MENUOP_GETOPTIONTEXT:
		// The index is unsigned, so this one comparison also rejects a negative value that was
		// cast. Beyond the end the answer is 0 and no text is looked up.
		return data->dropdown.value < (uintptr_t)count ? (MenuItemHandlerResult)langGet(texts[data->dropdown.value]) : 0;
	case MENUOP_GETSELECTEDINDEX:
		data->dropdown.value = (uintptr_t)selected;
		break;
	case MENUOP_SET:
		// An index outside the table neither reaches the setter nor marks the file as changed.
		if (data->dropdown.value < (uintptr_t)count) {
			set((s32)data->dropdown.value);
			g_Vars.modifiedfiles |= 1;
		}
		break;
	default:
		break;
	}
	return 0;
}

} // namespace

// [SECTION] per-player switches

MenuItemHandlerResult menuhandlerReversePitch(s32 operation, struct menuitem *item, union handlerdata *data)
{
	// The stored option is forward pitch while the box asks for reverse, hence the inversion.
	return s_slotSwitch(operation, item, data, optionsGetForwardPitch, optionsSetForwardPitch, true);
}

MenuItemHandlerResult menuhandlerLookAhead(s32 operation, struct menuitem *item, union handlerdata *data)
{
	return s_slotSwitch(operation, item, data, optionsGetLookAhead, optionsSetLookAhead);
}

MenuItemHandlerResult menuhandlerHeadRoll(s32 operation, struct menuitem *item, union handlerdata *data)
{
	return s_slotSwitch(operation, item, data, optionsGetHeadRoll, optionsSetHeadRoll);
}

MenuItemHandlerResult menuhandlerAutoAim(s32 operation, struct menuitem *item, union handlerdata *data)
{
	return s_slotSwitch(operation, item, data, optionsGetAutoAim, optionsSetAutoAim);
}

MenuItemHandlerResult menuhandlerSightOnScreen(s32 operation, struct menuitem *item, union handlerdata *data)
{
	return s_slotSwitch(operation, item, data, optionsGetSightOnScreen, optionsSetSightOnScreen);
}

MenuItemHandlerResult menuhandlerAmmoOnScreen(s32 operation, struct menuitem *item, union handlerdata *data)
{
	return s_slotSwitch(operation, item, data, optionsGetAmmoOnScreen, optionsSetAmmoOnScreen);
}

MenuItemHandlerResult menuhandlerPaintball(s32 operation, struct menuitem *item, union handlerdata *data)
{
	return s_slotSwitch(operation, item, data, optionsGetPaintball, optionsSetPaintball);
}

MenuItemHandlerResult menuhandlerShowMissionTime(s32 operation, struct menuitem *item, union handlerdata *data)
{
	return s_slotSwitch(operation, item, data, optionsGetShowMissionTime, optionsSetShowMissionTime);
}

MenuItemHandlerResult menuhandlerShowGunFunction(s32 operation, struct menuitem *item, union handlerdata *data)
{
	// Greyed while the ammo display is off, since the gun function is treated as a detail of it.
	// The two switches below depend on the sight in the same way.
	return s_refiningSwitch(operation, item, data, optionsGetAmmoOnScreen, optionsGetShowGunFunction,
		optionsSetShowGunFunction);
}

MenuItemHandlerResult menuhandlerAlwaysShowTarget(s32 operation, struct menuitem *item, union handlerdata *data)
{
	return s_refiningSwitch(operation, item, data, optionsGetSightOnScreen, optionsGetAlwaysShowTarget,
		optionsSetAlwaysShowTarget);
}

MenuItemHandlerResult menuhandlerShowZoomRange(s32 operation, struct menuitem *item, union handlerdata *data)
{
	return s_refiningSwitch(operation, item, data, optionsGetSightOnScreen, optionsGetShowZoomRange,
		optionsSetShowZoomRange);
}

MenuItemHandlerResult menuhandlerAimControl(s32 operation, struct menuitem *item, union handlerdata *data)
{
	static const u16 texts[] = {22217, 22218};
	// The setter is a plain function pointer and so its lambda cannot capture the slot; a static
	// can be used without capture. It is overwritten on every call, and s_dropdown runs the setter
	// before returning, so it always sees the slot of this call.
	static s32 s_Slot;
	s_Slot = s_slot(item);
	// Tested before the dropdown call because the current value is read as an argument there,
	// which would otherwise pass -1 to the getter.
	if (s_Slot < 0) {
		return 0;
	}
	return s_dropdown(operation, data, texts, 2, optionsGetAimControl(s_Slot),
		[](s32 v) { optionsSetAimControl(s_Slot, v); });
}

// [SECTION] global options

MenuItemHandlerResult menuhandlerInGameSubtitles(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	return s_switch(operation, data, optionsGetInGameSubtitles, optionsSetInGameSubtitles);
}

MenuItemHandlerResult menuhandlerCutsceneSubtitles(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	return s_switch(operation, data, optionsGetCutsceneSubtitles, optionsSetCutsceneSubtitles);
}

MenuItemHandlerResult menuhandlerLangFilter(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	return s_switch(operation, data, [] { return (s32)g_Vars.langfilteron; },
		[](s32 v) { g_Vars.langfilteron = (u8)v; });
}

MenuItemHandlerResult menuhandlerAlternativeTitle(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	if (operation == MENUOP_CHECKHIDDEN) {
		// Shown only while stage number 0x26 is loaded and the title has been unlocked; failing
		// either one hides it.
		return g_Vars.stagenum == 0x26 && g_AltTitleUnlocked ? 0 : 1;
	}
	if (operation == MENUOP_GET) {
		return g_AltTitleEnabled ? 1 : 0;
	}
	if (operation == MENUOP_SET && data) {
		g_AltTitleEnabled = data->checkbox.value ? 1 : 0;
		g_Vars.modifiedfiles |= 4; // the boss file holds it
	}
	return 0;
}

MenuItemHandlerResult menuhandlerSoundMode(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	static const u16 texts[] = {22248, 22249, 22250, 22251};
	// The four texts stand for the modes 0 to 3 in that order, because the index is stored
	// unchanged.
	return s_dropdown(operation, data, texts, 4, g_SoundMode, sndSetSoundMode);
}

MenuItemHandlerResult menuhandlerScreenSize(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	static const u16 texts[] = {22236, 22237, 22238};
	return s_dropdown(operation, data, texts, 3, optionsGetEffectiveScreenSize(), optionsSetScreenSize);
}

MenuItemHandlerResult menuhandlerScreenRatio(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	static const u16 texts[] = {22239, 22240};
	return s_dropdown(operation, data, texts, 2, optionsGetScreenRatio(), optionsSetScreenRatio);
}

MenuItemHandlerResult menuhandlerScreenSplit(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	static const u16 texts[] = {22241, 22242};
	// A valid change is handled here and returns, so s_dropdown below sees only the queries and
	// the changes it refuses as out of range. That is why its setter can be empty.
	if (operation == MENUOP_SET && data && data->dropdown.value < 2) {
		// Only a change splits the screen anew; with two players both menus close for the new layout.
		if ((u8)data->dropdown.value != optionsGetScreenSplit()) {
			optionsSetScreenSplit((u8)data->dropdown.value);
			g_Vars.modifiedfiles |= 1;
			if (getNumPlayers() > 1) {
				// func0f0f8120 acts on the player in g_MpPlayerNum, so the global is moved to
				// players 0 and 1 in turn and then put back; otherwise the rest of the menu code
				// would go on with the wrong player. Choosing the split already in use never gets
				// here, so the menus stay open.
				const s32 prev = g_MpPlayerNum;
				for (s32 i = 0; i < 2; i++) {
					g_MpPlayerNum = i;
					func0f0f8120();
				}
				g_MpPlayerNum = prev;
			}
		}
		return 0;
	}
	return s_dropdown(operation, data, texts, 2, optionsGetScreenSplit(), [](s32) {});
}

MenuItemHandlerResult menuhandlerMusicVolume(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	if (!data) {
		return 0;
	}
	if (operation == MENUOP_GETSLIDER) {
		data->slider.value = optionsGetMusicVolume();
	} else if (operation == MENUOP_SET) {
		// The narrowing casts leave the slider's range of 0 to 20480 unchanged, as it fits in 16
		// signed bits.
		optionsSetMusicVolume((u16)(s16)data->slider.value);
		g_Vars.modifiedfiles |= 1;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerSfxVolume(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	if (!data) {
		return 0;
	}
	if (operation == MENUOP_GETSLIDER) {
		// The volume may be stored above the slider's maximum of 20480, so it is capped for
		// display. Only the shown position is limited here; the stored volume changes when the
		// slider is moved.
		data->slider.value = g_SfxVolume > 20480 ? 20480 : g_SfxVolume;
	} else if (operation == MENUOP_SET) {
		sndSetSfxVolume((u16)data->slider.value);
		g_Vars.modifiedfiles |= 1;
	}
	return 0;
}

// [SECTION] control style

extern "C" {
// Declared inside extern "C" ahead of their definitions, which gives those later definitions C
// linkage as well.
extern struct menudialogdef g_SoloMissionControlStyleMenuDialog;
extern struct menudialogdef g_2PMissionControlStyleMenuDialog;
}

MenuItemHandlerResult menuhandlerControlStyle(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		// More than one player selects the other dialog object. Both list the same items, and the
		// slot is settled later in menuhandlerControlStyleImpl.
		menuPushDialog(getNumPlayers() > 1 ? &g_2PMissionControlStyleMenuDialog : &g_SoloMissionControlStyleMenuDialog);
	}
	return 0;
}

// One list for every slot: index is the slot the caller stands for, and in co-op or counter-op it
// is replaced by the current player's match slot. An unusable slot or missing data ends the call
// before any option is read or written.
MenuItemHandlerResult menuhandlerControlStyleImpl(s32 operation, union handlerdata *data, s32 index)
{
	static const u16 groups[] = {22253, 22254};
	if (g_MissionConfig.iscoop || g_MissionConfig.isanti) {
		index = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : -1;
	}
	if (!data || index < 0 || index > 7) {
		return 0;
	}
	// Read before the switch because several cases write their answer over the same field. It is
	// the option or group number only in the cases that pass one in.
	const u32 i = (u32)data->list.value;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		// Eight styles with language texts, at 0 to 7, and the extra one at 8. The bound in the
		// MENUOP_SET case must follow this count.
		data->list.value = 9;
		break;
	case MENUOP_GETOPTIONTEXT:
		if (i < 8) {
			return (MenuItemHandlerResult)langGet(22255 + (s32)i);
		}
		return i == 8 ? (MenuItemHandlerResult) "Ext" : 0;
	case MENUOP_GETOPTGROUPCOUNT:
		// Two groups are named by language texts and the third holds only the extra style.
		data->list.value = 3;
		break;
	case MENUOP_GETOPTGROUPTEXT:
		if (i < 2) {
			return (MenuItemHandlerResult)langGet(groups[i]);
		}
		return i == 2 ? (MenuItemHandlerResult) "Port" : 0;
	case MENUOP_GETGROUPSTARTINDEX:
		// Groups start every four entries: group 0 at 0, group 1 at 4 and group 2 at 8. Adding a
		// style to the middle of the list would break this rule.
		data->list.groupstartindex = i < 3 ? (s32)i * 4 : 0;
		break;
	case MENUOP_SET:
		if (i <= 8) {
			optionsSetControlMode(index, (s32)i);
			// The mask turns a game file slot into a player's configuration: slots 4 and 5 give 0
			// and 1, while 0 to 3 stay as they are. The flag is written on every choice, so going
			// back from style 8 to another one clears it.
			g_PlayerExtCfg[index & 3].extcontrols = i == 8 ? 1 : 0;
			g_Vars.modifiedfiles |= 1;
		}
		break;
	case MENUOP_GETSELECTEDINDEX:
		data->list.value = (uintptr_t)optionsGetControlMode(index);
		// This query also has a side effect: it notes the slot in the menu's scratch data, so the
		// slot being edited can be found there.
		g_Menus[g_MpPlayerNum].scratch.main.mpindex = index;
		break;
	case MENUOP_LISTITEMFOCUS:
		// Scratch data is used differently by other kinds of menu, so the focused style is noted
		// only under the main menu root. Moving the focus does not change the stored style; that
		// takes MENUOP_SET.
		if (g_MenuData.root == MENUROOT_MAINMENU) {
			g_Menus[g_MpPlayerNum].scratch.main.controlmode = (u8)i;
		}
		break;
	default:
		break;
	}
	return 0;
}

// Slot 4 is the first solo slot, the one items elsewhere write as 8. In co-op and counter-op the
// fixed number is replaced, so the same list works for both players. The next handler does this
// for slot 5.
MenuItemHandlerResult menuhandler001024dc(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	return menuhandlerControlStyleImpl(operation, data, 4);
}

MenuItemHandlerResult menuhandler001024fc(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	return menuhandlerControlStyleImpl(operation, data, 5);
}

// Style 8 has a fixed name; the others follow each other in the language bank, so style 3 is text
// 22258. An unknown mode shows the name of style 0. The cast only fits the return type: callers
// must not write to the text.
static char *s_controlStyleName(s32 slot)
{
	const s32 mode = optionsGetControlMode(slot);
	if (mode == 8) {
		return (char *)"Ext";
	}
	return langGet(22255 + (mode >= 0 && mode < 8 ? mode : 0));
}

// Used as the value text of the control style row, so it is read again when the row is drawn and
// follows a new choice.
char *func0f105664(struct menuitem *item)
{
	(void)item;
	return s_controlStyleName(4);
}

char *func0f1056a0(struct menuitem *item)
{
	(void)item;
	return s_controlStyleName(5);
}

// [SECTION] dialogs

#define END menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr)
#define CLOSES MENUITEMFLAG_SELECT_CLOSES_DIALOG
#define OPENS MENUITEMFLAG_SELECT_OPENS_DIALOG

extern "C" {
// Some of these are defined further down and take their C linkage from here. Declaring them first
// also lets the tables and sibling links below refer to them in any order.
extern struct menudialogdef g_SoloMissionPauseMenuDialog;
extern struct menudialogdef g_SoloMissionInventoryMenuDialog;
extern struct menudialogdef g_SoloMissionOptionsMenuDialog;
extern struct menudialogdef g_CiControlOptionsMenuDialog;
extern struct menudialogdef g_CiDisplayMenuDialog;
extern struct menudialogdef g_CheatsMenuDialog;
}

// The 20480 is the maximum of both sliders and must agree with the cap in menuhandlerSfxVolume.
static menuitem s_AudioItems[] = {
	menuitem(MENUITEMTYPE_SLIDER, 0, 0, 22244, 20480, menuhandlerSfxVolume),
	menuitem(MENUITEMTYPE_SLIDER, 0, 0, 22245, 20480, menuhandlerMusicVolume),
	menuitem(MENUITEMTYPE_DROPDOWN, 0, 0, 22246, 0, menuhandlerSoundMode),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, 21713, 0, menuhandlerLangFilter),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, 22247, 0, nullptr),
	END,
};
menudialogdef g_AudioOptionsMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22243, s_AudioItems, menudialog0010559c, 0, nullptr};

static menuitem s_VideoItems[] = {
	menuitem(MENUITEMTYPE_DROPDOWN, 0, 0, 22231, 0, menuhandlerScreenSize),
	menuitem(MENUITEMTYPE_DROPDOWN, 0, 0, 22234, 0, menuhandlerScreenSplit),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, 21665, 0, menuhandlerAlternativeTitle),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, 22235, 0, nullptr),
	END,
};
menudialogdef g_VideoOptionsMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22230, s_VideoItems, menudialog0010559c, 0, nullptr};

// The 8 in param3 is the player's slot for s_slot, which turns it into slot 4. An item added here
// with 0 instead would edit slot 0 in solo play.
static menuitem s_ControlItems[] = {
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 22210, func0f105664, menuhandlerControlStyle),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, 22211, 8, menuhandlerReversePitch),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, 22212, 8, menuhandlerLookAhead),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, 22213, 8, menuhandlerHeadRoll),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, 22214, 8, menuhandlerAutoAim),
	menuitem(MENUITEMTYPE_DROPDOWN, 0, 0, 22215, 8, menuhandlerAimControl),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, 22216, 0, nullptr),
	END,
};
menudialogdef g_MissionControlOptionsMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22208, s_ControlItems, menudialog0010559c,
	0, nullptr};

// The two subtitle rows carry 0 because their handlers are global and ignore the item; the rows
// with 8 are per-player. Rows for the gun function, target and zoom range are greyed through the
// switches for ammo and sight.
static menuitem s_DisplayItems[] = {
	menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, 22221, 8, menuhandlerSightOnScreen),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, 22222, 8, menuhandlerAlwaysShowTarget),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, 22223, 8, menuhandlerShowZoomRange),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, 22224, 8, menuhandlerAmmoOnScreen),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, 22225, 8, menuhandlerShowGunFunction),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, 22226, 8, menuhandlerPaintball),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, 21664, 0, menuhandlerInGameSubtitles),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, 21663, 0, menuhandlerCutsceneSubtitles),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, 22228, 8, menuhandlerShowMissionTime),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, 22229, 0, nullptr),
	END,
};
menudialogdef g_MissionDisplayOptionsMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22219, s_DisplayItems, menudialog0010559c,
	0, nullptr};

static menuitem s_ControlStyleItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, 0, 40, 150, menuhandler001024dc),
	menuitem(MENUITEMTYPE_CONTROLLER, 0, 0, 0, 0, nullptr),
	END,
};
// Neither style dialog has a handler that saves on close. A new style only marks the game file,
// and the control options dialog lying beneath saves it when it closes.
menudialogdef g_SoloMissionControlStyleMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22252, s_ControlStyleItems, nullptr, 0,
	nullptr};
menudialogdef g_2PMissionControlStyleMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22252, s_ControlStyleItems, nullptr, 0,
	nullptr};

static menuitem s_MissionOptionsItems[] = {
	menuitem(MENUITEMTYPE_SELECTABLE, 0, OPENS, 22197, 0, &g_AudioOptionsMenuDialog),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, OPENS, 22198, 0, &g_VideoOptionsMenuDialog),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, OPENS, 22199, 0, &g_MissionControlOptionsMenuDialog),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, OPENS, 22200, 0, &g_MissionDisplayOptionsMenuDialog),
	END,
};

// Only a scrollable area: this dialog loads no briefing of its own and has no open or close
// handler.
static menuitem s_BriefingItems[] = {
	menuitem(MENUITEMTYPE_SCROLLABLE, 0, 0, 0, 0, nullptr),
	END,
};
menudialogdef g_SoloMissionBriefingMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22263, s_BriefingItems, nullptr, 0, nullptr};
// The briefing is linked as sibling, next to the options instead of on top of them. The handler
// here also covers changes still marked when the sub-dialogs have closed.
menudialogdef g_SoloMissionOptionsMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22196, s_MissionOptionsItems,
	menudialog0010559c, 0, &g_SoloMissionBriefingMenuDialog};

static menuitem s_PauseItems[] = {
	menuitem(MENUITEMTYPE_OBJECTIVES, 0, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, OPENS, 22189, 0, &g_MissionAbortMenuDialog),
	END,
};
// Title and status come from functions, so they can follow the running mission. The inventory is
// its sibling, and the only selectable row opens the abort dialog.
menudialogdef g_SoloMissionPauseMenuDialog = {MENUDIALOGTYPE_DEFAULT, soloMenuTitlePauseStatus, s_PauseItems,
	soloMenuDialogPauseStatus, 0, &g_SoloMissionInventoryMenuDialog};

static menuitem s_CiOptionsItems[] = {
	menuitem(MENUITEMTYPE_SELECTABLE, 0, OPENS, 22197, 0, &g_AudioOptionsMenuDialog),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, OPENS, 22198, 0, &g_VideoOptionsMenuDialog),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, OPENS, 22199, 0, &g_CiControlOptionsMenuDialog),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, OPENS, 22200, 0, &g_CiDisplayMenuDialog),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, OPENS, 22201, 0, &g_CheatsMenuDialog),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, OPENS, 22137, 0, &g_CinemaMenuDialog),
	END,
};
// Two objects with the same content, because each hub dialog links to an options sibling of its
// own. A change to the shared items shows in both.
menudialogdef g_CiOptionsViaPauseMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22196, s_CiOptionsItems, menudialog0010559c, 0,
	nullptr};
menudialogdef g_CiOptionsViaPcMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22196, s_CiOptionsItems, menudialog0010559c, 0,
	nullptr};
