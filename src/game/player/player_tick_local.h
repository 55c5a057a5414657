#ifndef QV_GAME_PLAYER_TICK_LOCAL_H
#define QV_GAME_PLAYER_TICK_LOCAL_H
/*
 * Inside the player's frame: the steps its files share, and what it calls of
 * subsystems not built yet (their least forms are weak, in
 * src/game/player/player_tick_standins.cpp).
 */
#include "game/gunfx.h"
#include "game/explosion.h"
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

struct prop;
struct chrdata;
struct beam;
struct trainingdata;
typedef s16 RoomNum;

// [SECTION] the frame's own steps

/* Places a player the stage has not placed yet (bmove_player.cpp). */
void playerSpawnBuddies(void);
void playerCompleteDeath(void);
/* The frame of the guided-rocket view (player_rocket.cpp). */
void playerTickRocketView(void);

// [SECTION] neighbours

extern s32 g_GlobalMenuRoot;
extern s32 g_DefaultWeapons[2];

void bgunSetGunAmmoVisible(u32 reason, s32 visible);
void bgunSetSightVisible(u32 bits, s32 visible);
void bgunHandlePlayerDead(void);
void bgunEquipWeapon2(s32 handnum, s32 weaponnum);
struct prop *chrSpawnAtCoord(s32 bodynum, s32 headnum, coord *pos, RoomNum *rooms, f32 angle, u8 *ailist,
	u32 spawnflags);
void objSetPerimEnabled(struct prop *prop, s32 enable);
void alarmStopAudio(void);
/* The solo missions' pause choice (weak: a program without the solo missions pauses without a menu). */
__attribute__((weak)) s32 soloChoosePauseDialog(void);
struct trainingdata *dtGetData(void);
void psStopSound(struct prop *prop, s32 type, u16 flags);
struct netbuf;
/* The network library's (a weak reference: not every program has it). */
u32 netmsgSvcCutsceneWrite(struct netbuf *dst, s32 active, u32 player_mask) __attribute__((weak));
struct skeleton;
/* The skeleton of the cutscene camera animations (20 parts; the root gives the camera). */
extern struct skeleton *g_Skel20;


#ifdef __cplusplus
}
#endif

#endif
