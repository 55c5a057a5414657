/*
 * Checks how colour combiner modes become shader ids, how the ids become feature records and how
 * those become GLSL text. Most tests follow one path: a pair of cycles goes through generate(),
 * features() unpacks the two ids, and fragment() or vertexText() writes the program whose lines
 * are then searched. One test runs a display list to see when cached combiners are reused and when
 * waiting triangles are drawn. The parameterised test at the end writes programs for many keys to
 * disk and has glslangValidator compile them for each GLSL target.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "gbi_builder.h"
#include "gfx_pc_internal.h"
#include "gfx_recording_api.h"
#include "system.h"

using namespace gbi;

namespace {

// The renderer is reset before each test because the combiner cache, the triangle batch and the
// recorded draws outlive a test. The cache test counts on this when it expects exact totals.
class GfxCc : public testing::Test {
protected:
	void SetUp() override
	{
		gfxTestResetRenderer();
	}
};

// The combiner starts zeroed, so whatever gfx_generate_cc leaves unset reads as zero. The options
// decide whether the second cycle counts: without SHADER_OPT_2CYC, c2 is packed into the mode but
// has no effect on the formula.
ColorCombiner generate(Cycle c1, Cycle c2, uint64_t options)
{
	ColorCombiner comb = {};
	gfx_generate_cc(&comb, {combineMode(c1, c2), options});
	return comb;
}

// Takes nothing but the two ids, so a test that checks features also shows that the ids alone
// carry enough to rebuild the formula.
CCFeatures features(const ColorCombiner &comb)
{
	CCFeatures cc;
	gfx_cc_get_features(comb.shader_id0, comb.shader_id1, &cc);
	return cc;
}

// The first id holds sixteen items of four bits: two cycles, each with a colour and an alpha half
// (0 and 1), each half with the slots a, b, c, d of (a - b) * c + d. For cycle 1, half 1, slot 2
// the index is 8 + 4 + 2 = 14, so the shift is 56. Cycles count from 0 here.
uint8_t item(const ColorCombiner &comb, int cycle, int half, int slot)
{
	return (uint8_t)((comb.shader_id0 >> ((cycle * 8 + half * 4 + slot) * 4)) & 0xf);
}

// A length of 0 from the generator means that the text did not fit, and comes back as an empty
// string. The buffer is static and shared by successive calls, so the text is copied out before
// returning.
std::string fragment(const CCFeatures &cc, const GfxShaderTarget &t)
{
	static char buf[GFX_FRAGMENT_SHADER_MAX];
	size_t n = gfx_cc_fragment_shader(buf, sizeof(buf), &cc, &t);
	return n ? std::string(buf, n) : std::string();
}

std::string vertexText(const CCFeatures &cc, const GfxShaderTarget &t)
{
	static char buf[GFX_VERTEX_SHADER_MAX];
	size_t n = gfx_cc_vertex_shader(buf, sizeof(buf), &cc, &t);
	return n ? std::string(buf, n) : std::string();
}

// The search resumes one character after each hit, so overlapping matches count too.
size_t occurrences(const std::string &s, const std::string &what)
{
	size_t n = 0;
	for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) {
		n++;
	}
	return n;
}

// Counts over the entries the log holds at the time, so callers compare with a count taken before
// the step they test.
int countLogLines(const char *needle)
{
	int n = 0;
	for (s32 i = 0; i < sysLogEntryGetCount(); i++) {
		const LogEntry *e = sysLogEntryGet(i);
		if (e && strstr(e->text, needle)) {
			n++;
		}
	}
	return n;
}

// The fields are the version number, the text after #version, whether it is GLSL ES, whether
// three-point filtering is used and whether depth clamping is available.
const GfxShaderTarget kGl130 = {130, "130", false, false, true};

// [SECTION] shader ids

TEST_F(GfxCc, ModulateTexelByShadeIsAProduct)
{
	// Modulate is (texel0 - 0) * shade + 0. Items from 1 upwards name numbered inputs, so the 1 in
	// slot c is vInput1, and its source is kept at index 0 of the half's mapping row. With b and d
	// both zero the formula shrinks to a plain product.
	ColorCombiner comb = generate(ccModulateTexel0(), ccModulateTexel0(), 0);
	EXPECT_EQ(item(comb, 0, 0, 0), SHADER_TEXEL0);
	EXPECT_EQ(item(comb, 0, 0, 1), SHADER_0);
	EXPECT_EQ(item(comb, 0, 0, 2), 1);
	EXPECT_EQ(item(comb, 0, 0, 3), SHADER_0);
	EXPECT_EQ(comb.shader_input_mapping[0][0], 4); // input 1 is the shade colour
	EXPECT_TRUE(comb.used_textures[0]);
	EXPECT_FALSE(comb.used_textures[1]);
	CCFeatures cc = features(comb);
	EXPECT_TRUE(cc.do_multiply[0][0]);
	EXPECT_FALSE(cc.do_single[0][0]);
	EXPECT_EQ(cc.num_inputs, 1);
	EXPECT_TRUE(cc.color_alpha_same[0]);
	EXPECT_NE(fragment(cc, kGl130).find("    texel = texVal0.rgb * vInput1;\n"), std::string::npos);
}

TEST_F(GfxCc, ZeroMultiplierLeavesTheAddend)
{
	// Colour c of 16 and more reads zero: the half is d alone.
	for (uint8_t c : {16, 20, 31}) {
		// (texel0 - shade) * 0 + environment leaves the environment, which becomes input 1 with
		// source number 5. Shade gets no input number, because the product is dropped before the
		// inputs are numbered.
		ColorCombiner comb = generate({CC_TEXEL0, CC_SHADE, c, CC_ENVIRONMENT, AC_0, AC_0, AC_0, AC_1}, ccShade(), 0);
		CCFeatures cc = features(comb);
		EXPECT_TRUE(cc.do_single[0][0]) << (int)c;
		EXPECT_FALSE(comb.used_textures[0]) << (int)c; // a, b and c vanish with the product
		EXPECT_EQ(item(comb, 0, 0, 3), 1);
		EXPECT_EQ(comb.shader_input_mapping[0][0], 5);
		EXPECT_NE(fragment(cc, kGl130).find("    texel = vInput1;\n"), std::string::npos);
	}
	// a equal to b vanishes the same way.
	ColorCombiner same = generate({CC_PRIMITIVE, CC_PRIMITIVE, CC_SHADE, CC_SHADE, 3, 3, 4, 4}, ccShade(), 0);
	// Each half takes 16 bits with slot a lowest. 0x1000 therefore has zero in a, b and c and
	// input 1 in d, which is the shade in both halves.
	EXPECT_EQ(same.shader_id0 & 0xffff, (uint64_t)0x1000);
	EXPECT_EQ((same.shader_id0 >> 16) & 0xffff, (uint64_t)0x1000);
}

TEST_F(GfxCc, UnsupportedSelectorWarnsAndReadsZero)
{
	// The log may already hold this warning, so the test looks for exactly one more line. Selector
	// 15 in slot c then reads as zero, which drops the product and leaves d alone.
	const int before = countLogLines("Unsupported ccmux: 15");
	ColorCombiner comb = generate({CC_TEXEL0, CC_0, CC_K5, CC_SHADE, AC_0, AC_0, AC_0, AC_1}, ccShade(), 0);
	EXPECT_EQ(countLogLines("Unsupported ccmux: 15"), before + 1);
	EXPECT_EQ(item(comb, 0, 0, 2), SHADER_0);
	EXPECT_TRUE(features(comb).do_single[0][0]);
}

TEST_F(GfxCc, InputsAreNumberedByFirstAppearancePerHalf)
{
	// Cycle 1: (prim - env) x shade alpha + shade; cycle 2: (combined - 0) x
	// prim alpha + env. Alpha: (env - 0) x lod fraction + prim, then
	// (combined - 0) x prim lod fraction + 0.
	const Cycle c1 = {CC_PRIMITIVE, CC_ENVIRONMENT, CC_SHADE_ALPHA, CC_SHADE, AC_ENVIRONMENT, AC_0, AC_LOD_FRACTION,
		AC_PRIMITIVE};
	const Cycle c2 = {CC_COMBINED, CC_0, CC_PRIMITIVE_ALPHA, CC_ENVIRONMENT, AC_COMBINED, AC_0, AC_PRIM_LOD_FRAC, AC_0};
	ColorCombiner comb = generate(c1, c2, SHADER_OPT_2CYC | SHADER_OPT_ALPHA);
	// Rows list the source of each input in order of first use. In colour, primitive (3),
	// environment (5), shade alpha (11) and shade (4) come from cycle 1, and primitive alpha (10)
	// from cycle 2. The environment in cycle 2 is already input 2 and adds no entry. The alpha row
	// is numbered on its own, and the unused places stay zero.
	const uint8_t colorRow[] = {3, 5, 11, 4, 10, 0, 0};
	const uint8_t alphaRow[] = {5, 13, 3, 6, 0, 0, 0};
	for (int i = 0; i < 7; i++) {
		EXPECT_EQ(comb.shader_input_mapping[0][i], colorRow[i]) << i;
		EXPECT_EQ(comb.shader_input_mapping[1][i], alphaRow[i]) << i;
	}
	EXPECT_EQ(item(comb, 1, 0, 0), SHADER_COMBINED);
	EXPECT_EQ(item(comb, 1, 0, 2), 5);
	EXPECT_EQ(item(comb, 1, 0, 3), 2); // environment again: input 2
	EXPECT_EQ(item(comb, 1, 1, 2), 4);
	CCFeatures cc = features(comb);
	// The count covers both halves: colour needs five inputs and alpha four, so the larger number
	// is kept.
	EXPECT_EQ(cc.num_inputs, 5);
	EXPECT_FALSE(cc.color_alpha_same[0]);
	EXPECT_TRUE(cc.opt_2cyc);
	// Inputs past the fourth are expressed too.
	EXPECT_NE(fragment(cc, kGl130).find("vInput5.rgb"), std::string::npos);
}

TEST_F(GfxCc, AlphaMultiplierReadsLevelOfDetailFractions)
{
	// The second cycle's alpha is (texel0 - 0) * primitive LOD fraction + 1. As the first cycle's
	// alpha is dropped, its LOD fraction takes no input number, and the primitive LOD fraction (6)
	// becomes input 1 rather than 2.
	ColorCombiner comb = generate({CC_0, CC_0, CC_C_0, CC_SHADE, AC_TEXEL0, AC_0, AC_LOD_FRACTION, AC_COMBINED},
		{CC_0, CC_0, CC_C_0, CC_SHADE, AC_TEXEL0, AC_0, AC_PRIM_LOD_FRAC, AC_1}, SHADER_OPT_2CYC | SHADER_OPT_ALPHA);
	// Cycle 2 ignores cycle 1: its alpha reads no combined value either.
	EXPECT_EQ((comb.shader_id0 >> 16) & 0xffff, 0u);
	EXPECT_EQ(item(comb, 1, 1, 0), SHADER_TEXEL0);
	EXPECT_EQ(item(comb, 1, 1, 2), 1);
	EXPECT_EQ(item(comb, 1, 1, 3), SHADER_1);
	EXPECT_EQ(comb.shader_input_mapping[1][0], 6);

	// With one cycle the first alpha formula stays. Its LOD fraction is recorded as source 13,
	// distinct from 6 for the primitive LOD fraction, and the combined value in slot d is kept as
	// an item of its own.
	ColorCombiner lod = generate({CC_0, CC_0, CC_C_0, CC_SHADE, AC_TEXEL0, AC_0, AC_LOD_FRACTION, AC_COMBINED},
		ccShade(), SHADER_OPT_ALPHA);
	EXPECT_EQ(item(lod, 0, 1, 2), 1);
	EXPECT_EQ(item(lod, 0, 1, 3), SHADER_COMBINED);
	EXPECT_EQ(lod.shader_input_mapping[1][0], 13);
}

/* Formula lines of a fragment text (the texel assignments that are not the
 * wrap, clamp or fog steps). */
std::vector<std::string> formulas(const std::string &text)
{
	// The search resumes at the end of the line just taken, so each assignment is looked at once.
	// Lines that write to texel.a or texel.rgb do not match the pattern and are left out as well.
	std::vector<std::string> out;
	size_t p = 0;
	while ((p = text.find("    texel = ", p)) != std::string::npos) {
		size_t e = text.find('\n', p);
		std::string line = text.substr(p, e - p);
		if (line.find("WRAP(") == std::string::npos && line.find("clamp(texel") == std::string::npos
			&& line.find("vFog") == std::string::npos) {
			out.push_back(line);
		}
		p = e;
	}
	return out;
}

TEST_F(GfxCc, OneCycleWritesOneFormulaAndTwoCyclesTwo)
{
	// The shade is input 1 in both cycles, so the second formula multiplies the running texel by
	// the same vInput1. With options 0 this cycle must leave no trace in the text.
	const Cycle c2 = {CC_COMBINED, CC_0, CC_SHADE, CC_D_0, AC_COMBINED, AC_0, AC_SHADE, AC_0};
	std::string one = fragment(features(generate(ccModulateTexel0(), c2, 0)), kGl130);
	ASSERT_EQ(formulas(one).size(), 1u);
	EXPECT_EQ(occurrences(one, "    texel = WRAP(texel, -1.01, 1.01);\n"), 1u);

	std::string two = fragment(features(generate(ccModulateTexel0(), c2, SHADER_OPT_2CYC)), kGl130);
	auto f = formulas(two);
	ASSERT_EQ(f.size(), 2u);
	EXPECT_EQ(f[0], "    texel = texVal0.rgb * vInput1;");
	EXPECT_EQ(f[1], "    texel = texel.rgb * vInput1;");
	// The first wrap follows the first cycle.
	EXPECT_LT(two.find(f[0]), two.find("WRAP(texel, -1.01, 1.01)"));
	EXPECT_LT(two.find("WRAP(texel, -1.01, 1.01)"), two.find(f[1]));

	// A second cycle that ignores the first leaves the first uncomputed.
	ColorCombiner ignoring = generate(ccModulateTexel0(), ccPrimitive(), SHADER_OPT_2CYC);
	// The low 32 bits of the id are the whole first cycle, colour and alpha. They are zero and
	// texture 0 is not marked as used, yet the text still has a first formula, which assigns
	// black.
	CCFeatures cc = features(ignoring);
	EXPECT_FALSE(cc.used_textures[0]);
	EXPECT_EQ(ignoring.shader_id0 & 0xffffffffu, 0u);
	f = formulas(fragment(cc, kGl130));
	ASSERT_EQ(f.size(), 2u);
	EXPECT_EQ(f[0], "    texel = vec3(0.0, 0.0, 0.0);");
	EXPECT_EQ(f[1], "    texel = vInput1;");
}

TEST_F(GfxCc, SeparateColourAndAlphaFormulas)
{
	// Colour mixes texel 0 and shade by environment alpha; alpha is texel 0 alpha.
	const Cycle c = {CC_TEXEL0, CC_SHADE, CC_ENV_ALPHA, CC_SHADE, AC_0, AC_0, AC_0, AC_TEXEL0};
	// When b equals d, (a - b) * c + b is a blend from b to a by c. Here b and d are the shade, so
	// mix() takes the shade first and texel 0 second. Shade is met first in slot b and becomes
	// input 1; environment alpha becomes input 2.
	CCFeatures cc = features(generate(c, c, SHADER_OPT_ALPHA));
	EXPECT_TRUE(cc.do_mix[0][0]);
	EXPECT_TRUE(cc.do_single[0][1]);
	auto f = formulas(fragment(cc, kGl130));
	ASSERT_EQ(f.size(), 1u);
	EXPECT_EQ(f[0], "    texel = vec4(mix(vInput1.rgb, texVal0.rgb, vInput2.rgb), texVal0.a);");

	// General form, colour and alpha the same: one vec4 formula.
	const Cycle g = {CC_TEXEL0, CC_0, CC_PRIMITIVE, CC_ENVIRONMENT, AC_TEXEL0, AC_0, AC_PRIMITIVE, AC_ENVIRONMENT};
	// The addend d is not zero, so this is no plain product even though b is zero, and the
	// subtraction of zero stays in the text. One vec4 line serves both halves because their items
	// match.
	CCFeatures gc = features(generate(g, g, SHADER_OPT_ALPHA));
	EXPECT_TRUE(gc.color_alpha_same[0]);
	f = formulas(fragment(gc, kGl130));
	ASSERT_EQ(f.size(), 1u);
	EXPECT_EQ(f[0], "    texel = (texVal0 - vec4(0.0, 0.0, 0.0, 0.0)) * vInput1 + vInput2;");
}

TEST_F(GfxCc, ItemExpressions)
{
	// The flags choose the width: with_alpha asks for a vec4, only_alpha for a scalar and neither
	// for a vec3. An input gets a .rgb suffix only if it carries alpha, since otherwise it is a
	// vec3 already. An alpha texel is spread over the components unless single is set. Item 15 has
	// no expression and gives an empty string.
	struct Case {
		uint32_t item;
		bool with_alpha, only_alpha, inputs_have_alpha, single;
		const char *text;
	} cases[] = {
		{SHADER_0, true, false, true, false, "vec4(0.0, 0.0, 0.0, 0.0)"},
		{SHADER_0, false, false, false, false, "vec3(0.0, 0.0, 0.0)"},
		{SHADER_0, false, true, true, false, "0.0"},
		{2, true, false, true, false, "vInput2"},
		{2, false, false, false, false, "vInput2"},
		{2, false, false, true, false, "vInput2.rgb"},
		{4, false, true, true, false, "vInput4.a"},
		{7, false, false, true, false, "vInput7.rgb"},
		{SHADER_TEXEL0, false, false, true, false, "texVal0.rgb"},
		{SHADER_TEXEL0A, true, false, true, true, "texVal0.a"},
		{SHADER_TEXEL0A, true, false, true, false, "vec4(texVal0.a, texVal0.a, texVal0.a, texVal0.a)"},
		{SHADER_TEXEL1A, false, false, true, false, "vec3(texVal1.a, texVal1.a, texVal1.a)"},
		{SHADER_TEXEL1, false, true, true, false, "texVal1.a"},
		{SHADER_1, true, false, true, false, "vec4(1.0, 1.0, 1.0, 1.0)"},
		{SHADER_1, false, true, true, false, "1.0"},
		{SHADER_COMBINED, false, false, true, false, "texel.rgb"},
		{SHADER_COMBINED, false, true, true, false, "texel.a"},
		{SHADER_NOISE, false, true, true, false,
			"((random(vec3(floor(gl_FragCoord.xy * noise_scale), float(frame_count))) + 1.0) / 2.0)"},
		{15, true, false, true, false, ""},
	};
	for (const Case &c : cases) {
		EXPECT_STREQ(shader_item_to_str(c.item, c.with_alpha, c.only_alpha, c.inputs_have_alpha, c.single), c.text)
			<< c.item;
	}
	// A vec4 of noise calls random once per component, hence four times.
	EXPECT_EQ(occurrences(shader_item_to_str(SHADER_NOISE, true, false, true, false), "random("), 4u);
}

TEST_F(GfxCc, OptionsInTheFragmentText)
{
	// The formula id is built once without options, and each case then pairs it with its own
	// option bits as the second id. This works because the alpha items are in the first id even
	// when SHADER_OPT_ALPHA is off.
	const uint64_t id0 = generate(ccModulateTexel0(), ccModulateTexel0(), 0).shader_id0;
	struct Case {
		uint32_t options;
		const char *present;
		const char *absent;
	} cases[] = {
		{SHADER_OPT_FOG, "    texel = mix(texel, vFog.rgb, vFog.a);\n", "OUTPUT_COLOR = texel;"},
		{SHADER_OPT_ALPHA | SHADER_OPT_FOG, "    texel = vec4(mix(texel.rgb, vFog.rgb, vFog.a), texel.a);\n", nullptr},
		{SHADER_OPT_ALPHA | SHADER_OPT_FOG | SHADER_OPT_ALPHA_FROM_FOG, "    texel.a = vFog.a;\n", nullptr},
		{SHADER_OPT_ALPHA | SHADER_OPT_TEXTURE_EDGE, "    if (texel.a > 0.19) texel.a = 1.0; else discard;\n",
			nullptr},
		{SHADER_OPT_TEXTURE_EDGE, nullptr, "discard"},
		{SHADER_OPT_ALPHA | SHADER_OPT_NOISE, "    texel.a *= floor(clamp(random(", nullptr},
		{SHADER_OPT_GRAYSCALE, "    texel.rgb = mix(texel.rgb, new_texel, vGrayscaleColor.a);\n", nullptr},
		{SHADER_OPT_ALPHA | SHADER_OPT_ALPHA_THRESHOLD, "    if (texel.a < 8.0 / 256.0) discard;\n", nullptr},
		{SHADER_OPT_ALPHA | SHADER_OPT_INVISIBLE, "    texel.a = 0.0;\n    OUTPUT_COLOR = texel;\n", nullptr},
		{0, "    OUTPUT_COLOR = vec4(texel, 1.0);\n", "vFog"},
		{SHADER_OPT_BLUR, "    for (int i = 0; i < 16; ++i) {\n", nullptr},
		{SHADER_OPT_TEXEL0_CLAMP_S | SHADER_OPT_TEXEL0_CLAMP_T,
			"    vec2 vTexCoordAdj0 = clamp(vTexCoord0, 0.5 / texSize0, vec2(vTexClampS0, vTexClampT0));\n", nullptr},
		{SHADER_OPT_TEXEL0_CLAMP_T,
			"    vec2 vTexCoordAdj0 = vec2(vTexCoord0.s, clamp(vTexCoord0.t, 0.5 / texSize0.t, vTexClampT0));\n",
			"vTexClampS0"},
	};
	for (const Case &c : cases) {
		CCFeatures cc;
		gfx_cc_get_features(id0, c.options, &cc);
		std::string text = fragment(cc, kGl130);
		ASSERT_FALSE(text.empty());
		// Either text may be null, in which case that half of the check is skipped.
		if (c.present) {
			EXPECT_NE(text.find(c.present), std::string::npos) << std::hex << c.options << "\n" << text;
		}
		if (c.absent) {
			EXPECT_EQ(text.find(c.absent), std::string::npos) << std::hex << c.options << "\n" << text;
		}
	}
}

TEST_F(GfxCc, VertexTextAndAttributesFollowTheStreamLayout)
{
	CCFeatures cc = features(generate(ccModulateTexel0(), ccModulateTexel0(),
		SHADER_OPT_ALPHA | SHADER_OPT_FOG | SHADER_OPT_GRAYSCALE | SHADER_OPT_TEXEL0_CLAMP_S | SHADER_OPT_TEXEL0_CLAMP_T));
	// The attributes must come in the order in which the floats are laid out per vertex, or the
	// shader would read another attribute's data. Here the sizes add up to 20 floats: 4 for
	// position, 2 for texture coordinates, 1 for each clamp limit, then 4 each for fog, grayscale
	// and the one input.
	GfxShaderAttrib attribs[GFX_MAX_ATTRIBS];
	int n = gfx_cc_vertex_attributes(&cc, attribs);
	const char *names[] = {"aVtxPos", "aTexCoord0", "aTexClampS0", "aTexClampT0", "aFog", "aGrayscaleColor", "aInput1"};
	const int sizes[] = {4, 2, 1, 1, 4, 4, 4};
	ASSERT_EQ(n, 7);
	size_t last = 0;
	std::string vs = vertexText(cc, {330, "330 core", false, false, false});
	for (int i = 0; i < n; i++) {
		EXPECT_STREQ(attribs[i].name, names[i]);
		EXPECT_EQ(attribs[i].size, sizes[i]);
		std::string type = sizes[i] == 1 ? "float" : "vec" + std::to_string(sizes[i]);
		size_t p = vs.find("INPUT " + type + " " + names[i] + ";");
		EXPECT_NE(p, std::string::npos) << names[i] << "\n" << vs;
		// Declarations must also appear in the text in attribute order, so each position found may
		// not lie before the last.
		EXPECT_GE(p, last) << names[i];
		last = p;
	}
	EXPECT_NE(vs.find("#version 330 core\n#define INPUT in\n#define OUTPUT out\n"), std::string::npos);
	EXPECT_NE(vs.find("    gl_Position.z *= 0.3f;\n"), std::string::npos); // no depth clamp
	EXPECT_EQ(vertexText(cc, {330, "330 core", false, false, true}).find("0.3f"), std::string::npos);
	std::string es = vertexText(cc, {300, "300 es", true, false, true});
	// rfind with start 0 can match at the very beginning only, which makes this a prefix check:
	// #version has to open the text.
	EXPECT_EQ(es.rfind("#version 300 es\nprecision mediump float;\n", 0), 0u);
}

TEST_F(GfxCc, LargestProgramsFitTheirBuffers)
{
	// Both textures clamped on both axes, every option, blur and three-point
	// filtering, two cycles of general formulas with five inputs.
	const Cycle c1 = {CC_TEXEL0, CC_TEXEL1, CC_SHADE_ALPHA, CC_SHADE, AC_TEXEL0, AC_TEXEL1, AC_LOD_FRACTION, AC_SHADE};
	// Colour numbers shade alpha and shade in the first cycle, then primitive, environment and
	// primitive alpha here, five in all. Reading the combined value in slot d of both halves keeps
	// the first cycle's formulas in the program.
	const Cycle c2 = {CC_PRIMITIVE, CC_ENVIRONMENT, CC_PRIMITIVE_ALPHA, CC_COMBINED, AC_PRIMITIVE, AC_ENVIRONMENT,
		AC_PRIM_LOD_FRAC, AC_COMBINED};
	ColorCombiner comb = generate(c1, c2, 0x3fff);
	CCFeatures cc = features(comb);
	EXPECT_EQ(cc.num_inputs, 5);
	for (bool es : {false, true}) {
		GfxShaderTarget t = {es ? 300 : 460, es ? "300 es" : "460 core", es, true, false};
		EXPECT_FALSE(vertexText(cc, t).empty());
		std::string fs = fragment(cc, t);
		EXPECT_FALSE(fs.empty());
		EXPECT_LT(fs.size(), (size_t)GFX_FRAGMENT_SHADER_MAX);
	}
	// A buffer too small is reported, not overrun.
	char small[64];
	memset(small, 'x', sizeof(small));
	GfxShaderTarget t = {460, "460 core", false, true, false};
	// The generator is told 32 bytes although the array has 64, so a write past the stated size
	// would show at index 40 without leaving the array.
	EXPECT_EQ(gfx_cc_fragment_shader(small, 32, &cc, &t), 0u);
	EXPECT_EQ(small[40], 'x');
}

// [SECTION] combiner cache

TEST_F(GfxCc, CombinersAreCachedByKeyAndNewOnesDrawTheBatch)
{
	static const Vtx v[3] = {vtx(0, 0, 0), vtx(10, 0, 0), vtx(0, 10, 0)};
	static const Col c[1] = {col(1, 2, 3)};
	DisplayList dl;
	dl.combine1(ccShade()).colors(1, c).vertices(0, 3, v).tri1(0, 1, 2).endDl();
	gfx_run_dl(dl.data());
	EXPECT_EQ(buf_vbo_num_tris, 1u);

	// This is the key the triangle above was drawn with, so the combiner exists already and the
	// lookup leaves the waiting batch alone.
	ColorCombinerKey key = {combineMode(ccShade(), ccShade()), 0};
	ColorCombiner *first = gfx_lookup_or_create_color_combiner(key);
	EXPECT_EQ(gfx_lookup_or_create_color_combiner(key), first);
	EXPECT_EQ(buf_vbo_num_tris, 1u); // a known key draws nothing

	// Keys differing only in options are two combiners.
	ColorCombiner *second = gfx_lookup_or_create_color_combiner({key.combine_mode, SHADER_OPT_FOG});
	EXPECT_NE(second, first);
	EXPECT_EQ(buf_vbo_num_tris, 0u); // a new one drew the batch first
	EXPECT_EQ(gfxRecorder().draws().size(), 1u);
	EXPECT_EQ(gfx_lookup_or_create_color_combiner(key), first);
	EXPECT_EQ(gfx_cc_pool_size(), 2u);
	EXPECT_EQ(first->shader_id0, second->shader_id0);
	EXPECT_NE(first->shader_id1, second->shader_id1);

	gfx_cc_pool_clear();
	EXPECT_EQ(gfx_cc_pool_size(), 0u);
}

// [SECTION] GLSL compilation

struct TargetCase {
	GfxShaderTarget target;
	// Used both as the test's name and in its output directory, so it has to be unique among the
	// targets and made of letters, digits and underscores.
	const char *name;
};

/* Names the parameter in test lists (the default dumps its bytes). */
void PrintTo(const TargetCase &c, std::ostream *os)
{
	*os << c.name;
}

// Needs no renderer reset, as it calls only the id and text generators.
class GfxCcGlsl : public testing::TestWithParam<TargetCase> {};

/* Combiner keys covering the formula forms, textures, inputs and options. */
std::vector<std::pair<uint64_t, uint32_t>> glslKeys()
{
	const Cycle modes[][2] = {
		{ccShade(), ccShade()},
		{ccPrimitive(), ccPrimitive()},
		{ccModulateTexel0(), ccModulateTexel0()},
		{{CC_0, CC_0, CC_C_0, CC_TEXEL0, AC_0, AC_0, AC_0, AC_TEXEL0}, ccShade()},
		{{CC_TEXEL0, CC_SHADE, CC_ENV_ALPHA, CC_SHADE, AC_0, AC_0, AC_0, AC_TEXEL0}, ccShade()},
		{{CC_TEXEL1, CC_TEXEL0, CC_LOD_FRACTION, CC_TEXEL0, AC_TEXEL1, AC_TEXEL0, AC_LOD_FRACTION, AC_TEXEL0},
			{CC_COMBINED, CC_0, CC_SHADE, CC_D_0, AC_COMBINED, AC_0, AC_SHADE, AC_0}},
		{{CC_PRIMITIVE, CC_ENVIRONMENT, CC_TEXEL0, CC_ENVIRONMENT, AC_PRIMITIVE, AC_ENVIRONMENT, AC_TEXEL0,
			 AC_ENVIRONMENT},
			{CC_COMBINED, CC_0, CC_SHADE, CC_D_0, AC_COMBINED, AC_0, AC_SHADE, AC_0}},
		{{CC_TEXEL0, CC_0, CC_PRIMITIVE, CC_ENVIRONMENT, AC_TEXEL0, AC_0, AC_PRIMITIVE, AC_ENVIRONMENT},
			{CC_NOISE, CC_0, CC_COMBINED_ALPHA, CC_COMBINED, AC_0, AC_0, AC_0, AC_COMBINED}},
		{{CC_TEXEL1, CC_TEXEL0, CC_TEXEL0_ALPHA, CC_TEXEL0, AC_TEXEL1, AC_TEXEL0, AC_TEXEL0, AC_TEXEL0},
			{CC_COMBINED, CC_0, CC_TEXEL1_ALPHA, CC_D_0, AC_COMBINED, AC_0, AC_1, AC_0}},
		{{CC_PRIMITIVE, CC_ENVIRONMENT, CC_SHADE_ALPHA, CC_SHADE, AC_ENVIRONMENT, AC_0, AC_LOD_FRACTION, AC_PRIMITIVE},
			{CC_COMBINED, CC_0, CC_PRIMITIVE_ALPHA, CC_ENVIRONMENT, AC_COMBINED, AC_0, AC_PRIM_LOD_FRAC, AC_0}},
		{{CC_TEXEL0, CC_0, CC_K5, CC_SHADE, AC_TEXEL0, AC_0, AC_SHADE, AC_0}, ccShade()},
		{{CC_1, CC_COMBINED, CC_PRIM_LOD_FRAC, CC_COMBINED, AC_1, AC_COMBINED, AC_PRIM_LOD_FRAC, AC_COMBINED},
			{CC_COMBINED, CC_0, CC_ENV_ALPHA, CC_D_0, AC_COMBINED, AC_0, AC_ENVIRONMENT, AC_0}},
	};
	const uint32_t optionSets[] = {
		0,
		SHADER_OPT_ALPHA,
		SHADER_OPT_FOG,
		SHADER_OPT_ALPHA | SHADER_OPT_FOG,
		SHADER_OPT_ALPHA | SHADER_OPT_FOG | SHADER_OPT_ALPHA_FROM_FOG,
		SHADER_OPT_ALPHA | SHADER_OPT_TEXTURE_EDGE,
		SHADER_OPT_NOISE,
		SHADER_OPT_ALPHA | SHADER_OPT_NOISE,
		SHADER_OPT_ALPHA | SHADER_OPT_ALPHA_THRESHOLD,
		SHADER_OPT_ALPHA | SHADER_OPT_INVISIBLE,
		SHADER_OPT_GRAYSCALE,
		SHADER_OPT_ALPHA | SHADER_OPT_GRAYSCALE | SHADER_OPT_FOG,
		SHADER_OPT_BLUR,
		SHADER_OPT_ALPHA | SHADER_OPT_BLUR | SHADER_OPT_TEXTURE_EDGE,
	};
	const uint32_t clampMasks[] = {0, 0x1, 0x2, 0x3, 0x5, 0xf};
	// Twelve modes, fourteen option sets, two cycle counts and six clamp masks make 2016
	// combinations. The set merges those that give the same ids, such as one-cycle modes that
	// differ in their second cycle alone.
	std::set<std::pair<uint64_t, uint32_t>> keys;
	for (const auto &m : modes) {
		for (uint32_t opts : optionSets) {
			for (uint32_t cyc : {0u, SHADER_OPT_2CYC}) {
				ColorCombiner comb = {};
				gfx_generate_cc(&comb, {combineMode(m[0], m[1]), opts | cyc});
				for (uint32_t mask : clampMasks) {
					// The shift binds tighter than the or, so the mask lands in bits 8 to 11 of
					// the second id. The clamp bits are added after generation and leave the
					// formula id as it was.
					keys.insert({comb.shader_id0, comb.shader_id1 | mask << 8});
				}
			}
		}
	}
	return std::vector<std::pair<uint64_t, uint32_t>>(keys.begin(), keys.end());
}

TEST_P(GfxCcGlsl, EveryGeneratedProgramCompiles)
{
	const TargetCase &tc = GetParam();
	// An empty path fails the test instead of letting it pass without compiling anything.
	ASSERT_TRUE(QV_GLSLANG_VALIDATOR[0] != '\0') << "glslangValidator not found";
	std::string dir = std::string("glsl_") + tc.name;
	// The result is not checked, because the directory may be there from an earlier run.
	mkdir(dir.c_str(), 0755);

	// Vertex texts go in index 0 and fragment texts in index 1. Many keys share a text, and the
	// sets keep one copy of each, which shortens the validator's work.
	std::set<std::string> texts[2];
	for (const auto &key : glslKeys()) {
		CCFeatures cc;
		gfx_cc_get_features(key.first, key.second, &cc);
		// Both settings are tried whatever the target says, as the vertex text differs between
		// them.
		for (bool depthClamp : {false, true}) {
			GfxShaderTarget t = tc.target;
			t.depth_clamp = depthClamp;
			std::string vs = vertexText(cc, t), fs = fragment(cc, t);
			ASSERT_FALSE(vs.empty());
			ASSERT_FALSE(fs.empty());
			texts[0].insert(vs);
			texts[1].insert(fs);
		}
	}
	std::string cmd = std::string(QV_GLSLANG_VALIDATOR);
	int n = 0;
	for (int stage = 0; stage < 2; stage++) {
		for (const std::string &text : texts[stage]) {
			// The validator tells the stage from the file's extension. The counter runs on across
			// both stages, so each file has its own number.
			std::string path = dir + "/" + std::to_string(n++) + (stage ? ".frag" : ".vert");
			// The temporary stream is closed at the end of this statement, so the file is complete
			// before the validator starts.
			std::ofstream(path) << text;
			cmd += " " + path;
		}
	}
	// popen passes on standard output only, so errors are sent there to end up in the failure
	// message.
	cmd += " 2>&1";
	FILE *p = popen(cmd.c_str(), "r");
	ASSERT_NE(p, nullptr);
	std::string output;
	char buf[1024];
	// The output is read to its end before pclose, so the validator cannot stall on a full pipe.
	while (fgets(buf, sizeof(buf), p)) {
		output += buf;
	}
	int status = pclose(p);
	EXPECT_EQ(status, 0) << output.substr(0, 4000);
	// Guards against a pass on a nearly empty set of programs.
	EXPECT_GT(n, 100);
}

const TargetCase kTargets[] = {
	{{130, "130", false, false, true}, "130"},
	{{130, "130", false, true, true}, "130_three_point"},
	{{140, "140", false, false, true}, "140"}, // 3.1 core contexts
	{{140, "140", false, true, true}, "140_three_point"},
	{{150, "150 core", false, false, true}, "150"},
	{{330, "330 core", false, true, true}, "330_three_point"},
	{{400, "400 core", false, false, true}, "400"},
	{{410, "410 core", false, true, true}, "410_three_point"},
	{{420, "420 core", false, false, true}, "420"},
	{{430, "430 core", false, false, true}, "430"},
	{{430, "430 core", false, true, true}, "430_three_point"},
	{{440, "440 core", false, false, true}, "440"},
	{{450, "450 core", false, true, true}, "450_three_point"},
	{{460, "460 core", false, false, true}, "460"},
	{{300, "300 es", true, false, true}, "300es"},
	{{300, "300 es", true, true, true}, "300es_three_point"},
};

// The generator returns the target's own name, so a failure names the GLSL version instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Targets, GfxCcGlsl, testing::ValuesIn(kTargets),
	[](const testing::TestParamInfo<TargetCase> &info) { return std::string(info.param.name); });

} // namespace
