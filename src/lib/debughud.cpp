/*
 * The console's debug text overlay. Kept as hooks that do nothing so the
 * game code that calls them runs unchanged; the GUI has its own overlays.
 */
#include "lib/debughud.h"

extern "C" void dhudInit(void)
{
}

extern "C" void dhudReset(void)
{
}

extern "C" void dhudResetPos(void)
{
}

extern "C" void dhudClear(void)
{
}

extern "C" void dhudSetPos(s32 x, s32 y)
{
}

extern "C" void dhudSetFgColour(s32 r, s32 g, s32 b, s32 a)
{
}

extern "C" void dhudSetBgColour(s32 r, s32 g, s32 b, s32 a)
{
}

extern "C" void dhudPrintChar(u8 c)
{
}

extern "C" void dhudPrintCharAt(s32 x, s32 y, u8 c)
{
}

extern "C" void dhudPrintString(const char *text)
{
}

extern "C" void dhudPrintStringAt(s32 x, s32 y, const char *text)
{
}

extern "C" Gfx *dhudRender(Gfx *gdl)
{
	return gdl;
}
