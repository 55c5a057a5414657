#ifndef QV_LOADERPOOL_INTERNAL_H
#define QV_LOADERPOOL_INTERNAL_H
/* State shared by the pool file and the weapon record parser. */
#include "jstream.h"
#include "loaderpool.h"

extern weapon s_Weapons[LOADER_POOL_WEAPONS];
extern aibotweaponpreference s_BotPrefs[LOADER_POOL_WEAPONS];
extern char s_WeaponCatalogIds[LOADER_POOL_WEAPONS][64];
extern s32 s_WeaponsRegistered;
extern weaponfunc_any_t s_WeaponFuncs[LOADER_POOL_WEAPON_FUNCS];
extern s32 s_WeaponFuncsUsed;
extern inventory_ammo s_Ammos[LOADER_POOL_SETTINGS];
extern s32 s_AmmosUsed;
extern invaimsettings s_AimSettings[LOADER_POOL_SETTINGS];
extern s32 s_AimSettingsUsed;
extern noisesettings s_NoiseSettings[LOADER_POOL_SETTINGS];
extern s32 s_NoiseSettingsUsed;
extern recoilsettings s_RecoilSettings[LOADER_POOL_SETTINGS];
extern s32 s_RecoilSettingsUsed;
extern f32 s_Vibrations[LOADER_POOL_VIBRATIONS];
extern s32 s_VibrationsUsed;
extern gunviscmd s_Gunviscmds[LOADER_POOL_GUNVISCMDS];
extern s32 s_GunviscmdsUsed;
extern modelpartvisibility s_Partvis[LOADER_POOL_PARTVIS];
extern s32 s_PartvisUsed;
extern invaimsettings s_DefaultAim;
extern s32 s_ParseWeaponOverrideId;

/* The reference reader: numbers as integers, names through the enum tables. */
s32 jread_enum_or_int(jstream_t *s, jref_kind_t kind, s32 fallback, const char *site);
/* An animation name resolved at once: its command run or null. */
guncmd *loaderPoolResolveAnimNow(jstream_t *s);
/* Zeroed elements of the append-only pools, or null (count <= 0, or full: POOL_FULL logged). */
inventory_ammo *allocAmmos(s32 count, const char *requester);
weaponfunc_any_t *allocWeaponFuncs(s32 count, const char *requester);
noisesettings *allocNoiseSettings(s32 count, const char *requester);
recoilsettings *allocRecoilSettings(s32 count, const char *requester);
invaimsettings *allocAimSettings(s32 count, const char *requester);
/* The record parser of a weapon manifest (pool mutex held). */
void parseWeapon(jstream_t *s);

#endif
