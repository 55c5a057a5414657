/*
 * Grenades, punches, the robot's arm guns and the Zozevo leap on the combat
 * fixture: the chances and refusals, the draws in their order, the throw's
 * release, the robot's shots and its guard, the leap's length and its
 * single strike.
 */
#include <gtest/gtest.h>

#include <math.h>

#include "chrcombat.h"
#include "chrstage.h"
#include "game/chraction.h"
#include "game/chrspecial.h"
#include "game/guntypes.h"
#include "game/stagetable.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "log_fixture.h"

using namespace qvtest;

namespace {

// One blow as the wrapped call received it. The reverse argument is passed on to the real function
// but not kept here.
struct Strike {
	chrdata *chr;
	s32 damage, range;
};
// Shared by the whole test program: punches landed in other tests end up here too, so a test that
// counts strikes must clear it first.
std::vector<Strike> s_Strikes;

} // namespace

/* Counts the blows the leap lands (the blow itself is chr_shoot's, tested there). */
extern "C" void __real_chrPunchInflictDamage(chrdata *chr, s32 damage, s32 range, u8 reverse);
// Follows the GNU linker's wrap convention: with that option set for this symbol, calls from other
// objects arrive here and the __real_ name reaches the original. C linkage keeps both names
// unmangled, which the linker needs to match them. The blow is recorded first and then carried out
// as usual.
extern "C" void __wrap_chrPunchInflictDamage(chrdata *chr, s32 damage, s32 range, u8 reverse)
{
	s_Strikes.push_back({chr, damage, range});
	__real_chrPunchInflictDamage(chr, damage, range, reverse);
}

namespace {

/* The next n values of the generator from seed, leaving it where it was. */
std::vector<u32> draws(u64 seed, s32 n)
{
	// The state is put back by plain assignment below, so the generator resumes exactly where it
	// was. A test can therefore predict draws without disturbing the sequence it is about to
	// check.
	const u64 saved = g_RngSeed;
	rngSetSeed(seed);
	std::vector<u32> out;
	for (s32 i = 0; i < n; i++) {
		out.push_back(rngRandom());
	}
	g_RngSeed = saved;
	return out;
}

// A guard at z 2000 with empty hands and its target 1000 away along -z, in the open. The
// constructor cannot use the ASSERT macros, which return from the function, so when creation fails
// it stops early and leaves the tests to check g.
struct GrenadeWorld {
	ChrCombatWorld c;
	chrdata *g = nullptr;
	chrdata *t = nullptr;

	GrenadeWorld()
	{
		g = c.guard(1, 5); // (2000, 2000)
		t = c.guard(2, 1);
		if (!g || !t) {
			return;
		}
		ChrCombatWorld::place(t, 2000, 0, 1000); // 1000 ahead in the open
		ChrCombatWorld::setTarget(g, t);
		chrStand(g);
	}
};

} // namespace

// [SECTION] grenades

TEST(ChrGrenade, ChanceZeroNeverThrowsAndFullChanceAlwaysDoesWhenTheOtherTestsPass)
{
	// The two ends of the chance must not depend on the draw, hence many seeds. A fresh world for
	// each run keeps a throw already under way from affecting the next.
	for (u64 seed = 1; seed <= 40; seed++) {
		for (u8 prob : {(u8)0, (u8)255}) {
			GrenadeWorld s;
			ASSERT_NE(s.g, nullptr);
			prop *grenade = s.c.weapon(WEAPON_GRENADE);
			ChrCombatWorld::hold(s.g, 0, grenade);
			s.g->grenadeprob = prob;
			rngSetSeed(seed);
			const s32 r = chrConsiderGrenadeThrow(s.g, 0x200, 0);
			EXPECT_EQ(r, prob == 255 ? 1 : 0) << "seed " << seed << " prob " << (s32)prob;
			EXPECT_EQ(s.g->actiontype == ACT_THROWGRENADE, prob == 255);
		}
	}
}

// The chance is set to 255 so that it cannot be the reason for a refusal, which leaves the one
// condition each case changes. The number of draws then tells the order: a refusal after one draw
// came behind the chance, and the race's refusal with no draw came ahead of it.
TEST(ChrGrenade, TheChanceIsDrawnFirstAndTheOtherTestsRefuse)
{
	struct Case {
		const char *what;
		// The distance follows from the guard's z: 1000 puts the target 1000 away, while 1850 puts
		// it 150 away and so under the 200 limit.
		f32 targetz; // the target's z (the guard stands at z 2000)
		s32 race;
		bool notarget;
		s32 want;
		s32 draws; // generator values the call took
	} cases[] = {
		{"far, in the open", 1000, RACE_HUMAN, false, 1, 2}, // the chance, then the throw's animation
		{"within 200", 1850, RACE_HUMAN, false, 0, 1},
		{"no target", 1000, RACE_HUMAN, true, 0, 1},
		{"behind the wall", 3500, RACE_HUMAN, false, 0, 1},
		{"not human", 1000, RACE_ZOZEVO, false, 0, 0},
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(k.what);
		GrenadeWorld s;
		ASSERT_NE(s.g, nullptr);
		ChrCombatWorld::hold(s.g, 0, s.c.weapon(WEAPON_GRENADE));
		// The value 3500 also marks the wall case. Both characters then move to x 1000, at z 2500
		// and 3500, which keeps them 1000 apart: the distance is the one that passes in the open
		// case, so the refusal must come from the wall.
		ChrCombatWorld::place(s.t, k.targetz == 3500 ? 1000 : 2000, 0, k.targetz);
		if (k.targetz == 3500) {
			ChrCombatWorld::place(s.g, 1000, 0, 2500); // the wall along z 3000 stands between
		}
		if (k.notarget) {
			s.g->target = -1;
		}
		s.g->race = (u8)k.race;
		s.g->grenadeprob = 255;
		rngSetSeed(77);
		const u64 before = g_RngSeed;
		EXPECT_EQ(chrConsiderGrenadeThrow(s.g, 0x200, 0), k.want);
		// Counts draws by stepping a copy of the starting state until it meets the generator's
		// present one. The limit of 5 ends the loop if the states never meet, and 5 matches no
		// case's expected count.
		u64 seed = before;
		s32 n = 0;
		while (seed != g_RngSeed && n < 5) {
			rngRotateSeed(&seed);
			n++;
		}
		EXPECT_EQ(n, k.draws);
	}
}

TEST(ChrGrenade, HandsDecideWhatIsThrownAndWhetherOneIsGiven)
{
	struct Case {
		const char *what;
		s32 right, left; // weapon numbers held, -1 none
		s32 want, hand, needsequip;
		bool given;
		u32 giveflags;
	} cases[] = {
		{"grenade in the right hand", WEAPON_GRENADE, WEAPON_RO357LX, 1, 0, 0, false, 0},
		{"grenade in the left hand", WEAPON_RO357LX, WEAPON_GRENADE, 1, 1, 0, false, 0},
		{"nerve bomb in the right hand", WEAPON_NBOMB, -1, 1, 0, 0, false, 0},
		{"empty hands: given to the right", -1, -1, 1, 0, 1, true, 0},
		{"right hand busy: given to the left", WEAPON_RO357LX, -1, 1, 1, 1, true, 0x10000000},
		{"two guns: no throw", WEAPON_RO357LX, WEAPON_RO357LX, 0, 0, 0, false, 0},
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(k.what);
		GrenadeWorld s;
		ASSERT_NE(s.g, nullptr);
		if (k.right >= 0) {
			ChrCombatWorld::hold(s.g, 0, s.c.weapon(k.right));
		}
		if (k.left >= 0) {
			ChrCombatWorld::hold(s.g, 1, s.c.weapon(k.left));
		}
		s.g->grenadeprob = 255;
		rngSetSeed(5);
		// The flags 0x4 and entity 7 are values picked to be recognisable: both must turn up
		// unchanged in the throw's own fields below.
		ASSERT_EQ(chrConsiderGrenadeThrow(s.g, 0x4, 7), k.want);
		// Holds only if the record of gifts starts empty for each new world, since two cases in a
		// row expect exactly one gift.
		ASSERT_EQ(chrCombatCalls().given.size(), k.given ? 1u : 0u);
		if (!k.want) {
			continue;
		}
		EXPECT_EQ(s.g->actiontype, ACT_THROWGRENADE);
		EXPECT_EQ(s.g->act_throwgrenade.hand, (u32)k.hand);
		EXPECT_EQ(s.g->act_throwgrenade.needsequip, k.needsequip);
		EXPECT_EQ(s.g->act_throwgrenade.flags, 0x4u);
		EXPECT_EQ(s.g->act_throwgrenade.entityid, 7u);
		// The gift's flags go with the hand: 0 when the right hand receives the grenade,
		// 0x10000000 when the right is busy and the left receives it.
		if (k.given) {
			const ChrCombatCalls::Given &g = chrCombatCalls().given[0];
			EXPECT_EQ(g.model, 274);
			EXPECT_EQ(g.weaponnum, WEAPON_GRENADE);
			EXPECT_EQ(g.flags, k.giveflags);
			prop *held = chrGetHeldProp(s.g, k.hand);
			ASSERT_NE(held, nullptr);
			EXPECT_TRUE(held->obj->hidden & 0x800) << "a given grenade stays hidden until the throw shows it";
		}
	}
}

TEST(ChrGrenade, OnStageIndex35TheGiftIsANerveBombElsewhereAGrenade)
{
	if (!g_Stages) {
		stageTableInit();
	}
	// Stage numbers are not table indexes, so the numbers are searched for the first one that maps
	// to index 35 and the first that maps to another valid index. Numbers without a stage give a
	// negative index and are passed over.
	s32 nbombstage = -1, otherstage = -1;
	for (s32 stagenum = 1; stagenum < 0x100; stagenum++) {
		const s32 index = g_Stages ? stageGetIndex(stagenum) : -1;
		if (index == 35 && nbombstage < 0) {
			nbombstage = stagenum;
		} else if (index >= 0 && index != 35 && otherstage < 0) {
			otherstage = stagenum;
		}
	}
	ASSERT_GE(nbombstage, 0) << "the stage table has an index 35";
	ASSERT_GE(otherstage, 0);
	// The stage number is global and outlives the worlds built below, so it is saved here and put
	// back after the loop.
	const s32 savedstage = g_Vars.stagenum;
	for (const auto &[stagenum, weaponnum] : {std::pair{nbombstage, (s32)WEAPON_NBOMB},
			 std::pair{otherstage, (s32)WEAPON_GRENADE}}) {
		SCOPED_TRACE(stagenum);
		GrenadeWorld s;
		ASSERT_NE(s.g, nullptr);
		g_Vars.stagenum = stagenum;
		s.g->grenadeprob = 255;
		rngSetSeed(5);
		ASSERT_EQ(chrConsiderGrenadeThrow(s.g, 0x200, 0), 1) << "empty hands: one is given and thrown";
		ASSERT_EQ(chrCombatCalls().given.size(), 1u);
		EXPECT_EQ(chrCombatCalls().given[0].weaponnum, weaponnum);
		EXPECT_EQ(chrCombatCalls().given[0].model, 274) << "the grenade's model for both";
		EXPECT_EQ(s.g->actiontype, ACT_THROWGRENADE);
	}
	g_Vars.stagenum = savedstage;
}

TEST(ChrGrenade, AFailedGiftMeansNoThrow)
{
	GrenadeWorld s;
	ASSERT_NE(s.g, nullptr);
	s.g->grenadeprob = 255;
	// Both hands are empty and the chance is full, so the throw depends on the gift alone. When
	// that fails, the guard must be left without a throw action, not in a throw with nothing to
	// release.
	chrCombatCalls().givefails = true;
	EXPECT_EQ(chrConsiderGrenadeThrow(s.g, 0x200, 0), 0);
	EXPECT_NE(s.g->actiontype, ACT_THROWGRENADE);
}

TEST(ChrGrenade, TheThrowShowsReleasesOnceWithAFuseAndStops)
{
	struct Case {
		s32 animnum;
		f32 show, release;
	} throws[] = {{ANIM_THROWGRENADE_CROUCHING, 1, 58}, {ANIM_THROWGRENADE_NOPIN, 1, 57},
		{ANIM_THROWGRENADE_STANDING, 20, 119}};
	for (const Case &k : throws) {
		SCOPED_TRACE(k.animnum);
		GrenadeWorld s;
		ASSERT_NE(s.g, nullptr);
		s.g->grenadeprob = 255;
		// Find a seed whose throw draw picks this animation.
		bool started = false;
		// The first draw is the chance and the second picks the animation, so d[1] is the one to
		// predict. With d[1] = 7, 7 % 3 = 1 picks ANIM_THROWGRENADE_NOPIN. The function is called
		// only under a matching seed, and the loop ends with the first throw that starts.
		for (u64 seed = 1; seed < 200 && !started; seed++) {
			const std::vector<u32> d = draws(seed, 2);
			const s32 want = k.animnum == ANIM_THROWGRENADE_CROUCHING ? 0
				: k.animnum == ANIM_THROWGRENADE_NOPIN               ? 1
																	 : 2;
			if ((s32)(d[1] % 3) == want) {
				rngSetSeed(seed);
				started = chrConsiderGrenadeThrow(s.g, 0x200, 0) == 1;
			}
		}
		ASSERT_TRUE(started);
		// The guard began with empty hands, so this is the grenade given to the right hand. The
		// pointer is kept because the checks after the loop still need it once the hand has let
		// go.
		prop *grenade = chrGetHeldProp(s.g, 0);
		ASSERT_NE(grenade, nullptr);
		const s32 limit = 400;
		bool shownbefore = false;
		s32 frames = 0;
		while (s.g->actiontype == ACT_THROWGRENADE && frames < limit) {
			s.c.w.frame();
			frames++;
			const f32 frame = modelGetCurAnimFrame(s.g->model);
			// Looks for a grenade made visible too early. Frames after the drop don't count, as
			// the released grenade is meant to be visible.
			if (chrCombatCalls().dropped.empty() && frame < k.show && !(grenade->obj->hidden & 0x800)) {
				shownbefore = true;
			}
		}
		ASSERT_LT(frames, limit) << "the throw ends at its last frame";
		EXPECT_EQ(modelGetAnimNum(s.g->model) == k.animnum || s.g->actiontype != ACT_THROWGRENADE, true);
		EXPECT_FALSE(shownbefore);
		// Counted over the whole throw, so a second release on a later frame would show up here.
		ASSERT_EQ(chrCombatCalls().dropped.size(), 1u);
		EXPECT_EQ(chrCombatCalls().dropped[0].first, grenade);
		EXPECT_EQ(chrCombatCalls().dropped[0].second, 3u);
		EXPECT_EQ(grenade->weapon->timer240, 240);
		EXPECT_FALSE(grenade->obj->hidden & 0x800);
	}
}

// [SECTION] punches

TEST(ChrPunch, MirrorThenRowAreDrawnAndTheHitDataFollowTheFlags)
{
	struct Case {
		const char *what;
		s32 race;
		u8 reverse;
		bool armed;
		// Damage and speed depend on the two words together: 0x80 in flags2 alone slows the punch
		// to 0.5, while 0x80 in both speeds it up to 1.5 and takes the damage from morale.
		u32 flags, flags2;
		s32 normmp;
		u16 wantdamage;   // per the row's damage (5 human, 15 Zozevo); 0: by morale
		f32 wantspeed;
	} cases[] = {
		{"human", RACE_HUMAN, 0, false, 0, 0, 0, 5, 0.85f},
		{"human, fast and fierce", RACE_HUMAN, 0, false, 0x80, 0x80, 0, 0, 1.5f},
		{"human, fast only", RACE_HUMAN, 0, false, 0, 0x80, 0, 5, 0.5f},
		{"human, strong", RACE_HUMAN, 0, false, 0, 0x80000000, 0, 30, 0.85f},
		{"human in a normal match", RACE_HUMAN, 0, false, 0x80, 0x80, 1, 1, 1.5f},
		{"Zozevo reversed", RACE_ZOZEVO, 1, false, 0, 0, 0, 15, 0.85f},
		{"Zozevo armed", RACE_ZOZEVO, 0, true, 0, 0, 0, 15, 0.85f},
		{"Zozevo unarmed", RACE_ZOZEVO, 0, false, 0, 0, 0, 15, 0.85f},
	};
	for (const Case &k : cases) {
		for (u64 seed : {3ull, 11ull, 29ull}) {
			SCOPED_TRACE(k.what);
			ChrCombatWorld c;
			chrdata *g = k.race == RACE_ZOZEVO ? c.zozevo(1, 5) : c.guard(1, 5);
			ASSERT_NE(g, nullptr);
			chrStand(g);
			if (k.armed) {
				ChrCombatWorld::hold(g, 1, c.weapon(WEAPON_RO357LX)); // only the left hand
			}
			g->flags = k.flags;
			g->flags2 = k.flags2;
			// Morale 3 makes the morale damage a known number: 5 × 3 × 2 = 30 for a human row. The
			// hurt flag and the dodge rating start non-zero so that the checks below can see the
			// punch clear them.
			g->morale = 3;
			g->chrflags |= CHRC_HURTTARGET;
			g->dodgerating = 9;
			g_Vars.normmplayerisrunning = k.normmp;
			const std::vector<u32> d = draws(seed, 2);
			rngSetSeed(seed);
			ASSERT_EQ(chrTryPunch(g, k.reverse), 1);
			g_Vars.normmplayerisrunning = 0;

			// The low byte of the first draw decides the mirroring, and 128 itself does not flip:
			// 0x180 gives 128 and stays, 0x181 gives 129 and flips.
			bool flip = (u8)d[0] > 128;
			const punchanim *row;
			if (k.race == RACE_HUMAN) {
				// The second draw picks the row: 25 % 11 = 3 gives row 3.
				row = &g_HumanPunchAnims[d[1] % 11];
			} else if (k.reverse) {
				// A reversed punch has one fixed row, so the second draw plays no part in the
				// choice.
				row = &g_ZozevoPunchAnims[5];
			} else if (k.armed) {
				// An armed Zozevo chooses among rows 0 to 4, an unarmed one between rows 0 and 1.
				// Rows 3 and 4 follow the hand that holds the gun, and with a gun in the left hand
				// alone they are mirrored whatever the first draw said.
				row = &g_ZozevoPunchAnims[d[1] % 5];
				if (d[1] % 5 >= 3) {
					flip = true; // only the left hand holds a gun
				}
			} else {
				row = &g_ZozevoPunchAnims[d[1] % 2];
			}
			EXPECT_EQ(g->actiontype, ACT_ANIM);
			EXPECT_EQ(g->act_anim.animnum, row->animnum);
			EXPECT_EQ(g->act_anim.flip != 0, flip);
			EXPECT_FLOAT_EQ(g->act_anim.startframe, k.race == RACE_HUMAN ? 10.0f : 20.0f);
			EXPECT_FLOAT_EQ(g->act_anim.speed, k.wantspeed);
			EXPECT_EQ(g->act_anim.ishitanim, 1);
			EXPECT_EQ(g->act_anim.hitframe, (u16)row->hitframe);
			EXPECT_EQ(g->act_anim.hitradius, k.race == RACE_HUMAN ? 120 : 200);
			EXPECT_EQ(g->act_anim.reverse, k.reverse);
			EXPECT_EQ(g->act_anim.hitdamage, k.wantdamage ? k.wantdamage : (u16)(row->damage * 3 * 2));
			EXPECT_EQ(g->dodgerating, 0);
			EXPECT_FALSE(g->chrflags & CHRC_HURTTARGET);
			// At speed 0.5 the punch ends 25 frames early: human row 0 ends at 35 instead of 60. A
			// negative end is no frame to count back from, so it is left out here. At other speeds
			// the row's end is taken as it is, including the -1 of Zozevo row 5.
			if (k.wantspeed == 0.5f && row->endframe >= 0) {
				EXPECT_FLOAT_EQ(g->act_anim.endframe, row->endframe - 25);
			} else if (k.wantspeed != 0.5f) {
				EXPECT_FLOAT_EQ(g->act_anim.endframe, row->endframe);
			}
		}
	}
}

// The test above takes its expected values from these same tables, so a changed entry would pass
// there unnoticed. The literal values here are what pins the entries down; a deliberate change to
// a table must be made here too.
TEST(ChrPunch, TheTablesAreAsGiven)
{
	const s32 humananims[11] = {0x27c, 0x27d, 0x27e, 0x27f, 0x212, 0x213, 0x214, 0x20e, 0x20f, 0x210, 0x215};
	const f32 humanends[11] = {60, 31, 48, 69, 64, 52, 51, 53, 89, 71, 62};
	for (s32 i = 0; i < 11; i++) {
		EXPECT_EQ(g_HumanPunchAnims[i].animnum, humananims[i]);
		EXPECT_EQ(g_HumanPunchAnims[i].damage, 5u);
		EXPECT_EQ(g_HumanPunchAnims[i].hitframe, 20);
		EXPECT_EQ(g_HumanPunchAnims[i].endframe, humanends[i]);
	}
	const s32 zanims[6] = {0x34c, 0x34d, 0x395, 0x346, 0x347, 0x34f};
	for (s32 i = 0; i < 6; i++) {
		EXPECT_EQ(g_ZozevoPunchAnims[i].animnum, zanims[i]);
		EXPECT_EQ(g_ZozevoPunchAnims[i].damage, 15u);
		EXPECT_EQ(g_ZozevoPunchAnims[i].hitframe, 25);
	}
	EXPECT_EQ(g_ZozevoPunchAnims[0].endframe, 100);
	EXPECT_EQ(g_ZozevoPunchAnims[5].endframe, -1);
}

TEST(ChrPunch, OtherRacesAndBusyCharactersDoNotPunch)
{
	ChrCombatWorld c;
	chrdata *g = c.guard(1, 5);
	ASSERT_NE(g, nullptr);
	g->race = RACE_DRZUDEDO;
	EXPECT_EQ(chrTryPunch(g, 0), 0);
	// The race is set back to human so that the dead action is the only thing left that can refuse
	// the punch.
	g->race = RACE_HUMAN;
	g->actiontype = ACT_DEAD;
	EXPECT_EQ(chrTryPunch(g, 0), 0);
}

// [SECTION] robot guns

namespace {

// A robot at z 2000 turned to face its target 800 away along -z. Look angles count from +z, so
// half a turn points it there. As in GrenadeWorld, failed creation leaves null pointers for the
// tests to check.
struct RobotWorld {
	ChrCombatWorld c;
	chrdata *r = nullptr;
	chrdata *t = nullptr;
	RobotWorld()
	{
		r = c.robot(1, 5);
		t = c.guard(2, 1);
		if (!r || !t) {
			return;
		}
		ChrCombatWorld::place(t, 2000, 0, 1200); // 800 ahead
		ChrCombatWorld::setTarget(r, t);
		chrSetLookAngle(r, CHR_TURN / 2); // facing -z, at the target
		chrStand(r);
	}
	// Reads the part's run-time data as a single s32, the on/off value of a toggle node. It is
	// valid only for parts that are such nodes.
	s32 *flash(s32 part) { return (s32 *)modelGetNodeRwData(r->model, modelGetPart(r->model->definition, part)); }
};

} // namespace

TEST(ChrRobot, CreationGivesTwoFireSlotRecordsWithIdleBeams)
{
	RobotWorld s;
	ASSERT_NE(s.r, nullptr);
	beam *beams[2] = {};
	for (s32 i = 0; i < 2; i++) {
		ASSERT_NE(s.r->unk348[i], nullptr);
		// The records are packed to 4 like the stage's: members are read by value.
		beams[i] = s.r->unk348[i]->beam;
		ASSERT_NE(beams[i], nullptr);
		EXPECT_EQ(beams[i]->age, -1);
		const s32 next = s.r->unk348[i]->unk08;
		const f32 chance = s.r->unk348[i]->unk0c;
		EXPECT_EQ(next, -1);
		EXPECT_FLOAT_EQ(chance, 0.85f);
	}
	// Both guns can fire in the same tick, so a shared record or beam would let one gun overwrite
	// the other's phase or tracer.
	EXPECT_NE(s.r->unk348[0], s.r->unk348[1]);
	EXPECT_NE(beams[0], beams[1]);
}

TEST(ChrRobot, TheAttackDrawsPhasesThenOneShotCountAndFiresOnEvenPhases)
{
	RobotWorld s;
	ASSERT_NE(s.r, nullptr);
	// The order of the draws is part of the check: the phase of slot 0, the phase of slot 1, then
	// one count used for both guns. A third draw of 45 gives 45 % 20 = 5 shots to each.
	const std::vector<u32> d = draws(41, 3);
	rngSetSeed(41);
	robotAttack(s.r);
	ASSERT_EQ(s.r->actiontype, ACT_ROBOTATTACK);
	act_robotattack &ra = s.r->act_robotattack;
	EXPECT_EQ(s.r->unk348[0]->unk00, d[0] % 3);
	EXPECT_EQ(s.r->unk348[1]->unk00, d[1] % 3);
	EXPECT_EQ(ra.numshots[0], (s32)(d[2] % 20));
	EXPECT_EQ(ra.numshots[1], ra.numshots[0]);
	EXPECT_EQ(ra.guntype[0], (u32)WEAPON_WATCHLASER);
	EXPECT_FALSE(chrIsReadyForOrders(s.r));

	// Kept aside because the attack counts numshots down as it fires.
	const s32 shots = ra.numshots[0];
	s32 fired[2] = {0, 0};
	s32 ticks = 0;
	while (!ra.finished && ticks < 400) {
		// Phase and remaining shots are read before the tick, which changes both; the checks
		// compare what the tick did with the state it started from.
		u8 phase[2] = {s.r->unk348[0]->unk00, s.r->unk348[1]->unk00};
		s32 before[2] = {ra.numshots[0], ra.numshots[1]};
		chrTickRobotAttack(s.r);
		for (s32 i = 0; i < 2; i++) {
			if (before[i] > 0) {
				// A gun fires on even phases and marks a tracer on multiples of 3, so the two meet
				// on multiples of 6. From phase 0 it fires at 0, 2, 4 and 6, and the shots at 0
				// and 6 are tracers: one shot in three.
				EXPECT_EQ(ra.firing[i], phase[i] % 2 == 0);
				EXPECT_EQ(s.r->unk348[i]->unk01, phase[i] % 3 == 0);
			} else {
				EXPECT_EQ(ra.firing[i], 0);
			}
			if (ra.firing[i]) {
				fired[i]++;
				const coord &dir = ra.dir[i];
				EXPECT_NEAR(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z, 1.0f, 1e-4f);
				EXPECT_LT(dir.z, 0) << "the guns point at the target ahead";
			}
			// The phase moves on even when the gun has no shots left. The cast follows the byte's
			// wrap from 255 to 0.
			EXPECT_EQ(s.r->unk348[i]->unk00, (u8)(phase[i] + 1));
			// 0.524 radians is about 30 degrees, the furthest a gun may turn to either side, up or
			// down.
			EXPECT_LE(fabsf(s.r->gunroty[i]), 0.524f);
			EXPECT_LE(fabsf(s.r->gunrotx[i]), 0.524f);
		}
		ticks++;
	}
	ASSERT_TRUE(ra.finished);
	EXPECT_EQ(fired[0], shots);
	EXPECT_EQ(fired[1], shots);
	for (s32 i = 0; i < 2; i++) {
		EXPECT_LE(fabsf(s.r->gunroty[i]), 0.03f) << "the guns come back to rest before the attack ends";
		EXPECT_LE(fabsf(s.r->gunrotx[i]), 0.03f);
	}
	EXPECT_TRUE(chrIsReadyForOrders(s.r));
}

/*
 * The robot's guns through the real hit-scan of props without hands (projectile_create.cpp, linked into this test)
 * and the real beams: the sparks, the pause, a chopper and a rocket's projectile record are its neighbours here.
 */
namespace {
std::vector<prop *> s_Sparked; /* the props the shots' sparks were made on */
} // namespace

extern "C" {
// Unlike the punch wrapper above, this one never calls the real function: the sparks are replaced
// by a note of the prop that was hit.
void __wrap_chrEmitSparks(chrdata *chr, prop *hit, s32 hitpart, coord *pos, coord *dir, chrdata *attacker)
{
	(void)chr, (void)hitpart, (void)pos, (void)dir, (void)attacker;
	s_Sparked.push_back(hit);
}
// These three stand in for functions the linked hit-scan code needs. The game is never paused, and
// no object is a chopper or has a projectile record.
s32 lvIsPaused(void) { return 0; }
chopperobj *chopperFromHovercar(defaultobj *obj) { (void)obj; return nullptr; }
projectile *objGetProjectile(defaultobj *obj) { (void)obj; return nullptr; }
}

TEST(ChrRobot, ShotsGoThroughTheHitScanTracerSlotsDrawABeamThatTheTickRunsOut)
{
	RobotWorld s;
	ASSERT_NE(s.r, nullptr);
	rngSetSeed(41);
	robotAttack(s.r);
	ASSERT_EQ(s.r->actiontype, ACT_ROBOTATTACK);
	act_robotattack &ra = s.r->act_robotattack;
	// More than three shots also guarantee a tracer from each gun, since three even phases in a
	// row contain a multiple of 6: starting at phase 1, the gun fires at 2, 4 and 6, and the third
	// shot traces.
	ASSERT_GT(ra.numshots[0], 3) << "seed 41 gives a burst";
	s_Sparked.clear();
	s32 fired = 0, traced = 0, ticks = 0;
	while (!ra.finished && ticks < 400) {
		chrStageAdvanceClock(4);
		// The attack tick comes first because it decides firing, tracer and direction, and
		// chrTickRobotShots then acts on them. The beams' old state is copied between the two
		// calls, so the comparison below covers the shot tick alone.
		chrTickRobotAttack(s.r);
		beam *beams[2] = {s.r->unk348[0]->beam, s.r->unk348[1]->beam};
		const s32 agebefore[2] = {beams[0]->age, beams[1]->age};
		const f32 distbefore[2] = {beams[0]->dist, beams[1]->dist};
		const bool firing[2] = {ra.firing[0] != 0, ra.firing[1] != 0};
		const bool tracer[2] = {s.r->unk348[0]->unk01 != 0, s.r->unk348[1]->unk01 != 0};
		chrTickRobotShots(s.r);
		for (s32 i = 0; i < 2; i++) {
			if (firing[i]) {
				fired++;
			}
			if (firing[i] && tracer[i]) {
				traced++;
				// Created at the muzzle towards the hit, then ticked once in the same call.
				EXPECT_NE(beams[i]->age, -1) << "a tracer shot makes the slot's beam";
				EXPECT_EQ(beams[i]->weaponnum, WEAPON_WATCHLASER);
				EXPECT_GT(beams[i]->maxdist, 0);
				EXPECT_LT(beams[i]->dir.z, 0) << "towards the target ahead";
			} else if (agebefore[i] != -1) {
				// A beam without a new tracer must either have gone idle, shown by age -1, or have
				// travelled further.
				EXPECT_TRUE(beams[i]->age == -1 || beams[i]->dist > distbefore[i]) << "the tick runs it out";
			}
		}
		if (firing[0] || firing[1]) {
			EXPECT_EQ(s.r->prop->forcetick, 1) << "a firing robot is ticked off screen too";
		}
		ticks++;
	}
	ASSERT_TRUE(ra.finished);
	EXPECT_GT(fired, 0);
	EXPECT_GT(traced, 0);
	// The guns swing onto the target: the shots that meet a character in their line meet it, no other.
	ASSERT_FALSE(s_Sparked.empty()) << "the target in the line takes shots";
	for (prop *p : s_Sparked) {
		EXPECT_EQ(p, s.t->prop);
	}
}

TEST(ChrRobot, MuzzleFlashesAreTheToggleParts)
{
	RobotWorld s;
	ASSERT_NE(s.r, nullptr);
	ASSERT_NE(s.flash(2), nullptr);
	ASSERT_NE(s.flash(3), nullptr);
	*s.flash(2) = *s.flash(3) = 0;
	// The gun numbers run against the part numbers: gun 1 lights part 2 and gun 0 lights part 3.
	robotSetMuzzleFlash(s.r, 1, 1);
	EXPECT_EQ(*s.flash(2), 1);
	EXPECT_EQ(*s.flash(3), 0);
	robotSetMuzzleFlash(s.r, 0, 1);
	EXPECT_EQ(*s.flash(3), 1);
	robotSetMuzzleFlash(s.r, 1, 0);
	EXPECT_EQ(*s.flash(2), 0);
	// There is nothing to compare here: a null robot must simply be accepted without a crash.
	robotSetMuzzleFlash(nullptr, 1, 1);
}

TEST(ChrRobot, AMissingFireSlotRecordEndsTheAttackWithTheWarning)
{
	RobotWorld s;
	ASSERT_NE(s.r, nullptr);
	rngSetSeed(9);
	robotAttack(s.r);
	ASSERT_EQ(s.r->actiontype, ACT_ROBOTATTACK);
	// Removed only after the attack has begun, because robotAttack would refuse to start without
	// both records. This reaches the tick's own check.
	s.r->unk348[1] = nullptr;
	LogMark mark;
	chrTickRobotAttack(s.r);
	EXPECT_TRUE(s.r->act_robotattack.finished);
	const std::vector<std::string> lines = mark.matching("ROBOT.ATTACK.GUARD: invalid robot attack state chr=");
	ASSERT_EQ(lines.size(), 1u);
	// The text "(nil)" is how glibc prints a null pointer with %p; another C library may write it
	// differently.
	EXPECT_NE(lines[0].find("fire1=(nil)"), std::string::npos) << lines[0];
	chrTickRobotShots(s.r); // no records: nothing launched, no crash
}

TEST(ChrRobot, OnlyARobotWithBothRecordsAttacks)
{
	RobotWorld s;
	ASSERT_NE(s.r, nullptr);
	chrdata *g = s.c.guard(3, 2);
	ASSERT_NE(g, nullptr);
	robotAttack(g);
	EXPECT_NE(g->actiontype, ACT_ROBOTATTACK) << "a guard is not on the robot skeleton";
	// A record without its beam counts as incomplete, so having both records is not enough to
	// start an attack.
	s.r->unk348[0]->beam = nullptr;
	robotAttack(s.r);
	EXPECT_NE(s.r->actiontype, ACT_ROBOTATTACK);
}

// [SECTION] the Zozevo leap

TEST(ChrSkJump, FlightTimeIsTheHorizontalDistanceOverEightPointFourWithATenTickFloor)
{
	// The flight time uses the horizontal distance, cut to whole ticks: 210 / 8.4 = 25 and 400 /
	// 8.4 = 47.6, giving 47. The range check uses the full 3-D distance, so 50 across and 195 up
	// counts as 201 and is allowed, though 50 / 8.4 gives 5 and is raised to the floor of 10.
	struct Case {
		const char *what;
		f32 dx, dy, dz;
		s32 want; // 0: refused
	} cases[] = {
		{"210 ahead", 0, 0, 210, 25},
		{"50 across, 195 up (3-D 201)", 0, 195, 50, 10},
		{"190 ahead: too near", 0, 0, 190, 0},
		{"560 ahead: too far", 0, 0, 560, 0},
		{"400 ahead", 0, 0, 400, 47},
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(k.what);
		ChrCombatWorld c;
		chrdata *z = c.zozevo(1, 5);
		chrdata *t = c.guard(2, 1);
		ASSERT_NE(z, nullptr);
		ASSERT_NE(t, nullptr);
		ChrCombatWorld::place(t, 2000 + k.dx, z->prop->pos.y + k.dy, 2000 + k.dz);
		ChrCombatWorld::setTarget(z, t);
		chrStand(z);
		ASSERT_EQ(chrTrySkJump(z), k.want ? 1 : 0);
		if (!k.want) {
			continue;
		}
		EXPECT_EQ(z->actiontype, ACT_SKJUMP);
		EXPECT_EQ(z->act_skjump.total60, k.want);
		EXPECT_EQ(z->act_skjump.timer60, k.want);
		// The speed comes from the whole-tick time, so the leap covers the distance exactly: 400
		// over 47 ticks is about 8.51 a tick, not 8.4.
		EXPECT_FLOAT_EQ(z->act_skjump.vel[1], k.dz / (f32)k.want);
		EXPECT_EQ(chrTrySkJump(z), 0) << "already leaping";
	}
}

TEST(ChrSkJump, OnlyAZozevoLeaps)
{
	ChrCombatWorld c;
	chrdata *g = c.guard(1, 5);
	chrdata *t = c.guard(2, 1);
	ASSERT_NE(g, nullptr);
	// The target is 300 ahead, a distance a Zozevo would leap, so the refusal comes from the race.
	ChrCombatWorld::place(t, 2000, 0, 2300);
	ChrCombatWorld::setTarget(g, t);
	EXPECT_EQ(chrTrySkJump(g), 0);
	EXPECT_EQ(chrTrySkJump(nullptr), 0);
}

TEST(ChrSkJump, TheLeapArcsLandsAndStrikesOnce)
{
	ChrCombatWorld c;
	chrdata *z = c.zozevo(1, 5);
	chrdata *t = c.guard(2, 1);
	ASSERT_NE(z, nullptr);
	ASSERT_NE(t, nullptr);
	ChrCombatWorld::place(t, 2000, 0, 2210);
	ChrCombatWorld::setTarget(z, t);
	chrStand(z);
	ASSERT_EQ(chrTrySkJump(z), 1);
	// Blows from earlier tests may still be in the shared list.
	s_Strikes.clear();
	s32 airborne = 0, frames = 0;
	f32 top = 0;
	while (z->actiontype == ACT_SKJUMP && frames < 300) {
		c.w.frame();
		frames++;
		// Counts the frames spent in flight itself, leaving out those where the leap still waits
		// for its next animation. At 210 ahead the flight takes 210 / 8.4 = 25 ticks.
		if (z->actiontype == ACT_SKJUMP && z->act_skjump.state == 1 && !z->act_skjump.needsnewanim) {
			airborne++;
			top = fmaxf(top, z->prop->pos.y);
		}
	}
	ASSERT_LT(frames, 300);
	EXPECT_EQ(airborne, 25) << "one tick per 60th of the flight";
	EXPECT_GT(top, 100) << "the arc rises towards 160 over the ground at mid-flight";
	EXPECT_LE(top, 200);
	ASSERT_EQ(s_Strikes.size(), 1u);
	// The recorded character is the leaper who strikes, not the one who is struck.
	EXPECT_EQ(s_Strikes[0].chr, z);
	EXPECT_EQ(s_Strikes[0].damage, 3);
	EXPECT_EQ(s_Strikes[0].range, 150);
}
