/*
 * Placing characters: the search for a free spot near a wanted position,
 * the test whether a position is out of every player's sight, spawning
 * new characters (reinforcements from AI lists) at a spot, a pad or
 * beside a character, teleporting an existing character (AI warps,
 * network corrections, simulant spawns) so that it stands grounded there,
 * and placing one exactly at a position.
 *
 * A free spot holds a body cylinder from 200 above it down to its floor
 * (or at least 200 below). The wanted spot is tried first, then a ring of
 * eight spots 45 degrees apart; the first that is free, reachable and,
 * unless allowed, unseen wins. A move leaves the character consistently
 * placed: prop position and rooms, floor data, model root and facing, and
 * CHRC_SNAPGROUND so that its next movement snaps to the floor.
 *
 * Index:
 *   [SECTION] free spots
 *   [SECTION] spawning
 *   [SECTION] moving
 *   [SECTION] placing exactly
 */
#include <math.h>

#include "chr_local.h"
#include "framesvc.h"
#include "game/bg.h"
#include "game/body.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/modelmgr.h"
#include "game/pad.h"
#include "game/bmove.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/env.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"

namespace {

constexpr f32 PLACE_TURN = 6.282185f;
constexpr f32 PLACE_EIGHTH = 0.7852731f;
/* Grounds at or below this mean no floor was found. */
constexpr f32 PLACE_NOGROUND = -100000.0f;
/* The stage whose ring of spots is wider. */
constexpr s32 PLACE_WIDERINGSTAGE = 0x30;
constexpr u32 CHRH_PLACEONSCREEN = 0x00100000;
constexpr u32 CHRH_PLACESURROUNDING = 0x00000200;

/* The lower bound of the volume test at a spot whose ground is g. */
f32 s_lowerBound(const coord *pos, f32 g)
{
	return g > PLACE_NOGROUND ? fminf(g - pos->y, -200.0f) : -200.0f;
}

constexpr u32 SPAWNFLAG_ALLOWONSCREEN = 0x10;
constexpr u32 SPAWNFLAG_NOBLOOD = 0x2000;
constexpr f32 PLACE_DEGTORAD = 0.017450513f;

/* The model root at the prop's position and the root node's ground. */
void s_setRootGround(chrdata *chr, f32 ground)
{
	model *m = chr->model;
	if (!m) {
		return;
	}
	modelSetRootPosition(m, &chr->prop->pos);
	modeldef *def = m->definition;
	if (def && def->rootnode && (def->rootnode->type & 0xff) == MODELNODETYPE_CHRINFO) {
		if (modelrwdata_chrinfo *rw = (modelrwdata_chrinfo *)modelGetNodeRwData(m, def->rootnode)) {
			rw->ground = ground;
		}
	}
}

/* With three or fewer free slots one corpse is made to vanish, so that a later spawn finds room. */
void s_fadeACorpse()
{
	if (!g_ChrSlots || g_NumChrSlots <= 0) {
		return;
	}
	const s32 start = (s32)(rngRandom() % (u32)g_NumChrSlots);
	chrdata *first = nullptr, *chosen = nullptr;
	for (s32 k = 0; k < g_NumChrSlots; k++) {
		chrdata *c = &g_ChrSlots[(start + k) % g_NumChrSlots];
		if (c->chrnum < 0 || !c->model || !c->prop) {
			continue;
		}
		const bool corpse = c->actiontype == ACT_DEAD
			|| (c->actiontype == ACT_DRUGGEDKO && !(c->chrflags & CHRC_KOCOUNTSALIVE));
		if (!corpse) {
			continue;
		}
		if (!first) {
			first = c;
		}
		if (c->act_dead.invistimer60 >= 120) {
			chosen = c;
			break;
		}
	}
	if (!chosen) {
		chosen = first;
	}
	if (chosen) {
		chosen->act_dead.fadewheninvis = 1;
		chosen->act_dead.fadenow = 1;
	}
}

bool s_visibleRuleHolds(const coord *pos, RoomNum *rooms, s32 allowonscreen, s32 force)
{
	return force || allowonscreen || chrIsPosOffScreen((coord *)pos, rooms);
}

} // namespace

extern "C" {

// [SECTION] free spots

s32 chrIsPosOffScreen(coord *pos, RoomNum *rooms)
{
	if (!envIsPosInFogMaxDistance(pos, 0)) {
		return 1;
	}
	for (s32 i = 0; i < 8 && rooms[i] != -1; i++) {
		if (bgRoomIsOnscreen(rooms[i])) {
			return camIsPosInScreenBox(pos, 200, bgGetRoomDrawSlot(rooms[i])) ? 0 : 1;
		}
	}
	return 1;
}

s32 chrAdjustPosForSpawn(f32 chrradius, coord *pos, RoomNum *rooms, f32 angle, s32 allowonscreen, s32 force,
		s32 onlysurrounding)
{
	if (!onlysurrounding) {
		const f32 g = cdFindGroundAtCyl(pos, chrradius, rooms, nullptr, nullptr);
		// Forced placement ignores the background and tests props and characters only.
		if (cdTestVolume(pos, chrradius, rooms, force ? 0x1f : 0x3f, 1, 200, s_lowerBound(pos, g))
				&& s_visibleRuleHolds(pos, rooms, allowonscreen, force)) {
			return 1;
		}
	}

	f32 dir = onlysurrounding ? angle + PLACE_EIGHTH : angle;
	if (dir >= PLACE_TURN) {
		dir -= PLACE_TURN;
	}
	const f32 dist = g_Vars.stagenum == PLACE_WIDERINGSTAGE ? 80.0f : 60.0f;

	for (s32 i = 0; i < 8; i++) {
		coord spot = {{{pos->x + sinf(dir) * dist, pos->y, pos->z + cosf(dir) * dist}}};
		RoomNum spotrooms[8];
		roomsCopySafe(rooms, spotrooms, 8);
		const s32 reachable = onlysurrounding
			? cdTestCylMove04(pos, rooms, &spot, spotrooms, 0x3b, 1, 200, -200)
			: cdTestLos11(pos, rooms, &spot, spotrooms, 0x20);

		if (reachable) {
			chr0f021fa8(nullptr, &spot, spotrooms);
			const f32 g = cdFindGroundAtCyl(&spot, chrradius, spotrooms, nullptr, nullptr);
			if (cdTestVolume(&spot, chrradius, spotrooms, 0x3f, 1, 200, s_lowerBound(&spot, g))
					&& s_visibleRuleHolds(&spot, spotrooms, allowonscreen, force)
					&& (!onlysurrounding || g > PLACE_NOGROUND)) {
				*pos = spot;
				roomsCopy(spotrooms, rooms);
				return 1;
			}
		}

		dir += PLACE_EIGHTH;
		if (dir >= PLACE_TURN) {
			dir -= PLACE_TURN;
		}
	}
	return 0;
}

// [SECTION] spawning

prop *chrSpawnAtCoord(s32 bodynum, s32 headnum, coord *pos, RoomNum *rooms, f32 angle, u8 *ailist, u32 spawnflags)
{
	if (chrsGetNumFree() > 1) {
		if (headnum < 0) {
			headnum = bodyChooseHead(bodynum);
		}
		coord spot = *pos;
		RoomNum spotrooms[8];
		roomsCopySafe(rooms, spotrooms, 8);
		if (chrAdjustPosForSpawn(20, &spot, spotrooms, angle, (spawnflags & SPAWNFLAG_ALLOWONSCREEN) != 0, 0, 0)) {
			if (model *m = bodyAllocateModel(bodynum, headnum, spawnflags)) {
				prop *p = chrAllocate(m, &spot, spotrooms, angle, ailist);
				if (p && p->chr) {
					chrdata *chr = p->chr;
					propActivateThisFrame(p);
					propEnable(p);
					chr->headnum = (s16)headnum;
					chr->bodynum = (s16)bodynum;
					chr->race = (u8)bodyGetRace(bodynum);
					bodyInitChrBeams(chr, bodynum);
					chr->flags = 0;
					chr->flags2 = 0;
					chr->hidden2 |= CHRH2_SPAWNED;
					if (spawnflags & SPAWNFLAG_NOBLOOD) {
						chr->noblood = 1;
					}
					return p;
				}
				modelmgrFreeModel(m);
			}
		}
	}
	if (chrsGetNumFree() <= 3) {
		s_fadeACorpse();
	}
	return nullptr;
}

prop *chrSpawnAtPad(chrdata *basechr, s32 body, s32 head, s32 pad_id, u8 *ailist, u32 spawnflags)
{
	const s32 padnum = chrResolvePadId(basechr, pad_id);
	if (padnum < 0) {
		return nullptr;
	}
	pad p;
	padUnpack(padnum, PADFIELD_POS | PADFIELD_LOOK | PADFIELD_ROOM, &p);
	// A pad the stage does not hold has no room: there is nowhere to spawn.
	if (p.room < 0) {
		return nullptr;
	}
	RoomNum rooms[2] = {(RoomNum)p.room, -1};
	return chrSpawnAtCoord(body, head, &p.pos, rooms, atan2f(p.look.x, p.look.z), ailist, spawnflags);
}

prop *chrSpawnAtChr(chrdata *basechr, s32 body, s32 head, u32 chrnum, u8 *ailist, u32 spawnflags)
{
	chrdata *chr = chrFindById(basechr, (s32)chrnum);
	if (!chr || !chr->prop) {
		return nullptr;
	}
	coord pos = chr->prop->pos;
	RoomNum rooms[8];
	roomsCopySafe(chr->prop->rooms, rooms, 8);
	return chrSpawnAtCoord(body, head, &pos, rooms, chrGetInverseTheta(chr), ailist, spawnflags);
}

// [SECTION] moving

s32 chrMoveToPos(chrdata *chr, coord *pos, RoomNum *rooms, f32 angle, s32 force)
{
	prop *prop = chr ? chr->prop : nullptr;
	if (!prop) {
		return 0;
	}
	coord spot = *pos;
	RoomNum spotrooms[8];
	// A caller's list may be longer than a prop's eight entries.
	roomsCopySafe(rooms, spotrooms, 8);

	propSetPerimEnabled(prop, 0);
	if (!chrAdjustPosForSpawn(chr->radius, &spot, spotrooms, angle, (chr->hidden & CHRH_PLACEONSCREEN) != 0, force,
				(chr->hidden & CHRH_PLACESURROUNDING) != 0)) {
		propSetPerimEnabled(prop, 1);
		return 0;
	}

	const f32 ground = cdFindGroundInfoAtCyl(&spot, chr->radius, spotrooms, &chr->floorcol, &chr->floortype, nullptr,
			&chr->floorroom, nullptr, nullptr);
	chr->ground = chr->manground = ground;
	chr->sumground = ground * 9.999998f;

	prop->pos = spot;
	propDeregisterRooms(prop);
	roomsCopy(spotrooms, prop->rooms);
	chr0f0220ac(chr);

	s_setRootGround(chr, ground);
	chr->chrflags |= CHRC_SNAPGROUND;
	chrSetLookAngle(chr, angle);

	if (prop->type == PROPTYPE_PLAYER) {
		if (player *p = chrPlayerOfProp(prop)) {
			p->vv_manground = ground;
			p->vv_ground = ground;
			p->vv_theta = (PLACE_TURN - angle) * 360.0f / PLACE_TURN;
			p->vv_verta = 0;
			p->unk1c64 = 1;
			// The client of a remote player takes the new position from these bits.
			if (g_NetMode == 1 && p->isremote) {
				p->ucmd |= UCMD_FORCEMOVE;
			}
		}
	}

	propSetPerimEnabled(prop, 1);
	return 1;
}

// [SECTION] placing exactly

void chrSetPosWithCachedGround(chrdata *chr, coord *pos, RoomNum *rooms, f32 theta, f32 ground, u16 floorcol,
		u8 floortype, RoomNum floorroom)
{
	prop *prop = chr ? chr->prop : nullptr;
	if (!prop) {
		return;
	}
	const coord spot = *pos;
	RoomNum spotrooms[8];
	roomsCopySafe(rooms, spotrooms, 8);

	propSetPerimEnabled(prop, 0);
	prop->pos = spot;
	chr->floorcol = floorcol;
	chr->floortype = floortype;
	chr->floorroom = floorroom;
	chr->ground = chr->manground = ground;
	chr->sumground = ground * 9.999998f;
	propDeregisterRooms(prop);
	roomsCopy(spotrooms, prop->rooms);
	chr0f0220ac(chr);
	s_setRootGround(chr, ground);
	chr->chrflags |= CHRC_SNAPGROUND;
	chrSetLookAngle(chr, (360.0f - theta) * PLACE_DEGTORAD);
	if (prop->type == PROPTYPE_PLAYER) {
		if (player *p = chrPlayerOfProp(prop)) {
			p->vv_manground = ground;
			p->vv_ground = ground;
			p->vv_theta = theta;
			p->unk1c64 = 1;
		}
	}
	propSetPerimEnabled(prop, 1);
}

s32 chrSetPos(chrdata *chr, coord *pos, RoomNum *rooms, f32 theta, s32 findground)
{
	if (!chr || !chr->prop) {
		return 0;
	}
	// The caller's position may be the prop's own, which the move rewrites.
	coord spot = *pos;
	RoomNum spotrooms[8];
	roomsCopySafe(rooms, spotrooms, 8);
	if (findground) {
		const u32 had = chr->hidden & CHRH_PLACEONSCREEN;
		chr->hidden |= CHRH_PLACEONSCREEN;
		chrMoveToPos(chr, &spot, spotrooms, (360.0f - theta) * PLACE_DEGTORAD, 1);
		if (!had) {
			chr->hidden &= ~CHRH_PLACEONSCREEN;
		}
	}
	u16 floorcol = 0;
	u8 floortype = 0;
	RoomNum floorroom = -1;
	const f32 ground = cdFindGroundInfoAtCyl(&spot, chr->radius, spotrooms, &floorcol, &floortype, nullptr, &floorroom,
			nullptr, nullptr);
	chrSetPosWithCachedGround(chr, &spot, spotrooms, theta, ground, floorcol, floortype, floorroom);
	return 1;
}

} // extern "C"
