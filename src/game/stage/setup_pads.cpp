/*
 * Pads-file preparation: before the stage's props are created, the loaded
 * pads file is prepared in place. Pads marked for it get their room, stored
 * boxes are written back, the waypoint and waygroup tables are checked and
 * their file offsets turned into pointers, and the cover table is checked
 * and every cover classified against the rooms.
 *
 * The file is outside data: every table, row and list is checked to lie
 * inside it before it is read, and a failed check disables only the part
 * concerned (waypoints with waygroups, or waygroups, or cover) with a
 * "SETUP.PADS:" warning. Pointer slots are 8 bytes here, so the waypoint
 * and waygroup tables must start on 8-byte boundaries (the compiler writes
 * them so) after the header; a table that does not is refused like any
 * other bad offset. A table offset of 0 means the file has no such table.
 *
 * Index:
 *   [SECTION] file checks
 *   [SECTION] waypoints and waygroups
 *   [SECTION] cover
 *   [SECTION] preparation
 */
#include "game/setup_pads.h"

#include <string.h>

#include "game/bg.h"
#include "game/pad.h"
#include "game/setup.h"
#include "lib/collision.h"
#include "lib/gu.h"
#include "lib/libsvc.h"
#include "lib/memp.h"
#include "scenario_source_runtime.h"
#include "system.h"

namespace {

constexpr u32 kRowBytes = 24;
constexpr s32 kMaxCovers = 8192;
constexpr s32 kMaxSpecialCovers = 1024;
constexpr s32 kMaxRooms = 20;
constexpr u32 kHeaderComputeRoom = 0x2000;
constexpr u32 kHeaderBbox = 0x800000;

u8 *s_file()
{
	return g_StageSetup.padfiledata;
}

s32 s_fileSize()
{
	return setupGetPadFileDataSize();
}

s32 s_readS32(u64 offset)
{
	s32 v;
	memcpy(&v, s_file() + offset, 4);
	return v;
}

u64 s_readU64(u64 offset)
{
	u64 v;
	memcpy(&v, s_file() + offset, 8);
	return v;
}

u32 s_roundUp16(u32 n)
{
	return (n + 15u) & ~15u;
}

/* A table of 24-byte rows holding pointers: it must fit and be pointer-aligned. */
bool s_tableOffsetValid(u64 offset)
{
	return offset >= PADSFILE_HEADER_BYTES && offset % 4 == 0 && offset % alignof(void *) == 0 && setupPadFileContains(offset, kRowBytes);
}

/* The rooms at pos (containing, else above; -1 ended) and the floor room among them: -1 without rooms. */
s32 s_roomsAt(const coord *pos, RoomNum *rooms)
{
	RoomNum inrooms[kMaxRooms + 1];
	RoomNum aboverooms[kMaxRooms + 1];
	bgFindRoomsByPos(pos, inrooms, aboverooms, kMaxRooms, nullptr);
	const RoomNum *src = inrooms[0] != -1 ? inrooms : aboverooms;
	s32 n = 0;
	while (n < kMaxRooms && src[n] != -1) {
		rooms[n] = src[n];
		n++;
	}
	rooms[n] = -1;
	if (n == 0) {
		return -1;
	}
	const s32 floor = cdFindFloorRoomAtPos(pos, rooms);
	return floor > 0 ? floor : rooms[0];
}

/*
 * Walks a table of 24-byte rows at table (what: "waypoint" or "waygroup"):
 * row(at, index) gives 1 for the end row, 0 to go on, -1 for a refused row
 * (it has warned). The number of rows before the end row, or -1.
 */
template <typename Row> s32 s_checkRows(u64 table, const char *what, Row row)
{
	const s32 size = s_fileSize();
	if (!s_tableOffsetValid(table)) {
		sysLogPrintf(LOG_WARNING, "SETUP.PADS: invalid %s table offset=%llu size=%d -- disabling %ss", what,
				(unsigned long long)table, size, what);
		return -1;
	}
	s32 rows = 0;
	for (u64 at = table; setupPadFileContains(at, kRowBytes); at += kRowBytes, rows++) {
		const s32 r = row(at, rows);
		if (r != 0) {
			return r > 0 ? rows : -1;
		}
	}
	sysLogPrintf(LOG_WARNING, "SETUP.PADS: %s table reached file bounds offset=%llu size=%d -- disabling %ss", what,
			(unsigned long long)table, size, what);
	return -1;
}

} // namespace

extern "C" {

u8 *g_CoverCandidates;

// [SECTION] file checks

s32 setupPadFileContains(u64 offset, s32 size)
{
	const s32 filesize = s_fileSize();
	if (!s_file() || filesize <= 0 || size < 0) {
		return 0;
	}
	return offset <= (u64)filesize && (u64)size <= (u64)filesize - offset ? 1 : 0;
}

s32 setupPadFileListHasTerminator(u64 offset)
{
	if (offset % 4 != 0 || !setupPadFileContains(offset, 4)) {
		return 0;
	}
	for (u64 at = offset; setupPadFileContains(at, 4); at += 4) {
		if (s_readS32(at) < 0) {
			return 1;
		}
	}
	return 0;
}

// [SECTION] waypoints and waygroups

s32 setupPromoteWaypointOffsets(void)
{
	const s32 numpads = g_PadsFile->numpads;
	const u64 table = g_PadsFile->waypointsoffset;
	g_StageSetup.waypoints = nullptr;
	if (table == 0) {
		return 0; // the file has no waypoint table
	}
	const s32 rows = s_checkRows(table, "waypoint", [numpads](u64 at, s32 index) {
		const s32 padnum = s_readS32(at + offsetof(waypoint, padnum));
		if (padnum < 0) {
			return 1;
		}
		if (padnum >= numpads) {
			sysLogPrintf(LOG_WARNING,
					"SETUP.PADS: invalid waypoint padnum index=%d padnum=%d numpads=%d -- disabling waypoints", index,
					padnum, numpads);
			return -1;
		}
		const u64 list = s_readU64(at + offsetof(waypoint, neighbours));
		if (!setupPadFileListHasTerminator(list)) {
			sysLogPrintf(LOG_WARNING,
					"SETUP.PADS: invalid waypoint neighbours index=%d offset=%llu size=%d -- disabling waypoints", index,
					(unsigned long long)list, s_fileSize());
			return -1;
		}
		return 0;
	});
	if (rows < 0) {
		return 0;
	}
	waypoint *wps = (waypoint *)(s_file() + table);
	for (s32 i = 0; i < rows; i++) {
		wps[i].neighbours = (s32 *)(s_file() + s_readU64(table + (u64)i * kRowBytes + offsetof(waypoint, neighbours)));
	}
	g_StageSetup.waypoints = wps;
	return 1;
}

s32 setupPromoteWaygroupOffsets(void)
{
	const u64 table = g_PadsFile->waygroupsoffset;
	g_StageSetup.waygroups = nullptr;
	if (table == 0) {
		return 0; // the file has no waygroup table
	}
	const s32 rows = s_checkRows(table, "waygroup", [](u64 at, s32 index) {
		const u64 neighbours = s_readU64(at + offsetof(waygroup, neighbours));
		if (neighbours == 0) {
			return 1;
		}
		const u64 members = s_readU64(at + offsetof(waygroup, waypoints));
		if (!setupPadFileListHasTerminator(neighbours) || !setupPadFileListHasTerminator(members)) {
			sysLogPrintf(LOG_WARNING,
					"SETUP.PADS: invalid waygroup lists index=%d neighbours=%llu waypoints=%llu size=%d -- disabling waygroups",
					index, (unsigned long long)neighbours, (unsigned long long)members, s_fileSize());
			return -1;
		}
		return 0;
	});
	if (rows < 0) {
		return 0;
	}
	waygroup *groups = (waygroup *)(s_file() + table);
	for (s32 i = 0; i < rows; i++) {
		const u64 row = table + (u64)i * kRowBytes;
		groups[i].neighbours = (s32 *)(s_file() + s_readU64(row + offsetof(waygroup, neighbours)));
		groups[i].waypoints = (s32 *)(s_file() + s_readU64(row + offsetof(waygroup, waypoints)));
	}
	g_StageSetup.waygroups = groups;
	return 1;
}

/*
 * Route finding indexes the tables by the numbers in these lists, so a link
 * naming a waypoint or group outside its table disables waypoints (and with
 * them waygroups and random routes). Tables and lists may overlap in a
 * broken file, so promotion can overwrite an end row or a terminator: the
 * walk here is bounded by the file again and refuses what no longer ends.
 */
s32 setupCheckWaypointLinks(void)
{
	if (!g_StageSetup.waypoints) {
		return 1;
	}
	const u8 *file = s_file();
	auto bad = [](const char *what, s32 index, s64 link, s32 count) {
		sysLogPrintf(LOG_WARNING, "SETUP.PADS: invalid %s index=%d link=%lld count=%d -- disabling waypoints", what,
				index, (long long)link, count);
		g_StageSetup.waypoints = nullptr;
		g_StageSetup.waygroups = nullptr;
		return 0;
	};
	// Rows up to the end row, all inside the file; -1 when the end row is gone.
	auto rows = [&](const void *table, bool groups) {
		const u64 base = (u64)((const u8 *)table - file);
		for (s32 n = 0;; n++) {
			const u64 at = base + (u64)n * kRowBytes;
			if (!setupPadFileContains(at, kRowBytes)) {
				return -1;
			}
			if (groups ? s_readU64(at) == 0 : s_readS32(at) < 0) {
				return n;
			}
		}
	};
	const s32 numwps = rows(g_StageSetup.waypoints, false);
	if (numwps < 0) {
		return bad("waypoint table end", 0, -1, 0);
	}
	const s32 numgroups = g_StageSetup.waygroups ? rows(g_StageSetup.waygroups, true) : 0;
	if (numgroups < 0) {
		return bad("waygroup table end", 0, -1, 0);
	}
	const waypoint *wps = g_StageSetup.waypoints;
	const waygroup *groups = g_StageSetup.waygroups;
	// Every entry of a list below limit (masked), the list ended inside the file; else the bad entry (or -1).
	auto check = [&](const s32 *list, s32 limit, s32 mask, s64 *badlink) {
		const u8 *p = (const u8 *)list;
		if (p < file || !setupPadFileListHasTerminator((u64)(p - file))) {
			*badlink = -1;
			return false;
		}
		for (u64 at = (u64)(p - file);; at += 4) {
			const s32 v = s_readS32(at);
			if (v < 0) {
				return true;
			}
			if ((v & mask) >= limit) {
				*badlink = v;
				return false;
			}
		}
	};
	s64 link = 0;
	for (s32 i = 0; i < numwps; i++) {
		if (wps[i].padnum >= g_PadsFile->numpads) {
			return bad("waypoint padnum", i, wps[i].padnum, g_PadsFile->numpads);
		}
		if (!check(wps[i].neighbours, numwps, 0x3fff, &link)) {
			return bad("waypoint link", i, link, numwps);
		}
		if (groups && (wps[i].groupnum < 0 || wps[i].groupnum >= numgroups)) {
			return bad("waypoint group", i, wps[i].groupnum, numgroups);
		}
	}
	for (s32 i = 0; i < numgroups; i++) {
		if (!check(groups[i].neighbours, numgroups, 0x3fff, &link)) {
			return bad("waygroup link", i, link, numgroups);
		}
		if (!check(groups[i].waypoints, numwps, ~0, &link)) {
			return bad("waygroup member", i, link, numwps);
		}
	}
	return 1;
}

// [SECTION] cover

void coverAllocateSpecial(const u16 *specialcovernums, s32 count)
{
	g_SpecialCoverNums = (u16 *)mempAlloc(s_roundUp16((u32)count * 2u), MEMPOOL_STAGE);
	if (!g_SpecialCoverNums) {
		g_NumSpecialCovers = 0;
		return;
	}
	for (s32 i = 0; i < count; i++) {
		g_SpecialCoverNums[i] = specialcovernums[i];
	}
	g_NumSpecialCovers = (u16)count;
}

void setupPrepareCover(void)
{
	const s32 numcovers = coverGetCount();
	g_NumSpecialCovers = 0;
	g_SpecialCoverNums = nullptr;
	g_CoverFlags = (u16 *)mempAlloc(s_roundUp16((u32)numcovers * 2u), MEMPOOL_STAGE);
	g_CoverRooms = (s32 *)mempAlloc(s_roundUp16((u32)numcovers * 4u), MEMPOOL_STAGE);
	u8 *candidates = (u8 *)mempAlloc((u32)numcovers * 16u, MEMPOOL_STAGE);
	if (!g_CoverFlags || !g_CoverRooms || !candidates) {
		return;
	}
	g_CoverCandidates = candidates;

	static u16 special[kMaxSpecialCovers];
	s32 numspecial = 0;
	bool toomany = false;

	for (s32 i = 0; i < numcovers; i++) {
		g_CoverFlags[i] = 0;
		g_CoverRooms[i] = -1;
		cover c;
		if (!coverUnpack(i, &c)) {
			continue;
		}
		coord look;
		memcpy(&look, c.look, sizeof(look));
		if (look.x == 0.0f && look.y == 0.0f && look.z == 0.0f) {
			continue;
		}
		const bool isspecial = coverIsSpecial(&c) != 0;
		if (isspecial) {
			if (numspecial < kMaxSpecialCovers) {
				special[numspecial++] = (u16)i;
			} else if (!toomany) {
				toomany = true;
				sysLogPrintf(LOG_WARNING, "SETUP.PADS: more than %d special covers -- keeping the first %d",
						kMaxSpecialCovers, kMaxSpecialCovers);
			}
		}
		if (look.x == 1.0f && look.y == 1.0f && look.z == 1.0f) {
			g_CoverFlags[i] |= 0x10;
		} else if (!isspecial) {
			look.y = 0.0f;
			guNormalize(&look.x, &look.y, &look.z);
			memcpy(c.look, &look, sizeof(look));
		}

		coord pos;
		memcpy(&pos, c.pos, sizeof(pos));
		RoomNum rooms[kMaxRooms + 1];
		const s32 room = s_roomsAt(&pos, rooms);
		g_CoverRooms[i] = room;
		if (room < 0) {
			g_CoverFlags[i] |= 0x04;
			continue;
		}
		if (g_CoverFlags[i] & 0x10) {
			continue;
		}
		coord aim = {{{pos.x + look.x * 600.0f, pos.y, pos.z + look.z * 600.0f}}};
		RoomNum aimrooms[kMaxRooms + 1];
		s32 aimroom = s_roomsAt(&aim, aimrooms);
		if (aimroom < 0) {
			// An aim point in no room is judged with the cover's own rooms.
			const s32 floor = cdFindFloorRoomAtPos(&aim, rooms);
			aimroom = floor > 0 ? floor : rooms[0];
		}
		g_CoverFlags[i] |= aimroom == room ? 0x04 : 0x08;
	}
	coverAllocateSpecial(special, numspecial);
}

// [SECTION] preparation

void setupPreparePads(void)
{
	padsSetFile(g_StageSetup.padfiledata, (u32)(s_fileSize() > 0 ? s_fileSize() : 0));
	padSetWideOffsets(nullptr);
	g_StageSetup.waypoints = nullptr;
	g_StageSetup.waygroups = nullptr;
	g_StageSetup.cover = nullptr;
	padsfileheader *h = g_PadsFile;
	if (!h) {
		sysLogPrintf(LOG_WARNING, "SETUP.PADS: pads file too small or its pad count invalid size=%d -- no pads",
				s_fileSize());
		return;
	}

	s32 widecount = 0;
	const u32 *wide = scenarioSourcePadsGetWideOffsets(g_StageSetup.padfiledata, &widecount);
	if (wide && widecount != h->numpads) {
		sysLogPrintf(LOG_WARNING,
				"SETUP.PADS: source wide pad offset count mismatch count=%d numpads=%d -- using legacy offsets",
				widecount, h->numpads);
		wide = nullptr;
	}
	padSetWideOffsets((u32 *)wide);

	for (s32 i = 0; i < h->numpads; i++) {
		const u32 offset = padGetPackedOffset(i);
		if (!setupPadFileContains(offset, 4) || offset < PADSFILE_HEADER_BYTES) {
			continue;
		}
		pad p;
		padUnpack(i, PADFIELD_POS | PADFIELD_BBOX, &p);
		u32 header;
		memcpy(&header, s_file() + offset, 4);
		if (header & kHeaderComputeRoom) {
			RoomNum rooms[kMaxRooms + 1];
			const s32 room = s_roomsAt(&p.pos, rooms);
			if (room >= 0) {
				header = (header & ~0x3ff0u) | (((u32)room & 0x3ffu) << 4);
				memcpy(s_file() + offset, &header, 4);
			}
		}
		if (header & kHeaderBbox) {
			padCopyBboxFromPad(i, &p);
		}
	}

	if (setupPromoteWaypointOffsets()) {
		setupPromoteWaygroupOffsets();
	}

	const u64 covers = h->coversoffset;
	if (h->numcovers > 0 && covers != 0 && h->numcovers <= kMaxCovers && covers % 4 == 0
			&& setupPadFileContains(covers, h->numcovers * 28)) {
		g_CoverDefinitions = (coverdefinition *)(s_file() + covers);
		g_StageSetup.cover = g_CoverDefinitions;
		setupPrepareCover();
	} else {
		g_CoverDefinitions = nullptr;
		g_CoverFlags = nullptr;
		g_CoverRooms = nullptr;
		g_CoverCandidates = nullptr;
		g_NumSpecialCovers = 0;
		g_SpecialCoverNums = nullptr;
		if (h->numcovers != 0 || covers != 0) {
			sysLogPrintf(LOG_WARNING,
					"SETUP.PADS: invalid cover table numcovers=%d offset=%llu size=%d -- disabling cover", h->numcovers,
					(unsigned long long)covers, s_fileSize());
		}
	}
	// Last, once nothing more is written into the file (covers may share its bytes in a broken one).
	setupCheckWaypointLinks();
}

} // extern "C"
