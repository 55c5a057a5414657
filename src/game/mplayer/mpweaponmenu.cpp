/*
 * The weapon rows of the setup menus: the weapon set list (the available
 * predefined sets, then the two random sets and the custom one), the
 * labels of the unlocked weapons and the six slots addressed by position.
 */
#include "assetcatalog_svc.h"
#include "game/guntypes.h"
#include "game/lang.h"
#include "game/mplayer.h"
#include "game/weapontypes.h"
#include "launchsvc.h"
#include "mpmatch_local.h"

#define L_MPWEAPONS(n) (42 * 512 + (n))

// [SECTION] weapon sets

static s32 s_numAvailableSets(void)
{
	s32 n = 0;
	for (s32 i = 0; i < MP_NUM_PREDEFINED_WEAPONSETS; i++) {
		n += mpWeaponSetIsAvailable(i) ? 1 : 0;
	}
	return n;
}

s32 mpGetNumWeaponSetMenuEntries(s32 extras)
{
	return s_numAvailableSets() + (extras == 3 || extras == 2 ? extras : 0);
}

s32 mpWeaponSetNumAtMenuIndex(s32 menuindex)
{
	s32 index = menuindex < 0 ? 0 : menuindex;
	for (s32 i = 0; i < MP_NUM_PREDEFINED_WEAPONSETS; i++) {
		if (mpWeaponSetIsAvailable(i) && index-- == 0) {
			return i;
		}
	}
	// Past the predefined sets: the two random sets, then custom.
	const s32 beyond = 12 + index;
	return beyond > 14 ? 14 : beyond;
}

s32 mpGetWeaponSet(void)
{
	const s32 setnum = g_MpWeaponSetNum;
	if (setnum >= MP_NUM_PREDEFINED_WEAPONSETS) {
		return s_numAvailableSets() + (setnum > 14 ? 2 : setnum - 12);
	}
	s32 index = 0;
	for (s32 i = 0; i < setnum; i++) {
		index += mpWeaponSetIsAvailable(i) ? 1 : 0;
	}
	return index;
}

const char *mpGetWeaponSetName(s32 menuindex)
{
	const char *t = langGet(mpGetWeaponSetNameId(mpWeaponSetNumAtMenuIndex(menuindex)));
	return t ? t : "";
}

// [SECTION] weapons and slots

const char *mpGetWeaponLabel(s32 pos)
{
	const s32 row = mpGetWeaponRowAtPosition(pos);
	if (row < 0) {
		return "";
	}
	const s32 weaponnum = g_MpWeapons[row].weaponnum;
	const char *t = weaponnum == 0         ? langGet(L_MPWEAPONS(58))
		: weaponnum == WEAPON_MPSHIELD ? langGet(L_MPWEAPONS(59))
		: weaponnum == WEAPON_DISABLED ? langGet(L_MPWEAPONS(60))
									   : bgunGetName(weaponnum);
	return t ? t : "";
}

void mpSetWeaponSlot(s32 slot, s32 pos)
{
	if (slot < 0 || slot >= 6) {
		return;
	}
	const s32 row = mpGetWeaponRowAtPosition(pos);
	const s32 value = row >= 0 ? row : pos;
	// Rows are bytes; a position from a damaged file reads as the last row.
	g_MpSetup.weapons[slot] = (u8)(value < 0 ? 0 : value >= MP_NUM_WEAPONS ? MP_NUM_WEAPONS - 1 : value);
}
