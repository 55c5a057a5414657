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

/* Shading (propobj_render.cpp). */
f32 propCalculateShadeColour(prop *prop, u8 *nextcol, u16 floorcol);
void propCalculateShadeInfo(prop *prop, u8 *nextcol, u16 floorcol);
void propShadeDesaturate(s32 rgb[3]);
s32 func0f068fc8(prop *prop, s32 kind);
s32 door0f068c04(prop *prop, s32 *settled, s32 *flash);
s32 objGetAverageBrightnessInRooms(RoomNum *rooms, s32 brightnesstype);
void colourTween(u8 *col, u8 *nextcol);
void objMergeColourFracs(u8 *colour, s32 shademode, f32 *fracs);
s32 func0f08e5a8(RoomNum *rooms, s32 box[4]);
void objSetModelPartVisible(defaultobj *obj, s32 partnum, s32 visible);
s32 modelIsNodeNotTvscreen(struct modeldef *def, struct modelnode *node);
Gfx *func0f091e04(Gfx *gdl, s32 arg);
void objRenderProp(prop *prop, struct modelrenderdata *renderdata, s32 xlupass);
extern u8 var8009caed;
extern u8 var8009caee;

/* Visibility and fading (propobj_tick.cpp). */
s32 posIsInDrawDistance(coord *pos);
f32 objCalculateFadeDistOpacityFrac(prop *prop, f32 modelscale);
s32 posIsInObjFadeDistance(coord *pos, f32 modelscale);
s32 func0f08e8ac(prop *prop, coord *pos, f32 modelscale, s32 checkfade);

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
void func0f07079c(prop *prop, s32 fulltick);
void objDropRecursively(prop *prop, s32 onlyifneeded);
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

#ifdef __cplusplus
}
#endif

#endif
