/*
 * The audio heap: one block handed out front to back in 16-byte-rounded
 * pieces and never freed. The synthesizer and its players take everything
 * they need from it at start-up, so nothing allocates while sound plays.
 */
#include "lib/naudio/n_libaudio.h"

void alHeapInit(ALHeap *hp, u8 *base, s32 len)
{
	hp->base = base;
	hp->cur = base;
	hp->len = len;
	hp->count = 0;
}

void *alHeapDBAlloc(u8 *file, s32 line, ALHeap *hp, s32 num, s32 size)
{
	if (num < 0 || size < 0) {
		return nullptr;
	}
	s64 bytes = ((s64)num * size + 15) & ~(s64)15;
	s64 used = hp->cur - hp->base;
	if (used + bytes > hp->len) {
		return nullptr;
	}
	u8 *p = hp->cur;
	hp->cur += bytes;
	return p;
}
