/*
 * Simulant pickups: what to fetch (weapons, ammunition and shields lying in
 * the arena, in three degrees of need), and the collection each frame of the
 * items within reach, handed to the inventory and the reserves. Claimed items
 * (another simulant's last leg) are skipped by every search.
 *
 * Each collected item logs "BOT.PICKUP: chrnum=%d prop=%d kind=%s result=%d".
 */
#include <math.h>

#include "game/bg.h"
#include "game/bgun.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/guntypes.h"
#include "game/mplayer.h"
#include "game/pickup.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "game/weapontypes.h"
#include "lib/collision.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"

#include "bot_local.h"

// Weak, so its address is null where nothing defines it; botPickupProp tests it before the call.
extern "C" void weaponPlayPickupSound(s32 weaponnum) __attribute__((weak));

namespace {

constexpr s32 kNumAmmoTypes = 33;
constexpr s32 kMaxRooms = 20;
constexpr s32 kMaxProps = 256;
constexpr s32 kSfxAmmo = 234;
constexpr s32 kSfxShield = 461;

bool s_regenerating(prop *p)
{
	return p->timetoregen > 0 || (p->obj && (p->obj->hidden & OBJHFLAG_REGENHIDDEN));
}

f32 s_dist2(const coord &a, const coord &b)
{
	// The squared distance is enough, as it is only compared with other squared distances.
	const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
	return dx * dx + dy * dy + dz * dz;
}

struct Candidate {
	prop *p = nullptr;
	f32 d2 = 0;
};

/* Considered with chance 15/16; then kept when first, nearer, or with chance 1/16 anyway. */
void s_offer(Candidate &c, prop *p, f32 d2)
{
	if ((rngRandom() & 15) == 0) {
		return;
	}
	if (!c.p || d2 < c.d2 || (rngRandom() & 15) == 0) {
		// The distance is replaced along with the item, so a farther item kept by chance also
		// makes it easier for the next one to count as nearer.
		c.p = p;
		c.d2 = d2;
	}
}

bool s_barelyHoldingHill(chrdata *chr)
{
	if (g_MpSetup.scenario != MPSCENARIO_KINGOFTHEHILL || !chr->aibot->teamisonlyai) {
		return false;
	}
	const s16 hill = g_ScenarioData.koh.hillrooms[0];
	if (hill < 0 || chr->prop->rooms[0] != hill) {
		return false;
	}
	const s32 n = botGetNumTeammatesDefendingHill(chr), m = botGetNumOpponentsInHill(chr);
	// With 2 opponents in the hill this holds for 2, 3 or 4 defenders. With fewer the hill is
	// outnumbered, with more there are hands to spare.
	return m <= n && n <= m + 2;
}

s32 s_ammoType(s32 weaponnum, s32 func)
{
	return botactGetAmmoTypeByFunction(weaponnum, func);
}

bool s_hasAmmoGoal(const aibotweaponpreference *pref)
{
	return pref && (pref->haspriammogoal || pref->hassecammogoal);
}

bool s_funcHasGoal(const aibotweaponpreference *pref, s32 f)
{
	return pref && (f == 0 ? pref->haspriammogoal : pref->hassecammogoal);
}

const char *s_kindName(defaultobj *obj)
{
	switch (obj->type) {
	case OBJTYPE_AMMOCRATE:
	case 4:
		return "ammo";
	case OBJTYPE_MULTIAMMOCRATE:
		return "multiammo";
	case OBJTYPE_SHIELD:
		return "shield";
	case OBJTYPE_WEAPON:
		return "weapon";
	default:
		return "other";
	}
}

bool s_full(aibot *a, s32 ammotype)
{
	// A type of 0 or less counts as full, so a weapon that uses no ammunition gives no reason to
	// fetch any.
	return ammotype <= 0 || botactGetAmmoQuantityByType(a, ammotype, 0) >= bgunGetCapacityByAmmotype(ammotype);
}

} // namespace

extern "C" {

// [SECTION] choosing

prop *botFindPickup(chrdata *chr, s32 criteria)
{
	// The value of criteria sets how much is enough: 0 the target stock, 1 the critical stock, 2
	// the full capacity. One pass over the active props gathers a candidate per weapon slot and
	// ammunition type; then shield, ammunition for held weapons and missing weapons are considered
	// in that order, and the first need with a candidate wins. A null result means that nothing is
	// worth fetching.
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a || !chr->prop) {
		return nullptr;
	}
	const bool barely = s_barelyHoldingHill(chr);
	s32 weapons[6], scores1[6], scores2[6];
	botinvScoreAllWeapons(chr, weapons, scores1, scores2);
	bool held[6];
	s32 shieldslot = -1;
	for (s32 i = 0; i < 6; i++) {
		held[i] = botinvGetItem(chr, weapons[i]) != nullptr;
		if (weapons[i] == WEAPON_MPSHIELD && shieldslot < 0) {
			shieldslot = i;
		}
	}

	Candidate weaponcands[6], ammocands[kNumAmmoTypes];
	for (prop *p = g_Vars.activeprops; p; p = p->next) {
		defaultobj *obj = p->obj;
		// Besides claimed and regenerating items, a prop with a parent is left out, since it is
		// attached to another prop and does not lie free.
		if ((p->type != PROPTYPE_OBJ && p->type != PROPTYPE_WEAPON) || !obj || p->parent || s_regenerating(p)
				|| (obj->flags3 & BOT_OBJFLAG3_CLAIMED)) {
			continue;
		}
		const f32 d2 = s_dist2(p->pos, chr->prop->pos);
		if (obj->type == OBJTYPE_WEAPON) {
			const s32 w = ((weaponobj *)obj)->gunsettings.weaponnum;
			for (s32 i = 0; i < 6; i++) {
				if (weapons[i] >= 2 && weapons[i] == w) {
					s_offer(weaponcands[i], p, d2);
					break;
				}
			}
			// A weapon on the floor also serves as a source of its primary function's ammunition,
			// so one item can be a candidate in both arrays.
			const s32 t = s_ammoType(w, 0);
			if (t > 0 && t < kNumAmmoTypes) {
				s_offer(ammocands[t], p, d2);
			}
		} else if (obj->type == OBJTYPE_MULTIAMMOCRATE) {
			multiammocrateobj *crate = (multiammocrateobj *)obj;
			for (s32 k = 0; k < 19; k++) {
				if (crate->slots[k].quantity <= 0) {
					continue;
				}
				// Slot k holds ammunition type k + 1; botPickupProp and botTestPropForPickup use
				// the same mapping.
				const s32 t = k + 1;
				const s32 w = botactGetWeaponByAmmoType(t);
				for (s32 i = 0; i < 6; i++) {
					if (w && weapons[i] == w) {
						s_offer(weaponcands[i], p, d2);
						break;
					}
				}
				if (t < kNumAmmoTypes) {
					s_offer(ammocands[t], p, d2);
				}
			}
		} else if (obj->type == OBJTYPE_SHIELD && shieldslot >= 0) {
			s_offer(weaponcands[shieldslot], p, d2);
		}
	}

	s32 best = 0;
	bool anybest = false;
	for (s32 i = 0; i < 6; i++) {
		const aibotweaponpreference *pref = botWeaponPref(weapons[i]);
		// anybest lets the first usable weapon set the mark even when its score is 0 or below.
		// Later tests hold the second scores against this mark: with a best of 120, a held weapon
		// scoring 100 there gets no ammunition, one scoring 130 does.
		if (s_hasAmmoGoal(pref) && (botinvAllowsWeapon(chr, weapons[i], 0) || botinvAllowsWeapon(chr, weapons[i], 1))
				&& (!anybest || scores1[i] > best)) {
			best = scores1[i];
			anybest = true;
		}
	}

	// Shield.
	if (shieldslot >= 0 && !(g_MpSetup.scenario == MPSCENARIO_HOLDTHEBRIEFCASE && a->hasbriefcase)) {
		const f32 rf = a->randomfrac;
		// A shield is wanted when the shield left is at most d and the health left is below h. The
		// scenario and goal choose the pair, and the difficulty then lowers it.
		f32 d, h;
		if (botGetType(chr) == BOTTYPE_SHIELD) {
			d = criteria == 2 ? 7.9f : criteria == 0 ? 6 - 2 * rf : 4 - 2 * rf;
			h = 8.1f;
		} else if (barely) {
			d = 1 - rf, h = 4 - 2 * rf;
		} else if (g_MpSetup.scenario == MPSCENARIO_CAPTURETHECASE && botShouldReturnCtcToken(chr)) {
			d = 0, h = 3 - 2 * rf;
		} else if (chr->myaction == SIMGOAL_HACK) {
			d = 1, h = 4 - 2 * rf;
		} else {
			// With randomfrac at 0.5, d is 7.9 for any pickup, 3 for the default search and 1.5
			// for the critical one.
			d = criteria == 2 ? 7.9f : criteria == 0 ? 4 - 2 * rf : 2 - rf;
			h = 8.1f;
		}
		const s32 diff = botGetDifficulty(chr);
		f32 lower = 0;
		bool lowers = false;
		if (diff == BOTDIFF_MEAT) {
			// The stored random2 decides here, so the mood lasts as long as that value does. Two
			// of its eight cases set both limits to 0, two wait until the shield is gone and
			// health is low, and four reduce the limits by a random amount.
			const u32 r = a->random2 & 7;
			if (r < 2) {
				d = 0, h = 0;
			} else if (r < 4) {
				d = 0, h = 2 - rf;
			} else {
				lower = 16 * rf, lowers = true;
			}
		} else if (diff == BOTDIFF_EASY) {
			if ((a->random2 & 7) == 0) {
				d = 0, h = 0;
			} else {
				lower = 11 * rf, lowers = true;
			}
		} else if (diff == BOTDIFF_NORMAL) {
			lower = 4 * rf, lowers = true;
		}
		if (lowers) {
			// What d cannot absorb is taken from h. With d 3 and lower 2, d becomes 1 and h stays
			// at 8.1; with lower 5.5, d becomes 0 and h drops by 2.5 to 5.6.
			d -= lower;
			if (d <= 0) {
				h += d;
				d = 0;
			}
		}
		const f32 health = chr->maxdamage - chr->damage;
		if (health < h && chr->cshield <= d && weaponcands[shieldslot].p && scores2[shieldslot] >= best) {
			return weaponcands[shieldslot].p;
		}
	}

	// Carrying a token home or hacking leaves no time for weapons and ammunition. The shield was
	// settled before this, so it can still be fetched.
	const bool stopall = (g_MpSetup.scenario == MPSCENARIO_CAPTURETHECASE && botShouldReturnCtcToken(chr))
		|| chr->myaction == SIMGOAL_HACK;
	// Reads pref without a test, so callers must first make sure of it through s_hasAmmoGoal or
	// s_funcHasGoal.
	auto threshold = [&](const aibotweaponpreference *pref, s32 w, s32 f) -> s32 {
		const s32 crit = f == 0 ? pref->criticalammopri : pref->criticalammosec;
		if (barely) {
			// While the hill is barely held one round is enough: a critical stock of 40 becomes 1,
			// and one of 0 stays 0.
			return crit < 1 ? crit : 1;
		}
		if (criteria == 2) {
			return bgunGetCapacityByAmmotype(s_ammoType(w, f));
		}
		if (criteria == 0) {
			return f == 0 ? pref->targetammopri : pref->targetammosec;
		}
		return crit;
	};
	// Whether a function with an ammo goal already holds its threshold (loaded rounds included).
	auto stocked = [&](const aibotweaponpreference *pref, s32 w) {
		for (s32 f = 0; f < 2; f++) {
			// One function with enough ammunition is sufficient, even if the other has run dry.
			if (s_funcHasGoal(pref, f) && botactGetAmmoQuantityByWeapon(a, w, f, 1) >= threshold(pref, w, f)) {
				return true;
			}
		}
		return false;
	};

	// Ammunition for held weapons.
	for (s32 i = 0; i < 6; i++) {
		const s32 w = weapons[i];
		const aibotweaponpreference *pref = botWeaponPref(w);
		if (w == WEAPON_MPSHIELD || !held[i] || !s_hasAmmoGoal(pref) || scores2[i] < best) {
			continue;
		}
		if (stopall) {
			return nullptr;
		}
		if (criteria != 2 || barely) {
			// A held weapon that scores high enough and is stocked ends the whole search, so later
			// slots are not fetched for. The slots come in the order in which
			// botinvScoreAllWeapons filled them.
			if (stocked(pref, w)) {
				return nullptr;
			}
		} else {
			// When anything is welcome, a full weapon does not end the search; it is only skipped
			// if every function with a goal is full.
			bool below = false;
			for (s32 f = 0; f < 2; f++) {
				below = below || (s_funcHasGoal(pref, f) && !s_full(a, s_ammoType(w, f)));
			}
			if (!below) {
				continue;
			}
		}
		for (s32 f = 0; f < 2; f++) {
			const s32 t = s_ammoType(w, f);
			// The range test comes first because t indexes ammocands, which has kNumAmmoTypes
			// entries.
			if (t <= 0 || t >= kNumAmmoTypes || !botinvAllowsWeapon(chr, w, f)) {
				continue;
			}
			if (botactGetAmmoQuantityByType(a, t, criteria != 2) < threshold(pref, w, f) && ammocands[t].p) {
				return ammocands[t].p;
			}
		}
	}

	// Weapons not held.
	for (s32 i = 0; i < 6; i++) {
		const s32 w = weapons[i];
		const aibotweaponpreference *pref = botWeaponPref(w);
		if (w == WEAPON_MPSHIELD || held[i]) {
			continue;
		}
		if (stopall) {
			return nullptr;
		}
		// Reserves can meet the goal of a weapon that is not held, and this too ends the search,
		// unless anything is welcome.
		if ((criteria != 2 || barely) && pref && stocked(pref, w)) {
			return nullptr;
		}
		// While the hill is barely held no trip for a new weapon is made, whatever lies around.
		if (!barely && (botinvAllowsWeapon(chr, w, 0) || botinvAllowsWeapon(chr, w, 1)) && weaponcands[i].p) {
			return weaponcands[i].p;
		}
	}

	// As a last resort, tops up any allowed function of a listed weapon, held or not and with or
	// without an ammunition goal.
	if (criteria == 2) {
		for (s32 i = 0; i < 6; i++) {
			const s32 w = weapons[i];
			if (w == WEAPON_MPSHIELD) {
				continue;
			}
			for (s32 f = 0; f < 2; f++) {
				const s32 t = s_ammoType(w, f);
				if (t > 0 && t < kNumAmmoTypes && botinvAllowsWeapon(chr, w, f) && !s_full(a, t) && ammocands[t].p) {
					return ammocands[t].p;
				}
			}
		}
	}
	return nullptr;
}

prop *botFindDefaultPickup(chrdata *chr)
{
	return botFindPickup(chr, 0);
}

s32 botCanDoCriticalPickup(chrdata *chr)
{
	// Only tells whether something was found. The search draws random numbers in s_offer, so even
	// this question advances the sequence, and a later search may choose another item or none.
	return botFindPickup(chr, 1) != nullptr;
}

prop *botFindAnyPickup(chrdata *chr)
{
	return botFindPickup(chr, 2);
}

// [SECTION] collecting

s32 botIsObjCollectable(defaultobj *obj)
{
	if (!obj) {
		return 0;
	}
	switch (obj->type) {
	case OBJTYPE_AMMOCRATE:
	case OBJTYPE_MULTIAMMOCRATE:
	case OBJTYPE_SHIELD:
		return 1;
	case OBJTYPE_WEAPON: {
		weaponobj *w = (weaponobj *)obj;
		switch (w->gunsettings.weaponnum) {
		// These weapon numbers are refused whatever their state, so such an object stays where it
		// is. The WEAPON_DRAGON below is refused only while its weaponfunc is 1.
		case WEAPON_GRENADE:
		case WEAPON_NBOMB:
		case WEAPON_GRENADEROUND:
		case WEAPON_TIMEDMINE:
		case WEAPON_PROXIMITYMINE:
		case WEAPON_REMOTEMINE:
		case WEAPON_SKROCKET:
			return 0;
		case WEAPON_DRAGON:
			return w->gunsettings.weaponfunc != 1;
		default:
			return 1;
		}
	}
	default:
		return 0;
	}
}

/* A thrown item still waiting out its pickup time without having bounced. */
static bool s_freshThrow(defaultobj *obj)
{
	const projectile *flying = (obj->hidden & OBJHFLAG_PROJECTILE) ? obj->projectile : nullptr;
	return flying && flying->pickuptimer240 > 0 && flying->bouncecount == 0;
}

s32 botPickupProp(prop *prop, chrdata *chr)
{
	aibot *a = chr ? chr->aibot : nullptr;
	defaultobj *obj = prop ? prop->obj : nullptr;
	if (!a || !obj) {
		return 0;
	}
	// Cleared before the object is handed on or freed, so an item that comes back later is not
	// skipped by the searches as claimed. The function makes no checks of reach or need itself;
	// botTestPropForPickup does that before calling it.
	obj->flags3 &= ~BOT_OBJFLAG3_CLAIMED;
	s32 result = 0;
	bool taken = false;
	switch (obj->type) {
	case OBJTYPE_AMMOCRATE:
	case 4: {
		ammocrateobj *crate = (ammocrateobj *)obj;
		botactGiveAmmoByType(a, crate->ammotype, ammocrateGetPickupAmmoQty(crate));
		botPlaySound(chr, kSfxAmmo);
		result = 2, taken = true;
		break;
	}
	case OBJTYPE_WEAPON: {
		weaponobj *w = (weaponobj *)obj;
		const s32 num = w->gunsettings.weaponnum;
		// The scenario takes over these two objects and supplies the result; taken stays false, so
		// they are not freed below.
		if (num == WEAPON_BRIEFCASE2) {
			result = scenarioPickUpBriefcase(chr, prop);
			break;
		}
		if (num == WEAPON_DATAUPLINK) {
			result = scenarioPickUpUplink(chr, prop);
			break;
		}
		if (weaponPlayPickupSound) {
			weaponPlayPickupSound(num);
		}
		// Ammunition is given in any case, whether the weapon turns out to be new, the second of a
		// pair or a surplus one.
		botactGiveAmmoByWeapon(a, num, w->gunsettings.weaponfunc, weaponGetPickupAmmoQty(w));
		const s32 type = botinvGetItemType(chr, num);
		if (type == INVITEMTYPE_WEAP) {
			const bool pairs = weaponHasFlag(num, 0x1000) != 0;
			// The second weapon must come from another pad than the first. Taking the same weapon
			// again after it regenerates on pad 12 gives only ammunition, while one from pad 30
			// completes the pair.
			if (pairs && botinvGetWeaponPad(chr, num) != obj->pad) {
				botinvGiveDualWeapon(chr, num);
				result = 1;
			} else {
				result = 2;
			}
		} else if (type == INVITEMTYPE_DUAL) {
			result = 2;
		} else {
			botinvGiveProp(chr, prop);
			result = 1;
		}
		taken = true;
		break;
	}
	case OBJTYPE_MULTIAMMOCRATE: {
		multiammocrateobj *crate = (multiammocrateobj *)obj;
		for (s32 k = 0; k < 19; k++) {
			if (crate->slots[k].quantity > 0) {
				botactGiveAmmoByType(a, k + 1, crate->slots[k].quantity);
			}
		}
		botPlaySound(chr, kSfxAmmo);
		result = 2, taken = true;
		break;
	}
	case OBJTYPE_SHIELD:
		botPlaySound(chr, kSfxShield);
		// Sets the shield instead of adding to it: an amount of 0.5 gives 4, whatever was left
		// before.
		chr->cshield = 8 * ((shieldobj *)obj)->amount;
		result = 3, taken = true;
		break;
	default:
		return 0;
	}
	// Logged ahead of objFree, because the line still reads the prop and the object.
	sysLogPrintf(LOG_NOTE, "BOT.PICKUP: chrnum=%d prop=%d kind=%s result=%d", chr->chrnum, propGetIndex(prop),
		s_kindName(obj), result);
	if (taken) {
		// The last argument tells objFree whether the object may regenerate instead of going for
		// good.
		objFree(obj, 0, (obj->hidden2 & OBJH2FLAG_CANREGEN) != 0);
	}
	return result;
}

s32 botTestPropForPickup(prop *prop, chrdata *chr)
{
	aibot *a = chr ? chr->aibot : nullptr;
	defaultobj *obj = prop ? prop->obj : nullptr;
	if (!a || !a->config || chrIsDead(chr) || !chr->prop || !g_Vars.lvmpbotlevel || !obj) {
		return 0;
	}
	if (s_regenerating(prop)) {
		return 0;
	}
	// Objects accepted by func0f085194, hats excepted, can be collected unless a flag forbids it.
	// For the rest it is the other way round: a flag has to allow it.
	if (func0f085194(obj) && obj->type != OBJTYPE_HAT) {
		if (obj->flags & OBJFLAG_UNCOLLECTABLE) {
			return 0;
		}
	} else if (!(obj->flags & OBJFLAG_COLLECTABLE)) {
		return 0;
	}
	if ((obj->hidden & OBJHFLAG_REMOVE) || (obj->flags & OBJFLAG_PICKUPDISABLED) || s_freshThrow(obj)
			|| !objCanPickupFromSafe(obj)) {
		return 0;
	}
	switch (obj->type) {
	case OBJTYPE_WEAPON: {
		weaponobj *w = (weaponobj *)obj;
		const s32 num = w->gunsettings.weaponnum;
		if (num != WEAPON_BRIEFCASE2) {
			const s32 type = botinvGetItemType(chr, num);
			const bool pairs = weaponHasFlag(num, 0x1000) != 0;
			// A weapon already held as a pair, or singly without being able to pair, is worth only
			// its ammunition and stays when that is full. One that can still pair goes on to the
			// later tests.
			if ((type == INVITEMTYPE_DUAL || (type == INVITEMTYPE_WEAP && !pairs))
					&& s_full(a, s_ammoType(num, w->gunsettings.weaponfunc))) {
				return 0;
			}
		}
		// A rocket in flight is a projectile and not an item.
		if ((num == WEAPON_ROCKET || num == WEAPON_HOMINGROCKET) && (obj->hidden & OBJHFLAG_PROJECTILE)) {
			return 0;
		}
		break;
	}
	case OBJTYPE_AMMOCRATE:
		if (s_full(a, ((ammocrateobj *)obj)->ammotype)) {
			return 0;
		}
		break;
	case OBJTYPE_MULTIAMMOCRATE: {
		if (obj->hidden2 & OBJH2FLAG_DESTROYED) {
			return 0;
		}
		multiammocrateobj *crate = (multiammocrateobj *)obj;
		s32 first = -1;
		for (s32 k = 0; k < 19 && first < 0; k++) {
			if (crate->slots[k].quantity > 0 && !s_full(a, k + 1)) {
				first = k + 1;
			}
		}
		if (first < 0) {
			return 0;
		}
		const s32 w = botactGetWeaponByAmmoType(first);
		if (w && botactIsWeaponThrowable(w, 0) && !botinvGetItem(chr, w)) {
			botinvGiveProp(chr, prop);
		}
		break;
	}
	case OBJTYPE_SHIELD:
		// The factor 0.125 undoes the 8 in botPickupProp. With a shield of 4, an amount of 0.5 is
		// refused because it would bring no gain.
		if (((shieldobj *)obj)->amount <= chr->cshield * 0.125f
				|| (g_MpSetup.scenario == MPSCENARIO_HOLDTHEBRIEFCASE && a->hasbriefcase)) {
			return 0;
		}
		break;
	default:
		break;
	}
	const f32 dx = prop->pos.x - chr->prop->pos.x, dz = prop->pos.z - chr->prop->pos.z;
	const f32 dy = prop->pos.y - chr->prop->pos.y;
	// The reach is a radius on the ground, with height limited separately to 200 up or down. An
	// item 90 away and 150 higher is within reach, one 110 away on the same level only if cheap is
	// set.
	const f32 reach = a->cheap ? 250.0f : 100.0f;
	if (dx * dx + dz * dz > reach * reach || dy < -200 || dy > 200) {
		return 0;
	}
	// Comes after the distance test, so a line is traced only for items within reach. The object's
	// flag waives it.
	if (!(obj->flags2 & OBJFLAG2_PICKUPWITHOUTLOS)
			&& !cdTestLos05(&chr->prop->pos, chr->prop->rooms, &prop->pos, prop->rooms, 34, 28)) {
		return 0;
	}
	return botPickupProp(prop, chr) > 0;
}

void botCheckPickups(chrdata *chr)
{
	if (!chr || !chr->aibot || !chr->prop || chrIsDead(chr) || !g_Vars.props) {
		return;
	}
	// One entry more than kMaxRooms leaves space for the -1 that ends the list; propnums below is
	// sized the same way.
	RoomNum rooms[kMaxRooms + 1];
	rooms[0] = -1;
	roomsAppend(chr->prop->rooms, rooms, kMaxRooms);
	for (s32 i = 0; i < 8 && chr->prop->rooms[i] != -1; i++) {
		RoomNum neighbours[11];
		const s32 n = bgRoomGetNeighbours(chr->prop->rooms[i], neighbours, 10);
		// The count is forced into 0..10 before it is used as an index, so a negative one yields
		// an empty list and the terminator stays inside the 11 entries.
		neighbours[n < 0 ? 0 : (n > 10 ? 10 : n)] = -1;
		roomsAppend(neighbours, rooms, kMaxRooms);
	}
	s16 propnums[kMaxProps + 1];
	propnums[0] = -1;
	roomGetProps(rooms, propnums, kMaxProps);
	for (s32 i = 0; i < kMaxProps && propnums[i] >= 0; i++) {
		// The numbers were copied to a local list before the loop, so a pickup that frees an
		// object does not disturb the walk. The state of each prop is read only when its turn
		// comes.
		prop *p = &g_Vars.props[propnums[i]];
		if ((p->type != PROPTYPE_OBJ && p->type != PROPTYPE_WEAPON) || !p->obj || s_regenerating(p)
				|| s_freshThrow(p->obj) || !botIsObjCollectable(p->obj)) {
			continue;
		}
		if (botTestPropForPickup(p, chr)) {
			propExecuteTickOperation(p, TICKOP_FREE);
		}
	}
}

} // extern "C"
