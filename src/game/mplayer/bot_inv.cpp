/*
 * Simulant inventory and weapon scoring.
 *
 * The inventory holds single weapons and pairs; the wielded weapon changes
 * through a 60-frame change that the decision tick completes. Scores are a
 * first score (how good to wield) and a second (how much worth fetching):
 * the catalog's preferences, the type's specials, the per-weapon rules,
 * then the kill record of the match's six set weapons. Catalog and mod data
 * are outside data: weapons outside 0..95 have no preferences.
 */
#include <string.h>

#include "game/bgun.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/guntypes.h"
#include "game/mplayer.h"
#include "game/projectile.h"
#include "game/setup.h"
#include "game/prop.h"
#include "game/weaponobj.h"
#include "game/weapontypes.h"
#include "assetcatalog.h"
#include "catalogmgr.h"
#include "launchsvc.h"
#include "lib/rng.h"
#include "lib/vars.h"

#include "bot_local.h"

namespace {

// Added to the specials' fixed scores, so a rocket launcher rates 400 for a MEAT rocket type, 350
// for EASY and 300 otherwise. The bonus equals the largest negative random swing that botinvTick
// rolls at those two difficulties.
s32 s_extra(chrdata *chr)
{
	const s32 d = botGetDifficulty(chr);
	return d == BOTDIFF_MEAT ? 100 : d == BOTDIFF_EASY ? 50 : 0;
}

// Being unarmed counts as melee whatever its function data says; for other weapons the low byte of
// the function type must be 3. The range test comes first so that an outside weapon number never
// reaches the lookup.
bool s_isMelee(s32 weaponnum, s32 funcnum)
{
	weaponfunc *f = weaponnum > 0 && weaponnum < WEAPON_NUM_RUNTIME ? weaponGetFunctionById(weaponnum, funcnum) : nullptr;
	return weaponnum == WEAPON_UNARMED || (f && (f->type & 0xff) == 3);
}

// An ammo type of 0 or below means the function uses none, so it passes without a quantity check.
bool s_hasAmmoFor(chrdata *chr, s32 weaponnum, s32 funcnum)
{
	const s32 type = botactGetAmmoTypeByFunction(weaponnum, funcnum);
	return type <= 0 || botactGetAmmoQuantityByType(chr->aibot, type, 1) > 0;
}

} // namespace

extern "C" {

// [SECTION] preferences and held objects

const aibotweaponpreference *botWeaponPref(s32 weaponnum)
{
	if (weaponnum < 0 || weaponnum >= WEAPON_NUM_RUNTIME) {
		return nullptr;
	}
	return catalogManagerGetWeaponBotPref(weaponnum);
}

// A hand that already holds something is left alone, so the old object must be gone from
// weapons_held before a new weapon can appear there.
void botEquipHand(chrdata *chr, s32 hand)
{
	aibot *a = chr->aibot;
	const s32 model = botactGetWeaponModel(a->weaponnum);
	if (model < 0 || chr->weapons_held[hand]) {
		return;
	}
	// The second copy of a pair goes to the left hand (flag 0x10000000).
	chrGiveWeapon(chr, model, a->weaponnum, hand ? 0x10000000 : 0);
}

// This only flags the objects for removal; weapons_held keeps its pointers when the call returns.
void botRemoveHeldWeapons(chrdata *chr)
{
	for (s32 h = 0; h < 2; h++) {
		prop *held = chr->weapons_held[h];
		if (held && held->obj) {
			held->obj->hidden |= OBJHFLAG_REMOVE;
		}
	}
}

// Copies the current gunfunc into the held objects, so it must run after gunfunc is set and after
// a new hand is equipped.
void botSetHeldFunction(chrdata *chr)
{
	for (s32 h = 0; h < 2; h++) {
		prop *held = chr->weapons_held[h];
		if (held && held->obj && held->obj->type == OBJTYPE_WEAPON) {
			((weaponobj *)held->obj)->gunsettings.weaponfunc = chr->aibot->gunfunc;
		}
	}
}

// [SECTION] match weapon slots

s32 botinvSetWeapon(s32 slot)
{
	if (slot < 0 || slot >= 6) {
		return 0;
	}
	// Both an outside slot and a failed catalog lookup give weapon 0.
	s32 weapon = 0;
	if (!catalogGetMpWeaponNumChecked(g_MpSetup.weapons[slot], &weapon)) {
		return 0;
	}
	return weapon;
}

s32 mpHasShield(void)
{
	for (s32 i = 0; i < 6; i++) {
		if (botinvSetWeapon(i) == WEAPON_MPSHIELD) {
			return 1;
		}
	}
	return 0;
}

// A weapon set in two slots resolves to the lower one, so its durations, kills and extra score are
// all read from that slot.
s32 mpGetWeaponSlotByWeaponNum(s32 weaponnum)
{
	for (s32 i = 0; i < 6; i++) {
		if (botinvSetWeapon(i) == weaponnum) {
			return i;
		}
	}
	return -1;
}

// [SECTION] entries

void botinvClear(chrdata *chr)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a || !a->items) {
		return;
	}
	// Only the type marks an entry as empty. The other fields keep stale values, so readers must
	// test the type before using them.
	for (s32 i = 0; i < a->maxitems; i++) {
		a->items[i].type = INVITEMTYPE_NONE;
	}
}

// The slot is not reserved: it stays free until the caller writes its type. A full inventory gives
// null.
invitem *botinvGetFreeSlot(chrdata *chr)
{
	aibot *a = chr ? chr->aibot : nullptr;
	for (s32 i = 0; a && a->items && i < a->maxitems; i++) {
		if (a->items[i].type == INVITEMTYPE_NONE) {
			return &a->items[i];
		}
	}
	return nullptr;
}

// Singles and pairs both match on weapon1. One hit is enough because botinvGiveSingleWeapon
// refuses a weapon that already has an entry.
invitem *botinvGetItem(chrdata *chr, s32 weaponnum)
{
	aibot *a = chr ? chr->aibot : nullptr;
	for (s32 i = 0; a && a->items && i < a->maxitems; i++) {
		invitem *it = &a->items[i];
		if ((it->type == INVITEMTYPE_WEAP || it->type == INVITEMTYPE_DUAL) && it->type_weap.weapon1 == weaponnum) {
			return it;
		}
	}
	return nullptr;
}

s32 botinvGetItemType(chrdata *chr, s32 weaponnum)
{
	invitem *it = botinvGetItem(chr, weaponnum);
	return it ? it->type : 0;
}

void botinvRemoveItem(chrdata *chr, s32 weaponnum)
{
	invitem *it = botinvGetItem(chr, weaponnum);
	if (it) {
		it->type = INVITEMTYPE_NONE;
	}
}

// Returns 1 only when a new entry was made; an owned weapon and a full inventory both give 0. The
// pad stays -1 unless botinvGiveProp fills it in afterwards.
s32 botinvGiveSingleWeapon(chrdata *chr, s32 weaponnum)
{
	if (botinvGetItem(chr, weaponnum)) {
		return 0;
	}
	invitem *it = botinvGetFreeSlot(chr);
	if (!it) {
		return 0;
	}
	it->type = INVITEMTYPE_WEAP;
	it->type_weap.weapon1 = (s16)weaponnum;
	it->type_weap.pickuppad = -1;
	return 1;
}

// Upgrades an existing single in place, keeping weapon1 so that lookups still find it. Without an
// entry nothing happens, so the single must be given first.
void botinvGiveDualWeapon(chrdata *chr, s32 weaponnum)
{
	invitem *it = botinvGetItem(chr, weaponnum);
	if (it) {
		it->type = INVITEMTYPE_DUAL;
	}
}

s32 botinvGetWeaponPad(chrdata *chr, s32 weaponnum)
{
	invitem *it = botinvGetItem(chr, weaponnum);
	return it && it->type == INVITEMTYPE_WEAP ? it->type_weap.pickuppad : -1;
}

// Returns 1 only for a weapon object that became a new entry. A crate returns 0 even when it added
// weapons.
s32 botinvGiveProp(chrdata *chr, prop *p)
{
	if (!chr || !p || !p->obj) {
		return 0;
	}
	if (p->obj->type == OBJTYPE_MULTIAMMOCRATE) {
		multiammocrateobj *crate = (multiammocrateobj *)p->obj;
		for (s32 i = 0; i < 19; i++) {
			if (crate->slots[i].quantity > 0) {
				// Ammo types count from 1 while crate slots count from 0, so slot 0 stands for
				// type 1.
				const s32 w = botactGetWeaponByAmmoType(i + 1);
				if (w) {
					botinvGiveSingleWeapon(chr, w);
				}
			}
		}
		return 0;
	}
	if (p->obj->type != OBJTYPE_WEAPON) {
		return 0;
	}
	weaponobj *w = (weaponobj *)p->obj;
	const s32 ok = botinvGiveSingleWeapon(chr, w->gunsettings.weaponnum);
	if (ok) {
		// The lookup cannot fail here, since the entry was made just above.
		invitem *it = botinvGetItem(chr, w->gunsettings.weaponnum);
		it->type_weap.pickuppad = w->base.pad;
	}
	return ok;
}

// Puts down one object per matching entry, even for a pair. A single drop then deletes the entry
// whether or not an object could be made, while a drop of everything leaves the entries in place
// for the caller to clear.
void botinvDrop(chrdata *chr, s32 weaponnum, u8 dropall)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a || !a->items) {
		return;
	}
	for (s32 i = 0; i < a->maxitems; i++) {
		invitem *it = &a->items[i];
		if (it->type != INVITEMTYPE_WEAP && it->type != INVITEMTYPE_DUAL) {
			continue;
		}
		const s32 w = it->type_weap.weapon1;
		if (!dropall && w != weaponnum) {
			continue;
		}
		// The data uplink may be dropped in scenario 2 of a running normal match even though its
		// flag would otherwise forbid it.
		const bool uplink = w == WEAPON_DATAUPLINK && g_Vars.normmplayerisrunning && g_MpSetup.scenario == 2;
		if ((weaponHasFlag(w, 0x8000000) && !uplink) || botactGetWeaponModel(w) < 0) {
			continue;
		}
		prop *dropped = chrGiveWeapon(chr, botactGetWeaponModel(w), w, 0);
		if (dropped) {
			objSetDropped(dropped, 0);
			if (w == WEAPON_BRIEFCASE2) {
				scenarioHandleDroppedToken(chr, dropped);
			}
		}
	}
	// Lower the weapon before its entry goes, so the simulant does not keep wielding something it
	// no longer owns. Unarmed needs no entry, so this switch cannot fall back further.
	if ((dropall && a->weaponnum > WEAPON_UNARMED) || (!dropall && weaponnum == a->weaponnum)) {
		botinvSwitchToWeapon(chr, WEAPON_UNARMED, 0);
	}
	chr->hidden |= 0x1;
	if (!dropall) {
		botinvRemoveItem(chr, weaponnum);
	}
}

void botinvDropAll(chrdata *chr, s32 weaponnum)
{
	botinvDrop(chr, weaponnum, 1);
}

void botinvDropOne(chrdata *chr, s32 weaponnum)
{
	botinvDrop(chr, weaponnum, 0);
}

// Sets the wielded weapon and function together with the state that depends on them. It can be
// called every tick: the timer restarts and ammo is returned only when something differs. A weapon
// without an entry becomes unarmed with function 0, and the briefcase reports success without
// changing anything.
s32 botinvSwitchToWeapon(chrdata *chr, s32 weaponnum, s32 funcnum)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a) {
		return 0;
	}
	if (weaponnum == WEAPON_BRIEFCASE2) {
		return 1;
	}
	// Unarmed is never an inventory entry but is always held, with both its functions.
	invitem *item = botinvGetItem(chr, weaponnum);
	if (!item && weaponnum != WEAPON_UNARMED) {
		weaponnum = WEAPON_UNARMED;
		funcnum = 0;
	}
	funcnum = funcnum ? 1 : 0;
	const s32 oldweapon = a->weaponnum, oldfunc = a->gunfunc;
	if (weaponnum != oldweapon) {
		a->changeguntimer60 = 60;
		for (s32 h = 0; h < 2; h++) {
			a->cyclonedischarging[h] = 0;
			a->burstsdone[h] = 0;
			a->reaperspeed[h] = 0;
		}
		botRemoveHeldWeapons(chr);
	}
	// Loaded rounds go back to the reserve under the old weapon and function, so this must precede
	// the assignments below. Zeroing loadedammo keeps the same rounds from being returned twice.
	if (weaponnum != oldweapon || funcnum != oldfunc) {
		for (s32 h = 0; h < 2; h++) {
			botactGiveAmmoByWeapon(a, oldweapon, oldfunc, a->loadedammo[h]);
			a->loadedammo[h] = 0;
		}
	}
	a->weaponnum = weaponnum;
	a->gunfunc = (u8)funcnum;
	// With only the function changed, the guns stay in hand and their emptied clips are refilled
	// at once.
	if (weaponnum == oldweapon && funcnum != oldfunc) {
		for (s32 h = 0; h < 2; h++) {
			if (chr->weapons_held[h]) {
				botactReload(chr, h, 0);
			}
		}
	}
	// Covers a second copy picked up while the first is already wielded: no switch occurs, so the
	// left hand is filled here.
	if (weaponnum == oldweapon && item && item->type == INVITEMTYPE_DUAL && !chr->weapons_held[1]) {
		botEquipHand(chr, 1);
		botactReload(chr, 1, 0);
	}
	a->ismeleeweapon = s_isMelee(weaponnum, funcnum) ? 1 : 0;
	botSetHeldFunction(chr);
	return 1;
}

void botinv0f198060(void)
{
}

// [SECTION] scoring

s32 botinvGetDistConfig(s32 weaponnum, s32 funcnum)
{
	// A weapon without preferences yields 0, the same value as a real config 0, and so passes the
	// FIST test in botinvAllowsWeapon. In botinvTick the ammo goal test drops such weapons
	// beforehand.
	const aibotweaponpreference *p = botWeaponPref(weaponnum);
	if (!p) {
		return 0;
	}
	return funcnum ? p->secdistconfig : p->pridistconfig;
}

s32 botinvAllowsWeapon(chrdata *chr, s32 weaponnum, s32 funcnum)
{
	if (botGetType(chr) == BOTTYPE_FIST) {
		return botinvGetDistConfig(weaponnum, funcnum) == 0;
	}
	return 1;
}

void botinvScoreWeapon(chrdata *chr, s32 weaponnum, s32 funcnum, s32 goalfilter, u8 ispair, s32 *dst1, s32 *dst2,
	u8 comparewithtarget, u8 killrecord)
{
	aibot *a = chr->aibot;
	const aibotweaponpreference *pref = botWeaponPref(weaponnum);
	const s32 diff = botGetDifficulty(chr), type = botGetType(chr), extra = s_extra(chr);
	const bool secondary = funcnum == 1;
	const bool hasgoal = pref && (secondary ? pref->hassecammogoal : pref->haspriammogoal);
	s32 s1 = 0, s2 = 0;
	bool rules = true;
	chrdata *target = comparewithtarget ? botLiveChrFromPropnum(chr->target) : nullptr;
	const u32 r1 = a->random1;

	// A negative filter accepts every function; 0 or 1 must equal the ammo goal flag. A mismatch
	// zeroes the base scores and skips the type specials, but the per-weapon rules and kill record
	// below can still raise them.
	if (goalfilter >= 0 && (s32)hasgoal != goalfilter) {
		s1 = s2 = 0;
	} else {
		if (pref) {
			s1 = ispair ? pref->unk02 : pref->unk00;
			s2 = ispair ? pref->unk03 : pref->unk01;
		}
		// The specials replace only the first score, so how much a weapon is worth fetching still
		// comes from the catalog.
		if (type == BOTTYPE_ROCKET) {
			if (weaponnum == WEAPON_ROCKETLAUNCHER) {
				s1 = 300 + extra;
			} else if (weaponnum == WEAPON_SLAYER) {
				s1 = 299 + extra;
			} else if (weaponnum == WEAPON_DEVASTATOR) {
				s1 = 280 + extra;
			} else if (weaponnum == WEAPON_VUDAVARIRUD && secondary) {
				s1 = 279 + extra;
			} else if (weaponnum == WEAPON_ZEVIDIZ && secondary) {
				s1 = 260 + extra;
			} else if (weaponnum == WEAPON_GRENADE) {
				s1 = 240 + extra;
				rules = false;
			}
		} else if (type == BOTTYPE_SHIELD && weaponnum == WEAPON_MPSHIELD) {
			s1 = 300 + extra;
			rules = false;
		}
	}

	if (rules) {
		switch (weaponnum) {
		case WEAPON_UNARMED:
			if (secondary && comparewithtarget) {
				// Needs a live target holding something above unarmed; otherwise the secondary
				// scores 0 when a target is being compared.
				const bool armed = target && botGetWeaponNum(target) > WEAPON_UNARMED;
				s1 = s2 = armed && diff != BOTDIFF_MEAT ? 26 : 0;
			}
			break;
		case WEAPON_RADUVU2: if (secondary) { s1 = s2 = 15; } break;
		case WEAPON_RADUVU2_SILENCER: if (secondary) { s1 = s2 = 14; } break;
		case WEAPON_RADUVU2_SCOPE: if (secondary) { s1 = s2 = 16; } break;
		case WEAPON_RO357MAGNUM: if (secondary) { s1 = s2 = 17; } break;
		case WEAPON_RO357LX: if (secondary) { s1 = s2 = 18; } break;
		case WEAPON_DORAVE4:
			if (!secondary) {
				s1 = ispair ? 91 : 63;
			}
			break;
		case WEAPON_ZEVIDIZ:
			if (type != BOTTYPE_ROCKET) {
				if (!secondary) {
					s1 = ispair ? 90 : 62;
				} else if ((g_MpSetup.options & 0x1) && diff > BOTDIFF_EASY) {
					s1 = 110;
					s2 = 150;
				}
			}
			break;
		case WEAPON_CYCLONE:
		case WEAPON_VUZIVERO:
		case WEAPON_SHOTGUN:
		case WEAPON_ROCKETLAUNCHER:
			// The low bit of random1 names the function that loses a point, which decides between
			// equally rated functions. With random1 = 7 the secondary drops by one and the primary
			// wins; with 8 it is the reverse.
			if ((u32)funcnum == (r1 & 1)) {
				s1--;
			}
			break;
		case WEAPON_RCP120:
			if (!a->cloakdeviceenabled && botactGetAmmoQuantityByWeapon(a, WEAPON_RCP120, 0, 1) > 500
					&& diff > BOTDIFF_MEAT) {
				// Both scores gain the same 0 to 9 points, and only with more than 500 rounds and
				// the cloak off.
				s1 += (s32)(r1 % 10);
				s2 += (s32)(r1 % 10);
			}
			break;
		case WEAPON_LAPTOPGUN:
		case WEAPON_DRAGON:
		case WEAPON_DEVASTATOR:
		case WEAPON_COMBATKNIFE:
			if (secondary) {
				s1 = s2 = 0;
			}
			break;
		case WEAPON_VUDAVARIRUD:
			if (type != BOTTYPE_ROCKET && (u32)funcnum == (r1 & 1)) {
				s1 -= 15;
			}
			break;
		case WEAPON_REAPER:
			if (secondary) {
				s1 = 19;
				s2 = 80;
			}
			break;
		case WEAPON_SLAYER:
			if (secondary) {
				const bool outofsight = !a->targetinsight;
				if (type == BOTTYPE_ROCKET) {
					if (diff == BOTDIFF_MEAT) {
						s1 = s2 = 0;
					} else if (comparewithtarget && target) {
						s1 += outofsight && (r1 & 1) == 0 ? 10 : -10;
					}
				} else if (diff < BOTDIFF_NORMAL) {
					s1 = s2 = 0;
				} else if (comparewithtarget && target) {
					// The high score needs a target out of sight and an even random1, so the
					// choice holds until random1 is rolled again.
					if (outofsight && (r1 & 1) == 0) {
						s1 = 178;
						s2 = 188;
					} else {
						s1 -= 15;
						s2 -= 15;
					}
				}
			}
			break;
		case WEAPON_CROSSBOW:
			if (!secondary) {
				if (comparewithtarget && target && target->blurdrugamount >= 3501) {
					s1 = s2 = 0;
				} else {
					s1 = 49;
					s2 = 188;
				}
			} else if (diff == BOTDIFF_MEAT) {
				s1 = s2 = 0;
			} else {
				s1 = 158;
				s2 = 176;
			}
			break;
		case WEAPON_TRANQUILIZER:
			if (comparewithtarget) {
				const s32 b = target ? target->blurdrugamount : 0;
				if (!secondary) {
					// The chance of keeping a score rises with the target's blur between 3500 and
					// 5000. At 4000, u is 1000 * 16 / 1500 = 10 and q is 10000, so random1 must
					// exceed 100,000,000, which about 98% of rolls do. It must then also be even,
					// or both scores become 0.
					s32 u = (5000 - b) * 16 / 1500;
					if (u > 15) {
						u = 15;
					}
					const u32 q = (u32)(u * u * u * u);
					if (b >= 5000 || (b > 3500 && b < 5000 && (u64)q * q < r1)) {
						if ((r1 & 1) == 0) {
							s2 = 48;
						} else {
							s1 = s2 = 0;
						}
					} else {
						s1 = s2 = 0;
					}
				} else if (diff == BOTDIFF_MEAT) {
					s1 = s2 = 0;
				} else if ((b >= 3501 && (r1 & 1) == 0) || r1 % 10 == 0) {
					// Gives a first score from 48 to 187.
					s1 = (s32)(r1 % 140) + 48;
					s2 = 188;
				} else {
					s1 = s2 = 0;
				}
			}
			break;
		default:
			break;
		}
	}

	const s32 slot = killrecord ? mpGetWeaponSlotByWeaponNum(weaponnum) : -1;
	if (slot >= 0) {
		s32 rate = 1;
		if (g_Vars.lvframe60 > 0 && g_MpNumChrs > 0) {
			// Match-wide kills per minute per character, at least 1 so it can divide. For example,
			// 40 kills in 18000 frames with 4 characters give 144000 / 72000 = 2. The 64-bit
			// products keep long matches from overflowing.
			rate = (s32)((s64)g_Vars.totalkills * 3600 / ((s64)g_Vars.lvframe60 * g_MpNumChrs));
			if (rate < 1) {
				rate = 1;
			}
		}
		const s32 f = funcnum ? 1 : 0;
		// Minutes of use, rounded up: one frame counts as 1. A function never wielded gives 0 and
		// skips the whole adjustment, including the random extra score.
		const s32 t = (a->equipdurations60[slot][f] + 3599) / 3600;
		if (t > 0) {
			f32 k = a->killsbygunfunc[slot][f];
			if (diff > BOTDIFF_EASY) {
				k -= 3 * a->suicidesbygunfunc[slot][f];
			}
			// Six kills without suicides over 3 minutes at a rate of 2 give 6 / 3 * 10 / 2 = 10.
			// Above EASY each suicide cancels three kills, so the term can be negative; only its
			// upper side is capped here.
			s32 term = (s32)(k / t * 10 / rate);
			if (term > 30) {
				term = 30;
			}
			s1 += term + a->equipextrascores[slot];
			s2 += term + a->equipextrascores[slot];
			if (s1 < 0) {
				s1 = 0;
			}
			if (s2 < 0) {
				s2 = 0;
			}
		}
	}
	*dst1 = s1;
	*dst2 = s2;
}

void botinvScoreWeaponAgainstTarget(chrdata *chr, s32 weaponnum, s32 funcnum, s32 goalfilter, u8 ispair, s32 *dst1,
	s32 *dst2)
{
	botinvScoreWeapon(chr, weaponnum, funcnum, goalfilter, ispair, dst1, dst2, 1, 1);
}

// Leaves the target out, so rules that depend on it are skipped, while the kill record still
// counts.
void botinvScoreWeaponByItself(chrdata *chr, s32 weaponnum, s32 funcnum, s32 goalfilter, u8 ispair, s32 *dst1,
	s32 *dst2)
{
	botinvScoreWeapon(chr, weaponnum, funcnum, goalfilter, ispair, dst1, dst2, 0, 1);
}

// Each output array needs room for six entries. Weapons are rated as singles, and the two scores
// are maximised separately, so they may come from different functions.
void botinvScoreAllWeapons(chrdata *chr, s32 *weaponnums, s32 *scores1, s32 *scores2)
{
	for (s32 i = 0; i < 6; i++) {
		weaponnums[i] = botinvSetWeapon(i);
		s32 a1, a2, b1, b2;
		botinvScoreWeaponByItself(chr, weaponnums[i], 0, -1, 0, &a1, &a2);
		botinvScoreWeaponByItself(chr, weaponnums[i], 1, -1, 0, &b1, &b2);
		scores1[i] = a1 > b1 ? a1 : b1;
		scores2[i] = a2 > b2 ? a2 : b2;
	}
	for (s32 i = 0; i < 6; i++) {
		s32 best = i;
		for (s32 j = i + 1; j < 6; j++) {
			// The strict comparison, with the shift below instead of a swap, keeps equal scores in
			// slot order: 5, 9, 9 becomes the first 9, the second 9, then 5.
			if (scores1[j] > scores1[best]) {
				best = j;
			}
		}
		if (best != i) {
			const s32 w = weaponnums[best], s1 = scores1[best], s2 = scores2[best];
			for (s32 j = best; j > i; j--) {
				weaponnums[j] = weaponnums[j - 1];
				scores1[j] = scores1[j - 1];
				scores2[j] = scores2[j - 1];
			}
			weaponnums[i] = w, scores1[i] = s1, scores2[i] = s2;
		}
	}
}

// [SECTION] tick

void botinvTick(chrdata *chr)
{
	aibot *a = chr->aibot;
	const s32 step = g_Vars.lvupdate60;
	const s32 slot = mpGetWeaponSlotByWeaponNum(a->weaponnum);
	if (slot >= 0) {
		a->equipdurations60[slot][a->gunfunc] += step;
	}
	// About once a minute the suicide counts shrink by a tenth, so old accidents weigh less and
	// less.
	a->dampensuicidesttl60 -= step;
	if (a->dampensuicidesttl60 < 0) {
		a->dampensuicidesttl60 = 3600 + (s32)(rngRandom() % 60);
		for (s32 i = 0; i < 6; i++) {
			a->suicidesbygunfunc[i][0] *= 0.9f;
			a->suicidesbygunfunc[i][1] *= 0.9f;
		}
	}
	a->equipextrascorestimer60 -= step;
	if (a->equipextrascorestimer60 < 0) {
		a->equipextrascorestimer60 = 600 + (s32)(rngRandom() % 3000);
		const s32 diff = botGetDifficulty(chr);
		for (s32 i = 0; i < 6; i++) {
			const u32 r = rngRandom();
			// Rolled every 600 to 3599 frames: -100 to 99 for MEAT, -50 to 49 for EASY and -15 to
			// 14 for the rest, so weaker simulants choose more erratically.
			a->equipextrascores[i] = diff == BOTDIFF_MEAT ? (s32)(r % 200) - 100
				: diff == BOTDIFF_EASY                    ? (s32)(r % 100) - 50
														  : (s32)(r % 30) - 15;
		}
	}
	// Scoring reads this stored value instead of rolling its own, so random choices hold for 120
	// to 719 frames and do not flip each tick.
	a->random1ttl60 -= step;
	if (a->random1ttl60 < 0) {
		a->random1ttl60 = 120 + (s32)(rngRandom() % 600);
		a->random1 = rngRandom();
	}
	for (s32 h = 0; h < 2; h++) {
		// Switching would reset these states in the middle of firing, so the current weapon is
		// kept until they run out.
		if (a->cyclonedischarging[h] || a->burstsdone[h] || a->reaperspeed[h]) {
			return;
		}
	}
	if (a->skrocket) {
		return;
	}
	s32 weapon = WEAPON_UNARMED, func = 0;
	if (chr->myaction == SIMGOAL_HACK) {
		weapon = WEAPON_UNARMED, func = 0;
	} else if (botGetType(chr) == BOTTYPE_PEACE) {
		weapon = WEAPON_UNARMED, func = 1;
	} else {
		// Lower than any real score, so the first usable candidate wins even with a negative one.
		s32 best = -0x7fffffff;
		auto consider = [&](s32 w, bool pair) {
			// The secondary is tried first and ties replace the best, so equal functions resolve
			// to the primary and equal weapons to the later entry.
			for (s32 f = 1; f >= 0; f--) {
				const aibotweaponpreference *p = botWeaponPref(w);
				const bool goal = p && (f ? p->hassecammogoal : p->haspriammogoal);
				if (!goal || !botinvAllowsWeapon(chr, w, f)) {
					continue;
				}
				s32 s1, s2;
				botinvScoreWeaponAgainstTarget(chr, w, f, 1, pair ? 1 : 0, &s1, &s2);
				if (s1 >= best && s_hasAmmoFor(chr, w, f)) {
					best = s1, weapon = w, func = f;
				}
			}
		};
		// The inventory scan cannot offer unarmed, so it is entered separately. If nothing
		// qualifies, the defaults above leave the simulant unarmed with function 0.
		consider(WEAPON_UNARMED, false);
		for (s32 i = 0; a->items && i < a->maxitems; i++) {
			invitem *it = &a->items[i];
			if (it->type == INVITEMTYPE_WEAP || it->type == INVITEMTYPE_DUAL) {
				consider(it->type_weap.weapon1, it->type == INVITEMTYPE_DUAL);
			}
		}
		// Needs at least two knives and a target strictly between 200 and 1500 away. This
		// overrides the scoring, which rates the secondary from 0.
		if (weapon == WEAPON_COMBATKNIFE && botactGetAmmoQuantityByWeapon(a, WEAPON_COMBATKNIFE, 0, 1) > 1) {
			chrdata *t = botLiveChrFromPropnum(chr->target);
			const s32 ti = t ? mpPlayerGetIndex(t) : -1;
			if (ti >= 0 && ti < BOT_MAX_MPCHRS && a->chrdistances[ti] > 200 && a->chrdistances[ti] < 1500) {
				func = 1;
			}
		}
		// For these two weapons the rocket type takes the secondary whenever it has ammo, even if
		// the primary scored higher.
		if (botGetType(chr) == BOTTYPE_ROCKET && (weapon == WEAPON_ZEVIDIZ || weapon == WEAPON_VUDAVARIRUD)
				&& botactGetAmmoQuantityByWeapon(a, weapon, 1, 1) > 0) {
			func = 1;
		}
	}
	botinvSwitchToWeapon(chr, weapon, func);
}

} // extern "C"
