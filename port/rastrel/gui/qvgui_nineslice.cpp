/*
 * Nine-slices and UI effects.
 *
 * A definition is completed whenever it is read or registered: source
 * insets left at zero take the older single inset set, corner sizes
 * without a split take the source insets, and edges without per-edge modes
 * take the common edge mode. Once any per-edge mode is given, the edges
 * without one stay stretched.
 *
 * The nine-slice JSON reader is a small scanner of its own (the same member
 * names appear in a chrome manifest's "nineslice" object): keys without
 * escapes, an optional colon, decimal integers, mode strings where "tile"
 * tiles and anything else stretches. Stray characters are passed over; only
 * a text that does not open with a brace is refused.
 *
 * Both registries are fixed tables (128 nine-slices, 64 effect entries)
 * with a hash index by id. Drawing goes into the current GUI window's draw
 * list; effects animate on GUI time.
 *
 * Index:
 *   [SECTION] definitions and the JSON reader
 *   [SECTION] registry
 *   [SECTION] drawing
 *   [SECTION] effects
 */
#include "qvgui_nineslice.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>

#include "assetcatalog.h"
#include "fs.h"
#include "qvgui_imgui.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "system.h"

// [SECTION] definitions and the JSON reader

void qvguiNinesliceComplete(nineslice_def *d)
{
	if (!d) {
		return;
	}
	// The four source insets are tested together, so a single nonzero one keeps the whole set:
	// src_left = 4 with the rest 0 leaves the other three at 0, whatever left, right, top and
	// bottom hold.
	if (d->src_left == 0 && d->src_right == 0 && d->src_top == 0 && d->src_bottom == 0) {
		d->src_left = d->left;
		d->src_right = d->right;
		d->src_top = d->top;
		d->src_bottom = d->bottom;
	}
	// This must come after the source fill above, because it copies the finished source insets.
	// With only left = 8 given, src_left becomes 8 first and dst_left then follows with 8.
	if (!d->has_split) {
		d->dst_left = d->src_left;
		d->dst_right = d->src_right;
		d->dst_top = d->src_top;
		d->dst_bottom = d->src_bottom;
	}
	// The flags themselves are not changed here, so completing a definition twice gives the same
	// result. That happens in practice: the parser completes one and the registration completes it
	// again.
	if (!d->has_per_edge_mode) {
		d->top_mode = d->bottom_mode = d->left_mode = d->right_mode = d->edge_mode;
	}
}

namespace {

// A cursor over the text from p up to, not including, end. It owns nothing, and its methods only
// move p forwards.
struct Scan {
	const char *p;
	const char *end;

	// The bound is tested before *p is read, so a text without a terminator is not read past its
	// end. A zero byte inside the length also ends the scan.
	bool done() const { return p >= end || !*p; }
	void spaces()
	{
		while (!done() && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) {
			p++;
		}
	}
	// A quoted text up to cap - 1 characters kept; the rest up to the closing quote is passed over.
	void string(char *out, size_t cap)
	{
		// One place is held back for the terminator, so a 32-byte buffer keeps 31 characters of a
		// longer key.
		size_t n = 0;
		// Steps without looking: the caller must have seen a quote at p.
		p++; // the opening quote
		while (!done() && *p != '"') {
			if (n + 1 < cap) {
				out[n++] = *p;
			}
			p++;
		}
		// A text that never closes leaves p at the end, and must not be stepped past it.
		if (!done()) {
			p++;
		}
		out[n] = '\0';
	}
	bool integer(s32 *out)
	{
		spaces();
		// The digits are read through a copy of p. When there is no number, p still stands on the
		// value and the caller can hand it to skipValue().
		const char *q = p;
		bool neg = false;
		if (q < end && (*q == '-' || *q == '+')) {
			neg = *q == '-';
			q++;
		}
		if (q >= end || *q < '0' || *q > '9') {
			return false;
		}
		s64 v = 0;
		while (q < end && *q >= '0' && *q <= '9') {
			// Growth stops once v reaches the 32-bit limit, so the s64 cannot overflow however
			// many digits follow. For 99999999999, v stops at 9999999999, the last digit is only
			// passed over, and the clamp below gives 2147483647.
			if (v < 0x7fffffff) {
				v = v * 10 + (*q - '0');
			}
			q++;
		}
		if (v > 0x7fffffff) {
			v = 0x7fffffff;
		}
		*out = (s32)(neg ? -v : v);
		// Only the digits are consumed. From 1.5 the result is 1, and the .5 left behind is passed
		// over as stray text by the loop of the caller.
		p = q;
		return true;
	}
	// A value this reader does not want: a string, an object or array (brackets counted), or a bare word.
	void skipValue()
	{
		spaces();
		if (done()) {
			return;
		}
		if (*p == '"') {
			// string() needs somewhere to write; only its movement of p matters here.
			char sink[2];
			string(sink, sizeof(sink));
			return;
		}
		if (*p == '{' || *p == '[') {
			// Braces and brackets share one depth count. Quoted texts are taken whole, so a brace
			// inside one does not count: in {"a":"}"} the depth goes to 1, the quoted brace is
			// passed over, and the last brace brings it back to 0.
			s32 depth = 0;
			while (!done()) {
				if (*p == '"') {
					char sink[2];
					string(sink, sizeof(sink));
					// string() has already moved past the closing quote; falling through to the
					// step below would lose the character after it.
					continue;
				}
				if (*p == '{' || *p == '[') {
					depth++;
				} else if (*p == '}' || *p == ']') {
					if (--depth == 0) {
						p++;
						return;
					}
				}
				p++;
			}
			return;
		}
		// Stops in front of the delimiter and does not consume it, so the caller's loop still sees
		// the closing brace of its own object, or the quote of a next key when a comma is missing.
		while (!done() && *p != ',' && *p != '}' && *p != ']' && *p != '"') {
			p++;
		}
	}
	void colon()
	{
		spaces();
		if (!done() && *p == ':') {
			p++;
		}
		spaces();
	}
	// A mode string: "tile" tiles, any other text (or no string at all) stretches.
	s32 mode()
	{
		spaces();
		if (done() || *p != '"') {
			// The unwanted value still has to be consumed, or the caller would read its contents
			// as further keys.
			skipValue();
			return 0;
		}
		char text[32];
		string(text, sizeof(text));
		return strcmp(text, "tile") == 0 ? 1 : 0;
	}
};

// "top", "bottom", "left", "right" of an inset object into t, b, l, r.
void s_insets(Scan &s, s32 *t, s32 *b, s32 *l, s32 *r)
{
	s.spaces();
	if (s.done() || *s.p != '{') {
		// A value that is not an object is passed over and the four targets keep what they had.
		s.skipValue();
		return;
	}
	s.p++;
	while (!s.done() && *s.p != '}') {
		if (*s.p != '"') {
			s.p++;
			continue;
		}
		char key[32];
		s.string(key, sizeof(key));
		s.colon();
		// Names other than these four give a null target, and their value is skipped below.
		s32 *dst = !strcmp(key, "top") ? t : !strcmp(key, "bottom") ? b : !strcmp(key, "left") ? l
				: !strcmp(key, "right") ? r : nullptr;
		s32 v;
		// A null target short-circuits, so integer() is not even tried. On either failure v is
		// unset and must not be read, hence the continue.
		if (!dst || !s.integer(&v)) {
			s.skipValue();
			continue;
		}
		*dst = v;
	}
	// Consumes the inner closing brace; left in place, the caller's loop would take it for the end
	// of the whole definition.
	if (!s.done()) {
		s.p++;
	}
}

} // namespace

// Returns 1 with a completed definition in *out, or 0 with *out untouched. With left, right, top
// and bottom at 8 and edgeMode "tile", the result has source insets and corner sizes of 8, all
// four edges tiled and a stretched centre.
s32 qvguiNinesliceParse(const char *text, size_t len, nineslice_def *out)
{
	if (!text || !out) {
		return 0;
	}
	nineslice_def d = {};
	// len bounds the scan, so the text need not be zero-terminated.
	Scan s{text, text + len};
	s.spaces();
	if (s.done() || *s.p != '{') {
		return 0;
	}
	s.p++;
	// The first closing brace at this level ends the reading, and what follows it is not looked
	// at. Running out of text ends it as well, with what was read so far kept.
	while (!s.done() && *s.p != '}') {
		if (*s.p != '"') {
			s.p++; // commas and stray text
			continue;
		}
		char key[64];
		s.string(key, sizeof(key));
		s.colon();
		s32 *num = !strcmp(key, "left") ? &d.left : !strcmp(key, "right") ? &d.right : !strcmp(key, "top") ? &d.top
				: !strcmp(key, "bottom") ? &d.bottom : nullptr;
		if (num) {
			// A failed read leaves the number as it was: 0, or the value of an earlier key of the
			// same name. When a key is repeated with good numbers, the last one wins.
			if (!s.integer(num)) {
				s.skipValue();
			}
		} else if (!strcmp(key, "src_inset")) {
			// The targets go in the order top, bottom, left, right, which differs from the order
			// used in most of the other code here.
			s_insets(s, &d.src_top, &d.src_bottom, &d.src_left, &d.src_right);
		} else if (!strcmp(key, "dst_corner_px")) {
			s_insets(s, &d.dst_top, &d.dst_bottom, &d.dst_left, &d.dst_right);
			// The flag stops the completion from copying the source insets, so a side the object
			// does not name stays 0: {"left":4} gives corner sizes of 4, 0, 0 and 0.
			d.has_split = 1;
		} else if (!strcmp(key, "edgeMode") || !strcmp(key, "edge_mode")) {
			d.edge_mode = s.mode();
		} else if (!strcmp(key, "centerMode") || !strcmp(key, "center_mode")) {
			d.center_mode = s.mode();
		} else if (!strcmp(key, "top_mode") || !strcmp(key, "bottom_mode") || !strcmp(key, "left_mode")
				|| !strcmp(key, "right_mode")) {
			// Read once before the target is picked. The first letter is enough to tell the four
			// names apart, since the chain of comparisons has already limited the key to them.
			const s32 m = s.mode();
			(key[0] == 't' ? d.top_mode : key[0] == 'b' ? d.bottom_mode : key[0] == 'l' ? d.left_mode : d.right_mode) = m;
			d.has_per_edge_mode = 1;
		} else {
			s.skipValue();
		}
	}
	// Completed in the local copy, so the caller never sees a half-filled definition.
	qvguiNinesliceComplete(&d);
	*out = d;
	return 1;
}

// [SECTION] registry

namespace {

// id keeps 63 characters and a terminator. Lookups cut their id the same way.
struct NsEntry {
	char id[64];
	nineslice_def def;
};

// Slots 0 to s_NsCount - 1 are in use, and s_NsIndex maps an id to its slot. Entries are not
// removed one by one, so a slot number stays good until shutdown.
NsEntry s_NsDefs[QVGUI_NINESLICE_MAX];
s32 s_NsCount;
bool s_NsInitDone;
std::unordered_map<std::string, s32> s_NsIndex;

// The dialog frame asks for its chrome's nine-slice with the texture's name and size.
s32 s_lookProvider(const char *id, QvguiNineSliceInfo *out)
{
	const nineslice_def *d = qvguiNinesliceGet(id);
	// Without a definition the texture stays 0, and the test below returns before the size is
	// asked for. *out is written only when definition, texture and size are all there.
	const u32 tex = d ? qvguiThemeGetTexture(id) : 0;
	s32 w = 0, h = 0;
	if (!tex || !qvguiThemeGetTextureSize(id, &w, &h)) {
		return 0;
	}
	out->texId = tex;
	out->texW = w;
	out->texH = h;
	out->src_left = (f32)d->src_left;
	out->src_right = (f32)d->src_right;
	out->src_top = (f32)d->src_top;
	out->src_bottom = (f32)d->src_bottom;
	out->dst_left = (f32)d->dst_left;
	out->dst_right = (f32)d->dst_right;
	out->dst_top = (f32)d->dst_top;
	out->dst_bottom = (f32)d->dst_bottom;
	return 1;
}

u32 s_lookTexture(const char *id)
{
	return qvguiThemeGetTexture(id);
}

} // namespace

void qvguiNinesliceInit(void)
{
	// A second call must not run on, or it would empty the registry and lose what was registered
	// since the first.
	if (s_NsInitDone) {
		return;
	}
	s_NsInitDone = true;
	s_NsCount = 0;
	s_NsIndex.clear();
	// Connects this registry to the look code; shutdown disconnects it again with null providers.
	qvguiLookSetProviders(s_lookProvider, s_lookTexture);
	sysLogPrintf(LOG_NOTE, "QVGUI nineslice: init");
}

void qvguiNinesliceShutdown(void)
{
	s_NsCount = 0;
	// Emptying the index is what makes the entries unreachable. The table keeps its old contents
	// until the slots are filled again.
	s_NsIndex.clear();
	s_NsInitDone = false;
	qvguiLookSetProviders(nullptr, nullptr);
	sysLogPrintf(LOG_NOTE, "QVGUI nineslice: shutdown");
}

// Adds or replaces a definition. The caller's def is only read: it is copied, and the copy is
// completed. Returns 0 for null arguments or for a new id when the table is full.
s32 qvguiNinesliceRegister(const char *catalog_id, const nineslice_def *def)
{
	if (!catalog_id || !def) {
		return 0;
	}
	char id[64];
	// Cut to 63 characters, as in qvguiNinesliceGet, so a long name is found again under the same
	// cut form. Two names that agree in their first 63 characters share one slot.
	snprintf(id, sizeof(id), "%s", catalog_id);
	nineslice_def d = *def;
	qvguiNinesliceComplete(&d);
	const auto it = s_NsIndex.find(id);
	if (it != s_NsIndex.end()) {
		// Replacing happens in place and before the capacity test, so a known id can still be
		// updated when all slots are taken.
		s_NsDefs[it->second].def = d;
		return 1;
	}
	if (s_NsCount >= QVGUI_NINESLICE_MAX) {
		sysLogPrintf(LOG_WARNING, "QVGUI nineslice: registry full (%d), cannot register '%s'", QVGUI_NINESLICE_MAX, id);
		return 0;
	}
	NsEntry &e = s_NsDefs[s_NsCount];
	memcpy(e.id, id, sizeof(id));
	e.def = d;
	s_NsIndex[id] = s_NsCount++;
	sysLogPrintf(LOG_NOTE,
			"QVGUI nineslice: registered '%s' (src L=%d R=%d T=%d B=%d  dst L=%d R=%d T=%d B=%d  center=%s)", id,
			d.src_left, d.src_right, d.src_top, d.src_bottom, d.dst_left, d.dst_right, d.dst_top, d.dst_bottom,
			d.center_mode ? "tile" : "stretch");
	return 1;
}

// The pointer leads into the table itself. Registering the same id again changes what it points
// to, and after a shutdown the slot may go to another id, so it is better fetched anew than kept.
const nineslice_def *qvguiNinesliceGet(const char *catalog_id)
{
	if (!catalog_id) {
		return nullptr;
	}
	char id[64];
	snprintf(id, sizeof(id), "%s", catalog_id);
	const auto it = s_NsIndex.find(id);
	return it == s_NsIndex.end() ? nullptr : &s_NsDefs[it->second].def;
}

s32 qvguiNinesliceLoadDef(const char *json_path, const char *catalog_id)
{
	if (!json_path || !catalog_id) {
		return 0;
	}
	u32 len = 0;
	char *text = (char *)fsFileLoad(json_path, &len);
	if (!text) {
		sysLogPrintf(LOG_WARNING, "QVGUI nineslice: failed to load '%s'", json_path);
		return 0;
	}
	nineslice_def d;
	const s32 ok = qvguiNinesliceParse(text, len, &d);
	// The parsed numbers are already copied into d, so the text is freed here, ahead of the result
	// test, and both outcomes release it.
	free(text);
	if (!ok) {
		sysLogPrintf(LOG_WARNING, "QVGUI nineslice: parse failed for '%s'", json_path);
		return 0;
	}
	return qvguiNinesliceRegister(catalog_id, &d);
}

// [SECTION] drawing

namespace {

// Takes 0xRRGGBBAA and repacks it for ImGui: 0xff8000c0 becomes red 255, green 128, blue 0, alpha
// 192.
ImU32 s_col(u32 rgba)
{
	return IM_COL32((rgba >> 24) & 0xff, (rgba >> 16) & 0xff, (rgba >> 8) & 0xff, rgba & 0xff);
}

// Null when there is no ImGui context or no current window; callers then draw nothing.
ImDrawList *s_drawList(void)
{
	return ImGui::GetCurrentContext() && GImGui->CurrentWindow ? ImGui::GetWindowDrawList() : nullptr;
}

// One region: source (sx, sy, sw, sh) in texels to destination (dx, dy, dw, dh) in pixels.
void s_region(ImDrawList *dl, ImTextureID tex, f32 tw, f32 th, f32 sx, f32 sy, f32 sw, f32 sh, f32 dx, f32 dy, f32 dw,
		f32 dh, s32 tile, ImU32 tint)
{
	// This also protects the tiling loops, which advance by sw and sh and would not end with a
	// step of zero.
	if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) {
		return;
	}
	if (!tile) {
		dl->AddImage(tex, ImVec2(dx, dy), ImVec2(dx + dw, dy + dh), ImVec2(sx / tw, sy / th),
				ImVec2((sx + sw) / tw, (sy + sh) / th), tint);
		return;
	}
	// One pixel a texel from the top-left; the last column and row are cut, their texels in proportion.
	for (f32 y = 0; y < dh; y += sh) {
		// With dh = 20 and sh = 8, rows start at 0, 8 and 16; the last is 4 pixels high and takes
		// 4 texels, so the pattern is cut and not squeezed.
		const f32 ch = dh - y < sh ? dh - y : sh;
		for (f32 x = 0; x < dw; x += sw) {
			const f32 cw = dw - x < sw ? dw - x : sw;
			dl->AddImage(tex, ImVec2(dx + x, dy + y), ImVec2(dx + x + cw, dy + y + ch), ImVec2(sx / tw, sy / th),
					ImVec2((sx + cw) / tw, (sy + ch) / th), tint);
		}
	}
}

} // namespace

void qvguiNinesliceDrawEx(u32 tex, s32 tex_w, s32 tex_h, const nineslice_def *def, f32 x, f32 y, f32 w, f32 h,
		u32 tint)
{
	ImDrawList *dl = s_drawList();
	if (!tex || !def || !dl || tex_w <= 0 || tex_h <= 0) {
		return;
	}
	const nineslice_def &d = *def;
	const f32 tw = (f32)tex_w, th = (f32)tex_h;
	// Insets that overlap would give a negative middle. For a 16-texel texture with 10 on both
	// sides the result is -4, taken as 0, and s_region then leaves the middle out.
	f32 smw = tw - d.src_left - d.src_right;
	f32 smh = th - d.src_top - d.src_bottom;
	smw = smw < 0 ? 0 : smw;
	smh = smh < 0 ? 0 : smh;
	f32 dl_ = (f32)d.dst_left, dr = (f32)d.dst_right, dt = (f32)d.dst_top, db = (f32)d.dst_bottom;
	// A target narrower than its two corners shrinks both by the same factor. With w = 30 and
	// corners of 20 and 40, k is 0.5 and they become 10 and 20, which just fill the width.
	if (w < dl_ + dr) {
		const f32 k = w / (dl_ + dr);
		dl_ *= k;
		dr *= k;
	}
	if (h < dt + db) {
		const f32 k = h / (dt + db);
		dt *= k;
		db *= k;
	}
	f32 dmw = w - dl_ - dr, dmh = h - dt - db;
	dmw = dmw < 0 ? 0 : dmw;
	dmh = dmh < 0 ? 0 : dmh;

	const ImTextureID t = (ImTextureID)(uintptr_t)tex;
	const ImU32 c = s_col(tint);
	// Each axis is cut into three spans, first, middle and last, and the arrays are indexed by
	// column or row. A 64-texel width with insets of 8 gives starts 0, 8, 56 and widths 8, 48, 8.
	const f32 sxs[3] = {0, (f32)d.src_left, tw - d.src_right};
	const f32 sws[3] = {(f32)d.src_left, smw, (f32)d.src_right};
	const f32 sys[3] = {0, (f32)d.src_top, th - d.src_bottom};
	const f32 shs[3] = {(f32)d.src_top, smh, (f32)d.src_bottom};
	const f32 dxs[3] = {x, x + dl_, x + w - dr};
	const f32 dws[3] = {dl_, dmw, dr};
	const f32 dys[3] = {y, y + dt, y + h - db};
	const f32 dhs[3] = {dt, dmh, db};
	// Corners stretch; edges follow their own modes; the centre its mode.
	const s32 modes[3][3] = {
		{0, d.top_mode, 0},
		{d.left_mode, d.center_mode, d.right_mode},
		{0, d.bottom_mode, 0},
	};
	for (s32 row = 0; row < 3; row++) {
		for (s32 col = 0; col < 3; col++) {
			s_region(dl, t, tw, th, sxs[col], sys[row], sws[col], shs[row], dxs[col], dys[row], dws[col], dhs[row],
					modes[row][col], c);
		}
	}
}

// Guesses dimensions from a byte count, at four bytes a pixel. Squares are tried first, then
// rectangles; 64 by 64 is the answer when nothing fits.
void qvguiNinesliceGuessSize(u32 payload_bytes, s32 *out_w, s32 *out_h)
{
	s32 w = 64, h = 64;
	const u32 pixels = payload_bytes / 4;
	if (pixels > 0) {
		bool found = false;
		// Powers of two from 256 down to 1. Halving 1 gives 0, which ends the loop. 16384 bytes
		// are 4096 pixels, so 64 by 64.
		for (u32 side = 256; side >= 1 && !found; side /= 2) {
			if (side * side == pixels) {
				w = h = (s32)side;
				found = true;
			}
		}
		// Takes the widest power of two that divides the count with a height of at most 256: 8192
		// pixels give 256 by 32, and 100 pixels give 4 by 25.
		for (u32 side = 256; side >= 1 && !found; side /= 2) {
			if (pixels % side == 0 && pixels / side <= 256) {
				w = (s32)side;
				h = (s32)(pixels / side);
				found = true;
			}
		}
	}
	*out_w = w;
	*out_h = h;
}

void qvguiNinesliceDraw(const char *tex_id, f32 x, f32 y, f32 w, f32 h, u32 tint)
{
	ImDrawList *dl = s_drawList();
	const u32 tex = tex_id ? qvguiThemeGetTexture(tex_id) : 0;
	if (!dl || !tex) {
		return;
	}
	// The texture registry knows its own sizes; a catalog entry it does not know is measured from its payload.
	s32 tw = 0, th = 0;
	if (!qvguiThemeGetTextureSize(tex_id, &tw, &th)) {
		const asset_entry *e = assetCatalogResolve(tex_id);
		if (!e || e->load_state != ASSET_STATE_LOADED) {
			return;
		}
		qvguiNinesliceGuessSize(e->data_size_bytes, &tw, &th);
	}
	const nineslice_def *d = qvguiNinesliceGet(tex_id);
	if (d) {
		qvguiNinesliceDrawEx(tex, tw, th, d, x, y, w, h, tint);
	} else {
		// Without a definition the whole texture is stretched over the rectangle.
		dl->AddImage((ImTextureID)(uintptr_t)tex, ImVec2(x, y), ImVec2(x + w, y + h), ImVec2(0, 0), ImVec2(1, 1),
				s_col(tint));
	}
}

// [SECTION] effects

namespace {

// The two flags say which of the effects is set; an entry may carry both, one or, after a clear,
// neither.
struct FxEntry {
	char element_id[64];
	caustic_def caustic;
	s32 has_caustic;
	border_fx_def border_fx;
	s32 has_border_fx;
};

FxEntry s_FxEntries[QVGUI_EFFECTS_MAX];
s32 s_FxCount;
bool s_FxInitDone;
std::unordered_map<std::string, s32> s_FxIndex;

FxEntry *s_fxFind(const char *element_id)
{
	if (!element_id) {
		return nullptr;
	}
	char id[64];
	snprintf(id, sizeof(id), "%s", element_id);
	const auto it = s_FxIndex.find(id);
	return it == s_FxIndex.end() ? nullptr : &s_FxEntries[it->second];
}

FxEntry *s_fxFindOrAdd(const char *element_id)
{
	FxEntry *e = s_fxFind(element_id);
	if (e) {
		return e;
	}
	// Cleared entries keep their slots, so they count towards this limit until shutdown.
	if (s_FxCount >= QVGUI_EFFECTS_MAX) {
		sysLogPrintf(LOG_WARNING, "QVGUI effects: registry full (%d), cannot add '%s'", QVGUI_EFFECTS_MAX, element_id);
		return nullptr;
	}
	// The slot may still hold an entry from before a shutdown, so it is reset before its name is
	// written.
	e = &s_FxEntries[s_FxCount];
	*e = FxEntry{};
	snprintf(e->element_id, sizeof(e->element_id), "%s", element_id);
	s_FxIndex[e->element_id] = s_FxCount++;
	return e;
}

f32 s_seconds(void)
{
	return ImGui::GetCurrentContext() ? (f32)ImGui::GetTime() : 0.0f;
}

} // namespace

void qvguiEffectsInit(void)
{
	if (s_FxInitDone) {
		return;
	}
	s_FxInitDone = true;
	s_FxCount = 0;
	s_FxIndex.clear();
	sysLogPrintf(LOG_NOTE, "QVGUI effects: init");
}

void qvguiEffectsShutdown(void)
{
	s_FxCount = 0;
	s_FxIndex.clear();
	s_FxInitDone = false;
	sysLogPrintf(LOG_NOTE, "QVGUI effects: shutdown");
}

s32 qvguiEffectsSetCaustic(const char *element_id, const caustic_def *def)
{
	if (!element_id || !def) {
		return 0;
	}
	FxEntry *e = s_fxFindOrAdd(element_id);
	if (!e) {
		return 0;
	}
	e->caustic = *def;
	// The struct was copied as it came; ending the name here keeps later uses as a C string within
	// the array.
	e->caustic.texture_id[sizeof(e->caustic.texture_id) - 1] = '\0';
	e->has_caustic = 1;
	sysLogPrintf(LOG_NOTE, "QVGUI effects: caustic on '%s' (tex='%s' frames=%d speed=%.1f opacity=%.2f)",
			e->element_id, e->caustic.texture_id, e->caustic.frame_count, (double)e->caustic.speed,
			(double)e->caustic.opacity);
	return 1;
}

s32 qvguiEffectsSetBorderFx(const char *element_id, const border_fx_def *def)
{
	if (!element_id || !def) {
		return 0;
	}
	FxEntry *e = s_fxFindOrAdd(element_id);
	if (!e) {
		return 0;
	}
	e->border_fx = *def;
	e->border_fx.mask_texture_id[sizeof(e->border_fx.mask_texture_id) - 1] = '\0';
	e->has_border_fx = 1;
	sysLogPrintf(LOG_NOTE, "QVGUI effects: border fx on '%s' (mask='%s' opacity=%.2f)", e->element_id,
			e->border_fx.mask_texture_id, (double)e->border_fx.opacity);
	return 1;
}

void qvguiEffectsClear(const char *element_id)
{
	FxEntry *e = s_fxFind(element_id);
	if (e) {
		// Only the flags go down. The slot and its index entry stay, and a later set for the same
		// element uses them again.
		e->has_caustic = 0;
		e->has_border_fx = 0;
	}
}

const caustic_def *qvguiEffectsGetCaustic(const char *element_id)
{
	const FxEntry *e = s_fxFind(element_id);
	return e && e->has_caustic ? &e->caustic : nullptr;
}

const border_fx_def *qvguiEffectsGetBorderFx(const char *element_id)
{
	const FxEntry *e = s_fxFind(element_id);
	return e && e->has_border_fx ? &e->border_fx : nullptr;
}

void qvguiEffectsDrawCaustic(const char *element_id, f32 x, f32 y, f32 w, f32 h)
{
	const caustic_def *c = qvguiEffectsGetCaustic(element_id);
	ImDrawList *dl = s_drawList();
	// frame_count serves below as modulus and divisor, so it has to be positive.
	if (!c || !dl || c->opacity <= 0 || c->frame_count <= 0) {
		return;
	}
	const u32 tex = qvguiThemeGetTexture(c->texture_id);
	if (!tex) {
		return;
	}
	// At 2.5 seconds and a speed of 8 the count is 20, which with 16 frames is frame 4. A negative
	// speed gives a negative remainder, which the next line brings back into range.
	s32 frame = (s32)(s_seconds() * c->speed) % c->frame_count;
	frame = frame < 0 ? frame + c->frame_count : frame;
	const f32 s = c->scale > 0.01f ? c->scale : 1.0f;
	// Frames lie side by side across the texture. Frame 4 of 16 starts at u = 0.25; a scale of 2
	// shows only the left half of its width, up to 0.28125, while v always runs from 0 to 1.
	const f32 u0 = (f32)frame / (f32)c->frame_count;
	const f32 u1 = u0 + (1.0f / (f32)c->frame_count) / s;
	const s32 a = (s32)(255.0f * c->opacity);
	ImU32 col;
	// The blend modes are imitated by tint and alpha alone. An opacity of 0.5 gives a = 127: mode
	// 1 draws white at 63, mode 2 white at 42, and other modes grey at 127.
	if (c->blend_mode == 1) {
		col = IM_COL32(255, 255, 255, a / 2);
	} else if (c->blend_mode == 2) {
		col = IM_COL32(255, 255, 255, (a & 0xff) / 3);
	} else {
		col = IM_COL32(180, 180, 180, a);
	}
	dl->AddImage((ImTextureID)(uintptr_t)tex, ImVec2(x, y), ImVec2(x + w, y + h), ImVec2(u0, 0), ImVec2(u1, 1), col);
}

void qvguiEffectsDrawBorder(const char *element_id, f32 x, f32 y, f32 w, f32 h, f32 left, f32 right, f32 top,
		f32 bottom)
{
	const border_fx_def *b = qvguiEffectsGetBorderFx(element_id);
	ImDrawList *dl = s_drawList();
	if (!b || !dl || b->opacity <= 0 || w <= 0 || h <= 0) {
		return;
	}
	const u32 tex = qvguiThemeGetTexture(b->mask_texture_id);
	if (!tex) {
		return;
	}
	const ImTextureID t = (ImTextureID)(uintptr_t)tex;
	const u32 alpha = (u32)((f32)(b->tint_color & 0xff) * b->opacity);
	// Clamped because an opacity above 1 could push alpha past its eight bits and into the colour
	// next to it.
	const ImU32 col = s_col((b->tint_color & 0xffffff00u) | (alpha > 255 ? 255 : alpha));
	const f32 now = s_seconds();
	// A speed of 1 moves the mask by a hundredth of the texture a second. The coordinates run past
	// 1 as time goes on, so what shows there depends on the texture's wrap mode.
	const f32 su = now * b->scroll_speed_x * 0.01f;
	const f32 sv = now * b->scroll_speed_y * 0.01f;
	if (top > 0) {
		// The mask is laid over the whole element, and each strip shows its own part of it. With h
		// = 200 and top = 20 the strip covers a tenth of the v range, so the four strips join up.
		dl->AddImage(t, ImVec2(x, y), ImVec2(x + w, y + top), ImVec2(su, sv), ImVec2(su + 1, sv + top / h), col);
	}
	if (bottom > 0) {
		dl->AddImage(t, ImVec2(x, y + h - bottom), ImVec2(x + w, y + h), ImVec2(su, sv + (h - bottom) / h),
				ImVec2(su + 1, sv + 1), col);
	}
	// The side strips fill only the height between top and bottom, so the translucent corners are
	// not drawn twice.
	if (h - top - bottom > 0) {
		const f32 v0 = sv + top / h, v1 = sv + (h - bottom) / h;
		if (left > 0) {
			dl->AddImage(t, ImVec2(x, y + top), ImVec2(x + left, y + h - bottom), ImVec2(su, v0),
					ImVec2(su + left / w, v1), col);
		}
		if (right > 0) {
			dl->AddImage(t, ImVec2(x + w - right, y + top), ImVec2(x + w, y + h - bottom),
					ImVec2(su + (w - right) / w, v0), ImVec2(su + 1, v1), col);
		}
	}
}

void qvguiEffectsDrawAll(const char *element_id, f32 x, f32 y, f32 w, f32 h, f32 left, f32 right, f32 top,
		f32 bottom)
{
	// The border goes first, so the caustic lands over it. Each call returns by itself when its
	// effect is not set.
	qvguiEffectsDrawBorder(element_id, x, y, w, h, left, right, top, bottom);
	qvguiEffectsDrawCaustic(element_id, x, y, w, h);
}
