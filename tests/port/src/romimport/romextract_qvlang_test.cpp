// Language archive pieces: bank names and categories, the stored source
// (raw or studio-compressed) and the strings.json text of console banks
// built by the fixture's text bank builder.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include <nlohmann/json.hpp>

#include "rom_fixture.h"
#include "romextract_qvlang.h"

using namespace qvtest;

namespace {

std::string stringsJson(const Bytes &bank, u32 *count = nullptr)
{
	u32 len = 0, n = 0;
	char *j = romExtractQvlangBuildStringsJson(bank.data(), (u32)bank.size(), &len, &n);
	if (!j) {
		return "<null>";
	}
	std::string out(j, len);
	EXPECT_EQ(strlen(j), (size_t)len);
	free(j);
	if (count) {
		*count = n;
	}
	return out;
}

std::string doc(const std::string &lines)
{
	return "{\n  \"qv_kind\": \"language_strings\",\n  \"qv_schema_version\": 1,\n  \"strings\": [\n" + lines + "  ]\n}\n";
}

TEST(QvlangNames, BankNamesAndCategories)
{
	struct Case {
		const char *symbol;
		s32 bank;
		const char *name;
	} cases[] = {
		{ "FILE_LAMEE", 1, "ame" }, { "FILE_LGUNE", 38, "gun" }, { "FILE_LMP1J", 49, "mp1" },
		{ "FILE_LE", 7, "e" }, { "FILE_ABC", 8, "abc" }, { "FILE_ABS", 8, "ab" }, { "FILE_XYZQ", 9, "xyzq" },
		{ nullptr, 5, "05" }, { "FILE_L", 0x2a, "2a" }, { "OTHERS", 3, "other" },
	};
	for (const Case &c : cases) {
		char out[64];
		romExtractQvlangBankName(c.symbol, c.bank, out, sizeof(out));
		EXPECT_STREQ(c.name, out) << (c.symbol ? c.symbol : "(null)");
	}
	char small[4];
	romExtractQvlangBankName("FILE_LAMEE", 1, small, sizeof(small));
	EXPECT_STREQ("ame", small);

	const std::pair<s32, const char *> cats[] = { { 1, "stage" }, { 37, "stage" }, { 38, "system" }, { 39, "mp_ui" },
		{ 40, "mp_ui" }, { 41, "system" }, { 42, "system" }, { 43, "mp_ui" }, { 68, "mp_ui" } };
	for (const auto &c : cats) {
		EXPECT_STREQ(c.second, romExtractQvlangCategory(c.first)) << c.first;
	}
}

TEST(QvlangStrings, ConsoleBanksBecomeOneLinePerIndex)
{
	u32 count = 0;
	auto bank1 = langBankStrings(1);
	*bank1[3] += "\x01\x7f";
	EXPECT_EQ(doc("    { \"index\": 0, \"text\": \"Hello \\\"agent\\\"\" },\n"
				  "    { \"index\": 1, \"text\": \"\" },\n"
				  "    { \"index\": 2, \"text\": \"Caf\\u00e9\\tbar\\nline\" },\n"
				  "    { \"index\": 3, \"text\": \"back\\\\slash\\u0001\\u007f\" }\n"),
			stringsJson(buildTextBank(bank1), &count));
	EXPECT_EQ(4u, count);

	struct Case {
		const char *name;
		Bytes bank;
		std::string lines;
	} cases[] = {
		{ "first word 6: one string", Bytes({ 0, 0, 0, 6, 0, 0, 'H', 'i' }), "    { \"index\": 0, \"text\": \"Hi\" }\n" },
		{ "all zeros: one empty string", Bytes(16, 0), "    { \"index\": 0, \"text\": \"\" }\n" },
		{ "no data: one empty string", Bytes(), "    { \"index\": 0, \"text\": \"\" }\n" },
		{ "first word past the data", Bytes({ 0, 0, 0, 40, 'a', 0, 0, 0 }), "    { \"index\": 0, \"text\": \"\" }\n" },
		// Index 1's offset points past the data: empty; index 0 ends at the data's end (the bad offset lies beyond it).
		{ "offset beyond the data", Bytes({ 0, 0, 0, 8, 0, 0, 0, 99, 'o', 'k', 0, 0 }),
			"    { \"index\": 0, \"text\": \"ok\" },\n    { \"index\": 1, \"text\": \"\" }\n" },
		// A later string starting before an earlier one: the earlier one is empty; a string ends at the next
		// non-zero word of the table or at the data's end, trailing zero bytes dropped (inner ones kept).
		{ "end before start", Bytes({ 0, 0, 0, 12, 0, 0, 0, 8, 0, 0, 0, 0, 'x', 0, 0, 0 }),
			"    { \"index\": 0, \"text\": \"\" },\n    { \"index\": 1, \"text\": \"\\u0000\\u0000\\u0000\\u0000x\" },\n"
			"    { \"index\": 2, \"text\": \"\" }\n" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(doc(c.lines), stringsJson(c.bank)) << c.name;
	}

	// 512 strings is the most a bank holds; a table of 513 words fails.
	std::vector<std::optional<std::string>> many(512, std::string("s"));
	u32 n = 0;
	EXPECT_NE("<null>", stringsJson(buildTextBank(many), &n));
	EXPECT_EQ(512u, n);
	many.push_back(std::string("t"));
	EXPECT_EQ("<null>", stringsJson(buildTextBank(many)));

	// Strings overlapping one long text of bytes that escape to six each (even indexes start one byte
	// apart, odd ones point near the end, so each even string runs to there) pass the output estimate:
	// the array closes early and the text stays JSON.
	Bytes shared(512 * 4, 0);
	for (int i = 0; i < 512; i++) {
		putBE32(shared, (size_t)i * 4, i % 2 ? 512 * 4 + 2999 : 512 * 4 + i);
	}
	shared.insert(shared.end(), 3000, 0x01);
	shared.push_back(0);
	const std::string early = stringsJson(shared, &n);
	EXPECT_EQ(512u, n);
	nlohmann::json parsed;
	ASSERT_NO_THROW(parsed = nlohmann::json::parse(early));
	EXPECT_LT(parsed["strings"].size(), 512u);
	EXPECT_GT(parsed["strings"].size(), 1u);
	EXPECT_LE(early.size(), 7u * shared.size() + 48u * 512u + 128u);
}

TEST(QvlangSource, StoredBytesRawOrCompressed)
{
	const Bytes plain = buildTextBank(langBankStrings(2));
	Bytes z = compress1173(plain);
	u32 len = 0;
	u8 *out = romExtractQvlangPrepareSource(z.data(), (u32)z.size(), &len);
	ASSERT_NE(nullptr, out);
	EXPECT_EQ(plain, Bytes(out, out + len));
	free(out);
	out = romExtractQvlangPrepareSource(plain.data(), (u32)plain.size(), &len);
	ASSERT_NE(nullptr, out);
	EXPECT_EQ(plain, Bytes(out, out + len));
	free(out);

	Bytes damaged = z;
	damaged[5] = 0xFF;
	Bytes zeroLen = z;
	zeroLen[2] = zeroLen[3] = zeroLen[4] = 0;
	Bytes shortLen = z; // announces fewer bytes than the stream holds
	shortLen[4] = (u8)(shortLen[4] - 1);
	Bytes longLen = z; // announces more than the stream holds
	longLen[4] = (u8)(longLen[4] + 1);
	for (const Bytes *b : { &damaged, &zeroLen, &shortLen, &longLen }) {
		EXPECT_EQ(nullptr, romExtractQvlangPrepareSource(b->data(), (u32)b->size(), &len));
		EXPECT_EQ(0u, len);
	}
	// Four bytes starting with the tag are not taken as compressed.
	const Bytes tagOnly({ 0x11, 0x73, 0, 1 });
	out = romExtractQvlangPrepareSource(tagOnly.data(), 4, &len);
	ASSERT_NE(nullptr, out);
	EXPECT_EQ(4u, len);
	free(out);
}

} // namespace
