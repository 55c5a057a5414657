/*
 * The slide of pushed objects (a hover prop or bike left to drift, a shoved
 * crate, an object thrown about by an explosion): while its projectile
 * record has PROJECTILEFLAG_SLIDING, projectileTick hands the object here
 * once per frame.
 *
 * The object moves only horizontally, at its hover height over the ground,
 * and spins about the vertical axis. Each tick: the spin decays and the
 * speed loses friction (both damped above their thresholds); an object tied
 * to its pad has its spin and motion scaled down between the tether's
 * inner and outer radius and stopped beyond it; the object turns, then
 * moves, through the hover move with collision. A blocked turn reverses the
 * spin; a blocked move pushes what it met (objCollide) and rebounds off the
 * stopping edge, then tries straight back and along the edge, and stops dead
 * when all three fail. The record is freed when speed and spin are both
 * exactly 0. Whatever rests on the object is carried by its change of
 * matrix.
 *
 * A push passed on to an obstacle may take a record from the full pool, and
 * the record taken may be this object's (it is then removed at its next
 * tick): from then on the tick writes nothing into the record.
 */
#include "game/weaponobj.h"

#include <math.h>

#include "game/lift.h"
#include "game/pad.h"
#include "game/projectile.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "lib/collision.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "propobj_push_local.h"
#include "system.h"

/* The hover move and bob height live in the machines' library, which not every program links; without them
 * there is no slide. */
extern "C" s32 func0f072144(defaultobj *obj, coord *delta, f32 angle, s32 apply) __attribute__((weak));
extern "C" f32 objGetHovBobOffsetY(defaultobj *obj) __attribute__((weak));

namespace {

constexpr u32 OBJFLAG3_UNTETHERED = 0x01000002;
constexpr u32 OBJFLAG3_LONGTETHER = 0x00800000;
constexpr s32 MODEL_WIDETETHER = 0x1a8;
constexpr f32 NO_GROUND = -30000.0f;

struct Tether {
	bool on = false;
	f32 x = 0, z = 0, inner = 0, outer = 0;
};

Tether s_tether(defaultobj *obj)
{
	Tether t;
	if (obj->pad < 0 || (obj->flags3 & OBJFLAG3_UNTETHERED)) {
		return t;
	}
	pad pd;
	padUnpack(obj->pad, PADFIELD_POS, &pd);
	const bool longer = (obj->flags3 & OBJFLAG3_LONGTETHER) != 0;
	t.on = true;
	t.x = pd.pos.x;
	t.z = pd.pos.z;
	t.outer = longer ? 1000.0f : 300.0f;
	t.inner = obj->modelnum == MODEL_WIDETETHER ? 230.0f : longer ? 900.0f : 200.0f;
	return t;
}

/* What the tether leaves of motion at (x, z): 1 within the inner radius, (outer - distance) / 100 between the
 * radii, below 0 beyond the outer radius. The scale never exceeds 1: the wider inner radius of its model with
 * the long tether leaves 770 units between the radii, where the plain formula would speed the object up. */
f32 s_tetherScale(const Tether &t, f32 x, f32 z)
{
	if (!t.on) {
		return 1.0f;
	}
	const f32 dx = x - t.x, dz = z - t.z;
	const f32 dist = sqrtf(dx * dx + dz * dz);
	if (dist > t.outer) {
		return -1.0f;
	}
	if (dist <= t.inner) {
		return 1.0f;
	}
	return fminf((t.outer - dist) * 0.01f, 1.0f);
}

/* The part of v beyond +-threshold damped once. */
f32 s_damp(f32 v, f32 threshold, f32 damping)
{
	if (v > threshold) {
		return threshold + (v - threshold) * damping;
	}
	if (v < -threshold) {
		return -threshold + (v + threshold) * damping;
	}
	return v;
}

f32 s_decaySpin(f32 spin, f32 dt, s32 ticks, const projectile *pr)
{
	const f32 sign = spin < 0.0f ? -1.0f : 1.0f;
	f32 a = fabsf(spin) - dt * pr->unk0e0;
	if (a <= 0.0f) {
		return 0.0f;
	}
	if (pr->unk0e4 < 1.0f) {
		for (s32 i = 0; i < ticks; i++) {
			a = s_damp(a, pr->unk0ec, pr->unk0e4);
		}
	}
	return sign * a;
}

void s_friction(projectile *pr, f32 dt, s32 ticks)
{
	coord &v = pr->speed;
	if (!(pr->unk098 > 0.0f) || (v.x == 0.0f && v.z == 0.0f)) {
		return;
	}
	const f32 len = sqrtf(v.x * v.x + v.z * v.z);
	const f32 loss = pr->unk098 * dt;
	if (loss >= len) {
		v.x = v.z = 0.0f;
		return;
	}
	const f32 keep = (len - loss) / len;
	v.x *= keep;
	v.z *= keep;
	if (pr->unk0e4 < 1.0f) {
		for (s32 i = 0; i < ticks; i++) {
			v.x = s_damp(v.x, pr->unk0f0, pr->unk0e4);
			v.z = s_damp(v.z, pr->unk0f0, pr->unk0e4);
		}
	}
}

void s_ownerPerim(prop *owner, s32 enable)
{
	if (owner) {
		propSetPerimEnabled(owner, enable);
	}
}

void s_objMatrix(defaultobj *obj, Mtxf *out)
{
	mtx3ToMtx4(obj->realrot, out);
	mtx4SetTranslation(&obj->prop->pos, out);
}

bool s_owns(defaultobj *obj, projectile *pr)
{
	return (obj->hidden & OBJHFLAG_PROJECTILE) && obj->projectile == pr;
}

} // namespace

extern "C" s32 objTickPushedSlide(defaultobj *obj)
{
	prop *p = obj ? obj->prop : nullptr;
	projectile *pr = obj && (obj->hidden & OBJHFLAG_PROJECTILE) ? obj->projectile : nullptr;
	if (!p || !pr || !func0f072144 || !objGetHovBobOffsetY) {
		return 0;
	}
	const f32 dt = g_Vars.lvupdate60freal;
	const s32 ticks = g_Vars.lvupdate60;
	// What the tick reads of the record, read once: a push below may hand the record to the obstacle.
	prop *owner = pr->ownerprop;
	const f32 restitution = pr->unk08c;
	const f32 maxcontactspin = pr->unk0ec;

	Mtxf before;
	s_objMatrix(obj, &before);
	bool rested = false;

	f32 spin = s_decaySpin(pr->unk0dc, dt, ticks, pr);
	s_friction(pr, dt, ticks);
	coord speed = {{{pr->speed.x, 0.0f, pr->speed.z}}};

	s_ownerPerim(owner, 0);

	const Tether tether = s_tether(obj);
	const f32 here = s_tetherScale(tether, p->pos.x, p->pos.z);
	spin = here < 0.0f ? 0.0f : spin * here;

	auto collide = [&](coord d, f32 rotation) { return objCollide(obj, &d, rotation); };
	auto move = [&](coord d) { return func0f072144(obj, &d, 0.0f, 1); };
	// The displacement for a velocity, scaled (or stopped, spin and all) by the tether at where it leads.
	auto displacement = [&](coord &v) {
		coord d = {{{v.x * dt, 0.0f, v.z * dt}}};
		const f32 f = s_tetherScale(tether, p->pos.x + d.x, p->pos.z + d.z);
		if (f < 0.0f) {
			d = v = {};
			spin = 0.0f;
		} else if (f < 1.0f) {
			d.x *= f, d.z *= f;
			v.x *= f, v.z *= f;
		}
		return d;
	};

	const f32 turn = dt * spin;
	if (turn != 0.0f) {
		coord zero = {};
		if (func0f072144(obj, &zero, turn, 1) != 1) {
			spin = -spin * restitution;
			collide(zero, turn);
		}
	}

	coord d = displacement(speed);
	coord v = speed;
	bool rebounded = false;
	s32 r = move(d);
	if (r == 0) {
		coord e1, e2;
		cdGetEdge(&e1, &e2, __LINE__, __FILE__);
		const coord n = cdEdgeNormalXZ(&e1, &e2);
		const coord contact = objGetEdgeContact(&p->pos, n.x, n.z);
		const coord tried = d;
		const f32 c = collide(d, 0.0f);
		if (c * restitution > 0.0f) {
			rebounded = true;
			// Spin from where the contact lies off the line of motion.
			const f32 ex = contact.x - p->pos.x, ez = contact.z - p->pos.z;
			const f32 add = (tried.x * ez - tried.z * ex) * 0.0001f;
			spin += fmaxf(-maxcontactspin, fminf(add, maxcontactspin));

			const f32 k = -(c * restitution + 1.0f) * (speed.x * n.x + speed.z * n.z);
			v = {{{speed.x + k * n.x, 0.0f, speed.z + k * n.z}}};
			d = displacement(v);
			r = move(d);
			if (r == 0) {
				const f32 c2 = collide(d, 0.0f);
				v = {{{-speed.x * c2 * restitution, 0.0f, -speed.z * c2 * restitution}}};
				d = displacement(v);
				r = move(d);
			}
			if (r == 0) {
				collide(d, 0.0f);
				f32 ux = e2.x - e1.x, uz = e2.z - e1.z;
				const f32 len = sqrtf(ux * ux + uz * uz);
				if (len > 0.0f) {
					ux /= len, uz /= len;
					const f32 along = speed.x * ux + speed.z * uz;
					v = {{{ux * along, 0.0f, uz * along}}};
					d = displacement(v);
					r = move(d);
					if (r == 0) {
						collide(d, 0.0f);
					}
				}
			}
		}
	}
	if (r != 1) {
		spin = 0.0f;
		v = {};
	}

	s_ownerPerim(owner, 1);
	if (s_owns(obj, pr)) {
		pr->unk0dc = spin;
		pr->speed.x = v.x;
		pr->speed.z = v.z;
		if (rebounded && r == 1) {
			pr->speed.y = 0.0f;
		}
		if (spin == 0.0f && v.x == 0.0f && v.z == 0.0f) {
			objSendSlideMove(obj);
			objFreeProjectile(obj);
			rested = true;
		}
	}

	if (r == 1) {
		u8 floortype = 0;
		const f32 ground = cdFindGroundAtCyl(&p->pos, 2.0f, p->rooms, &obj->floorcol, &floortype);
		if (ground > NO_GROUND) {
			p->pos.y = ground + objGetHovBobOffsetY(obj);
		}
	}
	if (rested) {
		// Where a slide ended, for whoever checks a push on the program.
		sysLogPrintf(LOG_VERBOSE, "SLIDE: object type=%d pad=%d at rest at (%.1f,%.1f,%.1f)", obj->type, obj->pad,
			p->pos.x, p->pos.y, p->pos.z);
	}
	func0f069c70(obj, 0, 1);

	Mtxf after, inverse, carry;
	s_objMatrix(obj, &after);
	mtx000172f0(&before, &inverse);
	mtx4MultMtx4(&after, &inverse, &carry);
	platformDisplaceProps2(p, &carry);
	return 1;
}
