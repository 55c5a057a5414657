/*
 * The pak dialogs: the player whose menu reports a pak, the readiness check
 * that keeps a second pak dialog from stacking on the first, the eight
 * dialogs and their handlers (warn, repair, report, retry, close the group).
 */
#include "game/pakerror.h"

#include "bootsvc.h"
#include "framesvc.h"
#include "game/filemgr.h"
#include "game/lang.h"
#include "game/lv.h"
#include "game/mplayer.h"
#include "game/pak.h"
#include "game/player.h"
#include "lib/joy.h"
#include "lib/vars.h"
#include "qvmain.h"

extern "C" {
// While this is zero, menuIsReadyForPakError holds pak reports back on every stage but
// PAK_BOOT_STAGE.
s32 g_FileState;
}

#define PAK_BOOT_STAGE 0x5b
#define PAK_PAUSEMODE_PAUSED 3

namespace {

/* The pak each player's pak dialogs are about. */
s8 s_DialogDevice[MAX_MENUS] = {-1, -1, -1, -1, -1, -1, -1, -1};

s32 s_numGamePlayers(void)
{
	s32 n = 0;
	for (player *p : g_Vars.players) {
		n += p != nullptr;
	}
	return n;
}

bool s_isPakDialog(const menudialogdef *def)
{
	// Matched by address, not by content. A pak dialog left out of this list would count as an
	// ordinary menu, and the readiness check would let another one open on top of it.
	static const menudialogdef *const all[] = {&g_PakDamagedMenuDialog, &g_PakFullMenuDialog,
		&g_PakDataLostMenuDialog, &g_PakCannotReadTovanPocketMenuDialog, &g_PakAttemptRepairMenuDialog,
		&g_PakRepairSuccessMenuDialog, &g_PakRepairFailedMenuDialog, &g_PakRemovedMenuDialog};
	for (const menudialogdef *d : all) {
		if (def == d) {
			return true;
		}
	}
	return false;
}

const menudialogdef *s_current(s32 playernum)
{
	const menudialog *d = g_Menus[playernum].curdialog;
	return d ? d->definition : nullptr;
}

// Searches the whole stack, not just the top dialog, so a Choose Pak dialog buried under later
// layers still counts. Only the first sibling of each layer is compared.
bool s_showsChoosePak(s32 playernum)
{
	const menu *m = &g_Menus[playernum];
	for (s32 i = 0; i < m->depth; i++) {
		const menulayer *layer = &m->layers[i];
		if (layer->numsiblings > 0 && layer->siblings[0] && layer->siblings[0]->definition == &g_PakChoosePakMenuDialog) {
			return true;
		}
	}
	return false;
}

// Handlers and text callbacks receive no player argument, so the pak is found through
// g_MpPlayerNum. An index outside the table gives -1, which callers must test before using it as a
// device.
s32 s_currentDevice(void)
{
	return g_MpPlayerNum >= 0 && g_MpPlayerNum < MAX_MENUS ? s_DialogDevice[g_MpPlayerNum] : -1;
}

} // namespace

#define LABEL(text, flags) menuitem(MENUITEMTYPE_LABEL, 0, (flags), (text), 0, nullptr)
#define DEVICENAME menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_LESSHEIGHT, menuTextSaveDeviceName, 0, nullptr)
#define SEPARATOR(w) menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, (w), 0, nullptr)
#define CLOSES(text) menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, (text), 0, nullptr)
#define SELECT(text, fn) menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, (text), 0, (fn))
#define END menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr)

extern "C" {

static menuitem s_PakDamagedItems[] = {
	DEVICENAME,
	LABEL(21569, MENUITEMFLAG_LESSHEIGHT),
	LABEL(21570, MENUITEMFLAG_LESSHEIGHT),
	SEPARATOR(130),
	SELECT(21571, menuhandlerWarnRepairPak),
	SELECT(21572, menuhandlerRetrySavePak),
	CLOSES(21573),
	END,
};

static menuitem s_PakFullItems[] = {
	DEVICENAME,
	LABEL(21575, MENUITEMFLAG_SMALLFONT | MENUITEMFLAG_LESSHEIGHT),
	LABEL(22019, MENUITEMFLAG_SMALLFONT | MENUITEMFLAG_LESSHEIGHT),
	LABEL(21576, MENUITEMFLAG_SMALLFONT | MENUITEMFLAG_LESSHEIGHT),
	SEPARATOR(0),
	CLOSES(21577),
	END,
};

static menuitem s_PakDataLostItems[] = {
	DEVICENAME,
	LABEL(21752, 0),
	LABEL(21753, 0),
	LABEL(21754, 0),
	SEPARATOR(130),
	CLOSES(21755),
	END,
};

static menuitem s_PakCannotReadTovanPocketItems[] = {
	LABEL(21749, 0),
	SEPARATOR(130),
	CLOSES(21750),
	END,
};

static menuitem s_PakAttemptRepairItems[] = {
	LABEL(21671, 0),
	LABEL(21672, 0),
	SEPARATOR(0),
	CLOSES(21673),
	SELECT(21674, menuhandlerRepairPak),
	END,
};

// Confirming here runs the group-closing handler, so the dialogs underneath go too. The failed
// dialog below uses CLOSES instead and shuts only itself.
static menuitem s_PakRepairSuccessItems[] = {
	LABEL(21676, 0),
	SEPARATOR(0),
	SELECT(21577, menuhandler000fcc34),
	END,
};

static menuitem s_PakRepairFailedItems[] = {
	LABEL(21678, 0),
	SEPARATOR(0),
	CLOSES(21577),
	END,
};

static menuitem s_PakRemovedItems[] = {
	LABEL(21669, 0),
	SEPARATOR(0),
	SELECT(21577, menuhandler000fcc34),
	END,
};

menudialogdef g_PakDamagedMenuDialog = {MENUDIALOGTYPE_DANGER, 21568, s_PakDamagedItems, menudialog000fcd48,
	MENUDIALOGFLAG_IGNOREBACK, nullptr};
menudialogdef g_PakFullMenuDialog = {MENUDIALOGTYPE_DANGER, 21574, s_PakFullItems, menudialog000fcd48,
	MENUDIALOGFLAG_IGNOREBACK, nullptr};
menudialogdef g_PakDataLostMenuDialog = {MENUDIALOGTYPE_DANGER, 21751, s_PakDataLostItems, nullptr,
	MENUDIALOGFLAG_IGNOREBACK, nullptr};
menudialogdef g_PakCannotReadTovanPocketMenuDialog = {MENUDIALOGTYPE_DANGER, 21748,
	s_PakCannotReadTovanPocketItems, nullptr, MENUDIALOGFLAG_IGNOREBACK, nullptr};
menudialogdef g_PakAttemptRepairMenuDialog = {MENUDIALOGTYPE_DANGER, 21670, s_PakAttemptRepairItems,
	menudialog000fcd48, 0, nullptr};
menudialogdef g_PakRepairSuccessMenuDialog = {MENUDIALOGTYPE_SUCCESS, 21675, s_PakRepairSuccessItems,
	menudialog000fcd48, 0, nullptr};
menudialogdef g_PakRepairFailedMenuDialog = {MENUDIALOGTYPE_DANGER, 21677, s_PakRepairFailedItems,
	menudialog000fcd48, 0, nullptr};
// Has no tick handler: menudialog000fcd48 would otherwise raise this same dialog again on each
// tick while the pak stays idle.
menudialogdef g_PakRemovedMenuDialog = {MENUDIALOGTYPE_DANGER, 21668, s_PakRemovedItems, nullptr, 0, nullptr};

s8 menuGetPakDialogDevice(s32 playernum)
{
	return playernum >= 0 && playernum < MAX_MENUS ? s_DialogDevice[playernum] : -1;
}

char *menuTextSaveDeviceName(struct menuitem *item)
{
	(void)item;
	const s32 device = s_currentDevice();
	return device >= 0 && device <= PAK_EEPROM ? filemgrGetDeviceName(device) : nullptr;
}

s32 menuPakNumToPlayerNum(s32 paknum)
{
	// In this mode pak n belongs to player n if that participant is active; otherwise player 0
	// gets the report. With participant 2 inactive, pak 2 gives 0.
	if (g_Vars.normmplayerisrunning) {
		return paknum >= 0 && paknum < MAX_PLAYERS && mpIsParticipantActive(paknum) ? paknum : 0;
	}
	// With a co-op or anti player and at least two players present, pak 1 goes to player 1 and
	// every other pak to player 0, so pak 3 gives 0.
	if ((g_Vars.coopplayernum >= 0 || g_Vars.antiplayernum >= 0) && s_numGamePlayers() >= 2) {
		return paknum == 1 ? 1 : 0;
	}
	return 0;
}

s32 menuIsReadyForPakError(s32 paknum, s32 kind)
{
	(void)kind;
	// Needs frame 20 or later and a non-zero g_FileState; the boot stage skips both conditions.
	const s32 ready = (g_Vars.lvframenum > 19 && g_FileState != 0) || g_Vars.stagenum == PAK_BOOT_STAGE;
	const s32 playernum = menuPakNumToPlayerNum(paknum);
	// An open ordinary menu can take a pak dialog on top, so only the ready state matters. If the
	// top one is already a pak dialog, the answer is 0 until it closes.
	if (g_Menus[playernum].curdialog) {
		return s_isPakDialog(s_current(playernum)) ? 0 : ready;
	}
	// With no dialog open, the push would start a new root dialog, so the background and HUD piece
	// state must allow it first.
	if (g_MenuData.bg != 0 || g_MenuData.nextbg != 255 || g_MenuData.hudpiecepending) {
		return 0;
	}
	return ready;
}

void menuPushPakDialogForPlayer(struct menudialogdef *dialogdef, s32 playernum, s32 paknum)
{
	if (playernum < 0 || playernum >= MAX_MENUS) {
		return;
	}
	const s32 prev = g_MpPlayerNum;
	g_MpPlayerNum = playernum;
	// Stored before the push, so any callback that runs during it already finds the new pak.
	s_DialogDevice[playernum] = (s8)paknum;
	if (g_Menus[playernum].curdialog) {
		menuPushDialog(dialogdef);
	} else if (s_numGamePlayers() <= 1) {
		menuPushRootDialog(dialogdef, MENUROOT_MAINMENU);
		lvSetPaused(1);
		if (g_Vars.currentplayer) {
			g_Vars.currentplayer->pausemode = PAK_PAUSEMODE_PAUSED;
		}
	} else {
		menuPushRootDialog(dialogdef, MENUROOT_MPPAUSE);
	}
	// The push calls take no player number and rely on the global, so the caller's value has to be
	// put back.
	g_MpPlayerNum = prev;
}

void menuPushPakErrorDialog(s32 paknum, s32 kind)
{
	const s32 playernum = menuPakNumToPlayerNum(paknum);
	const s32 prev = g_MpPlayerNum;
	g_MpPlayerNum = playernum;
	switch (kind) {
	case PAKERROR_TVPAK:
		menuPushPakDialogForPlayer(&g_PakCannotReadTovanPocketMenuDialog, playernum, paknum);
		break;
	case PAKERROR_DAMAGED:
	case PAKERROR_DEVICE:
		menuPushPakDialogForPlayer(&g_PakDamagedMenuDialog, playernum, paknum);
		break;
	case PAKERROR_FULL:
		// Skipped when the player already has the Choose Pak dialog open at any depth.
		if (!s_showsChoosePak(playernum)) {
			menuPushPakDialogForPlayer(&g_PakFullMenuDialog, playernum, paknum);
		}
		break;
	case PAKERROR_DATALOST:
		menuPushPakDialogForPlayer(&g_PakDataLostMenuDialog, playernum, paknum);
		break;
	default:
		break;
	}
	g_MpPlayerNum = prev;
}

MenuItemHandlerResult menuhandlerWarnRepairPak(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		menuPushDialog(&g_PakAttemptRepairMenuDialog);
	}
	return 0;
}

MenuItemHandlerResult menuhandlerRepairPak(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		const s32 device = s_currentDevice();
		// An out-of-range device short-circuits to false, so pakRepair is not called and the
		// failed dialog is shown.
		const bool ok = device >= 0 && device < PAK_NUM_DEVICES && pakRepair((s8)device);
		func0f0f3704(ok ? &g_PakRepairSuccessMenuDialog : &g_PakRepairFailedMenuDialog);
	}
	return 0;
}

MenuItemHandlerResult menuhandlerRetrySavePak(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		menuPopDialog();
		const s32 device = s_currentDevice();
		// Replaces the low four bits with 8 and adds the device's own bit from bit 8 up, leaving
		// other requests set. For device 4, 0x0103 becomes 0x0100, then 0x0108, then 0x1108.
		g_Vars.pakstocheck &= 0xfff0;
		g_Vars.pakstocheck |= 0x0008;
		if (device >= 0 && device < 8) {
			g_Vars.pakstocheck |= (u16)(1 << (8 + device));
		}
	}
	return 0;
}

MenuItemHandlerResult menuhandler000fcc34(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation != MENUOP_SET || g_MpPlayerNum < 0 || g_MpPlayerNum >= MAX_MENUS) {
		return 0;
	}
	// The data lost and Tovan pocket dialogs are not in the group, so the walk stops at them.
	static const menudialogdef *const group[] = {&g_PakRepairSuccessMenuDialog, &g_PakRemovedMenuDialog,
		&g_PakRepairFailedMenuDialog, &g_PakAttemptRepairMenuDialog, &g_PakDamagedMenuDialog, &g_PakFullMenuDialog};
	// Each pop shortens the stack, so the walk ends by the stack's depth at the latest.
	for (s32 guard = 0; guard <= MENU_MAX_LAYERS; guard++) {
		// Read again after every pop. With Damaged, Attempt Repair and Repair Success stacked,
		// three pops reach the menu underneath, which ends the loop.
		const menudialogdef *cur = s_current(g_MpPlayerNum);
		bool ingroup = false;
		for (const menudialogdef *d : group) {
			ingroup |= cur == d;
		}
		if (!cur || !ingroup) {
			break;
		}
		menuPopDialog();
	}
	return 0;
}

MenuDialogHandlerResult menudialog000fcd48(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data)
{
	(void)data;
	if (operation != MENUOP_DIALOGTICK || g_MpPlayerNum < 0 || g_MpPlayerNum >= MAX_MENUS) {
		return 0;
	}
	const s32 device = s_currentDevice();
	// Only the player's current dialog reacts, so one covered by another does not raise the
	// removed dialog. The range test must come before the joyGetPakState call.
	if (s_current(g_MpPlayerNum) == dialogdef && device >= 0 && device < PAK_NUM_DEVICES &&
		joyGetPakState((s8)device) == PAKSTATE_IDLE) {
		func0f0f3704(&g_PakRemovedMenuDialog);
	}
	return 0;
}

} // extern "C"
