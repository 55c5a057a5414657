/*
 * The HUD frame: what lies over the world for the current player, drawn by
 * the stage render once per player per frame after the world.
 *
 * Order by camera mode: a fixed or scripted camera (1) gets beams, glare,
 * HUD messages and the fade only. First person (0) draws the render-time
 * gun pass, hands and gun, glare and gas, the shield flare, the eyelids and
 * the vision devices; first person and the drone view (2) then share the
 * pause projection, the menu dimmer, the 3D health bar, the objectives
 * check (outside a match), the death sequence, the sight, ammo read-out
 * and radar (or the drone's overlay), and last the HUD messages and the
 * stored colour fade.
 *
 * The death sequence runs across frames: rumble off and death music, red
 * blood on the second dead frame, the red tint from the third, then once
 * the head model's death animation has ended a fade to black, and after it
 * the decision to start a new life (by button, remote move, the lock-type-5
 * countdown, or in co-op by taking health from the partner).
 *
 * The HUD only reads game state and draws no random numbers, so split
 * screens and network peers stay in step.
 *
 * Index: [SECTION] death sequence, shield flare, health bar, frame.
 */
#include <cmath>
#include <cstring>

#include "game/bossfile.h"
#include "game/chr.h"
#include "game/guntypes.h"
#include "game/eyespy.h"
#include "game/camera.h"
#include "game/tex.h"
#include "game/gfx.h"
#include "game/bgsvc.h"
#include "lib/mtx.h"
#include "game/chrai.h"
#include "game/gunfx.h"
#include "game/hudmsg.h"
#include "game/lv.h"
#include "game/menu.h"
#include "game/options.h"
#include "game/pak.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "game/text.h"
#include "lib/model.h"
#include "lib/music.h"
#include "lib/vi.h"
#include "lib/vars.h"
#include "actionmap.h"
#include "framesvc.h"
#include "gamesettings.h"
#include "hud_local.h"
#include "net.h"
#include "system.h"

extern "C" {

s32 mpIsPaused(void);
void objectivesCheckAll(void);
s32 lvIsPaused(void);
Gfx *bgRenderArtifacts(Gfx *gdl);

#define STAGE_TRAINING 0x26
#define STAGE_GASFIELD 0x19
#define STAGE_COOPNOREVIVE 0x38
#define CHRFLAG_DEADBODYFADED 0x400
#define UCMD_RESTART 0x08000000

// [SECTION] death sequence

static chrdata *s_chr(player *p)
{
	return (p && p->prop) ? p->prop->chr : nullptr;
}

static void s_markBody(player *p)
{
	if (chrdata *chr = s_chr(p)) {
		chr->chrflags |= CHRFLAG_DEADBODYFADED;
	}
}

/* The local buttons that ask for a new life. */
static bool s_localWish(void)
{
	const s32 mpindex = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
	const s32 pad = optionsGetContpadNum1(mpindex);
	return actionHeld(pad, ACTION_USE) || actionHeld(pad, ACTION_FIRE_PRIMARY) || actionHeld(pad, ACTION_PAUSE);
}

/* A remote player's latest move carries the restart bit. */
static bool s_remoteWish(player *p, bool needconnected)
{
	netclient *cl = p->client;
	if (!cl) {
		return false;
	}
	if (needconnected && cl->state < CLSTATE_GAME) {
		return false;
	}
	return (cl->inmove[0].ucmd & UCMD_RESTART) != 0;
}

static bool s_paused(void)
{
	return mpIsPaused() != 0;
}

static void s_matchRestart(player *p)
{
	s_markBody(p);
	bool countdownran = false;
	if (g_BossFile.locktype == 5) {
		p->deadtimer -= g_Vars.lvupdate60;
		countdownran = p->deadtimer < 0;
	}
	bool restart = countdownran;
	if (g_NetMode == NETMODE_SERVER && p->isremote) {
		restart = restart
			|| (s_remoteWish(p, true) && !s_paused() && g_NumReasonsToEndMpMatch == 0);
	} else if (g_NetMode == NETMODE_CLIENT) {
		// Only the countdown: the server decides a client's new life.
	} else if (s_localWish() && !s_paused() && g_NumReasonsToEndMpMatch == 0) {
		restart = true;
	}
	if (restart) {
		p->dostartnewlife = 1;
	}
}

static void s_antiRestart(player *p)
{
	s_markBody(p);
	if (g_NetMode == NETMODE_SERVER && p->isremote) {
		if (s_remoteWish(p, false)) {
			p->dostartnewlife = 1;
		}
	} else if (g_NetMode != NETMODE_CLIENT && s_localWish() && !s_paused()) {
		p->dostartnewlife = 1;
	}
}

static player *s_playerAt(s32 num)
{
	return num >= 0 && num < 8 ? g_Vars.players[num] : nullptr;
}

static void s_coopRestart(player *p)
{
	player *mainp = s_playerAt(g_Vars.varekplayernum);
	player *coopp = s_playerAt(g_Vars.coopplayernum);
	if (!mainp || !coopp || (mainp->isdead && coopp->isdead)) {
		return;
	}
	bool wish = false;
	if (g_NetMode == NETMODE_SERVER && p->isremote) {
		wish = s_remoteWish(p, false);
	} else if (g_NetMode != NETMODE_CLIENT) {
		wish = s_localWish() && !s_paused();
	}

	const s32 self = g_Vars.currentplayernum;
	const s32 partnernum = p == coopp ? g_Vars.varekplayernum : g_Vars.coopplayernum;
	player *partner = p == coopp ? mainp : coopp;
	setCurrentPlayerNum(partnernum);
	chrdata *pchr = s_chr(partner);
	const f32 shield = pchr ? chrGetShield(pchr) / 8.0f : 0.0f;
	const f32 t = shield + partner->varekhealth;
	const bool blocked = t <= 0.125f
		|| (g_Vars.stagenum == STAGE_COOPNOREVIVE && chrHasStageFlag(nullptr, 0x200));
	if (!blocked) {
		p->coopcanrestart = 1;
		if (wish) {
			playerDisplayHealth();
			const f32 half = t / 2.0f;
			if (shield > half) {
				if (pchr) {
					chrSetShield(pchr, (shield - half) * 8.0f);
				}
			} else {
				if (pchr) {
					chrSetShield(pchr, 0.0f);
				}
				partner->varekhealth -= half - shield;
			}
			p->dostartnewlife = 1;
			p->oldhealth = 0;
			p->oldarmour = 0;
			p->apparenthealth = 0;
			p->apparentarmour = 0;
			p->stealhealth = half;
		}
	}
	setCurrentPlayerNum(self);
}

/*
 * The head's death animation has played out. A stage without death
 * animations starts none (the head keeps its walk cycle, which never ends):
 * its deaths count as played out at once, or they would never end.
 */
static bool s_deathAnimEnded(player *p)
{
	if (!p->model.anim || p->headanim >= 0) {
		return true;
	}
	return modelGetCurAnimFrame(&p->model) >= modelGetAnimEndFrame(&p->model);
}

void playerTickDeathSequence(void)
{
	player *p = g_Vars.currentplayer;
	p->coopcanrestart = 0;

	if (!p->deathanimfinished) {
		if (p->isdead == 1) {
			pakDisableRumbleForPlayer((s8)g_Vars.currentplayernum);
			p->isdead = 2;
			if (g_Vars.normmplayerisrunning) {
				musicStartMpDeath();
			} else {
				musicStartSoloDeath();
			}
		} else if (!p->redbloodfinished) {
			p->redbloodfinished = 1;
		} else {
			playerSetFadeColour(150, 0, 0, 0.7058824f);
		}
	}

	if (!p->deathanimfinished && p->redbloodfinished && s_deathAnimEnded(p)) {
		p->deathanimfinished = 1;
		playerAdjustFade(60, 0, 0, 0, 1);
		playerStartChrFade(120, 0);
		if (g_BossFile.locktype == 5) {
			p->deadtimer = 600;
		}
		return;
	}

	if (!p->deathanimfinished || !playerIsFadeComplete()) {
		return;
	}

	// The game's roles by number: the role pointers are only set when a stage has the role.
	const bool anti = g_Vars.antiplayernum >= 0;
	const bool coop = g_Vars.coopplayernum >= 0;
	if (g_Vars.normmplayerisrunning && !coop && !anti) {
		s_matchRestart(p);
	} else if (anti) {
		if (g_Vars.currentplayernum == g_Vars.antiplayernum) {
			s_antiRestart(p);
		}
	} else if (coop) {
		s_coopRestart(p);
	} else if (g_Vars.stagenum == STAGE_TRAINING) {
		s_markBody(p);
		p->dostartnewlife = 1;
	}
}

// [SECTION] shield flare

static Gfx *s_emit(Gfx *gdl, u32 w0, uintptr_t w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

static u8 s_clampChannel(f32 v)
{
	return (u8)(v < 0 ? 0 : v > 255 ? 255 : v);
}

Gfx *playerRenderShield(Gfx *gdl)
{
	player *p = g_Vars.currentplayer;
	if (p->shieldshowtime < 0) {
		return gdl;
	}
	const f32 t = p->shieldshowtime;
	const u32 rnd = p->shieldshowrnd;
	const chrdata *chr = s_chr(p);
	const f32 s = chr ? chrGetShield((chrdata *)chr) / 8.0f : 0.0f;

	const f32 b = (60.0f - t) / 60.0f;
	const f32 period = (f32)(((rnd >> 16) % 200) * 4 + 800);
	p->shieldshowrot += (2.0f * b * b + 0.8f) * g_Vars.lvupdate60freal;
	while (p->shieldshowrot >= period) {
		p->shieldshowrot -= period;
	}

	const f32 left = camGetScreenLeft(), top = camGetScreenTop();
	const f32 width = camGetScreenWidth(), height = camGetScreenHeight();
	const f32 twopi = 6.2831855f;
	f32 pos[2], size[2];
	pos[0] = left + (sinf(twopi * p->shieldshowrot / period) + 1.0f) / 2.0f * width;
	pos[1] = top + (cosf(twopi * p->shieldshowrot / period) + 1.0f) / 2.0f * height;
	size[0] = width * (((rnd >> 20) % 100) * 0.002f + 1.0f + ((rnd % 100) * 0.002f + 0.2f) * t / 60.0f);
	size[1] = height * (((rnd >> 24) % 100) * 0.002f + 1.0f + (((rnd >> 8) % 100) * 0.002f + 0.2f) * t / 60.0f);

	s32 r = 0, g = 0, bl = 0;
	chr0f0295f8(s * 8.0f, &r, &g, &bl);
	f32 add = 0.0f;
	if (t < 30.0f) {
		const f32 k = 1.0f - t / 120.0f;
		add = 50.0f * k * k * k;
	} else if (t < 60.0f) {
		add = (t - 1.0f / 120.0f) * (1.0f / 120.0f) * -30.0f;
	}
	const u8 cr = s_clampChannel(r + add), cg = s_clampChannel(g + add), cb = s_clampChannel(bl + add);

	textureconfig *tex = g_TexShieldConfigs;
	if (tex) {
		texSelect(&gdl, tex, 2, 0, 2, 1, nullptr);
	}
	gdl = s_emit(gdl, 0xe7000000, 0);
	gdl = s_emit(gdl, 0xba001402, 0x00100000);
	gdl = s_emit(gdl, 0xb900031d, 0x0c184340);
	const f32 fade = 1.0f - t / 60.0f;
	gdl = s_emit(gdl, 0xfb000000,
		((u32)cr << 24) | ((u32)cg << 16) | ((u32)cb << 8) | ((u32)(fade * 200.0f) & 0xff));
	gdl = s_emit(gdl, 0xfa000000, 0xffffff00 | ((u32)(fade * fade * 175.0f) & 0xff));
	gdl = s_emit(gdl, 0xfc129bff, 0xffcffe00);
	func0f0b2740(&gdl, pos, size, tex ? tex->width : 64, tex ? tex->height : 64, rnd & 1,
		(rnd >> 1) & 1, (rnd >> 2) & 1, 1);

	p->shieldshowtime += g_Vars.lvupdate60freal;
	if (p->shieldshowtime > 60.0f) {
		p->shieldshowtime = -1.0f;
	}
	return gdl;
}

// [SECTION] health bar

Gfx *playerRenderHealthBar(Gfx *gdl)
{
	const s32 mpindex = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
	const f32 fovy = g_PlayerExtCfg[mpindex & 3].fovy;
	f32 k = fovy > 0.0f ? 60.0f / fovy : 1.0f;
	if (k > 1.01f) {
		k *= 1.1f;
	}
	const f32 d = 370.0f * k;

	// The bar's view matrix follows only the distance and the conversion's scales: the last one is kept.
	static struct {
		bool valid;
		f32 key[3];
		Mtx mtx;
	} s_Last;
	const f32 key[3] = {d, var8005ef10[0], var8005ef10[1]};
	Mtx *lmtx = (Mtx *)gfxAllocateMatrix();
	if (!s_Last.valid || memcmp(key, s_Last.key, sizeof(key)) != 0) {
		Mtxf mtx;
		mtx00016ae4(&mtx, 0.0f, d, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f);
		mtxF2L(&mtx, &s_Last.mtx);
		memcpy(s_Last.key, key, sizeof(key));
		s_Last.valid = true;
	}
	*lmtx = s_Last.mtx;
	gdl = s_emit(gdl, 0x01020040, (uintptr_t)lmtx);

	gdl = s_emit(gdl, 0xe7000000, 0);
	gdl = s_emit(gdl, 0xba001402, 0);
	gdl = s_emit(gdl, 0xb900031d, 0x00504240);
	gdl = s_emit(gdl, 0xb9000002, 0);
	gdl = s_emit(gdl, 0xfcffffff, 0xfffe793c);
	gdl = s_emit(gdl, 0xfa000000, 0xe6e6e600);
	gdl = s_emit(gdl, 0xb6000000, 0x3001);

	gdl = healthbarDraw(gdl, nullptr, 0, 0);

	gdl = s_emit(gdl, 0x01030040, (uintptr_t)camGetPerspectiveMtxL());
	return gdl;
}

// [SECTION] frame

static Gfx *s_dimForMenu(Gfx *gdl)
{
	gdl = text0f153628(gdl);
	gdl = text0f153a34(gdl, viGetViewLeft(), viGetViewTop(), viGetViewLeft() + viGetViewWidth(),
		viGetViewTop() + viGetViewHeight(), 0x000000a0);
	return text0f153780(gdl);
}

static bool s_hasChrBody(const player *p)
{
	return p->prop && p->prop->chr;
}

Gfx *playerRenderHud(Gfx *gdl)
{
	player *p = g_Vars.currentplayer;
	if (!p) {
		return gdl;
	}
	if (g_Vars.currentplayernum == 0 && g_Vars.lvframenum % 60 == 23) {
		sysLogPrintf(LOG_NOTE,
			"LOG.WPN.DIAG: playerRenderHud branch=%s cameramode=%d visionmode=%d haschrbody=%d tickmode=%d "
			"normmplay=%d frame=%d",
			p->cameramode == 1 ? "thirdperson_skip" : p->cameramode == 2 ? "eyespy_skip" : "fp_render",
			p->cameramode, p->visionmode, s_hasChrBody(p) ? 1 : 0, g_Vars.tickmode,
			(s32)g_Vars.normmplayerisrunning, g_Vars.lvframenum);
	}

	if (p->cameramode == 1) {
		gdl = boltbeamsRender(gdl);
		gdl = bgRenderArtifacts(gdl);
		gdl = hudmsgsRender(gdl);
		if (!p->isdead) {
			gdl = playerDrawStoredFade(gdl);
		}
		if (g_Vars.stagenum == STAGE_GASFIELD) {
			gdl = gasRender(gdl);
		}
		return gdl;
	}

	if (p->cameramode == 0) {
		bgunTickGameplay2();
		gdl = boltbeamsRender(gdl);
		bgunRender(&gdl);
		gdl = lasersightRenderDot(gdl);
		if (p->visionmode != 1) {
			gdl = bgRenderArtifacts(gdl);
		}
		if (g_NbombsActive) {
			gdl = nbombRenderOverlay(gdl);
		}
		if (g_Vars.stagenum == STAGE_GASFIELD) {
			gdl = gasRender(gdl);
		}
		gdl = playerRenderShield(gdl);

		if (p->eyesshut) {
			p->eyesshutfrac += 0.12f * g_Vars.lvupdate60freal;
			if (p->eyesshutfrac > 0.95f) {
				p->eyesshutfrac = 0.95f;
			}
		} else {
			p->eyesshutfrac -= 0.12f * g_Vars.lvupdate60freal;
			if (p->eyesshutfrac < 0.0f) {
				p->eyesshutfrac = 0.0f;
			}
		}

		const u32 devices = p->devicesactive & ~p->devicesinhibit;
		if (!p->isdead && !playerCurrentInCutscene() && !(devices & 0x04)) {
			if (devices & 0x01) {
				gdl = bviewDrawNvLens(gdl);
				gdl = bviewDrawNvBinoculars(gdl);
			} else if (devices & 0x08) {
				gdl = bviewDrawIrLens(gdl);
				gdl = bviewDrawIrBinoculars(gdl);
			}
		}
		if (p->eyesshutfrac > 0.0f) {
			gdl = playerDrawFade(gdl, 0, 0, 0, p->eyesshutfrac);
		}
	}

	gdl = player0f0baf84(gdl);
	if (p->cameramode != 2) {
		if (p->mpmenuon) {
			gdl = s_dimForMenu(gdl);
		}
		if (playerIsHealthVisible() && func0f0f0c68()) {
			gdl = playerRenderHealthBar(gdl);
		}
	}
	if (!g_Vars.normmplayerisrunning) {
		objectivesCheckAll();
	}
	if (p->isdead) {
		playerTickDeathSequence();
	}

	if (p->cameramode == 2) {
		gdl = bgRenderArtifacts(gdl);
		if (struct eyespy *spy = p->eyespy) {
			s32 shutter = 0, startup = spy->startuptimer60;
			if (startup >= 50) {
				startup = 50;
				shutter = (spy->camerashuttertime > 0 && spy->mode == 0) ? spy->camerashuttertime : 0;
			}
			gdl = bviewDrawFisheye(gdl, 0xffffffff, 255, shutter, (s8)startup, spy->hit);
			if (spy->camerashuttertime > 0) {
				spy->camerashuttertime = (s8)(spy->camerashuttertime - g_Vars.lvupdate60);
			}
			gdl = bviewDrawEyespyMetrics(gdl);
		}
		if (p->mpmenuon) {
			gdl = s_dimForMenu(gdl);
		}
	} else {
		gdl = bgunDrawSight(gdl);
		if (bgunGetWeaponNum(1) == WEAPON_HORIZONSCANNER) {
			gdl = bviewDrawHorizonScanner(gdl);
		}
		const s32 mpindex = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
		if (optionsGetAmmoOnScreen(mpindex)) {
			gdl = bgunDrawHud(gdl);
		}
		gdl = radarRender(gdl);
	}

	gdl = hudmsgsRender(gdl);
	return playerDrawStoredFade(gdl);
}

}
