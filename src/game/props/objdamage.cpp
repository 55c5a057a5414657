/*
 * Object damage and destruction.
 *
 * Every kind of harm to an object (shots, explosions, thrown weapons, the
 * scenario's destroy command, the network) ends in objDamage, which decides
 * whether the damage counts and steps the object's damage counter. The
 * counter has two lives:
 *   - intact: it rises by damage x 250 (at least 1) per call, saturating at
 *     32767; the object is destroyed once it exceeds maxdamage (glass: once
 *     it reaches it);
 *   - destroyed: it is reset to 0 and then counts further hits, landing on
 *     every multiple of 4 (a new deformation level, a small explosion) and
 *     leaving the object gone after 12.
 * objCheckDestroyed runs after every counted step and carries out what
 * destruction means for the type: explosion by model number, falling,
 * deformation, removal.
 *
 * Network: a server sends every object's damage to its clients before
 * applying it; a client applies nothing of its own and takes the server's
 * value through objDamageReceived.
 *
 * [SECTION] explosion table
 * [SECTION] derived state
 * [SECTION] damage
 * [SECTION] destruction
 * [SECTION] explosions, glass, debris and linked scenery
 * [SECTION] padlocks and reclaim
 */
#include "game/objdamage.h"

#include <math.h>

#include "framesvc.h"
#include "game/camera.h"
#include "game/explosion.h"
#include "game/guntypes.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "game/shards.h"
#include "game/wallhit.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/pathblocker.h"
#include "lib/vars.h"
#include "system.h"
#include "objdamage_local.h"

/* The reliable message buffer of the network session, where networking is linked. */
extern "C" netbuf g_NetMsgRel __attribute__((weak));

// [SECTION] explosion table

/* Model numbers and the explosion type their objects make when destroyed. */
static const struct {
	s8 type;
	// The -100 must close every row. Shorter rows are padded with zeros, and 0 is itself a valid
	// model number (it is listed under type 8), so without the terminator the padding would be
	// read as model 0. The fullest rows hold 19 models plus the terminator, which fills the array
	// exactly.
	s16 models[20];
} s_ExplosionModels[] = {
	{3, {17, 32, 33, 34, 94, -100}},
	{4, {3, 90, -100}},
	{6, {2, 19, 23, 176, 181, 182, 183, 189, 194, 337, 338, 339, 340, 364, 375, 389, 392, 406, 427, -100}},
	{7, {89, 175, 297, 300, 301, 324, 329, 335, 342, 343, 368, 394, 395, -100}},
	{8, {0, 292, 336, 341, 376, 377, 378, -100}},
	{9, {24, 159, 178, 190, -100}},
	{11, {1, 58, 186, 193, 226, 298, 423, -100}},
	{12, {51, 91, 102, 103, 134, 135, 295, -100}},
	{13, {80, 81, 82, 83, 84, 118, 133, 151, 274, 275, 276, 277, 287, 288, 290, 291, 296, 323, 400, -100}},
	{17, {235, 410, -100}},
	{25, {200, -100}},
	{-1, {442, -100}},
};

// The rows above spread out into a flat array indexed by model number plus offset, so a lookup
// costs one read. Models in no row keep the 0 set by the initialiser, which means no explosion. If
// a model were listed twice, the later row would win.
struct PropExplosionTable {
	s8 types[PROPEXPLOSION_NUMENTRIES];
	PropExplosionTable() : types{}
	{
		for (const auto &row : s_ExplosionModels) {
			for (s16 m : row.models) {
				if (m == -100) {
					break;
				}
				types[m + PROPEXPLOSION_FIRSTMODEL_OFFSET] = row.type;
			}
		}
		types[-2 + PROPEXPLOSION_FIRSTMODEL_OFFSET] = 16; /* never read */
	}
};

// The constructor may only run during static initialisation, so a static initialiser in another
// source file could still read zeros through g_PropExplosionTypes.
static const PropExplosionTable s_PropExplosionTable;
const s8 *const g_PropExplosionTypes = s_PropExplosionTable.types;

// Returns 0 for no explosion, which callers test before creating one. Model 17 gives 3; model 16
// is in no row and gives 0.
s32 objGetExplosionType(s32 modelnum)
{
	const s32 index = modelnum + PROPEXPLOSION_FIRSTMODEL_OFFSET;
	/* Mods may carry model numbers past the table: such models make no explosion. */
	if (index < 0 || index >= PROPEXPLOSION_NUMENTRIES || modelnum < -2) {
		return 0;
	}
	return g_PropExplosionTypes[index];
}

// [SECTION] derived state

s32 objGetShotsTaken(defaultobj *obj)
{
	// The counter restarts at 0 on destruction, so adding 4 keeps the scale continuous: an intact
	// object reads 0 to 3, a freshly destroyed one 4.
	if (obj->hidden2 & OBJH2FLAG_DESTROYED) {
		return obj->damage + 4;
	}
	if (obj->maxdamage <= 0) {
		/* A zero maximum is destroyed by the first step; count it as near the end. */
		return obj->damage > 0 ? 3 : 0;
	}
	// Truncated thirds of the way to maxdamage: with a maximum of 150, damage 99 gives 1 and 100
	// gives 2. Damage equal to the maximum gives 3, and the object is still intact.
	return (s32)(obj->damage * 3.0f / obj->maxdamage);
}

s32 objGetDestroyedLevel(defaultobj *obj)
{
	if (obj->hidden2 & OBJH2FLAG_DESTROYED) {
		// Damage 0 to 3 after destruction is level 1, 4 to 7 is level 2, 8 to 11 is level 3.
		return (s16)(obj->damage >> 2) + 1;
	}
	return 0;
}

s32 objIsHealthy(struct defaultobj *obj)
{
	return objGetDestroyedLevel(obj) == 0;
}

// Applies to weapon hits only. s_applyDamage tests OBJFLAG_INVINCIBLE before calling this, so
// OBJFLAG_FORCEMORTAL does not override invincibility there.
s32 objIsMortal(defaultobj *obj)
{
	if (obj->type == OBJTYPE_DOOR) {
		return 0;
	}
	if (func0f085194(obj) && obj->type != OBJTYPE_SHIELD) {
		return (obj->flags & OBJFLAG_FORCEMORTAL) != 0;
	}
	return (obj->flags & OBJFLAG_INVINCIBLE) == 0;
}

// [SECTION] damage

static void s_setOwner(defaultobj *obj, s32 playernum)
{
	// An autogun keeps its owner while normmplayerisrunning is set, so shooting it does not hand
	// it to the shooter.
	if (obj->type == OBJTYPE_AUTOGUN && g_Vars.normmplayerisrunning) {
		return;
	}
	// The mask confines the shifted number to the owner bits. A playernum of -1 sets them all and
	// leaves the other hidden flags untouched.
	obj->hidden = (obj->hidden & ~OBJHFLAG_OWNERMASK) | (((u32)playernum << OBJHFLAG_OWNERSHIFT) & OBJHFLAG_OWNERMASK);
}

/* Whether a weapon object hit by weaponnum detonates at its next tick. */
static bool s_weaponDetonates(weaponobj *weapon, s32 weaponnum)
{
	switch (weapon->gunsettings.weaponnum) {
	case WEAPON_GRENADE:
	case WEAPON_TIMEDMINE:
	case WEAPON_PROXIMITYMINE:
	case WEAPON_REMOTEMINE:
	case WEAPON_ROCKET:
	case WEAPON_GRENADEROUND:
		return true;
	case WEAPON_HOMINGROCKET:
		// A homing rocket is the one exception by attacker: a remote mine does not set it off.
		return weaponnum != WEAPON_REMOTEMINE;
	case WEAPON_DRAGON:
		return weapon->gunsettings.weaponfunc == 1;
	default:
		return false;
	}
}

static bool s_isExplosiveAmmo(s32 ammotype)
{
	switch (ammotype) {
	case 7: case 8: case 11: case 12: case 13: case 14: case 16:
		return true;
	default:
		return false;
	}
}

/* The multi crate's slot n holds ammo type n + 1; any non-empty explosive slot flags it. */
static bool s_multiCrateIsExplosive(multiammocrateobj *crate)
{
	for (s32 i = 0; i < (s32)(sizeof(crate->slots) / sizeof(crate->slots[0])); i++) {
		// Slot 6 is tested as ammo type 7 and counts when it holds anything; slot 8 is type 9 and
		// never counts.
		if (crate->slots[i].quantity > 0 && s_isExplosiveAmmo(i + 1)) {
			return true;
		}
	}
	return false;
}

/* The counter step as the sum, truncated toward zero and saturated, computed wide. */
static s16 s_stepCounter(s16 counter, f32 step)
{
	// Narrowing the sum directly would wrap: 32700 + 250 would become -32586 and the object would
	// look undamaged. A finite damage so large that the multiplication by 250 overflows to
	// infinity also ends at 32767. Fractions are dropped: 10 + 2.5 gives 12.
	const f64 sum = (f64)counter + (f64)step;
	if (sum >= 32767.0) {
		return 32767;
	}
	if (sum <= -32768.0) {
		return -32768;
	}
	return (s16)(s32)sum;
}

// Common end of local and received damage. Takes the value as positive and unscaled; the
// quartering for choppers and the factor of 250 are applied here, once.
static void s_applyDamage(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum)
{
	// Comes before every filter below, so a hit that is not counted still changes the owner.
	s_setOwner(obj, playernum);

	// The gas release further down runs whenever the level is 1. Returning here makes it happen
	// once and keeps the bottle's counter at 0 after destruction.
	if (obj->type == OBJTYPE_GASBOTTLE && objGetDestroyedLevel(obj) == 1) {
		return;
	}

	// A weaponnum of 0 means harm without a weapon, and it has its own immunity rules in the else
	// branch.
	if (weaponnum != 0) {
		if (obj->flags & OBJFLAG_INVINCIBLE) {
			return;
		}
		if (obj->type == OBJTYPE_WEAPON) {
			weaponobj *weapon = (weaponobj *)obj;
			// Weapons hit by weapons never step the counter. They explode now and are marked for
			// removal, have their timer zeroed, or ignore the hit.
			if ((obj->flags2 & OBJFLAG2_EXPLODEWHENSHOT) && obj->prop) {
				propExplode(obj->prop, 12);
				obj->hidden |= OBJHFLAG_REMOVE;
			}
			if (s_weaponDetonates(weapon, weaponnum)) {
				weapon->timer240 = 0;
			}
			return;
		}
		if (obj->type == OBJTYPE_AMMOCRATE) {
			if (s_isExplosiveAmmo(((ammocrateobj *)obj)->ammotype)) {
				// Only the flag is set here; the crate's counter does not move.
				obj->flags |= OBJFLAG_AMMOCRATEEXPLODE;
			}
			return;
		}
		if (obj->type == OBJTYPE_MULTIAMMOCRATE) {
			if (s_multiCrateIsExplosive((multiammocrateobj *)obj)) {
				obj->flags |= OBJFLAG_AMMOCRATEEXPLODE;
			}
			return;
		}
		if (!objIsMortal(obj)) {
			return;
		}
	} else if (func0f085194(obj) || (obj->flags & OBJFLAG_IGNORENOWEAPONDAMAGE)) {
		// Neither OBJFLAG_INVINCIBLE nor objIsMortal is consulted on this path, so damage without
		// a weapon also counts against invincible objects and doors that pass this test.
		return;
	}

	if (obj->type == OBJTYPE_CHOPPER) {
		damage *= 0.25f;
	}

	if (obj->hidden2 & OBJH2FLAG_DESTROYED) {
		const s32 shots = objGetShotsTaken(obj);
		f32 step = damage < 1.0f ? 1.0f : damage;
		// Clips the step so that the counter cannot jump over a multiple of 4, which
		// objCheckDestroyed looks for. With damage 1 the shots are 5 and the cap is 3, so a hit of
		// 10 moves damage to 4 and shots to 8.
		const f32 cap = (f32)(4 - shots % 4);
		if (step > cap) {
			step = cap;
		}
		obj->damage = s_stepCounter(obj->damage, step);
	} else {
		// Damage 0.5 adds 125. Zero, tiny and negative values all end up as the minimum step of 1,
		// so a hit that gets this far always counts.
		f32 step = damage * 250.0f;
		if (step < 1.0f) {
			step = 1.0f;
		}
		obj->damage = s_stepCounter(obj->damage, step);
	}

	// The target counts its hits but is never destroyed: everything below is skipped and the
	// counter just climbs towards its ceiling.
	if (obj->modelnum == MODEL_FIRINGRANGETARGET) {
		return;
	}

	if (obj->type == OBJTYPE_GLASS || obj->type == OBJTYPE_TINTEDGLASS) {
		if (obj->damage >= obj->maxdamage) {
			// Resets the counter and sets the destroyed flag, so the level read below is 1 and
			// attached props fall off the pane.
			glassDestroy(obj);
		}
	} else {
		if (obj->prop) {
			objSetDropped(obj->prop, 1);
		}
		objCheckDestroyed(obj, pos, playernum);
	}

	// Must be read after the destruction check, which resets the counter. Level 1 holds for the
	// destroying hit and for later ones until the counter reaches 4, so the level 1 cases below
	// can run several times and must bear repetition.
	const s32 level = objGetDestroyedLevel(obj);
	switch (obj->type) {
	case OBJTYPE_CCTV:
		if (level == 1) {
			obj->flags |= OBJFLAG_CCTVDESTROYED;
		}
		break;
	case OBJTYPE_SINGLEMONITOR:
		if (level == 1) {
			tvscreenSetCmdlist(&((singlemonitorobj *)obj)->screen, g_TvCmdlist14);
		}
		break;
	case OBJTYPE_MULTIMONITOR:
		if (level == 1) {
			for (s32 i = 0; i < 4; i++) {
				tvscreenSetCmdlist(&((multimonitorobj *)obj)->screens[i], g_TvCmdlist14);
			}
		}
		break;
	case OBJTYPE_AUTOGUN:
		obj->flags |= OBJFLAG_AUTOGUNDAMAGED;
		if (level == 1) {
			obj->flags |= OBJFLAG_AUTOGUNDESTROYED;
		}
		break;
	case OBJTYPE_SHIELD: {
		shieldobj *shield = (shieldobj *)obj;
		if (level != 0) {
			shield->amount = 0.0f;
		} else if (obj->maxdamage > 0) {
			// The shield shrinks in proportion to the remaining damage: with a maximum of 200,
			// damage 50 and an initial amount of 1.0, it holds 0.75. The cast keeps the fraction,
			// and the test above avoids dividing by zero.
			shield->amount = (f32)(obj->maxdamage - obj->damage) * shield->initialamount / obj->maxdamage;
		} else {
			shield->amount = 0.0f;
		}
		break;
	}
	case OBJTYPE_GASBOTTLE:
		if (level == 1 && obj->prop) {
			gasReleaseFromPos(&obj->prop->pos);
		}
		break;
	case OBJTYPE_CHOPPER: {
		chopperobj *chopper = (chopperobj *)obj;
		// Mode 2 is set by objCheckDestroyed when the chopper is destroyed, and a further hit must
		// not put it back to 1.
		if (chopper->attackmode != 2) {
			chopper->attackmode = 1;
		}
		break;
	}
	default:
		break;
	}

	if (level == 1 && obj->prop) {
		/* Whatever hung on the object falls off; note the sibling first, dropping relinks the child. */
		prop *child = obj->prop->child;
		// The limit of 256 ends the walk should the sibling list loop.
		for (s32 i = 0; child && i < 256; i++) {
			prop *next = child->next;
			objSetDropped(child, 1);
			child = next;
		}
	}
}

static bool s_damageIsFinite(f32 damage)
{
	// NaN fails every comparison, so it would slip through the clamps in s_applyDamage and
	// s_stepCounter and reach an integer conversion with no defined result.
	if (!isfinite(damage)) {
		sysLogPrintf(LOG_WARNING, "DAMAGE: refusing non-finite damage to an object");
		return false;
	}
	return true;
}

void objDamage(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum)
{
	if (!obj || !s_damageIsFinite(damage)) {
		return;
	}
	if (g_NetMode == NETMODE_CLIENT) {
		/* The server owns object state: its value arrives through objDamageReceived. */
		return;
	}
	// Sends the value before any filter or scaling, so the receiver runs the same rules on the
	// same input. The writer is tested because it can be absent when networking is not linked.
	// Props of type chr are not sent.
	if (g_NetMode == NETMODE_SERVER && obj->prop && obj->prop->type != PROPTYPE_CHR && netmsgSvcPropDamageWrite) {
		netmsgSvcPropDamageWrite(&g_NetMsgRel, obj->prop, damage, pos, weaponnum, playernum);
	}
	s_applyDamage(obj, damage, pos, weaponnum, playernum);
}

void objDamageReceived(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum)
{
	if (!obj || !s_damageIsFinite(damage)) {
		return;
	}
	/* The wire carries the server's value negated, so a local positive value is never mistaken for it. */
	if (damage >= 0.0f) {
		sysLogPrintf(LOG_WARNING, "DAMAGE: refusing received object damage %g that is not negative", (double)damage);
		return;
	}
	// The number ends up in the owner bits and in explosion calls, so anything outside the player
	// range becomes -1.
	if (playernum < -1 || playernum >= MAX_PLAYERS) {
		playernum = -1;
	}
	// Turns the sign back: a received -0.5 is applied as 0.5 and adds 125 to an intact object.
	s_applyDamage(obj, -damage, pos, weaponnum, playernum);
}

// The immunity flag is tested only here. Explosions come through func0f085050 and objDamage, and
// still hurt such an object.
void objTakeGunfire(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum)
{
	if (obj && !(obj->flags2 & OBJFLAG2_IMMUNETOGUNFIRE)) {
		objDamage(obj, damage, pos, weaponnum, playernum);
	}
}

// Damages a prop and everything attached to it, children first, because damaging the parent may
// drop them and relink the list. OBJHFLAG_IGNOREEXPLOSIONS shields the whole subtree, though the
// owner is still changed. The depth and sibling limits stop a looping tree.
static void s_damagePropTree(prop *p, f32 damage, coord *pos, s32 weaponnum, s32 playernum, s32 depth)
{
	if (!p || !p->obj || depth > 32) {
		return;
	}
	defaultobj *obj = p->obj;
	s_setOwner(obj, playernum);
	if (obj->hidden & OBJHFLAG_IGNOREEXPLOSIONS) {
		return;
	}
	prop *child = p->child;
	for (s32 i = 0; child && i < 256; i++) {
		prop *next = child->next;
		s_damagePropTree(child, damage, pos, weaponnum, playernum, depth + 1);
		child = next;
	}
	objDamage(obj, damage, pos, weaponnum, playernum);
}

// On a network client only the owner changes take effect, because objDamage returns early there.
void func0f085050(struct prop *prop, f32 damage, coord *pos, s32 weaponnum, s32 playernum)
{
	s_damagePropTree(prop, damage, pos, weaponnum, playernum, 0);
}

// [SECTION] destruction

static void s_fallIfFree(defaultobj *obj)
{
	// An attached object does not fall by itself while it hangs on a parent.
	if (obj->prop && obj->prop->parent) {
		return;
	}
	objDestroySupportedObjects(obj->prop, obj->hidden >> OBJHFLAG_OWNERSHIFT);
	if (!(obj->hidden & OBJHFLAG_RESTSONOBJECT)) {
		obj->hidden |= OBJHFLAG_DESTROYEDFALL;
		objFall(obj, obj->hidden >> OBJHFLAG_OWNERSHIFT);
	}
}

// Handles two cases: the step that destroys the object, and each counted step after that. Call it
// once per step; on a destroyed object whose counter rests on a multiple of 4, an extra call would
// deform it and explode again.
void objCheckDestroyed(defaultobj *obj, coord *pos, s32 playernum)
{
	const bool destroyed = (obj->hidden2 & OBJH2FLAG_DESTROYED) != 0;
	// Strictly greater: with a maximum of 100, damage 100 leaves the object intact and 101
	// destroys it. A maximum of 0 falls to the first step.
	if (obj->damage <= obj->maxdamage && !destroyed) {
		return;
	}

	s32 exptype = objGetExplosionType(obj->modelnum);
	// Replaces the table's type even when that is 0, so in this cutscene models without an
	// explosion of their own get one.
	if (g_Vars.tickmode == TICKMODE_CUTSCENE && playerCurrentCutsceneAnimNum() == ANIM_CUT_PAM_OUTRO_CAM) {
		exptype = 24;
	}

	RoomNum rooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
	prop *root = objdamageRootProp(obj->prop);
	if (root && pos) {
		func0f065e74(&root->pos, root->rooms, pos, rooms);
	}

	if (destroyed) {
		const s32 shots = objGetShotsTaken(obj);
		// Damage 4 gives shots 8 and deformation level 3; damage 8 gives shots 12 and level 4. The
		// first destruction below uses level 1.
		if (shots % 4 == 0) {
			if (obj->type != OBJTYPE_CHOPPER && obj->type != OBJTYPE_HOVERCAR) {
				objDeform(obj, shots / 4 + 1);
			}
			if (exptype != 0 && pos) {
				explosionCreateSimple(NULL, pos, rooms, 6, playernum);
			}
		}
		if ((obj->hidden2 & OBJH2FLAG_CANREGEN) && obj->prop) {
			// Records whether the object was gone before this hit, since OBJHFLAG_GONE is set only
			// further down. Each hit also restarts the regeneration time.
			obj->hidden2 = (obj->hidden & OBJHFLAG_GONE) ? (obj->hidden2 | OBJH2FLAG_REGENGONE)
			                                              : (obj->hidden2 & ~OBJH2FLAG_REGENGONE);
			obj->prop->timetoregen = PROP_REGENTIME60;
		}
		// Twelve shots means 8 on the restarted counter, because objGetShotsTaken adds 4.
		if (shots >= 12) {
			obj->hidden |= OBJHFLAG_GONE;
			if (!(obj->flags3 & OBJFLAG3_KEEPCOLLISIONWHENGONE)) {
				obj->flags &= ~OBJFLAG_COLLIDES;
			}
		}
		return;
	}

	// The reset and the flag belong together: a leftover damage of 300 would read as 304 shots and
	// the next hit would leave the object gone. Both must precede objDeform, which takes the
	// destroyed level from them.
	obj->damage = 0;
	obj->hidden2 |= OBJH2FLAG_DESTROYED;
	objectiveRecordObjectState(obj);
	if (exptype != 0 && pos) {
		explosionCreateComplex(NULL, pos, rooms, exptype, playernum);
	}

	// Removal wins over every type-specific ending below.
	if (obj->flags2 & OBJFLAG2_REMOVEWHENDESTROYED) {
		obj->hidden |= OBJHFLAG_REMOVE;
	} else if (obj->type == OBJTYPE_CHOPPER) {
		chopperobj *chopper = (chopperobj *)obj;
		objFall(obj, playernum);
		chopper->attackmode = 2;
		chopper->timer60 = (obj->flags & OBJFLAG_CHOPPERIDLE) ? 0 : 2;
		obj->flags &= ~OBJFLAG_CHOPPERIDLE;
	} else if (obj->type == OBJTYPE_HOVERCAR) {
		hovercarobj *car = (hovercarobj *)obj;
		if (obj->flags & OBJFLAG_HOVERCARONGROUND) {
			car->dead = 1;
			car->deadtimer60 = 250;
			car->sparkstimer60 = 50;
			coord origin, dir;
			bgunCalculatePlayerShotSpread(&origin, &dir, 0, 0);
			objBounce(obj, &dir);
		} else if (obj->modelnum == 134 || obj->modelnum == 135) {
			// Above level 2, objDeform takes 6 units off the height instead of a tenth: a span of
			// 20 shrinks by a factor of 0.7 rather than 0.9.
			objDeform(obj, 10);
			car->dead = 1;
			car->speed = 0.0f;
			car->speedtime60 = 0.0f;
			car->speedaim += 10.0f;
		} else {
			// This car explodes at its own position too, besides the explosion at pos, and then
			// carries on along its next path instead of being marked dead.
			if (exptype != 0 && obj->prop) {
				explosionCreateComplex(NULL, &obj->prop->pos, obj->prop->rooms, exptype, playernum);
			}
			hovercarStartNextPath(car);
		}
	} else {
		objDeform(obj, 1);
		s_fallIfFree(obj);
	}
}

// [SECTION] explosions, glass, debris and linked scenery

s32 propExplode(struct prop *prop, s32 exptype)
{
	// Returns what the explosion call returns, or 0 when there is no object to explode.
	if (!prop || !prop->obj) {
		return 0;
	}
	defaultobj *obj = prop->obj;
	const s32 owner = (s32)((obj->hidden & OBJHFLAG_OWNERMASK) >> OBJHFLAG_OWNERSHIFT);

	if (prop->parent) {
		::prop *root = objdamageRootProp(prop);
		// Fallback for an attached prop that is off screen or has no matrices: the root's position
		// stands in for its own.
		coord pos = root->pos;
		const Mtxf *camtoworld = camGetProjectionMtxF();
		if ((prop->flags & PROPFLAG_ONSCREEN) && obj->model && obj->model->matrices && camtoworld) {
			/* Where the model was drawn this frame, taken back from camera to world space. */
			const Mtxf *m = &obj->model->matrices[0];
			coord cam = {{m->m[3][0], m->m[3][1], m->m[3][2]}};
			mtx4TransformVec(camtoworld, &cam, &pos);
		}
		RoomNum rooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
		func0f065e74(&root->pos, root->rooms, &pos, rooms);
		return explosionCreateComplex(NULL, &pos, rooms, exptype, owner);
	}

	// Only an object at rest, neither embedded nor in flight, leaves a scorch mark on what lies
	// beneath it.
	if ((obj->hidden & (OBJHFLAG_LANDED | OBJHFLAG_EMBEDDED | OBJHFLAG_PROJECTILE)) == OBJHFLAG_LANDED) {
		coord normal = {{obj->realrot[1][0], obj->realrot[1][1], obj->realrot[1][2]}};
		f32 ymin = 0.0f;
		if (obj->model && obj->model->definition) {
			if (modelrodata_bbox *bbox = modeldefFindBboxRodata(obj->model->definition)) {
				ymin = bbox->ymin;
			}
		}
		// Moves from the prop's origin along its up axis to the model's underside: at height 100
		// with an upright, unscaled model and ymin -5, the mark lies at 95. Without a bounding box
		// it stays at the origin.
		coord scorch = {{prop->pos.x + normal.x * ymin, prop->pos.y + normal.y * ymin, prop->pos.z + normal.z * ymin}};
		return explosionCreate(prop, &prop->pos, prop->rooms, exptype, owner, 1, &scorch, prop->rooms[0], &normal);
	}

	return explosionCreateComplex(prop, &prop->pos, prop->rooms, exptype, owner);
}

// Glass bypasses objCheckDestroyed, so the counter reset, destroyed flag and objective record are
// done here as well. A pane without a bounding box makes no shards but is still removed.
void glassDestroy(defaultobj *obj)
{
	if (obj->prop) {
		wallhitsFreeByProp(obj->prop, 0);
		wallhitsFreeByProp(obj->prop, 1);
		modelrodata_bbox *bbox =
			obj->model && obj->model->definition ? modeldefFindBboxRodata(obj->model->definition) : NULL;
		if (bbox) {
			const s32 type = obj->modelnum >= 47 && obj->modelnum <= 49 ? 1 : 0;
			shardsCreate(&obj->prop->pos, obj->realrot[0], obj->realrot[1], obj->realrot[2], bbox->xmin, bbox->xmax,
				bbox->ymin, bbox->ymax, type, obj->prop);
		}
	}
	obj->damage = 0;
	obj->hidden |= OBJHFLAG_REMOVE;
	obj->hidden2 |= OBJH2FLAG_DESTROYED;
	objectiveRecordObjectState(obj);
}

// Expects a slot with a prop, which debrisAllocate ensures by first returning any slot without
// one. Pieces in flight, attached or able to regenerate are never taken.
static bool s_debrisSlotReusable(defaultobj *obj, bool screentest)
{
	prop *p = obj->prop;
	if ((obj->hidden & OBJHFLAG_PROJECTILE) || (obj->hidden2 & OBJH2FLAG_CANREGEN) || p->parent) {
		return false;
	}
	return !screentest ||
		!(p->flags & (PROPFLAG_ONSCREEN | PROPFLAG_ONSCREENTHISFRAME | PROPFLAG_ONSCREENLASTFRAME));
}

defaultobj *debrisAllocate(void)
{
	if (!g_DebrisSlots) {
		return NULL;
	}
	for (s32 i = 0; i < g_MaxDebrisSlots; i++) {
		if (!g_DebrisSlots[i].prop) {
			return &g_DebrisSlots[i];
		}
	}
	// The first pass takes only pieces off screen, so nothing visible vanishes while another
	// choice exists; the second accepts visible ones. The lowest eligible slot wins, not the
	// oldest.
	for (s32 pass = 0; pass < 2; pass++) {
		for (s32 i = 0; i < g_MaxDebrisSlots; i++) {
			if (s_debrisSlotReusable(&g_DebrisSlots[i], pass == 0)) {
				objFreePermanently(&g_DebrisSlots[i], 1);
				return &g_DebrisSlots[i];
			}
		}
	}
	return NULL;
}

static void s_setPartVisible(model *m, s32 partnum, s32 visible)
{
	if (!m || !m->definition) {
		return;
	}
	if (modelnode *node = modelGetPart(m->definition, partnum)) {
		if (modelrwdata_toggle *rw = (modelrwdata_toggle *)modelGetNodeRwData(m, node)) {
			rw->visible = visible;
		}
	}
}

// Builds a separate object from the same model definition and shows one broken piece of it. It
// gives up quietly when no slot is available.
void objCreateOneDebris(defaultobj *obj, s32 partindex, struct prop *prop)
{
	(void)prop;
	if (!obj->model || !obj->model->definition || !obj->prop) {
		return;
	}
	defaultobj *debris = debrisAllocate();
	if (!debris) {
		return;
	}
	*debris = defaultobj{};
	debris->extrascale = 256;
	debris->type = OBJTYPE_DEBRIS;
	debris->modelnum = obj->modelnum;
	debris->pad = -1;
	debris->flags = 0x00000001;
	debris->realrot[0][0] = debris->realrot[1][1] = debris->realrot[2][2] = 1.0f;
	debris->maxdamage = 1000;
	debris->shadecol[0] = debris->shadecol[1] = debris->shadecol[2] = 0xff;
	debris->nextcol[0] = debris->nextcol[1] = debris->nextcol[2] = 0xff;
	debris->floorcol = 0x0fff;

	::prop *dprop = objInitWithModelDef(debris, obj->model->definition);
	if (!dprop) {
		/* Left without a prop, the slot counts as free again. */
		return;
	}
	debris->model->scale = obj->model->scale;
	debris->flags |= 0x01220000;
	debris->flags2 |= 0x00204000;
	debris->flags3 |= 0x00000008;
	s_setPartVisible(debris->model, 200, 0);
	// Index 0 is part 201, so index 2 shows part 203; part 200 is hidden on every piece.
	s_setPartVisible(debris->model, 201 + partindex, 1);
	propReparent(dprop, obj->prop);
	objSetDropped(dprop, 5);
}

void objCreateDebris(defaultobj *obj, struct prop *prop)
{
	if (!obj->model || !obj->model->definition) {
		return;
	}
	// Stops at the first missing part number, so pieces must be numbered without gaps: a model
	// with parts 201, 202 and 204 yields two. At most 20 are made.
	for (s32 i = 0; i < 20 && modelGetPart(obj->model->definition, 201 + i); i++) {
		objCreateOneDebris(obj, i, prop);
	}
}

void objUpdateLinkedScenery(struct defaultobj *obj, struct prop *prop)
{
	if (!(obj->hidden & OBJHFLAG_LINKEDSCENERY) || (obj->flags & OBJFLAG_INVINCIBLE)) {
		return;
	}
	s32 steps = 0;
	for (linksceneryobj *link = g_LinkedScenery; link; link = link->next) {
		// A sound list ends within its recorded count; going past it means a loop or a wrong
		// count.
		if (++steps > g_NumLinkedScenery + 1) {
			sysLogPrintf(LOG_WARNING, "DAMAGE: linked scenery list runs past its %d links, walk stopped",
				g_NumLinkedScenery);
			return;
		}
		if (link->trigger != obj) {
			continue;
		}
		// Runs while the object still has its model and prop, which the pieces are copied from and
		// attached to. Then the intact scenery is hidden and the exploded version shown. Only the
		// first link with this trigger is handled.
		objCreateDebris(obj, prop);
		obj->flags2 |= OBJFLAG2_INVISIBLE;
		obj->hidden |= OBJHFLAG_REMOVE;
		if (link->unexp) {
			link->unexp->flags2 |= OBJFLAG2_INVISIBLE;
		}
		if (link->exp) {
			link->exp->flags2 &= ~OBJFLAG2_INVISIBLE;
		}
		objSetBlockedPathUnblocked(obj, 1);
		return;
	}
}

// [SECTION] padlocks and reclaim

s32 doorIsPadlockFree(struct doorobj *door)
{
	if (!(((defaultobj *)door)->hidden & OBJHFLAG_PADLOCKED)) {
		return 1;
	}
	s32 steps = 0;
	for (padlockeddoorobj *link = g_PadlockedDoors; link; link = link->next) {
		if (++steps > g_NumPadlockedDoors + 1) {
			sysLogPrintf(LOG_WARNING, "DAMAGE: padlocked door list runs past its %d links, walk stopped",
				g_NumPadlockedDoors);
			break;
		}
		// One intact lock is enough to keep the door shut. A lock that is destroyed or has lost
		// its prop no longer counts.
		if (link->door == door && link->lock && link->lock->prop && objIsHealthy(link->lock)) {
			return 0;
		}
	}
	return 1;
}

// Reclaims at most one wreck per call, and only one not on screen in this frame or the last, so it
// does not vanish in view. Returning right after the release also avoids following the next
// pointer of a prop that was just freed.
void func0f091030(void)
{
	for (prop *p = g_Vars.activeprops; p && p != g_Vars.pausedprops; p = p->next) {
		if (p->type != PROPTYPE_OBJ || !p->obj) {
			continue;
		}
		if (p->flags & (PROPFLAG_ONSCREENTHISFRAME | PROPFLAG_ONSCREENLASTFRAME)) {
			continue;
		}
		defaultobj *obj = p->obj;
		if ((obj->hidden2 & (OBJH2FLAG_DESTROYED | OBJH2FLAG_DEFORMED)) == (OBJH2FLAG_DESTROYED | OBJH2FLAG_DEFORMED)) {
			objFreePermanently(obj, 1);
			return;
		}
	}
}
