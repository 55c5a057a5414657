/*
 * Weapon objects, hats and crates on the object test stage: the fuses and
 * triggers of the weapon tick, the proximity table, remote detonation,
 * fading, hands, muzzle flash and the slot searches. Explosions, storms and
 * the setup's reuse search are answered by the test (link wraps below).
 */
#include <gtest/gtest.h>

#include "obj_fixture.h"

#include "game/body.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/modelmgr.h"
#include "game/projectile.h"
#include "game/weaponobj.h"
#include "lib/model.h"
#include "game/weapontypes.h"
#include "framesvc.h"
#include "weapon_graph_registry.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace qvtest;

namespace {

// What the replaced functions saw, and what they answer. SetUp starts each test with a new one;
// tests that loop over cases clear it themselves, or the counts of earlier cases would add up.
struct Recorded {
	std::vector<std::pair<prop *, s32>> explosions;
	std::vector<coord> storms;
	std::vector<s32> flashes;
	s32 explodeok = 1;
	s32 mpindex = 0;
};
Recorded g_Rec;

} // namespace

/* The graph lookups' answers for a custom weapon (laptop_test.cpp answers the lookups). */
extern const weapon_graph_held_function_t *g_WeaponTestHeld;
// SetUp does not reset these lookup pointers. They point at locals of the test that sets them, so
// that test has to put them back to null before it ends.
extern const weapon_graph_projectile_runtime_t *g_WeaponTestProjectile;
extern const weapon_graph_entity_runtime_t *g_WeaponTestEntity;

extern "C" {

// The linker's wrap option sends calls of propExplode here. The attempt is recorded before the
// answer is given, so `explosions` counts failed attempts as well; explodeok = 0 makes them fail.
s32 __wrap_propExplode(prop *prop, s32 exptype)
{
	g_Rec.explosions.push_back({prop, exptype});
	return g_Rec.explodeok;
}

void __wrap_nbombCreateStorm(coord *pos, prop *owner)
{
	(void)owner;
	g_Rec.storms.push_back(*pos);
}

void __wrap_roomFlashLighting(s32 room, s32 start, s32 limit)
{
	(void)start, (void)limit;
	g_Rec.flashes.push_back(room);
}

defaultobj *__wrap_setupFindObjForReuse(s32 type, defaultobj **offscreen, defaultobj **any, s32 musthaveprop,
	s32 musthavemodel, struct modeldef *def)
{
	(void)type, (void)musthaveprop, (void)musthavemodel, (void)def;
	*offscreen = *any = nullptr;
	return nullptr;
}

/* Gives the object a projectile record when the test has one to give. */
projectile *g_SpareProjectile;
// With no spare record the object is left without a projectile, the case in which a falling shell
// or wall hugger waits at 2. With one, pointer and flag are set together; the tests that lend a
// local record must take the pointer off the object again.
void __wrap_func0f0685e4(prop *prop)
{
	if (g_SpareProjectile) {
		prop->obj->projectile = g_SpareProjectile;
		prop->obj->hidden |= OBJHFLAG_PROJECTILE;
	}
}

s32 __wrap_setupLoadModeldef(s32 modelnum)
{
	(void)modelnum;
	return 0;
}

s32 __wrap_mpPlayerGetIndex(chrdata *chr)
{
	(void)chr;
	return g_Rec.mpindex;
}

struct sndstate *__wrap_sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch,
	s32 fxbus, s32 fxmix)
{
	(void)arg0, (void)sound, (void)handle, (void)vol, (void)pan, (void)pitch, (void)fxbus, (void)fxmix;
	return nullptr;
}

/* The drop tests' inventory: weapon numbers held, which must stay, which may not be dropped. */
struct DropWorld {
	// The first three lists are the world a test describes; `removed` and `dropped` are filled by
	// the wrappers in the order of the calls, and the drop test compares that order too.
	std::vector<s32> held, critical, nodrop, removed, dropped;
	/* Each object marked dropped: its reason and whether it was out of the hand by then. */
	std::vector<std::pair<u32, bool>> marked;
};
DropWorld g_Drop;

s32 __wrap_invHasSingleWeaponIncAllGuns(s32 weaponnum)
{
	return std::find(g_Drop.held.begin(), g_Drop.held.end(), weaponnum) != g_Drop.held.end();
}

s32 __wrap_playermgrGetModelOfWeapon(s32 weaponnum)
{
	(void)weaponnum;
	return 1;
}

s32 __wrap_bgunIsMissionCritical(s32 weaponnum)
{
	return std::find(g_Drop.critical.begin(), g_Drop.critical.end(), weaponnum) != g_Drop.critical.end();
}

struct weapon *__wrap_weaponFindById(s32 weaponnum)
{
	// Two shared instances that differ in one flag bit. The bit is what the drop code has to
	// respect, so a weapon listed in g_Drop.nodrop must stay with the player.
	static struct weapon plain{}, nodrop{};
	nodrop.flags = 0x08000000;
	return std::find(g_Drop.nodrop.begin(), g_Drop.nodrop.end(), weaponnum) != g_Drop.nodrop.end() ? &nodrop
													: &plain;
}

void __wrap_invRemoveItemByNum(s32 weaponnum)
{
	g_Drop.removed.push_back(weaponnum);
}

void __wrap_objSetDropped(prop *prop, u32 droptype)
{
	// The hand flag is read at the moment of the call. That makes the order of steps testable: a
	// weapon has to be flagged as out of the hand before it is marked dropped.
	g_Drop.marked.push_back({droptype, (prop->weapon->base.flags & OBJFLAG_WEAPON_NOTINHAND) != 0});
}

s32 __wrap_objDrop(prop *prop, s32 lazy)
{
	(void)lazy;
	g_Drop.dropped.push_back(prop->weapon->gunsettings.weaponnum);
	return 1;
}

} // extern "C"

namespace {

// The base of the tests below. SetUp clears the global state that weapon ticks share, such as the
// proximity table, the detonator presses and the fading tally, so that a test does not depend on
// the one before it.
class WeaponObj : public ::testing::Test {
protected:
	void SetUp() override
	{
		g_Rec = Recorded();
		memset(g_Proxies, 0, sizeof(g_Proxies));
		g_PlayersDetonatingMines = 0;
		for (s32 &n : g_PlayersDetonatingWeaponnum) {
			// The weapon number is stored in a u8, so -1 cannot match a real one, whereas 0 could.
			n = -1;
		}
		g_Vars.hardfreeabletally = 0;
		g_Vars.mplayerisrunning = 0;
		g_Vars.varekplayernum = 0;
	}

	// Puts a weapon on the stage with the given function and timer. The timer counts 240ths, 4 to
	// a tick for most weapons here, and -1 means that none is running. An extrascale of 256 is a
	// factor of 1, and a dualweaponnum of -1 means no partner in the other hand.
	weaponobj *weapon(s32 weaponnum, s32 func, s16 timer, coord pos = {500, 0, 500})
	{
		auto *w = (weaponobj *)st.record(OBJTYPE_WEAPON);
		w->base.extrascale = 256;
		w->gunsettings.weaponnum = (u8)weaponnum;
		w->gunsettings.weaponfunc = (u8)func;
		w->timer240 = timer;
		w->dualweaponnum = -1;
		prop *p = st.make(&w->base, gun, pos);
		// The prop is retyped after make, which set it up as a plain object, so that the code
		// under test treats it as a weapon.
		p->type = PROPTYPE_WEAPON;
		return w;
	}

	static void tickFrames(weaponobj *w, s32 n)
	{
		// Calls the weapon's tick alone. Nothing else on the stage moves, so what changes between
		// two checks comes from this weapon's own tick.
		for (s32 i = 0; i < n; i++) {
			weaponTick(w->base.prop);
		}
	}

	static void setOwner(weaponobj *w, u32 owner)
	{
		// The owner's number shares the `hidden` word with the object's flags. The old number is
		// masked out first, because OR alone would mix the two numbers; the flags are kept.
		w->base.hidden = (w->base.hidden & ~OBJHFLAG_OWNERMASK) | (owner << OBJHFLAG_OWNERSHIFT);
	}

	ObjStage st{160};
	// The model reaches 20 units along +z. The bolt test takes this end as the bolt's tip.
	ObjModel gun{ObjBox{-5, 5, -5, 5, -20, 20}};
};

// [SECTION] fuses

TEST_F(WeaponObj, GrenadeExplodesAtTheEndOfItsFuseWithTheTypeOfItsFunction)
{
	struct Case {
		s32 weaponnum, func;
		u32 flags2;
		s32 exptype;
	} cases[] = {
		{WEAPON_GRENADE, 0, 0, 13},
		{WEAPON_GRENADE, 0, OBJFLAG2_WEAPON_BIGEXPLOSION, 17},
		{WEAPON_GRENADEROUND, 0, 0, 13},
		{WEAPON_GRENADEROUND, 2, OBJFLAG2_WEAPON_BIGEXPLOSION, 21},
	};
	for (const Case &c : cases) {
		g_Rec.explosions.clear();
		weaponobj *w = weapon(c.weaponnum, c.func, 8);
		w->base.flags2 = c.flags2;
		// The player is made by the first case and used again by the later ones.
		player *pl = g_Vars.players[0] ? g_Vars.players[0] : st.addPlayer({0, 0, 0});
		// The player is made to be flying this grenade, so that the explosion has something to let
		// go of: the pointer must be cleared and the vision mode go from 2 to 3.
		pl->slayerrocket = w;
		pl->visionmode = 2;
		tickFrames(w, 2); // 8 -> 4 -> 0: still burning
		EXPECT_TRUE(g_Rec.explosions.empty());
		// The third tick takes the timer from 0 to -4. A grenade goes off below 0, not at 0,
		// unlike the rocket and the graph timers tested further down.
		tickFrames(w, 1);
		ASSERT_EQ(g_Rec.explosions.size(), 1u) << c.weaponnum;
		EXPECT_EQ(g_Rec.explosions[0].first, w->base.prop);
		EXPECT_EQ(g_Rec.explosions[0].second, c.exptype);
		EXPECT_TRUE(w->base.hidden & OBJHFLAG_REMOVE);
		EXPECT_EQ(pl->slayerrocket, nullptr);
		EXPECT_EQ(pl->visionmode, 3);
	}
}

TEST_F(WeaponObj, GrenadeIsRemovedEvenWhenItsExplosionFails)
{
	g_Rec.explodeok = 0;
	// One tick takes 2 to -2, past the end of the fuse. One attempt is recorded although it fails,
	// and the grenade goes all the same.
	weaponobj *w = weapon(WEAPON_GRENADE, 0, 2);
	tickFrames(w, 1);
	EXPECT_EQ(g_Rec.explosions.size(), 1u);
	EXPECT_TRUE(w->base.hidden & OBJHFLAG_REMOVE);
}

TEST_F(WeaponObj, NbombStartsAStormAndIsRemoved)
{
	weaponobj *w = weapon(WEAPON_NBOMB, 0, 3, {700, 10, 900});
	tickFrames(w, 1);
	ASSERT_EQ(g_Rec.storms.size(), 1u);
	// The storm must start where the weapon lies, so the weapon stands away from the helper's
	// default position.
	EXPECT_FLOAT_EQ(g_Rec.storms[0].x, 700);
	EXPECT_FLOAT_EQ(g_Rec.storms[0].z, 900);
	EXPECT_TRUE(g_Rec.explosions.empty());
	EXPECT_TRUE(w->base.hidden & OBJHFLAG_REMOVE);
}

TEST_F(WeaponObj, StickyShellWaitsUntilSevenThenComesLoose)
{
	weaponobj *w = weapon(WEAPON_GRENADEROUND, 1, 15);
	tickFrames(w, 1); // 11
	EXPECT_EQ(w->timer240, 11);
	tickFrames(w, 1); // 7: loose; without a projectile record it waits at 2
	EXPECT_EQ(w->timer240, 2);
	EXPECT_TRUE(g_Rec.explosions.empty());
}

TEST_F(WeaponObj, StickyShellHangingOnACharacterMarksItWhenItComesLoose)
{
	projectile record{};
	// With a record to be had, the shell comes loose properly and arms at 1, where the test above
	// ends at 2. The timer starts at 9, so the first tick brings it to 5, under the limit of 7.
	g_SpareProjectile = &record;
	weaponobj *w = weapon(WEAPON_GRENADEROUND, 1, 9);
	chrdata chr{};
	prop body{};
	body.type = PROPTYPE_CHR;
	body.chr = &chr;
	// Only the parent link is set, which is enough for the shell to find the character it hangs on
	// and mark it.
	w->base.prop->parent = &body;
	tickFrames(w, 1);
	EXPECT_EQ(w->timer240, 1);
	EXPECT_EQ(chr.hidden & 0x1, 0x1u);
	tickFrames(w, 3); // armed and waiting
	EXPECT_EQ(w->timer240, 1);
	EXPECT_TRUE(g_Rec.explosions.empty());
	// The shell stays on the stage after the test body ends, while `body` and `record` are locals.
	// Both links are cut here so that the stage's clean-up does not follow them.
	w->base.prop->parent = nullptr;
	w->base.projectile = nullptr;
	g_SpareProjectile = nullptr;
}

TEST_F(WeaponObj, TimedMineWhoseExplosionFailsStaysInert)
{
	g_Rec.explodeok = 0;
	weaponobj *w = weapon(WEAPON_TIMEDMINE, 0, 2);
	// The first tick takes 2 to -2 and makes the one attempt. The two ticks after it must not try
	// again, unlike DeviceWhoseExplosionFailsRetriesNextTick, where the timer stays at 0.
	tickFrames(w, 3);
	EXPECT_EQ(g_Rec.explosions.size(), 1u);
	EXPECT_LT(w->timer240, 0);
	EXPECT_FALSE(w->base.hidden & OBJHFLAG_REMOVE);
}

TEST_F(WeaponObj, RocketExplodesOnlyWhenItsTimerIsZero)
{
	// A timer of -1 means no order to explode, and ticking does not count it further down. Setting
	// 0 is the signal, as the rocket tests do through projectileTick.
	weaponobj *w = weapon(WEAPON_ROCKET, 0, -1);
	tickFrames(w, 3);
	EXPECT_TRUE(g_Rec.explosions.empty());
	w->timer240 = 0;
	tickFrames(w, 1);
	ASSERT_EQ(g_Rec.explosions.size(), 1u);
	EXPECT_EQ(g_Rec.explosions[0].second, 13);
}

/*
 * A custom weapon (a catalog slot) takes its fuse rules from its function's graphs: a steered rocket goes off at 0 as
 * the built-in ones; an impact consumed on hit goes off at 0 with its own type (17 when it names none); a graph
 * timer burns out and then expires (policy 1) or goes off; a wall hugger drops when its stick time falls below the
 * fall threshold. A built-in weapon number never reads a graph.
 */
TEST_F(WeaponObj, CustomWeaponFusesFollowTheirGraphs)
{
	// The test answers the graph lookups with these two whatever the weapon number is. That gives
	// the last part its meaning: a built-in rocket has a graph within reach and still must not use
	// it.
	weapon_graph_held_function_t held{};
	held.valid = 1;
	weapon_graph_projectile_runtime_t graph{};
	graph.valid = 1;
	g_WeaponTestHeld = &held;
	g_WeaponTestProjectile = &graph;
	struct Case {
		const char *name;
		// The flag 0x800 marks a steered rocket and 0x40000000 a homing one. Either makes a timer
		// of 0 go off with type 13, while the same timer without a flag, impact or graph timer
		// does nothing.
		u32 heldflags;
		bool impact, timer, hugger;
		s32 impactexp, expirepolicy;
		s16 timer240;
		s32 ticks;
		/* expected */
		std::vector<s32> exptypes;
		bool removed;
		s16 timerafter;
	} cases[] = {
		{"steered rocket armed", 0x800, false, false, false, 0, 0, 5, 1, {}, false, 5},
		{"steered rocket at 0", 0x800, false, false, false, 0, 0, 0, 1, {13}, true, 0},
		{"homing rocket at 0", 0x40000000, false, false, false, 0, 0, 0, 1, {13}, true, 0},
		{"plain projectile at 0", 0, false, false, false, 0, 0, 0, 1, {}, false, 0},
		{"impact of its own type", 0, true, false, false, 9, 0, 0, 1, {9}, true, 0},
		{"impact naming no type", 0, true, false, false, -1, 0, 0, 1, {17}, true, 0},
		{"timer that expires", 0, false, true, false, 0, 1, 8, 2, {}, true, 0},
		{"timer that goes off", 0, false, true, false, 0, 0, 8, 2, {13}, true, 0},
		{"timer still burning", 0, false, true, false, 0, 0, 12, 2, {}, false, 4},
		{"wall hugger drops below its threshold (no record: waits at 2)", 0, false, false, true, 0, 0, 24, 2, {}, false,
			2},
		{"wall hugger above its threshold", 0, false, false, true, 0, 0, 40, 2, {}, false, 32},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		g_Rec = Recorded();
		held.flags = c.heldflags;
		graph.has_impact = c.impact;
		graph.impact_consume_on_hit = c.impact;
		graph.impact_exptype = c.impactexp;
		graph.has_timer = c.timer;
		graph.timer_expire_policy = c.expirepolicy;
		graph.has_wall_hugger = c.hugger;
		// The threshold is in 60ths and the timer in 240ths, so 5 means 20. From 24 the first tick
		// gives 20, which is not below it; the second gives 16, and the hugger drops. From 40 two
		// ticks give 32, and it stays on the wall.
		graph.wall_fall_threshold = 5; // 20 240ths
		weaponobj *w = weapon(WEAPON_CATALOG_FIRST, 0, c.timer240);
		tickFrames(w, c.ticks);
		std::vector<s32> types;
		for (const auto &e : g_Rec.explosions) {
			types.push_back(e.second);
		}
		EXPECT_EQ(types, c.exptypes);
		EXPECT_EQ((w->base.hidden & OBJHFLAG_REMOVE) != 0, c.removed);
		EXPECT_EQ(w->timer240, c.timerafter);
	}

	// A wall hugger with a flight record drops along the graph's fall vector, free of its thrower, armed at 1.
	g_Rec = Recorded();
	graph.has_impact = graph.impact_consume_on_hit = graph.has_timer = 0;
	graph.has_wall_hugger = 1;
	graph.wall_fall_vec[0] = 1;
	graph.wall_fall_vec[1] = -4;
	graph.wall_fall_vec[2] = 2;
	projectile record{};
	prop thrower{};
	// A thrower is set so that letting go of it can be seen. Once loose, the hugger must no longer
	// have an owner in its flight record.
	record.ownerprop = &thrower;
	g_SpareProjectile = &record;
	weaponobj *hugger = weapon(WEAPON_CATALOG_FIRST, 0, 24);
	tickFrames(hugger, 2);
	EXPECT_EQ(hugger->timer240, 1);
	EXPECT_EQ(record.speed.x, 1);
	EXPECT_EQ(record.speed.y, -4);
	EXPECT_EQ(record.speed.z, 2);
	EXPECT_EQ(record.ownerprop, nullptr);
	EXPECT_TRUE(record.flags & PROJECTILEFLAG_AIRBORNE);
	EXPECT_TRUE(record.flags & PROJECTILEFLAG_STICKY);
	EXPECT_EQ(record.obj, &hugger->base);
	tickFrames(hugger, 3);
	EXPECT_EQ(hugger->timer240, 1) << "an armed hugger waits for what it meets";
	EXPECT_TRUE(g_Rec.explosions.empty());
	// Stands in for a contact. A timer of 1 means armed, and 0 tells the next tick to explode.
	hugger->timer240 = 0;
	tickFrames(hugger, 1);
	EXPECT_EQ(g_Rec.explosions.size(), 1u);
	// Takes the local record off the object, pointer and flag together, before it goes out of
	// scope.
	hugger->base.projectile = nullptr;
	hugger->base.hidden &= ~OBJHFLAG_PROJECTILE;
	g_SpareProjectile = nullptr;
	graph.has_wall_hugger = 0;

	// The same graph on a built-in weapon number is never read: a built-in rocket keeps its own rule.
	g_Rec = Recorded();
	held.flags = 0;
	graph.has_impact = graph.impact_consume_on_hit = 1;
	// Type 9 would give away a graph that was read by mistake, because the rocket's own rule gives
	// 13.
	graph.impact_exptype = 9;
	weaponobj *rocket = weapon(WEAPON_ROCKET, 0, 0);
	EXPECT_EQ(weaponGetCustomProjectileGraph(rocket), nullptr);
	tickFrames(rocket, 1);
	ASSERT_EQ(g_Rec.explosions.size(), 1u);
	EXPECT_EQ(g_Rec.explosions[0].second, 13);
	g_WeaponTestHeld = nullptr;
	g_WeaponTestProjectile = nullptr;
}

/* The lookups answer a custom weapon's graphs only when they carry what each asks for. */
TEST_F(WeaponObj, GraphLookupsAnswerOnlyWhatTheGraphCarries)
{
	weapon_graph_held_function_t held{};
	weapon_graph_projectile_runtime_t graph{};
	weapon_graph_entity_runtime_t entity{};
	g_WeaponTestHeld = &held;
	g_WeaponTestProjectile = &graph;
	g_WeaponTestEntity = &entity;
	// A slot beyond the first catalog number and a secondary function, so the lookups are not
	// tried on the simplest pair alone.
	weaponobj *custom = weapon(WEAPON_CATALOG_FIRST + 3, 1, -1);
	weaponobj *builtin = weapon(WEAPON_GRENADE, 0, -1);
	EXPECT_EQ(weaponGetCustomProjectileGraph(custom), &graph);
	EXPECT_EQ(weaponGetEntityGraphForGameplay(custom), &entity);
	EXPECT_EQ(weaponGetCustomProjectileGraph(builtin), nullptr);
	EXPECT_EQ(weaponGetEntityGraphForGameplay(builtin), nullptr);
	EXPECT_EQ(weaponGetContactImpactGraph(custom), nullptr);
	// Two conditions are switched on one after the other: an impact alone is not enough, it must
	// also be consumed on hit. The sticky device below is tested the same way, before and after
	// its flag.
	graph.has_impact = 1;
	EXPECT_EQ(weaponGetContactImpactGraph(custom), nullptr) << "an impact that is not consumed on hit";
	graph.impact_consume_on_hit = 1;
	EXPECT_EQ(weaponGetContactImpactGraph(custom), &graph);
	EXPECT_EQ(weaponGetStickyDeviceGraph(custom), nullptr);
	entity.has_sticky_device = 1;
	EXPECT_EQ(weaponGetStickyDeviceGraph(custom), &entity);
	EXPECT_EQ(weaponGetStickyDeviceGraph(builtin), nullptr);
	g_WeaponTestHeld = nullptr;
	// The entity and projectile pointers are still set here, so the null answer comes from the
	// missing held function alone.
	EXPECT_EQ(weaponGetCustomProjectileGraph(custom), nullptr) << "no held graph, no projectile graph";
	g_WeaponTestProjectile = nullptr;
	g_WeaponTestEntity = nullptr;
}

/*
 * A custom device's entity graph detonates it: a remote signal from its owner (a storm when the graph says so), a
 * timed countdown on the primary function only (going off, or deleting the device), a proximity trigger the owner
 * may be kept from, or a storm alone at the end of its timer. What goes off takes the graph's type (13 when it names
 * none) and is removed.
 */
TEST_F(WeaponObj, CustomDevicesDetonateByTheirEntityGraphs)
{
	weapon_graph_held_function_t held{};
	weapon_graph_entity_runtime_t entity{};
	g_WeaponTestHeld = &held;
	g_WeaponTestEntity = &entity;
	player *pl = st.addPlayer({0, 0, 0});
	prop body{};
	body.type = PROPTYPE_PLAYER;
	enum Kind { REMOTE, TIMED, PROXY, STORM };
	struct Case {
		const char *name;
		Kind kind;
		// What `mode` means depends on the kind: 1 turns a remote signal into a storm, 2 makes a
		// timed device delete itself, and 1 on a proximity trigger spares the owner. An exptype of
		// -1 names no type, which must give 13.
		s32 func, mode, exptype;
		bool signal, near, ownerIsPlayer, deletecarrier;
		s16 timer;
		s32 ticks;
		/* expected */
		std::vector<s32> exptypes;
		s32 storms;
		bool removed;
		s16 timerafter;
	} cases[] = {
		{"remote signal goes off", REMOTE, 0, 0, -1, true, false, false, false, 1, 1, {13}, 0, true, -1},
		{"remote waits armed", REMOTE, 0, 0, -1, false, false, false, false, 9, 3, {}, 0, false, 1},
		{"remote signal starts a storm", REMOTE, 0, 1, -1, true, false, false, true, 1, 1, {}, 1, true, -1},
		{"timed goes off with its type", TIMED, 0, 0, 9, false, false, false, false, 8, 2, {9}, 0, true, -1},
		{"timed on the secondary never counts", TIMED, 1, 0, 9, false, false, false, false, 8, 3, {}, 0, false, 8},
		{"timed that deletes", TIMED, 0, 2, -1, false, false, false, false, 8, 2, {}, 0, true, -1},
		{"proxy arms and a near player sets it off", PROXY, 0, 0, -1, false, true, false, false, 6, 3, {13}, 0, true,
			-1},
		{"proxy armed, the player far", PROXY, 0, 0, -1, false, false, false, false, 6, 3, {}, 0, false, 1},
		{"proxy that spares its owner", PROXY, 0, 1, -1, false, true, true, false, 6, 3, {}, 0, false, 1},
		{"storm alone at its timer's end", STORM, 0, 0, -1, false, false, false, false, 4, 1, {}, 1, false, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		g_Rec = Recorded();
		memset(g_Proxies, 0, sizeof(g_Proxies));
		// Zeroed for each case, so that the device has the one ability its kind switches on below
		// and nothing from the case before.
		entity = weapon_graph_entity_runtime_t{};
		entity.valid = 1;
		entity.armed_exptype = c.exptype;
		entity.storm_delete_carrier = c.deletecarrier;
		switch (c.kind) {
		case REMOTE: entity.has_remote_detonatable = 1; entity.remote_signal_mode = c.mode; break;
		case TIMED: entity.has_timed_detonatable = 1; entity.timed_on_expire_mode = c.mode; break;
		case PROXY: entity.has_proxy_trigger = 1; entity.proxy_owner_filter_mode = c.mode; break;
		case STORM: entity.has_nbomb_storm = 1; break;
		}
		weaponobj *w = weapon(WEAPON_CATALOG_FIRST, c.func, c.timer, {1000, 0, 1000});
		setOwner(w, 0);
		// 100 units from the device, or 4000. In the cases where the player is neither near nor
		// the owner to be spared, it gets no prop at all.
		body.pos = {1000, 0, c.near ? 1100.0f : 5000.0f};
		pl->prop = c.ownerIsPlayer || c.near ? &body : nullptr;
		// Presses are a bit mask by player number, so player 1 is 1 << 1, and the device is given
		// to owner 1 below. The weapon number sent is the catalog slot after the device's own, and
		// the device still has to answer.
		g_PlayersDetonatingMines = c.signal ? 1 << 1 : 0;
		g_PlayersDetonatingWeaponnum[1] = c.signal ? WEAPON_CATALOG_FIRST + 1 : -1;
		if (c.signal) {
			setOwner(w, 1);
		}
		tickFrames(w, c.ticks);
		std::vector<s32> types;
		for (const auto &e : g_Rec.explosions) {
			types.push_back(e.second);
		}
		EXPECT_EQ(types, c.exptypes);
		EXPECT_EQ((s32)g_Rec.storms.size(), c.storms);
		EXPECT_EQ((w->base.hidden & OBJHFLAG_REMOVE) != 0, c.removed);
		EXPECT_EQ(w->timer240, c.timerafter);
	}
	g_PlayersDetonatingMines = 0;
	g_PlayersDetonatingWeaponnum[1] = -1;
	// `body` is a local, so the stage's player must not keep it.
	pl->prop = nullptr;
	g_WeaponTestHeld = nullptr;
	g_WeaponTestEntity = nullptr;
}

/*
 * A custom weapon whose graph has a sticky device lands as the built-in devices do, invincible, not knocked off by
 * shots and immune to gunfire, unless its graph lets it be shot; a hidden one lands invisible. Without a sticky
 * device it lands as it is.
 */
TEST_F(WeaponObj, ACustomStickyDeviceLandsAsItsGraphSays)
{
	weapon_graph_held_function_t held{};
	weapon_graph_entity_runtime_t entity{};
	g_WeaponTestHeld = &held;
	g_WeaponTestEntity = &entity;
	// Masks for the bits compared below. Landing may change other flags, so the test looks at
	// these alone.
	constexpr u32 kShotProof = 0x20000 | 0x400000, kImmune = 0x4000, kInvisible = 0x80000;
	struct Case {
		bool sticky, shootable, hidden;
		u32 flags, flags2;
	} cases[] = {
		{true, false, false, kShotProof, kImmune},
		{true, true, false, 0, 0},
		{true, false, true, kShotProof, kImmune | kInvisible},
		{false, false, true, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.sticky << c.shootable << c.hidden);
		// The last case asks for a hidden device but has no sticky device: the hidden setting must
		// then have no effect.
		entity.has_sticky_device = c.sticky;
		entity.sticky_disable_shootable = c.shootable;
		entity.sticky_visible_hidden = c.hidden;
		weaponobj *w = weapon(WEAPON_CATALOG_FIRST, 0, -1);
		coord pos = w->base.prop->pos, normal = {{{0, 1, 0}}};
		s32 embedded = 0;
		// Landing on the ground, with no prop to stick to. An embedding left over from another
		// test would change what objLand does.
		g_EmbedProp = nullptr;
		objLand(w->base.prop, &pos, &normal, &embedded);
		EXPECT_EQ(w->base.flags & kShotProof, c.flags);
		EXPECT_EQ(w->base.flags2 & (kImmune | kInvisible), c.flags2);
	}
	g_WeaponTestHeld = nullptr;
	g_WeaponTestEntity = nullptr;
}

/*
 * An owner who died this frame: a custom device whose entity graph cleans up goes off at its next fuse step
 * ("explode") or goes away ("delete"); another owner's device is left alone.
 */
TEST_F(WeaponObj, OwnerDeathCleansUpAfterTheOwnersCustomDevices)
{
	weapon_graph_held_function_t held{};
	weapon_graph_entity_runtime_t entity{};
	entity.has_owner_cleanup = 1;
	g_WeaponTestHeld = &held;
	g_WeaponTestEntity = &entity;
	weaponobj *mine = weapon(WEAPON_CATALOG_FIRST, 0, 40);
	weaponobj *other = weapon(WEAPON_CATALOG_FIRST, 0, 40);
	setOwner(mine, 1);
	setOwner(other, 2);
	// A bit mask by owner number: owner 1 has just died, and owner 2, who has the other device,
	// has not. SetUp does not clear it, so the test does at its end.
	g_PlayersOwnerCleanupPending = 1 << 1;
	snprintf(entity.owner_death_behavior, sizeof(entity.owner_death_behavior), "explode");
	tickFrames(mine, 1);
	tickFrames(other, 1);
	// "explode" does not explode in the same tick. It sets the timer from 40 to 0, and a later
	// fuse step acts on that. The other device stays at exactly 40, as its graph has no timer to
	// count down.
	EXPECT_EQ(mine->timer240, 0);
	EXPECT_EQ(other->timer240, 40);
	snprintf(entity.owner_death_behavior, sizeof(entity.owner_death_behavior), "delete");
	weaponobj *gone = weapon(WEAPON_CATALOG_FIRST, 0, 40);
	setOwner(gone, 1);
	tickFrames(gone, 1);
	EXPECT_NE(gone->base.hidden & OBJHFLAG_REMOVE, 0u);
	EXPECT_EQ(other->base.hidden & OBJHFLAG_REMOVE, 0u);
	g_PlayersOwnerCleanupPending = 0;
	g_WeaponTestHeld = nullptr;
	g_WeaponTestEntity = nullptr;
}

// [SECTION] proximity

TEST_F(WeaponObj, ProximityTriggerRangesByWeapon)
{
	struct Case {
		// The distances lie just inside and just outside each range: 249 and 251 around the mine's
		// 250, 350 and 355 for the Dragon. With arg1 at 0 a mine still reacts, but a grenade 100
		// away does not.
		s32 weaponnum, func;
		f32 dist;
		s32 arg1;
		bool fires;
	} cases[] = {
		{WEAPON_PROXIMITYMINE, 0, 249, 1, true},
		{WEAPON_PROXIMITYMINE, 0, 251, 1, false},
		{WEAPON_PROXIMITYMINE, 0, 249, 0, true},
		{WEAPON_DRAGON, 1, 350, 1, true},
		{WEAPON_DRAGON, 1, 355, 1, false},
		{WEAPON_GRENADE, 1, 100, 0, false},
		{WEAPON_GRENADE, 1, 100, 1, true},
	};
	for (const Case &c : cases) {
		memset(g_Proxies, 0, sizeof(g_Proxies));
		weaponobj *w = weapon(c.weaponnum, c.func, 5, {1000, 0, 1000});
		// Arming and registering happen in the same tick. The coordinate check below goes through
		// the table, so a device that is not registered could not be triggered by it.
		tickFrames(w, 1); // 5 -> 1: armed and registered
		ASSERT_EQ(w->timer240, 1);
		ASSERT_EQ(g_Proxies[0], w->base.prop);
		coord at = {1000 + c.dist, 0, 1000};
		coordTriggerProxies(&at, c.arg1);
		// Triggering only sets the timer to 0; the explosion itself is left to the device's next
		// tick.
		EXPECT_EQ(w->timer240 == 0, c.fires) << c.weaponnum << " at " << c.dist << " arg1 " << c.arg1;
		weaponUnregisterProxy(w);
		EXPECT_EQ(g_Proxies[0], nullptr);
	}
}

TEST_F(WeaponObj, PlayerNearAnArmedGrenadeProxyTriggersItInTheTick)
{
	weaponobj *w = weapon(WEAPON_GRENADE, 1, 1, {1000, 0, 1000});
	player *pl = st.addPlayer({0, 0, 0});
	prop body{};
	body.type = PROPTYPE_PLAYER;
	// 240 units away, just inside the range. The device starts out armed, with its timer at 1.
	body.pos = {1000, 0, 1240};
	pl->prop = &body;
	// This tick notices the player and sets the timer to 0. The explosion comes one tick later,
	// and the timer then goes to -1 so that it happens once.
	tickFrames(w, 1);
	EXPECT_EQ(w->timer240, 0);
	tickFrames(w, 1);
	ASSERT_EQ(g_Rec.explosions.size(), 1u);
	EXPECT_EQ(w->timer240, -1);
	pl->prop = nullptr;
}

TEST_F(WeaponObj, DeviceWhoseExplosionFailsRetriesNextTick)
{
	g_Rec.explodeok = 0;
	weaponobj *w = weapon(WEAPON_DRAGON, 1, 0);
	// Two failed ticks must give two attempts, with the timer left at 0 as the request to try
	// again. When the third attempt succeeds, the timer goes to -1 and the device is removed.
	tickFrames(w, 2);
	EXPECT_EQ(g_Rec.explosions.size(), 2u);
	EXPECT_EQ(g_Rec.explosions[0].second, 23);
	EXPECT_EQ(w->timer240, 0);
	EXPECT_FALSE(w->base.hidden & OBJHFLAG_REMOVE);
	g_Rec.explodeok = 1;
	tickFrames(w, 1);
	EXPECT_EQ(w->timer240, -1);
	EXPECT_TRUE(w->base.hidden & OBJHFLAG_REMOVE);
}

TEST_F(WeaponObj, FullProxyTableLeavesTheDeviceArmed)
{
	std::vector<weaponobj *> mines;
	// One mine more than the table has places. The last must still arm, at 1, but without an
	// entry, and it must not push out one that is already registered.
	for (s32 i = 0; i < WEAPON_MAX_PROXIES + 1; i++) {
		mines.push_back(weapon(WEAPON_PROXIMITYMINE, 0, 2, {100.0f + i, 0, 100}));
		tickFrames(mines.back(), 1);
	}
	EXPECT_EQ(mines.back()->timer240, 1);
	for (prop *p : g_Proxies) {
		EXPECT_NE(p, mines.back()->base.prop);
	}
}

// [SECTION] remote detonation

TEST_F(WeaponObj, RemoteMinesAnswerOnlyTheirOwnersDetonator)
{
	struct Case {
		bool coop;
		// Without co-op a mine answers its own owner's button alone. In co-op a mine with owner
		// number 2 answers either player, while one of owner 1 still waits for player 1: the last
		// two rows differ only in who presses.
		u32 owner0, owner1;
		s32 presser;
		bool fires0, fires1;
	} cases[] = {
		{false, 0, 1, 1, false, true},
		{false, 0, 1, 0, true, false},
		{true, 2, 1, 0, true, false},
		{true, 2, 1, 1, true, true},
	};
	for (const Case &c : cases) {
		g_Vars.coopplayernum = c.coop ? 1 : -1;
		// The press is a bit that stays set, so one left from the case before would set off mines
		// that should wait.
		g_PlayersDetonatingMines = 0;
		weaponobj *a = weapon(WEAPON_REMOTEMINE, 0, 1);
		weaponobj *b = weapon(WEAPON_REMOTEMINE, 0, 1);
		setOwner(a, c.owner0);
		setOwner(b, c.owner1);
		playerActivateRemoteMineDetonator(c.presser, WEAPON_REMOTEMINE);
		EXPECT_EQ(g_PlayersDetonatingWeaponnum[c.presser], WEAPON_REMOTEMINE);
		g_Rec.explosions.clear();
		tickFrames(a, 1);
		tickFrames(b, 1);
		// Both signs are required: an explosion recorded for this mine's own prop and a spent
		// timer. Checking the prop matters because the two mines share one record.
		auto exploded = [](weaponobj *w) {
			for (auto &e : g_Rec.explosions) {
				if (e.first == w->base.prop) {
					return w->timer240 == -1;
				}
			}
			return false;
		};
		EXPECT_EQ(exploded(a), c.fires0) << "presser " << c.presser;
		EXPECT_EQ(exploded(b), c.fires1) << "presser " << c.presser;
		EXPECT_EQ(a->timer240 == 1, !c.fires0);
	}
	// SetUp does not touch this number, so co-op has to be switched off again for the tests that
	// follow.
	g_Vars.coopplayernum = -1;
}

TEST_F(WeaponObj, RemoteMineOnItsOwnersBodyIgnoresTheDetonator)
{
	player *pl = st.addPlayer({0, 0, 0});
	prop body{};
	body.type = PROPTYPE_PLAYER;
	pl->prop = &body;
	weaponobj *w = weapon(WEAPON_REMOTEMINE, 0, 1);
	setOwner(w, 0);
	// The mine hangs on the body of its own owner. Such a mine must ignore the press and stay
	// armed, although owner and weapon number both match.
	w->base.prop->parent = &body;
	playerActivateRemoteMineDetonator(0, WEAPON_REMOTEMINE);
	tickFrames(w, 1);
	EXPECT_EQ(w->timer240, 1);
	EXPECT_TRUE(g_Rec.explosions.empty());
	w->base.prop->parent = nullptr;
	pl->prop = nullptr;
}

TEST_F(WeaponObj, RemoteMineArmsAtOneAndWaits)
{
	weaponobj *w = weapon(WEAPON_REMOTEMINE, 0, 6);
	// The timer goes from 6 to 2 and then stops at 1 instead of passing below 0. The further ticks
	// show that an armed mine keeps that value without a signal.
	tickFrames(w, 5);
	EXPECT_EQ(w->timer240, 1);
	EXPECT_TRUE(g_Rec.explosions.empty());
}

// [SECTION] bolts and fading

TEST_F(WeaponObj, LandedBoltQuiversAboutItsTipWithShrinkingSwings)
{
	weaponobj *w = weapon(WEAPON_BOLT, 0, 4, {800, 0, 800});
	const coord tip0 = {800, 0, 800 + 20};
	f32 prevyaw = 0;
	// A landed bolt's timer falls by 1 a tick, not by 4. Three ticks take it from 4 to 1, where
	// the quivering ends.
	for (s32 timer = 4; timer > 1; timer--) {
		tickFrames(w, 1);
		const f32(&r)[3][3] = w->base.realrot;
		const f32 yaw = (f32)std::atan2((double)r[2][0], (double)r[2][2]);
		const s32 e = timer - 1;
		// Each swing goes from one side of rest to the other: it takes back the last offset, timer
		// / 12, and adds the next, e / 12, in units of about 1.5 degrees. For timer 4 that is 7/12
		// of 0.02618, or 0.0153, negative because e = 3 is odd; for timer 3 it is 5/12, or 0.0109,
		// the other way. Above e = 11 there is no earlier offset to take back.
		f32 angle = (f32)e / 12 * 0.02617994f + (e <= 11 ? (f32)timer / 12 * 0.02617994f : 0);
		if (e & 1) {
			angle = -angle;
		}
		EXPECT_NEAR(yaw - prevyaw, angle, 1e-4) << timer;
		prevyaw = yaw;
		const prop *p = w->base.prop;
		// The tip is the prop's position plus 20 along the model's z axis. It must stay put, so
		// the tick has to move the prop whenever it turns it.
		EXPECT_NEAR(p->pos.x + r[2][0] * 20, tip0.x, 1e-3);
		EXPECT_NEAR(p->pos.z + r[2][2] * 20, tip0.z, 1e-3);
	}
	EXPECT_EQ(w->timer240, 1);
}

TEST_F(WeaponObj, TwentyFirstFadingCapableWeaponOnScreenFadesOverSixtyTicks)
{
	std::vector<weaponobj *> ws;
	for (s32 i = 0; i < 21; i++) {
		weaponobj *w = weapon(WEAPON_CYCLONE, 0, -1, {100.0f + 10 * i, 0, 100});
		// A weapon counts towards the limit here because it may fade and is on screen; both flags
		// are set by hand. The tally starts at 0 in SetUp, so 20 weapons fit and the one ticked
		// last is over the limit.
		w->base.flags3 |= OBJFLAG3_CANFADEOUT;
		w->base.prop->flags |= PROPFLAG_ONSCREEN;
		ws.push_back(w);
	}
	for (weaponobj *w : ws) {
		tickFrames(w, 1);
	}
	for (s32 i = 0; i < 20; i++) {
		EXPECT_FALSE(ws[i]->base.flags3 & OBJFLAG3_FADINGOUT) << i;
	}
	weaponobj *last = ws[20];
	EXPECT_TRUE(last->base.flags3 & OBJFLAG3_FADINGOUT);
	EXPECT_FALSE(last->base.flags3 & OBJFLAG3_CANFADEOUT);
	EXPECT_EQ(last->fadeouttimer60, 60);
	// The timer starts at 60 in the tick that begins the fade and then falls by 1 a tick. After 59
	// ticks it is at 1 and the weapon is still there; the 60th removes it.
	tickFrames(last, 59);
	EXPECT_FALSE(last->base.hidden & OBJHFLAG_REMOVE);
	tickFrames(last, 1);
	EXPECT_TRUE(last->base.hidden & OBJHFLAG_REMOVE);
}

// [SECTION] characters, hands and muzzle flash

/* A character on a skeleton with hand parts 3 and 5, the Zozevo's 2 and 3, and head part 6. */
class WeaponHands : public WeaponObj {
protected:
	void SetUp() override
	{
		// The base clears the shared weapon state first. The skeletons, models and pools below are
		// added on top of it.
		WeaponObj::SetUp();
		g_SkelChr = &skelchr;
		g_SkelZozevo = &skelzozevo;
		g_SkelChrGun = &skelgun;
		body.plainPart(2).plainPart(3).plainPart(5).plainPart(6);
		gunfire.rwPart(0, MODELNODETYPE_CHRGUNFIRE).rwPart(2, MODELNODETYPE_TOGGLE).skeleton(&skelgun);
		// The index is the model number: 0 has no definition, 1 is the gun and 2 the hat. The last
		// column is the scale with 4096 as 1, so the hat is drawn at half size.
		modelstate rows[3] = {};
		rows[1] = {gun.def(), 0, 4096};
		rows[2] = {hatmodel.def(), 0, 2048};
		modeldefSetModelStates(rows, 3);
		slots.assign(4, weaponobj{});
		// The global pools point into the fixture's vectors. A test that resizes one must set the
		// pointer and the count again, as the player drop test does.
		g_WeaponSlots = slots.data();
		g_MaxWeaponSlots = (s32)slots.size();
		g_NextWeaponSlot = 0;
		hats.assign(3, hatobj{});
		g_HatSlots = hats.data();
		g_MaxHatSlots = (s32)hats.size();
		g_NextHatSlot = 0;
	}

	// The pools, skeletons and models belong to the fixture, so the globals must let go of them
	// before its members are destroyed.
	void TearDown() override
	{
		g_WeaponSlots = nullptr;
		g_MaxWeaponSlots = 0;
		g_HatSlots = nullptr;
		g_MaxHatSlots = 0;
		g_SkelChr = g_SkelZozevo = g_SkelChrGun = nullptr;
		modeldefSetModelStates(nullptr, 0);
	}

	chrdata *character(skeleton *skel, bool simulant = false)
	{
		// Held through unique_ptr, so a character keeps its address when the vector grows; its
		// prop points back at it.
		chrs.push_back(std::make_unique<chrdata>());
		chrdata *chr = chrs.back().get();
		memset((void *)chr, 0, sizeof(*chr));
		chr->chrnum = (s16)(10 + chrs.size());
		// The skeleton is set on the one body model that the characters share. A test should be
		// done with a character before it makes one on a different skeleton.
		body.skeleton(skel);
		chr->model = modelmgrInstantiateModelWithoutAnim(body.def());
		chr->prop = propAllocate();
		chr->prop->type = PROPTYPE_CHR;
		chr->prop->chr = chr;
		chr->prop->pos = {300, 0, 300};
		propActivate(chr->prop);
		// What makes a character a simulant here is a non-null aibot. It points to 32 zero bytes
		// and not to a whole record, so these tests must keep to code that does not read far into
		// it.
		chr->aibot = simulant ? (struct aibot *)&aibotstorage : nullptr;
		return chr;
	}

	skeleton skelchr{1, 0, nullptr}, skelzozevo{2, 0, nullptr}, skelgun{3, 0, nullptr}, skelother{4, 0, nullptr};
	u64 aibotstorage[4] = {};
	ObjModel body{ObjBox{-20, 20, 0, 180, -20, 20}};
	ObjModel gunfire{ObjBox{-5, 5, -5, 5, -20, 20}};
	ObjModel hatmodel{ObjBox{-10, 10, 0, 10, -10, 10}};
	std::vector<weaponobj> slots;
	std::vector<hatobj> hats;
	std::vector<std::unique_ptr<chrdata>> chrs;
};

TEST_F(WeaponHands, SecondGunIntoAFullHandFailsForAGuardAndReplacesASimulantsGun)
{
	for (bool simulant : {false, true}) {
		chrdata *chr = character(&skelchr, simulant);
		prop *first = weaponCreateForChr(chr, 1, WEAPON_CYCLONE, 0, nullptr, nullptr);
		ASSERT_NE(first, nullptr);
		EXPECT_EQ(first->type, PROPTYPE_WEAPON);
		EXPECT_EQ(chr->weapons_held[0], first);
		EXPECT_EQ(first->parent, chr->prop);
		EXPECT_EQ(first->weapon->base.pad, chr->chrnum);
		EXPECT_EQ(first->weapon->base.flags & OBJFLAG_OWNEDBYCHR, (u32)OBJFLAG_OWNEDBYCHR);
		EXPECT_EQ(first->weapon->base.model->attachedtonode, modelGetPart(chr->model->definition, 3));
		// The right hand is already taken. A guard's request must fail and leave the first gun as
		// it was; a simulant's succeeds, and the first gun is marked for removal instead of being
		// left without a holder.
		prop *second = weaponCreateForChr(chr, 1, WEAPON_VOZ150, 0, nullptr, nullptr);
		if (simulant) {
			ASSERT_NE(second, nullptr);
			EXPECT_EQ(chr->weapons_held[0], second);
			EXPECT_TRUE(first->weapon->base.hidden & OBJHFLAG_REMOVE);
		} else {
			EXPECT_EQ(second, nullptr);
			EXPECT_EQ(chr->weapons_held[0], first);
			EXPECT_FALSE(first->weapon->base.hidden & OBJHFLAG_REMOVE);
		}
	}
}

/* The AI's drop: the weapon object's prop hangs on the character with a 720 (240ths) timer, marked to drop. */
TEST_F(WeaponHands, ADroppedItemHangsOnTheCharacterWithItsTimerSet)
{
	chrdata *chr = character(&skelchr);
	g_Drop = DropWorld();
	ASSERT_EQ(1, chrDropItem(chr, 1, WEAPON_GRENADE));
	// The second value is false: the item was not held when it was marked, so its out-of-hand flag
	// is not set. 720 in the timer is three seconds.
	EXPECT_EQ(g_Drop.marked, (std::vector<std::pair<u32, bool>>{{1u, false}})) << "marked dropped with reason 1";
	prop *item = chr->prop->child;
	ASSERT_NE(item, nullptr);
	EXPECT_EQ(item->type, PROPTYPE_WEAPON);
	EXPECT_EQ(item->parent, chr->prop);
	ASSERT_NE(item->weapon, nullptr);
	EXPECT_EQ(item->weapon->gunsettings.weaponnum, WEAPON_GRENADE);
	EXPECT_EQ(item->weapon->timer240, 720);
	EXPECT_TRUE(chr->hidden & CHRH_DROPITEMS);

	// The timer of any other prop is left alone.
	prop other{};
	other.type = PROPTYPE_CHR;
	// A prop that is not a weapon, and no prop at all. Neither call has a result to check; they
	// must simply return without touching anything.
	propSetTimer240(&other, 5);
	propSetTimer240(nullptr, 5);
	// Model number 77 lies outside the three rows set up by the fixture, so there is no definition
	// to build an item from and the drop reports 0.
	EXPECT_EQ(0, chrDropItem(chr, 77, WEAPON_GRENADE)) << "a model number without a definition";
}

TEST_F(WeaponHands, HandPartsBySkeletonAndDualPairs)
{
	struct Case {
		skeleton *skel;
		s32 rightpart, leftpart; /* -1: refused */
	} cases[] = {
		{&skelchr, 3, 5},
		{&skelzozevo, 2, 3},
		{&skelother, -1, -1},
	};
	for (const Case &c : cases) {
		chrdata *chr = character(c.skel);
		// Both guns carry the dual flag and the second also the left-hand flag. The second is the
		// one that finds its partner in the other hand, and the link has to be made in both
		// directions.
		prop *right = weaponCreateForChr(chr, 1, WEAPON_CYCLONE, OBJFLAG_WEAPON_ISDUAL, nullptr, nullptr);
		prop *left = weaponCreateForChr(chr, 1, WEAPON_CYCLONE, OBJFLAG_WEAPON_ISDUAL | OBJFLAG_WEAPON_LEFTHANDED,
			nullptr, nullptr);
		// On an unknown skeleton there is no hand part to hang a gun on. Both requests fail, and
		// the hand must not keep a pointer to a gun that was refused.
		if (c.rightpart < 0) {
			EXPECT_EQ(right, nullptr);
			EXPECT_EQ(left, nullptr);
			EXPECT_EQ(chr->weapons_held[0], nullptr);
			continue;
		}
		ASSERT_NE(right, nullptr);
		ASSERT_NE(left, nullptr);
		EXPECT_EQ(right->weapon->base.model->attachedtonode, modelGetPart(chr->model->definition, c.rightpart));
		EXPECT_EQ(left->weapon->base.model->attachedtonode, modelGetPart(chr->model->definition, c.leftpart));
		EXPECT_EQ(chr->weapons_held[1], left);
		EXPECT_EQ(right->weapon->dualweapon, left->weapon);
		EXPECT_EQ(left->weapon->dualweapon, right->weapon);
		EXPECT_EQ(left->weapon->dualweaponnum, WEAPON_CYCLONE);
		// Hand 1 is the left one, so it is the left gun that must be marked for removal.
		weaponDeleteFromChr(chr, 1);
		EXPECT_TRUE(left->weapon->base.hidden & OBJHFLAG_REMOVE);
	}
}

TEST_F(WeaponHands, MuzzleFlashShowsBothPartsAndFlashesTheRoomOnce)
{
	auto *w = (weaponobj *)st.record(OBJTYPE_WEAPON);
	prop *p = st.make(&w->base, gunfire, {100, 0, 100});
	p->type = PROPTYPE_WEAPON;
	EXPECT_EQ(weaponIsGunfireVisible(p), 0);
	weaponSetGunfireVisible(p, 1, 1);
	EXPECT_EQ(weaponIsGunfireVisible(p), 1);
	auto *rw2 = (modelrwdata_toggle *)modelGetNodeRwData(w->base.model, modelGetPart(gunfire.def(), 2));
	EXPECT_EQ(rw2->visible, 1);
	// Only the change from hidden to shown lights the room. This second call finds the flash
	// already showing, and the one after it hides it, so the record still has a single entry.
	weaponSetGunfireVisible(p, 1, 1);
	weaponSetGunfireVisible(p, 0, 1);
	EXPECT_EQ(weaponIsGunfireVisible(p), 0);
	EXPECT_EQ(rw2->visible, 0);
	EXPECT_EQ(g_Rec.flashes, std::vector<s32>{1});
	// With -1 as the last argument the flash is shown without lighting a room, so the count stays
	// at 1.
	weaponSetGunfireVisible(p, 1, -1);
	EXPECT_EQ(g_Rec.flashes.size(), 1u);

	// Another skeleton has no flash.
	auto *plain = (weaponobj *)st.record(OBJTYPE_WEAPON);
	// This model does not have the gunfire skeleton. The request to show must be ignored, and the
	// query answers 0.
	prop *q = st.make(&plain->base, gun, {200, 0, 100});
	q->type = PROPTYPE_WEAPON;
	weaponSetGunfireVisible(q, 1, 1);
	EXPECT_EQ(weaponIsGunfireVisible(q), 0);
}

// [SECTION] slot searches

TEST_F(WeaponHands, FullWeaponPoolTakesOffScreenThenRingOrderAndNeverAFlyingOrHeldWeapon)
{
	for (weaponobj &w : slots) {
		w.base.type = OBJTYPE_WEAPON;
		w.base.modelnum = 1;
		w.dualweaponnum = -1;
		ASSERT_NE(func0f08ae0c(&w, gun.def()), nullptr);
		w.base.prop->flags |= PROPFLAG_ONSCREEN;
		propActivate(w.base.prop);
	}
	// Slot 0 is in flight and slot 3 is flagged as not reusable. From slot 3 the ring goes 3, 0,
	// 1, so slot 1 is the first that may be taken, and the search then resumes at 2. Both
	// protected slots must still have their props at the end.
	slots[0].base.hidden |= OBJHFLAG_PROJECTILE;
	slots[3].base.flags |= OBJFLAG_NOTREUSABLE;
	g_NextWeaponSlot = 3;
	// All on screen: the first reusable in ring order from slot 3 is slot 1.
	EXPECT_EQ(weaponCreate(0, 0, nullptr), &slots[1]);
	EXPECT_EQ(slots[1].base.prop, nullptr);
	EXPECT_EQ(g_NextWeaponSlot, 2);
	// A free slot is taken at once, unless a prop must be reused.
	EXPECT_EQ(weaponCreate(1, 0, nullptr), &slots[2]);
	// Slots 1 and 2 get props again, so the pool is full once more. Only slot 1 is flagged as on
	// screen, which must matter more than slot 1 being first in the ring.
	ASSERT_NE(func0f08ae0c(&slots[1], gun.def()), nullptr);
	ASSERT_NE(func0f08ae0c(&slots[2], gun.def()), nullptr);
	slots[1].base.prop->flags |= PROPFLAG_ONSCREEN;
	g_NextWeaponSlot = 1;
	// Slot 2 was never on screen: preferred over slot 1.
	EXPECT_EQ(weaponCreate(0, 0, nullptr), &slots[2]);
	EXPECT_EQ(g_NextWeaponSlot, 3);
	EXPECT_NE(slots[0].base.prop, nullptr);
	EXPECT_NE(slots[3].base.prop, nullptr);
	// An empty pool must give null and not look at a slot.
	g_MaxWeaponSlots = 0;
	EXPECT_EQ(weaponCreate(0, 0, nullptr), nullptr);
}

TEST_F(WeaponHands, FullHatPoolTakesTheHatAtTheNextSlot)
{
	for (hatobj &h : hats) {
		h.type = OBJTYPE_HAT;
		h.modelnum = 2;
		ASSERT_NE(objInit(&h, hatmodel.def(), nullptr, nullptr), nullptr);
		// With every hat flagged as seen in the last frame, none can be preferred for being out of
		// sight, and the ring position decides.
		h.prop->flags |= PROPFLAG_ONSCREENLASTFRAME;
	}
	g_NextHatSlot = 2;
	chrdata *chr = character(&skelchr);
	prop *p = hatCreateForChr(chr, 2, 0);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(p->obj, &hats[2]);
	// Slot 2 was the last of three, so the next position wraps to 0. The hat goes into the third
	// entry of weapons_held, after the two hands.
	EXPECT_EQ(g_NextHatSlot, 0);
	EXPECT_EQ(chr->weapons_held[2], p);
	EXPECT_EQ(p->parent, chr->prop);
	EXPECT_EQ(hats[2].model->attachedtonode, modelGetPart(chr->model->definition, 6));
	// The model number used here is not one of the known hats, so its type is -1.
	EXPECT_EQ(hatGetType(p), -1);
}

TEST_F(WeaponHands, HatScaleIsExtraScaleTimesModelScale)
{
	chrdata *chr = character(&skelchr);
	hatobj *h = &hats[0];
	h->type = OBJTYPE_HAT;
	h->modelnum = 2;
	h->extrascale = 128;
	prop *p = hatLoadAndApplyToChr(h, chr);
	ASSERT_NE(p, nullptr);
	// 128 / 256 from the extra scale times 2048 / 4096 from the model's row gives 0.5 * 0.5 =
	// 0.25.
	EXPECT_FLOAT_EQ(h->model->scale, 0.25f);
}

TEST_F(WeaponHands, HatOnAnotherSkeletonLeavesNothingBehind)
{
	chrdata *chr = character(&skelother);
	// Counted after the character is made, because the character takes a prop itself. The refused
	// hat must give back any prop it took, or the free list would come out shorter.
	const s32 freebefore = [] {
		s32 n = 0;
		for (prop *p = g_Vars.freeprops; p; p = p->next) {
			n++;
		}
		return n;
	}();
	EXPECT_EQ(hatCreateForChr(chr, 2, 0), nullptr);
	s32 freeafter = 0;
	for (prop *p = g_Vars.freeprops; p; p = p->next) {
		freeafter++;
	}
	EXPECT_EQ(freeafter, freebefore);
	for (hatobj &h : hats) {
		EXPECT_EQ(h.prop, nullptr);
	}
	EXPECT_EQ(chr->weapons_held[2], nullptr);
}

TEST_F(WeaponHands, FlyingAmmoCrateIsNeverReused)
{
	std::vector<ammocrateobj> crates(2);
	g_AmmoCrates = crates.data();
	g_MaxAmmoCrates = 2;
	// The crates have no props yet, so the first one is free and is handed out without a search
	// for one to reuse.
	EXPECT_EQ(ammocrateAllocate(), &crates[0]);
	for (ammocrateobj &c : crates) {
		c.base.type = OBJTYPE_AMMOCRATE;
		ASSERT_NE(objInit(&c.base, gun.def(), nullptr, nullptr), nullptr);
		c.base.prop->flags |= PROPFLAG_ONSCREEN;
	}
	// Crate 0 is now in flight, so crate 1 is taken although it is on screen, and its old prop is
	// released. With both in flight there is nothing to take, and the answer is null.
	crates[0].base.hidden |= OBJHFLAG_PROJECTILE;
	EXPECT_EQ(ammocrateAllocate(), &crates[1]);
	EXPECT_EQ(crates[1].base.prop, nullptr);
	ASSERT_NE(objInit(&crates[1].base, gun.def(), nullptr, nullptr), nullptr);
	crates[1].base.hidden |= OBJHFLAG_PROJECTILE;
	EXPECT_EQ(ammocrateAllocate(), nullptr);
	// The crates are locals of this test and TearDown does not reset this pool, so the globals are
	// cleared here.
	g_AmmoCrates = nullptr;
	g_MaxAmmoCrates = 0;
}

// [SECTION] player drops

TEST_F(WeaponHands, PlayerDropsItsInventoryButKeepsWhatMayNotBeDropped)
{
	struct Case {
		bool coop;
		s32 netmode;
		std::vector<s32> dropped, removed;
	} cases[] = {
		{false, 0, {WEAPON_VOZ150, WEAPON_CYCLONE}, {}},
		{true, 0, {WEAPON_VOZ150}, {WEAPON_VOZ150, WEAPON_CYCLONE}},
		{false, 2, {}, {}},
	};
	// The fixture's four slots are too few: over the three cases there are three guns in hand and
	// three drops. With 16 no weapon has to be reused in the middle of the test.
	slots.assign(16, weaponobj{});
	g_WeaponSlots = slots.data();
	g_MaxWeaponSlots = (s32)slots.size();
	for (const Case &c : cases) {
		g_Drop = DropWorld();
		g_Drop.held = {WEAPON_CYCLONE, WEAPON_VOZ150, WEAPON_DATAUPLINK};
		g_Drop.nodrop = {WEAPON_DATAUPLINK};
		g_Drop.critical = {WEAPON_CYCLONE};
		g_Vars.coopplayernum = c.coop ? 1 : -1;
		g_NetMode = c.netmode;
		chrdata *chr = character(&skelchr);
		chr->prop->type = PROPTYPE_PLAYER;
		player *pl = g_Vars.players[0] ? g_Vars.players[0] : st.addPlayer({0, 0, 0});
		pl->prop = chr->prop;
		prop *inhand = weaponCreateForChr(chr, 1, WEAPON_CYCLONE, 0, nullptr, nullptr);
		ASSERT_NE(inhand, nullptr);
		currentPlayerDropAllItems();
		for (const auto &m : g_Drop.marked) {
			EXPECT_EQ(m.first, 1u);
			EXPECT_TRUE(m.second) << "dropped out of the hand";
		}
		// The gun in the hand is deleted in all three cases, even where nothing is dropped. What
		// falls is a separate object made from the inventory.
		EXPECT_TRUE(inhand->weapon->base.hidden & OBJHFLAG_REMOVE);
		EXPECT_EQ(g_Drop.dropped, c.dropped) << "coop " << c.coop << " netmode " << c.netmode;
		EXPECT_EQ(g_Drop.removed, c.removed) << "coop " << c.coop << " netmode " << c.netmode;
		pl->prop = nullptr;
	}
	// These two globals are not reset by SetUp, so they are put back for the tests that follow.
	g_NetMode = 0;
	g_Vars.coopplayernum = -1;
}

} // namespace
