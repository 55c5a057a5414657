// Boot progress: the phase table and its settings, the overall estimate
// from completed phases, counts and elapsed time, the re-learned weights
// and the telemetry lines, and consistent snapshots under concurrent
// writers. The clock is a hand-moved millisecond counter.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bootprogress.h"
#include "boot/bootprogress_internal.h"
#include "config.h"
#include "log_fixture.h"

namespace {

// Atomic because the boot code may read the clock on the threads that tests start, and the
// side-phase test also moves it from such a thread.
std::atomic<u64> s_NowMs{1000};
u64 fakeClock(void)
{
	return s_NowMs.load();
}

struct PhaseRow {
	boot_phase_t phase;
	const char *key;
	const char *label;
	f32 weight;
};

// Serves twice: as the expected phase table, and as the weights that SetUp writes back before a
// test. The weights sum to 1.02, not 1, which the clamping case of the estimates relies on.
const PhaseRow kPhases[] = {
	{ BOOT_PHASE_EXTRACT_FILES, "extract_files", "Extracting ROM files", 0.20f },
	{ BOOT_PHASE_VERIFY_FILES, "verify_files", "Verifying assets", 0.30f },
	{ BOOT_PHASE_EXTRACT_SEGS, "extract_segs", "Extracting ROM segments", 0.02f },
	{ BOOT_PHASE_VERIFY_SEGS, "verify_segs", "Verifying segments", 0.03f },
	{ BOOT_PHASE_RELEASE_ROM, "release_rom", "Releasing ROM mapping", 0.01f },
	{ BOOT_PHASE_CATALOG_INIT, "catalog_init", "Building catalog", 0.04f },
	{ BOOT_PHASE_WALKER, "walker", "Scanning per-asset content", 0.05f },
	{ BOOT_PHASE_EMIT_WPN, "emit_wpn", "Extracting weapons", 0.03f },
	{ BOOT_PHASE_EMIT_MESH, "emit_mesh", "Extracting meshes", 0.04f },
	{ BOOT_PHASE_EMIT_ANIM, "emit_anim", "Extracting weapon animations", 0.02f },
	{ BOOT_PHASE_EMIT_HEAD, "emit_head", "Extracting heads", 0.03f },
	{ BOOT_PHASE_EMIT_BODY, "emit_body", "Extracting bodies", 0.03f },
	{ BOOT_PHASE_EMIT_ARENA, "emit_arena", "Extracting arenas", 0.02f },
	{ BOOT_PHASE_EMIT_ANIMCHR, "emit_animchr", "Extracting character animations", 0.04f },
	{ BOOT_PHASE_EMIT_SFX, "emit_sfx", "Extracting audio (SFX)", 0.03f },
	{ BOOT_PHASE_EMIT_VOICE, "emit_voice", "Extracting audio (voice)", 0.03f },
	{ BOOT_PHASE_EMIT_SONG, "emit_song", "Extracting audio (music)", 0.03f },
	{ BOOT_PHASE_EMIT_FONT, "emit_font", "Extracting fonts", 0.01f },
	{ BOOT_PHASE_EMIT_LANG, "emit_lang", "Extracting languages", 0.01f },
	{ BOOT_PHASE_EMIT_UI, "emit_ui", "Extracting UI textures", 0.01f },
	{ BOOT_PHASE_EMIT_TEXTURE, "emit_texture", "Extracting textures", 0.01f },
	{ BOOT_PHASE_EMIT_META, "emit_meta", "Extracting metadata assets", 0.01f },
	{ BOOT_PHASE_BUILD_CACHES, "build_caches", "Building runtime caches", 0.02f },
	{ BOOT_PHASE_READY, "ready", "Ready", 0.00f },
};

class BootProgress : public ::testing::Test {
protected:
	// The fake clock goes in before bootProgressInit, so that the record does not start on real
	// time, and the tick returns to 1000 because earlier tests moved it.
	void SetUp() override
	{
		bootProgressSetClockForTests(fakeClock);
		s_NowMs = 1000;
		bootProgressInit();
		// Earlier boots in this process may have re-learned the weights.
		for (const PhaseRow &r : kPhases) {
			char key[64], value[32];
			snprintf(key, sizeof(key), "Boot.Weight.%s", r.key);
			snprintf(value, sizeof(value), "%f", r.weight);
			// The weights are settings and outlive the boot record, so bootProgressInit does not
			// bring them back. A test that measures phase times and then completes the boot would
			// otherwise change the estimates of those after it.
			configSetFromString(key, value);
		}
		configSetFromString("Boot.Telemetry", "0");
	}
	void TearDown() override
	{
		bootProgressShutdown();
		bootProgressSetClockForTests(nullptr);
	}

	static boot_progress_snapshot_t snap()
	{
		boot_progress_snapshot_t s;
		bootProgressSnapshot(&s);
		return s;
	}

	// Runs a phase from now for ms milliseconds.
	static void timedPhase(boot_phase_t phase, u64 ms)
	{
		bootProgressBeginPhase(phase);
		// With ms = 0 the phase begins and ends on the same tick. It then counts as done with its
		// full weight but has no measured time.
		s_NowMs += ms;
		bootProgressEndPhase();
	}
};

TEST_F(BootProgress, PhaseTableAndWeightSettings)
{
	// Stops the test when a phase is added without a row here, before the comparisons run on an
	// incomplete table.
	ASSERT_EQ((size_t)BOOT_PHASE_COUNT, sizeof(kPhases) / sizeof(kPhases[0]));
	for (const PhaseRow &r : kPhases) {
		EXPECT_STREQ(r.label, bootProgressGetPhaseLabel(r.phase));
		EXPECT_STREQ(r.key, bootProgressGetPhaseKey(r.phase));
		char key[64];
		snprintf(key, sizeof(key), "Boot.Weight.%s", r.key);
		const configentry *e = configFind(key);
		ASSERT_NE(nullptr, e) << key;
		EXPECT_EQ(CFG_F32, e->type);
		EXPECT_EQ(0.0f, e->min_f32);
		EXPECT_EQ(1.0f, e->max_f32);
		// SetUp wrote this weight as text, so the value behind the pointer has been through the
		// settings parser. Six decimals are enough to get the same float back.
		EXPECT_FLOAT_EQ(r.weight, *(const f32 *)e->ptr) << key;
	}
	const configentry *t = configFind("Boot.Telemetry");
	ASSERT_NE(nullptr, t);
	EXPECT_EQ(CFG_S32, t->type);
	EXPECT_EQ(1, t->max_s32);
	// The count itself is not a phase. Its label is an empty string and not null, so it can be
	// printed as it is.
	EXPECT_STREQ("", bootProgressGetPhaseLabel(BOOT_PHASE_COUNT));
}

TEST_F(BootProgress, FreshSnapshotShowsTheFirstPhaseAtZero)
{
	boot_progress_snapshot_t s = snap();
	EXPECT_EQ(1, s.active);
	EXPECT_EQ(0, s.complete);
	EXPECT_EQ(BOOT_PHASE_EXTRACT_FILES, s.current_phase);
	EXPECT_STREQ("Extracting ROM files", s.phase_label);
	EXPECT_STREQ("", s.status_label);
	EXPECT_EQ(0.0f, s.overall_progress);
	EXPECT_EQ(0, bootProgressIsComplete());
}

// The estimate is the weight of the finished phases plus a share of the running one, clamped to 1.
// That share is the larger of the count share and the time share. For extract_files the expected
// time works out at 750 ms: 600 ms gives 0.8, which beats 1 of 10 by count, while after 100 ms a
// count of 9 of 10 wins. Time alone stops at 0.985, but counts can reach 1.
TEST_F(BootProgress, OverallEstimates)
{
	struct Case {
		const char *what;
		std::vector<boot_phase_t> done;
		boot_phase_t running; // BOOT_PHASE_COUNT: none
		s32 value, total;
		u64 runMs;
		f32 expected;
	};
	const Case cases[] = {
		{ "nothing yet", {}, BOOT_PHASE_COUNT, 0, 0, 0, 0.0f },
		{ "half the counts", {}, BOOT_PHASE_EXTRACT_FILES, 5, 10, 0, 0.5f * 0.20f },
		{ "half the expected time", {}, BOOT_PHASE_EXTRACT_FILES, 0, 0, 375, 0.5f * 0.20f },
		{ "time never finishes a phase", {}, BOOT_PHASE_EXTRACT_FILES, 0, 0, 10000, 0.985f * 0.20f },
		{ "counts ahead of time", {}, BOOT_PHASE_EXTRACT_FILES, 9, 10, 100, 0.9f * 0.20f },
		{ "time ahead of counts", {}, BOOT_PHASE_EXTRACT_FILES, 1, 10, 600, 0.8f * 0.20f },
		{ "counts past the total", {}, BOOT_PHASE_EXTRACT_FILES, 15, 10, 0, 0.20f },
		{ "negative counts", {}, BOOT_PHASE_EXTRACT_FILES, -5, 10, 0, 0.0f },
		{ "no total", {}, BOOT_PHASE_EXTRACT_FILES, 5, 0, 0, 0.0f },
		{ "done phases plus a running one", { BOOT_PHASE_EXTRACT_FILES, BOOT_PHASE_VERIFY_FILES },
				BOOT_PHASE_VERIFY_SEGS, 0, 0, 40, 0.20f + 0.30f + 0.5f * 0.03f },
		{ "done phases in any order", { BOOT_PHASE_EMIT_META, BOOT_PHASE_WALKER, BOOT_PHASE_EMIT_WPN },
				BOOT_PHASE_COUNT, 0, 0, 0, 0.01f + 0.05f + 0.03f },
		{ "a phase without weight adds nothing", { BOOT_PHASE_EXTRACT_SEGS }, BOOT_PHASE_READY, 5, 10, 50, 0.02f },
		{ "defaults sum past one and are clamped",
				{ BOOT_PHASE_EXTRACT_FILES, BOOT_PHASE_VERIFY_FILES, BOOT_PHASE_EXTRACT_SEGS, BOOT_PHASE_VERIFY_SEGS,
						BOOT_PHASE_RELEASE_ROM, BOOT_PHASE_CATALOG_INIT, BOOT_PHASE_WALKER, BOOT_PHASE_EMIT_WPN,
						BOOT_PHASE_EMIT_MESH, BOOT_PHASE_EMIT_ANIM, BOOT_PHASE_EMIT_HEAD, BOOT_PHASE_EMIT_BODY,
						BOOT_PHASE_EMIT_ARENA, BOOT_PHASE_EMIT_ANIMCHR, BOOT_PHASE_EMIT_SFX, BOOT_PHASE_EMIT_VOICE,
						BOOT_PHASE_EMIT_SONG, BOOT_PHASE_EMIT_FONT, BOOT_PHASE_EMIT_LANG, BOOT_PHASE_EMIT_UI,
						BOOT_PHASE_EMIT_TEXTURE, BOOT_PHASE_EMIT_META, BOOT_PHASE_BUILD_CACHES },
				BOOT_PHASE_COUNT, 0, 0, 0, 1.0f },
	};
	for (const Case &c : cases) {
		// Clears the finished phases of the row before. The weights stay as SetUp wrote them,
		// since no row completes the boot.
		bootProgressInit();
		for (boot_phase_t p : c.done) {
			timedPhase(p, 0);
		}
		if (c.running != BOOT_PHASE_COUNT) {
			bootProgressBeginPhase(c.running);
			// Comes after the begin because the counts belong to the phase that is current at the
			// time of the call.
			bootProgressUpdate(c.value, c.total);
			s_NowMs += c.runMs;
		}
		EXPECT_NEAR(c.expected, snap().overall_progress, 1e-5) << c.what;
	}
}

// The 500 ms between the two runs belong to no phase, so the time is 100 + 50 = 150. The weight is
// added once: 0.03, not 0.06.
TEST_F(BootProgress, APhaseBegunTwiceAccumulatesItsTimeAndCountsOnce)
{
	timedPhase(BOOT_PHASE_EMIT_BODY, 100);
	s_NowMs += 500;
	timedPhase(BOOT_PHASE_EMIT_BODY, 50);
	EXPECT_EQ(150u, bootProgressGetElapsedMs(BOOT_PHASE_EMIT_BODY));
	EXPECT_NEAR(0.03f, snap().overall_progress, 1e-6);
}

// A phase beside the current one, on a thread of its own: its counts and labels never reach the overlay, which
// keeps the current phase's, while its time and its weight count once it ends.
TEST_F(BootProgress, ASidePhaseCountsItsTimeAndWeightButLeavesTheOverlayToTheCurrentPhase)
{
	bootProgressBeginPhase(BOOT_PHASE_EMIT_TEXTURE);
	bootProgressUpdate(3, 10);
	f32 before = 0, after = 0;
	// The side phase is tied to the thread that begins it: this thread's counts and label go there
	// until the end call, while the phase begun on the main thread stays current.
	std::thread side([&before, &after] {
		bootProgressBeginSidePhase(BOOT_PHASE_EMIT_ARENA);
		bootProgressUpdate(40, 47);
		bootProgressUpdateLabel("arena 40");
		s_NowMs += 80;
		// Both readings are taken on the same tick, so the time share of the textures is equal in
		// them and their difference is the arena weight alone.
		before = snap().overall_progress;
		bootProgressEndSidePhase();
		after = snap().overall_progress;
		bootProgressEndSidePhase(); // a second end does nothing
		bootProgressUpdate(5, 10); // this thread reports to the current phase again
	});
	// The join also makes the two floats, written by the other thread, valid to read here.
	side.join();
	boot_progress_snapshot_t s = snap();
	EXPECT_EQ(BOOT_PHASE_EMIT_TEXTURE, s.current_phase);
	EXPECT_STREQ("", s.status_label);
	EXPECT_EQ(5, s.current_value);
	EXPECT_EQ(10, s.current_total);
	EXPECT_EQ(80u, bootProgressGetElapsedMs(BOOT_PHASE_EMIT_ARENA));
	// Running, the side phase added nothing; ended, its whole weight.
	EXPECT_NEAR(bootProgressGetWeight(BOOT_PHASE_EMIT_ARENA), after - before, 1e-5);
	// 3 of 10 is a lower bound, because the elapsed time may already have carried the estimate
	// further.
	EXPECT_GE(before, 0.3f * bootProgressGetWeight(BOOT_PHASE_EMIT_TEXTURE) - 1e-5f);
	EXPECT_GE(s.overall_progress, after); // the textures' counts only move it forward
	s_NowMs += 20;
	bootProgressEndPhase();
	// The two phases overlap and are timed apart: the textures get the shared 80 ms plus these 20,
	// while the arena stays at its 80.
	EXPECT_EQ(100u, bootProgressGetElapsedMs(BOOT_PHASE_EMIT_TEXTURE));
	EXPECT_EQ(80u, bootProgressGetElapsedMs(BOOT_PHASE_EMIT_ARENA));

	bootProgressBeginSidePhase(BOOT_PHASE_COUNT); // outside the table: nothing, and this thread still reports
	bootProgressBeginPhase(BOOT_PHASE_EMIT_META);
	bootProgressUpdate(1, 2);
	EXPECT_EQ(1, snap().current_value);
}

TEST_F(BootProgress, PhasesOutsideTheTableAreIgnored)
{
	bootProgressBeginPhase(BOOT_PHASE_WALKER);
	bootProgressUpdate(3, 4);
	bootProgressBeginPhase(BOOT_PHASE_COUNT);
	// Depending on the enum's underlying type, -1 arrives as a negative or as a very large number,
	// and either must be turned away.
	bootProgressBeginPhase((boot_phase_t)-1);
	boot_progress_snapshot_t s = snap();
	EXPECT_EQ(BOOT_PHASE_WALKER, s.current_phase);
	EXPECT_STREQ("Scanning per-asset content", s.phase_label);
	// The ignored calls neither ended the walker phase nor reset its counts.
	EXPECT_EQ(3, s.current_value);
}

TEST_F(BootProgress, LabelsAreCopiedAndBounded)
{
	bootProgressBeginPhase(BOOT_PHASE_EMIT_SFX);
	std::string longLabel(300, 'x');
	bootProgressUpdateLabel(longLabel.c_str());
	// Of the 300 characters the first 191 are kept: a long label is cut, not refused. A null label
	// clears the text.
	EXPECT_EQ(std::string(191, 'x'), snap().status_label);
	bootProgressUpdateLabel(nullptr);
	EXPECT_STREQ("", snap().status_label);
	bootProgressUpdateLabel("sfx 12");
	bootProgressBeginPhase(BOOT_PHASE_EMIT_VOICE);
	EXPECT_STREQ("", snap().status_label); // a new phase starts without one
}

// The new weight is a phase's share of the measured time: 300 of 400 ms gives 0.75 and 100 of 400
// gives 0.25. Phases that did not run drop to 0.
TEST_F(BootProgress, CompletionRelearnsWeightsFromMeasuredTimes)
{
	timedPhase(BOOT_PHASE_EXTRACT_FILES, 300);
	timedPhase(BOOT_PHASE_VERIFY_FILES, 100);
	bootProgressMarkComplete();
	boot_progress_snapshot_t s = snap();
	EXPECT_EQ(1, s.complete);
	EXPECT_EQ(BOOT_PHASE_READY, s.current_phase);
	EXPECT_STREQ("Ready", s.phase_label);
	EXPECT_EQ(1.0f, s.overall_progress);
	EXPECT_EQ(1, bootProgressIsComplete());
	for (const PhaseRow &r : kPhases) {
		f32 want = r.phase == BOOT_PHASE_EXTRACT_FILES ? 0.75f : r.phase == BOOT_PHASE_VERIFY_FILES ? 0.25f : 0.0f;
		EXPECT_FLOAT_EQ(want, bootProgressGetWeight(r.phase)) << r.key;
	}
}

TEST_F(BootProgress, CompletionWithoutMeasuredTimeKeepsWeights)
{
	// The measured total is 0 ms, which cannot be divided into shares, so the old weights have to
	// stay.
	timedPhase(BOOT_PHASE_EXTRACT_FILES, 0);
	bootProgressMarkComplete();
	EXPECT_FLOAT_EQ(0.20f, bootProgressGetWeight(BOOT_PHASE_EXTRACT_FILES));
	EXPECT_FLOAT_EQ(0.30f, bootProgressGetWeight(BOOT_PHASE_VERIFY_FILES));
}

TEST_F(BootProgress, TelemetryLinesOnlyWhenEnabled)
{
	timedPhase(BOOT_PHASE_EXTRACT_FILES, 300);
	timedPhase(BOOT_PHASE_VERIFY_FILES, 100);
	{
		LogMark mark;
		bootProgressMarkComplete();
		EXPECT_EQ(0u, mark.count("BOOT_TELEMETRY"));
	}
	// A second boot in the same process. The total of 400 ms below shows that the times of the
	// first one were dropped and not added to.
	bootProgressInit();
	configSetFromString("Boot.Telemetry", "1");
	timedPhase(BOOT_PHASE_EXTRACT_FILES, 300);
	timedPhase(BOOT_PHASE_VERIFY_FILES, 100);
	LogMark mark;
	bootProgressMarkComplete();
	// Phases that did not run have no line. The ready phase is listed at 0 ms because completing
	// the boot enters it.
	std::vector<std::string> want = {
		"BOOT_TELEMETRY: total=400ms workers=0 phases:",
		"BOOT_TELEMETRY:   extract_files     300ms (75.0%)",
		"BOOT_TELEMETRY:   verify_files      100ms (25.0%)",
		"BOOT_TELEMETRY:   ready               0ms ( 0.0%)",
	};
	EXPECT_EQ(want, mark.matching("BOOT_TELEMETRY"));
}

// The main thread's wait between overlay frames: it ends on completion (or
// shut-down), and an unfinished boot gives 0 once the time is up.
TEST_F(BootProgress, WaitForCompletionSeesTheStateOfTheBoot)
{
	// The fake clock stands still here, so the timeout has to run on something else for this call
	// to return.
	EXPECT_EQ(0, bootProgressWaitComplete(1));
	std::thread worker([] { bootProgressMarkComplete(); });
	worker.join();
	// The minute is just an upper bound: the boot is already complete, so the call does not use it
	// up.
	EXPECT_EQ(1, bootProgressWaitComplete(60000));
	bootProgressInit();
	EXPECT_EQ(0, bootProgressWaitComplete(0));
	bootProgressShutdown();
	EXPECT_EQ(1, bootProgressWaitComplete(60000));
}

// The main thread's start-up steps are listed once, in order, each with the
// time since the first mark and its own share; marks after the report and a
// second report add nothing.
TEST_F(BootProgress, StartUpStepsAreListedOnceInOrder)
{
	configSetFromString("Boot.Telemetry", "1");
	bootTelemetryMark("entry");
	bootTelemetryMark("window_gl_context");
	bootTelemetryMark("first_frame");
	LogMark mark;
	bootTelemetryReport();
	bootTelemetryMark("late");
	bootTelemetryReport();
	const std::vector<std::string> lines = mark.matching("BOOT_TELEMETRY");
	// One heading and three steps. The test must stop on any other count, because the loop below
	// indexes the lines.
	ASSERT_EQ(4u, lines.size());
	EXPECT_NE(std::string::npos, lines[0].find("BOOT_TELEMETRY: start-up steps of the main thread"));
	const char *names[] = { "entry", "window_gl_context", "first_frame" };
	double last = -1;
	for (int i = 0; i < 3; i++) {
		char name[32];
		double at = -1, took = -1;
		// Parsing starts behind "step ", and %31s leaves room for the terminator in the 32-byte
		// name. All three fields must convert, or the checks below would read the -1 placeholders.
		ASSERT_EQ(3, sscanf(lines[(size_t)i + 1].c_str() + lines[(size_t)i + 1].find("step ") + 5, "%31s %lfms (+%lfms)",
							 name, &at, &took))
				<< lines[(size_t)i + 1];
		EXPECT_STREQ(names[i], name);
		EXPECT_GE(at, last);
		// A step's share is its distance from the step before, and the first step's share is its
		// own time. The tolerance allows for rounding in the printed numbers.
		EXPECT_NEAR(i == 0 ? at : at - last, took, 0.11);
		last = at;
	}
}

TEST_F(BootProgress, APhaseStartingAtTickZeroIsTimedAndListed)
{
	// SetUp has already started a record at tick 1000, so the clock is set back first and a new
	// record begun. A start tick of 0 must not be taken as "not started", or the 250 ms would be
	// lost.
	s_NowMs = 0; // a clock that starts with the boot
	bootProgressInit();
	configSetFromString("Boot.Telemetry", "1");
	timedPhase(BOOT_PHASE_EXTRACT_FILES, 250);
	timedPhase(BOOT_PHASE_VERIFY_FILES, 50);
	LogMark mark;
	bootProgressMarkComplete();
	EXPECT_EQ(250u, bootProgressGetElapsedMs(BOOT_PHASE_EXTRACT_FILES));
	std::vector<std::string> want = {
		"BOOT_TELEMETRY: total=300ms workers=0 phases:",
		"BOOT_TELEMETRY:   extract_files     250ms (83.3%)",
		"BOOT_TELEMETRY:   verify_files       50ms (16.7%)",
		"BOOT_TELEMETRY:   ready               0ms ( 0.0%)",
	};
	EXPECT_EQ(want, mark.matching("BOOT_TELEMETRY"));
}

// Does without the fixture, whose SetUp would start a record: the first checks need the state in
// which there is none.
TEST(BootProgressLifecycle, CountsAsCompleteWithoutInitAndAfterShutdown)
{
	EXPECT_EQ(1, bootProgressIsComplete());
	EXPECT_EQ(0, bootProgressIsActive());
	boot_progress_snapshot_t s;
	// Fills the struct with junk, so that the values checked below must come from the snapshot
	// call and not from memory that happened to be zero.
	memset(&s, 0x55, sizeof(s));
	bootProgressSnapshot(&s);
	EXPECT_EQ(1, s.complete);
	EXPECT_EQ(0, s.active);
	EXPECT_EQ(1.0f, s.overall_progress);
	EXPECT_STREQ("", s.phase_label);
	bootProgressSnapshot(nullptr);

	bootProgressInit();
	EXPECT_EQ(0, bootProgressIsComplete());
	EXPECT_EQ(1, bootProgressIsActive());
	bootProgressShutdown();
	EXPECT_EQ(1, bootProgressIsComplete());
	EXPECT_EQ(0, bootProgressIsActive());
	bootProgressBeginPhase(BOOT_PHASE_WALKER); // ignored without a record
	bootProgressInit();
	// The walker phase begun without a record must leave no trace, so the new record opens on the
	// first phase.
	EXPECT_EQ(BOOT_PHASE_EXTRACT_FILES, [] { boot_progress_snapshot_t x; bootProgressSnapshot(&x); return x.current_phase; }());
	bootProgressShutdown();
}

TEST_F(BootProgress, SnapshotsStayConsistentUnderConcurrentWriters)
{
	std::atomic<bool> stop{false};
	std::vector<std::thread> writers;
	for (s32 w = 0; w < 4; w++) {
		writers.emplace_back([w, &stop] {
			// A writer's label is 150 copies of its own letter, so a copy torn between two writers
			// would show mixed letters or an odd length.
			std::string label(150, (char)('a' + w));
			for (s32 i = 0; !stop.load(); i++) {
				// The offset starts the writers on different phases: writer 2 begins at 10. The
				// remainder keeps the number below BOOT_PHASE_READY.
				bootProgressBeginPhase((boot_phase_t)((w * 5 + i) % BOOT_PHASE_READY));
				bootProgressUpdateLabel(label.c_str());
				bootProgressUpdate(i % 100, 100);
				bootProgressEndPhase();
			}
		});
	}
	for (s32 i = 0; i < 2000; i++) {
		boot_progress_snapshot_t s = snap();
		size_t len = strlen(s.status_label);
		// An empty label is valid too, since beginning a phase clears it before the writer sets
		// its own.
		ASSERT_TRUE(len == 0 || len == 150);
		for (size_t k = 1; k < len; k++) {
			ASSERT_EQ(s.status_label[0], s.status_label[k]);
		}
		ASSERT_GE(s.overall_progress, 0.0f);
		ASSERT_LE(s.overall_progress, 1.0f);
	}
	// Has to come before the joins, because the writers loop until they see it.
	stop = true;
	for (std::thread &t : writers) {
		t.join();
	}
}

} // namespace
