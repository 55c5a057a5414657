/*
 * What a simulant knows of the other match characters, its target and its
 * aim error. Each decision tick tests one character for sight (round robin
 * over the match list), re-sorts everyone by distance, cools or heats the
 * aim and keeps or replaces the target.
 *
 * Stored match indexes and prop numbers are checked at each use: the match
 * list and the prop pool change under them when characters come and go.
 */
#include <math.h>
#include <string.h>

#include "game/bg.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chrai.h"
#include "game/chraction.h"
#include "game/guntypes.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/collision.h"
#include "lib/rng.h"
#include "lib/vars.h"

#include "bot_local.h"

// botGetDifficulty picks the row. bot0f192a74 takes unk04 and unk08 as the aim error of a cold
// aim, unk0c as the temperature at which that error is gone, unk10 as the cost of turning, unk14
// as the least upper bound against a cloaked target and unk18 as the least upper bound in general.
const botdifficulty g_BotDifficulties[7] = {
	{90, 0.2617577f, 0.5235154f, 600, 10, 0.6980205f, 0.3490103f, 1000},
	{60, 0.1221536f, 0.2443072f, 360, 10, 0.4973396f, 0.1396041f, 1000},
	{30, 0.0698021f, 0.1396041f, 180, 4, 0.3490103f, 0.0872526f, 1500},
	{15, 0.0261758f, 0.0698021f, 90, 2, 0.2443072f, 0.0349010f, 2500},
	{0, 0, 0.0349010f, 45, 1, 0.1745051f, 0, 4000},
	{0, 0, 0, 0, 0, 0.1396041f, 0, 4000},
	{0, 0, 0, 0, 0, 0, 0, 0},
};

namespace {

constexpr f32 kTurn = 6.282185f;

s32 s_numChrs(void)
{
	// Clamped to 0..BOT_MAX_MPCHRS, because the result bounds loops and indexes over arrays of
	// that fixed size.
	return g_MpNumChrs < 0 ? 0 : g_MpNumChrs > BOT_MAX_MPCHRS ? BOT_MAX_MPCHRS : g_MpNumChrs;
}

bool s_alive(chrdata *c)
{
	return c && c->prop && !chrIsDead(c);
}

bool s_isOpponent(chrdata *self, chrdata *c)
{
	return chrCompareTeams(self, c, 2) != 0;
}

bool s_cloaked(chrdata *c)
{
	return (c->hidden & 0x20000000) != 0;
}

bool s_candidate(chrdata *self, chrdata *c)
{
	// The null test has to stay ahead of the calls that read c. Sight and cloaking are left out
	// here, as the target search weighs them separately.
	return c && c != self && s_alive(c) && s_isOpponent(self, c) && botPassesPeaceCheck(self, c);
}

/* Whether two prop room lists (at most 8, -1 terminated) have a room in common. */
bool s_shareRoom(const RoomNum *a, const RoomNum *b)
{
	for (s32 i = 0; i < 8 && a[i] != -1; i++) {
		for (s32 j = 0; j < 8 && b[j] != -1; j++) {
			if (a[i] == b[j]) {
				return true;
			}
		}
	}
	return false;
}

/* Standing, or walking a go-pos that waits (flag 0x20): a simulant that is not on its way. */
bool s_goPosIsWaiting(chrdata *chr)
{
	return chr->actiontype == ACT_STAND || (chr->actiontype == ACT_GOPOS && (chr->act_gopos.flags & 0x20));
}

} // namespace

extern "C" {

// [SECTION] sight

s32 botPlayerWeaponNum(chrdata *chr)
{
	for (player *p : g_Vars.players) {
		// A player slot without a prop is passed over first, so a character whose prop is null
		// cannot match an empty slot.
		if (p && p->prop && p->prop == chr->prop) {
			return p->gunctrl.weaponnum;
		}
	}
	return 0;
}

// Returns the result of the line test, or 0 when no line is traced. Since *room becomes -1 before
// any return, a caller that stores it gets a defined value on each path.
s32 botHasLosToChr(chrdata *chr, chrdata *other, s16 *room)
{
	*room = -1;
	if (!chr->prop || !other->prop || other->cutscene_protect) {
		return 0;
	}
	if (botIsTargetInvisible(chr, other)) {
		return 0;
	}
	// No rooms: the line has nowhere to run nor to end.
	if (chr->prop->rooms[0] == -1 || other->prop->rooms[0] == -1) {
		return 0;
	}
	// From the eyes, 20 below the top of the character standing on its ground, to the other's position.
	const coord eye = {chr->prop->pos.x, chr->height + chr->ground - 20, chr->prop->pos.z};
	RoomNum eyerooms[9], endrooms[9];
	// Filling with 0xff makes each entry -1, the list terminator, so endrooms[0] reads as "no
	// room" if the line test writes nothing to it.
	memset(eyerooms, 0xff, sizeof(eyerooms));
	memset(endrooms, 0xff, sizeof(endrooms));
	func0f065e74(&chr->prop->pos, chr->prop->rooms, &eye, eyerooms);
	// The line starts at one character and ends at the other, so both perimeters are off while it
	// is traced. A return placed between here and the two calls that switch them on again would
	// leave them off.
	chrSetPerimEnabled(chr, 0);
	chrSetPerimEnabled(other, 0);
	const s32 clear = cdTestLos07(&eye, eyerooms, &other->prop->pos, other->prop->rooms, endrooms, 0x133,
		GEOFLAG_BLOCKSIGHT);
	chrSetPerimEnabled(chr, 1);
	chrSetPerimEnabled(other, 1);
	*room = endrooms[0];
	return clear;
}

// [SECTION] prop number checks

s32 botPropPtrInLivePool(const prop *p)
{
	return p && g_Vars.props && g_Vars.maxprops > 0 && p >= g_Vars.props && p < g_Vars.props + g_Vars.maxprops;
}

prop *botLiveChrPropFromPropnum(s32 propnum)
{
	if (!g_Vars.props || propnum < 0 || propnum >= g_Vars.maxprops) {
		return nullptr;
	}
	prop *p = &g_Vars.props[propnum];
	// The links must agree in both directions. A stored number can outlive its character: if the
	// slot now holds another kind of prop, or the character has moved to another prop, the number
	// is refused.
	if ((p->type != PROPTYPE_CHR && p->type != PROPTYPE_PLAYER) || !p->chr || p->chr->prop != p) {
		return nullptr;
	}
	return p;
}

chrdata *botLiveChrFromPropnum(s32 propnum)
{
	prop *p = botLiveChrPropFromPropnum(propnum);
	return p ? p->chr : nullptr;
}

s32 botLiveChrPropnum(s32 propnum)
{
	return botLiveChrPropFromPropnum(propnum) ? propnum : -1;
}

s32 botLiveMpIndexFromPropnum(s32 propnum)
{
	chrdata *c = botLiveChrFromPropnum(propnum);
	const s32 i = c ? mpPlayerGetIndex(c) : -1;
	// Gives -1 for a live character outside the counted part of the match list too, so a result of
	// 0 or more can index the per-character arrays.
	return i >= 0 && i < s_numChrs() ? i : -1;
}

// [SECTION] weapon queries and type checks

s32 botGetWeaponNum(chrdata *chr)
{
	if (!chr) {
		return 0;
	}
	if (chr->aibot) {
		return chr->aibot->weaponnum;
	}
	if (chr->prop && chr->prop->type == PROPTYPE_PLAYER) {
		return botPlayerWeaponNum(chr);
	}
	return 0;
}

s32 botGetTargetsWeaponNum(chrdata *chr)
{
	prop *t = chr ? botLiveChrPropFromPropnum(chr->target) : nullptr;
	return t && t->chr ? botGetWeaponNum(t->chr) : 0;
}

s32 botPassesPeaceCheck(chrdata *botchr, chrdata *otherchr)
{
	if (botGetType(botchr) != BOTTYPE_PEACE) {
		return 1;
	}
	const s32 w = botGetWeaponNum(otherchr);
	// A simulant of this type opposes armed characters only; the other types have already passed
	// above.
	return w != WEAPON_NONE && w != WEAPON_UNARMED;
}

s32 botPassesCowardCheck(chrdata *botchr, chrdata *otherchr)
{
	if (botGetType(botchr) != BOTTYPE_COWARD) {
		return 1;
	}
	s32 mine1 = 0, mine2 = 0, theirs1 = 0, theirs2 = 0;
	// Both weapons are scored for botchr, so the two numbers share one scale. The other's score
	// must be more than 30 lower: with 100 against 70 the check fails, with 100 against 69 it
	// passes.
	botinvScoreWeapon(botchr, botGetWeaponNum(botchr), 0, 1, 0, &mine1, &mine2, 0, 0);
	botinvScoreWeapon(botchr, botGetWeaponNum(otherchr), 0, 1, 0, &theirs1, &theirs2, 0, 0);
	return theirs1 < mine1 - 30;
}

s32 botIsTargetInvisible(chrdata *botchr, chrdata *otherchr)
{
	if (!otherchr) {
		return 1;
	}
	// These two rules come before the cloak test, so neither the grace time nor canseecloaked can
	// override them.
	if (otherchr->cutscene_protect || (otherchr->chrflags & 0x400)) {
		return 1;
	}
	if (otherchr->prop && otherchr->prop->type == PROPTYPE_PLAYER && !g_Vars.varekvisible) {
		return 1;
	}
	if (!s_cloaked(otherchr)) {
		return 0;
	}
	aibot *a = botchr ? botchr->aibot : nullptr;
	if (!a) {
		return 1;
	}
	// A current target that cloaks stays visible while the grace time botSetTarget keeps for it
	// lasts. The number is range-checked before it indexes the prop pool.
	if (otherchr->prop && botchr->target >= 0 && g_Vars.props && botchr->target < g_Vars.maxprops
			&& &g_Vars.props[botchr->target] == otherchr->prop && a->targetcloaktimer60 > 0) {
		return 0;
	}
	// botChooseGeneralTarget raises canseecloaked for a single sight test; even then the simulant
	// must be looking towards the character.
	if (a->canseecloaked && otherchr->prop && botchr->prop && chrIsLookingAtPos(botchr, &otherchr->prop->pos, 32)) {
		return 0;
	}
	return 1;
}

s32 botIsAboutToAttack(chrdata *chr, s32 arg1)
{
	aibot *a = chr ? chr->aibot : nullptr;
	prop *t = chr ? botLiveChrPropFromPropnum(chr->target) : nullptr;
	if (!a || !t || !t->chr) {
		return 0;
	}
	// Starts from plain sight. Every difficulty above BOTDIFF_MEAT adds cases that count as ready
	// without sight, and the facing test further down can still turn the answer to 0 for the two
	// lowest.
	s32 result = a->targetinsight;
	const s32 diff = botGetDifficulty(chr);
	const RoomNum *mine = chr->prop->rooms, *theirs = t->rooms;
	if (diff != BOTDIFF_MEAT) {
		// A time of -1 means not seen. The window of 240 frames is about 4 seconds at 17 ms each.
		if (a->targetlastseen60 >= 0 && g_Vars.lvframe60 - a->targetlastseen60 < 240) {
			result = 1;
		}
		if (s_shareRoom(mine, theirs)) {
			result = 1;
		}
		if (diff >= BOTDIFF_NORMAL) {
			if (mine[0] != -1 && theirs[0] != -1 && bgRoomsAreNeighbours(mine[0], theirs[0])) {
				result = 1;
			}
			const s32 index = mpPlayerGetIndex(t->chr);
			// This is the room where the latest sight line to the target ended. It is renewed only
			// on the target's turn in the round robin, so it may be some ticks old, and it is -1
			// if no line was traced.
			const s32 tested = index >= 0 && index < s_numChrs() ? a->chrrooms[index] : -1;
			if (tested != -1 && theirs[0] != -1 && (tested == theirs[0] || bgRoomsAreNeighbours(tested, theirs[0]))) {
				result = 1;
			}
			const s32 max = diff == BOTDIFF_NORMAL ? 3 : 4;
			// Zero steps means that no path is known, as after a change of target, and does not
			// count as near.
			if (a->numwaystepstotarget >= 1 && a->numwaystepstotarget <= max) {
				result = 1;
			}
		}
	}
	if (!arg1 && (diff == BOTDIFF_MEAT || diff == BOTDIFF_EASY) && !s_goPosIsWaiting(chr)) {
		const f32 dir = atan2f(t->pos.x - chr->prop->pos.x, t->pos.z - chr->prop->pos.z);
		// Wraps the difference into the smaller angle between the two directions. With dir 0.2 and
		// a rotation of 6.1 it is -5.9, becomes about 0.38 after one turn is added, and is within
		// the limit for BOTDIFF_MEAT.
		f32 d = fmodf(dir - chrGetRotY(chr), kTurn);
		if (d < 0) {
			d += kTurn;
		}
		if (d > 3.1415927f) {
			d = kTurn - d;
		}
		// The limits are about 25 degrees to either side for BOTDIFF_MEAT and about 90 for
		// BOTDIFF_EASY.
		if (d > (diff == BOTDIFF_MEAT ? 0.43626285f : 1.5705462f)) {
			return 0;
		}
	}
	return result;
}

// [SECTION] aim error

f32 bot0f192a74(chrdata *chr)
{
	aibot *a = chr->aibot;
	const botdifficulty *d = &g_BotDifficulties[botGetDifficulty(chr)];
	a->random3ttl60 -= g_Vars.lvupdate60;
	// One random value is held for 20 to 39 frames, so the size and side of the error stay put for
	// a while instead of changing on each call.
	if (a->random3ttl60 < 1) {
		a->random3 = rngRandom();
		a->random3ttl60 = 20 + (s32)(rngRandom() % 20);
	}
	if (g_Vars.lvupdate240 > 0) {
		if (a->targetinsight) {
			a->targetinsighttemperature += g_Vars.lvupdate60;
		} else {
			a->targetinsighttemperature -= g_Vars.lvupdate60;
		}
		// Turning cools the aim in either direction, hence the absolute value, and does so even
		// with the target in sight.
		a->targetinsighttemperature -= fabsf(g_Vars.lvupdate60freal * a->speedtheta * d->unk10);
	}
	// botSetTarget zeroes shootdelaytimer60 for a new target, so this cap brings the temperature
	// down with it and the error starts again at its largest.
	if (a->targetinsighttemperature > a->shootdelaytimer60) {
		a->targetinsighttemperature = (f32)a->shootdelaytimer60;
	}
	if (a->targetinsighttemperature < 0) {
		a->targetinsighttemperature = 0;
	}
	f32 lo, hi;
	// This branch also takes the rows whose unk0c is 0, since the temperature is at least 0 by
	// now; the division below would otherwise be by zero.
	if (a->targetinsighttemperature >= d->unk0c) {
		a->targetinsighttemperature = d->unk0c;
		lo = hi = 0;
	} else {
		// With unk0c 360 and a temperature of 90, f is 0.75, so three quarters of both bounds
		// remain.
		const f32 f = (d->unk0c - a->targetinsighttemperature) / d->unk0c;
		lo = f * d->unk04;
		hi = f * d->unk08;
	}
	prop *t = botLiveChrPropFromPropnum(chr->target);
	if (t && t->chr && s_cloaked(t->chr) && hi < d->unk14) {
		hi = d->unk14;
	}
	const f32 top = hi > d->unk18 ? hi : d->unk18;
	// The low 16 bits, divided by 65535, place the error between lo and top, and bit 16 gives its
	// side. Low bits of 0x8000 land about halfway.
	a->extraanglebase = lo + (f32)(a->random3 & 0xffff) * (top - lo) * 1.5259022e-5f;
	if (a->random3 & 0x10000) {
		a->extraanglebase = -a->extraanglebase;
	}
	// Runs once per 240th of a second, so the smoothing does not depend on the frame rate. The
	// rate settles at 40 times the base and the factor below undoes that: a base of 0.1 leads to a
	// rate of 4 and an angle of 0.1. Each step closes 2.5% of the gap.
	for (s32 i = 0; i < g_Vars.lvupdate240; i++) {
		a->extraanglerate = 0.975f * a->extraanglerate + a->extraanglebase;
	}
	a->extraangle = 0.024999976f * a->extraanglerate;
	return a->extraangle;
}

// [SECTION] target

void botSetTarget(chrdata *botchr, s32 propnum)
{
	aibot *a = botchr->aibot;
	chrdata *t = botLiveChrFromPropnum(propnum);
	const s32 index = t ? mpPlayerGetIndex(t) : -1;
	// A number that names no listed match character is stored as -1, never as given. The sight
	// values below come from arrays that botChooseGeneralTarget must have refreshed first.
	if (propnum < 0 || index < 0 || index >= s_numChrs()) {
		propnum = -1;
		t = nullptr;
		a->targetinsight = 0;
		a->targetlastseen60 = -1;
	} else {
		a->targetinsight = a->chrsinsight[index];
		a->targetlastseen60 = a->chrslastseen60[index];
	}
	if (a->targetlastseen60 > a->lastseenanytarget60) {
		a->lastseenanytarget60 = a->targetlastseen60;
	}
	// For an unchanged target the timer grows in sight and shrinks to 0 out of sight, which lets
	// the aim warm up or makes it cool down.
	if (botchr->target == propnum) {
		if (g_Vars.lvupdate60 > 0) {
			if (a->targetinsight) {
				a->shootdelaytimer60 += g_Vars.lvupdate60;
			} else {
				a->shootdelaytimer60 -= g_Vars.lvupdate60;
				if (a->shootdelaytimer60 < 0) {
					a->shootdelaytimer60 = 0;
				}
			}
		}
	} else {
		botchr->target = (s16)propnum;
		a->shootdelaytimer60 = 0;
		// The old path led to the previous target, so it is dropped along with its step count.
		a->waypoints[0] = nullptr;
		a->numwaystepstotarget = 0;
		a->targetcloaktimer60 = a->targetinsight ? 120 : 0;
	}
	// The grace time is refilled to 120 frames, about 2 seconds, while the target is seen
	// uncloaked, runs down while it is seen cloaked, and is lost as soon as sight is.
	if (!t || !a->targetinsight) {
		a->targetcloaktimer60 = 0;
	} else if (s_cloaked(t)) {
		if (a->targetcloaktimer60 > 0) {
			a->targetcloaktimer60 -= g_Vars.lvupdate60;
		}
	} else {
		a->targetcloaktimer60 = 120;
	}
}

void botChooseGeneralTarget(chrdata *botchr)
{
	aibot *a = botchr->aibot;
	const s32 n = s_numChrs();
	if (n <= 0) {
		botSetTarget(botchr, -1);
		return;
	}
	a->queryplayernum = (a->queryplayernum + 1) % n;
	chrdata *q = g_MpAllChrPtrs[a->queryplayernum];
	if (q && q != botchr && q->prop && botchr->prop) {
		// Each character is tested once in n calls, so the factor n keeps the chance per character
		// and second level. With 8 characters and one frame per call it is 8 in 14400 per test, or
		// about once in 14400 frames for each.
		const u32 chance = (u32)(g_Vars.lvupdate60 * n);
		if (rngRandom() % 14400 < chance) {
			a->canseecloaked = 1;
		}
		const f32 dx = q->prop->pos.x - botchr->prop->pos.x, dy = q->prop->pos.y - botchr->prop->pos.y,
			dz = q->prop->pos.z - botchr->prop->pos.z;
		a->chrdistances[a->queryplayernum] = sqrtf(dx * dx + dy * dy + dz * dz);
		s16 room = -1;
		a->chrsinsight[a->queryplayernum] = (u8)(botHasLosToChr(botchr, q, &room) ? 1 : 0);
		a->chrrooms[a->queryplayernum] = room;
		// Cleared at once, so the lucky look covers this one test and no later visibility check.
		a->canseecloaked = 0;
	}
	for (s32 i = 0; i < n; i++) {
		// Characters not tested in this call count with their last result, so their time keeps
		// advancing until a test fails.
		if (a->chrsinsight[i]) {
			a->chrslastseen60[i] = g_Vars.lvframe60;
		}
	}
	bool used[BOT_MAX_MPCHRS] = {};
	for (s32 k = 0; k < n; k++) {
		s32 best = -1;
		for (s32 i = 0; i < n; i++) {
			// The strict comparison leaves equal distances in match list order. Each pass uses up
			// one of n entries, so best is always found.
			if (!used[i] && (best < 0 || a->chrdistances[i] < a->chrdistances[best])) {
				best = i;
			}
		}
		used[best] = true;
		a->chrnumsbydistanceasc[k] = (s8)best;
	}
	for (s32 k = n; k < BOT_MAX_MPCHRS; k++) {
		a->chrnumsbydistanceasc[k] = -1;
	}

	// Works on the target and timers of the previous decision; a target chosen below affects the
	// aim from the next call on.
	bot0f192a74(botchr);

	s32 result = -1;
	const s32 diff = botGetDifficulty(botchr);
	chrdata *attack = a->attackingplayernum >= 0 && a->attackingplayernum < n ? g_MpAllChrPtrs[a->attackingplayernum]
		: nullptr;
	if (botchr->myaction == SIMGOAL_HACK) {
		// The ordered victim is taken only while in sight. Otherwise the general choice below
		// applies, and it may settle on someone else.
		result = -1;
	} else if (botchr->myaction == SIMGOAL_ATTACK && attack && attack->prop && a->chrsinsight[a->attackingplayernum]
			&& s_alive(attack)) {
		result = propGetIndex(attack->prop);
	} else {
		chrdata *cur = botLiveChrFromPropnum(botchr->target);
		const s32 curindex = cur ? mpPlayerGetIndex(cur) : -1;
		const bool curseen = curindex >= 0 && curindex < n && a->chrsinsight[curindex];
		// Being in sight excuses the current target from the invisibility and coward checks, but
		// not from being dead, on the same side or spared by the peace check.
		if (cur
				&& (!s_alive(cur) || (!curseen && botIsTargetInvisible(botchr, cur)) || !s_isOpponent(botchr, cur)
					|| !botPassesPeaceCheck(botchr, cur) || (!curseen && !botPassesCowardCheck(botchr, cur)))) {
			cur = nullptr;
		}
		if (!cur) {
			s32 remembered = -1;
			for (s32 k = 0; k < n; k++) {
				const s32 i = a->chrnumsbydistanceasc[k];
				chrdata *c = i >= 0 ? g_MpAllChrPtrs[i] : nullptr;
				if (!s_candidate(botchr, c)) {
					continue;
				}
				if (a->chrsinsight[i]) {
					result = propGetIndex(c->prop);
					break;
				}
				if (!botIsTargetInvisible(botchr, c)) {
					// Take an unseen character at 300 and a seen one at 800. The two lowest
					// difficulties stop at the nearer one, while the others only remember it and
					// go on to the one in sight.
					if (diff == BOTDIFF_MEAT || diff == BOTDIFF_EASY) {
						result = propGetIndex(c->prop);
						break;
					}
					if (remembered < 0) {
						remembered = propGetIndex(c->prop);
					}
				}
			}
			if (result < 0) {
				result = remembered;
			}
		} else if (curindex < 0 || curindex >= n) {
			result = -1;
		} else if (curseen) {
			// A target in sight is kept even when another opponent is nearer, which prevents
			// switching back and forth.
			result = botchr->target;
		} else {
			// An unseen target is kept until an opponent in sight turns up; the nearest such one
			// replaces it.
			result = botchr->target;
			for (s32 k = 0; k < n; k++) {
				const s32 i = a->chrnumsbydistanceasc[k];
				chrdata *c = i >= 0 ? g_MpAllChrPtrs[i] : nullptr;
				if (s_candidate(botchr, c) && a->chrsinsight[i]) {
					result = propGetIndex(c->prop);
					break;
				}
			}
		}
	}
	botSetTarget(botchr, result);
}

} // extern "C"
