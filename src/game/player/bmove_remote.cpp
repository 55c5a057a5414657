/*
 * Remote player input: on the host, the player of a network client (and a
 * player in control mode 9) has no controller; its input frame applies the
 * client's two latest movement samples instead. Speeds are interpolated from
 * the previous sample to the latest and the view angles approach the latest
 * over the sample interval, so the move mode's frame step moves the player
 * smoothly between network updates.
 *
 * The samples are outside input. Before anything is applied a sample with a
 * non-finite value is dropped (the other one stands in for it) and every
 * value is brought into its range: speeds, pitch, heading, crouch and lean
 * offsets, the zoom and the crosshair. A weapon is equipped only when the
 * player carries it; the weapon id text is never read.
 */
#include "game/bmove_input.h"
#include "bmove_input_local.h"

#include <math.h>

#include "net.h"
#include "game/camera.h"
#include "game/guntypes.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/vars.h"

extern "C" s32 g_NetMode;

#define REMOTE_MAX_FORWARD  1.35f /* 1.08 running × the 1.25 speed boost */
#define REMOTE_MAX_SIDEWAYS 1.0f
#define REMOTE_MAX_ZOOMFOV  175.0f

static s32 s_sampleIsFinite(const netplayermove *m)
{
	const f32 v[] = {m->leanofs, m->crouchofs, m->zoomfov, m->movespeed[0], m->movespeed[1], m->angles[0],
		m->angles[1], m->crosspos[0], m->crosspos[1], m->pos.x, m->pos.y, m->pos.z};
	for (f32 x : v) {
		if (!isfinite(x)) {
			return 0;
		}
	}
	return 1;
}

static f32 s_clampf(f32 v, f32 lo, f32 hi)
{
	return v < lo ? lo : v > hi ? hi : v;
}

static void s_clampSample(netplayermove *m)
{
	m->movespeed[0] = s_clampf(m->movespeed[0], -REMOTE_MAX_FORWARD, REMOTE_MAX_FORWARD);
	m->movespeed[1] = s_clampf(m->movespeed[1], -REMOTE_MAX_SIDEWAYS, REMOTE_MAX_SIDEWAYS);
	f32 h = fmodf(m->angles[0], 360.0f);
	m->angles[0] = h < 0.0f ? h + 360.0f : h;
	if (m->angles[0] >= 360.0f) {
		m->angles[0] = 0.0f;
	}
	m->angles[1] = s_clampf(m->angles[1], -90.0f, 90.0f);
	m->crouchofs = s_clampf(m->crouchofs, -90.0f, 0.0f);
	m->leanofs = s_clampf(m->leanofs, -1.0f, 1.0f);
	if (m->zoomfov > REMOTE_MAX_ZOOMFOV) {
		m->zoomfov = REMOTE_MAX_ZOOMFOV;
	}
	m->crosspos[0] = s_clampf(m->crosspos[0], 0.0f, 320.0f);
	m->crosspos[1] = s_clampf(m->crosspos[1], 0.0f, 240.0f);
}

/* Drops a non-finite sample and bounds the rest; 0 when neither can be used. */
static s32 s_checkSamples(netclient *cl)
{
	s32 ok0 = s_sampleIsFinite(&cl->inmove[0]);
	s32 ok1 = s_sampleIsFinite(&cl->inmove[1]);
	if (!ok0 && !ok1) {
		return 0;
	}
	if (!ok0) {
		cl->inmove[0] = cl->inmove[1];
	} else if (!ok1) {
		cl->inmove[1] = cl->inmove[0];
	}
	s_clampSample(&cl->inmove[0]);
	s_clampSample(&cl->inmove[1]);
	return 1;
}

static f32 s_wrap180(f32 d)
{
	d = fmodf(d, 360.0f);
	while (d > 180.0f) {
		d -= 360.0f;
	}
	while (d < -180.0f) {
		d += 360.0f;
	}
	return d;
}

void bmoveProcessRemoteInput(s32 allowc1buttons)
{
	player *p = g_Vars.currentplayer;
	netclient *cl = p ? p->client : NULL;
	if (!cl) {
		return;
	}
	netplayermove *latest = &cl->inmove[0];
	netplayermove *prev = &cl->inmove[1];

	if (latest->tick == 0) {
		// Nothing received yet: stay where the prop is, facing as before.
		coord here = p->prop ? p->prop->pos : latest->pos;
		latest->pos = prev->pos = here;
		latest->angles[0] = prev->angles[0] = p->vv_theta;
		latest->angles[1] = prev->angles[1] = p->vv_verta;
		latest->ucmd = 0;
	}
	if (!s_checkSamples(cl)) {
		return;
	}
	const u32 ucmd = latest->ucmd;

	p->crouchpos = (ucmd & UCMD_HALFCROUCH) ? 1 : (ucmd & UCMD_SQUAT) ? 0 : 2;

	// One jump per press: a held jump stays consumed until a sample without it.
	const s32 newsample = cl->inmovetick < latest->tick;
	if (newsample) {
		if (ucmd & UCMD_JUMP) {
			if (!p->jumpconsumed) {
				p->wantsjump = 1;
			}
		} else {
			p->jumpconsumed = 0;
		}
	}

	p->varekactivateorreload = 0;
	p->eyesshut = (ucmd & UCMD_EYESSHUT) != 0;
	p->speedtheta = 0.0f;
	p->speedverta = 0.0f;
	p->crouchoffset = latest->crouchofs;
	// The walk step rescales the offset only while it moves toward its target: an offset that
	// arrives already there would keep the eye height of the one before.
	bwalkUpdateCrouchOffsetReal();

	// The crosshair comes in the client's screen width; convert x to ours.
	const f32 aspect = p->aspect > 0.0f ? p->aspect : 1.4545455f;
	f32 cx = (latest->crosspos[0] - 160.0f) / aspect * 1.4545455f + 160.0f;
	f32 cy = latest->crosspos[1];
	p->oldcrosspos[0] = p->crosspos[0];
	p->oldcrosspos[1] = p->crosspos[1];
	p->crosspos[0] = p->crosspos2[0] = p->hands[0].crosspos[0] = p->hands[1].crosspos[0] = cx;
	p->crosspos[1] = p->crosspos2[1] = p->hands[0].crosspos[1] = p->hands[1].crosspos[1] = cy;

	const s32 weapon = bgunGetWeaponNum(0);
	const s32 secondary = p->hands[0].gset.weaponfunc == 1;
	p->insightaimmode = (ucmd & UCMD_AIMMODE) != 0;
	f32 fov = 0.0f;
	if (p->insightaimmode) {
		p->gunzoomfovs[0] = p->gunzoomfovs[1] = p->gunzoomfovs[2] = latest->zoomfov;
		fov = currentPlayerGetGunZoomFov();
	}
	if (weapon == WEAPON_AR34 && secondary) {
		fov = currentPlayerGetGunZoomFov();
	}
	if (fov <= 0.0f) {
		// The client's own field of view, when it names a sane one.
		f32 own = cl->settings.fovy;
		fov = own > 0.0f && own <= REMOTE_MAX_ZOOMFOV ? own : 60.0f;
	}
	playerTweenFovY(fov);
	playerUpdateZoom();

	if (ucmd & UCMD_SELECT) {
		p->gunctrl.dualwielding = (ucmd & UCMD_DUALWIELD) ? 1 : 0;
		if (latest->weaponnum >= 0 && invHasSingleWeaponIncAllGuns(latest->weaponnum)) {
			bgunEquipWeapon(latest->weaponnum);
		}
	}

	const s32 wantsecondary = (ucmd & UCMD_SECONDARY) != 0;
	if ((wantsecondary && !secondary)
			|| (!wantsecondary && secondary && !(weapon == WEAPON_LAPTOPGUN && p->hands[0].state == 4))) {
		bgunConsiderToggleGunFunction(0, 0, 0, 1);
	}

	const s32 on = (ucmd & UCMD_FIRE) && p->waitforzrelease == 0 && allowc1buttons;
	bgunTickGameplay(on);
	if (g_NetMode == NETMODE_SERVER && on && netmsgSvcPlayerStatsWrite) {
		netmsgSvcPlayerStatsWrite(&g_NetMsgRel, cl);
	}

	if (newsample && (ucmd & UCMD_RELOAD)) {
		p->varekactivateorreload |= 2;
	}
	if (g_NetMode == NETMODE_SERVER) {
		if (newsample && (ucmd & UCMD_ACTIVATE)) {
			p->varekactivateorreload |= 1;
		}
		bmoveMakeFiringAudible();
	}

	bgunSetSightVisible(2, p->insightaimmode);

	f32 t = 1.0f, m = 1.0f;
	if (prev->tick != 0) {
		u32 n = latest->tick - prev->tick;
		if (n > g_NetInterpTicks) {
			n = g_NetInterpTicks;
		}
		if (n != 0 && !(ucmd & UCMD_NOLERP)) {
			t = 1.0f / n;
			m = (f32)cl->lerpticks / n;
			if (m > 1.0f) {
				m = 1.0f;
			}
		}
	}

	p->speedforwards = p->speedgo = prev->movespeed[0] + (latest->movespeed[0] - prev->movespeed[0]) * m;
	p->speedsideways = p->speedstrafe = prev->movespeed[1] + (latest->movespeed[1] - prev->movespeed[1]) * m;

	p->vv_theta += s_wrap180(latest->angles[0] - p->vv_theta) * t;
	p->vv_verta += s_wrap180(latest->angles[1] - p->vv_verta) * t;

	if (p->varekmovemode == MOVEMODE_GRAB) {
		bgrabUpdateSpeedTheta();
	} else if (p->varekmovemode == MOVEMODE_WALK) {
		if (bmoveGetCrouchPos() != 2) {
			p->speedmaxtime60 = 0;
		}
		bwalkSetSwayTargetf(latest->leanofs);
	}

	if (latest->movespeed[0] > 0.95f) {
		p->speedmaxtime60 += g_Vars.lvupdate60;
	} else {
		p->speedmaxtime60 = 0;
	}
}
