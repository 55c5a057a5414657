/*
 * The projectile and embedment pools: allocation with eviction, the reset
 * defaults, freeing, owner unreferencing and the settings a weapon graph
 * gives a thrown or fired object. The pools themselves are made by the
 * stage's prop reset and never shrink during a stage.
 */
#include "game/projectile.h"

#include <math.h>
#include <string.h>

#include "game/propobj.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "weapon_graph_registry.h"

extern "C" {

// The hidden flags decide which pointer is followed: an embedded object reaches its record through
// the embedment, a flying one directly. The result can be null even with a flag set, so callers
// test it.
projectile *objGetProjectile(defaultobj *obj)
{
	if (!obj) {
		return nullptr;
	}
	if (obj->hidden & OBJHFLAG_EMBEDDED) {
		return obj->embedment ? obj->embedment->projectile : nullptr;
	}
	return (obj->hidden & OBJHFLAG_PROJECTILE) ? obj->projectile : nullptr;
}

void projectileReset(projectile *p)
{
	// This clears PROJECTILEFLAG_FREE as well, so a reset record counts as taken.
	p->flags = 0;
	p->speed = {};
	p->unk010 = p->unk014 = p->unk018 = p->unk01c = 0;
	mtx4LoadIdentity(&p->mtx);
	p->unk060 = 1;
	p->ownerprop = nullptr;
	p->unk08c = 0.05f;
	p->bouncecount = 0;
	p->bounceframe = -1;
	p->lastwooshframe = -1;
	p->unk0a4 = -1;
	p->flighttime240 = 0;
	p->droptype = 1;
	p->pickuptimer240 = 0;
	p->losttimer240 = 0;
	// The link back to the object is lost here, so whoever resets a record for an object must set
	// obj again, as func0f0685e4 does.
	p->obj = nullptr;
	p->unk0d8 = 0;
	p->smoketimer240 = 0;
	p->targetprop = nullptr;
	p->pickupby = nullptr;
	p->powerlimit240 = -1;
	p->unk0b8[0] = p->unk0b8[1] = p->unk0b8[2] = 1;
	p->unk0e4 = 1;
	p->unk098 = p->unk0dc = p->unk0e0 = p->unk0ec = p->unk0f0 = 0;
	p->hominggain = p->homingdamping = p->homingpreverr = 0;
	p->flyturnrate = p->flyaccel = p->flyproxradius = p->flymaxaltitude = 0;
	p->flylosttimeout240 = p->flysmokeinterval240 = 0;
	// Zero is a smoke type a graph may give, so "none" has to be -1.
	p->graphtrailsmoketype = -1;
	p->graphtrailinterval240 = 0;
}

// Null comes back only when there is no pool; a full pool evicts instead. The caller links the
// record to its object.
projectile *projectileAllocate(void)
{
	if (!g_Projectiles || g_MaxProjectiles <= 0) {
		return nullptr;
	}
	for (s32 i = 0; i < g_MaxProjectiles; i++) {
		if (g_Projectiles[i].flags & PROJECTILEFLAG_FREE) {
			projectileReset(&g_Projectiles[i]);
			return &g_Projectiles[i];
		}
	}

	// Full: the object launched longest ago gives its record up.
	s32 index = -1;
	s32 oldest = 0;
	for (s32 i = 0; i < g_MaxProjectiles; i++) {
		const projectile *p = &g_Projectiles[i];
		// A reset record has 0 in unk0d8 and is passed over here. With values 0, 900 and 300 on
		// linked records the third is chosen; on a tie the lower index stays.
		if (p->obj && p->unk0d8 > 0 && (index < 0 || p->unk0d8 < oldest)) {
			index = i;
			oldest = p->unk0d8;
		}
	}
	if (index < 0) {
		// No record has both an object and a positive unk0d8, so any one of them is taken.
		index = (s32)(rngRandom() % (u32)g_MaxProjectiles);
	}

	projectile *p = &g_Projectiles[index];
	if (defaultobj *obj = p->obj) {
		// The object must let go of the record before it is reset and handed out, or two objects
		// would share it. If it was embedded, its embedment is freed too.
		if (obj->prop) {
			objFreeEmbedmentOrProjectile(obj->prop);
		}
		// The object is only marked here, not freed; objTestForPickup already refuses one so
		// marked.
		obj->hidden |= OBJHFLAG_REMOVE;
	}
	projectileReset(p);
	return p;
}

// Only marks the record. Its old pointers stay until the next reset, so a walk over the pool
// should check the free flag before using them.
void projectileFree(projectile *p)
{
	if (p) {
		p->flags |= PROJECTILEFLAG_FREE;
	}
}

// Clears the prop as a homing target as well as an owner, so no record in use still points at it
// afterwards.
void projectilesUnrefOwner(prop *owner)
{
	for (s32 i = 0; i < g_MaxProjectiles && g_Projectiles; i++) {
		projectile *p = &g_Projectiles[i];
		if (p->flags & PROJECTILEFLAG_FREE) {
			continue;
		}
		if (p->ownerprop == owner) {
			p->ownerprop = nullptr;
		}
		if (p->targetprop == owner) {
			p->targetprop = nullptr;
		}
	}
}

void projectileSetSticky(prop *prop)
{
	if (!prop || !prop->obj) {
		return;
	}
	if (projectile *p = objGetProjectile(prop->obj)) {
		p->flags |= PROJECTILEFLAG_STICKY;
	}
}

// Unlike projectileAllocate this evicts nothing: a full pool gives null, which the caller must
// handle.
embedment *embedmentAllocate(void)
{
	for (s32 i = 0; i < g_MaxEmbedments && g_Embedments; i++) {
		if (g_Embedments[i].flags & EMBEDMENTFLAG_FREE) {
			g_Embedments[i].flags = 0;
			g_Embedments[i].projectile = nullptr;
			return &g_Embedments[i];
		}
	}
	return nullptr;
}

void embedmentFree(embedment *e)
{
	if (e) {
		e->flags |= EMBEDMENTFLAG_FREE;
	}
}

// Does nothing for an embedded object, whose record hangs on the embedment;
// objFreeEmbedmentOrProjectile covers both cases. obj must not be null.
void objFreeProjectile(defaultobj *obj)
{
	if (obj->hidden & OBJHFLAG_PROJECTILE) {
		projectileFree(obj->projectile);
		obj->projectile = nullptr;
		obj->hidden &= ~OBJHFLAG_PROJECTILE;
	}
}

void objFreeEmbedmentOrProjectile(prop *prop)
{
	if (!prop || !prop->obj) {
		return;
	}
	defaultobj *obj = prop->obj;
	if (obj->hidden & OBJHFLAG_EMBEDDED) {
		if (obj->embedment) {
			// The projectile goes first, because the embedment holds the link to it.
			projectileFree(obj->embedment->projectile);
			obj->embedment->projectile = nullptr;
			embedmentFree(obj->embedment);
		}
		obj->embedment = nullptr;
		obj->hidden &= ~OBJHFLAG_EMBEDDED;
	} else {
		objFreeProjectile(obj);
	}
}

// Gives an object a fresh record, reusing one it already holds. An embedded object stays embedded
// and gets the record on its embedment; one already flagged as a projectile keeps its flight
// unchanged.
void func0f0685e4(prop *prop)
{
	if (!prop || !prop->obj) {
		return;
	}
	defaultobj *obj = prop->obj;
	if (obj->hidden & OBJHFLAG_EMBEDDED) {
		embedment *e = obj->embedment;
		if (!e) {
			return;
		}
		if (e->projectile) {
			projectileReset(e->projectile);
		} else {
			e->projectile = projectileAllocate();
		}
		if (e->projectile) {
			e->projectile->obj = obj;
		}
		return;
	}
	if (obj->hidden & OBJHFLAG_PROJECTILE) {
		return;
	}
	projectile *p = obj->projectile;
	if (p) {
		projectileReset(p);
	} else {
		p = projectileAllocate();
	}
	obj->projectile = p;
	// The flag is set only together with a record, so a failed allocation leaves the object an
	// ordinary one.
	if (p) {
		p->obj = obj;
		obj->hidden |= OBJHFLAG_PROJECTILE;
	}
}

void projectilesDebug(void)
{
}

} // extern "C"

namespace {

/* Weapon graphs are mod data: a non-finite or non-positive setting counts as not given. */
bool s_given(f32 v)
{
	// The comparison alone already rejects NaN; isfinite is there for positive infinity.
	return isfinite(v) && v > 0;
}

/* 60ths to 240ths, kept inside the s32 range. */
s32 s_ticks240(s32 ticks60)
{
	// Multiplied in 64 bits, since 600000000 * 4 = 2400000000 would overflow an s32; the result is
	// then cut to 2147483647.
	const s64 v = (s64)ticks60 * 4;
	return v > 0x7fffffff ? 0x7fffffff : v < 0 ? 0 : (s32)v;
}

} // namespace

// Works on an object already flagged as a projectile, and after its reset, which would wipe these
// settings. What the graph does not give keeps its present value, and flags are added but not
// taken away.
extern "C" void projectileApplyGraphRuntime(defaultobj *obj, const weapon_graph_projectile_runtime_t *rt)
{
	if (!obj || !rt || !rt->valid || !(obj->hidden & OBJHFLAG_PROJECTILE) || !obj->projectile) {
		return;
	}
	projectile *p = obj->projectile;
	// A free bit from the graph would let projectileAllocate hand this record out while the object
	// still uses it.
	p->flags |= rt->flags & ~PROJECTILEFLAG_FREE;
	if (rt->has_homing) {
		p->flags |= PROJECTILEFLAG_HOMING;
		if (s_given(rt->homing_steering_gain)) {
			p->hominggain = rt->homing_steering_gain;
		}
		if (s_given(rt->homing_steering_damping)) {
			p->homingdamping = rt->homing_steering_damping;
		}
	}
	if (rt->has_fly_by_wire) {
		if (s_given(rt->fly_turn_rate)) {
			p->flyturnrate = rt->fly_turn_rate;
		}
		if (s_given(rt->fly_acceleration)) {
			p->flyaccel = rt->fly_acceleration;
		}
		if (s_given(rt->fly_enemy_proximity_radius)) {
			p->flyproxradius = rt->fly_enemy_proximity_radius;
		}
		if (s_given(rt->fly_max_altitude)) {
			p->flymaxaltitude = rt->fly_max_altitude;
		}
		// Zero is a valid setting for tick counts, unlike the float settings above; negative means
		// not given. 90 becomes 360.
		if (rt->fly_lost_target_timeout_ticks60 >= 0) {
			p->flylosttimeout240 = s_ticks240(rt->fly_lost_target_timeout_ticks60);
		}
		if (rt->fly_smoke_interval_ticks60 >= 0) {
			p->flysmokeinterval240 = s_ticks240(rt->fly_smoke_interval_ticks60);
		}
	}
	if (rt->powered || strcmp(rt->motion_kind, "powered") == 0) {
		p->flags |= PROJECTILEFLAG_POWERED;
	}
	if (strcmp(rt->motion_kind, "lightweight") == 0) {
		p->flags |= PROJECTILEFLAG_LIGHTWEIGHT;
	}
	// Both settings write unk08c and the reflect angle wins. It need only be finite, so zero and
	// negative angles are accepted.
	if (rt->has_reflect_angle && isfinite(rt->reflect_angle)) {
		p->unk08c = rt->reflect_angle;
	} else if (rt->has_bounce_slide && s_given(rt->bounce_first_boost)) {
		p->unk08c = rt->bounce_first_boost;
	}
	if (rt->has_bounce_slide) {
		if (s_given(rt->bounce_slide_friction)) {
			p->unk098 = rt->bounce_slide_friction;
		}
		// Set even when the reflect angle has taken unk08c, so the flag does not show which value
		// is stored there.
		if (s_given(rt->bounce_first_boost)) {
			p->flags |= PROJECTILEFLAG_FIRSTBOUNCEBOOST;
		}
		if (!rt->bounce_randomize_rotation) {
			p->flags |= PROJECTILEFLAG_NOBOUNCESPIN;
		}
	}
	if (rt->has_trail && rt->trail_smoketype >= 0) {
		p->graphtrailsmoketype = rt->trail_smoketype;
		p->graphtrailinterval240 = rt->trail_interval_ticks60 < 1 ? 0 : s_ticks240(rt->trail_interval_ticks60);
	}
	// objTestForPickup can hold the object back while this timer is above 0: 30 gives 120, and 0
	// ends the wait.
	if (rt->has_pickup_recover && rt->pickup_timer_ticks60 >= 0) {
		p->pickuptimer240 = s_ticks240(rt->pickup_timer_ticks60);
	}
	bool hastimer = false;
	s32 timer = 0;
	// A timer section hides the plain timer60 even when its start policy is not 0; the fuse then
	// stays as it was.
	if (rt->has_timer) {
		if (rt->timer_start_policy == 0) {
			hastimer = true;
			timer = rt->timer_ticks60;
		}
	} else if (rt->has_timer60) {
		hastimer = true;
		timer = rt->timer60;
	}
	// A negative timer is "none" (the export writes -1 for a projectile without one): it leaves the fuse its
	// creator set, as the other negative tick settings leave theirs, rather than detonating it at once.
	if (hastimer && timer >= 0 && obj->type == OBJTYPE_WEAPON) {
		// timer240 has 16 bits: 8191 gives 32764 and fits, while 8192 gives 32768 and is held at
		// 32767. Wrapped to a negative number it would read as unarmed in s_weaponIsUntakeable.
		const s32 t = s_ticks240(timer);
		((weaponobj *)obj)->timer240 = (s16)(t > 0x7fff ? 0x7fff : t);
	}
}

// Also answers for an embedded object. Null means no record or no owner, including an owner
// cleared by projectilesUnrefOwner.
extern "C" prop *objProjectileOwner(defaultobj *obj)
{
	projectile *p = objGetProjectile(obj);
	return p ? p->ownerprop : nullptr;
}
