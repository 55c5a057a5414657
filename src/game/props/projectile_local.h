#ifndef QV_GAME_PROJECTILE_LOCAL_H
#define QV_GAME_PROJECTILE_LOCAL_H
/*
 * What the projectile files share, and the calls they make of the weapon
 * objects and pushed-object code (weak null forms in projectile_standins.cpp
 * for programs that do not link them).
 */
#include "game/projectile.h"

#ifdef __cplusplus
extern "C" {
#endif

struct weapon_graph_projectile_runtime_t;
struct weapon_graph_entity_runtime_t;

/* Sound numbers of flights and impacts. */
#define SFX_0027 0x0027
#define SFX_8074 0x8074
#define SFX_HIT_WATER 0x8080
#define SFX_808B 0x808b
#define SFX_EYESPYHIT 0x808c

/* Inside the projectile files. */
void knifePlayWooshSound(defaultobj *obj);
s32 projectileLaunchDetonates(weaponobj *weapon);
void projectileBounceSettings(defaultobj *obj, s32 *limit, f32 *restspeed);
s32 projectileHasHomingFunction(defaultobj *obj);
/* The impact rules of a sticky object after a hit: 1 when they ended the tick. */
s32 projectileImpact(defaultobj *obj, projectile *projectile, coord *hitpos, coord *hitnormal);
s32 projectileTickSlide(defaultobj *obj);
/* Moves the prop to pos, its rooms found by walking from where it was. */
void projectileMoveProp(prop *p, const coord *pos);
/* The owner's perimeter off (0) or on (1) around a move test, so a projectile never strikes its thrower. */
void projectileOwnerPerim(projectile *p, s32 enable);

/* The fly-by-wire rocket of simulants (rocket_fbw.cpp). */
s32 rocketTickFbw(weaponobj *rocket);

/* Services of the weapon objects (weak null forms in projectile_standins.cpp for programs without them). */
const struct weapon_graph_projectile_runtime_t *weaponGetCustomProjectileGraph(weaponobj *weapon);
const struct weapon_graph_projectile_runtime_t *weaponGetContactImpactGraph(weaponobj *weapon);
s32 weaponIsCustomRocket(weaponobj *weapon);
const struct weapon_graph_entity_runtime_t *weaponGetStickyDeviceGraph(weaponobj *weapon);
/* The pushed-object slide lives with the pushes in the weapon objects' library, which not every program
 * links: a weak reference. */
s32 objTickPushedSlide(defaultobj *obj) __attribute__((weak));

/* Services of the gun and character code (weak stand-ins elsewhere until they land). */
void bgunPlayBgHitSound(gset *gset, coord *pos, s32 texturenum, RoomNum *rooms);
void bgunPlayPropHitSound(gset *gset, struct prop *prop, s32 texturenum);
void chrSetPoisoned(struct chrdata *chr, struct prop *poisonprop);
void propSetDangerous(struct prop *prop);

#ifdef __cplusplus
}
#endif

#endif
