#ifndef QV_GAME_WEAPONOBJ_LOCAL_H
#define QV_GAME_WEAPONOBJ_LOCAL_H
/*
 * What the weapon, hat and crate files call of subsystems built elsewhere;
 * those not built yet are weak stand-ins in weaponobj_standins.cpp.
 */
#include "game/weaponobj.h"
#include "netbuf.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Object damage: an explosion of the type at the prop, owned by the object's owner; 0 when none was made. */
s32 propExplode(struct prop *prop, s32 exptype);
/* Nerve-bomb storms. */
void nbombCreateStorm(coord *pos, struct prop *ownerprop);
void propUnsetDangerous(struct prop *prop);
/* Projectile records: makes sure the object has one, and marks it as sticky. */
void func0f0685e4(struct prop *prop);
void projectileSetSticky(struct prop *prop);
/* The gun's detonator animation. */
void bgunStartDetonateAnimation(s32 playernum);
/* Crossbow-bolt beams. */
s32 boltbeamFindByProp(struct prop *prop);
void boltbeamSetTailPos(s32 beamnum, coord *pos);
void boltbeamIncrementHeadPos(s32 beamnum, f32 speed, s32 arg2);
void boltbeamSetAutomatic(s32 beamnum, f32 speed);

/* Simulants' ammunition: takes up to max rounds from the reserve, returns how many. */
s32 botactTryRemoveAmmoFromReserve(struct aibot *aibot, s32 weaponnum, s32 func, s32 max);
s32 cheatIsActive(s32 cheat_id);

/* Drops: let an attached object go, the match's briefcase, items that must stay, the server's messages. */
void objSetDropped(struct prop *prop, u32 droptype);
s32 objDrop(struct prop *prop, s32 lazy);
void scenarioHandleDroppedToken(struct chrdata *chr, struct prop *prop);
s32 bgunIsMissionCritical(s32 weaponnum);
/* The network library's (weak references: not every program has it), with its reliable event buffer. */
extern netbuf g_NetMsgRel __attribute__((weak));
void netmsgSvcPropSpawnWrite(netbuf *buf, struct prop *prop) __attribute__((weak));
void netmsgSvcPropMoveWrite(netbuf *buf, struct prop *prop, coord *initrot) __attribute__((weak));

#ifdef __cplusplus
}
#endif

#endif
