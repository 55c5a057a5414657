/*
 * The AI commands on stage objects and on the vehicles that run lists of
 * their own: enabling and disabling objects, silent door opening, lifts,
 * monitor images, object health and model parts, autogun teams, an object's
 * room and distance to a pad, the object at the running character's prop
 * preset, and the truck, hover vehicle (hover car, chopper, hoverbot) and
 * helicopter commands.
 *
 * Objects are named by their one-byte setup tag; a tag that names no object,
 * an object without a prop or of the wrong type makes a command fall through
 * (a test does not branch). A vehicle command acts on each running vehicle
 * of its kind (g_Vars.truck, g_Vars.hovercar, g_Vars.heli) and only advances
 * when none runs. Screen slots and prop presets outside their tables are
 * refused with a warning (the command still advances).
 *
 * Index:
 *   [SECTION] helpers
 *   [SECTION] vehicles
 *   [SECTION] objects, doors and monitors
 *   [SECTION] prop presets
 *   [SECTION] lifts
 */
#include <cmath>

#include "chrai_local.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/door.h"
#include "game/guntypes.h"
#include "game/lift.h"
#include "game/objectives.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

extern "C" {
/* The machines library sits above the characters'; without it no chopper flies, arms or fires. */
chopperobj *chopperFromHovercar(defaultobj *obj) __attribute__((weak));
s32 chopperSetArmed(defaultobj *obj, s32 armed) __attribute__((weak));
void chopperFireRocket(chopperobj *chopper, s32 side) __attribute__((weak));
struct prop *chopperGetTargetProp(chopperobj *chopper) __attribute__((weak));
void tvscreenSetImageByNum(tvscreen *screen, s32 imagenum);
void psStopSound(struct prop *prop, s32 type, u16 flags) __attribute__((weak));
void playerInitEyespy(void) __attribute__((weak));
/* Doors and model parts belong to the props library, above the characters'. */
void doorUpdateTiles(doorobj *door) __attribute__((weak));
void doorActivatePortal(doorobj *door) __attribute__((weak));
void objSetModelPartVisible(defaultobj *obj, s32 partnum, s32 visible) __attribute__((weak));
void liftGoToStop(liftobj *lift, s32 stop) __attribute__((weak));
}

namespace {

// [SECTION] helpers

constexpr u8 PATHFLAG_INUSE = 0x04;
constexpr u32 OBJFLAG_CHOPPER_INIT = 0x20000000;
constexpr u32 OBJHFLAG_PROPPRESETHIDDEN = 0x00200000;
constexpr u32 OBJFLAG_LIFT_STATIONARY = 0x10000000;
constexpr u8 CHRREF_CHOPPERTARGET = 246;

/* The tag's object when it has a prop, else null. */
defaultobj *s_object(u8 tagnum)
{
	defaultobj *obj = objFindByTagId(tagnum);
	return obj && obj->prop ? obj : nullptr;
}

/* The tag's object when it has a prop and is of the type. */
defaultobj *s_objectOfType(u8 tagnum, u8 type)
{
	defaultobj *obj = s_object(tagnum);
	return obj && obj->type == type ? obj : nullptr;
}

/* The running hover vehicle as a chopper, or null. */
chopperobj *s_chopper()
{
	if (!g_Vars.hovercar) {
		return nullptr;
	}
	if (chopperFromHovercar) {
		return chopperFromHovercar(&g_Vars.hovercar->base);
	}
	return g_Vars.hovercar->base.type == OBJTYPE_CHOPPER ? g_Vars.hovercar : nullptr;
}

/* The prop at the running character's prop preset, or null (refusing a preset outside the prop table). */
prop *s_propPreset(bool *refused)
{
	*refused = false;
	const chrdata *chr = g_Vars.chrdata;
	if (!chr || chr->proppreset1 < 0) {
		return nullptr;
	}
	if (!g_Vars.props || chr->proppreset1 >= g_Vars.maxprops) {
		*refused = true;
		return nullptr;
	}
	return &g_Vars.props[chr->proppreset1];
}

} // namespace

extern "C" {

// [SECTION] vehicles

s32 aiHovercarBeginPath(void)
{
	const u8 pathid = chraiByte(2);
	path *p = pathFindById(pathid);
	if (scenarioSourceAiGraphExecuteHovercarBeginPath(pathid)) {
		return 0;
	}
	if (g_Vars.truck) {
		g_Vars.truck->path = p;
		g_Vars.truck->nextstep = 0;
	}
	if (chopperobj *v = g_Vars.hovercar) {
		v->path = p;
		v->nextstep = 0;
		if (p) {
			p->flags |= PATHFLAG_INUSE;
		}
		if (chopperobj *c = s_chopper()) {
			// A fresh flight: the chopper faces the path's next pad on its next patrol tick.
			c->targetvisible = 0;
			c->attackmode = 0;
			c->turnrot60 = 0;
			c->roty = c->rotx = 0;
			c->gunroty = c->gunrotx = 0;
			c->barrelrot = c->barrelrotspeed = 0;
			c->vx = c->vy = c->vz = 0;
			c->otx = c->oty = c->otz = 0;
			c->power = 0;
			c->bob = 0;
			c->bobstrength = 0.05f;
			c->timer60 = 0;
			c->patroltimer60 = 0;
			c->cw = 0;
			c->weaponsarmed = 1;
			c->base.flags |= OBJFLAG_CHOPPER_INIT;
		} else {
			v->weaponsarmed = 0;
		}
	}
	chraiNext(3);
	return 0;
}

s32 aiSetVehicleSpeed(void)
{
	const u16 speed = chraiWord(2), time60 = chraiWord(4);
	if (scenarioSourceAiGraphExecuteSetVehicleSpeed(speed, time60)) {
		return 0;
	}
	const f32 aim = speed * 100.0f / 15360.0f;
	if (g_Vars.truck) {
		g_Vars.truck->speedaim = aim;
		g_Vars.truck->speedtime60 = time60;
	}
	if (g_Vars.hovercar) {
		g_Vars.hovercar->speedaim = aim;
		g_Vars.hovercar->speedtime60 = time60;
	}
	chraiNext(6);
	return 0;
}

s32 aiSetRotorSpeed(void)
{
	const u16 speed = chraiWord(2), time60 = chraiWord(4);
	if (scenarioSourceAiGraphExecuteSetRotorSpeed(speed, time60)) {
		return 0;
	}
	if (g_Vars.heli) {
		// Tenths of a degree per frame; the circle is taken as 6.282185.
		g_Vars.heli->rotoryspeedaim = speed * 6.282185f / 3600.0f;
		g_Vars.heli->rotoryspeedtime = time60;
	}
	chraiNext(6);
	return 0;
}

s32 aiIfHeliWeaponsArmed(void)
{
	const u8 label = chraiByte(2);
	if (scenarioSourceAiGraphExecuteIfHeliWeaponsArmed(g_Vars.hovercar, label)) {
		return 0;
	}
	chraiBranch(g_Vars.hovercar && g_Vars.hovercar->weaponsarmed, label, 3);
	return 0;
}

s32 aiIfHoverbotNextStep(void)
{
	const u8 mode = chraiByte(2), step = chraiByte(3), label = chraiByte(4);
	if (scenarioSourceAiGraphExecuteIfHoverbotNextStep(g_Vars.hovercar, mode, step, label)) {
		return 0;
	}
	bool holds = false;
	if (const chopperobj *v = g_Vars.hovercar) {
		holds = (mode == 1 && v->nextstep > step) || (mode == 0 && v->nextstep < step);
	}
	chraiBranch(holds, label, 5);
	return 0;
}

static s32 s_armWeapons(s32 armed)
{
	if (scenarioSourceAiGraphExecuteHeliSetWeaponsArmed(g_Vars.hovercar, armed)) {
		return 0;
	}
	if (g_Vars.hovercar) {
		if (chopperSetArmed) {
			chopperSetArmed(&g_Vars.hovercar->base, armed);
		} else if (chopperobj *c = s_chopper()) {
			c->weaponsarmed = (s16)armed;
		}
	}
	chraiNext(2);
	return 0;
}

s32 aiHeliArmWeapons(void)
{
	return s_armWeapons(1);
}

s32 aiHeliUnarmWeapons(void)
{
	return s_armWeapons(0);
}

s32 aiHovercopterFireRocket(void)
{
	const u8 side = chraiByte(2);
	if (scenarioSourceAiGraphExecuteHovercopterFireRocket(side)) {
		return 0;
	}
	if (g_Vars.hovercar && chopperFireRocket) {
		// The chopper fires only while it is on target.
		chopperFireRocket(g_Vars.hovercar, side);
	}
	chraiNext(3);
	return 0;
}

s32 aiIfY(void)
{
	const u8 chrbyte = chraiByte(2), mode = chraiByte(5), label = chraiByte(6);
	const s16 height = (s16)chraiWord(3);
	if (scenarioSourceAiGraphExecuteIfY(g_Vars.chrdata, chrbyte, height, mode, label)) {
		return 0;
	}
	chrdata *chr = nullptr;
	if (chrbyte == CHRREF_CHOPPERTARGET && g_Vars.hovercar) {
		chopperobj *c = s_chopper();
		prop *target = c && chopperGetTargetProp ? chopperGetTargetProp(c) : nullptr;
		if (target && (target->type == PROPTYPE_CHR || target->type == PROPTYPE_PLAYER)) {
			chr = target->chr;
		}
	} else {
		chr = chrFindById(g_Vars.chrdata, chrbyte);
	}
	bool holds = false;
	if (chr && chr->prop) {
		const f32 y = chr->prop->pos.y;
		holds = (mode == 0 && y < height) || (mode == 1 && y > height);
	}
	chraiBranch(holds, label, 7);
	return 0;
}

// [SECTION] objects, doors and monitors

s32 aiSetObjImage(void)
{
	const u8 tagnum = chraiByte(2), slot = chraiByte(3), image = chraiByte(4);
	if (scenarioSourceAiGraphExecuteSetObjImage(tagnum, slot, image)) {
		return 0;
	}
	defaultobj *obj = s_object(tagnum);
	if (obj && obj->type == OBJTYPE_SINGLEMONITOR) {
		tvscreenSetImageByNum(&((singlemonitorobj *)obj)->screen, image);
	} else if (obj && obj->type == OBJTYPE_MULTIMONITOR && slot < 4) {
		tvscreenSetImageByNum(&((multimonitorobj *)obj)->screens[slot], image);
	}
	chraiNext(5);
	return 0;
}

s32 aiSetDoorOpen(void)
{
	const u8 tagnum = chraiByte(2);
	if (scenarioSourceAiGraphExecuteSetDoorOpen(tagnum)) {
		return 0;
	}
	defaultobj *obj = s_object(tagnum);
	if (obj && obj->prop->type == PROPTYPE_DOOR && obj->prop->door) {
		// Fully open at once, and silently.
		doorobj *door = obj->prop->door;
		door->frac = door->maxfrac;
		door->fracspeed = 0;
		door->lastopen60 = g_Vars.lvframe60;
		door->mode = 0;
		if (doorUpdateTiles && doorActivatePortal) {
			doorUpdateTiles(door);
			doorActivatePortal(door);
		}
		if (psStopSound) {
			psStopSound(obj->prop, 1, 0xffff);
		}
	}
	chraiNext(3);
	return 0;
}

s32 aiIfObjInRoom(void)
{
	const u8 tagnum = chraiByte(2), label = chraiByte(5);
	const u16 operand = chraiWord(3);
	if (scenarioSourceAiGraphExecuteIfObjInRoom(g_Vars.chrdata, tagnum, operand, label)) {
		return 0;
	}
	const defaultobj *obj = s_object(tagnum);
	const s32 roomnum = chrGetPadRoom(g_Vars.chrdata, operand);
	chraiBranch(obj && roomnum >= 0 && obj->prop->rooms[0] == roomnum, label, 6);
	return 0;
}

s32 aiEnableObj(void)
{
	const u8 tagnum = chraiByte(2);
	if (scenarioSourceAiGraphExecuteEnableObj(tagnum)) {
		return 0;
	}
	defaultobj *obj = s_object(tagnum);
	if (obj && obj->model) {
		propActivate(obj->prop);
		propEnable(obj->prop);
		player *p = g_Vars.currentplayer;
		if (p && !p->eyespy && obj->type == OBJTYPE_WEAPON && ((weaponobj *)obj)->gunsettings.weaponnum == WEAPON_EYESPY &&
				playerInitEyespy) {
			playerInitEyespy();
		}
	}
	chraiNext(3);
	return 0;
}

s32 aiDisableObj(void)
{
	const u8 tagnum = chraiByte(2);
	if (scenarioSourceAiGraphExecuteDisableObj(tagnum)) {
		return 0;
	}
	defaultobj *obj = s_object(tagnum);
	if (obj && obj->model) {
		if (obj->prop->parent) {
			objDetach(obj->prop);
		} else {
			propDeregisterRooms(obj->prop);
			propDelist(obj->prop);
			propDisable(obj->prop);
		}
	}
	chraiNext(3);
	return 0;
}

s32 aiIfObjectDistanceToPadLessThan(void)
{
	const u8 tagnum = chraiByte(2), label = chraiByte(7);
	const f32 distance = chraiWord(3) * 10.0f;
	const u16 padid = chraiWord(5);
	if (scenarioSourceAiGraphExecuteIfObjectDistanceToPadLessThan(g_Vars.chrdata, tagnum, chraiWord(3), padid, label)) {
		return 0;
	}
	bool holds = false;
	const defaultobj *obj = s_object(tagnum);
	const s32 padnum = obj ? chrResolvePadId(g_Vars.chrdata, padid) : -1;
	// A pad the stage lacks is no place to measure from (its unpacked position would be the origin).
	if (padnum >= 0 && g_PadsFile && padnum < g_PadsFile->numpads) {
		pad pad;
		padUnpack(padnum, PADFIELD_POS, &pad);
		// A box, not a radius: 200 units up and down, the distance east-west and north-south.
		const f32 dx = obj->prop->pos.x - pad.pos.x;
		const f32 dy = obj->prop->pos.y - pad.pos.y;
		const f32 dz = obj->prop->pos.z - pad.pos.z;
		holds = dy > -200 && dy < 200 && dx > -distance && dx < distance && dz > -distance && dz < distance;
	}
	chraiBranch(holds, label, 8);
	return 0;
}

s32 aiIfObjHealthLessThan(void)
{
	const u8 tagnum = chraiByte(2), label = chraiByte(5);
	const u16 value = chraiWord(3);
	if (scenarioSourceAiGraphExecuteIfObjHealthLessThan(tagnum, value, label)) {
		return 0;
	}
	const defaultobj *obj = s_object(tagnum);
	chraiBranch(obj && obj->damage < value, label, 6);
	return 0;
}

s32 aiSetObjHealth(void)
{
	const u8 tagnum = chraiByte(2);
	const u16 value = chraiWord(3);
	if (!scenarioSourceAiGraphExecuteSetObjHealth(tagnum, value)) {
		if (defaultobj *obj = s_object(tagnum)) {
			obj->damage = (s16)value;
		}
	}
	chraiNext(5);
	return 0;
}

s32 aiSetAutogunTargetTeam(void)
{
	const u8 tagnum = chraiByte(2), team = chraiByte(3);
	if (scenarioSourceAiGraphExecuteSetAutogunTargetTeam(tagnum, team)) {
		return 0;
	}
	if (defaultobj *obj = s_objectOfType(tagnum, OBJTYPE_AUTOGUN)) {
		autogunobj *gun = (autogunobj *)obj;
		gun->targetteam = team;
		gun->target = nullptr;
	}
	chraiNext(4);
	return 0;
}

s32 aiObjSetModelPartVisible(void)
{
	const u8 tagnum = chraiByte(2), part = chraiByte(3), visible = chraiByte(4);
	if (!scenarioSourceAiGraphExecuteObjSetModelPartVisible(tagnum, part, visible)) {
		defaultobj *obj = s_object(tagnum);
		if (obj && objSetModelPartVisible) {
			objSetModelPartVisible(obj, part, visible);
		}
	}
	chraiNext(5);
	return 0;
}

// [SECTION] prop presets

s32 aiIfPropPresetIsBlockingSightToTarget(void)
{
	const u8 label = chraiByte(2);
	if (scenarioSourceAiGraphExecuteIfPropPresetIsBlockingSightToTarget(g_Vars.chrdata, label)) {
		return 0;
	}
	chraiBranch(g_Vars.chrdata && chrIsPropPresetBlockingSightToTarget(g_Vars.chrdata), label, 3);
	return 0;
}

s32 aiRemoveObjectAtPropPreset(void)
{
	bool refused;
	prop *preset = s_propPreset(&refused);
	if (refused) {
		g_Vars.chrdata->proppreset1 = -1;
		return chraiRefuseCommand("the prop preset names no prop");
	}
	const s32 handled = scenarioSourceAiGraphExecuteRemoveObjectAtPropPreset(g_Vars.chrdata);
	// Kept for stored lists: the preset is cleared also when the gate did the work.
	if (preset && preset->obj && (preset->type == PROPTYPE_OBJ || preset->type == PROPTYPE_DOOR ||
			preset->type == PROPTYPE_WEAPON)) {
		preset->obj->hidden &= ~OBJHFLAG_PROPPRESETHIDDEN;
	}
	if (g_Vars.chrdata) {
		g_Vars.chrdata->proppreset1 = -1;
	}
	(void)handled;
	chraiNext(2);
	return 0;
}

s32 aiIfPropPresetHeightLessThan(void)
{
	const u16 value = chraiWord(2);
	const u8 label = chraiByte(4);
	bool refused;
	prop *preset = s_propPreset(&refused);
	if (refused) {
		return chraiRefuseCommand("the prop preset names no prop");
	}
	if (scenarioSourceAiGraphExecuteIfPropPresetHeightLessThan(g_Vars.chrdata, value, label)) {
		return 0;
	}
	bool holds = false;
	if (preset && preset->type) {
		f32 radius = 0, ymax = 0, ymin = 0;
		propGetBbox(preset, &radius, &ymax, &ymin);
		holds = value > ymax - ymin;
	}
	chraiBranch(holds, label, 5);
	return 0;
}

// [SECTION] lifts

s32 aiIfLiftStationary(void)
{
	const u8 tagnum = chraiByte(2), label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteIfLiftStationary(tagnum, label)) {
		return 0;
	}
	const defaultobj *obj = s_objectOfType(tagnum, OBJTYPE_LIFT);
	chraiBranch(obj && ((obj->flags & OBJFLAG_LIFT_STATIONARY) || ((const liftobj *)obj)->dist == 0), label, 4);
	return 0;
}

s32 aiLiftGoToStop(void)
{
	const u8 tagnum = chraiByte(2), stop = chraiByte(3);
	if (!scenarioSourceAiGraphExecuteLiftGoToStop(tagnum, stop)) {
		defaultobj *obj = s_objectOfType(tagnum, OBJTYPE_LIFT);
		if (obj && liftGoToStop) {
			liftGoToStop((liftobj *)obj, stop);
		}
	}
	chraiNext(4);
	return 0;
}

s32 aiIfLiftAtStop(void)
{
	const u8 tagnum = chraiByte(2), stop = chraiByte(3), label = chraiByte(4);
	if (scenarioSourceAiGraphExecuteIfLiftAtStop(tagnum, stop, label)) {
		return 0;
	}
	const liftobj *lift = (const liftobj *)s_objectOfType(tagnum, OBJTYPE_LIFT);
	chraiBranch(lift && lift->levelcur == stop && lift->dist == 0, label, 5);
	return 0;
}

s32 aiActivateLift(void)
{
	const u8 liftnum = chraiByte(2), tagnum = chraiByte(3);
	if (!scenarioSourceAiGraphExecuteActivateLift(liftnum, tagnum)) {
		if (defaultobj *obj = s_object(tagnum)) {
			liftActivate(obj->prop, liftnum);
		}
	}
	chraiNext(4);
	return 0;
}

} // extern "C"
