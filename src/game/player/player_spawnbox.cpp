/*
 * The stage's box for the spawn pool and the pickup fallback of the setup:
 * the union of the bounds of rooms 1..roomcount-1 (room 0 is skipped),
 * or (0,0,0)-(1000,1000,1000) when no room has any extent. Kept alone so
 * that programs which bring their own box need not take the whole pool.
 */
#include "game/bg.h"
#include "game/playerspawn.h"
#include "lib/vars.h"

extern "C" {

void spawnPoolComputeAABB(coord *min, coord *max, s32 *valid)
{
	bool any = false;
	coord lo = {{{0, 0, 0}}}, hi = {{{0, 0, 0}}};
	for (s32 r = 1; g_Rooms && r < g_Vars.roomcount; r++) {
		const room &rm = g_Rooms[r];
		if (!(rm.bbmin[0] < rm.bbmax[0] || rm.bbmin[1] < rm.bbmax[1] || rm.bbmin[2] < rm.bbmax[2])) {
			continue;
		}
		for (s32 k = 0; k < 3; k++) {
			if (!any || rm.bbmin[k] < lo.f[k]) {
				lo.f[k] = rm.bbmin[k];
			}
			if (!any || rm.bbmax[k] > hi.f[k]) {
				hi.f[k] = rm.bbmax[k];
			}
		}
		any = true;
	}
	if (!any) {
		lo = {{{0, 0, 0}}};
		hi = {{{1000, 1000, 1000}}};
	}
	if (min) {
		*min = lo;
	}
	if (max) {
		*max = hi;
	}
	if (valid) {
		*valid = 1;
	}
}

} // extern "C"
