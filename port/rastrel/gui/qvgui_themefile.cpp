/*
 * Theme files: reading "theme.json" into a theme_def and applying it.
 *
 * The reader has a tokenizer of its own working in place on the text:
 * strings are the raw text between quotes (a backslash keeps the next
 * character inside, nothing is decoded), numbers have no exponent, and
 * true, false and null are told by their first letter. Malformed text never
 * fails a parse that began with an object: reading stops at the first
 * structural surprise and what was read stays. Inside the flat objects
 * ("palette", "scanline" and the like) every value is one scalar token; an
 * object or an array there is passed over whole.
 *
 * Defaults of an object or array entry are set when it opens; an object the
 * text leaves out keeps its fields at zero and its has_ flag at 0. Applying
 * adds nine-slices and effects by id and never removes those of an earlier
 * theme.
 *
 * Index:
 *   [SECTION] tokenizer
 *   [SECTION] values
 *   [SECTION] parser
 *   [SECTION] applying and loading
 */
#include "qvgui_themefile.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fs.h"
#include "prefs.h"
#include "qvgui_fontmgr.h"
#include "qvgui_nineslice.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "system.h"

// [SECTION] tokenizer

namespace {

enum TokType { T_LBRACE, T_RBRACE, T_LBRACK, T_RBRACK, T_COLON, T_COMMA, T_STRING, T_NUMBER, T_TRUE, T_FALSE,
	T_NULL, T_END, T_ERROR };

struct Tok {
	TokType type;
	const char *s; // strings: the first character inside the quotes; numbers: the first character
	size_t n;
};

bool s_hex(char c)
{
	return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool s_digit(char c)
{
	return c >= '0' && c <= '9';
}

Tok jnext(const char **pp)
{
	const char *p = *pp;
	while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
		p++;
	}
	Tok t{T_END, p, 0};
	const char c = *p;
	if (!c) {
		*pp = p;
		return t;
	}
	switch (c) {
	case '{': t.type = T_LBRACE; p++; break;
	case '}': t.type = T_RBRACE; p++; break;
	case '[': t.type = T_LBRACK; p++; break;
	case ']': t.type = T_RBRACK; p++; break;
	case ':': t.type = T_COLON; p++; break;
	case ',': t.type = T_COMMA; p++; break;
	case '"': {
		p++;
		t.type = T_STRING;
		t.s = p;
		while (*p && *p != '"') {
			if (*p == '\\' && p[1]) {
				p++;
			}
			p++;
		}
		t.n = (size_t)(p - t.s);
		if (*p == '"') {
			p++;
		}
		break;
	}
	default:
		if (c == 't' || c == 'f' || c == 'n') {
			t.type = c == 't' ? T_TRUE : c == 'f' ? T_FALSE : T_NULL;
			while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) {
				p++;
			}
		} else if (c == '0' && (p[1] == 'x' || p[1] == 'X') && s_hex(p[2])) {
			t.type = T_NUMBER;
			p += 2;
			while (s_hex(*p)) {
				p++;
			}
		} else if (s_digit(c) || (c == '-' && s_digit(p[1]))) {
			t.type = T_NUMBER;
			p++;
			while (s_digit(*p)) {
				p++;
			}
			if (*p == '.' && s_digit(p[1])) {
				p++;
				while (s_digit(*p)) {
					p++;
				}
			}
		} else {
			t.type = T_ERROR;
			p++;
		}
		t.n = (size_t)(p - t.s);
		break;
	}
	*pp = p;
	return t;
}

// Skips the rest of a value whose first token is t: an object or array by counting its own kind of bracket.
void s_skipRest(const char **pp, const Tok &t)
{
	if (t.type != T_LBRACE && t.type != T_LBRACK) {
		return;
	}
	const TokType open = t.type, close = t.type == T_LBRACE ? T_RBRACE : T_RBRACK;
	s32 depth = 1;
	while (depth > 0) {
		const Tok n = jnext(pp);
		if (n.type == T_END || n.type == T_ERROR) {
			return;
		}
		depth += n.type == open ? 1 : n.type == close ? -1 : 0;
	}
}

// [SECTION] values

void s_copy(char *dst, size_t cap, const Tok &t)
{
	const size_t n = t.n < cap - 1 ? t.n : cap - 1;
	memcpy(dst, t.s, n);
	dst[n] = '\0';
}

bool s_is(const Tok &t, const char *word)
{
	return t.type == T_STRING && strlen(word) == t.n && memcmp(t.s, word, t.n) == 0;
}

f64 s_number(const Tok &t)
{
	// The token's own text: a number followed by an exponent is read without it.
	char buf[64];
	const size_t n = t.n < sizeof(buf) - 1 ? t.n : sizeof(buf) - 1;
	memcpy(buf, t.s, n);
	buf[n] = '\0';
	return strtod(buf, nullptr);
}

s32 s_int(const Tok &t)
{
	// Truncated toward zero, held to the 32-bit range.
	const f64 v = s_number(t);
	if (v != v) {
		return 0;
	}
	return v <= -2147483648.0 ? (s32)0x80000000 : v >= 2147483647.0 ? 0x7fffffff : (s32)v;
}

// RRGGBBAA: up to eight hex digits, stopping at the first other character.
u32 s_colour(const Tok &t)
{
	u32 v = 0;
	for (size_t i = 0; i < t.n && i < 8 && s_hex(t.s[i]); i++) {
		const char c = t.s[i];
		v = v << 4 | (u32)(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
	}
	return v;
}

void s_setColour(u32 *dst, const Tok &v)
{
	if (v.type == T_STRING) {
		*dst = s_colour(v);
	}
}

void s_setFloat(f32 *dst, const Tok &v)
{
	if (v.type == T_NUMBER) {
		*dst = (f32)s_number(v);
	}
}

void s_setInt(s32 *dst, const Tok &v)
{
	if (v.type == T_NUMBER) {
		*dst = s_int(v);
	}
}

void s_setText(char *dst, size_t cap, const Tok &v)
{
	if (v.type == T_STRING) {
		s_copy(dst, cap, v);
	}
}

s32 s_mode(const Tok &v)
{
	return s_is(v, "tile") ? 1 : 0;
}

s32 s_blend(const Tok &v)
{
	return s_is(v, "screen") ? 2 : s_is(v, "additive") ? 1 : 0;
}

const char *const s_PaletteNames[THEME_PALETTE_WORDS] = {"dialog_border1", "dialog_titlebg", "dialog_border2",
	"dialog_titlefg", "dialog_bodybg", "unused14", "item_unfocused", "item_disabled", "item_focused_inner",
	"checkbox_checked", "item_focused_outer", "listgroup_headerbg", "listgroup_headerfg", "unused34", "unused38",
	"toolbar_tint", "text_positive", "text_warning", "button_hover", "button_active", "title_glow", "tint_success",
	"tint_danger", "tint_info"};

const struct {
	const char *name;
	s32 word;
} s_PaletteAliases[] = {{"toolbarTint", 15}, {"textPositive", 16}, {"textWarning", 17}, {"buttonHover", 18},
	{"buttonActive", 19}, {"titleGlow", 20}, {"tintSuccess", 21}, {"tintDanger", 22}, {"tintInfo", 23},
	{"checkmark", 9}, {"checkMark", 9}};

s32 s_paletteWord(const Tok &key)
{
	for (s32 i = 0; i < THEME_PALETTE_WORDS; i++) {
		if (s_is(key, s_PaletteNames[i])) {
			return i;
		}
	}
	for (const auto &a : s_PaletteAliases) {
		if (s_is(key, a.name)) {
			return a.word;
		}
	}
	return -1;
}

// [SECTION] parser

/*
 * One flat object after its opening brace: each member a key, a colon and one scalar token handed to
 * member(key, value). It ends at its closing brace or at any token that is neither a key nor a comma.
 */
template <typename F>
void s_flatObject(const char **pp, F member)
{
	for (;;) {
		const Tok k = jnext(pp);
		if (k.type == T_COMMA) {
			continue;
		}
		if (k.type != T_STRING) {
			return;
		}
		if (jnext(pp).type != T_COLON) {
			return;
		}
		const Tok v = jnext(pp);
		if (v.type == T_LBRACE || v.type == T_LBRACK) {
			s_skipRest(pp, v); // not a scalar: passed over whole
			continue;
		}
		if (v.type == T_END || v.type == T_ERROR) {
			return;
		}
		member(k, v);
	}
}

// An array of objects after its opening bracket: up to max entries opened with open() and filled by member().
template <typename O, typename F>
void s_objectArray(const char **pp, s32 max, s32 *count, O open, F member)
{
	for (;;) {
		const Tok t = jnext(pp);
		if (t.type == T_COMMA) {
			continue;
		}
		if (t.type != T_LBRACE) {
			return;
		}
		if (*count >= max) {
			s_skipRest(pp, t); // surplus entries are skipped whole
			continue;
		}
		const s32 i = (*count)++;
		open(i);
		s_flatObject(pp, [&](const Tok &k, const Tok &v) { member(i, k, v); });
	}
}

void s_member(const char **pp, const Tok &key, const Tok &v, theme_def *d)
{
	if (s_is(key, "name")) {
		s_setText(d->name, sizeof(d->name), v);
	} else if (s_is(key, "author")) {
		s_setText(d->author, sizeof(d->author), v);
	} else if (s_is(key, "version")) {
		s_setText(d->version, sizeof(d->version), v);
	} else if (s_is(key, "soundPack")) {
		s_setText(d->sound_pack, sizeof(d->sound_pack), v);
	} else if (s_is(key, "menuStyle") || s_is(key, "chromeStyle")) {
		s_setText(d->bundle_chrome_id, sizeof(d->bundle_chrome_id), v);
	} else if (s_is(key, "font")) {
		s_setText(d->bundle_font_id, sizeof(d->bundle_font_id), v);
	} else if (s_is(key, "palette") && v.type == T_LBRACE) {
		d->has_palette = 1;
		memset(d->palette, 0, sizeof(d->palette));
		s_flatObject(pp, [&](const Tok &k, const Tok &val) {
			const s32 w = s_paletteWord(k);
			if (w >= 0) {
				s_setColour(&d->palette[w], val);
			}
		});
		return;
	} else if (s_is(key, "textures") && v.type == T_LBRACE) {
		s_flatObject(pp, [&](const Tok &k, const Tok &val) {
			if (d->num_textures < THEME_MAX_TEXTURES && val.type == T_STRING) {
				theme_tex_override &o = d->textures[d->num_textures++];
				s_copy(o.slot, sizeof(o.slot), k);
				s_copy(o.path, sizeof(o.path), val);
			}
		});
		return;
	} else if (s_is(key, "scanline") && v.type == T_LBRACE) {
		d->has_scanline = 1;
		d->scanline_enabled = 1;
		d->scanline_alpha = 0.8f;
		d->scanline_interval = 2;
		s_flatObject(pp, [&](const Tok &k, const Tok &val) {
			if (s_is(k, "enabled")) {
				d->scanline_enabled = val.type == T_TRUE;
			} else if (s_is(k, "alpha")) {
				s_setFloat(&d->scanline_alpha, val);
			} else if (s_is(k, "interval")) {
				s_setInt(&d->scanline_interval, val);
			}
		});
		return;
	} else if (s_is(key, "textGlow") && v.type == T_LBRACE) {
		d->has_glow = 1;
		d->glow_enabled = 1;
		d->glow_intensity = 0.6f;
		d->glow_color = 0x0080FFFFu;
		s_flatObject(pp, [&](const Tok &k, const Tok &val) {
			if (s_is(k, "enabled")) {
				d->glow_enabled = val.type == T_TRUE;
			} else if (s_is(k, "intensity")) {
				s_setFloat(&d->glow_intensity, val);
			} else if (s_is(k, "color")) {
				s_setColour(&d->glow_color, val);
			}
		});
		return;
	} else if (s_is(key, "fontShadow") && v.type == T_LBRACE) {
		d->has_shadow = 1;
		d->shadow_offset_x = 1;
		d->shadow_offset_y = 1;
		d->shadow_color = 0x000000A0u;
		s_flatObject(pp, [&](const Tok &k, const Tok &val) {
			if (s_is(k, "offsetX")) {
				s_setFloat(&d->shadow_offset_x, val);
			} else if (s_is(k, "offsetY")) {
				s_setFloat(&d->shadow_offset_y, val);
			} else if (s_is(k, "color")) {
				s_setColour(&d->shadow_color, val);
			}
		});
		return;
	} else if (s_is(key, "fontGlow") && v.type == T_LBRACE) {
		d->has_font_glow = 1;
		d->font_glow_radius = 3;
		d->font_glow_intensity = 0.6f;
		d->font_glow_color = 0x0080FFFFu;
		d->font_glow_passes = 2;
		s_flatObject(pp, [&](const Tok &k, const Tok &val) {
			if (s_is(k, "radius")) {
				s_setFloat(&d->font_glow_radius, val);
			} else if (s_is(k, "intensity")) {
				s_setFloat(&d->font_glow_intensity, val);
			} else if (s_is(k, "color")) {
				s_setColour(&d->font_glow_color, val);
			} else if (s_is(k, "passes")) {
				s_setInt(&d->font_glow_passes, val);
			}
		});
		return;
	} else if (s_is(key, "nineslices") && v.type == T_LBRACK) {
		s_objectArray(
				pp, THEME_MAX_NINESLICES, &d->num_nineslices, [&](s32) {},
				[&](s32 i, const Tok &k, const Tok &val) {
					theme_nineslice &n = d->nineslices[i];
					if (s_is(k, "id")) {
						s_setText(n.catalog_id, sizeof(n.catalog_id), val);
					} else if (s_is(k, "left")) {
						s_setInt(&n.left, val);
					} else if (s_is(k, "right")) {
						s_setInt(&n.right, val);
					} else if (s_is(k, "top")) {
						s_setInt(&n.top, val);
					} else if (s_is(k, "bottom")) {
						s_setInt(&n.bottom, val);
					} else if (s_is(k, "edgeMode")) {
						n.edge_tile = s_mode(val);
					} else if (s_is(k, "centerMode")) {
						n.center_tile = s_mode(val);
					}
				});
		return;
	} else if (s_is(key, "caustics") && v.type == T_LBRACK) {
		s_objectArray(
				pp, THEME_MAX_CAUSTICS, &d->num_caustics,
				[&](s32 i) {
					theme_caustic &c = d->caustics[i];
					c.frame_count = 1;
					c.speed = 4;
					c.opacity = 0.5f;
					c.scale = 1;
				},
				[&](s32 i, const Tok &k, const Tok &val) {
					theme_caustic &c = d->caustics[i];
					if (s_is(k, "elementId")) {
						s_setText(c.element_id, sizeof(c.element_id), val);
					} else if (s_is(k, "textureId")) {
						s_setText(c.texture_id, sizeof(c.texture_id), val);
					} else if (s_is(k, "frameCount")) {
						s_setInt(&c.frame_count, val);
					} else if (s_is(k, "speed")) {
						s_setFloat(&c.speed, val);
					} else if (s_is(k, "opacity")) {
						s_setFloat(&c.opacity, val);
					} else if (s_is(k, "scale")) {
						s_setFloat(&c.scale, val);
					} else if (s_is(k, "blendMode")) {
						c.blend_mode = s_blend(val);
					}
				});
		return;
	} else if (s_is(key, "borderEffects") && v.type == T_LBRACK) {
		s_objectArray(
				pp, THEME_MAX_BORDER_EFFECTS, &d->num_border_effects,
				[&](s32 i) {
					theme_border_effect &b = d->border_effects[i];
					b.opacity = 0.5f;
					b.tint_color = 0xFFFFFFFFu;
				},
				[&](s32 i, const Tok &k, const Tok &val) {
					theme_border_effect &b = d->border_effects[i];
					if (s_is(k, "elementId")) {
						s_setText(b.element_id, sizeof(b.element_id), val);
					} else if (s_is(k, "maskTextureId")) {
						s_setText(b.mask_texture_id, sizeof(b.mask_texture_id), val);
					} else if (s_is(k, "opacity")) {
						s_setFloat(&b.opacity, val);
					} else if (s_is(k, "tintColor")) {
						s_setColour(&b.tint_color, val);
					} else if (s_is(k, "scrollX")) {
						s_setFloat(&b.scroll_x, val);
					} else if (s_is(k, "scrollY")) {
						s_setFloat(&b.scroll_y, val);
					} else if (s_is(k, "blendMode")) {
						b.blend_mode = s_blend(val);
					}
				});
		return;
	}
	// Any other key, or a known one with a value of another type: the value is passed over.
	s_skipRest(pp, v);
}

} // namespace

s32 parse_theme_json(const char *src, theme_def *def)
{
	if (!def) {
		return 0;
	}
	memset(def, 0, sizeof(*def));
	if (!src) {
		return 0;
	}
	const char *p = src;
	if (jnext(&p).type != T_LBRACE) {
		return 0;
	}
	for (;;) {
		const Tok k = jnext(&p);
		if (k.type == T_COMMA) {
			continue;
		}
		if (k.type != T_STRING) {
			return 1; // the closing brace, the end of the text, or a surprise: what was read stays
		}
		if (jnext(&p).type != T_COLON) {
			return 1;
		}
		const Tok v = jnext(&p);
		if (v.type == T_END) {
			return 1;
		}
		s_member(&p, k, v, def);
	}
}

// [SECTION] applying and loading

void apply_theme_def(const theme_def *d)
{
	if (!d) {
		return;
	}
	if (d->has_palette) {
		qvguiSetPaletteCustom(d->palette);
		qvguiSetPaletteExtensions(d->palette[15], d->palette[16], d->palette[17], d->palette[18], d->palette[19]);
		qvguiSetPaletteExtensions2(d->palette[20], d->palette[21], d->palette[22], d->palette[23]);
	}
	if (d->has_scanline) {
		qvguiThemeSetScanlineEnabled(d->scanline_enabled);
		qvguiThemeSetScanlineAlpha(d->scanline_alpha);
	}
	if (d->has_glow) {
		if (d->glow_enabled) {
			qvguiThemeSetTextGlow(d->glow_intensity, d->glow_color);
		} else {
			qvguiThemeSetTextGlow(0, 0);
		}
	}
	if (strcmp(d->sound_pack, "default") == 0) {
		qvguiThemeSetSoundPack(0);
	}
	for (s32 i = 0; i < d->num_nineslices && i < THEME_MAX_NINESLICES; i++) {
		const theme_nineslice &n = d->nineslices[i];
		nineslice_def ns = {};
		ns.left = n.left;
		ns.right = n.right;
		ns.top = n.top;
		ns.bottom = n.bottom;
		ns.edge_mode = n.edge_tile != 0;
		ns.center_mode = n.center_tile != 0;
		qvguiNinesliceRegister(n.catalog_id, &ns);
	}
	for (s32 i = 0; i < d->num_caustics && i < THEME_MAX_CAUSTICS; i++) {
		const theme_caustic &c = d->caustics[i];
		caustic_def cd = {};
		memcpy(cd.texture_id, c.texture_id, sizeof(cd.texture_id));
		cd.frame_count = c.frame_count;
		cd.speed = c.speed;
		cd.opacity = c.opacity;
		cd.blend_mode = c.blend_mode;
		cd.scale = c.scale;
		qvguiEffectsSetCaustic(c.element_id, &cd);
	}
	for (s32 i = 0; i < d->num_border_effects && i < THEME_MAX_BORDER_EFFECTS; i++) {
		const theme_border_effect &b = d->border_effects[i];
		border_fx_def bd = {};
		memcpy(bd.mask_texture_id, b.mask_texture_id, sizeof(bd.mask_texture_id));
		bd.opacity = b.opacity;
		bd.blend_mode = b.blend_mode;
		bd.tint_color = b.tint_color;
		bd.scroll_speed_x = b.scroll_x;
		bd.scroll_speed_y = b.scroll_y;
		qvguiEffectsSetBorderFx(b.element_id, &bd);
	}
	if (d->bundle_chrome_id[0]) {
		qvguiThemeSetUiChromeStyleId(d->bundle_chrome_id);
		qvguiThemeSetUiChromeEnabled(1);
		qvguiSetPanelNineSlice(d->bundle_chrome_id);
		qvguiChromeSetEnabled(1);
		sysLogPrintf(LOG_NOTE, "QVGUI theme bundle: menuStyle='%s' applied", d->bundle_chrome_id);
	}
	if (d->bundle_font_id[0]) {
		qvguiFontModSetActiveId(d->bundle_font_id);
		sysLogPrintf(LOG_NOTE, "QVGUI theme bundle: font='%s' applied (restart to take effect)", d->bundle_font_id);
	}
	if (d->has_shadow) {
		const font_shadow_def s = {d->shadow_offset_x, d->shadow_offset_y, d->shadow_color};
		qvguiFontMgrSetShadow(&s);
	}
	if (d->has_font_glow) {
		const font_glow_def g = {d->font_glow_radius, d->font_glow_intensity, d->font_glow_color, d->font_glow_passes};
		qvguiFontMgrSetGlow(&g);
	}
}

s32 qvguiThemeLoadFromFile(const char *filepath)
{
	if (!filepath || !filepath[0]) {
		return 0;
	}
	const s32 size = fsFileSize(filepath);
	if (size > THEME_JSON_MAX) {
		sysLogPrintf(LOG_WARNING, "QVGUI theme loader: '%s' is %d bytes (over %d); not read", filepath, size,
				THEME_JSON_MAX);
		return 0;
	}
	u32 len = 0;
	char *text = (char *)fsFileLoad(filepath, &len);
	if (!text) {
		sysLogPrintf(LOG_WARNING, "QVGUI theme loader: failed to load '%s'", filepath);
		return 0;
	}
	// The file layer ends what it loads with a NUL; a NUL inside the text simply ends it there.
	theme_def *def = (theme_def *)calloc(1, sizeof(theme_def));
	const s32 ok = def && len <= THEME_JSON_MAX && parse_theme_json(text, def);
	free(text);
	if (!ok) {
		sysLogPrintf(LOG_WARNING, "QVGUI theme loader: parse failed for '%s'", filepath);
		free(def);
		return 0;
	}
	apply_theme_def(def);
	sysLogPrintf(LOG_NOTE, "QVGUI theme loader: applied theme from '%s' (%s)", filepath, def->name[0] ? def->name : "unnamed");
	free(def);
	return 1;
}
