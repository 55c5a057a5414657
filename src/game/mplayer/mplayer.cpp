/* The player configurations, their heads and bodies set by list index, and the MP weapon table. */
#include <stdio.h>

#include "assetcatalog.h"
#include "bootsvc.h"
#include "game/mplayer.h"
#include "game/weapontypes.h"

mpplayerconfig g_PlayerConfigsArray[MAX_MPPLAYERCONFIGS];

mpweapon g_MpWeapons[NUM_MPWEAPONS];

namespace {

/*
 * PLACEHOLDER rows (the project's own, copied from nothing: no table of the
 * game gives them): base row i selects weapon number i, at its own scale,
 * with no ammunition (the catalog fills that from the weapon's functions).
 * Rows 41..50 are the catalog's custom weapon slots in their reset form.
 */
mpweapon s_placeholderRow(s32 i)
{
	mpweapon w = {};
	if (i < CATALOG_CUSTOM_MPWEAPON_BASE) {
		w.weaponnum = (u8)i;
		w.hasweapon = 1;
		w.extrascale = 256;
	} else {
		w.weaponnum = WEAPON_DISABLED;
	}
	return w;
}

struct MpWeaponsPlaceholder {
	MpWeaponsPlaceholder()
	{
		for (s32 i = 0; i < NUM_MPWEAPONS; i++) {
			g_MpWeapons[i] = s_placeholderRow(i);
		}
	}
};

MpWeaponsPlaceholder s_MpWeaponsPlaceholder;

} // namespace

void mpInstallWeaponTable(const mpweapon *rows, s32 count)
{
	const s32 n = rows ? (count < 0 ? 0 : count > CATALOG_CUSTOM_MPWEAPON_BASE ? CATALOG_CUSTOM_MPWEAPON_BASE : count) : 0;
	for (s32 i = 0; i < CATALOG_CUSTOM_MPWEAPON_BASE; i++) {
		if (!rows) {
			g_MpWeapons[i] = s_placeholderRow(i);
		} else if (i < n) {
			g_MpWeapons[i] = rows[i];
		} else {
			g_MpWeapons[i] = {};
			g_MpWeapons[i].weaponnum = WEAPON_DISABLED;
		}
	}
}

// [SECTION] heads and bodies by list index

/* Indexes from files are held to the byte the configuration stores. */
static u8 s_listIndex(s32 index)
{
	return (u8)(index < 0 ? 0 : index > 255 ? 255 : index);
}

void mpchrSetHeadByIndex(mpchrconfig *cfg, s32 index)
{
	if (!cfg) {
		return;
	}
	cfg->mpheadnum = s_listIndex(index);
	const char *id = catalogMpHeadId(cfg->mpheadnum);
	snprintf(cfg->head_id, sizeof(cfg->head_id), "%.63s", id ? id : "");
}

void mpchrSetBodyByIndex(mpchrconfig *cfg, s32 index)
{
	if (!cfg) {
		return;
	}
	cfg->mpbodynum = s_listIndex(index);
	const char *id = catalogMpBodyId(cfg->mpbodynum);
	snprintf(cfg->body_id, sizeof(cfg->body_id), "%.63s", id ? id : "");
}
