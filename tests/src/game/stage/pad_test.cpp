/*
 * Pads and cover: one table of pads over every header bit unpacked with all
 * fields and compared with the independent python decoder, the documented
 * cases, door rotation, box copy and flags on the packed record, bounds
 * against the loaded file, wide offsets, and covers with special covers.
 */
#include <gtest/gtest.h>

#include <stdio.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/pad.h"
#include "pad_fixture.h"

namespace {

using qvtest::PadFileBuilder;
using qvtest::PadRecord;

// Packs pad and cover records into a file image, gives it to the pad code, and checks what comes
// back out of it. PadTest::install() connects the image and the per-cover arrays to the game
// globals, and TearDown disconnects them before the memory goes. Edits made through the pad
// functions land in the packed bytes of `file`, so a later padUnpack() shows them. One test has a
// separate Python program decode the same bytes and compares its JSON with padUnpack() field by
// field.
constexpr uint32_t ALL = 0x1fe;

// Passes the bytes through pads.bin in the working directory and returns what the decoder prints.
std::string runDecoder(const std::vector<uint8_t> &bytes)
{
	FILE *f = fopen("pads.bin", "wb");
	fwrite(bytes.data(), 1, bytes.size(), f);
	fclose(f);
	// QV_SOURCE_DIR must be set in the environment to the directory that holds tests/fixtures.
	std::string cmd = std::string(QV_PYTHON3) + " " + getenv("QV_SOURCE_DIR") + "/tests/fixtures/pad_decode.py pads.bin";
	FILE *p = popen(cmd.c_str(), "r");
	std::string out;
	char buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), p)) > 0) {
		out.append(buf, n);
	}
	// pclose waits for the child and gives its exit status, so a decoder that fails is noticed
	// even if it printed something.
	EXPECT_EQ(pclose(p), 0);
	return out;
}

class PadTest : public ::testing::Test {
protected:
	// The pad code reads and edits these bytes in place, so they must stay put while the file is
	// installed.
	std::vector<uint8_t> file;
	std::vector<u16> coverFlags;
	std::vector<s32> coverRooms;

	void install(const PadFileBuilder &b)
	{
		file = b.build();
		padsSetFile(file.data(), (u32)file.size());
		// One entry per cover, indexed by cover number. The arrays are sized before their
		// addresses are handed out, since assign can reallocate.
		coverFlags.assign(b.covers.size(), 0);
		coverRooms.assign(b.covers.size(), -1);
		g_CoverFlags = coverFlags.data();
		g_CoverRooms = coverRooms.data();
	}
	void TearDown() override
	{
		padsSetFile(nullptr, 0);
		padSetWideOffsets(nullptr);
		g_CoverFlags = nullptr;
		g_CoverRooms = nullptr;
		// CoversAndSpecialCovers points this at an array on its own stack.
		g_SpecialCoverNums = nullptr;
		g_NumSpecialCovers = 0;
	}
};

void expectVec(const coord &c, const nlohmann::json &j, const char *what)
{
	for (int i = 0; i < 3; i++) {
		// Compares within a few units in the last place, as the decoder's numbers arrive as
		// decimal text.
		EXPECT_FLOAT_EQ(c.f[i], j[i].get<float>()) << what << "[" << i << "]";
	}
}

TEST_F(PadTest, EveryHeaderBitMatchesTheIndependentDecoder)
{
	PadFileBuilder b;
	// One pad per header bit, with values that vary with the bit so that reading a neighbouring
	// record would show.
	for (int bit = 0; bit < 32; bit++) {
		PadRecord p;
		p.header = 1u << bit;
		p.pos = {-100.0f + bit, 200.0f, 30.0f};
		p.up = {0.25f, 0.5f * bit, -0.75f};
		p.look = {0.5f, -0.25f, 1.0f + bit};
		p.bbox = {-1.0f, 2.0f, -3.0f, 4.0f, -5.0f, 6.0f + bit};
		b.pads.push_back(p);
	}
	// Combinations: several axis bits (the first wins), negated axes, all room bits, everything at once.
	for (uint32_t h : {0x00018000u, 0x00070000u | (1u << 18), 0x00300000u | (1u << 22), 0x00003ff0u, 0x0000200fu,
			 0xffffffffu, 0x00ffc000u}) {
		PadRecord p;
		p.header = h;
		p.pos = {7, -8, 9};
		p.bbox = {-10, 10, -20, 20, -30, 30};
		b.pads.push_back(p);
	}
	install(b);
	nlohmann::json ref = nlohmann::json::parse(runDecoder(file));
	// 32 single-bit pads and 7 combinations make 39.
	ASSERT_EQ(ref["pads"].size(), b.pads.size());
	for (size_t i = 0; i < b.pads.size(); i++) {
		SCOPED_TRACE(testing::Message() << "pad " << i << " header 0x" << std::hex << b.pads[i].header);
		const nlohmann::json &r = ref["pads"][i];
		pad p{};
		padUnpack((s32)i, ALL, &p);
		expectVec(p.pos, r["pos"], "pos");
		expectVec(p.up, r["up"], "up");
		expectVec(p.look, r["look"], "look");
		expectVec(p.normal, r["normal"], "normal");
		// Reads the six box values as an array starting at xmin, so it depends on their order in
		// the struct.
		const f32 *box = &p.bbox.xmin;
		for (int k = 0; k < 6; k++) {
			EXPECT_FLOAT_EQ(box[k], r["bbox"][k].get<float>()) << "bbox " << k;
		}
		EXPECT_EQ(p.room, r["room"].get<int>());
		EXPECT_EQ(p.flags, r["flags"].get<uint32_t>());
		EXPECT_EQ(p.liftnum, r["lift"].get<int>());
		EXPECT_EQ(padHasBboxData((s32)i), (b.pads[i].header >> 23) & 1);
	}
}

TEST_F(PadTest, DocumentedCasesAndFieldSelection)
{
	PadFileBuilder b;
	PadRecord a; // packed (-100, 200, 30), +Y up, -Z look
	a.header = 1u << 14 | 1u << 16 | 1u << 21 | 1u << 22;
	a.pos = {-100, 200, 30};
	PadRecord roomless;
	// The room is the ten bits from bit 4 up; with them all set, 0x3ff reads as -1.
	roomless.header = 0x3ffu << 4;
	PadRecord flags;
	flags.header = 1u << 14 | 1u << 31;
	b.pads = {a, roomless, flags};
	install(b);

	pad p{};
	padUnpack(0, ALL, &p);
	EXPECT_EQ(p.pos.x, -100.0f);
	EXPECT_EQ(p.pos.y, 200.0f);
	EXPECT_EQ(p.pos.z, 30.0f);
	EXPECT_EQ(p.up.y, 1.0f);
	EXPECT_EQ(p.look.z, -1.0f);
	// The normal is up cross look: (0, 1, 0) x (0, 0, -1) = (-1, 0, 0).
	EXPECT_EQ(p.normal.x, -1.0f);
	EXPECT_EQ(p.normal.y, 0.0f);
	EXPECT_EQ(p.normal.z, 0.0f);
	// Without a stored box, bit 23 clear, the pad gets a default of 100 to either side.
	EXPECT_EQ(p.bbox.xmin, -100.0f);
	EXPECT_EQ(p.bbox.zmax, 100.0f);

	padUnpack(1, 0x40, &p);
	EXPECT_EQ(p.room, -1);

	pad q;
	// A fill pattern makes it visible if a field that was not requested gets written.
	memset(&q, 0x5a, sizeof(q));
	const pad before = q;
	padUnpack(2, 0x80, &q);
	// Header bits 14 and 31 become flag bits 0 and 17, hence 0x20001.
	EXPECT_EQ(q.flags, 0x20001u);
	EXPECT_EQ(memcmp(&q.pos, &before.pos, sizeof(q.pos)), 0) << "fields not asked for are left as they were";
	EXPECT_EQ(q.room, before.room);

	// Below the range, exactly the pad count, and far above it: each gives a zeroed pad with room
	// -1.
	for (s32 bad : {-1, 3, 1 << 20}) {
		memset(&q, 0x5a, sizeof(q));
		padUnpack(bad, ALL, &q);
		EXPECT_EQ(q.room, -1);
		EXPECT_EQ(q.pos.x, 0.0f);
		EXPECT_EQ(q.flags, 0u);
		EXPECT_EQ(padGetPackedOffset(bad), 0u);
	}
}

TEST_F(PadTest, RecordsAreBoundedByTheLoadedFile)
{
	PadFileBuilder b;
	PadRecord p;
	p.header = 1u << 23; // float position, up, look and box: 64 bytes
	b.pads = {p, p};
	install(b);
	pad q{};
	padUnpack(1, 0x40, &q);
	EXPECT_EQ(q.room, 0);
	// The last record cut short by the file's end is the zeroed record, and is never edited.
	const u32 rec1 = padGetPackedOffset(1);
	// One byte short of the second record's 64, which are 4 for the header, 36 for three vectors
	// and 24 for the box.
	padsSetFile(file.data(), rec1 + 63);
	padUnpack(1, 0x40, &q);
	EXPECT_EQ(q.room, -1);
	padSetFlag(1, 0x400);
	// Flag 0x400 is header bit 24, the lowest bit of the little-endian word's fourth byte, so an
	// edit would have made this 1.
	EXPECT_EQ(file[rec1 + 3], 0) << "no edit of a record past the end";
	padUnpack(0, 0x40, &q);
	EXPECT_EQ(q.room, 0) << "the whole first record still fits";
	// An offset table naming the header or a place past the end.
	padsSetFile(file.data(), (u32)file.size());
	u32 wide[2] = {0, 0xfffff000u};
	padSetWideOffsets(wide);
	padUnpack(0, 0x40, &q);
	EXPECT_EQ(q.room, -1) << "offset 0 is the header, not a record";
	padUnpack(1, 0x40, &q);
	EXPECT_EQ(q.room, -1);
	// The pad code keeps a pointer to the table, so this change takes effect without installing it
	// again.
	wide[0] = rec1;
	EXPECT_EQ(padGetPackedOffset(0), rec1) << "the 32-bit table wins when installed";
	padUnpack(0, 0x40, &q);
	EXPECT_EQ(q.room, 0);
	// No file loaded: nothing to read.
	padsSetFile(nullptr, 0);
	padSetWideOffsets(nullptr);
	padUnpack(0, 0x40, &q);
	EXPECT_EQ(q.room, -1);
}

TEST_F(PadTest, DoorRotationBoxCopyFlagsAndCentre)
{
	PadFileBuilder b;
	PadRecord floatLook; // up stored (3, 7, 4), look stored
	floatLook.header = 1u << 23;
	floatLook.up = {3, 7, 4};
	floatLook.look = {1, 0, 0};
	floatLook.bbox = {-1, 1, -2, 2, -3, 3};
	PadRecord axisLook; // packed position, up stored, look -X axis, no box
	axisLook.header = 1u << 14 | 1u << 19 | 1u << 22;
	axisLook.up = {0, 0, 2};
	b.pads = {floatLook, axisLook};
	install(b);

	padRotateForDoor(0);
	padRotateForDoor(1);
	pad p{};
	padUnpack(0, ALL, &p);
	// Up loses its height and is scaled to length 1: (3, 7, 4) becomes (3, 0, 4) / 5.
	EXPECT_FLOAT_EQ(p.up.x, 0.6f);
	EXPECT_EQ(p.up.y, 0.0f);
	EXPECT_FLOAT_EQ(p.up.z, 0.8f);
	EXPECT_EQ(p.look.x, 0.0f);
	EXPECT_EQ(p.look.y, 1.0f);
	EXPECT_EQ(p.bbox.zmax, 3.0f) << "the box behind the look is untouched";
	padUnpack(1, ALL, &p);
	// This record stores no look vector, its direction being given by the header, yet the rotated
	// look must read the same.
	EXPECT_EQ(p.look.y, 1.0f);
	EXPECT_EQ(p.look.x, 0.0f);
	EXPECT_EQ(p.up.z, 1.0f);

	pad src{};
	src.bbox = {-5, 6, -7, 8, -9, 10};
	std::vector<uint8_t> snapshot = file;
	padCopyBboxFromPad(1, &src);
	EXPECT_EQ(file, snapshot) << "a record without a box stores none";
	padCopyBboxFromPad(0, &src);
	padUnpack(0, PADFIELD_BBOX, &p);
	EXPECT_EQ(p.bbox.xmin, -5.0f);
	EXPECT_EQ(p.bbox.zmax, 10.0f);

	padSetFlag(0, 0x400 | 0x800);
	padUnpack(0, PADFIELD_FLAGS | PADFIELD_BBOX, &p);
	// 0x200 is the box bit, header bit 23, which shows among the flags because of the shift by 14.
	EXPECT_EQ(p.flags, 0x200u | 0xc00u) << "flag bit n is header bit n + 14";
	EXPECT_EQ(p.bbox.xmin, -5.0f) << "the encoding bits are left alone";
	padUnsetFlag(0, 0x400);
	padUnpack(0, PADFIELD_FLAGS, &p);
	EXPECT_EQ(p.flags, 0xa00u);
	padUnsetFlag(0, 0x800);

	// Centre: pos + half the box sums along normal, up and look.
	padUnpack(0, ALL, &p);
	coord c;
	padGetCentre(0, &c);
	// The copied box is lopsided, with sums of 1 on each axis; a symmetric one would put the
	// centre on the position and prove nothing.
	const f32 sx = p.bbox.xmin + p.bbox.xmax, sy = p.bbox.ymin + p.bbox.ymax, sz = p.bbox.zmin + p.bbox.zmax;
	EXPECT_FLOAT_EQ(c.x, p.pos.x + 0.5f * (sx * p.normal.x + sy * p.up.x + sz * p.look.x));
	EXPECT_FLOAT_EQ(c.y, p.pos.y + 0.5f * (sx * p.normal.y + sy * p.up.y + sz * p.look.y));
	EXPECT_FLOAT_EQ(c.z, p.pos.z + 0.5f * (sx * p.normal.z + sy * p.up.z + sz * p.look.z));
}

TEST_F(PadTest, CoversAndSpecialCovers)
{
	PadFileBuilder b;
	b.pads = {PadRecord{}};
	for (uint16_t f : {0x00, 0x20, 0x04, 0x80}) {
		b.covers.push_back({{1, 2, 3}, {0, 0, 1}, f});
	}
	install(b);
	coverRooms[1] = 12;
	u16 special[2] = {1, 3};
	g_SpecialCoverNums = special;
	g_NumSpecialCovers = 2;

	EXPECT_EQ(coverGetCount(), 4);
	cover c{};
	ASSERT_EQ(coverUnpack(1, &c), 1);
	EXPECT_EQ(c.pos->y, 2.0f);
	// Four covers of 28 bytes end the file, so cover 1 starts three definitions before the end.
	EXPECT_EQ((const void *)c.pos, (const void *)(file.data() + file.size() - 3 * 28)) << "points at the definition";
	EXPECT_EQ(c.rooms[0], 12);
	EXPECT_EQ(c.rooms[1], -1);
	EXPECT_EQ(coverIsSpecial(&c), 1);
	// The definition's flags come back on every unpack.
	coverUnsetFlag(1, 0x20);
	EXPECT_EQ(coverFlags[1], 0);
	ASSERT_EQ(coverUnpack(1, &c), 1);
	EXPECT_EQ(coverFlags[1], 0x20);

	coverSetInUse(2, 1);
	coverSetOutOfSight(2, 1);
	EXPECT_EQ(coverIsInUse(2), 2);
	// In use is bit 2 and out of sight is bit 1; clearing one must keep the other.
	EXPECT_EQ(coverFlags[2], 3);
	coverSetInUse(2, 0);
	EXPECT_EQ(coverIsInUse(2), 0);
	EXPECT_EQ(coverFlags[2], 1);
	coverSetFlag(3, 0x100);
	EXPECT_EQ(coverFlags[3], 0x100);

	// The covers are 0 to 3, so 4 is the first bad number: reads give 0 and the setters are called
	// to show they do nothing.
	EXPECT_EQ(coverIsInUse(4), 0);
	coverSetInUse(4, 1);
	coverSetFlag(-1, 1);
	EXPECT_EQ(coverUnpack(4, &c), 0);
	EXPECT_EQ(coverUnpack(-1, &c), 0);

	EXPECT_EQ(getNumSpecialCovers(), 2);
	EXPECT_EQ(coverGetNumBySpecialNum(1), 3);
	// A special number equal to the count is already out of range.
	EXPECT_EQ(coverGetNumBySpecialNum(2), -1);
	EXPECT_EQ(coverGetNumBySpecialNum(-1), -1);
	ASSERT_EQ(coverUnpackBySpecialNum(1, &c), 1);
	EXPECT_EQ(c.flags & 0x80, 0x80);
	EXPECT_EQ(coverUnpackBySpecialNum(2, &c), 0);
	g_SpecialCoverNums = nullptr;
	EXPECT_EQ(coverGetNumBySpecialNum(0), -1);

	// A cover table that overruns the file is no table, also when its offset wraps around.
	padsSetFile(file.data(), (u32)file.size() - 1);
	EXPECT_EQ(coverUnpack(0, &c), 0);
	const u64 wrap = 0xffffffffffffff00ull;
	// Bytes 24 to 31 of the header hold the cover table's offset; the file is installed again so
	// that it is read anew.
	memcpy(&file[24], &wrap, 8);
	padsSetFile(file.data(), (u32)file.size());
	EXPECT_EQ(g_CoverDefinitions, nullptr);
	EXPECT_EQ(coverUnpack(0, &c), 0);
}

} // namespace
