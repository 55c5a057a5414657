/*
 * How players operate doors: automatic opening for an approaching player
 * or what they carry, keys and one-sided locks, the swing of two-way
 * doors, and a use that calls a lift, toggles the group or reports the
 * lock.
 */
#include "game/door.h"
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

/* The prop-object bank's locked-door text. */
static const s32 k_TextDoorLocked = 41 * 512 + 44;

// An active eyespy takes the player's place, so a use judges the door's side from where the eyespy
// is. The result may be null; both users in propdoorInteract cope with that.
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
	// fn returns false to end the walk early. A door with no sibling is visited once, as the null
	// link ends the loop.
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

// A missing playerprop counts as standing behind the door. The padlock is tested last and
// overrides both the key and the side.
s32 doorIsUnlocked(prop *playerprop, prop *doorprop)
{
	doorobj *door = doorprop->door;
	bool unlocked = true;
	if (door->keyflags != 0 && !invHasKeyFlags(door->keyflags)) {
		const bool front = playerprop && posIsInFrontOfDoor(&playerprop->pos, door);
		const u32 bits = door->base.flags2 & (OBJFLAG2_DOORFRONTUNLOCKED | OBJFLAG2_DOORBACKUNLOCKED);
		// The comparison is with the whole pair of bits, so a door carrying both flags matches
		// neither side and still needs its key.
		unlocked = front ? bits == OBJFLAG2_DOORFRONTUNLOCKED : bits == OBJFLAG2_DOORBACKUNLOCKED;
	}
	if (!doorIsPadlockFree(door)) {
		unlocked = false;
	}
	return unlocked;
}

void doorsChooseSwingDirection(prop *chrprop, doorobj *door)
{
	// The swing may change only while the door is at rest and fully shut; a moving or partly open
	// door keeps its direction.
	if (!(door->base.flags & OBJFLAG_DOORTWOWAY) || door->mode != DOORMODE_IDLE || door->frac != 0.0f || !chrprop) {
		return;
	}
	const bool front = posIsInFrontOfDoor(&chrprop->pos, door) != 0;
	const bool want = (door->doorflags & DOORFLAG_MIRRORED) ? front : !front;
	if (want != ((door->base.flags & OBJFLAG_DOORSWINGREVERSED) != 0)) {
		s_eachInGroup(door, [](doorobj *d) {
			// Each door flips its own bit instead of copying the first door's, so leaves that
			// swing opposite ways stay opposite.
			d->base.flags ^= OBJFLAG_DOORSWINGREVERSED;
			return true;
		});
	}
}

static void s_markActivated(doorobj *door)
{
	if (g_Vars.currentplayernum == g_Vars.coopplayernum) {
		door->base.hidden |= OBJHFLAG_ACTIVATEDBYCOOP;
	} else if (g_Vars.currentplayernum == g_Vars.varekplayernum) {
		door->base.hidden |= OBJHFLAG_ACTIVATEDBYVAREK;
	}
}

void doorsActivate(prop *doorprop, s32 allowliftclose)
{
	doorobj *door = doorprop->door;
	// A lift call comes first; the door's own mode is chosen only when that call returns zero.
	if (!doorCallLift(doorprop, allowliftclose)) {
		s32 mode;
		if (door->mode == DOORMODE_OPENING || door->mode == DOORMODE_QUEUEDOPEN) {
			mode = DOORMODE_CLOSING;
		} else if (door->mode == DOORMODE_CLOSING) {
			mode = DOORMODE_OPENING;
		} else {
			// A door at rest goes to the farther end: with maxfrac 1, a frac of 0.6 closes it,
			// while 0.5 or less opens it.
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
		// The swing has to be settled before activation, because it is left alone once the door is
		// no longer idle.
		doorsChooseSwingDirection(viewer, door);
		doorsActivate(doorprop, 1);
	} else if (door->mode == DOORMODE_IDLE && door->frac < 0.5f * door->maxfrac) {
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

/* Whether the player (or what they carry) approaches d and stands in its range. */
static bool s_approaches(doorobj *d, player *pl, defaultobj *carried, s32 onbike)
{
	coord facing = pl->varek2.unk00;
	facing.y = 0.0f;
	// Being on the side one faces towards means looking away from the door, so it is no approach,
	// even when the carried object is in range. Height is dropped from the facing first, so
	// looking up or down does not count.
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

	for (s32 i = 0; i < 256 && propnums[i] >= 0; i++) {
		prop *p = &g_Vars.props[propnums[i]];
		if (p->type != PROPTYPE_DOOR || !p->door) {
			continue;
		}
		doorobj *door = p->door;
		if (!(door->doorflags & DOORFLAG_AUTOMATIC) || !doorIsUnlocked(pl->prop, p)) {
			continue;
		}
		// Only shut or closing doors go on, so one already opening is not requested or counted
		// again each time.
		if (!(door->mode == DOORMODE_CLOSING || (door->mode == DOORMODE_IDLE && door->frac <= 0.0f))) {
			continue;
		}
		bool inrange = false;
		s_eachInGroup(door, [&](doorobj *d) {
			// The first door of the group in range settles it, and the walk stops there.
			inrange = s_approaches(d, pl, carried, onbike);
			return !inrange;
		});
		if (inrange) {
			doorsRequestMode(door, DOORMODE_OPENING);
			s32 players = 0;
			for (s32 n = 0; n < MAX_PLAYERS; n++) {
				players += g_Vars.players[n] != nullptr;
			}
			if (g_Vars.currentplayernum < players) {
				statIncrement("doors.opened", 1);
			}
		}
	}
}

} // extern "C"
