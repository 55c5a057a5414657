#ifndef QV_GAMESETTINGS_H
#define QV_GAMESETTINGS_H
/*
 * Game-wide settings: the Game.* keys and two Debug.* keys, registered
 * before main runs, and the values derived from them once the file is read.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct extplayerconfig {
	f32 fovy;
	f32 fovzoommult;
	s32 fovzoom;
	s32 mouseaimmode;
	f32 mouseaimspeedx;
	f32 mouseaimspeedy;
	f32 radialmenuspeed;
	f32 crosshairsway;
	s32 crouchmode;
	s32 extcontrols;
	u32 crosshaircolour;
	u32 crosshairsize;
	s32 crosshairhealth;
	s32 usereloads;
	f32 jumpheight;
} extplayerconfig;

#define MAX_EXT_PLAYERS 8

extern s32 g_OsMemSizeMb;
extern s32 g_HudCenter;
extern s32 g_MenuMouseControl;
extern f32 g_ViShakeIntensityMult;
extern s32 g_TickRateDiv;
extern s32 g_TickExtraSleep;
extern s32 g_SkipIntro;
extern s32 g_MusicDisableMpDeath;
extern s32 g_BgunAxMuzzleFlashes;
extern s32 g_JumpLoggingEnabled;
extern s32 g_InteractCastDebugDraw;
extern s32 g_HudAlignModeL;
extern s32 g_HudAlignModeR;
extern extplayerconfig g_PlayerExtCfg[MAX_EXT_PLAYERS];

/* The console-style memory size (bytes) the game heap is allocated with. */
extern u32 osMemSize;

void gameConfigInit(void);
void gameInit(void);

#ifdef __cplusplus
}
#endif

#endif
