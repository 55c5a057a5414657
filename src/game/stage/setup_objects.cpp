/*
 * This folder holds the stage lifecycle: stage loop, setup, pads, objectives, stage and file tables, text banks, model definitions and the title.
 *
 * Building the world objects of the setup command stream in place.
 *
 * An object stands at its pad (oriented by the pad's look and up, fitted
 * to the pad's box when its flags ask), is carried by a character (flags
 * 0x4000, `pad` is the character's literal number) or lies inside another
 * object (flags 0x8000, linked by the second pass). Stored fixed-point
 * fields are turned into floats exactly once, when their object is built;
 * the stream keeps the converted values for the rest of the stage.
 *
 * Sections: [SECTION] placement, [SECTION] doors, [SECTION] kinds,
 * [SECTION] links, [SECTION] tiny mode.
 */
#include "game/setup.h"

#include <math.h>
#include <string.h>

#include "assetcatalog_svc.h"
#include "game/bg.h"
#include "game/chr.h"
#include "game/modelmgr.h"
#include "game/pad.h"
#include "game/setupsvc.h"
#include "launchsvc.h"
#include "lib/ailist.h"
#include "lib/collision.h"
#include "lib/memp.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "system.h"

// Slightly below pi / 2 (1.5707963); four of these make SETUP_FULL_TURN, so angles converted with
// either constant agree with each other.
#define SETUP_QUARTER_TURN 1.5705463f
#define SETUP_FULL_TURN 6.282185f

namespace {

// Starting frame for the next escalator step, one counter per group: setupCreateEscaStep picks the
// group by a flag and setupResetEscaStepCounters zeroes both.
s32 s_EscaStepFrame;
s32 s_EscaStepFrameAlt;

/* A stored 16.16 or integer word in a float slot, read as what it is. */
s32 s_storedS32(const f32 *slot)
{
	// The slot is typed f32 but still holds integer bits, so the bits are copied; a cast would
	// convert a meaningless float value.
	s32 v;
	memcpy(&v, slot, sizeof(v));
	return v;
}

// Divides the stored integer: 0x00018000 over 65536 is 1.5. It must be applied once per slot, as
// the bits of 1.5f read back as an integer would give 16320.
f32 s_fixed(const f32 *slot, f32 div)
{
	return (f32)s_storedS32(slot) / div;
}

// Model numbers come from the stream, so they are bounded before they index the table. Null also
// means that the model was not loaded.
struct modeldef *s_modeldef(s32 modelnum)
{
	return modelnum >= 0 && modelnum < NUM_MODELSTATES ? g_ModelStates[modelnum].modeldef : nullptr;
}

bool s_isMpOrSims(void)
{
	return g_Vars.normmplayerisrunning || g_Vars.lvmpbotlevel;
}

// Multiplies the current scale, so successive calls accumulate; without a model it does nothing.
void s_scaleModel(defaultobj *obj, f32 mult)
{
	if (obj->model) {
		modelSetScale(obj->model, obj->model->scale * mult);
	}
}

/* Initialises an object from its model definition without a position. */
void s_initWithoutPosition(defaultobj *obj, struct modeldef *def)
{
	if (obj->type == OBJTYPE_WEAPON) {
		func0f08ae0c((weaponobj *)obj, def);
	} else {
		objInitWithModelDef(obj, def);
	}
}

// Row r carries model axis r, so each model axis gets its own factor. The fourth row is left
// alone.
void s_scaleRows(Mtxf *mtx, f32 sx, f32 sy, f32 sz)
{
	const f32 s[3] = {sx, sy, sz};
	for (s32 r = 0; r < 3; r++) {
		for (s32 c = 0; c < 3; c++) {
			mtx->m[r][c] *= s[r];
		}
	}
}

/* Scales for fitting a model box into a pad box (flags 0x20, 0x40, 0x80 and the sideways flag 0x02): the three
 * axis scales, then the model scale factor. */
void s_fitToPad(const defaultobj *obj, const padbbox &padbox, const modelrodata_bbox &box, f32 m, f32 out[4])
{
	const f32 ex = box.xmax - box.xmin, ey = box.ymax - box.ymin, ez = box.zmax - box.zmin;
	const f32 px = padbox.xmax - padbox.xmin, py = padbox.ymax - padbox.ymin, pz = padbox.zmax - padbox.zmin;
	const bool sideways = obj->flags & OBJFLAG_00000002_SIDEWAYS;
	f32 s[3] = {1, 1, 1};
	// All ones is the neutral result, so every early return below leaves the object at its own
	// size.
	out[0] = out[1] = out[2] = out[3] = 1;
	// Written as a negated test so that a NaN scale is refused too.
	if (!(m > 0.0f)) {
		return;
	}
	// The extent is taken at the model's current scale m: a box 100 long at scale 0.5 in a pad 200
	// long gets factor 4. A flat axis is left out, as it would divide by zero.
	if ((obj->flags & OBJFLAG_XTOPADBOUNDS) && ex > 0) {
		s[0] = px / (ex * m);
	}
	// The sideways flag crosses the two axes: the y flag fills slot 2 from the pad's z length, and
	// the z flag below fills slot 1 from the pad's y length.
	if ((obj->flags & OBJFLAG_YTOPADBOUNDS) && ey > 0) {
		s[sideways ? 2 : 1] = (sideways ? pz : py) / (ey * m);
	}
	if ((obj->flags & OBJFLAG_ZTOPADBOUNDS) && ez > 0) {
		s[sideways ? 1 : 2] = (sideways ? py : pz) / (ez * m);
	}
	f32 big = s[0];
	big = s[1] > big ? s[1] : big;
	big = s[2] > big ? s[2] : big;
	// A flat axis without a fit flag follows the largest factor, so that it comes out as 1 after
	// the division below.
	if (!(obj->flags & OBJFLAG_XTOPADBOUNDS) && ex == 0) {
		s[0] = big;
	}
	if (!(obj->flags & OBJFLAG_YTOPADBOUNDS) && ey == 0) {
		s[sideways ? 2 : 1] = big;
	}
	if (!(obj->flags & OBJFLAG_ZTOPADBOUNDS) && ez == 0) {
		s[sideways ? 1 : 2] = big;
	}
	if (!(big > 0.0f) || !isfinite(big)) {
		return;
	}
	// Splits the fit into a uniform part and a shape. Factors {2, 1, 1} give big = 2 and out = {1,
	// 0.5, 0.5, 2}, whose products are the factors again. out is written after all three pass, so
	// a partial fit is never returned.
	for (s32 i = 0; i < 3; i++) {
		s[i] /= big;
		if (!(s[i] > 1e-6f)) {
			// A degenerate fit leaves the object as modelled.
			return;
		}
	}
	out[0] = s[0];
	out[1] = s[1];
	out[2] = s[2];
	out[3] = big;
}

/* The vehicle's AI list from the id its slot holds in the stream; the record is reached directly, as its
 * pointer slots are only 4-byte aligned. */
template <typename T> void setupResetVehicleAi(T *v)
{
	// Until now the first four bytes of the slot are a list id; after this they are part of a
	// pointer. A second call on the same vehicle would read pointer bytes as an id.
	s32 id;
	memcpy(&id, (const u8 *)v + offsetof(T, ailist), sizeof(id));
	v->ailist = ailistFindById(id);
	v->aioffset = 0;
	v->aireturnlist = -1;
	v->path = nullptr;
	v->nextstep = 0;
}

} // namespace

extern "C" {

// [SECTION] placement

void setupCreateObject(defaultobj *obj, s32 cmdindex)
{
	(void)cmdindex;
	// The result is ignored because 0 means both a failure and a model that was already loaded;
	// the table entry tells the two apart.
	setupLoadModeldef(obj->modelnum);
	struct modeldef *def = s_modeldef(obj->modelnum);
	if (!def) {
		sysLogPrintf(LOG_WARNING, "SETUP: object modelnum %d modeldef NULL after load — prop skipped", obj->modelnum);
		return;
	}

	if (obj->type == OBJTYPE_AMMOCRATE || obj->type == OBJTYPE_WEAPON || obj->type == OBJTYPE_MULTIAMMOCRATE) {
		obj->flags3 |= 0x400;
	}
	if (s_isMpOrSims()) {
		// setupFindObjForReuse passes over objects with this bit.
		obj->hidden2 |= 0x04;
	}
	// 256 stands for 1.0, so 0x180 gives 1.5.
	const f32 s = obj->extrascale / 256.0f;

	if (obj->flags & OBJFLAG_INSIDEANOTHEROBJ) {
		// The model exists only after this call, so the scale has to follow it; in the reverse
		// order s_scaleModel would find no model and do nothing.
		s_initWithoutPosition(obj, def);
		s_scaleModel(obj, s);
		return;
	}
	// When the character is missing or has no prop or model, nothing is built and obj->prop stays
	// null. Callers test the prop for that reason.
	if (obj->flags & OBJFLAG_ASSIGNEDTOCHR) {
		chrdata *chr = chrFindByLiteralId(obj->pad);
		if (chr && chr->prop && chr->model) {
			s_initWithoutPosition(obj, def);
			s_scaleModel(obj, s);
			if (obj->prop) {
				propReparent(obj->prop, chr->prop);
			}
		}
		return;
	}
	if (obj->pad < 0) {
		s_initWithoutPosition(obj, def);
		s_scaleModel(obj, s);
		return;
	}

	pad p{};
	padUnpack(obj->pad, PADFIELD_POS | PADFIELD_LOOK | PADFIELD_UP | PADFIELD_NORMAL | PADFIELD_BBOX | PADFIELD_ROOM, &p);
	// A pad outside any room cannot hold a prop; the object is skipped without a warning.
	if (p.room <= 0) {
		return;
	}

	Mtxf mtx;
	// The first three numbers are zero, so the matrix carries orientation only; the position is
	// passed separately at the end.
	mtx00016b58(&mtx, 0, 0, 0, -p.look.x, -p.look.y, -p.look.z, p.up.x, p.up.y, p.up.z);
	// Room lists end with -1.
	RoomNum rooms[2] = {(RoomNum)p.room, -1};
	coord centre, surface = p.pos;
	const bool hasBox = padHasBboxData(obj->pad);
	if (hasBox) {
		padGetCentre(obj->pad, &centre);
		// Moves from the box centre down the pad's own up axis to the middle of its lower face. A
		// box 80 high centred at y = 100 with up (0, 1, 0) gives y = 60. Without a box, surface
		// stays at the pad position.
		const f32 half = (p.bbox.ymax - p.bbox.ymin) * 0.5f;
		surface.x = centre.x - p.up.x * half;
		surface.y = centre.y - p.up.y * half;
		surface.z = centre.z - p.up.z * half;
	}

	if (obj->type == OBJTYPE_WEAPON) {
		func0f08ae0c((weaponobj *)obj, def);
	} else {
		objInitWithAutoModel(obj);
	}
	if (!obj->prop || !obj->model) {
		return;
	}

	// Fitting needs a box on both sides, the pad's and the model's; otherwise the model keeps its
	// own proportions.
	modelrodata_bbox *box = hasBox ? objFindBboxRodata(obj) : nullptr;
	if (box) {
		f32 fit[4];
		s_fitToPad(obj, p.bbox, *box, obj->model->scale, fit);
		s_scaleRows(&mtx, fit[0], fit[1], fit[2]);
		s_scaleModel(obj, fit[3]);
	}

	// The extra scale comes after the fit, so it enlarges or shrinks the fitted size. The matrix
	// takes the model's final scale on the next line, which is why every s_scaleModel call stands
	// above it.
	s_scaleModel(obj, s);
	mtx00015f4c(obj->model->scale, &mtx);
	if (obj->flags2 & 0x20000) {
		obj->prop->flags |= 0x10;
	}
	// A sideways object is placed with the lower face point found above, any other with the pad
	// position alone.
	if (obj->flags & OBJFLAG_00000002_SIDEWAYS) {
		func0f06ab60(obj, &p.pos, &mtx, rooms, &surface);
	} else {
		func0f06a730(obj, &p.pos, &mtx, rooms, &p.pos);
	}
	// One line per placed object (verbose: a stage has hundreds): where the floor search, a supporting object or a
	// wall put it.
	sysLogPrintf(LOG_VERBOSE, "SETUP: object type=%d pad=%d placed at (%.1f,%.1f,%.1f) room=%d hidden=0x%08x", obj->type,
			obj->pad, obj->prop->pos.x, obj->prop->pos.y, obj->prop->pos.z, obj->prop->rooms[0], obj->hidden);
	if (obj->hidden & OBJHFLAG_ACTIVATETHISFRAME) {
		propActivateThisFrame(obj->prop);
	} else {
		propActivate(obj->prop);
	}
	propEnable(obj->prop);
}

// Looks for a portal crossed by a line through the centre of the pad's box. Doors probe along the
// normal over the box's x length, other pads along up over its y length. Returns -1 for a negative
// pad.
static s32 setupPortalThroughPad(s32 padnum, bool bydoor)
{
	if (padnum < 0) {
		return -1;
	}
	pad p{};
	padUnpack(padnum, PADFIELD_POS | PADFIELD_LOOK | PADFIELD_UP | PADFIELD_NORMAL | PADFIELD_BBOX, &p);
	coord centre;
	padGetCentre(padnum, &centre);
	const coord &axis = bydoor ? p.normal : p.up;
	// The extra 10 units put both ends clear of the box: an x range of -5 to 5 gives half = 15, so
	// the line is 30 long.
	const f32 half = (bydoor ? p.bbox.xmax - p.bbox.xmin : p.bbox.ymax - p.bbox.ymin) * 0.5f + 10.0f;
	coord from = {{{centre.x - axis.x * half, centre.y - axis.y * half, centre.z - axis.z * half}}};
	coord to = {{{centre.x + axis.x * half, centre.y + axis.y * half, centre.z + axis.z * half}}};
	return bgFindPortalBetweenPositions(&from, &to);
}

s32 setupGetPortalByPad(s32 padnum)
{
	return setupPortalThroughPad(padnum, false);
}

s32 setupGetPortalByDoorPad(s32 padnum)
{
	return setupPortalThroughPad(padnum, true);
}

// [SECTION] doors

void setupCreateDoor(doorobj *door, s32 cmdindex)
{
	defaultobj *obj = &door->base;
	setupLoadModeldef(obj->modelnum);
	struct modeldef *def = s_modeldef(obj->modelnum);
	if (!def) {
		sysLogPrintf(LOG_WARNING, "SETUP: door modelnum %d modeldef NULL after load — door skipped", obj->modelnum);
		return;
	}

	const s32 padnum = obj->pad;
	// Has to come first: the portal search and the unpacking below both read this pad.
	if (door->doorflags & 0x40) {
		padRotateForDoor(padnum);
	}
	const s32 portal = (obj->flags & OBJFLAG_PORTAL) ? setupGetPortalByDoorPad(padnum) : -1;

	pad p{};
	padUnpack(padnum, PADFIELD_POS | PADFIELD_LOOK | PADFIELD_UP | PADFIELD_NORMAL | PADFIELD_BBOX | PADFIELD_ROOM, &p);
	if (g_DoorScale != 1.0f) {
		p.bbox.xmin *= g_DoorScale;
		p.bbox.xmax *= g_DoorScale;
		if (portal >= 0 && portal < bgGetNumPortals() && g_PortalMetrics) {
			const portalmetric &pm = g_PortalMetrics[portal];
			// Signed distance of the pad from the portal's plane. The box moves along the portal
			// normal by (scale - 1) times that distance; at scale 2 and distance 5 the shift is 5.
			const f32 dist = pm.normal.x * p.pos.x + pm.normal.y * p.pos.y + pm.normal.z * p.pos.z - pm.min;
			const f32 k = (g_DoorScale - 1.0f) * dist;
			const coord v = {{{pm.normal.x * k, pm.normal.y * k, pm.normal.z * k}}};
			// The shift is a world vector while the box is kept in pad axes, so it is projected on
			// normal, up and look, which are the box's x, y and z.
			const f32 dx = v.x * p.normal.x + v.y * p.normal.y + v.z * p.normal.z;
			const f32 dy = v.x * p.up.x + v.y * p.up.y + v.z * p.up.z;
			const f32 dz = v.x * p.look.x + v.y * p.look.y + v.z * p.look.z;
			p.bbox.xmin += dx;
			p.bbox.xmax += dx;
			p.bbox.ymin += dy;
			p.bbox.ymax += dy;
			p.bbox.zmin += dz;
			p.bbox.zmax += dz;
		}
		padCopyBboxFromPad(padnum, &p);
	}
	if (p.room <= 0) {
		return;
	}

	Mtxf look, rotx, rotz, turn, mtx;
	mtx00016b58(&look, 0, 0, 0, -p.look.x, -p.look.y, -p.look.z, p.up.x, p.up.y, p.up.z);
	mtx4LoadXRotation(SETUP_QUARTER_TURN, &rotx);
	mtx4LoadZRotation(SETUP_QUARTER_TURN, &rotz);
	// The quarter turn about x first, then about z, then the look-at: the model's x (its height) stands along the
	// pad's up, its y (width) along the look and its z (thickness) along the side, as the scales below fit them.
	mtx4MultMtx4(&rotz, &rotx, &turn);
	mtx4MultMtx4(&look, &turn, &mtx);

	coord centre;
	padGetCentre(padnum, &centre);

	f32 scales[3] = {1, 1, 1};
	if (modelrodata_bbox *box = modeldefFindBboxRodata(def)) {
		const f32 model[3] = {box->xmax - box->xmin, box->ymax - box->ymin, box->zmax - box->zmin};
		// Pad lengths in the order of the model axes: height from y, width from z, thickness from
		// x. A pad box of x 10, y 200, z 100 and a model of 100 by 50 by 10 give the scales 2, 2
		// and 1.
		const f32 want[3] = {p.bbox.ymax - p.bbox.ymin, p.bbox.zmax - p.bbox.zmin, p.bbox.xmax - p.bbox.xmin};
		for (s32 i = 0; i < 3; i++) {
			// A flat model axis cannot be fitted; it keeps scale 1.
			scales[i] = model[i] > 0 ? want[i] / model[i] : 1.0f;
			if (!(scales[i] > 1e-6f) || !isfinite(scales[i])) {
				for (s32 j = 0; j <= i; j++) {
					scales[j] = 1;
				}
			}
		}
	} else {
		sysLogPrintf(LOG_WARNING, "SETUP: door modelnum %d has no bbox node — using identity scale", obj->modelnum);
	}
	s_scaleRows(&mtx, scales[0], scales[1], scales[2]);

	coord slide;
	// Types 4 and 8 travel along the pad's look by the box's z length. The others travel against
	// up by its height: ymin 0 and ymax 200 give -200 times up.
	if (door->doortype == 4 || door->doortype == 8) {
		const f32 z = p.bbox.zmax - p.bbox.zmin;
		slide = {{{z * p.look.x, z * p.look.y, z * p.look.z}}};
	} else {
		const f32 y = p.bbox.ymin - p.bbox.ymax;
		slide = {{{y * p.up.x, y * p.up.y, y * p.up.z}}};
	}

	// Converted before doorInit receives the door. accel and decel carry a further factor of 1000:
	// a stored 65536 is 0.001 there, but 1.0 for the three fields above them.
	door->maxfrac = s_fixed(&door->maxfrac, 65536.0f);
	door->perimfrac = s_fixed(&door->perimfrac, 65536.0f);
	door->maxspeed = s_fixed(&door->maxspeed, 65536.0f);
	door->accel = s_fixed(&door->accel, 65536000.0f);
	door->decel = s_fixed(&door->decel, 65536000.0f);
	// The slot holds an index relative to this command, with 0 for no sibling. It is read out and
	// nulled first, so an index that cannot be resolved leaves null and not a small number that
	// looks like a pointer.
	const s32 sibling = (s32)(uintptr_t)door->sibling;
	door->sibling = nullptr;
	if (sibling) {
		const s32 target = setupResolveRelativeIndex(cmdindex, sibling, "a sibling door");
		door->sibling = target >= 0 ? (doorobj *)setupGetObjByCmdIndex(target) : nullptr;
	}

	RoomNum rooms[2] = {(RoomNum)p.room, -1};
	doorInit(door, &p.pos, &mtx, rooms, &slide, &centre);
	if (obj->flags & OBJFLAG_PORTAL) {
		door->portalnum = (s16)portal;
		// A door that starts fully shut closes its portal at once; one that starts partly open
		// leaves it as it is.
		if (portal >= 0 && door->frac == 0.0f) {
			doorDeactivatePortal(door);
		}
	}
	// The model has a single scale, so it takes the largest of the three axis factors, while the
	// matrix given to doorInit carries them separately.
	f32 big = scales[0];
	big = scales[1] > big ? scales[1] : big;
	big = scales[2] > big ? scales[2] : big;
	s_scaleModel(obj, big);
	if (obj->prop) {
		sysLogPrintf(LOG_VERBOSE, "SETUP: door pad=%d placed at (%.1f,%.1f,%.1f) room=%d portal=%d scale=(%.2f,%.2f,%.2f)",
				padnum, obj->prop->pos.x, obj->prop->pos.y, obj->prop->pos.z, obj->prop->rooms[0], door->portalnum,
				scales[0], scales[1], scales[2]);
		propActivate(obj->prop);
		propEnable(obj->prop);
	}
}

// [SECTION] kinds

void setupCreateKey(keyobj *key, s32 cmdindex)
{
	setupCreateObject(&key->base, cmdindex);
}

void setupCreateHangingMonitors(defaultobj *monitors, s32 cmdindex)
{
	setupCreateObject(monitors, cmdindex);
}

void setupCreateHat(hatobj *hat, s32 cmdindex)
{
	// A worn hat goes through hatAssignToChr instead of the general carried-object path. If the
	// character is missing the hat is not built at all.
	if (hat->flags & OBJFLAG_ASSIGNEDTOCHR) {
		chrdata *chr = chrFindByLiteralId(hat->pad);
		if (chr && chr->prop && chr->model) {
			hatAssignToChr(hat, chr);
		}
		return;
	}
	setupCreateObject(hat, cmdindex);
}

void setupCreateMine(weaponobj *mine, s32 cmdindex)
{
	// Changed before the object is created, so that setupCreateObject takes its weapon branch. The
	// record stays a weapon from then on.
	mine->base.type = OBJTYPE_WEAPON;
	setupCreateObject(&mine->base, cmdindex);
	if (!g_Vars.normmplayerisrunning && (g_MissionConfig.iscoop || g_MissionConfig.isanti)) {
		// Replaces the top four bits of hidden with 2 and keeps the rest: 0x30000080 becomes
		// 0x20000080.
		mine->base.hidden = (mine->base.hidden & 0x0fffffff) | (2u << 28);
	}
}

// Weapon numbers that cheat 18 may swap: 2 to 15, 17 to 28 and 30 to 34. Number 16 is swapped as
// well, except in stage 0x33 at difficulty 2.
static bool setupCheatReplacesWeapon(s32 weaponnum)
{
	if (weaponnum == 16) {
		return !(g_Vars.stagenum == 0x33 && lvGetDifficulty() == 2);
	}
	return (weaponnum >= 2 && weaponnum <= 15) || (weaponnum >= 17 && weaponnum <= 28)
			|| (weaponnum >= 30 && weaponnum <= 34);
}

void setupPlaceWeapon(weaponobj *weapon, s32 cmdindex)
{
	defaultobj *obj = &weapon->base;
	if (obj->flags & OBJFLAG_ASSIGNEDTOCHR) {
		chrdata *chr = chrFindByLiteralId(obj->pad);
		if (!chr || !chr->prop || !chr->model) {
			return;
		}
		// Cheat 20 takes precedence: with both active the weapon keeps its number and only the two
		// flag bits change.
		if (cheatIsActive(20)) {
			obj->flags = (obj->flags & ~0x10000000u) | 0x20000000u;
		} else if (cheatIsActive(18) && setupCheatReplacesWeapon(weapon->gunsettings.weaponnum)) {
			// Number, model and scale change together, as the model must belong to the weapon;
			// 0x100 is a scale of 1.0. The projectile models are loaded afterwards, for the new
			// number.
			weapon->gunsettings.weaponnum = 24;
			obj->modelnum = 0x108;
			obj->extrascale = 0x100;
		}
		modelmgrLoadProjectileModeldefs(weapon->gunsettings.weaponnum);
		// The hand-over builds the weapon's prop and model itself: building them here as well left a second prop
		// on the character naming the same weapon.
		func0f08b25c(weapon, chr);
		return;
	}

	bool build = true;
	if (s_isMpOrSims()) {
		g_SetupCurMpLocation = -1;
		// Numbers from 240 up name a multiplayer location, not a weapon: 242 is location 2. The
		// location is counted even when it turns out to hold nothing.
		if (weapon->gunsettings.weaponnum >= 240) {
			const s32 location = weapon->gunsettings.weaponnum - 240;
			s_SetupMpWeaponLocationCount++;
			g_SetupCurMpLocation = location;
			mpweapon *mpw = mpGetMpWeaponByLocation(location);
			if (!mpw) {
				return;
			}
			// The location number in the record is overwritten by the actual weapon, so the record
			// cannot be resolved by location a second time.
			weapon->gunsettings.weaponnum = mpw->weaponnum;
			obj->modelnum = mpw->model;
			obj->extrascale = (u16)mpw->extrascale;
			if (mpw->weaponnum == 83) {
				// A shield stands at this location instead of a weapon.
				shieldobj *shield = (shieldobj *)weapon;
				obj->type = OBJTYPE_SHIELD;
				obj->modelnum = 0xf4;
				obj->flags |= 0x1020000;
				obj->flags2 |= 0x204000;
				shield->initialamount = 1.0f;
				shield->amount = 1.0f;
				shield->unk64 = 0;
				// Built as a plain object; returning here keeps the shield out of the count of
				// created weapons.
				setupCreateObject(obj, cmdindex);
				return;
			}
			build = mpw->hasweapon;
		}
	}
	// Weapon number 0 and a location whose entry has no weapon build nothing.
	if (!build || weapon->gunsettings.weaponnum == 0) {
		return;
	}
	modelmgrLoadProjectileModeldefs(weapon->gunsettings.weaponnum);
	setupCreateObject(obj, cmdindex);
	// Counts weapons that really stand in the stage, as setupCreateObject may leave the prop null.
	if (obj->prop && s_isMpOrSims()) {
		s_SetupMpCreatedWeaponCount++;
	}
}

void setupCreateCctv(cctvobj *cctv, s32 cmdindex)
{
	defaultobj *obj = &cctv->base;
	setupCreateObject(obj, cmdindex);
	cctv->toleft = 0;
	// Stored as a 16.16 fraction of a full turn: 0x2000 is an eighth, about 0.785 radians. maxdist
	// below is a plain integer and is not divided.
	cctv->yleft = s_fixed(&cctv->yleft, 65536.0f) * SETUP_FULL_TURN;
	cctv->yright = s_fixed(&cctv->yright, 65536.0f) * SETUP_FULL_TURN;
	cctv->ymaxspeed = s_fixed(&cctv->ymaxspeed, 65536.0f) * SETUP_FULL_TURN;
	cctv->maxdist = (f32)s_storedS32(&cctv->maxdist);
	// Must follow the conversion of yleft, otherwise the camera would start at the raw value.
	cctv->yrot = cctv->yleft;
	cctv->yspeed = 0;
	cctv->seevarektime60 = 0;
	if (cctv->lookatpadnum >= 0 && obj->prop) {
		pad p{};
		padUnpack(cctv->lookatpadnum, PADFIELD_POS, &p);
		// The lens is taken at the prop's position: the model part that would refine it is not loaded here.
		const coord &lens = obj->prop->pos;
		// Points from the watched pad back to the camera, the reverse of the direction
		// setupCreateAutogun uses.
		const f32 dx = lens.x - p.pos.x, dy = lens.y - p.pos.y, dz = lens.z - p.pos.z;
		mtx00016b58(&cctv->camrotm, 0, 0, 0, dx, dy, dz, 0, 1, 0);
		if (obj->model) {
			mtx00015f4c(obj->model->scale, &cctv->camrotm);
		}
		cctv->yzero = atan2f(dx, dz);
		// The angle is taken from a full turn, so a camera as high above its target as it is far
		// away horizontally gets about 5.497 instead of 0.785.
		cctv->xzero = SETUP_FULL_TURN - atan2f(dy, sqrtf(dx * dx + dz * dz));
	}
}

void setupCreateAutogun(autogunobj *autogun, s32 cmdindex)
{
	defaultobj *obj = &autogun->base;
	setupCreateObject(obj, cmdindex);
	autogun->maxspeed = s_fixed(&autogun->maxspeed, 65536.0f) * SETUP_FULL_TURN;
	autogun->ymaxleft = s_fixed(&autogun->ymaxleft, 65536.0f) * SETUP_FULL_TURN;
	autogun->ymaxright = s_fixed(&autogun->ymaxright, 65536.0f) * SETUP_FULL_TURN;
	// A 16.16 number of hundreds: 0x00018000 becomes 150.
	autogun->aimdist = s_fixed(&autogun->aimdist, 65536.0f) * 100.0f;
	autogun->firecount = 0;
	autogun->lastseevarek60 = -1;
	autogun->lastaimvarek60 = -1;
	autogun->allowsoundframe = -1;
	autogun->yrot = autogun->yspeed = autogun->xrot = autogun->xspeed = 0;
	autogun->barrelspeed = autogun->barrelrot = 0;
	// Taken from the stage pool and not freed here. The allocation may fail, so beam can be null
	// on a working gun.
	autogun->beam = (beam *)mempAlloc(SETUP_BEAM_BYTES, MEMPOOL_STAGE);
	if (autogun->beam) {
		autogun->beam->age = -1;
	}
	autogun->firing = 0;
	autogun->ammoquantity = 255;
	autogun->shotvareksum = 0;
	autogun->yzero = 0;
	autogun->xzero = 0;
	// The rest angles point from the gun to its target pad. Without a target pad or a prop they
	// stay 0, except that model 324 then starts a quarter turn down on x.
	if (autogun->targetpad >= 0 && obj->prop) {
		pad p{};
		padUnpack(autogun->targetpad, PADFIELD_POS, &p);
		const f32 dx = p.pos.x - obj->prop->pos.x, dy = p.pos.y - obj->prop->pos.y, dz = p.pos.z - obj->prop->pos.z;
		autogun->yzero = atan2f(dx, dz);
		autogun->xzero = atan2f(dy, sqrtf(dx * dx + dz * dz));
	} else if (obj->modelnum == 324) {
		autogun->xzero = -SETUP_QUARTER_TURN;
	}
}

void setupCreateSingleMonitor(singlemonitorobj *monitor, s32 cmdindex)
{
	defaultobj *obj = &monitor->base;
	// The template overwrites the whole screen, so the image has to be chosen after the copy.
	monitor->screen = var8009ce98;
	tvscreenSetImageByNum(&monitor->screen, monitor->imagenum);
	if (obj->pad >= 0 || (obj->flags & OBJFLAG_INSIDEANOTHEROBJ)) {
		setupCreateObject(obj, cmdindex);
	} else {
		// A monitor without a pad of its own is embedded in another object, named by an index
		// relative to this command.
		const s32 target = setupResolveRelativeIndex(cmdindex, monitor->owneroffset, "a monitor owner");
		defaultobj *owner = target >= 0 ? setupGetObjByCmdIndex(target) : nullptr;
		// This branch does not go through setupCreateObject, so the model load and the hidden2 bit
		// are repeated here.
		setupLoadModeldef(obj->modelnum);
		if (s_isMpOrSims()) {
			obj->hidden2 |= 0x04;
		}
		// The owner must have its prop already. If it does not, the monitor is not built and its
		// own prop stays null.
		if (owner && owner->prop && s_modeldef(obj->modelnum)) {
			objInitWithAutoModel(obj);
			embedment *embed = obj->prop ? embedmentAllocate() : nullptr;
			if (obj->prop && embed) {
				// The flag and the pointer are set together: OBJHFLAG_EMBEDDED says that embedment
				// is valid. The embedment is asked for only once a prop exists, so none is used up
				// on a failed monitor.
				obj->hidden |= OBJHFLAG_EMBEDDED;
				obj->embedment = embed;
				s_scaleModel(obj, obj->extrascale / 256.0f);
				propReparent(obj->prop, owner->prop);
			}
		}
	}
	if (obj->prop && (obj->flags & 0x40000000)) {
		obj->prop->flags |= 0x01;
	}
}

void setupCreateMultiMonitor(multimonitorobj *monitor, s32 cmdindex)
{
	for (s32 i = 0; i < 4; i++) {
		monitor->screens[i] = var8009ce98;
		tvscreenSetImageByNum(&monitor->screens[i], monitor->imagenums[i]);
	}
	setupCreateObject(&monitor->base, cmdindex);
}

void setupCreateHov(defaultobj *obj, hov *h)
{
	h->bobycur = h->bobytarget = h->bobyspeed = 0;
	// Heading taken from the third row of the object's rotation, so this runs after
	// setupCreateObject; an unturned object gives atan2f(0, 1) = 0.
	h->yrot = atan2f(obj->realrot[2][0], obj->realrot[2][2]);
	h->bobpitchcur = h->bobpitchtarget = h->bobpitchspeed = 0;
	h->bobrollcur = h->bobrolltarget = h->bobrollspeed = 0;
	h->groundpitch = h->y = h->ground = 0;
	h->prevframe60 = -1;
	if (h->type >= 5) {
		// Setup from mods may name any row; the hover tick uses row 0 for these.
		sysLogPrintf(LOG_WARNING, "PROP: hover type %d of object at pad %d is out of range, using type 0", h->type,
				obj->pad);
	}
	h->prevgroundframe60 = -1;
}

void setupCreateLift(liftobj *lift, s32 cmdindex)
{
	defaultobj *obj = &lift->base;
	lift->accel = s_fixed(&lift->accel, 65536.0f);
	lift->maxspeed = s_fixed(&lift->maxspeed, 65536.0f);
	lift->dist = 0;
	lift->speed = 0;
	lift->levelcur = 0;
	lift->levelaim = 0;
	// Indexed, not by reference: the record's pointer slots are only 4-byte aligned.
	for (s32 i = 0; i < 4; i++) {
		// Each door slot still holds an index relative to the lift's command, and 0 means no door.
		// The slot is nulled before the lookup, so a failed one leaves null.
		const s32 rel = (s32)(uintptr_t)lift->doors[i];
		lift->doors[i] = nullptr;
		if (rel) {
			const s32 target = setupResolveRelativeIndex(cmdindex, rel, "a lift door");
			lift->doors[i] = target >= 0 ? (doorobj *)setupGetObjByCmdIndex(target) : nullptr;
		}
	}
	// One for the lift itself, then one more for each of the model parts 1 to 5 that exists, so
	// the count ends between 1 and 6.
	obj->geocount = 1;
	obj->flags &= ~0x100u;
	setupCreateObject(obj, cmdindex);
	if (obj->model && obj->model->definition) {
		for (s32 part = 1; part <= 5; part++) {
			obj->geocount += modelGetPart(obj->model->definition, part) ? 1 : 0;
		}
	}
	if (!obj->prop) {
		return;
	}
	lift->prevpos = obj->prop->pos;
	liftUpdateTiles(lift, 1);
	for (s16 padnum : lift->pads) {
		if (padnum >= 0) {
			pad p{};
			padUnpack(padnum, PADFIELD_LIFT, &p);
			// The first stop whose pad has a lift number from 1 to 10 decides the number of the
			// whole lift; later stops are not looked at.
			if (p.liftnum >= 1 && p.liftnum <= 10) {
				liftActivate(obj->prop, p.liftnum);
				break;
			}
		}
	}
}

// Must run before the first step of a stage is created, or its steps would go on counting from the
// previous stage.
void setupResetEscaStepCounters(void)
{
	s_EscaStepFrame = 0;
	s_EscaStepFrameAlt = 0;
}

void setupCreateEscaStep(escastepobj *step, s32 cmdindex)
{
	defaultobj *obj = &step->base;
	setupCreateObject(obj, cmdindex);
	if (!obj->prop) {
		return;
	}
	step->startx = obj->prop->pos.x;
	step->starty = obj->prop->pos.y;
	step->startz = obj->prop->pos.z;
	const bool alt = obj->flags & OBJFLAG_PORTAL;
	// Steps of one group start 40 frames apart: 0, 40, 80 and so on. The counter moves only for
	// steps that got a prop, so a skipped step leaves no gap.
	s32 &counter = alt ? s_EscaStepFrameAlt : s_EscaStepFrame;
	step->frame = counter;
	counter += 40;

	Mtxf rot;
	// Three quarter turns for the second group and two for the first, in multiples of
	// SETUP_QUARTER_TURN. The turn is combined with the rotation that placement gave the step, so
	// it has to come last.
	mtx4LoadYRotation(alt ? 4.711639f : 3.1410925f, &rot);
	f32 turn[3][3], result[3][3];
	mtx4ToMtx3(&rot, turn);
	mtx00016140(turn, obj->realrot, result);
	mtx3Copy(result, obj->realrot);
}

// Builds the object of one command by its type and converts the fixed-point fields of that type,
// so it may run once per command. Types without a case are left untouched.
void setupPrepareCommand(u32 *cmd, s32 cmdindex)
{
	defaultobj *obj = (defaultobj *)cmd;
	switch (cmd[0] >> 24) {
	case OBJTYPE_CCTV:
		setupCreateCctv((cctvobj *)cmd, cmdindex);
		break;
	case OBJTYPE_SINGLEMONITOR:
		setupCreateSingleMonitor((singlemonitorobj *)cmd, cmdindex);
		break;
	case OBJTYPE_MULTIMONITOR:
		setupCreateMultiMonitor((multimonitorobj *)cmd, cmdindex);
		break;
	case OBJTYPE_HANGINGMONITORS:
		setupCreateHangingMonitors(obj, cmdindex);
		break;
	case OBJTYPE_MINE:
		setupCreateMine((weaponobj *)cmd, cmdindex);
		break;
	case OBJTYPE_TRUCK: {
		truckobj *truck = (truckobj *)cmd;
		setupCreateObject(obj, cmdindex);
		truck->speed = truck->wheelxrot = truck->wheelyrot = truck->speedaim = 0;
		truck->speedtime60 = -1;
		truck->turnrot60 = truck->roty = 0;
		// Replaces the list id in the record by a pointer; this happens even when the truck itself
		// could not be built.
		setupResetVehicleAi(truck);
		break;
	}
	case OBJTYPE_HELI: {
		heliobj *heli = (heliobj *)cmd;
		setupCreateObject(obj, cmdindex);
		heli->speed = heli->speedaim = heli->rotoryrot = heli->rotoryspeed = heli->rotoryspeedaim = heli->yrot = 0;
		heli->speedtime60 = -1;
		heli->rotoryspeedtime = -1;
		setupResetVehicleAi(heli);
		break;
	}
	case OBJTYPE_HOVERCAR: {
		hovercarobj *car = (hovercarobj *)cmd;
		setupCreateObject(obj, cmdindex);
		// Unlike the other vehicles, a hovercar without a prop keeps its record as it is, list id
		// included.
		if (obj->prop) {
			car->speed = car->speedaim = car->turnrot60 = car->roty = car->rotx = 0;
			car->speedtime60 = -1;
			setupResetVehicleAi(car);
			if (obj->flags & 0x80000000u) {
				u16 floorcol = 0;
				u8 floortype = 0;
				// With the top flag bit set the car starts 30 units above the floor found under
				// it, whatever height placement gave it.
				obj->prop->pos.y = cdFindFloorYColourTypeAtPos(&obj->prop->pos, obj->prop->rooms, &floorcol, &floortype)
						+ 30.0f;
			}
		}
		break;
	}
	case OBJTYPE_CHOPPER: {
		chopperobj *chopper = (chopperobj *)cmd;
		setupCreateObject(obj, cmdindex);
		obj->flags |= 0x20000000;
		chopper->turnyspeed60 = chopper->turnxspeed60 = chopper->turnrot60 = 0;
		chopper->roty = chopper->rotx = chopper->rotz = 0;
		chopper->gunturnyspeed60 = chopper->gunturnxspeed60 = chopper->gunroty = chopper->gunrotx = 0;
		chopper->barrelrotspeed = chopper->barrelrot = 0;
		setupResetVehicleAi(chopper);
		chopper->target = -1;
		chopper->targetvisible = 0;
		chopper->attackmode = 0;
		chopper->vx = chopper->vy = chopper->vz = 0;
		chopper->power = 0;
		chopper->otx = chopper->oty = chopper->otz = 0;
		chopper->bob = 0;
		chopper->bobstrength = 0.05f;
		chopper->timer60 = 0;
		chopper->patroltimer60 = 0;
		chopper->cw = 0;
		chopper->weaponsarmed = 1;
		// Size rounded up to a multiple of 16. The memory is cleared by hand below, and both this
		// block and its beam may be null when the pool is full.
		chopper->fireslotthing = (fireslotthing *)mempAlloc((sizeof(fireslotthing) + 15) & ~15u, MEMPOOL_STAGE);
		if (fireslotthing *f = chopper->fireslotthing) {
			memset(f, 0, sizeof(*f));
			f->beam = (beam *)mempAlloc(SETUP_BEAM_BYTES, MEMPOOL_STAGE);
			if (f->beam) {
				f->beam->age = -1;
			}
			f->unk08 = -1;
			f->unk0c = 0.85f;
			f->unk10 = 0.2f;
			f->unk14 = 0;
		}
		chopper->dead = 0;
		break;
	}
	case OBJTYPE_GLASS: {
		glassobj *glass = (glassobj *)cmd;
		// The pane's portal is looked up from its pad, so it is recorded whether or not the object
		// can be built. A failed search stores -1.
		if (obj->flags & OBJFLAG_PORTAL) {
			glass->portalnum = (s16)setupGetPortalByPad(obj->pad);
		}
		setupCreateObject(obj, cmdindex);
		break;
	}
	case OBJTYPE_TINTEDGLASS: {
		tintedglassobj *glass = (tintedglassobj *)cmd;
		if (obj->flags & OBJFLAG_PORTAL) {
			glass->portalnum = (s16)setupGetPortalByPad(obj->pad);
			// Converted only for a pane with the portal flag; without it the field keeps its
			// stored bits.
			glass->unk64 = s_fixed(&glass->unk64, 65536.0f);
		}
		setupCreateObject(obj, cmdindex);
		break;
	}
	case OBJTYPE_CAMERAPOS: {
		cameraposobj *cam = (cameraposobj *)cmd;
		// Positions are stored in hundredths, so 12345 becomes 123.45, while the two angles are
		// 16.16. A camera position builds no object.
		cam->x = s_fixed(&cam->x, 100.0f);
		cam->y = s_fixed(&cam->y, 100.0f);
		cam->z = s_fixed(&cam->z, 100.0f);
		cam->theta = s_fixed(&cam->theta, 65536.0f);
		cam->verta = s_fixed(&cam->verta, 65536.0f);
		break;
	}
	case OBJTYPE_LIFT:
		setupCreateLift((liftobj *)cmd, cmdindex);
		break;
	case OBJTYPE_HOVERBIKE: {
		hoverbikeobj *bike = (hoverbikeobj *)cmd;
		setupCreateObject(obj, cmdindex);
		setupCreateHov(obj, &bike->hov);
		bike->speed[0] = bike->speed[1] = 0;
		// Clears from the field w to the end of the record. A field placed before w is not covered
		// and needs its own reset, as hov and speed have.
		const size_t from = offsetof(hoverbikeobj, w), to = sizeof(hoverbikeobj);
		memset((u8 *)bike + from, 0, to - from);
		break;
	}
	case OBJTYPE_HOVERPROP: {
		hoverpropobj *hp = (hoverpropobj *)cmd;
		setupCreateObject(obj, cmdindex);
		setupCreateHov(obj, &hp->hov);
		break;
	}
	case OBJTYPE_FAN: {
		fanobj *fan = (fanobj *)cmd;
		fan->yrot = 0;
		fan->ymaxspeed = s_fixed(&fan->ymaxspeed, 65536.0f);
		fan->yaccel = s_fixed(&fan->yaccel, 65536.0f);
		setupCreateObject(obj, cmdindex);
		break;
	}
	case OBJTYPE_ESCASTEP:
		setupCreateEscaStep((escastepobj *)cmd, cmdindex);
		break;
	default:
		break;
	}
}

// [SECTION] reuse and boxes

defaultobj *setupFindObjForReuse(s32 wantedtype, defaultobj **offscreenobj, defaultobj **anyobj, s32 musthaveprop,
		s32 musthavemodel, struct modeldef *def)
{
	*offscreenobj = nullptr;
	*anyobj = nullptr;
	// Returns an object directly only when it has no prop and the caller needs neither prop nor
	// model. Otherwise the result is null and the candidates, if there are any, are in
	// *offscreenobj and *anyobj.
	const s32 n = setupGetNumCmds();
	for (s32 i = 0; i < n; i++) {
		defaultobj *obj = setupGetObjByCmdIndex(i);
		if (!obj || obj->type != wantedtype) {
			continue;
		}
		if (!obj->prop) {
			if (!musthaveprop && !musthavemodel) {
				return obj;
			}
			continue;
		}
		// Weapons, objects held by a parent and those with one of these bits are never offered,
		// whatever the caller asks for.
		if (obj->type == OBJTYPE_WEAPON || (obj->hidden & 0x80) || (obj->hidden2 & 0x04) || (obj->flags & 0x800000)
				|| propIsParented(obj->prop)) {
			continue;
		}
		if (musthavemodel && (!obj->model || !modelmgrCanSlotFitRwdata(obj->model, def))) {
			continue;
		}
		// Both outputs keep the first match in stream order. The off-screen one also needs the
		// prop flags 0xc2 clear, so the two may name the same object.
		if (!*offscreenobj && !(obj->prop->flags & 0xc2)) {
			*offscreenobj = obj;
		}
		if (!*anyobj) {
			*anyobj = obj;
		}
	}
	return nullptr;
}

s32 setupGetObjBbox(defaultobj *obj, const coord *pos, f32 rot[3][3], coord *min, coord *max)
{
	modelrodata_bbox *box = objFindBboxRodata(obj);
	if (!box) {
		return 0;
	}
	const f32 scale = obj->model ? obj->model->scale : 1.0f;
	// Both corners start at the position and grow by the rotated extents. Without a model box they
	// are not written and the result is 0.
	for (s32 axis = 0; axis < 3; axis++) {
		min->f[axis] = max->f[axis] = pos->f[axis];
	}
	// Each axis of the rotated box reaches as far as its corners: the sum of the larger products per row.
	const f32 lo[3] = {box->xmin * scale, box->ymin * scale, box->zmin * scale};
	const f32 hi[3] = {box->xmax * scale, box->ymax * scale, box->zmax * scale};
	for (s32 axis = 0; axis < 3; axis++) {
		for (s32 row = 0; row < 3; row++) {
			// A negative matrix entry swaps the ends, hence the comparison: with lo -10, hi 20 and
			// entry -1 the products are 10 and -20, so min takes -20 and max takes 10.
			const f32 a = lo[row] * rot[row][axis], b = hi[row] * rot[row][axis];
			min->f[axis] += a < b ? a : b;
			max->f[axis] += a < b ? b : a;
		}
	}
	return 1;
}

s32 setup0f092304(defaultobj *obj, coord *min, coord *max)
{
	if (!obj->prop) {
		return 0;
	}
	return setupGetObjBbox(obj, &obj->prop->pos, obj->realrot, min, max);
}

void setup0f09233c(defaultobj *obj, const coord *pos, f32 rot[3][3], RoomNum *rooms)
{
	coord min, max;
	if (!setupGetObjBbox(obj, pos, rot, &min, &max)) {
		return;
	}
	// One unit of margin on each side, so that an object standing right against a room's edge
	// still reaches the neighbour.
	for (s32 axis = 0; axis < 3; axis++) {
		min.f[axis] -= 1.0f;
		max.f[axis] += 1.0f;
	}
	bgFindEnteredRooms(&min, &max, rooms, 7, 0);
}

void setup0f0923d4(defaultobj *obj)
{
	prop *p = obj->prop;
	if (!p) {
		return;
	}
	// Deregistering uses the old room list, so it must come before that list is rewritten;
	// otherwise the prop would stay registered in rooms it has left.
	propDeregisterRooms(p);
	setup0f09233c(obj, &p->pos, obj->realrot, p->rooms);
	propRegisterRooms(p);
}

// [SECTION] links

void setupCreateLiftDoor(linkliftdoorobj *link)
{
	// Pushes to the front, so the list runs in reverse order of the calls. Adding the same record
	// twice would make it point to itself and walks of the list would never end.
	link->next = g_LiftDoors;
	g_LiftDoors = link;
}

void setupCreatePadlockedDoor(padlockeddoorobj *link)
{
	// The counter goes with the list: both change here and have to be reset together.
	link->next = g_PadlockedDoors;
	g_PadlockedDoors = link;
	g_NumPadlockedDoors++;
}

void setupCreateSafeItem(safeitemobj *link)
{
	link->next = g_SafeItems;
	g_SafeItems = link;
	g_NumSafeItems++;
}

void setupCreateConditionalScenery(linksceneryobj *link)
{
	link->next = g_LinkedScenery;
	g_LinkedScenery = link;
	g_NumLinkedScenery++;
}

void setupCreateBlockedPath(blockedpathobj *link)
{
	link->next = g_BlockedPaths;
	g_BlockedPaths = link;
}

// [SECTION] tiny mode

/* Puts a tiny-mode clone beside its source: the first open spot of eight around it, else the last one. */
static void setupPositionTinyModeExtraChr(const packedchr *packed, chrdata *src, chrdata *clone, s32 extra)
{
	// Offsets as sideways and forward parts, tried in this order and multiplied by 48 units.
	static const f32 spots[8][2] = {{1, 0}, {-1, 0}, {0.8f, 0.8f}, {-0.8f, 0.8f}, {0, 1}, {0, -1}, {1.4f, 0}, {-1.4f, 0}};
	pad p{};
	padUnpack(packed->padnum, PADFIELD_LOOK, &p);
	f32 fx = p.look.x, fz = p.look.z;
	const f32 len = sqrtf(fx * fx + fz * fz);
	// Only the horizontal part of the look counts. A pad that looks straight up or down has none,
	// so +z is used instead of dividing by nearly zero.
	if (len > 0.001f) {
		fx /= len;
		fz /= len;
	} else {
		fx = 0;
		fz = 1;
	}
	// Horizontal vector at right angles to forward: forward (0, 1) gives side (1, 0).
	const f32 sx = fz, sz = -fx;

	f32 radius = 0, ymax = 0, ymin = 0;
	propGetBbox(clone->prop, &radius, &ymax, &ymin);
	// Lower bounds keep the volume test meaningful for a very small clone.
	const f32 width = radius > 4 ? radius : 4;
	const f32 height = ymax - ymin > 24 ? ymax - ymin : 24;

	coord pos = src->prop->pos;
	bool open = false;
	for (s32 i = 0; i < 8 && !open; i++) {
		// Odd clones mirror the sideways part, so two clones start on opposite sides: with forward
		// +z clone 0 tries x + 48 first and clone 1 tries x - 48.
		const f32 a = (extra & 1) ? -spots[i][0] : spots[i][0], b = spots[i][1];
		pos.x = src->prop->pos.x + 48 * (a * sx + b * fx);
		pos.y = src->prop->pos.y;
		pos.z = src->prop->pos.z + 48 * (a * sz + b * fz);
		open = cdTestVolume(&pos, width, src->prop->rooms, 63, 1, height + 20, -20) != 0;
	}

	// Radians to degrees with 360 / SETUP_FULL_TURN, about 57.3049, and the direction reversed: a
	// quarter turn gives 270. The two loops bring the result into 0 to 360 and are counted, so an
	// odd value cannot hold them up.
	f32 theta = 360.0f - chrGetInverseTheta(clone) * 57.3049f;
	for (s32 i = 0; i < 8 && theta >= 360.0f; i++) {
		theta -= 360.0f;
	}
	for (s32 i = 0; i < 8 && theta < 0.0f; i++) {
		theta += 360.0f;
	}
	// The last argument is 1 only when none of the eight spots tested open; pos is then the last
	// spot tried.
	chrSetPos(clone, &pos, src->prop->rooms, theta, open ? 0 : 1);
}

void setupCreateTinyModeExtraChrs(s32 stagenum, packedchr *packed, s32 cmdindex, chrdata *chr)
{
	const s32 extras = bodyTinyModeExtraChrCountForPacked(packed);
	for (s32 i = 0; i < extras; i++) {
		// Works on a copy, so the record in the stream keeps its own number and flags. The clone
		// gets no character index and a fresh unused number.
		packedchr copy = *packed;
		copy.chrindex = -1;
		copy.chrnum = (s16)chrsGetNextUnusedChrnum();
		copy.spawnflags |= 0x100;
		chrdata *clone = bodyAllocateChr(stagenum, &copy, cmdindex);
		// A clone that could not be allocated is skipped and the next one is still tried. If the
		// source has no prop, the clone stays where bodyAllocateChr put it.
		if (clone && clone->prop && chr && chr->prop) {
			setupPositionTinyModeExtraChr(packed, chr, clone, i);
		}
	}
}

} // extern "C"
