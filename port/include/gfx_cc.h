#ifndef QV_GFX_CC_H
#define QV_GFX_CC_H
/*
 * The colour combiner: the console computes each pixel per cycle as
 * (A - B) x C + D, separately for colour and alpha. A triangle's combine mode
 * and option bits form a ColorCombinerKey; the key becomes a compact pair of
 * shader ids (gfx_generate_cc), the ids decode into CCFeatures
 * (gfx_cc_get_features), and the features give the GLSL texts the back-end
 * compiles (gfx_cc_vertex_shader, gfx_cc_fragment_shader).
 *
 * Shader id 0 holds sixteen 4-bit items, item (cycle x 8 + half x 4 + slot)
 * with half 0 colour, 1 alpha and slot 0..3 the a, b, c, d of the formula.
 * Shader id 1 is the options word; bits 8..11 carry the texture clamp mask.
 */
#include <stddef.h>
#include <stdint.h>
#include <compare>

struct ShaderProgram;

/* Item values of shader id 0. */
enum {
	SHADER_0 = 0,
	SHADER_INPUT_1 = 1, /* 1..7: combiner input numbers */
	SHADER_INPUT_7 = 7,
	SHADER_TEXEL0 = 8,
	SHADER_TEXEL0A = 9,
	SHADER_TEXEL1 = 10,
	SHADER_TEXEL1A = 11,
	SHADER_1 = 12,
	SHADER_COMBINED = 13,
	SHADER_NOISE = 14,
};

/* Option bits (the combiner key's options and shader id 1). */
#define SHADER_OPT_ALPHA           (1u << 0)
#define SHADER_OPT_FOG             (1u << 1)
#define SHADER_OPT_TEXTURE_EDGE    (1u << 2)
#define SHADER_OPT_NOISE           (1u << 3)
#define SHADER_OPT_2CYC            (1u << 4)
#define SHADER_OPT_ALPHA_THRESHOLD (1u << 5)
#define SHADER_OPT_INVISIBLE       (1u << 6)
#define SHADER_OPT_GRAYSCALE       (1u << 7)
#define SHADER_OPT_TEXEL0_CLAMP_S  (1u << 8)
#define SHADER_OPT_TEXEL0_CLAMP_T  (1u << 9)
#define SHADER_OPT_TEXEL1_CLAMP_S  (1u << 10)
#define SHADER_OPT_TEXEL1_CLAMP_T  (1u << 11)
#define SHADER_OPT_BLUR            (1u << 12)
#define SHADER_OPT_ALPHA_FROM_FOG  (1u << 13)

/* Combiner inputs can carry at most seven distinct sources per half. */
#define CC_MAX_INPUTS 7

struct ColorCombinerKey {
	uint64_t combine_mode;
	uint64_t options;
	auto operator<=>(const ColorCombinerKey &) const = default;
};

struct ColorCombiner {
	uint64_t shader_id0;
	uint32_t shader_id1;
	bool used_textures[2];
	struct ShaderProgram *prg[16]; /* by texture clamp mask, filled lazily */
	uint8_t shader_input_mapping[2][CC_MAX_INPUTS]; /* colour row, alpha row: source of input 1..7 */
};

struct CCFeatures {
	uint8_t c[2][2][4]; /* cycle, half, slot */
	bool opt_alpha;
	bool opt_fog;
	bool opt_texture_edge;
	bool opt_noise;
	bool opt_2cyc;
	bool opt_alpha_threshold;
	bool opt_invisible;
	bool opt_grayscale;
	bool opt_blur;
	bool opt_alpha_from_fog;
	bool used_textures[2];
	bool clamp[2][2]; /* texture, S/T */
	int num_inputs;
	bool do_single[2][2];
	bool do_multiply[2][2];
	bool do_mix[2][2];
	bool color_alpha_same[2];
};

// [SECTION] combiners

/* The combiner of a key; generates it (after flushing the batch) when new. */
struct ColorCombiner *gfx_lookup_or_create_color_combiner(const ColorCombinerKey &key);
void gfx_generate_cc(struct ColorCombiner *comb, const ColorCombinerKey &key);
void gfx_cc_get_features(uint64_t shader_id0, uint32_t shader_id1, struct CCFeatures *cc_features);
/* Forgets every combiner (the program texts depend on the filter mode). */
void gfx_cc_pool_clear(void);
size_t gfx_cc_pool_size(void);

// [SECTION] shader texts

/* What the back-end chose at start: the GLSL version number and text
 * ("130", "330 core", "300 es"), OpenGL ES, the three-point filter mode and
 * whether depth clamping is available. */
struct GfxShaderTarget {
	int glsl_version;
	const char *glsl_version_str;
	bool es;
	bool three_point;
	bool depth_clamp;
};

#define GFX_VERTEX_SHADER_MAX 2048
#define GFX_FRAGMENT_SHADER_MAX 8192

/* Write the program texts into buf (zero-terminated); return the length, or 0
 * when the text does not fit. */
size_t gfx_cc_vertex_shader(char *buf, size_t size, const struct CCFeatures *cc, const struct GfxShaderTarget *target);
size_t gfx_cc_fragment_shader(char *buf, size_t size, const struct CCFeatures *cc, const struct GfxShaderTarget *target);

/* The vertex attributes in stream order (the layout the triangles write):
 * names and float counts; returns the count (at most 16). */
struct GfxShaderAttrib {
	char name[32];
	uint8_t size;
};
#define GFX_MAX_ATTRIBS 16
int gfx_cc_vertex_attributes(const struct CCFeatures *cc, struct GfxShaderAttrib out[GFX_MAX_ATTRIBS]);

// [SECTION] program layouts for back-ends that compile nothing

/* A program as a back-end without a GPU keeps it (the headless back-end,
 * the test recorder, the benchmark's null back-end): its ids, the decoded
 * features and the floats each vertex of its stream carries. Its address
 * serves as the ShaderProgram handle. */
struct GfxProgramLayout {
	uint64_t id0;
	uint32_t id1;
	struct CCFeatures cc;
	int num_floats;
};
void gfx_program_layout_init(struct GfxProgramLayout *layout, uint64_t id0, uint32_t id1);
/* Floats per vertex of the stream the triangles write for the ids. */
int gfx_program_layout_floats(uint64_t id0, uint32_t id1);
/* shader_get_info of such a back-end: prg is a GfxProgramLayout. */
void gfx_program_layout_info(struct ShaderProgram *prg, uint8_t *num_inputs, bool used_textures[2]);

/* Building blocks of the fragment text. */
const char *shader_item_to_str(uint32_t item, bool with_alpha, bool only_alpha, bool inputs_have_alpha,
	bool hint_single_element);
bool append_formula(char *buf, size_t *len, size_t size, const uint8_t c[4], bool do_single, bool do_multiply,
	bool do_mix, bool with_alpha, bool only_alpha, bool opt_alpha);

#endif
