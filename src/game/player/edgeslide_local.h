/*
 * The slide steps the movement modes share when a move is stopped by an
 * edge: along the edge, or round the end of it that lies within reach of
 * where the move was going. Each mode tries the move it is given with its
 * own push, so these only work out the move.
 */
#ifndef QV_GAME_EDGESLIDE_LOCAL_H
#define QV_GAME_EDGESLIDE_LOCAL_H
#include <math.h>

#include "types.h"
#include "lib/mathtypes.h"

/* Whether the edge e2a-e2b is the edge e1a-e1b, end for end. */
inline bool edgeSlideSameEdge(const coord *e1a, const coord *e1b, const coord *e2a, const coord *e2b)
{
	return e2a->x == e1a->x && e2a->y == e1a->y && e2a->z == e1a->z && e2b->x == e1b->x && e2b->y == e1b->y
			&& e2b->z == e1b->z;
}

/* delta projected on the horizontal direction of the edge ea-eb; false for an edge too short to have a direction
 * (its ends a hair apart). */
inline bool edgeSlideAlong(const coord *delta, const coord *ea, const coord *eb, coord *move)
{
	f32 ex = eb->x - ea->x;
	f32 ez = eb->z - ea->z;
	const f32 len = sqrtf(ex * ex + ez * ez);
	if ((ex == 0 && ez == 0) || !(len > 0)) {
		return false;
	}
	ex /= len;
	ez /= len;
	const f32 along = delta->x * ex + delta->z * ez;
	*move = coord{ { { ex * along, 0, ez * along } } };
	return true;
}

/* The end of the edge ea-eb to slide round: the first that near() takes, unless it is where the mover stands (pos);
 * nullptr for none. */
template <typename Near>
inline const coord *edgeSlideCorner(const coord &pos, const coord *ea, const coord *eb, Near near)
{
	auto atpos = [&](const coord *c) { return c->x == pos.x && c->z == pos.z; };
	if (near(ea)) {
		return atpos(ea) ? nullptr : ea;
	}
	if (near(eb) && !atpos(eb)) {
		return eb;
	}
	return nullptr;
}

/* Whether c lies within the square of half-side radius round (destx, destz). */
inline bool edgeSlideWithinSquare(const coord *c, f32 destx, f32 destz, f32 radius)
{
	return c->x - destx <= radius && c->x - destx >= -radius && c->z - destz <= radius && c->z - destz >= -radius;
}

/* delta projected at right angles to the line from pos to the corner; false where the corner is (all but) where the
 * mover stands, which leaves no way round it. */
inline bool edgeSlideRound(const coord &pos, const coord *corner, const coord *delta, coord *move)
{
	f32 dx = -(corner->z - pos.z);
	f32 dz = corner->x - pos.x;
	const f32 len = sqrtf(dx * dx + dz * dz);
	if (!(len > 0)) {
		return false;
	}
	dx /= len;
	dz /= len;
	const f32 along = delta->x * dx + delta->z * dz;
	*move = coord{ { { dx * along, 0, dz * along } } };
	return true;
}

#endif
