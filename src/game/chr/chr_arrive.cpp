/*
 * Arrival tests (is a mover arriving at a point?) and the clear-line test
 * the sidestep, jump-out and surrender actions ask before they move.
 *
 * All arrival tests are horizontal (x and z); every caller passes a range
 * of 30. The corridor tests ask whether a character's body has room along
 * a line: the centre cylinder move, then two side lines a side offset out
 * to each side. The character's own perimeter is off around every query.
 */
#include <initializer_list>
#include <math.h>

#include "game/chraction.h"
#include "game/prop.h"
#include "lib/collision.h"

extern "C" {

// Compares squares, so no root or division is needed: the target lies within range of the line of
// movement when b * b >= (c - r2) * m2. With the target 100 ahead and 20 aside, a step of 10 and a
// range of 30, that is 1000000 >= 9500 * 100 and passes; 40 aside needs 1070000 and fails. The
// length of the step does not limit how far ahead the target may be.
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
	// Moving away or exactly sideways fails even from inside the range; only a mover at rest is
	// judged by distance alone.
	if (b <= 0) {
		return 0;
	}
	const f32 m2 = moveddelta->x * moveddelta->x + moveddelta->z * moveddelta->z;
	return b * b >= (c - r2) * m2;
}

s32 posIsArrivingLaterallyAtPos(coord *prevpos, coord *curpos, coord *targetpos, f32 range)
{
	// The line test looks ahead without limit, so a step that stays outside the range on one side
	// is dropped first. For a target at x 100 and range 30, going from 10 to 60 stays short of 70
	// and fails; 60 to 80 goes on.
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

s32 func0f03654c(chrdata *chr, coord *pos, RoomNum *rooms, coord *pos2, RoomNum *rooms2, coord *vector,
		f32 sideoffset, u32 types)
{
	prop *p = chr->prop;
	if (!p) {
		return 0;
	}
	f32 radius, ymax, ymin;
	chrGetBbox(p, &radius, &ymax, &ymin);
	ymax -= p->pos.y;
	ymin -= p->pos.y;

	// Every path from here has to reach the matching call at the end, so a blocked side breaks out
	// of the loop instead of returning.
	chrSetPerimEnabled(chr, 0);
	s32 result = 0;
	const s32 centre = rooms2 ? cdTestCylMove02(pos, rooms, pos2, rooms2, types, 1, ymax, ymin)
							  : cdTestCylMove01(pos, rooms, pos2, types, 1, ymax, ymin);
	if (centre) {
		coord dir;
		bool hasdir = true;
		if (vector) {
			dir = *vector;
		} else {
			const f32 dx = pos2->x - pos->x, dz = pos2->z - pos->z;
			const f32 len = sqrtf(dx * dx + dz * dz);
			// Equal end points give no direction to step aside from: the side lines are skipped,
			// the centre test alone decides, and nothing is divided by zero.
			hasdir = len > 0;
			dir = hasdir ? coord{{{dx / len, 0, dz / len}}} : coord{};
		}
		result = 1;
		if (hasdir) {
			// The direction turned by a quarter: (1, 0, 0) with an offset of 36 gives (0, 0, -36),
			// and sgn mirrors it. A vector from the caller is not normalised, so its length scales
			// the offset.
			const coord o = {{{sideoffset * dir.z, 0, -sideoffset * dir.x}}};
			for (f32 sgn : {1.0f, -1.0f}) {
				coord side = {{{pos->x + sgn * o.x, pos->y, pos->z + sgn * o.z}}};
				coord side2 = {{{pos2->x + sgn * o.x, pos2->y, pos2->z + sgn * o.z}}};
				RoomNum siderooms[21];
				roomsCopySafe(rooms, siderooms, 8);
				if (!cdTestCylMove04(pos, rooms, &side, siderooms, types, 1, ymax, ymin)
						|| !cdTestCylMove01(&side, siderooms, &side2, types, 1, ymax, ymin)) {
					result = 0;
					break;
				}
			}
		}
	}
	chrSetPerimEnabled(chr, 1);
	return result;
}

s32 func0f03645c(chrdata *chr, coord *pos, RoomNum *rooms, coord *midpos, coord *endpos, u32 types)
{
	prop *p = chr->prop;
	if (!p) {
		return 0;
	}
	f32 radius, ymax, ymin;
	chrGetBbox(p, &radius, &ymax, &ymin);
	ymax -= p->pos.y;
	ymin -= p->pos.y;
	chrSetPerimEnabled(chr, 0);
	RoomNum midrooms[21];
	roomsCopySafe(rooms, midrooms, 8);
	// The second leg is tested only when the first is clear, and starts from the room list handed
	// to the first.
	const s32 clear = cdTestCylMove04(pos, rooms, midpos, midrooms, types, 1, ymax, ymin)
		&& cdTestCylMove01(midpos, midrooms, endpos, types, 1, ymax, ymin);
	chrSetPerimEnabled(chr, 1);
	return clear ? 1 : 0;
}

s32 propchrHasClearLineToPos(prop *prop, coord *dstpos, coord *vector)
{
	chrdata *chr = prop ? prop->chr : nullptr;
	if (!chr) {
		return 0;
	}
	return func0f03654c(chr, &prop->pos, prop->rooms, dstpos, nullptr, vector, 1.2f * chr->radius, CDTYPE_ALL);
}

s32 func0f036974(prop *prop, coord *pos)
{
	return propchrHasClearLineToPos(prop, pos, nullptr);
}

} // extern "C"
