/*
 * Waypoints sorted by room for route finding: `waypointnums` lists every
 * waypoint of the table, rooms ascending; inside a room a waypoint goes in
 * front of the first one whose pad is flagged 0x2000 or has a higher pad
 * number, in table order. Each room records where its run starts and how
 * many of its waypoints are not flagged.
 *
 * Placing each waypoint by a scan of the list so far is quadratic. The
 * same order is computed here in n log n: inside a room, the waypoints
 * before the first flagged one stay ordered by pad number, and placing a
 * flagged waypoint freezes it together with every waypoint of higher pad
 * number before it, in front of what was frozen before. So an unflagged
 * waypoint ends in the chunk of the first later flagged waypoint with a
 * lower pad number (found with a Fenwick tree of prefix minima over pad
 * numbers, walking the room backwards), or in the open run at the front;
 * chunks run newest first, each led by its flagged waypoint and ordered by
 * pad number, then table order. The tests compare it with the scan.
 */
#include <string.h>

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
constexpr s32 kMaxPadForKeys = 1 << 23;

struct Info {
	s32 room;
	s32 padnum;
	bool flagged;
};

/* The order by the definition: each waypoint placed by a scan of the list so far. */
void s_scanOrder(const std::vector<Info> &info, s16 *out)
{
	s32 n = 0;
	for (s32 i = 0; i < (s32)info.size(); i++) {
		s32 j = 0;
		for (; j < n; j++) {
			const Info &o = info[(size_t)out[j]];
			if (info[(size_t)i].room < o.room
					|| (info[(size_t)i].room == o.room && (o.flagged || info[(size_t)i].padnum < o.padnum))) {
				break;
			}
		}
		memmove(&out[j + 1], &out[j], (size_t)(n - j) * sizeof(s16));
		out[j] = (s16)i;
		n++;
	}
}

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

	std::vector<Info> info((size_t)count);
	s32 maxpad = 0;
	for (s32 i = 0; i < count; i++) {
		pad p;
		padUnpack(wps[i].padnum, PADFIELD_ROOM | PADFIELD_FLAGS, &p);
		info[(size_t)i] = {p.room, wps[i].padnum, (p.flags & kPadFlagNoCount) != 0};
		maxpad = std::max(maxpad, wps[i].padnum);
	}

	if (maxpad >= kMaxPadForKeys) {
		s_scanOrder(info, nums);
	} else {
		// Waypoints by room, in table order (a counting sort over the 10-bit rooms).
		std::vector<s32> start(kRoomBuckets + 1, 0);
		for (const Info &in : info) {
			start[(size_t)(std::clamp(in.room, -kRoomBias, kRoomBias - 1) + kRoomBias) + 1]++;
		}
		for (s32 r = 0; r < kRoomBuckets; r++) {
			start[(size_t)r + 1] += start[(size_t)r];
		}
		std::vector<s32> byroom((size_t)count);
		std::vector<s32> fill(start.begin(), start.end() - 1);
		for (s32 i = 0; i < count; i++) {
			byroom[(size_t)fill[(size_t)(std::clamp(info[(size_t)i].room, -kRoomBias, kRoomBias - 1) + kRoomBias)]++] = i;
		}

		constexpr s32 kNone = 0x7fffffff;
		std::vector<s32> tree((size_t)maxpad + 2, kNone); // prefix minima of chunk numbers by pad number + 1
		std::vector<s32> chunk((size_t)count);
		std::vector<u64> keys((size_t)count);
		for (s32 r = 0; r < kRoomBuckets; r++) {
			const s32 lo = start[(size_t)r], hi = start[(size_t)r + 1];
			if (lo == hi) {
				continue;
			}
			s32 flagged = 0;
			for (s32 k = lo; k < hi; k++) {
				flagged += info[(size_t)byroom[(size_t)k]].flagged;
			}
			s32 k = flagged;
			for (s32 at = hi - 1; at >= lo; at--) {
				const s32 i = byroom[(size_t)at];
				const Info &in = info[(size_t)i];
				if (in.flagged) {
					chunk[(size_t)i] = --k;
					for (s32 x = in.padnum + 1; x < (s32)tree.size(); x += x & -x) {
						tree[(size_t)x] = std::min(tree[(size_t)x], k);
					}
				} else {
					s32 best = kNone;
					for (s32 x = in.padnum; x > 0; x -= x & -x) {
						best = std::min(best, tree[(size_t)x]);
					}
					chunk[(size_t)i] = best;
				}
			}
			for (s32 at = lo; at < hi; at++) {
				const s32 i = byroom[(size_t)at];
				const Info &in = info[(size_t)i];
				if (in.flagged) {
					for (s32 x = in.padnum + 1; x < (s32)tree.size(); x += x & -x) {
						tree[(size_t)x] = kNone;
					}
				}
				// Open run first, then chunks newest first; a chunk's flagged waypoint leads it.
				const u64 group = chunk[(size_t)i] == kNone ? 0 : (u64)(flagged - chunk[(size_t)i]);
				keys[(size_t)at] = ((u64)r << 54) | (group << 39) | ((u64)(in.flagged ? 0 : 1) << 38)
						| ((u64)in.padnum << 15) | (u64)i;
			}
		}
		std::sort(keys.begin(), keys.end());
		for (s32 k = 0; k < count; k++) {
			nums[k] = (s16)(keys[(size_t)k] & 0x7fff);
		}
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
