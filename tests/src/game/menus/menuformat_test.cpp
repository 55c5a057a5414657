/* Bank texts used as formats: only matching conversions are substituted. */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "game/menuformat.h"

namespace {

// Arguments are used in order, and one is taken only by a conversion that matches its type. With a
// string first, "%d %s" therefore keeps its %d as text and still prints Ann for the %s.
TEST(MenuFormat, SubstitutesMatchingConversionsAndPrintsTheRestLiterally)
{
	const menufmtarg two[2] = {menuFmtStr("Ext"), menuFmtStr("Two")};
	const menufmtarg num[1] = {menuFmtInt(7)};
	const menufmtarg strnum[2] = {menuFmtStr("Ann"), menuFmtInt(-3)};
	struct Row {
		const char *text;
		const menufmtarg *args;
		s32 numargs;
		const char *out;
	} rows[] = {
		{"%s: %s", two, 2, "Ext: Two"},
		{"%s%s%s", two, 2, "ExtTwo%s"},
		{"%n", two, 2, "%n"},
		{"%99999d", num, 1, "%99999d"},
		{"%", num, 1, "%"},
		{"50%", num, 1, "50%"},
		{"100%% %d", num, 1, "100% 7"},
		{"%d: ", num, 1, "7: "},
		{"%03d|%-3d|%x", num, 1, "007|%-3d|%x"},
		{"%s", num, 1, "%s"},
		{"%d %s", strnum, 2, "%d Ann"},
		{"%s scored %d", strnum, 2, "Ann scored -3"},
		{"%.2s", two, 2, "Ex"},
		{"%5s|", two, 2, "  Ext|"},
		{"%05s|", two, 2, "  Ext|"},
		{"%p %c %f %ls %lld", num, 1, "%p %c %f %ls %lld"},
		{"plain", nullptr, 0, "plain"},
		{"%d", nullptr, 3, "%d"},
	};
	for (const Row &r : rows) {
		char out[64];
		// Filled with a visible character so that a missing terminator cannot pass unnoticed.
		memset(out, 'Z', sizeof(out));
		u32 len = menuFormat(out, sizeof(out), r.text, r.args, r.numargs);
		EXPECT_STREQ(r.out, out) << r.text;
		EXPECT_EQ(strlen(r.out), len) << r.text;
	}
}

TEST(MenuFormat, NullStringsAndTextsPrintNothing)
{
	// A null string still matches %s and is replaced by nothing, which leaves the two brackets.
	const menufmtarg none[1] = {menuFmtStr(nullptr)};
	char out[16] = "junk";
	EXPECT_EQ(2u, menuFormat(out, sizeof(out), "<%s>", none, 1));
	EXPECT_STREQ("<>", out);
	EXPECT_EQ(0u, menuFormat(out, sizeof(out), nullptr, none, 1));
	EXPECT_STREQ("", out);
}

// The size counts the terminator: "ab%dcd" with room for 6 keeps the five characters ab123.
TEST(MenuFormat, OutputIsCutAtTheRoomAndAlwaysTerminated)
{
	const std::string longname(300, 'n');
	const menufmtarg strint[2] = {menuFmtStr(longname.c_str()), menuFmtInt(123456)};
	const menufmtarg num[1] = {menuFmtInt(123456)};
	struct Row {
		const char *text;
		const menufmtarg *args;
		u32 size;
		const char *out;
	} rows[] = {
		{"%s", strint, 5, "nnnn"},
		{"ab%dcd", num, 6, "ab123"},
		{"%99d", num, 4, "   "},
		{"abcdef", num, 1, ""},
		{"%s%d", strint, 8, "nnnnnnn"},
	};
	for (const Row &r : rows) {
		char out[16];
		memset(out, 'Z', sizeof(out));
		// num holds one argument and strint two, so the count follows from the array.
		u32 len = menuFormat(out, r.size, r.text, r.args, r.args == num ? 1 : 2);
		EXPECT_STREQ(r.out, out) << r.text << " in " << r.size;
		EXPECT_EQ(strlen(r.out), len);
		// The first byte beyond the room given; the largest size is 8, so it still lies inside the
		// 16-byte buffer.
		EXPECT_EQ('Z', out[r.size]) << "nothing written past the room";
	}
	// With no room at all, not even a terminator may be written.
	char untouched = 'Q';
	EXPECT_EQ(0u, menuFormat(&untouched, 0, "text", strint, 2));
	EXPECT_EQ('Q', untouched);
}

} // namespace
