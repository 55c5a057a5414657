/*
 * The helpers of the attack actions that every action uses: the play speed
 * a character's speed rating gives, the hand classification of what it
 * holds, where its attack entity is, and switching its firing off.
 *
 * Attack flags name the entity: 0x2 none, 0x4 a character (entityid its
 * number), 0x8 a pad, 0x10 a facing (entityid in 65536ths of a turn),
 * 0x200 the target.
 */
#include "chraction_local.h"
#include "chr_local.h"
#include "game/chraction.h"
#include "game/debug.h"
#include "game/pad.h"
#include "game/prop.h"
#include "game/setup.h"

namespace {

constexpr f32 FULL_TURN_2PI = 6.2831855f;

/* From min at rating 0 to max at 100, pulled towards the mode's reaction speed. */
f32 s_rangedSpeed(s8 rating, f32 min, f32 max)
{
	const f32 r = qvmodeGetEnemyReactionSpeed();
	const f32 x = (f32)rating;
	return min + (max - min) * (r * (100 - x) + x) / 100.0f;
}

} // namespace

extern "C" {

f32 chrGetRangedSpeed(chrdata *chr, f32 min, f32 max)
{
	return s_rangedSpeed(chr->speedrating, min, max);
}

f32 chrGetRangedArghSpeed(chrdata *chr, f32 min, f32 max)
{
	return s_rangedSpeed(chr->arghrating, min, max);
}

s32 weaponIsOneHanded(prop *prop)
{
	if (!prop || prop->type != PROPTYPE_WEAPON || !prop->obj) {
		return 0;
	}
	const weaponobj *weapon = (const weaponobj *)prop->obj;
	return weaponHasFlag(weapon->gunsettings.weaponnum, 0x8) != 0;
}

void chrGetAttackEntityPos(chrdata *chr, u32 attackflags, s32 entityid, coord *pos, RoomNum *rooms)
{
	if (attackflags & 0x200) {
		prop *target = chrGetTargetProp(chr);
		if (target) {
			*pos = target->pos;
			roomsCopy(target->rooms, rooms);
			return;
		}
	} else if (attackflags & 0x4) {
		chrdata *other = chrFindById(chr, entityid);
		if (other && other->prop) {
			*pos = other->prop->pos;
			roomsCopy(other->prop->rooms, rooms);
			return;
		}
	} else if (attackflags & 0x8) {
		pad p;
		padUnpack(entityid, PADFIELD_POS | PADFIELD_ROOM, &p);
		*pos = p.pos;
		rooms[0] = (RoomNum)p.room;
		rooms[1] = -1;
		return;
	}

	// Nothing to aim at: the character's own place.
	if (chr->prop) {
		*pos = chr->prop->pos;
		roomsCopy(chr->prop->rooms, rooms);
	} else {
		*pos = {};
		rooms[0] = -1;
	}
}

f32 chrGetAttackEntityRelativeAngle(chrdata *chr, u32 attackflags, s32 entityid)
{
	if (attackflags & 0x2) {
		return 0;
	}
	if (attackflags & 0x10) {
		f32 angle = (f32)entityid * (FULL_TURN_2PI / 65536.0f) - chrGetInverseTheta(chr);
		if (angle < 0) {
			angle += FULL_TURN_2PI;
		}
		return angle;
	}
	coord pos;
	RoomNum rooms[8];
	chrGetAttackEntityPos(chr, attackflags, entityid, &pos, rooms);
	return chrGetAngleToPos(chr, &pos);
}

f32 chrGetAttackEntityDistance(chrdata *chr, u32 attackflags, s32 entityid)
{
	if (attackflags & 0x200) {
		return chrGetDistanceToTarget(chr);
	}
	if (attackflags & 0x4) {
		return chrGetDistanceToChr(chr, entityid);
	}
	if (attackflags & 0x8) {
		return chrGetDistanceToPad(chr, entityid);
	}
	return 0;
}

void chrResetAimEndProperties(chrdata *chr)
{
	chr->aimendcount = 10;
	chr->aimendlshoulder = 0;
	chr->aimendrshoulder = 0;
	chr->aimendback = 0;
	chr->aimendsideback = 0;
}

void chrSetFiring(chrdata *chr, s32 hand, s32 firing)
{
	if (chr->prop) {
		propSetForceTick(chr->prop, firing);
	}
	prop *gun = chrGetHeldProp(chr, hand);
	if (gun) {
		weaponSetGunfireVisible(gun, firing, chr->prop ? chr->prop->rooms[0] : -1);
	}
}

void chrSetHandFiring(chrdata *chr, s32 hand, s32 firing)
{
	const u32 bit = hand == 1 ? 0x4 : 0x8;
	if (firing) {
		chr->hidden |= bit;
	} else {
		chr->hidden &= ~bit;
		chrSetFiring(chr, hand, 0);
	}
}

void chrStopFiring(chrdata *chr)
{
	if (chr->race == RACE_DRZUDEDO || chr->race == RACE_EYESPY || chr->aibot) {
		return;
	}
	chrSetHandFiring(chr, 0, 0);
	chrSetHandFiring(chr, 1, 0);
	chrResetAimEndProperties(chr);
	for (s32 hand = 0; hand < 2; hand++) {
		bgunFreeFireslotWrapper(chr->fireslots[hand]);
		chr->fireslots[hand] = -1;
	}
}

} // extern "C"
