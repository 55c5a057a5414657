#ifndef QV_GAME_CHRACTION_LOCAL_H
#define QV_GAME_CHRACTION_LOCAL_H
/*
 * What the frame tick, movement and actions call of subsystems and
 * character code built later: cloak, poison,
 * aiming and joints, surface locomotion, the shooting driver, corpses and
 * item drops, footsteps, simulant movement, the prop pass's visibility and
 * bookkeeping, doors, weapons and sounds, and the ticks of the actions that
 * other files will own. src/game/chr/chraction_standins.cpp holds weak least
 * forms of each until its owner brings the real one.
 */
#include "game/footstep.h"
#include "types.h"
#include "game/chr.h"
#include "game/chrai.h" /* the AI interpreter, pad ids and teams */
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

struct model;
struct modelnode;
struct eyespy;
struct defaultobj;
struct player;
struct modelrodata_bbox;

/* Effects of the full tick. */
void chrUpdateCloak(chrdata *chr);
void chrTickPoisoned(chrdata *chr);
void chrHandleJointPositioned(s32 mtxindex, Mtxf *mtx);
void chrSurfaceLocoTick(chrdata *chr);
void func0f041a74(chrdata *chr);
/* The robot's arm-gun shots of the firing driver. */
void chrTickRobotShots(chrdata *chr);
/* The wound a shot leaves on a body, at a point in the struck box's space. */
void chrBruise(struct model *model, s32 hitpart, struct modelnode *node, coord *relpos);

/* Corpses and what characters carry. */
s32 chrFadeCorpse(chrdata *chr);
void chrFadeCorpseWhenOffScreen(chrdata *chr);
void chrBeginDead(chrdata *chr);
void chrDropItemsForOwnerReap(chrdata *chr);
void chrDropConcealedItems(chrdata *chr);
/* A character's death in the match statistics (or the solo player's kill) and the total kill count. */
void chrRecordKill(chrdata *chr, s32 aplayernum);
/* Both held guns fall, unless their objects keep them on a death. */
void chrDropHeldGuns(chrdata *chr);
void objDropRecursively(prop *prop, s32 arg1);
void objSetDropped(prop *prop, u32 reason);
void objSetPerimEnabled(prop *prop, s32 enable);
struct weaponobj *weaponCreateProjectileFromWeaponNum(s32 modelnum, s32 weaponnum, chrdata *chr);
/* The weapon objects' (weak: not every program links them). */
void propSetTimer240(prop *prop, s32 timer240) __attribute__((weak));
void propReparent(prop *child, prop *parent);

/* Perception and sounds not built yet. */
s32 chrIsTargetAimingAtMe(chrdata *chr);
void robotSetMuzzleFlash(chrdata *chr, s32 right, s32 visible);

/* The attack records' members (their owners keep the layouts). */
void chrAttackGetShots(chrdata *chr, s32 *numshots, s32 *maxshots);
s32 chrRobotAttackIsFinished(chrdata *chr);
void chrAttackGetEntity(chrdata *chr, u32 *attackflags, s32 *entityid);

/* Simulants. */
void chrAibotAddTimer(chrdata *chr, s32 lvupdate60);
/* The step cap of a simulant slowed after a rescue from the void (forceslowupdates). */
void botTickMovementState(chrdata *chr, s32 *lvupdate240, f32 *lvupdate60f, f32 *lvupdate60freal);
/* The simulant's damped shot knock-back (aibot.shotspeed) added to pos. */
void botApplyShotKnockback(chrdata *chr, coord *pos, f32 lvupdate60freal);
/* A simulant over the void off screen is put back at its prop (pos and rooms); 1 when it was. */
s32 botRescueFromVoid(chrdata *chr, f32 ground, coord *pos, RoomNum *rooms);
void bot0f1921f8(chrdata *chr, f32 *delta, s32 lvupdate240, f32 lvupdate60freal);
void bmove0f0cb904(coord *shotspeed);
void chrDie(chrdata *chr, s32 aplayernum);
s32 mpPlayerGetIndex(chrdata *chr);

/* Deaths and actions built later (each is its action's tick). */
void chrTickDie(chrdata *chr);
void chrTickDead(chrdata *chr);
void chrTickArgh(chrdata *chr);
void chrTickPreArgh(chrdata *chr);
void chrTickAttack(chrdata *chr);
void chrTickAttackWalk(chrdata *chr);
void chrTickAttackRoll(chrdata *chr);
void chrTickStartAlarm(chrdata *chr);
void chrTickThrowGrenade(chrdata *chr);
void chrTickDruggedDrop(chrdata *chr);
void chrTickDruggedKo(chrdata *chr);
void chrTickDruggedComingUp(chrdata *chr);
void chrTickAttackAmount(chrdata *chr);
void chrTickRobotAttack(chrdata *chr);
void chrTickSkJump(chrdata *chr);

/* The prop pass: its on-screen test, draw distance, shade tween, update bookkeeping and forced ticks. */
s32 func0f08e8ac(prop *prop, coord *pos, f32 radius, s32 arg3);
s32 posIsInDrawDistance(coord *pos);
void colourTween(u8 *col, u8 *nextcol);
/* The objects' library's camera-space extent of a model (weak: not every program links it). */
void func0f067d88(struct model *model, f32 *xmax, f32 *xmin, f32 *ymax, f32 *ymin) __attribute__((weak));
/* Whether a door the renderer marked as standing between the character and the camera covers the
 * box (placed by mtx) of a body part (the character drawing's; weak: not every program links it). */
s32 doorsOccludeBox(struct modelrodata_bbox *bbox, Mtxf *mtx) __attribute__((weak));

/* Hats, doors of the frame and weapons. */
s32 hatGetType(prop *prop);
/* Six entries of six f32 (x, y, z, scale x, y, z) per head; null until the prop code installs it. */
extern f32 (*g_HatPositions)[6];
extern s32 g_NumHatPositions;
s32 weaponSetGunfireVisible(prop *gun, s32 visible, RoomNum room);

/* The camera drone. */
s32 eyespyIsDeployed(struct eyespy *eyespy);
s32 eyespyIsActive(struct eyespy *eyespy);

/* The hoverbike's lean of a player riding one (0 when none). */
f32 bmoveGetHoverbikeLean(struct player *player);

extern s32 g_CutsceneFrameOverrun240;

/* Lifts and doors of the objects' library (weak: not every program links it; a route then never rides a lift
 * and opens no door). */
struct liftobj;
struct doorobj;
struct prop *liftFindByPad(s16 padnum) __attribute__((weak));
f32 liftGetY(struct liftobj *lift) __attribute__((weak));
s32 doorCallLift(struct prop *doorprop, s32 allowclose) __attribute__((weak));
void doorsRequestMode(struct doorobj *door, s32 newmode) __attribute__((weak));
void doorsChooseSwingDirection(struct prop *chrprop, struct doorobj *door) __attribute__((weak));
/* A simulant's brain picks a new goal when its leg took too long. */
void botCheckFetch(chrdata *chr);

/* Shared by the walking actions (chraction_gopos.cpp): the flip and two-handedness of the guns held (a random
 * flip with both or no guns). */
#ifdef __cplusplus
void chrWalkHands(chrdata *chr, s32 *flip, bool *twohanded);
#endif

/* Shared by the action files (chraction_stand.cpp). */
/* One two-handed gun: exactly one hand holds something and neither item is one-handed; *left says
 * whether it is the left hand that holds. */
s32 chrHoldsOneTwoHandedGun(chrdata *chr, s32 *left);
f32 chrGetPlaySpeed(chrdata *chr);
/* The animation has reached its end frame (frame 0 or its end frame when it plays backwards). */
s32 chrAnimReachedEnd(chrdata *chr);
/* An angle brought into [0, a turn). */
f32 chrWrapAngle(f32 angle);
/* The CHRH_NEEDANIM rule of every action tick: 0 while the model still merges (the tick returns),
 * else the deferred animation is chosen and 1. */
s32 chrTakeNeedAnim(chrdata *chr);
/* Chooses the action's animation now, or sets CHRH_NEEDANIM while the model is merging. */
void chrAnimateNowOrLater(chrdata *chr, void (*choose)(chrdata *chr));
void chrStartAnimNow(chrdata *chr);
/* The attack configuration's animation (the deferred start of the attack actions). */
void chrAttackStartAnimation(chrdata *chr);
void chrAttackWalkChooseAnimation(chrdata *chr);
void chrAttackRollChooseAnimation(chrdata *chr);

#ifdef __cplusplus
}
#endif

#endif
