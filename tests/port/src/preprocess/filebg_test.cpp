// Stage background conversion: section 1 (rooms, lights, portals, vertex
// lists, commands with the 'd' fix-up), room geometry (blocks, point pairs,
// vertices, colours, display lists, relinking, clamps, dropped rooms) and
// sections 2 and 3, against console files from the test's own builder.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "bg_builder.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "preprocess/filebg.h"

using namespace qvtest;

namespace {

// Builds the value from single bytes, highest address first, so the result depends neither on the
// host's byte order nor on the alignment of the offset.
uint64_t le64(const Bytes &b, size_t at)
{
	uint64_t v = 0;
	for (int i = 7; i >= 0; i--) {
		v = v << 8 | b[at + i];
	}
	return v;
}

uint32_t le32(const Bytes &b, size_t at)
{
	return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

uint16_t le16(const Bytes &b, size_t at)
{
	return (uint16_t)(b[at] | b[at + 1] << 8);
}

float f32At(const Bytes &b, size_t at)
{
	float f;
	uint32_t w = (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
	memcpy(&f, &w, 4);
	return f;
}

// Extends the small stage with values that show up conversion mistakes: a third room with its own
// position and light range, negative light numbers for the sign, and flags of 0xFF for the
// masking. Three lights of 34 bytes take 102 bytes, which forces padding before the portals.
BgFileDesc stageWithEverything()
{
	BgFileDesc f = bgSmallStage();
	f.rooms.push_back(f.rooms[1]);
	f.rooms[2].pos[2] = 7.5f;
	f.rooms[2].lightMin = 3;
	f.rooms[2].lightMax = 9;
	BgPortalDesc q;
	q.room1 = 2;
	q.room2 = 3;
	q.flags = 5;
	q.vertices = { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } };
	f.portals.push_back(q);
	BgLightDesc l;
	l.roomnum = 2;
	l.colour = 0x1234;
	l.brightness = 200;
	l.flags = 0xFF;
	l.mult = 7;
	l.dir[0] = -3;
	l.bbox[0] = -5;
	l.bbox[11] = 300;
	f.lights = { l, l, l };
	f.commands = { { 'd', 2, 16 }, { 1, 2, 99 } };
	return f;
}

} // namespace

// [SECTION] section 1

TEST(BgSection1, ConvertsEveryTableAndMovesPortalVertexCommands)
{
	const BgFileDesc f = stageWithEverything();
	const std::vector<uint32_t> addrs = { 0x0F100000, 0x0F100400, 0x0F100800, 0x0F100C00 };
	BgPrimaryLayout l;
	Bytes b = buildBgPrimary(f, addrs, &l);
	const size_t consoleSize = b.size();
	// Conversion happens in place and the result is larger, so the buffer needs spare bytes behind
	// the console data, and the size passed in includes them.
	b.resize(consoleSize + consoleSize / 2 + 64, 0);
	ASSERT_EQ(1, preprocessBgSection1(b.data(), (uint32_t)b.size(), k_BgBase));

	// With four addresses (three rooms and the end marker) there are 6 records. Rooms then start
	// at 48, lights at 192, portals at 296 after 2 bytes of padding, vertex lists at 320 and
	// commands at 416.
	const size_t records = 1 + addrs.size() + 1; // record 0, rooms, end marker, terminator
	const size_t rooms = 48;
	const size_t lights = rooms + 24 * records;
	const size_t portals = lights + (34 * 3 + 3) / 4 * 4;
	const size_t lists = portals + 8 * (f.portals.size() + 1);
	// The lone 4 is the zero count that closes the lists. The others are a 4-byte head and 12
	// bytes per vertex, so 4 + 52 + 40 = 96.
	const size_t listBytes = 4 + (4 + 12 * 4) + (4 + 12 * 3);
	const size_t commands = lists + listBytes;

	EXPECT_EQ(0u, le64(b, 0));
	EXPECT_EQ(k_BgBase + rooms, le64(b, 8));
	EXPECT_EQ(k_BgBase + portals, le64(b, 16));
	EXPECT_EQ(k_BgBase + commands, le64(b, 24));
	EXPECT_EQ(k_BgBase + lights, le64(b, 32));
	EXPECT_EQ(0u, le64(b, 40));

	// Rooms: the data address widened, position and light bytes; the terminator zero.
	EXPECT_EQ(0u, le64(b, rooms));
	// Record 0 is blank, so address i belongs to record i + 1; the last address is the end
	// marker's.
	for (size_t i = 0; i < addrs.size(); i++) {
		EXPECT_EQ(addrs[i], le64(b, rooms + 24 * (i + 1))) << i;
	}
	EXPECT_FLOAT_EQ(100.0f, f32At(b, rooms + 24 + 8));
	EXPECT_FLOAT_EQ(7.5f, f32At(b, rooms + 24 * 3 + 16));
	EXPECT_EQ(3, b[rooms + 24 * 3 + 20]);
	EXPECT_EQ(9, b[rooms + 24 * 3 + 21]);
	EXPECT_EQ(0u, le64(b, rooms + 24 * (records - 1)));

	// Lights: swapped words, low five flag bits.
	for (int i = 0; i < 3; i++) {
		// Lights are packed without padding between them: the second starts at 192 + 34 = 226,
		// which is not a multiple of 4.
		const size_t o = lights + 34 * i;
		EXPECT_EQ(2, le16(b, o));
		EXPECT_EQ(0x1234, le16(b, o + 2));
		EXPECT_EQ(200, b[o + 4]);
		EXPECT_EQ(0x1F, b[o + 5]);
		EXPECT_EQ(7, b[o + 6]);
		EXPECT_EQ((uint8_t)-3, b[o + 7]);
		EXPECT_EQ((uint16_t)-5, le16(b, o + 10));
		EXPECT_EQ(300, le16(b, o + 32));
	}

	// Portals with their numbers, rooms and flags; the zero terminator; the vertex lists.
	EXPECT_EQ(1, le16(b, portals));
	EXPECT_EQ(1, le16(b, portals + 2));
	EXPECT_EQ(2, le16(b, portals + 4));
	EXPECT_EQ(2, le16(b, portals + 8));
	EXPECT_EQ(3, le16(b, portals + 12));
	EXPECT_EQ(5, b[portals + 14]);
	EXPECT_EQ(0u, le64(b, portals + 16));
	EXPECT_EQ(4, b[lists]);
	EXPECT_FLOAT_EQ(10.0f, f32At(b, lists + 4 + 12 + 0));
	const size_t second = lists + 4 + 12 * 4;
	EXPECT_EQ(3, b[second]);
	EXPECT_FLOAT_EQ(9.0f, f32At(b, second + 4 + 24 + 8));
	EXPECT_EQ(0, b[second + 4 + 36]);

	// Commands: 'd' moves by the growth of everything before the vertex lists.
	const int32_t growth = (int32_t)lists - (int32_t)l.vertexLists;
	// The value of a 'd' command is an offset that has to follow the vertex lists, so 16 becomes
	// 16 + growth. The other command has type 1 and keeps its 99.
	EXPECT_EQ('d', b[commands]);
	EXPECT_EQ(2, b[commands + 1]);
	EXPECT_EQ((uint32_t)(16 + growth), le32(b, commands + 4));
	EXPECT_EQ(1, b[commands + 8]);
	EXPECT_EQ(99u, le32(b, commands + 12));
	EXPECT_EQ(0, b[commands + 16]);
}

TEST(BgSection1, WithoutLightsKeepsTheLightOffsetZero)
{
	BgFileDesc f = bgSmallStage();
	Bytes b = buildBgPrimary(f, { 0x0F100000, 0x0F100100, 0x0F100200 });
	b.resize(b.size() * 2, 0);
	ASSERT_EQ(1, preprocessBgSection1(b.data(), (uint32_t)b.size(), k_BgBase));
	// Zero must stay zero here: adding the base to it would turn "no lights" into a valid-looking
	// address.
	EXPECT_EQ(0u, le64(b, 32));
	// With no lights the portals follow the rooms directly.
	EXPECT_EQ(k_BgBase + 48 + 24 * 5, le64(b, 16));
}

TEST(BgSection1, RefusesDamagedOrTooSmallSectionsAndLeavesThemAlone)
{
	const BgFileDesc f = stageWithEverything();
	const Bytes good = buildBgPrimary(f, { 0x0F100000, 0x0F100400, 0x0F100800, 0x0F100C00 });
	struct Case {
		const char *name;
		size_t size;        // bytes handed over
		int patchAt;        // >= 0: a big-endian word replaced
		uint32_t patch;
		const char *line;
	};
	// The first case is a sound section without spare bytes, so it fails for space and not for its
	// contents. The case with the bad lights address gets 200 spare bytes.
	const std::vector<Case> cases = {
		{ "no room for the growth", good.size(), -1, 0, "BG: section1 overflow size=" },
		{ "cut inside the rooms", 60, -1, 0, "BG: section1 refused" },
		{ "no header", 20, -1, 0, "BG: section1 refused" },
		{ "lights past the end", good.size() + 200, 16, 0x0FFFFF00, "BG: section1 refused" },
		{ "commands without an end", good.size() - 4, -1, 0, "BG: section1 refused" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes b = good;
		if (c.patchAt >= 0) {
			putBE32(b, (size_t)c.patchAt, c.patch);
		}
		// The buffer never gets shorter than the good section. In the cut cases just the size
		// passed in is smaller, so the comparison also covers the bytes behind the cut.
		b.resize(std::max(b.size(), c.size), 0);
		const Bytes before = b;
		LogMark mark;
		EXPECT_EQ(0, preprocessBgSection1(b.data(), (uint32_t)c.size, k_BgBase));
		EXPECT_EQ(before, b);
		EXPECT_EQ(1u, mark.matching(c.line).size());
	}
}

// [SECTION] rooms

namespace {

constexpr uint32_t k_Room = 0x0F123400;

// The data keeps its full capacity; size is the converted length, and 0 means the room was
// dropped.
struct Converted {
	Bytes data;
	uint32_t size = 0;
};

// Converts in a buffer enlarged to the capacity the converter asks for, since source and result
// share it. A caller that passes console also gets the bytes from before the conversion.
Converted convertRoom(const BgRoomDesc &r, Bytes *console = nullptr)
{
	Converted c;
	const Bytes src = buildBgRoomGfx(r, k_Room);
	if (console) {
		*console = src;
	}
	c.data = src;
	c.data.resize(preprocessBgRoomCapacity((uint32_t)src.size()), 0);
	c.size = preprocessBgRoom(c.data.data(), (uint32_t)src.size(), k_Room);
	return c;
}

} // namespace

TEST(BgRoom, AllZeroHeaderConvertsToFortyBytes)
{
	BgRoomDesc r;
	r.zeroHeader = true;
	// Forty bytes is the converted header alone; in a room with contents the first block starts
	// there.
	EXPECT_EQ(40u, convertRoom(r).size);
}

TEST(BgRoom, ConvertsBlocksPairsVerticesColoursAndListsAndRelinksThem)
{
	BgRoomDesc r = bgSmallStage().rooms[0];
	r.branch = true;
	r.gdls.push_back({ bgVtxLoad(0, 3, 12), bgTri1(0, 1, 2), bgEnd() });
	const Converted c = convertRoom(r);
	ASSERT_GT(c.size, 40u);
	const Bytes &b = c.data;

	// Blocks from 40: the branch, then two leaves; the point pair after them.
	const size_t branch = 40, leaf0 = 80, leaf1 = 120, pair = 160;
	const size_t vtx = 184; // 160 + 24, already a multiple of 8
	// Four 12-byte vertices run from 184 to 232 and four 4-byte colours to 248. The first list's
	// six commands end at 344, where the second list starts.
	const size_t col = vtx + 12 * 4;
	const size_t gdl0 = col + 16;
	const size_t gdl1 = gdl0 + 16 * 6;
	EXPECT_EQ(k_Room + vtx, le64(b, 0));
	EXPECT_EQ(k_Room + col, le64(b, 8));
	EXPECT_EQ(k_Room + branch, le64(b, 16));
	EXPECT_EQ(0u, le64(b, 24));
	EXPECT_EQ(4, le16(b, 36));
	EXPECT_EQ(4, le16(b, 38));

	// A branch holds its child at 16 and its point pair at 24. A leaf uses the same places for its
	// display list and vertices, so the type byte decides how they are read.
	EXPECT_EQ(1, b[branch]);
	EXPECT_EQ(0u, le64(b, branch + 8));
	EXPECT_EQ(k_Room + leaf0, le64(b, branch + 16));
	EXPECT_EQ(k_Room + pair, le64(b, branch + 24));
	EXPECT_FLOAT_EQ(-100.0f, f32At(b, pair));
	EXPECT_FLOAT_EQ(100.0f, f32At(b, pair + 20));

	EXPECT_EQ(0, b[leaf0]);
	EXPECT_EQ(k_Room + leaf1, le64(b, leaf0 + 8));
	EXPECT_EQ(k_Room + gdl0, le64(b, leaf0 + 16));
	EXPECT_EQ(k_Room + vtx, le64(b, leaf0 + 24));
	EXPECT_EQ(k_Room + col, le64(b, leaf0 + 32));
	EXPECT_EQ(0u, le64(b, leaf1 + 8));
	EXPECT_EQ(k_Room + gdl1, le64(b, leaf1 + 16));

	// Vertices swapped (flags and colour bytes kept), colours copied.
	EXPECT_EQ(64, le16(b, vtx + 12));
	EXPECT_EQ(4, b[vtx + 12 + 7]);
	EXPECT_EQ(1024, le16(b, vtx + 24 + 8));
	EXPECT_EQ(1024, le16(b, vtx + 24 + 10));
	EXPECT_EQ(0xFF, b[col]);
	EXPECT_EQ(0x80, b[col + 15]);

	// Display lists as 16-byte commands; address-carrying ones marked with bit 0.
	EXPECT_EQ(0x07000010u, le64(b, gdl0));
	EXPECT_EQ(0x05000001u, le64(b, gdl0 + 8));
	EXPECT_EQ(0x04000030u, le64(b, gdl0 + 16));
	EXPECT_EQ(0xC0000000u, le64(b, gdl0 + 32));
	EXPECT_EQ(0xB8000000u, le64(b, gdl0 + 80));
	// The second list loads from offset 12, so its address 0x0500000C becomes 0x0500000D with the
	// mark.
	EXPECT_EQ(0x0500000Du, le64(b, gdl1 + 8));
	EXPECT_EQ(gdl1 + 48, c.size);
}

TEST(BgRoom, WithoutColoursConvertsNoVerticesAndCopiesNoColours)
{
	BgRoomDesc r = bgSmallStage().rooms[0];
	r.noColours = true;
	r.gdls[0] = { bgVtxLoad(0, 4, 0), bgTri1(0, 1, 2), bgEnd() };
	Bytes console;
	const Converted c = convertRoom(r, &console);
	ASSERT_GT(c.size, 0u);
	const size_t vtx = 80;
	EXPECT_EQ(k_Room + vtx, le64(c.data, 0));
	EXPECT_EQ(0u, le64(c.data, 8));
	EXPECT_EQ(0u, le64(c.data, 40 + 32)); // the leaf's colours
	// The display list lands where the vertex block starts: nothing was converted before it.
	EXPECT_EQ(k_Room + vtx, le64(c.data, 40 + 16));
	// Vertices pointer and list share offset 80, right after the 40-byte header and one 40-byte
	// leaf. Three 16-byte commands then end the room at 128.
	EXPECT_EQ(0x04000030u, le64(c.data, vtx));
	EXPECT_EQ(vtx + 48, c.size);
}

TEST(BgRoom, DropsRoomsWithUnlinkablePointersOrNoRoomAndClampsOffsets)
{
	struct Case {
		const char *name;
		BgRoomDesc room;
		int patchAt;        // >= 0: a big-endian word of the console room replaced
		uint32_t patch;
		const char *line;
	};
	const BgRoomDesc base = bgSmallStage().rooms[0];
	BgRoomDesc badNext = base;
	badNext.badNext = k_Room + 0x7777;
	// The logged numbers follow from the patches: 0x0F123400 + 0x7777 is 0xF12AB77, and an address
	// 0x100000 past the room's base is offset 1048576.
	const std::vector<Case> cases = {
		{ "next without a target", badNext, -1, 0, "[BG] WARNING: Unable to relink pointer: 0xf12ab77" },
		{ "vertices past the room", base, 0, k_Room + 0x100000,
			"convertRoomGfxData: ptr_vertices yields endpos=1048576 outside src_size=" },
		{ "colours past the room", base, 4, k_Room + 0x100000,
			"convertRoomGfxData: ptr_colours yields vtx_end=1048576 outside" },
		{ "first list past the room", base, 24 + 8, k_Room + 0x100000,
			"convertRoomGfxData: gdls_addr[0] yields col_end=1048576" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes src = buildBgRoomGfx(c.room, k_Room);
		if (c.patchAt >= 0) {
			putBE32(src, (size_t)c.patchAt, c.patch);
		}
		Bytes b = src;
		b.resize(preprocessBgRoomCapacity((uint32_t)src.size()), 0);
		LogMark mark;
		const uint32_t n = preprocessBgRoom(b.data(), (uint32_t)src.size(), k_Room);
		EXPECT_EQ(1u, mark.matching(c.line).size());
		EXPECT_EQ(0u, n);
		// A dropped room must leave the console bytes untouched, although conversion works on this
		// same buffer.
		EXPECT_TRUE(std::equal(src.begin(), src.end(), b.begin()));
		EXPECT_EQ(1u, mark.matching("dropping room").size());
	}

	// Forty leaves sharing one list of 2,000 commands: the result passes eight times the room.
	BgRoomDesc loop = base;
	std::vector<BgCmd> many(2000, bgVtxLoad(0, 1, 0));
	many.push_back(bgEnd());
	// Forty lists make the builder lay out forty leaves; the long one then replaces the first.
	loop.gdls = std::vector<std::vector<BgCmd>>(40, { bgEnd() });
	loop.gdls[0] = many;
	Bytes src = buildBgRoomGfx(loop, k_Room);
	const uint32_t shared = getBE32(src, 24 + 8);
	// Console leaves are 20 bytes each after a 24-byte header, with the list address at 8, so leaf
	// 39 is patched at 812. Forty copies of 2,001 commands at 16 bytes would need 1,280,640 bytes.
	for (size_t i = 1; i < 40; i++) {
		putBE32(src, 24 + 20 * i + 8, shared);
	}
	Bytes b = src;
	b.resize(preprocessBgRoomCapacity((uint32_t)src.size()), 0);
	LogMark mark;
	EXPECT_EQ(0u, preprocessBgRoom(b.data(), (uint32_t)src.size(), k_Room));
	EXPECT_EQ(1u, mark.matching("preprocessBgRoom: overflow src_size=").size());
	EXPECT_TRUE(std::equal(src.begin(), src.end(), b.begin()));
}

// [SECTION] sections 2 and 3

TEST(BgSections2And3, SwapInPlaceWithinTheirSizes)
{
	// The last argument counts 16-bit values. Two values use 4 bytes and leave the 0xFF bytes
	// alone; four would need 8 of the 6 bytes and are refused.
	Bytes s2 = { 0x01, 0x02, 0x0D, 0xAE, 0xFF, 0xFF };
	EXPECT_EQ(1, preprocessBgSection2(s2.data(), 6, 2));
	EXPECT_EQ(0x0102, le16(s2, 0));
	EXPECT_EQ(0x0DAE, le16(s2, 2));
	EXPECT_EQ(0xFF, s2[4]);
	EXPECT_EQ(0, preprocessBgSection2(s2.data(), 6, 4));

	Bytes h = { 0x00, 0x03, 0x01, 0x00 };
	EXPECT_EQ(1, preprocessBgSection3Header(h.data(), 4));
	EXPECT_EQ(3, le16(h, 0));
	EXPECT_EQ(0, preprocessBgSection3Header(h.data(), 3));

	// The section's layout depends on this global, so it is put back at the end for other tests.
	// The checks in between are EXPECTs, which don't return early and skip that.
	const s32 saved = g_Vars.roomcount;
	g_Vars.roomcount = 3; // two boxes of six values, two values
	Bytes s3(28, 0);
	// Small numbers make a missed swap visible: 1 left in console order would read back as 256.
	// The 14 values fill the 28 bytes exactly, so 27 is refused.
	for (size_t i = 0; i < 14; i++) {
		putBE16(s3, 2 * i, (uint16_t)(i + 1));
	}
	EXPECT_EQ(1, preprocessBgSection3(s3.data(), 28));
	for (size_t i = 0; i < 14; i++) {
		EXPECT_EQ(i + 1, le16(s3, 2 * i));
	}
	EXPECT_EQ(0, preprocessBgSection3(s3.data(), 27));
	g_Vars.roomcount = saved;
}
