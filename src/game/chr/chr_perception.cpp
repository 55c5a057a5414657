/*
 * What a character knows of where things are: angles between it, its
 * target and positions, distances, and the frame records of when the
 * target was last seen, last found in a clear line and last heard.
 *
 * Angles are radians from +z towards +x in [0, CHR_TURN), as the game's
 * atan2f gives them; a field of view is an 8-bit count of 256ths of the
 * turn whose half-angle is (value & 0xff) × 0.024539785. The sight lines
 * live in chr_sight.cpp.
 *
 * Danger: g_DangerousProps holds up to 12 props (explosions, thrown and
 * dropped grenades) that characters flee from; a prop holds its slot until
 * it ends, and a full list drops the newcomer. The start-the-alarm action
 * plays one animation and sounds the stage alarm from its frame 60 on.
 */
#include <math.h>

#include "chraction_local.h"
#include "game/bot.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/guntypes.h"
#include "game/pad.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"

/* The alarm object's library (weak: not every program links it; there is then no alarm to hear or start). */
extern "C" s32 alarmIsActive(void) __attribute__((weak));
extern "C" void alarmActivate(void) __attribute__((weak));

namespace {

constexpr f32 PI_F = 3.1415927f;
constexpr f32 FOV_UNIT = 0.024539785f;
constexpr s32 RECENT60 = 600;
constexpr f32 DANGER_SQDIST = 1600;      /* 40 units */
constexpr s32 GRENADE_DANGER240 = 480;   /* under two seconds left */
constexpr s16 ANIM_TALKING_003D = 0x3d;
constexpr f32 ALARM_START_FRAME = 40;
constexpr f32 ALARM_SOUND_FRAME = 60;
constexpr f32 ALARM_END_FRAME = 82;

/* The facing a target prop shows: a player's body from its view angle, a character's own, else 0. */
f32 s_propFacing(prop *p)
{
	if (p->type == PROPTYPE_PLAYER) {
		for (player *pl : g_Vars.players) {
			if (pl && pl->prop == p) {
				return (360.0f - pl->vv_theta) * CHR_TURN / 360.0f;
			}
		}
		return 0;
	}
	if (p->type == PROPTYPE_CHR && p->chr) {
		return chrGetInverseTheta(p->chr);
	}
	return 0;
}

s32 s_inWindow(f32 x, u8 fov)
{
	const f32 h = (f32)(fov & 0xff) * FOV_UNIT;
	return (x < h && x < PI_F) || (x > CHR_TURN - h && x > PI_F);
}

f32 s_dist(const coord &a, const coord &b)
{
	const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
	return sqrtf(dx * dx + dy * dy + dz * dz);
}

f32 s_lateral(const coord &a, const coord &b)
{
	const f32 dx = a.x - b.x, dz = a.z - b.z;
	return sqrtf(dx * dx + dz * dz);
}

} // namespace

extern "C" {

// [SECTION] angles

f32 chrGetAngleToPos(chrdata *chr, coord *pos)
{
	if (!chr->prop) {
		return 0;
	}
	const f32 a = atan2f(pos->x - chr->prop->pos.x, pos->z - chr->prop->pos.z);
	const f32 f = s_propFacing(chr->prop);
	f32 r = a - f;
	if (f > a) {
		r += CHR_TURN;
	}
	return r;
}

f32 chrGetAngleToTarget(chrdata *chr)
{
	prop *target = chrGetTargetProp(chr);
	return target ? chrGetAngleToPos(chr, &target->pos) : 0;
}

f32 chrGetAngleFromTargetsFov(chrdata *chr)
{
	prop *target = chrGetTargetProp(chr);
	if (!chr->prop || !target) {
		return 0;
	}
	const f32 a = atan2f(chr->prop->pos.x - target->pos.x, chr->prop->pos.z - target->pos.z);
	const f32 t = s_propFacing(target);
	f32 r = a - t;
	if (a < t) {
		r += CHR_TURN;
	}
	return r;
}

f32 chrGetVerticalAngleToTarget(chrdata *chr)
{
	prop *target = chrGetTargetProp(chr);
	if (!chr->prop || !target) {
		return 0;
	}
	f32 a = atan2f(chr->prop->pos.y - target->pos.y, s_lateral(chr->prop->pos, target->pos));
	if (a < 0) {
		a += CHR_TURN;
	}
	return a;
}

f32 func0f048fcc(chrdata *chr, u8 reverse)
{
	prop *target = chrGetTargetProp(chr);
	if (!chr->prop || !target) {
		return 0;
	}
	const f32 a = atan2f(target->pos.x - chr->prop->pos.x, target->pos.z - chr->prop->pos.z);
	const f32 f = chrGetInverseTheta(chr) + (f32)(reverse & 0xff) * PI_F;
	f32 r = a - f;
	if (a < f) {
		r += CHR_TURN;
	}
	return r;
}

s32 chrIsInTargetsFovX(chrdata *chr, u8 fov360)
{
	return s_inWindow(chrGetAngleFromTargetsFov(chr), fov360);
}

s32 chrIsVerticalAngleToTargetWithin(chrdata *chr, u8 fov360)
{
	return s_inWindow(chrGetVerticalAngleToTarget(chr), fov360);
}

s32 chrIsTargetInFov(chrdata *chr, u8 fov, u8 reverse)
{
	return s_inWindow(func0f048fcc(chr, reverse), fov);
}

s32 chrIsLookingAtPos(chrdata *chr, coord *pos, u8 fov)
{
	return s_inWindow(chrGetAngleToPos(chr, pos), fov);
}

f32 chrGetPitchAngle(chrdata *chr)
{
	f32 a = chr->aimupback + chr->aimuprshoulder;
	if (a < 0) {
		a += CHR_TURN;
	}
	return a;
}

// [SECTION] distances

f32 propGetDistanceToProp(prop *a, prop *b)
{
	return s_dist(a->pos, b->pos);
}

f32 propGetLateralDistanceToProp(prop *a, prop *b)
{
	return s_lateral(a->pos, b->pos);
}

f32 chrGetDistanceToTarget(chrdata *chr)
{
	prop *target = chrGetTargetProp(chr);
	return chr->prop && target ? propGetDistanceToProp(chr->prop, target) : 0;
}

f32 chrGetDistanceToTarget2(chrdata *chr)
{
	return chrGetDistanceToTarget(chr);
}

f32 chrGetDistanceToCurrentPlayer(chrdata *chr)
{
	player *p = g_Vars.currentplayer;
	return chr->prop && p && p->prop ? propGetDistanceToProp(chr->prop, p->prop) : 0;
}

f32 chrGetDistanceToCoord(chrdata *chr, coord *pos)
{
	return chr->prop ? s_dist(chr->prop->pos, *pos) : 0;
}

f32 chrGetLateralDistanceToCoord(chrdata *chr, coord *pos)
{
	return chr->prop ? s_lateral(chr->prop->pos, *pos) : 0;
}

f32 chrGetSquaredDistanceToCoord(chrdata *chr, coord *pos)
{
	return chr->prop ? coordGetSquaredDistanceToCoord(&chr->prop->pos, pos) : 0;
}

f32 coordGetSquaredDistanceToCoord(coord *a, coord *b)
{
	const f32 dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
	return dx * dx + dy * dy + dz * dz;
}

f32 chrGetDistanceToChr(chrdata *chr, s32 chrnum)
{
	chrdata *other = chrFindById(chr, chrnum);
	return other && other->prop && chr->prop ? propGetDistanceToProp(chr->prop, other->prop) : 0;
}

/* The position of the pad a pad id names; false when it names none. */
static bool s_padPos(chrdata *chr, s32 pad_id, coord *pos)
{
	const s32 padnum = chrResolvePadId(chr, pad_id);
	if (padnum < 0) {
		return false;
	}
	pad p;
	padUnpack(padnum, PADFIELD_POS, &p);
	*pos = p.pos;
	return true;
}

f32 chrGetDistanceToPad(chrdata *chr, s32 pad_id)
{
	coord pos;
	return chr->prop && s_padPos(chr, pad_id, &pos) ? s_dist(chr->prop->pos, pos) : 0;
}

f32 chrGetLateralDistanceToPad(chrdata *chr, s32 pad_id)
{
	coord pos;
	return chr->prop && s_padPos(chr, pad_id, &pos) ? s_lateral(chr->prop->pos, pos) : 0;
}

f32 chrGetSameFloorDistanceToPad(chrdata *chr, s32 pad_id)
{
	coord pos;
	if (!chr->prop || !s_padPos(chr, pad_id, &pos)) {
		return 0;
	}
	return fabsf(chr->prop->pos.y - pos.y) < 150 ? s_lateral(chr->prop->pos, pos) : 100000000.0f;
}

f32 chrGetDistanceFromTargetToPad(chrdata *chr, s32 pad_id)
{
	prop *target = chrGetTargetProp(chr);
	coord pos;
	return target && s_padPos(chr, pad_id, &pos) ? s_dist(target->pos, pos) : 0;
}

s32 chrGetDistanceLostToTargetInLastSecond(chrdata *chr)
{
	const s32 i = chr->bdstart % 60;
	const f32 ox = (f32)chr->bdlist[i], oz = (f32)chr->bdlist[(i + 1) % 60];
	const f32 nx = (f32)chr->bdlist[(i + 58) % 60], nz = (f32)chr->bdlist[(i + 59) % 60];
	return (s32)sqrtf(nx * nx + nz * nz) - (s32)sqrtf(ox * ox + oz * oz);
}

// [SECTION] sighting and hearing records

void chrRecordLastVisibleTargetTime(chrdata *chr)
{
	chr->lastvisibletarget60 = g_Vars.lvframe60;
}

void chrRecordLastSeeTargetTime(chrdata *chr)
{
	chr->lastseetarget60 = g_Vars.lvframe60;
}

void chrRecordLastHearTargetTime(chrdata *chr)
{
	chr->hidden |= CHRH_TICKONCE;
	chr->lastheartarget60 = g_Vars.lvframe60;
}

s32 chrSawTargetRecently(chrdata *chr)
{
	return chr->lastseetarget60 > 0 && g_Vars.lvframe60 - chr->lastseetarget60 < RECENT60;
}

s32 chrHeardTargetRecently(chrdata *chr)
{
	return chr->lastheartarget60 > 0 && g_Vars.lvframe60 - chr->lastheartarget60 < RECENT60;
}

s32 chrIsHearingTarget(chrdata *chr)
{
	return (chr->hidden & CHRH_TICKONCE) != 0;
}

s32 chrResetNearMiss(chrdata *chr)
{
	const s32 missed = (chr->chrflags & 0x4) != 0;
	chr->chrflags &= ~0x4u;
	return missed;
}

s32 chrGetPadRoom(chrdata *chr, s32 pad_id)
{
	if (pad_id < 10000) {
		return pad_id;
	}
	const s32 padnum = chrResolvePadId(chr, pad_id - 10000);
	if (padnum < 0) {
		return -1;
	}
	pad p;
	padUnpack(padnum, PADFIELD_ROOM, &p);
	return p.room;
}

// [SECTION] danger

void propSetDangerous(prop *prop)
{
	for (struct prop *&slot : g_DangerousProps) {
		if (!slot) {
			slot = prop;
			return;
		}
	}
}

void propUnsetDangerous(prop *prop)
{
	for (struct prop *&slot : g_DangerousProps) {
		if (slot == prop) {
			slot = nullptr;
			return;
		}
	}
}

void propPrintDangerous(void)
{
}

/* A grenade about to go off (flag 0x1) or an explosion (flag 0x2). */
static bool s_isDanger(prop *p, s32 flags)
{
	if ((flags & 0x1) && p->type == PROPTYPE_WEAPON && p->obj) {
		const weaponobj *w = (const weaponobj *)p->obj;
		if (w->gunsettings.weaponnum == WEAPON_GRENADE && w->timer240 < GRENADE_DANGER240) {
			return true;
		}
	}
	return (flags & 0x2) && p->type == PROPTYPE_EXPLOSION;
}

s32 chrDetectDangerousObject(chrdata *chr, s32 flags)
{
	for (s32 i = 0; i < NUM_DANGEROUSPROPS && chr->prop; i++) {
		prop *p = g_DangerousProps[i];
		if (!p || !s_isDanger(p, flags) || chrGetSquaredDistanceToCoord(chr, &p->pos) >= DANGER_SQDIST) {
			continue;
		}
		chr->runfrompos = p->pos;
		if (chr->aibot) {
			chr->aibot->flags |= BOTFLAG_RUNNINGFROMDANGER;
			chr->aibot->dangerouspropnum = (s16)i;
		}
		return 1;
	}
	if (chr->aibot) {
		chr->aibot->flags &= ~BOTFLAG_RUNNINGFROMDANGER;
		chr->aibot->dangerouspropnum = -1;
	}
	return 0;
}

// [SECTION] the alarm

s32 chrCanHearAlarm(chrdata *chr)
{
	(void)chr;
	return alarmIsActive && alarmIsActive() ? 1 : 0;
}

void chrStartAlarmChooseAnimation(chrdata *chr)
{
	const bool right = chrGetHeldProp(chr, 0) != nullptr;
	const bool left = chrGetHeldProp(chr, 1) != nullptr;
	s32 flip;
	if (left != right) {
		flip = left ? 1 : 0;
	} else {
		flip = rngRandom() % 2;
	}
	modelSetAnimation(chr->model, ANIM_TALKING_003D, flip, ALARM_START_FRAME, 1, 16);
	modelSetAnimEndFrame(chr->model, ALARM_END_FRAME);
}

void chrStartAlarm(chrdata *chr)
{
	chrStopFiring(chr);
	chr->actiontype = ACT_STARTALARM;
	chr->sleep = 0;
	if (modelIsAnimMerging(chr->model)) {
		chr->hidden |= CHRH_NEEDANIM;
	} else {
		chrStartAlarmChooseAnimation(chr);
		chr->hidden &= ~CHRH_NEEDANIM;
	}
}

s32 chrTryStartAlarm(chrdata *chr, s32 pad_id)
{
	if (chr->race != RACE_HUMAN || !chrIsReadyForOrders(chr)) {
		return 0;
	}
	const s32 padnum = chrResolvePadId(chr, pad_id);
	if (padnum < 0) {
		return 0;
	}
	prop *obj = objFindByPadNum(padnum);
	if (!obj || !obj->obj || !objIsHealthy(obj->obj)) {
		return 0;
	}
	chrStartAlarm(chr);
	return 1;
}

void chrTickStartAlarm(chrdata *chr)
{
	if (!chrTakeNeedAnim(chr)) {
		return;
	}
	const f32 frame = modelGetCurAnimFrame(chr->model);
	// alarmActivate starts the alarm once and leaves a sounding one alone.
	if (frame >= ALARM_SOUND_FRAME && alarmActivate) {
		alarmActivate();
	}
	if (frame >= modelGetAnimEndFrame(chr->model)) {
		chrStop(chr);
	}
}

} // extern "C"
