/*
 * Weapon animation archives on small installed tables: every command
 * format, the command documents (read back with python's zipfile and
 * json), the probe and its bare-name rewrite, the run's counts, and the
 * shape of the placeholder table.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "asset_archive_policy.h"
#include "catalog_readable_ids.h"
#include "fs.h"
#include "log_fixture.h"
#include "romextract.h"
#include "romimport/romextract_qv_internal.h"
#include "romimport/romextract_qvanim.h"
#include "romimport_test_util.h"

using nlohmann::json;

namespace {

// Resolves a path relative to the data folder to a full path. It needs the base that SetUp starts,
// since fsDataDir supplies the folder part.
std::string dataPath(const std::string &rel)
{
	char dataDir[512], full[1024];
	fsDataDir(dataDir, sizeof(dataDir));
	const std::string r = std::string(dataDir) + "/" + rel;
	fsFullPath(r.c_str(), full, sizeof(full));
	return full;
}

/* Members, descriptor and both documents of an archive, read by python. */
json readBack(const std::string &archive)
{
	// The archive path reaches python as sys.argv[1] inside single quotes, so a path with a single
	// quote in it would break the command.
	std::string out;
	romtest::sh(romtest::python3() + " -c \"import json,sys,zipfile\n"
								   "z=zipfile.ZipFile(sys.argv[1])\n"
								   "print(json.dumps({'members':z.namelist(),'ini':z.read('animation.ini').decode(),"
								   "'manifest':json.loads(z.read('_meta/manifest.json')),"
								   "'commands':json.loads(z.read('commands.json'))}))\" '" +
					archive + "'",
			&out);
	// With exceptions off, output that is not JSON gives a discarded value, which the caller has
	// to test before it reads any field.
	return json::parse(out, nullptr, false);
}

// Runs three separate checks on one archive: the validator with the release policy, the typed
// archive checker script, and unzip's own integrity test. The first two add their message to the
// failure output.
void expectValid(const std::string &archive)
{
	char err[256] = "";
	EXPECT_EQ(assetArchiveValidateFile(archive.c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)), 0) << err;
	std::string check;
	EXPECT_EQ(romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/typed_archive_check.py' '" +
						  archive + "'",
						  &check),
			0)
			<< check;
	EXPECT_EQ(romtest::sh("unzip -tq '" + archive + "'"), 0);
}

// The cast to intptr_t lets one macro take both plain numbers and pointers to other command lists
// as the last operand.
#define GC(type, b1, h2, op) { (u8)(type), (u8)(b1), (u16)(h2), (intptr_t)(op) }

// Two commands long, which is how the rewrite test recognises this list in an archive that held
// something else.
const guncmd k_Target[] = { GC(4, 0, 0, 5), GC(0, 0, 0, 0) };
// Has no row in k_Lists, so an include of it finds no name and is expected to give an empty
// animation string.
const guncmd k_Outside[] = { GC(0, 0, 0, 0) };
// The command after the end must not be counted.
const guncmd k_EndFirst[] = { GC(0, 0, 0, 0), GC(1, 0, 1, 1) };
// One row for each format, plus type 200, which comes out as "unknown". Type 3 appears twice
// because its slot is written only when it is not zero. Types 8 and 10 carry two values in one
// operand: (1 << 16) | 3 gives dont_loop 1 and goto_trigger 3.
const guncmd k_Every[] = {
	GC(1, 0, 3, -7),
	GC(2, 0, 4, 9),
	GC(3, 0, 0, 0),
	GC(3, 0, 2, 0),
	GC(4, 0, 1, 30),
	GC(5, 0, 6, 0x8001),
	GC(6, 2, 0, k_Target),
	GC(6, 1, 0, k_Outside),
	GC(7, 0, 40, k_Target),
	GC(8, 0, 5, (1 << 16) | 3),
	GC(9, 0, 7, 0),
	GC(10, 0, 12, (2 << 16) | 90),
	GC(11, 0, 8, -300),
	GC(200, 1, 2, 3),
	GC(0, 0, 0, 0),
};

// The tests address these rows by index, so keep their order. Rows 0 to 2 can be written; row 3
// has no name and row 4 has no commands, so both are skipped.
const animdata_record_t k_Lists[] = {
	{"invanim_target", k_Target},
	{"invanim_every", k_Every},
	{"invanim_endfirst", k_EndFirst},
	{"", k_Target},
	{"invanim_nocmds", nullptr},
};

// Puts k_Lists in place of the global animation table for the length of one test, in a base folder
// named after that test.
class QvanimTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		romtest::startBase(std::string("qvanim_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		ASSERT_TRUE(fsDataDirEnsure());
		romtest::sh("mkdir -p '" + dataPath("animations") + "'");
		// The old pointer and count are kept before they are overwritten, so that TearDown can put
		// them back.
		m_table = g_AnimData;
		m_count = g_AnimDataCount;
		g_AnimData = k_Lists;
		g_AnimDataCount = 5;
	}
	void TearDown() override
	{
		// The placeholder test reads the global table without this fixture, so leaving k_Lists
		// installed would make it fail.
		g_AnimData = m_table;
		g_AnimDataCount = m_count;
	}
	const animdata_record_t *m_table = nullptr;
	s32 m_count = 0;
};

TEST_F(QvanimTest, EveryCommandFormatRendersItsParameters)
{
	std::string text;
	// The closing end command is part of the count, so the result is also the number of rows
	// written.
	const s32 n = romExtractQvanimCommandCount(k_Every);
	ASSERT_EQ(n, 15);
	// The false argument leaves out the envelope fields, which is why qv_kind must be absent
	// below.
	ASSERT_EQ(romExtractQvanimBuildCommandJson("base:invanim_every", "invanim_every", k_Every, n, false, text), 0);
	const json doc = json::parse(text, nullptr, false);
	ASSERT_FALSE(doc.is_discarded()) << text;
	EXPECT_FALSE(doc.contains("qv_kind"));
	EXPECT_EQ(doc["command_count"], 15);
	const json &c = doc["commands"];
	ASSERT_EQ(c.size(), 15u);
	char sound[128], anim[160];
	// The expected sound and animation names come from the same catalog functions, so the test
	// does not fix how they are spelled.
	catalogReadableSoundRefId(0x8001, sound, sizeof(sound));
	catalogReadableAnimationId(12, "character", anim, sizeof(anim));
	const json expected[] = {
		{{"command", "show_part"}, {"part", 3}, {"value", -7}},
		{{"command", "hide_part"}, {"part", 4}, {"value", 9}},
		{{"command", "wait_for_trigger_release"}, {"trigger", "z"}},
		{{"command", "wait_for_trigger_release"}, {"trigger", "z"}, {"slot", 2}},
		{{"command", "wait_ticks"}, {"slot", 1}, {"ticks", 30}},
		{{"command", "play_sound"}, {"slot", 6}, {"sound", sound}},
		{{"command", "include_animation"}, {"slot", 2}, {"animation", "base:invanim_target"}},
		{{"command", "include_animation"}, {"slot", 1}, {"animation", ""}},
		{{"command", "random_animation"}, {"weight", 40}, {"animation", "base:invanim_target"}},
		{{"command", "repeat_until_full"}, {"slot", 5}, {"dont_loop", 1}, {"goto_trigger", 3}},
		{{"command", "popout_sack_of_pills"}, {"slot", 7}},
		{{"command", "play_character_animation"}, {"animation", anim}, {"direction", 2}, {"speed", 90}},
		{{"command", "set_sound_speed"}, {"slot", 8}, {"speed", -300}},
		{{"command", "unknown"}},
		{{"command", "end"}},
	};
	for (size_t i = 0; i < 15; i++) {
		EXPECT_EQ(c[i], expected[i]) << "row " << i;
	}
	// Rows keep the documented text form: the last row has no comma.
	EXPECT_NE(text.find("    { \"command\": \"wait_for_trigger_release\", \"trigger\": \"z\" },\n"), std::string::npos);
	EXPECT_NE(text.find("    { \"command\": \"end\" }\n  ]\n}\n"), std::string::npos);
}

TEST_F(QvanimTest, EndFirstAndEnvelope)
{
	std::string text;
	ASSERT_EQ(romExtractQvanimCommandCount(k_EndFirst), 1);
	// The quote in the id and name shows that both are escaped, and the true argument adds the
	// envelope fields before the count.
	ASSERT_EQ(romExtractQvanimBuildCommandJson("base:a\"b", "a\"b", k_EndFirst, 1, true, text), 0);
	EXPECT_EQ(text, "{\n  \"qv_kind\": \"animation\",\n  \"qv_schema_version\": 2,\n  \"id\": \"base:a\\\"b\",\n"
					"  \"category\": \"weapon_animation\",\n  \"command_source\": \"commands.json\",\n"
					"  \"source_format\": \"weapon_animation_commands\",\n  \"name\": \"a\\\"b\",\n"
					"  \"command_count\": 1,\n  \"commands\": [\n    { \"command\": \"end\" }\n  ]\n}\n");
	// A list with no "end" is cut.
	std::vector<guncmd> endless(QVANIM_MAX_COMMANDS + 10, guncmd{4, 0, 0, 1});
	// The vector is ten commands longer than the limit, so the count must stop at the limit and
	// not at the end of the data.
	EXPECT_EQ(romExtractQvanimCommandCount(endless.data()), QVANIM_MAX_COMMANDS);
	EXPECT_EQ(romExtractQvanimCommandCount(nullptr), 0);
}

TEST_F(QvanimTest, ArchiveMembersDescriptorAndProbe)
{
	const std::string dir = dataPath("animations");
	ASSERT_EQ(romExtractQvanimEmitOne(1, dir.c_str(), 0), 1);
	const std::string archive = dir + "/base_invanim_every.qvanim";
	expectValid(archive);
	const json j = readBack(archive);
	ASSERT_FALSE(j.is_discarded());
	// A set makes the check independent of member order, and further members are allowed.
	const std::set<std::string> members(j["members"].begin(), j["members"].end());
	for (const char *m : {"animation.ini", "_meta/manifest.json", "commands.json"}) {
		EXPECT_TRUE(members.count(m)) << m;
	}
	EXPECT_EQ(j["ini"], "[animation]\ncatalog_id = base:invanim_every\ncategory = weapon_animation\n"
						"source_format = weapon_animation_commands\ncommands_file = commands.json\n"
						"manifest_file = _meta/manifest.json\ncommand_count = 15\nsource_index = 1\n");
	EXPECT_EQ(j["manifest"]["id"], "base:invanim_every");
	EXPECT_EQ(j["manifest"]["commands"], j["commands"]["commands"]);
	EXPECT_EQ(j["commands"]["name"], "invanim_every");

	// Skips: current archive, bad index, empty name, no commands.
	struct Skip {
		s32 index;
		s32 force;
		// The cases run in order: the first needs the archive written above, and the second shows
		// that force writes it again. Index 5 is the first one past the installed count.
		s32 want;
	} const skips[] = {{1, 0, 0}, {1, 1, 1}, {-1, 0, 0}, {110, 0, 0}, {5, 0, 0}, {3, 0, 0}, {4, 0, 0}};
	for (const Skip &s : skips) {
		EXPECT_EQ(romExtractQvanimEmitOne(s.index, dir.c_str(), s.force), s.want) << s.index;
	}
}

TEST_F(QvanimTest, ArchiveNamingBareListsIsRewritten)
{
	const std::string dir = dataPath("animations");
	const std::string archive = dir + "/base_invanim_target.qvanim";
	// An earlier export: the include names a bare list.
	const std::string old = "{ \"commands\": [ { \"command\": \"include_animation\", \"animation\": \"invanim_x\" } ] }\n";
	const std::string ini = "[animation]\ncatalog_id = base:invanim_target\n";
	const QvArchiveMember m[] = {{"commands.json", old.data(), (u32)old.size(), "commands"}};
	// Builds a readable archive whose include lacks the "base:" prefix.
	ASSERT_EQ(romExtractQvWriteArchive("T", archive.c_str(), "animation", "base:invanim_target", "t", "t", 0, "",
					  "animation.ini", ini.data(), (u32)ini.size(), "{}\n", 3, m, 1, "t"),
			1);
	// Written without force, so the probe itself must have turned the old archive down. The next
	// call then finds a current one.
	EXPECT_EQ(romExtractQvanimEmitOne(0, dir.c_str(), 0), 1);
	const json j = readBack(archive);
	EXPECT_EQ(j["commands"]["command_count"], 2);
	EXPECT_EQ(romExtractQvanimEmitOne(0, dir.c_str(), 0), 0);
}

TEST_F(QvanimTest, RunCountsAndSecondStartWritesNothing)
{
	LogMark mark;
	EXPECT_EQ(romExtractAllQvanim(0), 3);
	EXPECT_EQ(romExtractAllQvanim(0), 0);
	const auto lines = mark.matching("romextract qvanim: ");
	ASSERT_EQ(lines.size(), 2u);
	// The total stays 110 although five rows are installed: the 107 skipped are the two unusable
	// rows and the 105 indices past the table.
	EXPECT_NE(lines[0].find("written=3 skipped=107 failed=0 total=110"), std::string::npos) << lines[0];
	EXPECT_NE(lines[1].find("written=0 skipped=110 failed=0 total=110"), std::string::npos) << lines[1];
}

TEST(QvanimPlaceholder, TableHas110UniqueNamedListsUsingEveryCommandType)
{
	// Runs without the fixture and so sees the program's own table.
	ASSERT_EQ(g_AnimDataCount, QVANIM_LIST_COUNT);
	std::set<std::string> names;
	std::set<int> types;
	for (s32 i = 0; i < g_AnimDataCount; i++) {
		ASSERT_NE(g_AnimData[i].name, nullptr);
		names.insert(g_AnimData[i].name);
		const s32 n = romExtractQvanimCommandCount(g_AnimData[i].cmds);
		ASSERT_GT(n, 0);
		// Since the count includes the end command, the last counted row must be one. This also
		// shows that the list was not cut at the limit.
		EXPECT_EQ(g_AnimData[i].cmds[n - 1].type, 0);
		for (s32 k = 0; k < n; k++) {
			types.insert(g_AnimData[i].cmds[k].type);
		}
	}
	// The set drops duplicates, so a size of 110 proves that the names differ.
	EXPECT_EQ(names.size(), 110u);
	EXPECT_EQ(types.size(), 12u);
}

} // namespace
