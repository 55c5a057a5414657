/*
 * Wall hits on real pixels: a blood decal on a wall facing the camera, drawn
 * by the background hit draw through the renderer in an SDL2 window under
 * Xvfb, at the pixels its corners name; after its removal fades out, the wall
 * is bare again.
 */
#include "game/wallhit.h"

#include <vector>

#include <gtest/gtest.h>

#include "gfx_gl_fixture.h"
#include "game/room.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "prop_harness.h"

namespace {

class WallhitGl : public GfxGl {};

/* One frame: the background hits of room 1 over a cleared screen. */
const GlFrame &s_drawRoom(void)
{
	gbi::DisplayList dl = gfxGlBegin();
	std::vector<Gfx> hits(256);
	Gfx *end = wallhitRenderBgHits(1, hits.data());
	for (Gfx *g = hits.data(); g < end; g++) {
		dl.add(*g);
	}
	return gfxGlRunFrame(dl);
}

} // namespace

TEST_F(WallhitGl, BloodDecalShowsAtItsCornersAndFadesAfterRemoval)
{
	qvtest::PropHarness h(4, 16, false, 256u << 10);
	h.setPlayers(1);
	g_Vars.stagenum = 0x26;
	g_Vars.coopplayernum = g_Vars.antiplayernum = -1;
	g_Vars.lvupdate240 = 4;
	std::vector<bgroom> bgrooms(4);
	g_BgRooms = bgrooms.data();
	var8005ef10[0] = 65536.0f;
	roomsReset();
	wallhitReset();

	// Blood keeps the given rotation: a 40 x 24 pixel quad centred on (128, 100). The fixture's pixel space
	// runs y down, so a wall facing its camera has normal -z (the draw culls back faces).
	coord pos = {{{128, 100, 0}}};
	coord normal = {{{0, 0, -1}}};
	wallhitCreateWith20Args(&pos, &normal, nullptr, nullptr, nullptr, 9, 1, nullptr, nullptr, -1, 0, nullptr, 20, 12,
			255, 255, 0, 0, 0, 0);
	ASSERT_EQ(g_WallhitsNumSettled, 1);
	wallhitsTick();

	const GlFrame shown = s_drawRoom();
	const Col c = g_ActiveWallhits->finalcolours[0];
	const GlPixel bare = shown.at(104, 100); // left of the decal
	for (auto [x, y] : {std::pair{128, 100}, {110, 90}, {146, 110}}) {
		EXPECT_TRUE(gfxGlPixelNear(shown, x, y, c.r, c.g, c.b, 4)) << x << "," << y;
	}
	EXPECT_TRUE(gfxGlPixelNear(shown, 128, 116, bare.r, bare.g, bare.b, 0)) << "below the decal";
	EXPECT_FALSE(gfxGlPixelNear(shown, 128, 100, bare.r, bare.g, bare.b, 8));

	wallhitFade(g_ActiveWallhits, 30);
	for (s32 i = 0; i < 40 && g_WallhitsNumUsed > 0; i++) {
		wallhitsTick();
	}
	EXPECT_EQ(g_WallhitsNumFree, g_WallhitsMax);
	const GlFrame &gone = s_drawRoom();
	EXPECT_TRUE(gfxGlPixelNear(gone, 128, 100, bare.r, bare.g, bare.b, 0));
	g_BgRooms = nullptr;
}
