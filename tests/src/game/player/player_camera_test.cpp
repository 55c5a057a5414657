// The player camera against a numpy reference (tests/fixtures/camref.py):
// scale factors, projections in a full view and a quarter, the per-frame
// look-at and clamped perspective-times-view matrices, frustum culling of
// random spheres, screen boxes of visible rooms, the matrix of a display
// memory address in this and the last frame, and the zoom tween.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/bg.h"
#include "game/bgsvc.h"
#include "game/camera.h"
#include "game/gfx.h"
#include "game/player.h"
#include "game/stagetable.h"
#include "gamesettings.h"
#include "lib/vars.h"
#include "player_table.h"

#include "camref.h"

using namespace camref;

// Compares the camera's scale factors, projections, matrices and culling with values computed by
// the Python reference, and checks matrix lookup and zoom against worked numbers. Reference tests
// first collect their requests as text lines, get one row of numbers back per line, then run the
// same inputs through the game code. Results land in the current player's record, so a test sets
// the view with view() and, where matrices matter, calls playerAllocateMatrices before it queries
// anything.
class PlayerCameraTest : public qvtest::PlayerTableTest {
protected:
	void SetUp() override
	{
		PlayerTableTest::SetUp();
		allocate({.count = 1});
		gfxReset();
		setCurrentPlayerNum(0);
		bgSetScaleBg2Gfx(1.0f);
	}

	static void view(f32 width, f32 height, f32 left, f32 top, f32 fovy, f32 aspect)
	{
		camSetScreenSize(width, height);
		camSetScreenPosition(left, top);
		camSetPerspective(10, fovy, aspect);
		// The scale comes last because its factors depend on the size, field of view and aspect
		// set above.
		camSetScale();
	}
};

TEST_F(PlayerCameraTest, ScaleMatchesReference)
{
	struct Case {
		f32 fovy, aspect, width, height;
	} cases[] = {{60, 1.4545455f, 320, 220}, {46, 1, 320, 240}, {90, 1.7777778f, 160, 110}, {15, 1.3333334f, 159, 109}};
	std::vector<std::string> in;
	for (const Case &c : cases) {
		// The reference takes half the width and height, the distances from the view's centre to
		// its edges.
		in.push_back("scale" + fmt({c.fovy, c.aspect, c.width / 2, c.height / 2}));
	}
	const auto ref = camRef(in);
	// An empty result means the reference could not run, so the test is skipped rather than
	// failed.
	if (ref.empty()) {
		GTEST_SKIP() << "python3 with numpy is missing";
	}
	for (size_t i = 0; i < std::size(cases); i++) {
		const Case &c = cases[i];
		view(c.width, c.height, 0, 0, c.fovy, c.aspect);
		const player *p = g_Vars.currentplayer;
		const double got[] = {p->c_scalex, p->c_scaley, p->c_lodscalez, p->c_cameratopnorm.x, p->c_cameratopnorm.y,
			p->c_cameratopnorm.z, p->c_cameraleftnorm.x, p->c_cameraleftnorm.y, p->c_cameraleftnorm.z};
		for (size_t k = 0; k < std::size(got); k++) {
			// The tolerance is relative, with a floor for references near zero: at 0 it still
			// allows 2e-8.
			EXPECT_NEAR(ref[i][k], got[k], 2e-5 * (fabs(ref[i][k]) + 1e-3)) << "case " << i << " value " << k;
		}
		EXPECT_EQ(p->c_scaley, p->c_scalelod);
		EXPECT_NEAR(1.0f / p->c_scalex, p->c_recipscalex, 1e-3);
		// The integer copy is the same scale in 16.16 fixed point, so 1.0 is stored as 65536; one
		// unit of rounding is allowed.
		EXPECT_NEAR(p->c_lodscalez * 65536.0, (double)p->c_lodscalezu32, 1.0);
	}
}

TEST_F(PlayerCameraTest, ProjectionsLandWhereTheReferencePutsThem)
{
	struct View {
		// The second view is the lower right quarter of a 320 by 220 screen, so a dropped left or
		// top offset shows up there.
		f32 width, height, left, top;
	} views[] = {{320, 220, 0, 0}, {160, 110, 160, 110}};
	const f32 fovy = 60;
	// The fixed seed gives the same points on each run.
	std::mt19937 rng(7);
	std::uniform_real_distribution<f32> depth(10, 5000);
	std::uniform_real_distribution<f32> slope(-0.5f, 0.5f);

	for (const View &v : views) {
		const f32 aspect = v.width / v.height;
		std::vector<coord> points;
		std::vector<std::string> in;
		for (s32 i = 0; i < 200; i++) {
			// The camera looks down negative z. Scaling the slopes by the depth keeps points in
			// view: at depth 1000 x and y stay within 500, while half of a 60 degree view reaches
			// about 577.
			const f32 z = -depth(rng);
			const coord c = {{slope(rng) * -z, slope(rng) * -z, z}};
			points.push_back(c);
			in.push_back("project" + fmt({v.width / 2, v.height / 2, v.left, v.top, fovy, aspect}) + fmtCoord(c));
		}
		const auto ref = camRef(in);
		if (ref.empty()) {
			GTEST_SKIP() << "python3 with numpy is missing";
		}
		view(v.width, v.height, v.left, v.top, fovy, aspect);
		for (size_t i = 0; i < points.size(); i++) {
			f32 xy[2];
			cam0f0b4d04(&points[i], xy);
			EXPECT_NEAR(ref[i][0], xy[0], 0.01) << "x of point " << i << " in view at " << v.left;
			EXPECT_NEAR(ref[i][1], xy[1], 0.01) << "y of point " << i;

			// The direction through the projected point leads back to it.
			coord dir;
			// Turns the screen point into a direction at distance 1; projecting that must give the
			// same screen point whatever the depth was.
			cam0f0b4c3c(xy, &dir, 1.0f);
			f32 back[2];
			cam0f0b4d04(&dir, back);
			EXPECT_NEAR(xy[0], back[0], 0.01);
			EXPECT_NEAR(xy[1], back[1], 0.01);

			// Behind the camera the mirrored form keeps the point in front.
			const coord behind = {{points[i].x, points[i].y, -points[i].z}};
			f32 mirrored[2];
			cam0f0b4dec(&behind, mirrored);
			// Undoes the mirroring around the view's centre. In the full view the centre is 160,
			// so a mirrored x of 120 stands for 200; in the quarter the centre is 240.
			EXPECT_NEAR(xy[0], 2 * (v.left + v.width / 2) - mirrored[0], 0.01);
		}
	}
}

TEST_F(PlayerCameraTest, FrameMatricesMatchLookAtAndClampedPerspectiveTimesView)
{
	// A perspective whose products with a distant eye leave the s15.16 range.
	Mtxf persp = {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, -1.01f, -1}, {0, 0, -20, 0}}};
	struct Case {
		coord pos, look, up;
	} cases[] = {
		{{{0, 0, 0}}, {{0, 0, -1}}, {{0, 1, 0}}},
		{{{100, 50, -30}}, {{0.3f, -0.2f, -0.9f}}, {{0, 1, 0}}},
		{{{40000, 1000, -30000}}, {{-1, 0.1f, 0.4f}}, {{0.1f, 1, 0}}},
	};
	std::vector<std::string> in;
	for (const Case &c : cases) {
		// Each case makes two requests, so its look-at row is at 2 * i and its
		// perspective-times-view row at 2 * i + 1.
		in.push_back("lookat" + fmtCoord(c.pos) + fmtCoord(c.look) + fmtCoord(c.up));
		std::string pv = "pv";
		for (s32 r = 0; r < 4; r++) {
			for (s32 k = 0; k < 4; k++) {
				pv += fmt({persp.m[r][k]});
			}
		}
		in.push_back(pv + fmtCoord(c.pos) + fmtCoord(c.look) + fmtCoord(c.up));
	}
	const auto ref = camRef(in);
	if (ref.empty()) {
		GTEST_SKIP() << "python3 with numpy is missing";
	}
	view(320, 220, 0, 0, 60, 320.0f / 220.0f);
	// The perspective must be in place before playerAllocateMatrices, which multiplies it with the
	// view.
	camSetMtxF1754(&persp);
	bool clamped = false;
	for (size_t i = 0; i < std::size(cases); i++) {
		// The call gets a copy, so the table stays as it was sent to the reference.
		Case c = cases[i];
		playerAllocateMatrices(&c.pos, &c.look, &c.up);
		const player *p = g_Vars.currentplayer;
		ASSERT_EQ(p->mtxf0064, camGetWorldToScreenMtxf());
		ASSERT_EQ(p->mtxf0068, camGetProjectionMtxF());
		for (s32 k = 0; k < 16; k++) {
			const double lookat = ref[2 * i][k];
			const double pv = ref[2 * i + 1][k];
			EXPECT_NEAR(lookat, p->mtxf0064->m[k / 4][k % 4], 1e-4 * (fabs(lookat) + 1)) << "look-at " << i << "/" << k;
			EXPECT_NEAR(pv, camGetMtxF006c()->m[k / 4][k % 4], 1e-4 * (fabs(pv) + 1)) << "P.V " << i << "/" << k;
			// The exact comparison works because a clamped entry is the limit itself. In the third
			// case the eye lies about 48000 units along the view axis, well past 32000.
			clamped |= fabs(pv) == 32000;
		}
		// The camera-to-world matrix undoes the world-to-camera one.
		for (s32 r = 0; r < 3; r++) {
			// For a pure rotation the inverse is the transpose, so the indices are swapped between
			// the two matrices.
			for (s32 k = 0; k < 3; k++) {
				EXPECT_NEAR(p->mtxf0064->m[k][r], p->mtxf0068->m[r][k], 1e-5);
			}
		}
	}
	EXPECT_TRUE(clamped) << "a case reaches the clamp";
}

// The background's portal and room tests see through the player's own view once its frame has set the matrices;
// before that (and in executables without a player view) through the pinhole camera.
TEST_F(PlayerCameraTest, TheBackgroundSeesThroughThePlayersViewOnceItsFrameSetIt)
{
	view(320, 220, 0, 0, 60, 320.0f / 220.0f);
	const coord pinpos = {{{0, 0, 0}}}, pinlook = {{{0, 0, -1}}}, up = {{{0, 1, 0}}};
	// The pinhole camera sits at the origin and looks down negative z, unlike the player's view
	// set below, so the two give different results for the same point.
	bgStandinSetPinholeCamera(&pinpos, &pinlook, &up, 60, 0, 0, 320, 240);
	const coord ahead = {{{600, 100, 0}}};
	coord cam;
	bgCameraTransform(&ahead, &cam);
	EXPECT_FLOAT_EQ(cam.x, 600) << "the pinhole camera, no player view yet";

	coord pos = {{{500, 100, 0}}}, look = {{{1, 0, 0}}}, vup = up;
	playerAllocateMatrices(&pos, &look, &vup);
	bgCameraTransform(&ahead, &cam);
	// The eye is at x 500 looking along positive x, so the point at x 600 has no sideways offset
	// and lies 100 ahead, which is z -100 in camera space.
	EXPECT_NEAR(cam.x, 0, 1e-3);
	EXPECT_NEAR(cam.y, 0, 1e-3);
	EXPECT_NEAR(cam.z, -100, 1e-3) << "100 units ahead of the player's eye";
	f32 xy[2];
	cam0f0b4d68(&cam, xy);
	EXPECT_NEAR(xy[0], 160, 1e-2);
	EXPECT_NEAR(xy[1], 110, 1e-2) << "the middle of the player's screen";

	// With y up and the view along positive x, positive z is to the right.
	const coord right = {{{600, 100, 50}}};
	bgCameraTransform(&right, &cam);
	f32 bounded[2], plain[2];
	cam0f0b4d68(&cam, bounded);
	cam0f0b4d04(&cam, plain);
	// For a point in front of the camera both projections must agree; they may differ only near
	// the camera plane.
	EXPECT_FLOAT_EQ(bounded[0], plain[0]);
	EXPECT_FLOAT_EQ(bounded[1], plain[1]);
	EXPECT_GT(bounded[0], 160) << "to the right";

	// Depth is zero here and so is y, so a plain division would give 0 / 0 for the second
	// coordinate. The finite check guards against that.
	const coord inplane = {{{10, 0, 0}}};
	cam0f0b4d68(&inplane, bounded);
	EXPECT_TRUE(std::isfinite(bounded[1]));
	EXPECT_GT(bounded[0], 1e10f) << "a point in the camera plane projects as if infinitely far";
}

// The display-list matrices and look-at record the renderers load are the
// player's once the view set them; before that a zeroed record, never null.
TEST_F(PlayerCameraTest, DisplayListMatricesAreThePlayersOnceSet)
{
	player *p = g_Vars.currentplayer;
	// Read before any view is set, to be compared later with what the getter returns without a
	// player.
	const Mtx *unset = camGetPerspectiveMtxL();
	ASSERT_NE(nullptr, unset);
	ASSERT_NE(nullptr, camGetOrthogonalMtxL());
	ASSERT_NE(nullptr, camGetLookAt());

	view(320, 220, 0, 0, 60, 320.0f / 220.0f);
	coord pos = {{0, 0, 0}}, look = {{0, 0, -1}}, up = {{0, 1, 0}};
	playerAllocateMatrices(&pos, &look, &up);
	Mtx persp = {};
	camSetPerspectiveMtxL(&persp);
	EXPECT_EQ(&persp, camGetPerspectiveMtxL());
	ASSERT_NE(nullptr, p->orthomtxl);
	ASSERT_NE(nullptr, p->lookat);
	EXPECT_EQ(p->orthomtxl, camGetOrthogonalMtxL());
	EXPECT_EQ(p->lookat, camGetLookAt());

	// With no current player the getter must fall back to the same record as at the start, and its
	// bytes must still be zero. The pointer is put back below for the fixture's teardown.
	g_Vars.currentplayer = nullptr;
	EXPECT_EQ(unset, camGetPerspectiveMtxL());
	for (size_t i = 0; i < sizeof(Mtx); i++) {
		ASSERT_EQ(0, ((const u8 *)camGetPerspectiveMtxL())[i]);
	}
	g_Vars.currentplayer = p;
}

TEST_F(PlayerCameraTest, RandomSpheresAreCulledAsTheReferenceCulls)
{
	const f32 fovy = 60;
	const f32 aspect = 320.0f / 220.0f;
	coord pos = {{100, 200, -300}};
	coord look = {{0.5f, -0.1f, -0.8f}};
	coord up = {{0, 1, 0}};
	std::mt19937 rng(11);
	std::uniform_real_distribution<f32> around(-2000, 2000);
	std::uniform_real_distribution<f32> radius(0, 300);
	std::vector<std::pair<coord, f32>> spheres;
	std::vector<std::string> in;
	for (s32 i = 0; i < 600; i++) {
		// Centres are spread up to 2000 units around the eye on each axis, so spheres fall in
		// front, behind and beside the view.
		const coord c = {{pos.x + around(rng), pos.y + around(rng), pos.z + around(rng)}};
		const f32 r = radius(rng);
		spheres.push_back({c, r});
		in.push_back("cull" + fmt({fovy, aspect}) + fmtCoord(pos) + fmtCoord(look) + fmtCoord(up) + fmtCoord(c) +
			fmt({r}));
	}
	const auto ref = camRef(in);
	if (ref.empty()) {
		GTEST_SKIP() << "python3 with numpy is missing";
	}
	view(320, 220, 0, 0, fovy, aspect);
	playerAllocateMatrices(&pos, &look, &up);
	s32 inside = 0;
	s32 compared = 0;
	for (size_t i = 0; i < spheres.size(); i++) {
		// The second reference value tells how near the sphere is to a frustum plane. Within 0.05
		// float rounding may decide either way, so such spheres are left out.
		if (fabs(ref[i][1]) < 0.05) {
			continue; // on a plane within rounding
		}
		compared++;
		inside += (s32)ref[i][0];
		EXPECT_EQ((s32)ref[i][0], cam0f0b5b9c(&spheres[i].first, spheres[i].second)) << "sphere " << i;

		// A screen box of the whole view culls as the frustum does.
		drawslot whole = {};
		// This box covers the whole view, so the box test must give the frustum's answer.
		whole.box = {0, 0, 320, 220};
		EXPECT_EQ((s32)ref[i][0], camIsPosInScreenBox(&spheres[i].first, spheres[i].second, &whole)) << i;
	}
	// These bounds keep the test meaningful: few spheres may be skipped, and both answers must
	// occur more than 20 times.
	EXPECT_GT(compared, 550);
	EXPECT_GT(inside, 20) << "some spheres are seen";
	EXPECT_LT(inside, compared - 20) << "some are not";
}

TEST_F(PlayerCameraTest, VisibleRoomsUniteTheirScreenBoxes)
{
	room rooms[3] = {};
	drawslotpointer byroom[3] = {};
	// The globals are pointed at local arrays and must be restored before those go out of scope.
	// The checks below are EXPECTs, which do not leave the test early, so the restore is reached.
	room *oldrooms = g_Rooms;
	const s32 oldcount = g_Vars.roomcount;
	drawslotpointer *oldbyroom = g_BgDrawSlotsByRoom;
	g_Rooms = rooms;
	g_Vars.roomcount = 3;
	g_BgDrawSlotsByRoom = byroom;
	for (s32 i = 0; i < 3; i++) {
		// Stamping the current frame count marks the entry as up to date, and slotnum ties room i
		// to draw slot i.
		byroom[i].updatedframe = g_BgFrameCount;
		byroom[i].slotnum = (s16)i;
	}
	g_BgDrawSlots[0].box = {0, 0, 100, 220};   // left third
	g_BgDrawSlots[1].box = {220, 0, 320, 220}; // right third
	g_BgDrawSlots[2].box = {100, 0, 220, 220};

	view(320, 220, 0, 0, 60, 320.0f / 220.0f);
	coord pos = {{0, 0, 0}};
	coord look = {{0, 0, -1}};
	coord up = {{0, 1, 0}};
	playerAllocateMatrices(&pos, &look, &up);

	coord ahead = {{0, 0, -1000}}; // the middle of the screen
	// Projects to about x 65: half the height, 110, over the tangent of 30 degrees is about 190
	// pixels, and half of that lies left of 160. That is inside the first box.
	coord leftside = {{-500, 0, -1000}};
	// The list ends at -1. Room 2, whose box does hold the middle of the screen, is left out on
	// purpose.
	const s16 list[] = {0, 1, -1};
	EXPECT_EQ(0, camIsPosInFovAndVisibleRoom(list, &ahead, 1)) << "no room on screen";
	rooms[0].flags = ROOMFLAG_ONSCREEN;
	// The point projects to x 160, outside the first box, which ends at 100.
	EXPECT_EQ(0, camIsPosInFovAndVisibleRoom(list, &ahead, 1));
	EXPECT_EQ(1, camIsPosInFovAndVisibleRoom(list, &leftside, 1));
	rooms[1].flags = ROOMFLAG_ONSCREEN;
	// Neither box holds x 160, but their union runs from 0 to 320, so the gap between them counts
	// as visible.
	EXPECT_EQ(1, camIsPosInFovAndVisibleRoom(list, &ahead, 1)) << "the union spans both boxes";
	coord behind = {{0, 0, 1000}};
	EXPECT_EQ(0, camIsPosInFovAndVisibleRoom(list, &behind, 1));

	g_Rooms = oldrooms;
	g_Vars.roomcount = oldcount;
	g_BgDrawSlotsByRoom = oldbyroom;
}

TEST_F(PlayerCameraTest, DisplayMemoryAddressesFindTheMatrixOfTheirFrame)
{
	// The fixture's single player is replaced by two, and the display buffers are reset to start
	// empty.
	allocate({.count = 2});
	gfxReset();
	for (u32 i = 0; i < 8; i++) {
		g_Vars.playerorder[i] = i;
	}
	coord pos = {{0, 0, 0}};
	coord look = {{0, 0, -1}};
	coord up = {{0, 1, 0}};

	// Frame 1: both players draw; each leaves some memory after its matrices.
	u8 *drawn[2];
	Mtxf *matrix[2];
	for (s32 i = 0; i < 2; i++) {
		setCurrentPlayerNum(i);
		bgSetScaleBg2Gfx(1.0f);
		camSetScreenSize(320, 220);
		// Different eye positions give the two players different matrices.
		pos.x = (f32)i * 100;
		playerAllocateMatrices(&pos, &look, &up);
		matrix[i] = camGetWorldToScreenMtxf();
		// An address taken right after a player's matrices belongs to that player until the next
		// one allocates.
		drawn[i] = (u8 *)gfxAllocateMatrix();
	}
	// Looked up while player 1 is current, so the answer must depend on the address and not on the
	// current player.
	EXPECT_EQ(matrix[0], cam0f0b5050(drawn[0]));
	EXPECT_EQ(matrix[1], cam0f0b5050(drawn[1]));
	EXPECT_EQ(matrix[1], cam0f0b53a4(drawn[1]));
	EXPECT_EQ(nullptr, cam0f0b5050(g_VtxBuffers[g_GfxActiveBufferIndex])) << "before any player's matrices";

	// Frame 2: player 0 has drawn again, player 1 not yet.
	gfxSwapBuffers();
	// Player 0 now has matrices in both frames, so the lookup must pick by the buffer that holds
	// the address.
	setCurrentPlayerNum(0);
	bgSetScaleBg2Gfx(1.0f);
	playerAllocateMatrices(&pos, &look, &up);
	Mtxf *now = camGetWorldToScreenMtxf();
	ASSERT_NE(matrix[0], now);
	EXPECT_EQ(matrix[0], cam0f0b5050(drawn[0])) << "a drawn player's previous matrix";
	EXPECT_EQ(matrix[1], cam0f0b5050(drawn[1])) << "an undrawn player's matrix is still last frame's";
	EXPECT_EQ(now, cam0f0b5050((u8 *)gfxAllocateMatrix()));
}

TEST_F(PlayerCameraTest, ZoomTweenLengthFollowsThePreferredFieldOfView)
{
	const f32 saved = g_PlayerExtCfg[0].fovy;
	g_PlayerExtCfg[0].fovy = 90;
	g_Vars.currentplayerstats->mpindex = 0;
	// One sixtieth passes per update, so the tween's length equals the number of playerUpdateZoom
	// calls.
	g_Vars.lvupdate60freal = 1.0f;
	player *p = g_Vars.currentplayer;

	playerTweenFovY(15);
	EXPECT_FLOAT_EQ(15.0f, p->zoomintimemax) << "45 degrees at 0.5 / 1.5";
	EXPECT_EQ(15.0f, playerGetZoomFovY()) << "the target while it runs";
	const f32 max = p->zoomintimemax;
	playerTweenFovY(15);
	EXPECT_EQ(max, p->zoomintimemax) << "already aiming there";
	s32 frames = 0;
	// The cap of 100 ends the loop if the zoom time stops advancing.
	while (p->zoomintime < p->zoomintimemax && frames < 100) {
		playerUpdateZoom();
		frames++;
	}
	EXPECT_EQ(15, frames);
	EXPECT_EQ(15.0f, p->zoominfovy);
	EXPECT_EQ(15.0f, p->fovy);

	g_PlayerExtCfg[0].fovy = 60;
	// Back from 15 to 60 is again 45 degrees, now at 0.5 each, which gives 22.5.
	playerTweenFovY(60);
	EXPECT_FLOAT_EQ(22.5f, p->zoomintimemax) << "0.5 per degree at 60 and below";
	g_PlayerExtCfg[0].fovy = saved;
}

TEST_F(PlayerCameraTest, LevelOfDetailScaleByFieldOfView)
{
	// The scale is 1 at 60 and at 15 degrees, then falls in unequal steps: about 0.069 per degree
	// from 11 to 5, but 0.042 from 5 to 3.
	const f32 cases[][2] = {{60, 1}, {15, 1}, {11, 0.65f}, {5, 0.23333333f}, {3, 0.15f}, {1, 0.1f}};
	player *p = g_Vars.currentplayer;
	for (const auto &c : cases) {
		// With a time of 0 the next update lands on the target at once.
		playerSetZoomFovY(c[0], 0);
		playerUpdateZoom();
		// Without a stage the factor k is 1: the background scale is the level of detail.
		EXPECT_NEAR(c[1], bgGetScaleBg2Gfx(), 1e-6) << "fovy " << c[0];
		EXPECT_EQ(c[0], p->fovy);
	}
}

TEST_F(PlayerCameraTest, GunZoomClampsToTheZoomMultiplier)
{
	const f32 saved = g_PlayerExtCfg[0].fovzoommult;
	g_PlayerExtCfg[0].fovzoommult = 1.5f;
	// 4 & 3 is 0, so the multiplier set on entry 0 above is the one read.
	g_Vars.currentplayerstats->mpindex = 4; // read at mpindex & 3
	player *p = g_Vars.currentplayer;
	p->gunzoomfovs[0] = 1;
	p->gunzoomfovs[1] = 95;
	p->gunzoomfovs[2] = 30;
	playerClampGunZoomFovY(0);
	// At a multiplier of 1.5 the limits are 3 and 90: 1 is raised, 95 is lowered and 30 stays.
	EXPECT_EQ(3.0f, p->gunzoomfovs[0]);
	EXPECT_EQ(90.0f, p->gunzoomfovs[1]);
	EXPECT_EQ(30.0f, p->gunzoomfovs[2]);
	g_PlayerExtCfg[0].fovzoommult = saved;
	g_Vars.currentplayerstats->mpindex = 0;
}
