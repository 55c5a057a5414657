#ifndef QV_LIB_AUDIODMA_H
#define QV_LIB_AUDIODMA_H
/*
 * The sample-fetch cache: every synthesizer voice reads its ADPCM bytes
 * through 200 cache lines of 1024 bytes. A line stays cached for two frames
 * after the one it was last used in. Lines are filled only from sample data
 * registered with `admaAddSource` (the rest of a line past the data is
 * zero), so a fetch never reads outside what was loaded.
 */
#include "types.h"
#include "lib/naudio/n_libaudio.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ADMA_NUM_ITEMS 200
#define ADMA_LINE_BYTES 1024

typedef struct admaitem {
	ALLink node;
	uintptr_t startaddr;
	s32 lastframe;
	u8 *ptr;
} admaitem;

typedef struct admastate {
	u8 initialised;
	admaitem *firstused;
	admaitem *firstfree;
} admastate;

extern admaitem g_AdmaItems[ADMA_NUM_ITEMS];
extern admastate g_AdmaState;
extern u32 g_AdmaCurFrame;
extern s32 g_AdmaNumItemsThisFrame;

/* The fetch-channel factory handed to the synthesizer: the first call
 * builds the cache on the synthesizer's heap. */
ALDMAproc admaNew(void *state);
/* An address from which len bytes starting at addr can be read. */
uintptr_t admaExec(uintptr_t addr, s32 len, void *state);
/* Releases lines unused for two frames and advances the frame counter. */
void admaBeginFrame(void);

/* Registers sample data the cache may copy from; returns 0 when the table
 * of sources is full. */
s32 admaAddSource(const void *base, u32 len);
void admaClearSources(void);

#ifdef __cplusplus
}
#endif

#endif
