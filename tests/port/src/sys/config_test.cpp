/*
 * Drives the settings store through its text format: tests bind local variables to "Section.Key"
 * names, write an .ini file, load it, then compare the variables or the bytes that a save puts
 * back. The settings table and the log ring are process-wide. The fixture therefore resets the
 * table before each test, and log checks count only entries newer than a sequence number taken
 * beforehand. Files go into the working directory under relative names.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "config.h"
#include "platform.h"
#include "system.h"

namespace {

// The temporary stream is destroyed at the end of its statement, so the text is flushed and the
// file closed before a following configLoad opens it.
void writeFile(const char *path, const std::string &text)
{
	std::ofstream(path, std::ios::binary) << text;
}

// A file that can't be opened reads as an empty string, so a missing save shows up as a failed
// comparison.
std::string readFile(const char *path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

class Config : public ::testing::Test {
protected:
	// Registered settings point at locals of a test body. Entries carried into the next test would
	// refer to variables that no longer exist.
	void SetUp() override { configResetForTests(); }
};

TEST_F(Config, UnknownSectionsAndKeysRoundTrip)
{
	s32 vsync = 0;
	configRegisterInt("Video.VSync", &vsync, 0, 1);
	writeFile("rt.ini",
		"; hand edited\n"
		"[Video]\n"
		"VSync = 1\n"
		"Unknown=keep me\n"
		"\n"
		"[Mystery.Section]\n"
		"Thing=\"quoted value\"\n"
		"Other=42 trailing text\n");
	ASSERT_EQ(1, configLoad("rt.ini"));
	EXPECT_EQ(vsync, 1);
	ASSERT_EQ(1, configSave("rt2.ini"));
	// The comment line is not written back, the spaces around "=" and the quotes go, and the
	// unregistered keys keep their text.
	EXPECT_EQ(readFile("rt2.ini"),
		"[Video]\nVSync=1\nUnknown=keep me\n\n[Mystery.Section]\nThing=quoted value\nOther=42 trailing text\n");

	// A second process reading the saved file registers the key late.
	configResetForTests();
	ASSERT_EQ(1, configLoad("rt2.ini"));
	s32 other = 0;
	// The name matches "[Mystery.Section]" and "Other" despite the case. "42 trailing text" reads
	// as 42, which the range 0 to 10 cuts to 10.
	configRegisterInt("mystery.section.other", &other, 0, 10);
	EXPECT_EQ(other, 10); // applied late and clamped
}

TEST_F(Config, ClampsOnLoadAndSaveUnlessMinEqualsMax)
{
	s32 mem = 64, free = 0;
	configRegisterInt("Game.MemorySize", &mem, 64, 2048);
	// Equal bounds mean no range at all, so -77 is kept instead of becoming 0.
	configRegisterInt("Game.Free", &free, 0, 0);
	writeFile("clamp.ini", "[Game]\nMemorySize=4096\nFree=-77\n");
	configLoad("clamp.ini");
	EXPECT_EQ(mem, 2048);
	EXPECT_EQ(free, -77);
	mem = 10;
	configSave("clamp.ini");
	EXPECT_EQ(mem, 64); // clamped in memory too
	EXPECT_NE(readFile("clamp.ini").find("MemorySize=64\n"), std::string::npos);
}

TEST_F(Config, QuotesAndCaseInsensitiveKeys)
{
	char name[32] = "";
	char other[32] = "";
	s32 vsync = 5;
	configRegisterString("UI.Name", name, sizeof(name));
	configRegisterString("UI.Other", other, sizeof(other));
	configRegisterInt("Video.VSync", &vsync, 0, 1);
	// Only a quote directly after "=" opens a quoted value. The space after "name =" belongs to
	// the value, so its quotes stay too.
	writeFile("q.ini", "[ui]\nname = \"spaced\"\nOTHER=\"tight\"\n[video]\nvsync=0\n");
	configLoad("q.ini");
	EXPECT_STREQ(name, " \"spaced\"");
	EXPECT_STREQ(other, "tight");
	EXPECT_EQ(vsync, 0);
	configSave("q.ini");
	std::string saved = readFile("q.ini");
	// Section and key are saved in their registered spelling, not the lower case of the loaded
	// file.
	EXPECT_NE(saved.find("[UI]\nName="), std::string::npos);
	EXPECT_NE(saved.find("[Video]\nVSync=0"), std::string::npos);
}

TEST_F(Config, StringLimitAndControlCharacters)
{
	// Six bytes hold five characters and the terminator, hence "abcde".
	char small[6] = "";
	configRegisterString("UI.Small", small, sizeof(small));
	configSetFromString("UI.Small", "abcdefgh");
	EXPECT_STREQ(small, "abcde");
	char evil[64] = "";
	configRegisterString("Net.Name", evil, sizeof(evil));
	// A value must stay on one line in the file. Written with its line breaks, this one would come
	// back as a [Debug] section with a key of its own.
	configSetFromString("Net.Name", "x\r\n[Debug]\r\nVerboseLogging=1");
	configSave("ctl.ini");
	configResetForTests();
	configLoad("ctl.ini");
	EXPECT_EQ(nullptr, configFind("Debug.VerboseLogging"));
}

TEST_F(Config, NonFiniteFloatsAreRejected)
{
	f32 shake = 1.0f, any = 2.0f;
	configRegisterFloat("Game.Shake", &shake, 0.0f, 10.0f);
	configRegisterFloat("Game.Any", &any, 0.0f, 0.0f);
	// Clamping can't stop these: NaN compares false with both bounds, and Game.Any has no range.
	// The variables have to keep their earlier values.
	writeFile("nan.ini", "[Game]\nShake=nan\nAny=inf\n");
	configLoad("nan.ini");
	EXPECT_EQ(shake, 1.0f);
	EXPECT_EQ(any, 2.0f);
	configSetFromString("Game.Shake", "12.5");
	EXPECT_EQ(shake, 10.0f);
}

TEST_F(Config, MalformedLinesAreSkippedAndSectionStillSwitches)
{
	s32 a = 0, b = 0;
	configRegisterInt("Sec.A", &a, 0, 100);
	configRegisterInt("Other.B", &b, 0, 100);
	// "A 5" has no "=" and sets nothing. "[Other" lacks its bracket but still changes section, so
	// B=7 reaches Other.B rather than Sec.B.
	writeFile("bad.ini", "[Sec]\nA 5\nA=6\n[Other\nB=7\n[]\nnokey\n");
	configLoad("bad.ini");
	EXPECT_EQ(a, 6);
	EXPECT_EQ(b, 7);
	EXPECT_EQ(0, configLoad("missing-file.ini"));
}

TEST_F(Config, KeysBeforeAnySectionRoundTrip)
{
	writeFile("nosec.ini", "loose=1\n[Game]\nX=2\n");
	configLoad("nosec.ini");
	configSave("nosec.ini");
	EXPECT_EQ(readFile("nosec.ini"), "loose=1\n[Game]\nX=2\n");
	configResetForTests();
	configLoad("nosec.ini");
	// A key above the first header has an empty section name, which leaves the dot in front. Its
	// text waits in pending because no variable is registered for it.
	ASSERT_NE(nullptr, configFind(".loose"));
	EXPECT_STREQ(configFind(".loose")->pending, "1");
}

TEST_F(Config, OverflowWarnsOnceAndIgnoresExtraKeys)
{
	std::string text = "[K]\n";
	for (int i = 0; i < CONFIG_MAX_SETTINGS + 5; i++) {
		text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
	}
	writeFile("many.ini", text);
	u32 before = sysLogEntryGetSequence();
	configLoad("many.ini");
	EXPECT_EQ(configGetCount(), CONFIG_MAX_SETTINGS);
	int warnings = 0;
	for (s32 i = 0; i < sysLogRingGetCount(); i++) {
		const LogEntry *e = sysLogEntryGet(i);
		if (e->sequence > before && strstr(e->text, "Maximum number of configuration entries exceeded: 2048")) {
			warnings++;
		}
	}
	EXPECT_EQ(warnings, 1);
	s32 late = 3;
	configRegisterInt("K.late", &late, 0, 9); // table full: no effect
	EXPECT_EQ(late, 3);
}

TEST_F(Config, QuotedValuesSurviveEverySaveAndLoad)
{
	char text[32] = "";
	configRegisterString("UI.Text", text, sizeof(text));
	const char *values[] = { "\"both\"", "\"lead", "tail\"", "\"", "\"\"", "plain" };
	// Loading strips a surrounding pair of quotes, so saving has to protect values that carry
	// their own. Repeating the cycle catches a quote lost or gained per round.
	for (const char *v : values) {
		snprintf(text, sizeof(text), "%s", v);
		for (int cycle = 0; cycle < 3; cycle++) {
			ASSERT_EQ(1, configSave("quoted.ini"));
			// Emptied so that the value compared below can only have come from the file.
			text[0] = '\0';
			ASSERT_EQ(1, configLoad("quoted.ini"));
			EXPECT_STREQ(text, v) << "cycle " << cycle;
		}
	}
}

TEST_F(Config, SaveWritesThroughALinkAndLeavesAReadOnlyFileAlone)
{
	s32 v = 7;
	configRegisterInt("A.B", &v, 0, 0);
	// Leftovers of an earlier run must go, as symlink fails when the name already exists.
	ASSERT_EQ(0, system("rm -rf cfglink && mkdir -p cfglink/real cfglink/save"));
	writeFile("cfglink/real/qv.ini", "[A]\nB=1\n");
	// The target is resolved from the link's own directory, cfglink/save, not from the working
	// directory.
	ASSERT_EQ(0, symlink("../real/qv.ini", "cfglink/save/qv.ini"));
	ASSERT_EQ(1, configSave("cfglink/save/qv.ini"));
	EXPECT_EQ(1, platSymlinkCheck("cfglink/save/qv.ini"));
	EXPECT_EQ(readFile("cfglink/real/qv.ini"), "[A]\nB=7\n");
	// Succeeds only if both directories list nothing besides qv.ini, so a save may leave no
	// temporary file behind.
	EXPECT_EQ(0, system("test -z \"$(ls cfglink/save | grep -v '^qv.ini$')$(ls cfglink/real | grep -v '^qv.ini$')\""));

	writeFile("cfglink/ro.ini", "[A]\nB=1\n");
	ASSERT_EQ(0, chmod("cfglink/ro.ini", 0444));
	u32 before = sysLogEntryGetSequence();
	EXPECT_EQ(0, configSave("cfglink/ro.ini"));
	EXPECT_EQ(readFile("cfglink/ro.ini"), "[A]\nB=1\n");
	EXPECT_EQ(sysLogEntryGetSequence(), before + 1);
	EXPECT_STREQ(sysLogRingGetLine(sysLogRingGetCount() - 1), "CONFIG: could not write cfglink/ro.ini; settings not saved");
	EXPECT_EQ(sysLogEntryGet(sysLogRingGetCount() - 1)->level, LOG_WARNING);
}

TEST_F(Config, SaveToUnwritablePlaceFailsAndKeepsOldFile)
{
	s32 v = 1;
	configRegisterInt("A.B", &v, 0, 0);
	EXPECT_EQ(0, configSave("no/such/dir/qv.ini"));
	writeFile("keep.ini", "[A]\nB=1\n");
	v = 2;
	ASSERT_EQ(1, configSave("keep.ini"));
	EXPECT_EQ(readFile("keep.ini"), "[A]\nB=2\n");
}

/* Warnings logged since `before` whose text holds `what`. */
int warningsSince(u32 before, const char *what)
{
	int n = 0;
	for (s32 i = 0; i < sysLogRingGetCount(); i++) {
		const LogEntry *e = sysLogEntryGet(i);
		// `before` is the number of the newest entry at that time, so the comparison has to be
		// strict.
		if (e->sequence > before && e->level == LOG_WARNING && strstr(e->text, what)) {
			n++;
		}
	}
	return n;
}

/* A line longer than the old 2048-byte read buffer is one line: its tail
 * never sets a key; a line over the cap is refused whole with one warning
 * and the lines after it still count. */
TEST_F(Config, LongLinesAreReadWholeOrRefusedWhole)
{
	struct Case {
		const char *name;
		std::string line; // under [T], followed by "Other=5"
		// 100 means the line was read whole and its huge number clamped to the maximum; 3 is the
		// starting value, left alone because the line was refused.
		s32 sleep;        // T.ExtraSleep afterwards
		int warnings;
	};
	const std::string digits(2036, '7'); // "ExtraSleep=" and these fill 2047 bytes
	const Case cases[] = {
		{ "tail after 2047 bytes", "ExtraSleep=" + digits + "SkipIntro=1", 100, 0 },
		{ "tail after 4095 bytes", "ExtraSleep=" + std::string(4084, '7') + "SkipIntro=1", 100, 0 },
		{ "line at the cap", "ExtraSleep=" + std::string(CONFIG_LINE_MAX - 11, '7'), 100, 0 },
		{ "line over the cap", "ExtraSleep=" + std::string(CONFIG_LINE_MAX, '7') + "SkipIntro=1", 3, 1 },
		{ "last line over the cap, no line break", "", 3, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		configResetForTests();
		s32 sleep = 3, skip = 0, other = 0;
		configRegisterInt("T.ExtraSleep", &sleep, 0, 100);
		configRegisterInt("T.SkipIntro", &skip, 0, 1);
		configRegisterInt("T.Other", &other, 0, 9);
		// The empty case puts Other first and ends the file inside the long line, so the cap is
		// also tested where no line break follows.
		const std::string text = c.line.empty()
			? "[T]\nOther=5\nExtraSleep=" + std::string(CONFIG_LINE_MAX + 5, '1')
			: "[T]\n" + c.line + "\nOther=5\n";
		writeFile("long.ini", text);
		const u32 before = sysLogEntryGetSequence();
		ASSERT_EQ(1, configLoad("long.ini"));
		EXPECT_EQ(sleep, c.sleep);
		EXPECT_EQ(skip, 0);
		EXPECT_EQ(other, 5);
		EXPECT_EQ(warningsSince(before, "longer than 8192 bytes; the line is ignored"), c.warnings);
		// The same count as above shows that no other warning names this file.
		EXPECT_EQ(warningsSince(before, "long.ini"), c.warnings);
	}
}

/* The enabled-mods list the game writes (up to 2047 bytes) reads back whole. */
TEST_F(Config, AFullEnabledModsListSurvivesSaveAndLoad)
{
	static char mods[2048];
	configRegisterString("Mods.EnabledMods", mods, sizeof(mods));
	std::string list;
	for (int i = 0; list.size() < sizeof(mods) - 1; i++) {
		list += (i ? "," : "") + std::string("mod_") + std::to_string(i);
	}
	// The loop may overshoot, so the list is cut to exactly 2047 characters, the most the buffer
	// holds. With "EnabledMods=" the saved line is 2059 bytes long.
	list.resize(sizeof(mods) - 1);
	snprintf(mods, sizeof(mods), "%s", list.c_str());
	ASSERT_EQ(1, configSave("mods.ini"));
	mods[0] = '\0';
	ASSERT_EQ(1, configLoad("mods.ini"));
	EXPECT_EQ(std::string(mods), list);
	EXPECT_EQ(readFile("mods.ini"), "[Mods]\nEnabledMods=" + list + "\n");
}

} // namespace
