#ifndef QV_GAME_TRAINING_MENUS_H
#define QV_GAME_TRAINING_MENUS_H
/*
 * The training facility's information terminals and dialogs: the bios of
 * characters, miscellaneous subjects and hangar entries that unlock with
 * completed solo stages, the tour flag, and the console dialogs of the
 * firing range, bios and hangar under MENUROOT_TRAINING with their handlers
 * and text providers (the device and holo dialogs are in
 * game/training_devices.h).
 */
#include "types.h"
#include "game/menu.h"

#ifdef __cplusplus
extern "C" {
#endif

struct menuitem;
struct menudialogdef;
union handlerdata;

// [SECTION] bios

/* Text ids of a character bio. */
struct chrbio {
	u32 name;
	u32 race;
	u32 age;
	u32 description;
};

struct miscbio {
	u32 name;
	u32 description;
};

/* A hangar name text holds the title, a '|' and a sub-heading. */
struct hangarbio {
	u32 name;
	u32 description;
};

#define CI_NUM_CHRBIOS 10
#define CI_NUM_MISCBIOS 4
#define CI_NUM_HANGARBIOS 23
/* Hangar bios 0-13 are locations, 14-22 vehicles. */
#define CI_LAST_LOCATION_BIO 13

/* Selected slot of the character-then-misc list and of the hangar list. */
extern u8 g_ChrBioSlot;
extern u8 g_HangarBioSlot;

/* Solo stage index 0-20 has a best time at any difficulty; above 20 never. */
s32 ciIsStageComplete(s32 stageindex);
/* Game-file flag 36: until set, the exercise terminals open nothing. */
s32 ciIsTourDone(void);

s32 ciIsChrBioUnlocked(u32 bodynum);
struct chrbio *ciGetChrBioByBodynum(u32 bodynum);
s32 ciGetNumUnlockedChrBios(void);
s32 ciGetChrBioBodynumBySlot(s32 slot);
char *ciGetChrBioDescription(void);

struct miscbio *ciGetMiscBio(s32 index);
s32 ciIsMiscBioUnlocked(s32 index);
s32 ciGetNumUnlockedMiscBios(void);
s32 ciGetMiscBioIndexBySlot(s32 slot);
char *ciGetMiscBioDescription(void);

struct hangarbio *ciGetHangarBio(s32 index);
s32 ciIsHangarBioUnlocked(u32 bioindex);
s32 ciIsHangarBioAVehicle(s32 index);
s32 ciGetNumUnlockedLocationBios(void);
s32 ciGetNumUnlockedHangarBios(void);
s32 ciGetHangarBioIndexBySlot(s32 slot);
char *ciGetHangarBioDescription(void);
/* The vehicle model's file number of hangar bio index 14-22; 0 for any other index. */
s32 ciGetHangarBioVehicleFilenum(s32 index);

// [SECTION] dialogs

extern struct menudialogdef g_FrWeaponListMenuDialog;
extern struct menudialogdef g_FrDifficultyMenuDialog;
extern struct menudialogdef g_FrTrainingInfoPreGameMenuDialog;
extern struct menudialogdef g_FrTrainingInfoInGameMenuDialog;
extern struct menudialogdef g_FrCompletedMenuDialog;
extern struct menudialogdef g_FrFailedMenuDialog;
extern struct menudialogdef g_BioListMenuDialog;
extern struct menudialogdef g_BioProfileMenuDialog;
extern struct menudialogdef g_BioTextMenuDialog;
extern struct menudialogdef g_HangarListMenuDialog;
extern struct menudialogdef g_HangarLocationDetailsMenuDialog;
extern struct menudialogdef g_HangarVehicleDetailsMenuDialog;
extern struct menudialogdef g_HangarVehicleHolographMenuDialog;
extern struct menudialogdef g_NowSafeMenuDialog;
extern struct menuitem g_HangarDetailsMenuItems[];

struct menudialogdef *ciGetFrWeaponListMenuDialog(void);

/* Seconds of `frames` as the result dialogs show them: from a minute on
 * "Mm Ss\n" with the seconds rounded up (a rounded 60 carries into the
 * minute), below "S.SSs\n". Writes at most size bytes; returns buffer. */
char *trainingFormatTimeTaken(s32 frames, char *buffer, u32 size);

MenuItemHandlerResult frWeaponListMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult frDifficultyMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult frDetailsOkMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult frAbortMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerFrFailedContinue(s32 operation, struct menuitem *item, union handlerdata *data);
MenuDialogHandlerResult frTrainingInfoMenuDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
MenuDialogHandlerResult frTrainingStatsMenuDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
MenuItemHandlerResult ciOfficeInformationMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult ciHangarInformationMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuDialogHandlerResult ciCharacterProfileMenuDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
MenuDialogHandlerResult ciHangarHolographMenuDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);

char *frMenuTextFailReason(struct menuitem *item);
char *frMenuTextDifficultyName(struct menuitem *item);
char *frMenuTextWeaponName(struct menuitem *item);
char *frMenuTextScoreValue(struct menuitem *item);
char *frMenuTextTargetsDestroyedValue(struct menuitem *item);
char *frMenuTextAccuracyValue(struct menuitem *item);
char *frMenuTextTimeTakenValue(struct menuitem *item);
char *frMenuTextGoalScoreLabel(struct menuitem *item);
char *frMenuTextGoalScoreValue(struct menuitem *item);
char *frMenuTextMinAccuracyOrTargetsLabel(struct menuitem *item);
char *frMenuTextMinAccuracyOrTargetsValue(struct menuitem *item);
char *frMenuTextTimeLimitLabel(struct menuitem *item);
char *frMenuTextTimeLimitValue(struct menuitem *item);
char *frMenuTextAmmoLimitLabel(struct menuitem *item);
char *frMenuTextAmmoLimitValue(struct menuitem *item);
char *ciMenuTextChrBioName(struct menuitem *item);
char *ciMenuTextChrBioAge(struct menuitem *item);
char *ciMenuTextChrBioRace(struct menuitem *item);
char *ciMenuTextMiscBioName(struct menudialogdef *dialogdef);
char *bioMenuTextName(struct menudialogdef *dialogdef);
char *ciMenuTextHangarBioSubheading(struct menuitem *item);

#ifdef __cplusplus
}
#endif

#endif
