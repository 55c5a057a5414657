#include <gtest/gtest.h>

#include <string.h>

#include "gbi_builder.h"
#include "gfx_pc_internal.h"
#include "gfx_recording_api.h"

using namespace gbi;

namespace {

class GfxTexture : public testing::Test {
protected:
	void SetUp() override
	{
		gfxTestResetRenderer();
	}

	void run(DisplayList &dl)
	{
		dl.endDl();
		gfx_run_dl(dl.data());
	}
};

TEST_F(GfxTexture, SetTileNormalisesAndDefaultsToClamp)
{
	struct Case {
		uint32_t fmt, siz, cms, masks;
		uint8_t nfmt, nsiz, ncms;
	} cases[] = {
		{0, 2, 0, 0, 0, 2, 2},  // no wrap mode, no mask: clamp
		{0, 2, 0, 5, 0, 2, 0},  // a mask keeps wrapping
		{0, 2, 1, 0, 0, 2, 1},
		{0, 1, 3, 5, 2, 1, 3},  // RGBA 8-bit is colour-indexed
		{0, 0, 0, 4, 2, 0, 0},
		{3, 3, 0, 4, 4, 1, 0},  // IA 32-bit is 8-bit intensity
		{3, 1, 0, 4, 3, 1, 0},
	};
	for (const Case &c : cases) {
		DisplayList dl;
		rdp.textures_changed[0] = rdp.textures_changed[1] = false;
		dl.setTile(c.fmt, c.siz, 12, 64, 5, 3, c.cms, c.masks, 4, c.cms, c.masks, 11);
		run(dl);
		const TextureTile &t = rdp.texture_tile[5];
		EXPECT_EQ(t.fmt, c.nfmt) << c.fmt << "/" << c.siz;
		EXPECT_EQ(t.siz, c.nsiz) << c.fmt << "/" << c.siz;
		EXPECT_EQ(t.cms, c.ncms) << c.fmt << "/" << c.siz;
		EXPECT_EQ(t.cmt, c.ncms);
		EXPECT_EQ(t.line_size_bytes, 96u);
		EXPECT_EQ(t.tmem, 64);
		EXPECT_EQ(t.palette, 3);
		EXPECT_EQ(t.shifts, 11);
		EXPECT_EQ(t.shiftt, 4);
		EXPECT_TRUE(rdp.textures_changed[0] && rdp.textures_changed[1]);
	}
}

TEST_F(GfxTexture, TileSizeAndBlockLoads)
{
	static uint8_t texels[4096];
	DisplayList dl;
	dl.setTileSize(2, 8, 4, (8 + 4 * 31), (4 + 4 * 15)).setTImg(0, 2, 1, texels)
		.setTile(0, 2, 0, 100, 7, 0, 0, 0, 0, 0, 0, 0).loadBlock(7, 0, 0, 1023, 0);
	run(dl);
	EXPECT_EQ(rdp.texture_tile[2].width, 32);
	EXPECT_EQ(rdp.texture_tile[2].height, 16);
	const LoadedTexture &lt = rdp.loaded_texture[100];
	EXPECT_EQ(lt.addr, texels);
	EXPECT_EQ(lt.size_bytes, 2048u); // 1024 16-bit texels
	EXPECT_EQ(lt.orig_size_bytes, 2048u);
	EXPECT_EQ(lt.line_size_bytes, 2048u);
	EXPECT_EQ(lt.raw_tex_metadata.h_byte_scale, 1.0f);

	DisplayList four;
	four.setTImg(0, 0, 1, texels).loadBlock(7, 0, 0, 2047, 0);
	run(four);
	EXPECT_EQ(rdp.loaded_texture[100].size_bytes, 1024u); // 2048 4-bit texels
}

TEST_F(GfxTexture, TileLoadsTakeARectangleOfTheImage)
{
	static uint8_t image[64 * 32 * 2];
	DisplayList dl;
	// Texels 4..19 of rows 2..9 of a 64-texel-wide 16-bit image.
	dl.setTImg(0, 2, 64, image).setTile(0, 2, 4, 8, 3, 0, 0, 0, 0, 0, 0, 0).loadTile(3, 16, 8, 76, 36);
	run(dl);
	const LoadedTexture &lt = rdp.loaded_texture[8];
	EXPECT_EQ(lt.addr, image + 8 + 2 * 128);
	EXPECT_EQ(lt.line_size_bytes, 32u);
	EXPECT_EQ(lt.orig_size_bytes, 256u);
	EXPECT_EQ(lt.full_size_bytes, 1024u);
	EXPECT_EQ(lt.full_image_line_size_bytes, 128u);
	EXPECT_EQ(rdp.texture_tile[3].width, 16);
	EXPECT_EQ(rdp.texture_tile[3].height, 8);
	EXPECT_EQ(rdp.texture_tile[3].lrs, 76);
}

TEST_F(GfxTexture, PaletteLoads)
{
	static uint8_t pal[512 + 64];
	for (int i = 0; i < 256 + 32; i++) {
		pal[i * 2] = (uint8_t)(i >> 8 | 0x80);
		pal[i * 2 + 1] = (uint8_t)i;
	}
	DisplayList dl;
	dl.setTImg(0, 2, 1, pal).setTile(0, 0, 0, 256, 7, 0, 0, 0, 0, 0, 0, 0).loadTlut(7, 0, 0, 255, 0);
	run(dl);
	EXPECT_EQ(rdp.palette_addrs[0], pal);
	EXPECT_EQ(rdp.palette_addrs[1], pal + 256);
	EXPECT_EQ(rdp.palette[0], 0x8000);
	EXPECT_EQ(rdp.palette[255], 0x80ff); // byte-swapped from big-endian

	// Sixteen entries at tmem 384: the second half only, entries 128..143.
	gfxTestResetRenderer();
	DisplayList second;
	second.setTImg(0, 2, 1, pal + 64).setTile(0, 0, 0, 384, 7, 0, 0, 0, 0, 0, 0, 0).loadTlut(7, 0, 0, 15, 0);
	run(second);
	EXPECT_EQ(rdp.palette_addrs[0], nullptr);
	EXPECT_EQ(rdp.palette_addrs[1], pal + 64);
	EXPECT_EQ(rdp.palette[127], 0);
	EXPECT_EQ(rdp.palette[128], 0x8020);
	EXPECT_EQ(rdp.palette[143], 0x802f);
	EXPECT_EQ(rdp.palette[144], 0);

	// A load that would run past entry 255 stops there.
	gfxTestResetRenderer();
	DisplayList past;
	past.setTImg(0, 2, 1, pal).setTile(0, 0, 0, 500, 7, 0, 0, 0, 0, 0, 0, 0).loadTlut(7, 0, 0, 255, 0);
	run(past);
	EXPECT_EQ(rdp.palette[244], 0x8000);
	EXPECT_EQ(rdp.palette[255], 0x800b);
}

} // namespace
