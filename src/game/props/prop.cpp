/*
 * Prop records and lists: allocation from the stage's prop array, the
 * active/paused chain, child lists, enabling, and the tick operations a
 * prop's tick function hands back to the walks (prop_walk.cpp).
 *
 * The chain (see prop.h) keeps one invariant every operation here holds:
 * an empty active section is activeprops == activepropstail == pausedprops.
 * Parents and children come from stage setup data, which mods supply, so
 * propReparent and propUnpause refuse calls that would break the chain and
 * every walk up a parent chain stops after maxprops steps.
 *
 * The collision tests still hand props their shapes through
 * propStandinSetShape until object geometry is built.
 */
#include "game/prop.h"

#include <string.h>

#include "game/chr.h"
#include "game/chraction.h"
#include "game/lv.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/propobj.h"
#include "lib/collision.h"
#include "lib/memp.h"
#include "lib/mesh.h"
#include "lib/vars.h"
#include "prop_local.h"
#include "standin.h"
#include "system.h"

extern "C" {

extern s32 g_NetMode; /* 0 no session, 1 server, 2 client */
extern u32 g_NetNextSyncId;
/* The explosions' (a weak reference: not every program has them). */
void explosionsForgetSource(struct prop *source) __attribute__((weak));

// [SECTION] allocation

prop *propAllocate(void)
{
	prop *prop = g_Vars.freeprops;

	if (!prop) {
		return NULL;
	}

	g_Vars.freeprops = prop->next;

	prop->next = NULL;
	prop->prev = NULL;
	prop->parent = NULL;
	prop->child = NULL;
	prop->flags = 0;
	prop->timetoregen = 0;
	prop->obj = NULL;
	prop->rooms[0] = -1;

	prop->propstateindex = g_Vars.allocstateindex;
	prop->backgroundedframes = 0;
	prop->forceonetick = 1;
	prop->backgrounded = 0;
	prop->forcetick = 0;
	prop->active = 0;

	prop->lastupdateframe = 0xffff;
	prop->propupdate240 = 0;
	prop->propupdate60err = 2;
	prop->opawallhits = NULL;
	prop->xluwallhits = NULL;
	prop->colmesh = NULL;

	if (g_NetMode == 1) {
		prop->syncid = g_NetNextSyncId++;
	} else {
		prop->syncid = 0;
	}

	if (prop->syncid) {
		netSyncIdMapSet(prop->syncid, prop);
	}

	if (prop->propstateindex < 8) {
		g_Vars.propstates[prop->propstateindex].propcount++;
	}

	g_Vars.allocstateindex++;

	if (g_Vars.allocstateindex >= g_Vars.numpropstates) {
		g_Vars.allocstateindex = 0;
	}

	return prop;
}

void propFree(prop *prop)
{
	meshDetachFromProp(prop);
	if (explosionsForgetSource) {
		explosionsForgetSource(prop);
	}

	if (prop->propstateindex < 8) {
		propstate *state = &g_Vars.propstates[prop->propstateindex];

		if (prop->type == PROPTYPE_CHR) {
			state->chrpropcount--;
		} else {
			state->propcount--;
		}
	}

	prop->next = g_Vars.freeprops;
	prop->prev = NULL;
	prop->obj = NULL;
	prop->rooms[0] = -1;
	prop->syncid = 0;
	g_Vars.freeprops = prop;
}

// [SECTION] the chain

static bool propActiveSectionIsEmpty(void)
{
	return g_Vars.activeprops == NULL || g_Vars.activeprops == g_Vars.pausedprops;
}

/* Takes prop out of the list it is linked into (the chain or its siblings) and clears its links. */
static void propUnlink(prop *prop)
{
	if (prop->next) {
		prop->next->prev = prop->prev;
	}

	if (prop->prev) {
		prop->prev->next = prop->next;
	}

	prop->next = NULL;
	prop->prev = NULL;
}

/* Links prop in as the whole active section, directly before pausedprops. */
static void propMakeSoleActive(prop *prop)
{
	prop->next = g_Vars.pausedprops;

	if (g_Vars.pausedprops) {
		g_Vars.pausedprops->prev = prop;
	}

	prop->prev = NULL;
	g_Vars.activeprops = prop;
	g_Vars.activepropstail = prop;
}

void propActivate(prop *prop)
{
	if (propActiveSectionIsEmpty()) {
		propMakeSoleActive(prop);
	} else if (prop != g_Vars.activeprops && prop->prev == NULL) {
		prop->next = g_Vars.activeprops;
		prop->prev = NULL;
		g_Vars.activeprops->prev = prop;
		g_Vars.activeprops = prop;
	}

	prop->backgroundedframes = 0;
	prop->active = 1;
}

void propActivateThisFrame(prop *prop)
{
	if (propActiveSectionIsEmpty()) {
		propMakeSoleActive(prop);
	} else if (prop != g_Vars.activepropstail && prop->next == NULL) {
		struct prop *tail = g_Vars.activepropstail;

		prop->next = tail->next;
		prop->prev = tail;

		if (tail->next) {
			tail->next->prev = prop;
		}

		tail->next = prop;
		g_Vars.activepropstail = prop;
	}

	prop->backgroundedframes = 0;
	prop->active = 1;
}

void propDelist(prop *prop)
{
	if (prop->active) {
		if (prop == g_Vars.activeprops) {
			g_Vars.activeprops = prop->next;
		}

		if (prop == g_Vars.activepropstail) {
			if (g_Vars.activeprops == g_Vars.pausedprops) {
				g_Vars.activepropstail = g_Vars.pausedprops;
			} else {
				g_Vars.activepropstail = prop->prev;
			}
		}
	} else if (prop == g_Vars.pausedprops) {
		if (propActiveSectionIsEmpty()) {
			g_Vars.activeprops = prop->next;
			g_Vars.activepropstail = prop->next;
		}

		g_Vars.pausedprops = prop->next;
	}

	propUnlink(prop);
	prop->active = 0;
	prop->backgroundedframes = 0;
}

void propPause(prop *prop)
{
	if (prop->flags & PROPFLAG_NEVERPAUSE) {
		return;
	}

	propDelist(prop);

	if (g_Vars.pausedprops) {
		struct prop *first = g_Vars.pausedprops;

		prop->next = first;
		prop->prev = first->prev;

		if (first->prev) {
			first->prev->next = prop;
		}

		first->prev = prop;

		if (propActiveSectionIsEmpty()) {
			g_Vars.activeprops = prop;
			g_Vars.activepropstail = prop;
		}
	} else {
		prop->next = NULL;

		if (g_Vars.activepropstail) {
			prop->prev = g_Vars.activepropstail;
			g_Vars.activepropstail->next = prop;
		} else {
			prop->prev = NULL;
			g_Vars.activeprops = prop;
			g_Vars.activepropstail = prop;
		}
	}

	g_Vars.pausedprops = prop;
}

/* Paused: on the chain's paused section (not active, no parent, linked in). */
static bool propIsPaused(const prop *prop)
{
	return !prop->active && !prop->parent && (prop == g_Vars.pausedprops || prop->prev != NULL);
}

void propUnpause(prop *prop)
{
	if (!propIsPaused(prop)) {
		// Said once a frame: the background asks every frame for the props of its on-screen rooms.
		static s32 s_loggedframe = -1;

		if (s_loggedframe != g_Vars.lvframe60) {
			s_loggedframe = g_Vars.lvframe60;
			sysLogPrintf(LOG_WARNING, "PROP: unpause of a prop that is not paused prop=%p type=%d", (void *)prop,
				prop->type);
		}
		return;
	}

	if (prop == g_Vars.pausedprops) {
		const bool wasempty = propActiveSectionIsEmpty();

		g_Vars.pausedprops = prop->next;

		if (wasempty) {
			g_Vars.activeprops = prop->next;
			g_Vars.activepropstail = prop->next;
		}
	}

	propUnlink(prop);
	propActivate(prop);
}

// [SECTION] children

static bool propIsOnChain(const prop *prop)
{
	return prop->active || prop->next || prop->prev || prop == g_Vars.pausedprops || prop == g_Vars.activeprops;
}

void propReparent(prop *mover, prop *adopter)
{
	if (!mover || !adopter) {
		return;
	}

	if (mover->parent || propIsOnChain(mover)) {
		sysLogPrintf(LOG_WARNING, "PROP: reparent refused: mover is still listed prop=%p type=%d", (void *)mover,
			mover->type);
		return;
	}

	// The adopter must not be the mover or hang below it, or the tree would close into a ring.
	const prop *up = adopter;

	for (s32 i = 0; up && i <= g_Vars.maxprops; i++, up = up->parent) {
		if (up == mover) {
			sysLogPrintf(LOG_WARNING, "PROP: reparent refused: adopter is the mover or below it prop=%p type=%d",
				(void *)mover, mover->type);
			return;
		}
	}

	mover->parent = adopter;
	mover->next = adopter->child;

	if (adopter->child) {
		adopter->child->prev = mover;
	}

	mover->prev = NULL;
	adopter->child = mover;
}

void propDetach(prop *prop)
{
	if (!prop->parent) {
		return;
	}

	if (prop->parent->child == prop) {
		prop->parent->child = prop->next;
	}

	propUnlink(prop);
	prop->parent = NULL;
}

s32 propIsParented(prop *prop)
{
	return prop && prop->parent != NULL;
}

prop *propGetFirstChild(prop *prop)
{
	return prop ? prop->child : NULL;
}

prop *propGetNextSibling(prop *prop)
{
	return prop && prop->parent ? prop->next : NULL;
}

s32 propGetIndex(const prop *prop)
{
	if (!prop || !g_Vars.props || prop < g_Vars.props || prop >= g_Vars.props + g_Vars.maxprops) {
		return -1;
	}

	return (s32)(prop - g_Vars.props);
}

// [SECTION] enabling and tick operations

void propEnable(prop *prop)
{
	prop->flags |= PROPFLAG_ENABLED;
}

void propDisable(prop *prop)
{
	prop->flags &= ~PROPFLAG_ENABLED;

	if (!g_Vars.onscreenprops) {
		return;
	}

	for (struct prop **p = g_Vars.onscreenprops; p < g_Vars.endonscreenprops; p++) {
		if (*p == prop) {
			*p = NULL;
		}
	}
}

void propResetUpdateBookkeeping(prop *prop)
{
	prop->lastupdateframe = 0xffff;
	prop->propupdate240 = 0;
}

void propSetForceTick(prop *prop, s32 forcetick)
{
	prop->forcetick = forcetick ? 1 : 0;
}

void propSetScreenDistance(prop *prop, f32 z)
{
	prop->z = z;
}

static bool propRegeneratesOnFree(const prop *prop)
{
	return (prop->type == PROPTYPE_OBJ || prop->type == PROPTYPE_WEAPON) && prop->obj
		&& (prop->obj->hidden2 & OBJH2FLAG_CANREGEN);
}

void propExecuteTickOperation(prop *prop, s32 op)
{
	switch (op) {
	case TICKOP_FREE:
		if (propRegeneratesOnFree(prop)) {
			defaultobj *obj = prop->obj;

			prop->timetoregen = PROP_REGENTIME60;
			obj->damage = 0;
			obj->hidden = (obj->hidden | OBJHFLAG_REGENHIDDEN) & ~OBJHFLAG_REMOVE;
			obj->hidden2 &= ~OBJH2FLAG_DESTROYED;
			propDeregisterRooms(prop);
			propDisable(prop);

			// The object tick counts timetoregen down, so the prop must be walked again.
			if (!prop->active) {
				if (propIsPaused(prop)) {
					propUnpause(prop);
				} else {
					propActivate(prop);
				}
			}
		} else {
			propDeregisterRooms(prop);
			propDelist(prop);
			propDisable(prop);
			projectilesUnrefOwner(prop);
			propFree(prop);
		}
		break;
	case TICKOP_DISABLE:
		propDeregisterRooms(prop);
		propDelist(prop);
		propDisable(prop);
		break;
	case TICKOP_ATTACHTOPLAYER:
		propDeregisterRooms(prop);
		propDelist(prop);
		propDisable(prop);
		objDetach(prop);
		objFreeEmbedmentOrProjectile(prop);

		if (g_Vars.currentplayer && g_Vars.currentplayer->prop) {
			propReparent(prop, g_Vars.currentplayer->prop);
		}
		break;
	default:
		break;
	}
}

// [SECTION] collision shape (least form until object geometry exists)

void propStandinSetShape(prop *prop, u8 *start, u8 *end, u32 cdtypes)
{
	STANDIN();
	prop->standingeostart = start;
	prop->standingeoend = end;
	prop->standincdtypes = cdtypes;
}

s32 propUpdateGeometry(prop *prop, u8 **start, u8 **end)
{
	if (prop->standingeostart) {
		if (prop->standingeoend <= prop->standingeostart) {
			return 0;
		}

		*start = prop->standingeostart;
		*end = prop->standingeoend;
		return 1;
	}

	switch (prop->type) {
	case PROPTYPE_PLAYER:
		return playerUpdateGeometry(prop, start, end);
	case PROPTYPE_CHR:
		return chrUpdateGeometry(prop, start, end);
	case PROPTYPE_OBJ:
	case PROPTYPE_DOOR:
		return objUpdateGeometry(prop, start, end);
	default:
		return 0;
	}
}

/* Objects, doors and weapons carry their own geometry; a prop given a test shape keeps its shape's types. */
static bool propHasObjectGeometry(const prop *prop)
{
	return !prop->standingeostart && !prop->standincdtypes && prop->obj
		&& (prop->type == PROPTYPE_OBJ || prop->type == PROPTYPE_DOOR || prop->type == PROPTYPE_WEAPON);
}

s32 propIsOfCdType(prop *prop, u32 types)
{
	if (propHasObjectGeometry(prop)) {
		return objIsOfCdType(prop, types);
	}
	// Players and characters without a test shape: their own rules (perimeter on, alive in a match, not dead,
	// hidden or perimeter-less).
	if (!prop->standingeostart && !prop->standincdtypes) {
		if (prop->type == PROPTYPE_PLAYER) {
			const s32 num = playermgrGetPlayerNumByProp(prop);
			const player *p = num >= 0 && num < MAX_PLAYERS ? g_Vars.players[num] : nullptr;
			return (types & CDTYPE_PLAYERS) && p && p->varekperimenabled && !(g_Vars.mplayerisrunning && p->isdead);
		}
		if (prop->type == PROPTYPE_CHR) {
			const chrdata *chr = prop->chr;
			return (types & CDTYPE_CHRS) && chr && chr->actiontype != ACT_DEAD && !(chr->chrflags & 0x10400)
				&& !(chr->hidden & CHRH_NOPERIM);
		}
	}
	STANDIN();
	return !prop->standinperimoff && (prop->standincdtypes & types) != 0;
}

void propSetPerimEnabled(prop *prop, s32 enable)
{
	if (propHasObjectGeometry(prop)) {
		objSetPerimEnabled(prop, enable);
		return;
	}
	// The least form of propIsOfCdType reads this flag; a prop given a test shape has nothing more to switch.
	prop->standinperimoff = enable ? 0 : 1;
	if (prop->standingeostart || prop->standincdtypes) {
		return;
	}
	// A character's and a player's own switches: the collision queries that ask them (a thrown object's flight
	// past its thrower, among others) see the change.
	if (prop->type == PROPTYPE_PLAYER) {
		playerSetPerimEnabled(prop, enable);
	} else if (prop->type == PROPTYPE_CHR && prop->chr) {
		chrSetPerimEnabled(prop->chr, enable);
	}
}

// [SECTION] stage start and end

void varsReset(void)
{
	// Sizes rounded to 16 keep the pool's next allocation aligned.
	const size_t propbytes = sizeof(prop) * (size_t)(g_Vars.maxprops > 0 ? g_Vars.maxprops : 0);

	g_Vars.props = (prop *)mempAlloc((u32)((propbytes + 15) & ~(size_t)15), MEMPOOL_STAGE);
	g_Vars.onscreenprops = (prop **)mempAlloc(sizeof(prop *) * PROP_MAXONSCREEN, MEMPOOL_STAGE);

	if (!g_Vars.props || !g_Vars.onscreenprops) {
		sysLogPrintf(LOG_ERROR, "PROP: no memory for %d props", g_Vars.maxprops);
		g_Vars.maxprops = g_Vars.props ? g_Vars.maxprops : 0;
	}

	g_AutoAimScale = 1.0f;

	g_Vars.activeprops = NULL;
	g_Vars.activepropstail = NULL;
	g_Vars.pausedprops = NULL;
	g_Vars.numonscreenprops = 0;

	if (g_Vars.onscreenprops) {
		g_Vars.onscreenprops[0] = NULL;
	}

	g_Vars.endonscreenprops = g_Vars.onscreenprops;
	g_Vars.freeprops = g_Vars.maxprops > 0 ? g_Vars.props : NULL;

	for (s32 i = 0; i < g_Vars.maxprops; i++) {
		prop *p = &g_Vars.props[i];

		memset(p, 0, sizeof(*p));
		p->rooms[0] = -1;
		p->next = i + 1 < g_Vars.maxprops ? &g_Vars.props[i + 1] : NULL;
		p->colmesh = NULL;
	}

	varsResetRoomProps();

	g_Vars.numpropstates = g_Vars.normmplayerisrunning ? 4 : 7;
	g_Vars.allocstateindex = 0;
	g_Vars.runstateindex = 0;
	g_Vars.alwaystick = 0;
	g_Vars.updateframe = 0xfffe;
	g_Vars.prevupdateframe = 0xffff;

	for (s32 i = 0; i < 8; i++) {
		propstate *state = &g_Vars.propstates[i];

		state->propcount = 0;
		state->chrpropcount = 0;
		state->updatetime = 0;
		state->chrupdatetime = 0;
		state->slotupdate240 = 0;
		state->slotupdate60error = 2;
	}
}

void propsStop(void)
{
	alarmDeactivate();
	gasStopAudio();
}

} // extern "C"
