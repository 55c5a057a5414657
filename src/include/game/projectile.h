#ifndef QV_GAME_PROJECTILE_H
#define QV_GAME_PROJECTILE_H
/*
 * Moving objects: the projectile and embedment pools (records in setup.h),
 * the per-frame flight of thrown, fired, dropped and knocked objects with
 * their bounces and the turn to rest, and the two collision steps that move
 * them (projectile.cpp, projectile_tick.cpp, projectile_step.cpp).
 */
#include "game/setup.h"
#include "game/modelhit.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PROJECTILEFLAG_AIRBORNE         0x00000001
#define PROJECTILEFLAG_FIRSTBOUNCEBOOST 0x00000002
#define PROJECTILEFLAG_STICKY           0x00000004
#define PROJECTILEFLAG_POWERED          0x00000010
#define PROJECTILEFLAG_RISING           0x00000020
#define PROJECTILEFLAG_LAUNCHING        0x00000080
#define PROJECTILEFLAG_NOBOUNCESPIN     0x00000100
#define PROJECTILEFLAG_SETTLING         0x00000400
#define PROJECTILEFLAG_SLIDING          0x00000800
#define PROJECTILEFLAG_EARLYTICKED      0x00001000
#define PROJECTILEFLAG_EARLYRESULT      0x00002000
#define PROJECTILEFLAG_NEVERLOST        0x00004000
#define PROJECTILEFLAG_HADFLOOR         0x00008000
#define PROJECTILEFLAG_LEFTFLOOR        0x00010000
#define PROJECTILEFLAG_HOMING           0x00020000
#define PROJECTILEFLAG_LIGHTWEIGHT      0x40000000
#define PROJECTILEFLAG_FREE             0x80000000

#define EMBEDMENTFLAG_FREE 0x1

/* Gravity per 60th per 60th, and the lift that cancels it. */
#define PROJECTILE_GRAVITY 0.2777778f

// [SECTION] pools (projectile.cpp)

/* A reset record: the first free one, else the longest-launched object's (that object is removed
 * at its next tick), else a random one; null only with an empty pool. */
projectile *projectileAllocate(void);
void projectileReset(projectile *projectile);
void projectileFree(projectile *projectile);
void projectilesUnrefOwner(struct prop *owner);
void projectileSetSticky(struct prop *prop);
void projectileApplyGraphRuntime(defaultobj *obj, const struct weapon_graph_projectile_runtime_t *runtime);
embedment *embedmentAllocate(void);
void embedmentFree(embedment *embedment);
void objFreeProjectile(defaultobj *obj);
void objFreeEmbedmentOrProjectile(struct prop *prop);
/* Makes sure the object has a projectile record (reset unless it already flies). */
void func0f0685e4(struct prop *prop);
/* The object's projectile whether it flies free or embedded; null without one. */
projectile *objGetProjectile(defaultobj *obj);
void projectilesDebug(void);

// [SECTION] motion (projectile_tick.cpp)

s32 projectileLaunch(defaultobj *obj, projectile *projectile, coord *hitpos, coord *hitnormal);
/* 1 while the object moved or still moves. */
s32 projectileTick(defaultobj *obj);
void projectileFall(defaultobj *obj, f32 prevrot[3][3]);
/* The shared previous angle of the built-in homing controller. */
extern f32 var80069bc4;

// [SECTION] landing, embedding, falls and bounces (objdrop.cpp)

/* The surface orientation for a normal: its second row is the unit normal. */
void func0f06e9cc(coord *normal, Mtxf *out);
void objLand(struct prop *prop, coord *pos, coord *normal, s32 *embedded);
void objLand2(defaultobj *obj, coord *pos, coord *normal);
void knifeLand(defaultobj *obj, coord *pos, coord *normal);
void boltLand(weaponobj *bolt, coord *pos);
s32 objEmbed(struct prop *prop, struct prop *parent, struct model *model, struct modelnode *node);
void objFall(defaultobj *obj, s32 playernum);
/* Every object resting on the table (inside its outline, above it) falls. */
void objDestroySupportedObjects(struct prop *table, s32 playernum);
void objBounce(defaultobj *obj, coord *dir);
void objDetach(struct prop *prop);
void objSetDropped(struct prop *prop, u32 droptype);
/* Releases an attached object into the world with its drop motion; 1 when released. */
s32 objDrop(struct prop *prop, s32 lazy);
void objDropRecursively(struct prop *prop, s32 lazy);

// [SECTION] collision steps (projectile_step.cpp)

/* Precise step for sticky objects; never moves the prop. 1 when the way is free. */
s32 func0f06cd00(defaultobj *obj, coord *pos, coord *hitpos, coord *hitnormal);
/* Cylinder step; moves the prop (slides along what stops it). 1 when it reached pos. */
s32 func0f06d37c(defaultobj *obj, coord *pos, coord *hitpos, coord *hitnormal);
/* The nearest prop of the given collision types in rooms that the segment pos1-pos2 crosses. */
s32 projectileFindCollidingProp(struct prop *prop, coord *pos1, coord *pos2, u32 types, coord *hitpos,
	coord *hitnormal, RoomNum *rooms);

/* Step direction of the last prop hit, in the world and in camera space (the other results of the
 * last step are g_EmbedProp and its companions, modelhit.h). */
extern coord var8009ce78;
extern coord var8009ce88;

#ifdef __cplusplus
}
#endif

#endif
