/*
 * STANDIN (weak): what the solo mission screens call of the console solo
 * front end, which is not built yet: its dialog tables (empty definitions),
 * the unlock rule in a least form (row 0 is open, and each row after one
 * with a best time at that difficulty or a harder one), a briefing loader
 * that loads nothing, a mission start that logs its entry line and asks for
 * the stage, and an abort that ends the stage. The real front end replaces
 * each of them wherever it is linked.
 *
 * The co-op and counter-op option handlers keep their switches and list
 * choices in file-local values (one buddy option, one main player).

 */
#include <string.h>

#include "assetcatalog.h"
#include "framesvc.h"
#include "game/gamefile.h"
#include "game/player.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "qvgui_solomission.h"
#include "qvgui_solomission_internal.h"
#include "qvmain.h"
#include "standin.h"
#include "system.h"

#define WEAK __attribute__((weak))

extern "C" {

// [SECTION] dialog tables

WEAK struct menudialogdef g_SelectMissionMenuDialog = {};
WEAK struct menudialogdef g_SoloMissionDifficultyMenuDialog = {};
WEAK struct menudialogdef g_SoloMissionBriefingMenuDialog = {};
WEAK struct menudialogdef g_AcceptMissionMenuDialog = {};
WEAK struct menudialogdef g_AudioOptionsMenuDialog = {};
WEAK struct menudialogdef g_VideoOptionsMenuDialog = {};
WEAK struct menudialogdef g_MissionControlOptionsMenuDialog = {};
WEAK struct menudialogdef g_MissionDisplayOptionsMenuDialog = {};
WEAK struct menudialogdef g_CoopMissionDifficultyMenuDialog = {};
WEAK struct menudialogdef g_CoopOptionsMenuDialog = {};
WEAK struct menudialogdef g_AntiMissionDifficultyMenuDialog = {};
WEAK struct menudialogdef g_AntiOptionsMenuDialog = {};
WEAK struct menudialogdef g_QvModeSettingsMenuDialog = {};

// [SECTION] rules and handlers

WEAK s32 isStageDifficultyUnlocked(s32 stageindex, s32 difficulty)
{
	LINK_FALLBACK();
	if ((u32)stageindex > 20u) {
		return 1;
	}
	if (difficulty < 0 || difficulty > 2) {
		return 0;
	}
	if (stageindex == 0) {
		return 1;
	}
	for (s32 e = difficulty; e <= 2; e++) {
		if (g_GameFile.besttimes[stageindex - 1][e]) {
			return 1;
		}
	}
	return 0;
}

WEAK void soloLoadBriefingForStageId(const char *stage_id)
{
	LINK_FALLBACK();
	(void)stage_id;
}

/* For test programs without the game's solo front end: every stage has its data. */
WEAK s32 soloStageIsPresent(const char *stage_id)
{
	(void)stage_id;
	return 1;
}

WEAK MenuItemHandlerResult menuhandlerAcceptMission(s32 operation, struct menuitem *item, union handlerdata *data)
{
	LINK_FALLBACK();
	(void)item;
	(void)data;
	if (operation != MENUOP_SET) {
		return 0;
	}
	const char *mode = g_MissionConfig.iscoop ? "COOP" : g_MissionConfig.isanti ? "COUNTEROP" : "CAMPAIGN";
	sysLogPrintf(LOG_NOTE,
		"GAMELOOP.%s: menuhandlerAcceptMission entry stage_id='%s' stagenum=0x%02x stageindex=%d diff=%d%s", mode,
		g_MissionConfig.stage_id[0] ? g_MissionConfig.stage_id : "(empty)", g_MissionConfig.stagenum,
		g_MissionConfig.stageindex, g_MissionConfig.difficulty,
		g_MissionConfig.stagenum == g_Vars.stagenum ? " RETRY" : "");
	s32 stagenum = g_MissionConfig.stagenum;
	catalog_stage_result_t res;
	memset(&res, 0, sizeof(res));
	if (g_MissionConfig.stage_id[0] && catalogResolveStage(g_MissionConfig.stage_id, &res)) {
		stagenum = res.stagenum;
	}
	g_MissionConfig.stagenum = (u8)stagenum;
	if (stagenum == g_Vars.stagenum) {
		g_Vars.restartlevel = 1;
	}
	// One solo player; the player slots and the title mode are left to the real handler.
	titleSetNextStage(stagenum);
	lvSetDifficulty(g_MissionConfig.difficulty);
	mainChangeToStage(stagenum);
	return 0;
}

WEAK MenuItemHandlerResult menuhandlerAbortMission(s32 operation, struct menuitem *item, union handlerdata *data)
{
	LINK_FALLBACK();
	(void)item;
	(void)data;
	if (operation != MENUOP_SET) {
		return 0;
	}
	if (g_Vars.currentplayer) {
		g_Vars.currentplayer->aborted = 1;
	}
	mainEndStage();
	return 0;
}

// [SECTION] co-op and counter-op options

static s32 s_CoopRadar = 1, s_CoopFriendlyFire = 0, s_AntiRadar = 1;

static MenuItemHandlerResult s_switch(s32 *value, s32 operation, union handlerdata *data)
{
	if (operation == MENUOP_GET) {
		return (MenuItemHandlerResult)*value;
	}
	if (operation == MENUOP_SET && data) {
		*value = data->checkbox.value ? 1 : 0;
	}
	return 0;
}

static MenuItemHandlerResult s_oneOption(const char *text, s32 operation, union handlerdata *data)
{
	if (!data) {
		return 0;
	}
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT: data->list.value = 1; break;
	case MENUOP_GETSELECTEDINDEX: data->list.value = 0; break;
	case MENUOP_GETOPTIONTEXT: return (MenuItemHandlerResult)text;
	default: break;
	}
	return 0;
}

WEAK MenuItemHandlerResult menuhandlerCoopRadar(s32 operation, struct menuitem *item, union handlerdata *data)
{
	LINK_FALLBACK();
	(void)item;
	return s_switch(&s_CoopRadar, operation, data);
}

WEAK MenuItemHandlerResult menuhandlerCoopFriendlyFire(s32 operation, struct menuitem *item, union handlerdata *data)
{
	LINK_FALLBACK();
	(void)item;
	return s_switch(&s_CoopFriendlyFire, operation, data);
}

WEAK MenuItemHandlerResult menuhandlerAntiRadar(s32 operation, struct menuitem *item, union handlerdata *data)
{
	LINK_FALLBACK();
	(void)item;
	return s_switch(&s_AntiRadar, operation, data);
}

WEAK MenuItemHandlerResult menuhandlerCoopBuddy(s32 operation, struct menuitem *item, union handlerdata *data)
{
	LINK_FALLBACK();
	(void)item;
	return s_oneOption("1 Simulant", operation, data);
}

WEAK MenuItemHandlerResult menuhandlerAntiMainPlayer(s32 operation, struct menuitem *item, union handlerdata *data)
{
	LINK_FALLBACK();
	(void)item;
	return s_oneOption("Player 1", operation, data);
}

WEAK MenuItemHandlerResult menuhandlerBuddyOptionsContinue(s32 operation, struct menuitem *item, union handlerdata *data)
{
	LINK_FALLBACK();
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		menuPopDialog();
		menuPushDialog(&g_AcceptMissionMenuDialog);
	}
	return 0;
}

}
