/*
 * The colour combiner: from a combine mode and option bits to shader ids.
 *
 * A combine mode (packed by GBI_SETCOMBINE) holds, per cycle, the colour
 * selectors a, b, c, d (4, 4, 5 and 3 bits) and the alpha selectors a, b, c,
 * d (3 bits each); cycle 2 lies 28 bits above cycle 1. gfx_generate_cc first
 * simplifies the formula (a vanishing product term, a second cycle that
 * ignores the first, an unused second cycle), then turns each selector into a
 * shader item: zero, one, texel 0 or 1 (colour or alpha), the previous
 * result, noise, or a numbered input whose source (primitive, shade,
 * environment colour ...) the triangles feed per vertex. Inputs are numbered
 * separately for the colour and the alpha half.
 *
 * Combiners are cached by key; the last one is compared first.
 */
#include <map>
#include <string.h>

#include "gfx_pc_internal.h"
#include "system.h"

namespace {

std::map<ColorCombinerKey, ColorCombiner> s_colorCombinerPool;
ColorCombiner *s_prevCombiner;
ColorCombinerKey s_prevKey;

struct InputNumbering {
	uint8_t *mapping;
	int count;
	bool overflowWarned;

	/* The input number behind a source, handing out a new one when needed;
	 * 0 (zero) when all seven are taken. */
	uint8_t number(uint8_t source)
	{
		for (int i = 0; i < count; i++) {
			if (mapping[i] == source) {
				return (uint8_t)(i + 1);
			}
		}
		if (count >= CC_MAX_INPUTS) {
			if (!overflowWarned) {
				overflowWarned = true;
				sysLogPrintf(LOG_WARNING, "R3D: combiner needs more than %d inputs, source %d reads zero",
					CC_MAX_INPUTS, source);
			}
			return SHADER_0;
		}
		mapping[count++] = source;
		return (uint8_t)count;
	}
};

} // namespace

void gfx_generate_cc(struct ColorCombiner *comb, const ColorCombinerKey &key)
{
	const bool is_2cyc = (key.options & SHADER_OPT_2CYC) != 0;
	uint8_t c[2][4];  // colour selectors per cycle
	uint8_t ca[2][4]; // alpha selectors per cycle

	for (int i = 0; i < 2; i++) {
		uint32_t cm = (uint32_t)(key.combine_mode >> (28 * i));
		if (i == 1 && !is_2cyc) {
			c[1][0] = c[1][1] = c[1][2] = c[1][3] = 31;
			ca[1][0] = ca[1][1] = ca[1][2] = ca[1][3] = 7;
			continue;
		}
		c[i][0] = (uint8_t)(cm & 0xf);
		c[i][1] = (uint8_t)((cm >> 4) & 0xf);
		c[i][2] = (uint8_t)((cm >> 8) & 0x1f);
		c[i][3] = (uint8_t)((cm >> 13) & 7);
		ca[i][0] = (uint8_t)((cm >> 16) & 7);
		ca[i][1] = (uint8_t)((cm >> 19) & 7);
		ca[i][2] = (uint8_t)((cm >> 22) & 7);
		ca[i][3] = (uint8_t)((cm >> 25) & 7);
		// Values beyond the selector ranges mean zero.
		for (int j = 0; j < 2; j++) {
			if (c[i][j] >= 8) {
				c[i][j] = 31;
			}
		}
		if (c[i][2] >= 16) {
			c[i][2] = 31;
		}
		if (c[i][3] == 7) {
			c[i][3] = 31;
		}
		// A product term that vanishes.
		if (c[i][2] == 31 || c[i][0] == c[i][1]) {
			c[i][0] = c[i][1] = c[i][2] = 31;
		}
		if (ca[i][2] == 7 || ca[i][0] == ca[i][1]) {
			ca[i][0] = ca[i][1] = ca[i][2] = 7;
		}
	}

	if (is_2cyc) {
		// A second cycle that never reads the first makes the first unused.
		if (c[1][0] != 0 && c[1][1] != 0 && c[1][2] != 0 && c[1][3] != 0) {
			c[0][0] = c[0][1] = c[0][2] = c[0][3] = 31;
		}
		if (c[1][2] != 7 && ca[1][0] != 0 && ca[1][1] != 0 && ca[1][3] != 0) {
			ca[0][0] = ca[0][1] = ca[0][2] = ca[0][3] = 7;
		}
	}

	memset(comb->shader_input_mapping, 0, sizeof(comb->shader_input_mapping));
	comb->used_textures[0] = false;
	comb->used_textures[1] = false;
	uint8_t items[2][2][4];

	InputNumbering colorInputs = {comb->shader_input_mapping[0], 0, false};
	for (int i = 0; i < 2; i++) {
		for (int j = 0; j < 4; j++) {
			uint8_t item;
			switch (c[i][j]) {
			case 0: // combined
				item = SHADER_COMBINED;
				break;
			case 1:
				item = SHADER_TEXEL0;
				comb->used_textures[0] = true;
				break;
			case 2:
				item = SHADER_TEXEL1;
				comb->used_textures[1] = true;
				break;
			case 3:
			case 4:
			case 5:
			case 10:
			case 11:
			case 12:
			case 13:
			case 14:
				item = colorInputs.number(c[i][j]);
				break;
			case 6:
				item = SHADER_1;
				break;
			case 7:
				item = SHADER_NOISE;
				break;
			case 8:
				item = SHADER_TEXEL0A;
				comb->used_textures[0] = true;
				break;
			case 9:
				item = SHADER_TEXEL1A;
				comb->used_textures[1] = true;
				break;
			case 31:
				item = SHADER_0;
				break;
			default:
				sysLogPrintf(LOG_WARNING, "Unsupported ccmux: %d", c[i][j]);
				item = SHADER_0;
				break;
			}
			items[i][0][j] = item;
		}
	}

	InputNumbering alphaInputs = {comb->shader_input_mapping[1], 0, false};
	for (int i = 0; i < 2; i++) {
		for (int j = 0; j < 4; j++) {
			uint8_t item;
			switch (ca[i][j]) {
			case 0: // combined alpha, or the level-of-detail fraction as C
				item = j == 2 ? alphaInputs.number(13) : (uint8_t)SHADER_COMBINED;
				break;
			case 1:
				item = SHADER_TEXEL0;
				comb->used_textures[0] = true;
				break;
			case 2:
				item = SHADER_TEXEL1;
				comb->used_textures[1] = true;
				break;
			case 3:
			case 4:
			case 5:
				item = alphaInputs.number(ca[i][j]);
				break;
			case 6: // one, or the primitive level-of-detail fraction as C
				item = j == 2 ? alphaInputs.number(6) : (uint8_t)SHADER_1;
				break;
			default:
				item = SHADER_0;
				break;
			}
			items[i][1][j] = item;
		}
	}

	comb->shader_id0 = 0;
	for (int i = 0; i < 2; i++) {
		for (int k = 0; k < 2; k++) {
			for (int j = 0; j < 4; j++) {
				comb->shader_id0 |= (uint64_t)items[i][k][j] << ((i * 8 + k * 4 + j) * 4);
			}
		}
	}
	comb->shader_id1 = (uint32_t)key.options;
}

void gfx_cc_get_features(uint64_t shader_id0, uint32_t shader_id1, struct CCFeatures *cc_features)
{
	memset(cc_features, 0, sizeof(*cc_features));
	for (int i = 0; i < 2; i++) {
		for (int k = 0; k < 2; k++) {
			for (int j = 0; j < 4; j++) {
				cc_features->c[i][k][j] = (uint8_t)((shader_id0 >> ((i * 8 + k * 4 + j) * 4)) & 0xf);
			}
		}
	}
	cc_features->opt_alpha = (shader_id1 & SHADER_OPT_ALPHA) != 0;
	cc_features->opt_fog = (shader_id1 & SHADER_OPT_FOG) != 0;
	cc_features->opt_texture_edge = (shader_id1 & SHADER_OPT_TEXTURE_EDGE) != 0;
	cc_features->opt_noise = (shader_id1 & SHADER_OPT_NOISE) != 0;
	cc_features->opt_2cyc = (shader_id1 & SHADER_OPT_2CYC) != 0;
	cc_features->opt_alpha_threshold = (shader_id1 & SHADER_OPT_ALPHA_THRESHOLD) != 0;
	cc_features->opt_invisible = (shader_id1 & SHADER_OPT_INVISIBLE) != 0;
	cc_features->opt_grayscale = (shader_id1 & SHADER_OPT_GRAYSCALE) != 0;
	cc_features->opt_blur = (shader_id1 & SHADER_OPT_BLUR) != 0;
	cc_features->opt_alpha_from_fog = (shader_id1 & SHADER_OPT_ALPHA_FROM_FOG) != 0;
	cc_features->clamp[0][0] = (shader_id1 & SHADER_OPT_TEXEL0_CLAMP_S) != 0;
	cc_features->clamp[0][1] = (shader_id1 & SHADER_OPT_TEXEL0_CLAMP_T) != 0;
	cc_features->clamp[1][0] = (shader_id1 & SHADER_OPT_TEXEL1_CLAMP_S) != 0;
	cc_features->clamp[1][1] = (shader_id1 & SHADER_OPT_TEXEL1_CLAMP_T) != 0;

	for (int i = 0; i < 2; i++) {
		for (int k = 0; k < 2; k++) {
			for (int j = 0; j < 4; j++) {
				uint8_t item = cc_features->c[i][k][j];
				if (item >= SHADER_INPUT_1 && item <= SHADER_INPUT_7 && item > cc_features->num_inputs) {
					cc_features->num_inputs = item;
				}
				if (item == SHADER_TEXEL0 || item == SHADER_TEXEL0A) {
					cc_features->used_textures[0] = true;
				}
				if (item == SHADER_TEXEL1 || item == SHADER_TEXEL1A) {
					cc_features->used_textures[1] = true;
				}
			}
		}
	}

	for (int i = 0; i < 2; i++) {
		for (int k = 0; k < 2; k++) {
			const uint8_t *c = cc_features->c[i][k];
			cc_features->do_single[i][k] = c[2] == SHADER_0;
			cc_features->do_multiply[i][k] = c[1] == SHADER_0 && c[3] == SHADER_0;
			cc_features->do_mix[i][k] = c[1] == c[3];
		}
		cc_features->color_alpha_same[i] =
			((shader_id0 >> (i * 32)) & 0xffff) == ((shader_id0 >> (i * 32 + 16)) & 0xffff);
	}
}

struct ColorCombiner *gfx_lookup_or_create_color_combiner(const ColorCombinerKey &key)
{
	if (s_prevCombiner && s_prevKey == key) {
		return s_prevCombiner;
	}
	auto it = s_colorCombinerPool.find(key);
	if (it == s_colorCombinerPool.end()) {
		gfx_flush();
		it = s_colorCombinerPool.emplace(key, ColorCombiner{}).first;
		gfx_generate_cc(&it->second, key);
	}
	s_prevCombiner = &it->second;
	s_prevKey = key;
	return s_prevCombiner;
}

void gfx_cc_pool_clear(void)
{
	gfx_tri_state_forget();
	s_colorCombinerPool.clear();
	s_prevCombiner = nullptr;
	s_prevKey = {};
}

size_t gfx_cc_pool_size(void)
{
	return s_colorCombinerPool.size();
}
