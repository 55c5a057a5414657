// The replay theater over files that python3's struct writes and reads
// (theater_files.py beside this file): recording to a file and playing it
// back through the real spectator, playback rates on a clock of the test's
// own, damaged files, refused names, recordings a killed process left, and
// the list. The spectator's calls are watched through the linker's
// wrapping and passed on to the real ones; only a live source, which needs
// a friend's server, is pretended.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "log_fixture.h"
#include "platform.h"
#include "spectator.h"
#include "system.h"
#include "theater.h"

namespace {

// The fake millisecond clock. SetUp installs msClock as the theater's clock and puts this back to
// 100000; after that time moves only where a test adds to it, so intervals come out exact and no
// test sleeps.
u32 s_Ms = 100000;
// Start time the theater stamps into a new recording's header; it comes back as the second number
// of the decoded "H QVTH 1 1767225600 ..." line.
u64 s_Unix = 1767225600;
u32 msClock(void)
{
	return s_Ms;
}
u64 unixClock(void)
{
	return s_Unix;
}

// One snapshot as the spectator was handed it: the fake time of the call, the host handle, the
// count as passed, and copies of the participants so checks can run after playback has ended.
struct Ingest {
	u32 at;
	u32 host;
	s32 count;
	std::vector<spectator_participant_s> parts;
};
std::vector<Ingest> s_Ingests;
s32 s_BeginTheater = 0;
s32 s_Stops = 0;
// While true, spectatorGet answers with s_LiveState, for the theater and for the tests' own calls
// alike. It must be off again before a test looks at the real spectator's source.
bool s_FakeLive = false;
spectator_state_s s_LiveState;

} // namespace

extern "C" {
// With the linker's wrapping, a call to spectatorGet from another object file lands in
// __wrap_spectatorGet, and __real_spectatorGet names the original. C linkage is needed because the
// linker matches the plain symbol names.
const spectator_state_s *__real_spectatorGet(void);
void __real_spectatorBeginTheater(void);
void __real_spectatorStop(void);
void __real_spectatorIngestParticipantSnapshot(const spectator_participant_s *parts, s32 count, u32 hostHandle);

const spectator_state_s *__wrap_spectatorGet(void)
{
	return s_FakeLive ? &s_LiveState : __real_spectatorGet();
}

void __wrap_spectatorBeginTheater(void)
{
	s_BeginTheater++;
	__real_spectatorBeginTheater();
}

void __wrap_spectatorStop(void)
{
	s_Stops++;
	__real_spectatorStop();
}

void __wrap_spectatorIngestParticipantSnapshot(const spectator_participant_s *parts, s32 count, u32 hostHandle)
{
	// Stamped before passing on, so the difference between two entries' times is the playback
	// interval in fake milliseconds.
	Ingest in{ s_Ms, hostHandle, count, {} };
	// The count is kept as passed, but copying stops at SPECTATOR_MAX_PARTICIPANTS, so an
	// oversized count shows up in a check without reading beyond a full participant array.
	for (s32 i = 0; i < count && i < SPECTATOR_MAX_PARTICIPANTS; i++) {
		in.parts.push_back(parts[i]);
	}
	s_Ingests.push_back(in);
	__real_spectatorIngestParticipantSnapshot(parts, count, hostHandle);
}
}

namespace {

// Runs a shell command and returns its standard output. The exit status is dropped, and a failed
// popen gives an empty string; steps whose success matters go through system() and check for 0.
std::string sh(const std::string &cmd)
{
	std::string out;
	FILE *p = popen(cmd.c_str(), "r");
	if (!p) {
		return out;
	}
	char buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), p)) > 0) {
		out.append(buf, n);
	}
	pclose(p);
	return out;
}

// Start of a command line for the python helper, found under QV_SOURCE_DIR, or under the current
// directory when that is unset. Callers append the verb and its arguments.
std::string script()
{
	const char *src = getenv("QV_SOURCE_DIR");
	return std::string(QV_PYTHON3) + " " + (src ? src : ".") + "/tests/port/src/online/theater_files.py";
}

// A final newline adds no empty line, while empty lines in between are kept: "a\n\nb\n" gives "a",
// "", "b", and empty input gives no lines.
std::vector<std::string> splitLines(const std::string &s)
{
	std::vector<std::string> out;
	size_t at = 0;
	while (at < s.size()) {
		const size_t nl = s.find('\n', at);
		out.push_back(s.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
		at = nl == std::string::npos ? s.size() : nl + 1;
	}
	return out;
}

bool exists(const std::string &path)
{
	// A size of 0 counts as existing; only a negative result is taken as absent.
	return platFileSize(path.c_str()) >= 0;
}

// Builds a participant whose fields mostly depend on i, so swapped slots or fields show in a
// comparison. For i = 1 that is team 1, bot 1, score -150, deaths -1. Keep i at 330 or below: 100
// * 331 - 250 = 32850 no longer fits the 16-bit score.
spectator_participant_s participant(s32 i, const char *name)
{
	spectator_participant_s p;
	memset(&p, 0, sizeof(p));
	p.in_use = 1;
	p.team = (u8)(i % 4);
	p.is_bot = (u8)(i & 1);
	p._pad = 0x5a; // never written as it is
	p.score = (s16)(100 * i - 250);
	p.deaths = (s16)-i;
	p.pos[0] = 1.25f * (f32)i;
	p.pos[1] = -3.5f;
	// Still exact in a 32-bit float for the small i used here, so neighbours stay distinct and
	// storing with less precision would be noticed.
	p.pos[2] = 1e6f + (f32)i;
	p.angle_theta = 0.125f * (f32)i;
	p.angle_verta = -1.0f;
	p.weapon_runtime_idx = 0x01020304u + (u32)i;
	snprintf(p.name, sizeof(p.name), "%s", name);
	return p;
}

// The float's bit pattern, for exact comparison: 0.0 and -0.0 differ, and nothing is lost by
// printing decimals. memcpy avoids the aliasing rules a pointer cast would break.
u32 bits(f32 f)
{
	u32 b;
	memcpy(&b, &f, 4);
	return b;
}

/* The line theater_files.py prints for a participant as the file keeps it. */
std::string partLine(const spectator_participant_s &p)
{
	// Copying 31 bytes into a zeroed buffer leaves the last byte 0, so the expected name is cut
	// the way the file must cut it.
	char name[32] = {};
	memcpy(name, p.name, 31);
	std::string hex;
	for (int i = 0; i < 32; i++) {
		char h[3];
		// The cast keeps a character above 0x7f from being sign-extended into more than two hex
		// digits.
		snprintf(h, sizeof(h), "%02x", (u8)name[i]);
		hex += h;
	}
	char line[320];
	// The fixed 1 and 0 are in_use and _pad: only slots in use are expected in the file, and the
	// pad must come out as 0 although participant() sets it to 0x5a.
	snprintf(line, sizeof(line), "P 1 %u %u 0 %d %d %08x %08x %08x %08x %08x %u %s", p.team, p.is_bot, p.score,
		p.deaths, bits(p.pos[0]), bits(p.pos[1]), bits(p.pos[2]), bits(p.angle_theta), bits(p.angle_verta),
		p.weapon_runtime_idx, hex.c_str());
	return line;
}

// Compares what a recording must preserve. _pad is left out, since it goes in as 0x5a and comes
// back as 0; the round-trip test checks it separately.
bool sameParticipant(const spectator_participant_s &a, const spectator_participant_s &b)
{
	return a.in_use == b.in_use && a.team == b.team && a.is_bot == b.is_bot && a.score == b.score
		&& a.deaths == b.deaths && bits(a.pos[0]) == bits(b.pos[0]) && bits(a.pos[1]) == bits(b.pos[1])
		&& bits(a.pos[2]) == bits(b.pos[2]) && bits(a.angle_theta) == bits(b.angle_theta)
		&& bits(a.angle_verta) == bits(b.angle_verta) && a.weapon_runtime_idx == b.weapon_runtime_idx
		&& strncmp(a.name, b.name, 32) == 0;
}

class Theater : public ::testing::Test {
protected:
	std::string home;

	// Gives each test an empty data folder and an idle theater and spectator. The folder is "xdg"
	// in the working directory, so two of these tests must not run there at the same time.
	void SetUp() override
	{
		char cwd[4096];
		ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
		ASSERT_EQ(0, system("rm -rf xdg && mkdir -p xdg"));
		// Set before the theater is asked for its folder, and absolute so that it doesn't depend
		// on the working directory.
		setenv("XDG_DATA_HOME", (std::string(cwd) + "/xdg").c_str(), 1);
		theaterResetForTest();
		spectatorInit();
		spectatorStop();
		g_TheaterMsClock = msClock;
		g_TheaterUnixClock = unixClock;
		s_Ms = 100000;
		s_Ingests.clear();
		// Cleared after the spectatorStop() above, because that call goes through the wrapper and
		// counts as a stop.
		s_BeginTheater = s_Stops = 0;
		s_FakeLive = false;
		memset(&s_LiveState, 0, sizeof(s_LiveState));
		s_LiveState.source = SPECTATOR_SOURCE_LIVE;
		s_LiveState.host_handle = 0xC0FFEE01u;
		home = theaterDir();
		ASSERT_EQ(1, platIsDir(home.c_str())) << home;
	}

	void TearDown() override
	{
		theaterResetForTest();
		spectatorStop();
	}

	std::string path(const std::string &name) const { return home + "/" + name; }

	// Has the helper write one of its prepared files, picked by kase. The path sits in single
	// quotes, so the name must not contain one. A failed ASSERT here leaves only this function,
	// not the calling test.
	void write(const std::string &name, const char *kase)
	{
		ASSERT_EQ(0, system((script() + " write '" + path(name) + "' " + kase).c_str())) << kase;
	}

	// The file as the helper reads it, one line per header, record and participant; the expected
	// lists end in "DONE".
	std::vector<std::string> decode(const std::string &name) { return splitLines(sh(script() + " read '" + path(name) + "'")); }

	/* Ticks every millisecond until playback ends (at most limitMs). */
	void playOut(u32 limitMs = 20000)
	{
		// The limit keeps a replay that never ends from hanging the test; the callers' checks of
		// theaterIsReplaying() then fail instead. Time moves before each tick, so a record due 100
		// ms after the last arrives exactly 100 ms later.
		for (u32 i = 0; i < limitMs && theaterIsReplaying(); i++) {
			s_Ms++;
			theaterTick();
		}
	}
};

// [SECTION] record, file, play

TEST_F(Theater, RecordingWritesEachLiveSnapshotOnceAndPlaysItBackAsRecorded)
{
	LogMark log;
	s_FakeLive = true;
	s_Unix = 1767225600;
	ASSERT_EQ(0, theaterStartRecording("m.qvth"));
	EXPECT_EQ(1, theaterIsRecording());
	EXPECT_EQ(1u, log.count("THEATER: recording started -> "));
	EXPECT_TRUE(exists(path("m.qvth.part")));
	EXPECT_FALSE(exists(path("m.qvth"))) << "only the finished recording carries the name";

	// Five snapshots 100 ms apart, one more only 40 ms after the third
	// (dropped: ten a second at most); slots not in use are left out (the
	// last has none: a frame of no participants) and a long name is cut
	// to 31 characters.
	std::vector<std::vector<spectator_participant_s>> sent;
	for (s32 f = 0; f < 5; f++) {
		std::vector<spectator_participant_s> parts;
		// With the in_use rule below, the five frames hold 3, 16, 2, 3 and 0 participants: a full
		// one, one with a gap in the middle and an empty one among them.
		const s32 n = f == 1 ? 16 : f == 4 ? 2 : 3;
		for (s32 i = 0; i < n; i++) {
			// f * 16 + i gives each slot of each frame its own number, so a participant from the
			// wrong frame can't pass for the right one.
			parts.push_back(participant(f * 16 + i, i == 2 ? "a-name-of-forty-characters-long-really-yes" : "Rook"));
			parts.back().in_use = f == 4 || (f == 2 && i == 1) ? 0 : 1;
		}
		theaterRecordSnapshot(parts.data(), (s32)parts.size());
		if (f == 2) {
			s_Ms += 40;
			theaterRecordSnapshot(parts.data(), (s32)parts.size());
			// 40 + 60 puts the fourth snapshot 100 ms after the third. The limit must count from
			// the last snapshot kept: counted from the dropped one, the fourth would be only 60 ms
			// later and be lost too.
			s_Ms += 60;
		} else {
			s_Ms += 100;
		}
		sent.push_back(parts);
	}
	theaterStopRecording();
	EXPECT_EQ(0, theaterIsRecording());
	EXPECT_EQ(1u, log.count("THEATER: recording stopped ")) << "frames=5";
	EXPECT_EQ(1u, log.count("(frames=5)"));
	EXPECT_FALSE(exists(path("m.qvth.part")));

	// Format version 1, start time, 5 frames, fan-out 10.
	std::vector<std::string> expect = { "H QVTH 1 1767225600 5 10 0" };
	for (size_t f = 0; f < sent.size(); f++) {
		std::vector<std::string> lines;
		for (const auto &p : sent[f]) {
			if (p.in_use) {
				lines.push_back(partLine(p));
			}
		}
		char head[96];
		// A state record's length is 9 bytes plus 64 per participant: 201 for three, 1033 for
		// sixteen, 9 for none. The host handle, the frame index from 0 and the participant count
		// follow.
		snprintf(head, sizeof(head), "S %zu %u %zu %zu", 9 + 64 * lines.size(), 0xC0FFEE01u, f, lines.size());
		expect.push_back(head);
		expect.insert(expect.end(), lines.begin(), lines.end());
	}
	// The end record: kind 2 with no payload.
	expect.push_back("K 2 0");
	expect.push_back("DONE");
	EXPECT_EQ(expect, decode("m.qvth"));

	// Back through the real spectator, one record each 100 ms.
	s_FakeLive = false;
	ASSERT_EQ(0, theaterStartReplay("m.qvth"));
	EXPECT_EQ(1, theaterIsReplaying());
	EXPECT_EQ(1, s_BeginTheater);
	EXPECT_EQ(SPECTATOR_SOURCE_THEATER, spectatorGet()->source);
	EXPECT_EQ(1u, log.count("THEATER: replay opened "));
	EXPECT_EQ(1u, log.count("(frames=5, fanout=10 Hz)"));
	// The clock hasn't moved since the start, so this shows that the first record is due at once.
	theaterTick();
	ASSERT_EQ(1u, s_Ingests.size());
	const spectator_state_s *st = spectatorGet();
	EXPECT_EQ(0, st->late_join_pending) << "the first record was taken";
	EXPECT_STREQ("Rook", st->participants[0].name);
	EXPECT_EQ(0, st->participants[3].in_use);
	playOut();
	EXPECT_EQ(0, theaterIsReplaying());
	EXPECT_EQ(SPECTATOR_SOURCE_NONE, spectatorGet()->source);
	EXPECT_EQ(1u, log.count("THEATER: replay end-of-file "));
	ASSERT_EQ(sent.size(), s_Ingests.size());
	for (size_t f = 0; f < sent.size(); f++) {
		// Builds what should come back: only slots in use, closed up. In frame 2 slot 1 is unused,
		// so the participant from slot 2 returns at index 1.
		std::vector<spectator_participant_s> kept;
		for (auto p : sent[f]) {
			if (p.in_use) {
				p._pad = 0;
				p.name[31] = '\0';
				kept.push_back(p);
			}
		}
		EXPECT_EQ(0xC0FFEE01u, s_Ingests[f].host);
		ASSERT_EQ(kept.size(), (size_t)s_Ingests[f].count) << f;
		for (size_t i = 0; i < kept.size(); i++) {
			EXPECT_TRUE(sameParticipant(kept[i], s_Ingests[f].parts[i])) << f << "/" << i;
			EXPECT_EQ(0, s_Ingests[f].parts[i]._pad);
		}
		if (f > 0) {
			EXPECT_EQ(100u, s_Ingests[f].at - s_Ingests[f - 1].at);
		}
	}
	EXPECT_EQ(std::string("a-name-of-forty-characters-long"), s_Ingests[0].parts[2].name);
}

TEST_F(Theater, RecordingWritesNothingButTheFrameOfEveryLiveSnapshot)
{
	// Not spectating live: the header, then at stop the end record and frame count 0.
	ASSERT_EQ(0, theaterStartRecording(nullptr));
	spectator_participant_s one = participant(1, "x");
	for (int i = 0; i < 5; i++) {
		theaterRecordSnapshot(&one, 1);
		s_Ms += 100;
		theaterTick();
	}
	theaterStopRecording();
	EXPECT_EQ((std::vector<std::string>{ "H QVTH 1 1767225600 0 10 0", "K 2 0", "DONE" }), decode("untitled.qvth"));

	// A second recording while one runs is refused and the first file is untouched.
	s_FakeLive = true;
	ASSERT_EQ(0, theaterStartRecording("first.qvth"));
	theaterRecordSnapshot(&one, 1);
	LogMark log;
	// Refused under a new name and under the running recording's own, which would otherwise cut
	// off its file.
	EXPECT_EQ(-1, theaterStartRecording("second.qvth"));
	EXPECT_EQ(-1, theaterStartRecording("first.qvth"));
	EXPECT_EQ(2u, log.count("THEATER: already recording "));
	EXPECT_FALSE(exists(path("second.qvth.part")));
	s_Ms += 100;
	theaterRecordSnapshot(&one, 1);
	theaterStopRecording();
	const auto lines = decode("first.qvth");
	// Header, two state records with one participant line each, end record and "DONE". lines[3] is
	// the second state record: 73 = 9 + 64 bytes, host 0xC0FFEE01 in decimal, index 1, so the
	// refused starts left no gap in the numbering.
	ASSERT_EQ(7u, lines.size());
	EXPECT_EQ("H QVTH 1 1767225600 2 10 0", lines[0]);
	EXPECT_EQ("S 73 3237998081 1 1", lines[3]);
}

// [SECTION] playback

TEST_F(Theater, PlaybackKeepsTheFileRate)
{
	// The interval is 1000 / fanout in whole milliseconds: 3 gives 333 and 2000 gives 0. A fan-out
	// of 0 plays as 10.
	const struct {
		u32 fanout;
		u32 interval;
	} cases[] = { { 0, 100 }, { 3, 333 }, { 10, 100 }, { 25, 40 }, { 2000, 0 } };
	for (const auto &c : cases) {
		// "four" with the fan-out patched in by python.
		write("r.qvth", "four");
		char cmd[512];
		// Byte 20 is the fan-out: magic (4), version (4), start time (8) and frame count (4) come
		// before it, little-endian.
		snprintf(cmd, sizeof(cmd),
			"%s -c \"import struct,sys; p=sys.argv[1]; d=bytearray(open(p,'rb').read()); struct.pack_into('<I', d, 20, %u); open(p,'wb').write(d)\" '%s'",
			QV_PYTHON3, c.fanout, path("r.qvth").c_str());
		ASSERT_EQ(0, system(cmd));
		s_Ingests.clear();
		LogMark log;
		ASSERT_EQ(0, theaterStartReplay("r.qvth")) << c.fanout;
		char opened[64];
		snprintf(opened, sizeof(opened), "fanout=%u Hz)", c.fanout ? c.fanout : 10);
		EXPECT_EQ(1u, log.count(opened));
		// Ticks before moving the clock, so the first record falls at t = 0. At the slowest rate
		// the fourth comes 3 * 333 = 999 ms later, well inside the 3000.
		for (u32 t = 0; t < 3000 && theaterIsReplaying(); t++) {
			theaterTick();
			s_Ms++;
		}
		EXPECT_EQ(0, theaterIsReplaying());
		ASSERT_EQ(4u, s_Ingests.size()) << c.fanout;
		for (size_t i = 1; i < 4; i++) {
			// An interval of 0 still hands over only one record per tick, hence 1 ms apart here.
			EXPECT_EQ(c.interval ? c.interval : 1, s_Ingests[i].at - s_Ingests[i - 1].at) << c.fanout;
			EXPECT_EQ(0xA11CE5u, s_Ingests[i].host);
		}
	}
}

TEST_F(Theater, DamagedFilesStopAtTheFirstBadRecord)
{
	// Whole records before the damage still reach the spectator. A small record of unknown kind is
	// skipped, but one of 70000 bytes or one running past the end counts as damage. State lengths
	// must fit their count: 1097 = 9 + 64 * 17 is one participant too many, and 74 is no 9 + 64 *
	// n. A bad header fails the start itself.
	const struct {
		const char *kase;
		s32 start;         /* theaterStartReplay's result */
		size_t ingests;    /* snapshots handed to the spectator */
		const char *line;  /* a log line it gives */
	} cases[] = {
		{ "good", 0, 3, "THEATER: replay end-of-file " },
		{ "no_end", 0, 2, "THEATER: replay end-of-file " },
		{ "end_then_more", 0, 1, "THEATER: replay end-of-file " },
		{ "cut_record", 0, 2, "THEATER: damaged record in " },
		{ "cut_length", 0, 1, "THEATER: damaged record in " },
		{ "kind5", 0, 2, "THEATER: replay end-of-file " },
		{ "kind5_big", 0, 1, "(kind=5 length=70000" },
		{ "kind5_past_end", 0, 1, "(kind=5 length=4096" },
		{ "count17", 0, 1, "(kind=0 length=1097" },
		{ "count_mismatch", 0, 0, "(kind=0 length=137" },
		{ "length_huge", 0, 0, "(kind=0 length=4294967295" },
		{ "length_odd", 0, 0, "(kind=0 length=74" },
		{ "cut_header", -1, 0, "THEATER: cut header in " },
		{ "magic_only", -1, 0, "THEATER: cut header in " },
		{ "empty", -1, 0, "THEATER: bad magic in " },
		{ "bad_magic", -1, 0, "THEATER: bad magic in " },
		{ "version2", -1, 0, "THEATER: unsupported version 2 in " },
	};
	for (const auto &c : cases) {
		write("d.qvth", c.kase);
		s_Ingests.clear();
		s_BeginTheater = 0;
		LogMark log;
		EXPECT_EQ(c.start, theaterStartReplay("d.qvth")) << c.kase;
		// The header has to be accepted before the spectator is switched over, so a refused file
		// never touches it.
		EXPECT_EQ(c.start == 0 ? 1 : 0, s_BeginTheater) << c.kase;
		playOut();
		EXPECT_EQ(0, theaterIsReplaying()) << c.kase;
		EXPECT_EQ(c.ingests, s_Ingests.size()) << c.kase;
		EXPECT_EQ(1u, log.count(c.line)) << c.kase;
		EXPECT_EQ(SPECTATOR_SOURCE_NONE, spectatorGet()->source) << c.kase;
	}

	// A record of another kind costs one tick: the next state frame comes a tick later.
	write("d.qvth", "kind5");
	s_Ingests.clear();
	ASSERT_EQ(0, theaterStartReplay("d.qvth"));
	playOut();
	ASSERT_EQ(2u, s_Ingests.size());
	// One 100 ms step goes to the skipped record and one to the frame after it.
	EXPECT_EQ(200u, s_Ingests[1].at - s_Ingests[0].at);

	// A name of 32 characters without its NUL keeps 31.
	write("d.qvth", "full_name");
	s_Ingests.clear();
	ASSERT_EQ(0, theaterStartReplay("d.qvth"));
	playOut();
	ASSERT_EQ(1u, s_Ingests.size());
	EXPECT_EQ(std::string(31, 'N'), s_Ingests[0].parts[0].name);

	// A second start while one plays fails and leaves the first playing.
	write("d.qvth", "good");
	ASSERT_EQ(0, theaterStartReplay("d.qvth"));
	EXPECT_EQ(-1, theaterStartReplay("d.qvth"));
	EXPECT_EQ(1, theaterIsReplaying());
	s_Stops = 0;
	theaterStopReplay();
	EXPECT_EQ(0, theaterIsReplaying());
	EXPECT_EQ(1, s_Stops);
	EXPECT_EQ(-1, theaterStartReplay("absent.qvth"));

	// Spectating stopped elsewhere (the overlay) ends the replay at the next
	// tick, so another can start; live spectating begun meanwhile is never fed.
	for (const bool live : { false, true }) {
		ASSERT_EQ(0, theaterStartReplay("d.qvth"));
		theaterTick();
		s_Ingests.clear();
		// Calls the original directly, so the theater gets no notice and has to find out from the
		// spectator's source at its next tick.
		__real_spectatorStop();
		s_FakeLive = live;
		LogMark log;
		// Far enough that the next record is due: the empty s_Ingests shows that the source is
		// checked before anything is fed.
		s_Ms += 1000;
		theaterTick();
		s_FakeLive = false;
		EXPECT_EQ(0, theaterIsReplaying()) << live;
		EXPECT_TRUE(s_Ingests.empty()) << live;
		EXPECT_EQ(1u, log.count("THEATER: replay stopped ")) << live;
	}
	ASSERT_EQ(0, theaterStartReplay("d.qvth"));
	theaterStopReplay();
}

// [SECTION] names

TEST_F(Theater, NamesAreOneFileEndingQvth)
{
	// Covers path separators of both kinds, a drive prefix, a leading "$", a control character,
	// wrong endings and a bare ".qvth" with nothing before it.
	const char *refused[] = {
		"", "../up.qvth", "a/b.qvth", "/abs.qvth", "sub/", "x.txt", "x.qvth.part", ".qvth", "$x.qvth", "a\\b.qvth",
		"tab\there.qvth", "..", "C:x.qvth",
	};
	const std::string tooLong = std::string(91, 'n') + ".qvth"; // 96 characters
	std::vector<const char *> names(std::begin(refused), std::end(refused));
	names.push_back(tooLong.c_str());
	for (const char *name : names) {
		LogMark log;
		EXPECT_EQ(0, theaterNameValid(name)) << name;
		EXPECT_EQ(-1, theaterStartRecording(name)) << name;
		EXPECT_EQ(0, theaterIsRecording()) << name;
		EXPECT_EQ(1u, log.count("THEATER: cannot record to ")) << name;
		EXPECT_EQ(-1, theaterStartReplay(name)) << name;
		EXPECT_EQ(0u, log.count("\t")) << "no control characters in the log";
	}
	EXPECT_FALSE(exists(home + "/../up.qvth.part"));
	// ls -A lists dot files too, so a stray ".qvth.part" would show.
	EXPECT_EQ("", sh("ls -A '" + home + "'")) << "nothing was made";
	// The ending matches in either case, and spaces, parentheses and further dots are allowed.
	for (const char *name : { "m.qvth", "My Match (2).QVTH", "x.y.qvth" }) {
		EXPECT_EQ(1, theaterNameValid(name)) << name;
	}
	// 90 + 5 = 95 characters is the longest name accepted.
	EXPECT_EQ(1, theaterNameValid((std::string(90, 'n') + ".qvth").c_str()));
}

// [SECTION] what a killed process left

TEST_F(Theater, StartTakesInAWholeLeftoverAndRemovesACutOne)
{
	write("kept.qvth.part", "part_whole");
	write("cut.qvth.part", "part_cut");
	write(".qvth.part", "part_whole"); // no name left once ".part" goes
	write("over.qvth", "bad_magic");
	write("over.qvth.part", "part_whole");
	LogMark log;
	theaterInit();
	// Recovered are "kept" and "over". Removed are "cut" and the nameless one, which is whole but
	// would end up as the refused name ".qvth".
	EXPECT_EQ(2u, log.count("THEATER: recovered the cut recording "));
	EXPECT_EQ(2u, log.count("THEATER: removed the unfinished recording "));
	EXPECT_EQ("kept.qvth\nover.qvth\n", sh("ls -A '" + home + "' | LC_ALL=C sort"));
	EXPECT_FALSE(exists(path("cut.qvth")));
	EXPECT_FALSE(exists(path("cut.qvth.part")));
	EXPECT_FALSE(exists(path(".qvth.part")));
	EXPECT_FALSE(exists(path("kept.qvth.part")));

	// It plays its two whole frames and stops at the half one.
	ASSERT_EQ(0, theaterStartReplay("kept.qvth"));
	// The leftover's header still says 0 frames, as the count is only filled in when a recording
	// stops. Playback goes by the records and still finds both.
	EXPECT_EQ(1u, log.count("(frames=0, fanout=10 Hz)"));
	playOut();
	EXPECT_EQ(2u, s_Ingests.size());
	EXPECT_EQ(1u, log.count("THEATER: damaged record in "));
	// The old over.qvth had a bad magic and could not start, so a 0 here proves the replacement.
	ASSERT_EQ(0, theaterStartReplay("over.qvth")) << "the newer recording replaced the old file";
	theaterStopReplay();

	// A recording running when the services come online again is finished, not lost.
	s_FakeLive = true;
	ASSERT_EQ(0, theaterStartRecording("live.qvth"));
	spectator_participant_s one = participant(3, "y");
	theaterRecordSnapshot(&one, 1);
	theaterInit();
	EXPECT_EQ(0, theaterIsRecording());
	const auto lines = decode("live.qvth");
	ASSERT_FALSE(lines.empty());
	// A frame count of 1 shows the recording was closed as by a normal stop; a recovered leftover
	// would still say 0.
	EXPECT_EQ("H QVTH 1 1767225600 1 10 0", lines[0]);
}

// [SECTION] list

TEST_F(Theater, ListIsSortedByNameAndShowsEveryReadableHeader)
{
	// Four of these belong in the list. The bad magic, the cut header, the other endings and the
	// folder named like a replay stay out, while version 2 is listed because its header can be
	// read.
	write("b.qvth", "good");
	write("a.qvth", "four");
	write("Z.qvth", "no_end");
	write("v2.qvth", "version2");
	write("bad.qvth", "bad_magic");
	write("short.qvth", "cut_header");
	write("notes.txt", "good");
	write("late.qvth.part", "good");
	ASSERT_EQ(0, platMkdir(path("dir.qvth").c_str()));
	const s32 n = theaterRefreshList();
	ASSERT_EQ(4, n);
	// Byte order, so "Z" comes before "a". "no_end" shows 0 because the count is taken from the
	// header, not from the records.
	const char *order[] = { "Z.qvth", "a.qvth", "b.qvth", "v2.qvth" };
	const u32 frames[] = { 0, 4, 3, 1 };
	for (s32 i = 0; i < n; i++) {
		const theater_replay_entry_t *e = theaterListAt(i);
		ASSERT_NE(nullptr, e);
		EXPECT_STREQ(order[i], e->filename);
		EXPECT_EQ(frames[i], e->frame_count) << order[i];
		EXPECT_EQ(1700000000u, e->start_time_unix);
		EXPECT_EQ((u32)platFileSize(path(order[i]).c_str()), e->size_bytes) << order[i];
	}
	EXPECT_EQ(nullptr, theaterListAt(n));
	EXPECT_EQ(nullptr, theaterListAt(-1));
	LogMark log;
	EXPECT_EQ(-1, theaterStartReplay("v2.qvth")) << "listed, yet not played";
	EXPECT_EQ(1u, log.count("THEATER: unsupported version 2 in "));

	// Forty files: the first 32 by name.
	std::string cut, good;
	// Names are handed over from 39 down to 0, so creation order can't pass for sorted order. Each
	// good file sorts right after an unreadable one: "m00.qvth", then "m00.qvthx.qvth".
	for (int i = 0; i < 40; i++) {
		char name[32];
		snprintf(name, sizeof(name), "m%02d.qvth", 39 - i);
		cut += std::string(" ") + name;
		good += std::string(" ") + name + "x.qvth";
	}
	ASSERT_EQ(0, system((script() + " many '" + home + "' magic_only" + cut).c_str()));
	ASSERT_EQ(0, system((script() + " many '" + home + "' good" + good).c_str()));
	ASSERT_EQ(THEATER_MAX_LIST, theaterRefreshList());
	EXPECT_STREQ("Z.qvth", theaterListAt(0)->filename);
	EXPECT_STREQ("m00.qvthx.qvth", theaterListAt(3)->filename);
	// Z, a and b take the first three places, so the last one, 31, holds number 31 - 3 = 28. The
	// unreadable files use up no places, and "v2.qvth" drops off the end.
	EXPECT_STREQ("m28.qvthx.qvth", theaterListAt(31)->filename);

	// Without the folder the list is empty.
	ASSERT_EQ(0, system(("rm -rf '" + home + "'").c_str()));
	// The refresh must also clear the 32 entries of the previous list, not just report 0.
	EXPECT_EQ(0, theaterRefreshList());
	EXPECT_EQ(nullptr, theaterListAt(0));
}

} // namespace
