// The mods layer's load hooks: RGBA32 packing and image decoding, public
// images and legacy blobs through the catalog, broken images falling back,
// the solo-mission rule; file-backed animations and overrides; the model
// read-only data guard over real mappings and its miss table.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <stb_image_write.h>

#include "asset_source_debug.h"
#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "game/tex.h"
#include "lib/modelsvc.h"
#include "log_fixture.h"
#include "modhooks.h"
#include "romimport_svc.h"
#include "../romimport/romimport_test_util.h"

namespace {

using Bytes = std::vector<u8>;

// Encodes a w by h PNG of one colour in memory. The colour is 0xRRGGBBAA and each shift is cut to
// its low byte, so 0xFF00FFFF gives the bytes ff 00 ff ff, opaque magenta.
Bytes pngOf(int w, int h, u32 rgba)
{
	std::vector<u8> px((size_t)w * h * 4);
	for (size_t i = 0; i < px.size(); i += 4) {
		px[i] = rgba >> 24;
		px[i + 1] = rgba >> 16;
		px[i + 2] = rgba >> 8;
		px[i + 3] = rgba;
	}
	Bytes out;
	// The encoder hands over its output through the callback, which appends, so the result is
	// right however many pieces arrive. The last argument is the length of a source row in bytes,
	// not pixels.
	stbi_write_png_to_func(
		[](void *ctx, void *data, int size) {
			Bytes *o = (Bytes *)ctx;
			o->insert(o->end(), (u8 *)data, (u8 *)data + size);
		},
		&out, w, h, 4, px.data(), w * 4);
	return out;
}

// Makes the parent folders first, since fopen does not create them. A failed ASSERT leaves only
// this helper: the calling test goes on without the file.
void writeFile(const std::string &path, const Bytes &b)
{
	romtest::sh("mkdir -p \"$(dirname '" + path + "')\"");
	FILE *f = fopen(path.c_str(), "wb");
	ASSERT_NE(nullptr, f) << path;
	fwrite(b.data(), 1, b.size(), f);
	fclose(f);
}

// The loaders work on process-wide state: the catalog, the strict asset type, the texture source
// hooks and g_NotLoadMod. SetUp puts all of it back before each test and names the base folder
// after the test. Tests then register their entries and call catalogLoadInit before the first
// load.
class ModHooks : public ::testing::Test {
protected:
	std::string base;
	void SetUp() override
	{
		assetSourceDebugSetOnlyType(0);
		base = romtest::startBase(std::string("modhooks_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		assetCatalogInit();
		texSetSourceHooks(nullptr, nullptr);
		g_NotLoadMod = 0;
	}
	void TearDown() override
	{
		g_NotLoadMod = 0;
		assetCatalogInit();
	}
	// Writes the file below base but registers the path relative to it, so the expected log lines
	// and s.path hold the short form. The entry is returned for tests that set more fields before
	// catalogLoadInit.
	asset_entry *texture(const char *id, s32 num, const std::string &rel, const Bytes &bytes)
	{
		writeFile(base + "/" + rel, bytes);
		return assetCatalogRegisterTexture(id, num, 0, 0, 0, rel.c_str());
	}
};

// [SECTION] textures

TEST(ModTexturePack, RowsArePackedAndPaddedToFourPixels)
{
	// The stride is the width rounded up to a multiple of four pixels, and the size is stride *
	// height * 4 bytes. A 5x2 image has stride 8 and 8 * 2 * 4 = 64 bytes; 255x255 has stride 256
	// and 256 * 255 * 4 = 261120. Refused sizes carry the reason text instead.
	struct Case {
		int w, h;
		s32 stride, size;
		const char *reason;
	} cases[] = {
		{3, 1, 4, 16, nullptr},
		{4, 2, 4, 32, nullptr},
		{5, 2, 8, 64, nullptr},
		{255, 255, 256, 261120, nullptr},
		{256, 16, 0, 0, "the image exceeds the 255x255 runtime texture header limit"},
		{16, 256, 0, 0, "the image exceeds the 255x255 runtime texture header limit"},
		{0, 4, 0, 0, "the image could not be decoded"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
		// At least one pixel is allocated, so the 0x4 case passes a real pointer and is refused
		// for its width, not for missing pixels.
		std::vector<u8> rgba((size_t)std::max(c.w, 1) * std::max(c.h, 1) * 4);
		for (size_t i = 0; i < rgba.size(); i += 4) {
			rgba[i] = 0xff, rgba[i + 1] = 0x10, rgba[i + 2] = 0x20, rgba[i + 3] = 0xff;
		}
		modtexrgba32source s = {};
		const char *reason = modTexturePackRgba32(rgba.data(), c.w, c.h, &s);
		// A refusal leaves nothing allocated, so there is nothing to free before the next case.
		if (c.reason) {
			EXPECT_STREQ(c.reason, reason);
			EXPECT_EQ(nullptr, s.pixels);
			continue;
		}
		ASSERT_EQ(nullptr, reason);
		EXPECT_EQ(c.stride, s.stride_pixels);
		EXPECT_EQ(c.size, s.data_size);
		for (int y = 0; y < c.h; y++) {
			for (int x = 0; x < c.stride; x++) {
				// Pixels are compared as whole numbers with red in the top byte. Columns from the
				// width up to the stride are padding and must be zero: in the 5-wide case, columns
				// 5 to 7.
				ASSERT_EQ(x < c.w ? 0xFF1020FFu : 0u, s.pixels[y * c.stride + x]) << x << "," << y;
			}
		}
		// Freeing also clears the struct, so it holds no stale pointer and can be filled again, as
		// the tests below do.
		modTextureFreeRgba32Source(&s);
		EXPECT_EQ(nullptr, s.pixels);
		EXPECT_EQ(0, s.width);
	}
}

TEST(ModTexturePack, ChannelsLandInTheirBytes)
{
	const u8 red3[] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
	modtexrgba32source s = {};
	ASSERT_EQ(nullptr, modTexturePackRgba32(red3, 3, 1, &s));
	EXPECT_EQ((std::vector<u32>{0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0u}), std::vector<u32>(s.pixels, s.pixels + 4));
	modTextureFreeRgba32Source(&s);

	// Four different bytes show any swapped channel, which the red pixels above could not do for
	// green and blue.
	const u8 mixed[] = {0x12, 0x34, 0x56, 0x78};
	ASSERT_EQ(nullptr, modTexturePackRgba32(mixed, 1, 1, &s));
	EXPECT_EQ(0x12345678u, s.pixels[0]);
	modTextureFreeRgba32Source(&s);
}

TEST(ModTextureDecode, RefusesBrokenAndOversizedImages)
{
	const Bytes good = pngOf(6, 3, 0xFF00FFFFu);
	modtexrgba32source s = {};
	ASSERT_EQ(nullptr, modTextureDecodeRgba32(good.data(), (u32)good.size(), &s));
	EXPECT_EQ(6, s.width);
	EXPECT_EQ(3, s.height);
	EXPECT_EQ(8, s.stride_pixels);
	// The image is 6 wide with a stride of 8, so index 5 is the last real pixel of the first row
	// and index 6 the first padding pixel.
	EXPECT_EQ(0xFF00FFFFu, s.pixels[5]);
	EXPECT_EQ(0u, s.pixels[6]);
	modTextureFreeRgba32Source(&s);

	const Bytes big = pngOf(300, 300, 0xFF00FFFFu);
	const Bytes truncated(good.begin(), good.begin() + good.size() / 2);
	const Bytes noise = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7};
	EXPECT_STREQ("the image exceeds the 255x255 runtime texture header limit",
		modTextureDecodeRgba32(big.data(), (u32)big.size(), &s));
	EXPECT_STREQ("the image could not be decoded", modTextureDecodeRgba32(truncated.data(), (u32)truncated.size(), &s));
	EXPECT_STREQ("the image could not be decoded", modTextureDecodeRgba32(noise.data(), (u32)noise.size(), &s));
	EXPECT_STREQ("the image file could not be read", modTextureDecodeRgba32(nullptr, 0, &s));
	// Refused on its size alone: the bytes past the first are never read.
	EXPECT_STREQ("the image file is too large to decode", modTextureDecodeRgba32(good.data(), 32u * 1024 * 1024 + 1, &s));
	// The struct was cleared by the free above, and none of the refusals since may have put a
	// pointer in it.
	EXPECT_EQ(nullptr, s.pixels);
}

TEST(ModTexturePath, ImageEndingsOfTheLeaf)
{
	// Only the part after the last slash, backslash or "::" counts, and letter case does not
	// matter. So pack.png::tex/wall.bin is no image although its archive is named like one, and
	// wall.png.bak fails because its final ending is .bak.
	struct Case {
		const char *path;
		s32 image;
	} cases[] = {
		{"mods/a/wall.PNG", 1},
		{"mods/a/wall.tga", 1},
		{"a\\b\\c.JpEg", 1},
		{"x.jpg", 1},
		{"x.bmp", 1},
		{"pack.zip::tex/wall.png", 1},
		{"pack.png::tex/wall.bin", 0},
		{"mods/a.png/wall", 0},
		{"textures/0005.bin", 0},
		{"wall.png.bak", 0},
		{"", 0},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.image, modTexturePathHasImageExtension(c.path)) << c.path;
	}
	EXPECT_EQ(0, modTexturePathHasImageExtension(nullptr));
}

TEST_F(ModHooks, ModImageBecomesTheTextureAndLegacyLoaderStepsAside)
{
	texture("mod:wall", 77, "mods/m/wall.PNG", pngOf(5, 4, 0xFF00FFFFu));
	catalogLoadInit();
	LogMark mark;
	modtexrgba32source s = {};
	ASSERT_EQ(1, modTextureLoadRgba32Source(77, &s));
	EXPECT_EQ(5, s.width);
	EXPECT_EQ(4, s.height);
	EXPECT_EQ(8, s.stride_pixels);
	EXPECT_EQ(4 * 8 * 4, s.data_size);
	EXPECT_EQ(0xFF00FFFFu, s.pixels[0]);
	// Index 7 is the last of the three padding pixels (5, 6 and 7) in the first row.
	EXPECT_EQ(0u, s.pixels[7]);
	EXPECT_STREQ("mod:wall", s.catalog_id);
	EXPECT_STREQ("mods/m/wall.PNG", s.path);
	EXPECT_EQ(1u, mark.count("CATALOG: tex 77 -> public image source \"mods/m/wall.PNG\" (entry 0, 5x4 RGBA32)"));
	modTextureFreeRgba32Source(&s);

	u8 buf[64];
	// The entry names an image, so the loader for compressed textures must not return the PNG's
	// bytes as texture data; -1 says it has nothing to give.
	EXPECT_EQ(-1, modTextureLoad(77, buf, sizeof(buf)));
	EXPECT_EQ(1u, mark.count("MOD: texture 77 catalog path is public image source (mods/m/wall.PNG); skipping legacy "
							 "compressed texture loader"));

	// Numbers nothing claims are left to the console data.
	EXPECT_EQ(0, modTextureLoadRgba32Source(78, &s));
	// A null destination gives -1, apart from the 0 that means no image for this number.
	EXPECT_EQ(-1, modTextureLoadRgba32Source(77, nullptr));
}

TEST_F(ModHooks, BrokenImagesAreLoggedAndFallBackToTheConsoleTexture)
{
	const Bytes good = pngOf(8, 8, 0xFF00FFFFu);
	texture("mod:big", 40, "mods/m/big.png", pngOf(300, 300, 0xFF00FFFFu));
	texture("mod:cut", 41, "mods/m/cut.png", Bytes(good.begin(), good.begin() + good.size() / 2));
	texture("mod:gone", 42, "mods/m/gone.png", good);
	// The entry stays registered while its file disappears, which gives the unreadable case.
	romtest::sh("rm '" + base + "/mods/m/gone.png'");
	catalogLoadInit();
	// The fallback count is not reset between tests, so only its growth is checked: one for each
	// of the three broken images.
	const s32 before = assetFallbackCountFor(ASSET_TEXTURE);
	LogMark mark;
	struct Case {
		s32 num;
		const char *line;
	} cases[] = {
		{40, "MOD: texture 40 public image source \"mods/m/big.png\" (mod:big): the image exceeds the 255x255 runtime "
			 "texture header limit; using the console texture"},
		{41, "MOD: texture 41 public image source \"mods/m/cut.png\" (mod:cut): the image could not be decoded; using "
			 "the console texture"},
		{42, "MOD: texture 42 public image source \"mods/m/gone.png\" (mod:gone): the image file could not be read; "
			 "using the console texture"},
	};
	for (const Case &c : cases) {
		modtexrgba32source s = {};
		// A broken image answers 0, just like a number nothing claims, so the caller needs no
		// separate path to reach the console texture.
		EXPECT_EQ(0, modTextureLoadRgba32Source(c.num, &s)) << c.num;
		EXPECT_EQ(nullptr, s.pixels);
		EXPECT_EQ(1u, mark.count(c.line)) << c.line;
	}
	EXPECT_EQ(before + 3, assetFallbackCountFor(ASSET_TEXTURE));
}

TEST_F(ModHooks, StrictTexturesEndTheProcessOnABrokenImage)
{
	// The threadsafe style runs the test program again for the child process, so the registration
	// and strict setting below are made afresh there before the fatal call.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	texture("mod:big", 40, "mods/m/big.png", pngOf(256, 16, 0xFF00FFFFu));
	catalogLoadInit();
	assetSourceDebugSetOnlyType(ASSET_TEXTURE);
	modtexrgba32source s = {};
	// The expected text is matched as a regular expression against the child's error output, so
	// its dots stand for any character.
	EXPECT_DEATH(modTextureLoadRgba32Source(40, &s),
		"ASSET.SOURCE_ONLY: texture 40 maps to public image source 'mods/m/big.png' for texture 'mod:big' but the "
		"image exceeds the 255x255 runtime texture header limit; refusing ROM/static fallback.");
	// The process that ends is the child. The parent keeps the strict setting, and tests outside
	// the fixture have no SetUp to clear it.
	assetSourceDebugSetOnlyType(0);
}

TEST_F(ModHooks, SoloMissionsUseOnlyBundledImages)
{
	texture("mod:wall", 60, "mods/m/wall.png", pngOf(2, 2, 0xFF00FFFFu));
	// The flag has to be set before catalogLoadInit, as is all entry data in these tests.
	texture("base:floor", 61, "base/floor.png", pngOf(2, 2, 0x00FF00FFu))->bundled = 1;
	catalogLoadInit();
	g_NotLoadMod = 1;
	modtexrgba32source s = {};
	EXPECT_EQ(0, modTextureLoadRgba32Source(60, &s));
	EXPECT_EQ(1, modTextureLoadRgba32Source(61, &s));
	modTextureFreeRgba32Source(&s);
	u8 buf[16];
	EXPECT_EQ(-1, modTextureLoad(60, buf, sizeof(buf)));
	// The rule is checked at each load: clearing the flag brings texture 60 back without another
	// catalogLoadInit.
	g_NotLoadMod = 0;
	EXPECT_EQ(1, modTextureLoadRgba32Source(60, &s));
	modTextureFreeRgba32Source(&s);
}

TEST_F(ModHooks, LegacyBlobsFromOverridesAndTheTexturesFolder)
{
	const Bytes blob = {1, 2, 3, 4, 5, 6, 7, 8, 9};
	const Bytes legacy = {0xaa, 0xbb, 0xcc};
	writeFile(base + "/mods/m/t90.bin", blob);
	assetCatalogRegisterTexture("mod:t90", 90, 0, 0, 0, "mods/m/t90.bin");
	assetCatalogRegisterTexture("mod:t94", 94, 0, 0, 0, "mods/m/missing.bin");
	// Files in the textures folder are named by the number as four hex digits: 005c is texture 92
	// and 005b is texture 91. The log prints the number in decimal.
	writeFile(base + "/textures/005c.bin", legacy);
	writeFile(base + "/textures/005b.bin", legacy);
	catalogLoadInit();
	LogMark mark;
	u8 buf[64] = {};
	EXPECT_EQ(9, modTextureLoad(90, buf, sizeof(buf)));
	EXPECT_EQ(blob, Bytes(buf, buf + 9));
	// The escaped bytes are the UTF-8 form of a right arrow.
	EXPECT_EQ(1u, mark.count("CATALOG: tex 90 \xe2\x86\x92 mod override \"mods/m/t90.bin\" (entry 0)"));
	// A public image hook gives way to the legacy file when the override is not an image.
	modtexrgba32source s = {};
	EXPECT_EQ(0, modTextureLoadRgba32Source(90, &s));

	const s32 before = assetFallbackCountFor(ASSET_TEXTURE);
	// Texture 94 has an entry but no file, so the loader records one fallback and turns to the
	// textures folder. Nothing is there for 94 (005e) either, hence -1.
	EXPECT_EQ(-1, modTextureLoad(94, buf, sizeof(buf)));
	EXPECT_EQ(1u, mark.count("MOD: texture 94 catalog override failed (mods/m/missing.bin), falling back to legacy path"));
	EXPECT_EQ(before + 1, assetFallbackCountFor(ASSET_TEXTURE));

	// Clears the bytes of the earlier blob, so the comparison below can only pass on newly loaded
	// data.
	memset(buf, 0, sizeof(buf));
	EXPECT_EQ(3, modTextureLoad(0x5c, buf, sizeof(buf)));
	EXPECT_EQ(legacy, Bytes(buf, buf + 3));
	EXPECT_EQ(1u, mark.count("MOD: texture 92 loaded from legacy path"));
	EXPECT_EQ(-1, modTextureLoad(0x5d, buf, sizeof(buf)));
	// A file larger than the destination is refused, not cut.
	EXPECT_GT(0, modTextureLoad(0x5b, buf, 2));
}

// [SECTION] animations

TEST_F(ModHooks, ExternalAnimationWithoutItsFileFallsBackOnce)
{
	writeFile(base + "/animations/0123.bin", Bytes{9, 8, 7, 6});
	catalogLoadInit();
	u32 len = 0;
	// The returned block belongs to the caller, who releases it with free.
	u8 *data = modAnimationLoadData(0x123, &len);
	ASSERT_NE(nullptr, data);
	EXPECT_EQ(4u, len);
	EXPECT_EQ((Bytes{9, 8, 7, 6}), Bytes(data, data + len));
	free(data);

	const s32 before = assetFallbackCountFor(ASSET_ANIMATION);
	LogMark mark;
	// len still holds 4 from the load above, so this also shows that a failed load sets it to 0.
	EXPECT_EQ(nullptr, modAnimationLoadData(0x124, &len));
	EXPECT_EQ(0u, len);
	// A second request for the same number fails again but adds neither a log line nor a fallback,
	// so a missing file does not flood the log when it is asked for repeatedly.
	EXPECT_EQ(nullptr, modAnimationLoadData(0x124, &len));
	EXPECT_EQ(1u, mark.count("External animation 0124 has no data file; expected at animations/0124.bin"));
	EXPECT_EQ(before + 1, assetFallbackCountFor(ASSET_ANIMATION));
}

TEST_F(ModHooks, StrictAnimationsEndTheProcessWithoutTheFile)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	catalogLoadInit();
	assetSourceDebugSetOnlyType(ASSET_ANIMATION);
	u32 len = 0;
	EXPECT_DEATH(modAnimationLoadData(0x125, &len),
		"External animation 0125 has no data file.\nEnsure that it is placed at animations/0125.bin or delete the "
		"descriptor.");
	assetSourceDebugSetOnlyType(0);
}

TEST_F(ModHooks, ConsoleAnimationOverridesLoadFilesAndRecordFailures)
{
	writeFile(base + "/mods/m/run.anim", Bytes{1, 2, 3});
	asset_entry *run = assetCatalogRegister("mod:run", ASSET_ANIMATION);
	// source_animnum ties the entry to the console animation it replaces; requests for number 5
	// then find mod:run, whatever its own id.
	run->source_animnum = 5;
	catalogSetPrimaryFile(run, "mods/m/run.anim");
	asset_entry *gone = assetCatalogRegister("mod:gone", ASSET_ANIMATION);
	gone->source_animnum = 6;
	catalogSetPrimaryFile(gone, "mods/m/gone.anim");
	catalogLoadInit();
	LogMark mark;
	u32 len = 0;
	u8 *data = modAnimationTryCatalogOverride(5, &len);
	ASSERT_NE(nullptr, data);
	EXPECT_EQ(3u, len);
	free(data);
	EXPECT_EQ(1u, mark.count("CATALOG: anim 5 \xe2\x86\x92 mod override (ROM base) \"mods/m/run.anim\""));

	const s32 before = assetFallbackCountFor(ASSET_ANIMATION);
	// The result is null both for an override that fails to load and for an animation nothing
	// claims. Only the log line and the fallback count tell them apart: 6 adds one, 7 adds none.
	EXPECT_EQ(nullptr, modAnimationTryCatalogOverride(6, &len));
	EXPECT_EQ(1u, mark.count("C-6: catalog override for ROM anim 6 failed to load: mods/m/gone.anim"));
	EXPECT_EQ(before + 1, assetFallbackCountFor(ASSET_ANIMATION));
	// Console animations nothing claims keep their data.
	EXPECT_EQ(nullptr, modAnimationTryCatalogOverride(7, &len));
	EXPECT_EQ(before + 1, assetFallbackCountFor(ASSET_ANIMATION));
}

// [SECTION] animation descriptors

TEST(ModAnimationDescriptor, TokensAndRanges)
{
	// A descriptor is a run of key and value words. Numbers follow C notation, so 0x20 is 32 and
	// 010 is octal 8. Trailing letters are dropped from 12abc, yet 0abc is refused. An equals sign
	// is taken as the value itself. The limits are those of the fields: 65535 for u16 and 255 for
	// u8.
	struct Case {
		const char *text;
		s32 ok;
		u16 numframes, bytesperframe, headerlen;
		u8 framelen, flags;
		const char *error;
	} cases[] = {
		{"numframes 10 bytesperframe 0x20", 1, 10, 0x20, 7, 3, 1, nullptr},
		{"numframes 12abc", 1, 12, 5, 7, 3, 1, nullptr},
		{"numframes 010 ; comment\n# more\n// and more\nflags 255", 1, 8, 5, 7, 3, 255, nullptr},
		{"headerlen 65535 framelen 0 flags 0", 1, 4, 5, 65535, 0, 0, nullptr},
		{"", 1, 4, 5, 7, 3, 1, nullptr},
		{"numframes=10", 0, 4, 5, 7, 3, 1, "mod: d.txt: invalid numframes value: ="},
		{"numframes = 10", 0, 4, 5, 7, 3, 1, "mod: d.txt: invalid numframes value: ="},
		{"numframes 0abc", 0, 4, 5, 7, 3, 1, "mod: d.txt: invalid numframes value: 0abc"},
		{"numframes 65536", 0, 4, 5, 7, 3, 1, "mod: d.txt: invalid numframes value: 65536"},
		{"numframes -1", 0, 4, 5, 7, 3, 1, "mod: d.txt: invalid numframes value: -1"},
		{"framelen 256", 0, 4, 5, 7, 3, 1, "mod: d.txt: invalid framelen value: 256"},
		{"bytesperframe 8 flags", 0, 4, 5, 7, 3, 1, "mod: d.txt: invalid flags value: "},
		{"numframes 9 speed 2", 0, 4, 5, 7, 3, 1, "mod: d.txt: invalid key: speed"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		// Every case starts from this row, and keys the text leaves out keep its values. An error
		// keeps the whole row: "bytesperframe 8 flags" still ends with 5, although its first pair
		// was valid.
		animtableentry row = {4, 5, 0x1234, 7, 3, 1};
		LogMark mark;
		EXPECT_EQ(c.ok, modAnimationParseDescriptor("d.txt", c.text, strlen(c.text), &row));
		EXPECT_EQ(c.numframes, row.numframes);
		EXPECT_EQ(c.bytesperframe, row.bytesperframe);
		EXPECT_EQ(c.headerlen, row.headerlen);
		EXPECT_EQ(c.framelen, row.framelen);
		EXPECT_EQ(c.flags, row.flags);
		// No key reaches the data field, so it must come through unchanged in good and bad cases
		// alike.
		EXPECT_EQ(0x1234u, row.data);
		if (c.error) {
			EXPECT_EQ(1u, mark.count(c.error));
		}
	}
}

TEST_F(ModHooks, DescriptorAppliesOnlyWithAFileHoldingEveryFrame)
{
	writeFile(base + "/animations/0010.txt", Bytes{'n', 'u', 'm', 'f', 'r', 'a', 'm', 'e', 's', ' ', '3', '\n'});
	// The row needs its header of 2 bytes plus 3 frames of 4, which is 14. The file holds 19, and
	// the 5 spare bytes do no harm.
	writeFile(base + "/animations/0010.bin", Bytes(2 + 3 * 4 + 5, 0x11));
	writeFile(base + "/animations/0011.txt", Bytes{'n', 'u', 'm', 'f', 'r', 'a', 'm', 'e', 's', ' ', '9'});
	// Nine frames need 2 + 9 * 4 = 38 bytes, but there is room for eight: 34.
	writeFile(base + "/animations/0011.bin", Bytes(2 + 8 * 4, 0x22));
	writeFile(base + "/animations/0012.txt", Bytes{'n', 'u', 'm', 'f', 'r', 'a', 'm', 'e', 's', ' ', '9'});
	LogMark mark;
	animtableentry row = {1, 4, 0x80, 2, 0, 0};
	EXPECT_EQ(1, modAnimationLoadDescriptor(0x10, &row));
	EXPECT_EQ(3, row.numframes);
	EXPECT_EQ(1u, mark.count("mod: loaded external animation 0010"));
	// The successful load changed the row to 3 frames, so it is set back to show that the refused
	// ones leave it at 1.
	row = {1, 4, 0x80, 2, 0, 0};
	EXPECT_EQ(0, modAnimationLoadDescriptor(0x11, &row));
	EXPECT_EQ(1, row.numframes);
	EXPECT_EQ(1u, mark.count("mod: animations/0011.txt: animations/0011.bin holds 34 bytes, the row needs 38; "
							 "descriptor ignored"));
	// Number 0x12 has a descriptor without a data file, and 0x13 has neither; both leave the row
	// alone.
	EXPECT_EQ(0, modAnimationLoadDescriptor(0x12, &row));
	EXPECT_EQ(0, modAnimationLoadDescriptor(0x13, &row));
	EXPECT_EQ(1, row.numframes);
}

// [SECTION] read-only data guard

TEST(ModelRodataGuard, AnswersFromTheRealMappings)
{
	const size_t page = (size_t)sysconf(_SC_PAGESIZE);
	std::vector<u8> heap(100);
	EXPECT_EQ(1, modelRodataIsReadable(heap.data(), heap.size()));
	EXPECT_EQ(0, modelRodataIsReadable(nullptr, 4));
	EXPECT_EQ(0, modelRodataIsReadable(heap.data(), 0));
	EXPECT_EQ(1, modelRodataIsNonNull(heap.data()));
	EXPECT_EQ(0, modelRodataIsNonNull(nullptr));
	// Adding 64 to this start runs past the top of the address space and wraps round to 55, so a
	// plain comparison of start and end would mislead the guard.
	EXPECT_EQ(0, modelRodataIsReadable((const void *)(UINTPTR_MAX - 8), 64));

	// Four pages: read-write, PROT_NONE, read-only (its own mapping), then a gap.
	u8 *area = (u8 *)mmap(nullptr, page * 4, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	ASSERT_NE(MAP_FAILED, (void *)area);
	ASSERT_EQ(0, mprotect(area + page, page, PROT_NONE));
	ASSERT_EQ(0, mprotect(area + 2 * page, page, PROT_READ));
	ASSERT_EQ(0, munmap(area + 3 * page, page));
	EXPECT_EQ(1, modelRodataIsReadable(area, page));
	// Four bytes lie in the readable page and four in the PROT_NONE page; one unreadable byte
	// refuses the whole range.
	EXPECT_EQ(0, modelRodataIsReadable(area + page - 4, 8));
	EXPECT_EQ(0, modelRodataIsReadable(area + page, 1));
	EXPECT_EQ(1, modelRodataIsReadable(area + 2 * page, page));
	EXPECT_EQ(0, modelRodataIsReadable(area + 3 * page - 4, 8));
	EXPECT_EQ(0, modelRodataIsReadable(area + 3 * page, 4));

	// Two touching mappings with different rights read as one range.
	ASSERT_EQ(0, mprotect(area + page, page, PROT_READ | PROT_WRITE));
	// The middle page was refused a moment ago, so the guard must also notice that its rights have
	// changed, not repeat an earlier answer.
	EXPECT_EQ(1, modelRodataIsReadable(area, page * 3));
	// A page the cache last saw readable and that is gone now.
	ASSERT_EQ(0, munmap(area, page * 3));
	EXPECT_EQ(1, modelRodataIsReadable(heap.data(), heap.size()));
	u8 *again = (u8 *)mmap(nullptr, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	ASSERT_NE(MAP_FAILED, (void *)again);
	EXPECT_EQ(1, modelRodataIsReadable(again, page)); // mapped after the cache was filled
	munmap(again, page);
}

TEST(ModelRodataGuard, MissesLogEightPerSiteAndSixteenSites)
{
	static const char *const sites[] = {"s00", "s01", "s02", "s03", "s04", "s05", "s06", "s07", "s08", "s09", "s10",
		"s11", "s12", "s13", "s14", "s15", "s16", "s17"};
	LogMark mark;
	// Nine misses at one site give eight lines, the last of them with count=8; the ninth is
	// silent.
	for (int i = 0; i < 9; i++) {
		modelRodataLogMiss(sites[0], nullptr, nullptr, nullptr, 16, "NULL");
	}
	EXPECT_EQ(8u, mark.count("MODEL.RODATA.MISS: site=s00 "));
	EXPECT_EQ(1u, mark.count("reason=NULL (count=8)"));
	EXPECT_EQ(0u, mark.count("(count=9)"));
	// s00 already takes one of the sixteen places, so s01 to s15 fill the rest, and s16 and s17
	// find none left and are not logged.
	for (int i = 1; i < 18; i++) {
		modelRodataLogMiss(sites[i], nullptr, nullptr, (const void *)0x10, 4, nullptr);
	}
	for (int i = 1; i < 16; i++) {
		EXPECT_EQ(1u, mark.count((std::string("site=") + sites[i] + " ").c_str())) << sites[i];
	}
	EXPECT_EQ(0u, mark.count("site=s16 "));
	EXPECT_EQ(0u, mark.count("site=s17 "));
	// A null reason is printed as a question mark. The fifteen lines are those of s01 to s15, each
	// at its first miss.
	EXPECT_EQ(15u, mark.count("bytes=4 reason=? (count=1)"));
}

} // namespace
