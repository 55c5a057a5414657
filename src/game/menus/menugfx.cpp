/*
 * Menu graphics primitives. Every routine appends to the display list it is
 * given and returns the position after what it appended; per-draw vertices,
 * colour tables and matrices come from the frame's graphics memory, so a
 * frame allocates nothing on the heap.
 *
 * The blur: the frame's screenshot step copies the screen into a 40 x 30
 * framebuffer (menugfxCreateBlur); the next blur draw upscales it once into
 * a screen-sized framebuffer, and every blur draw then shows that one as a
 * tinted quad. Drawing the quad three times, offset, softens it further.
 *
 * The success background keeps its particle field at the start of the gun
 * memory; the end screens reserve that room (menugfxGetParticleArraySize).
 *
 * Index:
 *   [SECTION] blur
 *   [SECTION] states, quads and gradients
 *   [SECTION] shimmer
 *   [SECTION] animated backgrounds
 *   [SECTION] particles
 */
#include "game/menugfx.h"

#include <math.h>
#include <string.h>

#include "framesvc.h"
#include "game/bg.h"
#include "game/gfx.h"
#include "game/menu.h"
#include "game/tex.h"
#include "game/text.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "../weapons/textgbi.h"
#include "video.h"

extern "C" {

// Both framebuffer ids stay at -1 until the first capture creates the pair. The blur draw tests
// this one before stretching, so a menu that opens without a capture skips the upscale.
s32 g_MenuBlurFb = -1;
s32 g_MenuScreenFb = -1;
// Zero means the newest capture has not been stretched yet. menugfxCreateBlur clears it and the
// next menugfxRenderBgBlur sets it.
s32 g_MenuBlurDone;
u16 *g_BlurBuffer;
// Three floats per particle: x, y and depth. The memory is borrowed from the gun memory, and null
// means the field must be seeded again.
f32 *g_MenuParticles;

}

namespace {

using textgbi::emit;
using textgbi::emitPtr;

// Both size fields count bytes at 4 per entry, so count 2 gives 0x07040008. The count must be at
// least 1. Vertices then refer to these entries by byte offset, not by index.
Gfx *colours(Gfx *gdl, const u32 *table, s32 count)
{
	return emitPtr(gdl, 0x07000000u | ((u32)(count - 1) * 4 << 16) | (u32)(count * 4), table);
}

// The count less one sits in the four bits below the opcode, so one call loads 1 to 16 vertices. A
// seventeenth would change the opcode itself.
Gfx *vertices(Gfx *gdl, const Vtx *v, s32 count)
{
	return emitPtr(gdl, 0x04000000u | ((u32)(count - 1) << 20) | (u32)(count * (s32)sizeof(Vtx)), v);
}

// Positions are cut to 16 bits, so anything outside -32768 to 32767 wraps. The colour is a byte
// offset into the table loaded by colours(), hence a multiple of 4.
void setVtx(Vtx *v, s32 x, s32 y, s32 z, u8 colour, s16 s = 0, s16 t = 0)
{
	v->x = (s16)x;
	v->y = (s16)y;
	v->z = (s16)z;
	v->flags = 0;
	v->colour = colour;
	v->s = s;
	v->t = t;
}

f32 randomFrac(void)
{
	return (f32)rngRandom() * (1.0f / 4294967296.0f);
}

Gfx *stateTail2d(Gfx *gdl, bool filter)
{
	gdl = emit(gdl, 0xFC127E24, 0xFFFFF9FC);
	// Switches face culling off, so a quad is drawn whichever way round its corners are wound.
	gdl = emit(gdl, 0xB6000000, 0x3000);
	if (filter) {
		gdl = emit(gdl, 0xBA000C02, 0x2000);
	}
	// texSelect gets the address of gdl because it appends commands and moves the position itself.
	// The render mode is sent after it, so that mode is the one left in force.
	texSelect(&gdl, nullptr, 2, 0, 2, 1, nullptr);
	return emit(gdl, 0xB900031D, 0x504240);
}

/* The planes' state with general texture 6 and an open clip range. */
Gfx *planeBegin(Gfx *gdl)
{
	gdl = func0f0d4a3c(gdl, 0);
	var8009de90 = -100000;
	var8009de94 = 100000;
	return gdl;
}

} // namespace

extern "C" {

// [SECTION] blur

void menugfxCreateBlur(void)
{
	// The framebuffers are made once and kept, so later captures only overwrite the small one.
	if (g_MenuBlurFb < 0) {
		g_MenuBlurFb = videoCreateFramebuffer(40, 30, 1, 0);
		g_MenuScreenFb = videoCreateFramebuffer(0, 0, 0, 1);
	}
	videoCopyFramebuffer(g_MenuBlurFb, 0, -1, -1);
	// Without this reset the next draw would go on showing the stretch of the previous capture.
	g_MenuBlurDone = 0;
}

// Here x and y are already in tenths of a pixel and go straight into the vertices, unlike the
// pixel coordinates that menugfxDrawTri2 takes.
Gfx *menugfxRenderBgBlur(Gfx *gdl, u32 colour, s16 x, s16 y)
{
	const s32 width = viGetWidth();
	const s32 height = viGetHeight();

	if (g_MenuBlurFb >= 0 && !g_MenuBlurDone) {
		// Once per capture: stretch the 40 x 30 capture over the screen framebuffer.
		g_MenuBlurDone = 1;
		gdl = bviewPrepareStaticRgba16(gdl, 0xFFFFFFFF, 255);
		gdl = emit(gdl, 0xBA000C02, 0x1000);
		gdl = emit(gdl, 0x23000FFF, (u32)g_MenuBlurFb);
		gdl = emit(gdl, 0x21000000u | (u32)((width - 1) & 0xFFFFFF), (u32)g_MenuScreenFb);
		gdl = emit(gdl, 0x42000000, (40u << 16) | 30u);
		gdl = emit(gdl, 0, 0);
		// The far corner is given in quarter pixels and paired with texel 40, 30. A 320 x 240 view
		// gives 1280 and 960.
		gdl = emit(gdl, ((u32)(width * 4) << 16) | ((u32)(height * 4) & 0xFFFF), (40u << 16) | 30u);
		// Sending the same two commands with zero ends the redirection. Otherwise everything drawn
		// after this would still go into the screen framebuffer and sample the capture.
		gdl = emit(gdl, 0x21000000, 0);
		gdl = emit(gdl, 0x23000FFF, 0);
	}

	u32 *cols = gfxAllocateColours(1);
	Vtx *v = gfxAllocateVertices(4);
	// Running out of graphics memory drops only the tinted quad. A stretch appended above remains
	// in the list, so the done flag still holds.
	if (!cols || !v) {
		return gdl;
	}
	gdl = emit(gdl, 0xE7000000, 0);
	gdl = emit(gdl, 0xBB000001, 0xFFFFFFFF);
	gdl = emitPtr(gdl, 0xFD100000, g_BlurBuffer);
	gdl = emit(gdl, 0xF5100000, 0x07080200);
	gdl = emit(gdl, 0xE6000000, 0);
	gdl = emit(gdl, 0xF3000000, 0x074AF0CD);
	gdl = emit(gdl, 0xE7000000, 0);
	gdl = emit(gdl, 0xF5101400, 0x00080200);
	gdl = emit(gdl, 0xF2000000, 0x0009C074);
	// The screen framebuffer's texture replaces the loaded image.
	gdl = emit(gdl, 0x23000FFF, (u32)g_MenuScreenFb);
	gdl = emit(gdl, 0xE7000000, 0);
	gdl = emit(gdl, 0xBA001402, 0);
	gdl = emit(gdl, 0xB9000002, 0);
	gdl = emit(gdl, 0xFC127E24, 0xFFFFF9FC);
	gdl = emit(gdl, 0xB6000000, 0x3000);
	gdl = emit(gdl, 0xBA000C02, 0x2000);
	gdl = emit(gdl, 0xB900031D, 0x504240);

	// The quad is 324 pixels wide and 5 pixels taller than the view, so on a 320-wide screen a
	// copy shifted slightly left or up still reaches the far edges. With height 240 the bottom
	// lies at y + 2450.
	const s32 bottom = y + 10 * height + 50;
	setVtx(&v[0], x, y, -10, 0, 0, 0);
	// Texture coordinates count 32 steps per texel, so 1280 x 960 spans the 40 x 30 texels of the
	// tile.
	setVtx(&v[1], x + 3240, y, -10, 0, 1280, 0);
	setVtx(&v[2], x + 3240, bottom, -10, 0, 1280, 960);
	setVtx(&v[3], x, bottom, -10, 0, 0, 960);
	cols[0] = gfxColourEntry(colour);
	gdl = colours(gdl, cols, 1);
	gdl = vertices(gdl, v, 4);
	gdl = emit(gdl, 0xB1000002, 0x3210);
	return emit(gdl, 0xBA000C02, 0x2000);
}

// [SECTION] states, quads and gradients

Gfx *menugfx0f0e2348(Gfx *gdl)
{
	// The rows are sent in this order. The first turns back-face culling on, which the 2D states
	// below turn off again, and the last turns the depth buffer on.
	static const u32 rows[][2] = {
		{0xB7000000, 0x2000}, {0xBA001402, 0}, {0xBA001701, 0x800000}, {0xBA001001, 0}, {0xBA000E02, 0},
		{0xBA001102, 0}, {0xBA001301, 0x80000}, {0xBA000C02, 0x2000}, {0xBA000903, 0xC00},
		{0xFCFFFFFF, 0xFFFE793C}, {0xBA000801, 0}, {0xB9000002, 0}, {0xB900031D, 0x552230}, {0xBA000602, 0},
		{0xB7000000, 1},
	};
	for (const auto &r : rows) {
		gdl = emit(gdl, r[0], r[1]);
	}
	return gdl;
}

// Sends no filter command of its own. menugfxAppendFiltered2dState is the same state with the
// filter set.
Gfx *menugfx0f0e2498(Gfx *gdl)
{
	// The pipe sync comes first so that primitives still being drawn are not affected by the mode
	// changes after it.
	gdl = emit(gdl, 0xE7000000, 0);
	gdl = emit(gdl, 0xBA001402, 0);
	gdl = emit(gdl, 0xB9000002, 0);
	return stateTail2d(gdl, false);
}

Gfx *menugfxAppendFiltered2dState(Gfx *gdl)
{
	gdl = emit(gdl, 0xE7000000, 0);
	gdl = emit(gdl, 0xBA001402, 0);
	gdl = emit(gdl, 0xB9000002, 0);
	return stateTail2d(gdl, true);
}

// Takes pixels and appends no state, so the caller must have set one. Vertices are in tenths of a
// pixel, so y, and x after g_ScaleX, must stay within about 3276 either way to fit 16 bits. A
// nonzero vertical runs the gradient from top to bottom, zero from left to right.
Gfx *menugfxDrawTri2(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, u32 colour1, u32 colour2, s32 vertical)
{
	u32 *cols = gfxAllocateColours(2);
	Vtx *v = gfxAllocateVertices(4);
	if (!cols || !v) {
		return gdl;
	}
	const s32 l = x1 * g_ScaleX * 10, r = x2 * g_ScaleX * 10;
	const s32 t = y1 * 10, b = y2 * 10;
	// Colour 0 on the start side, colour 1 (byte offset 4) on the far side.
	setVtx(&v[0], l, t, -10, 0);
	setVtx(&v[1], r, t, -10, vertical ? 0 : 4);
	setVtx(&v[2], r, b, -10, 4);
	setVtx(&v[3], l, b, -10, vertical ? 4 : 0);
	cols[0] = gfxColourEntry(colour1);
	cols[1] = gfxColourEntry(colour2);
	gdl = colours(gdl, cols, 2);
	gdl = vertices(gdl, v, 4);
	// Each triangle takes two corners from a byte of the second word and its third from a nibble
	// of the first, lowest first. This gives 0-1-2 and 2-3-0, and the unused slots are zero.
	return emit(gdl, 0xB1000002, 0x3210);
}

Gfx *menugfxRenderGradient(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, u32 colourstart, u32 colourmid, u32 colourend)
{
	// The state goes out before the allocations, so it has changed even when the gradient itself
	// cannot be drawn.
	gdl = menugfxAppendFiltered2dState(gdl);

	u32 *cols = gfxAllocateColours(3);
	Vtx *v = gfxAllocateVertices(6);
	if (!cols || !v) {
		return gdl;
	}
	// The middle colour sits on the halfway row, rounded to a whole pixel: y1 = 10 and y2 = 21
	// give 15.
	const s32 ym = (y1 + y2) / 2;
	const s32 l = x1 * g_ScaleX * 10, r = x2 * g_ScaleX * 10;
	setVtx(&v[0], l, y1 * 10, -10, 0);
	setVtx(&v[1], r, y1 * 10, -10, 0);
	setVtx(&v[2], r, y2 * 10, -10, 8);
	setVtx(&v[3], l, y2 * 10, -10, 8);
	setVtx(&v[4], l, ym * 10, -10, 4);
	setVtx(&v[5], r, ym * 10, -10, 4);
	cols[0] = gfxColourEntry(colourstart);
	cols[1] = gfxColourEntry(colourmid);
	cols[2] = gfxColourEntry(colourend);
	gdl = colours(gdl, cols, 3);
	gdl = vertices(gdl, v, 6);
	// Four triangles: 0-1-5 and 5-4-0 fill the upper half, 2-3-4 and 4-5-2 the lower. Both halves
	// share vertices 4 and 5, so they meet without a gap.
	return emit(gdl, 0xB1002405, 0x54324510);
}

Gfx *menugfxDrawProjectedLine(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, u32 colour1, u32 colour2)
{
	// A square counts as horizontal here, but as vertical in menugfxDrawShimmer, which compares
	// with a plain greater-than.
	const bool horizontal = x2 - x1 >= y2 - y1;
	if (!textHasDiagonalBlend()) {
		return menugfxDrawTri2(gdl, x1, y1, x2, y2, colour1, colour2, horizontal ? 0 : 1);
	}
	const s32 start = horizontal ? x1 : y1;
	const s32 end = horizontal ? x2 : y2;
	const s32 length = end - start;

	auto strip = [&](s32 from, s32 to, u32 c1, u32 c2) {
		return horizontal ? menugfxDrawTri2(gdl, from, y1, to, y2, c1, c2, 0)
		                  : menugfxDrawTri2(gdl, x1, from, x2, to, c1, c2, 1);
	};
	// The far colour is projected at the far corner, while inner edges are projected at their own
	// position along the first side. Each strip starts with the colour the previous one ended on,
	// so no seam shows.
	const u32 far = textApplyProjectionColour(x2, y2, colour2);
	s32 prevedge = start;
	u32 prevcolour = textApplyProjectionColour(x1, y1, colour1);

	// Edges every 15 units; an edge within 2 of the far side becomes the far side.
	for (s32 k = 1; k <= length / 15; k++) {
		s32 edge = start + 15 * k;
		u32 colour;
		const bool last = end - edge <= 2;
		if (last) {
			edge = end;
			colour = far;
		} else {
			// The weight rises with the distance covered and cannot pass 255, since k * 15 never
			// exceeds the length. For length 60 the first edge gets 63 and the second 127.
			colour = colourBlend(colour2, colour1, (u32)(k * 15 * 255 / length));
			colour = horizontal ? textApplyProjectionColour(edge, y1, colour)
			                    : textApplyProjectionColour(x1, edge, colour);
		}
		gdl = strip(prevedge, edge, prevcolour, colour);
		prevedge = edge;
		prevcolour = colour;
		if (last) {
			break;
		}
	}
	return strip(prevedge, end, prevcolour, far);
}

// [SECTION] shimmer

Gfx *menugfxDrawShimmer(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, u32 colour, s32 setstate, s32 width,
	s32 reverse)
{
	// The width divides the fade further down, so zero must leave here.
	if (width <= 0) {
		return gdl;
	}
	const f32 t = g_20SecIntervalFrac;
	// One run of the interval covers six sweeps of 600 units, so its restart falls on a whole
	// sweep and the band does not jump. The offset shrinks with time unless reverse is set, moving
	// the band towards the start side.
	const s32 o = reverse ? utilsF32ToS32(t * 6.0f * 600.0f) : utilsF32ToS32((1.0f - t) * 6.0f * 600.0f);
	const bool horizontal = x2 - x1 > y2 - y1;
	const s32 start = horizontal ? x1 : y1;
	const s32 end = horizontal ? x2 : y2;
	// Adding x1 and y1 shifts the phase by position, so items in different places do not shine in
	// step. The second remainder keeps the result in 0 to 599 even for negative sums: -50 becomes
	// 550.
	const s32 p = (s32)((((s64)x1 + y1 + o) % 600 + 600) % 600);

	const s32 lead = start + p;
	const s32 tail = lead - width;
	if (lead <= start || tail >= end) {
		return gdl;
	}
	const s32 cutlow = tail < start ? start - tail : 0;
	const s32 cuthigh = lead > end ? lead - end : 0;
	const s32 clip = cutlow > cuthigh ? cutlow : cuthigh;
	// The band fades by the share of it that hangs over an end. With start 100, end 200, width 10
	// and p 105 it spans 195 to 205, so 5 units are cut, fade is 127, and a full alpha drops to
	// 128.
	s32 fade = clip * 255 / width;
	if (fade > 255) {
		fade = 255;
	}
	const u32 alpha = (colour & 0xFF) * (u32)(255 - fade) / 255;
	const s32 from = tail < start ? start : tail;
	const s32 to = lead > end ? end : lead;

	if (setstate) {
		gdl = menugfx0f0e2498(gdl);
	}
	// Only the alpha of the given colour matters, as the band itself is white. Its opaque edge
	// faces the direction of travel, which is why reverse swaps the two colours.
	u32 c1 = 0xFFFFFF00 | alpha, c2 = 0xFFFFFF00;
	if (reverse) {
		const u32 swap = c1;
		c1 = c2;
		c2 = swap;
	}
	return horizontal ? menugfxDrawTri2(gdl, from, y1, to, y2, c1, c2, 0)
	                  : menugfxDrawTri2(gdl, x1, from, x2, to, c1, c2, 1);
}

Gfx *menugfxDrawFilledRect(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, u32 colour1, u32 colour2)
{
	gdl = menugfx0f0e2498(gdl);
	gdl = menugfxDrawProjectedLine(gdl, x1, y1, x2, y2, colour1, colour2);
	// Passes 0 for setstate because the state appended at the top still applies.
	return menugfxDrawShimmer(gdl, x1, y1, x2, y2, colour1, 0, 10, 0);
}

// [SECTION] animated backgrounds

namespace {

constexpr f32 kTau = 6.2831855f;
constexpr f32 kPi = 3.1415927f;

// px and py place an angle on a circle of radius 600 around (160, 120), far outside a 320 x 240
// screen. Angle 0 is straight below the centre at (160, 720), and a quarter turn is at (760, 120).
s32 px(f32 a)
{
	return utilsF32ToS32(sinf(a) * 600.0f) + 160;
}

s32 py(f32 a)
{
	return utilsF32ToS32(cosf(a) * 600.0f) + 120;
}

Gfx *plane(Gfx *gdl, f32 a, f32 b, u32 c1, u32 c2, s32 type)
{
	return menugfxDrawPlane(gdl, px(a), py(a), px(b), py(b), c1, c2, type);
}

} // namespace

Gfx *menugfxRenderBgFailure(Gfx *gdl)
{
	const f32 t = g_20SecIntervalFrac;
	g_MenuProjectFromX = 0;
	g_MenuProjectFromY = 0;
	gdl = planeBegin(gdl);
	gdl = menugfxDrawPlane(gdl, -10000, 0, 10000, 0, 0x00007F7F, 0x00007F7F, 4);
	gdl = menugfxDrawPlane(gdl, -10000, 300, 10000, 300, 0x00007F7F, 0x00007F7F, 4);

	const f32 q = menuGetCosOscFrac(4.0f);
	for (s32 i = 0; i < 3; i++) {
		// Three red blades stand a third of a turn apart. Each is two planes of 30 degrees,
		// strongest along their shared edge, and makes one whole turn per interval, so the restart
		// is not visible.
		const f32 a = i * kTau / 3.0f + kTau * t;
		gdl = plane(gdl, a, a + kPi / 6.0f, 0xFF000040, 0xFF00007F, 2);
		gdl = plane(gdl, a + kPi / 6.0f, a + kPi / 3.0f, 0xFF00007F, 0xFF000040, 3);

		// The yellow blades turn the other way at twice the speed, and the white ones stand
		// opposite them. As q rises, yellow gains alpha while white loses it.
		const f32 b = i * kTau / 3.0f - 2.0f * kTau * t;
		const f32 b1 = b + 0.17453294f;
		const f32 b2 = b1 + 0.0997331f;
		u32 c2 = 0xFFFF0000 | (u32)utilsF32ToS32(55.0f * q);
		// The alpha is ORed into the low byte, so q must stay within 0 to 1 or it would disturb
		// the colour bits. At q = 0.5 this is 63.
		u32 c1 = 0xFFFF0000 | (u32)utilsF32ToS32(127.0f * q);
		gdl = plane(gdl, b, b1, c2, c1, 2);
		gdl = plane(gdl, b1, b2, c1, c2, 3);

		c2 = 0xFFFFFF00 | (u32)utilsF32ToS32(33.0f * (1.0f - q));
		c1 = 0xFFFFFF00 | (u32)utilsF32ToS32(99.0f * (1.0f - q));
		gdl = plane(gdl, b + kPi, b1 + kPi, c2, c1, 2);
		gdl = plane(gdl, b1 + kPi, b2 + kPi, c1, c2, 3);
	}
	return func0f0d4c80(gdl);
}

// Two rings of eight planes, 45 degrees each, close the full circle. They turn against each other,
// the first at twice the speed of the second. g_MenuProjectFromX and g_MenuProjectFromY are left
// as they are.
Gfx *menugfxRenderBgCone(Gfx *gdl)
{
	const f32 t = g_20SecIntervalFrac;
	gdl = planeBegin(gdl);
	const u32 g1 = (u32)utilsF32ToS32(255.0f * menuGetSinOscFrac(1.0f)) & 0xFF;
	for (s32 k = 0; k < 8; k++) {
		const f32 a = k * kTau * 0.125f + kTau * 2.0f * t;
		// The oscillation goes into the green byte, moving the ring between red and yellow.
		const u32 c = 0xFF00007F | g1 << 16;
		gdl = plane(gdl, a, a + kPi / 4.0f, c, c, 8);
	}
	const u32 g2 = (u32)utilsF32ToS32(255.0f - 255.0f * menuGetCosOscFrac(1.0f)) & 0xFF;
	for (s32 k = 0; k < 8; k++) {
		const f32 a = k * kTau * 0.125f - kTau * t;
		const u32 c = 0xFF00007F | g2 << 16;
		gdl = plane(gdl, a, a + kPi / 4.0f, c, c, 9);
	}
	return func0f0d4c80(gdl);
}

// [SECTION] particles

namespace {

/* x and y anywhere in [-5000, 5000) but outside the central 1280 x 960 box. */
void seedXy(f32 *p)
{
	// The box is about 1.2 percent of the area, so a second try is seldom needed.
	do {
		p[0] = randomFrac() * 10000.0f - 5000.0f;
		p[1] = randomFrac() * 10000.0f - 5000.0f;
	} while (fabsf(p[0]) < 640.0f && fabsf(p[1]) < 480.0f);
}

} // namespace

Gfx *menugfxRenderBgSuccess(Gfx *gdl)
{
	const bool grey = g_StageIndex == 25;

	// Seeding happens on the first draw after menugfxFreeParticles. Without gun memory nothing at
	// all is drawn.
	if (!g_MenuParticles) {
		u8 *mem = bgunGetGunMem();
		if (!mem) {
			return gdl;
		}
		g_MenuParticles = (f32 *)mem;
		for (s32 i = 0; i < MENUGFX_NUM_PARTICLES; i++) {
			f32 *p = &g_MenuParticles[i * 3];
			seedXy(p);
			p[2] = -8000.0f * randomFrac();
		}
	}
	const f32 speed = grey ? 2.0f : 5.0f;
	for (s32 i = 0; i < MENUGFX_NUM_PARTICLES; i++) {
		f32 *p = &g_MenuParticles[i * 3];
		// Particles fall into five speed classes by index. With diffframe240f at 4 and speed 5,
		// index 3 moves 80 units per draw.
		p[2] += (f32)(i % 5 + 1) * g_Vars.diffframe240f * speed;
		if (p[2] > 0.0f) {
			seedXy(p);
			// A particle that has passed the viewer restarts between -8500 and -8000, where it is
			// not drawn yet, so it does not pop into view.
			p[2] = -8000.0f - 500.0f * randomFrac();
		}
	}

	const f32 spin = menuGetLinearIntervalFrac(10.0f);
	g_MenuProjectFromX = 0;
	g_MenuProjectFromY = 0;
	gdl = planeBegin(gdl);
	const s32 height = viGetHeight();
	gdl = menugfxDrawPlane(gdl, -1000, -10, 2000, -10, grey ? 0x6060607F : 0x0000947F, grey ? 0x6060607F : 0x0000947F,
		grey ? 5 : 10);
	gdl = menugfxDrawPlane(gdl, -1000, height + 10, 2000, height + 10, grey ? 0x9090907F : 0x6200947F,
		grey ? 0x9090907F : 0x6200947F, grey ? 5 : 6);
	gdl = func0f0d4c80(gdl);

	gdl = func0f0d49c8(gdl);
	texSelect(&gdl, g_TexGeneralConfigs ? &g_TexGeneralConfigs[1] : nullptr, 2, 1, 2, 1, nullptr);
	gdl = emit(gdl, 0xBA001402, 0);
	gdl = emit(gdl, 0xBA000602, 0xC0);
	gdl = emit(gdl, 0xB900031D, 0x5049D8);
	gdl = emit(gdl, 0xB9000002, 0);
	gdl = emit(gdl, 0xBA001001, 0);
	gdl = emit(gdl, 0xBA000903, 0xC00);
	gdl = emit(gdl, 0xFCFF99FF, 0xFF327F3F);
	gdl = emit(gdl, 0xBA000C02, 0x2000);
	gdl = emit(gdl, 0xBA001301, 0x80000);
	Mtx *mv = gfxAllocateMatrix();
	u32 *cols = gfxAllocateColours(20);
	Vtx *v = gfxAllocateVertices(MENUGFX_NUM_PARTICLES * 5);
	if (!mv || !cols || !v) {
		// The particle state is already in the list, so this exit appends the same closing call as
		// the full draw.
		return func0f0d479c(gdl);
	}
	Mtxf ident;
	mtx4LoadIdentity(&ident);
	mtxF2L(&ident, mv);
	gdl = emitPtr(gdl, 0x01020040, mv);

	// Per fade level: centre and edge of even particles, centre and edge of odd ones.
	for (s32 k = 0; k < 5; k++) {
		// Centre alphas run 127, 101, 76, 50, 25 and edge alphas 16, 12, 9, 6, 3 from the nearest
		// level to the farthest.
		const u32 centre = 0xFFFFFF00 | (u32)((635 - 127 * k) / 5);
		const u32 edgealpha = (u32)((5 - k) * 16 / 5);
		cols[k * 4 + 0] = gfxColourEntry(centre);
		cols[k * 4 + 1] = gfxColourEntry((grey ? 0xAAAAAA00 : 0xAAAAFF00) | edgealpha);
		cols[k * 4 + 2] = gfxColourEntry(centre);
		cols[k * 4 + 3] = gfxColourEntry((grey ? 0xAAAAAA00 : 0xFFAAFF00) | edgealpha);
	}
	gdl = colours(gdl, cols, 20);

	// Particles in groups of 15 share their spin; positions stay within
	// [-5000, 5000) and depths within [-8500, 0], so the conversions below
	// need no clamping.
	f32 s = 0.0f, c = 1.0f;
	s32 group = -1;
	for (s32 i = MENUGFX_NUM_PARTICLES - 1; i >= 0; i--) {
		const f32 *p = &g_MenuParticles[i * 3];
		const f32 z = p[2];
		// Full strength up to 6600 away, then five steps over the next 1400. Depth -7000 gives
		// level 1, and -8000 gives level 5, which is skipped below.
		const s32 level = z >= -6600.0f ? 0 : (s32)(-(z + 6600.0f) / 1400.0f * 5.0f);
		if (!(z < 0.0f) || level > 4) {
			continue;
		}
		if (i / 15 != group) {
			group = i / 15;
			sincosf(spin * 6.282185f + (f32)group * 6.282185f, &s, &c);
		}
		// Corner (u, w) and its quarter turns form the square. At s = 0 and c = 1 both are 25,
		// giving a square 50 units wide.
		const f32 u = (s + c) * 25.0f, w = (c - s) * 25.0f;
		const s32 zi = (s32)z;
		// A byte offset: level 2 with an odd index gives (8 + 2) * 4 = 40. The highest edge offset
		// is 76, the last of the 20 entries.
		const u8 base = (u8)((level * 4 + (i & 1) * 2) * 4);
		// Slots are fixed by index. A skipped particle leaves its five vertices unwritten, and no
		// command refers to them.
		Vtx *q = &v[i * 5];
		setVtx(&q[0], (s32)p[0], (s32)p[1], zi, base);
		setVtx(&q[1], (s32)(p[0] + u), (s32)(p[1] + w), zi, (u8)(base + 4));
		setVtx(&q[2], (s32)(p[0] - w), (s32)(p[1] + u), zi, (u8)(base + 4));
		setVtx(&q[3], (s32)(p[0] - u), (s32)(p[1] - w), zi, (u8)(base + 4));
		setVtx(&q[4], (s32)(p[0] + w), (s32)(p[1] - u), zi, (u8)(base + 4));
		gdl = vertices(gdl, q, 5);
		// Four triangles fan out around the centre vertex: 0-1-2, 0-2-3, 0-3-4 and 0-4-1.
		gdl = emit(gdl, 0xB1001432, 0x40302010);
	}
	return func0f0d479c(gdl);
}

// Releases no memory, only forgets the pointer. Call it before the gun memory serves something
// else, since the success background writes to the field on every draw.
void menugfxFreeParticles(void)
{
	g_MenuParticles = nullptr;
}

u32 menugfxGetParticleArraySize(void)
{
	// Twelve bytes are the three floats of one particle. The sum is rounded up to a multiple of
	// 16, so 1212 would become 1216.
	return (MENUGFX_NUM_PARTICLES * 12 + 15) & ~15u;
}

}
