/*
 * Full-screen view filters and the vision lenses (see game/bview.h). The
 * view rectangle is the current viewport: left L, top T, width W, height H;
 * its right edge is L+W and its bottom edge T+H.
 *
 * Views are drawn in the logical frame, where the 10-bit fill rectangles
 * and the 480-row IR table hold; an effect asked for a view past them draws
 * nothing and warns once instead of wrapping or writing past the table.
 * Random draws while drawing come from the effects' own generator.
 *
 * Index:
 *   [SECTION] state and command writers
 *   [SECTION] render-state setups
 *   [SECTION] blur and static
 *   [SECTION] interlaces
 *   [SECTION] zoom blur
 *   [SECTION] opening effects
 *   [SECTION] night vision and IR
 *   [SECTION] horizon scanner
 */
#include "game/bview.h"
#include "bview_local.h"

#include "game/camera.h"
#include "game/gamefile_svc.h"
#include "game/menu.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/roomlight.h"
#include "game/sky.h"
#include "game/text.h"
#include "gamesettings.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "qvsched.h"
#include "system.h"
#include "video.h"
#include "../weapons/textgbi.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

using namespace bviewgbi;

extern "C" {
s32 var8007f840;
u8 var8007f844;
u8 var8007f848;
u64 g_BviewRenderSeed = RNG_START_SEED;

u8 var8009caec;
/* The objects' renderer owns these two (propobj_render.cpp); weak here for programs without it. */
__attribute__((weak)) u8 var8009caed = 80;
__attribute__((weak)) u8 var8009caee = 192;
/* Full bright until a lens first draws. */
u8 var8009caef = 0xff;
u8 var8009caf0 = 0xff;
u8 g_IrScanlines[4][480];
s32 g_IrBinocularRadius = 90;
s32 var8007f850 = 3;
u8 var8007f878;
}

// [SECTION] state and command writers

namespace {

Gfx *setupPrepare(Gfx *gdl, u32 tilecmd, u32 loadcmd, u32 colour, u32 alpha)
{
	gdl = emit(gdl, 0xE7000000, 0);
	gdl = emit(gdl, tilecmd, 0x05000000);
	gdl = emit(gdl, 0xBA001402, 0);
	gdl = emit(gdl, 0xBB000001, 0xFFFFFFFF);
	gdl = emit(gdl, 0xBA001001, 0);
	gdl = emit(gdl, 0xBA001102, 0);
	gdl = emit(gdl, 0xBA000E02, 0);
	gdl = emit(gdl, loadcmd, 0);
	gdl = emit(gdl, 0xF2000000, 0x00800020);
	gdl = emit(gdl, 0xBA000C02, 0);
	gdl = emit(gdl, 0xFB000000, (colour & 0xFFFFFF00) | (alpha & 0xFF));
	gdl = emit(gdl, 0xFC12FE25, 0xFFFFFBFD);
	gdl = emit(gdl, 0xBA001301, 0);
	gdl = emit(gdl, 0xBA000602, 0xC0);
	gdl = emit(gdl, 0xBA000402, 0x20);
	return emit(gdl, 0xB900031D, 0x00504340);
}

/* Both interlaces: bands of `band` rows alternating between two colours, scrolling one row per 1/30 s. */
Gfx *drawInterlace(Gfx *gdl, u32 colour, u32 alpha, bool film, bool *warned)
{
	const s32 k = ((s32)(600.0f * g_20SecIntervalFrac)) % 12;

	if (!takeGuard()) {
		return gdl;
	}

	const View v = currentView();

	if (!fitsFill(v, film ? "bviewDrawFilmInterlace" : "bviewDrawSlayerRocketInterlace", warned)) {
		return gdl;
	}

	gdl = pipeSync(gdl);
	gdl = bviewPrepareStaticRgba16(gdl, colour, alpha);
	gdl = emit(gdl, 0xFCFFFFFF, 0xFFFDF6FB);
	gdl = emit(gdl, 0x3AFFFFFF, 0x200);

	for (s32 y = v.top; y < v.top + v.height; y++) {
		const s32 d = y - k;
		s32 row = y;

		if (film) {
			if (d % 6 == 0 || y == v.top) {
				gdl = emit(gdl, 0xFA000000, d % 12 > 5 ? 0x00AFFFFF : 0x7FFFFFFF);
			}
			if (renderRandom() % 20 == 1) {
				row = y + (s32)(renderRandom() % 200);
			}
			if (row + 1 > kFillMax) {
				// Past the fill range: the renderer's scissor would drop it anyway, but here it would wrap.
				continue;
			}
		} else if ((d & 7) == 0 || y == v.top) {
			gdl = emit(gdl, 0xFA000000, d % 16 > 7 ? 0xFFFFBFFF : 0xFFFF00FF);
		}

		gdl = fillRect(gdl, v.left, row, v.left + v.width, row + 1);
	}

	return emit(gdl, 0x3AFFFDFF, 0);
}

} // namespace

extern "C" {

void bviewSetMotionBlur(u32 bluramount)
{
	var8007f840 = 0;
	var8007f848 = 0;
	var8007f844 = (u8)(bluramount * 2 / 3);
}

void bviewClearMotionBlur(void)
{
	var8007f844 = 0;
}

// [SECTION] render-state setups

Gfx *bviewPrepareStaticRgba16(Gfx *gdl, u32 colour, u32 alpha)
{
	return setupPrepare(gdl, 0xF5100000, 0xF5114000, colour, alpha);
}

Gfx *bviewPrepareStaticI8(Gfx *gdl, u32 colour, u32 alpha)
{
	return setupPrepare(gdl, 0xF5080000, 0xF5894000, colour, alpha);
}

// [SECTION] blur and static

Gfx *bviewDrawMotionBlur(Gfx *gdl, u32 colour, u32 alpha)
{
	if (var8007f848) {
		return gdl;
	}

	var8007f848 = 1;

	const u32 a = std::min<u32>(alpha + var8007f844, 230);

	var8007f844 = 0;

	if (!videoFramebuffersSupported()) {
		return gdl;
	}

	g_BlurFbCapTimer = 0;

	if (g_BlurFbDirty) {
		return gdl;
	}

	const View v = currentView();

	gdl = pipeSync(gdl);
	gdl = bviewPrepareStaticRgba16(gdl, colour, a);
	gdl = emit(gdl, 0x23000FFF, (u32)g_BlurFb);
	return imageRect(gdl, v.left, v.top, v.left + v.width, v.top + v.height, v.left, v.top, v.left + v.width,
			v.top + v.height);
}

Gfx *bviewDrawStatic(Gfx *gdl, u32 colour, s32 alpha)
{
	const View v = currentView();

	gdl = pipeSync(gdl);
	gdl = bviewPrepareStaticI8(gdl, colour, (u32)alpha);
	gdl = emit(gdl, 0xFC72FEE5, 0xFFFFFBFD);
	gdl = emit(gdl, 0x38000000 | ((u32)((v.left + v.width) * 4) & 0xFFFFFC), (u32)((v.top + v.height) * 4));
	return emit(gdl, (u32)(v.left * 4), (u32)(v.top * 4));
}

// [SECTION] interlaces

Gfx *bviewDrawSlayerRocketInterlace(Gfx *gdl, u32 colour, u32 alpha)
{
	static bool warned;
	return drawInterlace(gdl, colour, alpha, false, &warned);
}

Gfx *bviewDrawFilmInterlace(Gfx *gdl, u32 colour, u32 alpha)
{
	static bool warned;
	return drawInterlace(gdl, colour, alpha, true, &warned);
}

// [SECTION] zoom blur

Gfx *bviewDrawZoomBlur(Gfx *gdl, u32 colour, s32 alpha, f32 xscale, f32 yscale)
{
	if (!takeGuard() || !videoFramebuffersSupported()) {
		return gdl;
	}

	g_BlurFbCapTimer = 0;

	if (g_BlurFbDirty) {
		return gdl;
	}

	const View v = currentView();
	const f32 cx = v.left + v.width * 0.5f;
	const f32 cy = v.top + v.height * 0.5f;
	const f32 hw = v.width * 0.5f * xscale;
	const f32 hh = v.height * 0.5f * yscale;

	gdl = pipeSync(gdl);
	gdl = bviewPrepareStaticRgba16(gdl, colour, (u32)alpha);
	gdl = emit(gdl, 0x23000FFF, (u32)g_BlurFb);
	return imageRect(gdl, (s32)(cx - hw), (s32)(cy - hh), (s32)(cx + hw), (s32)(cy + hh), v.left, v.top,
			v.left + v.width, v.top + v.height);
}

// [SECTION] opening effects

Gfx *bviewCopyPixels(Gfx *gdl, u16 *fb, s32 top, u32 tile, s32 arg4, f32 stretch, s32 left, s32 width)
{
	(void)fb;
	(void)top;
	(void)tile;
	(void)arg4;
	(void)stretch;
	(void)left;
	(void)width;
	return gdl;
}

Gfx *bviewDrawIntroFaderBlur(Gfx *gdl, s32 arg1)
{
	const View v = currentView();

	if (!takeGuard()) {
		return gdl;
	}

	gdl = pipeSync(gdl);
	gdl = bviewPrepareStaticRgba16(gdl, 0xFFFFFFFF, 255);

	const f32 halfh = v.height > 1 ? v.height * 0.5f : 1.0f;

	for (s32 y = v.top; y < v.top + v.height; y++) {
		const f32 off = (f32)std::abs(y - (v.top + v.height / 2)) / halfh;
		const f32 frac = (f32)(renderRandom() % 1000) / 1000.0f;
		const f32 stretch = 1.0f + frac * std::min(1.0f + off, 1.0f);
		gdl = bviewCopyPixels(gdl, nullptr, y, 0, arg1, stretch, v.left, v.width);
	}

	return gdl;
}

Gfx *bviewDrawIntroText(Gfx *gdl)
{
	const View v = currentView();

	if (!takeGuard()) {
		return gdl;
	}

	gdl = pipeSync(gdl);
	gdl = bviewPrepareStaticRgba16(gdl, 0x8F8F8F8F, 255);

	for (s32 y = v.top; y < v.top + v.height; y += 2) {
		gdl = bviewCopyPixels(gdl, nullptr, y, 0, 0, 1.0f, v.left, v.width);
	}

	return gdl;
}

} // extern "C"

// [SECTION] night vision and IR

namespace {

/* The lenses' own blur, unless the player has a menu open. */
Gfx *lensBlur(Gfx *gdl, u32 colour, u32 alpha)
{
	const u32 mpindex = (u32)g_Vars.currentplayerstats->mpindex;

	if (mpindex <= 7 && g_Menus[mpindex].curdialog == nullptr) {
		gdl = bviewDrawMotionBlur(gdl, colour, alpha);
	}

	return gdl;
}

bool isPlayer1Or3()
{
	return g_Vars.currentplayernum == 1 || g_Vars.currentplayernum == 3;
}

bool isPlayer0Or1()
{
	return g_Vars.currentplayernum == 0 || g_Vars.currentplayernum == 1;
}

} // namespace

extern "C" {

Gfx *bviewDrawIrRect(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2)
{
	return fillRect(gdl, x1, y1, x2, y2);
}

Gfx *bviewDrawNvLens(Gfx *gdl)
{
	static bool warned;
	const View v = currentView();

	if (!takeGuard() || !fitsFill(v, "bviewDrawNvLens", &warned)) {
		return gdl;
	}

	var8009caec = 188;
	var8009caef = 190;
	var8009caf0 = 222;
	var8009caed = 80;
	var8009caee = 192;

	const prop *pr = g_Vars.currentplayer->prop;

	if (pr && pr->rooms[0] >= 0) {
		const s32 b = roomGetFinalBrightness(pr->rooms[0]);

		if (b > 128) {
			skySetOverexposure(b, b, b);
		}
	}

	gdl = lensBlur(gdl, 0x00FF0000, 96);

	gdl = pipeSync(gdl);
	gdl = bviewPrepareStaticRgba16(gdl, 0xFFFFFFFF, 255);
	var8007f878++;
	gdl = emit(gdl, 0xFCFFFFFF, 0xFFFDF6FB);
	gdl = emit(gdl, 0x3AFFFFFF, 0x200);

	for (s32 y = v.top; y < v.top + v.height; y++) {
		const u32 green = ((y ^ var8007f878) & 1) == 0 ? 0x94 : 255 - renderRandom() % 12;
		gdl = emit(gdl, 0xFA000000, green << 16 | 0xFF);
		gdl = fillRect(gdl, v.left, y, v.left + v.width, y + 1);
	}

	return emit(gdl, 0x3AFFFDFF, 0);
}

/* Night vision has no mask. */
Gfx *bviewDrawNvBinoculars(Gfx *gdl)
{
	return gdl;
}

Gfx *bviewDrawIrLens(Gfx *gdl)
{
	static bool warned;
	const View v = currentView();
	const s32 cx = (2 * v.left + v.width) / 2;
	const s32 radius = g_IrBinocularRadius;
	const s32 spot = var8007f850 != 0 ? radius / var8007f850 : 0;

	if (!takeGuard()) {
		return gdl;
	}

	const s32 cy = (2 * v.top + v.height) / 2;
	const s32 bandtop = std::max(std::min(cy - radius, v.top + v.height), (s32)v.top);
	const s32 bandbottom = std::max(std::min(v.top + v.height, cy + radius), (s32)v.top);
	const s32 last = isPlayer0Or1() ? bandbottom : bandbottom - 1;
	const s32 playernum = g_Vars.currentplayernum;

	// The scan table has a row per screen row of the logical frame.
	if (!fitsFill(v, "bviewDrawIrLens", &warned) || playernum < 0 || playernum >= 4 || v.top + v.height > 480 ||
			last >= 480) {
		if (!warned) {
			warned = true;
			sysLogPrintf(LOG_WARNING, "bviewDrawIrLens: view %d,%d %dx%d of player %d past the scan table, not drawn",
					v.left, v.top, v.width, v.height, playernum);
		}
		return gdl;
	}

	u8 *table = g_IrScanlines[playernum];
	player *p = g_Vars.currentplayer;
	const s32 scaninc = v.height * 4 / 240;
	const s32 fadeinc = v.height * 2 / 240;

	if (p->fslastradius != radius) {
		memset(table, 255, sizeof(g_IrScanlines[0]));
		p->fsscanline = 0;
		p->fslastradius = (s16)radius;
	}

	for (s32 i = 0; i < scaninc; i++) {
		if (p->fsscanline >= bandbottom) {
			p->fsscanline = (s16)bandtop;
		}
		if (p->fsscanline >= 0 && p->fsscanline < 480) {
			table[p->fsscanline] = (u8)(255 - i);
		}
		p->fsscanline++;
	}

	var8009caec = 255;
	var8009caef = 222;
	var8009caf0 = 222;

	gdl = pipeSync(gdl);
	gdl = bviewPrepareStaticRgba16(gdl, 0xFFFFFFFF, 255);
	gdl = emit(gdl, 0xFCFFFFFF, 0xFFFDF6FB);
	gdl = emit(gdl, 0x3AFFFFFF, 0x200);

	const s32 count = playerGetCount();
	const bool centrenotch = count <= 2 ? playernum == 0 : isPlayer1Or3();

	for (s32 y = bandtop; y <= last; y++) {
		const s32 entry = table[y];
		const s32 value = (y & 1) ? entry : entry * 2 / 3;
		const u32 red = (u32)std::min(value + (s32)(renderRandom() & 7), 255);
		const u32 colour = red << 24 | 0xFF;
		const s32 d = cy - y;

		gdl = emit(gdl, 0xFA000000, colour);

		if (d * d < spot * spot) {
			const f32 root = sqrtf((f32)std::max(spot * spot - d * d, 0));
			const s32 chord = cx + (s32)(root * v.width / 320);
			const s32 xs = (y == cy && centrenotch) ? chord - 1 : chord;
			const s32 xe = xs + v.width - chord + (isPlayer1Or3() ? v.width : 0);

			gdl = bviewDrawIrRect(gdl, v.left, y, cx, y + 1);
			gdl = bviewDrawIrRect(gdl, xs, y, xe, y + 1);
			gdl = emit(gdl, 0xFA000000, 0xEE0000FF);
			gdl = bviewDrawIrRect(gdl, cx, y, chord, y + 1);
		} else {
			gdl = bviewDrawIrRect(gdl, v.left, y, v.left + v.width, y + 1);
		}

		if (entry > fadeinc) {
			table[y] = (u8)(entry - fadeinc);
		}
	}

	gdl = emit(gdl, 0x3AFFFDFF, 0);

	return lensBlur(gdl, 0xFF000000, 64);
}

Gfx *bviewDrawIrBinoculars(Gfx *gdl)
{
	static bool warned;
	const View v = currentView();

	if (!fitsFill(v, "bviewDrawIrBinoculars", &warned)) {
		return gdl;
	}

	const s32 radius = g_IrBinocularRadius;
	const s32 bottom = v.top + v.height + (isPlayer0Or1() ? 1 : 0);
	const s32 centre = (v.top + bottom) / 2;
	const s32 e = playerGetCount() <= 2 ? 1 : (isPlayer1Or3() ? 1 : 0);
	const s32 a = v.left + v.width / 3;
	const s32 b = v.left + 2 * v.width / 3;
	const s32 right = v.left + v.width;

	gdl = pipeSync(gdl);
	gdl = emit(gdl, 0xBA001402, 0);
	gdl = emit(gdl, 0xB900031D, 0x00504240);
	gdl = emit(gdl, 0xFCFFFFFF, 0xFFFDF6FB);
	gdl = emit(gdl, 0xFA000000, 0x000000FF);

	for (s32 y = v.top; y < bottom; y++) {
		const s32 d = centre - y;
		const s32 q = d * d + e;

		if (q >= radius * radius) {
			gdl = bviewDrawIrRect(gdl, v.left, y, right, y + 1);
			continue;
		}

		const f32 x = sqrtf((f32)std::max(radius * radius - q, 0));
		const s32 o = (s32)((f32)v.width / 320.0f * x);

		if (a - o > v.left) {
			gdl = bviewDrawIrRect(gdl, v.left, y, a - o, y + 1);
		}
		if (b - o > a + o) {
			gdl = bviewDrawIrRect(gdl, a + o, y, b - o, y + 1);
		}
		if (right > b + o) {
			gdl = bviewDrawIrRect(gdl, b + o, y, right, y + 1);
		}
	}

	return gdl;
}

} // extern "C"

// [SECTION] horizon scanner

extern "C" {

Gfx *bviewDrawHorizonScanner(Gfx *gdl)
{
	s32 penx = 0;
	s32 peny = 0;
	static const char *const directions[] = {"n", "ne", "e", "se", "s", "sw", "w", "nw", "n"};
	const View v = currentView();
	const player *p = g_Vars.currentplayer;
	s32 heading = (s32)(atan2f(-p->cam_look.x, p->cam_look.z) * 180.0f / (f32)M_PI);

	if (heading < 0) {
		heading += 360;
	}

	if (!takeGuard()) {
		return gdl;
	}

	const s32 s = g_ViRes == 1 ? 2 : 1;
	const bool vs = optionsGetScreenSplit() == 1 && playerGetCount() > 1;
	const s32 h = std::min(v.height - 30, 130);
	const s32 bt = v.top + v.height / 2 - h / 2;
	const s32 bb = bt + h;
	const char *arrows = ((s32)(30.0f * g_20SecIntervalFrac)) & 1 ? ">> " : " >>";

	gdl = textSetPrimColour(gdl, 0x000000FF);
	gdl = fillRect(gdl, v.left, v.top, v.left + v.width, bt);
	gdl = fillRect(gdl, v.left, bb, v.left + v.width, v.top + v.height);
	gdl = text0f153838(gdl);

	char compass[32];
	char frequency[24];
	char zoom[24];
	const f32 fovy = viGetFovY();
	const f32 z = (fovy == 0.0f || fovy == 60.0f)
			? 1.0f
			: 60.0f * g_PlayerExtCfg[g_Vars.currentplayerstats->mpindex & 3].fovzoommult / fovy;

	snprintf(compass, sizeof(compass), "%s %s:%03d", arrows, directions[std::min((heading + 22) / 45, 8)], heading);
	snprintf(frequency, sizeof(frequency), "%s %s%s%4.2fh", arrows, "", "", 917.4f + 4.6f * menuGetCosOscFrac(4));
	snprintf(zoom, sizeof(zoom), "%s %s%s%4.2fX", arrows, "", "", z);
	const char *title = vs ? " QELD SCANNER\n" : " QELD WIDE BAND SCANNER\n";

	gdl = text0f153628(gdl);

	const s32 sw = viGetWidth();
	const s32 sh = viGetHeight();
	auto print = [&](const char *text) {
		return textRenderProjected(gdl, &penx, &peny, text, g_CharsHandelGothicXs, g_FontHandelGothicXs, 0xFFFFFF7F,
				sw, sh, 0, 0);
	};
	penx = v.left + s * (vs ? 15 : 25);
	peny = bt - 7;
	gdl = print(arrows);
	gdl = print(title);
	penx = v.left + 75 * s;
	peny = bb + 1;
	gdl = print(frequency);
	penx = v.left + (vs ? 75 : 150) * s;
	peny = vs ? bb + 8 : bb + 1;
	gdl = print(zoom);
	penx = v.left + (vs ? 75 : 225) * s;
	peny = vs ? bb + 15 : bb + 1;
	gdl = print(compass);
	gdl = text0f153780(gdl);

	gdl = pipeSync(gdl);
	gdl = bviewPrepareStaticRgba16(gdl, 0xFFFFFFFF, 255);

	if (!videoFramebuffersSupported()) {
		return gdl;
	}

	gdl = emit(gdl, 0x43000000, 0);
	gdl = emit(gdl, 0x41400000 | (((u32)g_PrevFrameFb << 11) & 0x3FF800), 0);
	gdl = emit(gdl, 0x23000FFF, (u32)g_PrevFrameFb);

	const s32 e = vs ? 14 : 0;
	const f32 half = h * 0.5f;

	for (s32 y = bt - 9; y < bb + e + 9; y++) {
		u32 colour;
		f32 range = 0.0f;

		if (y < bt || y >= bb) {
			colour = (y & 1) ? 0x7FFFFFFF : 0x007F7FFF;
		} else {
			colour = (y & 1) ? 0x7FFFFFFF : 0x00FFFFFF;
			f32 at = half > 0.0f ? fabsf(((f32)(y - bt) - half) / half) : 0.0f;
			if (at > 1.0f) {
				at = 0.0f;
			}
			range = std::max((at - 0.75f) * 4.0f, 0.0f);
			if (range > 0.0f) {
				colour = colourBlend(0x000000FF, colour, (u32)(s32)(range * 255.0f));
			}
		}

		if (y == bt + h / 4 || y == bb - h / 4) {
			colour = 0xFFFFFFFF;
		}

		gdl = emit(gdl, 0xFB000000, colour);
		const f32 m = 1.0f + (f32)(renderRandom() / 4294967296.0) * range;
		gdl = imageRect(gdl, (s32)((1.0f - m) * v.width / 2 + v.left), y, (s32)(v.left + (m + 1.0f) * v.width / 2),
				y + 1, v.left, y, v.left + v.width, y + 1);
	}

	return gdl;
}

} // extern "C"
