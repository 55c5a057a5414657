/*
 * The animation a third-person body plays while it follows the player's
 * movement (and a bot's): a row of the 28-row table by wield mode and
 * movement kind (standing, walking, running, half and full crouch), a speed
 * factor from the movement speed, backwards when moving back, and a facing
 * offset that lags the view by at most about 6 degrees per 60th and never
 * beyond the row's limit (60 degrees, 30 in full crouch). On the hoverbike
 * one of four bike animations plays; a dead body keeps or picks a death
 * animation.

 */
#include "game/player_body.h"

#include <math.h>

#include "game/bgun.h"
#include "game/bmove.h"
#include "game/chr.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"

/* Weak references: a program without the character code's death list has no death animations. */
extern "C" s16 *g_DeathAnimations __attribute__((weak));
extern "C" s32 g_NumDeathAnimations __attribute__((weak));

namespace {

constexpr f32 TURN = 6.282185f;
constexpr f32 HALF_TURN = 3.1410925f;
constexpr f32 LAG_PER_60TH = 0.10470308f;
constexpr u32 WF_HEAVY = 0x08;
constexpr u32 WF_HELD_VISIBLY = 0x10;

/*
 * The attack-animation records the rows of wield modes 0, 1 and 3 take
 * their animation from; only the animation number is theirs here.
 */
attackanimconfig s_Cfg[15] = {
	{65, 0, 0, {}}, {82, 0, 0, {}}, {85, 0, 0, {}}, {641, 0, 0, {}}, {645, 0, 0, {}},
	{2, 0, 0, {}}, {48, 0, 0, {}}, {49, 0, 0, {}}, {642, 0, 0, {}}, {646, 0, 0, {}},
	{122, 0, 0, {}}, {108, 0, 0, {}}, {110, 0, 0, {}}, {643, 0, 0, {}}, {647, 0, 0, {}},
};

s32 s_numDeathAnims()
{
	return &g_DeathAnimations && &g_NumDeathAnimations && g_DeathAnimations ? g_NumDeathAnimations : 0;
}

constexpr f32 WIDE = 1.0470308f;
constexpr f32 NARROW = 0.5235154f;

} // namespace

extern "C" {

const thirdpersonanim var80070ba4[28] = {
	// wield 0: a heavy weapon
	{&s_Cfg[0], 0, 0.1f, 79, 87, WIDE}, {&s_Cfg[1], 0, 0.5f, -1, -1, WIDE}, {&s_Cfg[2], 0, 0.5f, -1, -1, WIDE},
	{&s_Cfg[3], 0, 0.001f, 0, 0.1f, WIDE}, {&s_Cfg[3], 0, 0.503f, -1, -1, WIDE},
	{&s_Cfg[4], 0, 0.001f, 0, 0.1f, NARROW}, {&s_Cfg[4], 0, 0.45f, -1, -1, NARROW},
	// wield 1: one light weapon
	{&s_Cfg[5], 0, 0.05f, 35, 40, WIDE}, {&s_Cfg[6], 0, 0.5f, -1, -1, WIDE}, {&s_Cfg[7], 0, 0.5f, -1, -1, WIDE},
	{&s_Cfg[8], 0, 0.001f, 0, 0.1f, WIDE}, {&s_Cfg[8], 0, 0.503f, -1, -1, WIDE},
	{&s_Cfg[9], 0, 0.001f, 0, 0.1f, NARROW}, {&s_Cfg[9], 0, 0.45f, -1, -1, NARROW},
	// wield 2: empty-handed, animations named directly
	{nullptr, 106, 0.25f, 0, -1, WIDE}, {nullptr, 107, 0.5f, -1, -1, WIDE}, {nullptr, 89, 0.5f, -1, -1, WIDE},
	{nullptr, 640, 0.001f, 0, 0.1f, WIDE}, {nullptr, 640, 0.503f, -1, -1, WIDE},
	{nullptr, 644, 0.001f, 0, 0.1f, NARROW}, {nullptr, 644, 0.45f, -1, -1, NARROW},
	// wield 3: one in each hand
	{&s_Cfg[10], 0, 0.1f, 32, 42, WIDE}, {&s_Cfg[11], 0, 0.5f, -1, -1, WIDE}, {&s_Cfg[12], 0, 0.5f, -1, -1, WIDE},
	{&s_Cfg[13], 0, 0.001f, 0, 0.1f, WIDE}, {&s_Cfg[13], 0, 0.503f, -1, -1, WIDE},
	{&s_Cfg[14], 0, 0.001f, 0, 0.1f, NARROW}, {&s_Cfg[14], 0, 0.45f, -1, -1, NARROW},
};

void playerThirdPersonMotion(s32 crouchpos, f32 speedsideways, f32 speedforwards, f32 speedtheta, bool canrun,
	thirdpersonmotion *out)
{
	const f32 s = fmaxf(fabsf(speedtheta), sqrtf(speedsideways * speedsideways + speedforwards * speedforwards));
	out->target = 0.0f;
	if (s < 0.05f) {
		out->kind = crouchpos == 0 ? 5 : crouchpos == 1 ? 3 : 0;
		out->factor = 1.0f;
		return;
	}
	f32 d = atan2f(speedsideways, speedforwards);
	if (d >= HALF_TURN) {
		d -= TURN;
	}
	if (crouchpos == 0) {
		out->kind = 6;
		out->factor = fminf(1.2f, s * 2.857143f);
	} else if (crouchpos == 1) {
		out->kind = 4;
		out->factor = fminf(1.2f, 2.0f * s);
	} else if (s >= 0.4f && canrun) {
		out->kind = 2;
		out->factor = fminf(1.2f, s);
	} else {
		out->kind = 1;
		out->factor = s >= 0.4f ? fminf(1.2f, 2.0f * s) : 2.0f * s;
	}
	if (fabsf(d) > 1.633368f) {
		out->factor = -out->factor;
		d += d > 0.0f ? -HALF_TURN : HALF_TURN;
	}
	out->target = d;
}

f32 playerThirdPersonLag(f32 offset, f32 target, f32 limit)
{
	target = fmaxf(-limit, fminf(limit, target));
	const f32 step = LAG_PER_60TH * g_Vars.lvupdate60freal;
	return target > offset ? fminf(target, offset + step) : fmaxf(target, offset - step);
}

s32 playerThirdPersonWieldMode(chrdata *chr)
{
	s32 nums[2] = {0, 0};
	for (s32 i = 0; i < 2; i++) {
		prop *held = chr->weapons_held[i];
		nums[i] = held && held->weapon ? held->weapon->gunsettings.weaponnum : 0;
	}
	if (nums[0] > 0 && nums[1] > 0) {
		return 3;
	}
	const s32 num = nums[0] > 0 ? nums[0] : nums[1];
	if (num <= 0 || !weaponHasFlag(num, WF_HELD_VISIBLY)) {
		return 2;
	}
	return weaponHasFlag(num, WF_HEAVY) ? 0 : 1;
}

void playerChooseThirdPersonAnimation(chrdata *chr, s32 crouchpos, f32 speedsideways, f32 speedforwards,
	f32 speedtheta, f32 *angleoffset, attackanimconfig **animcfgptr)
{
	model *m = chr->model;
	if (!m) {
		return;
	}
	const s32 playernum = chr->prop ? playermgrGetPlayerNumByProp(chr->prop) : -1;
	player *owner = playernum >= 0 && playernum < MAX_PLAYERS ? g_Vars.players[playernum] : nullptr;

	s16 animnum = 0;
	f32 speed = 0.5f, start = -1.0f, end = -1.0f;
	attackanimconfig *cfg = nullptr;
	if (chrIsDead(chr)) {
		const s16 cur = modelGetAnimNum(m);
		const s32 n = s_numDeathAnims();
		for (s32 i = 0; i < n; i++) {
			if (g_DeathAnimations[i] == cur) {
				return;
			}
		}
		if (n <= 0) {
			return;
		}
		animnum = g_DeathAnimations[rngRandom() % (u32)n];
	} else if (owner && owner->varekmovemode == MOVEMODE_BIKE) {
		s32 nums[2];
		for (s32 i = 0; i < 2; i++) {
			prop *held = chr->weapons_held[i];
			nums[i] = held && held->weapon ? held->weapon->gunsettings.weaponnum : 0;
		}
		const s32 num = nums[0] > 0 ? nums[0] : nums[1];
		animnum = nums[0] > 0 && nums[1] > 0 ? 669 : num <= 0 ? 667 : weaponHasFlag(num, WF_HEAVY) ? 668 : 670;
	} else {
		const s32 wield = playerThirdPersonWieldMode(chr);
		thirdpersonmotion mo;
		playerThirdPersonMotion(crouchpos, speedsideways, speedforwards, speedtheta, !owner || owner->headanim != 0,
			&mo);
		const thirdpersonanim *row = &var80070ba4[wield * 7 + mo.kind];
		const f32 off = playerThirdPersonLag(angleoffset ? *angleoffset : 0.0f, mo.target, row->maxoffset);
		if (angleoffset) {
			*angleoffset = off;
		}
		cfg = row->animcfg;
		animnum = row->animnum ? row->animnum : (cfg ? cfg->animnum : 0);
		speed = mo.factor * row->speed;
		start = row->startframe;
		end = row->endframe;
	}
	if (animcfgptr) {
		*animcfgptr = cfg;
	}

	const struct anim *a = m->anim;
	const bool looping = a && a->looping;
	const bool restart = modelGetAnimNum(m) != animnum || (start >= 0.0f && (!looping || a->loopframe != start)) ||
		(start < 0.0f && looping);
	if (restart) {
		if (!modelIsAnimMerging(m)) {
			modelSetAnimation(m, animnum, 0, start >= 0.0f ? start : 0.0f, speed, 16.0f);
			if (start >= 0.0f) {
				modelSetAnimLooping(m, start, 16.0f);
			}
			if (end >= 0.0f) {
				modelSetAnimEndFrame(m, end);
			}
		}
	} else if (a && a->speed != speed) {
		modelSetAnimSpeed(m, speed, 1.0f);
	}
}

} // extern "C"
