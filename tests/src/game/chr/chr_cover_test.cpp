/*
 * Cover, flight, hiding, dodging and moving round the target on the combat
 * fixture. The guard stands north of the arena's wall (z 3000, x 500 to
 * 1500) and its target south of it, so covers north of the wall are out of
 * the target's sight and covers south of it are in it.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>

#include "ailist_builder.h"
#include "chrcombat.h"
#include "game/chrai.h"
#include "game/chraction.h"
#include "game/chrspecial.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"

using namespace qvtest;

namespace {

// Both stand at the same x with the wall between them, the guard 300 north of it and the target
// 500 south, 800 apart in all.
constexpr f32 GX = 1000, GZ = 3300; // the guard
constexpr f32 TX = 1000, TZ = 2500; // its target

// A guard with a target it cannot see and no cover yet. Covers are added by each test, and their
// numbers follow the order of adding, from 0, which is what the expected values rely on.
struct CoverWorld {
	ChrCombatWorld c;
	chrdata *g = nullptr;
	chrdata *t = nullptr;
	CoverWorld()
	{
		g = c.guard(1, 5);
		t = c.guard(2, 1);
		// A constructor cannot use gtest's fatal assertions, so it stops here and the tests begin
		// by checking g.
		if (!g || !t) {
			return;
		}
		ChrCombatWorld::place(g, GX, 0, GZ);
		ChrCombatWorld::place(t, TX, 0, TZ);
		ChrCombatWorld::setTarget(g, t);
		// No cover is -1, since 0 is the first cover's number.
		g->cover = -1;
		chrStand(g);
	}
};

// Counts random draws by stepping a copy of the earlier seed until it meets the present one: no
// draw gives 0, five draws give 5. A result of 64 means the present seed was not reached within 64
// steps.
s32 drawsTaken(u64 before)
{
	s32 n = 0;
	while (before != g_RngSeed && n < 64) {
		rngRotateSeed(&before);
		n++;
	}
	return n;
}

} // namespace

// [SECTION] cover by criteria

TEST(ChrCover, OutOfSightIsTestedFromTheTargetAndRecordedOnTheCover)
{
	CoverWorld s;
	ASSERT_NE(s.g, nullptr);
	const s32 hidden = s.c.addCover(GX, 0, GZ + 200);
	const s32 open = s.c.addCover(TX + 300, 0, TZ - 300);
	// Both values of the last argument must give the same answers here. The second pass also
	// starts with the flags already recorded, so it shows that a repeated test leaves them right.
	for (s32 soft : {0, 1}) {
		EXPECT_EQ(chrCheckCoverOutOfSight(s.g, hidden, soft), 1);
		EXPECT_TRUE(s.c.coverFlags(hidden) & COVERFLAG_OUTOFSIGHT);
		EXPECT_EQ(chrCheckCoverOutOfSight(s.g, open, soft), 0);
		EXPECT_FALSE(s.c.coverFlags(open) & COVERFLAG_OUTOFSIGHT);
	}
	EXPECT_EQ(chrCheckCoverOutOfSight(s.g, -1, 0), 0);
	// Two covers exist, numbers 0 and 1, so 2 is the first number past the end.
	EXPECT_EQ(chrCheckCoverOutOfSight(s.g, 2, 0), 0);
	s.g->target = -1;
	EXPECT_EQ(chrCheckCoverOutOfSight(s.g, hidden, 0), 0) << "no target, no answer";
}

TEST(ChrCover, BothOrderBitsOrderAtRandomOneDrawPerCandidate)
{
	CoverWorld s;
	ASSERT_NE(s.g, nullptr);
	// Five covers north of the wall, all out of the target's sight, nearest first in table order.
	for (s32 i = 0; i < 5; i++) {
		s.c.addCover(GX + 20 * i, 0, GZ + 100 + 100 * i);
	}
	// The low two bits order the candidates only if both are set, or if 0x0004 supplies a distance
	// to sort by. 0x0005 is nearest first and 0x0006 furthest first; 0x0001 and 0x0002 alone have
	// no key and leave table order.
	struct Case {
		u16 criteria;
		s32 draws;
	} cases[] = {{0x0003, 5}, {0x0007, 5}, {0x0005, 0}, {0x0006, 0}, {0x0001, 0}, {0x0002, 0}};
	for (const Case &k : cases) {
		for (u64 seed = 1; seed <= 12; seed++) {
			SCOPED_TRACE(testing::Message() << "criteria 0x" << std::hex << k.criteria << " seed " << seed);
			// The cover from the previous round must be freed, or the in-use filter would drop it
			// and shift the expected result. It is freed before the number is overwritten with -1.
			if (s.g->cover >= 0) {
				coverSetInUse(s.g->cover, 0);
			}
			s.g->cover = -1;
			rngSetSeed(seed);
			const u64 before = g_RngSeed;
			std::vector<u32> keys;
			for (s32 i = 0; i < k.draws; i++) {
				// Predicts the keys by making the same draws from the same seed. The seed is then
				// set again, so that chrAssignCoverByCriteria sees this very sequence.
				keys.push_back(rngRandom() % 61440);
			}
			rngSetSeed(seed);
			const s32 got = chrAssignCoverByCriteria(s.g, k.criteria, 0);
			EXPECT_EQ(drawsTaken(before), k.draws);
			s32 want;
			if (k.draws) {
				// The smallest key wins. Its position equals the cover's number because all five
				// covers are eligible and each takes one draw in table order.
				want = (s32)(std::min_element(keys.begin(), keys.end()) - keys.begin());
			} else if (k.criteria == 0x0006) {
				want = 4;
			} else {
				want = 0; // nearest first, or table order without a key
			}
			EXPECT_EQ(got, want);
			EXPECT_EQ(s.g->cover, want);
			EXPECT_TRUE(coverIsInUse(want));
		}
	}
}

TEST(ChrCover, EqualKeysKeepTableOrder)
{
	CoverWorld s;
	ASSERT_NE(s.g, nullptr);
	// Two covers the same distance from the guard, and a nearer one seen by the target.
	s.c.addCover(TX + 100, 0, TZ - 100);
	// The cover the target sees has number 0 and is filtered out, so first is number 1: the result
	// cannot come from merely returning the head of the table.
	const s32 first = s.c.addCover(GX - 300, 0, GZ);
	s.c.addCover(GX + 300, 0, GZ);
	EXPECT_EQ(chrAssignCoverByCriteria(s.g, 0x0005, 0), first);
	// Freed and forgotten, so the second search starts with the same candidates as the first.
	coverSetInUse(first, 0);
	s.g->cover = -1;
	EXPECT_EQ(chrAssignCoverByCriteria(s.g, 0x0006, 0), first) << "a stable descending sort too";
}

TEST(ChrCover, ACoverExactly170AboveIsEligibleAndOneAt170Point1IsNot)
{
	for (f32 rise : {170.0f, 170.1f}) {
		CoverWorld s;
		ASSERT_NE(s.g, nullptr);
		// The rise is measured from the guard's own prop position, so the height difference is
		// exactly the tested value wherever the floor put the guard.
		const s32 n = s.c.addCover(GX + 100, s.g->prop->pos.y + rise, GZ + 200);
		EXPECT_EQ(chrAssignCoverByCriteria(s.g, 0x0005, 0), rise == 170.0f ? n : -1) << rise;
		// A 0x10 cover with 0x2000 skips the height test.
		CoverWorld s2;
		ASSERT_NE(s2.g, nullptr);
		// The cover needs flag 0x10 as well, since criterion 0x2000 turns away covers without it.
		// Both rises must then be accepted, 170.1 included.
		const s32 n2 = s2.c.addCover(GX + 100, s2.g->prop->pos.y + rise, GZ + 200, 0x10);
		EXPECT_EQ(chrAssignCoverByCriteria(s2.g, 0x2005, 0), n2) << rise;
	}
}

TEST(ChrCover, RefdistKeepsKeysBelowOrAboveItsSquareAndRejectsTheSquareItself)
{
	// The keys are squared distances. For 500 the limit is 250000: 499 gives 249001 and is kept,
	// 500 equals it and is rejected. A negative refdist keeps what lies beyond the limit, so 501
	// passes for -500, and equality is rejected there too. Zero switches the filter off.
	struct Case {
		s32 refdist;
		f32 dx;
		bool kept;
	} cases[] = {
		{500, 499, true}, {500, 500, false}, {500, 501, false},
		{-500, 499, false}, {-500, 500, false}, {-500, 501, true},
		{0, 500, true},
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(testing::Message() << "refdist " << k.refdist << " at " << k.dx);
		CoverWorld s;
		ASSERT_NE(s.g, nullptr);
		ChrCombatWorld::place(s.g, GX, 0, GZ);
		// Only x differs from the guard's position, so dx is the whole distance.
		const s32 n = s.c.addCover(GX + k.dx, s.g->prop->pos.y, GZ);
		EXPECT_EQ(chrAssignCoverByCriteria(s.g, 0x0005, k.refdist), k.kept ? n : -1);
	}
}

TEST(ChrCover, FiltersOfTheTable)
{
	// Each row gives one cover that the wall hides from the target, so flags, criteria and the two
	// states alone decide. inuse marks it as taken, current makes it the guard's own cover; kept
	// says whether the search may return it.
	struct Case {
		const char *what;
		u16 flags;
		u16 criteria;
		bool inuse, current;
		bool kept;
	} cases[] = {
		{"special", 0x20, 0x0005, false, false, false},
		{"0x08 sharing the target's room", 0x08, 0x0005, false, false, false},
		{"0x08 with 0x1000", 0x08, 0x1005, false, false, true},
		{"without 0x10 under 0x2000", 0x00, 0x2005, false, false, false},
		{"in use", 0x00, 0x0005, true, false, false},
		{"in use under 0x2000", 0x10, 0x2005, true, false, true},
		{"current under 0x0010", 0x00, 0x0015, false, true, false},
		{"current", 0x00, 0x0005, false, true, true},
		{"in the own room under 0x0040", 0x00, 0x0045, false, false, false},
		{"in the own room under 0x0020", 0x00, 0x0025, false, false, true},
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(k.what);
		CoverWorld s;
		ASSERT_NE(s.g, nullptr);
		// This one spot is in the target's room and in the guard's own, so the same position
		// serves the 0x08 rows and the own-room rows.
		const s32 n = s.c.addCover(GX, 0, GZ + 200, k.flags);
		if (k.inuse) {
			coverSetInUse(n, 1);
		}
		if (k.current) {
			s.g->cover = (s16)n;
			if (!k.inuse) {
				// The guard's own cover is left unmarked, so the row tests being current and not
				// being in use.
				coverSetInUse(n, 0);
			}
		}
		EXPECT_EQ(chrAssignCoverByCriteria(s.g, k.criteria, 0), k.kept ? n : -1);
	}
}

TEST(ChrCover, ASimulantKeyNeedsAGotoProp)
{
	CoverWorld s;
	ASSERT_NE(s.g, nullptr);
	s.c.addCover(GX, 0, GZ + 200);
	// The cover stands where the other criteria accept it, so the refusal comes from the simulant
	// criterion: this guard has no goto prop to measure from.
	EXPECT_EQ(chrAssignCoverByCriteria(s.g, 0x4000, 0), -1);
}

TEST(ChrCover, ChoosingAnotherCoverReleasesTheOldOne)
{
	CoverWorld s;
	ASSERT_NE(s.g, nullptr);
	const s32 a = s.c.addCover(GX, 0, GZ + 200);
	const s32 b = s.c.addCover(GX + 300, 0, GZ + 400);
	ASSERT_EQ(chrAssignCoverByCriteria(s.g, 0x0005, 0), a);
	// Bit 0x0010 excludes the current cover a, 200 away, so the search moves on to b, 500 away.
	// Without the bit a would be chosen again.
	ASSERT_EQ(chrAssignCoverByCriteria(s.g, 0x0015, 0), b);
	EXPECT_FALSE(coverIsInUse(a));
	EXPECT_TRUE(coverIsInUse(b));
	// Nothing out of sight: -1, and the old cover is kept.
	ChrCombatWorld::place(s.t, GX, 0, GZ + 600);
	// The target now stands north of the wall and sees both covers. A failed search by criteria
	// must leave the guard's cover and its in-use mark as they were.
	EXPECT_EQ(chrAssignCoverByCriteria(s.g, 0x0015, 0), -1);
	EXPECT_EQ(s.g->cover, b);
	EXPECT_TRUE(coverIsInUse(b));
}

// [SECTION] away from a danger, flight, facing

namespace {

/* A north of the guard (furthest from the target), B north-east (best away from a danger in the west). */
struct FlightWorld : CoverWorld {
	s32 a = -1, b = -1;
	FlightWorld()
	{
		// The base constructor may have stopped early, and then there is no guard to set up.
		if (!g) {
			return;
		}
		a = c.addCover(GX, 0, GZ + 500);
		b = c.addCover(GX + 200, 0, GZ + 200);
		// The danger is 3000 due west. Cover b lies 3200 east and 200 north of it, almost straight
		// away from it; a lies 3000 east and 500 north, but is 1300 from the target where b is
		// about 1020. The two ways of choosing therefore give different covers.
		g->runfrompos = {{{GX - 3000, 0, GZ}}};
	}
};

} // namespace

TEST(ChrCoverFlight, AwayFromDangerTakesTheBestAlignedCoverInTheBand)
{
	FlightWorld s;
	ASSERT_NE(s.g, nullptr);
	// Both covers lie within the band, about 3041 and 3206 from the danger, so the alignment
	// decides.
	EXPECT_EQ(chrAssignCoverAwayFromDanger(s.g, 2000, 10000), s.b);
	EXPECT_TRUE(coverIsInUse(s.b));
	// No cover is as far as 5000 from the danger. Unlike a failed search by criteria, this one
	// gives up the old cover, leaving -1 and b free.
	EXPECT_EQ(chrAssignCoverAwayFromDanger(s.g, 5000, 10000), -1);
	EXPECT_EQ(s.g->cover, -1);
	EXPECT_FALSE(coverIsInUse(s.b)) << "with none the previous cover is released too";
}

TEST(ChrCoverFlight, FlightFallsBackToCoverByCriteriaBothWays)
{
	// The third argument is 1, so dist is used without taking the danger's distance off it. -1 is
	// negative at once and 20000 shuts out both covers; either way the search by criteria takes
	// over.
	struct Case {
		const char *what;
		f32 dist;
		bool fallback;
	} cases[] = {
		{"a cover in the band", 0, false},
		{"the danger closer than asked", -1, true},
		{"no cover in the band", 20000, true},
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(k.what);
		FlightWorld s;
		ASSERT_NE(s.g, nullptr);
		const s32 r = func0f03aca0(s.g, k.dist, 1);
		// The cover's identity shows which path ran: b comes from the search away from the danger,
		// a from the criteria.
		const s32 want = k.fallback ? s.a : s.b;
		EXPECT_EQ(s.g->cover, want);
		EXPECT_EQ(r, want);
		EXPECT_EQ(s.g->actiontype, ACT_GOPOS);
		EXPECT_EQ(s.g->act_gopos.flags & GOPOSFLAG_SPEEDMASK, 2) << "flight runs";
	}
}

TEST(ChrCoverFlight, RelativeDistanceIsReducedByTheDangersDistance)
{
	FlightWorld s;
	ASSERT_NE(s.g, nullptr);
	// 2999 from the danger less its 3000: negative, so the criteria choose.
	func0f03aca0(s.g, 2999, 0);
	EXPECT_EQ(s.g->cover, s.a);
}

// The results differ by cause: 0 for no character, -1 for no cover or a dead guard, otherwise the
// cover's number. b is used because its number is not 0, so it cannot be confused with the answer
// for no character.
TEST(ChrCoverFlight, GoToCoverRefusesWithoutACoverAndReportsTheNumber)
{
	FlightWorld s;
	ASSERT_NE(s.g, nullptr);
	EXPECT_EQ(chrGoToCover(nullptr, 0), 0);
	EXPECT_EQ(chrGoToCover(s.g, 0), -1);
	s.g->cover = (s16)s.b;
	EXPECT_EQ(chrGoToCover(s.g, 1), s.b);
	EXPECT_EQ(s.g->actiontype, ACT_GOPOS);
	s.g->actiontype = ACT_DEAD;
	EXPECT_EQ(chrGoToCover(s.g, 1), -1);
}

TEST(ChrCoverFlight, FacingCoverStandsLookingAwayFromItsLookDirection)
{
	CoverWorld s;
	ASSERT_NE(s.g, nullptr);
	EXPECT_EQ(chrFaceCover(s.g), 0);
	s.g->cover = (s16)s.c.addCover(GX, 0, GZ + 200, 0, {{{1, 0, 0}}});
	ASSERT_EQ(chrFaceCover(s.g), 1);
	EXPECT_EQ(s.g->actiontype, ACT_STAND);
	EXPECT_EQ(s.g->act_stand.flags, 0x10);
	// The look direction (1, 0, 0) is negated before the angle is taken, so atan2f(-1, -0) is a
	// quarter turn negative, about -1.5708, and the stored angle is -16386 after truncation.
	EXPECT_EQ(s.g->act_stand.entityid, (s32)(atan2f(-1, -0.0f) * 10432.039f));
	EXPECT_EQ(s.g->act_stand.turning, 1);
}

// [SECTION] hiding behind an object

TEST(ChrCoverProp, HidesBehindAWaistHighCrateAwayFromTheTarget)
{
	CoverWorld s;
	ASSERT_NE(s.g, nullptr);
	// The target far south (1600 away), the crate 200 south-east of the guard.
	ChrCombatWorld::place(s.g, 2500, 0, 2500);
	ChrCombatWorld::place(s.t, 2500, 0, 900);
	prop *crate = s.c.crate(2600, 2300);
	ASSERT_NE(crate, nullptr);
	ASSERT_EQ(chrGoToCoverProp(s.g), 1);
	EXPECT_EQ(s.g->actiontype, ACT_GOPOS);
	// The guard keeps the crate as an index into the prop table, not as a pointer.
	EXPECT_EQ(s.g->proppreset1, (s16)(crate - g_Vars.props));
	// This bit on the crate marks it as taken, and makes the second call at the end fail.
	EXPECT_TRUE(crate->obj->hidden & 0x200000);
	// The spot lies beyond the crate on the line from the target.
	const coord &end = s.g->act_gopos.endpos;
	// The target-to-crate vector is (100, 1400), about 1404 long. The hiding spot continues it by
	// off, 1.25 crate radii plus the guard's own radius; for an off of 100 that would be about 7
	// east and 100 north of the crate.
	const f32 t = sqrtf(100 * 100 + 1400 * 1400.0f);
	const f32 off = 1.25f * ChrCombatWorld::CRATE_RADIUS + s.g->radius;
	EXPECT_NEAR(end.x, 2600 + 100 * off / t, 0.01f);
	EXPECT_NEAR(end.z, 2300 + 1400 * off / t, 0.01f);
	// The crate is taken now: nobody else hides there.
	EXPECT_EQ(chrGoToCoverProp(s.g), 0);
}

TEST(ChrCoverProp, RefusesCratesTooFarTooNearTheTargetOrOfTheWrongHeight)
{
	// The last row is the accepted one, and every other row spoils one thing in it. The crate is
	// 320 from the guard in the first and about 707 from the target in the second, against 1404 in
	// the good row. The crate's 80 is then tried against guards 220 and 80 high, where 180 is
	// right.
	struct Case {
		const char *what;
		f32 cx, cz, tz;
		f32 height; // the guard's height scaled (the crate is 80 high)
		bool ok;
	} cases[] = {
		{"at 320 from the guard", 2500, 2180, 900, 180, false},
		{"the target within 800 of it", 2600, 2300, 1600, 180, false},
		{"the crate too low for the guard", 2600, 2300, 900, 220, false},
		{"the crate too high for the guard", 2600, 2300, 900, 80, false},
		{"just right", 2600, 2300, 900, 180, true},
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(k.what);
		CoverWorld s;
		ASSERT_NE(s.g, nullptr);
		ChrCombatWorld::place(s.g, 2500, 0, 2500);
		ChrCombatWorld::place(s.t, 2500, 0, k.tz);
		s.g->height = k.height;
		s.c.crate(k.cx, k.cz);
		EXPECT_EQ(chrGoToCoverProp(s.g), k.ok ? 1 : 0);
	}
}

// [SECTION] running away

TEST(ChrRunAway, RunningFromAPositionRefusesAnAxisAlignedOffset)
{
	CoverWorld s;
	ASSERT_NE(s.g, nullptr);
	ChrCombatWorld::place(s.g, 2000, 0, 2000);
	coord same_x = {{{2000, 0, 1500}}};
	coord same_z = {{{1500, 0, 2000}}};
	// An offset of zero on either axis is refused, although the position is 500 away, so the
	// accepted case below needs a difference in both x and z.
	EXPECT_EQ(chrRunFromPos(s.g, 0, 500, &same_x), 0);
	EXPECT_EQ(chrRunFromPos(s.g, 0, 500, &same_z), 0);
	coord diag = {{{1700, 0, 1600}}};
	EXPECT_EQ(chrRunFromPos(s.g, 2, 500, &diag), 1);
	EXPECT_EQ(s.g->actiontype, ACT_GOPOS);
	const coord &end = s.g->act_gopos.endpos;
	// The offset from the danger is (300, 400), 500 long. A run of 500 along it adds the same
	// again and ends at (2300, 2400).
	EXPECT_NEAR(end.x, 2000 + 300.0f / 500 * 500, 0.5f);
	EXPECT_NEAR(end.z, 2000 + 400.0f / 500 * 500, 0.5f);
}

TEST(ChrRunAway, RunningFromTheTargetStopsShortOfTheWallAndPicksTheGait)
{
	CoverWorld s;
	ASSERT_NE(s.g, nullptr);
	// South of the wall, the target further south: the run ends two radii before the wall.
	ChrCombatWorld::place(s.g, 1000, 0, 2700);
	ChrCombatWorld::place(s.t, 1000, 0, 2000);
	ASSERT_EQ(chrTryRunFromTarget(s.g), 1);
	EXPECT_EQ(s.g->actiontype, ACT_GOPOS);
	// A looser bound than the exact stopping point: the end only has to leave the guard's radius
	// clear of the wall.
	EXPECT_LT(s.g->act_gopos.endpos.z, 3000 - s.g->radius);
	EXPECT_EQ(s.g->act_gopos.flags & GOPOSFLAG_SPEEDMASK, 2);
	s.g->target = -1;
	chrStand(s.g);
	EXPECT_EQ(chrTryRunFromTarget(s.g), 0);
}

// [SECTION] dodging

TEST(ChrAvoid, TheTargetsBearingPicksTheDodgeAndItsDraws)
{
	// A target at either side gives a fixed animation without a draw, and the flip tells left from
	// right. The values -2 and -3 in wantanim are placeholders for a result that depends on the
	// draw, and are worked out in the loop.
	struct Case {
		const char *what;
		f32 bearing; // radians the target lies at from the guard's facing
		s32 wantanim; // -1: no dodge
		bool flip;
		s32 draws;
	} cases[] = {
		{"left, 90", 1.5708f, 0x67, true, 0},
		{"right, 270", 4.7124f, 0x67, false, 0},
		{"behind, 180", 3.1416f, -2, false, 1},
		{"ahead", 0.1f, -3, false, 1},
	};
	for (const Case &k : cases) {
		for (u64 seed = 1; seed <= 6; seed++) {
			SCOPED_TRACE(testing::Message() << k.what << " seed " << seed);
			CoverWorld s;
			ASSERT_NE(s.g, nullptr);
			ChrCombatWorld::place(s.g, 2000, 0, 2000);
			chrSetLookAngle(s.g, 0);
			// With look angle 0 the guard faces +z, so a bearing of 1.5708 puts the target at +x,
			// which is the guard's left.
			ChrCombatWorld::place(s.t, 2000 + sinf(k.bearing) * 300, 0, 2000 + cosf(k.bearing) * 300);
			s.g->chrflags |= CHRC_MELEETHREAT;
			rngSetSeed(seed);
			const u64 before = g_RngSeed;
			// Takes the first draw of this seed as a prediction and puts the seed back, so that
			// chrAvoid draws the same value.
			u64 peek = g_RngSeed;
			rngSetSeed(seed);
			const u32 v = rngRandom();
			g_RngSeed = peek;
			chrAvoid(s.g);
			EXPECT_EQ(drawsTaken(before), k.draws);
			s32 want = k.wantanim;
			if (want == -2) {
				// From behind a dodge is rare, 2 remainders out of 255. From ahead the draw only
				// chooses between two animations, split at 50 of 100.
				want = v % 255 <= 1 ? 0x66 : -1;
			} else if (want == -3) {
				want = v % 100 >= 50 ? 0x65 : 0x64;
			}
			if (want < 0) {
				EXPECT_NE(s.g->actiontype, ACT_ANIM);
				// If no dodge starts, chrAvoid clears the threat itself, since no animation will
				// follow.
				EXPECT_FALSE(s.g->chrflags & CHRC_MELEETHREAT);
				continue;
			}
			ASSERT_EQ(s.g->actiontype, ACT_ANIM);
			EXPECT_EQ(s.g->act_anim.animnum, want);
			EXPECT_EQ(s.g->act_anim.flip != 0, k.flip);
			EXPECT_FLOAT_EQ(s.g->act_anim.speed, 0.6f);
			EXPECT_TRUE(s.g->chrflags & CHRC_MELEETHREAT) << "a dodge leaves the threat to chrIsAvoiding";
		}
	}
}

TEST(ChrAvoid, ABlockedDodgeClearsTheThreatAndIsAvoidingClearsItToo)
{
	CoverWorld s;
	ASSERT_NE(s.g, nullptr);
	// Backed against the wall's south face: the step back (target ahead-left at 90) is blocked.
	ChrCombatWorld::place(s.g, 1000, 0, 2950);
	chrSetLookAngle(s.g, CHR_TURN / 2); // facing -z: the step back goes +z into the wall
	ChrCombatWorld::place(s.t, 700, 0, 2950); // at 90 to the left
	s.g->chrflags |= CHRC_MELEETHREAT | CHRC_SHIELDATLEAST1;
	chrAvoid(s.g);
	EXPECT_NE(s.g->actiontype, ACT_ANIM);
	EXPECT_FALSE(s.g->chrflags & CHRC_MELEETHREAT);
	EXPECT_TRUE(s.g->chrflags & CHRC_SHIELDATLEAST1) << "a failed dodge keeps a scripted shield floor";

	s.g->chrflags |= CHRC_MELEETHREAT;
	// Standing is not dodging, so the answer is 0 and the stale threat is cleared, while the
	// shield flag stays.
	EXPECT_EQ(chrIsAvoiding(s.g), 0);
	EXPECT_FALSE(s.g->chrflags & CHRC_MELEETHREAT);
	EXPECT_TRUE(s.g->chrflags & CHRC_SHIELDATLEAST1);
	// One of the animations chrAvoid picks for a target ahead; playing it is enough for
	// chrIsAvoiding to answer 1.
	chrStartAnim(s.g, 0x65, 0, 58, 0, 0, 0.6f);
	EXPECT_EQ(chrIsAvoiding(s.g), 1);
}

// [SECTION] moving round the target

TEST(ChrFlank, BearingRoundTheTargetIsRelativeToItsFacing)
{
	CoverWorld s;
	ASSERT_NE(s.g, nullptr);
	ChrCombatWorld::place(s.g, 2000, 0, 2000);
	ChrCombatWorld::place(s.t, 2000, 0, 2500);
	chrSetLookAngle(s.t, 0);
	const f32 facing = 360 - chrGetInverseTheta(s.t) * 360 / CHR_TURN;
	// The guard is 500 from the target along z, so atan2f gives 90 degrees and the bearing is 180
	// less the target's facing. The step of 360 below keeps it from passing 180.
	f32 want = atan2f(500, 0) * 360 / CHR_TURN - facing + 90;
	if (want > 180) {
		want -= 360;
	}
	EXPECT_NEAR(func0f04c784(s.g), want, 1e-3f);
}

TEST(ChrFlank, WithMirrorTheLongerFreeMoveWins)
{
	struct Case {
		const char *what;
		f32 x;          // the guard's and the target's x
		bool mirrored;  // the mirrored bearing (360 - 60) wins
	} cases[] = {
		{"the first side runs into the west wall", 300, true},
		{"the mirrored side runs into the east wall", 3700, false},
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(k.what);
		CoverWorld s;
		ASSERT_NE(s.g, nullptr);
		ChrCombatWorld::place(s.g, k.x, 0, 2000);
		ChrCombatWorld::place(s.t, k.x, 0, 2500);
		chrSetLookAngle(s.t, 0);
		// Read before the move, because the expected spot is found by turning the guard's present
		// bearing to the wanted one.
		const f32 beta = func0f04c784(s.g);
		coord pos;
		ASSERT_EQ(chr0f04c874(s.g, 60, &pos, 1, 0), 1);
		// The turn in degrees from the present bearing to 60, or to -60 for the mirrored side (the
		// same as 300), changed to radians. Turning the offset (0, -500) by it keeps the guard 500
		// from the target.
		const f32 theta = ((k.mirrored ? -60.0f : 60.0f) - beta) * 0.017450513f;
		const f32 dz = -500;
		EXPECT_NEAR(pos.x, k.x - sinf(theta) * dz, 0.5f);
		EXPECT_NEAR(pos.z, 2500 + cosf(theta) * dz, 0.5f);
		EXPECT_EQ(s.g->actiontype, ACT_GOPOS);
	}
	CoverWorld s;
	ASSERT_NE(s.g, nullptr);
	// With no target there is nothing to move round, so the call must refuse.
	s.g->target = -1;
	coord pos;
	EXPECT_EQ(chr0f04c874(s.g, 60, &pos, 1, 0), 0);
}

// [SECTION] the cover commands

namespace {

class CoverCommand : public ::testing::Test {
protected:
	CoverWorld s;
	AiListBuilder list;

	/* Runs cmd, then "yield; label 1; yield; end" on the guard: whether it jumped to label 1. */
	bool branches(AiListBuilder &b)
	{
		// The offset left after a yield is just past it. Falling through stops after the first
		// yield, 2 bytes beyond the tested command. A jump runs the label (3 bytes) and the second
		// yield (2 bytes), so it ends 5 further: for the 5-byte command 0x0121 that is 7 or 12.
		const u32 fall = b.size() + 2;
		b.yield().label(1).yield().end();
		s.g->ailist = b.registered(1300);
		s.g->aioffset = 0;
		chraiExecute(s.g, PROPTYPE_CHR);
		// Any other offset is reported here, so a list that stopped elsewhere is not taken for one
		// that merely did not jump.
		EXPECT_TRUE(s.g->aioffset == fall || s.g->aioffset == fall + 5) << s.g->aioffset;
		return s.g->aioffset == fall + 5;
	}
};

} // namespace

TEST_F(CoverCommand, FindCoverBranchesWhenACoverIsAssigned)
{
	ASSERT_NE(s.g, nullptr);
	AiListBuilder none;
	none.cmd(0x0121, {b16(0x0005), b8(1)});
	EXPECT_FALSE(branches(none));
	const s32 n = s.c.addCover(GX, 0, GZ + 200);
	// A new builder, because branches() appends its ending to the one it is given.
	AiListBuilder one;
	one.cmd(0x0121, {b16(0x0005), b8(1)});
	EXPECT_TRUE(branches(one));
	EXPECT_EQ(s.g->cover, n);
}

TEST_F(CoverCommand, GoToCoverAlwaysAdvancesAndStartsTheRun)
{
	ASSERT_NE(s.g, nullptr);
	const s32 n = s.c.addCover(GX, 0, GZ + 400);
	AiListBuilder b;
	b.cmd(0x0124, {b8(1)}).yield().end();
	s.g->ailist = b.registered(1301);
	s.g->aioffset = 0;
	chraiExecute(s.g, PROPTYPE_CHR);
	// The command takes 3 bytes and the yield 2, so the list stops at 5 although no run was
	// started.
	EXPECT_EQ(s.g->aioffset, 3u + 2u) << "no cover: it still moves on";
	EXPECT_NE(s.g->actiontype, ACT_GOPOS);
	s.g->cover = (s16)n;
	// Back to the start, to run the same command again now that the guard has a cover. Its operand
	// 1 then appears as the speed in the run's flags.
	s.g->aioffset = 0;
	chraiExecute(s.g, PROPTYPE_CHR);
	EXPECT_EQ(s.g->actiontype, ACT_GOPOS);
	EXPECT_EQ(s.g->act_gopos.flags & GOPOSFLAG_SPEEDMASK, 1);
}
