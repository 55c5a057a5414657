/*
 * TV screens: a small command list per screen picks a screen texture,
 * scrolls and scales it over the screen face, turns it, fades its colour
 * and pauses (the lists are in tvscreen_lists.cpp).
 *
 * The list runs while the screen is drawn: a screen not drawn in a frame
 * holds, one drawn in two views advances twice. Each draw interprets
 * commands until a pause or show, steps the tweens, and writes a sub-list
 * that draws the node's quad with the new texture coordinates and colour,
 * jumped over by a branch so the surrounding list skips it.
 *
 * A list that names another list (GOTO, RANDGOTO) names it by its index in
 * the list table. An opcode outside the command set, or a list index outside
 * the table, acts as a show (one warning). At most TVSCREEN_MAX_STEPS
 * commands run per draw, then the screen draws as it stands (one warning),
 * so a list without a pause cannot hang the frame.
 */
#include "game/machines.h"

#include <math.h>

#include "game/gfx.h"
#include "game/tex.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "oslib.h"
#include "system.h"

namespace {

/* The screen texture table's size (the loader's screen table). */
constexpr s32 kNumScreenTextures = 96;
constexpr f32 kRotUnit = 9.585854e-5f;

bool s_warnedOpcode, s_warnedList, s_warnedSteps;

void s_warnOnce(bool *flag, const char *what, u32 value)
{
	if (!*flag) {
		*flag = true;
		sysLogPrintf(LOG_WARNING, "TVSCREEN: %s (%u) -- the screen holds", what, value);
	}
}

f32 s_fixed(u32 word)
{
	return (f32)(s32)word * (1.0f / 1024.0f);
}

f32 s_rate(u32 time)
{
	return time == 0 ? 1.0f : 1.0f / (f32)time;
}

/* Starts a float tween from the current value to target over time 60ths. */
void s_tween(f32 value, f32 *frac, f32 *inc, f32 *old, f32 *newv, f32 target, u32 time)
{
	*frac = 0;
	*inc = s_rate(time);
	*old = value;
	*newv = target;
}

void s_stepTween(f32 *value, f32 *frac, f32 *inc, f32 old, f32 newv)
{
	if (*inc <= 0) {
		return;
	}
	*frac += *inc * g_Vars.lvupdate60f;
	if (*frac < 1.0f) {
		*value = old + *frac * (newv - old);
	} else {
		*frac = 1.0f;
		*inc = 0;
		*value = newv;
	}
}

u8 s_channel(u8 old, u8 newv, f32 frac)
{
	return (u8)(old + (s32)((f32)((s32)newv - (s32)old) * frac));
}

void s_stepColour(tvscreen *screen)
{
	if (screen->colinc <= 0) {
		return;
	}
	screen->colfrac += screen->colinc * g_Vars.lvupdate60f;
	if (screen->colfrac < 1.0f) {
		const f32 f = screen->colfrac;
		screen->red = s_channel(screen->redold, screen->rednew, f);
		screen->green = s_channel(screen->greenold, screen->greennew, f);
		screen->blue = s_channel(screen->blueold, screen->bluenew, f);
		screen->alpha = s_channel(screen->alphaold, screen->alphanew, f);
	} else {
		screen->colfrac = 1.0f;
		screen->colinc = 0;
		screen->red = screen->rednew;
		screen->green = screen->greennew;
		screen->blue = screen->bluenew;
		screen->alpha = screen->alphanew;
	}
}

/* The words of a command, 0 for an opcode outside the set. */
s32 s_cmdWords(u32 op)
{
	switch (op) {
	case TVCMD_STOPMOVE:
	case TVCMD_RESTART:
	case TVCMD_SHOW:
		return 1;
	case TVCMD_SETTEXTURE:
	case TVCMD_PAUSE:
	case TVCMD_GOTO:
	case TVCMD_SETROT:
	case TVCMD_ROTATE:
		return 2;
	case TVCMD_XMIDMOVE:
	case TVCMD_YMIDMOVE:
	case TVCMD_XMIDTO:
	case TVCMD_YMIDTO:
	case TVCMD_XSCALETO:
	case TVCMD_YSCALETO:
	case TVCMD_RANDGOTO:
	case TVCMD_COLOURTO:
		return 3;
	default:
		return 0;
	}
}

/* Runs the screen's list up to its next draw step. */
void s_interpret(tvscreen *screen)
{
	for (s32 steps = 0;; steps++) {
		if (steps >= TVSCREEN_MAX_STEPS) {
			s_warnOnce(&s_warnedSteps, "a list ran without a pause or show", (u32)steps);
			return;
		}
		const u32 *cmd = screen->cmdlist + screen->offset;
		const u32 op = cmd[0];
		const s32 words = s_cmdWords(op);
		if (words == 0) {
			s_warnOnce(&s_warnedOpcode, "unknown screen command", op);
			return;
		}
		switch (op) {
		case TVCMD_STOPMOVE:
			screen->xmidinc = 0;
			screen->ymidinc = 0;
			break;
		case TVCMD_XMIDMOVE:
			s_tween(screen->xmid, &screen->xmidfrac, &screen->xmidinc, &screen->xmidold, &screen->xmidnew,
					screen->xmid + s_fixed(cmd[1]), cmd[2]);
			break;
		case TVCMD_YMIDMOVE:
			s_tween(screen->ymid, &screen->ymidfrac, &screen->ymidinc, &screen->ymidold, &screen->ymidnew,
					screen->ymid + s_fixed(cmd[1]), cmd[2]);
			break;
		case TVCMD_XMIDTO:
			s_tween(screen->xmid, &screen->xmidfrac, &screen->xmidinc, &screen->xmidold, &screen->xmidnew,
					s_fixed(cmd[1]), cmd[2]);
			break;
		case TVCMD_YMIDTO:
			s_tween(screen->ymid, &screen->ymidfrac, &screen->ymidinc, &screen->ymidold, &screen->ymidnew,
					s_fixed(cmd[1]), cmd[2]);
			break;
		case TVCMD_XSCALETO:
			s_tween(screen->xscale, &screen->xscalefrac, &screen->xscaleinc, &screen->xscaleold, &screen->xscalenew,
					s_fixed(cmd[1]), cmd[2]);
			break;
		case TVCMD_YSCALETO:
			s_tween(screen->yscale, &screen->yscalefrac, &screen->yscaleinc, &screen->yscaleold, &screen->yscalenew,
					s_fixed(cmd[1]), cmd[2]);
			break;
		case TVCMD_SETTEXTURE:
			tvscreenSetTexture(screen, (s32)cmd[1]);
			break;
		case TVCMD_PAUSE:
			if (screen->pause60 < 0) {
				screen->pause60 = (s16)cmd[1];
				// Where the picture is bound: a running move ends there while the pause holds the list.
				sysLogPrintf(LOG_VERBOSE,
					"SCREEN: list pauses %d at offset %u, centre (%.4f,%.4f) bound for (%.4f,%.4f)", screen->pause60,
					screen->offset, screen->xmid, screen->ymid, screen->xmidinc > 0 ? screen->xmidnew : screen->xmid,
					screen->ymidinc > 0 ? screen->ymidnew : screen->ymid);
				return;
			}
			screen->pause60 -= (s16)g_Vars.lvupdate60;
			if (screen->pause60 >= 0) {
				return;
			}
			break;
		case TVCMD_GOTO:
		case TVCMD_RANDGOTO: {
			if (op == TVCMD_RANDGOTO && (rngRandom() >> 16) >= cmd[2]) {
				break;
			}
			u32 *list = cmd[1] < (u32)tvscreenGetNumCmdlists() ? tvscreenGetCmdlist((s32)cmd[1]) : nullptr;
			if (!list) {
				s_warnOnce(&s_warnedList, "screen list index outside the table", cmd[1]);
				return;
			}
			screen->cmdlist = list;
			screen->offset = 0;
			continue;
		}
		case TVCMD_RESTART:
			screen->offset = 0;
			continue;
		case TVCMD_SHOW:
			return;
		case TVCMD_COLOURTO: {
			const u32 c = cmd[1];
			screen->colfrac = 0;
			screen->colinc = s_rate(cmd[2]);
			screen->redold = screen->red;
			screen->greenold = screen->green;
			screen->blueold = screen->blue;
			screen->alphaold = screen->alpha;
			screen->rednew = (u8)(c >> 24);
			screen->greennew = (u8)(c >> 16);
			screen->bluenew = (u8)(c >> 8);
			screen->alphanew = (u8)c;
			break;
		}
		case TVCMD_SETROT:
			screen->rot = (f32)(s32)cmd[1] * kRotUnit;
			break;
		case TVCMD_ROTATE:
			screen->rot += (f32)(s32)cmd[1] * g_Vars.lvupdate60f * kRotUnit;
			if (screen->rot >= M_BADTAU) {
				screen->rot -= M_BADTAU;
			}
			if (screen->rot < 0) {
				screen->rot += M_BADTAU;
			}
			break;
		}
		screen->offset = (u16)(screen->offset + words);
	}
}

/* A corner in texture units, truncated toward zero; a screen scrolled beyond any real use (or set from
 * outside to a value that is not finite) is held at the edge of the range instead of overflowing. */
s32 s_corner(f32 v)
{
	if (!(v > -1.0e9f)) {
		return v != v ? 0 : -1000000000;
	}
	if (v > 1.0e9f) {
		return 1000000000;
	}
	return (s32)v;
}

Gfx *s_emit(Gfx *gdl, uintptr_t w0, uintptr_t w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

uintptr_t s_addr(const void *p)
{
	return osVirtualToPhysical((void *)p);
}

} // namespace

extern "C" {

void tvscreenSetCmdlist(tvscreen *screen, u32 *cmdlist)
{
	screen->cmdlist = cmdlist;
	screen->offset = 0;
}

void tvscreenSetImageByNum(tvscreen *screen, s32 imagenum)
{
	tvscreenSetCmdlist(screen, tvscreenGetCmdlistForImage(imagenum));
}

void tvscreenSetTexture(tvscreen *screen, s32 texturenum)
{
	// A number above 99 names no texture: the screen keeps its coordinates untouched.
	screen->tconfignum = texturenum >= 0 && texturenum <= 99 ? texturenum : -1;
	screen->tconfig = nullptr;
}

textureconfig *tvscreenGetTexture(const tvscreen *screen)
{
	if (screen->tconfignum >= 0) {
		if (screen->tconfignum < kNumScreenTextures && g_TexScreenConfigs) {
			return &g_TexScreenConfigs[screen->tconfignum];
		}
		return nullptr;
	}
	return screen->tconfig;
}

void tvscreenWrapTexCoord(s32 *a, s32 *b, s32 *c, s32 *d)
{
	if (*a > 0x7fff || *b > 0x7fff || *c > 0x7fff || *d > 0x7fff) {
		*a -= 0x7fff;
		*b -= 0x7fff;
		*c -= 0x7fff;
		*d -= 0x7fff;
	} else if (*a < -0x8000 || *b < -0x8000 || *c < -0x8000 || *d < -0x8000) {
		*a += 0x8000;
		*b += 0x8000;
		*c += 0x8000;
		*d += 0x8000;
	}
}

Gfx *tvscreenRender(model *model, modelnode *node, tvscreen *screen, Gfx *gdl, s32 detail, s32 mode)
{
	if (!node || (node->type & 0xff) != MODELNODETYPE_DL || !node->rodata || !screen || !screen->cmdlist) {
		return gdl;
	}
	const modelrodata_dl *rodata = &node->rodata->dl;
	Vtx *vertices = gfxAllocateVertices(4);
	u32 *colour = gfxAllocateColours(1);
	if (!vertices || !colour) {
		return gdl;
	}
	Gfx *slot = gdl++;

	s_interpret(screen);
	s_stepTween(&screen->xscale, &screen->xscalefrac, &screen->xscaleinc, screen->xscaleold, screen->xscalenew);
	s_stepTween(&screen->yscale, &screen->yscalefrac, &screen->yscaleinc, screen->yscaleold, screen->yscalenew);
	s_stepTween(&screen->xmid, &screen->xmidfrac, &screen->xmidinc, screen->xmidold, screen->xmidnew);
	s_stepTween(&screen->ymid, &screen->ymidfrac, &screen->ymidinc, screen->ymidold, screen->ymidnew);
	s_stepColour(screen);

	if (model) {
		if (modelrwdata_dl *rw = (modelrwdata_dl *)modelGetNodeRwData(model, node)) {
			rw->vertices = vertices;
			rw->gdl = gdl;
			rw->colours = colour;
		}
	}
	if (rodata->vertices) {
		for (s32 i = 0; i < 4; i++) {
			vertices[i] = rodata->vertices[i];
		}
	}

	textureconfig *tex = tvscreenGetTexture(screen);
	if (tex) {
		f32 g = 0.5f * screen->xscale;
		f32 h = 0.5f * screen->yscale;
		f32 l = g;
		f32 m = h;
		if (screen->rot != 0) {
			const f32 c = cosf(screen->rot) * 1.4142f;
			const f32 s = sinf(screen->rot) * 1.4142f;
			l = g * s;
			m = h * c;
			g = g * c;
			h = h * s;
		}
		const f32 w = (f32)tex->width * 32.0f;
		const f32 ht = (f32)tex->height * 32.0f;
		s32 s[4] = {s_corner((screen->xmid + g) * w), s_corner((screen->xmid - l) * w),
			s_corner((screen->xmid - g) * w), s_corner((screen->xmid + l) * w)};
		s32 t[4] = {s_corner((screen->ymid + h) * ht), s_corner((screen->ymid + m) * ht),
			s_corner((screen->ymid - h) * ht), s_corner((screen->ymid - m) * ht)};
		tvscreenWrapTexCoord(&s[0], &s[1], &s[2], &s[3]);
		tvscreenWrapTexCoord(&t[0], &t[1], &t[2], &t[3]);
		for (s32 i = 0; i < 4; i++) {
			vertices[i].s = (s16)s[i];
			vertices[i].t = (s16)t[i];
		}
	}
	*colour = gfxColourEntry((u32)screen->red << 24 | (u32)screen->green << 16 | (u32)screen->blue << 8
		| screen->alpha);
	for (s32 i = 0; i < 4; i++) {
		vertices[i].colour = 0;
	}

	gdl = s_emit(gdl, 0xb7000000, 0x2000);
	texSelect(&gdl, tex, screen->alpha == 0xff ? (u32)mode : 2, detail, 2, 1, nullptr);
	gdl = s_emit(gdl, 0x01020040, model ? s_addr(model->matrices) : 0);
	gdl = s_emit(gdl, 0xbc001006, s_addr(vertices));
	gdl = s_emit(gdl, 0x07000004, s_addr(colour));
	gdl = s_emit(gdl, 0x04300030, 0x04000001);
	gdl = s_emit(gdl, 0xb1000032, 0x2010);
	gdl = s_emit(gdl, 0xb8000000, 0);
	s_emit(slot, 0x06010000, s_addr(gdl));
	return gdl;
}

} // extern "C"
