/*
 * Least form of what the pickup ticks call of the weapon objects before
 * they exist: the weapon tick. Weak: the real one replaces it wherever it is
 * linked.
 */
#include "game/prop.h"
#include "standin.h"

extern "C" __attribute__((weak)) void weaponTick(struct prop *prop)
{
	STANDIN();
	(void)prop;
}
