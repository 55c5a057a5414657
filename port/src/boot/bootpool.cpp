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
 *    alive) leaves its share to the caller's own loop;
 *  - a range waits only for participants that joined it while it still
 *    had work, never for one still queued behind busy workers, so nested
 *    ranges make progress;
 *  - with no worker thread alive, bootPoolEnqueue runs the job on the
 *    caller, so the boot job runs even when no thread could be started.
 *
 * A range hands out chunks of indices (about span / (participants x 8),
 * at least one) with one atomic increment each, so tiny items do not
 * serialise on the counter while the tail still balances across threads.
 *
 * Stopping: bootPoolStopAndJoin (from the thread that must end the process)
 * asks everything to stop: ranges hand out no further chunks, queued jobs
 * that have not started are dropped (range participants still run and
 * find nothing left), the boot job returns at its next
 * check of bootPoolStopRequested, and the workers are joined. Afterwards no
 * worker runs code that exit handlers could pull the ground from under.
 * A worker that asked the main thread to end the process stops for good
 * (bootPoolParkCurrentThread): shut-down leaves it be, and a range waiting
 * on it ends the process (on the main thread) or stops as well.
 *
 * Lock order: a range batch's mutex is never held while the pool mutex is
 * taken, and no job runs with either held.
 */
#include "bootpool.h"
#include "bootpool_internal.h"

#include <SDL2/SDL.h>
#include <stdio.h>
#include <stdint.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "config.h"
#include "crash.h"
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
	s32 sleeping;     /* workers blocked on cv_work */
	std::atomic<s32> pending; /* count, readable without the mutex by spinning workers */
	SDL_Thread *workers[BOOT_POOL_MAX_WORKERS];
	/* Per worker, under the mutex: its loop returned, or it stopped for good
	 * (it asked the main thread to end the process) and is never joined. */
	bool exited[BOOT_POOL_MAX_WORKERS];
	bool parked[BOOT_POOL_MAX_WORKERS];
} boot_pool_t;

/* A range's state: the participants inside their loop in the low bits,
 * RANGE_CLOSED once the caller finished its own loop (joins are refused from
 * then on), and for the board the range's number in the upper half, so a
 * worker joins each range once. One atomic word, so joining and leaving take
 * no lock: with many workers a mutex there made them queue on one another. */
#define RANGE_ACTIVE_MASK 0x7fffffffull
#define RANGE_CLOSED 0x80000000ull

/* A range shared by its caller and its participants. Off the board, the
 * last holder frees it, so a participant that a worker takes only after the
 * range returned still finds it. */
typedef struct boot_range_batch_t {
	std::mutex mutex; /* only for the caller's sleep and the last leaver's wake-up */
	std::condition_variable cv_done;
	/* Closed until its caller opens it. Its own cache line: every participant
	 * joins and leaves through it while workers watch it. */
	alignas(64) std::atomic<u64> state{RANGE_CLOSED};
	/* Set by the caller before it opens the range; participants read them
	 * only between their join and their leave. */
	boot_range_fn fn;
	void *user_ctx;
	s64 end_index;
	s64 grain;
	/* Handed out a chunk at a time, ascending; wide so overshoot cannot wrap.
	 * On its own cache line: every participant increments it. */
	alignas(64) std::atomic<s64> next_index;
	alignas(64) char after_next_index;
} boot_range_batch_t;

// Never destroyed: exit() may run while a worker that handed the end of the
// process to the main thread (a refused ROM) waits for ever, or while others
// still wait on the pool's condition variables; destroying those would block.
static boot_pool_t &s_Pool = *new boot_pool_t;
/* Pause instructions a worker spins through (some tens of microseconds)
 * before it sleeps. */
#define BOOT_POOL_SPIN 2000
static s32 s_CfgWorkerOverride = 0;
static s32 s_CfgRegistered = 0;
static s32 s_LastPhysicalCores = 0;
static std::atomic<s32> s_TestFailThreads{0};
/* Read before every item: on a cache line of its own, so the pool's other
 * words being written do not take it from every participant. */
alignas(64) static std::atomic<s32> s_StopRequested{0};
static thread_local s32 t_IsWorker = 0;
static thread_local s32 t_WorkerIndex = -1;

static void s_rangeJob(void *arg);

/* The board: the one range that awake workers join without a queued job
 * (a queued job per participant costs the range's caller a wake-up and the
 * workers a fight over the queue's mutex). One batch, never freed and used
 * by one range after another: a participant touches its fields only between
 * its join and its leave, and the next range takes the board only once
 * every participant of the last one left. */
static boot_range_batch_t &s_Board = *new boot_range_batch_t;
alignas(64) static std::atomic<s32> s_BoardTaken{0};
static u32 s_BoardGen = 0; /* the board's owner's alone (s_BoardTaken orders them) */
static thread_local u32 t_LastGen = 0;

static bool s_boardJoinable(void)
{
	const u64 state = s_Board.state.load(std::memory_order_relaxed);
	return !(state & RANGE_CLOSED) && (u32)(state >> 32) != t_LastGen;
}

static void s_rangeLoop(boot_range_batch_t *b);
static void s_rangeLeave(boot_range_batch_t *b);

/* Joins the board's range once and runs its share; 1 when it did. */
static s32 s_boardJoin(void)
{
	u64 state = s_Board.state.load(std::memory_order_relaxed);
	for (;;) {
		const u32 gen = (u32)(state >> 32);
		if ((state & RANGE_CLOSED) || gen == t_LastGen) {
			return 0;
		}
		// Acquire: the caller opened the range with its fields set.
		if (s_Board.state.compare_exchange_weak(state, state + 1, std::memory_order_acquire,
				std::memory_order_relaxed)) {
			t_LastGen = gen;
			break;
		}
	}
	// The owner waits for this participant to leave, so the range stays.
	s_rangeLoop(&s_Board);
	s_rangeLeave(&s_Board);
	return 1;
}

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
	s_Pool.pending.store(s_Pool.count, std::memory_order_relaxed);
	s_Pool.in_flight++;
}

static void s_runAndFinish(const boot_job_t &job)
{
	// Once stopping, only range participants run: they return at once and
	// the range that queued them is waiting for them to count out.
	if (job.fn && (job.fn == s_rangeJob || !s_StopRequested.load())) {
		job.fn(job.arg);
	}
	std::lock_guard<std::mutex> lock(s_Pool.mutex);
	s_Pool.in_flight--;
	if (s_Pool.count == 0 && s_Pool.in_flight == 0) {
		s_Pool.cv_idle.notify_all();
	}
}

static void s_markExited(void)
{
	std::lock_guard<std::mutex> lock(s_Pool.mutex);
	s_Pool.exited[t_WorkerIndex] = true;
	s_Pool.cv_idle.notify_all();
}

static int s_workerLoop(void *index)
{
	t_IsWorker = 1;
	t_WorkerIndex = (s32)(intptr_t)index;
	{
		std::lock_guard<std::mutex> lock(s_Pool.mutex);
		s_Pool.started++;
		s_Pool.cv_idle.notify_all();
	}
	for (;;) {
		// A short spin before sleeping: ranges come in quick succession
		// during boot, and a worker still awake joins without a wake-up.
		for (s32 spin = 0; spin < BOOT_POOL_SPIN && s_Pool.pending.load(std::memory_order_relaxed) == 0
				&& !s_boardJoinable(); spin++) {
			platCpuRelax();
		}
		if (s_boardJoinable() && s_boardJoin()) {
			continue;
		}
		boot_job_t job;
		{
			std::unique_lock<std::mutex> lock(s_Pool.mutex);
			while (!s_Pool.stop && s_Pool.count == 0 && !s_boardJoinable()) {
				s_Pool.sleeping++;
				s_Pool.cv_work.wait(lock);
				s_Pool.sleeping--;
			}
			if (s_Pool.count == 0) {
				if (s_Pool.stop) {
					lock.unlock();
					s_markExited();
					return 0; /* stop requested and nothing left to run */
				}
				continue; /* a range was put on the board */
			}
			s_takeLocked(&job);
		}
		s_runAndFinish(job);
	}
}

/* Queues fn once for each of args[0..count) under one lock, waking only
 * sleeping workers (a range's caller must not pay a wake-up for each of its
 * participants); returns how many were queued, and *full is set when the
 * queue refused the rest. */
static s32 s_enqueueMany(boot_job_fn fn, void *const *args, s32 count, s32 *full)
{
	*full = 0;
	std::lock_guard<std::mutex> lock(s_Pool.mutex);
	if (!s_Pool.initialized.load() || s_Pool.live_workers == 0) {
		return 0;
	}
	s32 queued = 0;
	while (queued < count && s_Pool.count < BOOT_POOL_QUEUE_CAP) {
		s_Pool.queue[s_Pool.tail] = { fn, args[queued++] };
		s_Pool.tail = (s_Pool.tail + 1) % BOOT_POOL_QUEUE_CAP;
		s_Pool.count++;
	}
	*full = queued < count;
	s_Pool.pending.store(s_Pool.count, std::memory_order_relaxed);
	if (queued == 1 && s_Pool.sleeping > 0) {
		s_Pool.cv_work.notify_one();
	} else if (queued > 1 && s_Pool.sleeping > 0) {
		s_Pool.cv_work.notify_all();
	}
	return queued;
}

/* 1 queued; 0 not queued (not running, no worker alive, queue full) and *full set when full. */
static s32 s_tryEnqueue(boot_job_fn fn, void *arg, s32 *full)
{
	return s_enqueueMany(fn, &arg, 1, full);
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
		s_Pool.sleeping = 0;
		s_Pool.pending.store(0);
		s_StopRequested.store(0);
		s_Pool.worker_count = count;
		s_Pool.live_workers = 0;
		s_Pool.started = 0;
		for (s32 i = 0; i < BOOT_POOL_MAX_WORKERS; i++) {
			s_Pool.workers[i] = NULL;
			s_Pool.exited[i] = s_Pool.parked[i] = false;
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
			t = crashCreateSdlThread(s_workerLoop, name, (void *)(intptr_t)i);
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
	// A parked worker never returns: it is left to the process's end.
	for (s32 i = 0; i < BOOT_POOL_MAX_WORKERS; i++) {
		if (!s_Pool.workers[i]) {
			continue;
		}
		bool parked;
		{
			std::unique_lock<std::mutex> lock(s_Pool.mutex);
			s_Pool.cv_idle.wait(lock, [i] { return s_Pool.exited[i] || s_Pool.parked[i]; });
			parked = s_Pool.parked[i];
		}
		if (parked) {
			SDL_DetachThread(s_Pool.workers[i]);
		} else {
			SDL_WaitThread(s_Pool.workers[i], NULL);
		}
		s_Pool.workers[i] = NULL;
	}
	std::lock_guard<std::mutex> lock(s_Pool.mutex);
	s_Pool.initialized.store(0);
	s_Pool.worker_count = 0;
	s_Pool.live_workers = 0;
}

void bootPoolStopAndJoin(void)
{
	if (!s_Pool.initialized.load()) {
		return;
	}
	s_StopRequested.store(1);
	if (t_IsWorker) {
		return; // a worker cannot join itself; the others still stop taking work
	}
	bootPoolShutdown();
}

void bootPoolParkCurrentThread(void)
{
	if (t_IsWorker && t_WorkerIndex >= 0) {
		std::lock_guard<std::mutex> lock(s_Pool.mutex);
		s_Pool.parked[t_WorkerIndex] = true;
		s_Pool.cv_idle.notify_all();
	}
}

s32 bootPoolStopRequested(void)
{
	return s_StopRequested.load();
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

s32 bootPoolRangeGrain(s64 span, s32 participants)
{
	if (participants < 1) {
		participants = 1;
	}
	s64 grain = span / ((s64)participants * 8);
	return grain < 1 ? 1 : grain > 0x7fffffff ? 0x7fffffff : (s32)grain;
}

/* Takes chunks until the range is used up (or a stop was asked). */
static void s_rangeLoop(boot_range_batch_t *b)
{
	// Locals: the items may not reload them from the counter's neighbours.
	const boot_range_fn fn = b->fn;
	void *const ctx = b->user_ctx;
	const s64 end = b->end_index;
	const s64 grain = b->grain;
	while (!s_StopRequested.load(std::memory_order_relaxed)) {
		const s64 first = b->next_index.fetch_add(grain, std::memory_order_relaxed);
		if (first >= end) {
			break;
		}
		const s64 last = first + grain < end ? first + grain : end;
		for (s64 i = first; i < last && !s_StopRequested.load(std::memory_order_relaxed); i++) {
			fn((s32)i, ctx);
		}
	}
}

/* A queued participant: joins unless the caller already finished, then
 * counts itself out. */
static void s_rangeJob(void *arg)
{
	std::shared_ptr<boot_range_batch_t> *held = (std::shared_ptr<boot_range_batch_t> *)arg;
	boot_range_batch_t *b = held->get();
	u64 state = b->state.load(std::memory_order_relaxed);
	bool join = false;
	while (!(state & RANGE_CLOSED) && !join) {
		join = b->state.compare_exchange_weak(state, state + 1, std::memory_order_acquire, std::memory_order_relaxed);
	}
	if (join) {
		s_rangeLoop(b);
		s_rangeLeave(b);
	}
	delete held;
}

/* Counts a participant out; release, so the owner that sees none left
 * sees every item they ran. Only the last one out of a closed range wakes
 * the owner, under the mutex so the wake-up cannot fall between the owner's
 * check and its sleep. */
static void s_rangeLeave(boot_range_batch_t *b)
{
	const u64 prev = b->state.fetch_sub(1, std::memory_order_acq_rel);
	if ((prev & RANGE_CLOSED) && (prev & RANGE_ACTIVE_MASK) == 1) {
		std::lock_guard<std::mutex> lock(b->mutex);
		b->cv_done.notify_all();
	}
}

static bool s_rangeDone(boot_range_batch_t *b)
{
	return (b->state.load(std::memory_order_acquire) & RANGE_ACTIVE_MASK) == 0;
}

/*
 * The caller takes part and, once every chunk is handed out, closes the
 * batch and waits only for participants that joined (they are running and
 * finish their chunks); participants still queued or just woken join
 * nothing. So a range never waits for a thread to be scheduled, and nested
 * ranges cannot wait on one another.
 */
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

	// The board when it is free (workers that are awake join at once,
	// sleeping ones get one wake-up); else, for a range nested in another
	// range's items, a batch of its own and one queued job per participant.
	s32 boardFree = 0;
	const bool onBoard = participants > 1 && s_Pool.initialized.load()
		&& s_BoardTaken.compare_exchange_strong(boardFree, 1, std::memory_order_acquire);
	std::shared_ptr<boot_range_batch_t> batch;
	if (!onBoard) {
		batch = std::make_shared<boot_range_batch_t>();
	}
	boot_range_batch_t *b = onBoard ? &s_Board : batch.get();
	b->next_index.store(begin, std::memory_order_relaxed);
	b->end_index = end;
	b->grain = bootPoolRangeGrain(span, participants);
	b->fn = fn;
	b->user_ctx = ctx;

	if (onBoard) {
		if (++s_BoardGen == 0) {
			s_BoardGen = 1; // 0 is every thread's "joined none yet"
		}
		// Release: a worker whose join sees the range open sees its fields.
		s_Board.state.store((u64)s_BoardGen << 32, std::memory_order_release);
		std::lock_guard<std::mutex> lock(s_Pool.mutex);
		if (s_Pool.sleeping > 0) {
			s_Pool.cv_work.notify_all();
		}
	} else {
		b->state.store(0, std::memory_order_relaxed); // the queue's mutex publishes it
		void *held[BOOT_POOL_MAX_WORKERS];
		const s32 others = participants - 1 < BOOT_POOL_MAX_WORKERS ? participants - 1 : BOOT_POOL_MAX_WORKERS;
		for (s32 i = 0; i < others; i++) {
			held[i] = new std::shared_ptr<boot_range_batch_t>(batch);
		}
		s32 full;
		const s32 queued = s_enqueueMany(s_rangeJob, held, others, &full);
		for (s32 i = queued; i < others; i++) {
			delete (std::shared_ptr<boot_range_batch_t> *)held[i]; /* not queued: the caller's loop covers their share */
		}
	}
	s_rangeLoop(b);

	b->state.fetch_or(RANGE_CLOSED, std::memory_order_acq_rel);
	// Joined participants are busy with their last chunk: a short spin
	// usually sees them out without a sleep and a wake-up.
	for (s32 spin = 0; spin < BOOT_POOL_SPIN && !s_rangeDone(b); spin++) {
		platCpuRelax();
	}
	if (!s_rangeDone(b)) {
		std::unique_lock<std::mutex> lock(b->mutex);
		// A participant that stopped for good (it asked the main thread to end
		// the process) never counts out: then the main thread ends the process
		// itself, and a worker stops as well.
		while (!b->cv_done.wait_for(lock, std::chrono::milliseconds(50), [b] { return s_rangeDone(b); })) {
			if (sysEndProcessPending()) {
				lock.unlock();
				if (sysIsMainThread()) {
					sysEndProcessPoll();
				}
				sysEndProcess(1, nullptr, nullptr);
			}
		}
	}
	if (onBoard) {
		s_BoardTaken.store(0, std::memory_order_release); // every participant left: the next range may reuse it
	}
}
