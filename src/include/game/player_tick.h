#ifndef QV_GAME_PLAYER_TICK_H
#define QV_GAME_PLAYER_TICK_H
/*
 * The player's frame and what it drives: the per-frame tick of the current
 * player, its collision geometry, the screen effects (fades, damage flash,
 * health bar, explosions, shake), pausing, the scripted tick modes (opening,
 * warps, swirl, teleport, auto-walk) and the placement of the camera.
 *
 * Tick modes (`g_Vars.tickmode`, shared by all players) are written only by
 * playerSetTickMode. Times ending in 60 are 60ths of a second.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

struct prop;
typedef s16 RoomNum;

#define TICKMODE_OPENING  0
#define TICKMODE_NORMAL   1
#define TICKMODE_WARP     3
#define TICKMODE_MPSWIRL  4
#define TICKMODE_CUTSCENE 6
#define TICKMODE_AUTOWALK 7

#define CAMERAMODE_EYE    0
#define CAMERAMODE_FIXED  1
#define CAMERAMODE_EYESPY 2

#define VISIONMODE_SLAYERROCKET 2
#define VISIONMODE_NORMAL       3

#define DEVICE_EYESPY    0x04
#define DEVICE_SUICIDEPILL 0x20

#define STAGE_TRAINING 0x26

// [SECTION] frame

extern s32 g_PlayersWithControl[4];
extern s32 g_PlayerTriggerAxFadeIn;
extern s32 g_PlayerInvincible;
/* The warp latch of the AI lists: 0 after the player reset, 1 once a list arms it, 2 when a warp begun while it
 * was 1 has placed its camera. */
extern u32 var8007073c;
/* The stage-intro skip state the AI fade commands read: 2 while the fade to black of a skipped intro runs (they
 * leave the screens alone then), 0 after the player reset. */
extern u32 var8007074c;

void playerTick(s32 allowbuttons);
/* The y below which a living player in normal play dies. */
f32 playerGetKillPlaneY(void);
u32 playerGetMissionTime(void);

// [SECTION] collision geometry

void playerSetPerimEnabled(struct prop *prop, s32 enable);
void playerUpdatePerimInfo(void);
s32 playerUpdateGeometry(struct prop *prop, u8 **start, u8 **end);
void playerGetBbox(struct prop *prop, f32 *radius, f32 *ymax, f32 *ymin);
s32 playerTickBeams(struct prop *prop);

// [SECTION] screen effects

typedef struct damagetype {
	f32 flashstartframe;
	f32 flashfullframe;
	f32 flashendframe;
	f32 maxalpha;
	s32 red;
	s32 green;
	s32 blue;
} damagetype;

typedef struct healthdamagetype {
	s32 openendframe;
	s32 updatestartframe;
	s32 updateendframe;
	s32 closestartframe;
	s32 closeendframe;
} healthdamagetype;

extern const damagetype g_DamageTypes[8];
extern const healthdamagetype g_HealthDamageTypes[8];

void playerSetFadeColour(s32 r, s32 g, s32 b, f32 frac);
void playerAdjustFade(f32 maxfadetime, s32 r, s32 g, s32 b, f32 frac);
void playerSetFadeFrac(f32 maxfadetime, f32 frac);
s32 playerIsFadeComplete(void);
void playerUpdateColourScreenProperties(void);
Gfx *playerDrawFade(Gfx *gdl, s32 r, s32 g, s32 b, f32 frac);
Gfx *playerDrawStoredFade(Gfx *gdl);
void playerStartChrFade(f32 duration60, f32 targetfrac);
void playerTickChrFade(void);
void playerDisplayDamage(void);
void playerDisplayHealth(void);
f32 playerGetHealthBarHeightFrac(void);
s32 playerIsHealthVisible(void);
f32 playerGetHealthFrac(void);
f32 playerGetShieldFrac(void);
void playerSetShieldFrac(f32 frac);
void playerTickDamageAndHealth(void);
void playerDisplayShield(void);
void playerCheckIfShotInBack(s32 attackerplayernum, f32 x, f32 z);
void playerSurroundWithExplosions(s32 delay);
void playerTickExplode(void);
void playerUpdateShake(void);

// [SECTION] pause

void playerPause(s32 root);
void playerTickPauseMenu(void);
void playerUnpause(void);
void playerStopAudioForPause(void);
Gfx *player0f0baf84(Gfx *gdl);

// [SECTION] scripted modes

typedef struct warpparams {
	u32 unk00;
	coord pos;
	f32 look[2];
	s32 pad;
} warpparams;

extern s16 g_WarpType1Pad;
extern warpparams *g_WarpType2Params;
extern s32 g_WarpType2HasDirection;
extern s32 g_WarpType2Arg2;
extern f32 g_WarpType3PosAngle;
extern f32 g_WarpType3RotAngle;
extern f32 g_WarpType3Range;
extern f32 g_WarpType3Height;
extern f32 g_WarpType3MoreHeight;
extern s32 g_WarpType3Pad;
extern f32 g_MpSwirlAngleDegrees;
extern f32 g_MpSwirlRotateSpeed;
extern f32 g_MpSwirlForwardSpeed;
extern f32 g_MpSwirlDistance;

void playerSetTickMode(s32 tickmode);
void playerBeginAxFadeIn(void);
void player0f0b9a20(void);
void playersBeginMpSwirl(void);
void playerPrepareWarpType1(s16 pad);
void playerPrepareWarpType2(warpparams *cmd, s32 hasdir, s32 arg2);
void playerPrepareWarpType3(f32 posangle, f32 rotangle, f32 range, f32 height1, f32 height2, s32 padnum);
void playerExecutePreparedWarp(void);
void playerTickTeleport(f32 *aspectratio);
f32 playerGetTeleportFovY(void);
void playerAutoWalk(s16 aimpad, u8 walkspeed, u8 turnspeed, u8 lookup, u8 dist);
void playerTickAutoWalk(void);
void playerTickMpSwirl(void);

// [SECTION] cutscene playback

extern s32 g_CutsceneCurAnimFrame240;
extern s32 g_CutsceneFrameOverrun240;
extern f32 g_CutsceneBlurFrac;
extern s32 g_CutsceneTweenDuration60;
extern f32 g_CutsceneTweenFrac;

void playerStartCutscene(s16 animnum);
void playerStartCutscene2(void);
void playerTickCutscene(s32 allowbuttons);
void playerEndCutscene(void);
void playerReorientForCutsceneStop(s32 tweenduration60);
f32 playerGetCutsceneBlurFrac(void);

// [SECTION] camera placement

void playerSetCameraMode(s32 mode);
void playerSetCamProperties(coord *pos, coord *up, coord *look, s32 room);
void playerSetCamPropertiesWithRoom(coord *pos, coord *up, coord *look, s32 room);
void playerSetCamPropertiesWithoutRoom(coord *pos, coord *up, coord *look, s32 room);
void playerClearMemCamRoom(void);
void playersClearMemCamRoom(void);
void player0f0c1840(coord *pos, coord *up, coord *look, coord *pos2, RoomNum *rooms2);
void player0f0c1ba4(coord *pos, coord *up, coord *look, coord *memcampos, s32 memcamroom);
void player0f0c1bd8(coord *pos, coord *up, coord *look);

// [SECTION] what the frame calls of its neighbours

struct weaponobj;
void playerLaunchSlayerRocket(struct weaponobj *rocket);

void playerTickChrBody(void);
void playerRemoveChrBody(void);
void playersTickAllChrBodies(void);
void playerDie(s32 force);
void playerDieByShooter(s32 shooter, s32 force);

#ifdef __cplusplus
}
#endif

#endif
