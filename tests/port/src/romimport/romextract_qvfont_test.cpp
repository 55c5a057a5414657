// Font archive pieces: the atlas and the metrics text built from fixture
// fonts after the ROM import's font conversion (the same native record the
// extracted segment holds), checked with python's json and netpbm's pamfile.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "preprocess.h"
#include "rom_fixture.h"
#include "romextract_qvfont.h"
#include "romimport_test_util.h"

using namespace qvtest;

namespace {

Bytes nativeFont(const FontDesc &desc)
{
	Bytes console = buildFont(desc);
	u32 size = 0;
	u8 *native = preprocessFont(console.data(), (u32)console.size(), &size);
	EXPECT_NE(nullptr, native);
	Bytes out(native, native + (native ? size : 0));
	free(native);
	return out;
}

struct Exports {
	std::string atlas;
	std::string metrics;
	s32 count = 0;
	s32 rc = -1;
};

Exports build(const Bytes &font)
{
	Exports e;
	u8 *atlas = nullptr;
	char *metrics = nullptr;
	u32 al = 0, ml = 0;
	e.rc = romExtractQvfontBuildExports("face", font.data(), (u32)font.size(), &atlas, &al, &metrics, &ml, &e.count);
	if (e.rc == 0) {
		e.atlas.assign((const char *)atlas, al);
		e.metrics.assign(metrics, ml);
	}
	free(atlas);
	free(metrics);
	return e;
}

std::string writeFile(const std::string &name, const std::string &data)
{
	const std::string p = romtest::cwd() + "/" + name;
	FILE *f = fopen(p.c_str(), "wb");
	fwrite(data.data(), 1, data.size(), f);
	fclose(f);
	return p;
}

TEST(QvfontExports, GeometryMetricsAndAtlasOfTheSmallFace)
{
	const FontDesc desc = langFontXs();
	const Exports e = build(nativeFont(desc));
	ASSERT_EQ(0, e.rc);
	EXPECT_EQ(94, e.count);
	// Widest 10, tallest 12: cells of 12 x 14, an atlas of 192 x 84.
	ASSERT_EQ(0u, e.atlas.rfind("P5\n192 84\n255\n", 0));
	EXPECT_EQ(strlen("P5\n192 84\n255\n") + 192u * 84u, e.atlas.size());
	EXPECT_NE(std::string::npos, e.metrics.find("\"columns\": 16,\n    \"cell_width\": 12,\n    \"cell_height\": 14,\n"
												"    \"width\": 192,\n    \"height\": 84\n"));
	EXPECT_NE(std::string::npos, e.metrics.find("{ \"slot\": 17, \"index\": 50, \"index_hex\": \"0x32\", \"char\": \"2\", "
												"\"baseline\": 1, \"height\": 7, \"width\": 10, \"kerning_index\": 4, "
												"\"atlas_x\": 13, \"atlas_y\": 15 },\n"))
			<< e.metrics;
	// Characters 34 and 7, and slot 0 without pixels (still listed).
	EXPECT_NE(std::string::npos, e.metrics.find("{ \"slot\": 1, \"index\": 34, \"index_hex\": \"0x22\", \"char\": \"\\\"\", "));
	EXPECT_NE(std::string::npos, e.metrics.find("{ \"slot\": 2, \"index\": 7, \"index_hex\": \"0x07\", \"char\": \"\\\\x07\", "));
	EXPECT_NE(std::string::npos, e.metrics.find("{ \"slot\": 0, \"index\": 33, \"index_hex\": \"0x21\", \"char\": \"!\", "
												"\"baseline\": -1, \"height\": 1, \"width\": 1, \"kerning_index\": 0, "
												"\"atlas_x\": 1, \"atlas_y\": 1 },"));
	const u8 *px = (const u8 *)e.atlas.data() + strlen("P5\n192 84\n255\n");
	EXPECT_EQ(0, px[1 * 192 + 1]); // slot 0's cell stays empty
	// Slot 17 draws the shared rows: pixel (x, y) is the 4-bit value x 17.
	for (int y = 0; y < 7; y++) {
		for (int x = 0; x < 10; x++) {
			const u8 b = desc.pixels[(size_t)y * 8 + x / 2];
			EXPECT_EQ((x & 1 ? b & 15 : b >> 4) * 17, px[(15 + y) * 192 + 13 + x]) << x << "," << y;
		}
	}
	// 169 kerning lines, only the last without a comma; the JSON parses and pamfile takes the atlas.
	size_t lines = 0, commas = 0;
	for (size_t at = 0; (at = e.metrics.find("{ \"previous\": ", at)) != std::string::npos; at++) {
		lines++;
		commas += e.metrics.compare(e.metrics.find('}', at), 2, "},") == 0;
	}
	EXPECT_EQ(169u, lines);
	EXPECT_EQ(168u, commas);
	EXPECT_NE(std::string::npos, e.metrics.find("{ \"previous\": 12, \"current\": 12, \"adjust\": 1 }\n  ]\n}\n"));
	const std::string mp = writeFile("xs.metrics.json", e.metrics), ap = writeFile("xs.pgm", e.atlas);
	std::string out;
	EXPECT_EQ(0, romtest::sh(romtest::python3() + " -c \"import json,sys; d=json.load(open(sys.argv[1])); "
			"print(len(d['glyphs']), len(d['kerning']), d['glyphs'][2]['char'] == '\\\\\\\\x07')\" '" + mp + "'", &out)) << out;
	EXPECT_EQ("94 169 True\n", out);
	EXPECT_EQ(0, romtest::sh("pamfile '" + ap + "'", &out)) << out;
	EXPECT_NE(std::string::npos, out.find("192 by 84")) << out;
}

TEST(QvfontExports, WideGlyphsShortFontsAndRowsPastTheEnd)
{
	const FontDesc wide = langFontWide();
	Bytes font = nativeFont(wide);
	Exports e = build(font);
	ASSERT_EQ(0, e.rc);
	// Width 20 is reported; its cell is 22 wide and only 16 columns carry pixels.
	EXPECT_NE(std::string::npos, e.metrics.find("{ \"slot\": 5, \"index\": 5, \"index_hex\": \"0x05\", \"char\": \"\\\\x05\", "
												"\"baseline\": -2, \"height\": 8, \"width\": 20, "));
	ASSERT_EQ(0u, e.atlas.rfind("P5\n352 60\n255\n", 0));
	const u8 *px = (const u8 *)e.atlas.data() + strlen("P5\n352 60\n255\n");
	for (int y = 0; y < 8; y++) {
		for (int x = 16; x < 20; x++) {
			EXPECT_EQ(0, px[(1 + y) * 352 + 5 * 22 + 1 + x]);
		}
	}
	// A glyph whose rows run past the font's end keeps an empty cell but is listed.
	Bytes cut(font.begin(), font.begin() + 2184 + 16);
	e = build(cut);
	ASSERT_EQ(0, e.rc);
	EXPECT_NE(std::string::npos, e.metrics.find("{ \"slot\": 93, "));
	EXPECT_EQ(-1, build(Bytes(font.begin(), font.begin() + 2183)).rc);
	EXPECT_EQ(-1, build(Bytes()).rc);
}

} // namespace
