/*
 * The match-start spawn assignment: once per match, every participant
 * (players, then simulants) gets a distinct point of the stage's spawn pool
 * in one global decision. Teams keep to one zone each, far apart; points
 * near the map origin (where badly authored points cluster) come last; the
 * participants are spread as far apart as the pool allows. Players are
 * placed at once, simulants read their point when they spawn.
 *
 * No random numbers: every machine that runs it on the same pool and
 * participants gets the same answer. Fixed arrays, no allocation.
 * Distances are squared and horizontal (x and z).
 */
#include <string.h>

#include "game/bot.h"
#include "game/chr.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/playerspawn.h"
#include "game/prop.h"
#include "lib/vars.h"
#include "system.h"

/* A player's number as the server numbers it, from this machine's number
 * (the same off a client). */
extern "C" s32 netLocalPlayerSlot(s32 slot);

namespace {

constexpr s32 MAX_PARTS = SPAWNPOOL_MAX_POINTS;
constexpr s32 MAX_ANCHORS = 4;
constexpr s64 ZONE_PENALTY = 1000000000;
constexpr s64 ORIGIN_PENALTY = 500000000;
constexpr f32 ORIGIN_RADIUS = 85.0f;
constexpr s32 REFINE_PASSES = 96;
constexpr s32 RELAX_ITERATIONS = 20;

struct orch_part {
	chrdata *chr;
	struct prop *prop;
	s32 playernum; /* 0..7 as the server numbers the players, -1 for a simulant */
	s32 localnum;  /* this machine's number of the player (g_Vars.players) */
	s32 aibotnum;  /* the simulant's number, -1 for a player */
	s32 team_sector;
};

orch_part s_Parts[MAX_PARTS];
s32 s_PartCount;
coord s_Anchors[MAX_ANCHORS];
s32 s_VoronoiOwner[SPAWNPOOL_MAX_POINTS];
s64 s_HungSquare[MAX_PARTS * SPAWNPOOL_MAX_POINTS];
s32 s_HungMatch[MAX_PARTS];
s32 s_AssignedPool[MAX_PARTS];
coord s_PlacedPos[MAX_PARTS];
s32 s_PlacedCount;

f32 s_sq(const coord &a, const coord &b)
{
	const f32 dx = a.x - b.x, dz = a.z - b.z;
	return dx * dx + dz * dz;
}

f32 s_sqOrigin(const coord &a)
{
	return a.x * a.x + a.z * a.z;
}

s32 s_key(const orch_part &p)
{
	return p.playernum >= 0 ? p.playernum : p.aibotnum + 65536;
}

void s_addPart(chrdata *chr, struct prop *pr, s32 playernum, s32 aibotnum, s32 localnum = -1)
{
	if (s_PartCount >= MAX_PARTS) {
		return;
	}
	orch_part &p = s_Parts[s_PartCount++];
	p.chr = chr;
	p.prop = pr;
	p.playernum = playernum;
	p.localnum = localnum;
	p.aibotnum = aibotnum;
	p.team_sector = 0;
}

void s_collect(void)
{
	s_PartCount = 0;
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		player *pl = g_Vars.players[i];
		if (pl && pl->prop && pl->prop->chr) {
			/* Every machine solves the same assignment, so a player is known by
			 * the server's number: a client numbers its own player 0. */
			s_addPart(pl->prop->chr, pl->prop, netLocalPlayerSlot(i), -1, i);
		}
	}
	const s32 bots = g_BotCount < 0 ? 0 : g_BotCount > BOT_MAX ? BOT_MAX : g_BotCount;
	for (s32 i = 0; i < bots; i++) {
		chrdata *chr = g_MpBotChrPtrs[i];
		if (chr && chr->prop) {
			s_addPart(chr, chr->prop, -1, chr->aibot ? chr->aibot->aibotnum : i);
		}
	}
	// Players first in player order, then simulants in number order (stable).
	for (s32 i = 1; i < s_PartCount; i++) {
		const orch_part p = s_Parts[i];
		s32 j = i - 1;
		for (; j >= 0 && s_key(s_Parts[j]) > s_key(p); j--) {
			s_Parts[j + 1] = s_Parts[j];
		}
		s_Parts[j + 1] = p;
	}
}

/* The sectors: one per active team bit (0..3) when teams are on and at least two are active. */
s32 s_assignSectors(u32 *maskout)
{
	u32 mask = 0;
	for (s32 i = 0; i < s_PartCount; i++) {
		mask |= s_Parts[i].chr->team;
	}
	*maskout = mask;
	s32 k = 0;
	for (s32 b = 0; b < MAX_ANCHORS; b++) {
		k += (mask >> b) & 1;
	}
	if (!(g_MpSetup.options & 0x2) || k < 2) {
		k = 1;
	}
	for (s32 i = 0; i < s_PartCount; i++) {
		s32 sector = 0;
		if (k >= 2) {
			for (s32 b = 0, idx = 0; b < MAX_ANCHORS; b++) {
				if (!((mask >> b) & 1)) {
					continue;
				}
				if ((s_Parts[i].chr->team >> b) & 1) {
					sector = idx;
					break;
				}
				idx++;
			}
		}
		s_Parts[i].team_sector = sector;
	}
	return k;
}

/* Farthest-point sampling: the first anchor is the point farthest from the centre, each next one the point
 * farthest from its nearest anchor; ties keep the earlier point. */
void s_chooseAnchors(const spawn_pool_t *pool, s32 k, const coord &centre)
{
	if (k == 1) {
		s_Anchors[0] = centre;
		return;
	}
	for (s32 a = 0; a < k; a++) {
		s32 best = 0;
		f32 bestd = -1;
		for (s32 i = 0; i < pool->count; i++) {
			f32 d;
			if (a == 0) {
				d = s_sq(pool->points[i].pos, centre);
			} else {
				d = s_sq(pool->points[i].pos, s_Anchors[0]);
				for (s32 b = 1; b < a; b++) {
					const f32 db = s_sq(pool->points[i].pos, s_Anchors[b]);
					d = db < d ? db : d;
				}
			}
			if (d > bestd) {
				bestd = d;
				best = i;
			}
		}
		s_Anchors[a] = pool->points[best].pos;
	}
}

void s_ownPoints(const spawn_pool_t *pool, s32 k)
{
	for (s32 i = 0; i < pool->count; i++) {
		s32 owner = 0;
		f32 bestd = s_sq(pool->points[i].pos, s_Anchors[0]);
		for (s32 a = 1; a < k; a++) {
			const f32 d = s_sq(pool->points[i].pos, s_Anchors[a]);
			if (d < bestd) {
				bestd = d;
				owner = a;
			}
		}
		s_VoronoiOwner[i] = owner;
	}
}

s32 s_anchorOf(const orch_part &p, s32 k)
{
	return p.team_sector < k - 1 ? p.team_sector : k - 1;
}

/* The closest two participants' assigned points: their squared distance (-1 with fewer than two placed), and
 * the second of the pair in *second (the first pair found on ties). */
f32 s_closestPair(const spawn_pool_t *pool, s32 *second)
{
	f32 best = -1;
	for (s32 p = 0; p < s_PartCount; p++) {
		if (s_AssignedPool[p] < 0) {
			continue;
		}
		for (s32 q = p + 1; q < s_PartCount; q++) {
			if (s_AssignedPool[q] < 0) {
				continue;
			}
			const f32 d = s_sq(pool->points[s_AssignedPool[p]].pos, pool->points[s_AssignedPool[q]].pos);
			if (best < 0 || d < best) {
				best = d;
				*second = q;
			}
		}
	}
	return best;
}

f32 s_bottleneck(const spawn_pool_t *pool)
{
	s32 unused = -1;
	return s_closestPair(pool, &unused);
}

void s_refine(const spawn_pool_t *pool)
{
	for (s32 pass = 0; pass < REFINE_PASSES; pass++) {
		bool kept = false;
		for (s32 p = 0; p < s_PartCount; p++) {
			for (s32 q = p + 1; q < s_PartCount; q++) {
				const f32 before = s_bottleneck(pool);
				s32 t = s_AssignedPool[p];
				s_AssignedPool[p] = s_AssignedPool[q];
				s_AssignedPool[q] = t;
				if (s_bottleneck(pool) > before + 4.0f) {
					kept = true;
				} else {
					t = s_AssignedPool[p];
					s_AssignedPool[p] = s_AssignedPool[q];
					s_AssignedPool[q] = t;
				}
			}
		}
		if (!kept) {
			break;
		}
	}
}

void s_rebuildPlaced(const spawn_pool_t *pool)
{
	s_PlacedCount = 0;
	for (s32 p = 0; p < s_PartCount; p++) {
		if (s_AssignedPool[p] >= 0) {
			s_PlacedPos[s_PlacedCount++] = pool->points[s_AssignedPool[p]].pos;
		}
	}
}

/* Takes the points in participant order: an invalid or taken one gives way to the first free point. */
void s_takePoints(const spawn_pool_t *pool, bool *used)
{
	for (s32 p = 0; p < s_PartCount; p++) {
		s32 idx = s_AssignedPool[p];
		if (idx < 0 || idx >= pool->count || used[idx]) {
			idx = -1;
			for (s32 i = 0; i < pool->count && idx < 0; i++) {
				idx = used[i] ? -1 : i;
			}
			if (idx < 0) {
				sysLogPrintf(LOG_WARNING, "SPAWN.ORCH: no pool slot for part %d/%d", p, s_PartCount);
			}
		}
		s_AssignedPool[p] = idx;
		if (idx >= 0) {
			used[idx] = true;
		}
	}
	s_rebuildPlaced(pool);
}

/* Moves participants off the origin and apart, one violation per iteration, with looser limits each time. */
void s_relax(const spawn_pool_t *pool, bool *used, s32 k, const coord &centre)
{
	for (s32 it = 0; it < RELAX_ITERATIONS; it++) {
		f32 sep = (1.0f - 0.07f * (f32)it) * 145.0f;
		sep = sep < 50.0f ? 50.0f : sep;
		const f32 origin = ORIGIN_RADIUS + 45.0f * (f32)it;
		s32 mover = -1;
		const char *kind = "origin";
		for (s32 p = 0; p < s_PartCount && mover < 0; p++) {
			if (s_AssignedPool[p] >= 0 && s_sqOrigin(pool->points[s_AssignedPool[p]].pos) < origin * origin) {
				mover = p;
			}
		}
		if (mover < 0) {
			kind = "duplicate";
			s32 second = -1;
			const f32 closest = s_closestPair(pool, &second);
			mover = closest >= 0 && closest < sep * sep ? second : -1;
		}
		if (mover < 0) {
			return;
		}
		const s32 old = s_AssignedPool[mover];
		used[old] = false;
		// The free point farthest from everybody else, if far enough; else the first free one.
		s32 pick = -1, first = -1;
		f32 pickd = -1;
		for (s32 i = 0; i < pool->count; i++) {
			if (used[i]) {
				continue;
			}
			first = first < 0 ? i : first;
			f32 nearest = -1;
			for (s32 p = 0; p < s_PartCount; p++) {
				if (p == mover || s_AssignedPool[p] < 0) {
					continue;
				}
				const f32 d = s_sq(pool->points[i].pos, pool->points[s_AssignedPool[p]].pos);
				nearest = nearest < 0 || d < nearest ? d : nearest;
			}
			if (nearest < 0) {
				nearest = 1e30f; // nobody else is placed
			}
			if (nearest >= sep * sep && nearest > pickd) {
				pickd = nearest;
				pick = i;
			}
		}
		pick = pick >= 0 ? pick : first;
		if (pick < 0) {
			used[old] = true;
			sysLogPrintf(LOG_WARNING, "SPAWN.ORCH: relax iter=%d failed to find alternate slot", it);
			return;
		}
		s32 onpoint = 0;
		u32 teams = 0;
		for (s32 p = 0; p < s_PartCount; p++) {
			if (s_AssignedPool[p] == old) {
				onpoint++;
				teams |= s_Parts[p].chr->team;
			}
		}
		const coord zone = k >= 2 ? s_Anchors[s_anchorOf(s_Parts[mover], k)] : centre;
		const coord oldpos = pool->points[old].pos;
		sysLogPrintf(LOG_WARNING,
			"SPAWN.ORCH: RELAX iter=%d kind=%s old_pool=%d new_pool=%d min_sep=%.0f origin_tol=%.0f "
			"count_on_pool_idx=%d teams_mask_on_point=0x%x team_zone=(%.0f,%.0f,%.0f) old_pos=(%.0f,%.0f,%.0f)",
			it, kind, old, pick, sep, origin, onpoint, teams, zone.x, zone.y, zone.z, oldpos.x, oldpos.y, oldpos.z);
		used[pick] = true;
		s_AssignedPool[mover] = pick;
		s_rebuildPlaced(pool);
	}
}

} // namespace

extern "C" {

s32 g_MpOrchestrateInitialSpawnDone;
s32 g_MpOrchestrateBotPoolIdx[32];

void mpOrchestrateReset(void)
{
	g_MpOrchestrateInitialSpawnDone = 0;
	for (s32 i = 0; i < 32; i++) {
		g_MpOrchestrateBotPoolIdx[i] = -1;
	}
	s_PartCount = 0;
}

s32 spawnWithWeaponShouldApply(s32 normmplayer_running, u32 mp_options, u32 bit)
{
	return normmplayer_running && (mp_options & bit) ? 1 : 0;
}

s64 mpHungarianMinSquare(s32 n, const s64 *cost, s32 *match)
{
	if (n < 1 || n > MAX_PARTS) {
		return 0;
	}
	constexpr s64 INF = (s64)1 << 61;
	s64 u[MAX_PARTS + 1] = {}, v[MAX_PARTS + 1] = {}, minv[MAX_PARTS + 1];
	s32 p[MAX_PARTS + 1] = {}, way[MAX_PARTS + 1];
	bool visited[MAX_PARTS + 1];
	for (s32 i = 0; i < n; i++) {
		match[i] = -1;
	}
	for (s32 i = 1; i <= n; i++) {
		p[0] = i;
		s32 j0 = 0;
		for (s32 j = 0; j <= n; j++) {
			minv[j] = INF;
			way[j] = -1;
			visited[j] = false;
		}
		do {
			visited[j0] = true;
			const s32 i0 = p[j0];
			s64 delta = INF;
			s32 j1 = 0;
			for (s32 j = 1; j <= n; j++) {
				if (visited[j]) {
					continue;
				}
				const s64 cur = cost[(i0 - 1) * n + (j - 1)] - u[i0] - v[j];
				if (cur < minv[j]) {
					minv[j] = cur;
					way[j] = j0;
				}
				if (minv[j] < delta) {
					delta = minv[j];
					j1 = j;
				}
			}
			for (s32 j = 0; j <= n; j++) {
				if (visited[j]) {
					u[p[j]] += delta;
					v[j] -= delta;
				} else {
					minv[j] -= delta;
				}
			}
			j0 = j1;
		} while (p[j0] != 0);
		do {
			const s32 j1 = way[j0];
			p[j0] = p[j1];
			j0 = j1;
		} while (j0);
	}
	for (s32 j = 1; j <= n; j++) {
		if (p[j] != 0) {
			match[p[j] - 1] = j - 1;
		}
	}
	return -v[0];
}

void mpOrchestrateMatchStartSpawns(void)
{
	spawn_pool_t *pool = spawnPoolGet();
	if (!g_Vars.mplayerisrunning || !spawnPoolIsReady() || g_MpOrchestrateInitialSpawnDone || !pool
		|| pool->count < 1) {
		return;
	}
	coord lo, hi;
	s32 valid = 0;
	spawnPoolComputeAABB(&lo, &hi, &valid);
	if (!valid) {
		return;
	}
	const coord centre = {{{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f}}};
	s_collect();
	if (s_PartCount == 0) {
		return;
	}
	u32 mask = 0;
	const s32 k = s_assignSectors(&mask);
	s_chooseAnchors(pool, k, centre);
	s_ownPoints(pool, k);

	const s32 dim = pool->count > SPAWNPOOL_MAX_POINTS ? SPAWNPOOL_MAX_POINTS : pool->count;
	if (s_PartCount > dim) {
		sysLogPrintf(LOG_WARNING, "SPAWN.ORCH: participants %d > pool %d - truncating", s_PartCount, dim);
	}
	const s32 rows = s_PartCount < dim ? s_PartCount : dim;
	memset(s_HungSquare, 0, sizeof(s_HungSquare));
	for (s32 j = 0; j < rows; j++) {
		const s32 anchor = s_anchorOf(s_Parts[j], k);
		for (s32 i = 0; i < dim; i++) {
			const coord &pos = pool->points[i].pos;
			s64 c = (s64)s_sq(pos, s_Anchors[anchor]);
			if (k >= 2 && s_VoronoiOwner[i] != anchor) {
				c += ZONE_PENALTY;
			}
			if (s_sqOrigin(pos) < ORIGIN_RADIUS * ORIGIN_RADIUS) {
				c += ORIGIN_PENALTY;
			}
			s_HungSquare[j * dim + i] = c;
		}
	}
	mpHungarianMinSquare(dim, s_HungSquare, s_HungMatch);
	for (s32 j = 0; j < s_PartCount; j++) {
		s_AssignedPool[j] = j < rows ? s_HungMatch[j] : -1;
	}
	s_refine(pool);
	sysLogPrintf(LOG_NOTE, "SPAWN.ORCH: Hungarian dim=%d parts=%d k_anchors=%d (sum cost, lockstep host seed)", dim,
		s_PartCount, k);

	bool used[SPAWNPOOL_MAX_POINTS] = {};
	s_takePoints(pool, used);
	s_relax(pool, used, k, centre);

	s32 shared = 0;
	for (s32 p = 0; p < s_PartCount; p++) {
		for (s32 q = p + 1; q < s_PartCount; q++) {
			shared += s_AssignedPool[p] >= 0 && s_AssignedPool[p] == s_AssignedPool[q];
		}
	}
	if (shared) {
		sysLogPrintf(LOG_ERROR,
			"SPAWN.ORCH: %d unresolved duplicate pool assignments after relaxation — bots use live spawn fallback",
			shared);
	}

	spawnPoolClearReservations();
	for (s32 p = 0; p < s_PartCount; p++) {
		const s32 idx = s_AssignedPool[p];
		if (idx < 0) {
			continue;
		}
		const orch_part &part = s_Parts[p];
		if (part.playernum >= 0) {
			playerApplyOrchestratedSpawnFromPool(part.localnum, idx);
		} else if (part.aibotnum >= 0 && part.aibotnum < 32) {
			bool alone = true;
			for (s32 q = 0; q < s_PartCount; q++) {
				alone = alone && (q == p || s_AssignedPool[q] != idx);
			}
			g_MpOrchestrateBotPoolIdx[part.aibotnum] = alone ? idx : -1;
		}
	}
	g_MpOrchestrateInitialSpawnDone = 1;
	sysLogPrintf(LOG_NOTE, "SPAWN.ORCH: done participants=%d pool=%d sectors=%d teams_mask=0x%x", s_PartCount,
		pool->count, k, mask);
}

} // extern "C"
