/*
 * Arrival tests (is a mover arriving at a point?) and the clear-line test
 * the sidestep, jump-out and surrender actions ask before they move.
 *
 * All arrival tests are horizontal (x and z); every caller passes a range
 * of 30. The clear-line test is, until route steering exists, the centre
 * cylinder move of the wide-corridor test alone.
 */
#include "game/chraction.h"
#include "game/prop.h"
#include "lib/collision.h"

extern "C" {

s32 posIsMovingTowardsPosOrStoppedInRange(coord *prevpos, coord *moveddelta, coord *targetpos, f32 range)
{
	const f32 tx = targetpos->x - prevpos->x;
	const f32 tz = targetpos->z - prevpos->z;
	const f32 c = tx * tx + tz * tz;
	const f32 r2 = range * range;

	if (moveddelta->x == 0 && moveddelta->z == 0) {
		return c <= r2;
	}

	const f32 b = tx * moveddelta->x + tz * moveddelta->z;
	if (b <= 0) {
		return 0;
	}
	const f32 m2 = moveddelta->x * moveddelta->x + moveddelta->z * moveddelta->z;
	return b * b >= (c - r2) * m2;
}

s32 posIsArrivingLaterallyAtPos(coord *prevpos, coord *curpos, coord *targetpos, f32 range)
{
	if ((prevpos->x <= targetpos->x - range && curpos->x <= targetpos->x - range)
			|| (prevpos->x >= targetpos->x + range && curpos->x >= targetpos->x + range)) {
		return 0;
	}
	if ((prevpos->z <= targetpos->z - range && curpos->z <= targetpos->z - range)
			|| (prevpos->z >= targetpos->z + range && curpos->z >= targetpos->z + range)) {
		return 0;
	}
	coord delta = {{{curpos->x - prevpos->x, 0, curpos->z - prevpos->z}}};
	return posIsMovingTowardsPosOrStoppedInRange(prevpos, &delta, targetpos, range);
}

s32 posIsArrivingAtPos(coord *prevpos, coord *curpos, coord *targetpos, f32 range)
{
	if ((prevpos->y <= targetpos->y - 150 && curpos->y <= targetpos->y - 150)
			|| (prevpos->y >= targetpos->y + 150 && curpos->y >= targetpos->y + 150)) {
		return 0;
	}
	return posIsArrivingLaterallyAtPos(prevpos, curpos, targetpos, range);
}

s32 propchrHasClearLineToPos(prop *prop, coord *dstpos, coord *vector)
{
	(void)vector;
	chrdata *chr = prop ? prop->chr : nullptr;
	if (!chr) {
		return 0;
	}
	f32 radius, ymax, ymin;
	chrGetBbox(prop, &radius, &ymax, &ymin);
	chrSetPerimEnabled(chr, 0);
	const s32 clear = cdTestCylMove01(&prop->pos, prop->rooms, dstpos, CDTYPE_ALL, 1, ymax - prop->pos.y,
			ymin - prop->pos.y);
	chrSetPerimEnabled(chr, 1);
	return clear != 0;
}

} // extern "C"
