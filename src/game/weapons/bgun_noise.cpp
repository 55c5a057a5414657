/*
 * What a gun tells the world between shots: how far characters hear it
 * (the noise radius grows while firing and decays towards the weapon's
 * minimum), the bob of the guns while walking, the slide's recoil travel,
 * whether a melee swing is striking now, and the detonator's press.
 */
#include "game/bgun_shot.h"

#include <math.h>
#include <string.h>

#include "game/bgun.h"
#include "game/player.h"
#include "lib/vars.h"

namespace {

constexpr s32 FUNCTYPE_SHOOT = 1;
constexpr s32 FUNCTYPE_MELEE = 3;

player *s_player()
{
	return g_Vars.currentplayer;
}

bool s_finite(const noisesettings &n)
{
	return isfinite(n.minradius) && isfinite(n.maxradius) && isfinite(n.incradius) && isfinite(n.decbasespeed) &&
		isfinite(n.decremspeed);
}

void s_decreaseNoise(hand *h, s32 handnum)
{
	gset gs;
	gsetPopulateFromCurrentPlayer(handnum, &gs);
	noisesettings n;
	gsetGetNoiseSettings(&gs, &n);
	if (!s_finite(n)) {
		return;
	}
	if (bgunIsFiring(handnum)) {
		h->noiseradius += n.incradius;
		if (h->noiseradius > n.maxradius) {
			h->noiseradius = n.maxradius;
		}
	}
	const f32 t = g_Vars.lvupdate60freal;
	// A zero speed would divide by zero: that part of the decay counts as none.
	const f32 base = n.decbasespeed != 0.0f ? t * n.incradius / (60.0f * n.decbasespeed) : 0.0f;
	const f32 rem = n.decremspeed != 0.0f ? t * (h->noiseradius - n.minradius) / (60.0f * n.decremspeed) : 0.0f;
	h->noiseradius -= base > rem ? base : rem;
	if (h->noiseradius < n.minradius) {
		h->noiseradius = n.minradius;
	}
}

bool s_striking(hand *h)
{
	weaponfunc *func = gsetGetWeaponFunction(&h->gset);
	return func && ((u32)func->type & 0xff) == FUNCTYPE_MELEE && h->state == HANDSTATE_ATTACK && h->unk0ce8 &&
		h->animmode == 2 && !bgun0f098a44(h, 2);
}

} // namespace

extern "C" {

/* The detonator's press on the left hand; no list is known for it, so none plays. */
guncmd *var80070200 = nullptr;

f32 bgunGetNoiseRadius(s32 handnum)
{
	return s_player()->hands[handnum & 1].noiseradius;
}

void bgunDecreaseNoiseRadius(void)
{
	player *p = s_player();
	s_decreaseNoise(&p->hands[0], 0);
	s_decreaseNoise(&p->hands[1], 1);
}

void bgunSetAdjustPos(f32 angle)
{
	player *p = s_player();
	// The view's pitch mostly holds from frame to frame: the same angle gives the last offset.
	static struct {
		bool valid;
		f32 angle, z;
	} last;
	if (!last.valid || memcmp(&last.angle, &angle, sizeof(angle)) != 0) {
		last.z = (1.0f - cosf(angle)) * 5.0f;
		last.angle = angle;
		last.valid = true;
	}
	const f32 z = last.z;
	p->hands[0].adjustpos.z = z;
	p->hands[1].adjustpos.z = z;
}

void bgunStartSlide(s32 handnum)
{
	s_player()->hands[handnum & 1].slideinc = 1;
}

void bgunUpdateSlide(s32 handnum)
{
	hand *h = &s_player()->hands[handnum & 1];
	weaponfunc *func = gsetGetWeaponFunction(&h->gset);
	f32 slidemax = func && ((u32)func->type & 0xff) == FUNCTYPE_SHOOT ? ((weaponfunc_shoot *)func)->slidemax : 0.0f;
	if (!isfinite(slidemax)) {
		slidemax = 0.0f;
	}
	const f32 t = g_Vars.lvupdate60freal;
	if (h->slideinc) {
		h->slidetrans += slidemax * 0.25f * t;
		if (h->slidetrans >= slidemax) {
			h->slidetrans = slidemax;
			h->slideinc = 0;
		}
	} else if (h->loadedammo[0] > 0 && bgun0f098a44(h, 3)) {
		h->slidetrans -= slidemax / 6.0f * t;
		if (h->slidetrans < 0.0f) {
			h->slidetrans = 0.0f;
		}
	}
}

s32 bgun0f0a27c8(void)
{
	player *p = s_player();
	if (!p) {
		return 0;
	}
	if (s_striking(&p->hands[0])) {
		return 1;
	}
	return p->hands[1].inuse && s_striking(&p->hands[1]) ? 1 : 0;
}

void bgunStartDetonateAnimation(s32 playernum)
{
	const s32 prev = g_Vars.currentplayernum;
	setCurrentPlayerNum(playernum);
	player *p = s_player();
	if (p && p->hands[1].gset.weaponnum == WEAPON_REMOTEMINE && var80070200) {
		bgunStartAnimation(var80070200, 1, &p->hands[1]);
	}
	setCurrentPlayerNum(prev);
}

} // extern "C"
