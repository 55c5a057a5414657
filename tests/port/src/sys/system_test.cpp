/*
 * Exercises the system layer: mostly the log, then argument lookup, folder paths and the fatal
 * exit. A log line can reach the file, standard output or error, the memory ring and the console;
 * level, channel mask, verbose switch, warning folding and a per-thread hold decide whether it
 * does. Cases log something, flush where needed and compare what arrived, often through the
 * sequence number, which moves only for lines that are kept. Mask, verbose and folding apply to
 * the whole process, so cases that change them mostly put them back at the end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "config.h"
#include "platform.h"
#include "sys/console_internal.h"
#include "system.h"

namespace {

// A missing file reads as empty, so searches in it find nothing and counts give 0.
std::string readFile(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

// Index 0 is the oldest line in the ring, so the newest is at count - 1.
const LogEntry *newest()
{
	return sysLogEntryGet(sysLogRingGetCount() - 1);
}

// Tests run as parallel processes in one folder: each logs into its own.
class SysLog : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Folding off, as a test program starts (an earlier case's sysInit turns it on); what that case left
		// counted goes into its own log.
		sysLogFoldSetEnabled(0);
		sysLogFoldEnd();
		std::string dir = std::string("log_") + testing::UnitTest::GetInstance()->current_test_info()->name();
		platMkdir(dir.c_str());
		sysLogSetPath(dir.c_str(), "qv-client.log");
	}
};

TEST_F(SysLog, ClassifiesByTag)
{
	// A leading level word is skipped before the tag is looked up, so "WARNING: NET: hi" is still
	// Network. A tag need not end in a colon ("FONTS loaded"), but case matters: "net:" finds
	// nothing. 0 means untagged.
	struct { const char *text; u32 ch; } cases[] = {
		{ "NET: hello", LOGCH_NETWORK },
		{ "WARNING: NET: hi", LOGCH_NETWORK },
		{ "ERROR: CATALOG: x", LOGCH_CATALOG },
		{ "FONTS loaded", LOGCH_MENU },
		{ "romextract done", LOGCH_CATALOG },
		{ "MATCHSTART.x", LOGCH_MATCH },
		{ "TESTSCEN: go", LOGCH_TESTSCEN },
		{ "MESHCOL: x", LOGCH_RENDER },
		{ "FS: x", LOGCH_SYSTEM },
		{ "net: lower", 0 },
		{ "plain text", 0 },
	};
	for (auto &c : cases) {
		EXPECT_EQ(sysLogClassifyMessage(c.text), c.ch) << c.text;
	}
}

// A detached worker (the gateway mapping has one) may still log while the
// exit handlers run; under the sanitizers a freed table makes the child fail.
TEST_F(SysLog, AWorkerLoggingWhileTheProcessExitsReadsNothingFreed)
{
	// The child sleeps for 20 ms so that the worker is well into its loop when exit() starts the
	// handlers. Status 0 means that no lookup brought the process down.
	EXPECT_EXIT(
		{
			sysLogSetChannelMask(0); // tagged notes are classified, then dropped
			std::thread([] {
				// Never ends, so calls are still being made while the process exits.
				for (;;) {
					sysLogPrintf(LOG_NOTE, "NET: still mapping");
				}
			}).detach();
			usleep(20000);
			exit(0);
		},
		::testing::ExitedWithCode(0), "");
}

TEST_F(SysLog, SeverityPrefixesAndStreams)
{
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	sysLogPrintf(LOG_NOTE, "TEST: note line");
	sysLogPrintf(LOG_WARNING, "TEST: warn line");
	// A level without a name goes to standard error with no prefix.
	sysLogPrintf(7, "TEST: seven");
	sysLogPrintf(LOG_CHAT, "TEST: chat");
	std::string out = testing::internal::GetCapturedStdout();
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(out.find("] TEST: note line\n"), std::string::npos);
	EXPECT_NE(out.find("] CHAT: TEST: chat\n"), std::string::npos);
	EXPECT_NE(err.find("] WARNING: TEST: warn line\n"), std::string::npos);
	EXPECT_NE(err.find("] TEST: seven\n"), std::string::npos);
	EXPECT_EQ(out.find("seven"), std::string::npos);
	// Minutes are at least two digits (more once a process runs past 99 minutes).
	EXPECT_TRUE(std::regex_search(out, std::regex("^\\[[0-9]{2,}:[0-9]{2}\\.[0-9]{2}\\] TEST: note line\n"))) << out;
}

TEST_F(SysLog, ChannelMaskFiltersOnlyTaggedNotesAndVerbose)
{
	// Verbose is on so that the verbose line below can only be dropped by the mask, not by the
	// switch.
	sysLogSetVerbose(1);
	sysLogSetChannelMask(0);
	// Read after the mask is set, because changing the mask may log a line itself.
	u32 before = sysLogEntryGetSequence();
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	sysLogPrintf(LOG_NOTE, "NET: dropped note");
	sysLogPrintf(LOG_VERBOSE, "STAGE: dropped verbose");
	sysLogPrintf(LOG_NOTE, "untagged note kept");
	sysLogPrintf(LOG_WARNING, "NET: warning kept");
	sysLogPrintf(LOG_CHAT, "NET: chat kept");
	std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
	EXPECT_EQ(out.find("dropped"), std::string::npos);
	EXPECT_NE(out.find("untagged note kept"), std::string::npos);
	EXPECT_NE(out.find("warning kept"), std::string::npos);
	EXPECT_NE(out.find("chat kept"), std::string::npos);
	// Five lines went in and two were dropped. Warnings and chat pass in spite of their NET tag,
	// and the untagged note has no channel to mask.
	EXPECT_EQ(sysLogEntryGetSequence(), before + 3);
	std::string file = readFile(sysLogGetPath());
	EXPECT_EQ(file.find("dropped"), std::string::npos);
	EXPECT_NE(file.find("untagged note kept"), std::string::npos);

	sysLogSetChannelMask(LOGCH_NETWORK | LOGCH_GAME);
	EXPECT_STREQ(newest()->text, "LOG: Active channels: Network, Game");
	sysLogSetChannelMask(0xFFFF);
	EXPECT_STREQ(newest()->text, "LOG: All log channels active");
	sysLogSetVerbose(0);
	// Read again, since the mask changes above logged lines of their own.
	before = sysLogEntryGetSequence();
	sysLogPrintf(LOG_VERBOSE, "quiet");
	EXPECT_EQ(sysLogEntryGetSequence(), before);
}

// The verbose test runs where the line is; it must follow the setting as
// the configuration writes it, and arguments are evaluated as for any call.
TEST_F(SysLog, VerboseLinesFollowTheSettingAndEvaluateTheirArguments)
{
	configResetForTests(); // an earlier case may have filled the registry
	sysInit(); // registers "Debug.VerboseLogging"
	// LOGFLAG_NOCON is combined with the level in one number, so the verbose check must look at
	// the level alone. The last case returns to "0" after "1" to show that switching off takes
	// effect as well.
	const struct {
		const char *setting;
		s32 level;
		bool kept;
	} cases[] = {
		{ "0", LOG_VERBOSE, false },
		{ "0", LOG_VERBOSE | LOGFLAG_NOCON, false },
		{ "0", LOG_NOTE, true },
		{ "1", LOG_VERBOSE, true },
		{ "1", LOG_VERBOSE | LOGFLAG_NOCON, true },
		{ "0", LOG_VERBOSE, false },
	};
	testing::internal::CaptureStdout();
	for (const auto &c : cases) {
		configSetFromString("Debug.VerboseLogging", c.setting);
		const u32 before = sysLogEntryGetSequence();
		s32 evaluated = 0;
		// The increment sits in the arguments on purpose: a check that skipped the whole call for
		// a dropped line would leave the count at 0.
		sysLogPrintf(c.level, "TEST: verbose %s level %d line %d", c.setting, c.level, ++evaluated);
		EXPECT_EQ(evaluated, 1) << c.setting << " " << c.level;
		EXPECT_EQ(sysLogEntryGetSequence(), before + (c.kept ? 1 : 0)) << c.setting << " " << c.level;
	}
	configSetFromString("Debug.VerboseLogging", "0");
	testing::internal::GetCapturedStdout();
}

TEST_F(SysLog, FiltersDecideAlikeWhetherTheTagIsInTheFormatOrAnArgument)
{
	sysLogSetVerbose(1);
	sysLogSetChannelMask(LOGCH_GAME | LOGCH_SAVE);
	// The decision has to match the finished text. With "%s: tag from an argument" and "NET" the
	// tag exists only after formatting, and in "%sNET: ..." an empty argument puts it at the very
	// start.
	struct Case {
		s32 level;
		const char *fmt;
		const char *arg;
		bool kept;
	} cases[] = {
		{ LOG_NOTE, "NET: %s", "literal tag", false },
		{ LOG_NOTE, "%s: tag from an argument", "NET", false },
		{ LOG_NOTE, "%sNET: tag after an empty argument", "", false },
		{ LOG_NOTE, "WARNING: NET: %s", "skipped prefix", false },
		{ LOG_VERBOSE, "FONTS%s", " have no colon", false },
		{ LOG_NOTE, "STAGE: %s", "kept channel", true },
		{ LOG_NOTE, "%s: kept channel from an argument", "CONFIG", true },
		{ LOG_NOTE, "%s apples", "untagged", true },
		{ LOG_WARNING, "NET: %s", "warnings are never masked", true },
		{ LOG_NOTE, "LOG.WPN.DIAG: %s", "weapon diagnostics off", false },
		{ LOG_NOTE, "%s", "LOG.WPN.DIAG: from an argument", false },
		{ LOG_NOTE, "A long untagged format with no conversion near its start, then %s", "kept", true },
	};
	for (const Case &c : cases) {
		u32 before = sysLogEntryGetSequence();
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		sysLogPrintf(c.level, c.fmt, c.arg);
		std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
		EXPECT_EQ(sysLogEntryGetSequence() - before, c.kept ? 1u : 0u) << c.fmt;
		// With an empty argument there is nothing to search for, so the marker is the format past
		// its "%s", which is what would be printed.
		const std::string marker = c.arg[0] ? c.arg : c.fmt + 2; // the text after an empty "%s"
		EXPECT_EQ(out.find(marker) != std::string::npos, c.kept) << c.fmt;
	}
	sysLogSetChannelMask(0xFFFF);
	sysLogSetVerbose(0);
}

// A mask that keeps a channel decides nothing about weapon diagnostics, which
// share the Render channel and stay off unless a switch turns them on.
TEST_F(SysLog, AMaskKeepingRenderStillDropsWeaponDiagnostics)
{
	sysLogSetChannelMask(LOGCH_RENDER);
	// The weapon diagnostics test looks only at the very start of the line, while the channel
	// lookup first skips a level word. "WARNING: LOG.WPN.DIAG:" is therefore an ordinary Render
	// line and is kept.
	const struct {
		const char *fmt;
		const char *arg;
		bool kept;
	} cases[] = {
		{ "LOG.WPN.DIAG: %s", "literal tag", false },
		{ "%s", "LOG.WPN.DIAG: tag from an argument", false },
		{ "RENDER: %s", "render line kept", true },
		{ "WARNING: LOG.WPN.DIAG: %s", "after a level the tag is only Render", true },
		{ "NET: %s", "other channels masked", false },
	};
	for (const auto &c : cases) {
		const u32 before = sysLogEntryGetSequence();
		testing::internal::CaptureStdout();
		sysLogPrintf(LOG_NOTE, c.fmt, c.arg);
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(sysLogEntryGetSequence() - before, c.kept ? 1u : 0u) << c.fmt << " " << c.arg;
	}
	sysLogSetChannelMask(0xFFFF);
}

// Counts how often a piece of text occurs. Expected lines are passed with their line feed where a
// longer line, such as one ending in "(repeated once)", must not match.
size_t countIn(const std::string &text, const std::string &what)
{
	size_t n = 0;
	for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
		n++;
	}
	return n;
}

TEST_F(SysLog, ARepeatedWarningIsLoggedOnceAndCountedWhenTheScopeEnds)
{
	sysLogFoldSetEnabled(1);
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	// Of 88 equal warnings the first is logged and 87 are counted. The three kinds of line that
	// are never folded are sent on the first three passes only, which gives the 3 expected for
	// each.
	for (s32 i = 0; i < 88; i++) {
		sysLogPrintf(LOG_WARNING, "TEST: model '%s' not found", "base:model_grenade");
		sysLogPrintf(LOG_WARNING, "SND: sequence %d is not in the table of %d", 89, 2);
		if (i < 3) {
			sysLogPrintf(LOG_ERROR, "TEST: an error %d", 1);
			sysLogPrintf(LOG_NOTE, "TEST: a note %d", 1);
			sysLogPrintf(LOG_WARNING | LOGFLAG_NOFOLD, "TEST: every %s", "time");
		}
	}
	// Same format but another number: folding goes by the finished text, so this one is logged.
	sysLogPrintf(LOG_WARNING, "SND: sequence %d is not in the table of %d", 90, 2);
	sysLogFlush();
	std::string file = readFile(sysLogGetPath());
	EXPECT_EQ(1u, countIn(file, "WARNING: TEST: model 'base:model_grenade' not found\n")) << file;
	EXPECT_EQ(1u, countIn(file, "WARNING: SND: sequence 89 is not in the table of 2\n")) << file;
	EXPECT_EQ(1u, countIn(file, "WARNING: SND: sequence 90 is not in the table of 2\n")) << "another id is its own line";
	EXPECT_EQ(3u, countIn(file, "ERROR: TEST: an error 1\n")) << "errors are never folded";
	EXPECT_EQ(3u, countIn(file, "] TEST: a note 1\n")) << "nor notes";
	EXPECT_EQ(3u, countIn(file, "WARNING: TEST: every time\n")) << "nor lines that ask not to be";

	// Writes the counts and starts a new scope. Up to here the file has each repeated warning
	// once, with no count.
	sysLogFoldEnd();
	// In the new scope the first of the two is logged again and the second is counted, which is
	// reported as "repeated once".
	for (s32 i = 0; i < 2; i++) {
		sysLogPrintf(LOG_WARNING, "TEST: model '%s' not found", "base:model_grenade");
	}
	sysLogFoldEnd();
	testing::internal::GetCapturedStdout();
	const std::string err = testing::internal::GetCapturedStderr();
	file = readFile(sysLogGetPath());
	EXPECT_EQ(1u, countIn(file, "WARNING: TEST: model 'base:model_grenade' not found (repeated 87 times)\n")) << file;
	EXPECT_EQ(1u, countIn(file, "WARNING: SND: sequence 89 is not in the table of 2 (repeated 87 times)\n")) << file;
	EXPECT_EQ(0u, countIn(file, "sequence 90 is not in the table of 2 (repeated")) << "logged once, no count";
	EXPECT_EQ(2u, countIn(file, "WARNING: TEST: model 'base:model_grenade' not found\n")) << "a new scope logs it afresh";
	EXPECT_EQ(1u, countIn(file, "WARNING: TEST: model 'base:model_grenade' not found (repeated once)\n")) << file;
	EXPECT_EQ(countIn(file, "WARNING: "), countIn(err, "WARNING: ")) << "standard error carries the same lines";
	sysLogFoldSetEnabled(0);
}

// Work done ahead on another thread keeps its lines out of the log while its hold is on: they are only counted
// (on that thread), so a held warning neither shows nor folds away the same warning logged later in its turn;
// errors are written whatever the hold, and other threads log as usual meanwhile.
TEST_F(SysLog, AThreadsHeldLinesAreCountedNotLoggedAndFoldNothing)
{
	sysLogFoldSetEnabled(1);
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	u32 held = 0;
	std::thread ahead([&held] {
		const u32 before = sysLogThreadHeldLines();
		// The call returns the previous state of the hold: 0 here, and 1 when it is lifted below.
		EXPECT_EQ(sysLogThreadHold(1), 0);
		sysLogPrintf(LOG_WARNING, "TEST: held model '%s' not found", "base:model_ahead");
		sysLogPrintf(LOG_NOTE, "TEST: held note %d", 1);
		sysLogPrintf(LOG_ERROR, "TEST: held error %d", 1);
		// Another thread is not held.
		std::thread other([] { sysLogPrintf(LOG_NOTE, "TEST: unheld note %d", 2); });
		// Joined before the hold is lifted, so its note was certainly logged while this thread was
		// held.
		other.join();
		EXPECT_EQ(sysLogThreadHold(0), 1);
		held = sysLogThreadHeldLines() - before;
	});
	ahead.join();
	// The same text again, now without a hold. Had the held warning been remembered for folding,
	// this one would be counted as a repeat and never appear.
	sysLogPrintf(LOG_WARNING, "TEST: held model '%s' not found", "base:model_ahead");
	sysLogFlush();
	testing::internal::GetCapturedStdout();
	testing::internal::GetCapturedStderr();
	const std::string file = readFile(sysLogGetPath());
	EXPECT_EQ(held, 2u) << "the warning and the note; the error was written";
	EXPECT_EQ(1u, countIn(file, "WARNING: TEST: held model 'base:model_ahead' not found\n")) << file;
	EXPECT_EQ(0u, countIn(file, "TEST: held note 1")) << file;
	EXPECT_EQ(1u, countIn(file, "ERROR: TEST: held error 1\n")) << file;
	EXPECT_EQ(1u, countIn(file, "TEST: unheld note 2\n")) << file;
	EXPECT_EQ(0u, sysLogThreadHeldLines()) << "the count is the holding thread's own";
	sysLogFoldEnd();
	sysLogFoldSetEnabled(0);
}

TEST_F(SysLog, AKindShowsItsFirstEightLinesAndCountsTheRestOntoOne)
{
	sysLogFoldSetEnabled(1);
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	// Sends 15 different warnings of each of two kinds, so 8 are shown and 7 counted. The MODELDEF
	// and CATALOG lines share the format "%s"; if kinds were told apart by format alone, the
	// CATALOG line would come after the eighth and be hidden.
	auto sweep = [] {
		for (s32 i = 0; i < 15; i++) {
			sysLogPrintf(LOG_WARNING, "TEXTURE.BIND: base:texture_%d missing archive", i);
			sysLogPrintf(LOG_WARNING, "%s", ("MODELDEF: file " + std::to_string(i) + " unreadable").c_str());
		}
		sysLogPrintf(LOG_WARNING, "%s", "CATALOG: a line of another tag through the same format");
	};
	sweep();
	sysLogFlush();
	std::string file = readFile(sysLogGetPath());
	for (s32 i = 0; i < 15; i++) {
		const std::string line = "WARNING: TEXTURE.BIND: base:texture_" + std::to_string(i) + " missing archive\n";
		EXPECT_EQ(i < 8 ? 1u : 0u, countIn(file, line)) << i;
	}
	EXPECT_EQ(8u, countIn(file, "WARNING: MODELDEF: file ")) << "a format of \"%s\" parts by its tag";
	EXPECT_EQ(1u, countIn(file, "WARNING: CATALOG: a line of another tag through the same format\n"));
	sysLogFoldEnd();
	file = readFile(sysLogGetPath());
	// The summary at the end of the scope gives 15 - 8 = 7 and quotes the first line of the kind
	// as the example.
	EXPECT_EQ(1u, countIn(file, "WARNING: LOG: 7 more warnings like this one (--verbose lists them): "
								"TEXTURE.BIND: base:texture_0 missing archive\n")) << file;
	EXPECT_EQ(1u, countIn(file, "WARNING: LOG: 7 more warnings like this one (--verbose lists them): MODELDEF: file 0 "
								"unreadable\n")) << file;

	// With the verbose switch on, the lines past the first eight are verbose lines.
	sysLogSetVerbose(1);
	sweep();
	sweep(); // the second sweep repeats them all: counted, not logged
	sysLogFlush();
	file = readFile(sysLogGetPath());
	EXPECT_EQ(1u, countIn(file, "] VERBOSE: TEXTURE.BIND: base:texture_8 missing archive\n")) << file;
	EXPECT_EQ(1u, countIn(file, "] VERBOSE: TEXTURE.BIND: base:texture_14 missing archive\n")) << file;
	// One from each scope: the eight-line limit starts afresh after the fold ends.
	EXPECT_EQ(2u, countIn(file, "] WARNING: TEXTURE.BIND: base:texture_0 missing archive\n")) << file;
	sysLogFoldEnd();
	sysLogSetVerbose(0);
	testing::internal::GetCapturedStdout();
	testing::internal::GetCapturedStderr();
	file = readFile(sysLogGetPath());
	EXPECT_EQ(1u, countIn(file, "WARNING: TEXTURE.BIND: base:texture_0 missing archive (repeated once)\n")) << file;
	// Again 7 and not 14 or more: the lines repeated by the second sweep are not added to the
	// count of their kind. Each of the two scopes wrote this summary once.
	EXPECT_EQ(2u, countIn(file, "WARNING: LOG: 7 more warnings like this one (--verbose lists them): TEXTURE.BIND: "
								"base:texture_0 missing archive\n")) << file;
	sysLogFoldSetEnabled(0);
}

TEST_F(SysLog, WithoutFoldingEveryWarningIsLogged)
{
	testing::internal::CaptureStderr();
	for (s32 i = 0; i < 5; i++) {
		sysLogPrintf(LOG_WARNING, "TEST: again %d", 1);
	}
	// With folding off nothing has been counted, so ending a scope adds no line.
	sysLogFoldEnd();
	testing::internal::GetCapturedStderr();
	const std::string file = readFile(sysLogGetPath());
	EXPECT_EQ(5u, countIn(file, "WARNING: TEST: again 1\n"));
	EXPECT_EQ(0u, countIn(file, "(repeated"));
}

TEST_F(SysLog, StandardOutputCopyIsBufferedUntilAFlushOrAnErrorLine)
{
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	sysLogPrintf(LOG_NOTE, "TEST: first note");
	// The file has the line at once, whatever stdout does.
	EXPECT_NE(readFile(sysLogGetPath()).find("] TEST: first note\n"), std::string::npos);
	sysLogPrintf(LOG_ERROR, "TEST: an error");
	sysLogPrintf(LOG_NOTE, "TEST: second note");
	// The second note comes after the error line, so without this flush it could still sit in the
	// buffer when the capture ends.
	sysLogFlush();
	std::string out = testing::internal::GetCapturedStdout();
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(out.find("] TEST: first note\n"), std::string::npos);
	EXPECT_NE(out.find("] TEST: second note\n"), std::string::npos);
	EXPECT_NE(err.find("] ERROR: TEST: an error\n"), std::string::npos);
}

TEST_F(SysLog, LongLinesAreWholeInFileAndCutInRing)
{
	// 6 + 294 = 300 characters, more than the 255 that a ring entry keeps besides its terminator.
	std::string msg = "TEST: " + std::string(294, 'z');
	testing::internal::CaptureStdout();
	sysLogPrintf(LOG_NOTE, "%s", msg.c_str());
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(out.find(msg), std::string::npos);
	EXPECT_EQ(strlen(newest()->text), 255u);
	EXPECT_NE(readFile(sysLogGetPath()).find(msg + "\n"), std::string::npos);
}

TEST_F(SysLog, RingKeepsNewest2048)
{
	testing::internal::CaptureStdout();
	u32 start = sysLogEntryGetSequence();
	// One line more than the ring holds, so "RING 0" is overwritten. It had sequence start + 1,
	// which is why the oldest entry left has start + 2.
	for (int i = 0; i < 2049; i++) {
		sysLogPrintf(LOG_NOTE | LOGFLAG_NOCON, "RING %d", i);
	}
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(sysLogRingGetCount(), 2048);
	EXPECT_EQ(sysLogEntryGetSequence(), start + 2049);
	EXPECT_STREQ(sysLogRingGetLine(0), "RING 1");
	EXPECT_STREQ(sysLogRingGetLine(2047), "RING 2048");
	EXPECT_EQ(sysLogEntryGet(0)->sequence, start + 2);
	// An index outside the ring gives an empty string, not null.
	EXPECT_STREQ(sysLogRingGetLine(2048), "");
	EXPECT_STREQ(sysLogRingGetLine(-1), "");
}

/* What logging did, past the lines' times: ring entries, the new file, standard output and error, the console. */
struct LogOutcome {
	std::vector<std::string> ring; /* level, channel and text of each entry */
	std::string file, out, err;
	std::vector<std::string> con;
	// Where the console prints next, and how many rows it counts as shown messages.
	s32 conRow = 0, conCol = 0, conShown = 0;
	u32 held = 0;

	// Compares every member, so a new field joins in by itself here; the test below compares field
	// by field and needs a line for it.
	bool operator==(const LogOutcome &o) const = default;
};

// Removes the time at the start of each line, such as "[00:12.34] ", since two runs never share
// their times. The "$1" puts back the line feed matched in front of it.
std::string withoutTimes(const std::string &text)
{
	return std::regex_replace(text, std::regex("(^|\n)\\[[0-9]{2,}:[0-9]{2}\\.[0-9]{2}\\] "), "$1");
}

/* Runs log on its own thread (a hold stays there) with the given hold, from an empty console. */
LogOutcome logged(bool hold, const std::function<void()> &log)
{
	LogOutcome r;
	conInit();
	const u32 before = sysLogEntryGetSequence();
	// The log file goes on growing between runs; the part past this size is what this run wrote.
	const size_t fileBefore = readFile(sysLogGetPath()).size();
	sysLogFlush(); // earlier lines still buffered for standard output are not this run's
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	std::thread([&] {
		const u32 heldBefore = sysLogThreadHeldLines();
		sysLogThreadHold(hold ? 1 : 0);
		log();
		sysLogThreadHold(0);
		r.held = sysLogThreadHeldLines() - heldBefore;
	}).join();
	// Must come before the captures end, or buffered lines would be missing here and turn up in
	// the next run.
	sysLogFlush();
	r.out = withoutTimes(testing::internal::GetCapturedStdout());
	r.err = withoutTimes(testing::internal::GetCapturedStderr());
	r.file = withoutTimes(readFile(sysLogGetPath()).substr(fileBefore));
	for (s32 i = 0; i < sysLogEntryGetCount(); i++) {
		const LogEntry *e = sysLogEntryGet(i);
		// Skips entries from before this run. After a run with more lines than the ring holds,
		// only the last 2048 are left to compare.
		if (e->sequence > before) {
			r.ring.push_back(std::to_string(e->level) + "/" + std::to_string(e->channel) + "/" + e->text);
		}
	}
	for (s32 i = 0; i < CON_ROWS; i++) {
		r.con.emplace_back(conGetRow(i));
	}
	r.conRow = conGetPrintRow();
	r.conCol = conGetPrintCol();
	r.conShown = conGetMsgRows();
	return r;
}

// A block of lines leaves what one "%s" line each would: the same ring entries (level, channel, text cut to the
// ring), file and standard-stream lines, console rows and shown rows, filters and held counts. Only the lock, the
// clock reading and the writes are shared.
TEST_F(SysLog, ABlockOfLinesLogsWhatOneLineAtATimeWould)
{
	std::string many;
	// 2100 lines against 2048 places in the ring, so the block overwrites its own first lines.
	for (int i = 0; i < 2100; i++) {
		many += "MANIFEST:   [" + std::to_string(i) + "] entry\n";
	}
	struct Case {
		const char *what;
		s32 level;
		std::string text;
		u32 mask = 0xFFFF;
		bool verbose = false, hold = false;
	};
	const Case cases[] = {
		{"tags of several channels in a row", LOG_NOTE,
			"NET: one\nNET: two\nNETX three\nMATCH: four\nMATCHSETUP: five\nMANIFEST: six\nMANIFEST-SP: seven\nplain\n"
			"WARNING: NET: in the text\n"},
		{"a last line without its line feed", LOG_NOTE, "TEST: a\nTEST: b"},
		{"empty lines", LOG_NOTE, "\n\nTEST: after two empty lines\n\n"},
		{"a line past the formatting buffer, rows and ring", LOG_NOTE, "TEST: " + std::string(3000, 'z') + "\nTEST: short"},
		{"tabs and carriage returns", LOG_NOTE, "TEST: a\tb\r\nTEST: \tc\r"},
		{"more lines than the ring holds", LOG_NOTE, many},
		{"the channel filter", LOG_NOTE, "NET: kept\nCATALOG: dropped\nuntagged kept\nMANIFEST: dropped\n", LOGCH_NETWORK},
		{"verbose lines while verbose is off", LOG_VERBOSE, "TEST: quiet\nTEST: quieter\n"},
		{"verbose lines while verbose is on", LOG_VERBOSE, "TEST: loud\nNET: louder\n", 0xFFFF, true},
		{"chat", LOG_CHAT, "NET: hello\nNET: again\n"},
		{"shown lines count as shown rows", LOG_NOTE | LOGFLAG_SHOWMSG, "TEST: 1\nTEST: 2\nTEST: 3\nTEST: 4\nTEST: 5\n"},
		{"no console echo", LOG_NOTE | LOGFLAG_NOCON, "TEST: log only\n"},
		{"a held thread", LOG_NOTE, "TEST: held\nTEST: held too\n", 0xFFFF, false, true},
		{"warnings, each its own line", LOG_WARNING, "TEST: w\nTEST: w\nTEST: other\n"},
		{"errors, whatever the hold", LOG_ERROR, "TEST: e1\nTEST: e2", 0xFFFF, false, true},
	};
	for (const Case &c : cases) {
		sysLogSetVerbose(c.verbose ? 1 : 0);
		sysLogSetChannelMask(c.mask);
		const LogOutcome block = logged(c.hold, [&] { sysLogLines(c.level, c.text.c_str()); });
		// The reference run. Warnings and errors get LOGFLAG_NOFOLD here, because a block logs
		// equal warnings as separate lines. The low four bits are the level and the flags lie
		// above them, hence the 0xF mask.
		const LogOutcome lines = logged(c.hold, [&] {
			// Warnings and errors are unfolded.
			const s32 level = (c.level & 0xF) >= LOG_WARNING && (c.level & 0xF) <= LOG_ERROR ? c.level | LOGFLAG_NOFOLD
																							  : c.level;
			std::istringstream in(c.text);
			// getline gives a last line without a line feed, but no extra empty line after a final
			// one; the block has to split its text in the same way.
			for (std::string line; std::getline(in, line);) {
				sysLogPrintf(level, "%s", line.c_str());
			}
		});
		EXPECT_EQ(block.ring, lines.ring) << c.what;
		EXPECT_EQ(block.file, lines.file) << c.what;
		EXPECT_EQ(block.out, lines.out) << c.what;
		EXPECT_EQ(block.err, lines.err) << c.what;
		EXPECT_EQ(block.con, lines.con) << c.what;
		EXPECT_EQ(block.conRow, lines.conRow) << c.what;
		EXPECT_EQ(block.conCol, lines.conCol) << c.what;
		EXPECT_EQ(block.conShown, lines.conShown) << c.what;
		EXPECT_EQ(block.held, lines.held) << c.what;
		// Works because a case uses a single level, so all its lines go to one stream and the
		// other stays empty.
		EXPECT_EQ(block.file, block.out + block.err) << c.what << ": the file has every line the streams have";
	}
	sysLogSetChannelMask(0xFFFF);
	sysLogSetVerbose(0);
	EXPECT_TRUE(logged(false, [] { sysLogLines(LOG_NOTE, ""); }) == logged(false, [] {})) << "an empty block logs nothing";
}

TEST_F(SysLog, RotationKeepsFourOlderFiles)
{
	platMkdir("rot");
	// Each sysLogSetPath starts a new file and moves the older ones up a number. After six runs,
	// run 5 is in the plain file and runs 4 to 1 are in .1 to .4; run 0 has been dropped.
	for (int run = 0; run < 6; run++) {
		sysLogSetPath("rot", "qv-client.log");
		testing::internal::CaptureStdout();
		sysLogPrintf(LOG_NOTE, "run %d", run);
		testing::internal::GetCapturedStdout();
	}
	EXPECT_NE(readFile("rot/qv-client.log").find("run 5"), std::string::npos);
	EXPECT_NE(readFile("rot/qv-client.1.log").find("run 4"), std::string::npos);
	EXPECT_NE(readFile("rot/qv-client.4.log").find("run 1"), std::string::npos);
	EXPECT_EQ(platFileSize("rot/qv-client.5.log"), -1);
	EXPECT_EQ(std::string(sysLogGetPath()), "./rot/qv-client.log");

	// Neither name has an extension in front of which a number could go, and neither file exists;
	// the calls only have to return.
	sysLogRotate("rot", "noext");
	sysLogRotate("rot", ".hidden");
}

TEST(SysArgs, LookupRules)
{
	char a0[] = "prog", a1[] = "--PORTABLE", a2[] = "--profile", a3[] = "0x10", a4[] = "--x", a5[] = "010",
	     a6[] = "--bad", a7[] = "zz", a8[] = "--last";
	char *argv[] = { a0, a1, a2, a3, a4, a5, a6, a7, a8 };
	sysInitArgs(9, argv);
	// Option names are matched without regard to case, and slot 0, the program name, is not
	// searched.
	EXPECT_EQ(sysArgCheck("--portable"), 1);
	EXPECT_EQ(sysArgCheck("prog"), 0);
	// Numbers follow the usual prefixes: 0x10 is 16 and 010 is octal, so 8. Text that is no number
	// gives 0; the default is used only when the option is absent.
	EXPECT_EQ(sysArgGetInt("--profile", -1), 16);
	EXPECT_EQ(sysArgGetInt("--x", -1), 8);
	EXPECT_EQ(sysArgGetInt("--bad", -1), 0);
	EXPECT_EQ(sysArgGetInt("--missing", -1), -1);
	// The last argument has no value after it, so the result is null and nothing past the end of
	// the list is read.
	EXPECT_EQ(sysArgGetString("--last"), nullptr);
	EXPECT_STREQ(sysArgGetString("--bad"), "zz");
	// The list points into this function's arrays, which are gone after it returns.
	sysInitArgs(0, nullptr);
}

TEST(SysPaths, DirectoriesHaveNoTrailingSlash)
{
	char home[1024], exe[1024];
	sysGetHomePath(home, sizeof(home));
	sysGetExecutablePath(exe, sizeof(exe));
	for (const char *p : { home, exe }) {
		size_t n = strlen(p);
		ASSERT_GT(n, 0u);
		EXPECT_NE(p[n - 1], '/');
		EXPECT_EQ(strchr(p, '\\'), nullptr);
	}
}

TEST(SysPaths, APathLongerThanTheBufferGivesTheWorkingFolder)
{
	// SDL builds the per-user folder under XDG_DATA_HOME and creates it.
	// The shared temporary folder: a name of this process's own.
	std::string root = std::string(testing::TempDir()) + "qv_longhome_" + std::to_string(getpid());
	std::string deep = root;
	// Adds 201 characters at a time until the path has at least 1200, too long for the 1025-byte
	// buffer. Each folder name stays at 200, as file systems commonly allow no more than 255.
	while (deep.size() < 1200) {
		deep += "/" + std::string(200, 'd');
	}
	const char *old = getenv("XDG_DATA_HOME");
	// Copied at once, because setenv may make the pointer from getenv invalid.
	std::string saved = old ? old : "";
	setenv("XDG_DATA_HOME", deep.c_str(), 1);
	char home[1025];
	memset(home, 'z', sizeof(home));
	sysGetHomePath(home, sizeof(home));
	EXPECT_STREQ(home, ".");
	// The message gives the full length that was needed, including the program's own folder, and
	// the limit: 1025 bytes less the terminator.
	const std::string want = "SYS: the per-user folder path is " + std::to_string(deep.size() + strlen("/qorvanevell"))
		+ " characters, more than 1024; using the working folder";
	EXPECT_EQ(want, sysLogRingGetLine(sysLogRingGetCount() - 1));
	char roomy[4096];
	// The same setting with enough room gives the whole path, so it was only the buffer size that
	// led to the fallback.
	sysGetHomePath(roomy, sizeof(roomy));
	EXPECT_EQ(std::string(roomy), deep + "/qorvanevell");
	if (old) {
		setenv("XDG_DATA_HOME", saved.c_str(), 1);
	} else {
		unsetenv("XDG_DATA_HOME");
	}
	std::string rm = "rm -rf '" + root + "'";
	EXPECT_EQ(system(rm.c_str()), 0);
}

TEST(SysFatal, LogsAndExitsWithStatusOne)
{
	EXPECT_EXIT(sysFatalError("boom %d", 7), testing::ExitedWithCode(1), "FATAL: boom 7");
}

/* The program's log waits for its base folder: nothing is written in the
 * working folder, and the lines from before reach the file in order. A
 * silenced log (fuzz targets) writes no file and nothing to the streams. */
TEST(SysLogPlace, TheProgramLogGoesIntoTheBaseFolderAndASilencedLogNowhere)
{
	// In this style the child starts the test program anew and runs this test again up to its own
	// death check, so the lines before it, including the clearing of the folders, run in the child
	// too.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	char here[4096];
	ASSERT_NE(nullptr, getcwd(here, sizeof(here)));
	const std::string start = std::string(here) + "/logplace_start", base = std::string(here) + "/logplace_base";
	// Both folders start empty, so a "logs" entry found in the start folder can only come from the
	// child.
	ASSERT_EQ(0, system(("rm -rf '" + start + "' '" + base + "' && mkdir -p '" + start + "' '" + base + "'").c_str()));
	// The exit status tells the failures apart: 2 means the folder could not be entered, 3 that
	// the log was wrong or a "logs" folder appeared in the working folder. The second find starts
	// from the first hit, which is what checks the order.
	EXPECT_EXIT(
		{
			if (chdir(start.c_str()) != 0) {
				exit(2);
			}
			sysLogAwaitBaseDir();
			sysLogPrintf(LOG_NOTE, "TEST: before the base folder");
			sysLogSetBaseDir(base.c_str());
			sysLogPrintf(LOG_NOTE, "TEST: after it");
			const std::string log = readFile(base + "/logs/game client/qv-client.log");
			const size_t first = log.find("] TEST: before the base folder\n");
			const bool ordered = first != std::string::npos && log.find("] TEST: after it\n", first) != std::string::npos;
			exit(ordered && platPathType("logs") == PLAT_PATH_NONE ? 0 : 3);
		},
		::testing::ExitedWithCode(0), "");
	// A silenced log still fills the ring, so the newest entry is the quiet note. The matcher at
	// the end checks that neither line reached the child's standard error.
	EXPECT_EXIT(
		{
			if (chdir(start.c_str()) != 0) {
				exit(2);
			}
			sysLogSilence();
			sysLogPrintf(LOG_WARNING, "TEST: quiet warning");
			sysLogPrintf(LOG_NOTE, "TEST: quiet note");
			sysLogFlush();
			exit(strcmp(newest()->text, "TEST: quiet note") == 0 && platPathType("logs") == PLAT_PATH_NONE ? 0 : 3);
		},
		::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("TEST: quiet")));
}

} // namespace
