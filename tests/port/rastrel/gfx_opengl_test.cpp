/*
 * The renderer on OpenGL, checked by its pixels: display lists drawn into a
 * real window (Mesa under Xvfb) and read back. Flat colours of point-sampled
 * textures and untextured surfaces are exact; interpolated, filtered and
 * blended ones are checked within 2 per channel.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "gfx_gl_fixture.h"
#include "gfx_gl_loader.h"
#include "gfx_opengl_internal.h"
#include "gfx_pc_internal.h"
#include "gfx_texture_fixture.h"

using namespace gbi;

namespace {

// [SECTION] helpers

const Cycle kTexel0 = {CC_0, CC_0, CC_C_0, CC_TEXEL0, AC_0, AC_0, AC_0, AC_TEXEL0};
/* Memory colour weighted by 1 - alpha (both cycles). */
const uint32_t kTranslucent = blender(0, 0, 1, 0, 0, 0, 1, 0);

/* A rectangle of the primitive colour, corners in pixels (lower-right out). */
void primRect(DisplayList &dl, int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
	dl.combine1(ccPrimitive()).setPrimColor(r, g, b, a).fillRect(x0 << 2, y0 << 2, x1 << 2, y1 << 2);
}

/* A texture rectangle of tile 0, each texel `scale` pixels wide and high. */
void texRectScaled(DisplayList &dl, int x, int y, int texels_w, int texels_h, int scale)
{
	const int16_t step = (int16_t)(1024 / scale);
	dl.texRect((uint32_t)x << 2, (uint32_t)y << 2, (uint32_t)(x + texels_w * scale) << 2,
		(uint32_t)(y + texels_h * scale) << 2, 0, 0, 0, step, step);
}

/* Two triangles over a quad of four vertices given in order. */
void quad(DisplayList &dl, const Vtx *v)
{
	dl.vertices(0, 4, v).tri1(0, 1, 2).tri1(0, 2, 3);
}

uint8_t scaled(int c, int a)
{
	return (uint8_t)lround(c * a / 255.0);
}

// [SECTION] fills, triangles and depth

TEST_F(GfxGl, FillClearAndFlatRectangles)
{
	DisplayList dl = gfxGlBegin();
	// A fill-cycle clear of the whole screen (corners inclusive).
	dl.setCycleType(GBI_H_CYC_FILL).setFillColor(rgba5551(31, 0, 0, 1)).fillRect(0, 0, 255 << 2, 255 << 2);
	dl.setCycleType(GBI_H_CYC_1CYCLE);
	primRect(dl, 64, 32, 128, 96, 10, 200, 30);
	const GlFrame &f = gfxGlRunFrame(dl);
	ASSERT_EQ(f.width, (uint32_t)GFX_GL_SIZE);
	for (auto [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}, {200, 200}}) {
		EXPECT_TRUE(gfxGlPixelNear(f, x, y, 255, 0, 0));
	}
	EXPECT_TRUE(gfxGlPixelNear(f, 64, 32, 10, 200, 30));
	EXPECT_TRUE(gfxGlPixelNear(f, 127, 95, 10, 200, 30));
	EXPECT_TRUE(gfxGlPixelNear(f, 128, 95, 255, 0, 0)); // the lower-right edge is outside
	EXPECT_TRUE(gfxGlPixelNear(f, 127, 96, 255, 0, 0));
}

TEST_F(GfxGl, FlatAndGouraudTriangles)
{
	static const Col colours[3] = {col(255, 0, 0), col(0, 255, 0), col(0, 0, 255)};
	static const Vtx flat[3] = {vtx(16, 16, 0), vtx(112, 16, 0), vtx(16, 112, 0)};
	static const Vtx shaded[3] = {vtx(128, 128, 0, 0), vtx(248, 128, 0, 1), vtx(128, 248, 0, 2)};
	DisplayList dl = gfxGlBegin();
	dl.combine1(ccPrimitive()).setPrimColor(0, 200, 100, 255).colors(3, colours).vertices(0, 3, flat).tri1(0, 1, 2);
	dl.combine1(ccShade()).vertices(0, 3, shaded).tri1(0, 1, 2);
	const GlFrame &f = gfxGlRunFrame(dl);
	EXPECT_TRUE(gfxGlPixelNear(f, 20, 20, 0, 200, 100));
	EXPECT_TRUE(gfxGlPixelNear(f, 60, 60, 0, 200, 100));
	EXPECT_TRUE(gfxGlPixelNear(f, 100, 100, 0, 0, 0)); // beyond the hypotenuse
	// Interpolated at pixel centres: weights from the distances along both legs.
	for (auto [x, y] : {std::pair{160, 160}, {130, 200}, {220, 140}, {180, 140}}) {
		const double wg = (x + 0.5 - 128) / 120.0, wb = (y + 0.5 - 128) / 120.0, wr = 1.0 - wg - wb;
		EXPECT_TRUE(gfxGlPixelNear(f, x, y, (uint8_t)lround(wr * 255), (uint8_t)lround(wg * 255),
			(uint8_t)lround(wb * 255), 2));
	}
}

TEST_F(GfxGl, NearerSurfacesWinInEitherDrawingOrderAndDecalsAreOffset)
{
	static const Vtx nearLeft[4] = {vtx(16, 16, -100), vtx(112, 16, -100), vtx(112, 112, -100), vtx(16, 112, -100)};
	static const Vtx farLeft[4] = {vtx(64, 64, 100), vtx(160, 64, 100), vtx(160, 160, 100), vtx(64, 160, 100)};
	static const Vtx nearRight[4] = {vtx(144, 144, -100), vtx(240, 144, -100), vtx(240, 240, -100), vtx(144, 240, -100)};
	static const Vtx farRight[4] = {vtx(96, 96, 100), vtx(192, 96, 100), vtx(192, 192, 100), vtx(96, 192, 100)};
	DisplayList dl = gfxGlBegin();
	dl.setGeometryMode(GBI_G_ZBUFFER).setRenderMode(GBI_L_Z_COMPARE | GBI_L_Z_UPDATE).combine1(ccPrimitive());
	// Upper left: near first. Lower right: far first.
	dl.setPrimColor(255, 0, 0, 255);
	quad(dl, nearLeft);
	dl.setPrimColor(0, 0, 255, 255);
	quad(dl, farLeft);
	quad(dl, farRight);
	dl.setPrimColor(255, 0, 0, 255);
	quad(dl, nearRight);
	// A decal lies on the far square's visible middle.
	static const Vtx decal[4] = {vtx(120, 120, 100), vtx(136, 120, 100), vtx(136, 136, 100), vtx(120, 136, 100)};
	dl.setRenderMode(GBI_L_Z_COMPARE | GBI_L_ZMODE).setPrimColor(0, 255, 0, 255);
	quad(dl, decal);
	const GlFrame &f = gfxGlRunFrame(dl);
	EXPECT_TRUE(gfxGlPixelNear(f, 100, 100, 255, 0, 0)); // overlap, near drawn first
	EXPECT_TRUE(gfxGlPixelNear(f, 150, 150, 255, 0, 0)); // overlap, near drawn last
	EXPECT_TRUE(gfxGlPixelNear(f, 150, 70, 0, 0, 255));  // far only
	EXPECT_TRUE(gfxGlPixelNear(f, 128, 128, 0, 255, 0)); // the decal
	GLint offset_factor = 0;
	glGetIntegerv(GL_POLYGON_OFFSET_FACTOR, &offset_factor);
	EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
	EXPECT_EQ(offset_factor, -2);
}

/* The back-end leaves out calls that would repeat what the context holds.
 * Others draw between frames (the GUI) and may leave any state behind, so
 * a frame must come out the same whatever they left. */
TEST_F(GfxGl, StateLeftByOtherDrawingBetweenFramesDoesNotChangeTheNextFrame)
{
	static const Vtx nearSq[4] = {vtx(16, 16, -100), vtx(112, 16, -100), vtx(112, 112, -100), vtx(16, 112, -100)};
	static const Vtx farSq[4] = {vtx(64, 64, 100), vtx(160, 64, 100), vtx(160, 160, 100), vtx(64, 160, 100)};
	static const Vtx decal[4] = {vtx(120, 120, 100), vtx(136, 120, 100), vtx(136, 136, 100), vtx(120, 136, 100)};
	auto frame = [&]() -> const GlFrame & {
		DisplayList dl = gfxGlBegin();
		dl.setGeometryMode(GBI_G_ZBUFFER).setRenderMode(GBI_L_Z_COMPARE | GBI_L_Z_UPDATE).combine1(ccPrimitive());
		dl.setPrimColor(255, 0, 0, 255);
		quad(dl, nearSq);
		dl.setPrimColor(0, 0, 255, 255);
		quad(dl, farSq);
		dl.setRenderMode(GBI_L_Z_COMPARE | GBI_L_ZMODE).setPrimColor(0, 255, 0, 255);
		quad(dl, decal);
		// Half-translucent white over black, no depth.
		dl.clearGeometryMode(GBI_G_ZBUFFER).setRenderMode(kTranslucent);
		primRect(dl, 192, 192, 240, 240, 255, 255, 255, 128);
		return gfxGlRunFrame(dl);
	};
	auto check = [&](const GlFrame &f, const char *when) {
		EXPECT_TRUE(gfxGlPixelNear(f, 100, 100, 255, 0, 0)) << when; // the near square over the far one
		EXPECT_TRUE(gfxGlPixelNear(f, 150, 70, 0, 0, 255)) << when;
		EXPECT_TRUE(gfxGlPixelNear(f, 128, 128, 0, 255, 0)) << when; // the decal
		EXPECT_TRUE(gfxGlPixelNear(f, 200, 200, 128, 128, 128, 2)) << when;
		EXPECT_TRUE(gfxGlPixelNear(f, 8, 8, 0, 0, 0)) << when;
	};
	check(frame(), "first frame");
	// What a careless drawer between frames might leave: everything the
	// frame sets, set otherwise.
	glDisable(GL_DEPTH_TEST);
	glDepthFunc(GL_ALWAYS);
	glDepthMask(GL_FALSE);
	glDisable(GL_POLYGON_OFFSET_FILL);
	glPolygonOffset(0.0f, 0.0f);
	glEnable(GL_BLEND);
	glBlendFunc(GL_ONE, GL_ONE);
	glViewport(0, 0, 16, 16);
	glScissor(0, 0, 16, 16);
	glUseProgram(0);
	glActiveTexture(GL_TEXTURE1);
	check(frame(), "after other drawing");
	check(frame(), "the frame after");
}

/* Every batch streams into one buffer, each at its own vertex layout; a
 * frame of more batches than the buffer first holds grows it mid-frame and
 * keeps what was drawn before. Quads alternate between programs of one and
 * of three combiner inputs (different vertex sizes) and are drawn twice,
 * the second pass over the first, so each pixel shows its own quad's last
 * colour only when every batch found its own vertices. */
TEST_F(GfxGl, ManyBatchesOfMixedVertexLayoutsEachDrawTheirOwnVertices)
{
	const int kGrid = 64, kCell = GFX_GL_SIZE / kGrid;
	static std::vector<Vtx> verts;
	verts.clear();
	for (int gy = 0; gy < kGrid; gy++) {
		for (int gx = 0; gx < kGrid; gx++) {
			const int16_t x0 = (int16_t)(gx * kCell), y0 = (int16_t)(gy * kCell);
			const int16_t x1 = (int16_t)(x0 + kCell), y1 = (int16_t)(y0 + kCell);
			for (const Vtx &v : {vtx(x0, y0, 0), vtx(x1, y0, 0), vtx(x1, y1, 0), vtx(x0, y1, 0)}) {
				verts.push_back(v);
			}
		}
	}
	static const Col white[1] = {col(255, 255, 255)};
	// (prim - env) * shade + env with white shade: the primitive colour.
	const Cycle threeInputs = {CC_PRIMITIVE, CC_ENVIRONMENT, CC_SHADE, CC_ENVIRONMENT, AC_0, AC_0, AC_0, AC_1};
	DisplayList dl = gfxGlBegin();
	dl.colors(1, white).setEnvColor(40, 80, 120, 255);
	for (int pass = 0; pass < 2; pass++) {
		for (int q = 0; q < kGrid * kGrid; q++) {
			const int gx = q % kGrid, gy = q / kGrid;
			dl.combine1(q % 2 ? threeInputs : ccPrimitive());
			if (pass == 0) {
				dl.setPrimColor(255, 255, 255, 255);
			} else {
				dl.setPrimColor((uint8_t)(gx * 4), (uint8_t)(gy * 4), (uint8_t)(q % 2 ? 200 : 100), 255);
			}
			quad(dl, &verts[(size_t)q * 4]);
		}
	}
	const GlFrame &f = gfxGlRunFrame(dl);
	int wrong = 0;
	for (int q = 0; q < kGrid * kGrid; q++) {
		const int gx = q % kGrid, gy = q / kGrid;
		if (!gfxGlPixelNear(f, gx * kCell + kCell / 2, gy * kCell + kCell / 2, (uint8_t)(gx * 4), (uint8_t)(gy * 4),
				(uint8_t)(q % 2 ? 200 : 100), 1)) {
			if (wrong++ < 5) {
				ADD_FAILURE() << "quad " << gx << "," << gy << " shows another colour";
			}
		}
	}
	EXPECT_EQ(wrong, 0);
}

// [SECTION] textures

/* The colour the importer gives a texel, written from the format table. */
struct TexCase {
	const char *name;
	uint32_t fmt, siz, width;
	uint32_t tlut;   /* palette kind for CI: 0x8000 RGBA, 0xc000 IA */
	uint32_t palette; /* the tile's palette number */
};

uint32_t texelValue(const TexCase &c, uint32_t x, uint32_t y)
{
	switch (c.siz) {
	case TEX_4B:
		return (x * 5 + y * 3 + 1) & 15;
	case TEX_8B:
		return (x * 37 + y * 101 + 13) & 255;
	case TEX_16B:
		return (x * 7919 + y * 20011 + 0x1234) & 0xffff;
	default:
		return 0x10305070u * (x + 1) + 0x0f0e0d0cu * y + 0x000000ffu * (x & 1);
	}
}

uint16_t paletteEntry(uint32_t i)
{
	return (uint16_t)(i * 2741 + 0x2a5b);
}

GlPixel reference(const TexCase &c, uint32_t v)
{
	auto c5551 = [](uint16_t e) {
		return GlPixel{(uint8_t)((e >> 11) * 255 / 31), (uint8_t)(((e >> 6) & 31) * 255 / 31),
			(uint8_t)(((e >> 1) & 31) * 255 / 31), (uint8_t)((e & 1) ? 255 : 0)};
	};
	auto pal = [&](uint32_t i) {
		const uint16_t e = paletteEntry(i);
		return c.tlut == 0xc000 ? GlPixel{(uint8_t)(e >> 8), (uint8_t)(e >> 8), (uint8_t)(e >> 8), (uint8_t)e} : c5551(e);
	};
	switch (c.fmt * 4 + c.siz) {
	case TEX_RGBA * 4 + TEX_16B:
		return c5551((uint16_t)v);
	case TEX_RGBA * 4 + TEX_32B:
		return {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v};
	case TEX_IA * 4 + TEX_4B: {
		const uint8_t i = (uint8_t)((v >> 1) * 36);
		return {i, i, i, (uint8_t)((v & 1) ? 255 : 0)};
	}
	case TEX_IA * 4 + TEX_8B: {
		const uint8_t i = (uint8_t)((v >> 4) * 17);
		return {i, i, i, (uint8_t)((v & 15) * 17)};
	}
	case TEX_IA * 4 + TEX_16B:
		return {(uint8_t)(v >> 8), (uint8_t)(v >> 8), (uint8_t)(v >> 8), (uint8_t)v};
	case TEX_I * 4 + TEX_4B:
		return {(uint8_t)(v * 17), (uint8_t)(v * 17), (uint8_t)(v * 17), (uint8_t)(v * 17)};
	case TEX_I * 4 + TEX_8B:
		return {(uint8_t)v, (uint8_t)v, (uint8_t)v, (uint8_t)v};
	case TEX_CI * 4 + TEX_4B:
		return pal(c.palette * 16 + v);
	default:
		return pal(v);
	}
}

TEST_F(GfxGl, TexturedRectanglesInEveryFormatBlendedOverBlack)
{
	const TexCase cases[] = {
		{"rgba16", TEX_RGBA, TEX_16B, 4, 0, 0},
		{"rgba32", TEX_RGBA, TEX_32B, 4, 0, 0},
		{"ia4", TEX_IA, TEX_4B, 16, 0, 0},
		{"ia8", TEX_IA, TEX_8B, 8, 0, 0},
		{"ia16", TEX_IA, TEX_16B, 4, 0, 0},
		{"i4", TEX_I, TEX_4B, 16, 0, 0},
		{"i8", TEX_I, TEX_8B, 8, 0, 0},
		{"ci4 rgba palette 3", TEX_CI, TEX_4B, 16, 0x8000, 3},
		{"ci4 ia palette 1", TEX_CI, TEX_4B, 16, 0xc000, 1},
		{"ci8 rgba palette", TEX_CI, TEX_8B, 8, 0x8000, 0},
		{"ci8 ia palette", TEX_CI, TEX_8B, 8, 0xc000, 0},
	};
	// One band of 16 pixels per format: two texel rows, texels 8 (4 for the
	// 16-texel-wide formats) pixels square.
	const int kBand = 16;
	const int scale_of[] = {8, 8, 4, 8, 8, 4, 8, 4, 4, 8, 8};
	std::vector<TexImage> images;
	std::vector<uint16_t> entries(256);
	for (uint32_t i = 0; i < 256; i++) {
		entries[i] = paletteEntry(i);
	}
	const std::vector<uint8_t> palette = paletteBytes(entries);
	for (const TexCase &c : cases) {
		images.emplace_back(c.fmt, c.siz, c.width, 2);
		for (uint32_t y = 0; y < 2; y++) {
			for (uint32_t x = 0; x < c.width; x++) {
				images.back().set(x, y, texelValue(c, x, y));
			}
		}
	}

	DisplayList dl = gfxGlBegin();
	dl.setRenderMode(kTranslucent).combine1(kTexel0).texture(0x8000, 0x8000, 0, 0);
	for (size_t k = 0; k < std::size(cases); k++) {
		const TexCase &c = cases[k];
		if (c.fmt == TEX_CI) {
			dl.setOtherModeH(14, 2, c.tlut);
			loadPalette(dl, palette);
		}
		loadTexture(dl, images[k], c.palette);
		texRectScaled(dl, 0, (int)k * kBand, (int)c.width, 2, scale_of[k]);
	}
	const GlFrame &f = gfxGlRunFrame(dl);
	for (size_t k = 0; k < std::size(cases); k++) {
		const TexCase &c = cases[k];
		const int s = scale_of[k];
		for (uint32_t y = 0; y < 2; y++) {
			for (uint32_t x = 0; x < c.width; x++) {
				const GlPixel t = reference(c, texelValue(c, x, y));
				const int px = (int)x * s + s / 2, py = (int)k * kBand + (int)y * s + s / 2;
				EXPECT_TRUE(gfxGlPixelNear(f, px, py, scaled(t.r, t.a), scaled(t.g, t.a), scaled(t.b, t.a), 2))
					<< c.name << " texel " << x << "," << y;
			}
		}
	}
}

TEST_F(GfxGl, OpaqueTextureKeepsExactTexelColours)
{
	TexImage img(TEX_RGBA, TEX_16B, 4, 2);
	const uint16_t texels[8] = {rgba5551(31, 0, 0, 1), rgba5551(0, 31, 0, 1), rgba5551(0, 0, 31, 1),
		rgba5551(31, 31, 31, 0), rgba5551(1, 2, 3, 1), rgba5551(16, 8, 4, 1), rgba5551(30, 29, 28, 0),
		rgba5551(0, 0, 0, 1)};
	for (int i = 0; i < 8; i++) {
		img.set((uint32_t)i % 4, (uint32_t)i / 4, texels[i]);
	}
	DisplayList dl = gfxGlBegin();
	dl.setRenderMode(0).combine1(kTexel0).texture(0x8000, 0x8000, 0, 0);
	loadTexture(dl, img);
	texRectScaled(dl, 32, 32, 4, 2, 16);
	const GlFrame &f = gfxGlRunFrame(dl);
	for (int i = 0; i < 8; i++) {
		const uint16_t e = texels[i];
		EXPECT_TRUE(gfxGlPixelNear(f, 32 + (i % 4) * 16 + 8, 32 + (i / 4) * 16 + 8, (uint8_t)((e >> 11) * 255 / 31),
			(uint8_t)(((e >> 6) & 31) * 255 / 31), (uint8_t)(((e >> 1) & 31) * 255 / 31)))
			<< "texel " << i;
	}
	// Point sampling: the texel edge is sharp.
	EXPECT_TRUE(gfxGlPixelNear(f, 32 + 15, 40, 255, 0, 0));
	EXPECT_TRUE(gfxGlPixelNear(f, 32 + 16, 40, 0, 255, 0));
}

TEST_F(GfxGl, FilteredTexturesBlendNeighbouringTexelsInEveryFilterMode)
{
	// Red | blue, 32 pixels per texel, bilinear filtering asked for.
	TexImage img(TEX_RGBA, TEX_16B, 4, 2);
	img.fill(rgba5551(0, 0, 31, 1));
	img.set(0, 0, rgba5551(31, 0, 0, 1));
	img.set(0, 1, rgba5551(31, 0, 0, 1));
	struct Case {
		FilteringMode mode;
		const char *name;
		bool blends;
	} cases[] = {{FILTER_LINEAR, "linear", true}, {FILTER_THREE_POINT, "three-point", true},
		{FILTER_NONE, "none", false}};
	for (const Case &c : cases) {
		gfx_set_texture_filter(c.mode);
		DisplayList dl = gfxGlBegin();
		dl.setOtherModeH(12, 2, 0x2000).setRenderMode(0).combine1(kTexel0).texture(0x8000, 0x8000, 0, 0);
		loadTexture(dl, img);
		texRectScaled(dl, 0, 0, 4, 2, 32);
		const GlFrame &f = gfxGlRunFrame(dl);
		const GlPixel left = f.at(4, 32), edge = f.at(32, 32), right = f.at(60, 32);
		EXPECT_GT(left.r, 200) << c.name;
		EXPECT_GT(right.b, 200) << c.name;
		if (c.blends) {
			EXPECT_TRUE(edge.r > 60 && edge.r < 196 && edge.b > 60 && edge.b < 196)
				<< c.name << ": " << (int)edge.r << "," << (int)edge.b;
		} else {
			EXPECT_TRUE(gfxGlPixelNear(f, 31, 32, 255, 0, 0)) << c.name;
			EXPECT_TRUE(gfxGlPixelNear(f, 32, 32, 0, 0, 255)) << c.name;
		}
	}
	gfx_set_texture_filter(FILTER_NONE);
}

// [SECTION] blending, fog and combiners

TEST_F(GfxGl, AlphaThresholdTranslucentAndAdditiveOverAKnownBackground)
{
	TexImage img(TEX_RGBA, TEX_32B, 4, 2);
	img.fill(0xff000007);      // red, alpha 7: below 8/256
	img.set(2, 0, 0xff000010); // alpha 16
	img.set(3, 0, 0xff000010);
	img.set(2, 1, 0xff000010);
	img.set(3, 1, 0xff000010);
	DisplayList dl = gfxGlBegin();
	primRect(dl, 0, 0, 256, 256, 100, 50, 0); // the background
	// Alpha threshold: the faint half is discarded, the rest blends.
	dl.setRenderMode(kTranslucent).setOtherModeL(0, 2, 1).combine1(kTexel0).texture(0x8000, 0x8000, 0, 0);
	loadTexture(dl, img);
	texRectScaled(dl, 0, 0, 4, 2, 16);
	// Without the threshold the faint half blends too.
	dl.setOtherModeL(0, 2, 0);
	texRectScaled(dl, 0, 64, 4, 2, 16);
	// Translucent primitive colour, alpha 128.
	dl.setRenderMode(kTranslucent);
	primRect(dl, 128, 0, 192, 64, 0, 0, 255, 128);
	// Additive: the fog colour, weighted by the vertices' fog (the fog
	// colour's alpha without fogging), is added to what is there.
	static const Col shade[1] = {col(1, 2, 3)};
	static const Vtx v[4] = {vtx(128, 128, 0), vtx(192, 128, 0), vtx(192, 192, 0), vtx(128, 192, 0)};
	dl.setRenderMode(blender(0, 1, 1, 2, 0, 1, 1, 2)).setFogColor(80, 100, 200, 255).combine1(ccShade())
		.colors(1, shade);
	quad(dl, v);
	const GlFrame &f = gfxGlRunFrame(dl);
	const double a7 = 7 / 255.0, a16 = 16 / 255.0, a128 = 128 / 255.0;
	EXPECT_TRUE(gfxGlPixelNear(f, 8, 8, 100, 50, 0));                       // discarded: the background exactly
	EXPECT_TRUE(gfxGlPixelNear(f, 40, 8, (uint8_t)lround(255 * a16 + 100 * (1 - a16)),
		(uint8_t)lround(50 * (1 - a16)), 0, 2));
	EXPECT_TRUE(gfxGlPixelNear(f, 8, 72, (uint8_t)lround(255 * a7 + 100 * (1 - a7)),
		(uint8_t)lround(50 * (1 - a7)), 0, 2));
	EXPECT_FALSE(gfxGlPixelNear(f, 8, 72, 100, 50, 0)); // not discarded without the threshold
	EXPECT_TRUE(gfxGlPixelNear(f, 160, 32, (uint8_t)lround(100 * (1 - a128)), (uint8_t)lround(50 * (1 - a128)),
		(uint8_t)lround(255 * a128), 2));
	EXPECT_TRUE(gfxGlPixelNear(f, 160, 160, 180, 150, 200, 2));
	EXPECT_TRUE(gfxGlPixelNear(f, 220, 220, 100, 50, 0)); // untouched background
}

TEST_F(GfxGl, FogMixesTowardsTheFogColour)
{
	static const Vtx v[4] = {vtx(32, 32, 0), vtx(224, 32, 0), vtx(224, 224, 0), vtx(32, 224, 0)};
	DisplayList dl = gfxGlBegin();
	// Fog factor 128 everywhere: offset 128, no depth term.
	dl.setGeometryMode(GBI_G_FOG).fogFactor(0, 128).setFogColor(0, 0, 255, 255)
		.setRenderMode(blender(3, 0, 0, 0, 3, 0, 0, 0)).combine1(ccPrimitive()).setPrimColor(200, 0, 0, 255);
	quad(dl, v);
	const GlFrame &f = gfxGlRunFrame(dl);
	const double fog = 128 / 255.0;
	EXPECT_TRUE(gfxGlPixelNear(f, 128, 128, (uint8_t)lround(200 * (1 - fog)), 0, (uint8_t)lround(255 * fog), 2));
	EXPECT_TRUE(gfxGlPixelNear(f, 16, 16, 0, 0, 0));
}

TEST_F(GfxGl, TwoCycleCombinerMultipliesBothCycles)
{
	static const Col shade[1] = {col(200, 200, 200)};
	static const Vtx v[4] = {vtx(32, 32, 0), vtx(224, 32, 0), vtx(224, 224, 0), vtx(32, 224, 0)};
	const Cycle first = {CC_PRIMITIVE, CC_0, CC_SHADE, CC_D_0, AC_0, AC_0, AC_0, AC_1};
	const Cycle second = {CC_COMBINED, CC_0, CC_ENVIRONMENT, CC_D_0, AC_0, AC_0, AC_0, AC_COMBINED};
	DisplayList dl = gfxGlBegin();
	dl.setCycleType(GBI_H_CYC_2CYCLE).combine(first, second).setPrimColor(255, 128, 64, 255)
		.setEnvColor(128, 255, 255, 255).colors(1, shade);
	quad(dl, v);
	const GlFrame &f = gfxGlRunFrame(dl);
	const double s = 200 / 255.0;
	EXPECT_TRUE(gfxGlPixelNear(f, 128, 128, (uint8_t)lround(255 * s * 128 / 255.0), (uint8_t)lround(128 * s),
		(uint8_t)lround(64 * s), 2));
}

// [SECTION] framebuffers

TEST_F(GfxGl, FramebufferPassesCopiesAndScreenCopiesKeepTheirOrientation)
{
	static int fbA = -1, fbB, fbC;
	if (fbA < 0) {
		fbA = gfx_create_framebuffer(0, 0, 0, 0); // the render size
		fbB = gfx_create_framebuffer(0, 0, 0, 0);
		fbC = gfx_create_framebuffer(0, 0, 0, 0);
	}
	DisplayList dl = gfxGlBegin();
	// Into A: red above, blue below; then copied into B.
	dl.setFramebuffer((uint32_t)fbA);
	primRect(dl, 0, 0, 256, 128, 255, 0, 0);
	primRect(dl, 0, 128, 256, 256, 0, 0, 255);
	dl.setFramebuffer(0).copyFb((uint32_t)fbB, (uint32_t)fbA, -1, -1, false);
	// B drawn into the upper-left quarter of the window, halved.
	dl.setTile(TEX_RGBA, TEX_16B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0).setFbTexture((uint32_t)fbB).combine1(kTexel0)
		.imageRect(0, 256, 256, 0, 0, 0, 0, 128 << 2, 128 << 2, 256, 256);
	// The upper-right quarter: green above yellow, straight into the window.
	primRect(dl, 128, 0, 256, 64, 0, 255, 0);
	primRect(dl, 128, 64, 256, 128, 255, 255, 0);
	// The window so far, copied from the back buffer into C and shown,
	// halved, in the lower-right quarter.
	dl.copyFb((uint32_t)fbC, 0, -1, -1, true);
	dl.setTile(TEX_RGBA, TEX_16B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0).setFbTexture((uint32_t)fbC).combine1(kTexel0)
		.imageRect(0, 256, 256, 128 << 2, 128 << 2, 0, 0, 256 << 2, 256 << 2, 256, 256);
	const GlFrame &f = gfxGlRunFrame(dl);
	// B: red over blue.
	EXPECT_TRUE(gfxGlPixelNear(f, 64, 20, 255, 0, 0, 2));
	EXPECT_TRUE(gfxGlPixelNear(f, 64, 100, 0, 0, 255, 2));
	// C shows the whole window at half size: B's red and blue on the left,
	// green over yellow on the right, black below.
	EXPECT_TRUE(gfxGlPixelNear(f, 140, 140, 255, 0, 0, 2));
	EXPECT_TRUE(gfxGlPixelNear(f, 140, 180, 0, 0, 255, 2));
	EXPECT_TRUE(gfxGlPixelNear(f, 220, 140, 0, 255, 0, 2));
	EXPECT_TRUE(gfxGlPixelNear(f, 220, 176, 255, 255, 0, 2));
	EXPECT_TRUE(gfxGlPixelNear(f, 220, 240, 0, 0, 0, 2));
	EXPECT_EQ(gfx_opengl_api.get_framebuffer_texture_id(fbA), framebuffers[fbA].clrbuf);
}

TEST_F(GfxGl, MultisampledFrameIsResolvedIntoTheWindow)
{
	static const Vtx v[3] = {vtx(0, 0, 0), vtx(256, 0, 0), vtx(0, 256, 0)};
	auto run = [&](uint32_t msaa) -> const GlFrame & {
		gfx_msaa_level = msaa;
		DisplayList dl = gfxGlBegin();
		dl.combine1(ccPrimitive()).setPrimColor(255, 255, 255, 255).vertices(0, 3, v).tri1(0, 1, 2);
		return gfxGlRunFrame(dl);
	};
	// Pixels whose centres lie on the edge x + y = 256.
	auto edgeLevels = [](const GlFrame &f) {
		int partial = 0;
		for (int x = 8; x < 248; x += 8) {
			const uint8_t r = f.at(x, 255 - x).r;
			partial += (r > 8 && r < 247) ? 1 : 0;
		}
		return partial;
	};
	const GlFrame &single = run(1);
	EXPECT_EQ(edgeLevels(single), 0);
	EXPECT_EQ(framebuffers[0].msaa_level, 1u);
	const GlFrame &multi = run(4);
	EXPECT_GT(edgeLevels(multi), 10);
	EXPECT_TRUE(gfxGlPixelNear(multi, 40, 40, 255, 255, 255));
	EXPECT_TRUE(gfxGlPixelNear(multi, 220, 220, 0, 0, 0));
	int multisampled = 0;
	for (const Framebuffer &fb : framebuffers) {
		multisampled += fb.msaa_level == 4 ? 1 : 0;
	}
	EXPECT_EQ(multisampled, 1); // the game's framebuffer
	gfx_msaa_level = 1;
}

TEST_F(GfxGl, WithoutFramebuffersTargetsAreSkipped)
{
	gfx_framebuffers_enabled = false;
	const int before = current_framebuffer;
	const int fb = gfx_opengl_api.create_framebuffer();
	EXPECT_EQ(fb, (int)framebuffers.size() - 1);
	EXPECT_NE(gfx_opengl_api.get_framebuffer_texture_id(fb), 0u);
	EXPECT_EQ(framebuffers[fb].fbo, 0u);
	gfx_opengl_api.start_draw_to_framebuffer(fb, 1.0f);
	EXPECT_EQ(current_framebuffer, before);
	gfx_framebuffers_enabled = true;
	// A noise scale of 0 keeps the last one.
	gfx_opengl_api.start_draw_to_framebuffer(0, 2.0f);
	gfx_opengl_api.start_draw_to_framebuffer(0, 0.0f);
	EXPECT_FLOAT_EQ(current_noise_scale, 0.5f);
}

// [SECTION] debug views and the texture cache

TEST_F(GfxGl, DebugCullingAndWireframeApplyToTheWindowOnly)
{
	gfxDebugCullModeSet(5);
	EXPECT_EQ(gfxDebugCullModeGet(), 0);
	EXPECT_STREQ(gfxDebugCullModeName(), "Cull None");
	for (int i = 0; i < 3; i++) {
		gfxDebugCullModeCycle();
	}
	EXPECT_EQ(gfxDebugCullModeGet(), 0);

	// Counter-clockwise on screen faces the viewer (GL's default winding).
	static const Vtx cw[3] = {vtx(16, 16, 0), vtx(112, 16, 0), vtx(16, 112, 0)};
	static const Vtx ccw[3] = {vtx(144, 16, 0), vtx(144, 112, 0), vtx(240, 16, 0)};
	auto draw = [&]() -> const GlFrame & {
		DisplayList dl = gfxGlBegin();
		dl.combine1(ccPrimitive()).setPrimColor(255, 255, 255, 255).vertices(0, 3, cw).tri1(0, 1, 2)
			.vertices(0, 3, ccw).tri1(0, 1, 2);
		return gfxGlRunFrame(dl);
	};
	struct Case {
		int mode;
		const char *name;
		uint8_t left, right;
	} cases[] = {{1, "Cull Back (default winding)", 0, 255}, {2, "Cull Front (show backfaces)", 255, 0},
		{0, "Cull None", 255, 255}};
	for (const Case &c : cases) {
		gfxDebugCullModeSet(c.mode);
		EXPECT_STREQ(gfxDebugCullModeName(), c.name);
		const GlFrame &f = draw();
		EXPECT_TRUE(gfxGlPixelNear(f, 32, 32, c.left, c.left, c.left)) << c.name;
		EXPECT_TRUE(gfxGlPixelNear(f, 160, 32, c.right, c.right, c.right)) << c.name;
	}

	// Wireframe: the window shows outlines; a framebuffer pass stays filled.
	static int fb = -1;
	if (fb < 0) {
		fb = gfx_create_framebuffer(0, 0, 0, 0);
	}
	gfxDebugWireframeSet(7);
	EXPECT_TRUE(gfxDebugWireframeGet());
	DisplayList dl = gfxGlBegin();
	dl.setFramebuffer((uint32_t)fb);
	primRect(dl, 0, 0, 256, 256, 0, 255, 0);
	dl.setFramebuffer(0);
	primRect(dl, 16, 16, 112, 112, 255, 255, 255);
	const GlFrame &f = gfxGlRunFrame(dl);
	EXPECT_TRUE(gfxGlPixelNear(f, 64, 64, 0, 0, 0));       // inside the outline
	EXPECT_TRUE(gfxGlPixelNear(f, 64, 16, 255, 255, 255)); // on it
	// The next frame, without wireframe, shows what the pass drew.
	gfxDebugWireframeToggle();
	EXPECT_FALSE(gfxDebugWireframeGet());
	DisplayList show = gfxGlBegin();
	show.setTile(TEX_RGBA, TEX_16B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0).setFbTexture((uint32_t)fb).combine1(kTexel0)
		.imageRect(0, 256, 256, 128 << 2, 128 << 2, 0, 0, 256 << 2, 256 << 2, 256, 256);
	const GlFrame &g = gfxGlRunFrame(show);
	EXPECT_TRUE(gfxGlPixelNear(g, 192, 192, 0, 255, 0, 2));
	EXPECT_TRUE(gfxGlPixelNear(g, 129, 129, 0, 255, 0, 2));
}

TEST_F(GfxGl, ThousandAndTwentyFiveTexturesEvictTheOldestAndReuseItsName)
{
	// 1025 textures of one colour each (4 x 2 RGBA 16), all different.
	static std::vector<TexImage> images;
	images.clear();
	for (uint32_t i = 0; i < 1025; i++) {
		images.emplace_back(TEX_RGBA, TEX_16B, 4, 2);
		images.back().fill(rgba5551(i & 31, (i >> 5) & 31, (i >> 10) + 3, 1));
	}
	auto expected = [](uint32_t i) {
		return GlPixel{(uint8_t)((i & 31) * 255 / 31), (uint8_t)(((i >> 5) & 31) * 255 / 31),
			(uint8_t)(((i >> 10) + 3) * 255 / 31), 255};
	};
	auto cell = [](DisplayList &dl, uint32_t index, int cellNo) {
		loadTexture(dl, images[index]);
		dl.texRect((uint32_t)(cellNo % 32 * 8) << 2, (uint32_t)(cellNo / 32 * 8) << 2,
			(uint32_t)(cellNo % 32 * 8 + 8) << 2, (uint32_t)(cellNo / 32 * 8 + 8) << 2, 0, 0, 0, 512, 256);
	};
	gfx_texture_cache_clear();

	// Frame 1: the first 1024 fill the cache, one per cell.
	DisplayList first = gfxGlBegin();
	first.setRenderMode(0).combine1(kTexel0).texture(0x8000, 0x8000, 0, 0);
	for (uint32_t i = 0; i < 1024; i++) {
		cell(first, i, (int)i);
	}
	const GlFrame &f1 = gfxGlRunFrame(first);
	for (uint32_t i : {0u, 1u, 2u, 511u, 1023u}) {
		const GlPixel e = expected(i);
		EXPECT_TRUE(gfxGlPixelNear(f1, (int)(i % 32 * 8 + 4), (int)(i / 32 * 8 + 4), e.r, e.g, e.b)) << i;
	}
	EXPECT_EQ(gfx_texture_cache_size(), 1024u);

	// Frame 2: the 1025th evicts texture 0 and takes its name; texture 0
	// comes back as a new import (evicting texture 1); texture 2 is cached.
	DisplayList second = gfxGlBegin();
	second.setRenderMode(0).combine1(kTexel0).texture(0x8000, 0x8000, 0, 0);
	cell(second, 1024, 0);
	cell(second, 0, 1);
	cell(second, 2, 2);
	const GlFrame &f2 = gfxGlRunFrame(second);
	for (auto [index, cellNo] : {std::pair{1024u, 0}, {0u, 1}, {2u, 2}}) {
		const GlPixel e = expected(index);
		EXPECT_TRUE(gfxGlPixelNear(f2, cellNo * 8 + 4, 4, e.r, e.g, e.b)) << "texture " << index;
	}
	EXPECT_EQ(gfx_texture_cache_size(), 1024u);
}

// [SECTION] render thread

/* The program's window draws on a render thread that replays what the main
 * thread recorded. Each frame here is drawn both ways and must come out the
 * same to the byte: triangles of both vertex layouts, depth and decals,
 * textures uploaded while recording (their names from the supply), blending
 * and framebuffer passes (targets made on the context, orientation from the
 * recorded framebuffer state). The picture is read back on the render
 * thread's context before the swap, as a capture is. */
TEST_F(GfxGl, TheRenderThreadDrawsEveryFrameAsTheMainThreadDoes)
{
	static int fbA = -1, fbB;
	static const Col colours[3] = {col(255, 0, 0), col(0, 255, 0), col(0, 0, 255)};
	static const Vtx shaded[3] = {vtx(8, 8, 0, 0), vtx(248, 30, 0, 1), vtx(40, 240, 0, 2)};
	static const Vtx nearQ[4] = {vtx(16, 16, -100), vtx(112, 16, -100), vtx(112, 112, -100), vtx(16, 112, -100)};
	static const Vtx farQ[4] = {vtx(64, 64, 100), vtx(160, 64, 100), vtx(160, 160, 100), vtx(64, 160, 100)};
	static const Vtx decal[4] = {vtx(120, 120, 100), vtx(136, 120, 100), vtx(136, 136, 100), vtx(120, 136, 100)};
	TexImage rgba16(TEX_RGBA, TEX_16B, 4, 2);
	TexImage rgba32(TEX_RGBA, TEX_32B, 4, 4);
	for (uint32_t i = 0; i < 8; i++) {
		rgba16.set(i % 4, i / 4, rgba5551((uint8_t)(i * 4), (uint8_t)(31 - i * 3), (uint8_t)(i * 2), 1));
	}
	for (uint32_t i = 0; i < 16; i++) {
		rgba32.set(i % 4, i / 4, 0x10204000u | (i * 16) << 24 | (uint32_t)(i * 15));
	}
	struct Case {
		const char *name;
		std::function<void(DisplayList &)> draw;
	};
	const Case cases[] = {
		{"flat and shaded triangles",
			[](DisplayList &dl) {
				dl.combine1(ccShade()).colors(3, colours).vertices(0, 3, shaded).tri1(0, 1, 2);
				primRect(dl, 150, 150, 250, 250, 10, 200, 30);
			}},
		{"depth and decals",
			[](DisplayList &dl) {
				dl.setGeometryMode(GBI_G_ZBUFFER).setRenderMode(GBI_L_Z_COMPARE | GBI_L_Z_UPDATE)
					.combine1(ccPrimitive()).setPrimColor(0, 0, 255, 255);
				quad(dl, farQ);
				dl.setPrimColor(255, 0, 0, 255);
				quad(dl, nearQ);
				dl.setRenderMode(GBI_L_Z_COMPARE | GBI_L_ZMODE).setPrimColor(0, 255, 0, 255);
				quad(dl, decal);
			}},
		{"textures, point-sampled and blended",
			[&](DisplayList &dl) {
				primRect(dl, 0, 0, 256, 256, 100, 50, 0);
				dl.setRenderMode(0).combine1(kTexel0).texture(0x8000, 0x8000, 0, 0);
				loadTexture(dl, rgba16);
				texRectScaled(dl, 16, 16, 4, 2, 16);
				dl.setRenderMode(kTranslucent);
				loadTexture(dl, rgba32);
				texRectScaled(dl, 96, 96, 4, 4, 24);
			}},
		{"framebuffer passes and copies",
			[](DisplayList &dl) {
				if (fbA < 0) {
					fbA = gfx_create_framebuffer(0, 0, 0, 0);
					fbB = gfx_create_framebuffer(0, 0, 0, 0);
				}
				dl.setFramebuffer((uint32_t)fbA);
				primRect(dl, 0, 0, 256, 128, 255, 0, 0);
				primRect(dl, 0, 128, 256, 256, 0, 0, 255);
				dl.setFramebuffer(0).copyFb((uint32_t)fbB, (uint32_t)fbA, -1, -1, false);
				dl.setTile(TEX_RGBA, TEX_16B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0).setFbTexture((uint32_t)fbB)
					.combine1(kTexel0).imageRect(0, 256, 256, 0, 0, 0, 0, 128 << 2, 128 << 2, 256, 256);
				primRect(dl, 128, 0, 256, 64, 0, 255, 0);
			}},
	};
	for (bool fromScratch : {true, false}) {
		// From scratch: the thread starts before the case's first frame, so
		// its programs, textures and targets are all made through it.
		for (const Case &c : cases) {
			gfx_texture_cache_clear();
			if (!fromScratch) {
				DisplayList warm = gfxGlBegin();
				c.draw(warm);
				gfxGlRunFrame(warm);
			}
			DisplayList direct = gfxGlBegin();
			c.draw(direct);
			const GlFrame expected = gfxGlRunFrame(direct);
			gfxGlUseRenderThread(true);
			gfx_texture_cache_clear();
			GlFrame threaded;
			for (int frame = 0; frame < 3; frame++) {
				DisplayList dl = gfxGlBegin();
				c.draw(dl);
				threaded = gfxGlRunFrame(dl);
			}
			gfxGlUseRenderThread(false);
			ASSERT_EQ(expected.width, threaded.width) << c.name;
			ASSERT_EQ(expected.height, threaded.height) << c.name;
			size_t differ = 0, lit = 0;
			for (size_t i = 0; i < expected.rgba.size(); i++) {
				differ += expected.rgba[i] != threaded.rgba[i];
				lit += (i % 4 != 3) && expected.rgba[i] != 0;
			}
			EXPECT_EQ(differ, 0u) << c.name;
			EXPECT_GT(lit, 1000u) << c.name << ": the frame drew next to nothing";
			// The context is the main thread's again.
			DisplayList after = gfxGlBegin();
			c.draw(after);
			EXPECT_EQ(gfxGlRunFrame(after).rgba, expected.rgba) << c.name << " after the thread stopped";
		}
	}
}

// [SECTION] programs made ahead

/* Programs made ahead (straight away, or by the render thread while it has
 * nothing to replay) are the very ones the next frame then draws with: it
 * compiles nothing more, and its pixels are those of a frame that compiled
 * its programs on first use. A clear of the programs while the thread runs
 * has it make them again. */
TEST_F(GfxGl, ProgramsMadeAheadServeTheNextFrameWithTheSamePixels)
{
	static const Col colours[3] = {col(255, 0, 0), col(0, 255, 0), col(0, 0, 255)};
	static const Vtx shaded[3] = {vtx(8, 8, 0, 0), vtx(248, 30, 0, 1), vtx(40, 240, 0, 2)};
	static const Vtx fogged[4] = {vtx(150, 20, 0), vtx(250, 20, 0), vtx(250, 120, 0), vtx(150, 120, 0)};
	static const Col shade[1] = {col(200, 200, 200)};
	static const Vtx twoCycle[4] = {vtx(20, 150, 0, 0), vtx(120, 150, 0, 0), vtx(120, 250, 0, 0), vtx(20, 250, 0, 0)};
	const Cycle first = {CC_PRIMITIVE, CC_0, CC_SHADE, CC_D_0, AC_0, AC_0, AC_0, AC_1};
	const Cycle second = {CC_COMBINED, CC_0, CC_ENVIRONMENT, CC_D_0, AC_0, AC_0, AC_0, AC_COMBINED};
	TexImage rgba16(TEX_RGBA, TEX_16B, 4, 2);
	for (uint32_t i = 0; i < 8; i++) {
		rgba16.set(i % 4, i / 4, rgba5551((uint8_t)(i * 4), (uint8_t)(31 - i * 3), (uint8_t)(i * 2), 1));
	}
	// Shaded, primitive, fogged, textured and two-cycle programs.
	auto draw = [&](DisplayList &dl) {
		dl.combine1(ccShade()).colors(3, colours).vertices(0, 3, shaded).tri1(0, 1, 2);
		primRect(dl, 200, 200, 250, 250, 10, 200, 30);
		dl.setGeometryMode(GBI_G_FOG).fogFactor(0, 128).setFogColor(0, 0, 255, 255)
			.setRenderMode(blender(3, 0, 0, 0, 3, 0, 0, 0)).combine1(ccPrimitive()).setPrimColor(200, 0, 0, 255);
		quad(dl, fogged);
		dl.clearGeometryMode(GBI_G_FOG).setRenderMode(0).combine1(kTexel0).texture(0x8000, 0x8000, 0, 0);
		loadTexture(dl, rgba16);
		texRectScaled(dl, 140, 140, 4, 2, 12);
		dl.setCycleType(GBI_H_CYC_2CYCLE).combine(first, second).setPrimColor(255, 128, 64, 255)
			.setEnvColor(128, 255, 255, 255).colors(1, shade);
		quad(dl, twoCycle);
	};
	auto frame = [&] {
		DisplayList dl = gfxGlBegin();
		draw(dl);
		return gfxGlRunFrame(dl);
	};
	auto idle = [] {
		DisplayList dl;
		gfxGlRunFrame(dl);
	};

	// On first use: the programs the frame needs, and its picture.
	gfx_set_texture_filter(FILTER_NONE);
	uint32_t built = gfx_opengl_programs_built();
	const GlFrame expected = frame();
	const std::vector<GfxProgramId> ids = gfx_opengl_program_ids();
	ASSERT_GE(ids.size(), 4u);
	ASSERT_EQ(gfx_opengl_programs_built() - built, ids.size());
	size_t lit = 0;
	for (size_t i = 0; i < expected.rgba.size(); i++) {
		lit += (i % 4 != 3) && expected.rgba[i] != 0;
	}
	ASSERT_GT(lit, 1000u) << "the frame drew next to nothing";

	for (bool thread : {false, true}) {
		const char *how = thread ? "on the render thread" : "straight away";
		gfx_set_texture_filter(FILTER_NONE);
		gfx_texture_cache_clear();
		gfxGlUseRenderThread(thread);
		built = gfx_opengl_programs_built();
		gfx_opengl_prepare_programs(ids.data(), ids.size());
		if (thread) {
			// Nothing is made before the thread holds the context, from the first hand-over on.
			idle();
			gfx_opengl_thread_await_prepared();
		}
		EXPECT_EQ(gfx_opengl_programs_built() - built, ids.size()) << how;
		built = gfx_opengl_programs_built();
		EXPECT_EQ(frame().rgba, expected.rgba) << how;
		EXPECT_EQ(gfx_opengl_programs_built(), built) << how << ": the frame compiled a program of its own";
		if (thread) {
			// Cleared programs are made again while the thread idles.
			gfx_set_texture_filter(FILTER_NONE);
			gfx_texture_cache_clear();
			idle();
			gfx_opengl_thread_await_prepared();
			EXPECT_EQ(gfx_opengl_programs_built() - built, ids.size());
			built = gfx_opengl_programs_built();
			EXPECT_EQ(frame().rgba, expected.rgba) << "after the clear";
			EXPECT_EQ(gfx_opengl_programs_built(), built) << "after the clear";
		}
		// A second ask leaves what exists alone.
		gfx_opengl_prepare_programs(ids.data(), ids.size());
		if (thread) {
			idle();
			gfx_opengl_thread_await_prepared();
		}
		EXPECT_EQ(gfx_opengl_programs_built(), built) << how;
		gfxGlUseRenderThread(false);
	}
	// The thread's list of programs went with it.
	built = gfx_opengl_programs_built();
	gfx_set_texture_filter(FILTER_NONE);
	gfxGlUseRenderThread(true);
	idle();
	gfx_opengl_thread_await_prepared();
	gfxGlUseRenderThread(false);
	EXPECT_EQ(gfx_opengl_programs_built(), built);
}

} // namespace
