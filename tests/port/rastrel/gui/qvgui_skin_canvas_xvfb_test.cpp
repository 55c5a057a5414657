// The skin canvas's texture on a real context (Mesa under Xvfb): made by the
// first update, replaced in place by later ones, holding the composite byte
// for byte, and deleted with the canvas.
#include <string.h>

#include <vector>

#include "gfx_gl_fixture.h"
#include "gfx_gl_loader.h"
#include "gfx_opengl.h"
#include "log_fixture.h"
#include "qvgui_skin_canvas.h"

namespace {

// The texture's pixels through a framebuffer of the test's own, rows as uploaded.
std::vector<uint8_t> readTexture(uint32_t tex, int w, int h)
{
	std::vector<uint8_t> px((size_t)w * h * 4, 0xcd);
	gfxGlWithContext([&] {
		GLuint fbo = 0;
		glGenFramebuffers(1, &fbo);
		glBindFramebuffer(GL_FRAMEBUFFER, fbo);
		glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		glDeleteFramebuffers(1, &fbo);
	});
	return px;
}

std::vector<uint8_t> composite(int w, int h)
{
	const u8 *c = skinCanvasGetCompositePixels();
	return std::vector<uint8_t>(c, c + (size_t)w * h * 4);
}

TEST_F(GfxGl, SkinCanvasTextureFollowsTheComposite)
{
	LogMark mark;
	ASSERT_EQ(skinCanvasCreate(16, 8), 0);
	EXPECT_EQ(skinCanvasGetGlTexture(), 0u); // made by the first update
	ASSERT_EQ(skinCanvasAddLayer(), 1);
	skinCanvasSetLayerOpacity(1, 0.5f);
	skinCanvasSetPixel(3, 2, 255, 0, 0, 255);
	skinCanvasSetPixel(15, 7, 0, 0, 255, 128);
	skinCanvasUpdate();
	const u32 tex = skinCanvasGetGlTexture();
	ASSERT_NE(tex, 0u);
	EXPECT_EQ(mark.count(("skin_canvas: GL texture " + std::to_string(tex) + " created (16x8)").c_str()), 1u);
	EXPECT_EQ(readTexture(tex, 16, 8), composite(16, 8));
	const u8 *c = skinCanvasGetCompositePixels();
	EXPECT_EQ(c[(2 * 16 + 3) * 4 + 1], 127); // red at 0.5 over white

	// Later updates replace the image in the same texture.
	skinCanvasSetLayerBlendMode(1, SKIN_BLEND_HUE);
	skinCanvasSetPixel(0, 0, 10, 200, 30, 255);
	skinCanvasUpdate();
	EXPECT_EQ(skinCanvasGetGlTexture(), tex);
	EXPECT_EQ(mark.count("skin_canvas: GL texture"), 1u);
	EXPECT_EQ(readTexture(tex, 16, 8), composite(16, 8));

	// Destruction deletes it; a new canvas makes its own on its first update.
	skinCanvasDestroy();
	EXPECT_EQ(skinCanvasGetGlTexture(), 0u);
	ASSERT_EQ(skinCanvasCreate(4, 4), 0);
	skinCanvasUpdate();
	ASSERT_NE(skinCanvasGetGlTexture(), 0u);
	EXPECT_EQ(mark.count("skin_canvas: GL texture"), 2u);
	EXPECT_EQ(readTexture(skinCanvasGetGlTexture(), 4, 4), std::vector<uint8_t>(4 * 4 * 4, 255));
	skinCanvasDestroy();
}

} // namespace
