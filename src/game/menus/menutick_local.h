#ifndef QV_GAME_MENUTICK_LOCAL_H
#define QV_GAME_MENUTICK_LOCAL_H
/*
 * What the menu tick calls of its neighbours that have no public header of
 * their own yet. The ones not built yet have weak least forms in
 * menutick_standins.cpp.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct menudialogdef;
struct trainingdata;

/* Multiplayer setup: a player enters the setup (silent: no sound). */
void func0f17fcb0(s32 silent);
/* Multiplayer end of match: the end dialog of one human slot. */
void mpPushEndscreenDialog(u32 playernum, u32 slot);
/* Solo missions: the decision after the co-op end screens; stage unlocks. */
void endscreenPushSolo(void);
s32 isStageDifficultyUnlocked(s32 stageindex, s32 difficulty);
/* The GUI's solo room (the combat simulator's lobby) back in solo mode. */
void qvguiSoloRoomReturn(void);
/* The GUI's solo room is open (the combat simulator's room in place of its hub). */
s32 qvguiSoloRoomIsActive(void);
/* The weapon code takes back the gun memory the menu preview borrowed. */
void bgunFreeGunMem(void);
/* Device training's state; byte 0 bit 0 is set while a session runs. */
struct trainingdata *dtGetData(void);
/* The multiplayer match's network side (src/game/mplayer). */
s32 mpNetMaxClients(void);
s32 mpNetClientState(s32 client);

extern struct menudialogdef g_CombatSimulatorMenuDialog;
extern struct menudialogdef g_MpQuickGoMenuDialog;
extern struct menudialogdef g_MpReadyMenuDialog;

#ifdef __cplusplus
}
#endif

#endif
