// Viewports on real pixels: under Xvfb, each player's view set-up followed
// by a fill of its full view in the player's colour, through the renderer
// (the 320 by 220 screen stretched over the 256 by 256 test window). The
// picture's rectangles match the layout table, the one unfilled column and
// row between views included; the cutscene letterbox and its return tween
// show the same way. A marker drawn with the frame's matrices lands where
// the numpy reference projects it, and so does each player's own marker in
// one split frame of two and of four players.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <algorithm>

#include <string>
#include <vector>

#include "../game/player/player_local.h"
#include "camref.h"
#include "game/bg.h"
#include "game/gfx.h"
#include "lib/vi.h"
#include "game/camera.h"
#include "game/options.h"
#include "game/player.h"
#include "gfx_gl_fixture.h"
#include "gfx_pc.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "player_table.h"

using namespace gbi;

namespace {

constexpr int kNativeW = 320;
constexpr int kNativeH = 220;

struct Rgb {
	uint8_t r, g, b;
};
const Rgb kColours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

struct Rect {
	int left, top, width, height;
};

class PlayerViewGl : public GfxGl {
protected:
	static inline u8 *s_Heap;
	static constexpr u32 HEAP_SIZE = 64u * 1024 * 1024;

	static void SetUpTestSuite()
	{
		s_Heap = (u8 *)calloc(1, HEAP_SIZE);
	}
	static void TearDownTestSuite()
	{
		free(s_Heap);
	}

	void SetUp() override
	{
		GfxGl::SetUp();
		g_MempHeap = s_Heap;
		g_MempHeapSize = HEAP_SIZE;
		mempInit();
		mempSetHeap(g_MempHeap, g_MempHeapSize);
		mempResetPool(MEMPOOL_STAGE);
		playermgrInit();
		// The game's screen, stretched over the square window.
		gfx_current_native_viewport.width = kNativeW;
		gfx_current_native_viewport.height = kNativeH;
		gfx_current_native_aspect = 1.0f;
	}

	void TearDown() override
	{
		gfx_current_native_viewport.width = GFX_GL_SIZE;
		gfx_current_native_viewport.height = GFX_GL_SIZE;
		optionsSetScreenSplit(0);
		optionsSetCutsceneSubtitles(0);
		g_CutsceneTweenDuration60 = 0;
		g_CutsceneTweenFrac = 0;
		playermgrReset();
		GfxGl::TearDown();
	}

	/* Sets up every player's view and fills it; returns the views. */
	std::vector<Rect> drawViews(const GlFrame **frame)
	{
		DisplayList dl = gfxGlBegin();
		dl.setScissor(0, 0, 0, kNativeW << 2, kNativeH << 2);
		dl.combine1(ccPrimitive()).setPrimColor(0, 0, 0, 255).fillRect(0, 0, kNativeW << 2, kNativeH << 2);
		std::vector<Rect> views;
		for (s32 i = 0; i < playerGetCount(); i++) {
			setCurrentPlayerNum(i);
			playerConfigureVi();
			const player *p = g_Vars.currentplayer;
			views.push_back({p->viewleft, p->viewtop, p->viewwidth, p->viewheight});
			const Rgb c = kColours[i];
			dl.setPrimColor(c.r, c.g, c.b, 255)
				.fillRect((u32)p->viewleft << 2, (u32)p->viewtop << 2, (u32)(p->viewleft + p->viewwidth) << 2,
					(u32)(p->viewtop + p->viewheight) << 2);
		}
		*frame = &gfxGlRunFrame(dl);
		return views;
	}

	/* Every window pixel more than a pixel away from a view's edges has
	 * that view's colour or the black background. */
	static void expectPicture(const GlFrame &frame, const std::vector<Rect> &views, const char *what)
	{
		ASSERT_EQ((uint32_t)GFX_GL_SIZE, frame.width) << what;
		s32 checked = 0;
		s32 wrong = 0;
		for (int y = 0; y < GFX_GL_SIZE; y++) {
			for (int x = 0; x < GFX_GL_SIZE; x++) {
				const double nx = (x + 0.5) * kNativeW / GFX_GL_SIZE;
				const double ny = (y + 0.5) * kNativeH / GFX_GL_SIZE;
				Rgb want = {0, 0, 0};
				bool clear = true;
				for (size_t i = 0; i < views.size(); i++) {
					const Rect &v = views[i];
					const double dx = std::min(nx - v.left, v.left + v.width - nx);
					const double dy = std::min(ny - v.top, v.top + v.height - ny);
					// Within a window pixel of an edge the renderer's rounding decides.
					const double mx = (double)kNativeW / GFX_GL_SIZE;
					const double my = (double)kNativeH / GFX_GL_SIZE;
					if ((fabs(dx) < mx && dy > -my) || (fabs(dy) < my && dx > -mx)) {
						clear = false; // on an edge
					}
					if (dx > 0 && dy > 0) {
						want = kColours[i];
					}
				}
				if (!clear) {
					continue;
				}
				checked++;
				if (!gfxGlPixelNear(frame, x, y, want.r, want.g, want.b, 8)) {
					if (wrong++ < 5) {
						ADD_FAILURE() << what << ": " << gfxGlPixelNear(frame, x, y, want.r, want.g, want.b, 8).message();
					}
				}
			}
		}
		EXPECT_EQ(0, wrong) << what;
		EXPECT_GT(checked, GFX_GL_SIZE * GFX_GL_SIZE * 8 / 10) << what;
	}
};

} // namespace

TEST_F(PlayerViewGl, SplitScreenLayouts)
{
	struct Case {
		const char *what;
		s32 count;
		u8 split;
		std::vector<Rect> want;
	} cases[] = {
		{"one player", 1, 0, {{0, 0, 320, 220}}},
		{"two side by side", 2, 1, {{0, 0, 159, 220}, {160, 0, 160, 220}}},
		{"two stacked", 2, 0, {{0, 0, 320, 109}, {0, 110, 320, 110}}},
		{"four", 4, 0, {{0, 0, 159, 109}, {160, 0, 160, 109}, {0, 110, 159, 110}, {160, 110, 160, 110}}},
	};
	for (const Case &c : cases) {
		playermgrReset();
		mempResetPool(MEMPOOL_STAGE);
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		playermgrAllocatePlayers(c.count);
		optionsSetScreenSplit(c.split);
		const GlFrame *frame = nullptr;
		const std::vector<Rect> views = drawViews(&frame);
		ASSERT_EQ(c.want.size(), views.size()) << c.what;
		for (size_t i = 0; i < views.size(); i++) {
			EXPECT_EQ(c.want[i].left, views[i].left) << c.what << " player " << i;
			EXPECT_EQ(c.want[i].top, views[i].top) << c.what << " player " << i;
			EXPECT_EQ(c.want[i].width, views[i].width) << c.what << " player " << i;
			EXPECT_EQ(c.want[i].height, views[i].height) << c.what << " player " << i;
		}
		expectPicture(*frame, views, c.what);
		if (c.count >= 2) {
			// The window column or row over native column 159 / row 109 stays black.
			const int x = c.split == 1 || c.count == 4 ? 127 : 64;
			const int y = c.split == 1 ? 64 : 127;
			EXPECT_TRUE(gfxGlPixelNear(*frame, x, y, 0, 0, 0, 8)) << c.what;
		}
		gfxGlSavePng(*frame, std::string("player_view_") + std::to_string(c.count) + "_" + std::to_string(c.split) +
			".png");
	}
}

TEST_F(PlayerViewGl, CutsceneLetterboxAndReturnTween)
{
	struct Case {
		const char *what;
		bool subtitles;
		s32 tween60;
		f32 t;
		Rect want;
	} cases[] = {
		{"letterbox", false, 0, 0, {0, 20, 320, 180}},
		{"letterbox with subtitles", true, 0, 0, {0, 0, 320, 180}},
		{"return tween at 0.5", false, 30, 0.5f, {0, 10, 320, 200}},
	};
	for (const Case &c : cases) {
		playermgrReset();
		mempResetPool(MEMPOOL_STAGE);
		g_Vars.stagenum = 0x1d;
		playermgrAllocatePlayers(1);
		playerSetCutsceneActive(0, 1);
		optionsSetCutsceneSubtitles(c.subtitles);
		g_CutsceneTweenDuration60 = c.tween60;
		g_CutsceneTweenFrac = c.t;
		const GlFrame *frame = nullptr;
		const std::vector<Rect> views = drawViews(&frame);
		ASSERT_EQ(1u, views.size());
		EXPECT_EQ(c.want.top, views[0].top) << c.what;
		EXPECT_EQ(c.want.height, views[0].height) << c.what;
		expectPicture(*frame, views, c.what);
		playerSetCutsceneActive(0, 0);
	}
}

TEST_F(PlayerViewGl, MarkerLandsWhereTheReferenceProjectsIt)
{
	struct Case {
		const char *what;
		s32 count, player;
	} cases[] = {{"full view", 1, 0}, {"player 3's quarter", 4, 3}};
	coord pos = {{40, 30, 20}};
	coord look = {{0.2f, -0.1f, -1}};
	coord up = {{0, 1, 0}};
	const coord marker = {{150, 20, -500}};

	for (const Case &c : cases) {
		playermgrReset();
		mempResetPool(MEMPOOL_STAGE);
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		playermgrAllocatePlayers(c.count);
		gfxReset();
		for (s32 i = 0; i < c.count; i++) {
			g_Vars.playerorder[i] = (u32)i;
		}
		setCurrentPlayerNum(c.player);
		bgSetScaleBg2Gfx(1.0f);
		playerConfigureVi();
		player *p = g_Vars.currentplayer;

		// The video interface's viewport and perspective, then the camera's matrices.
		Gfx vi[16];
		Gfx *end = vi0000af00(vi, p->viewport);
		playerAllocateMatrices(&pos, &look, &up);

		DisplayList dl = gfxGlBegin();
		dl.setScissor(0, 0, 0, kNativeW << 2, kNativeH << 2);
		dl.combine1(ccPrimitive()).setPrimColor(0, 0, 0, 255).fillRect(0, 0, kNativeW << 2, kNativeH << 2);
		// The view in grey: where the renderer puts it measures its own rounding.
		dl.setPrimColor(64, 64, 64, 255)
			.fillRect((u32)p->viewleft << 2, (u32)p->viewtop << 2, (u32)(p->viewleft + p->viewwidth) << 2,
				(u32)(p->viewtop + p->viewheight) << 2);
		for (Gfx *g = vi; g < end; g++) {
			dl.add(*g);
		}
		dl.mtx(p->mtxl005c, GBI_MTX_LOAD);
		// A small square around the marker, facing the camera.
		static Vtx square[4];
		const s16 mx = (s16)marker.x, my = (s16)marker.y, mz = (s16)marker.z;
		square[0] = vtx(mx - 6, my - 6, mz);
		square[1] = vtx(mx + 6, my - 6, mz);
		square[2] = vtx(mx + 6, my + 6, mz);
		square[3] = vtx(mx - 6, my + 6, mz);
		static const Col white[1] = {col(255, 255, 255)};
		dl.setPrimColor(255, 255, 255, 255).colors(1, white).vertices(0, 4, square).tri1(0, 1, 2).tri1(0, 2, 3);
		const GlFrame &frame = gfxGlRunFrame(dl);

		double sx = 0, sy = 0, vx = 0, vy = 0;
		s32 n = 0;
		s32 nv = 0;
		for (int y = 0; y < GFX_GL_SIZE; y++) {
			for (int x = 0; x < GFX_GL_SIZE; x++) {
				const GlPixel px = frame.at(x, y);
				if (px.r > 160 && px.g > 160 && px.b > 160) {
					sx += x + 0.5;
					sy += y + 0.5;
					n++;
				}
				if (px.r > 32) {
					vx += x + 0.5;
					vy += y + 0.5;
					nv++;
				}
			}
		}
		gfxGlSavePng(frame, std::string("player_marker_") + std::to_string(c.count) + ".png");
		ASSERT_GT(n, 0) << c.what << ": the marker is on screen";

		const std::string cam = "lookat" + camref::fmtCoord(pos) + camref::fmtCoord(look) + camref::fmtCoord(up);
		const auto view = camref::camRef({cam});
		if (view.empty()) {
			GTEST_SKIP() << "python3 with numpy is missing";
		}
		coord inCam;
		for (s32 k = 0; k < 3; k++) {
			inCam.f[k] = (f32)(marker.x * view[0][0 * 4 + k] + marker.y * view[0][1 * 4 + k] +
				marker.z * view[0][2 * 4 + k] + view[0][3 * 4 + k]);
		}
		const auto ref = camref::camRef({"project" +
			camref::fmt({p->viewwidth / 2.0, p->viewheight / 2.0, (double)p->viewleft, (double)p->viewtop, p->fovy,
				p->aspect}) + camref::fmtCoord(inCam)});
		ASSERT_FALSE(ref.empty());
		// The renderer's rounding of native rows and columns to the window,
		// from the view's centre as drawn against where it should be.
		const double biasx = vx / nv - (p->viewleft + p->viewwidth / 2.0) * GFX_GL_SIZE / kNativeW;
		const double biasy = vy / nv - (p->viewtop + p->viewheight / 2.0) * GFX_GL_SIZE / kNativeH;
		EXPECT_LT(fabs(biasx) + fabs(biasy), 2.0) << c.what;
		const double wantx = ref[0][0] * GFX_GL_SIZE / kNativeW + biasx;
		const double wanty = ref[0][1] * GFX_GL_SIZE / kNativeH + biasy;
		EXPECT_NEAR(wantx, sx / n, 1.0) << c.what;
		EXPECT_NEAR(wanty, sy / n, 1.0) << c.what;
		gfxGlSavePng(frame, std::string("player_marker_") + std::to_string(c.count) + ".png");
	}
}

// One frame of two and of four players, each with a camera of its own: every
// player's rectangle shows its own background, and its own marker (drawn
// through its own viewport and matrices) where the numpy reference projects
// it inside that rectangle; no player's marker shows in another's view.
TEST_F(PlayerViewGl, SplitFrameShowsEachPlayersOwnViewWhereTheReferenceProjectsIt)
{
	struct Case {
		const char *what;
		s32 count;
		u8 split;
	} cases[] = {{"two stacked", 2, 0}, {"two side by side", 2, 1}, {"four", 4, 0}};
	// Each player stands elsewhere and looks elsewhere; its marker is off its view's centre.
	const coord pos[4] = {{{40, 30, 20}}, {{-300, 0, 100}}, {{0, 200, -50}}, {{500, -40, 0}}};
	const coord look[4] = {{{0.2f, -0.1f, -1}}, {{1, 0.1f, 0.3f}}, {{-0.3f, -0.2f, 1}}, {{0, 0.15f, 1}}};
	const coord marker[4] = {{{150, 20, -500}}, {{200, 0, 200}}, {{-150, 150, 400}}, {{420, 40, 600}}};
	const coord up = {{0, 1, 0}};
	static Vtx squares[4][4];
	static Col colours[4][1];

	for (const Case &c : cases) {
		playermgrReset();
		mempResetPool(MEMPOOL_STAGE);
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		playermgrAllocatePlayers(c.count);
		optionsSetScreenSplit(c.split);
		gfxReset();
		for (s32 i = 0; i < c.count; i++) {
			g_Vars.playerorder[i] = (u32)i;
		}

		// Each player's set-up as the stage's render makes it: viewport and perspective, then its camera.
		std::vector<Rect> views;
		std::vector<std::pair<double, double>> want;
		std::vector<std::string> screenCases;
		Gfx vi[4][16];
		Gfx *viEnd[4];
		Mtx *modelview[4];
		for (s32 i = 0; i < c.count; i++) {
			setCurrentPlayerNum(i);
			bgSetScaleBg2Gfx(1.0f); // each player's own scale
			playerConfigureVi();
			player *p = g_Vars.currentplayer;
			views.push_back({p->viewleft, p->viewtop, p->viewwidth, p->viewheight});
			viEnd[i] = vi0000af00(vi[i], p->viewport);
			coord ppos = pos[i], plook = look[i], pup = up;
			playerAllocateMatrices(&ppos, &plook, &pup);
			ASSERT_NE(nullptr, p->mtxl005c) << c.what << " player " << i;
			modelview[i] = p->mtxl005c;

			// A square of 40 about the marker, across the look and up: a few window pixels wide at its distance.
			const s16 mx = (s16)marker[i].x, my = (s16)marker[i].y, mz = (s16)marker[i].z;
			const f32 len = sqrtf(look[i].x * look[i].x + look[i].z * look[i].z);
			const s16 ax = (s16)lroundf(20 * look[i].z / len), az = (s16)lroundf(-20 * look[i].x / len);
			squares[i][0] = vtx(mx - ax, my - 20, mz - az);
			squares[i][1] = vtx(mx + ax, my - 20, mz + az);
			squares[i][2] = vtx(mx + ax, my + 20, mz + az);
			squares[i][3] = vtx(mx - ax, my + 20, mz - az);
			colours[i][0] = col(kColours[i].r, kColours[i].g, kColours[i].b);

			// Where the reference puts the marker seen from the player's camera, in the screen's native pixels.
			screenCases.push_back("screen" +
				camref::fmt({p->viewwidth / 2.0, p->viewheight / 2.0, (double)p->viewleft, (double)p->viewtop, p->fovy,
					p->aspect}) + camref::fmtCoord(pos[i]) + camref::fmtCoord(look[i]) + camref::fmtCoord(up) +
				camref::fmtCoord(marker[i]));
		}
		const auto ref = camref::camRef(screenCases);
		if (ref.empty()) {
			GTEST_SKIP() << "python3 with numpy is missing";
		}
		for (s32 i = 0; i < c.count; i++) {
			const Rect &v = views[i];
			// Well inside its own rectangle, so a marker in the wrong view cannot pass by its edge.
			ASSERT_GT(ref[i][0], v.left + 8) << c.what << " player " << i;
			ASSERT_LT(ref[i][0], v.left + v.width - 8) << c.what << " player " << i;
			ASSERT_GT(ref[i][1], v.top + 8) << c.what << " player " << i;
			ASSERT_LT(ref[i][1], v.top + v.height - 8) << c.what << " player " << i;
			want.push_back({ref[i][0], ref[i][1]});
		}

		DisplayList dl = gfxGlBegin();
		dl.setScissor(0, 0, 0, kNativeW << 2, kNativeH << 2);
		dl.combine1(ccPrimitive()).setPrimColor(0, 0, 0, 255).fillRect(0, 0, kNativeW << 2, kNativeH << 2);
		for (s32 i = 0; i < c.count; i++) {
			const Rect &v = views[i];
			const Rgb k = kColours[i];
			// The background: the player's colour at a quarter.
			dl.setPrimColor(k.r / 4, k.g / 4, k.b / 4, 255)
				.fillRect((u32)v.left << 2, (u32)v.top << 2, (u32)(v.left + v.width) << 2, (u32)(v.top + v.height) << 2);
			for (Gfx *g = vi[i]; g < viEnd[i]; g++) {
				dl.add(*g);
			}
			dl.mtx(modelview[i], GBI_MTX_LOAD);
			dl.setPrimColor(k.r, k.g, k.b, 255).colors(1, colours[i]).vertices(0, 4, squares[i]).tri1(0, 1, 2)
				.tri1(0, 2, 3);
		}
		const GlFrame &frame = gfxGlRunFrame(dl);
		gfxGlSavePng(frame, std::string("player_split_") + std::to_string(c.count) + "_" + std::to_string(c.split) +
			".png");

		for (s32 i = 0; i < c.count; i++) {
			const Rect &v = views[i];
			const Rgb k = kColours[i];
			// The view's rectangle in window pixels, a pixel in from its edges.
			const int x0 = (int)ceil(v.left * (double)GFX_GL_SIZE / kNativeW) + 1;
			const int x1 = (int)floor((v.left + v.width) * (double)GFX_GL_SIZE / kNativeW) - 2;
			const int y0 = (int)ceil(v.top * (double)GFX_GL_SIZE / kNativeH) + 1;
			const int y1 = (int)floor((v.top + v.height) * (double)GFX_GL_SIZE / kNativeH) - 2;
			// A plain comparison: the pixel walk is too long for an assertion's message per pixel.
			auto near = [&frame](int x, int y, int r, int g, int b, int tol) {
				const GlPixel px = frame.at(x, y);
				return abs(px.r - r) <= tol && abs(px.g - g) <= tol && abs(px.b - b) <= tol;
			};
			double sx = 0, sy = 0;
			s32 n = 0, background = 0, other = 0, total = 0;
			for (int y = 0; y < GFX_GL_SIZE; y++) {
				for (int x = 0; x < GFX_GL_SIZE; x++) {
					const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
					const bool mine = near(x, y, k.r, k.g, k.b, 24);
					if (!inside) {
						// Beyond the view's edge pixels nothing of its marker may show.
						other += mine && !(x > x0 - 3 && x < x1 + 3 && y > y0 - 3 && y < y1 + 3);
						continue;
					}
					total++;
					if (mine) {
						sx += x + 0.5;
						sy += y + 0.5;
						n++;
					} else if (near(x, y, k.r / 4, k.g / 4, k.b / 4, 8)) {
						background++;
					}
				}
			}
			EXPECT_EQ(0, other) << c.what << ": player " << i << "'s marker outside its own view";
			EXPECT_EQ(total - n, background) << c.what << ": player " << i << "'s view is its own background";
			ASSERT_GT(n, 4) << c.what << ": player " << i << "'s marker shows in its own view";
			// The renderer scales native pixels to the window; the marker's centre lands where it projects.
			EXPECT_NEAR(want[i].first * GFX_GL_SIZE / kNativeW, sx / n, 1.5) << c.what << " player " << i;
			EXPECT_NEAR(want[i].second * GFX_GL_SIZE / kNativeH, sy / n, 1.5) << c.what << " player " << i;
		}
	}
}
