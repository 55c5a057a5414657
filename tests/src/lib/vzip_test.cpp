// The studio decompression: python3-made raw deflate blocks behind the
// 1173 and 1172 tags decode, and every bounded failure is refused cleanly
// (the destinations are exact-size heap blocks, so AddressSanitizer sees
// any write past them).
#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <thread>
#include <vector>

#include "lib/vzip.h"
#include "mathref.h"
#include "system.h"

namespace {

// The plain bytes expected from decoding, and the tagged compressed block that must produce them.
struct Sample {
	std::vector<u8> data;
	std::vector<u8> block;
};

// A block made by the python3 model: [u32 datalen][data][u32 blocklen][block].
bool pythonBlock(const std::string &args, Sample *s)
{
	std::string out;
	// Two 4-byte length fields are the least a valid answer can hold.
	if (!mathRefRun(args, "", &out) || out.size() < 8) {
		return false;
	}
	const u8 *p = (const u8 *)out.data();
	u32 n;
	memcpy(&n, p, 4);
	s->data.assign(p + 4, p + 4 + n);
	u32 m;
	// Copied with memcpy because after n data bytes this field may not be aligned.
	memcpy(&m, p + 4 + n, 4);
	s->block.assign(p + 8 + n, p + 8 + n + m);
	return s->block.size() == m;
}

std::vector<u8> rawDeflate(const std::vector<u8> &data)
{
	z_stream z;
	memset(&z, 0, sizeof(z));
	// Negative window bits make zlib write bare deflate data, without its own header and checksum.
	deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
	// The whole stream is made by one deflate call, so the output must have room for the worst
	// case from the start.
	std::vector<u8> out(compressBound((uLong)data.size()) + 16);
	z.next_in = (Bytef *)data.data();
	z.avail_in = (uInt)data.size();
	z.next_out = out.data();
	z.avail_out = (uInt)out.size();
	deflate(&z, Z_FINISH);
	out.resize(z.total_out);
	deflateEnd(&z);
	return out;
}

// The announced length is a separate argument so that a test can make it disagree with the data.
// It is stored in three bytes, highest first: 5000 becomes 00 13 88.
std::vector<u8> block1173(const std::vector<u8> &data, u32 announced)
{
	std::vector<u8> b = {0x11, 0x73, (u8)(announced >> 16), (u8)(announced >> 8), (u8)announced};
	std::vector<u8> d = rawDeflate(data);
	b.insert(b.end(), d.begin(), d.end());
	return b;
}

// Repeatable bytes that do not simply repeat every 256: byte 40 is 280 ^ 1 = 281, cut to 25.
std::vector<u8> pattern(size_t n)
{
	std::vector<u8> v(n);
	for (size_t i = 0; i < n; i++) {
		v[i] = (u8)((i * 7) ^ (i >> 5));
	}
	return v;
}

// Looks for a substring in the lines the log ring still holds.
bool logHas(const char *needle)
{
	for (s32 i = 0; i < sysLogRingGetCount(); i++) {
		if (strstr(sysLogRingGetLine(i), needle)) {
			return true;
		}
	}
	return false;
}

// Inflates into a heap block of exactly cap bytes.
s32 inflateInto(const std::vector<u8> &block, u32 cap, std::vector<u8> *out)
{
	// A capacity of 0 still allocates one byte, since malloc(0) may return null.
	u8 *dst = (u8 *)malloc(cap ? cap : 1);
	s32 n = vzipInflate(block.data(), (u32)block.size(), dst, cap, nullptr);
	// A refused block leaves out empty rather than holding unwritten heap bytes.
	out->assign(dst, dst + (n > 0 ? n : 0));
	free(dst);
	return n;
}

TEST(Vzip, RecognisesTags)
{
	const u8 a[] = {0x11, 0x73};
	const u8 b[] = {0x11, 0x72, 0xff};
	const u8 c[] = {0x11, 0x74, 0, 0, 0};
	EXPECT_EQ(vzipIs1173(a, 2), 1);
	EXPECT_EQ(vzipIs1172(a, 2), 0);
	EXPECT_EQ(vzipIs1172(b, 3), 1);
	EXPECT_EQ(vzipIs1173(c, 5), 0);
	EXPECT_EQ(vzipIs1173(a, 1), 0) << "one byte is not a tag";
	EXPECT_EQ(vzipIs1173(nullptr, 0), 0);
	EXPECT_EQ(vzipInit(), 0u);
}

TEST(Vzip, DecodesPythonMadeBlocks)
{
	// 8192 is the step in which unsized data is filled, and 70000 no longer fits in 16 bits of the
	// length field.
	const u32 sizes[] = {1, 16, 1000, 8192, 70000, 1 << 20};
	for (u32 n : sizes) {
		Sample s;
		if (!pythonBlock("vzip1173 " + std::to_string(n), &s)) {
			GTEST_SKIP() << "python3 reference model not available";
		}
		std::vector<u8> out;
		EXPECT_EQ(inflateInto(s.block, n, &out), (s32)n) << n;
		EXPECT_EQ(out, s.data) << n;

		// Where zlib stopped reading lies inside the block.
		const u8 *stop = (const u8 *)vzipGetSomething();
		// Decodes again from a buffer whose bounds are known here, so the stop position can be
		// compared with them.
		u8 *copy = (u8 *)malloc(s.block.size());
		memcpy(copy, s.block.data(), s.block.size());
		std::vector<u8> dst(n);
		ASSERT_EQ(vzipInflate(copy, (u32)s.block.size(), dst.data(), n, nullptr), (s32)n);
		stop = (const u8 *)vzipGetSomething();
		// Five bytes are the tag and the length, so the position must lie beyond the header.
		EXPECT_GT(stop, copy + 5);
		EXPECT_LE(stop, copy + s.block.size());
		free(copy);

		Sample s2;
		ASSERT_TRUE(pythonBlock("vzip1172 " + std::to_string(n), &s2));
		EXPECT_EQ(inflateInto(s2.block, n, &out), (s32)n) << n;
		EXPECT_EQ(out, s2.data) << n;
	}
}

TEST(Vzip, StopsAtTheAnnouncedLength)
{
	// The length field says 16 while the stream holds 32 bytes.
	std::vector<u8> data = pattern(32);
	// There is room for 64 bytes and the stream holds 32, so only the length field can stop the
	// output at 16.
	std::vector<u8> block = block1173(data, 16);
	std::vector<u8> out;
	EXPECT_EQ(inflateInto(block, 64, &out), 16);
	EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));
}

TEST(Vzip, RefusesLengthAboveCapacity)
{
	std::vector<u8> data = pattern(5000);
	std::vector<u8> block = block1173(data, 5000);
	// One byte too small, and filled with a mark so that even a partial write before the refusal
	// would show.
	std::vector<u8> dst(4999, 0xee);
	EXPECT_EQ(vzipInflate(block.data(), (u32)block.size(), dst.data(), (u32)dst.size(), nullptr), 0);
	EXPECT_EQ(dst, std::vector<u8>(4999, 0xee)) << "nothing may be written";
	EXPECT_TRUE(logHas("rmonPrintf: vzipInflate: 1173 length 5000 exceeds"));
}

TEST(Vzip, RefusesTruncatedAndCorruptStreams)
{
	std::vector<u8> data = pattern(20000);
	std::vector<u8> block = block1173(data, 20000);
	// Every cut, from the bare tag to one byte short: refused, nothing read past the cut.
	for (size_t cut = 0; cut < block.size(); cut += (cut < 64 ? 1 : 97)) {
		std::vector<u8> part(block.begin(), block.begin() + cut);
		// Keeps spare capacity from hiding a read past the cut.
		part.shrink_to_fit();
		std::vector<u8> out;
		EXPECT_EQ(inflateInto(part, 20000, &out), 0) << "cut at " << cut;
	}

	// A stream shorter than its length field announces.
	std::vector<u8> longer = block1173(data, 30000);
	std::vector<u8> out;
	EXPECT_EQ(inflateInto(longer, 30000, &out), 0);
	EXPECT_TRUE(logHas("vzipInflate1173: stream corrupt or cut short after 20000 of 30000 bytes"));

	// Flipped bits somewhere in the stream.
	s32 refused = 0;
	// Starts behind the five header bytes, so the announced length stays right and only the stream
	// is damaged.
	for (size_t i = 5; i < block.size(); i += 13) {
		std::vector<u8> bad = block;
		bad[i] ^= 0x5a;
		s32 n = inflateInto(bad, 20000, &out);
		// Raw deflate has no checksum, so a damaged stream may still decode to the full length
		// with wrong bytes. Only a partial length is ruled out.
		EXPECT_TRUE(n == 0 || n == 20000);
		refused += n == 0;
	}
	EXPECT_GT(refused, 0);

	// The same for 1172: cut short is refused.
	std::vector<u8> b1172 = {0x11, 0x72};
	std::vector<u8> d = rawDeflate(data);
	b1172.insert(b1172.end(), d.begin(), d.begin() + (long)d.size() / 2);
	EXPECT_EQ(inflateInto(b1172, 20000, &out), 0);
	EXPECT_TRUE(logHas("vzipInflate1172: stream corrupt or cut short"));
}

TEST(Vzip, UnknownTagKeepsThePreviousPosition)
{
	std::vector<u8> block = block1173(pattern(100), 100);
	std::vector<u8> dst(100);
	ASSERT_EQ(vzipInflate(block.data(), (u32)block.size(), dst.data(), 100, nullptr), 100);
	const void *pos = vzipGetSomething();
	ASSERT_NE(pos, nullptr);

	// Differs from a valid header only in its second byte, so it must be refused before the
	// remembered position changes.
	const u8 bad[] = {0x11, 0x74, 0x00, 0x00, 0x10, 0x00};
	EXPECT_EQ(vzipInflate(bad, sizeof(bad), dst.data(), 100, nullptr), 0);
	EXPECT_TRUE(logHas("rmonPrintf: vzipInflate: input not in any known vossik zip format"));
	EXPECT_EQ(vzipGetSomething(), pos);
}

TEST(Vzip, Unsized1172FillsInStepsAndStopsAtCapacity)
{
	std::vector<u8> data = pattern(20000);
	std::vector<u8> block = {0x11, 0x72};
	std::vector<u8> d = rawDeflate(data);
	block.insert(block.end(), d.begin(), d.end());

	std::vector<u8> out;
	EXPECT_EQ(inflateInto(block, 65536, &out), 20000);
	EXPECT_EQ(out, data);

	// Exactly a multiple of the 8192-byte step.
	std::vector<u8> even = pattern(16384);
	std::vector<u8> evenBlock = {0x11, 0x72};
	d = rawDeflate(even);
	evenBlock.insert(evenBlock.end(), d.begin(), d.end());
	// The output is full exactly when the second step ends, so the decoder must finish without
	// room for another one.
	EXPECT_EQ(inflateInto(evenBlock, 16384, &out), 16384);
	EXPECT_EQ(out, even);

	// A destination smaller than the data keeps what fits.
	EXPECT_EQ(inflateInto(block, 12345, &out), 12345);
	EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));
}

TEST(Vzip, InflatesOnSeveralThreadsAtOnce)
{
	std::vector<u8> data = pattern(100000);
	std::vector<u8> block = block1173(data, 100000);
	std::vector<std::thread> threads;
	std::vector<s32> ok(8, 0);
	for (s32 t = 0; t < 8; t++) {
		// The number t is captured by value because the loop changes it while threads start. The
		// block is shared but only read; each thread has its own destination and its own counter,
		// so no lock is needed.
		threads.emplace_back([&, t] {
			std::vector<u8> dst(100000);
			for (s32 i = 0; i < 10; i++) {
				if (vzipInflate(block.data(), (u32)block.size(), dst.data(), 100000, nullptr) == 100000 && dst == data) {
					ok[t]++;
				}
			}
		});
	}
	// The counters may be read only after every thread has ended.
	for (auto &th : threads) {
		th.join();
	}
	for (s32 t = 0; t < 8; t++) {
		EXPECT_EQ(ok[t], 10);
	}
}

} // namespace
