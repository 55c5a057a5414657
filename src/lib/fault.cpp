/*
 * Assertion reports of the game: logged through the remote-monitor print;
 * execution continues as it did on the console.
 */
#include "crash.h"
#include "lib/fault.h"
#include "lib/rmon.h"

extern "C" void faultInit(void)
{
	crashCreateThread();
}

extern "C" void faultAssert(const char *message, const char *file, s32 line)
{
	rmonPrintf("ASSERTION : %s, %d: (\"%s\")\n", file, line, message);
}
