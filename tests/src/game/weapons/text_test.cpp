// Fonts and layout: the loader's checks, sources, cache and integrity
// record; measuring and wrapping over the block font; the letter colour.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <random>
#include <sstream>

#include <string>
#include <vector>

#include "game/menu.h"
#include "game/text.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "stage_heap_fixture.h"
#include "text_font_fixture.h"

#ifndef QV_PYTHON3
// A build can define QV_PYTHON3 to choose another interpreter; otherwise the shell looks this name
// up on the PATH.
#define QV_PYTHON3 "python3"
#endif

namespace {

/* What the wrapped catalog serves: nothing, or a copy of this payload. */
std::vector<uint8_t> s_CatalogPayload;
// Set these before calling the loader: with the switch off each catalog call fails, and the
// counter tells a cache hit, which adds no call, from a new load.
bool s_CatalogOn;
int s_CatalogCalls;

} // namespace

// Stands in for fontCatalogBuildFace through the linker's --wrap naming. The face name is ignored,
// so whichever face is asked for gets the same payload.
extern "C" s32 __wrap_fontCatalogBuildFace(const char *face, u8 **outPayload, u32 *outLen)
{
	(void)face;
	s_CatalogCalls++;
	*outPayload = nullptr;
	*outLen = 0;
	// Both outputs are already cleared here, so a refusal leaves null and length 0 rather than the
	// caller's old values.
	if (!s_CatalogOn) {
		return 0;
	}
	*outPayload = (u8 *)malloc(s_CatalogPayload.size());
	// The caller gets a malloc'd copy of its own, so nothing it does to the bytes reaches
	// s_CatalogPayload.
	memcpy(*outPayload, s_CatalogPayload.data(), s_CatalogPayload.size());
	*outLen = (u32)s_CatalogPayload.size();
	return 1;
}

/* The small face's segment, set per test (the face is found by its start). */
extern "C" {
u8 *_fonthandelgothicsmSegmentRomStart;
u8 *_fonthandelgothicsmSegmentRomEnd;
}

namespace {

// Starts each loader test with the catalog off and the font cache empty. The cache and the catalog
// switches are process-wide, so without this a test would depend on those run before it.
class TextLoad : public qvtest::StageHeapTest {
protected:
	void SetUp() override
	{
		StageHeapTest::SetUp();
		s_CatalogOn = false;
		s_CatalogCalls = 0;
		s_FontPCCacheCount = 0;
		memset(s_FontPCCache, 0, sizeof(s_FontPCCache));
	}
};

/* A segment kept alive for the process (the cache keys on its address). */
u8 *keepSegment(const std::vector<uint8_t> &bytes)
{
	// When the outer vector grows it moves its elements, and a moved vector keeps its buffer, so
	// addresses handed out earlier stay valid. As nothing is freed, a new segment also never
	// shares an address with an older one, which would be a false cache hit.
	static std::vector<std::vector<uint8_t>> kept;
	kept.push_back(bytes);
	u8 *p = kept.back().data();
	memcpy(p, bytes.data(), bytes.size());
	return p;
}

// Takes the bytes by value, so the caller's payload stays unchanged and calls can be nested to
// patch two fields.
std::vector<uint8_t> withU32(std::vector<uint8_t> b, size_t at, uint32_t v)
{
	textfix::put32(b, at, v);
	return b;
}

TEST(TextPayload, HostilePayloadsAreRefused)
{
	std::vector<uint8_t> good = textfix::blockFont();
	// Glyph records are 16 bytes each and start at 680. Record 93 is the last of 94, so the header
	// ends at 680 + 94 * 16 = 2184, and the 2183-byte case is one byte short. The patches use a
	// record's offsets 4 (kerning class) and 8 (pixel offset). The huge offset 0xFFFFFFF0 would
	// wrap to a small number if a length were added in 32 bits. The two cut cases differ by one
	// byte: the last 16 bytes hold no glyph rows, the one before them does.
	size_t lastRec = 680 + 93 * 16;
	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		const char *why;
	} cases[] = {
		{"good", good, nullptr},
		{"short header", std::vector<uint8_t>(good.begin(), good.begin() + 2183), "shorter than the header"},
		{"last glyph's rows cut", std::vector<uint8_t>(good.begin(), good.end() - 17), "glyph pixels past the end"},
		{"exactly the last rows", std::vector<uint8_t>(good.begin(), good.end() - 16), nullptr},
		{"glyph offset past the end", withU32(good, lastRec + 8, (uint32_t)good.size()), "glyph pixels past the end"},
		{"huge glyph offset", withU32(withU32(good, lastRec + 8, 0xFFFFFFF0u), lastRec + 12, 0xFFFFFFFFu),
			"glyph pixels past the end"},
		{"kerning class 13", withU32(good, 680 + 4, 13), "kerning class outside 0..12"},
		{"kerning class -1", withU32(good, 680 + 4, 0xFFFFFFFFu), "kerning class outside 0..12"},
	};
	for (const Case &c : cases) {
		const char *why = nullptr;
		s32 ok = textPayloadValid(c.bytes.data(), (u32)c.bytes.size(), &why);
		EXPECT_EQ(ok, c.why ? 0 : 1) << c.name;
		if (c.why) {
			EXPECT_STREQ(why, c.why) << c.name;
		}
	}
}

TEST(TextPayload, Fnv1aMatchesReference)
{
	// Empty input returns the FNV-1a 32-bit offset basis, and the null pointer is not read.
	EXPECT_EQ(fontMemChecksum(nullptr, 0), 0x811C9DC5u);
	EXPECT_EQ(fontMemChecksum((const u8 *)"a", 1), 0xE40C292Cu);
	EXPECT_EQ(fontMemChecksum((const u8 *)"foobar", 6), 0xBF9CF968u);
}

TEST_F(TextLoad, RomSegmentThenCacheHit)
{
	std::vector<uint8_t> seg = textfix::blockFont();
	u8 *start = keepSegment(seg);
	_fonthandelgothicsmSegmentRomStart = start;
	_fonthandelgothicsmSegmentRomEnd = start + seg.size();
	LogMark mark;
	font *f = nullptr;
	fontchar *c = nullptr;
	textLoadFont(start, start + seg.size(), &f, &c);
	ASSERT_NE(f, nullptr);
	// The glyph records lie in the same block as the font, 680 bytes in, so both pointers share
	// one allocation.
	EXPECT_EQ((u8 *)c, (u8 *)f + 680);
	EXPECT_EQ(mark.count("FONT: face handelgothicsm public source unavailable -> ROM segment"), 1u);
	EXPECT_EQ(mark.count("FONT_INTEGRITY: HandelGothicSm loaded at"), 1u);
	EXPECT_EQ(s_FontSmLen, (u32)seg.size());
	/* Offsets became addresses inside the block. */
	EXPECT_EQ(c['H' - 0x21].width, 7);
	// In the payload this field is an offset; after loading, glyph 0's pixels begin right behind
	// the header.
	EXPECT_EQ(c[0].pixeldata, (u8 *)f + textfix::kHeader);

	LogMark again;
	font *f2 = nullptr;
	fontchar *c2 = nullptr;
	textLoadFont(start, start + seg.size(), &f2, &c2);
	EXPECT_EQ(f2, f);
	EXPECT_EQ(c2, c);
	EXPECT_EQ(again.count("MEMPC: font cache hit for rom="), 1u);
	// Still the one call of the first load: a hit returns before the catalog is asked.
	EXPECT_EQ(s_CatalogCalls, 1);
	EXPECT_EQ(again.count("FONT_INTEGRITY: HandelGothicSm loaded"), 0u);

	LogMark check;
	textVerifyFontIntegrity("mpPushEndscreenDialog");
	EXPECT_EQ(check.count("FONT_INTEGRITY [mpPushEndscreenDialog]: HandelGothicSm OK"), 1u);
	// Byte 3000 lies past the 2184-byte header, in the pixel data. One flipped bit is enough to
	// change the checksum; flipping it again below restores the block.
	s_FontSmBase[3000] ^= 1;
	textVerifyFontIntegrity("x");
	EXPECT_EQ(check.count("HandelGothicSm CORRUPTED!"), 1u);
	s_FontSmBase[3000] ^= 1;
}

// Two passes swap which side is 64 bytes longer, the segment or the catalog payload. Either way
// the block must have the larger size. Each pass keeps a new segment, so the second cannot be
// answered from the cache.
TEST_F(TextLoad, CatalogPayloadShorterIsPaddedLongerKeepsItsLength)
{
	std::vector<uint8_t> seg = textfix::blockFont();
	for (int longer = 0; longer < 2; longer++) {
		std::vector<uint8_t> padded = seg;
		// The 0xAB filler marks where the tail came from: it must be gone when only the segment
		// had it, and present when the catalog did.
		padded.resize(seg.size() + 64, 0xAB);
		u8 *start = keepSegment(longer ? seg : padded);
		u32 seglen = (u32)(longer ? seg.size() : padded.size());
		_fonthandelgothicsmSegmentRomStart = start;
		s_CatalogOn = true;
		s_CatalogPayload = longer ? padded : seg;
		LogMark mark;
		font *f = nullptr;
		fontchar *c = nullptr;
		textLoadFont(start, start + seglen, &f, &c);
		ASSERT_NE(f, nullptr);
		EXPECT_EQ(mark.count("source=catalog"), 1u);
		// The allocator's header sits directly in front of the block it describes.
		const pcalloc *hdr = (const pcalloc *)((const u8 *)f - sizeof(pcalloc));
		EXPECT_EQ(hdr->size, (u32)padded.size()) << longer;
		EXPECT_STREQ(hdr->tag, "FontHandelGothicSm");
		if (!longer) {
			/* The tail past the catalog's payload is zero, not the segment's bytes. */
			EXPECT_EQ(((u8 *)f)[seg.size()], 0);
			EXPECT_EQ(((u8 *)f)[padded.size() - 1], 0);
		} else {
			EXPECT_EQ(((u8 *)f)[padded.size() - 1], 0xAB);
		}
	}
}

TEST_F(TextLoad, HostileCatalogPayloadFallsBackToSegment)
{
	std::vector<uint8_t> seg = textfix::blockFont();
	u8 *start = keepSegment(seg);
	_fonthandelgothicsmSegmentRomStart = start;
	s_CatalogOn = true;
	// Patches glyph 0's kerning class to 13, one above the allowed range. The check on c[0] below
	// then shows that the segment's record was used, not this one.
	s_CatalogPayload = withU32(seg, 680 + 4, 13);
	LogMark mark;
	font *f = nullptr;
	fontchar *c = nullptr;
	textLoadFont(start, start + seg.size(), &f, &c);
	ASSERT_NE(f, nullptr);
	EXPECT_EQ(mark.count("FONT: face handelgothicsm catalog payload refused (kerning class outside 0..12"), 1u);
	EXPECT_EQ(mark.count("-> ROM segment"), 1u);
	EXPECT_EQ(c[0].kerningindex, 0);
}

TEST_F(TextLoad, BadSegmentLeavesFaceNull)
{
	std::vector<uint8_t> seg = textfix::blockFont();
	// 100 bytes is far less than the 2184-byte header, and the catalog is off, so no source is
	// left.
	seg.resize(100);
	u8 *start = keepSegment(seg);
	LogMark mark;
	// Non-null starting values prove that the loader itself writes null on failure.
	font *f = (font *)1;
	fontchar *c = (fontchar *)1;
	textLoadFont(start, start + seg.size(), &f, &c);
	EXPECT_EQ(f, nullptr);
	EXPECT_EQ(c, nullptr);
	// The face is unknown because this start address was not assigned to the small face's segment
	// symbol.
	EXPECT_EQ(mark.count("FONT: face unknown has no usable ROM segment"), 1u);
	EXPECT_EQ(s_FontPCCacheCount, 0);
}

TEST_F(TextLoad, FullCacheWarnsAndStillLoads)
{
	std::vector<uint8_t> seg = textfix::blockFont();
	// Only the count is raised, the rows stay zeroed: the loader must see a full cache from the
	// count, and still return the face without storing it.
	s_FontPCCacheCount = FONT_CACHE_ROWS;
	u8 *start = keepSegment(seg);
	LogMark mark;
	font *f = nullptr;
	fontchar *c = nullptr;
	textLoadFont(start, start + seg.size(), &f, &c);
	EXPECT_NE(f, nullptr);
	EXPECT_EQ(mark.count("MEMPC: font cache full -- 'FontUnknown' won't be cached"), 1u);
}

TEST_F(TextLoad, ResetLoadsTheStagesFacesAndClearsRotation)
{
	std::vector<uint8_t> seg = textfix::blockFont();
	u8 *start = keepSegment(seg);
	_fonthandelgothicsmSegmentRomStart = start;
	_fonthandelgothicsmSegmentRomEnd = start + seg.size();
	// Only the small face has a segment here, so a stage's missing count is its number of faces
	// less one: stage 0x26 loads five faces and logs four.
	struct Case {
		s32 stage;
		size_t missing; /* faces without a segment in this test: logged, left null */
	} cases[] = {{0x5A, 2}, {0x5C, 3}, {0x26, 4}, {0x4E, 5}};
	for (const Case &c : cases) {
		// Rotation is switched on before each reset, so finding it 0 afterwards shows that
		// textReset cleared it.
		textSetRotation90(1);
		g_Vars.stagenum = c.stage;
		LogMark mark;
		textReset();
		EXPECT_EQ(g_TextRotated90, 0);
		EXPECT_NE(g_FontHandelGothicSm, nullptr) << c.stage;
		EXPECT_EQ((u8 *)g_CharsHandelGothicSm, (u8 *)g_FontHandelGothicSm + 680);
		EXPECT_EQ(g_FontTahoma2, nullptr);
		EXPECT_EQ(mark.count("has no usable ROM segment"), c.missing) << c.stage;
	}
	/* The second stage found the small face in the cache. */
	g_Vars.stagenum = 0x26;
	LogMark again;
	textReset();
	EXPECT_EQ(again.count("MEMPC: font cache hit"), 1u);
	// The symbols outlive the test, so they are cleared for whatever runs next.
	_fonthandelgothicsmSegmentRomStart = nullptr;
	_fonthandelgothicsmSegmentRomEnd = nullptr;
}

// [SECTION] layout

class TextLayout : public ::testing::Test {
protected:
	textfix::Face face{textfix::blockFont()};
	void SetUp() override
	{
		// The expected sizes in the tables hold for these values; both are globals that other code
		// may have changed.
		g_ScaleX = 1;
		var8007fad0 = 1;
	}
	std::pair<s32, s32> measure(const char *t, s32 lh = 0)
	{
		s32 h = -1, w = -1;
		textMeasure(&h, &w, t, face.chars(), face.fnt(), lh);
		return {h, w};
	}
	std::string wrap(s32 width, const char *src, u32 size = 256)
	{
		// Eight guard bytes follow the stated size. The first of them must still be 'Z' after the
		// call, which catches a terminator written one place too far.
		std::vector<char> dst(size + 8, 'Z');
		textWrap(width, src, dst.data(), size, face.chars(), face.fnt());
		EXPECT_EQ(dst[size], 'Z') << "wrote past the destination";
		return std::string(dst.data());
	}
};

/* Width of one glyph after "H" (class 0) without kerning: width + 1. */
s32 adv(char c)
{
	return textfix::glyphDesc(c - 0x21).width + 1;
}

TEST_F(TextLayout, MeasureTable)
{
	// Height counts line breaks only: one line gives 0, and each newline adds 12, even at the end
	// of the text. Width is that of the widest line: in "H \nHH" the first is 8 + 5 = 13 and the
	// second 16, so 16. A space between A and V adds 5 and removes their kerning. Bytes 0x01 and
	// 0x7f measure as '?', while a lead byte with nothing after it measures 0.
	struct Case {
		const char *text;
		s32 h, w;
	} cases[] = {
		{"", 0, 0},
		{"H", 0, adv('H')},
		{"AV", 0, adv('A') + adv('V') - textfix::kAVKern},
		{"A V", 0, adv('A') + 5 + adv('V')},
		{"H \nHH", 12, 2 * adv('H')},
		{"HHH\nH", 12, 3 * adv('H')},
		{"H\n", 12, adv('H')},
		{"\x01", 0, adv('?')},
		{"\x7f", 0, adv('?')},
		{"\x80", 0, 0},
		{"\x81\x41", 0, 12},
		{"\xC1\x41", 0, 16},
	};
	for (const Case &c : cases) {
		auto [h, w] = measure(c.text);
		EXPECT_EQ(h, c.h) << c.text;
		EXPECT_EQ(w, c.w) << c.text;
	}
	// A line height passed in replaces the font's own 12.
	EXPECT_EQ(measure("H\nH", 20).first, 20);
	s32 h = 5, w = 5;
	textMeasure(&h, &w, "HH", nullptr, nullptr, 0);
	EXPECT_EQ(h, 0);
	EXPECT_EQ(w, 0);
	textMeasure(&h, &w, nullptr, face.chars(), face.fnt(), 0);
	EXPECT_EQ(w, 0);
}

TEST_F(TextLayout, WrapTable)
{
	// H advances 8, so a word is 24 and the limit 2 * 24 + 5 is 53. Two words and their space
	// measure exactly 53 and stay on one line; a third would need 82 and wraps. With width 1 not
	// even the first word fits, so a break comes before it and the first line is empty.
	s32 w3 = 3 * adv('H');
	struct Case {
		s32 width;
		const char *src;
		const char *out;
	} cases[] = {
		{2 * w3 + 5, "HHH HHH HHH", "HHH HHH\nHHH"},
		{100, "HHH HHH HHH", "HHH HHH HHH"},
		{2 * w3 + 5, "HHH\nHHH HHH HHH", "HHH\nHHH HHH\nHHH"},
		{100, "HHH ", "HHH "},
		{100, "H\x01H", "H\x01H"},
		{1, "HHH", "\nHHH"},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(wrap(c.width, c.src), c.out) << c.src;
	}
}

TEST_F(TextLayout, WrapNeverPassesItsDestinationOrWordBuffer)
{
	std::string word(100, 'H');
	// Size 16 holds 15 characters and the terminator, so the rest of the word is dropped.
	std::string out = wrap(10000, word.c_str(), 16);
	EXPECT_EQ(out, std::string(15, 'H'));
	/* A long word in a large destination keeps all its bytes, in pieces. */
	std::string whole = wrap(10000, (word + " HH").c_str(), 256);
	EXPECT_EQ(whole, word + " HH");
	/* A lone lead byte at the end finishes the text. */
	EXPECT_EQ(wrap(100, "HH \x80"), "HH \x80");
	// A destination of one byte has room for the terminator alone.
	char tiny[1] = {'Z'};
	textWrap(100, "HHH", tiny, 1, face.chars(), face.fnt());
	EXPECT_EQ(tiny[0], '\0');
}

// [SECTION] colour effects

class TextBlend : public ::testing::Test {
protected:
	// g_Blend is global, so it is zeroed on both sides: no effect leaks in from an earlier test or
	// out to a later one.
	void SetUp() override { memset(&g_Blend, 0, sizeof(g_Blend)); }
	void TearDown() override { memset(&g_Blend, 0, sizeof(g_Blend)); }
};

TEST_F(TextBlend, CircleEdgeCases)
{
	// The arguments are a reference point, the circle's radius and a mode. With radius 0 in mode 0
	// the letter is not yet reached and comes out as 0.
	textSetDiagonalBlend(0, 0, 0.0f, 0);
	EXPECT_EQ(text0f1543ac(0, 0, 0x336699FFu), 0u);
	textSetDiagonalBlend(0, 0, 200.0f, 0);
	// The radius is 200 and this letter lies 156 from the reference point, 44 inside the circle:
	// still white. The next, 145 inside, has its own colour back.
	EXPECT_EQ(text0f1543ac(200 - 44, 0, 0x336699FFu), 0xFFFFFFFFu);
	EXPECT_EQ(text0f1543ac(200 - 145, 0, 0x336699FFu), 0x336699FFu);
	/* Far beyond 3000 on one axis counts as 3000 away. */
	textSetDiagonalBlend(0, 0, 3001.0f, 0);
	// Counted as 3000 away, the letter is 1 inside the radius of 3001 and so white; at its true
	// distance it would be far outside.
	EXPECT_EQ(text0f1543ac(1000000, 0, 0x336699FFu), 0xFFFFFFFFu);
	textSetDiagonalBlend(0, 0, 100.0f, 1);
	EXPECT_EQ(text0f1543ac(500, 0, 0x336699FFu), colourBlend(0xFF, 0x336699FFu, 110));
	EXPECT_EQ(textHasDiagonalBlend(), 0);
	textSetDiagonalBlend(0, 0, 100.0f, 2);
	EXPECT_EQ(textHasDiagonalBlend(), 1);
}

TEST_F(TextBlend, BackupsAndSetters)
{
	// The backup is taken while everything is zero, so the restore brings diagrefx back to 0 but
	// leaves the diagonal bit set.
	textBackupDiagonalBlendSettings();
	textSetDiagonalBlend(5, 6, 7.0f, 2);
	textRestoreDiagonalBlendSettings();
	EXPECT_EQ(g_Blend.types & BLENDTYPE_DIAGONAL, BLENDTYPE_DIAGONAL); /* never cleared by a restore */
	EXPECT_EQ(g_Blend.diagrefx, 0);
	textSetMenuBlend(0.5f);
	EXPECT_EQ(g_Blend.menuweight, 27u);
	// Saves the types and clears them; the restore below must bring back both the diagonal and the
	// menu bit.
	textBackupAndResetBlends();
	EXPECT_EQ(g_Blend.types, 0);
	textRestoreBlends();
	EXPECT_EQ(g_Blend.types, BLENDTYPE_DIAGONAL | BLENDTYPE_MENU);
	textSetWaveBlend(1, 2, 3);
	EXPECT_EQ(g_Blend.wavecolour1, 0x44444400u);
	EXPECT_EQ(g_Blend.wavecolour2, 0xFFFFFF00u);
}

TEST_F(TextBlend, HudUpdateResendsOnlyOnChange)
{
	textSetDiagonalBlend(0, 0, 1000.0f, 0);
	g_Blend.colour04 = g_Blend.colour44 = 0x112233FFu;
	g_Blend.colour08 = g_Blend.colour48 = 0x445566FFu;
	Gfx buf[8];
	Gfx *end = buf;
	// These letters lie more than 990 inside the circle of radius 1000, where the colour is
	// unchanged. No command is appended, so the pointer stays at the start of the buffer.
	for (int x = 0; x < 10; x++) {
		end = text0f1566cc(end, x, 0);
	}
	EXPECT_EQ(end, buf);
	// Only 20 inside the edge the letter turns white, which differs from the stored colour, so one
	// command carrying white is appended.
	end = text0f1566cc(buf, 1000 - 20, 0);
	ASSERT_EQ(end - buf, 1);
	EXPECT_EQ(buf[0].words.w0, 0xFB000000u);
	EXPECT_EQ(buf[0].words.w1, 0xFFFFFFFFu);
}

/* The python model of the letter colour (numpy float32 steps) agrees on
 * 10,000 random cases of every effect and mode. */
TEST_F(TextBlend, LetterColourMatchesPythonModel)
{
	const char *srcdir = getenv("QV_SOURCE_DIR");
	std::string script = std::string(srcdir ? srcdir : ".") + "/tests/fixtures/text_colour.py";
	// The fixed seed makes a failing case number repeatable.
	std::mt19937 rng(47);
	auto rnd = [&](s32 lo, s32 hi) { return std::uniform_int_distribution<s32>(lo, hi)(rng); };
	std::ostringstream in;
	std::vector<u32> mine;
	for (int i = 0; i < 10000; i++) {
		memset(&g_Blend, 0, sizeof(g_Blend));
		// Draws any mix of the low five effect bits, then takes the vertical one out, so that
		// effect is not compared here.
		g_Blend.types = (u8)rnd(0, 31) & ~BLENDTYPE_VERTICAL;
		g_Blend.diagrefx = rnd(-200, 600);
		g_Blend.diagrefy = rnd(-200, 600);
		// Sixteenths up to 500 are exact in a 32-bit float.
		g_Blend.diagtimer = (f32)rnd(0, 8000) / 16.0f;
		g_Blend.diagmode = (u8)rnd(0, 3);
		g_Blend.horizrefx1 = rnd(0, 200);
		g_Blend.horizrefx2 = rnd(100, 400);
		g_Blend.horiz40 = rnd(0, 60);
		g_Blend.wave4c = rnd(-100, 400);
		g_Blend.wave50 = rnd(-100, 400);
		g_Blend.wave54 = rnd(1, 200);
		// The shift binds before the mask: a draw of 0x12345678 becomes 0x2468ACF0, then
		// 0x2468AC00, with the low byte zero.
		g_Blend.wavecolour1 = (u32)rnd(0, 0x7FFFFFFF) << 1 & 0xFFFFFF00;
		g_Blend.wavecolour2 = (u32)rnd(0, 0x7FFFFFFF) << 1 & 0xFFFFFF00;
		g_Blend.menuweight = (u32)rnd(0, 110);
		s32 x = rnd(-100, 5000), y = rnd(-100, 400);
		// A signed draw yields 31 bits at most, so doubling it and adding a random low bit covers
		// all 32-bit colours.
		u32 c = (u32)rnd(0, 0x7FFFFFFF) * 2u + (u32)rnd(0, 1);
		u32 timerbits;
		// The timer travels as its raw bits in hex, so no decimal rounding can make the two sides
		// start from different values.
		memcpy(&timerbits, &g_Blend.diagtimer, 4);
		char hex[16];
		snprintf(hex, sizeof(hex), "%08x", timerbits);
		in << (int)g_Blend.types << ' ' << g_Blend.diagrefx << ' ' << g_Blend.diagrefy << ' ' << hex << ' '
		   << (int)g_Blend.diagmode << ' ' << g_Blend.horizrefx1 << ' ' << g_Blend.horizrefx2 << ' '
		   << g_Blend.horiz40 << ' ' << g_Blend.wave4c << ' ' << g_Blend.wave50 << ' ' << g_Blend.wave54 << ' '
		   << g_Blend.wavecolour1 << ' ' << g_Blend.wavecolour2 << ' ' << g_Blend.menuweight << ' ' << x << ' '
		   << y << ' ' << c << '\n';
		// Computed while g_Blend still holds this case. Results are matched by position, so each
		// input line needs exactly one entry here.
		mine.push_back(text0f1543ac(x, y, c));
	}
	// The process id keeps test processes running at the same time in one directory from
	// overwriting each other's input.
	std::string inPath = "text_colour_in_" + std::to_string(getpid()) + ".txt";
	FILE *f = fopen(inPath.c_str(), "wb");
	ASSERT_NE(f, nullptr);
	std::string data = in.str();
	fwrite(data.data(), 1, data.size(), f);
	// Closing flushes the buffered text; the script must not start on a half-written file.
	fclose(f);
	std::string cmd = std::string(QV_PYTHON3) + " '" + script + "' < " + inPath;
	FILE *p = popen(cmd.c_str(), "r");
	ASSERT_NE(p, nullptr);
	std::string out;
	char buf[4096];
	size_t n;
	// Reads to the end of the output before pclose, so the script is never stopped by a full pipe.
	while ((n = fread(buf, 1, sizeof(buf), p)) > 0) {
		out.append(buf, n);
	}
	ASSERT_EQ(pclose(p), 0) << "python3 with numpy is needed";
	unlink(inPath.c_str());
	std::istringstream lines(out);
	size_t i = 0, bad = 0;
	unsigned long long v;
	while (lines >> v) {
		ASSERT_LT(i, mine.size());
		// The counter rises only on a mismatch, because the && stops first otherwise. All
		// mismatches are counted, but only the first five are printed.
		if (mine[i] != (u32)v && bad++ < 5) {
			ADD_FAILURE() << "case " << i << ": ours " << std::hex << mine[i] << " python " << v;
		}
		i++;
	}
	// Catches a script that prints too few results; the check inside the loop catches too many.
	EXPECT_EQ(i, mine.size());
	EXPECT_EQ(bad, 0u);
}

} // namespace
