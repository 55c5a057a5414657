/*
 * The current player's inventory.
 *
 * Items live in one block of equipmaxitems slots from the stage pool; the
 * held ones form a ring (next/prev) starting at player.weapons, kept
 * ascending by a sort key: a single weapon (number, -1), a pair (right,
 * left), a prop already held (1000, -1) and a prop being inserted (2000,
 * -1), so props follow all weapons in the order they were picked up.
 *
 * The all-guns set (a cheat) gives weapons 1..36 without items; the Ruvova
 * (25) belongs to it only on stages 52 and 42. Listing by index puts the
 * set's weapons first, then the listed ring items (single weapons, and
 * props that are meant to show); pairs are never listed.
 *
 * Cycling walks wrap around once; a walk that finds nothing (a ring of
 * props only, say) leaves the pair unchanged after one further full turn.
 *
 * [SECTION] slots and the ring
 * [SECTION] giving and removing
 * [SECTION] ownership
 * [SECTION] listing by index
 * [SECTION] cycling
 * [SECTION] held time
 * [SECTION] text overrides
 */
#include "game/inv.h"

#include "game/bgun.h"
#include "game/gamefile_svc.h"
#include "game/lang.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "system.h"
#include "bgun_local.h"

namespace {

// These numbers go to cheatIsActive. The all-guns cheat is read once per reset and copied to each
// player, while the other two are asked at each pickup.
constexpr s32 k_CheatAllGuns = 3;
constexpr s32 k_CheatNoPickups = 21;
constexpr s32 k_CheatDualAll = 34;
constexpr u32 k_ObjFlagWeaponLeftHanded = 0x10000000;
constexpr u32 k_ObjFlag2Unlisted = 0x40000;
constexpr u32 k_ObjHFlagItemProp = 0x400;
// Highest weapon number in the all-guns set. Ring weapons above it are still given, stored and
// listed as ordinary items while the set is on.
constexpr s32 k_AllGunsLast = 36;
// The all-guns walks step through remainders 0 to 44. Since 0 stands for no weapon, each walk
// replaces it with the number at the end it wraps to.
constexpr s32 k_CycleModulo = 45;

player *s_player(void)
{
	return g_Vars.currentplayer;
}

// Sort key compared by a first, then b. Because a single weapon has -1 as b, single 7 comes before
// pair (7, 7), and both come before single 8.
struct key {
	s32 a, b;
};

// The inserting flag applies to the item being placed, not to the items it is compared with. A new
// prop gets 2000 against 1000 for those already held, so it moves past them all instead of
// stopping at the first.
key s_key(const invitem *item, bool inserting)
{
	switch (item->type) {
	case INVITEMTYPE_WEAP: return {item->type_weap.weapon1, -1};
	case INVITEMTYPE_DUAL: return {item->type_dual.weapon1, item->type_dual.weapon2};
	default: return {inserting ? 2000 : 1000, -1};
	}
}

bool s_less(key x, key y)
{
	return x.a < y.a || (x.a == y.a && x.b < y.b);
}

// The union member type_prop is read only after the type check, so callers may pass a weapon item
// and get null.
defaultobj *s_propObj(const invitem *item)
{
	return item->type == INVITEMTYPE_PROP && item->type_prop.prop ? item->type_prop.prop->obj : nullptr;
}

// Callers read pr->weapon after this test, so it must confirm both the prop type and the object
// type first.
bool s_isWeaponProp(const prop *pr)
{
	return pr && pr->type == PROPTYPE_WEAPON && pr->obj && pr->obj->type == OBJTYPE_WEAPON;
}

/* Whether a ring item shows in the listing by index. */
bool s_listed(const player *p, const invitem *item)
{
	if (item->type == INVITEMTYPE_WEAP) {
		// The set already lists weapons up to 36, so a ring copy of one would appear twice. A ring
		// weapon numbered 40 is still listed.
		return !p->equipallguns || item->type_weap.weapon1 > k_AllGunsLast;
	}
	if (item->type != INVITEMTYPE_PROP || !item->type_prop.prop || !item->type_prop.prop->obj) {
		return false;
	}
	const prop *pr = item->type_prop.prop;
	if (pr->type == PROPTYPE_WEAPON) {
		return (pr->obj->hidden & k_ObjHFlagItemProp) != 0;
	}
	return pr->type == PROPTYPE_OBJ && !(pr->obj->flags2 & k_ObjFlag2Unlisted);
}

s32 s_allGunsCount(const player *p)
{
	// The subtraction uses the stage test's 0 or 1 as a number: 36 - 1 = 35 entries on most
	// stages, 36 on stages 52 and 42. invGetWeaponNumByIndex relies on the same count.
	return p->equipallguns ? k_AllGunsLast - currentStageForbidsSlayer() : 0;
}

bool s_usable(s32 weaponnum, s32 onlywithammo)
{
	return !onlywithammo || bgun0f0a1a10(weaponnum);
}

/* The weapon an override names for a prop item, 0 without one. */
s32 s_propWeapon(const invitem *item)
{
	const textoverride *o = invGetTextOverrideForObj(s_propObj(item));
	return o ? o->weapon : 0;
}

} // namespace

extern "C" {

// [SECTION] slots and the ring

void invInit(s32 numdoubles)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	// A negative numdoubles counts as zero, so there are at least 30 slots.
	p->equipmaxitems = (numdoubles > 0 ? numdoubles : 0) + 30;
	// Rounds the byte count up to a multiple of 16; 100 bytes would become (100 + 15) & ~15 = 112.
	const u32 size = ((u32)p->equipmaxitems * (u32)sizeof(invitem) + 0xf) & ~0xfu;
	p->equipment = static_cast<invitem *>(mempAlloc(size, MEMPOOL_STAGE));
	if (!p->equipment) {
		sysFatalError("INV: memory pool %d cannot give the inventory's %u bytes", MEMPOOL_STAGE, size);
	}
	// The new block must be marked free before use, because invFindUnusedSlot judges a slot by its
	// type alone.
	invClear();
}

// Sets the cheat state and the held-time table for every player, not just the current one. The
// ring is left alone; invClear deals with that.
void invReset(void)
{
	s32 numplayers = 0;
	for (player *pl : g_Vars.players) {
		numplayers += pl ? 1 : 0;
	}
	// The all-guns set needs exactly one player, no normal multiplayer match and the cheat
	// switched on.
	const u32 allguns = numplayers == 1 && !g_Vars.normmplayerisrunning && cheatIsActive(k_CheatAllGuns) ? 1 : 0;
	for (player *pl : g_Vars.players) {
		if (!pl) {
			continue;
		}
		pl->equipallguns = allguns;
		for (gunheld &g : pl->gunheldarr) {
			g.totaltime240_60 = GUNHELD_FREE;
		}
	}
}

// Empties the ring but keeps the block. It can run before the block exists, since the loop tests
// equipment on each pass.
void invClear(void)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	for (s32 i = 0; p->equipment && i < p->equipmaxitems; i++) {
		p->equipment[i].type = INVITEMTYPE_FREE;
		p->equipment[i].next = nullptr;
		p->equipment[i].prev = nullptr;
	}
	p->weapons = nullptr;
	p->equipcuritem = 0;
}

// Returns the first free slot without reserving it. The caller has to set the type before asking
// again, or it gets the same slot; null means the block is full.
invitem *invFindUnusedSlot(void)
{
	player *p = s_player();
	for (s32 i = 0; p && p->equipment && i < p->equipmaxitems; i++) {
		if (p->equipment[i].type == INVITEMTYPE_FREE) {
			return &p->equipment[i];
		}
	}
	return nullptr;
}

// Moves subject forward one neighbour at a time until the next item is not smaller or the ring's
// start comes round. It expects subject to be linked in as the start and the rest to be in order
// already. An item with an equal key is not passed.
invitem *invSortItem(invitem *subject)
{
	player *p = s_player();
	if (!p || !subject) {
		return subject;
	}
	const key mine = s_key(subject, true);
	while (subject->next != p->weapons && s_less(s_key(subject->next, false), mine)) {
		invitem *n = subject->next;
		// With two items, n is both the previous and the next neighbour, so the relinking below
		// would point n at itself. Moving the start is enough, and the loop condition then ends
		// the walk.
		if (n->next == subject) {
			// Two items: the ring stays, only its start moves.
			p->weapons = n;
			continue;
		}
		// Turns prev, subject, n, after into prev, n, subject, after. In a ring of three, prev and
		// after can be the same item, which these writes allow for.
		invitem *prev = subject->prev;
		invitem *after = n->next;
		prev->next = n;
		n->prev = prev;
		n->next = subject;
		subject->prev = n;
		subject->next = after;
		after->prev = subject;
		// The start follows n only when subject was the start, so later swaps leave the smallest
		// item in front.
		if (p->weapons == subject) {
			p->weapons = n;
		}
	}
	return subject;
}

// The caller must have set the item's type and its weapon or prop beforehand, because the sort
// key, the listing and the objective record are all read from them here.
void invInsertItem(invitem *item)
{
	player *p = s_player();
	if (!p || !item) {
		return;
	}
	if (item->type == INVITEMTYPE_PROP && item->type_prop.prop && item->type_prop.prop->type == PROPTYPE_OBJ
			&& item->type_prop.prop->obj) {
		defaultobj *obj = item->type_prop.prop->obj;
		const textoverride *o = invGetTextOverrideForObj(obj);
		const s32 w = o ? o->weapon : -1;
		// An object without an override, or whose override names a weapon outside these numbers,
		// gets the unlisted flag. The flag sits on the object itself, so it stays after the item
		// leaves the ring.
		if (!o || !(w == 79 || w == 83 || w == 85 || (w >= 1 && w <= 72))) {
			obj->flags2 |= k_ObjFlag2Unlisted;
		}
	}
	if (!p->weapons) {
		item->next = item;
		item->prev = item;
	} else {
		// Links the item in just before the old start, then makes it the start, which is where
		// invSortItem expects it.
		item->next = p->weapons;
		item->prev = p->weapons->prev;
		p->weapons->prev->next = item;
		p->weapons->prev = item;
	}
	p->weapons = item;
	invSortItem(item);
	// An insertion can shift the listed entries, so the current index is worked out again from the
	// weapon in hand.
	invCalculateCurrentIndex();
	if (item->type == INVITEMTYPE_PROP) {
		objectiveRecordPropState(item->type_prop.prop);
	}
}

// Unlinks the item and frees its slot. A slot that is already free is ignored, as its null links
// could not be followed.
void invRemoveItem(invitem *item)
{
	player *p = s_player();
	if (!p || !item || item->type == INVITEMTYPE_FREE) {
		return;
	}
	// An item that points to itself is the last one, so the ring becomes empty.
	if (item->next == item) {
		p->weapons = nullptr;
	} else {
		item->prev->next = item->next;
		item->next->prev = item->prev;
		if (p->weapons == item) {
			p->weapons = item->next;
		}
	}
	// The type is about to be overwritten, so the prop is noted first. The objective record is
	// updated once the item is out of the ring.
	const bool wasprop = item->type == INVITEMTYPE_PROP;
	prop *pr = wasprop ? item->type_prop.prop : nullptr;
	item->type = INVITEMTYPE_FREE;
	item->next = nullptr;
	item->prev = nullptr;
	invCalculateCurrentIndex();
	if (wasprop) {
		objectiveRecordPropState(pr);
	}
}

// [SECTION] giving and removing

static invitem *s_newItem(const char *what)
{
	invitem *slot = invFindUnusedSlot();
	if (!slot) {
		// Report failure so a pickup stays lying where it is rather than vanishing.
		sysLogPrintf(LOG_WARNING, "INV: no free inventory slot for %s", what);
	}
	return slot;
}

s32 invGiveSingleWeapon(s32 weaponnum)
{
	player *p = s_player();
	if (!p) {
		return 0;
	}
	// Runs before the ownership checks, so the weapon is recorded as found even when nothing is
	// added.
	frSetWeaponFound(weaponnum);
	if (invHasSingleWeaponExcAllGuns(weaponnum)) {
		return 0;
	}
	// A weapon the set already supplies needs no slot; the result is 0, as for a weapon already
	// held.
	if (p->equipallguns && weaponnum <= k_AllGunsLast && invCanHaveAllGunsWeapon(weaponnum)) {
		return 0;
	}
	invitem *item = s_newItem("a weapon");
	if (!item) {
		return 0;
	}
	item->type = INVITEMTYPE_WEAP;
	item->type_weap.weapon1 = (s16)weaponnum;
	// -1 means no pad recorded yet; invGiveWeaponsByProp fills it in during multiplayer.
	item->type_weap.pickuppad = -1;
	invInsertItem(item);
	return 1;
}

// Adds a pair beside any single already held, which stays in the ring. Flag 0x1000 is tested on
// weapon1 only, and the order matters: (7, 9) and (9, 7) are different pairs.
s32 invGiveDoubleWeapon(s32 weapon1, s32 weapon2)
{
	if (!s_player() || invHasDoubleWeaponExcAllGuns(weapon1, weapon2) || !weaponHasFlag(weapon1, 0x1000)) {
		return 0;
	}
	invitem *item = s_newItem("a weapon pair");
	if (!item) {
		return 0;
	}
	item->type = INVITEMTYPE_DUAL;
	item->type_dual.weapon1 = weapon1;
	item->type_dual.weapon2 = weapon2;
	invInsertItem(item);
	return 1;
}

// Returns 2 when a pair was added. A result of 1 covers a new single, a newly split linked pair
// and the pickup the cheat skips; 0 covers the rest.
s32 invGiveWeaponsByProp(struct prop *pr)
{
	if (!s_player() || !s_isWeaponProp(pr)) {
		return 0;
	}
	weaponobj *wo = pr->weapon;
	const s32 w = wo->gunsettings.weaponnum;
	const bool lefthanded = (wo->base.flags & k_ObjFlagWeaponLeftHanded) != 0;
	if (!g_Vars.normmplayerisrunning && cheatIsActive(k_CheatDualAll) && invHasSingleWeaponIncAllGuns(w)
			&& !invHasDoubleWeaponExcAllGuns(w, w) && invGiveDoubleWeapon(w, w)) {
		return 2;
	}
	if (cheatIsActive(k_CheatNoPickups) && w == WEAPON_NIGHTVISION) {
		return 1;
	}
	const s32 given = invGiveSingleWeapon(w);
	// In multiplayer a second copy makes a pair only if it comes from another pad. If the held
	// weapon came from pad 5, taking it there again changes nothing, while pad 9 gives the pair
	// and returns 2. A negative pad cannot complete a pair.
	if (g_Vars.normmplayerisrunning && weaponHasFlag(w, 0x1000) && !invHasDoubleWeaponExcAllGuns(w, w)) {
		invitem *item = invFindSingleWeapon(w);
		if (item) {
			if (item->type_weap.pickuppad == -1) {
				item->type_weap.pickuppad = wo->base.pad;
			} else if (item->type_weap.pickuppad != wo->base.pad && wo->base.pad >= 0
					&& invGiveDoubleWeapon(w, w)) {
				return 2;
			}
		}
	}
	// First half of a linked pair. Both links are cut, and the partner keeps this weapon's number,
	// so its own pickup reaches the dualweaponnum branch below.
	if (wo->dualweapon) {
		weaponobj *partner = wo->dualweapon;
		const s32 pw = partner->gunsettings.weaponnum;
		// The right-hand weapon goes first. A left-handed 7 whose partner is 9 gives (9, 7), the
		// same order the partner's pickup will build.
		const s32 w1 = lefthanded ? pw : w;
		const s32 w2 = lefthanded ? w : pw;
		const s32 result = invHasDoubleWeaponExcAllGuns(w1, w2) ? 0 : 1;
		// The partner now carries the pair: picking it up gives both.
		partner->dualweaponnum = (s8)w;
		partner->dualweapon = nullptr;
		wo->dualweapon = nullptr;
		return result;
	}
	if (wo->dualweaponnum >= 0) {
		const s32 w1 = lefthanded ? wo->dualweaponnum : w;
		const s32 w2 = lefthanded ? w : wo->dualweaponnum;
		return invGiveDoubleWeapon(w1, w2) ? 2 : 0;
	}
	return given;
}

// Does not check whether the prop is already held, so giving it twice takes two slots.
s32 invGiveProp(struct prop *pr)
{
	if (!s_player() || !pr) {
		return 0;
	}
	if (cheatIsActive(k_CheatNoPickups) && pr->type == PROPTYPE_OBJ && pr->obj && pr->obj->modelnum == 243) {
		return 1;
	}
	invitem *item = s_newItem("a prop");
	if (!item) {
		return 0;
	}
	item->type = INVITEMTYPE_PROP;
	item->type_prop.prop = pr;
	invInsertItem(item);
	return 1;
}

// Returns the first match in ring order, or null. The predicates are lambdas without captures, as
// a plain function pointer requires, so the value searched for travels through arg.
static invitem *s_findRing(bool (*match)(const invitem *, const void *), const void *arg)
{
	player *p = s_player();
	if (!p || !p->weapons) {
		return nullptr;
	}
	invitem *item = p->weapons;
	do {
		if (match(item, arg)) {
			return item;
		}
		item = item->next;
	} while (item != p->weapons);
	return nullptr;
}

// Removes each item that involves the weapon: the single, pairs with it in either hand, and props
// whose override names it.
void invRemoveItemByNum(s32 weaponnum)
{
	auto match = [](const invitem *item, const void *arg) {
		const s32 w = *static_cast<const s32 *>(arg);
		switch (item->type) {
		case INVITEMTYPE_WEAP: return item->type_weap.weapon1 == w;
		case INVITEMTYPE_DUAL: return item->type_dual.weapon1 == w || item->type_dual.weapon2 == w;
		case INVITEMTYPE_PROP: {
			const textoverride *o = invGetTextOverrideForObj(s_propObj(item));
			return o && o->weapon == w;
		}
		default: return false;
		}
	};
	// The search restarts from the beginning each time, because removal clears the links of the
	// item just found.
	while (invitem *item = s_findRing(match, &weaponnum)) {
		invRemoveItem(item);
	}
}

void invRemoveProp(struct prop *pr)
{
	auto match = [](const invitem *item, const void *arg) {
		return item->type == INVITEMTYPE_PROP && item->type_prop.prop == arg;
	};
	if (!pr) {
		return;
	}
	while (invitem *item = s_findRing(match, pr)) {
		invRemoveItem(item);
	}
}

invitem *invFindSingleWeapon(s32 weaponnum)
{
	auto match = [](const invitem *item, const void *arg) {
		return item->type == INVITEMTYPE_WEAP && item->type_weap.weapon1 == *static_cast<const s32 *>(arg);
	};
	return s_findRing(match, &weaponnum);
}

invitem *invFindDoubleWeapon(s32 weapon1, s32 weapon2)
{
	const s32 pair[2] = {weapon1, weapon2};
	auto match = [](const invitem *item, const void *arg) {
		const s32 *w = static_cast<const s32 *>(arg);
		return item->type == INVITEMTYPE_DUAL && item->type_dual.weapon1 == w[0] && item->type_dual.weapon2 == w[1];
	};
	return s_findRing(match, pair);
}

// [SECTION] ownership

s32 invHasSingleWeaponExcAllGuns(s32 weaponnum)
{
	return invFindSingleWeapon(weaponnum) != nullptr;
}

s32 invHasDoubleWeaponExcAllGuns(s32 weapon1, s32 weapon2)
{
	return invFindDoubleWeapon(weapon1, weapon2) != nullptr;
}

// Returns 1 on every stage except 52 and 42. Callers also use the result in arithmetic, so it must
// stay exactly 0 or 1.
s32 currentStageForbidsSlayer(void)
{
	const s32 stage = mainGetStageNum();
	return stage == 52 || stage == 42 ? 0 : 1;
}

s32 invCanHaveAllGunsWeapon(s32 weaponnum)
{
	if (weaponnum < 1 || weaponnum > k_AllGunsLast) {
		return 0;
	}
	return weaponnum != WEAPON_SLAYER || !currentStageForbidsSlayer();
}

// Closes the gap left by the missing weapon: numbers from WEAPON_SLAYER upwards move up by one
// where the stage leaves it out.
s32 invAddOneIfCantHaveSlayer(s32 index)
{
	return currentStageForbidsSlayer() && index >= WEAPON_SLAYER ? index + 1 : index;
}

s32 invHasSingleWeaponIncAllGuns(s32 weaponnum)
{
	player *p = s_player();
	if (p && p->equipallguns && invCanHaveAllGunsWeapon(weaponnum)) {
		return 1;
	}
	return invHasSingleWeaponExcAllGuns(weaponnum);
}

s32 invHasDoubleWeaponIncAllGuns(s32 weapon1, s32 weapon2)
{
	player *p = s_player();
	// A second weapon of 0 means no pair is asked for, so the answer is yes without looking at
	// weapon1.
	if (weapon2 == 0) {
		return 1;
	}
	if (p && p->equipallguns && weapon1 <= k_AllGunsLast && weapon1 == weapon2 && weaponHasFlag(weapon1, 0x1000)
			&& invCanHaveAllGunsWeapon(weapon1)) {
		return 1;
	}
	return invHasDoubleWeaponExcAllGuns(weapon1, weapon2);
}

// Also counts a weapon held as a prop item. Pairs and the all-guns set are not considered.
s32 invHasSingleWeaponOrProp(s32 weaponnum)
{
	auto match = [](const invitem *item, const void *arg) {
		const s32 w = *static_cast<const s32 *>(arg);
		if (item->type == INVITEMTYPE_WEAP) {
			return item->type_weap.weapon1 == w;
		}
		const prop *pr = item->type == INVITEMTYPE_PROP ? item->type_prop.prop : nullptr;
		return s_isWeaponProp(pr) && pr->weapon->gunsettings.weaponnum == w;
	};
	return s_findRing(match, &weaponnum) != nullptr;
}

s32 invHasProp(struct prop *pr)
{
	auto match = [](const invitem *item, const void *arg) {
		return item->type == INVITEMTYPE_PROP && item->type_prop.prop == arg;
	};
	if (!pr) {
		return 0;
	}
	if (s_findRing(match, pr)) {
		return 1;
	}
	player *p = s_player();
	// A prop can also belong to the player as a child of the player's own prop, without a ring
	// item.
	for (prop *c = p && p->prop ? p->prop->child : nullptr; c; c = c->next) {
		if (c == pr) {
			return 1;
		}
	}
	return 0;
}

// Flags add up over all held keys: if 0x3 is wanted, one key with 0x1 and another with 0x2 are
// enough together. Asking for no flags succeeds even with an empty ring.
s32 invHasKeyFlags(u32 wantkeyflags)
{
	player *p = s_player();
	u32 have = 0;
	if ((have & wantkeyflags) == wantkeyflags) {
		return 1;
	}
	if (!p || !p->weapons) {
		return 0;
	}
	const invitem *item = p->weapons;
	do {
		const prop *pr = item->type == INVITEMTYPE_PROP ? item->type_prop.prop : nullptr;
		if (pr && pr->type == PROPTYPE_OBJ && pr->obj && pr->obj->type == OBJTYPE_KEY) {
			have |= reinterpret_cast<const keyobj *>(pr->obj)->keyflags;
			if ((have & wantkeyflags) == wantkeyflags) {
				return 1;
			}
		}
		item = item->next;
	} while (item != p->weapons);
	return 0;
}

// A dead player counts as not having it, even while the item is still in the ring.
s32 invHasBriefcase(void)
{
	return s_player() && !s_player()->isdead && invHasSingleWeaponExcAllGuns(WEAPON_BRIEFCASE2);
}

s32 invHasDataUplink(void)
{
	return s_player() && !s_player()->isdead && invHasSingleWeaponExcAllGuns(WEAPON_DATAUPLINK);
}

// [SECTION] listing by index

s32 invGetCount(void)
{
	player *p = s_player();
	if (!p) {
		return 0;
	}
	s32 count = s_allGunsCount(p);
	if (const invitem *item = p->weapons) {
		do {
			count += s_listed(p, item) ? 1 : 0;
			item = item->next;
		} while (item != p->weapons);
	}
	return count;
}

// Entries from the all-guns set have no item behind them, so their indexes return null, as do
// those past the end.
invitem *invGetItemByIndex(s32 index)
{
	player *p = s_player();
	if (!p || index < 0) {
		return nullptr;
	}
	index -= s_allGunsCount(p);
	if (index < 0 || !p->weapons) {
		return nullptr;
	}
	invitem *item = p->weapons;
	do {
		// The index drops only on listed items, since the && skips the decrement for others. With
		// 35 set entries, index 36 becomes 1 and finds the second listed item.
		if (s_listed(p, item) && index-- == 0) {
			return item;
		}
		item = item->next;
	} while (item != p->weapons);
	return nullptr;
}

s32 invGetWeaponNumByIndex(s32 index)
{
	player *p = s_player();
	if (!p) {
		return 0;
	}
	if (index >= 0 && index < s_allGunsCount(p)) {
		// Where weapon 25 is left out, index 23 gives 24, index 24 gives 26 and the last one, 34,
		// gives 36.
		return invAddOneIfCantHaveSlayer(index + 1);
	}
	const invitem *item = invGetItemByIndex(index);
	if (!item) {
		return 0;
	}
	if (item->type == INVITEMTYPE_PROP) {
		return s_propWeapon(item);
	}
	return item->type == INVITEMTYPE_WEAP ? item->type_weap.weapon1 : 0;
}

/* The override text of an entry (0 none) and the weapon whose own name stands in. */
static u32 s_entryText(s32 index, bool shortname, s32 *weaponnum)
{
	*weaponnum = invGetWeaponNumByIndex(index);
	// An all-guns entry gives null here, so no override applies and the caller falls back to the
	// weapon's own name.
	const invitem *item = invGetItemByIndex(index);
	const textoverride *o = nullptr;
	if (item && item->type == INVITEMTYPE_PROP) {
		o = invGetTextOverrideForObj(s_propObj(item));
	} else if (item && item->type == INVITEMTYPE_WEAP) {
		o = invGetTextOverrideForWeapon(item->type_weap.weapon1);
	}
	if (!o) {
		return 0;
	}
	return shortname ? o->inventory2text : o->inventorytext;
}

s32 invGetNameIdByIndex(s32 index)
{
	s32 w;
	const u32 text = s_entryText(index, false, &w);
	return text ? (s32)text : bgunGetNameId(w);
}

char *invGetNameByIndex(s32 index)
{
	return langGet(invGetNameIdByIndex(index));
}

char *invGetShortNameByIndex(s32 index)
{
	s32 w;
	const u32 text = s_entryText(index, true, &w);
	return text ? langGet((s32)text) : bgunGetShortName(w);
}

s32 invGetCurrentIndex(void)
{
	return s_player() ? (s32)s_player()->equipcuritem : 0;
}

// Negative values become 0, but there is no upper limit; an index past the end gives weapon 0 when
// looked up.
void invSetCurrentIndex(s32 index)
{
	if (s_player()) {
		s_player()->equipcuritem = (u32)(index < 0 ? 0 : index);
	}
}

// Picks the first listed entry whose weapon is the one in hand 0. Pairs are not listed, so a pair
// is found through its single entry, and index 0 is used when nothing matches.
void invCalculateCurrentIndex(void)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	const s32 current = bgunGetWeaponNum(0);
	const s32 count = invGetCount();
	p->equipcuritem = 0;
	for (s32 i = 0; i < count; i++) {
		if (invGetWeaponNumByIndex(i) == current) {
			p->equipcuritem = (u32)i;
			return;
		}
	}
}

void invSetAllGuns(s32 enable)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	// The flag has to change first, as it decides the list that the index and the equipped weapon
	// come from. If the weapon in hand is no longer listed, the first entry is equipped.
	p->equipallguns = enable ? 1 : 0;
	invCalculateCurrentIndex();
	bgunEquipWeapon(invGetWeaponNumByIndex((s32)p->equipcuritem));
}

// [SECTION] cycling

/* One walk of the ring forwards from its start; true when it chose a pair. */
static bool s_cycleForwardPass(const player *p, s32 cur1, s32 cur2, s32 onlywithammo, s32 *w1, s32 *w2)
{
	// The ring is ascending, so the first item above the current pair is the next one. With 5, 7,
	// (7, 7) and 12, single 7 leads to the pair, because 7 > 0 as second weapon, and the pair
	// leads to 12.
	const invitem *item = p->weapons;
	do {
		if (item->type == INVITEMTYPE_WEAP) {
			const s32 n = item->type_weap.weapon1;
			if (n <= 44 && n > cur1 && s_usable(n, onlywithammo)) {
				*w1 = n;
				*w2 = 0;
				return true;
			}
		} else if (item->type == INVITEMTYPE_DUAL) {
			const s32 a = item->type_dual.weapon1, b = item->type_dual.weapon2;
			// A pair qualifies if either of its weapons is usable.
			if ((a > cur1 || (a == cur1 && b > cur2)) && (s_usable(a, onlywithammo) || s_usable(b, onlywithammo))) {
				*w1 = a;
				*w2 = b;
				return true;
			}
		}
		item = item->next;
	} while (item != p->weapons);
	return false;
}

// Mirror of the forward pass, starting from the last item; the ring must not be empty.
static bool s_cycleBackPass(const player *p, s32 cur1, s32 cur2, s32 onlywithammo, s32 *w1, s32 *w2)
{
	const invitem *last = p->weapons->prev;
	const invitem *item = last;
	do {
		if (item->type == INVITEMTYPE_WEAP) {
			const s32 n = item->type_weap.weapon1;
			// The second case steps from a pair down to its own single: from (7, 7), single 7
			// qualifies because cur2 is not 0.
			if (n <= 44 && (n < cur1 || (n == cur1 && cur2 != 0)) && s_usable(n, onlywithammo)) {
				*w1 = n;
				*w2 = 0;
				return true;
			}
		} else if (item->type == INVITEMTYPE_DUAL) {
			const s32 a = item->type_dual.weapon1, b = item->type_dual.weapon2;
			if ((a < cur1 || (a == cur1 && b < cur2)) && (s_usable(a, onlywithammo) || s_usable(b, onlywithammo))) {
				*w1 = a;
				*w2 = b;
				return true;
			}
		}
		item = item->prev;
	} while (item != last);
	return false;
}

// The two pointers hold the current pair on entry and the chosen one on return. They stay as they
// are when nothing is found.
void invChooseCycleForwardWeapon(s32 *weaponnum, s32 *weaponnum2, s32 onlywithammo)
{
	player *p = s_player();
	if (!p || !weaponnum || !weaponnum2) {
		return;
	}
	const s32 w = *weaponnum;
	if (p->equipallguns) {
		// With the all-guns set, a weapon that can be doubled goes to its pair before the next
		// number.
		if (*weaponnum2 == 0 && invCanHaveAllGunsWeapon(w) && weaponHasFlag(w, 0x1000)) {
			*weaponnum2 = w;
			return;
		}
		for (s32 k = 1; k <= k_CycleModulo; k++) {
			// From 36, steps 1 to 8 give 37 to 44, which the set refuses, and step 9 gives 0,
			// replaced by 1. Adding the modulus keeps the result from going negative.
			s32 c = ((w + k) % k_CycleModulo + k_CycleModulo) % k_CycleModulo;
			if (c == 0) {
				c = 1;
			}
			if (invCanHaveAllGunsWeapon(c) && s_usable(c, onlywithammo)) {
				*weaponnum = c;
				*weaponnum2 = 0;
				return;
			}
		}
		return;
	}
	if (!p->weapons) {
		return;
	}
	if (s_cycleForwardPass(p, *weaponnum, *weaponnum2, onlywithammo, weaponnum, weaponnum2)) {
		return;
	}
	if (!onlywithammo) {
		// Starting from -1, -1 puts every weapon above the current one, so the pass can pick the
		// first in the ring.
		s_cycleForwardPass(p, -1, -1, onlywithammo, weaponnum, weaponnum2);
	}
}

void invChooseCycleBackWeapon(s32 *weaponnum, s32 *weaponnum2, s32 onlywithammo)
{
	player *p = s_player();
	if (!p || !weaponnum || !weaponnum2) {
		return;
	}
	const s32 w = *weaponnum;
	if (p->equipallguns) {
		if (*weaponnum2 != 0 && *weaponnum2 == w && weaponHasFlag(w, 0x1000)) {
			*weaponnum2 = 0;
			return;
		}
		for (s32 k = 1; k <= k_CycleModulo; k++) {
			// From 1, the first step gives 0, replaced by 44. The numbers above 36 are refused, so
			// the walk comes down to 36.
			s32 c = ((w - k) % k_CycleModulo + k_CycleModulo) % k_CycleModulo;
			if (c == 0) {
				c = 44;
			}
			if (invCanHaveAllGunsWeapon(c) && s_usable(c, onlywithammo)) {
				*weaponnum = c;
				*weaponnum2 = weaponHasFlag(c, 0x1000) ? c : 0;
				return;
			}
		}
		return;
	}
	if (!p->weapons) {
		return;
	}
	if (s_cycleBackPass(p, *weaponnum, *weaponnum2, onlywithammo, weaponnum, weaponnum2)) {
		return;
	}
	if (!onlywithammo) {
		// 1000 is above the highest single weapon the pass accepts, 44, so the walk can start from
		// the end of the ring.
		s_cycleBackPass(p, 1000, 1000, onlywithammo, weaponnum, weaponnum2);
	}
}

// [SECTION] held time

void invIncrementHeldTime(s32 weapon1, s32 weapon2)
{
	player *p = s_player();
	if (!p || !weaponHasFlag(weapon1, 0x200)) {
		return;
	}
	// A second weapon without flag 0x200 is dropped, so the time counts towards weapon1 alone.
	if (!weaponHasFlag(weapon2, 0x200)) {
		weapon2 = 0;
	}
	for (gunheld &g : p->gunheldarr) {
		if (g.totaltime240_60 >= 0 && g.weapon1 == weapon1 && g.weapon2 == weapon2) {
			g.totaltime240_60 += g_Vars.lvupdate60;
			return;
		}
		// Entries fill from the front and are freed together in invReset, so the first free one
		// proves there is no match further on.
		if (g.totaltime240_60 < 0) {
			g = {weapon1, weapon2, g_Vars.lvupdate60};
			return;
		}
	}
	// The table is full: the entry with the least time gives way, and its total is lost.
	gunheld *least = &p->gunheldarr[0];
	for (gunheld &g : p->gunheldarr) {
		if (g.totaltime240_60 < least->totaltime240_60) {
			least = &g;
		}
	}
	*least = {weapon1, weapon2, g_Vars.lvupdate60};
}

void invGetWeaponOfChoice(s32 *weapon1, s32 *weapon2)
{
	player *p = s_player();
	const gunheld *best = nullptr;
	for (s32 i = 0; p && i < 10; i++) {
		const gunheld &g = p->gunheldarr[i];
		// The comparison is strict, so on equal times the earlier entry wins.
		if (g.totaltime240_60 >= 0 && (!best || g.totaltime240_60 > best->totaltime240_60)) {
			best = &g;
		}
	}
	if (weapon1) {
		*weapon1 = best ? best->weapon1 : 0;
	}
	if (weapon2) {
		*weapon2 = best ? best->weapon2 : 0;
	}
}

// [SECTION] text overrides

void invInsertTextOverride(struct textoverride *override)
{
	if (override) {
		// Adds at the head, so of two overrides for the same object or weapon the later one is
		// found first. The list links the caller's own struct, which must stay in memory and must
		// not already be in the list.
		override->next = g_Vars.textoverrides;
		g_Vars.textoverrides = override;
	}
}

struct textoverride *invGetTextOverrideForObj(struct defaultobj *obj)
{
	// Without this check, a null object would match any override whose obj is null.
	if (!obj) {
		return nullptr;
	}
	for (textoverride *o = g_Vars.textoverrides; o; o = o->next) {
		if (o->obj == obj) {
			return o;
		}
	}
	return nullptr;
}

struct textoverride *invGetTextOverrideForWeapon(s32 weaponnum)
{
	for (textoverride *o = g_Vars.textoverrides; o; o = o->next) {
		// Overrides with a non-zero objoffset are passed over, even if their weapon number
		// matches.
		if (o->objoffset == 0 && o->weapon == weaponnum) {
			return o;
		}
	}
	return nullptr;
}

char *invGetPickupTextByObj(struct defaultobj *obj)
{
	const textoverride *o = invGetTextOverrideForObj(obj);
	// Null means there is no override or it has no pickup text, so callers must be ready for it.
	return o && o->pickuptext ? langGet((s32)o->pickuptext) : nullptr;
}

char *invGetPickupTextByWeaponNum(s32 weaponnum)
{
	const textoverride *o = invGetTextOverrideForWeapon(weaponnum);
	return o && o->pickuptext ? langGet((s32)o->pickuptext) : nullptr;
}

} // extern "C"
