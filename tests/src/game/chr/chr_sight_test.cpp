/*
 * The see-the-target check and the small sight queries of a guard on the
 * tick loop's arena: the range (or 200), the blind arc, the fog, the
 * reaction draw and the line, in that order.
 */
#include <gtest/gtest.h>

#include <math.h>

#include "chrtick.h"
#include "game/chraction.h"
#include "game/env.h"
#include "lib/portal.h"
#include "lib/rng.h"
#include "lib/vars.h"

using namespace qvtest;

namespace {

constexpr f32 BLIND_FROM = 1.9195565f;

struct SightWorld {
	ChrTickWorld w;
	chrdata *g = nullptr;
	chrdata *t = nullptr;
	f32 savedfog = g_EnvFogMax;

	SightWorld()
	{
		g = w.create(1, 5);  // (2000, 2000)
		t = w.create(2, 1);
		if (!g || !t) {
			return;
		}
		g->target = (s16)(t->prop - g_Vars.props);
		g->speedrating = 0;
		chrSetLookAngle(g, 0);
		g_EnvFogMax = 100000;
	}
	~SightWorld() { g_EnvFogMax = savedfog; }

	/* The target d units from the guard at bearing a (radians from +z towards +x), both on the floor. */
	void place(f32 d, f32 a)
	{
		g->prop->pos.y = t->prop->pos.y = 0;
		t->prop->pos.x = g->prop->pos.x + sinf(a) * d;
		t->prop->pos.z = g->prop->pos.z + cosf(a) * d;
		ChrTickWorld::publishGeometry(t);
	}

	/* Turns the guard (in ulp steps from want's facing) until chrGetAngleToTarget is exactly want. */
	bool faceSoTargetIsAt(f32 want)
	{
		const f32 bearing = atan2f(t->prop->pos.x - g->prop->pos.x, t->prop->pos.z - g->prop->pos.z);
		f32 f = bearing - want;
		if (f < 0) {
			f += CHR_TURN;
		}
		for (f32 dir : {100.0f, -100.0f}) {
			f32 c = f;
			for (s32 i = 0; i < 200; i++, c = nextafterf(c, dir)) {
				chrSetLookAngle(g, c);
				if (chrGetAngleToTarget(g) == want) {
					return true;
				}
			}
		}
		return false;
	}

	/* The check under a known seed; the draws it made are told by the seed's movement. */
	s32 see(u64 seed, s32 *draws)
	{
		rngSetSeed(seed);
		const u64 before = g_RngSeed;
		const s32 r = chrCheckCanSeeTarget(g);
		u64 s = before;
		*draws = 0;
		while (s != g_RngSeed && *draws < 4) {
			rngRotateSeed(&s);
			(*draws)++;
		}
		return r;
	}
};

/* What the reaction draw says for n steps under seed. */
bool drawPasses(chrdata *g, u64 seed, s32 n)
{
	const u64 saved = g_RngSeed;
	rngSetSeed(seed);
	const u32 v = rngRandom();
	g_RngSeed = saved;
	return v % (u32)(chrGetPercentageOfSlowness(g, n) + 1) == 0;
}

} // namespace

TEST(ChrSeeTarget, RangeBlindArcFogAndLineDecideInThatOrder)
{
	SightWorld s;
	ASSERT_NE(s.g, nullptr);
	ASSERT_NE(s.t, nullptr);

	struct Case {
		const char *what;
		f32 visionrange, d, a, fog;
		s32 want, draws;
	} cases[] = {
		{"visionrange 0 sees within 200", 0, 190, 0, 100000, 1, 1},
		{"visionrange 0 beyond 200", 0, 210, 0, 100000, 0, 0},
		{"within the range", 5, 490, 0, 100000, 1, 1},
		{"beyond the range", 4, 410, 0, 100000, 0, 0},
		{"behind", 10, 300, CHR_TURN / 2, 100000, 0, 0},
		{"in the fog", 10, 300, 0, 299, 0, 0},
		{"just inside the fog", 10, 300, 0, 301, 1, 1},
		{"45 degrees within 533 always passes", 10, 530, 0.78f, 100000, 1, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		s.g->visionrange = c.visionrange;
		g_EnvFogMax = c.fog;
		s.place(c.d, c.a);
		chrSetLookAngle(s.g, 0);
		for (u64 seed : {1ull, 2ull, 77ull, 123456789ull}) {
			s32 draws = -1;
			g_Vars.lvframe60 = 500;
			s.g->lastseetarget60 = 0;
			EXPECT_EQ(s.see(seed, &draws), c.want);
			EXPECT_EQ(draws, c.draws) << "the reaction draw comes after range, arc and fog";
			EXPECT_EQ(s.g->lastseetarget60, c.want ? 500 : 0);
		}
	}
}

TEST(ChrSeeTarget, BlindArcStartsExactlyAt110Degrees)
{
	SightWorld s;
	ASSERT_NE(s.g, nullptr);
	s.g->visionrange = 10;
	// A bearing in [1, 2) with a small facing keeps the angle on the grid of 1.9195565.
	s.place(300, 1.95f);
	ASSERT_TRUE(s.faceSoTargetIsAt(BLIND_FROM));
	s32 draws = -1;
	EXPECT_EQ(s.see(5, &draws), 0) << "1.9195565 is in the blind arc";
	EXPECT_EQ(draws, 0);
	ASSERT_TRUE(s.faceSoTargetIsAt(nextafterf(BLIND_FROM, 0)));
	EXPECT_EQ(s.see(5, &draws), 1) << "just below passes (300 away: no reaction steps)";
	// The far edge mirrors it.
	s.place(300, CHR_TURN / 4);
	ASSERT_TRUE(s.faceSoTargetIsAt(CHR_TURN - BLIND_FROM));
	EXPECT_EQ(s.see(5, &draws), 0);
}

TEST(ChrSeeTarget, ReactionStepsGrowWithDistanceAndAngle)
{
	SightWorld s;
	ASSERT_NE(s.g, nullptr);
	s.g->visionrange = 30;
	ASSERT_GT(chrGetPercentageOfSlowness(s.g, 1), 0) << "a slow guard, so the draw decides";

	struct Case {
		const char *what;
		f32 d, a;
		s32 n;
	} cases[] = {
		{"1100 straight ahead: n = 2", 1100, 0, 2},
		{"600 ahead: n = 1", 600, 0, 1},
		// 60 degrees off: two multiples of (int)(600 × 0.001875) = 1.
		{"600 at 60 degrees", 600, 1.0471976f, 2},
		{"1100 at 60 degrees", 1100, 1.0471976f, 4},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		s.place(c.d, c.a);
		chrSetLookAngle(s.g, 0);
		s32 agree = 0, distinct = 0;
		for (u64 seed = 1; seed <= 64; seed++) {
			s32 draws = 0;
			const bool want = drawPasses(s.g, seed, c.n);
			EXPECT_EQ(s.see(seed, &draws), want ? 1 : 0) << seed;
			EXPECT_EQ(draws, 1);
			agree++;
			if (want != drawPasses(s.g, seed, c.n - 1) || want != drawPasses(s.g, seed, c.n + 1)) {
				distinct++;
			}
		}
		EXPECT_GT(distinct, 0) << "the seeds tell n from its neighbours";
		EXPECT_EQ(agree, 64);
	}
}

TEST(ChrSeeTarget, LineComesLastAndProtectedTargetsAreNeverSeen)
{
	SightWorld s;
	ASSERT_NE(s.g, nullptr);
	s.g->visionrange = 10;
	// Below the wall along z 3000, the target north of it.
	s.g->prop->pos = s.w.padPos(3);
	s.t->prop->pos = s.g->prop->pos;
	s.t->prop->pos.z = 3300;
	ChrTickWorld::publishGeometry(s.g);
	ChrTickWorld::publishGeometry(s.t);
	chrSetLookAngle(s.g, 0);
	s32 draws = 0;
	g_Vars.lvframe60 = 900;
	s.g->lastseetarget60 = 0;
	EXPECT_EQ(s.see(9, &draws), 0) << "the wall blocks the line";
	EXPECT_EQ(draws, 1) << "the draw came before the line";
	EXPECT_EQ(s.g->lastseetarget60, 0);

	s.g->prop->pos = s.w.padPos(5);
	ChrTickWorld::publishGeometry(s.g);
	s.place(300, 0);
	EXPECT_EQ(s.see(9, &draws), 1);
	s.t->cutscene_protect = 1;
	EXPECT_EQ(s.see(9, &draws), 0) << "cutscene protection";
	s.t->cutscene_protect = 0;
}

TEST(ChrSeeTarget, AimingAtMeAndNearlyInSight)
{
	SightWorld s;
	ASSERT_NE(s.g, nullptr);
	s.place(500, 0);
	// The target faces the guard (its back to +z would look away).
	chrSetLookAngle(s.t, CHR_TURN / 2);
	EXPECT_EQ(chrIsTargetAimingAtMe(s.g), 1);
	chrSetLookAngle(s.t, CHR_TURN / 2 + 0.7f);
	EXPECT_EQ(chrIsTargetAimingAtMe(s.g), 0) << "looking 40 degrees aside";
	s.g->target = -1;
	EXPECT_EQ(chrIsTargetAimingAtMe(s.g), 0) << "no target";
	s.g->target = (s16)(s.t->prop - g_Vars.props);

	EXPECT_EQ(chrIsTargetNearlyInSight(s.g, 50), 1);
	EXPECT_EQ(chrIsNearlyInTargetsSight(s.g, 50), 1);
	EXPECT_EQ(chrIsPropPresetBlockingSightToTarget(s.g), 0) << "no prop preset";
	s.g->proppreset1 = 3;
	EXPECT_EQ(chrIsPropPresetBlockingSightToTarget(s.g), 0) << "a clear line";
}

namespace {

/* Portal walks since the stamp read as before (the walk's stamp runs 0 to 254 and starts again). */
s32 walksSince(u8 before)
{
	return ((s32)var8005ef20 - (s32)before + 255) % 255;
}

} // namespace

/* A search keeps the searcher's eye over its sight tests: each answer must be the one the test alone gives, with the
 * perimeters left as they were, whether the eye lies in a room the portals reach or above every room (where the
 * floor room is picked again for each candidate, whose own cylinder is switched off); the kept eye saves its
 * portal walk after the first test, and a searcher that moved gets its eye worked out again. */
TEST(ChrSight, AKeptEyeAnswersAsEachTestAlone)
{
	SightWorld s;
	ASSERT_NE(s.g, nullptr);
	chrdata *north = s.w.create(3, ChrTickWorld::CROWD_PAD); // north of the wall
	chrdata *near = s.w.create(4, 2);                        // C, on the open floor
	chrdata *across = s.w.create(5, 0);                      // A, across the arena
	ASSERT_NE(north, nullptr);
	ASSERT_NE(near, nullptr);
	ASSERT_NE(across, nullptr);
	s.g->prop->pos = s.w.padPos(3); // below the wall
	s.place(300, 0.3f);             // north of the wall
	for (chrdata *c : {s.g, s.t, north, near, across}) {
		ChrTickWorld::publishGeometry(c);
	}
	const f32 height = s.g->height;
	for (const f32 eyeheight : {height, 100000.0f}) {
		SCOPED_TRACE(eyeheight == height ? "eye in the arena" : "eye above every room");
		s.g->height = eyeheight;
		chrdata *const cands[] = {s.t, north, near, across, s.t};
		s32 alone[5], seen = 0;
		for (s32 i = 0; i < 5; i++) {
			alone[i] = chrHasLosToProp(s.g, cands[i]->prop);
			seen += alone[i];
		}
		// Both answers come up: the wall hides the target and the crowd from the arena's eye, none from above.
		EXPECT_EQ(seen, eyeheight == height ? 2 : 5);
		chrSightKeepEye(s.g);
		for (s32 i = 0; i < 5; i++) {
			const u32 gh = s.g->hidden, ch = cands[i]->hidden;
			const u8 before = var8005ef20;
			EXPECT_EQ(chrHasLosToProp(s.g, cands[i]->prop), alone[i]) << "candidate " << i;
			EXPECT_EQ(walksSince(before), i == 0 ? 2 : 1) << "candidate " << i;
			EXPECT_EQ(s.g->hidden, gh);
			EXPECT_EQ(cands[i]->hidden, ch);
		}
		// Moved, the searcher gets its eye worked out again.
		s.g->prop->pos.x += 1;
		const u8 before = var8005ef20;
		EXPECT_EQ(chrHasLosToProp(s.g, north->prop), alone[1]);
		EXPECT_EQ(walksSince(before), 2);
		s.g->prop->pos.x -= 1;
		chrSightForgetEye();
		const u8 after = var8005ef20;
		chrHasLosToProp(s.g, near->prop);
		EXPECT_EQ(walksSince(after), 2) << "forgotten";
	}
	s.g->height = height;
}
