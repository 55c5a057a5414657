#ifndef QV_BOOTPOOL_INTERNAL_H
#define QV_BOOTPOOL_INTERNAL_H
/* Boot worker pool internals shared with its tests and benchmark. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* "Boot.WorkerThreads" (0 or less: automatic) and the physical core count
 * give the number of workers, 1 to 16. */
s32 bootPoolComputeWorkerCount(s32 override, s32 physicalCores);
/* Physical cores from the platform layer, else SDL's logical CPU count. */
s32 bootPoolDetectPhysicalCores(void);
/* Worker threads actually running (failed creations excluded). */
s32 bootPoolGetLiveWorkerCount(void);
/* Indices one range participant takes per step: span / (participants x 8), at least 1. */
s32 bootPoolRangeGrain(s64 span, s32 participants);
/* Makes the creation of the first `count` workers fail (tests only). */
void bootPoolTestFailThreadCreation(s32 count);

#ifdef __cplusplus
}
#endif

#endif
