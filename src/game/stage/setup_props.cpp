/*
 * The setup command stream and the creation of a stage's props.
 *
 * setupCreateProps walks the stream twice. The first pass builds every
 * command in order: objects in place (setup_objects.cpp), characters,
 * objectives, tags and texts, filtered by the exclusion mask (difficulty
 * and, in a running match, the player count) and by the -nochr, -noobj and
 * -noprop switches. At the end command the simulants are spawned, the
 * match's props made, and the second pass makes the links between
 * commands (objects inside others, dual guns, lift doors, padlocks, safe
 * items, conditional scenery, blocked paths); in a match on the stages that
 * need them the solo stream's lifts and escalator steps are laid over the
 * match's, and too few weapon pickups force spawning with a weapon.
 *
 * Commands refer to each other by relative index. Every such index is
 * checked against the indexed stream (setup.cpp); one that points outside
 * is skipped like a missing target, with a warning.
 *
 * Sections: [SECTION] lengths and look-ups, [SECTION] first pass,
 * [SECTION] links, [SECTION] overlay and fallback, [SECTION] entry.
 */
#include "game/setup.h"

#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "game/bg.h"
#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/lang.h"
#include "game/modelmgr.h"
#include "game/setupsvc.h"
#include "launchsvc.h"
#include "lib/args.h"
#include "lib/model.h"
#include "lib/pathblocker.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"

// Index of the match weapon location being placed, or negative when there is none. The multi ammo
// crate step reads it to learn which weapon's ammo to hold, so it must be set before that crate's
// command is handled.
s32 g_SetupCurMpLocation = -1;
// Both counts are zeroed at the start of setupCreateProps, so they cover a single stage load. The
// location count feeds a log line in setupPickupFallback, while the created count decides whether
// that fallback fires.
s32 s_SetupMpWeaponLocationCount;
s32 s_SetupMpCreatedWeaponCount;

namespace {

// Settings that setupCreateProps fixes before the walk and the first pass then reads. There are
// two masks because lifts and escalator steps can be let through on stages where other objects are
// still filtered.
struct SetupPass {
	bool chrs;
	bool objs;
	bool hovercars;
	u32 mask;
	u32 liftmask;
	s32 difficulty;
};

SetupPass s_Pass;

u32 s_readU32(const void *p)
{
	// Copying the bytes lets the same four bytes be read whatever type the slot is declared as,
	// such as a pointer or a float, without breaking the aliasing or alignment rules.
	u32 v;
	memcpy(&v, p, sizeof(v));
	return v;
}

/* The relative index held in the low 32 bits of a pointer slot. */
s32 s_slotIndex(const void *slot)
{
	// The signed cast lets a link name a command before itself: 0xfffffffe reads as -2. The value
	// is meaningful until the link pass overwrites the slot with a real pointer, so read it before
	// storing.
	return (s32)s_readU32(slot);
}

s32 s_playerCount(void)
{
	s32 n = 0;
	for (player *p : g_Vars.players) {
		if (p) {
			n++;
		}
	}
	return n;
}

// The co-op and anti flags are ignored while a normal match runs, so values left in the mission
// config cannot affect it.
bool s_isCoopOrAnti(void)
{
	return !g_Vars.normmplayerisrunning && (g_MissionConfig.iscoop || g_MissionConfig.isanti);
}

// Gates two steps that belong together: dropping the exclusion mask for lifts in the first pass,
// and laying the solo lifts over the stream afterwards.
bool s_isSoloLiftStage(s32 stagenum)
{
	return stagenum == 0x1d || stagenum == 0x1e || stagenum == 0x21 || stagenum == 0x26 || stagenum == 0x2c
			|| stagenum == 0x2f;
}

} // namespace

extern "C" {

// [SECTION] lengths and look-ups

s32 setupGetCmdLength(const u32 *cmd)
{
	// Lengths are in 32-bit words, not bytes, and the type sits in the top byte of the first word.
	// A door is 64 words, so the next command starts 256 bytes later. No case returns zero, so a
	// walk that adds this length always moves forward.
	switch (s_readU32(cmd) >> 24) {
	case OBJTYPE_DOOR: return 64;
	case OBJTYPE_DOORSCALE:
	case OBJTYPE_LINKGUNS:
	case OBJTYPE_GRENADEPROB:
	case OBJECTIVETYPE_DESTROYOBJ:
	case OBJECTIVETYPE_COMPFLAGS:
	case OBJECTIVETYPE_FAILFLAGS:
	case OBJECTIVETYPE_COLLECTOBJ:
	case OBJECTIVETYPE_THROWOBJ: return 2;
	case OBJTYPE_BASIC:
	case OBJTYPE_ALARM:
	case OBJTYPE_HANGINGMONITORS:
	case OBJTYPE_DEBRIS:
	case OBJTYPE_HAT:
	case OBJTYPE_GASBOTTLE:
	case OBJTYPE_SAFE: return 28;
	case OBJTYPE_KEY:
	case OBJTYPE_AMMOCRATE:
	case OBJTYPE_GLASS: return 30;
	case OBJTYPE_CCTV: return 54;
	case OBJTYPE_WEAPON:
	case OBJTYPE_SHIELD:
	case OBJTYPE_TANK:
	case OBJTYPE_TINTEDGLASS:
	case OBJTYPE_MINE:
	case OBJTYPE_ESCASTEP: return 32;
	case OBJTYPE_CHR: return 11;
	case OBJTYPE_SINGLEMONITOR:
	case OBJTYPE_HOVERBIKE: return 62;
	case OBJTYPE_MULTIMONITOR: return 158;
	case OBJTYPE_AUTOGUN: return 52;
	case OBJTYPE_LINKLIFTDOOR:
	case OBJTYPE_CONDITIONALSCENERY:
	// Safe-item links are 10 words like their record; one word would put every later command out of step.
	case OBJTYPE_SAFEITEM: return 10;
	case OBJTYPE_MULTIAMMOCRATE: return 48;
	case OBJTYPE_TAG:
	case OBJECTIVETYPE_HOLOGRAPH:
	case OBJECTIVETYPE_ENTERROOM:
	case OBJECTIVETYPE_THROWINROOM:
	case OBJTYPE_BRIEFING: return 6;
	case OBJTYPE_BEGINOBJECTIVE: return 4;
	case OBJTYPE_RENAMEOBJ: return 12;
	case OBJTYPE_PADLOCKEDDOOR:
	case OBJTYPE_BLOCKEDPATH: return 8;
	case OBJTYPE_TRUCK: return 42;
	case OBJTYPE_HELI:
	case OBJTYPE_HOVERPROP: return 44;
	case OBJTYPE_CAMERAPOS: return 7;
	case OBJTYPE_LIFT:
	case OBJTYPE_HOVERCAR: return 46;
	case OBJTYPE_FAN: return 34;
	case OBJTYPE_PADEFFECT: return 3;
	case OBJTYPE_CHOPPER: return 68;
	default: return 1;
	}
}

s32 setupIsObjectType(u32 type)
{
	// Lists the types that carry a link, a setting or a text instead of an object. Any type not
	// named here counts as an object, unknown ones included, which is why setupGetObjByCmdIndex
	// also checks the length.
	switch (type) {
	case OBJTYPE_DOORSCALE:
	case OBJTYPE_CHR:
	case OBJTYPE_LINKGUNS:
	case OBJTYPE_GRENADEPROB:
	case OBJTYPE_LINKLIFTDOOR:
	case OBJTYPE_RENAMEOBJ:
	case OBJTYPE_PADLOCKEDDOOR:
	case OBJTYPE_SAFEITEM:
	case OBJTYPE_CAMERAPOS:
	case OBJTYPE_CONDITIONALSCENERY:
	case OBJTYPE_BLOCKEDPATH:
	case OBJTYPE_PADEFFECT:
	case OBJTYPE_END:
		return 0;
	default:
		return !(type >= OBJTYPE_TAG && type <= OBJTYPE_BRIEFING);
	}
}

s32 setupGetNumCmds(void)
{
	s32 n = 0;
	setupStreamOffsets(&n);
	return n;
}

u32 *setupGetCmdByIndex(s32 cmdindex)
{
	s32 n = 0;
	const u32 *offsets = setupStreamOffsets(&n);
	// Loops bounded by setupGetNumCmds use the result without a null check, because they stay
	// inside this range. Other callers must be ready for null.
	if (!offsets || cmdindex < 0 || cmdindex >= n) {
		return nullptr;
	}
	return g_StageSetup.props + offsets[cmdindex];
}

// Gives the command viewed as an object, or null when the type or length rules it out. The object
// may not have been built: a non-null result can still have a null prop, so links test that
// separately.
defaultobj *setupGetObjByCmdIndex(s32 cmdindex)
{
	u32 *cmd = setupGetCmdByIndex(cmdindex);
	// A one-word command of an object type (0x29, unknown types) holds no object header.
	if (!cmd || !setupIsObjectType(cmd[0] >> 24) || setupGetCmdLength(cmd) < 28) {
		return nullptr;
	}
	return (defaultobj *)cmd;
}

s32 setupGetCmdIndexByTag(tag *tag)
{
	s32 n = 0;
	const u32 *offsets = setupStreamOffsets(&n);
	for (s32 i = 0; offsets && i < n; i++) {
		// Matches by address, so the tag has to be the record inside the current stream. A copy of
		// it gives -1.
		if ((void *)(g_StageSetup.props + offsets[i]) == (void *)tag) {
			return i;
		}
	}
	return -1;
}

s32 setupGetCmdIndexByProp(struct prop *prop)
{
	s32 n = 0;
	const u32 *offsets = setupStreamOffsets(&n);
	// Testing prop in the loop condition makes a null prop return -1. Without it, null would match
	// the first object that was never built.
	for (s32 i = 0; prop && offsets && i < n; i++) {
		defaultobj *obj = setupGetObjByCmdIndex(i);
		if (obj && obj->prop == prop) {
			return i;
		}
	}
	return -1;
}

/* The command index at a relative offset from index, or -1 (with a warning) when it lies outside the stream. */
s32 setupResolveRelativeIndex(s32 index, s32 rel, const char *what)
{
	// The sum is made in 64 bits so that a wild offset cannot wrap round into the valid range.
	// Index 10 with offset 5 gives 15, and with offset -11 gives -1, which is refused. Once the
	// range test passes, narrowing back loses nothing.
	const s64 target = (s64)index + rel;
	if (target < 0 || target >= setupGetNumCmds()) {
		sysLogPrintf(LOG_WARNING, "SETUP: command %d names %s at relative index %d outside the stream -- skipped", index,
				what, rel);
		return -1;
	}
	return (s32)target;
}

/* The object at a relative offset, or null. */
static defaultobj *setupObjAt(s32 index, s32 rel, const char *what)
{
	// Null has two causes here: an index outside the stream, which is logged, and a target that is
	// not an object, which passes silently.
	const s32 target = setupResolveRelativeIndex(index, rel, what);
	return target >= 0 ? setupGetObjByCmdIndex(target) : nullptr;
}

// [SECTION] first pass

static bool setupExcluded(const defaultobj *obj, u32 mask)
{
	// One shared bit is enough to exclude the object, and a mask of zero excludes nothing.
	return (obj->flags2 & mask) != 0;
}

static void setupFirstPassMultiAmmoCrate(multiammocrateobj *crate, s32 index)
{
	// Starts at 1 so that a crate outside a match, or with no location chosen, passes the quantity
	// test below with the slots it already holds.
	s32 qty = 1;
	if (g_Vars.normmplayerisrunning && g_SetupCurMpLocation >= 0) {
		mpweapon *weapon = mpGetMpWeaponByLocation(g_SetupCurMpLocation);
		// The row number comes from pointer subtraction, which has meaning only for a pointer
		// inside g_MpWeapons, so the bounds are tested first.
		if (weapon && weapon >= g_MpWeapons && weapon < g_MpWeapons + NUM_MPWEAPONS) {
			const s32 row = (s32)(weapon - g_MpWeapons);
			const s32 pritype = catalogGetMpWeaponPriAmmoType(row);
			const s32 sectype = catalogGetMpWeaponSecAmmoType(row);
			const s32 priqty = catalogGetMpWeaponPriAmmoQty(row);
			const s32 secqty = catalogGetMpWeaponSecAmmoQty(row);
			// Ammo types count from 1 and slots from 0: type 7 with quantity 50 writes 50 to
			// slots[6]. Types outside 1 to 19 have no slot and are passed over. If both types are
			// the same, the secondary quantity replaces the primary.
			if (pritype >= 1 && pritype <= 19) {
				crate->slots[pritype - 1].quantity = (u16)priqty;
			}
			if (sectype >= 1 && sectype <= 19) {
				crate->slots[sectype - 1].quantity = (u16)secqty;
			}
			// The primary quantity alone decides whether the crate is made; at zero it is skipped.
			qty = priqty;
		}
	}
	if (s_Pass.objs && qty >= 1 && !setupExcluded(&crate->base, s_Pass.mask)) {
		// Models for the filled slots are loaded before the crate is created. A model number of
		// 0xffff marks a slot with nothing to load.
		for (const ammocount &slot : crate->slots) {
			if (slot.quantity && slot.modelnum != 0xffff) {
				setupLoadModeldef(slot.modelnum);
			}
		}
		setupCreateObject(&crate->base, index);
	}
}

// Handles one command, and order matters for some types: a door scale affects what follows it, and
// a grenade probability needs its character to exist already. Tags and renames may point forward,
// since they store the address of a record in the stream and do not need it built yet.
static void setupFirstPass(u32 *cmd, s32 index)
{
	const u32 type = cmd[0] >> 24;
	defaultobj *obj = (defaultobj *)cmd;
	// Canvas mode leaves out keys, autoguns, hats and characters, while doors, weapons and other
	// scenery are still built.
	const bool canvas = forgeIsCanvasMode() != 0;

	switch (type) {
	case OBJTYPE_DOOR:
		if (s_Pass.objs && !setupExcluded(obj, s_Pass.mask)) {
			setupCreateDoor((doorobj *)cmd, index);
		}
		break;
	case OBJTYPE_DOORSCALE:
		// The scale is 16.16 fixed point: 0x18000 is 98304, and 98304 / 65536 gives 1.5. It is
		// held in a global, so it stays in force until another such command replaces it.
		g_DoorScale = (f32)((doorscaleobj *)cmd)->scale / 65536.0f;
		break;
	case OBJTYPE_BASIC:
	case OBJTYPE_ALARM:
	case OBJTYPE_AMMOCRATE:
	case OBJTYPE_DEBRIS:
	case OBJTYPE_GASBOTTLE:
	case OBJTYPE_SAFE:
		if (s_Pass.objs && !setupExcluded(obj, s_Pass.mask)) {
			setupCreateObject(obj, index);
		}
		break;
	case OBJTYPE_29:
		// One word long: building it as an object would overwrite the commands after it.
		sysLogPrintf(LOG_WARNING, "SETUP: command %d of type 0x29 holds no object record -- not built", index);
		break;
	case OBJTYPE_KEY:
		// Keys, weapons and hats follow the character switch and not the object switch, so -nochr
		// removes them and -noobj does not.
		if (s_Pass.chrs && !canvas && !setupExcluded(obj, s_Pass.mask)) {
			setupCreateKey((keyobj *)cmd, index);
		}
		break;
	case OBJTYPE_CCTV:
	case OBJTYPE_SINGLEMONITOR:
	case OBJTYPE_MULTIMONITOR:
	case OBJTYPE_HANGINGMONITORS:
	case OBJTYPE_MINE:
		if (s_Pass.objs && !setupExcluded(obj, s_Pass.mask)) {
			setupPrepareCommand(cmd, index);
		}
		break;
	case OBJTYPE_AUTOGUN:
		if (s_Pass.objs && !canvas && !setupExcluded(obj, s_Pass.mask)) {
			setupCreateAutogun((autogunobj *)cmd, index);
		}
		break;
	case OBJTYPE_WEAPON:
		if (s_Pass.chrs && !setupExcluded(obj, s_Pass.mask)) {
			setupPlaceWeapon((weaponobj *)cmd, index);
		}
		break;
	case OBJTYPE_HAT:
		if (s_Pass.chrs && !canvas && !setupExcluded(obj, s_Pass.mask)) {
			setupCreateHat(obj, index);
		}
		break;
	case OBJTYPE_CHR:
		if (s_Pass.chrs && !canvas) {
			chrdata *chr = bodyAllocateChr(g_Vars.stagenum, (packedchr *)cmd, index);
			if (chr) {
				setupCreateTinyModeExtraChrs(g_Vars.stagenum, (packedchr *)cmd, index, chr);
			}
		}
		break;
	case OBJTYPE_GRENADEPROB: {
		grenadeprobobj *rec = (grenadeprobobj *)cmd;
		// The lookup finds characters that are already built, so this record has to come after its
		// character in the stream. With no such character, or one lacking a prop or model, the
		// record has no effect.
		chrdata *chr = chrFindByLiteralId(rec->chrnum);
		if (chr && chr->prop && chr->model) {
			chr->grenadeprob = (u8)rec->probability;
		}
		break;
	}
	case OBJTYPE_MULTIAMMOCRATE:
		setupFirstPassMultiAmmoCrate((multiammocrateobj *)cmd, index);
		break;
	case OBJTYPE_SHIELD:
		// When g_Jpn is set the exclusion mask is ignored for shields, though the object switch
		// still applies.
		if (s_Pass.objs && (g_Jpn || !setupExcluded(obj, s_Pass.mask))) {
			shieldobj *shield = (shieldobj *)cmd;
			// The float field first holds a raw 16.16 number, so its bits are read as an integer
			// and then replaced by the real value: 0x8000 becomes 0.5. The conversion is done in
			// place and must happen once, because a second run would take the float's bits for
			// fixed point.
			const f32 amount = (f32)(s32)s_readU32(&shield->initialamount) / 65536.0f;
			shield->initialamount = amount;
			shield->amount = amount;
			setupCreateObject(obj, index);
		}
		break;
	case OBJTYPE_TAG: {
		tag *t = (tag *)cmd;
		const s32 target = setupResolveRelativeIndex(index, t->cmdoffset, "a tagged object");
		// The tag is inserted even when the target is missing, so code that looks up tags can meet
		// one whose obj is null.
		t->obj = target >= 0 ? setupGetObjByCmdIndex(target) : nullptr;
		if (t->obj) {
			t->obj->hidden |= OBJHFLAG_TAGGED;
		}
		tagInsert(t);
		break;
	}
	case OBJTYPE_BEGINOBJECTIVE: {
		objective *o = (objective *)cmd;
		objectiveInsert(o);
		// The briefing has six rows. An objective with an index outside 0 to 5 is still inserted
		// above but gets no row.
		if (o->index >= 0 && o->index < 6) {
			g_Briefing.objectivenames[o->index] = (u16)o->text;
			g_Briefing.objectivedifficulties[o->index] = (u16)(u8)o->difficulties;
		}
		break;
	}
	case OBJECTIVETYPE_HOLOGRAPH:
		objectiveAddHolographCriteria((criteria_holograph *)cmd);
		break;
	case OBJECTIVETYPE_ENTERROOM:
		objectiveAddRoomEnteredCriteria((criteria_roomentered *)cmd);
		break;
	case OBJECTIVETYPE_THROWINROOM:
		objectiveAddThrowInRoomCriteria((criteria_throwinroom *)cmd);
		break;
	case OBJTYPE_BRIEFING: {
		briefingobj *b = (briefingobj *)cmd;
		briefingInsert(b);
		// Briefing types run against difficulty: 0 wants type 3, 1 wants type 2, and higher values
		// want type 1. If several match, the last in the stream wins; if none does, the default
		// text set by setupCreateProps stays.
		const s32 wanted = s_Pass.difficulty == 0 ? 3 : s_Pass.difficulty == 1 ? 2 : 1;
		if ((s32)b->type == wanted) {
			g_Briefing.briefingtextnum = (u16)b->text;
		}
		break;
	}
	case OBJTYPE_RENAMEOBJ: {
		textoverride *o = (textoverride *)cmd;
		const s32 target = setupResolveRelativeIndex(index, o->objoffset, "a renamed object");
		// As with tags, the override is inserted whether or not its object was found.
		o->obj = target >= 0 ? setupGetObjByCmdIndex(target) : nullptr;
		if (o->obj) {
			o->obj->hidden |= OBJHFLAG_TEXTOVERRIDDEN;
		}
		invInsertTextOverride(o);
		break;
	}
	case OBJTYPE_CAMERAPOS:
		setupPrepareCommand(cmd, index);
		break;
	case OBJTYPE_LIFT:
	case OBJTYPE_ESCASTEP:
		// Uses liftmask, which is zero on the solo lift stages in a match, so no lift or step is
		// excluded there.
		if (s_Pass.objs && !setupExcluded(obj, s_Pass.liftmask)) {
			setupPrepareCommand(cmd, index);
		}
		break;
	case OBJTYPE_HOVERCAR:
		if (s_Pass.objs && s_Pass.hovercars && !setupExcluded(obj, s_Pass.mask)) {
			setupPrepareCommand(cmd, index);
		}
		break;
	case OBJTYPE_TRUCK:
	case OBJTYPE_HELI:
	case OBJTYPE_CHOPPER:
	case OBJTYPE_GLASS:
	case OBJTYPE_TINTEDGLASS:
	case OBJTYPE_HOVERBIKE:
	case OBJTYPE_HOVERPROP:
	case OBJTYPE_FAN:
		if (s_Pass.objs && !setupExcluded(obj, s_Pass.mask)) {
			setupPrepareCommand(cmd, index);
		}
		break;
	case OBJTYPE_PADEFFECT:
		// Keeps the address of the first pad effect and counts the rest through the index; the
		// records stay where they are in the stream.
		if (!g_PadEffects) {
			g_PadEffects = (padeffectobj *)cmd;
		}
		g_LastPadEffectIndex++;
		break;
	default:
		break;
	}
}

// [SECTION] links

static bool setupHasProp(const defaultobj *obj)
{
	// A null prop is how the link pass recognises an object that the switches, the mask or a
	// failed creation kept out of the stage.
	return obj && obj->prop;
}

// Must run after the whole first pass, because a link can name a later command and needs its prop.
// A link that fails its checks is left alone, with the raw indexes still in its slots. The
// returned total counts commands of the listed object types, built or not, and is used for
// logging.
static s32 setupLinkPass(void)
{
	const s32 n = setupGetNumCmds();
	s32 objects = 0;
	for (s32 i = 0; i < n; i++) {
		u32 *cmd = setupGetCmdByIndex(i);
		const u32 type = cmd[0] >> 24;
		switch (type) {
		case OBJTYPE_BASIC:
		case OBJTYPE_KEY:
		case OBJTYPE_AMMOCRATE:
		case OBJTYPE_WEAPON:
		case OBJTYPE_SINGLEMONITOR:
		case OBJTYPE_DEBRIS:
		case OBJTYPE_MULTIAMMOCRATE:
		case OBJTYPE_SHIELD:
		case OBJTYPE_GASBOTTLE:
		case OBJTYPE_GLASS:
		case OBJTYPE_SAFE:
		case OBJTYPE_TINTEDGLASS: {
			defaultobj *obj = (defaultobj *)cmd;
			objects++;
			// With this flag set, pad holds a relative command index: command 40 with pad -3 is
			// inside command 37. If the owner was not built, the object keeps its place in the
			// world and gets no owner flag.
			if (obj->prop && (obj->flags & OBJFLAG_INSIDEANOTHEROBJ)) {
				defaultobj *owner = setupObjAt(i, obj->pad, "an owner");
				if (setupHasProp(owner)) {
					obj->hidden |= OBJHFLAG_HASOWNER;
					if (obj->model) {
						modelSetScale(obj->model, obj->model->scale);
					}
					propReparent(obj->prop, owner->prop);
				}
			}
			break;
		}
		case OBJTYPE_LINKGUNS: {
			linkgunsobj *link = (linkgunsobj *)cmd;
			const s32 a = setupResolveRelativeIndex(i, link->offset1, "a linked gun");
			const s32 b = setupResolveRelativeIndex(i, link->offset2, "a linked gun");
			u32 *wa = a >= 0 ? setupGetCmdByIndex(a) : nullptr;
			u32 *wb = b >= 0 ? setupGetCmdByIndex(b) : nullptr;
			// The recording call comes last in the condition, so it sees links that passed the
			// other tests, and a false result from it cancels the link. Arguments that a kind of
			// link does not use are passed as -1. The other cases follow the same pattern.
			if (wa && wb && wa[0] >> 24 == OBJTYPE_WEAPON && wb[0] >> 24 == OBJTYPE_WEAPON
					&& scenarioSourceSetupGraphRecordBehaviorLink(SETUP_LINK_LINKGUNS, i, a, b, -1, -1, -1)) {
				propweaponSetDual((weaponobj *)wa, (weaponobj *)wb);
			}
			break;
		}
		case OBJTYPE_LINKLIFTDOOR: {
			linkliftdoorobj *link = (linkliftdoorobj *)cmd;
			const s32 d = setupResolveRelativeIndex(i, s_slotIndex(&link->door), "a lift door");
			const s32 l = setupResolveRelativeIndex(i, s_slotIndex(&link->lift), "a lift");
			defaultobj *door = d >= 0 ? setupGetObjByCmdIndex(d) : nullptr;
			defaultobj *lift = l >= 0 ? setupGetObjByCmdIndex(l) : nullptr;
			if (setupHasProp(door) && setupHasProp(lift)
					&& scenarioSourceSetupGraphRecordBehaviorLink(SETUP_LINK_LIFTDOOR, i, d, l, -1, link->stopnum, -1)) {
				// From here the slots hold prop pointers in place of relative indexes. Both
				// indexes had to be read first, and running the link pass again on the same stream
				// would take pointer bits for indexes.
				link->door = door->prop;
				link->lift = lift->prop;
				setupCreateLiftDoor(link);
				door->hidden |= OBJHFLAG_LIFTDOOR;
			}
			break;
		}
		case OBJTYPE_PADLOCKEDDOOR: {
			padlockeddoorobj *link = (padlockeddoorobj *)cmd;
			const s32 d = setupResolveRelativeIndex(i, s_slotIndex(&link->door), "a padlocked door");
			const s32 l = setupResolveRelativeIndex(i, s_slotIndex(&link->lock), "a padlock");
			defaultobj *door = d >= 0 ? setupGetObjByCmdIndex(d) : nullptr;
			defaultobj *lock = l >= 0 ? setupGetObjByCmdIndex(l) : nullptr;
			// The type is checked because the object is cast to a doorobj below, which is longer
			// than a plain object. Unlike a lift door link, this one stores the objects themselves
			// and not their props.
			if (setupHasProp(door) && door->type == OBJTYPE_DOOR && setupHasProp(lock)
					&& scenarioSourceSetupGraphRecordBehaviorLink(SETUP_LINK_PADLOCKEDDOOR, i, d, l, -1, -1, -1)) {
				link->door = (doorobj *)door;
				link->lock = lock;
				setupCreatePadlockedDoor(link);
				door->hidden |= OBJHFLAG_PADLOCKEDDOOR;
			}
			break;
		}
		case OBJTYPE_SAFEITEM: {
			safeitemobj *link = (safeitemobj *)cmd;
			const s32 it = setupResolveRelativeIndex(i, s_slotIndex(&link->item), "a safe item");
			const s32 sf = setupResolveRelativeIndex(i, s_slotIndex(&link->safe), "a safe");
			const s32 d = setupResolveRelativeIndex(i, s_slotIndex(&link->door), "a safe door");
			defaultobj *item = it >= 0 ? setupGetObjByCmdIndex(it) : nullptr;
			defaultobj *safe = sf >= 0 ? setupGetObjByCmdIndex(sf) : nullptr;
			defaultobj *door = d >= 0 ? setupGetObjByCmdIndex(d) : nullptr;
			// All three parts must be built, and the safe and door must have the right types,
			// before any slot is changed; a partial link is never stored.
			if (setupHasProp(item) && setupHasProp(safe) && safe->type == OBJTYPE_SAFE && setupHasProp(door)
					&& door->type == OBJTYPE_DOOR
					&& scenarioSourceSetupGraphRecordBehaviorLink(SETUP_LINK_SAFEITEM, i, it, sf, d, -1, -1)) {
				link->item = item;
				link->safe = safe;
				link->door = (doorobj *)door;
				setupCreateSafeItem(link);
				item->flags2 |= 0x04;
				door->flags2 |= 0x04;
			}
			break;
		}
		case OBJTYPE_CONDITIONALSCENERY: {
			linksceneryobj *link = (linksceneryobj *)cmd;
			// Zero means that this side has no scenery, since a relative index of 0 would name the
			// link itself. It is therefore not resolved and gives no warning. A trigger with just
			// one of the two is valid.
			const s32 rawUnexp = s_slotIndex(&link->unexp), rawExp = s_slotIndex(&link->exp);
			const s32 t = setupResolveRelativeIndex(i, s_slotIndex(&link->trigger), "a scenery trigger");
			const s32 u = rawUnexp ? setupResolveRelativeIndex(i, rawUnexp, "unexploded scenery") : -1;
			const s32 e = rawExp ? setupResolveRelativeIndex(i, rawExp, "exploded scenery") : -1;
			defaultobj *trigger = t >= 0 ? setupGetObjByCmdIndex(t) : nullptr;
			defaultobj *unexp = u >= 0 ? setupGetObjByCmdIndex(u) : nullptr;
			defaultobj *exp = e >= 0 ? setupGetObjByCmdIndex(e) : nullptr;
			// A side that was named but not built drops the whole link, while a side that was left
			// at zero does not.
			if (!setupHasProp(trigger) || (rawUnexp && !setupHasProp(unexp)) || (rawExp && !setupHasProp(exp))) {
				break;
			}
			if (!scenarioSourceSetupGraphRecordBehaviorLink(SETUP_LINK_CONDITIONAL, i, t, u, e, -1, -1)) {
				break;
			}
			link->trigger = trigger;
			link->unexp = unexp;
			// exp is null here only when its raw index was zero, so the slot is left as it was.
			if (exp) {
				link->exp = exp;
			}
			setupCreateConditionalScenery(link);
			trigger->hidden |= OBJHFLAG_CONDITIONALSCENERY;
			if (unexp) {
				unexp->hidden |= OBJHFLAG_CONDITIONALSCENERY;
			}
			if (exp) {
				exp->hidden |= OBJHFLAG_CONDITIONALSCENERY;
				exp->flags2 |= 0x80000;
			}
			// One object can be both a scenery trigger and a path blocker, and the two links may
			// come in either order. Whichever is handled second sees the other's flag and makes
			// this call. The blocked path case below has the mirror of this test.
			if (trigger->hidden & OBJHFLAG_BLOCKEDPATH) {
				objSetBlockedPathUnblocked(trigger, 0);
			}
			break;
		}
		case OBJTYPE_BLOCKEDPATH: {
			blockedpathobj *link = (blockedpathobj *)cmd;
			const s32 b = setupResolveRelativeIndex(i, s_slotIndex(&link->blocker), "a path blocker");
			defaultobj *blocker = b >= 0 ? setupGetObjByCmdIndex(b) : nullptr;
			if (setupHasProp(blocker)
					&& scenarioSourceSetupGraphRecordBehaviorLink(SETUP_LINK_BLOCKEDPATH, i, b, -1, -1, link->waypoint1,
							link->waypoint2)) {
				link->blocker = blocker;
				setupCreateBlockedPath(link);
				blocker->hidden |= OBJHFLAG_BLOCKEDPATH;
				// Covers the order in which the conditional scenery link came first: its flag is
				// already set, so the path state is set here.
				if (blocker->hidden & OBJHFLAG_CONDITIONALSCENERY) {
					objSetBlockedPathUnblocked(blocker, 0);
				}
			}
			break;
		}
		default:
			break;
		}
	}
	return objects;
}

// [SECTION] overlay and fallback

static void setupSoloLiftOverlay(s32 stagenum)
{
	// Loads the solo setup, indexes it, makes it the current stream, builds its lifts and
	// escalator steps, then puts the match stream back. A failed load or an unusable block returns
	// before anything is swapped, leaving the match's own props as they are.
	catalog_stage_result_t stage = {};
	catalogGetStageResultByIndex(g_StageIndex, &stage);
	u32 size = 0;
	// The commands are built in place inside this block, so it has to outlive the props made from
	// it. This function does not release it.
	u8 *block = (u8 *)scenarioSourceLoadSetupForStage(&stage, 0, &size);
	if (!block) {
		sysLogPrintf(LOG_WARNING,
				"SETUP.LIFT: SP-in-MP stagenum=0x%02x -- public setup overlay source unavailable; skipping setup overlay",
				stagenum);
		return;
	}
	u32 *props = nullptr;
	if (!setupResolvePropsInLoadedSetup(block, size, &props)) {
		sysLogPrintf(LOG_WARNING, "SETUP.LIFT: SP-in-MP stagenum=0x%02x -- invalid SP setup props (size=%d raw=%p)",
				stagenum, (s32)size, (void *)block);
		return;
	}

	// The solo stream is indexed with the overlay's guards, then made current so relative indexes resolve in it.
	static u32 offsets[SETUP_OVERLAY_MAX_COMMANDS + 1];
	// The tests in the loop run in a fixed order: four bytes must remain before the type is read,
	// the command count is checked before offsets is written, and the full length must fit before
	// p moves on. Each break leaves n as the number of commands that passed, and those are still
	// used.
	const u8 *end = block + size;
	const u8 *p = (const u8 *)props;
	s32 n = 0;
	for (;; n++) {
		if (end - p < 4) {
			sysLogPrintf(LOG_WARNING, "SETUP.LIFT: SP-in-MP stagenum=0x%02x -- SP setup ended before OBJTYPE_END", stagenum);
			break;
		}
		if (n >= SETUP_OVERLAY_MAX_COMMANDS) {
			sysLogPrintf(LOG_WARNING, "SETUP.LIFT: SP-in-MP stagenum=0x%02x -- SP setup command guard tripped", stagenum);
			break;
		}
		// Offsets are in words, as setupGetCmdByIndex expects: after one 28-word command p has
		// moved 112 bytes, and 112 / 4 stores 28.
		offsets[n] = (u32)((p - (const u8 *)props) / 4);
		const u32 type = s_readU32(p) >> 24;
		if (type == OBJTYPE_END) {
			break;
		}
		const s32 len = setupGetCmdLength((const u32 *)p);
		// A lift of 46 words needs 184 bytes before the end of the block. The product is compared
		// as 64-bit to rule out overflow.
		if (len <= 0 || (u64)(end - p) < (u64)len * 4) {
			sysLogPrintf(LOG_WARNING, "SETUP.LIFT: SP-in-MP stagenum=0x%02x -- invalid SP setup command type=%d index=%d len=%u",
					stagenum, (s32)type, n, (u32)len);
			break;
		}
		p += len * 4;
	}
	setupClearStreamPointerSlots(props, offsets, n);

	u32 *swapProps = props;
	const u32 *swapOffsets = offsets;
	s32 swapNum = n;
	// Exchanges the current stream with these three variables, which then hold the match's stream.
	// The second call with the same variables restores it, so nothing between the two may return
	// early, or later look-ups would resolve in the solo stream.
	setupSwapStreamIndex(&swapProps, &swapOffsets, &swapNum);
	s32 lifts = 0, steps = 0;
	// No exclusion mask is applied here. Commands of other types are passed over, and the solo
	// stream gets no link pass of its own.
	for (s32 i = 0; s_Pass.objs && i < n; i++) {
		u32 *cmd = setupGetCmdByIndex(i);
		const u32 type = cmd[0] >> 24;
		if (type == OBJTYPE_LIFT || type == OBJTYPE_ESCASTEP) {
			setupPrepareCommand(cmd, i);
			(type == OBJTYPE_LIFT ? lifts : steps)++;
		}
	}
	setupSwapStreamIndex(&swapProps, &swapOffsets, &swapNum);
	sysLogPrintf(LOG_NOTE, "SETUP.LIFT: SP-in-MP stagenum=0x%02x lifts=%d escasteps=%d", stagenum, lifts, steps);
}

static bool setupIsPickupWeaponId(s32 id)
{
	// These three ids are passed over both when choosing a fallback spawn weapon and when
	// preloading models.
	return id != 0 && id != 0x27 && id != 0x28;
}

static void setupPickupFallback(void)
{
	const s32 people = s_playerCount() + g_BotCount;
	// The target starts at the number of players and bots, with a floor of 4, and grows with the
	// longer side of the spawn area. Six people on a span of 10000 give (10000 - 4000) / 3000 + 1
	// = 3 extra, so 9 pickups. A span just over 4000 already adds one.
	s32 wanted = people > 3 ? people : 4;
	coord min = {}, max = {};
	s32 valid = 0;
	spawnPoolComputeAABB(&min, &max, &valid);
	if (valid) {
		const f32 dx = max.x - min.x, dz = max.z - min.z;
		const f32 s = dx > dz ? dx : dz;
		if (s > 4000.0f) {
			const f32 extra = (s - 4000.0f) / 3000.0f + 1.0f;
			// The limit of 100 is applied before the cast because converting a float too large for
			// an s32 is undefined. The cap of 16 below then sets the real ceiling.
			wanted += extra < 100.0f ? (s32)extra : 100;
		}
	}
	if (wanted > 16) {
		wanted = 16;
	}
	if (s_SetupMpCreatedWeaponCount >= wanted) {
		return;
	}

	// The option bit is set in both the match config and g_MpSetup, so code reading either one
	// sees the same choice.
	matchOptionsForceBit(&g_MatchConfig.options, &g_MatchConfig.options_engine_forced, 0x200000);
	g_MpSetup.options |= 0x200000;
	const u8 num = g_MatchConfig.spawnWeaponNum;
	// The values 0, 254 and 255 do not name a particular weapon, so the first weapon in the match
	// set that has a catalog id is taken. If none has, the config stays as it was and the log
	// shows whatever id it holds. Any other number is the player's choice and is kept.
	if (num == 0 || num == 255 || num == 254) {
		for (u8 id : g_MpSetup.weapons) {
			const char *weaponId = setupIsPickupWeaponId(id) ? catalogWeaponIdByMpWeaponId(id) : nullptr;
			if (weaponId) {
				snprintf(g_MatchConfig.spawn_weapon_id, sizeof(g_MatchConfig.spawn_weapon_id), "%.63s", weaponId);
				g_MatchConfig.spawnWeaponNum = (u8)catalogGetMpWeaponNum(id);
				sysLogPrintf(LOG_NOTE, "SETUP: random spawn weapon resolved from set: id='%s' num=%d",
						g_MatchConfig.spawn_weapon_id, g_MatchConfig.spawnWeaponNum);
				break;
			}
		}
	} else {
		sysLogPrintf(LOG_NOTE, "SETUP: user-picked spawn weapon '%s' num=%d preserved (markers low but choice respected)",
				g_MatchConfig.spawn_weapon_id[0] ? g_MatchConfig.spawn_weapon_id : "(unnamed)", num);
	}
	sysLogPrintf(LOG_WARNING, "SETUP: world pickups %d below target %d (markers=%d); forcing spawn-with-weapon fallback id='%s'",
			s_SetupMpCreatedWeaponCount, wanted, s_SetupMpWeaponLocationCount,
			g_MatchConfig.spawn_weapon_id[0] ? g_MatchConfig.spawn_weapon_id : "(random)");
}

static void setupSpawnSimulants(void)
{
	if (!(g_Vars.normmplayerisrunning && mpHasSimulants())) {
		sysLogPrintf(LOG_NOTE, "SIMULANT: NOT spawning normmplay=%d hasSimulants=%d activeBots=%d",
				(s32)g_Vars.normmplayerisrunning, mpHasSimulants(), mpGetActiveBotCount());
		return;
	}
	sysLogPrintf(LOG_NOTE, "SIMULANT: spawning started activeBots=%d maxsim=%d", mpGetActiveBotCount(), 32);
	bool used[32] = {};
	s32 total = 0;
	for (s32 i = 0; i < 32; i++) {
		// Visits all 32 slots once in a random order. The mask maps the random number to 0 to 31,
		// and a slot already used moves on to the next free one, wrapping at the end: with 30 and
		// 31 used, a draw of 30 ends at 0. The search ends because at most 31 slots are used when
		// it starts.
		s32 slot = (s32)(rngRandom() & 31);
		while (used[slot]) {
			slot = (slot + 1) & 31;
		}
		used[slot] = true;
		// Simulant slots follow the first eight participants, so slot 3 is participant 11.
		const s32 active = mpIsParticipantActive(slot + 8);
		const s32 enabled = mpIsSimSlotEnabled(slot);
		if (active && enabled) {
			sysLogPrintf(LOG_NOTE, "SIMULANT: allocating chrnum=%d slot=%d", total, slot);
			// Bots are numbered by total and not by slot, so skipped slots leave no gaps in the
			// numbering.
			botmgrAllocateBot(total, slot);
			total++;
		} else {
			sysLogPrintf(LOG_NOTE, "SIMULANT: SKIP slot=%d active=%d isEnabled=%d", slot, active, enabled);
		}
	}
	sysLogPrintf(LOG_NOTE, "SIMULANT: spawning done total=%d", total);
}

static void setupConfigureChrSlots(void)
{
	// Adds up the characters the stage may need, before the first pass allocates any. For example,
	// 20 character commands, 3 extras and 4 simulants reserve 27. With characters switched off the
	// total stays zero.
	s32 numchrs = 0;
	if (s_Pass.chrs) {
		numchrs = setupCountCommandType(OBJTYPE_CHR);
		const s32 extras = setupCountTinyModeExtraChrs();
		numchrs += extras;
		if (extras > 0) {
			sysLogPrintf(LOG_NOTE, "CHRSLOTS: added %d Tiny Mode generic-enemy slots; numchrs=%d", extras, numchrs);
		}
		if (!g_Vars.normmplayerisrunning && g_MissionConfig.iscoop && g_Vars.numaibuddies > 0) {
			numchrs += g_Vars.numaibuddies;
		}
		if (g_Vars.normmplayerisrunning && mpHasSimulants()) {
			s32 sims = 0;
			// Covers the same participants as setupSpawnSimulants, 8 to 39, but without the
			// enabled test, so it may reserve more slots than are filled.
			for (s32 slot = 8; slot < 40; slot++) {
				sims += mpIsParticipantActive(slot) ? 1 : 0;
			}
			numchrs += sims;
			sysLogPrintf(LOG_NOTE, "CHRSLOTS: added %d simulant slots (total numchrs=%d)", sims, numchrs);
		}
		const s32 swarm = testScenarioGetSwarmMaxCount();
		if (swarm > 0) {
			numchrs += swarm;
			sysLogPrintf(LOG_NOTE, "CHRSLOTS: added %d swarm chr slots for benchmark; numchrs=%d", swarm, numchrs);
		}
	}
	chrmgrConfigure(numchrs);
	sysLogPrintf(LOG_NOTE, "LOAD: chr slots done");

	const s32 doubles = setupCountCommandType(OBJTYPE_LINKGUNS);
	// invInit takes no player argument and works on the current one, so pointer and number are
	// switched together for each player present and restored afterwards. Code that runs later
	// relies on the original player being current.
	player *const saved = g_Vars.currentplayer;
	const s32 savedNum = g_Vars.currentplayernum;
	for (s32 i = 0; i < 8; i++) {
		if (g_Vars.players[i]) {
			g_Vars.currentplayer = g_Vars.players[i];
			g_Vars.currentplayernum = i;
			invInit(doubles);
		}
	}
	g_Vars.currentplayer = saved;
	g_Vars.currentplayernum = savedNum;
}

static void setupPreloadMpModels(void)
{
	if (!g_Vars.normmplayerisrunning && !g_Vars.lvmpbotlevel) {
		return;
	}
	for (u8 id : g_MpSetup.weapons) {
		if (setupIsPickupWeaponId(id)) {
			const s32 num = catalogGetMpWeaponNum(id);
			if (num > 0) {
				modelmgrLoadProjectileModeldefs(num);
			}
		}
	}
	// Read after the fallback has run, so a spawn weapon chosen there is preloaded too. The range
	// leaves out 0, 254 and 255, which name no particular weapon.
	const u8 spawn = g_MatchConfig.spawnWeaponNum;
	if (spawn >= 1 && spawn <= 253) {
		modelmgrLoadProjectileModeldefs(spawn);
	}
	sysLogPrintf(LOG_NOTE, "SETUP: MP weapon models preloaded from match config (spawnWeapon=%d random=%d)", spawn,
			spawn == 255);
}

// [SECTION] entry

void setupCreateProps(s32 stagenum)
{
	// Cleared first so that no mask or switch carries over from the stage loaded before.
	s_Pass = {};
	s_Pass.chrs = !argFindByPrefix(1, "-nochr") && !argFindByPrefix(1, "-noprop");
	s_Pass.objs = !argFindByPrefix(1, "-noobj") && !argFindByPrefix(1, "-noprop");
	s_Pass.hovercars = !((stagenum == 0x22 || stagenum == 0x30) && s_isCoopOrAnti());
	s_Pass.difficulty = lvGetDifficulty();

	s_SetupMpWeaponLocationCount = 0;
	s_SetupMpCreatedWeaponCount = 0;
	g_SetupCurMpLocation = -1;
	g_Vars.textoverrides = nullptr;
	// Objectives fill just the rows they name, so old rows have to be cleared or they would show
	// up in the new stage's briefing.
	for (s32 i = 0; i < 6; i++) {
		g_Briefing.objectivenames[i] = 0;
		g_Briefing.objectivedifficulties[i] = 0;
	}
	g_Briefing.briefingtextnum = 0x582a;

	// These stages skip the pads, the waypoints and the whole stream, and get no character slots.
	// The preload and background characters at the end still run.
	if (stagenum >= 0x5a && stagenum <= 0x5c) {
		chrmgrConfigure(0);
	} else {
		// Pads, waypoints and character slots are prepared before the walk, since the first pass
		// places objects and allocates characters.
		if (g_StageSetup.padfiledata) {
			setupPreparePads();
		}
		setupLoadWaypoints();
		setupConfigureChrSlots();

		s32 indexed = 0;
		if (setupStreamOffsets(&indexed)) {
			const s32 players = s_playerCount();
			// Difficulties 0 to 3 map to bits 4 to 7, and the player count adds one more bit.
			// Difficulty 1 with three players gives 0x20 | 0x800000 = 0x800020. Counts other than
			// 2, 3 and 4 add nothing.
			u32 mask = 1u << ((s_Pass.difficulty & 3) + 4);
			if (g_Vars.mplayerisrunning) {
				mask |= players == 2 ? 0x400000 : players == 3 ? 0x800000 : players == 4 ? 0x1000000 : 0;
			}
			s_Pass.mask = mask;
			s_Pass.liftmask = mask;
			if (g_Vars.mplayerisrunning && s_isSoloLiftStage(stagenum)) {
				s_Pass.liftmask = 0;
				sysLogPrintf(LOG_NOTE,
						"SETUP.LIFT: SP-in-MP stagenum=0x%02x -- relaxing LIFT/ESCASTEP exclude filter (diffflag 0x%x -> 0)",
						stagenum, mask);
			}
			// Old bots are removed before setupSpawnSimulants adds new ones further down.
			botmgrRemoveAll();
			setupResetEscaStepCounters();

			const s32 n = setupGetNumCmds();
			for (s32 i = 0; i < n; i++) {
				setupFirstPass(setupGetCmdByIndex(i), i);
			}

			setupSpawnSimulants();
			if (g_Vars.normmplayerisrunning) {
				sysLogPrintf(LOG_NOTE, "SETUP: calling scenarioInitProps");
				scenarioInitProps();
				sysLogPrintf(LOG_NOTE, "SETUP: scenarioInitProps done");
			}
			sysLogPrintf(LOG_NOTE, "SETUP: iterating props (g_StageSetup.props=%p)", (void *)g_StageSetup.props);
			const s32 objects = setupLinkPass();
			sysLogPrintf(LOG_NOTE, "SETUP: prop iteration done (%d objects)", objects);

			// Runs after the link pass, when the match's own links are finished and swapping the
			// current stream no longer disturbs them.
			if (g_Vars.mplayerisrunning && s_isSoloLiftStage(stagenum)) {
				setupSoloLiftOverlay(stagenum);
			}
			// Comes last so that the count of created weapons it compares with the target includes
			// those made in the first pass and by the scenario.
			if (g_Vars.normmplayerisrunning) {
				setupPickupFallback();
			}
		}
	}

	setupPreloadMpModels();
	sysLogPrintf(LOG_NOTE, "SETUP: calling stageAllocateBgChrs");
	stageAllocateBgChrs();
	sysLogPrintf(LOG_NOTE, "SETUP: setupLoadStage complete");
}

} // extern "C"
