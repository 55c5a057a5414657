#ifndef QV_GAME_MPSETUPMENU_H
#define QV_GAME_MPSETUPMENU_H
/*
 * The combat simulator's setup dialogs (src/game/mplayer/mpsetupmenu.cpp):
 * the hub, the advanced setup and its siblings, quick go and quick team, one
 * player's setup and statistics, the simulant editors and the teams; and
 * (mpendscreenmenu.cpp) the end-of-match dialogs and the pause toggle. The
 * GUI draws these definitions and calls their handlers.
 */
#include "game/menu.h"

#ifdef __cplusplus
extern "C" {
#endif

extern struct menudialogdef g_CombatSimulatorMenuDialog;
extern struct menudialogdef g_MpAdvancedSetupMenuDialog;
extern struct menudialogdef g_MpAdvancedSetupViaAdvChallengeMenuDialog;
extern struct menudialogdef g_MpPlayerSetupViaAdvMenuDialog;
extern struct menudialogdef g_MpPlayerSetupViaQuickGoMenuDialog;
extern struct menudialogdef g_MpPlayerSetupViaAdvChallengeMenuDialog;
extern struct menudialogdef g_MpStuffMenuDialog;
extern struct menudialogdef g_MpStuffViaAdvChallengeMenuDialog;
extern struct menudialogdef g_MpQuickGoMenuDialog;
extern struct menudialogdef g_MpQuickTeamMenuDialog;
extern struct menudialogdef g_MpReadyMenuDialog;
extern struct menudialogdef g_MpDropOutMenuDialog;
extern struct menudialogdef g_MpAbortMenuDialog;
extern struct menudialogdef g_MpPlayerNameMenuDialog;
extern struct menudialogdef g_MpCharacterMenuDialog;
extern struct menudialogdef g_MpControlMenuDialog;
extern struct menudialogdef g_MpPlayerOptionsMenuDialog;
extern struct menudialogdef g_MpPlayerStatsMenuDialog;
extern struct menudialogdef g_MpLoadPlayerMenuDialog;
extern struct menudialogdef g_MpSavePlayerMenuDialog;
extern struct menudialogdef g_MpSimulantsMenuDialog;
extern struct menudialogdef g_MpAddSimulantMenuDialog;
extern struct menudialogdef g_MpChangeSimulantMenuDialog;
extern struct menudialogdef g_MpEditSimulantMenuDialog;
extern struct menudialogdef g_MpSimulantCharacterMenuDialog;
extern struct menudialogdef g_MpTeamsMenuDialog;
extern struct menudialogdef g_MpAutoTeamMenuDialog;
extern struct menudialogdef g_MpTeamNamesMenuDialog;
extern struct menudialogdef g_MpChangeTeamNameMenuDialog;

/* Opens the setup for the menu player (g_MpPlayerNum); sound 32922 unless silent. */
void func0f17fcb0(s32 silent);

/* The end-of-match root for the menu player: by teams, the challenge lock and the challenge's result. */
struct menudialogdef *mpEndscreenRootDialog(void);
/* Pauses the stage (match pause mode 2), logs ENDSCREEN_DIAG, gives the menu its result player and root. */
void mpPushEndscreenDialog(u32 playernum, u32 slot);
/* Toggles the GUI's in-match pause menu (nothing once the match or stage has ended). */
void mpPushPauseDialog(void);
extern struct menudialogdef g_MpEndscreenIndGameOverMenuDialog;
extern struct menudialogdef g_MpEndscreenTeamGameOverMenuDialog;
extern struct menudialogdef g_MpEndscreenChallengeCompletedMenuDialog;
extern struct menudialogdef g_MpEndscreenChallengeCheatedMenuDialog;
extern struct menudialogdef g_MpEndscreenChallengeFailedMenuDialog;

/* The in-match pause chain: team rankings, player rankings, statistics, inventory, match control; and the
 * end-game question the match control opens. */
extern struct menudialogdef g_MpPauseTeamRankingsMenuDialog;
extern struct menudialogdef g_MpPausePlayerRankingMenuDialog;
extern struct menudialogdef g_MpPausePlayerStatsMenuDialog;
extern struct menudialogdef g_MpPauseInventoryMenuDialog;
extern struct menudialogdef g_MpPauseControlMenuDialog;
extern struct menudialogdef g_MpEndGameMenuDialog;
/* Hides a limit row (param 0 time, 1 score, 2 team score) set to none: 60, 100, 400. */
MenuItemHandlerResult menuhandlerMpInGameLimitLabel(s32 operation, struct menuitem *item, union handlerdata *data);
char *mpMenuTextInGameLimit(struct menuitem *item);
char *menutextMatchTime(struct menuitem *item);
char *menutextPauseOrUnpause(struct menuitem *item);
/* The match pause toggle: hidden in network games and for a single player. */
MenuItemHandlerResult menuhandlerMpPause(s32 operation, struct menuitem *item, union handlerdata *data);
/* Network games only: the local client's team (teams on), and the network pause controls. */
MenuItemHandlerResult menuhandlerNetTeamSwitch(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerNetPauseControls(s32 operation, struct menuitem *item, union handlerdata *data);
/* Hides the challenge name unless the challenge lock is on. */
MenuItemHandlerResult menuhandler00178018(s32 operation, struct menuitem *item, union handlerdata *data);
/* Marks the current player as having ended the match; a client disconnects, else the stage ends. */
MenuItemHandlerResult menuhandlerMpEndGame(s32 operation, struct menuitem *item, union handlerdata *data);
char *mpMenuTextWeaponDescription(struct menuitem *item);

/* Quick team (mpsetupmenu_quickteam.cpp). */
extern struct menudialogdef g_MpQuickTeamGameSetupMenuDialog;
/* The players' teams of the quick-team mode (g_Vars.mpquickteam; 5 changes nothing), all simulants removed first:
 * modes 0 and 1 teams off; 2 player i in mpplayerteams[i]; 3 everyone in team 0; 4 player i in team i. */
void mpConfigureQuickTeamPlayers(void);
/* The finish: the players' teams, then every menu closed with quick go under the setup root. */
void func0f17f428(void);
MenuItemHandlerResult menuhandlerQuickTeamSeparator(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerPlayerTeam(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpNumberOfSimulants(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpSimulantsPerTeam(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult mpQuickTeamSimulantDifficultyHandler(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult menuhandlerMpFinishedSetup(s32 operation, struct menuitem *item, union handlerdata *data);

/* Presets and saved setups (mpsetupmenu_saved.cpp). */
extern struct menudialogdef g_MpLoadPresetMenuDialog;
extern struct menudialogdef g_MpLoadSettingsMenuDialog;
extern struct menudialogdef g_MpSaveSetupNameMenuDialog;
extern struct menudialogdef g_MpSaveSetupExistsMenuDialog;
/* For every player with an open menu: pops until no scenario options, simulant editor or save dialog is open. */
void mpCloseDialogsForNewSetup(void);
/* A row of the merged arena table the lists may offer: a stage, its feature unlocked, a real name. */
s32 mpArenaIndexIsUsable(s32 index);
MenuDialogHandlerResult mpLoadSettingsDialogHandler(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
MenuItemHandlerResult mpLoadSettingsMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
char *mpMenuTextMpconfigMarquee(struct menuitem *item);
char *mpMenuTextSetupName(struct menuitem *item);
MenuItemHandlerResult menuhandlerMpSaveSettings(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpSetupName(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpSaveSetupOverwrite(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult menuhandlerMpSaveSetupCopy(s32 operation, struct menuitem *item, union handlerdata *data);

/* The arena list (mpsetupmenu_arena.cpp): seven groups of the merged arena table, each its first index and
 * name text; bit g of g_ArenaGroupCollapsed set = group g collapsed. */
#define MP_ARENA_GROUPS 7
typedef struct mparenagroup {
	s32 first;
	s32 name;
} mparenagroup;
extern const mparenagroup g_ArenaGroupDefs[MP_ARENA_GROUPS];
extern u8 g_ArenaGroupCollapsed;
extern struct menudialogdef g_MpArenaMenuDialog;
MenuItemHandlerResult mpArenaMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
/* The first usable arena with the setup's stage number, else a newline. */
char *mpMenuTextArenaName(struct menuitem *item);

/* Weapon sets, slots and the random weapons (mpsetupmenu_weapons.cpp). */
extern struct menudialogdef g_MpWeaponsMenuDialog;
extern struct menudialogdef g_MpQuickTeamWeaponsMenuDialog;
extern struct menudialogdef g_MpSelectRandomWeaponsMenuDialog;
MenuItemHandlerResult menuhandlerMpWeaponSetDropdown(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpWeaponSlot(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpSelectRandomWeapons(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult menuhandlerMpAutoRandomWeapon(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult mpSelectRandomWeaponListHandler(s32 operation, struct menuitem *item,
	union handlerdata *data);
char *mpMenuTextWeaponSetName(struct menuitem *item);
char *mpMenuTextWeaponNameForSlot(struct menuitem *item);

/* The soundtrack and the tune list (mpsetupmenu_music.cpp). */
extern struct menudialogdef g_MpSoundtrackMenuDialog;
extern struct menudialogdef g_MpSelectTunesMenuDialog;
char *mpMenuTextSelectTuneOrTunes(struct menuitem *item);
char *mpMenuTitleSelectTuneOrTunes(struct menudialogdef *dialogdef);
char *mpMenuTextCurrentTrack(struct menuitem *item);
MenuItemHandlerResult menuhandlerMpMultipleTunes(s32 operation, struct menuitem *item, union handlerdata *data);
MenuDialogHandlerResult menudialogMpSelectTune(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
MenuItemHandlerResult mpSelectTuneListHandler(s32 operation, struct menuitem *item, union handlerdata *data);

/* Limits, handicaps and the lock (mpsetupmenu_limits.cpp). */
extern struct menudialogdef g_MpLimitsMenuDialog;
extern struct menudialogdef g_MpHandicapsMenuDialog;
MenuItemHandlerResult menuhandlerMpTimeLimitSlider(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpScoreLimitSlider(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpTeamScoreLimitSlider(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult menuhandlerMpRestoreScoreDefaults(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult menuhandlerMpHandicapPlayer(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpRestoreHandicapDefaults(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult menuhandlerMpLock(s32 operation, struct menuitem *item, union handlerdata *data);
char *mpMenuTextHandicapPlayerName(struct menuitem *item);

/* The position the add/change simulant list remembers, per menu player. */
u32 mpsetupmenuSlotCount(void);
/* The profile the simulant marquee describes (18: none), per menu player. */
u32 mpsetupmenuDescIndex(void);

/* Statistics texts: bounded writes of the forms the statistics rows show. */
void mpFormatDamageValue(char *dst, u32 dstsize, u32 tenths);
void mpFormatAmmoUsed(char *dst, u32 dstsize, u32 ammo);
void mpFormatPlayTime(char *dst, u32 dstsize, u32 seconds);
/* A body that carries its own head: body numbers from 152, or a catalog body flagged complete. */
s32 mpBodyHasIntegratedHead(s32 mpbodynum);

MenuItemHandlerResult mpPlayerNameMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult mpTeamNameMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult mpCharacterBodyListHandler(s32 operation, struct menuitem *item, union handlerdata *data);
/* The character preview's body and head (list indices), per menu player: the configuration's when the character
 * dialog opens or a body or head is chosen, the highlighted body's with its default head while the list moves. */
s32 mpsetupmenuPreviewBodyNum(void);
s32 mpsetupmenuPreviewHeadNum(void);
/* The preview model's placement for the body (on set and prefocus) and the head (on set and focus). */
MenuItemHandlerResult mpCharacterBodyMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult mpCharacterHeadMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpCharacterHead(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpControlStyle(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpControlCheckbox(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpDisplayOptionCheckbox(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult menuhandlerMpSavePlayer(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult mpLoadPlayerMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpQuickTeamOption(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpDropOut(s32 operation, struct menuitem *item, union handlerdata *data);
/* The hub's Quick Team: the mode dialog as the setup root (it shares the pool's slot with the hub). */
MenuItemHandlerResult menuhandlerMpQuickTeam(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpAdvancedSetup(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpSimulantSlot(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpAddSimulant(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult mpAddChangeSimulantMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult mpBotDifficultyMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpClearAllSimulants(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpCheckboxOption(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpTeamsEnabled(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpTeamSlot(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpTwoTeams(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpThreeTeams(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpFourTeams(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpMaximumTeams(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpHumansVsSimulants(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpHumanSimulantPairs(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult menuhandlerMpTeamNameSlot(s32 operation, struct menuitem *item, union handlerdata *data);
char *mpMenuTextSavePlayerOrCopy(struct menuitem *item);
char *mpMenuTextTeamName(struct menuitem *item);
char *mpMenuTextSimulantName(struct menuitem *item);
char *mpMenuTitleStatsForPlayerName(struct menudialogdef *dialogdef);
MenuDialogHandlerResult menudialogCombatSimulator(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
MenuDialogHandlerResult menudialogMpGameSetup(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
MenuDialogHandlerResult menudialogMpQuickGo(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data);
/* Of the first limit simulant profiles, those unlocked in order: the profile at list position pos (-1 past the
 * end), their number in *count. */
s32 mpUnlockedBotProfileAt(s32 pos, s32 limit, s32 *count);
MenuDialogHandlerResult menudialogMpReady(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data);

#ifdef __cplusplus
}
#endif

#endif
