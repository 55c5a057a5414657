#ifndef QV_TESTS_FONTCATALOG_TEST_UTIL_H
#define QV_TESTS_FONTCATALOG_TEST_UTIL_H
// Compares a font record the font catalog built with the native font it came from.
#include <gtest/gtest.h>

#include "rom_fixture.h"
#include "types.h"

namespace fontcheck {

using qvtest::Bytes;

inline u32 le32(const Bytes &b, size_t at)
{
	return (u32)b[at] | (u32)b[at + 1] << 8 | (u32)b[at + 2] << 16 | (u32)b[at + 3] << 24;
}

inline u64 le64(const Bytes &b, size_t at)
{
	return (u64)le32(b, at) | (u64)le32(b, at + 4) << 32;
}

/* The source font's payload fields equal the rebuilt ones: kerning, records, and each glyph's rows within its width. */
inline void expectSameFont(const Bytes &src, const Bytes &out)
{
	ASSERT_GE(out.size(), 2184u + 16u);
	EXPECT_EQ(Bytes(src.begin(), src.begin() + 676), Bytes(out.begin(), out.begin() + 676));
	u64 expectAt = 2184;
	for (int s = 0; s < 94; s++) {
		const size_t r = 680 + (size_t)s * 16;
		EXPECT_EQ(Bytes(src.begin() + r, src.begin() + r + 8), Bytes(out.begin() + r, out.begin() + r + 8)) << s;
		EXPECT_EQ(expectAt, le64(out, r + 8)) << s;
		const u32 height = src[r + 2], width = src[r + 3], pix = le32(src, r + 8);
		const bool drawn = pix != 0 && pix + height * 8 <= src.size();
		for (u32 y = 0; y < height; y++) {
			for (u32 x = 0; x < 16; x++) {
				auto nib = [&](const Bytes &b, u64 at) { return x & 1 ? b[at + x / 2] & 15 : b[at + x / 2] >> 4; };
				const int want = drawn && x < width ? nib(src, pix + y * 8) : 0;
				EXPECT_EQ(want, nib(out, expectAt + y * 8)) << "slot " << s << " (" << x << "," << y << ")";
			}
		}
		expectAt += height * 8;
	}
	EXPECT_EQ(expectAt + 16, out.size());
}

} // namespace fontcheck

#endif
