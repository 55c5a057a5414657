/*
 * The small state AI scripts steer characters with: the presets (a
 * remembered character, pad and prop) and the searches that fill them, the
 * two script flag banks, the stage-wide flag word, the per-character timer
 * and the member lists of teams and squadrons.
 *
 * Stage flags: a change (never a repeat) is reported to the objective
 * graphs and, on a server of a co-operative or counter-operative game,
 * queued for the clients on the reliable channel.
 *
 * Team list layout (g_TeamList, 264 entries): entries 0 to 6 hold the start
 * of teams 1 to 7; team 0 starts at entry 7; each list is the member
 * numbers in slot order ended by -2. Squadrons (g_SquadronList, 272
 * entries) likewise with 15 start entries. A rebuild keeps room for every
 * terminator still to come and drops surplus members (one error a rebuild),
 * so every list stays valid.
 *
 * Index:
 *   [SECTION] presets
 *   [SECTION] preset searches
 *   [SECTION] flags, stage flags and the timer
 *   [SECTION] team and squadron lists
 */
#include "game/chrai.h"

#include "framesvc.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/nav.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/bg.h"
#include "chrai_local.h"
#include "lib/collision.h"
#include "lib/trig.h"
#include "lib/vars.h"
#include "system.h"

/* Set by the network layer; the weak forms stand in where it is not linked. */
extern "C" __attribute__((weak)) u8 g_NetGameMode;
extern "C" __attribute__((weak)) struct netbuf g_NetMsgRel;

namespace {

constexpr f32 FULL_TURN = 6.282185f;
constexpr f32 QUARTER_TURN = 1.5705463f;
constexpr f32 THREE_QUARTERS = 4.711639f;
constexpr f32 HALF_TURN = 3.1410925f;
constexpr s32 MAX_SEARCH_ROOMS = 20;

coord s_padPos(s32 padnum)
{
	pad p = {};
	padUnpack(padnum, PADFIELD_POS, &p);
	return p.pos;
}

s32 s_padRoom(s32 padnum)
{
	pad p = {};
	padUnpack(padnum, PADFIELD_ROOM, &p);
	return p.room;
}

/* Appends the rooms of `more` not yet in `rooms` (-1 ended), keeping at most max rooms. */
void s_roomsAppend(const RoomNum *more, RoomNum *rooms, s32 max)
{
	s32 n = 0;
	while (n < max && rooms[n] != -1) {
		n++;
	}
	for (s32 i = 0; more[i] != -1 && n < max; i++) {
		bool seen = false;
		for (s32 j = 0; j < n && !seen; j++) {
			seen = rooms[j] == more[i];
		}
		if (!seen) {
			rooms[n++] = more[i];
			rooms[n] = -1;
		}
	}
}

void s_routeSeed(chrdata *chr)
{
	const u32 seed = (u32)((((g_Vars.lvframe60 >> 9) * 16) + chr->chrnum) * 8);
	navSetSeed(seed, seed);
}

bool s_isServerOfCoop()
{
	return g_NetMode == 1 && (&g_NetGameMode != nullptr) && (g_NetGameMode == 1 || g_NetGameMode == 2);
}

void s_sendStageFlags(const char *what, u32 flag)
{
	scenarioSourceObjectiveGraphRecordStageFlags(g_StageFlags);
	if (s_isServerOfCoop() && netmsgSvcStageFlagWrite) {
		sysLogPrintf(LOG_NOTE, "NET: %s 0x%08x broadcast to clients", what, flag);
		netmsgSvcStageFlagWrite(&g_NetMsgRel);
	}
}

} // namespace

extern "C" {

// [SECTION] presets

s32 chrResolvePadId(chrdata *chr, s32 pad_id)
{
	return pad_id == 9000 && chr ? chr->padpreset1 : pad_id;
}

s32 chrSetChrPreset(chrdata *chr, s32 chrpreset)
{
	chr->chrpreset1 = (s16)chrResolveId(chr, chrpreset);
	return chr->chrpreset1;
}

void chrSetChrPresetByChrnum(chrdata *basechr, s32 chrnum, s32 chrpreset)
{
	if (chrdata *chr = chrFindById(basechr, chrnum)) {
		chr->chrpreset1 = (s16)chrResolveId(basechr, chrpreset);
	}
}

s32 chrSetPadPreset(chrdata *chr, s32 pad_id)
{
	chr->padpreset1 = (s16)chrResolvePadId(chr, pad_id);
	return chr->padpreset1;
}

void chrSetPadPresetByChrnum(chrdata *basechr, s32 chrnum, s32 pad_id)
{
	if (chrdata *chr = chrFindById(basechr, chrnum)) {
		chr->padpreset1 = (s16)chrResolvePadId(basechr, pad_id);
	}
}

// [SECTION] preset searches

s32 chrSetChrPresetToChrNearPos(u8 checktype, chrdata *chr, f32 distance, coord *pos, RoomNum *rooms)
{
	RoomNum search[MAX_SEARCH_ROOMS + 1];
	search[0] = -1;
	s_roomsAppend(rooms, search, MAX_SEARCH_ROOMS);
	for (s32 i = 0; rooms[i] != -1; i++) {
		RoomNum neighbours[11];
		const s32 n = bgRoomGetNeighbours(rooms[i], neighbours, 10);
		neighbours[n < 0 ? 0 : n > 10 ? 10 : n] = -1;
		s_roomsAppend(neighbours, search, MAX_SEARCH_ROOMS);
	}

	s16 propnums[256];
	roomGetProps(search, propnums, 256);
	for (s32 i = 0; propnums[i] >= 0; i++) {
		prop *p = &g_Vars.props[propnums[i]];
		if ((p->type != PROPTYPE_CHR && p->type != PROPTYPE_PLAYER) || !p->chr) {
			continue;
		}
		chrdata *cand = p->chr;
		if (cand->chrnum == chr->chrnum || chrIsDead(cand)) {
			continue;
		}
		if (p->pos.x >= pos->x - distance && p->pos.x <= pos->x + distance && p->pos.y >= pos->y - distance
				&& p->pos.y <= pos->y + distance && p->pos.z >= pos->z - distance && p->pos.z <= pos->z + distance
				&& chrCompareTeams(cand, chr, checktype)) {
			chr->chrpreset1 = cand->chrnum;
			return 1;
		}
	}
	return 0;
}

s32 chrSetChrPresetToChrNearSelf(u8 checktype, chrdata *chr, f32 distance)
{
	if (!chr->prop) {
		return 0;
	}
	return chrSetChrPresetToChrNearPos(checktype, chr, distance, &chr->prop->pos, chr->prop->rooms);
}

s32 chrSetChrPresetToAnyChrNearSelf(chrdata *chr, f32 distance)
{
	return chrSetChrPresetToChrNearSelf(0, chr, distance);
}

s32 chrSetChrPresetToChrNearPad(u32 checktype, chrdata *chr, f32 distance, s32 padnum)
{
	padnum = chrResolvePadId(chr, padnum);
	if (padnum < 0) {
		return 0;
	}
	coord pos = s_padPos(padnum);
	RoomNum rooms[2] = {(RoomNum)s_padRoom(padnum), -1};
	return chrSetChrPresetToChrNearPos((u8)checktype, chr, distance, &pos, rooms);
}

s32 chrSetPadPresetToPadOnRouteToTarget(chrdata *chr)
{
	prop *target = chrGetTargetProp(chr);
	if (!target || !chr->prop) {
		return 0;
	}
	if (target->type == PROPTYPE_PLAYER && !g_Vars.varekvisible) {
		return 0;
	}
	if (cdTestLos04(&chr->prop->pos, chr->prop->rooms, &target->pos, 0x20)) {
		return 0; // already in view
	}
	waypoint *chrwp = waypointFindClosestToPos(&chr->prop->pos, chr->prop->rooms);
	waypoint *tarwp = waypointFindClosestToPos(&target->pos, target->rooms);
	if (!chrwp || !tarwp) {
		return 0;
	}
	waypoint *route[5];
	s_routeSeed(chr);
	const s32 count = navFindRoute(tarwp, chrwp, route, 5);
	navSetSeed(0, 0);
	if (count <= 2) {
		return 0;
	}
	for (s32 i = 0; i < count && route[i]; i++) {
		coord padpos = s_padPos(route[i]->padnum);
		if (cdTestLos04(&target->pos, target->rooms, &padpos, 0x20)
				&& cdTestLos04(&chr->prop->pos, chr->prop->rooms, &padpos, 0x20)) {
			chr->padpreset1 = (s16)route[i]->padnum;
			return 1;
		}
	}
	return 0;
}

s32 waypointIsWithin90DegreesOfPosAngle(waypoint *waypoint, coord *pos, f32 angle)
{
	const coord padpos = s_padPos(waypoint->padnum);
	f32 d = angle - atan2f(padpos.x - pos->x, padpos.z - pos->z);
	if (d < 0) {
		d += FULL_TURN;
	}
	return d < QUARTER_TURN || d > THREE_QUARTERS;
}

s32 chrFindWaypointWithinPosQuadrant(coord *pos, RoomNum *rooms, f32 angle, u8 quadrant)
{
	waypoint *nearest = waypointFindClosestToPos(pos, rooms);
	if (!nearest) {
		return -1;
	}
	angle += quadrant == 2 ? QUARTER_TURN : quadrant == 4 ? THREE_QUARTERS : quadrant == 1 ? HALF_TURN : 0;
	if (angle >= FULL_TURN) {
		angle -= FULL_TURN;
	}
	if (waypointIsWithin90DegreesOfPosAngle(nearest, pos, angle)) {
		return nearest->padnum;
	}
	for (s32 i = 0; nearest->neighbours && nearest->neighbours[i] >= 0; i++) {
		const s32 entry = nearest->neighbours[i];
		if (entry & 0x8000) {
			continue;
		}
		waypoint *next = &g_StageSetup.waypoints[entry & 0x3fff];
		if (waypointIsWithin90DegreesOfPosAngle(next, pos, angle)) {
			return next->padnum;
		}
	}
	return -1;
}

s32 func0f04a4ec(chrdata *chr, u8 quadrant)
{
	prop *target = chrGetTargetProp(chr);
	if (!chr->prop) {
		return 0;
	}
	if (quadrant == 16 || quadrant == 32) {
		if (!target) {
			return 0;
		}
		waypoint *chrwp = waypointFindClosestToPos(&chr->prop->pos, chr->prop->rooms);
		waypoint *tarwp = waypointFindClosestToPos(&target->pos, target->rooms);
		if (!chrwp || !tarwp) {
			return 0;
		}
		s_routeSeed(chr);
		waypoint *found = nullptr;
		if (quadrant == 16) {
			waypoint *route[3];
			if (navFindRoute(chrwp, tarwp, route, 3) > 2) {
				found = route[1];
			}
		} else {
			found = navChooseRetreatPoint(chrwp, tarwp);
		}
		navSetSeed(0, 0);
		if (!found) {
			return 0;
		}
		chr->padpreset1 = (s16)found->padnum;
		return 1;
	}
	const s32 padnum =
			chrFindWaypointWithinPosQuadrant(&chr->prop->pos, chr->prop->rooms, chrGetInverseTheta(chr), quadrant);
	if (padnum < 0) {
		return 0;
	}
	chr->padpreset1 = (s16)padnum;
	return 1;
}

s32 chrSetPadPresetToWaypointWithinTargetQuadrant(chrdata *chr, u8 quadrant)
{
	if (quadrant == 16 || quadrant == 32) {
		return func0f04a4ec(chr, quadrant);
	}
	prop *target = chrGetTargetProp(chr);
	if (!target) {
		return 0;
	}
	f32 angle = 0;
	if (target->type == PROPTYPE_PLAYER) {
		player *owner = nullptr;
		for (s32 i = 0; i < (s32)(sizeof(g_Vars.players) / sizeof(g_Vars.players[0])); i++) {
			if (g_Vars.players[i] && g_Vars.players[i]->prop == target) {
				owner = g_Vars.players[i];
			}
		}
		angle = owner ? (360.0f - owner->vv_theta) * FULL_TURN / 360.0f : 0;
	} else if (target->type == PROPTYPE_CHR && target->chr) {
		angle = chrGetInverseTheta(target->chr);
	}
	const s32 padnum = chrFindWaypointWithinPosQuadrant(&target->pos, target->rooms, angle, quadrant);
	if (padnum < 0) {
		return 0;
	}
	chr->padpreset1 = (s16)padnum;
	return 1;
}

// [SECTION] flags, stage flags and the timer

void chrSetFlags(chrdata *chr, u32 flags, u8 bank)
{
	(bank ? chr->flags2 : chr->flags) |= flags;
}

void chrUnsetFlags(chrdata *chr, u32 flags, u8 bank)
{
	(bank ? chr->flags2 : chr->flags) &= ~flags;
}

s32 chrHasFlag(chrdata *chr, u32 flag, u8 bank)
{
	return ((bank ? chr->flags2 : chr->flags) & flag) != 0;
}

void chrSetFlagsById(chrdata *ref, s32 chrnum, u32 flags, u32 bank)
{
	if (chrdata *chr = chrFindById(ref, chrnum)) {
		chrSetFlags(chr, flags, (u8)bank);
	}
}

void chrUnsetFlagsById(chrdata *ref, s32 chrnum, u32 flags, u32 bank)
{
	if (chrdata *chr = chrFindById(ref, chrnum)) {
		chrUnsetFlags(chr, flags, (u8)bank);
	}
}

s32 chrHasFlagById(chrdata *ref, s32 chrnum, u32 flag, u32 bank)
{
	chrdata *chr = chrFindById(ref, chrnum);
	return chr ? chrHasFlag(chr, flag, (u8)bank) : 0;
}

void chrSetStageFlag(chrdata *chr, u32 flag)
{
	(void)chr;
	const u32 before = g_StageFlags;
	g_StageFlags |= flag;
	if (g_StageFlags != before) {
		s_sendStageFlags("chrSetStageFlag", flag);
	}
}

void chrUnsetStageFlag(chrdata *chr, u32 flag)
{
	(void)chr;
	const u32 before = g_StageFlags;
	g_StageFlags &= ~flag;
	if (g_StageFlags != before) {
		s_sendStageFlags("chrUnsetStageFlag", flag);
	}
}

s32 chrHasStageFlag(chrdata *chr, u32 flag)
{
	(void)chr;
	return (g_StageFlags & flag) != 0;
}

void chrRestartTimer(chrdata *chr)
{
	chr->timer60 = 0;
	chr->hidden |= CHRH_TIMERON;
}

f32 chrGetTimer(chrdata *chr)
{
	return chr->timer60 * 0.016666668f;
}

// [SECTION] team and squadron lists

/* Writes groups 0 to n-1 into a list of `capacity` entries whose first n-1 entries hold the starts of groups 1 on. */
static void s_rebuild(s16 *list, s32 capacity, s32 n, bool (*member)(const chrdata *, s32), const char *what)
{
	s32 write = n - 1;
	s32 dropped = 0;
	const s32 numslots = chrsGetNumSlots();
	for (s32 g = 0; g < n; g++) {
		if (g >= 1) {
			list[g - 1] = (s16)write;
		}
		// Room stays for this group's terminator and every later one.
		const s32 last = capacity - (n - g);
		for (s32 i = 0; i < numslots; i++) {
			const chrdata *chr = &g_ChrSlots[i];
			if (chr->chrnum < 0 || !member(chr, g)) {
				continue;
			}
			if (write < last) {
				list[write++] = chr->chrnum;
			} else {
				dropped++;
			}
		}
		list[write++] = -2;
	}
	if (dropped) {
		sysLogPrintf(LOG_ERROR, "CHRAI: %s list full: %d members left out", what, dropped);
	}
}

void rebuildTeams(void)
{
	if (!g_TeamList) {
		return;
	}
	s_rebuild((s16 *)g_TeamList, TEAMLIST_ENTRIES, 8,
			[](const chrdata *chr, s32 t) { return (chr->team & (1 << t)) != 0; }, "team");
}

void rebuildSquadrons(void)
{
	if (!g_SquadronList) {
		return;
	}
	s_rebuild((s16 *)g_SquadronList, SQUADRONLIST_ENTRIES, 16,
			[](const chrdata *chr, s32 s) {
				return chr->squadron == s && !(chr->prop && chr->prop->type == PROPTYPE_PLAYER);
			},
			"squadron");
}

s16 *teamGetChrIds(s32 team_id)
{
	for (s32 i = 0; i < 8; i++) {
		if (team_id == (1 << i)) {
			team_id = i;
			break;
		}
	}
	if (!g_TeamList || (u32)team_id > 7) {
		return nullptr;
	}
	s16 *list = (s16 *)g_TeamList;
	return team_id == 0 ? &list[7] : &list[list[team_id - 1]];
}

s16 *squadronGetChrIds(s32 squadron_id)
{
	if (!g_SquadronList || (u32)squadron_id > 15) {
		return nullptr;
	}
	s16 *list = (s16 *)g_SquadronList;
	return squadron_id == 0 ? &list[15] : &list[list[squadron_id - 1]];
}

} // extern "C"
