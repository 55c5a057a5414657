#ifndef QV_GAME_BOT_H
#define QV_GAME_BOT_H
/*
 * Simulants: computer-controlled match players. A simulant is an ordinary
 * character whose `aibot` points at the record below; the record keeps its
 * inventory and reserves, its knowledge of every match character (indexed by
 * match index: players first, then simulants, 0..39), its target, aim error,
 * facing and movement input, and the timers of its weapon handling.
 *
 * Angles are the game's radians: a full turn is 6.282185. Timers count in
 * 60ths of a second unless their name says otherwise.
 */
#include "types.h"
#include "lib/mathtypes.h"
#include "game/inv.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;
struct prop;
struct waypoint;
struct attackanimconfig;
struct mpbotconfig;
struct projectile;

#define BOT_MAX 32
#define BOT_MAX_MPCHRS 40
#define BOT_NUM_AMMOTYPES 36
#define BOT_INV_SIZE 10

// [SECTION] types, difficulties, goals, commands

enum {
	BOTTYPE_NORMAL, BOTTYPE_PEACE, BOTTYPE_SHIELD, BOTTYPE_ROCKET, BOTTYPE_KAZE, BOTTYPE_FIST, BOTTYPE_PREY,
	BOTTYPE_COWARD, BOTTYPE_JUDGE, BOTTYPE_FEUD, BOTTYPE_SPEED, BOTTYPE_TURTLE, BOTTYPE_VENGE,
};

enum {
	BOTDIFF_MEAT, BOTDIFF_EASY, BOTDIFF_NORMAL, BOTDIFF_HARD, BOTDIFF_VELNAR, BOTDIFF_VANTIS, BOTDIFF_EMPTY,
};

#define SIMGOAL_DECIDE 41
#define SIMGOAL_FETCH 42
#define SIMGOAL_GOTOPOS 43
#define SIMGOAL_GOTOPROP 44
#define SIMGOAL_HACK 46
#define SIMGOAL_ATTACK 47
#define SIMGOAL_FOLLOW 50
#define SIMGOAL_DEFEND 51

#define SIMCMD_FOLLOW 0
#define SIMCMD_ATTACK 1
#define SIMCMD_DEFEND 2
#define SIMCMD_HOLD 3
#define SIMCMD_FREE 4
#define SIMCMD_UPLINK 5
#define SIMCMD_FETCHCASE 6
#define SIMCMD_GUARDCASE 8
#define SIMCMD_GUARDHILL 9
#define SIMCMD_TAKEHILL 10
#define SIMCMD_FETCHBRIEFCASE 11
#define SIMCMD_HUNTVICTIM 12
#define SIMCMD_PROTECT 13

/* Bits of aibot.flags. */
#define BOTFLAG_UNLIMITEDAMMO 0x0001
#define BOTFLAG_RUNNINGFROMDANGER 0x0004
#define BOTFLAG_THREWREMOTEMINE 0x1000

/* A simulant's items are the inventory's own records; a slot holding none is free. */
#define INVITEMTYPE_NONE INVITEMTYPE_FREE

// [SECTION] records

typedef struct botdifficulty {
	u8 shootdelay;
	f32 unk04;
	f32 unk08;
	u16 unk0c;
	f32 unk10;
	f32 unk14;
	f32 unk18;
	s32 dizzyamount;
} botdifficulty;

typedef struct botstuckstate {
	f32 snapshot[3];
	s32 snapshot_frame;
	s32 relocating;
} botstuckstate;

typedef struct aibot {
	u8 followchance;
	s16 aibotnum;
	struct mpbotconfig *config;
	s16 attackingplayernum;
	s16 followingplayernum;
	s16 dangerouspropnum;
	struct prop *gotoprop;
	invitem *items;
	s8 maxitems;
	s32 *ammoheld;
	s32 weaponnum;
	s32 loadedammo[2];
	s16 timeuntilreload60[2];
	u32 unk030;
	s32 throwtimer60;
	u32 unk038;
	s16 punchtimer60[2];
	f32 unk040;
	struct prop *skrocket;
	s16 hillpadnum;
	s16 hillcovernum;
	u8 inhill : 1;
	u8 ismeleeweapon : 1;
	u8 gunfunc : 1;
	u8 unk04c_03 : 1;
	u8 unk04c_04 : 1;
	u8 hasuplink : 1;
	u8 cloakdeviceenabled : 1;
	u8 burstsdone[2];
	u8 teamisonlyai : 1;
	struct prop *distoverrideprop;
	u32 unk054;
	u8 fadeintimer60;
	u8 respawning;
	s32 nextbullettimer60[2];
	u16 flags;
	struct attackanimconfig *attackanimconfig;
	f32 speedmultforwards;
	f32 speedmultsideways;
	s8 distmode;
	s16 lastkilledbyplayernum;
	u8 forceslowupdates;
	u8 command;
	s16 defendholdrooms[2]; /* continues into unk07c..unk088: 9 entries */
	u32 unk07c;
	u32 unk080;
	u32 unk084;
	u32 unk088;
	coord defendholdpos;
	f32 defendholdrot;
	u8 hasbriefcase : 1;
	u8 hascase : 1;
	u8 rcp120cloakenabled : 1;
	u8 canseecloaked : 1;
	u8 unk09c_04 : 3;
	u8 cheap : 1;
	u8 distoverridetimer60;
	s32 htbheldtimer60;
	f32 roty;
	f32 angleoffset;
	f32 speedtheta;
	f32 lookangle;
	f32 moveratex;
	f32 moveratey;
	s32 lastknownhill;
	s32 attackpropnum;
	s32 cyclonedischarging[2];
	s32 changeguntimer60;
	s32 distmodettl60;
	s32 followprotectpropnum;
	s32 forcemainloop;
	s32 returntodefendtimer60;
	s16 reaperspeed[2];
	f32 veravocharge[2];
	coord gotopos;
	s16 gotorooms[8];
	coord shotspeed;
	s32 feudplayernum;
	s32 commandtimer60;
	s32 shootdelaytimer60;
	s32 targetlastseen60;
	s32 lastseenanytarget60;
	s32 targetinsight;
	s32 queryplayernum;
	s8 chrnumsbydistanceasc[BOT_MAX_MPCHRS];
	f32 chrdistances[BOT_MAX_MPCHRS];
	u8 chrsinsight[BOT_MAX_MPCHRS];
	s32 chrslastseen60[BOT_MAX_MPCHRS];
	s16 chrrooms[BOT_MAX_MPCHRS];
	f32 extraangle;
	f32 extraanglerate;
	f32 extraanglebase;
	s32 random3ttl60;
	u32 random3;
	f32 targetinsighttemperature;
	s32 abortattacktimer60;
	s32 canbreakdefend;
	s32 canbreakfollow;
	s32 realignangleframe;
	struct waypoint *waypoints[8];
	s32 numwaystepstotarget;
	s32 random1ttl60;
	u32 random1;
	f32 killsbygunfunc[6][2];
	f32 suicidesbygunfunc[6][2];
	s32 equipdurations60[6][2];
	s32 equipextrascorestimer60;
	s32 equipextrascores[6];
	s32 dampensuicidesttl60;
	f32 rcpcloaktimer60;
	s32 targetcloaktimer60;
	s32 random2ttl60;
	u32 random2;
	f32 randomfrac;
	u32 unk2d8;
	u32 unk2dc;
} aibot;

// [SECTION] record, creation and spawn (bot.cpp)

extern struct chrdata *g_MpBotChrPtrs[BOT_MAX];
extern s32 g_BotCount; /* 0..32 */
extern botstuckstate s_BotStuck[BOT_MAX];
extern const botdifficulty g_BotDifficulties[7];

void botmgrAllocateBot(s32 chrnum, s32 aibotnum);
void botmgrRemoveAll(void);
void botinvInit(struct chrdata *chr, s32 maxitems);
void botReset(struct chrdata *chr, u8 respawning);
void botSpawn(struct chrdata *chr, u8 respawning);
void botSpawnAll(void);
/* The simulant's difficulty and type, held to their tables (outside data). */
s32 botGetDifficulty(const struct chrdata *chr);
s32 botGetType(const struct chrdata *chr);
/* The respawn announcement (1 from a spawn until the AI list has seen it) and its clearing. */
s32 botIsRespawning(struct aibot *aibot);
void botClearRespawning(struct aibot *aibot);

// [SECTION] frame driver and movement (bot_tick.cpp)

extern s32 g_BotUpdatesDisabled;
extern s32 s_BotSpawnFailsafeDone;

s32 botTick(struct prop *prop);
s32 botShouldTickAI(struct chrdata *chr);
void botToggleUpdatesDisabled(void);
s32 botGetUpdatesDisabled(void);
s32 botApplyMovement(struct chrdata *chr);
void bot0f1921f8(struct chrdata *chr, f32 *move, s32 numupdates, f32 timefactor);
f32 botCalculateMaxSpeed(struct chrdata *chr);
s32 botGuessCrouchPos(struct chrdata *chr);
s32 botIsDizzy(struct chrdata *chr);
void botTickUnpaused(struct chrdata *chr);
void botScheduleReload(struct chrdata *chr, s32 handnum);
/* The simulant's part of the character movement (each run in the root-motion step for a character with a simulant
 * record): the step cap while slowed or on a ladder off screen, the damped shot knock-back added to pos, and the
 * rescue of a simulant about to fall into the void off screen (1 when pos and rooms were put back to its prop). */
void botTickMovementState(struct chrdata *chr, s32 *lvupdate240, f32 *lvupdate60f, f32 *lvupdate60freal);
void botApplyShotKnockback(struct chrdata *chr, coord *pos, f32 lvupdate60freal);
s32 botRescueFromVoid(struct chrdata *chr, f32 ground, coord *pos, s16 *rooms);

// [SECTION] perception, target and aim (bot_perception.cpp)

void botChooseGeneralTarget(struct chrdata *botchr);
void botSetTarget(struct chrdata *botchr, s32 propnum);
f32 bot0f192a74(struct chrdata *chr);
s32 botIsTargetInvisible(struct chrdata *botchr, struct chrdata *otherchr);
s32 botPassesPeaceCheck(struct chrdata *botchr, struct chrdata *otherchr);
s32 botPassesCowardCheck(struct chrdata *botchr, struct chrdata *otherchr);
s32 botIsAboutToAttack(struct chrdata *chr, s32 arg1);
s32 botGetWeaponNum(struct chrdata *chr);
s32 botGetTargetsWeaponNum(struct chrdata *chr);
s32 botPropPtrInLivePool(const struct prop *prop);
struct prop *botLiveChrPropFromPropnum(s32 propnum);
struct chrdata *botLiveChrFromPropnum(s32 propnum);
s32 botLiveChrPropnum(s32 propnum);
s32 botLiveMpIndexFromPropnum(s32 propnum);

// [SECTION] inventory and weapon scoring (bot_inv.cpp)

void botinvClear(struct chrdata *chr);
invitem *botinvGetFreeSlot(struct chrdata *chr);
invitem *botinvGetItem(struct chrdata *chr, s32 weaponnum);
s32 botinvGetItemType(struct chrdata *chr, s32 weaponnum);
void botinvRemoveItem(struct chrdata *chr, s32 weaponnum);
s32 botinvGiveSingleWeapon(struct chrdata *chr, s32 weaponnum);
void botinvGiveDualWeapon(struct chrdata *chr, s32 weaponnum);
s32 botinvGetWeaponPad(struct chrdata *chr, s32 weaponnum);
s32 botinvGiveProp(struct chrdata *chr, struct prop *prop);
void botinvDrop(struct chrdata *chr, s32 weaponnum, u8 dropall);
void botinvDropAll(struct chrdata *chr, s32 weaponnum);
void botinvDropOne(struct chrdata *chr, s32 weaponnum);
s32 botinvSwitchToWeapon(struct chrdata *chr, s32 weaponnum, s32 funcnum);
void botinvTick(struct chrdata *chr);
void botinv0f198060(void);
void botinvScoreWeapon(struct chrdata *chr, s32 weaponnum, s32 funcnum, s32 goalfilter, u8 ispair, s32 *dst1,
	s32 *dst2, u8 comparewithtarget, u8 killrecord);
void botinvScoreWeaponAgainstTarget(struct chrdata *chr, s32 weaponnum, s32 funcnum, s32 goalfilter, u8 ispair,
	s32 *dst1, s32 *dst2);
void botinvScoreWeaponByItself(struct chrdata *chr, s32 weaponnum, s32 funcnum, s32 goalfilter, u8 ispair,
	s32 *dst1, s32 *dst2);
void botinvScoreAllWeapons(struct chrdata *chr, s32 *weaponnums, s32 *scores1, s32 *scores2);
s32 botinvGetDistConfig(s32 weaponnum, s32 funcnum);
s32 botinvAllowsWeapon(struct chrdata *chr, s32 weaponnum, s32 funcnum);
s32 mpHasShield(void);
s32 mpGetWeaponSlotByWeaponNum(s32 weaponnum);
/* The weapon of match weapon-set slot 0..5 (0 outside). */
s32 botinvSetWeapon(s32 slot);

// [SECTION] ammunition and weapon actions (bot_act.cpp)

s32 botactGetAmmoTypeByFunction(s32 weaponnum, s32 funcnum);
s32 botactGetClipCapacityByFunction(s32 weaponnum, s32 funcnum);
s32 botactGetAmmoQuantityByWeapon(aibot *aibot, s32 weaponnum, s32 funcnum, s32 include_equipped);
s32 botactGetAmmoQuantityByType(aibot *aibot, s32 ammotype, s32 include_equipped);
s32 botactTryRemoveAmmoFromReserve(aibot *aibot, s32 weaponnum, s32 funcnum, s32 tryqty);
void botactGiveAmmoByWeapon(aibot *aibot, s32 weaponnum, s32 funcnum, s32 qty);
void botactGiveAmmoByType(aibot *aibot, s32 ammotype, s32 quantity);
void botactReload(struct chrdata *chr, s32 handnum, s32 withsound);
s32 botactIsWeaponThrowable(s32 weaponnum, s32 is_secondary);
s32 botactGetProjectileThrowInterval(s32 weapon);
s32 botactGetWeaponByAmmoType(s32 ammotype);
void botactThrow(struct chrdata *chr);
s32 botactGetShootInterval60(s32 weaponnum, s32 funcnum);
s32 botactGetWeaponModel(s32 weapon);
s32 botactFindRocketRoute(struct chrdata *chr, coord *frompos, coord *topos, s16 *fromrooms, s16 *torooms,
	struct projectile *projectile);
void botactGetRocketNextStepPos(u16 padnum, coord *pos);
void botactCreateSlayerRocket(struct chrdata *chr);
/* Through-wall hits of a Vazadiro fired at a target out of sight; 1 when the normal shot goes ahead. */
s32 botactShootVazadiro(struct chrdata *chr, s32 flag, coord *vector, coord *origin);

// [SECTION] firing and melee (bot_fire.cpp)

/* Each hand's firing decision, melee strike, throw or guided rocket; the last step of the decision tick. */
void botTickHands(struct chrdata *chr);
/* The weapon in hand falls to the floor for the attacker to take; the simulant goes unarmed. */
void botDisarm(struct chrdata *chr, struct prop *attackerprop);

// [SECTION] decision tick's team jobs and counts (bot_goal.cpp)

s32 botGetTeamSize(struct chrdata *chr);
s32 botGetCountInTeamDoingCommand(struct chrdata *self, u32 command, s32 includeself);
s32 botIsChrsCtcTokenHeld(struct chrdata *chr);
s32 botShouldReturnCtcToken(struct chrdata *chr);
s32 botGetNumTeammatesDefendingHill(struct chrdata *bot);
s32 botGetNumOpponentsInHill(struct chrdata *chr);
/* Step 9 of the decision tick: the command a team without humans gives the simulant. */
void botChooseTeamCommand(struct chrdata *chr);

// [SECTION] goals (bot_goal.cpp)

/* Steps 10 and 11 of the decision tick: a new goal when due, then the check of the current one. */
void botChooseGoal(struct chrdata *chr);
void botCheckGoal(struct chrdata *chr);
s32 botroomFindPos(s16 room, coord *pos, f32 *angleptr, s32 *padnumptr, s32 *covernumptr);
s32 botCanFollow(struct chrdata *botchr, struct chrdata *leader);
s32 botFindTeammateToFollow(struct chrdata *chr, f32 range);
void botCheckFetch(struct chrdata *chr);

/* Pad and cover flags of a place a simulant has chosen, and the object flag of a claimed pickup. */
#define BOT_PADFLAG_CHOSEN 0x20000
#define BOT_COVERFLAG_CHOSEN 0x100
#define BOT_OBJFLAG3_CLAIMED 0x4000

// [SECTION] pickups (bot_pickup.cpp)

struct prop *botFindPickup(struct chrdata *chr, s32 criteria);
struct prop *botFindDefaultPickup(struct chrdata *chr);
s32 botCanDoCriticalPickup(struct chrdata *chr);
struct prop *botFindAnyPickup(struct chrdata *chr);
void botCheckPickups(struct chrdata *chr);
s32 botIsObjCollectable(struct defaultobj *obj);
s32 botTestPropForPickup(struct prop *prop, struct chrdata *chr);
s32 botPickupProp(struct prop *prop, struct chrdata *chr);

// [SECTION] orders and distance keeping (bot_cmd.cpp)

#define SIMDIST_BACKOFF 1
#define SIMDIST_HOLD 2
#define SIMDIST_APPROACH 3
#define SIMDIST_FARAPPROACH 4

typedef struct botdistconfig {
	f32 min, max, far;
} botdistconfig;

extern const botdistconfig g_BotDistConfigs[8];

void botcmdApply(struct chrdata *chr, u32 command);
void botApplyAttack(struct chrdata *chr, struct prop *prop);
void botApplyFollow(struct chrdata *chr, struct prop *prop);
void botApplyProtect(struct chrdata *chr, struct prop *prop);
void botApplyDefend(struct chrdata *chr, coord *pos, s16 *rooms, f32 angle);
void botApplyHold(struct chrdata *chr, coord *pos, s16 *rooms, f32 angle);
void botApplyScenarioCommand(struct chrdata *chr, u32 command);
void botClearStaleHumanCommand(aibot *aibot);
const char *botGetCommandName(s32 command);
s32 botGetCommand(const struct chrdata *chr);
/* Whether the character stands on ground (not fallen out of the world). */
s32 botHasGround(struct chrdata *chr);
void botcmdTickDistMode(struct chrdata *chr);

// [SECTION] jumps (bot_jump.cpp)

#define BOT_JUMP_OBSTACLE 1
#define BOT_JUMP_REACH 2
#define BOT_JUMP_TACTICAL 3
/* Match option "Bot Jumping". */
#define MPOPTION_BOTJUMPING 0x10000000

void botJumpTickEval(struct chrdata *chr);
s32 botJumpDecide(struct chrdata *chr, s32 *out_reason, f32 *out_dy);
s32 botJumpProbeObstacle(struct chrdata *chr, f32 *out_dy);
s32 botJumpIsGrounded(struct chrdata *chr);
s32 botJumpChrIndex(struct chrdata *chr);
const char *botJumpReasonName(s32 reason);
/* Clears the cooldowns, evaluation times and budget (a new stage). */
void botJumpReset(void);

#ifdef __cplusplus
}
#endif

#endif
