/*
 * Waypoints sorted by room for route finding: `waypointnums` lists every
 * waypoint of the table, rooms ascending; inside a room a waypoint goes in
 * front of the first one whose pad is flagged 0x2000 or has a higher pad
 * number, in table order. Each room records where its run starts and how
 * many of its waypoints are not flagged.
 *
 * Placing each waypoint by a scan of the list so far is quadratic; since
 * the list stays ordered by room and, inside a room, the run before its
 * first flagged waypoint stays ordered by pad number, the place is found by
 * a binary search in that run of the waypoint's own room. The order is the
 * same (the tests compare it with the scan).
 */
#include <string.h>

#include <algorithm>
#include <map>
#include <vector>

#include "game/bg.h"
#include "game/pad.h"
#include "game/setup_pads.h"
#include "lib/libsvc.h"
#include "lib/memp.h"
#include "lib/vars.h"

namespace {

constexpr u32 kPadFlagNoCount = 0x2000;

struct Entry {
	s16 index;
	s32 padnum;
	bool flagged;
};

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

	std::vector<s32> rooms((size_t)count);
	std::map<s32, std::vector<Entry>> byroom;
	std::map<s32, size_t> firstflag;
	for (s32 i = 0; i < count; i++) {
		pad p;
		padUnpack(wps[i].padnum, PADFIELD_ROOM | PADFIELD_FLAGS, &p);
		rooms[(size_t)i] = p.room;
		const Entry e{(s16)i, wps[i].padnum, (p.flags & kPadFlagNoCount) != 0};
		std::vector<Entry> &list = byroom[p.room];
		size_t &ff = firstflag.try_emplace(p.room, 0).first->second;
		auto at = std::upper_bound(list.begin(), list.begin() + (ptrdiff_t)ff, e.padnum,
				[](s32 padnum, const Entry &other) { return padnum < other.padnum; });
		const size_t pos = (size_t)(at - list.begin());
		list.insert(at, e);
		ff = e.flagged ? pos : ff + 1;
	}

	s32 k = 0;
	for (const auto &[room, list] : byroom) {
		for (const Entry &e : list) {
			nums[k++] = e.index;
		}
	}

	s32 prevroom = -1;
	bool first = true;
	for (k = 0; k < count; k++) {
		const s32 room = rooms[(size_t)nums[k]];
		const bool inrange = g_Rooms && room >= 0 && room < g_Vars.roomcount;
		if ((first || room != prevroom) && inrange) {
			g_Rooms[room].firstwaypoint = (u16)k;
		}
		first = false;
		prevroom = room;
		pad p;
		padUnpack(wps[nums[k]].padnum, PADFIELD_FLAGS, &p);
		// The per-room count is one byte; it stops at 255 rather than wrapping to a wrong small count.
		if (inrange && !(p.flags & kPadFlagNoCount) && g_Rooms[room].numwaypoints < 0xff) {
			g_Rooms[room].numwaypoints++;
		}
	}
	g_Vars.waypointnums = nums;
	g_Vars.padrandomroutes = 1;
}

} // extern "C"
