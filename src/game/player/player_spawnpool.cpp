/*
 * The stage's spawn pool for matches: up to 40 validated start points,
 * built once per stage from four sources in falling order of preference:
 * the declared spawn pads (L1), random waypoints (L2), a grid over the
 * stage's box (L3) and a ring around its centre (L4). A candidate must stand
 * on ground, have head room, lie in its room, keep the minimum spacing from
 * the points already taken and have enough open space around it (its
 * budget: 18 rays of 2000 units, at least 1500 in sum).
 *
 * The builder draws from its own xorshift32 generator seeded with the match
 * seed XOR the stage id's FNV-1a hash, so a pool depends only on those two;
 * the selection draws from the game's main generator (team relaxation).
 * Selection picks the point farthest from everybody else, with team bias and
 * per-frame reservations, and falls through tiers T1..T4 when points run
 * short. Nothing here allocates; the pool is a fixed array.
 *
 * Index:
 *   [SECTION] generator and hash
 *   [SECTION] geometry helpers
 *   [SECTION] validation
 *   [SECTION] build
 *   [SECTION] selection
 *   [SECTION] clear position and correction
 *   [SECTION] forge points and smoke records
 */
#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <charconv>
#include <chrono>
#include <string>

#include "player_spawn_local.h"
#include "assetcatalog.h"
#include "game/bg.h"
#include "game/chr.h"
#include "game/mplayer.h"
#include "game/pad.h"
#include "game/propobj.h"
#include "game/playerspawn.h"
#include "lib/collision.h"
#include "lib/libsvc.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "platform.h"
#include "system.h"

namespace {

constexpr f32 TWO_PI = 6.2831855f;
// A ray that hits nothing scores this same length, so the sum over 18 rays tops out at 36000, and
// BUDGET_MIN asks for a mean of only about 83 units per ray.
constexpr f32 RAY_LEN = 2000.0f;
constexpr f32 BUDGET_MIN = 1500.0f;

// The order matters: s_isClear and spawnPoolCorrectPosition address index 2 as straight up and
// index 3 as straight down. The last eight entries are not unit vectors (length about 0.79), so
// their rays end about 1581 units out, yet a miss on them still counts as the full 2000.
const coord s_RayDirs[18] = {
	{{{1, 0, 0}}}, {{{-1, 0, 0}}}, {{{0, 1, 0}}}, {{{0, -1, 0}}}, {{{0, 0, 1}}}, {{{0, 0, -1}}},
	{{{0.7071f, 0, 0.7071f}}}, {{{0.7071f, 0, -0.7071f}}}, {{{-0.7071f, 0, 0.7071f}}}, {{{-0.7071f, 0, -0.7071f}}},
	{{{0.7071f, 0.3536f, 0}}}, {{{-0.7071f, 0.3536f, 0}}}, {{{0, 0.3536f, 0.7071f}}}, {{{0, 0.3536f, -0.7071f}}},
	{{{0.7071f, -0.3536f, 0}}}, {{{-0.7071f, -0.3536f, 0}}}, {{{0, -0.3536f, 0.7071f}}}, {{{0, -0.3536f, -0.7071f}}},
};
// Tried from the smallest up, so spawnPoolFindClearPosition settles on a spot close to the wanted
// one. With eight directions per ring that makes at most 40 probes.
const f32 s_SpawnClearRingRadii[5] = {30, 60, 100, 150, 200};

spawn_pool_t s_Pool;
// Set once a build has ended, even if it yielded no points, so a reader that needs a point must
// check s_Pool.count as well.
s32 s_PoolReady;
// Indexed by pool slot, not by position: an entry means nothing once the pool is rebuilt, which is
// why the build and the reset clear it.
s32 s_SpawnReserved[SPAWNPOOL_MAX_POINTS];
s32 s_SpawnReservedFrame = -1;
// Must never be 0, since xorshift maps 0 to itself and would return 0 from then on.
u32 s_SpawnRngState = 0xdeadbeef;
// Only the first s_SmokeCount entries count. The log outlives a pool reset, so it gathers one
// record per stage id across stages.
spawn_smoke_record s_SmokeLog[SPAWNPOOL_SMOKE_MAX];
s32 s_SmokeCount;

/* A note line put together from literals and numbers, printed as the printf form of the same line would print them
 * ("%d", and "%.0f" for whole()): the lines logged for every build skip a printf pass, whose float conversions cost
 * most of the build's logging. */
struct NoteLine {
	// Not NUL-terminated: readers must go by len.
	char text[512];
	size_t len = 0;

	NoteLine &put(const char *s, size_t n)
	{
		// Text that does not fit is cut at 511 bytes in total instead of running over the buffer.
		n = n < sizeof(text) - 1 - len ? n : sizeof(text) - 1 - len;
		memcpy(text + len, s, n);
		len += n;
		return *this;
	}

	NoteLine &str(const char *s)
	{
		return put(s, strlen(s));
	}

	NoteLine &num(s32 v)
	{
		// The longest s32, "-2147483648", takes 11 characters, so the conversion cannot run out of
		// room.
		char digits[16];
		const std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), v);
		return put(digits, (size_t)(r.ptr - digits));
	}

	/* As "%.0f": rintf rounds as printf does (half to even in the default mode) and a negative value that rounds to
	 * zero keeps its sign ("-0"); huge values, inf and NaN take the library's fixed form, which matches printf's. */
	NoteLine &whole(f32 v)
	{
		// Below 2^31 the cast to s32 is defined. NaN fails the comparison and so takes the other
		// path along with infinities and huge values. For example 2.5 gives "2", 3.5 gives "4" and
		// -0.3 gives "-0".
		if (fabsf(v) < 2147483648.0f) {
			const s32 r = (s32)rintf(v);
			return r == 0 && signbit(v) ? put("-0", 2) : num(r);
		}
		// The largest float has 39 digits before the point, so 64 bytes hold it with its sign.
		char digits[64];
		const std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), v, std::chars_format::fixed, 0);
		return put(digits, (size_t)(r.ptr - digits));
	}
};

/* The build's note lines, logged together before the next candidate is looked at (whose queries may log lines of
 * their own) or a warning, and when the build ends: one clock reading, one lock and one write for the lines in
 * between, where each line took its own. The lines are those each sysLogPrintf(LOG_NOTE, ...) would have logged, in
 * the same order. */
struct NoteBatch {
	// No destructor writes the rest out: whoever owns a batch must call flush() before it goes out
	// of scope, or its last lines are lost.
	char text[4096];
	size_t len = 0;

	void add(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
	{
		char msg[2048];
		va_list ap;
		va_start(ap, fmt);
		vsnprintf(msg, sizeof(msg), fmt, ap);
		va_end(ap);
		const size_t n = strlen(msg);
		if (memchr(msg, '\n', n)) {
			// A line feed would split the message in two lines of the batch.
			flush();
			sysLogPrintf(LOG_NOTE, "%s", msg);
			return;
		}
		append(msg, n);
	}

	/* A built line holds no line feed: its text is the code's literals and numbers. */
	void add(const NoteLine &line)
	{
		append(line.text, line.len);
	}

	void append(const char *msg, size_t n)
	{
		// The 2 leaves room for the line feed and the terminator. A message holds at most 2047
		// bytes, so after a flush it fits in the emptied buffer.
		if (len + n + 2 > sizeof(text)) {
			flush();
		}
		memcpy(text + len, msg, n);
		len += n;
		text[len++] = '\n';
		text[len] = '\0';
	}

	void flush()
	{
		// An empty batch writes nothing, so the build loops can call this before each candidate at
		// no real cost.
		if (len) {
			sysLogLines(LOG_NOTE, text);
			len = 0;
		}
	}
};

// [SECTION] geometry helpers

f32 s_distXZSq(const coord &a, const coord &b)
{
	// Height is left out and the result is squared, so callers compare it with a squared limit.
	// Two points on floors right above each other are at distance 0 here and count as too close.
	const f32 dx = a.x - b.x, dz = a.z - b.z;
	return dx * dx + dz * dz;
}

/* The first room containing pos, else the best one, else -1. */
RoomNum s_roomAt(const coord *pos)
{
	RoomNum in[21], above[21], best = -1;
	// The preset end mark makes the list read as empty if the query writes nothing to it.
	in[0] = -1;
	bgFindRoomsByPos(pos, in, above, 20, &best);
	if (in[0] >= 0) {
		return in[0];
	}
	return best;
}

/* Ground under pos (radius 30) in the room, or a huge negative value when there is no floor. */
f32 s_groundIn(const coord *pos, RoomNum room)
{
	// Room lists end in -1, so a single room needs two entries.
	RoomNum rooms[2] = {room, -1};
	u16 floorcol = 0, floorflags = 0;
	u8 floortype = 0;
	RoomNum floorroom = -1;
	s32 inlift = 0;
	prop *lift = nullptr;
	return cdFindGroundInfoAtCyl(pos, 30, rooms, &floorcol, &floortype, &floorflags, &floorroom, &inlift, &lift);
}

/* The wall probe of the player reset over (room, -1). */
f32 s_wallProbe(coord *pos, RoomNum room)
{
	RoomNum rooms[2] = {room, -1};
	return playerResetWallProbeAngle(pos, rooms);
}

// Leaves s_SpawnReservedFrame alone. Callers that clear in the middle of a frame set it
// themselves, so that the next selection of that frame does not clear again.
void s_clearReservations(void)
{
	memset(s_SpawnReserved, 0, sizeof(s_SpawnReserved));
}

// Appends without any check but the capacity: the caller must have validated the point. The result
// is 1 or 0 so that callers can add it straight to their accepted counter.
s32 s_poolAdd(spawn_pool_t *pool, const coord &pos, RoomNum room, s16 source, u8 layer, f32 budget)
{
	if (pool->count >= SPAWNPOOL_MAX_POINTS) {
		return 0;
	}
	spawn_point_t &pt = pool->points[pool->count++];
	pt.pos = pos;
	pt.room = room;
	pt.source_pad = source;
	pt.layer = layer;
	pt.budget_score = budget;
	pt.angle_rad = s_wallProbe(&pt.pos, room);
	// Only ever rises, so it tells the weakest source that the pool had to draw on. The smoke
	// report treats anything above 2 as risky.
	if (layer > pool->max_layer_used) {
		pool->max_layer_used = layer;
	}
	return 1;
}

// Returns -1 for no list at all and 0 for an empty one, which the build logs as different cases.
// The list ends at a negative pad number, and the limit stops the walk if none turns up.
s32 s_waypointCount(void)
{
	s32 n = 0;
	if (!g_StageSetup.waypoints) {
		return -1;
	}
	while (g_StageSetup.waypoints[n].padnum >= 0 && n < 100000) {
		n++;
	}
	return n;
}

/* Safe for a ring point: in its room, over a floor at most 500 below. */
s32 s_l4Safe(const coord &pos, RoomNum room)
{
	// This also weeds out ring points for which the build found no room and filled in room 0: they
	// pass only if they really lie in room 0.
	if (room < 0 || !bgTestPosInRoom(&pos, room)) {
		return 0;
	}
	const f32 ground = s_groundIn(&pos, room);
	return ground > -99000.0f && pos.y - ground <= 500.0f;
}

} // namespace

// [SECTION] generator and hash

void spawnRngSeed(u32 seed)
{
	// The XOR in spawnPoolBuild gives 0 when the match seed equals the stage's hash, so 0 is
	// swapped for a fixed non-zero state.
	s_SpawnRngState = seed ? seed : 0xdeadbeef;
}

u32 spawnRngNext(void)
{
	// Each call moves the state on, so one extra or missing draw changes all later picks of the
	// same build. From state 1 the steps give 0x2001, 0x2001 and 0x42021, so the first result is
	// 270369.
	u32 x = s_SpawnRngState;
	x ^= x << 13;
	x ^= x >> 17;
	x ^= x << 5;
	s_SpawnRngState = x;
	return x;
}

u32 spawnHashString(const char *text)
{
	u32 h = 0x811c9dc5u;
	// A null text skips the loop and yields the start value. Each byte is XORed in before the
	// multiplication, which wraps modulo 2^32.
	for (const u8 *p = (const u8 *)text; p && *p; p++) {
		h ^= *p;
		h *= 16777619u;
	}
	return h;
}

f32 spawnPoolComputeMinSpacing(const coord *min, const coord *max, s32 needed)
{
	// One point needs no distance from others, and returning early also keeps 0 out of the divisor
	// below.
	if (needed <= 1) {
		return 60;
	}
	const f32 dx = max->x - min->x, dz = max->z - min->z;
	// The box's diagonal over twice the number of points, held within 60 to 500. A box of 3000 by
	// 4000 has a diagonal of 5000: 10 points give 250, 40 points give 62.5, and 2 points would
	// give 1250 and are held at 500.
	f32 s = sqrtf(dx * dx + dz * dz) / (2.0f * needed);
	return s < 60 ? 60 : s > 500 ? 500 : s;
}

// [SECTION] validation

f32 spawnPoolRaycastBudget(const coord *pos, RoomNum room)
{
	// The -1 means rejected. It lies below BUDGET_MIN, so callers need only the one comparison.
	if (room < 0) {
		return -1;
	}
	f32 sum = 0;
	for (const coord &d : s_RayDirs) {
		coord to = {{{pos->x + d.x * RAY_LEN, pos->y + d.y * RAY_LEN, pos->z + d.z * RAY_LEN}}};
		hitthing hit = {};
		if (bgTestHitInRoom(pos, &to, room, &hit)) {
			const f32 dx = hit.pos.x - pos->x, dy = hit.pos.y - pos->y, dz = hit.pos.z - pos->z;
			// The limit of -0.1 exempts the five rays that point down. A point 10 units above its
			// floor has a down ray of 10, which is simply added to the sum, while a wall 10 units
			// to the side rejects the point.
			const f32 dist = sqrtf(dx * dx + dy * dy + dz * dz);
			// A spot that hugs a wall or a ceiling is no spawn; the floor below is wanted.
			if (d.y >= -0.1f && dist < 30.0f) {
				return -1;
			}
			sum += dist;
		} else {
			sum += RAY_LEN;
		}
	}
	return sum;
}

// Returns the ray budget, or -1 as soon as one test fails. Comparing the budget with BUDGET_MIN is
// left to the caller. A negative room is looked up and written back, so the caller's room is the
// one the tests used. The tests depend on the points already in the pool, so the order in which
// candidates arrive decides which of two close ones gets in.
f32 spawnPoolValidateCandidate(coord *pos, RoomNum *room, const spawn_pool_t *pool, f32 min_spacing)
{
	if (*room < 0) {
		*room = s_roomAt(pos);
		if (*room < 0) {
			return -1;
		}
	}

	RoomNum in[21], above[21], best = -1;
	in[0] = -1;
	bgFindRoomsByPos(pos, in, above, 20, &best);
	// The floor is searched in the candidate's own room and in up to six more that also contain
	// the point, without repeats. With room 5 and the found rooms 5 and 9 the list becomes 5, 9,
	// -1. The limit of 7 keeps the last entry free for the end mark.
	RoomNum ground[8];
	s32 n = 0;
	ground[n++] = *room;
	for (s32 i = 0; i < 20 && in[i] >= 0 && n < 7; i++) {
		bool dup = false;
		for (s32 k = 0; k < n; k++) {
			dup = dup || ground[k] == in[i];
		}
		if (!dup) {
			ground[n++] = in[i];
		}
	}
	ground[n] = -1;
	u16 floorcol = 0, floorflags = 0;
	u8 floortype = 0;
	RoomNum floorroom = -1;
	s32 inlift = 0;
	prop *lift = nullptr;
	const f32 gy = cdFindGroundInfoAtCyl(pos, 30, ground, &floorcol, &floortype, &floorflags, &floorroom, &inlift, &lift);
	// Rejects a point with no floor, and one that hangs more than 500 units above it.
	if (gy <= -99000.0f || pos->y - gy > 500.0f) {
		return -1;
	}

	RoomNum rooms[2] = {*room, -1};
	// Head room is tested by moving a cylinder of radius 30 upwards by 180 units from the point;
	// if anything blocks it, the point is out.
	coord up = {{{pos->x, pos->y + 180.0f, pos->z}}};
	if (!cdExamCylMove01(pos, &up, 30, rooms, CDTYPE_ALL, 1, pos->y + 180.0f, pos->y) || !bgTestPosInRoom(pos, *room)) {
		return -1;
	}

	const f32 spacingSq = min_spacing * min_spacing;
	// Without a pool the spacing test is skipped. A point exactly at the minimum distance still
	// passes.
	for (s32 i = 0; pool && i < pool->count; i++) {
		if (s_distXZSq(pool->points[i].pos, *pos) < spacingSq) {
			return -1;
		}
	}
	return spawnPoolRaycastBudget(pos, *room);
}

// [SECTION] build

void spawnPoolBuild(spawn_pool_t *pool, const char *stage_id, u32 match_seed, s32 needed)
{
	memset(pool, 0, sizeof(*pool));
	pool->seed = match_seed;
	// Keeps the number as requested, while the local value is capped below. A request for 64 is
	// stored as 64 although the pool can hold no more than the maximum, so the smoke records show
	// the shortfall.
	pool->needed = needed;
	// Old reservations name slots whose contents are about to change. They are shared by all
	// pools, so a build into another pool clears them too.
	s_clearReservations();
	if (needed <= 0) {
		return;
	}
	if (needed > SPAWNPOOL_MAX_POINTS) {
		needed = SPAWNPOOL_MAX_POINTS;
	}
	// Seeding comes before the first draw, in L2. A stage filled entirely by its declared pads
	// draws nothing.
	spawnRngSeed(match_seed ^ spawnHashString(stage_id));
	coord bmin, bmax;
	s32 valid = 0;
	spawnPoolComputeAABB(&bmin, &bmax, &valid);
	const f32 spacing = spawnPoolComputeMinSpacing(&bmin, &bmax, needed);
	NoteBatch notes;
	notes.add("SPAWNPOOL: build start -- stage=%s seed=0x%08x needed=%d aabb_valid=%d min_spacing=%.0f",
			stage_id ? stage_id : "(null)", match_seed, needed, valid, spacing);

	// L1: the declared spawn pads.
	s32 accepted = 0;
	// A pad that lies too close to one accepted earlier fails with -1 like a blocked one, so
	// earlier pads win.
	for (s32 i = 0; i < g_NumSpawnPoints && i < MAX_SPAWNPOINTS && pool->count < needed; i++) {
		notes.flush();
		pad p = {};
		padUnpack(g_SpawnPoints[i], PADFIELD_POS | PADFIELD_ROOM, &p);
		coord pos = p.pos;
		RoomNum room = (RoomNum)p.room;
		const f32 budget = spawnPoolValidateCandidate(&pos, &room, pool, spacing);
		if (budget >= BUDGET_MIN) {
			accepted += s_poolAdd(pool, pos, room, g_SpawnPoints[i], 1, budget);
		} else {
			notes.flush();
			sysLogPrintf(LOG_WARNING,
					"SPAWNPOOL: L1 declared pad %d failed validation (budget=%.0f, room=%d) -- falling through to L2",
					g_SpawnPoints[i], budget, room);
		}
	}
	notes.add(NoteLine().str("SPAWNPOOL: L1 declared: ").num(accepted).str("/").num(needed).str(" accepted from ")
			.num(g_NumSpawnPoints).str(" pads"));

	// L2: random waypoints.
	if (pool->count < needed) {
		// The count must be above 0 before the loop, as it is the divisor of the draw.
		const s32 count = s_waypointCount();
		if (count < 0) {
			notes.add("SPAWNPOOL: L2 skipped -- no waypoints");
		} else if (count == 0) {
			notes.add("SPAWNPOOL: L2 skipped -- 0 waypoints");
		} else {
			s32 attempts = 0;
			accepted = 0;
			// Draws are made with replacement, hence a cap on attempts: 50 waypoints allow 200
			// draws. Drawing a waypoint that is already in the pool does no harm, because its
			// distance of 0 fails the spacing test. A pad without a room uses up an attempt as
			// well.
			for (; attempts < 4 * count && pool->count < needed; attempts++) {
				notes.flush();
				const s32 padnum = g_StageSetup.waypoints[spawnRngNext() % (u32)count].padnum;
				pad p = {};
				padUnpack(padnum, PADFIELD_POS | PADFIELD_ROOM, &p);
				if (p.room < 0) {
					continue;
				}
				coord pos = p.pos;
				RoomNum room = (RoomNum)p.room;
				const f32 budget = spawnPoolValidateCandidate(&pos, &room, pool, spacing);
				if (budget >= BUDGET_MIN) {
					accepted += s_poolAdd(pool, pos, room, (s16)padnum, 2, budget);
				}
			}
			notes.add("SPAWNPOOL: L2 waypoints: %d accepted from %d attempts (%d waypoints available)",
					accepted, attempts, count);
		}
	}

	// L3: a grid over the box, at most 10000 cells.
	if (pool->count < needed) {
		const f32 width = bmax.x - bmin.x, depth = bmax.z - bmin.z;
		if (width < 1 || depth < 1) {
			notes.add("SPAWNPOOL: L3 skipped -- degenerate AABB");
		} else {
			// The longer side is cut into about 2 * sqrt(needed) steps, which offers more cells
			// than points wanted. With 16 needed the divisor is 8; a box of 4000 by 2000 then has
			// a step of 500 and a grid of 9 by 5.
			const f32 div = fmaxf(2.0f, sqrtf(4.0f * needed));
			f32 step = fmaxf(width, depth) / div;
			if (step < 50) {
				step = 50;
			}
			s32 cols = (s32)floorf(width / step) + 1, rows = (s32)floorf(depth / step) + 1;
			if ((s64)cols * rows > 10000) {
				step *= sqrtf((f32)cols * rows / 10000.0f);
				cols = (s32)floorf(width / step) + 1;
				rows = (s32)floorf(depth / step) + 1;
			}
			accepted = 0;
			for (s32 r = 0; r < rows && pool->count < needed; r++) {
				for (s32 c = 0; c < cols && pool->count < needed; c++) {
					notes.flush();
					// Starts at the cell's centre at the top of the box and looks for the floor
					// from there. The extra column and row can lie past the edge (in the 4000 wide
					// example the ninth centre is at 4250); such a cell drops out if no room is
					// found.
					coord pos = {{{bmin.x + (c + 0.5f) * step, bmax.y, bmin.z + (r + 0.5f) * step}}};
					RoomNum room = s_roomAt(&pos);
					if (room < 0) {
						continue;
					}
					const f32 ground = s_groundIn(&pos, room);
					// The huge negative value for no floor fails here too, before it could be used
					// as a height.
					if (pos.y - ground > 5000.0f || ground < bmin.y - 500.0f) {
						continue;
					}
					// The point moves from the top of the box to just above the floor, so the room
					// is looked up again: the one found at the top need not contain it.
					pos.y = ground + 10.0f;
					room = s_roomAt(&pos);
					if (room < 0) {
						continue;
					}
					const f32 budget = spawnPoolValidateCandidate(&pos, &room, pool, spacing);
					if (budget >= BUDGET_MIN) {
						accepted += s_poolAdd(pool, pos, room, -1, 3, budget);
					}
				}
			}
			notes.add(NoteLine().str("SPAWNPOOL: L3 grid: ").num(accepted).str(" accepted from ").num(cols).str("x")
					.num(rows).str(" grid (step=").whole(step).str(")"));
		}
	}

	// L4: a ring around the centre, widened up to eight times.
	if (pool->count < needed) {
		const s32 slots = needed - pool->count < SPAWNPOOL_MAX_POINTS - pool->count ? needed - pool->count
																					: SPAWNPOOL_MAX_POINTS - pool->count;
		const coord centre = {{{(bmin.x + bmax.x) / 2, (bmin.y + bmax.y) / 2, (bmin.z + bmax.z) / 2}}};
		const f32 dx = bmax.x - bmin.x, dz = bmax.z - bmin.z;
		// A quarter of the diagonal, held within 50 to 200: a box of 300 by 400 starts at 125.
		f32 radius = sqrtf(dx * dx + dz * dz) / 4;
		radius = radius < 50 ? 50 : radius > 200 ? 200 : radius;
		struct cand {
			coord pos;
			RoomNum room;
			f32 budget;
		};
		// kept gathers the best candidates over all widenings for the fallback, while pass holds
		// only the current ring. Both are filled up to slots entries.
		cand kept[SPAWNPOOL_MAX_POINTS];
		cand pass[SPAWNPOOL_MAX_POINTS];
		s32 numkept = 0;
		bool done = false;
		// A ring is used only if every one of its slots reaches BUDGET_MIN. One poor slot widens
		// the whole ring by half: from 200 it goes to 300, then 450, and the eighth try is at
		// about 3417.
		for (s32 dil = 0; dil < 8 && !done; dil++) {
			bool allgood = true;
			for (s32 i = 0; i < slots; i++) {
				notes.flush();
				const f32 a = i * TWO_PI / slots;
				cand c;
				c.pos = {{{centre.x + radius * cosf(a), centre.y, centre.z + radius * sinf(a)}}};
				c.room = s_roomAt(&c.pos);
				if (c.room >= 0) {
					const f32 ground = s_groundIn(&c.pos, c.room);
					// A point with its floor further down, or with none, stays at the centre's
					// height, and s_l4Safe turns it down later.
					if (c.pos.y - ground < 500.0f) {
						c.pos.y = ground + 10.0f;
					}
				} else {
					// With a room below 0 the ray budget would be -1 straight away. Room 0 lets
					// the rays be cast, and s_l4Safe checks later whether the point is really
					// there.
					c.room = 0;
				}
				c.budget = spawnPoolRaycastBudget(&c.pos, c.room);
				if (c.budget < 0) {
					c.budget = 0;
				}
				pass[i] = c;
				allgood = allgood && c.budget >= BUDGET_MIN;
				if (numkept < slots) {
					kept[numkept++] = c;
				} else {
					// Once the list is full, a new candidate replaces the poorest one, and only if
					// it is strictly better. On a tie the one found earlier, on a smaller ring,
					// stays.
					s32 worst = 0;
					for (s32 k = 1; k < numkept; k++) {
						if (kept[k].budget < kept[worst].budget) {
							worst = k;
						}
					}
					if (c.budget > kept[worst].budget) {
						kept[worst] = c;
					}
				}
			}
			// Ring points do not pass through spawnPoolValidateCandidate. Their distance from each
			// other comes from the even angles alone, and s_l4Safe checks the room and the floor.
			if (allgood) {
				accepted = 0;
				for (s32 i = 0; i < slots && pool->count < needed && pool->count < SPAWNPOOL_MAX_POINTS; i++) {
					if (pass[i].budget >= BUDGET_MIN && s_l4Safe(pass[i].pos, pass[i].room)) {
						accepted += s_poolAdd(pool, pass[i].pos, pass[i].room, -1, 4, pass[i].budget);
					}
				}
				notes.add("SPAWNPOOL: L4 radial: %d accepted at radius=%.0f (dilation %d)", accepted, radius,
						dil);
				// The search ends here even if s_l4Safe turned some points down, so the pool may
				// still hold fewer than needed.
				done = true;
			} else {
				radius *= 1.5f;
			}
		}
		if (!done) {
			// Highest budget first (insertion sort keeps equals in their order).
			for (s32 i = 1; i < numkept; i++) {
				cand c = kept[i];
				s32 k = i;
				while (k > 0 && kept[k - 1].budget < c.budget) {
					kept[k] = kept[k - 1];
					k--;
				}
				kept[k] = c;
			}
			accepted = 0;
			// BUDGET_MIN no longer applies here: after eight rings the best available are taken,
			// as long as they stand in their room over a floor.
			for (s32 i = 0; i < numkept && pool->count < needed; i++) {
				if (s_l4Safe(kept[i].pos, kept[i].room)) {
					accepted += s_poolAdd(pool, kept[i].pos, kept[i].room, -1, 4, kept[i].budget);
				}
			}
			notes.flush();
			sysLogPrintf(LOG_WARNING, "SPAWNPOOL: L4 last-resort: %d accepted from %d best candidates across %d dilations",
					accepted, numkept, 8);
		}
	}

	notes.add(NoteLine().str("SPAWNPOOL: build complete -- ").num(pool->count).str(" points (needed ").num(needed)
			.str("), max_layer=").num(pool->max_layer_used));
	for (s32 i = 0; i < pool->count && i < 8; i++) {
		const spawn_point_t &p = pool->points[i];
		notes.add(NoteLine().str("SPAWNPOOL:   [").num(i).str("] L").num(p.layer).str(" pad=").num(p.source_pad)
				.str(" pos=(").whole(p.pos.x).str(",").whole(p.pos.y).str(",").whole(p.pos.z).str(") room=")
				.num(p.room).str(" budget=").whole(p.budget_score));
	}
	notes.flush();
}

void spawnPoolBuildGlobal(const char *stage_id, u32 match_seed, s32 needed)
{
	// Wall time: clock() would count CPU time.
	const auto start = std::chrono::steady_clock::now();
	// The flag stays down during the build, so that spawnPoolIsReady does not announce a
	// half-filled pool.
	s_PoolReady = 0;
	mpOrchestrateReset();
	spawnPoolBuild(&s_Pool, stage_id, match_seed, needed);
	s_PoolReady = 1;
	const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
	// 'L' marks a record from a live build, which an offline one ('O') cannot overwrite.
	spawnPoolSmokeRecord(stage_id, s_Pool.needed, s_Pool.count, s_Pool.max_layer_used, 'L', (u32)ms.count());
}

void spawnPoolClearReservations(void)
{
	s_clearReservations();
}

// Drops the pool and its reservations, but keeps the smoke log. The frame goes back to its
// starting value, so the first selection afterwards begins with a fresh set.
void spawnPoolReset(void)
{
	s_PoolReady = 0;
	memset(&s_Pool, 0, sizeof(s_Pool));
	mpOrchestrateReset();
	s_clearReservations();
	s_SpawnReservedFrame = -1;
}

spawn_pool_t *spawnPoolGet(void)
{
	return &s_Pool;
}

s32 spawnPoolIsReady(void)
{
	return s_PoolReady;
}

// [SECTION] selection

const char *spawnPoolTierName(spawn_select_tier_t tier)
{
	switch (tier) {
	case SPAWN_TIER_1_OPTIMAL:
		return "T1_OPTIMAL";
	case SPAWN_TIER_2_CYCLED:
		return "T2_CYCLED";
	case SPAWN_TIER_3_REUSED:
		return "T3_REUSED";
	case SPAWN_TIER_4_LASTRESORT:
		return "T4_LAST_RESORT";
	default:
		return "T0_NONE";
	}
}

namespace {

// The squared distance to the nearest occupied position, so the highest score is the point
// farthest from its closest neighbour: distances of 300 and 400 score 90000. With nobody about,
// the ray budget takes its place. The two scales never mix, since all points of one search get the
// same arguments.
f32 s_distanceScore(const spawn_point_t &pt, const coord *occupied, s32 num_occupied)
{
	if (num_occupied <= 0 || !occupied) {
		return pt.budget_score;
	}
	f32 best = s_distXZSq(pt.pos, occupied[0]);
	for (s32 i = 1; i < num_occupied; i++) {
		const f32 d = s_distXZSq(pt.pos, occupied[i]);
		if (d < best) {
			best = d;
		}
	}
	return best;
}

/* Mean agreement of the point's direction from the centre with the team-mates' directions, 0..1. */
f32 s_teamTerm(const coord &pt, const coord &centre, const coord *mates, s32 nummates)
{
	f32 px = pt.x - centre.x, pz = pt.z - centre.z;
	const f32 plen = sqrtf(px * px + pz * pz);
	// A point at the centre has no direction, so it gets the neutral middle value.
	if (plen < 1.0f) {
		return 0.5f;
	}
	px /= plen;
	pz /= plen;
	f32 sum = 0;
	s32 n = 0;
	for (s32 i = 0; i < nummates; i++) {
		f32 mx = mates[i].x - centre.x, mz = mates[i].z - centre.z;
		const f32 mlen = sqrtf(mx * mx + mz * mz);
		if (mlen < 1.0f) {
			continue;
		}
		// The dot product of two unit directions runs from -1 to 1, and the last line maps the
		// mean to 0..1: a mate on the same side gives 1, one at a right angle 0.5, one opposite 0.
		// Mates within 1 unit of the centre are not counted.
		sum += (mx * px + mz * pz) / mlen;
		n++;
	}
	return n ? (sum / n + 1.0f) / 2.0f : 0.5f;
}

// Returns the best slot not marked in skip, or -1 if all are marked. Up to three searches run in
// turn: near the team-mates, in the team's own sector, then over all points. On equal scores the
// lower slot wins.
s32 s_pickFarthest(const spawn_pool_t *pool, const coord *occupied, s32 num_occupied, const bool *skip, s32 team,
	s32 num_teams, const coord *centre, const coord *mates, s32 nummates, bool relaxed)
{
	if (!relaxed && num_teams >= 2 && team >= 0 && centre) {
		s32 best = -1;
		f32 bestscore = 0;
		if (nummates > 0 && mates) {
			for (s32 i = 0; i < pool->count; i++) {
				if (skip[i]) {
					continue;
				}
				// Full agreement with the team is worth 100000, as much as a distance of about 316
				// units. A point with term 0.8 and a neighbour at 200 scores 120000 and beats one
				// with 0.3 and a neighbour at 280, which scores 108400.
				const f32 score = 100000.0f * s_teamTerm(pool->points[i].pos, *centre, mates, nummates)
					+ s_distanceScore(pool->points[i], occupied, num_occupied);
				if (best < 0 || score > bestscore) {
					best = i;
					bestscore = score;
				}
			}
		}
		if (best < 0 && team < num_teams) {
			// With no team-mates to follow, the circle around the centre is split evenly among the
			// teams, starting at -pi to match atan2f. With two teams, team 0 gets the angles from
			// -pi to 0 and team 1 those from 0 to pi.
			const f32 width = TWO_PI / num_teams;
			const f32 start = team * width - (TWO_PI / 2);
			for (s32 i = 0; i < pool->count; i++) {
				if (skip[i]) {
					continue;
				}
				f32 a = atan2f(pool->points[i].pos.z - centre->z, pool->points[i].pos.x - centre->x);
				if (a < start) {
					a += TWO_PI;
				}
				if (a < start || a >= start + width) {
					continue;
				}
				const f32 score = s_distanceScore(pool->points[i], occupied, num_occupied);
				if (best < 0 || score > bestscore) {
					best = i;
					bestscore = score;
				}
			}
		}
		// If the sector holds no free point, the search goes on over the whole pool, so team bias
		// never leaves a player without a point that is free.
		if (best >= 0) {
			return best;
		}
	}
	s32 best = -1;
	f32 bestscore = 0;
	for (s32 i = 0; i < pool->count; i++) {
		if (skip[i]) {
			continue;
		}
		const f32 score = s_distanceScore(pool->points[i], occupied, num_occupied);
		if (best < 0 || score > bestscore) {
			best = i;
			bestscore = score;
		}
	}
	return best;
}

// Marks points within 10 units (squared: 100) of an occupied position. It only sets marks, so the
// caller must hand in a cleared array, or one whose marks should stay.
void s_markOccupied(const spawn_pool_t *pool, const coord *occupied, s32 num_occupied, bool *skip)
{
	for (s32 i = 0; i < pool->count; i++) {
		for (s32 k = 0; k < num_occupied && occupied; k++) {
			if (s_distXZSq(pool->points[i].pos, occupied[k]) < 100.0f) {
				skip[i] = true;
				break;
			}
		}
	}
}

} // namespace

s32 spawnPoolSelectTiered(spawn_pool_t *pool, coord *occupied, s32 num_occupied, s32 team, s32 num_teams,
	coord *pool_center, coord *teammate_positions, s32 num_teammates, spawn_select_tier_t *out_tier)
{
	if (out_tier) {
		*out_tier = SPAWN_TIER_NONE;
	}
	// With an empty pool the caller gets -1 and SPAWN_TIER_NONE, and spawnPoolLastResort can still
	// produce a position.
	if (!pool || pool->count <= 0) {
		return -1;
	}
	if (num_occupied > SPAWNPOOL_MAX_POINTS) {
		num_occupied = SPAWNPOOL_MAX_POINTS;
	}
	bool relaxed = false;
	// The game's generator is drawn from only when team-mates are present. For one selection in
	// five the bias is then dropped and the point is chosen by distance alone.
	if (num_teams > 1 && team >= 0 && num_teammates > 0) {
		if (rngRandom() % 100 < 20) {
			relaxed = true;
			sysLogPrintf(LOG_NOTE, "SPAWN.TEAM: relaxed bias roll — teammates=%d team=%d (spawn-loop escape)",
					num_teammates, team);
		}
	}
	// Reservations last for one frame. They keep several players who spawn in the same frame
	// apart, before their new positions can show up in occupied.
	if (g_Vars.lvframenum != s_SpawnReservedFrame) {
		s_clearReservations();
		s_SpawnReservedFrame = g_Vars.lvframenum;
	}

	bool skip[SPAWNPOOL_MAX_POINTS] = {};
	s_markOccupied(pool, occupied, num_occupied, skip);
	bool anyreserved = false;
	for (s32 i = 0; i < pool->count; i++) {
		// Remembered because the second tier makes sense only if there were reservations to drop.
		anyreserved = anyreserved || s_SpawnReserved[i];
		skip[i] = skip[i] || s_SpawnReserved[i];
	}
	spawn_select_tier_t tier = SPAWN_TIER_1_OPTIMAL;
	s32 idx = s_pickFarthest(pool, occupied, num_occupied, skip, team, num_teams, pool_center, teammate_positions,
		num_teammates, relaxed);
	if (idx < 0 && anyreserved) {
		s_clearReservations();
		s_SpawnReservedFrame = g_Vars.lvframenum;
		// The first mask holds the reservations as well, so it is rebuilt from the occupied
		// positions alone.
		memset(skip, 0, sizeof(skip));
		s_markOccupied(pool, occupied, num_occupied, skip);
		idx = s_pickFarthest(pool, occupied, num_occupied, skip, team, num_teams, pool_center, teammate_positions,
			num_teammates, relaxed);
		tier = SPAWN_TIER_2_CYCLED;
		if (idx >= 0) {
			sysLogPrintf(LOG_WARNING,
					"SPAWN.TIER: T2_CYCLED — reservations cleared (pool=%d occupied=%d), picked idx=%d", pool->count,
					num_occupied, idx);
		}
	}
	if (idx < 0) {
		// Now occupied points are allowed too. With nothing skipped and at least one point in the
		// pool, this search finds a slot.
		memset(skip, 0, sizeof(skip));
		idx = s_pickFarthest(pool, occupied, num_occupied, skip, team, num_teams, pool_center, teammate_positions,
			num_teammates, relaxed);
		tier = SPAWN_TIER_3_REUSED;
		if (idx >= 0) {
			sysLogPrintf(LOG_WARNING,
					"SPAWN.TIER: T3_REUSED — pool oversubscribed (pool=%d occupied=%d), reusing slot idx=%d",
					pool->count, num_occupied, idx);
		}
	}
	if (idx < 0) {
		return -1;
	}
	// The choice is booked here, so each successful call uses up a slot for this frame. Calling it
	// just to look changes the next result.
	s_SpawnReserved[idx] = 1;
	if (out_tier) {
		*out_tier = tier;
	}
	return idx;
}

spawn_select_tier_t spawnPoolLastResort(coord *occupied, s32 num_occupied, coord *out_pos, RoomNum *out_room,
	f32 *out_angle)
{
	// The position and the room are required outputs; the angle is optional.
	if (!out_pos || !out_room) {
		return SPAWN_TIER_NONE;
	}
	if (num_occupied > SPAWNPOOL_MAX_POINTS) {
		num_occupied = SPAWNPOOL_MAX_POINTS;
	}
	if (s_PoolReady && s_Pool.count > 0) {
		bool skip[SPAWNPOOL_MAX_POINTS] = {};
		// Nothing is skipped and the pool has a point, so the index cannot be -1. No team bias
		// applies, and the slot is not reserved.
		const s32 idx = s_pickFarthest(&s_Pool, occupied, num_occupied, skip, -1, 0, nullptr, nullptr, 0, true);
		const spawn_point_t &p = s_Pool.points[idx];
		*out_pos = p.pos;
		*out_room = p.room;
		if (out_angle) {
			*out_angle = p.angle_rad;
		}
		sysLogPrintf(LOG_WARNING, "SPAWN.TIER: T4_LAST_RESORT — pool-slot reuse idx=%d L%d pos=(%.0f,%.0f,%.0f) room=%d",
				idx, p.layer, p.pos.x, p.pos.y, p.pos.z, p.room);
		return SPAWN_TIER_4_LASTRESORT;
	}
	coord bmin, bmax;
	s32 valid;
	spawnPoolComputeAABB(&bmin, &bmax, &valid);
	const coord centre = {{{(bmin.x + bmax.x) / 2, (bmin.y + bmax.y) / 2, (bmin.z + bmax.z) / 2}}};
	const f32 dx = bmax.x - bmin.x, dz = bmax.z - bmin.z;
	f32 radius = sqrtf(dx * dx + dz * dz) / 4;
	// The ring here is wider than that of the build, within 100 to 800.
	radius = radius < 100 ? 100 : radius > 800 ? 800 : radius;
	// The number of occupied positions picks one of eight directions, so the angle changes as
	// players arrive: 3 give 135 degrees, and 8 start over at 0. The room written below can be -1
	// if none is found at that spot.
	const f32 a = (f32)((num_occupied < 0 ? 0 : num_occupied) % 8) * (TWO_PI / 8);
	*out_pos = {{{centre.x + radius * cosf(a), centre.y, centre.z + radius * sinf(a)}}};
	*out_room = s_roomAt(out_pos);
	if (out_angle) {
		*out_angle = 0;
	}
	sysLogPrintf(LOG_WARNING,
			"SPAWN.TIER: T4_LAST_RESORT — synthesised pos=(%.0f,%.0f,%.0f) room=%d angle=%.2f radius=%.0f (pool empty, occupied=%d)",
			out_pos->x, out_pos->y, out_pos->z, *out_room, a, radius, num_occupied);
	return SPAWN_TIER_4_LASTRESORT;
}

// [SECTION] clear position and correction

f32 spawnPoolGetChrCapsuleHeight(struct chrdata *chr)
{
	if (!chr) {
		return 185.0f;
	}
	f32 height = chr->height > 0 ? chr->height : 185.0f;
	// A taller model box stands for the body, unless it is too tall to be a body's.
	if (const modelrodata_bbox *box = chr->model ? modelFindBboxRodata(chr->model) : nullptr) {
		const f32 boxheight = box->ymax - box->ymin;
		// A model box of 200 replaces a height of 185, whereas one of 1000 or more is ignored. The
		// larger value is the cautious one for a clearance test.
		if (boxheight > height && boxheight < 1000.0f) {
			height = boxheight;
		}
	}
	return height;
}

s32 spawnPoolFindClearPosition(coord *pos, RoomNum *rooms, f32 radius, f32 height)
{
	// Returns 1 with pos and rooms describing a clear spot, possibly moved, or 0 with pos as it
	// was. The rooms array must have space for two entries, since a room found here is stored
	// together with its end mark.
	if (!pos || !rooms) {
		return 0;
	}
	if (height <= 0) {
		height = 185;
	}
	if (radius <= 0) {
		radius = 30;
	}
	if (rooms[0] < 0) {
		const RoomNum r = s_roomAt(pos);
		if (r < 0) {
			return 0;
		}
		rooms[0] = r;
		rooms[1] = -1;
	}
	// Only CDTYPE_BG is tested here, unlike the head room test of the candidates, which uses
	// CDTYPE_ALL. If the spot is already clear, nothing is moved.
	if (cdTestVolume(pos, radius, rooms, CDTYPE_BG, 1, pos->y + height, pos->y)) {
		return 1;
	}
	s32 iter = 0;
	for (const f32 ring : s_SpawnClearRingRadii) {
		for (s32 k = 0; k < 8; k++, iter++) {
			const f32 deg = k * 45.0f;
			const f32 a = deg * (TWO_PI / 360.0f);
			// The sweep stays at the original height and always starts from the original position,
			// because pos is written only on success.
			coord at = {{{pos->x + ring * cosf(a), pos->y, pos->z + ring * sinf(a)}}};
			RoomNum r[2] = {s_roomAt(&at), -1};
			if (r[0] < 0) {
				continue;
			}
			if (cdTestVolume(&at, radius, r, CDTYPE_BG, 1, at.y + height, at.y)) {
				sysLogPrintf(LOG_NOTE,
						"SPAWN.CLIP: original=(%.0f,%.0f,%.0f) clipped, swept iter=%d ring=%.0f deg=%.0f -> placed=(%.0f,%.0f,%.0f) room=%d r=%.0f h=%.0f",
						pos->x, pos->y, pos->z, iter, ring, deg, at.x, at.y, at.z, r[0], radius, height);
				*pos = at;
				rooms[0] = r[0];
				rooms[1] = -1;
				return 1;
			}
		}
	}
	sysLogPrintf(LOG_WARNING,
			"SPAWN.CLIP: original=(%.0f,%.0f,%.0f) clipped, sweep_failed (iter=%d r=%.0f h=%.0f) -- caller should pick a different pad",
			pos->x, pos->y, pos->z, iter, radius, height);
	return 0;
}

namespace {

/* Distances of the 18 rays from pos in the room (2000 for a miss). */
void s_rayDists(const coord &pos, RoomNum room, f32 *out)
{
	// Same rays as spawnPoolRaycastBudget, but each distance is kept under its index and a near
	// wall rejects nothing: the correction needs to know which side is too close.
	for (s32 i = 0; i < 18; i++) {
		const coord &d = s_RayDirs[i];
		coord to = {{{pos.x + d.x * RAY_LEN, pos.y + d.y * RAY_LEN, pos.z + d.z * RAY_LEN}}};
		hitthing hit = {};
		if (bgTestHitInRoom(&pos, &to, room, &hit)) {
			const f32 dx = hit.pos.x - pos.x, dy = hit.pos.y - pos.y, dz = hit.pos.z - pos.z;
			out[i] = sqrtf(dx * dx + dy * dy + dz * dz);
		} else {
			out[i] = RAY_LEN;
		}
	}
}

// Asks for the height plus 16 units above and the radius in all other directions but straight
// down. The four rays sloping downwards count too: with a radius of 30 a flat floor must be about
// 13.4 units or more below the point.
bool s_isClear(const coord &pos, RoomNum room, f32 radius, f32 height)
{
	if (room < 0) {
		return false;
	}
	f32 d[18];
	s_rayDists(pos, room, d);
	if (d[2] < height + 16) {
		return false;
	}
	for (s32 i = 0; i < 18; i++) {
		if (i != 2 && i != 3 && d[i] < radius) {
			return false;
		}
	}
	return true;
}

RoomNum s_roomFor(const coord &pos, RoomNum hint)
{
	// The known room is preferred while it still contains the point, so a small push does not
	// switch rooms where several overlap.
	if (hint >= 0 && bgTestPosInRoom(&pos, hint)) {
		return hint;
	}
	return s_roomAt(&pos);
}

} // namespace

// Returns 1 if the position is clear or was moved to a clear spot, and 0 with position and room
// unchanged. It tries the cheapest move first: away from the walls, then sideways from there, then
// rings around the start.
s32 spawnPoolCorrectPosition(coord *pos, RoomNum *room, f32 chr_radius, f32 chr_height)
{
	if (!pos || !room || *room < 0) {
		return 0;
	}
	const f32 radius = chr_radius > 0 ? chr_radius : 30;
	const f32 height = chr_height > 0 ? chr_height : 180;
	f32 d[18];
	s_rayDists(*pos, *room, d);
	// A ceiling that is too low ends the attempt at once, as the moves below only answer surfaces
	// that are too close at the sides.
	if (d[2] < height + 16) {
		return 0;
	}
	if (s_isClear(*pos, *room, radius, height)) {
		return 1;
	}
	coord n = {{{0, 0, 0}}};
	f32 shortest = RAY_LEN;
	bool any = false;
	for (s32 i = 0; i < 18; i++) {
		if (i == 2 || i == 3 || d[i] >= radius) {
			continue;
		}
		// Each ray that is too short pushes the other way, the more so the closer its surface.
		// With radius 30 and a wall 20 units off in +x, that ray adds -10 to n.x.
		const f32 push = radius - d[i];
		n.x -= push * s_RayDirs[i].x;
		n.y -= push * s_RayDirs[i].y;
		n.z -= push * s_RayDirs[i].z;
		shortest = d[i] < shortest ? d[i] : shortest;
		any = true;
	}
	const f32 len = sqrtf(n.x * n.x + n.y * n.y + n.z * n.z);
	// Pushes from opposite walls can cancel out, which leaves no direction to move in and nothing
	// to divide by.
	if (!any || len <= 0) {
		return 0;
	}
	n.x /= len;
	n.y /= len;
	n.z /= len;
	// Just enough to free the nearest side, plus 4 units: with radius 30 and a shortest ray of 20
	// the move is 14.
	const f32 by = radius - shortest + 4;
	const coord pushed = {{{pos->x + n.x * by, pos->y + n.y * by, pos->z + n.z * by}}};
	// Position and room are written together and only on success, so each failed try leaves the
	// start intact for the next.
	const auto tryAt = [&](const coord &at) -> bool {
		const RoomNum r = s_roomFor(at, *room);
		if (r >= 0 && s_isClear(at, r, radius, height)) {
			*pos = at;
			*room = r;
			return true;
		}
		return false;
	};
	if (tryAt(pushed)) {
		return 1;
	}
	// At a right angle to the push in the horizontal plane, so the point slides along the wall. If
	// the push is nearly vertical there is no useful such direction, and the x axis stands in.
	coord side = {{{n.z, 0, -n.x}}};
	const f32 slen = sqrtf(side.x * side.x + side.z * side.z);
	if (fabsf(n.y) >= 0.9f || slen < 0.001f) {
		side = {{{1, 0, 0}}};
	} else {
		side.x /= slen;
		side.z /= slen;
	}
	for (const f32 s : {20.0f, -20.0f, 40.0f, -40.0f}) {
		if (tryAt({{{pushed.x + side.x * s, pushed.y, pushed.z + side.z * s}}})) {
			return 1;
		}
	}
	const coord start = *pos;
	for (s32 ring = 0; ring < 3; ring++) {
		const f32 r = 40.0f * (ring + 1);
		for (s32 k = 0; k < 8; k++) {
			// The rings have radii of 40, 80 and 120 units. Each is turned by a further 22.5
			// degrees (0.3927 rad), so its eight points fall between the directions of the ring
			// before.
			const f32 a = k * (TWO_PI / 8) + ring * 0.3927f;
			if (tryAt({{{start.x + r * cosf(a), start.y, start.z + r * sinf(a)}}})) {
				return 1;
			}
		}
	}
	return 0;
}

// [SECTION] forge points and smoke records

s32 spawnPoolAppendForgePoints(coord *positions, f32 *facing_rads, s32 count)
{
	// Must run after the build, which empties the pool. The points are taken as given, without
	// validation or spacing; a missing room becomes 0 and a rejected budget 0. Layer 1 leaves
	// max_layer_used alone, so they do not affect the risk report.
	s32 added = 0;
	for (s32 i = 0; positions && i < count && s_Pool.count < SPAWNPOOL_MAX_POINTS; i++) {
		RoomNum room = s_roomAt(&positions[i]);
		if (room < 0) {
			room = 0;
		}
		spawn_point_t &pt = s_Pool.points[s_Pool.count++];
		pt.pos = positions[i];
		pt.room = room;
		pt.source_pad = -1;
		pt.layer = 1;
		const f32 budget = spawnPoolRaycastBudget(&pt.pos, room);
		pt.budget_score = budget < 0 ? 0 : budget;
		pt.angle_rad = facing_rads ? facing_rads[i] : 0;
		added++;
	}
	if (added) {
		sysLogPrintf(LOG_NOTE, "SPAWNPOOL: appended %d/%d forge spawn points (pool now %d)", added, count, s_Pool.count);
	}
	return added;
}

void spawnPoolSmokeRecord(const char *stage_id, s32 needed, s32 produced, u8 max_layer, char source, u32 ms)
{
	if (!stage_id || !stage_id[0]) {
		return;
	}
	for (s32 i = 0; i < s_SmokeCount; i++) {
		spawn_smoke_record &r = s_SmokeLog[i];
		if (strncmp(r.stage_id, stage_id, 63) == 0) {
			// A live result replaces any record, an offline one only another offline one. An 'O'
			// arriving for a stage with an 'L' record is dropped.
			if (source == 'L' || r.source == 'O') {
				r.needed = needed;
				r.produced = produced;
				r.max_layer = max_layer;
				r.source = source;
				r.time_ms = ms;
			}
			return;
		}
	}
	// When the log is full, stages not yet in it are dropped, while known ones can still be
	// updated above.
	if (s_SmokeCount >= SPAWNPOOL_SMOKE_MAX) {
		return;
	}
	spawn_smoke_record &r = s_SmokeLog[s_SmokeCount++];
	// strncpy adds no terminator when it copies the full 63 characters, so the zeroed record
	// supplies it.
	memset(&r, 0, sizeof(r));
	strncpy(r.stage_id, stage_id, 63);
	r.needed = needed;
	r.produced = produced;
	r.max_layer = max_layer;
	r.source = source;
	r.time_ms = ms;
}

const spawn_smoke_record *spawnPoolSmokeRecords(s32 *count)
{
	if (count) {
		*count = s_SmokeCount;
	}
	// Points into the live log, not to a copy: later records and a clear change what the caller
	// sees.
	return s_SmokeLog;
}

void spawnPoolSmokeClear(void)
{
	s_SmokeCount = 0;
}

s32 spawnPoolSmokeTest(void)
{
	// Counts the current pool and every logged stage that needed L3 or L4. The current pool and
	// its own record each add to the result.
	s32 risky = 0;
	if (s_PoolReady) {
		sysLogPrintf(LOG_NOTE, "SPAWNPOOL SMOKE: current pool: %d points, max_layer=%d, seed=0x%08x", s_Pool.count,
				s_Pool.max_layer_used, s_Pool.seed);
		if (s_Pool.max_layer_used > 2) {
			sysLogPrintf(LOG_WARNING, "SPAWNPOOL SMOKE: current stage required L%d (grid/radial fallback)",
					s_Pool.max_layer_used);
			risky++;
		}
	} else {
		sysLogPrintf(LOG_NOTE, "SPAWNPOOL SMOKE: no pool built for current stage");
	}
	for (s32 i = 0; i < s_SmokeCount; i++) {
		const spawn_smoke_record &r = s_SmokeLog[i];
		sysLogPrintf(LOG_NOTE, "SPAWNPOOL SMOKE LOG[%d]: %-32s L%d (%d/%d) src=%c t=%ums", i, r.stage_id, r.max_layer,
				r.produced, r.needed, r.source, r.time_ms);
		risky += r.max_layer > 2;
	}
	return risky;
}

namespace {

/* One CSV field as RFC 4180 has it: quoted when it holds a comma, a quote or a line break. */
std::string s_csvField(const char *text)
{
	const bool quote = strpbrk(text, ",\"\r\n") != nullptr;
	if (!quote) {
		return text;
	}
	std::string out = "\"";
	for (const char *p = text; *p; p++) {
		if (*p == '"') {
			// A quote inside a quoted field is doubled, so a"b is written as "a""b".
			out += '"';
		}
		out += *p;
	}
	out += '"';
	return out;
}

} // namespace

s32 spawnPoolSmokeWriteCSV(const char *path)
{
	if (!path || !path[0]) {
		return 0;
	}
	// The folder the file goes into is made when missing ("Build" on a fresh install).
	const std::string full = path;
	// Makes each parent in turn, as a folder can only be made inside an existing one: for
	// out/a/b.csv first out, then out/a. Starting at 1 skips the slash of an absolute path, and a
	// bare file name makes no folder.
	for (size_t slash = full.find('/', 1); slash != std::string::npos; slash = full.find('/', slash + 1)) {
		const std::string dir = full.substr(0, slash);
		if (!platIsDir(dir.c_str()) && platMkdir(dir.c_str()) != 0) {
			sysLogPrintf(LOG_WARNING, "SPAWNPOOL SMOKE: cannot write CSV to %s", path);
			return 0;
		}
	}
	std::string text = "stage_id,needed,produced,max_layer_used,source,time_ms,flag\n";
	for (s32 i = 0; i < s_SmokeCount; i++) {
		const spawn_smoke_record &r = s_SmokeLog[i];
		char line[160];
		// Starts with a comma because the stage id is added in front separately, escaped and
		// without the limit of this buffer.
		snprintf(line, sizeof(line), ",%d,%d,%d,%c,%u,%s\n", r.needed, r.produced, r.max_layer, r.source, r.time_ms,
				r.max_layer > 2 ? "L3L4_RISK" : "OK");
		text += s_csvField(r.stage_id);
		text += line;
	}
	if (platWriteFileAtomic(path, text.data(), text.size()) != 0) {
		sysLogPrintf(LOG_WARNING, "SPAWNPOOL SMOKE: cannot write CSV to %s", path);
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "SPAWNPOOL SMOKE: CSV written to %s (%d rows)", path, s_SmokeCount);
	return 1;
}

s32 spawnPoolSmokeAll(void)
{
	sysLogPrintf(LOG_NOTE, "SPAWNPOOL SMOKE ALL: sweeping catalog arenas...");
	// The arenas' ids in the catalog's entry order, which registration fixes (no hash order): the records follow it.
	struct ids {
		char id[SPAWNPOOL_SMOKE_MAX][64];
		s32 count;
	};
	// Static, so it must be emptied on each call, and two calls must not overlap.
	static ids s_ids;
	s_ids.count = 0;
	assetCatalogIterateByType(ASSET_ARENA,
		[](const asset_entry *e, void *ud) {
			ids *list = (ids *)ud;
			// The lambda captures nothing, which lets it pass as a plain function pointer; the
			// list reaches it through ud.
			if (e && e->enabled && list->count < SPAWNPOOL_SMOKE_MAX) {
				strncpy(list->id[list->count], e->id, 63);
				list->id[list->count][63] = '\0';
				list->count++;
			}
		},
		&s_ids);

	s32 risky = 0;
	for (s32 i = 0; i < s_ids.count; i++) {
		const char *id = s_ids.id[i];
		const spawn_smoke_record *live = nullptr;
		// A stage that was really played already has a measured result, so it is not built again.
		for (s32 k = 0; k < s_SmokeCount && !live; k++) {
			if (s_SmokeLog[k].source == 'L' && strncmp(s_SmokeLog[k].stage_id, id, 63) == 0) {
				live = &s_SmokeLog[k];
			}
		}
		u8 layer;
		if (live) {
			layer = live->max_layer;
		} else {
			// Offline: against the loaded stage's geometry, without its declared pads.
			static spawn_pool_t scratch;
			const s32 saved = g_NumSpawnPoints;
			const s32 ready = s_PoolReady;
			// With a count of 0 the build takes nothing from the pads of the loaded stage. The
			// count must be put back straight after, or that stage would lose its declared pads
			// for later builds.
			g_NumSpawnPoints = 0;
			const auto start = std::chrono::steady_clock::now();
			// The fixed seed makes repeated sweeps comparable, while the id still varies the
			// draws. Asking for the maximum puts more strain on the sources than a small match
			// would. The build goes into scratch, so s_Pool keeps its points, though the shared
			// reservations are cleared.
			spawnPoolBuild(&scratch, id, 0x5ec0be45u, SPAWNPOOL_MAX_POINTS);
			const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
			g_NumSpawnPoints = saved;
			s_PoolReady = ready;
			layer = scratch.max_layer_used;
			spawnPoolSmokeRecord(id, scratch.needed, scratch.count, layer, 'O', (u32)ms.count());
		}
		risky += layer > 2;
	}
	sysLogPrintf(LOG_NOTE, "SPAWNPOOL SMOKE ALL: %d arenas tested, %d needed L3/L4", s_ids.count, risky);
	return risky;
}

