// Font catalog: the native font record rebuilt from the atlas and metrics
// the font exporter writes (fixture fonts after the ROM import's
// conversion), every refusal of hand-edited members, and the catalog entry
// of a face whose archive is written by the project's ZIP writer.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "assetcatalog.h"
#include "fontcatalog.h"
#include "fontcatalog_test_util.h"
#include "log_fixture.h"
#include "modarchive.h"
#include "preprocess.h"
#include "rom_fixture.h"
#include "romextract_qvfont.h"

using namespace qvtest;

using fontcheck::expectSameFont;

namespace {

// Takes fonts through the whole round trip: a description becomes a console font, then the native
// record, then the exported atlas and metrics, and finally a rebuilt record that must match the
// native one. The build tests hand the two members over directly, and the refusal cases change one
// detail of a good pair and expect one exact log line. The face tests store the members in an
// archive, point a catalog row at them and build by face name. Buffers from the converters are
// copied into Bytes or strings and freed at once.
Bytes nativeFont(const FontDesc &desc)
{
	Bytes console = buildFont(desc);
	u32 size = 0;
	u8 *native = preprocessFont(console.data(), (u32)console.size(), &size);
	Bytes out(native, native + size);
	free(native);
	return out;
}

struct Members {
	std::string pgm, metrics;
};

// Copies by length, because the atlas is binary and may hold zero bytes.
Members exportsOf(const Bytes &font)
{
	Members m;
	u8 *atlas = nullptr;
	char *metrics = nullptr;
	u32 al = 0, ml = 0;
	s32 count = 0;
	EXPECT_EQ(0, romExtractQvfontBuildExports("f", font.data(), (u32)font.size(), &atlas, &al, &metrics, &ml, &count));
	m.pgm.assign((const char *)atlas, al);
	m.metrics.assign(metrics, ml);
	free(atlas);
	free(metrics);
	return m;
}

// A refusal leaves p null and len 0, so the result is empty. Pass ok to tell a refusal from a
// success.
Bytes rebuild(const Members &m, s32 *ok = nullptr)
{
	u8 *p = nullptr;
	u32 len = 0;
	const s32 r = fontCatalogBuildFromMembers("base:font_tahoma", "tahoma", (const u8 *)m.pgm.data(), m.pgm.size(),
			m.metrics.data(), m.metrics.size(), &p, &len);
	if (ok) {
		*ok = r;
	}
	Bytes out(p, p + len);
	free(p);
	return out;
}

TEST(FontCatalogBuild, ExportedFacesRebuildTheirSourceRecordsExactly)
{
	for (const FontDesc &desc : { sampleFont(11), langFontXs(), langFontWide() }) {
		const Bytes src = nativeFont(desc);
		s32 ok = 0;
		const Bytes out = rebuild(exportsOf(src), &ok);
		// Stops here on a refusal, since an empty record has nothing to compare.
		ASSERT_EQ(1, ok);
		expectSameFont(src, out);
	}
}

// Changes the first match only. ASSERT needs a void function and returns just from this helper, so
// a text that is not found is reported and stays unedited.
void replaceOnce(std::string &s, const std::string &from, const std::string &to)
{
	const size_t at = s.find(from);
	ASSERT_NE(std::string::npos, at) << from;
	s.replace(at, from.size(), to);
}

// The edits rely on the exporter's exact spelling and spacing, so a change to its output format
// needs these texts changed as well.
TEST(FontCatalogBuild, RefusalsOfEditedMembers)
{
	const Members good = exportsOf(nativeFont(langFontXs()));
	// The glyph sits at 13,15 in the atlas and is 10 wide and 7 high. It is also the first one
	// with "width": 10, which is why the shorter edits below hit slot 17 too.
	const std::string slot17 = "{ \"slot\": 17, \"index\": 50, \"index_hex\": \"0x32\", \"char\": \"2\", \"baseline\": 1, "
							   "\"height\": 7, \"width\": 10, \"kerning_index\": 4, \"atlas_x\": 13, \"atlas_y\": 15 }";
	auto metrics = [&](const std::string &from, const std::string &to) {
		Members m = good;
		replaceOnce(m.metrics, from, to);
		return m;
	};
	// Swaps the header and keeps the pixels. A header of 192 by 85 thus asks for 16320 bytes where
	// 192 by 84 supplied 16128.
	auto pgm = [&](const std::string &header) {
		Members m = good;
		m.pgm = header + m.pgm.substr(strlen("P5\n192 84\n255\n"));
		return m;
	};
	Members glyph93 = good;
	{
		// Removes the whole line of slot 93 with its newline, leaving 93 glyphs.
		const size_t at = glyph93.metrics.find("    { \"slot\": 93,");
		glyph93.metrics.erase(at, glyph93.metrics.find('\n', at) + 1 - at);
	}
	Members pixelPast = good; // slot 17 made 12 wide over a lit pixel in column 16 of its cell's neighbour area
	{
		pixelPast.metrics = metrics(slot17, "{ \"slot\": 17, \"index\": 50, \"baseline\": 1, \"height\": 7, \"width\": 18, "
											"\"kerning_index\": 4, \"atlas_x\": 13, \"atlas_y\": 15 }").metrics;
		// Width 18 from x 13 covers atlas columns 13 to 30. This byte is at row 16, column 29,
		// which is column 16 of the glyph's second row and the first one beyond the 16 that a
		// packed row holds. A lit pixel there would be lost, so the build refuses it.
		pixelPast.pgm[strlen("P5\n192 84\n255\n") + 16 * 192 + 13 + 16] = (char)0x11;
	}
	const char *id = "FONT.CATALOG: \"base:font_tahoma\" ";
	// Values sit just past their limits: width and index 256 do not fit a byte, baseline -129 does
	// not fit a signed one, x 183 plus width 10 ends at 193 in a 192-wide atlas, and 16777216 is 2
	// to the 24th. Renumbering slot 6 as 5 keeps the count at 94, so the duplicate check is
	// reached instead of the count check.
	struct Case {
		const char *name;
		Members m;
		std::string line;
	} cases[] = {
		{ "93 glyphs", glyph93, std::string(id) + "metrics carries 93 glyphs, build expects 94 for face tahoma" },
		{ "slot 5 twice", metrics("{ \"slot\": 6,", "{ \"slot\": 5,"), std::string(id) + "duplicate glyph slot 5" },
		{ "slot 94", metrics("{ \"slot\": 6,", "{ \"slot\": 94,"), std::string(id) + "glyph slot 94 out of range (expected 0..93)" },
		{ "width 256", metrics("\"width\": 10,", "\"width\": 256,"),
			std::string(id) + "glyph slot 17 width 256 out of range for the native fontchar record" },
		{ "baseline -129", metrics("\"baseline\": 1, \"height\": 7, \"width\": 10,", "\"baseline\": -129, \"height\": 7, \"width\": 10,"),
			std::string(id) + "glyph slot 17 field out of range for the native fontchar record" },
		{ "index 256", metrics("\"slot\": 17, \"index\": 50,", "\"slot\": 17, \"index\": 256,"),
			std::string(id) + "glyph slot 17 field out of range for the native fontchar record" },
		{ "atlas_x -1", metrics("\"atlas_x\": 13, \"atlas_y\": 15", "\"atlas_x\": -1, \"atlas_y\": 15"),
			std::string(id) + "glyph slot 17 rect -1,15 10x7 exceeds atlas 192x84" },
		{ "rect past the atlas", metrics("\"atlas_x\": 13, \"atlas_y\": 15", "\"atlas_x\": 183, \"atlas_y\": 15"),
			std::string(id) + "glyph slot 17 rect 183,15 10x7 exceeds atlas 192x84" },
		{ "pixel past 16 columns", pixelPast,
			std::string(id) + "glyph slot 17 width 18 carries pixel data past the 16 px CI4 row stride ceiling" },
		{ "quoted integer", metrics("\"slot\": 17,", "\"slot\": \"17\","),
			std::string(id) + "metrics glyph entry missing a required integer field" },
		{ "top object unclosed", [&] { Members m = good; m.metrics.resize(m.metrics.size() - 2); return m; }(),
			std::string(id) + "font.metrics.json is malformed" },
		{ "bad escape", metrics("\"char\": \"2\"", "\"char\": \"\\u20\""), std::string(id) + "font.metrics.json is malformed" },
		{ "no glyphs", metrics("\"glyphs\": [", "\"glyphz\": ["), std::string(id) + "metrics missing glyphs array" },
		{ "no kerning", metrics("\"kerning\": [", "\"kerninh\": ["), std::string(id) + "metrics missing kerning array" },
		{ "kerning field", metrics("\"adjust\": 1 }\n  ]", "\"adjusted\": 1 }\n  ]"),
			std::string(id) + "kerning entry missing a required integer field" },
		{ "kerning 13", metrics("{ \"previous\": 12, \"current\": 12,", "{ \"previous\": 13, \"current\": 12,"),
			std::string(id) + "kerning pair 13,12 out of the 13x13 table" },
		{ "P6", pgm("P6\n192 84\n255\n"), std::string(id) + "glyphs.pgm parse failed (need binary P5, maxval 255)" },
		{ "maxval 65535", pgm("P5\n192 84\n65535\n"), std::string(id) + "glyphs.pgm parse failed (need binary P5, maxval 255)" },
		{ "width 0", pgm("P5\n0 84\n255\n"), std::string(id) + "glyphs.pgm parse failed (need binary P5, maxval 255)" },
		{ "number past 24 bits", pgm("P5\n16777216 84\n255\n"), std::string(id) + "glyphs.pgm parse failed (need binary P5, maxval 255)" },
		{ "short data", pgm("P5\n192 85\n255\n"), std::string(id) + "glyphs.pgm parse failed (need binary P5, maxval 255)" },
		{ "no separator", pgm("P5192 84\n255\n"), std::string(id) + "glyphs.pgm parse failed (need binary P5, maxval 255)" },
	};
	for (const Case &c : cases) {
		// A new mark for each case keeps the lines of earlier cases out of the counts.
		LogMark mark;
		// Starts at -1, so the 0 expected below must come from the call.
		s32 ok = -1;
		EXPECT_TRUE(rebuild(c.m, &ok).empty()) << c.name;
		EXPECT_EQ(0, ok) << c.name;
		EXPECT_EQ(1u, mark.count(c.line.c_str())) << c.name << "\n" << c.line;
		// Counting the bare tag as well proves that a refusal logs one line and no follow-up.
		EXPECT_EQ(1u, mark.count("FONT.CATALOG:")) << c.name;
	}

	// Accepted forms: a byte-order mark, comments in the atlas header, hexadecimal integers,
	// a blank-columned 18-wide glyph (16 columns packed, width 18 kept), no kerning pairs.
	const Members accepted[] = {
		[&] { Members m = good; m.metrics = "\xEF\xBB\xBF" + m.metrics; return m; }(),
		pgm("P5\n# made by a test\n192 # width\n84\n255\n"),
		metrics("\"height\": 7, \"width\": 10,", "\"height\": 0x7, \"width\": 012,"),
		metrics(slot17, "{ \"slot\": 17, \"index\": 50, \"baseline\": 1, \"height\": 7, \"width\": 18, "
						"\"kerning_index\": 4, \"atlas_x\": 13, \"atlas_y\": 15 }"),
	};
	for (const Members &m : accepted) {
		s32 ok = 0;
		rebuild(m, &ok);
		EXPECT_EQ(1, ok);
	}
	Members noPairs = good;
	{
		// Empties the kerning array. The last closing bracket in the text is its end, so the array
		// must stay the last one in the metrics.
		const size_t a = noPairs.metrics.find("\"kerning\": [") + strlen("\"kerning\": [");
		noPairs.metrics.replace(a, noPairs.metrics.rfind(']') - a, "");
	}
	s32 ok = 0;
	const Bytes out = rebuild(noPairs, &ok);
	ASSERT_EQ(1, ok);
	// The kerning table takes 13 * 13 * 4 = 676 bytes and the glyph records start at 680, so
	// without pairs that whole stretch is zero.
	EXPECT_EQ(Bytes(680, 0), Bytes(out.begin(), out.begin() + 680));
	const Bytes wide = rebuild(accepted[3]);
	// Records are 16 bytes with the width in byte 3, so slot 17 has it at 680 + 272 + 3 = 955. The
	// full width is kept although only 16 columns are packed.
	EXPECT_EQ(18, wide[680 + 17 * 16 + 3]);
}

class FontCatalogFace : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Empties the catalog first so that rows from an earlier test cannot answer for this one.
		assetCatalogClear();
		assetCatalogInit();
		char cwd[1024];
		ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
		dir = cwd;
	}

	std::string dir;

	// Registers base:font_ plus the face name and binds both members. The row is enabled from the
	// start, so a test that wants it off must clear the flag itself. A path longer than its field
	// is cut.
	asset_entry *row(const char *face, const std::string &glyphs, const std::string &metrics)
	{
		asset_entry *e = assetCatalogRegister((std::string("base:font_") + face).c_str(), ASSET_FONT);
		snprintf(e->ext.font.font_file, sizeof(e->ext.font.font_file), "%s", glyphs.c_str());
		snprintf(e->ext.font.metrics_file, sizeof(e->ext.font.metrics_file), "%s", metrics.c_str());
		return e;
	}
};

// Members are named as the archive path, two colons and the member name. The good face is built
// first, then each broken row must fail with its own message.
TEST_F(FontCatalogFace, ArchiveMembersBuildTheFaceAndRowsAreChecked)
{
	const Bytes src = nativeFont(sampleFont(11));
	const Members m = exportsOf(src);
	const std::string archive = dir + "/base_font_tahoma.qvfont";
	mod_archive_writer_t *w = modArchiveBegin(archive.c_str());
	ASSERT_NE(nullptr, w);
	modArchiveAddFileMem(w, "glyphs.pgm", m.pgm.data(), (u32)m.pgm.size());
	modArchiveAddFileMem(w, "font.metrics.json", m.metrics.data(), (u32)m.metrics.size());
	// The archive must be finished before a row can read from it.
	ASSERT_EQ(0, modArchiveFinish(w));

	row("tahoma", archive + "::glyphs.pgm", archive + "::font.metrics.json");
	LogMark mark;
	u8 *payload = nullptr;
	u32 len = 0;
	ASSERT_EQ(1, fontCatalogBuildFace("tahoma", &payload, &len));
	expectSameFont(src, Bytes(payload, payload + len));
	// The payload belongs to the caller.
	free(payload);
	EXPECT_EQ(1u, mark.count(("FONT.CATALOG: compiled face tahoma from \"base:font_tahoma\" (chars=94, atlas=128x60, " +
			std::to_string(len) + " bytes)").c_str()));

	// An absent row and a disabled one give the same message. The rows with m.json or g.pgm are
	// refused for an unbound member or a wrong ending, not for files that cannot be found.
	// FONT.PGM shows that the ending is compared with case.
	struct Case {
		const char *face;
		std::string glyphs, metrics;
		bool disable;
		std::string line;
	} cases[] = {
		{ "absent", "", "", false, "FONT.CATALOG: no enabled ASSET_FONT row \"base:font_absent\" for face absent" },
		{ "off", archive + "::glyphs.pgm", archive + "::font.metrics.json", true,
			"FONT.CATALOG: no enabled ASSET_FONT row \"base:font_off\" for face off" },
		{ "noglyphs", "", "m.json", false, "FONT.CATALOG: row \"base:font_noglyphs\" has no bound glyphs member" },
		{ "nometrics", "g.pgm", "", false, "FONT.CATALOG: row \"base:font_nometrics\" has no bound metrics member" },
		{ "vector", "font.otf", "m.json", false,
			"FONT.CATALOG: row \"base:font_vector\" glyphs member \"font.otf\" is not a .pgm bitmap atlas (vector fonts unsupported)" },
		{ "upper", "FONT.PGM", "m.json", false, "is not a .pgm bitmap atlas" },
		{ "lost", archive + "::missing.pgm", archive + "::font.metrics.json", false,
			"FONT.CATALOG: failed to load glyphs member \"" + archive + "::missing.pgm\" for \"base:font_lost\"" },
		{ "lostmetrics", archive + "::glyphs.pgm", archive + "::nope.json", false,
			"FONT.CATALOG: failed to load metrics member \"" + archive + "::nope.json\" for \"base:font_lostmetrics\"" },
	};
	for (const Case &c : cases) {
		// The absent face must stay unregistered, since having no row is its case.
		if (strcmp(c.face, "absent") != 0) {
			asset_entry *e = row(c.face, c.glyphs, c.metrics);
			if (c.disable) {
				e->enabled = 0;
			}
		}
		LogMark caseMark;
		// Junk values show that a refusal clears both outputs. The pointer is never freed, because
		// null is expected back.
		payload = (u8 *)1;
		len = 7;
		EXPECT_EQ(0, fontCatalogBuildFace(c.face, &payload, &len)) << c.face;
		EXPECT_EQ(nullptr, payload);
		EXPECT_EQ(0u, len);
		EXPECT_EQ(1u, caseMark.count(c.line.c_str())) << c.face;
	}
}

} // namespace
