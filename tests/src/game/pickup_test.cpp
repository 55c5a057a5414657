/*
 * Pickup quantities for every ammunition type against an independent table
 * (tests/fixtures/pickup_ref.py) in solo at two scales and in a match, the
 * weapon exceptions, and the crate tick that a weapon hit arms.
 */
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "game/bgun.h"
#include "game/objdamage.h"
#include "game/pickup.h"
#include "game/weapontypes.h"
#include "obj_fixture.h"

using namespace qvtest;

namespace {
// Counts explosions of type 12 only, the ammunition type of the crate in the second test. It is
// not reset between tests.
s32 g_Explosions12 = 0;
// The one weapon the tests look up is built from these three: its function's ammoindex 0 picks
// g_Ammo, so writing g_Ammo.type changes what the weapon fires.
inventory_ammo g_Ammo{};
weaponfunc g_Func{};
weapon g_Weapon{};
} // namespace

extern "C" {
s32 __wrap_explosionCreateComplex(prop *prop, coord *pos, RoomNum *rooms, s16 type, s32 playernum)
{
	g_Explosions12 += type == 12;
	return 1;
}
weapon *__wrap_weaponFindById(s32 itemid)
{
	// Other items get null, so only the cyclone has a definition.
	return itemid == WEAPON_CYCLONE ? &g_Weapon : nullptr;
}
}

namespace {

struct Expect {
	s32 crate, weapon;
};

// Runs the reference script and indexes its rows by ammunition type. Entry 0 is unused, and a type
// the script prints no row for stays at zero for both quantities.
std::vector<Expect> s_reference(f32 scale, bool match)
{
	std::string cmd = std::string(QV_PYTHON3) + " " + QV_SOURCE_DIR + "/tests/fixtures/pickup_ref.py " +
		std::to_string(scale) + (match ? " match" : " solo");
	FILE *f = popen(cmd.c_str(), "r");
	std::vector<Expect> out(33);
	s32 t, c, w;
	// Stops at the end of the output or at the first line that is not three integers. A failed
	// popen skips the loop and the close.
	while (f && fscanf(f, "%d %d %d", &t, &c, &w) == 3) {
		if (t >= 1 && t <= 32) {
			out[t] = {c, w};
		}
	}
	if (f) {
		pclose(f);
	}
	return out;
}

TEST(Pickup, QuantitiesFollowTheTableInSoloAtAnyScaleAndInAMatch)
{
	ObjStage st;
	g_Func.ammoindex = 0;
	g_Weapon.functions[0] = &g_Func;
	g_Weapon.ammos[0] = &g_Ammo;
	const struct {
		f32 scale;
		bool match;
	} modes[] = {{1.0f, false}, {2.5f, false}, {0.5f, true}};
	for (const auto &m : modes) {
		// The scale and the match flag are globals the pickup code reads, so both are set before
		// the quantities are asked for and put back after the loop.
		g_AmmoQuantityScale = m.scale;
		g_Vars.normmplayerisrunning = m.match;
		const std::vector<Expect> ref = s_reference(m.scale, m.match);
		for (s32 t = 1; t <= 32; t++) {
			ammocrateobj *crate = (ammocrateobj *)st.record(OBJTYPE_AMMOCRATE);
			crate->ammotype = t;
			weaponobj *w = (weaponobj *)st.record(OBJTYPE_WEAPON);
			w->gunsettings.weaponnum = WEAPON_CYCLONE;
			g_Ammo.type = (u32)t;
			EXPECT_EQ(ammocrateGetPickupAmmoQty(crate), ref[t].crate) << "type " << t << " scale " << m.scale;
			EXPECT_EQ(weaponGetPickupAmmoQty(w), ref[t].weapon) << "type " << t << " scale " << m.scale;
		}
	}
	g_AmmoQuantityScale = 1.0f;
	g_Vars.normmplayerisrunning = 0;

	/* Exceptions ahead of the table. */
	weaponobj *w = (weaponobj *)st.record(OBJTYPE_WEAPON);
	EXPECT_EQ(weaponGetPickupAmmoQty(nullptr), 20);
	w->gunsettings.weaponnum = WEAPON_COMBATKNIFE;
	EXPECT_EQ(weaponGetPickupAmmoQty(w), 1);
	// Back to the cyclone before the flag is set, so the 0 comes from the flag and not from the
	// weapon number.
	w->gunsettings.weaponnum = WEAPON_CYCLONE;
	w->base.flags |= OBJFLAG_WEAPON_NOAMMO;
	EXPECT_EQ(weaponGetPickupAmmoQty(w), 0);
	ammocrateobj *bad = (ammocrateobj *)st.record(OBJTYPE_AMMOCRATE);
	// 99 lies outside types 1 to 32 and yields nothing.
	bad->ammotype = 99;
	EXPECT_EQ(ammocrateGetPickupAmmoQty(bad), 0);
	EXPECT_EQ(ammotypeGetGivenWeapon(7), WEAPON_GRENADE);
	EXPECT_EQ(ammotypeGetGivenWeapon(40), 0);
}

TEST(Pickup, AWeaponHitArmsTheCrateAndItsNextTickExplodesIt)
{
	ObjStage st;
	ObjModel box{{-20, 20, 0, 20, -20, 20}};
	ammocrateobj *crate = (ammocrateobj *)st.record(OBJTYPE_AMMOCRATE);
	crate->base.modelnum = 5;
	crate->ammotype = 12;
	// The ticks below go through the prop made here, so the test stops if there is none.
	ASSERT_NE(st.make(&crate->base, box, {{500, 0, 500}}), nullptr);
	coord at = {{500, 10, 500}};
	// A full tick before the hit shows that an undamaged crate does not explode by itself.
	func0f07063c(crate->base.prop, 1);
	EXPECT_EQ(g_Explosions12, 0);
	// The hit only arms the crate. The count stays 0 through the partial tick and rises on the
	// next full one.
	objDamage(&crate->base, 1.0f, &at, WEAPON_CYCLONE, 0);
	func0f07063c(crate->base.prop, 0); /* not a full tick */
	EXPECT_EQ(g_Explosions12, 0);
	func0f07063c(crate->base.prop, 1);
	EXPECT_EQ(g_Explosions12, 1);
	// The exploded crate is marked for removal in its hidden flags; the record itself can still be
	// read here.
	EXPECT_TRUE(crate->base.hidden & OBJHFLAG_REMOVE);
}

} // namespace
