#ifndef QV_LIB_MEMP_H
#define QV_LIB_MEMP_H
/*
 * The game heap's fixed pools (two-ended stack allocators, emptied as a
 * whole) and the tagged general-heap allocations that outlive stage resets.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MEMPOOL_STAGE     4
#define MEMPOOL_PERMANENT 6
#define MEMPOOL_8         8
#define MEMPOOL_COUNT     9

#define MEMBANK_ONBOARD   0
#define MEMBANK_EXPANSION 1

typedef struct memorypool {
	u8 *start;          /* null: the pool was given no memory */
	u8 *leftpos;        /* null: disabled */
	u8 *rightpos;       /* lowest byte handed out from the right end */
	u8 *end;
	u8 *prevallocation; /* latest left-end allocation, the only one that can be resized */
} memorypool;

extern memorypool g_MempOnboardPools[MEMPOOL_COUNT];
extern memorypool g_MempExpansionPools[MEMPOOL_COUNT];

void mempInit(void);
void mempInitRegion(memorypool *pool, u8 *start, u32 size);
void mempSetLockFns(void (*lock)(void), void (*unlock)(void));
void mempSetHeap(u8 *heapstart, u32 heaplen);
void *mempAllocFromBank(memorypool *bank, u32 size, u8 poolnum);
void *mempAllocFromBankRight(memorypool *bank, u32 size, u8 poolnum);
void *mempAlloc(u32 len, u8 pool);
void *mempAllocFromRight(u32 len, u8 pool);
/* 1 resized in place, 2 not the pool's latest allocation, 0 growth refused. */
s32 mempRealloc(void *allocation, s32 newsize, u8 poolnum);
u32 mempGetPoolFree(u8 poolnum, u32 bank);
u32 mempGetStageFree(void);
void *mempGetNextStageAllocation(void);
void mempResetPool(u8 pool);
void mempDisablePool(u8 pool);
void memp000124cc(void);

/* Tagged allocations from the general heap (freed together at exit). */
typedef struct pcalloc {
	struct pcalloc *next; /* newest first */
	u32 size;             /* the caller's size */
	char tag[48];
	u32 pad;              /* keeps the header at 64 bytes */
} pcalloc;

void *mempPCAlloc(u32 size, const char *tag);
s32 mempPCValidate(const char *context);
void mempPCFreeAll(void);
u32 mempPCGetTotalAllocated(void);
u32 mempPCGetNumAllocations(void);
s32 checkGuards(pcalloc *alloc, const char *context);

#ifdef __cplusplus
}
#endif

#endif
