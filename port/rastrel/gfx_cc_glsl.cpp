/*
 * GLSL texts of the colour combiner.
 *
 * The vertex program only passes the per-vertex stream through (position,
 * texture coordinates and clamps, fog, grayscale colour, combiner inputs).
 * The fragment program samples the used textures (clamping in the shader
 * where the tile needs it), evaluates (a - b) x c + d for each cycle with the
 * shortcuts d, a x c and mix(b, a, c), wraps and clamps the result like the
 * console's arithmetic, then applies fog, the texture-edge and noise alpha
 * tests, grayscale and the alpha threshold.
 *
 * Texts are assembled in the caller's fixed buffers without allocation; a
 * text that does not fit is reported, never cut.
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "gfx_cc.h"

namespace {

// random() yields a value from 0 up to but not including 1, so this term lies from 0.5 up to 1. It
// is a string literal so that it can be pasted between other literals, and it relies on random()
// and both uniforms being declared earlier in the fragment text.
#define NOISE_TERM "((random(vec3(floor(gl_FragCoord.xy * noise_scale), float(frame_count))) + 1.0) / 2.0)"

// Appends text to a buffer it does not own. Once a piece fails to fit, ok stays false and later
// calls add nothing, so a caller can chain appends and test ok once at the end.
struct Out {
	char *buf;
	size_t size;
	size_t len;
	bool ok;

	void str(const char *s)
	{
		size_t n = strlen(s);
		// The extra 1 is the terminator: with size 8 and len 5, "ab" fits exactly and "abc" is
		// refused whole, leaving the earlier text intact.
		if (!ok || len + n + 1 > size) {
			ok = false;
			return;
		}
		memcpy(buf + len, s, n + 1);
		len += n;
	}

	void line(const char *s)
	{
		str(s);
		str("\n");
	}

	// The attribute counts the implicit this as argument 1, so the format string is 2 and the
	// first variadic argument is 3.
	void fmt(const char *f, ...) __attribute__((format(printf, 2, 3)))
	{
		if (!ok) {
			return;
		}
		va_list ap;
		va_start(ap, f);
		int n = vsnprintf(buf + len, size - len, f, ap);
		va_end(ap);
		if (n < 0 || len + (size_t)n + 1 > size) {
			// vsnprintf may already have written a truncated piece here, so the terminator goes
			// back to the old end and the text holds complete pieces only.
			buf[len] = '\0';
			ok = false;
			return;
		}
		len += (size_t)n;
	}
};

// Indexed by shader item, since input items are the numbers 1 to 7; row 0 only pads. The columns
// give the whole input, its colour and its alpha.
const char *const s_inputNames[8][3] = {
	{"", "", ""},
	{"vInput1", "vInput1.rgb", "vInput1.a"},
	{"vInput2", "vInput2.rgb", "vInput2.a"},
	{"vInput3", "vInput3.rgb", "vInput3.a"},
	{"vInput4", "vInput4.rgb", "vInput4.a"},
	{"vInput5", "vInput5.rgb", "vInput5.a"},
	{"vInput6", "vInput6.rgb", "vInput6.a"},
	{"vInput7", "vInput7.rgb", "vInput7.a"},
};

} // namespace

// Gives the GLSL expression for one item: a scalar when only_alpha is set, otherwise a vec4 or
// vec3 according to with_alpha. The result is a string constant that must not be freed, and an
// unknown item gives an empty string.
const char *shader_item_to_str(uint32_t item, bool with_alpha, bool only_alpha, bool inputs_have_alpha,
	bool hint_single_element)
{
	if (!only_alpha) {
		switch (item) {
		case SHADER_0:
			return with_alpha ? "vec4(0.0, 0.0, 0.0, 0.0)" : "vec3(0.0, 0.0, 0.0)";
		case SHADER_TEXEL0:
			return with_alpha ? "texVal0" : "texVal0.rgb";
		case SHADER_TEXEL0A:
			// A scalar is enough in the c slot, because GLSL accepts a float both as a factor of a
			// vector and as the weight of mix().
			return hint_single_element ? "texVal0.a"
				: (with_alpha ? "vec4(texVal0.a, texVal0.a, texVal0.a, texVal0.a)"
							  : "vec3(texVal0.a, texVal0.a, texVal0.a)");
		case SHADER_TEXEL1:
			return with_alpha ? "texVal1" : "texVal1.rgb";
		case SHADER_TEXEL1A:
			return hint_single_element ? "texVal1.a"
				: (with_alpha ? "vec4(texVal1.a, texVal1.a, texVal1.a, texVal1.a)"
							  : "vec3(texVal1.a, texVal1.a, texVal1.a)");
		case SHADER_1:
			return with_alpha ? "vec4(1.0, 1.0, 1.0, 1.0)" : "vec3(1.0, 1.0, 1.0)";
		case SHADER_COMBINED:
			return with_alpha ? "texel" : "texel.rgb";
		case SHADER_NOISE:
			return with_alpha ? "vec4(" NOISE_TERM ", " NOISE_TERM ", " NOISE_TERM ", " NOISE_TERM ")"
							  : "vec3(" NOISE_TERM ", " NOISE_TERM ", " NOISE_TERM ")";
		default:
			// Inputs 5 to 7 exist in the vertex stream as much as 1 to 4.
			if (item >= SHADER_INPUT_1 && item <= SHADER_INPUT_7) {
				// Inputs are declared vec3 in programs without alpha, so the bare name already has
				// the right size. Only a vec3 formula in a program with alpha needs the swizzle:
				// item 2 then gives vInput2.rgb.
				return s_inputNames[item][(with_alpha || !inputs_have_alpha) ? 0 : 1];
			}
			return "";
		}
	}
	switch (item) {
	case SHADER_0:
		return "0.0";
	case SHADER_TEXEL0:
	// In a scalar formula the texel's colour and alpha items both mean its alpha.
	case SHADER_TEXEL0A:
		return "texVal0.a";
	case SHADER_TEXEL1:
	case SHADER_TEXEL1A:
		return "texVal1.a";
	case SHADER_1:
		return "1.0";
	case SHADER_COMBINED:
		return "texel.a";
	case SHADER_NOISE:
		return NOISE_TERM;
	default:
		if (item >= SHADER_INPUT_1 && item <= SHADER_INPUT_7) {
			return s_inputNames[item][2];
		}
		return "";
	}
}

// Continues the text at *len and moves *len past what was added. The three flags must have been
// computed from the same c. On false, *len stands after the last piece that fitted.
bool append_formula(char *buf, size_t *len, size_t size, const uint8_t c[4], bool do_single, bool do_multiply,
	bool do_mix, bool with_alpha, bool only_alpha, bool opt_alpha)
{
	Out o = {buf, size, *len, true};
	auto item = [&](int slot, bool single) {
		return shader_item_to_str(c[slot], with_alpha, only_alpha, opt_alpha, single);
	};
	// The order of the tests matters because several flags can hold at once: with all four items
	// zero, all three do, and the shortest form wins. With c zero the product vanishes and d alone
	// remains.
	if (do_single) {
		o.str(item(3, false));
	} else if (do_multiply) {
		o.str(item(0, false));
		o.str(" * ");
		o.str(item(2, true));
	} else if (do_mix) {
		// With b equal to d, (a - b) * c + b is a linear blend. For a = 0.8, b = 0.2 and c = 0.5
		// both forms give 0.5.
		o.str("mix(");
		o.str(item(1, false));
		o.str(", ");
		o.str(item(0, false));
		o.str(", ");
		o.str(item(2, true));
		o.str(")");
	} else {
		o.str("(");
		o.str(item(0, false));
		o.str(" - ");
		o.str(item(1, false));
		o.str(") * ");
		o.str(item(2, true));
		o.str(" + ");
		o.str(item(3, false));
	}
	*len = o.len;
	return o.ok;
}

// Lists the attributes in the order the vertex program declares them, and returns their count.
// Names and sizes must stay in step with the declarations in gfx_cc_vertex_shader.
int gfx_cc_vertex_attributes(const struct CCFeatures *cc, struct GfxShaderAttrib out[GFX_MAX_ATTRIBS])
{
	int n = 0;
	char name[sizeof(out[0].name)];
	auto add = [&](uint8_t size, const char *text) {
		// The fullest case is 16 entries: position, two coordinates with two clamps each, fog,
		// grayscale and seven inputs. Entries past GFX_MAX_ATTRIBS are dropped, so a new attribute
		// may need a larger limit.
		if (n < GFX_MAX_ATTRIBS) {
			snprintf(out[n].name, sizeof(out[n].name), "%s", text);
			out[n].size = size;
			n++;
		}
	};
	add(4, "aVtxPos");
	for (int i = 0; i < 2; i++) {
		if (cc->used_textures[i]) {
			snprintf(name, sizeof(name), "aTexCoord%d", i);
			add(2, name);
			for (int j = 0; j < 2; j++) {
				if (cc->clamp[i][j]) {
					snprintf(name, sizeof(name), "aTexClamp%s%d", j == 0 ? "S" : "T", i);
					add(1, name);
				}
			}
		}
	}
	if (cc->opt_fog) {
		add(4, "aFog");
	}
	if (cc->opt_grayscale) {
		add(4, "aGrayscaleColor");
	}
	for (int i = 0; i < cc->num_inputs; i++) {
		snprintf(name, sizeof(name), "aInput%d", i + 1);
		add(cc->opt_alpha ? 4 : 3, name);
	}
	return n;
}

// Works from the two ids alone, so the vertex size can be known without building any shader text.
void gfx_program_layout_init(struct GfxProgramLayout *layout, uint64_t id0, uint32_t id1)
{
	layout->id0 = id0;
	layout->id1 = id1;
	gfx_cc_get_features(id0, id1, &layout->cc);
	GfxShaderAttrib attribs[GFX_MAX_ATTRIBS];
	const int n = gfx_cc_vertex_attributes(&layout->cc, attribs);
	layout->num_floats = 0;
	for (int i = 0; i < n; i++) {
		// Sizes are counted in floats. Texture 0 with an S clamp, fog and two inputs with alpha
		// add up to 4 + 2 + 1 + 4 + 4 + 4 = 19.
		layout->num_floats += attribs[i].size;
	}
}

int gfx_program_layout_floats(uint64_t id0, uint32_t id1)
{
	GfxProgramLayout layout;
	gfx_program_layout_init(&layout, id0, id1);
	return layout.num_floats;
}

void gfx_program_layout_info(struct ShaderProgram *prg, uint8_t *num_inputs, bool used_textures[2])
{
	// The handle must point at a GfxProgramLayout, or at an object that begins with one, for this
	// cast to hold.
	const GfxProgramLayout *p = reinterpret_cast<const GfxProgramLayout *>(prg);
	*num_inputs = (uint8_t)p->cc.num_inputs;
	used_textures[0] = p->cc.used_textures[0];
	used_textures[1] = p->cc.used_textures[1];
}

// Returns the text length without its terminator, or 0 when there is no buffer or the text does
// not fit; a caller must not use the buffer after a 0.
size_t gfx_cc_vertex_shader(char *buf, size_t size, const struct CCFeatures *cc, const struct GfxShaderTarget *target)
{
	if (!buf || size == 0) {
		return 0;
	}
	buf[0] = '\0';
	Out o = {buf, size, 0, true};
	// GLSL 1.30 brought in and out in place of attribute and varying; the macros below let one
	// body serve both dialects.
	const bool legacy = target->glsl_version < 130;

	o.fmt("#version %s\n", target->glsl_version_str);
	if (target->es) {
		o.line("precision mediump float;");
	}
	o.line(legacy ? "#define INPUT attribute" : "#define INPUT in");
	o.line(legacy ? "#define OUTPUT varying" : "#define OUTPUT out");

	o.line("INPUT vec4 aVtxPos;");
	for (int i = 0; i < 2; i++) {
		if (cc->used_textures[i]) {
			o.fmt("INPUT vec2 aTexCoord%d;\n", i);
			o.fmt("OUTPUT vec2 vTexCoord%d;\n", i);
			for (int j = 0; j < 2; j++) {
				if (cc->clamp[i][j]) {
					const char *axis = j == 0 ? "S" : "T";
					o.fmt("INPUT float aTexClamp%s%d;\n", axis, i);
					o.fmt("OUTPUT float vTexClamp%s%d;\n", axis, i);
				}
			}
		}
	}
	if (cc->opt_fog) {
		o.line("INPUT vec4 aFog;");
		o.line("OUTPUT vec4 vFog;");
	}
	if (cc->opt_grayscale) {
		o.line("INPUT vec4 aGrayscaleColor;");
		o.line("OUTPUT vec4 vGrayscaleColor;");
	}
	for (int i = 0; i < cc->num_inputs; i++) {
		o.fmt("INPUT vec%d aInput%d;\n", cc->opt_alpha ? 4 : 3, i + 1);
		// Each output needs the same name and type as the matching input of the fragment program,
		// or the two will not link.
		o.fmt("OUTPUT vec%d vInput%d;\n", cc->opt_alpha ? 4 : 3, i + 1);
	}

	o.line("void main() {");
	for (int i = 0; i < 2; i++) {
		if (cc->used_textures[i]) {
			o.fmt("    vTexCoord%d = aTexCoord%d;\n", i, i);
			for (int j = 0; j < 2; j++) {
				if (cc->clamp[i][j]) {
					const char *axis = j == 0 ? "S" : "T";
					o.fmt("    vTexClamp%s%d = aTexClamp%s%d;\n", axis, i, axis, i);
				}
			}
		}
	}
	if (cc->opt_fog) {
		o.line("    vFog = aFog;");
	}
	if (cc->opt_grayscale) {
		o.line("    vGrayscaleColor = aGrayscaleColor;");
	}
	for (int i = 0; i < cc->num_inputs; i++) {
		o.fmt("    vInput%d = aInput%d;\n", i + 1, i + 1);
	}
	o.line("    gl_Position = aVtxPos;");
	if (!target->depth_clamp) {
		// Without depth clamping, geometry beyond the near or far plane would be clipped. Scaling
		// z keeps more of it inside: z = 3 with w = 1 becomes 0.9. The scale is the same for every
		// vertex, so depth order is kept.
		o.line("    gl_Position.z *= 0.3f;");
	}
	o.line("}");
	return o.ok ? o.len : 0;
}

// Must be given the same features as the vertex program, because the inputs declared here are the
// outputs declared there. Returns the length, or 0 on failure, in the same way.
size_t gfx_cc_fragment_shader(char *buf, size_t size, const struct CCFeatures *cc,
	const struct GfxShaderTarget *target)
{
	if (!buf || size == 0) {
		return 0;
	}
	buf[0] = '\0';
	Out o = {buf, size, 0, true};
	const bool legacy = target->glsl_version < 130;
	const bool three_point = target->three_point;

	// [SECTION] header and inputs
	o.fmt("#version %s\n", target->glsl_version_str);
	if (target->es) {
		// Fragment shaders in OpenGL ES have no default float precision, so the float declarations
		// below would not compile without this.
		o.line("precision mediump float;");
	}
	o.line(legacy ? "#define INPUT varying" : "#define INPUT in");
	o.line(legacy ? "#define OUTPUT_COLOR gl_FragColor" : "#define OUTPUT_COLOR outColor");
	o.line(legacy ? "#define SAMPLE_TEX(tex, uv) texture2D(tex, uv)" : "#define SAMPLE_TEX(tex, uv) texture(tex, uv)");
	// GLSL's mod() rounds down, so negative values also land in the range from low up to high. The
	// expansion has no outer brackets, so use it only as a complete right-hand side.
	o.line("#define WRAP(x, low, high) mod((x)-(low), (high)-(low)) + (low)");
	o.line("#define TEX_OFFSET(tex, uv, texSize, off) SAMPLE_TEX(tex, uv - (off)/texSize)");

	for (int i = 0; i < 2; i++) {
		if (cc->used_textures[i]) {
			o.fmt("INPUT vec2 vTexCoord%d;\n", i);
			for (int j = 0; j < 2; j++) {
				if (cc->clamp[i][j]) {
					o.fmt("INPUT float vTexClamp%s%d;\n", j == 0 ? "S" : "T", i);
				}
			}
		}
	}
	if (cc->opt_fog) {
		o.line("INPUT vec4 vFog;");
	}
	if (cc->opt_grayscale) {
		o.line("INPUT vec4 vGrayscaleColor;");
	}
	for (int i = 0; i < cc->num_inputs; i++) {
		o.fmt("INPUT vec%d vInput%d;\n", cc->opt_alpha ? 4 : 3, i + 1);
	}

	// [SECTION] uniforms and helpers
	for (int i = 0; i < 2; i++) {
		if (cc->used_textures[i]) {
			o.fmt("uniform sampler2D uTex%d;\n", i);
			if (three_point) {
				o.fmt("uniform int three_point_filter%d;\n", i);
			}
		}
	}
	o.line("uniform int frame_count;");
	o.line("uniform float noise_scale;");

	o.line("float random(in vec3 value) {");
	o.line("    float random = dot(sin(value), vec3(12.9898, 78.233, 37.719));");
	o.line("    return fract(sin(random) * 143758.5453);");
	o.line("}");

	// The filter switch is an int uniform; OpenGL ES converts nothing
	// implicitly, so the mix weight is made a float there.
	const char *weight_t = target->es ? "float(three_point_filter)" : "three_point_filter";
	if (three_point) {
		o.line("vec4 filter3point(in sampler2D tex, in vec2 texCoord, in vec2 texSize) {");
		o.line("    vec2 offset = fract(texCoord*texSize - vec2(0.5));");
		// Chooses the triangle of the texel square. An offset of (0.25, 0.5) stays, weighting c0,
		// c1 and c2 by 0.25, 0.25 and 0.5; (0.75, 0.5) becomes (-0.25, -0.5), which makes the
		// opposite corner c0.
		o.line("    offset -= step(1.0, offset.x + offset.y);");
		o.line("    vec4 c0 = TEX_OFFSET(tex, texCoord, texSize, offset);");
		o.line("    vec4 c1 = TEX_OFFSET(tex, texCoord, texSize, vec2(offset.x - sign(offset.x), offset.y));");
		o.line("    vec4 c2 = TEX_OFFSET(tex, texCoord, texSize, vec2(offset.x, offset.y - sign(offset.y)));");
		o.line("    return c0 + abs(offset.x)*(c1-c0) + abs(offset.y)*(c2-c0);");
		o.line("}");
	}
	if (cc->opt_blur) {
		o.line(three_point
				? "lowp vec4 hookTexture2D(in sampler2D t, in vec2 uv, in vec2 texSize, in int three_point_filter) {"
				: "lowp vec4 hookTexture2D(in sampler2D t, in vec2 uv, in vec2 texSize) {");
		o.line("    lowp vec4 cw = vec4(0.0);");
		o.line("    for (int i = 0; i < 16; ++i) {");
		o.line("        vec2 xy = vec2(float(i & 3), float(i >> 2));");
		o.line("        lowp float w = 0.009947 - length(xy) * 0.001;");
		o.line("        vec2 scaled_uv = uv + (vec2(-1.5) + xy) / texSize;");
		if (three_point) {
			o.fmt("        lowp vec4 tex = mix(SAMPLE_TEX(t, scaled_uv), filter3point(t, scaled_uv, texSize), %s);\n",
				weight_t);
		} else {
			o.line("        lowp vec4 tex = SAMPLE_TEX(t, scaled_uv);");
		}
		o.line("        cw += vec4(tex.rgb * w, w);");
		o.line("    }");
		// Dividing by the summed weights keeps the brightness whatever they add up to. The
		// texture's own alpha is not used: a blurred sample is opaque.
		o.line("    return vec4(cw.rgb / cw.a, 1.0);");
		o.line("}");
	} else if (three_point) {
		// The parameter lists of the hookTexture2D variants differ by the filter switch, so the
		// calls in main() test three_point in the same way.
		o.line("vec4 hookTexture2D(in sampler2D tex, in vec2 uv, in vec2 texSize, in int three_point_filter) {");
		o.fmt("    return mix(SAMPLE_TEX(tex, uv), filter3point(tex, uv, texSize), %s);\n", weight_t);
		o.line("}");
	} else {
		o.line("vec4 hookTexture2D(in sampler2D tex, in vec2 uv, in vec2 texSize) {");
		o.line("    return SAMPLE_TEX(tex, uv);");
		o.line("}");
	}

	// [SECTION] main
	if (!legacy) {
		o.line("out vec4 outColor;");
	}
	o.line("void main() {");
	for (int i = 0; i < 2; i++) {
		if (!cc->used_textures[i]) {
			continue;
		}
		o.fmt("    vec2 texSize%d = vec2(textureSize(uTex%d, 0));\n", i, i);
		const bool s = cc->clamp[i][0], t = cc->clamp[i][1];
		if (s && t) {
			// The lower bound is the centre of the first texel, 0.5 / 64 = 0.0078125 for a width
			// of 64, so filtering does not reach across the edge. The upper bound comes from the
			// vertex stream.
			o.fmt("    vec2 vTexCoordAdj%d = clamp(vTexCoord%d, 0.5 / texSize%d, vec2(vTexClampS%d, vTexClampT%d));\n",
				i, i, i, i, i);
		} else if (s) {
			o.fmt("    vec2 vTexCoordAdj%d = vec2(clamp(vTexCoord%d.s, 0.5 / texSize%d.s, vTexClampS%d), "
				  "vTexCoord%d.t);\n",
				i, i, i, i, i);
		} else if (t) {
			o.fmt("    vec2 vTexCoordAdj%d = vec2(vTexCoord%d.s, clamp(vTexCoord%d.t, 0.5 / texSize%d.t, "
				  "vTexClampT%d));\n",
				i, i, i, i, i);
		} else {
			// The adjusted name is declared even without clamping, so the sampling line below is
			// the same in all cases.
			o.fmt("    vec2 vTexCoordAdj%d = vTexCoord%d;\n", i, i);
		}
		if (three_point) {
			o.fmt("    vec4 texVal%d = hookTexture2D(uTex%d, vTexCoordAdj%d, texSize%d, three_point_filter%d);\n", i,
				i, i, i, i);
		} else {
			o.fmt("    vec4 texVal%d = hookTexture2D(uTex%d, vTexCoordAdj%d, texSize%d);\n", i, i, i, i);
		}
	}

	o.line(cc->opt_alpha ? "    vec4 texel;" : "    vec3 texel;");
	for (int cycle = 0; cycle < (cc->opt_2cyc ? 2 : 1); cycle++) {
		o.str("    texel = ");
		if (o.ok) {
			// One formula serves the whole texel when colour and alpha use the same four items, or
			// when there is no alpha. Otherwise a vec3 and a scalar formula are joined in a vec4.
			if (cc->color_alpha_same[cycle] || !cc->opt_alpha) {
				// append_formula works on its own Out over the same buffer, so its result has to
				// be stored in o.ok; o.len moves through the pointer.
				o.ok = append_formula(o.buf, &o.len, o.size, cc->c[cycle][0], cc->do_single[cycle][0],
					cc->do_multiply[cycle][0], cc->do_mix[cycle][0], cc->opt_alpha, false, cc->opt_alpha);
			} else {
				o.str("vec4(");
				o.ok = o.ok
					&& append_formula(o.buf, &o.len, o.size, cc->c[cycle][0], cc->do_single[cycle][0],
						cc->do_multiply[cycle][0], cc->do_mix[cycle][0], false, false, true);
				o.str(", ");
				o.ok = o.ok
					&& append_formula(o.buf, &o.len, o.size, cc->c[cycle][1], cc->do_single[cycle][1],
						cc->do_multiply[cycle][1], cc->do_mix[cycle][1], true, true, true);
				o.str(")");
			}
		}
		o.line(";");
		if (cycle == 0) {
			// A second cycle reads this wrapped texel as its combined input. In a one-cycle
			// program the next wrap, which has the same period of 2.02, undoes it: 1.5 becomes
			// -0.52 and then 1.5 again.
			o.line("    texel = WRAP(texel, -1.01, 1.01);");
		}
	}
	// Values slightly out of range survive to be clamped, while larger ones wrap: 1.2 stays and
	// clamps to 1, but 1.6 becomes -0.42 and clamps to 0.
	o.line("    texel = WRAP(texel, -0.51, 1.51);");
	o.line("    texel = clamp(texel, 0.0, 1.0);");

	if (cc->opt_fog) {
		o.line(cc->opt_alpha ? "    texel = vec4(mix(texel.rgb, vFog.rgb, vFog.a), texel.a);"
							 : "    texel = mix(texel, vFog.rgb, vFog.a);");
	}
	if (cc->opt_alpha_from_fog && cc->opt_alpha) {
		// Comes after the fog blend and before the tests below, which therefore judge the fog's
		// alpha instead of the combiner's.
		o.line("    texel.a = vFog.a;");
	}
	if (cc->opt_texture_edge && cc->opt_alpha) {
		o.line("    if (texel.a > 0.19) texel.a = 1.0; else discard;");
	}
	if (cc->opt_noise && cc->opt_alpha) {
		// The floor gives 1 only where the random value plus alpha reaches 1, and 0 elsewhere, so
		// an alpha of 0.25 keeps roughly a quarter of the pixels.
		o.line("    texel.a *= floor(clamp(random(vec3(floor(gl_FragCoord.xy * noise_scale), float(frame_count))) + "
			   "texel.a, 0.0, 1.0));");
	}
	if (cc->opt_grayscale) {
		o.line("    float intensity = (texel.r + texel.g + texel.b) / 3.0;");
		o.line("    vec3 new_texel = vGrayscaleColor.rgb * intensity;");
		// The grayscale colour's alpha is the blend weight: 0 leaves the texel as it was, 1
		// replaces it with the tinted average.
		o.line("    texel.rgb = mix(texel.rgb, new_texel, vGrayscaleColor.a);");
	}
	if (cc->opt_alpha) {
		if (cc->opt_alpha_threshold) {
			// Must come before the invisible option clears alpha; the other way round, a program
			// with both options would discard every fragment. The limit is 0.03125.
			o.line("    if (texel.a < 8.0 / 256.0) discard;");
		}
		if (cc->opt_invisible) {
			o.line("    texel.a = 0.0;");
		}
		o.line("    OUTPUT_COLOR = texel;");
	} else {
		o.line("    OUTPUT_COLOR = vec4(texel, 1.0);");
	}
	o.line("}");
	return o.ok ? o.len : 0;
}
