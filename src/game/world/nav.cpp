/*
 * Waypoint route finding: breadth-first steps over the waygroups, a traced
 * group route, then local routes inside each group joined by the links
 * between groups. The search state lives in the tables' step fields; the
 * table sizes are counted once per table. Choices between equal candidates
 * are random while random routes are on, from a fixed seed when one is set.
 *
 * A link list is stored with its terminator only, so a link can be put back
 * only where an earlier disable of that list left a spare slot: disables
 * record the slot they free, enables use it or refuse with a warning.
 */
#include "game/nav.h"

#include <math.h>

#include "game/bg.h"
#include "game/pad.h"
#include "lib/collision.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"

// Zero means no seed is set: draws then come from the shared generator, and navSetSeed(0, 0)
// returns to that state.
static u64 g_NavSeed;

// Counts belong to the table whose address is remembered beside them; they are taken again only
// when the stage setup points at a different address.
static const waygroup *s_CountedGroups;
static s32 s_NumGroups;
static const waypoint *s_CountedPoints;
static s32 s_NumPoints;

// Besides returning the table it brings s_NumGroups up to date, so it has to run before anything
// reads that count.
static waygroup *navGroups(void)
{
	waygroup *groups = g_StageSetup.waygroups;

	if (groups != s_CountedGroups) {
		s32 n = 0;

		// The table ends at the first entry without a neighbour list, so a group with no links
		// still needs an empty, terminated list to be counted.
		while (groups && n < NAV_MAX_WAYGROUPS && groups[n].neighbours) {
			n++;
		}

		s_CountedGroups = groups;
		s_NumGroups = n;
	}

	return groups;
}

static waypoint *navPoints(void)
{
	waypoint *points = g_StageSetup.waypoints;

	if (points != s_CountedPoints) {
		s32 n = 0;

		// A waypoint's number must fit in the number bits of a link, so counting stops at
		// NAV_LINK_MASK + 1 entries even if no negative padnum was met.
		while (points && n <= NAV_LINK_MASK && points[n].padnum >= 0) {
			n++;
		}

		s_CountedPoints = points;
		s_NumPoints = n;
	}

	return points;
}

static waygroup *navGroupAt(s32 num)
{
	waygroup *groups = navGroups();
	return groups && num >= 0 && num < s_NumGroups ? &groups[num] : NULL;
}

static waypoint *navPointAt(s32 num)
{
	waypoint *points = navPoints();
	return points && num >= 0 && num < s_NumPoints ? &points[num] : NULL;
}

static s32 navRandomBit(void)
{
	if (g_NavSeed == 0) {
		return rngRandom() & 1;
	}

	// The draw works on a copy, so the stored seed never moves on: each draw starts from the same
	// value until navSetSeed changes it.
	u64 copy = g_NavSeed;
	return rngRotateSeed(&copy) & 1;
}

static u32 navRandomValue(void)
{
	if (g_NavSeed == 0) {
		return rngRandom();
	}

	u64 copy = g_NavSeed;
	return rngRotateSeed(&copy);
}

void navSetSeed(u32 upper, u32 lower)
{
	// The cast has to come before the shift, since shifting a 32-bit value by 32 is undefined.
	g_NavSeed = ((u64)upper << 32) | lower;
}

// [SECTION] link-list walks shared by groups and waypoints

/* The first (or, with random routes, a randomly later) target of the list at the step that fits. */
template <typename T, typename At, typename Fits>
static T *navChoose(const s32 *nums, s32 step, u32 ignoremask, At at, Fits fits)
{
	T *best = NULL;

	for (s32 i = 0; nums && nums[i] >= 0; i++) {
		// A link holds its target number in the NAV_LINK_MASK bits and flags above them; the flags
		// are tested here, before the mask strips them.
		if ((u32)nums[i] & ignoremask) {
			continue;
		}

		T *t = at(nums[i] & NAV_LINK_MASK);

		if (!t || t->step != step || !fits(t)) {
			continue;
		}

		// Kept in case the coin says go on and nothing later fits, so a fitting target is never
		// lost. With three fitting targets and fresh random bits the odds are 1/2, 1/4 and 1/4.
		best = t;

		if (!g_Vars.padrandomroutes || navRandomBit() == 0) {
			return best;
		}
	}

	return best;
}

/* Gives value to every undiscovered target of the list that fits. */
template <typename T, typename At, typename Fits>
static void navSetUndiscovered(const s32 *nums, s32 value, u32 ignoremask, At at, Fits fits)
{
	for (s32 i = 0; nums && nums[i] >= 0; i++) {
		if ((u32)nums[i] & ignoremask) {
			continue;
		}

		T *t = at(nums[i] & NAV_LINK_MASK);

		// Step -1 marks a target not reached yet. Leaving other steps alone keeps the shortest
		// distance, because the levels are handled in rising order.
		if (t && t->step == -1 && fits(t)) {
			t->step = value;
		}
	}
}

/* From a random start, the first target at the step (no link bits skipped). */
template <typename T, typename At>
static T *navRandomAtStep(const s32 *nums, s32 step, At at)
{
	s32 count = 0;

	while (nums && nums[count] >= 0) {
		count++;
	}

	// An empty or null list must leave here, as the modulo below would divide by zero.
	if (count == 0) {
		return NULL;
	}

	const s32 start = (s32)(navRandomValue() % (u32)count);

	// Wraps round so each entry is tried once: with 4 entries and start 3 the order is 3, 0, 1, 2.
	for (s32 k = 0; k < count; k++) {
		T *t = at(nums[(start + k) % count] & NAV_LINK_MASK);

		if (t && t->step == step) {
			return t;
		}
	}

	return NULL;
}

static bool navAnyGroup(const waygroup *)
{
	return true;
}

// [SECTION] groups

waygroup *waygroupChooseNeighbour(const s32 *groupnums, s32 step, u32 ignoremask)
{
	return navChoose<waygroup>(groupnums, step, ignoremask, navGroupAt, navAnyGroup);
}

void waygroupSetStepIfUndiscovered(const s32 *groupnums, s32 step, u32 ignoremask)
{
	navSetUndiscovered<waygroup>(groupnums, step, ignoremask, navGroupAt, navAnyGroup);
}

// Expands one breadth-first level. Targets written during the scan get step + 1 and so can't match
// in the same pass. The result says whether the level had any group, not whether a new one was
// found, so a search ends one pass after its last level.
s32 waygroupDiscoverOneStep(waygroup *groups, s32 step, u32 ignoremask)
{
	s32 found = 0;

	for (s32 i = 0; groups && i < s_NumGroups; i++) {
		if (groups[i].step == step) {
			found = 1;
			waygroupSetStepIfUndiscovered(groups[i].neighbours, step + 1, ignoremask);
		}
	}

	return found;
}

s32 waygroupDiscoverSteps(waygroup *from, waygroup *to, waygroup *groups, s32 discoverall, u32 ignoremask)
{
	// Called only to refresh s_NumGroups; the groups argument must be that same table, because the
	// loops index it by this count.
	navGroups();

	for (s32 i = 0; i < s_NumGroups; i++) {
		groups[i].step = -1;
	}

	from->step = 0;
	s32 found = 1;

	// Without discoverall the result is 1 when the destination was reached (at once if it is the
	// start) and 0 when the levels ran out. With discoverall only an empty level ends the loop, so
	// the result is always 0 and callers read the step fields instead.
	for (s32 step = 0; (to->step == -1 || discoverall) && found; step++) {
		found = waygroupDiscoverOneStep(groups, step, ignoremask);
	}

	return found;
}

// Searches forward from the start, then traces back from the destination, adding 10000 to each
// group on the route. A destination at step 2 leaves 10002, 10001 and 10000 at the start; groups
// off the route keep their small steps, so a walk from 10001 upwards follows only the route.
s32 waygroupFindRoute(waygroup *from, waygroup *to, waygroup *groups)
{
	if (!waygroupDiscoverSteps(from, to, groups, 0, NAV_LINK_NOSEARCH)) {
		return 0;
	}

	waygroup *cur = to;

	for (;;) {
		const s32 step = cur->step;
		cur->step += 10000;

		if (step <= 0) {
			return step == 0;
		}

		// The trace reads the later group's own list, so a step on a route needs an entry in both
		// groups' lists: one to search forward, one to trace back.
		cur = waygroupChooseNeighbour(cur->neighbours, step - 1, NAV_LINK_NOTRACE);

		if (!cur) {
			return 0;
		}
	}
}

waygroup *waygroupFindRandomAtStep(const s32 *groupnums, s32 step)
{
	return navRandomAtStep<waygroup>(groupnums, step, navGroupAt);
}

// [SECTION] waypoints inside a group

waypoint *waypointChooseNeighbour(const s32 *pointnums, s32 step, s32 groupnum, u32 ignoremask)
{
	return navChoose<waypoint>(pointnums, step, ignoremask, navPointAt,
			[groupnum](const waypoint *p) { return p->groupnum == groupnum; });
}

void waypointSetStepIfUndiscovered(const s32 *pointnums, s32 value, s32 groupnum, u32 ignoremask)
{
	navSetUndiscovered<waypoint>(pointnums, value, ignoremask, navPointAt,
			[groupnum](const waypoint *p) { return p->groupnum == groupnum; });
}

/* Members of a group's (-1 ended) waypoint list, skipping numbers outside the table. */
template <typename F>
static void navEachMember(const waygroup *group, F fn)
{
	for (s32 i = 0; group && group->waypoints && group->waypoints[i] >= 0; i++) {
		waypoint *p = navPointAt(group->waypoints[i]);

		if (p) {
			fn(p);
		}
	}
}

s32 waypointDiscoverOneStep(const s32 *pointnums, s32 step, s32 groupnum, u32 ignoremask)
{
	s32 found = 0;

	// The member list holds plain waypoint numbers, so no link flags are masked off, unlike in the
	// neighbour lists.
	for (s32 i = 0; pointnums && pointnums[i] >= 0; i++) {
		waypoint *p = navPointAt(pointnums[i]);

		if (p && p->step == step) {
			found = 1;
			waypointSetStepIfUndiscovered(p->neighbours, step + 1, groupnum, ignoremask);
		}
	}

	return found;
}

// Both points should lie in the same group: only members of the start's group are reset and
// searched, and points elsewhere keep whatever step an earlier search left.
s32 waypointDiscoverSteps(waypoint *from, waypoint *to, s32 discoverall, u32 ignoremask)
{
	const waygroup *group = navGroupAt(from->groupnum);
	navEachMember(group, [](waypoint *p) { p->step = -1; });
	from->step = 0;

	if (!group) {
		return 0;
	}

	s32 found = 1;

	for (s32 step = 0; (to->step == -1 || discoverall) && found; step++) {
		found = waypointDiscoverOneStep(group->waypoints, step, from->groupnum, ignoremask);
	}

	return found;
}

// The same marking as waygroupFindRoute, inside one group. There is no result;
// waypointCollectLocal finds out from the steps whether a route exists.
void waypointFindRoute(waypoint *from, waypoint *to)
{
	waypointDiscoverSteps(from, to, 0, NAV_LINK_NOSEARCH);
	waypoint *cur = to;

	for (;;) {
		const s32 step = cur->step;
		cur->step += 10000;

		if (step <= 0) {
			return; // the start, or an unreachable destination (9999)
		}

		cur = waypointChooseNeighbour(cur->neighbours, step - 1, from->groupnum, NAV_LINK_NOTRACE);

		if (!cur) {
			return;
		}
	}
}

waypoint *waypointFindRandomAtStep(const s32 *pointnums, s32 step)
{
	return navRandomAtStep<waypoint>(pointnums, step, navPointAt);
}

// Writes the route from start to destination with a closing NULL and returns the number of slots
// used, NULL included: from, a, to gives 4. If the destination can't be reached, nothing carries
// step 10001, so only the start and NULL are written.
s32 waypointCollectLocal(waypoint *from, waypoint *to, waypoint **arr, s32 arrlen)
{
	if (arrlen < 2) {
		if (arrlen > 0) {
			arr[0] = NULL;
		}
		return arrlen > 0 ? 1 : 0;
	}

	waypointFindRoute(from, to);
	s32 n = 0;
	arr[n++] = from;
	waypoint *cur = from;

	// The start has step 10000 after a good trace, so the next point is the one at 10001. The
	// limit of arrlen - 1 keeps a slot for the NULL; a route too long for the array is cut short.
	for (s32 step = 10001; cur->step != to->step && n < arrlen - 1; step++) {
		cur = waypointChooseNeighbour(cur->neighbours, step, from->groupnum, NAV_LINK_NOSEARCH);

		if (!cur) {
			break;
		}

		arr[n++] = cur;
	}

	arr[n++] = NULL;
	return n;
}

void waypointFindSegmentIntoGroup(waygroup *fromgroup, waygroup *togroup, waypoint **frompoint, waypoint **topoint)
{
	*frompoint = NULL;
	*topoint = NULL;
	waygroup *groups = navGroups();

	if (!groups || !fromgroup || !togroup) {
		return;
	}

	// The group number is its index, so togroup must point into the current table.
	const s32 tonum = (s32)(togroup - groups);

	navEachMember(fromgroup, [&](waypoint *p) {
		for (s32 i = 0; p->neighbours && p->neighbours[i] >= 0; i++) {
			if (p->neighbours[i] & NAV_LINK_NOSEARCH) {
				continue;
			}

			waypoint *t = navPointAt(p->neighbours[i] & NAV_LINK_MASK);

			if (t && t->groupnum == tonum) {
				*frompoint = p;
				*topoint = t;

				// The break leaves only this waypoint's links; the walk over members goes on, and
				// a later member with a fitting link replaces the pair. Both pointers are always
				// set together, so callers need to test just one.
				if (!g_Vars.padrandomroutes || navRandomBit() == 0) {
					break;
				}
			}
		}
	});
}

// Needed where steps of waypoints in several groups are compared, since waypointDiscoverSteps
// clears only one group.
void waypointResetAllSteps(void)
{
	waypoint *points = navPoints();

	for (s32 i = 0; points && i < s_NumPoints; i++) {
		points[i].step = -1;
	}
}

// [SECTION] routes

s32 navFindRoute(waypoint *from, waypoint *to, waypoint **arr, s32 arrlen)
{
	if (arrlen <= 0) {
		return 0;
	}

	waygroup *groups = navGroups();
	navPoints();
	waygroup *fromgroup = from ? navGroupAt(from->groupnum) : NULL;
	waygroup *togroup = to ? navGroupAt(to->groupnum) : NULL;

	// Failure still yields a valid empty route: a NULL and a count of 1, the terminator being
	// counted as in every other result.
	if (!groups || !fromgroup || !togroup || !waygroupFindRoute(fromgroup, togroup, groups)) {
		arr[0] = NULL;
		return 1;
	}

	s32 n = 0;
	waygroup *curgroup = fromgroup;
	waypoint *curstart = from;

	// Group steps are separate from waypoint steps, so the marks of the group route survive the
	// local searches made in this loop. When both ends share a group its step is 10000 and the
	// loop is skipped.
	for (s32 step = 10001; togroup->step >= step && arrlen - n > 1; step++) {
		waygroup *next = waygroupChooseNeighbour(curgroup->neighbours, step, NAV_LINK_NOSEARCH);
		waypoint *near, *far;

		if (!next) {
			break;
		}

		waypointFindSegmentIntoGroup(curgroup, next, &near, &far);

		if (!near) {
			break;
		}

		// Taking off 1 lets the next leg overwrite this leg's NULL: a leg of two points returns 3,
		// and the next starts at index 2. It also keeps n below arrlen, so the last leg has room
		// for at least its NULL.
		n += waypointCollectLocal(curstart, near, arr + n, arrlen - n) - 1;
		curstart = far;
		curgroup = next;
	}

	return n + waypointCollectLocal(curstart, to, arr + n, arrlen - n);
}

// Measures steps outward from the target and picks a waypoint whose step is larger than the
// character's own, or one the search did not reach. The result is the next waypoint to go to, not
// a whole route.
waypoint *navChooseRetreatPoint(waypoint *chrpoint, waypoint *tarpoint)
{
	waygroup *groups = navGroups();

	if (!groups || !chrpoint || !tarpoint) {
		return NULL;
	}

	waygroup *chrgroup = navGroupAt(chrpoint->groupnum);
	waygroup *targroup = navGroupAt(tarpoint->groupnum);

	if (!chrgroup || !targroup) {
		return NULL;
	}

	if (chrgroup == targroup) {
		// Neighbours in other groups must read -1 for the choice below, which prefers points that
		// can't be reached from the target inside this group.
		waypointResetAllSteps();
		waypointDiscoverSteps(tarpoint, chrpoint, 1, 0);
		waypoint *p = waypointFindRandomAtStep(chrpoint->neighbours, -1);
		return p ? p : waypointFindRandomAtStep(chrpoint->neighbours, chrpoint->step + 1);
	}

	// The search stops at the level that reaches the character's group, so a group still at -1 is
	// farther from the target than that, or cut off from it.
	waygroupDiscoverSteps(targroup, chrgroup, groups, 0, NAV_LINK_NOSEARCH);

	if (chrgroup->step == -1) {
		return NULL;
	}

	waypoint *near, *far;
	waygroup *away = waygroupFindRandomAtStep(chrgroup->neighbours, -1);

	if (away) {
		waypointFindSegmentIntoGroup(chrgroup, away, &near, &far);

		if (!near) {
			return NULL;
		}

		if (near == chrpoint) {
			return far;
		}

		waypoint *route[3];
		// Three slots hold the character's point, the next one and NULL, so route[1] is the first
		// move towards the exit, or NULL if there is no way to it.
		waypointCollectLocal(chrpoint, near, route, 3);
		return route[0] ? route[1] : NULL;
	}

	// With no farther group to flee to, stay in this one but move away from the exit that leads
	// towards the target. A null result here is handled by the next call, which then leaves near
	// null.
	waygroup *nearer = waygroupChooseNeighbour(chrgroup->neighbours, chrgroup->step - 1, NAV_LINK_NOSEARCH);
	waypointFindSegmentIntoGroup(chrgroup, nearer, &near, &far);

	if (!near) {
		return NULL;
	}

	// The point is its own destination, so discoverall is what makes the search run on and give
	// the whole group its distance from that exit.
	waypointDiscoverSteps(near, near, 1, 0);
	return waypointChooseNeighbour(chrpoint->neighbours, chrpoint->step + 1, chrpoint->groupnum, NAV_LINK_NOSEARCH);
}

// [SECTION] the closest reachable waypoint

#define NAV_MAX_CANDIDATES 10

typedef struct navcandidate {
	waypoint *point;
	coord pos;
	RoomNum rooms[2];
	f32 sqdist;
	coord edge1, edge2;
	// The edge fields hold a value only when this is set.
	s32 hasedge;
} navcandidate;

/* The given rooms (at most 29), then the portal neighbours of the first 8 (10 each), without repeats, -1 ended. */
static s32 navCollectRooms(const RoomNum *rooms, RoomNum *out)
{
	s32 n = 0;
	auto add = [&](RoomNum r) {
		for (s32 i = 0; i < n; i++) {
			if (out[i] == r) {
				return;
			}
		}

		// Rooms past the thirtieth are dropped, so the caller's array needs 31 entries with the
		// terminator.
		if (n < 30) {
			out[n++] = r;
		}
	};

	s32 given = 0;

	while (rooms && given < 29 && rooms[given] >= 0) {
		add(rooms[given++]);
	}

	for (s32 i = 0; i < given && i < 8; i++) {
		RoomNum neighbours[11];
		const s32 count = bgRoomGetNeighbours(rooms[i], neighbours, 10);

		for (s32 k = 0; k < count; k++) {
			add(neighbours[k]);
		}
	}

	out[n] = -1;
	return n;
}

/* Inserts by squared distance, keeping the earlier of equal ones first; not nearer than the tenth: dropped. */
static void navAddCandidate(navcandidate *list, s32 *count, const navcandidate *c)
{
	s32 at = *count;

	while (at > 0 && list[at - 1].sqdist > c->sqdist) {
		at--;
	}

	if (at >= NAV_MAX_CANDIDATES) {
		return;
	}

	// Index of the slot that gets filled by the shift: the next free one, or the tenth when the
	// list is full, whose old entry is overwritten.
	const s32 last = *count < NAV_MAX_CANDIDATES ? *count : NAV_MAX_CANDIDATES - 1;

	for (s32 i = last; i > at; i--) {
		list[i] = list[i - 1];
	}

	list[at] = *c;

	if (*count < NAV_MAX_CANDIDATES) {
		(*count)++;
	}
}

// Gathers the ten nearest waypoints of the nearby rooms, then tries them in order of distance:
// first by a direct move, then by a way round the obstacle that blocked it.
waypoint *waypointFindClosestToPos(coord *pos, RoomNum *rooms)
{
	RoomNum roomlist[31];
	const s32 numrooms = navCollectRooms(rooms, roomlist);
	waypoint *points = navPoints();

	if (!points || !g_Rooms || !g_Vars.waypointnums) {
		return NULL;
	}

	navcandidate cands[NAV_MAX_CANDIDATES];
	s32 count = 0;

	for (s32 i = 0; i < numrooms; i++) {
		const s32 r = roomlist[i];

		if (r < 0 || r >= g_Vars.roomcount) {
			continue;
		}

		for (s32 k = 0; k < g_Rooms[r].numwaypoints; k++) {
			waypoint *w = navPointAt(g_Vars.waypointnums[g_Rooms[r].firstwaypoint + k]);

			if (!w) {
				continue;
			}

			pad pad;
			padUnpack(w->padnum, PADFIELD_POS | PADFIELD_ROOM, &pad);
			// Clearing the whole record matters, as the second pass relies on hasedge being 0 for
			// candidates that got no edge.
			navcandidate c = {};
			c.point = w;
			c.pos = pad.pos;
			c.rooms[0] = (RoomNum)pad.room;
			c.rooms[1] = -1;
			const f32 dx = pad.pos.x - pos->x, dy = pad.pos.y - pos->y, dz = pad.pos.z - pos->z;
			c.sqdist = dx * dx + dy * dy + dz * dz;
			navAddCandidate(cands, &count, &c);
		}
	}

	for (s32 i = 0; i < count; i++) {
		navcandidate *c = &cands[i];

		// A candidate failing this test gets no edge and is therefore passed over in the second
		// pass too.
		if (!cdTestLos05(pos, rooms, &c->pos, c->rooms, 0x20, 3)) {
			continue;
		}

		if (cdExamCylMove05(pos, rooms, &c->pos, c->rooms, 0x30, 0, 0.0f, 0.0f)) {
			return c->point;
		}

		// Takes no input about the obstacle, so it must directly follow the failed move, before
		// another collision test runs.
		cdGetEdge(&c->edge1, &c->edge2, __LINE__, __FILE__);
		c->hasedge = 1;
	}

	// Round the obstacles' edges: a point 10 units beyond either end, at the position's height.
	for (s32 i = 0; i < count; i++) {
		const navcandidate *c = &cands[i];

		// An edge whose ends match in x and z has length 0 and would divide by zero below.
		if (!c->hasedge || (c->edge1.x == c->edge2.x && c->edge1.z == c->edge2.z)) {
			continue;
		}

		// Scales the edge direction to 10 units. For ends at x 0 and 40 with equal z, dx becomes
		// -10 and the points tested are x -10 and x 50.
		f32 dx = c->edge1.x - c->edge2.x, dz = c->edge1.z - c->edge2.z;
		const f32 len = sqrtf(dx * dx + dz * dz);
		dx *= 10.0f / len;
		dz *= 10.0f / len;
		const coord beyond1 = {{c->edge1.x + dx, pos->y, c->edge1.z + dz}};
		const coord beyond2 = {{c->edge2.x - dx, pos->y, c->edge2.z - dz}};

		if (cdTestCylMove01(pos, rooms, &beyond1, 0x30, 0, 0.0f, 0.0f)
				|| cdTestCylMove01(pos, rooms, &beyond2, 0x30, 0, 0.0f, 0.0f)) {
			return c->point;
		}
	}

	// When no test passes, the nearest waypoint is returned anyway, so a non-null result does not
	// prove that it can be reached.
	return count > 0 ? cands[0].point : NULL;
}

// [SECTION] link switches

#define NAV_MAX_SPARES 256

/* A list with free slots after its terminator, left by disables. */
static struct {
	// Lists are told apart by address alone, so the records hold only while the link tables stay
	// where they are.
	s32 *list;
	s32 spare;
} s_Spares[NAV_MAX_SPARES];
static s32 s_NumSpareLists;

// Forgets all recorded slots; from then on an enable is refused until a new disable frees a slot
// in that list.
void navResetSegments(void)
{
	s_NumSpareLists = 0;
}

static s32 *navSpareCount(s32 *list, s32 create)
{
	for (s32 i = 0; i < s_NumSpareLists; i++) {
		if (s_Spares[i].list == list) {
			return &s_Spares[i].spare;
		}
	}

	// With create 0 this is a plain lookup. When the table is full a disable still removes its
	// link, but the freed slot goes unrecorded.
	if (!create || s_NumSpareLists >= NAV_MAX_SPARES) {
		return NULL;
	}

	s_Spares[s_NumSpareLists].list = list;
	s_Spares[s_NumSpareLists].spare = 0;
	return &s_Spares[s_NumSpareLists++].spare;
}

/* Removes the first entry leading to num; the terminator moves up and its old slot stays a spare. */
static void navRemoveLink(s32 *list, s32 num)
{
	for (s32 i = 0; list && list[i] >= 0; i++) {
		if ((list[i] & NAV_LINK_MASK) == num) {
			// The terminator is copied down too: 5, 8, 9, -1 without 8 becomes 5, 9, -1, -1.
			for (s32 j = i; list[j] >= 0; j++) {
				list[j] = list[j + 1];
			}

			s32 *spare = navSpareCount(list, 1);

			if (spare) {
				(*spare)++;
			}

			return;
		}
	}
}

static s32 navHasLink(const s32 *list, s32 num)
{
	for (s32 i = 0; list && list[i] >= 0; i++) {
		if ((list[i] & NAV_LINK_MASK) == num) {
			return 1;
		}
	}

	return 0;
}

static void navAddLink(s32 *list, s32 num, const char *what)
{
	// A link already present costs no spare slot and gives no warning, so enabling twice is
	// harmless.
	if (!list || navHasLink(list, num)) {
		return;
	}

	s32 *spare = navSpareCount(list, 0);

	if (!spare || *spare <= 0) {
		sysLogPrintf(LOG_WARNING, "NAV: cannot enable %s link to %d: no slot left by an earlier disable", what, num);
		return;
	}

	s32 n = 0;

	while (list[n] >= 0) {
		n++;
	}

	// The terminator moves first so the list stays ended: 5, 9, -1, -1 with 8 added becomes 5, 9,
	// 8, -1. The link returns at the end of the list, as a bare number without flag bits.
	list[n + 1] = list[n];
	list[n] = num;
	(*spare)--;
}

void navDisableSegmentInDirection(waypoint *a, waypoint *b)
{
	waypoint *points = navPoints();

	if (!points || !a || !b) {
		return;
	}

	// Must come before the scan below, or the link being removed would itself count as a
	// connection between the groups.
	navRemoveLink(a->neighbours, (s32)(b - points));

	waygroup *agroup = navGroupAt(a->groupnum);

	if (!agroup || !navGroupAt(b->groupnum) || a->groupnum == b->groupnum) {
		return;
	}

	s32 linked = 0;

	navEachMember(agroup, [&](waypoint *p) {
		for (s32 i = 0; p->neighbours && p->neighbours[i] >= 0; i++) {
			const waypoint *t = navPointAt(p->neighbours[i] & NAV_LINK_MASK);
			linked |= t && t->groupnum == b->groupnum;
		}
	});

	// The group link stands for all waypoint links between the two groups, so it goes only when
	// the last of them in this direction is gone.
	if (!linked) {
		navRemoveLink(agroup->neighbours, b->groupnum);
	}
}

void navEnableSegmentInDirection(waypoint *a, waypoint *b)
{
	waypoint *points = navPoints();

	if (!points || !a || !b) {
		return;
	}

	navAddLink(a->neighbours, (s32)(b - points), "waypoint");

	waygroup *agroup = navGroupAt(a->groupnum);

	// If other waypoint links kept the group link alive, navAddLink finds it there and does
	// nothing.
	if (agroup && navGroupAt(b->groupnum) && a->groupnum != b->groupnum) {
		navAddLink(agroup->neighbours, b->groupnum, "waygroup");
	}
}

void navDisableSegment(waypoint *a, waypoint *b)
{
	navDisableSegmentInDirection(a, b);
	navDisableSegmentInDirection(b, a);
}

void navEnableSegment(waypoint *a, waypoint *b)
{
	navEnableSegmentInDirection(a, b);
	navEnableSegmentInDirection(b, a);
}
