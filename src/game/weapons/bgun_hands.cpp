/*
 * The hands' gun animation as the hand states see it: starting command
 * lists (with their choosers), waiting on cues, resetting; the arm pitch
 * that lowers and raises a gun; the breathing and walking sway (blend keys,
 * the damped orientation and the sync drift between the hands); and the
 * weapon's part-visibility tests.
 *
 * Command lists come from mod weapon records: walks stop at the list's end
 * command or after k_MaxCmds commands, and choosers recurse at most
 * k_MaxDepth deep, so a list that includes itself cannot hang the game.
 *
 * [SECTION] command lists
 * [SECTION] arm pitch and sway
 * [SECTION] part visibility
 */
#include "game/bgun.h"

#include <math.h>

#include "bootsvc.h"
#include "loaderpool.h"
#include "game/game_096b20.h"
#include "game/player.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"
#include "bgun_tick_local.h"

namespace {

// Starting an animation here only queues it: the chooser walk settles on one play list, and the
// per-frame step bgun0f0981e8 later loads it, advances it and fires the commands it passes. Cue
// tests and that step share one measure of progress, bgun0f09815c, which counts up even when the
// animation runs backward. The sway is separate: bgun0f09d8dc moves the phase of both hands and
// draws new keys, and bgunUpdateBlend turns phase and keys into smoothed vectors. Part visibility
// ends in bgunSetPartVisible, called both by the step and by the weapon's own command lists.
constexpr s32 k_MaxCmds = 1024;
constexpr s32 k_MaxDepth = 8;
constexpr f32 k_Circle = 6.282185f;
// k_SumRest is about 1 - k_SumDamp: a sum fed a constant x settles near x / 0.0128, and
// multiplying by k_SumRest gives x back. The two must change together, or the smoothed values
// change size.
constexpr f32 k_SumDamp = 0.9872f;
constexpr f32 k_SumRest = 0.012799978f;

constexpr u8 GUNCMD_END = 0;
constexpr u8 GUNCMD_RELEASE = 3;
constexpr u8 GUNCMD_CUE = 4;
constexpr u8 GUNCMD_INCLUDE = 6;
constexpr u8 GUNCMD_RANDOM = 7;
constexpr u8 GUNCMD_PLAY = 10;

player *s_player(void)
{
	return g_Vars.currentplayer;
}

f32 s_random(void)
{
	return (f32)rngRandom() * (1.0f / 4294967296.0f);
}

void s_start(struct guncmd *cmd, s32 handnum, struct hand *hand, s32 depth)
{
	if (!cmd) {
		sysLogPrintf(LOG_WARNING,
				"BGUN.ANIM.NULL: bgunStartAnimation called with NULL cmd (handnum=%d) -- skipping; likely an "
				"unresolved INCLUDE/RANDOM animation reference in the active weapon",
				handnum);
		return;
	}
	if (depth >= k_MaxDepth) {
		sysLogPrintf(LOG_WARNING, "BGUN.ANIM: hand=%d animation choosers nested deeper than %d, ignored", handnum,
				k_MaxDepth);
		return;
	}
	const char *name = loaderPoolAnimationNameForCmds(cmd);
	const char *source = loaderPoolAnimationSourceForCmds(cmd);
	if (name && source) {
		sysLogPrintf(LOG_NOTE, "BGUN.ANIM.SOURCE: hand=%d animation=base:%s source=%s", handnum, name, source);
	}
	// A list that opens with a play command is the animation itself. Only the request is stored:
	// animmode stays 0 until bgun0f0981e8 finds animload set and loads the animation into the
	// model.
	if (cmd->type == GUNCMD_PLAY) {
		hand->animload = cmd->unk02;
		hand->animmode = 0;
		hand->unk0cc8_01 = 0;
		hand->unk0cc8_02 = 0;
		hand->incrementalreloading = 0;
		hand->unk0ce8 = cmd;
		hand->animloopcount = 0;
		hand->unk0d0e_07 = 0;
		// Lets a random chooser avoid repeating this list. bgunResetAnim leaves it alone, so the
		// memory outlasts a reset.
		hand->unk0d80 = cmd;
		return;
	}
	// One draw serves the whole list, so random entries act as rising thresholds: with entries of
	// 30 and 60, a remainder of 45 fails the first and takes the second. A draw per entry would
	// change the odds.
	const u32 r = rngRandom();
	for (s32 i = 0; i < k_MaxCmds && cmd[i].type != GUNCMD_END; i++) {
		const guncmd *c = &cmd[i];
		if ((c->type != GUNCMD_INCLUDE && c->type != GUNCMD_RANDOM) || !bgun0f098884((struct guncmd *)c, &hand->gset)) {
			continue;
		}
		struct guncmd *target = (struct guncmd *)(uintptr_t)c->unk04;
		// The list played last is passed over, whatever the draw. When no entry is taken, the walk
		// ends and the hand keeps its present animation state.
		if (c->type == GUNCMD_RANDOM && (target == hand->unk0d80 || r % 100 >= c->unk02)) {
			continue;
		}
		s_start(target, handnum, hand, depth + 1);
		return;
	}
}

} // namespace

extern "C" {

// [SECTION] command lists

s32 bgun0f098884(struct guncmd *cmd, struct gset *gset)
{
	player *p = s_player();
	const bool left = p && p->hands[1].inuse;
	// unk01 is the entry's condition: 0 holds for any hand, 1 needs the left hand in use, 2
	// accepts that or function 1, and other values never match.
	switch (cmd->unk01) {
	case 0: return 1;
	case 1: return left;
	case 2: return left || gset->weaponfunc == 1;
	default: return 0;
	}
}

void bgunStartAnimation(struct guncmd *cmds, s32 handnum, struct hand *hand)
{
	s_start(cmds, handnum, hand, 0);
}

f32 bgun0f09815c(struct hand *hand)
{
	// Progress exists only while an animation is loaded and running; a queued one still reads as
	// 0.
	if (hand->animmode != 2 || !hand->unk0ce8) {
		return 0.0f;
	}
	const f32 frame = modelGetCurAnimFrame(&hand->gunmodel);
	// A negative speed plays backward, so progress is measured from the end: frame 30 of 40 gives
	// 10. Command keys can then be compared with it in either direction.
	if ((s32)hand->unk0ce8->unk04 < 0) {
		return (f32)modelGetNumAnimFrames(&hand->gunmodel) - frame;
	}
	return frame;
}

s32 bgun0f098a44(struct hand *hand, s32 time)
{
	// Before loading, a queued animation answers 0 so the caller waits, while an idle hand answers
	// 1 so a state waiting on a cue does not hang.
	if (hand->animmode != 2) {
		return hand->animload == -1;
	}
	const guncmd *cmd = hand->unk0ce8;
	if (!cmd) {
		return 1;
	}
	s32 release = -1;
	for (s32 i = 0; i < k_MaxCmds && cmd[i].type != GUNCMD_END; i++) {
		if (cmd[i].type == GUNCMD_RELEASE) {
			// Keeps the last release key listed before the cue; its place in the list counts, not
			// its frame.
			release = cmd[i].unk02;
		} else if (cmd[i].type == GUNCMD_CUE && (s32)cmd[i].unk04 == time) {
			const f32 cur = bgun0f09815c(hand);
			// While unk0cc8_01 is set, a cue behind a release point cannot fire until progress has
			// passed that point.
			if (hand->unk0cc8_01 && release >= 0 && (f32)release >= cur) {
				return 0;
			}
			// Looks one step ahead: at progress 18 with an increment of 2, a cue keyed at 20
			// already counts as reached.
			return cur + (f32)hand->animframeinc >= (f32)cmd[i].unk02;
		}
	}
	// A cue that the list does not contain counts as reached, so no caller waits for it forever.
	return 1;
}

s32 bgunIsAnimBusy(struct hand *hand)
{
	// A start leaves animmode at 0, so this turns true only after bgun0f0981e8 has loaded the
	// queued animation.
	return hand->animmode != 0;
}

void bgunResetAnim(struct hand *hand)
{
	hand->animload = -1;
	hand->animmode = 0;
	hand->unk0cc8_01 = 0;
	hand->unk0cc8_02 = 0;
	hand->incrementalreloading = 0;
	hand->unk0ce8 = nullptr;
	hand->animloopcount = 0;
	hand->unk0d0e_07 = 0;
}

void bgunInitHandAnims(void)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	for (auto &h : p->hands) {
		h.gangstarot = 0;
		h.state = HANDSTATE_IDLE;
		h.animload = -1;
		h.animmode = 0;
		animInit(&h.anim);
		// Gun and hand models share one anim, so advancing it through the gun model moves both
		// together.
		h.gunmodel.anim = &h.anim;
		h.handmodel.anim = &h.anim;
	}
	if (bgunIsPlayer0()) {
		sysLogPrintf(LOG_NOTE,
				"LOG.WPN.DIAG: bgunInitHandAnims player=0 R(state=%d animmode=%d animload=%d) L(state=%d animmode=%d "
				"animload=%d)",
				p->hands[0].state, p->hands[0].animmode, p->hands[0].animload, p->hands[1].state,
				p->hands[1].animmode, p->hands[1].animload);
	}
}

// [SECTION] arm pitch and sway

void bgunSetArmPitch(struct hand *hand, f32 angle)
{
	hand->useposrot = 1;
	mtx4LoadXRotation(angle, &hand->posrotmtx);
	hand->posrotmtx.m[3][0] = 0.0f;
	// The offset goes with the rotation: angle 0 adds nothing, while a quarter turn in radians
	// gives -80 in y and 15 in z.
	hand->posrotmtx.m[3][1] = -80.0f * (1.0f - cosf(angle));
	hand->posrotmtx.m[3][2] = 15.0f * sinf(angle);
}

void bgunCalculateBlend(s32 handnum)
{
	player *p = s_player();
	if (!p || handnum < 0 || handnum > 1) {
		return;
	}
	hand *h = &p->hands[handnum];
	struct weapon *w = weaponFindById(h->gset.weaponnum);
	const f32 sway = w ? w->sway : 1.0f;
	// The keys form a ring of four. With curblendpos at 1, slot 3 is rewritten and curblendpos
	// becomes 2; bgunUpdateBlend then reads slots 1, 2, 3, 0, with the new key third.
	const s32 k = (h->curblendpos + 2) & 3;
	h->curblendpos = (h->curblendpos + 1) & 3;
	h->blendlook[k].x = (s_random() - 0.5f) * 0.08f * sway;
	h->blendlook[k].y = (s_random() - 0.5f) * 0.1f * sway;
	h->blendlook[k].z = -1.0f;
	h->blendup[k].x = (s_random() - 0.5f) * 0.1f * sway;
	h->blendup[k].y = 1.0f;
	h->blendup[k].z = (s_random() - 0.5f) * 0.1f * sway;
	h->blendpos[k].x = 1.5f + 0.75f * s_random();
	h->blendpos[k].y = (s_random() + 2.0f) * h->blendscale1;
	h->blendpos[k].z = (s_random() - 0.5f) * 2.5f;
	// sideflag runs 1, 2, -1, -2 and round again, giving two keys on one side and then two on the
	// other. Height changes sign at each key through blendscale1, so it swings twice as often as
	// the side.
	if (h->sideflag < 0) {
		h->blendpos[k].x = -h->blendpos[k].x;
		h->sideflag = h->sideflag == -2 ? 1 : -2;
	} else {
		h->sideflag = h->sideflag == 2 ? -1 : 2;
	}
	h->blendscale1 = -h->blendscale1;
}

void bgunUpdateBlend(struct hand *hand, s32 handnum)
{
	(void)handnum;
	player *p = s_player();
	const s32 b = hand->curblendpos + 3; // curblendpos - 1, kept non-negative
	coord pos, look, up;
	func0f096b70(&hand->blendpos[b & 3], &hand->blendpos[(b + 1) & 3], &hand->blendpos[(b + 2) & 3],
			&hand->blendpos[(b + 3) & 3], hand->dampt, &pos);
	func0f096b70(&hand->blendlook[b & 3], &hand->blendlook[(b + 1) & 3], &hand->blendlook[(b + 2) & 3],
			&hand->blendlook[(b + 3) & 3], hand->dampt, &look);
	func0f096b70(&hand->blendup[b & 3], &hand->blendup[(b + 1) & 3], &hand->blendup[(b + 2) & 3],
			&hand->blendup[(b + 3) & 3], hand->dampt, &up);
	// The amplitude scales only the blended sway. The offsets for turning and the hand's xshift
	// are added afterwards, so they keep their size when the sway is small.
	pos.x = pos.x * p->gunposamplitude + hand->adjustdamp.x + hand->xshift;
	pos.y = pos.y * p->gunposamplitude + hand->adjustdamp.y;
	pos.z *= p->gunposamplitude;
	// Running once per lvupdate240 tick makes the smoothing follow game time, not frame count;
	// with zero ticks the sums hold still.
	for (s32 i = 0; i < g_Vars.lvupdate240; i++) {
		hand->damppossum.x = k_SumDamp * hand->damppossum.x + pos.x;
		hand->damppossum.y = k_SumDamp * hand->damppossum.y + pos.y;
		hand->damppossum.z = k_SumDamp * hand->damppossum.z + pos.z;
		hand->damplooksum.x = k_SumDamp * hand->damplooksum.x + look.x;
		hand->damplooksum.y = k_SumDamp * hand->damplooksum.y + look.y;
		hand->damplooksum.z = k_SumDamp * hand->damplooksum.z + look.z;
		hand->dampupsum.x = k_SumDamp * hand->dampupsum.x + up.x;
		hand->dampupsum.y = k_SumDamp * hand->dampupsum.y + up.y;
		hand->dampupsum.z = k_SumDamp * hand->dampupsum.z + up.z;
	}
	// Position is doubled on top of the normal scaling, so a steady input of 1 settles at 2, while
	// look and up settle at their input.
	hand->damppos.x = 2.0f * k_SumRest * hand->damppossum.x;
	hand->damppos.y = 2.0f * k_SumRest * hand->damppossum.y;
	hand->damppos.z = 2.0f * k_SumRest * hand->damppossum.z;
	hand->damplook.x = k_SumRest * hand->damplooksum.x;
	hand->damplook.y = k_SumRest * hand->damplooksum.y;
	hand->damplook.z = k_SumRest * hand->damplooksum.z;
	hand->dampup.x = k_SumRest * hand->dampupsum.x;
	hand->dampup.y = k_SumRest * hand->dampupsum.y;
	hand->dampup.z = k_SumRest * hand->dampupsum.z;
}

void bgun0f09d8dc(f32 breathing, f32 alpha, f32 beta, f32 gamma, f32 delta)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	f32 amp = 0.1f;
	if (alpha > 0.8f) {
		amp = 1.0f;
	} else if (alpha > 0.1f) {
		// Rises from 0.2 just above alpha 0.1 to 1.0 at 0.8, where the cosine's angle reaches a
		// quarter circle; alpha 0.45 gives about 0.43.
		amp = 0.2f + 0.8f * (1.0f - cosf((alpha - 0.1f) * k_Circle / 2.8f));
	}
	// The crouch of the movement code: the lower of the chosen and the automatic one, 2 standing.
	const s32 crouch = p->crouchpos < p->autocrouchpos ? p->crouchpos : p->autocrouchpos;
	if (crouch != 2 && amp < 0.3f * p->varekbreathing) {
		amp = 0.3f * p->varekbreathing;
	}
	if (amp < fabsf(beta) * 0.5f) {
		amp = fabsf(beta) * 0.5f;
	}
	for (s32 i = 0; i < g_Vars.lvupdate240; i++) {
		p->gunampsum = k_SumDamp * p->gunampsum + amp;
	}
	p->gunposamplitude = k_SumRest * p->gunampsum;

	if (breathing < fabsf(beta) / 60.0f) {
		breathing = fabsf(beta) / 60.0f;
	}
	for (s32 i = 0; i < g_Vars.lvupdate240; i++) {
		p->cyclesum = k_SumDamp * p->cyclesum + breathing;
	}
	// The phase advance in key intervals: a settled breathing of 0.02 with lvupdate60freal at 1
	// needs 50 frames to go from one key to the next.
	const f32 step = k_SumRest * p->cyclesum * g_Vars.lvupdate60freal;

	hand *r = &p->hands[0];
	hand *l = &p->hands[1];
	f32 rt = r->dampt + step;
	for (s32 i = 0; i < 64 && rt >= 1.0f; i++) {
		bgunCalculateBlend(0);
		rt -= 1.0f;
		// Counts the keys the right hand has passed and the left has not; the left loop below pays
		// them back.
		p->syncoffset++;
	}
	p->synccount += g_Vars.lvupdate60freal;
	if (p->synccount > 60.0f) {
		p->synccount = 0;
		p->syncchange = (s_random() - 0.5f) * 0.2f / 60.0f;
	}
	// The left hand's phase moves by step plus syncchange, so drift is applied only when that sum
	// is positive. Otherwise the left sway could run backward while the right barely moves.
	if (step + p->syncchange > 0.0f) {
		p->gunsync += p->syncchange;
	}
	if (p->gunsync < -0.5f) {
		p->gunsync = -0.5f;
	} else if (p->gunsync > 0.5f) {
		p->gunsync = 0.5f;
	}
	// Keeps the hands at least a tenth of a key apart by jumping over the middle: drifting down
	// from 0.1 to 0.099 lands on -0.1, and rising from -0.1 lands on 0.1.
	if (p->gunsync > -0.1f && p->gunsync < 0.1f) {
		p->gunsync = p->gunsync > 0.0f ? -0.1f : 0.1f;
	}
	// The left phase is derived from the right, not accumulated. If the right passes a key and
	// keeps 0.05, an offset of 1 and a gunsync of 0.1 give 1.15: the left passes its key too and
	// keeps 0.15. This must follow the right hand's loop.
	f32 lt = (f32)p->syncoffset + rt + p->gunsync;
	for (s32 i = 0; i < 64 && lt >= 1.0f; i++) {
		bgunCalculateBlend(1);
		lt -= 1.0f;
		p->syncoffset--;
	}
	r->dampt = rt;
	l->dampt = lt;
	for (auto &h : p->hands) {
		h.adjustdamp.x = -1.75f * gamma - 0.8f * delta;
		h.adjustdamp.y = -2.0f * beta;
	}
}

// [SECTION] the per-frame animation step

void bgun0f0981e8(struct hand *hand, struct modeldef *modeldef)
{
	player *p = s_player();
	const s32 handnum = p && hand == &p->hands[1] ? 1 : 0;
	hand->unk0cc8_04 = 0;
	model *m = &hand->gunmodel;
	// Ends the animation one step after it reached the last frame, before anything newly queued is
	// loaded.
	if (hand->animmode == 2 && m->anim && bgun0f09815c(hand) >= (f32)(modelGetNumAnimFrames(m) - 1)) {
		hand->animmode = 0;
	}
	if (hand->animload == -1 && hand->animmode != 2) {
		return;
	}
	if (!m->anim || !hand->unk0ce8) {
		return;
	}
	if (hand->gangstarot > 0) {
		hand->animframeinc = 0;
	}
	guncmd *list = hand->unk0ce8;
	if (hand->animload != -1) {
		// The speed is signed and in ten-thousandths: 5000 plays at half speed, and a negative
		// value plays backward, which is why the model is then set to its end.
		f32 speed = (f32)(s32)list[0].unk04 / 10000.0f;
		if (hand->unk0d0e_07 && p && p->hands[1].inuse) {
			speed *= 0.7f + 0.77f * s_random();
		}
		modelSetAnimation(m, (s16)hand->animload, 0, 0, speed, 0);
		if (speed < 0) {
			modelSetAnimFrame(m, (f32)modelGetNumAnimFrames(m));
		}
		hand->animload = -1;
		hand->animmode = 2;
	}
	if (hand->unk0cc8_02) {
		hand->animframeinc = 0; // the equip animation waits at its first frame while the gun is raised
	}
	const f32 cur = bgun0f09815c(hand);
	s32 from = (s32)cur;
	// Commands fire on the interval after from, up to and including to. Moving from back to -1
	// lets those keyed at frame 0 fire on the first step that advances.
	if (from == 0 && cur + hand->animframeinc > 0) {
		from = -1;
	}
	s32 to = (s32)(cur + hand->animframeinc);
	// The latest show or hide command per part decides; parts are collected as they come.
	s32 parts[32], partkey[32], partshow[32];
	s32 nparts = 0;
	for (s32 i = 0; i < k_MaxCmds && list[i].type != GUNCMD_END; i++) {
		const guncmd *c = &list[i];
		const s32 key = c->unk02;
		// Walks show and hide commands from the start of the list, not just those newly passed, so
		// the parts are right again after a loop jumps back. On equal keys the later entry wins.
		if ((c->type == 1 || c->type == 2) && key <= to) {
			const s32 part = (s32)c->unk04;
			s32 j = 0;
			while (j < nparts && parts[j] != part) {
				j++;
			}
			if (j == nparts && nparts < 32) {
				parts[nparts] = part;
				partkey[nparts] = -1000000;
				nparts++;
			}
			if (j < nparts && key >= partkey[j]) {
				partkey[j] = key;
				partshow[j] = c->type == 1;
			}
		} else if (c->type == GUNCMD_RELEASE && hand->unk0cc8_01 && from < key && key <= to) {
			// Holds the animation short of the release key while unk0cc8_01 is set, halving the
			// remaining distance. From 10 towards key 16 the increments are 3, 1, 1 and then 0, so
			// it waits at 15. to shrinks as well, so later entries see the shorter step.
			hand->animframeinc = (s32)((key - cur) / 2);
			to = from + hand->animframeinc;
		} else if (c->type == 8 && hand->incrementalreloading && from < key && key <= to) {
			const s32 loopstart = (s32)c->unk04;
			if (loopstart >= key) {
				continue; // a loop that does not go back would divide by zero below
			}
			hand->animframeinc = 0;
			// Carries the overshoot into the loop: start 20, key 29 and to 31 give 20 + 2 % 10 =
			// 22. The increment is cleared because the frame is set directly.
			const s32 frame = loopstart + (to - key) % (key - loopstart + 1);
			modelSetAnimFrame(m, (f32)frame);
			hand->animloopcount++;
			to = frame;
		}
	}
	for (s32 j = 0; j < nparts; j++) {
		bgunSetPartVisible((s16)parts[j], partshow[j], hand, modeldef);
	}
	modelTickAnim(m, hand->animframeinc, 1);
	const s32 now = (s32)bgun0f09815c(hand);
	f32 soundspeed = -1.0f;
	// After a jump back, progress is normally below from, so no sound or count fires for that
	// step.
	if (from < now) {
		for (s32 i = 0; i < k_MaxCmds && list[i].type != GUNCMD_END; i++) {
			const guncmd *c = &list[i];
			if (!(from < c->unk02 && c->unk02 <= now)) {
				continue;
			}
			if (c->type == 9) {
				hand->unk0cc8_04 = (hand->unk0cc8_04 + 1) & 7;
			} else if (c->type == 11) {
				// Sets the speed, in thousandths, of the next sound passed in this same step; it
				// is dropped after one sound.
				soundspeed = (f32)(s32)c->unk04 / 1000.0f;
			} else if (c->type == 5) {
				// Through the ordinary start, which reaches the same player at this volume, pan and speed.
				sndStart(0, (s16)c->unk04, nullptr, 0x7fff, 64, soundspeed > 0 ? soundspeed : 1.0f, -1, -1);
				soundspeed = -1.0f;
			}
		}
	}
	(void)handnum;
}

// [SECTION] part visibility

s32 bgunTestGunVisCommand(struct gunviscmd *cmd, struct hand *hand)
{
	player *p = s_player();
	switch (cmd->type) {
	case 4: return cmd->param < 32 && ((hand->gset.unk0639 >> cmd->param) & 1);
	case 5: return p && hand == &p->hands[1];
	case 6: return p && hand == &p->hands[0];
	default: return 1;
	}
}

} // extern "C"

extern "C" {

void bgunSetPartVisible(s16 partnum, s32 visible, struct hand *hand, struct modeldef *modeldef)
{
	player *p = s_player();
	u32 *words = hand->unk0a6c;
	// These two parts belong to the hand model, so both the definition and the array of visibility
	// words are switched.
	if (partnum == 53 || partnum == 54) {
		modeldef = p ? p->gunctrl.handmodeldef : nullptr;
		words = hand->handsavedata;
	}
	if (!modeldef) {
		return;
	}
	modelnode *node = modelGetPart(modeldef, partnum);
	if (!node || !node->rodata) {
		return;
	}
	const u32 word = node->rodata->toggle.rwdataindex;
	// The index comes from model data; the limit keeps the write within the words, and a part
	// beyond it is ignored.
	if (word < 32) {
		words[word] = visible ? 1 : 0;
	}
}

void bgunExecuteGunVisCommands(struct hand *hand, struct modeldef *modeldef, struct gunviscmd *cmd)
{
	if (!cmd) {
		return;
	}
	for (s32 i = 0; i < k_MaxCmds; i++) {
		const s32 test = bgunTestGunVisCommand(&cmd[i], hand);
		switch (cmd[i].op) {
		case 0: if (test) { bgunSetPartVisible((s16)cmd[i].partnum, 1, hand, modeldef); } break;
		case 1: if (test) { bgunSetPartVisible((s16)cmd[i].partnum, 0, hand, modeldef); } break;
		// Op 3 writes the part either way, whereas ops 0 and 1 leave it as it was when the test
		// fails.
		case 3: bgunSetPartVisible((s16)cmd[i].partnum, test, hand, modeldef); break;
		default: break;
		}
		// The end is looked for in the next entry, so a list must hold at least one command, and
		// the first runs whatever its type.
		if (cmd[i + 1].type == 0) {
			break;
		}
	}
}

void bgun0f098030(struct hand *hand, struct modeldef *modeldef)
{
	struct weapon *w = weaponFindById(hand->gset.weaponnum);
	if (!w) {
		return;
	}
	bgunExecuteGunVisCommands(hand, modeldef, w->gunviscmds);
	// Written after the weapon's own commands, so this and the round parts below override them.
	bgunSetPartVisible(66, 0, hand, modeldef);
	for (s32 slot = 0; slot < 2; slot++) {
		inventory_ammo *a = w->ammos[slot];
		if (!a || !(a->flags & 0x8)) {
			continue;
		}
		for (s32 j = 0; j < hand->clipsizes[slot] && j < 100; j++) {
			// One part per round: with 3 loaded of 8, parts 100 to 102 show and 103 to 107 are
			// hidden. If both slots are flagged, slot 1 overwrites the same parts.
			bgunSetPartVisible((s16)(100 + j), j < hand->loadedammo[slot], hand, modeldef);
		}
	}
}

} // extern "C"
