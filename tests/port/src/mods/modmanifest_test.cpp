// Mod manifests: "mod.json", simulant names, "audio.ini", identity hashes and the enabled-set manifest.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>

#include "assetcatalog.h"
#include "log_fixture.h"
#include "modmgr.h"
#include "sha256.h"

namespace {

// The constructor makes the folder and the destructor deletes it with all its contents. Keep one
// object per folder: a copy would remove the tree as soon as it went out of scope.
struct TempDir {
	std::string path;
	TempDir()
	{
		char t[] = "/tmp/qv_modmanifest_XXXXXX";
		path = mkdtemp(t);
	}
	~TempDir() { (void)!system(("rm -rf '" + path + "'").c_str()); }
	// Missing parent folders are created first, so rel may name a file several levels down. The
	// full path is returned.
	std::string write(const std::string &rel, const std::string &bytes) const
	{
		std::string full = path + "/" + rel;
		(void)!system(("mkdir -p \"$(dirname '" + full + "')\"").c_str());
		// The stream is a temporary, so the file is flushed and closed at the end of this
		// statement and complete before the code under test opens it.
		std::ofstream(full, std::ios::binary) << bytes;
		return full;
	}
};

// Everything but the folder path is zero, is_archive included. That makes the last part of dirpath
// the source of the fallback id.
modinfo_t folderMod(const std::string &dir)
{
	modinfo_t m;
	memset(&m, 0, sizeof(m));
	snprintf(m.dirpath, sizeof(m.dirpath), "%s", dir.c_str());
	return m;
}

// With is_archive set, the fallback id comes from the archive's file name, so dirpath stays empty.
modinfo_t archiveMod(const char *path)
{
	modinfo_t m;
	memset(&m, 0, sizeof(m));
	m.is_archive = 1;
	snprintf(m.archive_path, sizeof(m.archive_path), "%s", path);
	return m;
}

// The label is only the name under which the text appears in log lines. The manifest is read from
// memory, so the paths in the record need not exist on disk.
s32 parseText(modinfo_t *m, const std::string &text, const char *label = "mod.json")
{
	return modmgrParseModJsonBuf(m, text.c_str(), (u32)text.size(), label);
}

TEST(ModManifest, EmptyObjectInAFolderTakesTheFolderName)
{
	LogMark mark;
	modinfo_t m = folderMod("/mods/Cool Mod");
	// An empty object is enough for a valid folder mod: the id falls back to the folder name, the
	// display name takes the same text and base_fallback gets its default. The missing id is still
	// logged, once, with the label given here.
	ASSERT_EQ(parseText(&m, "{}", "/mods/Cool Mod/mod.json"), 1);
	EXPECT_STREQ(m.id, "Cool Mod");
	EXPECT_STREQ(m.name, "Cool Mod");
	EXPECT_STREQ(m.base_fallback, "base-game");
	EXPECT_EQ(m.valid, 1);
	EXPECT_EQ(m.has_modjson, 1);
	EXPECT_EQ(mark.count("modmgr: mod 'Cool Mod' missing id in /mods/Cool Mod/mod.json \xE2\x80\x94 using filename fallback"), 1u);
}

// Parsing and validity are separate results. Each row parses with 1, even those whose id is then
// refused, and the reason is left in validation_error. The fallback takes the part after the last
// "/" or "\" and strips a lower-case ".qvmod" or ".zip"; "pack.QVMOD" keeps its ending, and
// ".qvmod" alone is kept whole so that the id does not become empty. An id of the wrong type, such
// as 7, counts as missing.
TEST(ModManifest, IdFallbackAndValidityCases)
{
	struct Case {
		bool archive;
		const char *path;
		const char *text;
		const char *id;
		s32 valid;
		const char *error;
	} cases[] = {
		{ true, "/m/pack.qvmod", "{\"name\":\"x\"}", "pack", 1, "" },
		{ true, "/m/pack.QVMOD", "{}", "pack.QVMOD", 1, "" },
		{ true, "/m\\win\\pack.zip", "{}", "pack", 1, "" },
		{ true, "/m/.qvmod", "{}", ".qvmod", 1, "" },
		{ true, "", "{}", "", 0, "Missing required field: id" },
		{ false, "/m/a", "{\"id\":\"bad,id\"}", "bad,id", 0, "Invalid characters in mod id" },
		{ false, "/m/a", "{\"id\":\"bad\\\"q\"}", "bad\\\"q", 0, "Invalid characters in mod id" },
		{ false, "/m/a", "{\"id\":\"tab\tid\"}", "tab\tid", 0, "Invalid characters in mod id" },
		{ false, "/m/a", "{\"id\":7}", "a", 1, "" },
	};
	for (const Case &c : cases) {
		modinfo_t m = c.archive ? archiveMod(c.path) : folderMod(c.path);
		ASSERT_EQ(parseText(&m, c.text), 1) << c.text;
		EXPECT_STREQ(m.id, c.id) << c.path;
		EXPECT_EQ(m.valid, c.valid) << c.path;
		EXPECT_STREQ(m.validation_error, c.error) << c.path;
	}
}

TEST(ModManifest, NotAnObjectIsRefused)
{
	// A byte order mark, an array, an empty text, a lone string and a broken word all fail at the
	// first token. These return 0, unlike a readable object with a bad id, which returns 1 and is
	// marked invalid.
	for (const char *text : { "\xEF\xBB\xBF{\"id\":\"a\"}", "[1]", "", "  \"id\"", "nul" }) {
		LogMark mark;
		modinfo_t m = folderMod("/m/a");
		EXPECT_EQ(parseText(&m, text), 0) << text;
		EXPECT_EQ(mark.count("modmgr: mod.json: expected object"), 1u) << text;
	}
}

TEST(ModManifest, FieldsFlagsAndListsFollowTheirTypes)
{
	std::string deps;
	// Twenty dependencies are offered and 16 are kept, so the last one stored is "d15".
	for (int i = 0; i < 20; i++) {
		deps += (i ? "," : "") + std::string("\"d") + std::to_string(i) + "\"";
	}
	// Fields of the wrong type are skipped without spoiling what follows. The array for "author"
	// and the object for "description" leave empty strings. From "tags" only "a" and the long
	// string are stored, as the number and the object with its inner "y" do not count. The second
	// "tags" is a plain string and leaves the list as it was.
	std::string text = "{\"id\":\"m\",\"name\":\"N\\\"q\",\"version\":\"1.2\",\"author\":[\"x\"],\"description\":{\"a\":1},"
		"\"dependencies\":[" + deps + "],\"tags\":[\"a\",7,{\"x\":\"y\"},\"" + std::string(40, 't') + "\"],"
		"\"tags\":\"notalist\",\"template\":0,\"requires_restart\":0,\"unknown\":{\"deep\":[[{}]]},"
		"\"base_fallback\":\"\"}";
	modinfo_t m = folderMod("/m/x");
	ASSERT_EQ(parseText(&m, text), 1);
	EXPECT_STREQ(m.name, "N\\\"q"); // escapes stay undecoded
	EXPECT_STREQ(m.version, "1.2");
	EXPECT_STREQ(m.author, "");
	EXPECT_STREQ(m.description, "");
	EXPECT_EQ(m.num_dependencies, 16);
	EXPECT_STREQ(m.dependencies[15], "d15");
	EXPECT_EQ(m.num_tags, 2);
	EXPECT_EQ(strlen(m.tags[1]), 31u);
	// The two flags read a plain 0 differently: "template" is set by it while "requires_restart"
	// is cleared. The rows below show where they agree.
	EXPECT_EQ(m.is_template, 1);
	EXPECT_EQ(m.requires_restart, 0);
	// An empty base_fallback is treated like a missing one and gets the default.
	EXPECT_STREQ(m.base_fallback, "base-game");

	// true, 2 and 0.5 set both flags; false, null and a string clear both. The 0.5 row fails if
	// the number is cut to an integer before the test for zero.
	struct { const char *value; s32 templ; s32 restart; } flags[] = {
		{ "true", 1, 1 }, { "false", 0, 0 }, { "null", 0, 0 }, { "2", 1, 1 }, { "0.5", 1, 1 }, { "\"yes\"", 0, 0 },
	};
	for (auto &f : flags) {
		modinfo_t r = folderMod("/m/x");
		std::string t = std::string("{\"template\":") + f.value + ",\"requires_restart\":" + f.value + "}";
		ASSERT_EQ(parseText(&r, t), 1);
		EXPECT_EQ(r.is_template, f.templ) << f.value;
		EXPECT_EQ(r.requires_restart, f.restart) << f.value;
	}
}

// The catalog and the simulant names live for the whole process, so each test of this fixture
// starts by emptying both. Without that, entries from an earlier test could satisfy a lookup or
// shift the runtime indices.
class ModManifestCatalog : public ::testing::Test {
protected:
	void SetUp() override
	{
		assetCatalogClear();
		assetCatalogInit();
		modmgrClearBotNames();
	}
};

TEST_F(ModManifestCatalog, ContentIsCountedAndRegistered)
{
	// The parse counts entries and the registration filters them, so the numbers differ on
	// purpose. In "bodies" the parse counts the b1 object, the object inside its "extra" and the
	// entry without an id, which makes 3, and skips the bare 7; only b1 is registered. In "arenas"
	// it counts 3, but the one with a negative stagenum is not registered.
	std::string text = "{\"id\":\"m\",\"content\":{\"botnames\":{\"profiles\":[]},"
		"\"arenas\":[{\"id\":\"a1\",\"stagenum\":31,\"name_langid\":5},{\"id\":\"a2\",\"stagenum\":32},{\"id\":\"neg\",\"stagenum\":-1}],"
		"\"bodies\":[{\"id\":\"b1\",\"bodynum\":3,\"headnum\":-9,\"extra\":{\"x\":[1]}},{\"bodynum\":4},7],"
		"\"heads\":[{\"id\":\"h1\",\"headnum\":2}]},\"version\":\"after\"}";
	modinfo_t m = folderMod("/m/x");
	ASSERT_EQ(parseText(&m, text), 1);
	EXPECT_EQ(m.num_arenas, 3);
	EXPECT_EQ(m.num_bodies, 3); // the object nested in the first entry counts too
	EXPECT_EQ(m.num_heads, 1);
	EXPECT_STREQ(m.version, "after"); // keys after "content" are still read

	LogMark mark;
	// The count is taken before registering because new arenas are numbered after those already in
	// the catalog. The first gets this value and the second gets it plus one.
	s32 arenasBefore = assetCatalogGetCountByType(ASSET_ARENA);
	modmgrRegisterModJsonContentBuf(&m, text.c_str(), (u32)text.size());
	const asset_entry *a1 = assetCatalogResolve("m:a1");
	const asset_entry *a2 = assetCatalogResolve("m:a2");
	ASSERT_NE(a1, nullptr);
	ASSERT_NE(a2, nullptr);
	EXPECT_EQ(assetCatalogResolve("m:neg"), nullptr);
	EXPECT_EQ(a1->runtime_index, arenasBefore);
	EXPECT_EQ(a2->runtime_index, arenasBefore + 1);
	EXPECT_STREQ(a1->category, "m");
	EXPECT_EQ(a1->bundled, 0);
	const asset_entry *b1 = assetCatalogResolve("m:b1");
	ASSERT_NE(b1, nullptr);
	EXPECT_EQ(b1->ext.body.bodynum, 3);
	// The manifest says -9; a negative headnum is stored as -1.
	EXPECT_EQ(b1->ext.body.headnum, -1);
	EXPECT_NE(assetCatalogResolve("m:h1"), nullptr);
	EXPECT_EQ(mark.count("modmgr: 'm' content registered: 1 bodies, 1 heads, 2 arenas"), 1u);
}

TEST_F(ModManifestCatalog, SimulantNamesFillTheirSlots)
{
	// The entries probe the limits of a slot: 17 is the highest profile accepted and 18 is
	// ignored, a name of 20 characters is cut to 15, and an empty name fills nothing. The entry
	// without a profile follows the one that lands in slot 0 and must not replace it.
	std::string text = "{\"id\":\"m\",\"content\":{\"botnames\":{\"other\":[1],\"profiles\":["
		"{\"profile\":17,\"name\":\"" + std::string(20, 'N') + "\"},{\"profile\":18,\"name\":\"Over\"},"
		"{\"profile\":\"3\",\"name\":\"StrProfile\"},{\"name\":\"NoProfile\"},{\"profile\":2,\"name\":\"\"}]}}}";
	modinfo_t m = folderMod("/m/x");
	ASSERT_EQ(parseText(&m, text), 1);
	// Parsing the manifest alone installs no names. They take effect only through the separate
	// call below.
	EXPECT_EQ(modmgrHasBotNameOverride(), 0);
	modmgrParseBotNamesBuf(&m, text.c_str(), (u32)text.size());
	EXPECT_EQ(modmgrHasBotNameOverride(), 1);
	EXPECT_STREQ(modmgrGetBotProfileName(17), std::string(15, 'N').c_str());
	EXPECT_STREQ(modmgrGetBotProfileName(0), "StrProfile"); // a profile that is not a number reads 0
	EXPECT_EQ(modmgrGetBotProfileName(2), nullptr);
	EXPECT_EQ(modmgrGetBotProfileName(18), nullptr);
	modmgrClearBotNames();
	EXPECT_EQ(modmgrGetBotProfileName(17), nullptr);
}

TEST_F(ModManifestCatalog, FolderManifestIsReadWithItsIdentity)
{
	TempDir d;
	std::string text = "{\"id\":\"folder.mod\",\"version\":\"2.0\",\"content\":{\"heads\":[{\"id\":\"h\",\"headnum\":1}]}}";
	d.write("A/mod.json", text);
	modinfo_t m = folderMod(d.path + "/A");
	ASSERT_EQ(modmgrParseModJson(&m), 1);
	// The two identities cover different things: contenthash is taken over "id:version", while
	// sha256 covers the bytes of the manifest file. An edit that keeps both fields changes only
	// the second.
	EXPECT_EQ(m.contenthash, modmgrHashString("folder.mod:2.0"));
	u8 digest[32];
	sha256Hash(text.data(), text.size(), digest);
	EXPECT_EQ(memcmp(m.sha256, digest, 32), 0);
	modmgrRegisterModJsonContent(&m);
	EXPECT_NE(assetCatalogResolve("folder.mod:h"), nullptr);

	// An 8 MiB + 1 manifest is not read.
	d.write("B/mod.json", "{" + std::string(8u * 1024 * 1024 - 1, ' ') + "}");
	modinfo_t big = folderMod(d.path + "/B");
	EXPECT_EQ(modmgrParseModJson(&big), 0);
	modinfo_t none = folderMod(d.path + "/C");
	EXPECT_EQ(modmgrParseModJson(&none), 0);
}

TEST(ModManifest, AudioCategoryValues)
{
	// The second argument, 9 here, is returned for anything not recognised. Names must match whole
	// but in any case, so "TRACK" is 1 and "musicx" gives 9. Digits may follow blanks or a plus
	// sign, and only 0 to 2 are accepted: "3" and "-1" give 9.
	struct { const char *v; s32 want; } cases[] = {
		{ "music", 1 }, { "TRACK", 1 }, { "sfx", 0 }, { "Sound", 0 }, { "soundfx", 0 }, { "voice", 2 }, { "dialog", 2 },
		{ "dialogue", 2 }, { "  2", 2 }, { "+0", 0 }, { "3", 9 }, { "-1", 9 }, { "", 9 }, { "drums", 9 }, { "musicx", 9 },
	};
	for (auto &c : cases) {
		EXPECT_EQ(modmgrParseAudioCategoryValue(c.v, 9), c.want) << c.v;
	}
}

TEST_F(ModManifestCatalog, LegacyAudioIniIsReadAndRegistered)
{
	TempDir d;
	// Only the [audio] section counts, so the names before it and under [other] are ignored. The
	// blanks after "My Tune" are trimmed. The unknown "drums" leaves the category set by the line
	// before it, so the result is 2. The wav file is never created here: registration goes by the
	// text of file_path.
	d.write("Tune/audio.ini", "name = ignored before section\n[audio]\r\nname = My Tune  \t\r\ncategory = voice\n"
		"category = drums\nduration_ms = 1500\n; file_path = no.wav\nfile_path = sounds\\tune.wav\n[other]\nname = no\n");
	modinfo_t m = folderMod(d.path + "/Tune");
	ASSERT_EQ(modmgrParseAudioIni(&m), 1);
	EXPECT_STREQ(m.id, "Tune");
	EXPECT_STREQ(m.name, "My Tune");
	EXPECT_STREQ(m.version, "1.0");
	EXPECT_STREQ(m.author, "User");
	EXPECT_STREQ(m.description, "Audio mod: My Tune");
	EXPECT_EQ(m.has_audioini, 1);
	EXPECT_EQ(m.valid, 1);
	modmgrLoadAudioIni(&m);
	const asset_entry *e = assetCatalogResolve("Tune:audio");
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->ext.audio.category, 2);
	EXPECT_EQ(e->ext.audio.duration_ms, 1500);

	// An escaping file_path registers nothing; a missing name fails the parse.
	d.write("Evil/audio.ini", "[audio]\nname = E\nfile_path = ../../etc/passwd\n");
	modinfo_t evil = folderMod(d.path + "/Evil");
	ASSERT_EQ(modmgrParseAudioIni(&evil), 1);
	// The mark is set after the parse, so the single warning counted below must come from the
	// load.
	LogMark mark;
	modmgrLoadAudioIni(&evil);
	EXPECT_EQ(assetCatalogResolve("Evil:audio"), nullptr);
	EXPECT_EQ(mark.count("unsafe file_path"), 1u);
	d.write("NoName/audio.ini", "[audio]\nfile_path = a.wav\n");
	modinfo_t noname = folderMod(d.path + "/NoName");
	EXPECT_EQ(modmgrParseAudioIni(&noname), 0);
}

TEST(ModManifest, HashesAndShortForm)
{
	EXPECT_EQ(modmgrHashString("123456789"), 0xCBF43926u); // the standard CRC-32 check value
	u8 digest[32];
	for (int i = 0; i < 32; i++) {
		// Multiplying by 17 repeats the hex digit: 1 gives 0x11, 2 gives 0x22 and so on, which
		// makes the order of the bytes visible in the text.
		digest[i] = (u8)(i * 17);
	}
	EXPECT_STREQ(modmgrShortSha256(digest, 4), "00112233");
	// The byte count is held between 1 and 32: a request for 0 still prints one byte, and 99
	// prints all 32 as 64 digits.
	EXPECT_STREQ(modmgrShortSha256(digest, 0), "00");
	EXPECT_EQ(strlen(modmgrShortSha256(digest, 99)), 64u);
	modinfo_t m = folderMod("/x");
	snprintf(m.id, sizeof(m.id), "a");
	snprintf(m.version, sizeof(m.version), "1");
	// With no manifest bytes to digest, sha256 is taken over the text "id:version", here "a:1".
	modmgrSetIdentity(&m, nullptr, 0);
	u8 want[32];
	sha256Hash("a:1", 3, want);
	EXPECT_EQ(memcmp(m.sha256, want, 32), 0);
	EXPECT_EQ(m.contenthash, modmgrHashString("a:1"));
}

TEST(ModManifest, EnabledSetManifestReader)
{
	// Nothing is enabled here, so every listed entry is unsatisfied.
	u8 buf[64];
	// An empty set is still a manifest: a two-byte count of zero. That is why a one-byte buffer is
	// refused with -1.
	ASSERT_EQ(modmgrWriteManifest(buf, sizeof(buf)), 2);
	EXPECT_EQ(buf[0] | buf[1], 0);
	EXPECT_EQ(modmgrWriteManifest(buf, 1), -1);
	EXPECT_EQ(modmgrGetManifestHash(), 0u);

	// The layout is a two-byte count with the high byte first, then for each entry a length byte
	// and the id, a length byte and the version, and eight more bytes. The literals are split
	// after each length because a hex escape would take a following letter such as "a" as one of
	// its own digits.
	std::string m("\x00\x02", 2);
	m += std::string("\x01" "a" "\x03" "1.0", 6) + std::string("\x12\x34\x56\x78\x00\x00\x00\x10", 8);
	m += std::string("\x02" "bb" "\x01" "2", 5) + std::string("\x00\x00\x00\x01\x00\x00\x00\x00", 8);
	char missing[64];
	EXPECT_EQ(modmgrReadManifest((const u8 *)m.data(), (s32)m.size(), missing, sizeof(missing)), 2);
	EXPECT_STREQ(missing, "a v1.0, bb v2");
	char small[6];
	// The result counts all unsatisfied entries even when their names do not fit. Six bytes hold
	// five characters and the NUL, so the list is cut to "a v1." while the count stays 2.
	EXPECT_EQ(modmgrReadManifest((const u8 *)m.data(), (s32)m.size(), small, sizeof(small)), 2);
	EXPECT_STREQ(small, "a v1.");
	// The manifest is 2 + 14 + 13 = 29 bytes, and each shorter length must be refused. A cut at 16
	// ends exactly behind the first entry, yet fails too because the count promised two.
	for (size_t cut = 0; cut < m.size(); cut++) {
		EXPECT_EQ(modmgrReadManifest((const u8 *)m.data(), (s32)cut, nullptr, 0), -1) << cut;
	}
}

} // namespace
