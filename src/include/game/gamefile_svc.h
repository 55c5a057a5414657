#ifndef QV_GAME_GAMEFILE_SVC_H
#define QV_GAME_GAMEFILE_SVC_H
/*
 * What the solo game file reads and writes of the live settings and the
 * front end: per-slot player options (slots 0-5), the global display and
 * subtitle options, volumes and the sound mode, challenge completions, the
 * firing range's found weapons, the cheats and the file manager's refresh
 * flags. Modules not built yet answer through weak stand-ins
 * (src/game/stage/gamefile_standins.cpp) that keep what they are given.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OPTION_SLOTS 6

s32 optionsGetForwardPitch(s32 slot);
void optionsSetForwardPitch(s32 slot, s32 enable);
s32 optionsGetAutoAim(s32 slot);
void optionsSetAutoAim(s32 slot, s32 enable);
s32 optionsGetAimControl(s32 slot);
void optionsSetAimControl(s32 slot, s32 enable);
s32 optionsGetSightOnScreen(s32 slot);
void optionsSetSightOnScreen(s32 slot, s32 enable);
s32 optionsGetLookAhead(s32 slot);
void optionsSetLookAhead(s32 slot, s32 enable);
s32 optionsGetAmmoOnScreen(s32 slot);
void optionsSetAmmoOnScreen(s32 slot, s32 enable);
s32 optionsGetHeadRoll(s32 slot);
void optionsSetHeadRoll(s32 slot, s32 enable);
s32 optionsGetShowGunFunction(s32 slot);
void optionsSetShowGunFunction(s32 slot, s32 enable);
s32 optionsGetAlwaysShowTarget(s32 slot);
void optionsSetAlwaysShowTarget(s32 slot, s32 enable);
s32 optionsGetShowZoomRange(s32 slot);
void optionsSetShowZoomRange(s32 slot, s32 enable);
s32 optionsGetShowMissionTime(s32 slot);
void optionsSetShowMissionTime(s32 slot, s32 enable);
s32 optionsGetPaintball(s32 slot);
void optionsSetPaintball(s32 slot, s32 enable);
s32 optionsGetControlMode(s32 slot);
void optionsSetControlMode(s32 slot, s32 mode);

s32 optionsGetInGameSubtitles(void);
void optionsSetInGameSubtitles(s32 enable);
s32 optionsGetCutsceneSubtitles(void);
void optionsSetCutsceneSubtitles(s32 enable);
u8 optionsGetScreenSplit(void);
void optionsSetScreenSplit(u8 split);
s32 optionsGetScreenRatio(void);
void optionsSetScreenRatio(s32 ratio);
s32 optionsGetScreenSize(void);
void optionsSetScreenSize(s32 size);
u16 optionsGetMusicVolume(void);
void optionsSetMusicVolume(u16 volume);

extern u16 g_SfxVolume;
void sndSetSfxVolume(u16 volume);
extern s32 g_SoundMode;
void sndSetSoundMode(s32 mode);
/* The video resolution mode (1: high resolution). */
extern s32 g_ViRes;

void challengeSetCompletedByAnyPlayerWithNumPlayers(s32 challenge, s32 numplayers, s32 completed);
s32 challengeIsCompletedByAnyPlayerWithNumPlayers(s32 challenge, s32 numplayers);
void challengeDetermineUnlockedFeatures(void);
void frSetWeaponFound(s32 weapon);
s32 frIsWeaponFound(s32 weapon);
void cheatsInit(void);
/* Per-file-type refresh flags of the file manager; entry 0 is the solo game files. */
extern u8 var80075bd0[4];

#ifdef __cplusplus
}
#endif

#endif
