#ifndef QV_OSCALLS_SERVICES_H
#define QV_OSCALLS_SERVICES_H
/*
 * What the console-OS shim calls of other subsystems: the input devices,
 * the audio output and the video facade. Declared here until those modules
 * bring their own headers; port/src/oscalls_standins.cpp holds their least
 * forms meanwhile.
 */
#include "oslib.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Input devices: slots 0 to 3. */
s32 inputControllerMask(void);
s32 inputControllerConnected(s32 idx);
s32 inputReadController(s32 idx, OSContPad *npad);
s32 inputRumbleSupported(s32 idx);
void inputRumble(s32 idx, f32 strength, f32 time);

/* Audio output. */
s32 audioGetBytesBuffered(void);
void audioSetNextBuffer(s16 *samples, u32 nbytes);

#ifdef __cplusplus
}
#endif

#endif
