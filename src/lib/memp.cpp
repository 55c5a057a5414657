/*
 * Memory pools: the game heap ("Game.MemorySize" MiB) carved into fixed
 * pools that callers name by number.
 *
 * Every pool is a stack with two ends: ordinary allocations advance
 * `leftpos` upwards, textures lower `rightpos` downwards, and nothing is
 * freed singly. A pool is emptied as a whole (mempResetPool: the left end
 * only, so textures survive) or shut (mempDisablePool: left end disabled,
 * right end emptied). Invariant while enabled: start <= leftpos <= rightpos
 * <= end. Pools 6 (permanent, 16 MiB), 4 (stage, 40 MiB) and 8 (4 MiB) are
 * the only ones given memory, all in the onboard bank; the expansion bank
 * stays empty, so asking it always fails silently.
 *
 * Sizes are checked as lengths (free room against the request), never by
 * forming an end address that could wrap.
 */
#include "lib/memp.h"

#include <stdint.h>

#include "system.h"

memorypool g_MempOnboardPools[MEMPOOL_COUNT];
memorypool g_MempExpansionPools[MEMPOOL_COUNT];

static void (*s_mempLock)(void) = nullptr;
static void (*s_mempUnlock)(void) = nullptr;

#define MEMP_MIB(n) ((u32)(n) << 20)

static void s_lock(void)
{
	if (s_mempLock) {
		s_mempLock();
	}
}

static void s_unlock(void)
{
	if (s_mempUnlock) {
		s_mempUnlock();
	}
}

static bool s_validPool(u8 pool)
{
	return pool < MEMPOOL_COUNT;
}

void mempInit(void)
{
}

void memp000124cc(void)
{
}

void mempInitRegion(memorypool *pool, u8 *start, u32 size)
{
	pool->start = start;
	pool->leftpos = nullptr;
	pool->rightpos = start + size;
	pool->end = start + size;
	pool->prevallocation = nullptr;
}

void mempSetLockFns(void (*lock)(void), void (*unlock)(void))
{
	s_mempLock = lock;
	s_mempUnlock = unlock;
}

void mempSetHeap(u8 *heapstart, u32 heaplen)
{
	if (heaplen < MEMP_MIB(64)) {
		sysFatalError("MemorySize too low (%u MB). Minimum required: 64 MB.\nDelete qv.ini to reset to defaults.",
			heaplen >> 20);
	}

	for (s32 i = 0; i < MEMPOOL_COUNT; i++) {
		g_MempOnboardPools[i] = memorypool{};
		g_MempExpansionPools[i] = memorypool{};
	}

	u8 *pos = heapstart;
	u32 size = heaplen < MEMP_MIB(16) ? heaplen : MEMP_MIB(16);
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_PERMANENT], pos, size);
	pos += size;
	heaplen -= size;

	size = heaplen < MEMP_MIB(40) ? heaplen : MEMP_MIB(40);
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pos, size);
	pos += size;
	heaplen -= size;

	size = heaplen < MEMP_MIB(4) ? heaplen : MEMP_MIB(4);
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_8], pos, size);

	sysLogPrintf(LOG_NOTE, "MEMP: PERMANENT [%p, +16 MB)", (void *)g_MempOnboardPools[MEMPOOL_PERMANENT].start);
	sysLogPrintf(LOG_NOTE, "MEMP: STAGE     [%p, +40 MB)", (void *)g_MempOnboardPools[MEMPOOL_STAGE].start);
	sysLogPrintf(LOG_NOTE, "MEMP: POOL_8    [%p, + 4 MB)", (void *)g_MempOnboardPools[MEMPOOL_8].start);
}

void *mempAllocFromBank(memorypool *bank, u32 size, u8 poolnum)
{
	if (!s_validPool(poolnum)) {
		return nullptr;
	}
	memorypool *pool = &bank[poolnum];
	u8 *a = pool->leftpos;
	if (!a) {
		return nullptr;
	}
	if (pool->rightpos < a || (uintptr_t)(pool->rightpos - a) < size) {
		sysLogPrintf(LOG_NOTE, "#warning: memory pool %x is full. Req: %d\n", (u32)(uintptr_t)pool, (s32)size);
		return nullptr;
	}
	pool->leftpos = a + size;
	pool->prevallocation = a;
	return a;
}

void *mempAllocFromBankRight(memorypool *bank, u32 size, u8 poolnum)
{
	if (!s_validPool(poolnum)) {
		return nullptr;
	}
	memorypool *pool = &bank[poolnum];
	u8 *r = pool->rightpos;
	if (!r) {
		return nullptr;
	}
	// A disabled pool (null leftpos) is bounded by its start, so no byte
	// below the pool is ever handed out.
	u8 *low = pool->leftpos ? pool->leftpos : pool->start;
	if (r < low || (uintptr_t)(r - low) < size) {
		return nullptr;
	}
	pool->rightpos = r - size;
	return pool->rightpos;
}

void *mempAlloc(u32 len, u8 pool)
{
	s_lock();
	void *p = mempAllocFromBank(g_MempOnboardPools, len, pool);
	if (!p) {
		p = mempAllocFromBank(g_MempExpansionPools, len, pool);
	}
	s_unlock();
	return p;
}

void *mempAllocFromRight(u32 len, u8 pool)
{
	s_lock();
	void *p = mempAllocFromBankRight(g_MempOnboardPools, len, pool);
	if (!p) {
		p = mempAllocFromBankRight(g_MempExpansionPools, len, pool);
	}
	s_unlock();
	return p;
}

s32 mempRealloc(void *allocation, s32 newsize, u8 poolnum)
{
	if (!s_validPool(poolnum)) {
		return 2;
	}
	s_lock();
	memorypool *pool = nullptr;
	if (allocation && g_MempOnboardPools[poolnum].prevallocation == allocation) {
		pool = &g_MempOnboardPools[poolnum];
	} else if (allocation && g_MempExpansionPools[poolnum].prevallocation == allocation) {
		pool = &g_MempExpansionPools[poolnum];
	}
	if (!pool || !pool->leftpos) {
		s_unlock();
		return 2;
	}

	u8 *prev = pool->prevallocation;
	uintptr_t room = (uintptr_t)(pool->rightpos - prev);
	if (newsize < 0 || (uintptr_t)newsize > room) {
		// Growth past the pool's free room would hand out the right end.
		sysLogPrintf(LOG_WARNING, "MEMP: refusing to resize %p in pool %d to %d bytes (room %u)",
			allocation, poolnum, newsize, (u32)room);
		s_unlock();
		return 0;
	}

	u8 *oldleft = pool->leftpos;
	pool->leftpos = prev + newsize;
	if (pool->leftpos <= oldleft) {
		// Shrinking re-aligns the next allocation to 16 bytes, unless that
		// would reach past the right end.
		uintptr_t up = ((uintptr_t)pool->leftpos + 15) & ~(uintptr_t)15;
		if (up <= (uintptr_t)pool->rightpos) {
			pool->leftpos = (u8 *)up;
		}
	}
	s_unlock();
	return 1;
}

u32 mempGetPoolFree(u8 poolnum, u32 bank)
{
	if (!s_validPool(poolnum)) {
		return 0;
	}
	memorypool *pool = bank == MEMBANK_ONBOARD ? &g_MempOnboardPools[poolnum] : &g_MempExpansionPools[poolnum];
	if (!pool->leftpos || pool->rightpos < pool->leftpos) {
		return 0;
	}
	return (u32)(pool->rightpos - pool->leftpos);
}

u32 mempGetStageFree(void)
{
	return mempGetPoolFree(MEMPOOL_STAGE, MEMBANK_ONBOARD);
}

void *mempGetNextStageAllocation(void)
{
	return g_MempOnboardPools[MEMPOOL_STAGE].leftpos;
}

void mempResetPool(u8 pool)
{
	if (!s_validPool(pool)) {
		return;
	}
	if (pool == MEMPOOL_STAGE) {
		mempPCValidate("mempResetPool(STAGE)");
	}
	s_lock();
	g_MempOnboardPools[pool].leftpos = g_MempOnboardPools[pool].start;
	g_MempOnboardPools[pool].prevallocation = nullptr;
	g_MempExpansionPools[pool].leftpos = g_MempExpansionPools[pool].start;
	g_MempExpansionPools[pool].prevallocation = nullptr;
	s_unlock();
}

void mempDisablePool(u8 pool)
{
	if (!s_validPool(pool)) {
		return;
	}
	s_lock();
	g_MempOnboardPools[pool].leftpos = nullptr;
	g_MempOnboardPools[pool].rightpos = g_MempOnboardPools[pool].end;
	g_MempExpansionPools[pool].leftpos = nullptr;
	g_MempExpansionPools[pool].rightpos = g_MempExpansionPools[pool].end;
	s_unlock();
}
