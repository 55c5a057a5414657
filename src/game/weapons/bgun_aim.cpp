/*
 * The aim of the current player's guns: the screen aim point of the movement
 * code is damped into three crosshairs (the player's, one per gun, and the
 * slower point the guns turn to), the last becomes each hand's 3D aim
 * position, and the shot code stores its hit point and laser dot here.
 *
 * Damping runs once per 240th of a second, so the feel does not depend on
 * the frame rate; a factor change rescales the accumulator so the damped
 * value stays where it was.
 */
#include "game/bgun.h"

#include "game/bmove_input.h"
#include "game/camera.h"
#include "game/player.h"
#include "lib/mtx.h"
#include "lib/vi.h"
#include "lib/vars.h"
#include "bgun_tick_local.h"

namespace {

constexpr f32 k_GunDamp = 0.9269697f;
constexpr f32 k_GunDampRest = 0.07303029f; // 1 - k_GunDamp

player *s_player(void)
{
	return g_Vars.currentplayer;
}

f32 s_clamp(f32 v, f32 lo, f32 hi)
{
	return v < lo ? lo : (v > hi ? hi : v);
}

/* Keeps a damped value continuous when its factor changes from *cur to next. */
void s_rescale(f32 sum[2], f32 *cur, f32 next)
{
	if (next == *cur) {
		return;
	}
	if (next != 1.0f) {
		const f32 k = (1.0f - *cur) / (1.0f - next);
		sum[0] *= k;
		sum[1] *= k;
	}
	*cur = next;
}

f32 s_rightAimDamp(void)
{
	player *p = s_player();
	invaimsettings *aim = gsetGetAimSettings(&p->hands[0].gset);
	return aim ? aim->aimdamp : 0.0f;
}

} // namespace

extern "C" {

void bgunSetAimPos(coord *pos)
{
	player *p = s_player();
	if (!p || !pos) {
		return;
	}
	for (auto &h : p->hands) {
		h.aimpos.x = pos->x + h.xshift;
		h.aimpos.y = pos->y;
		h.aimpos.z = pos->z;
	}
}

void bgunSetAimType(u32 aimtype)
{
	player *p = s_player();
	if (p) {
		p->aimtype = aimtype;
	}
}

void bgunSetHitPos(coord *pos)
{
	player *p = s_player();
	if (!p || !pos) {
		return;
	}
	p->hands[0].hitpos = *pos;
	p->hands[1].hitpos = *pos;
}

void bgun0f0a9494(s32 operation)
{
	player *p = s_player();
	if (p && operation == 0) {
		p->hands[0].hasdotinfo = 0;
		p->hands[1].hasdotinfo = 0;
	}
}

void bgun0f0a94d0(s32 operation, coord *pos, coord *rot)
{
	player *p = s_player();
	if (!p || operation != 0 || !pos || !rot) {
		return;
	}
	const f32 lim = 100000.0f;
	if (pos->x > -lim && pos->x < lim && pos->y > -lim && pos->y < lim && pos->z > -lim && pos->z < lim) {
		for (auto &h : p->hands) {
			h.hasdotinfo = 1;
			h.dotpos = *pos;
			h.dotrot = *rot;
		}
	}
}

void bgunSwivel(f32 screenx, f32 screeny, f32 crossdamp, f32 aimdamp)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	const f32 w = camGetScreenWidth();
	const f32 h = camGetScreenHeight();
	const f32 left = camGetScreenLeft();
	const f32 top = camGetScreenTop();
	f32 gx[2] = {screenx, screenx};
	f32 gy[2] = {screeny, screeny};
	bool skip[2] = {!p->hands[0].inuse, !p->hands[1].inuse};

	// The left-hand detonator and the right fist follow the turn, not the aim.
	if (p->hands[1].inuse && p->hands[1].gset.weaponnum == WEAPON_REMOTEMINE) {
		gx[1] = 0.3f * p->speedtheta + p->gunextraaimx;
		gy[1] = -0.1f * p->speedverta + p->gunextraaimy;
		skip[1] = true;
	}
	if (p->hands[0].gset.weaponnum == WEAPON_UNARMED) {
		gx[0] = 0.3f * p->speedtheta + p->gunextraaimx;
		gy[0] = -0.1f * p->speedverta + p->gunextraaimy;
		skip[0] = true;
	}
	if (p->teleportstate != 0) {
		skip[0] = skip[1] = true;
	}
	hand *r = &p->hands[0];
	if (!skip[0] && r->hasdotinfo && !g_Vars.mplayerisrunning) {
		coord sp;
		mtx4TransformVec(camGetWorldToScreenMtxf(), &r->dotpos, &sp);
		if (!(sp.z > -1e-7f && sp.z < 1e-7f) && sp.z > -6000.0f) {
			f32 px[2];
			cam0f0b4d04(&sp, px);
			const f32 vw = viGetViewWidth();
			const f32 vh = viGetViewHeight();
			if (vw > 0 && vh > 0) {
				gx[0] = px[0] / vw * 2.0f - 1.0f;
				gy[0] = px[1] / vh * 2.0f - 1.0f;
			}
		}
	}
	p->oldcrosspos[0] = p->crosspos[0];
	p->oldcrosspos[1] = p->crosspos[1];
	s_rescale(p->crosspossum, &p->guncrossdamp, crossdamp);
	s_rescale(p->crosssum2, &p->gunaimdamp, aimdamp);
	for (s32 i = 0; i < g_Vars.lvupdate240; i++) {
		p->crosspossum[0] = crossdamp * p->crosspossum[0] + screenx;
		p->crosspossum[1] = crossdamp * p->crosspossum[1] + screeny;
		for (s32 hn = 0; hn < 2; hn++) {
			p->hands[hn].guncrosspossum[0] = k_GunDamp * p->hands[hn].guncrosspossum[0] + gx[hn];
			p->hands[hn].guncrosspossum[1] = k_GunDamp * p->hands[hn].guncrosspossum[1] + gy[hn];
		}
	}
	p->crosspos[0] = s_clamp(w / 2 + (1.0f - crossdamp) * p->crosspossum[0] * w / 2, 3, w - 4) + left;
	p->crosspos[1] = s_clamp(h / 2 + (1.0f - crossdamp) * p->crosspossum[1] * h / 2, 3, h - 4) + top;
	for (auto &hd : p->hands) {
		hd.crosspos[0] = s_clamp(w / 2 + k_GunDampRest * hd.guncrosspossum[0] * w / 2, 3, w - 4) + left;
		hd.crosspos[1] = s_clamp(h / 2 + k_GunDampRest * hd.guncrosspossum[1] * h / 2, 3, h - 4) + top;
	}
	for (s32 i = 0; i < g_Vars.lvupdate240; i++) {
		p->crosssum2[0] = aimdamp * p->crosssum2[0] + screenx;
		p->crosssum2[1] = aimdamp * p->crosssum2[1] + screeny;
	}
	p->crosspos2[0] = w / 2 + (1.0f - aimdamp) * p->crosssum2[0] * w / 2 + left;
	p->crosspos2[1] = h / 2 + (1.0f - aimdamp) * p->crosssum2[1] * h / 2 + top;
	coord aim;
	cam0f0b4c3c(p->crosspos2, &aim, 1000.0f);
	bgunSetAimPos(&aim);
}

void bgunSwivelWithDamp(f32 screenx, f32 screeny, f32 crossdamp)
{
	const f32 aimdamp = s_rightAimDamp();
	bgunSwivel(screenx, screeny, crossdamp, crossdamp > aimdamp ? crossdamp : aimdamp);
}

void bgunSwivelWithoutDamp(f32 screenx, f32 screeny)
{
	bgunSwivel(screenx, screeny, 0.945f, s_rightAimDamp());
}

} // extern "C"
