/*
 * The special attacks of non-player characters: throwing a grenade,
 * punching (and the Zozevo's claw), the robot's two arm guns and the
 * Zozevo's leap. Each is an action of the state machine (chraction.cpp),
 * started by an AI command and ticked once per AI tick.
 *
 * Random draws keep their order and count, since peers and replays keep
 * the generator in step: the grenade chance before the throw's checks,
 * the throw animation, the punch's mirroring before its row, the robot's
 * phase per gun then one shot count, the leap's roar.
 *
 * Index:
 *   [SECTION] grenades
 *   [SECTION] punches
 *   [SECTION] robot guns
 *   [SECTION] the Zozevo leap
 */
#include <math.h>

#include "chraction_local.h"
#include "game/body.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrspecial.h"
#include "game/guntypes.h"
#include "game/lv.h"
#include "game/prop.h"
#include "game/setup.h"
#include "game/stagetable.h"
#include "game/weapontypes.h"
#include "lib/anim.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"

/* Of libraries above the characters; without them no grenade is given and the robot's shots go nowhere. */
extern "C" {
// A weak symbol that no library supplies has a null address, so each call to these three functions
// first tests the function's own name.
prop *chrGiveWeapon(chrdata *chr, s32 model, s32 weaponnum, u32 flags) __attribute__((weak));
void projectileCreate(prop *fromprop, fireslotthing *fireslot, coord *pos, coord *dir, u8 weaponnum,
	prop *targetprop) __attribute__((weak));
void beamTick(beam *beam) __attribute__((weak));
}

namespace {

constexpr s32 GRENADE_MODEL = 274;
constexpr s32 NBOMB_STAGE_INDEX = 35;
constexpr u32 OBJH_HIDDEN_HELD = 0x800; /* a given grenade stays out of sight until the throw shows it */

constexpr f32 PI_F = 3.1415927f;
// In radians, about 30 degrees: how far a gun may swing from the body's heading, sideways or up
// and down.
constexpr f32 ROBOT_GUN_LIMIT = 0.524f;
// About 1.7 degrees. Both guns must be this close to zero on both axes before the attack may end.
constexpr f32 ROBOT_GUN_REST = 0.03f;

// Brings an angle into 0 up to, but not including, a full turn, which the -π to π results of
// atan2f need before they are used as a heading.
f32 s_wrap(f32 a)
{
	while (a >= CHR_TURN) {
		a -= CHR_TURN;
	}
	while (a < 0) {
		a += CHR_TURN;
	}
	return a;
}

// Gives -1 for an empty hand or a prop that is no weapon; the type is tested before the weapon
// pointer is read.
s32 s_heldWeaponNum(prop *held)
{
	if (!held || held->type != PROPTYPE_WEAPON || !held->weapon) {
		return -1;
	}
	return held->weapon->gunsettings.weaponnum;
}

bool s_isGrenade(prop *held)
{
	const s32 w = s_heldWeaponNum(held);
	return w == WEAPON_GRENADE || w == WEAPON_NBOMB;
}

} // namespace

extern "C" {

// [SECTION] grenades

/* The three throws: animation, first frame when already armed, the frame the grenade shows from, the release
 * frame and the frames the body turns toward the target in. */
struct grenadethrow {
	s32 animnum;
	// Skips the opening of the animation when the grenade is already in the hand. The standing
	// throw then starts at frame 84 instead of 0.
	f32 startframe;
	f32 showframe;
	f32 releaseframe;
	f32 turnfrom, turnto;
};

static const grenadethrow s_Throws[3] = {
	{ANIM_THROWGRENADE_CROUCHING, 5, 1, 58, 20, 45},
	{ANIM_THROWGRENADE_NOPIN, 6, 1, 57, 5, 45},
	{ANIM_THROWGRENADE_STANDING, 84, 20, 119, 87, 110},
};

// Finds the row by the animation the model is playing, so the chosen throw is stored nowhere else.
// Null means another animation is running.
static const grenadethrow *s_throwOf(s32 animnum)
{
	for (const grenadethrow &t : s_Throws) {
		if (t.animnum == animnum) {
			return &t;
		}
	}
	return nullptr;
}

void chrThrowGrenadeChooseAnimation(chrdata *chr)
{
	const grenadethrow &t = s_Throws[rngRandom() % 3];
	const f32 start = chr->act_throwgrenade.needsequip ? 0 : t.startframe;
	// The left hand plays the animation mirrored, and the tick later reads that mirroring back to
	// know which hand holds the grenade.
	modelSetAnimation(chr->model, (s16)t.animnum, chr->act_throwgrenade.hand != 0, start,
		chrGetRangedSpeed(chr, 0.5f, 1.2f), 16);
	modelSetAnimEndFrame(chr->model, -1);
}

// Stores hand and needsequip before the animation is chosen, because the choice reads both. The
// attack flags and entity id are left for the caller to fill in.
void chrThrowGrenade(chrdata *chr, s32 hand, s32 needsequip)
{
	chrStopFiring(chr);
	chr->actiontype = ACT_THROWGRENADE;
	chr->act_throwgrenade.hand = (u32)hand;
	chr->act_throwgrenade.needsequip = needsequip;
	chr->sleep = 0;
	// While the model is still blending, the choice and its random draw are put off; CHRH_NEEDANIM
	// marks the throw as waiting for its animation.
	if (modelIsAnimMerging(chr->model)) {
		chr->hidden |= CHRH_NEEDANIM;
	} else {
		chrThrowGrenadeChooseAnimation(chr);
		chr->hidden &= ~CHRH_NEEDANIM;
	}
}

s32 chrConsiderGrenadeThrow(chrdata *chr, u32 attackflags, s32 entityid)
{
	if (!chr || chr->race != RACE_HUMAN) {
		return 0;
	}
	// The draw is 0 to 254, so a grenadeprob of 0 never throws, 255 always passes and 51 passes
	// one time in five. Only human characters use up a draw here.
	if (!((rngRandom() % 255) < chr->grenadeprob)) {
		return 0;
	}
	prop *target = chrGetTargetProp(chr);
	// The target must be more than 200 away with a clear line to it. These tests come before any
	// weapon is given, so a refusal leaves the hands as they were.
	if (!chr->prop || !target || !(chrGetDistanceToTarget(chr) > 200) || !chrIsReadyForOrders(chr)
		|| !cdTestLos04(&chr->prop->pos, chr->prop->rooms, &target->pos, 51)) {
		return 0;
	}

	prop *right = chrGetHeldProp(chr, 0);
	prop *left = chrGetHeldProp(chr, 1);
	if (s_isGrenade(right)) {
		chrThrowGrenade(chr, 0, 0);
	} else if (s_isGrenade(left)) {
		chrThrowGrenade(chr, 1, 0);
	} else {
		// With both hands full and no grenade in either, there is nowhere to put a new one.
		if (right && left) {
			return 0;
		}
		const s32 weaponnum =
			stageGetIndex(g_Vars.stagenum) == NBOMB_STAGE_INDEX ? WEAPON_NBOMB : WEAPON_GRENADE;
		// The new grenade is meant for the free hand: the extra flag goes with an occupied right
		// hand, and the throw below then uses hand 1.
		prop *given = chrGiveWeapon ? chrGiveWeapon(chr, GRENADE_MODEL, weaponnum, right ? 0x10000000 : 0) : nullptr;
		if (!given || !given->obj) {
			return 0;
		}
		given->obj->hidden |= OBJH_HIDDEN_HELD;
		// needsequip is 1 here, so the animation runs from frame 0 and the hidden grenade appears
		// only when the tick reaches showframe.
		chrThrowGrenade(chr, right ? 1 : 0, 1);
	}
	chr->act_throwgrenade.flags = attackflags;
	chr->act_throwgrenade.entityid = (u32)entityid;
	return 1;
}

void chrTickThrowGrenade(chrdata *chr)
{
	if (!chr->model) {
		return;
	}
	if (!chrTakeNeedAnim(chr)) {
		return;
	}

	const grenadethrow *t = s_throwOf(modelGetAnimNum(chr->model));
	const f32 frame = modelGetCurAnimFrame(chr->model);
	// A mirrored model throws with hand 1, matching the flip set when the animation was chosen.
	prop *grenade = chrGetHeldProp(chr, modelIsFlipped(chr->model) ? 1 : 0);
	if (t && grenade && grenade->obj) {
		if (frame >= t->showframe) {
			grenade->obj->hidden &= ~OBJH_HIDDEN_HELD;
		}
		// Tested with >= because a tick may step over the exact release frame. The prop checks
		// above skip this once the hand is empty.
		if (frame >= t->releaseframe) {
			objSetDropped(grenade, 3);
			chr->hidden |= CHRH_DROPITEMS;
			if (grenade->type == PROPTYPE_WEAPON && grenade->weapon) {
				grenade->weapon->timer240 = 240;
			}
		}
	}

	if (frame >= modelGetAnimEndFrame(chr->model)) {
		chrStop(chr);
		return;
	}
	// The turning window closes before the release in all three rows, for example 87 to 110
	// against a release at 119, so the aim is settled when the grenade leaves.
	if (t && frame >= t->turnfrom && frame <= t->turnto) {
		chrTurn(chr, 1, 110, chrGetRangedSpeed(chr, 1, 3.2f), 0);
	}
}

// [SECTION] punches

const punchanim g_HumanPunchAnims[11] = {
	{ANIM_027C, 5, 20, 60},
	{ANIM_027D, 5, 20, 31},
	{ANIM_027E, 5, 20, 48},
	{ANIM_027F, 5, 20, 69},
	{ANIM_0212, 5, 20, 64},
	{ANIM_0213, 5, 20, 52},
	{ANIM_0214, 5, 20, 51},
	{ANIM_020E, 5, 20, 53},
	{ANIM_020F, 5, 20, 89},
	{ANIM_0210, 5, 20, 71},
	{ANIM_0215, 5, 20, 62},
};

// Row order matters to chrTryPunch: empty hands draw from the first two rows, a held item allows
// the first five, and the last is kept for reverse.
const punchanim g_ZozevoPunchAnims[6] = {
	{ANIM_034C, 15, 25, 100},
	{ANIM_034D, 15, 25, -1},
	{ANIM_0395, 15, 25, -1},
	{ANIM_0346, 15, 25, -1},
	{ANIM_0347, 15, 25, -1},
	{ANIM_034F, 15, 25, -1},
};

s32 chrTryPunch(chrdata *chr, u8 reverse)
{
	if (!chr || (chr->race != RACE_HUMAN && chr->race != RACE_ZOZEVO)) {
		return 0;
	}
	// Values 129 to 255 mirror the punch, slightly under half of the draws. The draw is made even
	// where a later rule overrides it.
	s32 flip = (u8)rngRandom() > 128;
	const punchanim *row;
	f32 startframe;
	u16 hitradius;
	if (chr->race == RACE_HUMAN) {
		row = &g_HumanPunchAnims[rngRandom() % 11];
		startframe = 10;
		hitradius = 120;
	} else {
		startframe = 20;
		hitradius = 200;
		prop *right = chrGetHeldProp(chr, 0);
		prop *left = chrGetHeldProp(chr, 1);
		if (reverse) {
			row = &g_ZozevoPunchAnims[5];
		} else if (right || left) {
			const u32 n = rngRandom() % 5;
			row = &g_ZozevoPunchAnims[n];
			// With an item in just one hand, these two rows must swing that hand, so the random
			// mirroring is replaced: flipped for the left, plain for the right.
			if ((n == 3 || n == 4) && (right == nullptr) != (left == nullptr)) {
				flip = left != nullptr;
			}
		} else {
			row = &g_ZozevoPunchAnims[rngRandom() % 2];
		}
	}

	f32 speed = 0.85f;
	f32 endframe = row->endframe;
	const bool fast = (chr->flags2 & 0x80) != 0;
	const bool fierce = fast && (chr->flags & 0x80) != 0;
	// Despite the name, this flag alone halves the pace to 0.5 and cuts the ending. Only together
	// with 0x80 in flags does it give 1.5 and the full length.
	if (fast) {
		if (fierce) {
			speed = 1.5f;
		} else {
			speed = 0.5f;
			// A row played to its last frame ends 25 before that last frame.
			const f32 last = endframe < 0 ? (f32)(animGetNumFrames((s16)row->animnum) - 1) : endframe;
			// An end frame of 60 becomes 35. A negative one is first resolved to the last frame,
			// so a 50-frame animation ends at 49 - 25 = 24.
			endframe = last - 25;
		}
	}

	const s32 started = chrTryStartAnim(chr, row->animnum, startframe, endframe, flip ? CHRANIMFLAG_FLIP : 0, 16,
		speed);
	// Cleared even when the animation is refused, unlike the hit fields below, which are written
	// only for a punch that has started.
	chr->dodgerating = 0;
	if (!started) {
		return 0;
	}

	chr->act_anim.ishitanim = 1;
	chr->act_anim.hitframe = (u16)row->hitframe;
	chr->act_anim.hitradius = hitradius;
	chr->act_anim.reverse = reverse;
	u32 damage = row->damage;
	// The first match wins: a multiplayer game fixes the damage at 1 whatever the flags, then
	// morale scaling, then the sixfold flag. A row damage of 5 with morale 10 gives 100.
	if (g_Vars.normmplayerisrunning) {
		damage = 1;
	} else if (fierce) {
		damage = row->damage * chr->morale * 2;
	} else if (chr->flags2 & 0x80000000) {
		damage = row->damage * 6;
	}
	chr->act_anim.hitdamage = (u16)damage;
	chr->chrflags &= ~CHRC_HURTTARGET;
	return 1;
}

// [SECTION] robot guns

void robotSetMuzzleFlash(chrdata *chr, s32 right, s32 visible)
{
	if (!chr || !chr->model || !chr->model->definition) {
		return;
	}
	modelnode *node = modelGetPart(chr->model->definition, right ? 2 : 3);
	if (!node || !node->rodata) {
		return;
	}
	// Only a node whose data open with a visibility word takes one.
	switch (node->type & 0xff) {
	case MODELNODETYPE_TOGGLE:
	case MODELNODETYPE_CHRGUNFIRE:
		if (s32 *rw = (s32 *)modelGetNodeRwData(chr->model, node)) {
			*rw = visible;
		}
		break;
	default:
		break;
	}
}

// Turns the body from current toward the target's bearing, with factor setting the share of the
// turn. The bearing is measured from +z toward +x, so a target straight along -x lies at three
// quarters of a turn.
void func0f0429d8(chrdata *chr, f32 factor, f32 current)
{
	prop *target = chr ? chrGetTargetProp(chr) : nullptr;
	if (!chr || !chr->prop || !target) {
		return;
	}
	const f32 angle = s_wrap(atan2f(target->pos.x - chr->prop->pos.x, target->pos.z - chr->prop->pos.z));
	chrSetLookAngle(chr, modelTweenRotAxis(current, angle, factor));
}

static bool s_robotRecordsOk(chrdata *chr)
{
	return chr->model && chr->prop && chr->unk348[0] && chr->unk348[1];
}

void robotAttack(chrdata *chr)
{
	// Both fire records and both beams must exist, since the setup below writes through them. If
	// any is absent the character keeps its present action.
	if (!chr || !chr->model || !chr->model->definition || !g_SkelRobot || chr->model->definition->skel != g_SkelRobot
		|| !chr->unk348[0] || !chr->unk348[1] || !chr->unk348[0]->beam || !chr->unk348[1]->beam) {
		return;
	}
	act_robotattack &ra = chr->act_robotattack;
	chr->actiontype = ACT_ROBOTATTACK;
	for (s32 i = 0; i < 2; i++) {
		fireslotthing *f = chr->unk348[i];
		f->beam->age = -1;
		// Each gun gets its own starting phase, 0 to 2, so the two need not fire on the same
		// ticks.
		f->unk00 = (u8)(rngRandom() % 3);
		f->unk01 = 0;
		f->unk08 = -1;
		f->unk0c = 0.85f;
		f->unk14 = 0;
		f->unk10 = i == 0 ? (lvGetDifficulty() == 2 ? 2.0f : 1.0f) : 0.2f;
		ra.guntype[i] = WEAPON_WATCHLASER;
		ra.firing[i] = 0;
		ra.pos[i] = {{{0, 0, 0}}};
		ra.dir[i] = {{{0, 0, 0}}};
	}
	// One draw serves both guns. It can be 0, in which case nothing is fired and the attack ends
	// once the guns are at rest.
	ra.numshots[0] = ra.numshots[1] = (s32)(rngRandom() % 20);
	ra.finished = 0;
	chrChooseStandAnimation(chr, 16);
}

// Folds an angle into -π to π so that the clamp sees the short way round: 350 degrees becomes -10,
// not a swing to the positive limit.
static f32 s_intoHalfTurn(f32 a)
{
	while (a > PI_F) {
		a -= 2 * PI_F;
	}
	while (a <= -PI_F) {
		a += 2 * PI_F;
	}
	return a;
}

void chrTickRobotAttack(chrdata *chr)
{
	act_robotattack &ra = chr->act_robotattack;
	if (!s_robotRecordsOk(chr)) {
		sysLogPrintf(LOG_WARNING,
			"ROBOT.ATTACK.GUARD: invalid robot attack state chr=%p model=%p prop=%p fire0=%p fire1=%p", (void *)chr,
			(void *)chr->model, (void *)chr->prop, (void *)chr->unk348[0], (void *)chr->unk348[1]);
		ra.finished = 1;
		return;
	}
	prop *target = chrGetTargetProp(chr);
	if (!target) {
		ra.finished = 1;
		return;
	}
	// Read before the body turns, so the gun positions and shot directions of this tick all use
	// the same heading.
	const f32 body = chrGetInverseTheta(chr);
	func0f0429d8(chr, 0.085f, body);

	for (s32 i = 0; i < 2; i++) {
		fireslotthing *f = chr->unk348[i];
		if (ra.numshots[i] > 0) {
			// unk00 goes up by one each tick. A gun with shots left fires on even values and sets
			// unk01 on multiples of three: from 0 it fires at 0, 2 and 4, with unk01 set at 0 and
			// 3.
			f->unk01 = f->unk00 % 3 == 0;
			ra.firing[i] = f->unk00 % 2 == 0;
		} else {
			ra.firing[i] = 0;
		}
	}

	// Zero means straight ahead along the body. The wanted angles stay so once both guns are out
	// of shots, which brings them back to rest.
	f32 wantyaw[2] = {0, 0};
	f32 wantpitch[2] = {0, 0};
	if (ra.numshots[0] > 0 || ra.numshots[1] > 0) {
		modeldef *def = chr->model->definition;
		const f32 scale = chr->model->scale;
		const f32 c = cosf(body), s = sinf(body);
		for (s32 i = 0; i < 2; i++) {
			modelnode *node = def ? modelGetPart(def, i == 0 ? 1 : 0) : nullptr;
			if (!node || !node->rodata) {
				ra.finished = 1;
				return;
			}
			const coord &local = node->rodata->position.pos;
			const f32 lx = local.x, ly = local.y - 300, lz = local.z;
			coord &m = ra.pos[i];
			// Turns the gun's model offset by the body's heading about the vertical axis, then
			// scales it. At heading 0 it is added as it stands; at a quarter turn its z part
			// points along +x.
			m.x = chr->prop->pos.x + (lx * c + lz * s) * scale;
			m.y = chr->prop->pos.y + ly * scale;
			m.z = chr->prop->pos.z + (-lx * s + lz * c) * scale;
			const f32 dx = target->pos.x - m.x, dz = target->pos.z - m.z;
			f32 yaw = s_intoHalfTurn(atan2f(dx, dz) - body);
			// Positive pitch points down, matching the -sinf(pitch) in the shot direction. A point
			// 45 degrees below gives π/4, one as far above gives -π/4, and both are then clamped
			// to the limit. The aim is 20 below the target's position.
			f32 pitch = s_intoHalfTurn(2 * PI_F - atan2f(target->pos.y - 20 - m.y, sqrtf(dx * dx + dz * dz)));
			wantyaw[i] = yaw > ROBOT_GUN_LIMIT ? ROBOT_GUN_LIMIT : yaw < -ROBOT_GUN_LIMIT ? -ROBOT_GUN_LIMIT : yaw;
			wantpitch[i] = pitch > ROBOT_GUN_LIMIT ? ROBOT_GUN_LIMIT
				: pitch < -ROBOT_GUN_LIMIT      ? -ROBOT_GUN_LIMIT
												: pitch;
		}
	} else if (fabsf(chr->gunroty[0]) <= ROBOT_GUN_REST && fabsf(chr->gunroty[1]) <= ROBOT_GUN_REST
		&& fabsf(chr->gunrotx[0]) <= ROBOT_GUN_REST && fabsf(chr->gunrotx[1]) <= ROBOT_GUN_REST) {
		ra.finished = 1;
	}

	for (s32 i = 0; i < 2; i++) {
		// Closes 15 percent of the gap each tick. Returning from the 0.524 limit takes 18 ticks to
		// come within the rest angle.
		chr->gunroty[i] += (wantyaw[i] - chr->gunroty[i]) * 0.15f;
		chr->gunrotx[i] += (wantpitch[i] - chr->gunrotx[i]) * 0.15f;
		if (ra.firing[i]) {
			const f32 yaw = chr->gunroty[i] + body, pitch = chr->gunrotx[i];
			// A unit vector built from the eased angles, not the wanted ones, so a shot leaves
			// where the gun points even while it is still swinging.
			ra.dir[i] = {{{sinf(yaw) * cosf(pitch), -sinf(pitch), cosf(yaw) * cosf(pitch)}}};
			robotSetMuzzleFlash(chr, i == 0, 1);
			ra.numshots[i]--;
		}
		chr->unk348[i]->unk00++;
	}
}

s32 chrRobotAttackIsFinished(chrdata *chr)
{
	return chr && chr->actiontype == ACT_ROBOTATTACK && chr->act_robotattack.finished;
}

// Fires from the firing, pos and dir values that chrTickRobotAttack worked out, so it has to run
// after that tick.
void chrTickRobotShots(chrdata *chr)
{
	if (!chr || chr->actiontype != ACT_ROBOTATTACK || !s_robotRecordsOk(chr)) {
		return;
	}
	act_robotattack &ra = chr->act_robotattack;
	prop *target = chrGetTargetProp(chr);
	for (s32 i = 0; i < 2; i++) {
		if (ra.firing[i] && projectileCreate) {
			projectileCreate(chr->prop, chr->unk348[i], &ra.pos[i], &ra.dir[i], (u8)ra.guntype[i], target);
		}
	}
	if (ra.firing[0] || ra.firing[1]) {
		chr->prop->forcetick = 1;
	}
	// Beams advance on ticks without a shot too, as long as the attack lasts.
	for (s32 i = 0; i < 2; i++) {
		if (beamTick && chr->unk348[i]->beam) {
			beamTick(chr->unk348[i]->beam);
		}
	}
}

// [SECTION] the Zozevo leap

s32 chrStartSkJump(chrdata *chr)
{
	prop *target = chrGetTargetProp(chr);
	if (!chr->prop || !target) {
		return 0;
	}
	prop *p = chr->prop;
	const f32 dx = target->pos.x - p->pos.x, dy = target->pos.y - p->pos.y, dz = target->pos.z - p->pos.z;
	const f32 dist = sqrtf(dx * dx + dy * dy + dz * dz);
	if (dist < 200 || dist > 550) {
		return 0;
	}
	f32 radius, ymax, ymin;
	chrGetBbox(p, &radius, &ymax, &ymin);
	// Both bodies are taken out of the collision test, or they would block the path themselves.
	// They are put back before the result is looked at, so a refused leap restores them as well.
	chrSetPerimEnabled(chr, 0);
	if (target->chr) {
		chrSetPerimEnabled(target->chr, 0);
	}
	const s32 clear = cdTestCylMove01(&p->pos, p->rooms, &target->pos, 51, 1, ymax - p->pos.y, ymin - p->pos.y);
	chrSetPerimEnabled(chr, 1);
	if (target->chr) {
		chrSetPerimEnabled(target->chr, 1);
	}
	if (!clear) {
		return 0;
	}

	// Flight time grows with the horizontal distance: 210 gives 25 and 550 gives 65. The floor of
	// 10 also keeps the divisions below away from zero when the target is almost straight above or
	// below.
	s32 t = (s32)(sqrtf(dx * dx + dz * dz) * 2.5f / 21.0f);
	if (t < 10) {
		t = 10;
	}
	act_skjump &j = chr->act_skjump;
	j.vel[0] = dx / (f32)t;
	j.vel[1] = dz / (f32)t;
	// The angle to the target is relative to the facing, so the facing is added to make an
	// absolute heading.
	j.roty = s_wrap(chrGetAngleToPos(chr, &target->pos) + chrGetInverseTheta(chr));
	j.hit = 0;
	j.timer60 = j.total60 = t;
	// x and z are world positions, while y is an offset from the prop's own height.
	j.pos = {{{p->pos.x, 0, p->pos.z}}};
	j.ground = cdFindGroundInfoAtCyl(&p->pos, chr->radius, p->rooms, nullptr, nullptr, nullptr, nullptr, nullptr,
		nullptr);
	chrStopFiring(chr);
	chr->actiontype = ACT_SKJUMP;
	j.needsnewanim = 1;
	j.state = 0;
	return 1;
}

s32 chrTrySkJump(chrdata *chr)
{
	// These tests belong to the AI's request; chrStartSkJump checks only the target, the distance
	// and the path, and needs a valid character.
	if (!chr || chr->actiontype == ACT_SKJUMP || !chrIsReadyForOrders(chr) || chr->race != RACE_ZOZEVO) {
		return 0;
	}
	return chrStartSkJump(chr);
}

void chrTickSkJump(chrdata *chr)
{
	if (g_Vars.lvupdate60 == 0 || !chr->model || !chr->prop) {
		return;
	}
	act_skjump &j = chr->act_skjump;
	// Set on entry to each state and cleared here, so each animation, and the roar with its random
	// draw, starts once.
	if (j.needsnewanim) {
		j.needsnewanim = 0;
		if (j.state == 0) {
			modelSetAnimation(chr->model, ANIM_ZOZEVO_JUMPSTART, 0, 0, 2.5f, 8);
		} else {
			static const s32 roars[3] = {SFX_ZOZEVO_ROAR_0532, SFX_ZOZEVO_ROAR_0533, SFX_ZOZEVO_ROAR_0534};
			psCreate(nullptr, chr->prop, roars[rngRandom() % 3], -1, -1, 0, 0, 0, nullptr, -1, nullptr, -1, -1, -1,
				-1);
			modelSetAnimation(chr->model, ANIM_ZOZEVO_JUMPAIR, 0, 0, 1, 16);
		}
		modelSetAnimEndFrame(chr->model, -1);
	}

	// The character turns on the spot until the jump-start animation ends; it travels only in
	// state 1.
	if (j.state == 0) {
		chrSetLookAngle(chr, modelTweenRotAxis(chrGetInverseTheta(chr), j.roty, 0.35f));
		if (modelGetCurAnimFrame(chr->model) >= modelGetAnimEndFrame(chr->model)) {
			j.state = 1;
			j.needsnewanim = 1;
		}
		return;
	}

	j.pos.x += (f32)g_Vars.lvupdate60 * j.vel[0];
	j.pos.z += (f32)g_Vars.lvupdate60 * j.vel[1];
	const f32 p = j.total60 <= 0 ? 1.0f : 1.0f - (f32)j.timer60 / (f32)j.total60;
	// Half a sine wave on top of the ground height: 160 up at the midpoint, and about 94 with 5 of
	// 25 left, where p is 0.8.
	const f32 height = j.total60 <= 0 ? j.ground : j.ground + 160 * sinf(p * PI_F);
	j.pos.y = height - chr->prop->pos.y;
	// In the rising half the offset may not go negative, so a ground height below the prop cannot
	// pull the character down at take-off.
	if (p < 0.5f && j.pos.y < 0) {
		j.pos.y = 0;
	}
	// The blow can land at any point of the flight within 150 of the target, and j.hit limits it
	// to one per leap.
	if (!j.hit && chrGetTargetProp(chr) && chrGetDistanceToTarget(chr) < 150) {
		chrPunchInflictDamage(chr, 3, 150, 0);
		j.hit = 1;
	}
	if (j.timer60 <= 0) {
		chrTryStop(chr);
	} else {
		j.timer60 -= g_Vars.lvupdate60;
	}
}

} // extern "C"
