/*
 * Wounds: the blood colours of the bodies' table, and which sparks a hit on a
 * character makes (shields, struck items, machines, bodies without blood and
 * the random first spark of a bleeding one), recorded at the effects' entry.
 */
#include <gtest/gtest.h>

#include <vector>

#include "chrtick.h"
#include "game/chr.h"
#include "game/prop.h"
#include "lib/rng.h"

using namespace qvtest;

extern "C" void chrGetBloodColour(s16 bodynum, u8 *colour, u32 *sparkcolours);
extern "C" void chrEmitSparks(chrdata *chr, prop *hitprop, s32 hitpart, coord *pos, coord *dir, chrdata *shooter);

namespace {

struct Spark {
	s32 room;
	prop *owner;
	coord pos;
	s32 type;
};
std::vector<Spark> s_sparks;

} // namespace

/* The effects' entry, recorded: this program does not link the effects. */
extern "C" void sparksCreate(s32 room, prop *prop, coord *pos, coord *dir, coord *normal, s32 typenum)
{
	(void)dir, (void)normal;
	s_sparks.push_back({room, prop, *pos, typenum});
}

TEST(ChrWounds, EachBodyBleedsTheColourOfItsRow)
{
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
		chrGetBloodColour(c.body, only, nullptr);
		EXPECT_EQ(only[1], c.g) << c.body;
		u32 onlysparks[3] = {};
		chrGetBloodColour(c.body, nullptr, onlysparks);
		EXPECT_EQ(onlysparks[2], c.s2) << c.body;
	}
}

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
	for (u64 seed = 1; seed < 64 && !(sawAhead && sawPlain); seed++) {
		rngSetSeed(seed);
		const bool ahead = (rngRandom() & 0x04) == 0;
		const u32 next = rngRandom();
		rngSetSeed(seed);
		coord pos = {10, 20, 30};
		coord dir = {0, 1, 0};
		s_sparks.clear();
		chrEmitSparks(g, g->prop, 15, &pos, &dir, nullptr);
		ASSERT_EQ(s_sparks.size(), ahead ? 3u : 2u) << seed;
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
	chrDrZudedoEmitSparks(nullptr);
	chrdata bare = {};
	chrDrZudedoEmitSparks(&bare);
	EXPECT_EQ(s_sparks.size(), 1u);
	g->race = RACE_HUMAN;
}
