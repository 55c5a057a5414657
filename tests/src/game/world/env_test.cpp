/*
 * Fog environments: the rows stages choose, transitions, the fog bracket's
 * words and the fog queries, against the table and a numpy reference of the
 * formulas (tests/fixtures/fog_ref.py).
 */
#include <gtest/gtest.h>

#include <float.h>
#include <stdio.h>

#include <string>

#include <nlohmann/json.hpp>

#include "fog_ref.h"
#include "game/env.h"
#include "game/player.h"
#include "game/prop.h"
#include "gbi.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "log_fixture.h"

namespace {

using fogref::fogRef;

// The tests choose an environment by stage number and then read back what that left in shared
// state: g_Env, the fog switch, the view's depth range and the transition ends. Transitions, fog
// words and fog queries work on the environment last chosen, so each test chooses a stage before
// calling them. The fixture lends g_Vars a player and a matrix for the length of one test and
// chooses stage -1 afterwards.
struct Cmd {
	u32 w0, w1;
};

// Copies the half-open range from..to, matching envStartFog, which returns the position after the
// last command it appended. Both words are cut to 32 bits so that they compare with the expected
// values whatever the width of the native fields.
std::vector<Cmd> commands(Gfx *from, Gfx *to)
{
	std::vector<Cmd> out;
	for (Gfx *g = from; g < to; g++) {
		out.push_back({(u32)g->words.w0, (u32)g->words.w1});
	}
	return out;
}

class Env : public testing::Test {
protected:
	// The player and matrix are members because g_Vars and the player hold pointers to them until
	// TearDown.
	player pl = {};
	Mtxf w2s = {};

	void SetUp() override
	{
		g_Vars.currentplayer = &pl;
		g_Vars.currentplayerstats = &g_Vars.playerstats[0];
		g_Vars.playerstats[0].scale_bg2gfx = 1.0f;
		// Vision mode 1 makes the fog queries answer as if there were no fog, so the tests start
		// from another mode.
		pl.visionmode = 3;
		pl.worldtoscreenmtx = &w2s;
		// An identity matrix is the starting point; the reference comparison replaces its first
		// row.
		for (int i = 0; i < 4; i++) {
			w2s.m[i][i] = 1.0f;
		}
	}

	void TearDown() override
	{
		g_Vars.currentplayer = nullptr;
		g_Vars.currentplayerstats = nullptr;
		// The environment is global, so choosing again here keeps one test's fog and sky from
		// reaching the next.
		envChooseAndApply(-1, 0);
	}

	// Asks for the range on each call, so a value read after a transition shows the new depths.
	static zrange zr()
	{
		zrange z;
		viGetZRange(&z);
		return z;
	}
};

// [SECTION] choosing

TEST_F(Env, StagesChooseTheirRowsAndUnknownStagesTheDefault)
{
	struct Case {
		s32 stage;
		s32 fog;
		f32 near, far;
		u8 sky[3];
		u8 clouds, water, numsuns;
		f32 cloudsscale, waterscale;
		bool fade;
	} cases[] = {
		{43, 1, 2, 2000, {32, 16, 16}, 1, 0, 0, 5000, -1000, true},
		{28, 1, 15, 10000, {155, 45, 30}, 1, 0, 1, 1500, -5000, false},
		{26, 0, 15, 10000, {16, 48, 96}, 1, 1, 0, 3000, -150, false},
		{42, 0, 15, 10000, {101, 101, 255}, 0, 0, 3, 5000, 0, false},
		{1, 0, 15, 10000, {0, 16, 64}, 0, 0, 0, 5000, 0, false},      // in neither table
		{0x5a, 0, 15, 10000, {0, 16, 64}, 0, 0, 0, 5000, 0, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.stage);
		envChooseAndApply(c.stage, 0);
		EXPECT_EQ(g_FogEnabled, c.fog);
		EXPECT_FLOAT_EQ(zr().near, c.near);
		EXPECT_FLOAT_EQ(zr().far, c.far);
		const environment *e = envGetCurrent();
		EXPECT_EQ(e, &g_Env);
		EXPECT_EQ(e->sky_r, c.sky[0]);
		EXPECT_EQ(e->sky_g, c.sky[1]);
		EXPECT_EQ(e->sky_b, c.sky[2]);
		EXPECT_FLOAT_EQ(e->skyredfrac, c.sky[0] / 255.0f);
		EXPECT_FLOAT_EQ(e->skybluefrac, c.sky[2] / 255.0f);
		EXPECT_EQ(e->clouds_enabled, c.clouds);
		EXPECT_EQ(e->water_enabled, c.water);
		EXPECT_EQ(e->numsuns, c.numsuns);
		// The sun pointer and the count must agree: null exactly when there are no suns.
		EXPECT_EQ(e->suns != nullptr, c.numsuns > 0);
		EXPECT_FLOAT_EQ(e->clouds_scale, c.cloudsscale);
		EXPECT_FLOAT_EQ(e->water_scale, c.waterscale);
		EXPECT_EQ(envGetDistFadeSettings() != nullptr, c.fade);
		// With FLT_MAX as the limit, no finite distance lies beyond the fog.
		if (!c.fog) {
			EXPECT_EQ(g_EnvFogMax, FLT_MAX) << "no fog, no fog distance";
		}
	}

	envChooseAndApply(42, 0);
	EXPECT_EQ(g_Env.suns[1].texture_size, 25);
	EXPECT_EQ(g_Env.suns[2].orb_size, 36);
	envChooseAndApply(43, 0);
	EXPECT_FLOAT_EQ(envGetDistFadeSettings()->xluperc, 3055.0f);
	EXPECT_FLOAT_EQ(g_Env.clouds_height, 20.0f);
	EXPECT_FLOAT_EQ(g_Env.water_r, 0.0f);
	EXPECT_FLOAT_EQ(g_Env.water_b, 255.0f);
}

TEST_F(Env, AStageListedTwiceInTheNoFogTableUsesTheLaterRow)
{
	// Row 8 is stage 26; make the last real row a second stage 26.
	nofogenvironment saved = g_NoFogEnvironments[ENV_NUM_NOFOG_ROWS - 2];
	// Index ENV_NUM_NOFOG_ROWS - 2 is used because the last row is the terminator; overwriting
	// that would leave the table without its end.
	g_NoFogEnvironments[ENV_NUM_NOFOG_ROWS - 2].stage = 26;
	envChooseAndApply(26, 0);
	// The shared table is put back straight after the choice; the checks below read g_Env and the
	// depth range, not the row.
	g_NoFogEnvironments[ENV_NUM_NOFOG_ROWS - 2] = saved;
	EXPECT_EQ(g_Env.sky_b, 60) << "the row of stage 76";
	EXPECT_FLOAT_EQ(zr().far, 20000.0f);
}

// The fog range of stage 43 is still in g_Env after stage 26 is chosen, so fogmin and fogmax alone
// do not tell whether fog is on; g_FogEnabled does.
TEST_F(Env, ANoFogRowKeepsTheFogRangeAndSwitchesFogOff)
{
	envChooseAndApply(43, 0);
	envChooseAndApply(26, 0);
	EXPECT_EQ(g_FogEnabled, 0);
	EXPECT_EQ(g_Env.fogmin, 957);
	EXPECT_EQ(g_Env.fogmax, 1000);
}

// [SECTION] transitions

TEST_F(Env, HalfwayFromRow43TowardsRow943BlendsDepthFogAndSkyOnly)
{
	envChooseAndApply(43, 0);
	ASSERT_EQ(g_EnvTransitionFrom->stage, 43);
	ASSERT_EQ(g_EnvTransitionTo->stage, 943);
	// Halfway values: far (2000 + 8000) / 2 = 5000 and fogmin (957 + 991) / 2 = 974.
	envApplyTransitionFrac(0.5f);
	EXPECT_FLOAT_EQ(zr().near, 2.0f);
	EXPECT_FLOAT_EQ(zr().far, 5000.0f);
	EXPECT_EQ(g_Env.fogmin, 974);
	EXPECT_EQ(g_Env.fogmax, 1000);
	EXPECT_EQ(g_Env.sky_r, 32);
	EXPECT_EQ(g_Env.sky_g, 16);
	EXPECT_EQ(g_Env.sky_b, 16);
	// The from-row's suns, clouds, water and distance fade, not row 943's.
	EXPECT_FLOAT_EQ(g_Env.clouds_height, 20.0f);
	ASSERT_NE(envGetDistFadeSettings(), nullptr);
	EXPECT_FLOAT_EQ(envGetDistFadeSettings()->opaperc, 2500.0f);
	EXPECT_FLOAT_EQ(envGetDistFadeSettings()->refdist, 750.0f);
	EXPECT_EQ(g_Env.numsuns, 0);

	// A fraction counts from the original row, not from the last blend: going from 0.5 to 1 gives
	// row 943's far of 8000 exactly.
	envApplyTransitionFrac(1.0f);
	EXPECT_FLOAT_EQ(zr().far, 8000.0f);
	EXPECT_EQ(g_Env.fogmin, 991);
	EXPECT_EQ(g_EnvTransitionFrom->stage, 43) << "the ends stay for later fractions";
}

TEST_F(Env, SkyChannelsOfABlendRoundDownToMultiplesOfEight)
{
	// Row 28 blends towards row 33 (sky 155,45,30 -> 45,62,96).
	envChooseAndApply(28, 0);
	// At 0.3 the channels come to 122, 50 and 49 before rounding, and to 120, 48 and 48 after. A
	// direct choice is not rounded: stage 28 keeps its red of 155.
	envApplyTransitionFrac(0.3f);
	EXPECT_EQ(g_Env.sky_r, (u8)((s32)(155 + (45 - 155) * 0.3f) & ~7));
	EXPECT_EQ(g_Env.sky_g, (u8)((s32)(45 + (62 - 45) * 0.3f) & ~7));
	EXPECT_EQ(g_Env.sky_b, (u8)((s32)(30 + (96 - 30) * 0.3f) & ~7));
	EXPECT_EQ(g_Env.sky_r % 8, 0);
}

TEST_F(Env, ATransitionWithoutAFogRowAfterItChangesNothingAndWarnsOnce)
{
	struct Case {
		s32 stage;
		const char *why;
	} cases[] = {{26, "a no-fog environment"}, {400, "the last fog row: only the terminator follows"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.why);
		envChooseAndApply(c.stage, 0);
		const environment before = g_Env;
		const zrange zbefore = zr();
		// The mark is set anew for each case, so the two calls below must warn once between them,
		// and the second stage must warn again despite the first one's warning.
		LogMark mark;
		envApplyTransitionFrac(1.0f);
		envApplyTransitionFrac(0.5f);
		// Comparing the whole structure catches a partial blend in any field, not just in the fog
		// range.
		EXPECT_EQ(memcmp(&before, &g_Env, sizeof(g_Env)), 0);
		EXPECT_FLOAT_EQ(zr().far, zbefore.far);
		EXPECT_EQ(mark.count("ENV: fog transition"), 1u);
	}
}

// [SECTION] fog commands

TEST_F(Env, Row28GivesTheGoldenFogWords)
{
	envChooseAndApply(28, 0);
	Gfx buf[8] = {};
	Gfx *end = envStartFog(buf, 0);
	const std::vector<Cmd> got = commands(buf, end);
	ASSERT_EQ(got.size(), 4u);
	// The first command's second word is the sky colour with full alpha: 9b, 2d, 1e are 155, 45,
	// 30. The next command packs the multiplier in the high half and the offset in the low half,
	// so -21077 appears as adab.
	const Cmd want[4] = {
		{0xf8000000u, 0x9b2d1effu},
		{0xbc000008u, 0x5355adabu}, // 128000 / 6 = 21333; (500 - 994) * 256 / 6 = -21077
		{0xb7000000u, 0x00010000u},
		{0xba000402u, 0x00000020u},
	};
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(got[i].w0, want[i].w0) << i;
		EXPECT_EQ(got[i].w1, want[i].w1) << i;
	}
	const nlohmann::json ref = fogRef({{"fogmin", 994}, {"fogmax", 1000}, {"sky", {155, 45, 30}}});
	EXPECT_EQ(got[1].w1, ref["words"][1].get<u32>());
	EXPECT_EQ(got[0].w1, ref["fogcolour"].get<u32>());
	// The translucent pass gets the same bracket.
	Gfx buf2[8] = {};
	EXPECT_EQ(envStartFog(buf2, 1) - buf2, 4);
	// Both buffers began zeroed and are compared to their full length, so a stray write past the
	// fourth command would show as well.
	EXPECT_EQ(memcmp(buf, buf2, sizeof(buf)), 0);

	// This overwrites the start of buf, so it must follow the comparison with buf2.
	end = envStopFog(buf);
	ASSERT_EQ(end - buf, 1);
	EXPECT_EQ((u32)buf[0].words.w0, 0xb6000000u);
	EXPECT_EQ((u32)buf[0].words.w1, 0x00010000u);
}

TEST_F(Env, FogWordsOfNarrowRangesMatchTheConsolesBits)
{
	// A multiplier past 16 bits loses its high bits as the console's did.
	envChooseAndApply(43, 0);
	// For width 1 the multiplier is 128000, or 0x1f400, of which 0xf400 is kept.
	for (s32 width : {1, 2, 7, 43, 200}) {
		g_Env.fogmin = 990;
		g_Env.fogmax = 990 + width;
		Gfx buf[8] = {};
		ASSERT_EQ(envStartFog(buf, 0) - buf, 4) << width;
		const nlohmann::json ref = fogRef({{"fogmin", 990}, {"fogmax", 990 + width}, {"sky", {32, 16, 16}}});
		EXPECT_EQ((u32)buf[1].words.w1, ref["words"][1].get<u32>()) << width;
	}
}

TEST_F(Env, FogOffOrAnEmptyRangeAppendsNothingAndShadesNothing)
{
	prop pr = {};
	pr.z = 500.0f;
	// The -1 values show whether the shade query wrote anything.
	f32 out[4] = {-1, -1, -1, -1};
	coord far = {{{0, 0, 1e9f}}};

	envChooseAndApply(26, 0); // fog off
	Gfx buf[8];
	EXPECT_EQ(envStartFog(buf, 0), buf);
	// Starting and stopping must agree: when no fog was started, no command to end it is appended
	// either.
	EXPECT_EQ(envStopFog(buf), buf);
	EXPECT_EQ(envIsPosInFogMaxDistance(&far, 0.0f), 1);
	EXPECT_EQ(envGetObjShadeMode(&pr, out), 2);
	EXPECT_EQ(out[3], -1.0f) << "nothing written";

	// The editor may leave the range empty or crossed: no division by its width.
	envChooseAndApply(43, 0);
	// fogmin is 957 here, so 957 gives a width of 0 and 900 a width of -57.
	for (s32 max : {957, 900}) {
		SCOPED_TRACE(max);
		g_Env.fogmax = max;
		// The tick sees the edited range too, so it must also cope with a width of 0.
		envTick();
		EXPECT_EQ(envStartFog(buf, 0), buf);
		EXPECT_EQ(envStopFog(buf), buf);
		EXPECT_EQ(envGetObjShadeMode(&pr, out), 2);
	}
}

// [SECTION] queries

TEST_F(Env, FogDistancesAndQueriesAgreeWithTheReference)
{
	struct Case {
		s32 stage;
		f32 scale;
	} cases[] = {{43, 1.0f}, {43, 2.5f}, {33, 1.0f}, {44, 1.0f}};
	// The camera at (100, 20, -50) with a first matrix row along (0.6, 0, 0.8).
	pl.cam_pos = {{{100, 20, -50}}};
	// 0.6² + 0.8² = 1, so the row has unit length and adds no scale of its own.
	w2s.m[0][0] = 0.6f;
	w2s.m[0][1] = 0.0f;
	w2s.m[0][2] = 0.8f;
	const std::vector<std::vector<f32>> positions = {{100, 20, 1000}, {900, 0, 3000}, {-2000, 0, 9000}, {5000, 0, 12000}};
	const std::vector<f32> depths = {-10, 3, 50, 400, 1500, 1900, 4000, 14000};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.stage);
		// The scale is set before the stage is chosen, so that anything the choice works out from
		// it uses this case's value.
		g_Vars.playerstats[0].scale_bg2gfx = c.scale;
		envChooseAndApply(c.stage, 0);
		const nlohmann::json ref = fogRef({{"fogmin", g_Env.fogmin}, {"fogmax", g_Env.fogmax}, {"sky", {0, 0, 0}},
			{"znear", zr().near}, {"zfar", zr().far}, {"scale", c.scale}, {"points", depths},
			{"positions", positions}, {"campos", {100, 20, -50}}, {"row0", {0.6, 0.0, 0.8}}});
		// The tolerance is relative, a thousandth of the distance, because the limits differ
		// widely between stages.
		EXPECT_NEAR(g_EnvFogMax, ref["fogmax"].get<double>(), 1e-3 * ref["fogmax"].get<double>());
		EXPECT_NEAR(envGetSquaredFogMax(), g_EnvFogMax * g_EnvFogMax, 1.0f);
		for (size_t i = 0; i < depths.size(); i++) {
			prop pr = {};
			pr.z = depths[i];
			f32 out[4] = {};
			const s32 mode = envGetObjShadeMode(&pr, out);
			EXPECT_EQ(mode, ref["shade"][i][0].get<s32>()) << "depth " << depths[i];
			// Mode 2 means no fog shading and leaves out untouched, so the colour and blend are
			// compared for the other modes alone.
			if (mode != 2) {
				EXPECT_NEAR(out[3], ref["shade"][i][1].get<double>(), 1e-4) << "depth " << depths[i];
				EXPECT_FLOAT_EQ(out[0], g_Env.skyredfrac);
			}
		}
		for (size_t i = 0; i < positions.size(); i++) {
			coord pos = {{{positions[i][0], positions[i][1], positions[i][2]}}};
			EXPECT_EQ(envIsPosInFogMaxDistance(&pos, 0.0f), ref["inrange"][i].get<s32>()) << "position " << i;
		}
	}

	// X-ray vision sees through fog.
	pl.visionmode = 1;
	coord far = {{{0, 0, 1e9f}}};
	prop pr = {};
	// The last case's stage is still chosen here, so mode 2 comes from the vision mode and not
	// from a stage without fog.
	pr.z = 5000.0f;
	f32 out[4];
	EXPECT_EQ(envIsPosInFogMaxDistance(&far, 0.0f), 1);
	EXPECT_EQ(envGetObjShadeMode(&pr, out), 2);
}

TEST_F(Env, ATolerancePushesTheFogLimitOut)
{
	envChooseAndApply(43, 0); // fog ends at 2000
	pl.cam_pos = {{{0, 0, 0}}};
	coord pos = {{{2100, 0, 0}}};
	EXPECT_EQ(envIsPosInFogMaxDistance(&pos, 0.0f), 0);
	// The point is 100 past the limit of 2000; a tolerance of 150 covers that.
	EXPECT_EQ(envIsPosInFogMaxDistance(&pos, 150.0f), 1);
}

} // namespace
