#ifndef QV_GAME_BMOVE_H
#define QV_GAME_BMOVE_H
/*
 * A player's movement: the move modes and the movement frame (bmove), the
 * walk mode with its collision, sliding and pushing (bwalk), its vertical
 * step with jumps, ladders, lifts and landing, and the head bob and
 * breathing of the first-person view (bhead).
 *
 * Everything acts on the current player (g_Vars.currentplayer). Move modes
 * live in `varekmovemode`: 0 walk, 3 hoverbike, 4 grab, 5 cutscene.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s16 RoomNum;
typedef struct prop prop;
typedef struct player player;
struct defaultobj;

#define MOVEMODE_WALK      0
#define MOVEMODE_BIKE      3
#define MOVEMODE_GRAB      4
#define MOVEMODE_CUTSCENE  5

/* The movement command bits a local player sends (ucmd). */
#define UCMD_FIRE          0x00000001
#define UCMD_ACTIVATE      0x00000002
#define UCMD_RELOAD        0x00000004
#define UCMD_AIMMODE       0x00000008
#define UCMD_SELECT        0x00000080
#define UCMD_EYESSHUT      0x00000200
#define UCMD_RESPAWN       0x08000000
#define UCMD_TELEPORT      0x20000000
/* Any of the server's three force bits (position, view angles, drop to the ground) makes a forced move. */
#define UCMD_FORCEMOVE     0xe0000000u

/* One frame of a player's movement and view requests, filled by the input
 * stage and read by the move modes' apply operations. */
typedef struct movedata {
	s32 canswivelgun;
	s32 canmanualaim;
	s32 triggeron;
	s32 btapcount;
	s32 canlookahead;
	s32 unk14;
	s32 cannaturalturn;
	s32 cannaturalpitch;
	s32 digitalstepforward;
	s32 digitalstepback;
	s32 digitalstepleft;
	s32 digitalstepright;
	f32 unk30;
	f32 unk34;
	f32 speedvertadown;
	f32 speedvertaup;
	f32 aimturnleftspeed;
	f32 aimturnrightspeed;
	s32 weaponbackoffset;
	s32 weaponforwardoffset;
	s32 unk50;
	s32 aiming;
	s32 zooming;
	f32 zoomoutfovpersec;
	f32 zoominfovpersec;
	s32 crouchdown;
	s32 crouchup;
	s32 rleanleft;
	s32 rleanright;
	s32 detonating;
	s32 canautoaim;
	s32 vazadirotempautoseek;
	s32 eyesshut;
	s32 invertpitch;
	s32 disablelookahead;
	s32 c1stickxsafe;
	s32 c1stickysafe;
	s32 c1stickxraw;
	s32 c1stickyraw;
	s32 analogturn;
	s32 analogpitch;
	s32 analogstrafe;
	s32 analogwalk;
	s32 alt1tapcount;
	f32 freelookdx;
	f32 freelookdy;
	f32 analoglean;
} movedata;

/* One head-bob cycle: walk (entry 0) or run (entry 1). */
typedef struct headanim {
	s16 animnum;
	f32 loopframe;
	f32 endframe;
	f32 translateperframe; /* filled by bheadReset */
	f32 minspeed;
	f32 maxspeed;
} headanim;

extern headanim g_HeadAnims[2];

/* The head model every player's head bob plays on (the project's
 * placeholder, bhead_model.cpp, unless something installs another), and the
 * death animations its death tilt draws from (none installed yet). Tests
 * install their own; without a head model the head stays at rest. */
extern struct modeldef *g_PlayerModeldef;
extern s16 *g_DeathAnimations;
extern s32 g_NumDeathAnimations;

// [SECTION] move modes and the movement frame (bmove)

void bmoveTick(s32 allowc1x, s32 allowc1y, s32 allowc1buttons, s32 ignorec2);
void bmoveSetMode(u32 movemode);
void bmoveSetModeForAllPlayers(u32 movemode);
void bmoveApplyMoveData(movedata *data);
void bmoveHandleActivate(void);
void bmoveUpdateSpeedTheta(void);
prop *bmoveGetHoverbike(void);
prop *bmoveGetGrabbedProp(void);
void bmoveGrabProp(prop *prop);
s32 bmoveGetCrouchPos(void);
s32 bmoveGetCrouchPosByPlayer(s32 playernum);
void bmoveFindEnteredRooms(player *player, RoomNum *rooms);
void bmoveUpdateRooms(player *player);
void bmove0f0cb904(coord *speed);
void bmove0f0cba88(f32 *a, f32 *b, coord *c, f32 mult1, f32 mult2);
void bmoveUpdateMoveInitSpeed(coord *newpos);
void bmoveUpdateVerta(void);
void bmove0f0cc19c(coord *pos);
void bcutsceneInit(void);
void bcutsceneTick(void);

/* The input stage of the movement frame (built with the player's input). */
void bmoveProcessInput(s32 allowc1x, s32 allowc1y, s32 allowc1buttons, s32 ignorec2);

// [SECTION] walking (bwalk)

void bwalkInit(void);
void bwalkTick(void);
void bwalkApplyMoveData(movedata *data);
void bwalkHandleActivate(void);
void bwalkUpdateSpeedTheta(void);
void bwalkAdjustCrouchPos(s32 value);
void bwalkSetSwayTarget(s32 value);
void bwalkSetSwayTargetf(f32 value);
s32 bwalkCanUncrouch(void);
void bwalkUpdateCrouchOffsetReal(void);
s32 bwalkCalculateNewPosition(coord *vel, f32 rotateamount, s32 apply, f32 extrawidth, s32 checktypes);
s32 bwalkCalculateNewPositionWithPush(coord *vel, f32 rotateamount, s32 apply, f32 extrawidth, s32 checktypes);
s32 bwalk0f0c63bc(coord *delta, u32 slide, s32 types);
void bwalk0f0c3b38(coord *reltarget, struct defaultobj *obj);
void bwalkUpdateRemote(void);
void bwalk0f0c4d98(void);

// [SECTION] vertical movement (bwalk)

void bwalkUpdateVertical(void);
s32 bwalkTryMoveUpwards(f32 amount);
s32 bwalkCanMoveUpwards(f32 amount);
void bwalkClampAirborneSideEntry(f32 *verticalDelta, f32 *newmanground, f32 *fallspeed);
void bwalkClampAirborneLateralEntry(void);
s32 bwalkPlayerNeedsAirborneLateralClamp(player *player);

// [SECTION] head bob and breathing (bhead)

void bheadReset(void);
void bmoveUpdateHead(f32 speed, f32 forward, f32 sideways, Mtxf *blend, f32 frac);
void bmove0f0cc654(f32 speed, f32 forward, f32 sideways);
void bheadUpdate(f32 forward, f32 sideways);
void bheadAdjustAnimation(f32 speed);
void bheadStartDeathAnimation(s16 animnum, u32 flip, f32 startframe, f32 speed);
void bheadSetSpeed(f32 speed);
f32 bheadGetBreathingValue(void);
void bheadSetDamp(f32 headdamp);
void bheadUpdatePos(coord *vel);
void bheadUpdateRot(coord *lookvel, coord *upvel);
void bheadUpdateIdleRoll(void);
void bheadFlipAnimation(void);
void func0f0125a0(s16 animnum, s32 frame, s32 endframe, s32 *totalinttranslate);

#ifdef __cplusplus
}
#endif

#endif
