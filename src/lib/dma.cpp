/*
 * "ROM" copies. The console copied cartridge data by DMA through a message
 * queue; here the ROM address is an ordinary address and each transfer is a
 * copy that has finished when the call returns. The queue and busy flags are
 * kept (cleared at start-up) for the code that still names them.
 */
#include <string.h>

#include "lib/dma.h"
#include "oslib.h"

u8 g_DmaSlotsBusy[32];
u32 g_DmaNumSlotsBusy;
static OSMesgQueue g_DmaMesgQueue;
static OSMesg g_DmaMesgs[32];

extern "C" void dmaInit(void)
{
	memset(g_DmaSlotsBusy, 0, sizeof(g_DmaSlotsBusy));
	g_DmaNumSlotsBusy = 0;
	osCreateMesgQueue(&g_DmaMesgQueue, g_DmaMesgs, 32);
}

extern "C" void dmaStart(void *memaddr, uintptr_t romaddr, u32 len, s32 priority)
{
	bcopy((const void *)romaddr, memaddr, len);
}

extern "C" void dmaExec(void *memaddr, uintptr_t romaddr, u32 len)
{
	dmaStart(memaddr, romaddr, len, 0);
}

extern "C" void dmaExecHighPriority(void *memaddr, uintptr_t romaddr, u32 len)
{
	dmaStart(memaddr, romaddr, len, 1);
}

extern "C" void *dmaExecWithAutoAlign(void *memaddr, uintptr_t romaddr, u32 len)
{
	uintptr_t aligned = ((uintptr_t)memaddr + 15) & ~(uintptr_t)15;
	uintptr_t odd = romaddr & 1;
	if (len != 0) {
		u32 copylen = (u32)((odd + len + 15) & ~(uintptr_t)15);
		dmaStart((void *)aligned, romaddr & ~(uintptr_t)1, copylen, 0);
	}
	return (void *)(aligned + odd);
}

extern "C" void dmaWait(void)
{
}
