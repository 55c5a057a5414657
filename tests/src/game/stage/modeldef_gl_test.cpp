/*
 * A model definition drawn for real: a synthetic model file with a
 * display-list node whose list names a texture of the fixture ROM is loaded
 * by its file number through the catalog's source handle, promoted, its list rewritten with the
 * texture's load commands and validated; the rewritten list is then drawn by
 * the OpenGL renderer into a window (Mesa under Xvfb) and read back.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "assetprovider.h"
#include "game/file.h"
#include "game/modeldef.h"
#include "game/tex.h"
#include "gbi_builder.h"
#include "gfx_gl_fixture.h"
#include "lib/model.h"
#include "log_fixture.h"
#include "model_fixture.h"
#include "tex_cases.h"
#include "zip_fixture.h"

namespace {

using qvtest::ModelFileBuilder;
constexpr int TEX_GREEN = 1;

/* A stored command: two words, each in an 8-byte slot of the file. */
void putCmd(ModelFileBuilder &b, uint32_t off, const Gfx &g)
{
	b.put32(off, (uint32_t)g.words.w0);
	b.put64(off + 8, g.words.w1);
}

/*
 * Root position node with one display-list node: a quad from (x0, y0) to
 * (x1, y1) in pixels, drawn with the fixture texture. The list comes last in
 * the file, as model files lay them out.
 */
std::vector<uint8_t> texturedQuadModel(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
	ModelFileBuilder b;
	uint32_t root = b.addNode(ModelFileBuilder::POSITION, b.addPosition(0, 0, 0, 0, 0));
	b.setNumMatrices(1);
	uint32_t verts = b.addVertices(4);
	const int16_t xy[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
	const int16_t st[4][2] = {{0, 0}, {8 << 5, 0}, {8 << 5, 8 << 5}, {0, 8 << 5}};
	for (uint32_t i = 0; i < 4; i++) {
		b.put16(verts + i * 12 + 0, (uint16_t)xy[i][0]);
		b.put16(verts + i * 12 + 2, (uint16_t)xy[i][1]);
		b.put16(verts + i * 12 + 4, 0);
		b.put16(verts + i * 12 + 8, (uint16_t)st[i][0]);
		b.put16(verts + i * 12 + 10, (uint16_t)st[i][1]);
	}
	uint32_t tc = b.addTexConfigs(1);
	b.put64(tc, TEX_GREEN);
	b.put8(tc + 8, 8);
	b.put8(tc + 9, 8);
	b.setTexConfigs(tc, 1);
	uint32_t r = b.addDl(0, 0, verts, 4, 1);
	uint32_t n = b.addNode(ModelFileBuilder::DL, r);
	b.link(root, n);
	b.setRoot(root);
	b.setParts({{0, root}});

	gbi::DisplayList cmds;
	cmds.setTexNum(TEX_GREEN).vtxAt(0, 4, gbi::segAddr(4, 0)).tri4({{0, 1, 2}, {0, 2, 3}}).endDl();
	uint32_t list = b.addGdl(4);
	for (uint32_t i = 0; i < 4; i++) {
		putCmd(b, list + i * 16, cmds.data()[i]);
	}
	b.putPtr(r, list);
	return b.bytes();
}

class ModeldefGl : public GfxGl {
protected:
	// Texture 1 of the fixture ROM: 8 x 8 texels of 16-bit green.
	texcases::TexRom rom{{{}, texcases::plainBlob(1, {{8, 8}}, 1, false, 0x07c1)}, 4u << 20};
	std::vector<uint8_t> poolMem = std::vector<uint8_t>(256 * 1024);
	texpool pool;

	void SetUp() override
	{
		GfxGl::SetUp();
		texInitPool(&pool, poolMem.data(), (int32_t)poolMem.size());
		modeldefSetSkeletons(nullptr, 0);
	}
	void TearDown() override
	{
		texSetSegments(nullptr, nullptr, nullptr, nullptr);
		GfxGl::TearDown();
	}
};

TEST_F(ModeldefGl, LoadedModelDrawsWithItsRomTexture)
{
	const std::vector<uint8_t> bytes = texturedQuadModel(64, 64, 128, 128);
	zipfix::writeFile("gl_model.bin", std::string(bytes.begin(), bytes.end()));
	// The catalog names the file as the source of model file 321.
	assetCatalogInit();
	asset_entry *entry = assetCatalogRegister("mod:gl_model", ASSET_MODEL);
	ASSERT_NE(entry, nullptr);
	entry->source_filenum = 321;
	catalogSetPrimaryFile(entry, "gl_model.bin");
	LogMark mark;
	modeldef *def = modeldefLoad(321, nullptr, 0, &pool);
	ASSERT_NE(def, nullptr);
	EXPECT_TRUE(mark.matching("MODELDEF:").empty());
	ASSERT_NE(texFindInPool(TEX_GREEN, &pool), nullptr) << "the list's texture came from the ROM into the pool";
	modelnode *node = def->rootnode->child;
	ASSERT_NE(node, nullptr);
	Gfx *list = node->rodata->dl.opagdl;
	ASSERT_NE(list, nullptr);

	// The node's list draws its vertices (segment 4) with the texture alone.
	const gbi::Cycle texel0 = {gbi::CC_0, gbi::CC_0, gbi::CC_C_0, gbi::CC_TEXEL0, gbi::AC_0, gbi::AC_0, gbi::AC_0,
		gbi::AC_TEXEL0};
	static const Col white = {255, 255, 255, 255};
	gbi::DisplayList frame = gfxGlBegin();
	frame.combine1(texel0).texture(0xffff, 0xffff, 0, 0, 1).colors(1, &white).segment(4, node->rodata->dl.vertices)
		.call(list);
	const GlFrame &f = gfxGlRunFrame(frame);
	ASSERT_EQ(f.width, (uint32_t)GFX_GL_SIZE);
	EXPECT_TRUE(gfxGlPixelNear(f, 66, 66, 0, 255, 0, 8));
	EXPECT_TRUE(gfxGlPixelNear(f, 96, 96, 0, 255, 0, 8));
	EXPECT_TRUE(gfxGlPixelNear(f, 125, 125, 0, 255, 0, 8));
	// Outside the quad nothing is drawn.
	EXPECT_TRUE(gfxGlPixelNear(f, 40, 40, 0, 0, 0));
	EXPECT_TRUE(gfxGlPixelNear(f, 140, 96, 0, 0, 0));
	EXPECT_TRUE(gfxGlPixelNear(f, 96, 140, 0, 0, 0));
}

} // namespace
