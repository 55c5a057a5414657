/*
 * The objects guns throw and fire. Thrown objects (grenades, mines, knives) and fired ones (rockets, bolts,
 * grenade rounds) are objects with a projectile record. Their first step
 * runs from the player's prop to the launch point, so a launch through a
 * wall right in front of the player hits that wall. A projectile that
 * should follow a computed trajectory turns towards the aim point by at
 * most a limit (the graph's, else 20 degrees thrown, 10 fired).
 *
 * Values reach here from mod data through the graph lookups; a non-finite
 * speed, scale or direction refuses the projectile with a "WPN:" warning.
 * A network client never makes projectiles: the server's messages do.
 *
 * Index:
 *   [SECTION] trajectory correction
 *   [SECTION] placement
 *   [SECTION] throwing
 *   [SECTION] firing
 *   [SECTION] held rocket
 */
#include "game/bgun_shot.h"

#include <math.h>
#include <string.h>

#include "framesvc.h"
#include "game/bgun.h"
#include "game/bmove.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/gfx.h"
#include "game/gunfx.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/projectile.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/propshot.h"
#include "game/quaternion.h"
#include "game/game_096360.h"
#include "game/modelmgr.h"
#include "game/setup.h"
#include "game/weaponobj.h"
#include "lib/collision.h"
#include "lib/gu.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "net.h"
#include "system.h"

extern "C" {
struct netbuf;
/* The network library's (weak references: not every program has it). */
void netmsgSvcPropSpawnWrite(netbuf *buf, struct prop *prop) __attribute__((weak));
void netmsgSvcPropMoveWrite(netbuf *buf, struct prop *prop, coord *initrot) __attribute__((weak));
void propSetDangerous(struct prop *prop);
}

namespace {

// Throw speeds are distances per 60th of a second, the unit s_addOwnMotion also works in, so the
// two can be summed.
constexpr f32 THROW_SPEED = 16.666666f;
constexpr f32 THROW_SPEED_AIMED = 21.666666f;
constexpr f32 TOSS_SPEED = 1.6666666f;
constexpr f32 UNIT_SCALE = 1.6666666f;
// Both limits are in radians, unlike the graph's angle, which is in degrees and converted where it
// is read.
constexpr f32 THROW_LIMIT = 0.34901026f;
constexpr f32 FIRE_LIMIT = 0.17450513f;
constexpr f32 DEG2RAD = 0.017453292f;
constexpr u32 INVENTORYFUNCTYPE_THROW = 2;

constexpr u32 FUNCFLAG_CALCTRAJECTORY = 0x800000;
constexpr u32 FUNCFLAG_POWERED = 0x8000000;
constexpr u32 FUNCFLAG_HOMING = 0x40000000;
constexpr u32 FUNCFLAG_LIGHTWEIGHT = 0x80000000u;
constexpr u32 FUNCFLAG_FLYBYWIRE = 0x800;

constexpr u32 OBJFLAG_HELD = 0x800000;
constexpr u32 OBJFLAG2_HELD = 0x2000000;
constexpr u32 OBJHFLAG_KNIFE = 0x20;
constexpr s16 SFX_THROW = (s16)32937;

player *s_player()
{
	return g_Vars.currentplayer;
}

// Returns 0 to 1 inclusive: the largest random numbers round up to 2^32 as floats. Callers must
// not count on a result below 1.
f32 s_frac()
{
	return (f32)rngRandom() * (1.0f / 4294967296.0f);
}

bool s_finite(const coord &c)
{
	return isfinite(c.x) && isfinite(c.y) && isfinite(c.z);
}

// Falls back to an identity matrix when the camera has none yet, so callers need no null check.
// The fallback is static, which keeps the returned pointer valid after the call.
const Mtxf *s_camToWorld()
{
	static Mtxf s_identity;
	if (const Mtxf *m = camGetProjectionMtxF()) {
		return m;
	}
	mtx4LoadIdentity(&s_identity);
	return &s_identity;
}

/* The player's motion this frame, per 60th. */
void s_addOwnMotion(player *p, coord *vel)
{
	// Guards the division: a paused or zero-length frame adds nothing. Otherwise a player who
	// moved 6 units in 2 sixtieths adds 3 to the velocity.
	if (g_Vars.lvupdate240 <= 0 || !p->prop || !(g_Vars.lvupdate60freal > 0.0f)) {
		return;
	}
	const f32 t = g_Vars.lvupdate60freal;
	vel->x += (p->prop->pos.x - p->varekprevpos.x + p->varekextrapos.x) / t;
	vel->y += (p->prop->pos.y - p->varekprevpos.y + p->varekextrapos.y) / t;
	vel->z += (p->prop->pos.z - p->varekprevpos.z + p->varekextrapos.z) / t;
}

/* The world direction of a shot of the current player's hand, with spread. */
coord s_worldShotDir(s32 handnum)
{
	// The spread function gives a direction relative to the camera, so it is rotated into the
	// world here. Its origin is not used, because launches start from the muzzle or the player.
	coord origin, dir;
	bgunCalculatePlayerShotSpread(&origin, &dir, handnum, 1);
	mtx4RotateVecInPlace(s_camToWorld(), &dir);
	return dir;
}

// Sends the spawn before the move, as the move refers to a prop the other side has to know. Both
// functions are weak references, so both are tested, and neither message goes out unless both
// exist.
void s_announce(defaultobj *obj)
{
	if (g_NetMode == NETMODE_SERVER && obj && obj->prop && netmsgSvcPropSpawnWrite && netmsgSvcPropMoveWrite) {
		netmsgSvcPropSpawnWrite(&g_NetMsgRel, obj->prop);
		netmsgSvcPropMoveWrite(&g_NetMsgRel, obj->prop, nullptr);
	}
}

// A null chr counts as index 0. The mask keeps the result within the four bits that s_setOwnerBits
// stores.
s32 s_ownerIndex(chrdata *chr)
{
	if (!chr) {
		return 0;
	}
	const s32 index = g_Vars.normmplayerisrunning ? mpPlayerGetIndex(chr) : playermgrGetPlayerNumByProp(chr->prop);
	return index & 0xf;
}

// The owner lives in the top four bits of hidden and the lower 28 are kept: index 3 gives
// 0x30000000 plus the old flags.
void s_setOwnerBits(defaultobj *obj, s32 index)
{
	obj->hidden = (obj->hidden & 0x0fffffffu) | ((u32)(index & 0xf) << 28);
}

// Takes 64 bits so that callers can multiply by 4 before clamping without overflowing.
s16 s_clamp16(s64 v)
{
	return (s16)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

/* An activation time in 240ths: 0, 1 and negative values are kept as they are. */
s16 s_timer240(s32 ticks60)
{
	// 240 ticks become 960, while 10000 would be 40000 and is held at 32767.
	return ticks60 > 1 ? s_clamp16((s64)ticks60 * 4) : s_clamp16(ticks60);
}

} // namespace

// [SECTION] trajectory correction

namespace {

/* Turns dir towards the trajectory to the hand's aim point by at most the limit. */
void s_correctTrajectory(s32 handnum, coord *start, coord *dir, f32 speed,
	const weapon_graph_projectile_runtime_t *graph, f32 limit)
{
	// The graph's angle replaces the limit when it is finite and above 0, so the limit used below
	// stays positive.
	if (graph && graph->has_trajectory_correction && isfinite(graph->trajectory_max_angle) &&
		graph->trajectory_max_angle > 0.0f) {
		limit = graph->trajectory_max_angle * DEG2RAD;
	}
	// The aim search runs before the hand's hasdotinfo and dotpos are read. With no aim point, or
	// no finite trajectory, dir is left as the caller gave it.
	propFindAimingAt(0, 0, 0);
	hand *h = &s_player()->hands[handnum & 1];
	if (!h->hasdotinfo) {
		return;
	}
	coord launch;
	chrCalculateTrajectory(start, speed, &h->dotpos, &launch);
	if (!s_finite(launch)) {
		return;
	}
	f32 dot = dir->x * launch.x + dir->y * launch.y + dir->z * launch.z;
	// Rounding can carry the dot product of unit vectors past 1.
	dot = dot > 1.0f ? 1.0f : dot < -1.0f ? -1.0f : dot;
	const f32 dev = acosf(dot);
	// acosf never returns a negative angle, so the first test decides. Within the limit the wanted
	// direction is taken exactly.
	if (dev <= limit && dev >= -limit) {
		*dir = launch;
		return;
	}
	Mtxf m1, m2, r;
	// Both directions become look-at matrices and then quaternions, so the turn can be stopped
	// part of the way along the arc between them.
	mtx00016b58(&m1, 0, 0, 0, dir->x, dir->y, dir->z, 0, 1, 0);
	mtx00016b58(&m2, 0, 0, 0, launch.x, launch.y, launch.z, 0, 1, 0);
	f32 q1[4], q2[4], q[4];
	quaternion0f097044(&m1, q1);
	quaternion0f097044(&m2, q2);
	quaternion0f0976c0(q1, q2);
	// The fraction is limit over deviation: with a limit of 20 degrees and 40 to turn, it is 0.5.
	// The deviation exceeds a positive limit here, so the fraction stays below 1 and the division
	// cannot be by zero.
	quaternionSlerp(q1, q2, fabsf(limit / dev), q);
	quaternionToMtx(q, &r);
	// The look-at matrix faces down its negative z axis, so the direction is the third row with
	// its sign reversed.
	dir->x = -r.m[2][0];
	dir->y = -r.m[2][1];
	dir->z = -r.m[2][2];
}

} // namespace

extern "C" {

// [SECTION] placement

void bgun0f09ebcc(defaultobj *obj, coord *pos, RoomNum *rooms, Mtxf *mtx, coord *velocity, Mtxf *spin, prop *owner,
	coord *beampos)
{
	// An object without a prop cannot be placed and is left alone; callers find out by looking for
	// its projectile afterwards.
	prop *pr = obj ? obj->prop : nullptr;
	if (!pr) {
		return;
	}
	propActivate(pr);
	propEnable(pr);
	// Works on a copy, so the model's scale does not reach the caller's matrix.
	Mtxf m = *mtx;
	if (obj->model) {
		mtx00015f4c(obj->model->scale, &m);
	}
	func0f06a580(obj, pos, &m, rooms);
	if (obj->type == OBJTYPE_WEAPON && ((weaponobj *)obj)->gunsettings.weaponnum == WEAPON_BOLT) {
		// A bolt reuses the beam already tied to its prop, else gets a new one; -1 means none is
		// available and the bolt flies without. Head and tail start at the same point, so the beam
		// begins with no length.
		s32 beam = boltbeamFindByProp(pr);
		if (beam == -1) {
			beam = boltbeamCreate(pr);
		}
		if (beam != -1) {
			boltbeamSetHeadPos(beam, beampos);
			boltbeamSetTailPos(beam, beampos);
		}
	}
	func0f0685e4(pr);
	// The projectile record is optional: without it the object is placed but gets no velocity.
	// Velocity and spin are copied, so the caller's variables may go out of scope.
	if (projectile *p = objGetProjectile(obj)) {
		p->flags |= PROJECTILEFLAG_AIRBORNE;
		p->ownerprop = owner;
		projectileSetSticky(pr);
		p->mtx = *spin;
		p->speed = *velocity;
		p->obj = obj;
		p->unk0d8 = g_Vars.lvframenum;
	}
}

void bgun0f09ed2c(defaultobj *obj, coord *target, Mtxf *mtx, coord *velocity, Mtxf *spin)
{
	prop *pp = s_player()->prop;
	if (!pp) {
		return;
	}
	// The object is placed at the player and in the player's rooms, while target is kept as the
	// end of its first step. The launching flag tells the projectile code that this step is still
	// to be made.
	bgun0f09ebcc(obj, &pp->pos, pp->rooms, mtx, velocity, spin, pp, &pp->pos);
	if (projectile *p = obj ? objGetProjectile(obj) : nullptr) {
		p->flags |= PROJECTILEFLAG_LAUNCHING;
		p->nextsteppos = *target;
	}
}

// [SECTION] throwing

defaultobj *bgunCreateThrownProjectile2(chrdata *chr, gset *gset, coord *pos, RoomNum *rooms, Mtxf *mtx,
	coord *velocity)
{
	weapon *w = weaponFindById(gset->weaponnum);
	weaponfunc *func = w ? weaponGetFunction(gset, gset->weaponfunc) : nullptr;
	// The low byte of the type must say throw before the cast below, as other function types have
	// a different layout.
	if (!func || ((u32)func->type & 0xff) != INVENTORYFUNCTYPE_THROW) {
		return nullptr;
	}
	weaponfunc_throw *thr = (weaponfunc_throw *)func;
	// Mod graphs may replace the model and the activation time; the function's own values are
	// passed along as the fallback.
	const weapon_graph_held_function_t *held = bgunGetHeldGraph(gset);
	const weapon_graph_projectile_runtime_t *proj = bgunGetProjectileGraph(held);
	const weapon_graph_entity_runtime_t *ent = bgunGetEntityGraph(held);
	const s32 modelnum = bgunGetThrownModelnumFromGraph(held, proj, ent, thr->projectilemodelnum);
	const s32 activate = bgunGetActivationTimeFromGraph(held, proj, ent, thr->activatetime60);

	Mtxf spin;
	if (gset->weaponnum == WEAPON_COMBATKNIFE) {
		mtx4LoadIdentity(&spin);
		// The knife turns about its matrix's second row by 90 / 12.1 to 90 / 13.1 degrees, about
		// 7.4 to 6.9, so it tumbles evenly with slight variation. Other objects get a random
		// rotation.
		guRotateF(spin.m, 90.0f / (s_frac() + 12.1f), mtx->m[1][0], mtx->m[1][1], mtx->m[1][2]);
	} else {
		mtxLoadRandomRotation(&spin);
	}

	defaultobj *obj = nullptr;
	// A catalogue weapon deploys as a sentry just when its graph has both the transition to an
	// entity and an autogun; otherwise it becomes an ordinary thrown weapon.
	const bool sentry = gset->weaponnum == WEAPON_LAPTOPGUN ||
		(gset->weaponnum >= WEAPON_CATALOG_FIRST && proj && proj->has_transition_to_entity && ent && ent->has_autogun);
	if (sentry) {
		if (autogunobj *gun = laptopDeploy(modelnum, gset, chr)) {
			obj = &gun->base;
		}
	} else if (weaponobj *wo = weaponCreateProjectileFromGset(modelnum, gset, chr)) {
		wo->timer240 = s_timer240(activate);
		if (gset->weaponnum == WEAPON_GRENADE || gset->weaponnum == WEAPON_NBOMB) {
			propSetDangerous(wo->base.prop);
		}
		if (modelnum >= 275 && modelnum <= 278) {
			wo->base.flags3 |= 8;
		}
		bgunApplyEntityGraphToWeapon(wo, ent);
		obj = &wo->base;
	}
	if (!obj) {
		return nullptr;
	}

	bgun0f09ebcc(obj, pos, rooms, mtx, velocity, &spin, chr ? chr->prop : nullptr, pos);
	// The owner is stored twice: as a prop in the projectile, for which a null chr gives null, and
	// as an index in the object's bits, where it gives 0.
	s_setOwnerBits(obj, s_ownerIndex(chr));
	if (projectile *p = objGetProjectile(obj)) {
		p->flags |= PROJECTILEFLAG_FIRSTBOUNCEBOOST;
		// These defaults are set before the graph is applied, so whatever the graph sets is not
		// overwritten by them.
		p->unk08c = 0.1f;
		p->pickuptimer240 = 240;
		projectileApplyGraphRuntime(obj, proj);
		psCreate(nullptr, obj->prop, SFX_THROW, -1, -1, 0, 0, 0, nullptr, -1.0f, nullptr, -1, -1.0f, -1.0f, -1.0f);
	}
	return obj;
}

defaultobj *bgunCreateThrownProjectile(s32 handnum, gset *gset)
{
	if (g_NetMode == NETMODE_CLIENT) {
		return nullptr;
	}
	player *p = s_player();
	// Numbers 2 and 3 mean a gentle toss from hand 0 or 1: 3 becomes hand 1 with toss set.
	const bool toss = handnum >= 2;
	if (toss) {
		handnum -= 2;
	}
	handnum &= 1;
	hand *h = &p->hands[handnum];
	if (!p->prop) {
		return nullptr;
	}

	// The knife leaves blade first, edge down.
	Mtxf orient, tmp;
	mtx4LoadIdentity(&orient);
	if (gset->weaponnum == WEAPON_COMBATKNIFE) {
		Mtxf z, x;
		// The angles are radians, about 270 and 180 degrees.
		mtx4LoadZRotation(4.711639f, &z);
		mtx4LoadXRotation(3.1410925f, &x);
		mtx4MultMtx4(&x, &z, &orient);
	}
	Mtxf muzzle = h->muzzlemat;
	// Scales each row to length 1, because bgun0f09ebcc applies the model's own scale later and
	// the muzzle's would multiply with it. A row of length 0 is left alone to avoid dividing by
	// it.
	for (s32 r = 0; r < 3; r++) {
		const f32 len = sqrtf(muzzle.m[r][0] * muzzle.m[r][0] + muzzle.m[r][1] * muzzle.m[r][1] +
			muzzle.m[r][2] * muzzle.m[r][2]);
		if (len > 0.0f) {
			for (s32 c = 0; c < 3; c++) {
				muzzle.m[r][c] /= len;
			}
		}
	}
	// The position is passed separately as start, so the orientation must carry no translation.
	muzzle.m[3][0] = muzzle.m[3][1] = muzzle.m[3][2] = 0.0f;
	mtx4MultMtx4(&muzzle, &orient, &tmp);
	orient = tmp;

	// From the muzzle when the player's body does not block it, else from the player.
	coord start;
	RoomNum found[32];
	RoomNum rooms[8];
	// Filling with 0xff makes each room number -1, the end of a room list.
	memset(found, 0xff, sizeof(found));
	// The player's own perimeter is off during the test, so that it does not count as an obstacle
	// between body and muzzle. It has to come back on for either result, before anything else
	// tests collisions.
	playerSetPerimEnabled(p->prop, 0);
	const s32 clear = cdTestLos11(&p->prop->pos, p->prop->rooms, &h->muzzlepos, found, 63);
	playerSetPerimEnabled(p->prop, 1);
	if (clear) {
		start = h->muzzlepos;
		// The test has space for 32 rooms but an object takes 8: the first 7 are kept and the last
		// entry is the end mark.
		for (s32 i = 0; i < 8; i++) {
			rooms[i] = i < 7 ? found[i] : -1;
		}
	} else {
		start = p->prop->pos;
		memcpy(rooms, p->prop->rooms, sizeof(rooms));
	}

	coord dir = s_worldShotDir(handnum);
	coord vel;
	if (toss) {
		vel = {{{dir.x * TOSS_SPEED, dir.y * TOSS_SPEED, dir.z * TOSS_SPEED}}};
	} else {
		const weapon_graph_projectile_runtime_t *proj = bgunGetProjectileGraph(bgunGetHeldGraph(gset));
		if (gsetHasFunctionFlags(gset, FUNCFLAG_CALCTRAJECTORY) ||
			(proj && (proj->calculate_trajectory || proj->has_trajectory_correction))) {
			// The speed given here must equal the one that builds vel, since the computed arc is
			// right for that speed alone. For the same reason no extra lift is added on this path.
			s_correctTrajectory(handnum, &start, &dir, THROW_SPEED_AIMED, proj, THROW_LIMIT);
			vel = {{{dir.x * THROW_SPEED_AIMED, dir.y * THROW_SPEED_AIMED, dir.z * THROW_SPEED_AIMED}}};
		} else {
			// An uncorrected throw gets some lift: a level throw starts with 5 upwards, or about
			// 1.67 for these two grenades.
			const f32 up = gset->weaponnum == WEAPON_GRENADE || gset->weaponnum == WEAPON_NBOMB ? 1.6666666f : 5.0f;
			vel = {{{dir.x * THROW_SPEED, dir.y * THROW_SPEED + up, dir.z * THROW_SPEED}}};
		}
	}
	// The laptop gun is itself the object thrown, so the hand gives it up.
	if (gset->weaponnum == WEAPON_LAPTOPGUN) {
		bgunFreeWeapon(handnum);
	}
	// Added before the finite test, so a bad player position is caught along with a bad direction.
	s_addOwnMotion(p, &vel);
	if (!s_finite(vel) || !s_finite(start)) {
		sysLogPrintf(LOG_WARNING, "WPN: throw of weapon %d has no finite direction, refused", gset->weaponnum);
		return nullptr;
	}

	defaultobj *obj = bgunCreateThrownProjectile2(p->prop->chr, gset, &start, rooms, &orient, &vel);
	if (!obj) {
		return nullptr;
	}
	if (obj->type == OBJTYPE_WEAPON) {
		weaponobj *wo = (weaponobj *)obj;
		if (gset->weaponnum == WEAPON_GRENADE && gset->weaponfunc == 0) {
			// Held primed: the fuse has been burning.
			const s32 left = wo->timer240 - 4 * h->primetimer60;
			wo->timer240 = (s16)(left < 0 ? 0 : left);
			wo->gunsettings.weaponfunc = 0;
		}
	}
	if (projectile *pr = objGetProjectile(obj)) {
		pr->flags |= PROJECTILEFLAG_LAUNCHING;
		// Even when the throw starts at the player, the first step ends at the muzzle, so a wall
		// in between is met on the way.
		pr->nextsteppos = h->muzzlepos;
		// Runs after the graph has been applied in bgunCreateThrownProjectile2, so this value
		// wins. Fired projectiles put their reflect value in the same field.
		if (gset->weaponnum == WEAPON_GRENADE && gset->weaponfunc == 1) {
			pr->unk08c = 1.0f;
		}
		if (gset->weaponnum == WEAPON_COMBATKNIFE) {
			pr->flags |= PROJECTILEFLAG_FIRSTBOUNCEBOOST;
			pr->unk08c = 0.1f;
			pr->pickuptimer240 = 240;
			obj->hidden |= OBJHFLAG_KNIFE;
		}
	}
	// Comes last, so the messages describe the object with its final timer and flags.
	s_announce(obj);
	return obj;
}

// [SECTION] firing

void bgunCreateFiredProjectile(s32 handnum)
{
	if (g_NetMode == NETMODE_CLIENT) {
		return;
	}
	player *p = s_player();
	handnum &= 1;
	hand *h = &p->hands[handnum];
	// A copy, so the lookups below keep to one weapon and function even if the hand's own gset
	// changes.
	gset gs = h->gset;
	weaponfunc *func = gsetGetWeaponFunction(&gs);
	const weapon_graph_held_function_t *held = bgunGetHeldGraph(&gs);
	// Both parts of the type must match: the low byte 1 for shooting and 0x200 for a projectile.
	// bgunCreateHeldRocket tests the same two parts separately.
	if (!func || (bgunGetFunctionTypeFromGraph(func, held) & 0xffff) != 0x201 || !p->prop) {
		return;
	}
	weaponfunc_shootprojectile *sp = (weaponfunc_shootprojectile *)func;
	const weapon_graph_projectile_runtime_t *proj = bgunGetProjectileGraph(held);
	const u32 flags = bgunGetProjectileFlagsFromGraph(func->flags, held, proj);
	const s32 modelnum = bgunGetProjectileModelnumFromGraph(held, proj, sp->projectilemodelnum);
	const f32 scale = bgunGetProjectileScaleFromGraph(held, proj, sp->scale);
	const f32 speed = bgunGetProjectileSpeedFromGraph(held, proj, (f32)sp->speed);
	const s32 travel = bgunGetProjectileTravelFromGraph(held, proj, sp->traveldist);
	const s32 timer = bgunGetProjectileTimerFromGraph(held, proj, sp->timer60);
	const f32 reflect = bgunGetProjectileReflectFromGraph(held, proj, sp->reflectangle);
	const s32 sound = bgunGetProjectileSoundFromGraph(held, sp->soundnum);
	// Tested before any object is made or the held rocket touched, so a refusal leaves nothing to
	// undo.
	if (!isfinite(speed) || !isfinite(scale)) {
		sysLogPrintf(LOG_WARNING, "WPN: projectile of weapon %d has no finite speed or scale, refused", gs.weaponnum);
		return;
	}

	coord dir = s_worldShotDir(handnum);
	coord start = h->muzzlepos;
	if (gs.weaponnum == WEAPON_SLAYER && gs.weaponfunc == 1) {
		// The guided rocket starts clear of the launcher.
		start.x += dir.x * 50.0f;
		start.y += dir.y * 50.0f;
		start.z += dir.z * 50.0f;
	}
	// Converts speed per second into distance per 60th: a speed of 600 gives about 16.7. The
	// travel distance is scaled the same way but not divided, so 30 gives 50.
	const f32 speed60 = speed * UNIT_SCALE / 60.0f;
	const f32 lead = (f32)travel * UNIT_SCALE;
	if (gsetHasFunctionFlags(&gs, FUNCFLAG_CALCTRAJECTORY) || (flags & FUNCFLAG_CALCTRAJECTORY)) {
		s_correctTrajectory(handnum, &start, &dir, lead, proj, FIRE_LIMIT);
	}
	coord vel = {{{dir.x * speed60, dir.y * speed60, dir.z * speed60}}};
	// The first step covers the lead distance plus one frame of flight: a lead of 50 and a
	// velocity of 10 over 2 sixtieths make 70.
	coord disp = {{{dir.x * lead + vel.x * g_Vars.lvupdate60freal, dir.y * lead + vel.y * g_Vars.lvupdate60freal,
		dir.z * lead + vel.z * g_Vars.lvupdate60freal}}};
	// The player's motion goes into the first step but not into vel, so it shifts the launch
	// without changing the flight speed. A fly-by-wire rocket does not get it at all.
	if (!(flags & FUNCFLAG_FLYBYWIRE)) {
		s_addOwnMotion(p, &disp);
	}
	if (!s_finite(vel) || !s_finite(disp) || !s_finite(start)) {
		sysLogPrintf(LOG_WARNING, "WPN: projectile of weapon %d has no finite direction, refused", gs.weaponnum);
		return;
	}

	Mtxf orient = h->posmtx;
	orient.m[3][0] = orient.m[3][1] = orient.m[3][2] = 0.0f;
	Mtxf spin;
	mtx4LoadIdentity(&spin);

	// A rocket already shown in the launcher is the one that flies, so no second object is made.
	// Its held flags come off, and firedrocket tells bgunRender to drop the hand's pointer after
	// one last drawing.
	weaponobj *obj = h->rocket;
	if (obj) {
		h->firedrocket = 1;
		obj->base.flags2 &= ~OBJFLAG2_HELD;
		obj->base.flags &= ~OBJFLAG_HELD;
		if (flags & FUNCFLAG_HOMING) {
			obj->gunsettings.weaponnum = WEAPON_HOMINGROCKET;
		}
	} else {
		// A fresh projectile gets its homing identity through this gset; the held rocket above was
		// created as a plain rocket and has to be changed.
		gset made = bgunFiredProjectileGset(gs, (flags & FUNCFLAG_HOMING) != 0, 0);
		obj = weaponCreateProjectileFromGset(modelnum, &made, p->prop->chr);
	}
	if (!obj) {
		return;
	}

	defaultobj *base = &obj->base;
	bool fit = base->model && base->model->definition;
	if (fit) {
		// -1 means no timer and must not be multiplied into -4; 60 becomes 240.
		obj->timer240 = timer == -1 ? (s16)-1 : s_clamp16((s64)timer * 4);
		s_setOwnerBits(base, g_Vars.currentplayernum);
		coord target = {{{start.x + disp.x, start.y + disp.y, start.z + disp.z}}};
		bgun0f09ed2c(base, &target, &orient, &vel, &spin);
		// Placement reports nothing itself, so a missing projectile record is how its failure
		// shows.
		fit = objGetProjectile(base) != nullptr;
	}
	if (!fit) {
		// An object that cannot fly is dropped whole.
		obj->timer240 = -1;
		if (base->prop) {
			propFree(base->prop);
		}
		if (base->model) {
			modelmgrFreeModel(base->model);
		}
		base->prop = nullptr;
		base->model = nullptr;
		// The hand may still point at this very object, and bgunRender and bgunUpdateHeldRocket
		// would then use a freed one.
		if (h->rocket == obj) {
			h->rocket = nullptr;
		}
		return;
	}

	projectile *pr = objGetProjectile(base);
	// Lightweight takes precedence when both flags are set.
	if (flags & FUNCFLAG_LIGHTWEIGHT) {
		pr->flags |= PROJECTILEFLAG_LIGHTWEIGHT;
	} else if (flags & FUNCFLAG_POWERED) {
		pr->flags |= PROJECTILEFLAG_POWERED;
	}
	// Null when nothing is tracked, as after func0f0d7364.
	pr->targetprop = p->trackedprops[0].prop;
	// The object was already placed with the old model scale, so its rotation matrix must be
	// multiplied as well, or the new size would not show there.
	if (scale != 1.0f) {
		base->model->scale *= scale;
		for (s32 r = 0; r < 3; r++) {
			for (s32 c = 0; c < 3; c++) {
				base->realrot[r][c] *= scale;
			}
		}
	}
	pr->powerlimit240 = 1200;
	// Height and vertical speed are recorded before the first step below moves the object.
	pr->unk0a8 = base->prop->pos.y;
	pr->unk0ac = pr->speed.y;
	pr->unk010 = vel.x;
	pr->unk014 = vel.y;
	pr->unk018 = vel.z;
	pr->pickuptimer240 = 240;
	pr->unk08c = reflect;
	pr->unk098 = UNIT_SCALE * sp->unk50;
	projectileApplyGraphRuntime(base, proj);

	if (sound > 0) {
		psCreate(nullptr, base->prop, sound, -1, -1, 0, 0, 0, nullptr, -1.0f, nullptr, -1, -1.0f, -1.0f, -1.0f);
	}
	// The rocket is handed to the player's control before its first step is made.
	if (flags & FUNCFLAG_FLYBYWIRE) {
		playerLaunchSlayerRocket(obj);
	}
	// Makes the first step now, from the player to the target point, instead of leaving it to a
	// later tick. The announcement follows, so it sends the state after this step.
	if (pr->flags & PROJECTILEFLAG_LAUNCHING) {
		coord hitpos{}, hitnormal{};
		projectileLaunch(base, pr, &hitpos, &hitnormal);
	}
	s_announce(base);
}

// [SECTION] held rocket

void bgunCreateHeldRocket(s32 handnum, weaponfunc *func)
{
	player *p = s_player();
	hand *h = &p->hands[handnum & 1];
	// A hand holds at most one rocket: a repeated call changes nothing until the old one is fired
	// or freed. Functions that do not shoot projectiles are ignored.
	if (h->rocket || !func || ((u32)func->type & 0xff) != 1 || !((u32)func->type & 0x200)) {
		return;
	}
	// Cleared so that bgunRender keeps the new pointer and bgunUpdateHeldRocket moves the rocket
	// with the muzzle.
	h->firedrocket = 0;
	const weapon_graph_held_function_t *held = bgunGetHeldGraph(&h->gset);
	const weapon_graph_projectile_runtime_t *proj = bgunGetProjectileGraph(held);
	const s32 modelnum =
		bgunGetProjectileModelnumFromGraph(held, proj, ((weaponfunc_shootprojectile *)func)->projectilemodelnum);
	// Made as a plain rocket whatever the gun is; bgunCreateFiredProjectile turns it into a homing
	// one on firing if the flags ask for it.
	gset gs = {WEAPON_ROCKET, 0, 0, 0};
	weaponobj *rocket = weaponCreateProjectileFromGset(modelnum, &gs, p->prop ? p->prop->chr : nullptr);
	if (!rocket) {
		return;
	}
	h->rocket = rocket;
	rocket->timer240 = 1;
	projectileApplyGraphRuntime(&rocket->base, proj);
	// These two flags mark the rocket as held, and firing must clear both before it is launched.
	rocket->base.flags |= OBJFLAG_HELD;
	rocket->base.flags2 |= OBJFLAG2_HELD;
}

void bgunUpdateHeldRocket(s32 handnum)
{
	player *p = s_player();
	hand *h = &p->hands[handnum & 1];
	weaponobj *rocket = h->rocket;
	prop *rp = rocket ? rocket->base.prop : nullptr;
	if (!rp) {
		return;
	}
	model *mdl = rocket->base.model;
	// A fired rocket already has its own position in the world and must not be pulled back to the
	// muzzle. Its matrices are still filled below for the last drawing in the hand.
	if (!h->firedrocket && p->prop) {
		Mtxf m = h->posmtx;
		m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
		if (mdl) {
			mtx00015f4c(mdl->scale, &m);
		}
		func0f06a580(&rocket->base, &h->muzzlepos, &m, p->prop->rooms);
		// The placement used the player's rooms; the prop is taken out of them again, as the hand
		// draws this rocket, not the room.
		propDeregisterRooms(rp);
	}
	// A definition without nodes has no relations to place (the object tick skips it the same way).
	if (!mdl || !mdl->definition || !mdl->definition->rootnode) {
		return;
	}
	// At least one matrix is needed, since the first is written whatever the definition says.
	const s32 n = mdl->definition->nummatrices > 0 ? mdl->definition->nummatrices : 1;
	Mtxf *mats = (Mtxf *)gfxAllocate((u32)n * sizeof(Mtxf));
	if (!mats) {
		return;
	}
	mdl->matrices = mats;
	// A copy, because bgunRender converts the rocket's matrices in place and the hand's muzzle
	// matrix must stay usable.
	mats[0] = h->muzzlemat;
	modelUpdateRelationsQuick(mdl, mdl->definition->rootnode);
	rp->flags |= 0x42;
	// The view looks down negative z, so the sign is reversed: -120 gives a depth of 120.
	rp->z = -mats[0].m[3][2];
}

void bgunFreeHeldRocket(s32 handnum)
{
	hand *h = &s_player()->hands[handnum & 1];
	if (h->rocket) {
		// The pointer is cleared with the object, which also lets bgunCreateHeldRocket make a new
		// one.
		objFreePermanently(&h->rocket->base, 1);
		h->rocket = nullptr;
	}
}

} // extern "C"
