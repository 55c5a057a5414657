/*
 * What the movement code calls of subsystems whose headers do not declare
 * it yet. Each has a weak least form in bmove_standins.cpp that the real
 * service replaces where it is linked.
 */
#ifndef QV_GAME_BMOVE_LOCAL_H
#define QV_GAME_BMOVE_LOCAL_H
#include "game/footstep.h"
#include "types.h"
#include "lib/mathtypes.h"
#include "game/setup.h"

typedef s16 RoomNum;
typedef struct prop prop;
typedef struct chrdata chrdata;

extern "C" {

/* An escalator step (object type 59): its last frame's position, which the
 * walk mode reads to carry a rider. */
typedef struct escalatorobj {
	defaultobj base;
	coord prevpos;
} escalatorobj;

// Player (the record's services outside the movement)
void playerGetBbox(prop *prop, f32 *radius, f32 *ymax, f32 *ymin);
void playerDie(s32 force);
void playerDieByShooter(s32 shooter, s32 force);
void playerUpdatePerimInfo(void);
void playerSetPerimEnabled(prop *prop, s32 enable);

// Characters
void chrDamageByLaser(chrdata *chr, f32 damage, coord *vector, struct gset *gset, prop *prop);
void chrYeetFromPos(chrdata *chr, coord *pos, f32 force);

// Props and objects
void objDamage(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum);
void func0f082e84(defaultobj *obj, coord *pos, coord *dir, coord *velocity, s32 arg4);
s32 projectileTick(defaultobj *obj);
void doorsCheckAutomatic(void);

// Weapons
s32 invHasBriefcase(void);
void bgun0f09d8dc(f32 breathing, f32 speed, f32 verta, f32 theta, f32 arg4);
void bgunSetAdjustPos(f32 angle);

// The move modes of later issues
void bbikeInit(void);
void bbikeExit(void);
void bbikeTick(void);
void bbikeApplyMoveData(struct movedata *data);
void bbikeHandleActivate(void);
void bgrabInit(void);
void bgrabExit(void);
void bgrabTick(void);
void bgrabApplyMoveData(struct movedata *data);
void bgrabHandleActivate(void);
void bgrabUpdateSpeedTheta(void);

// What bwalk.cpp and bwalk_vertical.cpp share
void bwalkUpdateCrouchOffset(void);
void bwalkApplyCrouchSpeed(void);
void bwalkApplyAdsSpeed(void);
}

#endif

extern "C" {
// Characters (teams, with the AI lists)
s32 chrCompareTeams(chrdata *chr1, chrdata *chr2, s32 checktype);
}
