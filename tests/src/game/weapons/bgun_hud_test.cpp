// The weapon HUD: the gauge's animation and units, the counts' formatting,
// the combat boost's bounds, and the frames and modes that draw nothing.
#include <gtest/gtest.h>

#include <limits.h>

#include <vector>

#include "game/bgun_hud.h"
#include "game/guntypes.h"
#include "game/player.h"
#include "hud_fixture.h"
#include "lib/vars.h"

namespace {

using qvtest::hudCalls;

class BgunHud : public qvtest::HudTest {
protected:
	std::vector<Gfx> gfx = std::vector<Gfx>(4096);

	/* Frames until the gauge settles on `remaining` of `capacity` in a gauge `height` high. */
	s32 settle(abmag *mag, s32 remaining, s32 capacity, s32 height)
	{
		s32 frames = 0;
		do {
			bgun0f0a9da8(mag, remaining, capacity, height);
			frames++;
		} while (mag->change != 0 && frames < 10000);
		bgun0f0a9da8(mag, remaining, capacity, height); // the settled frame clears the clock
		return frames;
	}

	/* The colours of the gauge's rectangles from the top, as drawn this frame. */
	std::vector<u32> draw(abmag *mag, s32 remaining, s32 capacity, s32 flip = 0)
	{
		Gfx *end = bgunDrawHudGauge(gfx.data(), 100, 100, 109, 157, mag, remaining, capacity, 0x00300080,
			0x00ff0040, flip);
		std::vector<std::pair<s32, u32>> rects;
		u32 prim = 0;
		for (const Gfx *g = gfx.data(); g < end; g++) {
			const u32 op = (u32)(g->words.w0 >> 24);
			if (op == 0xfa) {
				prim = (u32)g->words.w1;
			} else if (op == 0xf6) {
				rects.emplace_back((s32)(g->words.w1 & 0xfff), prim);
			}
		}
		std::sort(rects.begin(), rects.end());
		std::vector<u32> colours;
		for (auto &r : rects) {
			colours.push_back(r.second);
		}
		return colours;
	}
};

TEST_F(BgunHud, GaugeAnimationTimesFollowTheDropAndThePixelScale)
{
	g_Vars.lvupdate60 = 1;
	struct Case {
		s32 from, to, capacity, frames, ref;
	} cases[] = {
		{6, 5, 6, 32, 5},   // one shot: 256 / 8
		{5, 6, 6, 43, 6},   // one round loaded at speed 6
		{30, 29, 30, 0, 55},   // pixels: 29 of 30 in 57
		{199, 198, 200, 32, 56}, // the same pixel count still moves one pixel
		{0, 30, 30, 0, 57}, // 30 rounds fill all 57 pixels
		{0, 1, 30, 0, 1},   // one round shows at least one pixel
	};
	for (const Case &c : cases) {
		abmag mag = {};
		settle(&mag, c.from, c.capacity, 57);
		const s32 frames = settle(&mag, c.to, c.capacity, 57);
		if (c.frames) {
			EXPECT_EQ(c.frames, frames) << c.from << " -> " << c.to << " of " << c.capacity;
		}
		EXPECT_EQ(c.ref, mag.ref) << c.from << " -> " << c.to << " of " << c.capacity;
	}

	// A drop of five runs at speed 18.
	abmag mag = {};
	settle(&mag, 6, 6, 57);
	bgun0f0a9da8(&mag, 1, 6, 57);
	EXPECT_EQ(-5, mag.change);
	EXPECT_EQ(18, mag.timer60);
}

TEST_F(BgunHud, TheShotUnitFadesFromFullToEmptyAtTheTop)
{
	abmag mag = {};
	settle(&mag, 6, 6, 57);
	std::vector<u32> full = draw(&mag, 6, 6);
	ASSERT_EQ(6u, full.size()) << "units of 9 pixels are drawn one by one";
	for (u32 c : full) {
		EXPECT_EQ(0x00ff0040u, c);
	}
	std::vector<u32> mid = draw(&mag, 5, 6);
	EXPECT_NE(0x00ff0040u, mid[0]) << "the top unit starts fading";
	EXPECT_NE(0x00300080u, mid[0]);
	for (s32 i = 0; i < 40; i++) {
		draw(&mag, 5, 6);
	}
	std::vector<u32> after = draw(&mag, 5, 6);
	EXPECT_EQ(0x00300080u, after[0]) << "the fired unit is empty";
	for (size_t i = 1; i < after.size(); i++) {
		EXPECT_EQ(0x00ff0040u, after[i]) << i;
	}
	// Flipped (the reserve), the full units sit at the top: the emptied one is at the bottom.
	abmag res = {};
	settle(&res, 5, 6, 57);
	std::vector<u32> flipped = draw(&res, 5, 6, 1);
	EXPECT_EQ(0x00300080u, flipped.back());
	EXPECT_EQ(0x00ff0040u, flipped.front());
}

TEST_F(BgunHud, CountsFormatEveryIntegerAndTheBoostStaysInItsBounds)
{
	for (s32 v : {0, 7, -1, INT_MAX, INT_MIN}) {
		Gfx *end = bgunDrawHudInteger(gfx.data(), v, 200, 0, 150, 0, 0x00ff00a0);
		EXPECT_GT(end, gfx.data()) << v;
	}

	g_Vars.speedpilltime = 0;
	g_Vars.speedpillwant = 0;
	hudCalls().sounds.clear();
	bgunAddBoost(12000);
	bgunAddBoost(12000);
	EXPECT_EQ(18000, g_Vars.speedpilltime);
	EXPECT_EQ((std::vector<s32>{1481}), hudCalls().sounds) << "the start sound only when no boost was on";
	hudCalls().slowmotion = 1;
	bgunApplyBoost();
	EXPECT_EQ(16800, g_Vars.speedpilltime) << "a slow-motion mode shortens the boost";
	bgunRevertBoost();
	EXPECT_EQ(18000, g_Vars.speedpilltime);
	hudCalls().slowmotion = 0;
	bgunSubtractBoost(20000);
	EXPECT_EQ(0, g_Vars.speedpilltime);
	EXPECT_EQ(0u, g_Vars.speedpillwant);

	g_Vars.speedpilltime = 5;
	g_Vars.speedpillwant = 1;
	g_Vars.speedpillon = 1;
	g_Vars.lvupdate60 = 3;
	bgunTickBoost();
	bgunTickBoost();
	EXPECT_EQ(0, g_Vars.speedpilltime);
	EXPECT_EQ(0u, g_Vars.speedpillwant);
	g_Vars.speedpillon = 0;
	g_Vars.lvupdate60 = 1;
}

TEST_F(BgunHud, NothingIsDrawnEarlyInTheStageWhileDeadOrInPassiveMode)
{
	player *p = g_Vars.players[0];
	struct Case {
		s32 frame;
		s32 dead;
		bool passive;
		bool draws;
	} cases[] = {{4, 0, false, false}, {5, 0, false, true}, {100, 1, false, false}, {100, 0, true, false}};
	for (const Case &c : cases) {
		g_Vars.lvframenum = c.frame;
		p->isdead = c.dead;
		p->gunctrl.passivemode = c.passive;
		EXPECT_EQ(c.draws, bgunDrawHud(gfx.data()) != gfx.data()) << "frame " << c.frame;
	}
	p->isdead = 0;
	p->gunctrl.passivemode = 0;
	g_Vars.lvframenum = 0;
}

} // namespace
