/*
 * The arena heap. One block of the stage pool is described by a table of at
 * most 124 free spaces; the heap keeps no per-block header, so the caller
 * passes a block's size back when freeing it.
 *
 * Freeing only records the range, in a slot near the ones describing
 * neighbouring addresses; joining neighbours is left to defragmentation
 * passes (one bubble-sort sweep by address with adjacent merges), of which
 * memaPrint runs one per frame. When the table is full, memaMakeSlot
 * sacrifices the smallest free range until the next reset.
 *
 * Freeing a range that is not an arena block (outside the heap, or
 * overlapping a range already free) is refused with a log line: recording
 * it would let the same bytes be handed out twice.
 */
#include "lib/mema.h"

#include "system.h"

#define MEMA_ALLONES (~(uintptr_t)0)

memaheap g_MemaHeap;
uintptr_t g_MemaHeapStart = 0;
uintptr_t g_MemaHeapSize = 0;

void memaInit(void)
{
}

void mema00012cd4(void)
{
}

void memaSwap(memaspace *a, memaspace *b)
{
	memaspace tmp = *a;
	*a = *b;
	*b = tmp;
}

void memaMerge(memaspace *a, memaspace *b)
{
	a->size += b->size;
	b->addr = 0;
	b->size = 0;
}

// Slot i of the walk, the trailing sentinels following the table.
static memaspace *s_rec(memaheap *heap, s32 i)
{
	if (i < MEMA_NUM_SPACES) {
		return &heap->spaces[i];
	}
	return i == MEMA_NUM_SPACES ? &heap->end1 : &heap->end2;
}

// The record after spaces[i]: the next slot, or the trailing sentinel.
static memaspace *s_next(memaheap *heap, s32 i)
{
	return s_rec(heap, i + 1);
}

void memaReset(void *heapaddr, u64 heapsize)
{
	g_MemaHeap.unk000 = 0;
	g_MemaHeap.start.addr = 0;
	g_MemaHeap.start.size = 0;
	for (s32 i = 0; i < MEMA_NUM_SPACES; i++) {
		g_MemaHeap.spaces[i].addr = 0;
		g_MemaHeap.spaces[i].size = 0;
	}
	g_MemaHeap.end1.addr = MEMA_ALLONES;
	g_MemaHeap.end1.size = 0;
	g_MemaHeap.end2.addr = MEMA_ALLONES;
	g_MemaHeap.end2.size = MEMA_ALLONES;

	g_MemaHeapStart = (uintptr_t)heapaddr;
	g_MemaHeapSize = (uintptr_t)heapsize;
	g_MemaHeap.spaces[0].addr = (uintptr_t)heapaddr;
	g_MemaHeap.spaces[0].size = (uintptr_t)heapsize;
}

static void *s_take(memaspace *slot, u64 size)
{
	uintptr_t addr = slot->addr;
	slot->addr += size;
	slot->size -= size;
	if (slot->size == 0) {
		slot->addr = 0;
	}
	return (void *)addr;
}

void *memaAlloc(u64 size)
{
	memaheap *heap = &g_MemaHeap;

	// Best fit over the first 16 slots, stopping early at a near fit.
	s32 best = -1;
	u64 bestdiff = ~(u64)0;
	s32 i;
	for (i = 0; i < 16; i++) {
		memaspace *s = &heap->spaces[i];
		if (s->addr == MEMA_ALLONES) {
			break;
		}
		if (s->size < size) {
			continue;
		}
		u64 diff = s->size - size;
		if (diff >= bestdiff) {
			continue;
		}
		best = i;
		if (diff < 64 || diff < size / 4) {
			break;
		}
		bestdiff = diff;
	}
	if (best >= 0) {
		return s_take(&heap->spaces[best], size);
	}

	// First fit from where the walk stopped; end2 always qualifies.
	while (s_rec(heap, i)->size < size) {
		i++;
	}
	if (s_rec(heap, i)->addr != MEMA_ALLONES) {
		return s_take(s_rec(heap, i), size);
	}

	for (s32 pass = 0; pass < 8; pass++) {
		memaDefragPass(heap);
	}
	for (i = 0; s_rec(heap, i)->size < size; i++) {
	}
	if (s_rec(heap, i)->addr == MEMA_ALLONES) {
		return nullptr;
	}
	return s_take(s_rec(heap, i), size);
}

static bool s_isArenaBlock(uintptr_t addr, u64 size)
{
	if (size == 0 || g_MemaHeapSize == 0 || addr < g_MemaHeapStart) {
		return false;
	}
	u64 offset = addr - g_MemaHeapStart;
	if (offset >= g_MemaHeapSize || size > g_MemaHeapSize - offset) {
		return false;
	}
	for (s32 i = 0; i < MEMA_NUM_SPACES; i++) {
		const memaspace *s = &g_MemaHeap.spaces[i];
		if (s->size && addr < s->addr + s->size && s->addr < addr + size) {
			return false;
		}
	}
	return true;
}

static void s_memaFree(memaheap *heap, uintptr_t addr, u64 size)
{
	s32 i = (s32)(((u64)(addr - g_MemaHeapStart) * MEMA_NUM_SPACES) / g_MemaHeapSize);
	while (i < MEMA_NUM_SPACES && heap->spaces[i].size != 0) {
		i++;
	}
	memaspace *slot = i < MEMA_NUM_SPACES ? &heap->spaces[i] : memaMakeSlot(heap);
	slot->addr = addr;
	slot->size = size;
}

void memaFree(void *addr, u64 size)
{
	if (!s_isArenaBlock((uintptr_t)addr, size)) {
		sysLogPrintf(LOG_WARNING, "MEMA: refusing to free %p (%llu bytes): not an arena block", addr,
			(unsigned long long)size);
		return;
	}
	s_memaFree(&g_MemaHeap, (uintptr_t)addr, size);
}

memaspace *memaMakeSlot(memaheap *heap)
{
	for (s32 pass = 0; pass < MEMA_NUM_SPACES; pass++) {
		for (s32 i = 0; i < MEMA_NUM_SPACES; i++) {
			memaspace *cur = &heap->spaces[i];
			if (cur->size == 0) {
				return cur;
			}
			memaspace *next = s_next(heap, i);
			if (next->addr < cur->addr) {
				memaSwap(cur, next);
			}
			if (cur->addr + cur->size == next->addr) {
				memaMerge(cur, next);
				return next;
			}
		}
	}

	// No room could be made: the smallest range is given up.
	memaspace *smallest = &heap->spaces[0];
	for (s32 i = 1; i < MEMA_NUM_SPACES; i++) {
		if (heap->spaces[i].size < smallest->size) {
			smallest = &heap->spaces[i];
		}
	}
	return smallest;
}

s32 memaDefragPass(memaheap *heap)
{
	memaspace *prev = &heap->start;
	uintptr_t prevaddr = 0;
	s32 merged = 0;
	for (s32 i = 0; i < MEMA_NUM_SPACES; i++) {
		memaspace *cur = &heap->spaces[i];
		if (cur->size == 0) {
			continue;
		}
		if (cur->addr < prevaddr) {
			memaSwap(cur, prev);
		}
		if (prevaddr + prev->size == cur->addr) {
			memaMerge(prev, cur);
			cur = prev;
			merged = 1;
		}
		prevaddr = cur->addr;
		prev = cur;
	}
	return merged;
}

void memaDefrag(void)
{
	while (memaDefragPass(&g_MemaHeap)) {
	}
}

void memaPrint(void)
{
	memaDefragPass(&g_MemaHeap);
}

uintptr_t memaGrow(uintptr_t addr, u64 amount)
{
	for (s32 i = 0; i < MEMA_NUM_SPACES; i++) {
		memaspace *s = &g_MemaHeap.spaces[i];
		if (s->addr == addr && s->size >= amount) {
			s_take(s, amount);
			return addr;
		}
	}
	return 0;
}

s32 memaRealloc(uintptr_t addr, u64 oldsize, u64 newsize)
{
	if (newsize > oldsize) {
		return memaGrow(addr + oldsize, newsize - oldsize) ? 1 : 0;
	}
	if (newsize < oldsize) {
		memaFree((void *)(addr + newsize), oldsize - newsize);
	}
	return 1;
}

u64 memaGetLongestFree(void)
{
	memaDefrag();
	s32 longest = 0;
	for (s32 i = 0; i < MEMA_NUM_SPACES; i++) {
		if (g_MemaHeap.spaces[i].size > (u64)(s64)longest) {
			longest = (s32)g_MemaHeap.spaces[i].size;
		}
	}
	return (u64)(s64)longest;
}

u32 memaGetSize(void)
{
	return (u32)g_MemaHeapSize;
}
