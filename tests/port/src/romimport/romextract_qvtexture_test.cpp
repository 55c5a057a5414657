// Texture decoding for export and the texture archives: texels of each
// export format to RGBA, the palette behind the kept levels, the TGA file,
// ROM slots (the last number, past the list, empty and broken ones), and the
// exporter's archives, skips, rewrites, fast cache, failure and binding
// check. Archives pass release validation and are read back with unzip and
// python's zipfile.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "asset_archive_policy.h"
#include "assetcatalog.h"
#include "bootpool.h"
#include "config.h"
#include "fs.h"
#include "game/tex.h"
#include "log_fixture.h"
#include "rom_fixture.h"
#include "romdata.h"
#include "romextract.h"
#include "romextract_qvtexture.h"
#include "romimport_test_util.h"

using namespace qvtest;

namespace {

struct Px {
	int r, g, b, a;
	bool operator==(const Px &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream &operator<<(std::ostream &os, const Px &p)
{
	return os << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

/* A decoded record over bytes: palette mode, format, depth, size, palette entries - 1. */
tex record(u8 *data, int lut, int gbi, int depth, int w, int h, int unk0a = 0)
{
	tex t;
	memset(&t, 0, sizeof(t));
	t.data = data;
	t.lutmodeindex = (u16)lut;
	t.gbiformat = (u16)gbi;
	t.depth = (u16)depth;
	t.width = (u8)w;
	t.height = (u8)h;
	t.unk0a = (u8)unk0a;
	t.numlods = 1;
	return t;
}

std::vector<Px> rgbaOf(const tex &t, u32 avail)
{
	std::vector<Px> out;
	u8 *rgba = romExtractTexToRgba(&t, avail);
	for (int i = 0; rgba && i < t.width * t.height; i++) {
		out.push_back({ rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3] });
	}
	free(rgba);
	return out;
}

TEST(QvtextureDecode, TexelsOfEachExportFormat)
{
	const Px magenta = { 255, 0, 255, 255 };
	struct Row {
		const char *what;
		int format, lut, gbi, depth, w, unk0a;
		std::vector<u8> bytes;
		std::vector<Px> want;
	};
	// One row of texels each (the palette, if any, after the first 8-byte row).
	const std::vector<Row> rows = {
		{ "RGBA 8888 machine-order word", 0, 0, 0, 3, 1, 0, {}, { { 0x11, 0x22, 0x33, 0x44 } } },
		{ "RGBA 5551", 1, 0, 0, 2, 2, 0, { 0xFF, 0xFF, 0x08, 0x42 }, { { 255, 255, 255, 255 }, { 8, 8, 8, 0 } } },
		{ "IA 88 intensity first", 4, 0, 3, 2, 1, 0, { 0x80, 0x40 }, { { 128, 128, 128, 64 } } },
		{ "IA 44", 5, 0, 3, 1, 1, 0, { 0x3C }, { { 51, 51, 51, 204 } } },
		{ "IA 31", 6, 0, 3, 0, 2, 0, { 0x76 }, { { 109, 109, 109, 255 }, { 109, 109, 109, 0 } } },
		{ "I 8", 7, 0, 4, 1, 1, 0, { 0x9A }, { { 154, 154, 154, 255 } } },
		{ "I 4", 8, 0, 4, 0, 2, 0, { 0x1F }, { { 17, 17, 17, 255 }, { 255, 255, 255, 255 } } },
		{ "8-bit index past a 16-entry palette", 9, 2, 2, 1, 2, 15, { 1, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x01 },
			{ { 255, 0, 0, 255 }, magenta } },
		{ "4-bit indices into RGBA 5551", 10, 2, 2, 0, 2, 1, { 0x10, 0, 0, 0, 0, 0, 0, 0, 0x07, 0xC1, 0x00, 0x3F },
			{ { 0, 0, 255, 255 }, { 0, 255, 0, 255 } } },
		{ "8-bit index into IA 88", 11, 3, 2, 1, 1, 0, { 0, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0x40 }, { { 0xAB, 0xAB, 0xAB, 0x40 } } },
		{ "4-bit index into IA 88 (palette mode 1)", 12, 1, 2, 0, 2, 1, { 0x01, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x20, 0x30, 0x40 },
			{ { 0x10, 0x10, 0x10, 0x20 }, { 0x30, 0x30, 0x30, 0x40 } } },
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.what);
		std::vector<u8> data(64, 0);
		if (r.format == 0) {
			const u32 q = 0x11223344;
			memcpy(data.data(), &q, 4);
		}
		std::copy(r.bytes.begin(), r.bytes.end(), data.begin());
		const tex t = record(data.data(), r.lut, r.gbi, r.depth, r.w, 1, r.unk0a);
		ASSERT_EQ(r.format, romExtractTexExportFormat(&t));
		// The decompressor's count: the row, then the entries padded to 8 bytes.
		const u32 paletteBytes = r.lut ? (((u32)(r.unk0a + 1) * 2 + 7) / 8) * 8 : 0;
		EXPECT_EQ(r.want, rgbaOf(t, romExtractTexStrideBytes(r.format, (u32)r.w) + paletteBytes));
	}
}

TEST(QvtextureDecode, FormatsRowLengthsAndRefusals)
{
	struct F { int lut, gbi, depth, format; u32 w, stride; };
	const std::vector<F> formats = { { 0, 0, 3, 0, 5, 32 }, { 0, 0, 1, 1, 5, 16 }, { 0, 3, 2, 4, 3, 8 },
		{ 0, 3, 3, 5, 9, 16 }, { 0, 3, 0, 6, 17, 16 }, { 0, 4, 2, 7, 1, 8 }, { 0, 4, 0, 8, 16, 8 }, { 2, 2, 1, 9, 8, 8 },
		{ 2, 2, 0, 10, 17, 16 }, { 3, 2, 1, 11, 9, 16 }, { 1, 0, 0, 12, 33, 24 }, { 0, 1, 2, -1, 4, 0 },
		{ 0, 2, 1, -1, 4, 0 } };
	u8 data[8] = {};
	for (const F &f : formats) {
		const tex t = record(data, f.lut, f.gbi, f.depth, 1, 1);
		EXPECT_EQ(f.format, romExtractTexExportFormat(&t)) << f.lut << " " << f.gbi << " " << f.depth;
		EXPECT_EQ(f.stride, romExtractTexStrideBytes(f.format, f.w)) << f.format;
	}
	EXPECT_EQ(0u, romExtractTexStrideBytes(2, 8));
	EXPECT_EQ(0u, romExtractTexStrideBytes(3, 8));

	// Unexportable, empty, short of its rows or of its palette: no image.
	u8 big[64] = {};
	const tex yuv = record(big, 0, 1, 2, 2, 2);
	EXPECT_EQ(nullptr, romExtractTexToRgba(&yuv, 64));
	tex zero = record(big, 0, 4, 1, 1, 1);
	zero.width = 0;
	EXPECT_EQ(nullptr, romExtractTexToRgba(&zero, 64));
	const tex rows = record(big, 0, 4, 1, 8, 4);
	EXPECT_EQ(nullptr, romExtractTexToRgba(&rows, 31));
	const tex pal = record(big, 2, 2, 1, 8, 1, 15);
	EXPECT_EQ(nullptr, romExtractTexToRgba(&pal, 8 + 31));
	EXPECT_EQ(nullptr, romExtractTexToRgba(nullptr, 64));
}

TEST(QvtextureDecode, PaletteFollowsEveryKeptLevel)
{
	// 32 x 32, three levels of 8-bit indices: the palette after 1024 + 256 + 64 bytes.
	std::vector<u8> data(1344 + 32, 0);
	data[0] = 1;
	data[1344 + 0] = 0x07, data[1344 + 1] = 0xC1; // green
	data[1344 + 2] = 0xF8, data[1344 + 3] = 0x01; // red
	tex t = record(data.data(), 2, 2, 1, 32, 32, 15);
	t.numlods = 3;
	const std::vector<Px> px = rgbaOf(t, (u32)data.size());
	ASSERT_EQ(1024u, px.size());
	EXPECT_EQ((Px{ 255, 0, 0, 255 }), px[0]);
	EXPECT_EQ((Px{ 0, 255, 0, 255 }), px[1]);
	EXPECT_EQ((Px{ 0, 255, 0, 255 }), px[1023]);
}

/* Texel x of row y by the conversion rules, one texel at a time: the
 * measure of the table-driven decoder. */
Px ruleTexel(s32 format, const u8 *row, u32 x, const u8 *palette, u32 numColours)
{
	auto be16 = [](const u8 *p) { return (u32)p[0] << 8 | p[1]; };
	auto rgba5551 = [](u32 p) {
		return Px{ (int)(((p >> 11) & 31) * 255 / 31), (int)(((p >> 6) & 31) * 255 / 31),
			(int)(((p >> 1) & 31) * 255 / 31), (p & 1) ? 255 : 0 };
	};
	auto grey = [](u32 i, u32 a) { return Px{ (int)i, (int)i, (int)i, (int)a }; };
	const u32 nibble = (x & 1) ? row[x / 2] & 15u : row[x / 2] >> 4u;
	switch (format) {
	case 0: {
		u32 q;
		memcpy(&q, row + x * 4, 4);
		return Px{ (int)(q >> 24), (int)((q >> 16) & 255), (int)((q >> 8) & 255), (int)(q & 255) };
	}
	case 1: return rgba5551(be16(row + x * 2));
	case 4: return grey(be16(row + x * 2) >> 8, be16(row + x * 2) & 255);
	case 5: return grey((row[x] >> 4) * 17u, (row[x] & 15) * 17u);
	case 6: return grey((nibble >> 1) * 255 / 7, (nibble & 1) ? 255 : 0);
	case 7: return grey(row[x], 255);
	case 8: return grey(nibble * 17, 255);
	default: {
		const u32 index = (format == 9 || format == 11) ? row[x] : nibble;
		if (index >= numColours) {
			return Px{ 255, 0, 255, 255 };
		}
		const u32 p = be16(palette + index * 2);
		return (format == 9 || format == 10) ? rgba5551(p) : grey(p >> 8, p & 255);
	}
	}
}

TEST(QvtextureDecode, EveryTexelValueMatchesTheRules)
{
	// Every value of each format's texels (all 65,536 16-bit values over two
	// images), at odd widths so rows end inside their padding and a 4-bit
	// row ends on a high nibble; palettes shorter than the indices reach.
	struct F { int lut, gbi, depth, w, h, unk0a; };
	const std::vector<F> formats = { { 0, 0, 3, 255, 9, 0 }, { 0, 0, 1, 255, 129, 0 }, { 0, 3, 2, 255, 129, 0 },
		{ 0, 3, 1, 17, 16, 0 }, { 0, 3, 0, 17, 3, 0 }, { 0, 4, 1, 17, 16, 0 }, { 0, 4, 0, 17, 3, 0 },
		{ 2, 2, 1, 17, 16, 199 }, { 2, 2, 0, 17, 3, 11 }, { 3, 2, 1, 17, 16, 255 }, { 1, 2, 0, 17, 3, 9 } };
	u32 seed = 7;
	for (const F &f : formats) {
		for (u32 part = 0; part < 2; part++) {
			tex t = record(nullptr, f.lut, f.gbi, f.depth, f.w, f.h, f.unk0a);
			const s32 format = romExtractTexExportFormat(&t);
			SCOPED_TRACE(testing::Message() << "format " << format << " part " << part);
			const u32 stride = romExtractTexStrideBytes(format, (u32)f.w);
			const u32 numColours = f.lut ? (u32)f.unk0a + 1 : 0;
			const u32 paletteBytes = ((numColours * 2 + 7) / 8) * 8;
			std::vector<u8> data((size_t)stride * f.h + paletteBytes);
			for (u8 &b : data) {
				seed = seed * 1664525u + 1013904223u;
				b = (u8)(seed >> 24);
			}
			// Texel k of the image holds value k (plus 32,768 in the second
			// part) wherever a texel is a whole byte or two.
			const u32 bytesPer = format == 1 || format == 4 ? 2 : format == 0 || format == 6 || format == 8
					|| format == 10 || format == 12 ? 0 : 1;
			for (u32 y = 0; y < (u32)f.h; y++) {
				for (u32 x = 0; x < (u32)f.w; x++) {
					const u32 k = y * (u32)f.w + x + part * 32768;
					if (bytesPer == 2) {
						data[y * stride + x * 2] = (u8)(k >> 8), data[y * stride + x * 2 + 1] = (u8)k;
					} else if (bytesPer == 1) {
						data[y * stride + x] = (u8)k;
					}
				}
			}
			t.data = data.data();
			const u8 *palette = data.data() + data.size() - paletteBytes;
			const std::vector<Px> got = rgbaOf(t, (u32)data.size());
			ASSERT_EQ((size_t)f.w * f.h, got.size());
			for (u32 y = 0; y < (u32)f.h; y++) {
				for (u32 x = 0; x < (u32)f.w; x++) {
					ASSERT_EQ(ruleTexel(format, data.data() + y * stride, x, palette, numColours), got[y * f.w + x])
						<< "texel " << x << ", " << y;
				}
			}
		}
	}
}

TEST(QvtextureDecode, TgaOfAFiveByThreeImage)
{
	std::vector<u8> rgba(5 * 3 * 4);
	for (size_t i = 0; i < rgba.size(); i++) {
		rgba[i] = (u8)i;
	}
	u32 size = 0;
	u8 *tga = romExtractTgaFromRgba(rgba.data(), 5, 3, &size);
	ASSERT_NE(nullptr, tga);
	EXPECT_EQ(78u, size);
	const std::vector<u8> head(tga, tga + 18);
	EXPECT_EQ((std::vector<u8>{ 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 3, 0, 32, 0x28 }), head);
	EXPECT_EQ((std::vector<u8>{ 2, 1, 0, 3, 6, 5, 4, 7 }), std::vector<u8>(tga + 18, tga + 26));
	EXPECT_EQ((std::vector<u8>{ 58, 57, 56, 59 }), std::vector<u8>(tga + 74, tga + 78));
	free(tga);
	for (u32 side : { 0u, 8193u }) {
		EXPECT_EQ(nullptr, romExtractTgaFromRgba(rgba.data(), side, 3, &size));
		EXPECT_EQ(0u, size);
		EXPECT_EQ(nullptr, romExtractPngFromRgba(rgba.data(), 5, side, &size));
	}
}

/* Case blobs of the standard image by name. */
Bytes blobNamed(const std::string &name)
{
	for (const RomTextureBlob &t : romStandardTextures()) {
		if (t.name == name) {
			return t.blob;
		}
	}
	return {};
}

/* The standard image with texture 6 broken (a header byte and noise) and 3502 a level of I 8. */
Bytes imageWithBrokenTexture()
{
	std::vector<Bytes> blobs = romStandardTextureBlobs();
	blobs[6] = noiseBytes(40, 9);
	blobs[6][0] = 0x01;
	blobs[3502] = blobNamed("stage7-f7");
	Bytes list, data;
	buildTextureSegments(blobs, &list, &data);
	RomImageBuilder b = romStandardImage();
	b.setSegment("textureslist", list);
	b.setSegment("texturesdata", data);
	return b.build();
}

struct Decoded {
	s32 rc = -1;
	u32 tgaSize = 0, pngSize = 0;
	s32 w = -1, h = -1, alpha = -1;
	std::string pngHead;
};

Decoded decode(u16 n)
{
	Decoded d;
	u8 *tga = (u8 *)1, *png = (u8 *)1;
	d.rc = romExtractDecodeTextureImages(n, &tga, &d.tgaSize, &png, &d.pngSize, &d.w, &d.h, &d.alpha);
	if (d.rc == 0) {
		d.pngHead.assign((const char *)png + 1, 3);
		free(tga);
		free(png);
	} else {
		EXPECT_EQ(nullptr, tga);
		EXPECT_EQ(nullptr, png);
	}
	return d;
}

TEST(QvtextureDecode, RomSlots)
{
	romtest::startWithRom("qvtexture_slots", imageWithBrokenTexture());
	romdataInit();

	struct Slot { u16 n; s32 rc; s32 w, h, alpha; s32 empty; };
	const std::vector<Slot> slots = {
		{ 0, 0, 8, 8, 1, 0 },         // RGBA 8888 with translucent texels
		{ 999, 0, 8, 8, 0, 0 },       // I 8: every texel opaque
		{ 100, 0, 17, 3, 1, 0 },
		{ 3502, 0, 8, 8, 0, 0 },      // the last number the 3,504-record list gives data
		{ 3503, -1, 0, 0, 0, 0 },     // never: no record behind it
		{ 5, -1, 0, 0, 0, 1 },        // empty (its surface bits differ from the next record's)
		{ 6, -1, 0, 0, 0, 0 },        // broken data
		{ 65535, -1, 0, 0, 0, 0 },
	};
	for (const Slot &s : slots) {
		SCOPED_TRACE(s.n);
		const Decoded d = decode(s.n);
		EXPECT_EQ(s.rc, d.rc);
		EXPECT_EQ(s.w, d.w);
		EXPECT_EQ(s.h, d.h);
		EXPECT_EQ(s.alpha, d.alpha);
		EXPECT_EQ(s.empty, romExtractTextureSlotIsEmpty(s.n));
		if (d.rc == 0) {
			EXPECT_EQ(18u + 4u * (u32)(d.w * d.h), d.tgaSize);
			EXPECT_EQ("PNG", d.pngHead);
		}
	}
	u8 *tga = nullptr, *png = nullptr;
	u32 ts = 0;
	EXPECT_EQ(-1, romExtractDecodeTextureImages(0, &tga, &ts, &png, nullptr, nullptr, nullptr, nullptr));
}

// [SECTION] archives

std::string unzipText(const std::string &archive, const std::string &member)
{
	std::string out;
	romtest::sh("unzip -p '" + archive + "' '" + member + "'", &out);
	return out;
}

asset_entry *addTexture(const char *id, s32 texnum)
{
	asset_entry *e = assetCatalogRegisterTexture(id, texnum, 0, 0, 0, "");
	if (e) {
		e->bundled = 1;
	}
	return e;
}

TEST(QvtextureExport, ArchivesSkipsRewritesFastCacheFailureAndBindings)
{
	const std::string base = romtest::startWithRom("qvtexture_export", imageWithBrokenTexture());
	romdataInit();
	assetCatalogInit();
	asset_entry *decoded = addTexture("base:tex/0001", 999);
	asset_entry *empty = addTexture("base:texture_empty", 5);
	asset_entry *broken = addTexture("base:texture_broken", 6);
	asset_entry *loose = addTexture("mod:not_bundled", 0);
	ASSERT_TRUE(decoded && empty && broken && loose);
	loose->bundled = 0;
	const std::string dir = base + "/data/ntsc-final/textures";
	const std::string one = dir + "/base_tex_0001.qvtexture", blank = dir + "/base_texture_empty.qvtexture";

	// One undecodable texture: the run fails, the others are written, no stamp.
	{
		LogMark mark;
		EXPECT_EQ(-1, romExtractAllQvtexture(0));
		EXPECT_EQ(1u, mark.count("romextract qvtexture: failed to decode base:texture_broken (texture_id=6)"));
		EXPECT_EQ(1u, mark.count("romextract qvtexture: emitted transparent source for empty ROM slot base:texture_empty"));
		EXPECT_EQ(1u, mark.count("romextract qvtexture: written=2 skipped=0 failed=1 total=3 (out=data/ntsc-final/textures)"));
		EXPECT_EQ(1u, mark.count("TEXTURE.BIND: base:tex/0001 has no FileProvider primary bound"));
		EXPECT_EQ(1u, mark.count("TEXTURE.BIND: 3 missing of 3 -- first texLoad of any missing texture is fatal (mod_texture_source)"));
	}
	EXPECT_TRUE(romtest::exists(one));
	EXPECT_TRUE(romtest::exists(blank));
	EXPECT_FALSE(romtest::exists(dir + "/base_texture_broken.qvtexture"));
	EXPECT_FALSE(romtest::exists(dir + "/" QVEXTRACT_CACHE_NAME));

	EXPECT_EQ("[texture]\ncatalog_id = base:texture_empty\nname = base:texture_empty\nwidth = 1\nheight = 1\n"
			  "texture_file = texture.png\n",
			unzipText(blank, "texture.ini"));
	EXPECT_EQ("{\n  \"qv_kind\": \"texture\",\n  \"qv_schema_version\": 1,\n  \"id\": \"base:texture_empty\",\n"
			  "  \"texture_file\": \"texture.png\",\n  \"source_state\": \"empty_rom_slot\",\n"
			  "  \"size\": { \"width\": 1, \"height\": 1 }\n}\n",
			unzipText(blank, "_meta/manifest.json"));
	EXPECT_EQ(std::string((const char *)g_QvTextureEmptyPng, QVTEXTURE_EMPTY_PNG_LEN), unzipText(blank, "texture.png"));
	EXPECT_NE(std::string::npos, unzipText(one, "_meta/manifest.json").find("\"source_state\": \"decoded_rom_texture\",\n"
																			 "  \"size\": { \"width\": 8, \"height\": 8 }"));
	for (const std::string &archive : { one, blank }) {
		char err[256] = "";
		EXPECT_EQ(0, assetArchiveValidateFile(archive.c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err))) << err;
	}
	std::string checked;
	romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/typed_archive_check.py' '" + one +
					"' '" + blank + "' && unzip -tq '" + one + "' && echo ok",
			&checked);
	EXPECT_NE(std::string::npos, checked.find("ok")) << checked;

	// Bound: one archive present, one missing.
	catalogSetPrimaryFile(decoded, (one + "::texture.png").c_str());
	catalogSetPrimaryFile(empty, (dir + "/gone.qvtexture::texture.png").c_str());
	broken->bundled = 0;
	{
		LogMark mark;
		EXPECT_EQ(0, romExtractAllQvtexture(0)); // both skipped; the stamp written
		EXPECT_EQ(1u, mark.count("romextract qvtexture: written=0 skipped=2 failed=0 total=2 (out=data/ntsc-final/textures)"));
		// The log ring keeps 255 bytes of a line: the archive, and the bound path in full on standard error.
		EXPECT_EQ(1u, mark.count(("TEXTURE.BIND: base:texture_empty missing archive \"" + dir + "/gone.qvtexture\" (bound").c_str()));
		EXPECT_EQ(1u, mark.count("TEXTURE.BIND: 1 missing of 2 -- first texLoad"));
	}
	EXPECT_TRUE(romtest::exists(dir + "/" QVEXTRACT_CACHE_NAME));
	catalogSetPrimaryFile(empty, (blank + "::texture.png").c_str());
	{
		LogMark mark;
		EXPECT_EQ(0, romExtractAllQvtexture(0));
		EXPECT_EQ(1u, mark.count("romextract " QVTEXTURE_CACHE_KIND ": fast-cache valid count=2"));
		EXPECT_EQ(1u, mark.count("romextract qvtexture: written=0 skipped=2 failed=0 total=2 (out=data/ntsc-final/textures, fast-cache)"));
		EXPECT_EQ(1u, mark.count("TEXTURE.BIND: 0 missing of 2"));
	}
	// Under the fast cache's word the bind check takes the folder's scan for the archives in it, and still
	// looks at the disk for a bound archive outside the folder.
	catalogSetPrimaryFile(empty, (dir + "/../gone_elsewhere.qvtexture::texture.png").c_str());
	{
		LogMark mark;
		EXPECT_EQ(0, romExtractAllQvtexture(0));
		EXPECT_EQ(1u, mark.count("romextract " QVTEXTURE_CACHE_KIND ": fast-cache valid count=2"));
		EXPECT_EQ(1u, mark.count("TEXTURE.BIND: base:texture_empty missing archive"));
		EXPECT_EQ(1u, mark.count("TEXTURE.BIND: 1 missing of 2 -- first texLoad"));
	}
	catalogSetPrimaryFile(empty, (blank + "::texture.png").c_str());
	// A path bound relative to the data folder, as the base game binds them, is found there whatever the
	// working directory is.
	catalogSetPrimaryFile(decoded, "data/ntsc-final/textures/base_tex_0001.qvtexture::texture.png");
	{
		char cwd[4096];
		ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
		ASSERT_EQ(0, chdir("/"));
		LogMark mark;
		EXPECT_EQ(0, romExtractQvtextureVerifyBinds());
		EXPECT_EQ(1u, mark.count("TEXTURE.BIND: 0 missing of 2"));
		EXPECT_EQ(0, chdir(cwd));
	}

	// An archive with "texture.ini" but no "texture.png" is rewritten.
	ASSERT_EQ(0, romtest::sh(romtest::python3() + " -c \"import zipfile,sys; p=sys.argv[1]; z=zipfile.ZipFile(p); "
													 "d=z.read('texture.ini'); z.close(); o=zipfile.ZipFile(p,'w'); "
													 "o.writestr('texture.ini', d); o.close()\" '" + one + "'"));
	{
		LogMark mark;
		EXPECT_EQ(1, romExtractAllQvtexture(0));
		EXPECT_EQ(1u, mark.count("written=1 skipped=1 failed=0 total=2"));
	}
	EXPECT_NE(std::string::npos, unzipText(one, "texture.png").find("PNG"));

	// An archive gone with its sidecar left behind, describing other bytes: the archive is written again and the
	// sidecar replaced by one that matches it.
	ASSERT_EQ(0, remove(one.c_str()));
	qvtest::writeBytes(one + ".sha256", qvtest::Bytes(65, '0'));
	{
		LogMark mark;
		EXPECT_EQ(1, romExtractAllQvtexture(0));
		EXPECT_EQ(1u, mark.count("written=1 skipped=1 failed=0 total=2"));
	}
	EXPECT_EQ(ROMEXTRACT_ARCHIVE_VERIFIED, romExtractArchiveCheck(one.c_str(), QVTEXTURE_CACHE_KIND));
	EXPECT_EQ(ROMEXTRACT_ARCHIVE_VERIFIED, romExtractArchiveCheck(blank.c_str(), QVTEXTURE_CACHE_KIND));

	// Forced: every archive rewritten, the fast cache never consulted.
	{
		LogMark mark;
		EXPECT_EQ(2, romExtractAllQvtexture(1));
		EXPECT_EQ(0u, mark.count("fast-cache"));
		EXPECT_EQ(1u, mark.count("written=2 skipped=0 failed=0 total=2"));
	}
}

/* Every member of every texture archive in dir: name, CRC and size (ZIP times differ between runs). */
std::string archiveMembers(const std::string &dir)
{
	const char *py = "import sys, os, zipfile\n"
					 "d = sys.argv[1]\n"
					 "for f in sorted(os.listdir(d)):\n"
					 "    if f.endswith('.qvtexture'):\n"
					 "        for i in zipfile.ZipFile(os.path.join(d, f)).infolist():\n"
					 "            print(f, i.filename, '%08x' % i.CRC, i.file_size)\n";
	return romtest::runPythonScript(dir + "-members.py", py, { dir });
}

/* The texture export of the catalog's textures on the boot pool with `workers` workers (0: no pool). */
std::string exportTexturesWith(s32 workers, const std::string &dir, s32 *written)
{
	romtest::sh("rm -rf '" + dir + "'");
	if (workers > 0) {
		configSetFromString("Boot.WorkerThreads", std::to_string(workers).c_str());
		bootPoolInit();
	}
	g_TexCacheCount = 0;
	LogMark mark;
	*written = romExtractAllQvtexture(0);
	EXPECT_EQ(1u, mark.count("romextract qvtexture: written=400 skipped=0 failed=0 total=400"));
	// The main thread's LOD size cache is the texture loads' own: the export leaves it alone.
	EXPECT_EQ(0, g_TexCacheCount);
	if (workers > 0) {
		bootPoolShutdown();
		configSetFromString("Boot.WorkerThreads", "0");
	}
	return archiveMembers(dir);
}

TEST(QvtextureExport, ManyWorkersWriteWhatOneThreadWrites)
{
	const std::string base = romtest::startWithRom("qvtexture_pool", romStandardImage().build());
	romdataInit();
	assetCatalogInit();
	for (s32 i = 0; i < 400; i++) {
		char id[64];
		snprintf(id, sizeof(id), "base:pool_texture_%03d", i);
		ASSERT_NE(nullptr, addTexture(id, (i * 37) % 3503)) << id;
	}
	const std::string dir = base + "/data/ntsc-final/textures";
	s32 alone = 0, pooled = 0;
	const std::string one = exportTexturesWith(0, dir, &alone);
	const std::string many = exportTexturesWith(12, dir, &pooled);
	EXPECT_EQ(400, alone);
	EXPECT_EQ(400, pooled);
	EXPECT_EQ(4000, (s32)std::count(one.begin(), one.end(), '\n')) << one.substr(0, 2000); // ten members each
	EXPECT_EQ(one, many);
}

TEST(QvtextureExport, FixtureBlobsMatchTheEncoder)
{
	std::string inc;
	ASSERT_EQ(0, romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/tex_rom_blobs.py' inc", &inc));
	EXPECT_EQ(romtest::readText(romtest::sourceDir() + "/tests/fixtures/tex_rom_blobs.inc"), inc)
			<< "regenerate tests/fixtures/tex_rom_blobs.inc with tex_rom_blobs.py inc";
}

} // namespace
