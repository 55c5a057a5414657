/*
 * Route steering: where a walking character actually heads on its way to
 * the next position its go-to-position or patrol hands over each tick.
 *
 * Straight at the next position when the way is free; otherwise to a
 * point just round the end of the wall edge that blocks it; round
 * objects, characters and doors in the way; doors in the way are asked to
 * open every tenth tick. Steering is a small state machine in `waydata`:
 *
 *   0 look      straight way free: 4; blocked: 1
 *   1 around    round the left, then the right end of the edge, with a way
 *               on to the next position: 4; more than 5 failures: 2
 *   2 look      as 0, blocked: 3
 *   3 around    as 1 without the way on; more than 5 failures: back to 0
 *               heading straight for the next position
 *   4 walk      the way to aimpos against everything that moves: free: 0;
 *               blocked: 5
 *   5 obstacle  detours round the blocking edge's ends: 0; more than 5
 *               failures: 0 without a detour
 *   6 unseen    chr_magic.cpp's; steering does nothing
 *
 * Edges are ordered so that the first end is the left one seen along the
 * direction of travel. Every test turns the character's own collision
 * perimeter off around its queries so that it does not block itself.
 *
 * Index:
 *   [SECTION] edges and angles
 *   [SECTION] straight-way and obstacle tests
 *   [SECTION] detours
 *   [SECTION] doors
 *   [SECTION] the steering tick
 */
#include <math.h>

#include "chraction_local.h"
#include "game/chraction.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "system.h"

namespace {

constexpr f32 NAV_EIGHTH = 0.7852731f;
constexpr u32 NAV_WALLTYPES = 0x30;
constexpr u32 NAV_DOORTYPES = 0x5020;
/* Doors a character other than a simulant leaves alone. */
constexpr u32 OBJFLAG2_AICANNOTUSE = 0x20000000;
constexpr u16 DOORFLAG_LONGRANGE = 0x0400;

struct BboxHeights {
	f32 ymax, ymin;
};

BboxHeights s_heights(chrdata *chr)
{
	f32 radius, ymax, ymin;
	chrGetBbox(chr->prop, &radius, &ymax, &ymin);
	return {ymax - chr->prop->pos.y, ymin - chr->prop->pos.y};
}

f32 s_angleDiff(f32 a, f32 b)
{
	f32 d = a - b;
	if (d < 0) {
		d += CHR_TURN;
	}
	if (d >= CHR_HALFTURN) {
		d -= CHR_TURN;
	}
	return fabsf(d);
}

f32 s_angleTo(const coord *from, const coord *to)
{
	return atan2f(to->x - from->x, to->z - from->z);
}

/* The edge the last failed query reported, ordered along dir. */
void s_orderedEdge(coord *left, coord *right, coord *dir)
{
	cdGetEdge(left, right, __LINE__, __FILE__);
	func0f044b68(left, right, dir);
}

/* How far left along dir (the left perpendicular (dir.z, 0, -dir.x)) a point lies. */
f32 s_leftness(const coord *p, const coord *dir)
{
	return p->x * dir->z - p->z * dir->x;
}

/* The shared body of the straight-way and moving-obstacle tests; nearer picks the nearer blocked side. */
s32 s_testWay(chrdata *chr, coord *chrpos, RoomNum *chrrooms, coord *aimpos, coord *leftpos, coord *rightpos,
		f32 negchrradius, f32 chrradius, u32 cdtypes, s32 direct, bool nearer)
{
	const f32 dx = aimpos->x - chrpos->x, dz = aimpos->z - chrpos->z;
	const f32 len = sqrtf(dx * dx + dz * dz);
	if (len == 0) {
		return 1;
	}
	coord d = {{{dx / len, 0, dz / len}}};
	const coord perp = {{{d.z, 0, -d.x}}};
	const f32 r = chr->radius;
	const BboxHeights h = s_heights(chr);

	chrSetPerimEnabled(chr, 0);

	bool blocked[2] = {false, false};
	coord edges[2][2];
	f32 dists[2] = {0, 0};
	for (s32 side = 0; side < 2; side++) {
		const f32 sgn = side == 0 ? 1.0f : -1.0f;
		coord l0 = {{{chrpos->x + sgn * 0.95f * r * perp.x, chrpos->y, chrpos->z + sgn * 0.95f * r * perp.z}}};
		coord l1 = {{{aimpos->x + sgn * 1.2f * r * perp.x + negchrradius * d.x, aimpos->y,
				aimpos->z + sgn * 1.2f * r * perp.z + negchrradius * d.z}}};
		RoomNum reached[21];
		roomsCopySafe(chrrooms, reached, 8);
		// Both side lines start from the character's own rooms.
		if (!cdExamCylMove07(chrpos, chrrooms, &l0, reached, cdtypes, 1, h.ymax, h.ymin)
				|| !cdExamCylMove03(&l0, reached, &l1, cdtypes, 1, h.ymax, h.ymin)) {
			blocked[side] = true;
			s_orderedEdge(&edges[side][0], &edges[side][1], &d);
			dists[side] = cd00024e40();
		}
	}

	s32 result = 0;
	if (blocked[0] && blocked[1]) {
		if (nearer) {
			const s32 s = dists[0] < dists[1] ? 0 : 1;
			*leftpos = edges[s][0];
			*rightpos = edges[s][1];
		} else {
			*leftpos = s_leftness(&edges[0][0], &d) >= s_leftness(&edges[1][0], &d) ? edges[0][0] : edges[1][0];
			*rightpos = s_leftness(&edges[0][1], &d) <= s_leftness(&edges[1][1], &d) ? edges[0][1] : edges[1][1];
		}
	} else if (blocked[0] || blocked[1]) {
		const s32 s = blocked[0] ? 0 : 1;
		*leftpos = edges[s][0];
		*rightpos = edges[s][1];
	} else {
		RoomNum reached[21];
		roomsCopySafe(chrrooms, reached, 8);
		if (cdExamCylMove07(chrpos, chrrooms, aimpos, reached, cdtypes, 1, h.ymax, h.ymin)
				&& (!direct || cdExamCylMove01(chrpos, aimpos, chrradius, chrrooms, cdtypes, 1, h.ymax, h.ymin))) {
			result = 1;
		} else {
			s_orderedEdge(leftpos, rightpos, &d);
		}
	}

	chrSetPerimEnabled(chr, 1);
	return result;
}

} // namespace

extern "C" {

// [SECTION] edges and angles

void func0f044b68(coord *a, coord *b, coord *dir)
{
	if ((b->x - a->x) * -dir->z + (b->z - a->z) * dir->x > 0) {
		return;
	}
	const coord t = *a;
	*a = *b;
	*b = t;
}

// [SECTION] straight-way and obstacle tests

s32 chrNavCanSeeNextPos(chrdata *chr, coord *chrpos, RoomNum *chrrooms, coord *aimpos, coord *leftpos,
		coord *rightpos, f32 negchrradius, f32 chrradius, u32 cdtypes, s32 direct)
{
	return s_testWay(chr, chrpos, chrrooms, aimpos, leftpos, rightpos, negchrradius, chrradius, cdtypes, direct, false);
}

s32 chrNavCheckForObstacle(chrdata *chr, coord *chrpos, RoomNum *chrrooms, coord *aimpos, coord *leftpos,
		coord *rightpos, f32 negchrradius, f32 chrradius, u32 cdtypes, s32 hasobstacle)
{
	return s_testWay(chr, chrpos, chrrooms, aimpos, leftpos, rightpos, negchrradius, chrradius, cdtypes, hasobstacle,
			true);
}

// [SECTION] detours

s32 chrNavTryObstacle(chrdata *chr, coord *obstaclepos, s32 left, coord *out, f32 radius, s32 checkroute,
		coord *nextpos, waydata *waydata, f32 extra, u32 cdtypes, s32 setobj)
{
	prop *p = chr->prop;
	f32 vx = obstaclepos->x - p->pos.x, vz = obstaclepos->z - p->pos.z;
	const f32 l = sqrtf(vx * vx + vz * vz);
	f32 x;
	if (l > 0) {
		vx *= radius / l;
		vz *= radius / l;
		x = radius / l;
	} else {
		vx = 0;
		vz = radius;
		x = radius;
	}
	// Within radius of the corner there is no tangent: an eighth of a turn does.
	f32 theta = x > 1 ? NAV_EIGHTH : acosf(x);
	if (!left && theta != 0) {
		theta = CHR_TURN - theta;
	}
	const f32 s = sinf(theta), c = cosf(theta);
	coord detour = {{{obstaclepos->x + s * vz - c * vx, obstaclepos->y, obstaclepos->z - s * vx - c * vz}}};

	coord *lout = left ? obstaclepos : out;
	coord *rout = left ? out : obstaclepos;
	if (!chrNavCanSeeNextPos(chr, &p->pos, p->rooms, &detour, lout, rout, extra, chr->radius, cdtypes, 1)) {
		return 0;
	}
	if (checkroute && !func0f03645c(chr, &p->pos, p->rooms, &detour, nextpos, cdtypes)) {
		return 0;
	}
	if (setobj) {
		waydata->gotaimposobj = 1;
		waydata->aimposobj = detour;
	} else {
		waydata->gotaimpos = 1;
		waydata->aimpos = detour;
	}
	return 1;
}

// [SECTION] doors

prop *chrOpenDoor(chrdata *chr, coord *rangepos)
{
	prop *p = chr->prop;
	if (!p) {
		return nullptr;
	}
	if (cdExamCylMove03(&p->pos, p->rooms, rangepos, NAV_DOORTYPES, 1, 0, 0)) {
		return nullptr;
	}
	prop *doorprop = cdGetObstacleProp();
	if (!doorprop || doorprop->type != PROPTYPE_DOOR || !doorprop->door) {
		return nullptr;
	}
	doorobj *door = doorprop->door;
	if (!chr->aibot && (door->base.flags2 & OBJFLAG2_AICANNOTUSE)) {
		return nullptr;
	}
	const f32 dx = doorprop->pos.x - p->pos.x, dz = doorprop->pos.z - p->pos.z;
	if (!(dx * dx + dz * dz < 40000) && !(door->doorflags & DOORFLAG_LONGRANGE)) {
		return nullptr;
	}
	if (chr->actiontype == ACT_GOPOS) {
		chrGoPosClearRestartTtl(chr);
	}
	if (doorsChooseSwingDirection) {
		doorsChooseSwingDirection(p, door);
	}
	// A lift's door calls the lift instead of opening.
	if (!(doorCallLift && doorCallLift(doorprop, 0)) && doorsRequestMode) {
		if (door->mode != 1 && door->frac < door->maxfrac) { // not yet opening
			sysLogPrintf(LOG_VERBOSE, "CHR: chrnum=%d opens the door at (%.1f, %.1f, %.1f) frame=%d", chr->chrnum,
					doorprop->pos.x, doorprop->pos.y, doorprop->pos.z, g_Vars.lvframe60);
		}
		doorsRequestMode(door, 1);
	}
	return doorprop;
}

// [SECTION] the steering tick

void chrNavTickMain(chrdata *chr, coord *nextpos, waydata *wd, s32 direct)
{
	prop *p = chr->prop;
	if (!p) {
		return;
	}
	const f32 r = chr->radius;
	const u32 movetypes = (chr->hidden & CHRH_KEEPGOPOSHITS) ? 0x3f : 0x803d;
	coord scratch;

	switch (wd->mode) {
	case 0:
	case 2:
		if (chrNavCanSeeNextPos(chr, &p->pos, p->rooms, nextpos, &wd->obstacleleft, &wd->obstacleright, -r, r,
					NAV_WALLTYPES, direct)) {
			wd->gotaimpos = 1;
			wd->aimpos = *nextpos;
			wd->mode = 4;
		} else {
			wd->mode = wd->mode == 0 ? 1 : 3;
			wd->iter = 0;
		}
		break;
	case 1:
	case 3: {
		const s32 checkroute = wd->mode == 1;
		const f32 R = 1.26f * r;
		coord *route = checkroute ? nextpos : nullptr;
		if (chrNavTryObstacle(chr, &wd->obstacleleft, 1, &scratch, R, checkroute, route, wd, 0, NAV_WALLTYPES, 0)
				|| chrNavTryObstacle(chr, &wd->obstacleright, 0, &scratch, R, checkroute, route, wd, 0, NAV_WALLTYPES,
						0)) {
			wd->mode = 4;
		} else if (++wd->iter > 5) {
			if (wd->mode == 1) {
				wd->mode = 2;
			} else {
				wd->gotaimpos = 0;
				wd->gotaimposobj = 0;
				wd->aimpos = *nextpos;
				wd->aimposobj = *nextpos;
				wd->mode = 0;
			}
		}
		break;
	}
	case 4: {
		const s32 hasobstacle = direct || nextpos->x != wd->aimpos.x || nextpos->y != wd->aimpos.y
			|| nextpos->z != wd->aimpos.z;
		if (chrNavCheckForObstacle(chr, &p->pos, p->rooms, &wd->aimpos, &wd->obstacleleft, &wd->obstacleright, -r, r,
					movetypes, hasobstacle)) {
			wd->gotaimposobj = 1;
			wd->mode = 0;
			wd->aimposobj = wd->aimpos;
		} else {
			wd->mode = 5;
			wd->iter = 0;
		}
		break;
	}
	case 5: {
		const f32 R = 1.26f * r, E = 1.1f * R;
		const f32 h = s_angleTo(&p->pos, &wd->aimpos);
		const f32 ldiff = s_angleDiff(s_angleTo(&p->pos, &wd->obstacleleft), h);
		const f32 rdiff = s_angleDiff(s_angleTo(&p->pos, &wd->obstacleright), h);
		bool ok;
		if (rdiff > ldiff) {
			ok = chrNavTryObstacle(chr, &wd->obstacleleft, 1, &scratch, R, 0, nullptr, wd, E, movetypes, 1);
			if (!ok && s_angleDiff(s_angleTo(&p->pos, &wd->obstacleleft), h)
						> s_angleDiff(s_angleTo(&p->pos, &scratch), h)) {
				ok = chrNavTryObstacle(chr, &scratch, 0, &scratch, R, 0, nullptr, wd, E, movetypes, 1);
			}
		} else {
			ok = chrNavTryObstacle(chr, &wd->obstacleright, 0, &scratch, R, 0, nullptr, wd, E, movetypes, 1);
			if (!ok && s_angleDiff(s_angleTo(&p->pos, &wd->obstacleright), h)
						> s_angleDiff(s_angleTo(&p->pos, &scratch), h)) {
				ok = chrNavTryObstacle(chr, &scratch, 1, &scratch, R, 0, nullptr, wd, E, movetypes, 1);
			}
		}
		if (ok) {
			wd->mode = 0;
		} else if (++wd->iter > 5) {
			wd->gotaimposobj = 0;
			wd->mode = 0;
		}
		break;
	}
	default:
		break;
	}

	if (!wd->gotaimposobj) {
		wd->aimposobj = wd->aimpos;
	}

	if (wd->age % 10 == 0) {
		prop *door = chrOpenDoor(chr, &wd->aimposobj);
		bool skip = false;
		if (door) {
			if (!chr->aibot && !(chr->hidden & CHRH_KEEPGOPOSHITS) && !chrGoPosIsWaiting(chr)) {
				chrChooseStandAnimation(chr, 16);
				chr->lastmoveok60 = g_Vars.lvframe60;
			}
			skip = !(chr->hidden & CHRH_KEEPGOPOSHITS);
		} else {
			chr->hidden &= ~CHRH_KEEPGOPOSHITS;
		}
		if (!skip && !chr->aibot && chrGoPosIsWaiting(chr) && chr->liftaction != 1 && chr->liftaction != 3) {
			if (chr->actiontype == ACT_PATROL) {
				chrPatrolChooseAnimation(chr);
			} else {
				chrGoPosChooseAnimation(chr);
			}
		}
	}

	if (chr->actiontype == ACT_PATROL) {
		func0f043f2c(chr, &wd->aimposobj, 0, &chr->act_patrol.turnspeed);
		return;
	}
	if (chr->actiontype != ACT_GOPOS) {
		return;
	}
	act_gopos *g = &chr->act_gopos;
	const bool wasturning = g->turnspeed != 0;
	chr->unk32c_21 = wasturning;
	func0f043f2c(chr, &wd->aimposobj, g->flags, &g->turnspeed);
	if (chr->aibot || chrGoPosIsWaiting(chr) || !chr->model) {
		return;
	}
	const bool turning = g->turnspeed != 0;
	switch (g->flags & GOPOSFLAG_SPEEDMASK) {
	case 2:
		if (turning && !wasturning) {
			modelSetAnimSpeed(chr->model, 0.25f, 8);
		} else if (!turning && wasturning) {
			modelSetAnimSpeed(chr->model, (chr->chrflags & 0x00080000) ? 0.65f : 0.5f, 32);
		}
		break;
	case 1:
		modelSetAnimSpeed(chr->model, turning ? 0.4f : 0.5f, 0);
		break;
	default:
		break;
	}
}

} // extern "C"
