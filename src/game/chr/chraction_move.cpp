/*
 * The simple actions that move a character or react: surrender, the three
 * surprised reactions, sidesteps and jump-outs, running to a point, the
 * test action, and the small services they share (side vectors, free
 * distance along a direction, reaction slowness, dropping an item).
 *
 * The animation choices draw their random flips and coin tosses in the
 * order written here; replays and peers stay in step only so.
 *
 * Index:
 *   [SECTION] surrender
 *   [SECTION] surprised
 *   [SECTION] sidestep and jump-out
 *   [SECTION] running to a position
 *   [SECTION] going to a pad
 *   [SECTION] supporting operations
 */
#include <math.h>

#include "chraction_local.h"
#include "game/body.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "game/debug.h"
#include "game/pad.h"
#include "game/prop.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"

namespace {

// Each call takes one number from the shared random stream, so an added, skipped or reordered call
// shifts every later draw.
s32 s_randomFlip()
{
	return (s32)(rngRandom() % 2);
}

/* The target lies ahead (within 45°) or behind. */
bool s_targetAheadOrBehind(chrdata *chr)
{
	// The bounds are radians: about 45° and 315° around straight ahead, 135° and 225° around
	// straight behind. A target at 90° (1.57) fails every test, so the character does not dodge
	// sideways towards or away from it.
	const f32 a = chrGetAngleToTarget(chr);
	return a < 0.78527313f || a > 5.496912f || (a > 2.3558195f && a < 3.9263656f);
}

} // namespace

extern "C" {

// [SECTION] surrender

void chrSurrender(chrdata *chr)
{
	// Repeating the order while already surrendering must not restart the animation or drop things
	// a second time.
	if (chr->actiontype == ACT_SURRENDER) {
		return;
	}
	chrStopFiring(chr);
	chr->actiontype = ACT_SURRENDER;
	chr->sleep = 16;
	chrAnimateNowOrLater(chr, chrSurrenderChooseAnimation);
}

// Returns 1 once the order is accepted. The animation and the drops may still be pending then,
// because chrAnimateNowOrLater can defer the chooser until the model stops merging.
s32 chrTrySurrender(chrdata *chr)
{
	if (chr->race != RACE_HUMAN || !chrIsReadyForOrders(chr)) {
		return 0;
	}
	chrSurrender(chr);
	return 1;
}

// Besides picking the animation, this drops the held guns and concealed items, so a deferred
// choice defers the drops too. The concealed items go even when there is no model to animate.
void chrSurrenderChooseAnimation(chrdata *chr)
{
	model *m = chr->model;
	if (m && m->anim) {
		// The held guns decide the animation, so this test has to come before the loop that drops
		// them. ANIM_SURRENDER_002F also marks the character for the check behind it in
		// chrTickSurrender.
		if (chr->weapons_held[0] || chr->weapons_held[1]) {
			modelSetAnimation(m, ANIM_SURRENDER_002F, s_randomFlip(), 0, 0.5f, 16);
			modelSetAnimLooping(m, 40, 0);
			for (s32 hand = 0; hand < 2; hand++) {
				if (chr->weapons_held[hand]) {
					objSetDropped(chr->weapons_held[hand], 2);
				}
			}
			chr->hidden |= CHRH_DROPITEMS;
		} else {
			modelSetAnimation(m, ANIM_SURRENDER_002E, s_randomFlip(), 0, 0.5f, 16);
			modelSetAnimLooping(m, 30, 0);
		}
	}
	chrDropConcealedItems(chr);
}

void chrTickSurrender(chrdata *chr)
{
	if (!chrTakeNeedAnim(chr)) {
		return;
	}
	// The test below runs only when sleep has run out, and sleep is then set to 16 again, which
	// spaces out the collision query instead of making it on every tick.
	if (chr->sleep > 0 || chr->race != RACE_HUMAN) {
		return;
	}
	chr->sleep = 16;
	model *m = chr->model;
	// Only the armed variant, at frame 80 or later, goes on to the space check. After the switch
	// below the number is ANIM_SURRENDER_002E, so the switch happens at most once per surrender.
	if (!m || !chr->prop || modelGetAnimNum(m) != ANIM_SURRENDER_002F || modelGetCurAnimFrame(m) < 80) {
		return;
	}
	const f32 theta = chrGetInverseTheta(chr);
	// The opposite of the facing direction (sin, cos): with theta 0 the character faces +z and
	// this points to -z. If 20 units that way are blocked, it changes to the other surrender
	// animation.
	coord back = {{{-sinf(theta), 0, -cosf(theta)}}};
	if (!propchrHasClearLineInVector(chr->prop, &back, 20)) {
		// Starts at frame 30, the same frame the loop returns to, so the part before the loop is
		// not played.
		modelSetAnimation(m, ANIM_SURRENDER_002E, s_randomFlip(), 30, 0.5f, 16);
		modelSetAnimLooping(m, 30, 0);
	}
}

// [SECTION] surprised

static void s_surprise(chrdata *chr, u32 type)
{
	chrStopFiring(chr);
	chr->actiontype = ACT_SURPRISED;
	chr->act_surprised.type = type;
	chr->sleep = 0;
	chrAnimateNowOrLater(chr, chrSurprisedChooseAnimation);
}

// Reacts only to a target within about 10° of straight ahead (0.1745 rad, or above 6.1077 on the
// other side of zero). Otherwise the character merely stands, unless it is already stopped.
void chrDoSurprisedOneHand(chrdata *chr)
{
	const f32 a = chrGetAngleToTarget(chr);
	if (a < 0.17450514f || a > 6.10768f) {
		s_surprise(chr, 1);
	} else if (!chrIsStopped(chr)) {
		chrStand(chr);
	}
}

void chrDoSurprisedSurrender(chrdata *chr)
{
	s_surprise(chr, 2);
}

void chrDoSurprisedLookAround(chrdata *chr)
{
	s_surprise(chr, 3);
}

// A result of 1 means the order was taken, not that the reaction plays: a target outside the
// narrow front angle leads to standing instead.
s32 chrTrySurprisedOneHand(chrdata *chr)
{
	if (chr->race != RACE_HUMAN || !chrIsReadyForOrders(chr)) {
		return 0;
	}
	chrDoSurprisedOneHand(chr);
	return 1;
}

s32 chrTrySurprisedSurrender(chrdata *chr)
{
	if (chr->race != RACE_HUMAN || !chrIsReadyForOrders(chr)) {
		return 0;
	}
	chrDoSurprisedSurrender(chr);
	return 1;
}

s32 chrTrySurprisedLookAround(chrdata *chr)
{
	if (chr->race != RACE_HUMAN || !chrIsReadyForOrders(chr)) {
		return 0;
	}
	chrDoSurprisedLookAround(chr);
	return 1;
}

void chrSurprisedChooseAnimation(chrdata *chr)
{
	model *m = chr->model;
	if (!m || !m->anim) {
		return;
	}
	switch (chr->act_surprised.type) {
	case 1: {
		const bool right = chr->weapons_held[0] != nullptr;
		const bool left = chr->weapons_held[1] != nullptr;
		// A single gun decides the mirroring: left gives 1, right gives 0. With both hands full or
		// both empty a random flip is drawn, so the number of draws depends on the guns held.
		const s32 flip = left != right ? (s32)left : s_randomFlip();
		modelSetAnimation(m, ANIM_003F, flip, 10, chrGetRangedSpeed(chr, 0.6f, 0.96f), 16);
		modelSetAnimEndFrame(m, 52);
		break;
	}
	case 2:
		modelSetAnimation(m, ANIM_SURRENDER_002E, s_randomFlip(), 0, chrGetRangedSpeed(chr, 0.35f, 0.56f), 16);
		modelSetAnimEndFrame(m, 7);
		break;
	case 3: {
		// The flip is drawn into a local before the end frame is, which fixes the order of the two
		// draws.
		const s32 flip = s_randomFlip();
		static const f32 ends[3] = {38, 66, 96};
		const f32 e = ends[rngRandom() % 3];
		modelSetAnimation(m, ANIM_0040, flip, 17, 0.6f, 16);
		// The ranged-speed helper is given frame numbers here, not speeds: its bounds are the
		// drawn 38, 66 or 96, and 8.
		modelSetAnimEndFrame(m, chrGetRangedSpeed(chr, e, 8));
		break;
	}
	default:
		break;
	}
}

void chrTickSurprised(chrdata *chr)
{
	if (!chrTakeNeedAnim(chr)) {
		return;
	}
	if (chr->race != RACE_HUMAN || !chrAnimReachedEnd(chr)) {
		return;
	}
	const s16 animnum = modelGetAnimNum(chr->model);
	// Types 1 and 2 play these two animations and leave through func0f02ed28; the look-around of
	// type 3 plays ANIM_0040 and simply stops.
	if (animnum == ANIM_SURRENDER_002E || animnum == ANIM_003F) {
		func0f02ed28(chr, 26);
	} else {
		chrStop(chr);
	}
}

// [SECTION] sidestep and jump-out

void chrSidestep(chrdata *chr, s32 side)
{
	chrStopFiring(chr);
	chr->actiontype = ACT_SIDESTEP;
	chr->act_sidestep.side = side;
	chr->sleep = 0;
	chrAnimateNowOrLater(chr, chrSidestepChooseAnimation);
}

void chrJumpOut(chrdata *chr, s32 side)
{
	chrStopFiring(chr);
	chr->actiontype = ACT_JUMPOUT;
	chr->act_jumpout.side = side;
	chr->sleep = 0;
	chrAnimateNowOrLater(chr, chrJumpOutChooseAnimation);
}

// Tries one random side, then the other, and starts the action on the first with room. The draw
// comes after the refusals, so a character that may not dodge consumes no random number.
static s32 s_tryDodge(chrdata *chr, f32 distance, void (*start)(chrdata *chr, s32 side))
{
	if (!chrIsReadyForOrders(chr) || !chr->prop || !s_targetAheadOrBehind(chr)) {
		return 0;
	}
	const s32 first = (s32)(rngRandom() % 2);
	// A draw of 1 gives the order 1, 0; a draw of 0 gives 0, 1. Both sides are tested before
	// giving up.
	const s32 sides[2] = {first, 1 - first};
	for (s32 side : sides) {
		if (chrCanJumpInDirection(chr, side, distance)) {
			start(chr, side);
			return 1;
		}
	}
	return 0;
}

s32 chrTrySidestep(chrdata *chr)
{
	if (chr->race != RACE_HUMAN && chr->race != RACE_ZOZEVO) {
		return 0;
	}
	return s_tryDodge(chr, 100, chrSidestep);
}

s32 chrTryJumpOut(chrdata *chr)
{
	if (chr->race != RACE_HUMAN) {
		return 0;
	}
	return s_tryDodge(chr, 200, chrJumpOut);
}

// Handles the same two races that chrTrySidestep admits; any other race returns without setting an
// animation.
void chrSidestepChooseAnimation(chrdata *chr)
{
	model *m = chr->model;
	if (!m || !m->anim) {
		return;
	}
	const s32 side = chr->act_sidestep.side;
	s16 animnum;
	s32 flip;
	f32 endframe;
	f32 speed;

	if (chr->race == RACE_HUMAN) {
		const bool twoguns = chr->weapons_held[0] && chr->weapons_held[1];
		s32 left;
		const bool twohanded = chrHoldsOneTwoHandedGun(chr, &left);
		bool heads = false;
		s32 flipvalue = 0;
		if (twoguns || twohanded) {
			// The coin is tossed only with two guns or one two-handed gun. Heads selects the pair
			// 003A/003B, and two guns then cost a second draw for the flip; tails, or lighter
			// arms, selects ANIM_0068.
			heads = (rngRandom() & 1) != 0;
			if (heads) {
				flipvalue = twoguns ? s_randomFlip() : left;
			}
		}
		if (heads) {
			// The flip follows the gun hand and the step side picks the animation. A two-handed
			// gun in the left hand gives flipvalue 1, so side 0 plays ANIM_003B and side 1 plays
			// ANIM_003A, both mirrored.
			if (side != flipvalue) {
				animnum = ANIM_003B;
				endframe = 34;
			} else {
				animnum = ANIM_003A;
				endframe = 32;
			}
			flip = flipvalue;
			speed = chrGetRangedSpeed(chr, 0.7f, 1.12f);
		} else {
			animnum = ANIM_0068;
			endframe = 36;
			flip = side == 1;
			speed = chrGetRangedSpeed(chr, 0.55f, 0.88f);
		}
	} else if (chr->race == RACE_ZOZEVO) {
		animnum = ANIM_0328;
		endframe = 27;
		// Mirrored for side 0, the reverse of the ANIM_0068 case above, which is mirrored for side
		// 1.
		flip = side == 0;
		speed = chrGetRangedSpeed(chr, 0.55f, 0.88f);
	} else {
		return;
	}

	modelSetAnimation(m, animnum, flip, 5, chrApplyTinyModeMovementSpeed(chr, speed), 16);
	modelSetAnimEndFrame(m, endframe);
}

void chrJumpOutChooseAnimation(chrdata *chr)
{
	model *m = chr->model;
	if (!m || !m->anim) {
		return;
	}
	const bool right = chr->weapons_held[0] != nullptr;
	const bool left = chr->weapons_held[1] != nullptr;
	s32 handvalue;
	if (left && !right) {
		handvalue = 1;
	} else if (right && !left && !weaponIsOneHanded(chr->weapons_held[0])) {
		handvalue = 0;
	} else {
		handvalue = s_randomFlip();
	}
	// An exclusive or: side 1 with hand value 0 gives flip 1, side 1 with hand value 1 gives flip
	// 0.
	const s32 flip = (chr->act_jumpout.side != 0) != (handvalue != 0);
	modelSetAnimation(m, ANIM_0068, flip, 5, chrApplyTinyModeMovementSpeed(chr, chrGetRangedSpeed(chr, 0.55f, 0.88f)),
			16);
	modelSetAnimEndFrame(m, 36);
}

void chrTickSidestep(chrdata *chr)
{
	if (!chrTakeNeedAnim(chr)) {
		return;
	}
	if (chrAnimReachedEnd(chr)) {
		chrRecordLastSeeTargetTime(chr);
		func0f02ed28(chr, 10);
	}
}

void chrTickJumpOut(chrdata *chr)
{
	if (!chrTakeNeedAnim(chr)) {
		return;
	}
	if (chrAnimReachedEnd(chr)) {
		chrRecordLastSeeTargetTime(chr);
		chrStop(chr);
	}
}

// [SECTION] running to a position

void chrRunToPos(chrdata *chr, coord *pos)
{
	// Starts the run with an arrival radius of 30. The estimate eta60 is not set here but by the
	// animation chooser, which chrTickRunPos lets run before it reads the value.
	if (chr->prop) {
		sysLogPrintf(LOG_VERBOSE, "CHR: chrnum=%d runs from (%.9g, %.9g, %.9g) to (%.9g, %.9g, %.9g) frame=%d", chr->chrnum,
				chr->prop->pos.x, chr->prop->pos.y, chr->prop->pos.z, pos->x, pos->y, pos->z, g_Vars.lvframe60);
	}
	chrStopFiring(chr);
	chr->actiontype = ACT_RUNPOS;
	chr->act_runpos.pos = *pos;
	chr->sleep = 0;
	chr->act_runpos.neardist = 30;
	chr->act_runpos.turnspeed = 0;
	chrAnimateNowOrLater(chr, chrRunPosChooseAnimation);
}

// Searches each race's list, which ends at a negative animation number; null lists are skipped. An
// unlisted animation yields 1, so callers can still multiply by the result.
f32 func0f02dff0(s16 animnum)
{
	for (raceanimspeed *list : g_RaceRunAnims) {
		for (s32 i = 0; list && list[i].animnum >= 0; i++) {
			if (list[i].animnum == animnum) {
				return list[i].value;
			}
		}
	}
	return 1;
}

void chrRunPosChooseAnimation(chrdata *chr)
{
	model *m = chr->model;
	if (!m || !m->anim || !chr->prop) {
		return;
	}
	s16 animnum;
	s32 flip = 0;
	if (chr->race == RACE_HUMAN) {
		s32 left;
		if (chrHoldsOneTwoHandedGun(chr, &left)) {
			animnum = ANIM_RUNNING_TWOHANDGUN;
			flip = left;
		} else {
			animnum = ANIM_RUNNING_ONEHANDGUN;
			const bool right = chr->weapons_held[0] != nullptr;
			const bool lefthand = chr->weapons_held[1] != nullptr;
			flip = right != lefthand ? (s32)lefthand : s_randomFlip();
		}
	} else if (chr->race == RACE_ZOZEVO) {
		animnum = ANIM_ZOZEVO_RUNNING;
	} else {
		return;
	}

	const f32 speed = chrApplyTinyModeMovementSpeed(chr, 0.5f);
	modelSetAnimation(m, animnum, flip, 0, speed, 16);

	const f32 dist = chrGetLateralDistanceToCoord(chr, &chr->act_runpos.pos);
	// Table value times playback speed is the ground covered per frame. With a value of 10 and
	// speed 0.5 that is 5, so a distance of 600 gives an eta60 of 120.
	const f32 perframe = func0f02dff0(animnum) * speed;
	// An animation without forward speed gives no arrival estimate.
	chr->act_runpos.eta60 = perframe != 0 ? (s32)(dist / perframe) : 0;
}

void chrTickRunPos(chrdata *chr)
{
	if (!chrTakeNeedAnim(chr)) {
		return;
	}
	model *m = chr->model;
	if (!m || !chr->prop) {
		return;
	}

	chr->lastwalk60 = g_Vars.lvframe60;

	// The run ends on a move flagged invalid, on more than 60 frames without a successful move, or
	// on arrival. The first two keep a blocked character from running in place forever.
	if (chr->invalidmove == 1 || g_Vars.lvframe60 - chr->lastmoveok60 > 60
			|| posIsArrivingLaterallyAtPos(&chr->prevpos, &chr->prop->pos, &chr->act_runpos.pos,
					chr->act_runpos.neardist)) {
		const s32 numframes = modelGetNumAnimFrames(m);
		f32 frame = modelGetCurAnimFrame(m);
		// A negative frame is brought into the cycle first: -3 of 30 becomes 27.
		if (frame < 0) {
			frame += (f32)numframes;
		}
		const f32 half = (f32)numframes * 0.5f;
		// The target is the next half-cycle boundary: of 30 frames, frame 10 aims at 15 and frame
		// 20 at 30.
		modelSetAnimSpeedAuto(m, frame > half ? (f32)numframes : half, 16);
		// Nine digits give back the exact float: two runs of one seed compare line by line.
		sysLogPrintf(LOG_VERBOSE, "CHR: chrnum=%d run to (%.9g, %.9g, %.9g) ended at (%.9g, %.9g, %.9g) frame=%d invalidmove=%d",
				chr->chrnum, chr->act_runpos.pos.x, chr->act_runpos.pos.y, chr->act_runpos.pos.z, chr->prop->pos.x,
				chr->prop->pos.y, chr->prop->pos.z, g_Vars.lvframe60, chr->invalidmove);
		chrStop(chr);
		return;
	}

	func0f043f2c(chr, &chr->act_runpos.pos, 1, &chr->act_runpos.turnspeed);

	if (chr->act_runpos.eta60 > 0) {
		// While the estimate lasts the arrival radius stays at 30. Afterwards it grows each tick
		// by roughly the distance run, so a character circling its goal still comes to arrive.
		chr->act_runpos.eta60 -= g_Vars.lvupdate60;
	} else {
		s16 animnum;
		if (chr->race == RACE_HUMAN) {
			animnum = modelGetAnimNum(m) == ANIM_RUNNING_ONEHANDGUN ? ANIM_RUNNING_ONEHANDGUN : ANIM_RUNNING_TWOHANDGUN;
		} else if (chr->race == RACE_ZOZEVO) {
			animnum = ANIM_ZOZEVO_RUNNING;
		} else {
			animnum = -1;
		}
		const f32 perframe = animnum >= 0 ? func0f02dff0(animnum) : 1;
		chr->act_runpos.neardist += modelGetAbsAnimSpeed(m) * perframe * g_Vars.lvupdate60freal;
	}
}

// [SECTION] going to a pad

/* Setup bit of `hidden` and AI flag that decide whether a character may join a chase crowded by more than eight
 * characters that saw the player. */
constexpr u32 CHRH_CHASELIMITED = 0x00400000;
constexpr u32 CHRFLAG_IGNORECHASELIMIT = 0x00040000;

s32 chrIsChaseLimited(chrdata *chr)
{
	// Eight recent sightings still let everyone join; from the ninth on, characters with the
	// hidden bit are held back unless their flag exempts them.
	return g_NumChrsSeenPlayerRecently2 > 8 && (chr->hidden & CHRH_CHASELIMITED)
		&& !(chr->flags & CHRFLAG_IGNORECHASELIMIT);
}

s32 chrGoToPad(chrdata *chr, s32 padnum, u32 goposflags)
{
	if (padnum < 0) {
		return 0;
	}
	if (!chrIsReadyForOrders(chr)) {
		return 0;
	}
	if (chrIsChaseLimited(chr)) {
		return 0;
	}
	padnum = chrResolvePadId(chr, padnum);
	// Unlike a negative argument, which is refused above, a negative number after resolving falls
	// back to pad 0.
	if (padnum < 0) {
		padnum = 0;
	}
	pad pad;
	padUnpack(padnum, PADFIELD_POS | PADFIELD_ROOM, &pad);
	// A pad number from a list that the stage does not hold unpacks to no room: nowhere to go.
	if (pad.room < 0) {
		return 0;
	}
	RoomNum rooms[2] = {(RoomNum)pad.room, -1};
	return chrGoToRoomPos(chr, &pad.pos, rooms, goposflags);
}

void chrTickTest(chrdata *chr)
{
	if (!chrTakeNeedAnim(chr)) {
		return;
	}
	if (chrAnimReachedEnd(chr)) {
		chrStand(chr);
	}
}

// [SECTION] supporting operations

void chrGetSideVector(chrdata *chr, s32 side, coord *vector)
{
	// A level unit vector at right angles to the facing (sin, cos). With an angle of 0, side 1
	// gives (1, 0, 0) and any other side gives (-1, 0, 0).
	const f32 a = chrGetInverseTheta(chr);
	if (side == 1) {
		*vector = {{{cosf(a), 0, -sinf(a)}}};
	} else {
		*vector = {{{-cosf(a), 0, sinf(a)}}};
	}
}

s32 chrCanJumpInDirection(chrdata *chr, s32 side, f32 distance)
{
	if (!chr->prop) {
		return 0;
	}
	coord vector;
	chrGetSideVector(chr, side, &vector);
	return propchrHasClearLineInVector(chr->prop, &vector, distance);
}

// mult is a distance only if vector has unit length. The end point keeps the prop's own height,
// whatever the vector's y.
s32 propchrHasClearLineInVector(prop *prop, coord *vector, f32 mult)
{
	coord dst = {{{prop->pos.x + vector->x * mult, prop->pos.y, prop->pos.z + vector->z * mult}}};
	return propchrHasClearLineToPos(prop, &dst, vector);
}

// Gives the free horizontal distance along angle, at most about dist. The prop must belong to a
// character, since its chr is used without a test.
f32 func0f02e550(prop *prop, f32 angle, f32 dist, u32 cdtypes, f32 ymax, f32 ymin)
{
	chrdata *chr = prop->chr;
	coord end = {{{prop->pos.x + sinf(angle) * dist, prop->pos.y, prop->pos.z + cosf(angle) * dist}}};
	// The character's own perimeter is off during the query so that it does not block itself. It
	// must be turned on again on both outcomes, after the hit position has been read.
	chrSetPerimEnabled(chr, 0);
	// A level line: the band (ymax, ymin) the callers give is not a height range to clip walls by.
	const s32 clear = cdExamCylMove03(&prop->pos, prop->rooms, &end, cdtypes, 0, ymax - prop->pos.y,
			ymin - prop->pos.y);
	f32 result = dist;
	if (!clear) {
		coord hit;
		cdGetPos(&hit, __LINE__, __FILE__);
		const f32 dx = hit.x - prop->pos.x, dz = hit.z - prop->pos.z;
		result = sqrtf(dx * dx + dz * dz);
	}
	chrSetPerimEnabled(chr, 1);
	return result;
}

// Scales the shortfall from 100 by the game mode's reaction speed. With speedrating 0, r 0.5 and
// percentage 40: (100 - 50) * 40 / 100 = 20; with r 1 the result is 0.
s32 chrGetPercentageOfSlowness(chrdata *chr, s32 percentage)
{
	const f32 r = qvmodeGetEnemyReactionSpeed();
	const s32 slow = 100 - chr->speedrating;
	const s32 result = (slow - (s32)floorf((f32)slow * r)) * percentage / 100;
	// Scripts rate speed up to 127; a caller takes a remainder by result + 1.
	return result < 0 ? 0 : result;
}

f32 chrApplyTinyModeMovementSpeed(chrdata *chr, f32 speed)
{
	return (chr->chrflags & CHRC_TINY) ? speed * 1.3f : speed;
}

s32 chrDropItem(chrdata *chr, u32 modelnum, u32 weaponnum)
{
	if (chr->race == RACE_DRZUDEDO || chr->race == RACE_ROBOT || !chr->prop) {
		return 0;
	}
	weaponobj *weapon = weaponCreateProjectileFromWeaponNum((s32)modelnum, (s32)weaponnum, chr);
	// Creation can fail or yield a weapon without a prop; either way nothing has been attached yet
	// and the character is unchanged.
	prop *item = weapon ? weapon->base.prop : nullptr;
	if (!item) {
		return 0;
	}
	propReparent(item, chr->prop);
	// The function is a weak symbol, so its address is null in programs that do not link it, and
	// calling it untested would crash there.
	if (propSetTimer240) {
		propSetTimer240(item, 720);
	}
	// The item is made the character's child before it is marked as dropped, and CHRH_DROPITEMS is
	// raised last, once there is something to drop.
	objSetDropped(item, 1);
	chr->hidden |= CHRH_DROPITEMS;
	return 1;
}

} // extern "C"
