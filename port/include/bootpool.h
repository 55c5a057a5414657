#ifndef QV_BOOTPOOL_H
#define QV_BOOTPOOL_H
/*
 * The boot worker pool: a few threads ("boot_worker_%d") that live only
 * during start-up. The entry queues the boot catalog job on it; extraction,
 * verification and the typed loaders fan work out with the blocking
 * parallel range, in which the calling thread always takes part. Every
 * call may be made from any thread.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define BOOT_POOL_MAX_WORKERS 16
#define BOOT_POOL_QUEUE_CAP 256

typedef void (*boot_job_fn)(void *arg);
typedef void (*boot_range_fn)(s32 index, void *ctx);

void bootPoolInit(void);
void bootPoolShutdown(void);
/* For a thread about to end the process while the pool may be busy: asks
 * every job and range to stop, drops queued jobs not yet started and joins
 * the workers, so no worker runs while exit handlers run. From a worker it
 * only asks (a thread cannot join itself). Nothing when not running. */
void bootPoolStopAndJoin(void);
/* For a worker that stops for good (it handed the end of the process to the
 * main thread): shut-down no longer waits for it. Nothing on other threads. */
void bootPoolParkCurrentThread(void);
/* 1 once a stop was asked; long jobs check it between their steps. */
s32 bootPoolStopRequested(void);
/* Queues one job; dropped (with a log line) when the queue is full or the
 * pool is not running. With no worker thread alive the job runs at once on
 * the caller. */
void bootPoolEnqueue(boot_job_fn fn, void *arg);
/* Waits until no job is queued or running. */
void bootPoolWaitIdle(void);
s32 bootPoolGetWorkerCount(void);
/* Workers plus the calling thread; 0 when the pool is not running. */
s32 bootPoolGetThreadCount(void);
/* Calls fn(i, ctx) once for every i in [begin, end), on up to as many
 * threads as there are workers, and returns when every call returned. */
void bootPoolForRangeBlocking(s32 begin, s32 end, boot_range_fn fn, void *ctx);

#ifdef __cplusplus
}
#endif

#endif
