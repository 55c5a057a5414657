/*
 * Pickup quantities for every ammunition type against an independent table
 * (tests/fixtures/pickup_ref.py) in solo at two scales and in a match, the
 * weapon exceptions, and the crate tick that a weapon hit arms.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "game/bgun.h"
#include "game/eyespy.h"
#include "game/lang.h"
#include "game/objdamage.h"
#include "game/pickup.h"
#include "game/weapontypes.h"
#include "obj_fixture.h"
#include "net.h"
#include "weapon_graph_registry.h"

using namespace qvtest;

namespace {
// Counts explosions of type 12 and is not reset between tests, so the crate test's expected 0, 0
// and 1 hold only while nothing earlier in the same process raises one.
s32 g_Explosions12 = 0;
inventory_ammo g_Ammo{};
weaponfunc g_Func{};
// The weapon reaches its ammunition type by a chain that the tests wire up: functions[0] points to
// g_Func, whose ammoindex 0 selects ammos[0], which is g_Ammo. Writing g_Ammo.type then changes
// the type of any weapon number that resolves to g_Weapon.
weapon g_Weapon{};
} // namespace

extern "C" {
// With the linker's --wrap option, calls to explosionCreateComplex land here, so the crate's
// explosion is counted instead of being created.
s32 __wrap_explosionCreateComplex(prop *prop, coord *pos, RoomNum *rooms, s16 type, s32 playernum)
{
	g_Explosions12 += type == 12;
	return 1;
}
weapon *__wrap_weaponFindById(s32 itemid)
{
	// Two weapon numbers resolve to the shared g_Weapon and the rest give null. The combat knife's
	// quantity of 1 below is therefore reached without a definition from this lookup.
	return itemid == WEAPON_CYCLONE || itemid == WEAPON_EYESPY ? &g_Weapon : nullptr;
}
}

namespace {

// The expected quantities for one ammunition type: what a crate of it gives, and what a lying
// weapon that uses it gives.
struct Expect {
	s32 crate, weapon;
};

// Runs the script and reads rows of "type crate weapon" into a vector indexed by type, so slot 0
// stays unused. Slots start at zero, and a type with no row is then expected to give 0 from both
// sources.
std::vector<Expect> s_reference(f32 scale, bool match)
{
	std::string cmd = std::string(QV_PYTHON3) + " " + QV_SOURCE_DIR + "/tests/fixtures/pickup_ref.py " +
		std::to_string(scale) + (match ? " match" : " solo");
	FILE *f = popen(cmd.c_str(), "r");
	std::vector<Expect> out(33);
	s32 t, c, w;
	// Reading stops at the first row that does not hold three integers, which includes the end of
	// the output. A failed popen skips the loop and leaves the zeros.
	while (f && fscanf(f, "%d %d %d", &t, &c, &w) == 3) {
		// Keeps a row with an unexpected type from writing outside the 33 slots.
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
	// Index 0 leads to g_Ammo, so the loop below can switch the weapon's ammunition by changing
	// one field rather than building 32 weapons.
	g_Func.ammoindex = 0;
	g_Weapon.functions[0] = &g_Func;
	g_Weapon.ammos[0] = &g_Ammo;
	const struct {
		f32 scale;
		bool match;
	} modes[] = {{1.0f, false}, {2.5f, false}, {0.5f, true}};
	for (const auto &m : modes) {
		// The scale and the match flag are globals read by the game code, so they must be set
		// before the quantities are asked for. The same two values go to the script, which works
		// out its table for the same mode.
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
	// Both globals outlive this test. Without the reset, the checks below and later tests would
	// run at scale 0.5 with the match flag set.
	g_AmmoQuantityScale = 1.0f;
	g_Vars.normmplayerisrunning = 0;

	/* Exceptions ahead of the table. */
	weaponobj *w = (weaponobj *)st.record(OBJTYPE_WEAPON);
	// No weapon at all still has a defined answer, 20, so a null argument is part of the contract
	// here.
	EXPECT_EQ(weaponGetPickupAmmoQty(nullptr), 20);
	w->gunsettings.weaponnum = WEAPON_COMBATKNIFE;
	EXPECT_EQ(weaponGetPickupAmmoQty(w), 1);
	w->gunsettings.weaponnum = WEAPON_CYCLONE;
	// The number is back to the Cyclone, which does resolve to a definition, and g_Ammo.type is
	// still 32 from the loop. The flag must win over that and give 0.
	w->base.flags |= OBJFLAG_WEAPON_NOAMMO;
	EXPECT_EQ(weaponGetPickupAmmoQty(w), 0);
	ammocrateobj *bad = (ammocrateobj *)st.record(OBJTYPE_AMMOCRATE);
	// The table's types run from 1 to 32, so 99 checks that a type beyond the end gives 0.
	bad->ammotype = 99;
	EXPECT_EQ(ammocrateGetPickupAmmoQty(bad), 0);
	EXPECT_EQ(ammotypeGetGivenWeapon(7), WEAPON_GRENADE);
	EXPECT_EQ(ammotypeGetGivenWeapon(40), 0);
}

// The order of calls is the point: a full tick before the hit does nothing, the hit only arms the
// crate, a tick with argument 0 leaves it armed, and the next tick with argument 1 explodes it and
// flags it for removal.
TEST(Pickup, AWeaponHitArmsTheCrateAndItsNextTickExplodesIt)
{
	ObjStage st;
	ObjModel box{{-20, 20, 0, 20, -20, 20}};
	ammocrateobj *crate = (ammocrateobj *)st.record(OBJTYPE_AMMOCRATE);
	crate->base.modelnum = 5;
	crate->ammotype = 12;
	ASSERT_NE(st.make(&crate->base, box, {{500, 0, 500}}), nullptr);
	coord at = {{500, 10, 500}};
	func0f07063c(crate->base.prop, 1);
	EXPECT_EQ(g_Explosions12, 0);
	objDamage(&crate->base, 1.0f, &at, WEAPON_CYCLONE, 0);
	func0f07063c(crate->base.prop, 0); /* not a full tick */
	// Covers two steps at once: neither the damage call itself nor the tick with argument 0 may
	// have set off the explosion.
	EXPECT_EQ(g_Explosions12, 0);
	func0f07063c(crate->base.prop, 1);
	EXPECT_EQ(g_Explosions12, 1);
	EXPECT_TRUE(crate->base.hidden & OBJHFLAG_REMOVE);
}

} // namespace

namespace {
// s_Reserve, s_Capacity and s_Players are answers that a test sets beforehand; s_SetTo, s_Given
// and s_Sounds record what the game code did. s_SetTo uses -1 for "not called", because 0 could be
// a real quantity.
s32 s_Reserve = 0, s_Capacity = 0, s_SetTo = -1, s_Given = 0, s_Sounds = 0, s_Players = 1;
std::vector<std::string> s_Huds;
std::string s_LongEntry;
} // namespace

extern "C" {
/* The prop-object bank: entry n reads "<n>|"; one entry may be set longer than any message. */
char *__wrap_langGet(s32 textid)
{
	// Four buffers are used in turn, so a caller can hold up to four texts at once while it builds
	// a message. A fifth call overwrites the first.
	static char buf[4][600];
	static s32 next = 0;
	char *out = buf[next++ % 4];
	// The text is the entry's offset in the bank, so a finished message shows which entries were
	// joined and in what order. Entry 4 reads "4|", for example.
	const s32 n = textid - L_PROPOBJ_000;
	if (n == 47 && !s_LongEntry.empty()) {
		snprintf(out, sizeof(buf[0]), "%s", s_LongEntry.c_str());
	} else {
		snprintf(out, sizeof(buf[0]), "%d|", n);
	}
	return out;
}
s32 __wrap_playerGetCount(void) { return s_Players; }
// The ammunition type is ignored here and in the capacity below, so one pair of values describes
// whichever type is picked up.
s32 __wrap_bgunGetReservedAmmoCount(s32 ammotype) { return s_Reserve; }
s32 __wrap_bgunGetCapacityByAmmotype(s32 ammotype) { return s_Capacity; }
// Receives the new total and not the amount added: picking up 10 with 5 in reserve records 15.
void __wrap_bgunSetAmmoQuantity(s32 ammotype, s32 quantity) { s_SetTo = quantity; }
s32 __wrap_invGiveSingleWeapon(s32 weaponnum) { s_Given = weaponnum; return 1; }
// The push makes a std::string copy, so the recorded message does not depend on the caller's
// buffer afterwards.
void __wrap_hudmsgCreateWithFlags(const char *text, s32 type, u32 flags) { s_Huds.push_back(text); }
void __wrap_ammotypePlayPickupSound(u32 ammotype) { s_Sounds++; }
}

namespace {

// Asks the script for the messages at one quantity and indexes them by type, with slot 0 unused. A
// type without a row keeps an empty string, which then fails against a message that has text.
std::vector<std::string> s_refMessages(s32 qty)
{
	std::string cmd = std::string(QV_PYTHON3) + " " + QV_SOURCE_DIR + "/tests/fixtures/pickup_ref.py message " +
		std::to_string(qty) + " full";
	FILE *f = popen(cmd.c_str(), "r");
	std::vector<std::string> out(33);
	char line[256];
	while (f && fgets(line, sizeof(line), f)) {
		s32 t = 0;
		char msg[200] = "";
		// %s stops at white space, so a message must come as a single word. The width 199 leaves
		// room for the terminator in msg[200].
		if (sscanf(line, "%d %199s", &t, msg) == 2 && t >= 1 && t <= 32) {
			std::string m = msg;
			for (char &c : m) {
				// The script writes a newline as '~', since a real one would end the row early:
				// "0|2|10|.~" becomes "0|2|10|." followed by a newline.
				c = c == '~' ? '\n' : c;
			}
			out[t] = m;
		}
	}
	if (f) {
		pclose(f);
	}
	return out;
}

TEST(Pickup, AmmunitionMessagesFollowTheTableForOneAndMore)
{
	g_Jpn = 0;
	for (s32 qty : {1, 5}) {
		const std::vector<std::string> ref = s_refMessages(qty);
		for (s32 t = 1; t <= 32; t++) {
			char buf[PICKUP_MSGLEN];
			ammotypeGetPickupMessage(buf, t, qty);
			EXPECT_EQ(std::string(buf), ref[t]) << "type " << t << " qty " << qty;
		}
	}
	/* A bank entry longer than the message stays inside the buffer. */
	s_LongEntry = std::string(500, 'x');
	// The eight spare bytes act as a guard zone filled with 'Z'. A length of PICKUP_MSGLEN - 1
	// puts the terminator on the last permitted byte, and the 'Z' straight after it shows that
	// nothing was written further on.
	char buf[PICKUP_MSGLEN + 8];
	memset(buf, 'Z', sizeof(buf));
	ammotypeGetPickupMessage(buf, 15, 2);
	EXPECT_EQ(strlen(buf), (size_t)PICKUP_MSGLEN - 1);
	EXPECT_EQ(buf[PICKUP_MSGLEN], 'Z');
	// The entry is shared state; if it stayed long, later messages that use entry 47 would change.
	s_LongEntry.clear();
}

// The three outcomes are checked separately because they do not go together. At 5 of 100, 10 more
// sets 15 and leaves a message. At 12 of 12 a grenade sets nothing and leaves no message, yet the
// weapon is still given.
TEST(Pickup, AmmunitionIsAddedBelowCapacityTheSoundPlaysAndTheWeaponIsGivenRegardless)
{
	struct Case {
		s32 type, qty, reserve, capacity;
		s32 setto; /* -1 unchanged */
		size_t huds;
		s32 given;
	} cases[] = {
		{2, 10, 5, 100, 15, 1, 0},
		{2, 10, 100, 100, -1, 0, 0},              /* full: no ammunition, no message */
		{7, 1, 12, 12, -1, 0, WEAPON_GRENADE},   /* a full grenade reserve still gives the weapon */
		{12, 1, 0, 10, 1, 1, WEAPON_REMOTEMINE},
		{2, 0, 0, 100, -1, 0, 0},                 /* nothing at all for no quantity */
	};
	for (const Case &c : cases) {
		s_Reserve = c.reserve;
		s_Capacity = c.capacity;
		s_SetTo = -1;
		s_Given = 0;
		s_Sounds = 0;
		s_Huds.clear();
		ammoHandlePickup(c.type, c.qty, 1, 1);
		EXPECT_EQ(s_SetTo, c.setto) << c.type;
		EXPECT_EQ(s_Huds.size(), c.huds) << c.type;
		EXPECT_EQ(s_Given, c.given) << c.type;
		// The sound depends on the quantity alone: it plays even when the reserve is full and
		// nothing is added, and stays silent for a quantity of 0.
		EXPECT_EQ(s_Sounds, c.qty > 0 ? 1 : 0) << c.type;
	}
}

} // namespace

namespace {
std::vector<std::string> s_Stats;
std::vector<prop *> s_Items;
s32 s_WeaponsGiven = 0;
f32 s_Shield = 0.5f;
} // namespace

extern "C" {
// The player never owns the weapon already, so a weapon pickup does not take the path for a
// duplicate.
s32 __wrap_invHasSingleWeaponIncAllGuns(s32 weaponnum) { return 0; }
s32 __wrap_invGiveProp(prop *prop) { s_Items.push_back(prop); return 1; }
s32 __wrap_invGiveWeaponsByProp(prop *prop) { s_WeaponsGiven++; return 1; }
// With no text of its own on the object or weapon, the message has to be built from the language
// bank, where the tests can recognise the entries.
char *__wrap_invGetPickupTextByObj(defaultobj *obj) { return nullptr; }
char *__wrap_invGetPickupTextByWeaponNum(s32 weaponnum) { return nullptr; }
// Keeps the keys in the order they arrive and ignores the amount, so tests compare which
// statistics were raised and in what sequence.
void __wrap_statIncrement(const char *key, u64 amount) { s_Stats.push_back(key); }
s32 __wrap_cdTestLos05(const coord *pos, const RoomNum *rooms, const coord *pos2, const RoomNum *rooms2, u32 types,
	u16 geoflags)
{
	// Every line-of-sight test passes, so the reach cases below turn on distance and not on
	// geometry.
	return 1;
}
f32 __wrap_playerGetShieldFrac(void) { return s_Shield; }
/* The player sounds (s_PlayerSounds) and the use action's weapon sound (s_WeaponSounds, by weapon number). */
struct sndstate *__wrap_playerSndStart(s32 sndplayer, s16 sound, struct sndstate **handle, s32 playernum, f32 pitch,
	s32 fxbus, s32 fxmix);
void __wrap_weaponPlayPickupSound(s32 weaponnum);
// Writes the variable that the getter above reads, so a collected shield shows in s_Shield.
void __wrap_playerSetShieldFrac(f32 frac) { s_Shield = frac; }
}

namespace {

/* Player 0 standing at (500, 0, 500) in room 1, objects made around it. */
struct PickupStage : ObjStage {
	ObjModel box{{-10, 10, 0, 10, -10, 10}};
	player *pl;
	// Resets the recorders listed here, so a stage built inside a loop gives each case a fresh
	// start. s_Huds, s_Sounds and s_Players are not among them; tests that use those set them
	// themselves.
	PickupStage()
	{
		pl = addPlayer({{500, 160, 500}});
		pl->prop = propAllocate();
		pl->prop->pos = {{500, 0, 500}};
		pl->prop->rooms[0] = 1;
		// -1 ends the room list, leaving room 1 as its single entry.
		pl->prop->rooms[1] = -1;
		g_Vars.lvupdate240 = 4;
		s_Stats.clear();
		s_Items.clear();
		s_WeaponsGiven = 0;
		s_Given = 0;
		s_Shield = 0.5f;
		s_Reserve = 0;
		// An empty reserve with room for 100 lets ammunition be accepted by default. A case that
		// needs another capacity must set it after the stage is built, or this line overwrites it.
		s_Capacity = 100;
	}
	// Places an object dx units from the player along x at the same height, so dx is the whole
	// distance that the reach cases vary. The hidden bits are added after make() and join those
	// already set.
	defaultobj *put(u8 type, f32 dx, u32 hidden = 0)
	{
		defaultobj *o = record(type);
		o->modelnum = 5;
		EXPECT_NE(make(o, box, {{500 + dx, 0, 500}}), nullptr);
		o->hidden |= hidden;
		return o;
	}
};

// The reach lies between the crate taken at 90 and the one left at 101. A shield must exceed what
// the player has: 0.5 against 0.5 is refused, 0.75 is taken and becomes the new value.
TEST(Pickup, WalkingOverObjectsCollectsThemByTypeWithinReach)
{
	struct Case {
		u8 type;
		f32 dx;
		u32 hidden;
		s32 ammotype;
		f32 amount;
		s32 capacity;
		s32 op;
		const char *stat;
	} cases[] = {
		{OBJTYPE_AMMOCRATE, 90, 0, 2, 0, 100, TICKOP_FREE, "items.ammo_crates"},
		{OBJTYPE_AMMOCRATE, 101, 0, 2, 0, 100, TICKOP_NONE, nullptr},     /* out of reach */
		{OBJTYPE_AMMOCRATE, 50, 0, 2, 0, 0, TICKOP_NONE, nullptr},        /* full, gives no weapon */
		{OBJTYPE_AMMOCRATE, 50, 0, 7, 0, 0, TICKOP_FREE, "items.ammo_crates"}, /* full grenades: the weapon */
		{OBJTYPE_AMMOCRATE, 50, OBJHFLAG_TAGGED, 2, 0, 100, TICKOP_ATTACHTOPLAYER, "items.ammo_crates"},
		{OBJTYPE_SHIELD, 50, 0, 0, 0.5f, 100, TICKOP_NONE, nullptr},     /* an equal amount is refused */
		{OBJTYPE_SHIELD, 50, 0, 0, 0.75f, 100, TICKOP_FREE, "items.shields_picked_up"},
		{OBJTYPE_KEY, 50, 0, 0, 0, 100, TICKOP_ATTACHTOPLAYER, "items.keys_picked_up"},
		{OBJTYPE_WEAPON, 50, 0, 0, 0, 100, TICKOP_FREE, "items.weapons_picked_up"},
	};
	for (const Case &c : cases) {
		PickupStage st;
		s_Capacity = c.capacity;
		s_Reserve = 0;
		defaultobj *o = st.put(c.type, c.dx, c.hidden);
		if (c.type == OBJTYPE_AMMOCRATE) {
			((ammocrateobj *)o)->ammotype = c.ammotype;
		} else if (c.type == OBJTYPE_SHIELD) {
			((shieldobj *)o)->amount = c.amount;
		} else if (c.type == OBJTYPE_WEAPON) {
			((weaponobj *)o)->gunsettings.weaponnum = WEAPON_CYCLONE;
			((weaponobj *)o)->timer240 = -1;
		}
		prop *p = o->prop;
		const s32 op = objTestForPickup(p);
		EXPECT_EQ(op, c.op) << (int)c.type << " at " << c.dx;
		if (c.stat) {
			// A successful pickup raises exactly two statistics, the general one first and then
			// the one for the object's type. A refused one raises none.
			EXPECT_EQ(s_Stats, (std::vector<std::string>{"items.picked_up", c.stat})) << (int)c.type;
		} else {
			EXPECT_TRUE(s_Stats.empty()) << (int)c.type;
		}
		// Compares two truth values: the object loses its prop exactly when the result is
		// TICKOP_FREE. An object that is refused or attached to the player keeps it.
		EXPECT_EQ(op == TICKOP_FREE, o->prop == nullptr) << "freed at once when consumed";
		// Attaching to the player goes with one entry in the inventory; a consumed object adds
		// none through invGiveProp.
		EXPECT_EQ(s_Items.size(), op == TICKOP_ATTACHTOPLAYER ? 1u : 0u) << (int)c.type;
		if (c.ammotype == 7 && op) {
			EXPECT_EQ(s_Given, WEAPON_GRENADE);
		}
		if (c.type == OBJTYPE_SHIELD && op) {
			EXPECT_FLOAT_EQ(s_Shield, 0.75f);
		}
		if (c.type == OBJTYPE_WEAPON) {
			EXPECT_EQ(s_WeaponsGiven, 1);
		}
	}
}

// Each case puts a key at 20, well within reach and otherwise collectable, so the refusal must
// come from the flag or from running as a network client.
TEST(Pickup, NothingIsCollectedThroughTheGates)
{
	struct Case {
		u32 flags;
		s32 movemode;
		s32 invincible;
		bool client;
	} cases[] = {
		{OBJFLAG_UNCOLLECTABLE, 0, 0, false},
		{OBJFLAG_PICKUPDISABLED, 0, 0, false},
		{0, 0, 0, true},
	};
	for (const Case &c : cases) {
		PickupStage st;
		defaultobj *o = st.put(OBJTYPE_KEY, 20);
		o->flags |= c.flags;
		g_NetMode = c.client ? NETMODE_CLIENT : NETMODE_NONE;
		EXPECT_EQ(objTestForPickup(o->prop), TICKOP_NONE);
		// The network mode is global and has to be put back before the next case or test runs.
		g_NetMode = NETMODE_NONE;
	}
	/* A plain object needs the collectable bit. */
	PickupStage st;
	defaultobj *o = st.put(OBJTYPE_BASIC, 20);
	EXPECT_EQ(objTestForPickup(o->prop), TICKOP_NONE);
	// The same object serves both checks, because the refusal above leaves it in place. The added
	// bit is then the one difference between refusal and pickup.
	o->flags |= OBJFLAG_COLLECTABLE;
	EXPECT_EQ(objTestForPickup(o->prop), TICKOP_ATTACHTOPLAYER);
}

// While the timer runs, a named player decides first: an object named for someone else is refused
// even after a bounce. With no name, one bounce is enough. At timer 0 the object is taken with
// neither.
TEST(Pickup, AFlyingObjectIsTakenDuringItsPickupTimeOnlyByItsNamedPlayerOrOnceItBounced)
{
	struct Case {
		s32 timer;
		bool byPlayer, bySomeoneElse;
		s32 bounces;
		s32 op;
	} cases[] = {
		{240, false, false, 0, TICKOP_NONE},          /* just fired: not back into the firer's hands */
		{240, false, false, 1, TICKOP_FREE},          /* it bounced */
		{240, true, false, 0, TICKOP_FREE},           /* named for this player */
		{240, false, true, 1, TICKOP_NONE},           /* named for another */
		{0, false, false, 0, TICKOP_FREE},            /* the time has run out */
	};
	for (const Case &c : cases) {
		PickupStage st;
		defaultobj *o = st.put(OBJTYPE_WEAPON, 50);
		((weaponobj *)o)->gunsettings.weaponnum = WEAPON_CYCLONE;
		((weaponobj *)o)->timer240 = -1;
		projectile pr{};
		pr.pickuptimer240 = c.timer;
		pr.bouncecount = c.bounces;
		prop other{};
		// The local prop other merely has to differ from the player's prop, so it stands for a
		// different player without being set up as one.
		pr.pickupby = c.byPlayer ? st.pl->prop : c.bySomeoneElse ? &other : nullptr;
		o->projectile = &pr;
		o->hidden |= OBJHFLAG_PROJECTILE;
		const s32 op = objTestForPickup(o->prop);
		EXPECT_EQ(op, c.op) << c.timer << " " << c.byPlayer << c.bySomeoneElse << " " << c.bounces;
		// A refused object still points to pr, which is a local declared after st and so goes away
		// before it. The flag and pointer are dropped here so that the stage is not torn down with
		// a dangling projectile.
		if (op == TICKOP_NONE) {
			o->hidden &= ~OBJHFLAG_PROJECTILE;
			o->projectile = nullptr;
		}
	}
}

} // namespace

namespace {
std::vector<s32> s_PlayerSounds, s_WeaponSounds;
/* The lying weapon's entity graph (null: a weapon without one). */
const weapon_graph_entity_runtime_t *s_Entity = nullptr;
} // namespace

extern "C" {
struct sndstate *__wrap_playerSndStart(s32 sndplayer, s16 sound, struct sndstate **handle, s32 playernum, f32 pitch,
	s32 fxbus, s32 fxmix)
{
	s_PlayerSounds.push_back(sound);
	// Returns no sound handle, so nothing is played and the recorded number is the whole effect.
	return nullptr;
}
void __wrap_weaponPlayPickupSound(s32 weaponnum) { s_WeaponSounds.push_back(weaponnum); }
const weapon_graph_entity_runtime_t *__wrap_weaponGetEntityGraphForGameplay(weaponobj *weapon) { return s_Entity; }
/* The pickups' own ammunition sound, past the recorder above. */
void __real_ammotypePlayPickupSound(u32 ammotype);
}

namespace {

/* The weapon's names are entries 99 (full) and 98 (short) of the test's bank. */
void s_weaponNames(u32 flags)
{
	g_Weapon.name = (u16)(L_PROPOBJ_000 + 99);
	g_Weapon.shortname = (u16)(L_PROPOBJ_000 + 98);
	// Replaces the whole flag word, so bits from an earlier case do not carry over.
	g_Weapon.flags = flags;
}

// The expected texts read as the entries used, in order: "0|4|99|." is entry 0, determiner 4, the
// full name and a full stop. With three players the leading entry goes and the short name is used,
// as in "5|98|.". Each width has its own flag bits: 0x20000000 makes the full form plural,
// 0x10000000 the short one.
TEST(Pickup, WeaponMessagesTakeTheirDeterminerAndPluralFromTheWeaponsFlagsAndTheScreenWidth)
{
	g_Jpn = 0;
	struct Case {
		const char *what;
		s32 players, weaponnum, dual;
		u32 flags;
		bool haseyespy;
		const char *text;
	} cases[] = {
		{"full width", 1, WEAPON_CYCLONE, 0, 0, false, "0|4|99|.\n"},
		{"full width, plural", 1, WEAPON_CYCLONE, 0, 0x20000000, false, "0|2|99|s.\n"},
		{"full width, determiner 6", 1, WEAPON_CYCLONE, 0, 0x00400000, false, "0|6|99|.\n"},
		{"full width, determiner 8", 1, WEAPON_CYCLONE, 0, 0x01000000, false, "0|8|99|.\n"},
		{"full width, the short form's plural bit only", 1, WEAPON_CYCLONE, 0, 0x10000000, false, "0|4|99|.\n"},
		{"split screen", 3, WEAPON_CYCLONE, 0, 0, false, "5|98|.\n"},
		{"split screen, plural", 3, WEAPON_CYCLONE, 0, 0x10000000, false, "3|98|s.\n"},
		{"split screen, determiner 7", 3, WEAPON_CYCLONE, 0, 0x00200000, false, "7|98|.\n"},
		{"split screen, determiner 9", 3, WEAPON_CYCLONE, 0, 0x00800000, false, "9|98|.\n"},
		{"the second of a dual pair", 1, WEAPON_CYCLONE, 1, 0, false, "1|99|.\n"},
		{"another remote camera", 1, WEAPON_EYESPY, 0, 0, true, "50|99|.\n"},
		{"another remote camera, split", 3, WEAPON_EYESPY, 0, 0, true, "51|98|.\n"},
		{"the first remote camera", 1, WEAPON_EYESPY, 0, 0, false, "0|4|99|.\n"},
	};
	PickupStage st;
	eyespy spy{};
	for (const Case &c : cases) {
		s_Players = c.players;
		s_weaponNames(c.flags);
		// Already having a camera is what selects entries 50 and 51; without one the Eyespy takes
		// the ordinary wording.
		st.pl->eyespy = c.haseyespy ? &spy : nullptr;
		char buf[PICKUP_MSGLEN];
		// Filling the buffer first means that a missing terminator would show up as trailing 'Z's
		// in the comparison.
		memset(buf, 'Z', sizeof(buf));
		weaponGetPickupText(buf, c.weaponnum, c.dual);
		EXPECT_EQ(std::string(buf), c.text) << c.what;
		s_Huds.clear();
		// The HUD route must leave exactly one message, with the same text as the direct call.
		currentPlayerQueuePickupWeaponHudmsg((u32)c.weaponnum, c.dual);
		EXPECT_EQ(s_Huds, (std::vector<std::string>{c.text})) << c.what;
	}
	// spy is a local that goes away before st, so the player's pointer to it is cleared first.
	st.pl->eyespy = nullptr;
	s_Players = 1;
	s_weaponNames(0);
}

// Compares whole lists, so an extra or doubled sound or message fails as well as a missing one. An
// interaction sound from the weapon's graph, here 777, replaces the weapon's own sound; a graph
// whose sound is left at 0 falls back to the weapon's.
TEST(Pickup, EveryKindOfPickupSoundsAndLeavesItsMessage)
{
	static weapon_graph_entity_runtime_t sounding{}, silent{};
	sounding.has_interaction = 1;
	sounding.interaction_sound = 777;
	silent.has_interaction = 1;
	struct Case {
		const char *what;
		u8 type;
		std::vector<s32> playersounds, weaponsounds;
		s32 ammosounds;
		std::vector<std::string> huds;
		const weapon_graph_entity_runtime_t *entity = nullptr;
	} cases[] = {
		{"a key", OBJTYPE_KEY, {229}, {}, 0, {"40|"}},
		{"a shield", OBJTYPE_SHIELD, {461}, {}, 0, {"41|"}},
		{"an ammunition crate", OBJTYPE_AMMOCRATE, {}, {}, 1, {"0|2|10|.\n"}},
		{"a multi-ammunition crate", OBJTYPE_MULTIAMMOCRATE, {234}, {}, 0, {"0|2|10|.\n"}},
		{"a weapon", OBJTYPE_WEAPON, {}, {WEAPON_CYCLONE}, 0, {"0|4|99|.\n"}},
		{"a weapon whose graph sounds its interaction", OBJTYPE_WEAPON, {777}, {}, 0, {"0|4|99|.\n"}, &sounding},
		{"a weapon whose graph's interaction has no sound", OBJTYPE_WEAPON, {}, {WEAPON_CYCLONE}, 0, {"0|4|99|.\n"},
			&silent},
		{"some other collectable object", OBJTYPE_BASIC, {229}, {}, 0, {"43|"}},
	};
	g_Jpn = 0;
	s_weaponNames(0);
	g_Func.ammoindex = 0;
	g_Weapon.functions[0] = &g_Func;
	g_Weapon.ammos[0] = &g_Ammo;
	g_Ammo.type = 2;
	// The multi-ammunition crate gets one unit in slots[1] and must produce the same text as a
	// crate of type 2, so slot indexes run one below the type numbers.
	for (const Case &c : cases) {
		PickupStage st;
		defaultobj *o = st.put(c.type, 20);
		o->flags |= OBJFLAG_COLLECTABLE;
		if (c.type == OBJTYPE_AMMOCRATE) {
			((ammocrateobj *)o)->ammotype = 2;
		} else if (c.type == OBJTYPE_MULTIAMMOCRATE) {
			((multiammocrateobj *)o)->slots[1].quantity = 1;
		} else if (c.type == OBJTYPE_SHIELD) {
			((shieldobj *)o)->amount = 0.75f;
		} else if (c.type == OBJTYPE_WEAPON) {
			((weaponobj *)o)->gunsettings.weaponnum = WEAPON_CYCLONE;
			((weaponobj *)o)->timer240 = -1;
		}
		// Cleared after the object is placed, so anything recorded while setting up does not count
		// towards the pickup.
		s_PlayerSounds.clear();
		s_WeaponSounds.clear();
		s_Sounds = 0;
		s_Huds.clear();
		s_Entity = c.entity;
		EXPECT_NE(propPickupByPlayer(o->prop, 1), TICKOP_NONE) << c.what;
		s_Entity = nullptr;
		EXPECT_EQ(s_PlayerSounds, c.playersounds) << c.what;
		EXPECT_EQ(s_WeaponSounds, c.weaponsounds) << c.what;
		EXPECT_EQ(s_Sounds, c.ammosounds) << c.what;
		EXPECT_EQ(s_Huds, c.huds) << c.what;
	}
}

TEST(Pickup, EachAmmunitionTypeHasItsPickupSound)
{
	// The sounds of the ammunition table: none, the knife's, the mines' and the ammunition's.
	const std::vector<s32> none = {3, 6, 22, 23, 27, 28, 29, 31}, mine = {12, 13, 14, 24, 25, 26, 32};
	// Runs one step below and two above the table's 1 to 32 to cover both edges. The value starts
	// at 234 inside the table and the lists then override it: type 10 stays 234, 12 becomes 235, 3
	// and 33 give 0.
	for (s32 t = 0; t <= 34; t++) {
		s32 want = t >= 1 && t <= 32 ? 234 : 0;
		if (std::find(none.begin(), none.end(), t) != none.end()) {
			want = 0;
		} else if (t == 9) {
			want = 233;
		} else if (std::find(mine.begin(), mine.end(), t) != mine.end()) {
			want = 235;
		}
		EXPECT_EQ(ammotypeGetPickupSound(t), want) << "type " << t;
	}
	PickupStage st;
	s_PlayerSounds.clear();
	for (u32 t : {9u, 3u, 40u, 0xffffffffu}) {
		// The __real_ name reaches the game's own function, since the plain name is redirected to
		// the counter above. Of the four types only 9 has a sound, so a single 233 is recorded;
		// 0xffffffff checks the largest unsigned value, which would be -1 if read as signed.
		__real_ammotypePlayPickupSound(t);
	}
	EXPECT_EQ(s_PlayerSounds, (std::vector<s32>{233})) << "types without a sound, or outside the table, play none";
}

} // namespace
