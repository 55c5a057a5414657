#ifndef QV_GAME_PROPOBJ_H
#define QV_GAME_PROPOBJ_H
/*
 * Objects of the stage setup as the prop walks reach them: the per-frame
 * and per-player ticks, drawing, collision geometry, detaching and the
 * stage-wide alarm and gas. Bodies not built yet are stand-ins that change
 * nothing (prop_standins.cpp).
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] object flags (the five flag words of defaultobj; setup.h names a few set-up bits of its own)

#define OBJFLAG_WALLMOUNTED           0x00000002
#define OBJFLAG_UPSIDEDOWN            0x00000004
#define OBJFLAG_UPRIGHT               0x00000008
#define OBJFLAG_COLLIDES              0x00000100
#define OBJFLAG_ORTHOGONAL            0x00000200
#define OBJFLAG_FULLBRIGHT            0x00000400
#define OBJFLAG_NOVISIONTINT          0x00000800
#define OBJFLAG_SHADEFROMFLOOR        0x00001000
#define OBJFLAG_OWNEDBYCHR            0x00004000
#define OBJFLAG_INSIDEOBJECT          0x00008000
#define OBJFLAG_FORCEMORTAL           0x00010000
#define OBJFLAG_INVINCIBLE            0x00020000
#define OBJFLAG_COLLECTABLE           0x00040000
#define OBJFLAG_PICKUPDISABLED        0x00080000
#define OBJFLAG_UNCOLLECTABLE         0x00100000
#define OBJFLAG_BOUNCEIFSHOT          0x00200000
#define OBJFLAG_NOBOUNCEIFSHOT        0x00400000
#define OBJFLAG_NOTREUSABLE           0x00800000
#define OBJFLAG_IGNORENOWEAPONDAMAGE  0x01000000

#define OBJFLAG2_IMMUNETOANTI                0x00000001
#define OBJFLAG2_BOUNCEIFSHOTWHENDESTROYED   0x00000002
#define OBJFLAG2_INSAFE                      0x00000400
#define OBJFLAG2_PICKUPWITHOUTLOS            0x00001000
#define OBJFLAG2_REMOVEWHENDESTROYED         0x00002000
#define OBJFLAG2_IMMUNETOGUNFIRE             0x00004000
#define OBJFLAG2_NODEPTH                     0x00010000
#define OBJFLAG2_INVISIBLE                   0x00080000
#define OBJFLAG2_BULLETPROOF                 0x00100000
#define OBJFLAG2_IGNOREROOMS                 0x04000000
#define OBJFLAG2_EXPLODEWHENSHOT             0x20000000

#define OBJFLAG3_DOORSPARKS           0x00000004
#define OBJFLAG3_ROOMSBYPOS           0x00000010
#define OBJFLAG3_SOUNDINCUTSCENE      0x00000020
#define OBJFLAG3_FADINGOUT            0x00000100
#define OBJFLAG3_NOGEOMETRY           0x00000400
#define OBJFLAG3_DRAWAFTERBG          0x00040000
#define OBJFLAG3_OPAINXLUPASS         0x00080000
#define OBJFLAG3_HASBOXPART           0x00100000
#define OBJFLAG3_PERIMCYLINDER        0x02000000
#define OBJFLAG3_KEEPCOLLISIONWHENGONE 0x10000000
#define OBJFLAG3_CHEATPICKUPRANGE     0x20000000
#define OBJFLAG3_HIGHLIGHTED          0x40000000

/* hidden (run-time); REMOVE, PROJECTILE and REGENHIDDEN are in prop.h, LIFTDOOR, TAGGED and EMBEDDED in setup.h. */
#define OBJHFLAG_DEFERRED             0x00000008
#define OBJHFLAG_WHOOSH               0x00000020
#define OBJHFLAG_BOUNCED              0x00000100
#define OBJHFLAG_DOOROPENED           0x00000200
#define OBJHFLAG_ITEMPROP             0x00000400
#define OBJHFLAG_GONE                 0x00001000
#define OBJHFLAG_PADLOCKED            0x00002000
#define OBJHFLAG_ACTIVATEDBYVAREK     0x00004000
#define OBJHFLAG_RESTSONOBJECT        0x00008000
#define OBJHFLAG_DESTROYEDFALL        0x00010000
#define OBJHFLAG_LANDED               0x00020000
#define OBJHFLAG_ACTIVATEDBYCOOP      0x00040000
#define OBJHFLAG_IGNOREEXPLOSIONS     0x00080000
#define OBJHFLAG_DROPPED              0x00100000
#define OBJHFLAG_CHRPRESET            0x00200000
#define OBJHFLAG_PERIMDISABLED        0x00400000
#define OBJHFLAG_PERIMOPEN            0x00800000
#define OBJHFLAG_LINKEDSCENERY        0x01000000
/* Also the pushed objects' "mounted" bit: one name for both. */
#define OBJHFLAG_RIDDEN               0x04000000
#define OBJHFLAG_GRABBED              0x08000000
/* The player who last threw, dropped or damaged the object. */
#define OBJHFLAG_OWNERMASK            0xf0000000
#define OBJHFLAG_OWNERSHIFT           28

/* hidden2 (run-time); CANREGEN and DESTROYED are in prop.h. */
#define OBJH2FLAG_OPAWALLHITS         0x01
#define OBJH2FLAG_XLUWALLHITS         0x02
#define OBJH2FLAG_HASPERIMETER        0x08
#define OBJH2FLAG_REGENGONE           0x10
#define OBJH2FLAG_HASTOPFACE          0x20
#define OBJH2FLAG_DEFORMED            0x80

// [SECTION] operations

s32 objTick(prop *prop);
/* Returns TICKOP_NONE, TICKOP_FREE, TICKOP_RETICK or TICKOP_RELISTED. */
s32 objTickPlayer(prop *prop);
Gfx *objRender(prop *prop, Gfx *gdl, s32 xlupass);
void objGetBbox(prop *prop, f32 *radius, f32 *ymax, f32 *ymin);
/* The byte range of the geometry that takes part in collision; 0 when there is none. */
s32 objUpdateGeometry(prop *prop, u8 **start, u8 **end);
void objDetach(prop *prop);
void objFreeEmbedmentOrProjectile(prop *prop);
/* Projectiles that name owner as their owner forget it. */
void projectilesUnrefOwner(prop *owner);
void objsStop(void);

/* The first object (PROPTYPE_OBJ) on the chain standing on the pad; null when none. */
prop *objFindByPadNum(s32 padnum);
/* The first object in one of the rooms whose geometry holds the point's x and z; null when none. */
prop *objFindByPos(coord *pos, RoomNum *rooms);
/* Whether a waiting object may come back now. */
s32 propCanRegen(prop *prop);
/* The one entry for damage: where it landed, the weapon (0 none) and the player who did it. */
void objDamage(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum);
/* objDamage unless the object is immune to gunfire. */
void objTakeGunfire(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum);
s32 objGetShotsTaken(defaultobj *obj);
s32 objGetDestroyedLevel(defaultobj *obj);
s32 objIsHealthy(struct defaultobj *obj);
s32 objIsMortal(defaultobj *obj);

void alarmTick(void);
void alarmDeactivate(void);
void gasStopAudio(void);

#ifdef __cplusplus
}
#endif

#endif
