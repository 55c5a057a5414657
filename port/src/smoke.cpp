/* The smoke test harness (not built yet: never active). */
#include "smoke.h"
#include "standin.h"

#include <stdlib.h>

s32 smokeHarnessIsActive(void)
{
	STANDIN();
	return 0;
}

void smokeHarnessInit(void)
{
	STANDIN();
}

void smokeHarnessTick(void)
{
	STANDIN();
}

void smokeHarnessExit(s32 code, const char *reason)
{
	STANDIN();
	(void)reason;
	exit(code);
}
