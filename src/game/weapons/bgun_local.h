#ifndef QV_GAME_BGUN_LOCAL_H
#define QV_GAME_BGUN_LOCAL_H
/* Internals shared by the gun lookup, equip, function and inventory files. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum bgun_graphwarn_e {
	BGUN_GRAPHWARN_AMMOSLOT = 0,
	BGUN_GRAPHWARN_KIND = 1,
	BGUN_GRAPHWARN_SIGHT = 2,
};

/* Logs once per weapon and kind that a graph value was out of range and the built-in value stands. */
void bgunWarnGraphOnce(s32 weaponnum, s32 kind, const char *field, s32 value);
/* Forgets which warnings were given (for tests and a new session of mods). */
void bgunResetGraphWarnings(void);

/* True (after a "WPN:" warning) when an ammo type lies outside 0..32. */
s32 bgunAmmoTypeIsBad(s32 ammotype, const char *caller);

s32 cheatIsActive(s32 cheat_id);
s32 mainGetStageNum(void);

#ifdef __cplusplus
}
#endif

#endif
