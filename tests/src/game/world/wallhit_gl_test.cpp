/*
 * Wall hits on real pixels: a blood decal on a wall facing the camera, drawn
 * by the background hit draw through the renderer in an SDL2 window under
 * Xvfb, at the pixels its corners name; after its removal fades out, the wall
 * is bare again. With the stage's own texture tables a shot's decal draws its
 * texture: the spot's middle in its shade, its corners clear.
 */
#include "game/wallhit.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "gfx_gl_fixture.h"
#include "game/room.h"
#include "game/tex.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "prop_harness.h"

namespace {

/* Room 1 of four with a stage's wall-hit pool, in the fixture's pixel space (1 unit a pixel, y down). */
class WallhitGl : public GfxGl {
protected:
	void SetUp() override
	{
		GfxGl::SetUp();
		if (IsSkipped()) {
			return;
		}
		h = std::make_unique<qvtest::PropHarness>(4, 16, false, 256u << 10);
		h->setPlayers(1);
		g_Vars.stagenum = 0x26;
		g_Vars.coopplayernum = g_Vars.antiplayernum = -1;
		g_Vars.lvupdate240 = 4;
		g_BgRooms = bgrooms.data();
		var8005ef10[0] = 65536.0f;
		roomsReset();
		wallhitReset();
	}
	void TearDown() override
	{
		g_BgRooms = nullptr;
		// A stage reset's texture tables lie in the harness's pool.
		for (texstagetable &t : g_TexStageTables) {
			*t.global = nullptr;
		}
		g_TexWords = nullptr;
		g_TextureConfigSegment = nullptr;
		g_TexNumConfigs = 0;
		surfaceReset();
		h.reset();
		GfxGl::TearDown();
	}

	std::unique_ptr<qvtest::PropHarness> h;
	std::vector<bgroom> bgrooms = std::vector<bgroom>(4);
};

/* One frame: the background hits of room 1 over a cleared screen, texture perspective on as in the game's frames. */
const GlFrame &s_drawRoom(void)
{
	gbi::DisplayList dl = gfxGlBegin();
	dl.setOtherModeH(19, 1, GBI_H_TEXT_PERSP);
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
}

TEST_F(WallhitGl, AShotsDecalDrawsTheTextureOfTheStagesOwnTables)
{
	// The stage reset copies the built-in tables. A bullet's decal (texture 6, grey, no rotation), 24 x 24 pixels
	// centred on (128, 100): 3 pixels a texel of the 8 x 8 spot.
	texReset();
	ASSERT_NE(g_TexWallhitConfigs, nullptr);
	coord pos = {{{128, 100, 0}}};
	coord normal = {{{0, 0, -1}}};
	wallhitCreateWith20Args(&pos, &normal, nullptr, nullptr, nullptr, 6, 1, nullptr, nullptr, -1, 0, nullptr, 12, 12,
			255, 255, 0, 0, 0, 0);
	ASSERT_EQ(g_WallhitsNumSettled, 1);
	wallhitsTick();

	const GlFrame &shown = s_drawRoom();
	const GlPixel bare = shown.at(104, 100);
	// Inside, the shade: grey between the corners' colours.
	u8 lo = 255, hi = 0;
	for (const Col &c : g_ActiveWallhits->finalcolours) {
		lo = c.r < lo ? c.r : lo;
		hi = c.r > hi ? c.r : hi;
	}
	for (auto [x, y] : {std::pair{128, 100}, {117, 100}, {128, 89}, {139, 100}}) {
		const GlPixel p = shown.at(x, y);
		EXPECT_TRUE(p.r >= lo - 2 && p.r <= hi + 2 && p.g == p.r && p.b == p.r)
				<< x << "," << y << ": " << (int)p.r << " " << (int)p.g << " " << (int)p.b << " not in " << (int)lo
				<< ".." << (int)hi;
	}
	// The spot's corners are clear.
	for (auto [x, y] : {std::pair{117, 89}, {139, 89}, {117, 111}, {139, 111}}) {
		EXPECT_TRUE(gfxGlPixelNear(shown, x, y, bare.r, bare.g, bare.b, 8)) << x << "," << y;
	}
}
