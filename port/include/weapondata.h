#ifndef QV_WEAPONDATA_H
#define QV_WEAPONDATA_H
/*
 * The authored weapon table the weapon exporter turns into weapon archives:
 * one weapon record per weapon slot (null for an empty slot; several slots
 * may share one record), the base catalog id of each slot, and one
 * simulant weapon preference per slot. Nothing in the game reads these at
 * run time: the loaders read the archives the exporter writes.
 *
 * Tests point g_WeaponData and g_BotPrefData at tables of their own (the
 * slot count stays g_WeaponDataCount).
 */
#include "game/weapontypes.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define WEAPONDATA_SLOT_COUNT 86

extern const s32 g_WeaponDataCount;
extern const char *const g_WeaponDataCatalogIds[WEAPONDATA_SLOT_COUNT];
extern weapon **g_WeaponData;

extern aibotweaponpreference *g_BotPrefData;
extern s32 g_BotPrefDataCount;

#ifdef __cplusplus
}
#endif

#endif
