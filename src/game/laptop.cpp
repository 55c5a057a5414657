/*
 * Thrown laptops: each player slot has one sentry record (g_ThrownLaptops)
 * and one latch entry that keeps the weapon-graph settings the autogun and
 * alarm ticks read for that sentry. An entry is valid from the deploy until
 * the stage is reset; entries past the record pool (or past 12) are never
 * handed out.
 */
#include "game/weaponobj.h"

#include <cstring>

extern "C" {

thrownlaptoplatch g_ThrownLaptopLatch[THROWNLAPTOP_MAX_SLOTS];

thrownlaptoplatch *thrownLaptopLatchGet(autogunobj *laptop)
{
	if (!laptop || !g_ThrownLaptops || g_MaxThrownLaptops <= 0) {
		return nullptr;
	}
	const s32 slots = g_MaxThrownLaptops < THROWNLAPTOP_MAX_SLOTS ? g_MaxThrownLaptops : THROWNLAPTOP_MAX_SLOTS;
	// Compared by address, so a record from anywhere else gives no entry.
	const uintptr_t first = (uintptr_t)g_ThrownLaptops, at = (uintptr_t)laptop;
	if (at < first || (at - first) % sizeof(autogunobj) != 0) {
		return nullptr;
	}
	const uintptr_t index = (at - first) / sizeof(autogunobj);
	return index < (uintptr_t)slots ? &g_ThrownLaptopLatch[index] : nullptr;
}

void thrownLaptopLatchResetAll(void)
{
	for (thrownlaptoplatch &latch : g_ThrownLaptopLatch) {
		latch.valid = 0;
	}
}

} // extern "C"
