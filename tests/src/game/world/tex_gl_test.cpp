/*
 * Game textures drawn by the OpenGL renderer (Mesa under Xvfb): blobs of
 * every format from the independent encoder, with both palette kinds and
 * explicit and derived levels, placed in the texture segments as the ROM
 * holds them, named by texture references in a stored list, rewritten into
 * load and tile commands and drawn point-sampled; every texel of level 0
 * reads back as the encoder's source colour.
 */
#include <gtest/gtest.h>

#include "gfx_gl_fixture.h"
#include "tex_cases.h"

using namespace gbi;

namespace {

const Cycle kTexel0 = {CC_0, CC_0, CC_C_0, CC_TEXEL0, AC_0, AC_0, AC_0, AC_TEXEL0};
const int kScale = 4;

/* Draws the stage blobs of the given formats and checks level 0's texels. */
void drawAndCheck(const std::vector<int> &formats)
{
	std::vector<texcases::Case> all = texcases::load("stage");
	ASSERT_EQ(all.size(), 13u) << "the python encoder did not run";
	std::vector<std::vector<uint8_t>> blobs;
	std::vector<texcases::Case> cases;
	for (int f : formats) {
		blobs.push_back(all[(size_t)f].blob);
		cases.push_back(all[(size_t)f]);
	}
	texcases::TexRom rom(blobs);

	// The stored list: one texture reference per texture, then its rectangle.
	DisplayList dl = gfxGlBegin();
	dl.setRenderMode(0).combine1(kTexel0).texture(0x8000, 0x8000, 0, 0);
	std::vector<std::pair<int, int>> at;
	for (size_t k = 0; k < cases.size(); k++) {
		const int x = (int)(k % 6) * 40, y = (int)(k / 6) * 40;
		at.push_back({x, y});
		DisplayList stored;
		stored.setTexNumRef(4, false, 0, 0, 0, 0, 0, (uint32_t)k);
		std::vector<Gfx> out(64);
		int32_t bytes = texLoadFromGdl(stored.data(), (int32_t)(stored.size() * sizeof(Gfx)), out.data(),
			(int32_t)(out.size() * sizeof(Gfx)), nullptr, nullptr);
		ASSERT_GT(bytes, 0) << cases[k].name;
		for (int32_t i = 0; i < bytes / (int32_t)sizeof(Gfx); i++) {
			dl.add(out[i]);
		}
		const int16_t step = (int16_t)(1024 / kScale);
		dl.texRect((uint32_t)x << 2, (uint32_t)y << 2, (uint32_t)(x + cases[k].srcW * kScale) << 2,
			(uint32_t)(y + cases[k].srcH * kScale) << 2, 0, 0, 0, step, step);
	}
	const GlFrame &f = gfxGlRunFrame(dl);
	for (size_t k = 0; k < cases.size(); k++) {
		const texcases::Case &c = cases[k];
		for (int ty = 0; ty < c.srcH; ty++) {
			for (int tx = 0; tx < c.srcW; tx++) {
				uint32_t px = c.srcRgba[(size_t)ty * c.srcW + tx];
				// Channel expansions of 3-, 4- and 5-bit values differ by a few steps.
				EXPECT_TRUE(gfxGlPixelNear(f, at[k].first + tx * kScale + kScale / 2,
					at[k].second + ty * kScale + kScale / 2, (uint8_t)(px >> 24), (uint8_t)(px >> 16),
					(uint8_t)(px >> 8), 8))
					<< c.name << " texel " << tx << "," << ty;
			}
		}
	}
	texSetSegments(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(GfxGl, EncodedTexturesOfEveryFormatDrawTheirSourcePixels)
{
	// Formats 0..8, and 8- and 4-bit indices into RGBA 5551 palettes (derived
	// and explicit levels among them).
	drawAndCheck({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
}

/* Indices into IA 88 palettes: intensity in the entry's high byte on both sides. */
TEST_F(GfxGl, EncodedTexturesWithIntensityAlphaPalettesDrawTheirSourcePixels)
{
	drawAndCheck({11, 12});
}

} // namespace
