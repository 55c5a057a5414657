/*
 * Console-only routines of the game that have nothing to do in this system.
 * The stage reset and stop still call some of them, and the file loader
 * calls stub0f175f58 for every file it loads.
 */
#include "game/stubs.h"

extern "C" void stub0f000840(void)
{
}

extern "C" void stub0f000850(void)
{
}

extern "C" void stub0f000860(void)
{
}

extern "C" void stub0f000870(void)
{
}

extern "C" void stub0f0008e0(void)
{
}

extern "C" void stub0f0008f0(void)
{
}

extern "C" void stub0f000900(void)
{
}

extern "C" void stub0f000910(void)
{
}

extern "C" void stub0f00b180(void)
{
}

extern "C" void stub0f00b200(void)
{
}

extern "C" void stub0f013540(void)
{
}

extern "C" void stub0f015260(void)
{
}

extern "C" void stub0f015270(void)
{
}

extern "C" void stub0f0153f0(void)
{
}

extern "C" void stub0f015400(void)
{
}

extern "C" void stub0f015410(void)
{
}

extern "C" void stub0f102230(void)
{
}

extern "C" void stub0f175f50(void)
{
}

extern "C" void stub0f175f78(void)
{
}

extern "C" void stub0f176058(void)
{
}

extern "C" void stub0f176074(void)
{
}

extern "C" void stub0f175f58(s32 arg0, u8 *addr, u32 numwords)
{
}

extern "C" s32 stub0f11eff0(s32 arg0)
{
	return arg0;
}

extern "C" s32 stub0f176000(s32 arg0)
{
	return arg0;
}

extern "C" s32 stub0f176008(s32 arg0, s32 arg1, s32 arg2, s32 arg3)
{
	return arg0;
}

extern "C" s32 stub0f17601c(s32 arg0, s32 arg1, s32 arg2, s32 arg3)
{
	return arg0;
}

extern "C" s32 stub0f176030(s32 arg0, s32 arg1, s32 arg2, s32 arg3)
{
	return arg0;
}

extern "C" s32 stub0f176044(s32 arg0, s32 arg1, s32 arg2, s32 arg3)
{
	return arg0;
}

extern "C" s32 stub0f176060(s32 arg0, s32 arg1, s32 arg2, s32 arg3)
{
	return arg0;
}

extern "C" s32 stub0f175f68(s32 arg0, s32 arg1)
{
	return 0;
}
