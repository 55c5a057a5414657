/*
 * Characters' shots: where a character's gun points, the aim pose that
 * bears it on the attack entity, whether a guard's bullet hits a player,
 * one shot of one hand, projectiles of projectile weapons and the fire
 * slots that keep each hand's muzzle sound and tracer.
 *
 * Guards (non-simulants) shooting at a player do not hit what the ray
 * meets: their rays pass players by, and a running accuracy sum decides
 * which shots inside the aim cone hit. Simulants hit whatever the ray meets,
 * players included, after their own spread.
 *
 * Collision types: the gun must be reachable from the body (0x82a, simulants
 * 0x82e: background, characters, doors, with filter 0x800, plus players for
 * simulants) and the shot examines every prop but players (0x83b, simulants
 * 0x83f).
 *
 * Index:
 *   [SECTION] aim angles and the hit cone
 *   [SECTION] aim solve
 *   [SECTION] accuracy
 *   [SECTION] gun position and fire slots
 *   [SECTION] one shot
 *   [SECTION] geometry helpers and the target ring
 */
#include <math.h>

#include "game/bgun.h"
#include "game/bgun_mem.h"
#include "game/bgun_shot.h"
#include "game/body.h"
#include "game/bot.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "game/chrdamage.h"
#include "game/chrmgr.h"
#include "game/debug.h"
#include "game/explosion.h"
#include "game/gunfx.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/projectile.h"
#include "game/sparks.h"
#include "game/wallhit.h"
#include "game/weaponobj.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"

/* Of libraries above the characters; a program without them shoots without these effects. */
extern "C" {
/* The smoke harness's (not every program has it). */
s32 smokeHarnessIsActive(void) __attribute__((weak));
/* The robot's arm-gun shots (its attack code). */
void chrTickRobotShots(chrdata *chr);
// A weak function that no linked library defines has a null address, so each of these optional
// calls must stay behind a test of its name.
void bgunCalculateBotShotSpread(coord *dir, s32 weaponnum, s32 funcnum, s32 burst, s32 crouchpos, s32 dual)
	__attribute__((weak));
s32 botactShootVazadiro(chrdata *chr, s32 flag, coord *vector, coord *origin) __attribute__((weak));
s32 botGuessCrouchPos(chrdata *chr) __attribute__((weak));
void objTakeGunfire(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum) __attribute__((weak));
void sparksCreate(s32 room, prop *prop, coord *pos, coord *dir, coord *normal, s32 typenum) __attribute__((weak));
s32 explosionCreateSimple(prop *prop, coord *pos, RoomNum *rooms, s16 type, s32 playernum) __attribute__((weak));
void bgunPlayPropHitSound(gset *gset, prop *prop, s32 texturenum) __attribute__((weak));
void bgunPlayBgHitSound(gset *gset, coord *pos, s32 texturenum, RoomNum *rooms) __attribute__((weak));
s32 bgunAllocateFireslot(void) __attribute__((weak));
void beamCreate(struct beam *beam, s32 weaponnum, coord *from, coord *to) __attribute__((weak));
s32 chrIsUsingPaintball(chrdata *chr) __attribute__((weak));
void weaponPlayWhooshSound(s32 weaponnum, prop *prop) __attribute__((weak));
void chrEmitSparks(chrdata *chr, prop *prop, s32 hitpart, coord *pos, coord *dir, chrdata *shooter)
	__attribute__((weak));
extern fireslot g_Fireslots[] __attribute__((weak));
weaponobj *weaponCreateProjectileFromGset(s32 modelnum, gset *gset, chrdata *chr) __attribute__((weak));
void bgun0f09ebcc(defaultobj *obj, coord *pos, RoomNum *rooms, Mtxf *mtx, coord *velocity, Mtxf *spin, prop *owner,
	coord *beampos) __attribute__((weak));
projectile *objGetProjectile(defaultobj *obj) __attribute__((weak));
void projectileApplyGraphRuntime(defaultobj *obj, const weapon_graph_projectile_runtime_t *runtime)
	__attribute__((weak));
}

namespace {

constexpr f32 TURN = 6.2831855f;
constexpr f32 HALF = 3.1415927f;
// Scales a weapon's speed and travel distance to world units wherever a projectile is launched.
constexpr f32 UNIT = 1.6666666f;
/* The simulants' attack actions (stand, kneel, strafe) share the attack record. */
constexpr s32 ACT_BOTATTACK_FIRST = 27, ACT_BOTATTACK_LAST = 29;
constexpr s32 FUNCTYPE_SHOOT = 1;
// The low byte is the function's class and the next byte its kind: 0x201 & 0xff is 1, so a
// projectile function also passes the FUNCTYPE_SHOOT test.
constexpr u32 FUNCTYPE_SHOOTPROJECTILE = 0x201;
constexpr u32 FUNCFLAG_POWERED = 0x8000000, FUNCFLAG_HOMING = 0x40000000, FUNCFLAG_FLYBYWIRE = 0x800;

// Brings an angle in radians into the range from 0 to TURN. fmodf keeps the sign of its input, so
// -0.5 stays -0.5 and needs a turn added, giving about 5.78. A non-finite angle becomes 0 so that
// it can't spread through the aim fields.
f32 s_wrap(f32 a)
{
	if (!isfinite(a)) {
		return 0;
	}
	a = fmodf(a, TURN);
	return a < 0 ? a + TURN : a;
}

bool s_botAction(s32 action)
{
	return action >= ACT_BOTATTACK_FIRST && action <= ACT_BOTATTACK_LAST;
}

/* The attack flags and entity an aim or a shot works with. */
void s_attackFlags(chrdata *chr, bool standrecord, u32 *flags, s32 *entity)
{
	*flags = 0x200;
	*entity = 0;
	// Simulants leave with the defaults, 0x200 and entity 0, even while their action uses the
	// attack record.
	if (chr->aibot) {
		return;
	}
	if (chr->actiontype == ACT_ATTACK || s_botAction(chr->actiontype)) {
		*flags = chr->act_attack.flags;
		*entity = chr->act_attack.entityid;
	} else if (standrecord && chr->actiontype == ACT_STAND) {
		*flags = chr->act_stand.flags;
		*entity = chr->act_stand.entityid;
	}
}

// Returns a pointer into the weapon object itself, so a write through it changes the held weapon.
// It is null for an empty hand or a held prop that is not a weapon.
gset *s_heldGset(chrdata *chr, s32 hand)
{
	prop *gun = chrGetHeldProp(chr, hand);
	if (!gun || gun->type != PROPTYPE_WEAPON || !gun->obj) {
		return nullptr;
	}
	return &((weaponobj *)gun->obj)->gunsettings;
}

// Dividing by 2^32 maps the 32-bit random value to the range 0 to 1.
f32 s_random01(void)
{
	return (f32)rngRandom() * (1.0f / 4294967296.0f);
}

// Gives the model's root node data as character info, so it must only be used on models whose root
// node is of that kind.
modelrwdata_chrinfo *s_rootInfo(model *m)
{
	if (!m || !m->definition || !m->definition->rootnode) {
		return nullptr;
	}
	return (modelrwdata_chrinfo *)modelGetNodeRwData(m, m->definition->rootnode);
}

// Decides in chrTickShoot between launching an object and tracing a ray. The listed weapons are
// settled by number, one of them only in its function 1; the rest count only if
// chrGsetCustomProjectileGraph finds a graph for them.
bool s_isProjectileWeapon(const gset &gs)
{
	switch (gs.weaponnum) {
	case WEAPON_ROCKETLAUNCHER:
	case WEAPON_SLAYER:
	case WEAPON_ROCKETLAUNCHER_34:
	case WEAPON_DEVASTATOR:
	case WEAPON_CROSSBOW:
		return true;
	case WEAPON_VUDAVARIRUD:
		return gs.weaponfunc == 1;
	default:
		return chrGsetCustomProjectileGraph((gset *)&gs) != nullptr;
	}
}

bool s_drawsTracer(s32 weaponnum)
{
	return (weaponnum >= 2 && weaponnum <= 18) || (weaponnum >= 20 && weaponnum <= 22) || weaponnum == 28
		|| weaponnum == 29;
}

// Gives -1 for guards, and for simulants outside a normal multiplayer game.
s32 s_mpIndex(chrdata *chr)
{
	return chr->aibot && g_Vars.normmplayerisrunning ? mpPlayerGetIndex(chr) : -1;
}

// An NPC's shot while the smoke harness runs.
void s_traceShot(chrdata *chr, s32 hand, const gset &gs, s32 incone, bool hit)
{
	if (smokeHarnessIsActive && smokeHarnessIsActive()) {
		sysLogPrintf(LOG_VERBOSE, "CHR.TRACE: smoke shot chr=%d hand=%d weapon=%d incone=%d hit=%d", chr->chrnum, hand,
			gs.weaponnum, incone, hit ? 1 : 0);
	}
}

} // namespace

extern "C" {

// [SECTION] aim angles and the hit cone

f32 chrGetAimAngle(chrdata *chr)
{
	// The result is the body's facing plus the current sideways twist of the back, so it already
	// contains aimsideback; func0f03e9f4 relies on that. Simulants stop here, without the
	// animation and player offsets.
	f32 angle = s_wrap(chrGetInverseTheta(chr) + chr->aimsideback);
	if (chr->aibot) {
		return angle;
	}
	if ((chr->actiontype == ACT_ATTACK || chr->actiontype == ACT_ATTACKROLL || s_botAction(chr->actiontype))
		&& chr->act_attack.animcfg) {
		const f32 offset = chr->act_attack.animcfg->unk0c;
		// A flipped animation mirrors its offset: with 0.5 it adds TURN - 0.5, which after the
		// final wrap equals turning by -0.5.
		angle += chr->act_attack.flip ? TURN - offset : offset;
	}
	if (chr->prop && chr->prop->type == PROPTYPE_PLAYER) {
		const s32 num = playermgrGetPlayerNumByProp(chr->prop);
		if (num >= 0 && num < MAX_PLAYERS && g_Vars.players[num]) {
			angle += g_Vars.players[num]->angleoffset;
		}
	}
	return s_wrap(angle);
}

// [SECTION] aim solve

// The pose the body takes eases towards the aim pose over aimendcount frames.
void chrUpdateAimProperties(chrdata *chr)
{
	// With less than two frames left the pose snaps to its end, which also covers a count that a
	// long frame has taken below zero.
	if (chr->aimendcount < 2) {
		chr->aimuplshoulder = chr->aimendlshoulder;
		chr->aimuprshoulder = chr->aimendrshoulder;
		chr->aimupback = chr->aimendback;
		chr->aimsideback = chr->aimendsideback;
		return;
	}
	// Dividing by the frames that remain, not by the original count, makes the steps equal: with
	// 10 left and 2 frames per update the fractions are 1/5, 1/4, 1/3, 1/2 and 1, each a fifth of
	// the original gap.
	f32 f = g_Vars.lvupdate60f / (f32)chr->aimendcount;
	if (f > 1) {
		f = 1;
	}
	chr->aimuplshoulder += (chr->aimendlshoulder - chr->aimuplshoulder) * f;
	chr->aimuprshoulder += (chr->aimendrshoulder - chr->aimuprshoulder) * f;
	chr->aimupback += (chr->aimendback - chr->aimupback) * f;
	chr->aimsideback += (chr->aimendsideback - chr->aimsideback) * f;
	chr->aimendcount = (s8)(chr->aimendcount - g_Vars.lvupdate60);
}

// Splits the pitch between shoulders and back. The shoulders take it up to the limits unk30 and
// unk34, and the back takes the excess: with unk30 at 0.5, a pitch of 0.8 gives shoulders 0.5 and
// back 0.3. An arm that isn't firing follows by the factor unk40 or unk44. Without a config the
// firing shoulder takes the whole pitch.
void chrCalculateAimEndProperties(chrdata *chr, attackanimconfig *cfg, s32 firingleft, s32 firingright, f32 shootrotx)
{
	f32 p = shootrotx, off = 0, back = 0;
	if (cfg) {
		if (p > cfg->unk30) {
			back = p - cfg->unk30;
			p = cfg->unk30;
		} else if (p < cfg->unk34) {
			back = p - cfg->unk34;
			p = cfg->unk34;
		}
		off = p > 0 ? p * cfg->unk40 : p * cfg->unk44;
	}
	chr->aimendback = back;
	if (firingright) {
		chr->aimendrshoulder = p;
		chr->aimendlshoulder = firingleft ? p : off;
	} else {
		// The left shoulder takes the pitch here whether or not firingleft is set.
		chr->aimendrshoulder = off;
		chr->aimendlshoulder = p;
	}
}

// Works out the pose that bears the gun on the attack entity and stores it in the aimend fields;
// chrUpdateAimProperties then moves the body there. Returns 0 when there is no character or prop,
// or when the needed yaw lies beyond the config's limits. In the latter case the clipped pose is
// still stored.
s32 func0f03e9f4(chrdata *chr, attackanimconfig *cfg, s32 firingleft, s32 firingright, f32 randomness)
{
	if (!chr || !chr->prop) {
		return 0;
	}
	u32 flags;
	s32 entity;
	s_attackFlags(chr, true, &flags, &entity);
	f32 shootrotx = 0, side = 0;
	// Flag 0x2 asks for a level gun with no twist, so the target is never looked up.
	if (flags & 0x2) {
		chrCalculateAimEndProperties(chr, cfg, firingleft, firingright, 0);
		chr->aimendsideback = 0;
		chr->aimendcount = 10;
		return 1;
	}

	prop *target = chrGetTargetProp(chr);
	const bool atplayer = (flags & 0x200) && target && target->type == PROPTYPE_PLAYER;
	coord from, to;
	f32 dx, dy, dz;
	if (atplayer) {
		from = chr->prop->pos;
		to = target->pos;
		dx = to.x - from.x;
		dy = to.y - from.y;
		dz = to.z - from.z;
		const s32 num = playermgrGetPlayerNumByProp(target);
		const player *pl = num >= 0 && num < MAX_PLAYERS ? g_Vars.players[num] : nullptr;
		// The height corrections below are fractions of the player's eye height, and randomness
		// scales only their random part: at 0 the aim height is fixed. Without a player record E
		// is 0 and those fractions vanish.
		const f32 E = pl ? pl->vv_eyeheight : 0;
		const f32 k = randomness;
		const f32 sq = dx * dx + dy * dy + dz * dz;
		if (chr->aibot) {
			// With randomness 1 this lowers the aim by 40 to 45 percent of the eye height, so 64
			// to 72 units for an eye height of 160.
			dy -= (0.4f + 0.05f * s_random01() * k) * E;
		} else if (chr->chrflags & 0x20) {
			// Squared distance: closer than 400 units.
			if (sq < 160000.0f) {
				if (from.y < to.y - 2 * E) {
					dy -= (0.55f + 0.1f * s_random01() * k) * E;
				} else if (from.y > to.y - 0.5f * E) {
					dy -= (0.15f + 0.1f * s_random01() * k) * E;
				} else {
					// Replaces the height difference instead of shifting it, so the gun points a
					// fixed 40 units up, or up to 44 with randomness 1.
					dy = (1 + 0.1f * s_random01() * k) * 40.0f;
				}
			} else {
				dy += (0.025f - 0.05f * s_random01() * k) * E;
			}
		} else if (sq > 1000000.0f) {
			// Beyond 1000 units about one aim in three goes slightly high, by 5 to 15 percent of
			// the eye height at randomness 1; the others go low by 5 to 60 percent.
			if (rngRandom() % 3 == 0) {
				dy += (0.05f + 0.1f * s_random01() * k) * E;
			} else {
				dy -= (0.05f + 0.55f * s_random01() * k) * E;
			}
		} else if (from.y < to.y - E) {
			dy -= (0.55f + 0.1f * s_random01() * k) * E;
		} else if (from.y > to.y - 0.5f * E) {
			dy -= (0.15f + 0.1f * s_random01() * k) * E;
		} else {
			// When the two stand at similar heights the real difference is dropped and the gun
			// stays nearly level, within 5 percent of the eye height at randomness 1.
			dy = (0.1f * s_random01() * k - 0.05f) * E;
		}
	} else {
		from = chr->prop->pos;
		// The model's root position, where there is a model, replaces the prop's position as the
		// start of the aim line.
		if (chr->model) {
			modelGetRootPosition(chr->model, &from);
		}
		RoomNum rooms[8];
		chrGetAttackEntityPos(chr, flags, entity, &to, rooms);
		dx = to.x - from.x;
		dy = to.y - from.y;
		dz = to.z - from.z;
	}

	// Flag 0x100 keeps the pitch at zero while the yaw below is still solved.
	if (!(flags & 0x100)) {
		shootrotx = atan2f(dy, sqrtf(dx * dx + dz * dz));
		if (shootrotx >= HALF) {
			shootrotx -= TURN;
		}
	}

	// A simulant never turns its gun off its facing: its aim error lives in the facing and would be undone here.
	bool hold = !chr->aibot;
	// A guard aiming at its target twists towards it only with a clear line to it; flag 0x40
	// waives that test. Without the twist, side stays 0 and the result is still 1.
	if (hold && (flags & 0x200) && !(flags & 0x40)) {
		hold = chrHasLosToTarget(chr) != 0;
	}
	s32 ok = 1;
	if (hold) {
		// One player in the game: the yaw is taken from where the muzzle's line crosses the body's lateral axis,
		// so a gun held off-centre still bears on the target.
		coord origin = chr->prop->pos;
		if ((flags & 0x200) && target && playerGetCount() == 1 && dx * dx + dy * dy + dz * dz < 1000000.0f) {
			coord muzzle;
			// Hand 0 is the right one. If the muzzle position isn't available, the yaw is taken
			// from the body's own position.
			if (chrGetGunPos(chr, firingright ? 0 : 1, &muzzle)) {
				const f32 aim = chrGetAimAngle(chr);
				coord along = {{{sinf(aim), 0, cosf(aim)}}};
				coord a = chr->prop->pos;
				// The offset (dz, -dx) is the ground direction to the target turned by a quarter:
				// for a target at dx 0, dz 100 the second point lies 100 units along x. Where the
				// muzzle's line crosses this axis becomes the new origin.
				coord b = {{{a.x + dz, a.y, a.z - dx}}};
				func0f02e3dc(&a, &b, &muzzle, &along, &origin);
				dx = to.x - origin.x;
				dz = to.z - origin.z;
			}
		}
		f32 f = atan2f(dx, dz) - chrGetAimAngle(chr);
		if (f < 0) {
			f += TURN;
		}
		if (modelrwdata_chrinfo *root = s_rootInfo(chr->model)) {
			if (root->unk5c > 0) {
				f = s_wrap(f - root->unk5c * root->unk58);
			}
		}
		// Guards sway across a player target on a sine of 60 frames. The peak is half of
		// chrGetAimLimitAngle, the same function that sets the cone in chrCalculateHit. Adding
		// chrnum shifts the phase, so guards with different numbers need not swing together:
		// number 15 is at its peak when number 0 is at the centre.
		if (!chr->aibot && (flags & 0x200) && !(flags & 0x60) && atplayer) {
			const f32 sq = dx * dx + dy * dy + dz * dz;
			const f32 speed = chr->model && chr->model->anim ? chr->model->anim->playspeed : 1.0f;
			const s32 phase = ((s32)((f32)g_Vars.lvframe60 * speed) + chr->chrnum) % 60;
			f = s_wrap(f + chrGetAimLimitAngle(sq) * 0.5f * sinf(TURN / 60.0f * (f32)(phase < 0 ? phase + 60 : phase)));
		}
		// The error f was measured from an aim angle that already holds the current twist, so that
		// twist is added back to get an absolute one: 0.2 now and 0.1 still missing gives 0.3.
		// Before that, f is moved into the range from -HALF to HALF so the body twists the short
		// way.
		side = (f >= HALF ? f - TURN : f) + chr->aimsideback;
		if (cfg) {
			f32 hi = cfg->unk38, lo = cfg->unk3c;
			// A flipped animation swaps and negates its limits: from -0.4 to 1.0 becomes -1.0 to
			// 0.4.
			if (chr->actiontype == ACT_ATTACK && chr->act_attack.flip) {
				hi = -cfg->unk3c;
				lo = -cfg->unk38;
			}
			if (side > hi) {
				side = hi;
				ok = 0;
			} else if (side < lo) {
				side = lo;
				ok = 0;
			}
		}
	}
	chrCalculateAimEndProperties(chr, cfg, firingleft, firingright, shootrotx);
	chr->aimendsideback = side;
	// Restarts the easing, so the new pose is reached ten frames from now unless it is solved
	// again before that.
	chr->aimendcount = 10;
	return ok;
}

// [SECTION] accuracy

void chrCalculateHit(chrdata *chr, s32 *angleok, s32 *hit, gset *gs)
{
	*angleok = 0;
	*hit = 0;
	// Both results are already zero here, so each early return counts as a shot outside the cone.
	// The sum in shotvareksum stays as it was on those paths.
	prop *target = chrGetTargetProp(chr);
	if (!target || !chr->prop) {
		return;
	}
	const f32 dx = target->pos.x - chr->prop->pos.x, dz = target->pos.z - chr->prop->pos.z;
	const f32 sq = coordGetSquaredDistanceToCoord(&target->pos, &chr->prop->pos);
	f32 bearing = atan2f(dx, dz) - chrGetAimAngle(chr);
	// The bearing must lie between -HALF and HALF before the limits are compared, or a target
	// slightly to one side would read as almost a full turn away.
	bearing = s_wrap(bearing);
	if (bearing > HALF) {
		bearing -= TURN;
	}
	const f32 limit = chrGetAimLimitAngle(sq);
	if (bearing < -limit || bearing > limit) {
		return;
	}
	*angleok = 1;

	// Up to this distance a shot keeps its full accuracy of 0.16; beyond it accuracy falls in
	// inverse proportion. With a taper of 300, a target 600 units away gives 0.08.
	f32 taper = 300;
	if (gs->weaponnum == WEAPON_RADUVU2_SCOPE || gs->weaponnum == WEAPON_DORAVE4) {
		taper = 600;
	} else if (gs->weaponnum == WEAPON_SNIPERRIFLE || gs->weaponnum == WEAPON_VAZADIRO) {
		taper = 1200;
	}
	f32 a = 0.16f;
	const f32 dist = sqrtf(sq);
	if (dist > taper) {
		a *= taper / dist;
	}
	// A rating of 5 multiplies by 1.5, -50 halves, and -100 or less leaves nothing.
	const s32 r = chr->accuracyrating;
	if (r > 0) {
		a *= 1 + (f32)r / 10.0f;
	} else if (r < -99) {
		a = 0;
	} else if (r < 0) {
		a *= (f32)(r + 100) / 100.0f;
	}
	// Mode graphs come from mods: above 10 the factor 9 / (10.001 - m) would turn infinite or negative.
	f32 m = qvmodeGetEnemyAccuracy();
	// Written as a negated comparison so that a NaN, which fails every comparison, is also
	// replaced by 10.
	if (!(m <= 10.0f)) {
		m = 10.0f;
	}
	// Below 1 the mode's value scales directly. Above 1 the curve starts at almost exactly 1 and
	// steepens: 5.5 gives 9 / 4.501, about double.
	a = m <= 1 ? a * m : a * 9.0f / (10.001f - m);
	a *= g_EnemyAccuracyScale;
	// Weapons without a tick rate shoot once per call of chrTickShoot, and each such shot counts
	// double. A shotgun's doubling comes on top of this one if both apply.
	if (weaponGetNumTicksPerShot(gs->weaponnum, gs->weaponfunc) <= 0) {
		a *= 2;
	}
	if (gs->weaponnum == WEAPON_SHOTGUN) {
		a *= 2;
	}
	// Hits come from a running sum and not from a die roll: at 0.16 per shot the sum is 0.96 after
	// six shots and 1.12 after seven, so the seventh hits.
	chr->shotvareksum += a;
	if (chr->hidden & 0x8000) {
		// Lifts the sum past 1 by itself, so the shot hits even when the accuracy came out as
		// zero.
		chr->shotvareksum += 1.1f;
	}
	if (chr->shotvareksum >= 1.0f) {
		*hit = 1;
		// The excess over 1 is dropped, not carried into the next count.
		chr->shotvareksum = 0;
	}
}

// [SECTION] gun position and fire slots

s32 chrGetGunPos(chrdata *chr, s32 hand, coord *pos)
{
	// Gives the muzzle's world position, or returns 0 and leaves pos untouched. It reads the
	// matrices of the model as drawn, which is why both the character and the gun must be on
	// screen. Callers need a fallback for a return of 0.
	prop *gun = chrGetHeldProp(chr, hand);
	if (!gun || !chr->prop || !(chr->prop->flags & PROPFLAG_ONSCREEN) || !(gun->flags & PROPFLAG_ONSCREEN)
		|| !gun->obj) {
		return 0;
	}
	model *m = gun->obj->model;
	if (!m || !m->definition || !m->matrices) {
		return 0;
	}
	coord local = {};
	modelnode *node = modelGetPart(m->definition, 0);
	// A gunfire node carries its own muzzle offset. Other nodes use their origin, as local stays
	// zero, and part 1 is tried only when part 0 doesn't exist.
	if (node && node->rodata && (node->type & 0xff) == MODELNODETYPE_CHRGUNFIRE) {
		local = node->rodata->chrgunfire.pos;
	} else if (!node) {
		node = modelGetPart(m->definition, 1);
	}
	Mtxf *mtx = node ? modelFindNodeMtx(m, node, 0) : nullptr;
	if (!mtx) {
		return 0;
	}
	coord cam;
	// The node's matrix leads to camera space, so the point still has to be converted to world
	// space.
	mtx4TransformVec(mtx, &local, &cam);
	camPointToWorld(&cam, pos);
	return 1;
}

// Plays the shot's sound and starts its tracer through a slot that the hand keeps from shot to
// shot. from and to are used only for the tracer.
void chrUpdateFireslot(chrdata *chr, s32 hand, s32 withsound, s32 withbeam, coord *from, coord *to)
{
	gset *gs = s_heldGset(chr, hand);
	if (!gs || hand < 0 || hand > 1 || !bgunAllocateFireslot || !g_Fireslots) {
		return;
	}
	// A negative index means the hand has no slot yet. Allocation can also leave it negative, so
	// the range is tested again before it indexes g_Fireslots.
	if (chr->fireslots[hand] < 0) {
		chr->fireslots[hand] = (s8)bgunAllocateFireslot();
	}
	if (chr->fireslots[hand] < 0 || chr->fireslots[hand] >= BGUN_MAX_FIRESLOTS) {
		return;
	}
	fireslot *slot = &g_Fireslots[chr->fireslots[hand]];
	if (withsound) {
		// The weapon graph's duration comes before the built-in one, as for the player's guns.
		const s32 duration = gsetGetFireslotDuration(gs);
		// A duration of 0 sounds on every shot. Otherwise the sound restarts only after the last
		// one's end: begun at frame 100 with duration 30, it can start again from frame 131. Bit
		// 0x20, which func0f041a74 clears on each run, also keeps the second hand from starting a
		// timed sound in the same run.
		if (duration == 0 || (!(chr->hidden2 & 0x20) && g_Vars.lvframe60 > slot->endlvframe)) {
			const s32 sound = gsetGetSingleShootSound(gs);
			if (sound > 0 && chr->prop) {
				psCreate(nullptr, chr->prop, sound, -1, -1, 0x400, 4, 17, nullptr, -1.0f, nullptr, -1, -1.0f, -1.0f,
					-1.0f);
			}
			slot->endlvframe = g_Vars.lvframe60 + duration;
			chr->hidden2 |= 0x20;
		}
	}
	if (withbeam && beamCreate) {
		beamCreate(&slot->beam, gs->weaponnum, from, to);
	}
}

const weapon_graph_projectile_runtime_t *chrGsetCustomProjectileGraph(gset *gs)
{
	// Weapon numbers below the catalog's first have no custom graph, and the null result sends
	// them to the ray trace unless s_isProjectileWeapon lists them.
	if (!gs || gs->weaponnum < WEAPON_CATALOG_FIRST) {
		return nullptr;
	}
	return bgunGetProjectileGraph(bgunGetHeldGraph(gs));
}

} // extern "C"

namespace {

/* Launches the projectile of a projectile weapon; false when none was made. */
bool s_launch(chrdata *chr, gset gs, const coord &gunpos, RoomNum *gunrooms, coord dir, prop *target)
{
	// Creates the projectile, places it ahead of the muzzle and sets its motion, flags and target.
	// gs and dir are copies, so the corrected direction doesn't reach the caller's.
	if (!weaponCreateProjectileFromGset || !bgun0f09ebcc || !objGetProjectile) {
		return false;
	}
	weaponfunc *func = gsetGetWeaponFunction(&gs);
	if (!func || (func->type & 0xff) != FUNCTYPE_SHOOT) {
		return false;
	}
	const weapon_graph_held_function_t *held = bgunGetHeldGraph(&gs);
	const weapon_graph_projectile_runtime_t *proj = bgunGetProjectileGraph(held);
	// The cast is valid only for functions of the projectile kind. For others sp stays null and
	// the graph lookups get neutral defaults, such as model -1 and speed 0.
	const weaponfunc_shootprojectile *sp =
		(bgunGetFunctionTypeFromGraph(func, held) & 0xffff) == FUNCTYPE_SHOOTPROJECTILE ? (const weaponfunc_shootprojectile *)func : nullptr;
	const u32 flags = bgunGetProjectileFlagsFromGraph(func->flags, held, proj);
	const s32 modelnum = bgunGetProjectileModelnumFromGraph(held, proj, sp ? sp->projectilemodelnum : -1);
	const f32 speed = bgunGetProjectileSpeedFromGraph(held, proj, sp ? (f32)sp->speed : 0);
	const s32 travel = bgunGetProjectileTravelFromGraph(held, proj, sp ? sp->traveldist : 0);
	const s32 timer = bgunGetProjectileTimerFromGraph(held, proj, sp ? sp->timer60 : -1);
	const f32 reflect = bgunGetProjectileReflectFromGraph(held, proj, sp ? sp->reflectangle : 0);
	const s32 sound = bgunGetProjectileSoundFromGraph(held, sp ? sp->soundnum : 0);
	// Speed feeds the velocity and the start position, so a non-finite one must stop the launch
	// before anything is created.
	if (!isfinite(speed)) {
		return false;
	}

	// Characters fire rockets from the second rocket launcher too.
	gset made = bgunFiredProjectileGset(gs, (flags & FUNCFLAG_HOMING) != 0, 1);

	// A simulant with its target in a 30-degree cone leads rockets at the feet and lobs grenades and bolts.
	if (chr->aibot && target && chr->prop) {
		coord aim = target->pos;
		const bool ischr = target->chr != nullptr;
		const f32 dx = aim.x - gunpos.x, dy = aim.y - gunpos.y, dz = aim.z - gunpos.z;
		const f32 len = sqrtf(dx * dx + dy * dy + dz * dz);
		// The dot product over the distance is the cosine of the angle off the aim, and 0.866 is
		// the cosine of 30 degrees. A target outside the cone leaves dir alone.
		if (len > 0 && (dx * dir.x + dy * dir.y + dz * dir.z) / len > 0.8660254f) {
			const bool rocket = made.weaponnum == WEAPON_ROCKET || made.weaponnum == WEAPON_HOMINGROCKET;
			if (rocket && ischr) {
				// The ground height under the target replaces its own, and the direction is made
				// unit length again, because the velocity below assumes that.
				aim.y = target->chr->manground;
				coord d = {{{aim.x - gunpos.x, aim.y - gunpos.y, aim.z - gunpos.z}}};
				const f32 l = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
				if (l > 0) {
					dir = {{{d.x / l, d.y / l, d.z / l}}};
				}
			} else if (gs.weaponnum == WEAPON_DEVASTATOR || gs.weaponnum == WEAPON_VUDAVARIRUD
				|| gs.weaponnum == WEAPON_CROSSBOW) {
				// Devastator shots of function 0 and both functions of the Vudavarirud aim at a
				// character's feet. The other lobbed shots aim 25 units below a player's position,
				// and at the plain position of anything else.
				const bool feet = (gs.weaponnum == WEAPON_DEVASTATOR && gs.weaponfunc == 0)
					|| gs.weaponnum == WEAPON_VUDAVARIRUD;
				if (feet && ischr) {
					aim.y = target->chr->manground;
				} else if (target->type == PROPTYPE_PLAYER) {
					aim.y -= 25.0f;
				}
				coord from = gunpos, out;
				chrCalculateTrajectory(&from, speed, &aim, &out);
				// Keeps the original aim if the arc has no usable solution.
				if (isfinite(out.x) && isfinite(out.y) && isfinite(out.z)) {
					dir = out;
				}
			}
		}
	}

	weaponobj *obj = weaponCreateProjectileFromGset(modelnum, &made, chr);
	if (!obj || !obj->base.prop) {
		return false;
	}
	// Rounding can push dir.y just past 1, where asinf would return NaN.
	const f32 yaw = atan2f(dir.x, dir.z), pitch = asinf(dir.y < -1 ? -1 : dir.y > 1 ? 1 : dir.y);
	Mtxf rx, ry, rot, spin;
	mtx4LoadXRotation(-pitch, &rx);
	mtx4LoadYRotation(yaw, &ry);
	// The pitch must apply before the yaw so that the model tilts about its own sideways axis.
	mtx4MultMtx4(&ry, &rx, &rot);
	mtx4LoadIdentity(&spin);
	// Velocity is per 60th of a second: a speed of 3000 gives 3000 * 1.6667 / 60, about 83 units.
	const f32 speed60 = speed * UNIT / 60.0f;
	coord vel = {{{dir.x * speed60, dir.y * speed60, dir.z * speed60}}};
	coord start = gunpos;
	const f32 lead = (f32)travel * UNIT;
	// The projectile starts one update's motion ahead, plus its travel distance: a travel of 30
	// adds 50 units along the aim.
	start.x += vel.x * g_Vars.lvupdate60freal + dir.x * lead;
	start.y += vel.y * g_Vars.lvupdate60freal + dir.y * lead;
	start.z += vel.z * g_Vars.lvupdate60freal + dir.z * lead;
	// Converts 60ths to 240ths and caps the result to fit 16 bits: 8192 would give 32768 and is
	// held at 32767. The value -1 passes through unscaled.
	obj->timer240 = timer == -1 ? (s16)-1 : (s16)(timer * 4 > 32767 ? 32767 : timer * 4);
	bgun0f09ebcc(&obj->base, &start, gunrooms, &rot, &vel, &spin, chr->prop, nullptr);
	projectile *pr = objGetProjectile(&obj->base);
	if (!pr) {
		return false;
	}
	if (flags & FUNCFLAG_POWERED) {
		pr->flags |= 0x8000000;
	}
	if (flags & FUNCFLAG_HOMING) {
		pr->flags |= 0x40000000;
	}
	if (flags & FUNCFLAG_FLYBYWIRE) {
		pr->flags |= 0x800;
	}
	pr->unk010 = vel.x;
	pr->unk014 = vel.y;
	pr->unk018 = vel.z;
	pr->pickuptimer240 = 240;
	pr->unk08c = reflect;
	pr->targetprop = target;
	if (projectileApplyGraphRuntime) {
		// Runs after the fields above are filled in, so they can't overwrite what the graph sets.
		projectileApplyGraphRuntime(&obj->base, proj);
	}
	if (sound > 0) {
		psCreate(nullptr, obj->base.prop, sound, -1, -1, 0, 0, 0, nullptr, -1.0f, nullptr, -1, -1.0f, -1.0f, -1.0f);
	}
	return true;
}

/* Damage of a ray's hit on a character: the sound, a shield's own hit part and side, sparks, the damage. */
void s_hitChr(chrdata *shooter, chrdata *victim, prop *victimprop, gset *gs, coord *pos, coord *dir, bool sparks)
{
	// Deals a ray's damage to a character. Hit part 200 is the default, and only a shield hit
	// replaces it. With sparks false, as for a guard's accuracy hit on a player, 200 is passed to
	// the damage call even if the shield gave another part.
	const f32 damage = gsetGetDamage(gs);
	modelnode *node = nullptr;
	model *hitmodel = nullptr;
	s32 side = -1, hitpart = 200;
	if (bgunPlayPropHitSound) {
		bgunPlayPropHitSound(gs, victimprop, -1);
	}
	if (victim->model && victim->cshield > 0) {
		chrCalculateShieldHit(victim, pos, dir, &node, &hitpart, &hitmodel, &side);
	}
	if (sparks && chrEmitSparks) {
		chrEmitSparks(victim, victimprop, hitpart, pos, dir, shooter);
	}
	func0f0341dc(victim, damage, dir, gs, shooter->prop, sparks ? hitpart : 200, victimprop, node, hitmodel, side,
		nullptr);
}

} // namespace

extern "C" {

// [SECTION] one shot

void chrTickShoot(chrdata *chr, s32 hand)
{
	// Fires one shot from one hand: rate check, muzzle position, direction, trace, then either a
	// launch or the ray's damage, and last the sound, tracer and ammo. An early return after the
	// rate check still uses up the tick count.
	if (!chr || !chr->prop || hand < 0 || hand > 1) {
		return;
	}
	gset *held = s_heldGset(chr, hand);
	if (!held) {
		return;
	}
	// A copy, so the charge stored in it further down stays with this shot and doesn't alter the
	// held weapon.
	gset gs = *held;
	aibot *bot = chr->aibot;
	u32 flags;
	s32 entity;
	s_attackFlags(chr, false, &flags, &entity);
	const bool attackrecord = chr->actiontype == ACT_ATTACK || chr->actiontype == ACT_ATTACKROLL
		|| s_botAction(chr->actiontype);

	// Rate: automatic weapons shoot every n frames, alternating tracers; others on every call.
	bool tracer = true;
	s32 ticks = weaponGetNumTicksPerShot(gs.weaponnum, gs.weaponfunc);
	if (ticks > 0) {
		if (bot && gs.weaponnum == WEAPON_REAPER && gs.weaponfunc == 0) {
			// Spin-up: at speed 90 the weapon's own rate applies, while at 0 the wait is six times
			// as long, so 4 ticks become 24.
			ticks = (s32)((f32)ticks * (1.0f + (f32)(90 - bot->reaperspeed[hand]) / 18.0f));
		}
		const s32 count = chr->firecount[hand] + g_Vars.lvupdate60;
		chr->firecount[hand] = (u8)(count > 255 ? 255 : count);
		// Compares the uncapped count. With 3 ticks per shot and 2 frames per update, the first
		// call waits at 2 and the second fires at 4; the leftover tick is dropped.
		if (count < ticks) {
			chrSetFiring(chr, hand, 0);
			return;
		}
		chr->firecount[hand] = 0;
		// Each hand flips its own bit per shot, so two guns alternate their tracers independently.
		chr->unk32c_12 ^= 1u << hand;
		tracer = (chr->unk32c_12 & (1u << hand)) != 0 || gs.weaponnum == WEAPON_LASER;
		if (chr->actiontype == ACT_ATTACK && chr->model && modelGetAnimNum(chr->model) == ANIM_SNIPING_ONGROUND) {
			chr->act_attack.numshots++;
		}
	}

	// Origin: the muzzle when it is drawn, else beside the chest; the gun must not poke through a wall.
	const f32 yaw = chrGetAimAngle(chr), pitch = chrGetPitchAngle(chr);
	coord gunpos;
	if (!chrGetGunPos(chr, hand, &gunpos)) {
		const f32 off = hand == 0 ? -10.0f : 10.0f;
		gunpos = chr->prop->pos;
		gunpos.y += 30.0f;
		gunpos.x += cosf(yaw) * off;
		gunpos.z += -sinf(yaw) * off;
	}
	RoomNum gunrooms[8] = {-1};
	// The character's own collision shape would block a line starting inside it, so it is off for
	// the test. It must be on again before the function can return.
	chrSetPerimEnabled(chr, 0);
	const s32 reach = cdTestLos10(&chr->prop->pos, chr->prop->rooms, &gunpos, gunrooms, bot ? 0x82e : 0x82a,
		GEOFLAG_BLOCKSHOTS);
	chrSetPerimEnabled(chr, 1);
	if (!reach) {
		chrSetFiring(chr, hand, 0);
		return;
	}

	// Direction: straight at a distant eyespy, else along the aim, plus a simulant's spread.
	prop *target = chrGetTargetProp(chr);
	chrdata *tchr = target ? target->chr : nullptr;
	const bool eyespy = tchr && tchr->race == RACE_EYESPY;
	coord dir = {{{sinf(yaw) * cosf(pitch), sinf(pitch), cosf(yaw) * cosf(pitch)}}};
	if (eyespy && coordGetSquaredDistanceToCoord(&target->pos, &gunpos) > 150.0f * 150.0f) {
		const f32 l = sqrtf(coordGetSquaredDistanceToCoord(&target->pos, &gunpos));
		dir = {{{(target->pos.x - gunpos.x) / l, (target->pos.y - gunpos.y) / l, (target->pos.z - gunpos.z) / l}}};
		chrSetPerimEnabled(tchr, 1);
	} else if (bot && bgunCalculateBotShotSpread) {
		const s32 crouch = botGuessCrouchPos ? botGuessCrouchPos(chr) : 2;
		// The spread is applied to dir in place; the last argument tells whether a gun is held in
		// the left hand.
		bgunCalculateBotShotSpread(&dir, gs.weaponnum, gs.weaponfunc, bot->burstsdone[hand], crouch,
			chrGetHeldProp(chr, 1) != nullptr);
	}
	if (bot && gs.weaponnum == WEAPON_VAZADIRO && !bot->targetinsight && botactShootVazadiro) {
		botactShootVazadiro(chr, 0, &dir, &gunpos);
	}

	// Trace.
	coord end = {{{gunpos.x + dir.x * 65536.0f, gunpos.y + dir.y * 65536.0f, gunpos.z + dir.z * 65536.0f}}};
	// Starting from the far end makes a shot that meets nothing draw its tracer along the whole
	// 65536 units.
	coord hitpos = end;
	prop *obstacle = nullptr;
	bool hitsomething = false;
	chrSetPerimEnabled(chr, 0);
	if (bot) {
		g_Vars.useperimshoot = 1;
	}
	if (!cdExamLos08(&gunpos, gunrooms, &end, bot ? 0x83f : 0x83b, GEOFLAG_BLOCKSHOTS)) {
		// Position and obstacle come from the collision code's record of the last test, so they
		// are read before any other collision call.
		cdGetPos(&hitpos, __LINE__, __FILE__);
		obstacle = cdGetObstacleProp();
		hitsomething = true;
	}
	// Reset for guards and simulants alike, so the setting doesn't leak into later collision
	// tests.
	g_Vars.useperimshoot = 0;
	chrSetPerimEnabled(chr, 1);
	bool redirected = false;
	// An eyespy that the ray missed is still hit in 49 of 100 cases, for values 51 to 99, provided
	// nothing else was in the way. redirected then lets the hit do damage whatever the shooter's
	// flags are.
	if (eyespy && !hitsomething && rngRandom() % 100 > 50) {
		obstacle = target;
		hitpos = target->pos;
		hitsomething = redirected = true;
	}

	bool launched = false;
	bool playerhit = false;
	bool traced = false;
	s32 incone = 0;
	if (s_isProjectileWeapon(gs)) {
		// Guards hold their fire when the ray ends within 400 units. Simulants launch regardless.
		if (!bot && hitsomething && coordGetSquaredDistanceToCoord(&hitpos, &gunpos) <= 160000.0f) {
			chrSetFiring(chr, hand, 0);
			return;
		}
		s_launch(chr, gs, gunpos, gunrooms, dir, target);
		launched = true;
		tracer = false;
	} else {
		if (bot && gs.weaponnum == WEAPON_VERAVO && gs.weaponfunc == 1) {
			const f32 charge = 10.0f * bot->veravocharge[hand];
			// The charge is scaled by ten and clamped to a byte: 12.5 becomes 125, and 25.5 or
			// more becomes 255.
			gs.unk063a = (u8)(charge < 0 ? 0 : charge > 255 ? 255 : charge);
			bot->veravocharge[hand] = 0;
		}
		if (!bot && (flags & 0x200) && target && target->type == PROPTYPE_PLAYER && tchr
			&& chrHasLosToAttackTarget(chr, &gunpos, gunrooms, 1) && chrCompareTeams(chr, tchr, 2)) {
			const f32 reach2 = coordGetSquaredDistanceToCoord(&hitpos, &gunpos);
			const f32 tdist = sqrtf(coordGetSquaredDistanceToCoord(&target->pos, &gunpos));
			// The ray ignored players, so the obstacle's distance decides: for a target 500 units
			// away, one at 480 blocks the shot and one at 490 doesn't. A blocked shot never
			// reaches chrCalculateHit and so adds nothing to the accuracy sum.
			if (!hitsomething || sqrtf(reach2) >= tdist - 15.0f) {
				s32 angleok, hit;
				chrCalculateHit(chr, &angleok, &hit, &gs);
				incone = angleok;
				if (angleok && attackrecord) {
					chr->act_attack.lastontarget60 = g_Vars.lvframe60;
				}
				if (hit) {
					// The shot's line comes before the damage it does, so a log reads shot, then hit.
					s_traceShot(chr, hand, gs, incone, true);
					traced = true;
					hitpos = target->pos;
					// Moves the hit 2 to 11 units above or below the player's position.
					const f32 offset = 2.0f + (f32)(rngRandom() % 10);
					hitpos.y += (rngRandom() & 1) ? offset : -offset;
					s_hitChr(chr, tchr, target, &gs, &hitpos, &dir, false);
					playerhit = true;
				}
			}
		} else if (!bot && attackrecord) {
			chr->act_attack.lastontarget60 = g_Vars.lvframe60;
		}

		// A shot that already hit the player must not also damage what lies on the ray.
		if (!playerhit && hitsomething) {
			const bool ischr = obstacle && (obstacle->type == PROPTYPE_CHR || obstacle->type == PROPTYPE_PLAYER)
				&& obstacle->chr;
			RoomNum hitrooms[8] = {-1};
			func0f065e74(&gunpos, gunrooms, &hitpos, hitrooms);
			const bool paintball = chrIsUsingPaintball && chrIsUsingPaintball(chr);
			if (ischr) {
				chrdata *victim = obstacle->chr;
				// A guard's stray shot hurts the character it meets only with chrflag 0x40 set and
				// the team comparison passed.
				if (bot || redirected || ((chr->chrflags & 0x40) && chrCompareTeams(chr, victim, 2))) {
					s_hitChr(chr, victim, obstacle, &gs, &hitpos, &dir, true);
				}
			} else if (coordGetSquaredDistanceToCoord(&hitpos, &gunpos) >= 10000.0f) {
				if (obstacle && obstacle->obj
					&& (obstacle->type == PROPTYPE_OBJ || obstacle->type == PROPTYPE_WEAPON
						|| obstacle->type == PROPTYPE_DOOR)) {
					const bool coopfriend = g_Vars.normmplayerisrunning == 0 && g_Vars.coopplayernum >= 0
						&& chr->team == 0x10 && (obstacle->obj->flags2 & 0x1);
					if (!coopfriend) {
						if (bgunPlayPropHitSound) {
							bgunPlayPropHitSound(&gs, obstacle, -1);
						}
						if (sparksCreate) {
							sparksCreate(obstacle->rooms[0], obstacle, &hitpos, &dir, nullptr, paintball ? 25 : 0);
						}
						if (objTakeGunfire) {
							objTakeGunfire(obstacle->obj, gsetGetDamage(&gs), &hitpos, gs.weaponnum, s_mpIndex(chr));
						}
					}
				} else if (!obstacle) {
					if (bgunPlayBgHitSound) {
						bgunPlayBgHitSound(&gs, &hitpos, -1, hitrooms);
					}
					if (sparksCreate) {
						sparksCreate(hitrooms[0], nullptr, &hitpos, &dir, nullptr, paintball ? 25 : 0);
					}
				}
			}
			// Outside the distance test above, so this function explodes at close range too.
			if (gs.weaponnum == WEAPON_ZEVIDIZ && gs.weaponfunc == 1 && explosionCreateSimple) {
				const s32 owner = bot ? mpPlayerGetIndex(chr) : g_Vars.currentplayernum;
				explosionCreateSimple(nullptr, &hitpos, hitrooms, 22, owner);
			}
		}
	}

	if (!bot && !traced) {
		s_traceShot(chr, hand, gs, incone, playerhit);
	}
	chrUpdateFireslot(chr, hand, 1, tracer && s_drawsTracer(gs.weaponnum), &gunpos, &hitpos);
	if (bot && bot->loadedammo[hand] > 0) {
		bot->loadedammo[hand]--;
	}
	// Simulants don't show as firing after a launch, while guards do.
	chrSetFiring(chr, hand, bot && launched ? 0 : 1);
}

// A punch lands at its hit frame: on the target when it is ahead (20/256 of a turn), in reach and in a clear line.
void chrPunchInflictDamage(chrdata *chr, s32 damage, s32 range, u8 reverse)
{
	if (!chr || !chr->prop) {
		return;
	}
	gset gs = {WEAPON_UNARMED, 0, 0, 0};
	if (chr->aibot) {
		gs.weaponnum = (u8)chr->aibot->weaponnum;
		// Simulants strike with their current weapon and function; everyone else uses the unarmed
		// settings.
		gs.weaponfunc = chr->aibot->gunfunc;
	}
	prop *target = chrGetTargetProp(chr);
	if (target && target->chr && chrIsTargetInFov(chr, 20, reverse) && chrGetDistanceToTarget(chr) < (f32)range
		&& cdTestLos04(&chr->prop->pos, chr->prop->rooms, &target->pos, 51)) {
		// The push is horizontal. With no horizontal distance it stays zero instead of being
		// divided by zero.
		coord dir = {{{target->pos.x - chr->prop->pos.x, 0, target->pos.z - chr->prop->pos.z}}};
		const f32 len = sqrtf(dir.x * dir.x + dir.z * dir.z);
		if (len > 0) {
			dir.x /= len;
			dir.z /= len;
		}
		if (bgunPlayPropHitSound) {
			bgunPlayPropHitSound(&gs, target, -1);
		}
		chrDamageByImpact(target->chr, (f32)damage * gsetGetDamage(&gs), &dir, &gs, chr->prop, 200);
	}
	// The whoosh plays whether or not the punch landed.
	if (weaponPlayWhooshSound) {
		weaponPlayWhooshSound(gs.weaponnum, chr->prop);
	}
}

// [SECTION] geometry helpers and the target ring

f32 chrCalculateTrajectory(coord *frompos, f32 speed, coord *aimpos, coord *dir)
{
	// Finds the unit launch direction whose arc passes through aimpos, and returns its vertical
	// part. The distance is divided by 100 to match gravity given as 9.81.
	const coord v = {{{(aimpos->x - frompos->x) / 100.0f, (aimpos->y - frompos->y) / 100.0f,
		(aimpos->z - frompos->z) / 100.0f}}};
	const f32 len = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
	const f32 flat = sqrtf(v.x * v.x + v.z * v.z);
	// Straight up or down, or no distance at all: nothing to lob over.
	if (!(len > 0) || !(flat > 0)) {
		*dir = {{{0, v.y < 0 ? -1.0f : v.y > 0 ? 1.0f : 0.0f, v.y == 0 ? 1.0f : 0.0f}}};
		return dir->y;
	}
	const f32 s = 0.59999996f * speed;
	const f32 c = flat / len;
	// With p the straight-line elevation to the target, the arc's angle t satisfies sin(2t - p) =
	// g * len * cos²p / s² + sin p, and x is the right side. For a level target 1000 units away at
	// speed 30, s is 18 and x is 98.1 / 324 = 0.303, so t is about 0.154 radians.
	f32 x = s > 0 ? len * 9.81f * c * c / (s * s) + v.y / len : 1.0f;
	// Above 1 the target is out of reach. Clamping then gives the farthest throw, 45 degrees for a
	// level target, instead of a NaN from asinf.
	x = x > 1 ? 1 : x < -1 ? -1 : x;
	f32 direct = acosf(c > 1 ? 1 : c);
	// acosf gives only the size of the elevation, so a target below needs the sign restored.
	if (v.y < 0) {
		direct = -direct;
	}
	// asinf picks the smaller of the two possible angles, so the result is the flatter arc.
	const f32 theta = (asinf(x) + direct) * 0.5f;
	dir->x = v.x / flat * cosf(theta);
	dir->y = sinf(theta);
	dir->z = v.z / flat * cosf(theta);
	return dir->y;
}

// Intersects, seen from above, the line through a and b with the line from c along d; the height
// follows d. With a (0,0), b (10,0), c (4,-6) and d (0,1) as x and z, denom is 10 and t is 6,
// giving (4,0). Neither line is limited to its end points, and t may be negative.
void func0f02e3dc(coord *a, coord *b, coord *c, coord *d, coord *dst)
{
	const f32 denom = d->z * (b->x - a->x) - (b->z - a->z) * d->x;
	// Parallel lines have no crossing, so the result is a, or c when d has no horizontal part.
	if (denom == 0) {
		*dst = (d->x != 0 || d->z != 0) ? *a : *c;
		return;
	}
	const f32 t = ((b->z - a->z) * (c->x - a->x) + (b->x - a->x) * (a->z - c->z)) / denom;
	dst->x = c->x + t * d->x;
	dst->y = c->y + t * d->y;
	dst->z = c->z + t * d->z;
}

// Uses the edge stored by the collision code, so it has to be called while the result of the
// wanted test is still the latest.
void func0f02e4f8(coord *pos, coord *dir, coord *dst)
{
	coord a, b;
	cdGetEdge(&a, &b, __LINE__, __FILE__);
	func0f02e3dc(&a, &b, pos, dir, dst);
}

void chrAddTargetToBdlist(chrdata *chr)
{
	prop *target = chrGetTargetProp(chr);
	if (!chr->prop || !target) {
		return;
	}
	// Writes one pair per elapsed frame, so the ring covers the same time at every frame rate; an
	// update of zero frames writes nothing.
	for (s32 i = 0; i < g_Vars.lvupdate60; i++) {
		// The ring holds 30 x and z pairs in 60 entries. An even index keeps at + 1 inside: the
		// pair at 58 and 59 is followed by the one at 0.
		const u8 at = chr->bdstart >= 60 ? 0 : chr->bdstart;
		chr->bdlist[at] = (s32)(target->pos.x - chr->prop->pos.x);
		chr->bdlist[at + 1] = (s32)(target->pos.z - chr->prop->pos.z);
		chr->bdstart = (u8)((at + 2) % 60);
	}
}

// The per-frame driver of a character's firing hands.
void func0f041a74(chrdata *chr)
{
	// Must come before the shots: the bit marks that a timed gun sound was started in this run.
	chr->hidden2 &= ~0x20;
	if (chr->actiontype == ACT_ROBOTATTACK) {
		chrTickRobotShots(chr);
		return;
	}
	if (chr->actiontype == ACT_ATTACKAMOUNT) {
		// The burst's tick counts each firing tick before this driver runs: the last one is still a shot.
		if (chr->act_attack.numshots <= chr->act_attack.maxshots && (chr->hidden & 0x8)) {
			chrTickShoot(chr, 0);
		}
		return;
	}
	// Bit 0x8 requests a shot of the right hand and 0x4 one of the left. Each is cleared once
	// served, so it has to be set again for the next shot.
	if (chr->hidden & 0x8) {
		chrTickShoot(chr, 0);
		chr->hidden &= ~0x8u;
	}
	if (chr->hidden & 0x4) {
		chrTickShoot(chr, 1);
		chr->hidden &= ~0x4u;
	}
}

} // extern "C"
