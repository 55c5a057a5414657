/*
 * Waypoints sorted by room for route finding: `waypointnums` lists every
 * waypoint of the table, rooms ascending; inside a room a waypoint goes in
 * front of the first one whose pad is flagged 0x2000 or has a higher pad
 * number, in table order. Each room records where its run starts and how
 * many of its waypoints are not flagged.
 *
 * Placing each waypoint by a scan of the list so far is quadratic. The same
 * order is computed here in n log n at worst: inside a room, the waypoints
 * before the first flagged one stay ordered by pad number, and placing a
 * flagged waypoint freezes it together with every waypoint of higher pad
 * number before it, in front of what was frozen before. So an unflagged
 * waypoint ends in the chunk of the first later flagged waypoint with a
 * lower pad number (found walking the room backwards with a stack of the
 * flagged waypoints no later one outranks), or in the open run at the
 * front; chunks run newest first, each led by its flagged waypoint and
 * ordered by pad number, then table order (two stable counting sorts).
 * The tests compare it with the scan.
 */
#include <algorithm>
#include <vector>

#include "game/bg.h"
#include "game/pad.h"
#include "game/setup_pads.h"
#include "lib/libsvc.h"
#include "lib/memp.h"
#include "lib/vars.h"

namespace {

constexpr u32 kPadFlagNoCount = 0x2000;
constexpr s32 kRoomBias = 512; // rooms are 10-bit signed in the pad header
constexpr s32 kRoomBuckets = 1024;
constexpr s32 kMaxPadForCounting = 1024; // pad numbers beyond 4 per waypoint plus this are sorted, not counted

s32 s_bucket(s32 room)
{
	return std::clamp(room, -kRoomBias, kRoomBias - 1) + kRoomBias;
}

/* A waypoint's pad fields, in table order. */
struct Info {
	s32 room;
	s32 padnum;
	bool flagged;
};

/* A waypoint in room order: its pad number, table index (doubled, plus 1 when flagged) and place among its room's
 * groups. */
struct InRoom {
	s32 padnum;
	s32 indexflag;
	s32 place;
};

/* A waypoint in pad order: its place and table index. */
struct ByPad {
	s32 place;
	s32 index;
};

/* The working arrays, kept from one stage to the next: fresh memory costs a page fault every 4 KiB, more than
 * the sort itself. */
struct Scratch {
	std::vector<Info> info;
	std::vector<s32> start, fill, stackpad, stackchunk, at, slot;
	std::vector<InRoom> byroom;
	std::vector<ByPad> bypad;
};

Scratch s_Scratch;

} // namespace

extern "C" {

void setupLoadWaypoints(void)
{
	for (s32 i = 0; g_Rooms && i < g_Vars.roomcount; i++) {
		g_Rooms[i].numwaypoints = 0;
		g_Rooms[i].firstwaypoint = 0;
	}
	const waypoint *wps = g_StageSetup.waypoints;
	s32 count = 0;
	while (wps && wps[count].padnum >= 0) {
		count++;
	}
	g_Vars.waypointnums = nullptr;
	g_Vars.padrandomroutes = 0;
	if (count == 0) {
		return;
	}
	// Waypoint numbers are s16 in the list; a longer table keeps its first 32,767 in it.
	count = std::min(count, 0x7fff);
	s16 *nums = (s16 *)mempAlloc(((u32)count * 2u + 15u) & ~15u, MEMPOOL_STAGE);
	if (!nums) {
		return;
	}

	Scratch &w = s_Scratch;
	std::vector<Info> &info = w.info;
	std::vector<s32> &start = w.start;
	info.resize((size_t)count);
	start.assign(kRoomBuckets + 1, 0);
	s32 maxpad = 0, numflagged = 0;
	// A room's waypoints mostly come in runs: a run is counted in a register, not in memory one by one.
	s32 runbucket = 0, runlength = 0;
	for (s32 i = 0; i < count; i++) {
		pad p;
		padUnpack(wps[i].padnum, PADFIELD_ROOM | PADFIELD_FLAGS, &p);
		const bool flagged = (p.flags & kPadFlagNoCount) != 0;
		info[(size_t)i] = {p.room, wps[i].padnum, flagged};
		maxpad = std::max(maxpad, wps[i].padnum);
		numflagged += flagged;
		const s32 bucket = s_bucket(p.room);
		if (bucket != runbucket) {
			start[(size_t)runbucket + 1] += runlength;
			runbucket = bucket;
			runlength = 0;
		}
		runlength++;
	}
	start[(size_t)runbucket + 1] += runlength;

	// Waypoints by room, in table order (a counting sort over the 10-bit rooms).
	for (s32 r = 0; r < kRoomBuckets; r++) {
		start[(size_t)r + 1] += start[(size_t)r];
	}
	std::vector<InRoom> &byroom = w.byroom;
	byroom.resize((size_t)count);
	{
		std::vector<s32> &fill = w.fill;
		fill.assign(start.begin(), start.end() - 1);
		s32 bucket = s_bucket(info[0].room), next = fill[(size_t)bucket];
		for (s32 i = 0; i < count; i++) {
			const Info &in = info[(size_t)i];
			const s32 b = s_bucket(in.room);
			if (b != bucket) {
				fill[(size_t)bucket] = next;
				bucket = b;
				next = fill[(size_t)b];
			}
			byroom[(size_t)next++] = {in.padnum, i * 2 + (in.flagged ? 1 : 0), 0};
		}
	}

	// Each waypoint's place among its room's groups: 0 for the open run, then the chunks newest first, each
	// with its flagged waypoint before the others (group * 2 + 1 for those).
	constexpr s32 kNone = 0x7fffffff;
	// Walking a room backwards, the flagged waypoints not outranked by an earlier one (of no higher pad number):
	// pad numbers rising, chunk numbers falling.
	std::vector<s32> &stackpad = w.stackpad, &stackchunk = w.stackchunk;
	stackpad.resize((size_t)numflagged + 1);
	stackchunk.resize((size_t)numflagged + 1);
	s32 places = 0;
	for (s32 r = 0; r < kRoomBuckets; r++) {
		const s32 lo = start[(size_t)r], hi = start[(size_t)r + 1];
		if (lo == hi) {
			continue;
		}
		s32 flagged = 0;
		for (s32 at = lo; at < hi; at++) {
			flagged += byroom[(size_t)at].indexflag & 1;
		}
		s32 k = flagged, depth = 0;
		for (s32 at = hi - 1; at >= lo; at--) {
			InRoom &e = byroom[(size_t)at];
			s32 chunk;
			if (e.indexflag & 1) {
				chunk = --k;
				while (depth > 0 && stackpad[(size_t)depth - 1] >= e.padnum) {
					depth--;
				}
				stackpad[(size_t)depth] = e.padnum;
				stackchunk[(size_t)depth] = k;
				depth++;
			} else {
				// The first later flagged waypoint of a lower pad number: the highest such on the stack. It is
				// mostly near the top; a deep stack is searched by halves.
				s32 below = depth;
				for (s32 step = 0; step < 8 && below > 0 && stackpad[(size_t)below - 1] >= e.padnum; step++) {
					below--;
				}
				if (below > 0 && stackpad[(size_t)below - 1] >= e.padnum) {
					below = (s32)(std::lower_bound(stackpad.begin(), stackpad.begin() + below, e.padnum)
							- stackpad.begin());
				}
				chunk = below > 0 ? stackchunk[(size_t)below - 1] : kNone;
			}
			const s32 group = chunk == kNone ? 0 : flagged - chunk;
			e.place = places + group * 2 + ((e.indexflag & 1) ? 0 : 1);
		}
		places += (flagged + 1) * 2;
	}

	// Two stable counting sorts: by pad number, then by place. Room order keeps table order inside a room, and a
	// place holds waypoints of one room only, so table order breaks the remaining ties.
	std::vector<ByPad> &bypad = w.bypad;
	bypad.resize((size_t)count);
	if (maxpad <= 4 * count + kMaxPadForCounting) {
		std::vector<s32> &at = w.at;
		at.assign((size_t)maxpad + 2, 0);
		for (const InRoom &e : byroom) {
			at[(size_t)e.padnum + 1]++;
		}
		for (s32 x = 0; x <= maxpad; x++) {
			at[(size_t)x + 1] += at[(size_t)x];
		}
		for (const InRoom &e : byroom) {
			bypad[(size_t)at[(size_t)e.padnum]++] = {e.place, e.indexflag >> 1};
		}
	} else {
		std::stable_sort(byroom.begin(), byroom.end(), [](const InRoom &a, const InRoom &b) { return a.padnum < b.padnum; });
		for (s32 k = 0; k < count; k++) {
			bypad[(size_t)k] = {byroom[(size_t)k].place, byroom[(size_t)k].indexflag >> 1};
		}
	}
	std::vector<s32> &slot = w.slot;
	slot.assign((size_t)places + 1, 0);
	for (const ByPad &e : bypad) {
		slot[(size_t)e.place + 1]++;
	}
	for (s32 x = 0; x < places; x++) {
		slot[(size_t)x + 1] += slot[(size_t)x];
	}
	for (const ByPad &e : bypad) {
		nums[slot[(size_t)e.place]++] = (s16)e.index;
	}

	s32 prevroom = -1;
	bool first = true;
	for (s32 k = 0; k < count; k++) {
		const Info &in = info[(size_t)nums[k]];
		const bool inrange = g_Rooms && in.room >= 0 && in.room < g_Vars.roomcount;
		if ((first || in.room != prevroom) && inrange) {
			g_Rooms[in.room].firstwaypoint = (u16)k;
		}
		first = false;
		prevroom = in.room;
		// The per-room count is one byte; it stops at 255 rather than wrapping to a wrong small count.
		if (inrange && !in.flagged && g_Rooms[in.room].numwaypoints < 0xff) {
			g_Rooms[in.room].numwaypoints++;
		}
	}
	g_Vars.waypointnums = nums;
	g_Vars.padrandomroutes = 1;
}

} // extern "C"
