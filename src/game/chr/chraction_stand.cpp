/*
 * Standing, kneeling and scripted animations, and the two ways a character
 * turns: chrTurn (a fixed step per 60th towards its entity, used while the
 * turn animation plays) and func0f043f2c (eased turning with inertia
 * towards a point, used while running).
 *
 * Every action start stops firing first. When the model is still merging
 * its previous animation the action's state is set at once and
 * CHRH_NEEDANIM defers the animation choice to the first tick after the
 * merge has ended.
 *
 * A stand off screen checks now and then whether it faces a wall (every
 * wallcount frames of accumulated sleep) and turns away from it; on
 * screen the check never advances.
 *
 * Index:
 *   [SECTION] helpers
 *   [SECTION] standing
 *   [SECTION] the wall check and the stand tick
 *   [SECTION] kneeling
 *   [SECTION] scripted animations
 *   [SECTION] turning
 */
#include <math.h>

#include "chraction_local.h"
#include "game/chraction.h"
#include "game/chrspecial.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propmotion.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"

namespace {

// Spacing of the eight probe directions and of the headings that s_wallCheck can choose.
constexpr f32 EIGHTH_TURN = CHR_TURN / 8;
constexpr f32 PI_F = 3.1415927f;

s32 s_randomFlip()
{
	return (s32)(rngRandom() % 2);
}

// Leaves mergetime alone, so each caller stores its own. Anything a caller wants set, such as
// prestand or checkfacingwall, must be written after this call.
void s_clearStandFields(chrdata *chr)
{
	chr->act_stand.prestand = 0;
	chr->act_stand.flags = 0;
	chr->act_stand.entityid = 0;
	chr->act_stand.reaim = 0;
	// chrTurn returns at once when given 2, so no turn runs until chrTickStand sets 1.
	chr->act_stand.turning = 2;
	chr->act_stand.checkfacingwall = 0;
	// Starts between 180 and 299. Only chrTickStand lowers it, by the sleep it has just set.
	chr->act_stand.wallcount = 180 + (s32)(rngRandom() % 120);
	chr->act_stand.playwalkanim = 0;
}

/* The turn animation: human with one two-handed gun ANIM_0028 (flipped for the left hand), other humans
 * ANIM_006B, Zozevo ANIM_0392 (random flips). */
void s_playTurnAnimation(chrdata *chr)
{
	s16 animnum;
	s32 flip;
	s32 left;
	if (chr->race == RACE_HUMAN) {
		if (chrHoldsOneTwoHandedGun(chr, &left)) {
			animnum = ANIM_0028;
			flip = left;
		} else {
			animnum = ANIM_006B;
			flip = s_randomFlip();
		}
	} else if (chr->race == RACE_ZOZEVO) {
		animnum = ANIM_0392;
		flip = s_randomFlip();
	} else {
		return;
	}
	modelSetAnimation(chr->model, animnum, flip, 0, 0.5f, 16);
	// Frames count from 0, so 40 frames end at 39. chrTickStand passes the same last frame to
	// chrTurn, which ends the turn there.
	modelSetAnimEndFrame(chr->model, (f32)(modelGetNumAnimFrames(chr->model) - 1));
}

} // namespace

extern "C" {

f32 chrWrapAngle(f32 angle)
{
	while (angle >= CHR_TURN) {
		angle -= CHR_TURN;
	}
	while (angle < 0) {
		angle += CHR_TURN;
	}
	return angle;
}


// [SECTION] helpers

s32 chrHoldsOneTwoHandedGun(chrdata *chr, s32 *left)
{
	prop *right = chr->weapons_held[0];
	prop *lefthand = chr->weapons_held[1];
	*left = lefthand && !right;
	// Both hands full or both empty gives 0. *left is already written by then, so callers may pass
	// an uninitialised variable.
	if ((right != nullptr) == (lefthand != nullptr)) {
		return 0;
	}
	return !weaponIsOneHanded(right) && !weaponIsOneHanded(lefthand);
}

// Falls back to 1, a neutral factor, so turn rates scaled by it still work for a model without an
// animation.
f32 chrGetPlaySpeed(chrdata *chr)
{
	return chr->model && chr->model->anim ? chr->model->anim->playspeed : 1;
}

s32 chrAnimReachedEnd(chrdata *chr)
{
	model *m = chr->model;
	if (!m || !m->anim) {
		return 0;
	}
	const f32 frame = modelGetCurAnimFrame(m);
	if (m->anim->speed < 0) {
		// Played backwards, the animation ends on reaching a lower frame. With endframe 30 it ends
		// at 30 or below; a negative endframe means frame 0.
		return frame <= (m->anim->endframe >= 0 ? m->anim->endframe : 0);
	}
	return frame >= modelGetAnimEndFrame(m);
}

// Gate at the top of the action ticks: 0 means the old merge still runs and the caller must do
// nothing more. The animation is picked by the actiontype of this moment, so an action that
// replaced the one which set the flag gets its own animation.
s32 chrTakeNeedAnim(chrdata *chr)
{
	if (!(chr->hidden & CHRH_NEEDANIM)) {
		return 1;
	}
	if (modelIsAnimMerging(chr->model)) {
		return 0;
	}
	switch (chr->actiontype) {
	case ACT_STAND: chrChooseStandAnimation(chr, chr->act_stand.mergetime); break;
	case ACT_KNEEL: chrKneelChooseAnimation(chr); break;
	case ACT_ANIM: chrStartAnimNow(chr); break;
	case ACT_SURRENDER: chrSurrenderChooseAnimation(chr); break;
	case ACT_SURPRISED: chrSurprisedChooseAnimation(chr); break;
	case ACT_SIDESTEP: chrSidestepChooseAnimation(chr); break;
	case ACT_JUMPOUT: chrJumpOutChooseAnimation(chr); break;
	case ACT_RUNPOS: chrRunPosChooseAnimation(chr); break;
	case ACT_GOPOS: chrGoPosChooseAnimation(chr); break;
	case ACT_PATROL: chrPatrolChooseAnimation(chr); break;
	case ACT_ATTACK:
	case ACT_ATTACKAMOUNT: chrAttackStartAnimation(chr); break;
	case ACT_ATTACKWALK: chrAttackWalkChooseAnimation(chr); break;
	case ACT_ATTACKROLL: chrAttackRollChooseAnimation(chr); break;
	case ACT_STARTALARM: chrStartAlarmChooseAnimation(chr); break;
	case ACT_THROWGRENADE: chrThrowGrenadeChooseAnimation(chr); break;
	default: break;
	}
	// Cleared for action types without a chooser too, so the flag can't hold up their later ticks.
	chr->hidden &= ~CHRH_NEEDANIM;
	return 1;
}

// Only the flag is remembered, not the function. The actiontype must therefore be set before this
// call, and chrTakeNeedAnim must map it to the same chooser.
void chrAnimateNowOrLater(chrdata *chr, void (*choose)(chrdata *chr))
{
	if (chr->model && modelIsAnimMerging(chr->model)) {
		chr->hidden |= CHRH_NEEDANIM;
	} else {
		choose(chr);
		chr->hidden &= ~CHRH_NEEDANIM;
	}
}

// [SECTION] standing

void func0f02e9a0(chrdata *chr, f32 mergetime)
{
	chrStopFiring(chr);
	chr->actiontype = ACT_STAND;
	s_clearStandFields(chr);
	// Kept because a deferred choice reads it back in chrTakeNeedAnim, when the argument is long
	// gone.
	chr->act_stand.mergetime = mergetime;

	if (chr->model && chr->model->anim) {
		const f32 playspeed = chrGetPlaySpeed(chr);
		// A stopped model keeps the merge time itself.
		f32 sleep = playspeed == 1 || playspeed == 0 ? mergetime : mergetime / playspeed;
		// Capped to fit the signed byte. A merge time of 16 at play speed 0.5 gives 32; at 0.1 it
		// would give 160 and becomes 127.
		chr->sleep = (s8)(sleep > 127 ? 127 : sleep);
		// A character with aibot is never deferred: chrChooseStandAnimation sets no animation for
		// it, so there is nothing to wait for.
		if (modelIsAnimMerging(chr->model) && !chr->aibot) {
			chr->hidden |= CHRH_NEEDANIM;
		} else {
			chrChooseStandAnimation(chr, mergetime);
			chr->hidden &= ~CHRH_NEEDANIM;
		}
	} else {
		chr->sleep = (s8)(mergetime > 127 ? 127 : mergetime);
		chr->hidden &= ~CHRH_NEEDANIM;
		sysLogPrintf(LOG_VERBOSE, "CHR: static model has no animation controller for chrnum=%d action=stand",
				chr->chrnum);
	}
}

void func0f02ed28(chrdata *chr, f32 mergetime)
{
	func0f02e9a0(chr, mergetime);
	// Must follow the call above, which clears the field.
	chr->act_stand.checkfacingwall = 1;
}

void chrStand(chrdata *chr)
{
	if (chr->race == RACE_EYESPY) {
		return;
	}
	chrStopFiring(chr);

	if (chr->race == RACE_HUMAN && chr->actiontype == ACT_KNEEL) {
		chr->actiontype = ACT_STAND;
		s_clearStandFields(chr);
		// Makes chrTickStand wait for the end of the rising animation before it chooses a standing
		// one. Sleep stays 0 so that the end is noticed promptly.
		chr->act_stand.prestand = 1;
		chr->act_stand.mergetime = 16;
		chr->sleep = 0;
		if (!chr->aibot && chr->model) {
			const s32 flip = modelIsFlipped(chr->model);
			const f32 speed = chrGetRangedSpeed(chr, 0.5f, 0.8f);
			// Rising plays the later frames of the animation used for kneeling, with the same
			// flip, so the pose carries on from the knee the character is on.
			if (modelGetAnimNum(chr->model) == ANIM_KNEEL_SHOOT_RIGHT_HAND) {
				modelSetAnimation(chr->model, ANIM_KNEEL_SHOOT_RIGHT_HAND, flip, 109, speed, 16);
				modelSetAnimEndFrame(chr->model, 140);
			} else {
				modelSetAnimation(chr->model, ANIM_KNEEL_TWO_HANDED_GUN, flip, 120, speed, 16);
				modelSetAnimEndFrame(chr->model, 151);
			}
		}
		return;
	}

	func0f02e9a0(chr, 16);
}

void chrStop(chrdata *chr)
{
	chrStand(chr);
	chr->act_stand.checkfacingwall = 1;
}

s32 chrTryStop(chrdata *chr)
{
	// chrStand ignores this race, so the stand is started directly, with no merge and without
	// asking whether the character is ready for orders.
	if (chr->race == RACE_EYESPY) {
		func0f02e9a0(chr, 0);
		return 1;
	}
	if (!chrIsReadyForOrders(chr)) {
		return 0;
	}
	chrStop(chr);
	return 1;
}

// Only records what to face; chrTickStand does the turning. A return of 1 means the order was
// accepted, not that the character already faces the target.
s32 chrFaceEntity(chrdata *chr, u32 attackflags, u32 entityid)
{
	if (!chrIsReadyForOrders(chr)) {
		return 0;
	}
	if (chr->actiontype != ACT_STAND) {
		chrStand(chr);
	}
	// Repeating the order in force changes nothing, so a list may issue it every tick without
	// restarting a turn under way.
	if (chr->act_stand.flags == (s32)attackflags && chr->act_stand.entityid == (s32)entityid) {
		return 1;
	}
	chr->act_stand.flags = (s32)attackflags;
	chr->act_stand.entityid = (s32)entityid;
	chr->act_stand.reaim = 0;
	chr->act_stand.checkfacingwall = 0;
	if (attackflags == 512 && entityid == 1) {
		// Widens the facing error chrTickStand tolerates before it starts a turn. It stays set
		// until the stand fields are next cleared.
		chr->act_stand.playwalkanim = 1;
		chr->act_stand.entityid = 0;
	}
	return 1;
}

void chrChooseStandAnimation(chrdata *chr, f32 mergetime)
{
	// A travelling character can come through here too. Its flag is set before the early return
	// below, so it's recorded even when no animation can be played.
	if (chr->actiontype == ACT_GOPOS) {
		chr->act_gopos.flags |= 0x20;
	}
	model *m = chr->model;
	if (chr->aibot || !m || !m->anim) {
		return;
	}

	switch (chr->race) {
	case RACE_HUMAN: {
		const s16 cur = modelGetAnimNum(m);
		s32 left;
		// A character on the ground must get up first. chrTickStand watches for the end of that
		// animation and then calls this method again for the standing one.
		if (cur == ANIM_SNIPING_GETDOWN || cur == ANIM_SNIPING_ONGROUND || cur == ANIM_SNIPING_GETUP) {
			modelSetAnimation(m, ANIM_SNIPING_GETUP, modelIsFlipped(m), -1, chrGetRangedSpeed(chr, 0.5f, 0.8f),
					16);
		} else if (chrHoldsOneTwoHandedGun(chr, &left)) {
			modelSetAnimation(m, ANIM_TWO_GUN_HOLD, left, 0, 0.25f, mergetime);
			modelSetAnimLooping(m, 0, 16);
			modelSetAnimEndFrame(m, 120);
		} else {
			modelSetAnimation(m, ANIM_006A, s_randomFlip(), 0, 0.25f, mergetime);
			modelSetAnimLooping(m, 0, 16);
		}
		break;
	}
	case RACE_ZOZEVO:
		modelSetAnimation(m, ANIM_00C0, s_randomFlip(), 0, 0.5f, mergetime);
		break;
	case RACE_DRZUDEDO:
		modelSetAnimation(m, ANIM_013E, 0, 0, 0.5f, mergetime);
		break;
	case RACE_EYESPY:
		// Speed 0 holds the first frame.
		modelSetAnimation(m, ANIM_013E, 0, 0, 0, mergetime);
		break;
	case RACE_ROBOT:
		modelSetAnimation(m, ANIM_0237, 0, 0, 0.5f, mergetime);
		break;
	default:
		break;
	}
}

// [SECTION] the wall check and the stand tick

/* Measures the free distance in eight directions around the facing and turns away from a near wall. */
static void s_wallCheck(chrdata *chr)
{
	const f32 theta = chrGetInverseTheta(chr);
	f32 d[8];
	for (s32 i = 0; i < 8; i++) {
		d[i] = func0f02e550(chr->prop, chrWrapAngle(theta + (f32)(i + 1) * EIGHTH_TURN), 1000, 0x20, 0, 1);
	}

	// Becomes the probe indices sorted by distance: order[0] is the nearest obstacle, order[7] the
	// farthest. The distances themselves stay in place.
	s32 order[8];
	for (s32 i = 0; i < 8; i++) {
		order[i] = i;
	}
	for (s32 i = 0; i < 7; i++) {
		for (s32 j = i + 1; j < 8; j++) {
			if (d[order[j]] < d[order[i]]) {
				const s32 t = order[i];
				order[i] = order[j];
				order[j] = t;
			}
		}
	}

	if (d[0] >= 490) {
		chr->act_stand.checkfacingwall = 0;
		return;
	}

	s32 slot;
	// The fifth shortest distance is under 200, so at least five of the eight directions are
	// cramped: take the roomiest one.
	if (d[order[4]] < 200) {
		slot = 7;
	} else if (order[0] != 0 && order[1] != 0 && order[2] != 0) {
		// Index 0 isn't among the three nearest here. Excluding the three farthest as well leaves
		// it fourth or fifth, and only then, with index 1 or 7 nearest, does the character turn.
		if ((order[0] == 1 || order[0] == 7) && order[5] != 0 && order[6] != 0 && order[7] != 0) {
			slot = 5 + (s32)(rngRandom() % 3);
		} else {
			chr->act_stand.checkfacingwall = 0;
			return;
		}
	} else if (order[3] == 4 || order[4] == 4) {
		// One time in three the slot holding index 4 is taken, which is half a turn from the
		// current facing. Otherwise one of the three farthest is drawn.
		if (rngRandom() % 3 == 0) {
			slot = order[3] == 4 ? 3 : 4;
		} else {
			slot = 5 + (s32)(rngRandom() % 3);
		}
	} else {
		slot = 5 + (s32)(rngRandom() % 3);
	}

	const f32 facing = chrWrapAngle(theta + (f32)order[slot] * EIGHTH_TURN);
	// The heading travels as a whole number in the entity id: 2.0 radians becomes 20864. Flag 16
	// is the 0x10 that chrTickStand tests to drop the target once it is faced.
	chrFaceEntity(chr, 16, (u32)(s32)(facing * 10432.039f));
}

void chrTickStand(chrdata *chr)
{
	if (!chrTakeNeedAnim(chr)) {
		return;
	}
	model *m = chr->model;

	// Stands before the sleep test, so the end of getting up is seen even while sleep is still
	// running down.
	if (m && modelGetAnimNum(m) == ANIM_SNIPING_GETUP) {
		if (chrAnimReachedEnd(chr)) {
			chrChooseStandAnimation(chr, 8);
			chr->act_stand.prestand = 0;
		}
		return;
	}

	if (chr->sleep > 0 || chr->race == RACE_EYESPY) {
		return;
	}

	if (chr->act_stand.prestand) {
		if (chrAnimReachedEnd(chr)) {
			chrChooseStandAnimation(chr, 8);
			chr->act_stand.prestand = 0;
		}
		chr->sleep = 0;
		return;
	}

	if ((chr->race == RACE_HUMAN || chr->race == RACE_ZOZEVO) && !chr->aibot && chr->act_stand.flags > 0) {
		// Facing a target alternates between two phases: with reaim 0 the error is measured, with
		// reaim 1 the turn runs. After a turn the error is measured afresh, so a moving target
		// starts another one.
		if (chr->act_stand.reaim) {
			chr->act_stand.turning = chrTurn(chr, chr->act_stand.turning,
					m ? (f32)(modelGetNumAnimFrames(m) - 1) : 0, 1, 0);
			// Either 3 (facing reached) or 2 (animation over) ends the turn.
			if (chr->act_stand.turning != 1) {
				chrChooseStandAnimation(chr, 8);
				chr->act_stand.reaim = 0;
				// A fixed heading is done with after one turn; other targets stay and keep being
				// tracked.
				if (chr->act_stand.flags & 0x10) {
					chr->act_stand.flags = 0;
				}
			}
		} else {
			const f32 angle = chrGetAttackEntityRelativeAngle(chr, (u32)chr->act_stand.flags,
					chr->act_stand.entityid);
			// The angle runs over a full turn, so small errors lie at both ends of the range. The
			// bands are about 20 and 10 degrees to either side: at 0.25 only near holds, and the
			// character turns unless playwalkanim is set.
			const bool far = angle > 0.34901029f && angle < 5.9331746f;
			const bool near = angle > 0.17450514f && angle < 6.10768f;
			if (far || (near && !chr->act_stand.playwalkanim)) {
				chr->act_stand.reaim = 1;
				chr->act_stand.turning = 1;
				if (m && m->anim) {
					s_playTurnAnimation(chr);
				}
			} else if (chr->act_stand.flags & 0x10) {
				chr->act_stand.flags = 0;
			}
		}
		chr->sleep = 0;
		return;
	}

	if (chr->aibot) {
		return;
	}
	// The census's on-screen flag: the prop was drawn in the previous frame.
	const bool onscreen = chr->prop && (chr->prop->flags & 0x80);
	chr->sleep = onscreen ? 0 : (s8)(14 + rngRandom() % 5);
	if (!chr->act_stand.checkfacingwall) {
		return;
	}
	// This is a bit of the character's own flags, unrelated to the equal value tested on the prop
	// above. It cancels the check for this stand.
	if (chr->chrflags & 0x80) {
		chr->act_stand.checkfacingwall = 0;
		return;
	}
	// On screen the sleep is 0 and nothing is subtracted. Starting at 180 with sleeps of 18, ten
	// ticks reach 0, which still waits; the eleventh goes below and runs the check.
	chr->act_stand.wallcount -= chr->sleep;
	if (chr->act_stand.wallcount >= 0) {
		return;
	}
	if (chr->prop) {
		s_wallCheck(chr);
	}
}

// [SECTION] kneeling

void chrKneel(chrdata *chr)
{
	chrStopFiring(chr);
	chr->actiontype = ACT_KNEEL;
	chr->sleep = 0;
	chrAnimateNowOrLater(chr, chrKneelChooseAnimation);
}

s32 chrTryKneel(chrdata *chr)
{
	if (chr->race != RACE_HUMAN || !chrIsReadyForOrders(chr)) {
		return 0;
	}
	chrKneel(chr);
	return 1;
}

void chrKneelChooseAnimation(chrdata *chr)
{
	model *m = chr->model;
	if (chr->aibot || !m || !m->anim) {
		return;
	}
	s32 left;
	if (chrHoldsOneTwoHandedGun(chr, &left)) {
		modelSetAnimation(m, ANIM_KNEEL_TWO_HANDED_GUN, left, 0, chrGetRangedSpeed(chr, 0.5f, 0.8f), 16);
		// Stops in the kneeling pose. Frames 120 to 151 of this animation are kept for chrStand,
		// as are 109 to 140 of the other one.
		modelSetAnimEndFrame(m, 27);
	} else {
		const s32 flip = s_randomFlip();
		modelSetAnimation(m, ANIM_KNEEL_SHOOT_RIGHT_HAND, flip, 0, chrGetRangedSpeed(chr, 0.5f, 0.8f), 16);
		modelSetAnimEndFrame(m, 28);
	}
}

// Has no end of its own: the character stays down until another action replaces this one.
void chrTickKneel(chrdata *chr)
{
	if (!chrTakeNeedAnim(chr)) {
		return;
	}
	chr->sleep = 0;
}

// [SECTION] scripted animations

void chrStartAnimNow(chrdata *chr)
{
	// Takes everything from act_anim, so a start deferred by a merge plays exactly what was asked
	// for.
	model *m = chr->model;
	if (!m) {
		return;
	}
	modelSetAnimation(m, chr->act_anim.animnum, chr->act_anim.flip, chr->act_anim.startframe, chr->act_anim.speed,
			chr->act_anim.blend);
	// A negative endframe leaves the end that modelSetAnimation gave.
	if (chr->act_anim.endframe >= 0) {
		modelSetAnimEndFrame(m, chr->act_anim.endframe);
	}
}

void chrStartAnim(chrdata *chr, s32 animnum, f32 startframe, f32 endframe, u8 chranimflags, s32 merge, f32 speed)
{
	if (!chr || !chr->model) {
		return;
	}
	if (chranimflags & CHRANIMFLAG_REVERSE) {
		// The sign carries the direction: chrAnimReachedEnd tests for a negative speed to know
		// which end to look for.
		speed = -speed;
	}
	// This race is the exception: starting an animation doesn't stop its firing.
	if (chr->race != RACE_DRZUDEDO) {
		chrStopFiring(chr);
	}

	chr->actiontype = ACT_ANIM;
	chr->act_anim.movewheninvis = (chranimflags & CHRANIMFLAG_MOVEWHENINVIS) != 0;
	chr->act_anim.pauseatend = (chranimflags & CHRANIMFLAG_PAUSEATEND) != 0;
	chr->act_anim.completed = (chranimflags & CHRANIMFLAG_COMPLETED) != 0;
	chr->act_anim.slowupdate = (chranimflags & CHRANIMFLAG_SLOWUPDATE) != 0;
	chr->act_anim.lockpos = (chranimflags & CHRANIMFLAG_LOCKPOS) != 0;
	chr->act_anim.reverse = (chranimflags & CHRANIMFLAG_REVERSE) != 0;
	chr->act_anim.flip = (chranimflags & CHRANIMFLAG_FLIP) != 0;
	chr->act_anim.animnum = (s16)animnum;
	chr->act_anim.startframe = startframe;
	chr->act_anim.endframe = endframe;
	chr->act_anim.speed = speed;
	chr->act_anim.blend = (f32)merge;
	// A caller that wants the animation to strike must set this and the hit fields after the call.
	chr->act_anim.ishitanim = 0;
	chr->sleep = chr->act_anim.slowupdate ? (s8)merge : 0;

	// Unlike chrAnimateNowOrLater, a merge of 0 starts at once even in the middle of another
	// merge.
	if (merge > 0 && modelIsAnimMerging(chr->model)) {
		chr->hidden |= CHRH_NEEDANIM;
	} else {
		chrStartAnimNow(chr);
		chr->hidden &= ~CHRH_NEEDANIM;
	}
}

s32 chrTryStartAnim(chrdata *chr, s32 animnum, f32 startframe, f32 endframe, u8 chranimflags, s32 merge, f32 speed)
{
	if (!chr || !chrIsReadyForOrders(chr)) {
		return 0;
	}
	chrStartAnim(chr, animnum, startframe, endframe, chranimflags, merge, speed);
	return 1;
}

void chrTickAnim(chrdata *chr)
{
	if (!chrTakeNeedAnim(chr)) {
		return;
	}
	model *m = chr->model;
	if (!m) {
		return;
	}

	// With pauseatend the action goes on past the last frame until something else replaces it.
	if (!chr->act_anim.pauseatend && chrAnimReachedEnd(chr)) {
		chrStand(chr);
		return;
	}

	const f32 frame = modelGetCurAnimFrame(m);
	// Tested with >= because playback can step over the exact frame, and cleared before the damage
	// so that the blow lands once.
	if (chr->act_anim.ishitanim && frame >= chr->act_anim.hitframe) {
		chr->act_anim.ishitanim = 0;
		chrPunchInflictDamage(chr, chr->act_anim.hitdamage, chr->act_anim.hitradius, chr->act_anim.reverse);
	}

	if (chr->race == RACE_HUMAN && chr->act_anim.animnum == ANIM_SNEEZE && frame >= 42
			&& (g_Vars.lvframenum % 2) == 0 && chr->prop && chrGetDistanceToCurrentPlayer(chr) < 800) {
		psCreate(nullptr, chr->prop, 0x37, -1, -1, 0, 0, 0, nullptr, -1, nullptr, -1, -1, -1, -1);
	}

	// Only a slowupdate animation is put back to sleep, for 14 to 18; the others keep the 0 from
	// their start and tick fully.
	if (chr->sleep <= 0 && chr->act_anim.slowupdate) {
		chr->sleep = (s8)(14 + rngRandom() % 5);
	}

	// Repeated every tick, not just at the start, so firing switched on during this animation goes
	// off again.
	if (chr->act_anim.animnum == ANIM_RELOAD_0209) {
		chrSetFiring(chr, 0, 0);
		chrSetFiring(chr, 1, 0);
	}
}

// [SECTION] turning

s32 chrTurn(chrdata *chr, s32 turning, f32 endanimframe, f32 speed, f32 toleranceangle)
{
	if (turning == 2) {
		return 2;
	}

	// At speed 1 and play speed 1 this is about 3.6 degrees per 60th; a tick of two 60ths turns
	// twice as far.
	const f32 step = speed * 0.06282185f * g_Vars.lvupdate60f * chrGetPlaySpeed(chr);

	f32 remaining;
	if (chr->aibot) {
		prop *target = chrGetTargetProp(chr);
		// Without a target the remaining angle is 0, which counts as already facing it.
		remaining = target ? chrGetAngleToPos(chr, &target->pos) : 0;
	} else if (chr->actiontype == ACT_STAND) {
		remaining = chrGetAttackEntityRelativeAngle(chr, (u32)chr->act_stand.flags, chr->act_stand.entityid);
	} else if (chr->actiontype == ACT_ATTACK || chr->actiontype == ACT_ATTACKWALK
			|| chr->actiontype == ACT_ATTACKROLL || chr->actiontype == ACT_ATTACKAMOUNT
			|| chr->actiontype == ACT_THROWGRENADE) {
		u32 flags;
		s32 entityid;
		chrAttackGetEntity(chr, &flags, &entityid);
		remaining = chrGetAttackEntityRelativeAngle(chr, flags, entityid);
	} else {
		prop *target = chrGetTargetProp(chr);
		remaining = target ? chrGetAngleToPos(chr, &target->pos) : 0;
	}
	remaining -= toleranceangle;
	if (remaining < 0) {
		remaining += CHR_TURN;
	}

	const f32 facing = chrGetInverseTheta(chr);
	f32 newfacing;
	// Closer than one step on either side, so land exactly instead of overshooting. Just under a
	// full turn remaining means slightly past the target, and adding it wraps to a small step
	// back.
	if (step > remaining || remaining > CHR_TURN - step) {
		newfacing = chrWrapAngle(facing + remaining);
		turning = 3;
	} else if (remaining < PI_F) {
		newfacing = chrWrapAngle(facing + step);
	} else {
		newfacing = chrWrapAngle(facing - step);
	}
	chrSetLookAngle(chr, newfacing);

	// Overrides the result above: once the animation has played out the turn ends, even short of
	// the target.
	if (chr->model && modelGetCurAnimFrame(chr->model) >= endanimframe) {
		return 2;
	}
	return turning;
}

// Returns 1 once the facing is within 0.01 radians of the point. The caller keeps *turnspeed
// between calls, as it carries the inertia.
s32 func0f043f2c(chrdata *chr, coord *runpos, u32 mode, f32 *turnspeed)
{
	if (!chr->prop) {
		return 0;
	}
	f32 target = atan2f(runpos->x - chr->prop->pos.x, runpos->z - chr->prop->pos.z);
	f32 facing = chrGetRotY(chr);

	// No inertia here: the facing jumps to the target at once.
	if (chr->aibot) {
		if (chr->blurdrugamount > 0) {
			// Sways the heading over one sine cycle per 1200 60ths, 20 seconds. An amount of 1000
			// swings it about 0.31 radians each way.
			target += sinf((f32)(g_Vars.lvframe60 % 1200) * 0.005235154f) * (f32)chr->blurdrugamount
					* 0.00031410926f;
			target = chrWrapAngle(target);
		}
		*turnspeed = 0;
		chrSetRotY(chr, target);
		return 1;
	}

	// The shorter way round, without its sign: target -3 and facing 3 give -6, then about 0.28. It
	// only selects the speed limit below.
	f32 d = target - facing;
	if (d < 0) {
		d += CHR_TURN;
	}
	if (d > CHR_HALFTURN) {
		d = CHR_TURN - d;
	}

	f32 maxspeed, accel;
	switch (mode & 3) {
	case 2:
		maxspeed = 0.29915166f;
		accel = 0.014957584f;
		break;
	case 1:
		// The limit drops as the target nears, so the turn slows before arriving: 2 radians off
		// allows 0.196, 1 radian 0.098 and 0.3 only 0.0196.
		maxspeed = d < 0.39263657f ? 0.019631829f : d < 1.256437f ? 0.098159142f : 0.19631828f;
		accel = 0.014957584f;
		break;
	default:
		maxspeed = d < 0.39263657f ? 0.0098159146f : d < 1.256437f ? 0.04907957f : 0.1256437f;
		accel = 0.0098159146f;
		break;
	}

	const f32 p = chrGetPlaySpeed(chr);
	applyRotation(&facing, target, turnspeed, accel * p, 2 * accel * p, maxspeed * p);

	// Measured again because applyRotation has moved the facing, and folded so that headings on
	// either side of the wrap count as close.
	f32 off = fabsf(facing - target);
	if (off > CHR_HALFTURN) {
		off = CHR_TURN - off;
	}
	s32 facingnow = 0;
	if (off < 0.01f) {
		*turnspeed = 0;
		facingnow = 1;
	}
	chrSetRotY(chr, facing);
	return facingnow;
}

} // extern "C"
