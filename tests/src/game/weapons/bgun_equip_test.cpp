/*
 * Drives weapon requests, the automatic choice, cycling and the ammunition calls against one
 * fixture player. The gun code answers a request by writing gunctrl.switchtoweaponnum and leaves
 * weaponnum alone, so the tests read the pending number to see what was chosen. A test first
 * builds definitions and ammunition in the fixture's set, then puts a gun in the hand, then calls
 * the gun code. Diagnostic log lines are counted from a mark taken just before the calls.
 */
#include <gtest/gtest.h>

#include "log_fixture.h"
#include "qvmain.h"
#include "weapon_player_test.h"

namespace {

class EquipTest : public qvtest::WeaponTest {
protected:
	/* Owned guns, each with ammunition of its own type (its number) unless dry. */
	void own(std::initializer_list<s32> weapons, bool dry = false)
	{
		for (s32 w : weapons) {
			set.gun(w, (u32)w);
			// Ammunition is indexed by type, and own() makes the type equal the weapon number, so
			// filling or emptying one gun leaves the others alone.
			p->ammoheldarr[w] = dry ? 0 : 5;
			invGiveSingleWeapon(w);
		}
	}
	// Writes -1 as the pending request, so a later value can only come from the call under test.
	// It leaves wantammo as it was; a test that checks that flag sets it itself.
	void hold(s32 w)
	{
		p->gunctrl.weaponnum = (s8)w;
		p->gunctrl.switchtoweaponnum = -1;
	}
};

TEST_F(EquipTest, RequestForTheHeldWeaponChangesNothing)
{
	hold(WEAPON_DORAVE4);
	// Set beforehand because a real change of weapon clears it: it must survive the request for
	// the held gun and be 0 after the one for the Cyclone.
	p->gunctrl.wantammo = 1;
	LogMark mark;
	bgunEquipWeapon(WEAPON_DORAVE4);
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, -1);
	EXPECT_EQ(p->gunctrl.wantammo, 1);
	EXPECT_EQ(mark.count("LOG.WPN.DIAG: bgunEquipWeapon enter player=0 wpn=5 cur_wpn=5 cur_switchto=-1 shortcircuit=1"),
			1u);
	bgunEquipWeapon(WEAPON_CYCLONE);
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, WEAPON_CYCLONE);
	EXPECT_EQ(p->gunctrl.wantammo, 0);
	EXPECT_EQ(bgunGetSwitchToWeapon(0), WEAPON_CYCLONE);
	// The second hand reports 0 while dualwielding is off, even with a request pending for the
	// first.
	EXPECT_EQ(bgunGetSwitchToWeapon(1), 0);
}

TEST_F(EquipTest, PerHandRequestsAndOutOfRangeWeapons)
{
	hold(WEAPON_DORAVE4);
	LogMark mark;
	// A number past the weapon range becomes a request for WEAPON_UNARMED, which the exit line
	// shows as switchto=1; the held weapon stays 5.
	bgunEquipWeapon2(0, 96);
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, WEAPON_UNARMED);
	EXPECT_EQ(mark.count("LOG.WPN.DIAG: bgunEquipWeapon2 enter player=0 hand=0 req_wpn=96 cur_gunctrl_wpn=5"), 1u);
	EXPECT_EQ(mark.count("LOG.WPN.DIAG: bgunEquipWeapon2 exit player=0 hand=0 req_wpn=96 now_gunctrl_wpn=5 switchto=1"),
			1u);
	EXPECT_EQ(mark.count("WPN: equip request for weapon 96"), 1u);
	bgunEquipWeapon(-3);
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, WEAPON_UNARMED);
	// For hand 1 a weapon number only turns dual wielding on, and 0 turns it off. The pending
	// weapon is still the one from the earlier request.
	bgunEquipWeapon2(1, WEAPON_DORAVE4);
	EXPECT_EQ(p->gunctrl.dualwielding, 1);
	EXPECT_EQ(bgunGetSwitchToWeapon(1), WEAPON_UNARMED);
	bgunEquipWeapon2(1, 0);
	EXPECT_EQ(p->gunctrl.dualwielding, 0);
}

TEST_F(EquipTest, AutomaticChoiceTakesTheBetterNeighbourInTheTable)
{
	own({WEAPON_RCP120, WEAPON_K7AVENGER});
	hold(WEAPON_K7AVENGER);
	bgunAutoSwitchWeapon();
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, WEAPON_RCP120);
	hold(WEAPON_RCP120);
	bgunAutoSwitchWeapon();
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, WEAPON_K7AVENGER);
	// A function flagged out of the choice does not count.
	set.weapons[WEAPON_K7AVENGER]->functions[0]->flags = 0x100000;
	// The held RCP-120 is no candidate for itself, so with the K7 Avenger ruled out the request
	// stays at -1.
	hold(WEAPON_RCP120);
	bgunAutoSwitchWeapon();
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, -1);
}

TEST_F(EquipTest, AllDryFallsBackToTheSecondTableAndWantsAmmo)
{
	own({WEAPON_RCP120, WEAPON_DORAVE4, WEAPON_RADUVU2_SCOPE, WEAPON_RADUVU2}, true);
	hold(WEAPON_RCP120);
	bgunAutoSwitchWeapon();
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, WEAPON_RADUVU2_SCOPE);
	EXPECT_EQ(p->gunctrl.wantammo, 1);
	hold(WEAPON_RADUVU2);
	p->gunctrl.wantammo = 0;
	bgunAutoSwitchWeapon();
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, -1);
	EXPECT_EQ(p->gunctrl.wantammo, 0);
	// Same dry guns and same held weapon as the first call, which did make a request; in tick mode
	// 6 the choice makes none.
	g_Vars.tickmode = 6;
	hold(WEAPON_RCP120);
	bgunAutoSwitchWeapon();
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, -1);
}

TEST_F(EquipTest, SetAmmunitionCapsAndFillsClips)
{
	set.gun(WEAPON_DORAVE4, 7);
	set.weapons[WEAPON_DORAVE4]->ammos[0]->flags = 0x2;
	set.gun(WEAPON_TIMEDMINE, 23);
	set.weapons[WEAPON_TIMEDMINE]->ammos[0]->flags = 0x1;
	set.weapons[WEAPON_TIMEDMINE]->ammos[0]->clipsize = 2;
	// With the second hand in use, its clip enters the sums below as well.
	p->hands[1].inuse = 1;

	hold(WEAPON_DORAVE4);
	bgunSetAmmoQuantity(8, 50); // not the held gun's type: reserve only, capped
	EXPECT_EQ(p->ammoheldarr[8], 3);
	p->gunctrl.ammotypes[0] = 7;
	p->hands[0].loadedammo[0] = 5;
	p->hands[1].loadedammo[0] = 4;
	// The total is what gets set: 12 less the 5 and 4 already loaded leaves 3 for the reserve.
	// With 12 and 4 loaded the difference would be -4, which is held at 0.
	bgunSetAmmoQuantity(7, 12); // both clips count against the capacity of 12
	EXPECT_EQ(p->ammoheldarr[7], 3);
	EXPECT_EQ(bgunGetAmmoCount(7), 12);
	EXPECT_EQ(bgunGetReservedAmmoCount(7), 3);
	p->hands[0].loadedammo[0] = 12;
	bgunSetAmmoQuantity(7, 12);
	EXPECT_EQ(p->ammoheldarr[7], 0); // never negative

	hold(WEAPON_TIMEDMINE);
	p->gunctrl.ammotypes[0] = 23;
	p->hands[0].loadedammo[0] = 0;
	p->hands[1].loadedammo[0] = 0;
	p->ammoheldarr[23] = 1;
	bgunSetAmmoQuantity(23, 5); // clip-only: the clip takes what fits
	EXPECT_EQ(p->hands[0].loadedammo[0], 2);
	EXPECT_EQ(p->ammoheldarr[23], 0);
	// For a clip-only type the loaded rounds are reported as the reserve, hence 2 although
	// ammoheldarr is 0.
	EXPECT_EQ(bgunGetReservedAmmoCount(23), 2);

	LogMark mark;
	// Types outside the table, 40 and -1, are turned away with a log line from each call.
	EXPECT_EQ(bgunGetAmmoCount(40), 0);
	bgunSetAmmoQuantity(-1, 5);
	EXPECT_EQ(mark.count("WPN: "), 2u);
}

TEST_F(EquipTest, UnlimitedAmmunitionByTypeAndStage)
{
	const struct {
		u32 type;
		s32 stage;
		bool allowed;
	} cases[] = {{1, 0x1d, true}, {12, 29, false}, {12, 30, true}, {14, 49, false}, {14, 29, true},
		{21, 29, true}, {22, 29, false}, {32, 29, false}};
	for (const auto &c : cases) {
		g_StageNum = c.stage;
		EXPECT_EQ(bgunAmmotypeAllowsUnlimitedAmmo(c.type) != 0, c.allowed) << c.type << " on " << c.stage;
	}
	g_StageNum = 29;
	// On stage 29 type 12 is refused unlimited ammunition, as in the table above, and stays at 0
	// until the argument is 1.
	bgunGiveMaxAmmo(0);
	EXPECT_EQ(p->ammoheldarr[20], 18000);
	EXPECT_EQ(p->ammoheldarr[12], 0);
	bgunGiveMaxAmmo(1);
	EXPECT_EQ(p->ammoheldarr[12], 10);
}

TEST_F(EquipTest, AmmoQueriesNamesAndReload)
{
	// The primary function uses type 7 and the secondary type 8; both start empty.
	set.gun(WEAPON_DORAVE4, 7, 0x400, 8);
	set.add(WEAPON_COMBATKNIFE, 0x400);
	set.func(WEAPON_COMBATKNIFE, 0, 3);
	EXPECT_TRUE(bgunHasAmmoForWeapon(WEAPON_COMBATKNIFE));
	EXPECT_TRUE(bgunHasAmmoForWeapon(WEAPON_LASER)); // no definition
	EXPECT_FALSE(bgunHasAmmoForWeapon(WEAPON_DORAVE4));
	EXPECT_FALSE(bgun0f0a1a10(WEAPON_DORAVE4));
	EXPECT_TRUE(bgun0f0a1a10(WEAPON_COMBATKNIFE));
	// One round of the secondary's type is enough for the whole weapon to count as having
	// ammunition.
	p->ammoheldarr[8] = 1;
	EXPECT_TRUE(bgunHasAmmoForWeapon(WEAPON_DORAVE4));
	EXPECT_EQ(bgunGetAmmoTypeForWeapon(WEAPON_DORAVE4, 1), 8);
	EXPECT_EQ(bgunGetAmmoCapacityForWeapon(WEAPON_DORAVE4, 0), 12);
	EXPECT_EQ(bgunGetAmmoQtyForWeapon(WEAPON_DORAVE4, 1), 1);
	EXPECT_STREQ(bgunGetName(WEAPON_LASER), "** error\n");
	EXPECT_STREQ(bgunGetShortName(WEAPON_LASER), "** error\n");
	EXPECT_EQ(bgunGetNameId(WEAPON_DORAVE4), 1005);

	hold(WEAPON_DORAVE4);
	bgunReloadIfPossible(0);
	EXPECT_EQ(p->hands[0].modenext, 9u);
	hold(WEAPON_COMBATKNIFE);
	// Cleared because the reload request above left 9 here; the knife has no ammunition to reload
	// and must leave it at 0.
	p->hands[0].modenext = 0;
	bgunReloadIfPossible(0);
	EXPECT_EQ(p->hands[0].modenext, 0u);

	// The first argument is a bit mask: hiding sets its bits and showing clears just those, so 0x3
	// less 0x1 leaves 0x2.
	bgunSetGunAmmoVisible(0x3, 0);
	bgunSetGunAmmoVisible(0x1, 1);
	EXPECT_EQ(p->gunammooff, 0x2u);
}

TEST_F(EquipTest, CyclingWalksTheInventoryAndBack)
{
	own({WEAPON_DORAVE4, WEAPON_CYCLONE});
	hold(WEAPON_DORAVE4);
	bgunCycleForward();
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, WEAPON_CYCLONE);
	// Cycling goes on from the pending request, not the held gun; starting from the held gun would
	// give the Cyclone again.
	bgunCycleForward(); // wraps to the first
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, WEAPON_DORAVE4);
	bgunCycleBack();
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, WEAPON_CYCLONE);
	EXPECT_EQ(p->gunctrl.dualwielding, 0);

	p->gunctrl.prevweaponnum = WEAPON_DORAVE4;
	hold(WEAPON_CYCLONE);
	bgunSwitchToPrevious();
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, WEAPON_DORAVE4);
	p->gunctrl.prevweaponnum = WEAPON_SHOTGUN; // no longer owned: the automatic choice runs
	hold(WEAPON_DORAVE4);
	bgunSwitchToPrevious();
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, WEAPON_CYCLONE);
}

} // namespace
