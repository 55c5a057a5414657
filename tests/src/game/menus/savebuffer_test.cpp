/*
 * Pins the bit layout of the save buffer: fields sit back to back, highest bit first, and every
 * access moves a shared bit position on. The tests write fields, rewind by setting bitpos or by
 * copying the bytes into a second buffer, and read them back. Others check the edges: the buffer's
 * end, names of ten characters, packed ids, raw bodies edited in place and time text cut to its
 * destination.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "game/savebuffer.h"

namespace {

TEST(SaveBuffer, FieldsGoMostSignificantBitFirstWithoutGaps)
{
	// The first two fields fill one byte: 10110 then 011 gives 10110011, 0xB3.
	savebuffer b;
	savebufferClear(&b);
	savebufferOr(&b, 0x16, 5); // 0b10110
	EXPECT_EQ(b.bytes[0], 0xB0);
	EXPECT_EQ(b.bitpos, 5u);
	savebufferOr(&b, 0x3, 3); // 0b011
	EXPECT_EQ(b.bytes[0], 0xB3);

	// Mixed widths up to 64 bits read back in the same order.
	savebufferOr(&b, 0x123456789abcdef0ULL, 64);
	// One bit here pushes the 13-bit field off the byte boundary: it covers bits 73 to 85, which
	// gives the final position 86.
	savebufferOr(&b, 1, 1);
	savebufferOr(&b, 0x1fff, 13);
	savebuffer r;
	savebufferClear(&r);
	// The copy also sets bitpos to 0, so reading starts at the first field.
	savebufferWriteData(&r, b.bytes, SAVEBUFFER_SIZE);
	EXPECT_EQ(savebufferReadBits(&r, 5), 0x16u);
	EXPECT_EQ(savebufferReadBits(&r, 3), 0x3u);
	EXPECT_EQ(savebufferReadBits(&r, 64), 0x123456789abcdef0ULL);
	EXPECT_EQ(savebufferReadBits(&r, 1), 1u);
	EXPECT_EQ(savebufferReadBits(&r, 13), 0x1fffu);
	EXPECT_EQ(r.bitpos, 86u);
	EXPECT_FALSE(r.overflow);
}

TEST(SaveBuffer, OrKeepsSetBitsAndWriteBitsSetsAndClears)
{
	savebuffer b;
	savebufferClear(&b);
	b.bytes[0] = 0xFF;
	savebufferOr(&b, 0, 8);
	EXPECT_EQ(b.bytes[0], 0xFF) << "a 0 bit only advances";

	// Byte 0 starts full and byte 1 empty, so one write shows both effects: the low half of 0xFF
	// is cleared to 5 and the high half of 0x00 becomes A.
	u8 dst[2] = { 0xFF, 0x00 };
	savebuffer w;
	savebufferClear(&w);
	w.bitpos = 4;
	savebufferWriteBits(&w, 0x5A, 8, dst, sizeof(dst)); // 0101 1010 over bits 4-11
	EXPECT_EQ(dst[0], 0xF5);
	EXPECT_EQ(dst[1], 0xA0);
	EXPECT_EQ(w.bitpos, 12u);
}

TEST(SaveBuffer, AccessPastTheEndIsCutAndFlagged)
{
	savebuffer b;
	savebufferClear(&b);
	b.bitpos = SAVEBUFFER_BITS - 4;
	savebufferOr(&b, 0xFF, 8);
	EXPECT_EQ(b.bytes[SAVEBUFFER_SIZE - 1], 0x0F) << "the four bits inside the buffer are written";
	EXPECT_TRUE(b.overflow);

	savebuffer r;
	savebufferClear(&r);
	memset(r.bytes, 0xFF, sizeof(r.bytes));
	// Two bits are left, both 1, and the two missing ones read as 0: 1100 is 0xC.
	r.bitpos = SAVEBUFFER_BITS - 2;
	EXPECT_EQ(savebufferReadBits(&r, 4), 0xCu) << "bits past the end read as 0";
	EXPECT_TRUE(r.overflow);
	EXPECT_EQ(savebufferReadBits(&r, 8), 0u);

	u8 big[300];
	memset(big, 0x77, sizeof(big));
	savebuffer c;
	savebufferClear(&c);
	// A position other than 0 makes the rewind by savebufferWriteData visible.
	c.bitpos = 99;
	savebufferWriteData(&c, big, (s32)sizeof(big));
	EXPECT_EQ(c.bitpos, 0u);
	EXPECT_EQ(c.bytes[SAVEBUFFER_SIZE - 1], 0x77);
}

TEST(SaveBuffer, NameFieldsAreFixedWidthAndStopAtNulOrLineFeed)
{
	const struct {
		const char *name;
		const char *stored; // the ten stored characters up to the first zero
	} cases[] = {
		{ "AB", "AB" },
		{ "ABCDEFGHIJKL", "ABCDEFGHIJ" },
		{ "TEAM\nRED", "TEAM" },
		{ "", "" },
	};
	for (const auto &c : cases) {
		savebuffer b;
		savebufferClear(&b);
		savebufferWriteString(&b, c.name);
		EXPECT_EQ(b.bitpos, 80u) << c.name;
		char stored[11] = {};
		memcpy(stored, b.bytes, 10);
		EXPECT_STREQ(stored, c.stored) << c.name;
		// For "TEAM\nRED" bytes 4 to 9 must be zero, so the text after the line feed is dropped
		// and not stored.
		for (size_t i = strlen(c.stored); i < 10; i++) {
			EXPECT_EQ(b.bytes[i], 0) << c.name << " byte " << i;
		}
	}
}

TEST(SaveBuffer, NameReaderPlacesLineBreakAndTerminatorWithinCapacity)
{
	// The terminator and line break count towards the capacity: with capacity 6 and a break, four
	// characters fit. Explicit string lengths keep the final zero in the comparison.
	const struct {
		const char *field; // stored characters (zero-filled to 10)
		s32 linebreak;
		u32 capacity;
		std::string expect; // the destination bytes, from a buffer of '#'
	} cases[] = {
		{ "AB", 1, 12, std::string("AB\n\0", 4) },
		{ "AB", 0, 11, std::string("AB\0", 3) },
		{ "", 0, 11, std::string("#\0", 2) },       // position 0 left as it was
		{ "", 1, 12, std::string("#\n\0", 3) },
		{ "ABCDEFGHIJ", 0, 11, std::string("ABCDEFGHIJ\0", 11) }, // agent name field
		{ "ABCDEFGHIJ", 1, 12, std::string("ABCDEFGHIJ\n\0", 12) }, // team name field
		{ "ABCDEFGHIJ", 1, 6, std::string("ABCD\n\0", 6) },
		{ "ABCDEFGHIJ", 0, 1, std::string("\0", 1) },
	};
	for (const auto &c : cases) {
		savebuffer b;
		savebufferClear(&b);
		memcpy(b.bytes, c.field, strlen(c.field));
		b.bytes[10] = 0xAB; // the next field
		b.bitpos = 0;
		char dst[16];
		memset(dst, '#', sizeof(dst));
		savebufferReadString(&b, dst, c.capacity, c.linebreak);
		EXPECT_EQ(std::string(dst, c.expect.size()), c.expect) << c.field << " cap " << c.capacity;
		EXPECT_EQ(dst[c.capacity], '#') << "nothing written past the capacity";
		EXPECT_EQ(b.bitpos, 80u) << "the field always takes 80 bits";
		EXPECT_EQ(savebufferReadBits(&b, 8), 0xABu);
	}
}

TEST(SaveBuffer, GuidKeepsSevenAndThirteenBits)
{
	savebuffer b;
	savebufferClear(&b);
	// 0x85 is 1000 0101, whose low seven bits are 0x05; 0xFFFF keeps thirteen bits, 0x1FFF.
	const fileguid in = { 0x85, 0xFFFF };
	savebufferWriteGuid(&b, &in);
	EXPECT_EQ(b.bitpos, 20u);
	b.bitpos = 0;
	fileguid out;
	savebufferReadGuid(&b, &out);
	EXPECT_EQ(out.fileid, 0x05);
	EXPECT_EQ(out.deviceserial, 0x1FFF);
}

TEST(SaveBuffer, RawBodyNameIsReadAndRenamedInPlace)
{
	u8 body[16];
	memset(body, 0, sizeof(body));
	memcpy(body, "AGENT", 5);
	body[10] = 0xC3; // the field after the name stays
	char name[11] = {};
	func0f0d564c(body, sizeof(body), name, sizeof(name), 0);
	EXPECT_STREQ(name, "AGENT");

	// The shorter name must also zero the old fifth letter, or "COPYT" would remain.
	func0f0d5690(body, sizeof(body), "COPY\nX");
	EXPECT_EQ(std::string((char *)body, 5), std::string("COPY\0", 5));
	EXPECT_EQ(body[10], 0xC3);

	u8 tiny[4] = { 'Q', 'R', 'S', 'T' };
	func0f0d5690(tiny, sizeof(tiny), "ABCDEFGHIJ"); // never past the body
	EXPECT_EQ(std::string((char *)tiny, 4), "ABCD");
}

TEST(SaveBuffer, FormatTime)
{
	// Times count sixtieths of a second: 3725 * 60 is 1h 2m 5s, 5184000 is one day. Precision 4
	// adds the sixtieths, and precision 2 drops the seconds.
	const struct {
		s32 time60;
		s32 precision;
		const char *text;
	} cases[] = {
		{ 0, 2, "0" },
		{ 0, 3, "0:00" },
		{ 65 * 60, 3, "1:05" },
		{ 3725 * 60, 3, "1:02:05" },
		{ 65 * 60, 4, "1:05:00" },
		{ 61, 4, "0:01:01" },
		{ 5184000 + 60, 3, "1:00:00:01" },
		{ 3725 * 60, 2, "1:02" },
	};
	for (const auto &c : cases) {
		char text[64] = {};
		formatTime(text, sizeof(text), c.time60, c.precision);
		EXPECT_STREQ(text, c.text) << c.time60 << " at " << c.precision;
	}
	// Three characters and the terminator fit.
	char small[4] = {};
	formatTime(small, sizeof(small), 3725 * 60, 3);
	EXPECT_STREQ(small, "1:0");
}

} // namespace
