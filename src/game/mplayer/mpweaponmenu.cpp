/*
 * The texts of the setup menus' weapon rows: the names of the weapon set
 * list (the menu indexes are mpweaponset.cpp's) and the labels of the
 * unlocked weapons.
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

const char *mpGetWeaponSetName(s32 menuindex)
{
	const char *t = langGet(mpGetWeaponSetNameId(mpWeaponSetNumAtMenuIndex(menuindex)));
	return t ? t : "";
}

// [SECTION] weapons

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
