#ifndef QV_LOADERPOOL_H
#define QV_LOADERPOOL_H
/*
 * Typed runtime pools: weapons, their sub-records, gun command runs, heads,
 * bodies and arenas read from typed archives' JSON. Storage is static and
 * fixed; pointers handed to the game stay valid until the next reset.
 * Parsing, reset and finalise hold one mutex; getters take none and are
 * meant for use after finalising.
 */
#include "types.h"
#include "game/loaderpooltypes.h"
#include "game/weapontypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LOADER_POOL_WEAPONS 96
/* The first of the custom weapon slots that mods take (the game's own weapons are 0..85). */
#define LOADER_POOL_CUSTOM_WEAPON_FIRST 86
#define LOADER_POOL_WEAPON_FUNCS 256
#define LOADER_POOL_SETTINGS 120
#define LOADER_POOL_VIBRATIONS 256
#define LOADER_POOL_GUNVISCMDS 500
#define LOADER_POOL_PARTVIS 500
#define LOADER_POOL_GUNCMDS 3000
#define LOADER_POOL_ANIMATIONS 256
#define LOADER_POOL_ANIM_FIXUPS 512
#define LOADER_POOL_HEADBODY 184
#define LOADER_POOL_HEADBODY_EXPECTED 152
#define LOADER_POOL_ARENAS 47

typedef enum jref_kind_t {
	JREF_ANY = 0,
	JREF_ANIM = 1,
	JREF_SFX = 2,
	JREF_FILE = 3,
	JREF_LANG = 4,
} jref_kind_t;

typedef struct pool_anim_entry_t {
	char name[64];
	char source_path[1025];
	s32 cmd_offset;
	s32 cmd_count;
} pool_anim_entry_t;

typedef struct pool_anim_fixup_t {
	guncmd *slot;
	char anim_name[64];
} pool_anim_fixup_t;

s32 loaderPoolParseWeaponJson(const char *text, s32 length);
s32 loaderPoolParseWeaponJsonWithRuntimeSlot(const char *text, s32 length, s32 weaponNum);
/* A custom weapon slot that no archive record filled takes a copy of the record stored under the catalog id
 * `templateId`, kept under `catalogId` (the weapon flag 0x40 added when the weapon has a model of its own): 1 when
 * copied, 0 when the slot holds a record already, -1 for a slot outside the custom range, a missing id or a
 * template without a record. */
s32 loaderPoolAdoptWeaponRecord(const char *templateId, s32 weaponNum, const char *catalogId, s32 hasModel);
/* Empties a slot holding a copied record unless the copy is kept under `keepCatalogId`; 1 when emptied. Records
 * parsed from archives are never touched. */
s32 loaderPoolDropAdoptedWeaponRecord(s32 weaponNum, const char *keepCatalogId);
s32 loaderPoolParseHeadJson(const char *text, s32 length);
s32 loaderPoolParseBodyJson(const char *text, s32 length);
s32 loaderPoolParseHeadJsonForSlot(const char *text, s32 length, s32 slot);
s32 loaderPoolParseBodyJsonForSlot(const char *text, s32 length, s32 slot);
s32 loaderPoolParseArenaJson(const char *text, s32 length);
s32 loaderPoolParseAnimationSourceJson(const char *text, s32 length, const char *sourcePath);
s32 loaderPoolParseAnimationJson(const char *text, s32 length);

void loaderPoolReset(void);
void loaderPoolFinalize(void);

s32 loaderPoolIsActive(void);
weapon *loaderPoolGetWeapon(s32 weaponNum);
aibotweaponpreference *loaderPoolGetBotPref(s32 weaponNum);
const char *loaderPoolGetWeaponCatalogId(s32 weaponNum);
s32 loaderPoolGetWeaponsRegistered(void);
invaimsettings *loaderPoolGetDefaultAim(void);
noisesettings *loaderPoolGetDefaultNoise(void);
s32 loaderPoolGetAnimationCount(void);
const char *loaderPoolGetAnimationName(s32 index);
s32 loaderPoolGetAnimationOpcodes(s32 index, guncmd **outFirst, s32 *outCount);
const char *loaderPoolAnimationNameForCmds(const guncmd *cmds);
const char *loaderPoolAnimationSourceForCmds(const guncmd *cmds);
s32 loaderPoolEncodeOpcode(const guncmd *cmd, char *buf, s32 size);

s32 loaderPoolHeadsActive(void);
head_data *loaderPoolGetHead(s32 headnum);
s32 loaderPoolGetHeadsRegistered(void);
s32 loaderPoolBodiesActive(void);
body_data *loaderPoolGetBody(s32 bodynum);
s32 loaderPoolGetBodiesRegistered(void);
s32 loaderPoolArenasActive(void);
arena_data *loaderPoolGetArena(s32 index);
s32 loaderPoolGetArenasRegistered(void);

/* Use counters of the append-only pools, for diagnostics and tests. */
typedef struct loader_pool_usage_t {
	s32 funcs, ammos, aim, noise, recoil, vibrations, gunviscmds, partvis, guncmds, animations, fixups;
} loader_pool_usage_t;
void loaderPoolGetUsage(loader_pool_usage_t *out);

#ifdef __cplusplus
}
#endif

#endif
