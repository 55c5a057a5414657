/*
 * Exercises the string helpers: the tokenizer, trimming and unquoting in place, number parsing,
 * the name hash and small formatting helpers. The functions that edit in place get local arrays,
 * since string literals must not be written to.
 */
#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>
#include <zlib.h>

#include "strutil.h"

namespace {

// Collects tokens until the parser returns null or leaves the output empty, as it does when only
// blanks or a comment remain. The text is copied first because the parser takes a writable
// pointer.
std::vector<std::string> tokens(const char *text)
{
	std::vector<char> buf(text, text + strlen(text) + 1);
	char out[STR_TOKEN_MAX];
	std::vector<std::string> result;
	char *p = buf.data();
	while (p) {
		p = strParseToken(p, out, nullptr);
		if (!out[0]) {
			break;
		}
		result.push_back(out);
	}
	return result;
}

TEST(StrParseToken, SplitsPunctuationQuotesAndWords)
{
	auto t = tokens("(a,\"b\\\"c\")");
	ASSERT_EQ(t.size(), 5u);
	EXPECT_EQ(t[0], "(");
	EXPECT_EQ(t[1], "a");
	EXPECT_EQ(t[2], ",");
	// The backslash is dropped and the quote after it does not end the token, but the outer quotes
	// stay; strUnquote is what removes those.
	EXPECT_EQ(t[3], "\"b\"c\"");
	EXPECT_EQ(t[4], ")");
}

TEST(StrParseToken, CommentsRunToLineEnd)
{
	auto t = tokens("key ; note\n# whole line\nnext // more\nlast");
	EXPECT_EQ(t, (std::vector<std::string>{ "key", "next", "last" }));
}

TEST(StrParseToken, BlankAndCommentOnlyLines)
{
	char out[STR_TOKEN_MAX];
	char spaces[] = "     ";
	s32 count = 99;
	EXPECT_EQ(nullptr, strParseToken(spaces, out, &count));
	EXPECT_STREQ(out, "");
	// Output and count are reset even when there is no token, so the old 99 does not survive.
	EXPECT_EQ(count, 0);
	char comment[] = "# only";
	strParseToken(comment, out, nullptr);
	EXPECT_STREQ(out, "");
	EXPECT_EQ(nullptr, strParseToken(nullptr, out, nullptr));
	EXPECT_EQ(nullptr, strParseToken(spaces, nullptr, nullptr));
}

TEST(StrParseToken, LongWordIsCutButFullyConsumed)
{
	std::string text(1500, 'x');
	text += " next";
	std::vector<char> buf(text.begin(), text.end());
	buf.push_back('\0');
	char out[STR_TOKEN_MAX];
	s32 count = 0;
	char *p = strParseToken(buf.data(), out, &count);
	// The count is the length kept, not the 1500 characters read. The other 477 are skipped,
	// otherwise they would come back as the next token.
	EXPECT_EQ(count, 1023);
	EXPECT_EQ(strlen(out), 1023u);
	strParseToken(p, out, nullptr);
	EXPECT_STREQ(out, "next");
}

TEST(StrTrimUnquote, Cases)
{
	char a[] = "\tvalue  \n";
	// The leading tab goes, but the leading space in the next case stays.
	EXPECT_STREQ(strTrim(a), "value");
	char b[] = " lead";
	EXPECT_STREQ(strTrim(b), " lead");
	char c[] = "\"quoted\"";
	EXPECT_STREQ(strUnquote(c), "quoted");
	char d[] = "\"open";
	EXPECT_STREQ(strUnquote(d), "open");
	char e[] = "x  ";
	EXPECT_STREQ(strRightTrim(e), "x");
	EXPECT_EQ(nullptr, strTrim(nullptr));
	EXPECT_EQ(nullptr, strUnquote(nullptr));
}

TEST(StrToNumbers, BehaveLike32BitLong)
{
	// The prefix picks the base, so "010" is 8. Values out of range stop at the 32-bit limits even
	// where long has 64 bits: "0xFFFFFFFF" fits the unsigned result but becomes 0x7FFFFFFF as
	// signed. A small negative wraps when unsigned, so "-5" gives 0xFFFFFFFB.
	struct { const char *in; s32 s; u32 u; } cases[] = {
		{ "0x10", 16, 16 },
		{ "010", 8, 8 },
		{ "abc", 0, 0 },
		{ "  42", 42, 42 },
		{ "-1", -1, 0xFFFFFFFFu },
		{ "-5", -5, 0xFFFFFFFBu },
		{ "4294967296", 0x7FFFFFFF, 0xFFFFFFFFu },
		{ "-99999999999", (s32)0x80000000u, 0xFFFFFFFFu },
		{ "0xFFFFFFFF", 0x7FFFFFFF, 0xFFFFFFFFu },
	};
	for (auto &c : cases) {
		EXPECT_EQ(strToS32(c.in, nullptr), c.s) << c.in;
		EXPECT_EQ(strToU32(c.in, nullptr), c.u) << c.in;
	}
}

TEST(UtilCrc32, IsStableAndNotStandardCrc)
{
	EXPECT_EQ(utilCrc32(""), 0u);
	EXPECT_EQ(utilCrc32("qv.ntsc-final.z64"), utilCrc32("qv.ntsc-final.z64"));
	EXPECT_NE(utilCrc32("a"), utilCrc32("b"));
	// Differs from zlib's CRC-32 for some text (the table has its own entries).
	bool anyDiffers = false;
	// Starts at 1 because a zero character would make an empty string.
	for (int c = 1; c < 256; c++) {
		char s[2] = { (char)c, 0 };
		anyDiffers |= utilCrc32(s) != (u32)crc32(0, (const Bytef *)s, 1);
	}
	EXPECT_TRUE(anyDiffers);
}

TEST(StrFmt, FormatsIntoReusedBuffer)
{
	EXPECT_STREQ(strFmt("Game.Player%d.FovY", 3), "Game.Player3.FovY");
	char *dup = strDuplicate("copy");
	EXPECT_STREQ(dup, "copy");
	// The duplicate belongs to the caller, while the strFmt result must not be freed.
	free(dup);
	EXPECT_EQ(nullptr, strDuplicate(nullptr));
	char ctl[] = "a\rb\nc\x01";
	EXPECT_STREQ(strStripControl(ctl), "abc");
}

} // namespace
