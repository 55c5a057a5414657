// The theme registry: display names and the seen list over hostile texts,
// the built-in archives (checked by python's zipfile and json) and their
// fast cache, the mods scan over real folders, archives and symbolic links,
// first-sight apply, the palette fallback, enable flags and the active id
// kept in "$S/qv.ini".
#include "qvgui_fixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "config.h"
#include "fs.h"
#include "platform.h"
#include "qvgui_interface.h"
#include "qvgui_style.h"
#include "qvgui_themereg.h"
#include "program_run.h"
#include "screen_capture.h"
#include "smoke_fixture.h"
#include "system.h"

using namespace guitest;

namespace {

// The buffer holds 127 characters and a terminator, which is the limit tested below. The text is
// passed with its length, so it needs no terminator, and the fallback may be null.
std::string s_name(const std::string &text, const char *fallback)
{
	char out[128];
	qvguiThemeScanDisplayName(text.data(), text.size(), fallback, out, sizeof(out));
	return out;
}

// Joins the log entries newer than the mark, one to a line. Take the mark with
// sysLogEntryGetSequence just before the action under test; the comparison is strict, so the entry
// that carried the mark is left out.
std::string s_logSince(u32 since)
{
	std::string all;
	for (s32 i = 0; i < sysLogEntryGetCount(); i++) {
		const LogEntry *e = sysLogEntryGet(i);
		if (e && e->sequence > since) {
			all += e->text;
			all += "\n";
		}
	}
	return all;
}

} // namespace

TEST(ThemeRegNames, TheDisplayNameIsTheFirstQuotedValueOfItsKeyElseTheTidiedFallback)
{
	// A display_name wins over a name even when it comes later in the text. The fallback is tidied
	// by turning "-" and "_" into spaces and raising the first letter, so "my-theme_two" becomes
	// "My theme two". With neither text nor fallback the result is "Custom Theme".
	struct Case {
		const char *text;
		const char *fallback;
		const char *name;
	} cases[] = {
		{ R"({"name":"Plain","display_name":"Shown"})", "x", "Shown" },
		{ R"({"name" :	 "Spaced"})", "x", "Spaced" },
		{ R"({"name":""})", "my-theme_two", "My theme two" }, // an empty value does not count
		{ R"({"name" "NoColon"})", "slug", "Slug" },           // key without colon
		{ R"({"name": 5})", "slug", "Slug" },                  // not a string
		{ R"({"name": "unterminated)", "z", "unterminated" },
		{ "[", "Already", "Already" },
		{ "", nullptr, "Custom Theme" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(c.name, s_name(c.text, c.fallback));
	}
	// At most 127 characters, and the scan never reads past the length it is given.
	EXPECT_EQ(std::string(127, 'a'), s_name("\"name\":\"" + std::string(300, 'a') + "\"", "x"));
	const std::string text = R"({"name":"Cut here"})";
	char out[128];
	// The opening up to the value's first letter takes 9 characters, so a length of 13 leaves four
	// for the name: "Cut" and the space. Reading on to the closing quote would give "Cut here".
	qvguiThemeScanDisplayName(text.data(), 13, "fallback", out, sizeof(out));
	EXPECT_STREQ("Cut ", out);
}

TEST(ThemeRegNames, TheSeenListMatchesWholeElementsAndStopsGrowingWhenFull)
{
	// The id must fill the whole space between commas. A longer element that begins with it does
	// not match, and neither does an element that is only its beginning.
	EXPECT_EQ(1, qvguiThemeSeenListHas("a,my-theme,b", "my-theme"));
	EXPECT_EQ(0, qvguiThemeSeenListHas("a,my-theme2,b", "my-theme"));
	EXPECT_EQ(0, qvguiThemeSeenListHas("my-the", "my-theme"));
	EXPECT_EQ(1, qvguiThemeSeenListHas("last,x", "x"));
	char list[2048] = "";
	EXPECT_EQ(1, qvguiThemeSeenListRecord(list, sizeof(list), "one"));
	EXPECT_STREQ("one", list);
	EXPECT_EQ(1, qvguiThemeSeenListRecord(list, sizeof(list), "two"));
	EXPECT_STREQ("one,two", list);
	// 2040 letters, a comma and the six of "abcdef" make 2047, which with the terminator fills the
	// 2048 bytes exactly. After that even "z" is refused and the list is left as it was, not cut.
	std::string full(2040, 'q');
	snprintf(list, sizeof(list), "%s", full.c_str());
	EXPECT_EQ(1, qvguiThemeSeenListRecord(list, sizeof(list), "abcdef")); // 2047 characters
	EXPECT_EQ(2047u, strlen(list));
	EXPECT_EQ(0, qvguiThemeSeenListRecord(list, sizeof(list), "z"));
	EXPECT_EQ(2047u, strlen(list));
}

TEST(ThemeRegNames, BuiltinIdsMapToTheirPaletteIndexes)
{
	// The seven built-ins take indexes 0 to 6. Later tests lean on this: they use row 2 for the
	// red theme and expect mod rows from 7 upwards. The "base:" prefix is part of the match, so a
	// mod with the same name gets no palette index.
	EXPECT_STREQ("base:theme_grey", qvguiThemePaletteIndexToId(0));
	EXPECT_STREQ("base:theme_blackgold", qvguiThemePaletteIndexToId(6));
	EXPECT_EQ(nullptr, qvguiThemePaletteIndexToId(7));
	EXPECT_EQ(nullptr, qvguiThemePaletteIndexToId(-1));
	EXPECT_EQ(2, qvguiThemeIdToPaletteIndex("base:theme_red"));
	EXPECT_EQ(-1, qvguiThemeIdToPaletteIndex("mod:theme_red"));
	EXPECT_EQ(-1, qvguiThemeIdToPaletteIndex(nullptr));
}

// [SECTION] on disk, with the GUI started

class ThemeReg : public GuiTest {
protected:
	// Gives each test an empty folder named after it and makes that the current folder, because
	// the registry and the archives use relative paths such as "mods/" and "data/". The arguments
	// and the file system are set up before the GUI starts, since that start already writes the
	// theme archives. If a check fails here, the test body is skipped but TearDown still runs.
	void SetUp() override
	{
		char cwd[4096];
		ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		m_Cwd = cwd;
		m_Dir = m_Cwd + "/themereg_" + testing::UnitTest::GetInstance()->current_test_info()->name();
		programrun::output("rm -rf '" + m_Dir + "' && mkdir -p '" + m_Dir + "/save' '" + m_Dir + "/mods'");
		ASSERT_EQ(0, chdir(m_Dir.c_str()));
		std::vector<std::string> args = { "qv_gui_themereg_test", "--savedir", m_Dir + "/save", "--basedir", m_Dir };
		// argv points into the strings of args, so args must not change or go away while argv is
		// in use. The null at the end follows the convention for main.
		std::vector<char *> argv;
		for (std::string &a : args) {
			argv.push_back(a.data());
		}
		argv.push_back(nullptr);
		sysInitArgs((s32)args.size(), argv.data());
		fsInit();
		assetCatalogInit();
		GuiTest::SetUp();
		// Each test starts the registry itself, after laying out its mods.
		qvguiThemeLoaderShutdown();
		// Settings outlive a single test in the same process. Without this reset, a mod seen or a
		// theme chosen by an earlier test would change what is applied at start.
		configSetFromString("Theme.SeenMods", "");
		configSetFromString("Theme.ActiveTheme", "base:theme_blue");
	}
	// The loader and the GUI are shut down while the test's folder is still current, and only then
	// does the process go back. m_Cwd is empty if SetUp failed before it knew the starting folder.
	void TearDown() override
	{
		qvguiThemeLoaderShutdown();
		GuiTest::TearDown();
		if (!m_Cwd.empty()) {
			EXPECT_EQ(0, chdir(m_Cwd.c_str()));
		}
	}
	// Makes the parent folders first, so a test can name a nested file directly. The stream is a
	// temporary that closes at the end of its statement, so the text is on disk when the function
	// returns.
	void write(const std::string &rel, const std::string &body)
	{
		programrun::output("mkdir -p \"$(dirname '" + m_Dir + "/" + rel + "')\"");
		std::ofstream(m_Dir + "/" + rel, std::ios::binary) << body;
	}
	// Looks a row up by id, since the order of mod rows depends on the scan. It gives -1 for an id
	// that is not registered, which the tests use to prove absence.
	s32 rowOf(const char *id)
	{
		for (s32 i = 0; i < qvguiThemeGetCount(); i++) {
			if (strcmp(qvguiThemeGetId(i), id) == 0) {
				return i;
			}
		}
		return -1;
	}
	// The folder the process started in, and the test's own folder as an absolute path.
	std::string m_Cwd, m_Dir;
};

TEST_F(ThemeReg, TheFirstStartWritesSevenBuiltinArchivesAndTheSecondWritesNothing)
{
	// The GUI's start wrote them already and they are current.
	EXPECT_EQ(0, romExtractAllQvtheme(0));
	// Only the archives go. The extractor then has to notice that the folder no longer fits its
	// stamp and write the whole set again; the return value is the number written.
	programrun::output("rm -rf data/ntsc-final/themes");
	u32 since = sysLogEntryGetSequence();
	EXPECT_EQ(7, romExtractAllQvtheme(0));
	EXPECT_NE(s_logSince(since).find("romextract qvtheme: written=7 skipped=0 failed=0"), std::string::npos);
	int rc = -1;
	// The script has an independent zip and JSON reader judge the archives. It checks the members'
	// checksums, that the manifest and theme agree on the id, that the ini repeats the name, and
	// that the glow colour equals the palette's title_glow. Any failed assertion gives a nonzero
	// exit code, which the check on rc catches.
	const std::string py = "python3 -c \"import zipfile, json, glob, sys\n"
		"names = sorted(glob.glob('data/ntsc-final/themes/*.qvtheme'))\n"
		"print(len(names))\n"
		"for n in names:\n"
		"  z = zipfile.ZipFile(n)\n"
		"  assert z.testzip() is None\n"
		"  t = json.loads(z.read('theme.json'))\n"
		"  m = json.loads(z.read('_meta/manifest.json'))\n"
		"  ini = z.read('theme.ini').decode()\n"
		"  assert m['qv_kind'] == 'theme' and m['id'] == t['catalog_id'] and m['theme_file'] == 'theme.json'\n"
		"  assert 'name = ' + t['name'] in ini and 'category = base' in ini\n"
		"  assert len(t['palette']) == 16 and t['textGlow']['color'] == t['palette']['title_glow']\n"
		"  print(n.split('/')[-1], t['name'], t['palette']['dialog_border1'], t['palette']['title_glow'])\n\"";
	const std::string out = programrun::output(py, &rc);
	ASSERT_EQ(0, rc) << out;
	EXPECT_NE(out.find("7\n"), std::string::npos) << out;
	EXPECT_NE(out.find("base_theme_red.qvtheme QV Red bf00007f ff000080"), std::string::npos) << out;
	EXPECT_NE(out.find("base_theme_blackgold.qvtheme QV Black & Gold"), std::string::npos) << out;

	// A new mark, so that the message of the full write above cannot be taken for this run's.
	since = sysLogEntryGetSequence();
	EXPECT_EQ(0, romExtractAllQvtheme(0));
	EXPECT_NE(s_logSince(since).find("romextract qvtheme: written=0 skipped=themes failed=0 (fast-cache)"),
			std::string::npos);
	// A deleted folder no longer matches the stamp: written again.
	programrun::output("rm -rf data/ntsc-final/themes");
	EXPECT_EQ(7, romExtractAllQvtheme(0));
}

TEST_F(ThemeReg, TheScanFindsFoldersArchivesAndNestedModsButNoSkippedFolderOrLink)
{
	// Four of these are to be found: a plain folder, a folder with only a mod.json that lists a
	// theme component, a child one level down in a group, and the archive made below. The rest are
	// traps. The onlymod entry even has the word theme in its name, which is not enough without
	// the quoted "theme".
	write("mods/my-theme/theme.json", R"({"name":"Mine","palette":{"dialog_border1":"11223344"}})");
	write("mods/onlymod/mod.json", R"({"id":"onlymod","name":"Not a theme"})");
	write("mods/withmod/mod.json", R"({"id":"withmod","components":[{"type":"theme"}]})");
	write("mods/group/child/theme.json", R"({"display_name":"Child"})");
	write("mods/inbox/evil/theme.json", "{}");
	write("mods/untrusted/theme.json", "{}");
	write("mods/old.legacy_backup/theme.json", "{}");
	write("mods/.hidden/theme.json", "{}");
	write("outside/linked/theme.json", "{}");
	// The link's target holds a valid theme.json, so only the fact that it is a link can keep it
	// out.
	ASSERT_EQ(0, symlink((m_Dir + "/outside/linked").c_str(), (m_Dir + "/mods/linked").c_str()));
	int rc = -1;
	// The archive differs from the folder my-theme only in case. Ids keep their case, so both must
	// get a row of their own.
	programrun::output("python3 -c \"import zipfile\nz = zipfile.ZipFile('mods/My-Theme.QVMOD', 'w')\n"
		  "z.writestr('theme.json', '{\\\"name\\\": \\\"Zipped\\\"}')\nz.close()\"",
			&rc);
	ASSERT_EQ(0, rc);

	qvguiThemeLoaderInit();
	// Rows 0 to 6 belong to the built-ins, so a mod found by the scan can only have row 7 or
	// later.
	EXPECT_GE(rowOf("mod:my-theme"), 7);
	EXPECT_GE(rowOf("mod:withmod"), 7) << "a mod.json that mentions \"theme\" is the theme text";
	EXPECT_GE(rowOf("mod:child"), 7);
	EXPECT_GE(rowOf("mod:My-Theme"), 7) << "any case of .qvmod";
	for (const char *id : { "mod:onlymod", "mod:evil", "mod:untrusted", "mod:old.legacy_backup", "mod:.hidden",
				 "mod:linked", "mod:inbox" }) {
		EXPECT_EQ(-1, rowOf(id)) << id;
	}
	EXPECT_STREQ("Mine", qvguiThemeGetName(rowOf("mod:my-theme")));
	EXPECT_STREQ("Zipped", qvguiThemeGetName(rowOf("mod:My-Theme")));
	// This mod.json has no name, so the folder name is tidied and used.
	EXPECT_STREQ("Withmod", qvguiThemeGetName(rowOf("mod:withmod")));
	// A theme inside an archive is addressed as the archive's path, "::" and the member's name.
	EXPECT_NE(std::string(qvguiThemeGetFilePath(rowOf("mod:My-Theme"))).find("My-Theme.QVMOD::theme.json"),
			std::string::npos);
	EXPECT_EQ(7 + 4, qvguiThemeGetCount()) << "the same mods folder through several roots counts once";
	// The row just past the end gives null and not a stale id.
	EXPECT_EQ(nullptr, qvguiThemeGetId(qvguiThemeGetCount()));
}

// The mod manager's migration packs a legacy folder into "<name>.qvmod" and moves the folder aside after the
// registry was built: the rescan moves the row onto the archive (same id and enable key, no new row); a row
// whose folder went without an archive stays as it was; nothing gone, nothing scanned.
TEST_F(ThemeReg, AFolderRowWhoseFolderWasPackedMovesOntoItsArchive)
{
	// The second theme, "gone", will lose its folder without getting an archive, to set it apart
	// from the packed one.
	write("mods/old-look/mod.json", R"({"id":"old-look","name":"Old Look"})");
	write("mods/old-look/theme.json", R"({"name":"Old Look","palette":{"dialog_border1":"12345678"}})");
	write("mods/gone/theme.json", R"({"name":"Gone","palette":{}})");
	qvguiThemeLoaderInit();
	const s32 row = rowOf("mod:old-look");
	ASSERT_GE(row, 7);
	EXPECT_STREQ("mods/old-look/theme.json", qvguiThemeGetFilePath(row));
	u32 since = sysLogEntryGetSequence();
	// Both folders are still there, so the call returns 0 and does not even start a scan.
	EXPECT_EQ(0, qvguiThemeRescanMovedMods());
	EXPECT_EQ(0, logCount("QVGUI theme loader: scanned mods/", since));

	int rc = -1;
	// Plays the part of the migration. The archive gets another colour than the folder had,
	// 87654321 in place of 12345678, so the palette check further down tells which of the two was
	// read.
	programrun::output("python3 -c \"import zipfile\nz = zipfile.ZipFile('mods/old-look.qvmod', 'w')\n"
		  "z.writestr('mod.json', open('mods/old-look/mod.json').read())\n"
		  "z.writestr('theme.json', '{\\\"name\\\": \\\"Old Look\\\", \\\"palette\\\": "
		  "{\\\"dialog_border1\\\": \\\"87654321\\\"}}')\nz.close()\" && "
		  "mv mods/old-look mods/old-look.legacy_backup && rm -rf mods/gone",
			&rc);
	ASSERT_EQ(0, rc);
	const s32 count = qvguiThemeGetCount();
	// Disabled before the rescan, to show that the flag stays with the row when its path changes.
	qvguiThemeSetEnabled(row, 0);
	since = sysLogEntryGetSequence();
	// The result counts rows that moved onto an archive: old-look makes 1, and the vanished folder
	// adds nothing.
	EXPECT_EQ(1, qvguiThemeRescanMovedMods());
	EXPECT_EQ(1, logCount("QVGUI theme loader: mod theme 'mod:old-look' (\"Old Look\") now read from "
						  "mods/old-look.qvmod::theme.json [its folder is gone, archive]",
						 since));
	EXPECT_EQ(count, qvguiThemeGetCount()) << "no row added";
	EXPECT_EQ(row, rowOf("mod:old-look"));
	EXPECT_STREQ("mods/old-look.qvmod::theme.json", qvguiThemeGetFilePath(row));
	EXPECT_EQ(0, qvguiThemeIsEnabled(row)) << "the row keeps its enable flag";
	// A disabled theme can still be loaded when it is asked for by id.
	ASSERT_EQ(1, qvguiThemeLoadFromCatalog("mod:old-look"));
	EXPECT_EQ(0x87654321u, qvguiGetActivePaletteRaw()[0]) << "the archive's text";

	// The folder that went without an archive keeps its row and its path; loading it fails and changes nothing.
	EXPECT_STREQ("mods/gone/theme.json", qvguiThemeGetFilePath(rowOf("mod:gone")));
	EXPECT_EQ(0, qvguiThemeLoadFromCatalog("mod:gone"));
	// The colour is still that of the archive theme, so the failed load did not touch the palette.
	EXPECT_EQ(0x87654321u, qvguiGetActivePaletteRaw()[0]);
}

TEST_F(ThemeReg, ANewEnabledModThemeIsAppliedOnceThenRemembered)
{
	// Two unseen themes with different colours, so the palette shows which one was applied.
	write("mods/a-theme/theme.json", R"({"name":"A","palette":{"dialog_border1":"AA0000FF"}})");
	write("mods/b-theme/theme.json", R"({"name":"B","palette":{"dialog_border1":"BB0000FF"}})");
	u32 since = sysLogEntryGetSequence();
	qvguiThemeLoaderInit();
	std::string log = s_logSince(since);
	EXPECT_NE(log.find("auto-applying first-sight theme 'mod:a-theme'"), std::string::npos) << log;
	EXPECT_EQ(std::string::npos, log.find("auto-applying first-sight theme 'mod:b-theme'")) << "only one";
	EXPECT_STREQ("mod:a-theme", qvguiThemeGetActiveId());
	EXPECT_EQ(0xAA0000FFu, qvguiGetActivePaletteRaw()[0]);
	// Read from the disk and not from the running settings: the choice must survive a crash or a
	// plain exit, so it has to be saved during init. The seen list holds both folder names without
	// the "mod:" prefix, although only one theme was applied.
	std::ifstream ini(m_Dir + "/save/qv.ini");
	std::stringstream saved;
	saved << ini.rdbuf();
	EXPECT_NE(saved.str().find("ActiveTheme=mod:a-theme"), std::string::npos) << saved.str();
	EXPECT_NE(saved.str().find("SeenMods=a-theme,b-theme"), std::string::npos) << saved.str();

	// The next start has seen both: nothing is auto-applied and the saved theme is loaded.
	qvguiThemeLoaderShutdown();
	// Shutdown and init in the same process stand in for a restart; the new mark keeps the first
	// start's auto-apply message out of the search.
	since = sysLogEntryGetSequence();
	qvguiThemeLoaderInit();
	log = s_logSince(since);
	EXPECT_EQ(std::string::npos, log.find("auto-applying")) << log;
	EXPECT_STREQ("mod:a-theme", qvguiThemeGetActiveId());
	EXPECT_EQ(0, qvguiThemeIsFirstSight(rowOf("mod:a-theme")));
}

TEST_F(ThemeReg, BuiltinsFallBackToTheirPaletteAndDisablingTheActiveModReturnsToBlue)
{
	write("mods/red-mod/theme.json", R"({"name":"R","palette":{"dialog_border1":"12345678"}})");
	// Marking the mod as seen keeps init from applying it by itself, so the test decides when it
	// becomes active.
	configSetFromString("Theme.SeenMods", "red-mod");
	qvguiThemeLoaderInit();
	// A built-in whose archive cannot be read still applies, through the palette.
	programrun::output("rm -f data/ntsc-final/themes/base_theme_red.qvtheme");
	const u32 since = sysLogEntryGetSequence();
	EXPECT_EQ(1, qvguiThemeLoadFromCatalog("base:theme_red"));
	// The archive failure is still logged although the call succeeds through the palette. The next
	// checks expect palette 2 and the same glow colour, ff000080, that the red archive carries.
	EXPECT_NE(s_logSince(since).find("QVGUI theme loader: failed to load '"), std::string::npos);
	EXPECT_EQ(2, qvguiGetPalette());
	EXPECT_EQ(0xFF000080u, qvguiThemeGetTextGlowColor());
	EXPECT_STREQ("base:theme_red", qvguiThemeGetActiveId());
	EXPECT_EQ(1, qvguiThemeLoadFromCatalog("base:theme_green")) << "read from its archive";
	EXPECT_EQ(0x00FF0080u, qvguiThemeGetTextGlowColor());
	// An unknown id has no palette to fall back on, so the load fails and the active theme stays
	// green.
	EXPECT_EQ(0, qvguiThemeLoadFromCatalog("mod:nowhere"));
	EXPECT_STREQ("base:theme_green", qvguiThemeGetActiveId());

	const s32 row = rowOf("mod:red-mod");
	ASSERT_GE(row, 0);
	ASSERT_EQ(1, qvguiThemeLoadFromCatalog("mod:red-mod"));
	EXPECT_EQ(0x12345678u, qvguiGetActivePaletteRaw()[0]);
	// The row disabled here is the active one, so besides storing the flag the call has to switch
	// to another theme at once.
	qvguiThemeSetEnabled(row, 0);
	EXPECT_EQ(0, qvguiThemeIsEnabled(row));
	EXPECT_STREQ("base:theme_blue", qvguiThemeGetActiveId());
	std::ifstream ini(m_Dir + "/save/qv.ini");
	std::stringstream saved;
	saved << ini.rdbuf();
	// The setting is keyed by the folder name without its prefix, and the search text also asks
	// for it directly below the section heading.
	EXPECT_NE(saved.str().find("[Theme.Enable]\nred-mod=0"), std::string::npos) << saved.str();
	qvguiThemeSetEnabled(2, 0);
	EXPECT_EQ(1, qvguiThemeIsEnabled(2)) << "a built-in cannot be disabled";
	// A row out of range counts as disabled and is not an error.
	EXPECT_EQ(0, qvguiThemeIsEnabled(-1));
}

TEST_F(ThemeReg, ASavedThemeThatNoLongerResolvesFallsBackToBlue)
{
	// Set before init, because the saved id is looked up once the registry has been filled. No mod
	// is laid out, so the id cannot be found and the built-in blue takes over, with a line in the
	// log.
	configSetFromString("Theme.ActiveTheme", "mod:gone");
	const u32 since = sysLogEntryGetSequence();
	qvguiThemeLoaderInit();
	EXPECT_NE(s_logSince(since).find("saved theme 'mod:gone' not resolvable on startup"), std::string::npos);
	EXPECT_STREQ("base:theme_blue", qvguiThemeGetActiveId());
}

TEST_F(ThemeReg, ARegisteredModFolderTakesItsModsDirFromThePath)
{
	qvguiThemeLoaderInit();
	// Written after init, so the first scan cannot have found it and the row must come from the
	// direct registration.
	write("mods/my-theme/theme.json", R"({"name":"Late"})");
	EXPECT_EQ(1, qvguiThemeRegisterModDir("my-theme", "mods/my-theme/theme.json"));
	EXPECT_STREQ("mods/my-theme/theme.json", qvguiThemeGetFilePath(rowOf("mod:my-theme")));
	EXPECT_EQ(0, qvguiThemeRegisterModDir("my-theme", "mods/my-theme/theme.json")) << "registered once";
	EXPECT_EQ(0, qvguiThemeRegisterModDir("", "mods/x/theme.json"));
	// A rescan adds what appeared since and keeps every row.
	write("mods/later/theme.json", "{}");
	const s32 before = qvguiThemeGetCount();
	// Exactly one more row: "later" is new, while my-theme, which the scan now meets as well,
	// keeps the row it got by registration.
	qvguiThemeRescanMods();
	EXPECT_EQ(before + 1, qvguiThemeGetCount());
}

// [SECTION] deleting from the Interface tab

TEST_F(ThemeReg, DeletingACustomThemeRemovesOnlyItsFolderOrArchiveAndRescans)
{
	// The folder holds just a theme.json and a mod.json, so the delete can empty it and then
	// remove it.
	write("mods/my-theme/theme.json", R"({"name":"Mine"})");
	write("mods/my-theme/mod.json", "{}");
	programrun::output("python3 -c \"import zipfile\nz = zipfile.ZipFile('mods/zipped.qvmod', 'w')\n"
		  "z.writestr('theme.json', '{}')\nz.close()\"");
	// Lies beside the archive in the mods root. It would be lost if deleting an archive theme
	// removed the folder that contains it.
	write("mods/zipped-neighbour.txt", "stays");
	qvguiThemeLoaderInit();

	// Deleting takes two steps. The request only records what is to go, with kind 1 for a theme,
	// and the confirm call does the work and sets the status text.
	qvguiInterfaceRequestThemeDelete(rowOf("mod:my-theme"));
	EXPECT_EQ(1, qvguiInterfaceGetDeleteKind());
	u32 since = sysLogEntryGetSequence();
	EXPECT_EQ(1, qvguiInterfaceConfirmDelete());
	s32 ok = 0;
	EXPECT_STREQ("Deleted \"Mine\" from mods/.", qvguiInterfaceGetDeleteStatus(&ok));
	EXPECT_EQ(1, ok);
	EXPECT_EQ(PLAT_PATH_NONE, platPathType("mods/my-theme"));
	EXPECT_EQ(PLAT_PATH_DIR, platPathType("mods"));
	EXPECT_NE(s_logSince(since).find("INTERFACE: delete theme 'Mine' from mods/my-theme -> OK"), std::string::npos);
	// The confirm call rescans by itself, so the list does not wait for the user to refresh it.
	EXPECT_NE(s_logSince(since).find("QVGUI theme loader: scanned mods/"), std::string::npos) << "rescanned";

	// An archive theme's folder is the mods root itself: only the archive goes.
	qvguiInterfaceRequestThemeDelete(rowOf("mod:zipped"));
	EXPECT_EQ(1, qvguiInterfaceConfirmDelete());
	EXPECT_EQ(PLAT_PATH_NONE, platPathType("mods/zipped.qvmod"));
	EXPECT_EQ(PLAT_PATH_FILE, platPathType("mods/zipped-neighbour.txt"));
	EXPECT_EQ(PLAT_PATH_DIR, platPathType("mods"));
}

TEST_F(ThemeReg, BuiltinCatalogRootsLinksAndDeepFoldersAreRefused)
{
	// Registered before the loader starts, because init is what turns catalog entries into theme
	// rows. The test fills in the path and the enabled flag by hand.
	asset_entry *cat = assetCatalogRegister("test:cat_theme", ASSET_THEME);
	ASSERT_NE(cat, nullptr);
	write("cat/theme.json", R"({"name":"Cat"})");
	snprintf(cat->dirpath, sizeof(cat->dirpath), "%s", "cat/theme.json");
	cat->enabled = 1;
	qvguiThemeLoaderInit();
	ASSERT_GE(rowOf("test:cat_theme"), 7);

	// Refusals come at two points. Built-in and catalog themes are turned away at the request, so
	// the kind stays 0 and there is nothing to confirm. Folder paths are accepted at the request
	// and judged only on confirm, as the table below shows.
	qvguiInterfaceRequestThemeDelete(2);
	EXPECT_EQ(0, qvguiInterfaceGetDeleteKind());
	EXPECT_STREQ("Built-in themes cannot be deleted.", qvguiInterfaceGetDeleteStatus(nullptr));
	qvguiInterfaceRequestThemeDelete(rowOf("test:cat_theme"));
	EXPECT_EQ(0, qvguiInterfaceGetDeleteKind());
	EXPECT_STREQ("Catalog themes cannot be deleted here.", qvguiInterfaceGetDeleteStatus(nullptr));

	write("outside/keep/theme.json", "{}");
	write("mods/group/deep/theme.json", "{}");
	ASSERT_EQ(0, symlink((m_Dir + "/outside/keep").c_str(), (m_Dir + "/mods/link").c_str()));
	// Kept in a variable of its own because the table stores only its character pointer, which
	// must stay valid through the loop.
	const std::string absRoot = m_Dir + "/mods";
	// Each folder is paired with a path that must still exist after the refusal. The root appears
	// in several spellings: "mods/group/.." names it through a child and the absolute path names
	// it in full, so comparing the text alone would not catch them.
	struct Case {
		const char *folder;
		const char *mustStay;
	} cases[] = {
		{ "mods/link", "outside/keep/theme.json" }, // a link, however its target looks
		{ "mods", "mods" },                         // a root
		{ "mods/", "mods" },
		{ "mods/group/..", "mods" },
		{ absRoot.c_str(), "mods" },
		{ "mods/group/deep", "mods/group/deep/theme.json" }, // not a direct child
		{ "outside/keep", "outside/keep/theme.json" },      // outside every root
		{ "mods/none", "mods" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.folder);
		qvguiInterfaceRequestModDelete(0, "Victim", c.folder);
		// Kind 2 is a mod folder. It must be pending at this point, or the refusal below would
		// prove nothing about the check made on confirm.
		ASSERT_EQ(2, qvguiInterfaceGetDeleteKind());
		const u32 since = sysLogEntryGetSequence();
		EXPECT_EQ(0, qvguiInterfaceConfirmDelete());
		EXPECT_NE(s_logSince(since).find("-> refused"), std::string::npos);
		EXPECT_STREQ("Refused: \"Victim\" is not a mod folder inside mods/.", qvguiInterfaceGetDeleteStatus(nullptr));
		EXPECT_NE(PLAT_PATH_NONE, platPathType(c.mustStay));
	}
	// With an empty or null path there is nothing to delete, and the direct call returns 0.
	EXPECT_EQ(0, interfaceDeleteModDir(""));
	EXPECT_EQ(0, interfaceDeleteModDir(nullptr));
}

// The delete removes the mod files it knows and then the folder, with no recursive sweep. Here
// mod.json and skin.ini go, picture.png is not one of them, and the folder stays because it is not
// empty. That is reported as partial, and the call returns 0.
TEST_F(ThemeReg, AnExtraFileLeavesTheFolderAndReportsAPartialDelete)
{
	write("mods/pic/mod.json", "{}");
	write("mods/pic/skin.ini", "x");
	write("mods/pic/picture.png", "x");
	qvguiInterfaceRequestModDelete(3, "Pic", "mods/pic");
	const u32 since = sysLogEntryGetSequence();
	EXPECT_EQ(0, qvguiInterfaceConfirmDelete());
	EXPECT_NE(s_logSince(since).find("INTERFACE: delete mod 'Pic' from mods/pic -> partial"), std::string::npos);
	EXPECT_STREQ("Could not fully delete \"Pic\" — extra files may remain.", qvguiInterfaceGetDeleteStatus(nullptr));
	EXPECT_EQ(PLAT_PATH_NONE, platPathType("mods/pic/mod.json"));
	EXPECT_EQ(PLAT_PATH_NONE, platPathType("mods/pic/skin.ini"));
	EXPECT_EQ(PLAT_PATH_FILE, platPathType("mods/pic/picture.png"));
}

// [SECTION] the program on the fixture ROM

namespace {

// One start of the program in dir (kept between starts), ended by the script after its first frames.
std::string s_start(const std::string &dir)
{
	// The program inherits this process's environment, so the headless settings of the test run
	// are taken out before it starts.
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const std::string script = "{\"scenario_name\":\"themereg\",\"verbose\":1,\"fixed_step\":true,"
		"\"timeout_seconds\":120,\"input_sequence\":[{\"at_frame\":5,\"type\":\"exit\"}]}";
	// Only adds what is missing, so the archives and settings of an earlier start in the same
	// folder are still there for the next.
	programrun::output("mkdir -p '" + dir + "/save'");
	std::ofstream(dir + "/script.json", std::ios::binary) << script;
	const char *bin = getenv("QV_BINARY_DIR");
	// The output goes to a file that is then printed. The ";" makes it come back even when the
	// program fails, so callers judge a run by its text. Leak detection is off so that a leak
	// report at exit does not get into that text.
	const std::string cmd = "cd '" + dir + "' && ASAN_OPTIONS=detect_leaks=0 '" + std::string(bin ? bin : ".") +
		"/bin/QorvaneVell' --savedir ./save --smoke script.json " + programrun::withFixtureRom(dir, "") +
		" > out.txt 2>&1; cat out.txt";
	return programrun::output(cmd);
}

} // namespace

TEST(ThemeRegProgram, TheFirstStartWritesSevenThemeArchivesTheSecondNoneAndTheSavedThemeIsKept)
{
	// The folder is cleared once and then used by both starts, because the second one must find
	// what the first one left.
	const std::string dir = "themereg_program";
	programrun::output("rm -rf '" + dir + "'");
	std::string out = s_start(dir);
	EXPECT_NE(out.find("romextract qvtheme: written=7 skipped=0 failed=0"), std::string::npos) << out;
	EXPECT_NE(out.find("QVGUI theme loader: init — 7 themes registered (built-in + mods), active='base:theme_blue'"),
			std::string::npos);
	EXPECT_EQ(out.find("LOUDFAIL.EXTRACT.QVTHEME"), std::string::npos);
	// The script checks each archive three ways: with unzip, with the project's own archive
	// checker and by parsing theme.json. It prints only the count, so the expected output is
	// exactly "7".
	std::ofstream(dir + "/check.py") << "import glob, subprocess, sys, zipfile, json\n"
		"files = sorted(glob.glob('data/ntsc-final/themes/*.qvtheme'))\n"
		"print(len(files))\n"
		"for f in files:\n"
		"  assert subprocess.run(['unzip', '-tq', f], capture_output=True).returncode == 0, f\n"
		"  r = subprocess.run([sys.executable, '" + std::string(QV_SOURCE_DIR) +
		"/tests/fixtures/typed_archive_check.py', f], capture_output=True, text=True)\n"
		"  assert r.returncode == 0, (f, r.stdout, r.stderr)\n"
		"  json.loads(zipfile.ZipFile(f).read('theme.json'))\n";
	int rc = -1;
	const std::string listed = programrun::output("cd '" + dir + "' && " + std::string(QV_PYTHON3) + " check.py 2>&1", &rc);
	EXPECT_EQ(0, rc) << listed;
	EXPECT_EQ("7\n", listed);
	// The listing has times down to the nanosecond, so comparing it after the second start shows a
	// rewrite even if the names and sizes are the same.
	const std::string before = programrun::output("cd '" + dir + "' && ls -l --time-style=+%s.%N data/ntsc-final/themes");

	// A saved theme is applied at the next start, which writes no archive.
	std::ofstream(dir + "/save/qv.ini", std::ios::app) << "\n[Theme]\nActiveTheme=base:theme_red\n";
	out = s_start(dir);
	EXPECT_NE(out.find("romextract qvtheme: written=0 skipped=themes failed=0 (fast-cache)"), std::string::npos) << out;
	EXPECT_EQ(out.find("romextract qvtheme: written=7"), std::string::npos);
	EXPECT_NE(out.find("QVGUI theme loader: applied 'base:theme_red' from '"), std::string::npos) << out;
	EXPECT_EQ(before, programrun::output("cd '" + dir + "' && ls -l --time-style=+%s.%N data/ntsc-final/themes"));
	EXPECT_NE(programrun::output("grep -A3 '^\\[Theme\\]' '" + dir + "/save/qv.ini'").find("ActiveTheme=base:theme_red"),
			std::string::npos);
}

namespace {

// Frame-keyed smoke events from frame `at`, one every `step` frames.
struct Events {
	// The frame for the next event. Each added event moves it on.
	int at;
	std::vector<std::string> list;
	// The step is the pause after the event, which gives the GUI time to react before the next
	// one. The fields go into the JSON as they are, so labels must not need escaping. Returning
	// the object lets calls be chained.
	Events &add(const std::string &fields, int step = 36)
	{
		list.push_back("{\"at_frame\":" + std::to_string(at) + "," + fields + "}");
		at += step;
		return *this;
	}
	Events &item(const char *window, const char *label, int step = 36)
	{
		return add("\"type\":\"item\",\"window\":\"" + std::string(window) + "\",\"label\":\"" + label + "\"", step);
	}
	// A capture changes nothing in the GUI, so 12 frames are enough before the next event.
	Events &capture(const char *file) { return add("\"type\":\"capture\",\"file\":\"" + std::string(file) + "\"", 12); }
	// The exit event takes the frame after the last pause. In the interface test the events fall
	// on frames 60, 96, 132 (capture), 144 and 180 (capture), and the program ends on 192, so the
	// last capture still has its 12 frames.
	std::string json() const
	{
		std::string s = "{\"scenario_name\":\"interface\",\"verbose\":1,\"fixed_step\":true,\"seed\":1,"
						"\"timeout_seconds\":120,\"input_sequence\":[";
		for (size_t i = 0; i < list.size(); i++) {
			s += (i ? "," : "") + list[i];
		}
		return s + ",{\"at_frame\":" + std::to_string(at) + ",\"type\":\"exit\"}]}";
	}
};

// Pixels of the capture that are clearly red (the red theme's frame) rather than blue.
int s_reddish(const std::string &png)
{
	screencap::Image img;
	// An unreadable capture gives -1, which no real count can be, so it is not mistaken for a
	// picture without red.
	if (!screencap::readPng(png, &img)) {
		return -1;
	}
	int n = 0;
	for (int y = 0; y < img.height; y++) {
		for (int x = 0; x < img.width; x++) {
			const screencap::Rgb c = img.at(x, y);
			// A pixel counts when red is above 120 and more than 80 above both others. For example
			// 200, 100, 40 counts, while 150, 90, 90 does not, because 150 is not above 170. White
			// and grey drop out the same way.
			n += c.r > 120 && c.r > c.b + 80 && c.r > c.g + 80;
		}
	}
	return n;
}

} // namespace

// Settings -> Interface -> "QV Red" by its label: the dialog frame turns red in the program's own capture, the
// choice is saved and kept by the next start.
TEST(ThemeRegProgram, TheInterfaceTabAppliesQvRedSavesItAndARestartKeepsIt)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	// The first click waits until frame 60, to let the main menu appear.
	Events e{ 60, {} };
	e.item("##main_menu", "Settings").item("##main_menu", "Interface").capture("before.png");
	e.item("##main_menu", "QV Red").capture("after.png");
	std::string out;
	const std::string dir = "themereg_interface";
	// Scanlines are switched off in the settings, so they do not darken the pixels that are
	// counted, and the window is not full screen.
	int rc = smoketest::runWithSettings(dir, "[Video]\nDefaultFullscreen=0\nScanlines=0\n", e.json(), &out,
			"--main-menu");
	ASSERT_EQ(0, rc) << out;
	EXPECT_NE(out.find("SMOKE: item 'QV Red' in '##main_menu' clicked"), std::string::npos) << out;
	EXPECT_NE(out.find("QVGUI theme loader: applied 'base:theme_red' from '"), std::string::npos);
	const int before = s_reddish(dir + "/before.png"), after = s_reddish(dir + "/after.png");
	// Needed besides the comparison below: with an unreadable first picture, before would be -1
	// and the second check could still pass.
	EXPECT_GE(before, 0);
	// A margin and not just "more", because the menu may have some red pixels of its own in either
	// picture.
	EXPECT_GT(after, before + 2000) << "before " << before << ", after " << after;
	const std::string ini = programrun::readFile(dir + "/save/qv.ini");
	EXPECT_NE(ini.find("[Theme]\nActiveTheme=base:theme_red\n"), std::string::npos) << ini;

	// The next start loads the saved theme (the settings file kept as the first run left it).
	Events again{ 60, {} };
	// The theme is not clicked this time, so red can only come from the saved setting.
	again.item("##main_menu", "Settings").item("##main_menu", "Interface");
	// Replaces only the script. The program is started by hand below and not through
	// runWithSettings, which would be given a settings text again.
	std::ofstream(dir + "/script.json", std::ios::binary) << again.json();
	const char *bin = getenv("QV_BINARY_DIR");
	const std::string cmd = "cd '" + dir + "' && '" + std::string(bin ? bin : ".") +
		"/bin/QorvaneVell' --savedir ./save --smoke script.json " + programrun::withFixtureRom(dir, "--main-menu") +
		" > out2.txt 2>&1";
	rc = system(cmd.c_str());
	const std::string out2 = programrun::readFile(dir + "/out2.txt");
	EXPECT_NE(out2.find("QVGUI theme loader: init — 7 themes registered (built-in + mods), active='base:theme_red'"),
			std::string::npos)
			<< out2;
	EXPECT_NE(programrun::readFile(dir + "/save/qv.ini").find("ActiveTheme=base:theme_red\n"), std::string::npos);
}

// A folder theme with a "mod.json" is found by the registry at GUI start-up; the boot job's mod manager then
// packs the folder into "legacy-theme.qvmod" and moves it aside. The registry reads the theme from the archive
// after the boot job: the main menu's re-apply and the Interface tab's button apply it without a missing file.
TEST(ThemeRegProgram, AFolderThemePackedByTheStartUpMigrationIsReadFromItsArchive)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const std::string dir = "themereg_migrated";
	programrun::output("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods/legacy-theme'");
	// The scene is laid out before the only start, so the registry first sees the theme as a
	// folder and the migration happens within the same run.
	std::ofstream(dir + "/save/qv.ini", std::ios::binary) << "[Video]\nDefaultFullscreen=0\nScanlines=0\n";
	std::ofstream(dir + "/mods/legacy-theme/mod.json") << "{\"id\":\"legacy-theme\",\"name\":\"Legacy Theme\"}";
	std::ofstream(dir + "/mods/legacy-theme/theme.json")
			<< "{\"name\":\"Legacy Theme\",\"palette\":{\"dialog_border1\":\"80602040\"}}";
	Events e{ 60, {} };
	// QV Red is applied in between, so the click on Legacy Theme afterwards is a real change that
	// has to read the archive again.
	e.item("##main_menu", "Settings").item("##main_menu", "Interface").item("##main_menu", "QV Red");
	e.item("##main_menu", "Legacy Theme");
	std::ofstream(dir + "/script.json", std::ios::binary) << e.json();
	const char *bin = getenv("QV_BINARY_DIR");
	const int rc = system(("cd '" + dir + "' && ASAN_OPTIONS=detect_leaks=0 '" + std::string(bin ? bin : ".") +
			"/bin/QorvaneVell' --savedir ./save --smoke script.json " + programrun::withFixtureRom(dir, "--main-menu") +
			" > out.txt 2>&1")
					.c_str());
	const std::string out = programrun::readFile(dir + "/out.txt");
	// The raw result of system() also encodes death by a signal, so it is taken apart before the
	// exit code is compared.
	ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << out;
	// The order is the point here: registered from the folder, packed, row moved to the archive,
	// then applied from the archive. The same "applied" line is expected twice, once before any
	// click on a theme and once after the click on Legacy Theme.
	EXPECT_TRUE(programrun::inOrder(out,
			{ "QVGUI theme loader: registered mod theme 'mod:legacy-theme' (\"Legacy Theme\") from "
			  "mods/legacy-theme/theme.json",
					"MIGRATE: packaged 'legacy-theme' -> 'legacy-theme.qvmod' + renamed source",
					"QVGUI theme loader: mod theme 'mod:legacy-theme' (\"Legacy Theme\") now read from "
					"mods/legacy-theme.qvmod::theme.json",
					"QVGUI theme loader: applied 'mod:legacy-theme' from 'mods/legacy-theme.qvmod::theme.json'",
					"SMOKE: item 'QV Red' in '##main_menu' clicked", "QVGUI theme loader: applied 'base:theme_red'",
					"SMOKE: item 'Legacy Theme' in '##main_menu' clicked",
					"QVGUI theme loader: applied 'mod:legacy-theme' from 'mods/legacy-theme.qvmod::theme.json'" }))
			<< out;
	// A row that still pointed at the moved folder would show up as one of these two messages.
	EXPECT_EQ(out.find("fsFileLoad: could not find file"), std::string::npos) << out;
	EXPECT_EQ(out.find("QVGUI theme loader: failed to load"), std::string::npos);
	// The source folder is renamed and not deleted, so its contents are still there.
	EXPECT_EQ(PLAT_PATH_DIR, platPathType((dir + "/mods/legacy-theme.legacy_backup").c_str()));
	EXPECT_NE(programrun::readFile(dir + "/save/qv.ini").find("ActiveTheme=mod:legacy-theme\n"), std::string::npos);
}

// The main menu re-applies the theme with the registry's own active id as the argument.
TEST_F(ThemeReg, ReapplyingTheActiveIdThroughItsOwnPointerKeepsIt)
{
	qvguiThemeLoaderInit();
	ASSERT_EQ(1, qvguiThemeLoadFromCatalog("base:theme_red"));
	// The argument is the loader's own active id, so a load that cleared or overwrote that text
	// before it was done with the argument would lose the id. Both the active id and the saved
	// setting are checked afterwards.
	EXPECT_EQ(1, qvguiThemeLoadFromCatalog(qvguiThemeGetActiveId()));
	EXPECT_STREQ("base:theme_red", qvguiThemeGetActiveId());
	EXPECT_STREQ("base:theme_red", (const char *)configFind("Theme.ActiveTheme")->ptr);
}
