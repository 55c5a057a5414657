/*
 * Pushes between objects: a mover's contact with a pushable object passes
 * on part of its motion (func0f082e84 for a push from the player's body or
 * a shot, objCollide when a sliding object was blocked by another). The
 * pushed object slides: objApplyMomentum gives it a projectile record in
 * sliding mode with the speed, spin and friction of its kind, and the slide
 * step (propobj_slide.cpp) runs it until it comes to rest. Characters,
 * players, doors and weapons are never pushed, nor is an object that is
 * ridden, grabbed or not marked pushable (flags3 bit 0x1).
 */
#include "game/weaponobj.h"

#include "game/hover.h"
#include "game/projectile.h"
#include "game/propobj.h"
#include "framesvc.h"
#include "lib/collision.h"
#include "lib/vars.h"
#include "propobj_push_local.h"
#include "weaponobj_local.h"

#include <cmath>

namespace {

constexpr u32 OBJFLAG3_PUSHABLE = 0x00000001;
constexpr f32 RESTITUTION_PUSHED = 0.5f;
constexpr f32 RESTITUTION_FULL = 1.0f;

/* How an object of a kind slides: restitution, friction, spin deceleration, damping, spin and speed thresholds. */
struct SlidePreset {
	f32 restitution, friction, spindecel, damping, spinthreshold, speedthreshold;
};

constexpr SlidePreset PRESET_HOVER_ALT = {0.8f, 0.0027777778f, 4.1881234e-5f, 0.974f, 0.07852732f, 6.6666665f};
constexpr SlidePreset PRESET_HOVER = {0.5f, 0.013888889f, 0.00020940616f, 0.961f, 0.07852732f, 6.6666665f};
constexpr SlidePreset PRESET_HUGE = {0.1f, 0.055555556f, 0.00083762466f, 0.961f, 0.009815915f, 0.8333333f};
constexpr SlidePreset PRESET_LARGE = {0.1f, 0.055555556f, 0.00083762466f, 0.961f, 0.01963183f, 0.8333333f};
constexpr SlidePreset PRESET_SMALL = {0.1f, 0.055555556f, 0.00041881233f, 0.961f, 0.07852732f, 1.6666666f};

/* By type, and for the rest by the larger of the box's x and z extents under the current rotation. */
const SlidePreset &s_preset(defaultobj *obj)
{
	if (obj->type == OBJTYPE_HOVERPROP || obj->type == OBJTYPE_HOVERBIKE) {
		return (obj->flags & OBJFLAG_HOVERALTPUSH) ? PRESET_HOVER_ALT : PRESET_HOVER;
	}
	f32 xext = 0.0f, zext = 0.0f;
	if (modelrodata_bbox *bbox = objFindBboxRodata(obj)) {
		xext = objGetRotatedLocalXMaxByMtx3(bbox, obj->realrot) - objGetRotatedLocalXMinByMtx3(bbox, obj->realrot);
		zext = objGetRotatedLocalZMaxByMtx3(bbox, obj->realrot) - objGetRotatedLocalZMinByMtx3(bbox, obj->realrot);
	}
	if (xext > 150.0f || zext > 150.0f) {
		return PRESET_HUGE;
	}
	if (xext > 75.0f || zext > 75.0f) {
		return PRESET_LARGE;
	}
	return PRESET_SMALL;
}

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
	const coord contact = objGetEdgeContact(&mover, obstacle->pos.x - mover.x, obstacle->pos.z - mover.z);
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

void objApplyMomentum(defaultobj *obj, coord *speed, f32 rotation, s32 addspeed, s32 addrotation)
{
	if (!obj || !obj->prop) {
		return;
	}
	func0f0685e4(obj->prop);
	projectile *p = objGetProjectile(obj);
	if (!p) {
		return;
	}
	p->flags |= PROJECTILEFLAG_SLIDING;
	if (addspeed) {
		p->speed.x += speed->x;
		p->speed.y += speed->y;
		p->speed.z += speed->z;
	} else {
		p->speed = *speed;
	}
	p->unk0dc = addrotation ? p->unk0dc + rotation : rotation;

	const SlidePreset &preset = s_preset(obj);
	p->unk08c = preset.restitution;
	p->unk098 = preset.friction;
	p->unk0e0 = preset.spindecel;
	p->unk0e4 = preset.damping;
	p->unk0ec = preset.spinthreshold;
	p->unk0f0 = preset.speedthreshold;

	objSendSlideMove(obj);
}

void objSendSlideMove(defaultobj *obj)
{
	if (g_NetMode == 1 && &g_NetMsgRel && netmsgSvcPropMoveWrite && obj->prop) {
		netmsgSvcPropMoveWrite(&g_NetMsgRel, obj->prop, nullptr);
	}
}

coord objGetEdgeContact(const coord *from, f32 dirx, f32 dirz)
{
	coord e1, e2;
	cdGetEdge(&e1, &e2, __LINE__, __FILE__);
	coord s1, s2;
	if (cdGetSavedPos(&s1, &s2)) {
		return s_meetEdge(s1, s2.x - s1.x, s2.z - s1.z, e1, e2);
	}
	return s_meetEdge(*from, dirx, dirz, e1, e2);
}

} // extern "C"
