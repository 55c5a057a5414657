/*
 * The boot worker pool.
 *
 * One ring of BOOT_POOL_QUEUE_CAP jobs under one mutex, with a work
 * condition (a job was queued, or shut-down began) and an idle condition
 * (nothing queued and nothing running). Workers take jobs in queue order;
 * jobs queued before shut-down still run, since workers end only on an
 * empty queue.
 *
 * The pool never hangs:
 *  - bootPoolForRangeBlocking runs its range loop on the calling thread as
 *    well, so a job that fans out never waits for a worker it occupies;
 *  - a range participant that cannot be queued (queue full, no worker
 *    alive) runs inline on the caller;
 *  - while waiting for its participants the caller takes queued jobs and
 *    runs them itself, so nested ranges whose participants sit behind busy
 *    workers still make progress;
 *  - with no worker thread alive, bootPoolEnqueue runs the job on the
 *    caller, so the boot job runs even when no thread could be started.
 *
 * Lock order: a range batch's mutex is never held while the pool mutex is
 * taken, and no job runs with either held.
 */
#include "bootpool.h"
#include "bootpool_internal.h"

#include <SDL2/SDL.h>
#include <stdio.h>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "config.h"
#include "platform.h"
#include "system.h"

typedef struct boot_job_t {
	boot_job_fn fn;
	void *arg;
} boot_job_t;

typedef struct boot_pool_t {
	std::atomic<s32> initialized;
	std::mutex mutex;
	std::condition_variable cv_work;
	std::condition_variable cv_idle;
	boot_job_t queue[BOOT_POOL_QUEUE_CAP];
	s32 head;
	s32 tail;
	s32 count;
	s32 in_flight;
	s32 stop;
	s32 worker_count;
	s32 live_workers; /* threads actually created */
	s32 started;      /* workers that reached their loop (and carry their name) */
	SDL_Thread *workers[BOOT_POOL_MAX_WORKERS];
} boot_pool_t;

/* Lives on the stack of the thread that called bootPoolForRangeBlocking. */
typedef struct boot_range_batch_t {
	std::mutex mutex;
	std::condition_variable cv_done;
	std::atomic<s64> next_index; /* handed out one at a time, ascending; wide so overshoot cannot wrap */
	s32 end_index;
	s32 workers_remaining;
	boot_range_fn fn;
	void *user_ctx;
} boot_range_batch_t;

// Never destroyed: exit() may run on the boot job's own thread (a refused
// ROM ends the process there) while workers still wait on the pool's
// condition variables, and destroying those would block forever.
static boot_pool_t &s_Pool = *new boot_pool_t;
static s32 s_CfgWorkerOverride = 0;
static s32 s_CfgRegistered = 0;
static s32 s_LastPhysicalCores = 0;
static std::atomic<s32> s_TestFailThreads{0};

// [SECTION] worker count

s32 bootPoolComputeWorkerCount(s32 override, s32 physicalCores)
{
	s32 n = override > 0 ? override : physicalCores - 2;
	if (n < 1) {
		n = 1;
	}
	if (n > BOOT_POOL_MAX_WORKERS) {
		n = BOOT_POOL_MAX_WORKERS;
	}
	return n;
}

s32 bootPoolDetectPhysicalCores(void)
{
	s32 cores = platPhysicalCores();
	if (cores <= 0) {
		cores = SDL_GetCPUCount();
	}
	return cores > 0 ? cores : 1;
}

void bootPoolTestFailThreadCreation(s32 count)
{
	s_TestFailThreads.store(count);
}

s32 bootPoolGetLiveWorkerCount(void)
{
	std::lock_guard<std::mutex> lock(s_Pool.mutex);
	return s_Pool.initialized.load() ? s_Pool.live_workers : 0;
}

// [SECTION] jobs

/* Takes the job at the head; the caller holds the pool mutex. */
static void s_takeLocked(boot_job_t *job)
{
	*job = s_Pool.queue[s_Pool.head];
	s_Pool.head = (s_Pool.head + 1) % BOOT_POOL_QUEUE_CAP;
	s_Pool.count--;
	s_Pool.in_flight++;
}

static void s_runAndFinish(const boot_job_t &job)
{
	if (job.fn) {
		job.fn(job.arg);
	}
	std::lock_guard<std::mutex> lock(s_Pool.mutex);
	s_Pool.in_flight--;
	if (s_Pool.count == 0 && s_Pool.in_flight == 0) {
		s_Pool.cv_idle.notify_all();
	}
}

/* 1 when a queued job was taken and run. */
static s32 s_helpOnce(void)
{
	boot_job_t job;
	{
		std::lock_guard<std::mutex> lock(s_Pool.mutex);
		if (!s_Pool.initialized.load() || s_Pool.count == 0) {
			return 0;
		}
		s_takeLocked(&job);
	}
	s_runAndFinish(job);
	return 1;
}

static int SDLCALL s_workerLoop(void *unused)
{
	(void)unused;
	{
		std::lock_guard<std::mutex> lock(s_Pool.mutex);
		s_Pool.started++;
		s_Pool.cv_idle.notify_all();
	}
	for (;;) {
		boot_job_t job;
		{
			std::unique_lock<std::mutex> lock(s_Pool.mutex);
			s_Pool.cv_work.wait(lock, [] { return s_Pool.stop || s_Pool.count > 0; });
			if (s_Pool.count == 0) {
				return 0; /* stop requested and nothing left to run */
			}
			s_takeLocked(&job);
		}
		s_runAndFinish(job);
	}
}

/* 1 queued; 0 not queued (not running, no worker alive, queue full) and *full set when full. */
static s32 s_tryEnqueue(boot_job_fn fn, void *arg, s32 *full)
{
	*full = 0;
	std::lock_guard<std::mutex> lock(s_Pool.mutex);
	if (!s_Pool.initialized.load() || s_Pool.live_workers == 0) {
		return 0;
	}
	if (s_Pool.count >= BOOT_POOL_QUEUE_CAP) {
		*full = 1;
		return 0;
	}
	s_Pool.queue[s_Pool.tail] = { fn, arg };
	s_Pool.tail = (s_Pool.tail + 1) % BOOT_POOL_QUEUE_CAP;
	s_Pool.count++;
	s_Pool.cv_work.notify_one();
	return 1;
}

// [SECTION] life cycle

void bootPoolInit(void)
{
	if (s_Pool.initialized.load()) {
		return;
	}
	if (!s_CfgRegistered) {
		s_CfgRegistered = 1;
		configRegisterInt("Boot.WorkerThreads", &s_CfgWorkerOverride, 0, 32);
	}

	s32 physical = bootPoolDetectPhysicalCores();
	s_LastPhysicalCores = physical;
	s32 count = bootPoolComputeWorkerCount(s_CfgWorkerOverride, physical);
	{
		std::lock_guard<std::mutex> lock(s_Pool.mutex);
		s_Pool.head = s_Pool.tail = s_Pool.count = s_Pool.in_flight = 0;
		s_Pool.stop = 0;
		s_Pool.worker_count = count;
		s_Pool.live_workers = 0;
		s_Pool.started = 0;
		for (s32 i = 0; i < BOOT_POOL_MAX_WORKERS; i++) {
			s_Pool.workers[i] = NULL;
		}
		s_Pool.initialized.store(1);
	}

	s32 failFirst = s_TestFailThreads.load();
	for (s32 i = 0; i < count; i++) {
		char name[32];
		snprintf(name, sizeof(name), "boot_worker_%d", i);
		SDL_Thread *t = NULL;
		if (i < failFirst) {
			SDL_SetError("thread creation refused for the test");
		} else {
			t = SDL_CreateThread(s_workerLoop, name, NULL);
		}
		if (!t) {
			sysLogPrintf(LOG_ERROR, "BOOT_POOL: SDL_CreateThread failed for worker %d: %s", i, SDL_GetError());
			continue;
		}
		std::lock_guard<std::mutex> lock(s_Pool.mutex);
		s_Pool.workers[i] = t;
		s_Pool.live_workers++;
	}
	{
		// Every worker runs (and is named) before the pool is used, so the
		// threads a caller sees are the threads the log line reports.
		std::unique_lock<std::mutex> lock(s_Pool.mutex);
		s_Pool.cv_idle.wait(lock, [] { return s_Pool.started >= s_Pool.live_workers; });
	}
	sysLogPrintf(LOG_NOTE, "BOOT_POOL: spawned %d worker thread(s) (override=%d, physical_cores_detected=%d)",
			count, s_CfgWorkerOverride, physical);
	if (s_Pool.live_workers == 0) {
		sysLogPrintf(LOG_WARNING, "BOOT_POOL: no worker thread started; jobs run on the calling thread");
	}
}

void bootPoolShutdown(void)
{
	if (!s_Pool.initialized.load()) {
		return;
	}
	{
		std::lock_guard<std::mutex> lock(s_Pool.mutex);
		s_Pool.stop = 1;
		s_Pool.cv_work.notify_all();
	}
	for (s32 i = 0; i < BOOT_POOL_MAX_WORKERS; i++) {
		if (s_Pool.workers[i]) {
			SDL_WaitThread(s_Pool.workers[i], NULL);
			s_Pool.workers[i] = NULL;
		}
	}
	std::lock_guard<std::mutex> lock(s_Pool.mutex);
	s_Pool.initialized.store(0);
	s_Pool.worker_count = 0;
	s_Pool.live_workers = 0;
}

void bootPoolEnqueue(boot_job_fn fn, void *arg)
{
	if (!fn || !s_Pool.initialized.load()) {
		return;
	}
	s32 full;
	if (s_tryEnqueue(fn, arg, &full)) {
		return;
	}
	if (full) {
		sysLogPrintf(LOG_ERROR, "BOOT_POOL: queue full (cap=%d); dropping job", BOOT_POOL_QUEUE_CAP);
		return;
	}
	if (s_Pool.initialized.load()) {
		fn(arg); /* no worker alive: the caller does the work */
	}
}

void bootPoolWaitIdle(void)
{
	if (!s_Pool.initialized.load()) {
		return;
	}
	std::unique_lock<std::mutex> lock(s_Pool.mutex);
	s_Pool.cv_idle.wait(lock, [] { return s_Pool.count == 0 && s_Pool.in_flight == 0; });
}

s32 bootPoolGetWorkerCount(void)
{
	std::lock_guard<std::mutex> lock(s_Pool.mutex);
	return s_Pool.initialized.load() ? s_Pool.worker_count : 0;
}

s32 bootPoolGetThreadCount(void)
{
	s32 workers = bootPoolGetWorkerCount();
	return workers ? workers + 1 : 0;
}

// [SECTION] blocking parallel range

static void s_rangeLoop(boot_range_batch_t *b)
{
	for (;;) {
		s64 index = b->next_index.fetch_add(1);
		if (index >= b->end_index) {
			break;
		}
		b->fn((s32)index, b->user_ctx);
	}
	std::lock_guard<std::mutex> lock(b->mutex);
	if (--b->workers_remaining == 0) {
		b->cv_done.notify_all();
	}
}

static void s_rangeJob(void *arg)
{
	s_rangeLoop((boot_range_batch_t *)arg);
}

void bootPoolForRangeBlocking(s32 begin, s32 end, boot_range_fn fn, void *ctx)
{
	if (begin >= end || !fn) {
		return;
	}
	s32 workers = bootPoolGetWorkerCount();
	s64 span = (s64)end - begin;
	s32 participants = workers > 1 ? workers : 1;
	if (span < participants) {
		participants = (s32)span;
	}

	boot_range_batch_t batch;
	batch.next_index.store(begin);
	batch.end_index = end;
	batch.workers_remaining = participants;
	batch.fn = fn;
	batch.user_ctx = ctx;

	for (s32 i = 1; i < participants; i++) {
		s32 full;
		if (!s_tryEnqueue(s_rangeJob, &batch, &full)) {
			s_rangeLoop(&batch); /* takes whatever is left and counts itself out */
		}
	}
	s_rangeLoop(&batch);

	// Wait for the participants on other threads; while any job is queued
	// run it here, so participants stuck behind busy workers still run.
	for (;;) {
		{
			std::lock_guard<std::mutex> lock(batch.mutex);
			if (batch.workers_remaining == 0) {
				break;
			}
		}
		if (s_helpOnce()) {
			continue;
		}
		// The queue was empty, so every participant of this batch has been
		// taken by some thread and will count itself out.
		std::unique_lock<std::mutex> lock(batch.mutex);
		batch.cv_done.wait(lock, [&] { return batch.workers_remaining == 0; });
		break;
	}
}
