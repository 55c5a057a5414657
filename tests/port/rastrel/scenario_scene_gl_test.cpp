/*
 * The stage scene drawn by the display-list command into a real window (Xvfb):
 * the GLB fixtures land at their projected pixels with their textures,
 * secondary half-mix, vertex colours, white for a corrupt image, alpha
 * cut-out and opaque half-alpha; the OpenGL state seen after a draw is the
 * state before it, and a depth offset left on by the display list's decals
 * does not move the scene's depths; camera and activation rules with their
 * once-only lines; the same pictures through the program's render thread.
 */
#include <math.h>
#include <stdlib.h>

#include <string>

#include "gfx_gl_fixture.h"
#include "gfx_gl_loader.h"
#include "log_fixture.h"
#include "scenario_scene_renderer.h"

namespace {

const std::string kDir = "scene_glb";

/* Looks down -Z from z = 2 with a 90-degree view: x, y in [-1, 0] cover pixels 64..128 (x) and 128..192 (rows). */
const float kPos[3] = {0, 0, 2}, kLook[3] = {0, 0, -1}, kUp[3] = {0, 1, 0};

class SceneGl : public GfxGl {
protected:
	static void SetUpTestSuite()
	{
		const std::string cmd = std::string(QV_PYTHON3) + " " + getenv("QV_SOURCE_DIR") +
			"/tests/fixtures/scene_glb.py " + kDir;
		ASSERT_EQ(system(cmd.c_str()), 0);
	}
	void TearDown() override
	{
		scenarioSceneRendererDeactivate();
		GfxGl::TearDown();
	}
	static std::string path(const char *name) { return kDir + "/" + name + ".glb"; }

	/* One frame whose display list draws the scene for the whole-screen view. */
	const GlFrame &drawScene(const char *name)
	{
		EXPECT_EQ(scenarioSceneRendererActivate(name, path(name).c_str()), 1);
		scenarioSceneRendererSetCameraFrame(kPos, kLook, kUp, 90.0f, 1.0f, 0.1f, 100.0f);
		static gfxsceneview view;
		EXPECT_EQ(scenarioSceneRendererFillView(&view), 1);
		gbi::DisplayList dl = gfxGlBegin();
		dl.raw((uintptr_t)GBI_DRAWSCENE_EXT << 24, (uintptr_t)&view);
		return gfxGlRunFrame(dl);
	}
};

TEST_F(SceneGl, FixturesDrawAtTheirProjectedPixels)
{
	struct Row {
		const char *name;
		int x, y;
		uint8_t r, g, b;
		int tol;
	};
	const Row rows[] = {
		{"quad_tex", 96, 160, 255, 0, 0, 2},
		{"strided", 70, 186, 255, 0, 0, 2},
		{"u32", 120, 134, 255, 0, 0, 2},
		{"secondary", 96, 160, 128, 0, 128, 3},
		{"colours", 96, 160, 0, 255, 0, 2},
		{"corrupt", 96, 160, 255, 255, 255, 2},
		{"alpha", 160, 96, 255, 0, 255, 2}, // alpha 128: drawn opaque, not blended
		{"two_mesh", 160, 96, 0, 255, 0, 2},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.name);
		const GlFrame &f = drawScene(r.name);
		EXPECT_TRUE(gfxGlPixelNear(f, r.x, r.y, r.r, r.g, r.b, r.tol));
		// Outside the quads the frame keeps its clear colour.
		const GlPixel bg = f.at(230, 20);
		EXPECT_TRUE(bg.r < 40 && bg.g < 40 && bg.b < 40) << (int)bg.r << "," << (int)bg.g << "," << (int)bg.b;
	}
	// The alpha-0 quad is cut out: its pixels are the background.
	const GlFrame &f = drawScene("alpha");
	const GlPixel cut = f.at(96, 160);
	EXPECT_TRUE(cut.r < 40 && cut.g < 40 && cut.b < 40);
}

TEST_F(SceneGl, GlStateAfterADrawEqualsTheStateBefore)
{
	ASSERT_EQ(scenarioSceneRendererActivate("state", path("secondary").c_str()), 1);
	scenarioSceneRendererSetCameraFrame(kPos, kLook, kUp, 90.0f, 1.0f, 0.1f, 100.0f);
	GLuint tex[2];
	glGenTextures(2, tex);
	glActiveTexture(GL_TEXTURE1);
	glBindTexture(GL_TEXTURE_2D, tex[1]);
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, tex[0]);
	glActiveTexture(GL_TEXTURE1);
	glEnable(GL_BLEND);
	glEnable(GL_CULL_FACE);
	glDisable(GL_DEPTH_TEST);
	glDepthFunc(GL_GREATER);
	glDepthMask(GL_FALSE);
	glEnable(GL_POLYGON_OFFSET_FILL);
	glViewport(3, 5, 70, 90);
	glUseProgram(0);

	auto snapshot = [] {
		std::vector<GLint> v(16);
		glGetIntegerv(GL_CURRENT_PROGRAM, &v[0]);
		glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &v[1]);
		glGetIntegerv(GL_VIEWPORT, &v[2]);
		glGetIntegerv(GL_DEPTH_FUNC, &v[6]);
		glGetIntegerv(GL_DEPTH_WRITEMASK, &v[7]);
		v[8] = glIsEnabled(GL_DEPTH_TEST);
		v[9] = glIsEnabled(GL_CULL_FACE);
		v[10] = glIsEnabled(GL_BLEND);
		glGetIntegerv(GL_ACTIVE_TEXTURE, &v[11]);
		glActiveTexture(GL_TEXTURE0);
		glGetIntegerv(GL_TEXTURE_BINDING_2D, &v[12]);
		glActiveTexture(GL_TEXTURE1);
		glGetIntegerv(GL_TEXTURE_BINDING_2D, &v[13]);
		glActiveTexture((GLenum)v[11]);
		glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &v[14]);
		v[15] = glIsEnabled(GL_POLYGON_OFFSET_FILL);
		return v;
	};
	const std::vector<GLint> before = snapshot();
	LogMark mark;
	scenarioSceneRendererRender(GFX_GL_SIZE, GFX_GL_SIZE);
	EXPECT_EQ(mark.matching("SCENARIO.RENDER: rendered native source scene 'state'").size(), 1u);
	EXPECT_EQ(mark.matching("SCENARIO.RENDER.PROBE: scene='state' vertices=6 in_xy=6 in_xyz=6").size(), 1u);
	EXPECT_EQ(snapshot(), before);
	EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
	scenarioSceneRendererRender(GFX_GL_SIZE, GFX_GL_SIZE);
	EXPECT_EQ(mark.matching("rendered native source scene").size(), 1u) << "once per activation";
	glDeleteTextures(2, tex);
	glActiveTexture(GL_TEXTURE0);
	glDisable(GL_BLEND);
	glDisable(GL_CULL_FACE);
	glDisable(GL_POLYGON_OFFSET_FILL);
	glEnable(GL_DEPTH_TEST);
	glDepthFunc(GL_LEQUAL);
	glDepthMask(GL_TRUE);
}

TEST_F(SceneGl, ADecalsDepthOffsetLeftOnDoesNotMoveTheScenesDepths)
{
	// The display list's decal mode turns a depth offset on, and draws without a depth test leave it on. The scene
	// drawn next must keep its own depths, or the wall moves forward with the decals and hides them.
	ASSERT_EQ(scenarioSceneRendererActivate("offset", path("quad_tex").c_str()), 1);
	scenarioSceneRendererSetCameraFrame(kPos, kLook, kUp, 90.0f, 1.0f, 0.1f, 100.0f);
	GLint draw = 0, read = 0;
	glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
	glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	auto depthAt = [](bool offset) {
		glDepthMask(GL_TRUE);
		glClear(GL_DEPTH_BUFFER_BIT);
		offset ? glEnable(GL_POLYGON_OFFSET_FILL) : glDisable(GL_POLYGON_OFFSET_FILL);
		glPolygonOffset(-2.0f, -4096.0f);
		scenarioSceneRendererRender(GFX_GL_SIZE, GFX_GL_SIZE);
		float d = -1;
		glReadPixels(96, GFX_GL_SIZE - 1 - 160, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
		return d;
	};
	const float plain = depthAt(false);
	EXPECT_GT(plain, 0.0f);
	EXPECT_LT(plain, 1.0f) << "the quad is drawn there";
	EXPECT_EQ(plain, depthAt(true));
	glDisable(GL_POLYGON_OFFSET_FILL);
	glPolygonOffset(0.0f, 0.0f);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)draw);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)read);
}

TEST_F(SceneGl, CameraRulesAndTheirOnceOnlyLines)
{
	ASSERT_EQ(scenarioSceneRendererActivate("cam", path("quad_tex").c_str()), 1);
	LogMark mark;
	scenarioSceneRendererRender(GFX_GL_SIZE, GFX_GL_SIZE);
	scenarioSceneRendererRender(GFX_GL_SIZE, GFX_GL_SIZE);
	EXPECT_EQ(mark.matching("SCENARIO.RENDER: waiting for first camera frame 'cam'").size(), 1u);

	const float parallel[3] = {0, 1, 0}, tiny[3] = {0, 0, -1e-4f};
	struct Bad {
		const float *pos, *look, *up;
		float fovy, aspect, n, f;
	};
	const Bad bad[] = {
		{kPos, kLook, kUp, 1.0f, 1, 0.1f, 100}, {kPos, kLook, kUp, 179.0f, 1, 0.1f, 100},
		{kPos, kLook, kUp, 90, 0.01f, 0.1f, 100}, {kPos, kLook, kUp, 90, 1, 5, 5},
		{kPos, parallel, kUp, 90, 1, 0.1f, 100}, {kPos, tiny, kUp, 90, 1, 0.1f, 100},
		{nullptr, kLook, kUp, 90, 1, 0.1f, 100}, {kPos, kLook, kUp, NAN, 1, 0.1f, 100},
	};
	float vp[16];
	for (const Bad &b : bad) {
		scenarioSceneRendererSetCameraFrame(b.pos, b.look, b.up, b.fovy, b.aspect, b.n, b.f);
		EXPECT_EQ(scenarioSceneRendererGetViewProjection(vp), 0);
	}
	EXPECT_EQ(mark.matching("SCENARIO.RENDER: rejected camera frame 'cam' pos=1 look_len=1.000000 up_len=1.000000 "
		"fovy=1.000").size(), 1u);
	EXPECT_EQ(mark.matching("rejected camera frame").size(), 1u) << "once per scene";

	scenarioSceneRendererSetCameraFrame(kPos, kLook, kUp, 90.0f, 1.0f, 0.1f, 100.0f);
	ASSERT_EQ(scenarioSceneRendererGetViewProjection(vp), 1);
	EXPECT_FLOAT_EQ(vp[0], 1.0f);
	EXPECT_FLOAT_EQ(vp[11], -1.0f);
	EXPECT_FLOAT_EQ(vp[15], 2.0f);
	EXPECT_EQ(mark.matching("SCENARIO.RENDER: accepted camera frame 'cam' look_len=1.000000 up_len=1.000000 fovy=90.000 "
		"aspect=1.000 z=[0.100,100.000]").size(), 1u);
	scenarioSceneRendererSetCameraFrame(nullptr, nullptr, nullptr, 0, 0, 0, 0);
	scenarioSceneRendererRender(GFX_GL_SIZE, GFX_GL_SIZE);
	scenarioSceneRendererRender(GFX_GL_SIZE, GFX_GL_SIZE);
	EXPECT_EQ(mark.matching("SCENARIO.RENDER: skipping source scene 'cam' without camera matrices").size(), 1u);
	EXPECT_EQ(mark.matching("waiting for first camera frame").size(), 1u);
}

TEST_F(SceneGl, EachViewCommandDrawsItsOwnCameraInItsHalf)
{
	// Red quad at x, y in [-1, 0], green at [0, 1]: each camera centres one of them in its half.
	ASSERT_EQ(scenarioSceneRendererActivate("split", path("two_mesh").c_str()), 1);
	const float posA[3] = {-0.5f, -0.5f, 1.0f}, posB[3] = {0.5f, 0.5f, 1.0f};
	gfxsceneview viewA, viewB;
	scenarioSceneRendererSetCameraFrame(posA, kLook, kUp, 60.0f, 0.5f, 0.1f, 100.0f);
	ASSERT_EQ(scenarioSceneRendererFillView(&viewA), 1);
	scenarioSceneRendererSetCameraFrame(posB, kLook, kUp, 60.0f, 0.5f, 0.1f, 100.0f);
	ASSERT_EQ(scenarioSceneRendererFillView(&viewB), 1);
	// A rejected camera leaves a record untouched.
	scenarioSceneRendererSetCameraFrame(nullptr, nullptr, nullptr, 0, 0, 0, 0);
	gfxsceneview rejected;
	EXPECT_EQ(scenarioSceneRendererFillView(&rejected), 0);

	static Vp left, right;
	left = gbi::viewport(64, 128, 64, 128);
	right = gbi::viewport(64, 128, 192, 128);
	gbi::DisplayList dl = gfxGlBegin();
	dl.viewportAt(&left)
		.setScissor(0, 0, 0, 128 << 2, GFX_GL_SIZE << 2)
		.clearDepth()
		.raw((uintptr_t)GBI_DRAWSCENE_EXT << 24, (uintptr_t)&viewA)
		.viewportAt(&right)
		.setScissor(0, 128 << 2, 0, GFX_GL_SIZE << 2, GFX_GL_SIZE << 2)
		.clearDepth()
		.raw((uintptr_t)GBI_DRAWSCENE_EXT << 24, (uintptr_t)&viewB)
		.raw((uintptr_t)GBI_DRAWSCENE_EXT << 24, 0); // a rejected camera draws nothing
	const GlFrame &f = gfxGlRunFrame(dl);
	EXPECT_TRUE(gfxGlPixelNear(f, 64, 128, 255, 0, 0, 2));
	EXPECT_TRUE(gfxGlPixelNear(f, 192, 128, 0, 255, 0, 2));
	// Each quad stays inside its own half's scissor and viewport.
	const GlPixel edgeA = f.at(126, 128), edgeB = f.at(130, 128);
	EXPECT_FALSE(edgeA.g > 200 && edgeA.r < 40) << "green never in the left half";
	EXPECT_FALSE(edgeB.r > 200 && edgeB.g < 40) << "red never in the right half";
}

/* The program's window draws on a render thread that replays what the main thread recorded; the scene's draws
 * are recorded with the rest of the frame, their matrices copied, the upload made by the thread. Each case is drawn
 * both ways from a fresh activation and must come out the same to the byte, each once-only line written once; a
 * scene replaced while the thread runs (its draws still queued) draws as its successor does on the main thread. */
TEST_F(SceneGl, ThroughTheRenderThreadTheSceneDrawsAsOnTheMainThread)
{
	struct Case {
		const char *name;
		bool split; // two views, each camera in its half
		const char *before; // a scene drawn first and replaced, or null
	};
	const Case cases[] = {
		{"quad_tex", false, nullptr},
		{"secondary", false, nullptr},
		{"alpha", false, nullptr},
		{"colours", false, "quad_tex"},
		{"two_mesh", true, nullptr},
	};
	static gfxsceneview viewA, viewB;
	static Vp left, right;
	left = gbi::viewport(64, 128, 64, 128);
	right = gbi::viewport(64, 128, 192, 128);
	const float posA[3] = {-0.5f, -0.5f, 1.0f}, posB[3] = {0.5f, 0.5f, 1.0f};
	auto frames = [&](const char *name, bool split) {
		EXPECT_EQ(scenarioSceneRendererActivate(name, path(name).c_str()), 1);
		gbi::DisplayList dl = gfxGlBegin();
		if (split) {
			scenarioSceneRendererSetCameraFrame(posA, kLook, kUp, 60.0f, 0.5f, 0.1f, 100.0f);
			EXPECT_EQ(scenarioSceneRendererFillView(&viewA), 1);
			scenarioSceneRendererSetCameraFrame(posB, kLook, kUp, 60.0f, 0.5f, 0.1f, 100.0f);
			EXPECT_EQ(scenarioSceneRendererFillView(&viewB), 1);
			dl.viewportAt(&left)
				.setScissor(0, 0, 0, 128 << 2, GFX_GL_SIZE << 2)
				.clearDepth()
				.raw((uintptr_t)GBI_DRAWSCENE_EXT << 24, (uintptr_t)&viewA)
				.viewportAt(&right)
				.setScissor(0, 128 << 2, 0, GFX_GL_SIZE << 2, GFX_GL_SIZE << 2)
				.clearDepth()
				.raw((uintptr_t)GBI_DRAWSCENE_EXT << 24, (uintptr_t)&viewB);
		} else {
			scenarioSceneRendererSetCameraFrame(kPos, kLook, kUp, 90.0f, 1.0f, 0.1f, 100.0f);
			EXPECT_EQ(scenarioSceneRendererFillView(&viewA), 1);
			dl.raw((uintptr_t)GBI_DRAWSCENE_EXT << 24, (uintptr_t)&viewA);
		}
		GlFrame f;
		for (int frame = 0; frame < 3; frame++) {
			gbi::DisplayList again = dl;
			f = gfxGlRunFrame(again);
		}
		return f;
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		GlFrame expected, threaded;
		for (bool thread : {false, true}) {
			scenarioSceneRendererDeactivate();
			gfxGlUseRenderThread(thread);
			if (c.before) {
				frames(c.before, false);
			}
			LogMark mark;
			(thread ? threaded : expected) = frames(c.name, c.split);
			gfxGlUseRenderThread(false);
			const std::string rendered = std::string("SCENARIO.RENDER: rendered native source scene '") + c.name + "'";
			const std::string probe = std::string("SCENARIO.RENDER.PROBE: scene='") + c.name + "'";
			EXPECT_EQ(mark.matching(rendered.c_str()).size(), 1u) << thread;
			EXPECT_EQ(mark.matching(probe.c_str()).size(), 1u) << thread;
			EXPECT_EQ(mark.matching("GPU upload unavailable").size(), 0u) << thread;
		}
		ASSERT_EQ(expected.width, threaded.width);
		ASSERT_EQ(expected.height, threaded.height);
		size_t differ = 0, lit = 0;
		for (size_t i = 0; i < expected.rgba.size(); i++) {
			differ += expected.rgba[i] != threaded.rgba[i];
			lit += (i % 4 != 3) && expected.rgba[i] > 100;
		}
		EXPECT_EQ(differ, 0u);
		EXPECT_GT(lit, 1000u) << "the scene drew next to nothing";
	}
}

TEST_F(SceneGl, ActivationKeepsRebuildsAndDeactivates)
{
	LogMark mark;
	ASSERT_EQ(scenarioSceneRendererActivate("a", path("quad_tex").c_str()), 1);
	EXPECT_EQ(mark.matching("SCENARIO.RENDER: activated source scene 'a' source=scene_glb/quad_tex.glb vertices=6 groups=1 "
		"materials=1 images=1 alpha_textures=0 alpha_materials=0 secondary_materials=0 uv=TEXCOORD_1 alpha=mask "
		"dualtex=extras").size(), 1u);
	EXPECT_EQ(scenarioSceneRendererActivate("a", path("quad_tex").c_str()), 1);
	EXPECT_EQ(mark.matching("activated source scene").size(), 1u) << "the same id and path keep the scene";
	EXPECT_EQ(scenarioSceneRendererActivate("b", path("quad_tex").c_str()), 1);
	EXPECT_EQ(mark.matching("activated source scene").size(), 2u) << "another id rebuilds it";
	EXPECT_EQ(scenarioSceneRendererActivate("c", path("bad_magic").c_str()), 0);
	EXPECT_EQ(mark.matching("SCENARIO.RENDER: failed to build source scene renderer 'c' source=scene_glb/bad_magic.glb").size(), 1u);
	EXPECT_EQ(scenarioSceneRendererIsActive(), 0);
	ASSERT_EQ(scenarioSceneRendererActivate(nullptr, path("quad_tex").c_str()), 1);
	EXPECT_EQ(mark.matching("activated source scene '?'").size(), 1u);
	EXPECT_EQ(scenarioSceneRendererActivate("a", ""), 0);
	EXPECT_EQ(scenarioSceneRendererIsActive(), 0);
}

} // namespace
