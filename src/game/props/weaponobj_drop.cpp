/*
 * Player drops: the current player's inventory thrown into the world (on
 * death or when a match says so). Each dropped item is a fresh weapon object
 * made for the player's character but carried outside the hands, then let go
 * with drop type 1. Clients never create drops; the server tells them.
 */
#include "game/weaponobj.h"

#include "weaponobj_local.h"

#include "framesvc.h"
#include "game/bgun.h"
#include "game/chr.h"
#include "game/inv.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "netbuf.h"

namespace {

constexpr u32 WEAPONFLAG_NODROP = 0x08000000;
constexpr u32 OBJFLAG3_CARRIEDBYPLAYER = 0x00400000;
constexpr s32 DROPTYPE_DEFAULT = 1;
constexpr s32 LAST_PLAIN_WEAPON = 85;

chrdata *s_currentChr()
{
	player *p = g_Vars.currentplayer;
	return p && p->prop && p->prop->type == PROPTYPE_PLAYER ? p->prop->chr : nullptr;
}

bool s_keptFromDrop(s32 weaponnum)
{
	const weapon *w = weaponFindById(weaponnum);
	if (!w || !(w->flags & WEAPONFLAG_NODROP)) {
		return false;
	}
	return !(weaponnum == WEAPON_DATAUPLINK && g_Vars.normmplayerisrunning &&
		g_MpSetup.scenario == MPSCENARIO_HACKERCENTRAL);
}

} // namespace

extern "C" {

prop *weaponCreateForPlayerDrop(s32 weaponnum)
{
	if (g_NetMode == 2) {
		return nullptr;
	}
	chrdata *chr = s_currentChr();
	if (!chr) {
		return nullptr;
	}
	const s32 model = playermgrGetModelOfWeapon(weaponnum);
	if (model < 0) {
		return nullptr;
	}
	prop *prop = chrGiveWeapon(chr, model, weaponnum, OBJFLAG_WEAPON_NOTINHAND);
	if (!prop) {
		return nullptr;
	}
	objSetDropped(prop, DROPTYPE_DEFAULT);
	objDrop(prop, 1);
	if (weaponnum == WEAPON_BRIEFCASE2) {
		scenarioHandleDroppedToken(chr, prop);
	}
	if (g_NetMode == 1 && &g_NetMsgRel && netmsgSvcPropSpawnWrite && netmsgSvcPropMoveWrite) {
		netmsgSvcPropSpawnWrite(&g_NetMsgRel, prop);
		netmsgSvcPropMoveWrite(&g_NetMsgRel, prop, nullptr);
	}
	return prop;
}

void currentPlayerDropAllItems(void)
{
	chrdata *chr = s_currentChr();
	if (!chr) {
		return;
	}
	for (s32 hand = 0; hand < 2; hand++) {
		prop *held = chr->weapons_held[hand];
		if (held && held->obj) {
			held->obj->hidden |= OBJHFLAG_REMOVE;
		}
	}
	const bool coop = g_Vars.coopplayernum >= 0;
	for (s32 weaponnum = 1; weaponnum <= LAST_PLAIN_WEAPON; weaponnum++) {
		if (playermgrGetModelOfWeapon(weaponnum) < 0 || !invHasSingleWeaponIncAllGuns(weaponnum)) {
			continue;
		}
		if (s_keptFromDrop(weaponnum)) {
			continue;
		}
		if (coop) {
			weaponobj *carried = weaponFindChildByWeaponNum(weaponnum, g_Vars.currentplayer->prop);
			if (!carried || !(carried->base.flags3 & OBJFLAG3_CARRIEDBYPLAYER)) {
				invRemoveItemByNum(weaponnum);
			}
			if (bgunIsMissionCritical(weaponnum)) {
				continue;
			}
		}
		weaponCreateForPlayerDrop(weaponnum);
	}
}

} // extern "C"
