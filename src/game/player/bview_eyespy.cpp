/*
 * The drone's lens and read-out (see game/bview.h): while a player steers
 * the camera drone, the HUD pass draws his view through a circular fish-eye
 * lens and lays the drone's state over it.
 *
 * The lens copies the current screen into the previous-frame framebuffer and
 * redraws it row by row, each row squeezed into a centred span whose width
 * traces a circle of radius H/2 (in units of a 320-wide view), then masks
 * every row outside the circle in black. While the drone starts up the lens
 * opens from a thin band about the centre row; when a picture is taken two
 * black lids close to the centre line and open again. The lens is a guarded
 * effect: it draws only when it is the view's first.
 *
 * The read-out is frame lines, nine text lines, the lights of the pressed
 * buttons, the stick bars, the angle bars or dart segments, and two curved
 * scales (speed and height) at the sides, in the drone mode's colours.
 *
 * Index:
 *   [SECTION] lens rows and masks
 *   [SECTION] lens
 *   [SECTION] read-out
 */
#include "game/bview.h"
#include "bview_local.h"

#include "actionmap.h"
#include "game/chr.h"
#include "game/eyespy.h"
#include "game/gamefile_svc.h"
#include "game/gfx.h"
#include "game/lang.h"
#include "game/options.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/text.h"
#include "lib/vars.h"
#include "qvsched.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

using namespace bviewgbi;

// [SECTION] lens rows and masks

namespace {

/* The row counter of the lens: up by one per row until it reaches half the view height, then down. */
struct LensCounter {
	s32 c = 0;
	s32 step = 1;
	f32 h;

	explicit LensCounter(f32 half) : h(half) {}

	f32 width() const { return bview0f142d74(c, -1.0f, h, h * h); }

	void next()
	{
		c += step;
		if (c >= h) {
			c = (s32)h;
			step = -1;
		}
	}
};

Gfx *envColour(Gfx *gdl, u32 colour)
{
	return emit(gdl, 0xFB000000, colour);
}

} // namespace

extern "C" {

f32 bview0f142d74(s32 c, f32 k, f32 h, f32 hh)
{
	if ((u32)c > 127) {
		return 0.01f;
	}

	const f32 v = c * k + h;

	return hh > v * v ? sqrtf(hh - v * v) * 0.00625f : 0.01f;
}

Gfx *bviewDrawFisheyeLine(Gfx *gdl, s32 viewleft, s32 viewwidth, s32 y, f32 scale)
{
	if (!videoFramebuffersSupported()) {
		return gdl;
	}

	const f32 half = viewwidth * 0.5f;
	const f32 c = viewleft + half;

	return imageRect(gdl, (s32)(c - half * scale), y, (s32)(c + half * scale), y + 1, viewleft, y,
			viewleft + viewwidth, y + 1);
}

Gfx *bviewDrawFisheyeRect(Gfx *gdl, s32 y, f32 frac, s32 viewleft, s32 viewwidth)
{
	// Rows past the fill range would wrap to the top of the screen.
	if (!(frac < 1.0f) || y < 0 || y + 1 > kFillMax) {
		return gdl;
	}

	const f32 half = viewwidth * 0.5f;
	const f32 c = viewleft + half;
	const s32 w = (s32)(frac * half);

	gdl = fillRect(gdl, viewleft, y, (s32)(c - w), y + 1);
	return fillRect(gdl, (s32)(c + w), y, viewleft + viewwidth, y + 1);
}

// [SECTION] lens

Gfx *bviewDrawFisheye(Gfx *gdl, u32 colour, u32 alpha, s32 shuttertime60, s8 startuptimer60, u8 hit)
{
	static bool warned;
	const View v = currentView();
	const f32 h = v.height * 0.5f;
	const s32 ih = (s32)h;

	if (!takeGuard() || !fitsFill(v, "bviewDrawFisheye", &warned)) {
		return gdl;
	}

	const bool starting = startuptimer60 < 50;
	f32 f = 1.0f;
	s32 s7 = 0;
	u32 openalpha = 0;

	if (starting) {
		f = startuptimer60 / 50.0f;
		s7 = (s32)(h * f);
		openalpha = (u32)std::min((s32)(f * 255.0f), 255);
	}

	gdl = pipeSync(gdl);
	gdl = bviewPrepareStaticRgba16(gdl, colour, alpha);
	gdl = emit(gdl, 0x43000000, 0);
	gdl = emit(gdl, 0x41400000 | (((u32)g_PrevFrameFb << 11) & 0x3FF800), 0);
	gdl = emit(gdl, 0x23000FFF, (u32)g_PrevFrameFb);

	const s32 bottom = v.top + v.height;

	if (starting) {
		// The lens opens from a band about the centre row, every second row copied.
		LensCounter row(h);

		for (s32 y = v.top; y < bottom; y++, row.next()) {
			if ((y & 1) && v.top + h - s7 < y && y < v.top + h + s7) {
				gdl = envColour(gdl, (colour & 0xFFFFFF00) | openalpha);
				gdl = bviewDrawFisheyeLine(gdl, v.left, v.width, y, row.width() * f);
			}
		}
	} else {
		LensCounter row(h);

		for (s32 y = v.top; y < bottom; y++, row.next()) {
			const f32 width = row.width();
			f32 s = 1.0f;

			if (hit == 4) {
				// A laser door: a flickering red copy and a widened pale one.
				gdl = envColour(gdl, 0xFF333300 | (120 + renderRandom() % 120));
				s = ((renderRandom() & 0x1F) + 220) / 256.0f;
			} else {
				gdl = envColour(gdl, 0xFFFFFFFF);
			}

			gdl = bviewDrawFisheyeLine(gdl, v.left, v.width, y, width * s);

			if (hit == 4) {
				gdl = envColour(gdl, 0xDDAAAA99);
				gdl = bviewDrawFisheyeLine(gdl, v.left, v.width, y, width * 1.03f);
			}

			if ((y & 1) == 0) {
				gdl = envColour(gdl, 0x00000055);
				gdl = fillRect(gdl, v.left, y, v.left + v.width, y + 1);
			}
		}
	}

	gdl = pipeSync(gdl);
	gdl = emit(gdl, 0xBA001402, 0);
	gdl = emit(gdl, 0xB900031D, 0x00504240);
	gdl = emit(gdl, 0xFCFFFFFF, 0xFFFDF6FB);
	gdl = emit(gdl, 0xFA000000, 0x000000FF);

	if (!starting && shuttertime60 == 0) {
		LensCounter row(h);

		for (s32 y = v.top; y < bottom; y++, row.next()) {
			gdl = bviewDrawFisheyeRect(gdl, y, row.width(), v.left, v.width);
		}

		return gdl;
	}

	// The lids: rows above the opening (and their mirrors below the centre) fully black, then the circle's edge.
	// Held to the view: a shutter time past 24 would open the lids over the rows of the view above.
	const s32 band = std::min(starting ? s7 : ih * std::abs(shuttertime60 - 12) / 12, ih);
	const s32 e = v.top + ih - band;
	auto mirror = [&](s32 r) { return 2 * v.top + v.height - r; };

	for (s32 r = v.top; r < e; r++) {
		gdl = bviewDrawFisheyeRect(gdl, r, 0.0f, v.left, v.width);
		gdl = bviewDrawFisheyeRect(gdl, mirror(r), 0.0f, v.left, v.width);
	}

	gdl = emit(gdl, 0xFA000000, 0x000000FF);

	f32 dv = h;
	const f32 stepv = band > 0 ? h / band : 0.0f;

	for (s32 r = e; r <= v.top + ih; r++) {
		const f32 width = h * h > dv * dv ? sqrtf(h * h - dv * dv) * 0.00625f : 0.01f;

		gdl = bviewDrawFisheyeRect(gdl, r, width * f, v.left, v.width);

		if (mirror(r) != r) {
			gdl = bviewDrawFisheyeRect(gdl, mirror(r), width * f, v.left, v.width);
		}

		dv -= stepv;
	}

	return gdl;
}

} // extern "C"

// [SECTION] read-out

namespace {

/* The mode's colours: frame lines, the texts' second colour, the first colour of lines 1-4 and of 5-9. */
struct ModeColours {
	u32 frame, second, first14, first59;
};

const ModeColours kModeColours[3] = {
	{0x00FF0028, 0x000F00FF, 0x00FF00A0, 0x005000FF},
	{0x2244FFA0, 0x00000FFF, 0x2244FFFF, 0x2244FFFF},
	{0xFF3300A0, 0x0F0000FF, 0xFF3300FF, 0xFF3300FF},
};

u32 rgba(u32 r, u32 g, u32 b, u32 a)
{
	return (r & 0xFF) << 24 | (g & 0xFF) << 16 | (b & 0xFF) << 8 | (a & 0xFF);
}

/* The light and bar colour of value n in modes 0 and 2 (mode 1 has its own). */
u32 valueColour(u32 mode, s32 n)
{
	return mode == 2 ? rgba((u32)n, (u32)(n / 4), 0, 255) : rgba(0, (u32)n, 0, 255);
}

/* The integer parts of the drone's step since its last frame, as a length. */
f32 movementDistance(const prop *pr, const chrdata *chr)
{
	const s32 dx = (s32)(pr->pos.x - chr->prevpos.x);
	const s32 dy = (s32)(pr->pos.y - chr->prevpos.y);
	const s32 dz = (s32)(pr->pos.z - chr->prevpos.z);

	if (dx == 0 && dy == 0 && dz == 0) {
		return 0.0f;
	}

	const f32 s = (f32)dx * dx + (f32)dy * dy + (f32)dz * dz;

	return s > 0.001f ? sqrtf(s) : 0.0f;
}

const char *label(s32 textid)
{
	const char *text = langGet(textid);
	return text ? text : "";
}

/* One text line: its backing box over the measured extent, then the text. */
Gfx *textLine(Gfx *gdl, s32 x, s32 y, const char *text, u32 first, u32 second)
{
	s32 textheight = 0;
	s32 textwidth = 0;

	textMeasure(&textheight, &textwidth, text, g_CharsHandelGothicXs, g_FontHandelGothicXs, 0);

	s32 x1 = x, y1 = y, x2 = x + textwidth, y2 = y + textheight;

	gdl = text0f153858(gdl, &x1, &y1, &x2, &y2);
	return textRender(gdl, &x, &y, text, g_CharsHandelGothicXs, g_FontHandelGothicXs, first, second, viGetWidth(),
			viGetHeight(), 0, 0);
}

f32 safeSqrt(f32 v)
{
	return sqrtf(std::max(v, 0.0f));
}

/* The held and newly pressed buttons of a player, as the read-out's bit set. */
void buttonSets(s32 playernum, u32 *held, u32 *pressed)
{
	static const struct {
		s32 action;
		u32 bit;
	} kBits[] = {
		{ACTION_FIRE_PRIMARY, 0x2000}, {ACTION_FIRE_SECONDARY, 0x10}, {ACTION_CBUTTON_UP, 0x8},
		{ACTION_CBUTTON_DOWN, 0x4}, {ACTION_CBUTTON_LEFT, 0x2}, {ACTION_CBUTTON_RIGHT, 0x1},
		{ACTION_DPAD_UP, 0x800}, {ACTION_DPAD_DOWN, 0x400}, {ACTION_DPAD_LEFT, 0x200}, {ACTION_DPAD_RIGHT, 0x100},
	};

	*held = 0;
	*pressed = 0;

	for (const auto &k : kBits) {
		if (actionHeld(playernum, k.action)) {
			*held |= k.bit;
		}
		if (actionPressed(playernum, k.action)) {
			*pressed |= k.bit;
		}
	}
}

s8 stickValue(s32 pad, s32 action)
{
	return (s8)(s32)(actionValue(pad, action) * 80.0f);
}

/* A stick bar's colour: the value's colour, or mode 1's blue ramp. */
u32 stickColour(u32 mode, s32 sx)
{
	const s32 n = std::abs(sx * 96 / 80);

	if (mode == 1) {
		return rgba((u32)(s32)(n / 96.0f * 16.0f), (u32)(s32)(n / 96.0f * 32.0f), (u32)(s32)(n * 2.5f), 255);
	}

	return valueColour(mode, n);
}

} // namespace

extern "C" {

Gfx *bviewDrawEyespySideRect(Gfx *gdl, s32 *points, u8 r, u8 g, u8 b, u8 alpha)
{
	Vtx *vertices = gfxAllocateVertices(4);
	u32 *colours = gfxAllocateColours(2);

	if (!vertices || !colours) {
		return gdl;
	}

	for (s32 i = 0; i < 4; i++) {
		vertices[i].x = (s16)(points[2 * i] * 10);
		vertices[i].y = (s16)(points[2 * i + 1] * 10);
		vertices[i].z = -10;
		vertices[i].flags = 0;
		vertices[i].colour = i < 2 ? 0 : 4;
		vertices[i].s = 0;
		vertices[i].t = 0;
	}

	colours[0] = gfxColourEntry(rgba(r, g, b, 255));
	colours[1] = gfxColourEntry(rgba(r, g, b, alpha));

	gdl = textgbi::emitPtr(gdl, 0x07040008, colours);
	gdl = textgbi::emitPtr(gdl, 0x04300030, vertices);
	return emit(gdl, 0xB1000032, 0x00002010);
}

Gfx *bviewDrawEyespyMetrics(Gfx *gdl)
{
	static bool warned;
	const player *p = g_Vars.currentplayer;
	const eyespy *spy = p ? p->eyespy : nullptr;

	if (!spy || !spy->prop || !spy->prop->chr) {
		return gdl;
	}

	const View v = currentView();

	if (!fitsFill(v, "bviewDrawEyespyMetrics", &warned)) {
		return gdl;
	}

	const s32 L = v.left, T = v.top, W = v.width, H = v.height;
	const s32 R = L + W, B = T + H, R1 = R - 1, B1 = B - 1;
	const s32 s = W > 320 ? 2 : 1;
	const bool vsplit = optionsGetScreenSplit() == 1 && playerGetCount() > 1;
	const s32 vs = vsplit ? 1 : 0;
	const u32 mode = spy->mode <= 2 ? spy->mode : 0;
	const ModeColours &mc = kModeColours[mode];
	const f32 dist = movementDistance(spy->prop, spy->prop->chr);
	const f32 w5 = W / 5.0f;
	const f32 w7 = W / 7.0f;

	// 1. The frame lines.
	gdl = textSetPrimColour(gdl, mc.frame);

	if (!vsplit) {
		gdl = fillRect(gdl, L + 25, T + 55, L + 26, B - 25);
		gdl = fillRect(gdl, L + 31, T + 55, L + 32, B - 43);
		gdl = fillRect(gdl, L + 25, B - 26, (s32)(L + 26 + w5), B - 25);
		gdl = fillRect(gdl, L + 31, B - 44, (s32)(L + 26 + w7), B - 43);
		gdl = fillRect(gdl, R - 26, T + 25, R - 25, B - 55);
		gdl = fillRect(gdl, R - 32, T + 43, R - 31, B - 55);
		gdl = fillRect(gdl, (s32)(R - 26 - w5), T + 25, R - 25, T + 26);
		gdl = fillRect(gdl, (s32)(R - 26 - w7), T + 43, R - 31, T + 44);
		gdl = fillRect(gdl, L, T + 55, (s32)(L + 1 + w5), T + 56);
		gdl = fillRect(gdl, (s32)(R1 - w5), B - 56, R, B - 55);
	}

	// 2. The dart's cross.
	if (mode == 1) {
		const s32 cx = L + W / 2;
		const s32 cy = T + H / 2;

		gdl = emit(gdl, 0x4500FFFE, 0x0000FFFE);
		gdl = fillRect(gdl, cx + 2, cy, cx + 7, cy + 1);
		gdl = fillRect(gdl, cx + 2, cy, cx + 5, cy + 1);
		gdl = fillRect(gdl, cx - 6, cy, cx - 1, cy + 1);
		gdl = fillRect(gdl, cx - 4, cy, cx - 1, cy + 1);
		gdl = fillRect(gdl, cx, cy + 2, cx + 1, cy + 7);
		gdl = fillRect(gdl, cx, cy + 2, cx + 1, cy + 5);
		gdl = fillRect(gdl, cx, cy - 6, cx + 1, cy - 1);
		gdl = fillRect(gdl, cx, cy - 4, cx + 1, cy - 1);
		gdl = emit(gdl, 0x45000000, 0);
	}

	// 3. The nine text lines.
	static const s32 kLine6[3] = {22606, 22736, 22745};
	static const s32 kLine7[3] = {22607, 22996, 22997};
	static const s32 kLine8[3] = {22608, 22735, 22744};
	const s32 x0 = L + 25 * s;
	char text[256];

	snprintf(text, sizeof(text), "%s %s%5.2f", label(22601), "", dist * 0.6f);
	gdl = textLine(gdl, x0, T + 14, text, mc.first14, mc.second);
	snprintf(text, sizeof(text), "%s %s%4.2f", label(22602), "", spy->height * 0.01f);
	gdl = textLine(gdl, x0, T + 23, text, mc.first14, mc.second);
	snprintf(text, sizeof(text), "%s %d", label(22603), (s32)spy->theta);
	gdl = textLine(gdl, x0, T + 32, text, mc.first14, mc.second);
	snprintf(text, sizeof(text), "%s %d", label(22604), (s32)spy->verta);
	gdl = textLine(gdl, x0, T + 41, text, mc.first14, mc.second);
	snprintf(text, sizeof(text), "%s", label(22605));
	gdl = textLine(gdl, x0 - 3 * vs + 5, B1 - 41 + 18 * vs, text, mc.first59, mc.second);
	snprintf(text, sizeof(text), "%s", label(kLine6[mode]));
	gdl = textLine(gdl, x0 - 3 * vs + 5, B1 - 34 + 20 * vs, text, mc.first59, mc.second);
	snprintf(text, sizeof(text), "   %s", label(kLine7[mode]));
	gdl = textLine(gdl, R1 - 25 - (mode == 2 ? 59 : 53) * s, T + 27 - 13 * vs, text, mc.first59, mc.second);
	snprintf(text, sizeof(text), "%s", label(kLine8[mode]));
	gdl = textLine(gdl, R1 - 46 * s - 25 + 3 * vs, T + 34 - 11 * vs, text, mc.first59, mc.second);
	snprintf(text, sizeof(text), "%s", label(mode == 1 ? 22734 : 22609));
	gdl = textLine(gdl, (s32)(R1 - w5 - 3 - (5 * s - 5) - 35 * vs), B1 - 12 - 2 * vs, text, mc.first59, mc.second);
	gdl = text0f153838(gdl);

	// 4. The player's buttons and stick.
	const s32 mpindex = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
	const s32 pad = optionsGetContpadNum1(mpindex);
	u32 held;
	u32 pressed;

	buttonSets(g_Vars.currentplayernum, &held, &pressed);

	const s8 sx = stickValue(pad, ACTION_AXIS_MOVE_X);
	const s8 sy = stickValue(pad, ACTION_AXIS_MOVE_Y);

	// 5. Flat colours.
	gdl = pipeSync(gdl);
	gdl = emit(gdl, 0xBA001402, 0);
	gdl = emit(gdl, 0xBA000602, 0xC0);
	gdl = emit(gdl, 0xBA001301, 0);
	gdl = emit(gdl, 0xB9000002, 0);
	gdl = emit(gdl, 0xBA001001, 0);
	gdl = emit(gdl, 0xBA000C02, 0x2000);
	gdl = emit(gdl, 0xBA000903, 0xC00);
	gdl = emit(gdl, 0xBA000E02, 0);
	gdl = emit(gdl, 0xB900031D, 0x00504340);
	gdl = emit(gdl, 0xFCFFFFFF, 0xFFFDF6FB);

	// 6. The button lights: up, down, left, right, fire 2, fire.
	if (!vsplit) {
		const bool cbuttonsonly = optionsGetControlMode(mpindex) == 8;
		const u32 masks[6] = {cbuttonsonly ? 0x8u : 0x808u, cbuttonsonly ? 0x4u : 0x404u,
				cbuttonsonly ? 0x2u : 0x202u, cbuttonsonly ? 0x1u : 0x101u, 0x10u, 0x2000u};
		const s32 x0l = s == 1 ? -85 : -76;

		for (s32 i = 0; i < 6; i++) {
			const bool isheld = (masks[i] & held) != 0;
			const bool isnew = (masks[i] & pressed) != 0;
			u32 colour;

			if (mode == 1) {
				colour = rgba(0x10, 0x20, (isheld ? 190 : 127) + (isnew ? 63 : 0), 255);
			} else {
				colour = valueColour(mode, 20 + (isheld ? 20 : 0) + (isnew ? 20 : 0));
			}

			gdl = emit(gdl, 0xFA000000, colour);
			gdl = fillRect(gdl, R1 + s * (x0l + 10 * i), T + 10, R1 + s * (x0l + 10 * i + 8), T + 18);
		}
	}

	// 7. The stick bars.
	const s32 d = s == 1 ? -55 : -48;
	const s32 sticks[2] = {sx, sy};

	for (s32 j = 0; j < 2; j++) {
		const s32 value = sticks[j];

		gdl = emit(gdl, 0xFA000000, stickColour(mode, value));

		if (!vsplit) {
			const s32 xa = R1 + s * d;
			const s32 xe = R1 + s * (d + value * 28 / 80);
			const s32 top = T + 19 + 3 * j;

			gdl = value > 0 ? fillRect(gdl, xa, top, xe, top + 2) : fillRect(gdl, xe, top, xa, top + 2);
		}
	}

	// 8. The angle bars, or the darts left.
	const s32 xb = (s32)(R1 - w5);
	const s32 yb = B - 14;

	if (mode != 1) {
		if (!vsplit) {
			struct Bar {
				s32 height;
				s32 n;
			};
			auto angle = [](f32 a) { return Bar{(s32)(a * 35 / 360), std::abs((s32)(a * 96 / 360))}; };
			auto unit = [](f32 u) { return Bar{(s32)((1 + u) * 35 * 0.5f), std::abs((s32)((1 + u) * 96 * 0.5f))}; };
			const Bar bars[7] = {angle(spy->theta), unit(spy->costheta), unit(spy->sintheta), {0, -1},
					angle(spy->verta), unit(spy->cosverta), unit(spy->sinverta)};

			for (s32 i = 0; i < 7; i++) {
				if (bars[i].n < 0) {
					continue; // the gap between the heading's bars and the pitch's
				}

				const s32 x = xb + 7 * s * i;

				gdl = emit(gdl, 0xFA000000, valueColour(mode, bars[i].n));
				gdl = fillRect(gdl, x, yb - bars[i].height, x + 5 * s, yb);
			}
		}
	} else {
		const s32 x = vsplit ? (s32)(R1 - w5 + 5) - 12 : (s32)(R1 - w5 + 5);
		const s32 width = vsplit ? 15 : 30 * s;
		const s32 base = vsplit ? B - 17 : B - 14;

		for (s32 i = 0; i < 8; i++) {
			const s32 bottom = base - 5 * i;

			gdl = emit(gdl, 0xFA000000, i < p->eyespydarts ? 0x1020FFFF : 0x102088FF);
			gdl = fillRect(gdl, x, bottom - 4, x + width, bottom);
		}
	}

	// 9.
	gdl = pipeSync(gdl);
	gdl = emit(gdl, 0xBA000602, 0x40);
	gdl = emit(gdl, 0xBA001301, 0x80000);
	gdl = emit(gdl, 0xBA001001, 0x10000);

	// 10. The side scales, in solo play only.
	if (g_Vars.coopplayernum < 0 && g_Vars.antiplayernum < 0) {
		s32 bh = (s32)((H - 104) / 17.0f - 1);
		const s32 k = H == 220 ? 10 : (H == 180 ? -8 : 0);

		if (H == 180) {
			bh--;
		}

		const s32 r = (s32)(H / 2.0f);
		const f32 rr = (f32)r * r;

		gdl = func0f0d479c(gdl);
		gdl = emit(gdl, 0xB6000000, 0x3000);
		gdl = emit(gdl, 0xB7000000, 0x204);
		gdl = emit(gdl, 0xFCFFFFFF, 0xFFFE793C);
		gdl = emit(gdl, 0xBA000C02, 0x2000);
		gdl = emit(gdl, 0xBA001402, 0);
		gdl = emit(gdl, 0xB900031D, 0x005041C8);

		const s32 speedfilled = std::min((s32)(dist * 17 / 25), 17);
		const s32 heightfilled = std::min((s32)(17 * spy->height * 0.00625f), 17);

		// Left (speed) then right (height): outer edges on a circle of radius H/2 about half a view width.
		for (s32 side = 0; side < 2; side++) {
			const s32 u = 17 - (side == 0 ? speedfilled : heightfilled);
			const s32 sign = side == 0 ? -1 : 1;
			const s32 inner = side == 0 ? L + 34 : R - 35;
			s32 y = side == 0 ? (H == 180 ? T + 63 : T + 58) : (H == 180 ? T + 51 : T + 46);

			for (s32 i = 0; i < 17; i++) {
				// q keeps the segment's height relative to the circle's centre as y moves down.
				const s32 q = r - y + 10;
				const f32 far2 = safeSqrt(rr - (f32)(q - bh - k) * (q - bh - k));
				const f32 far3 = safeSqrt(rr - (f32)(q - k) * (q - k));
				s32 points[8] = {inner, y, inner, y + bh, (s32)(W / 2.0f + sign * (s * far2 + 5)), y + bh,
						(s32)(W / 2.0f + sign * (s * far3 + 5)), y};
				const u8 g = i < u ? 40 : 80;
				const u8 alpha = i < u ? 34 : 86;

				if (mode == 0) {
					gdl = bviewDrawEyespySideRect(gdl, points, 0, g, 0, alpha);
				} else if (mode == 1) {
					gdl = bviewDrawEyespySideRect(gdl, points, 16, g, (u8)(3 * g), alpha);
				} else {
					gdl = bviewDrawEyespySideRect(gdl, points, g, g / 4, 0, alpha);
				}

				y += bh + 2;
			}
		}
	}

	// 11.
	return func0f0d49c8(gdl);
}

} // extern "C"
