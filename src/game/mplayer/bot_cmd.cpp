/*
 * Orders given to simulants (the active menu's, and the jobs a team without
 * humans gives itself), their names for the menu, and the distance keeping
 * that every attacking or following simulant runs each decision tick: back
 * off, stand or close in by the distance band of the weapon function in hand.
 */
#include <math.h>

#include "game/activemenu.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrspecial.h"
#include "game/lang.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/rng.h"
#include "lib/vars.h"

#include "bot_local.h"

// Each row gives the min, max and far distances that split the range to the reference into four
// bands. Row 1, for example, backs off below 300, stands from 300 up to 450, closes in up to 4500
// and counts as a far approach beyond that.
const botdistconfig g_BotDistConfigs[8] = {
	{0, 120, 10000},
	{300, 450, 4500},
	{300, 600, 4500},
	{600, 1200, 4500},
	{150, 250, 4500},
	{1000, 2000, 3000},
	{0, 250, 10000},
	{450, 700, 4500},
};

namespace {

// With a min of 0 this row does not push a follower away from its leader; it stands anywhere under
// 250.
constexpr s32 kFollowRow = 6;
constexpr s32 kKazeRow = 4;

s32 s_numChrs(void)
{
	return g_MpNumChrs < 0 ? 0 : g_MpNumChrs > BOT_MAX_MPCHRS ? BOT_MAX_MPCHRS : g_MpNumChrs;
}

// Null covers the -1 that stands for "nobody" as well as an index past the clamped count, so
// callers test the pointer alone.
chrdata *s_mpChr(s32 index)
{
	return index >= 0 && index < s_numChrs() ? g_MpAllChrPtrs[index] : nullptr;
}

f32 s_dist2(const coord &a, const coord &b)
{
	const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
	return dx * dx + dy * dy + dz * dz;
}

/* The prop, command and decision of an order naming a character. */
void s_applyPropCommand(chrdata *chr, prop *target, u8 command, bool follow)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a) {
		return;
	}
	const s32 propnum = target ? propGetIndex(target) : -1;
	if (botLiveChrPropnum(propnum) < 0) {
		botClearStaleHumanCommand(a);
		return;
	}
	if (follow) {
		a->followprotectpropnum = propnum;
	} else {
		a->attackpropnum = propnum;
	}
	a->command = command;
	// Lets botChooseGoal run on its next call even while another goal is still going on; otherwise
	// the order would wait for that goal to end.
	a->forcemainloop = 1;
}

void s_applyPlace(chrdata *chr, u8 command, coord *pos, RoomNum *rooms, f32 angle)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a) {
		return;
	}
	a->command = command;
	// The position is copied, so a caller may pass a local. It must not be null, while a null room
	// list is accepted and stored as an empty one.
	a->defendholdpos = *pos;
	// The record holds two entries: the first room and the list's end.
	a->defendholdrooms[0] = rooms ? rooms[0] : -1;
	a->defendholdrooms[1] = -1;
	a->defendholdrot = angle;
	a->forcemainloop = 1;
}

} // namespace

extern "C" {

// [SECTION] orders

void botClearStaleHumanCommand(aibot *aibot)
{
	if (!aibot) {
		return;
	}
	aibot->command = SIMCMD_FREE;
	aibot->attackpropnum = -1;
	aibot->followprotectpropnum = -1;
	aibot->followingplayernum = -1;
	aibot->forcemainloop = 1;
}

void botApplyAttack(chrdata *chr, prop *prop)
{
	s_applyPropCommand(chr, prop, SIMCMD_ATTACK, false);
}

void botApplyFollow(chrdata *chr, prop *prop)
{
	s_applyPropCommand(chr, prop, SIMCMD_FOLLOW, true);
}

void botApplyProtect(chrdata *chr, prop *prop)
{
	s_applyPropCommand(chr, prop, SIMCMD_PROTECT, true);
}

void botApplyDefend(chrdata *chr, coord *pos, RoomNum *rooms, f32 angle)
{
	s_applyPlace(chr, SIMCMD_DEFEND, pos, rooms, angle);
}

void botApplyHold(chrdata *chr, coord *pos, RoomNum *rooms, f32 angle)
{
	s_applyPlace(chr, SIMCMD_HOLD, pos, rooms, angle);
}

void botApplyScenarioCommand(chrdata *chr, u32 command)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a) {
		return;
	}
	a->command = (u8)command;
	a->forcemainloop = 1;
}

// Turns a menu order into a stored one, with the current player as leader or as the marker of the
// place. SIMCMD_ATTACK stores nothing here: it opens the target picker, and the standing order
// remains until a target is applied.
void botcmdApply(chrdata *chr, u32 command)
{
	player *pl = g_Vars.currentplayer;
	if (!chr || !chr->aibot || !pl || !pl->prop) {
		return;
	}
	prop *me = pl->prop;
	switch (command) {
	case SIMCMD_FOLLOW:
		botApplyFollow(chr, me);
		break;
	case SIMCMD_ATTACK:
		amOpenPickTarget();
		break;
	case SIMCMD_DEFEND:
	case SIMCMD_HOLD: {
		coord pos = me->pos;
		RoomNum rooms[8];
		roomsCopySafe(me->rooms, rooms, 8);
		// Without a character record the player's own angle is used, turned from degrees into
		// radians: 90 becomes about 1.5708.
		const f32 angle = me->chr ? chrGetInverseTheta(me->chr) : pl->vv_theta * 0.017453292f;
		if (command == SIMCMD_DEFEND) {
			botApplyDefend(chr, &pos, rooms, angle);
		} else {
			botApplyHold(chr, &pos, rooms, angle);
		}
		break;
	}
	case SIMCMD_PROTECT:
		botApplyProtect(chr, me);
		break;
	default:
		botApplyScenarioCommand(chr, command);
		break;
	}
}

/* The standing order of a simulant (its slot is lit on the active menu's order screens); -1 for a character that is
 * no simulant. */
s32 botGetCommand(const chrdata *chr)
{
	return chr && chr->aibot ? chr->aibot->command : -1;
}

const char *botGetCommandName(s32 command)
{
	static const s32 names[14] = {
		22703, 22704, 22705, 22706, 22707, 22708, 22709, 22710, 22737, 22738, 22739, 22740, 22741, 22742,
	};
	// The table has entries 0 to 13, so anything else, including the -1 of botGetCommand, shows
	// the name of SIMCMD_FREE.
	if (command < 0 || command > 13) {
		command = SIMCMD_FREE;
	}
	const char *text = langGet(names[command]);
	return text ? text : "";
}

// [SECTION] distance keeping

s32 botHasGround(chrdata *chr)
{
	return chr && chr->ground >= -20000;
}

// Picks a reference character and a table row, turns the distance into a mode, then gives a
// movement order only when one is due. botCheckGoal calls it for the attack and follow goals.
void botcmdTickDistMode(chrdata *chr)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a || !chr->prop) {
		return;
	}
	const s32 step = g_Vars.lvupdate60;
	const s32 confrow = botGetType(chr) == BOTTYPE_KAZE ? kKazeRow : botinvGetDistConfig(a->weaponnum, a->gunfunc);
	s32 row = confrow;
	chrdata *ref = nullptr;
	bool sight = false;
	chrdata *leader = chr->myaction == SIMGOAL_FOLLOW ? s_mpChr(a->followingplayernum) : nullptr;
	chrdata *target = botLiveChrFromPropnum(chr->target);
	if (leader && leader->prop) {
		ref = leader;
		sight = a->chrsinsight[a->followingplayernum] != 0;
		row = kFollowRow;
		// A follower whose own row is 0 or the Kaze row needs to get close to fight, so it
		// measures from its target instead while that target is within 500 of the leader (500
		// squared is 250000).
		if (target && target->prop && (confrow == 0 || confrow == kKazeRow)
				&& s_dist2(target->prop->pos, leader->prop->pos) < 250000.0f) {
			ref = target;
			row = confrow;
			sight = a->targetinsight != 0;
		}
	} else {
		// An attack without a named opponent has attackingplayernum at -1 and falls through to the
		// character's current target.
		chrdata *named = chr->myaction == SIMGOAL_ATTACK ? s_mpChr(a->attackingplayernum) : nullptr;
		if (named && named->prop) {
			ref = named;
			sight = a->chrsinsight[a->attackingplayernum] != 0;
		} else if (target && target->prop) {
			ref = target;
			sight = a->targetinsight != 0;
		} else {
			return;
		}
	}
	if (row < 0 || row > 7) {
		row = 0;
	}
	// A reference fallen out of the world freezes the mode.
	if (!botHasGround(ref)) {
		return;
	}
	const f32 d = sqrtf(s_dist2(ref->prop->pos, chr->prop->pos));
	f32 min = g_BotDistConfigs[row].min, max = g_BotDistConfigs[row].max;
	const f32 far = g_BotDistConfigs[row].far;
	const s32 diff = botGetDifficulty(chr);
	// Weaker simulants let the reference come nearer before backing off: a min of 300 becomes 105
	// for Meat and 150 for Easy.
	if (diff == BOTDIFF_MEAT) {
		min *= 0.35f;
	} else if (diff == BOTDIFF_EASY) {
		min *= 0.5f;
	}
	// The current mode is made slightly sticky so that it doesn't flicker at a border. With row 1
	// at full min, backing off lasts until 325 and an approach until 425.
	if (a->distmode == SIMDIST_BACKOFF) {
		min += 25;
	} else if (a->distmode == SIMDIST_APPROACH || a->distmode == SIMDIST_FARAPPROACH) {
		max -= 25;
	}
	s32 mode = d < min ? SIMDIST_BACKOFF : d < max ? SIMDIST_HOLD : d < far ? SIMDIST_APPROACH : SIMDIST_FARAPPROACH;

	// A reference too close but out of sight is walked to, then held to for a while once seen.
	if (!(sight && mode == SIMDIST_BACKOFF && a->distoverrideprop == ref->prop)) {
		a->distoverrideprop = nullptr;
	}
	if (mode == SIMDIST_HOLD && !sight) {
		mode = SIMDIST_APPROACH;
	} else if (mode == SIMDIST_BACKOFF && !sight) {
		a->distoverrideprop = ref->prop;
		// Gives 20 to 139 ticks, which fits the u8 field.
		a->distoverridetimer60 = (u8)(20 + rngRandom() % 120);
		mode = SIMDIST_APPROACH;
	} else if (mode == SIMDIST_BACKOFF && a->distoverrideprop) {
		// While the timer runs the simulant stands its ground although it is too close; once it
		// runs out, the back-off mode goes through.
		if (a->distoverridetimer60 > step) {
			a->distoverridetimer60 = (u8)(a->distoverridetimer60 - step);
			mode = SIMDIST_HOLD;
		} else {
			a->distoverrideprop = nullptr;
		}
	}

	const bool changed = mode != a->distmode;
	a->distmode = (s8)mode;
	if (a->distmodettl60 >= 0) {
		a->distmodettl60 -= step;
	}
	// A stop is ordered once, on the change. Moving modes are ordered again when the character has
	// come to a stand or after 60 ticks, so that they track a reference that moves.
	if (changed || (mode != SIMDIST_HOLD && (chr->actiontype == ACT_STAND || a->distmodettl60 < 1))) {
		if (mode == SIMDIST_BACKOFF) {
			coord from = ref->prop->pos;
			chrRunFromPos(chr, 2, 10000, &from);
		} else if (mode == SIMDIST_HOLD) {
			chrTryStop(chr);
		} else {
			chrGoToProp(chr, ref->prop, 2);
		}
		a->distmodettl60 = 60;
	}
}

} // extern "C"
