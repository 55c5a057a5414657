#ifndef QV_GAME_SOLOMISSION_H
#define QV_GAME_SOLOMISSION_H
/*
 * Solo missions: the road from the main menu to a running campaign,
 * co-operative or counter-operative mission (stage rows, unlock rule,
 * difficulty and custom mode, co-op and counter-op options, the overview
 * with its briefing, start and abort), and the end screens that record the
 * result (statistics, best times, cheats, the agent's saves) and decide what
 * comes next. The dialogs are the menu engine's state machine; the GUI draws
 * them and calls the handlers below.
 */
#include "types.h"
#include "game/briefing.h"
#include "game/menu.h"
#include "launchsvc.h" /* missionconfig, g_MissionConfig */

#ifdef __cplusplus
extern "C" {
#endif

/* The row of stage 0x30 and the final campaign stage 0x2a; the special stages follow it. */
#define SOLOSTAGE_FIRST 0
#define SOLOSTAGE_FINAL 16
#define SOLOSTAGE_LAST 20

/* cheatinfo bits of an end-screen result. */
#define ENDSCREEN_CHEAT_TIMEDID 0x000000ff
#define ENDSCREEN_CHEAT_HASTIMED 0x00000100
#define ENDSCREEN_CHEAT_TIMEDNOW 0x00000200
#define ENDSCREEN_CHEAT_TIMEDBEFORE 0x00000400
#define ENDSCREEN_CHEAT_COMPLETEDNOW 0x00000800
#define ENDSCREEN_CHEAT_HASCOMPLETED 0x00001000
#define ENDSCREEN_CHEAT_COMPLETEDID 0x00ff0000

extern briefing g_Briefing;
/* The shared text buffer of the menu text providers. */
extern char g_StringPointer[300];

// [SECTION] selection and start (solomission.cpp)

s32 isStageDifficultyUnlocked(s32 stageindex, s32 difficulty);
s32 getMaxAiBuddies(void);
void soloLoadBriefingForStageId(const char *stage_id);
/* 1 when the stage has what its briefing and start need (setup file, text bank); a row without is unavailable. */
s32 soloStageIsPresent(const char *stage_id);
/* Custom-mode value to modifier (param 0 reaction, 1-3 health, damage, accuracy). */
f32 soloQvModeModifier(s32 param, u8 value);
void missionSetStageByCatalog(const char *catalog_id);
void missionSetStagenum(u32 stagenum);
/* The title name of a row ("" for rows 21 and above). */
const char *soloStageName3(s32 stageindex);

char *mainMenuTextLabel(struct menuitem *item);
char *soloMenuTextBestTime(struct menuitem *item);
char *soloMenuTitleStageOverview(struct menudialogdef *dialogdef);
MenuDialogHandlerResult menudialogMainMenu(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data);
MenuDialogHandlerResult menudialogCoopAntiOptions(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
MenuDialogHandlerResult menudialog00103608(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data);
MenuDialogHandlerResult menudialogBriefing(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data);
MenuDialogHandlerResult menudialogAbortMission(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
MenuItemHandlerResult menuhandlerMainMenuSoloMissions(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMainMenuCombatSimulator(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult menuhandlerMainMenuCooperative(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMainMenuCounterOperative(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult menuhandlerChangeAgent(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerExitGame(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMissionList(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerSoloDifficulty(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCoopDifficulty(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerAntiDifficulty(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerQvMode(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerQvModeSetting(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerAcceptQvModeSettings(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCoopRadar(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCoopFriendlyFire(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerAntiRadar(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCoopBuddy(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerAntiMainPlayer(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerBuddyOptionsContinue(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerAcceptMission(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerAbortMission(s32 operation, struct menuitem *item, union handlerdata *data);

extern struct menudialogdef g_CiMenuViaPauseMenuDialog;
extern struct menudialogdef g_CiMenuViaPcMenuDialog;
extern struct menudialogdef g_ChangeAgentMenuDialog;
extern struct menudialogdef g_ExitGameMenuDialog;
extern struct menudialogdef g_SelectMissionMenuDialog;
extern struct menudialogdef g_SoloMissionDifficultyMenuDialog;
extern struct menudialogdef g_CoopMissionDifficultyMenuDialog;
extern struct menudialogdef g_AntiMissionDifficultyMenuDialog;
extern struct menudialogdef g_QvModeSettingsMenuDialog;
extern struct menudialogdef g_CoopOptionsMenuDialog;
extern struct menudialogdef g_AntiOptionsMenuDialog;
extern struct menudialogdef g_AcceptMissionMenuDialog;
extern struct menudialogdef g_PreAndPostMissionBriefingMenuDialog;
extern struct menudialogdef g_MissionAbortMenuDialog;
extern struct menudialogdef g_2PMissionAbortVMenuDialog;

// [SECTION] end screens (endscreen.cpp)

void endscreenPrepare(void);
void endscreenPushSolo(void);
void endscreenPushCoop(void);
void endscreenPushAnti(void);
void endscreenContinue(s32 context);
struct menudialogdef *endscreenAdvance(void);
/* Whether the stage endscreenAdvance would move to has the files it loads. */
s32 endscreenNextMissionIsPresent(void);
void endscreenSetCoopCompleted(void);
s32 enscreenAnyAntiAborted(void);
void endscreenResetModels(void);
/* Saves the loaded agent after a result worth keeping (a mission's end, a
 * training success): its JSON file always, the pak store too when the agent
 * has a file there; tag names the caller in the log lines. */
void endscreenSaveAgent(const char *tag);

char *endscreenMenuTitleStageCompleted(struct menudialogdef *dialogdef);
char *endscreenMenuTitleStageFailed(struct menudialogdef *dialogdef);
char *endscreenMenuTitleRetryMission(struct menudialogdef *dialogdef);
char *endscreenMenuTitleNextMission(struct menudialogdef *dialogdef);
char *endscreenMenuTextCurrentStageName3(struct menudialogdef *dialogdef);
char *soloMenuTextDifficulty(struct menuitem *item);
char *endscreenMenuTextMissionStatus(struct menuitem *item);
char *endscreenMenuTextAgentStatus(struct menuitem *item);
char *endscreenMenuTextMissionTime(struct menuitem *item);
char *endscreenMenuTextTargetTime(struct menuitem *item);
char *endscreenMenuTextTimedCheatName(struct menuitem *item);
char *endscreenMenuTextCompletionCheatName(struct menuitem *item);
char *endscreenMenuTextNumKills(struct menuitem *item);
char *endscreenMenuTextNumShots(struct menuitem *item);
char *endscreenMenuTextNumHeadShots(struct menuitem *item);
char *endscreenMenuTextNumBodyShots(struct menuitem *item);
char *endscreenMenuTextNumLimbShots(struct menuitem *item);
char *endscreenMenuTextNumOtherShots(struct menuitem *item);
char *endscreenMenuTextAccuracy(struct menuitem *item);
char *mpMenuTextWeaponOfChoiceName(struct menuitem *item);
MenuItemHandlerResult endscreenHandleCheatInfo(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult endscreenHandleContinueMission(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult endscreenHandleReplayLastLevel(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult endscreenHandleReplayPreviousMission(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult endscreenHandleDeclineMission(s32 operation, struct menuitem *item, union handlerdata *data);
MenuDialogHandlerResult endscreenHandleRetryMission(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
MenuDialogHandlerResult endscreenHandle2PCompleted(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
MenuDialogHandlerResult endscreenHandle2PFailed(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);

// [SECTION] pause (solopause.cpp)

MenuDialogHandlerResult soloMenuDialogPauseStatus(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
char *soloMenuTitlePauseStatus(struct menudialogdef *dialogdef);
/* Opens the pause menu for the current menu player; 0 while that menu may not open. */
s32 soloChoosePauseDialog(void);
/* A cutscene of the cinema list: its stage, solo row, scene within the stage and name text. */
typedef struct cutscene {
	s16 stage;
	s16 mission;
	u32 scene;
	u16 name;
} cutscene;
extern const u32 g_CutsceneCountsByMission[18];
extern const cutscene g_Cutscenes[38];
/* Campaign rows completed in a run from row 0 (solo or co-op, any difficulty). */
s32 getNumCompletedMissions(void);
MenuItemHandlerResult menuhandlerCinema(s32 operation, struct menuitem *item, union handlerdata *data);
extern struct menudialogdef g_CinemaMenuDialog;
/* The close of every options dialog: saves a changed game file (a failed save vetoes one close). */
MenuDialogHandlerResult menudialog0010559c(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data);

// [SECTION] options (solooptions.cpp)

MenuItemHandlerResult menuhandlerReversePitch(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerLookAhead(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerHeadRoll(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerAutoAim(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerSightOnScreen(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerAmmoOnScreen(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerPaintball(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerShowMissionTime(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerShowGunFunction(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerAlwaysShowTarget(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerShowZoomRange(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerAimControl(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerInGameSubtitles(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCutsceneSubtitles(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerLangFilter(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerAlternativeTitle(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerSoundMode(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerScreenSize(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerScreenRatio(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerScreenSplit(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMusicVolume(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerSfxVolume(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerControlStyle(s32 operation, struct menuitem *item, union handlerdata *data);
/* The control style list for option slot `index` (the current player's match slot in co-op and counter-op). */
MenuItemHandlerResult menuhandlerControlStyleImpl(s32 operation, union handlerdata *data, s32 index);
MenuItemHandlerResult menuhandler001024dc(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandler001024fc(s32 operation, struct menuitem *item, union handlerdata *data);
char *func0f105664(struct menuitem *item);
char *func0f1056a0(struct menuitem *item);

extern struct menudialogdef g_AudioOptionsMenuDialog;
extern struct menudialogdef g_VideoOptionsMenuDialog;
extern struct menudialogdef g_MissionControlOptionsMenuDialog;
extern struct menudialogdef g_MissionDisplayOptionsMenuDialog;
extern struct menudialogdef g_SoloMissionControlStyleMenuDialog;
extern struct menudialogdef g_2PMissionControlStyleMenuDialog;
extern struct menudialogdef g_SoloMissionPauseMenuDialog;
extern struct menudialogdef g_SoloMissionOptionsMenuDialog;
extern struct menudialogdef g_SoloMissionBriefingMenuDialog;
extern struct menudialogdef g_CiOptionsViaPauseMenuDialog;
extern struct menudialogdef g_CiOptionsViaPcMenuDialog;

// [SECTION] inventory (soloinventory.cpp)

/* The weapon whose texts the inventory shows (the highlighted entry). */
extern s32 g_InventoryWeapon;
MenuItemHandlerResult menuhandlerInventoryList(s32 operation, struct menuitem *item, union handlerdata *data);
MenuDialogHandlerResult inventoryMenuDialog(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data);
char *invMenuTextWeaponName(struct menuitem *item);
char *invMenuTextWeaponManufacturer(struct menuitem *item);
char *invMenuTextPrimaryFunction(struct menuitem *item);
char *invMenuTextSecondaryFunction(struct menuitem *item);
char *invMenuTextWeaponDescription(struct menuitem *item);
extern struct menudialogdef g_SoloMissionInventoryMenuDialog;
/* Sets up the current player's menu preview for a weapon (a keycard shows its character). */
void func0f105948(s32 weaponnum);

extern struct menudialogdef g_SoloMissionEndscreenCompletedMenuDialog;
extern struct menudialogdef g_SoloMissionEndscreenFailedMenuDialog;
extern struct menudialogdef g_2PMissionEndscreenCompletedHMenuDialog;
extern struct menudialogdef g_2PMissionEndscreenFailedHMenuDialog;
extern struct menudialogdef g_2PMissionEndscreenCompletedVMenuDialog;
extern struct menudialogdef g_2PMissionEndscreenFailedVMenuDialog;
extern struct menudialogdef g_MissionContinueOrReplyMenuDialog;
extern struct menudialogdef g_NextMissionMenuDialog;
extern struct menudialogdef g_RetryMissionMenuDialog;

#ifdef __cplusplus
}
#endif

#endif
