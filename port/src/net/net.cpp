/*
 * Null forms of the network entry points the core library names, for
 * executables that link the core without the network library (the core's
 * tests and tools). They are weak, so the game program gets the real ones;
 * here networking never starts.
 */
#include "bootsvc.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK s32 g_NetInit = 0;

QV_WEAK void netInit(void)
{
}

QV_WEAK s32 netDisconnect(void)
{
	return -1;
}

QV_WEAK void netConfigSanitizeLoadedAddresses(void)
{
}

/* Without the network library there is no networked stage to end. */
QV_WEAK void netServerStageEnd(void)
{
}

/* Without the network library no match starts. */
QV_WEAK s32 matchStart(void)
{
	return -1;
}

}
