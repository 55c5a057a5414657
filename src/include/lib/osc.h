#ifndef QV_LIB_OSC_H
#define QV_LIB_OSC_H
/*
 * Tremolo and vibrato oscillators for the sequence players: a pool of 60
 * records, two simple sine oscillators (type 1 volume, type 128 pitch) and
 * a family of square, triangle, sine and sawtooth shapes with a delayed
 * start and a fade-in. A pitch oscillator (type bit 7) outputs a frequency
 * ratio; a volume oscillator outputs a level around 127.
 */
#include "types.h"
#include "lib/naudio/n_libaudio.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OSC_POOL_SIZE 60
#define OSC_RATE_COUNT 100
#define OSC_TIME_COUNT 127

typedef struct oscData {
	struct oscData *next;
	u8 type;
	u8 stateFlags;
	u16 maxCount;
	s32 curCount; /* update interval, us */
	f32 unk0c; /* depth */
	f32 unk10; /* offset */
	u16 unk14; /* phase step counter */
	u16 unk16; /* steps per cycle */
	f32 unk18; /* fade-in level 0..1 */
	f32 unk1c; /* fade-in increment per update */
	u16 unk22; /* steps per cycle of a simple oscillator */
	u16 unk24; /* its step counter */
	union {
		struct {
			u8 unk28; /* half depth */
			u8 unk29; /* 127 - half depth */
		} vol;
		f32 unk28; /* depth in cents */
	} data;
} oscData;

extern oscData oscStates[OSC_POOL_SIZE];
extern oscData *freeOscStateList;
/* Rates in cycles per second, by controller value. */
extern const f32 var8005f34c[OSC_RATE_COUNT];
/* Times in microseconds, by controller value (0..126). */
extern const s32 var8005f150[OSC_TIME_COUNT];

/* Links count records into the free list (the first argument is unused). */
void func00030bfc(void *unused, s32 count);
/* Stores the three oscillator callbacks in a sequence-player configuration. */
void func00030c98(ALSeqpConfig *config);

/* The delay before the first update (0: no oscillator was started); on
 * success *oscState is the record and *initVal the starting output. */
ALMicroTime initOsc(void **oscState, f32 *initVal, u8 oscType, u8 oscRate, u8 oscDepth, u8 oscDelay, u8 fadeIn);
/* Writes the next output and returns the time to the update after it. */
ALMicroTime updateOsc(void *oscState, f32 *updateVal);
void stopOsc(void *oscState);

/* 1.030993^depth: a pitch oscillator's excursion in cents. */
f32 _depth2Cents(u8 depth);

#ifdef __cplusplus
}
#endif

#endif
