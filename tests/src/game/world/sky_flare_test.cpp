/*
 * Suns, flares and overexposure: the edge fade and the eight probes of a sun
 * in view, a sun just outside, the flare timer, the gates, the glow's
 * commands; sources adding as perpendicular vectors, the wash's ramp, tints
 * and hand-over; the orbs' fade, the dazzle's single-frame rule, teleport
 * flares behind the camera and in matches.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "game/bgrender.h"
#include "game/eyespy.h"
#include "game/sky.h"
#include "game/zbuf.h"
#include "sky_fixture.h"

using qvtest::SkyCmd;
using qvtest::SkyEnv;

namespace {

// The answer that the replaced line-of-sight test gives and the number of times it was asked.
// clearLists puts them back to 1 and 0.
s32 s_LosResult = 1;
s32 s_LosCalls = 0;

} // namespace

// The linker's wrap option sends calls of shotTestLos here, so a test decides whether the view to
// a sun is blocked without any stage geometry.
extern "C" s32 __wrap_shotTestLos(coord *gunpos2d, coord *gundir2d, coord *gunpos3d, coord *gundir3d, coord *endpos3d)
{
	(void)gunpos2d, (void)gundir2d, (void)gunpos3d, (void)gundir3d, (void)endpos3d;
	s_LosCalls++;
	return s_LosResult;
}

namespace {

class SkyFlare : public qvtest::SkyTest {
protected:
	Mtxf identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
	std::vector<u16> zbuf = std::vector<u16>(ZBUF_WIDTH * ZBUF_HEIGHT);
	u16 *savedzbuf = nullptr;

	void SetUp() override
	{
		SkyTest::SetUp();
		// Screen x = (x / z + 1) x 160, y = (-y / z + 1) x 110 with these matrices.
		camSetWorldToScreenMtxf(&identity);
		camSetMtxF1754(&identity);
		// The z-buffer pointer is a global shared with other tests, so the old value is kept for
		// TearDown to restore.
		savedzbuf = g_ZbufPtr1;
		g_ZbufPtr1 = zbuf.data();
		g_ZbufWidth = ZBUF_WIDTH;
		g_ZbufHeight = ZBUF_HEIGHT;
		clearLists();
	}
	void TearDown() override
	{
		g_ZbufPtr1 = savedzbuf;
		SkyTest::TearDown();
	}

	// Probes are written into list 0 while the results of the earlier frame are read from list 1.
	// Tests that set timers, probes or the line of sight must do it after this call, which wipes
	// them.
	static void clearLists()
	{
		g_ArtifactsWriteIndex = 0;
		g_ArtifactsFrontIndex = 1;
		for (auto &list : g_Artifacts) {
			for (artifact &a : list) {
				a = {};
				a.type = 7; // a sentinel the probes must overwrite or keep
				a.visiblelos = 0x1234;
			}
		}
		for (s32 i = 0; i < 4; i++) {
			g_SunFlareTimers240[i] = 0;
			g_SunAlphaFracs[i] = 0;
		}
		s_LosResult = 1;
		s_LosCalls = 0;
	}

	/* A sun whose centre lands on screen pixel (x, y) at depth 100. */
	static sun sunAt(f32 x, f32 y, s16 size = 20)
	{
		sun s = {};
		s.lens_flare = 1;
		s.red = 255;
		s.green = 204;
		s.blue = 102;
		// This undoes the projection above: x = 200 gives (200 / 160 - 1) x 100 = 25, and (25 /
		// 100 + 1) x 160 leads back to 200. The y axis has its sign turned because screen y grows
		// downwards.
		s.pos[0] = (x / 160.0f - 1.0f) * 100.0f;
		s.pos[1] = -(y / 110.0f - 1.0f) * 100.0f;
		s.pos[2] = 100;
		s.texture_size = size;
		s.orb_size = 40;
		return s;
	}
	void sunsAre(std::vector<sun> list)
	{
		SkyEnv e;
		e.suns = std::move(list);
		environmentIs(e);
	}
	// Fills the earlier frame's eight entries of one sun, with the first count of them seen and
	// the rest hidden. Each sun owns eight entries in a row, starting at sunindex x 8.
	static void frontVisible(s32 sunindex, s32 count)
	{
		for (s32 i = 0; i < 8; i++) {
			artifact &a = g_Artifacts[g_ArtifactsFrontIndex][sunindex * 8 + i];
			a.type = 1;
			a.visiblelos = i < count ? 0xfffc : 0;
		}
	}
	std::vector<SkyCmd> suns(s32 xray = 0)
	{
		return collect(skyRenderSuns(gdl.data(), xray));
	}
	// Collects the colour words of the 0xfb commands. A sun's glow sets one and a flare sets
	// seven, so the tests count these to tell how much was drawn.
	static std::vector<u32> envColours(const std::vector<SkyCmd> &cmds)
	{
		std::vector<u32> out;
		for (const SkyCmd &c : cmds) {
			if (c.op() == 0xfb) {
				out.push_back((u32)c.w1);
			}
		}
		return out;
	}
};

TEST_F(SkyFlare, SunsInViewFadeAtTheEdgesAndPlantEightProbes)
{
	static const s32 offsets[8][2] = {{-7, 1}, {-5, -3}, {-3, 5}, {-1, -7}, {1, 7}, {3, -5}, {5, 3}, {7, -1}};
	// Alpha is (distance to the nearest edge - 1) / 15, held between 0 and 1: 3 pixels give 2/15,
	// 5 pixels give 4/15, and the middle of the view gives 1. The half pixels keep rounding from
	// moving a centre to the next pixel.
	struct Case {
		f32 x, y, alpha;
	} cases[] = {
		{3.5f, 110.5f, 2.0f / 15}, // 3 pixels inside the left edge
		{160.5f, 110.5f, 1},
		{0.5f, 50.5f, 0},
		{316.5f, 110.5f, 2.0f / 15}, // 319 - 316 = 3 inside the right edge
		{160.5f, 5.5f, 4.0f / 15},
	};
	for (const Case &c : cases) {
		clearLists();
		sunsAre({sunAt(c.x, c.y)});
		suns();
		SCOPED_TRACE(c.x);
		EXPECT_NEAR(c.alpha, g_SunAlphaFracs[0], 1e-5);
		const s32 xi = (s32)c.x, yi = (s32)c.y;
		for (s32 j = 0; j < 8; j++) {
			const artifact &a = g_Artifacts[0][j];
			const s32 x = xi + offsets[j][0], y = yi + offsets[j][1];
			// The view is 320 x 220. With the centre at x = 3, the probe at offset -7 lands on -4,
			// so its entry has to keep the sentinel.
			if (x < 0 || x >= 320 || y < 0 || y >= 220) {
				EXPECT_EQ(7, a.type) << "a probe outside the view keeps the entry " << j;
				EXPECT_EQ(0x1234, a.visiblelos);
				continue;
			}
			EXPECT_EQ(1, a.type) << j;
			EXPECT_EQ(0xfffc, a.visiblelos) << j;
			EXPECT_EQ(x, a.screenx) << j;
			EXPECT_EQ(y, a.screeny) << j;
			// The entry stores the address of the probe's own z-buffer value, in rows of 320.
			EXPECT_EQ(zbuf.data() + x + y * 320, a.zbufptr) << j;
		}
		EXPECT_EQ(7, g_Artifacts[0][8].type) << "the next sun's entries are untouched";
	}

	clearLists();
	// The blocked answer is set after clearLists, which would turn it back to 1.
	s_LosResult = 0;
	sunsAre({sunAt(160.5f, 110.5f)});
	suns();
	// One line-of-sight test is made for each of the eight probes.
	EXPECT_EQ(8, s_LosCalls);
	EXPECT_EQ(0, g_Artifacts[0][3].visiblelos) << "a blocked line of sight";
}

TEST_F(SkyFlare, FlareTimerAdvancesTwiceWhileSeenAndResetsOtherwise)
{
	// The timer starts at 10 and a seen sun adds twice the frame's 4 steps, giving 18. A sun with
	// no visible probes, or with its centre outside the view, goes back to 0 even if its glow is
	// still drawn.
	struct Case {
		const char *name;
		f32 x;
		s32 visible;
		s32 timer;
		bool drawn, probes;
	} cases[] = {
		{"seen", 160, 8, 10 + 2 * 4, true, true},
		{"hidden by the earlier probes", 160, 0, 0, true, true},
		{"just outside, within the glow", -2, 8, 0, true, false},
		{"beyond the glow", -30, 8, 0, false, false},
	};
	for (const Case &c : cases) {
		clearLists();
		sunsAre({sunAt(c.x, 110)});
		frontVisible(0, c.visible);
		g_SunFlareTimers240[0] = 10;
		const std::vector<SkyCmd> cmds = suns();
		EXPECT_EQ(c.timer, g_SunFlareTimers240[0]) << c.name;
		EXPECT_EQ(c.drawn, !envColours(cmds).empty()) << c.name;
		EXPECT_EQ(c.probes, g_Artifacts[0][4].type == 1) << c.name;
	}
}

TEST_F(SkyFlare, GlowCommandsAndGates)
{
	sunsAre({sunAt(160, 110)});
	std::vector<SkyCmd> cmds = suns();
	EXPECT_EQ(std::vector<u32>{0xffcc66ffu}, envColours(cmds)) << "the sun's colour at full alpha";
	// Each command is looked up by itself, so this checks that the state commands are there but
	// not their order.
	for (const SkyCmd want : std::vector<SkyCmd>{{0xba001402u, 0}, {0xba000602u, 0xc0}, {0xb900031du, 0x005041c8u},
			 {0xba001301u, 0}, {0xb9000002u, 0}, {0xba001001u, 0}, {0xba000903u, 0xc00}, {0xba000e02u, 0},
			 {0xba000c02u, 0x2000}, {0xfc50d2a1u, 0xffa7ffffu}, {0xba000602u, 0x40}, {0xba001301u, 0x80000},
			 {0xba001001u, 0x10000}}) {
		EXPECT_TRUE(has(cmds, want.w0, want.w1)) << std::hex << want.w0 << "/" << want.w1;
	}

	// X-ray keeps the world position and draws nothing; matches and a missing z-buffer draw nothing.
	EXPECT_TRUE(suns(1).empty());
	EXPECT_EQ(100, g_SunPositions[0].z);
	// Each gate is opened again before the next one is tried, so an empty list can only come from
	// the gate under test.
	g_Vars.mplayerisrunning = 1;
	EXPECT_TRUE(suns().empty());
	g_Vars.mplayerisrunning = 0;
	g_ZbufPtr1 = nullptr;
	EXPECT_TRUE(suns().empty());
	g_ZbufPtr1 = zbuf.data();

	// A mod's fourth sun is left out; the first three draw.
	sunsAre({sunAt(40, 110), sunAt(120, 110), sunAt(200, 110), sunAt(280, 110)});
	cmds = suns();
	EXPECT_EQ(3u, envColours(cmds).size());
}

TEST_F(SkyFlare, GroupIntensityCountsVisibleSunProbes)
{
	// The fraction is the number of matching entries out of eight, so 5 give 0.625. An entry must
	// have type 1 and visiblelos 0xfffc: one entry of type 2 leaves 7/8, and 0xfffb counts as
	// hidden.
	struct Case {
		s32 visible;
		u16 othertype;
		f32 frac;
	} cases[] = {{8, 1, 1.0f}, {5, 1, 0.625f}, {8, 2, 0.875f}, {0, 1, 0}};
	for (const Case &c : cases) {
		artifact a[8] = {};
		for (s32 i = 0; i < 8; i++) {
			a[i].type = i == 7 ? c.othertype : 1;
			a[i].visiblelos = i < c.visible ? 0xfffc : 0xfffb;
		}
		EXPECT_EQ(c.frac, skyGetArtifactGroupIntensityFrac(a)) << c.visible;
	}
}

TEST_F(SkyFlare, SourcesAddAsPerpendicularVectorsUpToTheCap)
{
	// A new source joins as the root of the sum of squares, cut down: 100 and 100 give 141. The
	// total stops at 204, which 150 and 150 (212) already pass, as does a single 300.
	struct Case {
		std::vector<s32> adds;
		s32 total;
	} cases[] = {{{100, 100}, 141}, {{150, 150, 150}, 204}, {{3, 4}, 5}, {{0}, 0}, {{300}, 204}};
	player *p = g_Vars.currentplayer;
	for (const Case &c : cases) {
		p->overexposurered = p->overexposuregreen = p->overexposureblue = 0;
		for (s32 v : c.adds) {
			skySetOverexposure(v, 0, v);
		}
		EXPECT_EQ(c.total, p->overexposurered);
		EXPECT_EQ(0, p->overexposuregreen);
		EXPECT_EQ(c.total, p->overexposureblue);
	}
}

TEST_F(SkyFlare, WashMovesByEightAFrameAndHandsOver)
{
	struct Case {
		std::vector<s32> sources, shown;
	} cases[] = {
		{{120, 120, 120, 120}, {8, 16, 24, 32}},
		{{120, 0, 0}, {8, 0, 0}},
		{{5, 5}, {5, 5}},
	};
	player *p = g_Vars.currentplayer;
	for (const Case &c : cases) {
		p->prevoverexposurered = p->overexposurered = 0;
		for (size_t f = 0; f < c.sources.size(); f++) {
			// The source is added again on every frame because drawing the wash clears the sum.
			// The shown value moves towards it by at most 8, so 120 shows 8, 16, 24, 32, while 5
			// is reached at once and 8 drops straight to 0.
			skySetOverexposure(c.sources[f], 0, 0);
			run(skyRenderOverexposure);
			EXPECT_EQ(c.shown[f], p->prevoverexposurered) << "frame " << f;
			EXPECT_EQ(0, p->overexposurered);
		}
	}
}

TEST_F(SkyFlare, WashWordsCarryTheDeviceTints)
{
	eyespy spy = {};
	// Without a device the colour keeps the ratio of 200, 100 and 50 with the strongest raised to
	// 255, which gives ff, 7f and 3f. Devices change only these three bytes and not the alpha, and
	// they have no effect while inhibited or when the player is dead.
	struct Case {
		const char *name;
		u32 active, inhibit;
		bool dead, cutscene, eyespy;
		u32 colour; // 0: no wash
	} cases[] = {
		{"plain", 0, 0, false, false, false, 0xff7f3f74u},
		{"night vision", 0x1, 0, false, false, false, 0x7f5f1f74u},
		{"infra-red", 0x8, 0, false, false, false, 0xbf3f1f74u},
		{"night vision inhibited", 0x1, 0x1, false, false, false, 0xff7f3f74u},
		{"dead with night vision", 0x1, 0, true, false, false, 0xff7f3f74u},
		{"cutscene", 0, 0, false, true, false, 0},
		{"eyespy", 0x1, 0, false, false, true, 0},
	};
	player *p = g_Vars.currentplayer;
	for (const Case &c : cases) {
		p->devicesactive = c.active;
		p->devicesinhibit = c.inhibit;
		p->isdead = c.dead;
		g_Vars.tickmode = c.cutscene ? 6 : 0;
		spy.active = c.eyespy;
		p->eyespy = &spy;
		// The shown and the new values are equal, so the ramp has nothing to move and the wash has
		// its full strength on this first frame.
		p->prevoverexposurered = p->overexposurered = 200;
		p->prevoverexposuregreen = p->overexposuregreen = 100;
		p->prevoverexposureblue = p->overexposureblue = 50;
		const std::vector<SkyCmd> cmds = run(skyRenderOverexposure);
		// Keeps the last 0xfa colour, or 0 if the wash was not drawn.
		u32 colour = 0;
		for (const SkyCmd &cmd : cmds) {
			colour = cmd.op() == 0xfa ? (u32)cmd.w1 : colour;
		}
		EXPECT_EQ(c.colour, colour) << c.name << std::hex << " " << colour;
		// The full-view rectangle of 320 x 220 is filled only with a wash. The restoring command
		// and the hand-over below happen even when a cutscene or the eyespy suppresses it.
		EXPECT_EQ(c.colour != 0, has(cmds, 0xf6000000u | 320u << 14 | 220u << 2, 0)) << c.name;
		EXPECT_TRUE(has(cmds, 0xba000602u, 0x40)) << c.name;
		EXPECT_EQ(200, p->prevoverexposurered) << c.name << ": handed over";
		EXPECT_EQ(0, p->overexposurered) << c.name;
	}
	// The eyespy is a local, so the player must not keep a pointer to it after the test.
	p->eyespy = nullptr;
	g_Vars.tickmode = 0;
}

TEST_F(SkyFlare, OrbsFadeWithTheTimerAndOnlyALastingLightDazzles)
{
	// An orb fades in over the first 30 units, so 3 gives 25 and 15 gives 127 of 255. It is full
	// at 60, down to 191 at 180 and to 127 at 270, and is still 127 at 1000. The dazzle needs a
	// timer greater than the frame's own step: 3 against 4 and 60 against 60 add nothing.
	struct Case {
		s32 timer, lvupdate240;
		u32 orbalpha; // orb 0 (alpha byte 0xff) at full alpha fraction
		s32 dazzle;   // overexposure added at the view's centre
	} cases[] = {
		{15, 4, 127, 153}, {60, 4, 255, 153}, {180, 4, 191, 153}, {270, 4, 127, 153}, {1000, 4, 127, 153},
		{3, 4, 25, 0}, {60, 60, 255, 0},
	};
	player *p = g_Vars.currentplayer;
	for (const Case &c : cases) {
		g_Vars.lvupdate240 = c.lvupdate240;
		p->overexposurered = 0;
		const std::vector<SkyCmd> cmds = collect(skyRenderFlare(gdl.data(), 160, 110, 1, 40, c.timer, 1));
		const std::vector<u32> colours = envColours(cmds);
		ASSERT_EQ(7u, colours.size()) << "the glare and six orbs";
		EXPECT_EQ(0xffffffffu, colours[0]);
		EXPECT_EQ(0xff99ff00u | c.orbalpha, colours[1]) << c.timer;
		EXPECT_EQ(c.dazzle, p->overexposurered) << c.timer;
	}

	// Away from the centre a lasting light still adds a tenth; half alpha halves the glare.
	p->overexposurered = 0;
	// The last case leaves lvupdate240 at 60, so a timer of 100 still counts as a lasting light.
	const std::vector<u32> colours = envColours(collect(skyRenderFlare(gdl.data(), 10, 10, 1, 40, 100, 0.5f)));
	EXPECT_EQ(12, p->overexposurered);
	EXPECT_EQ(0xffffff7fu, colours[0]);
}

TEST_F(SkyFlare, TeleportFlaresShowInMatchesAndNotBehindTheCamera)
{
	// The camera 500 in front of the (empty) destination pad, at the origin.
	Mtxf back = identity;
	// Every point is moved 500 along z: z = 0 lands at depth 500 and z = -600 at -100, behind the
	// camera. At depth 500, x = 5000 projects to (10 + 1) x 160 = 1760, far outside the view.
	back.m[3][2] = 500;
	camSetWorldToScreenMtxf(&back);
	EXPECT_TRUE(collect(skyRenderTeleportFlare(gdl.data(), 0, 0, -600, 100, 1)).empty()) << "behind the camera";
	EXPECT_TRUE(collect(skyRenderTeleportFlare(gdl.data(), 5000, 0, 0, 100, 1)).empty()) << "outside the view";
	EXPECT_FALSE(collect(skyRenderTeleportFlare(gdl.data(), 0, 0, 0, 100, 1)).empty());

	sun s = sunAt(160, 110);
	sunsAre({s});
	// skyRenderSuns does not run here, so the position, screen place, alpha and visible probes it
	// would leave for skyRenderArtifacts are filled in by hand.
	g_SunPositions[0] = {{{0, 0, 100}}};
	g_SunScreenXPositions[0] = 160;
	g_SunScreenYPositions[0] = 110;
	g_SunAlphaFracs[0] = 1;
	frontVisible(0, 8);
	player *p = g_Vars.currentplayer;
	p->teleportstate = 2;
	p->teleporttime = 24;
	struct Case {
		// Outside a match the sun's flare and five teleport flares are drawn. In a match the sun's
		// flare drops out and the five remain.
		u32 match;
		size_t flares;
	} cases[] = {{0, 6}, {1, 5}};
	for (const Case &c : cases) {
		g_Vars.mplayerisrunning = c.match;
		const std::vector<u32> colours = envColours(collect(skyRenderArtifacts(gdl.data())));
		// A flare sets seven colours, one for the glare and six for the orbs, so six flares give
		// 42 and five give 35.
		EXPECT_EQ(7 * c.flares, colours.size()) << "match " << c.match;
	}
	p->teleportstate = 0;
	g_Vars.mplayerisrunning = 0;
	EXPECT_EQ(7u, envColours(collect(skyRenderArtifacts(gdl.data()))).size()) << "the sun's flare alone";
}

} // namespace
