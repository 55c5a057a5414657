/*
 * Menu engine: the dialog stack of each player.
 *
 * Index:
 *   [SECTION] push and open
 *   [SECTION] pop and close
 *   [SECTION] siblings
 *   [SECTION] roots
 *   [SECTION] queries
 *   [SECTION] save queue
 *   [SECTION] pool watchdog
 *
 * A player's menu is a stack of up to 6 layers; each layer shows one of up
 * to 5 sibling dialogs, and all layers together hold at most 10 dialog
 * instances, taken from `dialogs` in push order. `curdialog` is the top
 * layer's visible sibling, null exactly when the stack is empty. A
 * definition is on a player's stack at most once, and while it is there it
 * holds its slot of the GUI's dialog pool: a push acquires it, a close
 * releases it, and the watchdog releases slots that no stack holds.
 *
 * Saves that must wait until the menus close (the game file and the
 * multiplayer player files after a match) sit in a queue of 5; closing the
 * last dialog performs them newest first. Performing an entry removes that
 * very entry, so an entry postponed by a danger dialog stays queued.
 *
 * Every call acts on the player g_MpPlayerNum; calls that visit other
 * players save and restore it.
 */
#include <string.h>

#include "game/menu.h"
#include "game/menusvc.h"
#include "game/player.h"
#include "input.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "menu_local.h"
#include "system.h"

static menu *s_menu(void)
{
	return &g_Menus[g_MpPlayerNum];
}

static menudialog *s_topVisible(menu *m)
{
	if (m->depth <= 0) {
		return nullptr;
	}
	menulayer *layer = &m->layers[m->depth - 1];
	return layer->siblings[layer->cursibling];
}

static const char *s_poolName(menudialogdef *dialogdef)
{
	const char *name = menupoolTypeName(menupoolTypeForDialogdef(dialogdef));
	return name ? name : "none";
}

/* The initial focus pass: MENUOP_CHECKPREFOCUSED to every item with a
 * handler (the last that answers yes wins), then MENUOP_FOCUS. */
static void s_prefocusAndFocus(menudialog *dialog)
{
	menudialogdef *def = dialog->definition;
	if (def->items) {
		handlerdata data;
		memset(&data, 0, sizeof(data));
		for (menuitem *item = def->items; item->type != MENUITEMTYPE_END; item++) {
			if (menuItemCall(item, MENUOP_CHECKPREFOCUSED, &data)) {
				dialog->focuseditem = item;
			}
		}
	}
	if (dialog->focuseditem) {
		menuItemCall(dialog->focuseditem, MENUOP_FOCUS, nullptr);
	}
}

// [SECTION] push and open

void dialogInitItems(menudialog *dialog)
{
	menu *m = s_menu();
	menudialogdef *def = dialog->definition;
	for (s32 c = 0; c < dialog->numcols; c++) {
		menucolumn *col = &m->cols[dialog->colstart + c];
		for (s32 r = 0; r < col->numrows; r++) {
			menurow *row = &m->rows[col->rowstart + r];
			union menuitemdata *itemdata =
				row->blockindex >= 0 ? reinterpret_cast<union menuitemdata *>(&m->blocks[row->blockindex]) : nullptr;
			menuitemInit(&def->items[row->itemindex], itemdata);
		}
	}
}

void menuOpenDialog(menudialogdef *dialogdef, menudialog *dialog, menu *m)
{
	s8 swipedir = dialog->swipedir;
	memset(dialog, 0, sizeof(*dialog));
	dialog->swipedir = swipedir;

	dialog->definition = dialogdef;
	dialog->mpsetupstyle =
		(g_MenuData.root == MENUROOT_MPSETUP || g_MenuData.root == MENUROOT_4MBMAINMENU) ? 1 : 0;

	func0f0f1d6c(dialogdef, dialog, m);
	dialogInitItems(dialog);

	dialog->type = dialogdef->type;
	dialog->transitionfrac = -1.0f;
	dialog->redrawtimer = 0.0f;
	dialog->phase = (f32)rngRandom() * (1.0f / 4294967296.0f) * 2.0f * 3.1415927f;
	if (m->curdialog) {
		m->curdialog->state = 0;
		m->curdialog->statefrac = 0.0f;
	}

	dialog->focuseditem = dialogFindFirstItem(dialog);
	s_prefocusAndFocus(dialog);

	dialog->dimmed = 0;
	dialog->scroll = 0;
	dialog->dstscroll = 0;

	menuDialogCall(dialogdef, MENUOP_DIALOGOPEN, nullptr);

	dialogCalculateContentSize(dialogdef, dialog, m);
	dialogCalculatePosition(dialog);
	dialog->x = dialog->dstx;
	dialog->y = dialog->dsty;
	dialog->width = dialog->dstwidth;
	dialog->height = dialog->dstheight;
}

void menuPushDialog(menudialogdef *dialogdef)
{
	g_AllowMouseHeld = 0;
	if (!dialogdef) {
		return;
	}
	menu *m = s_menu();

	for (s32 i = 0; i < m->depth; i++) {
		menulayer *layer = &m->layers[i];
		for (s32 j = 0; j < layer->numsiblings; j++) {
			if (layer->siblings[j]->definition == dialogdef) {
				sysLogPrintf(LOG_WARNING, "MENU: menuPushDialog rejected duplicate def %p at depth %d",
					(void *)dialogdef, i);
				return;
			}
		}
	}

	if (!menupoolAcquireDialog(dialogdef, nullptr)) {
		sysLogPrintf(LOG_WARNING, "MENU: menuPushDialog rejected \xe2\x80\x94 pool slot [%s] already active (def %p)",
			s_poolName(dialogdef), (void *)dialogdef);
		return;
	}

	menuUnsetModel(&m->menumodel);

	// A refused push gives back the slot it took, so the pool never holds a
	// definition that no stack shows.
	if (m->depth >= MENU_MAX_LAYERS || m->numdialogs >= MENU_MAX_DIALOGS) {
		menupoolReleaseDialog(dialogdef);
		return;
	}
	if (!menuLayoutFits(dialogdef, m)) {
		menupoolReleaseDialog(dialogdef);
		return;
	}

	menulayer *layer = &m->layers[m->depth++];
	layer->numsiblings = 1;
	layer->cursibling = 0;
	menudialog *dialog = &m->dialogs[m->numdialogs++];
	layer->siblings[0] = dialog;
	m->curdialog = dialog;
	dialog->swipedir = 0;

	menuOpenDialog(dialogdef, dialog, m);
	dialog->dstx = (viGetWidth() - dialog->width) / 2;
	dialog->dsty = (viGetHeight() - dialog->height) / 2;

	m->ignoreinput = 1;

	// The chain is static data: a chain that loops back or never ends is
	// walked a bounded number of steps.
	menudialogdef *sibling = dialogdef->nextsibling;
	for (s32 steps = 0; sibling && sibling != dialogdef && layer->numsiblings < MENU_MAX_SIBLINGS
			&& steps < 4 * MENU_MAX_DIALOGS;
			sibling = sibling->nextsibling, steps++) {
		if (menupoolIsDialogActive(sibling) || menuIsDialogOpen(sibling)) {
			sysLogPrintf(LOG_NOTE, "MENU: nextsibling auto-open skipped \xe2\x80\x94 pool slot [%s] already active",
				s_poolName(sibling));
			continue;
		}
		if (m->numdialogs >= MENU_MAX_DIALOGS) {
			break;
		}
		if (!menuLayoutFits(sibling, m)) {
			break;
		}
		menudialog *sib = &m->dialogs[m->numdialogs++];
		layer->siblings[layer->numsiblings++] = sib;
		sib->swipedir = -1;
		menuOpenDialog(sibling, sib, m);
		menupoolAcquireDialog(sibling, nullptr);
		sib->x = sib->dstx = -320;
		sib->y = sib->dsty = (viGetHeight() - sib->height) / 2;
		sib->type = 0;
	}

	menuPlaySound(MENUSOUND_OPENDIALOG);
	if (dialogdef->type == MENUDIALOGTYPE_DANGER) {
		menuPlaySound(MENUSOUND_ERROR);
	} else if (dialogdef->type == MENUDIALOGTYPE_SUCCESS) {
		menuPlaySound(14);
	}
}

// [SECTION] pop and close

void menuClose(void)
{
	menu *m = s_menu();
	m->depth = 0;
	m->numdialogs = 0;
	m->rowend = 0;
	m->colend = 0;
	m->blockend = 0;
	m->curdialog = nullptr;
	m->openinhibit = 10;
	inputAutoLockMouse(1);
	if (g_MenuData.root == MENUROOT_MPPAUSE) {
		if (m->playernum < 4) {
			g_PlayersWithControl[m->playernum] = 1;
		}
		if (g_Vars.currentplayer && g_Vars.currentplayer->activemenumode == 2) {
			g_Vars.currentplayer->activemenumode = 1;
		}
	}
	g_MenuData.count--;
	if (g_MenuData.root == MENUROOT_BOOTPAKMGR) {
		mainChangeToStage(0x5a);
	}
}

static void s_drainSaveQueue(void)
{
	for (s32 i = g_MenuData.savequeuelen - 1; i >= 0; i--) {
		func0f0f3220(i);
	}
}

void menuCloseDialog(void)
{
	menu *m = s_menu();
	if (m->depth <= 0) {
		return;
	}
	menulayer *layer = &m->layers[m->depth - 1];

	for (s32 i = 0; i < layer->numsiblings; i++) {
		handlerdata data;
		memset(&data, 0, sizeof(data));
		data.dialog1.preventclose = 0;
		menuDialogCall(layer->siblings[i]->definition, MENUOP_DIALOGCLOSE, &data);
		if (data.dialog1.preventclose == 1) {
			return;
		}
	}

	for (s32 i = 0; i < layer->numsiblings; i++) {
		menupoolReleaseDialog(layer->siblings[i]->definition);
	}

	// Rewind the layout pools to where the layer's first sibling began.
	menudialog *first = layer->siblings[0];
	for (s32 i = 0; i < layer->numsiblings; i++) {
		menudialog *sib = layer->siblings[i];
		if (sib->numcols > 0) {
			m->rowend = m->cols[sib->colstart].rowstart;
			break;
		}
	}
	m->colend = first->colstart;
	m->blockend = first->blockstart;
	m->numdialogs -= layer->numsiblings;
	m->depth--;
	menuPlaySound(11);

	if (m->depth == 0 && g_MenuData.savequeuelen > 0) {
		s_drainSaveQueue();
	}

	m->curdialog = s_topVisible(m);
}

void menuUpdateCurFrame(void)
{
	menu *m = s_menu();
	if (m->depth > 0) {
		m->curdialog = s_topVisible(m);
		return;
	}
	if (g_Vars.currentplayer) {
		g_Vars.currentplayer->joybutinhibit = 0xffffffff;
	}
	menuClose();
	m->curdialog = nullptr;
}

void menuPopDialog(void)
{
	menu *m = s_menu();
	if (m->depth == 0) {
		sysLogPrintf(LOG_WARNING, "MENU: menuPopDialog called at depth 0 (underflow)");
		s32 stale = menupoolCountActive();
		if (stale > 0) {
			sysLogPrintf(LOG_WARNING, "MENU: underflow detected %d stale pool slot(s) \xe2\x80\x94 releasing (stack desync)",
				stale);
			menupoolReleaseAll();
		}
		return;
	}
	menuCloseDialog();
	menuUpdateCurFrame();
}

void func0f0f3704(menudialogdef *dialogdef)
{
	menuCloseDialog();
	menuPushDialog(dialogdef);
}

// [SECTION] siblings

s32 menuSwitchToDialog(menudialogdef *dialogdef)
{
	if (!dialogdef || g_MpPlayerNum < 0 || g_MpPlayerNum >= MAX_MENUS) {
		return 0;
	}
	menu *m = s_menu();
	if (m->depth <= 0) {
		return 0;
	}
	menulayer *layer = &m->layers[m->depth - 1];
	s32 target = -1;
	for (s32 i = 0; i < layer->numsiblings; i++) {
		if (layer->siblings[i]->definition == dialogdef) {
			target = i;
			break;
		}
	}
	if (target < 0) {
		return 0;
	}
	s32 cur = layer->cursibling;
	if (target == cur) {
		return 1;
	}
	s32 n = layer->numsiblings;
	s32 forward = ((target - cur) % n + n) % n;
	s32 backward = ((cur - target) % n + n) % n;
	s32 direction = forward <= backward ? 1 : -1;

	layer->siblings[cur]->swipedir = (s8)-direction;
	layer->cursibling = (s8)target;
	menudialog *dialog = layer->siblings[target];
	m->curdialog = dialog;

	dialog->focuseditem = direction == 1 ? dialogFindFirstItem(dialog) : dialogFindFirstItemRight(dialog);
	s_prefocusAndFocus(dialog);

	dialog->swipedir = (s8)direction;
	dialogCalculatePosition(dialog);
	dialog->x = dialog->dstx;
	dialog->y = dialog->dsty;
	dialog->swipedir = 0;
	dialog->state = 0;
	dialog->statefrac = 0.0f;

	menuUnsetModel(&m->menumodel);
	menuPlaySound(MENUSOUND_SWIPE);
	return 1;
}

// [SECTION] roots

void menuPushRootDialog(menudialogdef *dialogdef, s32 root)
{
	menu *m = s_menu();

	menupoolReleaseAll();
	m->numdialogs = 0;
	m->depth = 0;
	m->curdialog = nullptr;
	m->rowend = 0;
	m->colend = 0;
	m->blockend = 0;
	g_MenuData.gunmemreleased = 0;
	g_MenuData.hasprojectedpoint = 0;
	if (m->playernum < 4) {
		g_PlayersWithControl[m->playernum] = 0;
	}
	inputAutoLockMouse(0);
	func0f0f1494();

	g_MenuData.count++;
	switch (root) {
	case 1: case 2: case 6: case 7: case 9: case 10: case 13:
		g_MenuData.count = 1;
		break;
	default:
		break;
	}
	if (root == MENUROOT_PICKTARGET) {
		m->scratch.mppause.flags |= MENUMPPAUSEFLAG_PICKTARGET;
		root = MENUROOT_MPPAUSE;
	}

	g_MenuData.root = root;
	g_MenuData.prevmenuroot = -1;

	if (root == 2 || root == 3 || root == 6 || root == 13) {
		if (g_MenuData.hudpiecepending == 0 || g_MenuData.hudpiece.reverseanim) {
			g_MenuData.hudpieceopening = 1;
		}
	}

	menuPushDialog(dialogdef);

	switch (root) {
	case MENUROOT_ENDSCREEN:
		if (dialogdef && dialogdef->type == MENUDIALOGTYPE_DANGER) {
			g_MenuData.hudpiecepending = 0;
			g_MenuData.nextbg = MENUBG_FAILURE;
		} else {
			menuSetBackground(MENUBG_BLUR);
		}
		break;
	case 2: case 5: case 6: case 9: case 13:
		menuSetBackground(MENUBG_BLUR);
		break;
	case 3:
		menuSetBackground(MENUBG_CONE);
		break;
	case 7:
		musicStartMenu();
		g_MenuData.bg = MENUBG_GRADIENT;
		break;
	case 10:
		musicStartMenu();
		g_MenuData.bg = MENUBG_GRADIENT2;
		break;
	case 11:
		g_MenuData.bg = MENUBG_GRADIENT2;
		break;
	default:
		break;
	}

	if (menuIsSoloMissionOrMp()) {
		playerDisplayHealth();
	}
}

void func0f0f85e0(menudialogdef *dialogdef, s32 root)
{
	if (dialogdef == &g_CiMenuViaPcMenuDialog) {
		musicStartMenu();
	}
	menuPushRootDialog(dialogdef, root);
	lvSetPaused(1);
	if (g_Vars.currentplayer) {
		g_Vars.currentplayer->pausemode = 3;
	}
}

void func0f0f8120(void)
{
	if (g_MpPlayerNum < 0 || g_MpPlayerNum >= MAX_MENUS) {
		return;
	}
	menu *m = s_menu();
	menudialog *remembered = m->curdialog;
	if (g_MenuData.savequeuelen > 0) {
		s_drainSaveQueue();
	}
	if (m->curdialog != remembered) {
		return;
	}
	// A dialog that vetoes its close keeps its layer: stop there rather than
	// asking it again forever.
	while (m->depth > 0) {
		s16 before = m->depth;
		menuPopDialog();
		if (m->depth >= before) {
			break;
		}
	}
}

void func0f0f820c(menudialogdef *dialogdef, s32 root)
{
	s32 prev = g_MpPlayerNum;
	for (s32 i = 0; i < MAX_MENUS; i++) {
		if (g_Menus[i].curdialog) {
			g_MpPlayerNum = i;
			func0f0f8120();
		}
	}
	g_MpPlayerNum = prev;
	g_MenuData.prevmenuroot = root;
	g_MenuData.prevmenudialog = dialogdef;
}

// [SECTION] queries

menudialog *menuIsDialogOpen(menudialogdef *dialogdef)
{
	menu *m = s_menu();
	for (s32 i = 0; i < m->depth; i++) {
		menulayer *layer = &m->layers[i];
		for (s32 j = 0; j < layer->numsiblings; j++) {
			if (layer->siblings[j]->definition == dialogdef) {
				return layer->siblings[j];
			}
		}
	}
	return nullptr;
}

s32 menuDialogIsCurrent(menudialog *dialog)
{
	for (s32 i = 0; i < MAX_MENUS; i++) {
		if (g_Menus[i].curdialog == dialog) {
			return 1;
		}
	}
	return 0;
}

s32 menuGetRoot(void)
{
	return g_MenuData.count > 0 ? g_MenuData.root : 0;
}

s32 menuIsSoloMissionOrMp(void)
{
	switch (g_MenuData.root) {
	case MENUROOT_MAINMENU:
	case MENUROOT_TRAINING:
		return g_Vars.stagenum != 0x26;
	case MENUROOT_MPPAUSE:
		return 1;
	default:
		return 0;
	}
}

s32 currentPlayerIsMenuOpenInSoloOrMp(void)
{
	if (!menuIsSoloMissionOrMp()) {
		return 0;
	}
	s32 index = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
	if (index >= 4 && index <= 7) {
		index -= 4;
	}
	if (index < 0 || index > 7) {
		return 0;
	}
	return g_Menus[index].curdialog != nullptr;
}

s32 func0f0f0c68(void)
{
	return g_MenuData.bg == 0 && g_MenuData.nextbg == 255;
}

// [SECTION] save queue

void func0f0fd548(s32 playernum)
{
	if (g_MenuData.savequeuelen < 0 || g_MenuData.savequeuelen >= MENU_SAVEQUEUE_LEN) {
		sysLogPrintf(LOG_WARNING, "MENU: save queue full (%d entries); save of %d not queued",
			(s32)g_MenuData.savequeuelen, playernum);
		return;
	}
	g_MenuData.savequeue[g_MenuData.savequeuelen++] = (u8)playernum;
	g_MenuData.savequeuetimer = 0;
}

static bool s_gameFileSaveMayGo(void)
{
	menu *m = s_menu();
	menudialog *top = m->curdialog;
	if (top && top->definition->type == MENUDIALOGTYPE_DANGER) {
		return top->definition == &g_MpEndscreenChallengeCheatedMenuDialog
			|| top->definition == &g_MpEndscreenChallengeFailedMenuDialog;
	}
	return m->depth <= 1;
}

s32 func0f0f3220(s32 index)
{
	if (index < 0 || index >= g_MenuData.savequeuelen || index >= MENU_SAVEQUEUE_LEN) {
		return 0;
	}
	s32 entry = g_MenuData.savequeue[index];
	s32 prev = g_MpPlayerNum;

	if (entry == 4) {
		for (s32 i = 0; i < MAX_MENUS; i++) {
			if (g_Menus[i].curdialog) {
				g_MpPlayerNum = i;
				break;
			}
		}
		bool go = s_gameFileSaveMayGo();
		if (go) {
			filemgrSaveOrLoad(&g_GameFileGuid, 0, 0);
		}
		g_MpPlayerNum = prev;
		if (!go) {
			return 0;
		}
	} else if (entry >= 0 && entry <= 3) {
		g_MpPlayerNum = entry;
		filemgrSaveOrLoad(menuPlayerConfigFileGuid(entry), 3, entry);
		g_MpPlayerNum = prev;
	}

	// Remove this entry itself: a newer entry postponed behind it stays.
	for (s32 i = index; i < g_MenuData.savequeuelen - 1; i++) {
		g_MenuData.savequeue[i] = g_MenuData.savequeue[i + 1];
	}
	g_MenuData.savequeuelen--;
	g_MenuData.savequeue[g_MenuData.savequeuelen] = 255;
	return 1;
}

// [SECTION] pool watchdog

void menuPoolConsistencyCheck(void)
{
	for (s32 i = 0; i < MAX_MENUS; i++) {
		if (g_Menus[i].depth > 0 || g_Menus[i].numdialogs > 0) {
			return;
		}
	}
	s32 leaks = menupoolCountLegacyStackLeaks();
	if (leaks > 0) {
		sysLogPrintf(LOG_WARNING,
			"MENU: watchdog -- legacy stack empty but %d legacy-stack pool slot(s) active; releasing leaked slot(s)",
			leaks);
		menupoolDumpLegacyStackLeaks();
		menupoolReleaseLegacyStackLeaks();
	}
}
