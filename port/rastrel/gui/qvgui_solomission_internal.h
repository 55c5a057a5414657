#ifndef QV_QVGUI_SOLOMISSION_INTERNAL_H
#define QV_QVGUI_SOLOMISSION_INTERNAL_H
/* What the solo mission screens call of the console solo front end (weak least forms in qvgui_solomission_standins.cpp). */
#include "game/menu.h"
#include "types.h"

extern "C" {
extern struct menudialogdef g_SelectMissionMenuDialog;
extern struct menudialogdef g_SoloMissionDifficultyMenuDialog;
extern struct menudialogdef g_SoloMissionBriefingMenuDialog;
extern struct menudialogdef g_PreAndPostMissionBriefingMenuDialog;
extern struct menudialogdef g_AcceptMissionMenuDialog;
extern struct menudialogdef g_SoloMissionPauseMenuDialog;
extern struct menudialogdef g_MissionAbortMenuDialog;
extern struct menudialogdef g_SoloMissionOptionsMenuDialog;
extern struct menudialogdef g_AudioOptionsMenuDialog;
extern struct menudialogdef g_VideoOptionsMenuDialog;
extern struct menudialogdef g_MissionControlOptionsMenuDialog;
extern struct menudialogdef g_MissionDisplayOptionsMenuDialog;
extern struct menudialogdef g_SoloMissionInventoryMenuDialog;
extern struct menudialogdef g_CoopMissionDifficultyMenuDialog;
extern struct menudialogdef g_CoopOptionsMenuDialog;
extern struct menudialogdef g_AntiMissionDifficultyMenuDialog;
extern struct menudialogdef g_AntiOptionsMenuDialog;
extern struct menudialogdef g_QvModeSettingsMenuDialog;

/* 1 when the solo stage may be played at that difficulty. */
s32 isStageDifficultyUnlocked(s32 stageindex, s32 difficulty);
/* Loads the briefing of the stage with that catalog id into g_Briefing; an empty id is ignored. */
void soloLoadBriefingForStageId(const char *stage_id);
s32 soloStageIsPresent(const char *stage_id);
MenuItemHandlerResult menuhandlerAcceptMission(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerAbortMission(s32 operation, struct menuitem *item, union handlerdata *data);
/* The co-op and counter-op options (switches: 8 read, 6 write; lists: 1 count, 7 selected, 3 text, 6 select). */
MenuItemHandlerResult menuhandlerCoopRadar(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCoopFriendlyFire(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCoopBuddy(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerAntiRadar(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerAntiMainPlayer(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerBuddyOptionsContinue(s32 operation, struct menuitem *item, union handlerdata *data);
}

#endif
