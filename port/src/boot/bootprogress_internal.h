#ifndef QV_BOOTPROGRESS_INTERNAL_H
#define QV_BOOTPROGRESS_INTERNAL_H
/* Boot progress internals shared with its tests. */
#include "bootprogress.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Replaces the millisecond tick (null: SDL's). */
void bootProgressSetClockForTests(u64 (*clockMs)(void));
f32 bootProgressGetWeight(boot_phase_t phase);
u64 bootProgressGetElapsedMs(boot_phase_t phase);
/* The phase's settings key suffix ("extract_files"), or "". */
const char *bootProgressGetPhaseKey(boot_phase_t phase);

#ifdef __cplusplus
}
#endif

#endif
