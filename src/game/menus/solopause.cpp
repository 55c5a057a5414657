/*
 * The solo pause: which menu a pausing player gets (the mission's pause
 * menu, or in the training institute the hub, a running training
 * session's details or result, or the training terminal of the room the
 * player stands in), the pause status (the mission's briefing
 * text and objectives for the current difficulty, shared with the end
 * screens' objectives pages), the save of the game file when an options
 * dialog closes, and the cinema list of the cutscenes the campaign so far
 * has unlocked.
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
#include "game/training.h"
#include "game/training_devices.h"
#include "game/training_menus.h"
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
}

namespace {

/* A training mode's pause choice: its details while a session runs, its
 * result once one is finished; null when neither. */
menudialogdef *s_trainingInSession(const trainingdata *data, menudialogdef *details, void (*pushendscreen)(void),
	bool *pushed)
{
	if (data && data->intraining) {
		return details;
	}
	if (data && data->finished) {
		pushendscreen();
		*pushed = true;
	}
	return nullptr;
}

} // namespace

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
	// In the institute after the tour the room decides.
	const player *p = g_Vars.currentplayer;
	const s32 room = p && p->prop ? p->prop->rooms[0] : -1;
	if (ciIsTourDone()) {
		menudialogdef *terminal = nullptr;
		bool pushed = false;
		if (room >= 22 && room <= 25) {
			terminal = s_trainingInSession(getHoloTrainingData(), &g_HtDetailsMenuDialog, htPushEndscreen, &pushed);
			if (!terminal && !pushed) {
				terminal = &g_HtListMenuDialog;
			}
		} else if (room == 30) {
			terminal = s_trainingInSession(dtGetData(), &g_DtDetailsMenuDialog, dtPushEndscreen, &pushed);
			if (!terminal && !pushed) {
				terminal = &g_DtListMenuDialog;
			}
		} else {
			terminal = s_trainingInSession(dtGetData(), &g_DtDetailsMenuDialog, dtPushEndscreen, &pushed);
			if (!terminal && !pushed && room == FR_ROOM) {
				terminal = frIsInTraining() ? &g_FrTrainingInfoInGameMenuDialog : &g_FrWeaponListMenuDialog;
			}
		}
		if (terminal) {
			menuPushRootDialog(terminal, MENUROOT_TRAINING);
			return 1;
		}
		if (pushed) {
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

// [SECTION] cinema

/* Cutscenes unlocked after n campaign rows are completed (n = 0..17). */
const u32 g_CutsceneCountsByMission[18] = {1, 3, 5, 7, 9, 11, 14, 16, 18, 21, 23, 26, 28, 30, 33, 35, 37, 38};

/*
 * Two cutscenes per campaign row, three on rows 5, 8, 10 and 13, in row
 * order. The scene numbers are the project's own placeholders (copied from
 * nothing): the stage's first, second and third scene.
 */
const cutscene g_Cutscenes[38] = {
	{0x30, 0, 0, 22466}, {0x30, 0, 1, 22467}, {0x33, 1, 0, 22468}, {0x33, 1, 1, 22469},
	{0x22, 2, 0, 22470}, {0x22, 2, 1, 22471}, {0x2c, 3, 0, 22472}, {0x2c, 3, 1, 22474},
	{0x1d, 4, 0, 22475}, {0x1d, 4, 1, 22476}, {0x1e, 5, 0, 22477}, {0x1e, 5, 1, 22478},
	{0x1e, 5, 2, 22479}, {0x2f, 6, 0, 22480}, {0x2f, 6, 1, 22481}, {0x35, 7, 0, 22482},
	{0x35, 7, 1, 22483}, {0x19, 8, 0, 22484}, {0x19, 8, 1, 22485}, {0x19, 8, 2, 22486},
	{0x27, 9, 0, 22487}, {0x27, 9, 1, 22488}, {0x31, 10, 0, 22489}, {0x31, 10, 1, 22490},
	{0x31, 10, 2, 22491}, {0x1c, 11, 0, 22492}, {0x1c, 11, 1, 22493}, {0x21, 12, 0, 22494},
	{0x21, 12, 1, 22495}, {0x38, 13, 0, 22496}, {0x38, 13, 1, 22497}, {0x38, 13, 2, 22498},
	{0x2d, 14, 0, 22499}, {0x2d, 14, 1, 22500}, {0x34, 15, 0, 22501}, {0x34, 15, 1, 22502},
	{0x2a, 16, 0, 22503}, {0x2a, 16, 1, 22504},
};

s32 getNumCompletedMissions(void)
{
	s32 n = 0;
	for (; n <= SOLOSTAGE_FINAL; n++) {
		bool done = false;
		for (s32 d = 0; d <= 2 && !done; d++) {
			done = g_GameFile.besttimes[n][d] != 0 || ((u32)g_GameFile.coopcompletions[d] >> n & 1);
		}
		if (!done) {
			break;
		}
	}
	return n;
}

MenuItemHandlerResult menuhandlerCinema(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	static const u16 groups[11][2] = {{0, 22452}, {1, 22454}, {7, 22455}, {9, 22456}, {14, 22457}, {21, 22458},
		{28, 22459}, {33, 22460}, {35, 22461}, {37, 22462}, {39, 22463}};
	const u32 unlocked = g_CutsceneCountsByMission[getNumCompletedMissions()];
	if (!data) {
		return 0;
	}
	const u32 i = (u32)data->list.value;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = unlocked + 1;
		break;
	case MENUOP_GETOPTIONTEXT:
		if (i == 0) {
			return (MenuItemHandlerResult)langGet(22464);
		}
		return i <= unlocked ? (MenuItemHandlerResult)langGet(g_Cutscenes[i - 1].name) : 0;
	case MENUOP_GETOPTGROUPCOUNT:
		data->list.value = 11;
		break;
	case MENUOP_GETOPTGROUPTEXT:
		return i < 11 ? (MenuItemHandlerResult)langGet(groups[i][1]) : 0;
	case MENUOP_GETGROUPSTARTINDEX:
		data->list.groupstartindex = i < 11 ? groups[i][0] : 0;
		break;
	case MENUOP_GETSELECTEDINDEX:
		data->list.value = 0xfffff; // nothing is selected
		break;
	case MENUOP_SET:
		if (i > unlocked) {
			break;
		}
		if (i >= 1) {
			g_Vars.autocutgroupcur = (s8)(i - 1);
			g_Vars.autocutgroupleft = 1;
		} else {
			g_Vars.autocutgroupcur = 0;
			g_Vars.autocutgroupleft = (s8)unlocked;
		}
		menuPopDialog();
		menuStop();
		break;
	default:
		break;
	}
	return 0;
}

static menuitem s_CinemaItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, 0, 0, 235, menuhandlerCinema),
	menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr),
};
menudialogdef g_CinemaMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22506, s_CinemaItems, nullptr, 0, nullptr};
