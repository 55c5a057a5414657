// Theme files: the reader's edge cases (colours, booleans, limits, malformed
// text), applying a theme to the running GUI (palette, scanlines, glow,
// nine-slices and effects, bundles, font shadow and glow) and loading from
// files on disk, hostile ones too.
#include "qvgui_fixture.h"

#include <stdio.h>
#include <unistd.h>

#include <string>

#include "qvgui_fontmgr.h"
#include "qvgui_nineslice.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_themefile.h"
#include "system.h"

using namespace guitest;

namespace {

// The object is static and reused by each call, so a value from an earlier text would show through
// if parse_theme_json did not clear it first. The tests that expect zeros after a fuller theme
// rely on that clearing. The caller gets a copy, so two results can be held side by side.
theme_def s_parse(const std::string &text, s32 *ok = nullptr)
{
	static theme_def d;
	const s32 r = parse_theme_json(text.c_str(), &d);
	if (ok) {
		*ok = r;
	}
	return d;
}

// Puts the process id in the name so that test runs going on at once do not share a file. The body
// is written by size in binary mode, which keeps its length exact for the size limit test. The
// caller removes the file.
std::string s_tempFile(const std::string &name, const std::string &body)
{
	const std::string path = testing::TempDir() + name + "_" + std::to_string(getpid());
	FILE *f = fopen(path.c_str(), "wb");
	fwrite(body.data(), 1, body.size(), f);
	fclose(f);
	return path;
}

} // namespace

TEST(ThemeFile, ColoursAreUpToEightHexDigitsInRrggbbaaOrder)
{
	// Digits fill the word from the right and reading stops at the first character that is not
	// hex. So "12zz34" gives 0x12, "0xFF" stops at the x with 0, and "#FF0000FF" stops before any
	// digit. The last case, 4278190335, equals 0xFF0000FF, so a reader that took numbers would
	// give red here and not 0.
	struct Case {
		const char *value;
		u32 word;
	} cases[] = {
		{"\"FF0000\"", 0x00FF0000u}, // six digits: green, alpha 0, not red
		{"\"ff\"", 0x000000FFu},
		{"\"11223344\"", 0x11223344u},
		{"\"aabbccddee\"", 0xAABBCCDDu}, // at most eight read
		{"\"#FF0000FF\"", 0u},
		{"\"0xFF\"", 0u},
		{"\"12zz34\"", 0x12u},
		{"4278190335", 0u}, // a number is ignored: the word stays 0 under a present palette
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value);
		// The value goes in with its own quotes or none, which lets one table hold both strings
		// and a bare number.
		const theme_def d = s_parse(std::string("{\"palette\":{\"dialog_border1\":") + c.value + "}}");
		EXPECT_EQ(1, d.has_palette);
		EXPECT_EQ(c.word, d.palette[0]);
	}
	// Names and aliases land on their words; an empty palette is all zero.
	const theme_def d = s_parse("{\"palette\":{\"tint_info\":\"01\",\"checkMark\":\"02\",\"titleGlow\":\"03\","
								"\"nosuch\":\"04\"}}");
	// Both spellings work, snake case and camel case, and the unknown key is dropped without
	// ending the parse or disturbing its neighbours.
	EXPECT_EQ(1u, d.palette[23]);
	EXPECT_EQ(2u, d.palette[9]);
	EXPECT_EQ(3u, d.palette[20]);
	const theme_def e = s_parse("{\"palette\":{}}");
	EXPECT_EQ(1, e.has_palette);
	for (u32 w : e.palette) {
		EXPECT_EQ(0u, w);
	}
}

TEST(ThemeFile, ObjectsOpenWithTheirDefaultsAndOnlyTrueEnables)
{
	// Each object leaves out most of its members on purpose, so the checks below read the defaults
	// that are filled in when the object opens. The text glow, opened empty, starts enabled, while
	// a scanline given the number 1 ends up disabled.
	const theme_def d = s_parse("{\"scanline\":{\"enabled\":1},\"textGlow\":{},\"fontShadow\":{\"offsetY\":-2},"
								"\"fontGlow\":{\"passes\":3.9}}");
	EXPECT_EQ(1, d.has_scanline);
	EXPECT_EQ(0, d.scanline_enabled) << "only true enables";
	EXPECT_FLOAT_EQ(0.8f, d.scanline_alpha);
	EXPECT_EQ(2, d.scanline_interval);
	EXPECT_EQ(1, d.has_glow);
	EXPECT_EQ(1, d.glow_enabled);
	EXPECT_FLOAT_EQ(0.6f, d.glow_intensity);
	EXPECT_EQ(0x0080FFFFu, d.glow_color);
	EXPECT_EQ(1, d.has_shadow);
	EXPECT_FLOAT_EQ(1.0f, d.shadow_offset_x);
	EXPECT_FLOAT_EQ(-2.0f, d.shadow_offset_y);
	EXPECT_EQ(0x000000A0u, d.shadow_color);
	EXPECT_EQ(1, d.has_font_glow);
	EXPECT_FLOAT_EQ(3.0f, d.font_glow_radius);
	EXPECT_EQ(3, d.font_glow_passes) << "truncated";
	// Objects the text leaves out keep zero and their flags 0.
	const theme_def none = s_parse("{\"name\":\"x\"}");
	// The flags are summed, so one left over from the parse above makes the check fail.
	EXPECT_EQ(0, none.has_scanline + none.has_glow + none.has_shadow + none.has_font_glow + none.has_palette);
	EXPECT_FLOAT_EQ(0.0f, none.scanline_alpha);
}

TEST(ThemeFile, ArraysKeepTheirLimitsAndTheMembersAfterThem)
{
	// Seventeen entries go in for sixteen places. The members that follow the array show that the
	// reader finds its place again after the surplus entry.
	std::string ns = "{\"nineslices\":[";
	for (int i = 0; i < 17; i++) {
		ns += std::string(i ? "," : "") + "{\"id\":\"n" + std::to_string(i)
				+ "\",\"left\":4.7,\"edgeMode\":\"tile\",\"centerMode\":\"stretch\"}";
	}
	ns += "],\"caustics\":[{\"elementId\":\"e\",\"blendMode\":\"screen\"},{\"blendMode\":\"additive\"},"
		  "{\"blendMode\":\"Screen\"}],\"borderEffects\":[{\"elementId\":\"b\"}],\"name\":\"After\"}";
	const theme_def d = s_parse(ns);
	EXPECT_EQ(16, d.num_nineslices);
	EXPECT_STREQ("n15", d.nineslices[15].catalog_id);
	// The fraction is cut off, not rounded: 4.7 becomes 4.
	EXPECT_EQ(4, d.nineslices[0].left);
	EXPECT_EQ(1, d.nineslices[0].edge_tile);
	EXPECT_EQ(0, d.nineslices[0].center_tile);
	EXPECT_STREQ("After", d.name) << "the 17th entry is skipped whole";
	ASSERT_EQ(3, d.num_caustics);
	// Blend names are compared with case: "screen" is 2 and "additive" is 1, but "Screen" matches
	// neither and falls to 0.
	EXPECT_EQ(2, d.caustics[0].blend_mode);
	EXPECT_EQ(1, d.caustics[1].blend_mode);
	EXPECT_EQ(0, d.caustics[2].blend_mode);
	// Only the element id and blend mode were given, so these four are the defaults of a caustic
	// entry.
	EXPECT_EQ(1, d.caustics[0].frame_count);
	EXPECT_FLOAT_EQ(4.0f, d.caustics[0].speed);
	EXPECT_FLOAT_EQ(0.5f, d.caustics[0].opacity);
	EXPECT_FLOAT_EQ(1.0f, d.caustics[0].scale);
	ASSERT_EQ(1, d.num_border_effects);
	EXPECT_EQ(0xFFFFFFFFu, d.border_effects[0].tint_color);
	EXPECT_FLOAT_EQ(0.5f, d.border_effects[0].opacity);

	// The same limit for an object with free keys: slot0 to slot15 are kept, slot16 to slot19 are
	// read past, and the author after them still arrives.
	std::string tex = "{\"textures\":{";
	for (int i = 0; i < 20; i++) {
		tex += std::string(i ? "," : "") + "\"slot" + std::to_string(i) + "\":\"p" + std::to_string(i) + ".png\"";
	}
	tex += "},\"author\":\"me\"}";
	const theme_def t = s_parse(tex);
	EXPECT_EQ(16, t.num_textures);
	EXPECT_STREQ("slot15", t.textures[15].slot);
	EXPECT_STREQ("p15.png", t.textures[15].path);
	EXPECT_STREQ("me", t.author);
}

TEST(ThemeFile, MalformedTextKeepsWhatWasReadAndOnlyANonObjectFails)
{
	// The result only tells whether the text starts as an object. A lone "{" succeeds with nothing
	// set, and text that breaks later keeps the members read before the break.
	struct Case {
		const char *text;
		s32 ok;
		const char *name;
		const char *author;
	} cases[] = {
		{"[{\"name\":\"a\"}]", 0, "", ""},
		{"", 0, "", ""},
		{"{", 1, "", ""},
		{"{\"name\":\"a\" \"author\" \"b\"}", 1, "a", ""}, // a key without a colon ends the parse
		{"{\"name\":\"a\",\"author\":\"b\"", 1, "a", "b"},
		{"{\"name\":\"a\\\"q\",\"author\":\"b\"}", 1, "a\\\"q", "b"}, // escapes kept raw
		{"{\"name\":\"a\",@\"author\":\"b\"}", 1, "a", ""},
		{"{\"palette\":5,\"name\":\"n\"}", 1, "n", ""}, // a known key of another type is passed over
		{"{\"palette\":[1,{\"x\":[]}],\"name\":\"n\"}", 1, "n", ""},
		{"{\"unknown\":{\"deep\":[{\"name\":\"no\"}]},\"name\":\"yes\"}", 1, "yes", ""},
		{"{\"name\":12e5,\"author\":\"b\"}", 1, "", ""}, // no exponent: the "e5" is an error token
		{"{\"name\":\"unterminated", 1, "unterminated", ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		s32 ok = -1;
		const theme_def d = s_parse(c.text, &ok);
		EXPECT_EQ(c.ok, ok);
		EXPECT_STREQ(c.name, d.name);
		EXPECT_STREQ(c.author, d.author);
	}
	// Over-long strings are cut to their fields.
	const theme_def d = s_parse("{\"version\":\"" + std::string(100, 'v') + "\"}");
	// 31 of the 100 characters remain, so the cut text still ends in a terminator.
	EXPECT_EQ(31u, strlen(d.version));
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ThemeApply : public GuiTest {
};

TEST_F(ThemeApply, AThemeSetsThePaletteLookEffectsAndBundles)
{
	const theme_def d = s_parse(
			"{\"name\":\"Red\",\"palette\":{\"dialog_border1\":\"FF0000FF\",\"toolbar_tint\":\"11111111\","
			"\"tint_info\":\"22222222\"},\"scanline\":{\"enabled\":false,\"alpha\":0.25},"
			"\"textGlow\":{\"enabled\":true,\"intensity\":0.3,\"color\":\"00FF00FF\"},\"soundPack\":\"default\","
			"\"nineslices\":[{\"id\":\"theme:frame\",\"left\":6,\"right\":6,\"top\":5,\"bottom\":4,\"edgeMode\":\"tile\"}],"
			"\"caustics\":[{\"elementId\":\"dialog\",\"textureId\":\"theme:water\",\"frameCount\":8}],"
			"\"borderEffects\":[{\"elementId\":\"dialog\",\"maskTextureId\":\"theme:mask\",\"opacity\":0.7}],"
			"\"menuStyle\":\"mod:chrome-gold\",\"fontShadow\":{\"offsetX\":2,\"color\":\"FF000080\"},"
			"\"fontGlow\":{\"radius\":5,\"passes\":9}}");
	// The mark is taken before the theme is applied, so the count below sees only what this call
	// logs.
	const u32 since = sysLogEntryGetSequence();
	apply_theme_def(&d);

	const u32 *pal = qvguiGetActivePaletteRaw();
	EXPECT_EQ(0xFF0000FFu, pal[0]);
	EXPECT_EQ(0u, pal[1]) << "words a present palette does not name are 0";
	EXPECT_EQ(0x11111111u, pal[15]);
	EXPECT_EQ(0x22222222u, pal[23]);
	EXPECT_EQ(0, qvguiThemeGetScanlineEnabled());
	EXPECT_FLOAT_EQ(0.25f, qvguiThemeGetScanlineAlpha());
	EXPECT_FLOAT_EQ(0.3f, qvguiThemeGetTextGlowIntensity());
	EXPECT_EQ(0x00FF00FFu, qvguiThemeGetTextGlowColor());

	const nineslice_def *ns = qvguiNinesliceGet("theme:frame");
	ASSERT_NE(nullptr, ns);
	// The theme gives one inset for each side. One check reads a source margin and one a
	// destination margin, so both sets must be filled from it. The edge mode reaches top_mode, and
	// the center mode, left out, is 0.
	EXPECT_EQ(6, ns->src_left);
	EXPECT_EQ(5, ns->dst_top);
	EXPECT_EQ(1, ns->top_mode);
	EXPECT_EQ(0, ns->center_mode);
	const caustic_def *c = qvguiEffectsGetCaustic("dialog");
	ASSERT_NE(nullptr, c);
	EXPECT_STREQ("theme:water", c->texture_id);
	EXPECT_EQ(8, c->frame_count);
	const border_fx_def *b = qvguiEffectsGetBorderFx("dialog");
	ASSERT_NE(nullptr, b);
	EXPECT_FLOAT_EQ(0.7f, b->opacity);

	// One menuStyle string has to reach four places: the style id, its enable flag, the panel
	// nine-slice and the chrome switch.
	EXPECT_STREQ("mod:chrome-gold", qvguiThemeGetUiChromeStyleId());
	EXPECT_EQ(1, qvguiThemeGetUiChromeEnabled());
	EXPECT_STREQ("mod:chrome-gold", qvguiGetPanelNineSlice());
	EXPECT_EQ(1, qvguiChromeIsEnabled());
	EXPECT_EQ(1, logCount("QVGUI theme bundle: menuStyle='mod:chrome-gold' applied", since));

	EXPECT_FLOAT_EQ(2.0f, qvguiFontMgrGetShadow()->offset_x);
	EXPECT_FLOAT_EQ(1.0f, qvguiFontMgrGetShadow()->offset_y);
	EXPECT_EQ(0xFF000080u, qvguiFontMgrGetShadow()->color);
	EXPECT_FLOAT_EQ(5.0f, qvguiFontMgrGetGlow()->radius);
	EXPECT_EQ(9, qvguiFontMgrGetGlow()->passes);

	// A second theme adds to the registrations and removes none; a disabled glow is switched off.
	const theme_def second = s_parse("{\"textGlow\":{\"enabled\":false},"
									 "\"nineslices\":[{\"id\":\"theme:other\",\"left\":1}]}");
	apply_theme_def(&second);
	EXPECT_NE(nullptr, qvguiNinesliceGet("theme:frame"));
	EXPECT_NE(nullptr, qvguiNinesliceGet("theme:other"));
	// Switching the glow off clears the intensity and the colour, whatever defaults the parsed
	// object carries.
	EXPECT_FLOAT_EQ(0.0f, qvguiThemeGetTextGlowIntensity());
	EXPECT_EQ(0u, qvguiThemeGetTextGlowColor());
	EXPECT_EQ(0xFF0000FFu, qvguiGetActivePaletteRaw()[0]) << "no palette: the palette stays";
	// These settings belong to the GUI and not to the theme object, so they are put back by hand
	// before the next test.
	qvguiChromeSetEnabled(0);
	qvguiThemeSetUiChromeEnabled(0);
	qvguiClearPanelNineSlice();
	qvguiSetPalette(1);
}

TEST_F(ThemeApply, LoadingFromFilesLogsWhatHappened)
{
	const std::string good = s_tempFile("theme_good.json", "{\"name\":\"Blue Night\",\"palette\":{}}");
	const std::string bad = s_tempFile("theme_bad.json", "[\"not an object\"]");
	// 70000 letters put the file above 65536 bytes, although its JSON is well formed.
	const std::string big = s_tempFile("theme_big.json", "{\"name\":\"" + std::string(70000, 'x') + "\"}");
	const std::string unnamed = s_tempFile("theme_unnamed.json", "{}");
	const u32 since = sysLogEntryGetSequence();
	EXPECT_EQ(1, qvguiThemeLoadFromFile(good.c_str()));
	EXPECT_EQ(1, logCount(("QVGUI theme loader: applied theme from '" + good + "' (Blue Night)").c_str(), since));
	EXPECT_EQ(1, qvguiThemeLoadFromFile(unnamed.c_str()));
	EXPECT_EQ(1, logCount("(unnamed)", since));
	EXPECT_EQ(0, qvguiThemeLoadFromFile(bad.c_str()));
	EXPECT_EQ(1, logCount(("QVGUI theme loader: parse failed for '" + bad + "'").c_str(), since));
	EXPECT_EQ(0, qvguiThemeLoadFromFile((good + ".missing").c_str()));
	// Counted before the oversized file is tried, so nothing logged for that one can change the
	// number.
	EXPECT_EQ(1, logCount("QVGUI theme loader: failed to load", since));
	EXPECT_EQ(0, qvguiThemeLoadFromFile(big.c_str())) << "over 64 KiB is refused before it is read";
	for (const std::string &p : {good, bad, big, unnamed}) {
		remove(p.c_str());
	}
	// The good theme has an empty palette, which set each colour word to 0, so a normal palette is
	// chosen again.
	qvguiSetPalette(1);
}
