// The preview's render pass and bake on a real window (Mesa under Xvfb): the
// pass draws into the preview's own 512 x 512 framebuffer, the texture the
// screens show holds the picture, a bake copies it pixel for pixel into a
// texture of its own and consumes the render, so a second bake gives 0. The
// menu model renderer is the test's own (linker wrapping): a red fill where
// the model would be.
#include <string.h>

#include <vector>

#include "gfx_gl_fixture.h"
#include "gfx_gl_loader.h"
#include "gfx_opengl.h"
#include "gfx_pc.h"
#include "gfx_pc_internal.h"
#include "game/menu.h"
#include "qvgui_charpreview.h"

extern "C" s32 __wrap_bgunChangeGunMem(s32 owner)
{
	(void)owner;
	return 1;
}

extern "C" Gfx *__wrap_menuRenderModel(Gfx *gdl, struct menumodel *m, s32 modeltype)
{
	(void)m;
	(void)modeltype;
	gbi::DisplayList dl;
	dl.setCycleType(GBI_H_CYC_FILL).setFillColor(gbi::rgba5551(31, 0, 0, 1)).fillRect(64 << 2, 64 << 2, 191 << 2, 191 << 2);
	dl.setCycleType(GBI_H_CYC_1CYCLE);
	memcpy(gdl, dl.data(), dl.size() * sizeof(Gfx));
	return gdl + dl.size();
}

namespace {

/* The texture's pixels through a framebuffer of the test's own (glReadPixels, loaded with the base group). */
std::vector<uint8_t> readTexture(uint32_t tex)
{
	std::vector<uint8_t> px((size_t)QVGUI_CHARPREVIEW_SIZE * QVGUI_CHARPREVIEW_SIZE * 4, 0xcd);
	gfxGlWithContext([&] {
		GLuint fbo = 0;
		glGenFramebuffers(1, &fbo);
		glBindFramebuffer(GL_FRAMEBUFFER, fbo);
		glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glReadPixels(0, 0, QVGUI_CHARPREVIEW_SIZE, QVGUI_CHARPREVIEW_SIZE, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		glDeleteFramebuffers(1, &fbo);
	});
	return px;
}

TEST_F(GfxGl, PreviewRenderLandsInItsFramebufferAndABakeCopiesItOnce)
{
	const int fb = gfx_create_framebuffer(QVGUI_CHARPREVIEW_SIZE, QVGUI_CHARPREVIEW_SIZE, 0, 0);
	ASSERT_GT(fb, 0);
	const uint32_t fbTex = gfx_rapi->get_framebuffer_texture_id(fb);
	ASSERT_NE(0u, fbTex);
	qvguiCharPreviewResetForTests();
	qvguiCharPreviewSetFramebufferForTests(fb, fbTex);

	qvguiCharPreviewRequestFilenum(QVGUI_PREVIEW_PROP, 42);
	static u8 pool[16];
	g_Menus[0].menumodel.allocstart = pool;
	g_Menus[0].menumodel.curparams = 42;
	static Gfx pass[64];
	Gfx *end = qvguiCharPreviewRenderGBI(pass, nullptr);
	ASSERT_GT(end, pass);
	ASSERT_EQ(1, qvguiCharPreviewIsReady());
	ASSERT_EQ(fbTex, qvguiCharPreviewGetTextureId());

	gbi::DisplayList dl = gfxGlBegin();
	for (Gfx *g = pass; g < end; g++) {
		dl.add(*g);
	}
	const GlFrame &frame = gfxGlRunFrame(dl);
	// The window itself got none of it: the pass drew off-screen.
	EXPECT_FALSE(gfxGlPixelNear(frame, 128, 128, 255, 0, 0, 8));

	const std::vector<uint8_t> shown = readTexture(fbTex);
	size_t red = 0;
	for (size_t i = 0; i < shown.size(); i += 4) {
		red += shown[i] > 200 && shown[i + 1] < 40 && shown[i + 2] < 40;
	}
	EXPECT_GT(red, 0u) << "the preview texture holds the render";

	const u32 baked = qvguiCharPreviewBakeToTexture();
	ASSERT_NE(0u, baked);
	EXPECT_NE(fbTex, baked);
	EXPECT_TRUE(readTexture(baked) == shown) << "the bake is the render pixel for pixel";
	EXPECT_EQ(0, qvguiCharPreviewIsReady());
	EXPECT_EQ(0u, qvguiCharPreviewGetTextureId());
	EXPECT_EQ(0u, qvguiCharPreviewBakeToTexture());
	qvguiCharPreviewFreeTexture(baked);
	qvguiCharPreviewFreeTexture(0);

	// A skin capture whose pass drew the preview texture reads it back whole.
	qvguiCharPreviewRequestSkinCapture();
	for (s32 i = 0; i < 3; i++) {
		qvguiCharPreviewRequestFilenum(QVGUI_PREVIEW_PROP, 42);
		qvguiCharPreviewRenderGBI(pass, nullptr);
	}
	gfx_skin_capture_begin_pass();
	skinCaptureObserveCandidate(fbTex, QVGUI_CHARPREVIEW_SIZE, QVGUI_CHARPREVIEW_SIZE, 0, 3, 0);
	gfx_skin_capture_end_pass();
	qvguiCharPreviewSkinCapturePoll();
	ASSERT_EQ(1, qvguiCharPreviewSkinCaptureReady());
	s32 w = 0, h = 0;
	const u8 *skin = qvguiCharPreviewSkinCaptureGetPixels(&w, &h);
	ASSERT_NE(nullptr, skin);
	ASSERT_EQ(QVGUI_CHARPREVIEW_SIZE, w);
	ASSERT_EQ(QVGUI_CHARPREVIEW_SIZE, h);
	EXPECT_EQ(0, memcmp(skin, readTexture(fbTex).data(), (size_t)w * h * 4));
	qvguiCharPreviewSkinCaptureConsume();
	EXPECT_EQ(0, qvguiCharPreviewSkinCaptureReady());

	qvguiCharPreviewResetForTests();
	qvguiCharPreviewSetFramebufferForTests(-1, 0);
}

} // namespace
