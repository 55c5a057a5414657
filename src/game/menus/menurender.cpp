/*
 * The menu render pass: once per frame while menus are shown, after the
 * world and the HUD, it appends the menu layer to the display list.
 *
 * Order of one pass: the overlay projection; background layer 1 (the
 * current background, fading into the next one); the 4:3 aspect bits; the
 * HUD piece (opening, wandering, retracting) drawn as a menu model; layer 2;
 * the health bar; the hand-over of every visible dialog to the GUI, which
 * draws it with its registered screen (the engine draws no dialog itself);
 * the join prompts or the network status line; the global banner. The
 * background, banner and music choices are in menurender_state.cpp.
 *
 * Index:
 *   [SECTION] backgrounds
 *   [SECTION] banners
 *   [SECTION] dialogs
 *   [SECTION] join prompts
 *   [SECTION] pass
 *   [SECTION] hooks
 */
#include "game/menurender.h"

#include <stdio.h>
#include <string.h>

#include "framesvc.h"
#include "game/bgsvc.h"
#include "game/camera.h"
#include "game/menu.h"
#include "game/menuformat.h"
#include "game/menugfx.h"
#include "game/menumodel.h"
#include "game/menusvc.h"
#include "game/mplayer.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/text.h"
#include "lib/joy.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "net.h"
#include "qvgui.h"
#include "qvgui_hotswap.h"
#include "../weapons/textgbi.h"

extern "C" {

// Point the menu models are projected around, as an offset from the screen centre: x in menu units
// (pixels over g_ScaleX), y in pixels. menuRender sets both to 0 for the HUD piece, then to the
// projected point if there is one; the pause and end screens replace them with the dialog's
// centre.
s32 g_MenuProjectFromX;
s32 g_MenuProjectFromY;

}

namespace {

using textgbi::emit;

Gfx *callList(Gfx *gdl, const Gfx *list)
{
	return textgbi::emitPtr(gdl, 0x06000000, list);
}

// The negated test also sends NaN to 0. The product is truncated, so 0.5 gives 127, and values of
// 1 or more stop at 255 instead of running into the colour bits above.
u32 alphaOf(f32 frac)
{
	if (!(frac > 0.0f)) {
		return 0;
	}
	return frac >= 1.0f ? 255 : (u32)(frac * 255.0f);
}

s32 screenWidth()
{
	return viGetWidth();
}

s32 screenHeight()
{
	return viGetHeight();
}

// Colours are RGBA with alpha in the lowest byte, so a bare alpha value passed as the colour is a
// black fill of that opacity. The state list runs first so that the fill does not inherit the
// states of whatever was drawn before.
Gfx *fullFill(Gfx *gdl, u32 colour)
{
	gdl = callList(gdl, var800613a0);
	return text0f153a34(gdl, 0, 0, screenWidth(), screenHeight(), colour);
}

/* A fill in the wide form (24-bit coordinates), x in menu units. */
Gfx *wideFill(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, u32 colour)
{
	// Only x is scaled; y is already in pixels.
	x1 *= g_ScaleX;
	x2 *= g_ScaleX;
	gdl = textSetPrimColour(gdl, colour);
	// Coordinates carry two fraction bits, hence the factor 4, and the lower right corner goes
	// first. With g_ScaleX 2, x2 = 320 becomes 640 pixels and is stored as 2560 (0xA00). The mask
	// keeps a negative value from spilling into the command byte.
	gdl = emit(gdl, 0x38000000u | ((u32)(x2 * 4) & 0xFFFFFC), (u32)(y2 * 4) & 0xFFFFFC);
	gdl = emit(gdl, (u32)(x1 * 4) & 0xFFFFFC, (u32)(y1 * 4) & 0xFFFFFC);
	return text0f153838(gdl);
}

bool eyespyActive(player *p)
{
	return p && p->eyespy && (p->devicesactive & ~p->devicesinhibit & 4) && eyespyIsActive(p->eyespy);
}

// Under a root not listed here, MENUROOT_4MBMAINMENU included, menuRender retracts the HUD piece.
bool hudpieceRoot(s32 root)
{
	return root == MENUROOT_MAINMENU || root == MENUROOT_MPSETUP || root == MENUROOT_FILEMGR ||
		root == MENUROOT_TRAINING;
}

Gfx *blurPasses(Gfx *gdl, f32 frac)
{
	// One pass at full strength and two at half strength, shifted 10 units either way along the
	// diagonal, widen the blur. At frac 1 the alphas are 255, 127 and 127.
	const u32 a = alphaOf(frac);
	gdl = menugfxRenderBgBlur(gdl, 0xFFFFFF00 | a, 0, 0);
	gdl = menugfxRenderBgBlur(gdl, 0xFFFFFF00 | a / 2, -10, -10);
	return menugfxRenderBgBlur(gdl, 0xFFFFFF00 | a / 2, 10, 10);
}

typedef Gfx *(*layerfn)(Gfx *gdl, s32 bg, f32 frac);

Gfx *bothLayers(Gfx *gdl, layerfn layer)
{
	const menudata &d = g_MenuData;
	// nextbg 255 means that no change is under way, and 0 that the menu is fading out to no
	// background. With bgfrac 0.25 the first case draws bg at 1.0, the second at 0.75; otherwise
	// bg stays at 1.0 and the next one is laid over it at 0.25.
	if (d.nextbg == 255) {
		return layer(gdl, d.bg, 1.0f);
	}
	if (d.nextbg == 0) {
		return layer(gdl, d.bg, 1.0f - d.bgfrac);
	}
	gdl = layer(gdl, d.bg, 1.0f);
	return layer(gdl, d.nextbg, d.bgfrac);
}

} // namespace

extern "C" {

/* STANDIN (data): the stage render's two state lists, until the stage loop
 * owns them: other-mode defaults, and the model geometry modes. */
__attribute__((weak)) Gfx var800613a0[] = {
	{{0xBA001402, 0}}, {{0xBA001701, 0x800000}}, {{0xBA001001, 0}}, {{0xBA000E02, 0}}, {{0xBA001102, 0}},
	{{0xBA001301, 0x80000}}, {{0xBA000C02, 0x2000}}, {{0xBA000903, 0xC00}}, {{0xBA000801, 0}},
	{{0xFCFFFFFF, 0xFFFE793C}}, {{0xB9000002, 0}}, {{0xB900031D, 0x0F0A4000}}, {{0xBA000602, 0}},
	{{0xBA000402, 0}}, {{0xE7000000, 0}}, {{0xB8000000, 0}},
};
__attribute__((weak)) Gfx var80061380[] = {
	{{0xB6000000, 0x1F3204}}, {{0xBB000000, 0}}, {{0xB7000000, 0x205}}, {{0xB8000000, 0}},
};

// [SECTION] backgrounds

Gfx *menuRenderBackgroundLayer1(Gfx *gdl, s32 bg, f32 frac)
{
	// A background without a case, such as 0, adds nothing to the list.
	switch (bg) {
	case MENUBG_BLUR:
		return blurPasses(gdl, frac);
	case MENUBG_BLACK:
	case MENUBG_BLACK8:
		if (!qvguiIsActive()) {
			gdl = fullFill(gdl, alphaOf(frac));
		}
		return gdl;
	case MENUBG_FAILURE: {
		// The backdrop goes from white to black as frac rises: 0 gives 0xFFFFFFFF, 0.5 gives
		// 0x7F7F7FFF and 1 gives 0x000000FF.
		const u32 g = alphaOf(1.0f - frac);
		gdl = fullFill(gdl, g << 24 | g << 16 | g << 8 | 0xFF);
		return menugfxRenderBgFailure(gdl);
	}
	case MENUBG_CONE:
		// A non-zero timer means that the capture the blur shows is still to be made;
		// menuSetBackground sets it when a menu opens from no background. Nothing is drawn until
		// it is back at 0.
		if (g_MenuData.screenshottimer == 0) {
			gdl = menugfxRenderBgBlur(gdl, 0xFFFFFFFF, 0, 0);
			// An opaque red cover thins out as the background arrives: at frac 0.25 its alpha is
			// 191, and at 1 it is left out.
			if (frac < 1.0f) {
				gdl = fullFill(gdl, 0xFF000000 | alphaOf(1.0f - frac));
			}
		}
		return gdl;
	case MENUBG_GRADIENT:
		return menugfxRenderGradient(gdl, 0, 0, screenWidth() / g_ScaleX, screenHeight(), 0x00007F7F, 0x000000FF,
			0x8F0000FF);
	case MENUBG_SUCCESS: {
		gdl = fullFill(gdl, 0x000000FF);
		gdl = menugfxRenderBgSuccess(gdl);
		// The fade-in is a black cover over the finished picture, losing alpha as frac rises.
		const u32 a = alphaOf(1.0f - frac);
		if (a != 0) {
			gdl = fullFill(gdl, a);
		}
		return gdl;
	}
	case MENUBG_GRADIENT2:
		return menugfxRenderGradient(gdl, 0, 0, screenWidth() / g_ScaleX, screenHeight(), 0x3F3F00FF, 0x7F0000FF,
			0x3F3F00FF);
	}
	return gdl;
}

Gfx *menuRenderBackgroundLayer2(Gfx *gdl, s32 bg, f32 frac)
{
	(void)frac;
	if (bg == MENUBG_CONE || bg == MENUBG_GRADIENT2) {
		// The cone has no fade of its own. It is drawn when the background is staying, going away
		// or changing to the cone, and dropped at once when another background is coming in.
		const u8 next = g_MenuData.nextbg;
		if (next == MENUBG_CONE || next == 0 || next == 255) {
			gdl = menugfxRenderBgCone(gdl);
		}
	}
	return gdl;
}

// [SECTION] banners

Gfx *menuRenderBanner(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, s32 big, s32 msgnum, s32 rightoffset,
	s32 leftoffset)
{
	// Eleven messages exist, 0 to 10, with texts 20964 to 20974; 20975 is the line shared by them
	// all. The value -1, used for no banner, is also turned away here.
	if (msgnum < 0 || msgnum > 10) {
		return gdl;
	}
	struct fontchar *chars = big ? g_CharsHandelGothicMd : g_CharsHandelGothicSm;
	struct font *font = big ? g_FontHandelGothicMd : g_FontHandelGothicSm;
	// Bank texts are drawn as they are, never used as formats.
	const char *text = langGet(20964 + msgnum);
	const char *second = langGet(20975);
	text = text ? text : "";
	second = second ? second : "";
	s32 th = 0, tw = 0, sh = 0, sw = 0;
	textMeasure(&th, &tw, text, chars, font, 0);
	textMeasure(&sh, &sw, second, chars, font, 0);
	const bool tm = msgnum == 7;
	if (tm) {
		tw += 7; /* room for the superscript */
	}

	// The offsets move only the text, by half their value, while the bands keep the full width:
	// with x1 = 0, x2 = 160 and rightoffset 15 the centre goes from 80 to 87.
	const s32 cx = (x1 + rightoffset + x2 - leftoffset) / 2;
	const s32 top = (y1 + y2) / 2 - (th + sh) / 2;
	const s32 bottom = top + th + sh;

	gdl = wideFill(gdl, x1, y1, x2, y2, 0x0000007F);
	gdl = wideFill(gdl, x1, top - 4, x2, bottom + 7, 0x00007F7F);
	gdl = wideFill(gdl, x1, bottom + 9, x2, bottom + 11, 0x7F7FFF7F);
	gdl = wideFill(gdl, x1, top - 8, x2, top - 6, 0x7F7FFF7F);

	gdl = text0f153628(gdl);
	const s32 w = screenWidth(), h = screenHeight();
	// The first pass draws a black shadow 2 units right and down, the second the text over it; the
	// order matters.
	for (s32 pass = 0; pass < 2; pass++) {
		const s32 off = pass == 0 ? 2 : 0;
		const u32 colour = pass == 0 ? 0x000000FF : 0xBFBFFFFF;
		s32 x = cx - tw / 2 + off, y = top + off;
		gdl = textRenderProjected(gdl, &x, &y, text, chars, font, colour, w, h, 0, 0);
		// The text call takes x and y by pointer. x is centred afresh for the second line, while y
		// goes on from the value the call left.
		x = cx - sw / 2 + off;
		y += 3;
		gdl = textRenderProjected(gdl, &x, &y, second, chars, font, colour, w, h, 0, 0);
	}
	if (tm) {
		// tw includes the 7 units added above, so this lands about where the text ends: a text 100
		// wide makes tw 107, runs from cx - 53 to cx + 47, and the mark starts at cx + 46.
		s32 x = cx + tw / 2 - 7, y = top - 1;
		gdl = textRenderProjected(gdl, &x, &y, "TM", g_CharsHandelGothicXs, g_FontHandelGothicXs, 0xBFBFFFFF, w, h,
			0, 0);
	}
	return text0f153780(gdl);
}

// [SECTION] dialogs

Gfx *menuRenderDialog(Gfx *gdl, menudialog *dialog, menu *menu, s32 lightweight)
{
	(void)lightweight;
	// Without a dialog or definition the hand-over is skipped, but the character preview is still
	// rendered for the menu.
	if (dialog && dialog->definition) {
		qvguiHotswapCheck(dialog->definition, dialog, menu);
	}
	return qvguiCharPreviewRenderGBI(gdl, menu);
}

Gfx *menuRenderDialogs(Gfx *gdl)
{
	// Draws the menu of the player in g_MpPlayerNum, which menuRender sets before the call.
	if (g_MpPlayerNum < 0 || g_MpPlayerNum >= MAX_MENUS) {
		return gdl;
	}
	menu *m = &g_Menus[g_MpPlayerNum];
	if (!m->curdialog) {
		return gdl;
	}
	if (g_MenuData.root == MENUROOT_MPPAUSE || g_MenuData.root == MENUROOT_MPENDSCREEN) {
		const menudialog *d = m->curdialog;
		// Dialog centre minus screen centre. A dialog at x 100 and 120 wide on a 640 pixel screen
		// with g_ScaleX 2 gives 100 + 60 - 160 = 0.
		g_MenuProjectFromX = d->x + d->width / 2 - screenWidth() / (2 * g_ScaleX);
		g_MenuProjectFromY = d->y + d->height / 2 - screenHeight() / 2;
		gdl = menuRenderDialog(gdl, m->curdialog, m, 0);
	} else {
		// The last visible dialog other than the current one (a sibling
		// sliding out), in layer then sibling order, goes first.
		menudialog *other = nullptr;
		for (s32 l = 0; l < m->depth && l < MENU_MAX_LAYERS; l++) {
			const menulayer &layer = m->layers[l];
			for (s32 s = 0; s < layer.numsiblings && s < MENU_MAX_SIBLINGS; s++) {
				menudialog *d = layer.siblings[s];
				// A sibling opened along with its layer waits off screen with type 0 and
				// transitionfrac -1 (see menuPushDialog), so this test passes over it until a
				// transition begins.
				if (d && d != m->curdialog && (d->type != 0 || d->transitionfrac >= 0.0f)) {
					other = d;
				}
			}
		}
		if (other) {
			gdl = menuRenderDialog(gdl, other, m, 0);
		}
		gdl = menuRenderDialog(gdl, m->curdialog, m, 0);
	}

	if (m->bannernum != -1 && m->curdialog && m->curdialog->definition &&
			!(m->curdialog->definition->flags & MENUDIALOGFLAG_NOBANNER)) {
		// With several menus open the banner must fit this player's share of the screen, so it
		// uses the small font; a lone menu gets the whole view and the larger font.
		if (g_MenuData.count > 1) {
			s32 xmin, ymin, xmax, ymax;
			menuFindAvailableSize(&xmin, &ymin, &xmax, &ymax);
			gdl = menuRenderBanner(gdl, xmin, ymin, xmax, ymax, 0, m->bannernum, 0, 0);
		} else {
			gdl = menuRenderBanner(gdl, viGetViewLeft() / g_ScaleX, viGetViewTop(),
				(viGetViewLeft() + viGetViewWidth()) / g_ScaleX, viGetViewTop() + viGetViewHeight(), 1,
				m->bannernum, 0, 0);
		}
	}
	return gdl;
}

// [SECTION] join prompts

namespace {

Gfx *textAt(Gfx *gdl, s32 x, s32 y, const char *text, u32 colour)
{
	// x and y are this function's own copies, so changes the call makes through the pointers do
	// not reach the caller.
	return textRenderProjected(gdl, &x, &y, text, g_CharsHandelGothicSm, g_FontHandelGothicSm, colour,
		screenWidth(), screenHeight(), 0, 0);
}

Gfx *joinPrompts(Gfx *gdl)
{
	const s32 left = viGetViewLeft() / g_ScaleX;
	const s32 top = viGetViewTop();
	const s32 right = (viGetViewLeft() + viGetViewWidth()) / g_ScaleX - 20;
	const s32 bottom = viGetViewTop() + viGetViewHeight();
	char line[128];

	// In a network game the status line replaces the prompts, and the early return leaves the
	// stored prompt alphas untouched.
	if (g_NetMode == 1 || g_NetMode == 2) {
		if (g_NetMode == 1) {
			snprintf(line, sizeof(line), "Server: %d/%d mask=0x%04llx", g_NetNumClients, g_NetMaxClients,
				(unsigned long long)mpParticipantsEncodeActiveMask());
		} else {
			snprintf(line, sizeof(line), "Client: ID %u", g_NetLocalClient ? g_NetLocalClient->id : 0u);
		}
		return textAt(gdl, left + 22, bottom - 13, line, 0x00FF00FF);
	}

	const bool mode2 = g_Vars.mpsetupmenu == 2;
	if (g_MenuData.root == MENUROOT_4MBMAINMENU) {
		bool anywaiting = false;
		for (s32 i = 0; i < 8; i++) {
			anywaiting = anywaiting || g_Vars.waitingtojoin[i];
		}
		// On this root the prompts disappear once somebody is waiting to join (setup mode 2) or
		// more than one player has joined (other modes). The return also freezes their fades.
		if (mode2 ? anywaiting : g_MpNumJoined > 1) {
			return gdl;
		}
	}
	const u32 connected = joyGetConnectedControllers();
	for (s32 i = 0; i < 4; i++) {
		const bool waiting = mode2 && g_Vars.waitingtojoin[i];
		const char *first = langGet(20962);
		const char *second = langGet(waiting ? 22989 : 20963);
		char head[64];
		const menufmtarg arg = menuFmtInt(i + 1);
		// The bank text is used as a format here, with the player's number counted from 1 as its
		// one argument.
		menuFormat(head, sizeof(head), first, &arg, 1);
		second = second ? second : "";
		snprintf(line, sizeof(line), "%s%s", head, second);

		// Worked out in s32 and clamped before it is stored, since a u8 would wrap 258 to 2. A
		// prompt takes 85 ticks to fade in (255 / 3) and 29 to fade out. The new value is stored
		// before the skip at 0, otherwise a hidden prompt could never start to appear.
		s32 alpha = g_MenuData.playerjoinalpha[i];
		if (!mpIsParticipantActive(i) && (connected & (1u << i))) {
			alpha += 3 * g_Vars.diffframe60;
			alpha = alpha > 255 ? 255 : alpha;
		} else {
			alpha -= 9 * g_Vars.diffframe60;
			alpha = alpha < 0 ? 0 : alpha;
		}
		g_MenuData.playerjoinalpha[i] = (u8)alpha;
		if (alpha == 0) {
			continue;
		}
		s32 th = 0, tw = 0, hh = 0, hw = 0;
		textMeasure(&th, &tw, line, g_CharsHandelGothicSm, g_FontHandelGothicSm, 0);
		textMeasure(&hh, &hw, head, g_CharsHandelGothicSm, g_FontHandelGothicSm, 0);
		// One prompt per corner: players 0 and 1 at the top, 2 and 3 at the bottom, odd numbers
		// aligned to the right by the measured width of the whole line.
		const s32 y = i < 2 ? top + 6 : bottom - 13;
		const s32 x = (i & 1) ? right - tw - 2 : left + 22;
		gdl = textAt(gdl, x, y, head, 0x5070FF00 | (u32)alpha);
		// A waiting player's tail is steady red; otherwise it pulses between cyan and white. The
		// low byte is replaced by the fade alpha when drawn, so both parts of the line fade
		// together.
		const u32 tail = waiting ? 0xD00020FF
		                         : colourBlend(0x00FFFF00, 0xFFFFFF00, (u32)(255.0f * menuGetSinOscFrac(20.0f)));
		gdl = textAt(gdl, x + hw, y, second, (tail & 0xFFFFFF00) | (u32)alpha);
	}
	return gdl;
}

} // namespace

// [SECTION] pass

Gfx *menuRender(Gfx *gdl)
{
	// The pass leaves g_MpPlayerNum at 0 and g_ScaleX at 1, whatever they were before. The scale
	// has to be set ahead of the drawing, because the conversions between pixels and menu units
	// below use it.
	menudata &d = g_MenuData;
	g_MpPlayerNum = 0;
	g_ScaleX = g_ViRes == 1 ? 2 : 1;
	gdl = func0f0d479c(gdl);
	gdl = callList(gdl, var800613a0);

	gdl = bothLayers(gdl, menuRenderBackgroundLayer1);
	// The menu layer keeps the 4:3 picture, centred.
	gdl = emit(gdl, 0x3AFFFFFF, 0x30);

	player *p = g_Vars.currentplayer;
	menumodel &piece = d.hudpiece;
	// A one-shot request from menuPushRootDialog: it restarts the animation forwards, cancels a
	// retraction in progress and marks the piece as shown.
	if (d.hudpieceopening) {
		piece.curanimnum = 0;
		piece.newanimnum = 0x40D;
		piece.removingpiece = 0;
		piece.reverseanim = 0;
		d.hudpiecepending = 1;
		d.hudpieceopening = 0;
	}
	if (d.hudpiecepending) {
		gdl = emit(gdl, 0xB7000000, 1);
		// A 1 in 100 chance per pass of picking a new place to drift to, with x between -245.5 and
		// -165.5 and y between 204.7 and 284.7.
		if (rngRandom() * (1.0f / 4294967296.0f) < 0.01f) {
			const f32 r1 = rngRandom() * (1.0f / 4294967296.0f);
			const f32 r2 = rngRandom() * (1.0f / 4294967296.0f);
			piece.newposx = r1 * 80.0f - 205.5f - 40.0f;
			piece.newposy = r2 * 80.0f + 244.7f - 40.0f;
		}
		g_MenuProjectFromX = 0;
		g_MenuProjectFromY = 0;
		// g_MpPlayerNum is 0 here, so the dialog test looks at the first player only. The
		// multiplayer setup may have no dialog there and goes by the count of open menus instead.
		const bool retract = eyespyActive(p) || !hudpieceRoot(d.root) ||
			(d.root == MENUROOT_MPSETUP && d.count == 0) ||
			(g_Menus[g_MpPlayerNum].curdialog == nullptr && d.root != MENUROOT_MPSETUP);
		if (retract) {
			// Retraction takes at least two passes. The first requests the reversed animation and
			// clears curanimnum itself, so the end test must wait for a later pass, after
			// menuRenderModel has handled the request. When curanimnum is then 0 the animation is
			// over; the piece is drawn one last time and dropped.
			if (piece.removingpiece == 0) {
				piece.reverseanim = 1;
				piece.curanimnum = 0;
				piece.newanimnum = 0x40D;
				piece.removingpiece = 1;
			} else if (piece.curanimnum == 0) {
				piece.removingpiece = 0;
				d.hudpiecepending = 0;
			}
		}
		d.usezbuf = 0;
		gdl = menuRenderModel(gdl, &piece, 1);
		gdl = emit(gdl, 0xB6000000, 1);
		d.usezbuf = 1;
	} else {
		g_MenuProjectFromX = 0;
		g_MenuProjectFromY = 0;
	}
	// Set after the HUD piece, which is always projected from the centre, and before the dialogs,
	// whose models use this point.
	if (d.hasprojectedpoint) {
		g_MenuProjectFromX = d.projectedx;
		g_MenuProjectFromY = d.projectedy;
	}

	gdl = bothLayers(gdl, menuRenderBackgroundLayer2);

	// The health bar needs its own projection and aspect bits. Both are put back afterwards as at
	// the start of the pass, because the dialogs that follow rely on them.
	if ((d.bg != 0 || d.nextbg != 255) && !eyespyActive(p)) {
		gdl = func0f0d49c8(gdl);
		gdl = emit(gdl, 0x3AFFFFCF, 0);
		gdl = playerRenderHealthBar(gdl);
		gdl = emit(gdl, 0x3AFFFFFF, 0x30);
		gdl = func0f0d479c(gdl);
	}

	if (d.count > 0) {
		gdl = text0f153ab0(gdl);
		if (d.root == MENUROOT_MPPAUSE || d.root == MENUROOT_MPENDSCREEN) {
			// Pause and end screens belong to one player's view, so only that player's menu is
			// drawn, with index 0 if there are no stats. Under other roots the menus of the first
			// four players are drawn in turn.
			g_MpPlayerNum = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
			gdl = menuRenderDialogs(gdl);
		} else {
			for (s32 i = 0; i < 4; i++) {
				g_MpPlayerNum = i;
				gdl = menuRenderDialogs(gdl);
			}
		}
		g_MpPlayerNum = 0;
		// Reloads the perspective matrix and the default states after the dialogs, before the
		// prompts and banner are drawn.
		gdl = textgbi::emitPtr(gdl, 0x01030040, camGetPerspectiveMtxL());
		gdl = callList(gdl, var800613a0);
		text0f153b40();
		if (d.root == MENUROOT_MPSETUP || d.root == MENUROOT_4MBMAINMENU) {
			gdl = joinPrompts(gdl);
		}
		gdl = emit(gdl, 0xB7000000, 1);
	}

	// This banner does not depend on an open menu and lies over the dialogs. In split screen the
	// offsets shift its text within the player's view, and more than one player means the small
	// font.
	if (d.bannernum != -1) {
		const s32 numplayers = getNumPlayers();
		const s32 playernum = g_Vars.currentplayernum;
		s32 rightoffset = 0, leftoffset = 0;
		if (numplayers > 2) {
			if (playernum == 1 || playernum == 3) {
				rightoffset = 15;
			} else {
				leftoffset = 15;
			}
		} else if (numplayers == 2 && optionsGetScreenSplit() == 1) {
			if (playernum == 1) {
				leftoffset = 15;
			} else {
				rightoffset = 15;
			}
		}
		gdl = menuRenderBanner(gdl, viGetViewLeft() / g_ScaleX, viGetViewTop(),
			(viGetViewLeft() + viGetViewWidth()) / g_ScaleX, viGetViewTop() + viGetViewHeight(), numplayers <= 1,
			d.bannernum, rightoffset, leftoffset);
	}

	gdl = emit(gdl, 0x3AFFFF8F, 0);
	gdl = func0f0d49c8(gdl);
	g_ScaleX = 1;
	return gdl;
}

// [SECTION] hooks

void func0f0fa6ac(void)
{
	// Gives the first player control again after these roots; menuPushRootDialog took it away, and
	// menuClose returns it only for MENUROOT_MPPAUSE. Other roots are left as they are.
	switch (g_MenuData.root) {
	case MENUROOT_MAINMENU:
	case MENUROOT_MPSETUP:
	case MENUROOT_FILEMGR:
	case MENUROOT_4MBMAINMENU:
	case MENUROOT_TRAINING:
		playerUnpause();
		g_PlayersWithControl[0] = 1;
		break;
	}
}

}
