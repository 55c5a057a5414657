/*
 * Unseen route movement: while nobody can see the stretch between a
 * walking character and its next waypoint, the character stands still at
 * its last position and a progress counter runs at its walking speed;
 * when the counter reaches the waypoint the character is placed there in
 * one step, keeping its height above the floor, provided its body fits.
 *
 * The mode is waydata.mode 6; `magictotal` is the distance to cover,
 * `magicdone` what has been covered (it may start above 0 when a restart
 * carries progress over). Other systems that need to know where such a
 * character effectively is use chrCalculatePosition.
 *
 * Index:
 *   [SECTION] entering and ticking
 *   [SECTION] the unseen test
 *   [SECTION] the effective position
 */
#include <math.h>
#include <string.h>

#include <vector>

#include "chraction_local.h"
#include "game/bg.h"
#include "game/chrmgr.h"
#include "game/chraction.h"
#include "game/eyespy.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/portal.h"
#include "lib/vars.h"
#include "system.h"

extern "C" s32 playerCurrentInCutscene(void) __attribute__((weak));

namespace {

constexpr u32 DEVICE_IRSCANNER = 0x08;

f32 s_lateral(const coord *a, const coord *b)
{
	const f32 dx = a->x - b->x, dz = a->z - b->z;
	return sqrtf(dx * dx + dz * dz);
}

waydata *s_runningWaydata(chrdata *chr)
{
	if (chr->actiontype == ACT_PATROL) {
		return &chr->act_patrol.waydata;
	}
	if (chr->actiontype == ACT_GOPOS) {
		return &chr->act_gopos.waydata;
	}
	return nullptr;
}

/* Where the running action's unseen movement heads: the patrol pad, the current waypoint or the end. */
void s_magicTarget(chrdata *chr, coord *pos)
{
	RoomNum rooms[2];
	if (chr->actiontype == ACT_PATROL) {
		chrPatrolGetCurWaypointInfo(chr, pos, rooms);
	} else {
		chrGoPosGetCurWaypointInfo(chr, pos, rooms);
	}
}

/* The target of the new leg after an arrival, and unseen movement entered again towards it. */
void s_reenter(chrdata *chr, waydata *wd)
{
	coord pos;
	s_magicTarget(chr, &pos);
	chrGoPosInitMagic(chr, wd, &pos, &chr->prop->pos);
}

void s_setRootGround(model *m, prop *p, f32 ground)
{
	if (!m) {
		return;
	}
	modelSetRootPosition(m, &p->pos);
	modeldef *def = m->definition;
	if (def && def->rootnode && (def->rootnode->type & 0xff) == MODELNODETYPE_CHRINFO) {
		if (modelrwdata_chrinfo *rw = (modelrwdata_chrinfo *)modelGetNodeRwData(m, def->rootnode)) {
			rw->ground = ground;
		}
	}
}

/* The rooms between a character and a waypoint (up to 20, -1 ended). A counting character stands still and its
 * waypoint stays put, so the trace of the last call is kept per character slot and used again while the prop's
 * position and first room and the waypoint are the same: the unseen test runs every tick. */
struct RoomsBetween {
	const chrdata *chr = nullptr;
	coord from = {}, to = {};
	RoomNum fromroom = -1;
	RoomNum rooms[21];
};

const RoomNum *s_roomsBetween(chrdata *chr, const coord *waypos)
{
	static std::vector<RoomsBetween> s_cache;
	prop *p = chr->prop;
	RoomsBetween scratch;
	RoomsBetween *e = &scratch;
	const ptrdiff_t slot = g_ChrSlots ? chr - g_ChrSlots : -1;
	if (slot >= 0 && slot < g_NumChrSlots) {
		if (s_cache.size() < (size_t)g_NumChrSlots) {
			s_cache.resize((size_t)g_NumChrSlots);
		}
		e = &s_cache[(size_t)slot];
		if (e->chr == chr && e->fromroom == p->rooms[0] && memcmp(&e->from, &p->pos, sizeof(coord)) == 0
				&& memcmp(&e->to, waypos, sizeof(coord)) == 0) {
			return e->rooms;
		}
	}
	for (RoomNum &r : e->rooms) {
		r = -1;
	}
	RoomNum endrooms[8];
	func0f065dfc(&p->pos, p->rooms, waypos, endrooms, e->rooms, 20);
	e->rooms[20] = -1;
	e->chr = chr;
	e->from = p->pos;
	e->to = *waypos;
	e->fromroom = p->rooms[0];
	if (e == &scratch) {
		static RoomNum s_out[21];
		memcpy(s_out, e->rooms, sizeof(s_out));
		return s_out;
	}
	return e->rooms;
}

} // namespace

extern "C" {

// [SECTION] entering and ticking

void chrGoPosInitMagic(chrdata *chr, waydata *wd, coord *padpos, coord *chrpos)
{
	prop *p = chr->prop;
	wd->mode = 6;
	wd->magictotal = s_lateral(padpos, &p->pos);
	wd->magicdone = wd->magictotal - s_lateral(padpos, chrpos);
	chrSetLookAngle(chr, atan2f(padpos->x - p->pos.x, padpos->z - p->pos.z));
}

void chrNavTickMagic(chrdata *chr, waydata *wd, f32 speed, coord *nextpos, RoomNum *rooms)
{
	prop *p = chr->prop;
	model *m = chr->model;
	chr->invalidmove = 0;
	chr->lastmoveok60 = g_Vars.lvframe60;
	wd->magicdone += (m ? modelGetAbsAnimSpeed(m) : 1) * speed * g_Vars.lvupdate60freal;
	if (wd->magicdone < wd->magictotal) {
		return;
	}

	chrSetPerimEnabled(chr, 0);

	RoomNum targetrooms[21];
	roomsCopySafe(rooms, targetrooms, 8);
	chr0f021fa8(chr, nextpos, targetrooms);
	u16 floorcol = 0;
	u8 floortype = 0;
	RoomNum floorroom = -1;
	const f32 ground = cdFindGroundInfoAtCyl(nextpos, chr->radius, targetrooms, &floorcol, &floortype, nullptr,
			&floorroom, nullptr, nullptr);
	// The character keeps its height above the floor.
	coord newpos = {{{nextpos->x, p->pos.y - chr->ground + ground, nextpos->z}}};
	RoomNum newrooms[21];
	roomsCopySafe(targetrooms, newrooms, 8);
	chr0f021fa8(chr, &newpos, newrooms);

	f32 radius, ymax, ymin;
	chrGetBbox(p, &radius, &ymax, &ymin);
	if (cdTestVolume(&newpos, chr->radius, newrooms, CDTYPE_ALL, 1, ymax - p->pos.y, ymin - p->pos.y)) {
		p->pos = newpos;
		chr->ground = chr->manground = ground;
		chr->sumground = ground * 9.999998f;
		chr->floorcol = floorcol;
		chr->floortype = floortype;
		chr->floorroom = floorroom;
		propDeregisterRooms(p);
		roomsCopySafe(newrooms, p->rooms, 8);
		propRegisterRooms(p);
		s_setRootGround(m, p, ground);
		chr->chrflags |= CHRC_SNAPGROUND;

		if (chr->actiontype == ACT_PATROL) {
			func0f0375b0(chr);
			s_reenter(chr, wd);
		} else if (chr->actiontype == ACT_GOPOS) {
			act_gopos *g = &chr->act_gopos;
			if (g->curindex <= 5 && g->waypoints[g->curindex]) {
				chrGoPosAdvanceWaypoint(chr);
				s_reenter(chr, wd);
			} else if (g->flags & GOPOSFLAG_FORPATHSTART) {
				chrTryStartPatrol(chr);
			} else {
				sysLogPrintf(LOG_VERBOSE, "CHR: chrnum=%d went to (%.9g, %.9g, %.9g) ended at (%.9g, %.9g, %.9g) frame=%d",
						chr->chrnum, g->endpos.x, g->endpos.y, g->endpos.z, p->pos.x, p->pos.y, p->pos.z,
						g_Vars.lvframe60);
				if (g->curindex > 1 && g->curindex <= 5 && g->waypoints[g->curindex - 2]) {
					pad back;
					padUnpack(g->waypoints[g->curindex - 2]->padnum, PADFIELD_POS, &back);
					chrSetLookAngle(chr, atan2f(p->pos.x - back.pos.x, p->pos.z - back.pos.z));
				}
				if (chr->race == RACE_HUMAN || chr->race == RACE_ZOZEVO) {
					chrStop(chr);
				}
			}
		}
	} else {
		wd->magicdone = wd->magictotal;
		if (waydata *running = s_runningWaydata(chr)) {
			running->lastvisible60 = g_Vars.lvframe60;
		}
		if (chr->actiontype == ACT_PATROL) {
			func0f037580(chr);
		} else if (chr->actiontype == ACT_GOPOS) {
			chrGoPosInitExpensive(chr);
		}
	}

	chrSetPerimEnabled(chr, 1);
}

// [SECTION] the unseen test

s32 chrIsRoomOffScreen(chrdata *chr, coord *waypos, RoomNum *wayrooms)
{
	prop *p = chr->prop;
	if (!p) {
		return 1;
	}
	if (chr->hidden & CHRH_CLOAKED) {
		player *cur = g_Vars.currentplayer;
		if (!cur || cur->isdead || (playerCurrentInCutscene && playerCurrentInCutscene())
				|| (cur->eyespy && cur->eyespy->active)
				|| !((cur->devicesactive & ~cur->devicesinhibit) & DEVICE_IRSCANNER)) {
			return 1;
		}
	}

	const RoomNum *between = s_roomsBetween(chr, waypos);
	for (s32 i = 0; i < 20 && between[i] != -1; i++) {
		const s32 room = between[i];
		if (room < 0 || room >= g_Vars.roomcount || !g_Rooms) {
			continue;
		}
		if (!g_Vars.mplayerisrunning) {
			if (g_Rooms[room].flags & ROOMFLAG_ONSCREEN) {
				return 0;
			}
		} else if (g_MpRoomVisibility && (g_MpRoomVisibility[room] & 0x0f)) {
			return 0;
		}
	}

	const s32 numplayers = playerGetCount();
	for (s32 i = 0; i < numplayers && i < MAX_PLAYERS; i++) {
		player *pl = g_Vars.players[i];
		if (!pl || !pl->prop) {
			continue;
		}
		RoomNum linerooms[21];
		for (RoomNum &r : linerooms) {
			r = -1;
		}
		portal00018148(waypos, &pl->prop->pos, wayrooms, linerooms, nullptr, 0);
		linerooms[20] = -1;
		if (arrayIntersects(linerooms, pl->prop->rooms)) {
			return 0;
		}
	}
	return 1;
}

// [SECTION] the effective position

void chrCalculatePosition(chrdata *chr, coord *pos)
{
	prop *p = chr->prop;
	waydata *wd = s_runningWaydata(chr);
	if (!wd || wd->mode != 6) {
		*pos = p->pos;
		return;
	}
	s_magicTarget(chr, pos);
	if (wd->magicdone < wd->magictotal && wd->magictotal > 0) {
		const f32 frac = wd->magicdone / wd->magictotal;
		pos->x = p->pos.x + (pos->x - p->pos.x) * frac;
		pos->y = p->pos.y + (pos->y - p->pos.y) * frac;
		pos->z = p->pos.z + (pos->z - p->pos.z) * frac;
	}
}

} // extern "C"
