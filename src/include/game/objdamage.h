#ifndef QV_GAME_OBJDAMAGE_H
#define QV_GAME_OBJDAMAGE_H
/*
 * Object damage and destruction: the damage entry and its counter, what
 * destruction does per type, explosions of props, glass, debris, linked
 * scenery and padlocks (src/game/props/objdamage.cpp). objDamage, objTakeGunfire
 * and the derived-state tests are declared in game/propobj.h.
 */
#include "types.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/propshot.h"

#ifdef __cplusplus
extern "C" {
#endif

struct doorobj;

/* Type-specific meanings of flags bit 0x10000000 and 0x40000000, 0x80000000. */
#define OBJFLAG_CCTVDESTROYED     0x10000000
#define OBJFLAG_AUTOGUNDESTROYED  0x10000000
#define OBJFLAG_AMMOCRATEEXPLODE  0x10000000
#define OBJFLAG_AUTOGUNDAMAGED    0x40000000
#define OBJFLAG_CHOPPERIDLE       0x80000000
#define OBJFLAG_HOVERCARONGROUND  0x80000000

/* The firing-range target: it counts hits but is never destroyed by them. */
#define MODEL_FIRINGRANGETARGET 332
#define ANIM_CUT_PAM_OUTRO_CAM  727

/* One explosion type per model number, from model number -8. */
#define PROPEXPLOSION_NUMENTRIES 480
#define PROPEXPLOSION_FIRSTMODEL_OFFSET 8
extern const s8 *const g_PropExplosionTypes;
/* The explosion type of a model number; 0 (none) for numbers outside the table. */
s32 objGetExplosionType(s32 modelnum);

/* A client's entry for the server's damage as the wire carries it (negative); other values are refused. */
void objDamageReceived(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum);
/* Explosion damage to a prop and its children (children first). */
void func0f085050(struct prop *prop, f32 damage, coord *pos, s32 weaponnum, s32 playernum);
/* All effects and damage of one shot hit on an object. */
void objHit(shotdata *shotdata, hit *hit);
void objCheckDestroyed(defaultobj *obj, coord *pos, s32 playernum);
s32 propExplode(struct prop *prop, s32 exptype);
void glassDestroy(defaultobj *obj);
void objDeform(defaultobj *obj, s32 level);
void modelFreeVertices(s32 vtxstoretype, struct model *model);
/* A free or reusable debris slot; null when none qualifies. */
defaultobj *debrisAllocate(void);
void objCreateOneDebris(defaultobj *obj, s32 partindex, struct prop *prop);
void objCreateDebris(defaultobj *obj, struct prop *prop);
void objUpdateLinkedScenery(struct defaultobj *obj, struct prop *prop);
s32 doorIsPadlockFree(struct doorobj *door);
/* Frees the first destroyed, deformed object off screen (vertex-store reclaim). */
void func0f091030(void);

#ifdef __cplusplus
}
#endif

#endif
