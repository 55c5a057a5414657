/*
 * Characters on a small tile stage: the number index against a model,
 * face choice per stage, creation from setup commands with their refusals,
 * removal and the references it clears, head fitting, the small-characters
 * mode, and model upkeep (rooms of a box, the skipped animation step).
 */
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "asset_source_debug.h"
#include "chrstage.h"
#include "config.h"
#include "game/gfx.h"
#include "lib/mtx.h"
#include "game/player.h"
#include "log_fixture.h"
#include "model_env.h"
#include "system.h"

using namespace qvtest;


namespace {

// The cheats and the difficulty sit outside ChrStage, behind accessors that return references, so
// a value set by one test would reach the next. SetUp gives each test no cheats and difficulty 1;
// a test that needs others sets them itself.
class ChrTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		chrStageCheats().clear();
		chrStageDifficulty() = 1;
	}
	void TearDown() override { chrStageCheats().clear(); }

	/* Creates the character of a command; null when refused. */
	chrdata *create(packedchr c) { return bodyAllocateChr(0, &c, 0); }

	// Equal neighbours pass, since several entries may hold one number; a larger number before a
	// smaller one fails. With no entry or one, the loop does not run and the answer is true.
	static bool ascending()
	{
		for (s32 i = 1; i < g_NumChrs; i++) {
			if (g_Chrnums[i - 1] > g_Chrnums[i]) {
				return false;
			}
		}
		return true;
	}
};

// [SECTION] the number index

TEST_F(ChrTest, IndexFollowsAModelThroughRandomRegisterDeregisterAndRenumber)
{
	ChrStage stage(60);
	std::multimap<s32, s32> model; // number → slot
	u64 seed = 99;
	for (s32 step = 0; step < 2000; step++) {
		// The seed is fixed, so a failing step number can be reproduced. The number comes from
		// higher bits than the choice of operation, and with 40 possible numbers duplicates turn
		// up often.
		const u32 r = rngRotateSeed(&seed);
		const s32 num = (s32)(r >> 8) % 40;
		switch (r % 3) {
		case 0:
			// A full index skips the step on both sides, so the model and the index stay the same
			// size.
			if (g_NumChrs < g_NumChrSlots) {
				chrRegister(num, step % g_NumChrSlots);
				model.insert({num, step % g_NumChrSlots});
			}
			break;
		case 1: {
			chrDeregister(num);
			auto it = model.find(num);
			if (it != model.end()) {
				model.erase(it);
			}
			break;
		}
		default: {
			// Renumber a registered slot's character through its record.
			if (model.empty()) {
				break;
			}
			auto it = model.begin();
			std::advance(it, (s32)((r >> 4) % model.size()));
			chrdata *chr = &g_ChrSlots[it->second];
			// Slots are handed out as step % g_NumChrSlots, so one slot can be registered under
			// several numbers while its record holds a single one. Writing the chosen entry's
			// number first tells chrSetChrnum which number is being replaced.
			chr->chrnum = (s16)it->first;
			const s32 slot = it->second;
			chrSetChrnum(chr, (s16)num);
			// The first entry holding the old number takes the new one.
			model.erase(it);
			model.insert({num, slot});
			break;
		}
		}
		ASSERT_TRUE(ascending()) << "step " << step;
		ASSERT_EQ(g_NumChrs, (s32)model.size()) << "step " << step;
		// Numbers alone are compared, as multisets. When entries share a number, the model and the
		// index may drop different ones of them, so their slots need not agree.
		std::multiset<s32> nums(g_Chrnums, g_Chrnums + g_NumChrs), expect;
		for (auto &e : model) {
			expect.insert(e.first);
		}
		ASSERT_EQ(nums, expect) << "step " << step;
	}
	// Registered numbers run from 0 to 39, so 1000 cannot be present.
	chrDeregister(1000);
	EXPECT_EQ(g_NumChrs, (s32)model.size()) << "an absent number changes nothing";
}

/* The search by halves the index is read with, as the plain form: the first probe that meets the number wins. */
s32 halvingSearch(s32 chrnum)
{
	// With duplicates the answer need not be the first entry: in {5, 5, 5} the first probe is
	// position 1 and wins. An empty index starts with hi = -1, skips the loop and gives -1.
	for (s32 lo = 0, hi = g_NumChrs - 1; lo <= hi;) {
		const s32 mid = (lo + hi) / 2;
		if (g_Chrnums[mid] == chrnum) {
			return mid;
		}
		if (g_Chrnums[mid] < chrnum) {
			lo = mid + 1;
		} else {
			hi = mid - 1;
		}
	}
	return -1;
}

/* Look-ups remember where a number was found: each must still answer as the search by halves would, as entries
 * come, go, shift and take new numbers (duplicates among them, and numbers 256 apart sharing a remainder), asked
 * twice so the second answer comes from what the first left. */
TEST_F(ChrTest, LookUpsAnswerAsTheSearchByHalvesWhileTheIndexChanges)
{
	ChrStage stage(60);
	u64 seed = 7;
	// Three groups share a remainder by 256: 0, 256 and 512; 1, 257 and 769; 5001 and 5257. A
	// remembered position keyed by remainder would be overwritten within a group, so each look-up
	// must check what it finds.
	const s32 nums[] = {0, 1, 2, 3, 5, 8, 13, 21, 34, 256, 257, 512, 769, 4999, 5001, 5257};
	for (s32 step = 0; step < 1500; step++) {
		const u32 r = rngRotateSeed(&seed);
		const s32 num = nums[(r >> 8) % (sizeof(nums) / sizeof(nums[0]))];
		switch (r % 4) {
		case 0:
		// Two of four cases register and one removes, so the index tends to fill up; once full,
		// these steps change nothing.
		case 1:
			if (g_NumChrs < g_NumChrSlots) {
				chrRegister(num, step % g_NumChrSlots);
			}
			break;
		case 2:
			chrDeregister(num);
			break;
		default:
			if (g_NumChrs > 0) {
				// The position expression is the same here and on the next line, so the record
				// receives the number of the very entry that led to its slot. A different position
				// would let the record and the index disagree before the renumbering.
				chrdata *chr = &g_ChrSlots[g_ChrIndexes[(r >> 4) % (u32)g_NumChrs]];
				chr->chrnum = g_Chrnums[(r >> 4) % (u32)g_NumChrs];
				chrSetChrnum(chr, (s16)num);
			}
			break;
		}
		for (s32 n : nums) {
			for (s32 twice = 0; twice < 2; twice++) {
				const s32 want = halvingSearch(n);
				ASSERT_EQ(chrIndexFindPos(n), want) << "step " << step << " number " << n;
				ASSERT_EQ(chrFindByLiteralId(n), want < 0 ? nullptr : &g_ChrSlots[g_ChrIndexes[want]])
						<< "step " << step << " number " << n;
			}
		}
	}
}

TEST_F(ChrTest, GeneratedNumbersStartAt5001SkipNumbersInUseAndWrap)
{
	ChrStage stage(4);
	EXPECT_EQ(chrsGetNextUnusedChrnum(), 5001);
	// A number in use has to be in the record and in the index alike, so the test sets both by
	// hand.
	g_ChrSlots[0].chrnum = 5002;
	chrRegister(5002, 0);
	EXPECT_EQ(chrsGetNextUnusedChrnum(), 5003) << "5002 is in use";

	// The counter moves on before it is checked, so 32766 leads to 32767, the largest value that
	// fits the s16 chrnum.
	g_NextChrnum = 32766;
	g_ChrSlots[1].chrnum = 5000;
	chrRegister(5000, 1);
	EXPECT_EQ(chrsGetNextUnusedChrnum(), 32767);
	EXPECT_EQ(chrsGetNextUnusedChrnum(), 5001) << "past 32767 it restarts at 5000, which is in use";
}

// [SECTION] faces per stage

TEST_F(ChrTest, OnePlayerOnRescueHandsOutFourFacesOfEachGenderInOrder)
{
	ChrStage stage;
	// The head count is looked up by this string, not by the stage number passed to bodiesReset,
	// so it has to be in place before the call.
	snprintf(g_MissionConfig.stage_id, sizeof(g_MissionConfig.stage_id), "base:rescue");
	LogMark mark;
	bodiesReset(0x09);
	EXPECT_EQ(mark.matching("BODIES: enter stagenum=0x09 normmplay=0 NumVarekBodies=4 MaleHeads=42 FemaleHeads=4").size(), 1u);
	EXPECT_EQ(mark.matching("BODIES: selecting male heads NumActivePerGender=4").size(), 1u);
	EXPECT_EQ(mark.matching("BODIES: selecting female heads headsavailablelen=4").size(), 1u);
	EXPECT_EQ(mark.matching("BODIES: bodiesReset complete").size(), 1u);
	EXPECT_TRUE(mark.matching("BODIES.HEADCOUNT").empty());
	ASSERT_EQ(g_NumActiveHeadsPerGender, 4);

	std::set<s32> male(g_ActiveMaleHeads, g_ActiveMaleHeads + 4);
	std::set<s32> female(g_ActiveFemaleHeads, g_ActiveFemaleHeads + 4);
	EXPECT_EQ(male.size(), 4u) << "faces are unique when the list is longer";
	// The female list has four entries for four places, so membership is checked here and
	// uniqueness is left open.
	for (s32 f : female) {
		EXPECT_TRUE(f == 33 || f == 32 || f == 36 || f == 44) << f;
	}
	// Eight calls per gender go twice round the four faces: call 5 must give face 1 again. Male
	// and female calls alternate, so this also shows that each gender keeps its own place in its
	// list.
	for (s32 i = 0; i < 8; i++) {
		EXPECT_EQ(bodyChooseHead(10), g_ActiveMaleHeads[i % 4]) << "male guard " << i;
		EXPECT_EQ(bodyChooseHead(20), g_ActiveFemaleHeads[i % 4]) << "female guard " << i;
	}
	EXPECT_GE(g_VarekBodyIndex, 0);
	EXPECT_LT(g_VarekBodyIndex, 4);
	EXPECT_EQ(body0f02d3f8(), g_VarekBodies[g_VarekBodyIndex]);
}

TEST_F(ChrTest, FaceCountsAndSpecialCases)
{
	ChrStage stage;
	snprintf(g_MissionConfig.stage_id, sizeof(g_MissionConfig.stage_id), "base:elsewhere");
	LogMark mark;
	// With cheat 16 on, the male faces must come from the 16 team heads, which the loop below
	// checks one by one.
	chrStageCheats() = {16};
	bodiesReset(1);
	EXPECT_EQ(g_NumActiveHeadsPerGender, 8);
	EXPECT_EQ(mark.matching("BODIES.HEADCOUNT: stage_id='base:elsewhere' not in override map").size(), 1u);
	std::set<s32> female(g_ActiveFemaleHeads, g_ActiveFemaleHeads + 8);
	EXPECT_LE(female.size(), 4u) << "8 faces from a 4-entry list repeat";
	for (s32 i = 0; i < 8; i++) {
		EXPECT_NE(std::find(g_MaleGuardTeamHeads, g_MaleGuardTeamHeads + 16, g_ActiveMaleHeads[i]),
				g_MaleGuardTeamHeads + 16) << "team heads only";
	}
	// Body 104 picks from three heads of its own, whatever faces were chosen for the stage, so
	// each of the 20 draws is held to that set and not to one value.
	for (s32 i = 0; i < 20; i++) {
		const s32 h = bodyChooseHead(104);
		EXPECT_TRUE(h == 69 || h == 70 || h == 71) << h;
	}

	// Normal multiplayer keeps the previous choice.
	const s32 body = g_VarekBodyIndex;
	const s32 firstmale = g_ActiveMaleHeads[0];
	g_Vars.normmplayerisrunning = 1;
	bodiesReset(1);
	EXPECT_EQ(g_VarekBodyIndex, body);
	EXPECT_EQ(g_ActiveMaleHeads[0], firstmale);
	EXPECT_EQ(g_ActiveMaleHeadsIndex, 0);
	// Put back by hand, because SetUp does not reset it and a later bodiesReset would otherwise
	// keep the old faces.
	g_Vars.normmplayerisrunning = 0;
}

// [SECTION] creation

TEST_F(ChrTest, SetupCharactersStandOnTheGroundWithTheirCommandsFields)
{
	ChrStage stage;
	bodiesReset(0);
	packedchr c = ChrStage::command(12, 0, 10);
	c.spawnflags = 0x8 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x8000 | 0x10000;
	c.flags = 0x20000000;
	c.flags2 = 0x1000;
	c.team = 4;
	c.squadron = 3;
	// The command holds thousandths: 1500 becomes the hearing scale 1.5 checked below.
	c.hearscale = 1500;
	c.tude = 2;
	c.ailistnum = 0;
	chrdata *chr = create(c);
	ASSERT_NE(chr, nullptr);
	EXPECT_EQ(chr->chrnum, 12);
	EXPECT_EQ(chrFindByLiteralId(12), chr);
	EXPECT_EQ(chrFindById(chr, CHRREF_SELF), chr);
	EXPECT_FLOAT_EQ(chr->ground, 0) << "the floor below the raised pad";
	EXPECT_FLOAT_EQ(chr->prop->pos.y, 100);
	EXPECT_FLOAT_EQ(chr->prop->pos.x, 200);
	EXPECT_EQ(chr->prop->type, PROPTYPE_CHR);
	EXPECT_EQ(chr->prop->rooms[0], 1);
	EXPECT_FLOAT_EQ(chr->hearingscale, 1.5f);
	EXPECT_FLOAT_EQ(chr->visionrange, 300);
	EXPECT_EQ(chr->team, 4);
	EXPECT_EQ(chr->squadron, 3);
	EXPECT_EQ(chr->tude, 2);
	EXPECT_EQ(chr->race, RACE_HUMAN);
	// The mask leaves out bits that creation may set for other reasons, and comparing with the
	// whole mask demands that all three bits are set. The check on hidden works the same way.
	EXPECT_EQ(chr->chrflags & (0x10 | 0x2 | CHRC_HIDDEN), 0x10u | 0x2u | CHRC_HIDDEN);
	EXPECT_EQ(chr->hidden & (0x400000 | 0x40000000 | 0x8000000), 0x400000u | 0x40000000u | 0x8000000u);
	EXPECT_EQ(chr->noblood, 1u);
	EXPECT_EQ(chr->rtracked, 1u);
	EXPECT_EQ(chr->hidden2 & 0x8, 0x8);
	EXPECT_NE(chr->headnum, 0) << "a guard face was chosen";
	EXPECT_EQ(chr->model->chr, chr);
	// Body 10 is male and gets a voice below 3; the female body at the end of the test gets
	// exactly 3.
	EXPECT_LT(chr->voicebox, 3);

	// Races and the bodies with their own sizes.
	struct Case {
		s32 pad, body;
		u32 race;
		f32 radius, height;
		u32 chrflags;
	};
	const Case cases[] = {
		{2, 92, RACE_ZOZEVO, 20, 185, CHRC_ZOZEVO},
		{3, 107, RACE_DRZUDEDO, 30, 185, 0},
		{4, 118, RACE_ROBOT, 42, 200, 0},
	};
	// The loop uses up 20, 21 and 22, which leaves 23 for the woman and keeps clear of character
	// 12.
	s32 num = 20;
	for (const Case &k : cases) {
		SCOPED_TRACE(k.body);
		chrdata *o = create(ChrStage::command(num++, k.pad, k.body, 0));
		ASSERT_NE(o, nullptr);
		EXPECT_EQ(o->race, k.race);
		EXPECT_FLOAT_EQ(o->radius, k.radius);
		EXPECT_FLOAT_EQ(o->height, k.height);
		EXPECT_EQ(o->chrflags & CHRC_ZOZEVO, k.chrflags);
	}
	chrdata *woman = create(ChrStage::command(num, 0, 20, 33));
	ASSERT_NE(woman, nullptr);
	EXPECT_EQ(woman->voicebox, 3) << "a female body's voice";
	EXPECT_EQ(woman->headnum, 33);
}

TEST_F(ChrTest, RefusedCommandsCreateNothing)
{
	ChrStage stage;
	bodiesReset(0);
	struct Case {
		const char *what;
		packedchr c;
		s32 difficulty;
	};
	packedchr blocked = ChrStage::command(1, 1, 10);
	packedchr hard = ChrStage::command(2, 0, 10);
	// 0x80 alone is refused at difficulty 1. At the end of the test 0x80 | 0x20 is accepted at
	// difficulty 0.
	hard.spawnflags = 0x80;
	packedchr unknown = ChrStage::command(3, 0, 77);
	packedchr nopad = ChrStage::command(4, 999, 10);
	packedchr randomhead = ChrStage::command(5, 0, 30, -3);
	const Case cases[] = {
		{"blocked pad", blocked, 1},
		{"wrong difficulty", hard, 1},
		{"unknown body", unknown, 1},
		{"pad outside the file", nopad, 1},
		{"random head the table lacks", randomhead, 1},
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(k.what);
		chrStageDifficulty() = k.difficulty;
		EXPECT_EQ(create(k.c), nullptr);
	}
	// Checked after all five refusals: a number or slot left behind by any of them, even one that
	// failed late, would show here.
	EXPECT_EQ(g_NumChrs, 0);
	EXPECT_EQ(chrsGetNumFree(), chrsGetNumSlots());

	// A copy of the refused command with nothing but the spawn flags changed, so it is the flag
	// that lets the character onto the pad.
	packedchr forced = blocked;
	forced.spawnflags = 0x100;
	EXPECT_NE(create(forced), nullptr) << "spawn flag 0x100 places on a blocked pad";
	hard.spawnflags = 0x80 | 0x20;
	chrStageDifficulty() = 0;
	EXPECT_NE(create(hard), nullptr);
}

TEST_F(ChrTest, WithEverySlotTakenExactlyTheTwoErrorLinesAppear)
{
	ChrStage stage(0);
	bodiesReset(0);
	for (s32 i = 0; i < g_NumChrSlots; i++) {
		// All on one pad: the ones placed before would block the next, so each is placed regardless (0x100).
		packedchr one = ChrStage::command(100 + i, 4, 10);
		one.spawnflags |= 0x100;
		ASSERT_NE(create(one), nullptr) << i;
	}
	// Taken after the slots are full, so lines logged while filling them do not count.
	LogMark mark;
	packedchr extra = ChrStage::command(99, 4, 10);
	extra.spawnflags |= 0x100;
	EXPECT_EQ(create(extra), nullptr);
	EXPECT_EQ(mark.matching("chrInit: out of chr slots (g_NumChrSlots=10) - cannot allocate").size(), 1u);
	EXPECT_EQ(mark.matching("chr0f020b14: chrInit failed (out of chr slots) - aborting").size(), 1u);
	// This matches any line containing "chr", so a total of 2 leaves room for just the two lines
	// checked above.
	EXPECT_EQ(mark.matching("chr").size(), 2u) << "nothing else about characters";
	s32 used = 0;
	// A type of 0 marks a free prop. Ten characters must leave ten props in use; an eleventh would
	// be the refused character's.
	for (s32 i = 0; i < g_Vars.maxprops; i++) {
		used += g_Vars.props[i].type != 0;
	}
	EXPECT_EQ(used, g_NumChrSlots) << "the refused character's prop went back";
}

// [SECTION] removal

TEST_F(ChrTest, RemovingACharacterClearsTargetsAndPresetsThatNamedIt)
{
	ChrStage stage;
	bodiesReset(0);
	chrdata *a = create(ChrStage::command(1, 0, 10));
	chrdata *b = create(ChrStage::command(2, 2, 10));
	chrdata *c = create(ChrStage::command(3, 3, 10));
	ASSERT_TRUE(a && b && c);
	// The two kinds of reference differ: target holds an index into g_Vars.props, while chrpreset1
	// holds a character number. Removing a has to clear both, by different keys.
	const s32 aprop = (s32)(a->prop - g_Vars.props);
	b->target = (s16)aprop;
	b->chrpreset1 = 1;
	c->target = (s16)aprop;
	c->chrpreset1 = 2;
	EXPECT_EQ(chrFindById(b, CHRREF_TARGET), a) << "246 is the target's character";
	EXPECT_EQ(chrFindById(b, CHRREF_PRESET), a);

	// The slot's address stays valid after removal, so the pointer cannot tell whether it still
	// means the same character. The generation saved here can, once the slot is taken again.
	const u32 gen = a->generation;
	chrdata *slot = a;
	chrRemove(a->prop, 1);
	EXPECT_EQ(b->target, -1);
	EXPECT_EQ(b->chrpreset1, -1);
	EXPECT_EQ(c->target, -1);
	EXPECT_EQ(c->chrpreset1, 2) << "a preset naming someone else stays";
	EXPECT_EQ(chrFindByLiteralId(1), nullptr);
	EXPECT_EQ(chrGetTargetProp(b), nullptr) << "no player to fall back to";
	EXPECT_TRUE(chrPtrIsValid(slot));
	// Right after removal either sign of a freed slot will do: a changed generation or a negative
	// number. The strict generation check follows once d has taken the slot.
	EXPECT_TRUE(chrIsGenerationValid(slot, gen) == 0 || slot->chrnum < 0);

	chrdata *d = create(ChrStage::command(4, 0, 10));
	ASSERT_EQ(d, slot) << "the freed slot is taken first";
	EXPECT_FALSE(chrIsGenerationValid(slot, gen)) << "a stale holder fails";
	EXPECT_TRUE(chrIsGenerationValid(d, d->generation));

	// free 0 keeps the number and the slot.
	chrRemove(c->prop, 0);
	EXPECT_EQ(c->model, nullptr);
	EXPECT_EQ(chrFindByLiteralId(3), c);
	chrdata *e = create(ChrStage::command(5, 4, 10));
	ASSERT_NE(e, nullptr);
	EXPECT_NE(e, c);
}

TEST_F(ChrTest, SpecialIdsResolveThroughPlayersAndTheReferringCharacter)
{
	ChrStage stage;
	bodiesReset(0);
	// Two players in co-operative play, each with a body character.
	std::vector<player> players(2);
	for (player &p : players) {
		memset((void *)&p, 0, sizeof(p));
	}
	chrdata *bodies[2];
	for (s32 i = 0; i < 2; i++) {
		bodies[i] = create(ChrStage::command(300 + i, i == 0 ? 0 : 2, 10));
		ASSERT_NE(bodies[i], nullptr);
		bodies[i]->prop->type = PROPTYPE_PLAYER;
		players[i].prop = bodies[i]->prop;
		g_Vars.players[i] = &players[i];
	}
	g_Vars.varek = &players[0];
	g_Vars.coop = &players[1];
	g_Vars.varekplayernum = 0;
	g_Vars.coopplayernum = 1;

	chrdata *guard = create(ChrStage::command(7, 3, 10));
	ASSERT_NE(guard, nullptr);
	// The guard tracks player 1, so the tracked player is 301 and the other one 300. Without a
	// referring character player 0 counts as tracked, and the two answers swap.
	guard->p1p2 = 1;
	guard->chrdup = 300;
	guard->chrseeshot = 301;
	guard->chrseedie = 300;
	guard->chrpreset1 = 301;
	struct Case {
		s32 id;
		chrdata *ref;
		s32 expect;
	};
	// An id that cannot be resolved comes back unchanged: CHRREF_ANTI with no such player set, and
	// CHRREF_SELF without a character. An ordinary number such as 42 also stands for itself.
	const Case cases[] = {
		{CHRREF_OTHERPLAYER, guard, 300}, {CHRREF_TRACKEDPLAYER, guard, 301}, {CHRREF_COOP, guard, 301},
		{CHRREF_VAREK, guard, 300}, {CHRREF_ANTI, guard, CHRREF_ANTI}, {CHRREF_DUP, guard, 300},
		{CHRREF_SEESHOT, guard, 301}, {CHRREF_SEEDIE, guard, 300}, {CHRREF_PRESET, guard, 301},
		{CHRREF_SELF, guard, 7}, {CHRREF_OTHERPLAYER, nullptr, 301}, {CHRREF_TRACKEDPLAYER, nullptr, 300},
		{CHRREF_SELF, nullptr, CHRREF_SELF}, {42, guard, 42},
	};
	for (const Case &k : cases) {
		EXPECT_EQ(chrResolveId(k.ref, k.id), k.expect) << "id " << k.id << (k.ref ? "" : " without a character");
	}
	EXPECT_EQ(propGetIndexByChrId(nullptr, CHRREF_VAREK), (s32)(bodies[0]->prop - g_Vars.props));
	guard->target = -1;
	EXPECT_EQ(chrGetTargetProp(guard), bodies[1]->prop) << "-1 is the tracked player's prop";
	// -2 means no target at all and, unlike -1, does not fall back to a player.
	guard->target = -2;
	EXPECT_EQ(chrGetTargetProp(guard), nullptr);

	// The partner leaves: characters tracking it follow the main player and lose it as a target.
	guard->target = (s16)(bodies[1]->prop - g_Vars.props);
	chrsClearRefsToPlayer(1);
	EXPECT_EQ(guard->p1p2, 0u);
	EXPECT_EQ(guard->target, -1);

	// Removing a character drops it from every player's looked-at and tracked props.
	players[0].lookingatprop.prop = guard->prop;
	// An entry past the first, so clearing just the start of the tracked list would fail the
	// check.
	players[0].trackedprops[2].prop = guard->prop;
	chrRemove(guard->prop, 1);
	EXPECT_EQ(players[0].lookingatprop.prop, nullptr);
	EXPECT_EQ(players[0].trackedprops[2].prop, nullptr);

	// The players live in a local vector that is destroyed before the stage, which was declared
	// first. The global pointers are cleared here so that nothing running after that can follow
	// them into freed memory.
	memset(g_Vars.players, 0, sizeof(g_Vars.players));
	g_Vars.varek = g_Vars.coop = nullptr;
	g_Vars.coopplayernum = -1;
}

// [SECTION] heads, sizes, heights

TEST_F(ChrTest, HeadOffsetFitsAHeadOfAnotherTypeToTheBody)
{
	struct Case {
		s32 headtype, bodytype, offset;
	};
	const Case cases[] = {
		{0, 0, 0}, {2, 0, -5}, {4, 0, 15}, {0, 2, 5}, {5, 3, -30}, {0, 1, -45}, {5, 1, -10}, {2, 1, -45},
		{4, 1, -25}, {3, 1, 0}, {0, 4, -20}, {5, 4, 15}, {2, 4, -20},
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(testing::Message() << "head " << k.headtype << " body " << k.bodytype);
		// The offset is written into the head's own vertices and box, so each case needs a fresh
		// stage and head; on a shared one the offsets would add up.
		ChrStage stage;
		stage.addHead(50, k.headtype);
		chrStageBodies()[10].type = (u8)k.bodytype;
		modeldef *head = chrStageHeadSources()[50];
		bodyCalculateHeadOffset(head, 50, 10);
		const modelrodata_dl &dl = head->rootnode->rodata->dl;
		for (s32 i = 0; i < 3; i++) {
			// The vertices start at y 0, 10 and 20 and the box spans 0 to 30. For head type 2 on
			// body type 0 the offset -5 gives -5, 5 and 15, and a box from -5 to 25.
			EXPECT_EQ(dl.vertices[i].y, i * 10 + k.offset);
		}
		modelrodata_bbox *bbox = &head->rootnode->next->rodata->bbox;
		EXPECT_FLOAT_EQ(bbox->ymin, (f32)k.offset);
		EXPECT_FLOAT_EQ(bbox->ymax, 30.0f + k.offset);
	}
}

TEST_F(ChrTest, SmallCharactersModeShrinksGenericEnemies)
{
	ChrStage stage;
	bodiesReset(0);
	chrStageCheats() = {10};
	packedchr c = ChrStage::command(1, 0, 10);
	c.spawnflags = 0x200;
	// The number of further characters that a small one brings, asked of the command before
	// anything is created.
	EXPECT_EQ(bodyTinyModeExtraChrCountForPacked(&c), 2);
	chrdata *chr = create(c);
	ASSERT_NE(chr, nullptr);
	EXPECT_TRUE(chr->chrflags & CHRC_TINY);
	// The radius 8 and height 74 are 0.4 of 20 and 185.
	EXPECT_FLOAT_EQ(chr->radius, 8);
	EXPECT_FLOAT_EQ(chr->height, 74);

	packedchr unique = ChrStage::command(2, 2, 2);
	unique.spawnflags = 0x200;
	EXPECT_EQ(bodyTinyModeExtraChrCountForPacked(&unique), 0) << "body 2 is unique";
	// All three commands carry 0x200, so here team 1 is what rules out the extra characters, as
	// the unique body did above.
	packedchr ally = ChrStage::command(3, 3, 10);
	ally.spawnflags = 0x200;
	ally.team = 1;
	EXPECT_EQ(bodyTinyModeExtraChrCountForPacked(&ally), 0);
}

TEST_F(ChrTest, SpawnFlag4000GivesEveryCopyOfABodyTheSameHeight)
{
	ChrStage stage(10);
	bodiesReset(0);
	std::set<f32> fixed, varied;
	for (s32 i = 0; i < 4; i++) {
		packedchr c = ChrStage::command(10 + i, 0, 10, 24);
		c.spawnflags = 0x4000 | 0x100;
		// The set compares floats exactly, so a single entry means that the four scales are bit
		// for bit the same.
		fixed.insert(create(c)->model->scale);
		packedchr v = ChrStage::command(20 + i, 0, 10, 24);
		v.spawnflags = 0x100;
		varied.insert(create(v)->model->scale);
	}
	EXPECT_EQ(fixed.size(), 1u);
	EXPECT_FLOAT_EQ(*fixed.begin(), 0.10000001f);
	EXPECT_GT(varied.size(), 1u);
	for (f32 s : varied) {
		// The height varies by about 5 percent either way, so scales lie between roughly 0.095 and
		// 0.105.
		EXPECT_NEAR(s, 0.1f, 0.0051f);
	}
}

TEST_F(ChrTest, TheDroneCharacterIsHiddenAndSmall)
{
	ChrStage stage;
	pad p = {};
	p.pos = {{{200, 0, 300}}};
	prop *prop = bodyAllocateEyespy(&p, 1);
	ASSERT_NE(prop, nullptr);
	chrdata *chr = prop->chr;
	EXPECT_EQ(chr->race, RACE_EYESPY);
	EXPECT_EQ(chr->bodynum, 108);
	// The call passes no number, so the character takes a generated one, and those start at 5001.
	EXPECT_GE(chr->chrnum, 5001);
	EXPECT_FLOAT_EQ(chr->radius, 26);
	EXPECT_FLOAT_EQ(chr->height, 200);
	EXPECT_FLOAT_EQ(chr->maxdamage, 2);
	EXPECT_TRUE(chr->chrflags & CHRC_HIDDEN);
	EXPECT_TRUE(chr->hidden2 & CHRH2_ANIMATED);
}

// [SECTION] upkeep

TEST_F(ChrTest, RoomsOfABoxFollowTheRaceHeight)
{
	ChrStage stage;
	chrdata drone = {};
	drone.race = RACE_EYESPY;
	struct Case {
		chrdata *chr;
		f32 y;
		std::vector<RoomNum> rooms;
	};
	// The doorway's top is at 500. From y 700 the human box reaches down to 700 - 110 = 590 and
	// misses it, while the drone's reaches 700 - 230 = 470 and adds room 2. The last case repeats
	// the first, so a box size left over from the drone would show.
	const Case cases[] = {
		{nullptr, 200, {1, 2}}, // at the doorway: the portal is within the box
		{nullptr, 700, {1}},    // the human box (110) stays above the doorway's top (500)
		{&drone, 700, {1, 2}},  // the drone's box without its record reaches 230 down
		{nullptr, 200, {1, 2}},
	};
	for (const Case &k : cases) {
		// The list is both input and output: it starts as the room the character stands in, and
		// rooms that the box reaches are added before the closing -1.
		RoomNum rooms[8] = {1, -1};
		const coord pos = {{{960, k.y, 500}}};
		chr0f021fa8(k.chr, &pos, rooms);
		std::vector<RoomNum> got;
		for (s32 i = 0; rooms[i] != -1; i++) {
			got.push_back(rooms[i]);
		}
		EXPECT_EQ(got, k.rooms) << "y " << k.y;
	}

	// Seven rooms and the closing -1 already fill the eight entries, so room 2 has no place.
	// Writing it anyway would destroy the terminator that the count below relies on.
	RoomNum full[8] = {1, 3, 1, 3, 1, 3, 1, -1};
	const coord pos = {{{960, 200, 500}}};
	chr0f021fa8(nullptr, &pos, full);
	s32 n = 0;
	while (full[n] != -1) {
		n++;
	}
	EXPECT_EQ(n, 7) << "at most 7 rooms";
}

TEST_F(ChrTest, TheSkipBitHoldsThePoseForExactlyOneStep)
{
	ChrStage stage;
	bodiesReset(0);
	chrdata *chr = create(ChrStage::command(1, 0, 10));
	ASSERT_NE(chr, nullptr);
	chr->chrflags |= CHRC_SKIPANIMSTEP;
	// A marker that no real step would produce, so prevpos.x tells whether the step saved a
	// position: 1 if not, 200 (the x of pad 0) if it did.
	chr->prevpos = {{{1, 2, 3}}};
	chr0f0220ec(chr, 4, 1);
	EXPECT_FALSE(chr->chrflags & CHRC_SKIPANIMSTEP);
	EXPECT_FLOAT_EQ(chr->prevpos.x, 1) << "the skipped step leaves prevpos alone";
	chr0f0220ec(chr, 4, 1);
	EXPECT_FLOAT_EQ(chr->prevpos.x, 200) << "the next full step saves the root position";

	chr->hidden |= 0x800;
	chr->prevpos = {{{1, 2, 3}}};
	chr0f0220ec(chr, 4, 1);
	EXPECT_FLOAT_EQ(chr->prevpos.x, 1) << "hidden bit 0x800 stops the full step";
}

TEST_F(ChrTest, ACarriedGunSitsOnItsHandNodeTurnedForTheLeftHand)
{
	ChrStage stage;
	gfxReset();
	bodiesReset(0);
	chrdata *chr = create(ChrStage::command(1, 0, 10));
	ASSERT_NE(chr, nullptr);

	// The hand node's matrix: a turn about y and x with a translation.
	Mtxf h, rx;
	mtx4LoadYRotation(0.7f, &h);
	mtx4LoadXRotation(0.3f, &rx);
	mtx4MultMtx4InPlace(&rx, &h);
	// The translation is the fourth row and is written after the multiplication, which would
	// otherwise have changed it.
	h.m[3][0] = 12;
	h.m[3][1] = 140;
	h.m[3][2] = -7;
	chr->model->matrices = &h;

	ModelFileBuilder b;
	const u32 root = b.addNode(ModelFileBuilder::POSITION, b.addPosition(0, 0, 0, 0, 0));
	b.setNumMatrices(1);
	b.setRoot(root);
	modeldef *gundef = stage.promote(b.bytes(), nullptr);
	model *gunmodel = modelmgrInstantiateModelWithoutAnim(gundef);
	ASSERT_NE(gunmodel, nullptr);
	// The gun hangs on the character's root node, whose matrix is h, the single matrix given to
	// the character's model above.
	gunmodel->attachedtomodel = chr->model;
	gunmodel->attachedtonode = chr->model->definition->rootnode;
	defaultobj obj = {};
	obj.model = gunmodel;
	prop gun = {};
	gun.type = PROPTYPE_WEAPON;
	gun.obj = &obj;
	obj.prop = &gun;

	// Reference: the half turn about z applied in the hand's frame (numpy, the game's own sine and cosine).
	std::string script = "import sys; sys.path.insert(0, '" + std::string(QV_SOURCE_DIR) + "/tests/fixtures'); "
			"import numpy as np, mathref; a = 3.1410925; c, s = mathref.cosf(a), mathref.sinf(a); "
			"rz = np.array([[c, s, 0, 0], [-s, c, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]); H = np.array([";
	// std::to_string keeps six decimals, which is far finer than the tolerance of 1e-4 used below.
	for (int i = 0; i < 16; i++) {
		script += std::to_string(h.m[i / 4][i % 4]) + (i < 15 ? "," : "");
	}
	script += "]).reshape(4, 4); print(' '.join('%.9g' % v for v in (rz @ H).reshape(-1)))";
	FILE *f = popen((std::string(QV_PYTHON3) + " -c \"" + script + "\"").c_str(), "r");
	ASSERT_NE(f, nullptr);
	double ref[16] = {};
	int got = 0;
	while (got < 16 && fscanf(f, "%lf", &ref[got]) == 1) {
		got++;
	}
	// Closed before the count is asserted, as a failed ASSERT leaves the test at once.
	pclose(f);
	ASSERT_EQ(got, 16) << "python3 with numpy is needed";

	chr->weapons_held[1] = &gun;
	chr0f022214(chr, &gun, 1);
	EXPECT_EQ(gun.flags & 0x42, 0x42) << "on screen";
	ASSERT_NE(gunmodel->matrices, nullptr);
	for (int i = 0; i < 16; i++) {
		// The turn angle 3.1410925 is about 0.0005 short of pi, and its sine is about 0.0005 too.
		// That is more than the tolerance, so a half turn by exact pi would fail here.
		EXPECT_NEAR(gunmodel->matrices[0].m[i / 4][i % 4], ref[i], 1e-4) << i;
	}

	// In the right hand the gun takes the node's matrix itself.
	chr->weapons_held[1] = nullptr;
	chr->weapons_held[0] = &gun;
	chr0f022214(chr, &gun, 1);
	for (int i = 0; i < 16; i++) {
		EXPECT_NEAR(gunmodel->matrices[0].m[i / 4][i % 4], h.m[i / 4][i % 4], 1e-4) << i;
	}

	// Hidden by 0x800: not drawn this frame, still ticks.
	obj.hidden |= 0x800;
	chr0f022214(chr, &gun, 1);
	// A drawn gun had both bits of 0x42 set; the hidden one must have lost 0x02.
	EXPECT_EQ(gun.flags & 0x02, 0);
}

// [SECTION] races

TEST(Races, RunningSpeedsAndAttackTurnsComeFromTheRootMotion)
{
	// Animation 1: ten frames stepping 10 forward and turning by raw angle `turn` per frame.
	auto anim = [](uint32_t turn) {
		AnimDesc d;
		d.parts = {animPartTR(10, 16)};
		for (int f = 0; f < 10; f++) {
			AnimPartFrame p;
			p.trans[2] = 10;
			p.rot[0] = turn;
			d.frames.push_back({p});
		}
		return d;
	};
	InstalledAnims anims;
	AnimSegmentBuilder b;
	// An empty animation takes number 0, which the attack tables use as their end mark, so the two
	// real ones become 1 and 2.
	b.add(AnimDesc{});
	b.add(anim(0x400));
	b.add(anim(0xf000));
	anims.install(b);

	raceanimspeed run[] = {{1, 0}, {-1, 0}};
	// The third entry has an animation but no frames to turn over, which must give 0 and not a
	// division by zero. It still counts towards the length; the closing zero entry does not.
	attackanimconfig turns[] = {{1, 4, 0, {}}, {2, 4, 0, {}}, {1, 0, 0, {}}, {0, 0, 0, {}}};
	attackanimconfig walk[] = {{2, 2, 0, {}}, {0, 0, 0, {}}};
	attackanimgroup group = {turns, -1};
	// The global tables are pointed at local arrays, so the old pointers are saved here and put
	// back at the end. The checks between are EXPECTs, which do not leave the test early and skip
	// that.
	raceanimspeed *savedrun = g_RaceRunAnims[RACE_HUMAN];
	attackanimconfig *savedwalk = g_WalkAttackAnims;
	attackanimgroup *savedgroup = g_StandHeavyAttackAnims[1][5];
	g_RaceRunAnims[RACE_HUMAN] = run;
	g_StandHeavyAttackAnims[1][5] = &group;
	g_WalkAttackAnims = walk;

	raceInitAnims();
	// Frames 0..8 step 10 each: 90 over 10 frames.
	EXPECT_FLOAT_EQ(run[0].value, 9 * 0.10000001f);
	EXPECT_EQ(var8005f014[1], 9) << "the cached forward speed";
	EXPECT_EQ(group.len, 3) << "counted up to the zero animation";
	// Raw angles divide a full turn into 65536 parts. Four frames of 0x400 make 4096 parts, so the
	// first entry turns 1024 parts, about 0.098 radians, per frame.
	const f32 k = 6.282185f / 65536.0f;
	EXPECT_FLOAT_EQ(turns[0].unk08, 4 * 0x400 * k / 4);
	// 4 * 0xf000 is 245760, or 49152 after whole turns are dropped. That is past half a turn, so
	// one turn comes off: -16384 over 4 frames is -4096 per frame. The walk entry gets the same
	// rate from 2 frames.
	EXPECT_FLOAT_EQ(turns[1].unk08, (4 * 0xf000 % 65536 * k - 6.282185f) / 4) << "a sum past 0x8000 turns the other way";
	EXPECT_FLOAT_EQ(turns[2].unk08, 0) << "no frames to turn over";
	EXPECT_FLOAT_EQ(walk[0].unk08, (2 * 0xf000 % 65536 * k - 6.282185f) / 2);

	g_RaceRunAnims[RACE_HUMAN] = savedrun;
	g_StandHeavyAttackAnims[1][5] = savedgroup;
	g_WalkAttackAnims = savedwalk;
}

// [SECTION] the strictness setting

TEST_F(ChrTest, AMissingBodyModelEndsTheProgramUnderTheBodyStrictnessSetting)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The statement runs in a child process, so the erased body source and the changed setting do
	// not reach this one. The expected text is a regular expression matched against the child's
	// error output, where a dot stands for any character.
	EXPECT_DEATH(
			{
				ChrStage stage;
				chrStageBodySources().erase(10);
				assetSourceDebugConfigInit();
				configSetFromString("Debug.AssetSourceOnlyType", "15");
				body0f02d338(10, 24, nullptr, nullptr, 0, 0);
			},
			"ASSET.SOURCE_ONLY: Body 'base:body10' body modeldef load failed for runtime index 10; refusing body fallback/substitution.");
}

} // namespace
