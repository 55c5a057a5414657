/*
 * 2D overlay drawing: the overlay render state and back, flat boxes (10-bit
 * and wide fills), textured and tinted rectangles by centre and half-size,
 * and the overlay projection whose near plane at depth 10 reproduces screen
 * pixels, with the menus' receding planes.
 */
#include <math.h>
#include <string.h>

#include "game/text.h"
#include "textgbi.h"
#include "game/bgsvc.h"
#include "game/gfx.h"
#include "game/menu.h"
#include "game/tex.h"
#include "game/utils.h"
#include "lib/gu.h"
#include "lib/mtx.h"
#include "lib/vi.h"

extern "C" {

// Built by func0f0d479c when null and reused until func0f0d5a7c clears it, so a changed screen
// size reaches the viewport after that reset.
Vp *var80070f10;
/* STANDIN (data): the menus' plane inputs; the menu render pass sets them. */
__attribute__((weak)) s32 var8009de90;
__attribute__((weak)) s32 var8009de94 = 240;
// Vanishing point of the menus' planes, measured from the screen centre: menugfxDrawPlane shifts a
// plane's far edge towards it in proportion to depth.
__attribute__((weak)) s32 g_MenuProjectFromX;
__attribute__((weak)) s32 g_MenuProjectFromY;

}

namespace {

using textgbi::emit;
using textgbi::emitPtr;

/* The overlay's fixed-point matrices depend only on the screen size and the conversion's translation scale; the
 * menus ask for them several times a frame, so the last set is kept and copied while those hold. */
struct OverlayMatrices {
	bool valid;
	// Width, height and var8005ef10[1], compared bit for bit; a further input to the matrices
	// would have to join this key or stale ones would be served.
	f32 key[3];
	Mtx scaled; /* func0f0d475c's, at a conversion scale of 1 */
	Mtx proj;   /* the frustum whose near plane at depth 10 reproduces screen pixels */
	Mtx plain;  /* func0f0d4690's, at a conversion scale of 1 */
};
OverlayMatrices s_Overlay;

// Returns a reference to the shared set, which a later call may rebuild. Callers copy the matrix
// they need into memory of their own before a display list points at it.
const OverlayMatrices &overlayMatrices(void)
{
	const f32 w = viGetWidth(), h = viGetHeight();
	const f32 key[3] = {w, h, var8005ef10[1]};
	if (s_Overlay.valid && memcmp(key, s_Overlay.key, sizeof(key)) == 0) {
		return s_Overlay;
	}
	// Scale 1.0 in the conversion's own units (65,536): a raw 1 would truncate the 0.1 steps to 0.
	const f32 save = var8005ef10[0];
	mtx00016748(1.0f);
	Mtxf mf;
	func0f0d475c(mf.m);
	mtxF2L(&mf, &s_Overlay.scaled);
	// Half the screen lies on either side of the axis at depth 10, so one view unit there is one
	// pixel. At 320 wide the near plane runs from -160 to 160.
	guFrustumF(mf.m, -w * 0.5f, w * 0.5f, -h * 0.5f, h * 0.5f, 10.0f, 10000.0f, 1.0f);
	mtxF2L(&mf, &s_Overlay.proj);
	func0f0d4690(mf.m);
	mtxF2L(&mf, &s_Overlay.plain);
	// The conversion scale is global, so the caller's value goes back before returning; otherwise
	// later matrix conversions would run at 1.0.
	var8005ef10[0] = save;
	memcpy(s_Overlay.key, key, sizeof(key));
	s_Overlay.valid = true;
	return s_Overlay;
}

// Whole pixels go into ten-bit fields above two zero fraction bits, with the far corner in the
// first word. For x2 = 320 and y2 = 240 that word is 0xF65003C0. Coordinates must lie in 0..1023,
// as the mask turns 1030 into 6.
Gfx *fill10(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2)
{
	return emit(gdl, 0xF6000000u + (((u32)x2 & 0x3FF) << 14) + (((u32)y2 & 0x3FF) << 2),
		(((u32)x1 & 0x3FF) << 14) + (((u32)y1 & 0x3FF) << 2));
}

} // namespace

extern "C" {

// [SECTION] overlay state and boxes

Gfx *text0f153628(Gfx *gdl)
{
	gdl = emit(gdl, 0xE7000000, 0);
	gdl = emit(gdl, 0xBA001402, 0);
	gdl = emit(gdl, 0xBA000602, 0x000000C0);
	gdl = emit(gdl, 0xB900031D, 0x00504240);
	gdl = emit(gdl, 0xFCFF97FF, 0xFF2DFEFF);
	gdl = emit(gdl, 0xBA001301, 0);
	gdl = emit(gdl, 0xB9000002, 0);
	gdl = emit(gdl, 0xBA001001, 0);
	gdl = emit(gdl, 0xBA000903, 0x00000C00);
	gdl = emit(gdl, 0xBA000E02, 0);
	gdl = emit(gdl, 0xBB000001, 0xFFFFFFFF);
	// The value is sent as the complete mode word, so it has to be in its shifted place already,
	// like the 0x00002000 that func0f0d4a3c sends with the same command.
	gdl = emit(gdl, 0xBA000C02, (u32)g_TexFilter2D);
	return gdl;
}

// Rewrites three of the modes text0f153628 set; the combiner, render mode and filter stay as they
// were, so the next drawing code must set its own.
Gfx *text0f153780(Gfx *gdl)
{
	gdl = emit(gdl, 0xE7000000, 0);
	gdl = emit(gdl, 0xBA000602, 0x00000040);
	gdl = emit(gdl, 0xBA001301, 0x00080000);
	gdl = emit(gdl, 0xBA001001, 0x00010000);
	return gdl;
}

// Leaves its own combiner in force. The box routines below therefore finish with text0f153838,
// which puts back the combiner words of text0f153628 so that text can follow.
Gfx *textSetPrimColour(Gfx *gdl, u32 colour)
{
	gdl = emit(gdl, 0xE7000000, 0);
	gdl = emit(gdl, 0xB900031D, 0x00504240);
	gdl = emit(gdl, 0xFCFFFFFF, 0xFFFDF6FB);
	gdl = emit(gdl, 0xFA000000, colour);
	return gdl;
}

Gfx *text0f153838(Gfx *gdl)
{
	return emit(gdl, 0xFCFF97FF, 0xFF2DFEFF);
}

Gfx *text0f153858(Gfx *gdl, s32 *x1, s32 *y1, s32 *x2, s32 *y2)
{
	gdl = textSetPrimColour(gdl, 0);
	gdl = fill10(gdl, *x1, *y1, *x2, *y2);
	return text0f153838(gdl);
}

Gfx *text0f1538e4(Gfx *gdl, s32 *x1, s32 *y1, s32 *x2, s32 *y2)
{
	gdl = textSetPrimColour(gdl, 0);
	// Wide form of the fill: 24-bit quarter pixels over two commands, far corner first. The second
	// carries the near corner as plain data, so nothing may come between them. Here -1 becomes
	// 0xFFFFFC, while fill10 would make it 1023.
	gdl = emit(gdl, 0x38000000u + ((u32)(4 * *x2) & 0xFFFFFC), (u32)(4 * *y2) & 0xFFFFFC);
	gdl = emit(gdl, (u32)(4 * *x1) & 0xFFFFFC, (u32)(4 * *y1) & 0xFFFFFC);
	return text0f153838(gdl);
}

Gfx *text0f153990(Gfx *gdl, s32 left, s32 top, s32 width, s32 height)
{
	gdl = textSetPrimColour(gdl, 0);
	// Grows the box by one pixel on each side: left 10 and width 20 fill from 9 to 31. Left and
	// top should be at least 1 to stay in fill10's range.
	gdl = fill10(gdl, left - 1, top - 1, left + width + 1, top + height + 1);
	return text0f153838(gdl);
}

Gfx *text0f153a34(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, u32 colour)
{
	gdl = textSetPrimColour(gdl, colour);
	gdl = fill10(gdl, x1, y1, x2, y2);
	return text0f153838(gdl);
}

Gfx *func0f153134(Gfx *gdl)
{
	gdl = emit(gdl, 0xE7000000, 0);
	gdl = emit(gdl, 0xBA001402, 0);
	gdl = emit(gdl, 0xFCFFFFFF, 0xFFFDF6FB);
	gdl = emit(gdl, 0xB900031D, 0x00504240);
	return gdl;
}

// Converts to signed 16.16 fixed point: 1.5 gives 0x00018000 and -1 gives 0xFFFF0000. NaN counts
// as 0, and the limits keep the product inside 32 bits. The cast passes through s32 because a
// negative double has no defined conversion to unsigned.
u32 func0f152fa0(f32 value)
{
	if (!(value == value)) {
		value = 0.0f;
	}
	f64 v = value;
	if (v > 32767.9) {
		v = 32767.9;
	} else if (v < -32767.9) {
		v = -32767.9;
	}
	return (u32)(s32)(v * 65536.0);
}

// [SECTION] textured rectangles

void func0f0b2150(Gfx **gdlptr, f32 *pos, f32 *size, s32 twidth, s32 theight, s32 flip, s32 mirrors, s32 mirrort,
	s32 centred, s32 tile, s32 snap)
{
	Gfx *gdl = *gdlptr;
	f32 x = pos[0], y = pos[1], w = size[0], h = size[1];
	// Written as negated tests so that NaN is refused along with zero and negative sizes, which
	// would upset the divisions below. The caller's list stays untouched.
	if (!(w > 0.0f) || !(h > 0.0f)) {
		return;
	}
	gdl = emit(gdl, 0xBA001301, 0);
	/* Edges are clamped well outside the 24-bit range before conversion. */
	auto q = [](f32 v) {
		f32 c = 4.0f * v;
		return utilsF32ToS32(c > 1e8f ? 1e8f : c < -1e8f ? -1e8f : c);
	};
	// Position is the centre and size the half extent, in quarter pixels from here on: centre 100
	// with half-width 16 gives edges 336 and 464.
	s32 xl = q(x - w), yl = q(y - h), xh = q(x + w), yh = q(y + h);
	s32 fx = 0, fy = 0;
	if (snap) {
		// Moves the left and top edges down to a whole pixel; the mask also works below zero,
		// where -3 becomes -4 with a remainder of 1. The remainder is taken off the texture start
		// further down.
		fx = xl & 3;
		fy = yl & 3;
		xl -= fx;
		yl -= fy;
	}
	if (xh >= 0 && yh >= 0) {
		s64 s = 0, t = 0;
		s64 tw = twidth, th = theight;
		if (centred) {
			// Texture starts count 1/32 texels. A centred 32-texel texture starts at -1024 and
			// covers 64 texels, so texel 0 falls on the middle of the rectangle.
			s = -32 * tw;
			t = -32 * th;
			tw *= 2;
			th *= 2;
		}
		if (xl < 0) {
			// Skips the texels hidden left of the screen. With xl = -40, xh = 120 and 32 texels,
			// 40 * 32 * 32 / 160 = 256, or 8 texels. It must use the edges before they are
			// clamped, and when flipped, screen x runs along t.
			s64 add = (s64)(-xl) * (flip ? th : tw) * 32 / ((s64)xh - xl);
			(flip ? t : s) += add;
			xl = 0;
		}
		if (yl < 0) {
			s64 add = (s64)(-yl) * (flip ? tw : th) * 32 / ((s64)yh - yl);
			(flip ? s : t) += add;
			yl = 0;
		}
		s32 maxx = 4 * viGetWidth(), maxy = 4 * viGetHeight();
		// Cutting the right and bottom needs no texture change, since coordinates step from the
		// top left corner.
		xh = xh > maxx ? maxx : xh;
		yh = yh > maxy ? maxy : yh;
		f32 along = flip ? h : w, across = flip ? w : h;
		// Steps count 1/1024 texel per pixel: 32 texels over a half-width of 16 give 1024, one
		// texel per pixel.
		s32 dsdx = utilsF32ToS32((f32)tw / (2.0f * along) * 1024.0f);
		s32 dtdy = utilsF32ToS32((f32)th / (2.0f * across) * 1024.0f);
		if (snap) {
			// Quarter pixels times 1/1024 texels become 1/32 texels after a shift by 7: a
			// remainder of 2 at step 1024 gives 16, half a texel.
			s -= ((s64)fx * dsdx) >> 7;
			t -= ((s64)fy * dtdy) >> 7;
		}
		if (mirrors) {
			// Sixteen bits of the step are sent, so this is the negated step: 1024 becomes 0xFC00.
			// The start is reflected about the last texel, after clipping and snapping so that
			// those offsets are mirrored too.
			dsdx = 0x10000 - dsdx;
			s = ((s64)twidth - 1) * 32 - s;
		}
		if (mirrort) {
			dtdy = 0x10000 - dtdy;
			t = ((s64)theight - 1) * 32 - t;
		}
		u32 op = flip ? 0xE5000000u : 0xE4000000u;
		gdl = emit(gdl, op | ((u32)xh & 0xFFF) << 12 | ((u32)yh & 0xFFF),
			((u32)tile & 7) << 24 | ((u32)xl & 0xFFF) << 12 | ((u32)yl & 0xFFF));
		gdl = emit(gdl, 0xB4000000, (u32)s << 16 | ((u32)t & 0xFFFF));
		gdl = emit(gdl, 0xB3000000, (u32)dsdx << 16 | ((u32)dtdy & 0xFFFF));
	}
	gdl = emit(gdl, 0xBA001301, 0x00080000);
	*gdlptr = gdl;
}

void func0f0b2740(Gfx **gdlptr, f32 *pos, f32 *size, s32 twidth, s32 theight, s32 flip, s32 mirrors, s32 mirrort,
	s32 centred)
{
	func0f0b2150(gdlptr, pos, size, twidth, theight, flip, mirrors, mirrort, centred, 0, 0);
}

void func0f0b278c(Gfx **gdlptr, f32 *pos, f32 *size, s32 twidth, s32 theight, s32 flip, s32 mirrors, s32 mirrort,
	u32 r, u32 g, u32 b, u32 alpha, s32 lerp, s32 single)
{
	// Tested here as well as in func0f0b2150, so an empty rectangle leaves no colour or combiner
	// change behind.
	if (!(size[0] > 0.0f) || !(size[1] > 0.0f)) {
		return;
	}
	Gfx *gdl = *gdlptr;
	gdl = emit(gdl, 0xFB000000, (r & 0xFF) << 24 | (g & 0xFF) << 16 | (b & 0xFF) << 8 | (alpha & 0xFF));
	if (lerp) {
		gdl = emit(gdl, 0xFC26A005, 0x1F1493FF);
	} else if (single) {
		gdl = emit(gdl, 0xFC129BFF, 0xFFFFFE38);
	} else {
		gdl = emit(gdl, 0xFC129A25, 0xFF37FFFF);
	}
	*gdlptr = gdl;
	// The advanced list pointer has to be stored first, because the callee reads its position from
	// gdlptr.
	func0f0b2150(gdlptr, pos, size, twidth, theight, flip, mirrors, mirrort, 0, 0, 0);
}

// [SECTION] overlay projection

void func0f0d4690(f32 mtx[4][4])
{
	f32 w = viGetWidth(), h = viGetHeight();
	memset(mtx, 0, sizeof(f32) * 16);
	mtx[0][0] = mtx[1][1] = mtx[2][2] = mtx[3][3] = 1.0f;
	// Moves the origin to the top left corner: at 320 wide, x = 0 maps to -159.75. The loop below
	// negates the y row alone, so y grows downwards while this translation keeps its sign.
	mtx[3][0] = (0.5f - w) * 0.5f;
	mtx[3][1] = (h + 0.5f) * 0.5f;
	for (s32 i = 0; i < 4; i++) {
		mtx[1][i] = -mtx[1][i];
	}
}

// Ten units make one pixel across and down. Depth and translation are not scaled, so z = -10 still
// lies on the near plane.
void func0f0d475c(f32 mtx[4][4])
{
	func0f0d4690(mtx);
	for (s32 i = 0; i < 4; i++) {
		mtx[0][i] *= 0.1f;
		mtx[1][i] *= 0.1f;
	}
}

Gfx *func0f0d479c(Gfx *gdl)
{
	Mtx *mv = gfxAllocateMatrix();
	Mtx *proj = gfxAllocateMatrix();
	// Both matrices are loaded or neither, as one without the other would misplace the overlay.
	if (mv && proj) {
		const OverlayMatrices &m = overlayMatrices();
		*mv = m.scaled;
		*proj = m.proj;
		gdl = emitPtr(gdl, 0x01020040, mv);
		gdl = emitPtr(gdl, 0x01030040, proj);
	}
	if (!var80070f10) {
		Vp *vp = (Vp *)gfxAllocate(sizeof(Vp));
		if (vp) {
			s16 w = viGetWidth(), h = viGetHeight();
			// Viewport entries are quarter pixels of half the screen: 320 wide gives 640, for
			// scale and centre alike.
			vp->vp.vscale[0] = (s16)(2 * w);
			vp->vp.vscale[1] = (s16)(2 * h);
			vp->vp.vscale[2] = 1;
			vp->vp.vscale[3] = 0;
			vp->vp.vtrans[0] = (s16)(2 * w);
			vp->vp.vtrans[1] = (s16)(2 * h);
			vp->vp.vtrans[2] = 511;
			vp->vp.vtrans[3] = 0;
			var80070f10 = vp;
		}
	}
	if (var80070f10) {
		gdl = emitPtr(gdl, 0x03800010, var80070f10);
	}
	return emit(gdl, 0xE7000000, 0);
}

// Restores the player's viewport and projection; the model matrix left by the overlay has to be
// replaced by whoever draws next.
Gfx *func0f0d49c8(Gfx *gdl)
{
	gdl = emitPtr(gdl, 0x03800010, viGetCurrentPlayerViewport());
	return emitPtr(gdl, 0x01030040, camGetPerspectiveMtxL());
}

Gfx *func0f0d4c80(Gfx *gdl)
{
	Mtx *mv = gfxAllocateMatrix();
	if (!mv) {
		return gdl;
	}
	*mv = overlayMatrices().scaled;
	return emitPtr(gdl, 0x01020040, mv);
}

void func0f0d5a7c(void)
{
	var80070f10 = nullptr;
}

Gfx *func0f0d4a3c(Gfx *gdl, s32 type)
{
	gdl = emit(gdl, 0xE7000000, 0);
	if ((type == 0 || type == 1) && g_TexGeneralConfigs) {
		texSelect(&gdl, &g_TexGeneralConfigs[type == 0 ? 6 : 11], 2, 0, 2, 1, nullptr);
	}
	gdl = emit(gdl, 0xE7000000, 0);
	gdl = emit(gdl, 0xBA001402, 0);
	gdl = emit(gdl, 0xB9000002, 0);
	gdl = emit(gdl, 0xFC121824, 0xFF33FFFF);
	gdl = emit(gdl, 0xB7000000, 0x00000004);
	gdl = emit(gdl, 0xB7000000, 0x00000200);
	gdl = emit(gdl, 0xB6000000, 0x00003000);
	gdl = emit(gdl, 0xBA000602, 0x000000C0);
	gdl = emit(gdl, 0xBA000C02, 0x00002000);
	gdl = emit(gdl, 0xB900031D, 0x00504240);
	gdl = emit(gdl, 0xBA001301, 0x00080000);
	Mtx *mv = gfxAllocateMatrix();
	// The plain matrix has one unit per pixel, which suits the pixel coordinates menugfxDrawPlane
	// puts in its vertices.
	if (mv) {
		*mv = overlayMatrices().plain;
		gdl = emitPtr(gdl, 0x01020040, mv);
	}
	return gdl;
}

Gfx *menugfxDrawPlane(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, u32 colour1, u32 colour2, s32 type)
{
	struct planedef {
		s32 s1, s2; /* -1: the default */
		s32 depth, a, b, tnear, tfar;
	};
	static const planedef defs[12] = {
		{-1, -1, 200, 1, 1, 0, 0x4000},
		{-1, -1, 200, 1, 2, 0, 0x4000},
		{0, 0x400, 6000, 4, 4, 0, 0x4000},
		{0x400, 0x800, 6000, 4, 4, 0, 0x4000},
		{-1, -1, 2000, 1, 1, 0, 0x4000},
		{0, 0x1000, 1000, 2, 4, 0, 0x4000},
		{0x180, 0x1180, 1000, 1, 8, 0, 0x4000},
		{-1, -1, -5, 1, 8, 0x100, 0},
		{0, 0x800, 2000, 4, 4, 0, 0x4000},
		{0, 0x800, 2000, 4, 2, 0, 0x4000},
		{0x180, 0x1180, 1000, 1, 8, 0, 0x4000},
		{0, 0x800, 2000, 4, 4, 0, 0x4000},
	};
	u32 *cols = gfxAllocateColours(2);
	Vtx *v = gfxAllocateVertices(4);
	s32 top = var8009de90, bottom = var8009de94;
	// Dropped when both ends lie beyond the same limit; otherwise each y is clamped to the band
	// below while x is kept.
	if ((y1 < top && y2 < top) || (y1 > bottom && y2 > bottom)) {
		return gdl;
	}
	if (!cols || !v) {
		return gdl;
	}
	y1 = y1 < top ? top : y1 > bottom ? bottom : y1;
	y2 = y2 < top ? top : y2 > bottom ? bottom : y2;

	planedef d = type >= 0 && type < 12 ? defs[type] : defs[0];
	// The default follows screen position, so planes meeting at a corner share a coordinate there:
	// (100, 50) gives 3000.
	s16 s1 = d.s1 >= 0 ? (s16)d.s1 : (s16)((x1 + y1) * 20);
	s16 s2 = d.s2 >= 0 ? (s16)d.s2 : (s16)((x2 + y2) * 20);
	// At depth 200 the far edge moves by 20 times the offset; the overlay projection then divides
	// by 21, which brings that edge close to the vanishing point.
	s32 dx = utilsF32ToS32((f32)g_MenuProjectFromX * d.depth / 10.0f);
	s32 dy = utilsF32ToS32((f32)g_MenuProjectFromY * d.depth / 10.0f);
	f32 f = g_20SecIntervalFrac;
	s32 ss, st;
	if (type == 10) {
		ss = utilsF32ToS32(f * d.a * 2048.0f);
		st = utilsF32ToS32((f - 0.5f) * d.b * 2048.0f);
	} else {
		ss = utilsF32ToS32((f - 0.5f) * d.a * 2048.0f);
		st = utilsF32ToS32(f * d.b * 2048.0f);
	}
	s16 z0 = -10, z1 = (s16)(-10 - d.depth);
	auto set = [](Vtx *p, s32 x, s32 y, s16 z, u8 colour, s32 s, s32 t) {
		p->x = (s16)x;
		p->y = (s16)y;
		p->z = z;
		p->flags = 0;
		p->colour = colour;
		p->s = (s16)s;
		p->t = (s16)t;
	};
	// Byte offsets into the two four-byte colours. The blend normally runs from the first end to
	// the second; type 7 runs it from the near edge to the far one.
	u8 c0 = 0, c1 = 4;
	set(&v[0], x1, y1, z0, c0, s1 + ss, d.tnear + st);
	set(&v[1], x2, y2, z0, type == 7 ? c0 : c1, s2 + ss, d.tnear + st);
	set(&v[2], x1 + dx, y1 + dy, z1, type == 7 ? c1 : c0, s1 + ss, d.tfar + st);
	set(&v[3], x2 + dx, y2 + dy, z1, c1, s2 + ss, d.tfar + st);
	// Stores red first in memory whatever the host's byte order: 0x11223344 becomes bytes 11 22 33
	// 44.
	auto rgba = [](u32 c) {
		u8 b[4] = {(u8)(c >> 24), (u8)(c >> 16), (u8)(c >> 8), (u8)c};
		u32 out;
		memcpy(&out, b, 4);
		return out;
	};
	cols[0] = rgba(colour1);
	cols[1] = rgba(colour2);
	gdl = emitPtr(gdl, 0x07040008, cols);
	gdl = emitPtr(gdl, 0x04300030, v);
	return emit(gdl, 0xB1000003, 0x00002310);
}

}
