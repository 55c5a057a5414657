/*
 * Least form of what the pickup ticks call of the weapon objects before
 * they exist: the weapon tick. Weak: the real one replaces it wherever it
 * is linked.
 */
#include "game/prop.h"
#include "game/weaponobj.h"
#include "netbuf.h"
#include "standin.h"

extern "C" __attribute__((weak)) s32 weaponTick(struct prop *prop)
{
	LINK_FALLBACK();
	(void)prop;
	return TICKOP_NONE;
}

