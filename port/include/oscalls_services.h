#ifndef QV_OSCALLS_SERVICES_H
#define QV_OSCALLS_SERVICES_H
/*
 * What the console-OS shim calls of the audio output. Declared here until
 * that module brings its own header; port/src/oscalls_standins.cpp holds
 * the least forms meanwhile. (The input devices are input.h.)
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
