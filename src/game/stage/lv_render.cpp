/*
 * The stage's frame: lvRender builds the display list of every local view
 * in turn (title, menu and credits stages have their own short paths),
 * then the cinema chain's step, the GUI's direct preview pass and the FPS
 * counter. Besides drawing it runs what must happen once per view: the
 * background tick, the props' per-player tick and sort, interaction and
 * respawn.
 *
 * A stage's first views show the frozen previous frame while the stage
 * settles (at most six); views beyond four (or beyond the first in a
 * network game) are ticked but their commands dropped.
 *
 * Index:
 *   [SECTION] display-list helpers and state lists
 *   [SECTION] fade and FPS counter
 *   [SECTION] views
 *   [SECTION] frame
 */
#include <stdio.h>

#include "framesvc.h"
#include "gamesettings.h"
#include "game/bg.h"
#include "boot.h"
#include "game/bgrender.h"
#include "game/bmove_input.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/env.h"
#include "game/eyespy.h"
#include "game/prop.h"
#include "game/debug.h"
#include "game/lv.h"
#include "game/menu.h"
#include "game/menurender.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/roomlight.h"
#include "game/setup.h"
#include "game/text.h"
#include "game/zbuf.h"
#include "launchsvc.h"
#include "lib/rng.h"
#include "lib/snd_init.h"
#include "lib/sndplayer.h"
#include "qvmain.h"
#include "lib/vars.h"
#include "lib/anim.h"
#include "lib/vi.h"
#include "lib/mtx.h"
#include "lv_render_local.h"
#include "lv_stage_local.h"
#include "system.h"
#include "video.h"

#define STAGE_TRAINING 0x26
#define STAGE_TITLEHOST 0x4e
#define STAGE_TITLE 0x5a
#define STAGE_BOOTMENU 0x5b
#define STAGE_CREDITS 0x5c

/* Views of the stage start shown frozen, at most. */
#define LV_FROZEN_VIEWS 6
#define LV_MAX_LOCAL_VIEWS 4
/* Rows left free at top and bottom by the title host stage's letterbox. */
#define LV_LETTERBOX_ROWS 61
/* The cutscenes with the film look, and the one that shows the horizon scanner. */
#define LV_ANIM_FILM1 0x181
#define LV_ANIM_FILM2 0x183
#define LV_ANIM_FILM3 0x188
#define LV_ANIM_HORIZON 0x1e5
#define LV_SFX_STATIC_LOOP 0x59f
#define LV_SFX_STATIC_BURST 0x59e
#define LV_SFX_STATIC_FLASH 0x59d

// [SECTION] display-list helpers and state lists

extern "C" {

/* Other-mode defaults of every view. */
Gfx var800613a0[] = {
	{{0xBA001402, 0}}, {{0xBA001701, 0x800000}}, {{0xBA001001, 0}}, {{0xBA000E02, 0}}, {{0xBA001102, 0}},
	{{0xBA001301, 0x80000}}, {{0xBA000C02, 0x2000}}, {{0xBA000903, 0xC00}}, {{0xBA000801, 0}},
	{{0xFCFFFFFF, 0xFFFE793C}}, {{0xB9000002, 0}}, {{0xB900031D, 0x0F0A4000}}, {{0xBA000602, 0}},
	{{0xBA000402, 0}}, {{0xE7000000, 0}}, {{0xB8000000, 0}},
};
/* Geometry modes with the z-buffer on. */
Gfx var80061380[] = {
	{{0xB6000000, 0x1F3204}}, {{0xBB000000, 0}}, {{0xB7000000, 0x205}}, {{0xB8000000, 0}},
};
/* The same with the z-buffer off. */
Gfx var80061360[] = {
	{{0xB6000000, 0x1F3204}}, {{0xBB000000, 0}}, {{0xB7000000, 0x204}}, {{0xB8000000, 0}},
};

/* The cutscene static: its looping sound, the countdown to the next burst and whether the burst has begun. */
struct sndstate *g_CutsceneStaticAudioHandle;
s32 g_CutsceneStaticTimer = 100;
u8 g_CutsceneStaticActive;

}

namespace {

/* Draws made while drawing: their own generator, so that drawing never steps the game's. */
u64 s_RenderSeed = RNG_START_SEED;

u32 s_renderRandom(void)
{
	return rngRotateSeed(&s_RenderSeed);
}

Gfx *s_cmd(Gfx *gdl, u32 w0, u32 w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

Gfx *s_callList(Gfx *gdl, const Gfx *list)
{
	gdl->words.w0 = 0x06000000;
	gdl->words.w1 = (uintptr_t)list;
	return gdl + 1;
}

u32 s_coord(s32 v)
{
	return (u32)(v * 4) & 0xfff;
}

Gfx *s_scissor(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2)
{
	return s_cmd(gdl, 0xed000000 | s_coord(x1) << 12 | s_coord(y1), s_coord(x2) << 12 | s_coord(y2));
}

/* A fill rectangle in pixels, drawn with the primitive colour. */
Gfx *s_fill(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, u32 colour)
{
	gdl = s_cmd(gdl, 0xe7000000, 0);
	gdl = s_cmd(gdl, 0xb900031d, 0x00504340);
	gdl = s_cmd(gdl, 0xfcffffff, 0xfffdf6fb);
	gdl = s_cmd(gdl, 0xfa000000, colour);
	gdl = s_cmd(gdl, 0xf6000000 | s_coord(x2) << 12 | s_coord(y2), s_coord(x1) << 12 | s_coord(y1));
	return text0f153838(gdl);
}

Gfx *s_clipRatios(Gfx *gdl)
{
	gdl = s_cmd(gdl, 0xbc000404, 2);
	gdl = s_cmd(gdl, 0xbc000c04, 2);
	gdl = s_cmd(gdl, 0xbc001404, 0xfffe);
	return s_cmd(gdl, 0xbc001c04, 0xfffe);
}

void s_viewFromPlayer(const player *p)
{
	viSetViewPosition(p->viewleft, p->viewtop);
	viSetFovAspectAndSize(p->fovy, p->aspect, p->viewwidth, p->viewheight);
}

bool s_isCoopOrAnti(void)
{
	return g_Vars.coopplayernum >= 0 || g_Vars.antiplayernum >= 0;
}

} // namespace

// [SECTION] fade and FPS counter

Gfx *lvRenderFade(Gfx *gdl)
{
	u32 colour = g_FadeColour;

	if (g_FadeFrac >= 0.0f) {
		if (g_FadeDelay > 0) {
			g_FadeDelay--;
		} else {
			// A zero length would divide by zero: such a fade ends at once.
			g_FadeFrac = g_FadeNumFrames > 0 ? g_FadeFrac + g_Vars.diffframe60f / g_FadeNumFrames : 1.0f;
			if (g_FadeFrac >= 1.0f) {
				g_FadeFrac = -1.0f;
			}
		}
		if (g_FadeFrac >= 0.0f) {
			colour = colourBlend(g_FadeColour, g_FadePrevColour, (u32)(g_FadeFrac * 255.0f));
		}
	}

	if ((colour & 0xff) == 0) {
		return gdl;
	}

	const s32 m = g_Vars.stagenum == STAGE_TITLEHOST ? LV_LETTERBOX_ROWS : 0;
	const s32 left = viGetViewLeft();
	const s32 top = viGetViewTop();
	return s_fill(gdl, left, top + m, left + viGetViewWidth() + 1, top + viGetViewHeight() - m + 2, colour);
}

u32 lvFpsColour(f32 fps)
{
	u32 r = 0;
	u32 g = 0;
	u32 b = 0;
	if (!(fps > 30.0f)) {
		r = 255;
		g = fps > 0.0f ? (u32)(fps / 30.0f * 255.0f) : 0;
	} else if (fps <= 60.0f) {
		r = (u32)((1.0f - (fps - 30.0f) / 30.0f) * 255.0f);
		g = 255;
	} else if (fps <= 90.0f) {
		g = 255;
		b = (u32)((fps - 60.0f) / 30.0f * 255.0f);
	} else {
		return 0x00ffffa0;
	}
	return r << 24 | g << 16 | b << 8 | 0xa0;
}

Gfx *lvRenderFPS(Gfx *gdl)
{
	const f32 fps = videoGetAverageFPS();

	if (!g_FontNumeric || !g_CharsNumeric) {
		return gdl;
	}

	char text[16];
	snprintf(text, sizeof(text), "%.2f", fps);
	s32 x = 27;
	s32 y = 13;

	gdl = s_cmd(gdl, 0x3a000000 | 0xffffff, (u32)g_HudAlignModeL);
	gdl = text0f153628(gdl);
	gdl = textRender(gdl, &x, &y, text, g_CharsNumeric, g_FontNumeric, lvFpsColour(fps), 0xa0, viGetWidth(),
		viGetHeight(), 0, 0);
	gdl = text0f153780(gdl);
	return s_cmd(gdl, 0x3a000000 | (~(u32)g_HudAlignModeL & 0xffffff), 0);
}

// [SECTION] views

namespace {

/* Whether the stage start is over for this view (then the guns may load). */
bool s_pastStart(void)
{
	return (g_Vars.stagenum == STAGE_TRAINING && (var80087260 > 0 || g_MenuData.root == 3)) ||
		g_Vars.lvframenum > 5 || g_Vars.normmplayerisrunning || g_Vars.tickmode == 6;
}

/* The drug's blur for this view (0 for none); the drug wears off with every view. */
s32 s_tickDrugBlur(player *p)
{
	chrdata *chr = p->prop && p->prop->chr ? p->prop->chr : nullptr;
	if (g_Vars.tickmode == 6 || !chr || chr->blurdrugamount <= 0 || p->invincible || p->training) {
		return 0;
	}

	s32 blur = chr->blurdrugamount * 130 / 5000 + 100;
	blur = blur > 230 ? 230 : blur;

	s32 amount = chr->blurdrugamount > 5000 ? 5000 : chr->blurdrugamount;
	amount -= (chr->blurnumtimesdied + 1) * g_Vars.lvupdate60;
	if (amount <= 0) {
		amount = 0;
		chr->blurnumtimesdied = 0;
	}
	chr->blurdrugamount = (s16)amount;

	if (g_Vars.normmplayerisrunning && (g_MpSetup.options & 0x00400000)) {
		blur = 0;
	}
	return blur;
}

/* The boost pill's way in and out: a zoom blur and a white wash over 30 steps. */
Gfx *s_renderBoostTransition(Gfx *gdl)
{
	const s32 c = g_Vars.speedpillchange < 0 ? 0 : (g_Vars.speedpillchange > 30 ? 30 : g_Vars.speedpillchange);
	const bool want = g_Vars.speedpillwant != 0;

	if ((c >= 1 && c <= 29) || want != (g_Vars.speedpillon != 0)) {
		if (c == 30 && !want) {
			sndStart(var80095200, lvGetSlowMotionType() ? 0x5c9 : 0x2ad, nullptr, -1, -1, -1.0f, -1, -1);
		}

		const s32 alpha = c > 14 ? (5400 - 180 * c) / 15 : 180 * c / 15;
		const f32 scale = (c > 14 ? 30 - c : c) * 0.02f + 1.1f;
		const f32 frac = (c > 14 ? 30 - c : c) / 150.0f;
		gdl = bviewDrawZoomBlur(gdl, 0xffffffff, alpha, scale, scale);
		const s32 left = viGetViewLeft();
		const s32 top = viGetViewTop();
		gdl = s_fill(gdl, left, top, left + viGetViewWidth(), top + viGetViewHeight(),
			0xffffff00 | (u32)(frac * 255.0f));

		if (g_Vars.currentplayernum == 0) {
			const s32 next = want ? c + 1 : c - 1;
			g_Vars.speedpillchange = next < 0 ? 0 : (next > 30 ? 30 : next);
		}
	}

	g_Vars.speedpillon = g_Vars.speedpillchange > 15;
	return gdl;
}

/* The teleport's white flash over the view. */
Gfx *s_renderTeleport(Gfx *gdl, const player *p)
{
	s32 alpha = 0;
	if (p->teleportstate == 3) {
		alpha = 255;
	} else if (p->teleportstate == 4 && p->teleporttime <= 15) {
		alpha = (15 - p->teleporttime) * 16;
	} else if (p->teleportstate == 2 && p->teleporttime > 32) {
		alpha = p->teleporttime == 48 ? 255 : (p->teleporttime - 32) * 16;
	}
	if (alpha == 0) {
		return gdl;
	}
	const s32 left = viGetViewLeft();
	const s32 top = viGetViewTop();
	gdl = text0f153628(gdl);
	gdl = text0f153a34(gdl, left, top, left + viGetViewWidth(), top + viGetViewHeight(), 0xffffff00 | (u32)alpha);
	return text0f153780(gdl);
}

/* The rocket view's interlace and static, the x-ray's zoom blur; a mode 3 request shows one frame of static. */
Gfx *s_renderVision(Gfx *gdl, player *p)
{
	const bool cutscene = g_Vars.tickmode == 6;

	if (p->visionmode == 2 && !cutscene) {
		gdl = bviewDrawSlayerRocketInterlace(gdl, 0xffffffff, 0xffffffff);
		if (p->badrockettime > 0) {
			const s32 alpha = p->badrockettime * 255 / 90;
			gdl = bviewDrawStatic(gdl, 0x4fffffff, alpha > 255 ? 255 : alpha);
		}
	} else if (p->visionmode == 3) {
		gdl = bviewDrawStatic(gdl, 0x4fffffff, 255);
		p->visionmode = 0;
	} else if (p->visionmode == 1 && !cutscene) {
		const s32 alpha = p->erasertime > 199 ? 99 : 249 - (3 * p->erasertime) / 4;
		gdl = bviewDrawZoomBlur(gdl, 0xffffffff, alpha, 1.05f, 1.05f);
	}
	return gdl;
}

/* The film look of three cutscenes (interlace, now and then static with its sounds) and the horizon scanner of
 * another; sets *drewstatic when static was drawn. */
Gfx *s_renderCutsceneEffects(Gfx *gdl, bool *drewstatic)
{
	*drewstatic = false;
	if (g_Vars.tickmode != 6) {
		return gdl;
	}
	const u16 anim = playerCurrentCutsceneAnimNum();
	if (anim == LV_ANIM_FILM1 || anim == LV_ANIM_FILM2 || anim == LV_ANIM_FILM3) {
		if (!g_CutsceneStaticAudioHandle) {
			sndStart(var80095200, LV_SFX_STATIC_LOOP, &g_CutsceneStaticAudioHandle, -1, -1, -1.0f, -1, -1);
		}
		g_CutsceneStaticTimer -= g_Vars.diffframe60;
		if (g_CutsceneStaticTimer < 0) {
			g_CutsceneStaticTimer = 40 + (s32)(s_renderRandom() % 200);
			g_CutsceneStaticActive = 0;
		}
		gdl = bviewDrawFilmInterlace(gdl, 0xffffffff, 0xffffffff);
		s32 alpha = 0;
		if (g_CutsceneStaticTimer <= 14) {
			if (!g_CutsceneStaticActive) {
				sndStart(var80095200, LV_SFX_STATIC_BURST, nullptr, -1, -1, -1.0f, -1, -1);
				g_CutsceneStaticActive = 1;
			}
			alpha = 225 - g_CutsceneStaticTimer * 10;
		}
		if (s_renderRandom() % 60 == 0) {
			sndStart(var80095200, LV_SFX_STATIC_FLASH, nullptr, -1, -1, -1.0f, -1, -1);
			gdl = bviewDrawStatic(gdl, 0xffffffff, 255);
			*drewstatic = true;
		} else if (alpha != 0) {
			gdl = bviewDrawStatic(gdl, 0xffffffff, alpha);
			*drewstatic = true;
		}
	}
	if (anim == LV_ANIM_HORIZON) {
		const s32 frame = playerCurrentCutsceneCurAnimFrame60();
		if (frame >= 840 && frame <= 1410) {
			gdl = bviewDrawHorizonScanner(gdl);
		}
	}
	return gdl;
}

/* The view's screen effects; a debug screenshot frame shows none of them. */
Gfx *s_renderScreenEffects(Gfx *gdl, player *p, s32 blur)
{
	if (g_DebugScreenshotRgb > 0) {
		return gdl;
	}
	bool drewstatic = false;
	gdl = s_renderCutsceneEffects(gdl, &drewstatic);
	if (!drewstatic && g_CutsceneStaticAudioHandle && sndGetState(g_CutsceneStaticAudioHandle)) {
		audioStop(g_CutsceneStaticAudioHandle);
	}
	gdl = s_renderVision(gdl, p);
	gdl = s_renderBoostTransition(gdl);
	if (blur) {
		bviewClearMotionBlur();
		gdl = bviewDrawMotionBlur(gdl, 0xffffffff, (u32)blur);
	}
	return s_renderTeleport(gdl, p);
}

/* What the player looks at, for the crosshair's box: one player, co-op and
 * counter-op, or a sight-aiming weapon raised. A cloaked character stays a
 * target only to a living player outside cutscenes who wears device 8 and is
 * not looking through the remote device. */
void s_tickAimTarget(player *p)
{
	trackedprop *aim = &p->lookingatprop;
	const bool sight = weaponHasFlag(bgunGetWeaponNum(0), 0x40000000u) && bmoveIsInSightAimMode();
	if (!(playerGetCount() == 1 || s_isCoopOrAnti() || sight)) {
		aim->prop = nullptr;
		return;
	}
	aim->prop = propFindAimingAt(0, false, 0);
	prop *target = aim->prop;
	if (!target) {
		return;
	}
	if (target->type == PROPTYPE_CHR || target->type == PROPTYPE_PLAYER) {
		if (target->chr && (target->chr->hidden & 0x20000000u)) {
			const u32 devices = p->devicesactive & ~p->devicesinhibit;
			if (p->isdead || playerCurrentInCutscene() || (p->eyespy && p->eyespy->active) ||
					!(devices & 8)) {
				aim->prop = nullptr;
			}
		}
	} else if (target->type == PROPTYPE_OBJ || target->type == PROPTYPE_DOOR || target->type == PROPTYPE_WEAPON) {
		const defaultobj *obj = target->obj;
		const bool keep = obj && ((obj->flags3 & 0x8000) ||
			(g_Vars.stagenum == 0x26 && (obj->modelnum == 332 || obj->modelnum == 426 || obj->modelnum == 176)));
		if (!keep) {
			aim->prop = nullptr;
		}
	} else {
		aim->prop = nullptr;
	}
}

/* A threat-detecting gun searches for threats; a sight-aiming weapon only
 * keeps the boxes of what it already tracks up to date. */
void s_tickThreats(player *p)
{
	if (gsetHasFunctionFlags(&p->hands[0].gset, 0x80000)) {
		lvFindThreats();
		return;
	}
	if (!weaponHasFlag(bgunGetWeaponNum(0), 0x40000000u)) {
		return;
	}
	if (frIsInTraining() && p->lookingatprop.prop && bmoveIsInSightAimMode()) {
		func0f1a0924(p->lookingatprop.prop);
	} else if (!lvUpdateTrackedProp(&p->lookingatprop, -1)) {
		p->lookingatprop.prop = nullptr;
	}
	for (s32 i = 0; i < 4; i++) {
		if (!lvUpdateTrackedProp(&p->trackedprops[i], i)) {
			p->trackedprops[i].x1 = -1;
			p->trackedprops[i].x2 = -2;
		}
	}
}

/* Use and reload requests: a use that did something clears the reload
 * request, except for a player who reloads only by its own button. */
void s_tickInteraction(player *p)
{
	propFindForInteract(0);

	if (p->varekactivateorreload & 0x01) {
		if (currentPlayerInteract(0) == 0) {
			const s32 stats = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
			const extplayerconfig *cfg = &g_PlayerExtCfg[((stats % 4) + 4) % 4];
			if (!(cfg->extcontrols && !cfg->usereloads)) {
				p->varekactivateorreload &= ~0x02;
			}
		}
	}

	if (p->varekactivateorreload & 0x02) {
		for (s32 hand = 0; hand < 2; hand++) {
			if (p->hands[hand].state != 1) {
				bgunReloadIfPossible(hand);
			}
		}
		p->varekactivateorreload &= ~0x02;
	}

	propsTestForPickup();
}

Gfx *s_renderWorld(Gfx *gdl, bool lastplayer, s32 blur)
{
	player *p = g_Vars.currentplayer;

	gdl = playerUpdateShootRot(gdl);
	gdl = viRenderViewportEdges(gdl);
	gdl = s_cmd(gdl, 0xe7000000, 0);
	gdl = s_cmd(gdl, 0xb900031d, 0x0f0a4000);
	gdl = s_cmd(gdl, 0xfb000000, 0xffffffff);
	gdl = s_cmd(gdl, 0xfa000000, 0xffffffff);
	gdl = s_cmd(gdl, 0xf8000000, 0);
	gdl = s_cmd(gdl, 0xb6000000, 1);
	gdl = skyRender(gdl);
	gdl = s_cmd(gdl, 0xb7000000, 1);

	bgTick();
	lightsTick();
	propsTickPlayer(lastplayer);
	scenarioTickChr(nullptr);
	bootDebugPlaceBotNearPlayerPreRenderTick();
	propsSort();
	autoaimTick();
	handsTickAttack();
	bgCalculateGlaresForVisibleRooms();

	s_tickAimTarget(p);
	s_tickThreats(p);
	s_tickInteraction(p);
	gdl = bgRender(gdl);
	chr0f028498(g_AnimHostEnabled ? 1 : 0);
	gdl = propsRenderBeams(gdl);
	gdl = shardsRender(gdl);
	gdl = sparksRender(gdl);
	gdl = weatherRender(gdl);
	if (g_NbombsActive) {
		gdl = nbombsRender(gdl);
	}
	if (g_Vars.currentplayernum == 0 && g_Vars.lvframenum % 60 == 17) {
		sysLogPrintf(LOG_NOTE,
			"LOG.WPN.DIAG: lvRender cascade=normal (playerRenderHud about to fire) var80075d60=%d lockscreen=%d "
			"var8009dfc0=%d frame=%d",
			var80075d60, g_Vars.lockscreen, var8009dfc0, g_Vars.lvframenum);
	}
	gdl = playerRenderHud(gdl);
	gdl = s_renderScreenEffects(gdl, p, blur);
	gdl = scenarioRenderHud(gdl);
	gdl = lvRenderFade(gdl);
	if (g_FrIsValidWeapon) {
		gdl = frRenderHud(gdl);
	}
	gdl = skyRenderOverexposure(gdl);
	gdl = amRender(gdl);

	mtx00016748(1.0f);
	if (p->menuisactive) {
		gdl = menuRender(gdl);
	}
	mtx00016748(g_Vars.currentplayerstats ? g_Vars.currentplayerstats->scale_bg2gfx : 1.0f);
	if (g_Vars.mplayerisrunning) {
		gdl = mpRenderModalText(gdl);
	}
	if (p->dostartnewlife && g_NetMode != 2) {
		playerStartNewLife();
	}
	return gdl;
}

Gfx *s_renderView(Gfx *gdl, bool lastplayer)
{
	player *p = g_Vars.currentplayer;

	const s32 blur = s_tickDrugBlur(p);
	bviewSetMotionBlur((u32)blur);

	gdl = s_callList(gdl, var800613a0);
	gdl = s_callList(gdl, debugIsZBufferDisabled() ? var80061360 : var80061380);
	s_viewFromPlayer(p);
	mtx00016748(g_Vars.currentplayerstats ? g_Vars.currentplayerstats->scale_bg2gfx : 1.0f);
	envTick();
	zbufSwap();
	gdl = viPrepareZbuf(gdl);
	gdl = vi0000b1d0(gdl);
	gdl = bgScissorToViewport(gdl);
	artifactsClear();

	if (s_pastStart()) {
		if (p->gunctrl.loadall && p->cameramode != 1 && p->cameramode != 2 && var8009dfc0 == 0) {
			p->gunctrl.loadall = bgunLoadAll() & 1;
		}
	} else if (var80084050++ <= LV_FROZEN_VIEWS - 1) {
		g_Vars.lockscreen = 1;
	}

	if (g_Vars.lockscreen) {
		gdl = bviewDrawMotionBlur(gdl, 0xffffffff, 255);
		g_Vars.lockscreen--;
	} else if (var8009dfc0) {
		gdl = viRenderViewportEdges(gdl);
		gdl = bgScissorToViewport(gdl);
		mtx00016748(1.0f);
		gdl = p->menuisactive ? menuRender(gdl) : qvguiCharPreviewRenderGBI(gdl, nullptr);
	} else {
		gdl = s_renderWorld(gdl, lastplayer, blur);
	}

	artifactsTick();
	return gdl;
}

Gfx *s_renderGame(Gfx *gdl)
{
	const bool shared = s_isCoopOrAnti() && playerHasSharedViewport() && g_NetMode == 0;
	const s32 count = shared ? 1 : playerGetCount();

	gdl = s_clipRatios(gdl);

	for (s32 i = 0; i < count; i++) {
		if (shared) {
			setCurrentPlayerNum(0);
			g_Vars.currentplayerindex = 0;
		} else {
			setCurrentPlayerNum(playermgrGetPlayerAtOrder(i));
		}
		if (!g_Vars.currentplayer) {
			continue;
		}

		Gfx *viewstart = gdl;
		gdl = s_renderView(gdl, shared || i == count - 1);

		const bool drop = (g_NetMode != 0 && i > 0) || (g_NetMode == 0 && i >= LV_MAX_LOCAL_VIEWS) ||
			(shared && g_Vars.currentplayernum != 0);
		if (drop) {
			gdl = viewstart;
		}
	}
	return gdl;
}

/* The cinema menu's chain: a finished cutscene ends the group when it was skipped or was the last;
 * then the title stage is requested. */
void s_tickCinemaChain(void)
{
	if (g_Vars.autocutplaying && g_Vars.autocutfinished) {
		g_Vars.autocutplaying = 0;
		g_Vars.autocutfinished = 0;
		if (g_Vars.autocutgroupskip) {
			g_Vars.autocutgroupcur = -1;
			g_Vars.autocutgroupleft = 0;
		}
		if (g_Vars.autocutgroupcur < 0 && g_Vars.autocutgroupleft <= 0) {
			mainChangeToStage(STAGE_TITLE);
		}
	}
}

} // namespace

// [SECTION] frame

Gfx *lvRender(Gfx *gdl)
{
	const s32 stage = g_Vars.stagenum;

	// 1.
	gdl = s_cmd(gdl, 0xbc000006, 0);
	func0f0d5a7c();

	if (stage == STAGE_TITLE || (stage == STAGE_TITLEHOST && titleIsKeepingMode())) {
		// 2.
		gdl = s_callList(gdl, var800613a0);
		gdl = s_callList(gdl, debugIsZBufferDisabled() ? var80061360 : var80061380);
		zbufSwap();
		gdl = viPrepareZbuf(gdl);
		gdl = vi0000b1d0(gdl);
		const s32 left = viGetViewLeft();
		const s32 top = viGetViewTop();
		gdl = s_scissor(gdl, left, top, left + viGetViewWidth(), top + viGetViewHeight());
		if (titleRender) {
			gdl = titleRender(gdl);
		}
		gdl = lvRenderFade(gdl);
	} else if (stage == STAGE_BOOTMENU || stage == STAGE_CREDITS) {
		// 3.
		gdl = s_clipRatios(gdl);
		gdl = s_callList(gdl, var800613a0);
		gdl = s_callList(gdl, var80061380);
		setCurrentPlayerNum(0);
		if (g_Vars.currentplayer) {
			s_viewFromPlayer(g_Vars.currentplayer);
		}
		mtx00016748(1.0f);
		if (stage == STAGE_BOOTMENU) {
			gdl = vi0000b1d0(gdl);
			gdl = viRenderViewportEdges(gdl);
			gdl = bgScissorToViewport(gdl);
			gdl = menuRender(gdl);
		} else {
			gdl = vi0000b1a8(gdl);
			gdl = vi0000b1d0(gdl);
			gdl = viRenderViewportEdges(gdl);
			gdl = creditsDraw(gdl);
		}
	} else {
		// 4.
		gdl = s_renderGame(gdl);
	}

	// 5, 6.
	s_tickCinemaChain();
	gdl = qvguiCharPreviewRenderDirect(gdl);
	gdl = s_scissor(gdl, 0, 0, viGetWidth(), viGetHeight());
	if (videoGetDisplayFPS()) {
		gdl = lvRenderFPS(gdl);
	}
	return gdl;
}
