/*
 * The sky and water of a view through a real camera: the corner case of
 * level, straight-down, straight-up and rolled views with their polygons'
 * points, colours blended to the sky colour at the horizon, lightning, the
 * lower box filled without water, x-ray and split-screen fills, the scroll's
 * wrap, the reach cap and the projection of sky vertices; the polygons of
 * random cameras against the numpy reference (tests/fixtures/sky_ref.py).
 */
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include <random>
#include <sstream>

#include "game/sky.h"
#include "game/tex.h"
#include "log_fixture.h"
#include "pyref.h"
#include "sky_fixture.h"

using qvtest::SkyCmd;
using qvtest::SkyEnv;

namespace {

class Sky : public qvtest::SkyTest {
protected:
	struct Block {
		std::vector<Vtx> vtx;
		std::vector<Col> col;
	};

	/* The geometry blocks of the list in order: their vertices and colours. */
	static std::vector<Block> blocks(const std::vector<SkyCmd> &cmds)
	{
		std::vector<Block> out;
		const Col *cols = nullptr;
		for (const SkyCmd &c : cmds) {
			if (c.op() == 0x07) {
				cols = (const Col *)c.w1;
			} else if (c.op() == 0x04) {
				const size_t n = (c.w0 & 0xffff) / 12;
				const Vtx *v = (const Vtx *)c.w1;
				out.push_back({std::vector<Vtx>(v, v + n), std::vector<Col>(cols, cols + n)});
			}
		}
		return out;
	}
};

// Each point of a polygon as the camera sees it: the sign of its world x and
// z, and whether it lies on the horizon (at the 300000 cap: 10000 after / 30).
struct Point {
	s32 xsign, zsign;
	bool far;
};

TEST_F(Sky, CameraOrientationsChooseTheCaseAndItsPoints)
{
	const Point nL = {-1, -1, false}, nR = {1, -1, false}, fL = {-1, -1, true}, fR = {1, -1, true};
	struct Case {
		const char *name;
		coord look, up;
		std::vector<Point> water, clouds;
	} cases[] = {
		// Level: water BR, BL, R, L; clouds TL, TR, L, R.
		{"level", {{{0, 0, -1}}}, {{{0, 1, 0}}}, {nR, nL, fR, fL}, {nL, nR, fL, fR}},
		// Straight down (top of the screen is -z): water TL, TR, BL, BR only.
		{"down", {{{0, -1, 0}}}, {{{0, 0, -1}}}, {{-1, -1, false}, {1, -1, false}, {-1, 1, false}, {1, 1, false}}, {}},
		{"up", {{{0, 1, 0}}}, {{{0, 0, 1}}}, {}, {{-1, 1, false}, {1, 1, false}, {-1, -1, false}, {1, -1, false}}},
		// Rolled: the screen's top is +x, its left side climbs. Water TR, BR, T, B; clouds BL, TL, B, T.
		{"rolled", {{{0, 0, -1}}}, {{{1, 0, 0}}}, {nR, nL, fR, fL}, {nL, nR, fL, fR}},
	};

	environmentIs({});
	for (const Case &c : cases) {
		camera({{{0, 0, 0}}}, c.look, c.up);
		const std::vector<Block> got = blocks(run(skyRender));
		const size_t expected = !c.water.empty() + !c.clouds.empty();
		ASSERT_EQ(expected, got.size()) << c.name;

		size_t b = 0;
		for (const std::vector<Point> *want : {&c.water, &c.clouds}) {
			if (want->empty()) {
				continue;
			}
			const Block &blk = got[b++];
			ASSERT_EQ(want->size(), blk.vtx.size()) << c.name;
			// Near points lie on their plane (height / 30); horizon points stop at the cap just off the horizon.
			const s16 sign = want == &c.water ? -1 : 1;
			for (size_t i = 0; i < want->size(); i++) {
				const Vtx &v = blk.vtx[i];
				const Point &p = (*want)[i];
				const f32 reach = sqrtf((f32)v.x * v.x + (f32)v.z * v.z);
				SCOPED_TRACE(std::string(c.name) + " point " + std::to_string(i));
				EXPECT_EQ(sign * (p.far ? 1 : 33), v.y);
				EXPECT_EQ(p.xsign, v.x > 0 ? 1 : -1);
				EXPECT_EQ(p.zsign, v.z > 0 ? 1 : -1);
				EXPECT_EQ(p.far, reach > 9000) << reach;
				EXPECT_EQ(4 * i, v.colour);
			}
		}
	}
}

TEST_F(Sky, ColoursBlendToTheSkyAtTheHorizonAndLightningWhitensOnlyClouds)
{
	environmentIs({});
	const Col sky = {40, 80, 120, 255};
	// (1 - sky / 255) x layer + sky, overhead (fraction 0).
	const Col cloud = {208, 182, 172, 255};
	const Col water = {124, 114, 225, 255};
	auto same = [](const Col &a, const Col &b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };

	for (s32 lightning : {0, 1}) {
		g_SkyLightningActive = lightning;
		// Pitched up 20 degrees: the top corners climb steeply enough to show the clouds' own colour.
		camera({{{0, 0, 0}}}, {{{0, 0.34202015f, -0.93969262f}}}, {{{0, 0.93969262f, 0.34202015f}}});
		std::vector<Block> got = blocks(run(skyRender));
		ASSERT_EQ(2u, got.size());
		const Block &w = got[0], &c = got[1];
		// The horizon points (the last two of each) take the sky colour; clouds TL and TR are overhead.
		EXPECT_TRUE(same(sky, w.col[2]) && same(sky, w.col[3])) << lightning;
		for (s32 i = 0; i < 4; i++) {
			EXPECT_TRUE(same(lightning ? Col{255, 255, 255, 255} : i < 2 ? cloud : sky, c.col[i])) << lightning << i;
		}

		camera({{{0, 0, 0}}}, {{{0, -1, 0}}}, {{{0, 0, -1}}});
		got = blocks(run(skyRender));
		ASSERT_EQ(1u, got.size());
		for (const Col &col : got[0].col) {
			EXPECT_TRUE(same(water, col)) << (int)col.r << " " << (int)col.g << " " << (int)col.b;
		}
	}
	g_SkyLightningActive = 0;
}

TEST_F(Sky, WithoutWaterTheLowerBoxIsFilledInTheSkyColour)
{
	SkyEnv e;
	e.water = false;
	environmentIs(e);
	const std::vector<SkyCmd> cmds = run(skyRender);

	EXPECT_EQ(1u, blocks(cmds).size()) << "the clouds alone are geometry";
	size_t fill = 0;
	while (fill < cmds.size() && cmds[fill].op() != 0xf6) {
		fill++;
	}
	ASSERT_LT(fill, cmds.size());
	ASSERT_GE(fill, 4u);
	EXPECT_EQ(0xba001402u, cmds[fill - 3].w0) << "fill cycle";
	EXPECT_EQ(0x00300000u, cmds[fill - 3].w1);
	EXPECT_EQ(0xb900031du, cmds[fill - 2].w0);
	EXPECT_EQ(0xba001301u, cmds[fill - 1].w0) << "perspective off";
	const u32 x1 = (cmds[fill].w1 >> 14) & 0x3ff, y1 = (cmds[fill].w1 >> 2) & 0x3ff;
	const u32 x2 = (cmds[fill].w0 >> 14) & 0x3ff, y2 = (cmds[fill].w0 >> 2) & 0x3ff;
	EXPECT_EQ(0u, x1);
	EXPECT_EQ(319u, x2);
	EXPECT_EQ(219u, y2);
	EXPECT_NEAR(109, (s32)y1, 2) << "from the horizon across the middle";
	EXPECT_EQ(0xf7000000u, cmds[0].w0);
	EXPECT_EQ(0x2a9f2a9fu, cmds[0].w1) << "the sky colour, 5551 twice";
	EXPECT_TRUE(has(cmds, 0xba001301u, 0x00080000u)) << "perspective back on";
}

TEST_F(Sky, PlainFillsInXrayAndWithoutCloudsPerViewport)
{
	auto fillrect = [](u32 x1, u32 y1, u32 x2, u32 y2) {
		return SkyCmd{0xf6000000u | x2 << 14 | y2 << 2, x1 << 14 | y1 << 2};
	};
	environmentIs({});
	g_Vars.currentplayer->visionmode = 1;
	std::vector<SkyCmd> cmds = run(skyRender);
	const std::vector<SkyCmd> xray = {
		{0xba001402u, 0x00300000u}, {0xf7000000u, 0x00010001u}, fillrect(0, 0, 319, 219), {0xe7000000u, 0}};
	ASSERT_EQ(xray.size(), cmds.size());
	for (size_t i = 0; i < xray.size(); i++) {
		EXPECT_EQ(xray[i].w0, cmds[i].w0) << i;
		EXPECT_EQ(xray[i].w1, cmds[i].w1) << i;
	}

	SkyEnv e;
	e.clouds = false;
	environmentIs(e);
	allocate({.count = 2});
	for (s32 i = 0; i < 2; i++) {
		setCurrentPlayerNum(i);
		player *p = g_Vars.currentplayer;
		p->visionmode = 3;
		p->viewleft = (s16)(160 * i);
		p->viewtop = 0;
		p->viewwidth = 160;
		p->viewheight = 220;
		cmds = run(skyRender);
		const std::vector<SkyCmd> split = {{0xe7000000u, 0}, {0xba001402u, 0x00300000u}, {0xf7000000u, 0x2a9f2a9fu},
			{0xb900031du, 0}, fillrect(160 * i, 0, 160 * i + 159, 219), {0xe7000000u, 0}};
		ASSERT_EQ(split.size(), cmds.size()) << i;
		for (size_t k = 0; k < split.size(); k++) {
			EXPECT_EQ(split[k].w0, cmds[k].w0) << i << "/" << k;
			EXPECT_EQ(split[k].w1, cmds[k].w1) << i << "/" << k;
		}
	}
}

TEST_F(Sky, ScrollWrapsOnceAndResetCalmsTheSky)
{
	g_SkyWindSpeed = 3;
	g_SkyLightningActive = 1;
	skyReset(0x22);
	EXPECT_EQ(1.0f, g_SkyWindSpeed);
	EXPECT_EQ(0, g_SkyLightningActive);

	g_SkyCloudOffset = 4095.9f;
	g_Vars.lvupdate60freal = 0.5f;
	skyTick();
	EXPECT_NEAR(0.4f, g_SkyCloudOffset, 1e-3);
	skyTick();
	EXPECT_NEAR(0.9f, g_SkyCloudOffset, 1e-3);
}

TEST_F(Sky, PlaneHitsStopAtTheReachCap)
{
	environmentIs({});
	struct Case {
		coord ray;
		s32 cloud, water;
		f32 cloudx, waterx; // hit x, when hit
		f32 cloudfrac;
	} cases[] = {
		{{{100, 0.001f, 0}}, 1, 0, 300000, 0, 1.0f},
		{{{100, 0, 0}}, 1, 1, 300000, 300000, 1.0f},          // level: both planes, at the cap
		{{{100, 100, 0}}, 1, 0, 1000, 0, 0.0f},               // 45 degrees up
		{{{100, -25, 0}}, 0, 1, 0, 4000, 1.5f},               // the fraction is written without a hit
	};
	for (const Case &c : cases) {
		coord ray = c.ray, hit = {}, whit = {};
		f32 frac = -1, wfrac = -1;
		EXPECT_EQ(c.cloud, skyIsScreenCornerInSky(&ray, &hit, &frac));
		EXPECT_EQ(c.water, skyIsCornerInWater(&ray, &whit, &wfrac));
		EXPECT_NEAR(c.cloudfrac, frac, 1e-3);
		if (c.cloud) {
			EXPECT_NEAR(c.cloudx, hit.x, c.cloudx * 1e-5);
		}
		if (c.water) {
			EXPECT_NEAR(c.waterx, whit.x, c.waterx * 1e-5);
		}
	}
}

TEST_F(Sky, VerticesProjectIntoQuarterPixelsWithClamps)
{
	SkyEnv e;
	e.height = 2;
	environmentIs(e);
	Mtxf m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
	struct Case {
		skyvtx3d in;
		f32 w; // m[3][3]
		f32 x, y, z;
	} cases[] = {
		{{0.5f, -0.25f, 0.5f, 2, 4, 1, 2, 3, 4}, 1, 960, 550 - 8, 766.5f},
		{{0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 640, 440 - 8, 511},           // w = 0: q = 32767
		{{10, 10, 100, 0, 0, 0, 0, 0, 0}, 0, 4090, -4090 - 8, 32767}, // clamped
		{{1, 1, 1, 0, 0, 0, 0, 0, 0}, -1, 4090, -4090 - 8, 32767},    // behind: q = 32767
	};
	for (const Case &c : cases) {
		m.m[3][3] = c.w;
		skyvtx3d in = c.in;
		skyvtx2d out;
		skyConvertVertex(&in, &m, 130, 65535, 32768, &out);
		EXPECT_NEAR(c.x, out.x, 1e-2);
		EXPECT_NEAR(c.y, out.y, 1e-2);
		EXPECT_NEAR(c.z, out.z, 1e-2);
		EXPECT_NEAR(in.s * 65535.0f / 65536.0f, out.s, 1e-4);
		EXPECT_NEAR(in.t * 0.5f, out.t, 1e-4);
		EXPECT_EQ((f32)in.r, out.r);
	}
}

TEST_F(Sky, TypesOutsideTheTextureTableDrawUntexturedWithOneWarningPerStage)
{
	textureconfig table[3] = {};
	textureconfig *savedtable = g_TexSkyWaterConfigs;
	g_TexSkyWaterConfigs = table;
	SkyEnv e;
	e.cloudstype = 3; // one past the table's three entries
	e.watertype = -1;
	environmentIs(e);
	skyReset(0x1d);
	g_Vars.stagenum = 0x1d;

	LogMark log;
	EXPECT_EQ(2u, blocks(run(skyRender)).size());
	EXPECT_EQ(2u, blocks(run(skyRender)).size());
	EXPECT_EQ(1u, log.matching("SKY: cloud or water type").size());
	skyReset(0x1d);
	run(skyRender);
	EXPECT_EQ(2u, log.matching("SKY: cloud or water type").size()) << "a new stage warns again";
	g_TexSkyWaterConfigs = savedtable;
}

TEST_F(Sky, RandomCamerasGiveTheReferencePolygons)
{
	struct Camera {
		coord pos, look, up;
	};
	std::mt19937 rng(77);
	std::uniform_real_distribution<f32> unit(-1, 1), height(-800, 800);
	std::vector<Camera> cams;
	std::vector<std::string> in;
	for (s32 i = 0; i < 40; i++) {
		coord look = {{{unit(rng), unit(rng), unit(rng)}}};
		coord side = {{{unit(rng), unit(rng), unit(rng)}}};
		// An up vector at right angles to the look (the camera's own up).
		const f32 ll = look.x * look.x + look.y * look.y + look.z * look.z;
		const f32 d = (side.x * look.x + side.y * look.y + side.z * look.z) / ll;
		coord up = {{{side.x - d * look.x, side.y - d * look.y, side.z - d * look.z}}};
		const f32 lu = sqrtf(up.x * up.x + up.y * up.y + up.z * up.z), lk = sqrtf(ll);
		if (lu < 0.1f || lk < 0.1f) {
			continue;
		}
		for (f32 *c : {&look.x, &look.y, &look.z}) {
			*c /= lk;
		}
		for (f32 *c : {&up.x, &up.y, &up.z}) {
			*c /= lu;
		}
		const Camera cam = {{{unit(rng) * 500, height(rng), unit(rng) * 500}}, look, up};
		cams.push_back(cam);
		std::ostringstream line;
		line.precision(9);
		for (const coord *c : {&cam.pos, &cam.look, &cam.up}) {
			line << c->x << " " << c->y << " " << c->z << " ";
		}
		line << 1000 << " " << -1000;
		in.push_back(line.str());
	}
	const auto ref = pyref::run("sky_ref.py", in);
	if (ref.empty()) {
		GTEST_SKIP() << "python3 with numpy is missing";
	}

	environmentIs({});
	std::vector<s32> seen(16);
	for (size_t i = 0; i < cams.size(); i++) {
		camera(cams[i].pos, cams[i].look, cams[i].up);
		const std::vector<Block> got = blocks(run(skyRender));
		const std::vector<double> &r = ref[i];
		const s32 caseindex = (s32)r[0];
		seen[caseindex]++;
		size_t at = 1, b = 0;
		for (const char *layer : {"water", "clouds"}) {
			const size_t n = (size_t)r[at++];
			if (n == 0) {
				continue;
			}
			ASSERT_LT(b, got.size()) << in[i] << " " << layer;
			const Block &blk = got[b++];
			ASSERT_EQ(n, blk.vtx.size()) << in[i] << " " << layer << " case " << caseindex;
			for (size_t k = 0; k < n; k++, at += 3) {
				const Vtx &v = blk.vtx[k];
				const s16 want[3] = {(s16)r[at], (s16)r[at + 1], (s16)r[at + 2]};
				EXPECT_NEAR(want[0], v.x, 1.5) << in[i] << " " << layer << " point " << k;
				EXPECT_NEAR(want[1], v.y, 1.5) << in[i] << " " << layer << " point " << k;
				EXPECT_NEAR(want[2], v.z, 1.5) << in[i] << " " << layer << " point " << k;
			}
		}
		EXPECT_EQ(b, got.size()) << in[i];
	}
	s32 kinds = 0;
	for (s32 n : seen) {
		kinds += n > 0;
	}
	EXPECT_GE(kinds, 5) << "the cameras reach several corner cases";
}

} // namespace
