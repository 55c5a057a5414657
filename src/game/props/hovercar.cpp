/*
 * Hover cars: vehicles run by their own AI list along the stage's pad paths.
 *
 * A car drives to the pad at index nextstep of its path and advances the
 * step when it arrives (a fast car a little early, so it turns towards the
 * next pad in time). At the end of a path it loops, or moves on to the next
 * free hover-car path and jumps to its first pad; a path is driven by one
 * car at a time (PATHFLAG_TAKEN).
 *
 * A flying car goes straight from pad to pad and banks into its turns; a
 * ground car keeps 35 units over the floor, tilts with it, slows while
 * turning, and opens doors in its way, braking for them until they are open.
 * A destroyed ground car sparks every 50 ticks and explodes when its timer
 * runs out; a destroyed heavy flying car drops to the height in speedaim.
 *
 * Path tables come from stage setup that mods supply: a path without pads
 * is never taken, nextstep stays within the path, and the search for a free
 * path stops after one round of the table.
 */
#include "game/hover.h"

#include <math.h>
#include <string.h>

#include "game/chraction.h"
#include "game/chrai.h"
#include "game/door.h"
#include "game/explosion.h"
#include "game/objdamage.h"
#include "game/pad.h"
#include "game/prop.h"
#include "game/propmotion.h"
#include "game/propobj.h"
#include "game/propsnd.h"
#include "game/sparks.h"
#include "lib/collision.h"
#include "lib/libsvc.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "system.h"

namespace {

constexpr f32 kTurn = 6.282185f;
constexpr f32 kTurnAccel = 0.00021813142f;
constexpr s32 kSfxShieldDamage = 100;

bool s_onGround(const hovercarobj *car)
{
	return (car->base.flags & OBJFLAG_HOVERCARONGROUND) != 0;
}

/* The pad the car drives to, or false when it has no usable step. */
bool s_target(hovercarobj *car, coord *pos, RoomNum rooms[2])
{
	path *pth = car->path;
	if (!pth || !pth->pads || car->nextstep < 0 || car->nextstep >= pth->len) {
		return false;
	}
	pad p{};
	padUnpack(pth->pads[car->nextstep], PADFIELD_POS | PADFIELD_ROOM, &p);
	*pos = p.pos;
	rooms[0] = (RoomNum)p.room;
	rooms[1] = -1;
	if (s_onGround(car)) {
		u16 floorcol = 0;
		u8 floortype = 0;
		// A pad over no floor keeps its own height rather than sending the car to the search's no-ground value.
		const f32 ground = cdFindGroundAtCyl(pos, 5.0f, rooms, &floorcol, &floortype);
		if (ground >= -100000.0f) {
			pos->y = ground + 35.0f;
		}
	}
	return true;
}

/* Moves the prop to pos with the rooms along the way and refreshes its rooms. */
void s_moveTo(defaultobj *obj, const coord *to)
{
	prop *p = obj->prop;
	RoomNum newrooms[8];
	func0f065e74(&p->pos, p->rooms, to, newrooms);
	p->pos = *to;
	propDeregisterRooms(p);
	roomsCopy(newrooms, p->rooms);
	func0f069c70(obj, 0, 1);
}

} // namespace

extern "C" {

// [SECTION] paths

void hovercarFindNextPath(hovercarobj *car)
{
	path *table = g_StageSetup.paths;
	if (!car->path || !table) {
		return;
	}
	s32 count = 0, own = -1;
	while (table[count].pads) {
		if (&table[count] == car->path) {
			own = count;
		}
		count++;
	}
	if (count == 0) {
		return;
	}
	// One round at most, whether or not the car's own path is in the table.
	for (s32 n = 1; n <= count; n++) {
		const s32 i = (own + n) % count;
		if (i == own) {
			break;
		}
		path *cand = &table[i];
		if ((cand->flags & PATHFLAG_HOVERCAR) && !(cand->flags & PATHFLAG_TAKEN) && cand->len > 0) {
			car->path->flags &= ~PATHFLAG_TAKEN;
			car->path = cand;
			cand->flags |= PATHFLAG_TAKEN;
			return;
		}
	}
}

void hovercarStartNextPath(hovercarobj *car)
{
	defaultobj *obj = &car->base;
	if (!car->path) {
		return;
	}
	hovercarFindNextPath(car);
	car->nextstep = 0;
	if (obj->prop && car->path->pads && car->path->len > 0) {
		pad p{};
		padUnpack(car->path->pads[0], PADFIELD_POS | PADFIELD_ROOM, &p);
		RoomNum rooms[2] = {(RoomNum)p.room, -1};
		Mtxf mtx;
		mtx3ToMtx4(obj->realrot, &mtx);
		func0f06a730(obj, &p.pos, &mtx, rooms, &p.pos);
	}
	obj->flags |= OBJFLAG_HOVERCARINSTANTTURN;
}

void hovercarIncrementStep(hovercarobj *car)
{
	if (car->path && car->nextstep >= 0 && car->nextstep < car->path->len && car->base.prop) {
		const coord &at = car->base.prop->pos;
		sysLogPrintf(LOG_VERBOSE, "HOVERCAR: step %d (pad %d) reached at (%.1f,%.1f,%.1f) frame %d", car->nextstep,
			car->path->pads[car->nextstep], at.x, at.y, at.z, g_Vars.lvframe60);
	}
	car->nextstep++;
	if (!car->path || car->nextstep >= car->path->len) {
		if (car->path && (car->path->flags & PATHFLAG_LOOP)) {
			car->nextstep = 0;
		} else if (car->path) {
			hovercarStartNextPath(car);
		} else {
			car->nextstep = 0;
		}
	}
}

// [SECTION] tick

static void s_tickDead(hovercarobj *car)
{
	defaultobj *obj = &car->base;
	prop *p = obj->prop;
	if (s_onGround(car)) {
		car->deadtimer60 -= g_Vars.lvupdate60;
		car->sparkstimer60 -= g_Vars.lvupdate60;
		if (car->sparkstimer60 < 0) {
			car->sparkstimer60 = 50;
			psCreate(nullptr, p, kSfxShieldDamage, -1, -1, PSFLAG_POSITIONONCE, 0, 0, nullptr, -1.0f, nullptr, -1,
				-1.0f, -1.0f, -1.0f);
			sparksCreate(p->rooms[0], p, &p->pos, nullptr, nullptr, 0);
		}
		return;
	}
	if (car->speedtime60 != 0) {
		return;
	}
	car->speed += 6.0f;
	coord to = p->pos;
	to.y -= car->speed;
	if (to.y < car->speedaim) {
		to.y = car->speedaim;
		car->speedtime60 = 1;
	}
	s_moveTo(obj, &to);
}

static void s_explode(hovercarobj *car)
{
	defaultobj *obj = &car->base;
	prop *p = obj->prop;
	psStopSound(p, PSTYPE_ANY, 0xffff);
	modelrodata_bbox *bbox = objFindBboxRodata(obj);
	const f32 ymin = bbox ? bbox->ymin : 0.0f;
	coord up = {{{obj->realrot[1][0], obj->realrot[1][1], obj->realrot[1][2]}}};
	coord bottom = {{{p->pos.x + up.x * ymin, p->pos.y + up.y * ymin, p->pos.z + up.z * ymin}}};
	const f32 len = sqrtf(up.x * up.x + up.y * up.y + up.z * up.z);
	if (len > 0) {
		up.x /= len, up.y /= len, up.z /= len;
	}
	explosionCreate(nullptr, &p->pos, p->rooms, 7, g_Vars.currentplayernum, 1, &bottom, p->rooms[0], &up);
	obj->hidden |= OBJHFLAG_REMOVE;
}

void hovercarTick(prop *prop)
{
	hovercarobj *car = (hovercarobj *)prop->obj;
	defaultobj *obj = &car->base;
	const bool ground = s_onGround(car);
	const f32 range = ground ? 5.0f : 10.0f;

	if (ground && car->deadtimer60 < 0) {
		s_explode(car);
		return;
	}
	if (car->dead) {
		s_tickDead(car);
		return;
	}

	chraiExecute(car, PROPTYPE_OBJ);

	coord target{};
	RoomNum targetrooms[2] = {-1, -1};
	bool hastarget = s_target(car, &target, targetrooms);
	bool stopfordoor = false;
	f32 wanty = car->roty, wantx = car->rotx;

	if (hastarget) {
		if (obj->flags & OBJFLAG_HOVERCARINSTANTTURN) {
			if (posIsArrivingLaterallyAtPos(&prop->pos, &prop->pos, &target, range)) {
				// The heading taken at once points at the pad after the one the car stands on.
				hovercarIncrementStep(car);
				hastarget = s_target(car, &target, targetrooms);
			}
		}
	}
	if (hastarget) {
		const f32 dx = target.x - prop->pos.x, dz = target.z - prop->pos.z;
		wanty = atan2f(dx, dz);
		wantx = atan2f(target.y - prop->pos.y, sqrtf(dx * dx + dz * dz));
		if (obj->flags & OBJFLAG_HOVERCARINSTANTTURN) {
			car->roty = wanty;
			car->rotx = wantx;
			obj->flags &= ~OBJFLAG_HOVERCARINSTANTTURN;
			if (ground) {
				prop->pos.y = target.y;
			}
		}
		if (ground && !cdExamCylMove03(&prop->pos, prop->rooms, &target, CDBIT_DOORSCLOSED | CDBIT_DOORSMOVING, 0,
				0, 0)) {
			struct prop *dp = cdGetObstacleProp();
			if (dp && dp->type == PROPTYPE_DOOR && dp->door) {
				const f32 ddx = dp->pos.x - prop->pos.x, ddz = dp->pos.z - prop->pos.z;
				const f32 d2 = ddx * ddx + ddz * ddz;
				if (d2 < 40000.0f) {
					doorsChooseSwingDirection(prop, dp->door);
					doorsRequestMode(dp->door, 1);
				}
				if (d2 < 38025.0f && !doorIsOpen(dp->door)) {
					stopfordoor = true;
				}
			}
		}
	} else if (obj->flags & OBJFLAG_HOVERCARINSTANTTURN) {
		const f32 x = obj->realrot[2][0], y = obj->realrot[2][1], z = obj->realrot[2][2];
		car->roty = wanty = atan2f(x, z);
		car->rotx = wantx = atan2f(y, sqrtf(x * x + z * z));
		obj->flags &= ~OBJFLAG_HOVERCARINSTANTTURN;
	}

	if (car->speedtime60 >= 0) {
		const f32 t = g_Vars.lvupdate60freal;
		if (car->speedtime60 <= t) {
			car->speed = car->speedaim;
		} else {
			car->speed += (car->speedaim - car->speed) * t / car->speedtime60;
		}
		car->speedtime60 -= t;
	}
	if (ground) {
		const f32 step = car->speedaim / 24.0f * g_Vars.lvupdate60f;
		if (car->turnyspeed60 > 0) {
			car->speed -= step;
			if (car->speed < 0) {
				car->speed = 0.1f;
			}
		} else if (car->speed < car->speedaim) {
			car->speed += step;
		}
		if (stopfordoor) {
			car->speed -= 0.20833333f * g_Vars.lvupdate60f;
			if (car->speed < 0) {
				car->speed = 0;
			}
		}
	}
	if (!(car->speed > 0)) {
		return;
	}

	if (hastarget) {
		coord heading = {{{sinf(car->roty) * cosf(car->rotx), sinf(car->rotx), cosf(car->roty) * cosf(car->rotx)}}};
		if (posIsMovingTowardsPosOrStoppedInRange(&prop->pos, &heading, &target, range)) {
			wanty = car->roty;
			wantx = car->rotx;
		}
	}
	const f32 accel = (ground ? 15 : 5) * kTurnAccel;
	const f32 maxspeed = ground ? 0.19631828f : 0.06543943f;
	applyRotation(&car->roty, wanty, &car->turnyspeed60, accel, 2 * accel, maxspeed);
	if (car->roty == wanty && car->turnyspeed60 >= -2 * accel && car->turnyspeed60 <= 2 * accel) {
		car->turnyspeed60 = 0;
	}
	applyRotation(&car->rotx, wantx, &car->turnxspeed60, accel, 2 * accel, maxspeed);
	if (car->rotx == wantx && car->turnxspeed60 >= -2 * accel && car->turnxspeed60 <= 2 * accel) {
		car->turnxspeed60 = 0;
	}

	car->rotz = ground ? 0.0f : car->rotz + ((-car->turnyspeed60 * 120.0f) - car->rotz) * 0.1f;

	Mtxf m, r, out;
	mtx4LoadZRotation(car->rotz < 0 ? car->rotz + kTurn : car->rotz, &m);
	if (ground) {
		mtx4LoadXRotation(kTurn - car->rotx, &r);
		mtx4MultMtx4(&r, &m, &out);
		m = out;
	}
	mtx4LoadYRotation(car->roty, &r);
	mtx4MultMtx4(&r, &m, &out);
	const f32 scale = obj->model ? obj->model->scale : 1.0f;
	for (s32 i = 0; i < 3; i++) {
		for (s32 j = 0; j < 3; j++) {
			obj->realrot[i][j] = out.m[i][j] * scale;
		}
	}

	const f32 q = ground ? wantx : car->rotx;
	const coord dir = {{{sinf(car->roty) * cosf(car->rotx), sinf(q), cosf(car->roty) * cosf(car->rotx)}}};
	const f32 dist = g_Vars.lvupdate60freal * car->speed;
	coord to = {{{prop->pos.x + dir.x * dist, prop->pos.y + dir.y * dist, prop->pos.z + dir.z * dist}}};
	RoomNum newrooms[8];
	func0f065e74(&prop->pos, prop->rooms, &to, newrooms);
	if (ground) {
		u16 floorcol = 0;
		u8 floortype = 0;
		const f32 y = cdFindGroundAtCyl(&to, 5.0f, newrooms, &floorcol, &floortype) + 35.0f;
		to.y = y < -100000.0f ? prop->pos.y + dist * dir.y : y;
	}
	prop->pos = to;
	propDeregisterRooms(prop);
	roomsCopy(newrooms, prop->rooms);

	if (hastarget && posIsArrivingLaterallyAtPos(&to, &to, &target, range * car->speed)) {
		hovercarIncrementStep(car);
	}
	func0f069c70(obj, 0, 1);
}

} // extern "C"
