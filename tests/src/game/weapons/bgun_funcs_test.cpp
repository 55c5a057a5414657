/*
 * Checks which of a gun's two functions is in effect and what switches it. The function in use
 * comes from a remembered bit per weapon in the player's configuration, reversed while
 * gunctrl.invertgunfunc is set. A toggle either flips that bit or sets the inversion, and
 * bgun0f0a8c50 later drops an inversion that is no longer held. The configuration arrays are
 * globals that outlive a test, so the fixture resets them.
 */
#include <gtest/gtest.h>

#include "bootsvc.h"
#include "gamesettings.h"
#include "log_fixture.h"
#include "weapon_player_test.h"

namespace {

class GunFuncsTest : public qvtest::WeaponTest {
protected:
	void SetUp() override
	{
		WeaponTest::SetUp();
		// Ties the fixture's player to configuration slot 0, the one cleared here and read by
		// gunfuncBit.
		g_Vars.currentplayerstats->mpindex = 0;
		memset(g_PlayerConfigsArray[0].gunfuncs, 0, sizeof(g_PlayerConfigsArray[0].gunfuncs));
		g_PlayerExtCfg[0].extcontrols = 0;
	}
	void TearDown() override
	{
		g_PlayerExtCfg[0].extcontrols = 0;
		WeaponTest::TearDown();
	}
	// Weapon numbers start at 1, so weapon 1 is bit 0 of byte 0 and weapon 10 is bit 1 of byte 1.
	// Weapon 0 would give a negative shift.
	bool gunfuncBit(s32 w) const { return (g_PlayerConfigsArray[0].gunfuncs[(w - 1) / 8] >> ((w - 1) % 8)) & 1; }
};

TEST_F(GunFuncsTest, TriggerLatches)
{
	bgunSetTriggerOn(0, 1);
	// Each call first moves the current state into triggerprev, so it takes a second press for
	// triggerprev to read 1.
	bgunSetTriggerOn(0, 1);
	EXPECT_EQ(p->hands[0].triggerprev, 1);
	EXPECT_EQ(p->hands[0].triggerreleased, 0);
	bgunSetTriggerOn(0, 0);
	EXPECT_EQ(p->hands[0].triggerprev, 1);
	EXPECT_EQ(p->hands[0].triggeron, 0);
	EXPECT_EQ(p->hands[0].triggerreleased, 1);
}

TEST_F(GunFuncsTest, DefaultFunctionFromTheConfigurationAndTheInversion)
{
	p->gunctrl.weaponnum = WEAPON_SHOTGUN;
	EXPECT_FALSE(bgunIsUsingSecondaryFunction());
	g_PlayerConfigsArray[0].gunfuncs[(WEAPON_SHOTGUN - 1) / 8] |= 1 << ((WEAPON_SHOTGUN - 1) % 8);
	EXPECT_TRUE(bgunIsUsingSecondaryFunction());
	// The inversion reverses the remembered bit: 1 with the inversion gives the primary. A weapon
	// without a bit counts as 0, so the same inversion gives the secondary.
	p->gunctrl.invertgunfunc = 1;
	EXPECT_FALSE(bgunIsUsingSecondaryFunction());
	p->gunctrl.weaponnum = WEAPON_NIGHTVISION; // no remembered bit past 35
	EXPECT_TRUE(bgunIsUsingSecondaryFunction());
}

struct ToggleCase {
	const char *name;
	s32 weaponnum;
	bool ext;
	// Passed to bgunConsiderToggleGunFunction in this order.
	s32 usedowntime, trigpressed, fromactivemenu, dedicated;
	s32 secondaryinuse; // the right hand's current function
	// From here on, what the call must return and the state it must leave, starting from cleared
	// fields.
	s32 result;
	bool flipsbit;
	s32 invert;
	s32 activatesecondary;
	u32 devices;
};

TEST_F(GunFuncsTest, ToggleTable)
{
	// The rows pair up around one difference. For the sniper rifle held with the secondary in use,
	// 49 frames return 0 and 50 return 2 with activatesecondary set; 50 frames on the primary
	// return 0 without it. With extended controls the RCP-120 sets device bit 0x80, and without
	// them it sets the inversion.
	const ToggleCase cases[] = {
		{"Veravo with the trigger", WEAPON_VERAVO, false, 0, 1, 0, 0, 0, 0, false, 0, 0, 0},
		{"Veravo flips its default", WEAPON_VERAVO, false, 0, 0, 0, 0, 0, 1, true, 0, 0, 0},
		{"RCP-120 cloak button", WEAPON_RCP120, true, 0, 0, 0, 1, 0, 1, false, 0, 0, 0x80},
		{"RCP-120 without extended controls", WEAPON_RCP120, false, 0, 0, 0, 1, 0, 1, false, 1, 0, 0},
		{"Laptop Gun toggles with extended controls", WEAPON_LAPTOPGUN, true, 0, 0, 0, 0, 0, 1, false, 1, 0, 0},
		{"Laptop Gun from the menu", WEAPON_LAPTOPGUN, false, 0, 0, 1, 0, 0, 1, false, 1, 1, 0},
		{"Sniper waits with extended controls", WEAPON_SNIPERRIFLE, true, -1, 0, 0, 0, 0, 0, false, 0, 0, 0},
		{"Sniper with the trigger", WEAPON_SNIPERRIFLE, true, 0, 1, 0, 0, 0, 1, false, 1, 1, 0},
		{"Sniper dedicated button", WEAPON_SNIPERRIFLE, false, 0, 0, 0, 1, 0, 0, false, 1, 1, 0},
		{"Sniper held 49 frames", WEAPON_SNIPERRIFLE, false, 49, 0, 0, 0, 1, 0, false, 1, 0, 0},
		{"Sniper held 50 frames", WEAPON_SNIPERRIFLE, false, 50, 0, 0, 0, 1, 2, false, 1, 1, 0},
		{"Sniper held on the primary", WEAPON_SNIPERRIFLE, false, 50, 0, 0, 0, 0, 0, false, 1, 0, 0},
		{"Sniper extended held", WEAPON_SNIPERRIFLE, true, 0, 0, 0, 0, 1, 1, false, 1, 1, 0},
		{"other with the trigger", WEAPON_SHOTGUN, false, 0, 1, 0, 0, 0, 1, false, 1, 0, 0},
		{"other flips its default", WEAPON_SHOTGUN, false, 0, 0, 0, 0, 0, 1, true, 0, 0, 0},
	};
	for (const ToggleCase &c : cases) {
		// A row may leave a flipped bit, an inversion or a device behind, so all of it is cleared
		// before the next one.
		memset(g_PlayerConfigsArray[0].gunfuncs, 0, sizeof(g_PlayerConfigsArray[0].gunfuncs));
		g_PlayerExtCfg[0].extcontrols = c.ext;
		p->gunctrl.weaponnum = (s8)c.weaponnum;
		p->gunctrl.invertgunfunc = 0;
		p->hands[0].activatesecondary = 0;
		p->hands[0].gset.weaponfunc = (u8)c.secondaryinuse;
		p->devicesactive = 0;
		EXPECT_EQ(bgunConsiderToggleGunFunction(c.usedowntime, c.trigpressed, c.fromactivemenu, c.dedicated), c.result)
				<< c.name;
		// The bits were zeroed above, so a set bit means this call flipped it.
		EXPECT_EQ(gunfuncBit(c.weaponnum), c.flipsbit) << c.name;
		EXPECT_EQ(p->gunctrl.invertgunfunc, c.invert) << c.name;
		EXPECT_EQ(p->hands[0].activatesecondary, c.activatesecondary) << c.name;
		EXPECT_EQ(p->devicesactive, c.devices) << c.name;
	}
}

TEST_F(GunFuncsTest, ReleaseEndsATemporarySwap)
{
	p->gunctrl.weaponnum = WEAPON_SHOTGUN;
	p->gunctrl.invertgunfunc = 1;
	p->hands[0].activatesecondary = 1;
	// While activatesecondary is set the swap is still being held, and the inversion must stay.
	bgun0f0a8c50();
	EXPECT_EQ(p->gunctrl.invertgunfunc, 1);
	p->hands[0].activatesecondary = 0;
	bgun0f0a8c50();
	EXPECT_EQ(p->gunctrl.invertgunfunc, 0);
	// The toggling weapons keep their choice under extended controls.
	g_PlayerExtCfg[0].extcontrols = 1;
	p->gunctrl.weaponnum = WEAPON_DRAGON;
	p->gunctrl.invertgunfunc = 1;
	// activatesecondary is still 0 here, so the inversion survives because of the weapon and the
	// control setting.
	bgun0f0a8c50();
	EXPECT_EQ(p->gunctrl.invertgunfunc, 1);
}

TEST_F(GunFuncsTest, PassiveModeReachesEveryPlayerAndIsLogged)
{
	LogMark mark;
	bgunSetPassiveMode(1);
	EXPECT_EQ(p->gunctrl.passivemode, 1);
	bgunSetPassiveMode(0);
	EXPECT_EQ(p->gunctrl.passivemode, 0);
	// The value logged as "was" is read before the write, so the second call reports 1.
	EXPECT_EQ(mark.count("LOG.WPN.DIAG: bgunSetPassiveMode players_p0_was=0 enable=1"), 1u);
	EXPECT_EQ(mark.count("LOG.WPN.DIAG: bgunSetPassiveMode players_p0_was=1 enable=0"), 1u);
}

TEST_F(GunFuncsTest, UsableFallBackFunctions)
{
	set.gun(WEAPON_DORAVE4, 7);
	set.add(WEAPON_GRENADE);
	weaponfunc *thrown = &set.func(WEAPON_GRENADE, 0, 2).base;
	set.add(WEAPON_ECMMINE);
	weaponfunc_any_t &special = set.func(WEAPON_ECMMINE, 0, 4);
	weaponfunc *melee = &set.func(WEAPON_ECMMINE, 1, 3).base;
	weapon *gun = set.weapons[WEAPON_DORAVE4];
	// The function is judged against the gun passed in and need not belong to it: the thrown,
	// special and melee ones come from other weapons.
	EXPECT_TRUE(bgun0f0990b0(nullptr, gun));
	EXPECT_TRUE(bgun0f0990b0(melee, gun));
	EXPECT_TRUE(bgun0f0990b0(thrown, gun)); // throws without an ammo slot
	special.special.specialfunc = 2;
	EXPECT_TRUE(bgun0f0990b0(&special.base, gun));
	// For the special type the answer depends on its number: 2 is accepted, 6 is not.
	special.special.specialfunc = 6;
	EXPECT_FALSE(bgun0f0990b0(&special.base, gun));
	EXPECT_TRUE(bgun0f0990b0(gun->functions[0], gun)); // dry
	// One round of the gun's type in reserve is enough to turn the answer for its own shooting
	// function.
	p->ammoheldarr[7] = 1;
	EXPECT_FALSE(bgun0f0990b0(gun->functions[0], gun));
}

TEST_F(GunFuncsTest, SightReasons)
{
	// Hiding adds bits and showing removes only those named: 0x5 less 0x4 leaves 0x1, so the sight
	// is still off for the other bit.
	bgunSetSightVisible(0x5, 0);
	bgunSetSightVisible(0x4, 1);
	EXPECT_EQ(p->gunsightoff, 0x1u);
}

} // namespace
