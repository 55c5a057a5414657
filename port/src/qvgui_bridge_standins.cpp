/*
 * The GUI bridge's player-configuration getters (not built yet): every
 * menu player has no configured head or body. Weak, so the bridge replaces
 * them wherever it is linked.
 */
#include "standin.h"
#include "types.h"

extern "C" {

__attribute__((weak)) const char *mpPlayerConfigGetHeadId(s32 player)
{
	STANDIN();
	(void)player;
	return "";
}

__attribute__((weak)) const char *mpPlayerConfigGetBodyId(s32 player)
{
	STANDIN();
	(void)player;
	return "";
}

} // extern "C"
