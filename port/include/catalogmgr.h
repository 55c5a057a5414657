#ifndef QV_CATALOGMGR_H
#define QV_CATALOGMGR_H
/*
 * The catalog managers: the arena, body and head tables the game indexes by
 * small numbers, the weapon manager over the loader pools, eye-spy variants
 * and checked access. Records are built from the authored tables, replaced
 * by the loader pools once archives are loaded, or by a mod's override for
 * a private slot. Every miss logs a "CATALOG.MGR." line.
 *
 * Each family sits in its own file (catalog_mgr_*.cpp) so a test program can
 * put its own form of one family beside the real others.
 */
#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "game/loaderpooltypes.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CATALOG_MGR_ARENAS 47
#define CATALOG_MGR_HEADBODY_SLOTS 184
#define CATALOG_MGR_HEADBODY_BASE 152
#define CATALOG_MGR_WEAPONS 96
#define CATALOG_MGR_RANDOM_HEAD 1000

typedef arena_data arena_data_t;

// [SECTION] checked access (catalog_checked.cpp)

s32 catalogCheckedValidateIndex(s32 index, s32 count);
s32 catalogCheckedValidateSlot(s32 index, s32 count, s32 sentinel);
/* catalogCheckedResultName and catalogHealthShouldFatal: assetcatalog.h, assetcatalog_svc.h */

// [SECTION] arenas (catalog_mgr_arena.cpp)

s32 catalogManagerArenaCount(void);
arena_data_t *catalogManagerGetArenaByIndex(s32 index);
arena_data_t *catalogManagerGetArenaAt(s32 index);
arena_data_t *catalogManagerGetArenaById(const char *catalogId);
arena_data_t *catalogManagerGetArenaByStagenum(s32 stagenum);
void catalogManagerRegisterArena(const char *catalogId, const arena_data_t *record);
void catalogManagerUnregisterArena(const char *catalogId);
void catalogManagerArenaShutdown(void);
s32 catalogMgrArenaIsInRangePure(s32 index);
u32 catalogMgrArenaCategoryToMaskPure(const char *category);
const char *catalogMgrArenaSlugFromIdPure(const char *catalogId);

// [SECTION] bodies and heads (catalog_mgr_chars.cpp)

s32 catalogManagerBodyCount(void);
s32 catalogManagerHeadCount(void);
body_data_t *catalogManagerGetBodyAt(s32 index);
head_data_t *catalogManagerGetHeadAt(s32 index);
body_data_t *catalogManagerGetBodyById(const char *catalogId);
head_data_t *catalogManagerGetHeadById(const char *catalogId);
struct modeldef *catalogManagerGetBodyModeldef(s32 bodynum);
struct modeldef *catalogManagerGetHeadModeldef(s32 headnum);
s32 catalogManagerBodyIsModeldefLoaded(s32 bodynum);
s32 catalogManagerHeadIsModeldefLoaded(s32 headnum);
void catalogManagerResetBodyModeldef(s32 bodynum);
void catalogManagerResetHeadModeldef(s32 headnum);
void catalogManagerResetAllBodyModeldefs(void);
void catalogManagerResetAllHeadModeldefs(void);
void catalogManagerRegisterBody(const char *catalogId, const body_data_t *record);
void catalogManagerRegisterHead(const char *catalogId, const head_data_t *record);
void catalogManagerUnregisterBody(const char *catalogId);
void catalogManagerUnregisterHead(const char *catalogId);
void catalogManagerBodyShutdown(void);
void catalogManagerHeadShutdown(void);
s32 catalogManagerBodyModeldefPassesSourceOnlyCheck(s32 bodynum, const char *catalogId, asset_data_handle_t h);
s32 catalogManagerHeadModeldefPassesSourceOnlyCheck(s32 headnum, const char *catalogId, asset_data_handle_t h);
s32 catalogMgrBodyIsInRangePure(s32 bodynum);
s32 catalogMgrHeadIsInRangePure(s32 headnum);
s32 catalogMgrBodyIsIntegratedHeadPure(u8 unk00_01);
s32 catalogManagerHeadPickRandomMale(void);
s32 catalogManagerHeadPickRandomFemale(void);
s32 catalogMgrHeadIsGenderPoolEligiblePure(u8 ismale, u8 unk00_01, s32 wantMale);
s32 catalogMgrHeadIsRandomGenderSentinelPure(s32 headnum);

// [SECTION] weapons (catalog_mgr_weapon.cpp)

typedef enum eyespy_variant_e {
	EYESPY_VARIANT_CAMSPY = 0,
	EYESPY_VARIANT_DRUGSPY = 1,
	EYESPY_VARIANT_BOMBSPY = 2,
} eyespy_variant_e;

typedef enum eyespy_variant_pure_e {
	EYESPY_VARIANT_PURE_INVALID = -1,
	EYESPY_VARIANT_PURE_CAMSPY = 0,
	EYESPY_VARIANT_PURE_DRUGSPY = 1,
	EYESPY_VARIANT_PURE_BOMBSPY = 2,
} eyespy_variant_pure_e;

typedef struct eyespy_variant_rule_t {
	s32 name_langid;
	u32 set_flags;
	u32 clear_flags;
} eyespy_variant_rule_t;

struct weapon *catalogManagerGetWeaponAt(s32 weaponId);
struct weapon *catalogManagerGetWeaponById(const char *catalogId);
struct invaimsettings *catalogManagerWeaponDefaultAimSettings(void);
struct noisesettings *catalogManagerWeaponDefaultNoiseSettings(void);
struct aibotweaponpreference *catalogManagerGetWeaponBotPref(s32 weaponId);
void catalogManagerWeaponSetEyespyVariant(s32 variant);
void catalogManagerWeaponSetEyespyForStage(s32 stageIndex);
s32 catalogMgrWeaponIsInRangePure(s32 weaponId);
s32 catalogMgrWeaponEyespyFromStageIndexPure(s32 stageIndex, s32 airbaseIndex, s32 chicagoIndex, s32 mbrIndex);
s32 catalogMgrWeaponEyespyVariantRule(s32 variant, s32 camspyNameId, s32 drugspyNameId, s32 bombspyNameId,
		u32 determinerMask, eyespy_variant_rule_t *out);

#ifdef __cplusplus
}
#endif

#endif
