/*
 * How players operate doors: automatic opening for an approaching player
 * or what they carry, keys and one-sided locks, the swing of two-way
 * doors, and a use that calls a lift, toggles the group or reports the
 * lock.
 */
#include "game/door.h"

#include <math.h>

#include "game/chraction.h"
#include "game/pad.h"
#include "lib/collision.h"
#include "game/lift.h"

#include "game/eyespy.h"
#include "game/inv.h"
#include "game/lang.h"
#include "game/objectivesvc.h"
#include "game/player.h"
#include "game/propobj.h"
#include "framesvc.h"
#include "lib/vars.h"
#include "playerstats.h"
#include "system.h"

/* The prop-object bank's locked-door text. */
static const s32 k_TextDoorLocked = 41 * 512 + 44;

// Yields null without a current player. An active eyespy stands in for its owner, so range, side
// and facing tests run from the device and not from the body left behind.
static prop *s_viewerProp(void)
{
	player *pl = g_Vars.currentplayer;
	if (!pl) {
		return nullptr;
	}
	if (pl->eyespy && pl->eyespy->active && pl->eyespy->prop) {
		return pl->eyespy->prop;
	}
	return pl->prop;
}

/* The group in ring order, at most as many doors as the ring can hold before it must return. */
template <typename Fn> static void s_eachInGroup(doorobj *door, Fn fn)
{
	// fn returns false to end the walk early. A door with a null sibling is still visited once,
	// and the step limit ends a chain that never comes back to the starting door.
	doorobj *d = door;
	for (s32 steps = 0; d && steps < 1024; steps++) {
		if (!fn(d)) {
			return;
		}
		d = d->sibling;
		if (d == door) {
			return;
		}
	}
}

extern "C" {

// playerprop matters just for the side test, while the key test takes nothing but the flags.
// Keyflags of 0 need no key. The padlock test comes last and overrides both, so a held key cannot
// open a padlocked door.
s32 doorIsUnlocked(prop *playerprop, prop *doorprop)
{
	doorobj *door = doorprop->door;
	bool unlocked = true;
	if (door->keyflags != 0 && !invHasKeyFlags(door->keyflags)) {
		const bool front = playerprop && posIsInFrontOfDoor(&playerprop->pos, door);
		// Without the key, the side bits must equal the viewer's side exactly. FRONTUNLOCKED alone
		// opens from the front; with both bits set neither comparison holds. A null playerprop
		// counts as standing at the back.
		const u32 bits = door->base.flags2 & (OBJFLAG2_DOORFRONTUNLOCKED | OBJFLAG2_DOORBACKUNLOCKED);
		unlocked = front ? bits == OBJFLAG2_DOORFRONTUNLOCKED : bits == OBJFLAG2_DOORBACKUNLOCKED;
	}
	if (!doorIsPadlockFree(door)) {
		unlocked = false;
	}
	return unlocked;
}

// Acts on a two-way door that is idle at frac 0, because reversing the swing of a partly open door
// would throw it to the other side at once.
void doorsChooseSwingDirection(prop *chrprop, doorobj *door)
{
	if (!(door->base.flags & OBJFLAG_DOORTWOWAY) || door->mode != DOORMODE_IDLE || door->frac != 0.0f || !chrprop) {
		return;
	}
	const bool front = posIsInFrontOfDoor(&chrprop->pos, door) != 0;
	// From the front an unmirrored door wants the reversed flag clear, and a mirrored one wants it
	// set; from the back it is the other way round.
	const bool want = (door->doorflags & DOORFLAG_MIRRORED) ? front : !front;
	if (want != ((door->base.flags & OBJFLAG_DOORSWINGREVERSED) != 0)) {
		// The flag is toggled and not assigned, so two doors of a group that swing opposite ways
		// still do so afterwards.
		s_eachInGroup(door, [](doorobj *d) {
			d->base.flags ^= OBJFLAG_DOORSWINGREVERSED;
			return true;
		});
	}
}

// Records the user for the co-op and the varek player; other players leave no mark. Refused
// attempts on a locked door are marked too.
static void s_markActivated(doorobj *door)
{
	if (g_Vars.currentplayernum == g_Vars.coopplayernum) {
		door->base.hidden |= OBJHFLAG_ACTIVATEDBYCOOP;
	} else if (g_Vars.currentplayernum == g_Vars.varekplayernum) {
		door->base.hidden |= OBJHFLAG_ACTIVATEDBYVAREK;
	}
}

// Does not look at the lock, so callers test it first. When doorCallLift answers nonzero the
// door's mode is left alone, but the activation is still recorded and an earlier locked attempt is
// forgotten.
void doorsActivate(prop *doorprop, s32 allowliftclose)
{
	doorobj *door = doorprop->door;
	if (!doorCallLift(doorprop, allowliftclose)) {
		s32 mode;
		if (door->mode == DOORMODE_OPENING || door->mode == DOORMODE_QUEUEDOPEN) {
			mode = DOORMODE_CLOSING;
		} else if (door->mode == DOORMODE_CLOSING) {
			mode = DOORMODE_OPENING;
		} else {
			// A door at rest goes to the farther end. With maxfrac 90, frac 46 closes it while
			// frac 45 opens it, as exactly half counts as shut.
			mode = door->frac > 0.5f * door->maxfrac ? DOORMODE_CLOSING : DOORMODE_OPENING;
		}
		doorsRequestMode(door, mode);
	}
	s_markActivated(door);
	door->base.flags2 &= ~OBJFLAG2_DOORTRIEDLOCKED;
}

s32 propdoorInteract(prop *doorprop)
{
	doorobj *door = doorprop->door;
	prop *viewer = s_viewerProp();
	if (doorIsUnlocked(viewer, doorprop)) {
		// The swing is picked before the activation because it needs the door still idle and fully
		// shut.
		doorsChooseSwingDirection(viewer, door);
		doorsActivate(doorprop, 1);
		// A locked door reacts here just when it is idle and less than half open; moving or
		// standing open it ignores the use without a message.
		sysLogPrintf(LOG_VERBOSE, "DOOR: player=%d used the door on pad %d, mode %d", g_Vars.currentplayernum,
				door->base.pad, door->mode);
	} else if (door->mode == DOORMODE_IDLE && door->frac < 0.5f * door->maxfrac) {
		// A silent lock drops the message alone: the attempt is still recorded below. An override
		// whose pickuptext is 0 falls back to the standard text.
		if (!(door->base.flags2 & OBJFLAG2_DOORSILENTLOCK)) {
			textoverride *o = invGetTextOverrideForObj(&door->base);
			const char *text = o && o->pickuptext ? langGet((s32)o->pickuptext) : langGet(k_TextDoorLocked);
			hudmsgCreateWithFlags(text, 0, 1);
		}
		s_markActivated(door);
		door->base.flags2 |= OBJFLAG2_DOORTRIEDLOCKED;
	}
	return TICKOP_NONE;
}

} // extern "C"

// [SECTION] the use test

namespace {

// Slightly less than pi, so comparisons against it are not exact at a bearing straight behind the
// viewer.
constexpr f32 k_HalfTurn = 3.1410925f;
constexpr f32 k_TwentyDegrees = 0.34901029f;

/* V's facing, in radians. */
f32 s_viewerTheta(void)
{
	// The player is not checked for null here; doorTestForInteract has already obtained a viewer,
	// which needs one.
	player *pl = g_Vars.currentplayer;
	if (pl->eyespy && pl->eyespy->active && pl->eyespy->prop && pl->eyespy->prop->chr) {
		return chrGetInverseTheta(pl->eyespy->prop->chr);
	}
	// vv_theta is in degrees and runs against the bearing's direction, hence the subtraction: 90
	// becomes 270 degrees, three quarters of DOOR_TURN.
	return (360.0f - pl->vv_theta) * DOOR_TURN / 360.0f;
}

/* The bearing of (x, z) from V relative to its facing, in -half turn .. half turn. */
f32 s_bearing(const prop *v, f32 theta, f32 x, f32 z)
{
	// Zero lies along +z, as x is atan2f's first argument. One correction each way is enough while
	// theta is within one turn: a raw bearing of 0.1 with theta 6.2 gives -6.1, which becomes
	// about 0.18.
	f32 b = atan2f(x - v->pos.x, z - v->pos.z) - theta;
	if (b < 0.0f) {
		b += DOOR_TURN;
	}
	if (b > k_HalfTurn) {
		b -= DOOR_TURN;
	}
	return b;
}

struct Edges {
	f32 x[2], z[2];
};

/* The door's shut edges from its pad: along up (normal axes) or up x look (alternative axes). */
void s_shutEdges(doorobj *door, bool alt, Edges *e, f32 *lo, f32 *hi, f32 dir[2])
{
	pad p;
	padUnpack(door->base.pad, PADFIELD_POS | PADFIELD_LOOK | PADFIELD_UP | PADFIELD_BBOX, &p);
	if (alt) {
		// The x and z parts of up cross look. Height is dropped because the test compares bearings
		// on the floor plane.
		dir[0] = p.up.y * p.look.z - p.look.y * p.up.z;
		dir[1] = p.look.y * p.up.x - p.up.y * p.look.x;
		*lo = p.bbox.xmin;
		*hi = p.bbox.xmax;
	} else {
		dir[0] = p.up.x;
		dir[1] = p.up.z;
		*lo = p.bbox.ymin;
		*hi = p.bbox.ymax;
	}
	// Edge 0 lies at the low bound and edge 1 at the high one, which the swing step relies on.
	// With pos.x 100, dir (1, 0) and bounds -40 and 40, the edges are at x 60 and 140.
	e->x[0] = p.pos.x + dir[0] * *lo;
	e->z[0] = p.pos.z + dir[1] * *lo;
	e->x[1] = p.pos.x + dir[0] * *hi;
	e->z[1] = p.pos.z + dir[1] * *hi;
}

// Sorts the two bearings. A door behind the viewer may give -3 and 3, an interval of 6 that seems
// to contain 0, so callers also demand a width below half a turn.
void s_interval(const prop *v, f32 theta, const Edges &e, f32 *a, f32 *b)
{
	const f32 b0 = s_bearing(v, theta, e.x[0], e.z[0]);
	const f32 b1 = s_bearing(v, theta, e.x[1], e.z[1]);
	*a = b0 < b1 ? b0 : b1;
	*b = b0 < b1 ? b1 : b0;
}

bool s_within(f32 a)
{
	return a >= -k_TwentyDegrees && a <= k_TwentyDegrees;
}

/* The facing test: 0 when it picked the door (g_InteractProp set), else 1. */
s32 s_facingTest(doorobj *door, prop *v, bool alt)
{
	// The first door to pass wins: once g_InteractProp is set, later doors are turned away until
	// something clears it.
	if (g_InteractProp) {
		return 1;
	}
	const f32 theta = s_viewerTheta();
	Edges shut;
	f32 lo, hi, dir[2];
	s_shutEdges(door, alt, &shut, &lo, &hi, dir);
	f32 s1, s2;
	s_interval(v, theta, shut, &s1, &s2);

	const bool slidingnarrow = (door->doorflags & DOORFLAG_SLIDES) && !(door->doorflags & DOORFLAG_WIDEUSE);
	if (!slidingnarrow || func0f06797c(&v->pos, 30.0f, door->base.pad)) {
		Edges cur = shut;
		if (door->doortype == DOORTYPE_SWING) {
			// Edge 0 is the hinge and stays put while edge 1 turns about it. With dir (1, 0) a
			// quarter turn puts edge 1 at len towards -z, and the reversed swing puts it towards
			// +z.
			f32 g = door->frac * DOOR_DEGREE;
			if (door->base.flags & OBJFLAG_DOORSWINGREVERSED) {
				g = DOOR_TURN - g;
			}
			const f32 len = hi - lo;
			cur.x[1] = shut.x[0] + len * (cosf(g) * dir[0] + sinf(g) * dir[1]);
			cur.z[1] = shut.z[0] + len * (cosf(g) * dir[1] - sinf(g) * dir[0]);
		} else if (door->doortype <= DOORTYPE_SLIDE3) {
			for (s32 i = 0; i < 2; i++) {
				cur.x[i] += door->frac * door->unk98.x;
				cur.z[i] += door->frac * door->unk98.z;
			}
		}
		f32 c1, c2;
		s_interval(v, theta, cur, &c1, &c2);
		// Passes when both edges are near the centre of view, even if the door lies wholly to one
		// side, or when the door spans the view line: -1 to 0.5 passes, -3 to 3 fails on width.
		if ((s_within(c1) && s_within(c2)) || (c2 - c1 < k_HalfTurn && c1 < 0.0f && c2 > 0.0f)) {
			g_InteractProp = door->base.prop;
			return 0;
		}
	}
	// The shut position is tried as well, so a door that has moved aside can be used by looking at
	// its doorway.
	if (s_within(s1) && s_within(s2)) {
		g_InteractProp = door->base.prop;
		return 0;
	}
	// Widened by the rest of the group: a double door is used through its gap.
	doorobj *d = door->sibling;
	for (s32 steps = 0; d && d != door && steps < 1024 && (s1 >= 0.0f || s2 < 0.0f); steps++, d = d->sibling) {
		Edges e;
		f32 l2, h2, dir2[2], t1, t2;
		s_shutEdges(d, alt, &e, &l2, &h2, dir2);
		s_interval(v, theta, e, &t1, &t2);
		// A door at 0.4 to 0.8 with a partner at -0.7 to 0.3 widens to -0.7 to 0.8 and then spans
		// the view line. The door picked is still the one under test, not the partner.
		if (s1 >= 0.0f && s1 > t1) {
			s1 = t1;
		}
		if (s2 <= 0.0f && s2 < t2) {
			s2 = t2;
		}
	}
	if (s2 - s1 < k_HalfTurn && s1 < 0.0f && s2 > 0.0f) {
		g_InteractProp = door->base.prop;
		return 0;
	}
	return 1;
}

} // namespace

extern "C" {

// Returns 0 when the door was picked and 1 otherwise. A door that cannot move (maxfrac 0 or less)
// or is not on screen is never picked.
s32 doorTestForInteract(prop *doorprop)
{
	doorobj *door = doorprop->door;
	prop *v = s_viewerProp();
	if (!door || !v || (door->base.flags & OBJFLAG_UNUSABLE) || door->maxfrac <= 0.0f
		|| !(doorprop->flags & PROPFLAG_ONSCREEN)) {
		return 1;
	}
	const f32 dx = door->startpos.x - v->pos.x, dz = door->startpos.z - v->pos.z;
	const f32 dy = door->startpos.y - v->pos.y;
	// Near means within 200 units on the floor plane (40000 is 200 squared) and 200 up or down.
	// Offsets of 150 and 100 give 32500 and pass; 150 and 150 give 45000 and need the tests below.
	bool near = dx * dx + dz * dz < 40000.0f && dy > -200.0f && dy < 200.0f;
	if (!near) {
		if (!arrayIntersects(doorprop->rooms, v->rooms)) {
			return 1;
		}
		if (func0f06797c(&v->pos, 150.0f, door->base.pad)) {
			near = true;
		} else if ((door->doorflags & DOORFLAG_SLIDES) && !(door->doorflags & DOORFLAG_WIDEUSE)) {
			return 1;
		} else {
			modelrodata_bbox bbox;
			Mtxf mtx;
			doorGetBbox(door, &bbox);
			doorGetMtx(door, &mtx);
			if (!func0f0675c8(&v->pos, 150.0f, &bbox, &mtx)) {
				return 1;
			}
		}
	}
	if ((door->base.flags2 & OBJFLAG2_USENEEDSLOS)
		&& !cdTestLos06(&v->pos, v->rooms, &doorprop->pos, doorprop->rooms, 0x20)) {
		return 1;
	}
	s32 result = s_facingTest(door, v, false);
	// The second set of axes is tried just after the first has failed, and for doors flagged for
	// it.
	if (result && (door->base.flags2 & OBJFLAG2_DOORUSEALTAXES)) {
		result = s_facingTest(door, v, true);
	}
	return result;
}

/* Whether the player (or what they carry) approaches d and stands in its range. */
static bool s_approaches(doorobj *d, player *pl, defaultobj *carried, s32 onbike)
{
	coord facing = pl->varek2.unk00;
	facing.y = 0.0f;
	// Being on the side one is also facing means looking away from the door, so equal answers
	// refuse it. This test is the player's own even when the carried object is what comes in
	// range.
	if (posIsInFrontOfDoor(&pl->prop->pos, d) == vectorIsInFrontOfDoor(d, &facing)) {
		return false;
	}
	return doorIsPosInRange(d, &pl->prop->pos, 0.0f, onbike) || (carried && doorIsObjInRange(d, carried, onbike));
}

void doorsCheckAutomatic(void)
{
	player *pl = g_Vars.currentplayer;
	if (g_NetMode == 2 || !pl || !pl->prop) {
		return;
	}
	s16 propnums[257];
	roomGetProps(pl->prop->rooms, propnums, 256);

	defaultobj *carried = nullptr;
	s32 onbike = 0;
	// The grabbed prop while grabbing, the hoverbike while riding (what the movement's own getters answer).
	if (pl->varekmovemode == 4) {
		carried = pl->grabbedprop ? pl->grabbedprop->obj : nullptr;
	} else if (pl->varekmovemode == 3) {
		carried = pl->hoverbike ? pl->hoverbike->obj : nullptr;
		onbike = 1;
	}

	// A negative entry ends the list, and the count bounds it when the list is full.
	for (s32 i = 0; i < 256 && propnums[i] >= 0; i++) {
		prop *p = &g_Vars.props[propnums[i]];
		if (p->type != PROPTYPE_DOOR || !p->door) {
			continue;
		}
		doorobj *door = p->door;
		if (!(door->doorflags & DOORFLAG_AUTOMATIC) || !doorIsUnlocked(pl->prop, p)) {
			continue;
		}
		// An idle door that is at all open is left alone, so it is not asked to open again while
		// someone stands in it.
		if (!(door->mode == DOORMODE_CLOSING || (door->mode == DOORMODE_IDLE && door->frac <= 0.0f))) {
			continue;
		}
		bool inrange = false;
		// One door in range opens the group. The walk must end at the first hit, since inrange is
		// overwritten at each door.
		s_eachInGroup(door, [&](doorobj *d) {
			inrange = s_approaches(d, pl, carried, onbike);
			return !inrange;
		});
		if (inrange) {
			doorsRequestMode(door, DOORMODE_OPENING);
			s32 players = 0;
			for (s32 n = 0; n < MAX_PLAYERS; n++) {
				players += g_Vars.players[n] != nullptr;
			}
			// Counted just for a player number below the number of filled slots: with two players,
			// 0 and 1 count.
			if (g_Vars.currentplayernum < players) {
				statIncrement("doors.opened", 1);
			}
		}
	}
}

} // extern "C"
