/*
 * Pickups: quantities per ammunition type and the crate tick.
 *
 * Ammunition types are 1..32. A crate gives its type's crate quantity; a
 * weapon object gives the weapon pickup quantity of its primary ammunition
 * type. Quantities marked scaled are multiplied by the stage's ammunition
 * scale and truncated, except during a normal multiplayer match, where the
 * match column is used unchanged. Quantities of 1 are never scaled.
 */
#include "game/pickup.h"

#include "game/bgun.h"
#include "game/guntypes.h"
#include "game/objdamage.h"
#include "game/weaponobj.h"
#include "game/weapontypes.h"
#include "lib/vars.h"

namespace {

struct AmmoRow {
	s16 crateqty;
	bool cratescaled;
	s16 weaponqty; /* solo */
	bool weaponscaled;
	s16 matchqty;
	s16 givesweapon;
};

/* Indexed by ammunition type; row 0 is no ammunition. */
const AmmoRow s_AmmoRows[33] = {
	/* 0 */ {0, false, 0, false, 0, 0},
	/* 1 */ {10, true, 10, true, 10, 0},
	/* 2 */ {10, true, 10, true, 20, 0},
	/* 3 */ {10, true, 5, true, 5, 0},
	/* 4 */ {10, true, 10, true, 20, 0},
	/* 5 */ {5, true, 5, true, 10, 0},
	/* 6 */ {1, false, 4, true, 4, 0},
	/* 7 */ {1, false, 1, false, 1, WEAPON_GRENADE},
	/* 8 */ {1, false, 1, false, 1, 0},
	/* 9 */ {1, false, 1, false, 1, WEAPON_COMBATKNIFE},
	/* 10 */ {5, true, 5, true, 10, 0},
	/* 11 */ {1, false, 3, true, 3, 0},
	/* 12 */ {1, false, 1, false, 1, WEAPON_REMOTEMINE},
	/* 13 */ {1, false, 1, false, 1, WEAPON_PROXIMITYMINE},
	/* 14 */ {1, false, 1, false, 1, WEAPON_TIMEDMINE},
	/* 15 */ {200, true, 100, true, 200, 0},
	/* 16 */ {1, false, 1, false, 1, 0},
	/* 17 */ {4, true, 4, true, 10, 0},
	/* 18 */ {1, false, 1, false, 1, WEAPON_NBOMB},
	/* 19 */ {16, true, 16, true, 16, 0},
	/* 20 */ {1200, true, 1200, true, 1200, WEAPON_CLOAKINGDEVICE},
	/* 21 */ {1, false, 2, true, 1, WEAPON_COMBATBOOST},
	/* 22 */ {1, false, 1, false, 1, 0},
	/* 23 */ {1, false, 1, false, 1, 0},
	/* 24 */ {1, false, 1, false, 1, 0},
	/* 25 */ {1, false, 1, false, 1, 0},
	/* 26 */ {1, false, 1, false, 1, 0},
	/* 27 */ {1, false, 1, false, 1, 0},
	/* 28 */ {1, false, 1, false, 1, 0},
	/* 29 */ {1, false, 1, false, 1, 0},
	/* 30 */ {1, false, 1, false, 1, WEAPON_BRIEFCASE2},
	/* 31 */ {1, false, 1, false, 1, 0},
	/* 32 */ {1, false, 1, false, 1, WEAPON_ECMMINE},
};

const AmmoRow *s_row(s32 ammotype)
{
	return ammotype >= 1 && ammotype <= 32 ? &s_AmmoRows[ammotype] : nullptr;
}

s32 s_scaled(s32 qty, bool scaled)
{
	if (!scaled || qty == 1) {
		return qty;
	}
	return (s32)(qty * g_AmmoQuantityScale);
}

/* The ammunition type of the weapon's primary function, 0 when it has none. */
s32 s_primaryAmmoType(s32 weaponnum)
{
	weapon *w = weaponFindById(weaponnum);
	if (!w || !w->functions[0]) {
		return 0;
	}
	const s32 index = w->functions[0]->ammoindex;
	if (index < 0 || index > 1 || !w->ammos[index]) {
		return 0;
	}
	return (s32)w->ammos[index]->type;
}

} // namespace

s32 ammotypeGetGivenWeapon(s32 ammotype)
{
	const AmmoRow *row = s_row(ammotype);
	return row ? row->givesweapon : 0;
}

s32 ammocrateGetPickupAmmoQty(ammocrateobj *crate)
{
	const AmmoRow *row = crate ? s_row(crate->ammotype) : nullptr;
	if (!row) {
		return 0;
	}
	return g_Vars.normmplayerisrunning ? row->crateqty : s_scaled(row->crateqty, row->cratescaled);
}

s32 weaponGetPickupAmmoQty(weaponobj *weapon)
{
	if (!weapon) {
		return 20;
	}
	const s32 weaponnum = weapon->gunsettings.weaponnum;
	if (weaponnum == WEAPON_COMBATKNIFE || weaponnum == WEAPON_BOLT) {
		return 1;
	}
	if (weapon->base.flags & OBJFLAG_WEAPON_NOAMMO) {
		return 0;
	}
	const AmmoRow *row = s_row(s_primaryAmmoType(weaponnum));
	if (!row) {
		return 0;
	}
	return g_Vars.normmplayerisrunning ? row->matchqty : s_scaled(row->weaponqty, row->weaponscaled);
}

void ammocrateTick(struct prop *prop)
{
	defaultobj *obj = prop ? prop->obj : nullptr;
	if (obj && (obj->flags & OBJFLAG_AMMOCRATEEXPLODE)) {
		propExplode(prop, 12);
		obj->hidden |= OBJHFLAG_REMOVE;
	}
}

void func0f07063c(struct prop *prop, s32 arg1)
{
	if (!arg1 || !prop || !prop->obj) {
		return;
	}
	switch (prop->obj->type) {
	case OBJTYPE_AMMOCRATE:
	case OBJTYPE_MULTIAMMOCRATE:
		ammocrateTick(prop);
		break;
	case OBJTYPE_WEAPON:
		weaponTick(prop);
		break;
	default:
		break;
	}
}
