/*
 * The attack state of a hand (state 4): shooting, throwing, close range and
 * special functions. The shots and projectiles themselves are made later in
 * the frame from the hand's firing, attacktype and shotstotake; here the
 * state decides when to fire, how many shots a frame takes, takes their
 * cartridges, paces the shoot sound and moves the gun through its recoil.
 *
 * Every value comes from the weapon graph's held function where it sets it,
 * else from the built-in function.
 *
 * [SECTION] function values
 * [SECTION] shooting
 * [SECTION] recoil
 * [SECTION] throwing, close range, special
 * [SECTION] dispatcher and rumble
 */
#include "game/bgun.h"

#include <math.h>
#include <string.h>

#include "bootsvc.h"
#include "gamesettings.h"
#include "game/gamefile_svc.h"
#include "game/inv.h"
#include "game/pak.h"
#include "game/player.h"
#include "lib/joy.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "bgun_local.h"
#include "bgun_tick_local.h"

namespace {

constexpr f32 k_Circle = 6.282185f;
constexpr f32 k_HalfPi = 1.5707964f;
constexpr f32 k_Pi = 3.1415927f;

player *s_player(void)
{
	return g_Vars.currentplayer;
}

/* The values of the hand's current function, graph first. */
struct FuncValues {
	weaponfunc *func = nullptr;
	const weapon_graph_held_function_t *held = nullptr;
	s32 kind = 0;
	s32 slot = -1;
	u32 flags = 0;
	bool automatic = false;
	f32 accel = 0, decel = 0, initialrpm = 0, maxrpm = 0;
	s32 rise = 0, fall = 0, refire = 0, back = 0;
	f32 recoildist = 0, recoilangle = 0;
	s32 recovery = 0;
	s32 activation = 0;
	s32 specialfunc = 0;
};

// Collects the values once so that the phases need not ask where each came from. Without a
// function the defaults stay: kind 0, which the dispatcher treats as finished, and slot -1, which
// takes no ammunition. Only the fields of the kind's own family are filled; the others stay 0.
FuncValues s_values(hand *h)
{
	FuncValues v;
	v.func = gsetGetWeaponFunction(&h->gset);
	if (!v.func) {
		return v;
	}
	const weapon_graph_held_function_t *g = bgunGetHeldGraph(&h->gset);
	v.held = g;
	weaponfunc_any_t *any = (weaponfunc_any_t *)v.func;
	// The low byte is the family (1 shooting, 2 throwing, 3 close range, 4 special) and the high
	// byte a variant, so 0x0101 is automatic shooting.
	v.kind = g && g->has_function_type_id ? g->function_type_id : v.func->type;
	v.slot = g && g->ammo_slot >= 0 ? g->ammo_slot : v.func->ammoindex;
	// loadedammo is used with slots 0 and 1 only. Anything higher becomes -1, and the code below
	// reads a negative slot as needing no cartridges.
	if (v.slot > 1) {
		v.slot = -1;
	}
	// The graph's flags replace the built-in ones as a whole, even when they are 0; the two are
	// not merged.
	v.flags = g ? g->flags : v.func->flags;
	// Tests the built-in type, not the graph's kind, because the turret fields exist only in the
	// automatic form of the built-in record. For any other form they fall back to 0.
	const bool builtinauto = ((v.func->type >> 8) & 0xff) == 1 && (v.func->type & 0xff) == 1;
	// A maximum rate from the graph is enough to make a function automatic.
	v.automatic = ((v.kind >> 8) & 0xff) == 1 || (g && g->has_max_rpm);
	if ((v.kind & 0xff) == 1) {
		const weaponfunc_shoot &s = any->shoot;
		v.rise = g && g->has_recoil_anim_unk24 ? g->recoil_anim_unk24 : s.unk24;
		v.fall = g && g->has_recoil_anim_unk25 ? g->recoil_anim_unk25 : s.unk25;
		v.refire = g && g->has_recoil_anim_unk26 ? g->recoil_anim_unk26 : s.unk26;
		v.back = g && g->has_recoil_anim_unk27 ? g->recoil_anim_unk27 : s.unk27;
		v.recoildist = g && g->has_recoildist ? g->recoildist : s.recoildist;
		v.recoilangle = g && g->has_recoilangle ? g->recoilangle : s.recoilangle;
		v.recovery = g && g->has_recoverytime_ticks60 ? g->recoverytime_ticks60 : s.recoverytime60;
		const weaponfunc_shootauto *a = builtinauto ? &any->shootauto : nullptr;
		v.accel = g && g->has_turret_accel ? g->turret_accel : (a ? a->turretaccel : 0);
		v.decel = g && g->has_turret_decel ? g->turret_decel : (a ? a->turretdecel : 0);
		v.initialrpm = g && g->has_initial_rpm ? g->initial_rpm : (a ? a->initialrpm : 0);
		v.maxrpm = g && g->has_max_rpm ? g->max_rpm : (a ? a->maxrpm : 0);
	} else if ((v.kind & 0xff) == 2) {
		v.activation = g && g->has_activation_time_ticks60 ? g->activation_time_ticks60 : any->throw_.activatetime60;
		v.recovery = g && g->has_recovery_time_ticks60 ? g->recovery_time_ticks60 : any->throw_.recoverytime60;
	} else if ((v.kind & 0xff) == 4) {
		v.specialfunc = g && g->has_specialfunc ? g->specialfunc : any->special.specialfunc;
		v.recovery = g && g->has_recovery_time_ticks60 ? g->recovery_time_ticks60 : any->special.recoverytime60;
	}
	return v;
}

// Never goes below zero: taking 4 with 3 loaded leaves 0.
void s_takeCartridges(player *p, hand *h, s32 slot, s32 n)
{
	(void)p;
	if (slot < 0) {
		return;
	}
	h->loadedammo[slot] -= n;
	if (h->loadedammo[slot] < 0) {
		h->loadedammo[slot] = 0;
	}
}

/* The animation has reached the cue; true at once when none is playing or waiting. */
bool s_cue(hand *h, s32 cue)
{
	return bgun0f098a44(h, cue) != 0;
}

} // namespace

extern "C" {

// [SECTION] shooting

s32 bgun0f09a3f8(struct hand *hand, struct weaponfunc *func)
{
	(void)func;
	// Decides what this frame does: -1 stops the shooting, 0 waits, 1 fires and stays in the
	// phase, 2 fires the last shot. bgunTickIncAttackingShoot acts on the answer.
	player *p = s_player();
	const FuncValues v = s_values(hand);
	bool shortburst = false;
	bool burst = false;
	// Burst flags keep the gun firing after the trigger is let go: 0x2 for three shots, 0x1000 for
	// two, 0x20000 for five. An automatic gun drops the three-shot burst while the player is
	// aiming.
	if ((v.flags & 0x2) && hand->burstbullets <= 2) {
		shortburst = !(v.automatic && p->insightaimmode);
	}
	if ((v.flags & 0x1000) && hand->burstbullets < 2) {
		shortburst = true;
	}
	if ((v.flags & 0x20000) && hand->burstbullets < 5) {
		shortburst = true;
	}
	// Flag 0x20 also holds the fire on, up to 50 bullets, but without the pacing of the short
	// bursts.
	burst = shortburst || ((v.flags & 0x20) && hand->burstbullets < 50);
	// Bit 0x10 is set by the first shot, so a quick tap still fires once even if the trigger is
	// already up.
	if (hand->triggeron || !(hand->stateflags & 0x10) || burst) {
		// A function with no slot, or a slot whose ammunition type is negative, needs no
		// cartridges. Otherwise an empty magazine ends even an unfinished burst.
		const bool loaded = v.slot < 0 || p->gunctrl.ammotypes[v.slot] < 0 || hand->loadedammo[v.slot] != 0;
		if (!loaded) {
			return -1;
		}
		if (v.automatic) {
			if (v.accel > 0) {
				// gs_float1 is the spin, from 0 to 1. With an accel of 60 it takes 60 ticks to
				// reach full speed.
				hand->gs_float1 += g_Vars.lvupdate60f / v.accel;
				if (hand->gs_float1 > 1.0f) {
					hand->gs_float1 = 1.0f;
				}
			} else {
				hand->gs_float1 = 1.0f;
			}
			return 1;
		}
		hand->gs_float1 = 1.0f;
		if (shortburst && hand->burstbullets > 0) {
			const s32 gap = hand->gset.weaponnum == WEAPON_SHOTGUN ? 13 : 3;
			// Shots of a short burst are 3 ticks apart, 13 for the shotgun; the count restarts
			// with each shot.
			if (hand->stateframes < gap) {
				return 0;
			}
			hand->stateframes = 0;
		}
		bool more = shortburst;
		// burstbullets is raised only when the shot is made, so it still excludes this one. With
		// flag 0x2 the counts 0, 1 and 2 answer 1, 1 and 2: three shots, then the recoil.
		if (((v.flags & 0x2) && hand->burstbullets == 2) || ((v.flags & 0x1000) && hand->burstbullets == 1) ||
				((v.flags & 0x20000) && hand->burstbullets == 4)) {
			more = false;
		}
		return more ? 1 : 2;
	}
	if (v.automatic) {
		if (v.decel > 0) {
			// After release an automatic gun keeps firing at a falling rate until the spin reaches
			// 0.
			hand->gs_float1 -= g_Vars.lvupdate60f / v.decel;
			if (hand->gs_float1 > 0.0f) {
				return 1;
			}
		}
		hand->gs_float1 = 0.0f;
		return -1;
	}
	return -1;
}

// Works out how many shots this frame takes, then pays for them, marks the hand as firing and
// starts the sound. The shots themselves are made later from these fields.
void bgun0f09a6f8(struct handweaponinfo *info, s32 handnum, struct hand *hand, struct weaponfunc *func)
{
	(void)func;
	player *p = s_player();
	const FuncValues v = s_values(hand);
	hand->firing = 1;
	bool useammo = true;
	if (v.automatic) {
		const f32 rate = v.initialrpm + (v.maxrpm - v.initialrpm) * hand->gs_float1;
		// The fraction left over is carried to the next frame, so the rate holds at any frame
		// rate. At 900 rounds a minute and one tick a frame each frame adds 0.25, which makes one
		// whole shot every fourth frame.
		f32 shots = rate / 60.0f * g_Vars.lvupdate60f / 60.0f + hand->shotremainder;
		// A rate from a mod's record can be anything: keep the count a sane whole number.
		if (!(shots >= 0.0f)) {
			// NaN fails the comparison and lands here too, which keeps the cast to a whole number
			// defined.
			shots = 0.0f;
		} else if (shots > 1000.0f) {
			shots = 1000.0f;
		}
		hand->shotstotake = (s32)shots;
		hand->shotremainder = shots - (f32)hand->shotstotake;
		if (hand->shotstotake <= 0) {
			// Once a shot has been made, a frame without a whole shot does not fire.
			if (hand->stateflags & 0x10) {
				hand->firing = 0;
			} else {
				hand->shotstotake = 1; // the first shot of an attack always fires
			}
		}
	} else {
		hand->shotstotake = 1;
		useammo = hand->gset.weaponnum != WEAPON_LASER;
	}
	if (!hand->firing) {
		hand->shotstotake = 0;
	}
	hand->burstbullets += hand->shotstotake;
	if (!(v.flags & 0x2000)) {
		// With the setting on, an automatic gun flashes only on frames with an odd number of
		// shots. Flag 0x2000 leaves flashon as it was.
		hand->flashon = !(g_BgunAxMuzzleFlashes && v.automatic && hand->shotstotake % 2 == 0);
	}
	bgunStartSlide(handnum);
	hand->loadslide = 0;
	if (!hand->firing) {
		return;
	}
	// Remembers when the latest shot was made, since the recoil counts from here.
	hand->statevar1 = hand->stateframes;
	// 0x10 says that the attack has fired; 0x20 makes the last phase play the recoil.
	hand->stateflags |= 0x30;
	bgunRumble(handnum, hand->gset.weaponnum);
	if (useammo && v.slot >= 0) {
		hand->loadedammo[v.slot] -= hand->shotstotake;
		if (hand->loadedammo[v.slot] < 0) {
			// The shortfall is negative and reduces the shots: with 2 loaded and 3 wanted,
			// loadedammo becomes -1, 2 shots remain and the magazine is set to 0.
			hand->shotstotake += hand->loadedammo[v.slot];
			hand->loadedammo[v.slot] = 0;
		}
	}
	const s32 high = (v.kind >> 8) & 0xff;
	hand->attacktype = high == 2 ? 2 : 1;
	const s32 duration = gsetGetFireslotDuration(&hand->gset);
	struct hand *other = &p->hands[1 - (handnum & 1)];
	if (duration != 0) {
		// Limits the sound only; the shots are already paid for. With a duration of 6, a sound at
		// frame 100 silences this hand up to frame 106. A sound from the other hand in the same
		// frame also counts.
		if (other->lastshootframe60 == g_Vars.lvframe60 || hand->allowshootframe >= g_Vars.lvframe60) {
			return;
		}
		hand->allowshootframe = g_Vars.lvframe60 + duration;
	}
	if (hand->audiohandle2 && sndGetState(hand->audiohandle2)) {
		audioStop(hand->audiohandle2);
	}
	if (hand->audiohandle3 && sndGetState(hand->audiohandle3)) {
		audioStop(hand->audiohandle3);
	}
	const s32 sound = gsetGetSingleShootSound(&hand->gset);
	if (sound) {
		// Takes the first empty handle; with both occupied no new sound starts.
		struct sndstate **slot = !hand->audiohandle2 ? &hand->audiohandle2 : (!hand->audiohandle3 ? &hand->audiohandle3 : nullptr);
		if (slot) {
			f32 pitch = -1.0f;
			if (hand->gset.weaponnum == WEAPON_VERAVO) {
				// The pitch falls with each whole step of matmot1, from 1.0 at 0 to 0.6 at 3 and
				// above. For other weapons it stays at -1 and no pitch event is sent.
				const f32 spin = floorf(hand->matmot1) / 3.0f;
				pitch = 1.0f - 0.4f * (spin < 1.0f ? spin : 1.0f);
			}
			struct sndstate *state = sndStart(0, (s16)sound, slot, -1, -1, -1.0f, -1, -1);
			if (pitch > 0.0f) {
				s32 bits;
				// The event takes a whole number, so the float's bits are copied unchanged rather
				// than converted.
				memcpy(&bits, &pitch, sizeof(bits));
				audioPostEvent(state, 16, bits);
			}
		}
		hand->lastshootframe60 = g_Vars.lvframe60;
	}
	(void)info;
}

// [SECTION] recoil

static void s_applyRecoil(hand *h, f32 m)
{
	// Places the gun between its start pose (m is 0) and its end pose (m is 1).
	h->rotxoffset = modelTweenRotAxis(h->rotxstart, h->rotxend, m);
	h->posoffset.x = h->posstart.x + (h->posend.x - h->posstart.x) * m;
	h->posoffset.y = h->posstart.y + (h->posend.y - h->posstart.y) * m;
	h->posoffset.z = h->posstart.z + (h->posend.z - h->posstart.z) * m;
	h->useposrot = 1;
	mtx4LoadXRotation(h->rotxoffset, &h->posrotmtx);
	// The offset goes in after the rotation is loaded, since loading fills the whole matrix.
	h->posrotmtx.m[3][0] = h->posoffset.x;
	h->posrotmtx.m[3][1] = h->posoffset.y;
	h->posrotmtx.m[3][2] = h->posoffset.z;
}

s32 bgun0f09aba4(struct hand *hand, struct handweaponinfo *info, s32 handnum, struct weaponfunc *func)
{
	(void)func;
	const FuncValues v = s_values(hand);
	s32 sum = v.rise + v.fall;
	if (sum < 0) {
		sum = 0;
	}
	// Ticks since the latest shot, not since the attack began.
	const s32 f = hand->stateframes - hand->statevar1;
	const bool repress = hand->triggerreleased && hand->triggeron;
	// A fresh press counts only after the refire time, and only if the return would end before the
	// normal recoil. With rise 4, fall 12 and back 5, tick 8 qualifies (13 is below 16) but tick
	// 11 does not.
	if (repress && v.refire > 0 && f >= v.refire && v.back >= 0 && !(hand->stateflags & 0x40) && v.back + f < sum) {
		hand->stateflags |= 0x40;
		hand->statevar1 = f;
		hand->rotxstart = hand->rotxoffset;
		hand->rotxend = 0;
		hand->posend = {0, 0, 0};
		hand->posstart = hand->posoffset;
	}
	if (hand->stateflags & 0x40) {
		const s32 g = f - hand->statevar1;
		if (g >= v.back) {
			mtx4LoadIdentity(&hand->posrotmtx);
			hand->useposrot = 0;
			return 1;
		}
		s_applyRecoil(hand, v.back > 0 ? 0.5f + 0.5f * cosf((v.back - g) * k_HalfPi / v.back) : 1.0f);
	} else if (f < sum) {
		// The start pose is taken once; taking it again on later frames would chase the moving
		// gun.
		if (!(hand->stateflags & 0x80)) {
			hand->stateflags |= 0x80;
			hand->rotxstart = hand->rotxoffset;
			hand->posstart = hand->posoffset;
		}
		struct weapon *w = info->definition;
		hand->rotxend = k_Circle - v.recoilangle * k_Circle / 360.0f;
		// bgunSwivel places the aim point with a depth of 1000, so dividing by 1000 makes
		// recoildist roughly the distance the gun moves back from its aim.
		hand->posend.x = (func0f0b131c(handnum) - hand->aimpos.x) * v.recoildist / 1000.0f;
		hand->posend.y = 0;
		hand->posend.z = ((w ? w->posz : 0.0f) - hand->aimpos.z) * v.recoildist / 1000.0f;
		f32 m = 1.0f;
		// With rise 4 and fall 8, m is 0.71 at tick 2, 1 at tick 4 and 0.5 at tick 8, and the
		// movement is over at tick 12.
		if (f < v.rise) {
			m = sinf(f * k_HalfPi / v.rise);
		} else if (v.fall > 0) {
			m = 0.5f + 0.5f * cosf((f - v.rise) * k_Pi / v.fall);
		}
		s_applyRecoil(hand, m);
	}
	// After the movement the gun waits out its recovery, unless the trigger has been released and
	// pressed again. With 12 ticks of movement and 10 of recovery it ends at 22, or from 12 on
	// with a new press.
	return f >= sum && ((v.back >= 0 && repress) || f >= v.recovery + sum);
}

// Runs in phases held in stateminor: 0 waits for the animation's firing cue, 1 shoots, 2 plays the
// recoil. Phase 0 can run on into 1 in the same call, but the recoil begins on the next one.
s32 bgunTickIncAttackingShoot(struct handweaponinfo *info, s32 handnum, struct hand *hand)
{
	struct weaponfunc *func = gsetGetWeaponFunction(&hand->gset);
	if (!func) {
		return 1;
	}
	const FuncValues v = s_values(hand);
	if (hand->stateminor == 0) {
		// Only the first call of the state starts the animation and clears the counters; doing it
		// again would restart the attack.
		if (hand->statecycles == 0) {
			hand->gs_float1 = 0;
			if (func->fire_animation) {
				bgunStartAnimation(func->fire_animation, handnum, hand);
				hand->unk0cc8_01 = 1;
			}
			hand->burstbullets = 0;
		}
		if (s_cue(hand, 2)) {
			hand->stateminor = 1;
		}
		hand->matmot2 = hand->gs_float1;
	}
	if (hand->stateminor == 1) {
		const s32 d = bgun0f09a3f8(hand, func);
		weaponfunc_any_t *any = (weaponfunc_any_t *)func;
		// The vibration arrays belong to the built-in automatic record, so its own type is tested
		// before they are read. With start 1, max 3 and a spin of 0.5 the multiplier is 2 times
		// the upgrade's.
		if (((func->type >> 8) & 0xff) == 1 && (func->type & 0xff) == 1 && any->shootauto.vibrationstart &&
				any->shootauto.vibrationmax) {
			for (s32 i = 0; i < 2; i++) {
				const f32 start = any->shootauto.vibrationstart[i];
				const f32 max = any->shootauto.vibrationmax[i];
				hand->finalmult[i] = hand->upgrademult[i] * (start + (max - start) * hand->gs_float1);
			}
		}
		if (d > 0) {
			bgun0f09a6f8(info, handnum, hand, func);
		}
		if (d == 2 || d < 0) {
			hand->stateminor = 2;
		}
		hand->matmot2 = hand->gs_float1;
		// Shows at least 0.4 while the trigger is held; gs_float1, which sets the rate of fire, is
		// not changed.
		if (hand->triggeron && hand->matmot2 < 0.4f) {
			hand->matmot2 = 0.4f;
		}
		if (!hand->triggeron) {
			hand->unk0cc8_01 = 0;
		}
		if (hand->stateminor == 1) {
			return 0;
		}
		return 0;
	}
	if (hand->stateminor == 2) {
		// Without a shot, as with an empty magazine, there is no recoil to wait for.
		s32 over = (hand->stateflags & 0x20) ? bgun0f09aba4(hand, info, handnum, func) : 1;
		// The shotgun is held in the attack while animmode is 2, even after its recoil has
		// finished.
		if (hand->gset.weaponnum == WEAPON_SHOTGUN && hand->animmode == 2) {
			over = 0;
		}
		hand->matmot2 = over && !hand->triggeron ? 0.0f : hand->gs_float1;
		if (hand->gset.weaponnum == WEAPON_VERAVO) {
			hand->matmot1 = 0;
		}
		return over;
	}
	(void)v;
	return 0;
}

// [SECTION] throwing, close range, special

s32 bgunTickIncAttackingThrow(s32 handnum, struct hand *hand)
{
	player *p = s_player();
	struct weaponfunc *func = gsetGetWeaponFunction(&hand->gset);
	if (!func) {
		return 1;
	}
	const FuncValues v = s_values(hand);
	if (hand->stateminor == 0) {
		if (hand->statecycles == 0) {
			// Here the weapon itself is given up: it leaves the inventory, the previous one is
			// selected, and the attack ends without setting firing or taking a cartridge.
			if (v.flags & 0x40000) {
				invRemoveItemByNum(hand->gset.weaponnum);
				p->gunctrl.throwing = 1;
				bgunSwitchToPrevious();
				hand->primetimer60 = 0;
				return 1;
			}
			if (func->fire_animation) {
				bgunStartAnimation(func->fire_animation, handnum, hand);
				hand->unk0cc8_01 = 1;
			}
		}
		if (func->fire_animation) {
			if (!hand->triggeron) {
				hand->unk0cc8_01 = 0;
			}
			if (s_cue(hand, 2)) {
				hand->stateminor = 1;
				hand->unk0cc8_01 = 0;
			}
		} else {
			hand->stateminor = 1;
		}
		if (hand->stateminor == 0) {
			// Records how long the throw has been held so far.
			hand->primetimer60 = (s16)hand->stateframes;
			if (hand->gset.weaponnum == WEAPON_GRENADE && hand->gset.weaponfunc == 0 &&
					(s16)hand->stateframes > v.activation) {
				// Held past its fuse: it goes off in the hand.
				hand->firing = 1;
				hand->attacktype = 3;
				s_takeCartridges(p, hand, v.slot, 1);
				// Phase 55 keeps a grenade that went off in the hand out of the normal throw
				// below.
				hand->stateminor = 55;
			}
			return 0;
		}
	}
	// Reached in the same call as the cue, so the throw happens on that very frame.
	if (hand->stateminor == 1) {
		hand->firing = 1;
		hand->attacktype = 3;
		s_takeCartridges(p, hand, v.slot, 1);
		hand->stateminor = 2;
		return 0;
	}
	if (hand->stateminor == 2) {
		// A new press ends the recovery early for the remote mine's secondary function.
		if (hand->gset.weaponnum == WEAPON_REMOTEMINE && bgunIsUsingSecondaryFunction() && hand->triggerreleased &&
				hand->triggeron) {
			return 1;
		}
		// stateframes is not restarted at the throw, so the time spent waiting for the cue counts
		// towards the recovery.
		return hand->stateframes > v.recovery;
	}
	if (hand->stateminor == 55) {
		bgunResetAnim(hand);
		return hand->stateframes > v.activation + 240;
	}
	return 0;
}

s32 bgunTickIncAttackingMelee(s32 handnum, struct hand *hand)
{
	player *p = s_player();
	struct weaponfunc *func = gsetGetWeaponFunction(&hand->gset);
	if (!func) {
		return 1;
	}
	// The Reaper attacks on every call while the trigger is held and has no phases. matmot2 climbs
	// from 0.1 by 0.01 a tick, reaching 1 after about 90 ticks.
	if (hand->gset.weaponnum == WEAPON_REAPER) {
		if (hand->statecycles == 0) {
			hand->matmot2 = 0.1f;
			hand->burstbullets = 0;
		}
		hand->firing = 1;
		hand->attacktype = 4;
		hand->burstbullets++;
		if (!hand->triggeron) {
			hand->matmot2 = 0;
			return 1;
		}
		hand->matmot2 += 0.01f * g_Vars.lvupdate60f;
		if (hand->matmot2 > 1.0f) {
			hand->matmot2 = 1.0f;
		}
		return 0;
	}
	const bool anim = func->fire_animation != nullptr;
	if (hand->stateminor == 0) {
		if (hand->statecycles == 0) {
			hand->firing = 1;
			// The swing is announced as type 10 and the hit follows as type 4 at the cue. Without
			// an animation the hit replaces it in this same call.
			hand->attacktype = 10;
			if (anim) {
				bgunStartAnimation(func->fire_animation, handnum, hand);
				hand->unk0cc8_01 = 1;
			}
		}
		if (anim) {
			if (!hand->triggeron) {
				hand->unk0cc8_01 = 0;
			}
			if (!s_cue(hand, 2)) {
				return 0;
			}
			hand->unk0cc8_01 = 0;
		}
		hand->stateminor = 1;
	}
	// Stands before phase 1 so that the second hit lands in the same call as cue 3.
	if (hand->stateminor == 3) {
		if (!s_cue(hand, 3)) {
			return 0;
		}
		hand->stateminor = 1;
		hand->unk0cc8_01 = 0;
	}
	if (hand->stateminor == 1) {
		hand->firing = 1;
		hand->attacktype = 4;
		if (hand->gset.weaponnum == WEAPON_TRANQUILIZER) {
			const FuncValues v = s_values(hand);
			s_takeCartridges(p, hand, v.slot, 4);
		}
		// If cue 3 is still to come, phase 3 waits for it and strikes once more; otherwise the
		// attack goes on to its end.
		hand->stateminor = anim && !s_cue(hand, 3) ? 3 : 2;
		if (cheatIsActive(0)) {
			hand->stateminor = 2;
		}
		return 0;
	}
	if (hand->stateminor == 2) {
		// Ends once animmode leaves 2. If it does not, the attack still ends after 60 ticks.
		if (hand->animmode != 2 || (cheatIsActive(0) && hand->gset.weaponnum == WEAPON_UNARMED)) {
			return 1;
		}
		return hand->stateframes > 60;
	}
	return 0;
}

// Fires once on the first call, passing the special function's number as the attack type, then
// waits until the recovery time is over.
s32 bgunTickIncAttackingSpecial(struct hand *hand)
{
	player *p = s_player();
	const FuncValues v = s_values(hand);
	if (hand->stateminor == 0) {
		hand->stateminor = 1;
	}
	if (hand->stateminor == 1) {
		hand->firing = 1;
		hand->attacktype = v.specialfunc;
		s_takeCartridges(p, hand, v.slot, 1);
		hand->stateminor = 2;
		return 0;
	}
	return hand->stateframes > v.recovery;
}

// [SECTION] dispatcher and rumble

s32 bgunTickIncAttack(struct handweaponinfo *info, s32 handnum, struct hand *hand, s32 lvupdate)
{
	// Starts as finished, so a hand without a weapon definition or function goes back to idle
	// instead of staying in the attack state.
	s32 finished = 1;
	if (info->definition && gsetGetWeaponFunction(&hand->gset)) {
		const FuncValues v = s_values(hand);
		switch (v.kind & 0xff) {
		case 1: finished = bgunTickIncAttackingShoot(info, handnum, hand); break;
		case 2: finished = bgunTickIncAttackingThrow(handnum, hand); break;
		case 3: finished = bgunTickIncAttackingMelee(handnum, hand); break;
		case 4: finished = bgunTickIncAttackingSpecial(hand); break;
		default: finished = 1; break;
		}
	}
	if (!finished) {
		return 0;
	}
	// With the trigger still held the Reaper stays in the attack state and carries on with
	// function 1.
	if (hand->gset.weaponnum == WEAPON_REAPER && hand->triggeron) {
		hand->gset.weaponfunc = 1;
		return 0;
	}
	// Returns lvupdate only if the change to idle was accepted, otherwise 0.
	return bgunSetState(handnum, HANDSTATE_IDLE) ? lvupdate : 0;
}

void bgunRumble(s32 handnum, s32 weaponnum)
{
	// A pad number that is not filled in stays -1 and is read as absent.
	s32 pad1 = -1, pad2 = -1;
	joyGetContpadNumsForPlayer((s8)g_Vars.currentplayernum, &pad1, &pad2);
	// With a control mode below 4, or only one pad, the first pad rumbles for either hand.
	if (optionsGetControlMode(g_Vars.currentplayernum) < 4 || pad1 < 0 || pad2 < 0) {
		if (pad1 >= 0) {
			pakRumble((s8)pad1, 0.2f, 2, 4);
		}
		return;
	}
	const bool rumble1 = pakGetType((s8)pad1) == 1;
	const bool rumble2 = pakGetType((s8)pad2) == 1;
	if (rumble1 && rumble2) {
		// With two rumbling pads this weapon flag picks the pad of the firing hand, the second for
		// hand 1; without it both shake.
		if (weaponHasFlag(weaponnum, 0x1000)) {
			pakRumble((s8)(handnum == 1 ? pad2 : pad1), 0.2f, 2, 4);
		} else {
			pakRumble((s8)pad1, 0.2f, 2, 4);
			pakRumble((s8)pad2, 0.2f, 2, 4);
		}
	} else if (rumble1 || rumble2) {
		// Only one pad can rumble, so it is used whichever hand fired.
		pakRumble((s8)(rumble2 ? pad2 : pad1), 0.2f, 2, 4);
	}
}

} // extern "C"
