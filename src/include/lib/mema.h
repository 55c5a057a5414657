#ifndef QV_LIB_MEMA_H
#define QV_LIB_MEMA_H
/*
 * The arena heap: the game side's one allocator that frees single blocks.
 * Rebuilt from a block of the stage pool at every stage start; callers
 * remember each block's size and pass it back when freeing.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MEMA_NUM_SPACES 124

typedef struct memaspace {
	uintptr_t addr;
	uintptr_t size; /* 0: empty slot (address 0) */
} memaspace;

typedef struct memaheap {
	u32 unk000;
	memaspace start;                   /* leading sentinel (0, 0) */
	memaspace spaces[MEMA_NUM_SPACES]; /* free spaces, in no guaranteed order */
	memaspace end1;                    /* (all ones, 0): stops walks for an empty slot */
	memaspace end2;                    /* (all ones, all ones): stops walks for a big enough space */
} memaheap;

extern memaheap g_MemaHeap;
extern uintptr_t g_MemaHeapStart;
extern uintptr_t g_MemaHeapSize;

void memaInit(void);
void memaReset(void *heapaddr, u64 heapsize);
void *memaAlloc(u64 size);
void memaFree(void *addr, u64 size);
s32 memaRealloc(uintptr_t addr, u64 oldsize, u64 newsize);
uintptr_t memaGrow(uintptr_t addr, u64 amount);
u64 memaGetLongestFree(void);
u32 memaGetSize(void);
void memaDefrag(void);
void memaPrint(void);
s32 memaDefragPass(memaheap *heap);
memaspace *memaMakeSlot(memaheap *heap);
void memaSwap(memaspace *a, memaspace *b);
void memaMerge(memaspace *a, memaspace *b);
void mema00012cd4(void);

#ifdef __cplusplus
}
#endif

#endif
