/*
 * Object damage on the small object stage with the real object code: the
 * counter, destruction by model, the network roles, the per-type rules,
 * explosion trees, linked scenery, padlocks and deformation. Explosions,
 * objective records, dropping, falling, gas, shards and the damage message
 * are answered and recorded here (link wraps).
 */
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "game/objdamage.h"
#include "game/vtxstore.h"
#include "lib/mema.h"
#include "lib/pathblocker.h"
#include "log_fixture.h"
#include "net.h"
#include "obj_fixture.h"
#include "props/objdamage_local.h"
#include "props/propshot_local.h"

using namespace qvtest;

namespace {

// What the link wraps saw during one test stage. The wraps are plain C functions with no context
// argument, so they all write to the one global g_Rec, and DamageStage empties it when it is
// built.
struct Recorded {
	struct Explosion {
		s32 kind; /* 0 complex, 1 simple, 2 with scorch */
		s32 type;
		s32 playernum;
	};
	std::vector<Explosion> explosions;
	// One list for several kinds of call, so that comparing it with a whole vector checks the
	// order and that nothing else happened. Bullet holes, bounces, pushes and shot statistics land
	// here too, as "hole <texture> <flag> <xlu>", "bounce", "push" and "stat".
	std::vector<std::string> events; /* in order: "msg <counter>", "objective", "deform <level>", "fall", "gas" */
	std::vector<prop *> dropped;
	std::vector<defaultobj *> unblocked;
	s32 shards = 0;
};
Recorded g_Rec;

} // namespace

extern "C" {
s32 __wrap_explosionCreateComplex(prop *prop, coord *pos, RoomNum *rooms, s16 type, s32 playernum)
{
	g_Rec.explosions.push_back({0, type, playernum});
	return 1;
}
s32 __wrap_explosionCreateSimple(prop *prop, coord *pos, RoomNum *rooms, s16 type, s32 playernum)
{
	g_Rec.explosions.push_back({1, type, playernum});
	return 1;
}
s32 __wrap_explosionCreate(prop *sourceprop, coord *exppos, RoomNum *exprooms, s16 type, s32 playernum, s32 makescorch,
	coord *scorchpos, RoomNum scorchroom, coord *scorchnormal)
{
	g_Rec.explosions.push_back({2, type, playernum});
	return 1;
}
void __wrap_objectiveRecordObjectState(defaultobj *obj) { g_Rec.events.push_back("objective"); }
void __wrap_objSetDropped(prop *prop, u32 reason) { g_Rec.dropped.push_back(prop); }
void __wrap_objFall(defaultobj *obj, s32 playernum) { g_Rec.events.push_back("fall"); }
// Leaves no record, so the exact comparisons of events don't show this call.
void __wrap_objDestroySupportedObjects(prop *prop, s32 playernum) {}
void __wrap_gasReleaseFromPos(coord *pos) { g_Rec.events.push_back("gas"); }
// With the linker's --wrap, calls to objDeform land in __wrap_objDeform and this name reaches the
// real function. The ObjDamage tests see only the requested level; the ObjDeform tests call the
// real code directly.
void __real_objDeform(defaultobj *obj, s32 level);
void __wrap_objDeform(defaultobj *obj, s32 level) { g_Rec.events.push_back("deform " + std::to_string(level)); }
void __wrap_shardsCreate(coord *pos, f32 *rotx, f32 *roty, f32 *rotz, f32 relxmin, f32 relxmax, f32 relymin,
	f32 relymax, s32 type, prop *prop)
{
	g_Rec.shards++;
}
void __wrap_objSetBlockedPathUnblocked(defaultobj *blocker, s32 unblocked) { g_Rec.unblocked.push_back(blocker); }
// Every gun gets this one function record. It outlives a test, so the ObjHit cases clear it before
// they set their own flags.
static weaponfunc s_Func{};
// At the counter's scale of 250 per unit of damage, a plain shot counts 250.
static f32 s_GunDamage = 1.0f;
weaponfunc *__wrap_gsetGetWeaponFunction(gset *gset) { return &s_Func; }
f32 __wrap_gsetGetDamage(gset *gset) { return s_GunDamage; }
void __wrap_wallhitCreate(coord *relpos, coord *normal, coord *viewpos, s16 *edge1, s16 *edge2, s16 texnum,
	RoomNum room, prop *objprop, s8 mtxindex, s8 flag, struct chrdata *chr, s32 xlu)
{
	// ObjHit takes this text apart at its spaces, so the order of the three numbers matters: "hole
	// 4 0 1" is texture 4, flag 0, translucency 1.
	g_Rec.events.push_back("hole " + std::to_string(texnum) + " " + std::to_string(flag) + " " + std::to_string(xlu));
}
void __wrap_objBounce(defaultobj *obj, coord *dir) { g_Rec.events.push_back("bounce"); }
void __wrap_func0f082e84(defaultobj *obj, coord *pos, coord *dir, coord *velocity, s32 arg4)
{
	g_Rec.events.push_back("push");
}
void __wrap_mpstatsIncrementPlayerShotCount2(gset *gset, s32 region) { g_Rec.events.push_back("stat"); }
u32 __wrap_netmsgSvcPropDamageWrite(netbuf *dst, prop *prop, f32 damage, coord *pos, s32 weaponnum, s32 playernum)
{
	// Reads the counter at the moment of sending. A text of "msg 0" beside a final counter of 125
	// therefore proves that the message went out before the damage was applied.
	g_Rec.events.push_back("msg " + std::to_string(prop->obj->damage));
	return 0;
}
}

namespace {

// Clears the records and the network mode on entry, and the mode again on exit, so a client or
// server test can't leak its role into the next one. Tests that go through a table build a fresh
// stage for each case.
struct DamageStage : ObjStage {
	ObjModel crate{{-50, 50, 0, 100, -50, 50}};
	DamageStage()
	{
		g_Rec = Recorded();
		g_NetMode = NETMODE_NONE;
	}
	~DamageStage() { g_NetMode = NETMODE_NONE; }
	// Makes an object that collides, by default with room for 1000 counts (4.0 of damage) before
	// destruction. The model number under test may lie outside the model table, as 5000 and -50
	// are meant to, so it is set only after the object is made. The check is an EXPECT because
	// ASSERT can't be used in a function that returns a value.
	defaultobj *obj(u8 type, s16 modelnum = 5000, s16 maxdamage = 1000, coord pos = {{500, 0, 500}})
	{
		defaultobj *o = record(type, OBJFLAG_COLLIDES);
		o->modelnum = 5; /* made with a model of the table, then given the number under test */
		o->maxdamage = maxdamage;
		EXPECT_NE(make(o, crate, pos), nullptr);
		o->modelnum = modelnum;
		return o;
	}
};

coord g_Here = {{500, 50, 500}};

// Before destruction the counter moves by the damage x 250, truncated, with a minimum of 1.
// Afterwards it moves by the damage itself, and a step can't pass the next multiple of four shots,
// where shots are the counter plus 4. So 0.25 truncates to 0 and is raised to 1, and from counter
// 3 (shots 7) a hit of 2.0 moves only 1, to shots 8.
TEST(ObjDamage, CounterStepsAreWideTruncatedAndSaturate)
{
	struct Case {
		s16 start;
		bool destroyed;
		f32 damage;
		s16 expect;
	} cases[] = {
		{0, false, 0.001f, 1},       /* at least 1 */
		{0, false, 1.0f, 250},       /* x 250 */
		{10, false, 0.0111f, 12},    /* 10 + 2.775 truncated */
		{32000, false, 100.0f, 32767}, /* saturates rather than wrapping */
		{32767, false, 1e30f, 32767},
		{1, true, 10.0f, 4},          /* shots 5: capped at 4 - 1 = 3 */
		{4, true, 0.25f, 5},          /* at least 1 */
		{3, true, 2.0f, 4},           /* shots 7: cap 1 */
	};
	for (const Case &c : cases) {
		DamageStage st;
		// With maxdamage at the largest s16, the counter can't exceed it, so no case is destroyed
		// on the way and has its counter set back to 0.
		defaultobj *o = st.obj(OBJTYPE_BASIC, 5000, 32767);
		o->damage = c.start;
		if (c.destroyed) {
			// Puts the object straight into the second way of counting, without the explosion and
			// the reset of a first destruction.
			o->hidden2 |= OBJH2FLAG_DESTROYED;
		}
		objDamage(o, c.damage, &g_Here, WEAPON_CYCLONE, 0);
		EXPECT_EQ(o->damage, c.expect) << c.start << " + " << c.damage;
	}
}

// The counter must pass maxdamage, not just reach it: 1.0 gives exactly 250 and the basic object
// survives, while 1.01 gives 252 and destroys it. Glass already breaks at 250. Tinted glass at
// 0.99 gets 247, which is too little for either rule.
TEST(ObjDamage, DestructionNeedsMoreThanMaxdamageExceptGlass)
{
	struct Case {
		u8 type;
		f32 damage; /* x 250 onto maxdamage 250 */
		bool destroyed;
	} cases[] = {
		{OBJTYPE_BASIC, 1.0f, false},
		{OBJTYPE_BASIC, 1.01f, true},
		{OBJTYPE_GLASS, 1.0f, true},
		{OBJTYPE_TINTEDGLASS, 0.99f, false},
	};
	for (const Case &c : cases) {
		DamageStage st;
		defaultobj *o = st.obj(c.type, 5000, 250);
		objDamage(o, c.damage, &g_Here, WEAPON_CYCLONE, 2);
		EXPECT_EQ((o->hidden2 & OBJH2FLAG_DESTROYED) != 0, c.destroyed) << (int)c.type << " " << c.damage;
		if (c.type == OBJTYPE_GLASS && c.destroyed) {
			EXPECT_TRUE(o->hidden & OBJHFLAG_REMOVE);
			EXPECT_EQ(g_Rec.shards, 1);
		}
		// The player who hit last is kept in the owner bits of hidden, whether or not the hit
		// destroyed the object.
		EXPECT_EQ((o->hidden & OBJHFLAG_OWNERMASK) >> OBJHFLAG_OWNERSHIFT, 2u);
	}
}

// An exptype of -1 is a type that must be passed on like the others; only 0 in this table means
// that no explosion may come. The numbers 5000 and -50 check that a model number far out of range
// is handled without one.
TEST(ObjDamage, FirstDestructionExplodesByModelDeformsAndFalls)
{
	struct Case {
		s16 modelnum;
		s32 exptype; /* 0 none */
	} cases[] = {{0, 8}, {200, 25}, {442, -1}, {5000, 0}, {-50, 0}, {471, 0}};
	for (const Case &c : cases) {
		DamageStage st;
		defaultobj *o = st.obj(OBJTYPE_BASIC, c.modelnum, 10);
		objDamage(o, 1.0f, &g_Here, WEAPON_CYCLONE, 1);
		ASSERT_TRUE(o->hidden2 & OBJH2FLAG_DESTROYED);
		// Destruction sets the counter back to 0; from here it counts shots at the destroyed
		// object. The level is then shots / 4, so 0 + 4 gives level 1.
		EXPECT_EQ(o->damage, 0);
		EXPECT_EQ(objGetDestroyedLevel(o), 1);
		if (c.exptype) {
			ASSERT_EQ(g_Rec.explosions.size(), 1u) << c.modelnum;
			EXPECT_EQ(g_Rec.explosions[0].type, c.exptype);
			EXPECT_EQ(g_Rec.explosions[0].playernum, 1);
		} else {
			EXPECT_TRUE(g_Rec.explosions.empty()) << c.modelnum;
		}
		// The exact list fixes the order of objective, deformation and fall. Explosions are kept
		// in their own list, so their place among these isn't checked.
		EXPECT_EQ(g_Rec.events, (std::vector<std::string>{"objective", "deform 1", "fall"}));
		EXPECT_TRUE(o->hidden & OBJHFLAG_DESTROYEDFALL);
	}
}

TEST(ObjDamage, FurtherHitsStepLevelsAndLeaveTheObjectGoneAtTwelve)
{
	for (bool keep : {false, true}) {
		DamageStage st;
		defaultobj *o = st.obj(OBJTYPE_BASIC, 0, 10);
		if (keep) {
			o->flags3 |= OBJFLAG3_KEEPCOLLISIONWHENGONE;
		}
		objDamage(o, 1.0f, &g_Here, WEAPON_CYCLONE, 0);
		// Drops the records of the first destruction, so that what follows counts only the further
		// hits.
		g_Rec = Recorded();
		std::vector<s32> levels;
		for (s32 i = 0; i < 8; i++) {
			objDamage(o, 1.0f, &g_Here, WEAPON_CYCLONE, 0);
			levels.push_back(objGetDestroyedLevel(o));
			// Each hit of 1.0 adds one shot, so hit i brings the shots to 5 + i and only the last,
			// i = 7, reaches 12.
			EXPECT_EQ((o->hidden & OBJHFLAG_GONE) != 0, objGetShotsTaken(o) >= 12) << i;
		}
		// Shots 5 to 12 divided by 4, rounded down: 5 to 7 give 1, 8 to 11 give 2 and 12 gives 3.
		// The level passed to the deformation is one higher than this.
		EXPECT_EQ(levels, (std::vector<s32>{1, 1, 1, 2, 2, 2, 2, 3}));
		/* Shots 8 and 12: deformed again with a small explosion each. */
		EXPECT_EQ(g_Rec.events, (std::vector<std::string>{"deform 3", "deform 4"}));
		ASSERT_EQ(g_Rec.explosions.size(), 2u);
		EXPECT_EQ(g_Rec.explosions[0].kind, 1);
		EXPECT_EQ(g_Rec.explosions[0].type, 6);
		// An object that is gone loses its collision unless KEEPCOLLISIONWHENGONE holds it.
		EXPECT_EQ((o->flags & OBJFLAG_COLLIDES) != 0, keep);
	}
}

TEST(ObjDamage, ServerSendsBeforeApplyingAndClientTakesOnlyTheServerValue)
{
	{
		DamageStage st;
		g_NetMode = NETMODE_SERVER;
		defaultobj *o = st.obj(OBJTYPE_BASIC);
		objDamage(o, 0.5f, &g_Here, WEAPON_CYCLONE, 0);
		EXPECT_EQ(g_Rec.events, (std::vector<std::string>{"msg 0"}));
		// The server also applies the damage itself: 0.5 x 250 = 125.
		EXPECT_EQ(o->damage, 125);
		/* No message for a character's prop. */
		o->prop->type = PROPTYPE_CHR;
		objDamage(o, 0.5f, &g_Here, WEAPON_CYCLONE, 0);
		o->prop->type = PROPTYPE_OBJ;
		EXPECT_EQ(g_Rec.events.size(), 1u);
		EXPECT_EQ(o->damage, 250);
	}
	{
		DamageStage st;
		g_NetMode = NETMODE_CLIENT;
		defaultobj *o = st.obj(OBJTYPE_BASIC);
		// On a client a local hit changes nothing, whatever its sign; the counter moves only
		// through objDamageReceived.
		objDamage(o, 0.5f, &g_Here, WEAPON_CYCLONE, 0);
		objDamage(o, -0.5f, &g_Here, WEAPON_CYCLONE, 0); /* a negative local value is no server value */
		EXPECT_EQ(o->damage, 0);
		LogMark mark;
		// The server's value arrives negated, and the sign is what marks it as the server's. A
		// positive one is refused with a single log line.
		objDamageReceived(o, 0.5f, &g_Here, WEAPON_CYCLONE, 0);
		EXPECT_EQ(o->damage, 0);
		EXPECT_EQ(mark.count("DAMAGE:"), 1u);
		// -0.5 is taken as 0.5 of damage, so the counter goes to 125. Player 9 is no known player,
		// and the owner bits are all set instead of holding a cut-off number.
		objDamageReceived(o, -0.5f, &g_Here, WEAPON_CYCLONE, 9);
		EXPECT_EQ(o->damage, 125);
		EXPECT_EQ((o->hidden & OBJHFLAG_OWNERMASK), OBJHFLAG_OWNERMASK); /* an unknown sender is nobody */
	}
}

TEST(ObjDamage, NonFiniteDamageIsRefusedWithAWarning)
{
	DamageStage st;
	defaultobj *o = st.obj(OBJTYPE_BASIC);
	LogMark mark;
	// NaN compares false with everything, so a range check alone could let it through to the
	// conversion to an integer. Each of the three values must leave one warning and an untouched
	// counter.
	for (f32 d : {NAN, INFINITY, -INFINITY}) {
		objDamage(o, d, &g_Here, WEAPON_CYCLONE, 0);
	}
	EXPECT_EQ(o->damage, 0);
	EXPECT_EQ(mark.count("DAMAGE:"), 3u);
}

TEST(ObjDamage, WeaponObjectsDetonateByKindAndCratesFlagExplosiveAmmo)
{
	struct Case {
		s32 lying, hitby;
		bool detonates;
	} cases[] = {
		{WEAPON_GRENADE, WEAPON_REMOTEMINE, true},
		{WEAPON_HOMINGROCKET, WEAPON_REMOTEMINE, false},
		{WEAPON_HOMINGROCKET, WEAPON_CYCLONE, true},
		{WEAPON_CYCLONE, WEAPON_REMOTEMINE, false},
	};
	for (const Case &c : cases) {
		DamageStage st;
		weaponobj *w = (weaponobj *)st.obj(OBJTYPE_WEAPON);
		w->gunsettings.weaponnum = (u8)c.lying;
		// Starts away from 0, because a timer of 0 is how a detonation shows.
		w->timer240 = 100;
		objDamage(&w->base, 5.0f, &g_Here, c.hitby, 0);
		EXPECT_EQ(w->timer240 == 0, c.detonates) << c.lying << " by " << c.hitby;
		EXPECT_EQ(w->base.damage, 0); /* weapons never count */
	}
	for (s32 ammotype : {7, 16, 1}) {
		DamageStage st;
		ammocrateobj *crate = (ammocrateobj *)st.obj(OBJTYPE_AMMOCRATE);
		crate->ammotype = ammotype;
		objDamage(&crate->base, 5.0f, &g_Here, WEAPON_CYCLONE, 0);
		// Types 7 and 16 mark the crate to explode and type 1 doesn't. The hit sets only this
		// flag; the crate's counter stays at 0.
		EXPECT_EQ((crate->base.flags & OBJFLAG_AMMOCRATEEXPLODE) != 0, ammotype != 1);
		EXPECT_EQ(crate->base.damage, 0);
	}
	for (s32 slot : {6, 0}) { /* type 7 is slot 6 */
		DamageStage st;
		multiammocrateobj *crate = (multiammocrateobj *)st.obj(OBJTYPE_MULTIAMMOCRATE);
		// Slots are indexed by ammunition type minus one, and only a slot that holds something can
		// make the crate explosive.
		crate->slots[slot].quantity = 3;
		objDamage(&crate->base, 5.0f, &g_Here, WEAPON_CYCLONE, 0);
		EXPECT_EQ((crate->base.flags & OBJFLAG_AMMOCRATEEXPLODE) != 0, slot == 6);
	}
}

// Weapon number 0 stands for damage without a weapon, and the flags treat it separately: an
// invincible object still takes it, and a key made mortal by FORCEMORTAL still doesn't.
TEST(ObjDamage, ImmunitiesAndMortality)
{
	struct Case {
		u8 type;
		u32 flags, flags2;
		s32 weaponnum;
		bool counts;
	} cases[] = {
		{OBJTYPE_BASIC, OBJFLAG_INVINCIBLE, 0, WEAPON_CYCLONE, false},
		{OBJTYPE_BASIC, OBJFLAG_INVINCIBLE, 0, 0, true},   /* invincibility is against weapons */
		{OBJTYPE_BASIC, OBJFLAG_IGNORENOWEAPONDAMAGE, 0, 0, false},
		{OBJTYPE_KEY, 0, 0, WEAPON_CYCLONE, false},
		{OBJTYPE_KEY, OBJFLAG_FORCEMORTAL, 0, WEAPON_CYCLONE, true},
		{OBJTYPE_KEY, OBJFLAG_FORCEMORTAL, 0, 0, false},
		{OBJTYPE_SHIELD, 0, 0, WEAPON_CYCLONE, true},
		{OBJTYPE_DOOR, 0, 0, WEAPON_CYCLONE, false},
	};
	for (const Case &c : cases) {
		DamageStage st;
		defaultobj *o = st.obj(c.type);
		o->flags |= c.flags;
		o->flags2 |= c.flags2;
		// 125 counts stay well under the maxdamage of 1000. A destroying hit would set the counter
		// back to 0 and look like immunity.
		objDamage(o, 0.5f, &g_Here, c.weaponnum, 0);
		EXPECT_EQ(o->damage != 0, c.counts) << (int)c.type << " " << std::hex << c.flags;
	}
	DamageStage st;
	defaultobj *o = st.obj(OBJTYPE_BASIC);
	o->flags2 |= OBJFLAG2_IMMUNETOGUNFIRE;
	// This immunity is tested through objTakeGunfire, the entry for shots, and not through
	// objDamage as in the cases above.
	objTakeGunfire(o, 0.5f, &g_Here, WEAPON_CYCLONE, 0);
	EXPECT_EQ(o->damage, 0);
}

TEST(ObjDamage, GasBottleReleasesOnceAndShieldFollowsItsCounter)
{
	DamageStage st;
	defaultobj *gas = st.obj(OBJTYPE_GASBOTTLE, 5000, 10);
	// Each hit is worth 250 against a maxdamage of 10, so the first already destroys the bottle.
	// The later two must neither release gas again nor move the counter.
	for (s32 i = 0; i < 3; i++) {
		objDamage(gas, 1.0f, &g_Here, WEAPON_CYCLONE, 0);
	}
	EXPECT_EQ(std::count(g_Rec.events.begin(), g_Rec.events.end(), "gas"), 1);
	EXPECT_EQ(gas->damage, 0);

	shieldobj *shield = (shieldobj *)st.obj(OBJTYPE_SHIELD, 5000, 1000);
	shield->initialamount = shield->amount = 4.0f;
	objDamage(&shield->base, 1.0f, &g_Here, WEAPON_CYCLONE, 0);
	// 250 of 1000 counts used up is a quarter, and the amount falls by a quarter, from 4 to 3. The
	// next hit adds 1000 counts, which passes the maximum, and the amount stops at 0 rather than
	// going negative.
	EXPECT_FLOAT_EQ(shield->amount, 3.0f);
	objDamage(&shield->base, 4.0f, &g_Here, WEAPON_CYCLONE, 0);
	EXPECT_EQ(shield->amount, 0.0f);
}

TEST(ObjDamage, ExplosionTreeDamagesChildrenFirstAndSkipsIgnoringSubtrees)
{
	DamageStage st;
	defaultobj *parent = st.obj(OBJTYPE_BASIC);
	defaultobj *child = st.obj(OBJTYPE_BASIC);
	defaultobj *ignoring = st.obj(OBJTYPE_BASIC);
	defaultobj *grandchild = st.obj(OBJTYPE_BASIC);
	// Newly made props are on the stage's own list, so each is taken off before it is hung under a
	// parent. The parent itself stays on the list.
	propDelist(child->prop);
	propDelist(ignoring->prop);
	propDelist(grandchild->prop);
	propReparent(child->prop, parent->prop);
	propReparent(ignoring->prop, parent->prop);
	propReparent(grandchild->prop, ignoring->prop);
	ignoring->hidden |= OBJHFLAG_IGNOREEXPLOSIONS;
	func0f085050(parent->prop, 0.5f, &g_Here, WEAPON_REMOTEMINE, 3);
	EXPECT_EQ(parent->damage, 125);
	EXPECT_EQ(child->damage, 125);
	EXPECT_EQ(ignoring->damage, 0);
	// The grandchild carries no flag of its own; its 0 shows that an ignoring object shields
	// everything below it.
	EXPECT_EQ(grandchild->damage, 0);
}

TEST(ObjDamage, LinkedSceneryAndPadlocksFollowTheirTriggers)
{
	DamageStage st;
	defaultobj *trigger = st.obj(OBJTYPE_BASIC);
	defaultobj *unexp = st.obj(OBJTYPE_BASIC);
	defaultobj *exp = st.obj(OBJTYPE_BASIC);
	exp->flags2 |= OBJFLAG2_INVISIBLE;
	trigger->hidden |= OBJHFLAG_LINKEDSCENERY;
	linksceneryobj link{};
	link.trigger = trigger;
	link.unexp = unexp;
	link.exp = exp;
	// The global list points at a local variable, so it must be emptied again before the test
	// ends.
	g_LinkedScenery = &link;
	g_NumLinkedScenery = 1;
	objUpdateLinkedScenery(trigger, trigger->prop);
	EXPECT_TRUE(trigger->flags2 & OBJFLAG2_INVISIBLE);
	EXPECT_TRUE(trigger->hidden & OBJHFLAG_REMOVE);
	EXPECT_TRUE(unexp->flags2 & OBJFLAG2_INVISIBLE);
	EXPECT_FALSE(exp->flags2 & OBJFLAG2_INVISIBLE);
	// The trigger is about to be removed, so the path it blocked has to be opened.
	EXPECT_EQ(g_Rec.unblocked, std::vector<defaultobj *>{trigger});

	/* A list that loops (a mod's set-up) is walked no further than its links. */
	link.next = &link;
	// With no trigger the link matches nothing, so the walk goes on to next, which is the link
	// itself. The number of links is what ends it, with one log line.
	link.trigger = nullptr;
	LogMark mark;
	objUpdateLinkedScenery(trigger, trigger->prop);
	EXPECT_EQ(mark.count("DAMAGE:"), 1u);
	g_LinkedScenery = nullptr;
	g_NumLinkedScenery = 0;

	defaultobj *door = st.obj(OBJTYPE_DOOR);
	defaultobj *lock = st.obj(OBJTYPE_BASIC, 5000, 10);
	padlockeddoorobj pl{};
	pl.door = (doorobj *)door;
	pl.lock = lock;
	g_PadlockedDoors = &pl;
	g_NumPadlockedDoors = 1;
	// Without the PADLOCKED flag a door counts as free, even with an intact lock in the list.
	EXPECT_TRUE(doorIsPadlockFree((doorobj *)door));
	door->hidden |= OBJHFLAG_PADLOCKED;
	EXPECT_FALSE(doorIsPadlockFree((doorobj *)door));
	// 250 counts against the lock's 10 destroy it, and that is enough to free the door.
	objDamage(lock, 1.0f, &g_Here, WEAPON_CYCLONE, 0);
	EXPECT_TRUE(doorIsPadlockFree((doorobj *)door));
	g_PadlockedDoors = nullptr;
	g_NumPadlockedDoors = 0;
}

// Expected damage is the gun's 1.0 x 250, times 5 for the 0x4000 function flag (1250) or times 2
// for the autogun (500). The maxdamage of 30000 keeps all of these below destruction. An
// invincible object or a key still gets its bullet hole though it takes no damage, and INSAFE
// cancels the bounce that BOUNCEIFSHOT asks for.
TEST(ObjHit, DamageScalesHolesStatisticsAndKnocksFollowTheObject)
{
	struct Case {
		u8 type;
		u32 flags, flags2;
		u32 funcflags;
		s8 slows;
		s16 expectdamage;
		const char *hole; /* the bullet hole's texture base, glass flag, translucency; null none */
		bool bounce;
	} cases[] = {
		{OBJTYPE_BASIC, 0, 0, 0, 0, 250, "hole 0 1", false},
		{OBJTYPE_BASIC, OBJFLAG_BOUNCEIFSHOT, 0, 0, 0, 250, "hole 0 1", true},
		{OBJTYPE_BASIC, OBJFLAG_BOUNCEIFSHOT, OBJFLAG2_INSAFE, 0, 0, 250, "hole 0 1", false},
		{OBJTYPE_KEY, 0, 0, 0, 0, 0, "hole 0 1", true},
		{OBJTYPE_KEY, OBJFLAG_NOBOUNCEIFSHOT, 0, 0, 0, 0, "hole 0 1", false},
		{OBJTYPE_BASIC, OBJFLAG_INVINCIBLE, 0, 0, 0, 0, "hole 0 1 +10", false},
		{OBJTYPE_BASIC, 0, 0, 0x4000, 0, 1250, "hole 0 1", false},   /* explosive shells x 5 */
		{OBJTYPE_AUTOGUN, 0, 0, 0, 0, 500, "hole 0 1", false},      /* the stage's autogun scale, 2 here */
	};
	for (const Case &c : cases) {
		DamageStage st;
		g_AutogunDamageRxScale = 2.0f;
		defaultobj *o = st.obj(c.type, 5000, 30000);
		o->flags |= c.flags;
		o->flags2 |= c.flags2;
		s_Func = weaponfunc{};
		s_Func.flags = c.funcflags;
		shotdata sd{};
		sd.gset.weaponnum = WEAPON_CYCLONE;
		sd.gundir2d = {{0, 0, -1}};
		sd.gundir3d = {{0, 0, -1}};
		hit h{};
		h.prop = o->prop;
		h.distance = 100;
		h.slowsbullet = c.slows;
		h.hitthing.texturenum = -1;
		objHit(&sd, &h);
		// Put back before the checks, since this global outlives the stage.
		g_AutogunDamageRxScale = 1.0f;
		EXPECT_EQ(o->damage, c.expectdamage) << (int)c.type << " " << std::hex << c.flags;
		bool holeok = false, bounced = false;
		for (const std::string &e : g_Rec.events) {
			if (e.rfind("hole ", 0) == 0) {
				const s32 tex = atoi(e.c_str() + 5);
				const bool plus10 = strstr(c.hole, "+10") != nullptr;
				// The texture is one of three neighbours, so a range is checked: 3 to 5, or 13 to
				// 15 for the invincible object.
				holeok = plus10 ? (tex >= 13 && tex <= 15) : (tex >= 3 && tex <= 5);
				// The search starts at the texture number, so it finds the space after it: "hole 4
				// 0 1" leaves "0 1".
				EXPECT_EQ(e.substr(e.find(' ', 5) + 1), "0 1");
			}
			bounced |= e == "bounce";
		}
		EXPECT_TRUE(holeok) << (int)c.type;
		EXPECT_EQ(bounced, c.bounce) << (int)c.type << " " << std::hex << c.flags;
	}
	/* On a client the shot neither knocks nor damages locally. */
	DamageStage st;
	g_NetMode = NETMODE_CLIENT;
	defaultobj *o = st.obj(OBJTYPE_BASIC);
	o->flags |= OBJFLAG_BOUNCEIFSHOT;
	shotdata sd{};
	sd.gset.weaponnum = WEAPON_CYCLONE;
	hit h{};
	h.prop = o->prop;
	h.hitthing.texturenum = -1;
	objHit(&sd, &h);
	EXPECT_EQ(o->damage, 0);
	EXPECT_EQ(std::count(g_Rec.events.begin(), g_Rec.events.end(), "bounce"), 0);
}

/* Deformation on a model of one display list of 64 vertices over a box 0..100 high. */
struct DeformStage : DamageStage {
	ObjModel model{{-50, 50, 0, 100, -50, 50}};
	std::vector<Vtx> verts;
	// Backs the game's allocator during the test. The destructor's body runs before the members
	// are destroyed, so the allocator lets go of this block before it is freed.
	std::vector<u8> heap = std::vector<u8>(64u << 10);
	DeformStage()
	{
		memaReset(heap.data(), heap.size());
		for (s32 i = 0; i < 64; i++) {
			// An 8 by 8 spread that starts inside the model's box: x from -45 to 39, y from 0 to
			// 98, z from -40 to 40. All begin with colour 8, so a colour of 0 later means that the
			// vertex was darkened.
			verts.push_back(Vtx{(s16)(i % 8 * 12 - 45), (s16)(i / 8 * 14), (s16)(i % 5 * 20 - 40), 0, 8, 0, 0});
		}
		model.dlPart(1, verts, {0x11223344u, 0x55667788u, 0x99aabbccu});
		vtxstoreReset();
	}
	~DeformStage() { memaReset(nullptr, 0); }
	// Hides the base's make, so the call inside has to name ObjStage.
	defaultobj *make(Mtxf *rot)
	{
		defaultobj *o = record(OBJTYPE_BASIC);
		o->modelnum = 5;
		o->maxdamage = 10;
		EXPECT_NE(ObjStage::make(o, model, {{500, 0, 500}}, rot), nullptr);
		return o;
	}
	// The vertices of the model definition, which a deformation must never write to.
	Vtx *defVerts(defaultobj *o) { return modelGetPart(o->model->definition, 1)->rodata->dl.vertices; }
	// The instance's own data, whose vertex pointer leads to the definition's array until a
	// deformation gives it a copy.
	modelrwdata_dl *rw(defaultobj *o)
	{
		return (modelrwdata_dl *)modelGetNodeRwData(o->model, modelGetPart(o->model->definition, 1));
	}
};

TEST(ObjDeform, UprightIsSquashedJitteredWithinTheBoxAndDarkenedAboveTheMiddle)
{
	DeformStage st;
	defaultobj *o = st.make(nullptr);
	const f32 y0 = o->prop->pos.y;
	o->hidden2 |= OBJH2FLAG_DESTROYED;
	__real_objDeform(o, 1);
	ASSERT_TRUE(o->hidden2 & OBJH2FLAG_DEFORMED);
	EXPECT_FLOAT_EQ(o->realrot[1][1], 0.9f);
	EXPECT_FLOAT_EQ(o->prop->pos.y, y0); /* bottom 0: no shift */
	modelrwdata_dl *rw = st.rw(o);
	ASSERT_NE(rw->vertices, st.defVerts(o));
	s32 above = 0, abovedark = 0, below = 0, belowdark = 0, moved = 0;
	for (s32 i = 0; i < 64; i++) {
		const Vtx &v = rw->vertices[i];
		EXPECT_TRUE(v.x >= -50 && v.x <= 50 && v.y >= 0 && v.y <= 100 && v.z >= -50 && v.z <= 50) << i;
		moved += v.x != st.verts[i].x || v.y != st.verts[i].y || v.z != st.verts[i].z;
		// Sorts by the height after the jitter. The rows at 42 and 56 lie closest to the middle,
		// and the checks below ask for shares rather than exact counts.
		const bool hi = v.y > 50;
		(hi ? above : below)++;
		(hi ? abovedark : belowdark) += v.colour == 0;
	}
	// More than three quarters of the 64 must have moved; a few may stay where they were.
	EXPECT_GT(moved, 48);
	EXPECT_GT(abovedark * 100, above * 60);
	EXPECT_LT(belowdark * 100, below * 50);
	/* The fourth byte of each colour entry as stored, but the first's, is cleared. */
	const u8 *cols = (const u8 *)rw->colours;
	EXPECT_EQ(cols[3], ((const u8 *)modelGetPart(o->model->definition, 1)->rodata->dl.colours)[3]);
	// On a little-endian machine byte 3 of 0x55667788 is its highest, 0x55, so a 0 here can't have
	// come from the model.
	EXPECT_EQ(cols[4 + 3], 0);
	EXPECT_EQ(cols[8 + 3], 0);
	EXPECT_EQ(cols[4 + 2], ((const u8 *)modelGetPart(o->model->definition, 1)->rodata->dl.colours)[4 + 2]);
	EXPECT_EQ(st.defVerts(o)[0].colour, 8); /* the definition is untouched */

	modelFreeVertices(VTXSTORETYPE_OBJVTX, o->model);
	// Freeing must also lead the instance back to the definition's vertices, or it would go on
	// drawing from returned memory.
	EXPECT_EQ(rw->vertices, st.defVerts(o));
}

TEST(ObjDeform, UpsideDownIsNotSquashedAndHigherLevelsSquashHarder)
{
	{
		DeformStage st;
		Mtxf flip;
		mtx4LoadIdentity(&flip);
		// Negating both y and z is a half turn about the x axis. Negating y alone would mirror the
		// model instead.
		flip.m[1][1] = -1.0f;
		flip.m[2][2] = -1.0f;
		defaultobj *o = st.make(&flip);
		const coord pos = o->prop->pos;
		o->hidden2 |= OBJH2FLAG_DESTROYED;
		__real_objDeform(o, 1);
		EXPECT_FLOAT_EQ(o->realrot[1][1], -1.0f);
		EXPECT_EQ(o->prop->pos.y, pos.y);
		EXPECT_TRUE(o->hidden2 & OBJH2FLAG_DEFORMED);
	}
	{
		DeformStage st;
		defaultobj *o = st.make(nullptr);
		o->hidden2 |= OBJH2FLAG_DESTROYED;
		__real_objDeform(o, 3);
		EXPECT_FLOAT_EQ(o->realrot[1][1], 0.94f); /* (100 - 6) / 100 */
	}
}

TEST(ObjDeform, StoreExhaustionReturnsTheCopiesOfAFreshDeformation)
{
	DeformStage st;
	defaultobj *o = st.make(nullptr);
	o->hidden2 |= OBJH2FLAG_DESTROYED;
	// Takes the room from the colour store only. Vertex copies can still be had, so a failed
	// deformation has some to give back.
	g_VtxstoreTypes[VTXSTORETYPE_OBJCOL].val2 = 0;
	__real_objDeform(o, 1);
	EXPECT_FALSE(o->hidden2 & OBJH2FLAG_DEFORMED);
	// The instance must be as it was before the attempt: not marked deformed, and drawing the
	// definition's vertices.
	EXPECT_EQ(st.rw(o)->vertices, st.defVerts(o));
}

} // namespace
