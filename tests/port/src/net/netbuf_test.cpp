// The message buffer: bounds, the sticky flag, strings, coordinates and
// matrices, and the byte layout checked against python's struct module.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "log_fixture.h"
#include "net_test_util.h"
#include "netbuf.h"

namespace {

// Owns the memory a netbuf points into. The 0xEE fill makes untouched bytes recognisable after a
// failed write. The netbuf holds a raw pointer to mem, so a copied Buf would still use the
// original's memory.
struct Buf {
	std::vector<u8> mem;
	netbuf b{};
	explicit Buf(u32 size) : mem(size, 0xEE)
	{
		b.data = mem.data();
		b.size = size;
		netbufStartWrite(&b);
	}
	void readBack()
	{
		// What was written becomes what can be read: the write position is saved first because the
		// restart changes the same netbuf.
		const u32 n = b.wp;
		netbufStartReadData(&b, mem.data(), n);
	}
	std::string hex() const { return nettest::hex(mem.data(), b.wp); }
};

// Writes one value of each kind and compares the bytes with Python's little-endian, unpadded
// packing, then reads them back in the same order. Nothing in the buffer marks a type, so reader
// and writer must agree on the order. A string's length counts its terminator: 4 for "abc", 1 for
// "".
TEST(Netbuf, EveryWidthAndStringMatchesPythonStruct)
{
	Buf w(256);
	netbufWriteU8(&w.b, 0xAB);
	netbufWriteU16(&w.b, 0x1234);
	netbufWriteU32(&w.b, 0xDEADBEEF);
	netbufWriteU64(&w.b, 0x0102030405060708ull);
	netbufWriteS8(&w.b, -2);
	netbufWriteS16(&w.b, -300);
	netbufWriteS32(&w.b, -70000);
	netbufWriteS64(&w.b, -5);
	netbufWriteF32(&w.b, 1.5f);
	netbufWriteStr(&w.b, "abc");
	netbufWriteStr(&w.b, "");
	const coord c = {{{1.0f, -2.0f, 3.25f}}};
	netbufWriteCoord(&w.b, &c);
	EXPECT_EQ(w.hex(), nettest::python("struct.pack('<BHIQbhiqf', 0xAB, 0x1234, 0xDEADBEEF, 0x0102030405060708, -2, -300, "
							  "-70000, -5, 1.5) + struct.pack('<H', 4) + b'abc\\0' + struct.pack('<H', 1) + b'\\0' "
							  "+ struct.pack('<fff', 1.0, -2.0, 3.25)"));
	w.readBack();
	EXPECT_EQ(netbufReadU8(&w.b), 0xAB);
	EXPECT_EQ(netbufReadU16(&w.b), 0x1234);
	EXPECT_EQ(netbufReadU32(&w.b), 0xDEADBEEFu);
	EXPECT_EQ(netbufReadU64(&w.b), 0x0102030405060708ull);
	EXPECT_EQ(netbufReadS8(&w.b), -2);
	EXPECT_EQ(netbufReadS16(&w.b), -300);
	EXPECT_EQ(netbufReadS32(&w.b), -70000);
	EXPECT_EQ(netbufReadS64(&w.b), -5);
	EXPECT_EQ(netbufReadF32(&w.b), 1.5f);
	EXPECT_STREQ(netbufReadStr(&w.b), "abc");
	EXPECT_STREQ(netbufReadStr(&w.b), "");
	coord r;
	EXPECT_EQ(netbufReadCoord(&w.b, &r), 12u);
	EXPECT_EQ(r.x, 1.0f);
	EXPECT_EQ(r.y, -2.0f);
	EXPECT_EQ(r.z, 3.25f);
	EXPECT_EQ(netbufReadLeft(&w.b), 0);
	EXPECT_EQ(w.b.error, 0u);
}

// A two-byte read from one byte returns 0, leaves the read position where it was and sets the
// flag. Later reads then fail without another log line.
TEST(Netbuf, ShortReadFailsOnceLoggedThenQuiet)
{
	u8 one[1] = {7};
	netbuf b{};
	netbufStartReadData(&b, one, 1);
	LogMark mark;
	EXPECT_EQ(netbufReadU16(&b), 0);
	EXPECT_EQ(b.error, 1u);
	EXPECT_EQ(b.rp, 0u);
	EXPECT_EQ(netbufReadU32(&b), 0u);
	EXPECT_EQ(netbufReadSkip(&b, 0), 0u) << "every read fails once the flag is set";
	const auto lines = mark.matching("NET: could not read");
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_NE(lines[0].find("could not read 2 bytes (rp=0 wp=1)"), std::string::npos);
}

// Writes are all or nothing. "abc" needs 2 + 4 = 6 bytes, so with 5 not even its length is stored,
// and a coordinate with 11 of its 12 bytes leaves the position at 0.
TEST(Netbuf, WritesUpToCapacityThenFailWithoutTouchingBytes)
{
	struct Case {
		const char *what;
		u32 size;
		// A plain function pointer, so the lambdas in the table cannot capture anything.
		u32 (*write)(netbuf *);
		// Zero marks a row that must fail; the checks on the return value and the flag follow from
		// it.
		u32 expectWp;
	};
	const Case cases[] = {
		{"u32 fills exactly", 4, [](netbuf *b) { return netbufWriteU32(b, 1); }, 4},
		{"u32 one short", 3, [](netbuf *b) { return netbufWriteU32(b, 1); }, 0},
		{"string needs 2 + L", 5, [](netbuf *b) { return netbufWriteStr(b, "abc"); }, 0},
		{"string fits", 6, [](netbuf *b) { return netbufWriteStr(b, "abc"); }, 6},
		{"coordinate short", 11,
			[](netbuf *b) {
				const coord c = {};
				return netbufWriteCoord(b, &c);
			},
			0},
		{"matrix short", 63,
			[](netbuf *b) {
				const Mtxf m = {};
				return netbufWriteMtxf(b, &m);
			},
			0},
		{"skip past end", 2, [](netbuf *b) { return netbufReadSkip(b, 3); }, 0},
	};
	for (const Case &c : cases) {
		Buf w(c.size);
		const u32 n = c.write(&w.b);
		EXPECT_EQ(w.b.wp, c.expectWp) << c.what;
		EXPECT_EQ(n == 0, c.expectWp == 0) << c.what;
		EXPECT_EQ(w.b.error, c.expectWp == 0 ? 1u : 0u) << c.what;
		if (c.expectWp == 0) {
			for (u8 byte : w.mem) {
				EXPECT_EQ(byte, 0xEE) << c.what << ": a failed write moved a byte";
			}
		}
	}
	Buf w(4);
	netbufWriteU32(&w.b, 9);
	EXPECT_EQ(netbufWriteU8(&w.b, 1), 0u);
	netbufStartWrite(&w.b);
	EXPECT_EQ(w.b.error, 0u);
	EXPECT_EQ(netbufWriteU16(&w.b, 3), 2u) << "a rewind clears the flag and writing starts at 0";
	EXPECT_EQ(w.b.wp, 2u);
}

TEST(Netbuf, StringRules)
{
	{
		Buf w(8);
		EXPECT_EQ(netbufWriteStr(&w.b, ""), 3u);
		EXPECT_EQ(w.hex(), "010000");
		// A null string writes nothing and is not an error, unlike an empty one, which takes 3
		// bytes.
		EXPECT_EQ(netbufWriteStr(&w.b, nullptr), 0u);
		EXPECT_EQ(w.b.error, 0u);
		EXPECT_EQ(w.b.wp, 3u);
	}
	{
		// A length of 0 has no room even for a terminator, yet it reads as an empty string and
		// uses up the two length bytes.
		u8 zero[2] = {0, 0};
		netbuf b{};
		netbufStartReadData(&b, zero, 2);
		EXPECT_STREQ(netbufReadStr(&b), "");
		EXPECT_EQ(b.rp, 2u);
	}
	{
		// The length fits, but the third byte is 'c' instead of a zero. The position stays behind
		// the length field, not behind the text.
		u8 bad[5] = {3, 0, 'a', 'b', 'c'};
		netbuf b{};
		netbufStartReadData(&b, bad, 5);
		LogMark mark;
		EXPECT_EQ(netbufReadStr(&b), nullptr);
		EXPECT_EQ(b.error, 1u);
		EXPECT_EQ(b.rp, 2u);
		EXPECT_EQ(mark.count("NET: malformed string missing terminator (len=3 rp=2)"), 1u);
	}
	{
		u8 cut[4] = {9, 0, 'a', 0};
		netbuf b{};
		netbufStartReadData(&b, cut, 4);
		EXPECT_EQ(netbufReadStr(&b), nullptr) << "a length past the end fails";
		EXPECT_EQ(b.error, 1u);
	}
	{
		// The 16-bit length holds at most 65535 including the terminator, so 70,000 characters are
		// cut to 65,534. With the two length bytes that makes 65,537 written.
		std::string longText(70000, 'x');
		Buf w(70010);
		EXPECT_EQ(netbufWriteStr(&w.b, longText.c_str()), 65537u);
		EXPECT_EQ(w.mem[0] | (w.mem[1] << 8), 65535);
		EXPECT_EQ(w.mem[2 + 65533], 'x');
		EXPECT_EQ(w.mem[2 + 65534], 0);
		w.readBack();
		const char *s = netbufReadStr(&w.b);
		ASSERT_NE(s, nullptr);
		EXPECT_EQ(strlen(s), 65534u);
	}
}

// Begins with leftover state, a position of 7 and the flag set, to show that netbufStartRead
// discards both and offers the full 100 bytes, where netbufStartReadData takes the length from its
// caller.
TEST(Netbuf, StartReadMakesWholeCapacityReadableAndResetClears)
{
	std::vector<u8> mem(100, 1);
	netbuf b{mem.data(), 100, 0, 7, 1};
	netbufStartRead(&b);
	EXPECT_EQ(netbufReadLeft(&b), 100);
	EXPECT_EQ(b.error, 0u);
	netbufReset(&b);
	EXPECT_EQ(b.data, nullptr);
	EXPECT_EQ(b.size | b.rp | b.wp | b.error, 0u);
	EXPECT_EQ(netbufReadU8(&b), 0) << "a reset buffer reads nothing";
}

TEST(Netbuf, MatrixKeepsEveryElementInPlace)
{
	Mtxf m;
	for (s32 i = 0; i < 16; i++) {
		// Sixteen different values, so a swapped row or column shows up. They are multiples of
		// 0.25, which a float and the six decimals of to_string both hold exactly, so the byte
		// comparisons are sound.
		m.m[i / 4][i % 4] = (f32)i * 1.25f - 3.0f;
	}
	Buf w(64);
	EXPECT_EQ(netbufWriteMtxf(&w.b, &m), 64u);
	std::string args;
	for (s32 i = 0; i < 16; i++) {
		args += "," + std::to_string((f32)i * 1.25f - 3.0f);
	}
	EXPECT_EQ(w.hex(), nettest::python("struct.pack('<16f'" + args + ")"));
	w.readBack();
	Mtxf r;
	EXPECT_EQ(netbufReadMtxf(&w.b, &r), 64u);
	EXPECT_EQ(memcmp(&r, &m, sizeof(m)), 0);
}

} // namespace
