/*
 * Pads-file preparation and waypoints sorted by room, on the fixture stage
 * world (rooms 1..5 along x, each 1000 wide) with pads files from the pad
 * fixture's builder.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include "game/pad.h"
#include "game/setup.h"
#include "game/setup_pads.h"
#include "lib/libsvc.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "pad_fixture.h"
#include "../world/stage_world_env.h"

using qvtest::CoverRecord;
using qvtest::PadFileBuilder;
using qvtest::PadRecord;
using qvtest::WaygroupRecord;
using qvtest::WaypointRecord;

namespace {

// Bit 13 of a pad header, the top bit of the ten-bit room field at bits 4 to 13. A pad carrying it
// has its room looked up from its position while the pads are prepared, and the bit goes away with
// the old room number.
constexpr u32 kComputeRoom = 0x2000;
// Pad flags start at bit 14 of the header, so flag 0x2000 lands on bit 27. A waypoint on such a
// pad is listed under its room but left out of the room's count.
constexpr u32 kNoCountFlag = 0x2000u << 14;

// Builds a pad on the x axis at height 100. The extra bits are ORed over the whole header and can
// reach the room field, so a caller that brings its own room bits passes room 0. Room n spans x
// from (n - 1) * 1000 to n * 1000: x = 1500 lies in room 2.
PadRecord padIn(s32 room, f32 x, u32 extra = 0)
{
	PadRecord p;
	p.header = ((u32)room << 4) | extra;
	p.pos = {x, 100, 0};
	return p;
}

// Reads a header from the file bytes themselves, so it shows what preparation wrote back in place.
// The table of 16-bit pad offsets starts at byte 32, which puts pad 1's entry at byte 34. Copying
// with memcpy keeps both reads valid at any alignment.
u32 headerOf(const std::vector<u8> &file, s32 padnum)
{
	u16 off;
	memcpy(&off, &file[32 + 2 * padnum], 2);
	u32 h;
	memcpy(&h, &file[off], 4);
	return h;
}

// The globals point into the bytes of file, so the vector must stay alive and must not be resized
// between preparing a pads file and the last look at g_StageSetup.
class SetupPadsTest : public ::testing::Test {
protected:
	StageWorldEnv env;
	std::vector<u8> file;

	void prepare(const PadFileBuilder &b)
	{
		file = b.build();
		prepareBytes();
	}

	// Prepares whatever bytes file holds now, which lets a case damage a built file first. The
	// size has to be set before setupPreparePads, because the bounds checks measure offsets
	// against it.
	void prepareBytes()
	{
		g_StageSetup = {};
		g_StageSetup.padfiledata = file.data();
		setupSetPadFileDataSize((s32)file.size());
		setupPreparePads();
	}

	// Runs while file and env still exist, so the globals let go of the buffers before these are
	// destroyed.
	void TearDown() override
	{
		padsSetFile(nullptr, 0);
		g_StageSetup = {};
		g_Vars.waypointnums = nullptr;
	}
};

TEST_F(SetupPadsTest, MarkedPadGetsItsFloorRoomInBitsFourToThirteen)
{
	PadFileBuilder b;
	// Lift 5, packed position, up along x, a stored box and a pad flag: all kept.
	const u32 keep = 0x5u | (1u << 14) | (1u << 15) | (1u << 23) | kNoCountFlag;
	// The room field starts as 0x2000 | 0x70 and must end as 0x20: x = 1500 is in room 2, and both
	// the mark and the stale room 7 have to disappear while the bits around the field survive.
	PadRecord p = padIn(0, 1500, keep | kComputeRoom | (7u << 4));
	p.bbox = {-10, 10, 0, 20, -10, 10};
	// The second pad lies at x = 99999, far beyond the end of room 5 at 5000, so the lookup finds
	// nothing.
	b.pads = {p, padIn(0, 99999, kComputeRoom | (3u << 4))};
	prepare(b);
	EXPECT_EQ(headerOf(file, 0), keep | (2u << 4));
	// No room at its position: the header stays as it was.
	EXPECT_EQ(headerOf(file, 1), kComputeRoom | (3u << 4));
	// Unpacking through the game's own reader checks that the rewritten header still describes the
	// stored data, since the flag bits decide how the bytes behind it are read.
	pad out;
	padUnpack(0, PADFIELD_ROOM | PADFIELD_BBOX, &out);
	EXPECT_EQ(out.room, 2);
	EXPECT_FLOAT_EQ(out.bbox.xmax, 10);
}

TEST_F(SetupPadsTest, WaypointsAndGroupsBecomePointersIntoTheFile)
{
	PadFileBuilder b;
	b.pads = {padIn(1, 500), padIn(2, 1500)};
	// A waypoint record is pad number, neighbour list and group number; a waygroup record is
	// neighbour groups and member waypoints.
	b.waypoints = {{0, {1}, 0}, {1, {0}, 0}};
	b.waygroups = {{{}, {0, 1}}};
	prepare(b);
	ASSERT_NE(g_StageSetup.waypoints, nullptr);
	ASSERT_NE(g_StageSetup.waygroups, nullptr);
	EXPECT_EQ(g_StageSetup.waypoints[0].neighbours[0], 1);
	EXPECT_EQ(g_StageSetup.waypoints[0].neighbours[1], -1);
	// Row 2 is the terminating row behind the two waypoints, marked by pad number -1. The waygroup
	// table ends with a null neighbour list instead.
	EXPECT_EQ(g_StageSetup.waypoints[2].padnum, -1);
	EXPECT_EQ(g_StageSetup.waygroups[0].waypoints[1], 1);
	EXPECT_EQ(g_StageSetup.waygroups[1].neighbours, nullptr);
	// The file stores offsets and preparation turns them into addresses in the same buffer. The
	// two bounds tell such an address from a leftover offset or a pointer to a copy.
	EXPECT_GE((u8 *)g_StageSetup.waypoints[1].neighbours, file.data());
	EXPECT_LT((u8 *)g_StageSetup.waypoints[1].neighbours, file.data() + file.size());
}

TEST_F(SetupPadsTest, WaypointTableEndingTheFileDisablesWaypointsAndWaygroups)
{
	PadFileBuilder b;
	b.pads = {padIn(1, 500), padIn(1, 600)};
	b.waypoints = {{0, {1}, 0}, {1, {0}, 0}};
	// Leaves out the terminating row, so a walk over the table has nothing to stop it before the
	// last byte of the file.
	b.waypointEnd = false;
	LogMark mark;
	prepare(b);
	// Two rows of 24 bytes reach exactly to the end of the file. If the builder placed anything
	// behind them, the walk would read that instead and the case would prove nothing.
	ASSERT_EQ(b.waypointsAt + 48, file.size());
	EXPECT_EQ(g_StageSetup.waypoints, nullptr);
	EXPECT_EQ(g_StageSetup.waygroups, nullptr);
	EXPECT_EQ(mark.count("SETUP.PADS: waypoint table reached file bounds offset="), 1u);
	// Sorting must cope with the missing table: it leaves the list null and the random routes off.
	setupLoadWaypoints();
	EXPECT_EQ(g_Vars.waypointnums, nullptr);
	EXPECT_EQ(g_Vars.padrandomroutes, 0u);
}

/* Each bad table: the line it gives and what stays enabled. */
TEST_F(SetupPadsTest, BadTablesDisableWhatTheyConcern)
{
	struct Case {
		const char *name;
		std::vector<WaypointRecord> wps;
		std::vector<WaygroupRecord> groups;
		const char *line;
		bool waypointsKept;
	};
	// The numbers sit at or just past the limits: valid links run from 0 to count - 1, so link 2
	// with count 2 is already refused. In the third row the flag bit 0x4000 is set beside link 5,
	// which is still too large for a table of one once the flag is taken off.
	const std::vector<Case> cases = {
		{"padnum past numpads", {{0, {}, 0}, {7, {}, 0}}, {}, "SETUP.PADS: invalid waypoint padnum index=1 padnum=7 numpads=2", false},
		{"link past the table", {{0, {1}, 0}, {1, {2}, 0}}, {{{}, {0, 1}}}, "SETUP.PADS: invalid waypoint link index=1 link=2 count=2", false},
		{"link with flag bits past the table", {{0, {0x4000 | 5}, 0}}, {{{}, {0}}}, "SETUP.PADS: invalid waypoint link index=0", false},
		{"group past the groups", {{0, {}, 0}, {1, {}, 3}}, {{{}, {0}}}, "SETUP.PADS: invalid waypoint group index=1 link=3 count=1", false},
		{"group link past the groups", {{0, {}, 0}}, {{{1}, {0}}}, "SETUP.PADS: invalid waygroup link index=0 link=1 count=1", false},
		{"group member past the waypoints", {{0, {}, 0}}, {{{}, {0, 4}}}, "SETUP.PADS: invalid waygroup member index=0 link=4 count=1", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		PadFileBuilder b;
		// Two pads make 0 and 1 the valid pad numbers, which is the numpads=2 in the first
		// expected line.
		b.pads = {padIn(1, 500), padIn(1, 600)};
		b.waypoints = c.wps;
		b.waygroups = c.groups;
		LogMark mark;
		prepare(b);
		EXPECT_EQ(mark.count(c.line), 1u);
		EXPECT_EQ(g_StageSetup.waypoints != nullptr, c.waypointsKept);
		// The groups name waypoints by index, so they go whenever the waypoints are refused, and
		// also when the fault is in the groups alone.
		EXPECT_EQ(g_StageSetup.waygroups, nullptr);
	}
}

TEST_F(SetupPadsTest, RowsAndListsOutsideTheFileAreRefused)
{
	PadFileBuilder b;
	b.pads = {padIn(1, 500)};
	b.waypoints = {{0, {}, 0}};
	b.waygroups = {{{}, {0}}};
	file = b.build();
	// Preparation writes headers and pointers into the buffer, so an untouched copy is kept and
	// every case starts from it.
	const std::vector<u8> good = file;
	// One damaged 8-byte field: where it lies in the file, the value put there and the log line
	// expected. Bytes 8 and 16 of the header hold the waypoint and waygroup table offsets; byte 8
	// of a row holds its list offset.
	struct Case {
		size_t at;
		u64 value;
		const char *line;
	};
	// 2 to the power 40 has zeros in its low 32 bits, so a check that cut the offset to 32 bits
	// would take it for 0 and let it pass.
	const u64 far = 1ull << 40;
	const std::vector<Case> cases = {
		{8, far, "SETUP.PADS: invalid waypoint table offset="},
		{8, b.waypointsAt + 4, "SETUP.PADS: invalid waypoint table offset="},
		{b.waypointsAt + 8, far, "SETUP.PADS: invalid waypoint neighbours index=0"},
		{b.waypointsAt + 8, 2, "SETUP.PADS: invalid waypoint neighbours index=0"},
		{16, far, "SETUP.PADS: invalid waygroup table offset="},
		{b.waygroupsAt + 8, far, "SETUP.PADS: invalid waygroup lists index=0"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.line);
		file = good;
		memcpy(&file[c.at], &c.value, 8);
		LogMark mark;
		prepareBytes();
		EXPECT_EQ(mark.count(c.line), 1u);
		EXPECT_EQ(g_StageSetup.waygroups, nullptr);
	}
}

TEST_F(SetupPadsTest, ListChecksStayInsideTheFile)
{
	PadFileBuilder b;
	b.pads = {padIn(1, 500)};
	file = b.build();
	// Only the pointer and the size are set here; the helpers are asked about raw offsets and need
	// no prepared tables.
	g_StageSetup.padfiledata = file.data();
	setupSetPadFileDataSize((s32)file.size());
	EXPECT_TRUE(setupPadFileContains(0, (s32)file.size()));
	// The range has the right length but starts one byte late, so it ends one byte past the file.
	EXPECT_FALSE(setupPadFileContains(1, (s32)file.size()));
	EXPECT_FALSE(setupPadFileContains(0, -1));
	// ~0 + 8 wraps round to 7, which a plain comparison of the sum with the size would accept.
	EXPECT_FALSE(setupPadFileContains(~0ull, 8));
	const s32 minus = -1;
	// Puts a -1 into the last four bytes, so a list starting there ends exactly with the file. Two
	// bytes further on there is no room for a whole entry, and at the file's end there is nothing
	// to read.
	memcpy(&file[file.size() - 4], &minus, 4);
	EXPECT_TRUE(setupPadFileListHasTerminator(file.size() - 4));
	EXPECT_FALSE(setupPadFileListHasTerminator(file.size() - 2));
	EXPECT_FALSE(setupPadFileListHasTerminator(file.size()));
	setupSetPadFileDataSize(0);
	// With size 0 no file counts as loaded, so even an empty range at offset 0 is refused.
	EXPECT_FALSE(setupPadFileContains(0, 0));
}

TEST_F(SetupPadsTest, WaypointsInOneRoomGoByPadNumberAndFlaggedOnesAreNotCounted)
{
	PadFileBuilder b;
	// Pads 0..4: room 3, room 1, room 3 (flagged), room 3, room 1.
	b.pads = {padIn(3, 2500), padIn(1, 500), padIn(3, 2600, kNoCountFlag), padIn(3, 2700), padIn(1, 600)};
	// Table order: pad 3, pad 0, pad 2, pad 4, pad 1.
	b.waypoints = {{3, {}, 0}, {0, {}, 0}, {2, {}, 0}, {4, {}, 0}, {1, {}, 0}};
	prepare(b);
	setupLoadWaypoints();
	ASSERT_NE(g_Vars.waypointnums, nullptr);
	std::vector<s32> pads;
	for (s32 k = 0; k < 5; k++) {
		// waypointnums holds waypoint indexes, here 4, 3, 1, 2, 0; going through the table turns
		// them into the pad numbers that decide the order.
		pads.push_back(g_StageSetup.waypoints[g_Vars.waypointnums[k]].padnum);
	}
	// Room 3 in table order: 3, then 0 before it, then 2 (flagged) before 3, whose pad number is higher.
	EXPECT_EQ(pads, (std::vector<s32>{1, 4, 0, 2, 3}));
	// firstwaypoint is a position in waypointnums: room 1 takes places 0 and 1, and room 3 starts
	// at 2.
	EXPECT_EQ(g_Rooms[1].firstwaypoint, 0);
	EXPECT_EQ(g_Rooms[1].numwaypoints, 2);
	EXPECT_EQ(g_Rooms[3].firstwaypoint, 2);
	EXPECT_EQ(g_Rooms[3].numwaypoints, 2); // the flagged one has a place but no count
	EXPECT_EQ(g_Rooms[2].numwaypoints, 0);
	EXPECT_EQ(g_Vars.padrandomroutes, 1u);
}

/* The scan of the list so far, as the order is defined. */
std::vector<s16> insertionOrder(const std::vector<s32> &rooms, const std::vector<s32> &padnums, const std::vector<bool> &flagged)
{
	std::vector<s16> out;
	for (size_t i = 0; i < rooms.size(); i++) {
		size_t j = 0;
		for (; j < out.size(); j++) {
			const size_t o = (size_t)out[j];
			// A waypoint goes before the first entry of a higher room, or of its own room when
			// that entry is flagged or has a higher pad number. Only the entry's flag is asked, so
			// arrival matters: pad 9 arriving after flagged pad 2 goes in front of it, while
			// flagged pad 2 arriving after pad 9 also goes in front. Equal unflagged pads keep
			// their table order.
			if (rooms[i] < rooms[o] || (rooms[i] == rooms[o] && (flagged[o] || padnums[i] < padnums[o]))) {
				break;
			}
		}
		out.insert(out.begin() + (ptrdiff_t)j, (s16)i);
	}
	return out;
}

TEST_F(SetupPadsTest, SortedOrderMatchesTheInsertionScan)
{
	// A fixed seed with plain remainders gives the same tables on every run, so a failing round
	// can be repeated.
	std::mt19937 rng(48);
	for (int round = 0; round < 20; round++) {
		SCOPED_TRACE(round);
		PadFileBuilder b;
		const int numpads = 40;
		std::vector<s32> padRoom;
		std::vector<bool> padFlag;
		for (int i = 0; i < numpads; i++) {
			const s32 room = (s32)(rng() % 4) + 1;
			const bool flag = rng() % 4 == 0;
			padRoom.push_back(room);
			padFlag.push_back(flag);
			// The x value is the middle of the room, for example 2500 for room 3, so header and
			// position agree.
			b.pads.push_back(padIn(room, 1000.0f * (f32)room - 500, flag ? kNoCountFlag : 0));
		}
		std::vector<s32> rooms, padnums;
		std::vector<bool> flagged;
		// 120 waypoints on 40 pads must repeat pad numbers, which exercises the order of equal
		// entries.
		for (int i = 0; i < 120; i++) {
			const s32 padnum = (s32)(rng() % numpads);
			b.waypoints.push_back({padnum, {}, 0});
			rooms.push_back(padRoom[(size_t)padnum]);
			padnums.push_back(padnum);
			flagged.push_back(padFlag[(size_t)padnum]);
		}
		prepare(b);
		setupLoadWaypoints();
		ASSERT_NE(g_Vars.waypointnums, nullptr);
		const std::vector<s16> got(g_Vars.waypointnums, g_Vars.waypointnums + 120);
		EXPECT_EQ(got, insertionOrder(rooms, padnums, flagged));
	}
}

TEST_F(SetupPadsTest, SortedOrderMatchesTheInsertionScanForEveryShapeOfTable)
{
	// Pads in rooms 1..rooms (pad i in room 1 + i % rooms), flagged one in flagEvery (0: none); waypoints name
	// pads at random, rising, falling, in runs or only among the last hundred (few waypoints on high pad numbers).
	// The rows run one after another, the largest table before smaller ones: what a table leaves in the working
	// arrays kept between stages must not reach the next.
	enum Order { Random, Rising, Falling, Runs, High };
	struct Row {
		const char *name;
		s32 rooms, numpads, flagEvery, waypoints;
		Order order;
	} rows[] = {
		{"none flagged", 3, 50, 0, 300, Random},
		{"all flagged", 2, 50, 1, 300, Random},
		{"one room, most flagged", 1, 30, 2, 400, Random},
		{"one room, few flagged, rising pads", 1, 400, 13, 400, Rising},
		{"one room, falling pads", 1, 400, 5, 400, Falling},
		{"runs of one pad", 2, 20, 3, 300, Runs},
		{"many rooms", 60, 600, 4, 2000, Random},
		{"a few waypoints on high pad numbers", 3, 1200, 3, 12, High},
		{"one waypoint", 1, 5, 2, 1, Random},
	};
	std::mt19937 rng(1174);
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		PadFileBuilder b;
		std::vector<bool> padFlag;
		for (s32 i = 0; i < row.numpads; i++) {
			const s32 room = 1 + i % row.rooms;
			// The first condition keeps the remainder from dividing by zero. With flagEvery 1 the
			// remainder is always 0 and every pad is flagged.
			const bool flag = row.flagEvery > 0 && (s32)(rng() % (u32)row.flagEvery) == 0;
			padFlag.push_back(flag);
			b.pads.push_back(padIn(room, 1000.0f * (f32)room - 500, flag ? kNoCountFlag : 0));
		}
		std::vector<s32> rooms, padnums;
		std::vector<bool> flagged;
		for (s32 i = 0; i < row.waypoints; i++) {
			// Runs gives nine waypoints in a row the same pad and starts again at pad 0 after 20
			// pads, at waypoint 180. High stays within pads 1100 to 1199 of the 1200.
			const s32 padnum = row.order == Rising ? i % row.numpads
					: row.order == Falling  ? row.numpads - 1 - i % row.numpads
					: row.order == Runs     ? (i / 9) % row.numpads
					: row.order == High     ? row.numpads - 1 - (s32)(rng() % 100)
											: (s32)(rng() % (u32)row.numpads);
			b.waypoints.push_back({padnum, {}, 0});
			// Must use the same formula as the pads above, or the expected order is built on other
			// rooms than the file holds.
			rooms.push_back(1 + padnum % row.rooms);
			padnums.push_back(padnum);
			flagged.push_back(padFlag[(size_t)padnum]);
		}
		prepare(b);
		setupLoadWaypoints();
		ASSERT_NE(g_Vars.waypointnums, nullptr);
		const std::vector<s16> got(g_Vars.waypointnums, g_Vars.waypointnums + row.waypoints);
		const std::vector<s16> want = insertionOrder(rooms, padnums, flagged);
		EXPECT_EQ(got, want);
		// Each room of the stage: where its run starts and how many unflagged waypoints it has.
		for (s32 r = 1; r < g_Vars.roomcount; r++) {
			// A room without waypoints is expected to report start 0, so firstAt keeps that value
			// when nothing is found.
			s32 firstAt = 0, unflagged = 0;
			bool seen = false;
			for (s32 k = 0; k < row.waypoints; k++) {
				if (rooms[(size_t)want[(size_t)k]] == r) {
					firstAt = seen ? firstAt : k;
					seen = true;
					unflagged += !flagged[(size_t)want[(size_t)k]];
				}
			}
			EXPECT_EQ(firstAt, g_Rooms[r].firstwaypoint) << "room " << r;
			// The room's count stops at 255. The row with 400 waypoints in one room and about one
			// in 13 flagged has some 370 to count and must read 255.
			EXPECT_EQ(std::min(unflagged, 255), g_Rooms[r].numwaypoints) << "room " << r;
		}
	}
}

TEST_F(SetupPadsTest, CoverIsClassifiedAgainstItsRoomsAndAimPoint)
{
	PadFileBuilder b;
	b.pads = {padIn(1, 500)};
	b.covers = {
		{{500, 100, 0}, {1, 1, 1}, 0},      // faces (1, 1, 1): kept, flag 0x10 and its room
		{{100, 100, 0}, {0, 0, 2}, 0},      // aims 600 along z inside room 1: 0x04
		{{900, 100, 0}, {3, 5, 0}, 0},      // aims along x into room 2: 0x08, look flattened
		{{99999, 100, 0}, {1, 0, 0}, 0},    // in no room: 0x04, room -1
		{{500, 100, 0}, {0, 0, 0}, 0},      // no look: left alone
		{{1500, 100, 0}, {2, 0, 0}, 0x20},  // special: on the special list, look kept
	};
	prepare(b);
	ASSERT_NE(g_CoverFlags, nullptr);
	EXPECT_EQ(g_CoverFlags[0], 0x10);
	EXPECT_EQ(g_CoverRooms[0], 1);
	EXPECT_FLOAT_EQ(g_CoverDefinitions[0].look.y, 1.0f);
	EXPECT_EQ(g_CoverFlags[1], 0x04);
	// The look (3, 5, 0) loses its height and is scaled to (1, 0, 0). From x = 900 the aim point
	// 600 further on is x = 1500, in room 2 and not in the cover's own room.
	EXPECT_EQ(g_CoverFlags[2], 0x08);
	EXPECT_FLOAT_EQ(g_CoverDefinitions[2].look.x, 1.0f);
	EXPECT_FLOAT_EQ(g_CoverDefinitions[2].look.y, 0.0f);
	EXPECT_EQ(g_CoverFlags[3], 0x04);
	EXPECT_EQ(g_CoverRooms[3], -1);
	EXPECT_EQ(g_CoverFlags[4], 0);
	EXPECT_EQ(g_NumSpecialCovers, 1);
	EXPECT_EQ(g_SpecialCoverNums[0], 5);
	// A special cover keeps the look from the file, so the length stays 2 where an ordinary one
	// would be scaled to 1.
	EXPECT_FLOAT_EQ(g_CoverDefinitions[5].look.x, 2.0f);
	EXPECT_EQ(g_CoverRooms[5], 2);
	EXPECT_EQ(g_StageSetup.cover, (void *)g_CoverDefinitions);
}

TEST_F(SetupPadsTest, CoverAimingOutOfAllRoomsIsJudgedByItsOwnRooms)
{
	PadFileBuilder b;
	b.pads = {padIn(1, 500)};
	b.covers = {{{500, 100, 0}, {0, 0, 1}, 0}}; // aim point z = 600: outside every room
	prepare(b);
	EXPECT_EQ(g_CoverRooms[0], 1);
	// The flag is the one given to a cover that aims within its own room, since no other room was
	// found to compare with.
	EXPECT_EQ(g_CoverFlags[0], 0x04);
}

TEST_F(SetupPadsTest, TooManyCoversDisableCover)
{
	PadFileBuilder b;
	b.pads = {padIn(1, 500)};
	b.covers.assign(8193, CoverRecord{{500, 100, 0}, {1, 0, 0}, 0});
	LogMark mark;
	prepare(b);
	EXPECT_EQ(mark.count("SETUP.PADS: invalid cover table numcovers=8193 offset="), 1u);
	EXPECT_EQ(g_StageSetup.cover, nullptr);
	EXPECT_EQ(g_CoverDefinitions, nullptr);
	// Nothing is unpacked into c: the call has to notice the missing table and return 0, although
	// the file does hold a cover 0.
	cover c;
	EXPECT_EQ(coverUnpack(0, &c), 0);
}

TEST_F(SetupPadsTest, SpecialCoverListKeepsTheFirst1024WithOneWarning)
{
	PadFileBuilder b;
	b.pads = {padIn(1, 500)};
	// Flag 0x40 marks a special cover just as 0x20 does above. Six of the 1030 do not fit the
	// list.
	b.covers.assign(1030, CoverRecord{{500, 100, 0}, {1, 0, 0}, 0x40});
	LogMark mark;
	prepare(b);
	EXPECT_EQ(g_NumSpecialCovers, 1024);
	// The last place holds cover 1023, so the list kept the earliest covers and dropped 1024 to
	// 1029.
	EXPECT_EQ(g_SpecialCoverNums[1023], 1023);
	EXPECT_EQ(mark.count("SETUP.PADS: more than 1024 special covers"), 1u);
}

} // namespace
