/*
 * Simulants on a hand-built match: characters with props in the stage's prop
 * array, the match character list, simulant records with their reserves and
 * inventories. The weapon definitions, catalog preferences, set weapons and
 * the character tick are the test's own (link wraps), as are the thrown
 * projectile's creation, the throw trajectory, the weapons given to a hand,
 * the fire slots freed, the sight line, the sounds, the hands' firing flags,
 * the melee strikes and the dropped weapons (recorders).
 */
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <string.h>

#include <vector>

#include "ailist_builder.h"
#include "framesvc.h"
#include "game/bmove.h"
#include "game/chrai.h"
#include "game/bgun.h"
#include "game/bgun_shot.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/guntypes.h"
#include "game/mplayer.h"
#include "game/pad.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/libsvc.h"
#include "game/weapontypes.h"
#include "launchsvc.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "net.h"

namespace {

constexpr f32 kPi = 3.1415927f;

// One instance, s_W, holds both what the wraps answer (weapon tables, pads, route, floor) and what
// they record (throws, sight lines, moves). The fixture's constructor empties it once per test.
// SetUp does not, so a test that loops over cases with SetUp must clear the recorders it counts,
// or entries of the previous case remain.
struct Weapons {
	aibotweaponpreference prefs[WEAPON_NUM_RUNTIME] = {};
	// A clipsize of 0 stands for "this function uses no ammunition": weaponGetAmmoByFunction then
	// answers null. The zeroed default therefore means no weapon has ammunition until a test calls
	// weapon().
	inventory_ammo ammo[WEAPON_NUM_RUNTIME][2] = {};
	// A base.type of 0 stands for "no such function" in the same way, and weaponGetFunctionById
	// answers null for it.
	weaponfunc_any_t funcs[WEAPON_NUM_RUNTIME][2] = {};
	s32 capacity[BOT_NUM_AMMOTYPES] = {};
	// Slot i is reached through set row i + 1, the number SetUp stores in g_MpSetup.weapons[i].
	// Row 3, for example, resolves to setweapons[2].
	s32 setweapons[6] = {};
	s32 chrticks = 0;
	s32 sounds = 0;
	// Gun settings, position, matrix and velocity are copied by value, because the caller's
	// pointers may refer to locals that are gone by the time the test looks at them.
	struct Thrown {
		chrdata *chr;
		gset gs;
		coord pos;
		RoomNum room;
		Mtxf mtx;
		coord vel;
	};
	std::vector<Thrown> thrown;
	std::vector<coord> aimedat; /* the trajectory's aim points */
	struct Given {
		s32 weapon;
		u32 flags;
	};
	std::vector<Given> given;
	s32 models[WEAPON_NUM_RUNTIME] = {}; /* model numbers plus one: 0 is none */
	std::vector<s32> freedslots;
	// perimsoff is worked out during the call itself. The simulant code clears the perimeter flags
	// again afterwards, so a check made after the call could not tell whether they had been set.
	struct Los {
		coord from, to;
		RoomNum fromroom;
		u32 types;
		u16 geoflags;
		bool perimsoff;
	};
	std::vector<Los> los;
	bool losclear = false;
	RoomNum losend = -1;
	// Each pair is unordered: {1, 2} makes room 1 a neighbour of 2 and room 2 a neighbour of 1.
	std::vector<std::pair<s32, s32>> neighbours;
	std::vector<pad> pads;
	std::vector<coord> moves;
	std::vector<waypoint> route; /* what the route finder answers */
	s32 routelen = 0;            /* the room it was given */
	bool nowaypoint = false;
	// Every navSetSeed call adds two entries, upper then lower, so one seeding followed by one
	// clearing reads {seed, seed, 0, 0}.
	std::vector<u32> seeds;
	coord spawnpos = {0, 0, 0};
	f32 floor = 0;
	f32 roof = CD_NOFLOOR; /* the top of the room's ceiling, which the ground probe sees from above */
	s32 stands = 0;
} s_W;

} // namespace

extern "C" {

/* The guided rocket the simulant launches, and what it was launched with. */
struct Launch {
	weaponobj rocket{};
	prop rocketprop{};
	projectile proj{};
	// With made false the creation answers null, which is the path where no rocket can be had.
	// withprojectile decides whether the rocket, once made, has a flight record. The fixture does
	// not reset s_Launch, so a test assigns a new Launch before each launch.
	bool made = false, withprojectile = true;
	s32 modelnum = -1, weaponnum = -1;
	coord dir{};
} s_Launch;

weaponobj *__wrap_weaponCreateProjectileFromWeaponNum(s32 modelnum, s32 weaponnum, chrdata *chr)
{
	(void)chr;
	// The numbers are noted before the null answer, so a test can check what was asked for even
	// when no rocket is made.
	s_Launch.modelnum = modelnum;
	s_Launch.weaponnum = weaponnum;
	if (!s_Launch.made) {
		return nullptr;
	}
	// The launch code receives a pointer into s_Launch, so whatever it writes to the rocket
	// afterwards can be read there. The prop has to be linked here, because the simulant stores
	// the rocket's prop as the thing it steers.
	s_Launch.rocket.base.prop = &s_Launch.rocketprop;
	return &s_Launch.rocket;
}

void __wrap_bgun0f09ebcc(defaultobj *obj, coord *pos, RoomNum *rooms, Mtxf *mtx, coord *velocity, Mtxf *spin,
	prop *owner, coord *beampos)
{
	(void)obj, (void)pos, (void)rooms, (void)mtx, (void)spin, (void)owner, (void)beampos;
	s_Launch.dir = *velocity;
}

/* A disarmed simulant's weapon: what was dropped, and the flight record a flung one has. */
struct Drop {
	std::vector<std::pair<prop *, u32>> dropped;
	defaultobj *flung = nullptr;
	projectile proj{};
} s_Drop;

projectile *__wrap_objGetProjectile(defaultobj *obj)
{
	// Without the check for a null obj, a null argument would equal the null default of
	// s_Drop.flung and be given a flight record. An object that is not the flung one is then
	// compared with the launched rocket, so the disarm and launch tests share this wrap without
	// touching each other's record.
	if (obj && obj == s_Drop.flung) {
		return &s_Drop.proj;
	}
	return obj == &s_Launch.rocket.base && s_Launch.withprojectile ? &s_Launch.proj : nullptr;
}

void __wrap_objSetDropped(prop *p, u32 droptype)
{
	s_Drop.dropped.push_back({p, droptype});
}

/* The Vazadiro's through-wall hits: who was hit, for how much. */
struct WallHit {
	chrdata *chr;
	f32 damage;
	s32 hitpart;
};
std::vector<WallHit> s_WallHits;

f32 __wrap_gsetGetDamage(gset *gs)
{
	// Damage other than zero for the Vazadiro alone lets the test recognise its 1.5 in the
	// recorded hits.
	return gs && gs->weaponnum == WEAPON_VAZADIRO ? 1.5f : 0.0f;
}

f32 __wrap_chrGetHitRadius(chrdata *chr)
{
	(void)chr;
	// With a radius of 20 for everyone, a character 5 beside the line of fire is on it and one 100
	// beside it is not.
	return 20.0f;
}

void __wrap_bgunPlayPropHitSound(gset *gs, prop *p, s32 texturenum)
{
	(void)gs, (void)p, (void)texturenum;
}

void __wrap_func0f0341dc(chrdata *chr, f32 damage, coord *vector, gset *gs, prop *attacker, s32 hitpart, prop *hitprop,
	modelnode *node, struct model *model, s32 side, coord *hitdetails)
{
	(void)vector, (void)gs, (void)attacker, (void)hitprop, (void)node, (void)model, (void)side, (void)hitdetails;
	s_WallHits.push_back({chr, damage, hitpart});
}


aibotweaponpreference *__wrap_catalogManagerGetWeaponBotPref(s32 weaponId)
{
	return weaponId >= 0 && weaponId < WEAPON_NUM_RUNTIME ? &s_W.prefs[weaponId] : nullptr;
}

inventory_ammo *__wrap_weaponGetAmmoByFunction(u32 weaponnum, u32 funcnum)
{
	// The range tests come first, so a bad weapon or function number never indexes the table.
	if (weaponnum >= WEAPON_NUM_RUNTIME || funcnum > 1 || s_W.ammo[weaponnum][funcnum].clipsize == 0) {
		return nullptr;
	}
	return &s_W.ammo[weaponnum][funcnum];
}

weaponfunc *__wrap_weaponGetFunctionById(u32 weaponnum, u32 which)
{
	if (weaponnum >= WEAPON_NUM_RUNTIME || which > 1 || s_W.funcs[weaponnum][which].base.type == 0) {
		return nullptr;
	}
	return &s_W.funcs[weaponnum][which].base;
}

s32 __wrap_bgunGetCapacityByAmmotype(s32 type)
{
	return type >= 0 && type < BOT_NUM_AMMOTYPES ? s_W.capacity[type] : 0;
}

s32 __wrap_catalogGetMpWeaponNumChecked(s32 idx, s32 *out)
{
	// Set rows are 1..6 standing for the test's six set weapons.
	if (idx < 1 || idx > 6) {
		// On a row outside 1..6 the output is left untouched, and only the return value tells the
		// caller that there is no weapon.
		return 0;
	}
	*out = s_W.setweapons[idx - 1];
	return 1;
}

s32 __wrap_catalogGetBodyHeight(s32 bodynum)
{
	(void)bodynum;
	return 159; // 159 × 0.006289308 ≈ 1
}

s32 __wrap_chrTick(prop *p)
{
	(void)p;
	s_W.chrticks++;
	// The 7 has no meaning of its own. It differs from the 0 of a refused botTick, which lets a
	// test see whether the character tick ran and its result was passed through.
	return 7;
}

s32 __wrap_psCreate(struct audiochannel *channel, prop *p, s32 soundnum, s32 padnum, s32 vol, u32 flags, u32 flags2, s32 type,
	coord *pos, f32 a, RoomNum *rooms, s32 room, f32 b, f32 c, f32 d)
{
	(void)channel, (void)p, (void)soundnum, (void)padnum, (void)vol, (void)flags, (void)flags2, (void)type, (void)pos,
		(void)a, (void)rooms, (void)room, (void)b, (void)c, (void)d;
	s_W.sounds++;
	return 0;
}

s32 __wrap_playermgrGetModelOfWeapon(s32 weapon)
{
	// Models are stored plus one, so the zeroed table reads as -1, no model. An entry of 1 + 268
	// answers 268.
	return weapon >= 0 && weapon < WEAPON_NUM_RUNTIME ? s_W.models[weapon] - 1 : -1;
}

/* The weapon lands in the hand its flag names (0x10000000 the left, 0x20000000 none), as a prop of the stage's prop
 * array. */
prop *__wrap_chrGiveWeapon(chrdata *chr, s32 model, s32 weaponnum, u32 flags)
{
	(void)model;
	s_W.given.push_back({weaponnum, flags});
	const s32 hand = flags & 0x10000000 ? 1 : 0;
	// The given weapon takes the top of the prop array: with 40 props the right hand gets prop 39
	// and the left 38, the same two that BotHands::hold() uses. Characters in a test that gives
	// weapons must have lower numbers.
	prop *held = &g_Vars.props[g_Vars.maxprops - 1 - hand];
	// With 0x20000000 the prop is still returned but no hand refers to it. This is how a weapon
	// can be created only to be dropped.
	if (!(flags & 0x20000000)) {
		chr->weapons_held[hand] = held;
	}
	return held;
}

void __wrap_bgunFreeFireslotWrapper(s32 slot)
{
	s_W.freedslots.push_back(slot);
}

defaultobj *__wrap_bgunCreateThrownProjectile2(chrdata *chr, gset *gs, coord *pos, RoomNum *rooms, Mtxf *mtx,
	coord *velocity)
{
	// Only the first room is kept. The null answer means that no object exists after the throw, so
	// the recorded entry is all a test can examine.
	s_W.thrown.push_back({chr, *gs, *pos, rooms[0], *mtx, *velocity});
	return nullptr;
}

/* Straight up: a direction no throw without a target in view has. */
s32 botCalculateTrajectory(const coord *from, f32 speed, const coord *to, coord *dirout)
{
	(void)from, (void)speed;
	// Only the target point is recorded. As the answer is a unit vector straight up, a throw that
	// follows the trajectory has its whole speed in y, 16.666666, while one without a target has
	// about 5.7 there.
	s_W.aimedat.push_back(*to);
	*dirout = {0, 1, 0};
	return 1;
}

void __wrap_func0f065e74(const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *newrooms)
{
	(void)pos, (void)newpos;
	newrooms[0] = rooms[0];
	newrooms[1] = -1;
}

s32 __wrap_cdTestLos07(const coord *pos, const RoomNum *rooms, const coord *pos2, const RoomNum *rooms2,
	RoomNum *rooms3, u32 types, u16 geoflags)
{
	(void)rooms2;
	// True only if each listed character has its perimeter off at this moment. Null entries of the
	// match list are passed over.
	bool off = true;
	for (s32 i = 0; i < g_MpNumChrs; i++) {
		off = off && (!g_MpAllChrPtrs[i] || (g_MpAllChrPtrs[i]->hidden & CHRH_NOPERIM));
	}
	s_W.los.push_back({*pos, *pos2, rooms[0], types, geoflags, off});
	// The room where the line ended is handed back for a blocked line as well as for a clear one,
	// since the simulant keeps it in both cases.
	rooms3[0] = s_W.losend;
	rooms3[1] = -1;
	return s_W.losclear;
}

s32 __wrap_bgRoomsAreNeighbours(s32 a, s32 b)
{
	for (const auto &n : s_W.neighbours) {
		if ((n.first == a && n.second == b) || (n.first == b && n.second == a)) {
			return 1;
		}
	}
	return 0;
}

// Pads are looked up by their index in s_W.pads. A number outside that range gives a zeroed pad,
// so a route may name pads a test does not care to define.
void __wrap_padUnpack(s32 padnum, u32 fields, pad *out)
{
	(void)fields;
	*out = padnum >= 0 && padnum < (s32)s_W.pads.size() ? s_W.pads[(size_t)padnum] : pad{};
}

s32 __wrap_chrMoveToPos(chrdata *chr, coord *pos, s16 *rooms, f32 angle, s32 force)
{
	(void)angle, (void)force;
	// Besides being recorded, the move is carried out on the prop, so later ticks of the same test
	// start from the new place and room.
	s_W.moves.push_back(*pos);
	chr->prop->pos = *pos;
	chr->prop->rooms[0] = rooms[0];
	chr->prop->rooms[1] = -1;
	return 1;
}

waypoint *__wrap_waypointFindClosestToPos(coord *pos, RoomNum *rooms)
{
	(void)pos, (void)rooms;
	// Both ends of a route get this same waypoint. That is enough here, because navFindRoute
	// ignores its ends and answers from s_W.route.
	static waypoint any = {0, nullptr, 0, 0};
	return s_W.nowaypoint ? nullptr : &any;
}

/* As the route finder: the waypoints that fit before the closing null, counted with it (1 without a route). */
s32 __wrap_navFindRoute(waypoint *from, waypoint *to, waypoint **arr, s32 arrlen)
{
	(void)from, (void)to;
	s_W.routelen = arrlen;
	s32 n = 0;
	// One place is held back for the null. With room for 7 and a route of 9 waypoints, six are
	// copied, the null follows and 7 is returned; an empty route returns 1.
	for (; n < (s32)s_W.route.size() && n < arrlen - 1; n++) {
		arr[n] = &s_W.route[(size_t)n];
	}
	arr[n++] = nullptr;
	return n;
}

void __wrap_navSetSeed(u32 upper, u32 lower)
{
	s_W.seeds.push_back(upper);
	s_W.seeds.push_back(lower);
}

f32 __wrap_cdFindFloorYColourTypeAtPos(const coord *pos, const RoomNum *rooms, u16 *floorcol, u8 *floortype)
{
	(void)rooms, (void)floorcol, (void)floortype;
	// The floor lies 10 below whatever point is asked about, so a pad at height 40 has its floor
	// at 30.
	return pos->y - 10;
}

f32 __wrap_scenarioChooseSpawnLocation(f32 radius, coord *pos, s16 *rooms, prop *p)
{
	(void)radius, (void)p;
	*pos = s_W.spawnpos;
	// Room 4 marks rooms taken from the spawn choice. bgFindRoomsByPos answers 6, so the room
	// number alone shows whether the rooms were looked up again after a lift.
	rooms[0] = 4;
	rooms[1] = -1;
	return 1.5f;
}

f32 __wrap_cdFindGroundAtCyl(const coord *pos, f32 radius, const RoomNum *rooms, u16 *floorcol, u8 *floortype)
{
	(void)radius, (void)rooms, (void)floorcol, (void)floortype;
	// The highest surface at or below the probe.
	const f32 floor = s_W.floor <= pos->y ? s_W.floor : CD_NOFLOOR;
	// The ceiling's top counts only for a probe at or above it. With a floor at 0 and a roof at
	// 300, a probe from 10 finds 0 and one from 310 finds 300, so code that probes from too high
	// up takes the ceiling for the floor.
	return s_W.roof <= pos->y && s_W.roof > floor ? s_W.roof : floor;
}

void __wrap_bgFindRoomsByPos(const coord *pos, RoomNum *inrooms, RoomNum *aboverooms, s32 max, RoomNum *bestroom)
{
	(void)pos, (void)max;
	inrooms[0] = 6;
	inrooms[1] = -1;
	aboverooms[0] = -1;
	*bestroom = 6;
}

void __wrap_chrStand(chrdata *chr)
{
	(void)chr;
	s_W.stands++;
}

} // extern "C"

namespace {

/* Characters 0..n-1 as props 0..n-1 of the stage's prop array, all in the match list; simulants from `firstbot`. */
class BotMatch : public ::testing::Test {
protected:
	// This is the size of the prop array as well as of the character arrays. Weapons held or given
	// in a test use props kMax - 1 and kMax - 2, so those two must not be characters at the same
	// time.
	static constexpr s32 kMax = 40;
	prop m_props[kMax] = {};
	chrdata m_chrs[kMax] = {};
	aibot m_bots[kMax] = {};
	s32 m_ammo[kMax][BOT_NUM_AMMOTYPES] = {};
	invitem m_items[kMax][BOT_INV_SIZE] = {};

	// Runs once per test, before SetUp. Settings a test makes in s_W ahead of its loop therefore
	// outlast the SetUp and TearDown calls inside the loop.
	BotMatch() { s_W = Weapons{}; }

	// Points the game's globals at the fixture's arrays and empties the match. Many tests call it
	// again for each case, so it must work on a fixture already in use; the characters themselves
	// are wiped by chr() when they are made again.
	void SetUp() override
	{
		g_Vars.props = m_props;
		g_Vars.maxprops = kMax;
		g_Vars.normmplayerisrunning = 1;
		g_Vars.mplayerisrunning = 1;
		// Well past the first frames of a match, in which simulants do not decide or move. A test
		// that needs another time sets it after SetUp.
		g_Vars.lvframe60 = 1000;
		g_Vars.lvframenum = 1000;
		// One frame lasts four units of the 240-per-second clock and one of the 60-per-second
		// clock. The two have to agree, and they make each tick run a countdown in 60ths down by
		// one.
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate60freal = 1;
		g_Vars.totalkills = 0;
		g_MpSetup.options = 0;
		for (s32 i = 0; i < 6; i++) {
			g_MpSetup.weapons[i] = (u8)(i + 1);
		}
		g_MpNumChrs = 0;
		g_BotCount = 0;
		g_NetMode = 0;
		memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
		// A fixed seed makes each case draw the same random numbers however many cases ran before
		// it.
		rngSetSeed(12345);
	}

	// The globals point into the fixture, so they have to let go of it before it is destroyed. The
	// framework calls this once more after a test whose loop has already called it, so a second
	// call in a row must do no harm.
	void TearDown() override
	{
		g_Vars.props = nullptr;
		g_Vars.maxprops = 0;
		g_MpNumChrs = 0;
		g_BotCount = 0;
		for (auto &p : g_MpAllChrPtrs) {
			p = nullptr;
		}
		botmgrRemoveAll();
	}

	// Makes character i, which is prop i and match entry i. Numbers may be made in any order, as
	// g_MpNumChrs grows to i + 1 when needed. Calling it again for the same number wipes the
	// character, but a simulant is then added to the simulant list a second time unless SetUp
	// emptied the list in between.
	chrdata *chr(s32 i, f32 x, f32 z, bool simulant, s32 type = BOTTYPE_NORMAL, s32 diff = BOTDIFF_NORMAL)
	{
		prop *p = &m_props[i];
		chrdata *c = &m_chrs[i];
		memset(p, 0, sizeof(*p));
		memset(c, 0, sizeof(*c));
		memset(&m_bots[i], 0, sizeof(m_bots[i]));
		memset(m_ammo[i], 0, sizeof(m_ammo[i]));
		p->type = PROPTYPE_CHR;
		p->chr = c;
		p->pos = {x, 0, z};
		// -1 closes the room list. Left at the zero from memset, the character would stand in room
		// 0. Tests whose tick needs a room set one themselves.
		p->rooms[0] = -1;
		c->prop = p;
		c->actiontype = ACT_STAND;
		c->height = 185;
		// Targets are prop numbers and 0 is a valid one, so "no target" has to be written
		// explicitly.
		c->target = -1;
		// Each of the first eight characters gets a team bit of its own: number 3 has team 8. From
		// number 8 on the bit falls outside the u8 and the team is 0.
		c->team = (u8)(1 << i);
		c->myaction = SIMGOAL_DECIDE;
		g_MpAllChrPtrs[i] = c;
		if (g_MpNumChrs <= i) {
			g_MpNumChrs = i + 1;
		}
		if (simulant) {
			aibot *a = &m_bots[i];
			mpbotconfig *cfg = &g_BotConfigsArray[g_BotCount];
			cfg->type = (u8)type;
			cfg->difficulty = (u8)diff;
			a->config = cfg;
			// The simulant number is its place in the order of creation, not i. The two agree only
			// when simulants are made from character 0 upwards without gaps.
			a->aibotnum = (s16)g_BotCount;
			a->ammoheld = m_ammo[i];
			a->items = m_items[i];
			a->maxitems = BOT_INV_SIZE;
			// The item array belongs to the fixture and is not wiped with the character, so
			// weapons of an earlier case would still be held without this loop.
			for (invitem &it : m_items[i]) {
				it.type = INVITEMTYPE_NONE;
			}
			a->weaponnum = WEAPON_UNARMED;
			a->ismeleeweapon = 1;
			// As a reset leaves it: no order, nothing named.
			a->command = SIMCMD_FREE;
			a->attackpropnum = a->followprotectpropnum = -1;
			a->attackingplayernum = a->followingplayernum = -1;
			a->random3ttl60 = -1;
			a->targetlastseen60 = a->lastseenanytarget60 = -1;
			for (s32 k = 0; k < BOT_MAX_MPCHRS; k++) {
				// The distance 2^32 stands for a character not yet measured. Any real distance is
				// smaller, and tests use it to see that an entry was left alone.
				a->chrdistances[k] = 4294967296.0f;
				a->chrslastseen60[k] = -1;
				a->chrnumsbydistanceasc[k] = -1;
				a->chrrooms[k] = -1;
			}
			c->aibot = a;
			g_MpBotChrPtrs[g_BotCount++] = c;
		}
		return c;
	}

	/* A weapon with clip size, ammo type, reserve capacity and the primary ammo-goal flag. */
	static void weapon(s32 w, s32 func, s32 ammotype, s16 clip, s32 cap)
	{
		// Capacity belongs to the ammunition type, not to the weapon: two weapons given the same
		// type share one reserve, and the later call sets its limit.
		s_W.ammo[w][func].type = (u32)ammotype;
		s_W.ammo[w][func].clipsize = clip;
		s_W.capacity[ammotype] = cap;
		// Any type other than 0 makes the function exist for weaponGetFunctionById. A test that
		// needs a certain type or flags sets them after this call.
		s_W.funcs[w][func].base.type = 1;
	}
};

// [SECTION] creation

TEST_F(BotMatch, CreationRefusesBeyondCapacitiesWithoutCreatingAnything)
{
	// Each row breaks one limit and leaves the other values acceptable, so a refusal can only come
	// from that limit. The counts are set directly, with no characters behind them.
	struct Case {
		const char *name;
		s32 bots, mpchrs, aibotnum;
	} cases[] = {
		{"a 33rd simulant", 32, 10, 5},
		{"a full match list", 3, 40, 5},
		{"a simulant number outside 0..31", 0, 0, 32},
	};
	for (const Case &c : cases) {
		g_BotCount = c.bots;
		g_MpNumChrs = c.mpchrs;
		// The number of free character slots is compared as well, since a refusal that came after
		// the character was allocated would leave the two match counts right and still use up a
		// slot.
		const s32 freebefore = chrsGetNumFree();
		botmgrAllocateBot(100, c.aibotnum);
		EXPECT_EQ(g_BotCount, c.bots) << c.name;
		EXPECT_EQ(g_MpNumChrs, c.mpchrs) << c.name;
		EXPECT_EQ(chrsGetNumFree(), freebefore) << c.name;
	}
}

TEST_F(BotMatch, ResetGivesShieldByTypeAndVantisWithTheShieldSet)
{
	struct Case {
		s32 type, diff;
		bool shieldset;
		f32 shield;
	} cases[] = {
		{BOTTYPE_TURTLE, BOTDIFF_MEAT, false, 8},
		{BOTTYPE_SHIELD, BOTDIFF_EASY, false, 8},
		{BOTTYPE_NORMAL, BOTDIFF_VANTIS, true, 8},
		{BOTTYPE_NORMAL, BOTDIFF_VANTIS, false, 0},
		{BOTTYPE_NORMAL, BOTDIFF_HARD, true, 0},
	};
	for (const Case &c : cases) {
		SetUp();
		// The third set weapon is either the shield or an ordinary gun. It matters only to the
		// Vantis rows: with the shield in the set they start at 8, without it at 0.
		s_W.setweapons[2] = c.shieldset ? WEAPON_MPSHIELD : WEAPON_DORAVE4;
		chrdata *b = chr(0, 0, 0, true, c.type, c.diff);
		b->aibot->flags = BOTFLAG_UNLIMITEDAMMO;
		botReset(b, 0);
		EXPECT_EQ(b->cshield, c.shield) << "type " << c.type << " difficulty " << c.diff;
		EXPECT_EQ((b->aibot->flags & BOTFLAG_UNLIMITEDAMMO) == 0, c.diff == BOTDIFF_VANTIS)
			<< "Vantis loses unlimited ammunition";
		// Emptied so that the second check cannot pass on the shield left over from the first
		// reset.
		b->cshield = 0;
		botReset(b, 1);
		EXPECT_EQ(b->cshield, c.shield) << "and again on a respawn";
		EXPECT_EQ(b->aibot->respawning, 1);
		EXPECT_EQ(b->aibot->fadeintimer60, 120);
		TearDown();
	}
}

TEST_F(BotMatch, SpawnLiftsASimulantFarBelowTheFloorOntoIt)
{
	struct Case {
		const char *name;
		f32 below;
		f32 y;
		s16 room;
		f32 roof;
	} cases[] = {
		{"250 below the floor is lifted and its rooms found again", 250, 0, 6, CD_NOFLOOR},
		{"150 below stays", 150, -150, 4, CD_NOFLOOR},
		{"one 10 above the floor under a ceiling 300 up stays", -10, 10, 4, 300},
	};
	for (const Case &c : cases) {
		SetUp();
		// A negative "below" puts the spawn above the floor: -10 gives a height of 10.
		s_W.spawnpos = {700, -c.below, 300};
		s_W.floor = 0;
		// In the third row a probe from above the ceiling would answer 300, and a simulant
		// standing at 10 would seem to be 290 under its floor and be lifted onto the roof. The
		// first two rows place the limit for a lift between 150 and 250.
		s_W.roof = c.roof;
		s_W.stands = 0;
		chrdata *b = chr(0, 0, 0, true);
		b->damage = 3;
		botSpawn(b, 1);
		EXPECT_EQ(b->prop->pos.x, 700) << c.name;
		EXPECT_EQ(b->prop->pos.y, c.y) << c.name;
		EXPECT_EQ(b->prop->rooms[0], c.room) << c.name;
		EXPECT_EQ(b->damage, 0) << "a respawn heals";
		EXPECT_EQ(s_W.stands, 1) << "it stands still";
		EXPECT_EQ(s_BotStuck[0].snapshot[0], 700) << "the stuck snapshot starts at the spawn";
		EXPECT_EQ(s_BotStuck[0].snapshot_frame, g_Vars.lvframe60);
		EXPECT_NE(b->hidden & 0x100000, 0u);
		TearDown();
	}
}

TEST_F(BotMatch, SpawnClearsBloodSplatsAndARespawnFreesTheFireSlots)
{
	struct Case {
		const char *name;
		u8 respawning;
		std::vector<s32> freed;
		s8 slots;
	} cases[] = {
		{"a respawn frees both slots", 1, {3, 7}, -1},
		{"the first placement keeps them", 0, {}, 3},
	};
	for (const Case &c : cases) {
		SetUp();
		// s_W survives SetUp, so the slots freed by the respawn case would otherwise be counted in
		// the placement case.
		s_W.freedslots.clear();
		chrdata *b = chr(0, 0, 0, true);
		b->fireslots[0] = 3;
		b->fireslots[1] = 7;
		b->bulletstaken = 5;
		b->stdsplatsadded = 2;
		b->splatsdroppedhere = 4;
		b->lastdroppos = {1, 2, 3};
		botSpawn(b, c.respawning);
		EXPECT_EQ(s_W.freedslots, c.freed) << c.name;
		EXPECT_EQ(b->fireslots[0], c.slots) << c.name;
		EXPECT_EQ(b->bulletstaken, 0) << c.name << ": the splats go with every placement";
		EXPECT_EQ(b->stdsplatsadded, 0) << c.name;
		EXPECT_EQ(b->splatsdroppedhere, 0) << c.name;
		EXPECT_EQ(b->lastdroppos.x, 0) << c.name;
		TearDown();
	}
}

TEST_F(BotMatch, ARespawnIsAnnouncedToTheAiListOnce)
{
	chrdata *b = chr(0, 0, 0, true);
	botReset(b, 0);
	ASSERT_EQ(b->aibot->respawning, 1);
	qvtest::AiListBuilder list;
	// If the command's test holds, the list jumps over the first yield to label 1 and stops at the
	// second; if it fails, it stops at the first. Where the list stopped therefore tells how the
	// test came out.
	list.cmd(0x0176, {qvtest::b8(1)}).yield().label(1).yield().end();
	b->ailist = list.registered(1201);
	// Offsets in bytes: the test takes 3 and the yield 2, so falling through stops at 5. The label
	// takes 3 more and the second yield 2, so the jump stops at 10.
	const u32 fall = 3 + 2, branched = fall + 5;
	for (const u32 want : {branched, fall}) {
		// The list is started from its beginning both times. Only the simulant's respawn flag
		// differs between the passes, and the first pass must have cleared it.
		b->aioffset = 0;
		chraiExecute(b, PROPTYPE_CHR);
		EXPECT_EQ(b->aioffset, want) << (want == branched ? "the first test sees the respawn" : "and clears it");
	}
	EXPECT_EQ(b->aibot->respawning, 0);
}

// [SECTION] the simulant's part of the character movement

TEST_F(BotMatch, SlowedOrOffScreenOnALadderTheStepIsCappedAtSixteen)
{
	// A step of 40 is cut to 16, which makes f and fr 16 / 4 = 4, but a step of 20 passes
	// unchanged although it is above 16. Each capped or short update uses up one of the slow
	// updates, being seen ends them at once, and an update without time leaves them alone.
	struct Case {
		const char *name;
		u8 slow;
		u8 ladder;
		u32 flags;
		s32 step;
		s32 wantstep; /* f and fr are 4 when capped, else step / 4 */
		u8 wantslow;
	} cases[] = {
		{"slowed off screen, long frame", 3, 0, 0, 40, 16, 2},
		{"slowed off screen, short frame", 3, 0, 0, 20, 20, 2},
		{"slowed, back on screen", 3, 0, PROPFLAG_ONSCREENTHISFRAME, 40, 40, 0},
		{"slowed, seen last frame", 3, 0, PROPFLAG_ONSCREENLASTFRAME, 40, 40, 0},
		{"on a ladder off screen", 0, 1, PROPFLAG_ONSCREEN, 40, 16, 0},
		{"on a ladder on screen", 0, 1, PROPFLAG_ONSCREENLASTFRAME, 40, 40, 0},
		{"walking off screen", 0, 0, 0, 40, 40, 0},
		{"no time", 3, 0, 0, 0, 0, 3},
	};
	for (const Case &c : cases) {
		SetUp();
		chrdata *b = chr(0, 0, 0, true);
		b->aibot->forceslowupdates = c.slow;
		b->onladder = c.ladder;
		// The two ladder rows tell the flags apart: PROPFLAG_ONSCREEN alone still gets the cap,
		// while PROPFLAG_ONSCREENLASTFRAME lifts it.
		b->prop->flags = c.flags;
		s32 step = c.step;
		f32 f = c.step / 4.0f, fr = c.step / 4.0f;
		botTickMovementState(b, &step, &f, &fr);
		EXPECT_EQ(step, c.wantstep) << c.name;
		EXPECT_EQ(f, c.wantstep / 4.0f) << c.name;
		EXPECT_EQ(fr, c.wantstep / 4.0f) << c.name;
		EXPECT_EQ(b->aibot->forceslowupdates, c.wantslow) << c.name;
		TearDown();
	}
}

TEST_F(BotMatch, ShotKnockbackIsCappedDecayedAndPushesByTheRunStride)
{
	// For (3, 0, 4) the length 5 is cut to 1.5, giving 0.9 and 1.2. The loss per 60th is a length
	// of 1/30, whatever the speed: for a length of 1.5 that is 1/45 of each part, 0.9 - 0.02 =
	// 0.88 in x. At length 1 it is 1/30 of the part.
	struct Case {
		coord speed;
		f32 fr;
		coord wantspeed; /* capped at 1.5 and less 1/30 of the length per 60th of the frame */
	} cases[] = {
		{{1, 0, 0}, 1, {1 - 1 / 30.0f, 0, 0}},
		{{3, 0, 4}, 2, {0.9f - 0.9f / 45.0f, 0, 1.2f - 1.2f / 45.0f}},
		{{0, 0, 0}, 1, {0, 0, 0}},
	};
	// The run cycle's stride per frame, as the player's head set-up measures it from its animation.
	const f32 stride = 8.421f, saved = g_HeadAnims[1].translateperframe;
	g_HeadAnims[1].translateperframe = stride;
	for (const Case &c : cases) {
		chrdata *b = chr(0, 0, 0, true);
		b->aibot->shotspeed = c.speed;
		g_Vars.lvupdate60freal = 1;
		coord pos = {100, 7, -50};
		botApplyShotKnockback(b, &pos, c.fr);
		EXPECT_NEAR(b->aibot->shotspeed.x, c.wantspeed.x, 1e-5);
		EXPECT_NEAR(b->aibot->shotspeed.z, c.wantspeed.z, 1e-5);
		// The push uses the speed after the decay. In the first row that is 0.96667 × 8.421 × 1 ×
		// 0.5, about 4.07 units along x.
		EXPECT_NEAR(pos.x, 100 + c.wantspeed.x * stride * c.fr * 0.5f, 1e-4);
		EXPECT_NEAR(pos.z, -50 + c.wantspeed.z * stride * c.fr * 0.5f, 1e-4);
		EXPECT_EQ(pos.y, 7) << "the knock-back is horizontal";
	}
	// The animation table is the game's and is shared with other tests, so the measured stride has
	// to be put back. The loop uses EXPECT and no ASSERT, so a failed check does not leave the
	// test before this line.
	g_HeadAnims[1].translateperframe = saved;
}

TEST_F(BotMatch, OverTheVoidOffScreenASimulantIsPutBackAndSlowedForTenUpdates)
{
	// The first row meets every condition for the rescue and each other row fails one. The ground
	// must be strictly lower than -100000, as the row exactly at that limit shows.
	struct Case {
		const char *name;
		f32 ground;
		u32 flags;
		u8 slow;
		s32 step;
		bool rescued;
	} cases[] = {
		{"off screen over the void", -100001, 0, 0, 8, true},
		{"ground at the limit", -100000, 0, 0, 8, false},
		{"on screen", -200000, PROPFLAG_ONSCREENTHISFRAME, 0, 8, false},
		{"already slowed", -200000, 0, 2, 8, false},
		{"a short frame", -200000, 0, 0, 4, false},
	};
	for (const Case &c : cases) {
		SetUp();
		chrdata *b = chr(0, 30, 40, true);
		b->prop->pos.y = 12;
		b->prop->rooms[0] = 3;
		b->prop->rooms[1] = -1;
		b->prop->flags = c.flags;
		b->aibot->forceslowupdates = c.slow;
		g_Vars.lvupdate240 = c.step;
		// The position and rooms passed in are where the step would have led. A rescue overwrites
		// them with those of the prop, which still stands at (30, 12, 40) in room 3; without one
		// they stay as given.
		coord pos = {500, -9000, 600};
		RoomNum rooms[8] = {7, 8, -1};
		EXPECT_EQ(botRescueFromVoid(b, c.ground, &pos, rooms), c.rescued ? 1 : 0) << c.name;
		if (c.rescued) {
			EXPECT_EQ(pos.x, 30) << c.name;
			EXPECT_EQ(pos.y, 12) << c.name;
			EXPECT_EQ(pos.z, 40) << c.name;
			EXPECT_EQ(rooms[0], 3) << c.name;
			EXPECT_EQ(rooms[1], -1) << c.name;
			EXPECT_EQ(b->aibot->forceslowupdates, 10) << c.name;
		} else {
			EXPECT_EQ(pos.x, 500) << c.name;
			EXPECT_EQ(rooms[0], 7) << c.name;
			EXPECT_EQ(b->aibot->forceslowupdates, c.slow) << c.name;
		}
		TearDown();
	}
}

// [SECTION] frame driver

TEST_F(BotMatch, LoadSpreadingSplitsDecisionsIntoGroups)
{
	// 17 simulants make three groups, one for each eight begun. Simulant 5 is in group 5 % 3 = 2
	// and decides on frames 2, 5, 8 and 11.
	for (s32 i = 0; i < 17; i++) {
		chr(i, (f32)i * 200, 0, true);
	}
	chrdata *five = &m_chrs[5];
	for (s32 frame = 0; frame < 12; frame++) {
		g_Vars.lvframe60 = frame;
		EXPECT_EQ(botShouldTickAI(five), frame % 3 == 2) << "frame " << frame;
	}
	g_BotCount = 8;
	EXPECT_TRUE(botShouldTickAI(five)) << "up to 8 simulants decide every frame";
	g_BotCount = 25;
	g_Vars.lvframe60 = 9;
	EXPECT_TRUE(botShouldTickAI(five)) << "4 groups: 5 % 4 == 9 % 4";
	// The count was changed by hand for the checks above. It must be back at 17 before more
	// simulants are made, because chr() adds each one at g_BotCount; then simulants 17 to 31 bring
	// it to 32.
	g_BotCount = 17;
	for (s32 i = 17; i < 32; i++) {
		chr(i, (f32)i * 200, 0, true);
	}
	for (s32 frame = 100; frame < 104; frame++) {
		g_Vars.lvframe60 = frame;
		s32 deciding = 0;
		for (s32 i = 0; i < 32; i++) {
			deciding += botShouldTickAI(&m_chrs[i]);
		}
		EXPECT_EQ(deciding, 8) << "32 simulants: 8 decide per frame";
	}
}

TEST_F(BotMatch, OneSeedGivesTheSameDecisionsDrawsAndRecords)
{
	// Each run builds the match anew, plays 600 frames with four simulants of different types and
	// difficulties, and returns what they decided. A difference between two runs means that
	// something outside the seed and the set-up, such as state left by the first run, took part in
	// a decision.
	auto run = [this]() {
		SetUp();
		for (s32 i = 0; i < 4; i++) {
			chrdata *c = chr(i, (f32)(i * 250), (f32)(i * 100), true, i, i);
			botinvGiveSingleWeapon(c, WEAPON_DORAVE4 + i);
		}
		rngSetSeed(777);
		std::vector<u32> out;
		for (s32 frame = 0; frame < 600; frame++) {
			g_Vars.lvframe60 = 200 + frame;
			for (s32 i = 0; i < 4; i++) {
				botTickUnpaused(&m_chrs[i]);
			}
		}
		// The generator's final state stands for the number of draws: one draw more or fewer
		// changes it, even if each record came out the same.
		out.push_back((u32)g_RngSeed);
		for (s32 i = 0; i < 4; i++) {
			const aibot *a = &m_bots[i];
			out.insert(out.end(), {a->random1, a->random2, a->random3, (u32)a->weaponnum, (u32)m_chrs[i].target,
									  (u32)a->equipextrascores[0], (u32)a->dampensuicidesttl60});
			u32 bits;
			// The angle is compared by its bits, so even the smallest rounding difference counts.
			memcpy(&bits, &a->extraangle, 4);
			out.push_back(bits);
		}
		TearDown();
		return out;
	};
	const std::vector<u32> first = run();
	EXPECT_EQ(first, run());
}

TEST_F(BotMatch, ClientWithoutAuthorityNeitherDecidesNorTicks)
{
	chrdata *b = chr(0, 0, 0, true);
	g_NetMode = 2;
	g_NetLocalBotAuthority = 0;
	g_NetPendingBotAuthority = 0;
	// The character tick would have answered 7, so 0 shows that botTick returned before reaching
	// it.
	EXPECT_EQ(botTick(b->prop), 0);
	EXPECT_EQ(s_W.chrticks, 0);
	g_NetMode = 0;
}

TEST_F(BotMatch, FirstFramesNeitherDecideNorTurnNorMove)
{
	chrdata *b = chr(0, 0, 0, true);
	chr(1, 0, 500, false);
	b->prop->rooms[0] = 1;
	b->aibot->lookangle = 1.0f;
	b->aibot->speedmultforwards = 1;
	g_Vars.lvframe60 = 100;
	s_BotSpawnFailsafeDone = 1;
	// A decision tick moves on to the next character to look at, so an unchanged number means that
	// no decision was made.
	const s32 query = b->aibot->queryplayernum;
	EXPECT_EQ(botTick(b->prop), 7) << "the character tick's result";
	EXPECT_EQ(s_W.chrticks, 1);
	EXPECT_EQ(b->aibot->queryplayernum, query) << "no decision tick";
	EXPECT_EQ(b->aibot->lookangle, 1.0f) << "no turn";
	// The movement starts at 1 in both directions, so zeros can only have been written by the
	// call.
	f32 move[2] = {1, 1};
	bot0f1921f8(b, move, 4, 1.0f);
	EXPECT_EQ(move[0], 0);
	EXPECT_EQ(move[1], 0);
}

TEST_F(BotMatch, SpeedFactorByTypeDifficultyLoadAndCrouch)
{
	// A case carrier's first factor is 1 - 63.600006 × 0.002830189 = 0.82, times 5 for Meat gives
	// 4.1. A simulant without the case has 1.00283 instead. Height then scales the result: 0.5 at
	// 120 and 0.35 at 80.
	struct Case {
		const char *name;
		s32 type, diff;
		bool hascase;
		f32 height, factor;
	} cases[] = {
		{"case carrier at Meat", BOTTYPE_NORMAL, BOTDIFF_MEAT, true, 185, (1 - 63.600006f * 0.002830189f) * 5},
		{"Normal", BOTTYPE_NORMAL, BOTDIFF_NORMAL, false, 185, (1 + 1.0f * 0.002830189f) * 7.6f},
		{"Turtle ignores difficulty", BOTTYPE_TURTLE, BOTDIFF_VANTIS, false, 185, (1 + 0.002830189f) * 3.5f},
		{"Speed", BOTTYPE_SPEED, BOTDIFF_MEAT, false, 185, (1 + 0.002830189f) * 14},
		{"crouching Velnar", BOTTYPE_NORMAL, BOTDIFF_VELNAR, false, 120, (1 + 0.002830189f) * 11.2f * 0.5f},
		{"squatting Hard", BOTTYPE_NORMAL, BOTDIFF_HARD, false, 80, (1 + 0.002830189f) * 9.4f * 0.35f},
	};
	for (const Case &c : cases) {
		SetUp();
		chrdata *b = chr(0, 0, 0, true, c.type, c.diff);
		b->aibot->hascase = c.hascase;
		b->height = c.height;
		EXPECT_NEAR(botCalculateMaxSpeed(b), c.factor, 1e-3) << c.name;
		TearDown();
	}
	SetUp();
	chrdata *b = chr(0, 0, 0, true);
	b->aibot->hascase = 1;
	EXPECT_NEAR(botCalculateMaxSpeed(b) / 7.6f, 0.82f, 0.005f) << "a case carrier's factor before the multiplier";
}

TEST_F(BotMatch, FacingTurnsAtMostTheTurnLimitTowardsTheTarget)
{
	chrdata *b = chr(0, 0, 0, true, BOTTYPE_NORMAL, BOTDIFF_VANTIS);
	chr(1, 1000, 0, false); // a quarter turn to the side
	b->prop->rooms[0] = 1;
	m_props[1].rooms[0] = 1;
	b->target = 1;
	b->aibot->targetinsight = 1;
	b->aibot->chrsinsight[1] = 1;
	b->aibot->queryplayernum = 1; // the next test is of itself
	s_BotSpawnFailsafeDone = 1;
	// A quarter turn is 1.5708. At 0.06159 per frame that takes 26 frames, so 40 leave room for it
	// to finish and for an overshoot to show.
	const f32 want = atan2f(1000, 0);
	f32 prev = chrGetInverseTheta(b);
	for (s32 frame = 0; frame < 40; frame++) {
		g_Vars.lvframe60 = 200 + frame;
		// The wrapped sight line is blocked by default. If the tick tested character 1, it would
		// find it out of sight and the simulant would lose its target, so the turn to be tested is
		// handed back to the simulant itself every frame.
		b->aibot->queryplayernum = 1;
		botTick(b->prop);
		const f32 now = chrGetInverseTheta(b);
		EXPECT_LE(fabsf(now - prev), 0.06159005f + 1e-5f) << "frame " << frame;
		prev = now;
	}
	EXPECT_NEAR(prev, want, 1e-4) << "after 40 frames the quarter turn is done and Vantis has no aim error";
}

TEST_F(BotMatch, StandingStillWhileFetchingRelocatesOncePerLifeToAFarWaypoint)
{
	// Pad 1 is too near, pad 2 lies in no room, pad 3 is flagged, pad 4 is the far one.
	auto at = [](f32 x, s32 room, u32 flags) {
		pad p{};
		p.pos = {x, 0, 0};
		p.room = room;
		p.flags = flags;
		return p;
	};
	s_W.pads = {at(0, 1, 0), at(200, 1, 0), at(2000, -1, 0), at(3000, 1, 0x2000), at(900, 5, 0)};
	// Waypoints name pads by number and the list ends at -1. Each of the first three is refused
	// for one reason of its own, which leaves pad 4 at x = 900 as the sole choice.
	waypoint wps[] = {{1, nullptr, 0, 0}, {2, nullptr, 0, 0}, {3, nullptr, 0, 0}, {4, nullptr, 0, 0}, {-1, nullptr, 0, 0}};
	g_StageSetup.waypoints = wps;
	struct Case {
		const char *name;
		u8 goal;
		f32 walked;
		bool relocated;
	} cases[] = {
		{"fetching, standing still", SIMGOAL_FETCH, 0, true},
		{"deciding, shuffling within 10 units", SIMGOAL_DECIDE, 9, true},
		{"defending, standing still", SIMGOAL_DEFEND, 0, false},
		{"fetching, walked 10 units", SIMGOAL_FETCH, 10, false},
	};
	for (const Case &c : cases) {
		SetUp();
		s_W.moves.clear();
		chrdata *b = chr(0, 0, 0, true);
		b->prop->rooms[0] = 1;
		b->maxdamage = 8;
		b->myaction = c.goal;
		s_BotSpawnFailsafeDone = 1;
		// The snapshot says the simulant stood at the origin at frame 200. The tick comes at frame
		// 380, 180 frames later, and compares the present place with it: 9 units away still counts
		// as standing still, 10 does not.
		s_BotStuck[0] = {{0, 0, 0}, 200, 0};
		b->prop->pos.x = c.walked;
		g_Vars.lvframe60 = 380;
		botTick(b->prop);
		ASSERT_EQ(s_W.moves.size(), c.relocated ? 1u : 0u) << c.name;
		if (c.relocated) {
			EXPECT_EQ(s_W.moves[0].x, 900) << c.name;
			EXPECT_EQ(b->prop->rooms[0], 5);
			EXPECT_EQ(b->damage, 2) << "a quarter of its health";
			EXPECT_EQ(s_BotStuck[0].relocating, 1);
			// Stuck again at the waypoint: not moved again in this life.
			g_Vars.lvframe60 = 560;
			b->myaction = c.goal;
			botTick(b->prop);
			EXPECT_EQ(s_W.moves.size(), 1u) << c.name;
		}
		TearDown();
	}
	// The waypoint array is a local of this test, so the stage must not keep pointing to it.
	g_StageSetup.waypoints = nullptr;
}

TEST_F(BotMatch, FollowerRealignsToTheLeaderItFollows)
{
	// The leader is the match character of followingplayernum, not the command's prop.
	struct Case {
		const char *name;
		s32 following, commandprop;
		f32 leaderx;
		bool turns;
	} cases[] = {
		{"the followed leader, near", 1, -1, 200, true},
		{"the followed leader, 300 away", 1, -1, 300, false},
		{"only a command's prop", -1, 1, 200, false},
	};
	for (const Case &c : cases) {
		SetUp();
		chrdata *b = chr(0, 0, 0, true);
		chrdata *leader = chr(1, c.leaderx, 0, true);
		b->prop->rooms[0] = 1;
		// The simulant itself looks along 0. A realignment towards 1.0 can take one step of the
		// turn limit in a single tick, which is the 0.06159005 expected below.
		leader->aibot->lookangle = 1.0f;
		b->myaction = SIMGOAL_FOLLOW;
		b->actiontype = ACT_GOPOS; // walking: the realign frame is not renewed by the movement input
		b->aibot->followingplayernum = (s16)c.following;
		b->aibot->followprotectpropnum = c.commandprop;
		b->aibot->realignangleframe = 300;
		b->aibot->queryplayernum = 1; // the next test is of itself
		s_BotSpawnFailsafeDone = 1;
		g_Vars.lvframe60 = 320;
		botTick(b->prop);
		EXPECT_NEAR(b->aibot->lookangle, c.turns ? 0.06159005f : 0, 1e-5) << c.name;
		TearDown();
	}
}

TEST_F(BotMatch, AimRestsWithoutTargetOrWithAMeleeWeaponAndBearsOnATargetWithAGun)
{
	struct Case {
		const char *name;
		bool target;
		u8 melee;
		bool reset;
	} cases[] = {
		{"no target", false, 0, true},
		{"a target and a melee weapon", true, 1, true},
		{"a target and a gun", true, 0, false},
	};
	for (const Case &c : cases) {
		SetUp();
		chrdata *b = chr(0, 0, 0, true);
		chrdata *other = chr(1, 0, 300, false);
		if (!c.target) {
			other->actiontype = ACT_DEAD; // no one to choose
		}
		b->prop->rooms[0] = 1;
		b->target = c.target ? 1 : -1;
		b->aibot->chrsinsight[1] = c.target;
		b->aibot->queryplayernum = 1;
		// The inventory tick keeps what it holds: the gun is its only weapon worth wielding.
		s_W.prefs[WEAPON_K7AVENGER].haspriammogoal = 1;
		b->aibot->ismeleeweapon = c.melee;
		b->aibot->weaponnum = c.melee ? WEAPON_UNARMED : WEAPON_K7AVENGER;
		if (!c.melee) {
			botinvGiveSingleWeapon(b, WEAPON_K7AVENGER);
		}
		// The pose starts at values that neither outcome produces, so each field checked below
		// must have been written by this tick.
		b->aimendcount = 0;
		b->aimendback = 0.5f;
		b->aimendsideback = 0.25f;
		s_BotSpawnFailsafeDone = 1;
		g_Vars.lvframe60 = 320;
		botTick(b->prop);
		// Either way a new pose is written: at rest, or bearing on the target almost straight ahead (no attack
		// animation: nothing goes to the back).
		EXPECT_EQ(b->aimendcount, 10) << c.name;
		EXPECT_EQ(b->aimendback, 0) << c.name;
		if (c.reset) {
			EXPECT_EQ(b->aimendsideback, 0) << c.name;
		} else {
			EXPECT_NE(b->aimendsideback, 0.25f) << c.name;
			EXPECT_NEAR(b->aimendsideback, 0, 0.05f) << c.name;
		}
		TearDown();
	}
}

// [SECTION] perception

TEST_F(BotMatch, WithTwoCharactersTheOtherIsTestedEverySecondTick)
{
	chrdata *b = chr(0, 0, 0, true);
	chr(1, 300, 400, false);
	std::vector<s32> tested;
	for (s32 tick = 0; tick < 4; tick++) {
		// -1 is no possible distance, so finding 500 (the 300 and 400 offsets put together) proves
		// that this tick measured the other character. The turn goes round both characters, 1, 0,
		// 1, 0, and the simulant's own turn measures nothing.
		b->aibot->chrdistances[1] = -1;
		botChooseGeneralTarget(b);
		tested.push_back(b->aibot->chrdistances[1] == 500 ? 1 : 0);
		EXPECT_EQ(b->aibot->chrdistances[0], 4294967296.0f) << "never itself";
	}
	EXPECT_EQ(tested, (std::vector<s32>{1, 0, 1, 0}));
}

TEST_F(BotMatch, TargetChoiceByDifficultySightAndType)
{
	// Character 1 is at 300 and character 2 at 900. From Normal on sight outweighs distance, below
	// it distance decides alone. In the Peace row the unarmed character 1 is passed over although
	// it is nearer and in sight, and the armed one is taken unseen.
	struct Case {
		const char *name;
		s32 type, diff;
		s32 nearweapon;
		bool nearseen, farseen;
		s32 expected;
	} cases[] = {
		{"Meat takes the nearer unseen", BOTTYPE_NORMAL, BOTDIFF_MEAT, WEAPON_DORAVE4, false, true, 1},
		{"Easy takes the nearer unseen", BOTTYPE_NORMAL, BOTDIFF_EASY, WEAPON_DORAVE4, false, true, 1},
		{"Normal takes the seen one", BOTTYPE_NORMAL, BOTDIFF_NORMAL, WEAPON_DORAVE4, false, true, 2},
		{"with none seen the nearest", BOTTYPE_NORMAL, BOTDIFF_HARD, WEAPON_DORAVE4, false, false, 1},
		{"Peace ignores the unarmed", BOTTYPE_PEACE, BOTDIFF_MEAT, WEAPON_UNARMED, true, false, 2},
	};
	for (const Case &c : cases) {
		SetUp();
		chrdata *b = chr(0, 0, 0, true, c.type, c.diff);
		chrdata *near = chr(1, 0, 300, true);
		chrdata *far = chr(2, 0, 900, true);
		near->aibot->weaponnum = c.nearweapon;
		far->aibot->weaponnum = WEAPON_DORAVE4;
		aibot *a = b->aibot;
		a->chrdistances[1] = 300;
		a->chrdistances[2] = 900;
		a->chrsinsight[1] = c.nearseen;
		a->chrsinsight[2] = c.farseen;
		a->queryplayernum = 2; // the next test is of itself
		botChooseGeneralTarget(b);
		EXPECT_EQ(b->target, c.expected) << c.name;
		TearDown();
	}
}

TEST_F(BotMatch, CloakedTargetInSightIsTrackedFor120Frames)
{
	chrdata *b = chr(0, 0, 0, true);
	chrdata *t = chr(1, 0, 300, false);
	b->aibot->chrsinsight[1] = 1;
	botSetTarget(b, 1);
	EXPECT_EQ(b->aibot->targetcloaktimer60, 120);
	t->hidden |= 0x20000000;
	s32 visibleframes = 0;
	// Each turn sets the target and then asks. With one 60th per frame the 120 is down to 119 at
	// the first question and reaches 0 at the 120th, so the target is visible 119 times out of
	// 200.
	for (s32 f = 0; f < 200; f++) {
		botSetTarget(b, 1);
		visibleframes += botIsTargetInvisible(b, t) ? 0 : 1;
	}
	EXPECT_EQ(visibleframes, 119) << "the grace runs down from 120 by one per frame after the first";
	t->hidden &= ~0x20000000u;
	botSetTarget(b, 1);
	EXPECT_EQ(b->aibot->targetcloaktimer60, 120);
}

TEST_F(BotMatch, AimErrorBoundsByDifficulty)
{
	chrdata *b = chr(0, 0, 0, true, BOTTYPE_NORMAL, BOTDIFF_VANTIS);
	chrdata *m = chr(1, 0, 300, true, BOTTYPE_NORMAL, BOTDIFF_MEAT);
	for (s32 i = 0; i < 200; i++) {
		b->aibot->targetinsight = 1;
		b->aibot->shootdelaytimer60 = i;
		EXPECT_EQ(bot0f192a74(b), 0) << "Vantis never errs";
	}
	// Meat with a target just in sight: the base lies between 15° and 30°, and never below 20° at its top.
	aibot *a = m->aibot;
	a->targetinsight = 1;
	f32 lowest = 10, highest = 0;
	for (s32 i = 0; i < 400; i++) {
		// A run-out lifetime forces a new random draw on every call. Otherwise the 400 turns would
		// examine one kept value.
		a->random3ttl60 = 0;
		a->shootdelaytimer60 = 0;
		a->targetinsighttemperature = 0;
		bot0f192a74(m);
		// The error may go to either side, so the bounds are checked on its size. In radians 15°
		// is 0.2618, 30° is 0.5235 and 20° is 0.3490.
		lowest = fminf(lowest, fabsf(a->extraanglebase));
		highest = fmaxf(highest, fabsf(a->extraanglebase));
	}
	EXPECT_GE(lowest, 0.2617577f - 1e-5f);
	EXPECT_LE(highest, 0.5235154f + 1e-5f);
	// The upper bound alone would also hold for errors that stay small, so the draws must come
	// near it at least once.
	EXPECT_GT(highest, 0.45f) << "the draws cover the range";
	// A nearly settled aim: the low end shrinks towards 0, the top stays at least 20°.
	f32 top = 0;
	for (s32 i = 0; i < 400; i++) {
		a->random3ttl60 = 0;
		a->shootdelaytimer60 = 10000;
		a->targetinsighttemperature = 598;
		bot0f192a74(m);
		top = fmaxf(top, fabsf(a->extraanglebase));
		EXPECT_LE(fabsf(a->extraanglebase), 0.3490103f + 1e-5f);
	}
	EXPECT_GT(top, 0.3f);
}

TEST_F(BotMatch, SightRunsFromTheEyesAndKeepsTheRoomWhereTheLineEnded)
{
	struct Case {
		const char *name;
		bool clear;
		RoomNum end;
		bool player, varekvisible;
		bool tested, insight;
		s16 room;
	} cases[] = {
		{"a clear line", true, 7, false, true, true, true, 7},
		{"a blocked line keeps the room it reached", false, 9, false, true, true, false, 9},
		{"a line ending in no room", false, -1, false, true, true, false, -1},
		{"a player while players are unseen", true, 7, true, false, false, false, -1},
		{"a player while players are seen", true, 7, true, true, true, true, 7},
	};
	for (const Case &c : cases) {
		SetUp();
		s_W.los.clear();
		// These are the answers of the wrapped sight test. Whether the line is clear and where it
		// ended are set apart from each other, so that a blocked line can still report the room it
		// reached.
		s_W.losclear = c.clear;
		s_W.losend = c.end;
		g_Vars.varekvisible = c.varekvisible ? 1 : 0;
		chrdata *b = chr(0, 0, 0, true);
		chrdata *o = chr(1, 300, 400, false);
		if (c.player) {
			o->prop->type = PROPTYPE_PLAYER;
		}
		b->prop->rooms[0] = 2;
		o->prop->rooms[0] = 7;
		b->prop->pos.y = 40;
		b->ground = 30;
		b->height = 185;
		o->prop->pos.y = 55;
		// A room number that no row expects: for the unseen player no line is tested, yet the
		// entry must still be reset to -1.
		b->aibot->chrrooms[1] = 99;
		botChooseGeneralTarget(b);
		ASSERT_EQ(s_W.los.size(), c.tested ? 1u : 0u) << c.name;
		EXPECT_EQ(b->aibot->chrsinsight[1], c.insight) << c.name;
		EXPECT_EQ(b->aibot->chrrooms[1], c.room) << c.name;
		if (c.tested) {
			const auto &l = s_W.los[0];
			EXPECT_EQ(l.from.x, 0) << c.name;
			EXPECT_EQ(l.from.y, 185 + 30 - 20) << c.name << ": height + ground - 20";
			EXPECT_EQ(l.to.y, 55) << c.name << ": to the other's position";
			EXPECT_EQ(l.fromroom, 2) << c.name;
			EXPECT_EQ(l.types, 0x133u) << c.name;
			EXPECT_EQ(l.geoflags, 8) << c.name;
			EXPECT_TRUE(l.perimsoff) << c.name << ": both perimeters off during the test";
		}
		EXPECT_EQ(b->hidden & CHRH_NOPERIM, 0u) << c.name << ": and on again";
		EXPECT_EQ(o->hidden & CHRH_NOPERIM, 0u) << c.name;
		TearDown();
	}
	// This switch belongs to the game's globals and SetUp does not touch it, so later tests would
	// otherwise run with players unseen.
	g_Vars.varekvisible = 1;
}

TEST_F(BotMatch, CloakedCharactersAreSeenWithinThirtyTwoOfTheTurnsWindow)
{
	// chrIsLookingAtPos (32): within 32 × 0.0245 rad (45°) either side of the facing.
	struct Case {
		const char *name;
		bool cloaked, canseecloaked;
		f32 offdeg;
		bool invisible;
	} cases[] = {
		{"not cloaked", false, false, 120, false},
		{"cloaked, no chance to see it", true, false, 0, true},
		{"cloaked, the chance, 40° off", true, true, 40, false},
		{"cloaked, the chance, 50° off", true, true, 50, true},
	};
	for (const Case &c : cases) {
		SetUp();
		chrdata *b = chr(0, 0, 0, true);
		const f32 off = c.offdeg * kPi / 180;
		// The other character stands at the given angle from +z, the direction the simulant faces.
		// 32 × 0.0245 is 0.784 radians or 44.9°, so 40° falls inside the window and 50° outside.
		chrdata *o = chr(1, 500 * sinf(off), 500 * cosf(off), false);
		o->hidden = c.cloaked ? 0x20000000 : 0;
		b->aibot->canseecloaked = c.canseecloaked;
		EXPECT_EQ(botIsTargetInvisible(b, o), c.invisible) << c.name;
		TearDown();
	}
	SetUp();
	chrdata *b = chr(0, 0, 0, true);
	chrdata *o = chr(1, 0, 300, false);
	o->prop->type = PROPTYPE_PLAYER;
	g_Vars.varekvisible = 0;
	EXPECT_EQ(botIsTargetInvisible(b, o), 1) << "a player while players are unseen";
	// The viewer is null here, so the rule about unseen players has to answer before anything of
	// the viewer is read.
	EXPECT_EQ(botIsTargetInvisible(nullptr, o), 1) << "for a viewer without simulant record too";
	o->prop->type = PROPTYPE_CHR;
	EXPECT_EQ(botIsTargetInvisible(b, o), 0) << "a character is not a player";
	g_Vars.varekvisible = 1;
	EXPECT_EQ(botIsTargetInvisible(b, o), 0);
}

TEST_F(BotMatch, AboutToAttackBySightRoomsRouteAndTheWaitingAngle)
{
	// Rooms 1 and 2 touch, and so do 3 and 4. With the target in room 3, a sight line that ended
	// in 3 or 4 counts as close enough, while one that ended in 2 does not, although 2 touches the
	// simulant's own room.
	s_W.neighbours = {{1, 2}, {3, 4}};
	struct Case {
		const char *name;
		s32 diff;
		std::vector<RoomNum> mine, theirs;
		s16 tested;
		u8 insight;
		s32 action;
		u32 goposflags;
		f32 targetz; /* ahead (+) or behind (-) its body */
		// With the flag set the angle is not tested: the Easy row attacks a target behind it while
		// walking. Meat without the flag refuses the same situation, unless it stands or its
		// go-pos is waiting.
		s32 flag;
		s32 expected;
	} cases[] = {
		{"Normal, first rooms neighbours", BOTDIFF_NORMAL, {1}, {2}, -1, 0, ACT_STAND, 0, 300, 0, 1},
		{"Easy, first rooms neighbours", BOTDIFF_EASY, {1}, {2}, -1, 0, ACT_STAND, 0, 300, 0, 0},
		{"Normal, nothing", BOTDIFF_NORMAL, {1}, {3}, -1, 0, ACT_STAND, 0, 300, 0, 0},
		{"Normal, tested in the target's room", BOTDIFF_NORMAL, {1}, {3}, 3, 0, ACT_STAND, 0, 300, 0, 1},
		{"Hard, tested in a neighbour of the target's room", BOTDIFF_HARD, {1}, {3}, 4, 0, ACT_STAND, 0, 300, 0, 1},
		{"Hard, tested elsewhere", BOTDIFF_HARD, {1}, {3}, 2, 0, ACT_STAND, 0, 300, 0, 0},
		{"Easy, sharing a second room", BOTDIFF_EASY, {6, 5}, {5}, -1, 0, ACT_STAND, 0, 300, 0, 1},
		{"Meat, sharing a room", BOTDIFF_MEAT, {5}, {5}, -1, 0, ACT_STAND, 0, 300, 0, 0},
		{"Meat in sight behind, standing", BOTDIFF_MEAT, {1}, {3}, -1, 1, ACT_STAND, 0, -300, 0, 1},
		{"Meat in sight behind, walking", BOTDIFF_MEAT, {1}, {3}, -1, 1, ACT_GOPOS, 0, -300, 0, 0},
		{"Meat in sight behind, waiting on a go-pos", BOTDIFF_MEAT, {1}, {3}, -1, 1, ACT_GOPOS, 0x20, -300, 0, 1},
		{"Meat in sight ahead, walking", BOTDIFF_MEAT, {1}, {3}, -1, 1, ACT_GOPOS, 0, 300, 0, 1},
		{"Easy in sight behind, walking, no angle test", BOTDIFF_EASY, {1}, {3}, -1, 1, ACT_GOPOS, 0, -300, 1, 1},
	};
	for (const Case &c : cases) {
		SetUp();
		chrdata *b = chr(0, 0, 0, true, BOTTYPE_NORMAL, c.diff);
		chrdata *t = chr(1, 0, c.targetz, false);
		// All eight places are written, with -1 after the given rooms, so the list is closed right
		// behind them and no old entry follows.
		for (size_t i = 0; i < 8; i++) {
			b->prop->rooms[i] = i < c.mine.size() ? c.mine[i] : -1;
			t->prop->rooms[i] = i < c.theirs.size() ? c.theirs[i] : -1;
		}
		b->target = 1;
		b->actiontype = (u8)c.action;
		b->act_gopos.flags = c.goposflags;
		aibot *a = b->aibot;
		a->targetinsight = c.insight;
		a->chrrooms[1] = c.tested;
		EXPECT_EQ(botIsAboutToAttack(b, c.flag), c.expected) << c.name;
		TearDown();
	}
}

// [SECTION] inventory and scoring

TEST_F(BotMatch, InventoryHoldsTenDistinctWeapons)
{
	chrdata *b = chr(0, 0, 0, true);
	for (s32 w = 2; w < 12; w++) {
		EXPECT_EQ(botinvGiveSingleWeapon(b, w), 1);
	}
	EXPECT_EQ(botinvGiveSingleWeapon(b, 5), 0) << "already held";
	EXPECT_EQ(botinvGiveSingleWeapon(b, 20), 0) << "an 11th weapon";
	EXPECT_EQ(botinvGetItemType(b, 20), 0);
	// The inventory is full at this point, so a pair can only be recorded by changing the entry
	// weapon 5 already has.
	botinvGiveDualWeapon(b, 5);
	EXPECT_EQ(botinvGetItemType(b, 5), INVITEMTYPE_DUAL);
}

TEST_F(BotMatch, WeaponScoresOfTypesRulesAndKillRecord)
{
	s_W.prefs[WEAPON_ROCKETLAUNCHER] = {};
	s_W.prefs[WEAPON_ROCKETLAUNCHER].unk00 = 70;
	s_W.prefs[WEAPON_ROCKETLAUNCHER].unk01 = 60;
	s_W.prefs[WEAPON_DORAVE4].unk00 = 40;
	s_W.prefs[WEAPON_DORAVE4].unk01 = 30;
	s_W.prefs[WEAPON_REAPER].unk00 = 50;
	s_W.prefs[WEAPON_REAPER].unk01 = 50;
	// Both scores start from the preference, unk00 for the first and unk01 for the second, before
	// the rules for type, function and weapon are applied. In the Rocket rows the first score is
	// raised to around 400 at Meat and 350 at Easy, while the second stays at 60.
	struct Case {
		const char *name;
		s32 type, diff, weapon, func;
		u8 pair;
		u32 random1;
		s32 s1, s2;
	} cases[] = {
		{"Rocket at Meat, the other function", BOTTYPE_ROCKET, BOTDIFF_MEAT, WEAPON_ROCKETLAUNCHER, 0, 0, 1, 400, 60},
		{"Rocket at Meat, the function of random1's bit", BOTTYPE_ROCKET, BOTDIFF_MEAT, WEAPON_ROCKETLAUNCHER, 1, 0, 1,
			399, 60},
		{"Rocket at Easy", BOTTYPE_ROCKET, BOTDIFF_EASY, WEAPON_ROCKETLAUNCHER, 1, 0, 0, 350, 60},
		{"Dorave pair primary", BOTTYPE_NORMAL, BOTDIFF_NORMAL, WEAPON_DORAVE4, 0, 1, 0, 91, 0},
		{"Dorave single primary", BOTTYPE_NORMAL, BOTDIFF_NORMAL, WEAPON_DORAVE4, 0, 0, 0, 63, 30},
		{"Reaper secondary", BOTTYPE_NORMAL, BOTDIFF_NORMAL, WEAPON_REAPER, 1, 0, 0, 19, 80},
		{"Crossbow secondary at Meat", BOTTYPE_NORMAL, BOTDIFF_MEAT, WEAPON_CROSSBOW, 1, 0, 0, 0, 0},
	};
	for (const Case &c : cases) {
		SetUp();
		chrdata *b = chr(0, 0, 0, true, c.type, c.diff);
		b->aibot->random1 = c.random1;
		s32 s1 = -1, s2 = -1;
		botinvScoreWeapon(b, c.weapon, c.func, -1, c.pair, &s1, &s2, 0, 0);
		EXPECT_EQ(s1, c.s1) << c.name;
		EXPECT_EQ(s2, c.s2) << c.name;
		TearDown();
	}
	// 3 kills with no suicides in 2 minutes of holding a set weapon, a kill rate of 1: +15 and the random offset.
	SetUp();
	s_W.prefs[WEAPON_DORAVE4].unk00 = 40;
	s_W.prefs[WEAPON_DORAVE4].unk01 = 30;
	s_W.setweapons[3] = WEAPON_DORAVE4;
	chrdata *b = chr(0, 0, 0, true);
	// The record is kept by set slot and function, so it counts only because the gun is set weapon
	// 3 and function 1 is scored. 7200 60ths are two minutes. The first score becomes 40 + 15 - 4
	// = 51 and the second 30 + 15 - 4 = 41.
	b->aibot->killsbygunfunc[3][1] = 3;
	b->aibot->equipdurations60[3][1] = 7200;
	b->aibot->equipextrascores[3] = -4;
	s32 s1, s2;
	botinvScoreWeapon(b, WEAPON_DORAVE4, 1, -1, 0, &s1, &s2, 0, 1);
	EXPECT_EQ(s1, 40 + 15 - 4);
	EXPECT_EQ(s2, 30 + 15 - 4);
	// Three kills less three for the suicide leave a record of 0, so the bonus of 15 is gone and
	// 36 remains.
	b->aibot->suicidesbygunfunc[3][1] = 1;
	botinvScoreWeapon(b, WEAPON_DORAVE4, 1, -1, 0, &s1, &s2, 0, 1);
	EXPECT_EQ(s1, 40 + 0 - 4) << "above Easy a suicide counts as minus three kills";
}

TEST_F(BotMatch, AllWeaponsAreSortedByFirstScore)
{
	const s32 set[6] = {WEAPON_RADUVU2, WEAPON_K7AVENGER, WEAPON_AR34, WEAPON_SHOTGUN, WEAPON_SNIPERRIFLE, WEAPON_VOZ150};
	// In the order of the set: the K7 and the shotgun both have 50, and the K7 comes first because
	// it stands earlier in the set. The Raduvu's primary gives 10 but its secondary 15, so the
	// better function sets its place.
	const u8 firsts[6] = {10, 50, 30, 50, 70, 5};
	for (s32 i = 0; i < 6; i++) {
		s_W.setweapons[i] = set[i];
		s_W.prefs[set[i]].unk00 = firsts[i];
	}
	chrdata *b = chr(0, 0, 0, true);
	b->aibot->random1 = 0; // the shotgun's primary loses one, its secondary keeps 50
	s32 w[6], s1[6], s2[6];
	botinvScoreAllWeapons(b, w, s1, s2);
	EXPECT_EQ(std::vector<s32>(w, w + 6), (std::vector<s32>{WEAPON_SNIPERRIFLE, WEAPON_K7AVENGER, WEAPON_SHOTGUN,
											   WEAPON_AR34, WEAPON_RADUVU2, WEAPON_VOZ150}))
		<< "equal scores keep their order";
	EXPECT_EQ(std::vector<s32>(s1, s1 + 6), (std::vector<s32>{70, 50, 50, 30, 15, 5})) << "the Raduvu's secondary 15";
}

TEST_F(BotMatch, UnarmedKeepsItsSecondaryFunction)
{
	s_W.prefs[WEAPON_UNARMED].haspriammogoal = 1;
	s_W.prefs[WEAPON_UNARMED].hassecammogoal = 1;
	struct Case {
		const char *name;
		s32 type;
		s32 targetweapon;
		s32 weapon, func;
	} cases[] = {
		{"Peace", BOTTYPE_PEACE, WEAPON_NONE, WEAPON_UNARMED, 1},
		{"against an armed target", BOTTYPE_NORMAL, WEAPON_DORAVE4, WEAPON_UNARMED, 1},
		{"against an unarmed target", BOTTYPE_NORMAL, WEAPON_UNARMED, WEAPON_UNARMED, 0},
	};
	for (const Case &c : cases) {
		SetUp();
		s_W.prefs[WEAPON_UNARMED].haspriammogoal = 1;
		s_W.prefs[WEAPON_UNARMED].hassecammogoal = 1;
		chrdata *b = chr(0, 0, 0, true, c.type);
		chrdata *t = chr(1, 0, 300, true);
		// The target's weapon decides the function here: against an armed target, or for Peace,
		// the unarmed secondary is kept, and against an unarmed one the primary is chosen.
		t->aibot->weaponnum = c.targetweapon;
		b->target = 1;
		botinvTick(b);
		EXPECT_EQ(b->aibot->weaponnum, c.weapon) << c.name;
		EXPECT_EQ(b->aibot->gunfunc, c.func) << c.name;
		TearDown();
	}
	SetUp();
	chrdata *b = chr(0, 0, 0, true);
	botinvSwitchToWeapon(b, WEAPON_UNARMED, 1);
	EXPECT_EQ(b->aibot->gunfunc, 1) << "switching to unarmed secondary";
	// Function 1 was asked for, but falling back to unarmed also drops the function to 0. Keeping
	// it would leave the simulant with a function chosen for another weapon.
	botinvSwitchToWeapon(b, WEAPON_DORAVE4, 1);
	EXPECT_EQ(b->aibot->weaponnum, WEAPON_UNARMED) << "a weapon not held";
	EXPECT_EQ(b->aibot->gunfunc, 0) << "becomes unarmed primary";
}

TEST_F(BotMatch, APairGivesTheEmptyLeftHandItsCopyEvenDuringAChange)
{
	weapon(WEAPON_K7AVENGER, 0, 2, 30, 300);
	s_W.models[WEAPON_K7AVENGER] = 1 + 268;
	chrdata *b = chr(0, 0, 0, true);
	aibot *a = b->aibot;
	botinvGiveSingleWeapon(b, WEAPON_K7AVENGER);
	// The pair is on record in the inventory while both hands are still empty. The switch must
	// fill the left one alone; the right one is left to the change that is already running.
	botinvGiveDualWeapon(b, WEAPON_K7AVENGER);
	a->weaponnum = WEAPON_K7AVENGER;
	a->ammoheld[2] = 100;
	a->changeguntimer60 = 30;
	botinvSwitchToWeapon(b, WEAPON_K7AVENGER, 0);
	ASSERT_EQ(s_W.given.size(), 1u);
	EXPECT_EQ(s_W.given[0].weapon, WEAPON_K7AVENGER);
	EXPECT_EQ(s_W.given[0].flags, 0x10000000u) << "the left hand";
	// A clip of 30 comes out of the reserve of 100, which leaves 70. The left hand's load goes
	// through the same reserve as the right hand's.
	EXPECT_EQ(a->loadedammo[1], 30) << "and reloaded";
	EXPECT_EQ(a->ammoheld[2], 70);
	EXPECT_EQ(a->changeguntimer60, 30) << "the change runs on";
	botinvSwitchToWeapon(b, WEAPON_K7AVENGER, 0);
	EXPECT_EQ(s_W.given.size(), 1u) << "a held left hand is not given again";
}

// [SECTION] ammunition and reloads

TEST_F(BotMatch, ReservesAreCappedAndSwitchingReturnsLoadedRounds)
{
	weapon(WEAPON_DORAVE4, 0, 1, 30, 100);
	weapon(WEAPON_K7AVENGER, 0, 2, 25, 200);
	chrdata *b = chr(0, 0, 0, true);
	aibot *a = b->aibot;
	a->ammoheld[1] = 90;
	botactGiveAmmoByWeapon(a, WEAPON_DORAVE4, 0, 50);
	EXPECT_EQ(a->ammoheld[1], 100) << "10 below capacity plus 50 is capacity";
	// The types 40 and -1 lie outside the reserve array, so giving them must write nothing at all.
	botactGiveAmmoByType(a, 40, 5);
	botactGiveAmmoByType(a, -1, 5);
	EXPECT_EQ(botactGetAmmoQuantityByType(a, 40, 0), 0) << "ammo types outside 0..35 count as none";

	botinvGiveSingleWeapon(b, WEAPON_DORAVE4);
	botinvGiveSingleWeapon(b, WEAPON_K7AVENGER);
	a->weaponnum = WEAPON_DORAVE4;
	// Switching away puts the 7 loaded rounds back: 40 + 7 = 47. Below, with 98 in reserve, the
	// same 7 would make 105 and are cut to the capacity of 100.
	a->ammoheld[1] = 40;
	a->loadedammo[0] = 7;
	botinvSwitchToWeapon(b, WEAPON_K7AVENGER, 0);
	EXPECT_EQ(a->ammoheld[1], 47);
	EXPECT_EQ(a->loadedammo[0], 0);
	EXPECT_EQ(a->changeguntimer60, 60);
	a->ammoheld[1] = 98;
	a->weaponnum = WEAPON_DORAVE4;
	a->loadedammo[0] = 7;
	botinvSwitchToWeapon(b, WEAPON_K7AVENGER, 0);
	EXPECT_EQ(a->ammoheld[1], 100) << "capped at the reserve's capacity";

	a->flags |= BOTFLAG_UNLIMITEDAMMO;
	// All 12 rounds asked for are granted, so the caller can go on as if they had been taken while
	// the reserve stays at 100.
	EXPECT_EQ(botactTryRemoveAmmoFromReserve(a, WEAPON_DORAVE4, 0, 12), 12);
	EXPECT_EQ(a->ammoheld[1], 100) << "unlimited ammunition never changes a reserve";
}

TEST_F(BotMatch, ReloadTakesWhatTheReserveHasWithSoundOnlyWhenAsked)
{
	weapon(WEAPON_K7AVENGER, 0, 2, 30, 300);
	chrdata *b = chr(0, 0, 0, true);
	aibot *a = b->aibot;
	a->weaponnum = WEAPON_K7AVENGER;
	b->weapons_held[0] = &m_props[kMax - 1]; // a single weapon: the left hand is empty
	// A reload moves the smaller of what the clip lacks and what the reserve has. With 12 of 30
	// loaded it lacks 18: a reserve of 8 gives 20 loaded and 0 left, a reserve of 100 gives 30 and
	// 82. When nothing moves there is no sound either.
	struct Case {
		const char *name;
		s32 hand, loaded, reserve, withsound, loadedafter, reserveafter, sounds;
	} cases[] = {
		{"12 loaded, 8 in reserve", 0, 12, 8, 0, 20, 0, 0},
		{"the same with sound", 0, 12, 8, 1, 20, 0, 1},
		{"a full reserve fills the clip", 0, 12, 100, 1, 30, 82, 1},
		{"a full clip takes nothing", 0, 30, 100, 1, 30, 100, 0},
		{"nothing in reserve", 0, 0, 0, 1, 0, 0, 0},
		{"the empty left hand takes nothing", 1, 0, 100, 1, 0, 100, 0},
	};
	for (const Case &c : cases) {
		s_W.sounds = 0;
		a->loadedammo[c.hand] = c.loaded;
		a->ammoheld[2] = c.reserve;
		// The countdown starts at 5 so that ending it shows, including in the rows where no round
		// is moved.
		a->timeuntilreload60[c.hand] = 5;
		botactReload(b, c.hand, c.withsound);
		EXPECT_EQ(a->loadedammo[c.hand], c.loadedafter) << c.name;
		EXPECT_EQ(a->ammoheld[2], c.reserveafter) << c.name;
		EXPECT_EQ(s_W.sounds, c.sounds) << c.name;
		EXPECT_EQ(a->timeuntilreload60[c.hand], 0) << c.name << ": the countdown ends either way";
	}
}

TEST_F(BotMatch, ReloadIsScheduledForAnEmptyOrUnattendedHalfEmptyHand)
{
	// The countdown is the full delay times the share of the clip that is missing. The delay of 2
	// seconds is 120 frames, so 3 of 30 gives 120 × 27 / 30 = 108 and 3 of 7 gives 120 × 4 / 7 =
	// 68 in whole numbers. A half-empty clip waits until no target was seen for more than 120
	// frames; an empty one does not wait.
	struct Case {
		const char *name;
		s16 clip;
		s32 loaded, lastseenago;
		s16 countdown;
	} cases[] = {
		{"3 of 30, nothing seen for 2 seconds", 30, 3, 120 + 1, 120 * 27 / 30},
		{"3 of 30, a target seen a second ago", 30, 3, 60, 0},
		{"empty, a target in view", 30, 0, 0, 120},
		{"20 of 30, nothing seen for long", 30, 20, 1000, 0},
		{"3 of 7 is less than half", 7, 3, 1000, 120 * 4 / 7},
		{"4 of 7 is not", 7, 4, 1000, 0},
	};
	for (const Case &c : cases) {
		SetUp();
		weapon(WEAPON_K7AVENGER, 0, 2, c.clip, 300);
		s_W.prefs[WEAPON_K7AVENGER].reloaddelay = 2;
		s_W.prefs[WEAPON_K7AVENGER].allowpartialreloaddelay = 1;
		chrdata *b = chr(0, 0, 0, true);
		aibot *a = b->aibot;
		a->weaponnum = WEAPON_K7AVENGER;
		botinvGiveSingleWeapon(b, WEAPON_K7AVENGER);
		a->loadedammo[0] = c.loaded;
		a->loadedammo[1] = c.clip; // the left hand stays out of it
		a->lastseenanytarget60 = g_Vars.lvframe60 - c.lastseenago;
		a->queryplayernum = 0;
		g_Vars.lvupdate60 = 0; // the countdown starts, nothing runs it down this frame
		botTickUnpaused(b);
		EXPECT_EQ(a->timeuntilreload60[0], c.countdown) << c.name;
		TearDown();
	}
}

// A weapon whose preference gives no reload delay would never count its countdown down (it only falls while
// above 0): its empty hand reloads on the spot, with sound.
TEST_F(BotMatch, AnEmptyHandWithoutReloadDelayReloadsAtOnce)
{
	weapon(WEAPON_K7AVENGER, 0, 2, 30, 300);
	s_W.prefs[WEAPON_K7AVENGER].reloaddelay = 0;
	chrdata *b = chr(0, 0, 0, true);
	aibot *a = b->aibot;
	a->weaponnum = WEAPON_K7AVENGER;
	b->weapons_held[0] = &m_props[kMax - 1];
	// The clip of 30 is filled from these 50, which leaves 20. The countdown stays at 0
	// throughout.
	a->ammoheld[2] = 50;
	a->loadedammo[0] = 0;
	s_W.sounds = 0;
	botScheduleReload(b, 0);
	EXPECT_EQ(a->loadedammo[0], 30);
	EXPECT_EQ(a->ammoheld[2], 20);
	EXPECT_EQ(a->timeuntilreload60[0], 0);
	EXPECT_EQ(s_W.sounds, 1);
}

TEST_F(BotMatch, ThrowWithoutTargetInViewLeavesAtTwentyDegrees)
{
	chrdata *b = chr(0, 0, 0, true);
	b->prop->pos = {10, 20, 30};
	b->prop->rooms[0] = 4;
	b->aibot->weaponnum = WEAPON_GRENADE;
	b->aibot->gunfunc = 1;
	// The direction comes from the sine for x and the cosine for z, so a quarter turn points along
	// +x. At 20° the speed of 16.67 splits into about 15.66 along x and 5.70 upwards.
	b->aibot->lookangle = kPi / 2;
	botactThrow(b);
	ASSERT_EQ(s_W.thrown.size(), 1u);
	const auto &t = s_W.thrown[0];
	const coord v = t.vel;
	const f32 horiz = sqrtf(v.x * v.x + v.z * v.z);
	EXPECT_NEAR(atan2f(v.y, horiz), 20.0f * kPi / 180.0f, 1e-3);
	EXPECT_NEAR(sqrtf(v.x * v.x + v.y * v.y + v.z * v.z), 16.666666f, 1e-3);
	EXPECT_NEAR(v.z, 0, 1e-3) << "along the aim angle";
	EXPECT_GT(v.x, 0);
	EXPECT_TRUE(s_W.aimedat.empty()) << "no trajectory without a target";
	EXPECT_EQ(t.chr, b);
	EXPECT_EQ(t.gs.weaponnum, WEAPON_GRENADE);
	EXPECT_EQ(t.gs.weaponfunc, 1) << "the wielded function";
	EXPECT_EQ(t.pos.x, 10);
	EXPECT_EQ(t.pos.z, 30);
	EXPECT_EQ(t.room, 4) << "from the simulant's position and rooms";
	// The knife can be thrown with its second function only; the mine is throwable with its first.
	EXPECT_EQ(botactIsWeaponThrowable(WEAPON_COMBATKNIFE, 0), 0);
	EXPECT_EQ(botactIsWeaponThrowable(WEAPON_COMBATKNIFE, 1), 1);
	EXPECT_EQ(botactIsWeaponThrowable(WEAPON_PROXIMITYMINE, 0), 1);
	EXPECT_EQ(botactGetWeaponByAmmoType(13), WEAPON_PROXIMITYMINE);
}

TEST_F(BotMatch, ThrowOrientationTiltsUpAndTurnsAlongTheAimWithTheKnifeBladeFirst)
{
	// Axis rows of the orientation: x, y, z as the matrix carries them.
	const f32 c = cosf(0.3490103f), sn = sinf(0.3490103f);
	// For a grenade along +x the aim is a quarter turn, so sin a is 1 and cos a is 0: the z axis
	// is (cos t, -sin t, 0), about (0.94, -0.34, 0). The knife's extra half turn reverses that
	// axis.
	struct Case {
		const char *name;
		s32 weapon;
		f32 aim;
		coord z;
	} cases[] = {
		// Y(aim) X(0.349): the z axis (sin a cos t, -sin t, cos a cos t).
		{"a grenade along +z", WEAPON_GRENADE, 0, {0, -sn, c}},
		{"a grenade along +x", WEAPON_GRENADE, kPi / 2, {c, -sn, 0}},
		// The knife's half turn about X first: the z axis comes out reversed and up.
		{"a knife along +x", WEAPON_COMBATKNIFE, kPi / 2, {-c, sn, 0}},
	};
	for (const Case &cs : cases) {
		SetUp();
		s_W.thrown.clear();
		chrdata *b = chr(0, 0, 0, true);
		b->aibot->weaponnum = cs.weapon;
		b->aibot->gunfunc = 1;
		b->aibot->lookangle = cs.aim;
		botactThrow(b);
		ASSERT_EQ(s_W.thrown.size(), 1u) << cs.name;
		// The game's half turn 3.1410925 is short of pi by 5e-4.
		const Mtxf &m = s_W.thrown[0].mtx;
		EXPECT_NEAR(m.m[2][0], cs.z.x, 1e-3) << cs.name;
		EXPECT_NEAR(m.m[2][1], cs.z.y, 1e-3) << cs.name;
		EXPECT_NEAR(m.m[2][2], cs.z.z, 1e-3) << cs.name;
		TearDown();
	}
	// The knife turns 4.711639 about Z before its half turn: its x axis lies along -y, then tilts with the rest.
	SetUp();
	s_W.thrown.clear();
	chrdata *b = chr(0, 0, 0, true);
	b->aibot->weaponnum = WEAPON_COMBATKNIFE;
	b->aibot->gunfunc = 1;
	botactThrow(b);
	ASSERT_EQ(s_W.thrown.size(), 1u);
	// With an aim of 0 only the tilt is left on top of the knife's own turns. That leaves nothing
	// in x and splits the blade's axis into cos 20° and sin 20°.
	const Mtxf &m = s_W.thrown[0].mtx;
	EXPECT_NEAR(m.m[0][0], 0, 1e-3);
	EXPECT_NEAR(m.m[0][1], c, 1e-3);
	EXPECT_NEAR(m.m[0][2], sn, 1e-3);
}

TEST_F(BotMatch, ThrowAimsWithinThirtyOfTheTurnsWindow)
{
	// chrIsTargetInFov (30): within 30 × 0.0245 rad (42°) either side of the facing.
	struct Case {
		// 30 × 0.0245 is 0.735 radians or 42.1°, so 35° off is aimed at and 50° off is not. The
		// throw itself happens in both cases; only the trajectory is left out when the target is
		// out of view.
		const char *name;
		s32 weapon;
		f32 offdeg;
		bool player;
		bool aimed;
		f32 aimy;
	} cases[] = {
		{"35° off is in view", WEAPON_GRENADE, 35, false, true, 7},
		{"50° off is not", WEAPON_GRENADE, 50, false, false, 0},
		{"a grenade aims at the target's floor", WEAPON_GRENADE, 0, false, true, 7},
		{"a knife at a player aims 25 below its prop", WEAPON_COMBATKNIFE, 0, true, true, 100 - 25},
		{"a knife at a character aims at its prop", WEAPON_COMBATKNIFE, 0, false, true, 100},
	};
	for (const Case &c : cases) {
		SetUp();
		s_W.thrown.clear();
		s_W.aimedat.clear();
		chrdata *b = chr(0, 0, 0, true);
		const f32 off = c.offdeg * kPi / 180;
		chrdata *t = chr(1, 500 * sinf(off), 500 * cosf(off), false);
		// The prop stands at 100 and the floor under the target at 7, far enough apart for the
		// recorded aim height to show which of them was used.
		t->prop->pos.y = 100;
		t->manground = 7;
		if (c.player) {
			t->prop->type = PROPTYPE_PLAYER;
		}
		b->target = 1;
		b->aibot->weaponnum = c.weapon;
		b->aibot->gunfunc = 1;
		botactThrow(b);
		ASSERT_EQ(s_W.aimedat.size(), c.aimed ? 1u : 0u) << c.name;
		ASSERT_EQ(s_W.thrown.size(), 1u) << c.name;
		if (c.aimed) {
			EXPECT_EQ(s_W.aimedat[0].y, c.aimy) << c.name;
			EXPECT_NEAR(s_W.thrown[0].vel.y, 16.666666f, 1e-4) << c.name << ": along the trajectory";
		}
		TearDown();
	}
}

TEST_F(BotMatch, RocketRouteNeedsTwoWaypointsAndIsSeededByClockAndCharacter)
{
	chrdata *b = chr(0, 0, 0, true);
	b->chrnum = 3;
	// The clock enters the seed in steps of 512 frames, so one character gets the same route for
	// the same ends within such a step. Here the seed is (3 × 16 + 3) × 8 = 408.
	g_Vars.lvframe60 = 1536; // 1536 >> 9 = 3
	coord from = {0, 0, 0}, to = {500, 0, 0};
	RoomNum rooms[2] = {1, -1};
	// The route finder counts its closing null: a route of n waypoints answers n + 1.
	struct Case {
		const char *name;
		bool nowaypoint;
		s32 length, result, pads;
	} cases[] = {
		{"no waypoint near", true, 3, 0, 0},
		{"no route", false, 0, 0, 0},
		{"a single waypoint", false, 1, 0, 0},
		{"two waypoints", false, 2, 1, 2},
		{"three waypoints", false, 3, 1, 3},
		{"a longer route keeps its first six", false, 9, 1, 6},
	};
	for (const Case &c : cases) {
		s_W.nowaypoint = c.nowaypoint;
		s_W.route.clear();
		for (s32 i = 0; i < c.length; i++) {
			s_W.route.push_back({10 + i, nullptr, 0, 0});
		}
		s_W.seeds.clear();
		projectile proj{};
		for (s16 &w : proj.waypads) {
			// The value -7 is no pad the route can name, so entries that still hold it were not
			// written. This shows that a refused route leaves the list alone and a short one
			// writes only its own length.
			w = -7;
		}
		EXPECT_EQ(botactFindRocketRoute(b, &from, &to, rooms, rooms, &proj), c.result) << c.name;
		if (c.result) {
			EXPECT_EQ(proj.numwaypads, c.pads) << c.name;
			EXPECT_EQ(proj.step, 0);
			for (s32 i = 0; i < 6; i++) {
				EXPECT_EQ(proj.waypads[i], i < c.pads ? 10 + i : -7) << c.name << " pad " << i;
			}
		} else {
			EXPECT_EQ(proj.numwaypads, 0) << c.name;
		}
		if (!c.nowaypoint) {
			const u32 seed = (3 * 16 + 3) * 8;
			// The finder is seeded before the search, with the same number in both halves, and set
			// back to zero after it. Both must happen even when no route is found, or later
			// searches elsewhere would depend on this rocket.
			EXPECT_EQ(s_W.seeds, (std::vector<u32>{seed, seed, 0, 0})) << c.name;
			EXPECT_EQ(s_W.routelen, 7) << "room for six waypoints and the null";
		}
	}
	pad p{};
	p.pos = {100, 40, 200};
	p.room = 2;
	s_W.pads = {p};
	coord next;
	botactGetRocketNextStepPos(0, &next);
	EXPECT_EQ(next.x, 100);
	EXPECT_EQ(next.z, 200);
	// The wrapped floor lies 10 under the pad's height of 40, so the next point is 30 + 150 = 180.
	EXPECT_EQ(next.y, 30 + 150) << "150 above the floor at the pad";
}

TEST_F(BotMatch, ShotIntervalFromTheFunction)
{
	// For this type of function the interval is the sum of two fields, 3 + 4 = 7. A type 3
	// function takes 60, except for the Reaper, which takes 1. Weapon 200 has no function defined
	// in this test and gets 1 as well.
	weaponfunc_any_t &shoot = s_W.funcs[WEAPON_K7AVENGER][0];
	shoot.base.type = 257;
	shoot.shoot.unk24 = 3;
	shoot.shoot.unk25 = 4;
	s_W.funcs[WEAPON_K7AVENGER][1].base.type = 3;
	s_W.funcs[WEAPON_REAPER][1].base.type = 3;
	s_W.funcs[WEAPON_REAPER][0].base.type = 6;
	EXPECT_EQ(botactGetShootInterval60(WEAPON_K7AVENGER, 0), 7);
	EXPECT_EQ(botactGetShootInterval60(WEAPON_K7AVENGER, 1), 60);
	EXPECT_EQ(botactGetShootInterval60(WEAPON_REAPER, 1), 1);
	EXPECT_EQ(botactGetShootInterval60(WEAPON_REAPER, 0), 1);
	EXPECT_EQ(botactGetShootInterval60(200, 0), 1);
}

} // namespace

TEST_F(BotMatch, ASlayerRocketFliesTheRouteToItsTargetOrEndsAtOnce)
{
	chrdata *b = chr(0, 0, 0, true);
	chr(1, 500, 0, false);
	b->target = 1;
	b->aimupback = 0.25f; // the pitch
	pad first{};
	first.pos = {100, 40, 200};
	s_W.pads = std::vector<pad>(11, pad{});
	// The route names pads 10 and 11. Only pad 10 is defined, because the rocket needs just its
	// first point at launch; pad 11 reads as an empty pad.
	s_W.pads[10] = first;
	s_W.route = {{10, nullptr, 0, 0}, {11, nullptr, 0, 0}};

	s_Launch = Launch{};
	botactCreateSlayerRocket(b);
	EXPECT_EQ(288, s_Launch.modelnum);
	EXPECT_EQ(WEAPON_SKROCKET, s_Launch.weaponnum);
	EXPECT_EQ(nullptr, b->aibot->skrocket) << "no rocket made, nothing to steer";

	s_Launch = Launch{};
	s_Launch.made = true;
	const s32 sounds = s_W.sounds;
	botactCreateSlayerRocket(b);
	const f32 yaw = chrGetInverseTheta(b);
	// Yaw and pitch make the direction: the pitch of 0.25 gives the height by its sine, and its
	// cosine shortens the horizontal part, which the yaw splits between x and z.
	EXPECT_NEAR(sinf(yaw) * cosf(0.25f), s_Launch.dir.x, 1e-5f);
	EXPECT_NEAR(sinf(0.25f), s_Launch.dir.y, 1e-5f);
	EXPECT_NEAR(cosf(yaw) * cosf(0.25f), s_Launch.dir.z, 1e-5f);
	EXPECT_EQ(-1, s_Launch.rocket.timer240) << "no fuse";
	EXPECT_EQ(7.5f, s_Launch.proj.unk010);
	EXPECT_EQ(0.25f, s_Launch.proj.unk014);
	EXPECT_EQ(yaw, s_Launch.proj.unk018);
	EXPECT_GT(s_Launch.proj.pickuptimer240, 1000000) << "never picked up";
	EXPECT_EQ(sounds + 1, s_W.sounds) << "the launch is heard";
	EXPECT_EQ(2, s_Launch.proj.numwaypads);
	EXPECT_EQ(100.0f, s_Launch.proj.nextsteppos.x);
	EXPECT_EQ(200.0f, s_Launch.proj.nextsteppos.z);
	EXPECT_EQ(&s_Launch.rocketprop, b->aibot->skrocket) << "the simulant steers it";

	// No route to the target: the rocket ends at once and nobody steers it.
	b->aibot->skrocket = nullptr;
	// A single waypoint is too short for a route. The rocket has been created by then, so it is
	// ended through its timer: 0 here, where a flying rocket has -1.
	s_W.route.resize(1);
	s_Launch = Launch{};
	s_Launch.made = true;
	botactCreateSlayerRocket(b);
	EXPECT_EQ(0, s_Launch.rocket.timer240);
	EXPECT_EQ(nullptr, b->aibot->skrocket);
}

TEST_F(BotMatch, AVazadiroVolleyThroughTheWallHitsOnlyOnLowRollsAndMovingTargetsOnAZero)
{
	chrdata *b = chr(0, 0, 0, true);
	b->aibot->weaponnum = WEAPON_RADUVU2;
	coord origin = {0, 0, 0}, vector = {1, 0, 0};
	EXPECT_EQ(1, botactShootVazadiro(b, 0, &vector, &origin)) << "other weapons shoot as usual";

	b->aibot->weaponnum = WEAPON_VAZADIRO;
	// Five units beside the line is inside the wrapped hit radius of 20, so this character counts
	// as on it.
	chrdata *still = chr(1, 300, 5, false);  // on the line, standing
	chrdata *moving = chr(2, 600, 0, false); // on the line, walking
	// Character 2 walks and stands in the list between two that do not. Once the volley has come
	// to a moving character, the stricter roll holds for those after it too, which is why
	// character 3 is hit only on a 0.
	moving->actiontype = ACT_RUNPOS;
	chrdata *after = chr(3, 900, 0, false);  // on the line, after the moving one
	chrdata *aside = chr(4, 300, 100, false); // off the line
	(void)aside;
	// Every roll of the generator, from 0 to 99, once.
	std::vector<s32> hitsByRoll[3];
	s32 fired = 0;
	for (u32 seed = 1; seed < 2000; seed++) {
		// The first number of each seed is drawn in advance to learn the roll. Seeding again makes
		// the volley draw that same number, so the result can be held against it.
		rngSetSeed(seed);
		const u32 roll = rngRandom() % 100;
		rngSetSeed(seed);
		s_WallHits.clear();
		const s32 ok = botactShootVazadiro(b, 0, &vector, &origin);
		// A roll of 30 or more answers 0 and hits nobody. A roll of 12 answers 1 and hits the
		// standing character 1 but not character 3; a roll of 0 hits character 3 as well.
		if (roll >= 30) {
			EXPECT_EQ(0, ok) << roll;
			EXPECT_TRUE(s_WallHits.empty()) << roll;
			continue;
		}
		EXPECT_EQ(1, ok);
		fired++;
		for (const WallHit &h : s_WallHits) {
			EXPECT_EQ(1.5f, h.damage);
			EXPECT_EQ(200, h.hitpart) << "a general body part";
			EXPECT_TRUE(h.chr == still || h.chr == moving || h.chr == after) << "only characters on the line";
			EXPECT_NE(b, h.chr) << "never the shooter";
		}
		const bool hitStill = std::any_of(s_WallHits.begin(), s_WallHits.end(), [&](const WallHit &h) { return h.chr == still; });
		const bool hitAfter = std::any_of(s_WallHits.begin(), s_WallHits.end(), [&](const WallHit &h) { return h.chr == after; });
		EXPECT_TRUE(hitStill) << "a roll below 30 hits the standing character before any moving one: " << roll;
		EXPECT_EQ(roll == 0, hitAfter) << "after a moving character only a roll of 0 hits: " << roll;
	}
	// Guards against a loop that proves nothing: if nearly all rolls were refused, the checks on
	// the hits would hardly run.
	EXPECT_GT(fired, 100);
}

// [SECTION] hands and disarm

extern "C" {

/* The hands' firing flags as last set, and the melee strikes. */
struct Hands {
	// A flag keeps its last value until it is set again, so a hand counts as firing in a later
	// frame unless that tick switches it off.
	bool firing[2] = {};
	struct Strike {
		chrdata *chr;
		s32 damage, range;
	};
	std::vector<Strike> strikes;
} s_Hands;

void __wrap_chrSetHandFiring(chrdata *chr, s32 hand, s32 firing)
{
	(void)chr;
	if (hand == 0 || hand == 1) {
		s_Hands.firing[hand] = firing != 0;
	}
}

void __wrap_chrPunchInflictDamage(chrdata *chr, s32 damage, s32 range, u8 reverse)
{
	(void)reverse;
	s_Hands.strikes.push_back({chr, damage, range});
}

} // extern "C"

namespace {

/* A simulant (character 0) facing +z with an opponent (character 1) straight ahead, long in sight. */
class BotHands : public BotMatch {
protected:
	weaponobj m_objs[2] = {};
	chrdata *m_bot = nullptr;
	aibot *m_a = nullptr;

	// Since it overrides the base, a SetUp() call inside a BotHands test also rebuilds the
	// simulant and its opponent. Helpers such as difficulty(), gun() and melee() change that new
	// simulant and must be called after it.
	void SetUp() override
	{
		BotMatch::SetUp();
		s_Hands = Hands{};
		s_Drop = Drop{};
		for (weaponobj &o : m_objs) {
			o = weaponobj{};
		}
		// Vantis is used because it has no shoot delay and no aim error, so a test sees the timing
		// of the hands alone. Tests about the delay change the difficulty.
		m_bot = chr(0, 0, 0, true, BOTTYPE_NORMAL, BOTDIFF_VANTIS);
		m_a = m_bot->aibot;
		chr(1, 0, 100, false);
		m_bot->target = 1;
		m_a->targetinsight = 1;
		m_a->shootdelaytimer60 = 1000;
	}

	void difficulty(s32 diff) { m_a->config->difficulty = (u8)diff; }

	/* Hand 0 (and 1 for a pair) holds a weapon object of stage props kMax-1 and kMax-2. */
	void hold(s32 hands)
	{
		for (s32 h = 0; h < hands; h++) {
			prop *p = &m_props[kMax - 1 - h];
			p->type = PROPTYPE_WEAPON;
			p->obj = &m_objs[h].base;
			// Object and prop point to each other, as the disarm goes from the hand's prop to the
			// object and the drop is recorded by prop.
			m_objs[h].base.prop = p;
			m_bot->weapons_held[h] = p;
		}
	}

	/* A gun fired shot by shot with the given shot interval and function flags, in one hand or a pair. */
	void gun(s32 w, s32 hands, s32 interval, u32 flags = 0)
	{
		// The ammunition is type 2 with a clip of 30 for every gun made here. weapon() sets the
		// function's type, so interval and flags can be added after it, and with unk25 at 0 the
		// interval is just unk24.
		weapon(w, 0, 2, 30, 300);
		s_W.funcs[w][0].shoot.unk24 = (s8)interval;
		s_W.funcs[w][0].base.flags = flags;
		m_a->weaponnum = w;
		m_a->gunfunc = 0;
		m_a->ismeleeweapon = 0;
		botinvGiveSingleWeapon(m_bot, w);
		hold(hands);
		m_a->loadedammo[0] = 30;
		// With one hand the left clip is empty, in keeping with the hand that holds nothing.
		m_a->loadedammo[1] = hands > 1 ? 30 : 0;
	}

	void melee(s32 w, s32 func)
	{
		m_a->weaponnum = w;
		m_a->gunfunc = (u8)func;
		m_a->ismeleeweapon = 1;
	}

	struct Frames {
		std::vector<s32> hand[2]; /* the right hand's include the melee strikes */
	};

	/* Ticks the hands for frames 0..last: the frames each hand fired (or struck) in. */
	Frames run(s32 last, void (*perframe)(aibot *, s32) = nullptr)
	{
		// The frame number only counts the calls: the game's clock stands still, and the waits run
		// down by the fixed frame length of one 60th. The number f is passed to perframe before
		// the tick, so a change it makes already holds in that frame.
		Frames out;
		for (s32 f = 0; f <= last; f++) {
			if (perframe) {
				perframe(m_a, f);
			}
			const size_t strikes = s_Hands.strikes.size();
			botTickHands(m_bot);
			for (s32 h = 0; h < 2; h++) {
				// A strike leaves no firing flag behind, so it is recognised by the growing list.
				// It is booked under the right hand whichever hand struck.
				if (s_Hands.firing[h] || (h == 0 && s_Hands.strikes.size() > strikes)) {
					out.hand[h].push_back(f);
				}
			}
		}
		return out;
	}
};

TEST_F(BotHands, HandsStaySilentUntilTheTargetWasInSightForTheShootDelay)
{
	struct Case {
		const char *name;
		s32 diff;
		bool melee;
		s32 first;
	} cases[] = {
		{"a Normal simulant's gun", BOTDIFF_NORMAL, false, 30},
		{"a Vantis simulant's gun", BOTDIFF_VANTIS, false, 0},
		{"a Meat simulant's gun", BOTDIFF_MEAT, false, 90},
		{"a Normal simulant's fists", BOTDIFF_NORMAL, true, 30},
		{"a Vantis simulant's fists", BOTDIFF_VANTIS, true, 0},
	};
	for (const Case &c : cases) {
		SetUp();
		difficulty(c.diff);
		if (c.melee) {
			melee(WEAPON_UNARMED, 0);
		} else {
			// An interval of 200 is longer than the run of 101 frames, so the first entry is the
			// moment the shoot delay was over and no second shot follows.
			gun(WEAPON_RADUVU2, 1, 200);
		}
		// The target has just come into sight: the sight time counts up from 0.
		const std::vector<s32> frames = run(100, [](aibot *a, s32 f) { a->shootdelaytimer60 = f; }).hand[0];
		ASSERT_FALSE(frames.empty()) << c.name;
		EXPECT_EQ(frames[0], c.first) << c.name;
		TearDown();
	}
}

TEST_F(BotHands, APairOfPistolsAlternatesTheLeftAFrameAfterTheRight)
{
	gun(WEAPON_RADUVU2, 2, 10);
	const Frames f = run(25);
	EXPECT_EQ(f.hand[0], (std::vector<s32>{0, 10, 20}));
	EXPECT_EQ(f.hand[1], (std::vector<s32>{1, 11, 21}));
}

TEST_F(BotHands, BurstsFireFiveFramesApartThenWaitTheShotInterval)
{
	// The interval counts from the last shot of a burst: with pairs the shots at 0 and 5 are
	// followed by 5 + 20 = 25, with threes 0, 5, 10 by 30. In the last row the target is in sight
	// in frame 0 alone, yet the second shot still comes at 5 and no new burst starts.
	struct Case {
		const char *name;
		u32 flags;
		s32 loaded, sightuntil;
		std::vector<s32> frames;
	} cases[] = {
		{"flag 0x1000: pairs", 0x1000, 30, 1000, {0, 5, 25, 30, 50}},
		{"flag 0x2: threes", 0x2, 30, 1000, {0, 5, 10, 30, 35, 40}},
		{"no burst flag", 0, 30, 1000, {0, 20, 40}},
		{"a last round is no burst", 0x1000, 1, 1000, {0, 20, 40}},
		{"a started burst ends with the target out of sight", 0x1000, 30, 1, {0, 5}},
	};
	// run() takes a plain function pointer, so the lambda below may not capture anything. It reads
	// the limit from this static instead.
	static s32 sightuntil;
	for (const Case &c : cases) {
		SetUp();
		gun(WEAPON_K7AVENGER, 1, 20, c.flags);
		m_a->loadedammo[0] = c.loaded;
		sightuntil = c.sightuntil;
		EXPECT_EQ(run(50, [](aibot *a, s32 f) { a->targetinsight = f < sightuntil; }).hand[0], c.frames) << c.name;
		TearDown();
	}
}

TEST_F(BotHands, HandsRestWithoutAViewOfTheTargetOrDuringAWeaponChange)
{
	struct Case {
		const char *name;
		f32 targetx, targetz;
		s32 blur, changegun, targetprop;
		bool fires;
	} cases[] = {
		{"straight ahead", 0, 100, 0, 0, 1, true},
		{"behind", 0, -100, 0, 0, 1, false},
		{"behind while dizzy", 0, -100, 5000, 0, 1, true},
		{"a weapon change runs", 0, 100, 0, 30, 1, false},
		{"the target number is no character", 0, 100, 0, 0, 5, false},
	};
	for (const Case &c : cases) {
		SetUp();
		gun(WEAPON_RADUVU2, 1, 10);
		m_props[1].pos = {c.targetx, 0, c.targetz};
		m_bot->blurdrugamount = (s16)c.blur;
		m_a->changeguntimer60 = c.changegun;
		// Prop 5 is zeroed and has no character, so a target number pointing to it must leave the
		// hands at rest.
		m_bot->target = c.targetprop;
		botTickHands(m_bot);
		EXPECT_EQ(s_Hands.firing[0], c.fires) << c.name;
		TearDown();
	}
}

TEST_F(BotHands, MeleeStrikesInReachAndWaitsByWeaponAndDifficulty)
{
	// The left hand waits out a strike of its own (100 frames) so that only the right one strikes now; it takes its
	// turn after the right one, so every wait the right hand gives it has already run down a frame.
	constexpr s16 kLeftUntouched = 100 - 1, kLeftByDraw = -1;
	// Rows without a strike expect both waits at 0, although the left one was started at 100: out
	// of reach or while reloading, the waits are dropped. The Tranquilizer needs four rounds for a
	// strike, so three of them start a reload of 60 frames.
	struct Case {
		const char *name;
		s32 weapon, func, diff, loaded;
		f32 dist;
		s32 hands;
		bool strikes;
		s16 wait0, wait1;
		s32 loadedafter, reload;
	} cases[] = {
		{"fists at Meat", WEAPON_UNARMED, 0, BOTDIFF_MEAT, 0, 100, 0, true, 120, kLeftByDraw, 0, 0},
		{"fists at Easy", WEAPON_UNARMED, 0, BOTDIFF_EASY, 0, 100, 0, true, 60, kLeftByDraw, 0, 0},
		{"fists out of reach", WEAPON_UNARMED, 0, BOTDIFF_NORMAL, 0, 400, 0, false, 0, 0, 0, 0},
		{"a pistol whip at Easy with a second pistol", WEAPON_RADUVU2, 1, BOTDIFF_EASY, 5, 100, 2, true, 90, 50 - 1, 5, 0},
		{"a pistol whip with one pistol", WEAPON_RADUVU2, 1, BOTDIFF_HARD, 5, 100, 1, true, 60, kLeftUntouched, 5, 0},
		{"the Reaper grinds on", WEAPON_REAPER, 1, BOTDIFF_NORMAL, 5, 100, 1, true, 0, kLeftUntouched, 5, 0},
		{"a Tranquilizer strike uses four rounds", WEAPON_TRANQUILIZER, 1, BOTDIFF_NORMAL, 4, 100, 1, true, 60,
			kLeftUntouched, 0, 0},
		{"a Tranquilizer with three rounds reloads instead", WEAPON_TRANQUILIZER, 1, BOTDIFF_NORMAL, 3, 100, 1, false, 0,
			0, 3, 60},
		{"a Tranquilizer reaches 210 only", WEAPON_TRANQUILIZER, 1, BOTDIFF_NORMAL, 8, 250, 1, false, 0, 0, 8, 0},
	};
	for (const Case &c : cases) {
		SetUp();
		s_W.prefs[c.weapon].reloaddelay = 1;
		difficulty(c.diff);
		melee(c.weapon, c.func);
		hold(c.hands);
		m_props[1].pos = {0, 0, c.dist};
		m_a->loadedammo[0] = m_a->loadedammo[1] = c.loaded;
		m_a->punchtimer60[1] = 100;
		// Other melee lets the left hand follow 20 frames sooner on one draw in three.
		const bool sooner = rngRandom() % 3 == 0;
		rngSetSeed(12345);
		botTickHands(m_bot);
		ASSERT_EQ(s_Hands.strikes.size(), c.strikes ? 1u : 0u) << c.name;
		if (c.strikes) {
			EXPECT_EQ(s_Hands.strikes[0].damage, 2) << c.name;
			EXPECT_EQ(s_Hands.strikes[0].range, 210) << c.name;
		}
		EXPECT_EQ(m_a->punchtimer60[0], c.wait0) << c.name;
		const s16 left = c.wait1 != kLeftByDraw ? c.wait1 : sooner ? (s16)(c.wait0 - 20 - 1) : kLeftUntouched;
		EXPECT_EQ(m_a->punchtimer60[1], left) << c.name << ": the left hand";
		EXPECT_EQ(m_a->loadedammo[0], c.loadedafter) << c.name;
		EXPECT_EQ(m_a->timeuntilreload60[0], c.reload) << c.name;
		EXPECT_FALSE(s_Hands.firing[0]) << c.name << ": a strike is no shot";
		TearDown();
	}
	// Both outcomes of that draw occur.
	s32 sooner = 0, seeds = 0;
	// These seeds use the Vantis simulant, whose fists wait 30 frames: a sooner left hand is at 30
	// - 20 - 1 = 9, an untouched one at 99. Both have to turn up, or the table above might check
	// one branch only.
	for (u32 seed = 1; seed <= 30; seed++, seeds++) {
		SetUp();
		melee(WEAPON_UNARMED, 0);
		m_a->punchtimer60[1] = 100;
		rngSetSeed(seed);
		botTickHands(m_bot);
		sooner += m_a->punchtimer60[1] == 30 - 20 - 1;
		EXPECT_TRUE(m_a->punchtimer60[1] == 30 - 20 - 1 || m_a->punchtimer60[1] == kLeftUntouched) << seed;
		TearDown();
	}
	EXPECT_GT(sooner, 0);
	EXPECT_LT(sooner, seeds);
}

TEST_F(BotHands, ASingleUseThrowNeedsAReserveAndLeavesTheSimulantUnarmed)
{
	weapon(WEAPON_GRENADE, 0, 7, 1, 10);
	// Set after weapon(), which fills in the function's type but leaves the flags alone. The flag
	// marks the function as one whose weapon is used up by the throw.
	s_W.funcs[WEAPON_GRENADE][0].base.flags = 0x40000;
	botinvGiveSingleWeapon(m_bot, WEAPON_GRENADE);
	m_a->weaponnum = WEAPON_GRENADE;
	m_a->ismeleeweapon = 0;
	botTickHands(m_bot);
	EXPECT_TRUE(s_W.thrown.empty()) << "no grenade in reserve";

	// One of the two grenades is taken by the throw. The other stays in reserve, yet the weapon
	// leaves the inventory and the simulant ends up unarmed, with 90 frames to wait before the
	// next throw.
	m_a->ammoheld[7] = 2;
	botTickHands(m_bot);
	ASSERT_EQ(s_W.thrown.size(), 1u);
	EXPECT_EQ(m_a->ammoheld[7], 1);
	EXPECT_EQ(m_a->throwtimer60, 90);
	EXPECT_EQ(m_a->weaponnum, WEAPON_UNARMED);
	EXPECT_EQ(botinvGetItem(m_bot, WEAPON_GRENADE), nullptr);
	EXPECT_FALSE(s_Hands.firing[0]);
}

TEST_F(BotHands, DisarmDropsTheWeaponForTheAttackerAndLeavesTheSimulantUnarmed)
{
	struct Case {
		const char *name;
		s32 weapon, hands;
		bool flung;
	} cases[] = {
		{"the only weapon, in hand", WEAPON_K7AVENGER, 1, true},
		{"a weapon not yet in hand falls as a new object", WEAPON_K7AVENGER, 0, true},
		{"a pair: the left copy goes", WEAPON_RADUVU2, 2, true},
		{"a weapon that does not fly keeps no pickup claim", WEAPON_K7AVENGER, 1, false},
	};
	for (const Case &c : cases) {
		SetUp();
		// Gives the gun without putting it in a hand; hold() then fills as many hands as the case
		// asks for. The right clip has 30 rounds even when the hand is empty.
		gun(c.weapon, 0, 10);
		hold(c.hands);
		s_W.models[c.weapon] = 1 + 40;
		m_a->ammoheld[2] = 100;
		prop *attacker = &m_props[1];
		prop *floorprop = &m_props[kMax - 1]; // the held right-hand weapon, or the one given to the simulant
		// With empty hands the drop code asks chrGiveWeapon for a new weapon, which answers prop
		// kMax - 1. That prop needs a type and an object beforehand, since the wrap supplies
		// neither.
		if (!c.hands) {
			floorprop->type = PROPTYPE_WEAPON;
			floorprop->obj = &m_objs[0].base;
		}
		// Only this object has a flight record. For a null entry the disarm finds none, so the
		// pickup delay and the attacker's claim cannot be noted and stay at 0 and null.
		s_Drop.flung = c.flung ? &m_objs[0].base : nullptr;
		botDisarm(m_bot, attacker);
		ASSERT_EQ(s_Drop.dropped.size(), 1u) << c.name;
		EXPECT_EQ(s_Drop.dropped[0].first, floorprop) << c.name;
		EXPECT_EQ(m_objs[0].base.hidden & OBJHFLAG_REMOVE, 0u) << c.name << ": the dropped weapon stays in the stage";
		EXPECT_TRUE(m_bot->hidden & CHRH_DROPITEMS) << c.name;
		if (!c.hands) {
			ASSERT_EQ(s_W.given.size(), 1u) << c.name;
			EXPECT_TRUE(s_W.given[0].flags & 0x20000000) << c.name << ": created outside the hand";
		}
		// 240 units of the 240-per-second clock, one second in which the pickup is tied to the
		// attacker.
		EXPECT_EQ(s_Drop.proj.pickuptimer240, c.flung ? 240 : 0) << c.name;
		EXPECT_EQ(s_Drop.proj.pickupby, c.flung ? attacker : nullptr) << c.name;
		if (c.hands == 2) {
			// One weapon falls for the whole pair, so the second copy has to be removed from the
			// stage.
			EXPECT_TRUE(m_objs[1].base.hidden & OBJHFLAG_REMOVE) << c.name;
		}
		EXPECT_EQ(m_bot->weapons_held[0], nullptr) << c.name;
		EXPECT_EQ(m_bot->weapons_held[1], nullptr) << c.name;
		EXPECT_EQ(m_a->weaponnum, WEAPON_UNARMED) << c.name;
		EXPECT_EQ(botinvGetItem(m_bot, c.weapon), nullptr) << c.name;
		EXPECT_EQ(m_a->loadedammo[0] + m_a->loadedammo[1], 0) << c.name;
		// This differs from a weapon switch, which returns the loaded rounds to the reserve: the
		// 30 in the clip are lost to the simulant and the reserve of 100 is unchanged.
		EXPECT_EQ(m_a->ammoheld[2], 100) << c.name << ": the loaded rounds fall with the gun";
		TearDown();
	}

	// Unarmed or carrying the case there is nothing to lose.
	for (s32 w : {WEAPON_UNARMED, WEAPON_BRIEFCASE2}) {
		SetUp();
		m_a->weaponnum = w;
		// Something is put into the hand even for the unarmed simulant, so the checks show that
		// the weapon number makes the disarm stop, not an empty hand.
		hold(1);
		botDisarm(m_bot, &m_props[1]);
		EXPECT_TRUE(s_Drop.dropped.empty()) << w;
		EXPECT_EQ(m_bot->weapons_held[0], &m_props[kMax - 1]) << w;
		EXPECT_EQ(m_a->weaponnum, w);
		TearDown();
	}
}

} // namespace
