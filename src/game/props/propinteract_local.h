#ifndef QV_GAME_PROPINTERACT_LOCAL_H
#define QV_GAME_PROPINTERACT_LOCAL_H
/*
 * What the use action calls of the training hub, the match scenarios and the weapon pickup message
 * (propinteract_standins.cpp until those land), and the menu dialogs it opens.
 */
#include "types.h"

struct chrdata;
struct prop;
struct menudialogdef;
struct trainingdata;

extern "C" {
s32 ciIsTourDone(void);
struct trainingdata *dtGetData(void);
struct trainingdata *getHoloTrainingData(void);
s32 frIsInTraining(void);
void scenarioHandleActivatedProp(struct chrdata *chr, struct prop *prop);
void currentPlayerQueuePickupWeaponHudmsg(u32 weaponnum, s32 dual);

extern struct menudialogdef g_DtDetailsMenuDialog;
extern struct menudialogdef g_DtListMenuDialog;
extern struct menudialogdef g_HtDetailsMenuDialog;
extern struct menudialogdef g_HtListMenuDialog;
extern struct menudialogdef g_FrTrainingInfoInGameMenuDialog;
extern struct menudialogdef g_FrWeaponListMenuDialog;
extern struct menudialogdef g_BioListMenuDialog;
extern struct menudialogdef g_CheatsMenuDialog;
extern struct menudialogdef g_FrWeaponsAvailableMenuDialog;
extern struct menudialogdef g_HangarListMenuDialog;
extern struct menudialogdef g_CiMenuViaPcMenuDialog;
}

#endif
