/*
 * Going to a position along the stage's waypoint graph (ACT_GOPOS): the
 * start operations and their wrappers, the per-tick walk with its route
 * window, shortcuts, time-to-live and stuck test, lifts, the walking
 * animations, and the sideways run.
 *
 * The route window holds up to five waypoints and a null; `curindex`
 * names the one being walked to, and a null there means the final leg to
 * `endpos`. Every third waypoint the window is planned again from the one
 * just reached, which then sits at index 0. Route searches run under the
 * character's seed ((lvframe60 >> 9) << 4 + chrnum) << 3, so a character
 * keeps its tie-breaks for 512 frames and differs from its neighbours;
 * the seed is reset to 0 after every search.
 *
 * A leg has a time budget (min(2t + 300, 65535) sixtieths for an estimate
 * of t); a leg that outlives it, or a character that has not moved for 60
 * frames, plans the route anew. While the stretch to the current waypoint
 * is unseen the character moves by counting (chr_magic.cpp); otherwise it
 * steers (chr_nav.cpp).
 *
 * Random draws keep their order: the window's age, then the animation
 * choice's hand bit and row bit.
 *
 * Index:
 *   [SECTION] helpers
 *   [SECTION] starting
 *   [SECTION] the route window
 *   [SECTION] the tick
 *   [SECTION] lifts
 *   [SECTION] walking animations
 *   [SECTION] the sideways run
 */
#include <math.h>

#include "chraction_local.h"
#include "assetcatalog.h"
#include "game/bg.h"
#include "game/chraction.h"
#include "game/chrdamage.h"
#include "game/nav.h"
#include "game/pad.h"
#include "game/prop.h"
#include "game/setup.h"
#include "game/stagetable.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"

namespace {

constexpr f32 GOPOS_ARRIVERANGE = 30;
// In radians, as acosf gives them: 0.7852731 is just under 45 degrees. s_oneStepShortcut compares
// the angle at the waypoint with these two.
constexpr f32 GOPOS_EIGHTH = 0.7852731f;
constexpr f32 GOPOS_SEVENEIGHTHS = 5.496912f;
constexpr u32 PADFLAGS_LIFT = PADFLAG_LIFTENTRY | PADFLAG_ONLIFT;

// [SECTION] helpers

void s_routeSeed(chrdata *chr)
{
	// Frames 1024 to 1535 shift down to 2, so character 5 gets ((2 << 4) + 5) << 3 = 296 on every
	// one of them.
	const s32 s = (((g_Vars.lvframe60 >> 9) << 4) + chr->chrnum) << 3;
	navSetSeed((u32)s, (u32)s);
}

/* Fills window (six entries, nulls after the route) from first to last under the character's seed; the count
 * written including the terminating null. */
s32 s_planRoute(chrdata *chr, waypoint *first, waypoint *last, waypoint **window)
{
	// The callers copy all six entries whatever the count is, so a short route must leave nulls
	// behind it and not stack garbage.
	for (s32 i = 0; i < 6; i++) {
		window[i] = nullptr;
	}
	s_routeSeed(chr);
	const s32 n = navFindRoute(first, last, window, 6);
	navSetSeed(0, 0);
	return n;
}

waypoint *s_windowAt(chrdata *chr, s32 index)
{
	// An index outside the window reads as null, the same as an entry past the route's end.
	// Callers can therefore ask for curindex + 1 or + 2 without a check of their own.
	return index >= 0 && index <= 5 ? chr->act_gopos.waypoints[index] : nullptr;
}

void s_padInfo(s32 padnum, coord *pos, RoomNum *rooms, u32 *flags)
{
	pad p;
	// The flags are unpacked only when the caller wants them. When rooms is given it needs at
	// least two entries, for the room and the -1 that ends the list.
	padUnpack(padnum, PADFIELD_POS | PADFIELD_ROOM | (flags ? PADFIELD_FLAGS : 0), &p);
	*pos = p.pos;
	if (rooms) {
		rooms[0] = (RoomNum)p.room;
		rooms[1] = -1;
	}
	if (flags) {
		*flags = p.flags;
	}
}

bool s_isOnLiftPad(u32 padflags)
{
	// Either bit is enough, so the pad in front of a lift counts here as well as the pad on it.
	return (padflags & PADFLAGS_LIFT) != 0;
}

/* The unseen-movement entry test shared by the starts and ticks (the time since the last visible spell aside). */
bool s_mayGoUnseen(chrdata *chr, coord *waypos, RoomNum *wayrooms)
{
	// Reads chr->prop without a test; both callers have already returned if it is null.
	return !g_Vars.normmplayerisrunning && !(chr->prop->flags & 0xc2) && chrIsRoomOffScreen(chr, waypos, wayrooms)
		&& !chr->inlift;
}

} // namespace

extern "C" {

/* Simulants' own (weak: a program without the simulants' library has none). */
f32 botCalculateMaxSpeed(chrdata *chr) __attribute__((weak));
void botCheckFetch(chrdata *chr);

f32 func0f0370a8(chrdata *chr)
{
	// A simulant's speed comes from its own library. For others it depends on the animation now
	// set and the model's scale, without the rate the animation plays at, which
	// chrGoPosCalculateBaseTtl multiplies in itself. No model gives 0, so a caller that divides
	// must guard against it.
	if (chr->aibot && botCalculateMaxSpeed) {
		return botCalculateMaxSpeed(chr);
	}
	model *m = chr->model;
	if (!m) {
		return 0;
	}
	return func0f02dff0(modelGetAnimNum(m)) * 9.999999f * m->scale;
}

// [SECTION] starting

s32 chrGoPosIsWaiting(chrdata *chr)
{
	// Simulants are judged by action and flag, others by whether a standing animation is playing.
	// For the latter the answer changes as soon as an animation is set, so ask before choosing a
	// new one.
	if (chr->aibot) {
		return chr->actiontype == ACT_STAND || (chr->actiontype == ACT_GOPOS && (chr->act_gopos.flags & GOPOSFLAG_WAITING));
	}
	static const s16 waitableanims[] = {ANIM_TWO_GUN_HOLD, ANIM_006A, ANIM_00C0, ANIM_013E, ANIM_013E, ANIM_0237};
	if (!chr->model || !chr->model->anim) {
		return 0;
	}
	const s16 cur = modelGetAnimNum(chr->model);
	for (s16 a : waitableanims) {
		if (a == cur) {
			return 1;
		}
	}
	return 0;
}

// Starts the walk, or plans it again when the character is already going at the same speed. Each
// return of 0 comes before the action and its record are touched, so a failed call leaves the
// current action running with only oldrooms possibly rewritten.
s32 chrGoToRoomPos(chrdata *chr, coord *pos, RoomNum *rooms, u32 goposflags)
{
	prop *p = chr->prop;
	if (!p) {
		return 0;
	}
	act_gopos *g = &chr->act_gopos;
	// A restart keeps the animation and the last visible time. A character that stands waiting
	// does not count as restarting, since it needs a walking animation again.
	const bool restart = chr->actiontype == ACT_GOPOS && (g->flags & GOPOSFLAG_SPEEDMASK) == (goposflags & GOPOSFLAG_SPEEDMASK)
		&& !chrGoPosIsWaiting(chr);
	// Mode 6 is the unseen movement, the one chrTickGoPos hands to chrNavTickMagic.
	const bool magic = restart && g->waydata.mode == 6;

	roomsCopySafe(p->rooms, chr->oldrooms, 8);

	// An unseen walker plans from the waypoint it is heading for. On its final leg that is null,
	// and the closest waypoint to the prop is used as for anyone else.
	waypoint *first = magic ? s_windowAt(chr, g->curindex) : nullptr;
	if (!first) {
		first = waypointFindClosestToPos(&p->pos, p->rooms);
	}
	waypoint *last = waypointFindClosestToPos(pos, rooms);
	if (!first || !last) {
		return 0;
	}

	waypoint *window[6];
	// The count includes the ending null, so 1 means a window without a single waypoint.
	if (s_planRoute(chr, first, last, window) <= 1) {
		return 0;
	}

	// Worked out before the record is rewritten below, because chrGoPosInitExpensive resets the
	// movement mode. Only chrGoPosInitMagic uses it.
	coord start = p->pos;
	if (magic) {
		chrCalculatePosition(chr, &start);
	}
	// The caller's position and rooms may be the record's own (a restart), so they are copied first.
	const coord endpos = *pos;
	RoomNum endrooms[8];
	roomsCopySafe(rooms, endrooms, 8);

	if (!restart) {
		// Nine digits give back the exact float: two runs of one seed compare line by line.
		sysLogPrintf(LOG_VERBOSE, "CHR: chrnum=%d goes from (%.9g, %.9g, %.9g) to (%.9g, %.9g, %.9g) speed=%u frame=%d",
				chr->chrnum, p->pos.x, p->pos.y, p->pos.z, endpos.x, endpos.y, endpos.z, goposflags & GOPOSFLAG_SPEEDMASK,
				g_Vars.lvframe60);
	}
	chrStopFiring(chr);
	chr->actiontype = ACT_GOPOS;
	g->endpos = endpos;
	roomsCopySafe(endrooms, g->endrooms, 8);
	g->target = last;
	g->curindex = 0;
	g->flags = (u8)(goposflags | GOPOSFLAG_INIT);
	g->turnspeed = 0;
	chr->unk32c_21 = 0;
	// Starting between 0 and 99 spreads the shortcut tests, which run on every tenth age, so
	// characters sent off on the same frame need not all do them on the same tick.
	g->waydata.age = (s32)(rngRandom() % 100);
	g->waydata.gotaimposobj = 0;
	if (!restart) {
		g->waydata.lastvisible60 = -1;
	}
	for (s32 i = 0; i < 6; i++) {
		g->waypoints[i] = window[i];
	}
	// Needs curindex and the waypoints in place, as it takes the aim position from them. It also
	// puts the mode back to 0, so the unseen start further down has to follow it.
	chrGoPosInitExpensive(chr);
	// A negative value means no countdown; chrTickGoPos counts down from 0 or more and then stops
	// the character.
	chr->goposforce = -1;
	chr->sleep = 0;
	chr->liftaction = 0;
	g->flags &= 0x1f;

	// A new walk, or one that was already unseen, may go unseen at once. A visible walker that
	// only restarts has to wait for the 180-frame test in the tick.
	if (!restart || magic) {
		coord waypos;
		RoomNum wayrooms[2];
		chrGoPosGetCurWaypointInfo(chr, &waypos, wayrooms);
		if (s_mayGoUnseen(chr, &waypos, wayrooms)) {
			chrGoPosInitMagic(chr, &g->waydata, &waypos, &start);
		}
	}

	// A new animation cannot be set while a visible model is still merging two, so that case
	// leaves a flag which chrTakeNeedAnim deals with at the top of the tick. This has to come
	// after the unseen start, which decides the mode tested here.
	if (g->waydata.mode == 6 || !chr->model || !modelIsAnimMerging(chr->model) || chr->aibot) {
		if (!restart) {
			chrGoPosChooseAnimation(chr);
		}
		chr->hidden &= ~CHRH_NEEDANIM;
	} else {
		chr->hidden |= CHRH_NEEDANIM;
	}
	return 1;
}

s32 chrGoToPos(chrdata *chr, coord *pos, u32 goposflags)
{
	if (!chrIsReadyForOrders(chr) || chrIsChaseLimited(chr)) {
		return 0;
	}
	RoomNum inrooms[21], aboverooms[21];
	// Both lists end in -1, hence 21 entries for 20 rooms. Rooms that contain the position win;
	// the rooms above it are used only when there are none, and a position with neither is
	// refused.
	bgFindRoomsByPos(pos, inrooms, aboverooms, 20, nullptr);
	RoomNum *rooms = inrooms[0] != -1 ? inrooms : aboverooms[0] != -1 ? aboverooms : nullptr;
	if (!rooms) {
		return 0;
	}
	return chrGoToRoomPos(chr, pos, rooms, goposflags);
}

s32 chrGoToProp(chrdata *chr, prop *prop, u32 goposflags)
{
	// Unlike the other three wrappers, this one does not ask chrIsChaseLimited.
	if (!chrIsReadyForOrders(chr) || !prop) {
		return 0;
	}
	return chrGoToRoomPos(chr, &prop->pos, prop->rooms, goposflags);
}

s32 chrGoToChr(chrdata *chr, u32 dst_chrnum, u32 goposflags)
{
	if (!chrIsReadyForOrders(chr) || chrIsChaseLimited(chr)) {
		return 0;
	}
	chrdata *dst = chrFindById(chr, (s32)dst_chrnum);
	if (!dst || !dst->prop) {
		return 0;
	}
	// The position is copied into endpos when the walk starts, so the character goes to where the
	// other one stood and does not follow it.
	return chrGoToRoomPos(chr, &dst->prop->pos, dst->prop->rooms, goposflags);
}

s32 chrGoToTarget(chrdata *chr, u32 goposflags)
{
	if (!chrIsReadyForOrders(chr) || chrIsChaseLimited(chr)) {
		return 0;
	}
	prop *target = chrGetTargetProp(chr);
	if (!target) {
		return 0;
	}
	return chrGoToRoomPos(chr, &target->pos, target->rooms, goposflags);
}

s32 chrIsUsingLift(chrdata *chr)
{
	// liftaction is 1 while waiting in front of the lift, 3 while waiting on it and 2 once leaving
	// it. It is 0 again after boarding, so the walk from the entry to the pad on the lift does not
	// count.
	return (chr->actiontype == ACT_PATROL || chr->actiontype == ACT_GOPOS) && chr->liftaction != 0;
}

// [SECTION] the route window

s16 chrGoPosGetNextPadNum(chrdata *chr)
{
	// The window ends at index 5: there is no entry after it.
	waypoint *next = s_windowAt(chr, chr->act_gopos.curindex + 1);
	return next ? (s16)next->padnum : -1;
}

void chrGoPosGetCurWaypointInfoWithFlags(chrdata *chr, coord *pos, RoomNum *rooms, u32 *flags)
{
	act_gopos *g = &chr->act_gopos;
	waypoint *cur = s_windowAt(chr, g->curindex);
	if (cur) {
		s_padInfo(cur->padnum, pos, rooms, flags);
		return;
	}
	*pos = g->endpos;
	// Callers pass two entries here, so only the first end room is handed over. The flags of the
	// end are 0, which keeps the final leg out of all lift handling.
	rooms[0] = g->endrooms[0];
	rooms[1] = -1;
	if (flags) {
		*flags = 0;
	}
}

void chrGoPosGetCurWaypointInfo(chrdata *chr, coord *pos, RoomNum *rooms)
{
	chrGoPosGetCurWaypointInfoWithFlags(chr, pos, rooms, nullptr);
}

void chrGoPosClearRestartTtl(chrdata *chr)
{
	chr->act_gopos.restartttl = 0;
}

void chrGoPosInitExpensive(chrdata *chr)
{
	// Run after each change of waypoint and when unseen movement ends. Clearing the time-to-live
	// makes the next chrGoPosConsiderRestart work out a budget for the new leg.
	waydata *wd = &chr->act_gopos.waydata;
	RoomNum rooms[2];
	wd->mode = 0;
	wd->iter = 0;
	wd->gotaimpos = 0;
	chrGoPosGetCurWaypointInfo(chr, &wd->aimpos, rooms);
	chrGoPosClearRestartTtl(chr);
}

void chrGoPosAdvanceWaypoint(chrdata *chr)
{
	act_gopos *g = &chr->act_gopos;
	if (g->curindex > 5) {
		g->curindex = 0;
	}
	// Take a window A B C D E. Reaching A, B and C moves the index to 1, 2 and 3; reaching D plans
	// from D, giving D E F and so on, and the index becomes 1, which is E.
	if (g->curindex <= 2) {
		g->curindex++;
	} else {
		waypoint *from = g->waypoints[g->curindex];
		waypoint *window[6];
		// A reached final leg has nothing to plan from; the window keeps its null.
		if (from && s_planRoute(chr, from, g->target, window) > 1) {
			for (s32 i = 0; i < 6; i++) {
				g->waypoints[i] = window[i];
			}
		} else {
			// With no route onwards only the reached waypoint stays. Index 1 is then null, so the
			// character heads straight for endpos.
			for (s32 i = 0; i < 6; i++) {
				g->waypoints[i] = i == 0 ? from : nullptr;
			}
		}
		g->curindex = 1;
	}
	chrGoPosInitExpensive(chr);
}

s32 chrGoPosCalculateBaseTtl(chrdata *chr)
{
	coord pos;
	RoomNum rooms[2];
	chrGoPosGetCurWaypointInfo(chr, &pos, rooms);
	// The sum of both axes, not the straight line: 300 by 400 counts as 700 instead of 500, so the
	// estimate leans long. Height is left out.
	const f32 dist = fabsf(pos.x - chr->prop->pos.x) + fabsf(pos.z - chr->prop->pos.z);
	f32 v = func0f0370a8(chr);
	if (!chr->aibot && chr->model) {
		v *= modelGetAbsAnimSpeed(chr->model);
	}
	// The floor on the speed keeps a standing animation or a missing model from dividing by zero;
	// 700 units then give about 700000, which the caller caps.
	const f32 t = dist / fmaxf(v, 0.001f);
	// An estimate beyond 32 bits is capped by the budget anyway.
	return t >= 2147483520.0f ? 0x7fffffff : (s32)t;
}

void chrGoPosConsiderRestart(chrdata *chr)
{
	act_gopos *g = &chr->act_gopos;
	// Unseen movement has no budget, and a character waiting for a lift stands still on purpose,
	// so its time must not run out.
	if (g->waydata.mode == 6 || chr->liftaction == 1 || chr->liftaction == 3) {
		return;
	}
	if (g->restartttl == 0) {
		// 64 bits because the estimate can be 0x7fffffff, which would overflow when doubled. An
		// estimate of 200 gives 700, and the least is 300, so 0 is free to mean that no budget is
		// set.
		const s64 ttl = 2 * (s64)chrGoPosCalculateBaseTtl(chr) + 300;
		g->restartttl = (u16)(ttl > 65535 ? 65535 : ttl);
	} else if ((u16)g_Vars.lvupdate60 < g->restartttl) {
		g->restartttl -= (u16)g_Vars.lvupdate60;
	} else if (chr->aibot) {
		botCheckFetch(chr);
	} else {
		coord endpos = g->endpos;
		RoomNum endrooms[8];
		roomsCopySafe(g->endrooms, endrooms, 8);
		// Passing the record's own flags keeps the speed equal, so a walking character is seen as
		// restarting and keeps its animation.
		chrGoToRoomPos(chr, &endpos, endrooms, g->flags);
	}
}

// [SECTION] the tick

/* The wide-corridor test of the shortcuts from the prop to goal. */
static bool s_shortcutClear(chrdata *chr, coord *goal, RoomNum *goalrooms)
{
	return func0f03654c(chr, &chr->prop->pos, chr->prop->rooms, goal, goalrooms, nullptr, 1.2f * chr->radius, 0x30) != 0;
}

/* The goal of a shortcut past the waypoint at index: the entry after it, else the end. */
static void s_goalAfter(chrdata *chr, s32 index, coord *pos, RoomNum *rooms, u32 *flags)
{
	waypoint *w = s_windowAt(chr, index);
	if (w) {
		s_padInfo(w->padnum, pos, rooms, flags);
	} else {
		*pos = chr->act_gopos.endpos;
		// The whole end room list is copied here, so rooms needs eight entries even though a
		// waypoint fills only two.
		roomsCopySafe(chr->act_gopos.endrooms, rooms, 8);
		if (flags) {
			*flags = 0;
		}
	}
}

static void s_twoStepShortcut(chrdata *chr)
{
	act_gopos *g = &chr->act_gopos;
	waypoint *cur = s_windowAt(chr, g->curindex);
	waypoint *next = s_windowAt(chr, g->curindex + 1);
	// Both waypoints to be skipped must exist. On the last one before the end, only
	// s_oneStepShortcut can still apply.
	if (!cur || !next) {
		return;
	}
	coord pos;
	u32 curflags, nextflags;
	s_padInfo(cur->padnum, &pos, nullptr, &curflags);
	s_padInfo(next->padnum, &pos, nullptr, &nextflags);
	if ((curflags & PADFLAG_NOSHORTCUT) || (nextflags & PADFLAG_NOSHORTCUT)) {
		return;
	}
	coord goal;
	RoomNum goalrooms[8];
	s_goalAfter(chr, g->curindex + 2, &goal, goalrooms, nullptr);
	if (s_shortcutClear(chr, &goal, goalrooms)) {
		// The second step may plan a new window: from index 2 the first call gives 3, and the
		// second plans from that entry and sets the index to 1.
		chrGoPosAdvanceWaypoint(chr);
		chrGoPosAdvanceWaypoint(chr);
	}
}

static void s_oneStepShortcut(chrdata *chr, bool fresh)
{
	act_gopos *g = &chr->act_gopos;
	waypoint *cur = s_windowAt(chr, g->curindex);
	if (!cur) {
		return;
	}
	coord curpos, goal;
	u32 curflags, nextflags;
	RoomNum goalrooms[8];
	s_padInfo(cur->padnum, &curpos, nullptr, &curflags);
	s_goalAfter(chr, g->curindex + 1, &goal, goalrooms, &nextflags);

	// A no-shortcut waypoint can be passed only on the first try of a walk, and not when it and
	// the goal are both lift pads, which would skip the boarding or leaving steps.
	const bool bothlift = s_isOnLiftPad(curflags) && s_isOnLiftPad(nextflags);
	if ((curflags & PADFLAG_NOSHORTCUT) && !(fresh && !bothlift)) {
		return;
	}
	if (curflags & PADFLAG_NOSHORTCUT) {
		// Past the waypoint only: the character lies within 45 degrees of the way on.
		const f32 ux = chr->prop->pos.x - curpos.x, uz = chr->prop->pos.z - curpos.z;
		const f32 wx = goal.x - curpos.x, wz = goal.z - curpos.z;
		const f32 lens = sqrtf(ux * ux + uz * uz) * sqrtf(wx * wx + wz * wz);
		// Zero when the character stands exactly on the waypoint or the goal lies on it; there is
		// no angle then.
		if (!(lens > 0)) {
			return;
		}
		// With the waypoint at (0, 0), the character at (10, 5) and the goal at (100, 0), c is
		// 0.894 and the angle 0.46, which passes. Rounding can push the quotient just past 1,
		// where acosf gives NaN, hence the clamp.
		const f32 c = fminf(fmaxf((ux * wx + uz * wz) / lens, -1.0f), 1.0f);
		const f32 angle = acosf(c);
		if (!(angle < GOPOS_EIGHTH || angle > GOPOS_SEVENEIGHTHS)) {
			return;
		}
	}
	if (s_shortcutClear(chr, &goal, goalrooms)) {
		chrGoPosAdvanceWaypoint(chr);
	}
}

void chrTickGoPos(chrdata *chr)
{
	act_gopos *g = &chr->act_gopos;
	prop *p = chr->prop;
	if (!p) {
		return;
	}
	g->flags &= 0x3f;
	if (g->curindex > 5) {
		sysLogPrintf(LOG_WARNING, "GOPOS: curindex=%d out of range for chr %p, resetting to 0", g->curindex, (void *)chr);
		g->curindex = 0;
	}
	// Until the postponed animation is settled nothing else runs, and the age does not advance
	// either.
	if (!chrTakeNeedAnim(chr)) {
		return;
	}
	g->waydata.age++;

	if (g_Vars.lvframe60 - chr->lastmoveok60 > 60) {
		// Under a countdown a stuck character takes damage instead of a new route. Resetting the
		// time spaces the hits more than 60 frames apart.
		if (chr->goposforce >= 0) {
			coord zero = {};
			chrDamageByMisc(chr, 1, &zero, nullptr, nullptr);
			chr->lastmoveok60 = g_Vars.lvframe60;
			return;
		}
		coord endpos = g->endpos;
		RoomNum endrooms[8];
		roomsCopySafe(g->endrooms, endrooms, 8);
		chrGoToRoomPos(chr, &endpos, endrooms, g->flags);
		if (chr->actiontype != ACT_GOPOS) {
			return;
		}
	}

	chrGoPosConsiderRestart(chr);
	if (chr->actiontype != ACT_GOPOS) {
		return;
	}

	coord waypos;
	RoomNum wayrooms[2];
	u32 padflags;
	// Read only now, since the two restarts above can replace the window.
	chrGoPosGetCurWaypointInfoWithFlags(chr, &waypos, wayrooms, &padflags);

	bool entered = false;
	// Last seen at frame 1000, a character can go unseen from frame 1181 at the earliest. A lift
	// pad as the current waypoint rules it out, because boarding has to be walked.
	if (g->waydata.mode != 6 && g->waydata.lastvisible60 + 180 < g_Vars.lvframe60 && !s_isOnLiftPad(padflags)
			&& s_mayGoUnseen(chr, &waypos, wayrooms)) {
		chrGoPosInitMagic(chr, &g->waydata, &waypos, &p->pos);
		entered = true;
	}

	if (chrIsChaseLimited(chr)) {
		chrStop(chr);
		return;
	}
	if (chr->goposforce >= 0) {
		chr->goposforce -= (s16)g_Vars.lvupdate60;
		if (chr->goposforce < 0) {
			chrStop(chr);
			return;
		}
	}

	if (g->waydata.mode == 6) {
		// Seen again, or at a lift: back to steering, which begins on the next tick. The time
		// stored here starts the 180-frame wait over. A character that entered on this very tick
		// skips the visibility part, having just passed it.
		if ((!entered && ((p->flags & 0xc2) || !chrIsRoomOffScreen(chr, &waypos, wayrooms))) || s_isOnLiftPad(padflags)
				|| chr->inlift) {
			chrGoPosInitExpensive(chr);
			g->waydata.lastvisible60 = g_Vars.lvframe60;
			return;
		}
		chrNavTickMagic(chr, &g->waydata, func0f0370a8(chr), &waypos, wayrooms);
		return;
	}

	waypoint *cur = s_windowAt(chr, g->curindex);
	if (cur) {
		pad curpad;
		padUnpack(cur->padnum, PADFIELD_POS | PADFIELD_FLAGS, &curpad);
		const s32 arriving = posIsArrivingAtPos(&chr->prevpos, &p->pos, &curpad.pos, GOPOS_ARRIVERANGE);
		const s32 lateral = posIsArrivingLaterallyAtPos(&chr->prevpos, &p->pos, &curpad.pos, GOPOS_ARRIVERANGE);
		// A pad carrying both flags makes the character duck.
		if (curpad.flags & PADFLAG_DUCK) {
			g->flags |= GOPOSFLAG_DUCK;
		} else if (curpad.flags & PADFLAG_CROUCH) {
			g->flags |= GOPOSFLAG_CROUCH;
		}
		// Being there is not enough at a lift pad: the lift must also be level with its door open,
		// so chrGoPosUpdateLiftAction decides whether to go on.
		if (s_isOnLiftPad(curpad.flags)) {
			if (chrGoPosUpdateLiftAction(chr, curpad.flags, lateral, arriving, (s16)cur->padnum,
						chrGoPosGetNextPadNum(chr))) {
				chrGoPosAdvanceWaypoint(chr);
			}
		} else if (arriving || (lateral && (chr->inlift || (curpad.flags & PADFLAG_YIGNORE)))) {
			chrGoPosAdvanceWaypoint(chr);
		}
	} else {
		const bool arrived = posIsArrivingAtPos(&chr->prevpos, &p->pos, &g->endpos, GOPOS_ARRIVERANGE)
			|| (chr->inlift && posIsArrivingLaterallyAtPos(&chr->prevpos, &p->pos, &g->endpos, GOPOS_ARRIVERANGE));
		if (arrived) {
			sysLogPrintf(LOG_VERBOSE, "CHR: chrnum=%d went to (%.9g, %.9g, %.9g) ended at (%.9g, %.9g, %.9g) frame=%d",
					chr->chrnum, g->endpos.x, g->endpos.y, g->endpos.z, p->pos.x, p->pos.y, p->pos.z, g_Vars.lvframe60);
			// Either branch ends this walk, so the tick must not go on to steer with its record.
			if (g->flags & GOPOSFLAG_FORPATHSTART) {
				chrTryStartPatrol(chr);
			} else {
				chrStop(chr);
			}
			return;
		}
	}

	// The two tests fall on different ticks, ages 5, 15, 25 and 10, 20, 30. The first tick of a
	// walk runs both, so the flag may be cleared only after this one.
	if (g->waydata.age % 10 == 5 || (g->flags & GOPOSFLAG_INIT)) {
		s_twoStepShortcut(chr);
	}
	if (g->waydata.age % 10 == 0 || (g->flags & GOPOSFLAG_INIT)) {
		const bool fresh = (g->flags & GOPOSFLAG_INIT) != 0;
		g->flags &= ~GOPOSFLAG_INIT;
		s_oneStepShortcut(chr, fresh);
	}

	coord nextpos;
	RoomNum nextrooms[2];
	// Arriving or a shortcut may have moved the index since waypos was read, so the aim is fetched
	// again.
	chrGoPosGetCurWaypointInfo(chr, &nextpos, nextrooms);
	const bool finalleg = s_windowAt(chr, g->curindex) == nullptr;
	const s32 direct = finalleg && chr->aibot && chr->myaction == 42 ? 0 : 1;
	chrNavTickMain(chr, &nextpos, &g->waydata, direct);
}

// [SECTION] lifts

/* The lift's door at its current level is missing or at least half open. */
static bool s_liftDoorOpen(liftobj *lift)
{
	// The doors are looked up only for levels 0 to 3; any other level counts as having no door in
	// the way.
	if (lift->levelcur < 0 || lift->levelcur > 3) {
		return true;
	}
	doorobj *door = lift->doors[lift->levelcur];
	return !door || door->frac >= 0.5f;
}

static void s_walkAgainIfWaiting(chrdata *chr)
{
	// Only a character that had stopped gets a new animation. One that reaches a lift already in
	// place walks on without a break.
	if (!chrGoPosIsWaiting(chr)) {
		return;
	}
	if (chr->actiontype == ACT_PATROL) {
		chrPatrolChooseAnimation(chr);
	} else {
		chrGoPosChooseAnimation(chr);
	}
}

// Returns 1 when the current lift pad is done with and the caller must advance. For a full ride
// liftaction goes 1 in front of the lift, 0 on boarding, 3 on the lift, 2 on leaving and 0 at the
// far entry pad. The waiting steps are skipped if the lift is already right.
s32 chrGoPosUpdateLiftAction(chrdata *chr, u32 curpadflags, s32 arrivinglaterally, s32 arriving, s16 curpadnum,
		s16 nextpadnum)
{
	prop *liftprop = liftFindByPad ? liftFindByPad(curpadnum) : nullptr;
	if (!liftprop || !liftprop->obj || !liftGetY) {
		return 0;
	}
	liftobj *lift = (liftobj *)liftprop->obj;
	const f32 lifty = liftGetY(lift);

	// Zeroed, so without a next pad both flag tests below fail and plain arrival is enough.
	pad next = {};
	RoomNum nextrooms[2] = {-1, -1};
	if (nextpadnum >= 0) {
		padUnpack(nextpadnum, PADFIELD_POS | PADFIELD_ROOM | PADFIELD_FLAGS, &next);
		nextrooms[0] = (RoomNum)next.room;
	}

	if (curpadflags & PADFLAG_LIFTENTRY) {
		if (next.flags & PADFLAG_ONLIFT) {
			// The second half keeps the check going while the character stands waiting, when the
			// arrival test need not hold any more.
			if (arriving || chr->liftaction == 1) {
				// With the ground at 500 the lift must be above 400 and at most 540. The lower
				// limit is dropped while normmplayerisrunning is set.
				const bool level = lifty <= chr->manground + 40
					&& (g_Vars.normmplayerisrunning || lifty > chr->manground - 100);
				if (level && s_liftDoorOpen(lift)) {
					chr->liftaction = 0;
					s_walkAgainIfWaiting(chr);
					return 1;
				}
				// Only on the first tick of the wait, so the standing animation and the door
				// request are not repeated.
				if (arriving && chr->liftaction != 1) {
					chr->liftaction = 1;
					chrChooseStandAnimation(chr, 16);
					if (nextpadnum >= 0) {
						chrOpenDoor(chr, &next.pos);
					}
				}
			}
			return 0;
		}
		if (arriving) {
			chr->liftaction = 0;
			return 1;
		}
		return 0;
	}

	if (curpadflags & PADFLAG_ONLIFT) {
		if (next.flags & PADFLAG_LIFTENTRY) {
			if (arrivinglaterally || chr->liftaction == 3) {
				// Measured at the next pad, since the ground under the character moves with the
				// lift. For a floor at 800 the lift must be from 770 to below 900, with the upper
				// limit dropped while normmplayerisrunning is set.
				const f32 floor = cdFindFloorYColourTypeAtPos(&next.pos, nextrooms, nullptr, nullptr);
				const bool arrived = lifty >= floor - 30 && (g_Vars.normmplayerisrunning || lifty < floor + 100);
				if (arrived && s_liftDoorOpen(lift)) {
					chr->liftaction = 2;
					s_walkAgainIfWaiting(chr);
					return 1;
				}
				if (arrivinglaterally && chr->liftaction != 3) {
					chr->liftaction = 3;
					chrChooseStandAnimation(chr, 16);
				}
			}
			return 0;
		}
		if (arrivinglaterally) {
			chr->liftaction = 2;
			return 1;
		}
	}
	return 0;
}

// [SECTION] walking animations

/* Flip and two-handedness by the guns held; the random flip is drawn only with both or no guns. */
void chrWalkHands(chrdata *chr, s32 *flip, bool *twohanded)
{
	// A single held thing that is no weapon makes weaponIsOneHanded return 0, so it is carried
	// two-handed.
	prop *right = chr->weapons_held[0], *left = chr->weapons_held[1];
	if ((right != nullptr) != (left != nullptr)) {
		*flip = left != nullptr;
		*twohanded = !weaponIsOneHanded(left ? left : right);
	} else {
		*flip = (s32)(rngRandom() % 2);
		*twohanded = false;
	}
}

static void s_walkAnim(chrdata *chr, s16 anim, s32 flip, f32 speed, f32 merge, f32 secondspeed)
{
	modelSetAnimation(chr->model, anim, flip, 0, chrApplyTinyModeMovementSpeed(chr, speed), merge);
	// A secondspeed of 0 leaves the starting speed as it is.
	if (secondspeed > 0) {
		modelSetAnimSpeed(chr->model, chrApplyTinyModeMovementSpeed(chr, secondspeed), 48);
	}
}

void chrGoPosChooseAnimation(chrdata *chr)
{
	// Done before the early return below, because for simulants this flag is what
	// chrGoPosIsWaiting reads.
	if (chr->actiontype == ACT_GOPOS) {
		chr->act_gopos.flags &= ~GOPOSFLAG_WAITING;
	}
	model *m = chr->model;
	if (chr->race == RACE_EYESPY || chr->aibot || !m || !m->anim) {
		return;
	}
	const u32 speed = chr->act_gopos.flags & GOPOSFLAG_SPEEDMASK;
	const s32 hp = chr->hitpart;
	const bool lleg = hp >= 1 && hp <= 3, rleg = hp >= 4 && hp <= 6;
	const bool larm = hp >= 9 && hp <= 11, rarm = hp >= 12 && hp <= 14;
	const f32 second = (chr->chrflags & 0x00080000) ? 0.65f : 0.5f;

	switch (chr->race) {
	case RACE_ZOZEVO: {
		// The table below has three entries, so speed 3 has to leave before it is indexed.
		if (speed == 3) {
			return;
		}
		s32 flip;
		bool two;
		chrWalkHands(chr, &flip, &two);
		static const s16 anims[3] = {ANIM_0392, 915, ANIM_ZOZEVO_RUNNING};
		s_walkAnim(chr, anims[speed], flip, 0.5f, 16, 0);
		return;
	}
	case RACE_DRZUDEDO:
		s_walkAnim(chr, speed == 2 ? 352 : 351, 0, 0.5f, 16, 0);
		return;
	case RACE_ROBOT:
		s_walkAnim(chr, 568, 0, 0.5f, 16, 0);
		return;
	case RACE_HUMAN:
		break;
	default:
		return;
	}

	s32 flip;
	bool two;
	// Drawn even when an injury sets the flip itself further down. Skipping the draw there would
	// shift every random number after it.
	chrWalkHands(chr, &flip, &two);
	const bool male = catalogGetBodyIsMale(chr->bodynum) != 0;

	if (two) {
		if (speed == 2) {
			const s16 a = (lleg || rleg) ? 522 : (larm || rarm) ? 525 : 41;
			s_walkAnim(chr, a, flip, a == 41 ? 0.25f : 0.4f, 16, second);
		} else if (speed == 1) {
			s_walkAnim(chr, (lleg || rleg) ? 505 : (larm || rarm) ? 504 : ANIM_RUNNING_TWOHANDGUN, flip, 0.5f, 16, 0);
		} else if (lleg || rleg) {
			s_walkAnim(chr, 505, flip, 0.5f, 16, 0);
		} else if (larm || rarm) {
			s_walkAnim(chr, 504, flip, 0.5f, 16, 0);
		} else {
			s_walkAnim(chr, (rngRandom() % 2) ? 24 : ANIM_0028, flip, 0.5f, 16, 0);
		}
		return;
	}

	if (speed == 2) {
		// The limp faces opposite ways in the two sets: 522 and 525 are flipped for a left-side
		// injury, 505 and 504 for a right-side one.
		if (lleg || rleg) {
			s_walkAnim(chr, 522, lleg ? 1 : 0, 0.4f, 16, second);
		} else if (larm || rarm) {
			s_walkAnim(chr, 525, larm ? 1 : 0, 0.4f, 16, second);
		} else if (male) {
			// Three draws in four take the first animation, with its longer merge of 24.
			if (rngRandom() & 3) {
				s_walkAnim(chr, 90, flip, 0.25f, 24, second);
			} else {
				s_walkAnim(chr, 30, flip, 0.25f, 16, second);
			}
		} else {
			s_walkAnim(chr, (rngRandom() % 2) ? 94 : 90, flip, 0.25f, 16, second);
		}
	} else if (speed == 1) {
		if (lleg || rleg) {
			s_walkAnim(chr, 505, lleg ? 0 : 1, 0.5f, 16, 0);
		} else if (larm || rarm) {
			s_walkAnim(chr, 504, larm ? 0 : 1, 0.5f, 16, 0);
		} else if (stageGetIndex(g_Vars.stagenum) == 9) {
			s_walkAnim(chr, 95, flip, 0.5f, 16, 0);
		} else if (male) {
			s_walkAnim(chr, (rngRandom() % 2) ? 29 : ANIM_RUNNING_ONEHANDGUN, flip, 0.5f, 16, 0);
		} else if (chr->myaction == 31) {
			s_walkAnim(chr, 541, flip, 0.5f, 16, 0);
		} else {
			s_walkAnim(chr, (rngRandom() % 2) ? 93 : 115, flip, 0.5f, 16, 0);
		}
	} else if (lleg || rleg) {
		s_walkAnim(chr, 505, lleg ? 0 : 1, 0.5f, 16, 0);
	} else if (larm || rarm) {
		s_walkAnim(chr, 504, larm ? 0 : 1, 0.5f, 16, 0);
	} else if (male) {
		static const s16 walks[3] = {ANIM_006B, 27, 22};
		s_walkAnim(chr, walks[rngRandom() % 3], flip, 0.5f, 16, 0);
	} else {
		s_walkAnim(chr, (rngRandom() % 2) ? 92 : 114, flip, 0.5f, 16, 0);
	}
}

// [SECTION] the sideways run

void chrGetSideVectorToTarget(chrdata *chr, s32 side, coord *vector)
{
	prop *target = chrGetTargetProp(chr);
	*vector = {{{0, 0, 1}}};
	if (!target || !chr->prop) {
		return;
	}
	const f32 dx = target->pos.x - chr->prop->pos.x, dz = target->pos.z - chr->prop->pos.z;
	const f32 len = sqrtf(dx * dx + dz * dz);
	if (len == 0) {
		return;
	}
	// A target 3 along x and 4 along z gives (0.8, 0, -0.6) for side 1 and (-0.8, 0, 0.6) for the
	// other, both at right angles to the line between them.
	if (side == 1) {
		*vector = {{{dz / len, 0, -dx / len}}};
	} else {
		*vector = {{{-dz / len, 0, dx / len}}};
	}
}

s32 chrTryRunSideways(chrdata *chr)
{
	if (chr->race != RACE_HUMAN && chr->race != RACE_ZOZEVO) {
		return 0;
	}
	if (!chrIsReadyForOrders(chr) || !chr->prop) {
		return 0;
	}
	// More than 180 frames must have passed since lastwalk60. This and the tests above come before
	// the draws, so a refused call uses up no random numbers.
	if (g_Vars.lvframe60 - chr->lastwalk60 <= 180) {
		return 0;
	}
	// The factor scales the 32-bit draw to between 0 and 1, so the run is 200 to 400 units long; a
	// draw of 0x80000000 gives 300.
	const f32 dist = 200.0f + 200.0f * ((f32)rngRandom() * (1.0f / 4294967296.0f));
	const s32 side = (s32)(rngRandom() % 2);
	coord vector;
	chrGetSideVectorToTarget(chr, side, &vector);
	prop *p = chr->prop;
	coord spot = {{{p->pos.x + vector.x * dist, p->pos.y, p->pos.z + vector.z * dist}}};
	// If the drawn side is blocked, the opposite one is tried at the same distance without a new
	// draw. With both blocked the character gets no order.
	if (!propchrHasClearLineToPos(p, &spot, &vector)) {
		vector.x = -vector.x;
		vector.z = -vector.z;
		spot = {{{p->pos.x + vector.x * dist, p->pos.y, p->pos.z + vector.z * dist}}};
		if (!propchrHasClearLineToPos(p, &spot, &vector)) {
			return 0;
		}
	}
	chrRunToPos(chr, &spot);
	return 1;
}

} // extern "C"
