/*
 * The background pass as command lists: a frame without slots, the fixture
 * stage's two visible rooms, slots sorted by draw order, the scissor in a
 * 1280 x 960 window, the camera's fall-backs, the scene's view record under
 * the display list's own matrix, and the glare pass.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "game/bgrender.h"
#include "game/roomlight.h"
#include "gbi.h"
#include "lib/gu.h"
#include "lib/mtx.h"
#include "stage_world_env.h"
#include "gfx_pc.h"
#include "video.h"

namespace {

struct CameraFrame {
	bool given = false;
	const float *pos = nullptr;
	float fovy = 0, aspect = 0, znear = 0, zfar = 0;
} s_Frame;

} // namespace

/* The scene renderer as the pass sees it: the last camera and a view record stamp. */
extern "C" void scenarioSceneRendererSetCameraFrame(const float *position, const float *look, const float *up,
		float fovy_degrees, float aspect, float znear, float zfar)
{
	(void)look;
	(void)up;
	s_Frame = {true, position, fovy_degrees, aspect, znear, zfar};
}

extern "C" int scenarioSceneRendererFillView(gfxsceneview *view)
{
	memset(view, 0x5a, sizeof(*view));
	return 1;
}

namespace {

/* The shot's line-of-sight test as the light artifacts call it: what it was given and what it answers. */
struct LosCall {
	int calls = 0;
	coord pos2d, dir2d, pos3d, dir3d, end;
	s32 result = 1;
} s_Los;

} // namespace

extern "C" s32 __wrap_shotTestLos(coord *gunpos2d, coord *gundir2d, coord *gunpos3d, coord *gundir3d, coord *endpos3d)
{
	s_Los.calls++;
	s_Los.pos2d = *gunpos2d;
	s_Los.dir2d = *gundir2d;
	s_Los.pos3d = *gunpos3d;
	s_Los.dir3d = *gundir3d;
	s_Los.end = *endpos3d;
	return s_Los.result;
}

namespace {

struct Cmd {
	uintptr_t w0, w1;
	bool operator==(const Cmd &o) const { return w0 == o.w0 && w1 == o.w1; }
};

std::ostream &operator<<(std::ostream &os, const Cmd &c)
{
	return os << std::hex << c.w0 << "/" << c.w1 << std::dec;
}

std::vector<Cmd> render(Gfx *(*fn)(Gfx *))
{
	static Gfx buf[512];
	Gfx *end = fn(buf);
	std::vector<Cmd> out;

	for (Gfx *g = buf; g < end; g++) {
		out.push_back({g->words.w0, g->words.w1});
	}

	return out;
}

Cmd scissor(s32 l, s32 t, s32 r, s32 b)
{
	return {0xed000000u | ((uintptr_t)(l * 4 & 0xfff) << 12) | (uintptr_t)(t * 4 & 0xfff),
			((uintptr_t)(r * 4 & 0xfff) << 12) | (uintptr_t)(b * 4 & 0xfff)};
}

Cmd persp()
{
	return {0x01030040u, (uintptr_t)camGetPerspectiveMtxL()};
}

Cmd ortho()
{
	return {0x01030040u, (uintptr_t)camGetOrthogonalMtxL()};
}

/* The window size the scissors read, through a renderer record that holds only its dimensions. */
struct Window {
	GfxDimensions dims = {1.0f, 320, 240, 1.3333334f};
	VideoRenderer renderer = {};

	Window()
	{
		renderer.currentDimensions = &dims;
		videoSetRenderer(&renderer);
	}

	~Window() { videoSetRenderer(nullptr); }
};

struct RenderEnv : StageWorldEnv {
	Window window;

	RenderEnv()
	{
		pl.viewleft = 0;
		pl.viewtop = 0;
		pl.viewwidth = 320;
		pl.viewheight = 240;
		g_BgNumDrawSlots = 0;
	}

};

std::vector<Cmd> lights()
{
	return render(lightsSetDefault);
}

std::vector<Cmd> concat(std::initializer_list<std::vector<Cmd>> parts)
{
	std::vector<Cmd> out;

	for (const auto &p : parts) {
		out.insert(out.end(), p.begin(), p.end());
	}

	return out;
}

TEST(BgRender, FrameWithoutSlotsAndTheFixtureStage)
{
	RenderEnv env;
	const Cmd view = scissor(0, 0, 320, 240);
	const Cmd segment = {0xbc003c06u, 0};
	const Cmd closing = {0x01030040u, (uintptr_t)var80092870};

	// Without slots: camera, scene command, suns and the closing scissors and matrices only.
	std::vector<Cmd> got = render(bgRender);
	ASSERT_GE(got.size(), 7u);
	const Cmd scene = got[6];
	EXPECT_EQ(scene.w0, (uintptr_t)GBI_DRAWSCENE_EXT << 24);
	ASSERT_NE(scene.w1, 0u);
	EXPECT_EQ(*(const u8 *)scene.w1, 0x5a) << "the view record the scene renderer filled";
	EXPECT_EQ(got, concat({lights(), {segment, scene, view, view, ortho(), view, view, closing}}));
	EXPECT_TRUE(s_Frame.given);
	EXPECT_EQ(s_Frame.pos, env.pl.cam_pos.f);

	// The fixture stage from room 1: slots for room 1 (the view) and room 2 (its doorway's box).
	env.setCamera(env.world.camera.pos, env.world.camera.look, 1);
	bgTick();
	ASSERT_EQ(g_BgNumDrawSlots, 2);
	got = render(bgRender);
	const Cmd door = scissor(117, 77, 202, 162);
	// Each prop pass ends on the viewport scissor; the first slot also draws the props of no visible room.
	const std::vector<Cmd> front = {persp(), view, view, ortho(), view, persp(), view, view, persp(), view, ortho(), door,
		persp(), view};
	const std::vector<Cmd> back = {ortho(), door, persp(), view, ortho(), view, persp(), view, view};
	ASSERT_GT(got.size(), 6u);
	EXPECT_EQ(got[6].w0, scene.w0) << "one scene command per view";
	got[6] = scene; // its record is this frame's own
	EXPECT_EQ(got, concat({lights(), {segment, scene, view}, front, {view, ortho()}, back, {view, view, closing}}));
}

TEST(BgRender, TheSceneTakesWorldPositionsThroughTheDisplayListsOwnMatrix)
{
	// The wall hits reach the screen through the player's fixed-point view-projection matrix and a room matrix (the
	// room's place less the draw offset, times the matrix scale). The scene's record takes world positions through
	// the same numbers, so the two share depths to a float's rounding, not the fixed point's.
	RenderEnv env;
	f32 pv[4][4] = {{-1.299f, -0.0043f, 0.00044f, 0.00044f}, {-0.0033f, 1.728f, -0.0686f, -0.0684f},
		{0.00035f, 0.1185f, 0.99965f, 0.99765f}, {390.23f, -273.38f, -9.2534f, 10.7451f}};
	Mtx fixed;
	guMtxF2L(pv, &fixed);
	f32 decoded[4][4];
	guMtxL2F(decoded, &fixed);
	env.pl.orthomtxl = &fixed;
	env.pl.globaldrawworldoffset = {{{1000, 20, -500}}};
	const f32 scale = var8005ef10[0];
	var8005ef10[0] = 2 * 65536.0f;
	const std::vector<Cmd> got = render(bgRender);
	var8005ef10[0] = scale;
	env.pl.orthomtxl = nullptr;

	const gfxsceneview *view = nullptr;
	for (const Cmd &c : got) {
		if (c.w0 == (uintptr_t)GBI_DRAWSCENE_EXT << 24) {
			view = (const gfxsceneview *)c.w1;
		}
	}
	ASSERT_NE(view, nullptr);
	const f32 *vp = view->view_projection;
	for (const coord &w : {coord{{{1300, 159, -500}}}, coord{{{1296, 120, 0}}}, coord{{{0, 0, 0}}}}) {
		const f32 d[3] = {2 * (w.x - 1000), 2 * (w.y - 20), 2 * (w.z + 500)};
		for (s32 j = 0; j < 4; j++) {
			const f32 want = d[0] * decoded[0][j] + d[1] * decoded[1][j] + d[2] * decoded[2][j] + decoded[3][j];
			const f32 clip = vp[j] * w.x + vp[4 + j] * w.y + vp[8 + j] * w.z + vp[12 + j];
			EXPECT_NEAR(want, clip, 1e-5f * (1 + fabsf(want))) << w.x << "," << w.y << "," << w.z << " " << j;
		}
	}
}

TEST(BgRender, SlotsAreSortedStablyByDrawOrder)
{
	RenderEnv env;
	const screenbox boxes[4] = {{10, 10, 20, 20}, {30, 30, 40, 40}, {50, 50, 60, 60}, {70, 70, 80, 80}};
	const u8 orders[4] = {2, 0, 1, 0};

	for (s32 i = 0; i < 4; i++) {
		g_BgDrawSlots[i] = {(RoomNum)(i + 1), 0, orders[i], boxes[i]};
	}

	g_BgNumDrawSlots = 4;
	render(bgRenderScene);
	const RoomNum expect[4] = {2, 4, 3, 1};

	for (s32 i = 0; i < 4; i++) {
		EXPECT_EQ(g_BgDrawSlots[i].roomnum, expect[i]) << i;
	}

	g_BgNumDrawSlots = 0;
}

TEST(BgRender, ScissorsWidenInLargeWindowsAndClampToTheViewport)
{
	RenderEnv env;
	env.window.dims.width = 1280;
	env.window.dims.height = 960;
	env.pl.viewleft = 100;
	env.pl.viewtop = 50;
	env.pl.viewwidth = 1000;
	env.pl.viewheight = 800;

	struct {
		f32 l, t, r, b;
		Cmd expect;
	} cases[] = {
		{200, 100, 300, 200, scissor(197, 97, 303, 203)},
		{10.7f, 20.2f, 30.1f, 40.9f, scissor(100, 50, 34, 44)},
		{101, 51, 1099, 849, scissor(100, 50, 1100, 850)},
		{-1e12f, -1e12f, 500, 400, scissor(100, 50, 503, 403)},
	};

	for (const auto &c : cases) {
		Gfx g[2];
		bgScissorWithinViewportF(g, c.l, c.t, c.r, c.b);
		EXPECT_EQ((Cmd{g[0].words.w0, g[0].words.w1}), c.expect) << c.l << "," << c.t;
	}

	Gfx g[2];
	bgScissorToViewport(g);
	EXPECT_EQ((Cmd{g[0].words.w0, g[0].words.w1}), scissor(100, 50, 1100, 850));
}

TEST(BgRender, CameraFallBacksForFieldOfViewAndAspect)
{
	RenderEnv env;

	struct {
		f32 vifovy, fovy, zoomfovy, viaspect, aspect;
		f32 wantfovy, wantaspect;
	} cases[] = {
		{70, 45, 0, 1.5f, 0, 70, 1.5f},
		{0, 45, 0, 0, 0, 45, 1.3333334f},
		{200, 200, 30, 1.5f, 0, 30, 1.5f},
		{200, 0, 0, 0, 1.25f, 60, 1.25f},
		{1, 179, 179, 0.005f, 0.009f, 60, 1.3333334f},
	};

	for (const auto &c : cases) {
		viSetFovY(c.vifovy);
		viSetAspect(c.viaspect);
		env.pl.fovy = c.fovy;
		env.pl.zoominfovy = c.zoomfovy;
		env.pl.aspect = c.aspect;
		s_Frame = {};
		render(bgRenderScene);
		EXPECT_FLOAT_EQ(s_Frame.fovy, c.wantfovy) << c.vifovy << " " << c.fovy;
		EXPECT_FLOAT_EQ(s_Frame.aspect, c.wantaspect) << c.viaspect << " " << c.aspect;
		EXPECT_EQ(s_Frame.zfar, 30000.0f);
	}

	// Without a player: nothing to hand over.
	g_Vars.currentplayer = nullptr;
	render(bgRenderScene);
	EXPECT_TRUE(s_Frame.given);
	EXPECT_EQ(s_Frame.pos, nullptr);
	EXPECT_EQ(s_Frame.fovy, 0.0f);
	g_Vars.currentplayer = &env.pl;
}

TEST(BgRender, GlarePassAndArtifactBuffers)
{
	RenderEnv env;
	bgCalculateGlaresForVisibleRooms();
	EXPECT_EQ(g_NumRoomsWithGlares, 0);
	EXPECT_TRUE(render(bgRenderArtifacts).empty());

	env.setCamera(env.world.camera.pos, env.world.camera.look, 1);
	bgTick();
	bgCalculateGlaresForVisibleRooms();
	EXPECT_EQ(g_NumRoomsWithGlares, 2);
	const std::vector<Cmd> glare = {{0xba001402u, 0}, {0xb900031du, 0x00504340u}, {0xba000c02u, 0x00002000u},
			{0xfcff9bffu, 0xff36ff7fu}, {0xba000602u, 0x00000040u}, {0xba000402u, 0}, {0xba001301u, 0},
			{0xba001301u, 0x00080000u}};
	EXPECT_EQ(render(bgRenderArtifacts), glare);

	g_ArtifactsWriteIndex = 0;
	g_ArtifactsFrontIndex = 1;
	g_Artifacts[0][5].type = ARTIFACTTYPE_SUN;
	EXPECT_EQ(artifactsClear(), g_Artifacts[0]);
	EXPECT_EQ(g_Artifacts[0][5].type, 0);

	for (s32 i = 0; i < 3; i++) {
		artifactsTick();
	}

	EXPECT_EQ(g_ArtifactsWriteIndex, 0);
	EXPECT_EQ(g_ArtifactsFrontIndex, 1);
	artifactsTick();
	EXPECT_EQ(g_ArtifactsWriteIndex, 1);
	EXPECT_EQ(g_ArtifactsFrontIndex, 2);
}

TEST(BgRender, ArtifactLineOfSightRunsFromTheCameraAlongTheViewRay)
{
	RenderEnv env;
	coord point = {{100, 50, -20}}, roompos = {{-30, 10, 5}};
	s_Los = {};
	g_Vars.currentplayer = nullptr;
	EXPECT_EQ(artifactTestLos(&point, &roompos, 160, 120), 0) << "no current player";
	EXPECT_EQ(s_Los.calls, 0);
	g_Vars.currentplayer = &env.pl;

	auto near = [](const coord &a, const coord &b) {
		return fabsf(a.x - b.x) < 1e-5f && fabsf(a.y - b.y) < 1e-5f && fabsf(a.z - b.z) < 1e-5f;
	};
	const struct {
		s32 xi, yi, result;
	} cases[] = {{160, 120, 1}, {10, 200, 0}, {300, 5, 1}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.xi);
		s_Los.result = c.result;
		const int before = s_Los.calls;
		EXPECT_EQ(artifactTestLos(&point, &roompos, c.xi, c.yi), c.result);
		ASSERT_EQ(s_Los.calls, before + 1);
		EXPECT_TRUE(near(s_Los.pos2d, coord{{0, 0, 0}})) << "a zero screen position";
		EXPECT_TRUE(near(s_Los.pos3d, env.pl.cam_pos)) << "from the camera";
		EXPECT_TRUE(near(s_Los.end, coord{{70, 60, -15}})) << "to point + roompos";
		// The camera's ray through the screen point, of length 1, and the same ray in world space.
		const f32 screen[2] = {(f32)c.xi, (f32)c.yi};
		coord cam, world;
		cam0f0b4c3c(screen, &cam, 1.0f);
		world = cam;
		if (const Mtxf *m = camGetProjectionMtxF()) {
			mtx4RotateVec(m, &cam, &world);
		}
		EXPECT_TRUE(near(s_Los.dir2d, cam));
		EXPECT_TRUE(near(s_Los.dir3d, world));
		EXPECT_NEAR(sqrtf(world.x * world.x + world.y * world.y + world.z * world.z), 1.0f, 1e-5f);
	}
}

TEST(BgRender, ModelLightsForARoom)
{
	RenderEnv env;
	roomSetFlashBrightness(2, 0);
	Gfx g[6];
	Gfx *end = lightsSetForRoom(g, 2);
	ASSERT_EQ(end - g, 5);
	const u8 *block = (const u8 *)g[2].words.w1;
	EXPECT_EQ(g[1].words.w1, (uintptr_t)(block + 8));
	EXPECT_EQ(block[0], 150) << "(int)(255 x 0.5882353)";
	EXPECT_EQ(block[4], 150);
	EXPECT_EQ(block[8], 255);
	EXPECT_EQ(block[16], 77);
	EXPECT_EQ(block[18], 46);
	EXPECT_EQ(g[0].words.w0, 0xbc000002u);
	EXPECT_EQ(g[4].words.w1, g[3].words.w1 + 16);

	const std::vector<Cmd> def = lights();
	const u8 *fixed = (const u8 *)def[2].w1;
	EXPECT_EQ(fixed[0], 150);
	EXPECT_EQ(fixed[12], 255);
}

} // namespace
