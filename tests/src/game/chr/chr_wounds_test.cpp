/*
 * Wounds: the blood colours of the bodies' table, and which sparks a hit on a
 * character makes (shields, struck items, machines, bodies without blood and
 * the random first spark of a bleeding one), recorded at the effects' entry.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chrtick.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/player.h"
#include "launchsvc.h"
#include "game/prop.h"
#include "lib/rng.h"

using namespace qvtest;

// The functions under test are declared by hand. C linkage carries no parameter types, so a
// signature changed in the game code would still link here. These declarations have to be kept in
// step with it.
extern "C" void chrGetBloodColour(s16 bodynum, u8 *colour, u32 *sparkcolours);
extern "C" void chrEmitSparks(chrdata *chr, prop *hitprop, s32 hitpart, coord *pos, coord *dir, chrdata *shooter);

namespace {

// One recorded call of sparksCreate. The position is held by value because the caller's coord may
// be gone by the time a test reads the record, while the owner is only a pointer to compare.
struct Spark {
	s32 room;
	prop *owner;
	coord pos;
	s32 type;
};
// Shared by the tests, so each one clears it just before the call it measures.
std::vector<Spark> s_sparks;

} // namespace

/* The effects' entry, recorded: this program does not link the effects. */
extern "C" void sparksCreate(s32 room, prop *prop, coord *pos, coord *dir, coord *normal, s32 typenum)
{
	(void)dir, (void)normal;
	// Direction and normal are dropped, so no test here can notice a change in them.
	s_sparks.push_back({room, prop, *pos, typenum});
}

TEST(ChrWounds, EachBodyBleedsTheColourOfItsRow)
{
	// Bodies 10 and 0 and the out-of-the-way numbers -1 and 32767 (the largest s16) all expect the
	// same red set, which is what a body without a row of its own gets.
	const struct {
		s16 body;
		u8 r, g, b;
		u32 s0, s1, s2;
	} cases[] = {
		{87, 10, 64, 10, 0x103010ff, 0x104010ff, 0x005611a0},
		{103, 10, 64, 10, 0x103010ff, 0x104010ff, 0x005611a0},
		{148, 10, 64, 10, 0x103010ff, 0x104010ff, 0x005611a0},
		{91, 64, 25, 10, 0x302010ff, 0x402010ff, 0x560011a0},
		{92, 64, 25, 10, 0x302010ff, 0x402010ff, 0x560011a0},
		{123, 64, 25, 10, 0x302010ff, 0x402010ff, 0x560011a0},
		{147, 64, 25, 10, 0x302010ff, 0x402010ff, 0x560011a0},
		{107, 10, 10, 10, 0xb0b030a0, 0xe0e030a0, 0xe0e050a0},
		{108, 10, 10, 10, 0xb0b030a0, 0xe0e030a0, 0xe0e050a0},
		{118, 10, 10, 10, 0xb0b030a0, 0xe0e030a0, 0xe0e050a0},
		{10, 64, 10, 10, 0x301010ff, 0x401010ff, 0x560011a0},
		{0, 64, 10, 10, 0x301010ff, 0x401010ff, 0x560011a0},
		{-1, 64, 10, 10, 0x301010ff, 0x401010ff, 0x560011a0},
		{32767, 64, 10, 10, 0x301010ff, 0x401010ff, 0x560011a0},
	};
	for (const auto &c : cases) {
		u8 colour[3] = {};
		u32 sparks[3] = {};
		chrGetBloodColour(c.body, colour, sparks);
		EXPECT_EQ(colour[0], c.r) << c.body;
		EXPECT_EQ(colour[1], c.g) << c.body;
		EXPECT_EQ(colour[2], c.b) << c.body;
		EXPECT_EQ(sparks[0], c.s0) << c.body;
		EXPECT_EQ(sparks[1], c.s1) << c.body;
		EXPECT_EQ(sparks[2], c.s2) << c.body;
		// Either output may be absent.
		u8 only[3] = {};
		// Green is the channel to compare: it is 64, 25 or 10 between the green, brown and red
		// sets, while red is 64 in both of the last two.
		chrGetBloodColour(c.body, only, nullptr);
		EXPECT_EQ(only[1], c.g) << c.body;
		u32 onlysparks[3] = {};
		chrGetBloodColour(c.body, nullptr, onlysparks);
		EXPECT_EQ(onlysparks[2], c.s2) << c.body;
	}
}

// The cases also fix the order of the checks. A shield on a bloodless body still gives type 0, so
// the shield comes before noblood; a robot marked bloodless still gives type 1, so race comes
// before it too.
TEST(ChrWounds, ShieldsItemsMachinesAndBloodlessBodiesMakeTheirOwnSparks)
{
	ChrTickWorld w;
	chrdata *g = w.create(2, 5);
	chrdata *other = w.create(3, 6);
	prop gun = {};
	gun.type = PROPTYPE_WEAPON;
	struct Case {
		const char *what;
		f32 shield;
		s32 race;
		bool noblood;
		// Null stands for the character's own prop, which is put in when the call is made.
		prop *hitprop;
		s32 hitpart;
		std::vector<s32> want;
	};
	const Case cases[] = {
		{"a shield", 5, RACE_HUMAN, false, nullptr, 15, {0}},
		{"a held gun struck", 0, RACE_HUMAN, false, &gun, 15, {0}},
		{"hit part 100", 0, RACE_HUMAN, false, nullptr, 100, {0}},
		{"the hat", 0, RACE_HUMAN, false, nullptr, 110, {0}},
		{"a shield on a body without blood", 5, RACE_HUMAN, true, nullptr, 15, {0}},
		{"Dr Zudedo", 0, RACE_DRZUDEDO, false, nullptr, 15, {1}},
		{"a drone", 0, RACE_EYESPY, false, nullptr, 15, {1}},
		{"a robot", 0, RACE_ROBOT, true, nullptr, 15, {1}},
		{"no blood", 0, RACE_HUMAN, true, nullptr, 15, {}},
	};
	for (const Case &c : cases) {
		// One character serves all the cases, so shield, race and noblood are set on every pass,
		// or a value from the case before would decide the result.
		g->cshield = c.shield;
		g->race = c.race;
		g->noblood = c.noblood ? 1 : 0;
		coord pos = {1, 2, 3};
		coord dir = {0, 0, 1};
		s_sparks.clear();
		chrEmitSparks(g, c.hitprop ? c.hitprop : g->prop, c.hitpart, &pos, &dir, other);
		std::vector<s32> types;
		for (const Spark &s : s_sparks) {
			types.push_back(s.type);
			// The owner is the character's prop even when the struck prop was the gun, and the
			// room is the first in that prop's list.
			EXPECT_EQ(s.owner, g->prop) << c.what;
			EXPECT_EQ(s.room, g->prop->rooms[0]) << c.what;
		}
		EXPECT_EQ(types, c.want) << c.what;
	}
	g->cshield = 0;
	g->race = RACE_HUMAN;
	g->noblood = 0;
}

TEST(ChrWounds, ABleedingBodyThrowsAFirstSparkAheadWhenItsDrawSaysSo)
{
	ChrTickWorld w;
	chrdata *g = w.create(2, 5);
	g->cshield = 0;
	g->race = RACE_HUMAN;
	g->noblood = 0;
	bool sawAhead = false, sawPlain = false;
	// Seeds are tried until both outcomes have been seen, so the test needs no knowledge of which
	// seed gives which.
	for (u64 seed = 1; seed < 64 && !(sawAhead && sawPlain); seed++) {
		rngSetSeed(seed);
		// The test predicts the draw itself: the extra spark comes when bit 0x04 is clear. A draw
		// ending in 0x0B (binary 1011) gives one, a draw ending in 0x0C (1100) does not.
		const bool ahead = (rngRandom() & 0x04) == 0;
		const u32 next = rngRandom();
		// Seeding again rewinds the generator, so the call under test meets the same first draw.
		// If it takes just that one, the next value drawn afterwards equals the one saved in next.
		rngSetSeed(seed);
		coord pos = {10, 20, 30};
		coord dir = {0, 1, 0};
		s_sparks.clear();
		chrEmitSparks(g, g->prop, 15, &pos, &dir, nullptr);
		ASSERT_EQ(s_sparks.size(), ahead ? 3u : 2u) << seed;
		// Index of the first ordinary spark: the types come as 4, 2, 3 with the extra one and as
		// 2, 3 without it.
		size_t i = 0;
		if (ahead) {
			EXPECT_EQ(s_sparks[0].type, 4);
			EXPECT_FLOAT_EQ(s_sparks[0].pos.y, 20 + 42) << "42 units along the shot";
			i = 1;
			sawAhead = true;
		} else {
			sawPlain = true;
		}
		EXPECT_EQ(s_sparks[i].type, 2);
		EXPECT_FLOAT_EQ(s_sparks[i].pos.y, 20);
		EXPECT_EQ(s_sparks[i + 1].type, 3);
		EXPECT_EQ(rngRandom(), next) << "exactly one draw";
	}
	// Without this a run that met only one of the outcomes would pass with the other untested.
	EXPECT_TRUE(sawAhead && sawPlain);
}

extern "C" void chrDrZudedoEmitSparks(chrdata *chr);

TEST(ChrWounds, DrZudedoSparksOnceAtHerPropAndNothingWithoutOne)
{
	ChrTickWorld w;
	chrdata *g = w.create(2, 5);
	g->race = RACE_DRZUDEDO;
	s_sparks.clear();
	chrDrZudedoEmitSparks(g);
	ASSERT_EQ(s_sparks.size(), 1u);
	EXPECT_EQ(s_sparks[0].type, 1);
	EXPECT_FLOAT_EQ(s_sparks[0].pos.x, g->prop->pos.x);
	EXPECT_FLOAT_EQ(s_sparks[0].pos.z, g->prop->pos.z);
	// The record is not cleared here, so a size still at 1 shows that neither a null character nor
	// one without a prop added a spark.
	chrDrZudedoEmitSparks(nullptr);
	chrdata bare = {};
	chrDrZudedoEmitSparks(&bare);
	EXPECT_EQ(s_sparks.size(), 1u);
	g->race = RACE_HUMAN;
}

// [SECTION] poison

extern "C" void chrSetPoisoned(chrdata *chr, prop *poisonprop);
extern "C" void chrTickPoisoned(chrdata *chr);
extern "C" void chrDropConcealedItems(chrdata *chr);
extern "C" void chrDropItemsForOwnerReap(chrdata *chr);

namespace {

// Starts as a solo game with a thrower and a victim. The constructor resets the mode and options,
// so a test that wants a match has to set them after building this.
struct PoisonWorld {
	ChrTickWorld w;
	chrdata *thrower;
	chrdata *victim;
	PoisonWorld()
	{
		g_Vars.normmplayerisrunning = 0;
		g_Vars.mplayerisrunning = 0;
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		g_MpSetup.options = 0;
		// Each tick takes 4 off the poison counter, which runs in 240ths of a second.
		g_Vars.lvupdate240 = 4;
		thrower = w.create(1, 1);
		victim = w.create(2, 5);
		victim->maxdamage = 1000; // the poison's own damage is read, not a death
		victim->damage = 0;
	}
	~PoisonWorld()
	{
		// These globals outlive the fixture and are changed by the match tests, so they are put
		// back for whatever runs next.
		g_Vars.normmplayerisrunning = 0;
		g_MpSetup.options = 0;
	}
	/* Ticks until the poison is gone; returns the ticks taken. */
	s32 tickOut(s32 limit)
	{
		s32 n = 0;
		// The limit ends the loop if the counter stops falling; the test then fails on its numbers
		// instead of hanging.
		while (victim->poisoncounter > 0 && n < limit) {
			chrTickPoisoned(victim);
			n++;
		}
		return n;
	}
};

} // namespace

TEST(ChrPoison, SoloAKnifePoisonsForSevenSecondsOnceThenKillsCreditedToTheThrower)
{
	PoisonWorld pw;
	chrSetPoisoned(pw.victim, pw.thrower->prop);
	// 7 seconds * 240 = 1680.
	EXPECT_EQ(pw.victim->poisoncounter, 1680);
	EXPECT_EQ(pw.victim->poisonprop, pw.thrower->prop);

	chrdata *other = pw.w.create(3, 2);
	// Moved off the full dose, since a second dose that wrongly refilled the counter to 1680 would
	// otherwise look like no change.
	pw.victim->poisoncounter = 1000;
	chrSetPoisoned(pw.victim, other->prop);
	EXPECT_EQ(pw.victim->poisoncounter, 1000) << "a second dose while poisoned changes nothing";
	EXPECT_EQ(pw.victim->poisonprop, pw.thrower->prop);
	pw.victim->poisoncounter = 1680;

	// Seven seconds at 4 240ths a tick, blurring all the way, no damage until the end.
	pw.victim->blurdrugamount = 0;
	chrTickPoisoned(pw.victim);
	EXPECT_EQ(pw.victim->poisoncounter, 1676);
	EXPECT_EQ(pw.victim->blurdrugamount, 40);
	EXPECT_FLOAT_EQ(pw.victim->damage, 0);
	// The 1676 left at 4 a tick take 419 ticks. With the tick above that makes 420, of which all
	// but the last add 40 of blur.
	EXPECT_EQ(pw.tickOut(1000), 419);
	EXPECT_EQ(pw.victim->poisoncounter, 0);
	EXPECT_EQ(pw.victim->blurdrugamount, 40 * 419) << "the last tick kills instead of blurring";
	EXPECT_FLOAT_EQ(pw.victim->damage, 100);
	EXPECT_EQ(pw.victim->lastattacker, pw.thrower);

	// Once gone nothing more happens.
	chrTickPoisoned(pw.victim);
	EXPECT_FLOAT_EQ(pw.victim->damage, 100);
}

TEST(ChrPoison, InAMatchEachDoseAddsFourteenSecondsAndWearsDownEveryThreeSeconds)
{
	PoisonWorld pw;
	g_Vars.normmplayerisrunning = 1;
	chrSetPoisoned(pw.victim, pw.thrower->prop);
	// 14 seconds * 240 = 3360, and here a second dose is added to the first instead of being
	// ignored.
	EXPECT_EQ(pw.victim->poisoncounter, 3360);
	chrSetPoisoned(pw.victim, pw.thrower->prop);
	EXPECT_EQ(pw.victim->poisoncounter, 6720);
	pw.victim->poisoncounter = 3360;

	pw.victim->blurdrugamount = 0;
	// One dose lasts 3360 / 4 = 840 ticks, far below the limit. Damage falls at four of them, 1.3
	// each, 5.2 in all.
	pw.tickOut(10000);
	EXPECT_EQ(pw.victim->poisoncounter, 0);
	// Every 720 240ths: 2880, 2160, 1440 and 720; reaching 0 in a match deals nothing more.
	EXPECT_NEAR(pw.victim->damage, 4 * 1.3f, 1e-4);
	// The integer division gives 419: blur is added at the counts 1676 down to 4, and not at 0.
	EXPECT_EQ(pw.victim->blurdrugamount, 10 * 4 * (1679 / 4)) << "blurred only in the last seven seconds";
	EXPECT_EQ(pw.victim->lastattacker, pw.thrower);
}

TEST(ChrPoison, TheDyingAndDeadStopOrAreCutByTheRules)
{
	// Outside a match the poison ends at once. In a match it is cut to at most 3600 (15 seconds),
	// so 6000 shrinks and 2000 stays, unless option 0x1 clears it. The exact 3600 and 2000 show
	// that this tick does not also take its 4 off.
	const struct {
		bool match;
		u32 options;
		s16 start;
		s16 want;
	} cases[] = {
		{false, 0, 1000, 0},
		{true, 0, 6000, 3600},
		{true, 0, 2000, 2000},
		{true, 0x1, 2000, 0},
	};
	for (s32 action : {ACT_DIE, ACT_DEAD}) {
		for (const auto &c : cases) {
			// A fresh world for each case, so a victim or setting changed by one does not reach
			// the next.
			PoisonWorld pw;
			g_Vars.normmplayerisrunning = c.match ? 1 : 0;
			g_MpSetup.options = c.options;
			pw.victim->actiontype = action;
			pw.victim->poisoncounter = c.start;
			chrTickPoisoned(pw.victim);
			EXPECT_EQ(pw.victim->poisoncounter, c.want) << action << " " << c.match << " " << c.start;
			EXPECT_FLOAT_EQ(pw.victim->damage, 0);
		}
	}
}

TEST(ChrPoison, APlayerWithoutHealthKeepsItsPoisonOutsideAMatch)
{
	PoisonWorld pw;
	auto p = std::make_unique<player>();
	pw.victim->prop->type = PROPTYPE_PLAYER;
	p->prop = pw.victim->prop;
	p->varekhealth = 0;
	g_Vars.players[0] = p.get();
	pw.victim->poisoncounter = 1000;
	chrTickPoisoned(pw.victim);
	// Not even the tick's 4 came off, so the poison is held, not counted down.
	EXPECT_EQ(pw.victim->poisoncounter, 1000);
	g_Vars.normmplayerisrunning = 1;
	g_MpSetup.options = 0x1;
	chrTickPoisoned(pw.victim);
	EXPECT_EQ(pw.victim->poisoncounter, 0);
	// The player is freed when the test returns, so the global must let go of it first.
	g_Vars.players[0] = nullptr;
}

// [SECTION] carried items

namespace {

// In call order, each prop with the reason it was given. The recording objSetDropped leaves the
// child list as it is.
std::vector<std::pair<prop *, u32>> s_dropped;

/* A character carrying five objects: two held, a hat, one embedded in the model and one that must stay. */
struct Carrier {
	ChrTickWorld w;
	chrdata *chr;
	// By index: 0 and 1 are held, 2 is the hat, 3 is embedded, 4 is kept, and 5 and 6 are plain
	// concealed items.
	prop props[7] = {};
	defaultobj objs[7] = {};
	prop *savedchild;
	Carrier()
	{
		chr = w.create(1, 1);
		savedchild = chr->prop->child;
		for (s32 i = 0; i < 7; i++) {
			props[i].type = PROPTYPE_OBJ;
			props[i].obj = &objs[i];
			props[i].parent = chr->prop;
			objs[i].prop = &props[i];
			// The objects form the sibling list hanging from the character's prop, ended by a null
			// next.
			props[i].next = i < 6 ? &props[i + 1] : nullptr;
		}
		chr->prop->child = &props[0];
		chr->weapons_held[0] = &props[0];
		chr->weapons_held[1] = &props[1];
		chr->weapons_held[2] = &props[2];
		objs[3].hidden = 0x00000040; // embedded in the model
		objs[4].flags = 0x00002000;  // never dropped
		chr->hidden = 0;
		s_dropped.clear();
	}
	~Carrier()
	{
		// Members are destroyed in reverse order, so these arrays are gone before the world is.
		// The character must not point into them by then.
		chr->prop->child = savedchild;
		chr->weapons_held[0] = chr->weapons_held[1] = chr->weapons_held[2] = nullptr;
	}
};

} // namespace

/* The object tick's entry, recorded: dropping only flags the object. */
extern "C" void objSetDropped(prop *prop, u32 reason) { s_dropped.push_back({prop, reason}); }

TEST(ChrCarriedItems, ConcealedItemsDropOnceButNotHeldEmbeddedOrKeptOnes)
{
	Carrier c;
	chrDropConcealedItems(c.chr);
	ASSERT_EQ(s_dropped.size(), 2u);
	EXPECT_EQ(s_dropped[0].first, &c.props[5]);
	EXPECT_EQ(s_dropped[1].first, &c.props[6]);
	EXPECT_EQ(s_dropped[0].second, 1u);
	EXPECT_EQ(s_dropped[1].second, 1u);
	EXPECT_EQ(c.chr->hidden & 0x1, 0x1u);
}

TEST(ChrCarriedItems, AReapedCharacterDropsAllButItsHatAndKeptOnesForTheirOwners)
{
	Carrier c;
	chrDropItemsForOwnerReap(c.chr);
	// Unlike the concealed drop, this one takes the held and embedded objects as well; only 2 (the
	// hat) and 4 (kept) stay. The reason passed is 6 instead of 1.
	std::vector<prop *> want = {&c.props[0], &c.props[1], &c.props[3], &c.props[5], &c.props[6]};
	ASSERT_EQ(s_dropped.size(), want.size());
	for (size_t i = 0; i < want.size(); i++) {
		EXPECT_EQ(s_dropped[i].first, want[i]) << i;
		EXPECT_EQ(s_dropped[i].second, 6u) << i;
	}
	EXPECT_EQ(c.chr->hidden & 0x1, 0x1u);

	// A character without a prop is left alone.
	chrdata lone = {};
	chrDropItemsForOwnerReap(&lone);
	chrDropConcealedItems(&lone);
	// Bit 0x1, set by both calls on a real carrier, stays clear when there is no prop.
	EXPECT_EQ(lone.hidden, 0u);
}

// [SECTION] the spawn fade-in

extern "C" s32 chrTickBeams(prop *prop);

TEST(ChrSpawnFade, ASimulantsFadeInRunsOutAfter120SixtiethsAndStopsAtZero)
{
	ChrTickWorld w;
	chrdata *chr = w.create(1, 1);
	auto bot = std::make_unique<aibot>();
	chr->aibot = bot.get();
	chr->fireslots[0] = chr->fireslots[1] = -1;
	bot->fadeintimer60 = 120;
	// A step that does not divide 120: 17 ticks take 119 and leave 1, and the 18th would reach -6
	// if it were not held at 0. A negative timer would keep the loop below going to its limit of
	// 100.
	g_Vars.lvupdate60 = 7;
	s32 ticks = 0;
	while (bot->fadeintimer60 != 0 && ticks < 100) {
		EXPECT_EQ(chrTickBeams(chr->prop), TICKOP_NONE);
		ticks++;
	}
	EXPECT_EQ(ticks, 18) << "120 / 7 rounds up: the last step would go below 0 and stops at 0";
	EXPECT_EQ(bot->fadeintimer60, 0);
	chrTickBeams(chr->prop);
	EXPECT_EQ(bot->fadeintimer60, 0) << "a finished fade stays finished";
	// Turns the character into the non-simulant checked below, and keeps the world from holding a
	// pointer to the bot, which is freed before it.
	chr->aibot = nullptr;
	g_Vars.lvupdate60 = 1;

	// A non-simulant and a prop without a character pass untouched.
	EXPECT_EQ(chrTickBeams(chr->prop), TICKOP_NONE);
	prop bare = {};
	EXPECT_EQ(chrTickBeams(&bare), TICKOP_NONE);
}
