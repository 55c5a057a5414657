#ifndef QV_QVGUI_THEMEFILE_H
#define QV_QVGUI_THEMEFILE_H
/*
 * Theme files: the "theme.json" of a theme archive or mod folder (schema
 * "qv2.theme.v1"), read into a fixed record and applied to the running
 * GUI. Colours are RRGGBBAA words. Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define THEME_MAX_TEXTURES 16
#define THEME_MAX_NINESLICES 16
#define THEME_MAX_CAUSTICS 8
#define THEME_MAX_BORDER_EFFECTS 8
#define THEME_PALETTE_WORDS 24
/* Theme texts above this size are refused before they are read. */
#define THEME_JSON_MAX (64 * 1024)

typedef struct theme_tex_override {
	char slot[64];
	char path[256];
} theme_tex_override;

typedef struct theme_nineslice {
	char catalog_id[64];
	s32 left, right, top, bottom;
	s32 edge_tile, center_tile;
} theme_nineslice;

typedef struct theme_caustic {
	char element_id[64];
	char texture_id[64];
	s32 frame_count;
	f32 speed;
	f32 opacity;
	s32 blend_mode;
	f32 scale;
} theme_caustic;

typedef struct theme_border_effect {
	char element_id[64];
	char mask_texture_id[64];
	f32 opacity;
	s32 blend_mode;
	u32 tint_color;
	f32 scroll_x, scroll_y;
} theme_border_effect;

typedef struct theme_def {
	char name[128];
	char author[64];
	char version[32];
	u32 palette[THEME_PALETTE_WORDS];
	s32 has_palette;
	theme_tex_override textures[THEME_MAX_TEXTURES];
	s32 num_textures;
	s32 scanline_enabled;
	f32 scanline_alpha;
	s32 scanline_interval;
	s32 has_scanline;
	s32 glow_enabled;
	f32 glow_intensity;
	u32 glow_color;
	s32 has_glow;
	char sound_pack[64];
	char bundle_chrome_id[64];
	char bundle_font_id[64];
	theme_nineslice nineslices[THEME_MAX_NINESLICES];
	s32 num_nineslices;
	theme_caustic caustics[THEME_MAX_CAUSTICS];
	s32 num_caustics;
	theme_border_effect border_effects[THEME_MAX_BORDER_EFFECTS];
	s32 num_border_effects;
	f32 shadow_offset_x, shadow_offset_y;
	u32 shadow_color;
	s32 has_shadow;
	f32 font_glow_radius, font_glow_intensity;
	u32 font_glow_color;
	s32 font_glow_passes;
	s32 has_font_glow;
} theme_def;

/* Fills def from the NUL-terminated text: 1 once it opens with an object (reading stops at the first
 * structural surprise, keeping what was read), 0 when it does not. */
s32 parse_theme_json(const char *src, theme_def *def);
void apply_theme_def(const theme_def *def);
/* Loads, parses and applies a theme file (a path or an archive member "archive::member"); 0 on failure. */
s32 qvguiThemeLoadFromFile(const char *filepath);

#ifdef __cplusplus
}
#endif

#endif
