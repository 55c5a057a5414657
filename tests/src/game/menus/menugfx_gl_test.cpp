// Menu backgrounds on real pixels: the renderer in an SDL2 window under Xvfb.
// A checkerboard captured into the 40 x 30 framebuffer and shown as the
// blur background is smoother with the same mean colour; the gradient's
// rows show its three colours; the HUD piece's part 1 is drawn where its
// projected point says, worked out here from the view alone.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "gfx_gl_fixture.h"
#include "gfx_pc.h"
#include "game/bgsvc.h"
#include "game/gfx.h"
#include "game/menu.h"
#include "game/menugfx.h"
#include "game/menumodel.h"
#include "game/player.h"
#include "game/tex.h"
#include "game/text.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "model_env.h"
#include "stage_heap_fixture.h"

namespace {

class MenuGfxGl : public GfxGl {
protected:
	static inline u8 *s_Heap;
	std::vector<Gfx> buf = std::vector<Gfx>(8192);

	static void SetUpTestSuite()
	{
		g_MempHeapSize = 64u * 1024 * 1024;
		s_Heap = (u8 *)calloc(1, g_MempHeapSize);
		g_MempHeap = s_Heap;
	}
	static void TearDownTestSuite()
	{
		free(s_Heap);
		s_Heap = nullptr;
	}
	void SetUp() override
	{
		GfxGl::SetUp();
		mempInit();
		mempSetHeap(g_MempHeap, g_MempHeapSize);
		mempResetPool(MEMPOOL_STAGE);
		gfxReset();
		viSetSize(GFX_GL_SIZE, GFX_GL_SIZE);
		g_TexFilter2D = 0;
		g_ScaleX = 1;
		memset(&g_Blend, 0, sizeof(g_Blend));
	}

	/* The fixture's pixel projection with menu vertices (tenths of a pixel). */
	template <typename Draw>
	const GlFrame &frame(Draw draw)
	{
		static const float tenths[4][4] = {{0.1f, 0, 0, 0}, {0, 0.1f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
		static const Mtx mv = gbi::mtxFromFloat(tenths);
		gbi::DisplayList dl = gfxGlBegin();
		dl.mtx(&mv, GBI_MTX_LOAD);
		Gfx *end = draw(buf.data());
		for (Gfx *p = buf.data(); p < end; p++) {
			dl.add(*p);
		}
		return gfxGlRunFrame(dl);
	}
};

struct Stats {
	double mean[3] = {0, 0, 0};
	double neighbour = 0; /* mean absolute difference to the right-hand neighbour */
};

Stats stats(const GlFrame &f, int x0, int y0, int x1, int y1)
{
	Stats s;
	int n = 0;
	for (int y = y0; y < y1; y++) {
		for (int x = x0; x < x1; x++) {
			const GlPixel p = f.at(x, y), q = f.at(x + 1, y);
			s.mean[0] += p.r;
			s.mean[1] += p.g;
			s.mean[2] += p.b;
			s.neighbour += abs(p.r - q.r) + abs(p.g - q.g) + abs(p.b - q.b);
			n++;
		}
	}
	for (double &m : s.mean) {
		m /= n;
	}
	s.neighbour /= n;
	return s;
}

TEST_F(MenuGfxGl, CapturedCheckerboardShowsBlurredWithItsMeanColour)
{
	g_MenuBlurFb = gfx_create_framebuffer(40, 30, 1, 0);
	g_MenuScreenFb = gfx_create_framebuffer(0, 0, 0, 1);
	ASSERT_GT(g_MenuBlurFb, 0);

	// Squares of 16 pixels: white and dark grey.
	const GlFrame &board = frame([](Gfx *g) {
		g = text0f153628(g);
		for (int y = 0; y < GFX_GL_SIZE; y += 16) {
			for (int x = 0; x < GFX_GL_SIZE; x += 16) {
				const u32 c = ((x ^ y) & 16) ? 0xF0F0F0FF : 0x202020FF;
				g = text0f153a34(g, x, y, x + 16, y + 16, c);
			}
		}
		return text0f153780(g);
	});
	const Stats before = stats(board, 16, 16, 240, 240);
	ASSERT_GT(before.neighbour, 10.0) << "the board is drawn";

	// The frame's screenshot step: the picture into the 40 x 30 framebuffer
	// (after the fixture's frame it is in the back buffer).
	gfx_copy_framebuffer(g_MenuBlurFb, 0, -1, -1, true);
	g_MenuBlurDone = 0;

	const GlFrame &blurred = frame([](Gfx *g) { return menugfxRenderBgBlur(g, 0xFFFFFFFF, 0, 0); });
	EXPECT_EQ(g_MenuBlurDone, 1);
	const Stats after = stats(blurred, 16, 16, 240, 240);
	EXPECT_LT(after.neighbour, before.neighbour * 0.5);
	for (int c = 0; c < 3; c++) {
		EXPECT_NEAR(after.mean[c], before.mean[c], 16.0) << c;
	}
}

TEST_F(MenuGfxGl, GradientRowsShowTheirThreeColours)
{
	const GlFrame &f = frame([](Gfx *g) {
		return menugfxRenderGradient(g, 0, 0, GFX_GL_SIZE, GFX_GL_SIZE, 0xFF0000FF, 0x00FF00FF, 0x0000FFFF);
	});
	EXPECT_TRUE(gfxGlPixelNear(f, 128, 1, 255, 0, 0, 12));
	EXPECT_TRUE(gfxGlPixelNear(f, 128, 128, 0, 255, 0, 12));
	EXPECT_TRUE(gfxGlPixelNear(f, 128, 254, 0, 0, 255, 12));
	EXPECT_TRUE(gfxGlPixelNear(f, 128, 64, 128, 128, 0, 20)) << "halfway between the top and the middle";
}

TEST_F(MenuGfxGl, HudPieceLandsWhereItsProjectedPointSays)
{
	// The piece: a root, and part 1 a position (30, 20, 0) from it carrying a
	// white square of 6 units on its own matrix.
	using MB = qvtest::ModelFileBuilder;
	MB b;
	b.setNumMatrices(2);
	const uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
	b.setRoot(root);
	const uint32_t part1 = b.addNode(MB::POSITION, b.addPosition(30, 20, 0, 1, 1));
	b.link(root, part1);
	const uint32_t verts = b.addVertices(4);
	const uint32_t cols = b.addColours(1);
	b.put32(cols, 0xFFFFFFFF);
	const int16_t corners[4][2] = {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}};
	for (uint32_t i = 0; i < 4; i++) {
		b.put16(verts + i * 12 + 0, (uint16_t)corners[i][0]);
		b.put16(verts + i * 12 + 2, (uint16_t)corners[i][1]);
		b.put16(verts + i * 12 + 4, 0);
		b.put8(verts + i * 12 + 7, 0);
	}
	const uint32_t gdl = b.addGdl(5);
	const auto cmd = [&](uint32_t at, uint32_t w0, uint64_t w1) {
		b.put32(gdl + at * 16, w0);
		b.put64(gdl + at * 16 + 8, w1);
	};
	cmd(0, (uint32_t)GBI_MTX << 24 | (GBI_MTX_LOAD) << 16 | sizeof(Mtx), gbi::segAddr(3, 64));
	cmd(1, (uint32_t)GBI_COL << 24 | 4, gbi::segAddr(6, 0));
	cmd(2, (uint32_t)GBI_VTX << 24 | 3u << 20 | 4 * sizeof(Vtx), gbi::segAddr(4, 0));
	// Both windings, so culling cannot hide it: (0 1 2) (0 2 3) (0 2 1) (0 3 2).
	cmd(3, (uint32_t)GBI_TRI4 << 24 | 0x2132u, 0x30202010u);
	const uint32_t square = b.addNode(MB::DL, b.addDl(gdl, 0, verts, 4, 1, 0));
	b.link(part1, square);
	b.setParts({{0, root}, {1, part1}});
	qvtest::LoadedModel lm(b.bytes(), false);
	ASSERT_EQ(lm.ok, 1);
	static skeleton skel = {99, 0, nullptr};
	lm.def->skel = &skel;
	// The file loader relocates display lists; the promotion alone does not.
	lm.node(square)->rodata->dl.opagdl = lm.at<Gfx>(gdl);

	// A player whose view is the whole window: 60 degrees, square.
	static player viewer;
	memset(&viewer, 0, sizeof(viewer));
	player *const prevplayer = g_Vars.currentplayer;
	g_Vars.currentplayer = &viewer;
	const s32 prevstage = g_Vars.stagenum;
	g_Vars.stagenum = 0x26;
	viSetViewPosition(0, 0);
	viSetZRange(10.0f, 1000.0f);
	viSetFovAspectAndSize(60.0f, 1.0f, GFX_GL_SIZE, GFX_GL_SIZE);

	static u8 area[64];
	static menumodel m;
	memset(&m, 0, sizeof(m));
	menuResetModel(&m, sizeof(area), 0);
	m.allocstart = area;
	m.newparams = 0;
	m.bodymodeldef = lm.def;
	modelInit(&m.bodymodel, lm.def, m.rwdata, 1);
	animInit(&m.bodyanim);
	m.bodymodel.anim = &m.bodyanim;
	m.curposx = m.newposx = 100.0f;
	m.curposy = m.newposy = 150.0f;
	m.curscale = m.newscale = 1.0f;
	g_Vars.diffframe60 = 0;
	g_SkelHudPiece = &skel;
	g_MenuData.root = MENUROOT_MAINMENU;
	g_MenuProjectFromX = g_MenuProjectFromY = -1000;

	gbi::DisplayList dl = gfxGlBegin();
	Gfx *end = vi0000af00(buf.data(), viewer.viewport);
	// The camera's getter does not hand out the player's own perspective yet:
	// what it hands out gets the one the video layer made (a self-copy once
	// it does).
	ASSERT_NE(viewer.perspmtxl, nullptr);
	memmove(camGetPerspectiveMtxL(), viewer.perspmtxl, sizeof(Mtx));
	end = menuRenderModel(end, &m, 1);
	for (Gfx *p = buf.data(); p < end; p++) {
		dl.add(*p);
	}
	const GlFrame &f = gfxGlRunFrame(dl);
	g_SkelHudPiece = nullptr;
	g_Vars.currentplayer = prevplayer;
	g_Vars.stagenum = prevstage;

	// Worked out from the view alone: the piece stands 100 units in front of
	// its screen point, so an offset (x, y) at that depth moves the picture by
	// (x, -y) times half the height over 100 tan(30 degrees).
	const double k = (GFX_GL_SIZE / 2.0) / (100.0 * tan(30.0 * M_PI / 180.0));
	const double wantx = 100.0 + 30.0 * k, wanty = 150.0 - 20.0 * k;
	EXPECT_NEAR(g_MenuProjectFromX, wantx - GFX_GL_SIZE / 2, 1.0);
	EXPECT_NEAR(g_MenuProjectFromY, wanty - GFX_GL_SIZE / 2, 1.0);

	// The white square's pixels centre on that point.
	double sx = 0, sy = 0;
	int n = 0;
	for (int y = 0; y < GFX_GL_SIZE; y++) {
		for (int x = 0; x < GFX_GL_SIZE; x++) {
			const GlPixel p = f.at(x, y);
			if (p.r > 200 && p.g > 200 && p.b > 200) {
				sx += x + 0.5;
				sy += y + 0.5;
				n++;
			}
		}
	}
	ASSERT_GT(n, 20) << "the square is drawn";
	EXPECT_NEAR(sx / n, wantx, 2.0);
	EXPECT_NEAR(sy / n, wanty, 2.0);
	EXPECT_NEAR(n, (6 * k) * (6 * k), 0.3 * (6 * k) * (6 * k)) << "the square at its projected size";
}

} // namespace
