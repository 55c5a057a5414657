/*
 * The per-frame motion of objects with a projectile record: the launch out
 * of the thrower, flight under gravity (or powered, rising, homing), the
 * floor rules, bounces with restitution and spin, the turn to a rest
 * orientation and the slide that ends it.
 */
#include "game/projectile.h"

#include <math.h>
#include <string.h>

#include "game/prop.h"
#include "game/propobj.h"
#include "game/quaternion.h"
#include "game/smoke.h"
#include "game/sparks.h"
#include "game/lv.h"
#include "game/propsnd.h"
#include "game/wallhit.h"
#include "weapon_graph_registry.h"
#include "game/objectives.h"
#include "lib/collision.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"
#include "projectile_local.h"

extern "C" {
// Advances a thrown, fired or falling object by one frame, from launch to rest. projectileTick
// picks the phase from the flags: LAUNCHING makes a first step and goes on, AIRBORNE runs
// s_flight, SETTLING runs s_settle. In flight, speed and spin are applied first, then the
// collision step, the search for a crossed surface, the bounce and the per-weapon effects. A
// bounce too weak to go on calls projectileFall, which swaps AIRBORNE for SETTLING and prepares
// the turn that s_settle plays out before it frees the record. Speeds are per 60th of a second,
// spins per 240th.
f32 var80069bc4 = 0;

// func0f065e74 has to run first, since it needs the old position and rooms that are overwritten
// below.
void projectileMoveProp(prop *p, const coord *pos)
{
	RoomNum rooms[8];
	func0f065e74(&p->pos, p->rooms, pos, rooms);
	propDeregisterRooms(p);
	p->pos = *pos;
	roomsCopySafe(rooms, p->rooms, 8);
	propRegisterRooms(p);
}

void projectileOwnerPerim(projectile *p, s32 enable)
{
	if (p->ownerprop) {
		propSetPerimEnabled(p->ownerprop, enable);
	}
}
}

namespace {

// Lift of this size cancels full gravity in s_flight.
constexpr f32 kLift = PROJECTILE_GRAVITY;
// Counted in lvupdate240 units, 240 per second: 9600 / 240 = 40 seconds.
constexpr s32 kLostTicks = 9600;
constexpr f32 kSpinMax = 0.02454f;

// Takes the saved rooms as they are, with no walk like that of projectileMoveProp.
void s_restoreProp(prop *p, const coord &pos, const RoomNum *rooms)
{
	propDeregisterRooms(p);
	p->pos = pos;
	roomsCopySafe(rooms, p->rooms, 8);
	propRegisterRooms(p);
}

// Lowest point of the model's box relative to the prop at the current orientation, negative when
// it lies below the prop. Without a box it is 0.
f32 s_ymin(defaultobj *obj)
{
	modelrodata_bbox *bbox = objFindBboxRodata(obj);
	return bbox ? objGetRotatedLocalYMinByMtx3(bbox, obj->realrot) : 0.0f;
}

f32 s_dot(const coord &a, const coord &b)
{
	return a.x * b.x + a.y * b.y + a.z * b.z;
}

f32 s_len(const coord &a)
{
	return sqrtf(s_dot(a, a));
}

bool s_isWeapon(defaultobj *obj, s32 weaponnum)
{
	return obj->type == OBJTYPE_WEAPON && ((weaponobj *)obj)->gunsettings.weaponnum == weaponnum;
}

/* A fresh random spin: three small angles, drawn x, y, z. */
void s_randomSpin(projectile *p)
{
	coord angles;
	for (s32 i = 0; i < 3; i++) {
		// Scales the random number to -1 to 1 and then to the limit: 0x80000000 gives 0, and 0
		// gives -0.02454. That is at most about 1.4 degrees per 240th of a second.
		angles.f[i] = ((f32)rngRandom() * (1.0f / 4294967296.0f) * 2.0f - 1.0f) * kSpinMax;
	}
	mtx4LoadRotation(&angles, &p->mtx);
}

/* The orientation times m (3x3 of a Mtxf), n times. */
void s_spin(defaultobj *obj, const Mtxf &m, s32 n)
{
	// n is the number of 240ths passed, so a longer frame turns the object further. The product
	// needs its own matrix, since each row of realrot is read for three results.
	for (s32 k = 0; k < n; k++) {
		f32 out[3][3];
		for (s32 i = 0; i < 3; i++) {
			for (s32 j = 0; j < 3; j++) {
				out[i][j] = obj->realrot[i][0] * m.m[0][j] + obj->realrot[i][1] * m.m[1][j]
					+ obj->realrot[i][2] * m.m[2][j];
			}
		}
		memcpy(obj->realrot, out, sizeof(out));
	}
}

/* The surface under the object: the ceiling search above its bottom when the way from start is
 * blocked by it (passed through), else the floor search at the prop. */
struct Surface {
	bool found = false;
	bool crossed = false;
	f32 y = 0;
	u16 flags = 0;
	coord normal{};
};

Surface s_surface(prop *p, f32 ymin, const coord &start, const RoomNum *startrooms, bool withnormal)
{
	Surface s;
	coord bottom = {{{p->pos.x, p->pos.y + ymin, p->pos.z}}};
	f32 y = 0;
	u16 col = 0, flags = 0;
	coord normal{};
	const s32 room = cdFindCeilingRoomYColourFlagsNormalAtPos(&bottom, p->rooms, &y, &col, &flags, &normal);
	// Lying above the bottom is not enough. Without the test of the way from start, a ledge higher
	// up would count as passed through.
	if (room > 0 && y > bottom.y && !cdTestLos03(&start, startrooms, &bottom, 0x21, 3)) {
		s.found = s.crossed = true;
		s.y = y;
		s.flags = flags;
		s.normal = normal;
		(void)withnormal;
		return s;
	}
	const s32 floor = cdFindFloorRoomYColourFlagsAtPos(&p->pos, p->rooms, &y, &col, &flags);
	if (floor > 0) {
		s.found = true;
		s.y = y;
		s.flags = flags;
	}
	return s;
}

} // namespace

extern "C" {

// An object without PROJECTILEFLAG_STICKY gets 1 from func0f06cd00 untested and moves straight to
// nextsteppos. When a sticky one is blocked, rockets and weapons with a fitting impact graph go to
// the point struck with the timer at 0; others stay and start their flight from where they are.
// The flag is cleared either way, so this runs once per launch.
s32 projectileLaunch(defaultobj *obj, projectile *p, coord *hitpos, coord *hitnormal)
{
	prop *pr = obj->prop;
	projectileOwnerPerim(p, 0);
	const s32 free = func0f06cd00(obj, &p->nextsteppos, hitpos, hitnormal);
	projectileOwnerPerim(p, 1);
	if (free) {
		projectileMoveProp(pr, &p->nextsteppos);
	} else if (obj->type == OBJTYPE_WEAPON) {
		weaponobj *w = (weaponobj *)obj;
		const s32 wn = w->gunsettings.weaponnum;
		if (wn == WEAPON_ROCKET || wn == WEAPON_HOMINGROCKET || projectileLaunchDetonates(w)) {
			w->timer240 = 0;
			projectileMoveProp(pr, hitpos);
		}
	}
	p->flags &= ~PROJECTILEFLAG_LAUNCHING;
	return free;
}

} // extern "C"

namespace {

// Steers by error: the angle between the speed and the direction to the target sets the turn, with
// a smaller share from the angle of the tick before. The orientation gets the same rotation as the
// speed, so the nose follows the path. An error of 0.001 radians or less is left alone.
void s_homing(defaultobj *obj, projectile *p)
{
	prop *target = p->targetprop;
	coord t = {{{target->pos.x - obj->prop->pos.x, target->pos.y - obj->prop->pos.y,
		target->pos.z - obj->prop->pos.z}}};
	const f32 tl = s_len(t);
	const f32 vl = s_len(p->speed);
	if (!(tl > 0) || !(vl > 0)) {
		return; // no direction to turn from or towards
	}
	coord v = p->speed;
	for (s32 i = 0; i < 3; i++) {
		t.f[i] /= tl;
		v.f[i] /= vl;
	}
	f32 c = s_dot(t, v);
	// Rounding can push the product just past 1, where acosf gives NaN.
	c = c > 1 ? 1 : c < -1 ? -1 : c;
	const f32 angle = acosf(c);
	if (angle <= 0.001f) {
		return;
	}
	// Divided by below, so a zero update counts as one tick.
	const f32 n = g_Vars.lvupdate60f > 0 ? g_Vars.lvupdate60f : 1.0f;
	f32 turn;
	if (p->hominggain > 0 || p->homingdamping > 0) {
		const f32 d = p->homingdamping > 0 ? p->homingdamping : 0.006f;
		const f32 g = p->hominggain > 0 ? p->hominggain : 0.036f;
		// With the defaults, n = 1 and both errors 0.5, the turn is 0.006 * 0.5 + 0.036 * 0.5 =
		// 0.021 radians. The other branch comes to the same gains, 0.2 * 0.03 and 1.2 * 0.03, but
		// keeps the earlier error in var80069bc4, one value for the whole program, not in the
		// projectile.
		turn = d * p->homingpreverr / n + n * g * angle;
		p->homingpreverr = angle;
	} else {
		const f32 kkp = 120 / 100.0f, kkd = 20 / 100.0f, kkg = 3 / 100.0f;
		turn = (kkd * var80069bc4 / n + n * kkp * angle) * kkg;
		var80069bc4 = angle;
	}

	// The scale is taken out for the quaternion work, which needs a pure rotation, and put back at
	// the end. One column stands for the whole matrix, so the scale has to be uniform.
	f32 s = sqrtf(obj->realrot[0][0] * obj->realrot[0][0] + obj->realrot[1][0] * obj->realrot[1][0]
		+ obj->realrot[2][0] * obj->realrot[2][0]);
	if (!(s > 0)) {
		s = 1;
	}
	const coord a = {{{v.y * t.z - v.z * t.y, v.z * t.x - v.x * t.z, v.x * t.y - v.y * t.x}}};
	const f32 sh = sinf(turn * 0.5f);
	const f32 q[4] = {cosf(turn * 0.5f), a.x * sh, a.y * sh, a.z * sh};
	// s_flight adds this acceleration after the call, so it is cleared or it would pull the object
	// off its new course.
	p->unk010 = p->unk014 = p->unk018 = 0;

	Mtxf qm;
	quaternionToMtx(q, &qm);
	coord sp;
	mtx4RotateVec(&qm, &p->speed, &sp);
	p->speed = sp;

	Mtxf rm;
	mtx4LoadIdentity(&rm);
	for (s32 i = 0; i < 3; i++) {
		for (s32 j = 0; j < 3; j++) {
			rm.m[i][j] = obj->realrot[i][j] / s;
		}
	}
	f32 rq[4], out[4];
	quaternion0f097044(&rm, rq);
	quaternionMultQuaternion(q, rq, out);
	Mtxf om;
	quaternionToMtx(out, &om);
	for (s32 i = 0; i < 3; i++) {
		for (s32 j = 0; j < 3; j++) {
			obj->realrot[i][j] = om.m[i][j] * s;
		}
	}
}

struct Bounce {
	s32 limit = 6;
	f32 restspeed = 2.2222223f;
};

// Reflects the speed, sets a landed object on the surface and decides whether it flies on. Each
// call of projectileFall asks for crossed, so striking a wall alone cannot start the settling,
// though it does add to bouncecount.
void s_bounce(defaultobj *obj, projectile *p, const coord &start, const coord &hitpos, const coord &normal,
	f32 ymin, bool crossed, f32 prevrot[3][3])
{
	prop *pr = obj->prop;
	Bounce b;
	projectileBounceSettings(obj, &b.limit, &b.restspeed);
	const bool sticky = (p->flags & PROJECTILEFLAG_STICKY) != 0;

	bool landed;
	// A downward speed that brought the object no lower means that something held it up.
	if (p->speed.y <= 0 && pr->pos.y >= start.y) {
		landed = true;
	} else {
		landed = sticky ? false : crossed;
	}
	if (p->unk08c > 0) {
		const f32 oldy = p->speed.y;
		// unk08c is the share of the speed along the normal that is given back. Speed (3, -4, 0)
		// on normal (0, 1, 0) with 0.5: the product is -4, k is 6 and the speed becomes (3, 2, 0).
		const f32 k = -(1 + p->unk08c) * s_dot(p->speed, normal);
		for (s32 i = 0; i < 3; i++) {
			p->speed.f[i] += k * normal.f[i];
		}
		// Also catches a sticky object on a floor, for which crossed was not asked above.
		if (oldy <= 0 && p->speed.y >= 0) {
			landed = true;
		}
		if (s_isWeapon(obj, WEAPON_GRENADE) && ((weaponobj *)obj)->gunsettings.weaponfunc == 1) {
			smokeCreateSimple(&pr->pos, pr->rooms, 19);
		}
	}
	if (landed) {
		coord pos = pr->pos;
		// Puts the lowest point on the surface: a hit at 100 with ymin at -5 sets the prop to 105,
		// before the offset for a crossed surface.
		pos.y = hitpos.y - ymin + (crossed ? func0f06a620(obj) : 0.0f);
		pr->pos.y = pos.y;
	}
	// A new spin needs a negative bounceframe or more than 60 counts since the last bounce, so a
	// quick series of bounces keeps its spin.
	if (!(p->flags & PROJECTILEFLAG_NOBOUNCESPIN)
		&& (p->bounceframe < 0 || p->bounceframe < g_Vars.lvframe60 - 60)) {
		s_randomSpin(p);
	}
	p->bouncecount++;
	p->bounceframe = g_Vars.lvframe60;
	if (!(obj->hidden & OBJHFLAG_DESTROYEDFALL)) {
		obj->hidden |= OBJHFLAG_BOUNCED;
	}
	if (!landed) {
		return;
	}
	// Sticky objects have no limit. For others, with the default of 6, the sixth bounce settles
	// the object on a crossed surface whatever its speed.
	if (sticky || p->bouncecount < b.limit) {
		if (p->unk08c > 0) {
			// At the rest speed or above it bounces on. Below, it settles, except that a flagged
			// object is lifted to the rest speed on its first bounce for one more hop.
			if (p->speed.y >= 0 && p->speed.y < b.restspeed) {
				if (p->bouncecount == 1 && (p->flags & PROJECTILEFLAG_FIRSTBOUNCEBOOST)) {
					p->speed.y = b.restspeed;
				} else if (crossed) {
					projectileFall(obj, prevrot);
				}
			}
		} else if (crossed) {
			projectileFall(obj, prevrot);
		}
	} else if (crossed) {
		projectileFall(obj, prevrot);
	}
}

/* Sparks of an impact: the paintball kind when the thrower plays with paintball. */
s32 s_sparkType(projectile *p)
{
	prop *owner = p->ownerprop;
	return owner && owner->chr && (owner->type == PROPTYPE_CHR || owner->type == PROPTYPE_PLAYER)
			&& chrIsUsingPaintball(owner->chr)
		? 25
		: 16;
}

/* At most one impact sound per object every three frames, with the graph's sparks. */
void s_impactSound(weaponobj *w, projectile *p, const coord &hitpos, const coord &hitnormal)
{
	// After a sound in frame 100, frames 101 and 102 are skipped and 103 can play again. The
	// sparks below fall under the same test.
	if (p->unk0a4 >= g_Vars.lvframenum - 2) {
		return;
	}
	prop *pr = w->base.prop;
	const s32 wn = w->gunsettings.weaponnum;
	const weapon_graph_projectile_runtime_t *graph = weaponGetCustomProjectileGraph(w);
	auto play = [pr](s32 sound) {
		psCreate(nullptr, pr, sound, -1, -1, 0, 0, 0, nullptr, -1, nullptr, -1, -1, -1, -1);
	};
	if (wn == WEAPON_COMBATKNIFE) {
		play(SFX_808B);
	} else if (wn == WEAPON_GRENADE && w->gunsettings.weaponfunc == 1) {
		play(SFX_0027 + (s32)(rngRandom() % 4));
		play(SFX_EYESPYHIT);
	} else if (graph && graph->has_impact && graph->impact_hit_sound > 0) {
		play(graph->impact_hit_sound);
	} else {
		play(SFX_EYESPYHIT);
	}
	if (graph && graph->has_impact && graph->impact_spark_ref[0]) {
		const f32 l = s_len(p->speed);
		coord dir = l > 0 ? coord{{{p->speed.x / l, p->speed.y / l, p->speed.z / l}}} : coord{};
		coord at = hitpos, n = hitnormal;
		const s32 type = effectGraphResolveSparkType(graph->impact_spark_ref, s_sparkType(p));
		sparksCreate(pr->rooms[0], pr, &at, &dir, &n, type);
	}
	p->unk0a4 = g_Vars.lvframenum;
}

/* The per-weapon after-effects, first matching row; the impact sound after a hit. */
void s_afterEffects(defaultobj *obj, projectile *p, bool free, bool landed, const coord &start, const coord &hitpos,
	const coord &hitnormal)
{
	if (obj->type != OBJTYPE_WEAPON) {
		return;
	}
	weaponobj *w = (weaponobj *)obj;
	prop *pr = obj->prop;
	const s32 wn = w->gunsettings.weaponnum;
	const weapon_graph_projectile_runtime_t *graph = weaponGetCustomProjectileGraph(w);
	auto sound = [&]() {
		if (!free) {
			s_impactSound(w, p, hitpos, hitnormal);
		}
	};
	// The rows are tried from the top, so a rocket that also has a graph still follows the rocket
	// row.
	if (wn == WEAPON_COMBATKNIFE && w->gunsettings.weaponfunc == 1) {
		knifePlayWooshSound(obj);
		sound();
		return;
	}
	if (wn == WEAPON_ROCKET) {
		if (!free) {
			w->timer240 = 0;
			sound();
			return;
		}
		// The square of about 166.67 units per tick. Above that the acceleration is dropped, so it
		// makes the rocket no faster.
		if (s_dot(p->speed, p->speed) > 27777.773f) {
			p->unk010 = p->unk014 = p->unk018 = 0;
		}
		// Out of power: without the lift and POWERED, s_flight applies gravity from the next tick
		// on. A negative limit means that the power does not run out.
		if (p->powerlimit240 >= 0 && p->flighttime240 > p->powerlimit240) {
			p->unk01c = 0;
			p->flags &= ~(PROJECTILEFLAG_POWERED | PROJECTILEFLAG_RISING);
		} else {
			const f32 l = s_len(p->speed);
			coord pos = pr->pos;
			if (l > 0) {
				for (s32 i = 0; i < 3; i++) {
					pos.f[i] -= 20 * p->speed.f[i] / l;
				}
			}
			smokeCreateSimple(&pos, pr->rooms, 8);
		}
	} else if (wn == WEAPON_HOMINGROCKET) {
		if (free) {
			smokeCreateSimple(&pr->pos, pr->rooms, 11);
		} else {
			w->timer240 = 0;
			sound();
		}
	} else if (graph
		&& ((graph->has_impact && graph->impact_consume_on_hit) || (graph->has_timer && graph->timer_start_policy == 1)
			|| p->graphtrailsmoketype >= 0)) {
		if (free) {
			if (p->graphtrailsmoketype >= 0) {
				// With an interval of 12 and 4 counts per tick: smoke, then 8, 4 and 0, and the
				// tick after that smokes again.
				if (p->smoketimer240 < 1) {
					p->smoketimer240 = p->graphtrailinterval240;
					smokeCreateSimple(&pr->pos, pr->rooms, (s16)p->graphtrailsmoketype);
				} else {
					p->smoketimer240 -= g_Vars.lvupdate240;
				}
			}
		} else {
			// Policy 1 starts the timer at the first hit. The test for -1 keeps later bounces from
			// starting it anew.
			if (graph->has_timer && graph->timer_start_policy == 1 && w->timer240 == -1) {
				const s64 t = (s64)graph->timer_ticks60 * 4;
				w->timer240 = (s16)(t > 0x7fff ? 0x7fff : t < 0 ? 0 : t);
			} else if (graph->has_impact && graph->impact_consume_on_hit
				&& (graph->impact_filter_mode == 0 || graph->impact_filter_mode == 1)) {
				w->timer240 = 0;
			}
			sound();
		}
	} else if (weaponIsCustomRocket(w)) {
		// A custom steered or homing rocket goes off on what it strikes, as the built-in ones.
		if (!free) {
			w->timer240 = 0;
			sound();
		}
	} else if (wn == WEAPON_GRENADEROUND || (wn == WEAPON_NBOMB && w->gunsettings.weaponfunc == 0)) {
		bool fast = false, moved = false;
		for (s32 i = 0; i < 3; i++) {
			fast = fast || fabsf(p->speed.f[i]) >= 0.1f;
			moved = moved || fabsf(pr->pos.f[i] - start.f[i]) >= 0.1f;
		}
		// A round in free flight leaves smoke. Once it has landed, settles or has all but stopped,
		// its timer goes to 0; the other weapon of this row needs a timer of 0 or more for that.
		if (!landed && !(p->flags & PROJECTILEFLAG_SETTLING) && fast && moved) {
			if (wn == WEAPON_GRENADEROUND) {
				smokeCreateSimple(&pr->pos, pr->rooms, 9);
			}
		} else if (wn == WEAPON_GRENADEROUND || w->timer240 >= 0) {
			w->timer240 = 0;
		}
		sound();
	} else {
		sound();
	}
}

// Both ways out give 1, and an object marked for removal still finishes its tick.
s32 s_flight(defaultobj *obj, projectile *p, coord newpos, coord hitpos, coord hitnormal)
{
	prop *pr = obj->prop;
	const f32 dt = g_Vars.lvupdate60freal;

	p->losttimer240 += g_Vars.lvupdate240;
	// NEVERLOST lifts the time limit but not the bounds on position.
	if ((p->losttimer240 > kLostTicks && !(p->flags & PROJECTILEFLAG_NEVERLOST)) || pr->pos.y < -20000
		|| pr->pos.y > 32000 || pr->pos.x < -32000 || pr->pos.x > 32000 || pr->pos.z < -32000
		|| pr->pos.z > 32000) {
		obj->hidden |= OBJHFLAG_REMOVE;
	}
	p->flighttime240 += g_Vars.lvupdate240;
	f32 prevrot[3][3];
	// Kept from before the spin, so that projectileFall can tell how fast the object was turning.
	memcpy(prevrot, obj->realrot, sizeof(prevrot));

	if (p->flags & PROJECTILEFLAG_RISING) {
		// First part of a rise: the lift grows by about 1/90 per tick up to gravity, while unk0a8
		// and unk0ac run on as a separate height and vertical speed. In the second part the real
		// height closes 7 percent of the gap to unk0a8 per tick. Once there, the object takes over
		// that height and speed and flies on powered.
		if (p->unk01c < kLift) {
			p->unk0ac += dt * p->unk014;
			p->unk0a8 += p->unk0ac * dt;
			p->unk01c += dt * 0.011111111f;
			if (p->unk01c > kLift) {
				p->unk01c = kLift;
			}
		} else if (p->unk0a8 > newpos.y) {
			p->unk0ac += dt * p->unk014;
			p->unk0a8 += p->unk0ac * dt;
			newpos.y += dt * 0.07f * (p->unk0a8 - newpos.y);
		} else {
			newpos.y = p->unk0a8;
			p->flags = (p->flags & ~PROJECTILEFLAG_RISING) | PROJECTILEFLAG_POWERED;
			p->speed.y = p->unk0ac;
			p->unk01c = 0;
		}
	}

	if ((s_isWeapon(obj, WEAPON_HOMINGROCKET) || (p->flags & PROJECTILEFLAG_HOMING)
			|| projectileHasHomingFunction(obj))
		&& p->targetprop) {
		s_homing(obj, p);
	}

	p->speed.y += (p->unk01c + p->unk014) * dt;
	if (p->flags & PROJECTILEFLAG_POWERED) {
		newpos.y += p->speed.y * dt;
	} else {
		const f32 g = (p->flags & PROJECTILEFLAG_LIGHTWEIGHT) ? PROJECTILE_GRAVITY * 0.5f : PROJECTILE_GRAVITY;
		const f32 vy = p->speed.y - g * dt;
		// Moves by the mean of the speeds before and after, which is exact for constant gravity
		// whatever the frame length: from rest with dt 1 it drops by half of g.
		newpos.y += (p->speed.y + vy) * dt * 0.5f;
		p->speed.y = vy;
	}
	p->speed.x += dt * p->unk010;
	p->speed.z += dt * p->unk018;
	newpos.x += p->speed.x * dt;
	newpos.z += p->speed.z * dt;

	// The spin comes before the move, because the cylinder step works with the new realrot.
	s_spin(obj, p->mtx, g_Vars.lvupdate240);

	const coord start = pr->pos;
	RoomNum startrooms[8];
	roomsCopySafe(pr->rooms, startrooms, 8);

	const bool sticky = (p->flags & PROJECTILEFLAG_STICKY) != 0;
	projectileOwnerPerim(p, 0);
	s32 free = sticky ? func0f06cd00(obj, &newpos, &hitpos, &hitnormal) : func0f06d37c(obj, &newpos, &hitpos, &hitnormal);
	projectileOwnerPerim(p, 1);

	// The cylinder step has already moved the prop. The precise step has not, so sticky objects
	// are moved here.
	if (sticky) {
		if (!free) {
			const s32 impact = projectileImpact(obj, p, &hitpos, &hitnormal);
			if (impact) {
				return 1;
			}
		}
		if (free) {
			projectileMoveProp(pr, &newpos);
		} else if (g_EmbedProp && (g_EmbedProp->type == PROPTYPE_CHR || g_EmbedProp->type == PROPTYPE_PLAYER)) {
			// Against a character it did not stick to, the object keeps x and z and takes the new
			// height, so it drops down along the body.
			const coord pos = {{{pr->pos.x, newpos.y, pr->pos.z}}};
			projectileMoveProp(pr, &pos);
		} else {
			projectileMoveProp(pr, &hitpos);
		}
	}

	const f32 ymin = s_ymin(obj);
	bool crossed = false;
	coord bottom = {{{pr->pos.x, pr->pos.y + ymin, pr->pos.z}}};
	f32 y = 0;
	u16 col = 0, geoflags = 0;
	coord normal{};
	const s32 ceil = cdFindCeilingRoomYColourFlagsNormalAtPos(&bottom, pr->rooms, &y, &col, &geoflags, &normal);
	// A surface the bottom went through becomes a hit even after a free step, with straight up as
	// the normal if none was given.
	if (ceil > 0 && y > bottom.y && !cdTestLos03(&start, startrooms, &bottom, 0x21, 3)) {
		const f32 nl = s_len(normal);
		hitnormal = nl > 0 ? coord{{{normal.x / nl, normal.y / nl, normal.z / nl}}} : coord{{{0, 1, 0}}};
		hitpos = {{{pr->pos.x, y, pr->pos.z}}};
		if (geoflags & 0x4000) {
			obj->hidden |= OBJHFLAG_REMOVE;
		}
		free = 0;
		crossed = true;
	} else {
		s32 room = cdFindFloorRoomYColourFlagsAtPos(&pr->pos, pr->rooms, &y, &col, &geoflags);
		if (room <= 0 && !sticky) {
			// No floor below. LEFTFLOOR limits the look at the starting place to the first time,
			// and HADFLOOR remembers that a floor was there. Then the object goes back to its
			// start without horizontal speed, so it does not leave the level sideways. Sticky
			// objects are exempt.
			if (!(p->flags & PROJECTILEFLAG_LEFTFLOOR)) {
				p->flags |= PROJECTILEFLAG_LEFTFLOOR;
				f32 sy;
				if (cdFindFloorRoomYColourFlagsAtPos(&start, startrooms, &sy, &col, &geoflags) > 0) {
					p->flags |= PROJECTILEFLAG_HADFLOOR;
				}
			}
			if (p->flags & PROJECTILEFLAG_HADFLOOR) {
				s_restoreProp(pr, start, startrooms);
				room = cdFindFloorRoomYColourFlagsAtPos(&pr->pos, pr->rooms, &y, &col, &geoflags);
				p->speed.x = 0;
				p->speed.z = 0;
			}
		}
		if (room > 0) {
			p->flags |= PROJECTILEFLAG_HADFLOOR;
		} else {
			p->flags &= ~PROJECTILEFLAG_HADFLOOR;
		}
	}

	bool landed = false;
	if (!free) {
		// Read before s_bounce changes the speed and height it depends on.
		landed = p->speed.y <= 0 && pr->pos.y >= start.y;
		s_bounce(obj, p, start, hitpos, hitnormal, ymin, crossed, prevrot);
	}
	s_afterEffects(obj, p, free != 0, landed, start, hitpos, hitnormal);
	func0f069c70(obj, 1, 1);
	return 1;
}

// Turns the object to its rest orientation over several ticks while it slides on. done is read
// before the turn advances, so the record is freed in a later tick than the one that completes the
// turn.
s32 s_settle(defaultobj *obj, projectile *p)
{
	prop *pr = obj->prop;
	const f32 dt = g_Vars.lvupdate60freal;
	const bool done = p->unk060 >= 1;

	if (p->unk060 < 1) {
		p->unk060 += p->unk064 * dt;
		if (g_Vars.lvupdate60 > 0) {
			// The turn gains a tenth per tick: 0.03, 0.033, 0.0363.
			p->unk064 *= 1.1f;
		}
		if (p->unk060 > 1) {
			p->unk060 = 1;
		}
		f32 q[4];
		quaternionSlerp(p->unk068, p->unk078, p->unk060, q);
		Mtxf m;
		quaternionToMtx(q, &m);
		for (s32 i = 0; i < 3; i++) {
			for (s32 j = 0; j < 3; j++) {
				// The quaternions hold rotation alone, so the scale saved by projectileFall goes
				// back on row by row.
				obj->realrot[i][j] = m.m[i][j] * p->unk0b8[i];
			}
		}
	}

	if (p->speed.x != 0 || p->speed.z != 0 || p->unk060 < 1) {
		coord newpos = pr->pos;
		for (s32 k = 0; k < g_Vars.lvupdate60; k++) {
			newpos.x += p->speed.x;
			newpos.z += p->speed.z;
			// Friction waits for the turn to finish. With unk098 set the loss is a fixed amount,
			// otherwise a tenth: 10, 9, 8.1.
			if (p->unk060 >= 1) {
				if (p->unk098 > 0) {
					const f32 l = sqrtf(p->speed.x * p->speed.x + p->speed.z * p->speed.z);
					const f32 loss = p->unk098 * dt;
					// A loss above the speed would make the factor negative and send the object
					// backwards, so it stops instead.
					if (l <= 0 || loss >= l) {
						p->speed.x = p->speed.z = 0;
					} else {
						p->speed.x *= (l - loss) / l;
						p->speed.z *= (l - loss) / l;
					}
				} else {
					p->speed.x *= 0.9f;
					p->speed.z *= 0.9f;
				}
			}
		}
		const coord start = pr->pos;
		RoomNum startrooms[8];
		roomsCopySafe(pr->rooms, startrooms, 8);
		coord hitpos, hitnormal;
		func0f06d37c(obj, &newpos, &hitpos, &hitnormal);

		const f32 ymin = s_ymin(obj);
		const Surface s = s_surface(pr, ymin, start, startrooms, false);
		if (s.found) {
			pr->pos.y = s.y - ymin + func0f06a620(obj);
			if (s.flags & 0x4000) {
				obj->hidden |= OBJHFLAG_REMOVE;
			}
		} else {
			// Slid off the floor: x, z and rooms go back to the start of the tick and the slide
			// ends there.
			s_restoreProp(pr, {{{start.x, pr->pos.y, start.z}}}, startrooms);
			p->speed.x = p->speed.z = 0;
			f32 y;
			u16 col, flags;
			if (cdFindFloorRoomYColourFlagsAtPos(&pr->pos, pr->rooms, &y, &col, &flags) > 0) {
				pr->pos.y = y - ymin + func0f06a620(obj);
			} else {
				pr->pos.y = start.y;
			}
		}
		// Losing a tenth at a time takes very long to reach 0, and the record is not freed while a
		// speed is left.
		if (fabsf(p->speed.x) <= 0.1f && fabsf(p->speed.z) <= 0.1f) {
			p->speed.x = p->speed.z = 0;
		}
		func0f069c70(obj, 1, 1);
		return 1;
	}

	if (done) {
		// p points at a freed record from here on.
		objFreeProjectile(obj);
		if (obj->type == OBJTYPE_WEAPON) {
			objectiveCheckThrowInRoom(((weaponobj *)obj)->gunsettings.weaponnum, pr->rooms);
		}
	}
	return 0;
}

} // namespace

// Restarts the sound during the first flight once more than 6 counts of lvframe60 have passed. The
// first bounce or the end of the flight clears OBJHFLAG_WHOOSH, which keeps the sound off in later
// calls too.
extern "C" void knifePlayWooshSound(defaultobj *obj)
{
	projectile *p = objGetProjectile(obj);
	if (!p || !obj->prop) {
		return;
	}
	if ((p->flags & PROJECTILEFLAG_AIRBORNE) && p->bouncecount == 0 && (obj->hidden & OBJHFLAG_WHOOSH)) {
		if (p->lastwooshframe < g_Vars.lvframe60 - 6) {
			psStopSound(obj->prop, PSTYPE_ANY, 0xffff);
			if (!lvIsPaused()) {
				psCreate(nullptr, obj->prop, SFX_8074, -1, -1, 0, 0, 0, nullptr, -1, nullptr, -1, -1, -1, -1);
			}
			p->lastwooshframe = g_Vars.lvframe60;
		}
	} else {
		obj->hidden &= ~OBJHFLAG_WHOOSH;
		psStopSound(obj->prop, PSTYPE_ANY, 0xffff);
	}
}

extern "C" s32 projectileTick(defaultobj *obj)
{
	// With no time passed nothing moves, and a stored early result waits for the next real tick.
	if (g_Vars.lvupdate240 < 1) {
		return 0;
	}
	if (s_isWeapon(obj, WEAPON_SKROCKET)) {
		return rocketTickFbw((weaponobj *)obj);
	}
	projectile *p = (obj->hidden & OBJHFLAG_PROJECTILE) ? obj->projectile : nullptr;
	if (!p || !obj->prop) {
		return 0;
	}
	// An object ticked ahead of its turn hands out the result stored then, once; the next call
	// ticks normally.
	if (p->flags & PROJECTILEFLAG_EARLYTICKED) {
		const s32 result = (p->flags & PROJECTILEFLAG_EARLYRESULT) ? 1 : 0;
		p->flags &= ~(PROJECTILEFLAG_EARLYTICKED | PROJECTILEFLAG_EARLYRESULT);
		return result;
	}
	obj->hidden &= ~OBJHFLAG_LANDED;

	coord hitpos{}, hitnormal{};
	if (p->flags & PROJECTILEFLAG_LAUNCHING) {
		projectileLaunch(obj, p, &hitpos, &hitnormal);
	}
	// Read after the launch, which may have moved the prop.
	const coord newpos = obj->prop->pos;
	if (p->pickuptimer240 > 0) {
		p->pickuptimer240 -= g_Vars.lvupdate240;
	}
	if (p->flags & PROJECTILEFLAG_SLIDING) {
		return projectileTickSlide(obj);
	}
	if (!(p->flags & PROJECTILEFLAG_AIRBORNE)) {
		return (p->flags & PROJECTILEFLAG_SETTLING) ? s_settle(obj, p) : 0;
	}
	return s_flight(obj, p, newpos, hitpos, hitnormal);
}

namespace {

f32 s_rowLen(const f32 r[3])
{
	return sqrtf(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

/* The angle between two rows, each normalised. */
f32 s_rowAngle(const f32 a[3], const f32 b[3])
{
	const f32 la = s_rowLen(a), lb = s_rowLen(b);
	// A row of zero length has no direction, so the angle counts as 0.
	if (!(la > 0) || !(lb > 0)) {
		return 0;
	}
	f32 c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
	c = c > 1 ? 1 : c < -1 ? -1 : c;
	return acosf(c);
}

/* The two axes other than u, the one with the larger up first (on a tie the next after u). */
void s_orderByUp(s32 u, const f32 up[3], s32 *a, s32 *b)
{
	// With u = 1 and up = {2, 0, 5}, n is 2 and p is 0, so a becomes 2 and b becomes 0.
	const s32 n = (u + 1) % 3, p = (u + 2) % 3;
	if (up[p] > up[n]) {
		*a = p, *b = n;
	} else {
		*a = n, *b = p;
	}
}

} // namespace

// Works out the turn for s_settle: start in unk068, end in unk078, row scales in unk0b8, rate in
// unk064. prevrot is the orientation before the last spin. A door skips the turn and its record is
// freed at once, so a caller's projectile pointer may be gone afterwards.
extern "C" void projectileFall(defaultobj *obj, f32 prevrot[3][3])
{
	obj->hidden &= ~OBJHFLAG_DESTROYEDFALL;
	if (!(obj->hidden & OBJHFLAG_PROJECTILE) || !obj->projectile) {
		return;
	}
	if (obj->type == OBJTYPE_DOOR) {
		if (obj->prop) {
			const coord &at = obj->prop->pos;
			sysLogPrintf(LOG_VERBOSE, "PROJECTILE: door comes to rest at (%.1f,%.1f,%.1f)", at.x, at.y, at.z);
		}
		objFreeProjectile(obj);
		return;
	}
	projectile *p = obj->projectile;
	p->ownerprop = nullptr;
	p->flags = (p->flags & ~(PROJECTILEFLAG_AIRBORNE | PROJECTILEFLAG_STICKY)) | PROJECTILEFLAG_SETTLING;

	// Start orientation from the Euler angles of the current one, and the scale kept across the turn.
	Mtxf cur;
	mtx3ToMtx4(obj->realrot, &cur);
	f32 scale[3];
	f32 unit[3][3];
	for (s32 i = 0; i < 3; i++) {
		scale[i] = s_rowLen(obj->realrot[i]);
		const f32 s = scale[i] > 0 ? scale[i] : 1.0f;
		for (s32 j = 0; j < 3; j++) {
			unit[i][j] = obj->realrot[i][j] / s;
			cur.m[i][j] = unit[i][j];
		}
		if (!(scale[i] > 0)) {
			scale[i] = 1;
		}
	}
	coord angles;
	mtx4GetRotation(&cur, &angles);
	quaternion0f096ca0(&angles, p->unk068);
	p->unk0b8[0] = scale[0], p->unk0b8[1] = scale[1], p->unk0b8[2] = scale[2];

	f32 size[3] = {1, 1, 1};
	if (modelrodata_bbox *bbox = objFindBboxRodata(obj)) {
		size[0] = bbox->xmax - bbox->xmin;
		size[1] = bbox->ymax - bbox->ymin;
		size[2] = bbox->zmax - bbox->zmin;
	}
	// ext is the scaled size along each model axis, up the share each unscaled side has in the
	// height as the object is now.
	f32 ext[3], up[3];
	for (s32 i = 0; i < 3; i++) {
		ext[i] = size[i] * scale[i];
		up[i] = fabsf(size[i] * unit[i][1]);
	}

	// u is the axis that will stand upright, a the one that keeps its heading, b the third. The
	// first of the cases below that fits decides.
	s32 u = 1, a = 0, b = 2;
	const u32 f3 = obj->flags3;
	bool chosen = false;
	if (f3 & (0x8 | 0x200 | 0x8000000)) {
		u = 1;
		if (f3 & 0x8) {
			// The flattest side goes down; a cube keeps y up. Row lengths carry rounding noise, so
			// "smaller" means smaller by more than that.
			for (s32 i = 0; i < 3; i++) {
				if (ext[i] < ext[(i + 1) % 3] * 0.9999f && ext[i] < ext[(i + 2) % 3] * 0.9999f) {
					u = i;
				}
			}
		}
		s_orderByUp(u, up, &a, &b);
		chosen = true;
	}
	for (s32 i = 0; i < 3 && !chosen; i++) {
		const s32 n = (i + 1) % 3, pv = (i + 2) % 3;
		if (ext[i] > 3 * ext[n] && ext[i] > 3 * ext[pv]) {
			// A long object lies along its length.
			a = i;
			// The thinner short side goes upright if the other is more than twice its size: 30, 2,
			// 6 gives a = 0, u = 1 and b = 3 - 0 - 1 = 2. With 30, 4, 3 chance decides.
			if (ext[pv] > 2 * ext[n]) {
				u = n;
			} else if (ext[n] > 2 * ext[pv]) {
				u = pv;
			} else {
				u = (rngRandom() & 1) ? n : pv;
			}
			b = 3 - a - u;
			chosen = true;
		}
	}
	for (s32 i = 0; i < 3 && !chosen; i++) {
		const s32 n = (i + 1) % 3, pv = (i + 2) % 3;
		if (ext[i] > 3 * ext[n] || ext[i] > 3 * ext[pv]) {
			// A flat object lies on its broad face: sizes 10, 2, 8 give u = 1, since 10 is more
			// than 3 * 2.
			u = ext[i] > 3 * ext[n] ? n : pv;
			s_orderByUp(u, up, &a, &b);
			chosen = true;
		}
	}
	if (!chosen) {
		u = 0;
		for (s32 i = 1; i < 3; i++) {
			if (up[i] > up[u]) {
				u = i;
			}
		}
		s_orderByUp(u, up, &a, &b);
		// NaN is not equal to itself, so this catches an orientation that holds one and puts y up.
		if (!(up[0] == up[0] && up[1] == up[1] && up[2] == up[2])) {
			u = 1, a = 0, b = 2;
		}
	}

	// Rest orientation: row a keeps its heading, row u is vertical.
	const bool pointsup = unit[u][1] > 0;
	// Flag 0x8000000 turns the positive side up. Without it, the side already uppermost stays so.
	const bool keepup = (f3 & 0x8000000) != 0;
	f32 hx = unit[a][0], hz = unit[a][2];
	const f32 hl = sqrtf(hx * hx + hz * hz);
	if (hl > 0) {
		hx /= hl, hz /= hl;
	} else {
		// A row pointing straight up has no heading, so z is used.
		hx = 0, hz = 1;
	}
	Mtxf rest;
	mtx4LoadIdentity(&rest);
	rest.m[a][0] = hx, rest.m[a][1] = 0, rest.m[a][2] = hz;
	// The sign of row b keeps the rows right-handed, as a quaternion cannot hold a mirrored
	// matrix. With u = 1 pointing up and a = 0 heading along x, row b = 2 becomes (0, 0, 1).
	const bool plus = ((pointsup || keepup) && b == (u + 1) % 3) || (!pointsup && !keepup && b == (u + 2) % 3);
	if (plus) {
		rest.m[b][0] = -hz, rest.m[b][1] = 0, rest.m[b][2] = hx;
	} else {
		rest.m[b][0] = hz, rest.m[b][1] = 0, rest.m[b][2] = -hx;
	}
	rest.m[u][0] = 0, rest.m[u][1] = (pointsup || keepup) ? 1.0f : -1.0f, rest.m[u][2] = 0;
	quaternion0f097044(&rest, p->unk078);
	const f32 d = p->unk068[0] * p->unk078[0] + p->unk068[1] * p->unk078[1] + p->unk068[2] * p->unk078[2]
		+ p->unk068[3] * p->unk078[3];
	// A quaternion and its negative are the same orientation. The one with a product of 0 or more
	// gives the shorter turn.
	if (d < 0) {
		for (f32 &c : p->unk078) {
			c = -c;
		}
	}
	p->unk060 = 0;

	// Rate of the turn.
	const f32 theta = s_rowAngle(unit[a], rest.m[a]);
	const f32 prevlen = s_rowLen(prevrot[a]);
	const f32 prevvert = prevlen > 0 ? prevrot[a][1] / prevlen : 0;
	f32 rate;
	if (theta > 0 && fabsf(unit[a][1]) > fabsf(prevvert)) {
		// The axis is tipping further upright, away from its rest, so its own speed is no guide.
		// 0.63672113 is close to 2 / pi: a quarter turn gets 0.05, an eighth 0.1.
		rate = 0.05f / (theta * 0.63672113f);
	} else if (theta > 0) {
		const f32 dt = g_Vars.lvupdate60freal > 0 ? g_Vars.lvupdate60freal : 1.0f;
		// Carries on at the speed of the last spin: 0.1 radians over 2 ticks is 0.05 per tick, and
		// with 0.5 left to turn the rate is 0.1.
		rate = (s_rowAngle(prevrot[a], unit[a]) / dt) / theta;
	} else {
		rate = 1;
	}
	rate = fabsf(rate);
	// Without the lower bound an object that was not spinning would get a rate of 0, and its turn
	// would not finish.
	p->unk064 = rate < 0.03f ? 0.03f : rate > 0.15f ? 0.15f : rate;
}
