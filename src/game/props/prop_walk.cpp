/*
 * The prop walks: the frame walk (propsTick, once per frame), the player
 * walk (propsTickPlayer, once per player view), the on-screen list
 * (propsSort) and drawing room by room (propsRender), with the per-type
 * dispatchers.
 *
 * Foreground and background. A prop in an on-screen room (or flying, or a
 * player, or seen last frame, or forced) is ticked in every player pass
 * with the time that has passed for it. Every other prop belongs to one of
 * numpropstates prop-state groups, and only the running group's props are
 * ticked in a pass, with the group's accumulated time. Pausable objects are
 * not ticked in the background; after numpropstates background turns unseen
 * they are paused and leave the walks until a room of theirs comes on screen.
 *
 * Tick functions may change the chain during a walk: the walk notes the
 * successor before the call and reads it again after it, except after
 * TICKOP_RELISTED, when the prop has moved elsewhere. Every walk is bounded
 * so a chain broken by a faulty tick function cannot hang the frame.
 */
#include "game/prop.h"

#include "game/bg.h"
#include "game/bgrender.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/player.h"
#include "game/propobj.h"
#include "game/propsnd.h"
#include "game/smoke.h"
#include "game/splat.h"
#include "lib/vars.h"
#include "prop_local.h"
#include "system.h"

extern "C" {

/* Object types a background pass may leave unticked and pause. */
u8 g_PausableObjs[60] = {
	0, 0, 0, 1, 1, 1, 1, 1, 1, 0, // 0-9
	1, 1, 1, 1, 1, 0, 0, 1, 1, 1, // 10-19
	1, 1, 0, 0, 0, 0, 0, 0, 0, 0, // 20-29
	1, 0, 0, 0, 0, 0, 1, 1, 0, 0, // 30-39
	0, 0, 1, 1, 1, 0, 1, 1, 0, 0, // 40-49
	0, 0, 0, 0, 1, 0, 0, 0, 0, 1, // 50-59
};

namespace {

/* A walk visits each prop about once; retick and relisting add a few visits. */
s32 walkLimit(void)
{
	return 4 * (g_Vars.maxprops > 0 ? g_Vars.maxprops : 0) + 16;
}

void walkOverrun(const char *walk)
{
	sysLogPrintf(LOG_WARNING, "PROP: %s walk stopped after %d steps (chain broken?)", walk, walkLimit());
}

s32 propTickFrame(prop *prop)
{
	switch (prop->type) {
	case PROPTYPE_CHR:
		return chrTickBeams(prop);
	case PROPTYPE_OBJ:
	case PROPTYPE_DOOR:
	case PROPTYPE_WEAPON:
		return objTick(prop);
	case PROPTYPE_PLAYER:
		return playerTickBeams(prop);
	case PROPTYPE_EXPLOSION:
		return explosionTick(prop);
	case PROPTYPE_SMOKE:
		return smokeTick(prop);
	default:
		return TICKOP_NONE;
	}
}

s32 propTickPlayerOne(prop *prop)
{
	switch (prop->type) {
	case PROPTYPE_CHR:
		splatTickChr(prop);
		return prop->chr && prop->chr->aibot ? botTick(prop) : chrTick(prop);
	case PROPTYPE_OBJ:
	case PROPTYPE_DOOR:
	case PROPTYPE_WEAPON:
		return objTickPlayer(prop);
	case PROPTYPE_PLAYER:
		splatTickChr(prop);
		return playerTickThirdPerson(prop);
	case PROPTYPE_EXPLOSION:
		return explosionTickPlayer(prop);
	case PROPTYPE_SMOKE:
		return smokeTickPlayer(prop);
	default:
		return TICKOP_NONE;
	}
}

bool isObjLike(const prop *prop)
{
	return prop->type == PROPTYPE_OBJ || prop->type == PROPTYPE_DOOR || prop->type == PROPTYPE_WEAPON;
}

bool propIsPausable(const prop *prop)
{
	return isObjLike(prop) && prop->obj && prop->obj->type < 60 && g_PausableObjs[prop->obj->type];
}

s32 roomFlags(s32 room)
{
	return g_Rooms && room >= 0 && room < g_Vars.roomcount ? g_Rooms[room].flags : -1;
}

struct savedupdate {
	s32 lvupdate240;
	s32 lvupdate60;
	f32 lvupdate60f;
	f32 lvupdate60freal;
};

savedupdate saveUpdate(void)
{
	return {g_Vars.lvupdate240, g_Vars.lvupdate60, g_Vars.lvupdate60f, g_Vars.lvupdate60freal};
}

void restoreUpdate(const savedupdate &s)
{
	g_Vars.lvupdate240 = s.lvupdate240;
	g_Vars.lvupdate60 = s.lvupdate60;
	g_Vars.lvupdate60f = s.lvupdate60f;
	g_Vars.lvupdate60freal = s.lvupdate60freal;
}

/* The prop's own time since its last tick becomes the frame's update values. */
void useOwnTime(prop *prop)
{
	const s32 s = prop->propupdate240 + prop->propupdate60err;

	g_Vars.lvupdate240 = prop->propupdate240;
	g_Vars.lvupdate60 = s / 4;
	prop->propupdate60err = (u8)(s % 4);
	g_Vars.lvupdate60f = prop->propupdate240 * 0.25f;
	g_Vars.lvupdate60freal = g_Vars.lvupdate60f;
}

s32 foregroundScore(prop *prop)
{
	s32 score = g_Vars.tickmode == 1 ? g_Vars.alwaystick : 1;

	for (s32 i = 0; i < 8 && prop->rooms[i] != -1; i++) {
		const s32 room = prop->rooms[i];
		const s32 flags = roomFlags(room);

		if (flags < 0) {
			if (g_Vars.lvframe60 <= 2) {
				sysLogPrintf(LOG_WARNING, "PROP: invalid prop room prop=%p type=%d room=%d roomcount=%d index=%d",
					(void *)prop, prop->type, room, g_Vars.roomcount, i);
			}
			continue;
		}

		if (flags & ROOMFLAG_ONSCREEN) {
			score++;
		}
	}

	if (score == 0) {
		if (prop->type == PROPTYPE_PLAYER) {
			score = 1;
		} else if ((prop->type == PROPTYPE_OBJ || prop->type == PROPTYPE_WEAPON) && prop->obj
				&& (prop->obj->hidden & OBJHFLAG_PROJECTILE)) {
			score = 1;
		}
	}

	if (score == 0) {
		if ((prop->flags & PROPFLAG_ENABLED) && (prop->flags & PROPFLAG_ONSCREENLASTFRAME)) {
			score = 1;
		} else if (prop->forceonetick) {
			score = 1;
			prop->forceonetick = 0;
		} else if (prop->forcetick) {
			score = 1;
		} else {
			for (s32 i = 0; i < 8 && prop->rooms[i] != -1; i++) {
				const s32 room = prop->rooms[i];
				const s32 flags = roomFlags(room);

				if (flags < 0) {
					if (g_Vars.lvframe60 <= 2) {
						sysLogPrintf(LOG_WARNING,
							"PROP: invalid standby room prop=%p type=%d room=%d roomcount=%d index=%d", (void *)prop,
							prop->type, room, g_Vars.roomcount, i);
					}
					continue;
				}

				if (flags & ROOMFLAG_STANDBY) {
					score = 1;
					break;
				}
			}
		}
	}

	return score;
}

struct slottime {
	s32 t240;
	s32 t60;
	f32 t60f;
};

/* Ticks one prop of the player walk; returns its tick operation. */
s32 tickPlayerProp(prop *prop, const slottime &slot, propstate *running)
{
	const s32 score = foregroundScore(prop);
	propstate *group = &g_Vars.propstates[prop->propstateindex < 8 ? prop->propstateindex : 0];
	const bool ischr = prop->type == PROPTYPE_CHR;
	s32 op = TICKOP_NONE;

	prop->propupdate240 = (u16)(prop->propupdate240 + g_Vars.lvupdate240);

	if (score > 0) {
		if (prop->lastupdateframe != g_Vars.prevupdateframe) {
			useOwnTime(prop);
		}

		prop->backgroundedframes = 0;

		if (ischr) {
			op = propTickPlayerOne(prop);
			group->foregroundchrpropcount++;
		} else {
			group->foregroundpropcount++;
			op = propTickPlayerOne(prop);
		}

		prop->lastupdateframe = g_Vars.updateframe;
		prop->propupdate240 = 0;
		prop->backgrounded = 0;
		return op;
	}

	if (ischr) {
		group->chrpropcount++;
	} else {
		group->propcount++;
	}

	if (group != running) {
		return TICKOP_NONE;
	}

	if (prop->lastupdateframe == running->lastupdateframe) {
		g_Vars.lvupdate240 = slot.t240;
		g_Vars.lvupdate60 = slot.t60;
		g_Vars.lvupdate60f = slot.t60f;
		g_Vars.lvupdate60freal = slot.t60f;
	} else {
		useOwnTime(prop);
	}

	if (propIsPausable(prop)) {
		if (prop->timetoregen <= 0) {
			prop->backgroundedframes++;

			if (prop->backgroundedframes > g_Vars.numpropstates - 1) {
				propPause(prop);
				op = TICKOP_RELISTED;
			}
		}
	} else {
		op = propTickPlayerOne(prop);
	}

	prop->lastupdateframe = g_Vars.updateframe;
	prop->propupdate240 = 0;
	prop->backgrounded = 1;
	return op;
}

void balanceGroups(void)
{
	const s32 n = g_Vars.numpropstates;

	for (s32 k = 0; k < 4; k++) {
		s32 minval = 0x7fff, maxval = 0, mingroup = 0, maxgroup = 0;

		for (s32 g = 0; g < n; g++) {
			const propstate *s = &g_Vars.propstates[g];
			const s32 v = k == 0 ? s->propcount
				: k == 1         ? s->foregroundpropcount
				: k == 2         ? s->chrpropcount
								 : s->foregroundchrpropcount;

			if (v < minval) {
				minval = v;
				mingroup = g;
			}

			if (v > maxval) {
				maxval = v;
				maxgroup = g;
			}
		}

		s32 moves = (maxval - minval) / 2;

		if (moves <= 0) {
			continue;
		}

		const bool wantchr = k >= 2;
		const bool wantbg = k == 0 || k == 2;
		s32 steps = 0;

		for (prop *p = g_Vars.activeprops; p && p != g_Vars.pausedprops && moves > 0 && steps < walkLimit();
				p = p->next, steps++) {
			if (p->propstateindex != maxgroup || (p->type == PROPTYPE_CHR) != wantchr
					|| (p->backgrounded != 0) != wantbg) {
				continue;
			}

			p->propstateindex = (u8)mingroup;
			moves--;
		}
	}
}

/*
 * The walk's step after a prop's tick gave op: next and last are the
 * successor and end noted before the tick. Returns the prop the walk goes
 * on with, or null where it ends. A reticked prop goes to the head of the
 * chain; at the end of the chain the walk stays on it.
 */
prop *walkOn(prop *prop, struct prop *next, bool last, s32 op)
{
	if (op == TICKOP_RELISTED) {
		return last ? nullptr : next;
	}

	next = prop->next;
	last = next == g_Vars.pausedprops;

	if (op == TICKOP_RETICK) {
		propDelist(prop);
		propActivateThisFrame(prop);
		return last ? prop : next;
	}

	propExecuteTickOperation(prop, op);
	return last ? nullptr : next;
}

} // namespace

// [SECTION] frame walk

void propsTick(void)
{
	for (s32 i = 0; i < 8; i++) {
		if (g_Vars.players[i]) {
			g_Vars.players[i]->varekextrapos.x = 0;
			g_Vars.players[i]->varekextrapos.y = 0;
			g_Vars.players[i]->varekextrapos.z = 0;
		}
	}

	shieldhitsTick();
	chraTickBg();

	prop *prop = g_Vars.activeprops;
	s32 steps = 0;

	while (prop && prop != g_Vars.pausedprops) {
		if (++steps > walkLimit()) {
			walkOverrun("frame");
			break;
		}

		struct prop *next = prop->next;
		const bool last = next == g_Vars.pausedprops;
		prop = walkOn(prop, next, last, propTickFrame(prop));
	}
}

// [SECTION] player walk

void propsTickPlayer(s32 islastplayer)
{
	g_Vars.hardfreeabletally = 0;
	var8009cdac = 0;
	var8009cdb0 = 0;

	if (islastplayer) {
		g_Vars.prevupdateframe = g_Vars.updateframe;
		g_Vars.updateframe++;
	}

	const savedupdate saved = saveUpdate();
	const s32 numstates = g_Vars.numpropstates > 0 && g_Vars.numpropstates <= 8 ? g_Vars.numpropstates : 1;

	for (s32 g = 0; g < numstates; g++) {
		g_Vars.propstates[g].slotupdate240 += g_Vars.lvupdate240;
	}

	g_Vars.runstateindex++;

	if (g_Vars.runstateindex >= numstates) {
		g_Vars.runstateindex = 0;
	}

	propstate *running = &g_Vars.propstates[g_Vars.runstateindex];
	const slottime slot = {running->slotupdate240, (running->slotupdate240 + 2) / 4, running->slotupdate240 * 0.25f};

	for (s32 g = 0; g < numstates; g++) {
		g_Vars.propstates[g].propcount = 0;
		g_Vars.propstates[g].chrpropcount = 0;
		g_Vars.propstates[g].foregroundpropcount = 0;
		g_Vars.propstates[g].foregroundchrpropcount = 0;
	}

	const bool firstplayer = g_Vars.currentplayerindex == 0;

	for (s32 i = 0; g_Vars.props && i < g_Vars.maxprops; i++) {
		prop *p = &g_Vars.props[i];

		p->flags &= ~PROPFLAG_ONSCREEN;

		if (firstplayer) {
			if (p->flags & PROPFLAG_ONSCREENTHISFRAME) {
				p->flags = (p->flags & ~PROPFLAG_ONSCREENTHISFRAME) | PROPFLAG_ONSCREENLASTFRAME;
			} else {
				p->flags &= ~PROPFLAG_ONSCREENLASTFRAME;
			}

			p->flags |= PROPFLAG_NEEDSFRAMETICK;
		}
	}

	prop *prop = g_Vars.activeprops;
	s32 steps = 0;

	while (prop && prop != g_Vars.pausedprops) {
		if (++steps > walkLimit()) {
			walkOverrun("player");
			break;
		}

		struct prop *next = prop->next;
		const bool last = next == g_Vars.pausedprops;
		const s32 op = tickPlayerProp(prop, slot, running);

		restoreUpdate(saved);

		// A prop the player pass reticks is forced to tick once more.
		if (op == TICKOP_RETICK) {
			prop->lastupdateframe = 0xffff;
			prop->forceonetick = 1;
		}
		prop = walkOn(prop, next, last, op);
	}

	if (firstplayer && g_Vars.runstateindex == 0) {
		balanceGroups();
	}

	restoreUpdate(saved);
	running->slotupdate240 = 0;
	running->lastupdateframe = g_Vars.updateframe;

	if (islastplayer) {
		alarmTick();
		psTick();
		propsDefragRoomProps();
	}

	if (chr0f02472c) {
		chr0f02472c();
	}
}

// [SECTION] on-screen list and drawing

/* The room each entry of the on-screen list is drawn with, worked out by propsSort for callers that
 * hand propsRender no table of their own. */
static s16 s_RoomNumsByProp[PROP_MAXONSCREEN];

/* The first of the prop's rooms that is on screen, or 0. */
static s16 propFirstOnscreenRoom(const prop *prop)
{
	for (s32 i = 0; i < 8 && prop->rooms[i] != -1; i++) {
		const s32 flags = roomFlags(prop->rooms[i]);

		if (flags >= 0 && (flags & ROOMFLAG_ONSCREEN)) {
			return prop->rooms[i];
		}
	}

	return 0;
}

void propsSort(void)
{
	if (!g_Vars.onscreenprops) {
		return;
	}

	prop **list = g_Vars.onscreenprops;
	s32 count = 0;
	bool dropped = false;
	s32 steps = 0;

	for (prop *p = g_Vars.activeprops; p && p != g_Vars.pausedprops && steps < walkLimit(); p = p->next, steps++) {
		if ((p->flags & (PROPFLAG_ONSCREEN | PROPFLAG_ENABLED)) != (PROPFLAG_ONSCREEN | PROPFLAG_ENABLED)) {
			continue;
		}

		if (count >= PROP_MAXONSCREEN - 1) {
			dropped = true;
			continue;
		}

		list[count++] = p;
	}

	if (dropped) {
		sysLogPrintf(LOG_WARNING, "PROP: more than %d props on screen, the rest not drawn this frame", PROP_MAXONSCREEN - 1);
	}

	g_Vars.numonscreenprops = count;
	list[count] = NULL;
	g_Vars.endonscreenprops = &list[count];

	// Selection sort, farthest first; the first of equal depths wins each position.
	for (s32 i = 0; i < count; i++) {
		f32 best = -4294967296.0f;
		s32 bestindex = i;

		for (s32 j = i; j < count; j++) {
			if (list[j]->z > best) {
				best = list[j]->z;
				bestindex = j;
			}
		}

		prop *tmp = list[i];
		list[i] = list[bestindex];
		list[bestindex] = tmp;
	}

	for (s32 i = 0; i < count; i++) {
		s_RoomNumsByProp[i] = propFirstOnscreenRoom(list[i]);
	}
}

Gfx *propsRender(Gfx *gdl, s16 renderroomnum, s32 renderpass, const s16 *roomnumsbyprop)
{
	prop **list = g_Vars.onscreenprops;
	s32 count = list ? (s32)(g_Vars.endonscreenprops - list) : 0;

	if (count > PROP_MAXONSCREEN - 1) {
		count = PROP_MAXONSCREEN - 1;
	}

	auto drawnHere = [&](s32 i) {
		if (!list[i]) {
			return false;
		}

		const s16 room = roomnumsbyprop ? roomnumsbyprop[i] : s_RoomNumsByProp[i];
		return room == renderroomnum;
	};

	if (renderpass == 1) {
		for (s32 i = 0; i < count; i++) {
			if (!drawnHere(i)) {
				continue;
			}

			if (list[i]->flags & PROPFLAG_OPAINXLUPASS) {
				gdl = propRender(gdl, list[i], 0);
			}

			gdl = propRender(gdl, list[i], 1);
		}
	} else if (renderpass == 0 || renderpass == 2) {
		for (s32 i = count - 1; i >= 0; i--) {
			if (!drawnHere(i)) {
				continue;
			}

			const u8 flags = list[i]->flags;

			if (flags & PROPFLAG_OPAINXLUPASS) {
				continue;
			}

			if ((renderpass == 2) == ((flags & PROPFLAG_DRAWAFTERBG) != 0)) {
				gdl = propRender(gdl, list[i], 0);
			}
		}
	}

	return bgScissorToViewport(gdl);
}

Gfx *propRender(Gfx *gdl, prop *prop, s32 xlupass)
{
	switch (prop->type) {
	case PROPTYPE_CHR:
		return chrRender ? chrRender(prop, gdl, xlupass) : gdl;
	case PROPTYPE_OBJ:
	case PROPTYPE_DOOR:
	case PROPTYPE_WEAPON:
		return objRender(prop, gdl, xlupass);
	case PROPTYPE_PLAYER:
		return playerRender(prop, gdl, xlupass);
	case PROPTYPE_EXPLOSION:
		return explosionRender(prop, gdl, xlupass);
	case PROPTYPE_SMOKE:
		return smokeRender(prop, gdl, xlupass);
	default:
		return gdl;
	}
}

void propGetBbox(prop *prop, f32 *radius, f32 *ymax, f32 *ymin)
{
	switch (prop->type) {
	case PROPTYPE_CHR:
		chrGetBbox(prop, radius, ymax, ymin);
		break;
	case PROPTYPE_PLAYER:
		playerGetBbox(prop, radius, ymax, ymin);
		break;
	case PROPTYPE_OBJ:
	case PROPTYPE_DOOR:
		objGetBbox(prop, radius, ymax, ymin);
		break;
	default:
		*radius = 0;
		*ymax = 0;
		*ymin = 0;
		break;
	}
}

} // extern "C"
