/*
 * The main thread's stack as the character tick's stack guard sees it:
 * recorded once at start-up, before anything ticks characters, so that
 * chraTick can measure its depth from the frame address and skip a
 * character for a frame instead of overflowing the stack.
 */
#include "bootsvc.h"
#include "crash.h"
#include "platform.h"
#include "system.h"

extern "C" {

u32 g_ChrTickStackSize;

void chrTickStackInit(void)
{
	uintptr_t top = 0;
	size_t size = 0;
	if (platThreadStackBounds(&top, &size) != 0) {
		sysLogPrintf(LOG_WARNING, "CHR: main thread stack unknown; the character tick runs without its stack guard");
		return;
	}
	g_ChrTickStackBase = top;
	g_ChrTickStackSize = size > 0xffffffffu ? 0xffffffffu : (u32)size;
}

} // extern "C"
