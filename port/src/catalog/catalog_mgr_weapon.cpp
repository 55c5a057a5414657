/*
 * The weapon manager: weapon records by runtime weapon id straight from the
 * loader pools (null while they are not active), and the eye-spy variants
 * that rewrite weapon 38's name and flags per stage.
 */
#include "catalogmgr.h"
#include "game/weapontypes.h"
#include "loaderpool.h"
#include "system.h"

namespace {

constexpr s32 k_EyespyWeapon = 38;
constexpr s32 k_CamspyName = 19516, k_DrugspyName = 19517, k_BombspyName = 19518;
// Bits 21 and 22, treated as a pair: each variant puts this mask in one of the rule's two flag
// fields and 0 in the other.
constexpr u32 k_DeterminerMask = 0x600000;
constexpr s32 k_AirbaseStage = 19, k_ChicagoStage = 9, k_MbrStage = 35;

} // namespace

extern "C" {

s32 catalogMgrWeaponIsInRangePure(s32 weaponId)
{
	return weaponId >= 0 && weaponId < CATALOG_MGR_WEAPONS ? 1 : 0;
}

/* Weak, like the lookup: a test program may put weapons of its own in place. */
__attribute__((weak)) s32 catalogManagerWeaponCount(void)
{
	return CATALOG_MGR_WEAPONS;
}

// A negative id returns null quietly, while one past the end also logs a warning.
__attribute__((weak)) struct weapon *catalogManagerGetWeaponByIndex(s32 weaponId)
{
	if (weaponId < 0) {
		return nullptr;
	}
	if (weaponId >= CATALOG_MGR_WEAPONS) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MGR.WEAPON.MISS: weapon_id=%d out of range [0, %d)", weaponId,
				CATALOG_MGR_WEAPONS);
		return nullptr;
	}
	return loaderPoolGetWeapon(weaponId);
}

struct weapon *catalogManagerGetWeaponAt(s32 weaponId)
{
	// Gives null without logging for ids on either side of the range, so it suits probing loops.
	return catalogMgrWeaponIsInRangePure(weaponId) ? loaderPoolGetWeapon(weaponId) : nullptr;
}

struct weapon *catalogManagerGetWeaponById(const char *catalogId)
{
	if (!catalogId || !catalogId[0]) {
		return nullptr;
	}
	const asset_entry *e = assetCatalogResolve(catalogId);
	// The type test keeps an id of another asset type from being used as a weapon number.
	if (!e || e->type != ASSET_WEAPON) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MGR.WEAPON.MISS: catalog_id=\"%s\" not registered", catalogId);
		return nullptr;
	}
	if (!catalogMgrWeaponIsInRangePure(e->runtime_index)) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MGR.WEAPON.MISS: catalog_id=\"%s\" runtime_index=%d invalid", catalogId,
				e->runtime_index);
		return nullptr;
	}
	return loaderPoolGetWeapon(e->runtime_index);
}

struct invaimsettings *catalogManagerWeaponDefaultAimSettings(void)
{
	return loaderPoolGetDefaultAim();
}

struct noisesettings *catalogManagerWeaponDefaultNoiseSettings(void)
{
	return loaderPoolGetDefaultNoise();
}

struct aibotweaponpreference *catalogManagerGetWeaponBotPref(s32 weaponId)
{
	if (weaponId < 0) {
		return nullptr;
	}
	if (weaponId >= CATALOG_MGR_WEAPONS) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MGR.WEAPON.MISS: bot_pref weapon_id=%d out of range [0, %d)", weaponId,
				CATALOG_MGR_WEAPONS);
		return nullptr;
	}
	return loaderPoolGetBotPref(weaponId);
}

// Any stage that matches none of the three indices gets the camspy. With 19, 9 and 35 passed in,
// stage 9 or 35 gives the bombspy, 19 the drugspy and 20 the camspy.
s32 catalogMgrWeaponEyespyFromStageIndexPure(s32 stageIndex, s32 airbaseIndex, s32 chicagoIndex, s32 mbrIndex)
{
	if (stageIndex == airbaseIndex) {
		return EYESPY_VARIANT_PURE_DRUGSPY;
	}
	if (stageIndex == chicagoIndex || stageIndex == mbrIndex) {
		return EYESPY_VARIANT_PURE_BOMBSPY;
	}
	return EYESPY_VARIANT_PURE_CAMSPY;
}

// Returns 0 for a null out or an unknown variant and leaves *out unwritten, so the result must be
// checked before the rule is read.
s32 catalogMgrWeaponEyespyVariantRule(s32 variant, s32 camspyNameId, s32 drugspyNameId, s32 bombspyNameId,
		u32 determinerMask, eyespy_variant_rule_t *out)
{
	if (!out) {
		return 0;
	}
	switch (variant) {
	case EYESPY_VARIANT_PURE_CAMSPY: *out = {camspyNameId, determinerMask, 0}; return 1;
	case EYESPY_VARIANT_PURE_DRUGSPY: *out = {drugspyNameId, 0, determinerMask}; return 1;
	case EYESPY_VARIANT_PURE_BOMBSPY: *out = {bombspyNameId, 0, determinerMask}; return 1;
	default: return 0;
	}
}

void catalogManagerWeaponSetEyespyVariant(s32 variant)
{
	// This is the pool's own record, edited in place, so the change is seen through each pointer
	// to it. While the pool gives no weapon the call does nothing, so it has to be made again once
	// the pool is active.
	weapon *w = loaderPoolGetWeapon(k_EyespyWeapon);
	if (!w) {
		return;
	}
	eyespy_variant_rule_t rule;
	if (!catalogMgrWeaponEyespyVariantRule(variant, k_CamspyName, k_DrugspyName, k_BombspyName, k_DeterminerMask,
				&rule)) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MGR.WEAPON.MUTATE: eyespy unknown variant=%d", variant);
		return;
	}
	// Both name fields take the same language id; the three ids fit in 16 bits.
	w->name = (u16)rule.name_langid;
	w->shortname = (u16)rule.name_langid;
	// Clearing comes before setting, and other flag bits are kept. Flags of 0x600001 with clear
	// 0x600000 and set 0 become 0x1. Applying the same variant twice changes nothing further, and
	// another variant can follow without restoring the record first.
	w->flags = (w->flags & ~rule.clear_flags) | rule.set_flags;
	sysLogPrintf(LOG_NOTE, "CATALOG.MGR.WEAPON.MUTATE: eyespy variant=%d langid=%d flags=0x%08x", variant,
			rule.name_langid, w->flags);
}

void catalogManagerWeaponSetEyespyForStage(s32 stageIndex)
{
	catalogManagerWeaponSetEyespyVariant(
			catalogMgrWeaponEyespyFromStageIndexPure(stageIndex, k_AirbaseStage, k_ChicagoStage, k_MbrStage));
}

} // extern "C"
