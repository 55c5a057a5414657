/*
 * Pushes between objects: a mover's contact with a pushable object passes
 * on part of its motion (func0f082e84 for a push from the player's body,
 * objCollide when a sliding object was blocked by another). The pushed
 * object slides through objApplyMomentum; characters, players, doors and
 * weapons are never pushed, nor is an object that is ridden, grabbed or not
 * marked pushable (flags3 bit 0x1).
 */
#include "game/weaponobj.h"

#include "game/propobj.h"
#include "lib/collision.h"
#include "lib/vars.h"

#include <cmath>

extern "C" {
void objApplyMomentum(struct defaultobj *obj, coord *speed, f32 rotation, s32 addspeed, s32 addrotation);
}

namespace {

constexpr u32 OBJFLAG3_PUSHABLE = 0x00000001;
constexpr f32 RESTITUTION_PUSHED = 0.5f;
constexpr f32 RESTITUTION_FULL = 1.0f;

/* Where the line from `from` along `dir` meets the line through the edge; `from` when parallel. */
coord s_meetEdge(const coord &from, f32 dirx, f32 dirz, const coord &e1, const coord &e2)
{
	const f32 ex = e2.x - e1.x, ez = e2.z - e1.z;
	const f32 denom = dirx * ez - dirz * ex;
	if (denom == 0.0f || !std::isfinite(denom)) {
		return from;
	}
	const f32 t = ((e1.x - from.x) * ez - (e1.z - from.z) * ex) / denom;
	return {from.x + dirx * t, from.y, from.z + dirz * t};
}

} // namespace

extern "C" {

void func0f082e84(defaultobj *obj, coord *pos, coord *dir, coord *velocity, s32 addrotation)
{
	if (!obj || !obj->prop) {
		return;
	}
	const f32 g = dir->x * velocity->x + dir->z * velocity->z;
	coord speed = {dir->x * g * 0.2f, 0.0f, dir->z * g * 0.2f};
	const coord &at = obj->prop->pos;
	const f32 spin = g * ((pos->z - at.z) * dir->x - (pos->x - at.x) * dir->z) * 0.0001f;
	objApplyMomentum(obj, &speed, spin, 1, addrotation);
}

f32 objCollide(defaultobj *movingobj, coord *disp, f32 rotation)
{
	prop *obstacle = cdGetObstacleProp();
	if (!obstacle || g_Vars.lvupdate240 <= 0 || obstacle->type != PROPTYPE_OBJ || !obstacle->obj) {
		return RESTITUTION_FULL;
	}
	defaultobj *obj = obstacle->obj;
	if ((obj->hidden & (OBJHFLAG_RIDDEN | OBJHFLAG_GRABBED)) || !(obj->flags3 & OBJFLAG3_PUSHABLE)) {
		return RESTITUTION_FULL;
	}
	const f32 dt = g_Vars.lvupdate60freal > 0.0f ? g_Vars.lvupdate60freal : 1.0f;
	coord half = {0.5f * disp->x / dt, 0.0f, 0.5f * disp->z / dt};
	objApplyMomentum(obj, &half, 0.0f, 1, 1);
	if (rotation == 0.0f || !movingobj || !movingobj->prop) {
		return RESTITUTION_PUSHED;
	}

	const coord &mover = movingobj->prop->pos;
	coord e1, e2;
	cdGetEdge(&e1, &e2, __LINE__, __FILE__);
	coord s1, s2, contact;
	if (cdGetSavedPos(&s1, &s2)) {
		contact = s_meetEdge(s1, s2.x - s1.x, s2.z - s1.z, e1, e2);
	} else {
		contact = s_meetEdge(mover, obstacle->pos.x - mover.x, obstacle->pos.z - mover.z, e1, e2);
	}
	f32 cx = contact.x - mover.x, cz = contact.z - mover.z;
	const f32 len = sqrtf(cx * cx + cz * cz);
	if (len > 0.0f) {
		cx /= len;
		cz /= len;
	}
	const f32 w = rotation / dt;
	coord speed = {-cz * w * 10.0f, 0.0f, cx * w * 10.0f};
	objApplyMomentum(obj, &speed, w * 0.1f, 1, 1);
	return RESTITUTION_PUSHED;
}

} // extern "C"
