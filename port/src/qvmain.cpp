/* The main loop (not built yet: it returns at once, so the program ends). */
#include "bootsvc.h"
#include "standin.h"

s32 g_StageNum = 0x5a;

void mainProc(void)
{
	STANDIN();
}
