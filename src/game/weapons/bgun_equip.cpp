/*
 * Equip requests, cycling, the automatic switch and ammunition of the
 * current player.
 *
 * A request only stores the wanted weapon in the gun control
 * (switchtoweaponnum, -1 when nothing is pending); the hands carry the
 * change out over the following frames. The reserve (ammoheldarr) holds
 * the cartridges of each of the 33 ammo types that are not loaded in a
 * clip; counts that "include clips" add the loaded clips of both hands.
 *
 * Ammo types come from the weapon definitions of mods: a type outside
 * 0..32 is refused with a "WPN:" warning rather than indexing past the
 * tables.
 *
 * [SECTION] tables
 * [SECTION] requests and cycling
 * [SECTION] automatic choice
 * [SECTION] names
 * [SECTION] ammunition
 */
#include "game/bgun.h"

#include "game/inv.h"
#include "game/lang.h"
#include "game/player.h"
#include "lib/vars.h"
#include "system.h"
#include "bgun_local.h"

namespace {

// In this tick mode the cycling functions, the switch to the previous weapon and the automatic
// switch do nothing. bgunEquipWeapon does not test it, so a direct request still goes through.
constexpr s32 k_TickModeCutscene = 6;

player *s_player(void)
{
	return g_Vars.currentplayer;
}

bool s_isPlayer0(void)
{
	return g_Vars.currentplayer && g_Vars.currentplayernum == 0;
}

} // namespace

extern "C" {

// [SECTION] tables

ammotype g_AmmoTypes[NUM_AMMOTYPES] = {
	{0, 0, 0},     {800, 0, 0},  {800, 0, 0},  {69, 0, 0},   {400, 0, -2}, {100, 0, 0},  {100, 0, 0},
	{12, 0, 0},    {3, 0, -2},   {10, 0, 0},   {200, 0, 0},  {40, 0, 0},   {10, 0, 1},   {10, 0, 1},
	{10, 0, 1},    {800, 0, 0},  {15, 0, -2},  {50, 0, 0},   {10, 0, 0},   {200, 0, 0},  {18000, 0, 0},
	{4, 0, 0},     {200, 0, 0},  {2, 0, 0},    {10, 0, 0},   {10, 0, 0},   {10, 0, 0},   {1000, 0, 0},
	{10, 0, 0},    {50, 0, -1},  {1, 0, 0},    {200, 0, 0},  {10, 0, 0},
};

/* Best first; 18 appears twice: at its first place only its primary function counts. */
const s32 g_AutoSwitchWeaponsPrimary[35] = {
	13, 18, 16, 17, 12, 14, 15, 10, 11, 22, 19, 20, 9, 6, 8, 5, 7, 4,
	2, 3, 21, 27, 28, 29, 18, 23, 24, 25, 30, 31, 33, 32, 34, 26, 1,
};

/* Chosen even without ammunition when nothing else can fire. */
const s32 g_AutoSwitchWeaponsSecondary[7] = {20, 9, 8, 4, 2, 3, 1};

// Returns 1 for a bad type, so callers leave on a true result. The caller's name goes into the
// warning to show where the type came in.
s32 bgunAmmoTypeIsBad(s32 ammotype, const char *caller)
{
	if (ammotype >= 0 && ammotype < NUM_AMMOTYPES) {
		return 0;
	}
	sysLogPrintf(LOG_WARNING, "WPN: %s: ammo type %d out of range [0, %d), refused", caller, ammotype,
			NUM_AMMOTYPES);
	return 1;
}

// [SECTION] requests and cycling

void bgunEquipWeapon(s32 weaponnum)
{
	// Stores the request for bgunTickSwitch2 to carry out. It does not touch dualwielding, so a
	// caller that wants one or two guns sets that itself.
	player *p = s_player();
	if (!p) {
		return;
	}
	gunctrl *gc = &p->gunctrl;
	if (weaponnum < 0 || weaponnum >= WEAPON_NUM_RUNTIME) {
		sysLogPrintf(LOG_WARNING, "WPN: equip request for weapon %d out of range, unarmed instead", weaponnum);
		weaponnum = WEAPON_UNARMED;
	}
	// Asking for the held weapon is ignored only while nothing is pending. When 5 is held and 9 is
	// pending, a request for 5 replaces the 9 and so cancels that switch.
	const s32 shortcircuit = weaponnum == gc->weaponnum && gc->switchtoweaponnum == -1;
	if (s_isPlayer0()) {
		sysLogPrintf(LOG_NOTE,
				"LOG.WPN.DIAG: bgunEquipWeapon enter player=0 wpn=%d cur_wpn=%d cur_switchto=%d shortcircuit=%d",
				weaponnum, gc->weaponnum, gc->switchtoweaponnum, shortcircuit);
	}
	if (shortcircuit) {
		return;
	}
	gc->switchtoweaponnum = (s8)weaponnum;
	gc->wantammo = 0;
}

// Hand 0 makes a real request. For the other hand the number only counts as zero or not zero,
// since the swap gives both hands the same weapon.
void bgunEquipWeapon2(s32 handnum, s32 weaponnum)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	gunctrl *gc = &p->gunctrl;
	const s32 req = weaponnum;
	if (s_isPlayer0()) {
		sysLogPrintf(LOG_NOTE,
				"LOG.WPN.DIAG: bgunEquipWeapon2 enter player=0 hand=%d req_wpn=%d cur_gunctrl_wpn=%d switchto=%d "
				"dualwield=%d hand_R_wpn=%d hand_L_wpn=%d",
				handnum, req, gc->weaponnum, gc->switchtoweaponnum, gc->dualwielding, bgunGetWeaponNum(0),
				bgunGetWeaponNum(1));
	}
	if (handnum == 0) {
		if (weaponnum < 0 || weaponnum >= WEAPON_NUM_RUNTIME) {
			sysLogPrintf(LOG_WARNING, "WPN: equip request for weapon %d out of range, unarmed instead", weaponnum);
			weaponnum = WEAPON_UNARMED;
		}
		bgunEquipWeapon(weaponnum);
	} else {
		gc->dualwielding = weaponnum != 0;
	}
	if (s_isPlayer0()) {
		sysLogPrintf(LOG_NOTE,
				"LOG.WPN.DIAG: bgunEquipWeapon2 exit player=0 hand=%d req_wpn=%d now_gunctrl_wpn=%d switchto=%d "
				"dualwield=%d",
				handnum, req, gc->weaponnum, gc->switchtoweaponnum, gc->dualwielding);
	}
}

s32 bgunGetSwitchToWeapon(s32 handnum)
{
	player *p = s_player();
	if (!p) {
		return 0;
	}
	const gunctrl *gc = &p->gunctrl;
	// A pending weapon takes precedence over the held one, so repeated cycling moves on from the
	// last choice: with 5 held and 7 pending, the next step starts at 7.
	const s32 w = gc->switchtoweaponnum >= 0 ? gc->switchtoweaponnum : gc->weaponnum;
	if (handnum == 1) {
		return gc->dualwielding ? w : 0;
	}
	return w;
}

void bgunCycleForward(void)
{
	player *p = s_player();
	if (!p || g_Vars.tickmode == k_TickModeCutscene) {
		return;
	}
	s32 w1 = bgunGetSwitchToWeapon(0);
	s32 w2 = bgunGetSwitchToWeapon(1);
	// Numbers from 37 up are not cycled from; the player returns to the recorded previous weapon,
	// with a pair if one was held then.
	if (w1 < 37 && w2 < 37) {
		invChooseCycleForwardWeapon(&w1, &w2, 0);
	} else {
		w1 = p->gunctrl.prevweaponnum;
		w2 = p->gunctrl.prevwasdualwielding ? p->gunctrl.prevweaponnum : 0;
	}
	// Equal numbers for the two hands mean a pair. The swap clears the flag again if the inventory
	// does not have one.
	p->gunctrl.dualwielding = w1 == w2;
	bgunEquipWeapon(w1);
}

void bgunCycleBack(void)
{
	player *p = s_player();
	if (!p || g_Vars.tickmode == k_TickModeCutscene) {
		return;
	}
	s32 w1 = bgunGetSwitchToWeapon(0);
	s32 w2 = bgunGetSwitchToWeapon(1);
	// The swap sets dualwielding for the remote mine even without a pair in the inventory, so its
	// left hand is treated as empty when cycling starts.
	if (w2 == WEAPON_REMOTEMINE) {
		w2 = 0;
	}
	if (w1 < 37 && w2 < 37) {
		invChooseCycleBackWeapon(&w1, &w2, 0);
	} else {
		w1 = p->gunctrl.prevweaponnum;
		w2 = p->gunctrl.prevwasdualwielding ? p->gunctrl.prevweaponnum : 0;
	}
	p->gunctrl.dualwielding = w2 != 0;
	bgunEquipWeapon(w1);
}

void bgunSwitchToPrevious(void)
{
	player *p = s_player();
	if (!p || g_Vars.tickmode == k_TickModeCutscene) {
		return;
	}
	const s32 prev = p->gunctrl.prevweaponnum;
	// The previous weapon may have left the inventory since, and then the automatic choice
	// decides. The pair is checked separately below, so a player left with one gun gets that one
	// alone.
	if (!invHasSingleWeaponIncAllGuns(prev)) {
		bgunAutoSwitchWeapon();
		return;
	}
	bgunEquipWeapon2(0, prev);
	if (p->gunctrl.prevwasdualwielding && invHasDoubleWeaponIncAllGuns(prev, prev)) {
		bgunEquipWeapon2(1, prev);
	} else {
		bgunEquipWeapon2(1, 0);
	}
}

// [SECTION] automatic choice

static bool s_funcUsable(s32 weaponnum, s32 funcnum)
{
	// A function counts when it exists, bgun0f0990b0 returns zero for it and it lacks flag
	// 0x100000.
	weapon *def = weaponFindById(weaponnum);
	weaponfunc *f = weaponGetFunctionById((u32)weaponnum, (u32)funcnum);
	return f && !bgun0f0990b0(f, def) && !(f->flags & 0x100000);
}

// Prefers the usable weapon nearest before the current one in the table, then the first usable one
// after it, then the current one itself. With 16 held, owning a usable 13 and 12 gives 13; owning
// only 12 gives 12. A current weapon that is not in the table gives the first usable entry.
void bgunAutoSwitchWeapon(void)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	gunctrl *gc = &p->gunctrl;
	if (s_isPlayer0()) {
		sysLogPrintf(LOG_NOTE, "LOG.WPN.DIAG: bgunAutoSwitchWeapon enter player=0 cur_wpn=%d switchto=%d tickmode=%d",
				gc->weaponnum, gc->switchtoweaponnum, g_Vars.tickmode);
	}
	if (g_Vars.tickmode == k_TickModeCutscene) {
		return;
	}
	const s32 cur = gc->weaponnum;
	s32 candidate = -1;
	s32 first = -1;
	bool passed = false;
	bool curusable = false;
	bool seen18 = false;
	for (s32 w : g_AutoSwitchWeaponsPrimary) {
		const bool only_primary = w == WEAPON_VUDAVARIRUD && !seen18;
		if (w == WEAPON_VUDAVARIRUD) {
			seen18 = true;
		}
		if (w == cur) {
			passed = true;
		}
		if (invHasSingleWeaponIncAllGuns(w) && (s_funcUsable(w, 0) || (!only_primary && s_funcUsable(w, 1)))) {
			if (first < 0) {
				first = w;
			}
			if (w == cur) {
				curusable = true;
			} else {
				// Later entries overwrite earlier ones until the current weapon is passed: with 16
				// held and both 13 and 18 usable, 18 wins.
				candidate = w;
			}
		}
		// The current weapon must have been passed as well, because until then a closer candidate
		// can still turn up.
		if (candidate >= 0 && passed) {
			break;
		}
	}
	s32 choice;
	if (passed) {
		choice = candidate >= 0 ? candidate : curusable ? cur : WEAPON_UNARMED;
	} else {
		choice = first >= 0 ? first : WEAPON_UNARMED;
	}
	bool wantammo = false;
	if (choice == WEAPON_UNARMED) {
		s32 fallback = -1;
		for (s32 w : g_AutoSwitchWeaponsSecondary) {
			if (!invHasSingleWeaponIncAllGuns(w)) {
				continue;
			}
			// A held weapon that is in this table and still owned stays in hand, even when an
			// earlier entry is owned too. With 8 held and 20 also owned, the function returns
			// without a switch.
			if (w == cur) {
				return;
			}
			if (fallback < 0) {
				fallback = w;
			}
		}
		choice = fallback >= 0 ? fallback : WEAPON_UNARMED;
		wantammo = true;
	}
	if (choice == cur) {
		return;
	}
	gc->dualwielding = invHasDoubleWeaponIncAllGuns(choice, choice) ? 1 : 0;
	bgunEquipWeapon(choice);
	// bgunEquipWeapon clears wantammo, so the mark has to be set after the call.
	if (wantammo) {
		gc->wantammo = 1;
	}
}

// [SECTION] names

s32 bgunGetNameId(s32 weaponnum)
{
	// The range is checked before the lookup, and an unknown weapon gives name id 0.
	weapon *w = weaponnum >= 0 && weaponnum < WEAPON_NUM_RUNTIME ? weaponFindById(weaponnum) : nullptr;
	return w ? w->name : 0;
}

char *bgunGetName(s32 weaponnum)
{
	weapon *w = weaponnum >= 0 && weaponnum < WEAPON_NUM_RUNTIME ? weaponFindById(weaponnum) : nullptr;
	// The text is static because its address is returned and must outlive the call.
	static char s_error[] = "** error\n";
	return w ? langGet(w->name) : s_error;
}

char *bgunGetShortName(s32 weaponnum)
{
	weapon *w = weaponnum >= 0 && weaponnum < WEAPON_NUM_RUNTIME ? weaponFindById(weaponnum) : nullptr;
	static char s_error[] = "** error\n";
	return w ? langGet(w->shortname) : s_error;
}

// [SECTION] ammunition

/* The ammo definition of slot j of the weapon the gun control holds. */
static inventory_ammo *s_slotAmmo(const player *p, s32 j)
{
	weapon *w = weaponFindById(p->gunctrl.weaponnum);
	return w ? w->ammos[j] : nullptr;
}

// Adds matching clips of in-use hands to the reserve. The type indexes ammoheldarr unchecked, so
// callers refuse bad types first.
static s32 s_countWithClips(s32 ammotype, bool cliponly)
{
	player *p = s_player();
	if (!p) {
		return 0;
	}
	s32 total = p->ammoheldarr[ammotype];
	for (s32 h = 0; h < 2; h++) {
		if (!p->hands[h].inuse) {
			continue;
		}
		for (s32 j = 0; j < 2; j++) {
			if (p->gunctrl.ammotypes[j] != ammotype) {
				continue;
			}
			// The reserved count takes in a clip only when its ammo has flag 0x1. Loading empties
			// the reserve for such ammo, so 3 rounds in the clip and 0 in reserve still count as
			// 3.
			if (cliponly) {
				inventory_ammo *a = s_slotAmmo(p, j);
				if (!a || !(a->flags & 0x1)) {
					continue;
				}
			}
			total += p->hands[h].loadedammo[j];
		}
	}
	return total;
}

s32 bgunGetAmmoCount(s32 ammotype)
{
	return bgunAmmoTypeIsBad(ammotype, "bgunGetAmmoCount") ? 0 : s_countWithClips(ammotype, false);
}

s32 bgunGetReservedAmmoCount(s32 ammotype)
{
	return bgunAmmoTypeIsBad(ammotype, "bgunGetReservedAmmoCount") ? 0 : s_countWithClips(ammotype, true);
}

// A weapon that cannot be found, or that has no ammo definition for either function, counts as
// having ammo. Otherwise one function with a cartridge in reserve or clip is enough.
s32 bgunHasAmmoForWeapon(s32 weaponnum)
{
	weapon *w = weaponnum >= 0 && weaponnum < WEAPON_NUM_RUNTIME ? weaponFindById(weaponnum) : nullptr;
	if (!w) {
		return 1;
	}
	bool anyslot = false;
	for (u32 i = 0; i < 2; i++) {
		inventory_ammo *a = weaponGetAmmoByFunction((u32)weaponnum, i);
		if (!a) {
			continue;
		}
		anyslot = true;
		if (bgunGetAmmoCount((s32)a->type) > 0) {
			return 1;
		}
	}
	return anyslot ? 0 : 1;
}

s32 bgunGetCapacityByAmmotype(s32 ammotype)
{
	return bgunAmmoTypeIsBad(ammotype, "bgunGetCapacityByAmmotype") ? 0 : g_AmmoTypes[ammotype].capacity;
}

// Types 12 and 14 are refused on one stage each, and 22 to 32 everywhere. bgunGiveMaxAmmo uses
// this as its filter.
s32 bgunAmmotypeAllowsUnlimitedAmmo(u32 ammotype)
{
	if (ammotype == 12) {
		return mainGetStageNum() != 29;
	}
	if (ammotype == 14) {
		return mainGetStageNum() != 49;
	}
	return ammotype >= 22 && ammotype <= 32 ? 0 : 1;
}

s32 bgunGetAmmoTypeForWeapon(u32 weaponnum, u32 func)
{
	// The arguments are unsigned, so a negative number passed in becomes a very large one and
	// fails the same test. The result 0 stands for no ammo, and bgunReloadIfPossible depends on
	// that.
	weapon *w = weaponnum < WEAPON_NUM_RUNTIME && func <= 1 ? weaponFindById((s32)weaponnum) : nullptr;
	return w && w->ammos[func] ? (s32)w->ammos[func]->type : 0;
}

s32 bgunGetAmmoQtyForWeapon(u32 weaponnum, u32 func)
{
	weapon *w = weaponnum < WEAPON_NUM_RUNTIME && func <= 1 ? weaponFindById((s32)weaponnum) : nullptr;
	return w && w->ammos[func] ? bgunGetReservedAmmoCount((s32)w->ammos[func]->type) : 0;
}

void bgunSetAmmoQtyForWeapon(u32 weaponnum, u32 func, u32 quantity)
{
	weapon *w = weaponnum < WEAPON_NUM_RUNTIME && func <= 1 ? weaponFindById((s32)weaponnum) : nullptr;
	if (w && w->ammos[func]) {
		// The cap comes before the cast; 0x80000000 would otherwise turn negative and empty the
		// reserve.
		bgunSetAmmoQuantity((s32)w->ammos[func]->type, quantity > 0x7fffffff ? 0x7fffffff : (s32)quantity);
	}
}

s32 bgunGetAmmoCapacityForWeapon(s32 weaponnum, s32 func)
{
	weapon *w = weaponnum >= 0 && weaponnum < WEAPON_NUM_RUNTIME && func >= 0 && func <= 1
		? weaponFindById(weaponnum) : nullptr;
	return w && w->ammos[func] ? bgunGetCapacityByAmmotype((s32)w->ammos[func]->type) : 0;
}

// The limit itself can be negative when the clips hold more than the capacity: 10 less 12 gives
// -2, and the result is 0.
static s32 s_clampReserve(s32 limit, s32 quantity)
{
	const s32 q = quantity < limit ? quantity : limit;
	// A reserve never goes negative, whatever the clips already hold.
	return q < 0 ? 0 : q;
}

// Where the quantity goes depends on the right hand's weapon. If it does not use the type, the
// reserve is set up to the capacity. With flag 0x1 the quantity is added to the right hand's clip
// instead, and with flag 0x2 the loaded clips use up part of the capacity.
void bgunSetAmmoQuantity(s32 ammotype, s32 quantity)
{
	player *p = s_player();
	if (!p || bgunAmmoTypeIsBad(ammotype, "bgunSetAmmoQuantity")) {
		return;
	}
	const s32 capacity = g_AmmoTypes[ammotype].capacity;
	weapon *w = weaponFindById(bgunGetWeaponNum(0));
	s32 slot = -1;
	// Slot 1 is tested first, so it is the one used when both slots share the type.
	if (w && w->ammos[1] && (s32)w->ammos[1]->type == ammotype) {
		slot = 1;
	} else if (w && w->ammos[0] && (s32)w->ammos[0]->type == ammotype) {
		slot = 0;
	}
	if (slot < 0) {
		p->ammoheldarr[ammotype] = s_clampReserve(capacity, quantity);
		return;
	}
	const inventory_ammo *a = w->ammos[slot];
	if (a->flags & 0x1) {
		s32 &clip = p->hands[0].loadedammo[slot];
		// The sum is taken in 64 bits because the quantity may be as large as 0x7fffffff.
		const s64 grown = (s64)clip + (quantity > 0 ? quantity : 0);
		// The clip grows no further than clipsize, but one that is already above it is not cut
		// down. With a clipsize of 5, a clip of 2 given 10 ends at 5, while a clip of 7 stays at
		// 7.
		clip = (s32)(grown > a->clipsize ? (a->clipsize > clip ? a->clipsize : clip) : grown);
		p->ammoheldarr[ammotype] = 0;
		return;
	}
	s32 inclips = 0;
	if (a->flags & 0x2) {
		for (s32 h = 0; h < 2; h++) {
			if (p->hands[h].inuse) {
				inclips += p->hands[h].loadedammo[slot];
			}
		}
	}
	// With a capacity of 800 and two clips of 50, the reserve is held to 700, so reserve and clips
	// together stay within the capacity.
	p->ammoheldarr[ammotype] = s_clampReserve(capacity - inclips, quantity);
}

void bgunGiveMaxAmmo(s32 force)
{
	for (s32 t = 0; t < NUM_AMMOTYPES; t++) {
		// A nonzero force also fills the types that the filter refuses.
		if (force || bgunAmmotypeAllowsUnlimitedAmmo((u32)t)) {
			bgunSetAmmoQuantity(t, g_AmmoTypes[t].capacity);
		}
	}
}

void bgunReloadIfPossible(s32 handnum)
{
	player *p = s_player();
	if (!p || handnum < 0 || handnum > 1) {
		return;
	}
	const s32 w = bgunGetWeaponNum(handnum);
	// Looks at the primary function's ammo alone, and a mode already queued in modenext is not
	// replaced.
	if (bgunGetAmmoTypeForWeapon((u32)w, 0) != 0 && p->hands[handnum].modenext == 0) {
		p->hands[handnum].modenext = 9;
	}
}

s32 bgun0f0a1a10(s32 weaponnum)
{
	if (!weaponHasFlag(weaponnum, 0x400)) {
		return 0;
	}
	inventory_ammo *a = weaponGetAmmoByFunction((u32)weaponnum, 0);
	// A weapon with flag 0x400 that needs no ammo passes without a count; type 0 is treated as no
	// ammo.
	if (!a || a->type == 0) {
		return 1;
	}
	return bgunGetAmmoCount((s32)a->type) > 0;
}

void bgunSetGunAmmoVisible(u32 reason, s32 enable)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	// The mask holds reasons to switch the display off, so enabling clears bits. With 5 set,
	// enabling reason 1 leaves 4; each reason has to be withdrawn with the same bits it was set
	// with.
	if (enable) {
		p->gunammooff &= ~reason;
	} else {
		p->gunammooff |= reason;
	}
}

void bgunResetAbmag(struct abmag *abmag)
{
	if (abmag) {
		abmag->loadedammo = 0;
		abmag->change = 0;
		abmag->ref = 0;
		abmag->timer60 = 0;
	}
}

} // extern "C"
