// Shot spread of characters by weapon and mode, the law of the random
// factor (Kolmogorov-Smirnov against its exact distribution), and the
// noise a gun makes, the walking bob and the slide.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "game/bgun_shot.h"
#include "lib/rng.h"
#include "lib/vi.h"
#include "weapon_player_test.h"

namespace {

constexpr s32 GUN = WEAPON_CYCLONE;

class Spread : public qvtest::WeaponTest {
protected:
	f32 savedFov = 60.0f;

	void SetUp() override
	{
		WeaponTest::SetUp();
		savedFov = viGetFovY();
		viSetFovY(60.0f);
		set.gun(GUN, 1, 0);
		spread(GUN, 2.0f);
		set.aim(GUN).flags = 4;
		p->c_scalex = 1.0f;
		p->c_scaley = 1.0f;
		rngSetSeed(1234);
	}
	void TearDown() override
	{
		viSetFovY(savedFov);
		WeaponTest::TearDown();
	}
	void spread(s32 num, f32 s)
	{
		((weaponfunc_shoot *)set.weapons[num]->functions[0])->spread = s;
	}
	/* The tangents of the widest deviation seen in x and y over n shots straight ahead. */
	std::pair<f32, f32> widest(s32 n, s32 burst, s32 crouch, s32 dual)
	{
		f32 mx = 0.0f, my = 0.0f;
		for (s32 i = 0; i < n; i++) {
			coord d = {{{0, 0, -1}}};
			bgunCalculateBotShotSpread(&d, GUN, 0, burst, crouch, dual);
			mx = std::max(mx, fabsf(d.x / d.z));
			my = std::max(my, fabsf(d.y / d.z));
		}
		return {mx, my};
	}
};

TEST_F(Spread, BoundsByMode)
{
	// Spread 2 at a 60 degree view is 4; the factor stays below one half.
	const struct {
		const char *name;
		s32 burst, crouch, dual;
		f32 bound;
	} cases[] = {
		{"standing", 0, 1, 0, 2.0f},
		{"accurate single shot", 1, 1, 0, 0.5f},
		{"squatting", 0, 0, 0, 1.0f},
		{"dual wielding", 0, 1, 1, 3.0f},
		{"squatting dual single shot", 1, 0, 1, 0.375f},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const auto [mx, my] = widest(4000, c.burst, c.crouch, c.dual);
		EXPECT_LT(mx, c.bound);
		EXPECT_LT(my, c.bound);
		// The widest of 4000 shots comes near the bound (a wrong mode factor is at least 1.5 times off).
		EXPECT_GT(mx, 0.7f * c.bound);
		EXPECT_GT(my, 0.7f * c.bound);
	}
}

TEST_F(Spread, WeaponWithoutShootingFunctionOrRecordFlies)
{
	set.add(WEAPON_GRENADE);
	set.func(WEAPON_GRENADE, 0, 2);
	for (s32 weapon : {(s32)WEAPON_GRENADE, 200}) {
		coord d = {{{0.6f, 0, -0.8f}}};
		bgunCalculateBotShotSpread(&d, weapon, 0, 0, 1, 0);
		EXPECT_NEAR(d.x, 0.6f, 1e-5f);
		EXPECT_NEAR(d.z, -0.8f, 1e-5f);
	}
	// A record from a mod with a non-finite spread shoots straight.
	spread(GUN, NAN);
	coord d = {{{0, 0, -1}}};
	bgunCalculateBotShotSpread(&d, GUN, 0, 0, 1, 0);
	EXPECT_NEAR(d.z, -1.0f, 1e-6f);
}

TEST_F(Spread, FactorFollowsTheProductOfUniformsLaw)
{
	// |(r1 - 0.5) r2| has the distribution function 2x - 2x ln(2x) on (0, 0.5].
	spread(GUN, 0.5f); // 0.5 x 120 / 60 = 1: the tangent is the factor itself
	std::vector<double> xs;
	for (s32 i = 0; i < 10000; i++) {
		coord d = {{{0, 0, -1}}};
		bgunCalculateBotShotSpread(&d, GUN, 0, 0, 1, 0);
		xs.push_back(fabs(d.x / d.z));
	}
	std::sort(xs.begin(), xs.end());
	double dmax = 0;
	for (size_t i = 0; i < xs.size(); i++) {
		const double x = xs[i];
		const double f = x > 0 ? 2 * x - 2 * x * log(2 * x) : 0;
		dmax = std::max({dmax, fabs(f - (double)i / xs.size()), fabs(f - (double)(i + 1) / xs.size())});
	}
	// Critical value at the 0.1 % level: 1.95 / sqrt(n).
	EXPECT_LT(dmax, 1.95 / sqrt((double)xs.size()));
	// A plain uniform factor would be far off.
	double du = 0;
	for (size_t i = 0; i < xs.size(); i++) {
		du = std::max(du, fabs(2 * xs[i] - (double)i / xs.size()));
	}
	EXPECT_GT(du, 0.1);
}

TEST_F(Spread, LastShotAndShotsToTake)
{
	coord pos = {{{1, 2, 3}}}, dir = {{{0, 0, -1}}};
	bgunSetLastShootInfo(&pos, &dir, 1);
	EXPECT_EQ(p->hands[1].lastdirvalid, 1);
	EXPECT_FLOAT_EQ(p->hands[1].lastshootpos.y, 2.0f);
	EXPECT_FLOAT_EQ(p->hands[1].lastshootdir.z, -1.0f);
	p->hands[0].shotstotake = 3;
	EXPECT_EQ(bgunGetShotsToTake(0), 3);
}

TEST_F(Spread, NoiseGrowsWhileFiringAndDecaysToTheMinimum)
{
	noisesettings &n = set.noiseStore.emplace_back();
	n = {10.0f, 100.0f, 4.0f, 2.0f, 5.0f};
	set.weapons[GUN]->functions[0]->noisesettings = &n;
	p->hands[0].gset.weaponnum = GUN;
	p->gunctrl.weaponnum = GUN;
	p->hands[0].inuse = 1;
	p->hands[0].noiseradius = 10.0f;
	g_Vars.lvupdate60freal = 1.0f;
	p->hands[0].firing = 1;
	for (s32 i = 0; i < 60; i++) {
		bgunDecreaseNoiseRadius();
	}
	const f32 loud = bgunGetNoiseRadius(0);
	EXPECT_GT(loud, 50.0f);
	EXPECT_LE(loud, 100.0f);
	p->hands[0].firing = 0;
	// One quiet frame: the larger of the two decays.
	bgunDecreaseNoiseRadius();
	const f32 expect = loud - std::max(4.0f / 120.0f, (loud - 10.0f) / 300.0f);
	EXPECT_NEAR(bgunGetNoiseRadius(0), expect, 1e-4f);
	for (s32 i = 0; i < 6000; i++) {
		bgunDecreaseNoiseRadius();
	}
	EXPECT_FLOAT_EQ(bgunGetNoiseRadius(0), 10.0f);
}

TEST_F(Spread, WalkingBobAndSlide)
{
	bgunSetAdjustPos(3.1415927f / 2);
	EXPECT_NEAR(p->hands[0].adjustpos.z, 5.0f, 1e-3f);
	EXPECT_NEAR(p->hands[1].adjustpos.z, 5.0f, 1e-3f);

	((weaponfunc_shoot *)set.weapons[GUN]->functions[0])->slidemax = 8.0f;
	hand &h = p->hands[0];
	h.gset.weaponnum = GUN;
	h.loadedammo[0] = 5;
	h.animmode = 0;
	h.animload = -1;
	g_Vars.lvupdate60freal = 1.0f;
	bgunStartSlide(0);
	std::vector<f32> travel;
	for (s32 i = 0; i < 5; i++) {
		bgunUpdateSlide(0);
		travel.push_back(h.slidetrans);
	}
	// Out in four frames, clamped, then back by a sixth per frame once the animation allows.
	EXPECT_FLOAT_EQ(travel[0], 2.0f);
	EXPECT_FLOAT_EQ(travel[3], 8.0f);
	EXPECT_EQ(h.slideinc, 0);
	EXPECT_NEAR(travel[4], 8.0f - 8.0f / 6.0f, 1e-5f);
}

} // namespace
