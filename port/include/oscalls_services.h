#ifndef QV_OSCALLS_SERVICES_H
#define QV_OSCALLS_SERVICES_H
/*
 * What the console-OS shim calls of the audio output (port/src/audio/audio.cpp,
 * whose header audio.h declares them too). (The input devices are input.h.)
 */
#include "oslib.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Audio output. */
s32 audioGetBytesBuffered(void);
void audioSetNextBuffer(s16 *samples, u32 nbytes);

#ifdef __cplusplus
}
#endif

#endif
