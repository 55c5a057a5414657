/*
 * Hover props and hoverbikes: objects that hold a height over the ground
 * under them.
 *
 * Each object keeps a hov record: y follows the ground smoothly (rising out
 * of the floor fast, sinking at a bounded speed), bobycur swings above and
 * below the row's mid height, the pitch and roll rock between small random
 * angles, and groundpitch tilts the model with the slope found by two
 * probes along the heading. The prop stands at y + bobycur. The ground is
 * searched at most once per frame: a move's search counts for that frame.
 *
 * Settled hover props that nobody sees are not ticked. A hoverbike nobody
 * rides ticks while visible or moved, and after a rider gets off its motion
 * model runs with zero input until every motion field has settled to 0.
 *
 * func0f072144 is the one move with collision test of hover and other
 * pushed objects: a blocked move leaves the object exactly as it was.
 *
 * Index: types, queries, ground, hover tick, ticks, motion model, mounting, move.
 */
#include "game/hover.h"

#include <math.h>
#include <string.h>

#include "game/bmove.h"
#include "game/gamefile_svc.h"
#include "game/machines.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propmotion.h"
#include "game/propobj.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"

namespace {

// A little under 2 pi, whereas kHalf is pi itself, so kHalf is not exactly half of kTurn.
constexpr f32 kTurn = 6.282185f;
constexpr f32 kHalf = 3.1415927f;
// A ground search answering below this height found no floor.
constexpr f32 kNoGround = -30000.0f;
constexpr u32 kAllTypes = 0x3f;
constexpr s32 kSfxBikePulse = 0x80af;
constexpr s32 kCrouchStand = 2;

f32 s_rand01(void)
{
	return (f32)rngRandom() * (1.0f / 4294967296.0f);
}

// Corrects by one turn at most, so the input must lie within a turn of the range: -0.5 becomes
// about 5.78.
f32 s_wrap(f32 a)
{
	if (a >= kTurn) {
		a -= kTurn;
	} else if (a < 0) {
		a += kTurn;
	}
	return a;
}

// Null for objects that do not hover; the shared queries and the move use that to tell the two
// kinds apart.
hov *s_hov(defaultobj *obj)
{
	if (obj->type == OBJTYPE_HOVERBIKE) {
		return &((hoverbikeobj *)obj)->hov;
	}
	if (obj->type == OBJTYPE_HOVERPROP) {
		return &((hoverpropobj *)obj)->hov;
	}
	return nullptr;
}

const hovtype *s_row(const hov *h)
{
	// Setup from mods may name any row: those outside the table hover as row 0.
	return &g_HovTypes[h->type < HOVTYPE_COUNT ? h->type : 0];
}

f32 s_scale(defaultobj *obj)
{
	return obj->model ? obj->model->scale : 1.0f;
}

/* out = b then a (row vectors: out = b * a). */
void s_mul(const f32 a[3][3], const f32 b[3][3], f32 out[3][3])
{
	// Built in a temporary so that out may be one of the inputs, as hovTick does when it
	// multiplies into m.
	f32 t[3][3];
	for (s32 r = 0; r < 3; r++) {
		for (s32 c = 0; c < 3; c++) {
			t[r][c] = b[r][0] * a[0][c] + b[r][1] * a[1][c] + b[r][2] * a[2][c];
		}
	}
	memcpy(out, t, sizeof(t));
}

void s_rotX(f32 a, f32 m[3][3])
{
	const f32 c = cosf(a), s = sinf(a);
	const f32 r[3][3] = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
	memcpy(m, r, sizeof(r));
}

void s_rotY(f32 a, f32 m[3][3])
{
	// Turns +z to (sin a, cos a) in x and z, the same heading that the slope probes and the bike's
	// speed use.
	const f32 c = cosf(a), s = sinf(a);
	const f32 r[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
	memcpy(m, r, sizeof(r));
}

void s_rotZ(f32 a, f32 m[3][3])
{
	const f32 c = cosf(a), s = sinf(a);
	const f32 r[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
	memcpy(m, r, sizeof(r));
}

void s_scaleMtx(f32 m[3][3], f32 scale)
{
	for (s32 r = 0; r < 3; r++) {
		for (s32 c = 0; c < 3; c++) {
			m[r][c] *= scale;
		}
	}
}

/* The rooms the object's box enters at pos lowered by 50 (the given rooms when it has no box). */
void s_boxRooms(defaultobj *obj, const coord *pos, f32 rot[3][3], const RoomNum *rooms, RoomNum out[8])
{
	roomsCopy(rooms, out);
	coord low = *pos;
	low.y -= 50.0f;
	setup0f09233c(obj, &low, rot, out);
}

} // namespace

extern "C" {

// [SECTION] types

hovtype g_HovTypes[HOVTYPE_COUNT] = {
	{90, 1, 2, 0.001f, 1, 0.0062821852f, 0.0062821852f, 1.04703086e-05f, 0.00031410926f, 0.0062821852f,
		0.0062821852f, 1.04703086e-05f, 0.00031410926f},
	{80, 1, 3, 0.0025f, 0.1f, 0.01256437f, 0.018846555f, 2.0940617e-05f, 0.00062821852f, 0.01256437f,
		0.018846555f, 2.0940617e-05f, 0.00062821852f},
	{70, 2, 4, 0.001f, 1, 0.0062821852f, 0.01256437f, 1.04703086e-05f, 0.00031410926f, 0.0062821852f,
		0.01256437f, 1.04703086e-05f, 0.00031410926f},
	{170, 2, 2, 0.001f, 1, 0.0031410926f, 0.0031410926f, 5.23515428e-06f, 0.00018846555f, 0.0031410926f,
		0.0031410926f, 5.23515428e-06f, 0.00018846555f},
	{170, 2, 2, 0.001f, 1, 0.0031410926f, 0.0031410926f, 5.23515428e-06f, 0.00018846555f, 0.0031410926f,
		0.0031410926f, 5.23515428e-06f, 0.00018846555f},
};

// [SECTION] queries

s32 objIsHoverpropOrBike(defaultobj *obj)
{
	return obj->type == OBJTYPE_HOVERPROP || obj->type == OBJTYPE_HOVERBIKE;
}

// Objects without a hov record answer 0, and setting their angle does nothing.
f32 hoverpropGetTurnAngle(defaultobj *obj)
{
	hov *h = s_hov(obj);
	return h ? h->yrot : 0.0f;
}

void hoverpropSetTurnAngle(defaultobj *obj, f32 angle)
{
	if (hov *h = s_hov(obj)) {
		h->yrot = angle;
	}
}

f32 objGetHovBobOffsetY(defaultobj *obj)
{
	if (hov *h = s_hov(obj)) {
		return h->bobycur;
	}
	// Other objects have no bob, so the offset comes from the box's lowest point under the current
	// rotation: a box reaching 20 below its origin adds 20.
	modelrodata_bbox *bbox = objFindBboxRodata(obj);
	return func0f06a620(obj) - (bbox ? objGetRotatedLocalYMinByMtx3(bbox, obj->realrot) : 0.0f);
}

// [SECTION] ground

void hovUpdateGround(defaultobj *obj, hov *h, coord *pos, RoomNum *rooms, f32 rot[3][3])
{
	RoomNum testrooms[8];
	s_boxRooms(obj, pos, rot, rooms, testrooms);
	u8 floortype = 0;
	const f32 ground = cdFindGroundAtCyl(pos, 5.0f, testrooms, &obj->floorcol, &floortype);
	// With no floor found the last height is kept, so an object over a gap does not drop to the
	// search's failure value.
	if (ground >= kNoGround) {
		h->ground = ground;
	}
	// Stamped even when the search failed, so the same frame does not search again.
	h->prevgroundframe60 = g_Vars.lvframe60;
}

// [SECTION] hover tick

static f32 s_slope(defaultobj *obj, hov *h)
{
	if (obj->flags & OBJFLAG_HOVERFLAT) {
		return 0.0f;
	}
	prop *p = obj->prop;
	f32 front, back;
	if (obj->flags3 & OBJFLAG3_PERIMCYLINDER) {
		f32 r, ymax, ymin;
		objGetBbox(p, &r, &ymax, &ymin);
		// Both probes stand at 90 percent of the object's reach, just inside its ends. back is
		// negative, so front - back is the distance between them.
		front = 0.9f * r;
		back = -0.9f * r;
	} else {
		modelrodata_bbox *bbox = objFindBboxRodata(obj);
		const f32 scale = s_scale(obj);
		front = bbox ? 0.9f * bbox->zmax * scale : 0.0f;
		back = bbox ? 0.9f * bbox->zmin * scale : 0.0f;
	}
	const f32 s = sinf(h->yrot), c = cosf(h->yrot);
	coord bpos = {{{p->pos.x + back * s, p->pos.y, p->pos.z + back * c}}};
	coord fpos = {{{p->pos.x + front * s, p->pos.y, p->pos.z + front * c}}};

	// The rooms of the object's own box are added to each probe's list, so a floor known just to
	// the box's rooms is still found.
	RoomNum boxrooms[8], brooms[8], frooms[8];
	s_boxRooms(obj, &p->pos, obj->realrot, p->rooms, boxrooms);
	func0f065e74(&p->pos, p->rooms, &bpos, brooms);
	roomsAppend(boxrooms, brooms, 8);
	func0f065e74(&p->pos, p->rooms, &fpos, frooms);
	roomsAppend(boxrooms, frooms, 8);

	u8 floortype = 0;
	u16 floorcol = 0;
	const f32 gb = cdFindGroundAtCyl(&bpos, 5.0f, brooms, &obj->floorcol, &floortype);
	const f32 gf = cdFindGroundAtCyl(&fpos, 5.0f, frooms, &floorcol, &floortype);
	const bool bvalid = gb >= kNoGround, fvalid = gf >= kNoGround;
	f32 a = 0.0f;
	if (bvalid && fvalid) {
		// Positive when the rear ground is higher. Probes at 90 and -90 over ground at 0 and 20
		// give atan2f(20, 180), about 0.11. If one probe misses, the ground under the middle
		// stands in for it, and with neither the slope is level.
		a = atan2f(gb - gf, front - back);
	} else if (bvalid) {
		a = atan2f(gb - h->ground, -back);
	} else if (fvalid) {
		a = atan2f(h->ground - gf, front);
	}
	if (a >= kHalf) {
		a -= kTurn;
	}
	return a;
}

/* One rocking axis: towards its target, then a new target on the other side once reached and slow. */
static void s_rock(f32 *cur, f32 *target, f32 *speed, f32 minangle, f32 randangle, f32 accel, f32 maxspeed)
{
	// Angles run from 0 to kTurn, so a target above kHalf is a small tilt the other way. With both
	// limits near 0.00628, a positive target is followed by one between about 6.2696 and 6.2759.
	applyRotation(cur, *target, speed, accel, accel, maxspeed);
	if (*cur == *target && *speed >= -2 * accel && *speed <= 2 * accel) {
		*speed = 0;
		*target = *target < kHalf ? kTurn - minangle - s_rand01() * randangle : minangle + s_rand01() * randangle;
	}
}

// Works in a fixed order: ground and slope first, then bob and rocking, then the height, and last
// the prop's y and realrot, which are built from all of them.
void hovTick(defaultobj *obj, hov *h)
{
	prop *p = obj->prop;
	if (!p) {
		return;
	}
	const hovtype *row = s_row(h);
	bool moved = false;

	// Skipped when func0f072144 has already searched this frame at the place the object moved to.
	if (h->prevgroundframe60 < g_Vars.lvframe60) {
		hovUpdateGround(obj, h, &p->pos, p->rooms, obj->realrot);
	}
	h->prevframe60 = g_Vars.lvframe60;

	const f32 slope = s_slope(obj, h);

	f32 ground = h->ground;
	// A held object taken over a ledge stays with its holder. With the player's ground at 200, an
	// object over ground at 120 uses 200, while one over 140 keeps its own.
	if ((obj->hidden & OBJHFLAG_GRABBED) && g_Vars.currentplayer
			&& ground < g_Vars.currentplayer->vv_ground - 70.0f) {
		ground = g_Vars.currentplayer->vv_ground;
	}

	// A one-time start: height and bob are set directly, without the smoothing, and the flag is
	// then cleared.
	if (h->flags & HOVFLAG_SNAPTOGROUND) {
		h->bobytarget = h->bobycur = row->bobymid;
		h->y = ground;
		h->flags &= ~HOVFLAG_SNAPTOGROUND;
		if (obj->type == OBJTYPE_HOVERBIKE) {
			psCreate(nullptr, p, kSfxBikePulse, -1, -1, 0, 0, 0, nullptr, -1.0f, nullptr, -1, -1.0f, -1.0f, -1.0f);
		}
		moved = true;
	}

	applySpeed(&h->bobycur, h->bobytarget, &h->bobyspeed, row->bobyaccel, row->bobyaccel, row->bobymaxspeed);
	// On reaching its target the bob picks one across the mid height. With mid 90, least radius 1
	// and random radius 2, the targets alternate between 87 to 89 and 91 to 93. A target equal to
	// mid, as after the snap, leads downwards.
	if (h->bobytarget >= row->bobymid && h->bobycur >= h->bobytarget) {
		h->bobyspeed = 0;
		h->bobytarget = row->bobymid - row->bobyminradius - s_rand01() * row->bobyrandradius;
	} else if (h->bobytarget < row->bobymid && h->bobycur <= h->bobytarget) {
		h->bobyspeed = 0;
		h->bobytarget = row->bobymid + row->bobyminradius + s_rand01() * row->bobyrandradius;
	}

	s_rock(&h->bobpitchcur, &h->bobpitchtarget, &h->bobpitchspeed, row->bobpitchminangle, row->bobpitchrandangle,
		row->bobpitchaccel, row->bobpitchmaxspeed);
	s_rock(&h->bobrollcur, &h->bobrolltarget, &h->bobrollspeed, row->bobrollminangle, row->bobrollrandangle,
		row->bobrollaccel, row->bobrollmaxspeed);

	// Run once per elapsed tick, because a share of the remaining gap is taken each time and one
	// large step would give another result at low frame rates.
	for (s32 i = 0; i < g_Vars.lvupdate60; i++) {
		h->groundpitch += (slope - h->groundpitch) * 0.075f;
		const f32 e = ground - h->y;
		f32 step;
		if (h->y < h->ground) {
			f32 g = 0.085f;
			if (fabsf(e) > 10.0f) {
				// Deep in the floor the share grows with depth: a gap of 20 gives 0.255 and a step
				// of 5.1. It reaches the cap of one half at a gap of about 34.
				g = (1.0f + (fabsf(e) - 10.0f) * 0.2f) * 0.085f;
				if (g > 0.5f) {
					g = 0.5f;
				}
			}
			step = e * g;
		} else {
			// Above ground the share is fixed and the step bounded: a gap of -100 asks for -8.5,
			// which is cut to -5, or kept when ridden since the limit is then 10.
			const f32 limit = (obj->hidden & OBJHFLAG_RIDDEN) ? 10.0f : 5.0f;
			step = e * 0.085f;
			step = step > limit ? limit : step < -limit ? -limit : step;
		}
		h->y += step;
		if (step > 1.0f || step < -1.0f) {
			moved = true;
		}
	}

	// Taken after a snap or a step of more than 1 unit; the small bob does not count as movement.
	if (moved) {
		func0f069c70(obj, 1, 1);
	}

	// Measured against the object's own ground and not the holder's, so one let go over a ledge is
	// still marked as settling and goes on falling while unseen.
	if (h->y < h->ground - 5.0f || h->y > h->ground + 5.0f) {
		obj->flags |= OBJFLAG_HOVERSETTLING;
	} else {
		obj->flags &= ~OBJFLAG_HOVERSETTLING;
	}

	p->pos.y = objGetHovBobOffsetY(obj) + h->y;

	const f32 pitch = s_wrap(h->bobpitchcur + h->groundpitch);
	f32 m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, r[3][3];
	// The bike's lean goes in first, then rocking and slope, then the heading. Turning last keeps
	// every tilt about the object's own axes; another order would tilt it along world axes.
	if (obj->type == OBJTYPE_HOVERBIKE) {
		hoverbikeobj *bike = (hoverbikeobj *)obj;
		if (bike->ezreal + bike->ezreal2 != 0) {
			s_rotZ(bike->ezreal + bike->ezreal2, m);
		}
		if (bike->exreal != 0) {
			s_rotX(bike->exreal, r);
			s_mul(r, m, m);
		}
	}
	s_rotZ(h->bobrollcur, r);
	s_mul(r, m, m);
	s_rotX(pitch, r);
	s_mul(r, m, m);
	s_rotY(h->yrot, r);
	s_mul(r, m, m);
	// realrot carries the model's scale, so it is rebuilt from nothing each tick and not
	// multiplied further.
	s_scaleMtx(m, s_scale(obj));
	memcpy(obj->realrot, m, sizeof(m));
}

// [SECTION] ticks

void hoverpropTick(prop *prop, s32 moved)
{
	defaultobj *obj = prop->obj;
	if (obj->hidden & OBJHFLAG_GRABBED) {
		return;
	}
	if (moved || (prop->flags & PROPFLAG_ONSCREENLASTFRAME) || (obj->flags & OBJFLAG_HOVERSETTLING)) {
		hovTick(obj, &((hoverpropobj *)obj)->hov);
	}
}

// The settling flag is not looked at here, unlike for hover props. Coasting runs apart from the
// hover tick, so an unseen or grabbed bike still slows to rest.
void hoverbikeTick(prop *prop, s32 moved)
{
	hoverbikeobj *bike = (hoverbikeobj *)prop->obj;
	defaultobj *obj = &bike->base;
	if (obj->hidden & OBJHFLAG_RIDDEN) {
		return;
	}
	if (!(obj->hidden & OBJHFLAG_GRABBED) && (moved || (prop->flags & PROPFLAG_ONSCREENLASTFRAME))) {
		hovTick(obj, &bike->hov);
	}
	if (obj->flags & OBJFLAG_HOVERBIKECOASTING) {
		hoverbikeUpdateMovement(bike, 0, 0, 0);
	}
}

// [SECTION] motion model

/* Towards target by step, stopping on it. */
static f32 s_approach(f32 value, f32 target, f32 step)
{
	if (value < target) {
		value += step;
		return value > target ? target : value;
	}
	value -= step;
	return value < target ? target : value;
}

// Turns the three inputs into bike->speed and the lean angles. It does not move the bike: the
// caller must apply the speed.
void hoverbikeUpdateMovement(hoverbikeobj *bike, f32 f, f32 sideways, f32 turn)
{
	defaultobj *obj = &bike->base;
	const f32 h = f * 0.5f;
	const f32 s = sinf(bike->hov.yrot), c = cosf(bike->hov.yrot);
	const s32 ticks = g_Vars.lvupdate60;

	f32 k = turn * 0.043626282f;
	if (f < 0) {
		// h is negative in reverse, so the turn is stronger: at f = -1 it is multiplied by 1.5.
		k *= 1.0f - h;
	}
	for (s32 i = 0; i < ticks; i++) {
		bike->w += (k - bike->w) * 0.075f;
	}

	// Stronger input gets there faster. The 0.1 keeps the step above zero without input, 0.03 per
	// tick, so a coasting bike can reach 0.
	const f32 fstep = g_Vars.lvupdate60f * (f >= 0 ? f + 0.1f : 0.1f - f) * 0.3f;
	bike->rels[1] = s_approach(bike->rels[1], h, fstep);

	// leandiff adds up changes of input and fades by 7 percent a call. It makes the bike dip when
	// the rider accelerates and then ease back under steady input.
	bike->leandiff = 0.93f * bike->leandiff + (f - bike->leanspeed);
	bike->leanspeed = f;
	f32 e = bike->leandiff * 5.0f;
	e = e > 1.0f ? 1.0f : e < -1.0f ? -1.0f : e;
	f32 lean;
	if (f >= 0) {
		// Going from 0 to full forward gives e = 1 and a lean of 1, which fades to 0.3. Full
		// reverse gives -1 and fades to -0.5.
		lean = f * 0.3f;
		if (e > 0) {
			lean += e * f * 0.7f;
		}
	} else {
		lean = h;
		if (e < 0) {
			lean = h - e * h;
		}
	}

	const f32 sstep = g_Vars.lvupdate60f * (sideways >= 0 ? sideways + 0.1f : 0.1f - sideways) * 0.3f;
	bike->rels[0] = s_approach(bike->rels[0], sideways * 0.4f, sstep);

	for (s32 i = 0; i < ticks; i++) {
		// Drag of 3 percent against a constant push sets a top speed. At full forward rels[1] is
		// 0.5, the push 0.54 per tick, and the speed levels off at 18.
		bike->speedabs[0] *= 0.97f;
		bike->speedabs[1] *= 0.97f;
		bike->speedabs[0] += bike->rels[1] * s * 1.08f - bike->rels[0] * c * 0.72f;
		bike->speedabs[1] += bike->rels[1] * c * 1.08f + bike->rels[0] * s * 0.72f;
	}

	for (s32 i = 0; i < ticks; i++) {
		// Full lean aims for about 0.25 radians, the same limit that full sideways input gives
		// ezreal2.
		bike->exreal += (lean * 0.04f * kTurn - bike->exreal) * 0.04f;
		bike->ezreal += (bike->w * 12.0f - bike->ezreal) * 0.15f;
		bike->ezreal2 += (sideways * 0.2512874f - bike->ezreal2) * 0.04f;
	}

	// Holding full forward builds an extra speed on top of the drag model. Input from 0.8 up to
	// 0.99 keeps what was built, less lets it run down, and reverse beyond -0.1 drops it at once.
	if (f >= 0.99f) {
		bike->maxspeedtime240 += g_Vars.lvupdate240;
		if (bike->maxspeedtime240 > 2400) {
			bike->maxspeedtime240 = 2400;
		}
	} else if (bike->maxspeedtime240 > 0 && f < 0.8f) {
		if (f >= -0.1f) {
			bike->maxspeedtime240 -= g_Vars.lvupdate240;
			if (bike->maxspeedtime240 < 0) {
				bike->maxspeedtime240 = 0;
			}
		} else {
			bike->maxspeedtime240 = 0;
		}
	}

	// The full 2400 gives an extra speed of 5, and half of it 2.5.
	bike->speedrel[1] = bike->maxspeedtime240 * 5000 / 2400000.0f;
	bike->speed[0] = bike->speedrel[1] * s + bike->speedabs[0] - bike->speedrel[0] * c;
	bike->speed[1] = bike->speedrel[1] * c + bike->speedabs[1] + bike->speedrel[0] * s;

	auto within = [](f32 v, f32 r) { return v >= -r && v <= r; };
	// Coasting ends when every value is close to 0. Decay by shares never quite gets there, so
	// without this the bike would be updated forever. A ridden bike does not carry its values to 0
	// this way.
	if ((obj->flags & OBJFLAG_HOVERBIKECOASTING) && within(bike->speed[0], 0.1f) && within(bike->speed[1], 0.1f)
			&& within(bike->w, 0.001f) && within(bike->rels[0], 0.001f) && within(bike->rels[1], 0.001f)
			&& within(bike->exreal, 0.001f) && within(bike->ezreal, 0.001f) && within(bike->ezreal2, 0.001f)
			&& within(bike->leandiff, 0.1f)) {
		bike->speed[0] = bike->speed[1] = 0;
		// Clears the whole span from w to the end of speedrel, so this depends on the field order
		// in hoverbikeobj: a field added between them is cleared too.
		const size_t from = offsetof(hoverbikeobj, w), to = offsetof(hoverbikeobj, speedrel) + sizeof(bike->speedrel);
		memset((u8 *)bike + from, 0, to - from);
		obj->flags &= ~OBJFLAG_HOVERBIKECOASTING;
	}
}

// [SECTION] mounting

s32 currentPlayerTryMountHoverbike(prop *prop)
{
	// Returns 1 when the player has mounted. Any refusal returns 0 with the player and the bike
	// unchanged.
	player *pl = g_Vars.currentplayer;
	defaultobj *obj = prop ? prop->obj : nullptr;
	if (!pl || !pl->prop || !obj || obj->type != OBJTYPE_HOVERBIKE) {
		return 0;
	}
	const s32 mpindex = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
	// Apart from control mode 8, the last activation must be at most 29 ticks old.
	if (optionsGetControlMode(mpindex) != 8 && g_Vars.lvframe60 - pl->activatetimelast > 29) {
		return 0;
	}
	// A bike grabbed by this player may be mounted straight from the grab; one held by somebody
	// else may not.
	if ((obj->hidden & OBJHFLAG_RIDDEN) || ((obj->hidden & OBJHFLAG_GRABBED) && bmoveGetGrabbedProp() != prop)) {
		return 0;
	}
	const bool holding = pl->varekmovemode == MOVEMODE_GRAB;
	const bool standing = pl->varekmovemode == MOVEMODE_WALK && bmoveGetCrouchPos() == kCrouchStand
		&& pl->crouchoffset == 0;
	if (!holding && !standing) {
		return 0;
	}
	f32 a = atan2f(prop->pos.x - pl->prop->pos.x, prop->pos.z - pl->prop->pos.z) - hoverpropGetTurnAngle(obj);
	if (a < 0) {
		a += kTurn;
	}
	// Mounting works from the sides. An angle near 0 means the player is behind the bike and one
	// near half a turn in front of it; both are refused. The arcs run from 22.5 to 135 and from
	// 225 to 337.5 degrees.
	if ((a > 0.39263657f && a < 2.3558195f) || (a > 3.9263656f && a < 5.8895483f)) {
		pl->hoverbike = prop;
		bmoveSetMode(MOVEMODE_BIKE);
		return 1;
	}
	return 0;
}

// [SECTION] move

s32 func0f072144(defaultobj *obj, coord *delta, f32 angle, s32 apply)
{
	// Returns 1 when the place is free. With apply 0 it is a trial: the hov record is put back
	// even on success.
	prop *p = obj->prop;
	if (!p) {
		return 0;
	}
	hov *h = s_hov(obj);
	f32 rot[3][3];
	if (h) {
		angle = s_wrap(h->yrot + angle);
		// A hover object is tested upright, by heading alone, since hovTick puts the rocking and
		// slope back later. Others keep their rotation and have the turn added.
		s_rotY(angle, rot);
		s_scaleMtx(rot, s_scale(obj));
	} else {
		angle = s_wrap(angle);
		if (angle == 0) {
			memcpy(rot, obj->realrot, sizeof(rot));
		} else {
			f32 turn[3][3];
			s_rotY(angle, turn);
			s_mul(turn, obj->realrot, rot);
		}
		angle = 0;
	}

	// The object's own perimeter would block its move, so it is off during the tests. A return
	// added before it is switched on again would leave the object passable.
	propSetPerimEnabled(p, 0);

	coord to = p->pos;
	RoomNum newrooms[8];
	hov saved;
	bool restore = false;
	s32 result = 1;
	if (delta->x != 0 || delta->z != 0) {
		to.x += delta->x;
		to.z += delta->z;
		func0f065e74(&p->pos, p->rooms, &to, newrooms);
		setup0f09233c(obj, &to, rot, newrooms);
		if (h) {
			saved = *h;
			restore = true;
			const f32 before = h->ground;
			hovUpdateGround(obj, h, &to, newrooms, rot);
			// The test point follows the floor: ground rising from 100 to 110 lifts it by 10. Just
			// x and z are stored below, as hovTick sets the height. delta->y is not read.
			to.y += h->ground - before;
		}
		// Tests the path of the centre first; the shape at the destination is tested below once
		// that is clear.
		result = cdExamCylMove05(&p->pos, p->rooms, &to, newrooms, kAllTypes, 0, 0, 0);
		if (result == 0) {
			cdSetSavedPos(&p->pos, &to);
		}
	} else {
		roomsCopy(p->rooms, newrooms);
		setup0f09233c(obj, &to, rot, newrooms);
	}

	alignas(8) u8 perim[OBJGEO_BLOCKSIZE];
	// Also reached for a turn on the spot, where the new rotation could push a corner into
	// something.
	if (result == 1) {
		func0f069850(obj, &to, rot, perim);
		if (obj->flags3 & OBJFLAG3_PERIMCYLINDER) {
			const geocyl *cyl = (const geocyl *)perim;
			// Start and end are the same point, so this tests the cylinder standing there and not
			// a movement.
			result = cdExamCylMove01(&to, &to, cyl->radius, newrooms, kAllTypes, 1, cyl->ymax, cyl->ymin);
		} else {
			result = cd0002f02c((const geoblock *)perim, newrooms, kAllTypes);
		}
	}

	propSetPerimEnabled(p, 1);

	if (result == 1 && apply) {
		hoverpropSetTurnAngle(obj, angle);
		memcpy(obj->realrot, rot, sizeof(rot));
		p->pos.x = to.x;
		p->pos.z = to.z;
		// Taken out while p->rooms still holds the old list and registered again with the new one;
		// changing the list first would leave the prop listed in rooms it has left.
		propDeregisterRooms(p);
		roomsCopy(newrooms, p->rooms);
		propRegisterRooms(p);
		if ((obj->hidden2 & OBJH2FLAG_HASPERIMETER) && obj->geotilef) {
			// Stores the very shape that passed the test, so the live perimeter matches the new
			// position without being built again.
			memcpy(obj->geotilef, perim,
				(obj->flags3 & OBJFLAG3_PERIMCYLINDER) ? OBJGEO_CYLSIZE : OBJGEO_BLOCKSIZE);
		}
	} else if (restore) {
		*h = saved;
	}
	return result;
}

} // extern "C"
