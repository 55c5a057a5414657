// Component INI files: the flat record, the getters, writing back and the templates.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "modini.h"

namespace {

// The section comes back by value, so a test owns its copy and has nothing to release. The length
// handed over is text.size(), so a zero byte inside the text reaches the parser instead of ending
// the string early. The result code is passed on only through ok, so a test that expects a refusal
// has to give that pointer.
ini_section parse(const std::string &text, s32 *ok = nullptr)
{
	ini_section s;
	s32 r = iniParseBuffer("test.ini", text.data(), text.size(), &s);
	if (ok) {
		*ok = r;
	}
	return s;
}

// Each row is parsed alone and checks the section type plus one key. Together the rows fix these
// rules: the first "=" splits a pair, so "name = A = B" keeps "A = B"; pairs before the first
// header are dropped; a later header adds its pairs to the same record while the type stays that
// of the first; LF, CR LF, a lone CR and the end of the text all end a line; a header without "]"
// is skipped; key names keep their case.
TEST(ModIni, ParsesTheEdgeCasesOfTheFormat)
{
	struct Case {
		const char *text;
		const char *type;
		const char *key;
		const char *value; // null: key absent
	} cases[] = {
		{ "[weapon]\nname = A = B\n", "weapon", "name", "A = B" },
		{ "name = before\n[weapon]\n[models]\nmodel_file = m.gltf\n", "weapon", "name", nullptr },
		{ "[weapon]\n[models]\nmodel_file = m.gltf\n", "weapon", "model_file", "m.gltf" },
		{ "[w]\n   ; note = x\n\t# other = y\nname = v ; kept\n", "w", "name", "v ; kept" },
		{ "[w]\n   ; note = x\n", "w", "note", nullptr },
		{ "[w]\r\na = 1\r\nb = 2\r\n", "w", "b", "2" },
		{ "[w]\ra = 1\rb = 2\r", "w", "b", "2" },
		{ "[w]\na = 1\nb = 2", "w", "b", "2" },
		{ "[w]\r\na = 1\rb = 2\nc = 3", "w", "c", "3" },
		{ "[broken\n[real] trailing\nk = v\n", "real", "k", "v" },
		{ "[w]\nno equals here\nk=v\n", "w", "k", "v" },
		{ "[w]\nName = v\n", "w", "name", nullptr },
	};
	for (const Case &c : cases) {
		ini_section s = parse(c.text);
		EXPECT_STREQ(s.type, c.type) << c.text;
		// The null default tells an absent key from one that is present with an empty value.
		const char *v = iniGet(&s, c.key, nullptr);
		if (c.value) {
			EXPECT_STREQ(v, c.value) << c.text;
		} else {
			EXPECT_EQ(v, nullptr) << c.text;
		}
	}
}

TEST(ModIni, ZeroByteEndsTheTextAndNoSectionMeansNoDescriptor)
{
	// The lengths are explicit because a string built from the bare literal would stop at the zero
	// byte. The text is 10 + 7 = 17 bytes long, and only the first 10 may produce pairs, so count
	// is 1 and "z" is never stored.
	std::string t("[w]\nk = v\n", 10);
	t += std::string("\0z = 1\n", 7);
	ini_section s = parse(t);
	EXPECT_EQ(s.count, 1);
	// Starting at 1 makes sure the 0 checked below was written by the parse.
	s32 ok = 1;
	parse("k = v\n", &ok);
	EXPECT_EQ(ok, 0);
	EXPECT_EQ(iniParseBuffer("x", nullptr, 0, &s), 0);
}

TEST(ModIni, KeepsTheFirst32PairsAndCutsLongTexts)
{
	// The header holds 40 characters and is cut to 31. The 40 short pairs run past the limit of
	// 32, so k31 is the last one kept and k32 is absent.
	std::string t = "[" + std::string(40, 't') + "]\n";
	for (int i = 0; i < 40; i++) {
		t += "k" + std::to_string(i) + " = " + std::to_string(i) + "\n";
	}
	t += std::string(100, 'K') + " = " + std::string(300, 'V') + "\n";
	ini_section s = parse(t);
	EXPECT_EQ(strlen(s.type), 31u);
	EXPECT_EQ(s.count, 32);
	EXPECT_STREQ(iniGet(&s, "k31", nullptr), "31");
	EXPECT_EQ(iniGet(&s, "k32", nullptr), nullptr);

	// The long pair comes first here because in the text above it stood behind 40 others and was
	// dropped whole. A 100-character key is cut to 63 characters and a 300-character value to 255.
	ini_section l = parse("[w]\n" + std::string(100, 'K') + " = " + std::string(300, 'V') + "\ndup = 1\ndup = 2\n");
	EXPECT_EQ(strlen(l.pairs[0].key), 63u);
	EXPECT_EQ(strlen(l.pairs[0].value), 255u);
	EXPECT_STREQ(iniGet(&l, "dup", nullptr), "1"); // a repeated key: the first wins
	// The repeated key is stored twice, since the long pair and both "dup" lines make 3. "First
	// wins" is therefore a rule of the lookup and not of the parse.
	EXPECT_EQ(l.count, 3);
}

TEST(ModIni, GettersConvertLikeCLiterals)
{
	ini_section s = parse("[w]\nhex = 0x10\noct = 010\nmix = 12abc\nneg = -7\nbig = 99999999999\nnone = abc\n"
		"f = 2.5e1x\nfz = x\n");
	// The number base follows the prefix: 0x10 is 16 and 010 is 8. Reading stops at the first
	// character that does not fit, so "12abc" is 12 and "abc" is 0. A value too big for 32 bits
	// ends at 2147483647. The default of 42 is used only when the key is missing, not when its
	// text is no number.
	struct { const char *key; s32 want; } ints[] = {
		{ "hex", 16 }, { "oct", 8 }, { "mix", 12 }, { "neg", -7 }, { "big", 2147483647 }, { "none", 0 }, { "missing", 42 },
	};
	for (auto &c : ints) {
		EXPECT_EQ(iniGetInt(&s, c.key, 42), c.want) << c.key;
	}
	// "2.5e1x" is read as 2.5e1, which is 25, and the trailing x is ignored.
	EXPECT_FLOAT_EQ(iniGetFloat(&s, "f", 1.0f), 25.0f);
	EXPECT_FLOAT_EQ(iniGetFloat(&s, "fz", 1.0f), 0.0f);
	EXPECT_FLOAT_EQ(iniGetFloat(&s, "missing", 1.5f), 1.5f);
	EXPECT_STREQ(iniGet(&s, "HEX", "dflt"), "dflt");
}

TEST(ModIni, WritesOneSectionAndFailsWhenItDoesNotFit)
{
	ini_section s = parse("[weapon]\nname = A\n[models]\nmodel_file = m.gltf\n");
	char buf[256];
	size_t len = 0;
	// Both sections were merged into one record by the parse, so the output has a single header
	// and "[models]" does not come back.
	ASSERT_EQ(iniWriteBuffer(&s, buf, sizeof(buf), &len), 1);
	EXPECT_STREQ(buf, "[weapon]\nname = A\nmodel_file = m.gltf\n");
	EXPECT_EQ(len, strlen(buf));
	// Exactly the text plus its NUL fits; one byte less does not.
	EXPECT_EQ(iniWriteBuffer(&s, buf, len + 1, nullptr), 1);
	// The reported length leaves out the NUL. The text is 9 + 9 + 20 = 38 characters, so a buffer
	// of 39 is enough and one of 38 is refused.
	EXPECT_EQ(iniWriteBuffer(&s, buf, len, nullptr), 0);
	ini_section empty;
	memset(&empty, 0, sizeof(empty));
	// A zeroed record has neither a type for the header nor any pairs, and writing it counts as a
	// failure, not as an empty text.
	EXPECT_EQ(iniWriteBuffer(&empty, buf, sizeof(buf), nullptr), 0);

	// A value set by a program cannot split its line.
	snprintf(s.pairs[0].value, sizeof(s.pairs[0].value), "A\nevil = 1\r");
	ASSERT_EQ(iniWriteBuffer(&s, buf, sizeof(buf), nullptr), 1);
	// Line breaks inside the value are dropped without a replacement, which joins "A" and "evil =
	// 1" into one value on one line. Reading the text back gives the same two keys as before.
	EXPECT_STREQ(buf, "[weapon]\nname = Aevil = 1\nmodel_file = m.gltf\n");
}

TEST(ModIni, FileRoundTripReplacesTheOldFile)
{
	// mkdtemp writes the final name over the X characters, so this must be a writable array and
	// not a pointer to a literal.
	char dir[] = "/tmp/qv_modini_XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	std::string path = std::string(dir) + "/weapon.ini";
	ini_section s = parse("[weapon]\nname = Rifle\n");
	ASSERT_EQ(iniWriteFile(path.c_str(), &s), 1);
	ini_section back;
	ASSERT_EQ(iniParse(path.c_str(), &back), 1);
	EXPECT_STREQ(iniGet(&back, "name", nullptr), "Rifle");
	EXPECT_EQ(iniParse((std::string(dir) + "/missing.ini").c_str(), &back), 0);
	// The writer does not create parent folders, so a path below a missing one fails.
	EXPECT_EQ(iniWriteFile((std::string(dir) + "/no/such/dir.ini").c_str(), &s), 0);
	std::string cmd = std::string("rm -rf ") + dir;
	ASSERT_EQ(system(cmd.c_str()), 0);
}

TEST(ModIni, TemplatesParseToTheirKind)
{
	// Several kinds share one section type: "sfx", "audio" and "voice" all give "audio", and
	// "botprofile" and "bot_profile" both give "bot_profile". The type is therefore checked apart
	// from the kind that was asked for.
	struct { const char *kind; const char *type; const char *key; const char *value; } cases[] = {
		{ "weapon", "weapon", "model_file", "model.gltf" },
		{ "botprofile", "bot_profile", "profile_file", "profile.json" },
		{ "bot_profile", "bot_profile", "type_key", "general" },
		{ "sfx", "audio", "audio_category", "sfx" },
		{ "audio", "audio", "file_path", "sample.wav" },
		{ "language", "lang", "bank_id", "-1" },
		{ "lang", "lang", "strings_file", "strings.json" },
		{ "scenario", "scenario", "mode", "mp|solo" },
		{ "voice", "audio", "transcript", nullptr },
		{ "font", "font", "size_px", "24" },
	};
	for (auto &c : cases) {
		const char *t = modiniTemplateForKind(c.kind);
		ASSERT_NE(t, nullptr) << c.kind;
		EXPECT_EQ(t[strlen(t) - 1], '\n') << c.kind;
		EXPECT_EQ(t[0], ';') << c.kind;
		// The template goes through the same parser as a user's file, so the leading ";" lines
		// also prove that comments may stand before the header.
		ini_section s = parse(t);
		EXPECT_STREQ(s.type, c.type) << c.kind;
		const char *v = iniGet(&s, c.key, nullptr);
		if (c.value) {
			EXPECT_STREQ(v, c.value) << c.kind;
		} else {
			EXPECT_EQ(v, nullptr) << c.kind; // suggestions stay commented out
		}
	}
	// The pointers are compared, not the texts: both spellings must return the same string.
	EXPECT_EQ(modiniTemplateForKind("language"), modiniTemplateForKind("lang"));
	// "Weapon" is in the list because kinds are matched with their case, and the empty kind has no
	// template either.
	for (const char *none : { "character", "map", "mesh", "tool", "bot_variant", "Weapon", "" }) {
		EXPECT_EQ(modiniTemplateForKind(none), nullptr) << none;
	}
	EXPECT_NE(strstr(modiniTemplateForKind("voice"), "\n; transcript =\n"), nullptr);
}

} // namespace
