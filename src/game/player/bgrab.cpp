/*
 * Grab mode: the player holds a movable object (a crate, a hover prop, a
 * hoverbike pushed by hand) and the pair moves as one rigid body. Walking
 * moves both, turning swings the object round the player, and the object
 * keeps its offset in the player's own frame, trailing by a damped lag.
 * Every step is collision-tested for both bodies; a blocked step slides
 * along the blocking edge, an object in the way is pushed, and a turn
 * blocked by a wall steps the pair out of it and turns again.
 *
 * The grab ends (back to walking) on activation, when the object leaves
 * the player's feet level by more than 100, when the ground falls away, or
 * when the player loses sight of it; the object then keeps the last frame's
 * speed and spin.
 *
 * Index:
 *   [SECTION] taking hold and letting go
 *   [SECTION] input and speeds
 *   [SECTION] collision move of the pair and pushing
 *   [SECTION] the frame step
 */
#include <math.h>

#include "bmove_local.h"
#include "bmove_turn_local.h"
#include "edgeslide_local.h"
#include "game/bmove.h"
#include "game/bgun.h"
#include "game/chraction.h"
#include "game/debug.h"
#include "game/hover.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/projectile.h"
#include "game/weaponobj.h"
#include "lib/collision.h"
#include "lib/gu.h"
#include "lib/vars.h"

extern "C" {
extern geoblock g_CdSavedBlock;
extern s32 g_CdHasSavedBlock;
}

namespace {

constexpr f32 FULLTURN = BMOVE_FULLTURN;
constexpr f32 PI_ = 3.1410925f;
constexpr f32 DEG2RAD = 0.017450513f;
constexpr f32 ACCEL = 0.06666667f;
constexpr u32 TYPES_ALL = 63;
constexpr u32 HIDDEN_GRABBED = 0x8000000;
constexpr u32 HIDDEN_NOGRAB = 0x4000000;
constexpr u32 HIDDEN_PROJECTILE = 0x80;

/* The prop blocked last (the player's or the object's), whether the object's move was being tested, and the
 * object's planned position: read by the blocked turn and the push of the same step. */
prop *s_BlockedProp;
s32 s_TestingObj;
coord s_ObjPlanned;

player *s_cur() { return g_Vars.currentplayer; }

f32 s_clamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

f32 s_wrapPi(f32 a)
{
	while (a > PI_) {
		a -= FULLTURN;
	}
	while (a < -PI_) {
		a += FULLTURN;
	}
	return a;
}

f32 s_rampToward(f32 value, f32 target, f32 step)
{
	if (value < target) {
		value += step;
		return value > target ? target : value;
	}
	if (value > target) {
		value -= step;
		return value < target ? target : value;
	}
	return value;
}

bool s_isHover(const defaultobj *obj) { return obj->type == OBJTYPE_HOVERPROP || obj->type == OBJTYPE_HOVERBIKE; }

hov *s_hov(defaultobj *obj)
{
	return obj->type == OBJTYPE_HOVERBIKE ? &((hoverbikeobj *)obj)->hov : &((hoverpropobj *)obj)->hov;
}

/* The player's heading as the objects' turn angle. */
f32 s_playerTurn(const player *p) { return FULLTURN - p->vv_theta * FULLTURN / 360; }

/* Turned about y by a: the one rotation both the stored offset and the carried position use. */
coord s_rotY(const coord &o, f32 a)
{
	const f32 c = cosf(a), s = sinf(a);
	return {{{c * o.x + s * o.z, o.y, c * o.z - s * o.x}}};
}

defaultobj *s_heldObj(const player *p) { return p->grabbedprop ? p->grabbedprop->obj : nullptr; }

} // namespace

extern "C" {

s32 bgrabCalculateNewPosition(coord *delta, f32 angle, s32 apply);
s32 bgrabCalculateNewPositiontWithPush(coord *delta, f32 angle, s32 apply);
void bgrab0f0ce0bc(coord *delta);

// [SECTION] taking hold and letting go

void bgrabInit(void)
{
	player *p = s_cur();
	prop *gp = p->grabbedprop;
	const u32 prevmode = p->varekmovemode;
	if (!gp || !p->prop) {
		return;
	}

	// 1.
	p->varekmovemode = MOVEMODE_GRAB;
	p->varekgrabthetaspeedsum = 0;
	p->grabbedprevpos = gp->pos;
	p->grabbedrotoffset = 0;
	p->grabbedforcez = 0;
	const coord rel = {{{gp->pos.x - p->prop->pos.x, gp->pos.y - p->prop->pos.y, gp->pos.z - p->prop->pos.z}}};
	p->grabbedposoffset = s_rotY(rel, p->vv_theta * FULLTURN / 360);
	p->grabbeddoextra = 0;
	p->grabbedrotextra = 0;
	p->grabbedposextra = {};
	p->grabbedrotextrasum = 0;
	p->grabbedposextrasum = {};
	p->guncloseroffset = 0;
	p->gunextraaimx = 0;
	p->gunextraaimy = 0;
	p->varekprevtheta = p->vv_theta;

	// 2.
	if ((gp->type == PROPTYPE_OBJ || gp->type == PROPTYPE_DOOR || gp->type == PROPTYPE_WEAPON) && gp->obj) {
		defaultobj *obj = gp->obj;
		if ((obj->hidden & HIDDEN_PROJECTILE) && obj->projectile) {
			p->varekshotspeed.x += 0.2f * obj->projectile->speed.x;
			p->varekshotspeed.z += 0.2f * obj->projectile->speed.z;
			objFreeProjectile(obj);
		}
		if (s_isHover(obj)) {
			p->grabbedrotoffset = bmoveWrapTurn(s_hov(obj)->yrot - s_playerTurn(p));
		}
		obj->hidden |= HIDDEN_GRABBED;

		// Grabbed while overlapping it: the object is pushed clear over the next frames.
		collision col;
		const f32 x = p->prop->pos.x, z = p->prop->pos.z;
		s32 overlaps = 0;
		if ((obj->flags3 & 0x02000000) && obj->geocyl) {
			overlaps = cd000276c8Cyl(obj->geocyl, x, z, 45, nullptr, &col);
		} else if (obj->geoblock) {
			overlaps = cd000274e0Block(obj->geoblock, x, z, 45, nullptr, &col);
		}
		if (overlaps) {
			p->grabbedforcez = 15;
		}
	}

	// 3.
	if (prevmode != MOVEMODE_WALK && prevmode != MOVEMODE_GRAB) {
		p->varekshotspeed = {};
		p->speedsideways = p->speedstrafe = 0;
		p->speedgo = p->speedforwards = 0;
		p->speedtheta = 0;
		p->speedthetacontrol = 0;
		p->moveinitspeed = {};
		p->speedboost = 1;
		p->speedmaxtime60 = 0;
	}

	// 4.
	p->grabstarttime = g_Vars.lvframe60;
}

void bgrabExit(void)
{
	player *p = s_cur();
	defaultobj *obj = s_heldObj(p);
	if (obj) {
		obj->hidden &= ~HIDDEN_GRABBED;
		if (g_Vars.lvupdate240 > 0) {
			const f32 t = g_Vars.lvupdate60freal;
			const prop *gp = p->grabbedprop;
			coord speed = {{{(gp->pos.x - p->grabbedprevpos.x) / t, 0, (gp->pos.z - p->grabbedprevpos.z) / t}}};
			const f32 rot = s_wrapPi(-(p->vv_theta - p->varekprevtheta) * FULLTURN / 360) / t;
			objApplyMomentum(obj, &speed, rot, 0, 0);
		}
	}
	p->grabbedprop = nullptr;
}

void bgrabHandleActivate(void)
{
	player *p = s_cur();
	p->varekactivateorreload = 0;
	prop *gp = p->grabbedprop;
	if (gp && gp->obj && gp->obj->type == OBJTYPE_HOVERBIKE && currentPlayerTryMountHoverbike(gp)) {
		return;
	}
	bmoveSetMode(MOVEMODE_WALK);
}

// [SECTION] input and speeds

void bgrabUpdateSpeedSideways(f32 target, f32 accel, s32 mult)
{
	player *p = s_cur();
	p->speedstrafe = s_rampToward(p->speedstrafe, target, accel * mult);
	p->speedsideways = p->speedstrafe;
}

void bgrabUpdateSpeedForwards(f32 target, f32 speed)
{
	player *p = s_cur();
	p->speedgo = s_rampToward(p->speedgo, target, speed * g_Vars.lvupdate60freal);
	p->speedforwards = p->speedgo;
}

void bgrabApplyMoveData(movedata *data)
{
	player *p = s_cur();

	// 1.
	if (data->digitalstepleft) {
		bgrabUpdateSpeedSideways(-1, ACCEL, data->digitalstepleft);
	} else if (data->digitalstepright) {
		bgrabUpdateSpeedSideways(1, ACCEL, data->digitalstepright);
	} else if (!data->unk14) {
		bgrabUpdateSpeedSideways(0, ACCEL, g_Vars.lvupdate60);
	} else {
		bgrabUpdateSpeedSideways(data->analogstrafe / 70.0f, ACCEL, g_Vars.lvupdate60);
	}

	// 2.
	if (data->digitalstepforward) {
		bgrabUpdateSpeedForwards(1, ACCEL);
		p->speedmaxtime60 += g_Vars.lvupdate60;
	} else if (data->digitalstepback) {
		bgrabUpdateSpeedForwards(-1, ACCEL);
	} else if (!data->canlookahead) {
		bgrabUpdateSpeedForwards(0, ACCEL);
	} else {
		bgrabUpdateSpeedForwards(data->analogwalk / 70.0f, ACCEL);
		if (data->analogwalk > 60) {
			p->speedmaxtime60 += g_Vars.lvupdate60;
		} else {
			p->speedmaxtime60 = 0;
		}
	}

	// 3.
	p->speedforwards = s_clamp(p->speedforwards, -1, 1);
	p->speedsideways = s_clamp(p->speedsideways, -1, 1);
	p->speedforwards *= 1.08f;
	p->speedforwards *= p->speedboost;
	if (!data->canlookahead && !data->digitalstepforward) {
		p->speedmaxtime60 = 0;
	}
}

/* A held object makes turning sluggish: about three quarters of the normal rate after some 65 steps. */
void bgrabUpdateSpeedTheta(void)
{
	player *p = s_cur();
	for (s32 i = 0; i < g_Vars.lvupdate240; i++) {
		p->varekgrabthetaspeedsum = 0.9847f * p->varekgrabthetaspeedsum + 0.75f * p->speedtheta;
	}
	p->speedtheta = 0.015299976f * p->varekgrabthetaspeedsum;
}

// [SECTION] collision move of the pair and pushing

s32 bgrabCalculateNewPosition(coord *delta, f32 angle, s32 apply)
{
	player *p = s_cur();
	prop *pr = p->prop;
	prop *gp = p->grabbedprop;
	defaultobj *obj = s_heldObj(p);
	if (!obj) {
		return 0;
	}

	// 1.
	s_TestingObj = 0;
	f32 radius, ymax, ymin;
	playerGetBbox(pr, &radius, &ymax, &ymin);
	playerSetPerimEnabled(pr, 0);
	propSetPerimEnabled(gp, 0);

	// 2. The player's part.
	s32 result = 1;
	coord dst = pr->pos;
	RoomNum dstrooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
	const bool moves = delta->x != 0 || delta->y != 0 || delta->z != 0;
	if (moves) {
		dst.x += delta->x;
		dst.y += delta->y;
		dst.z += delta->z;
		func0f065e74(&pr->pos, pr->rooms, &dst, dstrooms);
		bmoveFindEnteredRoomsByPos(p, &dst, dstrooms);
		const f32 top = ymax - pr->pos.y;
		const f32 bottom = ymin - pr->pos.y;
		result = cdExamCylMove05(&pr->pos, pr->rooms, &dst, dstrooms, TYPES_ALL, 1, top, bottom);
		if (result == 1) {
			result = cdExamCylMove01(&pr->pos, &dst, radius, dstrooms, TYPES_ALL, 1, top, bottom);
		}
		if (result != 1) {
			s_BlockedProp = pr;
		}
	}

	// 3. The object's part.
	propSetPerimEnabled(gp, 1);
	f32 rotextra = p->grabbedrotextra, rotextrasum = p->grabbedrotextrasum;
	coord posextra = p->grabbedposextra, posextrasum = p->grabbedposextrasum;
	if (result == 1) {
		if (p->grabbeddoextra) {
			const f32 r = -p->speedtheta * DEG2RAD * 3.5f;
			const coord target = {{{r * 5 * 100 + p->speedsideways * 10, 0,
				-p->speedforwards * 10 + p->grabbedforcez}}};
			for (s32 i = 0; i < g_Vars.lvupdate240; i++) {
				rotextrasum = 0.9873f * rotextrasum + r * 6;
				posextrasum.x = 0.9873f * posextrasum.x + target.x;
				posextrasum.y = 0.9873f * posextrasum.y + target.y;
				posextrasum.z = 0.9873f * posextrasum.z + target.z;
			}
			rotextra = 0.012700021f * rotextrasum;
			posextra = {{{0.012700021f * posextrasum.x, 0.012700021f * posextrasum.y,
				0.012700021f * posextrasum.z}}};
		}

		f32 rotation = -angle;
		if (s_isHover(obj)) {
			rotation = s_wrapPi(s_playerTurn(p) - angle + p->grabbedrotoffset - s_hov(obj)->yrot + rotextra);
		}

		coord disp = *delta;
		if (angle != 0 || p->grabbeddoextra) {
			const f32 a = bmoveWrapTurn(s_playerTurn(p) - angle);
			const coord off = {{{p->grabbedposoffset.x + posextra.x, p->grabbedposoffset.y + posextra.y,
				p->grabbedposoffset.z + posextra.z}}};
			const coord o = s_rotY(off, a);
			disp.x = dst.x + o.x - gp->pos.x;
			disp.z = dst.z + o.z - gp->pos.z;
		}

		s_TestingObj = 1;
		s_ObjPlanned = {{{gp->pos.x + disp.x, gp->pos.y + disp.y, gp->pos.z + disp.z}}};
		result = func0f072144(obj, &disp, rotation, apply);
		if (result != 1) {
			s_BlockedProp = gp;
		}
	}

	// 4.
	playerSetPerimEnabled(pr, 1);
	if (result == 1) {
		s_BlockedProp = nullptr;
		if (apply) {
			p->vv_theta += angle * 360 / FULLTURN;
			while (p->vv_theta >= 360) {
				p->vv_theta -= 360;
			}
			while (p->vv_theta < 0) {
				p->vv_theta += 360;
			}
			pr->pos = dst;
			if (moves) {
				roomsCopy(dstrooms, pr->rooms);
			}
			if (p->grabbeddoextra) {
				p->grabbedrotextra = rotextra;
				p->grabbedrotextrasum = rotextrasum;
				p->grabbedposextra = posextra;
				p->grabbedposextrasum = posextrasum;
			}
		}
	}

	// 5.
	return result;
}

/* The object in the pair's way is pushed: from the player's side along the edge's normal, from the held
 * object's side along the move, and by a turn with a swing round the player and a spin. */
void bgrab0f0ccbf0(coord *delta, f32 angle, defaultobj *obj2)
{
	player *p = s_cur();
	prop *pr = p->prop;
	if (g_Vars.lvupdate240 <= 0 || !obj2 || !obj2->prop) {
		return;
	}
	const f32 t = g_Vars.lvupdate60freal;

	if (s_BlockedProp == pr) {
		coord e1, e2;
		cdGetEdge(&e1, &e2, __LINE__, __FILE__);
		coord n = {{{e2.z - e1.z, 0, e1.x - e2.x}}};
		if (n.x == 0 && n.z == 0) {
			n = {{{0, 0, 1}}};
		} else {
			guNormalize(&n.x, &n.y, &n.z);
		}
		coord planned = {{{pr->pos.x + delta->x, pr->pos.y + delta->y, pr->pos.z + delta->z}}};
		coord contact;
		func0f02e3dc(&e1, &e2, &planned, &n, &contact);
		coord vel = {{{delta->x / t, 0, delta->z / t}}};
		func0f082e84(obj2, &contact, &n, &vel, 0);
		return;
	}

	// The held object was blocked: the contact lies on the edge where the saved move crosses it.
	coord e1, e2;
	cdGetEdge(&e1, &e2, __LINE__, __FILE__);
	coord contact;
	coord a, b;
	if (cdGetSavedPos(&a, &b)) {
		coord dir = {{{b.x - a.x, 0, b.z - a.z}}};
		func0f02e3dc(&e1, &e2, &a, &dir, &contact);
	} else {
		const coord from = s_BlockedProp ? s_BlockedProp->pos : pr->pos;
		coord dir = {{{obj2->prop->pos.x - from.x, 0, obj2->prop->pos.z - from.z}}};
		coord start = from;
		func0f02e3dc(&e1, &e2, &start, &dir, &contact);
	}
	coord dir = {{{delta->x, 0, delta->z}}};
	if (dir.x == 0 && dir.z == 0) {
		dir = {{{0, 0, 1}}};
	} else {
		guNormalize(&dir.x, &dir.y, &dir.z);
	}
	coord vel = {{{delta->x / t, 0, delta->z / t}}};
	func0f082e84(obj2, &contact, &dir, &vel, 0);

	if (angle != 0) {
		f32 rx = contact.x - pr->pos.x;
		f32 rz = contact.z - pr->pos.z;
		const f32 len = sqrtf(rx * rx + rz * rz);
		if (len > 0) {
			rx /= len;
			rz /= len;
		}
		coord swing = {{{-rz * 40 * angle / t, 0, rx * 40 * angle / t}}};
		objApplyMomentum(obj2, &swing, 0.1f * angle / t, 1, 1);
	}
}

s32 bgrabCalculateNewPositiontWithPush(coord *delta, f32 angle, s32 apply)
{
	player *p = s_cur();
	s32 result = bgrabCalculateNewPosition(delta, angle, apply);
	if (result == 1) {
		return result;
	}
	prop *obstacle = cdGetObstacleProp();
	if (!obstacle || obstacle->type != PROPTYPE_OBJ || !obstacle->obj || g_Vars.lvupdate240 <= 0) {
		return result;
	}
	defaultobj *obj2 = obstacle->obj;
	if ((obj2->hidden & (HIDDEN_GRABBED | HIDDEN_NOGRAB)) || !(obj2->flags3 & 1)) {
		return result;
	}
	p->speedmaxtime60 = 0;
	projectile *proj = (obj2->hidden & HIDDEN_PROJECTILE) ? obj2->projectile : nullptr;
	if (!proj || !(proj->flags & 0x1000)) {
		bgrab0f0ccbf0(delta, angle, obj2);
		proj = (obj2->hidden & HIDDEN_PROJECTILE) ? obj2->projectile : nullptr;
	}
	if (proj && (proj->flags & 0x800)) {
		const s32 moved = projectileTick(obj2);
		proj->flags |= 0x1000;
		if (moved) {
			proj->flags |= 0x2000;
			return bgrabCalculateNewPosition(delta, angle, apply);
		}
		proj->flags &= ~0x2000;
	}
	return result;
}

/* A pure turn, with the lag recomputed. */
s32 bgrab0f0cdb04(f32 angle, s32 apply)
{
	player *p = s_cur();
	coord zero = {};
	p->grabbeddoextra = 1;
	const s32 result = bgrabCalculateNewPositiontWithPush(&zero, angle, apply);
	p->grabbeddoextra = 0;
	return result;
}

s32 bgrab0f0cdf64(coord *delta, coord *e1, coord *e2)
{
	const s32 result = bgrabCalculateNewPositiontWithPush(delta, 0, 1);
	if (result != 1) {
		cdGetEdge(e1, e2, __LINE__, __FILE__);
	}
	return result;
}

s32 bgrab0f0cdfbc(coord *delta, coord *e1, coord *e2)
{
	coord move;
	if (!edgeSlideAlong(delta, e1, e2, &move)) {
		return -1;
	}
	return bgrabCalculateNewPositiontWithPush(&move, 0, 1);
}

void bgrab0f0ce0bc(coord *delta)
{
	coord e1, e2;
	if (bgrab0f0cdf64(delta, &e1, &e2) != 1) {
		bgrab0f0cdfbc(delta, &e1, &e2);
	}
}

/* A turn blocked by a wall: the pair steps out by the depth it would reach, at most 400 |sin angle|, and the
 * turn is tried again. */
s32 bgrab0f0cdb68(f32 angle)
{
	player *p = s_cur();
	prop *pr = p->prop;
	coord e1, e2;
	cdGetEdge(&e1, &e2, __LINE__, __FILE__);
	coord n = {{{e2.z - e1.z, 0, e1.x - e2.x}}};
	if (n.x == 0 && n.z == 0) {
		return 0;
	}
	guNormalize(&n.x, &n.y, &n.z);
	// Toward the player.
	if ((pr->pos.x - e1.x) * n.x + (pr->pos.z - e1.z) * n.z < 0) {
		n.x = -n.x;
		n.z = -n.z;
	}
	auto behind = [&](f32 x, f32 z) { return -((x - e1.x) * n.x + (z - e1.z) * n.z); };

	f32 depth = -1;
	coord a, b;
	if (g_CdHasSavedBlock && g_CdSavedBlock.header.numvertices > 0) {
		for (s32 i = 0; i < g_CdSavedBlock.header.numvertices && i < GEO_MAX_BLOCK_VERTICES; i++) {
			depth = fmaxf(depth, behind(g_CdSavedBlock.vertices[i][0], g_CdSavedBlock.vertices[i][1]));
		}
	} else if (cdGetSavedPos(&a, &b)) {
		depth = fmaxf(behind(a.x, a.z), behind(b.x, b.z));
	} else if (s_TestingObj && p->grabbedprop && p->grabbedprop->obj
			&& (p->grabbedprop->obj->flags3 & 0x02000000)) {
		f32 radius, ymax, ymin;
		objGetBbox(p->grabbedprop, &radius, &ymax, &ymin);
		depth = behind(s_ObjPlanned.x, s_ObjPlanned.z) + radius;
	}
	const f32 g = fminf(depth, fabsf(sinf(angle) * 400));
	if (!(g >= 0)) {
		return 0;
	}
	coord out = {{{n.x * g * 1.01f, 0, n.z * g * 1.01f}}};
	bgrab0f0ce0bc(&out);
	return bgrab0f0cdb04(angle, 1);
}

// [SECTION] the frame step

void bgrabUpdatePrevPos(void)
{
	player *p = s_cur();
	p->varekprevpos = p->prop->pos;
	p->varekprevtheta = p->vv_theta;
	if (p->grabbedprop) {
		p->grabbedprevpos = p->grabbedprop->pos;
	}
}

void bgrab0f0cdef0(void)
{
	player *p = s_cur();
	if (g_Vars.lvupdate240 <= 0) {
		return;
	}
	const f32 angle = g_Vars.lvupdate60freal * p->speedtheta * DEG2RAD * 3.5f;
	if (bgrab0f0cdb04(angle, 1) != 1) {
		bgrab0f0cdb68(angle);
	}
}

void bgrab0f0ce924(void)
{
	player *p = s_cur();
	prop *pr = p->prop;
	if (g_Vars.lvupdate240 < 1) {
		return;
	}
	const f32 t = g_Vars.lvupdate60freal;

	// 1.
	f32 kf, ks;
	bmove0f0cba88(&kf, &ks, &p->varekshotspeed, p->vv_sintheta, p->vv_costheta);
	p->speedforwards += kf;
	p->speedsideways += ks;

	// 2.
	f32 m = fabsf(0.8f * p->speedtheta);
	m = fmaxf(m, fabsf(0.8f * p->speedsideways));
	m = fmaxf(m, fabsf(p->speedforwards));
	if (m >= 0.75f) {
		p->varekbreathing += (m - 0.75f) * t / 900;
	} else {
		p->varekbreathing -= (0.75f - m) * t / 2700;
	}
	p->varekbreathing = s_clamp(p->varekbreathing, 0, 1);

	// 3.
	bmove0f0cc654(m, p->speedforwards, 0.5f * g_HeadAnims[1].translateperframe * t * p->speedsideways);
	p->gunspeed = m;

	// 4.
	const coord F = p->varek2.unk00;
	const coord H = p->headpos;
	coord d = {{{(F.x * H.z - F.z * H.x) * t, 0, (F.z * H.z + F.x * H.x) * t}}};
	bmoveUpdateMoveInitSpeed(&d);
	if (debugIsTurboModeEnabled()) {
		d.x += 10 * t * (F.x * p->speedforwards - F.z * p->speedsideways);
		d.z += 10 * t * (F.z * p->speedforwards + F.x * p->speedsideways);
	}

	// 5.
	bgrab0f0ce0bc(&d);

	// 6. Speeds that did not fully happen are reduced.
	const f32 ax = pr->pos.x - p->varekprevpos.x;
	const f32 az = pr->pos.z - p->varekprevpos.z;
	const f32 plannedside = -d.x * F.z + F.x * d.z;
	const f32 actualside = -ax * F.z + F.x * az;
	if (plannedside != 0 && p->speedstrafe != 0 && (plannedside > 0) == (p->speedstrafe > 0)) {
		const f32 r = actualside / plannedside;
		if (r <= 0) {
			p->speedstrafe = 0;
		} else if (r < 1) {
			p->speedstrafe *= r;
		}
	}
	const f32 plannedfwd = F.x * d.x + F.z * d.z;
	const f32 actualfwd = F.x * ax + F.z * az;
	if (plannedfwd != 0 && p->speedgo != 0 && (plannedfwd > 0) == (p->speedgo > 0)) {
		const f32 r = actualfwd / plannedfwd;
		if (r <= 0) {
			p->speedgo = 0;
		} else if (r < 1) {
			p->speedgo *= r;
		}
	}

	// 7.
	f32 breathing = bheadGetBreathingValue();
	if (p->headanim == 1) {
		breathing *= 1.2f;
	}
	bgun0f09d8dc(breathing, p->gunspeed, s_clamp(p->speedverta / 0.7f, -1, 1), p->speedtheta, 0);
	bgunSetAdjustPos(p->vv_verta360 * DEG2RAD);
}

s32 bgrabTryMoveUpwards(f32 y)
{
	player *p = s_cur();
	prop *pr = p->prop;
	coord dst = pr->pos;
	dst.y += y;
	RoomNum rooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
	func0f065e74(&pr->pos, pr->rooms, &dst, rooms);
	bmoveFindEnteredRoomsByPos(p, &dst, rooms);
	f32 radius, ymax, ymin;
	playerGetBbox(pr, &radius, &ymax, &ymin);
	playerSetPerimEnabled(pr, 0);
	const s32 free = cdTestVolume(&dst, radius, rooms, TYPES_ALL, 1, ymax - pr->pos.y, ymin - 0.1f - pr->pos.y);
	playerSetPerimEnabled(pr, 1);
	if (free == 1) {
		pr->pos.y = dst.y;
		propDeregisterRooms(pr);
		roomsCopy(rooms, pr->rooms);
		return 1;
	}
	return 0;
}

void bgrabUpdateVertical(void)
{
	player *p = s_cur();
	prop *pr = p->prop;

	// 1.
	s32 inlift = 0;
	prop *lift = nullptr;
	f32 ground = cdFindGroundInfoAtCyl(&pr->pos, p->varek2.radius, pr->rooms, &p->floorcol, &p->floortype,
		&p->floorflags, &p->floorroom, &inlift, &lift);
	if (ground < -30000) {
		ground = -30000;
	}

	// 2. A lift the player stood on carries him.
	if (p->inlift && inlift && lift == p->lift && fabsf(p->liftground - p->vv_manground) < 1) {
		p->vv_manground += ground - p->liftground;
		p->sumground = p->vv_manground / 0.04549998f;
	}
	p->inlift = inlift;
	if (inlift) {
		p->liftground = ground;
	}
	p->lift = lift;
	p->vv_ground = ground;

	// 3.
	if (p->standheight != 0) {
		p->vv_height = p->headpos.y / p->standheight * p->vv_eyeheight;
	}

	// 4. The feet follow the ground smoothly.
	f32 sum = p->sumground;
	for (s32 i = 0; i < g_Vars.lvupdate240; i++) {
		sum = 0.9545f * sum + p->vv_ground;
	}
	const f32 feet = 0.04549998f * sum;
	f32 target = fmaxf(30, p->vv_height) + feet;
	if (target < p->vv_ground + 10) {
		target = p->vv_ground + 10;
	}
	if (bgrabTryMoveUpwards(target - pr->pos.y)) {
		p->sumground = sum;
		p->vv_manground = feet;
	}

	// 5.
	if ((p->floorflags & 0x4000) && p->vv_ground > p->vv_manground - 20) {
		playerDie(1);
	}
}

void bgrabTick(void)
{
	player *p = s_cur();
	prop *pr = p->prop;
	prop *gp = p->grabbedprop;
	defaultobj *obj = s_heldObj(p);
	if (!pr || !obj) {
		bmoveSetMode(MOVEMODE_WALK);
		return;
	}

	// 1 to 4.
	bgrabUpdatePrevPos();
	bgrab0f0cdef0();
	bmoveUpdateVerta();
	bgrab0f0ce924();

	// 5, 6.
	func0f069c70(obj, 0, 1);
	bgrabUpdateVertical();

	// 7.
	if (s_isHover(obj)) {
		hovTick(obj, s_hov(obj));
	}
	bmoveUpdateRooms(p);
	objectiveCheckRoomEntered(pr->rooms[0]);
	bmove0f0cc19c(&pr->pos);
	playerUpdatePerimInfo();
	doorsCheckAutomatic();

	// 8. The release checks: the object left the feet level, the ground fell away, or it is out of sight.
	playerSetPerimEnabled(pr, 0);
	propSetPerimEnabled(gp, 0);
	const f32 gap = gp->pos.y - objGetHovBobOffsetY(obj) - p->vv_manground;
	bool release = p->vv_ground <= -30000 || gap < -100 || gap > 100 || p->vv_ground < p->vv_manground - 50;
	if (!release) {
		release = !cdTestLos05(&pr->pos, pr->rooms, &gp->pos, gp->rooms, TYPES_ALL, 12);
	}
	playerSetPerimEnabled(pr, 1);
	propSetPerimEnabled(gp, 1);
	if (release) {
		bmoveSetMode(MOVEMODE_WALK);
	}
}

} // extern "C"
