#ifndef QV_GAME_PROPOBJ_LOCAL_H
#define QV_GAME_PROPOBJ_LOCAL_H
/*
 * What the object files share among themselves, and the calls they make of
 * subsystems not built yet (weak stand-ins in propobj_standins.cpp).
 */
#include "game/propobj.h"

#ifdef __cplusplus
extern "C" {
#endif

struct doorobj;
struct weaponobj;

/* Whether part 100 of the model is a vehicle's base outline (its skeleton is one of the vehicles'). */
s32 objUsesVehicleBase(const struct modeldef *def);

/* Services of other parts of the game. */
void coordTriggerProxies(coord *pos, s32 arg1);
void doorActivatePortal(struct doorobj *door);
void portalSetXluFrac(s32 portalnum, f32 frac);
void invRemoveProp(prop *prop);
void wallhitsFreeByProp(prop *prop, s8 layer);
void shieldhitsRemoveByProp(prop *prop);
void weaponUnregisterProxy(struct weaponobj *weapon);
void smokeClearForProp(prop *prop);
void modelFreeVertices(s32 vtxstoretype, struct model *model);
void psStopSound(prop *prop, s32 type, u16 flags);
void func0f07063c(prop *prop, s32 fulltick);
void objDropRecursively(prop *prop, s32 onlyifneeded);
Gfx *wallhitRenderPropHits(Gfx *gdl, prop *prop, s32 xlu);
Gfx *gfxRenderRadialShadow(Gfx *gdl, f32 x, f32 y, f32 z, f32 angle, f32 radius, u32 colour);
f32 hoverpropGetTurnAngle(defaultobj *obj);
s32 projectileTick(defaultobj *obj);
void objDamage(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum);

/* The projectile record's flags word, and its owner (null while flights are not built). */
#define PROJECTILEFLAG_SLIDING 0x00000800
u32 objProjectileFlags(defaultobj *obj);
prop *objProjectileOwner(defaultobj *obj);

/* The type ticks objTick and objTickPlayer hand over to (doors, lifts, cameras, fans, autoguns,
 * hover vehicles, the chopper); moved says whether a flight or animation moved the object. */
void objTickType(prop *prop, s32 moved);
void liftTick(prop *prop);
void escastepTick(prop *prop);
void autogunTickShoot(prop *prop);
/* Portals and per-view model updates: tinted glass (which also says whether it must be fade-tested),
 * windowed doors, fans and the dropship's interior. */
void glassUpdatePortal(prop *prop, s32 playercount, s32 *checkfade);
void doorUpdatePortalIfWindowed(prop *prop, s32 playercount);
void fanUpdateModel(prop *prop);
/* The node matrices of cameras' heads and autoguns' swivels, guns and barrels (place: the object's matrix). */
void cctvInitMatrices(prop *prop, Mtxf *place);
void autogunInitMatrices(prop *prop, Mtxf *place);
void dropshipUpdateInterior(prop *prop);
/* The chopper's gun and barrel matrices over its body's. */
void chopperInitMatrices(prop *prop);

#ifdef __cplusplus
}
#endif

#endif
