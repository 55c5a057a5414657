/*
 * The solo pause: which menu a pausing player gets (the mission's pause
 * menu, or in the training institute the hub or the training terminal of
 * the room the player stands in), the pause status (the mission's briefing
 * text and objectives for the current difficulty, shared with the end
 * screens' objectives pages) and the save of the game file when an options
 * dialog closes.
 */
#include <stdio.h>

#include "game/bossfile.h"
#include "game/filemgr.h"
#include "game/gamefile.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/vars.h"
#include "system.h"

#include "game/lang.h"
#include "game/lv.h"
#include "game/objectives.h"
#include "game/solomission.h"
#include "solomission_local.h"

MenuDialogHandlerResult soloMenuDialogPauseStatus(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	if (operation != MENUOP_DIALOGOPEN) {
		return 0;
	}
	// A command of type 1 is the general text; the first one of this difficulty's type wins.
	const s32 difficulty = lvGetDifficulty();
	const u32 want = difficulty <= 0 ? 3 : difficulty == 1 ? 2 : 1;
	g_Briefing.briefingtextnum = 22570;
	for (briefingobj *b = g_BriefingObjs; b; b = b->next) {
		if (b->type == 1) {
			g_Briefing.briefingtextnum = (u16)b->text;
		} else if (b->type == want) {
			g_Briefing.briefingtextnum = (u16)b->text;
			break;
		}
	}
	for (s32 i = 0; i < 6; i++) {
		g_Briefing.objectivenames[i] = 0;
		g_Briefing.objectivedifficulties[i] = 0;
	}
	const s32 count = objectiveGetCount();
	for (s32 i = 0; i < 6 && i < count && i < 10; i++) {
		if (g_Objectives[i]) {
			g_Briefing.objectivenames[i] = (u16)g_Objectives[i]->text;
			g_Briefing.objectivedifficulties[i] = (u16)objectiveGetDifficultyBits(i);
		}
	}
	return 0;
}

char *soloMenuTitlePauseStatus(struct menudialogdef *dialogdef)
{
	const menu *m = &g_Menus[g_MpPlayerNum];
	if (m->curdialog && m->curdialog->definition == dialogdef) {
		snprintf(g_StringPointer, sizeof(g_StringPointer), "%s: %s\n", soloStageName3(g_MissionConfig.stageindex),
			soloText(22188));
		return g_StringPointer;
	}
	return langGet(22188);
}

// [SECTION] choosing the pause menu

extern "C" {
extern struct menudialogdef g_SoloMissionPauseMenuDialog;
extern struct menudialogdef g_HtListMenuDialog;
extern struct menudialogdef g_DtListMenuDialog;
extern struct menudialogdef g_FrWeaponListMenuDialog;
}

s32 soloChoosePauseDialog(void)
{
	menu *m = &g_Menus[g_MpPlayerNum];
	if (m->openinhibit) {
		return 0;
	}
	m->playernum = 0;
	if (g_Vars.stagenum != 0x26) {
		menuPushRootDialog(&g_SoloMissionPauseMenuDialog, MENUROOT_MAINMENU);
		return 1;
	}
	// In the institute after the tour the room decides; no training session runs here yet.
	const player *p = g_Vars.currentplayer;
	const s32 room = p && p->prop ? p->prop->rooms[0] : -1;
	if (gamefileHasFlag(GAMEFILEFLAG_TOURDONE)) {
		menudialogdef *terminal = nullptr;
		if (room >= 22 && room <= 25) {
			terminal = &g_HtListMenuDialog;
		} else if (room == 30) {
			terminal = &g_DtListMenuDialog;
		} else if (room == 10) {
			terminal = &g_FrWeaponListMenuDialog;
		}
		if (terminal) {
			menuPushRootDialog(terminal, MENUROOT_TRAINING);
			return 1;
		}
	}
	menuPushRootDialog(&g_CiMenuViaPauseMenuDialog, MENUROOT_MAINMENU);
	return 1;
}

// [SECTION] saving on close

namespace {
/* A failed save vetoed the last close; the next close goes through whatever the retry gives. */
bool s_OptionsSaveVetoed;
}

MenuDialogHandlerResult menudialog0010559c(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data)
{
	(void)dialogdef;
	if (operation != MENUOP_DIALOGCLOSE) {
		return 0;
	}
	if ((g_Vars.modifiedfiles & 1) && !g_MissionConfig.iscoop && !g_MissionConfig.isanti) {
		if (filemgrSaveOrLoad(&g_GameFileGuid, FILEOP_SAVE_GAME_001, 0)) {
			g_Vars.modifiedfiles &= ~1u;
			s_OptionsSaveVetoed = false;
		} else if (!s_OptionsSaveVetoed) {
			// The changed bit stays, so the next close tries again; this one waits for the player.
			sysLogPrintf(LOG_WARNING, "SAVE: the options could not be saved; the dialog stays open");
			s_OptionsSaveVetoed = true;
			if (data) {
				data->dialog1.preventclose = 1;
			}
		} else {
			sysLogPrintf(LOG_WARNING, "SAVE: the options could not be saved again; closing, kept for the next save");
			s_OptionsSaveVetoed = false;
		}
	}
	if (g_Vars.modifiedfiles & 4) {
		bossfileSave();
		g_Vars.modifiedfiles &= ~4u;
	}
	return 0;
}
