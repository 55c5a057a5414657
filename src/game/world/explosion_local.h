/*
 * What explosions call of subsystems whose headers do not declare it yet;
 * weak least forms are in explosion_standins.cpp.
 */
#ifndef QV_GAME_EXPLOSION_LOCAL_H
#define QV_GAME_EXPLOSION_LOCAL_H
#include "types.h"
#include "lib/mathtypes.h"

struct prop;
struct chrdata;
struct defaultobj;
struct smoke;

extern "C" {

struct smoke *smokeCreateSimple(coord *pos, RoomNum *rooms, s16 type);
void smokeClearSomeTypes(void);
void propSetDangerous(struct prop *prop);
void propUnsetDangerous(struct prop *prop);
void chrDamageByExplosion(struct chrdata *chr, f32 damage, coord *vector, struct prop *attacker, coord *explosionpos);
void chrDisfigure(struct chrdata *chr, coord *explosionpos);
struct chrdata *mpGetChrFromPlayerIndex(s32 index);
void objUpdateLinkedScenery(struct defaultobj *obj, struct prop *prop);
void func0f085050(struct prop *prop, f32 damage, coord *pos, s32 weaponnum, s32 playernum);
/* The pushes of the weapon objects' library, which not every program links: a weak reference. */
void objApplyMomentum(struct defaultobj *obj, coord *speed, f32 rotation, s32 addspeed, s32 addrotation)
	__attribute__((weak));

}

#endif
