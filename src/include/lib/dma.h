#ifndef QV_LIB_DMA_H
#define QV_LIB_DMA_H
/*
 * "ROM" copies. The ROM address is an ordinary memory address in this
 * system, so every transfer is a plain copy that has finished on return.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

extern u8 g_DmaSlotsBusy[32];
extern u32 g_DmaNumSlotsBusy;

void dmaInit(void);
void dmaStart(void *memaddr, uintptr_t romaddr, u32 len, s32 priority);
void dmaExec(void *memaddr, uintptr_t romaddr, u32 len);
void dmaExecHighPriority(void *memaddr, uintptr_t romaddr, u32 len);
/*
 * Copies ((romaddr & 1) + len) rounded up to 16 bytes from romaddr & ~1 to
 * memaddr rounded up to 16; returns where the requested data starts. The
 * destination must hold up to 31 bytes more than len.
 */
void *dmaExecWithAutoAlign(void *memaddr, uintptr_t romaddr, u32 len);
void dmaWait(void);

#ifdef __cplusplus
}
#endif

#endif
