/* Multiplayer setup (not built yet: only the player configurations and the weapon table exist). */
#include "bootsvc.h"
#include "game/weapontypes.h"
#include "standin.h"

mpplayerconfig g_PlayerConfigsArray[MAX_MPPLAYERCONFIGS];

namespace {

/*
 * STANDIN table: the project's own placeholder rows, copied from nothing,
 * until the match setup brings the real table: row i selects weapon number
 * i; rows 41..50 are the catalog's custom weapon slots in their reset form.
 */
struct MpWeaponsPlaceholder {
	MpWeaponsPlaceholder()
	{
		for (s32 i = 0; i < NUM_MPWEAPONS; i++) {
			mpweapon &w = g_MpWeapons[i];
			w = {};
			if (i < 41) {
				w.weaponnum = (u8)i;
				w.hasweapon = 1;
				w.extrascale = 256;
			} else {
				w.weaponnum = WEAPON_DISABLED;
			}
		}
	}
};

} // namespace

mpweapon g_MpWeapons[NUM_MPWEAPONS];
static MpWeaponsPlaceholder s_MpWeaponsPlaceholder;
