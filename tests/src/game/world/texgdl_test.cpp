/*
 * The rewrite of stored texture references into load and tile commands:
 * golden command lists per handler type and level flag, suppressed repeats
 * of tile state, the texture command's level field, load-length clamping,
 * the palette load, missing textures and a too small output.
 */
#include <gtest/gtest.h>

#include "gbi_builder.h"
#include "tex_cases.h"

namespace {

using texcases::plainBlob;
using texcases::TexRom;

// Equality compares both words whole. The second one is pointer-sized because image commands carry
// a texel address there, which a 32-bit field would cut off on a 64-bit host.
struct Cmd {
	uint32_t w0;
	uintptr_t w1;
	bool operator==(const Cmd &o) const { return w0 == o.w0 && w1 == o.w1; }
};

// gtest finds this overload through the type's namespace and prints mismatching commands in hex,
// instead of as raw bytes.
std::ostream &operator<<(std::ostream &os, const Cmd &c)
{
	char buf[64];
	snprintf(buf, sizeof(buf), "{%08x, %llx}", c.w0, (unsigned long long)c.w1);
	return os << buf;
}

// The values are indices into the vector that gdlBlobs() builds. TEX_EMPTY names slot 12, which
// stays empty although slot 13 behind it is filled, so it is a hole inside the list and not a
// number past its end.
enum { TEX_A = 1, TEX_B, TEX_C, TEX_A2, TEX_BIG, TEX_PAL, TEX_EMPTY = 12 };

std::vector<std::vector<uint8_t>> gdlBlobs()
{
	std::vector<std::vector<uint8_t>> b(14);
	// TEX_A and TEX_A2 differ in the last argument alone, so they have the same size but separate
	// numbers and texel addresses. RepeatedTileStateIsWrittenOnce depends on that. TEX_B is the
	// texture the golden rows use for two levels.
	b[TEX_A] = plainBlob(1, {{8, 8}}, 1, false, 0xf801);
	b[TEX_B] = plainBlob(1, {{8, 8}}, 2, false, 0x07c1);
	b[TEX_C] = plainBlob(1, {{4, 4}}, 1, false, 0x003f);
	b[TEX_A2] = plainBlob(1, {{8, 8}}, 1, false, 0x07c1);
	b[TEX_BIG] = plainBlob(1, {{64, 64}}, 1, false, 0xffff);
	b[TEX_PAL] = texcases::palettedBlob(9, 40, 45, 256);
	b[13] = plainBlob(1, {{2, 2}}, 1, false, 1);
	return b;
}

class TexGdlTest : public ::testing::Test {
protected:
	TexRom rom{gdlBlobs()};
	// The pool hands out addresses inside this buffer, so the buffer must keep its size and place
	// for as long as the pool is used.
	std::vector<uint8_t> mem = std::vector<uint8_t>(256 * 1024);
	texpool pool;

	void SetUp() override
	{
		rom.setTileFields(TEX_A, 1, 1, 1, 2);
		texInitPool(&pool, mem.data(), (int32_t)mem.size());
	}
	// Runs before the members are destroyed, so the texture code holds no segment pointers once
	// the ROM fixture goes away.
	void TearDown() override { texSetSegments(nullptr, nullptr, nullptr, nullptr); }

	// Gives the address that an image command for this texture must carry. A number already in the
	// pool is found again and not decoded twice, so calling this before or after a rewrite yields
	// the same address. A texture that cannot be found gives 0.
	uintptr_t data(int num)
	{
		texLoadFromTextureNum(num, &pool);
		tex *t = texFindInPool(num, &pool);
		return t ? (uintptr_t)t->data : 0;
	}

	// Runs one list through the rewrite and returns the commands it produced. The capacity counts
	// commands, while the rewrite takes and returns byte lengths, hence the conversions by
	// sizeof(Gfx).
	std::vector<Cmd> rewrite(gbi::DisplayList &dl, int capacity = 256)
	{
		std::vector<Gfx> out((size_t)capacity);
		int32_t bytes = texLoadFromGdl(dl.data(), (int32_t)(dl.size() * sizeof(Gfx)), out.data(),
			(int32_t)(out.size() * sizeof(Gfx)), &pool, nullptr);
		std::vector<Cmd> cmds;
		if (bytes < 0) {
			// A negative result becomes this single marker command. No expected list contains it,
			// so a failed rewrite cannot pass for a successful one.
			return {{0xffffffffu, 0}};
		}
		for (int32_t i = 0; i < bytes / (int32_t)sizeof(Gfx); i++) {
			// The first word is narrowed to its 32 command bits. The second keeps its full width
			// for the address comparison.
			cmds.push_back({(uint32_t)out[i].words.w0, out[i].words.w1});
		}
		return cmds;
	}
};

// The level field starts at bit 11 and holds the level count minus one: one level gives
// 0xbb000001, two levels give 0xbb000801.
const Cmd TEXTURE = {0xbb000001u, 0xffffffffu};
const Cmd PIPESYNC = {0xe7000000u, 0};
const Cmd LOADSYNC = {0xe6000000u, 0};
const Cmd TILESYNC = {0xe8000000u, 0};
const Cmd LUT0 = {0xba000e02u, 0};
const Cmd END = {0xb8000000u, 0};

TEST_F(TexGdlTest, GoldenListsPerTypeAndLevelFlag)
{
	// Texture fields used throughout: clamp in s, mirror in t, shifts 3 and 4,
	// the half-texel offset, minimum level 7.
	auto ref = [](uint32_t type, bool flag, uint32_t num, uint32_t num2 = 0) {
		gbi::DisplayList dl;
		dl.setTexNumRef(type, flag, 4, 3, 2, 2, 1, num, num2, 7).raw(gbi::op(GBI_ENDDL), 0);
		return dl;
	};
	// With all fields zero the tile sizes carry no half-texel offset. An 8 texel edge ends at 7,
	// which is 28 or 0x1c in quarter texels; with the offset used by ref it is 0x1e.
	auto plainRef = [](uint32_t type, bool flag, uint32_t num) {
		gbi::DisplayList dl;
		dl.setTexNumRef(type, flag, 0, 0, 0, 0, 0, num).raw(gbi::op(GBI_ENDDL), 0);
		return dl;
	};
	// Loading here fixes the addresses before the expected lists are built. The rewrites below
	// share the pool and must therefore emit these same addresses.
	const uintptr_t a = data(TEX_A), b = data(TEX_B), c = data(TEX_C);
	// The load command holds the index of the last texel in bits 12 to 23. TEX_A has 8 * 8 = 64
	// texels, so 0x03f; TEX_B adds a 4 * 4 level, 80 texels in all, so 0x04f.
	const Cmd loadA[] = {{0xfd100000u, a}, PIPESYNC, LOADSYNC, {0xf3000000u, 0x0703f000u}};
	const Cmd loadB[] = {{0xfd100000u, b}, PIPESYNC, LOADSYNC, {0xf3000000u, 0x0704f000u}};
	auto cat = [](std::initializer_list<std::vector<Cmd>> parts) {
		std::vector<Cmd> v;
		for (auto &p : parts) {
			v.insert(v.end(), p.begin(), p.end());
		}
		return v;
	};
	std::vector<Cmd> la(std::begin(loadA), std::end(loadA)), lb(std::begin(loadB), std::end(loadB));

	// In the type 1 rows the second texture is loaded first, at the start of texture memory. Its 4
	// * 4 texels of 2 bytes fill four 8-byte words, so the first texture is loaded at word 4
	// through tile 5, and tiles 1 and 2 read from there.
	struct Row {
		const char *name;
		gbi::DisplayList list;
		std::vector<Cmd> want;
	} rows[] = {
		{"type 0, one level", ref(0, false, TEX_A),
			cat({{TEXTURE}, la,
				{{0xfa000700u, 0xffffffffu}, LUT0, {0xf5100403u, 0x5023u}, {0xf2002002u, 0x0001e01eu},
					{0xf5100400u, 0x0104c230u}, {0xf2002002u, 0x0101e01eu}, {0xf5100400u, 0x0204c230u},
					{0xf2002002u, 0x0201e01eu}, PIPESYNC, END}})},
		{"type 0, two levels, extra level", ref(0, true, TEX_B),
			cat({{{0xbb000801u, 0xffffffffu}}, lb,
				{{0xfa000700u, 0xffffffffu}, LUT0, {0xf5100400u, 0xd033u}, {0xf2002002u, 0x0001e01eu},
					{0xf5100400u, 0x0104c230u}, {0xf2002002u, 0x0101e01eu}, {0xf5100400u, 0x0204c230u},
					{0xf2002002u, 0x0201e01eu}, {0xf5100210u, 0x03048621u}, {0xf2002002u, 0x0300e00eu}, PIPESYNC,
					END}})},
		{"type 0, two levels", ref(0, false, TEX_B),
			cat({{{0xbb000801u, 0xffffffffu}}, lb,
				{{0xfa000700u, 0xffffffffu}, LUT0, {0xf5100400u, 0xd033u}, {0xf2002002u, 0x0001e01eu},
					{0xf5100400u, 0x0104c230u}, {0xf2002002u, 0x0101e01eu}, {0xf5100210u, 0x02048621u},
					{0xf2002002u, 0x0200e00eu}, PIPESYNC, END}})},
		{"type 1", ref(1, false, TEX_A, TEX_C),
			{TEXTURE, {0xfd100000u, c}, PIPESYNC, LOADSYNC, {0xf3000000u, 0x0700f000u}, TILESYNC,
				{0xfd100000u, a}, {0xf5100004u, 0x05000000u}, LOADSYNC, {0xf3000000u, 0x0503f000u},
				{0xfa000700u, 0xffffffffu}, LUT0, {0xf5100200u, 0x9023u}, {0xf2002002u, 0x0000e00eu},
				{0xf5100404u, 0x0104c230u}, {0xf2002002u, 0x0101e01eu}, {0xf5100404u, 0x0204c230u},
				{0xf2002002u, 0x0201e01eu}, PIPESYNC, END}},
		{"type 1, extra level", ref(1, true, TEX_A, TEX_C),
			{TEXTURE, {0xfd100000u, c}, PIPESYNC, LOADSYNC, {0xf3000000u, 0x0700f000u}, TILESYNC,
				{0xfd100000u, a}, {0xf5100004u, 0x05000000u}, LOADSYNC, {0xf3000000u, 0x0503f000u},
				{0xfa000700u, 0xffffffffu}, LUT0, {0xf5100200u, 0x9023u}, {0xf2002002u, 0x0000e00eu},
				{0xf5100404u, 0x0104c230u}, {0xf2002002u, 0x0101e01eu}, {0xf5100404u, 0x0204c230u},
				{0xf2002002u, 0x0201e01eu}, PIPESYNC, END}},
		{"type 1 without its second texture", ref(1, false, TEX_A, TEX_EMPTY), {TEXTURE, END}},
		{"type 2, extra level", plainRef(2, true, TEX_B),
			cat({{{0xbb000801u, 0xffffffffu}}, lb,
				{LUT0, {0xf5100400u, 0xc030u}, {0xf2000000u, 0x0001c01cu}, {0xf5100400u, 0x0100c030u},
					{0xf2000000u, 0x0101c01cu}, {0xf5100210u, 0x02008421u}, {0xf2000000u, 0x0200c00cu}, PIPESYNC,
					END}})},
		{"type 2, one level", plainRef(2, false, TEX_A),
			cat({{TEXTURE}, la,
				{LUT0, {0xf5100400u, 0xc030u}, {0xf2000000u, 0x0001c01cu}, {0xf5100400u, 0x0100c030u},
					{0xf2000000u, 0x0101c01cu}, PIPESYNC, END}})},
		{"type 3", plainRef(3, false, TEX_A),
			cat({{TEXTURE}, la,
				{LUT0, {0xf5100400u, 0xc030u}, {0xf2000000u, 0x0001c01cu}, {0xf5100400u, 0x0100c030u},
					{0xf2000000u, 0x0101c01cu}, PIPESYNC, END}})},
		{"type 4", plainRef(4, true, TEX_A),
			cat({{TEXTURE}, la, {LUT0, {0xf5100400u, 0xc030u}, {0xf2000000u, 0x0001c01cu}, PIPESYNC, END}})},
		{"type 5", plainRef(5, false, TEX_B), {{0xbb000801u, 0xffffffffu}, END}},
		{"type 6", plainRef(6, true, TEX_A), {TEXTURE, END}},
		{"type 7", plainRef(7, false, TEX_A), {TEXTURE, END}},
		{"a missing texture", plainRef(0, false, TEX_EMPTY), {END}},
	};
	// The rows "type 2, one level" and "type 3" expect the same tile commands in consecutive
	// calls, so the suppression of repeated state must start afresh with every rewrite.
	for (Row &r : rows) {
		EXPECT_EQ(rewrite(r.list), r.want) << r.name;
	}
}

TEST_F(TexGdlTest, RepeatedTileStateIsWrittenOnce)
{
	gbi::DisplayList dl;
	dl.setTexNumRef(4, false, 0, 0, 0, 0, 0, TEX_A).raw(gbi::op(GBI_TRI1), 0x10203);
	dl.setTexNumRef(4, false, 0, 0, 0, 0, 0, TEX_A2).raw(gbi::op(GBI_TRI1), 0x10203);
	std::vector<Cmd> out = rewrite(dl);
	int tiles = 0, sizes = 0, luts = 0, pipesyncs = 0;
	for (const Cmd &c : out) {
		// The opcode is the top byte of the first word, and each comparison adds 0 or 1. The
		// palette mode is matched by the whole first word, whichever mode the second word selects.
		tiles += (c.w0 >> 24) == GBI_SETTILE;
		sizes += (c.w0 >> 24) == GBI_SETTILESIZE;
		luts += c.w0 == 0xba000e02u;
		pipesyncs += c.w0 == 0xe7000000u;
	}
	EXPECT_EQ(tiles, 1);
	EXPECT_EQ(sizes, 1);
	EXPECT_EQ(luts, 1);
	EXPECT_EQ(pipesyncs, 4); // before each load (after a triangle) and after each handler
	// Counted from the end: image, pipe sync, load sync, load, the handler's pipe sync, triangle.
	// A tile command written again would shift this position.
	EXPECT_EQ(out[out.size() - 6], (Cmd{0xfd100000u, data(TEX_A2)}));
}

TEST_F(TexGdlTest, AnExistingTextureCommandTakesTheLevelCount)
{
	gbi::DisplayList dl;
	// Type 5 emits no load or tile commands, which leaves the level field as the visible effect.
	// The unusual second word shows whether a command stems from the list's own one or from the
	// default with 0xffffffff.
	dl.raw(0xbb000001u, 0x80008000u).pipeSync().setTexNumRef(5, false, 0, 0, 0, 0, 0, TEX_B);
	dl.raw(gbi::op(GBI_TRI1), 0).setTexNumRef(5, false, 0, 0, 0, 0, 0, TEX_A).setTexNumRef(5, false, 0, 0, 0, 0, 0, TEX_B);
	// The first reference adjusts the list's own command in place; after a
	// triangle a copy with the new level field is appended (the copy is not
	// remembered), and the next reference adjusts the remembered one again.
	std::vector<Cmd> want = {{0xbb000801u, 0x80008000u}, PIPESYNC, {0xbf000000u, 0}, {0xbb000001u, 0x80008000u}};
	// The last reference leaves no trace: it sets the remembered first command to two levels,
	// which that command already has.
	EXPECT_EQ(rewrite(dl), want);
}

TEST_F(TexGdlTest, LoadLengthClampAndPaletteLoad)
{
	gbi::DisplayList big, pal;
	big.setTexNumRef(4, false, 0, 0, 0, 0, 0, TEX_BIG);
	pal.setTexNumRef(4, false, 0, 0, 0, 0, 0, TEX_PAL);
	std::vector<Cmd> b = rewrite(big);
	// The load is the fifth command, after texture, image and two syncs; the assertion guards the
	// index below.
	ASSERT_GE(b.size(), 5u);
	EXPECT_EQ(b[4], (Cmd{0xf3000000u, 0x077ff000u})); // 4096 units: the last texel field holds 0x7ff
	std::vector<Cmd> p = rewrite(pal);
	tex *t = texFindInPool(TEX_PAL, &pool);
	ASSERT_NE(t, nullptr);
	// The field holds the last palette index, not the number of entries: 256 entries give 255.
	EXPECT_EQ(t->unk0a, 255);
	// 900 texel units, then 256 entries from c = 768: s runs from 132 to 387.
	std::vector<Cmd> want = {TEXTURE, {0xfd500000u, (uintptr_t)t->data}, PIPESYNC, LOADSYNC,
		{0xf3000000u, 0x07383000u}, LOADSYNC, {0xf0210c00u, 0x0660cc00u}, {0xba000e02u, 0x8000u},
		{0xf5480a00u, 0x18060u}, {0xf2000000u, 0x0009c0b0u}, PIPESYNC};
	EXPECT_EQ(p, want);
}

TEST_F(TexGdlTest, OutputTooSmallFailsTheRewrite)
{
	gbi::DisplayList dl;
	dl.setTexNumRef(0, false, 0, 0, 0, 0, 0, TEX_A).raw(gbi::op(GBI_ENDDL), 0);
	// Five commands hold just the texture command and the load, so the tile setup no longer fits.
	EXPECT_EQ(rewrite(dl, 5), (std::vector<Cmd>{{0xffffffffu, 0}}));
	// Fifteen is the exact length: 1 texture, 4 load, 1 colour, 1 palette mode, 6 tile, 1 sync and
	// 1 end command. A buffer filled to its last entry must still succeed.
	EXPECT_EQ(rewrite(dl, 15).size(), 15u);
}

TEST_F(TexGdlTest, ListsMoveBackToFrontAndNoRoomRecordsAnimation)
{
	std::vector<Gfx> buf(8);
	for (int i = 0; i < 4; i++) {
		// Numbering from 1 keeps the copied entries distinct from the zeroed rest of the buffer.
		buf[i].words.w0 = (uintptr_t)i + 1;
	}
	// Source entries 0 to 3 and target entries 3 to 6 overlap at entry 3. Copying from the front
	// would overwrite the value 4 there with 1 before it was read.
	texCopyGdls(buf.data(), buf.data() + 3, 4 * sizeof(Gfx));
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(buf[3 + i].words.w0, (uintptr_t)i + 1);
	}
	EXPECT_EQ(dyntexHasRoom(), 0);
	// A reset must not create room either, however often it is repeated.
	for (int i = 0; i < 3; i++) {
		dyntexReset();
		EXPECT_EQ(dyntexHasRoom(), 0);
	}
}

} // namespace
