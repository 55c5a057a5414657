/*
 * The attack chopper and the dropship's interior.
 *
 * A chopper's AI list picks its target, switches it between patrol and
 * combat, arms its gun and fires its rockets through the operations here.
 * Every frame it ticks as idle (hovering in place), patrol (flying its pad
 * path), combat (holding a point of its path near the target while facing
 * it and firing the chin gun) or fall (a spinning, smoking descent that
 * ends in a crash). All modes share one flight model: a push direction
 * scaled by a slowly building power, a bob, damping and a speed cap, with
 * heading, pitch and bank eased by applyRotation.
 *
 * The AI commands that drive choppers also drive hover cars, so every
 * operation the AI calls checks the object's type first. A target index
 * outside the prop array means the current player.
 *
 * Index: AI operations, flight model, gun and rockets, modes, dispatch,
 * tests and geometry, matrices, dropship.
 */
#include "game/hover.h"

#include <math.h>
#include <string.h>

#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "game/explosion.h"
#include "game/guntypes.h"
#include "game/lv.h"
#include "game/objdamage.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propmotion.h"
#include "game/propobj.h"
#include "game/propsnd.h"
#include "game/smoke.h"
#include "game/stagetable.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"

namespace {

// kTurn is a little under 2 pi while kHalf is pi itself, so kHalf is not exactly half of kTurn
// (3.1410925). Wraps in this file add or subtract kTurn.
constexpr f32 kTurn = 6.282185f;
constexpr f32 kHalf = 3.1415927f;
// Added once per movement step, so from zero a full bob takes 120 steps (6.282185 / 0.052359 =
// 119.98).
constexpr f32 kBobStep = 0.052359f;
// The top turn rate is 60 times the acceleration and 30 times the deceleration, so a turn builds
// up over twice the time it needs to brake.
constexpr f32 kRotAccel = 0.00021813142f, kRotDecel = 0.00043626284f, kRotMax = 0.013087885f;
constexpr s32 kSfxThrust = 0x8110, kSfxThrustAlt = 0x810d, kSfxHum = 0x810f, kSfxHumAlt = 0x810c;
constexpr s32 kStageAltSounds = 0x22;
// On this stage a falling chopper is not tested against the background; it drops until it is far
// below the level and is then removed.
constexpr s32 kStageIndexNoCrash = 14;
constexpr s32 kPsTypeHum = 5, kPsTypeThrust = 6;
constexpr s32 kModelSmallChopper = 296;

f32 s_dist2(const coord &a, const coord &b)
{
	const f32 x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
	return x * x + y * y + z * z;
}

// A zero vector is left as it is, so a push with no direction stays no push instead of dividing by
// zero.
void s_normalise(coord *v)
{
	const f32 len = sqrtf(v->x * v->x + v->y * v->y + v->z * v->z);
	if (len > 0) {
		v->x /= len, v->y /= len, v->z /= len;
	}
}

/* Index i of the path, wrapped into 0..len-1. */
s32 s_wrapStep(s32 i, s32 len)
{
	// The % operator keeps the sign of i, hence the second round: i = -1 with len = 5 gives -1,
	// then 4, then 4. An empty path gives 0.
	return len > 0 ? ((i % len) + len) % len : 0;
}

/* A pad of the path as the chopper flies it: 250 units under the pad. */
coord s_padPos(path *pth, s32 i)
{
	// The index is wrapped here, so callers may pass k + 1 or next - 1 directly. With an empty
	// path pad 0 would still be read, so s_hasPath must be checked first.
	pad p{};
	padUnpack(pth->pads[s_wrapStep(i, pth->len)], PADFIELD_POS, &p);
	p.pos.y -= 250.0f;
	return p.pos;
}

bool s_hasPath(const chopperobj *c)
{
	return c->path && c->path->pads && c->path->len > 0;
}

/* Heading and pitch from the chopper towards a point. */
void s_aim(const coord &from, const coord &to, f32 *y, f32 *x)
{
	// Heading 0 looks along +z and grows towards +x; pitch is positive upwards. Both come back
	// between minus and plus half a turn. An offset of (100, 0, 100) gives heading 0.785 and pitch
	// 0.
	const f32 dx = to.x - from.x, dz = to.z - from.z;
	*y = atan2f(dx, dz);
	*x = atan2f(to.y - from.y, sqrtf(dx * dx + dz * dz));
}

f32 s_damping(void)
{
	// The 2% loss per 60th compounds over the frame: three 60ths keep 0.98^3 = 0.941. The floor of
	// one keeps some damping in a frame where no 60th has passed.
	const s32 n = g_Vars.lvupdate60 > 1 ? g_Vars.lvupdate60 : 1;
	return powf(0.98f, (f32)n);
}

void s_newBobStrength(chopperobj *c)
{
	// Gives 0.02 to 0.09 in steps of 0.01, or 0.003 to 0.0135 for an idle chopper, which therefore
	// hovers almost still.
	c->bobstrength = (f32)((rngRandom() & 7) + 2) * 0.01f;
	if (c->base.flags & OBJFLAG_CHOPPERIDLE) {
		c->bobstrength *= 0.15f;
	}
}

void s_setToggle(model *m, s32 part, s32 on)
{
	modelnode *node = m && m->definition ? modelGetPart(m->definition, part) : nullptr;
	if (void *rw = node ? modelGetNodeRwData(m, node) : nullptr) {
		((modelrwdata_toggle *)rw)->visible = on;
	}
}

} // namespace

extern "C" {

// [SECTION] AI operations

chopperobj *chopperFromHovercar(defaultobj *obj)
{
	return obj && obj->type == OBJTYPE_CHOPPER ? (chopperobj *)obj : nullptr;
}

prop *chopperGetTargetProp(chopperobj *chopper)
{
	// The result can still be null when there is no current player or that player has no prop, so
	// callers test it before use.
	if (chopper->target >= 0 && g_Vars.props && chopper->target < g_Vars.maxprops) {
		return &g_Vars.props[chopper->target];
	}
	return g_Vars.currentplayer ? g_Vars.currentplayer->prop : nullptr;
}

void chopperSetTarget(defaultobj *obj, u32 chrnum)
{
	chopperobj *c = chopperFromHovercar(obj);
	if (!c) {
		return;
	}
	// An unknown character, or one with no prop, leaves the old target in place. The target is
	// kept as an index into g_Vars.props, which is how chopperGetTargetProp reads it back.
	chrdata *chr = chrFindById(nullptr, (s32)chrnum);
	if (chr && chr->prop && g_Vars.props) {
		c->target = (s16)(chr->prop - g_Vars.props);
	}
}

s32 chopperAttack(chopperobj *obj)
{
	chopperobj *c = chopperFromHovercar(obj ? &obj->base : nullptr);
	if (!c) {
		return 0;
	}
	// When the AI list calls this during a tick, that tick still finishes in the mode it began in;
	// chopperTick picks combat on the next one.
	c->attackmode = 1;
	c->patroltimer60 = 240;
	return 1;
}

s32 chopperStop(chopperobj *obj)
{
	chopperobj *c = chopperFromHovercar(obj ? &obj->base : nullptr);
	if (!c) {
		return 0;
	}
	c->attackmode = 0;
	// For the next 120 60ths patrol pushes straight at the pad under the lower speed cap. Clearing
	// the power makes the push build up again from nothing.
	c->patroltimer60 = 120;
	c->power = 0;
	return 1;
}

s32 chopperSetArmed(defaultobj *obj, s32 armed)
{
	chopperobj *c = chopperFromHovercar(obj);
	if (!c) {
		return 0;
	}
	// This gates just the chin gun, through chopperTickCombat; chopperFireRocket does not look at
	// it.
	c->weaponsarmed = (s16)armed;
	sysLogPrintf(LOG_VERBOSE, "CHOPPER: weapons %s", armed ? "armed" : "unarmed");
	return 1;
}

void chopperRestartTimer(defaultobj *obj)
{
	if (chopperobj *c = chopperFromHovercar(obj)) {
		c->timer60 = 0;
	}
}

f32 chopperGetTimer(chopperobj *chopper)
{
	return chopper->timer60 * 0.016666668f;
}

void chopperSetMaxDamage(chopperobj *chopper, s32 maxdamage)
{
	if (chopper) {
		chopper->base.maxdamage = (s16)(u16)maxdamage;
	}
}

s32 chopperCheckTargetInFov(defaultobj *obj, u8 fov)
{
	chopperobj *c = chopperFromHovercar(obj);
	prop *target = c ? chopperGetTargetProp(c) : nullptr;
	if (!c || !target || !obj->prop) {
		return 0;
	}
	// The angle runs from the target to the chopper, so e near 0 or near a full turn means the
	// target is behind the tail, and e near half a turn means it is dead ahead.
	const f32 angle = atan2f(obj->prop->pos.x - target->pos.x, obj->prop->pos.z - target->pos.z);
	f32 e = angle - c->roty;
	if (c->roty > angle) {
		e += kTurn;
	}
	const f32 w = fov * 0.024539785f;
	// fov is in 256ths of a turn. The result is 0 when the target lies within w of straight
	// behind, otherwise 1. With fov 64, w is a quarter turn: a target dead ahead gives e = 3.14
	// and result 1.
	const s32 result = (e < w && e < kHalf) || (e > kTurn - w && e > kHalf) ? 0 : 1;
	// chopperCheckTargetInSight writes the same field, so the later of the two calls decides
	// whether chopperTickCombat holds its place and fires.
	c->targetvisible = result;
	return result;
}

s32 chopperCheckTargetInSight(defaultobj *obj)
{
	chopperobj *c = chopperFromHovercar(obj);
	prop *target = c ? chopperGetTargetProp(c) : nullptr;
	if (!c || !target || !obj->prop) {
		return 0;
	}
	s32 result;
	if (target->type == PROPTYPE_PLAYER && !g_Vars.varekvisible) {
		result = 0;
	} else {
		result = cdTestLos05(&target->pos, target->rooms, &obj->prop->pos, obj->prop->rooms, 307, 16);
	}
	c->targetvisible = result;
	return result;
}

// [SECTION] flight model

void chopperIncrementMovement(prop *prop, f32 gy, f32 gx, coord *dir, s32 firing)
{
	chopperobj *c = (chopperobj *)prop->obj;
	defaultobj *obj = &c->base;

	// Keep the push as it came in, before power scales it: chopperTickCombat compares its next
	// push with this to notice a reversal, and a push scaled by zero power would show none. The
	// caller's vector is changed from here on.
	c->otx = dir->x, c->oty = dir->y, c->otz = dir->z;
	dir->x *= c->power, dir->y *= c->power, dir->z *= c->power;
	// From rest the power reaches 3.7 after about 120 60ths (3.7 / 0.030833334).
	if (c->power < 3.7f) {
		c->power += 0.030833334f * g_Vars.lvupdate60freal;
	}

	c->bob += kBobStep;
	if (c->bob > kTurn) {
		c->bob = 0;
		s_newBobStrength(c);
	}
	// Added after the power scaling, so a chopper with no push or no power still bobs.
	dir->y += sinf(c->bob) * c->bobstrength;

	const f32 m = s_damping();
	// At one 60th a frame a steady push p would settle at 49p (0.98 / 0.02), so under full power
	// it is the cap below that sets the speed.
	c->vx = (c->vx + dir->x) * m;
	c->vy = (c->vy + dir->y) * m;
	c->vz = (c->vz + dir->z) * m;

	// A falling chopper is not capped. Patrol may reach 8 once its timer has run out; combat and
	// the start of a patrol stay at 5. Scaling all three parts keeps the direction.
	if (c->attackmode != 2) {
		const f32 cap = (c->attackmode != 0 || c->patroltimer60 > 0) ? 5.0f : 8.0f;
		const f32 len = sqrtf(c->vx * c->vx + c->vy * c->vy + c->vz * c->vz);
		if (len > cap) {
			const f32 k = cap / len;
			c->vx *= k, c->vy *= k, c->vz *= k;
		}
	}

	// In a pitch counted from 0 to kTurn, values above half a turn point the nose down. Raising
	// them to 5.8 limits the dive to 6.282185 - 5.8 = 0.48 radians.
	if (gx > kHalf && gx < 5.8f) {
		gx = 5.8f;
	}

	applyRotation(&c->roty, gy, &c->turnyspeed60, kRotAccel, kRotDecel, kRotMax);
	// On the goal with no more than one step of braking left, the rate is cleared so the next
	// frame starts from rest. The bank below is also taken from this rate and levels out with it.
	if (c->roty == gy && c->turnyspeed60 >= -kRotDecel && c->turnyspeed60 <= kRotDecel) {
		c->turnyspeed60 = 0;
	}
	applyRotation(&c->rotx, gx, &c->turnxspeed60, kRotAccel, kRotDecel, kRotMax);
	if (c->rotx == gx && c->turnxspeed60 >= -kRotDecel && c->turnxspeed60 <= kRotDecel) {
		c->turnxspeed60 = 0;
	}

	// The bank moves a tenth of the way per call towards 40 times the turn rate, leaning at most
	// about 0.52 radians at kRotMax.
	c->rotz += (-c->turnyspeed60 * 40.0f - c->rotz) * 0.1f;

	Mtxf rot, bank, out;
	const coord angles = {{{kTurn - c->rotx, c->roty, 0}}};
	mtx4LoadRotation(&angles, &rot);
	// The model's scale is built into realrot, so offsets in model units multiplied by realrot,
	// such as the muzzle and rocket positions, come out at world size.
	const f32 scale = obj->model ? obj->model->scale : 1.0f;
	for (s32 i = 0; i < 3; i++) {
		for (s32 j = 0; j < 3; j++) {
			rot.m[i][j] *= scale;
		}
	}
	mtx4LoadZRotation(c->rotz < 0 ? c->rotz + kTurn : c->rotz, &bank);
	mtx4MultMtx4(&rot, &bank, &out);
	mtx4ToMtx3(&out, obj->realrot);

	const bool alt = g_Vars.stagenum == kStageAltSounds;
	const bool audible = !(obj->flags2 & OBJFLAG2_INVISIBLE) && objIsHealthy(obj);
	// From rest the thrust sound starts after about 15 60ths of power and gives way while the gun
	// fires; the hum further down depends on audibility alone.
	if (c->power > 0.45f && !firing && audible) {
		psCreateIfNotDupe(prop, (s16)(alt ? kSfxThrustAlt : kSfxThrust), kPsTypeThrust);
	} else {
		psStopSound(prop, kPsTypeThrust, 0xffff);
	}

	// Measured against the heading the current mode asked for, within about 10 degrees. The AI
	// list runs before the movement, so a rocket it fires is judged by the previous step's value.
	c->ontarget = fabsf(c->roty - gy) < 0.1745f;

	const f32 t = g_Vars.lvupdate60freal;
	const coord to = {{{prop->pos.x + c->vx * t, prop->pos.y + c->vy * t, prop->pos.z + c->vz * t}}};
	RoomNum newrooms[8];
	// The new rooms are worked out from the old position and rooms, so this comes before prop->pos
	// changes. The prop is then deregistered while prop->rooms still holds the old list, and only
	// after that is the list replaced.
	func0f065e74(&prop->pos, prop->rooms, &to, newrooms);
	prop->pos = to;
	propDeregisterRooms(prop);
	roomsCopy(newrooms, prop->rooms);
	func0f069c70(obj, 0, 1);

	// Comes after the turn and the move because the muzzle position and gun angles are built from
	// this frame's position, heading and realrot.
	chopperIncrementBarrel(prop, firing);

	if (audible) {
		psCreateIfNotDupe(prop, (s16)(alt ? kSfxHumAlt : kSfxHum), kPsTypeHum);
	} else {
		psStopSound(prop, kPsTypeHum, 0xffff);
	}
}

// [SECTION] gun and rockets

void chopperIncrementBarrel(prop *prop, s32 firing)
{
	chopperobj *c = (chopperobj *)prop->obj;
	defaultobj *obj = &c->base;
	fireslotthing *fst = c->fireslotthing;
	// Without a target firing is cleared, so the firing branches below can use target without
	// testing it.
	struct prop *target = firing ? chopperGetTargetProp(c) : nullptr;
	if (!target) {
		firing = 0;
	}
	if (fst) {
		fst->unk01 = fst->unk00 % 3 == 0;
	}

	coord muzzle = prop->pos;
	f32 a = 0, b = 0, s;
	if (firing) {
		model *m = obj->model;
		modelnode *part = m && m->definition ? modelGetPart(m->definition, 1) : nullptr;
		coord local = part && part->rodata ? part->rodata->position.pos : coord{};
		local.y -= 50.0f;
		local.z += 250.0f;
		// realrot already carries the scale, so k makes the net factor 0.1 for this model whatever
		// its scale. At scale 0.5, k is 0.2 and the 250 forward becomes 50, then 25 in the world.
		if (obj->modelnum == kModelSmallChopper && m && m->scale != 0) {
			const f32 k = 0.1f / m->scale;
			local.x *= k, local.y *= k, local.z *= k;
		}
		for (s32 i = 0; i < 3; i++) {
			muzzle.f[i] += local.x * obj->realrot[0][i] + local.y * obj->realrot[1][i] + local.z * obj->realrot[2][i];
		}
		// Yaw relative to the body, brought within half a turn so the gun takes the short way.
		// With the target at 0.2 and roty at 6.0 the difference is -5.8, which becomes 0.48.
		a = atan2f(target->pos.x - muzzle.x, target->pos.z - muzzle.z);
		if (a <= 0) {
			a += kTurn;
		} else if (a > kTurn) {
			a -= kTurn;
		}
		a -= c->roty;
		if (a > kHalf) {
			a -= kTurn;
		} else if (a <= -kHalf) {
			a += kTurn;
		}
		const f32 dx = target->pos.x - muzzle.x, dz = target->pos.z - muzzle.z;
		// Aims 20 units below the target's position. Adding kTurn covers a body pitch stored just
		// under a full turn: level aim with rotx 6.18 gives 0.10, while rotx 0.1 gives 6.18 and
		// wraps to -0.1.
		b = atan2f(target->pos.y - 20.0f - muzzle.y, sqrtf(dx * dx + dz * dz)) - c->rotx + kTurn;
		if (b > kHalf) {
			b -= kTurn;
		}
		if (c->barrelrotspeed < 0.34906584f) {
			c->barrelrotspeed += 0.017453292f * g_Vars.lvupdate60f;
		} else {
			c->barrelrotspeed = 0.34906584f;
		}
		s = 1.0f;
	} else {
		if (c->barrelrotspeed > 0) {
			c->barrelrotspeed -= 0.017453292f;
		} else {
			c->barrelrotspeed = 0;
		}
		// With a and b at zero the gun swings back to the centre, at an eighth of its firing
		// rates.
		s = 0.125f;
	}

	c->barrelrot += g_Vars.lvupdate60f * c->barrelrotspeed;

	const f32 accel = 0.0023267353f * s, decel = 0.0046534706f * s, maxspeed = 0.1396041f * s;
	applySpeed(&c->gunroty, a, &c->gunturnyspeed60, accel, decel, maxspeed);
	if (c->gunroty == a && c->gunturnyspeed60 >= -decel && c->gunturnyspeed60 <= decel) {
		c->gunturnyspeed60 = 0;
	}
	applySpeed(&c->gunrotx, b, &c->gunturnxspeed60, accel, decel, maxspeed);
	if (c->gunrotx == b && c->gunturnxspeed60 >= -decel && c->gunturnxspeed60 <= decel) {
		c->gunturnxspeed60 = 0;
	}

	// The counter rises on each call, firing or not, so shots leave on odd counts: every other
	// call.
	const bool shot = firing && fst && (fst->unk00 & 1);
	if (shot) {
		// The shot follows the gun's eased angles, not the wanted a and b, so it trails a target
		// the gun has not yet caught up with.
		const f32 y = c->roty + c->gunroty, x = c->rotx + c->gunrotx;
		coord dir = {{{sinf(y) * cosf(x), sinf(x), cosf(y) * cosf(x)}}};
		projectileCreate(prop, fst, &muzzle, &dir, WEAPON_CHOPPERGUN, target);
	}
	s_setToggle(obj->model, 3, shot);

	if (fst) {
		fst->unk00++;
	}
}

void chopperFireRocket(chopperobj *chopper, s32 side)
{
	defaultobj *obj = &chopper->base;
	prop *p = obj->prop;
	prop *target = p ? chopperGetTargetProp(chopper) : nullptr;
	if (!chopper->ontarget || !target) {
		sysLogPrintf(LOG_VERBOSE, "CHOPPER: rocket from side %d held: not on target", side ? 1 : 0);
		return;
	}
	const coord off = {{{side == 0 ? 754.0f : -754.0f, -400.0f, -400.0f}}};
	coord start = p->pos;
	for (s32 i = 0; i < 3; i++) {
		start.f[i] += off.x * obj->realrot[0][i] + off.y * obj->realrot[1][i] + off.z * obj->realrot[2][i];
	}
	coord dir = {{{target->pos.x - start.x, target->pos.y - start.y, target->pos.z - start.z}}};
	// Lifts the aim by less than 100 units at the target's distance, before normalising, so the
	// angular error is larger at close range.
	dir.y += (f32)(rngRandom() % 100);
	s_normalise(&dir);
	smokeCreateSimple(&start, p->rooms, 3);
	projectileCreate(p, nullptr, &start, &dir, WEAPON_ROCKETLAUNCHER, target);
	sysLogPrintf(LOG_VERBOSE, "CHOPPER: rocket from side %d fired at the target at (%.1f,%.1f,%.1f)", side ? 1 : 0,
		target->pos.x, target->pos.y, target->pos.z);
}

// [SECTION] modes

/* The AI's timer counts up from whatever the setup gave it: it stops at the top instead of wrapping. */
static s32 s_timerAdd(s32 timer, s32 step)
{
	// The test subtracts from the maximum so that the overflowing sum is never formed. It relies
	// on step not being negative.
	return timer > INT32_MAX - step ? INT32_MAX : timer + step;
}

void chopperTickIdle(prop *prop)
{
	chopperobj *c = (chopperobj *)prop->obj;
	// The present attitude is also the goal, so the chopper neither turns nor pitches; with no
	// push it moves by its bob and leftover speed.
	const f32 gy = c->roty, gx = c->rotx;
	chraiExecute(c, PROPTYPE_OBJ);
	c->timer60 = s_timerAdd(c->timer60, g_Vars.lvupdate60);
	coord push = {{{0, 0, 0}}};
	chopperIncrementMovement(prop, gy, gx, &push, 0);
}

void chopperTickPatrol(prop *prop)
{
	chopperobj *c = (chopperobj *)prop->obj;
	f32 gy = c->roty, gx = c->rotx;
	chraiExecute(c, PROPTYPE_OBJ);
	c->timer60 = s_timerAdd(c->timer60, g_Vars.lvupdate60);
	if (c->patroltimer60 > 0) {
		c->patroltimer60 -= g_Vars.lvupdate60;
	}

	coord push = {{{0, 0, 0}}};
	if (s_hasPath(c)) {
		c->nextstep = s_wrapStep(c->nextstep, c->path->len);
		coord goal = s_padPos(c->path, c->nextstep);
		if (posIsArrivingLaterallyAtPos(&prop->pos, &prop->pos, &goal, 350.0f)) {
			// With cw set the path is walked towards lower indices; wrapping joins its two ends
			// into a loop.
			c->nextstep = s_wrapStep(c->nextstep + (c->cw ? -1 : 1), c->path->len);
			goal = s_padPos(c->path, c->nextstep);
		}
		s_aim(prop->pos, goal, &gy, &gx);
		// A one-time snap to the pad's direction, done before the push is built so that a push
		// along the nose already points at the pad.
		if (c->base.flags & OBJFLAG_CHOPPERINSTANTTURN) {
			c->roty = gy;
			c->rotx = gx;
			c->base.flags &= ~OBJFLAG_CHOPPERINSTANTTURN;
		}
		// While the timer runs the push goes straight at the pad, whatever the heading. Afterwards
		// it goes along the nose, so the chopper flies a curve as it turns.
		if (c->patroltimer60 > 0) {
			push = {{{goal.x - prop->pos.x, goal.y - prop->pos.y, goal.z - prop->pos.z}}};
			s_normalise(&push);
		} else {
			push = {{{sinf(c->roty) * cosf(c->rotx), sinf(c->rotx), cosf(c->roty) * cosf(c->rotx)}}};
		}
	}
	chopperIncrementMovement(prop, gy, gx, &push, 0);
}

void chopperTickCombat(prop *prop)
{
	chopperobj *c = (chopperobj *)prop->obj;
	struct prop *target = chopperGetTargetProp(c);
	// Target and squared distance are taken before the AI list runs; a target it picks now is used
	// from the next tick. targetvisible, read below, is this tick's.
	const f32 d = target ? s_dist2(target->pos, prop->pos) : 0.0f;
	chraiExecute(c, PROPTYPE_OBJ);
	c->timer60 = s_timerAdd(c->timer60, g_Vars.lvupdate60);
	if (!target) {
		coord push = {{{0, 0, 0}}};
		chopperIncrementMovement(prop, c->roty, c->rotx, &push, 0);
		return;
	}

	coord goal = prop->pos;
	// With the target visible and within about 1414 units (the square root of 2000000), or with no
	// path, the goal stays at the chopper's own position and it hovers.
	if (!(c->targetvisible && d < 2000000.0f) && s_hasPath(c)) {
		const s32 len = c->path->len;
		c->nextstep = s_wrapStep(c->nextstep, len);
		s32 best = 0, current = 0;
		f32 bestdist = 268435456.0f;
		coord bestpoint{}, currentpoint{};
		for (s32 k = 0; k < len; k++) {
			coord p1 = s_padPos(c->path, k), p2 = s_padPos(c->path, k + 1), closest;
			const f32 dist = func0f07b164(&p1, &p2, &target->pos, &closest);
			if (dist < bestdist) {
				bestdist = dist;
				best = k;
				bestpoint = closest;
			}
			// Segment k joins pad k to pad k + 1. The one being flown ends at nextstep, or starts
			// there when flying backwards: with 5 pads and nextstep 0, that is segment 4 forwards
			// and segment 0 backwards.
			if (c->cw ? k == c->nextstep : s_wrapStep(k + 1, len) == c->nextstep) {
				current = k;
				currentpoint = closest;
			}
		}
		(void)bestpoint;
		if (best == current) {
			if (cdTestLos03(&target->pos, target->rooms, &currentpoint, 307, 16)) {
				goal = currentpoint;
			} else {
				// The target cannot be seen from the nearest point, so try 400 units back from it,
				// towards the pad the chopper came from.
				const coord from = s_padPos(c->path, c->cw ? current + 1 : current);
				coord step = {{{from.x - currentpoint.x, from.y - currentpoint.y, from.z - currentpoint.z}}};
				s_normalise(&step);
				goal = {{{currentpoint.x + step.x * 400, currentpoint.y + step.y * 400, currentpoint.z + step.z * 400}}};
			}
		} else if (d > 400000.0f) {
			// Picks the shorter way round the loop. With 10 pads, current 1 and best 9: n = -8,
			// and 8 < 2 fails, so cw is 0 and then flipped to 1, going 1, 0, 9. With current 6 and
			// best 4, 2 < 8 sets cw at once.
			const s8 n = (s8)(current - best);
			const s8 dn = (s8)(n < 0 ? -n : n);
			c->cw = dn < (s8)(len - dn);
			if (n < 0) {
				c->cw = !c->cw;
			}
			s32 idx = current;
			if (!c->cw) {
				idx = s_wrapStep(idx + 1, len);
			}
			c->nextstep = idx;
			goal = s_padPos(c->path, idx);
			// Within 100 units of the pad, go on to the next one, with the power dropped so that
			// the new direction starts gently.
			if (s_dist2(goal, prop->pos) < 10000.0f) {
				c->power = 0;
				c->nextstep = s_wrapStep(c->nextstep + (c->cw ? -1 : 1), len);
				goal = s_padPos(c->path, c->nextstep);
			}
		} else {
			goal = currentpoint;
		}
	}

	coord push = {{{0, 0, 0}}};
	if (s_dist2(goal, prop->pos) < 2500.0f) {
		c->power = 0;
	} else {
		push = {{{goal.x - prop->pos.x, goal.y - prop->pos.y, goal.z - prop->pos.z}}};
		s_normalise(&push);
		// A negative product means the push has turned more than a quarter turn since the last
		// step, so the power builds again from zero instead of throwing the chopper back at full
		// strength.
		if (push.x * c->otx + push.y * c->oty + push.z * c->otz < 0) {
			c->power = 0;
		}
	}
	f32 gy, gx;
	s_aim(prop->pos, target->pos, &gy, &gx);
	chopperIncrementMovement(prop, gy, gx, &push, c->targetvisible && c->weaponsarmed);
}

void chopperTickFall(prop *prop)
{
	chopperobj *c = (chopperobj *)prop->obj;
	defaultobj *obj = &c->base;

	// In this mode timer60 is the phase of the fall: 2 sets the drift up, the count then runs
	// down, and below zero the downward push grows to about 0.7.
	if (c->timer60 == 2) {
		c->timer60 -= g_Vars.lvupdate60;
		if (s_hasPath(c)) {
			const s32 len = c->path->len;
			const s32 next = s_wrapStep(c->nextstep, len);
			const coord n = s_padPos(c->path, next);
			const coord p = s_padPos(c->path, c->cw ? next + 1 : next - 1);
			coord u = {{{p.x - n.x, 0, p.z - n.z}}};
			const f32 l = sqrtf(u.x * u.x + u.z * u.z);
			if (l > 0) {
				u.x *= 0.25f / l, u.z *= 0.25f / l;
			}
			// The drift is the path's direction turned a quarter turn, at length 0.25, so the
			// chopper slides off sideways. If the previous pad lies along +x, u is (0.25, 0, 0)
			// and the drift is (0, 0, 0.25).
			c->fall = {{{-u.z, 0, u.x}}};
		} else {
			c->fall = {{{0, 0, 0}}};
		}
	} else if (c->timer60 < 0) {
		if (c->fall.y > -0.7f) {
			c->fall.y -= 0.009f * g_Vars.lvupdate60f;
		}
	} else {
		c->timer60 -= g_Vars.lvupdate60;
	}

	// The heading goal is set from the current heading each tick, so it moves on as the chopper
	// turns and the spin continues. The pitch goal lies on the other side of level and rocks the
	// nose.
	const f32 gy = c->roty + c->fall.x + c->fall.z;
	const f32 gx = c->rotx < 0 ? kHalf : -kHalf;

	if (stageGetIndex(g_Vars.stagenum) != kStageIndexNoCrash) {
		// Estimates the coming move to test it for a hit. The advanced bob stays local, because
		// chopperIncrementMovement advances c->bob itself.
		f32 b = c->bob + kBobStep;
		if (b > kTurn) {
			s_newBobStrength(c);
			b = 0;
		}
		const f32 pushy = c->fall.y + c->bobstrength * sinf(b);
		const f32 m = s_damping(), t = g_Vars.lvupdate60freal;
		const coord to = {{{prop->pos.x + (c->power * c->fall.x + c->vx) * m * t,
			prop->pos.y + (pushy * c->power + c->vy) * m * t, prop->pos.z + (c->power * c->fall.z + c->vz) * m * t}}};
		if (!cdExamLos09(&prop->pos, prop->rooms, &to, CDBIT_BACKGROUND)) {
			coord above = prop->pos;
			above.y += 100.0f;
			u16 floorcol = 0;
			u8 floortype = 0;
			const f32 ground = cdFindGroundAtCyl(&above, 5.0f, prop->rooms, &floorcol, &floortype);
			coord hit;
			cdGetPos(&hit, __LINE__, __FILE__);
			const coord at = {{{hit.x, ground + 20.0f, hit.z}}};
			RoomNum newrooms[8];
			func0f065e74(&prop->pos, prop->rooms, &at, newrooms);
			prop->pos = at;
			propDeregisterRooms(prop);
			roomsCopy(newrooms, prop->rooms);
			func0f069c70(obj, 0, 1);

			// Goes from 2 to 3, a mode in which chopperTick does nothing. With dead set as well,
			// later ticks only stop the sounds.
			c->attackmode++;
			objDeform(obj, 8);
			psStopSound(prop, PSTYPE_ANY, 0xffff);
			coord normal = {{{0, 1, 0}}};
			coord pos = prop->pos;
			explosionCreate(nullptr, &pos, prop->rooms, 13, 0, 1, &pos, prop->rooms[0], &normal);
			c->dead = 1;
			return;
		}
		smokeCreateSimple(&prop->pos, prop->rooms, 3);
		coord push = {{{c->fall.x, pushy, c->fall.z}}};
		chopperIncrementMovement(prop, gy, gx, &push, 0);
		return;
	}

	if (prop->pos.y < -30000.0f) {
		psStopSound(prop, PSTYPE_ANY, 0xffff);
		obj->hidden |= OBJHFLAG_REMOVE;
	} else {
		coord push = c->fall;
		chopperIncrementMovement(prop, gy, gx, &push, 0);
	}
}

// [SECTION] dispatch

void chopperTick(prop *prop)
{
	chopperobj *c = (chopperobj *)prop->obj;
	// Tested before the pause, so a dead chopper is silenced even while the game is paused.
	if (c->dead) {
		psStopSound(prop, PSTYPE_ANY, 0xffff);
		return;
	}
	if (lvIsPaused()) {
		return;
	}
	const bool idle = (c->base.flags & OBJFLAG_CHOPPERIDLE) != 0;
	switch (c->attackmode) {
	case 3:
		break;
	case 2:
		// An idle chopper has no fall: it is marked dead where it hovers.
		if (idle) {
			c->dead = 1;
		} else {
			chopperTickFall(prop);
		}
		break;
	default:
		if (idle) {
			chopperTickIdle(prop);
		} else if (c->attackmode == 0) {
			chopperTickPatrol(prop);
		} else if (c->attackmode == 1) {
			chopperTickCombat(prop);
		}
		break;
	}
}

// [SECTION] tests and geometry

f32 func0f07b164(coord *p1, coord *p2, coord *p3, coord *out)
{
	coord u = {{{p2->x - p1->x, p2->y - p1->y, p2->z - p1->z}}};
	s_normalise(&u);
	const coord d = {{{p3->x - p1->x, p3->y - p1->y, p3->z - p1->z}}};
	// m is the distance along the line through p1 and p2 and is not limited to the stretch between
	// them. For (0,0,0), (10,0,0) and p3 (3,4,0), m is 3, out is (3,0,0) and the squared distance
	// is 25 - 9 = 16. If p1 equals p2, out is p1.
	const f32 m = d.x * u.x + d.y * u.y + d.z * u.z;
	*out = {{{p1->x + m * u.x, p1->y + m * u.y, p1->z + m * u.z}}};
	return d.x * d.x + d.y * d.y + d.z * d.z - m * m;
}

// [SECTION] matrices

void chopperInitMatrices(prop *prop)
{
	chopperobj *c = (chopperobj *)prop->obj;
	model *m = c->base.model;
	// Matrices 1 and 2 are written here, and matrix 0 must already hold the body's, since the gun
	// is built on it and the barrels on the gun.
	if (!m || !m->matrices || !m->definition || m->definition->nummatrices < 3) {
		return;
	}
	modelnode *part1 = modelGetPart(m->definition, 1);
	modelnode *part2 = modelGetPart(m->definition, 2);
	const coord p1 = part1 && part1->rodata ? part1->rodata->position.pos : coord{};
	const coord p2 = part2 && part2->rodata ? part2->rodata->position.pos : coord{};

	Mtxf yaw, pitch, local;
	// The gun part lies along its own x axis: the quarter turn lines it up with the body, pitch
	// turns about z and the barrels spin about x.
	mtx4LoadYRotation(1.5707964f + c->gunroty, &yaw);
	mtx4LoadZRotation(kTurn - c->gunrotx, &pitch);
	mtx4MultMtx4(&yaw, &pitch, &local);
	mtx4SetTranslation(&p1, &local);
	mtx4MultMtx4(&m->matrices[0], &local, &m->matrices[1]);

	// The barrels turn at their joint's offset from the gun's.
	const coord at = {{{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z}}};
	Mtxf spin;
	mtx4LoadXRotation(c->barrelrot, &spin);
	mtx4SetTranslation(&at, &spin);
	mtx4MultMtx4(&m->matrices[1], &spin, &m->matrices[2]);
}

// [SECTION] dropship

void dropshipUpdateInterior(prop *prop)
{
	defaultobj *obj = prop->obj;
	model *m = obj ? obj->model : nullptr;
	// The toggle is set from the flag on each call, so clearing the flag shows the interior again
	// at the next one.
	modelnode *node = m && m->definition ? modelGetPart(m->definition, 110) : nullptr;
	if (void *rw = node ? modelGetNodeRwData(m, node) : nullptr) {
		*(s32 *)rw = (obj->flags & OBJFLAG_DROPSHIPHIDEINTERIOR) ? 0 : 1;
	}
}

} // extern "C"
