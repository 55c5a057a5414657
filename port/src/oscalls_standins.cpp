/*
 * Least forms of the audio-output services the console-OS shim calls, until
 * that module exists: nothing queued. The module that lands takes its
 * functions out of this file.
 */
#include "oscalls_services.h"
#include "standin.h"

s32 audioGetBytesBuffered(void)
{
	STANDIN();
	return 0;
}

void audioSetNextBuffer(s16 *samples, u32 nbytes)
{
	STANDIN();
}
