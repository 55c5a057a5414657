/*
 * Checks what the weapon lookups answer for a weapon number, or for a gset that names weapon,
 * function and charge. Tests register definitions in the fixture's set, adjust the returned
 * records in place and then query, so a weapon that was not registered doubles as the missing
 * case. A graph function added for a weapon overrides the built-in values one field at a time,
 * each guarded by its has_ flag, though its flags replace the built-in ones whole. Sight, device
 * and zoom queries also depend on the player's current weapon, the active cheats and the player's
 * settings.
 */
#include <gtest/gtest.h>

#include "gamesettings.h"
#include "log_fixture.h"
#include "weapon_player_test.h"

namespace {

class WeaponLookupTest : public qvtest::WeaponTest {};

TEST_F(WeaponLookupTest, FindByIdRefusesNumbersOutsideTheTable)
{
	set.add(5);
	LogMark mark;
	EXPECT_EQ(weaponFindById(5), set.weapons[5]);
	EXPECT_EQ(weaponFindById(-1), nullptr);
	// The count is taken before the call with 96, so it proves that -1 is refused without a log
	// line. Only a number at or past the table's end is reported.
	EXPECT_EQ(mark.count("CATALOG.MGR.WEAPON.MISS"), 0u);
	EXPECT_EQ(weaponFindById(96), nullptr);
	EXPECT_EQ(mark.count("CATALOG.MGR.WEAPON.MISS: weapon_id=96 out of range [0, 96)"), 1u);
}

TEST_F(WeaponLookupTest, FunctionsAmmoAndCountsFollowTheDefinition)
{
	set.gun(WEAPON_DORAVE4, 1, 0, 2);
	set.add(WEAPON_COMBATKNIFE);
	set.func(WEAPON_COMBATKNIFE, 0, 3);
	EXPECT_EQ(weaponGetNumFunctions(WEAPON_DORAVE4), 2);
	EXPECT_EQ(weaponGetNumFunctions(WEAPON_COMBATKNIFE), 1);
	EXPECT_EQ(weaponGetNumFunctions(WEAPON_RCP120), 0);
	// Index 2 is one past the weapon's two functions, so it must give null and not read beyond
	// them.
	EXPECT_EQ(weaponGetFunctionById(WEAPON_DORAVE4, 2), nullptr);
	EXPECT_EQ(weaponGetAmmoByFunction(WEAPON_DORAVE4, 1)->type, 2u);
	EXPECT_EQ(weaponGetAmmoByFunction(WEAPON_COMBATKNIFE, 0), nullptr);
	gset gs = {WEAPON_DORAVE4, 0, 0, 0};
	set.weapons[WEAPON_DORAVE4]->ammos[0]->casingeject = 3;
	EXPECT_EQ(handGetCasingEject(&gs), 3);
	EXPECT_EQ(gsetGetAimSettings(&gs), &set.defaultAim); // no aim settings of its own
}

// One row of the damage table. The kind selects the function type: 1 shoots, 2 throws, 3 is melee
// and 4 is special. The charge travels in the third field of the gset.
struct DamageCase {
	const char *name;
	s32 weaponnum;
	s32 kind;
	bool graph;
	bool graphdamage;
	s32 charge;
	bool bothfiring;
	f32 expect;
};

TEST_F(WeaponLookupTest, DamageTakesTheGraphFirstAndScalesByWeapon)
{
	const DamageCase cases[] = {
		{"built-in shot", WEAPON_DORAVE4, 1, false, false, 0, false, 4.0f},
		{"graph sets other values only", WEAPON_DORAVE4, 1, true, false, 0, false, 4.0f},
		{"graph damage", WEAPON_DORAVE4, 1, true, true, 0, false, 9.0f},
		{"both hands firing", WEAPON_DORAVE4, 1, false, false, 0, true, 8.0f},
		{"Reaper close range per frame", WEAPON_REAPER, 3, false, false, 0, false, 8.0f},
		{"Veravo charge", WEAPON_VERAVO, 1, false, false, 6, false, 12.0f},
		{"thrown", WEAPON_GRENADE, 2, false, false, 0, false, 4.0f},
		{"special has none", WEAPON_ECMMINE, 4, false, false, 0, false, 0.0f},
	};
	// Damage per frame is scaled by this step: the Reaper's 4 x 2 gives 8. The other rows would
	// not change with it, as the plain shot's 4 shows.
	g_Vars.lvupdate60f = 2.0f;
	for (const DamageCase &c : cases) {
		// Nothing from a graph may carry over between rows. The fourth row uses the same weapon as
		// the third and expects 4 x 2 = 8 for both hands, not the graph's 9.
		set.held.clear();
		set.add(c.weaponnum);
		weaponfunc_any_t &f = set.func(c.weaponnum, 0, c.kind);
		// Set for every kind, even the special one, whose expected damage is still 0. The kind
		// decides the answer, not whatever the shoot record holds.
		f.shoot.damage = 4.0f;
		if (c.kind == 3) {
			f.melee.damage = 4.0f;
		} else if (c.kind == 2) {
			f.throw_.damage = 4.0f;
		}
		if (c.graph) {
			weapon_graph_held_function_t &h = set.graph(c.weaponnum, 0);
			h.has_impactforce = 1;
			h.impactforce = 50.0f;
			// The damage value 9 is written in both graph rows. With has_damage off it must be
			// ignored and the built-in 4 returned.
			h.has_damage = c.graphdamage;
			h.damage = 9.0f;
		}
		p->hands[0].firing = c.bothfiring;
		p->hands[1].firing = c.bothfiring;
		gset gs = {(u8)c.weaponnum, 0, (u8)c.charge, 0};
		EXPECT_FLOAT_EQ(gsetGetDamage(&gs), c.expect) << c.name;
	}
}

TEST_F(WeaponLookupTest, PerShotValuesFallBackFieldByField)
{
	set.add(WEAPON_AR34);
	weaponfunc_any_t &f = set.func(WEAPON_AR34, 0, 0x101, 0x4);
	f.shoot.impactforce = 2.0f;
	f.shoot.penetration = 3;
	f.shoot.duration60 = 5;
	f.shoot.shootsound = 77;
	f.shootauto.maxrpm = 900.0f;
	gset gs = {WEAPON_AR34, 0, 0, 0};
	// Ticks per shot are 60 a second x 60 seconds over the rounds per minute: 3600 / 900 = 4. The
	// graph's 600 below gives 3600 / 600 = 6.
	EXPECT_EQ(weaponGetNumTicksPerShot(WEAPON_AR34, 0), 4);
	EXPECT_EQ(gsetGetSinglePenetration(&gs), 3);
	EXPECT_TRUE(gsetHasFunctionFlags(&gs, 0x4));

	weapon_graph_held_function_t &h = set.graph(WEAPON_AR34, 0);
	h.has_penetration = 1;
	h.penetration = 8;
	h.has_max_rpm = 1;
	h.max_rpm = 600.0f;
	h.flags = 0x10;
	EXPECT_EQ(gsetGetSinglePenetration(&gs), 8);
	// The graph exists but sets no impact force, so this field and the two after it still come
	// from the definition.
	EXPECT_FLOAT_EQ(gsetGetImpactForce(&gs), 2.0f);
	EXPECT_EQ(gsetGetFireslotDuration(&gs), 5);
	EXPECT_EQ(gsetGetSingleShootSound(&gs), 77);
	EXPECT_EQ(weaponGetNumTicksPerShot(WEAPON_AR34, 0), 6);
	// With a held function its flags replace the built-in ones.
	EXPECT_FALSE(gsetHasFunctionFlags(&gs, 0x4));
	EXPECT_TRUE(gsetHasFunctionFlags(&gs, 0x10));
	EXPECT_EQ(weaponGetNumTicksPerShot(WEAPON_SHOTGUN, 0), 0);
}

// For a custom slot the catalog's file number wins when it is not 0: slot 87 gives 1500 and not
// its own 301. Slot 86 has 0 in the catalog and falls back to its 300, and slot 88 has neither and
// gives 0.
TEST_F(WeaponLookupTest, ModelFileOfCustomSlotsComesFromTheCatalog)
{
	set.add(WEAPON_DORAVE4, 0, 120);
	set.add(86, 0, 300);
	set.add(87, 0, 301);
	set.slotIds[86] = "mod:weapon/none";
	set.slotFilenums["mod:weapon/none"] = 0;
	set.slotIds[87] = "mod:weapon/filed";
	set.slotFilenums["mod:weapon/filed"] = 1500;
	EXPECT_EQ(weaponGetFileNum(WEAPON_DORAVE4), 120);
	EXPECT_EQ(weaponGetFileNum(86), 300);
	EXPECT_EQ(weaponGetFileNum2(87), 1500);
	EXPECT_EQ(weaponGetFileNum(88), 0);
}

TEST_F(WeaponLookupTest, SightByWeaponFunctionCheatAndGraph)
{
	const struct {
		s32 weaponnum;
		u32 sight;
	} cases[] = {{WEAPON_DORAVE4, 5}, {WEAPON_SNIPERRIFLE, 5}, {WEAPON_VERAVO, 4}, {WEAPON_REAPER, 4},
		{WEAPON_VAZADIRO, 6}, {WEAPON_HORIZONSCANNER, 7}, {WEAPON_SHOTGUN, 0}, {86, 0}};
	for (const auto &c : cases) {
		set.gun(c.weaponnum, 1);
		p->gunctrl.weaponnum = (s8)c.weaponnum;
		EXPECT_EQ(currentPlayerGetSight(), c.sight) << c.weaponnum;
	}
	p->gunctrl.weaponnum = WEAPON_SHOTGUN;
	weapon_graph_held_function_t &h = set.graph(WEAPON_SHOTGUN, 0);
	h.has_sight = 1;
	h.sight = 6;
	EXPECT_EQ(currentPlayerGetSight(), 6u);
	set.cheats.insert(15);
	// The cheat outranks the graph, which still asks for sight 6.
	EXPECT_EQ(currentPlayerGetSight(), 1u);
	set.cheats.clear();

	LogMark mark;
	// Sight 9 is not accepted: the answer drops to 0, and asking twice must log only once, so a
	// query made every frame does not flood the log.
	h.sight = 9;
	EXPECT_EQ(currentPlayerGetSight(), 0u);
	EXPECT_EQ(currentPlayerGetSight(), 0u);
	EXPECT_EQ(mark.count("WPN: weapon 19 graph sight 9"), 1u);

	set.add(WEAPON_COMBATKNIFE);
	set.func(WEAPON_COMBATKNIFE, 0, 3);
	p->gunctrl.weaponnum = WEAPON_COMBATKNIFE;
	set.cheats.insert(15);
	// The same cheat is on, yet a weapon with a melee function answers 7 and not the cheat's 1.
	EXPECT_EQ(currentPlayerGetSight(), 7u);
}

TEST_F(WeaponLookupTest, OneVisionDeviceAtATime)
{
	const struct {
		s32 weaponnum;
		u32 bits;
	} devices[] = {{WEAPON_NIGHTVISION, 0x2}, {WEAPON_XRAYSCANNER, 0x4}, {WEAPON_CLOAKINGDEVICE, 0x10}};
	for (const auto &d : devices) {
		set.add(d.weaponnum);
		set.func(d.weaponnum, 0, 5).device.device = d.bits;
	}
	EXPECT_EQ(currentPlayerGetDeviceState(WEAPON_DORAVE4), -1);
	// Traced through the bits: the scanner gives 0x4, the cloak makes it 0x14, and night vision
	// clears the scanner's bit and sets its own, 0x12. The cloak is not a vision device and stays
	// on throughout.
	currentPlayerSetDeviceActive(WEAPON_XRAYSCANNER, 1);
	currentPlayerSetDeviceActive(WEAPON_CLOAKINGDEVICE, 1);
	currentPlayerSetDeviceActive(WEAPON_NIGHTVISION, 1);
	EXPECT_EQ(currentPlayerGetDeviceState(WEAPON_NIGHTVISION), 1);
	EXPECT_EQ(currentPlayerGetDeviceState(WEAPON_XRAYSCANNER), 0);
	EXPECT_EQ(currentPlayerGetDeviceState(WEAPON_CLOAKINGDEVICE), 1);
	currentPlayerSetDeviceActive(WEAPON_NIGHTVISION, 0);
	EXPECT_EQ(p->devicesactive, 0x10u);

	// A graph's device bits come first.
	weapon_graph_held_function_t &h = set.graph(WEAPON_NIGHTVISION, 0);
	h.function_type_id = 5;
	h.has_device = 1;
	h.device = 0x8;
	currentPlayerSetDeviceActive(WEAPON_NIGHTVISION, 1);
	// The cloak's 0x10 plus the graph's 0x8. The built-in 0x2 must not be set as well.
	EXPECT_EQ(p->devicesactive, 0x18u);
}

TEST_F(WeaponLookupTest, ZoomSlotsAndFieldOfView)
{
	g_Vars.currentplayerstats->mpindex = 0;
	g_PlayerExtCfg[0].fovzoommult = 1.0f;
	set.gun(WEAPON_SNIPERRIFLE, 1);
	set.gun(WEAPON_DORAVE4, 1);
	set.aim(WEAPON_DORAVE4).zoomfov = 40.0f;
	p->gunzoomfovs[0] = 15.0f;
	p->gunctrl.weaponnum = WEAPON_SNIPERRIFLE;
	EXPECT_FLOAT_EQ(currentPlayerGetGunZoomFov(), 15.0f);
	// 200 steps are meant to run past the limit, so the value must stop at 2 going in and at 60
	// coming out.
	for (int i = 0; i < 200; i++) {
		currentPlayerZoomIn(60.0f);
	}
	EXPECT_FLOAT_EQ(p->gunzoomfovs[0], 2.0f);
	for (int i = 0; i < 200; i++) {
		currentPlayerZoomOut(60.0f);
	}
	EXPECT_FLOAT_EQ(p->gunzoomfovs[0], 60.0f);

	p->gunctrl.weaponnum = WEAPON_DORAVE4;
	g_PlayerExtCfg[0].fovzoommult = 0.5f;
	// The player's multiplier applies to the weapon's own zoom, 40 x 0.5 = 20, and later to the
	// graph's, 30 x 0.5 = 15.
	EXPECT_FLOAT_EQ(currentPlayerGetGunZoomFov(), 20.0f);
	currentPlayerZoomIn(60.0f); // no zoom slot: nothing changes
	EXPECT_FLOAT_EQ(p->gunzoomfovs[0], 60.0f);
	weapon_graph_held_function_t &h = set.graph(WEAPON_DORAVE4, 0);
	h.has_zoom_fov = 1;
	h.zoom_fov = 30.0f;
	EXPECT_FLOAT_EQ(currentPlayerGetGunZoomFov(), 15.0f);
	// The settings are global and outlive the test, so the multiplier is put back to 1.
	g_PlayerExtCfg[0].fovzoommult = 1.0f;
}

TEST_F(WeaponLookupTest, HandBaseXMirrorsTheLeftHand)
{
	set.add(WEAPON_DORAVE4).posx = 10.0f;
	p->gunctrl.weaponnum = WEAPON_DORAVE4;
	EXPECT_FLOAT_EQ(func0f0b131c(0), 10.0f);
	EXPECT_FLOAT_EQ(func0f0b131c(1), -10.0f);
	p->gunctrl.weaponnum = WEAPON_LASER;
	EXPECT_FLOAT_EQ(func0f0b131c(0), 0.0f);
}

TEST_F(WeaponLookupTest, WeaponsWithoutDefinitionAnswerNothing)
{
	gset gs = {WEAPON_LASER, 1, 0, 0};
	// Filled with other values first, so that the default radius of 7 can only come from the call.
	noisesettings n = {1, 2, 3, 4, 5};
	set.defaultNoise.maxradius = 7.0f;
	gsetGetNoiseSettings(&gs, &n);
	EXPECT_FLOAT_EQ(n.maxradius, 7.0f);
	EXPECT_FLOAT_EQ(gsetGetDamage(&gs), 0.0f);
	EXPECT_EQ(handGetEquipAnim(&gs), nullptr);
	EXPECT_FALSE(weaponHasFlag(WEAPON_LASER, 0x1));
	EXPECT_FALSE(weaponHasFlag(200, 0x1));
	EXPECT_FALSE(weaponHasAmmoFlag(WEAPON_LASER, 0, 0x1));
	// This cheat grants flag 0x1000 even to a weapon with no definition, so it cannot depend on
	// finding one.
	set.cheats.insert(34);
	EXPECT_TRUE(weaponHasFlag(WEAPON_LASER, 0x1000));
}

} // namespace
