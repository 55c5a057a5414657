/*
 * Runs small display lists of texture commands through the renderer, or sets its tile and load
 * state directly, then calls import_texture and checks what was recorded. Tile sizes, loads and
 * palettes land in the global rdp; an import turns them into texels, which the recording back end
 * keeps as upload events that lastUpload reads back. The order is palette and texture load first,
 * then the import, then the checks. Decoded textures stay in a cache between imports, so tests
 * that go through several cases reset the renderer or clear the recorder wherever leftovers would
 * hide a result.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "gbi_builder.h"
#include "gfx_pc_internal.h"
#include "gfx_recording_api.h"
#include "gfx_texture_fixture.h"
#include "log_fixture.h"

using namespace gbi;

namespace {

class GfxTexture : public testing::Test {
protected:
	// The renderer's state is global, so without this reset a test would start with the tiles,
	// cache entries and recorded events of the one before.
	void SetUp() override
	{
		gfxTestResetRenderer();
	}

	// Appends the end command itself, so lists are passed in without one. A list that already ends
	// is unharmed, because the first end stops it.
	void run(DisplayList &dl)
	{
		dl.endDl();
		gfx_run_dl(dl.data());
	}
};

TEST_F(GfxTexture, SetTileNormalisesAndDefaultsToClamp)
{
	// The first four columns go into the command; the n-columns are the format, size and wrap mode
	// expected in the tile afterwards.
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
		// Cleared first, so that the last check of the loop proves the tile command raised both
		// flags.
		rdp.textures_changed[0] = rdp.textures_changed[1] = false;
		// Tile 5 gets a line of 12 words of 8 bytes, hence the 96 bytes below. The t-axis wrap,
		// mask and shift come before the s-axis ones, so the shifts 4 and 11 differ to expose a
		// swap.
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
	// Tile sizes are in quarter texels with both corners included: s runs from 8 to 132, so the
	// width is (132 - 8) / 4 + 1 = 32, and t from 4 to 64 gives 16 rows.
	dl.setTileSize(2, 8, 4, (8 + 4 * 31), (4 + 4 * 15)).setTImg(0, 2, 1, texels)
		.setTile(0, 2, 0, 100, 7, 0, 0, 0, 0, 0, 0, 0).loadBlock(7, 0, 0, 1023, 0);
	run(dl);
	EXPECT_EQ(rdp.texture_tile[2].width, 32);
	EXPECT_EQ(rdp.texture_tile[2].height, 16);
	// Loads are filed under the tile's tmem address, here 100, and not under the tile number 7.
	const LoadedTexture &lt = rdp.loaded_texture[100];
	EXPECT_EQ(lt.addr, texels);
	EXPECT_EQ(lt.size_bytes, 2048u); // 1024 16-bit texels
	EXPECT_EQ(lt.orig_size_bytes, 2048u);
	EXPECT_EQ(lt.line_size_bytes, 2048u);
	EXPECT_EQ(lt.raw_tex_metadata.h_byte_scale, 1.0f);

	DisplayList four;
	// No tile command here: tile 7 still points at tmem 100 from the first list, so the second
	// load replaces the same entry.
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
	// Column 4 of 16-bit texels is 8 bytes in, and two rows of 64 texels are 2 * 128 bytes.
	EXPECT_EQ(lt.addr, image + 8 + 2 * 128);
	// The loaded part has 16 texels of 2 bytes per row and 8 rows, so 32 and 256 bytes. The full
	// sizes count whole image rows instead: 128 bytes each, 1024 for the eight.
	EXPECT_EQ(lt.line_size_bytes, 32u);
	EXPECT_EQ(lt.orig_size_bytes, 256u);
	EXPECT_EQ(lt.full_size_bytes, 1024u);
	EXPECT_EQ(lt.full_image_line_size_bytes, 128u);
	EXPECT_EQ(rdp.texture_tile[3].width, 16);
	EXPECT_EQ(rdp.texture_tile[3].height, 8);
	// The corner stays in quarter texels: 19 * 4 = 76.
	EXPECT_EQ(rdp.texture_tile[3].lrs, 76);
}

TEST_F(GfxTexture, LoadsWithoutAnImageNameNothing)
{
	// No texture image yet: the loads record no source and offset nothing.
	DisplayList dl;
	// The load corners are deliberately not zero: an offset added to the null image would give an
	// address that is not null and fail the checks.
	dl.setTile(0, 0, 0, 256, 7, 0, 0, 0, 0, 0, 0, 0).loadTlut(7, 4, 2, 255, 3)
		.setTile(0, 2, 8, 0, 6, 0, 0, 0, 0, 0, 0, 0).loadTile(6, 8, 8, 60, 60).endDl();
	// Filled with some address other than null, so that the checks show the load clearing them and
	// not just their reset state.
	rdp.palette_addrs[0] = rdp.palette_addrs[1] = (const uint8_t *)&dl;
	run(dl);
	EXPECT_EQ(rdp.palette_addrs[0], nullptr);
	EXPECT_EQ(rdp.palette_addrs[1], nullptr);
	EXPECT_EQ(rdp.loaded_texture[0].addr, nullptr);
}

TEST_F(GfxTexture, PaletteLoads)
{
	static uint8_t pal[512 + 64];
	// Entry i holds 0x8000 + i, high byte first, for the first 256 entries, so a loaded value
	// tells which source entry it came from.
	for (int i = 0; i < 256 + 32; i++) {
		pal[i * 2] = (uint8_t)(i >> 8 | 0x80);
		pal[i * 2 + 1] = (uint8_t)i;
	}
	DisplayList dl;
	// Palette memory starts at tmem 256, so this load begins at entry 0. The second half starts at
	// entry 128, which is 256 bytes into the source.
	dl.setTImg(0, 2, 1, pal).setTile(0, 0, 0, 256, 7, 0, 0, 0, 0, 0, 0, 0).loadTlut(7, 0, 0, 255, 0);
	run(dl);
	EXPECT_EQ(rdp.palette_addrs[0], pal);
	EXPECT_EQ(rdp.palette_addrs[1], pal + 256);
	EXPECT_EQ(rdp.palette[0], 0x8000);
	EXPECT_EQ(rdp.palette[255], 0x80ff); // byte-swapped from big-endian

	// Sixteen entries at tmem 384: the second half only, entries 128..143.
	gfxTestResetRenderer();
	DisplayList second;
	// Tmem 384 is entry 384 - 256 = 128. The source starts 64 bytes in, at entry 32, so entry 128
	// receives 0x8020 and entry 143 receives 0x802f.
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
	// Tmem 500 is entry 244, which leaves room for 12 of the 256 requested entries; the last to
	// fit is source entry 11, 0x800b.
	past.setTImg(0, 2, 1, pal).setTile(0, 0, 0, 500, 7, 0, 0, 0, 0, 0, 0, 0).loadTlut(7, 0, 0, 255, 0);
	run(past);
	EXPECT_EQ(rdp.palette[244], 0x8000);
	EXPECT_EQ(rdp.palette[255], 0x800b);
}

// [SECTION] import

struct Rgba {
	uint8_t r, g, b, a;
	bool operator==(const Rgba &) const = default;
};

// Lets a failed comparison print its colours. The casts matter because a uint8_t would be streamed
// as a character.
std::ostream &operator<<(std::ostream &os, const Rgba &c)
{
	return os << "(" << (int)c.r << "," << (int)c.g << "," << (int)c.b << "," << (int)c.a << ")";
}

/* The last upload: its size and texels. */
struct Upload {
	// Both stay 0 when nothing was uploaded, so a size check fails before a texel is looked up.
	int64_t width = 0, height = 0;
	std::vector<uint8_t> pixels;

	// Rows are packed, four bytes per texel: (7, 1) of an 8-wide upload starts at byte (8 + 7) * 4
	// = 60. The texel must exist, as the index is not checked.
	Rgba at(int x, int y) const
	{
		const size_t i = ((size_t)y * (size_t)width + (size_t)x) * 4;
		return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
	}
};

// Copies the texels out of the record, so the result outlives a later clear of the recorder.
Upload lastUpload()
{
	auto ups = gfxRecorder().of(GfxRecord::UPLOAD_TEXTURE);
	Upload u;
	if (!ups.empty()) {
		u.width = ups.back()->a[0];
		u.height = ups.back()->a[1];
		u.pixels = ups.back()->pixels;
	}
	return u;
}

/* Runs the commands, then imports tile 0 into slot 0 as a triangle would. */
void importTile0(DisplayList &dl)
{
	dl.endDl();
	gfx_run_dl(dl.data());
	import_texture(0, 0, false);
	// Cleared by hand after the import, so that a test can see a cache delete raise it again.
	rdp.textures_changed[0] = false;
}

TEST_F(GfxTexture, ConvertersDecodeEveryFormat)
{
	struct Case {
		const char *name;
		uint32_t fmt, siz, w, h;
		uint32_t texel[2]; /* texels (0,0) and (1,0) */
		// Five-bit channels scale by 255 / 31 rounded down, so 20 gives 164. Four-bit values scale
		// by 17, so 3 gives 51. The three intensity bits of ia4 scale by 36: 0x6 is intensity 3
		// with alpha bit 0, hence 108 and 0.
		Rgba expected[2];
		uint32_t tlutMode;          /* other mode H bits 14..15 for CI */
		// Left empty by the other formats, which then load no palette and leave the palette mode
		// alone.
		std::vector<uint16_t> pal;  /* palette for CI */
		uint32_t palette;           /* the tile's palette number */
	} cases[] = {
		{"rgba16 white and near black", TEX_RGBA, TEX_16B, 4, 2, {0xffff, 0x0001}, {{255, 255, 255, 255}, {0, 0, 0, 255}}},
		{"rgba16 channels", TEX_RGBA, TEX_16B, 4, 2, {rgba5551(31, 0, 0, 0), rgba5551(10, 20, 30, 1)},
			{{255, 0, 0, 0}, {82, 164, 246, 255}}},
		{"rgba32 machine words", TEX_RGBA, TEX_32B, 4, 2, {0x11223344, 0xff0080c0}, {{0x11, 0x22, 0x33, 0x44}, {255, 0, 128, 192}}},
		{"ia4 intensity and alpha bit", TEX_IA, TEX_4B, 16, 2, {0xf, 0x6}, {{252, 252, 252, 255}, {108, 108, 108, 0}}},
		{"ia8 nibbles", TEX_IA, TEX_8B, 8, 2, {0xa5, 0x0f}, {{170, 170, 170, 85}, {0, 0, 0, 255}}},
		{"ia16 intensity byte first", TEX_IA, TEX_16B, 4, 2, {0xc040, 0x12ff}, {{0xc0, 0xc0, 0xc0, 0x40}, {0x12, 0x12, 0x12, 0xff}}},
		{"i4", TEX_I, TEX_4B, 16, 2, {0x3, 0xf}, {{51, 51, 51, 51}, {255, 255, 255, 255}}},
		{"i8", TEX_I, TEX_8B, 8, 2, {0x7e, 0x01}, {{0x7e, 0x7e, 0x7e, 0x7e}, {1, 1, 1, 1}}},
		{"ci4 palette 2", TEX_CI, TEX_4B, 16, 2, {1, 15}, {{255, 0, 0, 255}, {0, 0, 255, 255}}, 0x8000,
			std::vector<uint16_t>(48, 0), 2},
		{"ci8 rgba palette", TEX_CI, TEX_8B, 8, 2, {0, 200}, {{0, 255, 0, 255}, {255, 255, 255, 0}}, 0x8000,
			std::vector<uint16_t>(256, 0), 0},
		{"ci8 ia palette", TEX_CI, TEX_8B, 8, 2, {3, 4}, {{0x12, 0x12, 0x12, 0x34}, {0, 0, 0, 0xff}}, 0xc000,
			std::vector<uint16_t>(256, 0), 0},
	};
	// Palette colours the CI cases look up.
	cases[8].pal[33] = rgba5551(31, 0, 0, 1);
	// Four-bit palettes have 16 entries each, so texel 15 in palette 2 reads entry 2 * 16 + 15 =
	// 47. The indices 8 to 10 are positions in the table above and must follow it when rows are
	// added.
	cases[8].pal[47] = rgba5551(0, 0, 31, 1);
	cases[9].pal[0] = rgba5551(0, 31, 0, 1);
	cases[9].pal[200] = rgba5551(31, 31, 31, 0);
	cases[10].pal[3] = 0x1234; // intensity-alpha palettes: high byte intensity, low byte alpha
	cases[10].pal[4] = 0x00ff;

	for (const Case &c : cases) {
		// Needed for each case: the cache goes by texel address, and a new image may be allocated
		// where the last one was. A stale hit would upload nothing.
		gfxTestResetRenderer();
		TexImage img(c.fmt, c.siz, c.w, c.h);
		img.set(0, 0, c.texel[0]);
		img.set(1, 0, c.texel[1]);
		std::vector<uint8_t> pal = paletteBytes(c.pal);
		DisplayList dl;
		if (!c.pal.empty()) {
			dl.setOtherModeH(14, 2, c.tlutMode);
			loadPalette(dl, pal);
		}
		loadTexture(dl, img, c.palette);
		importTile0(dl);
		Upload u = lastUpload();
		// The sizes are asserted because the texel lookups below would index an empty vector if no
		// upload had happened.
		ASSERT_EQ(u.width, c.w) << c.name;
		ASSERT_EQ(u.height, c.h) << c.name;
		EXPECT_EQ(u.at(0, 0), c.expected[0]) << c.name;
		EXPECT_EQ(u.at(1, 0), c.expected[1]) << c.name;
	}
}

TEST_F(GfxTexture, Ci8TileLoadSkipsTheRestOfEachImageRow)
{
	// Texels 4..11 of rows 1..2 of a 16-texel-wide image.
	static uint8_t image[16 * 4];
	// Each texel's value is its own position, 16 * row + column, so the alpha of a decoded texel
	// names the place it was read from.
	for (int i = 0; i < 16 * 4; i++) {
		image[i] = (uint8_t)i;
	}
	std::vector<uint16_t> entries(256);
	for (int i = 0; i < 256; i++) {
		entries[i] = (uint16_t)(0x80 << 8 | i); // intensity-alpha: alpha = index
	}
	std::vector<uint8_t> pal = paletteBytes(entries);
	DisplayList dl;
	dl.setOtherModeH(14, 2, 0xc000);
	loadPalette(dl, pal);
	dl.setTImg(TEX_CI, TEX_8B, 16, image).setTile(TEX_CI, TEX_8B, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0)
		.loadTile(0, 4 << 2, 1 << 2, 11 << 2, 2 << 2);
	importTile0(dl);
	Upload u = lastUpload();
	ASSERT_EQ(u.width, 8);
	ASSERT_EQ(u.height, 2);
	EXPECT_EQ(u.at(0, 0).a, 16 + 4);
	EXPECT_EQ(u.at(7, 0).a, 16 + 11);
	// The second row starts a full image row of 16 texels after the first. Reading the 8-texel
	// tile rows back to back would give 28 here instead of 36.
	EXPECT_EQ(u.at(0, 1).a, 32 + 4);
	EXPECT_EQ(u.at(7, 1).a, 32 + 11);
}

TEST_F(GfxTexture, CacheKeysOnAddressFormatAndPalettes)
{
	TexImage img(TEX_CI, TEX_4B, 16, 2);
	std::vector<uint8_t> palA = paletteBytes(std::vector<uint16_t>(16, rgba5551(31, 0, 0, 1)));
	std::vector<uint8_t> palB = paletteBytes(std::vector<uint16_t>(16, rgba5551(0, 31, 0, 1)));
	// Three lists, since importTile0 ends and runs the one it is given.
	DisplayList a, b, again;
	loadPalette(a, palA);
	loadTexture(a, img);
	importTile0(a);
	loadPalette(b, palB);
	loadTexture(b, img);
	importTile0(b);
	EXPECT_EQ(gfx_texture_cache_size(), 2u); // same texels, two palettes
	EXPECT_EQ(gfxRecorder().count(GfxRecord::UPLOAD_TEXTURE), 2u);

	// The first palette again: a hit, bound without decoding.
	loadPalette(again, palA);
	loadTexture(again, img);
	gfxRecorder().clear();
	importTile0(again);
	EXPECT_EQ(gfxRecorder().count(GfxRecord::UPLOAD_TEXTURE), 0u);
	auto selects = gfxRecorder().of(GfxRecord::SELECT_TEXTURE);
	ASSERT_EQ(selects.size(), 1u);
	EXPECT_EQ(selects[0]->a[1], 1); // the first texture name
	// Confirms the slot is bound before the delete, so that the null check after it means
	// something.
	ASSERT_NE(rendering_state.textures[0], nullptr);

	// Deleting the texels drops both entries and the slot bound to one.
	gfx_texture_cache_delete(img.bytes.data());
	// The delete goes by texel address alone, so one call removes the entries of both palettes.
	EXPECT_EQ(gfx_texture_cache_size(), 0u);
	EXPECT_EQ(rendering_state.textures[0], nullptr);
	// The raised flag marks the slot for import again, now that its texture is gone.
	EXPECT_TRUE(rdp.textures_changed[0]);

	// Their names are reused, not generated anew.
	gfxRecorder().clear();
	DisplayList later;
	loadPalette(later, palB);
	loadTexture(later, img);
	importTile0(later);
	EXPECT_EQ(gfxRecorder().count(GfxRecord::NEW_TEXTURE), 0u);
}

TEST_F(GfxTexture, LeastRecentlyUsedEntryIsEvictedAndItsNameReused)
{
	// One texture more than the 1024 entries the cache holds, so the last import has to evict.
	static uint8_t texels[1025][16];
	// Slot 1 holds the very first texture.
	rdp.texture_tile[0].fmt = TEX_I;
	rdp.texture_tile[0].siz = TEX_8B;
	rdp.texture_tile[0].line_size_bytes = 8;
	rdp.texture_tile[0].height = 2;
	for (int i = 0; i < 1025; i++) {
		rdp.loaded_texture[0].addr = texels[i];
		rdp.loaded_texture[0].size_bytes = 16;
		rdp.loaded_texture[0].line_size_bytes = 8;
		// The first texture goes into slot 1 and the rest into slot 0, so its eviction has to
		// unbind a slot other than the one being imported into.
		import_texture(i == 0 ? 1 : 0, 0, false);
		if (i == 500) {
			// Use texture 1 again: texture 2 becomes the oldest after 0.
			rdp.loaded_texture[0].addr = texels[1];
			import_texture(0, 0, false);
		}
	}
	EXPECT_EQ(gfx_texture_cache_size(), 1024u);
	auto created = gfxRecorder().of(GfxRecord::NEW_TEXTURE);
	// Importing texture 1 again created no name, so created[i] belongs to texture i for the first
	// 1024.
	ASSERT_EQ(created.size(), 1024u);
	// The 1025th took the name of the first, which left slot 1 unbound.
	EXPECT_EQ(rendering_state.textures[0]->texture_id, (uint32_t)created[0]->a[0]);
	EXPECT_EQ(rendering_state.textures[1], nullptr);
	EXPECT_TRUE(rdp.textures_changed[1]);

	// Texture 1 was used again, so the next one evicts texture 2.
	static uint8_t extra[16];
	rdp.loaded_texture[0].addr = extra;
	import_texture(0, 0, false);
	EXPECT_EQ(rendering_state.textures[0]->texture_id, (uint32_t)created[2]->a[0]);
	rdp.loaded_texture[0].addr = texels[1];
	gfxRecorder().clear();
	import_texture(0, 0, false);
	EXPECT_EQ(gfxRecorder().count(GfxRecord::UPLOAD_TEXTURE), 0u); // still cached
}

/* Deletes and evictions leave holes in the cache's index: every live entry is still found, every removed one missed. */
TEST_F(GfxTexture, EntriesStayFoundAcrossDeletesAndEvictions)
{
	// Of the first 1024 textures, the 342 multiples of 3 are deleted; 342 more fill the cache
	// again and the last 100 force evictions.
	static uint8_t texels[1024 + 342 + 100][8]; // adjacent addresses: neighbours in the index
	rdp.texture_tile[0].fmt = TEX_I;
	rdp.texture_tile[0].siz = TEX_8B;
	rdp.texture_tile[0].line_size_bytes = 8;
	rdp.texture_tile[0].height = 1;
	const auto importAt = [](int i) {
		rdp.loaded_texture[0].addr = texels[i];
		rdp.loaded_texture[0].size_bytes = 8;
		rdp.loaded_texture[0].line_size_bytes = 8;
		import_texture(0, 0, false);
	};
	for (int i = 0; i < 1024; i++) {
		importAt(i);
	}
	std::vector<int> live;
	for (int i = 0; i < 1024; i++) {
		if (i % 3 == 0) {
			gfx_texture_cache_delete(texels[i]);
		} else {
			live.push_back(i);
		}
	}
	ASSERT_EQ(gfx_texture_cache_size(), live.size());
	// Refilled, then 100 past full: the 100 oldest live ones go.
	for (int i = 1024; i < 1024 + 342 + 100; i++) {
		importAt(i);
	}
	EXPECT_EQ(gfx_texture_cache_size(), 1024u);
	// The list is in import order and nothing in it was used again, so its front holds the least
	// recently used entries: 1, 2, 4, 5 and so on up to 149.
	const std::vector<int> evicted(live.begin(), live.begin() + 100);
	live.erase(live.begin(), live.begin() + 100);
	for (int i = 1024; i < 1024 + 342 + 100; i++) {
		live.push_back(i);
	}
	gfxRecorder().clear();
	// All 1024 survivors are imported again and must be hits; a single miss would show up as an
	// upload.
	for (int i : live) {
		importAt(i);
	}
	EXPECT_EQ(gfxRecorder().count(GfxRecord::UPLOAD_TEXTURE), 0u);
	// Comes after the check of the survivors, because each of these misses adds an entry to a full
	// cache and pushes out another.
	for (int i : { 0, 3, 1023 - 1023 % 3 }) { // deleted
		gfxRecorder().clear();
		importAt(i);
		EXPECT_EQ(gfxRecorder().count(GfxRecord::UPLOAD_TEXTURE), 1u) << i;
	}
	gfxRecorder().clear();
	// Texture 1 was evicted and has not been imported since, so it has to be decoded again.
	importAt(evicted[0]);
	EXPECT_EQ(gfxRecorder().count(GfxRecord::UPLOAD_TEXTURE), 1u);
}

TEST_F(GfxTexture, EmptyOrOversizedTexturesBecomeOneTransparentTexel)
{
	static uint8_t texels[64];
	// Line and load sizes are in bytes. The rows of 20000 claim far more than the 64 bytes of
	// texels, so that import has to be refused before it reads any.
	struct Case {
		const char *name;
		uint32_t tile_line, loaded_line, size;
		const uint8_t *addr;
		const char *warning;
	} cases[] = {
		{"zero tile line", 0, 8, 64, texels, "RASTREL.TEXTURE: zero-sized texture import skipped tile=0 fmt=4 siz=1 "
											 "loaded_size=64 loaded_line=8 tile_line=0"},
		{"zero load", 8, 8, 0, texels, "loaded_size=0"},
		{"no texels", 8, 8, 64, nullptr, "RASTREL.TEXTURE: texture import without texels skipped tile=0"},
		{"wider than the staging buffer", 20000, 20000, 40000, texels, "staging buffer, import skipped"},
	};
	for (const Case &c : cases) {
		gfxTestResetRenderer();
		LogMark mark;
		rdp.texture_tile[0].fmt = TEX_I;
		rdp.texture_tile[0].siz = TEX_8B;
		rdp.texture_tile[0].line_size_bytes = c.tile_line;
		rdp.texture_tile[0].height = 8;
		// Both the pending image and the finished load get the address, so in the null case
		// neither one names any texels.
		rdp.texture_to_load.addr = c.addr;
		rdp.loaded_texture[0].addr = c.addr;
		rdp.loaded_texture[0].line_size_bytes = c.loaded_line;
		rdp.loaded_texture[0].size_bytes = c.size;
		import_texture(0, 0, false);
		Upload u = lastUpload();
		EXPECT_EQ(u.width, 1) << c.name;
		EXPECT_EQ(u.height, 1) << c.name;
		// The parentheses keep the commas of the initialiser from being taken as macro arguments.
		EXPECT_EQ(u.at(0, 0), (Rgba{0, 0, 0, 0})) << c.name;
		EXPECT_EQ(mark.matching(c.warning).size(), 1u) << c.name;
		// Once per key: the entry now exists.
		import_texture(0, 0, false);
		EXPECT_EQ(gfxRecorder().count(GfxRecord::UPLOAD_TEXTURE), 1u) << c.name;
	}
}

TEST_F(GfxTexture, ALoadWithoutASizeDoesNotHideTheTexelsFromALoadWithOne)
{
	// Two configurations of one texture, the first without a size (a placeholder row): its transparent stand-in
	// is cached apart, and the sized load still decodes the texels (8 x 2 intensity texels of 0x80).
	static uint8_t texels[16];
	memset(texels, 0x80, sizeof(texels));
	// Each row differs from the sized load (8, 16, 16) in one respect: the first only in the tile
	// line, the second only in the loaded line and size. The cache therefore has to tell entries
	// apart by both.
	struct Case {
		const char *name;
		uint32_t tile_line, loaded_line, size;
	} empties[] = {{"zero tile line", 0, 16, 16}, {"zero load", 8, 0, 0}};
	auto import = [](uint32_t tile_line, uint32_t loaded_line, uint32_t size) {
		rdp.texture_tile[0].fmt = TEX_I;
		rdp.texture_tile[0].siz = TEX_8B;
		rdp.texture_tile[0].line_size_bytes = tile_line;
		rdp.loaded_texture[0].addr = texels;
		rdp.loaded_texture[0].line_size_bytes = loaded_line;
		rdp.loaded_texture[0].size_bytes = size;
		import_texture(0, 0, false);
	};
	for (const Case &c : empties) {
		gfxTestResetRenderer();
		import(c.tile_line, c.loaded_line, c.size);
		EXPECT_EQ(lastUpload().width, 1) << c.name;
		import(8, 16, 16);
		const Upload u = lastUpload();
		// The width comes from the tile's line of 8 bytes, not from the loaded line of 16; the 16
		// loaded bytes then make two rows.
		EXPECT_EQ(u.width, 8) << c.name;
		EXPECT_EQ(u.height, 2) << c.name;
		EXPECT_EQ(u.at(7, 1), (Rgba{0x80, 0x80, 0x80, 0x80})) << c.name;
		EXPECT_EQ(gfx_texture_cache_size(), 2u) << c.name;
		// Each stays cached: neither is decoded again.
		import(c.tile_line, c.loaded_line, c.size);
		import(8, 16, 16);
		EXPECT_EQ(gfxRecorder().count(GfxRecord::UPLOAD_TEXTURE), 2u) << c.name;
	}
}

TEST_F(GfxTexture, UnloadedDetailTilesReadTheTextureImage)
{
	// With level of detail on, tiles from the first plus the detail offset
	// on read the texture image directly, 32-bit ones at twice the size.
	TexImage img(TEX_RGBA, TEX_32B, 4, 2);
	img.fill(0x10203040);
	DisplayList dl;
	// Tile 1 is described at tmem 64 but no load command fills it, so the import has to fall back
	// on the texture image.
	dl.setOtherModeH(16, 1, GBI_H_TEXT_LOD).texture(0x8000, 0x8000, 0, 0)
		.setTImg(TEX_RGBA, TEX_32B, 4, img.bytes.data()).setTile(TEX_RGBA, TEX_32B, 1, 64, 1, 0, 0, 0, 0, 0, 0, 0)
		.setTileSize(1, 0, 0, 3 << 2, 1 << 2).endDl();
	gfx_run_dl(dl.data());
	import_texture(1, 1, false);
	const LoadedTexture &lt = rdp.loaded_texture[64];
	EXPECT_EQ(lt.addr, img.bytes.data());
	// The tile's line is one word of 8 bytes, although four 32-bit texels take 16. Two rows of 8
	// bytes, doubled for the 32-bit format, make the 32 bytes of the whole image.
	EXPECT_EQ(lt.line_size_bytes, 8u);
	EXPECT_EQ(lt.size_bytes, 32u);
	Upload u = lastUpload();
	EXPECT_EQ(u.width, 4);
	EXPECT_EQ(u.height, 2);
	EXPECT_EQ(u.at(3, 1), (Rgba{0x10, 0x20, 0x30, 0x40}));
}

TEST_F(GfxTexture, SizesOutsideTheConverterTableAreFatalOrReported)
{
	struct Case {
		uint8_t fmt, siz;
		const char *message;
	} cases[] = {
		{TEX_CI, TEX_16B, "Bad size for CI texture in tile 0: 02"},
		{TEX_I, TEX_32B, "Bad size for I texture in tile 0: 03"},
		{1, TEX_16B, "Bad texture format in tile 0: 01 02"},
	};
	static uint8_t texels[64];
	// All cases share one address and the renderer is not reset between them, so each relies on
	// its format and size giving it a cache entry of its own; a hit would log no message.
	auto import = [](const Case &c) {
		rdp.texture_tile[0].fmt = c.fmt;
		rdp.texture_tile[0].siz = c.siz;
		rdp.texture_tile[0].line_size_bytes = 8;
		rdp.loaded_texture[0].addr = texels;
		rdp.loaded_texture[0].line_size_bytes = 8;
		rdp.loaded_texture[0].size_bytes = 64;
		import_texture(0, 0, false);
	};
	for (const Case &c : cases) {
		// The fatal import runs in a child process, so its exit and its changes to the state do
		// not reach this one, and the import below starts afresh.
		EXPECT_EXIT(import(c), testing::ExitedWithCode(1), c.message);

		// Where bad commands are only reported (the fuzz build), the texture
		// is one transparent texel and the message a warning.
		gfx_bad_commands_fatal = false;
		LogMark mark;
		import(c);
		// Set back before the checks, since the next case expects its first import to be fatal
		// again.
		gfx_bad_commands_fatal = true;
		EXPECT_EQ(mark.matching((std::string("RASTREL.TEXTURE: ") + c.message).c_str()).size(), 1u) << c.message;
		Upload u = lastUpload();
		EXPECT_EQ(u.width, 1);
		EXPECT_EQ(u.height, 1);
	}
}

} // namespace
