/*
 * Checks how weapon properties are resolved when graph records for the held function, projectile
 * and entity sit beside older sources such as a weaponfunc or a plain default. Most tests zero the
 * records, then switch fields on step by step, so each expectation depends on the state left by
 * the lines above it and the steps can't be reordered freely. The remaining tests cover the
 * 60-to-240 tick conversion, the entity timer written into a weaponobj, and the hand states that
 * draw a laser sight.
 */
#include <gtest/gtest.h>

#include "game/bgun.h"
#include "game/setup.h"

namespace {

TEST(WeaponGraphPropsTest, AmmoIndexFallsBackToTheFunctionThenToNone)
{
	weaponfunc f = {};
	f.ammoindex = 1;
	weapon_graph_held_function_t held = {};
	// Must be set explicitly: slot 0 is a valid answer, so a zeroed record would count as a choice
	// instead of falling back.
	held.ammo_slot = -1;
	EXPECT_EQ(bgunGetAmmoIndexFromGraph(&f, &held), 1);
	EXPECT_EQ(bgunGetAmmoIndexFromGraph(nullptr, &held), -1);
	held.ammo_slot = 0;
	EXPECT_EQ(bgunGetAmmoIndexFromGraph(&f, &held), 0);
	held.ammo_slot = 4; // past the two slots a weapon has
	EXPECT_EQ(bgunGetAmmoIndexFromGraph(&f, &held), 1);
	EXPECT_EQ(bgunGetAmmoIndexFromGraph(nullptr, nullptr), -1);
}

TEST(WeaponGraphPropsTest, FirstDefinedSourceWins)
{
	weapon_graph_held_function_t held = {};
	weapon_graph_projectile_runtime_t proj = {};
	weapon_graph_entity_runtime_t ent = {};
	EXPECT_EQ(bgunGetThrownModelnumFromGraph(&held, &proj, &ent, 7), 7);
	// Sources are switched on from lowest priority to highest (default 7, entity 30, projectile
	// 20, held 10), so each new one has to displace the previous winner. The has_ flag marks a
	// value as defined. ent.valid stays 0 here and the model number is still taken.
	ent.has_projectile_modelnum = 1;
	ent.projectile_modelnum = 30;
	EXPECT_EQ(bgunGetThrownModelnumFromGraph(&held, &proj, &ent, 7), 30);
	proj.has_projectile_modelnum = 1;
	proj.projectile_modelnum = 20;
	EXPECT_EQ(bgunGetThrownModelnumFromGraph(&held, &proj, &ent, 7), 20);
	EXPECT_EQ(bgunGetProjectileModelnumFromGraph(nullptr, &proj, 7), 20);
	held.has_projectile_modelnum = 1;
	held.projectile_modelnum = 10;
	EXPECT_EQ(bgunGetThrownModelnumFromGraph(&held, &proj, &ent, 7), 10);

	proj.has_timer60 = 1;
	proj.timer60 = 50;
	EXPECT_EQ(bgunGetProjectileTimerFromGraph(&held, &proj, 1), 50);
	// With both timer forms present, timer_ticks60 wins over timer60, hence 40 rather than 50.
	proj.has_timer = 1;
	proj.timer_ticks60 = 40;
	EXPECT_EQ(bgunGetProjectileTimerFromGraph(&held, &proj, 1), 40);
	EXPECT_FLOAT_EQ(bgunGetProjectileSpeedFromGraph(nullptr, nullptr, 2.5f), 2.5f);
	EXPECT_EQ(bgunGetProjectileSoundFromGraph(&held, 99), 99);
}

TEST(WeaponGraphPropsTest, ActivationTimeSkipsZeroTimersOfTheEntity)
{
	weapon_graph_projectile_runtime_t proj = {};
	proj.has_activation_time60 = 1;
	proj.activation_time60 = 11;
	weapon_graph_entity_runtime_t ent = {};
	ent.valid = 1;
	ent.has_timed_detonatable = 1;
	ent.timed_timer_ticks60 = 0;
	EXPECT_EQ(bgunGetActivationTimeFromGraph(nullptr, &proj, &ent, 5), 11);
	ent.has_armed_explosive = 1;
	// A zero arm delay is passed over like the zero timed timer above, so the entity's activation
	// time of 22 is used, still ahead of the projectile's 11.
	ent.arm_delay_ticks60 = 0;
	ent.has_activation_time60 = 1;
	ent.activation_time60 = 22;
	EXPECT_EQ(bgunGetActivationTimeFromGraph(nullptr, &proj, &ent, 5), 22);
	ent.arm_delay_ticks60 = 33;
	EXPECT_EQ(bgunGetActivationTimeFromGraph(nullptr, &proj, &ent, 5), 33);

	weaponobj obj = {};
	obj.timer240 = 5;
	bgunApplyEntityGraphToWeapon(&obj, &ent);
	// The arm delay of 33 ticks becomes 33 * 4 = 132.
	EXPECT_EQ(obj.timer240, 132);
	ent.valid = 0;
	ent.arm_delay_ticks60 = 1;
	bgunApplyEntityGraphToWeapon(&obj, &ent);
	EXPECT_EQ(obj.timer240, 132); // an invalid entity changes nothing
	ent.valid = 1;
	// Drops the arm delay of 1 left from the previous step, which would otherwise win over the
	// activation time.
	ent.has_armed_explosive = 0;
	ent.activation_time60 = 10000;
	bgunApplyEntityGraphToWeapon(&obj, &ent);
	// 10000 * 4 = 40000 exceeds the signed 16-bit maximum, so the timer stops at 32767.
	EXPECT_EQ(obj.timer240, 32767);
	ent.activation_time60 = -3;
	bgunApplyEntityGraphToWeapon(&obj, &ent);
	EXPECT_EQ(obj.timer240, -1);
}

TEST(WeaponGraphPropsTest, TickConversions)
{
	const struct {
		s32 in, ticks240, clamped;
	} cases[] = {{-5, -1, -1}, {0, 0, 0}, {10, 40, 40}, {10000, 40000, 32767}, {0x7fffffff, 0x7fffffff, 32767}};
	for (const auto &c : cases) {
		EXPECT_EQ(bgunGraphTicks60To240(c.in), c.ticks240) << c.in;
		EXPECT_EQ(bgunGraphClampTicks240(bgunGraphTicks60To240(c.in)), c.clamped) << c.in;
	}
}

TEST(WeaponGraphPropsTest, ProjectileSwitchesOnlyAddFlags)
{
	weapon_graph_held_function_t held = {};
	held.flags = 0x1;
	weapon_graph_projectile_runtime_t proj = {};
	EXPECT_EQ(bgunGetProjectileFlagsFromGraph(0x40000000, nullptr, nullptr), 0x40000000u);
	// A held record replaces the passed flags entirely, even though its own lack 0x40000000.
	EXPECT_EQ(bgunGetProjectileFlagsFromGraph(0x40000000, &held, nullptr), 0x1u);
	proj.has_homing = 1;
	proj.has_trajectory_correction = 1;
	EXPECT_EQ(bgunGetProjectileFlagsFromGraph(0, &held, &proj), 0x1u | 0x40000000u | 0x800000u);
	proj.powered = 1;
	proj.has_fly_by_wire = 1;
	EXPECT_EQ(bgunGetProjectileFlagsFromGraph(0x800, nullptr, &proj), 0x8000000u | 0x800000u | 0x40000000u | 0x800u);
}

TEST(WeaponGraphPropsTest, LaserSightOnlyInSteadyStates)
{
	hand h = {};
	h.visible = 1;
	const struct {
		s32 state, animmode;
		bool render;
	} cases[] = {{0, 0, true}, {1, 0, false}, {2, 0, true}, {3, 0, true}, {4, 0, true}, {5, 0, false}, {9, 0, false},
		{0, 2, false}};
	for (const auto &c : cases) {
		h.state = c.state;
		h.animmode = c.animmode;
		EXPECT_EQ(bgunShouldRenderLasersight(&h) != 0, c.render) << c.state << "/" << c.animmode;
	}
	// Returns to a combination that draws, so that visible alone decides the next result.
	h.state = 0;
	h.animmode = 0;
	h.visible = 0;
	EXPECT_FALSE(bgunShouldRenderLasersight(&h));
	EXPECT_FALSE(bgunShouldRenderLasersight(nullptr));
}

TEST(WeaponGraphPropsTest, FunctionKindOutsideTheKnownKindsFallsBack)
{
	weaponfunc f = {};
	f.type = 0x101;
	weapon_graph_held_function_t held = {};
	EXPECT_EQ(bgunGetFunctionTypeFromGraph(&f, &held), 0x101);
	held.has_function_type_id = 1;
	held.function_type_id = 0x202;
	EXPECT_EQ(bgunGetFunctionTypeFromGraph(&f, &held), 0x202);
	// The has_ flag is still set, so it is the value 9 itself that is rejected in favour of the
	// function's 0x101.
	held.function_type_id = 9;
	EXPECT_EQ(bgunGetFunctionTypeFromGraph(&f, &held), 0x101);
	EXPECT_EQ(bgunGetFunctionTypeFromGraph(nullptr, nullptr), 0);
}

} // namespace
