/*
 * Chrome styles: frame textures drawn as a nine-slice around the dialog
 * body.
 *
 * The list holds at most 32 styles (id = texture and nine-slice catalog
 * id, display name). The built-in "Classic (base-game)" style's 64 x 64
 * frame is generated here; mods add styles through a "mod.json" manifest
 * in their folder. Manifests are outside data: the reader takes the text
 * and its length, never reads past it, refuses a text cut mid-string, and
 * the texture file it names must pass the outside-name check and resolve
 * inside the mod folder. Mod folders are found in four roots (deduplicated
 * by their real paths) without following symbolic links.
 *
 * Index:
 *   [SECTION] tokenizer
 *   [SECTION] manifest
 *   [SECTION] base frame
 *   [SECTION] style list
 *   [SECTION] registration and scans
 */
#include "qvgui_chrome.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config.h"
#include "fs.h"
#include "platform.h"
#include "qvgui_nineslice.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "standin.h"
#include "system.h"

// [SECTION] tokenizer

namespace {

enum CTokType { CT_LBRACE, CT_RBRACE, CT_LBRACK, CT_RBRACK, CT_COLON, CT_COMMA, CT_STRING, CT_NUMBER, CT_TRUE, CT_FALSE,
	CT_NULL, CT_END, CT_ERROR };

// Points into the manifest text: it has no terminator and is valid only while that buffer lives.
// Escapes are left as written.
struct CToken {
	CTokType type;
	const char *s; // strings: the raw text between the quotes
	size_t len;
};

// A cursor that only moves forward, with end one past the last byte. failed is never cleared once
// set, so the loops can stop early and the parser can test it once at the end.
struct CLex {
	const char *p;
	const char *end;
	bool failed; // an error token was met: the manifest is refused
};

// A plain range test: unlike isdigit, it is well defined for a char with a negative value.
bool s_digit(char c)
{
	return c >= '0' && c <= '9';
}

// Takes one token after any white space. At the end of the text it gives CT_END on every further
// call and leaves failed alone, so a text that stops between tokens is judged by the fields read
// so far.
CToken cjsonNext(CLex &lx)
{
	while (lx.p < lx.end && (*lx.p == ' ' || *lx.p == '\t' || *lx.p == '\r' || *lx.p == '\n')) {
		lx.p++;
	}
	if (lx.p >= lx.end) {
		return { CT_END, lx.p, 0 };
	}
	const char *start = lx.p;
	const char c = *lx.p++;
	switch (c) {
	case '{':
		return { CT_LBRACE, start, 1 };
	case '}':
		return { CT_RBRACE, start, 1 };
	case '[':
		return { CT_LBRACK, start, 1 };
	case ']':
		return { CT_RBRACK, start, 1 };
	case ':':
		return { CT_COLON, start, 1 };
	case ',':
		return { CT_COMMA, start, 1 };
	case '"': {
		const char *s = lx.p;
		// A backslash takes the next character with it, so an escaped quote does not close the
		// string. The bytes a\"b before the closing quote give len 4, with the backslash counted.
		while (lx.p < lx.end && *lx.p != '"') {
			if (*lx.p == '\\') {
				if (lx.p + 1 >= lx.end) {
					lx.p = lx.end; // a trailing backslash: the string never ends
					break;
				}
				lx.p++;
			}
			lx.p++;
		}
		if (lx.p >= lx.end) {
			lx.failed = true;
			return { CT_ERROR, start, (size_t)(lx.end - start) };
		}
		const size_t n = (size_t)(lx.p - s);
		lx.p++; // closing quote
		return { CT_STRING, s, n };
	}
	default:
		break;
	}
	// The first character is already consumed. 12.9e3 becomes one token, while a lone '-' is a
	// number token of length 1 that s_int reads as 0.
	if (c == '-' || s_digit(c)) {
		while (lx.p < lx.end && s_digit(*lx.p)) {
			lx.p++;
		}
		// The dot belongs to the number only when a digit follows. In "1." the token is "1", and
		// the dot is met next as an error.
		if (lx.p + 1 < lx.end && *lx.p == '.' && s_digit(lx.p[1])) {
			lx.p++;
			while (lx.p < lx.end && s_digit(*lx.p)) {
				lx.p++;
			}
		}
		if (lx.p < lx.end && (*lx.p == 'e' || *lx.p == 'E')) {
			// Looks ahead through a second pointer, so lx.p stays before the 'e' when no exponent
			// digit follows.
			const char *e = lx.p + 1;
			if (e < lx.end && (*e == '+' || *e == '-')) {
				e++;
			}
			if (e < lx.end && s_digit(*e)) {
				while (e < lx.end && s_digit(*e)) {
					e++;
				}
				lx.p = e;
			}
		}
		return { CT_NUMBER, start, (size_t)(lx.p - start) };
	}
	static const struct {
		const char *word;
		CTokType type;
	} words[] = { { "true", CT_TRUE }, { "false", CT_FALSE }, { "null", CT_NULL } };
	for (const auto &w : words) {
		if (c == w.word[0]) {
			// Recognised by the leading letter; the rest of the word is consumed when present.
			const size_t wl = strlen(w.word);
			size_t i = 1;
			while (i < wl && lx.p < lx.end && *lx.p == w.word[i]) {
				lx.p++;
				i++;
			}
			return { w.type, start, (size_t)(lx.p - start) };
		}
	}
	lx.failed = true;
	return { CT_ERROR, start, 1 };
}

// Compares raw bytes, so a key spelled with escapes does not match. A token that is not a string
// never matches, which lets callers test values without checking the type first.
bool s_is(const CToken &t, const char *text)
{
	return t.type == CT_STRING && t.len == strlen(text) && memcmp(t.s, text, t.len) == 0;
}

// Longer text is cut to cap - 1 bytes without notice: a 64-byte field keeps 63. cap must be at
// least 1, since cap - 1 would wrap at zero.
void s_copy(const CToken &t, char *dst, size_t cap)
{
	const size_t n = t.len < cap - 1 ? t.len : cap - 1;
	memcpy(dst, t.s, n);
	dst[n] = '\0';
}

// Base-10 integer of a number token (12.9 reads 12); other tokens keep the value.
void s_int(const CToken &t, s32 *v)
{
	if (t.type != CT_NUMBER) {
		return;
	}
	// strtoll needs a terminator, which the token lacks. It stops at the first non-digit after the
	// sign, so 1e3 reads 1, and it saturates on overflow before the clamp to s32.
	char buf[32];
	const size_t n = t.len < sizeof(buf) - 1 ? t.len : sizeof(buf) - 1;
	memcpy(buf, t.s, n);
	buf[n] = '\0';
	const long long x = strtoll(buf, nullptr, 10);
	*v = x > INT_MAX ? INT_MAX : (x < INT_MIN ? INT_MIN : (s32)x);
}

// Skips a value whose first token is t (a whole object or array by counting its bracket kind).
void s_skip(CLex &lx, const CToken &t)
{
	// A scalar is a single token that the caller has already read, so nothing is left to consume.
	if (t.type != CT_LBRACE && t.type != CT_LBRACK) {
		return;
	}
	// Counting replaces recursion, so deep nesting costs no stack. For [1,[2]] the depth goes 1,
	// 2, 1, 0. Brackets inside strings do not count because a string is one token.
	const CTokType open = t.type, close = t.type == CT_LBRACE ? CT_RBRACE : CT_RBRACK;
	s32 depth = 1;
	while (depth > 0) {
		const CToken n = cjsonNext(lx);
		if (n.type == CT_END || n.type == CT_ERROR) {
			return;
		}
		depth += n.type == open ? 1 : (n.type == close ? -1 : 0);
	}
}

// [SECTION] manifest

// Calls member(key token, value token) for each member of an object whose '{' was read.
template <typename F> void s_object(CLex &lx, F member)
{
	// Commas are passed over wherever a key may stand, so doubled or trailing ones are accepted.
	// The closing '}' is consumed here and ends the loop as a token that is not a string.
	for (;;) {
		const CToken k = cjsonNext(lx);
		if (k.type == CT_COMMA) {
			continue;
		}
		if (k.type != CT_STRING) {
			return;
		}
		if (cjsonNext(lx).type != CT_COLON) {
			return;
		}
		// member gets only the first token of the value and must consume the rest of an object or
		// array. Otherwise the next key would be read from inside that value.
		member(k, cjsonNext(lx));
		if (lx.failed) {
			return;
		}
	}
}

// Calls element() for each object of an array whose '[' was read.
template <typename F> void s_arrayOfObjects(CLex &lx, F element)
{
	for (;;) {
		const CToken e = cjsonNext(lx);
		if (e.type == CT_COMMA) {
			continue;
		}
		if (e.type != CT_LBRACE || lx.failed) {
			return;
		}
		// The '{' is already read, which is the state s_object expects. element must consume up to
		// and including the matching '}'.
		element();
	}
}

// Sides that the object does not name keep the value they had.
void s_insets(CLex &lx, const CToken &v, s32 *top, s32 *bottom, s32 *left, s32 *right)
{
	if (v.type != CT_LBRACE) {
		s_skip(lx, v);
		return;
	}
	s_object(lx, [&](const CToken &k, const CToken &val) {
		if (s_is(k, "top")) {
			s_int(val, top);
		} else if (s_is(k, "bottom")) {
			s_int(val, bottom);
		} else if (s_is(k, "left")) {
			s_int(val, left);
		} else if (s_is(k, "right")) {
			s_int(val, right);
		} else {
			s_skip(lx, val);
		}
	});
}

void s_nineslice(CLex &lx, QvguiChromeManifest *m)
{
	// Works on a copy, so an element meant for another texture leaves the manifest untouched.
	// Starting from the stored values lets a later matching element add to an earlier one.
	QvguiChromeNineSlice ns = m->nineslice;
	s_object(lx, [&](const CToken &k, const CToken &v) {
		static const char *const modes[] = { "top_mode", "bottom_mode", "left_mode", "right_mode" };
		// Must stay in the same order as modes, because one index picks both the key and its
		// field. The pointers lead into the local copy.
		s32 *const modeFields[] = { &ns.top_tile, &ns.bottom_tile, &ns.left_tile, &ns.right_tile };
		if (s_is(k, "id")) {
			if (v.type == CT_STRING) {
				s_copy(v, ns.id, sizeof(ns.id));
			}
			return;
		}
		if (s_is(k, "src_inset")) {
			s_insets(lx, v, &ns.src_top, &ns.src_bottom, &ns.src_left, &ns.src_right);
			return;
		}
		if (s_is(k, "dst_corner_px")) {
			ns.has_split = 1;
			s_insets(lx, v, &ns.dst_top, &ns.dst_bottom, &ns.dst_left, &ns.dst_right);
			return;
		}
		for (s32 i = 0; i < 4; i++) {
			if (s_is(k, modes[i])) {
				// One edge key is enough to set the flag. Edges not named stay 0, the same as any
				// value other than "tile".
				ns.has_per_edge_mode = 1;
				*modeFields[i] = s_is(v, "tile") ? 1 : 0;
				s_skip(lx, v);
				return;
			}
		}
		if (s_is(k, "center_mode")) {
			ns.center_tile = s_is(v, "tile") ? 1 : 0;
		}
		// Reached by center_mode as well as by unknown keys. It does nothing for a string but
		// steps over an object or array given in its place.
		s_skip(lx, v);
	});
	if (!m->texId[0] && ns.id[0]) {
		snprintf(m->texId, sizeof(m->texId), "%s", ns.id);
	}
	// An element without an id is taken as belonging to the texture. With texture "a", an element
	// with id "b" is dropped here.
	if (!ns.id[0] || !m->texId[0] || strcmp(ns.id, m->texId) == 0) {
		m->nineslice = ns;
		m->hasNineSlice = 1;
	}
}

// Collects id and file in either order and stores them only as a pair. The first complete entry
// wins, since later ones find texId set.
void s_textures(CLex &lx, QvguiChromeManifest *m)
{
	char id[64] = "", file[256] = "";
	s_object(lx, [&](const CToken &k, const CToken &v) {
		if (s_is(k, "id") && v.type == CT_STRING) {
			s_copy(v, id, sizeof(id));
		} else if (s_is(k, "file") && v.type == CT_STRING) {
			s_copy(v, file, sizeof(file));
		} else {
			s_skip(lx, v);
		}
	});
	if (id[0] && file[0] && !m->texId[0]) {
		// Copies the whole local buffers, so texId and texFile must be at least 64 and 256 bytes
		// long.
		memcpy(m->texId, id, sizeof(id));
		memcpy(m->texFile, file, sizeof(file));
	}
}

} // namespace

// Returns 1 for a usable chrome manifest. After a 0, out may hold fields read before the refusal,
// so callers must not use it. Text after the outermost '}' is not looked at.
s32 qvguiChromeParseManifest(const char *text, size_t len, QvguiChromeManifest *out)
{
	if (!out) {
		return 0;
	}
	memset(out, 0, sizeof(*out));
	if (!text || len > QVGUI_CHROME_MANIFEST_MAX) {
		return 0;
	}
	CLex lx = { text, text + len, false };
	if (cjsonNext(lx).type != CT_LBRACE) {
		return 0;
	}
	s_object(lx, [&](const CToken &k, const CToken &v) {
		if (s_is(k, "name")) {
			if (v.type == CT_STRING) {
				s_copy(v, out->name, sizeof(out->name));
			}
		} else if (s_is(k, "tags") && v.type == CT_LBRACK) {
			// Commas come through here as tokens too, and s_skip ignores them. Nested arrays are
			// stepped over whole, so ["a",["chrome"]] does not set the tag.
			for (;;) {
				const CToken e = cjsonNext(lx);
				if (e.type == CT_RBRACK || e.type == CT_END || e.type == CT_ERROR) {
					break;
				}
				if (s_is(e, "chrome")) {
					out->hasChromeTag = 1;
				}
				s_skip(lx, e);
			}
		} else if (s_is(k, "components") && v.type == CT_LBRACE) {
			s_object(lx, [&](const CToken &ck, const CToken &cv) {
				if (s_is(ck, "textures") && cv.type == CT_LBRACK) {
					s_arrayOfObjects(lx, [&] { s_textures(lx, out); });
				} else if (s_is(ck, "nineslice") && cv.type == CT_LBRACK) {
					s_arrayOfObjects(lx, [&] { s_nineslice(lx, out); });
				} else {
					s_skip(lx, cv);
				}
			});
		} else {
			s_skip(lx, v);
		}
	});
	// Checked even when each required field was already read: one bad token before the closing
	// brace refuses the manifest.
	if (lx.failed) {
		return 0;
	}
	// The name is not required, because folder registration has fallbacks for it.
	return out->hasChromeTag && out->texId[0] && out->texFile[0] && out->hasNineSlice ? 1 : 0;
}

// [SECTION] base frame

static u8 s_byte(double v)
{
	// The noise in the frame centre can push a channel slightly below zero, and converting a
	// negative double to u8 is undefined. The result is truncated: 0.62 gives 158.
	v = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
	return (u8)(v * 255.0);
}

// Fills rows from the top with no padding, so out must hold 64 x 64 x 4 = 16384 bytes. The same
// pixels come out on each call.
void qvguiChromeGenerateFrameBgra(u8 *out)
{
	if (!out) {
		return;
	}
	const s32 n = QVGUI_CHROME_FRAME_SIZE;
	for (s32 y = 0; y < n; y++) {
		for (s32 x = 0; x < n; x++) {
			// Distances to the nearest side, counted from 0: x = 60 gives 3. m is the distance to
			// the nearest of the four edges.
			const s32 dx = x < n - 1 - x ? x : n - 1 - x;
			const s32 dy = y < n - 1 - y ? y : n - 1 - y;
			const s32 m = dx < dy ? dx : dy;
			// Stays in force for the plain band where m is 8 to 15 and for the inner part of the
			// corners, where d is at most 7.
			double r = 0, g = 0, b = 0.184, a = 0.62; // base
			if (dx <= 15 && dy <= 15) {
				// Each corner is an arc around a point 15 pixels in from both sides, hence 63 - 15
				// = 48 on the far side. Pixel (0,0) has d of about 21.2 and becomes transparent.
				const double cx = x <= 15 ? 15 : 48, cy = y <= 15 ? 15 : 48;
				const double d = sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
				if (d > 16) {
					r = g = b = a = 0;
				} else if (d > 12) {
					double t = (15 - d) / 3;
					t = t < 0 ? 0 : (t > 1 ? 1 : t);
					r = (1 - t) * 0.56 * 0.6;
					g = 0.941 + (1 - t) * 0.059 * 0.6;
					b = 1;
					// Alpha fades over the last pixel of the radius to smooth the arc: d = 15.5
					// gives 0.43.
					a = 16 - d > 1 ? 0.86 : (16 - d) * 0.86;
				} else if (d > 7) {
					// Continues the straight edge's fade around the corner: d = 12 matches m = 3,
					// where t is 0, and d = 7 would match m = 8, where t is 1.
					double t = (12 - d) / 5;
					t = t < 0 ? 0 : (t > 1 ? 1 : t);
					r = 0;
					g = (1 - t) * 0.376;
					b = (1 - t) * 0.749 + t * 0.184;
					a = (1 - 0.3 * t) * 0.62;
				}
			} else if (m <= 2) {
				// Top and left get the stronger highlight. At m = 0 the factor is 0.7 there and
				// 0.3 on the other sides. The 3.0 keeps the division from being an integer one.
				const double s = (1 - m / 3.0) * ((x <= 2 || y <= 2) ? 0.7 : 0.3);
				r = 0.56 * s;
				g = 0.941 + 0.059 * s;
				b = 1;
				a = 0.86;
			} else if (m <= 7) {
				const double t = (m - 3) / 5.0;
				r = 0;
				g = (1 - t) * 0.376;
				b = (1 - t) * 0.749 + 0.184 * t;
				a = (1 - 0.3 * t) * 0.62;
			} else if (m > 15) {
				// A hash of the coordinates stands in for a random source. Unsigned arithmetic
				// wraps by definition, and one byte of the result is scaled to between -0.01 and
				// 0.01.
				u32 h = (u32)x * 7919u + (u32)y * 6271u + 0xA5A5A5A5u;
				h ^= h << 13;
				h ^= h >> 17;
				h ^= h << 5;
				const double noise = (((h >> 16) & 0xFF) / 255.0 - 0.5) * 0.02;
				r = g = noise;
				b = 0.184 + noise;
				a = 0.62;
			}
			u8 *p = out + ((size_t)y * n + x) * 4;
			p[0] = s_byte(b);
			p[1] = s_byte(g);
			p[2] = s_byte(r);
			p[3] = s_byte(a);
		}
	}
}

// The 16-pixel insets cover exactly the corner squares the generator draws (dx and dy up to 15).
// The edge tile flags stay 0 from the memset, so only the centre tiles.
void qvguiChromeBaseNineSlice(QvguiChromeNineSlice *out)
{
	if (!out) {
		return;
	}
	memset(out, 0, sizeof(*out));
	snprintf(out->id, sizeof(out->id), "%s", QVGUI_CHROME_BASE_ID);
	out->src_top = out->src_bottom = out->src_left = out->src_right = 16;
	out->dst_top = out->dst_bottom = out->dst_left = out->dst_right = 16;
	out->has_split = 1;
	out->has_per_edge_mode = 1;
	out->center_tile = 1;
}

// [SECTION] style list

struct chrome_style_entry {
	char id[64];
	char name[96];
};

// The first s_ChromeStyleCount entries are valid. The id and name getters return pointers into
// this table, so the text behind them changes when the list is refilled.
static chrome_style_entry s_ChromeStyles[QVGUI_CHROME_MAX_STYLES];
static s32 s_ChromeStyleCount;

s32 qvguiThemeGetChromeStyleCount(void)
{
	return s_ChromeStyleCount;
}

const char *qvguiThemeGetChromeStyleId(s32 index)
{
	return index >= 0 && index < s_ChromeStyleCount ? s_ChromeStyles[index].id : "";
}

const char *qvguiThemeGetChromeStyleName(s32 index)
{
	return index >= 0 && index < s_ChromeStyleCount ? s_ChromeStyles[index].name : "";
}

// A style's nine-slice, as the manifest reader completed it, kept by the style's id.
static void s_registerNineSlice(const QvguiChromeNineSlice &ns)
{
	nineslice_def d = {};
	d.src_left = ns.src_left;
	d.src_right = ns.src_right;
	d.src_top = ns.src_top;
	d.src_bottom = ns.src_bottom;
	d.dst_left = ns.dst_left;
	d.dst_right = ns.dst_right;
	d.dst_top = ns.dst_top;
	d.dst_bottom = ns.dst_bottom;
	d.has_split = ns.has_split;
	d.has_per_edge_mode = ns.has_per_edge_mode;
	// The manifest has no single mode for all edges, so the top edge's value is used.
	d.edge_mode = ns.top_tile;
	d.top_mode = ns.top_tile;
	d.bottom_mode = ns.bottom_tile;
	d.left_mode = ns.left_tile;
	d.right_mode = ns.right_tile;
	d.center_mode = ns.center_tile;
	qvguiNinesliceRegister(ns.id, &d);
}

static s32 s_findStyle(const char *id)
{
	for (s32 i = 0; i < s_ChromeStyleCount; i++) {
		if (strcmp(s_ChromeStyles[i].id, id) == 0) {
			return i;
		}
	}
	return -1;
}

// A repeated id or a full list is ignored without a message, so a style registered again keeps its
// first display name.
void qvguiThemeAddChromeStyle(const char *id, const char *name)
{
	if (!id || !id[0] || s_ChromeStyleCount >= QVGUI_CHROME_MAX_STYLES || s_findStyle(id) >= 0) {
		return;
	}
	chrome_style_entry &e = s_ChromeStyles[s_ChromeStyleCount++];
	snprintf(e.id, sizeof(e.id), "%s", id);
	snprintf(e.name, sizeof(e.name), "%s", name ? name : "");
}

static void s_clearStyles(void)
{
	// Drops only the list. Textures and nine-slices stay registered, which is why the rescan
	// releases textures before calling this.
	s_ChromeStyleCount = 0;
}

// [SECTION] registration and scans

// The texture file must name a file inside the folder, even through links.
static bool s_resolveInside(const char *dir, const char *file, char *out, size_t outSize)
{
	const char *reason = nullptr;
	if (!fsOutsideNameCheck(file, 0, &reason)) {
		sysLogPrintf(LOG_WARNING, "UI.CHROME: refused texture file '%s' in %s (%s)", file, dir, reason ? reason : "unsafe");
		return false;
	}
	char joined[PATH_MAX], realDir[PATH_MAX], realFile[PATH_MAX];
	if (!fsOutsideNameJoin(dir, file, joined, sizeof(joined)) || !platRealPath(dir, realDir, sizeof(realDir)) ||
			!platRealPath(joined, realFile, sizeof(realFile))) {
		return false;
	}
	const size_t n = strlen(realDir);
	// The slash test stops a sibling with the same prefix: for folder /m/foo, the file
	// /m/foobar/a.png matches the first n characters but has 'b' at position n.
	if (strncmp(realFile, realDir, n) != 0 || realFile[n] != '/') {
		sysLogPrintf(LOG_WARNING, "UI.CHROME: refused texture file '%s': it resolves outside %s", file, dir);
		return false;
	}
	snprintf(out, outSize, "%s", realFile);
	return true;
}

// Makes each check before it registers anything, so a refused folder leaves no trace in the
// registries. With allow_existing at 0 the first folder to claim an id keeps it; otherwise the
// texture and nine-slice are registered again.
s32 qvguiThemeRegisterChromeFolder(const char *mod_dir, const char *fallback_name, s32 allow_existing)
{
	char dirBuf[PATH_MAX];
	// The folder's real path: the file layer reads relative names below the
	// base folder, and the texture check compares real paths.
	if (!mod_dir || !mod_dir[0] || !platRealPath(mod_dir, dirBuf, sizeof(dirBuf))) {
		return 0;
	}
	mod_dir = dirBuf;
	char path[PATH_MAX];
	snprintf(path, sizeof(path), "%s/mod.json", mod_dir);
	if (platPathType(path) != PLAT_PATH_FILE) {
		return 0;
	}
	const s32 size = fsFileSize(path);
	if (size <= 0) {
		return 0;
	}
	// Tested before loading, so an oversized file is not brought into memory. The parser applies
	// the same limit to the length actually loaded.
	if (size > QVGUI_CHROME_MANIFEST_MAX) {
		sysLogPrintf(LOG_WARNING, "UI.CHROME: %s is %d bytes (over %d); not read", path, size, QVGUI_CHROME_MANIFEST_MAX);
		return 0;
	}
	u32 len = 0;
	char *text = (char *)fsFileLoad(path, &len);
	if (!text) {
		return 0;
	}
	QvguiChromeManifest m;
	const s32 valid = qvguiChromeParseManifest(text, len, &m);
	// The text can go at once because the manifest holds copies, not tokens.
	free(text);
	if (!valid) {
		return 0;
	}
	char image[PATH_MAX];
	if (!s_resolveInside(mod_dir, m.texFile, image, sizeof(image))) {
		return 0;
	}
	if (s_findStyle(m.texId) >= 0 && !allow_existing) {
		return 0;
	}
	qvguiUiTextureRegisterFile(m.texId, image);
	// The manifest may have left the nine-slice id empty. Texture, nine-slice and style must share
	// one key.
	snprintf(m.nineslice.id, sizeof(m.nineslice.id), "%s", m.texId);
	s_registerNineSlice(m.nineslice);
	qvguiThemeAddChromeStyle(m.texId, m.name[0] ? m.name : (fallback_name && fallback_name[0] ? fallback_name : m.texId));
	sysLogPrintf(LOG_NOTE, "UI.CHROME: registered style '%s' (%s)", m.texId, image);
	return 1;
}

// Returns a pointer into path. A trailing slash gives an empty name, and registration then falls
// back to the texture id.
static const char *s_baseName(const char *path)
{
	const char *slash = strrchr(path, '/');
	return slash ? slash + 1 : path;
}

// Returns 1 once the folder is registered, even if the activation that follows does not succeed.
s32 qvguiThemeRegisterChromeModDir(const char *mod_dir, s32 activate_now)
{
	char manifestPath[PATH_MAX];
	if (!mod_dir || !mod_dir[0]) {
		return 0;
	}
	if (!qvguiThemeRegisterChromeFolder(mod_dir, s_baseName(mod_dir), 1)) {
		return 0;
	}
	char dirBuf[PATH_MAX];
	if (activate_now && platRealPath(mod_dir, dirBuf, sizeof(dirBuf))) {
		snprintf(manifestPath, sizeof(manifestPath), "%s/mod.json", dirBuf);
		u32 len = 0;
		// Reads the manifest a second time because the registration call does not hand back the
		// style id.
		char *text = (char *)fsFileLoad(manifestPath, &len);
		QvguiChromeManifest m;
		const s32 ok = text && qvguiChromeParseManifest(text, len, &m);
		free(text);
		if (ok) {
			qvguiThemeSetUiChromeStyleId(m.texId);
			qvguiThemeSetUiChromeEnabled(1);
			qvguiSetPanelNineSlice(m.texId);
			qvguiChromeSetEnabled(1);
			// The settings are changed before this, so the save includes them. A failed save is
			// only logged and the style stays active.
			if (!configSave("$S/qv.ini")) {
				sysLogPrintf(LOG_WARNING, "UI.CHROME: could not save the settings file");
			}
			sysLogPrintf(LOG_NOTE, "UI.CHROME: activated newly-registered style '%s'", m.texId);
		}
	}
	return 1;
}

namespace {

struct ScanCtx {
	std::string root;
	bool topLevel;
	std::vector<std::string> dirs;
};

s32 s_collectDir(const char *name, s32 type, void *user)
{
	ScanCtx *ctx = static_cast<ScanCtx *>(user);
	// Leaving out dot names also removes "." and "..", which would lead the scan back to the same
	// or the parent folder.
	if (type == PLAT_PATH_DIR && name[0] != '.') {
		ctx->dirs.push_back(name);
	}
	return 0;
}

bool s_skipTopLevel(const std::string &name)
{
	static const char backup[] = ".legacy_backup";
	const size_t bl = sizeof(backup) - 1;
	// 14 is the length of the suffix and must follow it if it changes. The strict comparison asks
	// for at least one character before the suffix and keeps the subtraction from wrapping.
	return name == "shared" || name == "inbox" || name == "untrusted" ||
		(name.size() > 14 && name.compare(name.size() - bl, bl, backup) == 0);
}

bool s_nonEmptyFile(const std::string &path)
{
	return platPathType(path.c_str()) == PLAT_PATH_FILE && fsFileSize(path.c_str()) > 0;
}

// Looks at most two levels deep, at root/mod and root/group/mod: the recursive call passes false,
// which blocks a further descent.
void s_scanRoot(const std::string &root, bool topLevel)
{
	ScanCtx ctx = { root, topLevel, {} };
	if (platDirList(root.c_str(), s_collectDir, &ctx) < 0) {
		return;
	}
	std::sort(ctx.dirs.begin(), ctx.dirs.end()); // listing order never decides a result
	for (const std::string &name : ctx.dirs) {
		if (topLevel && s_skipTopLevel(name)) {
			continue;
		}
		const std::string dir = root + "/" + name;
		if (qvguiThemeRegisterChromeFolder(dir.c_str(), name.c_str(), 0)) {
			continue;
		}
		// A folder with a manifest or audio.ini of its own counts as a mod, even if it was refused
		// as chrome, and is not searched as a group.
		if (topLevel && !s_nonEmptyFile(dir + "/mod.json") && !s_nonEmptyFile(dir + "/audio.ini")) {
			s_scanRoot(dir, false);
		}
	}
}

} // namespace

void qvguiThemeScanChromeMods(void)
{
	char full[PATH_MAX];
	std::vector<std::string> roots;
	// Each result is copied into a std::string at once, so the buffer can be used again. The order
	// matters: for an id found in two roots, the earlier root wins.
	roots.push_back(fsFullPath("$E/../mods", full, sizeof(full)));
	roots.push_back("mods");
	roots.push_back(fsFullPath("$E/mods", full, sizeof(full)));
	roots.push_back(fsFullPath("./mods", full, sizeof(full)));
	std::vector<std::string> seen;
	for (const std::string &root : roots) {
		char real[PATH_MAX];
		if (root.empty() || platPathType(root.c_str()) != PLAT_PATH_DIR ||
				!platRealPath(root.c_str(), real, sizeof(real))) {
			continue;
		}
		if (std::find(seen.begin(), seen.end(), real) != seen.end()) {
			continue;
		}
		seen.push_back(real);
		s_scanRoot(root, true);
	}
}

// Runs after the list is cleared and before the scan. The base style thus gets the first slot, and
// a scanned folder cannot take over its id.
static void s_addBaseStyle(void)
{
	QvguiChromeNineSlice ns;
	qvguiChromeBaseNineSlice(&ns);
	s_registerNineSlice(ns);
	qvguiThemeAddChromeStyle(QVGUI_CHROME_BASE_ID, "Classic (base-game)");
}

// Must run after the scan, or a style from a mod would look unknown and the setting would be
// replaced by the base style.
static const char *s_configuredStyleChecked(void)
{
	const char *id = qvguiThemeGetUiChromeStyleId();
	if (!id[0] || s_findStyle(id) < 0) {
		qvguiThemeSetUiChromeStyleId(QVGUI_CHROME_BASE_ID);
	}
	return qvguiThemeGetUiChromeStyleId();
}

void qvguiThemeRescanChromeStyles(void)
{
	// Must come before the clear, which loses the ids. The base texture is kept because this
	// function does not load it again.
	for (s32 i = 0; i < s_ChromeStyleCount; i++) {
		if (strcmp(s_ChromeStyles[i].id, QVGUI_CHROME_BASE_ID) != 0) {
			qvguiUiTextureRelease(s_ChromeStyles[i].id);
		}
	}
	s_clearStyles();
	s_addBaseStyle();
	qvguiThemeScanChromeMods();
	qvguiSetPanelNineSlice(s_configuredStyleChecked());
}

void qvguiChromeInitializeBaseMod(void)
{
	static bool s_BaseDone;
	if (s_BaseDone) {
		return;
	}
	// Set before the work starts, so a failed texture load is not tried again by a later call.
	s_BaseDone = true;
	s_clearStyles();
	if (!qvguiUiTextureExists(QVGUI_CHROME_BASE_ID)) {
		u32 w = 0, h = 0;
		char archive[PATH_MAX] = "";
		// A failure does not stop the start: the base style is still listed below. archive begins
		// empty, so the messages can tell whether a path was reported.
		if (qvguiUiTextureLoadBaseChrome(&w, &h, archive, sizeof(archive))) {
			sysLogPrintf(LOG_NOTE, "UI.CHROME: loaded base chrome from ui_chrome_frame.qvui (%ux%u)", w, h);
		} else if (archive[0]) {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.UI.CHROME: base:ui_chrome_frame archive source unavailable: %s", archive);
		} else {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.UI.CHROME: base:ui_chrome_frame archive source unavailable");
		}
	}
	s_addBaseStyle();
	qvguiThemeScanChromeMods();
	const char *id = s_configuredStyleChecked();
	qvguiSetPanelNineSlice(id);
	// Only switches the chrome on. When the setting is off, the panel still gets its nine-slice
	// but the enabled state is left as it was.
	if (qvguiThemeGetUiChromeEnabled()) {
		qvguiChromeSetEnabled(1);
		sysLogPrintf(LOG_NOTE, "UI.CHROME: auto-activated on startup (Video.UiChromeEnabled=1, style=%s)", id);
	}
	sysLogPrintf(LOG_NOTE, "UI.CHROME: base-game chrome initialized from .qvui source");
}
