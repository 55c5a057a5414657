/*
 * Lifts and escalator steps: registration by lift number, the floor and
 * wall tiles, legs between up to four stops that wait for their doors,
 * retargeting and turning round, calls from lift doors and buttons, and
 * carrying what stands on them.
 */
#include "game/lift.h"

#include <math.h>

#include "game/chr.h"
#include "game/door.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/propmotion.h"
#include "game/propobj.h"
#include "framesvc.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"

extern "C" {

// Climbs along z from y -511 to -102. Frames must rise strictly, because escastepTick divides by
// the gap between neighbours. The last real frame, 800, is the length of the cycle, and the -1
// entry ends the table.
const escastepkeyframe g_EscaStepKeyframesX[7] = {
	{0, {{{-1535.97998046875f, -511.0f, -5258.18017578125f}}}},
	{41, {{{-1535.97998046875f, -505.760009765625f, -5188.43017578125f}}}},
	{149, {{{-1535.97998046875f, -504.7900085449219f, -5008.75f}}}},
	{698, {{{-1535.97998046875f, -100.91000366210938f, -4210.85986328125f}}}},
	{759, {{{-1535.97998046875f, -98.88999938964844f, -4109.6201171875f}}}},
	{800, {{{-1535.97998046875f, -102.0f, -4039.06005859375f}}}},
	{-1, {{{0, 0, 0}}}},
};

// Runs along x and descends from y -102 to -511, with the same cycle length and end marker as the
// other table.
const escastepkeyframe g_EscaStepKeyframesZ[7] = {
	{0, {{{-1932.27001953125f, -102.0f, -3824.580078125f}}}},
	{41, {{{-2002.8299560546875f, -98.88999938964844f, -3824.580078125f}}}},
	{102, {{{-2104.070068359375f, -100.91000366210938f, -3824.580078125f}}}},
	{651, {{{-2901.9599609375f, -504.7900085449219f, -3824.580078125f}}}},
	{759, {{{-3081.639892578125f, -505.760009765625f, -3824.580078125f}}}},
	{800, {{{-3151.389892578125f, -511.0f, -3824.580078125f}}}},
	{-1, {{{0, 0, 0}}}},
};

// [SECTION] registration and look-up

void liftActivate(prop *prop, u8 liftnum)
{
	// Lift numbers start at 1, so 0 and numbers above 10 are not registered.
	if (liftnum >= 1 && liftnum <= 10) {
		g_Lifts[liftnum - 1] = prop;
	}
}

prop *liftFindByPad(s16 padnum)
{
	pad p;
	padUnpack(padnum, PADFIELD_LIFT, &p);
	return p.liftnum >= 1 && p.liftnum <= 10 ? g_Lifts[p.liftnum - 1] : nullptr;
}

// Takes the height from the floor tile when there is one, since the prop's origin need not lie at
// floor level.
f32 liftGetY(liftobj *lift)
{
	defaultobj *obj = &lift->base;
	// With a perimeter flagged, a geocount of 1 does not count as having a tile; it takes at least
	// 2.
	const u32 perim = (obj->hidden2 & OBJH2FLAG_HASPERIMETER) ? 1 : 0;
	if (obj->geotilef && obj->geocount > (s32)perim) {
		const geotilef *tile = (const geotilef *)obj->geotilef;
		if (tile->header.type == GEOTYPE_TILE_F && (tile->header.flags & GEOFLAG_FLOOR)) {
			// max[1] is the index of the tile's highest vertex in y, not a height.
			return tile->vertices[tile->max[1]][1];
		}
	}
	return obj->prop ? obj->prop->pos.y : 0.0f;
}

/* The live door serving a stop, or null (mods may link anything there). */
static doorobj *s_stopDoor(liftobj *lift, s32 stop)
{
	doorobj *d = stop >= 0 && stop < 4 ? lift->doors[stop] : nullptr;
	return d && d->base.type == OBJTYPE_DOOR && d->base.prop ? d : nullptr;
}

// [SECTION] tiles

/* How many tiles the lift's list holds: its floor and one per part 1 to 5, as the setup allotted. */
static s32 s_tileCapacity(defaultobj *obj)
{
	s32 n = 1;
	modeldef *def = obj->model ? obj->model->definition : nullptr;
	for (s32 part = 1; def && part <= 5; part++) {
		n += modelGetPart(def, part) ? 1 : 0;
	}
	return n;
}

// Rebuilds the list from the start, so the count and tile order can change between calls. liftTick
// calls it after placing the prop, so that the tiles match the new position.
void liftUpdateTiles(liftobj *lift, s32 stationary)
{
	defaultobj *obj = &lift->base;
	if (!obj->geotilef || !obj->model || !obj->prop) {
		return;
	}
	modeldef *def = obj->model->definition;
	const s32 capacity = s_tileCapacity(obj);
	u8 *ptr = (u8 *)obj->geotilef;
	obj->geocount = 0;
	auto add = [&](u16 flags, modelrodata_bbox *bbox, modelrodata_type19 *rodata) {
		// The capacity test keeps writes inside the storage allotted for the list. A part the
		// model lacks uses up no place.
		if (obj->geocount < capacity && (bbox || rodata)) {
			func0f070ca0(obj, (geotilef *)ptr, flags, bbox, rodata);
			ptr += OBJGEO_TILESIZE;
			obj->geocount++;
		}
	};
	const u16 floorflags = GEOFLAG_FLOOR | GEOFLAG_CEILING | GEOFLAG_BLOCKSIGHT | GEOFLAG_BLOCKSHOTS | GEOFLAG_LIFTFLOOR;
	// Part 5 is the preferred floor; otherwise the box in part 0 serves, and failing that the
	// object's own bounding box.
	if (modelrodata_type19 *floor = def ? modelGetType19PartRodata(def, 5) : nullptr) {
		add(floorflags, nullptr, floor);
	} else {
		modelnode *root = def ? modelGetPart(def, 0) : nullptr;
		modelrodata_bbox *bbox = root && root->type == MODELNODETYPE_BBOX && root->rodata ? &root->rodata->bbox
		                                                                                 : objFindBboxRodata(obj);
		add(floorflags, bbox, nullptr);
	}
	for (s32 part = 1; part <= 3; part++) {
		add(GEOFLAG_WALL, nullptr, def ? modelGetType19PartRodata(def, part) : nullptr);
	}
	// Part 4 is a wall just while the lift travels; on arrival liftTick passes stationary and it
	// drops out.
	if (!stationary) {
		add(GEOFLAG_WALL, nullptr, def ? modelGetType19PartRodata(def, 4) : nullptr);
	}
	// Part 6 is not counted in the capacity, so it comes last and takes a place left over. With
	// parts 1 to 5 present the capacity is 6, a moving lift has used 5, and part 6 fits.
	add(floorflags, nullptr, def ? modelGetType19PartRodata(def, 6) : nullptr);
}

// [SECTION] legs

static coord s_padPos(s32 padnum)
{
	pad p;
	padUnpack(padnum, PADFIELD_POS, &p);
	return p.pos;
}

// Sets a new target, also in mid-leg. dist is measured from levelcur, so turning round must swap
// the ends and convert dist and speed, or the lift would jump.
void liftGoToStop(liftobj *lift, s32 stop)
{
	// Stops come from AI commands and the network: only 0 to 3 exist.
	if (stop < 0 || stop > 3 || lift->pads[stop] < 0 || stop == lift->levelaim) {
		return;
	}
	doorobj *curdoor = s_stopDoor(lift, lift->levelcur);
	// A lift still waiting at its stop for an open door, with dist and speed at 0, is not on a leg
	// and can simply be given another target.
	const bool onleg = lift->levelcur != lift->levelaim
		&& (!curdoor || doorIsClosed(curdoor) || lift->dist != 0.0f || lift->speed != 0.0f);
	if (onleg) {
		const coord c = s_padPos(lift->pads[(s32)lift->levelcur]);
		const coord a = s_padPos(lift->pads[(s32)lift->levelaim]);
		const coord n = s_padPos(lift->pads[stop]);
		bool sameside = stop != lift->levelcur;
		for (s32 i = 0; i < 3 && sameside; i++) {
			// Tested on each axis. From y 0 towards 300, a stop at 600 lies on the same side and
			// the lift carries on; a stop at -200 does not, and it turns round.
			sameside = (a.f[i] >= c.f[i] && n.f[i] >= c.f[i]) || (a.f[i] <= c.f[i] && n.f[i] <= c.f[i]);
		}
		if (!sameside) {
			const f32 dx = a.x - c.x, dy = a.y - c.y, dz = a.z - c.z;
			lift->levelcur = lift->levelaim;
			// On a leg of 300 with dist 100 and speed 5, the lift is now 200 from the new levelcur
			// with speed -5. Its place and motion are unchanged, and liftTick then brakes and
			// reverses it.
			lift->dist = sqrtf(dx * dx + dy * dy + dz * dz) - lift->dist;
			lift->speed = -lift->speed;
		}
	}
	lift->levelaim = (s8)stop;
	// Reached just when the target changed, so repeated calls for the same stop send no message.
	if (g_NetMode == 1 && netmsgSvcPropLiftWrite) {
		netmsgSvcPropLiftWrite(lift->base.prop);
	}
}

static void s_freezeNext(liftobj *lift)
{
	// Turns the pending request into a real freeze. liftTick calls this at the start of a leg and
	// on arrival, so the lift does not freeze at some point in between.
	if (lift->base.flags & OBJFLAG_LIFTFREEZENEXT) {
		lift->base.flags = (lift->base.flags & ~OBJFLAG_LIFTFREEZENEXT) | OBJFLAG_LIFTFROZEN;
	}
}

// While levelcur equals levelaim the lift rests and looks for its next stop. Otherwise it closes
// the door, moves along the leg and carries its riders.
void liftTick(prop *liftprop)
{
	liftobj *lift = (liftobj *)liftprop->obj;
	// Stored before the early returns, so a resting lift has prevpos equal to its position.
	lift->prevpos = liftprop->pos;

	if (lift->levelcur == lift->levelaim) {
		doorobj *door = s_stopDoor(lift, lift->levelcur);
		// The lift rests while its door is not closed. A door with keyflags holds it here even
		// when closed, until liftGoToStop is called from elsewhere.
		if (door && (!doorIsClosed(door) || door->keyflags != 0)) {
			return;
		}
		s32 next = lift->levelaim;
		// Stops without a pad are skipped: with pads at 0 and 1, a lift at 1 tries 2 and 3 and
		// then takes 0. With one stop the search comes back to it, and liftGoToStop ignores the
		// request.
		for (s32 i = 1; i <= 4; i++) {
			const s32 s = (lift->levelaim + i) % 4;
			if (s == lift->levelaim || lift->pads[s] >= 0) {
				next = s;
				break;
			}
		}
		// In mode 2 the lift does not pick a stop for itself; its target has to be set from
		// outside this tick.
		if (g_NetMode != 2) {
			liftGoToStop(lift, next);
		}
		return;
	}

	if (lift->base.flags & OBJFLAG_LIFTFROZEN) {
		return;
	}
	if (doorobj *door = s_stopDoor(lift, lift->levelcur); door && !doorIsClosed(door)) {
		// Asked again on each tick until the door is closed; the leg does not start before that.
		doorsRequestMode(door, DOORMODE_CLOSING);
		return;
	}

	coord before = liftprop->pos;
	RoomNum oldrooms[8];
	roomsCopySafe(liftprop->rooms, oldrooms, 8);
	s16 riders[257];
	// Riders are collected while the floor is still at its old place. The array has one entry more
	// than the limit of 256, because platformDisplaceProps needs a negative number to end the
	// list.
	cdGetPropsOnPlatform(liftprop, riders, 256);

	// dist and speed both at 0 mark the start of a leg. A freeze set here takes hold on the next
	// tick, as the frozen test has already been passed.
	if (lift->dist == 0.0f && lift->speed == 0.0f) {
		doorPlayOpeningSound(lift->soundtype, liftprop);
		s_freezeNext(lift);
	}

	coord start;
	// The path starts from the pad's centre, while its direction and length come from the pad
	// positions.
	padGetCentre(lift->pads[(s32)lift->levelcur], &start);
	const coord from = s_padPos(lift->pads[(s32)lift->levelcur]);
	const coord to = s_padPos(lift->pads[(s32)lift->levelaim]);
	const coord leg = {{{to.x - from.x, to.y - from.y, to.z - from.z}}};
	const f32 len = sqrtf(leg.x * leg.x + leg.y * leg.y + leg.z * leg.z);

	const f32 prevdist = lift->dist;
	applySpeed(&lift->dist, len, &lift->speed, lift->accel, lift->accel, lift->maxspeed);
	// Near standstill, a dist that crossed an end is set exactly on it. On a leg of 300, going
	// from 299.6 to 300.2 at speed 0.8 gives 300, which the equality test below needs in order to
	// see the arrival.
	if (lift->speed > -1.0f && lift->speed < 1.0f) {
		if (len > prevdist && lift->dist >= len) {
			lift->dist = len;
		} else if (prevdist > 0.0f && lift->dist <= 0.0f) {
			lift->dist = 0.0f;
		}
	}
	// Two stops at the same place give a length of 0, which must not be divided by.
	const f32 frac = len > 0.0f ? lift->dist / len : 0.0f;
	coord pos = {{{start.x + frac * leg.x, start.y + frac * leg.y, start.z + frac * leg.z}}};

	if (lift->dist == len) {
		// pos was worked out above from the old dist, so clearing it here does not throw the lift
		// back. The next leg is measured from the new levelcur.
		lift->dist = 0.0f;
		lift->speed = 0.0f;
		lift->levelcur = lift->levelaim;
		doorPlayOpenedSound(lift->soundtype, liftprop);
		s_freezeNext(lift);
		// A door with keyflags is not opened by the arrival.
		if (doorobj *door = s_stopDoor(lift, lift->levelcur); door && door->keyflags == 0) {
			doorsRequestMode(door, DOORMODE_OPENING);
		}
	}

	RoomNum newrooms[8];
	func0f065e74(&before, oldrooms, &pos, newrooms);
	liftprop->pos = pos;
	// Deregistering needs the old room list, so it must come before the copy; registering needs
	// the new one.
	propDeregisterRooms(liftprop);
	roomsCopySafe(newrooms, liftprop->rooms, 8);
	propRegisterRooms(liftprop);
	func0f069c70(&lift->base, 1, 1);
	liftUpdateTiles(lift, lift->levelcur == lift->levelaim);
	// Comes last because riders find their new rooms by walking from the platform's new position
	// and rooms.
	platformDisplaceProps(liftprop, riders, &before, &pos);
}

// [SECTION] calls

static bool s_ridden(prop *liftprop)
{
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		if (g_Vars.players[i] && g_Vars.players[i]->lift == liftprop) {
			return true;
		}
	}
	for (s32 i = 0; g_Vars.props && i < g_Vars.maxprops; i++) {
		prop *p = &g_Vars.props[i];
		if (p->type == PROPTYPE_CHR && p->chr && p->chr->lift == liftprop) {
			return true;
		}
	}
	return false;
}

/* The uses being passed on through door-to-door links: a link back to a door already on the chain
 * (mods can link a door to itself) is no answer, so the chain ends instead of recursing for ever. */
static prop *s_CallChain[16];
// Entries below this depth are in use. doorCallLift has a single exit after its push, so each push
// is matched by a pop.
static s32 s_CallDepth = 0;

static bool s_onChain(prop *p)
{
	for (s32 i = 0; i < s_CallDepth; i++) {
		if (s_CallChain[i] == p) {
			return true;
		}
	}
	return false;
}

// Passes a door's use on to what is linked to it. 1 means that something answered, even if a lift
// did not move; 0 leaves the use to the caller.
s32 doorCallLift(prop *doorprop, s32 allowclose)
{
	if (g_NetMode == 2 || !doorprop->obj || !(doorprop->obj->hidden & OBJHFLAG_LIFTDOOR)) {
		return 0;
	}
	if (s_onChain(doorprop) || s_CallDepth >= (s32)(sizeof(s_CallChain) / sizeof(s_CallChain[0]))) {
		return 0;
	}
	s_CallChain[s_CallDepth++] = doorprop;
	s32 result = 0;
	for (linkliftdoorobj *link = g_LiftDoors; link; link = link->next) {
		prop *target = link->lift;
		if (link->door != doorprop || !target || !target->obj
			|| (target->type != PROPTYPE_OBJ && target->type != PROPTYPE_DOOR)) {
			continue;
		}
		defaultobj *obj = target->obj;
		if (obj->type == OBJTYPE_DOOR) {
			if (s_onChain(target)) {
				continue; // back to a door already passing the use on: not an answer
			}
			doorsActivate(target, allowclose);
			result = 1;
		} else if (obj->type == OBJTYPE_LIFT) {
			// With allowclose set, using a door that is not closed is no call for the lift. The 0
			// also replaces a 1 from an earlier link.
			if (allowclose && doorprop->obj->type == OBJTYPE_DOOR && !doorIsClosed(doorprop->door)) {
				result = 0;
				continue;
			}
			result = 1;
			// A lift with someone aboard is not sent elsewhere, yet the use still counts as
			// answered.
			if (!s_ridden(target)) {
				liftGoToStop((liftobj *)obj, link->stopnum);
			}
		} else {
			result = 1;
		}
	}
	s_CallDepth--;
	return result;
}

// [SECTION] carrying

/* A rider moved to a new position takes the rooms found by walking there from the platform. */
static void s_rehome(prop *platform, prop *p)
{
	RoomNum rooms[8];
	func0f065e74(&platform->pos, platform->rooms, &p->pos, rooms);
	// The prop leaves its old rooms before the list is overwritten, otherwise it would stay
	// registered in them.
	propDeregisterRooms(p);
	roomsCopySafe(rooms, p->rooms, 8);
	propRegisterRooms(p);
}

static void s_moveObj(prop *platform, prop *p, const coord *d)
{
	p->pos.x += d->x;
	p->pos.y += d->y;
	p->pos.z += d->z;
	s_rehome(platform, p);
}

// Shifts the listed props by the platform's own movement. The platform must already be at newpos
// with its new rooms, and propnums must end with a negative entry.
void platformDisplaceProps(prop *platform, s16 *propnums, coord *prevpos, coord *newpos)
{
	const coord d = {{{newpos->x - prevpos->x, newpos->y - prevpos->y, newpos->z - prevpos->z}}};
	for (s32 i = 0; propnums[i] >= 0; i++) {
		prop *p = &g_Vars.props[propnums[i]];
		if ((p->type == PROPTYPE_OBJ || p->type == PROPTYPE_WEAPON) && p->obj) {
			defaultobj *obj = p->obj;
			if (obj->hidden & OBJHFLAG_LANDED) {
				continue;
			}
			// A projectile is left to its own motion unless one of the bits in 0xc00 is set.
			if ((obj->hidden & OBJHFLAG_PROJECTILE) && obj->projectile && !(obj->projectile->flags & 0xc00)) {
				continue;
			}
			s_moveObj(platform, p, &d);
			func0f069c70(obj, 1, 1);
		} else if (p->type == PROPTYPE_CHR && p->chr) {
			chrdata *chr = p->chr;
			// A character that is falling or rising is not standing on the floor, so the platform
			// does not pull it along.
			if (chr->fallspeed.y != 0.0f) {
				continue;
			}
			chr->ground += d.y;
			chr->manground += d.y;
			// sumground is a fixed multiple of manground, so it is rewritten with it; a manground
			// of 100 gives about 1000.
			chr->sumground = chr->manground * 9.999998f;
			s_moveObj(platform, p, &d);
			chr0f0220ac(chr);
			if (chr->model) {
				modelSetRootPosition(chr->model, &p->pos);
			}
		} else if (p->type == PROPTYPE_PLAYER && platform->obj && platform->obj->type == OBJTYPE_LIFT) {
			for (s32 n = 0; n < MAX_PLAYERS; n++) {
				player *pl = g_Vars.players[n];
				if (!pl || pl->prop != p || pl->lift != platform || pl->varekmovemode != 0) {
					continue;
				}
				// Sideways and vertical carrying are separate: a lift without this flag still
				// takes its players up and down.
				if (platform->obj->flags & OBJFLAG_LIFTCARRYSIDEWAYS) {
					pl->varekextrapos.x += d.x;
					pl->varekextrapos.z += d.z;
					const coord side = {{{d.x, 0.0f, d.z}}};
					s_moveObj(platform, p, &side);
				}
				// Only feet on its floor ride: a player under a descending lift finds its floor as the ground
				// (the eye lies above it) but cannot climb onto it, and would be drawn down through the room's.
				const bool onfloor = fabsf(pl->liftground - pl->vv_manground) < 1.0f;
				if (pl->inlift && !pl->onladder && !pl->isfalling && d.y != 0.0f && onfloor) {
					pl->varekextrapos.y += d.y;
					pl->vv_ground += d.y;
					const coord up = {{{0.0f, d.y, 0.0f}}};
					s_moveObj(platform, p, &up);
					pl->vv_manground += d.y;
					pl->sumground = pl->vv_manground / 0.04549998f;
					// A walk being started keeps its start height relative to the moving floor.
					if (pl->walkinitmove) {
						pl->walkinitstart.y += d.y;
					}
				}
			}
		}
	}
}

// Applies a whole transform to what rests on the platform, so objects turn with it as well as
// move. Characters and players are not touched.
void platformDisplaceProps2(prop *platform, Mtxf *mtx)
{
	u8 *start = nullptr, *end = nullptr;
	if (!propUpdateGeometry(platform, &start, &end)) {
		return;
	}
	s16 propnums[257];
	roomGetProps(platform->rooms, propnums, 257);
	for (s32 i = 0; propnums[i] >= 0; i++) {
		if (propnums[i] >= g_Vars.maxprops) {
			continue;
		}
		prop *p = &g_Vars.props[propnums[i]];
		if (p == platform || (p->type != PROPTYPE_OBJ && p->type != PROPTYPE_WEAPON) || !p->obj) {
			continue;
		}
		defaultobj *obj = p->obj;
		// The object must lie above the platform's origin, be marked as resting on something, and
		// have its x and z inside the platform's geometry.
		if (p->pos.y <= platform->pos.y || !(obj->hidden & OBJHFLAG_RESTSONOBJECT)
			|| !cd000266a4(p->pos.x, p->pos.z, (const geo *)start)) {
			continue;
		}
		Mtxf own, moved;
		mtx3ToMtx4(obj->realrot, &own);
		mtx4SetTranslation(&p->pos, &own);
		// Position and rotation go into one matrix first, so mtx swings the object round the
		// platform and turns it by the same amount.
		mtx4MultMtx4(mtx, &own, &moved);
		mtx4ToMtx3(&moved, obj->realrot);
		p->pos = {{{moved.m[3][0], moved.m[3][1], moved.m[3][2]}}};
		s_rehome(platform, p);
		func0f069c70(obj, 1, 1);
	}
}

// [SECTION] escalator steps

void escastepTick(prop *stepprop)
{
	// Places the step by its frame in a repeating cycle and carries riders along, except on the
	// tick where it jumps back to the start.
	escastepobj *step = (escastepobj *)stepprop->obj;
	const escastepkeyframe *keys = (step->base.flags & OBJFLAG_ESCASTEPZ) ? g_EscaStepKeyframesZ : g_EscaStepKeyframesX;
	step->frame += g_Vars.lvupdate60;

	bool wrapped = false;
	s32 k = 0;
	// Each wrap takes 800 off, so a long pause settles within a few rounds.
	for (s32 rounds = 0; rounds < 1000; rounds++) {
		// The next entry is the end marker, so the frame has reached 800 or more: 830 becomes 30
		// and the search starts again from the first key.
		if (keys[k + 1].frame < 0) {
			step->frame -= keys[k].frame;
			wrapped = true;
			k = 0;
			continue;
		}
		if (step->frame < keys[k + 1].frame) {
			break;
		}
		k++;
	}
	// At frame 95, between keys 41 and 149, t is 54 / 108 = 0.5, halfway between the two
	// positions.
	const f32 t = (f32)(step->frame - keys[k].frame) / (f32)(keys[k + 1].frame - keys[k].frame);
	const coord pos = {{{keys[k].pos.x + (keys[k + 1].pos.x - keys[k].pos.x) * t,
		keys[k].pos.y + (keys[k + 1].pos.y - keys[k].pos.y) * t,
		keys[k].pos.z + (keys[k + 1].pos.z - keys[k].pos.z) * t}}};

	coord old = stepprop->pos;
	s16 riders[257];
	// An empty list is the default, because on a wrap the step jumps back to its first key and
	// must not drag riders with it.
	riders[0] = -1;
	if (!wrapped) {
		cdGetPropsOnPlatform(stepprop, riders, 256);
	}
	// The record's start fields hold the position before the last move.
	const coord prev = wrapped ? pos : old;
	step->startx = prev.x;
	step->starty = prev.y;
	step->startz = prev.z;
	stepprop->pos = pos;

	if (!(step->base.flags & OBJFLAG_ESCASTEPNOFLOORCOL)) {
		u8 floortype;
		cdFindFloorYColourTypeAtPos(&stepprop->pos, stepprop->rooms, &step->base.floorcol, &floortype);
	}
	func0f069c70(&step->base, 1, 1);
	if (!wrapped) {
		platformDisplaceProps(stepprop, riders, &old, &stepprop->pos);
	}
}

} // extern "C"
