#ifndef QV_GAME_MPLAYER_BOT_LOCAL_H
#define QV_GAME_MPLAYER_BOT_LOCAL_H
/* What the simulant files share, and the calls they make of code built elsewhere. */
#include "types.h"
#include "game/guntypes.h"
#include "lib/mathtypes.h"

struct chrdata;
struct defaultobj;
struct prop;
struct aibotweaponpreference;
typedef struct aibotweaponpreference aibotweaponpreference;

#ifdef __cplusplus
extern "C" {
#endif

/* The catalog's preferences of weapons 0..95; null for any other number. */
const aibotweaponpreference *botWeaponPref(s32 weaponnum);
/* The wielded weapon's object in hand 0 or 1; the held objects and their function. */
void botEquipHand(struct chrdata *chr, s32 hand);
void botRemoveHeldWeapons(struct chrdata *chr);
void botSetHeldFunction(struct chrdata *chr);
/* The weapon in a player's right hand. */
s32 botPlayerWeaponNum(struct chrdata *chr);
/* Whether chr sees other from its eyes; *room gets the room where the line reached (-1 when none). */
s32 botHasLosToChr(struct chrdata *chr, struct chrdata *other, s16 *room);
void botPlaySound(struct chrdata *chr, s32 soundnum);

// Built elsewhere later: the character's throw trajectory.
s32 botCalculateTrajectory(const coord *from, f32 speed, const coord *to, coord *dirout);
/* The weapon graph's shot interval of a function (1 with it in *out) when the graph gives both recoil timings. */
s32 botWeaponGraphShotInterval(s32 weaponnum, s32 funcnum, s32 *out);
void botCheckPickups(struct chrdata *chr);
void scenarioHandleDroppedToken(struct chrdata *chr, struct prop *prop);

s32 spawnWeaponPickFromMatchManifest(void);

// Libraries above the simulants (the gun firing, the gun memory): null where they are not linked.
struct defaultobj *bgunCreateThrownProjectile2(struct chrdata *chr, gset *gset, coord *pos, s16 *rooms, Mtxf *mtx,
	coord *velocity) __attribute__((weak));
void bgunFreeFireslotWrapper(s32 slot) __attribute__((weak));
struct weaponobj *weaponCreateProjectileFromWeaponNum(s32 modelnum, s32 weaponnum, struct chrdata *chr)
	__attribute__((weak));
void bgun0f09ebcc(struct defaultobj *obj, coord *pos, RoomNum *rooms, Mtxf *mtx, coord *velocity, Mtxf *spin,
	struct prop *owner, coord *beampos) __attribute__((weak));
struct projectile *objGetProjectile(struct defaultobj *obj) __attribute__((weak));
void chrEmitSparks(struct chrdata *chr, struct prop *prop, s32 hitpart, coord *pos, coord *dir, struct chrdata *shooter)
	__attribute__((weak));

// The character damage code's (shots at characters, shields).
f32 gsetGetDamage(gset *gset);
f32 chrGetHitRadius(struct chrdata *chr);
void chrCalculateShieldHit(struct chrdata *chr, coord *pos, coord *vector, struct modelnode **node, s32 *hitpart,
	struct model **model, s32 *side);
void func0f0341dc(struct chrdata *chr, f32 damage, coord *vector, struct gset *gset, struct prop *attacker,
	s32 hitpart, struct prop *hitprop, struct modelnode *node, struct model *model, s32 side, s16 *hitpos);
void bgunPlayPropHitSound(struct gset *gset, struct prop *prop, s32 texturenum);

#ifdef __cplusplus
}
#endif

#endif
