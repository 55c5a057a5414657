/* The smoke test harness (not built yet: never active). */
#include "smoke.h"
#include "standin.h"

s32 smokeHarnessIsActive(void)
{
	STANDIN();
	return 0;
}
