/*
 * The firing range's data segment and its three script interpreters (weapon,
 * target and help scripts), and what happens to single targets: placement,
 * travel, turns, hits, destruction and the target queries of the autogun,
 * the threat finder, the vazadiro and the sight tracker.
 *
 * The segment is outside data: every read is bounded by its length, an
 * unknown op ends its script, and operands the tables do not allow skip
 * their op with one warning.
 */
#include <cmath>
#include <cstring>

#include "game/bgun.h"
#include "game/chr.h"
#include "game/explosion.h"
#include "game/hudmsg.h"
#include "game/objdamage.h"
#include "game/objectives.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/propsnd.h"
#include "game/shards.h"
#include "game/training.h"
#include "game/weaponobj.h"
#include "game/lang.h"
#include "lib/memp.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "romdata.h"
#include "system.h"

extern "C" {

// Order matters: frResolveFrPad draws random pads from index runs 4 to 12, 13 to 21 and 22 to 30,
// so moving an entry changes which pads a script can pick.
const u8 g_FrPads[FR_NUM_PADS] = { 214, 215, 217, 216, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229,
	230, 231, 232, 233, 234, 235, 244, 243, 242, 241, 240, 239, 238, 237, 236 };

}

namespace {

constexpr s32 kSfxFrConveyer = 1497;
constexpr s32 kSfxFrConveyerStop = 1498;
constexpr s32 kNumWeaponScripts = 34;
// Each script kind numbers its scripts from 0, and its base is added to index the one shared
// offset list. Target script 5 is entry 39 and help script 5 is entry 118.
constexpr s32 kTargetScriptBase = 34;
constexpr s32 kHelpScriptBase = 113;
constexpr s32 kAmmoTypeGrenade = 11;
// Cap on the ops one frRunScript call may execute, shared by its two loops, so a script whose ops
// keep returning 0 cannot hang the frame.
constexpr s32 kMaxStepsPerFrame = 64;
constexpr f32 kTwoPiRange = 6.282185f;
constexpr f32 kPi = 3.1415927f;

u32 s_FrSegLen;
u32 s_FrNumScripts;

/* Byte off of the segment, or -1 past its end. */
s32 frByte(u32 off)
{
	return g_FrRomData && off < s_FrSegLen ? g_FrRomData[off] : -1;
}

/* Whether the op at off has len bytes inside the segment. */
bool frFits(u32 off, u32 len)
{
	return g_FrRomData && off + len <= s_FrSegLen;
}

// Gives the position of the script's first op, just after its 254 mark, or -1 when no segment is
// loaded or the index is out of range.
s32 frScriptStart(s32 scriptnum)
{
	if (!g_FrScriptOffsets || scriptnum < 0 || (u32)scriptnum >= s_FrNumScripts) {
		return -1;
	}
	return g_FrScriptOffsets[scriptnum];
}

void frWarn(const char *what, s32 value)
{
	sysLogPrintf(LOG_WARNING, "FR: %s %d in the range's scripts; op skipped", what, value);
}

void frGetPadPos(s32 index, s32 slot, coord *out)
{
	out->x = 0.0f;
	out->y = 0.0f;
	out->z = 0.0f;
	if (index >= 0 && index < FR_NUM_PADS) {
		pad p;
		padUnpack(g_FrPads[index], PADFIELD_POS, &p);
		*out = p.pos;
	}
	// Spreads slots along z so that targets sharing a pad do not coincide: slot 3 stands 18 units
	// beyond slot 0.
	out->z += 6.0f * slot;
}

void frSetObjYaw(defaultobj *obj, f32 yaw)
{
	Mtxf m;
	mtx4LoadYRotation(yaw, &m);
	mtx00015f04(obj->model ? obj->model->scale : 1.0f, &m);
	mtx4ToMtx3(&m, obj->realrot);
}

// Moves a target and then calls func0f069c70 on its object. Placement, travel, arrival and removal
// all come through here, so pos is not written directly elsewhere in this code.
void frSetPos(prop *p, const coord &pos)
{
	p->pos = pos;
	if (p->obj) {
		func0f069c70(p->obj, 1, 0);
	}
}

void frShow(frtarget &t, bool visible)
{
	if (t.prop && t.prop->obj) {
		if (visible) {
			t.prop->obj->flags2 &= ~OBJFLAG2_INVISIBLE;
		} else {
			t.prop->obj->flags2 |= OBJFLAG2_INVISIBLE;
		}
	}
}

void frStopSounds(frtarget &t)
{
	if (t.prop) {
		psStopSound(t.prop, PSTYPE_ANY, 0xffff);
	}
}

void frStartConveyer(frtarget &t)
{
	if (t.prop) {
		psCreate(nullptr, t.prop, kSfxFrConveyer, -1, -1, 0, 0, 0, nullptr, -1.0f, nullptr, -1, -1.0f, -1.0f,
			-1.0f);
	}
}

// Reads the operand for the current difficulty. Such ops are followed by one byte per difficulty,
// so difficulty 2 takes the byte at off + 3.
s32 frDiffValue(u32 off)
{
	return frByte(off + 1 + g_FrData.difficulty);
}

s32 frCapacity(s32 ammotype)
{
	return bgunGetCapacityByAmmotype(ammotype);
}

s32 frPrimaryAmmoType()
{
	inventory_ammo *ammo = weaponGetAmmoByFunction(frGetWeaponBySlot(g_FrData.slot), 0);
	return ammo ? (s32)ammo->type : -1;
}

s32 frSlotOfProp(prop *p)
{
	// Without this test a null prop would match the first slot whose target object was not found.
	if (!p) {
		return -1;
	}
	for (s32 i = 0; i < FR_NUM_TARGETS; i++) {
		if (g_FrData.targets[i].prop == p) {
			return i;
		}
	}
	return -1;
}

bool frIsLive(const frtarget &t)
{
	return t.inuse && !t.destroyed && t.active;
}

} // namespace

extern "C" {

// [SECTION] segment

s32 frSetSegment(const u8 *data, u32 len)
{
	// Everything is cleared first and g_FrDataLoaded is set last, so a failed load leaves an empty
	// segment and not pointers from an earlier one.
	g_FrDataLoaded = 0;
	g_FrRomData = nullptr;
	g_FrScriptOffsets = nullptr;
	s_FrSegLen = 0;
	s_FrNumScripts = 0;
	if (!data || len < 18) {
		sysLogPrintf(LOG_WARNING, "FR: the range's data segment (%u bytes) is too short; no weapon list", len);
		return 0;
	}
	u8 *buffer = (u8 *)mempAlloc((len + 15) & ~15u, MEMPOOL_STAGE);
	if (!buffer) {
		sysLogPrintf(LOG_WARNING, "FR: no room for the range's data segment; no weapon list");
		return 0;
	}
	memcpy(buffer, data, len);
	u32 count = 0;
	// The first 18 bytes hold nine two-byte text ids, which could contain 254 by chance, so the
	// scan for script marks starts after them. The second pass below must use the same start and
	// test, or it would fill more entries than were counted.
	for (u32 i = 18; i < len; i++) {
		count += buffer[i] == 254;
	}
	// The extra entry keeps the size above zero when there are no scripts. Five scripts need 12
	// bytes, rounded up to 16.
	u16 *offsets = (u16 *)mempAlloc(((count + 1) * 2 + 15) & ~15u, MEMPOOL_STAGE);
	if (!offsets) {
		sysLogPrintf(LOG_WARNING, "FR: no room for the range's script index; no weapon list");
		return 0;
	}
	u32 n = 0;
	for (u32 i = 18; i < len; i++) {
		if (buffer[i] == 254) {
			// Offsets are 16 bits wide, so a start beyond 65535 is clamped and does not wrap to a
			// wrong early position.
			offsets[n++] = (u16)(i + 1 > 0xffff ? 0xffff : i + 1);
		}
	}
	g_FrRomData = buffer;
	g_FrScriptOffsets = offsets;
	s_FrSegLen = len;
	s_FrNumScripts = count;
	g_FrDataLoaded = 1;
	return 1;
}

char *frGetInstructionalText(s32 index)
{
	if (index < 0 || index > 8 || !frFits(index * 2, 2)) {
		return nullptr;
	}
	// The text id is stored high byte first: bytes 0x12 0x34 give id 0x1234.
	return langGet((g_FrRomData[index * 2] << 8) | g_FrRomData[index * 2 + 1]);
}

// Binds slots to placed objects by tag: slots 0 to 7 use tags 5 to 12, and slot 8 continues at 17.
// It must run before frInitTargets, which passes over slots without a prop. The objects stay
// invisible until that function shows them.
void frSetTargetProps(void)
{
	for (s32 i = 0; i < FR_NUM_TARGETS; i++) {
		s32 tag = i < 8 ? 5 + i : 17 + (i - 8);
		defaultobj *obj = objFindByTagId(tag);
		g_FrData.targets[i].prop = obj ? obj->prop : nullptr;
		if (obj) {
			obj->flags2 |= OBJFLAG2_INVISIBLE;
		}
	}
}

// Operands 31 to 34 mean a random pad: 31 gives 4 to 12, for instance, and 34 any of 4 to 30.
// These ignore the pad offset, while other operands have it added. The sum is not bounded here, so
// callers check it against FR_NUM_PADS.
s32 frResolveFrPad(s32 operand)
{
	switch (operand) {
	case 31:
		return 4 + rngRandom() % 9;
	case 32:
		return 13 + rngRandom() % 9;
	case 33:
		return 22 + rngRandom() % 9;
	case 34:
		return 4 + rngRandom() % 27;
	default:
		return operand + g_FrData.padindexoffset;
	}
}

// [SECTION] weapon and help scripts

void frExecuteWeaponScript(s32 scriptindex)
{
	frdata &fr = g_FrData;
	if (scriptindex < 0 || scriptindex >= kNumWeaponScripts) {
		return;
	}
	s32 start = frScriptStart(scriptindex);
	if (start < 0) {
		return;
	}
	// Length in bytes of ops 0 to 11, the op byte included. It drives both the bounds check and
	// the step to the next op, so a new op needs its length here.
	static const u8 lengths[] = { 5, 4, 4, 4, 4, 4, 4, 4, 2, 4, 2, 4 };
	s32 multiplier = 1;
	u32 off = start;
	s32 weapon = frGetWeaponBySlot(fr.slot);
	(void)weapon;
	while (true) {
		s32 op = frByte(off);
		if (op < 0 || op > 11 || !frFits(off, lengths[op])) {
			// 19 ends the script; any other byte (or the segment's end) ends it too.
			break;
		}
		// Ops 8 and 10 carry a single operand shared by all difficulties. The value read for op 0
		// goes unused, since its case reads its own four operands.
		s32 v = op == 8 || op == 10 ? frByte(off + 1) : frDiffValue(off);
		switch (op) {
		case 0: {
			s32 pad = frByte(off + 1);
			s32 script = frByte(off + 2);
			s32 maxdamage = frByte(off + 3);
			s32 flags = frByte(off + 4);
			// The low flag bits say on which difficulties the target appears: difficulty 1 needs
			// the bit of value 2. Others are skipped without using up a slot.
			if ((flags & (1 << fr.difficulty)) && fr.numtargets < FR_NUM_TARGETS) {
				s32 index = frResolveFrPad(pad);
				if (index < 0 || index >= FR_NUM_PADS) {
					frWarn("target pad", index);
				} else {
					frtarget &t = fr.targets[fr.numtargets];
					t.frpadindex = index & 3;
					t.scriptindex = (u8)script;
					t.maxdamage = (u8)maxdamage;
					t.inuse = 1;
					t.flags = (u8)flags;
					if (flags & FRTARGETFLAG_ROTATEONCLOAK) {
						t.rotateoncloak = 1;
					}
					if (flags & FRTARGETFLAG_ONEHITEXPLODE) {
						// Overrides the script's own limit, so the first counted hit is enough in
						// frTargetsDamagePass.
						t.maxdamage = 1;
					}
					fr.numtargets++;
				}
			}
			break;
		}
		case 1:
			fr.maxactivetargets = (u8)v;
			break;
		case 2:
			// With a multiplier of 10 set by an earlier op 11, an operand of 50 gives a goal of
			// 500, more than one byte could hold.
			fr.goalscore = (u16)(multiplier * v);
			break;
		case 3:
			fr.timelimit = (u8)(v == 255 ? 120 : v);
			break;
		case 4:
			fr.ammolimit = (u8)v;
			if (v != 255) {
				s32 cap = frPrimaryAmmoType() >= 0 ? frCapacity(frPrimaryAmmoType()) : 0;
				// The part of the allowance that exceeds the capacity for the ammo type is kept
				// apart: a limit of 100 with capacity 30 leaves 70 extra. A limit of 255 leaves
				// ammoextra as it was.
				fr.ammoextra = (s16)(v > cap ? v - cap : 0);
			}
			break;
		case 5:
			// Operand in tenths above normal speed: 5 gives a factor of 1.5, which scales the
			// travel speeds in the target scripts.
			fr.speed = 1.0f + 0.1f * v;
			break;
		case 6:
			fr.goalaccuracy = (u8)v;
			break;
		case 7:
			fr.goaltargets = (u8)v;
			break;
		case 8: {
			s32 hstart = frScriptStart(kHelpScriptBase + v);
			if (hstart < 0) {
				frWarn("help script", v);
				break;
			}
			fr.helpscriptindex = (u8)v;
			fr.helpscriptenabled = 1;
			// A help script marks its entry points with 251 to 253, one per difficulty. The search
			// stops at the 254 that opens the next script. When tags stand together, as in 251 252
			// 16, they share one entry, so up to two further tags are stepped over and the offset
			// lands on the 16.
			s32 tag = 251 + fr.difficulty;
			for (u32 i = hstart; i < s_FrSegLen && g_FrRomData[i] != 254; i++) {
				if (g_FrRomData[i] == tag) {
					u32 h = i + 1;
					if (frByte(h) > 250) {
						h++;
						if (frByte(h) > 250) {
							h++;
						}
					}
					fr.helpscriptoffset = (u8)(h - hstart > 255 ? 255 : h - hstart);
					break;
				}
			}
			break;
		}
		case 9:
			fr.sdgrenadelimit = (u8)v;
			if (v != 255) {
				s32 cap = frCapacity(kAmmoTypeGrenade);
				fr.sdgrenadeextra = (s16)(v > cap ? v - cap : 0);
			}
			break;
		case 10:
			fr.padindexoffset = (u8)v;
			break;
		case 11:
			multiplier = v == 0 ? 1 : v;
			break;
		}
		off += lengths[op];
	}
}

// Runs at most one op per call and keeps its place in helpscriptoffset between calls. The call in
// which a sleep runs out only clears it, and the next op follows on the next call.
void frExecuteHelpScript(void)
{
	frdata &fr = g_FrData;
	if (!fr.helpscriptenabled) {
		return;
	}
	if (fr.helpscriptsleep != 0) {
		fr.helpscriptsleep -= g_Vars.lvupdate60;
		if (fr.helpscriptsleep < 0) {
			fr.helpscriptsleep = 0;
		}
		return;
	}
	s32 start = frScriptStart(kHelpScriptBase + fr.helpscriptindex);
	if (start < 0) {
		fr.helpscriptenabled = 0;
		return;
	}
	u32 off = start + fr.helpscriptoffset;
	s32 op = frByte(off);
	switch (op) {
	case 16: {
		s32 k = frByte(off + 1);
		if (k < 0 || k > 8) {
			if (k > 8) {
				frWarn("instruction text", k);
			} else {
				fr.helpscriptenabled = 0;
				break;
			}
		} else if (char *text = frGetInstructionalText(k)) {
			hudmsgCreate(text, 10);
		}
		fr.helpscriptoffset = (u8)(fr.helpscriptoffset + 2);
		break;
	}
	case 17:
		// Waits for the first shot: the offset stays on this op, so it is tested again each call
		// until numshots is nonzero.
		if (fr.numshots != 0) {
			fr.helpscriptoffset++;
		}
		break;
	case 18:
		if (frByte(off + 1) < 0) {
			fr.helpscriptenabled = 0;
			break;
		}
		fr.helpscriptsleep = frByte(off + 1) * 60;
		fr.helpscriptoffset = (u8)(fr.helpscriptoffset + 2);
		break;
	default:
		fr.helpscriptenabled = 0;
		break;
	}
}

// [SECTION] targets

void frResetTarget(s32 targetnum)
{
	frtarget &t = g_FrData.targets[targetnum];
	prop *p = t.prop;
	memset(&t, 0, sizeof(t));
	t.prop = p;
	// Pad 0 is valid, so zero cannot mean "no pad". Left at 0, a first move to pad 0 would be
	// skipped as already done.
	t.frpadnum = -1;
}

s32 frTargetIsAtScriptStart(s32 targetnum)
{
	return g_FrData.targets[targetnum].scriptoffset == 0;
}

// Runs one op. A result of 0 asks the caller to go on with the next op at once; 1 means the target
// now has something to wait for, or the script cannot go on.
s32 frExecuteTargetScript(s32 targetnum)
{
	frtarget &t = g_FrData.targets[targetnum];
	if (!t.inuse) {
		return 1;
	}
	s32 start = frScriptStart(kTargetScriptBase + t.scriptindex);
	if (start < 0) {
		return 1;
	}
	u32 off = start + t.scriptoffset;
	s32 op = frByte(off);
	switch (op) {
	case 12: {
		if (!frFits(off, 4)) {
			return 1;
		}
		s32 index = frResolveFrPad(frByte(off + 1));
		s32 speed = frByte(off + 2);
		s32 sleep = frByte(off + 3);
		if (index < 0 || index >= FR_NUM_PADS) {
			frWarn("target pad", index);
			t.scriptoffset = (u8)(t.scriptoffset + 4);
			return 0;
		}
		if (index == t.frpadnum) {
			t.scriptoffset = (u8)(t.scriptoffset + 4);
			return 0;
		}
		t.frpadnum = (s8)index;
		frGetPadPos(index, targetnum, &t.dstpos);
		t.travelling = 1;
		if (speed == 255) {
			// A negative speed marks a jump: the target is put at its destination without travel
			// or conveyer sound.
			t.travelspeed = -1.0f;
		} else {
			if (g_FrNumSounds < 3) {
				g_FrNumSounds++;
				frStartConveyer(t);
			}
			// Gives units per sixtieth of a second: operand 120 with a range speed of 1.5 becomes
			// 3.0.
			t.travelspeed = speed / 60.0f * g_FrData.speed;
		}
		// This sleep starts only on arrival, because the script is disabled during travel and
		// frArrive enables it again.
		t.scriptsleep = sleep * 60;
		t.donestopsound = 0;
		t.scriptoffset = (u8)(t.scriptoffset + 4);
		return 1;
	}
	case 13:
		// Rewinds and stops. frRunScript sees the offset at 0 and carries on from the top within
		// the same frame.
		t.scriptoffset = 0;
		return 1;
	case 14:
		if (!frFits(off, 2)) {
			return 1;
		}
		t.scriptenabled = 1;
		t.scriptsleep = frByte(off + 1) * 60;
		t.scriptoffset = (u8)(t.scriptoffset + 2);
		return 1;
	case 15: {
		if (!frFits(off, 3)) {
			return 1;
		}
		s32 dir = frByte(off + 1);
		s32 duration = frByte(off + 2);
		if (dir > 3) {
			// Targets that turn with the player's cloak ignore scripted turns, since the movement
			// pass controls their angle.
			frWarn("turn", dir);
		} else if (!t.rotateoncloak) {
			static const f32 turns[] = { -kPi / 2, -kPi, kPi / 2, kPi };
			f32 turn = turns[dir];
			t.rotatetoangle = t.angle + turn;
			// The duration counts quarter seconds: a quarter turn with duration 2 is spread over
			// 30 sixtieths, about 0.052 radians each. Zero turns in a single step and avoids the
			// division. The script stays off until the movement pass finishes the turn.
			t.rotatespeed = duration ? turn / (duration * 15) : turn;
			t.rotating = 1;
			t.scriptenabled = 0;
		}
		t.scriptoffset = (u8)(t.scriptoffset + 3);
		return 1;
	}
	case 19:
		// The offset is left on the end mark, so if a finished rotation wakes the script, it parks
		// itself again.
		t.scriptenabled = 1;
		t.scriptsleep = FR_SCRIPT_NEVER;
		return 1;
	default:
		return 1;
	}
}

void frInitTargets(void)
{
	frdata &fr = g_FrData;
	s32 numactive = 0;
	for (s32 i = 0; i < FR_NUM_TARGETS; i++) {
		frtarget &t = fr.targets[i];
		if (!t.prop || !t.prop->obj) {
			continue;
		}
		defaultobj *obj = t.prop->obj;
		objFree(obj, 0, 1);
		obj->damage = 0;
		t.prop->timetoregen = 0;
		coord pos = { 0.0f, 5000.0f, 6.0f * i };
		bool hidden = true;
		if (t.inuse) {
			t.scriptenabled = 0;
			t.destroyed = 0;
			// The first maxactivetargets slots in use start active. The rest wait hidden at height
			// 5000 until frDestroyTarget brings them in one by one.
			t.active = numactive < fr.maxactivetargets;
			numactive += t.active;
			hidden = !t.active;
			frShow(t, t.active);
			frGetPadPos(t.frpadindex, i, &pos);
			frExecuteTargetScript(i);
			// An active target whose first op is a jump starts at its destination, so it is not
			// seen at the starting pad for a frame.
			if (t.travelling && t.travelspeed < 0.0f) {
				pos = t.dstpos;
			}
			if (hidden) {
				pos = { 0.0f, 5000.0f, 6.0f * i };
			}
		} else {
			frShow(t, false);
		}
		// The object's yaw runs half a turn ahead of t.angle, as in the movement pass: angle 0 is
		// yaw kPi, and a turned-away target has angle kPi and yaw 0.
		f32 yaw = kPi;
		if (t.flags & FRTARGETFLAG_TURNEDAWAY) {
			yaw = 0.0f;
			t.angle = kPi;
		}
		frSetObjYaw(obj, yaw);
		frSetPos(t.prop, pos);
	}
}

void frHideAllTargets(void)
{
	for (frtarget &t : g_FrData.targets) {
		frShow(t, false);
		frStopSounds(t);
	}
}

// Stops the conveyer sounds but not the travel. The silent mark makes repeated calls harmless, and
// frTargetsDamagePass clears it and restarts the sound.
void frSilenceTravellingTargets(void)
{
	for (frtarget &t : g_FrData.targets) {
		if (t.inuse && !t.destroyed && t.travelling && !t.silent) {
			t.silent = 1;
			frStopSounds(t);
		}
	}
}

// [SECTION] hits and destruction

void frCalculateHit(defaultobj *obj, coord *hitpos, f32 veravocharge)
{
	frdata &fr = g_FrData;
	if (!g_FrIsValidWeapon || !obj) {
		return;
	}
	for (frtarget &t : fr.targets) {
		if (!t.prop || t.prop->obj != obj) {
			continue;
		}
		f32 dx = hitpos->x - t.prop->pos.x;
		f32 dy = hitpos->y - t.prop->pos.y;
		f32 dz = hitpos->z - t.prop->pos.z;
		f32 dist = sqrtf(dx * dx + dy * dy + dz * dz);
		if (t.flags & FRTARGETFLAG_ONEHITEXPLODE) {
			t.damage = t.maxdamage;
		} else if (frGetWeaponBySlot(fr.slot) == WEAPON_VERAVO) {
			// A stronger charge counts as more hits: 50 adds 6. The sum is capped at 255 so that
			// the byte does not wrap back to a low count.
			s32 d = t.damage + (s32)(veravocharge * 0.1f) + 1;
			t.damage = (u8)(d > 255 ? 255 : d);
		} else if ((t.flags & FRTARGETFLAG_INVINCIBLE) && t.invincibletimer <= 299) {
			// invincible: the counter is spared, the zone still scores
		} else if (t.damage < 255) {
			t.damage++;
		}
		s32 points;
		// Bounds are exclusive, so a hit at exactly 18 units scores 5, not 10.
		if (dist < 18.0f) {
			points = 10;
			fr.numhitsbullseye++;
		} else if (dist < 37.0f) {
			points = 5;
			fr.numhitsring1++;
		} else if (dist < 56.0f) {
			points = 2;
			fr.numhitsring2++;
		} else {
			points = 1;
			fr.numhitsring3++;
		}
		fr.score += points;
		fr.feedbackzone = (u8)points;
		fr.feedbackttl = 60;
		return;
	}
}

// Kills from object damage ask for the bonus. Kills from the hit counter do not, as frCalculateHit
// has already scored those hits.
void frDestroyTarget(s32 targetnum, s32 withbonus)
{
	frdata &fr = g_FrData;
	frtarget &t = fr.targets[targetnum];
	if (withbonus) {
		fr.numhitsbullseye++;
		fr.score += 10;
		fr.feedbackzone = 11;
		fr.feedbackttl = 60;
	}
	if (g_FrNumSounds && t.travelling) {
		g_FrNumSounds--;
		frStopSounds(t);
	}
	if (t.prop && t.prop->obj) {
		defaultobj *obj = t.prop->obj;
		modelrodata_bbox *bbox = obj->model ? objFindBboxRodata(obj) : nullptr;
		if (bbox) {
			shardsCreate(&t.prop->pos, obj->realrot[0], obj->realrot[1], obj->realrot[2], bbox->xmin, bbox->xmax,
				bbox->ymin, bbox->ymax, 2, t.prop);
		}
	}
	// Shards and explosion use the prop's current position, so both must come before it is moved
	// out of sight below.
	fr.targetsdestroyed++;
	if ((t.flags & FRTARGETFLAG_ONEHITEXPLODE) && t.prop) {
		explosionCreateSimple(t.prop, &t.prop->pos, t.prop->rooms, 5, 1);
	}
	t.travelling = 0;
	t.active = 0;
	t.destroyed = 1;
	frShow(t, false);
	if (t.prop) {
		frSetPos(t.prop, { 0.0f, -5000.0f, 0.0f });
	}
	// Brings in the lowest waiting slot to replace the one lost. The destroyed mark set above
	// keeps this target from being chosen again.
	for (frtarget &w : fr.targets) {
		if (w.inuse && !w.destroyed && !w.active) {
			w.active = 1;
			frShow(w, true);
			break;
		}
	}
}

void frTargetsDamagePass(void)
{
	frdata &fr = g_FrData;
	s32 weapon = frGetWeaponBySlot(fr.slot);
	for (s32 i = 0; i < FR_NUM_TARGETS; i++) {
		frtarget &t = fr.targets[i];
		if (!frIsLive(t) || !t.prop) {
			continue;
		}
		defaultobj *obj = t.prop->obj;
		if (weapon == WEAPON_GRENADE || weapon == WEAPON_PROXIMITYMINE) {
			coordTriggerProxies(&t.prop->pos, 1);
		}
		if (t.travelling && t.silent) {
			t.silent = 0;
			if (t.travelspeed >= 0.0f) {
				frStartConveyer(t);
			}
		}
		// Within 0.85 radians of kPi the target shows its back, so damage to the object is
		// discarded.
		if (obj && t.angle > 2.2915926f && t.angle < 3.9915929f) {
			obj->damage = 0;
		}
		bool invincible = false;
		// Protection lasts until 300 sixtieths, about five seconds, have been counted while the
		// target is live. The flag is taken before the timer advances, so the frame that completes
		// the count is still protected.
		if ((t.flags & FRTARGETFLAG_INVINCIBLE) && t.invincibletimer <= 299) {
			invincible = true;
			t.invincibletimer += g_Vars.lvupdate60;
		}
		bool destroyed = false;
		if (obj && obj->damage > 0) {
			if (invincible || t.angle == kPi) {
				obj->damage = 0;
			} else if ((t.flags & FRTARGETFLAG_ONEHITEXPLODE) || obj->damage >= obj->maxdamage
				|| weapon == WEAPON_ZEVIDIZ) {
				frDestroyTarget(i, 1);
				destroyed = true;
			}
		}
		// The flag prevents a second destruction in the same pass, which would count the target
		// twice. A maxdamage of 255 means hits alone never destroy it.
		if (!destroyed && t.maxdamage != 255 && t.damage >= t.maxdamage) {
			frDestroyTarget(i, 0);
		}
	}
}

// [SECTION] movement

namespace {

void frRunScript(s32 i)
{
	frtarget &t = g_FrData.targets[i];
	s32 steps = 0;
	while (steps++ < kMaxStepsPerFrame && !frExecuteTargetScript(i)) {
	}
	// An offset of 0 here usually means op 13 has just rewound the script, so it runs on from the
	// top. The step count is not reset between the loops.
	if (frTargetIsAtScriptStart(i)) {
		while (steps++ < kMaxStepsPerFrame && !frExecuteTargetScript(i)) {
		}
	}
	(void)t;
}

void frArrive(frtarget &t)
{
	frSetPos(t.prop, t.dstpos);
	t.scriptenabled = 1;
	t.travelling = 0;
	if (!t.donestopsound) {
		t.donestopsound = 1;
		if (g_FrNumSounds) {
			g_FrNumSounds--;
		}
		frStopSounds(t);
		psCreate(nullptr, t.prop, kSfxFrConveyerStop, -1, -1, 0x400, 0, 0, nullptr, -1.0f, nullptr, -1, -1.0f, -1.0f,
			-1.0f);
	}
}

} // namespace

void frTargetsMovementPass(void)
{
	frdata &fr = g_FrData;
	player *pl = g_Vars.currentplayer;
	for (s32 i = 0; i < FR_NUM_TARGETS; i++) {
		frtarget &t = fr.targets[i];
		if (!frIsLive(t) || !t.prop) {
			continue;
		}
		if (t.travelling) {
			if (t.travelspeed < 0.0f) {
				// Marking the sound as done makes frArrive place the target without the stop sound
				// and without releasing a conveyer sound.
				t.donestopsound = 1;
				frArrive(t);
			} else {
				coord d = { t.dstpos.x - t.prop->pos.x, t.dstpos.y - t.prop->pos.y, t.dstpos.z - t.prop->pos.z };
				f32 dist = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
				// The update count is in 240ths and speeds are per sixtieth, hence the quarter. A
				// step that would reach or pass the destination arrives exactly there instead.
				f32 step = g_Vars.lvupdate240 * t.travelspeed * 0.25f;
				if (dist > 0.0f && step < dist) {
					coord pos = { t.prop->pos.x + d.x / dist * step, t.prop->pos.y + d.y / dist * step,
						t.prop->pos.z + d.z / dist * step };
					frSetPos(t.prop, pos);
				} else {
					frArrive(t);
				}
			}
		}
		if (t.rotateoncloak && !t.rotating) {
			if (t.timeuntilrotate != 0) {
				t.timeuntilrotate -= g_Vars.lvupdate60;
				if (t.timeuntilrotate <= 0) {
					t.timeuntilrotate = 0;
					t.rotating = 1;
				}
			} else {
				// The target turns to angle 0 while the player is cloaked and to kPi otherwise. It
				// waits 60 sixtieths first, then turns two degrees per sixtieth, so half a turn
				// takes about 1.5 seconds.
				bool cloaked = pl && pl->prop && pl->prop->chr && (pl->prop->chr->hidden & CHRH_CLOAKED);
				if (cloaked && t.angle != 0.0f) {
					t.rotatetoangle = 0.0f;
					t.rotatespeed = -0.034906585f;
					t.timeuntilrotate = 60;
				} else if (!cloaked && t.angle == 0.0f) {
					t.rotatetoangle = kPi;
					t.rotatespeed = 0.034906585f;
					t.timeuntilrotate = 60;
				}
			}
		}
		if (t.rotating) {
			f32 before = t.angle - t.rotatetoangle;
			t.angle += g_Vars.lvupdate240 * t.rotatespeed * 0.25f;
			f32 after = t.angle - t.rotatetoangle;
			// A sign change means the step passed the goal: from 0.02 below to 0.03 above, the
			// angle snaps to the goal. Exact equality could otherwise be missed for good.
			if (after == 0.0f || (before < 0.0f) != (after < 0.0f)) {
				t.angle = t.rotatetoangle;
				t.rotating = 0;
				t.scriptenabled = 1;
				// With no sleep left, the block below resumes the script in this same pass.
				t.scriptsleep = 0;
				if (t.angle < 0.0f) {
					t.angle += kTwoPiRange;
				} else if (t.angle >= kTwoPiRange) {
					t.angle -= kTwoPiRange;
				}
			}
			if (t.prop->obj) {
				frSetObjYaw(t.prop->obj, kPi + t.angle);
			}
		}
		if (t.scriptenabled && t.scriptsleep != FR_SCRIPT_NEVER) {
			t.scriptsleep -= g_Vars.lvupdate60;
			if (t.scriptsleep <= 0) {
				// Cleared before running, because ops that sleep set it again, while travel and
				// turns rely on it staying off until they finish.
				t.scriptenabled = 0;
				frRunScript(i);
			}
		}
	}
}

// [SECTION] queries

s32 frIsTargetOneHitExplodable(prop *p)
{
	s32 i = frSlotOfProp(p);
	if (i < 0) {
		return 0;
	}
	const frtarget &t = g_FrData.targets[i];
	return frIsLive(t) && (t.flags & FRTARGETFLAG_ONEHITEXPLODE) ? 1 : 0;
}

// Gives the bearing from pos to the target relative to the target's angle, wrapped to be
// non-negative. A target straight along +z gives 0 at angle 0, and about 3.14 when turned by kPi.
f32 frGetTargetAngleToPos(coord *targetpos, f32 targetangle, coord *pos)
{
	f32 a = atan2f(targetpos->x - pos->x, targetpos->z - pos->z);
	f32 r = a - targetangle;
	if (targetangle > a) {
		r += kTwoPiRange;
	}
	return r;
}

namespace {

bool frFaces(const frtarget &t, coord *pos)
{
	f32 a = frGetTargetAngleToPos(&t.prop->pos, t.angle, pos);
	// Accepts a quarter turn to either side. The upper bound is three quarters of kTwoPiRange,
	// matching the wrap used for the angle.
	return a <= kPi / 2 || a >= 4.711639f;
}

} // namespace

s32 frIsTargetFacingPos(prop *p, coord *pos)
{
	s32 i = frSlotOfProp(p);
	if (i < 0) {
		// Props that are not range targets count as facing, so this test does not rule them out.
		return 1;
	}
	const frtarget &t = g_FrData.targets[i];
	if (t.destroyed) {
		return 0;
	}
	return frFaces(t, pos) ? 1 : 0;
}

prop *frChooseAutogunTarget(coord *autogunpos)
{
	prop *best = nullptr;
	// Distances are compared squared, so this start value also limits the reach to about 23170
	// units. Equal distances keep the lower slot.
	f32 bestdist = 536870912.0f;
	for (const frtarget &t : g_FrData.targets) {
		if (!frIsLive(t) || !t.prop || !frFaces(t, autogunpos)) {
			continue;
		}
		f32 dx = t.prop->pos.x - autogunpos->x;
		f32 dy = t.prop->pos.y - autogunpos->y;
		f32 dz = t.prop->pos.z - autogunpos->z;
		f32 d = dx * dx + dy * dy + dz * dz;
		if (d < bestdist) {
			bestdist = d;
			best = t.prop;
		}
	}
	return best;
}

s32 frChooseVazadiroTarget(void)
{
	player *pl = g_Vars.currentplayer;
	if (!pl || pl->hands[0].gset.weaponnum != WEAPON_VAZADIRO) {
		return 0;
	}
	prop *best = nullptr;
	f32 bestc = 1.0f;
	f32 bestdist = -1.0f;
	const coord &pos = pl->varek2.unk10;
	const coord &look = pl->varek2.unk1c;
	for (const frtarget &t : g_FrData.targets) {
		if (!frIsLive(t) || !t.prop || !(t.flags & FRTARGETFLAG_VAZADIRO)) {
			continue;
		}
		// The vector runs from target to player, so a target ahead has a negative cosine: -1 is
		// dead centre. The smallest value wins, which picks the target nearest the line of sight,
		// not the closest one.
		coord d = { pos.x - t.prop->pos.x, pos.y - t.prop->pos.y, pos.z - t.prop->pos.z };
		f32 dist = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
		if (dist <= 0.0f) {
			continue;
		}
		f32 c = (d.x * look.x + d.y * look.y + d.z * look.z) / dist;
		if (c < 0.0f && c < bestc) {
			bestc = c;
			best = t.prop;
			bestdist = dist;
		}
	}
	// Written on every completed search, so an old target is cleared when none qualifies. With
	// another weapon in hand the function returns earlier and leaves both fields alone.
	pl->autoerasertarget = best;
	pl->autoeraserdist = best ? bestdist : -1.0f;
	return best != nullptr;
}

void func0f1a0924(prop *p)
{
	player *pl = g_Vars.currentplayer;
	if (!pl || !p || p->type != PROPTYPE_OBJ || !p->obj || p->obj->modelnum != MODEL_FIRINGRANGETARGET
		|| !p->obj->model) {
		return;
	}
	// Takes the first free entry unless the prop is found before it, which relies on entries being
	// filled from the front without gaps. When the list is full the prop is not tracked.
	for (trackedprop &tp : pl->trackedprops) {
		if (tp.prop == p) {
			return;
		}
		if (!tp.prop) {
			f32 x1 = -1.0f, x2 = -2.0f, y1 = -1.0f, y2 = -2.0f;
			modelGetScreenCoords(p->obj->model, &x2, &x1, &y2, &y1);
			tp.prop = p;
			// The screen box is widened by 2 on each side before it is cut to 16 bits.
			tp.x1 = (s16)(x1 - 2.0f);
			tp.x2 = (s16)(x2 + 2.0f);
			tp.y1 = (s16)(y1 - 2.0f);
			tp.y2 = (s16)(y2 + 2.0f);
			return;
		}
	}
}

}
