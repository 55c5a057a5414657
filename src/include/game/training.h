#ifndef QV_GAME_TRAINING_H
#define QV_GAME_TRAINING_H
/*
 * Training on the training stage. The firing range: its session record, the
 * data segment of weapon, target and help scripts, the 18 targets, ratings
 * and found weapons of the game file, and the HUD read-out of a session.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct prop;
struct defaultobj;

// [SECTION] firing range

#define FR_NUM_TARGETS 18
#define FR_NUM_PADS 31
#define FR_ROOM 10
#define FR_TERMINAL_TAG 127
#define FR_DOOR_TAG 145
#define FR_SCRIPT_NEVER 15300

#define FR_FAIL_NONE 0
#define FR_FAIL_AMMO 1
#define FR_FAIL_TIME 2
#define FR_FAIL_TARGETS 3
#define FR_FAIL_ACCURACY 4

#define FR_MENUTYPE_FAILED 2
#define FR_MENUTYPE_COMPLETED 3

/* Target flags. */
#define FRTARGETFLAG_BRONZE 0x01
#define FRTARGETFLAG_SILVER 0x02
#define FRTARGETFLAG_GOLD 0x04
#define FRTARGETFLAG_ROTATEONCLOAK 0x08
#define FRTARGETFLAG_TURNEDAWAY 0x10
#define FRTARGETFLAG_ONEHITEXPLODE 0x20
#define FRTARGETFLAG_VAZADIRO 0x40
#define FRTARGETFLAG_INVINCIBLE 0x80

typedef struct frtarget {
	u8 inuse : 1;
	u8 active : 1;
	u8 destroyed : 1;
	u8 scriptenabled : 1;
	u8 rotating : 1;
	u8 rotateoncloak : 1;
	u8 frpadindex : 2;
	u8 maxdamage;
	u8 scriptindex;
	struct prop *prop;
	coord dstpos;
	s32 scriptsleep;
	s32 timeuntilrotate;
	f32 travelspeed;
	u8 damage;
	u8 scriptoffset;
	f32 rotatespeed;
	f32 angle;
	f32 rotatetoangle;
	u8 flags;
	u8 silent;
	u8 donestopsound;
	u8 travelling;
	s8 frpadnum;
	s32 invincibletimer;
} frtarget;

typedef struct frdata {
	u8 maxactivetargets;
	u16 goalscore;
	u8 goaltargets;
	u8 timelimit;
	u8 ammolimit;
	u8 sdgrenadelimit;
	u8 goalaccuracy;
	f32 speed;
	frtarget targets[FR_NUM_TARGETS];
	u8 difficulty;
	s32 timetaken;
	s32 score;
	u8 numtargets;
	u8 targetsdestroyed;
	u16 slot;
	u16 numshots;
	u8 numshotssincetopup;
	u8 failreason;
	u16 numhitsbullseye;
	u16 numhitsring1;
	u16 numhitsring2;
	u16 numhitsring3;
	s8 menucountdown;
	u8 menutype : 3;
	u8 donelighting : 1;
	u8 donealarm : 1;
	u8 ammohasgrace : 1;
	u8 helpscriptindex;
	u8 helpscriptoffset;
	u8 helpscriptenabled;
	s32 helpscriptsleep;
	u8 padindexoffset;
	u8 feedbackzone;
	s8 feedbackttl;
	s16 proxyendtimer;
	s16 ammoextra;
	s16 sdgrenadeextra;
} frdata;

extern frdata g_FrData;
extern u8 *g_FrRomData;
extern u16 *g_FrScriptOffsets;
extern u8 g_FrDataLoaded;
/* A session is running (the stage loop, the gun and the active menu read it as an s32). */
extern s32 g_FrIsValidWeapon;
extern u8 g_FrNumSounds;
extern s32 g_FrWeaponNum;
extern const u8 g_FrPads[FR_NUM_PADS];

/* Session, ratings and the weapon list (training_range.cpp). */
s32 frIsWeaponFound(s32 weapon);
void frSetWeaponFound(s32 weapon);
s32 frIsWeaponAvailable(s32 weapon);
s32 frGetWeaponBySlot(s32 slot);
s32 frGetNumWeaponsAvailable(void);
s32 frGetSlot(void);
void frSetSlot(s32 slot);
s32 frGetDifficulty(void);
void frSetDifficulty(s32 difficulty);
s32 frGetWeaponIndexByWeapon(s32 weapon);
s32 frGetWeaponScriptIndex(s32 weapon);
s32 ciGetFiringRangeScore(s32 weaponindex);
void frSaveScoreIfBest(s32 weaponindex, s32 rating);
char *frGetWeaponDescription(void);
s32 ciIsStageComplete(s32 stageindex);
s32 func0f19cbcc(s32 weapon);
void frReset(void);
void frInitDefaults(void);
s32 frLoadData(void);
s32 frInitAmmo(s32 weaponnum);
void frBeginSession(s32 weapon);
void frEndSession(s32 hidetargets);
void frInitLighting(void);
void frRestoreLighting(void);
void frTick(void);
void frIncrementNumShots(void);
s32 frIsInTraining(void);
frdata *frGetData(void);
f32 frGetAccuracyValue(void);
s32 frWasTooInaccurate(void);
s32 frIsAmmoWasted(void);
void frSetCompleted(void);
void frSetFailReason(s32 reason);
/* The goal check of a frame: 1 when the session ended (completed or failed). */
s32 frCheckGoals(void);

/* Segment, interpreters and targets (training_scripts.cpp). */
/* Takes a copy of a segment of len bytes and indexes its scripts; 0 when it is refused. */
s32 frSetSegment(const u8 *data, u32 len);
void frSetTargetProps(void);
s32 frResolveFrPad(s32 operand);
void frExecuteWeaponScript(s32 scriptindex);
s32 frExecuteTargetScript(s32 targetnum);
void frExecuteHelpScript(void);
s32 frTargetIsAtScriptStart(s32 targetnum);
char *frGetInstructionalText(s32 index);
void frResetTarget(s32 targetnum);
void frInitTargets(void);
void frHideAllTargets(void);
void frSilenceTravellingTargets(void);
void frCalculateHit(struct defaultobj *obj, coord *hitpos, f32 veravocharge);
void frDestroyTarget(s32 targetnum, s32 withbonus);
void frTargetsDamagePass(void);
void frTargetsMovementPass(void);
s32 frIsTargetOneHitExplodable(struct prop *prop);
f32 frGetTargetAngleToPos(coord *targetpos, f32 targetangle, coord *pos);
s32 frIsTargetFacingPos(struct prop *prop, coord *pos);
struct prop *frChooseAutogunTarget(coord *autogunpos);
s32 frChooseVazadiroTarget(void);
void func0f1a0924(struct prop *prop);

/* HUD (training_hud.cpp). */
s32 frFormatTime(char *buffer);
s32 frGetHudMiddleSubtext(char *buffer);
void frGetScoreValue(char *buffer);
void frGetGoalScoreText(char *buffer);
s32 frGetFeedback(char *scorebuffer, char *zonebuffer);
f32 frGetAccuracy(char *buffer);
s32 frGetMinAccuracy(char *buffer, f32 accuracy);
void frGetTargetsDestroyedValue(char *buffer);
void frGetGoalTargetsText(char *buffer);
Gfx *frRenderHud(Gfx *gdl);

// [SECTION] end of firing range

#ifdef __cplusplus
}
#endif

#endif
