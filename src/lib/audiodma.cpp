/*
 * The sample-fetch cache (see lib/audiodma.h). Used lines are kept sorted
 * by start address; a fetch is a hit when a line starting at or before the
 * address holds the whole span. A miss takes a free line, starts it at the
 * address rounded down to even and copies 1024 bytes into it (the console
 * read from the cartridge here).
 *
 * Frame numbers: a fetch stamps its line with the counter as it stands
 * after the frame's advance. At the start of a frame every line whose stamp
 * plus one is below the counter is freed, so a line used in frame n serves
 * frames n + 1 and n + 2 and is freed at the start of n + 3.
 *
 * Each line has 16 spare bytes after its 1024: the decoder loads whole
 * 8-byte units and may read up to 8 bytes past a span at the line's end.
 */
#include <string.h>

#include "lib/audiodma.h"
#include "system.h"

#define LINE_ALLOC (ADMA_LINE_BYTES + 16)
#define MAX_SOURCES 16

admaitem g_AdmaItems[ADMA_NUM_ITEMS];
admastate g_AdmaState;
u32 g_AdmaCurFrame;
s32 g_AdmaNumItemsThisFrame;

static struct {
	uintptr_t start;
	uintptr_t end;
} s_Sources[MAX_SOURCES];
static s32 s_NumSources;

s32 admaAddSource(const void *base, u32 len)
{
	uintptr_t start = (uintptr_t)base;
	for (s32 i = 0; i < s_NumSources; i++) {
		if (s_Sources[i].start == start) {
			s_Sources[i].end = start + len;
			return 1;
		}
	}
	if (s_NumSources >= MAX_SOURCES) {
		sysLogPrintf(LOG_WARNING, "AUDIO: no room to register more sample data");
		return 0;
	}
	s_Sources[s_NumSources].start = start;
	s_Sources[s_NumSources].end = start + len;
	s_NumSources++;
	return 1;
}

void admaClearSources(void)
{
	s_NumSources = 0;
}

// Copies the line from the registered data holding its start; what lies
// past that data, or a start in no registered data, reads as zeros.
static void s_fillLine(admaitem *item)
{
	memset(item->ptr, 0, LINE_ALLOC);
	for (s32 i = s_NumSources - 1; i >= 0; i--) {
		if (item->startaddr >= s_Sources[i].start && item->startaddr < s_Sources[i].end) {
			uintptr_t n = s_Sources[i].end - item->startaddr;
			if (n > ADMA_LINE_BYTES) {
				n = ADMA_LINE_BYTES;
			}
			memcpy(item->ptr, (const void *)item->startaddr, n);
			return;
		}
	}
	static bool s_logged = false;
	if (!s_logged) {
		s_logged = true;
		sysLogPrintf(LOG_WARNING, "AUDIO: sample fetch outside the registered sample data; it reads as silence");
	}
}

static void s_unlinkUsed(admaitem *item)
{
	if (g_AdmaState.firstused == item) {
		g_AdmaState.firstused = (admaitem *)item->node.next;
	}
	alUnlink(&item->node);
	item->node.next = item->node.prev = nullptr;
}

static void s_pushFree(admaitem *item)
{
	item->node.next = g_AdmaState.firstfree ? &g_AdmaState.firstfree->node : nullptr;
	item->node.prev = nullptr;
	g_AdmaState.firstfree = item;
}

uintptr_t admaExec(uintptr_t addr, s32 len, void *state)
{
	admaitem *prev = nullptr;
	admaitem *item = g_AdmaState.firstused;
	while (item && item->startaddr <= addr) {
		if (item->startaddr + ADMA_LINE_BYTES >= addr + (uintptr_t)(len > 0 ? len : 0)) {
			item->lastframe = (s32)g_AdmaCurFrame;
			return (uintptr_t)item->ptr + (addr - item->startaddr);
		}
		prev = item;
		item = (admaitem *)item->node.next;
	}

	item = g_AdmaState.firstfree;
	if (!item) {
		// Every line is in use: the caller still needs len readable bytes.
		return g_AdmaState.firstused ? (uintptr_t)g_AdmaState.firstused->ptr : 0;
	}
	g_AdmaState.firstfree = (admaitem *)item->node.next;

	if (prev) {
		alLink(&item->node, &prev->node);
	} else {
		item->node.prev = nullptr;
		item->node.next = g_AdmaState.firstused ? &g_AdmaState.firstused->node : nullptr;
		if (g_AdmaState.firstused) {
			g_AdmaState.firstused->node.prev = &item->node;
		}
		g_AdmaState.firstused = item;
	}

	item->startaddr = addr & ~(uintptr_t)1;
	item->lastframe = (s32)g_AdmaCurFrame;
	g_AdmaNumItemsThisFrame++;
	s_fillLine(item);
	return (uintptr_t)item->ptr + (addr & 1);
}

void admaBeginFrame(void)
{
	admaitem *item = g_AdmaState.firstused;
	while (item) {
		admaitem *next = (admaitem *)item->node.next;
		if ((u32)item->lastframe + 1 < g_AdmaCurFrame) {
			s_unlinkUsed(item);
			s_pushFree(item);
		}
		item = next;
	}
	g_AdmaCurFrame++;
	g_AdmaNumItemsThisFrame = 0;
}

ALDMAproc admaNew(void *state)
{
	if (!g_AdmaState.initialised) {
		g_AdmaState.firstused = nullptr;
		g_AdmaState.firstfree = nullptr;
		for (s32 i = 0; i < ADMA_NUM_ITEMS; i++) {
			g_AdmaItems[i].startaddr = 0;
			g_AdmaItems[i].lastframe = 0;
			g_AdmaItems[i].ptr = (u8 *)alHeapAlloc(n_syn->heap, 1, LINE_ALLOC);
		}
		// Pushed last to first, so the free list runs in array order.
		for (s32 i = ADMA_NUM_ITEMS - 1; i >= 0; i--) {
			if (g_AdmaItems[i].ptr) {
				s_pushFree(&g_AdmaItems[i]);
			}
		}
		g_AdmaState.initialised = 1;
	}
	*(admastate **)state = &g_AdmaState;
	return admaExec;
}
