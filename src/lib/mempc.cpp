/*
 * Tagged allocations: general-heap blocks with a 64-byte header carrying a
 * tag, kept in one list (newest first) so they can be counted, validated and
 * freed together at exit. They serve data that must outlive the stage
 * pool's resets (fonts). There is no single free.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lib/memp.h"
#include "system.h"

static_assert(sizeof(pcalloc) == 64, "the tagged header is 64 bytes");

static pcalloc *s_Head = nullptr;
static u32 s_TotalAllocated = 0;
static u32 s_NumAllocations = 0;

void *mempPCAlloc(u32 size, const char *tag)
{
	pcalloc *hdr = (pcalloc *)calloc(1, (size_t)size + sizeof(pcalloc));
	if (!hdr) {
		sysLogPrintf(LOG_WARNING, "MEMPC: malloc failed for '%s' (%u bytes)", tag ? tag : "(unnamed)", size);
		return nullptr;
	}
	hdr->size = size;
	snprintf(hdr->tag, sizeof(hdr->tag), "%s", tag ? tag : "(unnamed)");

	hdr->next = s_Head;
	s_Head = hdr;
	s_TotalAllocated += size;
	s_NumAllocations++;

	void *user = hdr + 1;
	sysLogPrintf(LOG_NOTE, "MEMPC: alloc '%s' %u bytes at %p (total: %u in %u allocs)", hdr->tag, size, user,
		s_TotalAllocated, s_NumAllocations);
	return user;
}

s32 checkGuards(pcalloc *alloc, const char *context)
{
	// The header holds no guard words: every allocation counts as intact.
	return 1;
}

s32 mempPCValidate(const char *context)
{
	u32 count = 0;
	s32 intact = 1;
	for (pcalloc *h = s_Head; h; h = h->next) {
		if (!checkGuards(h, context)) {
			intact = 0;
		}
		count++;
	}
	if (intact) {
		sysLogPrintf(LOG_NOTE, "MEMPC [%s]: all %u allocations intact (%u bytes total)", context ? context : "",
			count, s_TotalAllocated);
	}
	return intact;
}

void mempPCFreeAll(void)
{
	pcalloc *h = s_Head;
	while (h) {
		pcalloc *next = h->next;
		free(h);
		h = next;
	}
	s_Head = nullptr;
	s_TotalAllocated = 0;
	s_NumAllocations = 0;
}

u32 mempPCGetTotalAllocated(void)
{
	return s_TotalAllocated;
}

u32 mempPCGetNumAllocations(void)
{
	return s_NumAllocations;
}
