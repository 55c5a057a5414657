/*
 * Glyph drawing and the per-letter colour effects. Three renderers share the
 * layout rules of the font module: the HUD style with a coloured edge around
 * every letter (wide texture rectangles), the menu style with plain letters,
 * optional vertical text and a pulsing glow underlay, and scaled letters as
 * textured quads in the overlay projection. The colour effects (menu dim,
 * horizontal fade, the diagonal circle, the wave) live in one record,
 * g_Blend, and a colour is re-sent only when it changes.
 */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "game/text.h"
#include "textgbi.h"
#include "game/gfx.h"
#include "game/menu.h"
#include "lib/vi.h"
#include "system.h"

extern "C" {

// Both renderers keep a pair per colour here: colour04 and colour08 are the run's base colours,
// colour44 and colour48 the values last sent. The effects work from the base, and the sent copy
// decides whether a new command is needed.
struct blendsettings g_Blend;
s32 g_TextRotated90;
s32 var8007fbd8;
// The edge colour of the glow underlay; textRenderProjected passes it to textRender while
// var8007fbd8 is set.
u32 var800a463c;

// Set from text0f153ab0 until text0f153b40; only then does textRenderProjected add planes.
s32 var8007fb9c;
Gfx *var800a4630;
Gfx *var800a4634;
Gfx *var800a4638;
s32 var8007fba0;
// The row var8007fba0 was worked out for; -1 marks the cached column as stale.
s32 var8007fba4 = -1;

}

// Capacity of the captured plane list, counted in commands, with the end command included.
#define PLANE_LIST_CMDS 530

namespace {

/* Palettes: the high byte intensity, the low byte alpha; stored as the
 * renderer reads them, high byte first. */
constexpr u16 kGlowValues[32] = {
	0xFF00, 0xFF58, 0xFF74, 0xFF90, 0xFFAC, 0xFFC8, 0xFFE4, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
	0xFFFF, 0xFFFF, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF18, 0xFF30, 0xFF5C,
	0xFF88, 0xFFB4, 0xFFD8, 0xFFFF,
};
constexpr u16 kPlainValues[16] = {
	0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF24, 0xFF48, 0xFF6C, 0xFF90, 0xFFB4,
	0xFFD8, 0xFFFF,
};

template <size_t N>
struct Palette {
	alignas(16) u8 bytes[2 * N];
};

template <size_t N>
constexpr Palette<N> bigEndian(const u16 (&v)[N])
{
	// The braces matter: before C++20 a constexpr function may not leave a local uninitialised.
	Palette<N> p{};
	for (size_t i = 0; i < N; i++) {
		// Splitting by shifts gives the same bytes on any host: 0xFF58 becomes FF, then 58.
		p.bytes[2 * i] = (u8)(v[i] >> 8);
		p.bytes[2 * i + 1] = (u8)v[i];
	}
	return p;
}

constexpr Palette<32> s_GlowPalette = bigEndian(kGlowValues);
constexpr Palette<16> s_PlainPalette = bigEndian(kPlainValues);

bool s_DiagLogged;
// Together with the frame number below, limits the full-list warning to one per value of
// g_GfxNumSwaps.
bool s_PlaneDropWarned;
u32 s_PlaneDropFrame;

using textgbi::emit;
using textgbi::emitPtr;

Gfx *glyphLoad(Gfx *gdl, const struct fontchar *fc)
{
	// Equals 4 * (height + 2) - 1, the last index of height + 2 rows of four; a height of 10 gives
	// 47. The two extra rows are the border that the HUD style draws around the glyph. The clamp
	// keeps the value, once shifted by 12, clear of the bits from 24 up.
	u32 lrs = 4u * fc->height + 7;
	lrs = lrs > 0x7FF ? 0x7FF : lrs;
	gdl = emitPtr(gdl, 0xFD500000, fc->pixeldata);
	gdl = emit(gdl, 0xE6000000, 0);
	gdl = emit(gdl, 0xF3000000, 0x07000000u | lrs << 12 | 0x800);
	return emit(gdl, 0xE7000000, 0);
}

/* The plain letters' set-up: palette, tile 0 and the colour of the run. */
Gfx *plainSetup(Gfx *gdl, u32 colour)
{
	gdl = emit(gdl, 0xE7000000, 0);
	gdl = emit(gdl, 0xBA000E02, 0x0000C000);
	gdl = emitPtr(gdl, 0xFD100000, s_PlainPalette.bytes);
	gdl = emit(gdl, 0xE6000000, 0);
	gdl = emit(gdl, 0xF0000000, 0x0603C000);
	gdl = emit(gdl, 0xF5400200, 0);
	gdl = emit(gdl, 0xF2000000, 0x0007C07C);
	gdl = emit(gdl, 0xFA000000, colour);
	gdl = emit(gdl, 0xE7000000, 0);
	// The colour has just been sent, so base and last-sent start equal; the first letter sends
	// another only if an effect changes it.
	g_Blend.colour04 = g_Blend.colour44 = colour;
	return gdl;
}

/* The wide texture rectangle (three commands), coordinates in pixels. */
Gfx *rectWide(Gfx *gdl, s32 ulx, s32 uly, s32 lrx, s32 lry, s32 s, s32 t, s32 dsdx, s32 dtdy, bool flip)
{
	// Quarter pixels in 24-bit fields. The mask keeps a negative coordinate from spilling into the
	// opcode: -1 pixel is -4, stored as 0xFFFFFC.
	gdl = emit(gdl, 0x37000000u | ((u32)(lrx * 4) & 0xFFFFFF), ((u32)(lry * 4) & 0xFFFFFF) | (flip ? 1u << 27 : 0));
	gdl = emit(gdl, (u32)(ulx * 4) & 0xFFFFFF, (u32)(uly * 4) & 0xFFFFFF);
	// The low half must be masked because dtdy can be negative: -0x400 would otherwise set every
	// bit of dsdx above it, and is stored as 0xFC00.
	return emit(gdl, (u32)s << 16 | ((u32)t & 0xFFFF), (u32)dsdx << 16 | ((u32)dtdy & 0xFFFF));
}

/* The standard texture rectangle (12-bit quarter pixels), tile 0. */
Gfx *rect12(Gfx *gdl, s32 ulx, s32 uly, s32 lrx, s32 lry, s32 s, s32 t, s32 dsdx, s32 dtdy, bool flip)
{
	// Twelve bits of quarter pixels hold whole pixels 0 to 1023; 1024 * 4 is 0x1000 and wraps to
	// 0. The rectangle's far corner goes in the first word, the near corner in the second.
	gdl = emit(gdl, (flip ? 0xE5000000u : 0xE4000000u) | ((u32)(lrx * 4) & 0xFFF) << 12 | ((u32)(lry * 4) & 0xFFF),
		((u32)(ulx * 4) & 0xFFF) << 12 | ((u32)(uly * 4) & 0xFFF));
	gdl = emit(gdl, 0xB4000000, (u32)s << 16 | ((u32)t & 0xFFFF));
	return emit(gdl, 0xB3000000, (u32)dsdx << 16 | ((u32)dtdy & 0xFFFF));
}

f32 circleDistance(s32 x, s32 y)
{
	s32 dx = x - g_Blend.diagrefx;
	s32 dy = y - g_Blend.diagrefy;
	// Bounds each difference before squaring: 2999 squared twice is 17,988,002, well inside s32.
	// Anything further away counts as 3000, which is outside every circle of a smaller radius.
	if (dx < -2999 || dx > 2999 || dy < -2999 || dy > 2999) {
		return 3000.0f;
	}
	return sqrtf((f32)(dx * dx + dy * dy));
}

/* A float weight to an integer, kept inside what the blends take. */
s32 weight(f32 v)
{
	// Only NaN differs from itself. Converting NaN or a float beyond the integer range is
	// undefined in C++, hence this test and the clamp; the cast then truncates toward zero.
	if (!(v == v)) {
		return 0;
	}
	v = v > 100000.0f ? 100000.0f : v < -100000.0f ? -100000.0f : v;
	return (s32)v;
}

u32 grey4(s32 v)
{
	// Alpha follows the grey, so the letter fades out as it darkens: 128 gives 0x80808080.
	u32 b = (u32)v & 0xFF;
	return b << 24 | b << 16 | b << 8 | b;
}

/* A colour command only when the colour differs from the one last sent. */
Gfx *sendOnChange(Gfx *gdl, u32 op, u32 colour, u32 *last)
{
	if (colour != *last) {
		gdl = emit(gdl, op, colour);
		*last = colour;
	}
	return gdl;
}

void addPlane(s32 e, s32 top, s32 bottom)
{
	// Both are null when no capture was begun or its list could not be allocated; the text is
	// still drawn, without planes.
	if (!var800a4634 || !var800a4638) {
		return;
	}
	/* A plane is at most three commands; the end command needs one more. */
	if (var800a4638 - var800a4634 < 4) {
		if (!s_PlaneDropWarned || s_PlaneDropFrame != g_GfxNumSwaps) {
			sysLogPrintf(LOG_WARNING, "TEXT: plane capture list full, plane dropped");
			s_PlaneDropWarned = true;
			s_PlaneDropFrame = g_GfxNumSwaps;
		}
		return;
	}
	var800a4634 = menugfxDrawPlane(var800a4634, e, top, e, bottom, g_Blend.colour04, g_Blend.colour04, 0);
}

/* Walks text with the shared rules; glyph(prev, cur, advance) places one glyph,
 * advance >= 0 for a two-byte character (drawn as "?" with that advance). */
template <typename Glyph, typename Space, typename Newline>
void walk(const char *text, struct fontchar *chars, struct font *font, Glyph glyph, Space space, Newline newline)
{
	// A line's first letter, and the first after a space or newline, is kerned as if it followed
	// an "H".
	const struct fontchar *prev = textGlyphFor(chars, 'H');
	// Read as unsigned bytes so that the test for 0x80 and above works where char is signed.
	for (const u8 *p = (const u8 *)text; *p;) {
		u8 c = *p;
		if (c == ' ') {
			space();
			prev = textGlyphFor(chars, 'H');
			p++;
		} else if (c == '\n') {
			newline();
			prev = textGlyphFor(chars, 'H');
			p++;
		} else if (c >= 0x80) {
			/* A two-byte character of a glyph set this system never loads: draws "?". */
			const struct fontchar *cur = textGlyphFor(chars, '?');
			// A lead byte with nothing after it ends the walk, since stepping over two bytes would
			// pass the terminator.
			if (!p[1]) {
				break;
			}
			/* The predecessor stays, as in measuring. */
			glyph(prev, cur, (c < 0xC0 ? 12 : 16) - textKernValue(font, 0));
			p += 2;
		} else {
			const struct fontchar *cur = textGlyphFor(chars, c);
			// -1 tells the callback to kern against prev and to advance by the glyph's own width.
			glyph(prev, cur, -1);
			prev = cur;
			p++;
		}
	}
}

} // namespace

extern "C" {

void textSetRotation90(s32 rotated)
{
	g_TextRotated90 = rotated;
}

void text0f156024(s32 enable)
{
	var8007fbd8 = enable;
}

void text0f156030(u32 colour)
{
	var800a463c = colour;
}

// [SECTION] HUD style

Gfx *textRender(Gfx *gdl, s32 *x, s32 *y, const char *text, struct fontchar *chars, struct font *font,
	u32 textcolour, u32 edgecolour, s32 width, s32 height, s32 yoffset, s32 lineheight)
{
	// Leaves before any command is sent, so the pen and g_Blend stay untouched.
	if (!chars || !font || !x || !y) {
		return gdl;
	}
	s32 sx = *x, sy = *y;
	s32 lh = lineheight ? lineheight : textDefaultLineHeight(chars);
	gdl = emit(gdl, 0xE7000000, 0);
	gdl = emit(gdl, 0xBA000E02, 0x0000C000);
	gdl = emitPtr(gdl, 0xFD100000, s_GlowPalette.bytes);
	gdl = emit(gdl, 0xE6000000, 0);
	gdl = emit(gdl, 0xF0000000, 0x0607C000);
	gdl = emit(gdl, 0xF5400200, 0);
	gdl = emit(gdl, 0xF2000000, 0x0007C07C);
	gdl = emit(gdl, 0xF5400200, 0x01100000);
	gdl = emit(gdl, 0xF2000000, 0x0107C07C);
	gdl = emit(gdl, 0xBA001402, 0x00100000);
	gdl = emit(gdl, 0xFC54FFFF, 0x3F15F23F);
	gdl = emit(gdl, 0xFA000000, edgecolour);
	gdl = emit(gdl, 0xFB000000, textcolour);
	gdl = emit(gdl, 0xE7000000, 0);
	// Here the letter colour travels by the 0xFB command and the edge by 0xFA, whereas plainSetup
	// sends the letter colour by 0xFA. text0f1566cc and text0f154ecc keep to the same split.
	g_Blend.colour04 = g_Blend.colour44 = textcolour;
	g_Blend.colour08 = g_Blend.colour48 = edgecolour;

	s32 px = *x, py = *y;
	s32 sw = viGetWidth(), sh = viGetHeight();
	if (text) {
		walk(
			text, chars, font,
			[&](const struct fontchar *prev, const struct fontchar *fc, s32 advance) {
				// A two-byte character's advance already has its kerning taken off, so none is
				// added here.
				px += advance >= 0 ? 0 : textKernStep(font, prev, fc);
				s32 gy = py + yoffset;
				bool draw = px > 0 && px <= sw && gy + fc->baseline <= sh && px <= sx + width
					&& gy + fc->baseline <= sy + height && px >= sx && gy + fc->baseline + fc->height >= sy;
				if (draw) {
					if (g_Blend.types) {
						gdl = text0f1566cc(gdl, px, gy);
					}
					gdl = glyphLoad(gdl, fc);
					// The rectangle reaches one pixel beyond the glyph on each side to hold the
					// coloured edge: width 8 at px 20 covers 19 to 29.
					s32 rx = px - 1, ry = gy - 1;
					s32 top = sy - 1, bottom = sy - 1 + height;
					s32 gt = ry + fc->baseline, gb = gt + fc->height + 2, rr = rx + fc->width + 2;
					// Letters are cut at the top and bottom but dropped whole at the right. In a
					// box from 0 of width 100, a letter 8 wide is drawn at px 91 (rr is 100) and
					// dropped at 92.
					if (sx + width < rr) {
						/* past the box's right edge: not drawn */
					} else if (gt < top) {
						if (gb >= top) {
							// Texture coordinates count 32 to a pixel, so hiding three rows starts
							// t at 96 and the remaining rows keep their place.
							gdl = rectWide(gdl, rx, top, rr, gb, 0, (top - gt) * 32, 0x400, 0x400, false);
						}
					} else if (bottom < gb) {
						if (bottom >= gt) {
							gdl = rectWide(gdl, rx, gt, rr, bottom, 0, 0, 0x400, 0x400, false);
						}
					} else if (g_TextRotated90) {
						// Turned text swaps the axes: the row gives the horizontal position and px
						// the vertical one. Sampling starts at the last row and steps backwards,
						// (height + 1) * 32, which is 352 for a height of 10.
						gdl = rectWide(gdl, ry - fc->baseline - fc->height - 2, rx, ry - fc->baseline, rr, 0,
							(fc->height + 1) * 32, 0x400, -0x400, true);
					} else {
						gdl = rectWide(gdl, rx, gt, rr, gb, 0, 0, 0x400, 0x400, false);
					}
				}
				// The pen moves whether or not the letter was drawn, so the position handed back
				// does not depend on clipping.
				px += advance >= 0 ? advance : fc->width;
			},
			[&] { px += FONT_SPACE_ADVANCE; },
			[&] {
				px = sx;
				py += lh;
			});
	}
	*x = px;
	*y = py;
	// Undoes the two mode settings made for edged letters. plainSetup sends neither, so plain
	// letters drawn over a glow rely on this ending.
	gdl = emit(gdl, 0xE7000000, 0);
	gdl = emit(gdl, 0xBA001402, 0);
	return emit(gdl, 0xFCFF97FF, 0xFF2DFEFF);
}

// [SECTION] menu style

Gfx *textRenderProjected(Gfx *gdl, s32 *x, s32 *y, const char *text, struct fontchar *chars, struct font *font,
	u32 colour, s32 width, s32 height, s32 yoffset, s32 lineheight)
{
	if (!x || !y) {
		return gdl;
	}
	if (!s_DiagLogged && text && *text) {
		s_DiagLogged = true;
		/* Outside text is shown with its control bytes escaped. */
		char shown[64];
		u32 n = 0;
		// Both limits are needed: an escape takes four characters plus the terminator, so twenty
		// control bytes would need 81 places and the buffer has 64.
		for (const u8 *p = (const u8 *)text; *p && p - (const u8 *)text < 20 && n + 5 < sizeof(shown); p++) {
			if (*p < 0x20 || *p == 0x7F) {
				n += (u32)snprintf(shown + n, sizeof(shown) - n, "\\x%02x", *p);
			} else {
				shown[n++] = (char)*p;
			}
		}
		shown[n] = '\0';
		sysLogPrintf(LOG_NOTE, "FONT_DIAG: chars=%p font=%p text='%s' g_CharsHandelGothicSm=%p g_FontHandelGothicSm=%p",
			(void *)chars, (void *)font, shown, (void *)g_CharsHandelGothicSm, (void *)g_FontHandelGothicSm);
		if (chars && font) {
			// The glyph table starts at character 0x21, which puts "A" at entry 32.
			const struct fontchar *a = &chars['A' - 0x21];
			sysLogPrintf(LOG_NOTE, "FONT_DIAG: char 'A' idx=%d baseline=%d h=%d w=%d pixeldata=%p", a->index,
				a->baseline, a->height, a->width, (void *)a->pixeldata);
		}
	}
	if (!chars || !font) {
		return gdl;
	}
	if (var8007fbd8) {
		// textRender moves the pen it is given, so the glow gets copies and the plain letters
		// start from the same place.
		s32 gx = *x, gy = *y;
		f32 p = menuGetSinOscFrac(40.0f);
		// Alpha swings with the oscillator: p of 0 gives 250, p of 1 gives 150.
		u32 alpha = (u32)weight((1.0f - p) * 100.0f + 150.0f) & 0xFF;
		gdl = textRender(gdl, &gx, &gy, text, chars, font, (colour & 0xFFFFFF00) | alpha, var800a463c, width, height,
			yoffset, lineheight);
	}
	s32 sx = *x, sy = *y;
	s32 lh = lineheight ? lineheight : textDefaultLineHeight(chars);
	// Must come after the glow, which loads its own palette and overwrites the colours in g_Blend.
	gdl = plainSetup(gdl, colour);

	s32 px = *x, py = *y;
	s32 sw = viGetWidth(), sh = viGetHeight();
	if (text) {
		walk(
			text, chars, font,
			[&](const struct fontchar *prev, const struct fontchar *fc, s32 advance) {
				px += advance >= 0 ? 0 : textKernStep(font, prev, fc);
				s32 gy = py + yoffset;
				// Turned text skips the screen test because px and gy are then not screen column
				// and row; the box test below still applies.
				bool skip = !g_TextRotated90 && (px <= 0 || px > sw || gy + fc->baseline > sh);
				skip = skip || px > sx + width || gy + fc->baseline > sy + height || px < sx
					|| gy + fc->baseline + fc->height < sy;
				if (!skip) {
					gdl = glyphLoad(gdl, fc);
					if (g_Blend.types) {
						gdl = text0f154ecc(gdl, px, gy);
					}
					// No border is drawn here, so a letter may end exactly on the box edge: width
					// 8 in a box of 100 still fits at 92.
					if (px + fc->width <= sx + width) {
						s32 gt = gy + fc->baseline, gb = gt + fc->height;
						if (gt < sy) {
							if (gb >= sy) {
								// Sampling starts one texel in, past the border that the HUD style
								// shows; hiding three rows gives t = 4 * 32 = 128.
								gdl = rect12(gdl, px, sy, px + fc->width, gb, 32, (1 + sy - gt) * 32, 0x400, 0x400, false);
							}
						} else if (gb > sy + height) {
							if (sy + height >= gt) {
								gdl = rect12(gdl, px, gt, px + fc->width, sy + height, 32, 32, 0x400, 0x400, false);
							}
						} else if (g_TextRotated90) {
							gdl = rect12(gdl, gy - fc->baseline - fc->height, px, gy - fc->baseline, px + fc->width, 32,
								(fc->height + 1) * 32, 0x400, -0x400, true);
						} else {
							gdl = rect12(gdl, px, gt, px + fc->width, gb, 32, 32, 0x400, 0x400, false);
							// Planes come only from upright letters drawn whole; text0f153b6c
							// gives the column where the circle's right side crosses this row.
							if (var8007fb9c) {
								s32 e = text0f153b6c(gy);
								if (px <= e && e <= px + fc->width) {
									addPlane(e, gt, gt + fc->height);
								}
								if (px <= e - 3 && e - 3 <= px + fc->width) {
									addPlane(e, gt, gt + fc->height);
								}
							}
						}
					}
				}
				px += advance >= 0 ? advance : fc->width;
			},
			[&] { px += FONT_SPACE_ADVANCE; },
			[&] {
				py += lh;
				px = sx;
			});
	}
	*x = px;
	*y = py;
	return gdl;
}

// [SECTION] scaled quads

Gfx *text0f1552d4(Gfx *gdl, f32 x, f32 y, f32 widthscale, f32 heightscale, const char *text,
	struct fontchar *chars, struct font *font, u32 colour, s32 hdir, s32 vdir)
{
	if (!chars || !font) {
		return gdl;
	}
	s32 lh = textDefaultLineHeight(chars);
	s32 th = 0, tw = 0;
	textMeasure(&th, &tw, text, chars, font, lh);
	gdl = plainSetup(gdl, colour);
	if (!text) {
		return gdl;
	}
	// Shifts the start by half of the growth. With tw 100, widthscale 2 and hdir 1 the text begins
	// 50 to the left and stays centred on its unscaled place; hdir 0 keeps x as the left edge.
	f32 ox = x - tw * (widthscale - 1.0f) * 0.5f * hdir;
	f32 oy = y - lh * (heightscale - 1.0f) * 0.5f * vdir;
	/* Tenths of pixels: truncated from quarters, then divided toward zero. */
	auto tenths = [](f32 v) { return (s16)(weight(4.0f * 10.0f * v) / 4); };
	// Counted in unscaled pixels; the scale is applied when each corner is placed, so rounding
	// does not build up along the line.
	s32 pen = 0;
	walk(
		text, chars, font,
		[&](const struct fontchar *prev, const struct fontchar *fc, s32 advance) {
			pen += advance >= 0 ? 0 : textKernStep(font, prev, fc);
			Vtx *v = gfxAllocateVertices(4);
			u32 *col = gfxAllocateColours(1);
			// If either allocation fails the letter is left out, but the pen still advances.
			if (v && col) {
				gdl = glyphLoad(gdl, fc);
				s16 l = tenths(ox + pen * widthscale);
				s16 r = tenths(ox + (pen + fc->width + 1) * widthscale);
				s16 t = tenths(oy + fc->baseline * heightscale);
				s16 b = tenths(oy + (fc->baseline + fc->height + 1) * heightscale);
				// 64 units per texel plus the starting offset of 1: a width of 8 gives 577. The
				// extra column and row match the + 1 in the corners.
				s16 s1 = (s16)((fc->width + 1) * 64 + 1), t1 = (s16)((fc->height + 1) * 64 + 1);
				Vtx q[4] = {
					{l, t, -10, 0, 0, 1, 1},
					{r, t, -10, 0, 0, s1, 1},
					{r, b, -10, 0, 0, s1, t1},
					{l, b, -10, 0, 0, 1, t1},
				};
				// The display list stores the addresses of v and col, not their contents, so the
				// data must outlive this callback; the local arrays would not.
				memcpy(v, q, sizeof(q));
				u8 c[4] = {0xFF, 0x00, 0x00, 0xFF};
				memcpy(col, c, 4);
				gdl = emitPtr(gdl, 0x07000004, col);
				gdl = emitPtr(gdl, 0x04300030, v);
				gdl = emit(gdl, 0xB1000002, 0x00003210);
			}
			pen += advance >= 0 ? advance : fc->width;
		},
		[&] { pen += FONT_SPACE_ADVANCE; }, [&] { pen = 0; });
	return gdl;
}

// [SECTION] colour effects

void textSetDiagonalBlend(s32 x, s32 y, f32 timer, u8 mode)
{
	g_Blend.types |= BLENDTYPE_DIAGONAL;
	g_Blend.diagrefx = x;
	g_Blend.diagrefy = y;
	g_Blend.diagtimer = timer;
	g_Blend.diagmode = mode;
}

void textBackupDiagonalBlendSettings(void)
{
	g_Blend.backupdiagrefx = g_Blend.diagrefx;
	g_Blend.backupdiagrefy = g_Blend.diagrefy;
	g_Blend.backupdiagtimer = g_Blend.diagtimer;
	g_Blend.backupdiagmode = g_Blend.diagmode;
	// Only the diagonal bit is saved; the other effects are not part of this backup.
	g_Blend.backupdiagtypes = g_Blend.types & BLENDTYPE_DIAGONAL;
}

void textRestoreDiagonalBlendSettings(void)
{
	g_Blend.diagrefx = g_Blend.backupdiagrefx;
	g_Blend.diagrefy = g_Blend.backupdiagrefy;
	g_Blend.diagtimer = g_Blend.backupdiagtimer;
	g_Blend.diagmode = g_Blend.backupdiagmode;
	// Adds the saved bit and never clears one: a diagonal effect switched on since the backup
	// stays on, with the old settings.
	g_Blend.types |= g_Blend.backupdiagtypes;
}

void textSetHorizontalBlend(s32 x1, s32 x2, s32 width)
{
	g_Blend.types |= BLENDTYPE_HORIZ;
	g_Blend.horizrefx1 = x1;
	g_Blend.horizrefx2 = x2;
	g_Blend.horiz40 = width;
}

void textSetWaveBlend(s32 x, s32 y, s32 wavelength)
{
	g_Blend.types |= BLENDTYPE_WAVE;
	g_Blend.wave4c = x;
	g_Blend.wave50 = y;
	g_Blend.wave54 = wavelength;
	// Resets the colours on each call, so textSetWaveColours has to come afterwards. The low byte
	// is zero because the letter's own alpha is put there later.
	g_Blend.wavecolour1 = 0x44444400;
	g_Blend.wavecolour2 = 0xFFFFFF00;
}

void textSetWaveColours(u32 colour1, u32 colour2)
{
	g_Blend.wavecolour1 = colour1;
	g_Blend.wavecolour2 = colour2;
}

void textSetMenuBlend(f32 frac)
{
	g_Blend.types |= BLENDTYPE_MENU;
	// Squared so the dimming sets in slowly: 0.5 gives 27, 1 gives the full 110.
	g_Blend.menuweight = (u32)weight(frac * frac * 110.0f);
}

void textResetBlends(void)
{
	g_Blend.types = 0;
}

void textBackupAndResetBlends(void)
{
	// There is one slot, so a second backup before the restore replaces the first. Only the
	// switches are saved; the effects' parameters stay as they are.
	g_Blend.backuptypes = g_Blend.types;
	g_Blend.types = 0;
}

void textRestoreBlends(void)
{
	g_Blend.types = g_Blend.backuptypes;
}

s32 textHasDiagonalBlend(void)
{
	// Modes 0 and 2 make everything outside the circle vanish; other modes merely dim it.
	return (g_Blend.types & BLENDTYPE_DIAGONAL) && (g_Blend.diagmode == 0 || g_Blend.diagmode == 2);
}

u32 text0f1543ac(s32 x, s32 y, u32 c)
{
	// The effects run in a fixed order, each on the result of the one before: menu, horizontal,
	// diagonal, wave. The menu dim leaves alpha alone.
	if (g_Blend.types & BLENDTYPE_MENU) {
		c = (colourBlend(0, c, g_Blend.menuweight) & 0xFFFFFF00) | (c & 0xFF);
	}
	if (g_Blend.types & BLENDTYPE_HORIZ) {
		// 64 bits keep the differences from overflowing. Left of horizrefx1 the distance counts as
		// 0, so text there is fully faded.
		s64 a = (s64)x - g_Blend.horizrefx1;
		a = a < 0 ? 0 : a;
		s64 b = (s64)x - g_Blend.horizrefx2;
		b = b < 0 ? -b : b;
		s64 m = a < b ? a : b;
		if (g_Blend.horiz40 >= m && g_Blend.horiz40 > 0) {
			// The nearer reference sets the fade. With references 100 and 300 and a width of 50, x
			// = 110 is 10 away and keeps 51 of 255; from 50 away the colour is untouched.
			c = colourBlend(c, 0, (u32)(m * 255 / g_Blend.horiz40));
		} else if (g_Blend.horiz40 >= m) {
			/* A zero fade width: the column itself is fully faded. */
			c = colourBlend(c, 0, 0);
		}
	}
	if (g_Blend.types & BLENDTYPE_DIAGONAL) {
		f32 d = circleDistance(x, y);
		f32 r = g_Blend.diagtimer;
		// With a radius of 200, mode 0 shows nothing beyond 200, a grey falling to zero from 199
		// to 200, solid white from 155, white easing into the letter's colour from 55 to 155, and
		// the plain colour inside that.
		if (g_Blend.diagmode == 0) {
			if (d > r) {
				c = 0;
			} else if (d > r - 1.0f) {
				c = grey4(255 - weight((d - (r - 1.0f)) * 255.0f));
			} else if (d > r - 45.0f) {
				c = 0xFFFFFFFF;
			} else if (d > r - 145.0f) {
				u32 t = (u32)weight((d - (r - 145.0f)) / 100.0f * 255.0f);
				u32 out = 0;
				for (s32 sh = 0; sh < 32; sh += 8) {
					u32 ch = (c >> sh) & 0xFF;
					out |= (((255 * t + ch * (255 - t)) >> 8) & 0xFF) << sh;
				}
				c = out;
			}
		} else if (g_Blend.diagmode == 2) {
			if (d > r) {
				c = 0;
			} else if (d > r - 66.0f) {
				// The weight belongs to the first colour, here nothing: 255 at the rim and 0 at 66
				// pixels inside, so letters appear gradually behind the edge.
				c = colourBlend(0, c, (u32)weight((d - (r - 66.0f)) / 66.0f * 255.0f));
			}
		} else {
			// Both variants keep the letter's alpha. With a radius of 200, text is dim outside,
			// burnt from 177 to 199 and eases back to its own colour down to 127.
			u32 a = c & 0xFF;
			u32 burnt = colourBlend(a | 0xFFFFFF00, c, 192);
			u32 dim = colourBlend(a, c, 110);
			if (d > r) {
				c = dim;
			} else if (d > r - 1.0f) {
				c = colourBlend(burnt, dim, (u32)(255 - weight((d - (r - 1.0f)) * 255.0f)));
			} else if (d > r - 23.0f) {
				c = burnt;
			} else if (d > r - 73.0f) {
				c = colourBlend(c, burnt, (u32)(255 - weight((d - (r - 73.0f)) / 50.0f * 255.0f)));
			}
		}
	}
	if ((g_Blend.types & BLENDTYPE_WAVE) && g_Blend.wave54 != 0) {
		// One wavelength spans 4 units of v, measured along x + y so the bands lie diagonally. For
		// v of 0 or more, taking off whole waves and folding gives a triangle between -1 and 1: v
		// of 0, 1, 2, 3 yields -1, 0, 1, 0.
		f32 v = (f32)((s64)g_Blend.wave4c + g_Blend.wave50 - x - y + 800) * 4.0f / (f32)g_Blend.wave54;
		f32 f = v - (f32)weight(v * 0.25f) * 4.0f - 1.0f;
		if (f > 1.0f) {
			f = 2.0f - f;
		}
		if (f < 0.0f) {
			// The lower half of the wave mixes in at most 60 of wavecolour1, the upper half at
			// most 128 of wavecolour2.
			c = colourBlend(g_Blend.wavecolour1 | (c & 0xFF), c, (u32)weight(-f * 60.0f));
		} else {
			c = colourBlend(g_Blend.wavecolour2 | (c & 0xFF), c, (u32)weight(f * 128.0f));
		}
	}
	return c;
}

u32 textApplyProjectionColour(s32 x, s32 y, u32 colour)
{
	if (!(g_Blend.types & BLENDTYPE_DIAGONAL)) {
		return colour;
	}
	u32 a = colour & 0xFF;
	// Raises alpha halfway to full: 128 becomes 191. The hue stays, unlike the white band in
	// text0f1543ac.
	u32 raised = (colour & 0xFFFFFF00) | ((a + 255) >> 1);
	f32 d = circleDistance(x, y);
	f32 r = g_Blend.diagtimer;
	if (g_Blend.diagmode == 0) {
		if (d > r) {
			return 0;
		}
		if (d > r - 1.0f) {
			return grey4(255 - weight((d - (r - 1.0f)) * 255.0f));
		}
		if (d > r - 45.0f) {
			return raised;
		}
		if (d > r - 145.0f) {
			return colourBlend(colour, raised, (u32)(255 - weight((d - (r - 145.0f)) / 100.0f * 255.0f)));
		}
		return colour;
	}
	if (g_Blend.diagmode == 2) {
		if (d > r) {
			return 0;
		}
		if (d > r - 1.0f) {
			// Passing a alone means black with the colour's alpha; the last pixel fades it to
			// nothing, and the branch below blends it into the full colour over 100 pixels.
			return colourBlend(0, a, (u32)weight((d - (r - 1.0f)) * 255.0f));
		}
		if (d > r - 101.0f) {
			return colourBlend(a, colour, (u32)weight((d - (r - 101.0f)) / 100.0f * 255.0f));
		}
	}
	return colour;
}

Gfx *text0f154ecc(Gfx *gdl, s32 x, s32 y)
{
	return sendOnChange(gdl, 0xFA000000, text0f1543ac(x, y, g_Blend.colour04), &g_Blend.colour44);
}

Gfx *text0f1566cc(Gfx *gdl, s32 x, s32 y)
{
	gdl = sendOnChange(gdl, 0xFB000000, text0f1543ac(x, y, g_Blend.colour04), &g_Blend.colour44);
	// The edge keeps its own hue and takes only alpha from the effects, so it fades together with
	// its letter.
	u32 c2 = (g_Blend.colour08 & 0xFFFFFF00) | (text0f1543ac(x, y, g_Blend.colour08) & 0xFF);
	return sendOnChange(gdl, 0xFA000000, c2, &g_Blend.colour48);
}

// [SECTION] plane capture

Gfx *text0f153ab0(Gfx *gdl)
{
	var8007fb9c = 1;
	// The main list refers to this list before it is filled. Planes are added while text is drawn,
	// and text0f153b40 has to end the list before the main one is run.
	Gfx *list = (Gfx *)gfxAllocate(PLANE_LIST_CMDS * sizeof(Gfx));
	var800a4630 = list;
	var800a4634 = list;
	var800a4638 = list ? list + PLANE_LIST_CMDS : nullptr;
	if (list) {
		gdl = emitPtr(gdl, 0x06000000, list);
	}
	gdl = func0f0d4c80(gdl);
	if (list) {
		var800a4634 = func0f0d4a3c(var800a4634, 0);
	}
	// The circle may have changed since the last capture, so the cached column is dropped.
	var8007fba4 = -1;
	return gdl;
}

void text0f153b40(void)
{
	var8007fb9c = 0;
	// addPlane stops while a command is still free, which leaves room for this end marker.
	if (var800a4634 && var800a4634 < var800a4638) {
		var800a4634 = emit(var800a4634, 0xB8000000, 0);
	}
}

s32 text0f153b6c(s32 y)
{
	if (y != var8007fba4) {
		f32 dy = (f32)y - (f32)g_Blend.diagrefy;
		// Pythagoras on the row: centre 100, radius 50 and a row 30 away give 100 + 40 = 140. A
		// row the circle misses gives 0. The result is kept per row and the blend setters do not
		// clear it, so the circle should be set before the capture begins.
		f32 v = g_Blend.diagtimer * g_Blend.diagtimer - dy * dy;
		var8007fba0 = v > 0.0f ? weight((f32)g_Blend.diagrefx + sqrtf(v)) : 0;
		var8007fba4 = y;
	}
	return var8007fba0;
}

}
