/*
 * Private number ranges for custom assets.
 *
 * The game addresses stages, bodies, heads, models, animations, sounds,
 * textures and weapons by small numbers that index fixed tables. A mod
 * asset of such a kind takes a number from its kind's private range just
 * above the base game's own: the first request for an id takes the next
 * free slot, every later request for the same id gets the same slot back,
 * until the range is reset (the registry resets every range when it drops
 * entries). Custom weapons also get a row (41..50) of the multiplayer weapon
 * table, with ammunition defaults derived from the weapon's definition.
 *
 * Model slots 441 and 442 stand for ROM files 2016 and 2017, which are
 * reserved hand files of the file table, so mod models are handed 443..472
 * only. The tables take the registry's lock: boot workers draw numbers while
 * registering.
 */
#include <string.h>

#include "assetcatalog_internal.h"
#include "game/weapontypes.h"
#include "system.h"

namespace {

typedef char SlotId[64];

struct SlotRange {
	SlotId *slots;
	s32 count;
	s32 base;  /* number of slot 0 */
	s32 first; /* first slot handed out */
	const char *failFormat;
};

SlotId s_CustomStageCatalogIds[32];
SlotId s_CustomBodyCatalogIds[32];
SlotId s_CustomHeadCatalogIds[32];
SlotId s_CustomModelCatalogIds[32];
SlotId s_CustomAnimCatalogIds[32];
SlotId s_CustomSoundCatalogIds[64];
SlotId s_CustomTextureCatalogIds[64];
SlotId s_CustomWeaponCatalogIds[CATALOG_CUSTOM_WEAPON_SLOTS];

const SlotRange s_StageRange = { s_CustomStageCatalogIds, 32, CATALOG_CUSTOM_STAGE_BASE, 0,
	"CATALOG.STAGE.CUSTOM_SLOT_FAIL: id=\"%s\" no private custom stage slots available (%d)" };
const SlotRange s_BodyRange = { s_CustomBodyCatalogIds, 32, CATALOG_CUSTOM_BODYHEAD_BASE, 0,
	"CATALOG.BODY.CUSTOM_SLOT_FAIL: id=\"%s\" no private custom body slots available (%d)" };
const SlotRange s_HeadRange = { s_CustomHeadCatalogIds, 32, CATALOG_CUSTOM_BODYHEAD_BASE, 0,
	"CATALOG.HEAD.CUSTOM_SLOT_FAIL: id=\"%s\" no private custom head slots available (%d)" };
// Slots 0 and 1 (models 441, 442) name the reserved hand files 2016 and 2017.
const SlotRange s_ModelRange = { s_CustomModelCatalogIds, 32, CATALOG_CUSTOM_MODEL_BASE, 2,
	"CATALOG.MODEL.CUSTOM_SLOT_FAIL: id=\"%s\" no private custom model slots available (%d)" };
const SlotRange s_AnimRange = { s_CustomAnimCatalogIds, 32, CATALOG_CUSTOM_ANIM_BASE, 0,
	"CATALOG.ANIM.CUSTOM_SLOT_FAIL: id=\"%s\" no private custom anim slots available (%d)" };
const SlotRange s_SoundRange = { s_CustomSoundCatalogIds, 64, CATALOG_CUSTOM_SOUND_BASE, 0,
	"CATALOG.SOUND.CUSTOM_SLOT_FAIL: id=\"%s\" no private custom sound slots available (%d)" };
const SlotRange s_TextureRange = { s_CustomTextureCatalogIds, 64, CATALOG_CUSTOM_TEXTURE_BASE, 0,
	"CATALOG.TEXTURE.CUSTOM_SLOT_FAIL: id=\"%s\" no private custom texture slots available (%d)" };

/* The id's slot (first pass: its own, second pass: the first free one), or -1. */
s32 s_allocateSlot(SlotId *slots, s32 first, s32 count, const char *id, bool *taken)
{
	*taken = false;
	for (s32 i = first; i < count; i++) {
		if (slots[i][0] && strncmp(slots[i], id, sizeof(SlotId)) == 0) {
			return i;
		}
	}
	for (s32 i = first; i < count; i++) {
		if (!slots[i][0]) {
			catalogCopyText(slots[i], sizeof(SlotId), id, 63);
			*taken = true;
			return i;
		}
	}
	return -1;
}

s32 s_resolve(const SlotRange &r, const char *id)
{
	if (!id || !id[0] || !catalogIdFits(id, "private slot")) {
		return -1;
	}
	std::lock_guard<std::recursive_mutex> lock(catalogRegistryLock());
	bool taken;
	const s32 slot = s_allocateSlot(r.slots, r.first, r.count, id, &taken);
	if (slot < 0) {
		sysLogPrintf(LOG_WARNING, r.failFormat, id, r.count - r.first);
		return -1;
	}
	return r.base + slot;
}

void s_reset(SlotId *slots, s32 count)
{
	std::lock_guard<std::recursive_mutex> lock(catalogRegistryLock());
	memset(slots, 0, sizeof(SlotId) * (size_t)count);
}

s32 s_allocateCustomWeaponSlot(const char *id)
{
	bool taken;
	const s32 slot = s_allocateSlot(s_CustomWeaponCatalogIds, 0, CATALOG_CUSTOM_WEAPON_SLOTS, id, &taken);
	if (slot < 0) {
		sysLogPrintf(LOG_WARNING, "CATALOG.WEAPON.CUSTOM_SLOT_FAIL: id=\"%s\" no private custom weapon slots available",
				id);
		return -1;
	}
	if (taken) {
		mpweapon &row = g_MpWeapons[CATALOG_CUSTOM_MPWEAPON_BASE + slot];
		row.weaponnum = (u8)(CATALOG_CUSTOM_WEAPON_BASE + slot);
		row.hasweapon = 1;
		row.extrascale = 256;
	}
	return slot;
}

s32 s_clampQty(s32 v)
{
	return v < 0 ? 0 : v > 255 ? 255 : v;
}

/* The default quantity of an ammunition type: ten clips, or one round for a clipless weapon. */
s32 s_defaultAmmoQtyFromClip(const inventory_ammo *ammo)
{
	if (!ammo || ammo->type == 0) {
		return 0;
	}
	if (ammo->clipsize > 0) {
		return s_clampQty(ammo->clipsize * 10);
	}
	return 1;
}

void s_refreshFunctionAmmoDefault(const weapon *w, s32 funcIndex, s32 authoredQty, s8 *typeOut, u8 *qtyOut)
{
	*typeOut = 0;
	*qtyOut = 0;
	const weaponfunc *f = w->functions[funcIndex];
	if (!f || (f->ammoindex != 0 && f->ammoindex != 1)) {
		return;
	}
	const inventory_ammo *ammo = w->ammos[(s32)f->ammoindex];
	if (!ammo || ammo->type < 1 || ammo->type > 127) {
		return;
	}
	*typeOut = (s8)ammo->type;
	*qtyOut = (u8)s_clampQty(authoredQty > 0 ? authoredQty : s_defaultAmmoQtyFromClip(ammo));
}

} // namespace

s32 assetCatalogResolveStagenumPrivateSlot(const char *id)
{
	return s_resolve(s_StageRange, id);
}

s32 assetCatalogResolveBodyPrivateSlot(const char *id)
{
	return s_resolve(s_BodyRange, id);
}

s32 assetCatalogResolveHeadPrivateSlot(const char *id)
{
	return s_resolve(s_HeadRange, id);
}

s32 assetCatalogResolveModelPrivateSlot(const char *id)
{
	return s_resolve(s_ModelRange, id);
}

s32 assetCatalogResolveAnimPrivateSlot(const char *id)
{
	return s_resolve(s_AnimRange, id);
}

s32 assetCatalogResolveSoundPrivateSlot(const char *id)
{
	return s_resolve(s_SoundRange, id);
}

s32 assetCatalogResolveTexturePrivateSlot(const char *id)
{
	return s_resolve(s_TextureRange, id);
}

s32 assetCatalogModelPrivateSourceFilenum(s32 runtimeModelSlot)
{
	// 441 and 442 would name the reserved hand files; no mod model holds them.
	if (runtimeModelSlot >= CATALOG_CUSTOM_MODEL_BASE + 2 && runtimeModelSlot <= CATALOG_CUSTOM_MODEL_BASE + 31) {
		return runtimeModelSlot + 1575;
	}
	return -1;
}

s32 assetCatalogResolveWeaponPrivateSlots(const char *id, s32 authoredRuntimeWeaponId, s32 hasAuthoredRuntimeWeaponId,
		s32 *runtimeWeaponIdOut, s32 *mpWeaponIdOut)
{
	s32 runtime = hasAuthoredRuntimeWeaponId ? authoredRuntimeWeaponId : -1;
	s32 mp = -1;
	std::lock_guard<std::recursive_mutex> lock(catalogRegistryLock());
	bool done = false;
	if (hasAuthoredRuntimeWeaponId && authoredRuntimeWeaponId >= 0 && authoredRuntimeWeaponId < CATALOG_CUSTOM_WEAPON_BASE) {
		// A base weapon keeps its number, with the first multiplayer row that selects it (or none).
		done = true;
		for (s32 row = 0; row < NUM_MPWEAPONS; row++) {
			if (g_MpWeapons[row].weaponnum == authoredRuntimeWeaponId) {
				mp = row;
				break;
			}
		}
	}
	if (!done && id && id[0] && catalogIdFits(id, "weapon slot")) {
		const s32 slot = s_allocateCustomWeaponSlot(id);
		if (slot >= 0) {
			runtime = CATALOG_CUSTOM_WEAPON_BASE + slot;
			mp = CATALOG_CUSTOM_MPWEAPON_BASE + slot;
		}
	}
	if (runtimeWeaponIdOut) {
		*runtimeWeaponIdOut = runtime;
	}
	if (mpWeaponIdOut) {
		*mpWeaponIdOut = mp;
	}
	return runtime >= 0 && mp >= 0 ? 1 : 0;
}

void assetCatalogRefreshWeaponPrivateSlotDefaults(s32 runtimeWeaponId, const weapon *w, const aibotweaponpreference *botPref)
{
	if (!w || runtimeWeaponId < CATALOG_CUSTOM_WEAPON_BASE ||
			runtimeWeaponId >= CATALOG_CUSTOM_WEAPON_BASE + CATALOG_CUSTOM_WEAPON_SLOTS) {
		return;
	}
	const s32 rowIndex = runtimeWeaponId - (CATALOG_CUSTOM_WEAPON_BASE - CATALOG_CUSTOM_MPWEAPON_BASE);
	const s32 authoredPri = botPref ? botPref->targetammopri : 0;
	const s32 authoredSec = botPref ? botPref->targetammosec : 0;
	std::lock_guard<std::recursive_mutex> lock(catalogRegistryLock());
	mpweapon &row = g_MpWeapons[rowIndex];
	row.weaponnum = (u8)runtimeWeaponId;
	row.hasweapon = 1;
	row.unlockfeature = 0;
	if (row.extrascale == 0) {
		row.extrascale = 256;
	}
	row.model = (s16)w->hi_model;
	s_refreshFunctionAmmoDefault(w, 0, authoredPri, &row.priammotype, &row.priammoqty);
	s_refreshFunctionAmmoDefault(w, 1, authoredSec, &row.secammotype, &row.secammoqty);
	sysLogPrintf(LOG_NOTE, "CATALOG.WEAPON.CUSTOM_SLOT_DEFAULTS: runtime=%d mp=%d model=%d pri_ammo=%d qty=%u sec_ammo=%d qty=%u",
			runtimeWeaponId, rowIndex, row.model, row.priammotype, row.priammoqty, row.secammotype, row.secammoqty);
}

void assetCatalogFillBaseWeaponRowAmmo(s32 runtimeWeaponId, const weapon *w, const aibotweaponpreference *botPref)
{
	if (!w || runtimeWeaponId < 1 || runtimeWeaponId >= CATALOG_CUSTOM_WEAPON_BASE) {
		return;
	}
	std::lock_guard<std::recursive_mutex> lock(catalogRegistryLock());
	for (s32 r = 1; r < CATALOG_CUSTOM_MPWEAPON_BASE && r < NUM_MPWEAPONS; r++) {
		mpweapon &row = g_MpWeapons[r];
		if (row.weaponnum != runtimeWeaponId || row.priammotype != 0 || row.priammoqty != 0 || row.secammotype != 0
			|| row.secammoqty != 0) {
			continue;
		}
		s_refreshFunctionAmmoDefault(w, 0, botPref ? botPref->targetammopri : 0, &row.priammotype, &row.priammoqty);
		s_refreshFunctionAmmoDefault(w, 1, botPref ? botPref->targetammosec : 0, &row.secammotype, &row.secammoqty);
	}
}

void assetCatalogResetCustomStageSlots(void)
{
	s_reset(s_CustomStageCatalogIds, 32);
}

void assetCatalogResetCustomBodyHeadSlots(void)
{
	s_reset(s_CustomBodyCatalogIds, 32);
	s_reset(s_CustomHeadCatalogIds, 32);
}

void assetCatalogResetCustomModelSlots(void)
{
	s_reset(s_CustomModelCatalogIds, 32);
}

void assetCatalogResetCustomAnimSlots(void)
{
	s_reset(s_CustomAnimCatalogIds, 32);
}

void assetCatalogResetCustomSoundSlots(void)
{
	s_reset(s_CustomSoundCatalogIds, 64);
}

void assetCatalogResetCustomTextureSlots(void)
{
	s_reset(s_CustomTextureCatalogIds, 64);
}

void assetCatalogResetCustomWeaponSlots(void)
{
	std::lock_guard<std::recursive_mutex> lock(catalogRegistryLock());
	for (s32 i = 0; i < CATALOG_CUSTOM_WEAPON_SLOTS; i++) {
		// Mods register before the start-up walk resets these slots: a slot a
		// mod's entry holds (occupied, not bundled) keeps its id and its row.
		const asset_entry *holder = s_CustomWeaponCatalogIds[i][0] ? assetCatalogResolve(s_CustomWeaponCatalogIds[i]) : nullptr;
		if (holder && holder->occupied && !holder->bundled) {
			continue;
		}
		memset(s_CustomWeaponCatalogIds[i], 0, sizeof(s_CustomWeaponCatalogIds[i]));
		mpweapon &row = g_MpWeapons[CATALOG_CUSTOM_MPWEAPON_BASE + i];
		row = mpweapon{};
		row.weaponnum = WEAPON_DISABLED;
	}
}
