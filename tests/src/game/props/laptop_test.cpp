/*
 * The thrown laptops' latch: one entry per slot record, none for records
 * outside the pool or past 12 slots, and a stage reset clears them all.
 */
#include <gtest/gtest.h>

#include "obj_fixture.h"

#include "game/chr.h"
#include "game/weaponobj.h"
#include "weapon_graph_registry.h"

#include <cmath>
#include <vector>

using namespace qvtest;

namespace {

/* The graphs and the thrower's world the deploy sees. */
struct LaptopWorld {
	weapon_graph_held_function_t held{};
	weapon_graph_entity_runtime_t entity{};
	// While false, the held-function lookup falls through to the weapon tests' pointer, so these
	// fields stay out of those tests' way.
	bool hasgraph = false;
	// Each entry holds the blast's position and type * 100 + player number; type 3 credited to
	// slot 1 is stored as 301.
	std::vector<std::pair<coord, s32>> explosions;
	s32 playernum = 0;
	s32 cheat = 0;
	s32 stock = 300;
};
// The wrapped functions take no context argument, so their answers and records live in this one
// global. SetUp replaces it whole; inside a test, values carry over from one case to the next
// unless set again.
LaptopWorld g_Lw;

} // namespace

/* The graphs the weapon tick's tests give a custom weapon (this file answers the graph lookups for both). */
const weapon_graph_held_function_t *g_WeaponTestHeld = nullptr;
const weapon_graph_projectile_runtime_t *g_WeaponTestProjectile = nullptr;
const weapon_graph_entity_runtime_t *g_WeaponTestEntity = nullptr;

extern "C" {

const weapon_graph_held_function_t *__wrap_weaponGraphRuntimeGetHeldFunctionForGameplay(s32 weaponnum, s32 func)
{
	(void)weaponnum, (void)func;
	return g_Lw.hasgraph ? &g_Lw.held : g_WeaponTestHeld;
}

const weapon_graph_projectile_runtime_t *__wrap_weaponGraphRuntimeGetProjectileForHeldFunction(
	const weapon_graph_held_function_t *held)
{
	return held && held == g_WeaponTestHeld ? g_WeaponTestProjectile : nullptr;
}

const weapon_graph_entity_runtime_t *__wrap_weaponGraphRuntimeGetEntityForHeldFunction(
	const weapon_graph_held_function_t *held)
{
	// The held pointer itself tells which tests are asking: the weapon tests' own pointer gets
	// their entity, another non-null pointer gets this file's, and null gets null.
	if (held && held == g_WeaponTestHeld) {
		return g_WeaponTestEntity;
	}
	return held ? &g_Lw.entity : nullptr;
}

const weapon_graph_entity_runtime_t *__wrap_weaponGraphRuntimeGetEntityForProjectile(
	const weapon_graph_projectile_runtime_t *projectile)
{
	(void)projectile;
	return nullptr;
}

s32 __wrap_weaponGraphAutogunFireInterval(f32 rpm)
{
	// Ticks at 60 a second, 3600 a minute: 600 rounds a minute give 6 ticks. The cast drops a
	// fraction, so 700 gives 5.
	return (s32)(3600.0f / rpm);
}

s32 __wrap_explosionCreateSimple(prop *prop, coord *pos, RoomNum *rooms, s16 type, s32 playernum)
{
	(void)prop, (void)rooms;
	g_Lw.explosions.push_back({*pos, type * 100 + playernum});
	return 1;
}

s32 __wrap_playermgrGetPlayerNumByProp(prop *prop)
{
	(void)prop;
	return g_Lw.playernum;
}

s32 __wrap_cheatIsActive(s32 cheat)
{
	return cheat == 19 && g_Lw.cheat;
}

s32 __wrap_bgunGetAmmoQtyForWeapon(u32 weaponnum, u32 func)
{
	(void)weaponnum, (void)func;
	return g_Lw.stock;
}

void __wrap_bgunSetAmmoQtyForWeapon(u32 weaponnum, u32 func, u32 qty)
{
	(void)weaponnum, (void)func;
	g_Lw.stock = (s32)qty;
}

} // extern "C"

namespace {

class Laptop : public ::testing::Test {
protected:
	void SetUp() override
	{
		g_Lw = LaptopWorld();
		// Row 0 stays zeroed and row 1 carries the model, matching the 1 that deploy passes to
		// laptopDeploy.
		modelstate rows[2] = {};
		rows[1] = {model.def(), 0, 4096};
		modeldefSetModelStates(rows, 2);
		// These globals point into the fixture's own vectors. TearDown clears them before the
		// vectors are destroyed.
		g_ThrownLaptops = laptops.data();
		g_ThrownLaptopBeams = beams.data();
		g_MaxThrownLaptops = (s32)laptops.size();
		thrownLaptopLatchResetAll();
		memset((void *)&chr, 0, sizeof(chr));
		chr.team = 0x02;
		chr.prop = propAllocate();
		chr.prop->type = PROPTYPE_PLAYER;
		chr.prop->chr = &chr;
	}

	void TearDown() override
	{
		g_ThrownLaptops = nullptr;
		g_ThrownLaptopBeams = nullptr;
		g_MaxThrownLaptops = 0;
		modeldefSetModelStates(nullptr, 0);
	}

	autogunobj *deploy(bool withgraph)
	{
		gset g = {};
		g.weaponnum = WEAPON_LAPTOPGUN;
		return laptopDeploy(1, withgraph ? &g : nullptr, &chr);
	}

	ObjStage st;
	ObjModel model{ObjBox{-10, 10, 0, 20, -10, 10}};
	std::vector<autogunobj> laptops = std::vector<autogunobj>(4);
	std::vector<beam> beams = std::vector<beam>(4);
	chrdata chr;
};

TEST_F(Laptop, SecondDeployFollowsTheReplacePolicy)
{
	struct Case {
		const char *policy;
		bool replaced;
		size_t explosions;
	} cases[] = {{"", true, 1}, {"delete_existing", true, 0}, {"deny", false, 0}};
	for (const Case &c : cases) {
		g_Lw.explosions.clear();
		g_Lw.hasgraph = true;
		g_Lw.entity.has_owner_cleanup = 1;
		g_Lw.entity.max_active_per_owner = 1;
		strcpy(g_Lw.entity.replace_existing_policy, c.policy);
		g_Lw.playernum = 1;
		autogunobj *first = deploy(true);
		ASSERT_EQ(first, &laptops[1]);
		prop *firstprop = first->base.prop;
		// Gives the first laptop a position of its own, so the blast position checked below can
		// only have come from the old prop.
		firstprop->pos = {700, 0, 800};
		autogunobj *second = deploy(true);
		EXPECT_EQ(second != nullptr, c.replaced) << c.policy;
		EXPECT_EQ(g_Lw.explosions.size(), c.explosions) << c.policy;
		if (c.explosions) {
			EXPECT_FLOAT_EQ(g_Lw.explosions[0].first.x, 700);
			EXPECT_EQ(g_Lw.explosions[0].second, 3 * 100 + 1); // type 3, credited to slot 1
		}
		if (!c.replaced) {
			EXPECT_EQ(laptops[1].base.prop, firstprop);
		}
		// Frees slot 1 whichever laptop is in it, so the next case's first deploy finds no laptop
		// to replace.
		objFreePermanently(&laptops[1].base, 1);
	}
}

TEST_F(Laptop, ReserveClampAndAmmunitionFromTheThrower)
{
	// With the cheat off, the sentry takes the smaller of its reserve and the thrower's stock, and
	// the stock pays for it. A reserve of 500 is held to 254 and leaves 300 - 254 = 46; a reserve
	// of 0 means the default 200; a reserve of 50 against a stock of 30 takes all 30. With the
	// cheat on, the sentry gets 255 and the stock is untouched.
	struct Case {
		s32 reserve, cheat, stock;
		s32 ammo, stockafter;
	} cases[] = {
		{500, 0, 300, 254, 46},
		{0, 0, 300, 200, 100},
		{50, 0, 30, 30, 0},
		{500, 1, 300, 255, 300},
	};
	for (const Case &c : cases) {
		g_Lw.hasgraph = true;
		g_Lw.entity.has_autogun = 1;
		g_Lw.entity.autogun_ammo_reserve = c.reserve;
		g_Lw.cheat = c.cheat;
		g_Lw.stock = c.stock;
		autogunobj *a = deploy(true);
		ASSERT_NE(a, nullptr);
		EXPECT_EQ(a->ammoquantity, c.ammo) << c.reserve << " cheat " << c.cheat;
		EXPECT_EQ(g_Lw.stock, c.stockafter) << c.reserve << " cheat " << c.cheat;
		objFreePermanently(&a->base, 1);
	}
}

TEST_F(Laptop, SentryRecordFlagsAndLatch)
{
	g_Lw.hasgraph = true;
	g_Lw.entity.has_autogun = 1;
	g_Lw.entity.autogun_fire_cadence = 600.0f;
	g_Lw.entity.autogun_alternate_muzzles = 1;
	// This and the next two values are ones the deploy must not use as given: 0 becomes 4 ticks,
	// -5 becomes 5000 and NaN becomes 0.0697. NaN fails every ordered comparison, so a bare test
	// for <= 0 would let it through.
	g_Lw.entity.autogun_beam_interval_ticks60 = 0;
	g_Lw.entity.autogun_aim_distance = -5.0f;
	g_Lw.entity.autogun_turn_speed = NAN;
	strcpy(g_Lw.entity.owner_death_behavior, "explode");
	strcpy(g_Lw.entity.interact_filter, "anyone");
	autogunobj *a = deploy(true);
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(a->base.type, OBJTYPE_AUTOGUN);
	// All team bits but the thrower's own: 0x02 gives 0xfd. The cast is needed because ~ works on
	// int and would yield a negative value.
	EXPECT_EQ(a->targetteam, (u8)~0x02);
	EXPECT_FLOAT_EQ(a->aimdist, 5000.0f);
	EXPECT_FLOAT_EQ(a->maxspeed, 0.0697f);
	EXPECT_EQ(a->beam, &beams[0]);
	EXPECT_EQ(beams[0].age, -1);
	EXPECT_EQ(a->base.flags & 0x21080000u, 0x21080000u);
	EXPECT_TRUE(a->base.hidden & OBJHFLAG_TAGGED);
	EXPECT_EQ(a->base.flags3 & 0x08010000u, 0x08010000u);
	EXPECT_EQ(a->base.prop->forcetick, 1);
	thrownlaptoplatch *l = thrownLaptopLatchGet(a);
	ASSERT_NE(l, nullptr);
	EXPECT_EQ(l->valid, 1);
	EXPECT_EQ(l->fireinterval, 6);
	EXPECT_EQ(l->alternate, 1);
	EXPECT_EQ(l->beaminterval, 4);
	EXPECT_EQ(l->recoverweaponnum, WEAPON_LAPTOPGUN);
	EXPECT_EQ(l->interactanyone, 1);
	EXPECT_EQ(l->ownerdeathmode, 1);
	objFreePermanently(&a->base, 1);

	// The plain laptop: no graphs, an invalid latch that still names the weapon given back.
	g_Lw.stock = 300;
	// hasgraph is still true here, so it is the null gset that makes this deploy a plain one.
	autogunobj *plain = deploy(false);
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(plain->ammoquantity, 200);
	EXPECT_EQ(thrownLaptopLatchGet(plain)->valid, 0);
	EXPECT_EQ(thrownLaptopLatchGet(plain)->recoverweaponnum, WEAPON_LAPTOPGUN);
	objFreePermanently(&plain->base, 1);
}

TEST_F(Laptop, NoSentryForASlotOutOfRangeOrAZeroLimit)
{
	g_Lw.playernum = 4;
	EXPECT_EQ(deploy(false), nullptr);
	g_Lw.playernum = -1;
	EXPECT_EQ(deploy(false), nullptr);
	g_Lw.playernum = 0;
	g_Lw.hasgraph = true;
	g_Lw.entity.has_owner_cleanup = 1;
	g_Lw.entity.max_active_per_owner = 0;
	EXPECT_EQ(deploy(true), nullptr);
	// Slot 0 is a valid, empty slot, so the refusal comes from the zero limit; no prop may be left
	// behind in the record.
	EXPECT_EQ(laptops[0].base.prop, nullptr);
}

TEST(ThrownLaptopLatch, EntryPerSlotRecordOnly)
{
	// Fourteen records exceed the 12 latch entries, so both limits can be tried apart: index 4
	// with a maximum of 4 fails on the slot count, index 12 with a maximum of 14 on the latch
	// table.
	std::vector<autogunobj> pool(14);
	g_ThrownLaptops = pool.data();
	struct Case {
		s32 max, index;
		bool has;
	} cases[] = {{4, 0, true}, {4, 3, true}, {4, 4, false}, {14, 11, true}, {14, 12, false}, {0, 0, false}};
	for (const Case &c : cases) {
		g_MaxThrownLaptops = c.max;
		thrownlaptoplatch *latch = thrownLaptopLatchGet(&pool[(size_t)c.index]);
		EXPECT_EQ(latch == &g_ThrownLaptopLatch[c.index], c.has) << c.max << " " << c.index;
		EXPECT_EQ(latch != nullptr, c.has);
	}
	autogunobj other{};
	g_MaxThrownLaptops = 4;
	EXPECT_EQ(thrownLaptopLatchGet(&other), nullptr);
	EXPECT_EQ(thrownLaptopLatchGet(nullptr), nullptr);
	// An address inside a record is not a record.
	EXPECT_EQ(thrownLaptopLatchGet((autogunobj *)((u8 *)&pool[1] + 4)), nullptr);

	for (thrownlaptoplatch &l : g_ThrownLaptopLatch) {
		l.valid = 1;
		l.fireinterval = 7;
	}
	thrownLaptopLatchResetAll();
	for (thrownlaptoplatch &l : g_ThrownLaptopLatch) {
		EXPECT_EQ(l.valid, 0);
	}
	g_ThrownLaptops = nullptr;
	g_MaxThrownLaptops = 0;
}

} // namespace
