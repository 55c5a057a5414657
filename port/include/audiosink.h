#ifndef QV_AUDIOSINK_H
#define QV_AUDIOSINK_H
/*
 * Where the output's frames go: a queue-mode device and its clock. Two
 * back-ends: the SDL device (the program's), and a virtual sink that a
 * test drains at 22050 frames a second of an injected clock. The sink is
 * chosen before audioInit; without a choice the SDL one is used.
 */
#include <stddef.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct audiosinkformat {
	s32 freq;
	u16 format; /* SDL's numbering: 0x8010 signed 16-bit little-endian */
	u8 channels;
	u16 samples;
	u32 size; /* bytes of the device buffer (obtained only) */
} audiosinkformat;

typedef struct audiosink {
	const char *name;
	/* Starts the audio subsystem; 0, or -1 with the reason in err. */
	s32 (*init)(char *err, size_t errSize);
	/* Opens the device paused; its id (non-zero), or 0 with the reason. */
	u32 (*open)(const audiosinkformat *want, audiosinkformat *got, char *err, size_t errSize);
	void (*unpause)(u32 dev);
	void (*close)(u32 dev);
	/* 0, or -1 when the device refused the data. */
	s32 (*queue)(u32 dev, const void *data, u32 bytes);
	u32 (*queuedBytes)(u32 dev);
	u32 (*ticksMs)(void);
	u64 (*ticksMs64)(void);
} audiosink;

#define AUDIOSINK_FORMAT_S16LSB 0x8010

const audiosink *audioSinkSdl(void);
const audiosink *audioSinkVirtual(void);
/* The sink audioInit opens next (null: the SDL one). Closes an open device. */
void audioSetSink(const audiosink *sink);
const audiosink *audioGetSink(void);

/* The virtual sink: its clock starts at 1 ms and moves only when told;
 * the queue drains at 22050 frames per second of that clock. */
void audioVirtualSinkReset(void);
void audioVirtualSinkAdvanceUs(u64 us);
/* Keeps a copy of up to capFrames queued frames in buf (null: none). */
void audioVirtualSinkCapture(s16 *buf, u32 capFrames);
u32 audioVirtualSinkCapturedFrames(void);
/* Frames the device ran dry for (drained while empty) since the reset. */
u64 audioVirtualSinkStarvedFrames(void);

#ifdef __cplusplus
}
#endif

#endif
