/*
 * Exercises one player's inventory: what it lists, how pickups turn into pairs, which items
 * cycling reaches, and what it refuses or removes. Props builds linked props and objects in memory
 * for the tests to hand over, while weapon definitions are added through the base fixture. The
 * results are read back by list index or by query. The match flag, stage number and tick length
 * are globals, so a test sets them before the call that depends on them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "game/prop.h"
#include "game/setup.h"
#include "log_fixture.h"
#include "qvmain.h"
#include "weapon_player_test.h"

namespace {

/* Props and their objects, built in memory. */
struct Props {
	// Deques, because the props, objects and overrides point at each other and the inventory keeps
	// such pointers. Adding to the end of a deque leaves existing elements where they are; a
	// vector could move them and leave the links dangling.
	std::deque<prop> props;
	std::deque<weaponobj> weapons;
	std::deque<keyobj> keys;
	std::deque<textoverride> overrides;

	prop *object(s32 overrideweapon = -1)
	{
		keyobj &o = keys.emplace_back();
		o = {};
		o.base.type = OBJTYPE_KEY;
		prop &pr = props.emplace_back();
		pr = {};
		pr.type = PROPTYPE_OBJ;
		pr.obj = &o.base;
		o.base.prop = &pr;
		if (overrideweapon >= 0) {
			textoverride &t = overrides.emplace_back();
			t = {};
			// The offset and object tie this override to the one object. An override for a weapon
			// as a whole leaves both at zero, as in the text override test below.
			t.objoffset = 1;
			t.weapon = overrideweapon;
			t.obj = &o.base;
			invInsertTextOverride(&t);
		}
		return &pr;
	}
	prop *weapon(s32 weaponnum, s16 pad = -1)
	{
		weaponobj &o = weapons.emplace_back();
		o = {};
		o.base.type = OBJTYPE_WEAPON;
		o.base.pad = pad;
		o.gunsettings.weaponnum = (u8)weaponnum;
		// Zeroing would leave 0 here, which could be read as a weapon number, so "no partner" is
		// set explicitly.
		o.dualweaponnum = -1;
		prop &pr = props.emplace_back();
		pr = {};
		pr.type = PROPTYPE_WEAPON;
		pr.weapon = &o;
		o.base.prop = &pr;
		return &pr;
	}
};

class InventoryTest : public qvtest::WeaponTest {
protected:
	Props props;

	std::vector<s32> listing()
	{
		std::vector<s32> out;
		for (s32 i = 0; i < invGetCount(); i++) {
			const invitem *item = invGetItemByIndex(i);
			// Props are shifted by 1000 to tell them from weapons: a key whose override names
			// weapon 61 reads as 1061. Entries with no item behind them count as weapons.
			out.push_back(item && item->type == INVITEMTYPE_PROP ? 1000 + invGetWeaponNumByIndex(i)
					: invGetWeaponNumByIndex(i));
		}
		return out;
	}
};

TEST_F(InventoryTest, RingListsWeaponsInOrderThenPropsInArrivalOrder)
{
	// -1 stands for a prop. Weapons sort by number wherever the prop arrives, so all four orders
	// give 2, 5, 1061, and the later prop adds 1062.
	const std::vector<std::vector<s32>> orders = {{5, 2, -1}, {-1, 5, 2}, {2, -1, 5}, {-1, 2, 5}};
	for (const auto &order : orders) {
		invClear();
		for (s32 w : order) {
			if (w < 0) {
				invGiveProp(props.object(61));
			} else {
				invGiveSingleWeapon(w);
			}
		}
		invGiveProp(props.object(62));
		EXPECT_EQ(listing(), (std::vector<s32>{2, 5, 1061, 1062}));
	}
	// An object the stage gave no weapon text is not listed.
	invGiveProp(props.object());
	EXPECT_EQ(invGetCount(), 4);
	EXPECT_TRUE(invHasSingleWeaponOrProp(5));
}

TEST_F(InventoryTest, AllGunsSetSkipsTheRuvovaOffItsStages)
{
	invGiveSingleWeapon(WEAPON_DATAUPLINK);
	invGiveSingleWeapon(WEAPON_DORAVE4);
	invSetAllGuns(1);
	const struct {
		s32 stage;
		s32 at24;
		s32 count;
	} cases[] = {{0x1d, 26, 36}, {52, 25, 37}, {42, 25, 37}};
	// On stage 0x1d the set leaves out number 25, so index 24 moves on to 26 and the set has 35
	// entries instead of 36. The data uplink lies outside the set and adds one; the other owned
	// weapon is already covered.
	for (const auto &c : cases) {
		g_StageNum = c.stage;
		EXPECT_EQ(invGetWeaponNumByIndex(24), c.at24) << c.stage;
		EXPECT_EQ(invGetCount(), c.count) << c.stage;
		EXPECT_EQ(invGetItemByIndex(0), nullptr);
		EXPECT_EQ(invGetWeaponNumByIndex(c.count - 1), WEAPON_DATAUPLINK);
		EXPECT_EQ(invHasSingleWeaponIncAllGuns(WEAPON_SLAYER) != 0, c.stage != 0x1d);
	}
	EXPECT_EQ(invGiveSingleWeapon(WEAPON_CYCLONE), 0); // the set covers it
}

TEST_F(InventoryTest, MatchPickupsFromTwoPadsMakeAPair)
{
	set.gun(WEAPON_DORAVE4, 1, 0x1000);
	g_Vars.normmplayerisrunning = 1;
	// The result is 1 for a new weapon, 0 for nothing gained and 2 for a pair. A second pickup
	// from pad 10 gives nothing, while pad 11 completes the pair.
	EXPECT_EQ(invGiveWeaponsByProp(props.weapon(WEAPON_DORAVE4, 10)), 1);
	EXPECT_EQ(invGiveWeaponsByProp(props.weapon(WEAPON_DORAVE4, 10)), 0);
	EXPECT_FALSE(invHasDoubleWeaponExcAllGuns(WEAPON_DORAVE4, WEAPON_DORAVE4));
	EXPECT_EQ(invGiveWeaponsByProp(props.weapon(WEAPON_DORAVE4, 11)), 2);
	EXPECT_TRUE(invHasDoubleWeaponExcAllGuns(WEAPON_DORAVE4, WEAPON_DORAVE4));
	g_Vars.normmplayerisrunning = 0;
}

TEST_F(InventoryTest, DualPartnerObjectsGiveThePairOnTheSecondPickup)
{
	set.gun(WEAPON_DORAVE4, 1, 0x1000);
	set.gun(WEAPON_CYCLONE, 1, 0x1000);
	prop *a = props.weapon(WEAPON_DORAVE4);
	prop *b = props.weapon(WEAPON_CYCLONE);
	a->weapon->dualweapon = b->weapon;
	b->weapon->dualweapon = a->weapon;
	b->weapon->base.flags = 0x10000000; // the partner is the right-hand weapon
	EXPECT_EQ(invGiveWeaponsByProp(a), 1);
	// The first pickup cuts the partner's link and leaves the weapon number in its place, so the
	// second can form the pair without the first object.
	EXPECT_EQ(b->weapon->dualweapon, nullptr);
	EXPECT_EQ(b->weapon->dualweaponnum, WEAPON_DORAVE4);
	EXPECT_EQ(invGiveWeaponsByProp(b), 2);
	EXPECT_TRUE(invHasDoubleWeaponExcAllGuns(WEAPON_DORAVE4, WEAPON_CYCLONE));
}

TEST_F(InventoryTest, RemovingByNumberTakesPairsWithEitherWeapon)
{
	set.gun(WEAPON_DORAVE4, 1, 0x1000);
	// Only the first weapon is flagged as dual-wieldable, which is enough for the mixed pair.
	// Removing the second takes the pair but leaves the single; removing an unowned weapon changes
	// nothing.
	const struct {
		s32 removed;
		bool single, pair;
	} cases[] = {{WEAPON_CYCLONE, true, false}, {WEAPON_DORAVE4, false, false}, {WEAPON_SHOTGUN, true, true}};
	for (const auto &c : cases) {
		invClear();
		invGiveSingleWeapon(WEAPON_DORAVE4);
		ASSERT_EQ(invGiveDoubleWeapon(WEAPON_DORAVE4, WEAPON_CYCLONE), 1);
		invRemoveItemByNum(c.removed);
		EXPECT_EQ(invHasSingleWeaponExcAllGuns(WEAPON_DORAVE4) != 0, c.single) << c.removed;
		EXPECT_EQ(invHasDoubleWeaponExcAllGuns(WEAPON_DORAVE4, WEAPON_CYCLONE) != 0, c.pair) << c.removed;
	}
	EXPECT_EQ(invGiveDoubleWeapon(WEAPON_CYCLONE, WEAPON_CYCLONE), 0); // not dual-wieldable
}

TEST_F(InventoryTest, HeldTimeKeepsTheTenLongestPairs)
{
	for (s32 w = 1; w <= 12; w++) {
		set.add(w, 0x200);
	}
	for (s32 w = 1; w <= 10; w++) {
		// Each call adds this many ticks. Weapon 1 gets 5 and weapons 2 to 10 get 12 to 20, which
		// fills all ten entries and makes weapon 10 the longest held.
		g_Vars.lvupdate60 = w == 1 ? 5 : w + 10;
		invIncrementHeldTime(w, 0);
	}
	g_Vars.lvupdate60 = 1;
	invIncrementHeldTime(11, 0); // replaces weapon 1, the least held
	invIncrementHeldTime(3, WEAPON_SHOTGUN); // no held-time flag: counts as (3, 0)
	s32 w1, w2;
	invGetWeaponOfChoice(&w1, &w2);
	EXPECT_EQ(w1, 10);
	EXPECT_EQ(p->gunheldarr[0].weapon1, 11);
	EXPECT_EQ(p->gunheldarr[0].totaltime240_60, 1);
	// Weapon 3 had 13 ticks, and the call with the unflagged second weapon added 1 to the same
	// entry.
	EXPECT_EQ(p->gunheldarr[2].totaltime240_60, 14);
	invReset();
	invGetWeaponOfChoice(&w1, &w2);
	EXPECT_EQ(w1, 0);
	EXPECT_EQ(w2, 0);
}

TEST_F(InventoryTest, CycleOfAPropsOnlyRingLeavesThePair)
{
	invGiveProp(props.object(61));
	invGiveProp(props.object(62));
	// With no weapon in the ring the search must stop after coming round, whether or not it asks
	// for ammunition, and hand back the pair it was given.
	for (s32 onlywithammo = 0; onlywithammo < 2; onlywithammo++) {
		s32 w1 = 5, w2 = 0;
		invChooseCycleForwardWeapon(&w1, &w2, onlywithammo);
		EXPECT_EQ(w1, 5);
		invChooseCycleBackWeapon(&w1, &w2, onlywithammo);
		EXPECT_EQ(w1, 5);
		EXPECT_EQ(w2, 0);
	}
	invSetAllGuns(1);
	s32 w1 = 5, w2 = 0;
	invChooseCycleBackWeapon(&w1, &w2, 1); // nothing with ammunition: one turn, then unchanged
	EXPECT_EQ(w1, 5);
}

TEST_F(InventoryTest, CyclingPairsAndTheAllGunsSet)
{
	set.gun(WEAPON_DORAVE4, 1, 0x1000);
	invGiveSingleWeapon(WEAPON_DORAVE4);
	invGiveDoubleWeapon(WEAPON_DORAVE4, WEAPON_DORAVE4);
	invGiveSingleWeapon(WEAPON_CYCLONE);
	// The ring is (5,0), (5,5), (11,0): a single comes before its pair, and the last entry wraps
	// to the first.
	const s32 forward[][2] = {{5, 5}, {11, 0}, {5, 0}};
	s32 w1 = 5, w2 = 0;
	for (const auto &want : forward) {
		invChooseCycleForwardWeapon(&w1, &w2, 0);
		EXPECT_EQ(w1, want[0]);
		EXPECT_EQ(w2, want[1]);
	}
	invChooseCycleBackWeapon(&w1, &w2, 0);
	EXPECT_EQ(w1, 11);

	invSetAllGuns(1);
	w1 = 5;
	w2 = 0;
	invChooseCycleForwardWeapon(&w1, &w2, 0);
	// The owned pair keeps its place after the single when the set is on, and 6 then comes from
	// the set itself.
	EXPECT_EQ(w2, 5);
	invChooseCycleForwardWeapon(&w1, &w2, 0);
	EXPECT_EQ(w1, 6);
	invChooseCycleBackWeapon(&w1, &w2, 0);
	EXPECT_EQ(w1, 5);
	EXPECT_EQ(w2, 5);
	w1 = 1;
	w2 = 0;
	invChooseCycleBackWeapon(&w1, &w2, 0); // wraps past the items to the set's last weapon
	EXPECT_EQ(w1, 36);
}

TEST_F(InventoryTest, FullInventoryRefusesAndSaysSo)
{
	LogMark mark;
	// Numbers from 37 up lie past the set's last weapon, 36. One per slot fills the inventory
	// exactly.
	for (s32 w = 37; w < 37 + p->equipmaxitems; w++) {
		EXPECT_EQ(invGiveSingleWeapon(w), 1);
	}
	EXPECT_EQ(invGiveSingleWeapon(WEAPON_SHOTGUN), 0);
	EXPECT_EQ(invGiveProp(props.object(61)), 0);
	EXPECT_EQ(mark.count("INV: no free inventory slot"), 2u);
	EXPECT_FALSE(invHasSingleWeaponExcAllGuns(WEAPON_SHOTGUN));
}

TEST_F(InventoryTest, TextOverridesNameEntriesAndKeysCombine)
{
	set.add(WEAPON_DORAVE4);
	textoverride t = {};
	t.weapon = WEAPON_DORAVE4;
	t.inventorytext = 4242;
	invInsertTextOverride(&t);
	invGiveSingleWeapon(WEAPON_DORAVE4);
	invGiveSingleWeapon(WEAPON_CYCLONE);
	EXPECT_EQ(invGetNameIdByIndex(0), 4242);
	EXPECT_EQ(invGetNameIdByIndex(1), 0); // no definition of its own
	EXPECT_EQ(invGetTextOverrideForWeapon(WEAPON_DORAVE4), &t);
	// Only the inventory text was given, so there is no pickup text to return.
	EXPECT_EQ(invGetPickupTextByWeaponNum(WEAPON_DORAVE4), nullptr);

	prop *k1 = props.object(61);
	prop *k2 = props.object(62);
	reinterpret_cast<keyobj *>(k1->obj)->keyflags = 0x1;
	reinterpret_cast<keyobj *>(k2->obj)->keyflags = 0x4;
	invGiveProp(k1);
	// All requested bits must be covered, but by the held keys together: 0x1 alone fails for 0x5,
	// and 0x1 with 0x4 passes.
	EXPECT_FALSE(invHasKeyFlags(0x5));
	invGiveProp(k2);
	EXPECT_TRUE(invHasKeyFlags(0x5));
	EXPECT_TRUE(invHasProp(k2));
	invRemoveProp(k2);
	EXPECT_FALSE(invHasProp(k2));
	EXPECT_FALSE(invHasKeyFlags(0x5));
	invRemoveItemByNum(61); // the override names the key's weapon
	EXPECT_FALSE(invHasProp(k1));
}

} // namespace
