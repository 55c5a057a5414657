/*
 * The fog bracket on real pixels: on stage 0x2b (fog row 43, transition row
 * 943) three flat quads of one colour, drawn with a fog blender mode between
 * envStartFog and envStopFog under the view's perspective, at camera depths
 * a numpy reference (tests/fixtures/fog_ref.py) puts at fog factors 0,
 * about 128 and 255; their pixels are the reference's blends towards the
 * sky colour.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <string>

#include <nlohmann/json.hpp>

#include "fog_ref.h"
#include "game/env.h"
#include "game/player.h"
#include "gfx_gl_fixture.h"
#include "lib/gu.h"
#include "lib/vars.h"
#include "lib/vi.h"

using namespace gbi;

namespace {

const u8 kShade[3] = {200, 120, 40};

using fogref::fogRef;

/* The view's perspective for its depth range now: 60 degrees, square. */
struct View {
	Mtx proj;
	f32 m22, m32;

	View()
	{
		zrange zr;
		viGetZRange(&zr);
		u16 norm;
		guPerspective(&proj, &norm, 60.0f, 1.0f, zr.near, zr.far, 1.0f);
		f32 mf[4][4];
		guMtxL2F(mf, &proj);
		m22 = mf[2][2];
		m32 = mf[3][2];
	}
};

/* Quad i of three side by side (screen columns 16-80, 96-160, 176-240, rows 64-192) at camera depth d. */
void depthQuad(Vtx *v, int i, int d)
{
	const f32 half = (f32)d * tanf(30.0f * (f32)M_PI / 180.0f);
	auto x = [&](int px) { return (s16)lroundf(((f32)px / 128.0f - 1.0f) * half); };
	auto y = [&](int py) { return (s16)lroundf((1.0f - (f32)py / 128.0f) * half); };
	const int x0 = 16 + 80 * i, x1 = x0 + 64;
	v[0] = vtx(x(x0), y(64), (s16)-d);
	v[1] = vtx(x(x1), y(64), (s16)-d);
	v[2] = vtx(x(x1), y(192), (s16)-d);
	v[3] = vtx(x(x0), y(192), (s16)-d);
}

class EnvGl : public GfxGl {
protected:
	player pl = {};

	void SetUp() override
	{
		GfxGl::SetUp();
		if (IsSkipped()) {
			return;
		}
		g_Vars.currentplayer = &pl;
		g_Vars.currentplayerstats = &g_Vars.playerstats[0];
		g_Vars.playerstats[0].scale_bg2gfx = 1.0f;
		pl.visionmode = 3;
		g_Vars.stagenum = 0x2b;
		envChooseAndApply(g_Vars.stagenum, 0);
	}

	void TearDown() override
	{
		GfxGl::TearDown();
		g_Vars.currentplayer = nullptr;
		g_Vars.currentplayerstats = nullptr;
		envChooseAndApply(-1, 0);
	}

	/* One frame: the sky as background, the quads at depths inside the fog bracket. */
	const GlFrame &draw(const View &view, const std::vector<int> &depths)
	{
		static Vtx verts[3][4];
		static Gfx fog[8], stop[2];
		DisplayList dl = gfxGlBegin();
		dl.mtx(&view.proj, GBI_MTX_PROJECTION | GBI_MTX_LOAD);
		// The bracket's words as the background pass appends them.
		Gfx *end = envStartFog(fog, 0);
		*end = cmd(op(GBI_ENDDL), 0);
		end = envStopFog(stop);
		*end = cmd(op(GBI_ENDDL), 0);
		dl.call(fog);
		dl.setRenderMode(blender(3, 0, 0, 0, 3, 0, 0, 0)).combine1(ccPrimitive())
			.setPrimColor(kShade[0], kShade[1], kShade[2], 255);
		for (size_t i = 0; i < depths.size(); i++) {
			depthQuad(verts[i], (int)i, depths[i]);
			dl.vertices(0, 4, verts[i]).tri1(0, 1, 2).tri1(0, 2, 3);
		}
		dl.call(stop);
		return gfxGlRunFrame(dl);
	}
};

TEST_F(EnvGl, QuadsInFogBlendToTheSkyAsTheReferenceSays)
{
	ASSERT_EQ(g_FogEnabled, 1);
	ASSERT_EQ(g_Env.fogmin, 957);
	const View view;
	const nlohmann::json ref = fogRef({{"fogmin", g_Env.fogmin}, {"fogmax", g_Env.fogmax},
		{"sky", {g_Env.sky_r, g_Env.sky_g, g_Env.sky_b}}, {"shade", {kShade[0], kShade[1], kShade[2]}},
		{"m22", view.m22}, {"m32", view.m32}, {"targets", {0, 128, 255}}});
	const std::vector<int> depths = ref["depths"].get<std::vector<int>>();
	ASSERT_EQ(depths.size(), 3u);
	EXPECT_EQ(ref["fog"][0].get<int>(), 0);
	EXPECT_NEAR(ref["fog"][1].get<int>(), 128, 3);
	EXPECT_EQ(ref["fog"][2].get<int>(), 255);

	const GlFrame &f = draw(view, depths);
	for (int i = 0; i < 3; i++) {
		const auto c = ref["colour"][i].get<std::vector<int>>();
		EXPECT_TRUE(gfxGlPixelNear(f, 48 + 80 * i, 128, (u8)c[0], (u8)c[1], (u8)c[2], 3)) << "quad " << i;
	}
	EXPECT_TRUE(gfxGlPixelNear(f, 48 + 80 * 2, 128, 32, 16, 16, 3)) << "wholly fogged: the sky colour";
	EXPECT_TRUE(gfxGlPixelNear(f, 48, 128, kShade[0], kShade[1], kShade[2], 3)) << "in front of the fog";

	// The script's alternative sky: row 943's range and depth on the same middle quad.
	envApplyTransitionFrac(1.0f);
	const View after;
	const nlohmann::json ref943 = fogRef({{"fogmin", g_Env.fogmin}, {"fogmax", g_Env.fogmax},
		{"sky", {g_Env.sky_r, g_Env.sky_g, g_Env.sky_b}}, {"shade", {kShade[0], kShade[1], kShade[2]}},
		{"m22", after.m22}, {"m32", after.m32}, {"depths", depths}});
	EXPECT_NE(ref943["fog"][1].get<int>(), ref["fog"][1].get<int>());
	const GlFrame &f2 = draw(after, depths);
	const auto c = ref943["colour"][1].get<std::vector<int>>();
	EXPECT_TRUE(gfxGlPixelNear(f2, 128, 128, (u8)c[0], (u8)c[1], (u8)c[2], 3));
}

} // namespace
