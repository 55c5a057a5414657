#ifndef QV_GAME_MPLAYER_BOT_LOCAL_H
#define QV_GAME_MPLAYER_BOT_LOCAL_H
/* What the simulant files share, and the calls they make of code built elsewhere. */
#include "types.h"
#include "lib/mathtypes.h"

struct chrdata;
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
/* Whether chr sees other (eye to eye, through the stage's geometry). */
s32 botHasLosToChr(struct chrdata *chr, struct chrdata *other);
void botPlaySound(struct chrdata *chr, s32 soundnum);
/* Whether the target lies within fov256 / 256 of a turn of where chr looks. */
s32 botTargetInFov(struct chrdata *chr, struct prop *target, s32 fov256);

// Built elsewhere later: the character's throw trajectory, the thrown
// projectile's launch, the weapon graph's recoil timings and the pickups.
s32 botCalculateTrajectory(const coord *from, f32 speed, const coord *to, coord *dirout);
void botLaunchThrown(struct chrdata *chr, s32 weaponnum, s32 funcnum, const coord *velocity, f32 aimangle);
s32 botWeaponGraphShotInterval(s32 weaponnum, s32 funcnum, s32 *out);
void botCheckPickups(struct chrdata *chr);
void scenarioHandleDroppedToken(struct chrdata *chr, struct prop *prop);

s32 spawnWeaponPickFromMatchManifest(void);

#ifdef __cplusplus
}
#endif

#endif
