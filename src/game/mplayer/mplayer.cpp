/* The player configurations, their heads and bodies set by list index, and the MP weapon table. */
#include <stdio.h>

#include "assetcatalog.h"
#include "bootsvc.h"
#include "game/mplayer.h"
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
