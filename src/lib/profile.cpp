/*
 * The console profiler and a few debugging hooks. Kept as hooks that do
 * nothing; the main tick still calls profileRender and profileSetMarker.
 */
#include "lib/profile.h"

extern "C" void profileInit(void)
{
}

extern "C" void profileTick(void)
{
}

extern "C" void profileReset(void)
{
}

extern "C" void profile00009a98(void)
{
}

extern "C" void profileSetMarker(u32 marker)
{
}

extern "C" Gfx *profileRender(Gfx *gdl)
{
	return gdl;
}

extern "C" void vmPrintStatsIfEnabled(void)
{
}

extern "C" void func00004f60nb(void)
{
}

extern "C" void func000034d0(void)
{
}

extern "C" void func000034d8(void)
{
}

extern "C" void func000034e0(void)
{
}

extern "C" void func00014850(void)
{
}
