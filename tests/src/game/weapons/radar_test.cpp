// The radar: blips by range and bearing with the rim's half alpha, the up,
// down and player shapes, the placement per split-screen layout, the team
// colours with outside team numbers, and the dead player's empty radar.
#include <gtest/gtest.h>

#include <vector>

#include "game/chr.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/radar.h"
#include "hud_fixture.h"
#include "lib/vars.h"

namespace {

// What one radar blip draws, as far as the tests check it: the rectangle count tells its shape and
// the colours stay in drawing order, outline before centre.
struct Blip {
	s32 rects = 0;
	s32 x0 = 0, y0 = 0; /* the first rectangle's upper-left corner, pixels */
	std::vector<u32> colours;
};

// Opcode 0xfa sets the primitive colour and 0xe4 draws a textured rectangle. Its upper-left corner
// is two 12-bit fields in quarter pixels, hence the division by 4.
Blip decode(const Gfx *start, const Gfx *end)
{
	Blip b;
	for (const Gfx *g = start; g < end; g++) {
		const u32 op = (u32)(g->words.w0 >> 24);
		if (op == 0xfa) {
			b.colours.push_back((u32)g->words.w1);
		} else if (op == 0xe4) {
			if (b.rects++ == 0) {
				b.x0 = (s32)((g->words.w1 >> 12) & 0xfff) / 4;
				b.y0 = (s32)(g->words.w1 & 0xfff) / 4;
			}
		}
	}
	return b;
}

// Player 0 owns the prop self and looks along angle 0, so a blip's place depends only on the
// offset passed in, and other stands for anyone else.
class Radar : public qvtest::HudTest {
protected:
	std::vector<Gfx> gfx = std::vector<Gfx>(4096);
	prop self{}, other{};

	void SetUp() override
	{
		HudTest::SetUp();
		g_Vars.players[0]->prop = &self;
		g_Vars.players[0]->vv_theta = 0;
		g_RadarX = 100;
		g_RadarY = 50;
	}

	// The colour goes in with a zero alpha byte, so the alpha read back is the one the radar
	// chose. The offset is a copy whose address is passed on.
	Blip dot(prop *p, coord d)
	{
		return decode(gfx.data(), radarDrawDot(gfx.data(), p, &d, 0x00ff0000, 0, 0));
	}
};

// 2000 units give 8 pixels, or 250 units a pixel. At that rate 5000 would give 20, but the blip is
// held at 16 and its alpha halves.
TEST_F(Radar, BlipsSitByRangeWithTheRimAtSixteenPixelsAndHalfAlpha)
{
	struct Case {
		coord d;
		s32 x, y; // the blip's centre
		u32 alpha;
	} cases[] = {
		{{{0, 0, 5000}}, 100, 50 - 16, 127},
		{{{0, 0, 2000}}, 100, 50 - 8, 255},
		{{{2000, 0, 0}}, 100 - 8, 50, 255}, // a quarter turn: sin(270 degrees)
		{{{0, 0, -100000}}, 100, 50 + 16, 127},
	};
	for (const Case &c : cases) {
		const Blip b = dot(&other, c.d);
		ASSERT_EQ(2, b.rects);
		EXPECT_EQ(c.x - 2, b.x0) << c.d.x << "," << c.d.z;
		EXPECT_EQ(c.y - 2, b.y0) << c.d.x << "," << c.d.z;
		ASSERT_EQ(2u, b.colours.size());
		EXPECT_EQ(c.alpha, b.colours[0] & 0xff) << "outline";
		EXPECT_EQ(0x00ff0000u | c.alpha, b.colours[1]) << "centre";
	}
}

TEST_F(Radar, ShapesByHeightAndForThePlayersOwnBlip)
{
	struct Case {
		prop *p;
		f32 y;
		s32 rects;
	} cases[] = {{&other, 300, 4}, {&other, 200, 2}, {&other, -300, 4}, {&self, 300, 6}, {&self, 0, 6}};
	for (const Case &c : cases) {
		EXPECT_EQ(c.rects, dot(c.p, {{{100, c.y, 100}}}).rects) << "height " << c.y;
	}
	// This is a global, so it is switched back on below for the tests that follow.
	g_RadarYIndicatorsEnabled = 0;
	EXPECT_EQ(2, dot(&other, {{{100, 300, 100}}}).rects) << "arrows off";
	g_RadarYIndicatorsEnabled = 1;
}

TEST_F(Radar, FourSplitScreenRadarsAreShiftedByPlayer)
{
	setPlayers(4);
	struct Case {
		s32 player, x, y;
	} cases[] = {{0, 320 - 34, 24}, {1, 320 - 48, 24}, {2, 320 - 34, 18}, {3, 320 - 48, 18}};
	for (const Case &c : cases) {
		setCurrentPlayerNum(c.player);
		radarPlace();
		EXPECT_EQ(c.x, g_RadarX) << c.player;
		EXPECT_EQ(c.y, g_RadarY) << c.player;
	}
	setCurrentPlayerNum(0);
}

TEST_F(Radar, TeamIndexesAndTheRadarOfADeadPlayer)
{
	EXPECT_EQ(0, radarGetTeamIndex(0));
	// Bits 3 and 6 are both set and the lower one decides.
	EXPECT_EQ(3, radarGetTeamIndex(0x08 | 0x40));
	EXPECT_EQ(0, radarGetTeamIndex(0x100)) << "only bits 0..7 name teams";

	player *p = g_Vars.players[0];
	p->devicesactive = 0x10; // the R-Tracker shows the radar in solo play
	p->isdead = 0;
	EXPECT_NE(gfx.data(), radarRender(gfx.data()));
	p->isdead = 1;
	// Getting the start pointer back means that no command was written.
	EXPECT_EQ(gfx.data(), radarRender(gfx.data()));
	p->isdead = 0;
	p->devicesactive = 0;
	EXPECT_EQ(gfx.data(), radarRender(gfx.data())) << "no device, no radar in solo play";
}

} // namespace
