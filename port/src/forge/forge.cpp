/* The level editor's game-side session (not built yet: never in free-fly). */
#include "forge.h"
#include "standin.h"

s32 forgeIsFreefly(void)
{
	STANDIN();
	return 0;
}
