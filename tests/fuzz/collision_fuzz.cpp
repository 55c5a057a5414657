// Feeds arbitrary bytes to the room collision as a stage's tile block (room
// offsets checked and locators rewritten by the stage loader hook) and as a
// prop's geometry list (walked as it stands), and runs every kind of query.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "game/tiles.h"
#include "lib/collision.h"
#include "lib/vars.h"

static coord at(f32 x, f32 y, f32 z)
{
	coord c;
	c.x = x;
	c.y = y;
	c.z = z;
	return c;
}

// Runs each room query once from a, with b as the far end of the moves and lines. Results are
// discarded: what counts is that the walks over the room data finish within bounds.
static void queryRooms(const RoomNum *rooms, const coord &a, const coord &b)
{
	u16 col;
	u8 type;
	u16 flags;
	RoomNum floorroom;
	s32 inlift;
	prop *lift;
	f32 y;
	coord n;
	// One entry more than the limit of 20 passed to both collectors.
	collision c[21];

	cdFindFloorYColourTypeAtPos(&a, rooms, &col, &type);
	cdFindCeilingRoomYColourFlagsNormalAtPos(&a, rooms, &y, &col, &flags, &n);
	cdFindGroundInfoAtCyl(&a, 30, rooms, &col, &type, &flags, &floorroom, &inlift, &lift);
	cdFindLadder(&a, 30, 50, -50, rooms, 0x40, &n);
	cdTestVolume(&a, 30, rooms, CDTYPE_BG, 1, 50, -50);
	cdExamCylMove01(&a, &b, 30, rooms, CDTYPE_BG, 0, 0, 0);
	cdExamCylMove02(&a, &b, 30, rooms, CDTYPE_BG, 1, 50, -50);
	cdCollectGeoForCyl(&a, 500, rooms, CDTYPE_BG, 0xffff, 0, 0, 0, c, 20);
	collision *chosen;
	// Reads the list just collected, so it has to run before the next collector reuses c.
	cdFindGroundFromList(c, &a, &chosen, 0);
	cdCollectGeoForCylMove(&a, 500, rooms, CDTYPE_BG, 0xffff, 1, 100, -100, c, 20);
	cdTestAToB(&a, &b, rooms, CDTYPE_BG, 0xffff, 1, 1, 0, 0);
	cdExamAToB(&a, &b, rooms, CDTYPE_BG, 0xffff, 1, 1, 0, 0);
	cdExamAToB(&a, &b, rooms, CDTYPE_BG, 0xffff, 0, 1, 20, -20);
	RoomNum end[8];
	cdExamCylMove08(&a, rooms, &b, end, 30, CDTYPE_BG, 1, 20, -20);

	geoblock block = {};
	block.header.type = GEOTYPE_BLOCK;
	// The four corners form an 80 by 80 square centred on a. For a = (50, 10, 50), x and z run
	// from 10 to 90 and y from -40 to 60.
	block.header.numvertices = 4;
	block.ymin = a.y - 50;
	block.ymax = a.y + 50;
	const f32 outline[4][2] = {{a.x - 40, a.z - 40}, {a.x + 40, a.z - 40}, {a.x + 40, a.z + 40}, {a.x - 40, a.z + 40}};
	memcpy(block.vertices, outline, sizeof(outline));
	cdTestBlockOverlapsAnyProp(&block, rooms, CDTYPE_BG);
	cd0002f02c(&block, rooms, CDTYPE_BG);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static std::vector<u64> buffer;
	// Rounds up to whole 64-bit words, which aligns the block and leaves 1 to 8 zero bytes after
	// the input: 16 bytes get 3 words, or 24 bytes. Empty input still has one word to point at.
	buffer.assign(size / 8 + 1, 0);
	u8 *bytes = reinterpret_cast<u8 *>(buffer.data());
	memcpy(bytes, data, size);

	g_Vars.roomcount = 0;
	g_Vars.maxprops = 0;
	g_Vars.props = NULL;
	// The parity of the input's length picks the slope setting, so no input byte is spent on it.
	g_Vars.enableslopes = size & 1;

	// The second pair is a straight drop, and the third has equal ends, giving a move of zero
	// length.
	const coord probes[][2] = {
		{at(50, 10, 50), at(400, 10, -300)},
		{at(-100, 200, 30), at(-100, -200, 30)},
		{at(0, 0, 0), at(0, 0, 0)},
		{at(1000, 50, 1000), at(-1000, 50, -1000)},
	};

	// As a stage's tile block.
	g_TileFileData = bytes;
	g_TileFileSize = (u32)size;
	stageParseTiles();

	RoomNum rooms[6];
	s32 n = 0;
	for (s32 r = 0; r < g_TileNumRooms && n < 4; r++) {
		rooms[n++] = (RoomNum)r;
	}
	// Added whatever the block declares. With four rooms before it and the -1 terminator after it,
	// the array of six is exactly full.
	rooms[n++] = 9999;
	rooms[n] = -1;

	for (const auto &p : probes) {
		queryRooms(rooms, p[0], p[1]);
	}

	// As a prop's list, walked as it stands: locators are not rewritten.
	memcpy(bytes, data, size);
	u8 *start = bytes;
	// Rounds down to an even length, so 7 bytes give a list of 6.
	u8 *end = bytes + (size & ~(size_t)1);
	for (const auto &p : probes) {
		// The full difference, not a unit vector: the first pair gives (350, 0, -350).
		coord dir = at(p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z);
		f32 best = 4294967296.0f;
		coord hit, e1, e2;
		geo *g = NULL;
		s32 room;
		f32 y = CD_NOFLOOR;
		collision c[9];
		s32 count = 0;

		cdTestAToBGeolist(start, end, &p[0], &p[1], &dir, 0xffff, 0, 1, 30, -30);
		cdExamAToBGeolist(start, end, &p[0], &p[1], &dir, 0xffff, 1, 1, 0, 0, &best, &hit, &e1, &e2, &g, 0);
		cd00026a04(&p[0], start, end, 0xffff, 0, &g, &room, &y, 0);
		cdCollectGeoForCylFromList(&p[0], 300, start, end, 0xffff, 1, 50, -50, NULL, c, 8, &count, 0);
		// The next collector fills c afresh, so the count must not carry over from the last one.
		count = 0;
		cdCollectGeoForCylMoveFromList(start, end, &p[0], 300, 0xffff, 0, 0, 0, NULL, c, 8, &count);
		// Ends the list by hand; with 8 entries this is c[8], the spare ninth slot.
		c[count].geo = NULL;
		collision *chosen;
		cdFindGroundFromList(c, &p[0], &chosen, 0);
		if (count > 0) {
			cd0002901c(&p[0], &dir, 30, c);
		}
	}

	// Drops the pointer and parses again with no tile data, because the next input's assign may
	// move the buffer.
	g_TileFileData = NULL;
	g_TileFileSize = 0;
	stageParseTiles();
	return 0;
}
