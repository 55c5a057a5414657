/*
 * Least forms of the input-device, audio-output and video services the
 * console-OS shim calls, until their modules exist: no controller, nothing
 * queued, nothing drawn. Each module that lands takes its functions out of
 * this file.
 */
#include "oscalls_services.h"
#include "standin.h"

s32 inputControllerMask(void)
{
	STANDIN();
	return 0;
}

s32 inputControllerConnected(s32 idx)
{
	STANDIN();
	return 0;
}

s32 inputReadController(s32 idx, OSContPad *npad)
{
	STANDIN();
	if (idx < 0 || idx > 3 || !npad) {
		return -1;
	}
	npad->button = 0;
	return 0;
}

s32 inputRumbleSupported(s32 idx)
{
	STANDIN();
	return 0;
}

void inputRumble(s32 idx, f32 strength, f32 time)
{
	STANDIN();
}

s32 audioGetBytesBuffered(void)
{
	STANDIN();
	return 0;
}

void audioSetNextBuffer(s16 *samples, u32 nbytes)
{
	STANDIN();
}
