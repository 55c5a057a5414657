// The boot worker pool: worker count, thread names, the blocking parallel
// range (every index once, nesting, saturated workers), and the fallbacks
// that keep it from hanging (no worker alive, a full queue).
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bootpool.h"
#include "boot/bootpool_internal.h"
#include "config.h"
#include "log_fixture.h"
#include "system.h"

namespace {

// Starts the pool with a given "Boot.WorkerThreads" and stops it afterwards.
struct Pool {
	explicit Pool(s32 workers, s32 failFirst = 0)
	{
		configSetFromString("Boot.WorkerThreads", std::to_string(workers).c_str());
		bootPoolTestFailThreadCreation(failFirst);
		bootPoolInit();
		bootPoolTestFailThreadCreation(0);
	}
	~Pool() { bootPoolShutdown(); }
};

// Runs fn on another thread and fails (ending the process) when it does not
// return in time: a hang is the fault these tests look for.
template <typename Fn>
void finishesInTime(Fn fn)
{
	auto done = std::async(std::launch::async, fn);
	if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
		fprintf(stderr, "pool test hung\n");
		fflush(stderr);
		_exit(3);
	}
	done.get();
}

std::vector<std::string> threadNames()
{
	std::vector<std::string> names;
	DIR *d = opendir("/proc/self/task");
	if (!d) {
		return names;
	}
	while (struct dirent *e = readdir(d)) {
		if (e->d_name[0] == '.') {
			continue;
		}
		std::string path = std::string("/proc/self/task/") + e->d_name + "/comm";
		if (FILE *f = fopen(path.c_str(), "r")) {
			char buf[64] = {};
			if (fgets(buf, sizeof(buf), f)) {
				buf[strcspn(buf, "\n")] = '\0';
				names.push_back(buf);
			}
			fclose(f);
		}
	}
	closedir(d);
	return names;
}

std::vector<std::string> bootWorkers()
{
	std::vector<std::string> out;
	for (const std::string &n : threadNames()) {
		if (n.rfind("boot_worker_", 0) == 0) {
			out.push_back(n);
		}
	}
	return out;
}

struct Counts {
	std::vector<std::atomic<s32>> hits;
	explicit Counts(size_t n) : hits(n) {}
	static void bump(s32 i, void *ctx) { static_cast<Counts *>(ctx)->hits[(size_t)i]++; }
	bool eachOnce(s32 begin, s32 end) const
	{
		for (size_t i = 0; i < hits.size(); i++) {
			s32 want = ((s32)i >= begin && (s32)i < end) ? 1 : 0;
			if (hits[i].load() != want) {
				return false;
			}
		}
		return true;
	}
};

TEST(BootPool, WorkerCountFollowsSettingAndPhysicalCores)
{
	struct Case { s32 setting, cores, workers; };
	const Case cases[] = {
		{ 0, 4, 2 }, { 0, 2, 1 }, { 0, 1, 1 }, { 0, 16, 14 }, { 0, 40, 16 },
		{ 32, 4, 16 }, { 3, 16, 3 }, { -5, 8, 6 }, { 1, 64, 1 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.workers, bootPoolComputeWorkerCount(c.setting, c.cores)) << c.setting << " " << c.cores;
	}
}

TEST(BootPool, WorkersAreNamedThreadsCountedFromPhysicalCores)
{
	LogMark mark;
	const s32 expected = bootPoolComputeWorkerCount(0, bootPoolDetectPhysicalCores());
	{
		Pool pool(0);
		EXPECT_EQ(expected, bootPoolGetWorkerCount());
		EXPECT_EQ(expected + 1, bootPoolGetThreadCount());
		std::set<std::string> names;
		for (const std::string &n : bootWorkers()) {
			names.insert(n);
		}
		std::set<std::string> want;
		for (s32 i = 0; i < expected; i++) {
			want.insert("boot_worker_" + std::to_string(i));
		}
		EXPECT_EQ(want, names);
		char line[160];
		snprintf(line, sizeof(line), "BOOT_POOL: spawned %d worker thread(s) (override=0, physical_cores_detected=%d)",
				expected, bootPoolDetectPhysicalCores());
		EXPECT_EQ(1u, mark.count(line));
	}
	EXPECT_TRUE(bootWorkers().empty());
	EXPECT_EQ(0, bootPoolGetWorkerCount());
	EXPECT_EQ(0, bootPoolGetThreadCount());
}

TEST(BootPool, RangeCallsEveryIndexExactlyOnce)
{
	struct Case { s32 workers, begin, end; };
	const Case cases[] = {
		{ 1, 0, 100 }, { 4, 0, 1000 }, { 8, 5, 8 }, { 16, -20, 20 }, { 4, 0, 1 }, { 3, 10, 10 }, { 3, 10, 4 },
	};
	for (const Case &c : cases) {
		Pool pool(c.workers);
		Counts counts(64 + 1000);
		const s32 offset = 32; // keeps negative begins inside the table
		struct Shifted { Counts *c; s32 offset; };
		Shifted s = { &counts, offset };
		bootPoolForRangeBlocking(c.begin, c.end, [](s32 i, void *ctx) {
			auto *sh = static_cast<Shifted *>(ctx);
			Counts::bump(i + sh->offset, sh->c);
		}, &s);
		s32 b = c.begin + offset, e = c.end + offset;
		EXPECT_TRUE(counts.eachOnce(b, e < b ? b : e)) << c.workers << " " << c.begin << ".." << c.end;
	}
}

TEST(BootPool, BackToBackRangesFromTwoThreadsCallEveryIndexOnce)
{
	// The board's batch is used by one range after another and the other
	// thread's ranges go through the queue meanwhile: a participant of an
	// earlier range must never run an index of a later one.
	Pool pool(16);
	std::atomic<s32> wrong{0};
	auto rounds = [&wrong] {
		for (s32 round = 0; round < 200; round++) {
			const s32 span = 1 + (round * 37) % 700;
			Counts counts((size_t)span);
			bootPoolForRangeBlocking(0, span, Counts::bump, &counts);
			if (!counts.eachOnce(0, span)) {
				wrong++;
			}
		}
	};
	finishesInTime([&] {
		std::thread other(rounds);
		rounds();
		other.join();
	});
	EXPECT_EQ(0, wrong.load());
}

TEST(BootPool, NullFunctionOrEmptyRangeCallsNothing)
{
	Pool pool(2);
	bootPoolForRangeBlocking(0, 10, nullptr, nullptr);
	std::atomic<s32> calls{0};
	bootPoolForRangeBlocking(7, 7, [](s32, void *c) { (*static_cast<std::atomic<s32> *>(c))++; }, &calls);
	EXPECT_EQ(0, calls.load());
}

TEST(BootPool, ShortRangeUsesOneThreadPerIndexAtMost)
{
	Pool pool(8);
	std::mutex m;
	std::set<std::thread::id> threads;
	struct Ctx { std::mutex *m; std::set<std::thread::id> *t; };
	Ctx ctx = { &m, &threads };
	for (s32 round = 0; round < 50; round++) {
		bootPoolForRangeBlocking(0, 3, [](s32, void *p) {
			auto *c = static_cast<Ctx *>(p);
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
			std::lock_guard<std::mutex> lock(*c->m);
			c->t->insert(std::this_thread::get_id());
		}, &ctx);
		EXPECT_LE(threads.size(), 3u);
		threads.clear();
	}
}

// Three levels of ranges inside a queued job, the way the boot job fans out
// extraction whose items fan out again.
struct Nested {
	std::atomic<s32> leaves{0};
	static void leaf(s32, void *p) { static_cast<Nested *>(p)->leaves++; }
	static void middle(s32, void *p) { bootPoolForRangeBlocking(0, 16, leaf, p); }
	static void outer(s32, void *p) { bootPoolForRangeBlocking(0, 8, middle, p); }
	static void job(void *p) { bootPoolForRangeBlocking(0, 4, outer, p); }
};

TEST(BootPool, NestedRangesInsideAJobFinish)
{
	for (s32 workers : { 1, 2, 4, 16 }) {
		Pool pool(workers);
		Nested n;
		finishesInTime([&] {
			bootPoolEnqueue(Nested::job, &n);
			bootPoolWaitIdle();
		});
		EXPECT_EQ(4 * 8 * 16, n.leaves.load()) << workers;
	}
}

TEST(BootPool, RangesFromEveryWorkerAtOnceDoNotDeadlock)
{
	// Every worker runs a job that fans out twice: all workers wait on
	// batches whose participants sit in the queue behind them, so only a
	// waiting caller that helps can finish them.
	// The ring is shared with the ranges' helpers, so a job enqueued while they fill it may be dropped (as
	// the full-queue case shows); every job that ran must still finish all its leaves.
	struct Counted {
		Nested n;
		std::atomic<s32> jobs{0};
		static void job(void *p)
		{
			auto *c = static_cast<Counted *>(p);
			c->jobs++;
			Nested::job(&c->n);
		}
	};
	const s32 workers = 4;
	Pool pool(workers);
	Counted c;
	finishesInTime([&] {
		for (s32 i = 0; i < workers * 3; i++) {
			bootPoolEnqueue(Counted::job, &c);
		}
		bootPoolWaitIdle();
	});
	EXPECT_GE(c.jobs.load(), workers);
	EXPECT_EQ(c.jobs.load() * 4 * 8 * 16, c.n.leaves.load());
}

TEST(BootPool, NoWorkerAliveRunsEverythingOnTheCaller)
{
	LogMark mark;
	Pool pool(4, /*failFirst=*/16);
	EXPECT_EQ(4u, mark.count("BOOT_POOL: SDL_CreateThread failed for worker"));
	EXPECT_EQ(1u, mark.count("BOOT_POOL: SDL_CreateThread failed for worker 3: "));
	EXPECT_EQ(4, bootPoolGetWorkerCount());
	EXPECT_EQ(0, bootPoolGetLiveWorkerCount());

	std::thread::id ran;
	bootPoolEnqueue([](void *p) { *static_cast<std::thread::id *>(p) = std::this_thread::get_id(); }, &ran);
	EXPECT_EQ(std::this_thread::get_id(), ran); // ran before enqueue returned

	Nested n;
	finishesInTime([&] { Nested::job(&n); });
	EXPECT_EQ(4 * 8 * 16, n.leaves.load());
	finishesInTime([] { bootPoolWaitIdle(); });
}

TEST(BootPool, FailedWorkersLeaveTheirShareToTheOthers)
{
	Pool pool(4, /*failFirst=*/3);
	EXPECT_EQ(1, bootPoolGetLiveWorkerCount());
	Counts counts(500);
	finishesInTime([&] { bootPoolForRangeBlocking(0, 500, Counts::bump, &counts); });
	EXPECT_TRUE(counts.eachOnce(0, 500));
	Nested n;
	finishesInTime([&] {
		bootPoolEnqueue(Nested::job, &n);
		bootPoolWaitIdle();
	});
	EXPECT_EQ(4 * 8 * 16, n.leaves.load());
}

struct Gate {
	std::mutex m;
	std::condition_variable cv;
	bool open = false;
	s32 waiting = 0;
	static void hold(void *p)
	{
		auto *g = static_cast<Gate *>(p);
		std::unique_lock<std::mutex> lock(g->m);
		g->waiting++;
		g->cv.notify_all();
		g->cv.wait(lock, [g] { return g->open; });
	}
	void waitFor(s32 n)
	{
		std::unique_lock<std::mutex> lock(m);
		cv.wait(lock, [&] { return waiting >= n; });
	}
	void release()
	{
		std::lock_guard<std::mutex> lock(m);
		open = true;
		cv.notify_all();
	}
};

TEST(BootPool, FullQueueDropsAJobButARangeStillFinishes)
{
	Pool pool(2);
	Gate gate;
	bootPoolEnqueue(Gate::hold, &gate);
	bootPoolEnqueue(Gate::hold, &gate);
	gate.waitFor(2); // both workers are held

	std::atomic<s32> ran{0};
	auto count = [](void *p) { (*static_cast<std::atomic<s32> *>(p))++; };
	for (s32 i = 0; i < BOOT_POOL_QUEUE_CAP; i++) {
		bootPoolEnqueue(count, &ran);
	}
	LogMark mark;
	bootPoolEnqueue(count, &ran);
	EXPECT_EQ(1u, mark.count("BOOT_POOL: queue full (cap=256); dropping job"));

	// The range's second participant cannot be queued: it runs here.
	Counts counts(100);
	finishesInTime([&] { bootPoolForRangeBlocking(0, 100, Counts::bump, &counts); });
	EXPECT_TRUE(counts.eachOnce(0, 100));
	EXPECT_EQ(1u, mark.count("dropping job"));

	gate.release();
	finishesInTime([] { bootPoolWaitIdle(); });
	EXPECT_EQ(BOOT_POOL_QUEUE_CAP, ran.load());
}

TEST(BootPool, ShutdownRunsQueuedJobsThenEverythingIsANoOp)
{
	std::atomic<s32> ran{0};
	auto count = [](void *p) {
		std::this_thread::sleep_for(std::chrono::microseconds(200));
		(*static_cast<std::atomic<s32> *>(p))++;
	};
	{
		Pool pool(2);
		for (s32 i = 0; i < 100; i++) {
			bootPoolEnqueue(count, &ran);
		}
	} // shut down at once
	EXPECT_EQ(100, ran.load());
	EXPECT_EQ(0, bootPoolGetThreadCount());

	bootPoolEnqueue(count, &ran);
	EXPECT_EQ(100, ran.load()); // dropped silently

	std::set<std::thread::id> threads;
	bootPoolForRangeBlocking(0, 20, [](s32, void *p) {
		static_cast<std::set<std::thread::id> *>(p)->insert(std::this_thread::get_id());
	}, &threads);
	EXPECT_EQ(std::set<std::thread::id>{ std::this_thread::get_id() }, threads);
	bootPoolWaitIdle();
}

TEST(BootPool, WaitIdleWaitsForRunningJobs)
{
	Pool pool(3);
	std::atomic<s32> done{0};
	for (s32 i = 0; i < 9; i++) {
		bootPoolEnqueue([](void *p) {
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
			(*static_cast<std::atomic<s32> *>(p))++;
		}, &done);
	}
	bootPoolWaitIdle();
	EXPECT_EQ(9, done.load());
}

} // namespace

namespace {

TEST(BootPool, RangeGrainIsAboutAnEighthOfEachParticipantsShare)
{
	struct Case { s64 span; s32 participants, grain; };
	const Case cases[] = {
		{ 100000, 15, 833 }, { 100000, 1, 12500 }, { 256, 15, 2 }, { 100, 15, 1 },
		{ 7, 4, 1 }, { 0, 4, 1 }, { 64, 0, 8 }, { (s64)1 << 40, 1, 0x7fffffff },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.grain, bootPoolRangeGrain(c.span, c.participants)) << c.span << " / " << c.participants;
	}
}

TEST(BootPool, StopAndJoinEndsRunningWorkAndDropsWhatHasNotStarted)
{
	static std::atomic<s32> itemsDone{0};
	static std::atomic<s32> queuedRan{0};
	itemsDone = 0;
	queuedRan = 0;
	Pool pool(2);
	Gate started;
	struct Job {
		static void longRange(void *p)
		{
			Gate::hold(p); // counts itself in; never blocks: the gate is open
			bootPoolForRangeBlocking(0, 1000000, [](s32, void *) {
				std::this_thread::sleep_for(std::chrono::microseconds(100));
				itemsDone++;
			}, nullptr);
		}
		static void untilStopped(void *p)
		{
			Gate::hold(p);
			while (!bootPoolStopRequested()) {
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
		}
	};
	started.release();
	bootPoolEnqueue(Job::untilStopped, &started);
	started.waitFor(1); // one worker holds this job, so the range's participant stays queued
	bootPoolEnqueue(Job::longRange, &started);
	started.waitFor(2); // both workers are busy
	for (s32 i = 0; i < 20; i++) {
		bootPoolEnqueue([](void *) { queuedRan++; }, nullptr);
	}
	finishesInTime([] { bootPoolStopAndJoin(); });
	EXPECT_EQ(0, bootPoolGetThreadCount());
	EXPECT_EQ(0, queuedRan.load());
	EXPECT_LT(itemsDone.load(), 1000000);
	EXPECT_EQ(1, bootPoolStopRequested());

	// A fresh start clears the request.
	Pool again(1);
	EXPECT_EQ(0, bootPoolStopRequested());
	Counts counts(50);
	bootPoolForRangeBlocking(0, 50, Counts::bump, &counts);
	EXPECT_TRUE(counts.eachOnce(0, 50));
}

TEST(BootPool, StopAndJoinFromAWorkerOnlyAsks)
{
	Pool pool(2);
	bootPoolEnqueue([](void *) { bootPoolStopAndJoin(); }, nullptr);
	finishesInTime([] { bootPoolWaitIdle(); });
	EXPECT_EQ(1, bootPoolStopRequested());
	EXPECT_EQ(3, bootPoolGetThreadCount()); // still running until its owner shuts it down
}

/* Said at exit by whichever thread ends the process. */
void sayWhoExits(void)
{
	fprintf(stderr, "%s\n", sysIsMainThread() ? "exit on the main thread" : "exit on a worker");
}

/*
 * A fatal error on a worker is handed to the main thread, which logs nothing
 * more, shows it and ends the process; so does one raised by a range's
 * participant while the job that opened the range waits for it, which must
 * not wait for ever on the stopped participant.
 */
TEST(BootPoolDeath, AFatalErrorOnAWorkerEndsTheProcessFromTheMainThread)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	struct Job {
		static void fatal(void *) { sysFatalError("TEST: the worker refuses"); }
		static void rangeWithAFatalParticipant(void *)
		{
			static std::thread::id owner;
			static std::atomic<s32> fired{0};
			owner = std::this_thread::get_id();
			bootPoolForRangeBlocking(0, 400, [](s32, void *) {
				if (std::this_thread::get_id() != owner && !fired.exchange(1)) {
					sysFatalError("TEST: a participant refuses");
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
			}, nullptr);
			sysFatalError("TEST: no other worker joined the range");
		}
	};
	const struct {
		boot_job_fn job;
		const char *text;
	} cases[] = { { Job::fatal, "TEST: the worker refuses" }, { Job::rangeWithAFatalParticipant, "TEST: a participant refuses" } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EXIT(
			{
				setenv("QV_HEADLESS", "1", 1); // the message box goes to standard error
				sysEndOnMainThread();
				atexit(sayWhoExits);
				Pool pool(3);
				bootPoolEnqueue(c.job, nullptr);
				for (;;) {
					sysEndProcessPoll();
					std::this_thread::sleep_for(std::chrono::milliseconds(1));
				}
			},
			::testing::ExitedWithCode(1),
			std::string("FATAL: ") + c.text + "\n(.|\n)*Fatal error: " + c.text + "\n(.|\n)*exit on the main thread");
	}
}

} // namespace
