/*
 * Where a player (or a chr that uses the player rules) is placed at a
 * co-op or counter-op stage start and at every match respawn: from the
 * spawn pool when it applies, else from a list of pads scored by distance
 * from enemies and by whether enemies can see the pad's room, with a random
 * pick among a short list of good pads and a rule against reusing the last
 * pad. Every step has a fallback; the last one says the spawn may be in the
 * void.
 *
 * Random draws come from the game's main generator in a fixed order (short
 * list starts, the pick, the fallback pad), so peers stay in step.
 *
 * Index:
 *   [SECTION] participants and teams
 *   [SECTION] pool respawn
 *   [SECTION] pad choice
 *   [SECTION] orchestrated placement
 */
#include <math.h>
#include <string.h>

#include "player_spawn_local.h"
#include "framesvc.h"
#include "game/bg.h"
#include "game/bmove.h"
#include "game/chr.h"
#include "game/chrai.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/playerspawn.h"
#include "game/prop.h"
#include "game/setupsvc.h"
#include "lib/collision.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"

namespace {

// A pad number taken from the caller's list, not an index into it, shared by all callers. Only a
// shortlist pick writes it; pool and fallback placements leave it as it was.
s16 s_LastSpawnPad = -1;
u32 s_FallbackCycle;

// Callers size their position arrays by this, and s_collectOccupied stops there without an error.
constexpr s32 MAX_OCCUPIED = 40;

// [SECTION] participants and teams

/* The props of every allocated player and of every simulant with a prop, in that order. */
template <typename Fn>
void s_forEachParticipant(Fn fn)
{
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		if (g_Vars.players[i] && g_Vars.players[i]->prop) {
			fn(g_Vars.players[i]->prop, false);
		}
	}
	for (s32 i = 0; i < g_BotCount && i < MAX_MPBOTS; i++) {
		if (g_MpBotChrPtrs[i] && g_MpBotChrPtrs[i]->prop) {
			fn(g_MpBotChrPtrs[i]->prop, true);
		}
	}
}

// Leaves out self and anyone whose first room is negative. Because players are visited before
// simulants, simulants are the first to be dropped when the array fills.
s32 s_collectOccupied(prop *self, coord *out)
{
	s32 n = 0;
	s_forEachParticipant([&](prop *pr, bool) {
		if (pr != self && pr->rooms[0] >= 0 && n < MAX_OCCUPIED) {
			out[n++] = pr->pos;
		}
	});
	return n;
}

s32 s_participantCount(void)
{
	s32 n = playerGetCount() + g_BotCount;
	// Never below 1, so the sufficiency test in playerTrySelectPoolSpawn always compares against a
	// positive need.
	return n > 0 ? n : 1;
}

// Either list ends at its first negative room; a is also cut at 8 entries and b at nb. A pad whose
// room is -1 therefore meets nobody.
bool s_roomsMeet(const RoomNum *a, const RoomNum *b, s32 nb)
{
	for (s32 i = 0; i < 8 && a[i] >= 0; i++) {
		for (s32 k = 0; k < nb && b[k] >= 0; k++) {
			if (a[i] == b[k]) {
				return true;
			}
		}
	}
	return false;
}

f32 s_padFacing(const pad &pd)
{
	// Radians about the vertical, with 0 along +z: a look of (1, 0, 0) gives a quarter turn. The
	// look's height plays no part.
	return atan2f(pd.look.x, pd.look.z);
}

/* When the result's room is unknown, the rooms at the position. */
void s_resolveRooms(const coord *pos, RoomNum *rooms)
{
	if (rooms[0] != -1) {
		return;
	}
	RoomNum in[21], above[21], best = -1;
	in[0] = -1;
	bgFindRoomsByPos(pos, in, above, 20, &best);
	if (in[0] >= 0) {
		s32 i = 0;
		// At most seven rooms are copied, leaving the eighth slot for the terminator, so the
		// caller's array needs eight entries.
		for (; i < 7 && in[i] >= 0; i++) {
			rooms[i] = in[i];
		}
		rooms[i] = -1;
		sysLogPrintf(LOG_NOTE, "SPAWN: resolved room from position — rooms[0]=%d", rooms[0]);
	} else if (best >= 0) {
		rooms[0] = best;
		rooms[1] = -1;
		sysLogPrintf(LOG_NOTE, "SPAWN: resolved bestroom from position — rooms[0]=%d", rooms[0]);
	} else {
		sysLogPrintf(LOG_WARNING, "SPAWN: could not resolve room for pos=(%.0f,%.0f,%.0f) — spawn may be in void", pos->x,
				pos->y, pos->z);
	}
}

} // namespace

extern "C" {

// The team is the lowest of four bits set in the prop's own mask, and the count is of distinct
// bits found among all participants. Masks 1, 4 and 4 combine to 5, which is two teams; a prop
// with mask 4 is then team 2. Without the team option the answer is -1 and 0.
void playerMpResolveTeamSpawnParams(struct prop *selfprop, s32 *team, s32 *num_teams)
{
	*team = -1;
	*num_teams = 0;
	if (!(g_MpSetup.options & 0x2)) {
		return;
	}
	u32 bits = 0;
	s_forEachParticipant([&](prop *pr, bool) {
		if (pr->chr) {
			bits |= pr->chr->team;
		}
	});
	s32 n = 0;
	for (s32 b = 0; b < 4; b++) {
		n += (bits >> b) & 1;
	}
	*num_teams = n;
	const u32 own = selfprop && selfprop->chr ? selfprop->chr->team : 0;
	for (s32 b = 0; b < 4; b++) {
		if (own & (1u << b)) {
			*team = b;
			break;
		}
	}
	// Fewer than two teams present is reported as no teams at all, even if the prop's own bit was
	// found.
	if (n < 2) {
		*num_teams = 0;
		*team = -1;
	}
}

s32 playerCollectMpTeammatePositions(struct prop *selfprop, coord *out, s32 max_out)
{
	if (!selfprop || !selfprop->chr || !out || max_out <= 0 || !(g_MpSetup.options & 0x2)) {
		return 0;
	}
	const u8 own = selfprop->chr->team;
	s32 n = 0;
	s_forEachParticipant([&](prop *pr, bool) {
		// Team values are bit masks, so sharing any bit makes a team-mate; equality is not
		// required.
		if (pr != selfprop && pr->rooms[0] >= 0 && pr->chr && (pr->chr->team & own) && n < max_out) {
			out[n++] = pr->pos;
		}
	});
	return n;
}

// [SECTION] pool respawn

namespace {

/* The tiered pick from the pool for this prop: its team, the pool's centre
 * and its team-mates' positions. */
s32 s_selectFromPool(spawn_pool_t *pool, prop *self, coord *occupied, s32 numocc, spawn_select_tier_t *tier)
{
	s32 team, numteams;
	playerMpResolveTeamSpawnParams(self, &team, &numteams);
	coord bmin, bmax;
	s32 valid;
	spawnPoolComputeAABB(&bmin, &bmax, &valid);
	coord centre = {{{(bmin.x + bmax.x) / 2, (bmin.y + bmax.y) / 2, (bmin.z + bmax.z) / 2}}};
	coord mates[MAX_OCCUPIED];
	const s32 nummates = playerCollectMpTeammatePositions(self, mates, MAX_OCCUPIED);
	return spawnPoolSelectTiered(pool, occupied, numocc, team, numteams, &centre, mates, nummates, tier);
}

} // namespace

// Returns 1 once a position and a one-room list have been written, and 0 with both untouched when
// the caller must use pads. No facing is passed back, so playerChooseSpawnLocation returns 0 for
// these placements.
s32 playerTrySelectPoolSpawn(coord *dstpos, RoomNum *dstrooms, struct prop *selfprop)
{
	spawn_pool_t *pool = spawnPoolGet();
	if (!g_Vars.mplayerisrunning || !spawnPoolIsReady() || pool->count <= 0) {
		return 0;
	}
	const s32 needed = s_participantCount();
	// The stage's own points suffice when there are one and a half times as many as participants,
	// rounded down: 5 participants need 7 points, 6 need 9. Above 8 participants the pool is used
	// however many points were declared.
	if (g_NumSpawnPoints > 0 && g_NumSpawnPoints >= needed + needed / 2 && needed <= 8) {
		return 0;
	}
	coord occupied[MAX_OCCUPIED];
	const s32 numocc = s_collectOccupied(selfprop, occupied);
	spawn_select_tier_t tier;
	const s32 idx = s_selectFromPool(pool, selfprop, occupied, numocc, &tier);
	if (idx >= 0) {
		*dstpos = pool->points[idx].pos;
		dstrooms[0] = pool->points[idx].room;
		dstrooms[1] = -1;
		sysLogPrintf(LOG_NOTE, "SPAWN.TIER: %s respawn pool[%d] L%d room=%d (declared=%d needed=%d occupied=%d)",
				spawnPoolTierName(tier), idx, pool->points[idx].layer, dstrooms[0], g_NumSpawnPoints, needed, numocc);
	} else {
		spawnPoolLastResort(occupied, numocc, dstpos, dstrooms, nullptr);
		dstrooms[1] = -1;
		sysLogPrintf(LOG_WARNING,
				"SPAWN.TIER: %s respawn last-resort pos=(%.0f,%.0f,%.0f) room=%d (declared=%d needed=%d occupied=%d)",
				"T4_LAST_RESORT", dstpos->x, dstpos->y, dstpos->z, dstrooms[0], g_NumSpawnPoints, needed, numocc);
	}
	return 1;
}

// [SECTION] pad choice

f32 playerChooseGeneralSpawnLocation(f32 chrradius, coord *pos, RoomNum *rooms, struct prop *prop)
{
	return playerChooseSpawnLocation(chrradius, pos, rooms, prop, g_SpawnPoints, g_NumSpawnPoints);
}

// Tries the pool, then scores every pad, builds a shortlist of up to four in ever looser passes,
// and picks one at random. Returns the facing in radians. dstrooms needs eight entries, since a
// shortlisted pad can bring up to seven rooms and a terminator.
f32 playerChooseSpawnLocation(f32 chrradius, coord *dstpos, RoomNum *dstrooms, struct prop *prop, s16 *pads,
	s32 numpads)
{
	if (playerTrySelectPoolSpawn(dstpos, dstrooms, prop)) {
		return 0;
	}
	if (numpads > MAX_SPAWNPOINTS) {
		numpads = MAX_SPAWNPOINTS;
	}

	// The pool gets a second chance here because the first call can decline it outside a running
	// match, or because g_NumSpawnPoints was high enough even though this caller's own list is
	// empty.
	if (numpads <= 0) {
		coord occupied[MAX_OCCUPIED];
		const s32 numocc = s_collectOccupied(prop, occupied);
		spawn_pool_t *pool = spawnPoolGet();
		if (spawnPoolIsReady() && pool->count > 0) {
			spawn_select_tier_t tier;
			const s32 idx = s_selectFromPool(pool, prop, occupied, numocc, &tier);
			if (idx >= 0) {
				*dstpos = pool->points[idx].pos;
				dstrooms[0] = pool->points[idx].room;
				dstrooms[1] = -1;
				sysLogPrintf(LOG_NOTE, "SPAWN.TIER: %s zero-pad pool[%d] L%d pos=(%.0f,%.0f,%.0f) room=%d occupied=%d",
						spawnPoolTierName(tier), idx, pool->points[idx].layer, dstpos->x, dstpos->y, dstpos->z,
						dstrooms[0], numocc);
				return 0;
			}
		}
		spawnPoolLastResort(occupied, numocc, dstpos, dstrooms, nullptr);
		dstrooms[1] = -1;
		// If the last resort found no room, the first of up to 64 pads in the stage's file that
		// has one replaces its position. If none does, the last-resort position stands.
		if (dstrooms[0] == -1 && g_PadsFile) {
			const s32 limit = g_PadsFile->numpads < 64 ? g_PadsFile->numpads : 64;
			for (s32 i = 0; i < limit; i++) {
				pad pd = {};
				padUnpack(i, PADFIELD_POS | PADFIELD_ROOM, &pd);
				if (pd.room >= 0) {
					*dstpos = pd.pos;
					dstrooms[0] = (RoomNum)pd.room;
					dstrooms[1] = -1;
					sysLogPrintf(LOG_WARNING, "SPAWN.TIER: T4_LAST_RESORT — synthesised room=-1, fell through to pad %d (room=%d)",
							i, pd.room);
					break;
				}
			}
		}
		return 0;
	}

	// Scores: the nearest enemy's squared distance, and whether an enemy sees (very bad) or nearly sees (bad) the pad.
	f64 dist[MAX_SPAWNPOINTS];
	bool verybad[MAX_SPAWNPOINTS], bad[MAX_SPAWNPOINTS];
	pad pads_[MAX_SPAWNPOINTS];
	chrdata *self = prop ? prop->chr : nullptr;
	for (s32 i = 0; i < numpads; i++) {
		padUnpack(pads[i], PADFIELD_POS | PADFIELD_LOOK | PADFIELD_ROOM, &pads_[i]);
		// Two to the 32nd, beyond the 1000000 the first passes ask for, so a pad with no enemies
		// to measure counts as far away.
		dist[i] = 4294967296.0;
		verybad[i] = bad[i] = false;
		const pad &pd = pads_[i];
		for (s32 k = 0; k < MAX_PLAYERS; k++) {
			player *other = g_Vars.players[k];
			if (!other || !other->prop || other->prop == prop) {
				continue;
			}
			// When either side has no chr the teams can't be compared, and the other player is
			// scored as an enemy.
			if (self && other->prop->chr && !chrCompareTeams(self, other->prop->chr, 2)) {
				continue;
			}
			const f64 dx = other->prop->pos.x - pd.pos.x, dy = other->prop->pos.y - pd.pos.y,
					  dz = other->prop->pos.z - pd.pos.z;
			const f64 d = dx * dx + dy * dy + dz * dz;
			dist[i] = d < dist[i] ? d : dist[i];
			if (pd.room >= 0 && bgRoomIsOnPlayerScreen(pd.room, (u32)k)) {
				verybad[i] = true;
			}
			// A very bad pad is also marked bad, so the first pass has to test only the one flag.
			if (verybad[i] || (pd.room >= 0 && bgRoomIsOnPlayerStandby(pd.room, (u32)k))) {
				bad[i] = true;
			}
		}
		for (s32 k = 0; k < g_BotCount && k < MAX_MPBOTS; k++) {
			chrdata *bot = g_MpBotChrPtrs[k];
			if (!bot || !bot->prop || bot->prop->rooms[0] < 0 || bot->prop == prop) {
				continue;
			}
			if (self && !chrCompareTeams(self, bot, 2)) {
				continue;
			}
			const f64 dx = bot->prop->pos.x - pd.pos.x, dy = bot->prop->pos.y - pd.pos.y, dz = bot->prop->pos.z - pd.pos.z;
			const f64 d = dx * dx + dy * dy + dz * dz;
			dist[i] = d < dist[i] ? d : dist[i];
			// Simulants are judged by rooms instead of screens: standing in the pad's room is very
			// bad, standing in a neighbouring room is bad.
			const RoomNum padroom[2] = {(RoomNum)pd.room, -1};
			if (s_roomsMeet(bot->prop->rooms, padroom, 2)) {
				verybad[i] = true;
			}
			if (!verybad[i]) {
				RoomNum neighbours[21];
				const s32 n = pd.room >= 0 ? bgRoomGetNeighbours(pd.room, neighbours, 20) : 0;
				// The count is held to 0..20 so that the terminator stays inside the 21 entries.
				neighbours[n < 0 ? 0 : n > 20 ? 20 : n] = -1;
				if (s_roomsMeet(bot->prop->rooms, neighbours, 21)) {
					bad[i] = true;
				}
			} else {
				bad[i] = true;
			}
		}
	}

	struct entry {
		coord pos;
		RoomNum rooms[8];
		f32 facing;
		s32 index;
	};
	entry list[4];
	s32 count = 0;
	// Fills the slot at count and keeps it only if chrAdjustPosForSpawn accepts; a refused entry
	// is overwritten by the next try. Callers must check that count is below 4 first. The position
	// and rooms go in by pointer, so the entry holds them as adjusted.
	const auto tryPad = [&](s32 i, s32 force) {
		entry &e = list[count];
		e.pos = pads_[i].pos;
		memset(e.rooms, -1, sizeof(e.rooms));
		e.rooms[0] = (RoomNum)pads_[i].room;
		e.facing = s_padFacing(pads_[i]);
		e.index = i;
		if (chrAdjustPosForSpawn(chrradius, &e.pos, e.rooms, e.facing, 1, force, 0)) {
			count++;
		}
	};
	// Both passes want enemies more than 1000 units away (distances are squared). The first
	// refuses bad pads, the second only very bad ones. The second start is drawn only if the first
	// pass left the list short, so the number of draws depends on the scores.
	for (s32 pass = 0; pass < 2 && count < 4; pass++) {
		const s32 start = (s32)(rngRandom() % (u32)numpads);
		for (s32 k = 0; k < numpads && count < 4; k++) {
			const s32 i = (start + k) % numpads;
			if (dist[i] > 1000000.0 && !(pass == 0 ? bad[i] : verybad[i])) {
				// A negative distance marks the pad as tried, which keeps later passes from
				// offering it again.
				dist[i] = -1;
				tryPad(i, 0);
			}
		}
	}
	// Fills up with the farthest untried pads, whoever can see them. Once the list has an entry,
	// pads within 200 units (40000 squared) are refused; an empty list accepts even those. Each
	// round marks one pad as tried, so the loop ends.
	while (count < 4) {
		s32 best = -1;
		for (s32 i = 0; i < numpads; i++) {
			if (dist[i] >= 0 && (best < 0 || dist[i] > dist[best])) {
				best = i;
			}
		}
		if (best < 0 || (count > 0 && dist[best] <= 40000.0)) {
			break;
		}
		dist[best] = -1;
		tryPad(best, 0);
	}
	// The tried marks are ignored here, since every pad may already have been refused unforced.
	if (count == 0) {
		// Forced, in order, until four are accepted.
		for (s32 k = 0; k < numpads && count < 4; k++) {
			if (pads_[k].room >= 0) {
				tryPad(k, 1);
			}
		}
	}
	// The last used pad is dropped only while another choice remains, so a lone candidate may be
	// reused. The final entry fills its place, as order doesn't matter to a random pick.
	if (count > 1) {
		for (s32 i = 0; i < count; i++) {
			if (pads[list[i].index] == s_LastSpawnPad) {
				list[i] = list[count - 1];
				count--;
				break;
			}
		}
	}

	f32 facing;
	if (count == 0) {
		const u32 cycle = s_FallbackCycle++;
		const s32 start = (s32)((cycle + rngRandom()) % (u32)numpads);
		// Stays at the starting pad if the search finds none with a room of its own or a room
		// around its position.
		s32 chosen = start;
		for (s32 k = 0; k < numpads; k++) {
			const s32 i = (start + k) % numpads;
			bool ok = pads_[i].room >= 0;
			if (!ok) {
				RoomNum in[21], above[21], best = -1;
				in[0] = -1;
				bgFindRoomsByPos(&pads_[i].pos, in, above, 20, &best);
				ok = in[0] >= 0;
			}
			if (ok) {
				chosen = i;
				break;
			}
		}
		const pad &pd = pads_[chosen];
		sysLogPrintf(LOG_WARNING, "SPAWN: no shortlist — fallback pad idx=%d room=%d pos=(%.0f,%.0f,%.0f)", chosen, pd.room,
				pd.pos.x, pd.pos.y, pd.pos.z);
		dstrooms[0] = (RoomNum)pd.room;
		dstrooms[1] = -1;
		// Steps round the pad by about an eighth of a turn per fallback, 80 units out, so
		// successive fallbacks don't land on one spot. The counter has already been raised: the
		// first gives 0.785, an offset of about 57 units in both x and z.
		const f32 a = (f32)(s_FallbackCycle % 8) * 0.7852731f;
		*dstpos = {{{pd.pos.x + 80.0f * sinf(a), pd.pos.y, pd.pos.z + 80.0f * cosf(a)}}};
		facing = s_padFacing(pd);
	} else {
		const entry &e = list[rngRandom() % (u32)count];
		*dstpos = e.pos;
		s32 i = 0;
		for (; i < 7 && e.rooms[i] >= 0; i++) {
			dstrooms[i] = e.rooms[i];
		}
		dstrooms[i] = -1;
		facing = e.facing;
		s_LastSpawnPad = pads[e.index];
	}
	// Matters mainly for a fallback pad without a room; a list that already starts with a room
	// passes through unchanged.
	s_resolveRooms(dstpos, dstrooms);
	return facing;
}

// [SECTION] orchestrated placement

void playerApplyOrchestratedSpawnFromPool(s32 playernum, s32 pool_idx)
{
	spawn_pool_t *pool = spawnPoolGet();
	if (!g_Vars.mplayerisrunning || !spawnPoolIsReady() || pool_idx < 0 || pool_idx >= pool->count || playernum < 0
		|| playernum >= MAX_PLAYERS || !g_Vars.players[playernum] || !g_Vars.players[playernum]->prop) {
		return;
	}
	// Must come before g_Vars.currentplayer is read. The previous current player is not restored
	// on return.
	setCurrentPlayerNum(playernum);
	player *p = g_Vars.currentplayer;
	const spawn_point_t &pt = pool->points[pool_idx];
	coord pos = pt.pos;
	RoomNum rooms[8];
	memset(rooms, -1, sizeof(rooms));
	rooms[0] = pt.room;
	const f32 facing = pt.angle_rad;
	sysLogPrintf(LOG_NOTE, "SPAWN.ORCH: apply player %d pool=%d pos=(%.0f,%.0f,%.0f) room=%d", playernum, pool_idx, pos.x,
			pos.y, pos.z, rooms[0]);
	chrdata *chr = p->prop->chr;
	// Has to precede the ground probe, because it takes the position and rooms by pointer and the
	// ground must be measured where the player will really stand. A chr that is absent or has no
	// radius counts as 30 units wide in radius.
	spawnPoolFindClearPosition(&pos, rooms, chr && chr->radius > 0 ? chr->radius : 30, spawnPoolGetChrCapsuleHeight(chr));
	s32 inlift = 0;
	prop *lift = nullptr;
	f32 ground = cdFindGroundInfoAtCyl(&pos, 30, rooms, &p->floorcol, &p->floortype, &p->floorflags, &p->floorroom,
		&inlift, &lift);
	// Without usable ground below, the player stands at the height of the cleared position.
	if (!playerResetGroundIsValid(ground)) {
		sysLogPrintf(LOG_WARNING, "SPAWN.ORCH: cdFindGroundInfoAtCyl sentinel groundy=%g at pad pos=(%.0f,%.0f,%.0f) -- using pad Y",
				ground, pos.x, pos.y, pos.z);
		ground = pos.y;
	}
	playerPlaceAt(p, &pos, rooms[0], ground, facing);
	// Follows playerPlaceAt, which leaves the prop with a single room in its list.
	bmoveUpdateRooms(p);
}

} // extern "C"
