/*
 * Patrolling a setup path (ACT_PATROL): the path lookup, patrol starts and
 * resumes, the step arithmetic over loop and line paths, the per-tick walk
 * with lifts and unseen movement, and the patrol's walking animation.
 *
 * A path lists pad numbers ended by a negative entry; flag 0x01 makes it
 * a loop, otherwise it is walked back and forth. Paths come from mods, so
 * a path without pads is never patrolled and every step stays in
 * 0..len - 1. The step being walked to survives in `patrolnextstep`, so a
 * later start resumes there when its pad can be reached in a line.
 *
 * Index:
 *   [SECTION] paths and steps
 *   [SECTION] starting
 *   [SECTION] the tick
 *   [SECTION] the walking animation
 */
#include <math.h>

#include "chraction_local.h"
#include "assetcatalog.h"
#include "game/chraction.h"
#include "game/pad.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"

namespace {

constexpr f32 PATROL_ARRIVERANGE = 30;
constexpr u32 PADFLAGS_LIFT = PADFLAG_LIFTENTRY | PADFLAG_ONLIFT;

/* The number of pads a path really holds: its len, cut at the first negative entry. */
s32 s_pathLen(const path *path)
{
	if (!path || !path->pads) {
		return 0;
	}
	s32 n = 0;
	while (n < path->len && path->pads[n] >= 0) {
		n++;
	}
	return n;
}

void s_padInfo(s32 padnum, coord *pos, RoomNum *rooms, u32 *flags)
{
	pad p;
	padUnpack(padnum, PADFIELD_POS | PADFIELD_ROOM | PADFIELD_FLAGS, &p);
	*pos = p.pos;
	rooms[0] = (RoomNum)p.room;
	rooms[1] = -1;
	if (flags) {
		*flags = p.flags;
	}
}

bool s_mayGoUnseen(chrdata *chr, coord *waypos, RoomNum *wayrooms)
{
	return !g_Vars.normmplayerisrunning && !(chr->prop->flags & 0xc2) && chrIsRoomOffScreen(chr, waypos, wayrooms)
		&& !chr->inlift;
}

} // namespace

extern "C" {

// [SECTION] paths and steps

path *pathFindById(u32 path_id)
{
	// The list ends at the first entry without pads; the cap keeps a list without its end inside the stage's.
	for (s32 i = 0; g_StageSetup.paths && i < 256 && g_StageSetup.paths[i].pads; i++) {
		if (g_StageSetup.paths[i].id == path_id) {
			return &g_StageSetup.paths[i];
		}
	}
	return nullptr;
}

s32 chrSetPath(chrdata *chr, s32 path_id)
{
	chr->path = (s8)path_id;
	return 1;
}

s32 chrPatrolCalculateStep(chrdata *chr, s32 *forward, s32 numsteps)
{
	path *path = chr->act_patrol.path;
	const s32 len = s_pathLen(path);
	s32 next = chr->act_patrol.nextstep;
	if (len <= 0) {
		return 0;
	}
	if (next < 0 || next >= len) {
		next = 0;
	}
	s32 dir = *forward;
	if (numsteps < 0) {
		dir = !dir;
		numsteps = -numsteps;
	}
	const bool loop = (path->flags & 0x01) != 0;
	for (s32 i = 0; i < numsteps; i++) {
		if (dir) {
			if (next + 1 < len) {
				next++;
			} else if (loop) {
				next = 0;
			} else {
				dir = 0;
				next = next - 1 > 0 ? next - 1 : 0;
			}
		} else if (next - 1 >= 0) {
			next--;
		} else if (loop) {
			next = len - 1;
		} else {
			dir = 1;
			// One pad has nowhere to turn to: the step stays at 0.
			next = len <= 1 ? len - 1 : 1;
		}
	}
	*forward = dir;
	return next;
}

s16 chrPatrolCalculatePadNum(chrdata *chr, s32 numsteps)
{
	s32 forward = chr->act_patrol.forward;
	const s32 step = chrPatrolCalculateStep(chr, &forward, numsteps);
	path *path = chr->act_patrol.path;
	return s_pathLen(path) > 0 ? (s16)path->pads[step] : -1;
}

void chrPatrolGetCurWaypointInfoWithFlags(chrdata *chr, coord *pos, RoomNum *rooms, u32 *flags)
{
	s_padInfo(chrPatrolCalculatePadNum(chr, 0), pos, rooms, flags);
}

void chrPatrolGetCurWaypointInfo(chrdata *chr, coord *pos, RoomNum *rooms)
{
	chrPatrolGetCurWaypointInfoWithFlags(chr, pos, rooms, nullptr);
}

void func0f037580(chrdata *chr)
{
	waydata *wd = &chr->act_patrol.waydata;
	RoomNum rooms[2];
	wd->mode = 0;
	wd->iter = 0;
	wd->gotaimpos = 0;
	chrPatrolGetCurWaypointInfo(chr, &wd->aimpos, rooms);
}

void func0f0375b0(chrdata *chr)
{
	act_patrol *pa = &chr->act_patrol;
	if (chr->prop) {
		sysLogPrintf(LOG_VERBOSE, "CHR: chrnum=%d patrol reached pad %d at (%.9g, %.9g, %.9g) frame=%d", chr->chrnum,
				chrPatrolCalculatePadNum(chr, 0), chr->prop->pos.x, chr->prop->pos.y, chr->prop->pos.z,
				g_Vars.lvframe60);
	}
	pa->nextstep = chrPatrolCalculateStep(chr, &pa->forward, 1);
	chr->patrolnextstep = (s8)pa->nextstep;
	func0f037580(chr);
}

// [SECTION] starting

void chrStartPatrol(chrdata *chr, path *path)
{
	prop *p = chr->prop;
	const s32 len = s_pathLen(path);
	if (chr->race == RACE_EYESPY || !p || len <= 0) {
		return;
	}

	s32 step = -1;
	if (chr->patrolnextstep >= 0 && chr->patrolnextstep < len) {
		coord pos;
		RoomNum rooms[2];
		s_padInfo(path->pads[chr->patrolnextstep], &pos, rooms, nullptr);
		f32 radius, ymax, ymin;
		chrGetBbox(p, &radius, &ymax, &ymin);
		chrSetPerimEnabled(chr, 0);
		if (cdTestCylMove04(&p->pos, p->rooms, &pos, rooms, CDTYPE_BG, 1, ymax - p->pos.y, ymin - p->pos.y)) {
			step = chr->patrolnextstep;
		}
		chrSetPerimEnabled(chr, 1);
	}
	if (step < 0) {
		f32 best = 0;
		for (s32 i = 0; i < len; i++) {
			pad pd;
			padUnpack(path->pads[i], PADFIELD_POS, &pd);
			const f32 dx = pd.pos.x - p->pos.x, dz = pd.pos.z - p->pos.z;
			const f32 d = dx * dx + dz * dz;
			if (step < 0 || d < best) {
				best = d;
				step = i;
			}
		}
	}

	coord padpos;
	RoomNum padrooms[2];
	s_padInfo(path->pads[step], &padpos, padrooms, nullptr);
	if (!func0f03654c(chr, &p->pos, p->rooms, &padpos, padrooms, nullptr, 1.2f * chr->radius, 0x30)) {
		chrGoToRoomPos(chr, &padpos, padrooms, GOPOSFLAG_FORPATHSTART);
		return;
	}

	act_patrol *pa = &chr->act_patrol;
	chrStopFiring(chr);
	chr->actiontype = ACT_PATROL;
	pa->path = path;
	pa->nextstep = step;
	pa->forward = 1;
	pa->waydata.age = (s32)(rngRandom() % 100);
	pa->waydata.gotaimposobj = 0;
	pa->waydata.lastvisible60 = -1;
	pa->turnspeed = 0;
	func0f037580(chr);
	chr->sleep = 0;
	chr->liftaction = 0;
	chr->patrolnextstep = (s8)pa->nextstep;

	if (s_mayGoUnseen(chr, &padpos, padrooms)) {
		chrGoPosInitMagic(chr, &pa->waydata, &padpos, &p->pos);
	}

	if (pa->waydata.mode != 6 && chr->model && modelIsAnimMerging(chr->model)) {
		chr->hidden |= CHRH_NEEDANIM;
	} else {
		chrPatrolChooseAnimation(chr);
		chr->hidden &= ~CHRH_NEEDANIM;
	}
}

s32 chrTryStartPatrol(chrdata *chr)
{
	path *path = pathFindById((u32)(s32)chr->path);
	if (!path) {
		return 0;
	}
	if (!chrIsReadyForOrders(chr)) {
		return 0;
	}
	chrStartPatrol(chr, path);
	return 1;
}

// [SECTION] the tick

void chrTickPatrol(chrdata *chr)
{
	act_patrol *pa = &chr->act_patrol;
	prop *p = chr->prop;
	if (!p || s_pathLen(pa->path) <= 0) {
		return;
	}
	if (!chrTakeNeedAnim(chr)) {
		return;
	}

	coord padpos;
	RoomNum padrooms[2];
	u32 padflags;
	chrPatrolGetCurWaypointInfoWithFlags(chr, &padpos, padrooms, &padflags);
	pa->waydata.age++;

	bool entered = false;
	if (pa->waydata.mode != 6 && pa->waydata.lastvisible60 + 180 < g_Vars.lvframe60 && !(padflags & PADFLAGS_LIFT)
			&& s_mayGoUnseen(chr, &padpos, padrooms)) {
		chrGoPosInitMagic(chr, &pa->waydata, &padpos, &p->pos);
		entered = true;
	}

	if (pa->waydata.mode == 6) {
		if ((!entered && ((p->flags & 0xc2) || !chrIsRoomOffScreen(chr, &padpos, padrooms)))
				|| (padflags & PADFLAGS_LIFT) || chr->inlift) {
			pa->waydata.lastvisible60 = g_Vars.lvframe60;
			func0f037580(chr);
		} else {
			chrNavTickMagic(chr, &pa->waydata, func0f0370a8(chr), &padpos, padrooms);
		}
		footstepCheckMagic(chr);
		return;
	}

	const s32 arriving = posIsArrivingAtPos(&chr->prevpos, &p->pos, &padpos, PATROL_ARRIVERANGE);
	const s32 lateral = posIsArrivingLaterallyAtPos(&chr->prevpos, &p->pos, &padpos, PATROL_ARRIVERANGE);
	bool advance;
	if (padflags & PADFLAGS_LIFT) {
		advance = chrGoPosUpdateLiftAction(chr, padflags, lateral, arriving, chrPatrolCalculatePadNum(chr, 0),
				chrPatrolCalculatePadNum(chr, 1)) != 0;
	} else {
		advance = arriving != 0;
	}
	if (advance) {
		func0f0375b0(chr);
		chrPatrolGetCurWaypointInfo(chr, &padpos, padrooms);
	}
	chrNavTickMain(chr, &padpos, &pa->waydata, 1);
	footstepCheckDefault(chr);
}

// [SECTION] the walking animation

void chrPatrolChooseAnimation(chrdata *chr)
{
	model *m = chr->model;
	if (!m || !m->anim) {
		return;
	}
	switch (chr->race) {
	case RACE_ZOZEVO: {
		s32 flip;
		bool two;
		chrWalkHands(chr, &flip, &two);
		modelSetAnimation(m, ANIM_0392, flip, 0, chrApplyTinyModeMovementSpeed(chr, 0.25f), 16);
		return;
	}
	case RACE_DRZUDEDO:
		modelSetAnimation(m, 351, 0, 0, chrApplyTinyModeMovementSpeed(chr, 0.5f), 16);
		return;
	case RACE_ROBOT:
		modelSetAnimation(m, 568, 0, 0, chrApplyTinyModeMovementSpeed(chr, 0.5f), 16);
		return;
	case RACE_HUMAN:
		break;
	default:
		return;
	}
	s32 flip;
	bool two;
	chrWalkHands(chr, &flip, &two);
	// Half the jog, scaled by the two walks' forward steps. The steps come from the animations, and a walk without one
	// (a mod's, or a still fixture's) would make the speed NaN, which the root motion then carries into the position.
	const f32 walkstep = func0f02dff0(ANIM_006B);
	const f32 ratio = walkstep > 0 ? func0f02dff0(ANIM_0028) * 0.5f / walkstep : 0.5f;
	const f32 speed = chrApplyTinyModeMovementSpeed(chr, isfinite(ratio) && ratio > 0 ? ratio : 0.5f);
	s16 anim;
	if (two) {
		anim = (rngRandom() % 2) ? 24 : ANIM_0028;
	} else if (catalogGetBodyIsMale(chr->bodynum)) {
		static const s16 walks[3] = {ANIM_006B, 27, 22};
		anim = walks[rngRandom() % 3];
	} else {
		anim = (rngRandom() % 2) ? 92 : 114;
	}
	modelSetAnimation(m, anim, flip, 0, speed, 16);
}

} // extern "C"
