#ifndef QV_GAME_CHRACTION_H
#define QV_GAME_CHRACTION_H
/*
 * A character's life from frame to frame: the frame tick that decides
 * drawing and animation (chr_tick.cpp), the root-motion callback with its
 * collision and ground following (chr_move.cpp), the action state machine
 * with its stack guard and corpse census (chraction.cpp), the simple
 * actions (chraction_stand.cpp, chraction_move.cpp), the firing helpers
 * the actions share (chraction_fire.cpp), the attack actions
 * (chraction_attack.cpp), the angle, distance and sighting
 * records (chr_perception.cpp) and the arrival tests (chr_arrive.cpp).
 *
 * Order of one frame: the prop pass calls chraTickBg once, then chrTick for
 * every active character prop in each player's view; the first chrTick of
 * a frame runs chraTick (AI list, then the action's tick), every chrTick
 * advances the animation, whose root motion reaches chr0f01f378.
 */
#include "types.h"
#include "game/chr.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

struct model;
struct modelnode;

// [SECTION] animation numbers the actions play

#define ANIM_TWO_GUN_HOLD           1
#define ANIM_KNEEL_TWO_HANDED_GUN   8
#define ANIM_0028                   40
#define ANIM_RUNNING_TWOHANDGUN     42
#define ANIM_SURRENDER_002E         46
#define ANIM_SURRENDER_002F         47
#define ANIM_003A                   58
#define ANIM_003B                   59
#define ANIM_003F                   63
#define ANIM_0040                   64
#define ANIM_KNEEL_SHOOT_RIGHT_HAND 75
#define ANIM_RUNNING_ONEHANDGUN     89
#define ANIM_0068                   104
#define ANIM_006A                   106
#define ANIM_006B                   107
#define ANIM_SNEEZE                 159
#define ANIM_00C0                   192
#define ANIM_013E                   318
#define ANIM_RELOAD_0209            521
#define ANIM_0237                   567
#define ANIM_SNIPING_GETDOWN        617
#define ANIM_SNIPING_ONGROUND       618
#define ANIM_SNIPING_GETUP          619
#define ANIM_0328                   808
#define ANIM_0392                   914
#define ANIM_ZOZEVO_RUNNING         916

/* chrStartAnim flags. */
#define CHRANIMFLAG_FLIP          0x01
#define CHRANIMFLAG_MOVEWHENINVIS 0x02
#define CHRANIMFLAG_PAUSEATEND    0x04
#define CHRANIMFLAG_COMPLETED     0x08
#define CHRANIMFLAG_SLOWUPDATE    0x10
#define CHRANIMFLAG_LOCKPOS       0x40
#define CHRANIMFLAG_REVERSE       0x80

/* The full turn and half turn the character code wraps with (not 2π). */
#define CHR_TURN     6.282185f
#define CHR_HALFTURN 3.1410925f

// [SECTION] frame tick (chr_tick.cpp)

extern chrdata *g_CurModelChr;
/* Dead and alive characters drawn in this frame pass; the prop pass zeroes them before the characters tick. */
extern s32 var8009cdac;
extern s32 var8009cdb0;

s32 chrTick(prop *prop);
s32 chr0f024b18(struct model *model, struct modelnode *node);
s32 chr0f028d50(prop *start, prop *target, struct modelnode *node, struct model *model, s32 *total);
s32 chr0f028e18(struct prop *prop, struct modelnode *node, struct model *model, struct prop *rootprop);
s32 chr0f028e6c(s32 index, struct prop *prop, struct prop **propptr, struct modelnode **nodeptr, struct model **modelptr);

// [SECTION] movement and collision (chr_move.cpp)

s32 chr0f01f378(struct model *model, coord *from, coord *to, f32 *mangroundptr);
void chrCalculatePushPos(chrdata *chr, coord *dstpos, RoomNum *dstrooms, s32 recordok);
s32 chr0f01f264(chrdata *chr, coord *pos, RoomNum *rooms, f32 dy, s32 apply);
void chrGetBbox(prop *prop, f32 *radius, f32 *ymax, f32 *ymin);
f32 chrGetGround(prop *prop);
s32 chrUpdateGeometry(prop *prop, u8 **start, u8 **end);
void chrsCheckForNoise(f32 noiseradius);
s32 chrCalculateAutoAim(prop *prop, coord *pos, f32 *extent1, f32 *extent2);

// [SECTION] action state machine (chraction.cpp)

/* The stack guard: the top of the main thread's stack and its real size (chr.cpp records both at start-up). */
extern uintptr_t g_ChrTickStackBase;
extern u32 g_ChrTickStackSize;
extern u32 g_ChrTickMaxStackUsed;
extern s32 g_ChrLastTickedIndex;
/* Tests set a depth here in place of the frame address's (0: the real depth). */
extern u32 g_ChrTickStackDepthOverride;

extern s32 g_NumChrsWithPlayerTarget;
extern s32 g_NumChrsSeenPlayer;
extern s32 g_NumChrsSeenPlayerRecently;
extern s32 g_NumChrsSeenPlayerRecently2;
extern s32 g_DrZudedoDyingTimer;

void chrTickStackInit(void);
/* The bytes of the main stack in use at the caller's frame (0 before chrTickStackInit). */
u32 chrTickStackDepth(void);
void chraTick(chrdata *chr);
void chraTickBg(void);
s32 chrIsReadyForOrders(chrdata *chr);
s32 chrIsStopped(chrdata *chr);
void cutsceneStart(u32 ailistid);

// [SECTION] simple actions (chraction_stand.cpp, chraction_move.cpp)

void func0f02e9a0(chrdata *chr, f32 mergetime);
void func0f02ed28(chrdata *chr, f32 mergetime);
void chrStand(chrdata *chr);
void chrStop(chrdata *chr);
s32 chrTryStop(chrdata *chr);
s32 chrFaceEntity(chrdata *chr, u32 attackflags, u32 entityid);
void chrChooseStandAnimation(chrdata *chr, f32 mergetime);
void chrTickStand(chrdata *chr);

void chrKneel(chrdata *chr);
s32 chrTryKneel(chrdata *chr);
void chrKneelChooseAnimation(chrdata *chr);
void chrTickKneel(chrdata *chr);

void chrStartAnim(chrdata *chr, s32 animnum, f32 startframe, f32 endframe, u8 chranimflags, s32 merge, f32 speed);
s32 chrTryStartAnim(chrdata *chr, s32 animnum, f32 startframe, f32 endframe, u8 chranimflags, s32 merge,
		f32 speed);
void chrTickAnim(chrdata *chr);

void chrSurrender(chrdata *chr);
s32 chrTrySurrender(chrdata *chr);
void chrSurrenderChooseAnimation(chrdata *chr);
void chrTickSurrender(chrdata *chr);

void chrDoSurprisedOneHand(chrdata *chr);
void chrDoSurprisedSurrender(chrdata *chr);
void chrDoSurprisedLookAround(chrdata *chr);
s32 chrTrySurprisedOneHand(chrdata *chr);
s32 chrTrySurprisedSurrender(chrdata *chr);
s32 chrTrySurprisedLookAround(chrdata *chr);
void chrSurprisedChooseAnimation(chrdata *chr);
void chrTickSurprised(chrdata *chr);

void chrSidestep(chrdata *chr, s32 side);
void chrJumpOut(chrdata *chr, s32 side);
s32 chrTrySidestep(chrdata *chr);
s32 chrTryJumpOut(chrdata *chr);
void chrSidestepChooseAnimation(chrdata *chr);
void chrJumpOutChooseAnimation(chrdata *chr);
void chrTickSidestep(chrdata *chr);
void chrTickJumpOut(chrdata *chr);

void chrRunToPos(chrdata *chr, coord *pos);
/* Starts a go-to-position to a setup pad (9000: the pad preset); 0 when refused. */
s32 chrGoToPad(chrdata *chr, s32 padnum, u32 goposflags);
s32 chrGoToRoomPos(chrdata *chr, coord *pos, RoomNum *rooms, u32 goposflags);
void chrRunPosChooseAnimation(chrdata *chr);
void chrTickRunPos(chrdata *chr);
f32 func0f02dff0(s16 animnum);

void chrTickTest(chrdata *chr);

void chrGetSideVector(chrdata *chr, s32 side, coord *vector);
s32 chrCanJumpInDirection(chrdata *chr, s32 side, f32 distance);
s32 propchrHasClearLineInVector(prop *prop, coord *vector, f32 mult);
f32 func0f02e550(prop *prop, f32 angle, f32 dist, u32 cdtypes, f32 ymax, f32 ymin);
s32 chrGetPercentageOfSlowness(chrdata *chr, s32 percentage);
f32 chrApplyTinyModeMovementSpeed(chrdata *chr, f32 speed);
s32 chrDropItem(chrdata *chr, u32 modelnum, u32 weaponnum);
s32 chrTurn(chrdata *chr, s32 turning, f32 endanimframe, f32 speed, f32 toleranceangle);
s32 func0f043f2c(chrdata *chr, coord *runpos, u32 mode, f32 *turnspeed);

// [SECTION] go-to-position and patrol (chraction_gopos.cpp, chraction_patrol.cpp)

/* Go-position flags (act_gopos.flags and every start's goposflags). */
#define GOPOSFLAG_SPEEDMASK  0x03 /* 0 walk, 1 jog, 2 run */
#define GOPOSFLAG_INIT       0x04 /* route freshly planned: both shortcut checks on the next tick */
#define GOPOSFLAG_FORPATHSTART 0x08 /* start patrolling on arrival */
#define GOPOSFLAG_WAITING    0x20
#define GOPOSFLAG_DUCK       0x40
#define GOPOSFLAG_CROUCH     0x80

/* Pad flags the routes read. */
#define PADFLAG_LIFTENTRY   0x00000400
#define PADFLAG_ONLIFT      0x00000800
#define PADFLAG_NOSHORTCUT  0x00001000
#define PADFLAG_DUCK        0x00004000
#define PADFLAG_YIGNORE     0x00008000
#define PADFLAG_CROUCH      0x00010000

s32 chrGoToPos(chrdata *chr, coord *pos, u32 goposflags);
s32 chrGoToProp(chrdata *chr, prop *prop, u32 goposflags);
s32 chrGoToChr(chrdata *chr, u32 dst_chrnum, u32 goposflags);
s32 chrGoToTarget(chrdata *chr, u32 goposflags);
/* More than eight recent sighters of the player keep a chase-limited character out of the chase. */
s32 chrIsChaseLimited(chrdata *chr);
void chrTickGoPos(chrdata *chr);
s32 chrGoPosIsWaiting(chrdata *chr);
s32 chrIsUsingLift(chrdata *chr);
s16 chrGoPosGetNextPadNum(chrdata *chr);
void chrGoPosGetCurWaypointInfoWithFlags(chrdata *chr, coord *pos, RoomNum *rooms, u32 *flags);
void chrGoPosGetCurWaypointInfo(chrdata *chr, coord *pos, RoomNum *rooms);
void chrGoPosChooseAnimation(chrdata *chr);
void chrGoPosInitExpensive(chrdata *chr);
void chrGoPosClearRestartTtl(chrdata *chr);
void chrGoPosAdvanceWaypoint(chrdata *chr);
s32 chrGoPosCalculateBaseTtl(chrdata *chr);
void chrGoPosConsiderRestart(chrdata *chr);
s32 chrGoPosUpdateLiftAction(chrdata *chr, u32 curpadflags, s32 arrivinglaterally, s32 arriving, s16 curpadnum,
		s16 nextpadnum);
/* The speed factor of route estimates and unseen movement. */
f32 func0f0370a8(chrdata *chr);
s32 chrTryRunSideways(chrdata *chr);
/* The horizontal unit vector across the direction to the target, (0, 0, 1) without one. */
void chrGetSideVectorToTarget(chrdata *chr, s32 side, coord *vector);

void chrStartPatrol(chrdata *chr, struct path *path);
s32 chrTryStartPatrol(chrdata *chr);
s32 chrSetPath(chrdata *chr, s32 path_id);
struct path *pathFindById(u32 path_id);
void chrTickPatrol(chrdata *chr);
s32 chrPatrolCalculateStep(chrdata *chr, s32 *forward, s32 numsteps);
s16 chrPatrolCalculatePadNum(chrdata *chr, s32 numsteps);
void chrPatrolGetCurWaypointInfoWithFlags(chrdata *chr, coord *pos, RoomNum *rooms, u32 *flags);
void chrPatrolGetCurWaypointInfo(chrdata *chr, coord *pos, RoomNum *rooms);
void chrPatrolChooseAnimation(chrdata *chr);
void func0f037580(chrdata *chr);
void func0f0375b0(chrdata *chr);

// [SECTION] route steering (chr_nav.cpp)

void chrNavTickMain(chrdata *chr, coord *nextpos, waydata *waydata, s32 direct);
s32 chrNavCanSeeNextPos(chrdata *chr, coord *chrpos, RoomNum *chrrooms, coord *aimpos, coord *leftpos,
		coord *rightpos, f32 negchrradius, f32 chrradius, u32 cdtypes, s32 direct);
s32 chrNavCheckForObstacle(chrdata *chr, coord *chrpos, RoomNum *chrrooms, coord *aimpos, coord *leftpos,
		coord *rightpos, f32 negchrradius, f32 chrradius, u32 cdtypes, s32 hasobstacle);
s32 chrNavTryObstacle(chrdata *chr, coord *obstaclepos, s32 left, coord *out, f32 radius, s32 checkroute,
		coord *nextpos, waydata *waydata, f32 extra, u32 cdtypes, s32 setobj);
void func0f044b68(coord *a, coord *b, coord *dir);
prop *chrOpenDoor(chrdata *chr, coord *rangepos);

// [SECTION] unseen movement (chr_magic.cpp)

void chrGoPosInitMagic(chrdata *chr, waydata *waydata, coord *padpos, coord *chrpos);
void chrNavTickMagic(chrdata *chr, waydata *waydata, f32 speed, coord *nextpos, RoomNum *rooms);
s32 chrIsRoomOffScreen(chrdata *chr, coord *waypos, RoomNum *wayrooms);
void chrCalculatePosition(chrdata *chr, coord *pos);

// [SECTION] firing helpers (chraction_fire.cpp)

f32 chrGetRangedSpeed(chrdata *chr, f32 min, f32 max);
/* chrGetRangedSpeed by the recovery rating (arghrating) instead of the speed rating. */
f32 chrGetRangedArghSpeed(chrdata *chr, f32 min, f32 max);
s32 weaponIsOneHanded(prop *prop);
void chrGetAttackEntityPos(chrdata *chr, u32 attackflags, s32 entityid, coord *pos, RoomNum *rooms);
f32 chrGetAttackEntityRelativeAngle(chrdata *chr, u32 attackflags, s32 entityid);
/* The distance to the target (0x200), a character (0x4) or a pad (0x8); 0 for any other entity. */
f32 chrGetAttackEntityDistance(chrdata *chr, u32 attackflags, s32 entityid);
void chrStopFiring(chrdata *chr);
void chrSetFiring(chrdata *chr, s32 hand, s32 firing);
void chrSetHandFiring(chrdata *chr, s32 hand, s32 firing);
void chrResetAimEndProperties(chrdata *chr);

// [SECTION] attack actions (chraction_attack.cpp)

/* Attack flags: 0x2 no aiming, 0x4 a chr id, 0x8 a pad, 0x10 a direction in 65536ths, 0x20 aim only, 0x40 the
 * aim-only hold reached, 0x80 one burst, 0x100 no vertical aim, 0x200 the target. */
s32 chrTryAttackStand(chrdata *chr, u32 attackflags, s32 entityid);
s32 chrTryAttackKneel(chrdata *chr, u32 attackflags, s32 entityid);
s32 chrTryAttackLie(chrdata *chr, u32 attackflags, s32 entityid);
/* A burst of lower-upper percent (capped at 100) of the right gun's clip, at least one shot. */
s32 chrTryAttackAmount(chrdata *chr, u32 attackflags, s32 entityid, s32 lower, s32 upper);
s32 chrTryAttackWalk(chrdata *chr);
s32 chrTryAttackRun(chrdata *chr);
s32 chrTryAttackRoll(chrdata *chr);
s32 chrTryModifyAttack(chrdata *chr, u32 attackflags, s32 entityid);
s32 chrCanRollInDirection(chrdata *chr, s32 side, f32 distance);
void chrAttackStand(chrdata *chr, u32 attackflags, s32 entityid);
void chrAttackKneel(chrdata *chr, u32 attackflags, s32 entityid);
void chrAttackLie(chrdata *chr, u32 attackflags, s32 entityid);
void chrAttackAmount(chrdata *chr, u32 attackflags, s32 entityid, s32 quantity);
void chrAttackWalk(chrdata *chr, s32 run);
void chrAttackRoll(chrdata *chr, s32 toleft);
/* The firing part shared by the standing and rolling attacks' ticks. */
void chrTickFire(chrdata *chr);
/* The end frame of the current attack configuration. */
void func0f031254(chrdata *chr);

// [SECTION] angles, distances and sighting records (chr_perception.cpp)

f32 chrGetInverseTheta(chrdata *chr);
f32 chrGetAngleToPos(chrdata *chr, coord *pos);
f32 chrGetAngleToTarget(chrdata *chr);
f32 chrGetAngleFromTargetsFov(chrdata *chr);
f32 chrGetVerticalAngleToTarget(chrdata *chr);
f32 func0f048fcc(chrdata *chr, u8 reverse);
s32 chrIsInTargetsFovX(chrdata *chr, u8 fov360);
s32 chrIsVerticalAngleToTargetWithin(chrdata *chr, u8 fov360);
s32 chrIsTargetInFov(chrdata *chr, u8 fov, u8 reverse);
s32 chrIsLookingAtPos(chrdata *chr, coord *pos, u8 fov);
f32 chrGetPitchAngle(chrdata *chr);

f32 propGetDistanceToProp(prop *a, prop *b);
f32 propGetLateralDistanceToProp(prop *a, prop *b);
f32 chrGetDistanceToTarget(chrdata *chr);
f32 chrGetDistanceToTarget2(chrdata *chr);
f32 chrGetDistanceToCurrentPlayer(chrdata *chr);
f32 chrGetDistanceToCoord(chrdata *chr, coord *pos);
f32 chrGetLateralDistanceToCoord(chrdata *chr, coord *pos);
f32 chrGetSquaredDistanceToCoord(chrdata *chr, coord *pos);
f32 coordGetSquaredDistanceToCoord(coord *a, coord *b);
f32 chrGetDistanceToChr(chrdata *chr, s32 chrnum);
f32 chrGetDistanceToPad(chrdata *chr, s32 pad_id);
f32 chrGetLateralDistanceToPad(chrdata *chr, s32 pad_id);
/* The x-z distance when the pad is within 150 in height, else 100,000,000. */
f32 chrGetSameFloorDistanceToPad(chrdata *chr, s32 pad_id);
f32 chrGetDistanceFromTargetToPad(chrdata *chr, s32 pad_id);
/* How much further the target is than a second ago (from the 30 offsets of bdlist). */
s32 chrGetDistanceLostToTargetInLastSecond(chrdata *chr);

void chrRecordLastVisibleTargetTime(chrdata *chr);
void chrRecordLastSeeTargetTime(chrdata *chr);
void chrRecordLastHearTargetTime(chrdata *chr);
s32 chrSawTargetRecently(chrdata *chr);
s32 chrHeardTargetRecently(chrdata *chr);
s32 chrIsHearingTarget(chrdata *chr);
s32 chrResetNearMiss(chrdata *chr);
/* pad_id below 10000 is a room; else 10000 plus a pad id whose room it gives (-1 when it resolves to none). */
s32 chrGetPadRoom(chrdata *chr, s32 pad_id);

/* The 12 dangerous props: the first free slot takes a new one; a full list drops it. */
void propSetDangerous(prop *prop);
void propUnsetDangerous(prop *prop);
void propPrintDangerous(void);
/* A grenade under two seconds (flags 0x1) or an explosion (0x2) within 40: runfrompos is set. */
s32 chrDetectDangerousObject(chrdata *chr, s32 flags);
s32 chrCanHearAlarm(chrdata *chr);
/* ACT_STARTALARM at the alarm object on pad_id; 0 for a non-human, a busy character or no healthy alarm. */
s32 chrTryStartAlarm(chrdata *chr, s32 pad_id);
void chrStartAlarm(chrdata *chr);
void chrStartAlarmChooseAnimation(chrdata *chr);
void chrTickStartAlarm(chrdata *chr);

// [SECTION] aiming and shooting (chr_shoot.cpp)

/* The facing the gun points along, in [0, 2pi). */
f32 chrGetAimAngle(chrdata *chr);
/* Half-angle of the hit cone by squared distance (inline: the turrets, whose library stands below the
 * characters', aim with the same tolerance). */
static inline f32 chrGetAimLimitAngle(f32 sqdist)
{
	return sqdist > 2560000.0f ? 0.018752791f
		: sqdist > 640000.0f  ? 0.037617873f
		: sqdist > 160000.0f  ? 0.074787915f
		: sqdist > 40000.0f   ? 0.14957583f
							  : 0.2512874f;
}
/* The aim solve: writes the aim end pose; 1 when the wanted yaw lies inside cfg's side limits. */
s32 func0f03e9f4(chrdata *chr, struct attackanimconfig *cfg, s32 firingleft, s32 firingright, f32 randomness);
/* Eases the current aim angles towards the aim end pose. */
void chrUpdateAimProperties(chrdata *chr);
void chrCalculateAimEndProperties(chrdata *chr, struct attackanimconfig *cfg, s32 firingleft, s32 firingright,
	f32 shootrotx);
/* Whether a guard's shot at its player target is in the cone (angleok) and hits. */
void chrCalculateHit(chrdata *chr, s32 *angleok, s32 *hit, struct gset *gset);
void chrTickShoot(chrdata *chr, s32 hand);
/* A punch's hit: damage times the gun's damage on the target in reach ahead (reverse: behind). */
void chrPunchInflictDamage(chrdata *chr, s32 damage, s32 range, u8 reverse);
/* The muzzle in world space; 0 unless the character and its gun are on screen. */
s32 chrGetGunPos(chrdata *chr, s32 hand, coord *pos);
void chrUpdateFireslot(chrdata *chr, s32 hand, s32 withsound, s32 withbeam, coord *from, coord *to);
const struct weapon_graph_projectile_runtime_t *chrGsetCustomProjectileGraph(struct gset *gset);
/* Appends lvupdate60 pairs of the target's offset (x, z) to bdlist. */
void chrAddTargetToBdlist(chrdata *chr);
/* In the x-z plane: where the line through a and b meets the ray from c along d. */
void func0f02e3dc(coord *a, coord *b, coord *c, coord *d, coord *dst);
/* The same against the edge the last collision query touched. */
void func0f02e4f8(coord *pos, coord *dir, coord *dst);

// [SECTION] sight lines (chr_sight.cpp)

/* room (may be null) receives the first room the line reached at the target's end, -1 without a line. */
s32 chrHasLosToChr(chrdata *chr, chrdata *target, RoomNum *room);
s32 chrHasLosToTarget(chrdata *chr);
s32 chrHasLosToPos(chrdata *chr, coord *pos, RoomNum *rooms);
s32 chrHasLosToPosWasteful(chrdata *chr, coord *pos, RoomNum *rooms);
s32 chrHasLosToProp(chrdata *chr, prop *prop);
/* A search over many candidates keeps the searcher's eye between its sight tests from chr (chrHasLosToProp,
 * chrHasLosToPos, chrHasLosToChr): worked out at the first, used while chr stands where it stood, forgotten at the
 * search's end. The answers are the tests' own. */
void chrSightKeepEye(chrdata *chr);
void chrSightForgetEye(void);
/* From chrpos (a gun or eye point) to the entity the attack flags name. */
s32 chrHasLosToEntity(chrdata *chr, coord *chrpos, RoomNum *chrrooms, s32 allowextraheight, u32 attackflags,
	s32 entityid);
s32 chrHasLosToAttackTarget(chrdata *chr, coord *pos, RoomNum *rooms, s32 allowextraheight);
/* Range (or 200), blind arc, fog, the reaction draw, then the line; records lastseetarget60. */
s32 chrCheckCanSeeTarget(chrdata *chr);
s32 chrIsTargetAimingAtMe(chrdata *chr);
s32 chrIsTargetNearlyInSight(chrdata *chr, s32 distance);
s32 chrIsNearlyInTargetsSight(chrdata *chr, s32 distance);
s32 chrIsPropPresetBlockingSightToTarget(chrdata *chr);

// [SECTION] arrival tests and the clear-line test (chr_arrive.cpp)

s32 posIsMovingTowardsPosOrStoppedInRange(coord *prevpos, coord *moveddelta, coord *targetpos, f32 range);
s32 posIsArrivingLaterallyAtPos(coord *prevpos, coord *curpos, coord *targetpos, f32 range);
s32 posIsArrivingAtPos(coord *prevpos, coord *curpos, coord *targetpos, f32 range);
s32 propchrHasClearLineToPos(prop *prop, coord *dstpos, coord *vector);
s32 func0f036974(prop *prop, coord *pos);
/* Room for the body along pos-pos2 (rooms2 may be null): the centre move and two side lines sideoffset out. */
s32 func0f03654c(chrdata *chr, coord *pos, RoomNum *rooms, coord *pos2, RoomNum *rooms2, coord *vector,
		f32 sideoffset, u32 types);
s32 func0f03645c(chrdata *chr, coord *pos, RoomNum *rooms, coord *midpos, coord *endpos, u32 types);

#ifdef __cplusplus
}
#endif

#endif
